// The walking gear in space: its physics step (floating free on thrusters,
// touching an object, standing on a surface), the thrust and control terms,
// the thruster jets and sound, and the space orders (landing on a pose,
// moving along a 3D path or a recorded one, turning and tracking).
#include <algorithm>
#include <cmath>

#include "aisystem/brain/ailib.h"
#include "aisystem/brain/brain.h"
#include "aisystem/brain/order.h"
#include "aisystem/squad/squad.h"
#include "dynamics/particles.h"
#include "gameobjs/vehicles/revolute_joint.h"
#include "gameobjs/vehicles/vehicle_path_move.h"
#include "gameobjs/vehicles/vehicle_walker.h"
#include "gameobjs/world/world.h"
#include "host/mt7_log.h"
#include "math3d/quat.h"
#include "models/anim_manager.h"
#include "sound/jukebox.h"
#include "util/processor.h"

namespace {

const Vector_3D_Class SPACE_ZERO(0.0, 0.0, 0.0);
constexpr double SPACE_STEER_DEAD = 0.05;
constexpr double SPACE_INPUT_ZERO = 0.00001;
constexpr double SPACE_SPEED_CAP = 20.0;
// A net force this many times the mass is none that play makes: the step
// is skipped.
constexpr double SPACE_FORCE_LIMIT = 1000.0;
constexpr double SPACE_STRAFE_REST = 0.01;
constexpr double SPACE_FLOAT_PITCH = 0.2;
constexpr int SPACE_FLOAT_EVENT = 16;
constexpr double SPACE_JET_DEMAND = 0.2;
constexpr float SPACE_JET_SCALE = 1.0f;
constexpr int SPACE_JET_FIELD = 1;
// These are shares of the remaining turn per second, not angles: multiplied by dt they become the
// slerp's t. At dt 0.02 the first gives about 0.031 of the way.
constexpr double SPACE_SLERP_RATE = 1.570796325, SPACE_LAND_SLERP_RATE = 3.14159265;
constexpr double SPACE_UNIT_SCALE = 0.9999999;
constexpr float SPACE_LOOK_TIME = 2.0f;
constexpr double SPACE_PATH_SLOPE = 0.866;
constexpr unsigned int SPACE_PATH_3D = 4, SPACE_PATH_QUICK = 1;
constexpr int SPACE_PATH_SOLVING = 0, SPACE_PATH_READY = 1;
constexpr unsigned char SPACE_PATH_RESULT_MASK = 0x6, SPACE_PATH_RESULT_ARRIVED = 1 << 1;

// An acceleration, as its users multiply it by the mass: a manoeuvrability of 8 gives 0.25 x 8 + 3
// = 5.
double Space_Thrust_Gain(int manoeuvrability) { return 0.25 * manoeuvrability + 3.0; }

// The jets' two fixed poses (rows), placed on a thruster point.
Matrix_3D_Class Space_Jet_Pose(const Vector_3D_Class &at, bool plus)
{
    // The sign flips two rows together, which keeps the determinant at +1. Both poses are
    // therefore rotations and neither is a mirror image.
    const double s = plus ? 1.0 : -1.0;
    Matrix_3D_Class m;
    const double rows[3][3] = {{s, 0.0, 0.0}, {0.0, 0.0, s}, {0.0, -1.0, 0.0}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.m[r][c] = rows[r][c];
    m.p[0] = at.x;
    m.p[1] = at.y;
    m.p[2] = at.z;
    return m;
}

Matrix_3D_Class Space_Jet_Aimed(const Vector_3D_Class &at, const Vector_3D_Class &up)
{
    return Matrix_3D_Class(at, Vector_3D_Class(0.0, 0.0, 1.0), up);
}

// The gear's rotation slerped toward the goal's by t; its position stays.
void Space_Turn_Toward(Matrix_3D_Class &pose, const Matrix_3D_Class &goal, double t)
{
    const Quaternion_Class q = pose.Get_Quaternion().Slerp(goal.Get_Quaternion(), t);
    const Matrix_3D_Class turned = q.Get_Matrix();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            pose.m[r][c] = turned.m[r][c];
}

// The pose at p facing along u with its -z axis.
Matrix_3D_Class Space_Facing(const Vector_3D_Class &u, const Vector_3D_Class &p)
{
    const Vector_3D_Class w = -1.0 * u;
    return Matrix_3D_Class(p, w, Vector_3D_Class(w.y + w.z, -w.x, -w.x));
}

// Callers use this before dividing by the length of d, since an offset this small has no usable
// direction.
bool Space_Moved(const Vector_3D_Class &d)
{
    return std::fabs(d.x) > SPACE_INPUT_ZERO || std::fabs(d.y) > SPACE_INPUT_ZERO || std::fabs(d.z) > SPACE_INPUT_ZERO;
}

// Both result bits are cleared before the one is set, so an older result cannot remain beside it.
// Orders without the report flag leave the brain's status alone.
void Space_Report_Path(CBrainContext *brain, const COrder *order)
{
    if (brain && (order->flags & ORDER_FLAG_REPORT_PATH))
        brain->status_bits =
            static_cast<unsigned char>((brain->status_bits & ~SPACE_PATH_RESULT_MASK) | SPACE_PATH_RESULT_ARRIVED);
}

}   // namespace

// Turns m toward target by the share t; the cosine between their backward
// axes after the turn.
double BIPED_turn2target2(Matrix_3D_Class &m, Matrix_3D_Class &target, double t)
{
    Space_Turn_Toward(m, target, t);
    // Because m has already been turned, the value tells how well it is aligned now: 1 when both
    // axes agree, 0 at a right angle.
    return m.Row(2).Dot_Product(target.Row(2));
}

// Sets the velocity straight toward the target, with speed as a share of maxSpeed, and shows the
// matching jets. At the target the tiny offset itself is used as the velocity, which avoids
// dividing by zero. The result is false even on arrival, so a caller must test the distance
// itself.
bool Biped_Gear_Class::QuickMove2(Vector_3D_Class &target, float speed, bool)
{
    Vector_3D_Class v = target - Transform.Position();
    const double length = v.Mag();
    if (length > SPACE_INPUT_ZERO)
        v = (speed * maxSpeed / length) * v;
    Physics_Core.velocity = v;
    ActuateThrusters(v, SPACE_ZERO, GlobalTimeStep);
    return false;
}

// Touching means a floor ray found a surface; an obstacle the gear bumps
// into pushes it back but gives its boots nothing to hold.
bool Biped_Gear_Class::Space_Contact() const { return surfaceContact; }

// --- Physics ---------------------------------------------------------------------

void Biped_Gear_Class::SpacePhysicsLoop(double dt)
{
    const double h = std::min(dt, 1.0 / MIN_PHYSICS_UPDATE_RATE);
    Vector_3D_Class F = SPACE_ZERO, T = SPACE_ZERO, f, t;
    // The ground step locks both axes on the same record, so they must be released here or a gear
    // coming from the ground could not tumble.
    Physics_Core.lockPitch = Physics_Core.lockRoll = false;
    Vector_3D_Class D = ComputeAnimationTranslationDelta(h);

    CalculateSpaceControlForces(f, t, stickTurn, stickThrottle, h);
    F += f;
    T += t;
    CalculateMechanicalDragForce(f, h);
    F += f;
    CalculateSideslipForces(f, t, h);
    F += f;
    T += t;
    CalculateMaxHorizontalForce(F, t);
    // The sum so far is in the gear's axes. The rotation has to follow the traction limit, which
    // works on the x and z of those axes, and come before the first term that is already rotated.
    F = Transform.Rotate_Vector(F);
    CalculateThrusterForces(f);
    F += Transform.Rotate_Vector(f);
    // Decides the ground-contact flag: the terms above saw last step's.
    CalculateSurfaceContactForces(f);
    F += Transform.Rotate_Vector(f);
    CalculateJetForces(f, h);
    F += Transform.Rotate_Vector(f);
    if (magneticReleaseTime > 0.0)
        magneticReleaseTime -= h;
    // A tactic keeps the gear afloat for the record's free-flight time (1e30:
    // until it says otherwise): its boots hold nothing meanwhile.
    if (Physics_Core.freeFlightTime > 0.0)
        Physics_Core.freeFlightTime -= dt;
    // Called after the release timer has run down and the contact has been found, since it reads
    // both. The boots can therefore take hold in the very step in which the timer ends.
    CalculateMagneticForces(f);
    if (Physics_Core.freeFlightTime <= 0.0)
        F += f;
    CalculateStabilizingForces(t, groundPlane.Normal);
    T += t;
    CalculateAngularDampingForces(t);
    T += t;
    D = Step_Clear_Of_Contacts(D, h);
    CalculateCollisionForces(f, t, h);
    F += Transform.Rotate_Vector(f);

    // The integrator works on its own copy of the pose, so changes that orders or contact made to
    // Transform must be handed over first.
    Physics_Core.transform = Transform;
    if (!Space_Contact()) {
        ActuateThrusters(thruster, rollThruster, h);
        if (animationManager)
            animationManager->Queue_Event(SPACE_FLOAT_EVENT, this, false);
    }
    // On a surface a strafing gear turns by yaw-rate steps, not by torque.
    if (groundContact && (strafeCode != 0 || std::fabs(strafeFiltered) > SPACE_STRAFE_REST)) {
        T.y = 0.0;
        Physics_Core.angularVelocity.y += turnInput;
    }
    // Put as a "less than" test, so a force that is not a number also fails it and never reaches
    // the integrator. Skipping the integration leaves the rest of the step to run as usual. The
    // static flag is shared by all gears, so the message appears once and does not flood the log.
    if (F.Mag() < Physics_Core.mass * SPACE_FORCE_LIMIT) {
        CalculatePathForce();
        CalculateDynamics(F, T, Physics_Core, h);
    } else {
        static bool logged = false;
        if (!logged)
            mt7_log(MT7_LOG_ERROR, "a gear's net force in space is out of bounds: its step is skipped");
        logged = true;
    }
    // Limits the speed after integration and keeps the direction: 25 is scaled by 20 / 25 = 0.8.
    // This also holds back velocities that an order has set directly.
    const double speed = Physics_Core.velocity.Mag();
    if (speed > SPACE_SPEED_CAP)
        Physics_Core.velocity.Scale(SPACE_SPEED_CAP / speed);
    if (std::fabs(stickTurn) < SPACE_INPUT_ZERO && std::fabs(stickThrottle) < SPACE_INPUT_ZERO &&
        Physics_Core.velocity.Mag() < MINIMUM_VELOCITY)
        Physics_Core.velocity = SPACE_ZERO;
    if (groundContact) {
        // The walking animation carries the gear along the surface.
        Physics_Core.transform.p[0] += D.x;
        Physics_Core.transform.p[1] += D.y;
        Physics_Core.transform.p[2] += D.z;
    }
    Transform = Physics_Core.transform;
    Movement = Physics_Core.deltaTransform;
    // Either kind of contact resets the clock. It counts the full frame time dt, not the shortened
    // step h, so it stays true to real time on slow frames.
    freeFloatTime = Space_Contact() || groundContact ? 0.0 : freeFloatTime + dt;
    // The AI's space tactics read the contact from the physics record.
    Physics_Core.contact[0] = groundContact;
    Physics_Core.contact[1] = Space_Contact();
    Physics_Core.contactTime = freeFloatTime;
    SetCollisionTestPoints();
}

// Turns the sticks into forces in the gear's axes, in three cases: walking on a surface, floating
// free, and touching without ground contact, where the stick gives yaw alone. It also writes the x
// and y roll demands that ActuateThrusters draws later in the step, so it must run first.
void Biped_Gear_Class::CalculateSpaceControlForces(Vector_3D_Class &force, Vector_3D_Class &torque, double steer,
                                                   double throttle, double dt)
{
    force = torque = SPACE_ZERO;
    const double m = Physics_Core.mass;
    const Vector_3D_Class &I = Physics_Core.inertia;
    const double G = turnAcceleration, W = forwardAcceleration, K = Space_Thrust_Gain(manoeuvrability);
    if (std::fabs(steer) > SPACE_STEER_DEAD)
        torque.y = G * I.y * steer;
    if (groundContact) {
        // On a surface the stick walks the gear.
        force.z = -W * m * throttle;
        // Clears the demands left from floating, so that no jets are shown for a stick that now
        // moves the legs.
        rollThruster.x = rollThruster.y = 0.0;
    } else if (!Space_Contact()) {
        // Floating free: the forward stick pitches it, the roll demand rolls it.
        torque.x = SPACE_FLOAT_PITCH * G * I.x * throttle;
        // The z demand is read here and not written, unlike x and y, so it keeps whatever value it
        // was given before the step.
        torque.z = SPACE_FLOAT_PITCH * G * I.z * rollThruster.z;
        if (strafeCode == 1)
            force.x = K * m;
        else if (strafeCode == 2)
            force.x = -K * m;
        // Passed on for show: the torques above already do the turning, and these values decide
        // which jets are drawn for it.
        rollThruster.x = throttle;
        rollThruster.y = steer;
    } else {
        rollThruster.x = rollThruster.y = 0.0;
    }
    // SpacePhysicsLoop adds this rate to the yaw while the gear strafes on a surface, where it
    // sets the yaw torque to zero.
    turnInput = static_cast<float>(steer * Vehicle_Steering(manoeuvrability));
    if (!(userControlled || remote) || !torsoYawJoint)
        return;
    // The torso keeps its heading while the legs strafe under it.
    torsoYawJoint->Set_Orientation(static_cast<float>(strafeFiltered));
    // Same rule as on the ground: the legs turn against the change in the strafe angle. It
    // overwrites the yaw rate, so it has to run before the loop adds turnInput.
    const float e = static_cast<float>(strafePrevious - strafeFiltered);
    if (std::fabs(e) > SPACE_INPUT_ZERO && dt > 0.0)
        Physics_Core.angularVelocity.y = e / dt;
    else if (strafeCode != 0)
        Physics_Core.angularVelocity.y = 0.0;
}

// Gives the push for the stored thruster demand, in the gear's axes. Any contact switches it off,
// and so does a demand too small to matter.
void Biped_Gear_Class::CalculateThrusterForces(Vector_3D_Class &force)
{
    force = SPACE_ZERO;
    const Vector_3D_Class &A = thruster;
    if (Space_Contact() || groundContact || A.Mag() < SPACE_INPUT_ZERO)
        return;
    const Vector_3D_Class v = Transform.Unrotate_Vector(Physics_Core.velocity);
    // The minus means that a positive demand pushes toward the negative axis, so a positive z
    // demand drives the gear forward. The same negative k also makes the drift terms below oppose
    // the motion.
    const double k = -Space_Thrust_Gain(manoeuvrability) * Physics_Core.mass;
    force = Vector_3D_Class(k * A.x, k * A.y, k * A.z);
    if (std::fabs(force.z) <= SPACE_INPUT_ZERO)
        return;
    // Thrusting forward or back, the gear damps its own drift across.
    if (std::fabs(force.x) < SPACE_INPUT_ZERO)
        force.x = k * v.x;
    if (std::fabs(force.y) < SPACE_INPUT_ZERO)
        force.y = k * v.y;
}

// Draws the jets and runs their sound; it applies no force, so callers set the motion themselves.
// A is the demand for pushing and B the demand for turning. The jet count starts again with each
// call and covers that call alone.
void Biped_Gear_Class::ActuateThrusters(Vector_3D_Class A, Vector_3D_Class B, double)
{
    // The jet points scale with the bounding sphere, so they suit gears of different size. P1 and
    // P2 mirror each other across the middle, while P3 and P4 lie one above the other on it.
    const double r = Get_bSphere().radius;
    const Vector_3D_Class P1(0.25 * r, 0.8 * r, 0.1 * r), P2(-0.25 * r, 0.8 * r, 0.1 * r);
    const Vector_3D_Class P3(0.0, r, 0.1 * r), P4(0.0, 0.6 * r, 0.1 * r);
    thrusterJets = 0;
    auto jet = [&](const Matrix_3D_Class &pose) {
        char name[] = "SPACE THRUSTER";
        psCreateParticleEffect(name, SPACE_ZERO, SPACE_JET_SCALE, this, pose, SPACE_JET_FIELD, psPARTICLE_WHITE);
        ++thrusterJets;
    };
    // Demands between -0.2 and 0.2 draw nothing, which keeps small corrections from flickering.
    const double on = SPACE_JET_DEMAND;
    bool fired = false;
    auto pair = [&](const Matrix_3D_Class &a, const Matrix_3D_Class &b) {
        jet(a);
        jet(b);
        fired = true;
    };
    // The turning jets fire in opposite senses at two points, as a couple would. For a push along
    // z further down, both jets of the pair take the same pose.
    if (B.x > on)
        pair(Space_Jet_Pose(P3, true), Space_Jet_Pose(P4, false));
    if (B.x < -on)
        pair(Space_Jet_Pose(P3, false), Space_Jet_Pose(P4, true));
    if (B.y > on)
        pair(Space_Jet_Pose(P1, false), Space_Jet_Pose(P2, true));
    if (B.y < -on)
        pair(Space_Jet_Pose(P1, true), Space_Jet_Pose(P2, false));
    if (B.z > on)
        pair(Space_Jet_Aimed(P1, Vector_3D_Class(0.707, -0.707, 0.0)), Space_Jet_Aimed(P2, Vector_3D_Class(-0.707, 0.707, 0.0)));
    if (B.z < -on)
        pair(Space_Jet_Aimed(P1, Vector_3D_Class(0.707, 0.707, 0.0)), Space_Jet_Aimed(P2, Vector_3D_Class(-0.707, -0.707, 0.0)));
    if (A.z > on)
        pair(Space_Jet_Pose(P1, true), Space_Jet_Pose(P2, true));
    else if (A.z < -on)
        pair(Space_Jet_Pose(P1, false), Space_Jet_Pose(P2, false));
    if (A.x > on) {
        jet(Space_Jet_Aimed(P1, Vector_3D_Class(1.0, 0.0, 0.0)));
        fired = true;
    } else if (A.x < -on) {
        jet(Space_Jet_Aimed(P2, Vector_3D_Class(-1.0, 0.0, 0.0)));
        fired = true;
    }
    // The sound is touched only when firing starts or ends, so a jet burning over many steps does
    // not restart it. The flag changes even when there is no sound to play, and so keeps following
    // the jets.
    if (fired && !thrusterSoundOn) {
        if (thrusterSound && JukeBox)
            JukeBox->PlaySound(thrusterSound);
        thrusterSoundOn = true;
    } else if (!fired && thrusterSoundOn) {
        if (thrusterSound && JukeBox)
            JukeBox->Stop(thrusterSound);
        thrusterSoundOn = false;
    }
}

// --- Orders ----------------------------------------------------------------------

void Biped_Gear_Class::SpaceLand(COrder *order, double dt)
{
    if (order->status == ORDER_STATUS_NEW) {
        order->status = ORDER_STATUS_RUNNING;
        UnLockPosition();
        // The home pose needs both the flag and a brain; otherwise the frame given with the order
        // is used. It is copied into the order, so later calls work with this one goal.
        order->frame = (order->flags & ORDER_FLAG_LAND_HOME) && brain ? brain->home_frame
                                                                       : Matrix_3D_Class(order->params[0].frame);
        const Vector_3D_Class d = order->frame.Position() - Transform.Position();
        // The field holds a distance here, not a time: it is the starting gap from which the
        // turn's progress is measured below.
        order->work_time = static_cast<float>(d.Mag());
        thruster = SPACE_ZERO;
        return;
    }
    const Vector_3D_Class d = order->frame.Position() - Transform.Position();
    const double D = d.Mag();
    const float share = Vehicle_Speed_Fraction(*this);
    double step = std::fabs(dt * share * maxSpeed);
    // With no speed the gear would hang short of its goal, so the step falls back to dt, which is
    // one unit a second.
    if (step < SPACE_INPUT_ZERO)
        step = dt;
    // Taking the exact pose prevents overshoot and clears the last error in rotation. It also
    // catches a distance of zero before the division by D further down.
    if (D <= step) {
        // Closer than a step: onto the pose exactly.
        Transform = order->frame;
        Physics_Core.transform = Transform;
        order->status = ORDER_STATUS_DONE;
        // Marks the gear as landed for its brain; SpaceMoveTo clears the same entry when it sets
        // off.
        if (brain)
            brain->landing[WALKER_ANCHOR_FOLLOW] = 1;
        return;
    }
    const double start = order->work_time;
    // The covered share of the way: starting 40 away, it is 0.25 at a distance of 30 and 0.9 at 4.
    // A start with no distance counts as 1, which avoids dividing by zero.
    const double f = start > SPACE_INPUT_ZERO ? std::fabs(1.0 - D / start) : 1.0;
    // The turn quickens as the gear closes in.
    Space_Turn_Toward(Transform, order->frame, dt * SPACE_LAND_SLERP_RATE * f);
    const Vector_3D_Class u = (1.0 / D) * d;
    for (int i = 0; i < 3; ++i)
        Transform.p[i] += step * (i == 0 ? u.x : i == 1 ? u.y : u.z);
    Physics_Core.transform = Transform;
}

// The first call picks a goal and asks for a path, then holds the gear while that is being solved.
// Later calls wait, finish or advance according to the path's status. Under way the order sets the
// velocity and turns the pose, and leaves the change of position to the physics step.
void Biped_Gear_Class::SpaceMoveTo(COrder *order, double dt)
{
    Vector_3D_Class here = Transform.Position();
    if (order->status == ORDER_STATUS_NEW) {
        order->status = ORDER_STATUS_RUNNING;
        order->work_vector = here;
        Vector_3D_Class goal = here;
        // The first matching flag wins: point, then frame, then unit. A unit order with a null
        // pointer keeps the present position as its goal, and an order with none of the flags ends
        // at once.
        if (order->flags & ORDER_FLAG_POINT) {
            const double *p = order->params[0].frame.m[0];
            goal = Vector_3D_Class(p[0], p[1], p[2]);
        } else if (order->flags & ORDER_FLAG_FRAME) {
            // Kept in the order because the frame's rotation is needed again later, as the
            // attitude to hold on the way.
            order->frame = Matrix_3D_Class(order->params[0].frame);
            goal = order->frame.Position();
        } else if (order->flags & ORDER_FLAG_UNIT) {
            if (auto *other = static_cast<Object_Class *>(order->params[0].p))
                goal = other->Get_Transform()->Position();
        } else {
            mt7_log(MT7_LOG_INFO, "Biped Path Invalid");
            Complete_Order(order);
            return;
        }
        CPath *path = Vehicle_Order_Path(*this, orderPath, maxSpeed);
        if (!path) {
            Complete_Order(order);
            return;
        }
        const unsigned int options = SPACE_PATH_3D | ((order->flags & ORDER_FLAG_QUICK_PATH) ? SPACE_PATH_QUICK : 0);
        path->BeginPath3D(this, here, goal, static_cast<float>(Get_bSphere().radius), 0.0f, options);
        brain->landing[WALKER_ANCHOR_FOLLOW] = 0;
        Compute_Movement(0.0f, 0.0f);
        order->work_state = 1;
        order->work_latch = 0;
        // Only a path still marked as solving goes to the AI manager; one that BeginPath3D has
        // settled already is picked up by status on the next call.
        if (path->status == SPACE_PATH_SOLVING && Global_AI_Manager)
            Global_AI_Manager->SubmitPathRequest(path, (order->flags & ORDER_FLAG_URGENT_PATH) != 0);
        LockPosition(here);
        EnterStaticMode();
        return;
    }
    CPath *path = brain ? brain->path : nullptr;
    if (Vehicle_Fires_On_The_Way(*this, order->flags))
        FireWeapon();
    auto hold = [&]() {
        LockPosition(here);
        Compute_Movement(0.0f, 0.0f);
        EnterStaticMode();
        StopWeapon();
    };
    // The status is tested first, so the pause check is not made on a path that is still being
    // solved.
    if (path && (path->status == SPACE_PATH_SOLVING || path->CheckPause(dt))) {
        hold();
        return;
    }
    // A missing path ends here too, along with any status that is neither solving nor ready, so
    // the order cannot wait for ever.
    if (!path || path->status != SPACE_PATH_READY) {
        // Arrived or failed: held where it is.
        LockPosition(here);
        EnterStaticMode();
        Physics_Core.velocity = SPACE_ZERO;
        Compute_Movement(0.0f, 0.0f);
        StopWeapon();
        Complete_Order(order);
        Space_Report_Path(brain, order);
        if (path)
            path->Reset();
        return;
    }
    float speed = static_cast<float>(GetGroundSpeed());
    const Vector_3D_Class next = path->UpdatePosition3D(Transform, &speed, dt);
    // Cleared before the early return below, so a path that yields no new point leaves the gear
    // still and not drifting on its old speed.
    Physics_Core.velocity = SPACE_ZERO;
    const Vector_3D_Class d = next - here;
    if (!Space_Moved(d))
        return;
    const Vector_3D_Class u = (1.0 / d.Mag()) * d;
    Matrix_3D_Class goal = Space_Facing(u, next);
    // The brain's weapons target comes before the object named in the order. Either one lends its
    // attitude, unless the order has a frame of its own.
    Object_Class *reference = brain && brain->weapons_target ? brain->weapons_target
                                                             : static_cast<Object_Class *>(order->params[1].p);
    if (order->flags & ORDER_FLAG_FRAME) {
        goal = order->frame;
    } else if (reference) {
        goal = *reference->Get_Transform();
        goal.p[0] = next.x;
        goal.p[1] = next.y;
        goal.p[2] = next.z;
        // Row 2 is the backward axis, so a positive product means the borrowed attitude faces
        // against the way. Negating rows 0 and 2 together turns it round and keeps it a proper
        // rotation.
        if (goal.Row(2).Dot_Product(u) > 0.0)
            for (int c = 0; c < 3; ++c) {
                // A half turn about y: it faces along the way.
                goal.m[0][c] = -goal.m[0][c];
                goal.m[2][c] = -goal.m[2][c];
            }
    }
    UnLockPosition();
    Compute_Movement(0.0f, 0.0f);
    Space_Turn_Toward(Transform, goal, dt * SPACE_SLERP_RATE);
    const float share = Vehicle_Speed_Fraction(*this);
    Physics_Core.velocity = (maxSpeed * share) * u;
    ActuateThrusters(Physics_Core.velocity, SPACE_ZERO, dt);
    // The velocity has been set outright, so the thruster demand is cleared; otherwise
    // CalculateThrusterForces would add its own push to it.
    thruster = SPACE_ZERO;
}

// Plays back a recorded path by placing the gear directly on the points it yields. The path's own
// speed is switched on at the start and must be switched off again at the end, as is done below.
void Biped_Gear_Class::SpacePath(COrder *order, double dt)
{
    if (order->status == ORDER_STATUS_NEW) {
        CPath *path = Vehicle_Order_Path(*this, orderPath, maxSpeed);
        if (!path) {
            Complete_Order(order);
            return;
        }
        Vehicle_Begin_Recorded_Path(*this, order, path, Vehicle_Speed_Fraction(*this));
        UsePathSpeed(true);
        thruster = SPACE_ZERO;
        return;
    }
    CPath *path = brain ? brain->path : nullptr;
    Vector_3D_Class here = Transform.Position();
    Compute_Movement(0.0f, 0.0f);
    if (path && path->CheckPause(dt)) {
        LockPosition(here);
        Compute_Movement(0.0f, 0.0f);
        EnterStaticMode();
        return;
    }
    // Starts as a copy of the present pose for the path to update. Only its position is used
    // afterwards; the attitude comes from the direction of travel.
    Matrix_3D_Class moved = Transform;
    if (!path || path->UpdateAbsolute(dt, moved)) {
        LockPosition(here);
        Compute_Movement(0.0f, 0.0f);
        UsePathSpeed(false);
        StopWeapon();
        Complete_Order(order);
        if (path)
            path->Reset();
        Space_Report_Path(brain, order);
        return;
    }
    Vector_3D_Class to = moved.Position();
    // Without movement there is no direction to face, and the division by the length below would
    // fail.
    if (AILIB_quick_distance3D(here, to) < SPACE_INPUT_ZERO)
        return;
    const Vector_3D_Class d = to - here;
    Space_Turn_Toward(Transform, Space_Facing((1.0 / d.Mag()) * d, to), dt * SPACE_SLERP_RATE);
    Transform.p[0] = to.x;
    Transform.p[1] = to.y;
    Transform.p[2] = to.z;
    // The lock moves along with the gear, so the physics step finds it held at the new point and
    // not at the last one.
    LockPosition(to);
    Physics_Core.transform = Transform;
}

// Turns toward a point fixed on the first call. On a surface the gear turns about its up axis
// alone; floating free, it may turn about any axis toward the point.
void Biped_Gear_Class::SpaceTurnTo(COrder *order, double dt)
{
    if (order->status == ORDER_STATUS_NEW) {
        order->status = ORDER_STATUS_RUNNING;
        UnLockPosition();
        const double *p = order->params[0].frame.m[0];
        order->work_vector = Vector_3D_Class(p[0], p[1], p[2]);
        return;
    }
    double a;
    if (groundContact || Space_Contact()) {
        // On a surface it turns about its up axis by the target's side.
        Vector_3D_Class d = order->work_vector - Transform.Position();
        const double length = d.Mag();
        // Scaled to just under unit length, so that rounding cannot push a component past 1. A
        // target at the gear's own position is left unscaled.
        if (length > 0.0)
            d = (SPACE_UNIT_SCALE / length) * d;
        // The sideways part of the direction in the gear's axes: 0 for a target straight ahead,
        // 0.5 for one 30 degrees to the +x side.
        a = Transform.Unrotate_Vector(d).x;
        // A larger turn goes through the stick, at maxTurnStep. A smaller one, or one for an order
        // that may cheat, is made directly.
        if (!CanCheatOrder(order) && std::fabs(a) > maxTurnStep)
            Compute_Movement(static_cast<float>(fsign(a) * maxTurnStep), 0.0f);
        else
            ExecutePointTurn(a);
    } else {
        a = AILIB_turn2target2(Transform, order->work_vector, maxTurnStep);
    }
    if (a < SPACE_INPUT_ZERO) {
        Complete_Order(order);
        StopWeapon();
        return;
    }
    if (Vehicle_Fires_On_The_Way(*this, order->flags))
        FireWeapon();
    // The time limit applies to timed orders alone and ends them whether or not the gear has come
    // round.
    if (order->flags & ORDER_FLAG_TIMED) {
        order->time -= dt;
        if (order->time <= 0.0)
            Complete_Order(order);
    }
}

void Biped_Gear_Class::SpaceTrack(COrder *order, double dt)
{
    auto *target = static_cast<Entity_Class *>(order->params[0].p);
    // Checked on each call and ahead of the order's status, so even a new order ends at once if
    // its target is gone.
    if (!target || !target->IsAlive()) {
        Complete_Order(order);
        StopWeapon();
        return;
    }
    if (order->status == ORDER_STATUS_NEW) {
        order->status = ORDER_STATUS_RUNNING;
        UnLockPosition();
        Compute_Movement(0.0f, 0.0f);
        return;
    }
    // Read afresh each time because the target may move, unlike the fixed point in SpaceTurnTo.
    const Vector_3D_Class p = target->Get_Transform()->Position();
    Compute_Movement(0.0f, 0.0f);
    LookAt(target, SPACE_LOOK_TIME);
    const Vector_3D_Class d = p - Transform.Position();
    if (Space_Moved(d)) {
        const Vector_3D_Class u = (1.0 / d.Mag()) * d;
        if (groundContact) {
            const double a = Transform.Unrotate_Vector(u).x;
            // Turns by at most maxTurnStep a call unless the order may cheat, and keeps the sign
            // of the side the target is on.
            ExecutePointTurn(!CanCheatOrder(order) && std::fabs(a) > maxTurnStep ? fsign(a) * maxTurnStep : a);
        } else {
            UnLockPosition();
            Compute_Movement(0.0f, 0.0f);
            // The position in the facing pose plays no part, since only the rotation is blended;
            // the gear stays where it is.
            Space_Turn_Toward(Transform, Space_Facing(u, p), dt * SPACE_SLERP_RATE);
            Physics_Core.transform = Transform;
            thruster = SPACE_ZERO;
        }
    }
    if (Vehicle_Fires_On_The_Way(*this, order->flags))
        FireWeapon();
    // The clock runs without needing the timed flag, so tracking ends when the order's time is
    // used up even if the target lives on.
    order->time -= dt;
    if (order->time <= 0.0)
        Complete_Order(order);
    if (order->status == ORDER_STATUS_DONE) {
        Compute_Movement(0.0f, 0.0f);
        StopWeapon();
    }
}
