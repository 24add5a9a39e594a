#include "gameobjs/entity/moving_entity.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "gameobjs/world/world.h"
#include "terrain/collision.h"
#include "terrain/srfcqual.h"
#include "terrain/water.h"

double MINIMUM_VELOCITY = 0.05;

namespace {

const Vector_3D_Class ZERO(0.0, 0.0, 0.0);

// Stick inputs below these count as centred.
constexpr double STICK_DEAD_ZONE = 0.05;
constexpr double SPACE_STICK_REST = 1e-5;
// Above this height over its contact a vehicle loses the ground.
constexpr double CONTACT_RELEASE_HEIGHT = 0.5;
// The steepest downhill pull, in weights.
constexpr double MAX_SLOPE_FACTOR = 5.0;
// Drag under water against drag in the air.
constexpr double WATER_DRAG_FACTOR = 400.0;
// Collision records.
constexpr int MOVING_ENTITY_MAX_COLLISION_POINTS = 19;
constexpr double CONTACT_STIFFNESS = 30.0;
constexpr double CONTACT_DAMPING = 30.0;
constexpr double WALKABLE_NORMAL_Y = 0.2;
// How long a contact holds a stride back (Step_Clear_Of_Contacts): five
// steps of a 20-a-second frame.
constexpr double STRIDE_CONTACT_HOLD = 0.25;
// With no walkable floor the ground point lies this far below the body.
constexpr double NO_FLOOR_DEPTH = -100.0;

Vector_3D_Class Point_Into(const Matrix_3D_Class &m, const Vector_3D_Class &p)
{
    return m.Rotate_Vector(p) + m.Position();
}

Vector_3D_Class Clamp_Length(const Vector_3D_Class &v, double limit)
{
    double length = v.Mag();
    return length > limit && length > 0.0 ? (limit / length) * v : v;
}

}

Moving_Entity_Class::Moving_Entity_Class(char *name, bool userControlled, char *buffer, char **buffers)
    : Entity_Class(name, userControlled, buffer, buffers)
{
    Set_Moving_Defaults();
}

Moving_Entity_Class::Moving_Entity_Class(Hierarchy_Object_Class *source, bool userControlled)
    : Entity_Class(source, userControlled)
{
    Set_Moving_Defaults();
}

Moving_Entity_Class::Moving_Entity_Class(bool userControlled) : Entity_Class(userControlled)
{
    Set_Moving_Defaults();
}

// The wheel and track effects stop with their particle helpers; until those
// exist no effect is ever started here.
Moving_Entity_Class::~Moving_Entity_Class()
{
    KillMovementParticles();
}

void Moving_Entity_Class::Set_Moving_Defaults()
{
    // A moving entity is a moving unit: the world simulates it every frame.
    SetMovingUnit(true);
    Physics_Core = vehicle_new_physics_struct();
    stickTurn = stickThrottle = 0.0;
    turnAcceleration = forwardAcceleration = 0.0;
    mechanicalDrag = sideslipDrag = yawDamping = 0.0;
    groundContact = false;
    groundSpeed = groundHeight = 0.0;
    groundPoint = ZERO;
    groundPlane = Plane_Class();
    surfaceContact = false;
    vehicleWord = 0;
    vehicleValue = 0.0;
    traction = aerodynamicDrag = stabilizing = 0.0;
    angularDamping = ZERO;
    vehicleCoefficients[0] = vehicleCoefficients[1] = 0.0;
    thruster = rollThruster = ZERO;
    std::fill(std::begin(vehicleBlock), std::end(vehicleBlock), 0.0);
    movementParticles = 0;
    movementParticlesInWater = false;
    movementSurface = nullptr;
    // Flag-word bits 1, 48 and 60 on, bit 16 (obstacle) off.
    Game_Flags |= OBJ_FLAG_SPECULAR;
    Render_Flags |= RENDER_FLAG_MOVED | RENDER_FLAG_SPINNING;
    Game_Flags &= ~OBJ_FLAG_OBSTACLE;
}

