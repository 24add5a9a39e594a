// Part lists: a part and all its descendants in the order of
// Hierarchy_Object_Class::Get_Linear_Array, in a vector sized to the tree,
// for the passes over a whole part tree that the animation code makes.
// The parts are not owned. Whichever thread owns the tree.
#pragma once

#include <vector>

#include "models/hierobj.h"

// `root` and its descendants (not its siblings), `root` first.
std::vector<Hierarchy_Object_Class *> Collect_Parts(Hierarchy_Object_Class *root);
