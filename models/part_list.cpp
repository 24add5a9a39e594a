/*
 * Counts the parts of a tree; `root` must not be null.
 */
#include "models/part_list.h"

int Count_Parts(Hierarchy_Object_Class *root)
{
    int n = 0;
    For_Each_Part(root, [&n](Hierarchy_Object_Class *) { ++n; });
    return n;
}