void Moving_Entity_Class::Compute_Movement(float turn, float throttle)
{
    stickTurn = turn;
    stickThrottle = throttle;
    turnInput = turn * steering;
}

double Moving_Entity_Class::GetGroundSpeed()
{
    if (groundContact) {
        Physics_Core.groundVelocity = Physics_Core.velocity;
        groundSpeed = -Physics_Core.velocity.Dot_Product(Physics_Core.transform.Row(2));
    } else {
        groundSpeed *= 0.95;
    }
    return groundSpeed;
}

double Moving_Entity_Class::GetMinStoppingDistance()
{
    double v = GetGroundSpeed();
    double brake = (maxSpeed > 0.0 ? std::fabs(v / maxSpeed) : 0.0) * mechanicalDrag;
    // Standing still, or without drag to stop with, there is no distance to give.
    return brake > 0.0 ? 0.5 * v * v / brake : 0.0;
}

double Moving_Entity_Class::GetMinTurnRadius()
{
    return 2.0 * GetGroundSpeed() / steering;
}

void Moving_Entity_Class::MainPhysicsLoop(double dt) { Physics_Loop(dt, false); }

void Moving_Entity_Class::SpacePhysicsLoop(double dt) { Physics_Loop(dt, true); }

void Moving_Entity_Class::Physics_Loop(double x, bool space)
{
    const double dt = std::min(x, 1.0 / MIN_PHYSICS_UPDATE_RATE);
    if (space)
        Physics_Core.lockPitch = Physics_Core.lockRoll = false;
    Vector_3D_Class F = ZERO, T = ZERO, f = ZERO, t = ZERO;

    if (space)
        CalculateSpaceControlForces(f, t, stickTurn, stickThrottle, dt);
    else
        CalculateControlForces(f, t, stickTurn, stickThrottle, dt);
    F += f;
    T += t;
    CalculateMechanicalDragForce(f, dt);
    F += f;
    CalculateSideslipForces(f, t);
    F += f;
    T += t;
    // Limits the drive summed so far; the summed torque stays as it is.
    CalculateMaxHorizontalForce(F, t);
    F = Transform.Rotate_Vector(F);

    if (space) {
        CalculateSurfaceContactForces(f);
        F += Transform.Rotate_Vector(f);
        CalculateStabilizingForces(t, groundPlane.Normal);
        T += t;
        CalculateAngularDampingForces(t);
        T += t;
    } else {
        CalculateGravitationalForces(f);
        F += f;
        CalculateGroundContactForces(f);
        F += Transform.Rotate_Vector(f);
    }
    CalculateAerodynamicForces(f, t, dt);
    F += f;
    CalculateImpactForces(f, t);
    F += f;
    T += t;
    CalculateCollisionForces(f, t, dt);
    F += Transform.Rotate_Vector(f);

    // The commanded yaw rate replaces the integrated one.
    Physics_Core.transform = Transform;
    Physics_Core.angularVelocity.y = turnInput;
    CalculateDynamics(F, T, Physics_Core, dt);

    bool stickAtRest = std::fabs(stickTurn) < SPACE_STICK_REST && std::fabs(stickThrottle) < SPACE_STICK_REST;
    if (Physics_Core.velocity.Mag() < MINIMUM_VELOCITY && (!space || stickAtRest))
        Physics_Core.velocity = ZERO;

    Transform = Physics_Core.transform;
    Movement = Physics_Core.deltaTransform;
    SetCollisionTestPoints();
}

void Moving_Entity_Class::CalculateControlForces(Vector_3D_Class &force, Vector_3D_Class &torque, double turn,
                                                 double throttle, double)
{
    force = torque = ZERO;
    turn = std::clamp(turn, -1.0, 1.0);
    throttle = std::clamp(throttle, -1.0, 1.0);
    force.z = -forwardAcceleration * Physics_Core.mass * throttle;
    if (std::fabs(stickTurn) > STICK_DEAD_ZONE)
        torque.y = turnAcceleration * Physics_Core.inertia.y * turn;
    turnInput = static_cast<float>(turn * steering);
}

