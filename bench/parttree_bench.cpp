// One frame of 100 part trees of 20 parts, each part below the root swinging
// under its own key-frame player: the animation pass alone, the pass and the flattening
// into the drawing table, and the pass with the whole drawing through a
// camera that drops the polygons (no display needed).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "models/animation.h"
#include "models/hierobj.h"
#include "render/camera.h"
#include "render/face_material.h"
#include "render/mesh.h"
#include "util/processor.h"

namespace {

const int TREES = 100;
const int PARTS = 20;
const int LAST_KEY = 30;
const float FPS = 30;
const double FRAME_TIME = 1.0 / 30;

// A camera that takes every polygon and forgets it.
class Null_Camera : public Camera_Class {
public:
    explicit Null_Camera(Graphic_Buffer_Class *buffer)
        : Camera_Class(buffer, 0.1f, 1000.0f, 1.5707961f, 1.0f, 1.0f, 512, false)
    {
    }
    void *Get_Vertex_Pool() override { return Pool; }
    void Begin_Scene() override {}
    void End_Scene() override {}
    void Flush_Buffers() override {}
    void Flush_Translucent() override {}
    void *Reserve_Polygon() override { return Slot; }
    void *Reserve_Polygon(FACE_MATERIAL *, unsigned int) override { return Slot; }
    void Check_In_Polygon(int, int, unsigned int) override { ++Polygons; }

