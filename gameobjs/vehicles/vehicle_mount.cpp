// The mount: its set-up, its legs' physics step and its collision pass.
#include "gameobjs/vehicles/vehicle_mount.h"

#include <algorithm>
#include <cmath>

#include "aisystem/brain/brain.h"
#include "gameobjs/vehicles/biped_velocity_helper.h"
#include "gameobjs/vehicles/vehicle_state.h"
#include "math3d/animatn.h"
#include "models/anim_manager.h"
#include "models/animation.h"
#include "render/collision_records.h"
#include "terrain/terrain.h"

namespace {

const Vector_3D_Class MOUNT_ZERO(0.0, 0.0, 0.0);
constexpr int MOUNT_UNIT_KIND = 5;
constexpr double MOUNT_INPUT_ZERO = 0.00001;
constexpr double MOUNT_STEER_DEAD = 0.05;
// Above this share of its top speed a mount still counts as walking with the stick released.
constexpr double MOUNT_MOVING_SHARE = 0.1;
// Legs: the stroke is 0.2 R (the first leg's at least 1), the first leg
// hangs at half its stroke, the others at 0.1 R; they stand at +-0.5 R.
constexpr double MOUNT_LEG_STROKE = 0.2;
constexpr double MOUNT_FIRST_LEG_STROKE = 1.0;
constexpr double MOUNT_LEG_HEIGHT = 0.1;
constexpr double MOUNT_LEG_SPREAD = 0.5;
constexpr double MOUNT_LEG_DAMPING = 0.2;
// Stands in for the ground height until a collision pass has found the real ground.
constexpr double MOUNT_NO_GROUND = -100.0;
// The leg segments reach 5 above and below the attachment point, along
// world y whatever the body's tilt.
constexpr double MOUNT_SEGMENT_REACH = 5.0;
constexpr double MOUNT_CONTACT_SPRING = 30.0, MOUNT_CONTACT_DAMPING = 30.0;
constexpr double MOUNT_FLOOR_DEPTH = 1000.0;
// Object contacts kept a frame.
constexpr int MOUNT_MAX_CONTACTS = 19;
constexpr double MOUNT_NO_DIRECTION = 0.00001;
constexpr float MOUNT_ESCAPE_THROTTLE = -0.6f;

}   // namespace

CMount::CMount(char *name, bool userControlled, char *definition, char **weapons)
    : Biped_Gear_Class(Without_Torso(), name, userControlled, definition, weapons)
{
    // Virtual calls made by the base constructor can't reach CMount, so the mount's figures are
    // set here. Going through Initialize would run the walker's set-up a second time.
    Mount_Setup();
}

CMount::CMount(bool userControlled) : Biped_Gear_Class(Without_Torso(), userControlled)
{
    // Legs hold data only: identity poses and nothing else.
    for (tagWheelSuspensionClass &leg : legs) {
        leg = tagWheelSuspensionClass();
        leg.wheelRadius = 0.0;
    }
    groundPenetration = 0.0;
}

CMount::~CMount() = default;

void CMount::Initialize(char *name, char *definition, char **weapons)
{
    Biped_Gear_Class::Initialize(name, definition, weapons);
    Mount_Setup();
}

