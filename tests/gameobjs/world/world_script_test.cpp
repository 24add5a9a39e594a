// Mission scripts acting on a loaded world: the world script moves and
// destroys named units, fades the scene and ends the mission into the
// transfer block; a resumed mission's saved script data travels through the
// binary world file's state block into the scripts, and a block of another
// size is refused.
#include "gameobjs/world/world.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "aisystem/brain/brain.h"
#include "aisystem/script/script.h"
#include "aisystem/script/script_asm.h"
#include "aisystem/script/stdmt7.h"
#include "aisystem/brain/tactics.h"
#include "aisystem/squad/squad.h"
#include "dynamics/particles.h"
#include "effects/effects.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/weapons/bullet.h"
#include "gameobjs/world/configuration.h"
#include "host/data_transfer.h"
#include "render/camera.h"
#include "render/light.h"
#include "render/views.h"
#include "simnet/network.h"
#include "terrain/terrain.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_folders.h"
#include "tools/lib/ann_writer.h"
#include "tools/lib/entity_record.h"
#include "tools/lib/script_state_writer.h"
#include "util/processor.h"
#include "util/timers.h"

namespace world_script_test {

namespace {

// The world script: on its first frame it teleports Alpha to a frame of
// three angles, Bravo to a point, destroys Bravo and starts a fade that
// notifies state 9; state 9 ends the mission in 1.5 s with outcome 2.
const char WORLD_SCRIPT[] = R"(global 8
function "Teleport" 2 import
function "Teleport" 0 import
function "Kill" 1 import
function "BeginFade" 1 import
function "MissionOver" 1 import
state 0 Start
state 9 Faded
code
Start:
    qarg string:"Alpha"
    qarg vector:10,2,30
    qarg float:90
    qarg float:0
    qarg float:0
    egosub 0
    qarg string:"Bravo"
    qarg vector:5,6,7
    egosub 1
    qarg string:"Bravo"
    egosub 2
    qarg int:0
    qarg float:2
    qarg int:9
    egosub 3
    stackop -60
    fret 0
Faded:
    qarg int:2
    qarg float:1.5
    egosub 4
    stackop -8
    add a0m g0+0:int int:1
    fret 0
)";

// A unit's script with static data, for the saved blocks.
const char UNIT_SCRIPT[] = "static 4\nstate 3 S\ncode\nS:\n    fret 0\n";

const char WORLD_TEXT[] = "Sky_File { Geometry: dome.x }\n"
                          "Scripting { Script_Project { m.prj } Script_File { world.o } }\n"
                          "Object_Header { Object_definition_file { Regular_Object rock.def Team_2 }\n"
                          "  Object_World_State { Object_position: 1.0; 0.0; 1.0; Object_Rotation: 0.0; 0.0; 0.0; }\n"
                          "  Object_Name: Alpha }\n"
                          "Object_Header { Object_definition_file { Regular_Object rock.def Team_2 }\n"
                          "  Script_File { guard.o }\n"
                          "  Object_World_State { Object_position: 9.0; 0.0; 1.0; Object_Rotation: 0.0; 0.0; 0.0; }\n"
                          "  Object_Name: Bravo }\n";

class World_Script : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(getcwd(saved, sizeof saved), saved);
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        init_rsqrt_table();
        Write_Compiled("world.o", WORLD_SCRIPT);
        Write_Compiled("guard.o", UNIT_SCRIPT);
        dir.write("m.prj", "Settings { }\n");
        dir.write("w.wld", WORLD_TEXT);
        memset(block.get(), 0, sizeof(DataTransfer));
        block->shellData.gameResult = GAME_RESULT_NONE;
        config = new CConfiguration;
        Open_World();
    }
    void Open_World()
    {
        MT7DRIVERS drivers = {nullptr, nullptr, config};
        world = new CWorld("w.wld", &drivers, block.get());
        World = world;
    }
    void TearDown() override
    {
        world->Destroy_Scene();
        delete world;
        World = nullptr;
        // Effects found in a world's particle data die with it.
        DamageSmokeEffect[0] = DamageSmokeEffect[1] = nullptr;
        config->Release();
        EXPECT_EQ(chdir(saved), 0);
    }
    void Write_Compiled(const char *name, const char *text)
    {
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(Script_Assemble(text, bytes, error)) << error;
        dir.write(name, std::string(bytes.begin(), bytes.end()));
    }
    void Reopen()
    {
        world->Destroy_Scene();
        delete world;
        Open_World();
    }
    static Entity_Class *Named(const char *name)
    {
        char text[16];
        snprintf(text, sizeof text, "%s", name);
        return Find_Named_Unit(text);
    }
    // The world of a cut scene: its status block makes the views, the
    // compiled `script` is the world's script, and "Cam" is the camera's
    // path.
    void Load_Cut_Scene_World(const char *script)
    {
        Write_Compiled("cam.o", script);
        std::string text = WORLD_TEXT;
        text.replace(text.find("world.o"), std::strlen("world.o"), "cam.o");
        text = "World_Status { Clipping: 800; }\n" + text;
        // The camera flies one curve, some 45 m, from beside the units.
        text += "Path\n{\n    Name: Cam\n    Anchor: 0,10,0\n    Control_Point: 0,0,0\n"
                "    Control_Point: 20,0,0\n    Control_Point: 40,0,10\n"
                "    Bezier { Control_Point: 0,0,-20 Control_Point: 15,0,-20 Control_Point: 30,0,-20 "
                "Control_Point: 45,0,-20 }\n    Control_Point: 45,0,-20\n}\n";
        dir.write("w.wld", text);
        config->SetWorldFileName("w.wld");
        ASSERT_TRUE(world->Load());
    }

    Temp_Dir dir;
    char saved[4096];
    std::unique_ptr<DataTransfer> block{new DataTransfer};
    CConfiguration *config = nullptr;
    CWorld *world = nullptr;
    CTerrain terrain;
};

