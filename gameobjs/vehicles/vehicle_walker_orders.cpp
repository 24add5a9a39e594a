// The walking gear's orders: the dispatch by order type, the move, turn,
// track and posture executors, the torso's aim and idle scan.
#include <algorithm>
#include <cmath>

#include "aisystem/brain/ailib.h"
#include "aisystem/brain/brain.h"
#include "aisystem/brain/order.h"
#include "aisystem/squad/squad.h"
#include "gameobjs/vehicles/revolute_joint.h"
#include "gameobjs/vehicles/vehicle_walker.h"
#include "gameobjs/weapons/weapon.h"
#include "models/walkable.h"
#include "util/processor.h"
#include "util/sim_random.h"

namespace {

// Path states the executors read (the planner's).
constexpr int ORDER_PATH_WAITING = 0;
constexpr int ORDER_PATH_ARRIVED = 3;
constexpr int ORDER_PATH_FAILED = 4;
constexpr unsigned int ORDER_PATH_QUICK = 1u << 0;
constexpr unsigned int ORDER_PATH_WATER = 1u << 3;
constexpr uint32_t ORDER_WATER_PERK = 1u << 1;
// Path outcome in bits 1-2 of the brain's status bits.
constexpr unsigned char ORDER_PATH_RESULT_MASK = 0x6;
constexpr unsigned char ORDER_PATH_RESULT_ARRIVED = 1 << 1;
constexpr unsigned char ORDER_PATH_RESULT_FAILED = 2 << 1;
// Beyond 135 degrees a goal counts as behind.
constexpr double ORDER_REVERSE_ANGLE = 2.3561944875;
constexpr float ORDER_LOOK_TIME = 2.0f;
constexpr double ORDER_NODE_REACHED = 2.0;
constexpr double ORDER_FLOATING_LIMIT = 3.0;
constexpr double ORDER_TURN_POINT_NEAR = 0.00001;
constexpr double ORDER_UNDER_ONE = 0.9999999;
constexpr double ORDER_STOPPED_SHARE = 0.05;
constexpr float ORDER_SHUFFLE_THROTTLE = 0.01f;
constexpr double ORDER_FOLLOW_TURN_SHARE = 0.31830988654751274;   // 1 / pi
constexpr double ORDER_AIM_REACH = 1.0;
// Reticles of weapons that lock on a unit (guided missiles and shells).
constexpr uint16_t ORDER_LOCKING_RETICLE = 3, ORDER_GUIDED_MORTAR_RETICLE = 4;
constexpr double ORDER_SCAN_REST = 0.00001;
constexpr double ORDER_SCAN_YAW_PER_DRAW = 7.3145903913837821e-10;     // up to 1.570796325
constexpr double ORDER_SCAN_PITCH_PER_DRAW = 1.3969838625737389e-10;   // up to 0.3
constexpr double ORDER_SCAN_PAUSE_SPREAD = 3.0, ORDER_SCAN_PAUSE_BASE = 0.5;

Vector_3D_Class Order_Point(const COrder *order)
{
    const double *d = order->params[0].frame.m[0];
    return Vector_3D_Class(d[0], d[1], d[2]);
}

Entity_Class *Order_Unit(const COrder *order) { return static_cast<Entity_Class *>(order->params[0].p); }

bool Order_Target_Lives(Entity_Class *target) { return target && target->IsAlive(); }

bool Order_Locks_On(const CWeapon *w)
{
    const uint16_t reticle = w->GetReticleType();
    return reticle == ORDER_LOCKING_RETICLE || reticle == ORDER_GUIDED_MORTAR_RETICLE;
}

// Moves `current` toward `target` by at most `step`; true once there.
bool Order_Scan_Toward(float &current, float target, double step)
{
    const double gap = target - current;
    if (std::fabs(gap) <= ORDER_SCAN_REST)
        return true;
    if (std::fabs(gap) <= step)
        current = target;
    else
        current = static_cast<float>(current + fsign(gap) * step);
    return false;
}

}   // namespace

void Biped_Gear_Class::Complete_Order(COrder *order)
{
    if (order)
        order->status = ORDER_STATUS_DONE;
}

