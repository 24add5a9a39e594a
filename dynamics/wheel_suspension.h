// One wheel of a wheeled vehicle: turns the wheel's steering angle, spin
// and suspension travel into the transform its part is drawn with. The
// vehicle owns one record per wheel, fills the settings, steers it from its
// movement, and every frame sets the rotation speed, calls Simulate and
// sets the part's transform to wheelTransform x mountTransform.
#pragma once

#include "math3d/math3d.h"
#include "math3d/plane.h"

// wheelFlags bits. Of the three suspension modes the first set among
// vertical, roll and pitch (in that order) applies.
enum : int {
    WHEEL_DRIVEN = 0x1,
    WHEEL_STEERABLE = 0x2,
    WHEEL_SUSPENSION_VERTICAL = 0x4,
    WHEEL_SUSPENSION_ROLL = 0x8,
    WHEEL_SUSPENSION_PITCH = 0x10,
};

class tagWheelSuspensionClass {
public:
    Matrix_3D_Class wheelTransform;   // displacement from the rest position
    Matrix_3D_Class mountTransform;   // the part's transform at rest
    int wheelFlags = 0;
    double steerAngle = 0.0;          // radians
    double maxSteerAngle = 0.0;       // at full steering input
    double spinAngle = 0.0;           // about the axle, radians
    double spinRate = 0.0;            // of a driven wheel, radians per second
    double wheelRadius = 1.0;
    double angleAtTravel0 = 0.0;      // roll or pitch at travel 0
    double angleAtTravel1 = 0.0;      // roll or pitch at travel 1
    double travelLength = 0.0;        // full vertical travel
    double travel = 0.0;              // 0 .. 1, written by the vehicle
    Vector_3D_Class wheelVelocity{0.0, 0.0, 0.0};   // world axes, written by the vehicle

    // The vehicle's own suspension state, kept beside the wheel's pose:
    // `travel` above is the compression (0 fully extended, 1 fully
    // compressed) and `travelLength` the stroke.
    Vector_3D_Class attachPoint{0.0, 0.0, 0.0};   // body axes
    double previousTravel = 0.0;                  // last step's compression
    double springStiffness = 0.0;
    double damping = 0.0;
    Plane_Class groundPlane;                      // the ground under the wheel
    Vector_3D_Class groundPoint{0.0, 0.0, 0.0};   // world; its y the ground height
    bool groundContact = false;

    // input x maxSteerAngle on a steerable wheel, else 0.
    void SetSteerAngle(double input);
    // speed (metres per second) / radius on a driven wheel, else 0.
    void SetRotationSpeed(double speed);
    // Advances the spin and recomputes wheelTransform; `frame` is the
    // vehicle's transform.
    void Simulate(double dt, Matrix_3D_Class frame);
    Matrix_3D_Class _ComputeTransform();
    Matrix_3D_Class GetTransform() const { return wheelTransform; }
};
