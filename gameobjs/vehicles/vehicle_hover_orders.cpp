// The hover tank's orders (moves by path, straight or along a recorded
// path, turns, tracking and firing), its turret's aim and idle scan, and
// its two probes: the floor under it (water counts as floor) and what is
// ahead at turret height.
#include <algorithm>
#include <cmath>

#include "aisystem/brain/ailib.h"
#include "aisystem/brain/brain.h"
#include "aisystem/brain/order.h"
#include "aisystem/squad/squad.h"
#include "gameobjs/vehicles/revolute_joint.h"
#include "gameobjs/vehicles/vehicle_ground.h"
#include "gameobjs/vehicles/vehicle_path_move.h"
#include "gameobjs/vehicles/vehicle_state.h"
#include "gameobjs/weapons/weapon.h"
#include "render/collision_records.h"
#include "terrain/terrain.h"
#include "terrain/water.h"
#include "util/processor.h"
#include "util/sim_random.h"

namespace {

// Carries out a hover tank's current order step by step and keeps its turret and floor probes up
// to date. ExecuteOrder passes the order to one handler; the longer handlers use the order's
// status as their state, setting up on the NEW call and working on later calls until they mark it
// DONE. The path moves share the path held by the brain and report the outcome in two of its
// status bits. Aim turns the turret by limited relative steps, whereas Scan sets its heading
// outright and so gives way to a weapons target. SetCollisionTestPoints lays the probes whose hits
// ProcessCollisionList turns into ground height and contacts.
constexpr int HOVER_PATH_ARRIVED = 3;
constexpr unsigned int HOVER_PATH_OPTIONS = 56, HOVER_PATH_QUICK = 1;
constexpr float HOVER_LOOK_TIME = 2.0f;
constexpr double HOVER_FOLLOW_NEAR = 1e-5;
constexpr double HOVER_AIM_REACH = 1.0;
// The result takes two bits of the brain's status byte, and a writer clears both before setting
// one, so old and new results never mix. With 0x85 in the byte, an arrival gives 0x81 after the
// mask and then 0x83.
constexpr unsigned char HOVER_PATH_RESULT_MASK = 0x6;
constexpr unsigned char HOVER_PATH_RESULT_ARRIVED = 1 << 1, HOVER_PATH_RESULT_FAILED = 2 << 1;
constexpr double HOVER_SCAN_REST = 1e-5;
// Scales a raw random draw to a heading: a draw of 1073741824 gives about 1.57.
constexpr double HOVER_SCAN_HEADING_PER_DRAW = 1.4629180782767564e-9;
constexpr double HOVER_SCAN_PAUSE_PER_DRAW = 4.656612875245797e-10;
constexpr double HOVER_SCAN_PAUSE_SPREAD = 3.0, HOVER_SCAN_PAUSE_BASE = 0.5;
// The probes: down from 3 above to 20 below; ahead 2 radii at turret height.
constexpr double HOVER_PROBE_ABOVE = 3.0, HOVER_PROBE_BELOW = 20.0;
constexpr double HOVER_AHEAD_HEIGHT = 1.25, HOVER_AHEAD_RISE = 1.0, HOVER_AHEAD_REACH = 2.0;
constexpr int HOVER_GROUND_PROBE = 0, HOVER_AHEAD_PROBE = 1, HOVER_PROBES = 2;
constexpr int HOVER_MAX_CONTACTS = 19;
constexpr double HOVER_CONTACT_SPRING = 30.0, HOVER_CONTACT_DAMPING = 30.0;
constexpr double HOVER_AHEAD_SPRING = 40.0, HOVER_AHEAD_DEPTH = 1.0;

// The point lies in the first three numbers of the frame's first row. Only orders whose first
// parameter holds a point may be read this way; Track and FireWeaponTrack read a unit from the
// same parameter.
Vector_3D_Class Hover_Order_Point(const COrder *order)
{
    const double *d = order->params[0].frame.m[0];
    return Vector_3D_Class(d[0], d[1], d[2]);
}

Entity_Class *Hover_Order_Unit(const COrder *order) { return static_cast<Entity_Class *>(order->params[0].p); }

// Returns true while the angle still had to move, including the call that lands on the target, so
// rest is reported one call later.
bool Hover_Scan_Toward(float &angle, float target, double step)
{
    const double gap = std::fabs(target - angle);
    if (gap <= HOVER_SCAN_REST)
        return false;
    // The step follows the sign of the target, which suits a sweep coming from the other side of
    // centre: from -0.4 towards 0.3 with a step of 0.1 it reaches -0.3. A gap no larger than the
    // step lands exactly on the target, so it cannot overshoot.
    angle = gap > step ? static_cast<float>(angle + step * fsign(target)) : target;
    return true;
}

}   // namespace

