// The aircraft: its set-up from model and definition, its flight physics
// (drive, banking, the lift that holds its altitude band, righting, a
// random bobble), its floor and contacts, and its stick.
#include <algorithm>
#include <cmath>

#include "aisystem/brain/ailib.h"
#include "aisystem/brain/brain.h"
#include "aisystem/squad/squad.h"
#include "cockpit/font.h"
#include "cockpit/instruments.h"
#include "gameobjs/vehicles/universal_joint.h"
#include "gameobjs/vehicles/vehicle_flyer.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/world.h"
#include "math3d/vibration.h"
#include "render/collision_records.h"
#include "render/shadows.h"
#include "sound/jukebox.h"
#include "terrain/terrain.h"
#include "terrain/water.h"
#include "util/processor.h"
#include "util/sim_random.h"

namespace {

const Vector_3D_Class AIRCRAFT_ZERO(0.0, 0.0, 0.0);
constexpr int AIRCRAFT_KIND = 7;
constexpr double AIRCRAFT_LOWEST_ALTITUDE = 10.0;
constexpr double AIRCRAFT_WIDEST_BAND = 10.0;
constexpr double AIRCRAFT_BAND_SHARE = 0.4;
constexpr int AIRCRAFT_EXPLOSION = 4;
constexpr int AIRCRAFT_SHADOW_SIDE = 64, AIRCRAFT_SHADOW_DISTANCE_CLASS = 2;
constexpr float AIRCRAFT_MOUNT_STEP = 10.0f;
constexpr float AIRCRAFT_FREE = 1e30f;
constexpr double AIRCRAFT_HOVER_PART_RISE = 0.1;
const vibration_t AIRCRAFT_HOVER_BOB = {0.1, 360.0, 2.0, 0.0, -1.0};
constexpr float AIRCRAFT_SCAN_RATE = 1.5707963705062866f;
constexpr float AIRCRAFT_SCAN_FIRST_WAIT = 5.0f;
constexpr double AIRCRAFT_STEER_DEAD = 0.05;
// Lift that makes up for a banked or pitched craft, in weights.
constexpr double AIRCRAFT_UPRIGHT_LIMIT = 0.25;
constexpr double AIRCRAFT_TILT_LIFT = 4.0, AIRCRAFT_STEEP_LIFT = 12.0;
constexpr double AIRCRAFT_FADE_PER_RADIUS = 4.0;
constexpr double AIRCRAFT_OVERSPEED = 2.0;
constexpr double AIRCRAFT_COASTING = 0.05;
constexpr double AIRCRAFT_HOLD_ZERO = 0.00001;
constexpr double AIRCRAFT_CLIMB_LIFT = 6.0, AIRCRAFT_SINK_LIFT = 3.0, AIRCRAFT_LEAST_CLIMB = 0.3;
// One step in 32 shakes the craft, by 0.05 / dt of its manoeuvrability.
constexpr int AIRCRAFT_BOBBLE_MASK = 31;
constexpr double AIRCRAFT_BOBBLE_SCALE = 0.05;
constexpr double AIRCRAFT_HALF_DRAW = 1073741823.0;
constexpr int AIRCRAFT_MAX_CONTACTS = 19;
constexpr double AIRCRAFT_CONTACT_SPRING = 30.0, AIRCRAFT_CONTACT_DAMPING = 30.0;
constexpr double AIRCRAFT_PROBE_ABOVE = 3.0, AIRCRAFT_PROBE_BELOW = 20.0;
// A goal further round than a right angle brakes the craft.
constexpr double AIRCRAFT_BEHIND = 1.5707963705062866;
constexpr double AIRCRAFT_BRAKE = 0.93;
constexpr float AIRCRAFT_SEARCH_TURN = 0.5f, AIRCRAFT_SEARCH_THROTTLE = 0.05f;
constexpr double AIRCRAFT_NO_ESCAPE = 0.00001;

// Maps a draw of 0 to -1, 1073741823 to 0 and 2147483646 to 1.
double Aircraft_Draw() { return (Sim_Random() - AIRCRAFT_HALF_DRAW) / AIRCRAFT_HALF_DRAW; }

}   // namespace

Airborne_Vehicle_Class::Airborne_Vehicle_Class(char *name, bool userControlled, char *definition, char **weapons)
    : Moving_Entity_Class(name, userControlled, definition, weapons), weaponMount(nullptr), hoverPart(nullptr),
      hoverBob(nullptr), orderPath(nullptr)
{
    Build_Aircraft();
}

