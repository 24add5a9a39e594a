/*
 * Measures vectors and scales them to about unit length, with the library square root or, outside
 * the shell build, with rsqrt.
 */
#include "math3d/vector3d.h"

#include "util/processor.h"

#include <cmath>

double Vector_3D_Class::Mag() const
{
    return std::sqrt(x * x + y * y + z * z);
}

void Vector_3D_Class::Normalize()
{
    double length = Mag();
    if (length == 0.0)
        return;
    Scale(NORMALIZE_LENGTH / length);
}

#ifndef MT7_SHELL_BUILD
void Vector_3D_Class::Fast_Normalize()
{
    Scale(rsqrt(x * x + y * y + z * z));
}
#endif