void Biped_Gear_Class::ExecuteOrder(COrder *order, CTerrain &terrain, double dt)
{
    if (!order)
        return;
    switch (order->type) {
    case ORDER_NOP:
        order->time -= dt;
        if (order->time <= 0.0)
            Complete_Order(order);
        break;
    case ORDER_STAND: FullStop(order); break;
    case ORDER_MOVETO: MoveTo(order, terrain, dt); break;
    case ORDER_MOVETONODE: MoveToNode(order, dt); break;
    case ORDER_MOVE_DIRECT: MoveToDirect(order, dt); break;
    case ORDER_FOLLOW_PATH: FollowPath(order, terrain, dt); break;
    case ORDER_TURNTO: TurnTo(order, terrain, dt); break;
    case ORDER_LOOKAT: LookAtTarget(order, dt); break;
    case ORDER_TRACK: Track(order, dt); break;
    case ORDER_CHGWPN: ChangeWeapon(order); break;
    case ORDER_FIREWPN_V: FireWeaponTrack(order, dt); break;
    case ORDER_FIREWPN_A: FireWeapon(order, dt); break;
    case ORDER_POSITION: Position(order, dt); break;
    case ORDER_SPECIAL: Special(order, dt); break;
    case ORDER_SPACE_LAND: SpaceLand(order, dt); break;
    case ORDER_SPACE_TAKEOFF: SpaceTakeOff(order, dt); break;
    case ORDER_SPACE_MOVETO: SpaceMoveTo(order, dt); break;
    case ORDER_SPACE_PATH: SpacePath(order, dt); break;
    case ORDER_SPACE_TURNTO: SpaceTurnTo(order, dt); break;
    case ORDER_SPACE_TRACK: SpaceTrack(order, dt); break;
    default: Complete_Order(order); break;
    }
}

void Biped_Gear_Class::ExecutePointTurn(double angle)
{
    const Matrix_3D_Class turn(angle, 0.0, 0.0, Vector_3D_Class(0.0, 0.0, 0.0));
    const Matrix_3D_Class turned = turn * Transform;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            Transform.m[r][c] = turned.m[r][c];
    Physics_Core.transform = Transform;
    Physics_Core.inverseTransform = Transform.Inverse();
}

void Biped_Gear_Class::Steer_Toward(COrder *order, Vector_3D_Class goal, double limit)
{
    double a = AILIB_facing_angle(Transform, goal);
    float s = brain ? brain->GetStick() : 0.0f;
    if (order->flags & ORDER_FLAG_BACKWARDS) {
        a = AILIB_opposite_angle(a);
        s = -s;
    }
    if (std::fabs(a) > limit) {
        a = fsign(a) * maxTurnStep;
        s = 0.0f;
    }
    Compute_Movement(0.0f, s);
    ExecutePointTurn(a);
}

// The reversal is judged on the angle to where the move goes next, not on
// the angle to the brain's weapons target. Judged on the target, a gear
// whose point lies behind and whose enemy lies ahead turns toward the point,
// finds its enemy behind it past 135 degrees, toggles and turns all the way
// back; and with point and enemy both behind it the latch never clears, so
// it backs the whole move with its back to the enemy. Both were seen in the
// campaign's and skirmish's runs, whose fights stalled on them.
void Biped_Gear_Class::Check_Reversal(COrder *order, Vector_3D_Class goal)
{
    if (!(order->flags & ORDER_FLAG_AUTO_REVERSE))
        return;
    if (std::fabs(AILIB_facing_angle(Transform, goal)) > ORDER_REVERSE_ANGLE) {
        if (!order->work_latch)
            order->flags ^= ORDER_FLAG_BACKWARDS;
        order->work_latch = 1;
    } else {
        order->work_latch = 0;
    }
}

void Biped_Gear_Class::End_Move(COrder *order)
{
    Vector_3D_Class here = Transform.Position();
    LockPosition(here);
    EnterStaticMode();
    Compute_Movement(0.0f, 0.0f);
    StopWeapon();
    Complete_Order(order);
}

void Biped_Gear_Class::Fire_While_Engaged(COrder *order)
{
    if (Vehicle_Fires_On_The_Way(*this, order->flags))
        FireWeapon();
}

CPath *Biped_Gear_Class::Order_Path() { return Vehicle_Order_Path(*this, orderPath, maxSpeed); }

