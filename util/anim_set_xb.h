// The writer of binary animation set files ("xb"): the checksummed image of
// sets that Load_DirectX_Animation_Array reads back. Each animation is
// written from its stored keys (rebased frames, closing key left out) and
// its scale when it has one. Used by the data tools; any thread with its own
// sets.
#pragma once

#include <cstdint>
#include <vector>

#include "util/anim_set.h"

std::vector<uint8_t> Build_Animation_Binary(HIERARCHY_ANIMATION_SET *const *sets, int count);
bool Save_Animation_Binary(const char *path, HIERARCHY_ANIMATION_SET *const *sets, int count);
