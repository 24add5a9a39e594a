// Polygons per second through the OpenGL camera: reserve, clip, project and
// draw a 10 000-triangle mesh (a grid over the view, a strip of it across
// the near plane and the edges) under whatever OpenGL the display offers
// (software under a virtual display). Needs a display: run under xvfb-run.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "render/opengl_camera.h"
#include "render/opengl_device.h"
#include "util/vesk_config.h"

namespace {

const int GRID = 50;   // 50 x 100 cells of two triangles: 10 000 triangles

struct Triangle {
    float p[3][3];
};

// A wavy floor under the eye from z = -0.5 (inside the near plane) to z = -60,
// wider than the view, so that some triangles clip in 3D and some in 2D.
std::vector<Triangle> Mesh()
{
    std::vector<Triangle> mesh;
    auto point = [](int i, int j, float *out) {
        out[0] = -30.0f + 60.0f * i / GRID;
        out[2] = -0.5f - 59.5f * j / (2 * GRID);
        out[1] = -2.0f + 0.5f * std::sin(i * 0.7f) * std::cos(j * 0.3f);
    };
    for (int i = 0; i < GRID; ++i)
        for (int j = 0; j < 2 * GRID; ++j) {
            Triangle a, b;
            point(i, j, a.p[0]);
            point(i + 1, j, a.p[1]);
            point(i + 1, j + 1, a.p[2]);
            point(i, j, b.p[0]);
            point(i + 1, j + 1, b.p[1]);
            point(i, j + 1, b.p[2]);
            mesh.push_back(a);
            mesh.push_back(b);
        }
    return mesh;
}

void BM_ReserveClipProjectDraw(benchmark::State &state)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    vesk_insertconfig("nograb", "1");
    vesk_insertconfig("windowed", "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no display");
        return;
    }
    OpenGLDevice *device = Create_Video_Device(true, 7);
    if (!device) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    OpenGLCamera *camera = static_cast<OpenGLCamera *>(
        Create_Camera(device->Lock_Buffer(), 1.0f, 100.0f, 1.5707964f, 1.0f, 1.0f, 128, false));
    camera->registerDevice(device);
    const std::vector<Triangle> mesh = Mesh();
    for (auto _ : state) {
        camera->Begin_Scene();
        unsigned int n = 0;
        for (const Triangle &t : mesh) {
            _D3DTLVERTEX *v = static_cast<_D3DTLVERTEX *>(camera->Reserve_Polygon(nullptr, (n++ & 1) ? 0x4 : 0));
            for (int k = 0; k < 3; ++k) {
                v[k] = _D3DTLVERTEX{};
                v[k].sx = t.p[k][0];
                v[k].sy = t.p[k][1];
                v[k].sz = t.p[k][2];
                v[k].color = 0xC0808080u + k * 0x20;
            }
            camera->Check_In_Polygon(3, 0, 1);
        }
        camera->Flush_Translucent();
        // Reading a pixel waits for the drawing to finish.
        unsigned char rgb[4];
        OpenGLDevice::glReadPixels(0, 0, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        benchmark::DoNotOptimize(rgb);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(mesh.size()));
    camera->Release();
    device->Release();
    SDL_Quit();
}

}  // namespace

BENCHMARK(BM_ReserveClipProjectDraw)->Unit(benchmark::kMillisecond);
