// The wheeled vehicle's body: its mass and force figures from its model
// and definition, its wheels found on the model, its aiming joints, and
// what teleporting and dying do to them.
#include <algorithm>
#include <cstdio>
#include <string>

#include "gameobjs/vehicles/universal_joint.h"
#include "gameobjs/vehicles/vehicle_ground.h"
#include "render/mesh.h"
#include "sound/jukebox.h"

namespace {

// Find_Wheels uses one index for this table and for wheels and wheelNodes, so the names must stay
// in the order of the WHEEL_ indices.
const char *const WHEEL_NODE_NAMES[VEHICLE_WHEELS] = {"fr", "fl", "mr", "ml", "br", "bl"};
constexpr double WHEEL_MAX_STEER = 0.26179935;   // 15 degrees
constexpr double WHEEL_SWING = 0.3490658;        // 20 degrees
// Applies only to wheels found on the model; a wheel without a node keeps a radius of 0.2 of the
// body's, however small.
constexpr double WHEEL_SMALLEST_RADIUS = 0.75;
// A wheel's stroke per point of manoeuvrability (plus 7), per unit of radius.
constexpr double WHEEL_TRAVEL_SHARE = 0.2;
constexpr double WHEEL_TRAVEL_BASE = 7.0;
// With a middle wheel a side's weight spreads over three springs.
constexpr double WHEEL_SIX_STIFFNESS = 2.0 / 3.0;
constexpr float WHEEL_JOINT_STEP = 10.0f;
// Radians: the x joint pitches from -3 to 90 degrees and has no yaw, the y joint from -60 to 3
// degrees with yaw in effect unlimited.
constexpr float WHEEL_X_PITCH_MIN = -0.05235987f, WHEEL_X_PITCH_MAX = 1.5707961f;
constexpr float WHEEL_Y_PITCH_MIN = -1.0471973f, WHEEL_Y_PITCH_MAX = 0.05235987f;
constexpr float WHEEL_FREE_YAW = 1e30f;
// Radians per second, a quarter turn: Scan multiplies it by the frame time to get its step.
constexpr float WHEEL_SCAN_RATE = 1.5707964f;
constexpr float WHEEL_SCAN_FIRST_WAIT = 5.0f;

bool Wheel_Is_Right(int i) { return i == WHEEL_FR || i == WHEEL_MR || i == WHEEL_BR; }
bool Wheel_Is_Front(int i) { return i == WHEEL_FR || i == WHEEL_FL; }

}   // namespace

Wheel_Vehicle_Class::Wheel_Vehicle_Class(char *name, bool userControlled, char *definition, char **weapons)
    : Moving_Entity_Class(name, userControlled, definition, weapons), eyeNode(nullptr), scanRate(WHEEL_SCAN_RATE),
      scanTargetA(0.0f), scanTargetB(0.0f), scanAngleA(0.0f), scanAngleB(0.0f), scanTimer(WHEEL_SCAN_FIRST_WAIT),
      groundPenetration(0.0), landingSeverity(0.0)
{
    for (Hierarchy_Object_Class *&node : wheelNodes)
        node = nullptr;
    // Build_Aiming_Joints skips a slot whose nodes are missing and leaves it untouched, so the
    // slots must be null before Build_Body runs; otherwise Release_Aiming_Joints would follow a
    // wild pointer.
    for (Vehicle_Aiming_Pair *&pair : aimingPairs)
        pair = nullptr;
    Build_Body();
}

Wheel_Vehicle_Class::~Wheel_Vehicle_Class()
{
    if (motorSound && JukeBox)
        JukeBox->Stop(motorSound);
    Release_Aiming_Joints();
    KillMovementParticles();
}