// --- Orders --------------------------------------------------------------------

void CHoverTank_Class::ExecuteOrder(COrder *order, CTerrain &terrain, double dt)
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
    // A type without a handler is finished at once, otherwise its status would never change here.
    default: order->status = ORDER_STATUS_DONE; break;
    }
}

void CHoverTank_Class::FullStop(COrder *order)
{
    Compute_Movement(0.0f, 0.0f);
    order->status = ORDER_STATUS_DONE;
}

CPath *CHoverTank_Class::Order_Path() { return Vehicle_Order_Path(*this, orderPath, maxSpeed); }

// The common ending of MoveTo and FollowPath, for success and failure alike: the tank is pinned
// where it stands and a weapon left firing by Fire_On_The_Move is silenced.
void CHoverTank_Class::End_Move(COrder *order)
{
    Vector_3D_Class here = Transform.Position();
    LockPosition(here);
    Compute_Movement(0.0f, 0.0f);
    StopWeapon();
    order->status = ORDER_STATUS_DONE;
}

// Only ever starts the weapon. Stopping it is left to the end of the move, so each ending must
// call StopWeapon.
void CHoverTank_Class::Fire_On_The_Move(COrder *order)
{
    if (Vehicle_Fires_On_The_Way(*this, order->flags))
        FireWeapon();
}

// The first call only starts the turret following and uses up no time. With a time of 1.0 and a dt
// of 0.25, the order ends on the fifth call.
void CHoverTank_Class::Track(COrder *order, double dt)
{
    Entity_Class *target = Hover_Order_Unit(order);
    bool done = false;
    if (order->status == ORDER_STATUS_NEW) {
        order->status = ORDER_STATUS_RUNNING;
        // Nothing has been followed yet, so this exit needs no Disable_Tracking.
        if (!target || !target->IsAlive()) {
            order->status = ORDER_STATUS_DONE;
            return;
        }
        LookAt(target, HOVER_LOOK_TIME);
        return;
    }
    if (!target || !target->IsAlive()) {
        done = true;
    } else {
        order->time -= dt;
        done = order->time <= 0.0;
    }
    if (!done)
        return;
    order->status = ORDER_STATUS_DONE;
    // The turret lets go of what it followed (its reference too).
    if (yawJoint)
        yawJoint->Disable_Tracking();
}

// Turns at full rate until the remaining angle is below one steering step, then asks for exactly
// that angle and latches. The next call stops and locks the hull, so even a tank already facing
// the point needs two calls.
void CHoverTank_Class::TurnTo(COrder *order, double)
{
    if (order->status == ORDER_STATUS_NEW) {
        order->status = ORDER_STATUS_RUNNING;
        order->work_latch = 0;
        // The point is copied once, so later calls turn towards this copy and not the order's
        // parameter.
        order->work_vector = Hover_Order_Point(order);
        UnLockPosition();
    }
    if (order->work_latch) {
        Compute_Movement(0.0f, 0.0f);
        Vector_3D_Class here = Transform.Position();
        LockPosition(here);
        order->status = ORDER_STATUS_DONE;
        return;
    }
    const double a = AILIB_facing_angle(Transform, order->work_vector);
    // With a steering of 0.05, an angle of 0.02 is passed on as it is, while 0.3 becomes a full
    // turn in its direction. Sending a full turn for the small angle would swing past the point.
    if (std::fabs(a) < steering) {
        Compute_Movement(static_cast<float>(a), 0.0f);
        order->work_latch = 1;
    } else {
        Compute_Movement(static_cast<float>(fsign(a)), 0.0f);
    }
    UnLockPosition();
}

