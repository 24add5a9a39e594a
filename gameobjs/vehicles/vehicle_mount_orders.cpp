// The mount's orders, its weapons' aim, its death, the events it queues on
// its animation state machine and the displacement of its walk animation.
#include <algorithm>
#include <cmath>

#include "aisystem/brain/ailib.h"
#include "aisystem/brain/brain.h"
#include "aisystem/brain/order.h"
#include "aisystem/squad/squad.h"
#include "gameobjs/vehicles/biped_velocity_helper.h"
#include "gameobjs/vehicles/vehicle_mount.h"
#include "gameobjs/vehicles/vehicle_path_move.h"
#include "gameobjs/vehicles/vehicle_state.h"
#include "gameobjs/weapons/weapon.h"
#include "math3d/animatn.h"
#include "models/anim_manager.h"
#include "models/animation.h"
#include "util/processor.h"

namespace {

// The animation's turning pace per unit of yaw rate.
constexpr double MOUNT_TURN_ANIMATION_RATE = 7.0;
constexpr float MOUNT_TURN_STEER = 0.5f;
constexpr float MOUNT_WEAPON_CONE = 0.78539807f;   // 45 degrees
constexpr unsigned char MOUNT_PATH_RESULT_MASK = 0x6;
constexpr unsigned char MOUNT_PATH_ARRIVED = 1 << 1, MOUNT_PATH_FAILED = 2 << 1;
constexpr int MOUNT_PATH_DONE = 3;
// A new path move holds the mount until it has slowed to this share of its
// top speed; work_state says the first step is still to come.
constexpr int MOUNT_FIRST_STEP = 1;
constexpr double MOUNT_RESTING_SHARE = 0.05;
// Off by more than this many radians a second, it turns standing.
constexpr double MOUNT_STANDING_TURN_RATE = 1.570796325;
constexpr double MOUNT_USER_PATH_TURN = 0.3183098865475127;   // 1 / pi

bool Mount_Idle_State(int state) { return state == CMount::STATE_IDLE || state == CMount::STATE_IDLE_TOO; }
bool Mount_Turning_State(int state) { return state == CMount::STATE_TURN_NEGATIVE || state == CMount::STATE_TURN_POSITIVE; }

Vector_3D_Class Mount_Order_Point(const COrder *order)
{
    const double *d = order->params[0].frame.m[0];
    return Vector_3D_Class(d[0], d[1], d[2]);
}

void Mount_Done(COrder *order) { order->status = ORDER_STATUS_DONE; }

void Mount_Report_Move(CBrainContext *brain, bool arrived)
{
    if (brain)
        brain->status_bits = static_cast<unsigned char>((brain->status_bits & ~MOUNT_PATH_RESULT_MASK) |
                                                        (arrived ? MOUNT_PATH_ARRIVED : MOUNT_PATH_FAILED));
}

}   // namespace

Vector_3D_Class Legged_Animation_Step(Biped_Gear_Class &unit, double dt, bool moving, double rate,
                                      const Vector_3D_Class &bodyVelocity)
{
    const Vector_3D_Class zero(0.0, 0.0, 0.0);
    Biped_Velocity_Helper_Class *node = unit.GetVelocityNode();
    Hierarchy_Object_Class *root = node ? node->Get_Child() : nullptr;
    Animation_Class *animation = root ? root->Get_Animation() : nullptr;
    if (!animation)
        return zero;
    if (moving)
        node->Submit_FootStep_Sound(&unit, static_cast<float>(dt));
    node->Advance_Model(dt);
    node->displacement = animation->Get_Linear_Step();
    // The model walks on the spot under the node; the body carries it.
    node->Transform.p[0] = -root->Transform.p[0];
    node->Transform.p[1] = 0.0;
    node->Transform.p[2] = -root->Transform.p[2];
    Vector_3D_Class D = node->displacement;
    if (moving) {
        if (Animation_Manager_Class *manager = unit.GetAnimationManager())
            unit.Set_Animation_fps(static_cast<float>(manager->Get_Animation_fpm(&unit) * rate));
        D = D - dt * bodyVelocity;
    }
    D.y = 0.0;
    return D;
}

Vector_3D_Class CMount::ComputeAnimationTranslationDelta(double dt)
{
    const int state = Animation_State();
    const double yawRate = Physics_Core.angularVelocity.y;
    const bool moving = state == CMount::STATE_WALK || Mount_Turning_State(state);
    const double rate = state == CMount::STATE_WALK            ? GetGroundSpeed()
                        : state == CMount::STATE_TURN_NEGATIVE ? -MOUNT_TURN_ANIMATION_RATE * yawRate
                                                             : MOUNT_TURN_ANIMATION_RATE * yawRate;
    const Vector_3D_Class V = Physics_Core.transform.Unrotate_Vector(Physics_Core.velocity);
    return Transform.Rotate_Vector(Legged_Animation_Step(*this, dt, moving, rate, V));
}

