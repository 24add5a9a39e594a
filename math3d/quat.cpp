/*
 * Builds rotations from an axis and an angle, chains them, turns them into matrix rows and
 * interpolates between two of them. Scaling and mixing both go through blend, a weighted sum of
 * two quaternions that becomes plain scaling when its second weight is 0. Get_Matrix and Slerp
 * work on copies, so their operands keep their values.
 */
#include "math3d/quat.h"

#include "host/mt7_assert.h"
#include "util/processor.h"

#include <cmath>

const int QIndex[3] = {1, 2, 0};

namespace {

// Get_Matrix leaves a quaternion this close to unit length unscaled.
constexpr double UNIT_TOLERANCE = 1e-10;
// Slerp's limits for nearly opposite and nearly equal rotations, the pi of
// its opposite case, and the squared length below which it rescales its
// result (to about SLERP_LENGTH).
constexpr double SLERP_OPPOSITE = 1e-5;
constexpr double SLERP_EQUAL = 0.99999;
constexpr double SLERP_PI = 3.14159265;
constexpr double SLERP_LENGTH = 0.99999;

Quaternion_Class blend(double a, const Quaternion_Class &p, double b, const Quaternion_Class &q)
{
    return Quaternion_Class(a * p.w + b * q.w, a * p.x + b * q.x, a * p.y + b * q.y, a * p.z + b * q.z);
}

}  // namespace

// The axis length is divided out through s, and the half angle is what the components store. The
// axis (0, 2, 0) with an angle of pi gives s = 0.5, so y = 1 and w is about 0.
Quaternion_Class::Quaternion_Class(const Vector_3D_Class &axis, double angle)
{
    double s = std::sin(angle * 0.5) / axis.Mag();
    w = std::cos(angle * 0.5);
    x = axis.x * s;
    y = axis.y * s;
    z = axis.z * s;
}

Quaternion_Class operator*(const Quaternion_Class &a, const Quaternion_Class &b)
{
    return Quaternion_Class(a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,
                            a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                            a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x);
}

Matrix_3D_Class Quaternion_Class::Get_Matrix() const
{
    Quaternion_Class q = *this;
    double n = q.Dot_Product(q);
    if (std::fabs(1.0 - n) > UNIT_TOLERANCE) {
        double k = 1.0 / std::sqrt(n);
        q = blend(k, q, 0.0, q);
    }
    double xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z, ww = q.w * q.w;
    // Each rotation entry is built from products of two components and so grows with the squared
    // length: a quaternion of length 2 would enlarge the rows fourfold. That is why q is rescaled
    // first.
    MAT_3D r = {{{ww + xx - yy - zz, 2.0 * (q.x * q.y - q.w * q.z), 2.0 * (q.x * q.z + q.y * q.w)},
                 {2.0 * (q.w * q.z + q.x * q.y), ww - xx + yy - zz, 2.0 * (q.y * q.z - q.x * q.w)},
                 {2.0 * (q.x * q.z - q.y * q.w), 2.0 * (q.y * q.z + q.x * q.w), ww - xx - yy + zz}},
                {0.0, 0.0, 0.0}};
    return Matrix_3D_Class(r);
}

#ifndef MT7_SHELL_BUILD
Quaternion_Class Quaternion_Class::Slerp(const Quaternion_Class &to, double t) const
{
    const Quaternion_Class &p = *this;
    double d = p.Dot_Product(to);
    Quaternion_Class out(1.0, 0.0, 0.0, 0.0);
    if (d + 1.0 <= SLERP_OPPOSITE) {
        // A quarter turn away from p, perpendicular to it.
        Quaternion_Class r(p.z, -p.y, p.x, p.w);
        out = blend(std::sin((1.0 - t) * SLERP_PI * 0.5), p, std::sin(t * SLERP_PI * 0.5), r);
    } else if (d >= SLERP_EQUAL) {
        out = blend(1.0 - t, p, t, to);
    } else {
        // Here d lies strictly between the two limits, so 1 - d * d is positive and s is far
        // enough from zero to divide by. With d = 0 and t = 0.5, theta is a quarter turn and both
        // weights are about 0.707.
        double theta = std::atan2(std::sqrt(1.0 - d * d), d);
        double s = std::sin(theta);
        MT7_ASSERT_MSG(s != 0.0, "quat", "Sin");
        out = blend(std::sin((1.0 - t) * theta) / s, p, std::sin(t * theta) / s, to);
    }
    double n = out.Dot_Product(out);
    // The correction works one way: a short result is lengthened, while one longer than unit
    // length passes unchanged.
    if (n < SLERP_LENGTH) {
        double k = rsqrt(n) * SLERP_LENGTH;
        out = blend(k, out, 0.0, out);
    }
    return out;
}
#endif
