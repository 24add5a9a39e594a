// The aircraft's orders (moves, a recorded path, turns, tracking, firing),
// its point turn and its weapon mount's idle sweep, with the order steps
// it shares with the space craft. The orders move the craft mostly by
// hand (turning its pose, pinning it to a path) and leave height keeping,
// banking and contacts to the flight physics.
#include <algorithm>
#include <cmath>

#include "aisystem/brain/ailib.h"
#include "aisystem/brain/brain.h"
#include "aisystem/brain/order.h"
#include "aisystem/squad/squad.h"
#include "gameobjs/vehicles/universal_joint.h"
#include "gameobjs/vehicles/vehicle_flyer.h"
#include "gameobjs/vehicles/vehicle_path_move.h"
#include "gameobjs/vehicles/vehicle_state.h"
#include "terrain/terrain.h"
#include "util/processor.h"
#include "util/sim_random.h"

namespace {

// At most one full turn a second on the way to a point.
constexpr double FLYER_TURN_PER_SECOND = 6.2831853;
constexpr float FLYER_LOOK_TIME = 2.0f;
// The mask covers bits 1 and 2 of the brain's status bits, so a new result clears both.
constexpr unsigned char FLYER_PATH_RESULT_MASK = 0x6;
constexpr unsigned char FLYER_PATH_RESULT_ARRIVED = 1 << 1;
constexpr double FLYER_PATH_MOVED = 0.00001;
// A recorded path's facing error becomes a steer of at most 1 (1 / pi).
constexpr double FLYER_PATH_STEER = 0.318309886547513;
constexpr float FLYER_PATH_THROTTLE = 0.01f;
constexpr double FLYER_SCAN_REST = 0.00001;
// The sweep's draws: [0, pi] for the heading, [0, 1] for the pause.
constexpr double FLYER_SCAN_HEADING_PER_DRAW = 1.4629180782767564e-9;
constexpr double FLYER_SCAN_PAUSE_PER_DRAW = 4.6566128752457969e-10;
constexpr float FLYER_SCAN_PAUSE_SPREAD = 3.0f, FLYER_SCAN_PAUSE_BASE = 0.5f;
const Vector_3D_Class FLYER_NO_MOVE(0.0, 0.0, 0.0);

Vector_3D_Class Flyer_Order_Point(const COrder *order)
{
    const double *d = order->params[0].frame.m[0];
    return Vector_3D_Class(d[0], d[1], d[2]);
}

Entity_Class *Flyer_Order_Unit(const COrder *order) { return static_cast<Entity_Class *>(order->params[0].p); }

// One angle of the sweep toward its target; false when it was there.
bool Flyer_Scan_Toward(float &angle, float target, float step)
{
    const float gap = std::fabs(target - angle);
    if (gap <= FLYER_SCAN_REST)
        return false;
    // The step takes the target's sign, not the gap's. That points the right way because
    // Flyer_Scan::Step draws each new heading on the other side of zero: going from 1.0 to -0.5
    // the sign is -1 and the angle falls. A gap within one step lands exactly on the target.
    angle = gap <= step ? target : static_cast<float>(angle + fsign(target) * step);
    return true;
}

// The ground's height under (x, z), 0 without a terrain.
double Flyer_Ground_Under(double x, double z)
{
    return Terrain ? Terrain->Get8meterValue(static_cast<float>(x), static_cast<float>(z)) : 0.0;
}

}   // namespace

// --- Shared order steps ----------------------------------------------------------

void Flyer_Scan::Reset(float scanRate, float firstWait)
{
    rate = scanRate;
    targetYaw = targetPitch = yaw = pitch = 0.0f;
    timer = firstWait;
}

// Returns true when the caller should set the mount's angles again. A cycle is a pause, the draw
// of a heading, then turning at the scan rate until both angles sit on their targets. During the
// pause only the timer changes.
bool Flyer_Scan::Step(double dt)
{
    if (timer > FLYER_SCAN_REST) {
        timer -= static_cast<float>(dt);
        if (timer > FLYER_SCAN_REST)
            return false;
        // Each sweep goes to a random heading on the other side.
        targetYaw = static_cast<float>(Sim_Random() * FLYER_SCAN_HEADING_PER_DRAW * -fsign(targetYaw));
    }
    const float step = static_cast<float>(dt * rate);
    const bool turningYaw = Flyer_Scan_Toward(yaw, targetYaw, step);
    const bool turningPitch = Flyer_Scan_Toward(pitch, targetPitch, step);
    // Neither angle moved, so both had already arrived and the next pause is drawn, from 0.5 to
    // 3.5 seconds. A draw at half range gives 0.5 * 3.0 + 0.5 = 2.0.
    if (!turningYaw && !turningPitch)
        timer = static_cast<float>(Sim_Random() * FLYER_SCAN_PAUSE_PER_DRAW) * FLYER_SCAN_PAUSE_SPREAD +
                FLYER_SCAN_PAUSE_BASE;
    return true;
}