// The order matters: the physics struct is replaced first, then given its mass, because
// Find_Wheels derives the spring stiffness from that mass.
void Wheel_Vehicle_Class::Build_Body()
{
    SetMobil(true);
    const double r = Vehicle_Body_Radius(*this);
    const double M = manoeuvrability;
    // Mass grows with the cube of the radius: r = 2 gives a mass of 80 and inertia of 160, 160 and
    // 80.
    const double m = 10.0 * r * r * r;
    Physics_Core = vehicle_new_physics_struct();
    Physics_Core.mass = m;
    Physics_Core.inertia = Vector_3D_Class(2.0 * m, 2.0 * m, m);
    // CalculateControlForces works out 3M + 20 and 5M + 20 again from manoeuvrability instead of
    // reading these fields, so a change to either formula has to be made in both places.
    turnAcceleration = 3.0 * M + 20.0;
    forwardAcceleration = 5.0 * M + 20.0;
    mechanicalDrag = 0.75 * (5.0 * M + 20.0);
    sideslipDrag = 5.0 * M + 40.0;
    yawDamping = 30.0;
    traction = 4.0;
    aerodynamicDrag = 10.0;
    stabilizing = 30.0;
    angularDamping = Vector_3D_Class(8.0, 8.0, 8.0);
    stickTurn = stickThrottle = 0.0;
    landingSeverity = 0.0;
    Find_Wheels(r, M);
    groundPenetration = 0.0;
    floorPointCount = 0;
    if (motorSound && JukeBox)
        JukeBox->PlaySound(motorSound);
    Build_Aiming_Joints();
    // With neither node, eyeNode stays null and GetEyePoint returns the vehicle's own transform.
    eyeNode = FindBodyPart("hp1");
    if (!eyeNode)
        eyeNode = FindBodyPart("pov");
    Vehicle_Body_Rest(Physics_Core, Transform);
    groundContact = false;
}

void Wheel_Vehicle_Class::Find_Wheels(double r, double M)
{
    const double G = PHYSICS_GRAVITATIONAL_CONSTANT;
    // Half the body's weight, before any reduction for middle wheels.
    const double spring = Physics_Core.mass * G * 0.5;
    for (int i = 0; i < VEHICLE_WHEELS; ++i) {
        tagWheelSuspensionClass &w = wheels[i];
        w = tagWheelSuspensionClass();
        w.wheelFlags = WHEEL_DRIVEN | WHEEL_SUSPENSION_VERTICAL | (Wheel_Is_Front(i) ? WHEEL_STEERABLE : 0);
        w.maxSteerAngle = WHEEL_MAX_STEER;
        w.angleAtTravel0 = Wheel_Is_Right(i) ? WHEEL_SWING : -WHEEL_SWING;
        w.angleAtTravel1 = -w.angleAtTravel0;
        // Stand-by mounting for a wheel the model lacks: right is +x and front is -z. A middle
        // wheel counts as not front, so it would land on the back corner, but the suspension skips
        // middle wheels without a node.
        const double side = Wheel_Is_Right(i) ? 0.5 * r : -0.5 * r;
        const double along = Wheel_Is_Front(i) ? -0.5 * r : 0.5 * r;
        w.attachPoint = Vector_3D_Class(side, 0.0, along);
        w.wheelRadius = 0.2 * r;
        w.springStiffness = w.damping = spring;
        w.groundPlane = Plane_Class(Vector_3D_Class(0.0, 1.0, 0.0));

        Hierarchy_Object_Class *node = FindBodyPart(WHEEL_NODE_NAMES[i]);
        if (!node) {
            // A runner ("frt", ...) slides with the ground but never spins.
            node = FindBodyPart((std::string(WHEEL_NODE_NAMES[i]) + "t").c_str());
            if (node)
                w.wheelFlags &= ~WHEEL_DRIVEN;
        }
        // Null is kept on purpose: it stops the wheel being drawn, drops a middle wheel from the
        // suspension, and with any corner missing makes MainPhysicsLoop hold the body upright by
        // its stabilizing torque.
        wheelNodes[i] = node;
        if (node) {
            // The rest pose has to be saved here, since CalculateWheelMovement later overwrites
            // the node's transform with the wheel's motion times this one.
            w.mountTransform = *node->Get_Transform();
            w.attachPoint = w.mountTransform.Position();
            // The wheel's own shape, not the parts beside or below it.
            double height = 0.0;
            if (SINGLE_MESH_GEOMETRY *shape = node->Get_Geometry()) {
                Vector_3D_Class low, high;
                shape->bBox(low, high);
                height = high.y - low.y;
            }
            // A node without geometry has height 0 and so gets the smallest radius; a shape 2
            // units high gives a radius of 1.
            w.wheelRadius = std::max(0.5 * height, WHEEL_SMALLEST_RADIUS);
        }
        w.travelLength = WHEEL_TRAVEL_SHARE * (M + WHEEL_TRAVEL_BASE) * w.wheelRadius;
        // Replaces the model's height too, so each wheel is mounted half a stroke above the body's
        // origin. With M = 3 and radius 1 the stroke is 0.2 * 10 * 1 = 2 and y is 1.
        w.attachPoint.y = w.travelLength / 2.0;
    }
    // Each side is judged by itself. Three springs at two thirds add up to the same stiffness as
    // two full ones, so the side's total does not change.
    if (wheelNodes[WHEEL_MR])
        for (int i : {WHEEL_FR, WHEEL_MR, WHEEL_BR})
            wheels[i].springStiffness *= WHEEL_SIX_STIFFNESS;
    if (wheelNodes[WHEEL_ML])
        for (int i : {WHEEL_FL, WHEEL_ML, WHEEL_BL})
            wheels[i].springStiffness *= WHEEL_SIX_STIFFNESS;
}

