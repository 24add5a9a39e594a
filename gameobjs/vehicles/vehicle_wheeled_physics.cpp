// The wheeled vehicle's frame: its physics step with the suspension, the
// wheels drawn on the model, the aiming joints and the idle head-scan.
#include <algorithm>
#include <cmath>

#include "aisystem/brain/ailib.h"
#include "aisystem/brain/brain.h"
#include "aisystem/squad/squad.h"
#include "gameobjs/entity/lock_warning.h"
#include "gameobjs/vehicles/universal_joint.h"
#include "gameobjs/vehicles/vehicle_ground.h"
#include "gameobjs/weapons/weapon.h"
#include "terrain/terrain.h"
#include "util/processor.h"
#include "util/sim_random.h"

namespace {

const Vector_3D_Class WHEELED_ZERO(0.0, 0.0, 0.0);
// The wheeled step is never longer than a fifteenth of a second.
constexpr double WHEELED_LONGEST_STEP = 1.0 / 15.0;
constexpr double WHEELED_INPUT_ZERO = 1e-5;
constexpr double WHEELED_STEER_DEAD = 0.05;
// The AI aims the guns only at targets within this distance.
constexpr double WHEELED_AIM_REACH = 300.0;
constexpr double WHEELED_SCAN_REST = 1e-5;
// rand() scaled to a heading of up to pi, and to a pause of 0 .. 3 s.
constexpr double WHEELED_SCAN_HEADING_PER_DRAW = 1.4629180782767564e-9;
constexpr double WHEELED_SCAN_PAUSE_PER_DRAW = 4.656612875245797e-10;
constexpr double WHEELED_SCAN_PAUSE_SPREAD = 3.0, WHEELED_SCAN_PAUSE_BASE = 0.5;
// Reticles that lock on a unit rather than a point.
constexpr uint16_t WHEELED_LOCKING_RETICLE = 3, WHEELED_MORTAR_RETICLE = 4;

// Moves `angle` toward `target` by at most `step`; false when it was there.
bool Wheeled_Scan_Toward(float &angle, float target, double step)
{
    const double gap = std::fabs(target - angle);
    if (gap <= WHEELED_SCAN_REST)
        return false;
    if (gap > step)
        angle = static_cast<float>(angle + step * fsign(target));
    else
        angle = target;
    return true;
}

}   // namespace

void Wheel_Vehicle_Class::Simulate(double dt)
{
    // Its own frame step in place of the entity's: the lock warning too.
    Renew_Lock_Warning(*this);
    Sleep(CheckForSleepState());
    collisionDirectionSet = 0;
    if (IsSleeping())
        return;
    maxTurnStep = static_cast<float>(dt * aiSteering);
    MainPhysicsLoop(dt);
    if (brain)
        brain->Simulate(Transform, dt);
    if (Get_Sibling())
        Get_Sibling()->Simulate(dt);
    CPath *path = brain ? brain->path : nullptr;
    // Along a recorded path the wheels turn at the path's pace.
    const float speed = usePathSpeed && path ? path->max_speed : static_cast<float>(GetGroundSpeed());
    for (int i = 0; i < VEHICLE_WHEELS; ++i) {
        tagWheelSuspensionClass &w = wheels[i];
        w.wheelVelocity = Physics_Core.velocity;
        w.SetRotationSpeed(speed);
        w.Simulate(dt, Transform);
        CalculateWheelMovement(&w, wheelNodes[i]);
    }
    CreateMovementParticles();
    Scan(dt);
    SimulateFireWeapon(dt);
    SimulateMovingParts(dt);
}

void Wheel_Vehicle_Class::PostSimulate(double dt)
{
    if (!IsSleeping()) {
        if (brain && !remote)
            brain->PostSimulate(Transform, dt);
        if (!userControlled && !remote && brain && brain->auto_aim && brain->weapons_target) {
            Vector_3D_Class here = Transform.Position();
            Vector_3D_Class there = brain->weapons_target->Get_Transform()->Position();
            if (AILIB_quick_distance3D(here, there) < WHEELED_AIM_REACH)
                Aim();
        }
        if (Get_Child())
            Get_Child()->PostSimulate(dt);
        if (Get_Sibling())
            Get_Sibling()->PostSimulate(dt);
    }
    if (positionLocked) {
        Transform.p[0] = lockedPosition.x;
        Transform.p[2] = lockedPosition.z;
    }
}

void Wheel_Vehicle_Class::CalculateWheelMovement(tagWheelSuspensionClass *wheel, Hierarchy_Object_Class *node)
{
    if (node)
        *node->Get_Transform() = wheel->wheelTransform * wheel->mountTransform;
}