void Flyer_Full_Stop(Entity_Class &unit, COrder *order)
{
    unit.Compute_Movement(0.0f, 0.0f);
    order->status = ORDER_STATUS_DONE;
}

// The first call only fixes the destination and stops the craft; steering begins with the next
// one. The order ends once the craft is within its own bounding radius of the point.
void Flyer_Move_To(Entity_Class &unit, COrder *order, double dt)
{
    if (Vehicle_Fires_On_The_Way(unit, order->flags))
        unit.FireWeapon();
    Matrix_3D_Class &frame = *unit.Get_Transform();
    if (order->status == ORDER_STATUS_NEW) {
        order->status = ORDER_STATUS_RUNNING;
        Entity_Class *other = Flyer_Order_Unit(order);
        if (order->flags & ORDER_FLAG_POINT) {
            order->work_vector = Flyer_Order_Point(order);
        } else if ((order->flags & ORDER_FLAG_UNIT) && other) {
            // The unit's position is copied once, so the craft heads for where the unit stood at
            // the start and does not follow it.
            order->work_vector = other->Get_Transform()->Position();
        } else {
            // Nowhere to go (a unit order without its unit too).
            order->status = ORDER_STATUS_DONE;
            return;
        }
        unit.Compute_Movement(0.0f, 0.0f);
        return;
    }
    Vector_3D_Class here = frame.Position();
    // The destination's height is not used: the craft keeps its own.
    if (AILIB_quick_distance(order->work_vector, here) < unit.Get_bSphere().radius) {
        Flyer_Full_Stop(unit, order);
        return;
    }
    double a = AILIB_facing_angle(frame, order->work_vector);
    // The turn is limited by the length of the update: at dt 0.05 the limit is about 0.314
    // radians, so an error of 1.0 turns the craft 0.314 and leaves the rest to later updates.
    const double limit = dt * FLYER_TURN_PER_SECOND;
    if (std::fabs(a) > limit)
        a = fsign(a) * limit;
    const float share = Vehicle_Speed_Fraction(unit);
    unit.Compute_Movement(0.0f, (order->flags & ORDER_FLAG_BACKWARDS) ? -share : share);
    unit.ExecutePointTurn(a);
}

void Flyer_Fire_Track(Entity_Class &unit, COrder *order, double dt)
{
    Entity_Class *target = Flyer_Order_Unit(order);
    if (order->status == ORDER_STATUS_NEW) {
        if (target && !target->IsAlive()) {
            unit.StopWeapon();
            order->status = ORDER_STATUS_DONE;
            return;
        }
        const int active = unit.GetActiveWeapon();
        if (active < 1 || active > unit.GetWeaponAmount()) {
            unit.StopWeapon();
            order->status = ORDER_STATUS_DONE;
            return;
        }
        order->status = ORDER_STATUS_RUNNING;
        unit.Compute_Movement(0.0f, 0.0f);
        unit.LookAt(target, FLYER_LOOK_TIME);
        return;
    }
    // A firing order without a target (or whose target died) ends here.
    if (!target || !target->IsAlive()) {
        unit.StopWeapon();
        order->status = ORDER_STATUS_DONE;
        return;
    }
    order->time -= dt;
    // Expiry is noted before the weapon is served, so the last update may still fire; the stop
    // below then ends it in the same call.
    const bool done = order->time <= 0.0;
    if (done)
        order->status = ORDER_STATUS_DONE;
    if (Vehicle_May_Fire(unit))
        unit.FireWeapon();
    else
        unit.StopWeapon();
    unit.Compute_Movement(0.0f, 0.0f);
    if (done) {
        unit.StopWeapon();
        unit.Compute_Movement(0.0f, 0.0f);
    }
}

// The look is set once, on the first call, and after that only the time is counted. With drop set,
// running out of time also gives up the look; an order ended by the target's death leaves it as it
// was.
void Flyer_Track(Entity_Class &unit, COrder *order, double dt, bool drop)
{
    Entity_Class *target = Flyer_Order_Unit(order);
    if (order->status == ORDER_STATUS_NEW) {
        order->status = ORDER_STATUS_RUNNING;
        if (!target || !target->IsAlive())
            order->status = ORDER_STATUS_DONE;
        else
            unit.LookAt(target, FLYER_LOOK_TIME);
        return;
    }
    if (!target || !target->IsAlive()) {
        order->status = ORDER_STATUS_DONE;
        return;
    }
    order->time -= dt;
    if (order->time > 0.0)
        return;
    order->status = ORDER_STATUS_DONE;
    if (drop)
        unit.LookAt(nullptr, FLYER_LOOK_TIME);
}

