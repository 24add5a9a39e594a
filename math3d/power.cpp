#include "math3d/power.h"

#include <cmath>
#include <cstdint>

namespace {

// Exponents at or beyond this size do not fit the whole-number path's
// 64-bit counter; they take the logarithm path, which gives the same
// overflow or underflow.
constexpr double LARGEST_WHOLE_EXPONENT = 9.0e18;

long double by_squaring(long double a, int64_t e)
{
    if (e < 0) {
        a = 1.0L / a;
        e = -e;
    }
    long double result = 1.0L;
    while (e != 0) {
        if (e & 1)
            result *= a;
        e >>= 1;
        if (e != 0)
            a *= a;
    }
    return result;
}

}  // namespace

float Power(float a, float b)
{
    if (a == 0.0f && b > 0.0f)
        return 0.0f;
    long double result;
    if (!(std::fabs(b) < LARGEST_WHOLE_EXPONENT)) {
        result = std::exp2l(static_cast<long double>(b) * std::log2l(a));
    } else {
        int64_t e = static_cast<int64_t>(b);
        if (static_cast<float>(e) != b)
            result = std::exp2l(static_cast<long double>(b) * std::log2l(a));
        else if (e == 0)
            return 1.0f;
        else
            result = by_squaring(a, e);
    }
    return static_cast<float>(static_cast<double>(result));
}
