// The legged units play their own animation scripts: the mount, the foot
// soldier and the chicken walker of units.cat, each built from its
// catalogue definition in a world, take the events their code queues into
// the states their code reads, keep their shape while they walk and turn,
// and are carried by the stride of their walk, covering the ground their
// speed says; a soldier hit to death plays one of its two death animations
// and falls; the mount's and the soldier's legs swing thigh, shin and foot
// on their own; a mount ordered straight to a point turns the right way
// onto its line and gets there. The gears'
// script floats a gear in space, a gear's postures on the spot play at
// their own rate, a running gear let go stands within an eighth of its
// stride, a gear knocked down while it runs stops alike on its back and on
// its front, a fallen gear gets up by its key or its orders, and a gear the
// computer sends on foot strides.
#include "gameobjs/world/world.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "aisystem/brain/ailib.h"
#include "aisystem/brain/brain.h"
#include "aisystem/brain/order.h"
#include "aisystem/squad/path_follower.h"
#include "aisystem/squad/pathfinding.h"
#include "cockpit/input_binding.h"
#include "terrain/terrain.h"
#include "gameobjs/vehicles/biped_velocity_helper.h"
#include "gameobjs/vehicles/gear_animations.h"
#include "gameobjs/vehicles/vehicle_chicken.h"
#include "gameobjs/vehicles/vehicle_infantry.h"
#include "gameobjs/vehicles/vehicle_mount.h"
#include "gameobjs/weapons/damage.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/configuration.h"
#include "math3d/animatn.h"
#include "models/anim_manager.h"
#include "models/animation.h"
#include "models/animation_script.h"
#include "render/camera.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_folders.h"
#include "util/processor.h"
#include "util/timers.h"