void Moving_Entity_Class::CalculateSpaceControlForces(Vector_3D_Class &force, Vector_3D_Class &torque, double turn,
                                                      double throttle, double)
{
    force = torque = ZERO;
    force.z = -forwardAcceleration * Physics_Core.mass * throttle;
    // Away from any surface the throttle pitches the craft too.
    if (!surfaceContact && !groundContact)
        torque.x = turnAcceleration * 0.2 * Physics_Core.inertia.x * throttle;
    if (std::fabs(stickTurn) > STICK_DEAD_ZONE)
        torque.y = turnAcceleration * Physics_Core.inertia.y * turn;
    turnInput = static_cast<float>(turn * steering);
}

void Moving_Entity_Class::CalculateMechanicalDragForce(Vector_3D_Class &force, double dt)
{
    force = ZERO;
    const double mass = Physics_Core.mass;
    double v = GetGroundSpeed();
    // A unit without a top speed has no speed ratio to brake by.
    double r = maxSpeed > 0.0 ? v / maxSpeed : 0.0;
    // Pushed past twice its top speed, a vehicle is brought back to it at once.
    if (r > 2.0)
        Physics_Core.velocity.Scale(1.0 / r);
    double drag = mechanicalDrag * mass * r * std::fabs(r);
    if (std::fabs(stickThrottle) < STICK_DEAD_ZONE)
        drag += 2.0 * mechanicalDrag * mass * r;   // engine braking
    // Never more than stops the vehicle within this step.
    double stop = dt > 0.0 ? mass * std::fabs(v) / dt : 0.0;
    if (std::fabs(drag) <= stop)
        force.z = drag;
    else
        force.z = drag > 0.0 ? stop : -stop;
}

void Moving_Entity_Class::CalculateSideslipForces(Vector_3D_Class &force, Vector_3D_Class &torque)
{
    force = torque = ZERO;
    Vector_3D_Class local = Physics_Core.inverseTransform.Rotate_Vector(Physics_Core.velocity);
    double s = maxSpeed > 0.0 ? local.x / maxSpeed : 0.0;
    force.x = -sideslipDrag * Physics_Core.mass * s;
    if (std::fabs(stickTurn) < STICK_DEAD_ZONE)
        torque.y = -Physics_Core.angularVelocity.y * yawDamping * Physics_Core.inertia.y * 0.1;
    else
        torque.y = yawDamping * Physics_Core.inertia.y * s;
}

void Moving_Entity_Class::CalculateMaxHorizontalForce(Vector_3D_Class &force, Vector_3D_Class &torque)
{
    Plane_Class plane;
    TSurfaceInfo surface = Get_Surface_Info(Transform.p[0], Transform.p[1], Transform.p[2], plane);
    // Airborne, the wheels and legs have nothing to push against.
    double limit = groundContact ? Physics_Core.mass * PHYSICS_GRAVITATIONAL_CONSTANT * traction * surface.friction : 0.0;
    double h = std::sqrt(force.x * force.x + force.z * force.z);
    if (h > limit) {
        double k = limit / h;
        force.x *= k;
        force.z *= k;
        torque.Scale(k);
    }
}

void Moving_Entity_Class::CalculateGravitationalForces(Vector_3D_Class &force)
{
    force = Vector_3D_Class(0.0, -Physics_Core.mass * PHYSICS_GRAVITATIONAL_CONSTANT, 0.0);
}

