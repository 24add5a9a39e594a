// The terrain on the demo map that the build puts in the data tree
// (data/terrains/demo.lzm beside bin/, or under $MT7_DATA): floor-height
// queries per second at points spread over its detailed region, and one
// frame of terrain drawing at 640 x 480 from a typical view over it, with
// the triangles it hands the camera (counter "triangles"). The drawing
// needs a display: run under xvfb-run; without one it is skipped.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/bench_data.h"
#include "bench/bench_display.h"
#include "render/opengl_camera.h"
#include "render/opengl_device.h"
#include "terrain/terrain.h"

namespace {

// The demo terrain's detailed square (as the terrain tool makes it).
constexpr double REGION_FROM = 48 * 32, REGION_SIZE = 32 * 32;

std::string Terrain_Folder()
{
    return Bench_Data_Folder() + "/terrains";
}

// Loads the demo terrain once, through its plain file.
CTerrain *Demo()
{
    static CTerrain *terrain = nullptr;
    if (terrain)
        return terrain;
    char saved[4096];
    if (!getcwd(saved, sizeof saved) || chdir(Terrain_Folder().c_str()) != 0)
        return nullptr;
    terrain = new CTerrain;
    Terrain = terrain;
    terrain->Set_Name("demo.lzb");
    const bool loaded = terrain->Load();
    if (chdir(saved) != 0 || !loaded)
        return nullptr;
    return terrain;
}

void BM_FindFloor(benchmark::State &state)
{
    CTerrain *terrain = Demo();
    if (!terrain) {
        state.SkipWithError("the demo terrain did not load");
        return;
    }
    std::mt19937 random(5);
    std::uniform_real_distribution<double> at(REGION_FROM, REGION_FROM + REGION_SIZE);
    std::vector<double> points(2 * 4096);
    for (double &p : points)
        p = at(random);
    size_t i = 0;
    for (auto _ : state) {
        Plane_Class plane;
        benchmark::DoNotOptimize(FindFloor_Ex(points[i], 0.0, points[i + 1], plane));
        i = (i + 2) % points.size();
    }
    state.SetItemsProcessed(state.iterations());
}

// The OpenGL camera, counting the triangles it is handed.
class Counting_Camera : public OpenGLCamera {
public:
    using OpenGLCamera::OpenGLCamera;
    void Check_In_Polygon(int count, int clip_mode, unsigned int vertex_set) override
    {
        if (clip_mode == 0)
            triangles += count - 2;
        OpenGLCamera::Check_In_Polygon(count, clip_mode, vertex_set);
    }
    void Check_Indexed_Polygon(int a, int b, int c) override
    {
        ++triangles;
        OpenGLCamera::Check_Indexed_Polygon(a, b, c);
    }
    long triangles = 0;
};

void BM_DrawFrame(benchmark::State &state)
{
    CTerrain *terrain = Demo();
    if (!terrain) {
        state.SkipWithError("the demo terrain did not load");
        return;
    }
    OpenGLDevice *device = Open_Bench_Display(state);
    if (!device)
        return;
    auto *camera = new Counting_Camera(device->Lock_Buffer(), 0.5f, 1000.0f, 1.5707964f, 1.0f, 1.0f, 128, false);
    camera->registerDevice(device);
    camera->Set_Directional_Light(0.3, 0.7, -0.6, 0.7, 0.4, 255, 255, 255);
    // From the south-west corner of the region, looking over it.
    const double c = REGION_FROM;
    const Vector_3D_Class eye(c + 200, 45, c + 150), at(c + 600, 15, c + 600);
    Matrix_3D_Class frame(eye, eye - at, Vector_3D_Class(0, 1, 0));
    camera->Set_Transform(frame);
    long frames = 0;
    camera->triangles = 0;
    for (auto _ : state) {
        device->BlitFill(90, 140, 200);
        camera->Begin_Scene();
        Matrix_3D_Class placed;
        terrain->Submit_Geometry(placed, *camera);
        camera->End_Scene();
        unsigned char rgb[4];
        OpenGLDevice::glReadPixels(0, 0, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        benchmark::DoNotOptimize(rgb);
        ++frames;
    }
    state.counters["triangles"] = frames ? double(camera->triangles) / frames : 0.0;
    camera->Release();
    device->Release();
    SDL_Quit();
}

}  // namespace

BENCHMARK(BM_FindFloor);
BENCHMARK(BM_DrawFrame)->Unit(benchmark::kMillisecond);
