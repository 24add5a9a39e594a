// The reciprocal look-up table: entry i holds the mantissa of 1 / (1 +
// i/16384) as a float's bit pattern with sign and exponent bits all set.
// Filled once while the library loads, with the two integer constants
// beside it; read-only afterwards, so any thread may read it.
#pragma once

#include <cstdint>

enum { RECIPROC_TABLE_SIZE = 16384 };

extern uint32_t Reciproc_Look_Up[RECIPROC_TABLE_SIZE];
extern uint32_t __One_Integer__;   // the bits of the float 1.0
extern uint32_t __Two_Integer__;

// Its one static instance fills the table and the constants at load.
class Quit_Math_Class {
public:
    Quit_Math_Class();
};
