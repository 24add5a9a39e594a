// The jeep: the one wheeled vehicle kind. Its driving figures from its
// definition, the player's keys, the AI's orders (paths driven with turns
// made standing), and its "JD" state packet.
#include <algorithm>
#include <cmath>

#include "aisystem/brain/ailib.h"
#include "aisystem/brain/brain.h"
#include "aisystem/brain/order.h"
#include "aisystem/squad/squad.h"
#include "cockpit/font.h"
#include "cockpit/instruments.h"
#include "gameobjs/vehicles/vehicle_ground.h"
#include "gameobjs/vehicles/vehicle_path_move.h"
#include "gameobjs/vehicles/vehicle_state.h"
#include "render/shadows.h"

namespace {

constexpr double JEEP_SLOPE_TOLERANCE = 20.0;   // degrees
constexpr float JEEP_AIM_SPEED = 0.0785398185f;   // pi / 40 radians a second
constexpr int JEEP_UNIT_KIND = 9;
constexpr int JEEP_SHADOW_SIDE = 32, JEEP_SHADOW_DISTANCE_CLASS = 6;
constexpr int JEEP_EXPLOSION = 5;
// A turn in place while a turn order runs.
constexpr float JEEP_TURN_STEER = 1.0f, JEEP_TURN_THROTTLE = 0.15f;
constexpr double JEEP_FOLLOW_NEAR = 1e-5;
// Dividing by pi turns an angle in radians into a share of a half turn: a place pi / 2 off the
// nose gives a steer of 0.5.
constexpr double JEEP_FOLLOW_TURN_SHARE = 0.3183098865475127;   // 1 / pi
constexpr float JEEP_FOLLOW_THROTTLE = 0.01f;
constexpr float JEEP_LOOK_TIME = 2.0f;
constexpr int JEEP_PATH_ARRIVED = 3;
// The path's outcome in bits 1-2 of the brain's status bits.
constexpr unsigned char JEEP_PATH_RESULT_MASK = 0x6;
// In place the two outcomes are 2 and 4, so a field of 0 means that neither has been recorded.
constexpr unsigned char JEEP_PATH_RESULT_ARRIVED = 1 << 1, JEEP_PATH_RESULT_FAILED = 2 << 1;
constexpr unsigned int JEEP_PATH_QUICK = 1u << 0;

// The cast is unchecked, so this is only for orders that carry an Entity_Class in params[0]; the
// result may be null and callers test it.
Entity_Class *Jeep_Order_Unit(const COrder *order) { return static_cast<Entity_Class *>(order->params[0].p); }

// Both outcome bits are cleared before one is set, or a failure after an earlier arrival would
// leave both on. The other bits survive: 0x0B with a failure becomes 0x09, then 0x0D.
void Jeep_Report_Path(CBrainContext *brain, bool arrived)
{
    if (brain)
        brain->status_bits = static_cast<unsigned char>((brain->status_bits & ~JEEP_PATH_RESULT_MASK) |
                                                        (arrived ? JEEP_PATH_RESULT_ARRIVED : JEEP_PATH_RESULT_FAILED));
}

}   // namespace

CJeep_Class::CJeep_Class(char *name, bool userControlled, char *definition, char **weapons)
    : Wheel_Vehicle_Class(name, userControlled, definition, weapons)
{
    // The base is fully built by now, and a virtual call made here runs the jeep's own version, so
    // these figures replace whatever the base constructor set.
    Initialize(name, definition, weapons);
}

CJeep_Class::~CJeep_Class()
{
    // The brain drops the path before the jeep releases its reference, so it isn't left holding
    // the route of a destroyed jeep. A different path in the brain is left alone.
    if (orderPath) {
        if (brain && brain->path == orderPath)
            brain->Hold_Path(nullptr);
        orderPath->Release();
    }
}

// The arguments are ignored: the figures come from members such as movement1 and manoeuvrability,
// which must be filled beforehand. It can run again on the same jeep, since the shadow is made
// only when there is none.
void CJeep_Class::Initialize(char *, char *, char **)
{
    dead = 0;
    smoking = 0;
    BackupEntityStats();
    // The bounding sphere has to be set before the shadow is made below, because the shadow's size
    // is the sphere's radius.
    Set_bSphere();
    maxSpeed = static_cast<float>(movement1 * MOVEMENT_TO_SPEED);
    SetSlopeTolerance(JEEP_SLOPE_TOLERANCE);
    velocityMagnitude = 0.0f;
    turnInput = 0.0f;
    SetMobil(true);
    steering = Vehicle_Steering(manoeuvrability);
    aiSteering = JEEP_AIM_SPEED;
    Vehicle_Fit_Sensors(*this, sensors);
    if (brain)
        brain->ai_control_class = JEEP_UNIT_KIND;
    if (!shadow)
        shadow = new Shadow_Geometry_Class_32(static_cast<float>(Get_bSphere().radius), JEEP_SHADOW_SIDE, false,
                                              JEEP_SHADOW_DISTANCE_CLASS, nullptr);
}

