// One frame of 100 part trees of 20 parts, each part below the root
// swinging under its own key-frame player: the animation pass alone, the
// pass and the flattening into the drawing table, and the pass with the
// whole drawing through a camera that drops the polygons (no display).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "models/animation.h"
#include "models/hierobj.h"
#include "tests/support/box_mesh.h"
#include "tests/support/recording_camera.h"
#include "util/processor.h"

namespace {

const int TREES = 100;
const int PARTS = 20;
const int LAST_KEY = 30;
const float FPS = 30;
const double FRAME_TIME = 1.0 / 30;

// A camera that counts the polygons it is handed and keeps none.
class Null_Camera : public Recording_Camera {
public:
    using Recording_Camera::Recording_Camera;
    void Check_In_Polygon(int, int, unsigned int) override { ++Count; }
    long Count = 0;
};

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
        Grey = model_fixture::Make_Material("grey", 0.5f, 0.5f, 0.5f);
        Mesh = model_fixture::Make_Box("cube", 0.4f, Grey, false);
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
            static_cast<double>(camera.Count) / static_cast<double>(state.iterations());
    }
    screen->Release();
    Count_Parts(state);
}

} // namespace

BENCHMARK(BM_AnimateOneFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnimateAndFlatten)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnimateAndDraw)->Unit(benchmark::kMicrosecond);