// This must follow the walker's set-up, whose figures it overwrites. It needs a body radius above
// 0, because the mass grows with its cube and is then inverted: a radius of 2 gives a mass of 800
// and a weight of 7840.
void CMount::Mount_Setup()
{
    // The walker's set-up ran; a mount keeps none of its own sounds.
    Release_Walker_Sounds();
    const double R = Vehicle_Body_Radius(*this);
    const double M = manoeuvrability;
    const double G = PHYSICS_GRAVITATIONAL_CONSTANT;
    const double mass = 100.0 * R * R * R;
    weight = 9.8 * mass;
    inverseMass = 1.0 / mass;
    povNode = FindBodyPart("pov");
    particlesNode = FindBodyPart("BDA");
    Physics_Core.mass = mass;
    // Inertia equals mass on each axis, so the turning figures below act as angular accelerations
    // whatever the mount's size.
    Physics_Core.inertia = Vector_3D_Class(mass, mass, mass);
    // The legs pitch and roll the body.
    Physics_Core.lockPitch = Physics_Core.lockRoll = false;
    // Drive and mechanical drag share one formula and stay equal at any manoeuvrability: with M =
    // 5 both are 30, the turn figure 15 and the sideslip drag 60. Changing one alone shifts the
    // balance between them.
    forwardAcceleration = 3.0 * M + 15.0;
    turnAcceleration = M + 10.0;
    mechanicalDrag = 3.0 * M + 15.0;
    sideslipDrag = 4.0 * M + 40.0;
    yawDamping = 30.0;
    traction = 4.0;
    aerodynamicDrag = 10.0;
    stabilizing = 10.0;
    angularDamping = Vector_3D_Class(5.0, 10.0, 5.0);
    safeLandingSpeed = 2.0 * G;
    fatalLandingSpeed = 4.0 * G;
    landingSeverity = 0.0;
    sliding = false;
    stepping = true;
    groundHeight = MOUNT_NO_GROUND;
    groundPoint = Vector_3D_Class(0.0, MOUNT_NO_GROUND, 0.0);
    groundContact = false;
    collisionCount = 0;
    floorPointCount = 0;
    Build_Legs(R);
    Vehicle_Fit_Fire_Control(*this);
    if (brain)
        brain->ai_control_class = MOUNT_UNIT_KIND;
}

void CMount::Build_Legs(double R)
{
    const double k = Physics_Core.mass * PHYSICS_GRAVITATIONAL_CONSTANT;
    const double stroke = MOUNT_LEG_STROKE * R;
    // For a radius of 4 the common stroke is 0.8 but the first leg gets 1.0, hanging at 0.5 while
    // the others hang at 0.4. From a radius of 5 upward all four legs match.
    const double first = std::max(stroke, MOUNT_FIRST_LEG_STROKE);
    const double x = MOUNT_LEG_SPREAD * R, z = MOUNT_LEG_SPREAD * R, y = MOUNT_LEG_HEIGHT * R;
    // The places must stay in the order of the LEG_ values, since the loop and the torque sums
    // pick legs by index. The front is at negative z.
    const Vector_3D_Class at[LEGS] = {Vector_3D_Class(x, 0.5 * first, -z), Vector_3D_Class(-x, y, -z),
                                      Vector_3D_Class(x, y, z), Vector_3D_Class(-x, y, z)};
    for (int i = 0; i < LEGS; ++i) {
        tagWheelSuspensionClass &leg = legs[i];
        leg = tagWheelSuspensionClass();
        leg.travelLength = i == LEG_FRONT_RIGHT ? first : stroke;
        leg.attachPoint = at[i];
        leg.springStiffness = k;
        leg.damping = MOUNT_LEG_DAMPING * k;
        leg.groundPoint = Vector_3D_Class(0.0, MOUNT_NO_GROUND, 0.0);
    }
    groundPenetration = 0.0;
}

// --- Physics step -------------------------------------------------------------