TEST_F(World_Script, TheWorldScriptMovesDestroysFadesAndEndsTheMission)
{
    config->SetWorldFileName("w.wld");
    ASSERT_TRUE(world->Load());
    CBrain_Manager_Class *brains = Global_AI_Manager;
    ASSERT_NE(brains, nullptr);
    Script_Class *script = brains->worldScript;
    ASSERT_NE(script, nullptr);
    ASSERT_TRUE(script->IsLinked());
    Entity_Class *alpha = Named("Alpha"), *bravo = Named("Bravo");
    ASSERT_NE(alpha, nullptr);
    ASSERT_NE(bravo, nullptr);
    ASSERT_TRUE(bravo->IsAlive());

    brains->Simulate(terrain, 0.1);
    EXPECT_FALSE(script->IsBroken());
    const Matrix_3D_Class expected = Script_Teleport_Frame(90, 0, 0, FVECTOR{10, 2, 30});
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(alpha->Get_Transform()->m[r][c], expected.m[r][c], 1e-6) << r << "," << c;
    EXPECT_NEAR(alpha->Get_Transform()->m[0][0], 0.0, 1e-6) << "turned a quarter";
    EXPECT_DOUBLE_EQ(alpha->Get_Transform()->Position().z, 30.0);
    const Vector_3D_Class at = bravo->Get_Transform()->Position();
    EXPECT_DOUBLE_EQ(at.x, 5.0);
    EXPECT_DOUBLE_EQ(at.y, 6.0);
    EXPECT_DOUBLE_EQ(at.z, 7.0);
    EXPECT_TRUE(!bravo->IsAlive() || bravo->IsDead()) << "Kill destroyed it";
    EXPECT_TRUE(world->IsFading());
    EXPECT_FALSE(world->IsEnding());

    // The fade's end raises state 9 of the script that began it; the state
    // runs on the next frame and ends the mission: outcome 2 is a partial
    // success, in the transfer block at once.
    world->Fade_CallBack();
    brains->Simulate(terrain, 0.1);
    EXPECT_EQ(script->context->image->data->bytes[0], 1);
    EXPECT_TRUE(world->IsEnding());
    EXPECT_FLOAT_EQ(world->GetEndCountdown(), 1.5f);
    EXPECT_EQ(world->GetResult(), GAME_RESULT_PARTIAL_SUCCESS);
    EXPECT_EQ(block->shellData.gameResult, GAME_RESULT_PARTIAL_SUCCESS);
}