void Flyer_Point_Turn(Entity_Class &unit, vehicle_new_physics_struct &body, double a)
{
    Matrix_3D_Class &frame = *unit.Get_Transform();
    const Matrix_3D_Class turned = Matrix_3D_Class(a, 0.0, 0.0, FLYER_NO_MOVE) * frame;
    // Only the 3x3 rotation is copied back, so the craft turns on the spot and its position stays.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            frame.m[r][c] = turned.m[r][c];
    // The physics body holds its own pose and inverse. Both must follow the new frame, or the body
    // would go on with the old heading.
    body.transform = frame;
    body.inverseTransform = frame.Inverse();
}

// Returns false when there is no path, with the order already done. On success path speed stays on
// until Flyer_End_Recorded_Path switches it off.
bool Flyer_Begin_Recorded_Path(Entity_Class &unit, COrder *order, CPath *&owned)
{
    CPath *path = Vehicle_Order_Path(unit, owned, unit.GetMaxSpeed());
    if (!path) {
        Flyer_Full_Stop(unit, order);
        return false;
    }
    Vehicle_Begin_Recorded_Path(unit, order, path, Vehicle_Speed_Fraction(unit));
    unit.UsePathSpeed(true);
    return true;
}

// Pins the craft where it stands and undoes the path's set-up. The path may be null, as
// Flyer_Path_Step also comes here when the brain holds none.
void Flyer_End_Recorded_Path(Entity_Class &unit, COrder *order, CPath *path)
{
    Vector_3D_Class here = unit.Get_Transform()->Position();
    unit.LockPosition(here);
    unit.Compute_Movement(0.0f, 0.0f);
    unit.UsePathSpeed(false);
    unit.StopWeapon();
    order->status = ORDER_STATUS_DONE;
    if (path)
        path->Reset();
    CBrainContext *brain = unit.GetBrain();
    // Both result bits are replaced and the others kept: status bits of 0x05 become (0x05 & ~0x06)
    // | 0x02 = 0x03.
    if (brain && (order->flags & ORDER_FLAG_REPORT_PATH))
        brain->status_bits =
            static_cast<unsigned char>((brain->status_bits & ~FLYER_PATH_RESULT_MASK) | FLYER_PATH_RESULT_ARRIVED);
}

// The turn ends in two calls. Once the error is below the steering value the latch is set, and
// that last steer gets one update to act before the next call stops the craft.
void Flyer_Turn_To(Entity_Class &unit, COrder *order, bool tailFirst)
{
    if (order->status == ORDER_STATUS_NEW) {
        order->status = ORDER_STATUS_RUNNING;
        order->work_latch = 0;
        order->work_vector = Flyer_Order_Point(order);
    }
    if (order->work_latch) {
        Flyer_Full_Stop(unit, order);
        return;
    }
    // The two crafts' steering turns opposite ways: the aircraft's facing
    // error is taken from behind, the space craft's negated.
    const double facing = AILIB_facing_angle(*unit.Get_Transform(), order->work_vector);
    const float a = static_cast<float>(tailFirst ? AILIB_opposite_angle(facing) : -facing);
    // A small error is passed on as the steer itself, a larger one as full steer. With a steering
    // value of 0.5, an error of 0.2 steers 0.2 and one of -1.2 steers -1.
    if (std::fabs(a) < unit.GetSteering()) {
        unit.Compute_Movement(a, 0.0f);
        order->work_latch = 1;
    } else {
        unit.Compute_Movement(static_cast<float>(fsign(a)), 0.0f);
    }
}

// Advances the brain's path and steers along it. The path moves a copy of the pose, so the caller
// has to carry the craft to the new point, and should do so only when true is returned.
bool Flyer_Path_Step(Entity_Class &unit, COrder *order, double dt, bool horizontal, Vector_3D_Class &to)
{
    CBrainContext *brain = unit.GetBrain();
    CPath *path = brain ? brain->path : nullptr;
    unit.Compute_Movement(0.0f, 0.0f);
    Matrix_3D_Class before = *unit.Get_Transform(), moved = before;
    if (!path || path->UpdateAbsolute(dt, moved)) {
        Flyer_End_Recorded_Path(unit, order, path);
        return false;
    }
    Vector_3D_Class from = before.Position();
    to = moved.Position();
    const double gap = horizontal ? AILIB_quick_distance(from, to) : AILIB_quick_distance3D(from, to);
    // Too small a step gives no direction to face, so the update ends without steering.
    if (gap < FLYER_PATH_MOVED)
        return false;
    // An error of pi / 2 becomes 0.5. The same number serves as a turn in radians and as the
    // steer, so the point turn takes up about a third of the error in one update.
    const float s = static_cast<float>(AILIB_facing_angle(before, to) * FLYER_PATH_STEER);
    unit.ExecutePointTurn(s);
    unit.Compute_Movement(s, FLYER_PATH_THROTTLE);
    return true;
}