void CMount::MainPhysicsLoop(double dt)
{
    // A long frame is cut to one step of the longest allowed length and the rest of its time is
    // dropped, so the mount slows down rather than taking a step too big for its leg springs.
    const double h = std::min(dt, 1.0 / MIN_PHYSICS_UPDATE_RATE);
    Physics_Core.lockPitch = Physics_Core.lockRoll = false;
    Vector_3D_Class A = ComputeAnimationTranslationDelta(h);
    Vector_3D_Class F = MOUNT_ZERO, T = MOUNT_ZERO, f, t;
    CalculateControlForces(f, t, stickTurn, stickThrottle);
    F += f;
    T += t;
    CalculateMechanicalDragForce(f, h);
    F += f;
    CalculateSideslipForces(f, t, h);
    F += f;
    T += t;
    // Up to here F holds drive, drag and sideslip in body axes. The grip limit must come before
    // the turn to world axes and before gravity and the legs are added, which it must not cut.
    CalculateMaxHorizontalForce(F, t);
    F = Transform.Rotate_Vector(F);
    CalculateGravitationalForces(f);
    F += f;
    CalculateSuspensionForces(f, t, h);
    F += f;
    T += t;
    CalculateAngularDampingForces(t);
    T += t;
    CalculateAerodynamicForces(f, t, h);
    F += f;
    // The animation's step is checked against the contacts of the latest collision pass before it
    // is used, so walking doesn't carry the body on into an obstacle.
    A = Step_Clear_Of_Contacts(A, h);
    CalculateCollisionForces(f, t, h);
    // Contacts are stored in body axes, so their force is turned to world axes before it joins F.
    F += Transform.Rotate_Vector(f);
    Advance_Body(F, T, h, std::fabs(stickTurn) < MOUNT_INPUT_ZERO && std::fabs(stickThrottle) < MOUNT_INPUT_ZERO);
    // The animation moves the mount only while a leg touches ground; in the air the forces alone
    // carry it. Both poses get the same shift, or the drawn body and the physics body would drift
    // apart.
    if (groundContact) {
        for (Matrix_3D_Class *m : {&Transform, &Physics_Core.transform}) {
            m->p[0] += A.x;
            m->p[1] += A.y;
            m->p[2] += A.z;
        }
    }
    // The test segments are laid last, from the pose after the move, so that the next collision
    // pass looks under the legs where they now stand.
    SetCollisionTestPoints();
}

void CMount::CalculateSuspensionCompression(tagWheelSuspensionClass &leg)
{
    Suspension_Compress(leg, Transform, groundPenetration);
}

void CMount::CalculateSuspensionForce(Vector_3D_Class &force, Vector_3D_Class &torque, tagWheelSuspensionClass &leg,
                                      double dt)
{
    CalculateSuspensionCompression(leg);
    force = Suspension_Push(leg, Physics_Core.mass, dt);
    // A single leg gives no torque; pitch and roll come from comparing all four legs in
    // CalculateSuspensionForces.
    torque = MOUNT_ZERO;
}

void CMount::CalculateSuspensionForces(Vector_3D_Class &force, Vector_3D_Class &torque, double dt)
{
    force = torque = MOUNT_ZERO;
    // Cleared before the loop because each leg's compression is handed this same member.
    // CalculateGroundContactForces reads the result.
    groundPenetration = 0.0;
    Vector_3D_Class f, t;
    Vector_3D_Class normal = MOUNT_ZERO;
    bool contact = false;
    for (tagWheelSuspensionClass &leg : legs) {
        CalculateSuspensionForce(f, t, leg, dt);
        force += f;
        normal += leg.groundPlane.Normal;
        contact = contact || leg.groundContact;
    }
    // This is a plain average over the four legs, touching or not. Two upright normals and two of
    // (0.6, 0.8, 0) give (0.3, 0.9, 0), shorter than 1, so take it as a direction.
    groundPlane.Normal = 0.25 * normal;
    groundPlane.D = 0.0;
    groundContact = contact;
    // The feet grip: each leg pushes along its ground's normal, and on a
    // slope that push leans downhill; the feet's friction holds against it
    // as far as it reaches, so a mount stands on a slope rather than
    // sliding down it.
    if (contact && force.y > 0.0) {
        Vector_3D_Class slip(force.x, 0.0, force.z);
        // With a traction of 4, a push of (3, 10, 4) slips by 5 against a reach of 40 and becomes
        // (0, 10, 0). A push of (30, 5, 40) slips by 50 against 20, so only (12, 0, 16) is taken
        // off and (18, 5, 24) remains.
        const double length = slip.Mag(), reach = traction * force.y;
        if (length > reach)
            slip.Scale(reach / length);
        force = force - slip;
    }
    // Rear legs against front legs pitch the body, right against left
    // roll it.
    const double c1 = legs[LEG_FRONT_RIGHT].travel, c2 = legs[LEG_FRONT_LEFT].travel;
    const double c3 = legs[LEG_REAR_RIGHT].travel, c4 = legs[LEG_REAR_LEFT].travel;
    // Equal travel gives no torque. With 0.1 on both front legs and 0.3 on both rear ones the sum
    // is 0.4, which times a stabilizing of 10 is an angular acceleration of 4 about x.
    torque.x = stabilizing * Physics_Core.inertia.x * (-c1 - c2 + c3 + c4);
    torque.z = stabilizing * Physics_Core.inertia.z * (c1 - c2 + c3 - c4);
}

