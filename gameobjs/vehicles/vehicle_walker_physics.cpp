// The walking gear's ground step: its force terms in their fixed order,
// the stick inputs, strafing and landing.
#include <algorithm>
#include <cmath>

#include "aisystem/brain/brain.h"
#include "gameobjs/vehicles/revolute_joint.h"
#include "gameobjs/vehicles/vehicle_state.h"
#include "gameobjs/vehicles/vehicle_walker.h"
#include "gameobjs/weapons/damage.h"
#include "sound/jukebox.h"
#include "terrain/terrain.h"

namespace {

const Vector_3D_Class WALKER_ZERO(0.0, 0.0, 0.0);
// The turn rate a unit of steering gives: M x 0.05 + 0.6 radians a second.
constexpr double WALKER_TURN_PER_M = 0.05;
constexpr double WALKER_TURN_BASE = 0.6;
constexpr double WALKER_STICK_DEAD = 0.05;
constexpr double WALKER_INPUT_ZERO = 0.00001;
constexpr double WALKER_STRAFE_RATE = 5.23598718643188;   // 300 degrees a second
constexpr double WALKER_STRAFE_REST = 0.00001;
constexpr double WALKER_STRAFE_FILTERED_REST = 0.01;
constexpr double WALKER_SIDESLIP_CLAMP = 20.0;
constexpr double WALKER_SLIDING_DRAG = 4.0;
constexpr double WALKER_STANDING_DRAG = 10.0;
constexpr double WALKER_OVERSPEED = 2.0;
constexpr double WALKER_USER_MARGIN = 0.5;
constexpr double WALKER_OTHER_MARGIN = 2.0;
constexpr double WALKER_SLOPE_CAP = 6.0;
constexpr double WALKER_SLOPE_GAIN = 3.0;
constexpr double WALKER_WHEEL_SLOPE_CAP = 9.0;
constexpr double WALKER_WHEEL_SLOPE_GAIN = 5.0;
constexpr double WALKER_FLAT_NORMAL = 0.8;   // slopes under about 37 degrees
constexpr double WALKER_LANDING_DAMAGE = 2000.0;
constexpr int WALKER_LANDING_SIDE = 255;
constexpr double WALKER_JET_FORWARD = 0.2;
constexpr double WALKER_PUSH_FREE_RADIUS = 8.0;
constexpr double WALKER_PUSH_CAP = 1.1;
constexpr double WALKER_MAGNET_NORMAL_LIMIT = 1.1;

// The gain is linear: a manoeuvrability of 8 gives 8 x 0.05 + 0.6 = 1.0, so full steer then asks
// for one radian a second.
double Walker_Turn_Gain(int manoeuvrability) { return manoeuvrability * WALKER_TURN_PER_M + WALKER_TURN_BASE; }

}   // namespace

// Stores the stick for the next physics step; nothing moves here. The turn is kept already
// multiplied by the gain, so later dead-zone tests on stickTurn compare the scaled rate, not the
// raw steer. A locked forward stick drops the throttle but still lets the gear steer.
void Biped_Gear_Class::Compute_Movement(float steer, float throttle)
{
    stickSteer = steer;
    const float r = static_cast<float>(Walker_Turn_Gain(manoeuvrability) * steer);
    turnInput = r;
    stickTurn = r;
    stickThrottle = lockForwardStick ? 0.0 : throttle;
}

void Biped_Gear_Class::UpdateControls(Camera_Class &, CTerrain &, double)
{
    // A positive turn rate swings the nose toward the gear's first axis,
    // which the cockpit view shows on the left, as the left key reads.
    const float steer = Vehicle_Steer_Keys();
    const float throttle = Vehicle_Throttle_Keys();
    Compute_Movement(steer, throttle);
}