namespace legged_animation_test {

namespace {

std::string Read_Data_File(const std::string &name)
{
    std::ifstream in(std::string(MT7_BUILD_DATA_DIR) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Read_Script(const std::string &file, ANIMATION_SCRIPT &script)
{
    const std::string bytes = Read_Data_File("objects/" + file);
    return bytes.size() > 8 &&
           Parse_Compiled_Animation_Script(reinterpret_cast<const uint8_t *>(bytes.data()) + 8, bytes.size() - 8,
                                           script);
}

// The target of the transition from `state` on `control`; -1 without one.
int Target(const ANIMATION_SCRIPT &script, int state, int control)
{
    for (const ANIMATION_SCRIPT_SOURCE &s : script.Sources)
        if (s.State == state)
            for (const ANIMATION_SCRIPT_TRANSITION &t : s.Transitions)
                if (t.Control == control)
                    return t.Target_State;
    return -1;
}

// The soldier's states and events (its code reads and queues these).
enum {
    SOLDIER_STAND = 0,
    SOLDIER_WALK = 1,
    SOLDIER_RUN = 2,
    SOLDIER_CROUCH = 3,
    SOLDIER_PRONE = 4,
    SOLDIER_CROUCH_WALK = 5,
    SOLDIER_CRAWL = 6,
    SOLDIER_DEATH_A = 7,
    SOLDIER_DEATH_B = 8,
};
constexpr int SOLDIER_DIE_A = 11, SOLDIER_DIE_B = 12;
constexpr int SOLDIER_DEATH_SET_A = 14, SOLDIER_DEATH_SET_B = 15;
// The chicken walker's.
constexpr int CHICKEN_STAND = 0, CHICKEN_WALK = 1, CHICKEN_RUN = 2, CHICKEN_CROUCH = 3;

// The body at least this share of its rest height above the feet and at
// most the inverse; its up axis within 45 degrees of the unit's.
constexpr double HEIGHT_BAND = 0.8;
constexpr double UPRIGHT = 0.7;
constexpr double FRAME_TIME = 0.05;

// One unit of units.cat in a world of the demo terrain, built from its
// definition, model, fitted sets and script in the data tree.
class LeggedUnit : public ::testing::Test {
protected:
    // Builds the world of one unit, after any world built before.
    void Load(const std::string &kind, const std::string &file)
    {
        Unload();
        if (!entered) {
            ASSERT_EQ(getcwd(saved, sizeof saved), saved);
            ASSERT_EQ(chdir(dir.path().c_str()), 0);
            entered = true;
        }
        init_rsqrt_table();
        Install_Entity_Collision_Hooks();
        for (const char *name : {"mstrgear.bin", "mstrwpns.bin"})
            dir.write(name, Read_Data_File(name));
        dir.write("demo.lzm", Read_Data_File("terrains/demo.lzm"));
        for (const char *suffix : {"", ".m", ".ecy", ".xb"}) {
            const std::string data = Read_Data_File("objects/" + file + suffix);
            ASSERT_FALSE(data.empty()) << file << suffix << ": not in the data tree";
            dir.write(file + suffix, data);
        }
        dir.write("w.wld", "Terrain_File { demo.lzm }\nSky_File { Geometry: dome.x }\n"
                           "Object_Header { Object_definition_file { " + kind + " " + file + " Team_2 }\n"
                           "  Object_World_State { Object_position: 200.0; 12.0; 200.0; Object_Rotation: 0.0; 0.0; 0.0; } }\n");
        // Each frame one fixed step, taken at once: the frames are not
        // paced to the clock as the game's are (Update_Timer_Uncapped).
        Timer.Set_Time_Mode(FRAME_TIME);
        Timer.Reset();
        Mesh_Cache = new Mesh_Cache_Class;
        config = new CConfiguration;
        config->SetWorldFileName("w.wld");
        MT7DRIVERS drivers = {nullptr, nullptr, config};
        world = new CWorld("w.wld", &drivers, nullptr);
        World = world;
        ASSERT_EQ(world->Load_Scene(), 1);
        Object_Class **first = Global_Entity_List->Begin();
        ASSERT_NE(first, nullptr);
        unit = dynamic_cast<Biped_Gear_Class *>(static_cast<Entity_Class *>(*first));
        ASSERT_NE(unit, nullptr);
        manager = unit->GetAnimationManager();
        ASSERT_NE(manager, nullptr) << "the definition names the unit's own script";
    }
    void Unload()
    {
        if (world) {
            world->Destroy_Scene();
            delete world;
        }
        world = nullptr;
        World = nullptr;
        delete Mesh_Cache;
        Mesh_Cache = nullptr;
        Reset_Collision_Hooks();
        if (config)
            config->Release();
        config = nullptr;
        unit = nullptr;
        manager = nullptr;
        Timer.Set_Time_Mode();
    }
    void TearDown() override
    {
        Unload();
        if (entered) {
            EXPECT_EQ(chdir(saved), 0);
        }
    }
    void Frame()
    {
        Timer.Update_Timer_Uncapped();
        world->Game_Loop();
    }
    // Queues `event` and runs frames until the machine is in `state` (at
    // most two seconds: a stride is left at its end); true when it got there.
    bool Reach(int event, int state)
    {
        manager->Queue_Event(event, unit, false);
        for (int frame = 0; frame < 40 && manager->Get_Current_State() != state; ++frame)
            Frame();
        return manager->Get_Current_State() == state;
    }
    // Where `part` sits in the unit's own frame.
    Matrix_3D_Class In_Unit(Hierarchy_Object_Class *part) { return unit->Find_Parent_Transform(part, unit); }
    // The unit's brain stopped and its own orders dropped, so that only the
    // test orders it; then a second of frames to settle.
    void Take_Orders()
    {
        CBrainContext *brain = unit->GetBrain();
        ASSERT_NE(brain, nullptr);
        brain->active = 0;
        unit->PurgeOrders();
        unit->AutoSleep(false);
        for (int frame = 0; frame < 20; ++frame)
            Frame();
    }

    // A warden under the test's orders, run for `frames` with the stick
    // held forward.
    void Run_Warden(int frames)
    {
        Load("Bipeded_Object", "warden");
        if (HasFatalFailure())
            return;
        Take_Orders();
        for (int frame = 0; frame < frames; ++frame) {
            manager->Queue_Event(GEAR_CONTROL_RUN, unit, false);
            unit->Compute_Movement(0.0f, 1.0f);
            Frame();
        }
    }

    // A warden, under the test's orders, knocked down on its back or front
    // by `control` (as a critical hit does) and left lying for two seconds;
    // null, with a failure, when it never fell.
    CGear *Knock_Down(int control)
    {
        Load("Bipeded_Object", "warden");
        if (HasFatalFailure())
            return nullptr;
        Take_Orders();
        CGear *gear = dynamic_cast<CGear *>(unit);
        if (!gear) {
            ADD_FAILURE() << "the warden is no gear";
            return nullptr;
        }
        manager->Queue_Event(control, unit, false);
        for (int frame = 0; frame < 80 && gear->GetFallState() == 0; ++frame)
            Frame();
        for (int frame = 0; frame < 40; ++frame)
            Frame();
        if (gear->GetFallState() == 0) {
            ADD_FAILURE() << "it never fell, or got up unasked";
            return nullptr;
        }
        return gear;
    }

    Temp_Dir dir;
    char saved[4096];
    bool entered = false;
    CConfiguration *config = nullptr;
    CWorld *world = nullptr;
    Biped_Gear_Class *unit = nullptr;
    Animation_Manager_Class *manager = nullptr;
};

struct Kind_Case {
    const char *kind, *file, *script_sets, *body;
    int sets;
    std::vector<std::vector<int>> steps;   // {state, event, target}
};

const std::vector<Kind_Case> &Kind_Cases()
{
    static const std::vector<Kind_Case> cases = {
        {"Mount_Object", "pacer", "pacer.xb", "BDA", 5,
         {{CMount::STATE_IDLE, CMount::EVENT_WALK, CMount::STATE_WALK},
          {CMount::STATE_IDLE, CMount::EVENT_MOVE, CMount::STATE_WALK},
          {CMount::STATE_IDLE, CMount::EVENT_TURN_NEGATIVE, CMount::STATE_TURN_NEGATIVE},
          {CMount::STATE_IDLE, CMount::EVENT_TURN_POSITIVE, CMount::STATE_TURN_POSITIVE},
          {CMount::STATE_WALK, CMount::EVENT_STOP, CMount::STATE_IDLE},
          {CMount::STATE_WALK, CMount::EVENT_TURN_NEGATIVE, CMount::STATE_TURN_NEGATIVE},
          {CMount::STATE_TURN_NEGATIVE, CMount::EVENT_MOVE, CMount::STATE_WALK},
          {CMount::STATE_TURN_POSITIVE, CMount::EVENT_STOP, CMount::STATE_IDLE},
          {CMount::STATE_TURN_NEGATIVE, CMount::EVENT_TURN_POSITIVE, CMount::STATE_TURN_POSITIVE},
          {CMount::STATE_IDLE, CMount::EVENT_STOP_POSTURE, 4},
          {4, CMount::EVENT_MOVE, CMount::STATE_WALK}}},
        {"Infantery_Object", "trooper", "trooper.xb", "BDB", 16,
         {{SOLDIER_STAND, 14, SOLDIER_WALK},
          {SOLDIER_STAND, 15, SOLDIER_RUN},
          {SOLDIER_WALK, 15, SOLDIER_RUN},
          {SOLDIER_RUN, 13, SOLDIER_STAND},
          {SOLDIER_STAND, 16, SOLDIER_CROUCH},
          {SOLDIER_STAND, 17, SOLDIER_PRONE},
          {SOLDIER_CROUCH, 18, SOLDIER_CROUCH_WALK},
          {SOLDIER_PRONE, 19, SOLDIER_CRAWL},
          {SOLDIER_CRAWL, 13, SOLDIER_STAND},
          {SOLDIER_STAND, SOLDIER_DIE_A, SOLDIER_DEATH_A},
          {SOLDIER_RUN, SOLDIER_DIE_B, SOLDIER_DEATH_B},
          {SOLDIER_CRAWL, SOLDIER_DIE_A, SOLDIER_DEATH_A},
          // A death, once begun, plays out (the machine has no way from
          // one death to the other).
          {SOLDIER_DEATH_A, SOLDIER_DIE_B, -1},
          {SOLDIER_DEATH_B, 13, -1}}},
        {"ChickenWalker_Object", "stalker", "stalker.xb", "BDA", 4,
         {{CHICKEN_STAND, 2, CHICKEN_WALK},
          {CHICKEN_STAND, 3, CHICKEN_RUN},
          {CHICKEN_STAND, 7, CHICKEN_WALK},
          {CHICKEN_STAND, 8, CHICKEN_CROUCH},
          {CHICKEN_WALK, 1, CHICKEN_STAND},
          {CHICKEN_WALK, 6, CHICKEN_STAND},
          {CHICKEN_RUN, 2, CHICKEN_WALK},
          {CHICKEN_CROUCH, 1, -1},
          {CHICKEN_CROUCH, 7, CHICKEN_WALK}}},
    };
    return cases;
}

}  // namespace

// Each kind's compiled script plays its own fitted sets and leads the
// events its code queues to the states its code reads.
TEST(LeggedAnimationData, EachKindsScriptTakesItsEventsToItsStates)
{
    for (const Kind_Case &c : Kind_Cases()) {
        SCOPED_TRACE(c.file);
        ANIMATION_SCRIPT script;
        ASSERT_TRUE(Read_Script(std::string(c.file) + ".ecy", script)) << "the build wrote no script";
        EXPECT_EQ(script.Animation_File, c.script_sets);
        EXPECT_EQ(script.Animation_Count, c.sets);
        EXPECT_EQ(script.Initial_State, 0);
        for (const std::vector<int> &s : c.steps)
            EXPECT_EQ(Target(script, s[0], s[1]), s[2]) << "state " << s[0] << ", event " << s[1];
    }
    // The soldier's definition names its own script, not the gears'.
    EXPECT_NE(Read_Data_File("objects/trooper").find("trooper.ecy"), std::string::npos);
}

// A gear floating free in space is sent by control 16 from any living state
// of its stance into the stance's floating state, and walks or stands again
// when it lands.
TEST(LeggedAnimationData, TheGearsScriptFloatsAGearInSpace)
{
    ANIMATION_SCRIPT script;
    ASSERT_TRUE(Read_Script("gear.ecy", script));
    for (int stance = 0; stance < GEAR_STANCES; ++stance) {
        SCOPED_TRACE(stance);
        const int base = stance * GEAR_STANCE_STATES, floating = GEAR_ANIM_STATE_SPACE_FLOAT + stance;
        for (int posture : {GEAR_ANIM_STATE_STAND, GEAR_ANIM_STATE_WALK, GEAR_ANIM_STATE_RUN, GEAR_ANIM_STATE_JUMP,
                            GEAR_ANIM_STATE_JET_JUMP})
            EXPECT_EQ(Target(script, base + posture, GEAR_CONTROL_SPACE_FLOAT), floating) << posture;
        EXPECT_EQ(Target(script, base + 32, GEAR_CONTROL_SPACE_FLOAT), -1) << "the dead stay dead";
        EXPECT_EQ(Target(script, floating, GEAR_CONTROL_WALK), base + GEAR_ANIM_STATE_WALK);
        EXPECT_EQ(Target(script, floating, GEAR_CONTROL_IDLE), base + GEAR_ANIM_STATE_STAND);
        EXPECT_EQ(Target(script, floating, GEAR_CONTROL_DIE), base + 32);
    }
}

// Through the moves its code asks for, each unit's body stays on its legs
// and upright.
TEST_F(LeggedUnit, EachKindKeepsItsShapeWhileItMoves)
{
    struct Shape_Case {
        const char *kind, *file, *body;
        std::vector<std::vector<int>> moves;   // {event, state}
    } cases[] = {
        {"Mount_Object", "pacer", "BDA",
         {{CMount::EVENT_WALK, CMount::STATE_WALK}, {CMount::EVENT_TURN_NEGATIVE, CMount::STATE_TURN_NEGATIVE},
          {CMount::EVENT_TURN_POSITIVE, CMount::STATE_TURN_POSITIVE}, {CMount::EVENT_STOP, CMount::STATE_IDLE}}},
        {"Infantery_Object", "trooper", "BDB",
         {{14, SOLDIER_WALK}, {15, SOLDIER_RUN}, {13, SOLDIER_STAND}}},
        {"ChickenWalker_Object", "stalker", "BDA",
         {{2, CHICKEN_WALK}, {3, CHICKEN_RUN}, {6, CHICKEN_STAND}}},
    };
    for (const Shape_Case &c : cases) {
        SCOPED_TRACE(c.file);
        Load(c.kind, c.file);
        if (HasFatalFailure())
            return;
        Hierarchy_Object_Class *body = unit->FindBodyPart(c.body);
        ASSERT_NE(body, nullptr);
        const double rest = In_Unit(body).p[1];
        ASSERT_GT(rest, 0.5);
        bool animated = false;
        for (const std::vector<int> &move : c.moves) {
            ASSERT_TRUE(Reach(move[0], move[1])) << "event " << move[0] << " leads to state " << move[1];
            for (int frame = 0; frame < 30; ++frame) {
                Frame();
                const Matrix_3D_Class t = In_Unit(body);
                animated = animated || body->Get_Animation();
                EXPECT_GT(t.p[1], HEIGHT_BAND * rest) << "event " << move[0] << ", frame " << frame;
                EXPECT_LT(t.p[1], rest / HEIGHT_BAND) << "event " << move[0] << ", frame " << frame;
                EXPECT_GT(t.m[1][1], UPRIGHT) << "event " << move[0] << ", frame " << frame;
                if (HasFailure())
                    return;
            }
        }
        EXPECT_TRUE(animated) << "the body played the kind's animations";
    }
}

// A walk that moves the chicken walker's root by 1 unit in a frame in which
// the body itself moved 0.25 units forward carries the body the other 0.75.
TEST_F(LeggedUnit, AChickenWalkerIsCarriedByWhatItsStrideOutrunsTheBody)
{
    Load("ChickenWalker_Object", "stalker");
    ASSERT_TRUE(Reach(2, CHICKEN_WALK));
    Biped_Velocity_Helper_Class *node = static_cast<Biped_Gear_Class *>(unit)->GetVelocityNode();
    ASSERT_NE(node, nullptr);
    Hierarchy_Object_Class *root = node->Get_Child();
    ASSERT_NE(root, nullptr);
    Animation_Class *walk = root->Get_Animation();
    ASSERT_NE(walk, nullptr) << "the walk moves the model's first part";
    const Vector_3D_Class perFrame = walk->Meters_per_Frames();
    ASSERT_LT(perFrame.z, 0.0) << "the stride goes forward";
    // From the cycle's start, a frame rate that steps the root by 1.
    Matrix_3D_Class pose;
    walk->Set_Frame(pose, 0.0f);
    walk->Set_Frame_Rate(static_cast<float>(-1.0 / (perFrame.z * FRAME_TIME)));
    vehicle_new_physics_struct *body = unit->GetVehiclePhysicsModel();
    ASSERT_NE(body, nullptr);
    body->velocity = body->transform.Rotate_Vector(Vector_3D_Class(0.0, 0.0, -0.25 / FRAME_TIME));
    const Vector_3D_Class delta = unit->ComputeAnimationTranslationDelta(FRAME_TIME);
    EXPECT_NEAR(node->displacement.z, -1.0, 1e-4) << "the root stepped 1 unit";
    const Vector_3D_Class expected = unit->Transform.Rotate_Vector(Vector_3D_Class(0.0, 0.0, -0.75));
    EXPECT_NEAR(delta.x, expected.x, 1e-4);
    EXPECT_NEAR(delta.y, 0.0, 1e-9);
    EXPECT_NEAR(delta.z, expected.z, 1e-4);
}

// A chicken walker closing in on a target ahead (its tracking order's
// throttle, 0.3 forward, after its move event) walks forward: its stride
// steps its legs forward and the body follows them.
TEST_F(LeggedUnit, AChickenWalkerClosingInWalksForwardOnItsStride)
{
    Load("ChickenWalker_Object", "stalker");
    if (CBrainContext *brain = unit->GetBrain()) {
        brain->active = 0;
        brain->auto_aim = 0;
    }
    unit->PurgeOrders();
    for (int frame = 0; frame < 20; ++frame)
        Frame();   // settles on the ground
    const Vector_3D_Class start = unit->Get_Transform()->Position();
    const Vector_3D_Class ahead = unit->Transform.Rotate_Vector(Vector_3D_Class(0.0, 0.0, -1.0));
    unit->EnterMovementMode();
    Biped_Velocity_Helper_Class *node = static_cast<Biped_Gear_Class *>(unit)->GetVelocityNode();
    bool strode = false;
    for (int frame = 0; frame < 100; ++frame) {
        unit->Compute_Movement(0.0f, 0.3f);
        Frame();
        const int state = manager->Get_Current_State();
        // The step is the legs' own, in the model's axes (forward is -z).
        strode = strode || ((state == CHICKEN_WALK || state == CHICKEN_RUN) && node->displacement.z < 0.0);
    }
    const Vector_3D_Class moved = unit->Get_Transform()->Position() - start;
    const double forward = moved.x * ahead.x + moved.z * ahead.z;
    EXPECT_TRUE(strode) << "its walk stepped forward";
    EXPECT_GT(forward, 5.0) << "moved " << moved.x << ", " << moved.z;
    EXPECT_LT(std::fabs(moved.x * ahead.z - moved.z * ahead.x), 0.2 * forward) << "and kept its line";
}

// The mount's event 6, queued while it turns to a negative angle, turns its
// machine to the turning state, whose animation runs at seven times the yaw
// rate in frames per metre.
TEST_F(LeggedUnit, AMountTurningToANegativeAnglePlaysItsTurn)
{
    Load("Mount_Object", "pacer");
    ASSERT_TRUE(Reach(CMount::EVENT_TURN_NEGATIVE, CMount::STATE_TURN_NEGATIVE));
    vehicle_new_physics_struct *body = unit->GetVehiclePhysicsModel();
    body->velocity = Vector_3D_Class(0.0, 0.0, 0.0);
    body->angularVelocity = Vector_3D_Class(0.0, -0.2, 0.0);
    Hierarchy_Object_Class *root = static_cast<Biped_Gear_Class *>(unit)->GetVelocityNode()->Get_Child();
    Animation_Class *turn = root->Get_Animation();
    ASSERT_NE(turn, nullptr);
    unit->ComputeAnimationTranslationDelta(FRAME_TIME);
    const float fpm = manager->Get_Animation_fpm(unit);
    EXPECT_NEAR(turn->Get_Frame_Rate(), fpm * 7.0 * 0.2, 1e-3 * fpm);
    // The turn sways the body about its hips; it carries nothing along the
    // ground.
    Hierarchy_Object_Class *bodyPart = unit->FindBodyPart("BDA");
    ASSERT_NE(bodyPart, nullptr);
    EXPECT_NE(bodyPart->Get_Animation(), nullptr);
    EXPECT_NEAR(turn->Meters_per_Frames().z, 0.0, 1e-9);
}

// How far the model root's animation moved in a frame, in frames: the
// position after less the position before, over the cycle's end.
float Frames_Advanced(const Animation_Class &walk, float before)
{
    const float span = 1.0f / walk.Get_Inv_Frame_Count();
    float moved = walk.Get_Current_Frame() - before;
    if (moved < 0.0f)
        moved += span;
    return moved;
}

// Every walking kind plays its model once a frame: a 0.05 s frame of a
// 10 frames-a-second walk moves it on half a frame.
TEST_F(LeggedUnit, EachWalkingKindPlaysItsWalkOnceAFrame)
{
    struct Walk_Case {
        const char *kind, *file;
        int event, state;
    } cases[] = {
        {"Bipeded_Object", "warden", GEAR_CONTROL_WALK, GEAR_ANIM_STATE_WALK},
        {"Mount_Object", "pacer", CMount::EVENT_WALK, CMount::STATE_WALK},
        {"Infantery_Object", "trooper", 14, SOLDIER_WALK},
        {"ChickenWalker_Object", "stalker", 2, CHICKEN_WALK},
    };
    constexpr float WALK_FPS = 10.0f;
    for (const Walk_Case &c : cases) {
        SCOPED_TRACE(c.file);
        Load(c.kind, c.file);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(Reach(c.event, c.state));
        for (int frame = 0; frame < 10; ++frame)
            Frame();   // past the blend into the walk
        ASSERT_EQ(manager->Get_Current_State(), c.state);
        Animation_Class *walk = unit->GetVelocityNode()->Get_Child()->Get_Animation();
        ASSERT_NE(walk, nullptr);
        walk->Set_Frame_Rate(WALK_FPS);
        const float before = walk->Get_Current_Frame();
        Frame();
        ASSERT_EQ(unit->GetVelocityNode()->Get_Child()->Get_Animation(), walk) << "still the same walk";
        EXPECT_NEAR(Frames_Advanced(*walk, before), WALK_FPS * FRAME_TIME, 1e-3);
    }
}

// A gear's postures on the spot play at their own rate, the script's 30
// frames a second at most, however fast the gear goes: a posture without a
// stride paced by the ground would play in a blink (a speed over a step of
// nothing), stepping past its callbacks and its end. Each is reached from
// the standing gear, after the postures it follows from. The postures that
// loop (the crouch, the kneel, the hover) loop at that rate, however still
// the stand they were left from: the mission's first stand is at rest.
TEST_F(LeggedUnit, AGearsPosturesOnTheSpotPlayAtTheirOwnRate)
{
    struct Posture_Case {
        const char *name;
        std::vector<std::pair<int, int>> before;   // {control, state} on the way there
        int control, state;
        bool still = false;   // a stand entered from a posture played once holds its pose
        bool loops = false;   // a looping posture, which plays on at its own rate
    } cases[] = {
        {"stand", {{GEAR_CONTROL_WALK, 1}}, GEAR_CONTROL_STAND, 0},
        {"landing", {{GEAR_CONTROL_JUMP, 13}}, GEAR_CONTROL_IDLE, 0, true},
        {"turn", {}, GEAR_CONTROL_TURN, 11},
        {"crouch", {}, GEAR_CONTROL_CROUCH, 3, false, true},
        {"kneel", {}, GEAR_CONTROL_KNEEL_STILL, 4, false, true},
        {"change of weapon", {}, GEAR_CONTROL_CHANGE_WEAPON, 21},
        {"throw", {}, GEAR_CONTROL_THROW_GRENADE, 22},
        {"pick-up", {}, GEAR_CONTROL_PICK_UP_WEAPON, 23},
        {"fall on the back", {}, GEAR_CONTROL_FALL_BACK, 25},
        {"get-up from the back", {{GEAR_CONTROL_FALL_BACK, 25}}, GEAR_CONTROL_STAND_UP, 26},
        {"fall on the front", {}, GEAR_CONTROL_FALL_FRONT, 10},
        {"get-up from the front", {{GEAR_CONTROL_FALL_FRONT, 10}}, GEAR_CONTROL_STAND_UP, 18},
        {"death", {}, GEAR_CONTROL_DIE, 32},
        {"death on the front", {{GEAR_CONTROL_FALL_FRONT, 10}}, GEAR_CONTROL_DIE, 33},
        {"hover", {}, GEAR_CONTROL_HOVER, 34, false, true},
        {"jet jump", {}, GEAR_CONTROL_JET_JUMP, 16},
    };
    constexpr float OWN_FPS = 30.0f;
    for (const Posture_Case &c : cases) {
        SCOPED_TRACE(c.name);
        Load("Bipeded_Object", "warden");
        if (HasFatalFailure())
            return;
        Take_Orders();
        // Each control held until the machine takes it (a posture played
        // once takes the next only when it has played), for two seconds.
        auto reach = [&](int control, int state) {
            manager->Queue_Event(control, unit, true);
            for (int frame = 0; frame < 40 && manager->Get_Current_State() != state; ++frame)
                Frame();
            return manager->Get_Current_State() == state;
        };
        bool there = true;
        for (const auto &[control, state] : c.before)
            there = there && reach(control, state);
        if (!there || !reach(c.control, c.state)) {
            ADD_FAILURE() << "it never took the posture; state " << manager->Get_Current_State();
            continue;
        }
        // Its rate each frame while it holds the posture (a posture played
        // once ends in the idle state): the rate it was left at and the
        // frames it went on by.
        float fastest = 0.0f, played = 0.0f, latest = 0.0f;
        Animation_Class *head = unit->GetVelocityNode()->Get_Child()->Get_Animation();
        for (int frame = 0; frame < 40 && head && manager->Get_Current_State() == c.state; ++frame) {
            const float before = head->Get_Current_Frame();
            Frame();
            Animation_Class *now = unit->GetVelocityNode()->Get_Child()->Get_Animation();
            if (now == head) {
                const float advanced = Frames_Advanced(*head, before);
                played += advanced;
                latest = advanced / float(FRAME_TIME);
                fastest = std::max({fastest, std::fabs(head->Get_Frame_Rate()), advanced / float(FRAME_TIME)});
            }
            head = now;
        }
        if (!c.still)
            EXPECT_GT(played, 0.0f) << "it plays";
        EXPECT_LE(fastest, OWN_FPS * 1.001f) << "frames a second";
        if (c.loops)
            EXPECT_GT(latest, OWN_FPS * 0.9f) << "frames a second it loops at";
    }
}

// A gear knocked down while it runs goes down on the spot whichever way it
// falls: the falls are postures, not slides. The gear's code paces the
// positions its script gives to slides by the ground and lets them carry
// the gear on with less drag, so a fall in such a position skidded on while
// a fall on the back stopped.
TEST_F(LeggedUnit, AGearKnockedDownWhileRunningStopsAlikeOnItsBackAndOnItsFront)
{
    struct Fall_Case {
        const char *name;
        int control;
        double travelled = 0.0, speed = 0.0;
    } falls[] = {{"on the back", GEAR_CONTROL_FALL_BACK}, {"on the front", GEAR_CONTROL_FALL_FRONT}};
    for (Fall_Case &fall : falls) {
        SCOPED_TRACE(fall.name);
        // Running with the stick held forward, then knocked down; the stick
        // stays forward for two seconds.
        Run_Warden(30);
        if (HasFatalFailure())
            return;
        ASSERT_GT(unit->GetGroundSpeed(), 3.0) << "it runs";
        manager->Queue_Event(fall.control, unit, true);
        const Vector_3D_Class start = unit->Get_Transform()->Position();
        for (int frame = 0; frame < 40; ++frame) {
            unit->Compute_Movement(0.0f, 1.0f);
            Frame();
        }
        const Vector_3D_Class moved = unit->Get_Transform()->Position() - start;
        fall.travelled = std::sqrt(moved.x * moved.x + moved.z * moved.z);
        fall.speed = unit->GetGroundSpeed();
    }
    EXPECT_NEAR(falls[1].speed, falls[0].speed, 0.1) << "m/s at the end";
    EXPECT_NEAR(falls[1].travelled, falls[0].travelled, 0.2)
        << "on the back " << falls[0].travelled << " m, on the front " << falls[1].travelled << " m";
}

// A walking mount's stride keeps pace with the ground it covers: for every
// metre it goes its walk runs through the frames that carry its root a
// metre, so its feet do not slide and its steps come once a stride.
TEST_F(LeggedUnit, AWalkingMountStridesOnceForTheGroundItCovers)
{
    Load("Mount_Object", "pacer");
    auto *mount = dynamic_cast<CMount *>(unit);
    ASSERT_NE(mount, nullptr);
    Take_Orders();
    ASSERT_TRUE(Reach(CMount::EVENT_WALK, CMount::STATE_WALK));
    auto walk_on = [&] {
        mount->Compute_Movement(0.0f, -1.0f);
        Frame();
    };
    for (int frame = 0; frame < 40; ++frame)
        walk_on();   // up to its walking pace
    Animation_Class *walk = mount->GetVelocityNode()->Get_Child()->Get_Animation();
    ASSERT_NE(walk, nullptr);
    const Vector_3D_Class start = mount->Get_Transform()->Position();
    double frames = 0.0;
    for (int frame = 0; frame < 60; ++frame) {
        const float before = walk->Get_Current_Frame();
        walk_on();
        ASSERT_EQ(manager->Get_Current_State(), CMount::STATE_WALK);
        frames += Frames_Advanced(*walk, before);
    }
    const Vector_3D_Class moved = mount->Get_Transform()->Position() - start;
    const double metres = std::hypot(moved.x, moved.z);
    ASSERT_GT(metres, 1.0) << "it walked";
    const Vector_3D_Class stride = walk->Meters_per_Frames();
    const double strideFrames = 1.0 / std::hypot(stride.x, stride.z);   // frames a metre of stride takes
    EXPECT_NEAR(frames / metres, strideFrames, 0.15 * strideFrames) << frames << " frames over " << metres << " m";
}

// Every walking kind covers the ground its speed says it does, walking or
// running: its stride carries it, and the stride plays at its frames a
// metre times the speed. A stride shorter than the shortest the pacing
// counts (an eighth of a metre a frame) played at 8 frames a metre whatever
// it was, so a gear covered half the speed it showed and a soldier a third.
TEST_F(LeggedUnit, EachWalkingKindCoversTheGroundItsSpeedSays)
{
    struct Gait_Case {
        const char *kind, *file;
        int event, state;
        float throttle;
    } cases[] = {
        {"Bipeded_Object", "warden", GEAR_CONTROL_WALK, GEAR_ANIM_STATE_WALK, 0.4f},
        {"Bipeded_Object", "warden", GEAR_CONTROL_RUN, GEAR_ANIM_STATE_RUN, 1.0f},
        {"Mount_Object", "pacer", CMount::EVENT_WALK, CMount::STATE_WALK, -1.0f},
        {"Infantery_Object", "trooper", 14, SOLDIER_WALK, 0.4f},
        {"Infantery_Object", "trooper", 15, SOLDIER_RUN, 1.0f},
        {"ChickenWalker_Object", "stalker", 2, CHICKEN_WALK, 0.4f},
        {"ChickenWalker_Object", "stalker", 3, CHICKEN_RUN, 1.0f},
    };
    for (const Gait_Case &c : cases) {
        SCOPED_TRACE(std::string(c.file) + " in state " + std::to_string(c.state));
        Load(c.kind, c.file);
        if (HasFatalFailure())
            return;
        Take_Orders();
        auto go_on = [&] {
            manager->Queue_Event(c.event, unit, false);
            unit->Compute_Movement(0.0f, c.throttle);
            Frame();
        };
        for (int frame = 0; frame < 40; ++frame)
            go_on();   // up to its pace
        const Vector_3D_Class start = unit->Get_Transform()->Position();
        double said = 0.0;
        for (int frame = 0; frame < 60; ++frame) {
            go_on();
            ASSERT_EQ(manager->Get_Current_State(), c.state);
            said += unit->GetGroundSpeed() * FRAME_TIME;
        }
        const Vector_3D_Class moved = unit->Get_Transform()->Position() - start;
        const double covered = std::hypot(moved.x, moved.z);
        ASSERT_GT(said, 1.0) << "it moved on";
        EXPECT_NEAR(covered / said, 1.0, 0.1) << covered << " m covered at a speed that said " << said << " m";
    }
}

// A running gear let go stops within an eighth of its stride: leaving a
// stride for the stand waits for an exit in the stride, and meanwhile the
// stride plays on and carries the gear. With only the stride's end to wait
// for, it ran on up to a whole stride, some 5 m, over more than a second.
TEST_F(LeggedUnit, ARunningGearLetGoStandsWithinAnEighthOfItsStride)
{
    Run_Warden(40);
    if (HasFatalFailure())
        return;
    ASSERT_EQ(manager->Get_Current_State(), GEAR_ANIM_STATE_RUN);
    Animation_Class *run = unit->GetVelocityNode()->Get_Child()->Get_Animation();
    ASSERT_NE(run, nullptr);
    const Vector_3D_Class step = run->Meters_per_Frames();
    const double stride = std::hypot(step.x, step.z) * (run->Get_Key_Frames_Data()->Frame_Count - 1);   // a loop
    // Let go as the controls do when the gear no longer moves: the idle asked once.
    const Vector_3D_Class start = unit->Get_Transform()->Position();
    manager->Queue_Event(GEAR_CONTROL_IDLE, unit, true);
    int frames = 0;
    for (; frames < 40 && manager->Get_Current_State() != GEAR_ANIM_STATE_STAND; ++frames) {
        unit->Compute_Movement(0.0f, 0.0f);
        Frame();
    }
    const Vector_3D_Class moved = unit->Get_Transform()->Position() - start;
    EXPECT_EQ(manager->Get_Current_State(), GEAR_ANIM_STATE_STAND);
    EXPECT_LE(frames, 5) << "frames to the stand";
    EXPECT_LT(std::hypot(moved.x, moved.z), 0.25 * stride) << "run on";
}

// A soldier hit to 0 hit points plays death animation A (odd draw) or B
// (even), the sets 14 and 15 whose data it keeps, and falls.
TEST_F(LeggedUnit, ASoldierHitToDeathPlaysItsDeathAnimationAndFalls)
{
    struct Death_Case {
        int32_t draw;
        int state, set;
    } cases[] = {{1, SOLDIER_DEATH_A, SOLDIER_DEATH_SET_A}, {2, SOLDIER_DEATH_B, SOLDIER_DEATH_SET_B}};
    for (const Death_Case &c : cases) {
        SCOPED_TRACE(c.draw);
        Load("Infantery_Object", "trooper");
        if (HasFatalFailure())
            return;
        CInfantery *soldier = dynamic_cast<CInfantery *>(unit);
        ASSERT_NE(soldier, nullptr);
        Hierarchy_Object_Class *torso = soldier->FindBodyPart("BDB");
        ASSERT_NE(torso, nullptr);
        const double rest = In_Unit(torso).p[1];
        static int32_t next;
        next = c.draw;
        int32_t (*saved_draw)() = Infantery_Draw;
        Infantery_Draw = [] { return next; };
        soldier->SetLifePoints(10);
        soldier->TakeHit(Damage_Of_Amount(20), 0, false, nullptr);
        Infantery_Draw = saved_draw;
        ASSERT_TRUE(soldier->IsDying());
        bool played = false;
        double lowest = rest;
        for (int frame = 0; frame < 30 && !soldier->IsDead(); ++frame) {
            Frame();
            Animation_Class *playing = torso->Get_Animation();
            ANIMATION_DATA *death = soldier->Kept_Animation(c.set - SOLDIER_DEATH_SET_A);
            played = played || (manager->Get_Current_State() == c.state && playing &&
                                playing->Get_Key_Frames_Data() == death);
            lowest = std::min(lowest, In_Unit(torso).p[1]);
        }
        EXPECT_TRUE(played) << "state " << c.state << " played set " << c.set;
        EXPECT_LT(lowest, 0.5 * rest) << "the soldier fell";
    }
}

}  // namespace legged_animation_test

namespace legged_animation_test {

namespace {

// Where a leg's joints sit in the unit's frame: hip, knee, ankle.
struct Leg_Joints {
    Vector_3D_Class hip, knee, ankle;
};

}  // namespace

// The mount's and the soldier's legs are parts of their own (thigh, shin,
// foot) and their walks swing them: the legs of a pair take turns ahead,
// the knees bend, the feet stay by the ground; a crouching soldier bends
// his knees forward with his ankles under his lowered hips.
TEST_F(LeggedUnit, TheMountsAndTheSoldiersLegsSwingPartByPart)
{
    struct Gait_Case {
        const char *kind, *file;
        std::vector<std::string> legs;   // the first two make a pair
        int event, state;
        double foot;                     // ankle height at rest
    } cases[] = {
        {"Mount_Object", "pacer", {"fl", "fr", "hl", "hr"}, CMount::EVENT_WALK, CMount::STATE_WALK, 0.08 * 1.7},
        {"Infantery_Object", "trooper", {"l", "r"}, 14, SOLDIER_WALK, 0.08 * 0.9},
    };
    for (const Gait_Case &c : cases) {
        SCOPED_TRACE(c.file);
        Load(c.kind, c.file);
        if (HasFatalFailure())
            return;
        auto joints = [this](const std::string &leg) {
            Leg_Joints j;
            Hierarchy_Object_Class *parts[3] = {unit->FindBodyPart(("thigh_" + leg).c_str()),
                                                unit->FindBodyPart(("shin_" + leg).c_str()),
                                                unit->FindBodyPart(("foot_" + leg).c_str())};
            Vector_3D_Class *at[3] = {&j.hip, &j.knee, &j.ankle};
            for (int i = 0; i < 3; ++i)
                if (parts[i])
                    *at[i] = In_Unit(parts[i]).Position();
            return j;
        };
        for (const std::string &leg : c.legs)
            for (const char *part : {"thigh_", "shin_", "foot_"})
                ASSERT_NE(unit->FindBodyPart((part + leg).c_str()), nullptr) << part << leg;
        ASSERT_TRUE(Reach(c.event, c.state));
        double ahead = 0.0, behind = 0.0, lowest = 1e9, highest = -1e9, bent = 0.0;
        vehicle_new_physics_struct *body = unit->GetVehiclePhysicsModel();
        ASSERT_NE(body, nullptr);
        for (int frame = 0; frame < 80; ++frame) {
            // Walking on at 1.5 m/s, so that the walk plays.
            body->velocity = -1.5 * body->transform.Row(2);
            Frame();
            const Leg_Joints a = joints(c.legs[0]), b = joints(c.legs[1]);
            // -z is ahead.
            ahead = std::max(ahead, b.ankle.z - a.ankle.z);
            behind = std::max(behind, a.ankle.z - b.ankle.z);
            for (const Leg_Joints &j : {a, b}) {
                lowest = std::min(lowest, j.ankle.y);
                highest = std::max(highest, j.ankle.y);
                // The knee off the line from hip to ankle.
                Vector_3D_Class u = j.ankle - j.hip;
                u.Normalize();
                const Vector_3D_Class k = j.knee - j.hip;
                bent = std::max(bent, (k - k.Dot_Product(u) * u).Mag());
            }
        }
        EXPECT_GT(ahead, 0.1) << "the first leg stepped ahead of its pair";
        EXPECT_GT(behind, 0.1) << "and fell behind it";
        EXPECT_GT(bent, 0.05) << "a knee bent";
        EXPECT_NEAR(lowest, c.foot, 0.1) << "a foot on the ground";
        EXPECT_LT(highest, c.foot + 0.6) << "the feet stay by the ground";
    }

    Load("Infantery_Object", "trooper");
    Hierarchy_Object_Class *thigh = unit->FindBodyPart("thigh_l");
    ASSERT_NE(thigh, nullptr);
    const double standing = In_Unit(thigh).p[1];
    ASSERT_TRUE(Reach(16, SOLDIER_CROUCH));
    for (int frame = 0; frame < 20; ++frame)
        Frame();
    const Vector_3D_Class hip = In_Unit(thigh).Position();
    const Vector_3D_Class knee = In_Unit(unit->FindBodyPart("shin_l")).Position();
    const Vector_3D_Class ankle = In_Unit(unit->FindBodyPart("foot_l")).Position();
    EXPECT_LT(hip.y, standing - 0.2) << "the hips lowered";
    EXPECT_LT(knee.z, hip.z - 0.1) << "the knee forward";
    EXPECT_NEAR(ankle.z, hip.z, 0.05) << "the ankle under the hip";
    EXPECT_NEAR(ankle.y, 0.08 * 0.9, 0.05) << "the foot on the ground";
}

// A mount ordered straight to a point to its right turns right (the turn
// event of a positive angle) until it faces it, walks, and when something
// swings it off its line it stops, turns back the other way and walks on
// until it stands there.
TEST_F(LeggedUnit, AMountOrderedStraightToAPointTurnsOntoItsLineAndGetsThere)
{
    Load("Mount_Object", "pacer");
    auto *mount = dynamic_cast<CMount *>(unit);
    ASSERT_NE(mount, nullptr);
    Take_Orders();
    // Its nose is -z, its right +x.
    const Vector_3D_Class start = mount->Get_Transform()->Position();
    const Vector_3D_Class goal = start + Vector_3D_Class(6.0, 0.0, -20.0);
    auto off_line = [&] {
        Vector_3D_Class at = goal;
        return AILIB_facing_angle(*mount->Get_Transform(), at);
    };
    order_param_union point{};
    point.frame.m[0][0] = goal.x;
    point.frame.m[0][1] = goal.y;
    point.frame.m[0][2] = goal.z;
    COrder order(ORDER_MOVE_DIRECT, ORDER_FLAG_POINT, &point, nullptr, nullptr);
    order.status = ORDER_STATUS_NEW;
    std::vector<int> turns;
    double swungTo = 0.0, lineAfterSwing = 0.0;
    int frame = 0;
    for (; frame < 400 && order.status != ORDER_STATUS_DONE; ++frame) {
        mount->ExecuteOrder(&order, *Terrain, FRAME_TIME);
        const int event = mount->GetLastEvent();
        if ((event == CMount::EVENT_TURN_NEGATIVE || event == CMount::EVENT_TURN_POSITIVE) &&
            (turns.empty() || turns.back() != event))
            turns.push_back(event);
        Frame();
        if (frame == 60) {
            // Swung 0.4 rad to its right while it walks.
            Matrix_3D_Class at = *mount->Get_Transform();
            const double c = std::cos(0.4), s = -std::sin(0.4);
            for (int r = 0; r < 3; ++r) {
                const double x = at.m[r][0], z = at.m[r][2];
                at.m[r][0] = c * x + s * z;
                at.m[r][2] = -s * x + c * z;
            }
            mount->Teleport(at);
            swungTo = off_line();
        }
        if (frame == 120)
            lineAfterSwing = off_line();
    }
    const Vector_3D_Class end = mount->Get_Transform()->Position();
    SCOPED_TRACE(testing::Message() << "frames " << frame << ", off its line " << swungTo << " after the swing, "
                                    << lineAfterSwing << " a while later; ends " << (end - goal).Mag()
                                    << " from its point");
    EXPECT_EQ(order.status, ORDER_STATUS_DONE);
    EXPECT_LT(std::hypot(end.x - goal.x, end.z - goal.z), mount->Get_bSphere().radius + 0.5);
    ASSERT_EQ(turns.size(), 2u);
    EXPECT_EQ(turns[0], CMount::EVENT_TURN_POSITIVE) << "the point lay to its right";
    EXPECT_EQ(turns[1], CMount::EVENT_TURN_NEGATIVE) << "swung right, it turns back left";
    EXPECT_LT(swungTo, -0.3);
    EXPECT_LT(std::fabs(lineAfterSwing), mount->GetMaxTurnStep()) << "back on its line";
}

// A mount walking when its route or the unit it fires at turns a quarter
// off to its right must stop before it turns on the spot: the turn request
// queues the stop, and that frame it neither steers nor fires. Once it
// stands, it turns right.
TEST_F(LeggedUnit, AWalkingMountStopsBeforeItTurnsOnTheSpot)
{
    Load("Mount_Object", "pacer");
    auto *mount = dynamic_cast<CMount *>(unit);
    ASSERT_NE(mount, nullptr);
    Take_Orders();
    CBrainContext *brain = mount->GetBrain();
    brain->speed_factor = 0.8f;
    // Its nose is -z, its right +x.
    const Vector_3D_Class aside = mount->Get_Transform()->Position() + Vector_3D_Class(30.0, 0.0, 0.0);
    CPath *path = new CPath;
    path->targets = new Path_Target_List;
    path->targets->Append(new path_target_node_struct{nullptr, aside});
    path->unit_size = 2;
    path->status = PATH_FOLLOWING;
    brain->Hold_Path(path);
    Entity_Class *mark = new Entity_Class(false);
    mark->Set_Transform(Matrix_3D_Class(0, 0, 0, aside));

    COrder route(ORDER_MOVETO, ORDER_FLAG_POINT, nullptr, nullptr, nullptr);
    route.status = ORDER_STATUS_RUNNING;
    route.work_state = 0;
    COrder track(ORDER_FIREWPN_V, ORDER_FLAG_UNIT, nullptr, nullptr, nullptr);
    track.params[0].p = mark;
    track.status = ORDER_STATUS_RUNNING;
    track.time = 10.0;
    for (COrder *order : {&route, &track}) {
        SCOPED_TRACE(order->type);
        mount->Compute_Movement(0.0f, 0.0f);
        if (manager->Get_Current_State() != CMount::STATE_IDLE) {
            ASSERT_TRUE(Reach(CMount::EVENT_STOP, CMount::STATE_IDLE));
        }
        ASSERT_TRUE(Reach(CMount::EVENT_WALK, CMount::STATE_WALK));
        mount->StopWeapon();
        mount->Compute_Movement(0.25f, -0.5f);
        const double held = mount->GetStickTurn();
        mount->ExecuteOrder(order, *Terrain, FRAME_TIME);
        EXPECT_EQ(mount->GetLastEvent(), CMount::EVENT_STOP);
        EXPECT_EQ(mount->GetStickTurn(), held) << "no steering while it stops";
        EXPECT_FALSE(mount->IsFiringWeapon());
        EXPECT_EQ(order->status, ORDER_STATUS_RUNNING);
        for (int frame = 0; frame < 40 && manager->Get_Current_State() != CMount::STATE_IDLE; ++frame)
            Frame();
        ASSERT_EQ(manager->Get_Current_State(), CMount::STATE_IDLE);
        mount->ExecuteOrder(order, *Terrain, FRAME_TIME);
        EXPECT_EQ(mount->GetLastEvent(), CMount::EVENT_TURN_POSITIVE);
        EXPECT_GT(mount->GetStickTurn(), held) << "standing, it steers into the turn";
        for (int frame = 0; frame < 10 && manager->Get_Current_State() != CMount::STATE_TURN_POSITIVE; ++frame)
            Frame();
        EXPECT_EQ(manager->Get_Current_State(), CMount::STATE_TURN_POSITIVE);
    }
    mount->StopWeapon();
    brain->Hold_Path(nullptr);
    path->Release();
    mark->Release();
}

// A gear skating on its wheels leans into its turn by the stick it is
// given: to the right under a right turn, back through the middle and to
// the left under a left one.
TEST_F(LeggedUnit, ASkatingGearLeansIntoItsTurn)
{
    Load("Bipeded_Object", "warden");
    Take_Orders();
    CGear *gear = dynamic_cast<CGear *>(unit);
    ASSERT_NE(gear, nullptr);
    ASSERT_TRUE(Reach(GEAR_CONTROL_WALK, GEAR_ANIM_STATE_WALK));
    ASSERT_TRUE(Reach(GEAR_CONTROL_WALK_TO_SKATE, GEAR_ANIM_STATE_SKATE));
    auto skate = [&](float steer, int frames) {
        for (int frame = 0; frame < frames; ++frame) {
            unit->Compute_Movement(steer, 1.0f);
            Frame();
        }
        EXPECT_EQ(manager->Get_Current_State(), GEAR_ANIM_STATE_SKATE) << "still skating";
        return gear->GetGaitBlend();
    };
    EXPECT_GT(skate(1.0f, 10), 0.1f);
    EXPECT_LT(skate(-1.0f, 20), -0.1f);
}

// A gear knocked down by a critical hit gets up again when its pilot
// presses "Stand Up": the get-up plays and the gear stands, its fall over.
// Between the fall and the get-up (two states played once) the script gives
// the get-up its own rate; with neither of its flags the machine had no way
// there and the key did nothing.
TEST_F(LeggedUnit, AGearKnockedDownGetsUpByItsKey)
{
    struct Fall_Case {
        const char *name;
        int control, fallen, getting_up;
    } cases[] = {
        {"on the back", GEAR_CONTROL_FALL_BACK, 25, 26},
        {"on the front", GEAR_CONTROL_FALL_FRONT, 10, 18},
    };
    for (const Fall_Case &c : cases) {
        SCOPED_TRACE(c.name);
        // It lies there a while, as long as its pilot leaves it.
        CGear *gear = Knock_Down(c.control);
        if (!gear)
            return;
        // Played at its own rate, the fall holds its last pose, which the
        // machine reports as its animation finished.
        const int lying = manager->Get_Current_State();
        ASSERT_TRUE(lying == c.fallen || lying == ANIMATION_STATE_FINISHED) << "it lies, in state " << lying;
        Camera_Class camera;
        CInputBinding key("Stand Up");
        gamectrlStandUp = &key;
        key.setValue(1.0f);
        gear->UpdateControls(camera, *Terrain, FRAME_TIME);
        key.setValue(0.0f);
        bool rose = false;
        for (int frame = 0; frame < 120 && manager->Get_Current_State() != 0; ++frame) {
            Frame();
            gear->UpdateControls(camera, *Terrain, FRAME_TIME);
            rose = rose || manager->Get_Current_State() == c.getting_up;
        }
        gamectrlStandUp = nullptr;
        EXPECT_TRUE(rose) << "the get-up played";
        EXPECT_EQ(manager->Get_Current_State(), 0) << "it stands";
        EXPECT_EQ(gear->GetFallState(), 0);
    }
}

// A gear under the computer's orders strides as it goes: sent on foot to a
// point, it walks (or runs) there with its gait, where it once glided in
// its standing pose, the brain's request to move read as a stop.
TEST_F(LeggedUnit, AComputerGearWalksToItsPointWithItsStride)
{
    Load("Bipeded_Object", "warden");
    Take_Orders();
    CGear *gear = dynamic_cast<CGear *>(unit);
    ASSERT_NE(gear, nullptr);
    // On foot (movement mode 5, posture 0), as the squads' tactics set it.
    gear->GetBrain()->posture = 0x50;
    const Vector_3D_Class start = gear->Get_Transform()->Position();
    order_param_union point{};
    point.frame.m[0][0] = start.x;
    point.frame.m[0][1] = start.y;
    point.frame.m[0][2] = start.z - 20.0;
    COrder order(ORDER_MOVE_DIRECT, ORDER_FLAG_POINT, &point, nullptr, nullptr);
    order.status = ORDER_STATUS_NEW;
    int moving = 0, striding = 0, frame = 0;
    for (; frame < 300 && order.status != ORDER_STATUS_DONE; ++frame) {
        const Vector_3D_Class before = gear->Get_Transform()->Position();
        gear->ExecuteOrder(&order, *Terrain, FRAME_TIME);
        Frame();
        const Vector_3D_Class after = gear->Get_Transform()->Position();
        // Past its first second, every frame it covers ground it should
        // stride.
        if (frame >= 20 && std::hypot(after.x - before.x, after.z - before.z) > 0.05) {
            ++moving;
            const int posture = Gear_Posture(manager->Get_Current_State());
            striding += posture == GEAR_ANIM_STATE_WALK || posture == GEAR_ANIM_STATE_RUN;
        }
    }
    EXPECT_EQ(order.status, ORDER_STATUS_DONE) << "it got there";
    ASSERT_GT(moving, 20);
    EXPECT_GE(striding, moving * 9 / 10) << striding << " of " << moving << " frames on the move strode";
}

// A gear under the computer's orders gets up once its fall has played and
// its brain asks it to stand or to move: the script leads the fallen states
// to their get-ups on those requests, as it does on the player's "Stand Up"
// key. It then carries the order out: it stands, or goes on to its point.
TEST_F(LeggedUnit, AComputerGearKnockedDownGetsUpUnderItsOrders)
{
    struct Order_Case {
        const char *name;
        int type, control;
    } cases[] = {
        {"told to stand, on the back", ORDER_STAND, GEAR_CONTROL_FALL_BACK},
        {"told to stand, on the front", ORDER_STAND, GEAR_CONTROL_FALL_FRONT},
        {"walking to a point, on the back", ORDER_MOVE_DIRECT, GEAR_CONTROL_FALL_BACK},
        {"walking to a point, on the front", ORDER_MOVE_DIRECT, GEAR_CONTROL_FALL_FRONT},
    };
    for (const Order_Case &c : cases) {
        SCOPED_TRACE(c.name);
        CGear *gear = Knock_Down(c.control);
        if (!gear)
            return;
        // On foot (movement mode 5, posture 0), as the squads' tactics set it.
        gear->GetBrain()->posture = 0x50;
        const Vector_3D_Class start = gear->Get_Transform()->Position();
        order_param_union point{};
        point.frame.m[0][0] = start.x;
        point.frame.m[0][1] = start.y;
        point.frame.m[0][2] = start.z - 40.0;
        COrder order(c.type, ORDER_FLAG_POINT, &point, nullptr, nullptr);
        order.status = ORDER_STATUS_NEW;
        auto run = [&](int frames, const std::function<bool()> &done) {
            for (int frame = 0; frame < frames && !done(); ++frame) {
                if (order.status != ORDER_STATUS_DONE)
                    gear->ExecuteOrder(&order, *Terrain, FRAME_TIME);
                Frame();
            }
        };
        // The get-up takes under two seconds.
        run(60, [&] { return gear->GetFallState() == 0; });
        EXPECT_EQ(gear->GetFallState(), 0) << "it got up";
        if (c.type == ORDER_STAND) {
            // Up, it holds the get-up's last pose until it is next asked
            // to stand.
            run(40, [] { return false; });
            order.status = ORDER_STATUS_NEW;
            run(20, [&] { return Gear_Posture(manager->Get_Current_State()) == GEAR_ANIM_STATE_STAND; });
            EXPECT_EQ(Gear_Posture(manager->Get_Current_State()), GEAR_ANIM_STATE_STAND);
        } else {
            run(80, [] { return false; });
            const int posture = Gear_Posture(manager->Get_Current_State());
            EXPECT_TRUE(posture == GEAR_ANIM_STATE_WALK || posture == GEAR_ANIM_STATE_RUN) << "posture " << posture;
            EXPECT_GT(start.z - gear->Get_Transform()->Position().z, 1.0) << "it sets off toward its point";
        }
    }
}

// A gear with nothing in its back pack still takes the grenade belt's key
// and picks up a weapon lying at its feet, each by its key pressed for a
// frame: "Throw Grenade" plays the throw, "Pick Up Weapon" takes the weapon
// into the back pack.
TEST_F(LeggedUnit, AGearWithAnEmptyBackPackThrowsAndPicksAWeaponUpByItsKeys)
{
    // The one-handed stance's throw (the gear stands in it with its gun).
    constexpr int THROW_STATE = 22;
    Load("Bipeded_Object", "warden");
    Take_Orders();
    CGear *gear = dynamic_cast<CGear *>(unit);
    ASSERT_NE(gear, nullptr);
    ASSERT_EQ(gear->GetBackPackAmount(), 0);
    ASSERT_GT(gear->GetGrenadeAmount(), 0);
    char name[] = "lying";
    CWeapon *lying = new CWeapon(name, nullptr, nullptr, false);
    lying->Transform = *gear->Get_Transform();
    for (Object_List *list : {Global_Weapon_List, Global_Display_List}) {
        lying->Add_Ref();
        list->Append(lying);
    }
    Camera_Class camera;
    // Presses the key for one frame of the player's controls, then waits
    // (at most two seconds) for what it does.
    auto press = [&](CInputBinding *&control, const char *binding, const std::function<bool()> &done) {
        CInputBinding key(binding);
        control = &key;
        key.setValue(1.0f);
        gear->UpdateControls(camera, *Terrain, FRAME_TIME);
        key.setValue(0.0f);
        bool happened = false;
        for (int frame = 0; frame < 40 && !happened; ++frame) {
            Frame();
            gear->UpdateControls(camera, *Terrain, FRAME_TIME);
            happened = done();
        }
        control = nullptr;
        return happened;
    };
    EXPECT_TRUE(press(gamectrlThrowGrenade, "Throw Grenade",
                      [&] { return manager->Get_Current_State() == THROW_STATE; }))
        << "the throw played";
    for (int frame = 0; frame < 40; ++frame)
        Frame();   // the throw played out
    EXPECT_TRUE(press(gamectrlPickUpWeapon, "Pick Up Weapon", [&] { return gear->GetBackPackAmount() == 1; }))
        << "the weapon went into the back pack";
    EXPECT_EQ(Global_Weapon_List->Find(lying), nullptr) << "it no longer lies about";
    lying->Release();
}

// A gear ordered to a point behind it with the auto-reverse flag backs
// there along the route the planner gives it: it keeps facing the way it
// faced, walks backward and stands within its radius of the point.
TEST_F(LeggedUnit, AGearOrderedToAPointBehindItBacksThere)
{
    Load("Bipeded_Object", "warden");
    Take_Orders();
    // Its nose is -z: the point lies 12 m behind it, a little to its left.
    const Vector_3D_Class start = unit->Get_Transform()->Position();
    const Vector_3D_Class nose = unit->Get_Transform()->Row(2);
    const Vector_3D_Class goal = start + Vector_3D_Class(-1.0, 0.0, 12.0);
    order_param_union point{};
    point.frame.m[0][0] = goal.x;
    point.frame.m[0][1] = goal.y;
    point.frame.m[0][2] = goal.z;
    COrder order(ORDER_MOVETO, ORDER_FLAG_POINT | ORDER_FLAG_AUTO_REVERSE, &point, nullptr, nullptr);
    order.status = ORDER_STATUS_NEW;
    double leastFacing = 1.0;
    int frame = 0;
    for (; frame < 400 && order.status != ORDER_STATUS_DONE; ++frame) {
        unit->ExecuteOrder(&order, *Terrain, FRAME_TIME);
        Frame();
        leastFacing = std::min(leastFacing, unit->Get_Transform()->Row(2).Dot_Product(nose));
    }
    const Vector_3D_Class end = unit->Get_Transform()->Position();
    SCOPED_TRACE(testing::Message() << "frames " << frame << ", ends " << std::hypot(end.x - goal.x, end.z - goal.z)
                                    << " from its point, " << (end - start).Mag() << " from its start");
    EXPECT_NE(order.flags & ORDER_FLAG_BACKWARDS, 0u) << "the point lay behind it";
    EXPECT_EQ(order.status, ORDER_STATUS_DONE);
    EXPECT_LT(std::hypot(end.x - goal.x, end.z - goal.z), unit->Get_bSphere().radius + 2.0);
    EXPECT_GT(leastFacing, 0.9) << "it backed, it did not turn round";
}

}  // namespace legged_animation_test