void CMount::CalculateControlForces(Vector_3D_Class &force, Vector_3D_Class &torque, double turn, double speed)
{
    force = torque = MOUNT_ZERO;
    const double s = std::clamp(turn, -1.0, 1.0);
    const double u = std::clamp(speed, -1.0, 1.0);
    // The mass factor makes the figure an acceleration: 30 at a throttle of -0.5 is 15 toward -z,
    // which is forward.
    force.z = forwardAcceleration * Physics_Core.mass * u;
    if (std::fabs(stickTurn) > MOUNT_STEER_DEAD)
        torque.y = turnAcceleration * Physics_Core.inertia.y * s;
    turnInput = static_cast<float>(s * steering);
}

void CMount::CalculateTranslationalDampingForces(Vector_3D_Class &force)
{
    // Only vertical speed is damped: falling at 3 gives an upward force of three times the mass.
    force = Vector_3D_Class(0.0, -Physics_Core.mass * Physics_Core.velocity.y, 0.0);
}

// The returned force is always zero; a sunken mount is corrected directly through its pose and
// velocity. The floor height and plane are refreshed even when no leg has sunk.
void CMount::CalculateGroundContactForces(Vector_3D_Class &force)
{
    force = MOUNT_ZERO;
    groundHeight = FindFloor_Ex(Physics_Core.transform.p[0], Physics_Core.transform.p[1],
                                Physics_Core.transform.p[2], groundPlane);
    if (groundPenetration <= 0.0)
        return;
    Suspension_Land(Transform, Physics_Core.velocity, groundPenetration, landingSeverity);
    groundContact = true;
}

void CMount::PostSimulate(double dt)
{
    eyeMatrixValid = false;
    if (!IsSleeping())
        Vehicle_PostSimulate(*this, dt);
    // The lock holds even while the mount sleeps. It pins x and z only, leaving the height to the
    // legs, and the physics body is then brought along so the next step starts from the pinned
    // place.
    if (positionLocked) {
        Transform.p[0] = lockedPosition.x;
        Transform.p[2] = lockedPosition.z;
        Vehicle_Body_Follow(Physics_Core, Transform);
    }
    // Only an awake mount driven by its brain on this machine aims here; a player's mount and a
    // network copy are left out.
    if (!IsSleeping() && !userControlled && !remote && brain && brain->auto_aim)
        Aim();
}

void CMount::UpdateControls(Camera_Class &, CTerrain &, double)
{
    // The bindings read "Forward" and "Steer Left" positive; the mount
    // walks forward on a negative throttle, so that pair is turned round,
    // and turns toward its first axis, which the cockpit view shows on the
    // left, on a positive steer.
    const float steer = Vehicle_Steer_Keys();
    const float throttle = -Vehicle_Throttle_Keys();
    const double yawRate = Physics_Core.angularVelocity.y;
    // Walking takes precedence over turning: with a top speed of 20 the walk event is queued above
    // a speed of 2 even with no throttle, and the turn events only below that.
    if (std::fabs(throttle) > MOUNT_INPUT_ZERO || GetGroundSpeed() > MOUNT_MOVING_SHARE * maxSpeed)
        Queue(EVENT_WALK);
    else if (std::fabs(yawRate) > MOUNT_INPUT_ZERO)
        Queue(yawRate < 0.0 ? EVENT_TURN_NEGATIVE : EVENT_TURN_POSITIVE);
    Compute_Movement(steer, throttle);
}

// --- Collisions -----------------------------------------------------------------