void CJeep_Class::Death()
{
    GeneralExplosion(JEEP_EXPLOSION);
    Wheel_Vehicle_Class::Death();
}

void CJeep_Class::UpdateControls(Camera_Class &, CTerrain &, double)
{
    // The bindings report "Forward" and "Steer Left" positive, but a wheeled
    // vehicle drives forward on a negative throttle (its orders pass it the
    // stick negated): that sum is turned round, or "Forward" would back it.
    // Rolling forward, a positive steer yaws it toward its first axis,
    // which the cockpit view shows on the left, as "Steer Left" asks.
    Compute_Movement(Vehicle_Steer_Keys(), -Vehicle_Throttle_Keys());
}

void CJeep_Class::CreateDataPacket(packet *p, double time, bool b, int *n, float f)
{
    if (!p)
        return;
    // The jeep's state goes in ahead of the entity's part. The next call names Entity_Class
    // outright, so no override in a class between the two is run.
    Put_Vehicle_State(*p, PACKET_JEEP_STATE, *this, nullptr);
    Entity_Class::CreateDataPacket(p, time, b, n, f);
}

// --- Orders -------------------------------------------------------------------

void CJeep_Class::ExecuteOrder(COrder *order, CTerrain &terrain, double dt)
{
    if (!order)
        return;
    switch (order->type) {
    case ORDER_NOP: Vehicle_Order_Wait(order, dt); break;
    case ORDER_STAND: FullStop(order); break;
    case ORDER_MOVETO: MoveTo(order, terrain, dt); break;
    case ORDER_FOLLOW_PATH: FollowPath(order, terrain, dt); break;
    case ORDER_TURNTO: TurnTo(order, dt); break;
    case ORDER_FIREWPN_V: FireWeaponTrack(order, dt); break;
    // An order type the jeep can't carry out is finished at once instead of staying unfinished for
    // good.
    default: order->status = ORDER_STATUS_DONE; break;
    }
}

void CJeep_Class::FullStop(COrder *order)
{
    Compute_Movement(0.0f, 0.0f);
    order->status = ORDER_STATUS_DONE;
}

void CJeep_Class::TurnTo(COrder *order, double dt)
{
    // The turn lasts for a time, not to an angle, and the first call doesn't count. With a time of
    // 1.0 and steps of 0.25, four calls steer and the fifth reaches 0, ends the order and centres
    // the stick.
    if (order->status == ORDER_STATUS_NEW) {
        order->status = ORDER_STATUS_RUNNING;
    } else if (order->status == ORDER_STATUS_RUNNING) {
        order->time -= dt;
        if (order->time <= 0.0)
            order->status = ORDER_STATUS_DONE;
    }
    if (order->status == ORDER_STATUS_DONE)
        Compute_Movement(0.0f, 0.0f);
    else
        Compute_Movement(JEEP_TURN_STEER, JEEP_TURN_THROTTLE);
}

void CJeep_Class::Track(COrder *order, double) { order->status = ORDER_STATUS_DONE; }

CPath *CJeep_Class::Order_Path() { return Vehicle_Order_Path(*this, orderPath, maxSpeed); }

// Every move ends here, good or bad, and the order reads DONE either way; only the brain's outcome
// bits tell the two apart. The path is reset here, so a caller that needs its status must read it
// first.
void CJeep_Class::End_Move(COrder *order)
{
    Vector_3D_Class here = Transform.Position();
    LockPosition(here);
    Compute_Movement(0.0f, 0.0f);
    StopWeapon();
    order->status = ORDER_STATUS_DONE;
    if (brain && brain->path)
        brain->path->Reset();
}

