// The renderer's float-to-integer conversion: adding 1.5 * 2^52 to a value
// and reading the low 32 bits of the double rounds by the processor's
// current mode. The simulation's main thread runs rounding toward minus
// infinity, so there it is the floor; plain casts still truncate.
// Pure functions; any thread (each has its own rounding mode).
#pragma once

#include <cstdint>

// 1.5 * 2^52, the constant added before the low word is read.
extern double Float2Int;

// value rounded to an integer by the current rounding mode. The sum is held
// in a volatile so that the compiler cannot fold it under another mode.
int32_t Float2Int_Convert(double value);
