// Small meshes made in memory for tests and benchmarks: a plain material
// and a box with one normal per side. The caller owns what it gets (one
// reference). No test framework needed.
#pragma once

#include <cstring>

#include "render/collision_bsp.h"
#include "render/face_material.h"
#include "render/mesh.h"

namespace model_fixture {

inline FACE_MATERIAL *Make_Material(const char *name, float r, float g, float b, int flags = 0)
{
    FACE_MATERIAL *m = new FACE_MATERIAL();
    strcpy(m->Name, name);
    m->Diffuse[0] = r;
    m->Diffuse[1] = g;
    m->Diffuse[2] = b;
    m->Flags = flags;
    return m;
}

// A box of half-size h centred on the origin: 8 corners, 6 quads with one
// normal each and four texture pairs; the faces take `material`.
// A block of half-sizes hx, hy, hz about the origin.
inline SINGLE_MESH_GEOMETRY *Make_Block(const char *name, float hx, float hy, float hz, FACE_MATERIAL *material,
                                        bool with_bsp = true)
{
    SINGLE_MESH_GEOMETRY *mesh = new SINGLE_MESH_GEOMETRY();
    strcpy(mesh->Name, name);
    mesh->Vertex_Count = 8;
    mesh->Vertex = new SHORT_VECTOR_3D[8];
    for (int i = 0; i < 8; i++)
        mesh->Vertex[i] = SHORT_VECTOR_3D{(i & 1) ? hx : -hx, (i & 2) ? hy : -hy, (i & 4) ? hz : -hz};
    static const SHORT_VECTOR_3D normals[6] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
    mesh->Normal_Count = 6;
    mesh->Normal = new SHORT_VECTOR_3D[6];
    memcpy(mesh->Normal, normals, sizeof normals);
    mesh->UV_Count = 4;
    mesh->UV[0] = new UV_PAIR[4]{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Corners of each side, counter-clockwise seen from outside.
    static const int sides[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    FACE **tail = &mesh->Face;
    for (int s = 0; s < 6; s++) {
        FACE *face = Alloc_Face(4);
        face->Id = s;
        for (int c = 0; c < 4; c++) {
            face->Index[c * 3] = static_cast<unsigned short>(sides[s][c]);
            face->Index[c * 3 + 1] = static_cast<unsigned short>(s);
            face->Index[c * 3 + 2] = static_cast<unsigned short>(c);
        }
        face->Material = material;
        material->Add_Ref();
        *tail = face;
        tail = &face->Next;
    }
    mesh->Face_Count = 6;
    mesh->Set_Faces_Planes_Equations();
    mesh->Set_bSphere();
    if (with_bsp)
        mesh->BSPTree = CreateCollisionBsp(mesh);
    return mesh;
}

inline SINGLE_MESH_GEOMETRY *Make_Box(const char *name, float h, FACE_MATERIAL *material, bool with_bsp = true)
{
    return Make_Block(name, h, h, h, material, with_bsp);
}

}  // namespace model_fixture
