/*
 * Builds, combines, inverts and applies rigid transforms, treating points as row vectors.
 * Rotate_Vector does the work common to the point and plane transforms; the point versions then
 * add the position, while the plane versions correct the distance term. Arithmetic is in double
 * precision, and results for float records are rounded only when stored. Inverse, Unrotate_Vector
 * and Get_Quaternion count on orthonormal rows, and nothing here restores that property in a
 * matrix that has drifted.
 */
#include "math3d/math3d.h"

#include "host/mt7_assert.h"
#include "util/processor.h"
#include "math3d/quat.h"

#include <cmath>

// Constant-initialised, so it holds the identity before any other code runs.
Matrix_3D_Class Identity_Matrix;

namespace {

// Forward or up rows closer to the dropped axis than this (about a quarter
// degree) have no meaningful angle in the remaining plane.
constexpr double DELTA_AXIS_LIMIT = 0.99999;

// A positive t turns the local y axis towards +z, and so the forward row towards -y.
Matrix_3D_Class rotation_x(double t)
{
    MAT_3D r = {{{1.0, 0.0, 0.0}, {0.0, std::cos(t), std::sin(t)}, {0.0, -std::sin(t), std::cos(t)}},
                {0.0, 0.0, 0.0}};
    return Matrix_3D_Class(r);
}

// A positive t turns the forward row towards +x.
Matrix_3D_Class rotation_y(double t)
{
    MAT_3D r = {{{std::cos(t), 0.0, -std::sin(t)}, {0.0, 1.0, 0.0}, {std::sin(t), 0.0, std::cos(t)}},
                {0.0, 0.0, 0.0}};
    return Matrix_3D_Class(r);
}

Matrix_3D_Class rotation_z(double t)
{
    MAT_3D r = {{{std::cos(t), std::sin(t), 0.0}, {-std::sin(t), std::cos(t), 0.0}, {0.0, 0.0, 1.0}},
                {0.0, 0.0, 0.0}};
    return Matrix_3D_Class(r);
}

void set_position(Matrix_3D_Class &mat, const Vector_3D_Class &v)
{
    mat.p[0] = v.x;
    mat.p[1] = v.y;
    mat.p[2] = v.z;
}

// source.R + p, each component rounded to single precision as it is stored
// (into float fields, or into double fields that must hold float values).
template <class Record>
void transform_to_single(const Matrix_3D_Class &m, Record *dst, const Record *src, int count)
{
    for (int i = 0; i < count; ++i) {
        // The rotated point is complete before dst[i] is written, so dst may be the same array as
        // src.
        Vector_3D_Class v = m.Rotate_Vector(Vector_3D_Class(src[i]));
        dst[i].x = static_cast<float>(v.x + m.p[0]);
        dst[i].y = static_cast<float>(v.y + m.p[1]);
        dst[i].z = static_cast<float>(v.z + m.p[2]);
    }
}

#ifndef MT7_SHELL_BUILD
void set_row(Matrix_3D_Class &mat, int r, const Vector_3D_Class &v)
{
    mat.m[r][0] = v.x;
    mat.m[r][1] = v.y;
    mat.m[r][2] = v.z;
}

Vector_3D_Class fast_unit(Vector_3D_Class v)
{
    return v.Scale(rsqrt(v.Dot_Product(v)));
}

// The unsigned angle between two directions in the plane of the two kept
// components; the components are normalised with the fast square root, so
// the cosine is clamped before use.
double planar_angle(double a0, double a1, double b0, double b1)
{
    double ka = rsqrt(a0 * a0 + a1 * a1);
    double kb = rsqrt(b0 * b0 + b1 * b1);
    double d = (a0 * ka) * (b0 * kb) + (a1 * ka) * (b1 * kb);
    // An approximate root can leave d slightly outside the range: 1.0001 would make 1 - d * d
    // about -0.0002 and the square root NaN.
    if (d > 1.0)
        d = 1.0;
    if (d < -1.0)
        d = -1.0;
    // The sine is never negative, so the result lies between 0 and pi and does not tell which way
    // the turn goes; d = 0 gives pi/2.
    return std::atan2(std::sqrt(1.0 - d * d), d);
}

// The angle between two rows seen along the axis `dropped`, keeping the
// components `k0` and `k1`; 0 when either row lies along the dropped axis.
double row_delta(const double *a, const double *b, int dropped, int k0, int k1)
{
    // At this limit the kept part of a unit row is only about 0.0045 long, and its direction is
    // mostly noise.
    if (std::fabs(a[dropped]) >= DELTA_AXIS_LIMIT || std::fabs(b[dropped]) >= DELTA_AXIS_LIMIT)
        return 0.0;
    return planar_angle(a[k0], a[k1], b[k0], b[k1]);
}
#endif

}  // namespace