void Biped_Gear_Class::Start_Path_Order(COrder *order, const Vector_3D_Class *goal, UserPath *route)
{
    order->status = ORDER_STATUS_RUNNING;
    Vector_3D_Class here = Transform.Position();
    order->work_vector = here;
    CPath *path = Order_Path();
    if (!path) {
        End_Move(order);
        return;
    }
    unsigned int options = (perksFlaws[0] & ORDER_WATER_PERK) ? ORDER_PATH_WATER : 0;
    if (goal) {
        if (order->flags & ORDER_FLAG_QUICK_PATH)
            options |= ORDER_PATH_QUICK;
        Vector_3D_Class to = *goal;
        path->BeginPath(this, here, to, Get_bSphere().radius, options);
    } else {
        path->BeginPath(this, here, route, Get_bSphere().radius, options);
    }
    Compute_Movement(0.0f, 0.0f);
    order->work_state = 1;
    order->work_latch = 0;
    if (path->status == ORDER_PATH_WAITING && Global_AI_Manager)
        Global_AI_Manager->SubmitPathRequest(path, (order->flags & ORDER_FLAG_URGENT_PATH) != 0);
    LockPosition(here);
}

void Biped_Gear_Class::MoveTo(COrder *order, CTerrain &, double dt)
{
    if (order->status != ORDER_STATUS_NEW) {
        Follow_Path_Step(order, dt, false);
        return;
    }
    // Without a point or a live unit the goal is where the gear stands.
    Vector_3D_Class goal = Transform.Position();
    if (order->flags & ORDER_FLAG_POINT)
        goal = Order_Point(order);
    else if ((order->flags & ORDER_FLAG_UNIT) && Order_Unit(order))
        goal = Order_Unit(order)->Get_Transform()->Position();
    Start_Path_Order(order, &goal, nullptr);
    EnterStaticMode();
}

void Biped_Gear_Class::FollowPath(COrder *order, CTerrain &, double dt)
{
    if (order->status != ORDER_STATUS_NEW) {
        Follow_Path_Step(order, dt, true);
        return;
    }
    EnterStaticMode();
    Start_Path_Order(order, nullptr, static_cast<UserPath *>(order->params[0].p));
}

bool Biped_Gear_Class::Follow_Path_Step(COrder *order, double dt, bool userPath)
{
    CPath *path = brain ? brain->path : nullptr;
    if (!path) {
        End_Move(order);
        return false;
    }
    Fire_While_Engaged(order);
    Vector_3D_Class here = Transform.Position();
    if (path->status == ORDER_PATH_WAITING || (path->status == PATH_FOLLOWING && path->CheckPause(dt))) {
        LockPosition(here);
        Compute_Movement(0.0f, 0.0f);
        EnterStaticMode();
        return true;
    }
    if (path->status == PATH_FOLLOWING) {
        float speed = static_cast<float>(GetGroundSpeed());
        // The follower gives the direction of the route's next leg; the
        // turns below take a point: one step along it.
        Vector_3D_Class toward = Transform.Position() + path->UpdatePosition(Transform, &speed, dt);
        if (path->status == PATH_FOLLOWING) {
            EnterMovementMode();
            if (userPath) {
                UnLockPosition();
                double a = AILIB_facing_angle(Transform, toward);
                float s = brain->speed_factor;
                if (order->flags & ORDER_FLAG_BACKWARDS) {
                    a = AILIB_opposite_angle(a);
                    s = -s;
                }
                Compute_Movement(0.0f, s);
                ExecutePointTurn(a * ORDER_FOLLOW_TURN_SHARE);
                return true;
            }
            if (order->flags & ORDER_FLAG_TIMED) {
                order->time -= dt;
                if (order->time <= 0.0) {
                    Complete_Order(order);
                    StopWeapon();
                    EnterStaticMode();
                    path->Reset();
                }
            }
            Check_Reversal(order, toward);
            // Within two aim steps (or off screen) it walks while it turns;
            // otherwise it turns standing. Walking backward, the turn it
            // needs is the one that puts its back toward the point.
            double a = std::fabs(AILIB_facing_angle(Transform, toward));
            if (order->flags & ORDER_FLAG_BACKWARDS)
                a = std::fabs(AILIB_opposite_angle(a));
            const bool walk = CanCheatOrder(order) || a <= 2.0 * maxTurnStep;
            if (walk)
                UnLockPosition();
            Steer_Toward(order, toward, walk ? HUGE_VAL : maxTurnStep);
            return true;
        }
    }
    // The path's end: arrival or failure is reported when asked; any other
    // state ends the order without a word.
    const bool ended = path->status == ORDER_PATH_ARRIVED || path->status == ORDER_PATH_FAILED;
    if (userPath || (ended && (order->flags & ORDER_FLAG_REPORT_PATH))) {
        const bool arrived = path->status == ORDER_PATH_ARRIVED && (order->flags & ORDER_FLAG_REPORT_PATH);
        brain->status_bits = static_cast<unsigned char>((brain->status_bits & ~ORDER_PATH_RESULT_MASK) |
                                                        (arrived ? ORDER_PATH_RESULT_ARRIVED : ORDER_PATH_RESULT_FAILED));
    }
    End_Move(order);
    path->Reset();
    return false;
}

