// The rigid-body state of a vehicle and its one step per physics frame.
// Every physics loop ends in CalculateDynamics: the loops add up a force
// (world axes) and a torque (body axes) and hand them here. The step is a
// semi-implicit Euler step (velocity first, then position) with a diagonal
// inertia, a hard clamp on the angular velocity and two axis locks. The
// record keeps the transform, its inverse and the last step's motion
// together so that contact code can work in body axes without inverting
// matrices. Axes: world y is up; a body moves forward along its -z axis.
// Only the simulation thread steps a body.
#pragma once

#include "math3d/math3d.h"

// The downward acceleration of the force model, metres per second squared.
constexpr double PHYSICS_GRAVITATIONAL_CONSTANT = 20.0;

class vehicle_new_physics_struct {
public:
    double mass = 0.0;   // 0 or below 1e-5: no linear response
    Vector_3D_Class inertia{0.0, 0.0, 0.0};   // about the body's x, y, z axes
    Matrix_3D_Class transform;
    // The last step's rotation, its position row the last step's
    // displacement in the new body axes.
    Matrix_3D_Class deltaTransform;
    Matrix_3D_Class inverseTransform;   // kept equal to transform.Inverse()
    Vector_3D_Class velocity{0.0, 0.0, 0.0};   // world axes
    // Copy of velocity taken by the ground-speed query while in contact.
    Vector_3D_Class groundVelocity{0.0, 0.0, 0.0};
    // Added to each step's displacement but never integrated (the pull back
    // onto a followed path).
    Vector_3D_Class carriedVelocity{0.0, 0.0, 0.0};
    Vector_3D_Class angularVelocity{0.0, 0.0, 0.0};   // body axes, within -5 .. 5
    bool lockPitch = false;   // no rotation about the body's x axis
    bool lockRoll = false;    // no rotation about the body's z axis
    // Space contact, read and written by the AI's space tactics: the two
    // contact flags (first: standing on a surface, second: touching one
    // otherwise), the seconds since the last contact, and the seconds the
    // vehicle is to float free before it may cling again (1e30: until a
    // tactic says otherwise).
    bool contact[2] = {false, false};
    double contactTime = 0.0;
    double freeFlightTime = 0.0;
};

// The largest angular velocity on any body axis, radians per second.
constexpr double MAX_ANGULAR_VELOCITY = 5.0;

// One step of dt seconds (callers cap it at 0.1 s).
void CalculateDynamics(Vector_3D_Class force, Vector_3D_Class torque, vehicle_new_physics_struct &state, double dt);

// Whether a vehicle can climb a slope of `slope` (rise over run) with the
// given drive acceleration, mass, friction and grip. Downhill always can.
bool IsSlopeClimbable(double acceleration, double mass, double friction, double slope, double grip);

// A stand-alone exerciser of the step (10000 steps of 1/30 s under fixed
// force and torque, from rest at the origin with mass 1 and inertia 1);
// takes part in no frame. The state it ends in.
vehicle_new_physics_struct DynamicsTest();