Matrix_3D_Class::Matrix_3D_Class(const MAT_3D &mat)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[r][c] = mat.m[r][c];
    for (int c = 0; c < 3; ++c)
        p[c] = mat.p[c];
}

// Yaw and pitch are negated because the elementary rotations turn forward towards +x and -y,
// opposite to the convention here. With yaw pi/2 and the other angles 0, the forward row becomes
// (-1, 0, 0).
Matrix_3D_Class::Matrix_3D_Class(double yaw, double pitch, double roll, const Vector_3D_Class &position)
{
    *this = rotation_y(-yaw) * rotation_x(-pitch) * rotation_z(roll);
    // Set after the product, whose assignment replaces the whole matrix; the position is therefore
    // not rotated by the angles.
    set_position(*this, position);
}

#ifndef MT7_SHELL_BUILD
Matrix_3D_Class::Matrix_3D_Class(const Vector_3D_Class &position, const Vector_3D_Class &forward,
                                 const Vector_3D_Class &up)
{
    Vector_3D_Class z = fast_unit(forward);
    Vector_3D_Class x = fast_unit(up * z);
    // Rebuilt from the other two axes, so `up` need not be perpendicular to forward: forward keeps
    // its direction and up gives way.
    Vector_3D_Class y = fast_unit(z * x);
    set_row(*this, 0, x);
    set_row(*this, 1, y);
    set_row(*this, 2, z);
    set_position(*this, position);
}
#endif

Matrix_3D_Class::Matrix_3D_Class(double angle, double x, double y, double z)
{
    Vector_3D_Class axis(x, y, z);
    *this = Quaternion_Class(axis, angle).Get_Matrix();
}

Matrix_3D_Class operator*(const Matrix_3D_Class &a, const Matrix_3D_Class &b)
{
    // A separate result keeps both operands intact while they are read, so a = a * b works.
    Matrix_3D_Class out;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.m[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c];
    // The position of a is a point in b's frame, so it is rotated by b before b's own position is
    // added. If b turns x into z and sits at (5, 0, 0), a position of (1, 0, 0) becomes (5, 0, 1).
    for (int c = 0; c < 3; ++c)
        out.p[c] = a.p[0] * b.m[0][c] + a.p[1] * b.m[1][c] + a.p[2] * b.m[2][c] + b.p[c];
    return out;
}

Matrix_3D_Class Matrix_3D_Class::Inverse() const
{
    Matrix_3D_Class out;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.m[r][c] = m[c][r];
    // Undoing w = v.R + p gives v = w.R^T - p.R^T, so the new position is the old one negated and
    // seen along each row.
    Vector_3D_Class pos = Position();
    for (int c = 0; c < 3; ++c)
        out.p[c] = -pos.Dot_Product(Row(c));
    return out;
}

Vector_3D_Class Matrix_3D_Class::Rotate_Vector(const Vector_3D_Class &v) const
{
    return Vector_3D_Class(v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0],
                           v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
                           v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2]);
}

