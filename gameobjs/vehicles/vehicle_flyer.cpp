#include "gameobjs/vehicles/vehicle_flyer.h"

#include <algorithm>
#include <cmath>

#include "aisystem/brain/ailib.h"
#include "aisystem/brain/brain.h"
#include "gameobjs/vehicles/vehicle_state.h"
#include "gameobjs/world/world.h"
#include "terrain/terrain.h"

namespace {

constexpr int AIRCRAFT_UNIT_KIND = 7;
constexpr double LOWEST_ALTITUDE = 10.0;
constexpr double WIDEST_BAND = 10.0;

}

Airborne_Vehicle_Class::Airborne_Vehicle_Class(char *name, bool userControlled, char *definition, char **weapons)
    : Moving_Entity_Class(name, userControlled, definition, weapons)
{
    Set_Flight_Physics();
}

Airborne_Vehicle_Class::~Airborne_Vehicle_Class() = default;

void Airborne_Vehicle_Class::Initialize(char *name, char *definition, char **weapons)
{
    Vehicle_Reinitialize(*this, name, definition, weapons);
    Set_Flight_Physics();
}

void Airborne_Vehicle_Class::Set_Flight_Physics()
{
    SetMobil(true);
    const double r = Vehicle_Body_Radius(*this);
    const double M = manoeuvrability;
    const double mass = 100.0 * r * r * r;
    Physics_Core = vehicle_new_physics_struct();
    Physics_Core.mass = mass;
    Physics_Core.inertia = Vector_3D_Class(mass, mass, mass);
    // Upright until the craft's banking and righting torques come.
    Physics_Core.lockPitch = Physics_Core.lockRoll = true;
    forwardAcceleration = 0.5 * M + 5.0;
    turnAcceleration = 0.5 * M + 4.0;
    sideslipDrag = 4.0;
    yawDamping = 0.5 * M + 4.0;
    mechanicalDrag = 0.2 * M + 2.0;
    aerodynamicDrag = 30.0;
    traction = 10.0;
    stabilizing = 0.3 * M + 4.9;
    angularDamping = Vector_3D_Class(2.0, 6.0, 2.0);
    verticalDamping = 4.0 - M;
    maxSpeed = static_cast<float>(movement1 * MOVEMENT_TO_SPEED);
    steering = Vehicle_Steering(manoeuvrability);
    stickTurn = stickThrottle = 0.0;
    turnInput = throttleInput = 0.0f;
    heightAboveGround = 0.0;
    desiredAltitude = bandBottom = bandTop = 0.0;
    if (brain)
        brain->ai_control_class = AIRCRAFT_UNIT_KIND;
    Vehicle_Body_Rest(Physics_Core, Transform);
    groundContact = false;
    SetCollisionTestPoints();
}

void Airborne_Vehicle_Class::SetDesiredAltitude(double altitude)
{
    if (altitude < LOWEST_ALTITUDE) {
        desiredAltitude = bandBottom = bandTop = 0.0;
        return;
    }
    const double band = std::min(std::fabs(0.4 * altitude), WIDEST_BAND);
    desiredAltitude = altitude;
    bandBottom = altitude - band;
    bandTop = altitude + band;
}

void Airborne_Vehicle_Class::Simulate(double dt)
{
    Moving_Entity_Class::Simulate(dt);
    if (IsSleeping() || dead)
        return;
    // A craft kept off the collision lists hears of no floor from the
    // collision pass: it looks the floor up itself.
    if (!(Render_Flags & OBJ_COLLISION_BIT))
        Take_Terrain_Floor();
    Vehicle_Body_Follow(Physics_Core, Transform);
    MainPhysicsLoop(dt);
    CalculatePathForce();
    if (positionLocked)
        Vehicle_Body_Pin(Physics_Core, Transform, lockedPosition);
}

void Airborne_Vehicle_Class::Take_Terrain_Floor()
{
    Plane_Class plane;
    const double floor = FindFloor_Ex(Transform.p[0], Transform.p[1], Transform.p[2], plane);
    groundPoint = Vector_3D_Class(Transform.p[0], floor, Transform.p[2]);
    groundHeight = floor;
    groundPlane = plane;
    surfaceContact = true;
}

void Airborne_Vehicle_Class::ProcessCollisionList(COLLISION_INFO *list)
{
    Moving_Entity_Class::ProcessCollisionList(list);
    const Vector_3D_Class contact = groundPoint;
    const Plane_Class contactPlane = groundPlane;
    const bool found = surfaceContact;
    Take_Terrain_Floor();
    if (found && contact.y > groundPoint.y) {
        groundPoint = contact;
        groundHeight = contact.y;
        groundPlane = contactPlane;
    }
}

