// The walking gear in space with hand-worked values: a gear of
// manoeuvrability 0 (thrust gain 3) and radius 1 (mass 100) floating at
// the origin of a space terrain, its physics step, thrusters and orders.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "aisystem/brain/ailib.h"
#include "aisystem/brain/brain.h"
#include "aisystem/brain/order.h"
#include "aisystem/squad/squad.h"
#include "gameobjs/vehicles/vehicle_walker.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/world.h"
#include "render/frame_counter.h"
#include "terrain/collision.h"
#include "terrain/terrain.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_folders.h"
#include "util/fileio.h"
#include "util/mesh_cache.h"
#include "util/processor.h"
#include "util/timers.h"

namespace walker_space_test {

namespace {

constexpr double K = 3.0;   // 0.25 M + 3

class Space_Gear : public CGear {
public:
    Space_Gear() : CGear(Name(), false, nullptr, nullptr, nullptr)
    {
        manoeuvrability = 0;
        movement1 = 6;   // 10.008 m/s
        Set_Walker_Physics();
        groundContact = false;
        surfaceContact = false;
        collisionFlag = 0;
    }
    static char *Name()
    {
        static char name[] = "spacer";
        return name;
    }
    double Mass() const { return Physics_Core.mass; }
    Vector_3D_Class &Velocity() { return Physics_Core.velocity; }
    Vector_3D_Class &Thruster() { return thruster; }
    Vector_3D_Class &Roll_Thruster() { return rollThruster; }
    double Release_Time() const { return magneticReleaseTime; }
    // Standing on a floor under its feet, facing up.
    void Touch_Surface()
    {
        surfaceContact = true;
        groundPlane.Normal = Vector_3D_Class(0.0, 1.0, 0.0);
        groundPoint = Transform.Position();
    }
    void Set_Ground_Contact(bool on) { groundContact = on; }
    // The largest turn of a frame (the frame step works it out in play).
    void Set_Aim_Step(float step) { maxTurnStep = step; }
};

class WalkerSpace : public ::testing::Test {
protected:
    void SetUp() override
    {
        init_rsqrt_table();
        saved = Terrain;
        space.DefaultMap(true);
        Terrain = &space;
    }
    void TearDown() override { Terrain = saved; }