void Wheel_Vehicle_Class::Compute_Movement(float steer, float throttle)
{
    turnInput = steer * steering;
    stickTurn = steer;
    stickThrottle = throttle;
    for (int i = 0; i < VEHICLE_WHEELS; ++i)
        wheels[i].SetSteerAngle(i == WHEEL_FR || i == WHEEL_FL ? steer : -steer);
}

double Wheel_Vehicle_Class::GetGroundSpeed()
{
    Physics_Core.groundVelocity = Physics_Core.velocity;
    groundSpeed = -Physics_Core.velocity.Dot_Product(Transform.Row(2));
    return groundSpeed;
}

void Wheel_Vehicle_Class::ExecutePointTurn(double angle)
{
    const Matrix_3D_Class turn(angle, 0.0, 0.0, WHEELED_ZERO);
    const Matrix_3D_Class turned = turn * Transform;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            Transform.m[r][c] = turned.m[r][c];
    Physics_Core.transform = Transform;
    Physics_Core.inverseTransform = Transform.Inverse();
}

Matrix_3D_Class Wheel_Vehicle_Class::GetEyePoint()
{
    return eyeNode ? Find_Parent_Transform(eyeNode, nullptr) : Transform;
}

// --- Physics step -----------------------------------------------------------

void Wheel_Vehicle_Class::MainPhysicsLoop(double dt)
{
    const double h = std::min(dt, WHEELED_LONGEST_STEP);
    Physics_Core.lockPitch = Physics_Core.lockRoll = false;
    Vector_3D_Class F = WHEELED_ZERO, T = WHEELED_ZERO, f, t;

    CalculateControlForces(f, t, stickTurn, stickThrottle, h);
    F += f;
    T += t;
    CalculateMechanicalDragForce(f, h);
    F += f;
    CalculateSideslipForces(f, t);
    F += f;
    T += t;
    CalculateMaxHorizontalForce(F, t);
    F = Transform.Rotate_Vector(F);
    CalculateGravitationalForces(f);
    F += f;
    CalculateGroundContactForces(f);
    F += Transform.Rotate_Vector(f);
    CalculateSuspensionForces(f, t, h);
    F += f;
    if (wheelNodes[WHEEL_FR] && wheelNodes[WHEEL_FL] && wheelNodes[WHEEL_BR] && wheelNodes[WHEEL_BL]) {
        T += t;
    } else {
        // Without its four corners the body is held upright on the floor.
        surfaceContact = true;
        CalculateStabilizingForces(t, groundPlane.Normal);
        T += t;
    }
    CalculateAngularDampingForces(t);
    T += t;
    CalculateAerodynamicForces(f, t, h);
    F += f;
    CalculateCollisionForces(f, t, h);
    F += Transform.Rotate_Vector(f);

    // Idle controls let the drift settle.
    Advance_Body(F, T, h, std::fabs(stickTurn) < WHEELED_INPUT_ZERO && std::fabs(stickThrottle) < WHEELED_INPUT_ZERO);
    SetCollisionTestPoints();
}

void Wheel_Vehicle_Class::CalculateControlForces(Vector_3D_Class &force, Vector_3D_Class &torque, double steer,
                                                 double throttle, double)
{
    force = torque = WHEELED_ZERO;
    const double s = std::clamp(steer, -1.0, 1.0);
    const double u = std::clamp(throttle, -1.0, 1.0);
    const double M = manoeuvrability;
    force.z = (5.0 * M + 20.0) * Physics_Core.mass * u;
    // The wheels turn the body only as it rolls: in proportion to its
    // forward speed, the other way round when it backs.
    if (std::fabs(steer) > WHEELED_STEER_DEAD && maxSpeed > 0.0f)
        torque.y = s * (GetGroundSpeed() / maxSpeed) * (3.0 * M + 20.0) * Physics_Core.inertia.y;
    turnInput = static_cast<float>(s * steering);
}

void Wheel_Vehicle_Class::CalculateGroundContactForces(Vector_3D_Class &force)
{
    force = WHEELED_ZERO;
    groundHeight = FindFloor_Ex(Physics_Core.transform.p[0], Physics_Core.transform.p[1],
                                Physics_Core.transform.p[2], groundPlane);
    if (groundPenetration <= 0.0)
        return;
    Suspension_Land(Transform, Physics_Core.velocity, groundPenetration, landingSeverity);
    groundContact = true;
}

