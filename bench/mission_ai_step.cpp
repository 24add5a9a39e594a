// The first campaign mission's AI and script step in one 1/60 s frame: the
// brain manager's step over the mission's world as the data tree holds it
// (data/ beside bin/, or $MT7_DATA): the side brains' perception and
// tactics for the squad, the scout screen, the turret and the troopers, and
// the world script's timers and states. Headless (no display). Goal: 2 ms
// (0.12 of a 16.7 ms frame). Measured in the fight: the player stands at
// nav point Alpha, within the scout screen's reach, and the warm-up runs
// until the screen has engaged him.
#include "bench/bench_data.h"
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "aisystem/brain/brain.h"
#include "gameobjs/entity/moving_entity.h"
#include "gameobjs/entity/tree_object.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/world.h"
#include "render/frame_counter.h"
#include "terrain/collision.h"
#include "terrain/terrain.h"
#include "util/fileio.h"
#include "util/mesh_cache.h"
#include "util/processor.h"
#include "util/timers.h"

namespace {

constexpr double MISSION_FRAME = 1.0 / 60.0;
// Frames of the whole world before the timing: the units wake, see each
// other and take up their tactics; at most this many until the screen has
// engaged the player.
constexpr int WARM_UP_FRAMES = 60;
constexpr int CONTACT_FRAMES_LIMIT = 400;
// Nav point Alpha: the scout screen fights a player standing there.
const Vector_3D_Class CONTACT_POINT(1300, 12, 1660);

// Units of the world in combat now.
int Engaged_Units()
{
    int engaged = 0;
    for (Object_Class **o = Global_Entity_List->Begin(); o; o = Global_Entity_List->Next()) {
        Entity_Class *unit = dynamic_cast<Entity_Class *>(*o);
        CBrainContext *c = unit ? unit->GetBrain() : nullptr;
        engaged += c && c->engagement_mode == ENGAGEMENT_COMBAT;
    }
    return engaged;
}

// One frame of the whole world as a drawn mission steps it: the frame number
// that the drawing steps also tells the collision parts' tables to follow
// their units (rounds strike where a unit is now).
void World_Frame(CWorld *world)
{
    FrameCounter = static_cast<uint16_t>((FrameCounter + 1) & FRAME_COUNTER_WRAP);
    world->Game_Main_Loop();
}

void BM_MissionAIStep(benchmark::State &state)
{
    if (chdir(Bench_Data_Folder().c_str()) != 0) {
        state.SkipWithError("no data tree (set MT7_DATA)");
        return;
    }
    init_rsqrt_table();
    Install_Entity_Collision_Hooks();
    Global_AI_Awake = true;
    Global_AI_Seed = 52;
    Mesh_Cache = new Mesh_Cache_Class;
    PolyMesh_Cache = new Cache_Class<Tree_Object_Class, 128>;
    CConfiguration *config = new CConfiguration("mt7.cfg");
    if (!config->Load()) {
        state.SkipWithError("no mt7.cfg in the data tree");
        return;
    }
    Global_Config = config;
    config->SetWorldFileName("c1ridge.wld");
    MT7DRIVERS drivers = {nullptr, nullptr, config};
    CWorld *world = new CWorld("c1ridge.wld", &drivers, nullptr);
    World = world;
    if (world->Load_Scene() != 1 || !Global_AI_Manager || !Terrain) {
        state.SkipWithError("c1ridge.wld did not load");
        return;
    }
    Timer.Set_Time_Mode(MISSION_FRAME);
    Timer.Reset();
    Vector_3D_Class contact = CONTACT_POINT;
    if (Entity_Class *player = world->GetUserEntity())
        player->Teleport(contact);
    for (int i = 0; i < WARM_UP_FRAMES; ++i)
        World_Frame(world);
    for (int i = 0; i < CONTACT_FRAMES_LIMIT && Engaged_Units() < 3; ++i)
        World_Frame(world);
    for (auto _ : state)
        Global_AI_Manager->Simulate(*Terrain, MISSION_FRAME);
    // What was stepped: the units, those in combat, and whether the world
    // script still runs.
    int units = 0;
    for (Object_Class **o = Global_Entity_List->Begin(); o; o = Global_Entity_List->Next())
        ++units;
    state.counters["units"] = units;
    state.counters["engaged"] = Engaged_Units();
    state.counters["script"] = Global_AI_Manager->worldScript != nullptr;
    world->Destroy_Scene();
    delete world;
    World = nullptr;
    Global_Config = nullptr;
    config->Release();
    delete PolyMesh_Cache;
    PolyMesh_Cache = nullptr;
    delete Mesh_Cache;
    Mesh_Cache = nullptr;
    Reset_Collision_Hooks();
    Timer.Set_Time_Mode();
}
BENCHMARK(BM_MissionAIStep)->Unit(benchmark::kMicrosecond);

} // namespace