void Airborne_Vehicle_Class::CalculateGroundContactForces(Vector_3D_Class &force)
{
    if (desiredAltitude <= 0.0) {
        // Without an altitude to hold the craft rests on its floor.
        Moving_Entity_Class::CalculateGroundContactForces(force);
        heightAboveGround = std::max(Transform.p[1] - groundPoint.y, 0.0);
        return;
    }
    force = Vector_3D_Class(0.0, 0.0, 0.0);
    const double mass = Physics_Core.mass;
    double h = Transform.p[1] - groundPoint.y;
    if (h <= 0.0) {
        Transform.p[1] = groundPoint.y;
        if (Physics_Core.velocity.y < 0.0)
            Physics_Core.velocity.y = 0.0;
        h = 0.0;
    }
    if (bandTop < h && Physics_Core.velocity.y > 0.0)
        Physics_Core.velocity.y = 0.0;
    heightAboveGround = h;
    groundContact = h < bandTop;
    if (!groundContact)
        return;
    const double e = 1.0 - h / desiredAltitude;
    const double weight = mass * PHYSICS_GRAVITATIONAL_CONSTANT;
    force.y = e > 0.00001 ? 6.0 * weight * std::max(e, 0.3) : 3.0 * weight * e;
    force.y -= verticalDamping * mass * Physics_Core.velocity.y;
}

void Airborne_Vehicle_Class::Teleport(Vector_3D_Class &position)
{
    Moving_Entity_Class::Teleport(position);
    Vehicle_Body_Rest(Physics_Core, Transform);
}

void Airborne_Vehicle_Class::Teleport(Matrix_3D_Class &transform)
{
    Moving_Entity_Class::Teleport(transform);
    Vehicle_Body_Rest(Physics_Core, Transform);
}

void Airborne_Vehicle_Class::CreateDataPacket(packet *p, double time, bool b, int *n, float f)
{
    if (!p)
        return;
    Put_Vehicle_State(*p, PACKET_VEHICLE_STATE, *this, &leadingVector);
    Entity_Class::CreateDataPacket(p, time, b, n, f);
}

Plane_No_Collision::~Plane_No_Collision() = default;

SpaceCraft_Class::SpaceCraft_Class(char *name, bool userControlled, char *definition, char **weapons)
    : Moving_Entity_Class(name, userControlled, definition, weapons)
{
    SetMobil(true);
    const double r = Vehicle_Body_Radius(*this);
    const double mass = 100.0 * r * r * r;
    Physics_Core.mass = mass;
    Physics_Core.inertia = Vector_3D_Class(mass, mass, mass);
    maxSpeed = static_cast<float>(movement1 * MOVEMENT_TO_SPEED);
    steering = Vehicle_Steering(manoeuvrability);
    if (brain)
        brain->ai_control_class = AIRCRAFT_UNIT_KIND;
    Vehicle_Body_Rest(Physics_Core, Transform);
}

void SpaceCraft_Class::Compute_Movement(float turn, float throttle)
{
    const double s = std::clamp(static_cast<double>(turn), -1.0, 1.0);
    const double u = std::clamp(static_cast<double>(throttle), -1.0, 1.0);
    stickTurn = s;
    stickThrottle = u;
    turnInput = static_cast<float>(-s * steering);
    commanded = Matrix_3D_Class(turnInput, 0.0, 0.0, Vector_3D_Class(0.0, 0.0, -u * maxSpeed));
}

void SpaceCraft_Class::Simulate(double dt)
{
    // No force acts on the craft: its orders set the frame's movement.
    Moving_Entity_Class::Simulate(dt);
}

void SpaceCraft_Class::PostSimulate(double dt)
{
    if (!IsSleeping() && !dead) {
        // The move is a speed: a frame carries dt of it; the turn is taken
        // whole, once a frame.
        Movement = commanded;
        for (double &c : Movement.p)
            c *= dt;
        Transform = Movement * Transform;
        Vehicle_Body_Follow(Physics_Core, Transform);
    }
    Vehicle_PostSimulate(*this, dt);
}

void SpaceCraft_Class::CreateDataPacket(packet *p, double time, bool b, int *n, float f)
{
    if (!p)
        return;
    Put_Vehicle_State(*p, PACKET_VEHICLE_STATE, *this, &leadingVector);
    Entity_Class::CreateDataPacket(p, time, b, n, f);
}

void Airborne_Vehicle_Class::Aim(Entity_Class *target)
{
    if (target)
        leadingVector = AILIB_leading_vector(this, target);
}

void SpaceCraft_Class::Aim(Entity_Class *target)
{
    if (target)
        leadingVector = AILIB_leading_vector(this, target);
}