void Wheel_Vehicle_Class::CalculateSuspensionForces(Vector_3D_Class &force, Vector_3D_Class &torque, double h)
{
    force = torque = WHEELED_ZERO;
    groundPenetration = 0.0;
    Vector_3D_Class f, t;
    for (int i : {WHEEL_FR, WHEEL_FL, WHEEL_MR, WHEEL_ML, WHEEL_BR, WHEEL_BL}) {
        // Middle wheels take part only when the model shows them.
        if ((i == WHEEL_MR || i == WHEEL_ML) && !wheelNodes[i])
            continue;
        CalculateSuspensionForce(f, t, wheels[i], h);
        force += f;
    }
    const tagWheelSuspensionClass &fr = wheels[WHEEL_FR], &fl = wheels[WHEEL_FL];
    const tagWheelSuspensionClass &br = wheels[WHEEL_BR], &bl = wheels[WHEEL_BL];
    groundPlane.Normal = 0.25 * (fr.groundPlane.Normal + fl.groundPlane.Normal + br.groundPlane.Normal +
                                 bl.groundPlane.Normal);
    groundPlane.D = 0.0;
    groundContact = fr.groundContact || fl.groundContact || br.groundContact || bl.groundContact;
    // The corners' compressions pitch and roll the body toward the ground:
    // front against back, and right against left, so that the lower, more
    // compressed side is lifted (as the mount's legs do). Left against right
    // rolled a tilted car onto its roof within half a second.
    const double K = stabilizing;
    const Vector_3D_Class &I = Physics_Core.inertia;
    torque.x = K * I.x * (-fr.travel - fl.travel + br.travel + bl.travel);
    torque.z = K * I.z * (fr.travel - fl.travel + br.travel - bl.travel);
}

void Wheel_Vehicle_Class::CalculateSuspensionForce(Vector_3D_Class &force, Vector_3D_Class &torque,
                                                   tagWheelSuspensionClass &wheel, double h)
{
    CalculateSuspensionCompression(wheel);
    force = Suspension_Push(wheel, Physics_Core.mass, h);
    torque = WHEELED_ZERO;
}

void Wheel_Vehicle_Class::CalculateSuspensionCompression(tagWheelSuspensionClass &wheel)
{
    Suspension_Compress(wheel, Transform, groundPenetration);
}

void Wheel_Vehicle_Class::CalculateTranslationalDampingForces(Vector_3D_Class &force)
{
    force = Vector_3D_Class(0.0, -Physics_Core.mass * Physics_Core.velocity.y, 0.0);
}

// --- Aiming -----------------------------------------------------------------

void Wheel_Vehicle_Class::Aim()
{
    if (brain && brain->weapons_target)
        Aim(brain->weapons_target);
}

void Wheel_Vehicle_Class::Aim(Entity_Class *target)
{
    if (!target)
        return;
    leadingVector = Vehicle_Aim_Point(*this, target);
    Aim(leadingVector);
}

void Wheel_Vehicle_Class::Aim(Vector_3D_Class point)
{
    for (Vehicle_Aiming_Pair *pair : aimingPairs)
        if (pair) {
            pair->x->Set_Target(point);
            pair->y->Set_Target(point);
        }
    if (weaponAmount == 0 || !weaponRack || activeWeapon < 1 || activeWeapon > WEAPON_RACK_SLOTS)
        return;
    CWeapon *weapon = weaponRack[activeWeapon - 1];
    if (!weapon)
        return;
    const uint16_t reticle = weapon->GetReticleType();
    if (reticle == WHEELED_LOCKING_RETICLE || reticle == WHEELED_MORTAR_RETICLE) {
        // A locking weapon follows the unit itself, not a point by it.
        if (brain && brain->weapons_target) {
            weapon->SetActiveTarget(static_cast<Network_Object_Class *>(brain->weapons_target));
            return;
        }
        weapon->SetActiveTarget(static_cast<Network_Object_Class *>(nullptr));
    }
    weapon->SetActiveTarget(point);
}

void Wheel_Vehicle_Class::Scan(double dt)
{
    if (remote || !brain || brain->IsEngaged() || brain->weapons_target || !brain->auto_scan)
        return;
    Vehicle_Aiming_Pair *pair = nullptr;
    for (Vehicle_Aiming_Pair *p : aimingPairs)
        if (p && !pair)
            pair = p;
    if (!pair)
        return;
    if (scanTimer > WHEELED_SCAN_REST) {
        scanTimer -= static_cast<float>(dt);
        if (scanTimer > WHEELED_SCAN_REST)
            return;
        // Time is up: the next heading, on the other side of the last one.
        scanTargetA = static_cast<float>(Sim_Random() * WHEELED_SCAN_HEADING_PER_DRAW * -fsign(scanTargetA));
    }
    const double step = dt * scanRate;
    const bool turningA = Wheeled_Scan_Toward(scanAngleA, scanTargetA, step);
    const bool turningB = Wheeled_Scan_Toward(scanAngleB, scanTargetB, step);
    if (!turningA && !turningB)
        scanTimer = static_cast<float>(Sim_Random() * WHEELED_SCAN_PAUSE_PER_DRAW * WHEELED_SCAN_PAUSE_SPREAD +
                                       WHEELED_SCAN_PAUSE_BASE);
    pair->x->Set_Orientation(scanAngleB, 0.0f);
    pair->y->Set_Orientation(0.0f, scanAngleA);
}