// Moves the strafe angle at a fixed rate: code 1 toward +limit, code 2 toward -limit, other codes
// back to zero. The min and max stop it exactly on its goal. With dt 0.1 the step k is about
// 0.524, so a released angle of 0.3 lands on 0 and does not swing to -0.224.
void Biped_Gear_Class::Compute_Strafing(double limit, int code, double dt)
{
    const double k = WALKER_STRAFE_RATE * dt;
    double a = strafeAngle;
    if (code == 1) {
        a = std::min(a + k, limit);
    } else if (code == 2) {
        a = std::max(a - k, -limit);
    } else if (a > WALKER_STRAFE_REST) {
        a = std::max(a - k, 0.0);
    } else if (a < -WALKER_STRAFE_REST) {
        a = std::min(a + k, 0.0);
    }
    strafeAngle = static_cast<float>(a);
    // The old filtered angle must be saved before the filter runs: the control terms take the
    // difference of the two as the legs' turn in this step, and it would be zero the other way
    // round.
    strafePrevious = strafeFiltered;
    strafeFiltered = strafeFilter.Update(strafeAngle);
}

// Sums the forces in F and the torques in T, integrates them once, then copies the result back to
// Transform. Terms worked out in the gear's axes are rotated into world axes before they join F;
// gravity, aerodynamic and impact forces are added as they come. The order matters, because
// several terms read or write groundContact, Transform and the velocity as they go.
void Biped_Gear_Class::MainPhysicsLoop(double dt)
{
    // A long frame is cut to the longest step the integrator is given, so at low frame rates the
    // gear moves less and does not jump.
    const double h = std::min(dt, 1.0 / MIN_PHYSICS_UPDATE_RATE);
    Vector_3D_Class F = WALKER_ZERO, T = WALKER_ZERO, f, t;

    Vector_3D_Class D = ComputeAnimationTranslationDelta(h);
    if (dead || injured)
        D = WALKER_ZERO;
    CalculateControlForces(f, t, stickTurn, stickThrottle, h);
    F += f;
    T += t;
    CalculateAngularDampingForces(t);
    T += t;
    CalculateMechanicalDragForce(f, h);
    F += f;
    CalculateSideslipForces(f, t, h);
    F += f;
    T += t;
    // Must come after the control, drag and sideslip forces and before the rotation: it limits
    // their sum by traction, in the gear's own axes.
    CalculateMaxHorizontalForce(F, t);
    F = Transform.Rotate_Vector(F);

    CalculateGravitationalForces(f);
    F += f;
    // This call may land the gear or lift it off, changing groundContact. The drag, sideslip and
    // traction terms above have therefore used the previous step's flag, while the code below uses
    // the new one.
    CalculateGroundContactForces(f);
    F += Transform.Rotate_Vector(f);
    Physics_Core.lockPitch = Physics_Core.lockRoll = true;
    CalculateJetForces(f, h);
    F += Transform.Rotate_Vector(f);
    CalculateAerodynamicForces(f, t, h);
    F += f;
    CalculateImpactForces(f, t);
    F += f;
    T += t;
    D = Step_Clear_Of_Contacts(D, h);
    CalculateCollisionForces(f, t, h);
    F += Transform.Rotate_Vector(f);

    // Landing may have just moved Transform up to the ground height, so the integrator's copy is
    // refreshed before it is used.
    Physics_Core.transform = Transform;
    // Strafing: the legs turn at the commanded rate, not by torque.
    if (strafeCode != 0 || std::fabs(strafeFiltered) > WALKER_STRAFE_FILTERED_REST) {
        T.y = 0.0;
        // CalculateControlForces has already set the yaw rate from the strafing legs, for a gear
        // with a user; the steering is added on top, which is why the torque is dropped.
        Physics_Core.angularVelocity.y += turnInput;
    }
    if (pushBackActive)
        CalculatePushBackForce(F, dt);
    CalculatePathForce();
    // Taken after landing has corrected the height, so the water test compares just the fall made
    // by the integration.
    const double heightBefore = Physics_Core.transform.p[1];
    CalculateDynamics(F, T, Physics_Core, h);
    Settle_At_Rest();
    if (groundContact)
        for (int i = 0; i < 3; ++i)
            Physics_Core.transform.p[i] += i == 0 ? D.x : i == 1 ? D.y : D.z;
    Transform = Physics_Core.transform;
    Movement = Physics_Core.deltaTransform;
    if (!groundContact)
        Splash_Into_Water(heightBefore, Transform.p[1]);
    SetCollisionTestPoints();
}

