// ovu_Animate: point interpolation along a smooth curve through a few control
// points (a cubic Hermite spline with Catmull-Rom tangents; an ease-in for
// two points), used for eased movement of UI parts. Class-wide only, any
// thread.
#pragma once

#include "host/win32_rect.h"

class ovu_Animate {
public:
    // The point at parameter t (0 at the first point, count - 1 at the
    // last), rounded by adding 0.5 and truncating. t is held to that range;
    // fewer than two points give the first one, none leaves out untouched.
    static void Hermite(tagPOINT *out, double t, const tagPOINT *points, int count);
};
