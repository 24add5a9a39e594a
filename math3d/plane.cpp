/*
 * Builds a plane from three points and rescales normal and distance by one factor, which leaves
 * the plane where it was.
 */
#include "math3d/plane.h"

Plane_Class::Plane_Class(const Vector_3D_Class &p0, const Vector_3D_Class &p1, const Vector_3D_Class &p2)
    : Normal((p1 - p0) * (p2 - p0)), D(0.0)
{
    D = -Normal.Dot_Product(p0);
}

void Plane_Class::Normalize()
{
    double k = NORMALIZE_LENGTH / Normal.Mag();
    Normal.Scale(k);
    D *= k;
}