Vector_3D_Class Matrix_3D_Class::Unrotate_Vector(const Vector_3D_Class &v) const
{
    // Dotting with the rows multiplies by the transpose, which undoes Rotate_Vector only while the
    // rows are orthonormal.
    return Vector_3D_Class(v.Dot_Product(Row(0)), v.Dot_Product(Row(1)), v.Dot_Product(Row(2)));
}

void Matrix_3D_Class::Vector_Transform(Vector_3D_Class *dst, const Vector_3D_Class *src, int count) const
{
    for (int i = 0; i < count; ++i) {
        Vector_3D_Class v = Rotate_Vector(src[i]);
        dst[i] = Vector_3D_Class(v.x + p[0], v.y + p[1], v.z + p[2]);
    }
}

void Matrix_3D_Class::Vector_Transform(SHORT_VECTOR_3D *dst, const SHORT_VECTOR_3D *src, int count) const
{
    transform_to_single(*this, dst, src, count);
}

void Matrix_3D_Class::Vector_Transform(LONG_VECTOR_3D *dst, const LONG_VECTOR_3D *src, int count) const
{
    transform_to_single(*this, dst, src, count);
}

void Matrix_3D_Class::Vector_Transform(_D3DTLVERTEX *dst, const _D3DTLVERTEX *src, int count) const
{
    // In place, the colours and texture coordinates are already where they belong.
    bool copy_attributes = dst != src;
    for (int i = 0; i < count; ++i) {
        Vector_3D_Class v = Rotate_Vector(Vector_3D_Class(src[i].sx, src[i].sy, src[i].sz));
        if (copy_attributes) {
            dst[i].color = src[i].color;
            dst[i].specular = src[i].specular;
            dst[i].tu = src[i].tu;
            dst[i].tv = src[i].tv;
        }
        dst[i].sx = static_cast<float>(v.x + p[0]);
        dst[i].sy = static_cast<float>(v.y + p[1]);
        dst[i].sz = static_cast<float>(v.z + p[2]);
    }
}

// Writes only sx, sy and sz; the caller supplies every other field of the vertices.
void Matrix_3D_Class::Vector_Transform(_D3DTLVERTEX *dst, const Vector_3D_Class *src, int count) const
{
    for (int i = 0; i < count; ++i) {
        Vector_3D_Class v = Rotate_Vector(src[i]);
        dst[i].sx = static_cast<float>(v.x + p[0]);
        dst[i].sy = static_cast<float>(v.y + p[1]);
        dst[i].sz = static_cast<float>(v.z + p[2]);
    }
}

// Ignores the off-diagonal elements and the position. A diagonal of (2, 2, 1) takes (1, 3, 4) to
// (2, 6, 4).
void Matrix_3D_Class::Scale(SHORT_VECTOR_3D *dst, const SHORT_VECTOR_3D *src, int count) const
{
    for (int i = 0; i < count; ++i) {
        dst[i].x = static_cast<float>(src[i].x * m[0][0]);
        dst[i].y = static_cast<float>(src[i].y * m[1][1]);
        dst[i].z = static_cast<float>(src[i].z * m[2][2]);
    }
}

void Matrix_3D_Class::Scale(_D3DTLVERTEX *dst, const _D3DTLVERTEX *src, int count) const
{
    for (int i = 0; i < count; ++i) {
        dst[i].sx = static_cast<float>(src[i].sx * m[0][0]);
        dst[i].sy = static_cast<float>(src[i].sy * m[1][1]);
        dst[i].sz = static_cast<float>(src[i].sz * m[2][2]);
    }
}

Plane_Class Matrix_3D_Class::Plane_Transform(const Plane_Class *plane) const
{
    Plane_Class out(Rotate_Vector(plane->Normal));
    // Keeps the value Normal.x + D the same for a point that moves with the plane. For the normal
    // (0, 1, 0) and D = -2, the plane y = 2, a move of 3 along y gives D = -5, the plane y = 5.
    out.D = plane->D - out.Normal.Dot_Product(Position());
    return out;
}