void Biped_Gear_Class::MoveToDirect(COrder *order, double)
{
    Vector_3D_Class here = Transform.Position();
    if (order->status == ORDER_STATUS_NEW) {
        order->status = ORDER_STATUS_RUNNING;
        Compute_Movement(0.0f, 0.0f);
        EnterStaticMode();
        LockPosition(here);
        order->work_vector = Order_Point(order);
        return;
    }
    Fire_While_Engaged(order);
    if (AILIB_quick_distance(here, order->work_vector) < Get_bSphere().radius) {
        Compute_Movement(0.0f, 0.0f);
        EnterStaticMode();
        StopWeapon();
        Complete_Order(order);
        return;
    }
    Check_Reversal(order, order->work_vector);
    EnterMovementMode();
    // A turn of one aim step or more is made standing.
    Steer_Toward(order, order->work_vector, std::nextafter(static_cast<double>(maxTurnStep), 0.0));
    UnLockPosition();
}

void Biped_Gear_Class::MoveToNode(COrder *order, double)
{
    auto *node = static_cast<walkable_graph_node_struct *>(order->params[0].p);
    if (order->status == ORDER_STATUS_NEW) {
        order->status = ORDER_STATUS_RUNNING;
        order->work_latch = 0;
        if (node)
            UnLockPosition();
        else
            Complete_Order(order);
        return;
    }
    if (!node) {
        Complete_Order(order);
        return;
    }
    Fire_While_Engaged(order);
    if (!groundContact) {
        // Adrift: wait for a surface, but give up once the gear has
        // floated free (touching nothing) for a while.
        Compute_Movement(0.0f, 0.0f);
        EnterStaticMode();
        if (freeFloatTime > ORDER_FLOATING_LIMIT)
            Complete_Order(order);
        return;
    }
    Vector_3D_Class goal = node->Position;
    Vector_3D_Class offset = goal - Transform.Position();
    if (AILIB_oriented_distance(Transform, offset) >= ORDER_NODE_REACHED) {
        Check_Reversal(order, goal);
        EnterMovementMode();
        Steer_Toward(order, goal, CanCheatOrder(order) ? HUGE_VAL : maxTurnStep);
        return;
    }
    Compute_Movement(0.0f, 0.0f);
    EnterStaticMode();
    if (brain)
        brain->last_node = node;
    Vector_3D_Class here = Transform.Position();
    LockPosition(here);
    Complete_Order(order);
}

void Biped_Gear_Class::TurnTo(COrder *order, CTerrain &, double)
{
    if (order->status == ORDER_STATUS_NEW) {
        order->status = ORDER_STATUS_RUNNING;
        UnLockPosition();
        Vector_3D_Class d = Order_Point(order) - Transform.Position();
        const double length = d.Mag();
        if (length <= ORDER_TURN_POINT_NEAR) {
            Complete_Order(order);
        } else {
            order->work_vector = (ORDER_UNDER_ONE / length) * d;
            order->work_state = 0;
            order->work_latch = 1;   // stop before turning
        }
    }
    if (order->status != ORDER_STATUS_DONE && order->work_latch) {
        if (std::fabs(GetGroundSpeed()) > ORDER_STOPPED_SHARE * maxSpeed) {
            EnterStaticMode();
            Compute_Movement(0.0f, 0.0f);
            return;
        }
        order->work_latch = 0;
    }
    if (order->status != ORDER_STATUS_DONE) {
        Vector_3D_Class toward = Transform.Position() + order->work_vector;
        double a = AILIB_facing_angle(Transform, toward);
        if (std::fabs(a) > maxTurnStep) {
            EnterMovementMode();
            // A tiny step to and fro shuffles the feet while turning.
            const bool ahead = static_cast<double>(Sim_Random()) / SIM_RANDOM_MAX > 0.5;
            Compute_Movement(0.0f, ahead ? ORDER_SHUFFLE_THROTTLE : -ORDER_SHUFFLE_THROTTLE);
            a = fsign(a) * maxTurnStep;
        } else {
            Complete_Order(order);
            Compute_Movement(0.0f, 0.0f);
            EnterStaticMode();
        }
        ExecutePointTurn(a);
    }
    if (order->work_state || order->status == ORDER_STATUS_DONE) {
        Compute_Movement(0.0f, 0.0f);
        Complete_Order(order);
        Vector_3D_Class here = Transform.Position();
        LockPosition(here);
        EnterStaticMode();
    }
}

