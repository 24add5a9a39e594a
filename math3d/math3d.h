// Matrix_3D_Class: a rigid transform of three rotation rows and a position
// row. Row r is the local axis r in the parent frame (row 2 is forward); a
// local point v maps to v.R + p. A product a * b applies a first, then b,
// so a part's world matrix is its own transform times its parent's.
//
// Plain values; any thread may use its own. The members built on the fast
// square root exist only in the simulation's build.
#pragma once

#include "math3d/d3dtlvertex.h"
#include "math3d/plane.h"
#include "math3d/vector3d.h"

class Quaternion_Class;

// The file and packet layout of a transform: rows, then the position.
struct MAT_3D {
    double m[3][3];
    double p[3];
};
static_assert(sizeof(MAT_3D) == 96, "MAT_3D is twelve doubles");

class Matrix_3D_Class {
public:
    double m[3][3];   // rotation rows
    double p[3];      // position row

    constexpr Matrix_3D_Class() : m{{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}}, p{0.0, 0.0, 0.0} {}
    explicit Matrix_3D_Class(const MAT_3D &mat);
    // Yaw about the parent's y axis, then pitch about its x axis, then roll
    // about its z axis. Yaw 0 and pitch 0 face +z; positive yaw turns the
    // forward direction towards -x, positive pitch tilts it towards +y,
    // positive roll turns the local x axis towards +y.
    Matrix_3D_Class(double yaw, double pitch, double roll, const Vector_3D_Class &position);
#ifndef MT7_SHELL_BUILD
    // A frame at `position` looking along `forward`, with `up` (not parallel
    // to forward, of any length) choosing the roll.
    Matrix_3D_Class(const Vector_3D_Class &position, const Vector_3D_Class &forward,
                    const Vector_3D_Class &up);
#endif
    // The rotation by `angle` about the axis (x, y, z), of any non-zero
    // length; zero position.
    Matrix_3D_Class(double angle, double x, double y, double z);

    Vector_3D_Class Row(int r) const { return Vector_3D_Class(m[r][0], m[r][1], m[r][2]); }
    Vector_3D_Class Position() const { return Vector_3D_Class(p[0], p[1], p[2]); }

    // Only for rigid transforms (orthonormal rows).
    Matrix_3D_Class Inverse() const;
    Quaternion_Class Get_Quaternion() const;

    // Local direction to the parent frame (v.R), and back (v.R^T); the
    // position takes no part.
    Vector_3D_Class Rotate_Vector(const Vector_3D_Class &v) const;
    Vector_3D_Class Unrotate_Vector(const Vector_3D_Class &v) const;

    // Array transforms (destination, source, count): each point becomes
    // source.R + p; a count of 0 or less does nothing.
    void Vector_Transform(Vector_3D_Class *dst, const Vector_3D_Class *src, int count) const;
    void Vector_Transform(SHORT_VECTOR_3D *dst, const SHORT_VECTOR_3D *src, int count) const;
    // Each result is rounded to single precision before it is stored.
    void Vector_Transform(LONG_VECTOR_3D *dst, const LONG_VECTOR_3D *src, int count) const;
    // x, y, z; into another array the colours and first texture coordinates
    // are copied too, and nothing else of the destination changes.
    void Vector_Transform(_D3DTLVERTEX *dst, const _D3DTLVERTEX *src, int count) const;
    void Vector_Transform(_D3DTLVERTEX *dst, const Vector_3D_Class *src, int count) const;

    // Multiply each point componentwise by the diagonal (m00, m11, m22).
    void Scale(SHORT_VECTOR_3D *dst, const SHORT_VECTOR_3D *src, int count) const;
    void Scale(_D3DTLVERTEX *dst, const _D3DTLVERTEX *src, int count) const;

    Plane_Class Plane_Transform(const Plane_Class *plane) const;
    // As above, with the new normal rounded to floats before D is computed.
    FACE_PLANE Plane_Transform(const FACE_PLANE *plane) const;

#ifndef MT7_SHELL_BUILD
    // Unsigned angle (0 to pi) between the horizontal parts of the two
    // forward rows; 0 when either faces within a quarter degree of vertical.
    void ComputeYawDelta(const Matrix_3D_Class &other, double &out) const;
    // The same on the up rows, seen along z.
    void ComputeRollDelta(const Matrix_3D_Class &other, double &out) const;
    // Leaves `out` unchanged.
    void ComputePitchDelta(const Matrix_3D_Class &other, double &out) const;
    // Yaw into `yaw`, roll into `roll`; `first` is left unchanged.
    void ComputeAngularDeltas(const Matrix_3D_Class &other, double &first, double &yaw,
                              double &roll) const;
#endif
};
static_assert(sizeof(Matrix_3D_Class) == sizeof(MAT_3D), "a transform has the layout of MAT_3D");

// Applies a first, then b.
Matrix_3D_Class operator*(const Matrix_3D_Class &a, const Matrix_3D_Class &b);

// The identity with a zero position, set from load time on; nothing writes it.
extern Matrix_3D_Class Identity_Matrix;
