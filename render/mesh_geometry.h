// Stand-in for the mesh records (mesh, face, face material) until their
// own unit lands: only the fields the collision tree, the lights and the
// object base read, with the layout and names of the real records. Plain
// records; the creator owns the arrays.
#pragma once
#include "host/ref_class.h"
#include "math3d/math3d.h"
#include "render/bounds.h"
#include <cstdint>
class BSPNode;
struct UV_PAIR { float u, v; };
class Texture_Class;
class FACE_MATERIAL : public Ref_Class {
public:
    float Opacity = 0, Power = 50, Specular[3] = {1, 1, 1}, Diffuse[3] = {1, 1, 1};
    int Flags = 0;
    FACE_MATERIAL *Next_Pass = nullptr;
    void *Pass_Texture = nullptr;
    uint32_t Pass_State = 0;
    int UVIndex = 0;
    void *Get_Texture() { return nullptr; }
};
struct FACE {
    int Vertex_Count;
    int Id;
    FACE_MATERIAL *Material;
    FACE_PLANE Plane;
    uint16_t *Index;
    FACE *Next;
};
class SINGLE_MESH_GEOMETRY : public Ref_Class {
public:
    int Flags = 0;
    SPHERE bSphere{};
    float Half_Size[3] = {0, 0, 0};
    int UV_Count = 0;
    UV_PAIR *UV[2] = {nullptr, nullptr};
    int Vertex_Count = 0;
    SHORT_VECTOR_3D *Vertex = nullptr;
    int Normal_Count = 0;
    SHORT_VECTOR_3D *Normal = nullptr;
    int Face_Count = 0;
    FACE *Face = nullptr;
    char Name[32] = {};
    void *Animation = nullptr;
    BSPNode *BSPTree = nullptr;
};
