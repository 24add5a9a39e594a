/*
 * Builds a tree that keeps only its definition name; both buffer arguments are ignored.
 */
#include "gameobjs/tree_object.h"

Tree_Object_Class::Tree_Object_Class(const char *name, char *, char **) : CMetaClass(name) {}
