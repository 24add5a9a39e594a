// The walking gear's ground step with hand-worked values: a gear of
// manoeuvrability 0 and radius 1 (mass 100) on flat ground at the origin.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "aisystem/brain/brain.h"
#include "cockpit/input_binding.h"
#include "effects/effects.h"
#include "gameobjs/vehicles/vehicle_walker.h"
#include "gameobjs/weapons/damage.h"
#include "render/camera.h"
#include "render/face_material.h"
#include "render/collision_records.h"
#include "terrain/terrain.h"
#include "util/processor.h"

namespace walker_physics_test {

namespace {

// A gear without a definition file, its state open to the test; it keeps
// the hits it takes instead of taking them.
class Probe_Gear : public CGear {
public:
    explicit Probe_Gear(bool user) : CGear(Name(), user, nullptr, nullptr, nullptr)
    {
        manoeuvrability = 0;
        movement1 = 6;   // 10.008 m/s
        Set_Walker_Physics();
        groundContact = true;
        groundHeight = 0.0;
    }
    static char *Name()
    {
        static char name[] = "probe";
        return name;
    }
    void TakeHit(DAMAGE_TYPE damage, int, bool, CBullet *) override { hits.push_back(damage); }
    double Mass() const { return Physics_Core.mass; }
    Vector_3D_Class &Velocity() { return Physics_Core.velocity; }
    void Set_Ground_Normal(const Vector_3D_Class &n) { groundPlane.Normal = n; }
    void Set_Height(double y)
    {
        Transform.p[1] = y;
        Physics_Core.transform = Transform;
        Physics_Core.inverseTransform = Transform.Inverse();
    }
    void Set_Ground_Contact(bool on) { groundContact = on; }
    double Stick_Throttle() const { return stickThrottle; }
    double Stick_Turn() const { return stickTurn; }
    float Turn_Input() const { return turnInput; }
    int16_t Strafe_Code() const { return strafeCode; }
    void Start_Push_Back(const Vector_3D_Class &to)
    {
        pushBackActive = true;
        pushBackPoint = to;
        if (brain)
            brain->home_frame = Matrix_3D_Class(0, 0, 0, to);
    }
    float Push_Back_Time() const { return pushBackTime; }
    void Set_Max_Speed(float v) { maxSpeed = v; }
    using Biped_Gear_Class::CalculateSideslipForces;
    const Entity_Contact &Contact(int i) const { return collision_point[i]; }
    double Ground_Height() const { return groundHeight; }
    void Set_Head(Hierarchy_Object_Class *head) { headPart = head; }
    void Set_Water_Perk() { perksFlaws[0] |= 1u << 1; }

