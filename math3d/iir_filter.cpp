#include "math3d/iir_filter.h"

#include <cmath>

namespace {

constexpr double MAX_RADIUS = 0.995;
constexpr double MIN_RADIUS = 0.7;
constexpr double MIN_PERIOD = 4.0;
constexpr double TWO_PI = 6.2831853;
// Steps of a unit input after which the filter has settled; the gain is then
// set so that it settles at 1.
constexpr int SETTLE_STEPS = 200;

}  // namespace

LP2_Filter_Class::LP2_Filter_Class(double a, double period) : IIR_2_Filter_Class(0.0, 0.0, 0.0)
{
    Set(a, period);
}

void LP2_Filter_Class::Set(double a, double period)
{
    double r = 1.0 - a;
    if (r > MAX_RADIUS)
        r = MAX_RADIUS;
    if (r < MIN_RADIUS)
        r = MIN_RADIUS;
    if (period < MIN_PERIOD)
        period = MIN_PERIOD;
    Gain = 1.0;
    A1 = -2.0 * r * std::cos(TWO_PI / period);
    A2 = r * r;
    double y = 0.0;
    for (int i = 0; i < SETTLE_STEPS; ++i)
        y = Update(1.0);
    Set_Memories(0.0, 0.0);
    Gain = 1.0 / y;
}
