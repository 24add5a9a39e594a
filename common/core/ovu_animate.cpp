/*
 * Finds a point on a curve through given points. Hermite clamps the parameter, handles one and two
 * points apart, and otherwise picks the segment from the whole part of t and blends its two ends
 * and their tangents by the fraction. The maths runs in doubles and is rounded only when stored.
 */
#include "common/core/ovu_animate.h"

#include <cstdint>

namespace {

int32_t Round(double v)
{
    v += 0.5;
    // Held to the 32-bit range so that a wild value cannot overflow.
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

struct Vec {
    double x, y;
};

Vec At(const tagPOINT &p) { return {static_cast<double>(p.x), static_cast<double>(p.y)}; }
Vec Minus(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec Half(Vec a) { return {a.x / 2, a.y / 2}; }

void Store(tagPOINT *out, Vec v)
{
    out->x = Round(v.x);
    out->y = Round(v.y);
}

void EaseIn(tagPOINT *out, double t, const tagPOINT *points)
{
    // Cubing t makes the start slow: halfway, s is 0.125, so a move from 0 to 80 has only reached
    // 10.
    const double s = t * t * t;
    const Vec a = At(points[0]), b = At(points[1]);
    Store(out, {a.x * (1 - s) + b.x * s, a.y * (1 - s) + b.y * s});
}

// Tangents at the two ends of segment i (of count - 1 segments).
void Tangents(const tagPOINT *points, int count, int i, Vec *m0, Vec *m1)
{
    *m0 = i == 0 ? Minus(At(points[1]), At(points[0])) : Half(Minus(At(points[i + 1]), At(points[i - 1])));
    *m1 = i == count - 2 ? Minus(At(points[i + 1]), At(points[i])) : Half(Minus(At(points[i + 2]), At(points[i])));
}

}  // namespace

void ovu_Animate::Hermite(tagPOINT *out, double t, const tagPOINT *points, int count)
{
    if (!out || !points || count < 1)
        return;
    if (count == 1) {
        *out = points[0];
        return;
    }
    const double last = count - 1;
    if (!(t >= 0))  // also catches NaN
        t = 0;
    if (t > last)
        t = last;
    if (count == 2) {
        EaseIn(out, t, points);
        return;
    }
    const int i = static_cast<int>(t);
    // At the last point no segment follows, and going on would read points[i + 1] past the array.
    if (i == count - 1) {
        *out = points[i];
        return;
    }
    const double u = t - i, u2 = u * u, u3 = u2 * u;
    // Weights of start point, start tangent, end point and end tangent; at u = 0.5 they are 0.5,
    // 0.125, 0.5 and -0.125.
    const double h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
    Vec m0, m1;
    Tangents(points, count, i, &m0, &m1);
    const Vec p0 = At(points[i]), p1 = At(points[i + 1]);
    Store(out, {h00 * p0.x + h10 * m0.x + h01 * p1.x + h11 * m1.x,
                h00 * p0.y + h10 * m0.y + h01 * p1.y + h11 * m1.y});
}