// Stands still and fires for the order's time, checking the target again on each call because it
// may die in between. The first call only starts the look and does not count against the time.
void CHoverTank_Class::FireWeaponTrack(COrder *order, double dt)
{
    Entity_Class *target = Hover_Order_Unit(order);
    if (order->status == ORDER_STATUS_NEW) {
        if (!target || !target->IsAlive()) {
            if (target)
                StopWeapon();
            order->status = ORDER_STATUS_DONE;
            return;
        }
        // Weapon numbers start at 1, so 0 and anything above weaponAmount mean there is nothing to
        // fire.
        if (activeWeapon < 1 || activeWeapon > weaponAmount) {
            StopWeapon();
            order->status = ORDER_STATUS_DONE;
            return;
        }
        order->status = ORDER_STATUS_RUNNING;
        Compute_Movement(0.0f, 0.0f);
        LookAt(target, HOVER_LOOK_TIME);
        return;
    }
    if (!target || !target->IsAlive()) {
        StopWeapon();
        order->status = ORDER_STATUS_DONE;
        return;
    }
    order->time -= dt;
    const bool done = order->time <= 0.0;
    if (done)
        order->status = ORDER_STATUS_DONE;
    // The firing solution decides each frame whether a round leaves (a
    // clear line, the aim on the target).
    if (Vehicle_May_Fire(*this))
        FireWeapon();
    else
        StopWeapon();
    Compute_Movement(0.0f, 0.0f);
    // The last call may still have started a shot above, so the stop has to come after the firing
    // decision.
    if (done)
        StopWeapon();
}

// The NEW call only begins the path move; driving starts with the next call.
// Vehicle_Path_Move_Step then decides whether the move goes on, is over or has lost its path.
void CHoverTank_Class::MoveTo(COrder *order, CTerrain &, double dt)
{
    Fire_On_The_Move(order);
    if (order->status == ORDER_STATUS_NEW) {
        // The fixed options are always sent, and the quick flag adds the lowest bit: 56 becomes
        // 57.
        const unsigned int options = HOVER_PATH_OPTIONS | ((order->flags & ORDER_FLAG_QUICK_PATH) ? HOVER_PATH_QUICK : 0);
        if (CPath *path = Order_Path())
            Vehicle_Begin_Path_Move(*this, order, path, options);
        else
            End_Move(order);
        return;
    }
    switch (Vehicle_Path_Move_Step(*this, order, dt, 1.0f)) {
    case Vehicle_Path_Move::HELD:
    case Vehicle_Path_Move::DRIVING: return;
    case Vehicle_Path_Move::OVER: {
        // Unlike the jeep's, the outcome is always reported.
        const bool arrived = brain->path->status == HOVER_PATH_ARRIVED && (order->flags & ORDER_FLAG_REPORT_PATH);
        brain->status_bits = static_cast<unsigned char>((brain->status_bits & ~HOVER_PATH_RESULT_MASK) |
                                                        (arrived ? HOVER_PATH_RESULT_ARRIVED : HOVER_PATH_RESULT_FAILED));
        End_Move(order);
        return;
    }
    // A lost path ends the move without touching the result bits.
    case Vehicle_Path_Move::LOST: End_Move(order); return;
    }
}

// Steers straight at the point with no path. The NEW call only halts the tank and stores the
// point, and the move ends once the distance drops below the bounding sphere's radius, so a larger
// tank stops farther out.
void CHoverTank_Class::MoveToDirect(COrder *order, double)
{
    Fire_On_The_Move(order);
    Vector_3D_Class here = Transform.Position();
    if (order->status == ORDER_STATUS_NEW) {
        order->status = ORDER_STATUS_RUNNING;
        Compute_Movement(0.0f, 0.0f);
        LockPosition(here);
        order->work_vector = Hover_Order_Point(order);
        return;
    }
    if (AILIB_quick_distance(here, order->work_vector) < Get_bSphere().radius) {
        Compute_Movement(0.0f, 0.0f);
        StopWeapon();
        order->status = ORDER_STATUS_DONE;
        return;
    }
    QuickMove1(order->work_vector, brain ? brain->GetStick() : 0.0f, true);
}