Airborne_Vehicle_Class::~Airborne_Vehicle_Class()
{
    if (weaponMount)
        weaponMount->Release();
    delete hoverBob;
    KillMovementParticles();
    Flyer_Release_Path(*this, orderPath);
}

void Airborne_Vehicle_Class::Initialize(char *name, char *definition, char **weapons)
{
    // The model is read again: the mount and the bob of the old one go.
    if (weaponMount)
        weaponMount->Release();
    // Left non-null, the pointers would keep Build_Aircraft from making new ones for the new
    // model.
    weaponMount = nullptr;
    delete hoverBob;
    hoverBob = nullptr;
    Vehicle_Reinitialize(*this, name, definition, weapons);
    Build_Aircraft();
}

// Runs at construction and again from Initialize, so the shadow, mount and bob are created only if
// absent while the physics values are set anew. Mass and inertia follow the cube of the body
// radius (R = 2 gives 800). The handling constants that use manoeuvrability are linear in it: M =
// 2 gives a forward acceleration of 6, a stabilizing of 5.5 and a vertical damping of 2.
void Airborne_Vehicle_Class::Build_Aircraft()
{
    const double R = Vehicle_Body_Radius(*this);
    if (!shadow)
        shadow = new Shadow_Geometry_Class_32(static_cast<float>(R), AIRCRAFT_SHADOW_SIDE, false,
                                              AIRCRAFT_SHADOW_DISTANCE_CLASS, nullptr);
    if (Hierarchy_Object_Class *mount = FindBodyPart("HP1"); mount && !weaponMount) {
        // A step of 10 exceeds any error the joint measures (at most 1 in pitch and about pi in
        // yaw), so its rate never holds it back; only the zero lower pitch limit does.
        weaponMount = new Universal_Joint_Class(const_cast<char *>("TY"), mount, AIRCRAFT_MOUNT_STEP,
                                                AIRCRAFT_MOUNT_STEP);
        weaponMount->Set_Constraints(-0.0f, AIRCRAFT_FREE, -AIRCRAFT_FREE, AIRCRAFT_FREE);
    }
    hoverPart = FindBodyPart("ht3");
    if (hoverPart && !hoverBob) {
        hoverPart->Get_Transform()->p[1] += AIRCRAFT_HOVER_PART_RISE * R;
        hoverBob = new CSinVibration(&AIRCRAFT_HOVER_BOB);
        hoverBob->Reset();
        hoverBob->Start();
    }
    dead = 0;
    BackupEntityStats();
    Set_bSphere();
    maxSpeed = static_cast<float>(movement1 * MOVEMENT_TO_SPEED);
    steering = Vehicle_Steering(manoeuvrability);
    turnInput = 0.0f;
    Vehicle_Fit_Sensors(*this, sensors);

    SetMobil(true);
    const double M = manoeuvrability;
    const double m = 100.0 * R * R * R;
    Physics_Core = vehicle_new_physics_struct();
    Physics_Core.mass = m;
    Physics_Core.inertia = Vector_3D_Class(m, m, m);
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
    stickTurn = stickThrottle = 0.0;
    heightAboveGround = 0.0;
    // With no height to hold, CalculateGroundContactForces gives no lift until SetDesiredAltitude
    // is given one.
    desiredAltitude = bandBottom = bandTop = 0.0;
    if (brain)
        brain->ai_control_class = AIRCRAFT_KIND;
    scan.Reset(AIRCRAFT_SCAN_RATE, AIRCRAFT_SCAN_FIRST_WAIT);
    if (motorSound && JukeBox)
        JukeBox->PlaySound(motorSound);
    Vehicle_Body_Rest(Physics_Core, Transform);
    groundContact = false;
    SetCollisionTestPoints();
}

void Airborne_Vehicle_Class::Death()
{
    if (dead)
        return;
    // Set before the explosion, so that a further call to Death returns at the test above.
    dead = 1;
    GeneralExplosion(AIRCRAFT_EXPLOSION);
    if (userControlled)
        OutsideView = true;
    Entity_Class::Death();
}

// The altitude is a height above the floor. At 20 the band is 8 either way, 12 to 28; at 50 the
// share would be 20 and is cut to 10, giving 40 to 60. Under 10 all three fields go to zero, which
// stands for no height to hold.
void Airborne_Vehicle_Class::SetDesiredAltitude(double altitude)
{
    if (altitude < AIRCRAFT_LOWEST_ALTITUDE) {
        desiredAltitude = bandBottom = bandTop = 0.0;
        return;
    }
    const double band = std::min(std::fabs(AIRCRAFT_BAND_SHARE * altitude), AIRCRAFT_WIDEST_BAND);
    desiredAltitude = altitude;
    bandBottom = altitude - band;
    bandTop = altitude + band;
}