// In a network game only the host runs the mission's scripts: a client's
// world follows the host's units and results instead of deciding its own.
TEST_F(World_Script, ANetworkClientRunsNoScripts)
{
    config->SetWorldFileName("w.wld");
    ASSERT_TRUE(world->Load());
    CBrain_Manager_Class *brains = Global_AI_Manager;
    ASSERT_NE(brains, nullptr);
    Entity_Class *alpha = Named("Alpha");
    ASSERT_NE(alpha, nullptr);
    // A session without a connection is nobody's host.
    Network_Class *client = new Network_Class(nullptr, nullptr, world);
    ASSERT_FALSE(client->AmIHost());
    Global_Network = client;
    for (int frame = 0; frame < 3; ++frame)
        brains->Simulate(terrain, 0.1);
    Global_Network = nullptr;
    client->Release();
    EXPECT_DOUBLE_EQ(alpha->Get_Transform()->Position().z, 1.0) << "not teleported";
    EXPECT_FALSE(world->IsFading());
    // Out of the network game the same script runs when its state is raised
    // again (the start signal of the first frame has passed).
    ASSERT_NE(brains->worldScript, nullptr);
    brains->worldScript->TriggerState(0);
    brains->Simulate(terrain, 0.1);
    EXPECT_DOUBLE_EQ(alpha->Get_Transform()->Position().z, 30.0);
    EXPECT_TRUE(world->IsFading());
}

// A world that names its script without a project: the script joins the
// brain manager's own project, is linked with the world and runs.
TEST_F(World_Script, AWorldScriptWithoutAProjectRunsLinked)
{
    std::string text = WORLD_TEXT;
    const std::string with_project = "Script_Project { m.prj } ";
    text.erase(text.find(with_project), with_project.size());
    dir.write("w.wld", text);
    config->SetWorldFileName("w.wld");
    ASSERT_TRUE(world->Load());
    Script_Class *script = Global_AI_Manager->worldScript;
    ASSERT_NE(script, nullptr);
    EXPECT_FALSE(script->IsBroken());
    EXPECT_TRUE(script->IsLinked());
    Entity_Class *alpha = Named("Alpha");
    ASSERT_NE(alpha, nullptr);
    Global_AI_Manager->Simulate(terrain, 0.1);
    EXPECT_DOUBLE_EQ(alpha->Get_Transform()->Position().z, 30.0) << "teleported by the script";
    EXPECT_TRUE(world->IsFading());
}

// A cut scene: the world script takes the camera along the world's path
// "Cam" (variant 1: the path view of mode 3, done state 5, abort state 13)
// and gives the player his own view back on state 2.
const char CAMERA_SCRIPT[] = R"(function "ControlCamera" 1 import
function "ControlCamera" 0 import
state 0 Start
state 2 Back
code
Start:
    qarg float:2
    qarg string:"Cam"
    qarg int:5
    qarg int:13
    qarg float:0
    egosub 0
    stackop -20
    fret 0
Back:
    egosub 1
    fret 0
)";

TEST_F(World_Script, ControlCameraTakesTheCameraAlongTheWorldsPathAndBack)
{
    Load_Cut_Scene_World(CAMERA_SCRIPT);
    if (HasFatalFailure())
        return;
    View_Class *own = world->GetCurrentView();
    Global_AI_Manager->Simulate(terrain, 0.1);
    auto *along = dynamic_cast<Follow_Path_Class *>(world->GetPathView(3 - VIEW_PATH_FIRST));
    ASSERT_NE(along, nullptr);
    EXPECT_EQ(world->GetCurrentView(), along);
    EXPECT_NE(along->Get_Path_Animation(), nullptr);
    EXPECT_EQ(Global_AI_Manager->StatePending(13), 0) << "the path was found: nothing aborted";
    Global_AI_Manager->TriggerState(2);
    Global_AI_Manager->Simulate(terrain, 0.1);   // the signal reaches the script a frame later
    Global_AI_Manager->Simulate(terrain, 0.1);
    EXPECT_EQ(world->GetCurrentView(), own);
}

// A cut scene that follows a unit: the world script takes the camera along
// "Cam" looking at Alpha (variant 3: the path view of mode 4, done state 5,
// abort state 13). The shot is given to the view that looks at a unit;
// mode 5 is the view that looks along a second path.
const char FOLLOW_SCRIPT[] = R"(function "ControlCamera" 3 import
state 0 Start
code
Start:
    qarg float:2
    qarg string:"Cam"
    qarg string:"Alpha"
    qarg int:5
    qarg int:13
    qarg float:0
    egosub 0
    stackop -24
    fret 0
)";

