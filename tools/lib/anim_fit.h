// Fitting the walking gears' animations to one model. The gears' animation
// sets are written about each part's rest pose: a key holds the part's turn
// and shift away from where the model places it. A part's player writes its
// whole local transform, so every model needs sets of its own whose keys
// carry its parts' rest poses; these helpers make them from the shared sets
// and the model's tree. For the data tools; any thread with its own sets.
#pragma once

#include <string>

#include "util/anim_set.h"

struct HIERARCHY_MESH_GEOMETRY;

// The node of the tree named `name` (exactly, as the animation manager
// matches parts), depth first; null when there is none.
HIERARCHY_MESH_GEOMETRY *Find_Model_Part(HIERARCHY_MESH_GEOMETRY *root, const char *name);

// Places every key of the `count` sets on the rest pose of the model part
// its data names: the key's own turn first, then the part's rest turn and
// position (key x rest). False, with a message, when a set animates a part
// the model lacks; the sets are then partly fitted and must be discarded.
bool Fit_Animation_Sets(HIERARCHY_MESH_GEOMETRY *model, HIERARCHY_ANIMATION_SET *const *sets, int count,
                        std::string *error);
