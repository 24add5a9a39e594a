/*
 * Fills the table from the constructor of a static object, so static constructors in other source
 * files may run earlier and still read zeros.
 */
#include "math3d/reciproc.h"

#include <cstring>

uint32_t Reciproc_Look_Up[RECIPROC_TABLE_SIZE];
uint32_t __One_Integer__;
uint32_t __Two_Integer__;

namespace {

constexpr uint32_t ONE_FLOAT_BITS = 0x3F800000u;
constexpr uint32_t TWO_INTEGER_BITS = 0x7F000000u;
constexpr uint32_t SIGN_AND_EXPONENT = 0xFF800000u;

Quit_Math_Class Quit_Math;

}  // namespace

Quit_Math_Class::Quit_Math_Class()
{
    __One_Integer__ = ONE_FLOAT_BITS;
    __Two_Integer__ = TWO_INTEGER_BITS;
    // Entry 0 stays 0, without the sign and exponent bits that the loop sets in the others.
    Reciproc_Look_Up[0] = 0;
    // The divisor is accumulated in single precision, as the table has
    // always been built.
    const float step = 1.0f / RECIPROC_TABLE_SIZE;
    float divisor = 1.0f + step;
    for (int i = 1; i < RECIPROC_TABLE_SIZE; ++i) {
        float r = 1.0f / divisor;
        uint32_t bits;
        std::memcpy(&bits, &r, sizeof bits);
        // At i = 8192 the divisor is 1.5, r has the bits 0x3F2AAAAB and the entry becomes
        // 0xFFAAAAAB.
        Reciproc_Look_Up[i] = bits | SIGN_AND_EXPONENT;
        divisor += step;
    }
}
