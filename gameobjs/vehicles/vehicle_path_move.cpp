/*
 * Starts a unit's move orders and runs them turn by turn. A begin function sets the order running,
 * gives the path its route and holds the unit; the step then reads the path's status to hold,
 * drive or end the move, and answers with a state for the caller to act on. The step works on the
 * brain's path, so the path handed to a begin function must be that same one.
 */
#include "gameobjs/vehicles/vehicle_path_move.h"

#include <cmath>

#include "aisystem/brain/ailib.h"
#include "aisystem/brain/brain.h"
#include "aisystem/brain/order.h"
#include "aisystem/squad/squad.h"
#include "gameobjs/entity/entity.h"
#include "util/processor.h"

namespace {

constexpr int PATH_MOVE_WAITING = 0;
// A new move waits until the vehicle has slowed to this share of its top speed.
constexpr double PATH_MOVE_STOPPED_SHARE = 0.05;
// work_state while the vehicle still rolls from before.
constexpr int PATH_MOVE_SLOWING = 1;

// A point wins when both flags are set. params[0] serves as coordinates or as a pointer, and the
// flags tell which is used; a unit order with a null pointer falls back to the unit's own place.
Vector_3D_Class Path_Move_Goal(Entity_Class &unit, const COrder *order)
{
    if (order->flags & ORDER_FLAG_POINT) {
        const double *d = order->params[0].frame.m[0];
        return Vector_3D_Class(d[0], d[1], d[2]);
    }
    auto *other = static_cast<Entity_Class *>(order->params[0].p);
    if ((order->flags & ORDER_FLAG_UNIT) && other)
        return other->Get_Transform()->Position();
    return unit.Get_Transform()->Position();
}

void Path_Move_Hold(Entity_Class &unit)
{
    Vector_3D_Class here = unit.Get_Transform()->Position();
    unit.LockPosition(here);
    unit.Compute_Movement(0.0f, 0.0f);
}

}   // namespace

void Vehicle_Begin_Path_Move(Entity_Class &unit, COrder *order, CPath *path, unsigned int options)
{
    order->status = ORDER_STATUS_RUNNING;
    Vector_3D_Class here = unit.Get_Transform()->Position();
    Vector_3D_Class goal = Path_Move_Goal(unit, order);
    path->BeginPath(&unit, here, goal, static_cast<float>(unit.Get_bSphere().radius), options);
    Path_Move_Hold(unit);
    order->work_state = PATH_MOVE_SLOWING;
    // A path still waiting needs its search queued; until its status changes the step answers
    // HELD.
    if (path->status == PATH_MOVE_WAITING && Global_AI_Manager)
        Global_AI_Manager->SubmitPathRequest(path, false);
}

Vehicle_Path_Move Vehicle_Path_Move_Step(Entity_Class &unit, COrder *order, double dt, float forward)
{
    CBrainContext *brain = unit.GetBrain();
    CPath *path = brain ? brain->path : nullptr;
    if (!path)
        return Vehicle_Path_Move::LOST;
    if (path->status == PATH_MOVE_WAITING || (path->status == PATH_FOLLOWING && path->CheckPause(dt))) {
        Path_Move_Hold(unit);
        return Vehicle_Path_Move::HELD;
    }
    if (path->status != PATH_FOLLOWING)
        return Vehicle_Path_Move::OVER;
    const double speed = unit.GetGroundSpeed();
    // At a top speed of 20 the unit is held until it rolls at 1 or less, in either direction.
    if (order->work_state == PATH_MOVE_SLOWING && std::fabs(speed) > PATH_MOVE_STOPPED_SHARE * unit.GetMaxSpeed()) {
        Path_Move_Hold(unit);
        return Vehicle_Path_Move::HELD;
    }
    // Without this the unit would be held again as soon as it gathered speed.
    order->work_state = 0;
    unit.UnLockPosition();
    float pace = static_cast<float>(speed);
    Matrix_3D_Class &frame = *unit.Get_Transform();
    Vector_3D_Class next = path->UpdatePosition(frame, &pace, dt);
    // Held turns return earlier, so waiting uses up no time. The turn on which the time runs out
    // can still drive.
    if (order->flags & ORDER_FLAG_TIMED) {
        order->time -= dt;
        if (order->time <= 0.0) {
            order->status = ORDER_STATUS_DONE;
            unit.StopWeapon();
        }
    }
    if (path->status != PATH_FOLLOWING)
        return Vehicle_Path_Move::OVER;
    unit.EnterMovementMode();
    // The turn toward the route's next leg, positive to the right as the
    // point turn takes it.
    Vector_3D_Class toward = frame.Position() + next;
    double a = AILIB_facing_angle(frame, toward);
    const double step = unit.GetMaxTurnStep();
    float throttle = 0.0f;
    if (std::fabs(a) > step) {
        // A large heading error is turned standing, one aim step a turn.
        a = fsign(a) * step;
    } else {
        // With forward at -1 and a stick of 0.6 the throttle is -0.6, or 0.6 for a backwards
        // order.
        const float stick = brain->GetStick();
        throttle = (order->flags & ORDER_FLAG_BACKWARDS) ? -forward * stick : forward * stick;
    }
    unit.Compute_Movement(0.0f, throttle);
    unit.ExecutePointTurn(a);
    return Vehicle_Path_Move::DRIVING;
}

float Vehicle_Stick(Entity_Class &unit)
{
    CBrainContext *brain = unit.GetBrain();
    return brain ? brain->GetStick() : 0.0f;
}

float Vehicle_Speed_Fraction(Entity_Class &unit)
{
    CBrainContext *brain = unit.GetBrain();
    return brain ? brain->speed_factor : 0.0f;
}

void Vehicle_Begin_Recorded_Path(Entity_Class &unit, COrder *order, CPath *path, float share)
{
    order->status = ORDER_STATUS_RUNNING;
    // The route is already recorded, so no search is queued here. params[0].p must point to a
    // UserPath.
    path->AbsolutePath(share * unit.GetMaxSpeed(), static_cast<UserPath *>(order->params[0].p));
    Path_Move_Hold(unit);
}
