/*
 * Poses one wheel from its steering, spin and suspension. The setters store an angle and a rate,
 * Simulate advances the spin angle, and _ComputeTransform combines the three motions, so a
 * setter's effect reaches wheelTransform only at the next Simulate.
 */
#include "dynamics/wheel_suspension.h"

#include <algorithm>

namespace {

// A free wheel only rocks a little with the ground sliding under it.
constexpr double FREE_SPIN_GAIN = -5.0;
constexpr double FREE_SPIN_LIMIT = 0.8;
constexpr double FREE_SPIN_MAX_STEP = 0.1;

const Vector_3D_Class WHEEL_SUSPENSION_ZERO(0.0, 0.0, 0.0);
}

void tagWheelSuspensionClass::SetSteerAngle(double input)
{
    steerAngle = (wheelFlags & WHEEL_STEERABLE) ? input * maxSteerAngle : 0.0;
}

void tagWheelSuspensionClass::SetRotationSpeed(double speed)
{
    spinRate = (wheelFlags & WHEEL_DRIVEN) ? speed / wheelRadius : 0.0;
}

void tagWheelSuspensionClass::Simulate(double dt, Matrix_3D_Class frame)
{
    if (wheelFlags & WHEEL_DRIVEN) {
        spinAngle += dt * spinRate;
    } else {
        // Reads the previous step's wheel pose, since wheelTransform is rebuilt only after this.
        Vector_3D_Class w = wheelTransform.Unrotate_Vector(frame.Unrotate_Vector(wheelVelocity));
        spinAngle += w.z * FREE_SPIN_GAIN * std::min(dt, FREE_SPIN_MAX_STEP);
        spinAngle = std::clamp(spinAngle, -FREE_SPIN_LIMIT, FREE_SPIN_LIMIT);
    }
    wheelTransform = _ComputeTransform();
}

Matrix_3D_Class tagWheelSuspensionClass::_ComputeTransform()
{
    Matrix_3D_Class steer(steerAngle, 0.0, 0.0, WHEEL_SUSPENSION_ZERO);
    Matrix_3D_Class spin(0.0, spinAngle, 0.0, WHEEL_SUSPENSION_ZERO);
    double angle = angleAtTravel1 + (angleAtTravel0 - angleAtTravel1) * (1.0 - travel);
    Matrix_3D_Class suspension;
    // Half travel is the rest height: a travelLength of 0.4 moves the wheel from -0.2 to 0.2.
    if (wheelFlags & WHEEL_SUSPENSION_VERTICAL)
        suspension.p[1] = -(0.5 - travel) * travelLength;
    else if (wheelFlags & WHEEL_SUSPENSION_ROLL)
        suspension = Matrix_3D_Class(0.0, 0.0, angle, WHEEL_SUSPENSION_ZERO);
    else if (wheelFlags & WHEEL_SUSPENSION_PITCH)
        suspension = Matrix_3D_Class(0.0, angle, 0.0, WHEEL_SUSPENSION_ZERO);
    // Points are row vectors, so the spin applies first and the steering then turns the axle.
    return spin * steer * suspension;
}