// Plays the splash in the one step that carries the gear down through the surface. With water at
// 10, a move from 10.4 to 9.7 counts; one from 9.7 to 9.2 does not, so sinking further makes no
// second splash.
void Biped_Gear_Class::Splash_Into_Water(double before, double after)
{
    const double water = GetWaterLevel();
    if (!(before > after && before > water && water > after))
        return;
    Plane_Class plane;
    // A floor at or above the water level means there is ground here and no open water to fall
    // into.
    if (FindFloor_Ex(Transform.p[0], Transform.p[1], Transform.p[2], plane) >= water)
        return;
    Emit_Water_Entry_Effect();
    if (splashSound && JukeBox)
        JukeBox->PlaySound(splashSound);
}

// Removes the last creeping speed once turn, throttle and strafe are all released. The tests use
// the near-zero limit, not the stick's dead zone, so a lightly held stick still keeps the gear
// moving.
void Biped_Gear_Class::Settle_At_Rest()
{
    // The whole speed, fall included: a gear dropped with no orders would
    // otherwise start its fall from rest every step and sink at a crawl.
    if (std::fabs(stickTurn) < WALKER_INPUT_ZERO && std::fabs(stickThrottle) < WALKER_INPUT_ZERO && strafeCode == 0 &&
        Physics_Core.velocity.Mag() < MINIMUM_VELOCITY)
        Physics_Core.velocity = WALKER_ZERO;
}

void Biped_Gear_Class::CalculateControlForces(Vector_3D_Class &force, Vector_3D_Class &torque, double steer,
                                              double throttle, double dt)
{
    force = torque = WALKER_ZERO;
    // The gear's own stick limits: the player's squad lets its mates push
    // past full stick to catch up with him.
    double stickX = 1.0, stickY = 1.0;
    GetMaxStick(stickX, stickY);
    const double s = std::clamp(steer, -stickX, stickX);
    const double u = std::clamp(throttle, -stickY, stickY);
    // Forward is the gear's -z axis, hence the minus. The factor of mass makes forwardAcceleration
    // a true acceleration whatever the gear weighs.
    force.z = -forwardAcceleration * Physics_Core.mass * u;
    if (std::fabs(stickTurn) > WALKER_STICK_DEAD)
        torque.y = turnAcceleration * Physics_Core.inertia.y * s;
    turnInput = static_cast<float>(s * Walker_Turn_Gain(manoeuvrability));
    if (!(userControlled || remote) || !torsoYawJoint)
        return;
    // The torso keeps its heading while the legs strafe under it.
    torsoYawJoint->Set_Orientation(static_cast<float>(strafeFiltered));
    // The legs' yaw rate is the change in the filtered angle over the step: from 0.10 to 0.15 in
    // 0.05 seconds gives -1.0 radian a second. When the angle has settled but strafing is still
    // ordered, the rate is set to zero, so the turnInput added later in the step does not pile up.
    const double d = strafePrevious - strafeFiltered;
    if (std::fabs(d) > WALKER_INPUT_ZERO && dt > 0.0)
        Physics_Core.angularVelocity.y = d / dt;
    else if (strafeCode != 0)
        Physics_Core.angularVelocity.y = 0.0;
}

// Drag grows with the square of q, the speed as a share of maxSpeed, and keeps its sign. At full
// speed, stepping and not sliding, it is mechanicalDrag times the mass; with the throttle released
// the linear term adds twice as much again.
void Biped_Gear_Class::CalculateMechanicalDragForce(Vector_3D_Class &force, double dt)
{
    force = WALKER_ZERO;
    if (!groundContact)
        return;
    const double m = Physics_Core.mass;
    const double v = GetGroundSpeed();
    double q = maxSpeed > 0.0f ? v / maxSpeed : 0.0;
    if (sliding)
        q *= WALKER_SLIDING_DRAG;
    if (!stepping)
        q *= WALKER_STANDING_DRAG;
    // Scales the velocity itself down, since drag alone would need many steps. Sliding and
    // standing still raise q first, so they reach this limit at a lower speed.
    if (q > WALKER_OVERSPEED)
        Physics_Core.velocity.Scale(1.0 / q);
    double drag = mechanicalDrag * m * q * std::fabs(q);
    if (std::fabs(stickThrottle) < WALKER_STICK_DEAD)
        drag += 2.0 * mechanicalDrag * m * q;
    // The force that would take away the whole speed in one step. Clamping to it keeps drag from
    // pushing the gear backward; a zero dt gives no drag.
    const double stop = dt > 0.0 ? m * std::fabs(v) / dt : 0.0;
    force.z = std::clamp(drag, -stop, stop);
}

