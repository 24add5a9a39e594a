// A small bridge made in memory: 20 m long along z and 6 m wide, its ends
// HP1 at z = -10 facing -z and HP2 at z = +10 facing +z (1 m higher); the
// path grid's resolution of 4 gives end squares of half-side 8. The holder
// owns the bridge, its deck mesh and material (one reference each).
#pragma once

#include "gameobjs/entity/bridge.h"
#include "tests/support/box_mesh.h"

struct Small_Bridge {
    Small_Bridge()
    {
        material = model_fixture::Make_Material("stone", 0.5f, 0.5f, 0.5f);
        deck = model_fixture::Make_Box("deck", 10, material);
        for (int i = 0; i < deck->Vertex_Count; ++i) {
            deck->Vertex[i].x *= 0.3f;
            deck->Vertex[i].y *= 0.1f;
        }
        deck->Set_bSphere();
        bridge = new Bridge_Class(nullptr, nullptr, nullptr);
        bridge->Attach_Geometry(deck, 1);
        bridge->Set_bSphere();
        bridge->Measure_Width();
        Hierarchy_Object_Class *a = End("HP1", Vector_3D_Class(0, 0, -10), -1);
        Hierarchy_Object_Class *b = End("HP2", Vector_3D_Class(0, 1, 10), 1);
        bridge->Set_Child(a);
        a->Set_Sibling(b);
    }
    ~Small_Bridge()
    {
        bridge->Release();
        deck->Release();
        material->Release();
    }
    Small_Bridge(const Small_Bridge &) = delete;
    Small_Bridge &operator=(const Small_Bridge &) = delete;

    Hierarchy_Object_Class *End(const char *name, Vector_3D_Class at, double facing)
    {
        Hierarchy_Object_Class *part = new Hierarchy_Object_Class(bridge, name);
        *part->Get_Transform() = Matrix_3D_Class(at, Vector_3D_Class(0, 0, facing), Vector_3D_Class(0, 1, 0));
        return part;
    }

    FACE_MATERIAL *material;
    SINGLE_MESH_GEOMETRY *deck;
    Bridge_Class *bridge;
};
