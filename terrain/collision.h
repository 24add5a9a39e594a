// The collision solver's request and result records; they are declared with
// the objects' mesh test that answers them.
#pragma once

#include "render/collision_records.h"