// Replays a recorded path by writing the tank's position directly instead of driving it there, so
// the steering only has to turn the hull along the way.
void CHoverTank_Class::FollowPath(COrder *order, CTerrain &, double dt)
{
    Vector_3D_Class here = Transform.Position();
    if (order->status == ORDER_STATUS_NEW) {
        if (CPath *path = Order_Path()) {
            Vehicle_Begin_Recorded_Path(*this, order, path, Vehicle_Stick(*this));
        } else {
            End_Move(order);
        }
        return;
    }
    CPath *path = brain ? brain->path : nullptr;
    if (!path) {
        End_Move(order);
        return;
    }
    // Clears the last call's steering first, so the early returns for a pause or a tiny step leave
    // the tank without a stale turn.
    Compute_Movement(0.0f, 0.0f);
    if (path->CheckPause(dt))
        return;
    // The path advances a copy, because the real transform is still needed to measure the distance
    // and the bearing.
    Matrix_3D_Class moved = Transform;
    if (path->UpdateAbsolute(dt, moved)) {
        End_Move(order);
        path->Reset();
        // The brain cannot be null here, since the path was taken from it.
        if (order->flags & ORDER_FLAG_REPORT_PATH)
            brain->status_bits =
                static_cast<unsigned char>((brain->status_bits & ~HOVER_PATH_RESULT_MASK) | HOVER_PATH_RESULT_ARRIVED);
        return;
    }
    Vector_3D_Class there = moved.Position();
    // A step this short gives no usable bearing, so the hull keeps its heading.
    if (AILIB_quick_distance(here, there) < HOVER_FOLLOW_NEAR)
        return;
    // The bearing must be taken before the position is overwritten; afterwards the tank would
    // already stand on the point it should face.
    Compute_Movement(static_cast<float>(AILIB_facing_angle(Transform, there)), 0.0f);
    // Only x and z come from the path; the height is left alone.
    Transform.p[0] = there.x;
    Transform.p[2] = there.z;
    Vector_3D_Class at = Transform.Position();
    LockPosition(at);
}

// --- Turret ---------------------------------------------------------------------

void CHoverTank_Class::Aim()
{
    if (brain && brain->weapons_target)
        Aim(brain->weapons_target);
}

void CHoverTank_Class::Aim(Entity_Class *target)
{
    if (!target || weaponAmount == 0)
        return;
    leadingVector = Vehicle_Aim_Point(*this, target);
    Aim(leadingVector);
}

void CHoverTank_Class::Aim(Vector_3D_Class point)
{
    if (hardPointAmount == 0 || !weaponRack)
        return;
    if (yawJoint) {
        // Without a firing solution the turret swings back to centre.
        float yaw = -yawJoint->Get_Orientation(), pitch = 0.0f;
        // The first rack slot stands for the whole turret. If it is empty, or the point lies
        // within 1.0 of its muzzle, the yaw keeps its centring value: an orientation of 0.5 with a
        // maxTurnStep of 0.1 goes to 0.4.
        if (CWeapon *first = weaponRack[0]) {
            Matrix_3D_Class F = first->GetAlignedFiringMatrix();
            Vector_3D_Class from = F.Position();
            if (AILIB_quick_distance3D(from, point) > HOVER_AIM_REACH) {
                Vector_3D_Class d = point - from;
                AILIB_get_angles(F, d, yaw, pitch, false);
                yaw = static_cast<float>(AILIB_opposite_angle(yaw));
            }
        }
        // Both joints take relative turns, so the limit is the most they move per call.
        // maxTurnStep must not be negative, or the bounds of std::clamp would be reversed.
        yawJoint->Add_Orientation(std::clamp(yaw, -maxTurnStep, maxTurnStep));
        if (pitchJoint)
            pitchJoint->Add_Orientation(std::clamp(pitch, -maxTurnStep, maxTurnStep));
    }
    // Every filled slot gets the point, even when there is no yaw joint to turn.
    for (int i = 0; i < WEAPON_RACK_SLOTS; ++i)
        if (CWeapon *w = weaponRack[i])
            w->SetActiveTarget(point);
}

// Alternates between a sweep and a pause: the timer runs down, a new heading is drawn, the angles
// step towards their targets, and the timer is set again once both are at rest.
void CHoverTank_Class::Scan(double dt)
{
    if (remote || !yawJoint || !brain || brain->IsEngaged() || brain->weapons_target || !brain->auto_scan)
        return;
    if (scanTimer > HOVER_SCAN_REST) {
        scanTimer -= static_cast<float>(dt);
        if (scanTimer > HOVER_SCAN_REST)
            return;
        // The negated sign sends each sweep to the other side: after a target of 0.8 the next one
        // is negative, which is also the side Hover_Scan_Toward steps to.
        scanTargetA = static_cast<float>(Sim_Random() * HOVER_SCAN_HEADING_PER_DRAW * -fsign(scanTargetA));
    }
    const double step = dt * scanRate;
    const bool turningA = Hover_Scan_Toward(scanAngleA, scanTargetA, step);
    const bool turningB = Hover_Scan_Toward(scanAngleB, scanTargetB, step);
    // The pause is the scaled draw times 3.0 plus 0.5, so a draw of 1073741824 waits about 2.0.
    if (!turningA && !turningB)
        scanTimer = static_cast<float>(Sim_Random() * HOVER_SCAN_PAUSE_PER_DRAW * HOVER_SCAN_PAUSE_SPREAD +
                                       HOVER_SCAN_PAUSE_BASE);
    yawJoint->Set_Orientation(scanAngleA);
}

