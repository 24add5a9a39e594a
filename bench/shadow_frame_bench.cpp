// Throughput of the drawing paths that meshes and shadows take:
// - 10 000 triangles of mesh objects submitted through the OpenGL camera
//   (transform, lighting, reservation, clipping, projection and drawing),
//   under whatever OpenGL the display offers (software under a
//   virtual display; run under xvfb-run);
// - one whole projected-shadow frame of the demo walker without a display
//   (light frame, rasterising its parts, filter, transfer, draping over the
//   terrain into a camera that keeps nothing).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/bench_display.h"
#include "render/opengl_camera.h"
#include "render/opengl_device.h"
#include "render/shadows.h"
#include "tests/support/renderdemo_scene.h"

namespace {

// The 10 000 triangles are eight objects sharing one mesh of 1 250 (the
// camera's vertex pool takes meshes of up to about 1 500 vertices): 26 x 26
// points, two triangles per cell, a wavy strip 7.5 units wide running from
// 2 to 60 units in front of the eye. Side by side the strips are wider than
// the view, so some objects are clipped and some projected whole.
constexpr int GRID_POINTS = 26;
constexpr int OBJECTS = 8;
constexpr float STRIP_WIDTH = 7.5f;
constexpr int TRIANGLES = OBJECTS * 2 * (GRID_POINTS - 1) * (GRID_POINTS - 1);

SINGLE_MESH_GEOMETRY *Strip_Mesh(FACE_MATERIAL *material)
{
    const int n = GRID_POINTS;
    SINGLE_MESH_GEOMETRY *mesh = renderdemo::Grid_Points(n, [](int row, int column) {
        return SHORT_VECTOR_3D{STRIP_WIDTH * column / (GRID_POINTS - 1),
                               -2.0f + 0.3f * float((row * 7 + column) % 5), -2.0f - 58.0f * row / (GRID_POINTS - 1)};
    });
    std::vector<FACE *> faces;
    for (int row = 0; row + 1 < n; ++row)
        for (int column = 0; column + 1 < n; ++column) {
            const int k = row * n + column;
            const int tris[2][3] = {{k, k + n, k + 1}, {k + 1, k + n, k + n + 1}};
            for (const int *t : tris) {
                FACE *face = Alloc_Face(3);
                face->Vertex_Count = 3;
                for (int c = 0; c < 3; ++c)
                    face->Index[3 * c] = static_cast<unsigned short>(t[c]);
                face->Plane = FACE_PLANE{0, 1, 0, 2};
                material->Add_Ref();
                face->Material = material;
                faces.push_back(face);
            }
        }
    renderdemo::Finish_Mesh(mesh, faces);
    mesh->Flags |= MESH_TWO_SIDED;   // none culled, whatever the winding
    return mesh;
}

void BM_MeshSubmitThroughOpenGL(benchmark::State &state)
{
    OpenGLDevice *device = Open_Bench_Display(state);
    if (!device)
        return;
    Camera_Class *camera = Create_Camera(device->Lock_Buffer(), 1.0f, 100.0f, 1.5707964f, 1.0f, 1.0f, 128, false);
    static_cast<OpenGLCamera *>(camera)->registerDevice(device);
    camera->Set_Directional_Light(0.3, 0.8, -0.3, 0.8, 0.5, 255, 255, 255);
    Matrix_3D_Class eye;
    camera->Set_Transform(eye);
    FACE_MATERIAL *material = renderdemo::Colour_Material(renderdemo::GROUND_COLOUR);
    SINGLE_MESH_GEOMETRY *mesh = Strip_Mesh(material);
    material->Release();
    std::vector<std::unique_ptr<Object_Class>> strips;
    std::vector<Matrix_3D_Class> placed;
    for (int i = 0; i < OBJECTS; ++i) {
        strips.emplace_back(new Object_Class("strip", 0));
        strips.back()->Attach_Geometry(mesh, 1);
        strips.back()->Set_bSphere(mesh->bSphere.x, mesh->bSphere.y, mesh->bSphere.z, mesh->bSphere.radius);
        placed.push_back(Matrix_3D_Class(0.0, 0.0, 0.0, Vector_3D_Class(-30.0 + STRIP_WIDTH * i, 0, 0)));
    }
    mesh->Release();
    for (auto _ : state) {
        camera->Begin_Scene();
        for (int i = 0; i < OBJECTS; ++i)
            strips[i]->Submit_Geometry(placed[i], *camera);
        camera->Flush_Translucent();
        unsigned char rgb[4];
        OpenGLDevice::glReadPixels(0, 0, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);   // waits for the drawing
        benchmark::DoNotOptimize(rgb);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * TRIANGLES);
    state.SetLabel(std::to_string(TRIANGLES) + " triangles");
    strips.clear();
    camera->Release();
    device->Release();
    SDL_Quit();
}

// A camera that takes the draped triangles and throws them away.
class Null_Camera : public Camera_Class {
public:
    explicit Null_Camera(Graphic_Buffer_Class *buffer) : Camera_Class(buffer, 0.5f, 500.0f, 1.5707964f, 1, 1, 128, false) {}
    void *Reserve_Polygon() override { return Slot; }
    void *Reserve_Polygon(FACE_MATERIAL *, unsigned int) override { return Slot; }
    void Check_In_Polygon(int, int, unsigned int) override { ++Polygons; }
    _D3DTLVERTEX Slot[8] = {};
    long Polygons = 0;
};

void BM_ShadowFrame(benchmark::State &state)
{
    const int side = static_cast<int>(state.range(0));
    Graphic_Buffer_Class *screen = new Graphic_Buffer_Class(640, 480, 4);
    {
        Null_Camera camera(screen);
        renderdemo::Scene scene;
        scene.Shadow->Release();
        scene.Shadow = new Shadow_Geometry_Class_32(scene.Walker->Get_bSphere().radius, side, false,
                                                    SHADOW_DIST_GEAR, nullptr);
        const Vector_3D_Class sun = renderdemo::Sun();
        camera.Set_Directional_Light(0.3, 0.8, sun.x, sun.y, sun.z, 255, 255, 255);
        scene.View->Update_Camera(camera, *scene.Walker, *scene.Walker, scene.Ground_Terrain);
        Hierarchy_Object_Class *parts[8];
        const int count = scene.Walker->Get_Linear_Array(parts);
        for (auto _ : state)
            scene.Draw_Shadow(camera, parts, count);
        state.SetLabel(std::to_string(side) + "px, " + std::to_string(camera.Polygons / std::max<long>(1, state.iterations())) +
                       " draped triangles");
        View_Class::Set_Camera(nullptr);
    }
    screen->Release();
}

}  // namespace

// The shadow frame first: once the OpenGL device has been closed, textures
// made afterwards would reach for its entry points without a context.
BENCHMARK(BM_ShadowFrame)->Arg(32)->Arg(64)->Arg(128)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeshSubmitThroughOpenGL)->Unit(benchmark::kMillisecond)->UseRealTime();