    CTerrain space;
    CTerrain *saved = nullptr;
};

order_param_union Space_Point(double x, double y, double z)
{
    order_param_union u{};
    u.frame.m[0][0] = x;
    u.frame.m[0][1] = y;
    u.frame.m[0][2] = z;
    return u;
}

}  // namespace

TEST_F(WalkerSpace, AQuarterSecondFrameIntegratesATenthButFloatsAQuarter)
{
    ASSERT_TRUE(Terrain->Is_Space());
    Space_Gear gear;
    gear.Thruster() = Vector_3D_Class(0.0, 0.0, 1.0);
    gear.SpacePhysicsLoop(0.25);
    // Thrust -K m along z over 0.1 s.
    EXPECT_NEAR(gear.Velocity().z, -K * 0.1, 1e-9);
    EXPECT_DOUBLE_EQ(gear.GetFreeFloatTime(), 0.25);
    gear.SpacePhysicsLoop(0.25);
    EXPECT_DOUBLE_EQ(gear.GetFreeFloatTime(), 0.5);
    // The physics record tells the AI the same.
    EXPECT_DOUBLE_EQ(gear.GetVehiclePhysicsModel()->contactTime, 0.5);
    EXPECT_FALSE(gear.GetVehiclePhysicsModel()->contact[1]);
    // Touching something resets the clock.
    gear.Touch_Surface();
    gear.Thruster() = Vector_3D_Class(0.0, 0.0, 0.0);
    gear.SpacePhysicsLoop(0.05);
    EXPECT_EQ(gear.GetFreeFloatTime(), 0.0);
    EXPECT_EQ(gear.GetVehiclePhysicsModel()->contactTime, 0.0);
    EXPECT_TRUE(gear.GetVehiclePhysicsModel()->contact[1]);
}

TEST_F(WalkerSpace, ASmallSteerIsNoYawTorqueButADemandWithoutJets)
{
    Space_Gear gear;
    Vector_3D_Class f, t;
    gear.CalculateSpaceControlForces(f, t, 0.04, 0.0, 0.1);
    EXPECT_EQ(t.y, 0.0);
    EXPECT_DOUBLE_EQ(gear.Roll_Thruster().y, 0.04);
    gear.ActuateThrusters(gear.Thruster(), gear.Roll_Thruster(), 0.1);
    EXPECT_EQ(gear.GetThrusterJetCount(), 0);
    // Past the dead zone: yaw torque G Iy s (G = 25); past 0.2 two yaw jets.
    gear.CalculateSpaceControlForces(f, t, 0.5, 0.0, 0.1);
    EXPECT_NEAR(t.y, 25.0 * gear.GetVehiclePhysicsModel()->inertia.y * 0.5, 1e-9);
    gear.ActuateThrusters(gear.Thruster(), gear.Roll_Thruster(), 0.1);
    EXPECT_EQ(gear.GetThrusterJetCount(), 2);
    // On a surface the stick walks it and asks no rotation.
    gear.Set_Ground_Contact(true);
    gear.CalculateSpaceControlForces(f, t, 0.5, 1.0, 0.1);
    EXPECT_NEAR(f.z, -20.0 * gear.Mass(), 1e-9);
    EXPECT_EQ(gear.Roll_Thruster().y, 0.0);
}

TEST_F(WalkerSpace, ForwardThrustDampsTheDriftAcross)
{
    Space_Gear gear;
    gear.Velocity() = Vector_3D_Class(2.0, 1.0, 0.0);
    gear.Thruster() = Vector_3D_Class(0.0, 0.0, 1.0);
    Vector_3D_Class f;
    gear.CalculateThrusterForces(f);
    const double m = gear.Mass();
    EXPECT_NEAR(f.x, -K * m * 2.0, 1e-9);
    EXPECT_NEAR(f.y, -K * m * 1.0, 1e-9);
    EXPECT_NEAR(f.z, -K * m, 1e-9);
    // Sideways thrust alone leaves the drift alone; none at all, no force.
    gear.Thruster() = Vector_3D_Class(1.0, 0.0, 0.0);
    gear.CalculateThrusterForces(f);
    EXPECT_NEAR(f.x, -K * m, 1e-9);
    EXPECT_EQ(f.y, 0.0);
    gear.Thruster() = Vector_3D_Class(0.0, 0.0, 0.0);
    gear.CalculateThrusterForces(f);
    EXPECT_EQ(f.Mag(), 0.0);
}

TEST_F(WalkerSpace, TheBootsHoldOnlyOnceTheReleaseTimerHasRunOut)
{
    Space_Gear gear;
    gear.Touch_Surface();
    gear.SetMagneticReleaseTime(0.25);
    Vector_3D_Class f;
    for (int step = 0; step < 2; ++step) {
        gear.SpacePhysicsLoop(0.1);
        gear.Touch_Surface();
        gear.CalculateMagneticForces(f);
        EXPECT_EQ(f.Mag(), 0.0) << "released, " << gear.Release_Time() << " s left";
    }
    gear.SpacePhysicsLoop(0.1);
    EXPECT_LE(gear.Release_Time(), 0.0);
    gear.Touch_Surface();
    gear.CalculateMagneticForces(f);
    EXPECT_GT(f.Mag(), 0.0);
}

// The AI's space tactics keep a unit afloat through the physics record's
// free-flight time: while it lasts the boots pull nothing, and it runs down
// with the frames (1e30 lasts until a tactic says otherwise).
TEST_F(WalkerSpace, TheBootsHoldNothingWhileATacticKeepsTheGearAfloat)
{
    Space_Gear held, afloat, kept;
    afloat.GetVehiclePhysicsModel()->freeFlightTime = 0.3;
    kept.GetVehiclePhysicsModel()->freeFlightTime = 1e30;
    for (Space_Gear *gear : {&held, &afloat, &kept}) {
        gear->Touch_Surface();
        gear->SpacePhysicsLoop(0.25);
    }
    EXPECT_LT(held.Velocity().y, 0.0) << "the boots pull the gear onto the surface";
    EXPECT_GT(afloat.Velocity().y, held.Velocity().y);
    EXPECT_EQ(afloat.Velocity().y, kept.Velocity().y);
    EXPECT_NEAR(afloat.GetVehiclePhysicsModel()->freeFlightTime, 0.05, 1e-12);
    EXPECT_EQ(kept.GetVehiclePhysicsModel()->freeFlightTime, 1e30);
    // Run out, the boots hold again.
    afloat.Touch_Surface();
    const double before = afloat.Velocity().y;
    afloat.SpacePhysicsLoop(0.25);
    EXPECT_LE(afloat.GetVehiclePhysicsModel()->freeFlightTime, 0.0);
    EXPECT_LT(afloat.Velocity().y, before);
}

TEST_F(WalkerSpace, ASlowDriftWithoutInputsStopsDead)
{
    Space_Gear gear;
    gear.Velocity() = Vector_3D_Class(0.04, 0.0, 0.0);
    gear.SpacePhysicsLoop(0.05);
    EXPECT_EQ(gear.Velocity().Mag(), 0.0);
}

TEST_F(WalkerSpace, TheThrusterSoundStartsOnceAndStopsWhenTheDemandEnds)
{
    Space_Gear gear;
    gear.Thruster() = Vector_3D_Class(0.0, 0.0, 1.0);
    gear.SpacePhysicsLoop(0.05);
    EXPECT_TRUE(gear.IsThrusterSoundOn());
    EXPECT_EQ(gear.GetThrusterJetCount(), 2);
    gear.SpacePhysicsLoop(0.05);
    EXPECT_TRUE(gear.IsThrusterSoundOn());
    gear.Thruster() = Vector_3D_Class(0.0, 0.0, 0.0);
    gear.Roll_Thruster() = Vector_3D_Class(0.0, 0.0, 0.0);
    gear.Compute_Movement(0.0f, 0.0f);
    gear.SpacePhysicsLoop(0.05);
    EXPECT_FALSE(gear.IsThrusterSoundOn());
    EXPECT_EQ(gear.GetThrusterJetCount(), 0);
}

// --- Orders ----------------------------------------------------------------------------

TEST_F(WalkerSpace, ALandingCloserThanAStepSnapsOntoThePose)
{
    Space_Gear gear;
    ASSERT_NE(gear.GetBrain(), nullptr);
    gear.GetBrain()->speed_factor = 0.0f;   // no speed share
    order_param_union near{};
    near.frame.m[0][0] = 1.0;   // identity rotation ...
    near.frame.m[1][1] = 1.0;
    near.frame.m[2][2] = 1.0;
    near.frame.p[0] = 0.5;      // ... half a unit along x
    COrder land(ORDER_SPACE_LAND, 0, &near, nullptr, nullptr);
    land.status = ORDER_STATUS_NEW;
    gear.ExecuteOrder(&land, *Terrain, 0.1);
    EXPECT_EQ(land.status, ORDER_STATUS_RUNNING);
    // Speed share 0: the step falls back to dt, 0.1 a frame.
    gear.ExecuteOrder(&land, *Terrain, 0.1);
    EXPECT_NEAR(gear.Get_Transform()->p[0], 0.1, 1e-9);
    for (int i = 0; i < 3; ++i)
        gear.ExecuteOrder(&land, *Terrain, 0.1);
    EXPECT_EQ(land.status, ORDER_STATUS_RUNNING);
    gear.ExecuteOrder(&land, *Terrain, 0.1);   // 0.1 left: snaps
    EXPECT_EQ(land.status, ORDER_STATUS_DONE);
    EXPECT_EQ(gear.Get_Transform()->p[0], 0.5);
    EXPECT_EQ(gear.GetBrain()->landing[0], 1) << "it keeps the pose it landed on";
}

// A landing moves at the brain's speed fraction of the top speed, the share
// a script's speed setting gives (not the engagement mode's stick).
TEST_F(WalkerSpace, ALandingMovesAtTheBrainsSpeedFraction)
{
    Space_Gear gear;
    ASSERT_NE(gear.GetBrain(), nullptr);
    gear.GetBrain()->speed_factor = 0.5f;
    order_param_union far{};
    far.frame.m[0][0] = far.frame.m[1][1] = far.frame.m[2][2] = 1.0;
    far.frame.p[0] = 100.0;
    COrder land(ORDER_SPACE_LAND, 0, &far, nullptr, nullptr);
    land.status = ORDER_STATUS_NEW;
    gear.ExecuteOrder(&land, *Terrain, 0.1);
    gear.ExecuteOrder(&land, *Terrain, 0.1);
    EXPECT_NEAR(gear.Get_Transform()->p[0], 0.1 * 0.5 * gear.GetMaxSpeed(), 1e-5);
}

TEST_F(WalkerSpace, AFloatingTurnStopsOnceTheTargetIsWithinARightAngle)
{
    Space_Gear gear;
    gear.Set_Aim_Step(0.05f);
    // 100 degrees off the forward axis (-z), toward +x.
    const double a = 100.0 * 3.14159265358979 / 180.0;
    order_param_union p = Space_Point(100.0 * std::sin(a), 0.0, -100.0 * std::cos(a));
    COrder turn(ORDER_SPACE_TURNTO, 0, &p, nullptr, nullptr);
    turn.status = ORDER_STATUS_NEW;
    int calls = 0;
    while (turn.status != ORDER_STATUS_DONE && calls < 200) {
        gear.ExecuteOrder(&turn, *Terrain, 0.05);
        ++calls;
    }
    ASSERT_EQ(turn.status, ORDER_STATUS_DONE);
    EXPECT_GT(calls, 2) << "it turned first";
    const Vector_3D_Class target(p.frame.m[0][0], 0.0, p.frame.m[0][2]);
    const Vector_3D_Class nose = -1.0 * gear.Get_Transform()->Row(2);
    const double cosine = nose.Dot_Product(target) / target.Mag();
    EXPECT_GT(cosine, -0.2) << "within about a right angle";
    EXPECT_LT(cosine, 0.5) << "and no further";
}

TEST_F(WalkerSpace, ATrackWithNoTimeRunsOneFrameAfterItsFirst)
{
    Space_Gear gear, other;
    order_param_union who{};
    who.p = &other;
    COrder track(ORDER_SPACE_TRACK, ORDER_FLAG_UNIT, &who, nullptr, nullptr);
    track.status = ORDER_STATUS_NEW;
    track.time = 0.0;
    gear.ExecuteOrder(&track, *Terrain, 0.05);
    EXPECT_EQ(track.status, ORDER_STATUS_RUNNING);
    gear.ExecuteOrder(&track, *Terrain, 0.05);
    EXPECT_EQ(track.status, ORDER_STATUS_DONE);
    EXPECT_EQ(gear.GetBrain()->weapons_target, &other);
}

TEST_F(WalkerSpace, ASpaceMoveHoldsWhileItsPathIsSolvedAndEndsHeldWhenItIsOver)
{
    Space_Gear gear;
    COrder invalid(ORDER_SPACE_MOVETO, 0, nullptr, nullptr, nullptr);
    invalid.status = ORDER_STATUS_NEW;
    gear.ExecuteOrder(&invalid, *Terrain, 0.05);
    EXPECT_EQ(invalid.status, ORDER_STATUS_DONE) << "neither a point, a pose nor a unit";

    order_param_union far = Space_Point(50.0, 10.0, -50.0);
    COrder move(ORDER_SPACE_MOVETO, ORDER_FLAG_POINT | ORDER_FLAG_REPORT_PATH, &far, nullptr, nullptr);
    move.status = ORDER_STATUS_NEW;
    gear.ExecuteOrder(&move, *Terrain, 0.05);
    EXPECT_EQ(move.status, ORDER_STATUS_RUNNING);
    CPath *path = gear.GetBrain()->path;
    ASSERT_NE(path, nullptr);
    EXPECT_TRUE(gear.IsPositionLocked());
    // The test holds the path in its search, whatever the planner made of
    // the request meanwhile.
    path->status = PATH_WAITING;
    gear.ExecuteOrder(&move, *Terrain, 0.05);   // still being solved
    EXPECT_EQ(move.status, ORDER_STATUS_RUNNING);
    EXPECT_TRUE(gear.IsPositionLocked());
    EXPECT_FALSE(gear.IsFiringWeapon());
    path->status = PATH_PURGED;   // neither solving nor ready: over
    gear.ExecuteOrder(&move, *Terrain, 0.05);
    EXPECT_EQ(move.status, ORDER_STATUS_DONE);
    EXPECT_TRUE(gear.IsPositionLocked());
    EXPECT_EQ(gear.GetBrain()->status_bits & 0x6, 0x2);
}

// --- A space world -----------------------------------------------------------------------

namespace {

std::string Space_Data(const std::string &name)
{
    std::ifstream in(std::string(MT7_BUILD_DATA_DIR) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A world without a terrain is a space mission: a hull of plating whose
// deck is at height 0, a gear floating half a unit above it.
class SpaceWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(getcwd(saved, sizeof saved), saved);
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        init_rsqrt_table();
        // Files are read from here, whatever folder a test before set.
        Set_Path("");
        Install_Entity_Collision_Hooks();
        for (const char *name : {"mstrgear.bin", "mstrwpns.bin"})
            dir.write(name, Space_Data(name));
        for (const char *name : {"warden", "hull"}) {
            dir.write(name, Space_Data(std::string("objects/") + name));
            dir.write(std::string(name) + ".m", Space_Data(std::string("objects/") + name + ".m"));
        }
        dir.write("space.wld",
                  "Sky_File { Geometry: dome.x }\n"
                  "Object_Header { Object_definition_file { Building_Object hull No_Team }\n"
                  "  Object_World_State { Object_position: 0.0; 0.0; 0.0; Object_Rotation: 0.0; 0.0; 0.0; } }\n"
                  "Object_Header { Object_definition_file { Bipeded_Object warden Team_2 }\n"
                  "  Object_World_State { Object_position: 0.0; 0.5; 0.0; Object_Rotation: 0.0; 0.0; 0.0; } }\n");
        // Each frame one fixed step, taken at once: the frames are not
        // paced to the clock as the game's are (Update_Timer_Uncapped).
        Timer.Set_Time_Mode(0.05);
        Timer.Reset();
        Mesh_Cache = new Mesh_Cache_Class;
        config = new CConfiguration;
        config->SetWorldFileName("space.wld");
        MT7DRIVERS drivers = {nullptr, nullptr, config};
        world = new CWorld("space.wld", &drivers, nullptr);
        World = world;
        ASSERT_EQ(world->Load_Scene(), 1);
        for (Object_Class **o = Global_Entity_List->Begin(); o; o = Global_Entity_List->Next())
            if (auto *g = dynamic_cast<CGear *>(*o))
                gear = g;
        ASSERT_NE(gear, nullptr);
    }
    void TearDown() override
    {
        if (world) {
            world->Destroy_Scene();
            delete world;
        }
        World = nullptr;
        delete Mesh_Cache;
        Mesh_Cache = nullptr;
        Reset_Collision_Hooks();
        config->Release();
        Timer.Set_Time_Mode();
        EXPECT_EQ(chdir(saved), 0);
    }
    // Frames of the world with the gear's stick held; each a drawn frame
    // (the collision pass tests a resting hull once a drawn frame).
    void Run(int frames, float throttle)
    {
        for (int frame = 0; frame < frames; ++frame) {
            gear->Compute_Movement(0.0f, throttle);
            Timer.Update_Timer_Uncapped();
            world->Game_Loop();
            ++FrameCounter;
        }
    }

    Temp_Dir dir;
    char saved[4096];
    CConfiguration *config = nullptr;
    CWorld *world = nullptr;
    CGear *gear = nullptr;
};

}  // namespace

TEST_F(SpaceWorld, AGearAboveAHullIsPulledOntoItAndWalksIt)
{
    ASSERT_NE(Terrain, nullptr);
    EXPECT_TRUE(Terrain->Is_Space()) << "no terrain file: space";
    // The boots pull it down onto the deck.
    Run(40, 0.0f);
    EXPECT_TRUE(gear->Get_GroundContact());
    EXPECT_NEAR(gear->Get_Transform()->p[1], 0.0, 0.3);
    EXPECT_EQ(gear->GetFreeFloatTime(), 0.0);
    // Forward walks it along the deck, on it.
    const double z = gear->Get_Transform()->p[2];
    Run(40, 1.0f);
    EXPECT_LT(gear->Get_Transform()->p[2], z - 1.0);
    EXPECT_NEAR(gear->Get_Transform()->p[1], 0.0, 0.3);
    EXPECT_TRUE(gear->Get_GroundContact());
}

}  // namespace walker_space_test

