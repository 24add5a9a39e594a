#include "gameobjs/vehicles/vehicle_ground.h"

#include <algorithm>
#include <string>

#include "aisystem/brain/brain.h"
#include "gameobjs/vehicles/vehicle_state.h"

namespace {

const char *const WHEEL_NAMES[VEHICLE_WHEELS] = {"fr", "fl", "mr", "ml", "br", "bl"};
constexpr double MAX_STEER_ANGLE = 0.26179935;   // 15 degrees
constexpr double SMALLEST_WHEEL_RADIUS = 0.75;
// The lift of the hover tank fades to nothing at this height; it balances
// the weight at two thirds of it.
constexpr double HOVER_CEILING = 3.0;
// Above this height a hover tank stops climbing.
constexpr double HOVER_LIMIT = 6.0;
constexpr int HOVER_TANK_UNIT_KIND = 10;

}

Wheel_Vehicle_Class::Wheel_Vehicle_Class(char *name, bool userControlled, char *definition, char **weapons)
    : Moving_Entity_Class(name, userControlled, definition, weapons)
{
    Set_Wheel_Physics();
}

Wheel_Vehicle_Class::~Wheel_Vehicle_Class() = default;

void Wheel_Vehicle_Class::Initialize(char *name, char *definition, char **weapons)
{
    Vehicle_Reinitialize(*this, name, definition, weapons);
    Set_Wheel_Physics();
}

void Wheel_Vehicle_Class::Set_Wheel_Physics()
{
    SetMobil(true);
    const double r = Vehicle_Body_Radius(*this);
    const double M = manoeuvrability;
    const double mass = 10.0 * r * r * r;
    Physics_Core = vehicle_new_physics_struct();
    Physics_Core.mass = mass;
    Physics_Core.inertia = Vector_3D_Class(2.0 * mass, 2.0 * mass, mass);
    Physics_Core.lockPitch = Physics_Core.lockRoll = true;
    turnAcceleration = 3.0 * M + 20.0;
    forwardAcceleration = 5.0 * M + 20.0;
    mechanicalDrag = 0.75 * (5.0 * M + 20.0);
    sideslipDrag = 5.0 * M + 40.0;
    yawDamping = 30.0;
    traction = 4.0;
    aerodynamicDrag = 10.0;
    stabilizing = 30.0;
    angularDamping = Vector_3D_Class(8.0, 8.0, 8.0);
    maxSpeed = static_cast<float>(movement1 * MOVEMENT_TO_SPEED);
    steering = Vehicle_Steering(manoeuvrability);
    stickTurn = stickThrottle = 0.0;
    turnInput = throttleInput = 0.0f;
    Find_Wheels();
    Vehicle_Body_Rest(Physics_Core, Transform);
    groundContact = false;
    SetCollisionTestPoints();
}

void Wheel_Vehicle_Class::Find_Wheels()
{
    const double r = Vehicle_Body_Radius(*this);
    const double M = manoeuvrability;
    for (int i = 0; i < VEHICLE_WHEELS; ++i) {
        tagWheelSuspensionClass &w = wheels[i];
        w = tagWheelSuspensionClass();
        const bool front = i < 2;
        w.wheelFlags = WHEEL_DRIVEN | WHEEL_SUSPENSION_VERTICAL | (front ? WHEEL_STEERABLE : 0);
        w.maxSteerAngle = MAX_STEER_ANGLE;
        w.wheelRadius = 0.2 * r;
        Hierarchy_Object_Class *node = FindBodyPart(WHEEL_NAMES[i]);
        if (!node) {
            // A runner ("frt", ...) slides with the ground but never spins.
            node = FindBodyPart((std::string(WHEEL_NAMES[i]) + "t").c_str());
            if (node)
                w.wheelFlags &= ~WHEEL_DRIVEN;
        }
        wheelNodes[i] = node;
        if (node) {
            w.mountTransform = *node->Get_Transform();
            Vector_3D_Class low, high;
            node->Get_bBox(low, high);
            w.wheelRadius = std::max(0.5 * (high.y - low.y), SMALLEST_WHEEL_RADIUS);
        }
        w.travelLength = 0.2 * (M + 7.0) * w.wheelRadius;
        w.travel = 0.5;
    }
}

void Wheel_Vehicle_Class::Compute_Movement(float turn, float throttle)
{
    Moving_Entity_Class::Compute_Movement(turn, throttle);
    for (tagWheelSuspensionClass &w : wheels)
        w.SetSteerAngle(std::clamp(static_cast<double>(turn), -1.0, 1.0));
}

void Wheel_Vehicle_Class::Simulate(double dt)
{
    Moving_Entity_Class::Simulate(dt);
    if (IsSleeping() || dead)
        return;
    Vehicle_Body_Follow(Physics_Core, Transform);
    MainPhysicsLoop(dt);
    CalculatePathForce();
    if (positionLocked)
        Vehicle_Body_Pin(Physics_Core, Transform, lockedPosition);
    Move_Wheels(dt);
    CreateMovementParticles();
}

void Wheel_Vehicle_Class::Death()
{
    KillMovementParticles();
    Moving_Entity_Class::Death();
}

void Wheel_Vehicle_Class::Move_Wheels(double dt)
{
    const double speed = GetGroundSpeed();
    for (int i = 0; i < VEHICLE_WHEELS; ++i) {
        if (!wheelNodes[i])
            continue;
        tagWheelSuspensionClass &w = wheels[i];
        w.wheelVelocity = Physics_Core.velocity;
        w.SetRotationSpeed(speed);
        w.Simulate(dt, Transform);
        *wheelNodes[i]->Get_Transform() = w.wheelTransform * w.mountTransform;
    }
}

void Wheel_Vehicle_Class::Teleport(Vector_3D_Class &position)
{
    Moving_Entity_Class::Teleport(position);
    Vehicle_Body_Rest(Physics_Core, Transform);
}

void Wheel_Vehicle_Class::Teleport(Matrix_3D_Class &transform)
{
    Moving_Entity_Class::Teleport(transform);
    Vehicle_Body_Rest(Physics_Core, Transform);
}

CJeep_Class::CJeep_Class(char *name, bool userControlled, char *definition, char **weapons)
    : Wheel_Vehicle_Class(name, userControlled, definition, weapons)
{}

void CJeep_Class::CreateDataPacket(packet *p, double time, bool b, int *n, float f)
{
    if (!p)
        return;
    Put_Vehicle_State(*p, PACKET_JEEP_STATE, *this, nullptr);
    Entity_Class::CreateDataPacket(p, time, b, n, f);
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
    const double mass = 100.0 * r * r * r;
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
    if (h > HOVER_LIMIT && Physics_Core.velocity.y > 0.0)
        Physics_Core.velocity.y = 0.0;
    hoverHeight = h;
    groundContact = h <= HOVER_CEILING;
    // The damping of the bobbing acts at any height; the lift only under
    // the ceiling.
    force.y = -mass * Physics_Core.velocity.y;
    if (groundContact)
        force.y += (1.0 - h / HOVER_CEILING) * 3.0 * mass * PHYSICS_GRAVITATIONAL_CONSTANT;
}

void CHoverTank_Class::Teleport(Vector_3D_Class &position)
{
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
