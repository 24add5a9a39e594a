// The renderer's float-to-integer conversion: adding 1.5 * 2^52 to a value
// and reading the low 32 bits of the double rounds by the processor's
// current mode. The simulation's main thread runs rounding toward minus
// infinity, so there it is the floor; plain casts still truncate.
// Pure functions; any thread (each has its own rounding mode).
#pragma once

// 1.5 * 2^52, the constant added before the low word is read.
extern const double Float2Int;

// The integer Float2Int yields for x under the current rounding mode.
int Float_To_Int(double x);