namespace walker_space_test {

// The AI's quick move in space: the gear is set moving toward the point at
// the share of its top speed, through its physics (it does not jump there).
TEST_F(WalkerSpace, AQuickMoveSetsTheGearMovingRatherThanMovingIt)
{
    Space_Gear gear;
    const Vector_3D_Class start = gear.Get_Transform()->Position();
    Vector_3D_Class goal = start + Vector_3D_Class(30.0, 0.0, -40.0);
    gear.QuickMove2(goal, 0.5f, true);
    const Vector_3D_Class after = gear.Get_Transform()->Position();
    EXPECT_EQ(after.x, start.x);
    EXPECT_EQ(after.z, start.z);
    const double v = 0.5 * gear.GetMaxSpeed();
    EXPECT_NEAR(gear.Velocity().x, 0.6 * v, 1e-9);
    EXPECT_NEAR(gear.Velocity().z, -0.8 * v, 1e-9);
}

// The orientation slerped toward the target's by t, the position kept; the
// answer is the cosine between the two backward axes.
TEST(WalkerTurn, TheTurnToATargetSlerpsAndAnswersTheCosineOfTheBackAxes)
{
    const Matrix_3D_Class target(1.5707963267948966, 0.0, 0.0, Vector_3D_Class(5, 6, 7));
    struct {
        double t, cosine;
    } cases[] = {{0.0, 0.0}, {0.5, std::sqrt(0.5)}, {1.0, 1.0}};
    for (auto c : cases) {
        Matrix_3D_Class m(0.0, 0.0, 0.0, Vector_3D_Class(1, 2, 3));
        Matrix_3D_Class goal = target;
        EXPECT_NEAR(BIPED_turn2target2(m, goal, c.t), c.cosine, 1e-6) << c.t;
        EXPECT_EQ(m.p[0], 1.0);
        EXPECT_EQ(m.p[1], 2.0);
        EXPECT_EQ(m.p[2], 3.0);
    }
}

}  // namespace walker_space_test
