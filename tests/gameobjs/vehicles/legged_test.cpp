// The mount on its four legs, the foot soldier's hits and death, and the
// chicken walker's controls and closing in, with hand-worked values on
// units built without definition files (no terrain: the floor is at 0).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "aisystem/brain/brain.h"
#include "aisystem/brain/order.h"
#include "aisystem/squad/path_follower.h"
#include "aisystem/squad/pathfinding.h"
#include "cockpit/input_binding.h"
#include "gameobjs/vehicles/vehicle_chicken.h"
#include "gameobjs/vehicles/vehicle_infantry.h"
#include "gameobjs/vehicles/vehicle_mount.h"
#include "gameobjs/weapons/damage.h"
#include "render/camera.h"
#include "render/collision_records.h"
#include "terrain/terrain.h"
#include "util/memreuse.h"
#include "util/processor.h"
#include "util/sim_random.h"

namespace legged_test {

namespace {

char *Probe_Name()
{
    static char name[] = "probe";
    return name;
}

constexpr double G = PHYSICS_GRAVITATIONAL_CONSTANT;

// A mount of bounding radius R, manoeuvrability 0 and speed class 10,
// standing at the origin.
class Probe_Mount : public CMount {
public:
    explicit Probe_Mount(double R) : CMount(Probe_Name(), false, nullptr, nullptr)
    {
        Set_bSphere(0.0f, 0.0f, 0.0f, static_cast<float>(R));
        manoeuvrability = 0;
        movement1 = 10;
        Set_Walker_Physics();
        Mount_Setup();
    }
    double Mass() const { return Physics_Core.mass; }
    double Forward() const { return forwardAcceleration; }
    double Yaw() const { return turnAcceleration; }
    double Sideslip() const { return sideslipDrag; }
    float Steering() const { return steering; }
    float Turn_Input() const { return turnInput; }
    double Stick_Throttle() const { return stickThrottle; }
    double Stick_Turn() const { return stickTurn; }
    void Set_Stick_Turn(double s) { stickTurn = s; }
    Vector_3D_Class &Velocity() { return Physics_Core.velocity; }
    int Contacts() const { return collisionCount; }
    bool Obstacle() const { return obstacleHit; }
    bool Raised() const { return contactMark; }
    int Floor_Points() const { return floorPointCount; }
    void Stand() { groundContact = true; }
    void Set_Height(double y)
    {
        Transform.p[1] = y;
        Vehicle_Body_Follow(Physics_Core, Transform);
    }
    // Every leg's ground `below` under its attachment point.
    void Ground_Under_Legs(double below)
    {
        for (int i = 0; i < LEGS; ++i) {
            tagWheelSuspensionClass &leg = legs[i];
            Vector_3D_Class W;
            Transform.Vector_Transform(&W, &leg.attachPoint, 1);
            leg.groundPoint = Vector_3D_Class(W.x, W.y - below, W.z);
            leg.groundPlane.Normal = Vector_3D_Class(0, 1, 0);
        }
    }
};

class Legged : public ::testing::Test {
protected:
    void SetUp() override
    {
        init_rsqrt_table();
        if (!UsedMemoryManager) {
            Init_MemReuse();
            ownPools = true;
        }
    }
    void TearDown() override
    {
        if (ownPools)
            Kill_MemReuse();
    }
    bool ownPools = false;
};

}  // namespace

// --- Mount ----------------------------------------------------------------------

TEST_F(Legged, MountLegsFollowTheBoundingRadius)
{
    struct Case {
        double R;
        double travel[4], height[4];
    } cases[] = {{4.0, {1.0, 0.8, 0.8, 0.8}, {0.5, 0.4, 0.4, 0.4}}, {10.0, {2.0, 2.0, 2.0, 2.0}, {1.0, 1.0, 1.0, 1.0}}};
    for (const Case &c : cases) {
        Probe_Mount mount(c.R);
        SCOPED_TRACE(c.R);
        const double m = 100.0 * c.R * c.R * c.R;
        EXPECT_DOUBLE_EQ(mount.Mass(), m);
        EXPECT_DOUBLE_EQ(mount.Get_Obj_InvMass(), 1.0 / m);
        const double x[4] = {0.5, -0.5, 0.5, -0.5}, z[4] = {-0.5, -0.5, 0.5, 0.5};
        for (int i = 0; i < CMount::LEGS; ++i) {
            const tagWheelSuspensionClass &leg = mount.GetLeg(i);
            EXPECT_DOUBLE_EQ(leg.travelLength, c.travel[i]) << i;
            EXPECT_DOUBLE_EQ(leg.attachPoint.y, c.height[i]) << i;
            EXPECT_DOUBLE_EQ(leg.attachPoint.x, x[i] * c.R) << i;
            EXPECT_DOUBLE_EQ(leg.attachPoint.z, z[i] * c.R) << i;
            EXPECT_DOUBLE_EQ(leg.springStiffness, m * G) << i;
            EXPECT_DOUBLE_EQ(leg.damping, 0.2 * m * G) << i;
            EXPECT_EQ(leg.travel, 0.0);
            EXPECT_EQ(leg.groundPoint.y, -100.0);
            EXPECT_FALSE(leg.groundContact);
        }
    }
}

TEST_F(Legged, MountFiguresOfManoeuvrabilityZeroAndSpeedClassTen)
{
    Probe_Mount mount(4.0);
    EXPECT_EQ(mount.Forward(), 15.0);
    EXPECT_EQ(mount.Yaw(), 10.0);
    EXPECT_EQ(mount.Sideslip(), 40.0);
    EXPECT_FLOAT_EQ(mount.Steering(), 0.08f);
    EXPECT_NEAR(mount.GetMaxSpeed(), 16.68, 1e-5);
    EXPECT_NEAR(mount.GetWalkSpeed(), 5.838, 1e-5);
    EXPECT_NEAR(mount.GetRunSpeed(), 10.842, 1e-5);
    EXPECT_EQ(mount.GetBrain()->ai_control_class, 5);
}

TEST_F(Legged, AMountWithAllLegsOffTheGroundFalls)
{
    Probe_Mount mount(4.0);
    mount.Set_Height(10.0);
    mount.Ground_Under_Legs(5.0);   // every leg more than its stroke above
    Vector_3D_Class f, t;
    mount.CalculateSuspensionForces(f, t, 0.05);
    EXPECT_EQ(f.Mag(), 0.0);
    EXPECT_EQ(t.Mag(), 0.0);
    EXPECT_FALSE(mount.Get_GroundContact());
    mount.MainPhysicsLoop(0.05);
    EXPECT_LT(mount.Velocity().y, 0.0);
    EXPECT_LT(mount.Get_Transform()->p[1], 10.0);
}

TEST_F(Legged, ASunkLegIsFullyCompressedAndOnlyTheLastSinkingCounts)
{
    Probe_Mount mount(4.0);
    mount.Set_Height(0.0);
    // Level legs at half compression: vertical push, no pitch or roll.
    mount.Ground_Under_Legs(0.4);
    mount.GetLeg(CMount::LEG_FRONT_RIGHT).groundPoint.y = 0.0;   // its own 1.0 stroke, hung at 0.5
    Vector_3D_Class f, t;
    mount.CalculateSuspensionForces(f, t, 0.0);
    for (int i = 0; i < CMount::LEGS; ++i)
        EXPECT_DOUBLE_EQ(mount.GetLeg(i).travel, 0.5) << i;
    EXPECT_EQ(t.x, 0.0);
    EXPECT_EQ(t.z, 0.0);
    EXPECT_EQ(f.x, 0.0);
    EXPECT_NEAR(f.y, 4 * 0.5 * mount.Mass() * G, 1e-6);
    EXPECT_TRUE(mount.Get_GroundContact());

    // The rear-left attachment point 0.3 under its ground: compression 1,
    // and being the last leg its depth stays.
    mount.GetLeg(CMount::LEG_REAR_LEFT).groundPoint.y = 0.7;
    mount.CalculateSuspensionForces(f, t, 0.0);
    EXPECT_EQ(mount.GetLeg(CMount::LEG_REAR_LEFT).travel, 1.0);
    EXPECT_NEAR(mount.GetGroundPenetration(), 0.3, 1e-12);
    // Rear against front pitches, right against left rolls.
    EXPECT_GT(t.x, 0.0);
    EXPECT_LT(t.z, 0.0);
    // Sunk at the front-right, with legs above ground after it: no depth.
    mount.Ground_Under_Legs(0.4);
    mount.GetLeg(CMount::LEG_FRONT_RIGHT).groundPoint.y = 0.8;
    mount.CalculateSuspensionForces(f, t, 0.0);
    EXPECT_EQ(mount.GetLeg(CMount::LEG_FRONT_RIGHT).travel, 1.0);
    EXPECT_EQ(mount.GetGroundPenetration(), 0.0);
}

// The mount on a slope, its legs' ground set each step: it leans onto the
// slope rather than away from it.
TEST_F(Legged, AMountSettlesOntoASlope)
{
    struct Case {
        double rise_x, rise_z;   // ground height per unit of x and of z
    } cases[] = {{0.2, 0.0}, {-0.2, 0.0}, {0.0, 0.2}, {0.0, -0.2}};
    for (const Case &c : cases) {
        Probe_Mount mount(4.0);
        mount.Set_Height(0.0);
        const double length = std::sqrt(1.0 + c.rise_x * c.rise_x + c.rise_z * c.rise_z);
        const Vector_3D_Class normal = (1.0 / length) * Vector_3D_Class(-c.rise_x, 1.0, -c.rise_z);
        for (int step = 0; step < 200; ++step) {
            for (int i = 0; i < CMount::LEGS; ++i) {
                tagWheelSuspensionClass &leg = mount.GetLeg(i);
                Vector_3D_Class W;
                mount.Get_Transform()->Vector_Transform(&W, &leg.attachPoint, 1);
                leg.groundPoint = Vector_3D_Class(W.x, c.rise_x * W.x + c.rise_z * W.z, W.z);
                leg.groundPlane.Normal = normal;
            }
            mount.MainPhysicsLoop(0.02);
        }
        const Vector_3D_Class up = mount.Get_Transform()->Row(1);
        SCOPED_TRACE(c.rise_x);
        SCOPED_TRACE(c.rise_z);
        // The body's up leans the way the slope's normal does.
        EXPECT_GT(up.x * normal.x + up.z * normal.z, 0.0);
        EXPECT_GT(up.y, 0.95);
    }
}

// On a 16-degree slope rising ahead (along -z), the legs' ground set each
// step: standing, the mount's feet hold it where it stands; walking, it
// climbs.
TEST_F(Legged, AMountStandsOnASlopeAndClimbsIt)
{
    const double rise = std::tan(16.0 * 3.14159265358979 / 180.0);   // ground y = -rise x z
    const Vector_3D_Class normal = (1.0 / std::sqrt(1.0 + rise * rise)) * Vector_3D_Class(0.0, 1.0, rise);
    struct Case {
        const char *what;
        float throttle;
        double least_dz, most_dz;   // the change of z after 12 s
    } cases[] = {
        {"standing", 0.0f, -0.2, 0.2},
        {"walking", -1.0f, -1e9, -5.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Probe_Mount mount(4.0);
        mount.Set_Height(0.0);
        const double step = 1.0 / 60.0;
        Vector_3D_Class settled(0.0, 0.0, 0.0);
        for (int i = 0; i < 60 * 14; ++i) {
            for (int k = 0; k < CMount::LEGS; ++k) {
                tagWheelSuspensionClass &leg = mount.GetLeg(k);
                Vector_3D_Class W;
                mount.Get_Transform()->Vector_Transform(&W, &leg.attachPoint, 1);
                leg.groundPoint = Vector_3D_Class(W.x, -rise * W.z, W.z);
                leg.groundPlane.Normal = normal;
            }
            // Two seconds to settle onto the slope, then twelve.
            if (i == 60 * 2) {
                settled = mount.Get_Transform()->Position();
                mount.Compute_Movement(0.0f, c.throttle);
            }
            mount.MainPhysicsLoop(step);
        }
        const Vector_3D_Class end = mount.Get_Transform()->Position();
        EXPECT_GE(end.z - settled.z, c.least_dz);
        EXPECT_LE(end.z - settled.z, c.most_dz);
        EXPECT_NEAR(end.x, settled.x, 0.2);
    }
}

TEST_F(Legged, TheLegDamperIsCappedAtTwoAndAHalfMasses)
{
    Probe_Mount mount(4.0);
    mount.Set_Height(0.0);
    mount.Ground_Under_Legs(0.4);
    tagWheelSuspensionClass &leg = mount.GetLeg(CMount::LEG_FRONT_LEFT);
    leg.travel = 0.0;
    Vector_3D_Class f, t;
    // Compression 0 -> 0.5 in 0.1 s: the damper's 0.05 m x 5 / 0.1.
    mount.CalculateSuspensionForce(f, t, leg, 0.1);
    const double m = mount.Mass();
    EXPECT_DOUBLE_EQ(leg.travel, 0.5);
    EXPECT_NEAR(f.y, 0.5 * m * G + 2.5 * m, 1e-6);
    EXPECT_EQ(t.Mag(), 0.0);
}

TEST_F(Legged, TheMountsDriveUsesAClampedThrottleAndASteeringDeadZone)
{
    Probe_Mount mount(4.0);
    mount.Set_Stick_Turn(0.04);
    Vector_3D_Class f, t;
    mount.CalculateControlForces(f, t, 0.04, -2.5);
    EXPECT_DOUBLE_EQ(f.z, -15.0 * mount.Mass());
    EXPECT_EQ(t.y, 0.0);
    EXPECT_FLOAT_EQ(mount.Turn_Input(), static_cast<float>(0.04 * mount.Steering()));
    mount.Set_Stick_Turn(0.5);
    mount.CalculateControlForces(f, t, 0.5, 0.0);
    EXPECT_DOUBLE_EQ(t.y, 10.0 * mount.Mass() * 0.5);
}

TEST_F(Legged, ForwardWalksAPlayersMountForwardAndSteerLeftTurnsItLeft)
{
    CInputBinding forward("Forward"), backward("Backward"), left("Steer Left"), right("Steer Right");
    gamectrlForward = &forward;
    gamectrlBackward = &backward;
    gamectrlSteerLeft = &left;
    gamectrlSteerRight = &right;
    Probe_Mount mount(4.0);
    Camera_Class camera;
    CTerrain *terrain = new CTerrain;
    forward.setValue(1.0f);
    left.setValue(1.0f);
    mount.UpdateControls(camera, *terrain, 0.05);
    EXPECT_EQ(mount.GetLastEvent(), CMount::EVENT_WALK);
    Vector_3D_Class f, t;
    mount.CalculateControlForces(f, t, mount.Stick_Turn(), mount.Stick_Throttle());
    EXPECT_LT(f.z, 0.0) << "forward is along -z";
    // A positive yaw torque turns the nose toward +x, which the cockpit
    // view shows on its left.
    EXPECT_GT(t.y, 0.0);
    gamectrlForward = gamectrlBackward = gamectrlSteerLeft = gamectrlSteerRight = nullptr;
    terrain->Release();
}

// Another player's mount as the network builds it: nothing read, the legs
// empty records, no animation until the entry fills it.
// On a route whose next point lies a quarter turn to its right, a mount
// moving to a point turns standing first (full steer, no throttle); one
// following a user path never does: it walks at the brain's speed setting
// (forward on a negative throttle) and turns by the error over pi.
TEST_F(Legged, AMountFollowingAPathWalksAsItTurnsAndOneMovingToAPointTurnsStandingFirst)
{
    struct {
        int type;
        bool standing;   // steers with no throttle
        double throttle, heading;
    } cases[] = {{ORDER_FOLLOW_PATH, false, -0.8, 0.5}, {ORDER_MOVETO, true, 0.0, 0.0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        Probe_Mount mount(2.0);
        CBrainContext *brain = mount.GetBrain();
        ASSERT_NE(brain, nullptr);
        brain->speed_factor = 0.8f;
        CPath *path = new CPath;
        path->targets = new Path_Target_List;
        path->targets->Append(new path_target_node_struct{nullptr, Vector_3D_Class(100, 0, 0)});
        path->unit_size = 2;
        path->status = PATH_FOLLOWING;
        brain->Hold_Path(path);
        COrder order(c.type, ORDER_FLAG_POINT, nullptr, nullptr, nullptr);
        order.status = ORDER_STATUS_RUNNING;
        order.work_state = 0;
        CTerrain terrain;
        mount.ExecuteOrder(&order, terrain, 0.05);
        EXPECT_EQ(order.status, ORDER_STATUS_RUNNING);
        EXPECT_EQ(mount.Stick_Turn() != 0.0, c.standing);
        EXPECT_NEAR(mount.Stick_Throttle(), c.throttle, 1e-6);
        // The body's own turn: the angle between its facing and -z.
        const Vector_3D_Class back = mount.Get_Transform()->Row(2);
        EXPECT_NEAR(std::acos(std::clamp(back.z, -1.0, 1.0)), c.heading, 0.02);
        brain->Hold_Path(nullptr);
        path->Release();
    }
}

TEST_F(Legged, TheNetworkMountStartsWithEmptyLegs)
{
    for (bool player : {false, true}) {
        CMount mount(player);
        SCOPED_TRACE(player);
        EXPECT_EQ(mount.IsUserControlled(), player);
        for (int i = 0; i < CMount::LEGS; ++i) {
            const tagWheelSuspensionClass &leg = mount.GetLeg(i);
            EXPECT_EQ(leg.travelLength, 0.0) << i;
            EXPECT_EQ(leg.springStiffness, 0.0) << i;
            EXPECT_EQ(leg.wheelRadius, 0.0) << i;
            EXPECT_EQ(leg.attachPoint.Dot_Product(leg.attachPoint), 0.0) << i;
            EXPECT_EQ(leg.groundPoint.y, 0.0) << i;
            EXPECT_EQ(leg.mountTransform.Position().Dot_Product(leg.mountTransform.Position()), 0.0) << i;
            EXPECT_EQ(leg.mountTransform.m[0][0], 1.0) << i;
        }
        EXPECT_EQ(mount.GetGroundPenetration(), 0.0);
        EXPECT_EQ(mount.GetAnimationManager(), nullptr);
    }
}

TEST_F(Legged, TheMountsCollisionPassStopsAtNineteenContacts)
{
    Probe_Mount mount(4.0);
    mount.Set_Height(0.0);
    // The first leg's segment finds a rock, then a lower hit (ignored).
    std::vector<COLLISION_INFO> list(29);
    auto floor_hit = [](COLLISION_INFO &c, int leg, double y) {
        c.type = COLLISION_FLOOR;
        c.testPoint = leg;
        c.point = Vector_3D_Class(0, y, 0);
        c.plane.Normal = Vector_3D_Class(0, 1, 0);
    };
    floor_hit(list[0], 0, 0.4);
    floor_hit(list[1], 0, 0.2);
    // Fractions 0 and 1 are no contact.
    list[2].type = list[3].type = COLLISION_MESH;
    list[2].fraction = 0.0;
    list[3].fraction = 1.0;
    for (int i = 4; i < 28; ++i) {
        list[i].type = COLLISION_MESH;
        list[i].fraction = 0.25;
        list[i].plane.Normal = Vector_3D_Class(1, 0, 0);
    }
    floor_hit(list[28], 1, 3.0);   // after the table filled: not read
    for (size_t i = 0; i + 1 < list.size(); ++i)
        list[i].next = &list[i + 1];
    mount.ProcessCollisionList(&list[0]);
    EXPECT_EQ(mount.Contacts(), 19);
    EXPECT_TRUE(mount.Obstacle());
    EXPECT_TRUE(mount.Raised());
    EXPECT_EQ(mount.GetLeg(0).groundPoint.y, 0.4);
    EXPECT_EQ(mount.GetLeg(1).groundPoint.y, 0.0) << "the terrain floor";
    // The legs' segments run along world y through their attachment points.
    mount.SetCollisionTestPoints();
    EXPECT_EQ(mount.Floor_Points(), 4);

    // An empty frame: every leg on the terrain floor, no flags.
    mount.ProcessCollisionList(nullptr);
    EXPECT_EQ(mount.Contacts(), 0);
    EXPECT_FALSE(mount.Obstacle());
    EXPECT_FALSE(mount.Raised());
    EXPECT_EQ(mount.GetLeg(0).groundPoint.y, 0.0);
}

// --- Soldier --------------------------------------------------------------------

namespace {

class Probe_Soldier : public CInfantery {
public:
    Probe_Soldier() : CInfantery(Probe_Name(), false, nullptr, nullptr) { SetLifePoints(100); }
    Vector_3D_Class &Velocity() { return Physics_Core.velocity; }
    void Set_Max_Speed(float v) { maxSpeed = v; }
    void Stand()
    {
        groundContact = true;
        groundHeight = 0.0;
    }
};

DAMAGE_TYPE Hit(uint32_t amount, uint32_t kinds = 0) { return Damage_With_Kinds(Damage_Of_Amount(amount), kinds); }

int32_t Draw_Odd() { return 7; }

}  // namespace

TEST_F(Legged, ASoldiersHitSeverityFollowsItsShareOfTheHitPoints)
{
    struct Case {
        uint32_t amount;
        uint16_t severity;
    } cases[] = {{30, 4}, {13, 3}, {12, 2}};
    for (const Case &c : cases) {
        Probe_Soldier soldier;
        soldier.TakeHit(Hit(c.amount), 0, false, nullptr);
        EXPECT_EQ(soldier.GetBrain()->hit_signal_pending, c.severity) << c.amount;
        EXPECT_EQ(soldier.GetLifePoints(), 100 - static_cast<int>(c.amount));
        EXPECT_FALSE(soldier.IsDying());
        EXPECT_TRUE(soldier.IsAlive());
    }
    EXPECT_EQ(Probe_Soldier().GetBrain()->ai_control_class, 3);
}

// A soldier built from a part of another unit, or kept from harm by its
// script, takes no hit at all: neither haywire nor an overkill.
TEST_F(Legged, ASoldierWithThePartFlagTakesNoHit)
{
    for (uint32_t kinds : {0u, static_cast<uint32_t>(DAMAGE_HAYWIRE), static_cast<uint32_t>(DAMAGE_RAMMING)}) {
        Probe_Soldier soldier;
        *soldier.GetGameFlags() |= OBJ_FLAG_NO_DAMAGE;
        soldier.TakeHit(Hit(500, kinds), 0, false, nullptr);
        EXPECT_EQ(soldier.GetLifePoints(), 100) << kinds;
        EXPECT_FALSE(soldier.IsDying()) << kinds;
        EXPECT_TRUE(soldier.IsAlive()) << kinds;
        EXPECT_EQ(soldier.GetBrain()->hit_signal_pending, 0) << kinds;
    }
}

TEST_F(Legged, AHaywireHitStartsTheSoldierDying)
{
    Infantery_Draw = Draw_Odd;
    Probe_Soldier soldier;
    soldier.TakeHit(Hit(5, DAMAGE_HAYWIRE), 0, false, nullptr);
    EXPECT_EQ(soldier.GetLifePoints(), -15);
    EXPECT_TRUE(soldier.IsDying());
    EXPECT_TRUE(soldier.IsAlive());
    EXPECT_GE(soldier.GetDyingTime(), 2.0f);
    EXPECT_LE(soldier.GetDyingTime(), 3.0f);
    // An odd draw: the first death animation and the second cry.
    EXPECT_EQ(soldier.GetLastEvent(), 11);
    EXPECT_EQ(soldier.GetLastCry(), 2);
    Infantery_Draw = Sim_Random;
}

TEST_F(Legged, AnOverkillIsAnInstantDeathWithTheFirstCry)
{
    Probe_Soldier soldier;
    soldier.SetLifePoints(40);
    soldier.TakeHit(Hit(150), 0, false, nullptr);
    EXPECT_EQ(soldier.GetLifePoints(), -1);
    EXPECT_FALSE(soldier.IsAlive());
    EXPECT_FALSE(soldier.IsDying());
    EXPECT_EQ(soldier.GetLastCry(), 1);
    EXPECT_TRUE(soldier.GetBrain()->status_bits & BRAIN_STATUS_KILLED);
}

TEST_F(Legged, ABlownSoldierDoesNotMoveByItself)
{
    Probe_Soldier soldier;
    soldier.Stand();
    soldier.ApplyImpactForce(Vector_3D_Class(0, 0, 0));
    EXPECT_TRUE(soldier.IsBlown());
    soldier.Compute_Movement(1.0f, 1.0f);
    for (int i = 0; i < 5; ++i) {
        soldier.Stand();
        soldier.MainPhysicsLoop(0.05);
    }
    EXPECT_EQ(soldier.Velocity().x, 0.0);
    EXPECT_EQ(soldier.Velocity().z, 0.0);
    // Without the push it walks.
    Probe_Soldier other;
    other.Stand();
    other.Compute_Movement(0.0f, 1.0f);
    other.MainPhysicsLoop(0.05);
    EXPECT_NE(other.Velocity().z, 0.0);
}

TEST_F(Legged, ASoldierRunningNearItsTopSpeedKeepsRunning)
{
    Probe_Soldier soldier;
    soldier.Set_Max_Speed(10.0f);
    int posture = -1;
    EXPECT_EQ(soldier.Movement_Event(5, 1, 9.0, posture), 15);
    EXPECT_EQ(posture, 0);
    EXPECT_EQ(soldier.Movement_Event(5, 1, 5.0, posture), 14);
    EXPECT_EQ(soldier.Movement_Event(3, 0, 0.0, posture), 19);
    EXPECT_EQ(posture, 2);
    EXPECT_EQ(soldier.Movement_Event(4, 0, 0.0, posture), 18);
    EXPECT_EQ(posture, 1);
    EXPECT_EQ(soldier.Movement_Event(6, 0, 0.0, posture), 15);
    EXPECT_EQ(soldier.Movement_Event(2, 0, 0.0, posture), -1);
}

// --- Chicken walker ------------------------------------------------------------------

namespace {

class Probe_Chicken : public ChickenWalkerClass {
public:
    Probe_Chicken() : ChickenWalkerClass(Probe_Name(), false, nullptr, nullptr) {}
    double Stick_Throttle() const { return stickThrottle; }
    double Stick_Turn() const { return stickTurn; }
    void Stand() { groundContact = true; }
    void Place(double x, double z)
    {
        Transform.p[0] = x;
        Transform.p[2] = z;
        Vehicle_Body_Follow(Physics_Core, Transform);
    }
};

}  // namespace

TEST_F(Legged, AChickenWalkerQueuesItsIdleEventOncePerStop)
{
    CInputBinding forward("Forward"), backward("Backward"), left("Steer Left"), right("Steer Right");
    gamectrlForward = &forward;
    gamectrlBackward = &backward;
    gamectrlSteerLeft = &left;
    gamectrlSteerRight = &right;
    Probe_Chicken walker;
    Camera_Class camera;
    CTerrain *terrain = new CTerrain;
    walker.UpdateControls(camera, *terrain, 0.05);
    EXPECT_EQ(walker.GetLastEvent(), 1);
    EXPECT_TRUE(walker.IsIdleQueued());
    const int before = walker.GetLastEvent();
    walker.UpdateControls(camera, *terrain, 0.05);
    EXPECT_EQ(walker.GetLastEvent(), before);
    // Forward: it walks forward (a positive throttle) and Steer Left turns
    // it left (a positive steer: toward +x, which the cockpit view shows on
    // its left).
    forward.setValue(1.0f);
    left.setValue(1.0f);
    walker.UpdateControls(camera, *terrain, 0.05);
    EXPECT_GT(walker.Stick_Throttle(), 0.0);
    EXPECT_GT(walker.Stick_Turn(), 0.0);
    EXPECT_EQ(walker.GetBrain()->ai_control_class, 6);
    gamectrlForward = gamectrlBackward = gamectrlSteerLeft = gamectrlSteerRight = nullptr;
    terrain->Release();
}

TEST_F(Legged, AChickenWalkerClosesInBeyondThirtyTwoUnitsAndBacksOffWithin)
{
    struct Case {
        double distance;
        double throttle;
    } cases[] = {{40.0, 0.30000001192092896}, {32.0, -0.30000001192092896}, {20.0, -0.30000001192092896}};
    for (const Case &c : cases) {
        Probe_Chicken walker, target;
        target.Place(0.0, -c.distance);
        COrder order(ORDER_FIREWPN_V, 0, nullptr, nullptr, nullptr);
        order.status = ORDER_STATUS_NEW;
        order.time = 5.0;
        order.params[0].p = &target;
        walker.FireWeaponTrack(&order, 0.05);
        ASSERT_EQ(order.status, ORDER_STATUS_RUNNING);
        walker.FireWeaponTrack(&order, 0.05);
        EXPECT_FLOAT_EQ(static_cast<float>(walker.Stick_Throttle()), static_cast<float>(c.throttle)) << c.distance;
    }
}

// --- Grip and yaw of each kind -------------------------------------------------------

namespace {

constexpr double GRIP_STEP = 1.0 / 64;

// The largest horizontal force a unit on the ground passes on, in weights
// (its mass is 1 / its inverse mass, as its inertia about each axis).
double Friction(Biped_Gear_Class &unit)
{
    Vector_3D_Class F(1e15, 0.0, 1e15), t(0.0, 0.0, 0.0);
    unit.CalculateMaxHorizontalForce(F, t);
    return std::hypot(F.x, F.z) * unit.Get_Obj_InvMass() / G;
}

// The yaw gain of the sideslip torque that damps an unsteered turn of a
// unit on the ground.
double Yaw_Gain(Biped_Gear_Class &unit)
{
    unit.Compute_Movement(0.0f, 0.0f);
    unit.Set_VelocityVector(Vector_3D_Class(0.0, 0.0, 0.0));
    unit.Set_AngularVelocity(Vector_3D_Class(0.0, 1.0, 0.0));
    Vector_3D_Class f, t;
    unit.CalculateSideslipForces(f, t, GRIP_STEP);
    return -t.y * unit.Get_Obj_InvMass() / 0.1;
}

}  // namespace

// A mount and a chicken walker grip with four weights of horizontal force
// and yaw with a sideslip gain of 30, a foot soldier with two weights; the
// walker's own terms read the figures each kind sets (a mount walked and
// turned with the walker's 2 and 40).
TEST_F(Legged, EachLeggedKindGripsAndYawsByItsOwnFigures)
{
    Probe_Mount mount(4.0);
    Probe_Chicken chicken;
    Probe_Soldier soldier;
    mount.Stand();
    chicken.Stand();
    soldier.Stand();
    const struct {
        const char *kind;
        Biped_Gear_Class &unit;
        double friction;
    } cases[] = {{"mount", mount, 4.0}, {"chicken walker", chicken, 4.0}, {"soldier", soldier, 2.0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_NEAR(Friction(c.unit), c.friction, 1e-9);
        EXPECT_NEAR(Yaw_Gain(c.unit), 30.0, 1e-9);
    }
}

}  // namespace legged_test