    alignas(16) unsigned char Pool[CAMERA_VERTEX_POOL_SIZE] = {};
    _D3DTLVERTEX Slot[64] = {};
    long Polygons = 0;
};

// A cube of half-size h: 8 corners, 6 quads, one normal per side.
SINGLE_MESH_GEOMETRY *Cube(float h, FACE_MATERIAL *material)
{
    SINGLE_MESH_GEOMETRY *mesh = new SINGLE_MESH_GEOMETRY();
    strcpy(mesh->Name, "cube");
    mesh->Vertex_Count = 8;
    mesh->Vertex = new SHORT_VECTOR_3D[8];
    for (int i = 0; i < 8; i++)
        mesh->Vertex[i] = SHORT_VECTOR_3D{(i & 1) ? h : -h, (i & 2) ? h : -h, (i & 4) ? h : -h};
    mesh->Normal_Count = 6;
    mesh->Normal = new SHORT_VECTOR_3D[6]{{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
    static const int sides[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    FACE **tail = &mesh->Face;
    for (int s = 0; s < 6; s++) {
        FACE *face = Alloc_Face(4);
        for (int c = 0; c < 4; c++) {
            face->Index[c * 3] = static_cast<unsigned short>(sides[s][c]);
            face->Index[c * 3 + 1] = static_cast<unsigned short>(s);
        }
        face->Material = material;
        material->Add_Ref();
        *tail = face;
        tail = &face->Next;
    }
    mesh->Face_Count = 6;
    mesh->Set_Faces_Planes_Equations();
    mesh->Set_bSphere();
    return mesh;
}

// Part i swings about z through +-0.3 radians, held 1 unit along x from
// its parent.
ANIMATION_DATA *Swing(int i)
{
    const float c = std::cos(0.15f), s = std::sin(0.15f);
    ROTATION_KEY_FRAME r[3] = {{0, c, 0, 0, -s}, {LAST_KEY / 2, c, 0, 0, s}, {LAST_KEY, c, 0, 0, -s}};
    TRANSLATION_KEY_FRAME t[2] = {{0, 1, 0, 0}, {LAST_KEY, 1, 0, 0}};
    char name[16];
    snprintf(name, sizeof name, "part%d", i);
    return new ANIMATION_DATA(name, 3, r, 2, t, false, 1, 1, 1);
}

// Twenty parts as a binary tree (part i under part (i - 1) / 2), each with
// the cube; all but the root have their own player, started at different
// frames.
Hierarchy_Object_Class *Tree(SINGLE_MESH_GEOMETRY *cube, std::vector<ANIMATION_DATA *> &swings, int index)
{
    Hierarchy_Object_Class *parts[PARTS];
    for (int i = 0; i < PARTS; ++i) {
        Hierarchy_Object_Class *parent = i ? parts[(i - 1) / 2] : nullptr;
        parts[i] = parent ? new Hierarchy_Object_Class(parent, "part") : new Hierarchy_Object_Class("part");
        parts[i]->Attach_Geometry(cube, 1);
        parts[i]->ApplyLight(false);
        if (!parent)
            continue;   // the root is the tree's placement
        parts[i]->Set_Animation(swings[i]);
        Animation_Class *player = parts[i]->Get_Animation();
        player->Play_Looping_Mode(true);
        player->Set_Frame_Rate(FPS);
        player->Next_Frame(parts[i], parts[i]->Transform, static_cast<float>((index + i) % LAST_KEY) / FPS);
        if (!parent->Get_Child()) {
            parent->Set_Child(parts[i]);
        } else {
            parent->Get_Child()->Set_Sibling(parts[i]);
        }
    }
    // Bounding spheres from the leaves up, as a mesh loader would leave them.
    for (int i = PARTS - 1; i >= 0; --i)
        parts[i]->Set_bSphere();
    return parts[0];
}

class Scene {
public:
    Scene()
    {
        Set_Rounding(0x700);
        Grey = new FACE_MATERIAL();
        Mesh = Cube(0.4f, Grey);
        for (int i = 0; i < PARTS; ++i)
            Swings.push_back(Swing(i));
        for (int t = 0; t < TREES; ++t) {
            Hierarchy_Object_Class *root = Tree(Mesh, Swings, t);
            // Ten by ten in front of the camera.
            root->Transform.p[0] = (t % 10 - 4.5) * 12;
            root->Transform.p[1] = (t / 10 - 4.5) * 12;
            root->Transform.p[2] = -150;
            Roots.push_back(root);
        }
    }
    ~Scene()
    {
        for (Hierarchy_Object_Class *r : Roots)
            r->Release();
        for (ANIMATION_DATA *d : Swings)
            d->Release();
        Mesh->Release();
        Grey->Release();
        InitFPU();
    }
    void Animate()
    {
        for (Hierarchy_Object_Class *r : Roots)
            r->Simulate(FRAME_TIME);
    }

    FACE_MATERIAL *Grey;
    SINGLE_MESH_GEOMETRY *Mesh;
    std::vector<ANIMATION_DATA *> Swings;
    std::vector<Hierarchy_Object_Class *> Roots;
};

void Count_Parts(benchmark::State &state)
{
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * TREES * PARTS);
}

void BM_AnimateOneFrame(benchmark::State &state)
{
    Scene scene;
    for (auto _ : state) {
        scene.Animate();
        benchmark::DoNotOptimize(scene.Roots[0]->Transform);
    }
    Count_Parts(state);
}

void BM_AnimateAndFlatten(benchmark::State &state)
{
    Scene scene;
    for (auto _ : state) {
        scene.Animate();
        for (Hierarchy_Object_Class *r : scene.Roots) {
            int n = r->SetPreMatrixTable(PreMatrix_Table, Identity_Matrix, true, PREMATRIX_TABLE_SIZE);
            benchmark::DoNotOptimize(n);
        }
    }
    Count_Parts(state);
}

void BM_AnimateAndDraw(benchmark::State &state)
{
    Scene scene;
    Graphic_Buffer_Class *screen = new Graphic_Buffer_Class(640, 480, 4);
    {
        Null_Camera camera(screen);
        for (auto _ : state) {
            scene.Animate();
            for (Hierarchy_Object_Class *r : scene.Roots)
                r->Submit_Geometry(r->Transform, camera);
        }
        state.counters["polygons/frame"] =
            static_cast<double>(camera.Polygons) / static_cast<double>(state.iterations());
    }
    screen->Release();
    Count_Parts(state);
}

} // namespace

BENCHMARK(BM_AnimateOneFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnimateAndFlatten)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnimateAndDraw)->Unit(benchmark::kMicrosecond);
