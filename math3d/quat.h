// Quaternion_Class: a rotation held as four doubles (x, y, z the vector
// part, w the scalar part), for orientations that are interpolated, packed
// into packets or accumulated. Converts to and from the rotation rows of
// Matrix_3D_Class. Plain values; any thread may use its own.
#pragma once

#include "math3d/math3d.h"
#include "math3d/vector3d.h"

// The axis that follows axis i in cyclic order.
extern const int QIndex[3];

class Quaternion_Class {
public:
    double x, y, z, w;

    // The scalar part comes first here and is stored last.
    Quaternion_Class(double qw, double qx, double qy, double qz) : x(qx), y(qy), z(qz), w(qw) {}
    // `angle` radians about `axis` (any non-zero length).
    Quaternion_Class(const Vector_3D_Class &axis, double angle);

    double Dot_Product(const Quaternion_Class &q) const { return w * q.w + x * q.x + y * q.y + z * q.z; }
    // Rotation rows of this rotation (rescaled to unit length first when it
    // is not), zero position.
    Matrix_3D_Class Get_Matrix() const;
#ifndef MT7_SHELL_BUILD
    // Spherical interpolation from this (t = 0) to `to` (t = 1). The dot
    // product's sign is taken as it is: opposite-signed pairs go the long way.
    Quaternion_Class Slerp(const Quaternion_Class &to, double t) const;
#endif
};

// The Hamilton product a.b.
Quaternion_Class operator*(const Quaternion_Class &a, const Quaternion_Class &b);