FACE_PLANE Matrix_3D_Class::Plane_Transform(const FACE_PLANE *plane) const
{
    Vector_3D_Class n = Rotate_Vector(Vector_3D_Class(plane->a, plane->b, plane->c));
    FACE_PLANE out;
    out.a = static_cast<float>(n.x);
    out.b = static_cast<float>(n.y);
    out.c = static_cast<float>(n.z);
    // d is computed from the normal as stored, so the two agree. Far from the origin, a rounding
    // error of 3e-8 in the normal would otherwise shift the plane by 0.003 at a distance of
    // 100000.
    Vector_3D_Class rounded(out.a, out.b, out.c);
    out.d = static_cast<float>(plane->d - rounded.Dot_Product(Position()));
    return out;
}

#ifndef MT7_SHELL_BUILD
void Matrix_3D_Class::ComputeYawDelta(const Matrix_3D_Class &other, double &out) const
{
    // Drops y and compares the forward rows by x and z. Swapping the two matrices gives the same
    // angle.
    out = row_delta(other.m[2], m[2], 1, 0, 2);
}

void Matrix_3D_Class::ComputeRollDelta(const Matrix_3D_Class &other, double &out) const
{
    out = row_delta(other.m[1], m[1], 2, 0, 1);
}

void Matrix_3D_Class::ComputePitchDelta(const Matrix_3D_Class &, double &) const {}

void Matrix_3D_Class::ComputeAngularDeltas(const Matrix_3D_Class &other, double &, double &yaw,
                                           double &roll) const
{
    ComputeYawDelta(other, yaw);
    ComputeRollDelta(other, roll);
}
#endif

Quaternion_Class Matrix_3D_Class::Get_Quaternion() const
{
    Quaternion_Class q(1.0, 0.0, 0.0, 0.0);
    double trace = m[0][0] + m[1][1] + m[2][2];
    // For a rotation the trace is 4w^2 - 1, so s is 2w and exceeds 1 here, which keeps the
    // division accurate. A quarter turn from rotation_x has trace 1, giving w = 0.707 and x =
    // -0.707.
    if (trace > 0.0) {
        double s = std::sqrt(trace + 1.0);
        MT7_ASSERT_MSG(s != 0.0, "math3d", "Trace");
        double f = 0.5 / s;
        q.w = 0.5 * s;
        q.x = (m[2][1] - m[1][2]) * f;
        q.y = (m[0][2] - m[2][0]) * f;
        q.z = (m[1][0] - m[0][1]) * f;
        return q;
    }
    // With w^2 at most 1/4, the largest of x, y and z has a square of at least 1/4. Choosing it by
    // the largest diagonal element keeps s at 1 or more.
    int i = 0;
    if (m[1][1] > m[0][0])
        i = 1;
    if (m[2][2] > m[i][i])
        i = 2;
    // j and k must follow i in the cycle x, y, z, or w would get the wrong sign.
    int j = QIndex[i];
    int k = QIndex[j];
    // A half turn about y has the diagonal (-1, 1, -1): i is 1, s is 2, y becomes 1 and the rest
    // 0.
    double s = std::sqrt(1.0 + m[i][i] - m[j][j] - m[k][k]);
    MT7_ASSERT_MSG(s != 0.0, "math3d", "Trace");
    double f = 0.5 / s;
    double *v[3] = {&q.x, &q.y, &q.z};
    *v[i] = 0.5 * s;
    // The chosen component is taken as positive, so w may come out negative; q and -q stand for
    // the same rotation.
    q.w = (m[k][j] - m[j][k]) * f;
    *v[j] = (m[j][i] + m[i][j]) * f;
    *v[k] = (m[k][i] + m[i][k]) * f;
    return q;
}
