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
    root->Simulate(dt);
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
    if (brain && style >= 3 && style <= 6)
        brain->posture_previous = static_cast<unsigned char>((brain->posture_previous & 0xF0) | 2);
    Queue(CMount::EVENT_MOVE);
    return true;
}

bool CMount::EnterStaticMode()
{
    Animation_State();
    const int posture = brain ? brain->posture & 0x0F : 0;
    if (brain)
        brain->posture_previous = static_cast<unsigned char>((brain->posture_previous & 0xF0) | posture);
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
    Turn_Request(a);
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
    if ((order->flags & ORDER_FLAG_FIRE_ENGAGED) && Vehicle_May_Fire(*this))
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

void CMount::MoveTo(COrder *order, CTerrain &, double dt)
{
    if ((order->flags & ORDER_FLAG_FIRE_ENGAGED) && Vehicle_May_Fire(*this))
        FireWeapon();
    if (order->status == ORDER_STATUS_NEW) {
        CPath *path = Vehicle_Order_Path(*this, orderPath, maxSpeed);
        if (!path || !(order->flags & (ORDER_FLAG_POINT | ORDER_FLAG_UNIT))) {
            // Nowhere to go: the order ends where the mount stands.
            order->status = ORDER_STATUS_RUNNING;
            StopWeapon();
            Mount_Done(order);
            return;
        }
        Vehicle_Begin_Path_Move(*this, order, path, (order->flags & ORDER_FLAG_QUICK_PATH) ? 1u : 0u);
        return;
    }
    // The mount walks forward on a negative throttle.
    switch (Vehicle_Path_Move_Step(*this, order, dt, -1.0f)) {
    case Vehicle_Path_Move::HELD: EnterStaticMode(); return;
    case Vehicle_Path_Move::DRIVING: return;
    case Vehicle_Path_Move::OVER:
        if (order->flags & ORDER_FLAG_REPORT_PATH)
            Mount_Report_Move(brain, brain->path->status == MOUNT_PATH_DONE);
        break;
    case Vehicle_Path_Move::LOST: break;
    }
    Vector_3D_Class here = Transform.Position();
    LockPosition(here);
    Compute_Movement(0.0f, 0.0f);
    StopWeapon();
    Mount_Done(order);
}

void CMount::FollowPath(COrder *order, CTerrain &, double dt)
{
    if ((order->flags & ORDER_FLAG_FIRE_ENGAGED) && brain && brain->IsEngaged())
        FireWeapon();
    Vector_3D_Class here = Transform.Position();
    if (order->status == ORDER_STATUS_NEW) {
        EnterStaticMode();
        CPath *path = Vehicle_Order_Path(*this, orderPath, maxSpeed);
        if (!path) {
            Mount_Done(order);
            return;
        }
        Vehicle_Begin_Recorded_Path(*this, order, path);
        return;
    }
    const Vehicle_Path_Move step = Vehicle_Path_Move_Step(*this, order, dt, -1.0f);
    if (step == Vehicle_Path_Move::HELD || step == Vehicle_Path_Move::DRIVING)
        return;
    CPath *path = brain ? brain->path : nullptr;
    Mount_Report_Move(brain, path && path->status == MOUNT_PATH_DONE && (order->flags & ORDER_FLAG_REPORT_PATH));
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
