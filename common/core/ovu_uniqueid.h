// Ids for regions built in code rather than from layout blocks. One counter
// for the whole program runs down from the top of the unsigned range
// (0xFFFFFFFF first), far from the small ids of layout blocks. Any thread.
#pragma once

#include <cstdint>

uint32_t ovu_UniqueId();