    std::vector<DAMAGE_TYPE> hits;
};

class WalkerPhysics : public ::testing::Test {
protected:
    void SetUp() override { init_rsqrt_table(); }
};

}  // namespace

TEST_F(WalkerPhysics, ConstantsFollowTheManoeuvrability)
{
    Probe_Gear gear(false);
    EXPECT_EQ(gear.Mass(), 100.0);
    EXPECT_NEAR(gear.GetMaxSpeed(), 6 * 6 * 0.278, 1e-5);
    // No walk or run speed in the definition: shares of the top speed.
    EXPECT_FLOAT_EQ(gear.GetWalkSpeed(), 0.3499999940395355f * gear.GetMaxSpeed());
    EXPECT_FLOAT_EQ(gear.GetRunSpeed(), 0.6499999761581421f * gear.GetMaxSpeed());
}

// Settled on flat ground, throttle 1: the drive is 20 x mass along -z, so
// one step of 0.1 s gives 2 m/s; a 0.25 s frame still integrates 0.1 s.
TEST_F(WalkerPhysics, OneStepOfFullThrottle)
{
    for (double dt : {0.1, 0.25}) {
        Probe_Gear gear(false);
        gear.Compute_Movement(0.0f, 1.0f);
        gear.Start_Push_Back(Vector_3D_Class(0, 0, 100));
        gear.MainPhysicsLoop(dt);
        EXPECT_NEAR(gear.Velocity().z, -2.0, 1e-9) << dt;
        EXPECT_NEAR(gear.Velocity().x, 0.0, 1e-12) << dt;
        // The push-back clock runs on the frame's time, not the step's.
        EXPECT_FLOAT_EQ(gear.Push_Back_Time(), static_cast<float>(dt));
    }
}

TEST_F(WalkerPhysics, LandingHurtsPastTheSafeSpeed)
{
    struct Case {
        double fall;
        bool locked;
        double severity;
        int amount;   // -1: no hit
    } cases[] = {{20, false, 0.0, -1}, {30, false, 0.5, 1000}, {45, false, 1.0, 2000}, {30, true, 0.0, -1}};
    for (const Case &c : cases) {
        Probe_Gear gear(false);
        gear.Set_Ground_Contact(false);
        if (c.locked) {
            Vector_3D_Class here(0, 0, 0);
            gear.Entity_Class::LockPosition(here);
        }
        gear.Set_Height(-0.5);
        gear.Velocity() = Vector_3D_Class(0, -c.fall, 0);
        Vector_3D_Class f;
        gear.CalculateGroundContactForces(f);
        SCOPED_TRACE(c.fall);
        EXPECT_TRUE(gear.Get_GroundContact());
        EXPECT_EQ(gear.Get_Transform()->p[1], 0.0);
        EXPECT_EQ(gear.Velocity().y, 0.0);
        EXPECT_DOUBLE_EQ(gear.GetLandingSeverity(), c.severity);
        if (c.amount < 0) {
            EXPECT_TRUE(gear.hits.empty());
        } else {
            ASSERT_EQ(gear.hits.size(), 1u);
            EXPECT_EQ(Damage_Amount(gear.hits[0]), static_cast<uint32_t>(c.amount));
            EXPECT_EQ(Damage_Kinds(gear.hits[0]), 0u);
        }
    }
}

TEST_F(WalkerPhysics, IdleGearStopsBelowTheRestSpeed)
{
    for (double speed : {0.04, 0.05}) {
        Probe_Gear gear(false);
        gear.Velocity() = Vector_3D_Class(speed, 0, 0);
        gear.Settle_At_Rest();
        EXPECT_EQ(gear.Velocity().x, speed < 0.05 ? 0.0 : speed);
    }
    // Falling, the gear is not at rest however slowly it moves across.
    Probe_Gear falling(false);
    falling.Velocity() = Vector_3D_Class(0.01, -0.4, 0);
    falling.Settle_At_Rest();
    EXPECT_EQ(falling.Velocity().y, -0.4);
    Probe_Gear strafing(false);
    strafing.SetStrafeCode(1);
    strafing.Velocity() = Vector_3D_Class(0.01, 0, 0);
    strafing.Settle_At_Rest();
    EXPECT_EQ(strafing.Velocity().x, 0.01);
}

// On a 45-degree slope the user's gear slides with k = min(6, 3 / 0.5) =
// 6: 6 x m g x 0.5 = 60 m across; an AI gear gets no slope force.
TEST_F(WalkerPhysics, SlopePullsOnlyTheUsersGear)
{
    const double n = std::sqrt(0.5);
    for (bool user : {true, false}) {
        Probe_Gear gear(user);
        gear.Set_Ground_Normal(Vector_3D_Class(n, n, 0));
        Vector_3D_Class f;
        gear.CalculateGroundContactForces(f);
        EXPECT_NEAR(f.x, user ? 60.0 * gear.Mass() : 0.0, 1e-6) << user;
        EXPECT_EQ(f.z, 0.0);
    }
    // Gentle slopes hold the user's gear unless it walks.
    Probe_Gear gear(true);
    gear.Set_Ground_Normal(Vector_3D_Class(0.3, std::sqrt(0.91), 0));
    Vector_3D_Class f;
    gear.CalculateGroundContactForces(f);
    EXPECT_EQ(f.x, 0.0);
}

TEST_F(WalkerPhysics, InTheAirTheDriveVanishes)
{
    Probe_Gear gear(false);
    gear.Set_Ground_Contact(false);
    gear.Set_Height(50);
    gear.Compute_Movement(1.0f, 1.0f);
    gear.MainPhysicsLoop(0.1);
    EXPECT_NEAR(gear.Velocity().z, 0.0, 1e-12);
    EXPECT_NEAR(gear.Velocity().y, -2.0, 1e-9);
    EXPECT_FALSE(gear.Get_GroundContact());
}

// Ten times the top speed, no throttle: the speed is first brought back to
// the top speed, and the braking force never exceeds what stops the gear
// within the step (m |v| / dt with the speed measured before).
TEST_F(WalkerPhysics, DragIsClampedToWhatStopsTheGear)
{
    Probe_Gear gear(false);
    gear.Set_Max_Speed(1.0f);
    gear.Velocity() = Vector_3D_Class(0, 0, -10);
    Vector_3D_Class f;
    gear.CalculateMechanicalDragForce(f, 0.1);
    EXPECT_DOUBLE_EQ(f.z, gear.Mass() * 10 / 0.1);
    EXPECT_DOUBLE_EQ(gear.Velocity().z, -1.0);
    gear.Set_Ground_Contact(false);
    gear.CalculateMechanicalDragForce(f, 0.1);
    EXPECT_EQ(f.z, 0.0);
}

TEST_F(WalkerPhysics, SideslipResistsAcrossAndIsClamped)
{
    Probe_Gear gear(false);
    gear.Velocity() = Vector_3D_Class(0.5, 0, 0);
    Vector_3D_Class f, t;
    gear.CalculateSideslipForces(f, t, 0.1);
    // 400 x m x 0.5 / 10.008 is more than m x 0.5 / 0.1: the stop wins.
    EXPECT_DOUBLE_EQ(f.x, -gear.Mass() * 0.5 / 0.1);
}

TEST_F(WalkerPhysics, StrafeAngleGrowsToTheLimitAndRaisesTheThrottle)
{
    Probe_Gear gear(false);
    for (int i = 0; i < 10; ++i) {
        gear.Compute_Strafing(1.570796325, 1, 0.1);
        if (i == 2) {
            EXPECT_NEAR(gear.GetStrafeAngle(), 1.5708, 1e-4);
        }
    }
    EXPECT_EQ(gear.GetStrafeAngle(), static_cast<float>(1.570796325));
    // Back at 300 degrees a second, until within 0.00001 of 0.
    for (int i = 0; i < 4; ++i)
        gear.Compute_Strafing(1.570796325, 0, 0.1);
    EXPECT_LT(std::fabs(gear.GetStrafeAngle()), 0.00001f);

    struct Case {
        float throttle;
        double expected;
    } cases[] = {{0.5f, 1.0}, {0.0f, 1.0}, {-0.2f, -1.0}};
    for (const Case &c : cases) {
        Probe_Gear g(false);
        g.Compute_Movement(0.0f, c.throttle);
        g.SetStrafeCode(1);
        g.Simulate(0.05);
        EXPECT_EQ(g.Stick_Throttle(), c.expected) << c.throttle;
    }
}

TEST_F(WalkerPhysics, JetLiftsAndPushesForward)
{
    Probe_Gear gear(false);
    gear.SetJetBurnTime(1.0);
    Vector_3D_Class f;
    gear.CalculateJetForces(f, 0.1);
    EXPECT_DOUBLE_EQ(f.y, 3.5 * gear.Mass() * 20);
    EXPECT_DOUBLE_EQ(f.z, -0.2 * 3.5 * gear.Mass() * 20);
    gear.SetJetBurnTime(0.0);
    gear.CalculateJetForces(f, 0.1);
    EXPECT_EQ(f.y, 0.0);
}

TEST_F(WalkerPhysics, SteeringTurnsWithTheManoeuvrabilityGain)
{
    Probe_Gear gear(false);
    gear.Compute_Movement(1.0f, 0.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(gear.Stick_Turn()), 0.6f);
    Vector_3D_Class f, t;
    gear.CalculateControlForces(f, t, gear.Stick_Turn(), 0.0, 0.1);
    EXPECT_NEAR(t.y, 25 * gear.Mass() * 0.6, 1e-4);
    EXPECT_NEAR(gear.Turn_Input(), 0.36f, 1e-6);
}

// The drive and the turn are held to the gear's own maximum stick, both
// ways: a squadmate of the player's, allowed 1.2, drives and turns harder
// than a gear at full stick.
TEST_F(WalkerPhysics, ControlsAreHeldToTheGearsOwnMaximumStick)
{
    struct Case {
        double maxStick, input, drive;
    } cases[] = {{1.0, 1.5, 1.0}, {1.2, 1.5, 1.2}, {1.2, 1.1, 1.1}, {1.2, -1.5, -1.2}, {0.5, 0.8, 0.5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "maximum " << c.maxStick << ", input " << c.input);
        Probe_Gear gear(false);
        gear.SetMaxStick(c.maxStick, c.maxStick);
        Vector_3D_Class f, t;
        gear.Compute_Movement(1.0f, 0.0f);   // a turn past the dead zone
        gear.CalculateControlForces(f, t, c.input, c.input, 0.1);
        EXPECT_NEAR(f.z, -20 * gear.Mass() * c.drive, 1e-6);
        EXPECT_NEAR(t.y, 25 * gear.Mass() * c.drive, 1e-4);
    }
}

// The bindings report "Backward" and "Steer Right" negative: the gear sums
// the pairs, so "Backward" walks backward and the two steer keys turn
// opposite ways ("Steer Left" with a positive turn rate: toward +x, which
// the cockpit view shows on its left).
TEST_F(WalkerPhysics, ControlsSumTheSignedPairs)
{
    CInputBinding forward("Forward"), backward("Backward"), left("Steer Left"), right("Steer Right");
    gamectrlForward = &forward;
    gamectrlBackward = &backward;
    gamectrlSteerLeft = &left;
    gamectrlSteerRight = &right;
    struct Case {
        float forward, backward, left, right;
        double throttle, steer;
    } cases[] = {{1, 0, 0, 0, 1, 0}, {0, -1, 0, 0, -1, 0}, {0, 0, 1, 0, 0, 0.6}, {0, 0, 0, -1, 0, -0.6}};
    for (const Case &c : cases) {
        forward.setValue(c.forward);
        backward.setValue(c.backward);
        left.setValue(c.left);
        right.setValue(c.right);
        Probe_Gear gear(true);
        Camera_Class camera;
        CTerrain terrain;
        // The walker's own reading (the gear floors and widens the stick).
        gear.Biped_Gear_Class::UpdateControls(camera, terrain, 0.1);
        EXPECT_EQ(gear.Stick_Throttle(), c.throttle);
        EXPECT_NEAR(gear.Stick_Turn(), c.steer, 1e-6);
    }
    gamectrlForward = gamectrlBackward = gamectrlSteerLeft = gamectrlSteerRight = nullptr;
}

namespace {

// A contact list built by hand, linked in order.
struct Contact_List {
    std::vector<COLLISION_INFO> records;
    COLLISION_INFO &Add(int32_t kind, int segment, const Vector_3D_Class &point)
    {
        COLLISION_INFO c{};
        c.type = kind;
        c.testPoint = segment;
        c.point = point;
        c.plane.Normal = Vector_3D_Class(0, 1, 0);
        records.push_back(c);
        return records.back();
    }
    COLLISION_INFO *Link()
    {
        for (size_t i = 0; i < records.size(); ++i)
            records[i].next = i + 1 < records.size() ? &records[i + 1] : nullptr;
        return records.empty() ? nullptr : &records[0];
    }
};

}  // namespace

TEST_F(WalkerPhysics, TestSegmentsSurroundTheGear)
{
    Probe_Gear gear(false);
    gear.SetCollisionTestPoints();
    const double r = gear.Get_bSphere().radius < 1 ? 1 : gear.Get_bSphere().radius;
    Vector_3D_Class start, end;
    ASSERT_TRUE(gear.GetFloorCollisionVector(0, start, end));
    EXPECT_EQ(start.y, 2.0);
    EXPECT_EQ(end.y, -15.0);
    ASSERT_TRUE(gear.GetFloorCollisionVector(1, start, end));
    EXPECT_EQ(start.x, 1.5);
    ASSERT_TRUE(gear.GetFloorCollisionVector(2, start, end));
    EXPECT_EQ(start.x, -1.5);
    ASSERT_TRUE(gear.GetFloorCollisionVector(3, start, end));
    EXPECT_EQ(start.y, 1.0);
    (void)r;
}

TEST_F(WalkerPhysics, EmptyListLeavesTheFloorUnderTheGear)
{
    Probe_Gear gear(false);
    gear.Set_Height(3);
    gear.ProcessCollisionList(nullptr);
    EXPECT_EQ(gear.GetCollisionCount(), 0);
    EXPECT_FALSE(gear.Get_SurfaceContact());
    EXPECT_EQ(gear.Ground_Height(), 0.0);   // no terrain: the floor is at 0
}

TEST_F(WalkerPhysics, TwentyFiveObjectCollisionsGiveNineteenPoints)
{
    Probe_Gear gear(false);
    Contact_List list;
    for (int i = 0; i < 25; ++i) {
        COLLISION_INFO &c = list.Add(COLLISION_MESH, 0, Vector_3D_Class(i, 1, 0));
        c.fraction = 0.25;
        c.plane.Normal = Vector_3D_Class(-1, 0, 0);
    }
    gear.ProcessCollisionList(list.Link());
    ASSERT_EQ(gear.GetCollisionCount(), 19);
    EXPECT_TRUE(gear.HasHitObstacle());
    EXPECT_EQ(gear.Contact(18).point.x, 18.0);
    EXPECT_EQ(gear.Contact(0).depth, 0.75);
    EXPECT_EQ(gear.Contact(0).stiffness, 40.0);
    EXPECT_EQ(gear.Contact(0).damping, 10.0);
    EXPECT_EQ(gear.Contact(0).normal.x, -1.0);
}

TEST_F(WalkerPhysics, ContactAheadPushesBack)
{
    Probe_Gear gear(false);
    Contact_List list;
    list.Add(COLLISION_FLOOR, 3, Vector_3D_Class(0, 1, -2));
    list.Add(COLLISION_MESH, 0, Vector_3D_Class(0, 1, 0)).fraction = 1.0;   // not within the motion
    gear.ProcessCollisionList(list.Link());
    ASSERT_EQ(gear.GetCollisionCount(), 1);
    EXPECT_EQ(gear.Contact(0).normal.z, 1.0);
    EXPECT_EQ(gear.Contact(0).depth, 1.0);
    EXPECT_EQ(gear.Contact(0).damping, 30.0);
    EXPECT_FALSE(gear.HasHitObstacle());
}

// A floor whose normal is 50 degrees from the gear's up axis (dot 0.64) is
// not stood on when it belongs to an object; the terrain's is.
TEST_F(WalkerPhysics, SteepObjectFloorIsRefusedTerrainTaken)
{
    const double a = 50 * 3.14159265358979323846 / 180;
    Hierarchy_Object_Class crate("crate");
    for (bool onObject : {true, false}) {
        Probe_Gear gear(false);
        Contact_List list;
        COLLISION_INFO &c = list.Add(COLLISION_FLOOR, 0, Vector_3D_Class(0, 0.5, 0));
        c.plane.Normal = Vector_3D_Class(std::sin(a), std::cos(a), 0);
        c.part = onObject ? &crate : nullptr;
        gear.ProcessCollisionList(list.Link());
        EXPECT_EQ(gear.Get_SurfaceContact(), !onObject);
        EXPECT_EQ(gear.Ground_Height(), onObject ? 0.0 : 0.5);
    }
}

TEST_F(WalkerPhysics, HighestWalkableFloorWins)
{
    Probe_Gear gear(false);
    Contact_List list;
    list.Add(COLLISION_FLOOR, 1, Vector_3D_Class(1.5, 0.25, 0));
    list.Add(COLLISION_FLOOR, 2, Vector_3D_Class(-1.5, 0.75, 0));
    list.Add(COLLISION_FLOOR, 0, Vector_3D_Class(0, 0.5, 0));
    gear.ProcessCollisionList(list.Link());
    EXPECT_EQ(gear.Ground_Height(), 0.75);
    EXPECT_EQ(gear.Get_GroundPlane().Normal.y, 1.0);
}

// Water over the head: one record a frame never starts the clock; two in
// a frame do, and a running clock then counts 0.1 a frame.
TEST_F(WalkerPhysics, HeadUnderWaterDrowns)
{
    Probe_Gear gear(false);
    Hierarchy_Object_Class *head = new Hierarchy_Object_Class(&gear, "head");
    gear.Set_Head(head);
    Contact_List one;
    one.Add(COLLISION_WATER, 0, Vector_3D_Class(0, 5, 0));
    gear.ProcessCollisionList(one.Link());
    EXPECT_FALSE(gear.IsHeadUnderWater());
    EXPECT_EQ(gear.GetUnderwaterTime(), 0.0f);

    Contact_List two;
    two.Add(COLLISION_WATER, 0, Vector_3D_Class(0, 5, 0));
    two.Add(COLLISION_WATER, 1, Vector_3D_Class(1.5, 5, 0));
    int frame = 0;
    for (; frame < 20; ++frame)
        gear.ProcessCollisionList(two.Link());
    EXPECT_TRUE(gear.IsHeadUnderWater());
    // Ten frames without harm, then 10 a frame, then 20 from the 20th.
    ASSERT_EQ(gear.hits.size(), 11u);
    EXPECT_EQ(Damage_Amount(gear.hits[0]), 10u);
    EXPECT_EQ(Damage_Kinds(gear.hits[0]), 256u);
    EXPECT_EQ(Damage_Amount(gear.hits[10]), 20u);
    gear.ProcessCollisionList(nullptr);
    EXPECT_EQ(gear.GetUnderwaterTime(), 0.0f);
    gear.Set_Head(nullptr);
    delete head;
}

// The user's gear tints the screen while its head is under water: the
// water's blue, reddening from 8 s without air (v = 35 at 9.1 s), blue for
// good with the water perk; in space the vacuum reddens it alike. Another
// gear's head under water leaves the screen alone.
TEST_F(WalkerPhysics, TheUsersGearTintsTheScreenUnderWaterAndInVacuum)
{
    CTerrain *savedTerrain = Terrain;
    CTerrain space;   // (a terrain makes the water material anew)
    space.DefaultMap(true);
    FACE_MATERIAL *water = WaterMaterial;
    ASSERT_NE(water, nullptr);
    struct {
        bool user, perk, vacuum;
        int frames;
        int active, red, green, blue, alpha;
        bool material;
    } cases[] = {
        {true, false, false, 2, 1, 128, 192, 255, 128, true},
        {true, false, false, 91, 1, 35, 111, 220, 85, false},
        {true, true, false, 90, 1, 128, 192, 255, 128, true},
        {false, false, false, 90, 0, 0, 0, 0, 0, false},
        {true, false, true, 79, 0, 0, 0, 0, 0, false},
        {true, false, true, 91, 1, 35, 111, 220, 85, false},
    };
    for (const auto &c : cases) {
        Probe_Gear gear(c.user);
        if (c.perk)
            gear.Set_Water_Perk();
        Hierarchy_Object_Class *head = new Hierarchy_Object_Class(&gear, "head");
        gear.Set_Head(head);
        Terrain = c.vacuum ? &space : savedTerrain;
        Contact_List two;
        two.Add(COLLISION_WATER, 0, Vector_3D_Class(0, 5, 0));
        two.Add(COLLISION_WATER, 1, Vector_3D_Class(1.5, 5, 0));
        ScreenColorOverlayStruct &o = psEffects_GlobalScreenColorOverlay;
        for (int frame = 0; frame < c.frames; ++frame) {
            o = {};   // the renderer clears it after every frame
            gear.ProcessCollisionList(c.vacuum ? nullptr : two.Link());
        }
        const std::string what = std::to_string(c.user) + std::to_string(c.perk) + std::to_string(c.vacuum) + " " +
                                 std::to_string(c.frames);
        EXPECT_EQ(o.active, c.active) << what;
        EXPECT_EQ(o.enabled, c.active) << what;
        if (c.active) {
            EXPECT_EQ(o.red, c.red) << what;
            EXPECT_EQ(o.green, c.green) << what;
            EXPECT_EQ(o.blue, c.blue) << what;
            EXPECT_EQ(o.alpha, c.alpha) << what;
            EXPECT_EQ(o.material, c.material ? water : nullptr) << what;
            EXPECT_EQ(o.left, 0.0);
            EXPECT_EQ(o.top, 0.0);
            EXPECT_EQ(o.right, 639.0);
            EXPECT_EQ(o.bottom, 479.0);
        }
        gear.Set_Head(nullptr);
        delete head;
        o = {};
    }
    Terrain = savedTerrain;
}

}  // namespace walker_physics_test
