// A forest drawn through the OpenGL camera, frame after frame: 600 trees of
// one three-part model (trunk and two crowns) in all seven heading variants,
// planted in a grid on the demo scene's ground and seen from behind its
// walker across the grove, some wholly in view, some crossing the view's
// edges and some outside it. Every frame is the same: the screen cleared,
// the ground and the trees submitted, the scene ended and one pixel read
// back (which waits for the drawing). Prints the median and mean time of a
// whole frame and of the trees' submission alone, in milliseconds, and how
// many trees the model drew. Needs a display: run it under
// tests/support/own_display.sh (Xvfb, Mesa's software OpenGL).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "bench/bench_display.h"
#include "gameobjs/entity/tree_object.h"
#include "render/opengl_camera.h"
#include "render/opengl_device.h"
#include "tests/support/renderdemo_scene.h"

namespace {

constexpr int FRAMES = 300;
constexpr int WARM_FRAMES = 10;   // not timed: first uses of the driver's paths
constexpr int COLUMNS = 24, ROWS = 25;   // 600 trees
constexpr double COLUMN_STEP = 2.5, ROW_STEP = 1.8;
const float TRUNK_COLOUR[3] = {0.35f, 0.2f, 0.1f};
const float CROWN_COLOUR[3] = {0.05f, 0.5f, 0.05f};
const float TOP_COLOUR[3] = {0.1f, 0.6f, 0.1f};

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

void Report(benchmark::State &state, const std::string &name, std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    state.counters[name + "_med_ms"] = v[v.size() / 2];
    state.counters[name + "_mean_ms"] = std::accumulate(v.begin(), v.end(), 0.0) / v.size();
}

// The tree model: a trunk, a crown hung to one side (so the variants differ)
// and a smaller crown on top.
Tree_Object_Class *Tree_Model()
{
    using renderdemo::Box_Part;
    Tree_Object_Class *model = new Tree_Object_Class(nullptr, nullptr, nullptr);
    Hierarchy_Object_Class *trunk = Box_Part(model, "trunk", 0.15f, 0.8f, 0.15f, TRUNK_COLOUR, Vector_3D_Class(0, 0.8, 0));
    Hierarchy_Object_Class *crown = Box_Part(model, "crown", 0.6f, 0.5f, 0.6f, CROWN_COLOUR, Vector_3D_Class(0.3, 1.9, 0));
    Hierarchy_Object_Class *top = Box_Part(model, "top", 0.35f, 0.4f, 0.35f, TOP_COLOUR, Vector_3D_Class(0.1, 2.7, 0.1));
    model->Set_Child(trunk);
    trunk->Set_Sibling(crown);
    crown->Set_Sibling(top);
    trunk->Set_bSphere();
    crown->Set_bSphere();
    top->Set_bSphere();
    model->Set_bSphere(0, 1.5f, 0, 1.8f);
    model->SetLifePoints(3);
    model->Build_Variant_Tables();
    return model;
}

void BM_ForestFrames(benchmark::State &state)
{
    OpenGLDevice *device = Open_Bench_Display(state);
    if (!device)
        return;
    Camera_Class *camera = Create_Camera(device->Lock_Buffer(), 0.5f, 500.0f, 1.5707964f, 1.0f, 1.0f, 128, false);
    static_cast<OpenGLCamera *>(camera)->registerDevice(device);
    {
        renderdemo::Scene scene;
        Tree_Object_Class *model = Tree_Model();
        // Row by row away from the walker, the headings running through the
        // variants.
        for (int row = 0; row < ROWS; ++row)
            for (int column = 0; column < COLUMNS; ++column) {
                const int k = row * COLUMNS + column;
                Vector_3D_Class at(renderdemo::STAND_X - 0.5 * COLUMN_STEP * (COLUMNS - 1) + COLUMN_STEP * column +
                                       0.4 * (row % 3),
                                   0.0, renderdemo::STAND_Z - 3.0 - ROW_STEP * row);
                model->Load_Tree(nullptr, at, std::fmod(0.1 + k * (2 * M_PI / TREE_VARIANTS) + 0.05 * row, 2 * M_PI));
            }
        std::vector<double> frames, trees;
        for (auto _ : state) {
            frames.clear();
            trees.clear();
            for (int frame = 0; frame < WARM_FRAMES + FRAMES; ++frame) {
                const Clock::time_point start = Clock::now();
                device->BlitFill(renderdemo::SKY[0], renderdemo::SKY[1], renderdemo::SKY[2]);
                const Vector_3D_Class sun = renderdemo::Sun();
                camera->Set_Directional_Light(renderdemo::SUN_AMBIENT, renderdemo::SUN_DIFFUSE, sun.x, sun.y, sun.z, 255,
                                              255, 255);
                scene.View->Update_Camera(*camera, *scene.Walker, *scene.Walker, scene.Ground_Terrain);
                camera->Begin_Scene();
                Matrix_3D_Class placed;
                scene.Ground->Submit_Geometry(placed, *camera);
                const Clock::time_point before_trees = Clock::now();
                model->Submit_Geometry(placed, *camera);
                const Clock::time_point after_trees = Clock::now();
                camera->End_Scene();
                unsigned char rgb[4];
                OpenGLDevice::glReadPixels(0, 0, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);   // waits for the drawing
                benchmark::DoNotOptimize(rgb);
                if (frame >= WARM_FRAMES) {
                    frames.push_back(Ms(Clock::now() - start));
                    trees.push_back(Ms(after_trees - before_trees));
                }
            }
        }
        Report(state, "frame", frames);
        Report(state, "trees", trees);
        state.counters["trees_drawn"] = model->GetDrawnCount();
        state.SetLabel(std::to_string(COLUMNS * ROWS) + " trees, " + std::to_string(FRAMES) + " frames");
        model->Release();
    }
    camera->Release();
    device->Release();
    SDL_Quit();
}

}  // namespace

BENCHMARK(BM_ForestFrames)->Iterations(1)->Unit(benchmark::kMillisecond);
