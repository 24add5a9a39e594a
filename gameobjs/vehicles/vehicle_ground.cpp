/*
 * Keeps a hover tank floating on a lift that depends on its height over groundPoint. Construction
 * and Initialize both end in the same physics set-up, which derives mass, drive and drag from the
 * body's radius and manoeuvrability and then puts the body at rest at Transform. Each frame the
 * base class steps first, the physics body is brought into line with Transform, and the forces are
 * run on it; a locked position is applied last so that it overrides the movement.
 */
#include "gameobjs/vehicles/vehicle_ground.h"

#include <algorithm>
#include <string>

#include "aisystem/brain/brain.h"
#include "gameobjs/vehicles/vehicle_state.h"

namespace {

// The lift of the hover tank fades to nothing at this height; it balances
// the weight at two thirds of it.
constexpr double HOVER_CEILING = 3.0;
// Above this height a hover tank stops climbing.
constexpr double HOVER_LIMIT = 6.0;
constexpr int HOVER_TANK_UNIT_KIND = 10;

}

CHoverTank_Class::CHoverTank_Class(char *name, bool userControlled, char *definition, char **weapons)
    : Moving_Entity_Class(name, userControlled, definition, weapons)
{
    Set_Hover_Physics();
}

void CHoverTank_Class::Initialize(char *name, char *definition, char **weapons)
{
    Vehicle_Reinitialize(*this, name, definition, weapons);
    Set_Hover_Physics();
}

void CHoverTank_Class::Set_Hover_Physics()
{
    SetMobil(true);
    const double r = Vehicle_Body_Radius(*this);
    const double M = manoeuvrability;
    // The mass grows with the cube of the radius: 100 at radius 1, 800 at radius 2.
    const double mass = 100.0 * r * r * r;
    // This replaces the whole struct, so the mass, inertia and locks must be set after it.
    Physics_Core = vehicle_new_physics_struct();
    Physics_Core.mass = mass;
    Physics_Core.inertia = Vector_3D_Class(mass, mass, mass);
    Physics_Core.lockPitch = Physics_Core.lockRoll = true;
    turnAcceleration = 0.5 * M + 4.0;
    forwardAcceleration = 2.0 * M + 15.0;
    mechanicalDrag = 2.0 * M + 15.0;
    sideslipDrag = 10.0;
    yawDamping = 4.0;
    traction = 4.0;
    aerodynamicDrag = 30.0;
    stabilizing = 5.0;
    angularDamping = Vector_3D_Class(2.0, 3.0, 2.0);
    maxSpeed = static_cast<float>(movement1 * MOVEMENT_TO_SPEED);
    steering = Vehicle_Steering(manoeuvrability);
    stickTurn = stickThrottle = 0.0;
    turnInput = throttleInput = 0.0f;
    hoverHeight = 0.0;
    if (brain)
        brain->ai_control_class = HOVER_TANK_UNIT_KIND;
    Vehicle_Body_Rest(Physics_Core, Transform);
    groundContact = false;
    SetCollisionTestPoints();
}

void CHoverTank_Class::Simulate(double dt)
{
    Moving_Entity_Class::Simulate(dt);
    // Tested after the base step, so a tank that falls asleep or dies during that step is not
    // moved by the physics below.
    if (IsSleeping() || dead)
        return;
    Vehicle_Body_Follow(Physics_Core, Transform);
    MainPhysicsLoop(dt);
    CalculatePathForce();
    if (positionLocked)
        Vehicle_Body_Pin(Physics_Core, Transform, lockedPosition);
}

void CHoverTank_Class::CalculateGroundContactForces(Vector_3D_Class &force)
{
    force = Vector_3D_Class(0.0, 0.0, 0.0);
    const double mass = Physics_Core.mass;
    double h = Transform.p[1] - groundPoint.y;
    if (h <= 0.0) {
        Transform.p[1] = groundPoint.y;
        if (Physics_Core.velocity.y < 0.0)
            Physics_Core.velocity.y = 0.0;
        h = 0.0;
    }
    // Just the climb is stopped; a tank already falling keeps its speed.
    if (h > HOVER_LIMIT && Physics_Core.velocity.y > 0.0)
        Physics_Core.velocity.y = 0.0;
    hoverHeight = h;
    groundContact = h <= HOVER_CEILING;
    // The damping of the bobbing acts at any height; the lift only under
    // the ceiling.
    force.y = -mass * Physics_Core.velocity.y;
    // On the floor the lift is three weights, at height 1 two, at height 2 one, and at 3 nothing.
    if (groundContact)
        force.y += (1.0 - h / HOVER_CEILING) * 3.0 * mass * PHYSICS_GRAVITATIONAL_CONSTANT;
}

void CHoverTank_Class::Teleport(Vector_3D_Class &position)
{
    // The base call has to come first, because the body is then put at rest at the Transform it
    // leaves.
    Moving_Entity_Class::Teleport(position);
    Vehicle_Body_Rest(Physics_Core, Transform);
}

void CHoverTank_Class::Teleport(Matrix_3D_Class &transform)
{
    Moving_Entity_Class::Teleport(transform);
    Vehicle_Body_Rest(Physics_Core, Transform);
}

void CHoverTank_Class::CreateDataPacket(packet *p, double time, bool b, int *n, float f)
{
    if (!p)
        return;
    Put_Vehicle_State(*p, PACKET_VEHICLE_STATE, *this, &leadingVector);
    Entity_Class::CreateDataPacket(p, time, b, n, f);
}
