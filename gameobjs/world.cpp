/*
 * Defines the global mission pointer, null until other code sets it.
 */
#include "gameobjs/world.h"

CWorld *World = nullptr;