void CMount::SetCollisionTestPoints()
{
    const Vector_3D_Class reach(0.0, MOUNT_SEGMENT_REACH, 0.0);
    const Vector_3D_Class P0 = Physics_Core.transform.Position();
    for (int i = 0; i < LEGS; ++i) {
        const Vector_3D_Class P = P0 + Physics_Core.transform.Rotate_Vector(legs[i].attachPoint);
        // The segment's number is the leg's index, and ProcessCollisionList uses it to find the
        // leg again, so the two must stay in step.
        SetFloorCollisionVector(i, P + reach, P - reach);
    }
    floorPointCount = LEGS;
}

void CMount::ProcessCollisionList(COLLISION_INFO *list)
{
    collisionCount = 0;
    for (tagWheelSuspensionClass &leg : legs) {
        Vector_3D_Class W;
        Transform.Vector_Transform(&W, &leg.attachPoint, 1);
        // Each leg starts from the terrain floor, so one whose segment hits nothing still has
        // ground. The records below can only raise it.
        const double floor = FindFloor_Ex(W.x, W.y, W.z, leg.groundPlane);
        leg.groundPoint = Vector_3D_Class(W.x, floor, W.z);
    }
    contactMark = false;
    obstacleHit = false;
    standVelocity = MOUNT_ZERO;
    for (COLLISION_INFO *c = list; c; c = c->next) {
        // Hits at the very start or end of a movement are left out. The contact's depth is 1 minus
        // the fraction, so a hit at 0.25 gives 0.75.
        if (c->type == COLLISION_MESH && c->fraction > 0.0 && c->fraction < 1.0) {
            obstacleHit = true;
            Vector_3D_Class body;
            Physics_Core.inverseTransform.Vector_Transform(&body, &c->point, 1);
            Vehicle_Set_Contact(collision_point[collisionCount], body,
                                Physics_Core.inverseTransform.Rotate_Vector(c->plane.Normal), 1.0 - c->fraction,
                                MOUNT_CONTACT_SPRING, MOUNT_CONTACT_DAMPING);
            if (collisionCount < MOUNT_MAX_CONTACTS)
                ++collisionCount;
        } else if (c->type == COLLISION_FLOOR && c->testPoint >= 0 && c->testPoint < LEGS) {
            // The highest hit above the terrain floor carries the leg.
            tagWheelSuspensionClass &leg = legs[c->testPoint];
            // Records may come in any order: only a higher point replaces the one held.
            // contactMark then says that some leg stands on something above the terrain.
            if (leg.groundPoint.y < c->point.y) {
                leg.groundPoint = c->point;
                leg.groundPlane = c->plane;
                contactMark = true;
            }
        }
        // A full table of contacts ends the pass: later records, leg hits
        // included, are not read.
        if (collisionCount == MOUNT_MAX_CONTACTS)
            break;
    }
    // The body's ground point is put 1000 down its own vertical axis, so a level mount at height
    // 12 gets -988. The legs carry it instead, and CalculateSuspensionForces sets the plane's
    // normal again from them.
    const Vector_3D_Class low(0.0, -MOUNT_FLOOR_DEPTH, 0.0);
    groundPoint = Physics_Core.transform.Position() + Physics_Core.transform.Rotate_Vector(low);
    groundHeight = groundPoint.y;
    groundPlane = Plane_Class();
}

void CMount::EscapeCollision(double dt)
{
    // A negative escape time means that no escape is running, and the stick is then left to
    // others.
    if (!brain || brain->escape_time < 0.0f)
        return;
    brain->escape_time -= static_cast<float>(dt);
    // The call on which the time runs out centres the stick once; later calls return above.
    // Without a usable direction the mount stands still while the clock runs on.
    if (collisionDirection.Mag() < MOUNT_NO_DIRECTION || brain->escape_time < 0.0f) {
        Compute_Movement(0.0f, 0.0f);
        return;
    }
    // The goal is measured from the present position on each call, so it moves ahead of the mount
    // and is not reached before the time is up.
    Vector_3D_Class point = Transform.Position() + collisionDirection;
    QuickMove1(point, MOUNT_ESCAPE_THROTTLE, true);
}