int CMount::Animation_State() { return animationManager ? animationManager->Get_Current_State() : CMount::STATE_IDLE; }

void CMount::Queue(int event)
{
    lastEvent = event;
    if (animationManager)
        animationManager->Queue_Event(event, this, false);
}

bool CMount::Turn_Request(double angle)
{
    const int state = Animation_State();
    if (Mount_Turning_State(state))
        return true;
    if (Mount_Idle_State(state)) {
        Queue(angle < 0.0 ? CMount::EVENT_TURN_NEGATIVE : CMount::EVENT_TURN_POSITIVE);
        return true;
    }
    Queue(CMount::EVENT_STOP);
    return false;
}

bool CMount::EnterTurnMode(float angle) { return Turn_Request(angle); }

// Positive to the right: the sign of the yaw torque that turns the nose
// toward the point, of the turn events (negative plays the left turn) and
// of a point turn.
double CMount::Facing_Angle(const Vector_3D_Class &point)
{
    Vector_3D_Class at = point;
    return AILIB_facing_angle(Transform, at);
}

bool CMount::EnterMovementMode()
{
    Animation_State();
    const int style = brain ? (brain->posture >> 4) & 0x0F : 0;
    if (style >= 3 && style <= 6)
        Request_Posture(2);
    Queue(CMount::EVENT_MOVE);
    return true;
}

bool CMount::EnterStaticMode()
{
    Animation_State();
    const int posture = brain ? brain->posture & 0x0F : 0;
    Request_Posture(posture);
    if (posture == 0)
        Queue(CMount::EVENT_STOP);
    else if (posture <= 2)
        Queue(CMount::EVENT_STOP_POSTURE);
    return true;
}

// --- Orders ---------------------------------------------------------------------

void CMount::FireWeaponTrack(COrder *order, double dt)
{
    Entity_Class *target = static_cast<Entity_Class *>(order->params[0].p);
    if (order->status == ORDER_STATUS_NEW) {
        order->status = ORDER_STATUS_RUNNING;
        if (!target || !target->IsAlive()) {
            Mount_Done(order);
            return;
        }
        const double a = Facing_Angle(target->Get_Transform()->Position());
        if (!Mount_Turning_State(Animation_State()))
            Queue(Mount_Idle_State(Animation_State()) ? (a < 0.0 ? CMount::EVENT_TURN_NEGATIVE : CMount::EVENT_TURN_POSITIVE)
                                                : CMount::EVENT_STOP);
        return;
    }
    order->time -= dt;
    if (order->time <= 0.0 || !target || !target->IsAlive()) {
        Mount_Done(order);
        EnterStaticMode();
        Compute_Movement(0.0f, 0.0f);
        StopWeapon();
        return;
    }
    double a = Facing_Angle(target->Get_Transform()->Position());
    // A mount on the move must stop before it turns: this frame it neither
    // fires nor steers.
    if (!Turn_Request(a))
        return;
    a = std::fabs(a) > maxTurnStep ? fsign(a) : 0.0;
    FireWeapon();
    Compute_Movement(static_cast<float>(a), 0.0f);
}

void CMount::TurnTo(COrder *order, CTerrain &, double)
{
    if (order->status == ORDER_STATUS_NEW) {
        order->status = ORDER_STATUS_RUNNING;
        order->work_vector = Mount_Order_Point(order);
        const double a = Facing_Angle(order->work_vector);
        const int state = Animation_State();
        if (!Mount_Turning_State(state))
            Queue(Mount_Idle_State(state) ? (a < 0.0 ? CMount::EVENT_TURN_NEGATIVE : CMount::EVENT_TURN_POSITIVE)
                                    : CMount::EVENT_STOP);
        return;
    }
    const double a = Facing_Angle(order->work_vector);
    if (!Turn_Request(a))
        return;
    if (std::fabs(a) > maxTurnStep) {
        Compute_Movement(static_cast<float>(MOUNT_TURN_STEER * fsign(a)), 0.0f);
        return;
    }
    EnterStaticMode();
    Compute_Movement(0.0f, 0.0f);
    ExecutePointTurn(a);
    Mount_Done(order);
}