void Moving_Entity_Class::CalculateGroundContactForces(Vector_3D_Class &force)
{
    force = ZERO;
    Vector_3D_Class n = Physics_Core.inverseTransform.Rotate_Vector(groundPlane.Normal);
    double d = Transform.p[1] - groundPoint.y;
    const bool standing = d <= 0.0;
    if (standing) {
        Transform.p[1] = groundPoint.y;
        if (Physics_Core.velocity.y < 0.0)
            Physics_Core.velocity.y = 0.0;
        groundContact = true;
        d = 0.0;
    }
    if (d > CONTACT_RELEASE_HEIGHT)
        groundContact = false;
    if (!groundContact)
        return;
    const double weight = Physics_Core.mass * PHYSICS_GRAVITATIONAL_CONSTANT;
    double ny = n.y < 1e-5 ? 1.0 : n.y;
    // The downhill pull grows with the square of the slope, capped.
    double slope = std::min(2.0 / (ny * ny), MAX_SLOPE_FACTOR);
    force.x = weight * slope * n.x * std::fabs(n.x);
    force.z = weight * slope * n.z * std::fabs(n.z);
    // Standing on the ground, the ground carries the weight. Without it
    // gravity pulls the body under the ground within every step, by an
    // amount that follows the step's length, and the next step puts it
    // back: a unit at rest (and the player's view from it) would shake
    // with the frame rate.
    if (standing)
        force += Physics_Core.inverseTransform.Rotate_Vector(Vector_3D_Class(0.0, weight, 0.0));
}

void Moving_Entity_Class::CalculateSurfaceContactForces(Vector_3D_Class &force)
{
    force = ZERO;
    Vector_3D_Class p = Point_Into(Physics_Core.inverseTransform, groundPoint);
    if (!surfaceContact) {
        groundContact = false;
        return;
    }
    double d = -p.y;
    if (d <= 0.0) {
        Vector_3D_Class up = Physics_Core.transform.Row(1);
        Transform.p[0] -= d * up.x;
        Transform.p[1] -= d * up.y;
        Transform.p[2] -= d * up.z;
        double into = Physics_Core.velocity.Dot_Product(up);
        if (into < 0.0)
            Physics_Core.velocity = Physics_Core.velocity - into * up;
        groundContact = true;
    }
    if (d > CONTACT_RELEASE_HEIGHT)
        groundContact = false;
}

void Moving_Entity_Class::CalculateAerodynamicForces(Vector_3D_Class &force, Vector_3D_Class &torque, double dt)
{
    force = torque = ZERO;
    const Vector_3D_Class v = Physics_Core.velocity;
    const double speed = v.Mag();
    double q = 0.5 * speed * speed;
    double radius = Get_bSphere().radius;
    double depth = std::min(static_cast<double>(GetWaterLevel()) - Transform.p[1], radius);
    if (depth > 0.0)
        q *= WATER_DRAG_FACTOR * depth / radius;
    if (speed <= 1e-5)
        return;
    Vector_3D_Class against = (-NORMALIZE_LENGTH / speed) * v;
    double drag = aerodynamicDrag * q;
    if (dt > 0.0)
        drag = std::min(drag, Physics_Core.mass * speed / dt);
    force = drag * against;
}

void Moving_Entity_Class::CalculateStabilizingForces(Vector_3D_Class &torque, Vector_3D_Class up)
{
    torque = ZERO;
    if (!surfaceContact)
        return;
    Vector_3D_Class u = Physics_Core.transform.Unrotate_Vector(up);
    torque.z = -stabilizing * Physics_Core.inertia.z * u.x;
    torque.x = -stabilizing * Physics_Core.inertia.x * u.z;
}

void Moving_Entity_Class::CalculateAngularDampingForces(Vector_3D_Class &torque)
{
    const Vector_3D_Class &w = Physics_Core.angularVelocity;
    const Vector_3D_Class &i = Physics_Core.inertia;
    torque = Vector_3D_Class(-angularDamping.x * i.x * w.x, -angularDamping.y * i.y * w.y, -angularDamping.z * i.z * w.z);
}

void Moving_Entity_Class::CalculateImpactForces(Vector_3D_Class &force, Vector_3D_Class &torque)
{
    force = torque = ZERO;
    if (impactCount > 0) {
        force = impactForce;
        impactForce = ZERO;
        impactCount = 0;
    }
}

void Moving_Entity_Class::SetCollisionTestPoints()
{
    const Matrix_3D_Class &m = Physics_Core.transform;
    Vector_3D_Class base = m.Position() + m.Row(0);
    SetFloorCollisionVector(0, base + 3.0 * m.Row(1), base - 15.0 * m.Row(1));
    floorPointCount = 1;
}