void Flyer_Release_Path(Entity_Class &unit, CPath *&owned)
{
    if (!owned)
        return;
    // The brain drops the path before it is released, so it is not left pointing at it. Clearing
    // the owner's pointer makes a second call do nothing.
    CBrainContext *brain = unit.GetBrain();
    if (brain && brain->path == owned)
        brain->Hold_Path(nullptr);
    owned->Release();
    owned = nullptr;
}

// --- The aircraft's orders ---------------------------------------------------------

void Airborne_Vehicle_Class::ExecuteOrder(COrder *order, CTerrain &terrain, double dt)
{
    if (!order)
        return;
    switch (order->type) {
    case ORDER_NOP: Vehicle_Order_Wait(order, dt); break;
    case ORDER_STAND: FullStop(order); break;
    case ORDER_MOVETO: MoveTo(order, terrain, dt); break;
    case ORDER_MOVE_DIRECT: MoveToDirect(order, dt); break;
    case ORDER_FOLLOW_PATH: FollowPath(order, terrain, dt); break;
    case ORDER_TURNTO: TurnTo(order, dt); break;
    case ORDER_TRACK: Track(order, dt); break;
    case ORDER_FIREWPN_V: FireWeaponTrack(order, dt); break;
    default: order->status = ORDER_STATUS_DONE; break;
    }
}

void Airborne_Vehicle_Class::FullStop(COrder *order) { Flyer_Full_Stop(*this, order); }

void Airborne_Vehicle_Class::MoveTo(COrder *order, CTerrain &, double dt) { Flyer_Move_To(*this, order, dt); }

void Airborne_Vehicle_Class::Track(COrder *order, double dt) { Flyer_Track(*this, order, dt, true); }

void Airborne_Vehicle_Class::FireWeaponTrack(COrder *order, double dt) { Flyer_Fire_Track(*this, order, dt); }

void Airborne_Vehicle_Class::ExecutePointTurn(double a) { Flyer_Point_Turn(*this, Physics_Core, a); }

void Airborne_Vehicle_Class::MoveToDirect(COrder *order, double)
{
    if (Vehicle_Fires_On_The_Way(*this, order->flags))
        FireWeapon();
    Vector_3D_Class here = Transform.Position();
    if (order->status == ORDER_STATUS_NEW) {
        order->status = ORDER_STATUS_RUNNING;
        Compute_Movement(0.0f, 0.0f);
        LockPosition(here);
        order->work_vector = Flyer_Order_Point(order);
        return;
    }
    const double d = AILIB_quick_distance(here, order->work_vector);
    // Desired altitude counts from the ground, while the destination's height is absolute. The
    // ground under the craft is read anew on each update: a destination at 120 asks for 75 over
    // ground at 45, and for 60 over ground at 60.
    SetDesiredAltitude(order->work_vector.y - Flyer_Ground_Under(here.x, here.z));
    if (d < Get_bSphere().radius) {
        Compute_Movement(0.0f, 0.0f);
        StopWeapon();
        order->status = ORDER_STATUS_DONE;
        return;
    }
    QuickMove1(order->work_vector, brain ? brain->GetStick() : 0.0f, true);
}

void Airborne_Vehicle_Class::FollowPath(COrder *order, CTerrain &, double dt)
{
    if (order->status == ORDER_STATUS_NEW) {
        Flyer_Begin_Recorded_Path(*this, order, orderPath);
        return;
    }
    Vector_3D_Class to;
    if (!Flyer_Path_Step(*this, order, dt, false, to))
        return;
    // Flyer_Path_Step only steers; the pinning here is what puts the craft on the path.
    LockPosition(to);
    SetDesiredAltitude(to.y - Flyer_Ground_Under(to.x, to.z));
}

// The craft turns its tail to the point: the order ends with the point
// straight behind it.
void Airborne_Vehicle_Class::TurnTo(COrder *order, double) { Flyer_Turn_To(*this, order, true); }

void Airborne_Vehicle_Class::Scan(double dt)
{
    // The sweep's state is kept while a fight holds it up, so it later goes on from where it
    // stopped. A craft without a brain still sweeps.
    if (remote || !weaponMount || (brain && (brain->IsEngaged() || brain->weapons_target)))
        return;
    if (!scan.Step(dt))
        return;
    weaponMount->Set_Orientation(0.0f, scan.yaw);
}