void CMount::MoveToDirect(COrder *order, double)
{
    if (Vehicle_Fires_On_The_Way(*this, order->flags))
        FireWeapon();
    Vector_3D_Class here = Transform.Position();
    if (order->status == ORDER_STATUS_NEW) {
        order->status = ORDER_STATUS_RUNNING;
        EnterStaticMode();
        Compute_Movement(0.0f, 0.0f);
        LockPosition(here);
        order->work_vector = Mount_Order_Point(order);
        return;
    }
    if (AILIB_quick_distance(here, order->work_vector) < Get_bSphere().radius) {
        Compute_Movement(0.0f, 0.0f);
        StopWeapon();
        EnterStaticMode();
        Mount_Done(order);
        return;
    }
    const double a = Facing_Angle(order->work_vector);
    if (std::fabs(a) <= maxTurnStep) {
        EnterMovementMode();
        UnLockPosition();
        // The mount walks forward on a negative throttle.
        Compute_Movement(0.0f, brain ? -brain->GetStick() : 0.0f);
        ExecutePointTurn(a);
        return;
    }
    LockPosition(here);
    if (Turn_Request(a))
        Compute_Movement(static_cast<float>(MOUNT_TURN_STEER * fsign(a)), 0.0f);
}

// The start of a path move: the route begun from where the mount stands
// (to the order's point or unit, or along its user path), the mount held
// until the route is planned, the search queued with the brain manager.
bool CMount::Start_Path_Move(COrder *order, UserPath *route)
{
    order->status = ORDER_STATUS_RUNNING;
    CPath *path = Vehicle_Order_Path(*this, orderPath, maxSpeed);
    if (!path || (!route && !(order->flags & (ORDER_FLAG_POINT | ORDER_FLAG_UNIT)))) {
        // Nowhere to go: the order ends where the mount stands.
        StopWeapon();
        Mount_Done(order);
        return false;
    }
    Vector_3D_Class here = Transform.Position();
    const float size = static_cast<float>(Get_bSphere().radius);
    if (route) {
        path->BeginPath(this, here, route, size, 0);
    } else {
        Vector_3D_Class goal = here;
        if (order->flags & ORDER_FLAG_POINT)
            goal = Mount_Order_Point(order);
        else if (auto *unit = static_cast<Entity_Class *>(order->params[0].p))
            goal = unit->Get_Transform()->Position();
        path->BeginPath(this, here, goal, size, (order->flags & ORDER_FLAG_QUICK_PATH) ? 1u : 0u);
    }
    Compute_Movement(0.0f, 0.0f);
    order->work_state = MOUNT_FIRST_STEP;
    if (path->status == PATH_WAITING && Global_AI_Manager)
        Global_AI_Manager->SubmitPathRequest(path, false);
    LockPosition(here);
    return true;
}

// One frame of a running path move. The mount waits while the route is
// planned or paused. On a planned route it first comes to rest, then
// turns standing (its turn animation) while the heading is off by more
// than a quarter turn a second, else walks at the brain's speed setting
// turning as it goes. On a user path it never turns standing: it walks
// and turns by the heading error over pi each frame.
Vehicle_Path_Move CMount::Path_Move_Step(COrder *order, double dt, bool userPath)
{
    CPath *path = brain ? brain->path : nullptr;
    Vector_3D_Class here = Transform.Position();
    if (!path)
        return Vehicle_Path_Move::LOST;
    if (path->status == PATH_WAITING || (path->status == PATH_FOLLOWING && path->CheckPause(dt))) {
        LockPosition(here);
        Compute_Movement(0.0f, 0.0f);
        EnterStaticMode();
        return Vehicle_Path_Move::HELD;
    }
    if (path->status != PATH_FOLLOWING) {
        LockPosition(here);
        Compute_Movement(0.0f, 0.0f);
        return Vehicle_Path_Move::LOST;
    }
    if (!userPath) {
        if (order->work_state == MOUNT_FIRST_STEP && std::fabs(GetGroundSpeed()) > MOUNT_RESTING_SHARE * maxSpeed) {
            LockPosition(here);
            Compute_Movement(0.0f, 0.0f);
            return Vehicle_Path_Move::HELD;
        }
        order->work_state = 0;
    }
    UnLockPosition();
    float pace = static_cast<float>(GetGroundSpeed());
    const Vector_3D_Class toward = here + path->UpdatePosition(Transform, &pace, dt);
    if (!userPath && (order->flags & ORDER_FLAG_TIMED)) {
        order->time -= dt;
        if (order->time <= 0.0) {
            Mount_Done(order);
            StopWeapon();
        }
    }
    if (path->status != PATH_FOLLOWING)
        return Vehicle_Path_Move::OVER;
    const double a = Facing_Angle(toward);
    // The mount walks forward on a negative throttle.
    const float speed = brain->speed_factor;
    const float walk = (order->flags & ORDER_FLAG_BACKWARDS) ? speed : -speed;
    if (userPath) {
        EnterMovementMode();
        Compute_Movement(0.0f, walk);
        ExecutePointTurn(a * MOUNT_USER_PATH_TURN);
        return Vehicle_Path_Move::DRIVING;
    }
    if (std::fabs(a) > dt * MOUNT_STANDING_TURN_RATE) {
        // A walking mount is stopped first; it steers into the turn only
        // once it stands or turns.
        if (Turn_Request(a))
            Compute_Movement(static_cast<float>(fsign(a)), 0.0f);
        return Vehicle_Path_Move::DRIVING;
    }
    EnterMovementMode();
    Compute_Movement(0.0f, walk);
    ExecutePointTurn(a);
    return Vehicle_Path_Move::DRIVING;
}