void CJeep_Class::MoveTo(COrder *order, CTerrain &, double dt)
{
    // This comes before the status test, so the jeep can already fire on the call that only sets
    // up the path.
    if (Vehicle_Fires_On_The_Way(*this, order->flags))
        FireWeapon();
    if (order->status == ORDER_STATUS_NEW) {
        if (CPath *path = Order_Path())
            Vehicle_Begin_Path_Move(*this, order, path, (order->flags & ORDER_FLAG_QUICK_PATH) ? JEEP_PATH_QUICK : 0);
        else
            End_Move(order);
        return;
    }
    // The jeep drives forward on a negative throttle.
    switch (Vehicle_Path_Move_Step(*this, order, dt, -1.0f)) {
    case Vehicle_Path_Move::HELD:
    case Vehicle_Path_Move::DRIVING: return;
    case Vehicle_Path_Move::OVER:
        // The outcome is taken before End_Move resets the path. OVER must only come back while the
        // brain holds a path, as it is read here without a test.
        if (order->flags & ORDER_FLAG_REPORT_PATH)
            Jeep_Report_Path(brain, brain->path->status == JEEP_PATH_ARRIVED);
        End_Move(order);
        return;
    case Vehicle_Path_Move::LOST: End_Move(order); return;
    }
}

void CJeep_Class::FollowPath(COrder *order, CTerrain &, double dt)
{
    Vector_3D_Class here = Transform.Position();
    if (order->status == ORDER_STATUS_NEW) {
        if (CPath *path = Order_Path()) {
            Vehicle_Begin_Recorded_Path(*this, order, path, Vehicle_Stick(*this));
            // Path speed stays on while the recorded path runs, so both later exits, path gone and
            // path finished, must switch it off again.
            UsePathSpeed(true);
        } else {
            End_Move(order);
        }
        return;
    }
    CPath *path = brain ? brain->path : nullptr;
    if (!path) {
        UsePathSpeed(false);
        End_Move(order);
        return;
    }
    // The stick is centred first, so a paused frame or one with almost no movement doesn't keep
    // the last frame's drive.
    Compute_Movement(0.0f, 0.0f);
    if (path->CheckPause(dt)) {
        LockPosition(here);
        return;
    }
    // The path advances a copy. Only its x and z are taken over below; the height and the rotation
    // in it are not used.
    Matrix_3D_Class moved = Transform;
    if (path->UpdateAbsolute(dt, moved)) {
        UsePathSpeed(false);
        if (order->flags & ORDER_FLAG_REPORT_PATH)
            Jeep_Report_Path(brain, true);
        End_Move(order);
        return;
    }
    Vector_3D_Class there = moved.Position();
    // With the next place practically underfoot there is no meaningful direction to turn to, so
    // the frame ends with the stick centred.
    if (AILIB_quick_distance(here, there) < JEEP_FOLLOW_NEAR)
        return;
    // The turn toward the path's next place, positive to the right as the
    // point turn and the steering take it.
    const float s = static_cast<float>(AILIB_facing_angle(Transform, there) * JEEP_FOLLOW_TURN_SHARE);
    ExecutePointTurn(s);
    Compute_Movement(s, JEEP_FOLLOW_THROTTLE);
    // A pause locks the position, so the lock has to go before the jeep is placed further along
    // the path.
    UnLockPosition();
    Transform.p[0] = there.x;
    Transform.p[2] = there.z;
    // The physics body keeps its own pose and inverse; both must follow the new place, or the next
    // step would work from the old one.
    Physics_Core.transform = Transform;
    Physics_Core.inverseTransform = Transform.Inverse();
}

void CJeep_Class::FireWeaponTrack(COrder *order, double dt)
{
    Entity_Class *target = Jeep_Order_Unit(order);
    if (order->status == ORDER_STATUS_NEW) {
        // Weapons are numbered from 1 to weaponAmount, so an activeWeapon of 0 ends the order
        // before a shot.
        if (!target || !target->IsAlive() || activeWeapon < 1 || activeWeapon > weaponAmount) {
            if (target)
                StopWeapon();
            order->status = ORDER_STATUS_DONE;
            return;
        }
        order->status = ORDER_STATUS_RUNNING;
        Compute_Movement(0.0f, 0.0f);
        LookAt(target, JEEP_LOOK_TIME);
        FireWeapon();
        return;
    }
    if (!target || !target->IsAlive()) {
        StopWeapon();
        order->status = ORDER_STATUS_DONE;
        return;
    }
    // The clock starts on the second call. An order with no time left still fires on its first
    // call and once more on the second, then ends.
    order->time -= dt;
    LookAt(target, JEEP_LOOK_TIME);
    FireWeapon();
    if (order->time <= 0.0) {
        order->status = ORDER_STATUS_DONE;
        StopWeapon();
        Compute_Movement(0.0f, 0.0f);
    }
}