void Biped_Gear_Class::Track(COrder *order, double dt)
{
    Entity_Class *target = Order_Unit(order);
    if (order->status == ORDER_STATUS_NEW) {
        order->status = ORDER_STATUS_RUNNING;
        if (!Order_Target_Lives(target)) {
            Complete_Order(order);
            return;
        }
        EnterStaticMode();
        Compute_Movement(0.0f, 0.0f);
        LookAt(target, ORDER_LOOK_TIME);
        return;
    }
    if (!Order_Target_Lives(target)) {
        Complete_Order(order);
        return;
    }
    EnterStaticMode();
    order->time -= dt;
    if (order->time <= 0.0) {
        Complete_Order(order);
        Compute_Movement(0.0f, 0.0f);
    }
    LookAt(target, ORDER_LOOK_TIME);
}

void Biped_Gear_Class::FireWeaponTrack(COrder *order, double dt)
{
    Entity_Class *target = Order_Unit(order);
    if (order->status == ORDER_STATUS_NEW) {
        if (!target) {
            Complete_Order(order);
        } else if (!target->IsAlive()) {
            Complete_Order(order);
            StopWeapon();
        } else if (activeWeapon >= 1 && activeWeapon <= weaponAmount) {
            order->status = ORDER_STATUS_RUNNING;
            Compute_Movement(0.0f, 0.0f);
            EnterStaticMode();
            LookAt(target, ORDER_LOOK_TIME);
            FireWeapon();
        } else {
            StopWeapon();
            Complete_Order(order);
        }
        return;
    }
    if (!Order_Target_Lives(target)) {
        StopWeapon();
        Complete_Order(order);
        return;
    }
    LookAt(target, ORDER_LOOK_TIME);
    FireWeapon();
    order->time -= dt;
    if (order->time <= 0.0) {
        Complete_Order(order);
        StopWeapon();
        Compute_Movement(0.0f, 0.0f);
    }
}

void Biped_Gear_Class::FullStop(COrder *order)
{
    order->status = ORDER_STATUS_RUNNING;
    Compute_Movement(0.0f, 0.0f);
    Physics_Core.velocity = Vector_3D_Class(0.0, 0.0, 0.0);
    if (EnterStaticMode())
        Complete_Order(order);
}

void Biped_Gear_Class::LookAtTarget(COrder *order, double)
{
    if (order->flags & ORDER_FLAG_POINT)
        leadingVector = Order_Point(order);
    if (order->flags & ORDER_FLAG_UNIT)
        LookAt(Order_Unit(order), ORDER_LOOK_TIME);
    Complete_Order(order);
}

void Biped_Gear_Class::Position(COrder *order, double)
{
    const int p = order->params[0].i;
    if (brain && p >= 0 && p <= 2) {
        brain->posture = static_cast<unsigned char>((brain->posture & 0xF0) | p);
    } else if (brain && p >= 3 && p <= 6) {
        brain->posture = static_cast<unsigned char>((brain->posture & 0x0F) | (p << 4));
        brain->speed_factor = static_cast<float>(order->params[1].d);
    }
    Complete_Order(order);
}

void Biped_Gear_Class::Special(COrder *order, double) { Complete_Order(order); }

void Biped_Gear_Class::Aim()
{
    if (brain && brain->weapons_target)
        Aim(brain->weapons_target);
}