TEST_F(World_Script, ACutSceneThatFollowsAUnitGoesToTheViewThatLooksAtAUnit)
{
    Load_Cut_Scene_World(FOLLOW_SCRIPT);
    if (HasFatalFailure())
        return;
    Entity_Class *alpha = Named("Alpha");
    ASSERT_NE(alpha, nullptr);
    Global_AI_Manager->Simulate(terrain, 0.1);
    EXPECT_EQ(Global_AI_Manager->StatePending(13), 0) << "path and unit found: nothing aborted";
    auto *shot = dynamic_cast<Follow_Path_Target_Object_Class *>(world->GetCurrentView());
    ASSERT_NE(shot, nullptr) << "the view that looks at an object";
    EXPECT_EQ(shot, world->GetPathView(4 - VIEW_PATH_FIRST));
    EXPECT_NE(dynamic_cast<Follow_Path_Target_Path_Class *>(world->GetPathView(5 - VIEW_PATH_FIRST)), nullptr)
        << "mode 5 looks along a second path";
    // Frame after frame the shot goes on, the camera on "Cam" looking at
    // Alpha. "Cam"'s curve runs straight along x from its anchor plus its
    // first curve point, and the script asked for 2 m/s along it.
    const Vector_3D_Class start(0, 10, -20), along(1, 0, 0);
    const double speed = 2.0, step = 0.1;
    Timer.Set_Time_Mode(step);
    Timer.Reset();
    // The view holds a reference on the camera it drives.
    Camera_Class *camera = new Camera_Class;
    for (int frame = 0; frame < 5; ++frame) {
        Timer.Update_Timer_Uncapped();
        shot->Update_Camera(*camera, *alpha, *alpha, terrain);
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        EXPECT_FALSE(Follow_Path_Class::Path_Completed()) << "the shot goes on";
        // The camera keeps the view matrix, world to camera: its position is
        // the world's origin seen from the camera, which hardly moves while
        // the camera turns to keep Alpha, near that origin, in view. The
        // eye and the camera's own frame are what fly along the path.
        const Vector_3D_Class eye = camera->Get_Eyepoint();
        const Vector_3D_Class expected = start + (speed * step * (frame + 1)) * along;
        EXPECT_LT((eye - expected).Mag(), 0.01) << "on the path at its speed: eye at " << eye.x << ", " << eye.y
                                                << ", " << eye.z;
        const Matrix_3D_Class placed = camera->Get_Transform().Inverse();
        Vector_3D_Class away = eye - alpha->Get_Transform()->Position();
        away.Normalize();
        // The camera looks back along its z axis.
        EXPECT_GT(placed.Row(2).Dot_Product(away), 0.99) << "looking at Alpha (its middle, above its foot)";
    }
    camera->Release();
    Timer.Set_Time_Mode();
}

// An enemy squad formed by the world script: its leader falls, and on the
// next frames the followers leave the squad and its tactics for their own.
const char SQUAD_SCRIPT[] = R"(global 4
function "FormSquad" 2 import
function "AddToSquad" 0 import
function "ActivateSquad" 0 import
state 0 Start
code
Start:
    qarg string:"Alpha"
    egosub 0
    stackop -4
    asgn g0+0:int a0+0:int
    qarg g0+0:int
    qarg string:"Bravo"
    egosub 1
    stackop -8
    qarg g0+0:int
    qarg string:"Carol"
    egosub 1
    stackop -8
    qarg g0+0:int
    egosub 2
    stackop -4
    fret 0
)";