void Moving_Entity_Class::ProcessCollisionList(COLLISION_INFO *list)
{
    collisionCount = 0;
    surfaceContact = false;
    collisionFlag = 0;
    Vector_3D_Class best(0.0, NO_FLOOR_DEPTH, 0.0);
    Plane_Class bestPlane;
    for (COLLISION_INFO *c = list; c; c = c->next) {
        Vector_3D_Class p = Point_Into(Physics_Core.inverseTransform, c->point);
        if (c->type == COLLISION_MESH && c->fraction > 0.0 && c->fraction < 1.0) {
            collisionFlag = 1;
            Entity_Contact &record = collision_point[collisionCount];
            record.point = p;
            record.normal = Physics_Core.inverseTransform.Rotate_Vector(c->plane.Normal);
            record.depth = 1.0 - c->fraction;
            record.stiffness = CONTACT_STIFFNESS;
            record.damping = CONTACT_DAMPING;
            record.valid = true;
            // Once full the table holds its count: later contacts fall on
            // the spare record after it, which is not used.
            if (collisionCount < MOVING_ENTITY_MAX_COLLISION_POINTS)
                ++collisionCount;
        } else if (c->type == COLLISION_FLOOR && p.y > best.y &&
                   Transform.Row(1).Dot_Product(c->plane.Normal) > WALKABLE_NORMAL_Y) {
            best = p;
            bestPlane = c->plane;
            surfaceContact = true;
        }
    }
    collisionCount = std::min(collisionCount, MOVING_ENTITY_MAX_COLLISION_POINTS);
    groundPoint = Point_Into(Physics_Core.transform, best);
    groundHeight = groundPoint.y;
    groundPlane = bestPlane;
}

void Moving_Entity_Class::CalculateCollisionForces(Vector_3D_Class &force, Vector_3D_Class &torque, double dt)
{
    force = torque = ZERO;
    int n = std::min(collisionCount, MOVING_ENTITY_MAX_COLLISION_POINTS);
    if (n <= 0)
        return;
    const double mass = Physics_Core.mass;
    Vector_3D_Class local = Physics_Core.transform.Unrotate_Vector(Physics_Core.velocity);
    bool removed = false;
    for (int i = 0; i < n; ++i) {
        Entity_Contact &c = collision_point[i];
        if (!c.valid)
            continue;
        c.depth = std::clamp(c.depth, 0.2, 0.5);
        double normalLength = c.normal.Mag();
        // A record with a degenerate normal gives no direction to push along.
        if (normalLength > 1e-5 && normalLength < 1.2) {
            double o = c.depth * c.stiffness * mass;
            force += Vector_3D_Class(o * c.normal.x, 0.0, o * c.normal.z);
            if (!groundContact) {
                double limit = std::min(dt > 0.0 ? 0.75 * mass * local.Mag() / dt : 0.0, 100.0 * mass);
                Vector_3D_Class damping = Clamp_Length((-c.damping * mass) * local, limit);
                force.x += damping.x;
                force.z += damping.z;
            }
            // Moving towards the contact: the part driving into it goes.
            if (local.Dot_Product(c.point) > 0.0) {
                double v = local.Dot_Product(c.normal);
                if (v < 0.0) {
                    local = local - v * c.normal;
                    removed = true;
                }
            }
        }
        c.depth = 0.0;
        c.valid = false;
    }
    if (removed)
        Physics_Core.velocity = Physics_Core.transform.Rotate_Vector(local);
    collisionCount = 0;
    force = Clamp_Length(force, 200.0 * mass);
}

