// The mission runtime: loading a text world of 200 objects, and one frame of
// the demo world (its terrain from the data tree, data/ beside bin/ or under
// $MT7_DATA) split into the simulation (a frame with nothing to draw
// through) and the whole frame drawn at 640 x 480 (needs a display).
#include "bench/bench_data.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/world.h"
#include "render/opengl_device.h"
#include "terrain/terrain.h"
#include "util/timers.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <unistd.h>

namespace {

const int OBJECTS = 200;

// A world file of `objects` plain objects (every tenth a light) in a fresh
// folder; its name relative to that folder, which becomes the current one.
void Write_World(int objects, const char *terrain)
{
    char folder[] = "/tmp/mt7worldbench.XXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0)
        return;
    // The data tree's terrains and textures, seen from the world's folder.
    for (const char *sub : {"terrains", "textures"})
        if (symlink((Bench_Data_Folder() + "/" + sub).c_str(), sub) != 0)
            perror(sub);
    FILE *f = fopen("bench.wld", "w");
    if (!f)
        return;
    fprintf(f, "World_Status { Fog_Max: 500.0; Clipping: 600; }\n");
    if (terrain)
        fprintf(f, "Terrain_File { %s }\n", terrain);
    fprintf(f, "Sky_File { Geometry: dome.x }\n");
    for (int i = 0; i < objects; ++i) {
        fprintf(f, "Object_Header { Object_definition_file { %s obj%d.def Team_1 }\n",
                i % 10 ? "Regular_Object" : "Light_Object", i);
        fprintf(f, "  Object_World_State { Object_position: %d.0; 10.0; %d.0; Object_Rotation: 0.0; %d.0; 0.0; }\n",
                1000 + i * 7, 1000 + i * 3, i);
        fprintf(f, "  Object_Name: Obj%d\n", i);
        if (i % 10 == 0)
            fprintf(f, "  Light_Information { 255; 200; 100; 30.0; 0.0; 1.0; 0.5; 60.0; 90.0; 0.8; 0; 0; 0 }\n");
        fprintf(f, "}\n");
    }
    fclose(f);
}

struct Bench_World {
    explicit Bench_World(Video_Device_Class *device)
    {
        config = new CConfiguration;
        config->SetWorldFileName("bench.wld");
        MT7DRIVERS drivers = {device, nullptr, config};
        world = new CWorld("world1.wld", &drivers, nullptr);
        World = world;
    }
    ~Bench_World()
    {
        world->Destroy_Scene();
        delete world;
        World = nullptr;
        config->Release();
    }
    CConfiguration *config;
    CWorld *world;
};

void BM_LoadWorldOf200Objects(benchmark::State &state)
{
    Write_World(OBJECTS, nullptr);
    for (auto _ : state) {
        Bench_World w(nullptr);
        benchmark::DoNotOptimize(w.world->Load_Scene());
    }
}
BENCHMARK(BM_LoadWorldOf200Objects)->Unit(benchmark::kMillisecond);

void Frames(benchmark::State &state, bool draw)
{
    Write_World(OBJECTS, "terrains/demo.lzm");
    OpenGLDevice *device = nullptr;
    if (draw) {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            state.SkipWithError((std::string("no display: ") + SDL_GetError()).c_str());
            return;
        }
        device = Create_Video_Device(true, 7);   // 640 x 480 x 32
        if (!device) {
            state.SkipWithError("no OpenGL device");
            SDL_Quit();
            return;
        }
    }
    {
        Bench_World w(device);
        if (!w.world->Load_Scene()) {
            state.SkipWithError("the bench world did not load");
        } else {
            if (!draw)
                Global_Camera = nullptr;   // the frame simulates only
            Timer.Set_Time_Mode(1.0 / 60);
            for (auto _ : state) {
                Timer.Update_Timer();
                w.world->Game_Main_Loop();
            }
            Timer.Set_Time_Mode();
        }
    }
    if (device) {
        device->Release();
        SDL_Quit();
    }
}

void BM_FrameSimulationOnly(benchmark::State &state)
{
    Frames(state, false);
}
BENCHMARK(BM_FrameSimulationOnly)->Unit(benchmark::kMicrosecond);

void BM_FrameSimulationAndDrawing(benchmark::State &state)
{
    Frames(state, true);
}
BENCHMARK(BM_FrameSimulationAndDrawing)->Unit(benchmark::kMicrosecond);

} // namespace