void Biped_Gear_Class::Aim(Entity_Class *target)
{
    if (!target)
        return;
    leadingVector = Vehicle_Aim_Point(*this, target);
    Aim(leadingVector);
}

// The first weapon that fires from a muzzle: a grenade leaves the hand,
// and its firing frame is no place on the gear to turn the torso from.
CWeapon *Biped_Gear_Class::Aiming_Weapon()
{
    for (int i = 0; i < WEAPON_RACK_SLOTS; ++i)
        if (CWeapon *w = GetWeapon(i)) {
            const int kind = w->GetWeaponType();
            if (kind != WEAPON_KIND_GRENADE && kind != WEAPON_KIND_GRENADE + 1 &&
                kind != WEAPON_KIND_REMOTE_GRENADE && kind != WEAPON_KIND_HAYWIRE_GRENADE)
                return w;
        }
    return nullptr;
}

void Biped_Gear_Class::Aim(Vector_3D_Class point)
{
    if (weaponAmount <= 0)
        return;
    // A locking weapon is handed the unit itself, so that its missile or
    // shell homes on it; without a unit to lock on it drops any old lock
    // and aims at the point like every other weapon.
    Entity_Class *unit = brain ? brain->weapons_target : nullptr;
    for (int i = 0; i < WEAPON_RACK_SLOTS; ++i) {
        CWeapon *w = GetWeapon(i);
        if (!w)
            continue;
        if (Order_Locks_On(w)) {
            w->SetActiveTarget(static_cast<Network_Object_Class *>(unit));
            if (unit)
                continue;
        }
        w->SetActiveTarget(point);
    }
    if (!userControlled && torsoYawJoint && torsoPitchJoint) {
        // By default the torso returns to centre.
        float yaw = -torsoYawJoint->Get_Orientation();
        float pitch = -torsoPitchJoint->Get_Orientation();
        if (CWeapon *first = Aiming_Weapon()) {
            // The torso turns the muzzle where the weapon itself aims: a
            // mortar aims above its target for its arc, and a torso that
            // turned its muzzle onto the target would pull against the
            // mortar's own joint every frame, the shell leaving low. A
            // weapon locked on the unit follows the unit, so the torso
            // turns its muzzle to the point by it.
            const bool locked = unit && Order_Locks_On(first);
            Matrix_3D_Class muzzle = first->GetFiringMatrix();
            Vector_3D_Class d = (locked ? point : first->GetTargetVector()) - muzzle.Position();
            if (d.Mag() > ORDER_AIM_REACH) {
                AILIB_get_angles(muzzle, d, yaw, pitch, false);
                yaw = static_cast<float>(AILIB_opposite_angle(yaw));
            }
        }
        // One joint a frame: the one with the larger error (yaw on a tie).
        const float step = maxTurnStep;
        if (std::fabs(pitch) > std::fabs(yaw))
            torsoPitchJoint->Add_Orientation(std::clamp(pitch, -step, step));
        else
            torsoYawJoint->Add_Orientation(std::clamp(yaw, -step, step));
    }
}

void Biped_Gear_Class::Scan(double dt)
{
    if (userControlled || remote || !torsoYawJoint || !torsoPitchJoint || !brain || !brain->auto_scan ||
        brain->weapons_target)
        return;
    if (scanPause > ORDER_SCAN_REST) {
        scanPause -= static_cast<float>(dt);
        if (scanPause > ORDER_SCAN_REST)
            return;
        // The next look goes to the other side.
        scanYawTarget = static_cast<float>(-fsign(scanYawTarget) * Sim_Random() * ORDER_SCAN_YAW_PER_DRAW);
        scanPitchTarget = static_cast<float>(-fsign(scanPitchTarget) * Sim_Random() * ORDER_SCAN_PITCH_PER_DRAW);
    }
    const double step = dt * scanRate;
    const bool yawThere = Order_Scan_Toward(scanYaw, scanYawTarget, step);
    const bool pitchThere = Order_Scan_Toward(scanPitch, scanPitchTarget, step);
    if (yawThere && pitchThere)
        scanPause = static_cast<float>(static_cast<double>(Sim_Random()) / SIM_RANDOM_MAX * ORDER_SCAN_PAUSE_SPREAD +
                                       ORDER_SCAN_PAUSE_BASE);
    torsoYawJoint->Set_Orientation(scanYaw);
    torsoPitchJoint->Set_Orientation(scanPitch);
}