TEST_F(World_Script, WhenAnEnemySquadsLeaderFallsItsFollowersGoTheirOwnWay)
{
    Write_Compiled("world.o", SQUAD_SCRIPT);
    std::string text = WORLD_TEXT;
    text += "Object_Header { Object_definition_file { Regular_Object rock.def Team_2 }\n"
            "  Object_World_State { Object_position: 5.0; 0.0; 9.0; Object_Rotation: 0.0; 0.0; 0.0; }\n"
            "  Object_Name: Carol }\n";
    dir.write("w.wld", text);
    config->SetWorldFileName("w.wld");
    ASSERT_TRUE(world->Load());
    const bool awake = Global_AI_Awake;
    Global_AI_Awake = true;
    Entity_Class *leader = Named("Alpha");
    std::vector<Entity_Class *> followers = {Named("Bravo"), Named("Carol")};
    ASSERT_NE(leader, nullptr);
    Global_AI_Manager->Simulate(terrain, 0.1);
    Global_AI_Manager->Simulate(terrain, 0.1);
    ASSERT_NE(leader->GetBrain(), nullptr);
    Squad_Class *squad = leader->GetBrain()->squad;
    ASSERT_NE(squad, nullptr) << "the script formed the squad";
    EXPECT_EQ(squad->Status(), SQUAD_ACTIVE);
    for (Entity_Class *f : followers) {
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(f->GetBrain()->flags & BRAIN_FLAG_SQUADMATE);
        EXPECT_EQ(f->GetBrain()->squad, squad);
    }

    leader->InstantDeath();
    for (int frame = 0; frame < 3; ++frame)
        Global_AI_Manager->Simulate(terrain, 0.1);
    EXPECT_EQ(squad->Status(), SQUAD_LEADERLESS);
    Base_Tactical_Class *follow = Global_Tactical_Manager->FindUnitTacticByName("SquadMateFollow");
    for (Entity_Class *f : followers) {
        EXPECT_FALSE(f->GetBrain()->flags & BRAIN_FLAG_SQUADMATE);
        EXPECT_TRUE(follow == nullptr || f->GetBrain()->tactic != follow);
        EXPECT_FALSE(follow != nullptr && follow->IsLegal(f)) << "the follow needs a squad";
    }
    Global_AI_Awake = awake;
}

// The smoke of damage by script: level 2 is the heavy smoke, 0 stops it;
// the effects are our particle data's, from the build's data tree.
const char SMOKE_SCRIPT[] = R"(function "SetSmoking" 1 import
state 0 Smoke
state 1 Clear
code
Smoke:
    qarg string:"Alpha"
    qarg int:2
    egosub 0
    stackop -8
    fret 0
Clear:
    qarg string:"Alpha"
    qarg int:0
    egosub 0
    stackop -8
    fret 0
)";

TEST_F(World_Script, SetSmokingStartsAndStopsAUnitsDamageSmoke)
{
    ASSERT_EQ(symlink((std::string(MT7_BUILD_DATA_DIR) + "/particle system").c_str(), "particle system"), 0);
    Write_Compiled("world.o", SMOKE_SCRIPT);
    config->SetWorldFileName("w.wld");
    ASSERT_TRUE(world->Load());
    // As the simulation's start does; the world's end stops the system.
    char particles[] = "particles";
    ASSERT_EQ(psMT7_ParticleSystem.psInit(particles, 100, 4000, 40), 0);
    // Particles shown, as a mission's load leaves them at full detail: a
    // network world made earlier in this process switched them off.
    b_PARTICLES_VISIBLE = 1;
    InitBullet();
    ASSERT_NE(DamageSmokeEffect[1], nullptr);
    Entity_Class *alpha = Named("Alpha");
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->GetDamageParticles(), 0);

    Global_AI_Manager->Simulate(terrain, 0.1);
    EXPECT_NE(alpha->GetDamageParticles(), 0) << "smoking";
    Global_AI_Manager->worldScript->TriggerState(1);
    Global_AI_Manager->Simulate(terrain, 0.1);
    EXPECT_EQ(alpha->GetDamageParticles(), 0) << "stopped";
}

// ActivateLight switches the world's lights of exactly that name.
TEST_F(World_Script, ActivateLightSwitchesEveryLightOfThatName)
{
    const char script[] = R"(function "ActivateLight" 0 import
state 0 Off
code
Off:
    qarg string:"Lamp1"
    qarg int:0
    egosub 0
    stackop -8
    fret 0
)";
    Write_Compiled("world.o", script);
    std::string text = WORLD_TEXT;
    for (const char *name : {"Lamp1", "Lamp2", "Lamp1", "lamp1"})
        text += std::string("Object_Header { Object_definition_file { Light_Object lamp.def No_Team }\n"
                            "  Object_World_State { Object_position: 7.0; 8.0; 9.0; Object_Rotation: 0.0; 0.0; 0.0; }\n"
                            "  Object_Name: ") +
                name + "\n  Light_Information { 255; 128; 0; 30.0; 0.0; 1.0; 0.5; 60.0; 90.0; 0.8; 1; 0; 1 }\n}\n";
    dir.write("w.wld", text);
    config->SetWorldFileName("w.wld");
    ASSERT_TRUE(world->Load());
    std::vector<CLight_Class *> lights;
    for (Object_Class **o = Global_Light_List->Begin(); o; o = Global_Light_List->Next())
        lights.push_back(static_cast<CLight_Class *>(*o));
    ASSERT_EQ(lights.size(), 4u);
    for (CLight_Class *light : lights)
        light->On = 1;
    Global_AI_Manager->Simulate(terrain, 0.1);
    for (CLight_Class *light : lights)
        EXPECT_EQ(light->On, strcmp(light->Name, "Lamp1") == 0 ? 0 : 1) << light->Name;
}