// Opposes the sideways part of the velocity, and like the drag cannot reverse it within a step.
// With the stick centred the torque damps a tenth of the yaw rate; while steering, it follows the
// sideslip instead.
void Biped_Gear_Class::CalculateSideslipForces(Vector_3D_Class &force, Vector_3D_Class &torque, double dt)
{
    force = torque = WALKER_ZERO;
    if (!groundContact)
        return;
    const double m = Physics_Core.mass;
    const Vector_3D_Class local = Physics_Core.transform.Unrotate_Vector(Physics_Core.velocity);
    const double x = std::clamp(local.x, -WALKER_SIDESLIP_CLAMP, WALKER_SIDESLIP_CLAMP);
    const double s = maxSpeed > 0.0f ? x / maxSpeed : 0.0;
    const double stop = dt > 0.0 ? m * std::fabs(x) / dt : 0.0;
    force.x = std::clamp(-sideslipDrag * m * s, -stop, stop);
    if (std::fabs(stickTurn) < WALKER_STICK_DEAD)
        torque.y = -(0.1 * yawDamping * Physics_Core.inertia.y * Physics_Core.angularVelocity.y);
    else
        torque.y = yawDamping * Physics_Core.inertia.y * s;
}

void Biped_Gear_Class::CalculateMaxHorizontalForce(Vector_3D_Class &force, Vector_3D_Class &torque)
{
    if (!groundContact) {
        force = torque = WALKER_ZERO;
        return;
    }
    const double limit = Physics_Core.mass * PHYSICS_GRAVITATIONAL_CONSTANT * traction;
    const double length = std::sqrt(force.x * force.x + force.z * force.z);
    if (length > limit) {
        const double k = limit / length;
        force.x *= k;
        force.z *= k;
        torque.Scale(k);
    }
}

// Puts the gear on the ground, stops its fall and hands back a height of zero. Damage rises
// linearly between the two landing speeds: with 10 and 30, a fall at 20 has severity 0.5 and costs
// 1000. Equal limits cause no division by zero, since a fall beyond them takes the fatal branch.
void Biped_Gear_Class::Land(double &height)
{
    // Read before groundContact is set below, so the landing effect belongs to the step of
    // touchdown and is not repeated while standing.
    const bool landing = !groundContact && !(Terrain && Terrain->Is_Space());
    Transform.p[1] = groundHeight;
    height = 0.0;
    double &vy = Physics_Core.velocity.y;
    if (vy < 0.0) {
        const double fall = -vy;
        if (fall > safeLandingSpeed && !positionLocked) {
            landingSeverity = fall > fatalLandingSpeed ? 1.0 : (fall - safeLandingSpeed) / (fatalLandingSpeed - safeLandingSpeed);
            TakeHit(Damage_Of_Amount(static_cast<uint32_t>(static_cast<int>(landingSeverity * WALKER_LANDING_DAMAGE))),
                    WALKER_LANDING_SIDE, true, nullptr);
        } else {
            landingSeverity = 0.0;
        }
        vy = 0.0;
    }
    if (landing)
        CreateLandingEffect();
    groundContact = true;
}

