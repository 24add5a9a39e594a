// The walking gear's orders, each type's status path, run from a test on a
// gear without a definition file; moves by path are driven through the
// path's states.
#include <gtest/gtest.h>

#include <cmath>
#include <typeinfo>

#include "aisystem/brain/brain.h"
#include "aisystem/brain/order.h"
#include "aisystem/squad/squad.h"
#include "gameobjs/vehicles/vehicle_walker.h"
#include "terrain/terrain.h"
#include "gameobjs/vehicles/revolute_joint.h"
#include "gameobjs/weapons/launcher.h"
#include "gameobjs/weapons/missile.h"
#include "gameobjs/weapons/mortar.h"
#include "gameobjs/weapons/weapon.h"
#include "util/processor.h"
#include "util/sim_random.h"
#include "aisystem/squad/path_follower.h"

// A route of one target handed to the path, which follows it.
static void Walker_Follow_Route(CPath *path, const Vector_3D_Class &goal)
{
    path->targets = new Path_Target_List;
    path->targets->Append(new path_target_node_struct{nullptr, goal});
    path->unit_size = 2;
    path->status = PATH_FOLLOWING;
}

namespace walker_orders_test {

namespace {

constexpr double PI = 3.14159265358979323846;

class Order_Gear : public CGear {
public:
    Order_Gear() : CGear(Name(), false, nullptr, nullptr, nullptr)
    {
        maxTurnStep = 0.1f;
        groundContact = true;
        Set_bSphere(0, 0, 0, 1);
    }
    static char *Name()
    {
        static char name[] = "orders";
        return name;
    }
    CBrainContext *Brain() { return brain; }
    void Set_Aim_Step(float s) { maxTurnStep = s; }
    double Throttle() const { return stickThrottle; }
    // Which way the gear faces, as a yaw from -z toward +x.
    double Heading() const { return std::atan2(-Transform.m[2][0], Transform.m[2][2]); }
    const Vector_3D_Class &Aim_Point() const { return leadingVector; }
};

// An order with its first parameter a point, a unit or an integer.
COrder *Make_Order(int type, uint32_t flags, const Vector_3D_Class *point = nullptr, void *unit = nullptr,
                   int integer = 0)
{
    order_param_union a{};
    if (point) {
        a.frame.m[0][0] = point->x;
        a.frame.m[0][1] = point->y;
        a.frame.m[0][2] = point->z;
    } else if (unit) {
        a.p = unit;
    } else {
        a.i = integer;
    }
    return new COrder(type, flags, &a, nullptr, nullptr);
}

// Runs the order until done or out of frames; the frames it took.
int Run_Order(Order_Gear &gear, COrder *order, int frames, double dt = 0.1)
{
    CTerrain terrain;
    for (int i = 1; i <= frames; ++i) {
        gear.ExecuteOrder(order, terrain, dt);
        if (order->status == ORDER_STATUS_DONE)
            return i;
    }
    return -1;
}

class WalkerOrders : public ::testing::Test {
protected:
    void SetUp() override { init_rsqrt_table(); }
};

}  // namespace

TEST_F(WalkerOrders, TypesWithoutAnExecutorCompleteAtOnce)
{
    Order_Gear gear;
    for (int type : std::initializer_list<int>{ORDER_SPECIAL, ORDER_SPACE_FLYTO, ORDER_FORM, ORDER_SYNC, ORDER_CHG_TARGETING, 40}) {
        COrder *order = Make_Order(type, 0);
        EXPECT_EQ(Run_Order(gear, order, 1), 1) << type;
        order->Release();
    }
}

TEST_F(WalkerOrders, WaitEndsOnTheFrameItsTimeIsUsedUp)
{
    Order_Gear gear;
    COrder *order = Make_Order(ORDER_NOP, 0);
    order->time = 0.5;
    EXPECT_EQ(Run_Order(gear, order, 10, 0.125), 4);
    order->Release();
}

TEST_F(WalkerOrders, StandStopsTheGear)
{
    Order_Gear gear;
    gear.Set_VelocityVector(Vector_3D_Class(1, 0, 0));
    gear.Compute_Movement(0.5f, 1.0f);
    COrder *order = Make_Order(ORDER_STAND, 0);
    EXPECT_EQ(Run_Order(gear, order, 1), 1);
    EXPECT_EQ(gear.Get_VelocityVector().Mag(), 0.0);
    EXPECT_EQ(gear.Throttle(), 0.0);
    order->Release();
}

TEST_F(WalkerOrders, TurnToTurnsOneAimStepAFrameThenLocks)
{
    Order_Gear gear;
    const Vector_3D_Class right(10, 0, 0);   // 90 degrees to the right
    COrder *order = Make_Order(ORDER_TURNTO, ORDER_FLAG_POINT, &right);
    Run_Order(gear, order, 1);
    EXPECT_EQ(order->status, ORDER_STATUS_RUNNING);
    EXPECT_NEAR(gear.Heading(), 0.1, 1e-6);
    const int frames = Run_Order(gear, order, 30);
    EXPECT_GT(frames, 10);
    EXPECT_NEAR(gear.Heading(), PI / 2, 0.1 + 1e-6);
    EXPECT_TRUE(gear.IsPositionLocked());
    order->Release();

    // Toward its own position: done at once.
    const Vector_3D_Class here = gear.Get_Transform()->Position();
    COrder *still = Make_Order(ORDER_TURNTO, ORDER_FLAG_POINT, &here);
    EXPECT_EQ(Run_Order(gear, still, 1), 1);
    still->Release();
}

TEST_F(WalkerOrders, DirectMoveStartsTurnsAndArrives)
{
    Order_Gear gear;
    const Vector_3D_Class goal(0, 0, -0.5);   // within the arrival radius
    COrder *near = Make_Order(ORDER_MOVE_DIRECT, ORDER_FLAG_POINT, &goal);
    Run_Order(gear, near, 1);
    EXPECT_EQ(near->status, ORDER_STATUS_RUNNING);
    EXPECT_TRUE(gear.IsPositionLocked());
    EXPECT_EQ(Run_Order(gear, near, 1), 1);
    near->Release();

    const Vector_3D_Class behind(0, 0, 50);
    COrder *far = Make_Order(ORDER_MOVE_DIRECT, ORDER_FLAG_POINT, &behind);
    Run_Order(gear, far, 2);
    EXPECT_EQ(far->status, ORDER_STATUS_RUNNING);
    EXPECT_FALSE(gear.IsPositionLocked());
    // A goal behind: the gear turns standing, one aim step.
    EXPECT_NEAR(std::fabs(gear.Heading()), 0.1, 1e-6);
    EXPECT_EQ(gear.Throttle(), 0.0);
    far->Release();
}

// The automatic reversal toggles walking backward once, past 135 degrees.
TEST_F(WalkerOrders, ReversalAt136DegreesNotAt135)
{
    // 135 degrees as the threshold holds it (2.3561944875, a hair under the
    // exact angle), and 136.
    for (double a : {2.35619448, 136.0 * PI / 180}) {
        Order_Gear gear;
        const double degrees = a * 180 / PI;
        const Vector_3D_Class goal(100 * std::sin(a), 0, -100 * std::cos(a));
        COrder *order = Make_Order(ORDER_MOVE_DIRECT, ORDER_FLAG_POINT | ORDER_FLAG_AUTO_REVERSE, &goal);
        gear.Set_Aim_Step(0.0f);   // keep the heading: the angle stays as set
        Run_Order(gear, order, 4);
        EXPECT_EQ((order->flags & ORDER_FLAG_BACKWARDS) != 0, degrees > 135.0) << degrees;
        order->Release();
    }
}

TEST_F(WalkerOrders, MoveToFollowsThePathStates)
{
    struct Case {
        int endState;
        uint32_t flags;
        unsigned char result;   // bits 1-2 of the brain's status bits
    } cases[] = {{3, ORDER_FLAG_REPORT_PATH, 1 << 1}, {4, ORDER_FLAG_REPORT_PATH, 2 << 1}, {3, 0, 0}, {5, ORDER_FLAG_REPORT_PATH, 0}};
    for (const Case &c : cases) {
        Order_Gear gear;
        ASSERT_NE(gear.Brain(), nullptr);
        gear.Brain()->status_bits = 0;
        const Vector_3D_Class goal(0, 0, -40);
        COrder *order = Make_Order(ORDER_MOVETO, ORDER_FLAG_POINT | c.flags, &goal);
        Run_Order(gear, order, 1);
        ASSERT_NE(gear.Brain()->path, nullptr);
        EXPECT_EQ(order->status, ORDER_STATUS_RUNNING);
        EXPECT_TRUE(gear.IsPositionLocked());
        // Waiting for the planner: held where it stands.
        Run_Order(gear, order, 3);
        EXPECT_EQ(order->status, ORDER_STATUS_RUNNING);
        EXPECT_TRUE(gear.IsPositionLocked());
        // Following: it walks.
        Walker_Follow_Route(gear.Brain()->path, goal);
        Run_Order(gear, order, 1);
        EXPECT_FALSE(gear.IsPositionLocked());
        gear.Brain()->path->status = c.endState;
        EXPECT_EQ(Run_Order(gear, order, 1), 1);
        EXPECT_TRUE(gear.IsPositionLocked());
        EXPECT_EQ(gear.Brain()->status_bits & 0x6, c.result) << c.endState;
        order->Release();
    }
}

// Far from the world's origin the route still steers the gear: it turns
// toward the route's next leg (to its right here), not toward the origin.
TEST_F(WalkerOrders, AGearOnARouteTurnsTowardItsNextLegWhereverItStands)
{
    Order_Gear gear;
    Vector_3D_Class at(1000, 0, 1000);
    gear.Teleport(at);
    const Vector_3D_Class goal(1040, 0, 1000);
    COrder *order = Make_Order(ORDER_MOVETO, ORDER_FLAG_POINT, &goal);
    Run_Order(gear, order, 1);
    ASSERT_NE(gear.Brain()->path, nullptr);
    Walker_Follow_Route(gear.Brain()->path, goal);
    Run_Order(gear, order, 1);
    EXPECT_NEAR(gear.Heading(), 0.1, 1e-6) << "one aim step toward +x";
    order->Release();
}

// A route whose next leg lies behind the gear, with the automatic reversal:
// it walks backward along it at once (its position let go, its throttle
// reversed, its heading kept); without the reversal it turns in place first.
TEST_F(WalkerOrders, AGearWhoseRouteLiesBehindItBacksAlongIt)
{
    for (bool reverse : {true, false}) {
        SCOPED_TRACE(reverse ? "auto-reversed" : "forward only");
        Order_Gear gear;
        ASSERT_NE(gear.Brain(), nullptr);
        const Vector_3D_Class goal(1, 0, 40);   // behind: the gear faces -z
        const uint32_t flags = ORDER_FLAG_POINT | (reverse ? ORDER_FLAG_AUTO_REVERSE : 0);
        COrder *order = Make_Order(ORDER_MOVETO, flags, &goal);
        Run_Order(gear, order, 1);
        ASSERT_NE(gear.Brain()->path, nullptr);
        Walker_Follow_Route(gear.Brain()->path, goal);
        Run_Order(gear, order, 1);
        EXPECT_EQ((order->flags & ORDER_FLAG_BACKWARDS) != 0, reverse);
        EXPECT_EQ(gear.IsPositionLocked(), !reverse) << "it walks only once it faces its way";
        if (reverse) {
            EXPECT_LE(gear.Throttle(), 0.0) << "backward";
            EXPECT_LT(std::fabs(gear.Heading()), 0.1) << "it keeps its heading";
        } else {
            EXPECT_NEAR(std::fabs(gear.Heading()), 0.1, 1e-6) << "one aim step round";
        }
        order->Release();
    }
}

TEST_F(WalkerOrders, TimedMoveEndsWhenItsTimeRunsOut)
{
    Order_Gear gear;
    const Vector_3D_Class goal(0, 0, -40);
    COrder *order = Make_Order(ORDER_MOVETO, ORDER_FLAG_POINT | ORDER_FLAG_TIMED, &goal);
    order->time = 0.25;
    Run_Order(gear, order, 1);
    Walker_Follow_Route(gear.Brain()->path, goal);
    EXPECT_EQ(Run_Order(gear, order, 5), 3);
    order->Release();
}

TEST_F(WalkerOrders, TrackAndFireEndWithTheirTarget)
{
    Order_Gear gear;
    Order_Gear *target = new Order_Gear;
    COrder *track = Make_Order(ORDER_TRACK, ORDER_FLAG_UNIT, nullptr, target);
    track->time = 0.3;
    Run_Order(gear, track, 1);
    EXPECT_EQ(gear.Brain()->weapons_target, target);
    EXPECT_EQ(Run_Order(gear, track, 10), 3);
    track->Release();

    COrder *again = Make_Order(ORDER_TRACK, ORDER_FLAG_UNIT, nullptr, target);
    again->time = 5;
    Run_Order(gear, again, 1);
    target->InstantDeath();
    EXPECT_EQ(Run_Order(gear, again, 1), 1);
    again->Release();

    // No weapon selected: a firing order stops at once.
    Order_Gear *other = new Order_Gear;
    COrder *fire = Make_Order(ORDER_FIREWPN_V, ORDER_FLAG_UNIT, nullptr, other);
    fire->time = 1;
    EXPECT_EQ(Run_Order(gear, fire, 1), 1);
    fire->Release();
    COrder *none = Make_Order(ORDER_FIREWPN_V, ORDER_FLAG_UNIT);
    EXPECT_EQ(Run_Order(gear, none, 1), 1);
    none->Release();
    gear.Brain()->weapons_target = nullptr;
    target->Release();
    other->Release();
}

TEST_F(WalkerOrders, LookAtAndPostureCompleteAtOnce)
{
    Order_Gear gear;
    const Vector_3D_Class point(3, 4, 5);
    COrder *look = Make_Order(ORDER_LOOKAT, ORDER_FLAG_POINT, &point);
    EXPECT_EQ(Run_Order(gear, look, 1), 1);
    EXPECT_EQ(gear.Aim_Point().y, 4.0);
    look->Release();

    gear.Brain()->posture = 0x50;
    COrder *crouch = Make_Order(ORDER_POSITION, 0, nullptr, nullptr, 2);
    EXPECT_EQ(Run_Order(gear, crouch, 1), 1);
    EXPECT_EQ(gear.Brain()->posture, 0x52);
    order_param_union mode{}, speed{};
    mode.i = 4;
    speed.d = 0.5;
    COrder *run = new COrder(ORDER_POSITION, 0, &mode, &speed, nullptr);
    EXPECT_EQ(Run_Order(gear, run, 1), 1);
    EXPECT_EQ(gear.Brain()->posture, 0x42);
    EXPECT_EQ(gear.Brain()->speed_factor, 0.5f);
    crouch->Release();
    run->Release();
}

namespace {

// A gear whose model is one torso part "BDB": it gets its torso joints.
class Torso_Gear : public CGear {
public:
    explicit Torso_Gear(bool user) : CGear(Name(), user, nullptr, nullptr, nullptr)
    {
        Hierarchy_Object_Class *torso = new Hierarchy_Object_Class(this, "BDB");
        Set_Child(torso);
        Set_Walker_Physics();
        maxTurnStep = 0.1f;
    }
    static char *Name()
    {
        static char name[] = "torso";
        return name;
    }
    void Arm() { weaponAmount = 1; }
    // A weapon of the given kind in the next rack slot, its firing frame
    // (it hangs on no part and has no owner: its own transform) at `at`.
    CWeapon *Rack(int kind, const Vector_3D_Class &at)
    {
        CWeapon *w = Hang(new CLightAutoCanon(const_cast<char *>("no-such.wpn"), nullptr, nullptr, false));
        w->SetWeaponType(kind);
        w->Transform.p[0] = at.x, w->Transform.p[1] = at.y, w->Transform.p[2] = at.z;
        return w;
    }
    template <class W>
    W *Hang(W *w)
    {
        if (!weaponRack)
            weaponRack = new CWeapon *[WEAPON_RACK_SLOTS]();
        weaponRack[weaponAmount++] = w;
        return w;
    }
    CBrainContext *Brain() { return brain; }
};

}  // namespace

TEST_F(WalkerOrders, TorsoJointsCarryTheTorsoWithinTheirLimits)
{
    for (bool user : {false, true}) {
        Torso_Gear gear(user);
        Revolute_Joint_Class *yaw = gear.GetTorsoYawJoint(), *pitch = gear.GetTorsoPitchJoint();
        ASSERT_NE(yaw, nullptr);
        ASSERT_NE(pitch, nullptr);
        EXPECT_EQ(gear.FindBodyPart("try"), yaw);
        EXPECT_EQ(yaw->Get_Child(), pitch);
        EXPECT_EQ(pitch->Get_Child(), gear.FindBodyPart("BDB"));
        EXPECT_EQ(yaw->Get_Upper_Limit(), user ? 2.5307271480560303f : 1.4835296869277954f);
        EXPECT_EQ(pitch->Get_Lower_Limit(), -1.3089967966079712f);
        EXPECT_EQ(pitch->Get_Upper_Limit(), 0.5235986709594727f);
    }
}

// Without a point to aim at from a muzzle the torso returns toward centre,
// one joint a frame by at most one aim step: the larger error, yaw on a tie.
TEST_F(WalkerOrders, AimMovesOneTorsoJointAFrame)
{
    struct Case {
        float yaw, pitch, yawAfter, pitchAfter;
    } cases[] = {{0.3f, 0.1f, 0.2f, 0.1f}, {0.05f, -0.4f, 0.05f, -0.3f}, {0.2f, -0.2f, 0.1f, -0.2f}};
    for (const Case &c : cases) {
        Torso_Gear gear(false);
        gear.Arm();
        gear.GetTorsoYawJoint()->Set_Orientation(c.yaw);
        gear.GetTorsoPitchJoint()->Set_Orientation(c.pitch);
        gear.Aim(Vector_3D_Class(0, 0, -50));
        EXPECT_NEAR(gear.GetTorsoYawJoint()->Get_Orientation(), c.yawAfter, 1e-6);
        EXPECT_NEAR(gear.GetTorsoPitchJoint()->Get_Orientation(), c.pitchAfter, 1e-6);
    }
    // A gear without weapons does not aim.
    Torso_Gear unarmed(false);
    unarmed.GetTorsoYawJoint()->Set_Orientation(0.3f);
    unarmed.Aim(Vector_3D_Class(0, 0, -50));
    EXPECT_EQ(unarmed.GetTorsoYawJoint()->Get_Orientation(), 0.3f);
}

// A grenade leaves the hand: the torso does not aim by its firing frame,
// which lies nowhere near a muzzle. With only grenades in the rack the
// torso stays centred on the gear's heading (and the throw goes ahead);
// with a gun behind them it aims by the gun.
TEST_F(WalkerOrders, TheTorsoAimsByAGunNeverByAGrenade)
{
    const Vector_3D_Class ahead(0, 0, -50), aside(-50, 0, 0);
    for (int kind : {int(WEAPON_KIND_GRENADE), WEAPON_KIND_GRENADE + 1, int(WEAPON_KIND_REMOTE_GRENADE),
                     int(WEAPON_KIND_HAYWIRE_GRENADE)}) {
        SCOPED_TRACE(kind);
        Torso_Gear gear(false);
        gear.Rack(kind, aside);
        EXPECT_EQ(gear.Aiming_Weapon(), nullptr);
        gear.Aim(ahead);
        EXPECT_EQ(gear.GetTorsoYawJoint()->Get_Orientation(), 0.0f);
        EXPECT_EQ(gear.GetTorsoPitchJoint()->Get_Orientation(), 0.0f);

        Torso_Gear armed(false);
        armed.Rack(kind, aside);
        CWeapon *gun = armed.Rack(WEAPON_KIND_RANGED, aside);
        EXPECT_EQ(armed.Aiming_Weapon(), gun);
        armed.Aim(ahead);
        EXPECT_NE(armed.GetTorsoYawJoint()->Get_Orientation(), 0.0f);
    }
}

// Guided missiles and guided shells lock on the unit the gear fights: they
// are handed the unit and fire rounds that home on it. Without a unit they
// aim at the point and fire plain rounds, as a plain weapon always does.
TEST_F(WalkerOrders, LockingWeaponsAreHandedTheTargetUnitOthersThePoint)
{
    char name[] = "no-such.wpn";
    Torso_Gear gear(false);
    auto *shells = gear.Hang(new CGuidedMortarLauncher(name, &gear, nullptr, true, 0.5));
    auto *missiles = gear.Hang(new CGuidedMissileLauncher(name, &gear, nullptr));
    CWeapon *gun = gear.Rack(WEAPON_KIND_RANGED, Vector_3D_Class(0, 0, 0));
    missiles->reticleType = 3;   // its definition's: this one has no file
    ASSERT_EQ(shells->GetReticleType(), 4);
    Torso_Gear *target = new Torso_Gear(false);
    const auto Round_Type = [](CMissileLauncher *w) -> const std::type_info & {
        CMissile *m = w->CreateMissile();
        const std::type_info &t = typeid(*m);
        m->Release();
        return t;
    };

    const Vector_3D_Class point(20, 0, -50);
    gear.Brain()->weapons_target = target;
    gear.Aim(point);
    EXPECT_EQ(shells->GetActiveTarget(), target);
    EXPECT_EQ(missiles->GetActiveTarget(), target);
    EXPECT_EQ(Round_Type(shells), typeid(CGuidedMortarMissile));
    EXPECT_EQ(Round_Type(missiles), typeid(CGuidedMissile));
    EXPECT_EQ(gun->GetActiveTarget(), nullptr);
    EXPECT_EQ(gun->GetTargetVector().x, point.x);
    EXPECT_EQ(gun->GetTargetVector().z, point.z);
    // The shells follow the unit: the torso turns their muzzle toward the
    // point by it, one aim step a frame.
    EXPECT_FLOAT_EQ(gear.GetTorsoYawJoint()->Get_Orientation(), 0.1f);

    const Vector_3D_Class other(-30, 0, -40);
    gear.Brain()->weapons_target = nullptr;
    gear.Aim(other);
    EXPECT_EQ(shells->GetActiveTarget(), nullptr);
    EXPECT_EQ(missiles->GetActiveTarget(), nullptr);
    EXPECT_EQ(Round_Type(shells), typeid(CMortarMissile));
    EXPECT_EQ(Round_Type(missiles), typeid(CMissile));
    EXPECT_EQ(missiles->GetTargetVector().x, other.x);
    EXPECT_EQ(missiles->GetTargetVector().z, other.z);
    EXPECT_GT(shells->GetTargetVector().y, other.y) << "a plain shell aims above the point for its arc";
    EXPECT_EQ(gun->GetTargetVector().x, other.x);
    target->Release();
}

TEST_F(WalkerOrders, IdleScanWaitsThenSweepsTheTorso)
{
    Sim_Random_Seed(7);
    Torso_Gear gear(false);
    for (int i = 0; i < 4; ++i)
        gear.Scan(1.0);
    EXPECT_EQ(gear.GetTorsoYawJoint()->Get_Mode(), 0) << "the first pause lasts 5 s";
    gear.Scan(1.0);
    gear.Scan(0.1);
    const float yaw = gear.GetTorsoYawJoint()->Get_Orientation();
    EXPECT_NE(yaw, 0.0f);
    EXPECT_LE(std::fabs(yaw), 1.5707963705062866f * 1.1f + 1e-6f);
    // A target stops the scan.
    Torso_Gear other(false);
    gear.Brain()->weapons_target = &other;
    gear.Scan(0.1);
    EXPECT_EQ(gear.GetTorsoYawJoint()->Get_Orientation(), yaw);
    gear.Brain()->weapons_target = nullptr;
}

}  // namespace walker_orders_test
