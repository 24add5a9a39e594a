// Plane_Class: a plane as a normal and a distance term, Normal.v + D = 0 on
// the plane; and FACE_PLANE, the single-precision plane record of mesh faces.
//
// Plain values; any thread may use its own.
#pragma once

#include "math3d/vector3d.h"

struct FACE_PLANE {
    float a, b, c, d;   // a.x + b.y + c.z + d = 0 on the face
};
static_assert(sizeof(FACE_PLANE) == 16, "FACE_PLANE is four floats");

class Plane_Class {
public:
    Vector_3D_Class Normal;
    double D;

    Plane_Class() : Normal(0.0, 0.0, 0.0), D(0.0) {}
    explicit Plane_Class(const Vector_3D_Class &n) : Normal(n), D(0.0) {}
    Plane_Class(const Plane_Class &) = default;
    Plane_Class &operator=(const Plane_Class &) = default;
    // Through three points; the normal (p1 - p0) x (p2 - p0) is not normalised.
    Plane_Class(const Vector_3D_Class &p0, const Vector_3D_Class &p1, const Vector_3D_Class &p2);

    // Scales normal and distance so that the normal has NORMALIZE_LENGTH; the
    // normal must not be zero.
    void Normalize();
    // Normal.v + D: the signed distance once the normal has unit length.
    double Evalue(const Vector_3D_Class &v) const { return Normal.Dot_Product(v) + D; }
};