void Biped_Gear_Class::CalculateGroundContactForces(Vector_3D_Class &force)
{
    force = WALKER_ZERO;
    const bool freeUser = userControlled && !positionLocked;
    const Vector_3D_Class n =
        freeUser ? Physics_Core.transform.Unrotate_Vector(groundPlane.Normal) : Vector_3D_Class(0.0, 1.0, 0.0);
    // Contact is gained at or below the ground height but lost only above this margin. In between
    // the flag keeps its value, so small bumps do not make a walking gear airborne.
    const double margin = freeUser ? WALKER_USER_MARGIN : WALKER_OTHER_MARGIN;
    double d = Transform.p[1] - groundHeight;
    const bool standing = d <= 0.0;
    if (standing)
        Land(d);
    if (d > margin)
        groundContact = false;
    if (!groundContact)
        return;
    const double ny = n.y < WALKER_INPUT_ZERO ? 1.0 : n.y;
    // The pull rises as the slope steepens, up to a cap. On foot, a normal of 0.9 gives 3 / 0.81,
    // about 3.7, while 0.6 would give 8.3 and is held at 6.
    const double k = IsOnWheel() ? std::min(WALKER_WHEEL_SLOPE_CAP, WALKER_WHEEL_SLOPE_GAIN / (ny * ny))
                                 : std::min(WALKER_SLOPE_CAP, WALKER_SLOPE_GAIN / (ny * ny));
    const double mg = Physics_Core.mass * PHYSICS_GRAVITATIONAL_CONSTANT;
    // Squaring each part while keeping its sign makes the pull follow the normal's horizontal
    // lean, which points downhill.
    force = Vector_3D_Class(k * mg * n.x * std::fabs(n.x), 0.0, k * mg * n.z * std::fabs(n.z));
    if (!freeUser) {
        force = WALKER_ZERO;
    } else if (ny > WALKER_FLAT_NORMAL) {
        force.x = 0.0;
        if (std::fabs(stickThrottle) < WALKER_INPUT_ZERO)
            force.z = 0.0;
    }
    // Standing, the ground carries the weight: without it gravity sinks
    // the gear into the ground within every step and the next lifts it, so
    // that it (and the view from it) shakes with the frame rate.
    if (standing)
        force += Physics_Core.inverseTransform.Rotate_Vector(Vector_3D_Class(0.0, mg, 0.0));
}

// The thrust is a multiple of the weight: a jetThrust of 2 lifts with twice the weight and pushes
// forward with 0.4 of it. Both physics loops call this, so the burn time runs down on the ground
// and in space alike.
void Biped_Gear_Class::CalculateJetForces(Vector_3D_Class &force, double dt)
{
    force = WALKER_ZERO;
    if (jetBurnTime <= 0.0)
        return;
    jetBurnTime -= dt;
    const double J = jetThrust * Physics_Core.mass * PHYSICS_GRAVITATIONAL_CONSTANT;
    force = Vector_3D_Class(0.0, J, -WALKER_JET_FORWARD * J);
}

Vector_3D_Class Biped_Gear_Class::Push_Back_Point() const
{
    return brain ? brain->home_frame.Position() : pushBackPoint;
}

// Inside the free radius there is no push and the timer restarts. Outside, the push grows with
// both distance and time: 10 units away after half a second k is 2 x 0.5 = 1.0, and it stops
// rising at 1.1. The first step outside thus adds nothing.
void Biped_Gear_Class::CalculatePushBackForce(Vector_3D_Class &force, double dt)
{
    const Vector_3D_Class offset = Push_Back_Point() - Transform.Position();
    const double d = offset.Mag();
    if (d < WALKER_PUSH_FREE_RADIUS) {
        pushBackTime = 0.0f;
        return;
    }
    const double k = std::min((d - WALKER_PUSH_FREE_RADIUS) * pushBackTime, WALKER_PUSH_CAP);
    force += (k * forwardAcceleration * Physics_Core.mass) * offset;
    pushBackTime += static_cast<float>(dt);
}

// Pulls the gear against the surface with its own weight, along the reversed normal. The result is
// in world axes, so SpacePhysicsLoop adds it without rotating it.
void Biped_Gear_Class::CalculateMagneticForces(Vector_3D_Class &force)
{
    force = WALKER_ZERO;
    if (!surfaceContact || magneticReleaseTime > 0.0)
        return;
    // A normal longer than this is no surface's: nothing holds the gear.
    if (groundPlane.Normal.Mag() > WALKER_MAGNET_NORMAL_LIMIT)
        return;
    force = (-Physics_Core.mass * PHYSICS_GRAVITATIONAL_CONSTANT) * groundPlane.Normal;
}
