// Drawing of a scene object's current mesh through the camera.
#include "render/camera.h"
#include "render/face_material.h"
#include "render/mesh.h"
#include "render/object.h"

void Object_Class::Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera)
{
    Vector_3D_Class centre(bSphere.x, bSphere.y, bSphere.z);
    if (Geometry && Geometry->Vertex_Count > 0)
        centre = Vector_3D_Class(Geometry->bSphere.x, Geometry->bSphere.y, Geometry->bSphere.z);
    Vector_3D_Class world;
    m.Vector_Transform(&world, &centre, 1);
    World_Sphere = SPHERE{world.x, world.y, world.z, bSphere.radius};
    if (!Geometry || Geometry->Vertex_Count == 0)
        return;
    if (camera.Sphere_Test(World_Sphere) < 0)
        return;
}