void CMount::MoveTo(COrder *order, CTerrain &, double dt)
{
    if (Vehicle_Fires_On_The_Way(*this, order->flags))
        FireWeapon();
    if (order->status == ORDER_STATUS_NEW) {
        Start_Path_Move(order, nullptr);
        return;
    }
    switch (Path_Move_Step(order, dt, false)) {
    case Vehicle_Path_Move::HELD:
    case Vehicle_Path_Move::DRIVING: return;
    case Vehicle_Path_Move::OVER: {
        if (order->flags & ORDER_FLAG_REPORT_PATH)
            Mount_Report_Move(brain, brain->path->status == MOUNT_PATH_DONE);
        Vector_3D_Class here = Transform.Position();
        LockPosition(here);
        Compute_Movement(0.0f, 0.0f);
        break;
    }
    case Vehicle_Path_Move::LOST: break;
    }
    StopWeapon();
    Mount_Done(order);
}

void CMount::FollowPath(COrder *order, CTerrain &, double dt)
{
    if (Vehicle_Fires_On_The_Way(*this, order->flags))
        FireWeapon();
    if (order->status == ORDER_STATUS_NEW) {
        EnterStaticMode();
        Start_Path_Move(order, static_cast<UserPath *>(order->params[0].p));
        return;
    }
    const Vehicle_Path_Move step = Path_Move_Step(order, dt, true);
    if (step == Vehicle_Path_Move::HELD || step == Vehicle_Path_Move::DRIVING)
        return;
    CPath *path = brain ? brain->path : nullptr;
    Mount_Report_Move(brain, path && path->status == MOUNT_PATH_DONE && (order->flags & ORDER_FLAG_REPORT_PATH));
    Vector_3D_Class here = Transform.Position();
    LockPosition(here);
    Compute_Movement(0.0f, 0.0f);
    StopWeapon();
    Mount_Done(order);
    EnterStaticMode();
    if (path)
        path->Reset();
}

void CMount::FullStop(COrder *order) { Mount_Done(order); }

void CMount::Track(COrder *order, double) { Mount_Done(order); }

bool CMount::LookAt(COrder *order, double)
{
    Mount_Done(order);
    return true;
}

void CMount::LookAtTarget(COrder *order, double) { Mount_Done(order); }

// --- Aiming and death -------------------------------------------------------------

void CMount::Aim()
{
    if (brain && brain->weapons_target)
        Aim(brain->weapons_target);
}

void CMount::Aim(Entity_Class *target) { Legged_Aim_At(*this, target); }

void CMount::Aim(Vector_3D_Class point) { Legged_Aim_Weapons(*this, point); }

void Legged_Aim_Weapons(Entity_Class &unit, const Vector_3D_Class &point)
{
    for (int i = 0; i < WEAPON_RACK_SLOTS; ++i) {
        CWeapon *w = unit.GetWeapon(i);
        if (!w)
            continue;
        w->Set_Constraints(-MOUNT_WEAPON_CONE, MOUNT_WEAPON_CONE, -MOUNT_WEAPON_CONE, MOUNT_WEAPON_CONE);
        w->SetActiveTarget(point);
    }
}

void Legged_Aim_At(Entity_Class &unit, Entity_Class *target)
{
    if (!target)
        return;
    Vector_3D_Class &point = *unit.GetLeadingVector();
    point = Vehicle_Aim_Point(unit, target);
    Legged_Aim_Weapons(unit, point);
}

void CMount::Death()
{
    if (dead)
        return;
    dead = 1;
    GeneralExplosion(3);
    Entity_Class::Death();
}