Vector_3D_Class Moving_Entity_Class::Step_Clear_Of_Contacts(const Vector_3D_Class &step, double h)
{
    // A stride is added to the position after the dynamics, whatever the
    // contacts did to the velocity: kept whole, a unit striding into
    // another body or a wall walks on through it (a blade gear closing on a
    // gear strode into it and pushed it before itself). Each push-out
    // parts the two, and the contact is found again only some steps later,
    // when the stride has carried the unit back in: so the contacts are
    // kept for a while, the newest in place of the oldest.
    for (int i = 0; i < strideContactCount; ++i)
        strideContacts[i].age += h;
    const Stride_Contact *end =
        std::remove_if(strideContacts, strideContacts + strideContactCount,
                       [](const Stride_Contact &c) { return c.age > STRIDE_CONTACT_HOLD; });
    strideContactCount = static_cast<int>(end - strideContacts);
    const int n = std::min(collisionCount, MOVING_ENTITY_MAX_COLLISION_POINTS);
    for (int i = 0; i < n; ++i) {
        const Entity_Contact &c = collision_point[i];
        const double normalLength = c.normal.Mag();
        if (!c.valid || normalLength <= 1e-5 || normalLength >= 1.2)
            continue;
        Stride_Contact *slot = strideContacts + strideContactCount;
        if (strideContactCount < STRIDE_CONTACTS)
            ++strideContactCount;
        else
            slot = std::max_element(strideContacts, strideContacts + STRIDE_CONTACTS,
                                    [](const Stride_Contact &a, const Stride_Contact &b) { return a.age < b.age; });
        *slot = {Physics_Core.transform.Rotate_Vector(c.point), Physics_Core.transform.Rotate_Vector(c.normal), 0.0};
    }
    Vector_3D_Class clear = step;
    for (int i = 0; i < strideContactCount; ++i) {
        const Stride_Contact &c = strideContacts[i];
        // Striding towards the contact: the part driving into it goes.
        if (clear.Dot_Product(c.toward) <= 0.0)
            continue;
        const double into = clear.Dot_Product(c.normal);
        if (into < 0.0)
            clear = clear - into * c.normal;
    }
    return clear;
}

namespace {

Entity_Class *As_Entity(Hierarchy_Object_Class *unit) { return dynamic_cast<Entity_Class *>(unit); }

bool Floor_Collision_Vector(Hierarchy_Object_Class *unit, int j, Vector_3D_Class &upper, Vector_3D_Class &lower)
{
    Entity_Class *e = As_Entity(unit);
    return e && e->GetFloorCollisionVector(j, upper, lower);
}

void Set_Collision_Direction(Hierarchy_Object_Class *unit, const Vector_3D_Class &direction)
{
    if (Entity_Class *e = As_Entity(unit))
        e->SetCollisionDirection(direction);
}

void Process_Collision_List(Hierarchy_Object_Class *unit, COLLISION_INFO *first)
{
    if (Entity_Class *e = As_Entity(unit))
        e->ProcessCollisionList(first);
}

double Ground_Speed(Hierarchy_Object_Class *unit)
{
    Entity_Class *e = As_Entity(unit);
    return e ? e->GetGroundSpeed() : 0.0;
}

Hierarchy_Object_Class *User_Entity() { return Global_User_Entity; }

}

void Install_Entity_Collision_Hooks()
{
    CollisionHooks.FloorCollisionVector = Floor_Collision_Vector;
    CollisionHooks.SetCollisionDirection = Set_Collision_Direction;
    CollisionHooks.ProcessCollisionList = Process_Collision_List;
    CollisionHooks.GroundSpeed = Ground_Speed;
    CollisionHooks.UserEntity = User_Entity;
    CollisionHooks.NotifyNearMiss = Entity_Near_Miss;
}

void Moving_Entity_Class::Advance_Body(const Vector_3D_Class &F, const Vector_3D_Class &T, double h, bool settle)
{
    Physics_Core.transform = Transform;
    CalculatePathForce();
    CalculateDynamics(F, T, Physics_Core, h);
    if (settle && Physics_Core.velocity.Mag() < MINIMUM_VELOCITY)
        Physics_Core.velocity = ZERO;
    Transform = Physics_Core.transform;
    Movement = Physics_Core.deltaTransform;
}

void Moving_Entity_Class::Network_Process_Animation(unsigned char, float fps)
{
    if (std::isnan(fps) || fps == networkAnimationFps)
        return;
    Set_Animation_fps(fps);
    networkAnimationFps = fps;
}
