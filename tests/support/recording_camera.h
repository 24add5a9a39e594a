// A camera for tests: the abstract drawing operations keep the polygons
// handed back, so that tests see what a routine drew without a display.
#pragma once

#include "render/camera.h"

#include <vector>

// Hands out one shared vertex slot at each reserve and, at check-in, copies it into Polygons with
// the material, flags and layer noted earlier. A polygon must therefore be checked in before the
// next is reserved. Begin_Scene clears nothing, so Polygons grows across scenes.
class Recording_Camera : public Camera_Class {
public:
    struct Polygon {
        void *material;
        unsigned int flags;
        int clip_mode;
        unsigned int vertex_set;
        std::vector<_D3DTLVERTEX> vertices;
        bool far_layer = false;   // reserved as the scene's background
    };

    explicit Recording_Camera(Graphic_Buffer_Class *buffer, float far_distance = 1000.0f)
        : Camera_Class(buffer, 0.1f, far_distance, 1.5707961f, 1.0f, 1.0f, 512, false)
    {
    }

    void *Get_Vertex_Pool() override { return Pool; }
    void Begin_Scene() override {}
    void End_Scene() override {}
    void Flush_Buffers() override { ++Flushes; }
    void Flush_Translucent() override {}
    // Leaves the noted material, flags and layer as they were, so the next check-in records those
    // again.
    void *Reserve_Polygon() override { return Slot; }
    void *Reserve_Polygon(FACE_MATERIAL *material, unsigned int flags) override
    {
        Material = material;
        Flags = flags;
        // Noted here because Set_Far_Layer may switch the layer before the check-in.
        Reserved_Far = Far_Layer;
        return Slot;
    }
    void Check_In_Polygon(int count, int clip_mode, unsigned int vertex_set) override
    {
        // Copied by value, as Slot is reused; count must be 0 to 64.
        Polygons.push_back(Polygon{Material, Flags, clip_mode, vertex_set,
                                   std::vector<_D3DTLVERTEX>(Slot, Slot + count), Reserved_Far});
    }
    void Set_Far_Layer(bool on) override { Far_Layer = on; }

    alignas(16) unsigned char Pool[45056] = {};
    _D3DTLVERTEX Slot[64] = {};
    void *Material = nullptr;
    unsigned int Flags = 0;
    bool Far_Layer = false, Reserved_Far = false;
    int Flushes = 0;
    std::vector<Polygon> Polygons;
};
