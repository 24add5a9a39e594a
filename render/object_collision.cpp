// The fine collision test of scene objects against their base mesh.
#include "render/collision_bsp.h"
#include "render/collision_records.h"
#include "render/face_material.h"
#include "render/mesh.h"
#include "render/object.h"

#include <cmath>

// Tests the path of a moving point against this object's base mesh and fills the hit record.
// IsColliding brings the segment into the object's coordinates, tests it through the mesh's BSP
// tree or, where there is none, face by face in Ray_Collision, then turns the hit point and normal
// back by the object's matrix. With meshTest clear it skips that geometry work, notifies both
// objects and reports a hit at once.
bool Object_Class::IsColliding(COLLISION_PARAM &p, double &t)
{
    Object_Class *other = p.other;
    SINGLE_MESH_GEOMETRY *other_geometry = other ? other->Get_BaseGeometry() : nullptr;
    SINGLE_MESH_GEOMETRY *geometry = Get_BaseGeometry();
    if (!geometry)
        return false;
    if (!p.meshTest) {
        Collided(other);
        if (other)
            other->Collided(this);
        return true;
    }
    // The segment into this object's coordinates.
    Matrix_3D_Class to_local = p.matrix->Inverse();
    Vector_3D_Class a, b;
    Vector_3D_Class end = p.endMatrix->Position();
    to_local.Vector_Transform(&a, &p.start, 1);
    to_local.Vector_Transform(&b, &end, 1);

    bool hit;
    if (geometry->BSPTree)
        hit = geometry->BSPTree->ReportCollision(&p, geometry, 0.0, a, 1.0, b);
    else if (other_geometry)
        hit = Ray_Collision(a, b, other_geometry->bSphere.radius, geometry->Face, geometry->Vertex, t, p.info,
                            p.maxFraction);
    else
        return false;
    if (!hit)
        return false;

    COLLISION_INFO *info = p.info;
    info->part = other;
    // A copy, so that the transform does not read the vector it is writing.
    Vector_3D_Class local_point = info->point;
    p.matrix->Vector_Transform(&info->point, &local_point, 1);
    Collided_Flag = 1;
    if (other)
        other->Collided_Flag = 1;
    info->plane.Normal = p.matrix->Rotate_Vector(info->plane.Normal);
    info->plane.D = 0.0;
    return true;
}

bool Object_Class::Ray_Collision(Vector_3D_Class &start, Vector_3D_Class &end, double limit, FACE *faces,
                                 SHORT_VECTOR_3D *vertices, double &t, COLLISION_INFO *info, double)
{
    const Vector_3D_Class dir = end - start;
    for (FACE *face = faces; face; face = face->Next) {
        if (face->Vertex_Count < 3 || std::fabs(face->Plane.b) > limit)
            continue;
        const Vector_3D_Class n(face->Plane.a, face->Plane.b, face->Plane.c);
        info->plane.Normal = n;
        info->plane.D = face->Plane.d;
        const double den = n.Dot_Product(dir);
        // Only travel against the normal counts. The negated test also drops a parallel path (0)
        // and NaN, so the division below never has a zero divisor.
        if (!(den < 0))
            continue;
        // For the plane y = 0 with its normal up, a path from y = 4 to y = -4 has den = -8 and u =
        // -4 / -8 = 0.5.
        const double u = -(n.Dot_Product(start) + face->Plane.d) / den;
        if (u < 0.0 || u > 1.0)
            continue;
        info->point = start + u * dir;
        if (!Face_Holds_Point(face, vertices, info->point))
            continue;
        t = u;
        info->plane.Normal = n;
        info->type = 1;
        info->fraction = u;
        return true;
    }
    return false;
}