// --- Collisions -----------------------------------------------------------------

void CHoverTank_Class::SetCollisionTestPoints()
{
    const Matrix_3D_Class &m = Physics_Core.transform;
    const Vector_3D_Class P = m.Position();
    const double R = Get_bSphere().radius;
    // Runs along the world's vertical whatever the hull's tilt: at a height of 10 it reaches from
    // 13 down to -10. Starting above the tank lets it find a floor slightly higher than the tank's
    // origin.
    SetFloorCollisionVector(HOVER_GROUND_PROBE, P + Vector_3D_Class(0.0, HOVER_PROBE_ABOVE, 0.0),
                            P - Vector_3D_Class(0.0, HOVER_PROBE_BELOW, 0.0));
    // This probe uses the hull's own axes and so tilts with it; forward is minus the third row.
    // With a radius of 4 it starts 6 up and reaches 8 ahead.
    const Vector_3D_Class S = P + (HOVER_AHEAD_HEIGHT * R + HOVER_AHEAD_RISE) * m.Row(1);
    SetFloorCollisionVector(HOVER_AHEAD_PROBE, S, S - (HOVER_AHEAD_REACH * R) * m.Row(2));
    floorPointCount = HOVER_PROBES;
}

void CHoverTank_Class::ProcessCollisionList(COLLISION_INFO *list)
{
    collisionCount = 0;
    const double water = GetWaterLevel();
    const Vector_3D_Class P = Transform.Position();
    // The terrain floor has to be settled before the list is walked, because ground probe hits are
    // compared with it.
    double floor = FindFloor_Ex(P.x, P.y, P.z, groundPlane);
    overWater = floor < water;
    if (overWater) {
        // Over a lake the water is its floor.
        groundPlane = Plane_Class(Vector_3D_Class(0.0, 1.0, 0.0));
        floor = water;
    }
    groundPoint = Vector_3D_Class(P.x, floor, P.z);
    surfaceContact = true;
    collisionFlag = 0;
    // The cap bounds the writes into collision_point; once it is reached, the rest of the list is
    // ignored, ground hits included.
    for (COLLISION_INFO *c = list; c && collisionCount < HOVER_MAX_CONTACTS; c = c->next) {
        Vector_3D_Class body;
        Physics_Core.inverseTransform.Vector_Transform(&body, &c->point, 1);
        // Both ends of the fraction are excluded. The depth is what remains of the step, so a hit
        // at 0.25 gets 0.75.
        if (c->type == COLLISION_MESH && c->fraction > 0.0 && c->fraction < 1.0) {
            collisionFlag = 1;
            Vehicle_Set_Contact(collision_point[collisionCount++], body,
                                Physics_Core.inverseTransform.Rotate_Vector(c->plane.Normal), 1.0 - c->fraction,
                                HOVER_CONTACT_SPRING, HOVER_CONTACT_DAMPING);
        } else if (c->type == COLLISION_FLOOR && c->testPoint == HOVER_AHEAD_PROBE) {
            // Something ahead at turret height pushes the tank back.
            Vehicle_Set_Contact(collision_point[collisionCount++], body, Vector_3D_Class(0.0, 0.0, 1.0),
                                HOVER_AHEAD_DEPTH, HOVER_AHEAD_SPRING, HOVER_CONTACT_DAMPING);
        } else if (c->type == COLLISION_FLOOR && c->testPoint == HOVER_GROUND_PROBE && groundPoint.y < c->point.y) {
            // A bridge or a roof under it is its floor.
            groundPoint = c->point;
            surfaceContact = true;
        }
    }
    // Taken after the loop, so a bridge higher than the terrain or water sets the height while
    // overWater still describes what lies below it.
    groundHeight = groundPoint.y;
}