void Airborne_Vehicle_Class::ResetEntity()
{
    Entity_Class::ResetEntity();
    lockedPosition = Transform.Position();
    Plane_Class plane;
    SetDesiredAltitude(Transform.p[1] - FindFloor_Ex(Transform.p[0], Transform.p[1], Transform.p[2], plane));
}

void Airborne_Vehicle_Class::UpdateControls(Camera_Class &, CTerrain &, double)
{
    // A positive steer yaws the craft toward its first axis, which the
    // cockpit view shows on the left, as "Steer Left" reads positive.
    Compute_Movement(Vehicle_Steer_Keys(), Vehicle_Throttle_Keys());
}

double Airborne_Vehicle_Class::GetGroundSpeed()
{
    groundSpeed = Vehicle_Forward_Speed(Physics_Core);
    return groundSpeed;
}

Matrix_3D_Class Airborne_Vehicle_Class::GetEyePoint() { return Vehicle_Gun_Eye(*this); }

bool Airborne_Vehicle_Class::QuickMove1(Vector_3D_Class &target, float speed, bool turnFirst)
{
    UnLockPosition();
    float heading = 0.0f, pitch = 0.0f;
    // Measured away from the goal because the craft drives along its -z axis, so a goal dead ahead
    // reads as heading 0.
    Vector_3D_Class away = Transform.Position() - target;
    AILIB_get_angles(Transform, away, heading, pitch, false);
    // Applied once per call and not scaled by time: ten calls in a row leave about 48 percent of
    // the velocity.
    if (std::fabs(heading) > AIRCRAFT_BEHIND)
        Physics_Core.velocity = AIRCRAFT_BRAKE * Physics_Core.velocity;
    if (turnFirst && std::fabs(heading) > maxTurnStep) {
        Compute_Movement(AIRCRAFT_SEARCH_TURN * static_cast<float>(fsign(heading)), AIRCRAFT_SEARCH_THROTTLE);
        return false;
    }
    Compute_Movement(0.0f, speed);
    ExecutePointTurn(heading);
    return true;
}

// A negative escape_time means no escape is running. The call that takes it below zero centres the
// controls once, and later calls return at the top.
void Airborne_Vehicle_Class::EscapeCollision(double dt)
{
    if (!brain || brain->escape_time < 0.0f || positionLocked)
        return;
    brain->escape_time -= static_cast<float>(dt);
    if (brain->escape_time < 0.0f) {
        Compute_Movement(0.0f, 0.0f);
        return;
    }
    // A stored direction too short to point anywhere is replaced by a random one, which stays in
    // collisionDirection for the following calls.
    if (collisionDirection.Mag() < AIRCRAFT_NO_ESCAPE)
        collisionDirection = AILIB_random_vector(1.0, -3.14159265, 3.14159265);
    Vector_3D_Class point = Transform.Position() + collisionDirection;
    QuickMove3(point, -brain->GetStick(), true);
}

