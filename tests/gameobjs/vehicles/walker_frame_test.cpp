// The walking gear's frame around its ground step, with hand-worked values:
// the pass after the collisions (locks, the downed gear, the brain's
// reference), the terms the space step takes from the walker, the figures
// kept for repair, the animation slots, the landing's camera shake, the
// brain stepped after the physics, and the player's keys walking and
// turning the gear through the game's bindings.
#include <gtest/gtest.h>
#include <SDL.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "aisystem/brain/brain.h"
#include "cockpit/input_system.h"
#include "cockpit/instruments.h"
#include "gameobjs/vehicles/vehicle_walker.h"
#include "gameobjs/weapons/damage.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/engine_links.h"
#include "gameobjs/vehicles/gear_animations.h"
#include "models/anim_manager.h"
#include "models/walkable.h"
#include "util/fileio.h"
#include "util/timers.h"
#include "gameobjs/world/world.h"
#include "math3d/animatn.h"
#include "math3d/env_vibration.h"
#include "render/camera.h"
#include "terrain/terrain.h"
#include "util/processor.h"

#include "tests/support/test_folders.h"

namespace walker_frame_test {

namespace {

// A gear of manoeuvrability 0 and radius 1 (mass 100) standing at the origin
// on flat ground, its state open to the test.
class Frame_Gear : public CGear {
public:
    explicit Frame_Gear(bool user) : CGear(Name(), user, nullptr, nullptr, nullptr)
    {
        manoeuvrability = 0;
        movement1 = 6;
        Set_Walker_Physics();
        groundContact = true;
        groundHeight = 0.0;
    }
    static char *Name()
    {
        static char name[] = "frame";
        return name;
    }
    void Place(double x, double y, double z)
    {
        Transform.p[0] = x;
        Transform.p[1] = y;
        Transform.p[2] = z;
        Physics_Core.transform = Transform;
        Physics_Core.inverseTransform = Transform.Inverse();
    }
    Vector_3D_Class &Velocity() { return Physics_Core.velocity; }
    void Set_Downed(bool on) { injured = on ? 1 : 0; }
    void Set_Push_Back(bool on) { pushBackActive = on; }
    void Set_Surface_Contact(bool on) { surfaceContact = on; }
    void Set_Ground_Normal(const Vector_3D_Class &n) { groundPlane.Normal = n; }
    void Set_Ground_Point(const Vector_3D_Class &p) { groundPoint = p; }
    void Set_Ground_Contact(bool on) { groundContact = on; }
    void Set_Figures(int s, int f, int a, int z, int m, int m1, int m2)
    {
        sensors = s;
        fireControl = f;
        armor = a;
        size = z;
        manoeuvrability = m;
        movement1 = m1;
        movement2 = m2;
        perksFlaws[0] = 0x11;
        perksFlaws[1] = 0x22;
    }
    uint32_t Perks_Kept(int i) const { return perksBackup[i]; }
    // A flag dropped here keeps the gear from taking it again until it has
    // walked out of the radius; the pick-up check clears the mark then.
    void Mark_Flag_Drop(double radius2) { flagDropRadius2 = radius2; }
    double Flag_Drop_Radius2() const { return flagDropRadius2; }
    void Set_Frame_Movement(double x, double y, double z)
    {
        Movement.p[0] = x;
        Movement.p[1] = y;
        Movement.p[2] = z;
    }
    using Biped_Gear_Class::Set_Walker_Physics;
};

// A brain panel that keeps where its unit stood when it was stepped.
class Recording_Panel : public CInstrumentManager {
public:
    Recording_Panel() : CInstrumentManager(nullptr, nullptr) {}
    void Simulate(Matrix_3D_Class &m, double dt) override
    {
        seen = m.Position();
        CInstrumentManager::Simulate(m, dt);
    }
    Vector_3D_Class seen{1e9, 1e9, 1e9};
};

struct Gear_Deleter {
    void operator()(Frame_Gear *g) const { g->Release(); }
};
using Gear_Ptr = std::unique_ptr<Frame_Gear, Gear_Deleter>;

class WalkerFrame : public ::testing::Test {
protected:
    void SetUp() override { init_rsqrt_table(); }
};

ANIMATION_DATA *Two_Frames(const char *label)
{
    ROTATION_KEY_FRAME r[2] = {{0, 1, 0, 0, 0}, {1, 1, 0, 0, 0}};
    TRANSLATION_KEY_FRAME t[2] = {{0, 0, 0, 0}, {1, 0, 0, 0}};
    std::string name = label;
    return new ANIMATION_DATA(&name[0], 2, r, 2, t, false, 1, 1, 1);
}

}  // namespace

// Held in place: the user's gear on all three axes, an AI gear across the
// ground only (its height stays its own).
TEST_F(WalkerFrame, ALockedGearStaysWhereItIsHeld)
{
    for (bool user : {true, false}) {
        Gear_Ptr gear(new Frame_Gear(user));
        Vector_3D_Class held(5.0, 3.0, 7.0);
        gear->LockPosition(held);
        gear->Place(6.0, 9.0, 8.0);
        gear->PostSimulate(0.1);
        const Matrix_3D_Class &m = *gear->Get_Transform();
        EXPECT_EQ(m.p[0], 5.0) << user;
        EXPECT_EQ(m.p[1], user ? 3.0 : 9.0) << user;
        EXPECT_EQ(m.p[2], 7.0) << user;
    }
}

// In a multiplayer game only the network holds a gear: a lock of its own
// is let go; a lock the network set stays.
TEST_F(WalkerFrame, InMultiplayerOnlyTheNetworkHoldsAGear)
{
    CConfiguration *saved = Global_Config;
    CConfiguration config;
    config.SetMultiPlayer(true);
    Global_Config = &config;
    Gear_Ptr own(new Frame_Gear(false));
    Vector_3D_Class here(1.0, 0.0, 1.0);
    own->LockPosition(here);
    own->PostSimulate(0.1);
    EXPECT_FALSE(own->IsPositionLocked());
    Gear_Ptr held(new Frame_Gear(false));
    held->NetworkLockPlayer();
    held->PostSimulate(0.1);
    EXPECT_TRUE(held->IsPositionLocked());
    Global_Config = saved;
}

// A downed gear stops and lies on the point it went down on (going down
// locks it there), even after a move order still queued let the lock go and
// the order's throttle carried it on.
TEST_F(WalkerFrame, ADownedGearLiesWhereItWentDown)
{
    Gear_Ptr gear(new Frame_Gear(false));
    Vector_3D_Class fell(2.0, 0.5, 2.0);
    gear->Set_Downed(true);
    gear->LockPosition(fell);
    gear->UnLockPosition();
    gear->Place(3.0, 0.0, 1.0);
    gear->Velocity() = Vector_3D_Class(1.0, 0.0, -3.0);
    gear->PostSimulate(0.1);
    EXPECT_EQ(gear->Velocity().Mag(), 0.0);
    const Matrix_3D_Class &m = *gear->Get_Transform();
    EXPECT_EQ(m.p[0], 2.0);
    EXPECT_EQ(m.p[1], 0.5);
    EXPECT_EQ(m.p[2], 2.0);
}

// The user's gear marks where it stands, for the brain and as the point a
// push-back pulls to; while pushed back the mark stays.
TEST_F(WalkerFrame, TheUsersGearMarksWhereItStandsUnlessPushedBack)
{
    Gear_Ptr gear(new Frame_Gear(true));
    ASSERT_NE(gear->GetBrain(), nullptr);
    gear->Place(4.0, 0.0, -6.0);
    gear->PostSimulate(0.1);
    EXPECT_EQ(gear->GetBrain()->home_frame.p[0], 4.0);
    EXPECT_EQ(gear->GetBrain()->home_frame.p[2], -6.0);
    EXPECT_EQ(gear->Push_Back_Point().x, 4.0);
    gear->Set_Push_Back(true);
    gear->Place(9.0, 0.0, -6.0);
    gear->PostSimulate(0.1);
    EXPECT_EQ(gear->GetBrain()->home_frame.p[0], 4.0);
    EXPECT_EQ(gear->Push_Back_Point().x, 4.0);
    Gear_Ptr ai(new Frame_Gear(false));
    ai->GetBrain()->home_frame.p[0] = -1.0;
    ai->Place(3.0, 0.0, 0.0);
    ai->PostSimulate(0.1);
    EXPECT_EQ(ai->GetBrain()->home_frame.p[0], -1.0) << "an AI gear's reference is its brain's own";
}

// A gear built away from where it joins the world, pushed back before its
// first frame (it joined on ground out of bounds), is pulled toward where
// it joined, never toward where it was built.
TEST_F(WalkerFrame, APushBackPullsTowardWhereTheGearJoinedTheWorld)
{
    Gear_Ptr gear(new Frame_Gear(true));
    gear->Place(500.0, 0.0, 500.0);
    {
        CBrain_Manager_Class manager;
        manager.AddEntity(gear.get());
    }
    EXPECT_EQ(gear->Push_Back_Point().x, 500.0);
    EXPECT_EQ(gear->Push_Back_Point().z, 500.0);
    gear->Place(520.0, 0.0, 500.0);
    gear->Set_Push_Back(true);
    Vector_3D_Class pull(0, 0, 0);
    for (int frame = 0; frame < 2; ++frame)   // the pull grows from nothing with its clock
        gear->CalculatePushBackForce(pull, 0.1);
    EXPECT_LT(pull.x, 0.0) << "back west toward where it joined";
    EXPECT_EQ(pull.z, 0.0) << "not toward where it was built";
    // Back in bounds, the user's gear marks where it stands once more.
    gear->Set_Push_Back(false);
    gear->PostSimulate(0.1);
    EXPECT_EQ(gear->Push_Back_Point().x, 520.0);
}

// In contact, the surface holds the gear with its weight along the normal
// (m g = 2000); released magnets, no contact, or a normal longer than 1.1
// hold nothing.
TEST_F(WalkerFrame, MagnetsHoldTheGearOnItsSurface)
{
    Gear_Ptr gear(new Frame_Gear(false));
    struct Case {
        bool contact;
        double release;
        Vector_3D_Class normal;
        Vector_3D_Class force;
    } cases[] = {
        {true, 0.0, {0, 1, 0}, {0, -2000, 0}},
        {true, 0.0, {0.6, 0.8, 0}, {-1200, -1600, 0}},
        {true, 0.5, {0, 1, 0}, {0, 0, 0}},
        {false, 0.0, {0, 1, 0}, {0, 0, 0}},
        {true, 0.0, {0, 1.2, 0}, {0, 0, 0}},
    };
    for (const Case &c : cases) {
        gear->Set_Surface_Contact(c.contact);
        gear->SetMagneticReleaseTime(c.release);
        gear->Set_Ground_Normal(c.normal);
        Vector_3D_Class f(7, 7, 7);
        gear->CalculateMagneticForces(f);
        EXPECT_NEAR(f.x, c.force.x, 1e-9);
        EXPECT_NEAR(f.y, c.force.y, 1e-9);
        EXPECT_NEAR(f.z, c.force.z, 1e-9);
    }
}

// The space step's other terms: the stabilising torque turns the gear's up
// axis toward the surface normal with gain 100 x inertia; the surface
// contact lifts a gear whose contact point lies above its origin and lets go
// of one more than 1 m above its surface.
TEST_F(WalkerFrame, SpaceContactTermsStandTheGearOnItsSurface)
{
    Gear_Ptr gear(new Frame_Gear(false));
    gear->Set_Surface_Contact(true);
    Vector_3D_Class t;
    gear->CalculateStabilizingForces(t, Vector_3D_Class(0.1, 0.99, 0.2));
    EXPECT_NEAR(t.z, -100 * 100 * 0.1, 1e-9);
    EXPECT_NEAR(t.x, -100 * 100 * 0.2, 1e-9);
    EXPECT_EQ(t.y, 0.0);

    gear->Set_Ground_Point(Vector_3D_Class(0.0, 0.25, 0.0));
    gear->Velocity() = Vector_3D_Class(0.0, -3.0, 1.0);
    gear->Set_Ground_Contact(false);
    Vector_3D_Class f;
    gear->CalculateSurfaceContactForces(f);
    EXPECT_EQ(f.Mag(), 0.0);
    EXPECT_NEAR(gear->Get_Transform()->p[1], 0.25, 1e-12);
    EXPECT_EQ(gear->Velocity().y, 0.0) << "the speed into the surface goes";
    EXPECT_EQ(gear->Velocity().z, 1.0);
    EXPECT_TRUE(gear->Get_GroundContact());
    gear->Place(0.0, 2.0, 0.0);
    gear->CalculateSurfaceContactForces(f);
    EXPECT_FALSE(gear->Get_GroundContact());
    gear->Set_Surface_Contact(false);
    gear->Set_Ground_Contact(true);
    gear->CalculateSurfaceContactForces(f);
    EXPECT_FALSE(gear->Get_GroundContact());
}

// Built, the gear keeps its figures (and perks and flaws) for repair to
// restore.
TEST_F(WalkerFrame, TheBuiltGearKeepsItsFigures)
{
    Gear_Ptr gear(new Frame_Gear(false));
    gear->Set_Figures(3, 4, 50, 2, -1, 6, 8);
    gear->Set_Walker_Physics();
    const int32_t *kept = gear->GetStatsBackup();
    ASSERT_NE(kept, nullptr);
    const int32_t expected[7] = {3, 4, 50, 2, -1, 6, 8};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(kept[i], expected[i]) << i;
    EXPECT_EQ(gear->Perks_Kept(0), 0x11u);
    EXPECT_EQ(gear->Perks_Kept(1), 0x22u);
    EXPECT_EQ(gear->GetMaxManoeuvrability(), -1);
}

// A slot holds its animation with a reference of its own, gives it back
// when replaced, when the gear is built again and when it goes; slots out
// of range keep nothing.
TEST_F(WalkerFrame, AnimationSlotsHoldTheirOwnReferences)
{
    ANIMATION_DATA *a = Two_Frames("a"), *b = Two_Frames("b");
    {
        Gear_Ptr gear(new Frame_Gear(false));
        gear->Keep_Animation(0, a);
        gear->Keep_Animation(48, b);
        gear->Keep_Animation(49, a);
        gear->Keep_Animation(-1, a);
        EXPECT_EQ(a->Get_Ref_Count(), 2);
        EXPECT_EQ(b->Get_Ref_Count(), 2);
        EXPECT_EQ(gear->Kept_Animation(0), a);
        EXPECT_EQ(gear->Kept_Animation(49), nullptr);
        gear->Keep_Animation(0, b);
        EXPECT_EQ(a->Get_Ref_Count(), 1);
        EXPECT_EQ(b->Get_Ref_Count(), 3);
        gear->Set_Walker_Physics();
        EXPECT_EQ(b->Get_Ref_Count(), 1);
        EXPECT_EQ(gear->Kept_Animation(48), nullptr);
        gear->Keep_Animation(5, a);
    }
    EXPECT_EQ(a->Get_Ref_Count(), 1) << "the gear gave its reference back";
    a->Release();
    b->Release();
}

// The user's gear landing shakes the camera up and down (amplitude 0.01,
// from the start of its cycle) while shaking is on; an AI gear's landing
// does not.
TEST_F(WalkerFrame, TheUsersLandingShakesTheCamera)
{
    Camera_Class camera;   // a bare camera: its shakes are the test's
    camera.InitVibrations();
    Camera_Class *saved = Global_Camera;
    Global_Camera = &camera;
    CVibration *shake = camera.Shake_Y->Vibration;
    struct Case {
        bool user, shaking, started;
    } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
    for (const Case &c : cases) {
        shake->Stop();
        shake->SetAmplitude(0.5);
        ApplyCameraVibration = c.shaking;
        Gear_Ptr gear(new Frame_Gear(c.user));
        gear->CreateLandingEffect();
        EXPECT_EQ(shake->Started(), c.started) << c.user << c.shaking;
        if (c.started) {
            EXPECT_EQ(shake->GetAmplitude(), 0.01);
            EXPECT_EQ(shake->PhaseTime, shake->GetPhase() / 360.0 * shake->GetPeriod());
        }
    }
    ApplyCameraVibration = true;
    Global_Camera = saved;
    for (CEnvVibration **s : {&camera.Shake_X, &camera.Shake_Y, &camera.Shake_Z, &camera.Shake_Yaw,
                              &camera.Shake_Pitch, &camera.Shake_Roll}) {
        delete *s;
        *s = nullptr;
    }
}

// A hit on the player's gear shakes the view: sideways by 0.035 (phase 0
// for a hit along x, else 180 degrees), up and down by 0.04, in pitch by
// 0.006; an AI gear's hits, or shaking switched off, leave the view alone.
TEST_F(WalkerFrame, AHitOnThePlayersGearShakesTheView)
{
    Camera_Class camera;
    camera.InitVibrations();
    Camera_Class *saved = Global_Camera;
    Global_Camera = &camera;
    CVibration *sideways = camera.Shake_X->Vibration, *vertical = camera.Shake_Y->Vibration,
               *pitch = camera.Shake_Pitch->Vibration, *yaw = camera.Shake_Yaw->Vibration;
    struct Case {
        bool user, shaking;
        uint32_t side;
        bool started;
        double phase;
    } cases[] = {{true, true, 0x4, true, 0.0},
                 {true, true, 0x1, true, 180.0},
                 {true, false, 0x4, false, 0.0},
                 {false, true, 0x4, false, 0.0}};
    for (const Case &c : cases) {
        for (CVibration *v : {sideways, vertical, pitch, yaw})
            v->Stop();
        ApplyCameraVibration = c.shaking;
        Gear_Ptr gear(new Frame_Gear(c.user));
        gear->TakeHit(Damage_From_Word((19u << DAMAGE_AMOUNT_SHIFT) | c.side), 0, false, nullptr);
        SCOPED_TRACE(testing::Message() << c.user << c.shaking << " side " << c.side);
        EXPECT_EQ(sideways->Started(), c.started);
        EXPECT_EQ(vertical->Started(), c.started);
        EXPECT_EQ(pitch->Started(), c.started);
        EXPECT_FALSE(yaw->Started());
        if (c.started) {
            EXPECT_FLOAT_EQ(static_cast<float>(sideways->GetAmplitude()), 0.035f);
            EXPECT_FLOAT_EQ(static_cast<float>(vertical->GetAmplitude()), 0.04f);
            EXPECT_FLOAT_EQ(static_cast<float>(pitch->GetAmplitude()), 0.006f);
            EXPECT_EQ(sideways->GetPhase(), c.phase);
            EXPECT_DOUBLE_EQ(sideways->PhaseTime, c.phase / 360.0 * sideways->GetPeriod());
        }
    }
    ApplyCameraVibration = true;
    Global_Camera = saved;
    for (CEnvVibration **s : {&camera.Shake_X, &camera.Shake_Y, &camera.Shake_Z, &camera.Shake_Yaw,
                              &camera.Shake_Pitch, &camera.Shake_Roll}) {
        delete *s;
        *s = nullptr;
    }
}

// The brain steps at the frame's end: its panels (fire control, sensors)
// see the gear where this frame's physics left it, not where it started.
TEST_F(WalkerFrame, TheBrainsPanelsSeeTheGearWhereItsStepLeftIt)
{
    Gear_Ptr gear(new Frame_Gear(false));
    // The gear's brain owns the panel from here.
    Recording_Panel *panel = new Recording_Panel;
    gear->GetBrain()->AddFireControl(panel);
    gear->Velocity() = Vector_3D_Class(0, 0, -5);
    gear->Simulate(0.1);
    const Vector_3D_Class after = gear->Get_Transform()->Position();
    ASSERT_LT(after.z, -0.1) << "the gear moved this frame";
    EXPECT_DOUBLE_EQ(panel->seen.x, after.x);
    EXPECT_DOUBLE_EQ(panel->seen.z, after.z);
}

// The frame's step over the ground, x and z, over the frame's length: a
// step of (3, 7, 4) in 0.5 s is 10 m/s; the climb does not count.
TEST_F(WalkerFrame, TheInstantVelocityIsTheFramesStepAcrossTheGround)
{
    Gear_Ptr gear(new Frame_Gear(true));
    Timer.Set_Time_Mode(0.5);
    gear->Set_Frame_Movement(3.0, 7.0, 4.0);
    Vector_3D_Class v = gear->Get_Instant_Velocity();
    EXPECT_DOUBLE_EQ(v.x, 6.0);
    EXPECT_DOUBLE_EQ(v.y, 0.0);
    EXPECT_DOUBLE_EQ(v.z, 8.0);
    EXPECT_DOUBLE_EQ(std::sqrt(v.x * v.x + v.z * v.z), 10.0);
    Timer.Set_Time_Mode(0.0);
    v = gear->Get_Instant_Velocity();
    EXPECT_EQ(v.x, 0.0) << "no frame, no speed";
    Timer.Set_Time_Mode();
}

// Falling asleep pins the gear where it stands and stops it; waking lets
// the sleeping bit go.
TEST_F(WalkerFrame, FallingAsleepPinsTheGearWhereItStands)
{
    Gear_Ptr gear(new Frame_Gear(false));
    gear->Place(2.0, 1.5, -3.0);
    gear->Velocity() = Vector_3D_Class(4.0, 0.0, 1.0);
    gear->Sleep(true);
    EXPECT_TRUE(gear->IsSleeping());
    EXPECT_EQ(gear->Velocity().x, 0.0);
    EXPECT_EQ(gear->Velocity().z, 0.0);
    gear->Place(8.0, 1.5, 8.0);
    gear->PostSimulate(0.1);
    EXPECT_EQ(gear->Get_Transform()->p[0], 2.0);
    EXPECT_EQ(gear->Get_Transform()->p[2], -3.0);
    gear->Sleep(false);
    EXPECT_FALSE(gear->IsSleeping());
}

// Touching an object with a walkable graph gives the pilot's brain that
// graph; an object without one leaves the brain's graph as it was.
TEST_F(WalkerFrame, StandingOnAWalkableObjectGivesTheBrainItsGraph)
{
    Gear_Ptr gear(new Frame_Gear(false));
    ASSERT_NE(gear->GetBrain(), nullptr);
    walkable_graph_struct graph;
    Hierarchy_Object_Class *deck = new Hierarchy_Object_Class("deck");
    Hierarchy_Object_Class *rock = new Hierarchy_Object_Class("rock");
    graph.Object = deck;
    deck->AssignWalkableGraph(&graph);
    gear->Collided(deck);
    EXPECT_EQ(gear->GetBrain()->walk_graph, &graph);
    gear->Collided(rock);
    EXPECT_EQ(gear->GetBrain()->walk_graph, &graph);
    gear->Collided(nullptr);
    EXPECT_EQ(gear->GetBrain()->walk_graph, &graph);
    deck->AssignWalkableGraph(nullptr);
    deck->Release();
    rock->Release();
}

// Only in the multiplayer flag games (beacon and capture) does the user's
// living gear look for flags each frame: the look clears the mark of a
// flag it dropped once it stands outside that mark's radius.
TEST_F(WalkerFrame, InFlagGamesTheUsersGearLooksForFlagsEachFrame)
{
    CConfiguration *saved = Global_Config;
    Object_List *savedFlags = Global_Flag_List;
    Object_List flags;
    Global_Flag_List = &flags;
    // A human's gear looks (the entity's own look then serves the user's);
    // an AI gear does not, nor the user's gear marked as no human's.
    struct Case {
        bool multiplayer;
        int type;
        bool user, human, downed, looked;
    } cases[] = {{true, MP_CAPTURE_THE_FLAG, true, true, false, true},
                 {true, MP_STEAL_THE_BEACON, true, true, false, true},
                 {true, MP_DEATHMATCH, true, true, false, false},
                 {false, MP_CAPTURE_THE_FLAG, true, true, false, false},
                 {true, MP_CAPTURE_THE_FLAG, false, false, false, false},
                 {true, MP_CAPTURE_THE_FLAG, true, false, false, false},
                 {true, MP_CAPTURE_THE_FLAG, true, true, true, false}};
    for (const Case &c : cases) {
        CConfiguration config;
        config.SetMultiPlayer(c.multiplayer);
        config.SetMpGameType(c.type);
        Global_Config = &config;
        Gear_Ptr gear(new Frame_Gear(c.user));
        gear->Place(10.0, 0.0, 0.0);
        gear->Mark_Flag_Drop(1.0);
        gear->Set_Downed(c.downed);
        gear->SetHuman(c.human);
        gear->AutoSleep(false);   // a gear not the user's may doze far from one
        gear->Simulate(0.1);
        EXPECT_EQ(gear->Flag_Drop_Radius2(), c.looked ? 0.0 : 1.0)
            << c.multiplayer << " type " << c.type << " user " << c.user << " human " << c.human << " downed "
            << c.downed;
        Global_Config = saved;
    }
    Global_Flag_List = savedFlags;
}

// The frame ends with the animation manager's step: the events queued
// during it are played, and the next frame's tick is queued.
TEST_F(WalkerFrame, TheFrameStepsTheAnimationManager)
{
    char here[4096];
    ASSERT_EQ(getcwd(here, sizeof here), here);
    const std::string objects = std::string(MT7_BUILD_DATA_DIR) + "/objects";
    ASSERT_EQ(chdir(objects.c_str()), 0);
    Set_Path("./");
    Install_Engine_Links();
    Timer.Set_Time_Mode(0.1);
    {
        Gear_Ptr lost(new Frame_Gear(false));
        char missing[] = "nogear.ecy";
        lost->Create_Animation_Manager(missing);
        EXPECT_EQ(lost->GetAnimationManager(), nullptr) << "a script not in the data: no animations";
        lost->Simulate(0.1);
        Gear_Ptr gear(new Frame_Gear(false));
        // The parts the gears' animations move.
        Hierarchy_Object_Class *previous = nullptr;
        for (const char *name : {"LLB", "BDB", "LAD", "RAD"}) {
            Hierarchy_Object_Class *part = new Hierarchy_Object_Class(gear.get(), name);
            if (previous)
                previous->Set_Sibling(part);
            else
                gear->Set_Child(part);
            previous = part;
        }
        char script[] = "gear.ecy";
        gear->Create_Animation_Manager(script);
        Animation_Manager_Class *manager = gear->GetAnimationManager();
        ASSERT_NE(manager, nullptr);
        manager->Set_Initial_State(gear.get());
        ASSERT_EQ(manager->Get_Current_State(), GEAR_ANIM_STATE_STAND);
        manager->Queue_Event(GEAR_CONTROL_CROUCH, gear.get(), false);
        int frames = 0;
        while (manager->Get_Current_State() != GEAR_ANIM_STATE_CROUCH && frames < 100) {
            gear->Simulate(0.1);
            ++frames;
        }
        EXPECT_EQ(manager->Get_Current_State(), GEAR_ANIM_STATE_CROUCH) << "after " << frames << " frames";
        EXPECT_GE(frames, 1);
    }
    Timer.Set_Time_Mode();
    ASSERT_EQ(chdir(here), 0);
}

namespace {

// The game's controls with the bindings the game ships, keys pressed by
// the test in the keyboard buffer.
class WalkerKeys : public WalkerFrame {
protected:
    void SetUp() override
    {
        WalkerFrame::SetUp();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        // No bindings file in the preference folder yet: the shipped
        // defaults are applied below.
        createGameControls();
        ASSERT_NE(gInputSystem, nullptr);
        const std::string text = Read(std::string(MT7_SOURCE_DIR) + "/data/settings/defaults.bnd");
        ASSERT_FALSE(text.empty());
        ASSERT_TRUE(gInputSystem->loadBindingsText(text.data(), text.size()));
        gInputSystem->enableControls();
    }
    void TearDown() override
    {
        for (uint8_t &key : gKeyboardState)
            key = 0;
        destroyGameControls();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    static std::string Read(const std::string &path)
    {
        std::string bytes;
        if (FILE *f = fopen(path.c_str(), "rb")) {
            char block[4096];
            for (size_t n; (n = fread(block, 1, sizeof block, f)) > 0;)
                bytes.append(block, n);
            fclose(f);
        }
        return bytes;
    }
    // One frame: the keys held, the bindings read, the gear's controls and
    // its ground step.
    static void Frame(Frame_Gear &gear, std::initializer_list<int> keys)
    {
        for (uint8_t &key : gKeyboardState)
            key = 0;
        for (int key : keys)
            gKeyboardState[key] = 1;
        for (CInputBinding *b : {gamectrlForward, gamectrlBackward, gamectrlSteerLeft, gamectrlSteerRight})
            b->update();
        Camera_Class camera;
        CTerrain terrain;
        gear.UpdateControls(camera, terrain, 0.1);
        gear.MainPhysicsLoop(0.1);
    }
};

}  // namespace

// "W" walks the player's gear forward (its -z), "S" backward; with "A" it
// walks off to the left of its cockpit view (+x: the view shows x growing
// to its left), with "D" to its right.
TEST_F(WalkerKeys, TheMovementKeysWalkAndTurnThePlayersGear)
{
    ASSERT_NE(gamectrlForward, nullptr);
    struct Case {
        std::initializer_list<int> keys;
        double along;   // the sign of the gear's travel along z
        double side;    // the sign of its travel along x
    } cases[] = {{{'w'}, -1, 0}, {{'s'}, 1, 0}, {{'w', 'a'}, -1, 1}, {{'w', 'd'}, -1, -1}};
    for (const Case &c : cases) {
        Gear_Ptr gear(new Frame_Gear(true));
        for (int i = 0; i < 10; ++i)
            Frame(*gear, c.keys);
        const Matrix_3D_Class &m = *gear->Get_Transform();
        SCOPED_TRACE(static_cast<char>(*(c.keys.end() - 1)));
        EXPECT_GT(m.p[2] * c.along, 0.5);
        if (c.side != 0.0)
            EXPECT_GT(m.p[0] * c.side, 0.1);
        else
            EXPECT_NEAR(m.p[0], 0.0, 1e-9);
    }
}

}  // namespace walker_frame_test