void Wheel_Vehicle_Class::Build_Aiming_Joints()
{
    // The first pair is named "xa" and "ya", the next "xa2" and "ya2", and so on. A pair with only
    // one of its nodes is left out and its slot stays null, which Aim and Scan allow for.
    for (int k = 0; k < VEHICLE_AIMING_PAIRS; ++k) {
        char xName[8] = "xa", yName[8] = "ya";
        if (k > 0) {
            snprintf(xName, sizeof xName, "xa%d", k + 1);
            snprintf(yName, sizeof yName, "ya%d", k + 1);
        }
        Hierarchy_Object_Class *xNode = FindBodyPart(xName);
        Hierarchy_Object_Class *yNode = FindBodyPart(yName);
        if (!xNode || !yNode)
            continue;
        auto *pair = new Vehicle_Aiming_Pair;
        pair->x = new Universal_Joint_Class(xNode->Name, xNode, WHEEL_JOINT_STEP, WHEEL_JOINT_STEP);
        pair->y = new Universal_Joint_Class(yNode->Name, yNode, WHEEL_JOINT_STEP, WHEEL_JOINT_STEP);
        // The tree holds one reference of each joint, the vehicle the
        // other (released with the pair).
        pair->x->Set_Constraints(WHEEL_X_PITCH_MIN, WHEEL_X_PITCH_MAX, 0.0f, 0.0f);
        pair->y->Set_Constraints(WHEEL_Y_PITCH_MIN, WHEEL_Y_PITCH_MAX, -WHEEL_FREE_YAW, WHEEL_FREE_YAW);
        aimingPairs[k] = pair;
    }
}

// Gives up only the vehicle's reference to each joint, before the pair holding the pointers is
// deleted. Nulling the slot makes a second call harmless.
void Wheel_Vehicle_Class::Release_Aiming_Joints()
{
    for (Vehicle_Aiming_Pair *&pair : aimingPairs) {
        if (!pair)
            continue;
        pair->x->Release();
        pair->y->Release();
        delete pair;
        pair = nullptr;
    }
}

// Puts level ground through the given point under the wheel, so the suspension does not work
// against the ground of the old place. ProcessCollisionList later finds each wheel's own floor.
void Wheel_Vehicle_Class::Teleport(tagWheelSuspensionClass &wheel, Vector_3D_Class &p)
{
    wheel.groundPlane = Plane_Class(Vector_3D_Class(0.0, 1.0, 0.0));
    wheel.groundPoint = p;
}

void Wheel_Vehicle_Class::Teleport(Vector_3D_Class &position)
{
    Moving_Entity_Class::Teleport(position);
    for (tagWheelSuspensionClass &w : wheels)
        Teleport(w, position);
}

void Wheel_Vehicle_Class::Teleport(Matrix_3D_Class &transform)
{
    Moving_Entity_Class::Teleport(transform);
    Vector_3D_Class p = transform.Position();
    for (tagWheelSuspensionClass &w : wheels)
        Teleport(w, p);
}

void Wheel_Vehicle_Class::Death()
{
    KillMovementParticles();
    Entity_Class::Death();
}