void Airborne_Vehicle_Class::Teleport(Vector_3D_Class &position)
{
    Moving_Entity_Class::Teleport(position);
    // The physics body carries its own transform, so it has to be set down at the new place too.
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

void Airborne_Vehicle_Class::Aim()
{
    if (brain && brain->weapons_target)
        Aim(brain->weapons_target);
}

// The aim point is kept in leadingVector, which CreateDataPacket puts into the vehicle state.
void Airborne_Vehicle_Class::Aim(Entity_Class *target)
{
    if (!target || weaponAmount == 0)
        return;
    leadingVector = Vehicle_Aim_Point(*this, target);
    Aim(&leadingVector);
}

// Aim(target) and NetworkAim both end here. The mount only stores the point and turns at its own
// next PostSimulate; it is pointed even when weaponAmount is 0.
void Airborne_Vehicle_Class::Aim(Vector_3D_Class *point)
{
    if (weaponMount)
        weaponMount->Set_Target(*point);
    if (weaponAmount != 0 && weaponRack)
        Vehicle_Aim_Weapons(*this, *point);
}

void Airborne_Vehicle_Class::NetworkAim(double x, double y, double z)
{
    Vector_3D_Class point(x, y, z);
    Aim(&point);
}

// --- Frame ----------------------------------------------------------------------

void Airborne_Vehicle_Class::Simulate(double dt)
{
    // Asleep, the craft still flies its step: falling asleep locked its
    // position, so it keeps its place and height (no drive, no contacts)
    // while it levels itself and bobbles under its lift. A dead craft is
    // not flown: its death ends in InstantDeath, which takes it out of the
    // world's passes.
    if (dead) {
        Entity_Class::Simulate(dt);
        return;
    }
    // A craft kept off the collision lists hears of no floor from the
    // collision pass: it looks the floor up itself.
    if (!(Render_Flags & OBJ_COLLISION_BIT))
        Take_Terrain_Floor();
    MainPhysicsLoop(dt);
    Entity_Class::Simulate(dt);
}

void Airborne_Vehicle_Class::PostSimulate(double dt)
{
    if (Get_Sibling())
        Get_Sibling()->PostSimulate(dt);
    if (Get_Child())
        Get_Child()->PostSimulate(dt);
    if (brain)
        brain->PostSimulate(Transform, dt);
    if (!userControlled && !remote && brain && brain->auto_aim)
        Aim();
    // Only x and z are put back; the height is left to the lift, which aims for the locked height
    // above the floor below. Locked at y = 120 over a floor at 100, the altitude is 20 and the
    // band 12 to 28.
    if (positionLocked) {
        Transform.p[0] = lockedPosition.x;
        Transform.p[2] = lockedPosition.z;
        Physics_Core.velocity = AIRCRAFT_ZERO;
        Plane_Class plane;
        SetDesiredAltitude(lockedPosition.y -
                           FindFloor_Ex(Transform.p[0], Transform.p[1], Transform.p[2], plane));
    }
}

// Forces in the craft's frame (controls, drag, sideslip) are summed first and rotated to world
// axes together; those added later are in world axes already, apart from the collision force,
// which is rotated on its own. Torques are summed without rotation, in the craft's frame. The
// controls fade by the heightAboveGround of the previous step, as CalculateGroundContactForces
// renews it only after them.
void Airborne_Vehicle_Class::MainPhysicsLoop(double dt)
{
    const double h = std::min(dt, 1.0 / MIN_PHYSICS_UPDATE_RATE);
    Physics_Core.lockPitch = Physics_Core.lockRoll = false;
    Vector_3D_Class F = AIRCRAFT_ZERO, T = AIRCRAFT_ZERO, f, t;

    if (!positionLocked) {
        CalculateControlForces(f, t, stickTurn, stickThrottle, h);
        F += f;
        T += t;
    }
    CalculateMechanicalDragForce(f, h);
    F += f;
    CalculateSideslipForces(f, t);
    F += f;
    T += t;
    F = Transform.Rotate_Vector(F);
    CalculateGravitationalForces(f);
    F += f;
    CalculateTranslationalDampingForces(f);
    F += f;
    CalculateGroundContactForces(f);
    F += f;
    CalculateStabilizingForces(t, Vector_3D_Class(0.0, 1.0, 0.0));
    T += t;
    CalculateAngularDampingForces(t);
    T += t;
    CalculateAerodynamicForces(f, t, h);
    F += f;
    if ((Sim_Random() & AIRCRAFT_BOBBLE_MASK) == 1) {
        CalculateBobbleForces(f, t, h);
        F += f;
        T += t;
    }
    if (!positionLocked) {
        CalculateCollisionForces(f, t, h);
        F += Transform.Rotate_Vector(f);
    }
    // A drift under the least speed stops, whatever the throttle.
    Advance_Body(F, T, h, true);
    SetCollisionTestPoints();
}

// With M = 2, full throttle gives a pitch torque of 3 I.x at rest and 1.5 I.x at full speed, and
// full steer a roll torque of -1.75 I.z at rest and -3.5 I.z at full speed. A steer within 0.05 of
// centre gives no torque, though turnInput is still set.
void Airborne_Vehicle_Class::CalculateControlForces(Vector_3D_Class &force, Vector_3D_Class &torque, double steer,
                                                    double throttle, double)
{
    force = torque = AIRCRAFT_ZERO;
    const double s = std::clamp(steer, -1.0, 1.0);
    const double u = std::clamp(throttle, -1.0, 1.0);
    const double M = manoeuvrability;
    const double m = Physics_Core.mass;
    const double G = PHYSICS_GRAVITATIONAL_CONSTANT;
    const Vector_3D_Class &I = Physics_Core.inertia;
    CPath *path = brain ? brain->path : nullptr;
    const double v = usePathSpeed && path ? path->max_speed : GetGroundSpeed();
    const double q = maxSpeed > 0.0f ? v / maxSpeed : 0.0;
    force.z = -forwardAcceleration * m * u;
    // The nose pitches with the throttle, less at speed.
    torque.x = u * (0.2 * (M + 3.0) + 0.5) * I.x * (2.0 - std::fabs(q));
    if (std::fabs(steer) > AIRCRAFT_STEER_DEAD) {
        // It banks into the turn, more the faster it goes.
        torque.y = turnAcceleration * I.y * s;
        torque.z = -(0.25 * (M + 3.0) + 0.5) * I.z * s * (1.0 + q);
    }
    // A tilted craft's lift is made up for, up to steep angles.
    const double c = Physics_Core.transform.m[1][1];
    // c is the cosine of the tilt: the lift is 0 at c = 1 and 4 weights at 0.5. At the 0.25 limit
    // the formula reaches 4 * 3 = 12, the steep lift, so the two cases meet without a jump.
    force.y = c > AIRCRAFT_UPRIGHT_LIMIT ? AIRCRAFT_TILT_LIFT * m * G * (1.0 / c - 1.0) : AIRCRAFT_STEEP_LIFT * m * G;
    turnInput = static_cast<float>(s * steering);
    // With no altitude held bandBottom is 0 and the fade is skipped. Otherwise the controls, tilt
    // lift included, have full strength from a quarter radius up: R = 2 and a height of 0.25 give
    // k = 0.5.
    if (bandBottom > heightAboveGround) {
        // Close to the ground the controls fade out.
        const double k = std::clamp(AIRCRAFT_FADE_PER_RADIUS * heightAboveGround / Vehicle_Body_Radius(*this), 0.0, 1.0);
        force = k * force;
        torque = k * torque;
    }
}

void Airborne_Vehicle_Class::CalculateMechanicalDragForce(Vector_3D_Class &force, double dt)
{
    force = AIRCRAFT_ZERO;
    const double v = GetGroundSpeed();
    const double q = maxSpeed > 0.0f ? v / maxSpeed : 0.0;
    // Brings the forward speed back to maxSpeed: at 50 with a maximum of 20, q is 2.5 and the
    // velocity is multiplied by 0.4. The drag below still uses the speed from before the cut.
    if (q > AIRCRAFT_OVERSPEED)
        Physics_Core.velocity = (1.0 / q) * Physics_Core.velocity;
    force.z = Vehicle_Speed_Drag(Physics_Core.mass, mechanicalDrag, v, q, std::fabs(stickThrottle) < AIRCRAFT_COASTING, dt);
}

void Airborne_Vehicle_Class::CalculateTranslationalDampingForces(Vector_3D_Class &force)
{
    force = Vector_3D_Class(0.0, -verticalDamping * Physics_Core.mass * Physics_Core.velocity.y, 0.0);
}

void Airborne_Vehicle_Class::CalculateGroundContactForces(Vector_3D_Class &force)
{
    force = AIRCRAFT_ZERO;
    surfaceContact = true;
    double h = Transform.p[1] - groundHeight;
    // At or under the floor the craft is set on it and its fall cancelled; over the band its climb
    // is cancelled instead.
    if (h <= 0.0) {
        Transform.p[1] = groundHeight;
        h = 0.0;
        if (Physics_Core.velocity.y < 0.0)
            Physics_Core.velocity.y = 0.0;
    }
    if (bandTop < h && Physics_Core.velocity.y > 0.0)
        Physics_Core.velocity.y = 0.0;
    heightAboveGround = h;
    groundContact = h < bandTop;
    if (!groundContact || desiredAltitude <= 0.0)
        return;
    // Holding 20: at 10, e is 0.5 and the lift 3 weights; at 18, e is 0.1, raised to 0.3, for 1.8
    // weights; at 24, e is -0.2 and the pull is 0.6 weights downward.
    const double e = 1.0 - h / desiredAltitude;
    const double weight = Physics_Core.mass * PHYSICS_GRAVITATIONAL_CONSTANT;
    force.y = e > AIRCRAFT_HOLD_ZERO ? AIRCRAFT_CLIMB_LIFT * weight * std::max(e, AIRCRAFT_LEAST_CLIMB)
                                     : AIRCRAFT_SINK_LIFT * weight * e;
}

void Airborne_Vehicle_Class::CalculateStabilizingForces(Vector_3D_Class &torque, Vector_3D_Class up)
{
    const Vector_3D_Class n = Physics_Core.transform.Unrotate_Vector(up);
    const Vector_3D_Class &I = Physics_Core.inertia;
    torque = Vector_3D_Class(-stabilizing * I.x * n.z, 0.0, -stabilizing * I.z * n.x);
}

// Dividing by dt makes the kick independent of the step length: force times dt over mass is 0.1 *
// (M + 3) for a draw of 1, or 0.5 at M = 2, and four times that vertically. The draws go into
// named values because the evaluation order of constructor arguments is unspecified.
void Airborne_Vehicle_Class::CalculateBobbleForces(Vector_3D_Class &force, Vector_3D_Class &torque, double dt)
{
    const double M = manoeuvrability;
    const double k = AIRCRAFT_BOBBLE_SCALE / dt;
    const double Af = 2.0 * (M + 3.0) * k * Physics_Core.mass;
    const double At = (M + 3.0) * k * Physics_Core.inertia.x;
    // Drawn in this order, so that a seeded run shakes the same way.
    const double u1 = Aircraft_Draw(), u2 = Aircraft_Draw(), u3 = Aircraft_Draw();
    const double u4 = Aircraft_Draw(), u5 = Aircraft_Draw(), u6 = Aircraft_Draw();
    force = Vector_3D_Class(Af * u1, 4.0 * Af * u2, Af * u3);
    torque = Vector_3D_Class(At * u4, At * u5, At * u6);
}

// --- Floor and contacts -----------------------------------------------------------

void Airborne_Vehicle_Class::SetCollisionTestPoints()
{
    // The ray starts above the craft, so a floor slightly over its position is still met. It is
    // laid again after each body step, since it follows the body's position.
    const Vector_3D_Class P = Physics_Core.transform.Position();
    SetFloorCollisionVector(0, P + Vector_3D_Class(0.0, AIRCRAFT_PROBE_ABOVE, 0.0),
                            P - Vector_3D_Class(0.0, AIRCRAFT_PROBE_BELOW, 0.0));
    floorPointCount = 1;
}

void Airborne_Vehicle_Class::Take_Terrain_Floor()
{
    double floor = FindFloor_Ex(Transform.p[0], Transform.p[1], Transform.p[2], groundPlane);
    // Over a lake the water is the floor: a craft without a height to hold
    // settles on it, and the height it holds is kept over it.
    const double water = GetWaterLevel();
    if (floor < water) {
        floor = water;
        groundPlane = Plane_Class(Vector_3D_Class(0.0, 1.0, 0.0));
    }
    groundPoint = Vector_3D_Class(Transform.p[0], floor, Transform.p[2]);
    groundHeight = floor;
    surfaceContact = true;
}

// The terrain or water floor is taken first as the base, and floor records in the list can only
// raise it.
void Airborne_Vehicle_Class::ProcessCollisionList(COLLISION_INFO *list)
{
    collisionCount = 0;
    Take_Terrain_Floor();
    collisionFlag = 0;
    Physics_Core.groundVelocity = AIRCRAFT_ZERO;
    for (COLLISION_INFO *c = list; c && collisionCount < AIRCRAFT_MAX_CONTACTS; c = c->next) {
        Vector_3D_Class body;
        Physics_Core.inverseTransform.Vector_Transform(&body, &c->point, 1);
        if (c->type == COLLISION_MESH && c->fraction > 0.0 && c->fraction < 1.0) {
            collisionFlag = 1;
            // Point and normal are stored in the craft's frame, which is why MainPhysicsLoop
            // rotates the collision force to world axes. A record with a fraction of 0.9 passes on
            // 0.1.
            Vehicle_Set_Contact(collision_point[collisionCount++], body,
                                Physics_Core.inverseTransform.Rotate_Vector(c->plane.Normal), 1.0 - c->fraction,
                                AIRCRAFT_CONTACT_SPRING, AIRCRAFT_CONTACT_DAMPING);
        } else if (c->type == COLLISION_FLOOR && groundPoint.y < c->point.y) {
            // The highest floor the ray meets, whatever order the collision
            // pass lists them in (a roof or a deck over the terrain), as
            // every other vehicle's floor is: the last one listed would be
            // whichever object the pass happened to test last.
            groundPoint = c->point;
            surfaceContact = true;
        }
    }
    // Written again because a record may have raised groundPoint since Take_Terrain_Floor;
    // CalculateGroundContactForces measures the height from it.
    groundHeight = groundPoint.y;
}
