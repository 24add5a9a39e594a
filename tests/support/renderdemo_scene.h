// The render demo's scene, shared by the demo program and its tests: a small
// walker made of three boxes (a body on two legs) standing lit by the sun on
// a flat ground, its projected shadow draped over the terrain clusters under
// it, seen by a chase view. Everything is made here by our own code. The
// scene owns its objects, clusters, view and shadow; the caller owns the
// device and the camera. Main thread only.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "gameobjs/engine_links.h"
#include "models/hierobj.h"
#include "render/camera.h"
#include "render/face_material.h"
#include "render/light.h"
#include "render/mesh.h"
#include "render/object.h"
#include "render/shadows.h"
#include "render/views.h"
#include "terrain/terrain.h"
#include "terrain/zone.h"

namespace renderdemo {

// Where the walker stands and how it is lit and seen.
constexpr double STAND_X = 80.0, STAND_Z = 80.0;
constexpr double BODY_HEIGHT = 2.2;         // centre of the body above the ground
constexpr double LEG_OFFSET_X = 0.55, LEG_OFFSET_Y = -1.4;
constexpr double SUN_X = -0.6, SUN_Y = 0.75, SUN_Z = 0.4;   // towards the sun
constexpr double SUN_AMBIENT = 0.3, SUN_DIFFUSE = 0.8;
constexpr double VIEW_PITCH = 0.45, VIEW_ZOOM = 5.0;
constexpr unsigned char SKY[3] = {90, 140, 200};
constexpr float BODY_COLOUR[3] = {1.0f, 0.55f, 0.1f};
constexpr float LEG_COLOUR[3] = {0.6f, 0.6f, 0.65f};
constexpr float GROUND_COLOUR[3] = {0.45f, 0.6f, 0.35f};
constexpr int SHADOW_SIDE = 64;
// Terrain clusters under the walker: columns and rows 1 to 3, flat at 0.
constexpr int FIRST_CLUSTER = 1, CLUSTERS_PER_SIDE = 3;
// The ground mesh: a grid over the same square.
constexpr int GROUND_POINTS = 17;
constexpr double GROUND_FROM = 32.0, GROUND_SIZE = 96.0;

inline Vector_3D_Class Sun()
{
    Vector_3D_Class sun(SUN_X, SUN_Y, SUN_Z);
    sun.Normalize();
    return sun;
}

inline FACE_MATERIAL *Colour_Material(const float *colour)
{
    FACE_MATERIAL *m = new FACE_MATERIAL;
    for (int c = 0; c < 3; ++c)
        m->Diffuse[c] = colour[c];
    return m;
}

// A face of four corners with one normal, its plane facing `normal`.
inline FACE *Quad_Face(SINGLE_MESH_GEOMETRY *mesh, const int *corners, int normal, FACE_MATERIAL *material)
{
    FACE *face = Alloc_Face(4);
    face->Vertex_Count = 4;
    for (int c = 0; c < 4; ++c) {
        face->Index[3 * c] = static_cast<unsigned short>(corners[c]);
        face->Index[3 * c + 1] = static_cast<unsigned short>(normal);
    }
    const SHORT_VECTOR_3D &n = mesh->Normal[normal];
    const SHORT_VECTOR_3D &p = mesh->Vertex[corners[0]];
    face->Plane = FACE_PLANE{n.x, n.y, n.z, -(n.x * p.x + n.y * p.y + n.z * p.z)};
    material->Add_Ref();
    face->Material = material;
    return face;
}

inline void Finish_Mesh(SINGLE_MESH_GEOMETRY *mesh, std::vector<FACE *> &faces)
{
    for (size_t i = 0; i + 1 < faces.size(); ++i)
        faces[i]->Next = faces[i + 1];
    mesh->Face = faces.empty() ? nullptr : faces[0];
    mesh->Face_Count = static_cast<int>(faces.size());
    mesh->Flags = MESH_SINGLE_MATERIAL;
    mesh->Set_bSphere();
}

// A box of half extents (hx, hy, hz) around its origin, one material, flat
// faces. One reference for the caller.
inline SINGLE_MESH_GEOMETRY *Box_Mesh(float hx, float hy, float hz, FACE_MATERIAL *material)
{
    SINGLE_MESH_GEOMETRY *mesh = new SINGLE_MESH_GEOMETRY;
    mesh->Vertex_Count = 8;
    mesh->Vertex = new SHORT_VECTOR_3D[8];
    for (int i = 0; i < 8; ++i)
        mesh->Vertex[i] = SHORT_VECTOR_3D{(i & 1) ? hx : -hx, (i & 2) ? hy : -hy, (i & 4) ? hz : -hz};
    mesh->Normal_Count = 6;
    mesh->Normal = new SHORT_VECTOR_3D[6]{{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
    const int sides[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    std::vector<FACE *> faces;
    for (int s = 0; s < 6; ++s)
        faces.push_back(Quad_Face(mesh, sides[s], s, material));
    Finish_Mesh(mesh, faces);
    return mesh;
}

// A new mesh of n by n points, row by row, placed by `at(row, column)`,
// with the one normal of every face: straight up.
template <class Place>
SINGLE_MESH_GEOMETRY *Grid_Points(int n, Place at)
{
    SINGLE_MESH_GEOMETRY *mesh = new SINGLE_MESH_GEOMETRY;
    mesh->Vertex_Count = n * n;
    mesh->Vertex = new SHORT_VECTOR_3D[n * n];
    for (int row = 0; row < n; ++row)
        for (int column = 0; column < n; ++column)
            mesh->Vertex[row * n + column] = at(row, column);
    mesh->Normal_Count = 1;
    mesh->Normal = new SHORT_VECTOR_3D[1]{{0, 1, 0}};
    return mesh;
}

// A flat grid at y = 0 of n by n points from `from` to `from + size` on x
// and z, facing up. One reference for the caller.
inline SINGLE_MESH_GEOMETRY *Ground_Mesh(int n, double from, double size, FACE_MATERIAL *material)
{
    const double step = size / (n - 1);
    SINGLE_MESH_GEOMETRY *mesh = Grid_Points(n, [&](int row, int column) {
        return SHORT_VECTOR_3D{float(from + column * step), 0.0f, float(from + row * step)};
    });
    std::vector<FACE *> faces;
    for (int row = 0; row + 1 < n; ++row)
        for (int column = 0; column + 1 < n; ++column) {
            const int k = row * n + column;
            const int corners[4] = {k, k + n, k + n + 1, k + 1};
            faces.push_back(Quad_Face(mesh, corners, 0, material));
        }
    Finish_Mesh(mesh, faces);
    return mesh;
}

// A part of the walker with its own box.
inline Hierarchy_Object_Class *Box_Part(Hierarchy_Object_Class *parent, const char *name, float hx, float hy, float hz,
                                        const float *colour, const Vector_3D_Class &at)
{
    Hierarchy_Object_Class *part = parent ? new Hierarchy_Object_Class(parent, name) : new Hierarchy_Object_Class(name);
    FACE_MATERIAL *material = Colour_Material(colour);
    SINGLE_MESH_GEOMETRY *mesh = Box_Mesh(hx, hy, hz, material);
    material->Release();
    part->Attach_Geometry(mesh, 1);
    mesh->Release();
    part->Transform = Matrix_3D_Class(0.0, 0.0, 0.0, at);
    return part;
}

class Scene {
public:
    Scene()
    {
        // The scene's terrain and walker reach the renderer through the
        // game's hooks, as in a mission.
        Install_Engine_Links();
        Build_Terrain();
        FACE_MATERIAL *grass = Colour_Material(GROUND_COLOUR);
        SINGLE_MESH_GEOMETRY *ground_mesh = Ground_Mesh(GROUND_POINTS, GROUND_FROM, GROUND_SIZE, grass);
        grass->Release();
        Ground = new Object_Class("ground", 0);
        Ground->Attach_Geometry(ground_mesh, 1);
        Ground->Set_bSphere(ground_mesh->bSphere.x, ground_mesh->bSphere.y, ground_mesh->bSphere.z,
                            ground_mesh->bSphere.radius);
        ground_mesh->Release();

        Walker = Box_Part(nullptr, "walker", 1.0f, 0.6f, 0.7f, BODY_COLOUR,
                          Vector_3D_Class(STAND_X, BODY_HEIGHT, STAND_Z));
        Hierarchy_Object_Class *left =
            Box_Part(Walker, "leftleg", 0.3f, 0.8f, 0.3f, LEG_COLOUR, Vector_3D_Class(-LEG_OFFSET_X, LEG_OFFSET_Y, 0));
        Hierarchy_Object_Class *right =
            Box_Part(Walker, "rightleg", 0.3f, 0.8f, 0.3f, LEG_COLOUR, Vector_3D_Class(LEG_OFFSET_X, LEG_OFFSET_Y, 0));
        Walker->Set_Child(left);
        left->Set_Sibling(right);
        left->Set_bSphere();
        right->Set_bSphere();
        Walker->Set_bSphere();

        Shadow = new Shadow_Geometry_Class_32(Walker->Get_bSphere().radius, SHADOW_SIDE, false, SHADOW_DIST_GEAR,
                                              nullptr);
        View = new Chase_View_Class(-1.0, 1.0, 0.05, 3.0, 0.05, 20.0, 0.5);
        View->SetPitch(VIEW_PITCH);
        View->SetZoom(VIEW_ZOOM);
        View->SavePitch();
        View->SaveZoom();
        View->RestorePitch();
        View->RestoreZoom();
    }

    ~Scene()
    {
        View_Class::Set_Camera(nullptr);
        View_Class::Set_Object(nullptr);
        View->Release();
        Shadow->Release();
        Walker->Release();
        Ground->Release();
        Terrain = Saved_Terrain;
    }

    Scene(const Scene &) = delete;
    Scene &operator=(const Scene &) = delete;

    // Lights the camera with the sun and draws one frame into it (the
    // caller clears the screen first and presents it afterwards).
    void Draw(Camera_Class &camera)
    {
        const Vector_3D_Class sun = Sun();
        camera.Set_Directional_Light(SUN_AMBIENT, SUN_DIFFUSE, sun.x, sun.y, sun.z, 255, 255, 255);
        View->Update_Camera(camera, *Walker, *Walker, Ground_Terrain);
        camera.Begin_Scene();
        Matrix_3D_Class placed;
        Ground->Submit_Geometry(placed, camera);
        Hierarchy_Object_Class *parts[8];
        const int count = Walker->Get_Linear_Array(parts, nullptr, 8);
        for (int i = 0; i < count; ++i) {
            Matrix_3D_Class world = Walker->Find_Parent_Transform(parts[i], nullptr);
            parts[i]->Submit_Display_Geometry(world, camera);
        }
        Draw_Shadow(camera, parts, count);
    }

    // The shadow's frame, in the order a unit runs it.
    void Draw_Shadow(Camera_Class &camera, Hierarchy_Object_Class **parts, int count)
    {
        Vector_3D_Class position = Walker->Transform.Position();
        if (!Shadow->IsShadowVisible(position, camera))
            return;
        Vector_3D_Class sun = Camera_Class::Sun_Light->Direction;
        Shadow->PreRenderIntoTextureMap(Walker, sun, false);
        if (Shadow->IsUpdate())
            for (int i = 0; i < count; ++i) {
                if (!parts[i]->Get_Geometry())
                    continue;
                Matrix_3D_Class world = Walker->Find_Parent_Transform(parts[i], nullptr);
                Shadow->Draw_Mesh(parts[i], world, *Shadow->TransformToTextureMap());
            }
        Shadow->PostRenderIntoTextureMap();
        Shadow->Submit_Geometry(camera);
    }

    // The world point that the light carries the body's centre onto.
    Vector_3D_Class Body_Shadow_On_Ground() const
    {
        const Vector_3D_Class sun = Sun();
        const Vector_3D_Class body(STAND_X, BODY_HEIGHT, STAND_Z);
        return body - (BODY_HEIGHT / sun.y) * sun;
    }

    Object_Class *Ground = nullptr;
    Hierarchy_Object_Class *Walker = nullptr;
    Shadow_Geometry_Class_32 *Shadow = nullptr;
    Chase_View_Class *View = nullptr;
    CTerrain Ground_Terrain;

private:
    void Build_Terrain()
    {
        // Flat at 0 everywhere, the clusters under the walker at the finest
        // level so the shadow drapes over a fine grid.
        Ground_Terrain.DefaultMap(false);
        CZone *zone = Ground_Terrain.Get_Zone();
        const int last = FIRST_CLUSTER + CLUSTERS_PER_SIDE - 1;
        for (int i = 0; i < ZONE_CLUSTER_COUNT; ++i) {
            CCluster *c = zone->clusters[i];
            const int row = i / ZONE_CLUSTER_SIDE, column = i % ZONE_CLUSTER_SIDE;
            if (row >= FIRST_CLUSTER && row <= last && column >= FIRST_CLUSTER && column <= last)
                while (c->GetSubdivision() < CLUSTER_MAX_LEVEL)
                    c->Subdivide(0);
            c->Default(0);
        }
        Saved_Terrain = Terrain;
        Terrain = &Ground_Terrain;
    }

    CTerrain *Saved_Terrain = nullptr;
};

}  // namespace renderdemo