// A resumed mission: annmake's state block carries the masters' global data
// and a unit script's state flags and static data; the binary loader puts
// them into the scripts. A global block of another size changes nothing.
TEST_F(World_Script, SavedScriptDataRoundTripsThroughTheBinaryWorld)
{
    // Bravo's own saved state: the script's block is read with it.
    config->SetWorldFileName("w.wld");
    ASSERT_TRUE(world->Load());
    Entity_Class *unit = Named("Bravo");
    ASSERT_NE(unit, nullptr);
    std::vector<char> unitState(4096, 0);
    dt_GearVariant variant;
    memset(static_cast<void *>(&variant), 0, sizeof variant);
    const int used = unit->SaveGame(&variant, unitState.data());
    ASSERT_GT(used, 0);
    unitState.resize(static_cast<size_t>(used));
    Reopen();

    Script_Saved_Master master{"WORLD.O", {true, {7, 0, 0, 0, 9, 0, 0, 0}}};
    const std::vector<uint8_t> globals = Script_Write_Global_Block({master});
    const std::vector<uint8_t> statics = Script_Write_Static_Block({{3, 0x01, 0}}, {true, {42, 0, 0, 0}});
    auto write = [&](const std::vector<uint8_t> &g) {
        Ann_Input input;
        input.definition = [](const std::string &, Ann_Bytes *record, std::string *error) {
            Entity_Definition d;
            d.geometry = "house.m";
            d.damages = 10;
            return Write_Entity_Record(d, record, error);
        };
        // Offset 0 means none: the blocks start at 8.
        input.state.assign(8, 0);
        input.script_globals = 8;
        input.state.insert(input.state.end(), g.begin(), g.end());
        const int32_t unitAt = static_cast<int32_t>(input.state.size());
        input.state.insert(input.state.end(), unitState.begin(), unitState.end());
        const int32_t scriptAt = static_cast<int32_t>(input.state.size());
        input.state.insert(input.state.end(), statics.begin(), statics.end());
        input.object_states["Bravo"] = {unitAt, scriptAt};
        Ann_Bytes bytes;
        std::string error;
        EXPECT_TRUE(Write_Ann_World(dir.path() + "/w.wld", input, &bytes, &error)) << error;
        dir.write("w.ann", std::string(bytes.begin(), bytes.end()));
    };

    write(globals);
    config->SetBinaryFile(true);
    config->SetWorldFileName("w.ann");
    std::string path = dir.path() + "/w.ann";
    ASSERT_TRUE(world->LoadANNFile(&path[0], true));
    Script_Class *script = Global_AI_Manager->worldScript;
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->context->image->data->bytes[0], 7);
    EXPECT_EQ(script->context->image->data->bytes[4], 9);
    Entity_Class *bravo = Named("Bravo");
    ASSERT_NE(bravo, nullptr);
    ASSERT_NE(bravo->GetScript(), nullptr);
    ASSERT_NE(bravo->GetScript()->context->sdata, nullptr);
    EXPECT_EQ(bravo->GetScript()->context->sdata->bytes[0], 42);
    Script_Context_Class *c = bravo->GetScript()->context;
    EXPECT_EQ(c->states[c->stateIndex[3]].flags & mt7script::STATE_ENABLED, 0) << "saved disabled";

    // Four bytes where the script keeps eight: refused, the data stays zero.
    Reopen();
    Script_Saved_Master shorter{"WORLD.O", {true, {7, 0, 0, 0}}};
    write(Script_Write_Global_Block({shorter}));
    Log_Capture log;
    ASSERT_TRUE(world->LoadANNFile(&path[0], true));
    script = Global_AI_Manager->worldScript;
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->context->image->data->bytes[0], 0);
    EXPECT_TRUE(log.Contains("saved global data does not fit"));
}

}  // namespace

}  // namespace world_script_test
