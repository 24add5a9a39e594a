/*
 * Steps a vehicle's physics state and judges whether a slope can be climbed. CalculateDynamics
 * takes a world-axis force and a body-axis torque, updates velocity and position, then spin and
 * orientation, and last the inverse and per-step transforms derived from them. It adds no gravity
 * itself, so the caller includes it in the force, as DynamicsTest does.
 */
#include "dynamics/rigid_body.h"

#include <algorithm>
#include <cmath>

namespace {

// Mass or inertia at or below this takes no acceleration, but existing motion goes on.
constexpr double MIN_RESPONSE = 1e-5;

}

void CalculateDynamics(Vector_3D_Class force, Vector_3D_Class torque, vehicle_new_physics_struct &state, double dt)
{
    Vector_3D_Class acceleration(0.0, 0.0, 0.0);
    if (state.mass > MIN_RESPONSE)
        acceleration = (1.0 / state.mass) * force;
    state.velocity += dt * acceleration;

    // Semi-implicit: the position moves with the velocity just updated.
    Vector_3D_Class displacement = dt * (state.velocity + state.carriedVelocity);
    state.transform.p[0] += displacement.x;
    state.transform.p[1] += displacement.y;
    state.transform.p[2] += displacement.z;

    // Diagonal inertia and no gyroscopic term: each axis on its own.
    const double *moment[3] = {&torque.x, &torque.y, &torque.z};
    const double *inertia[3] = {&state.inertia.x, &state.inertia.y, &state.inertia.z};
    double *spin[3] = {&state.angularVelocity.x, &state.angularVelocity.y, &state.angularVelocity.z};
    for (int i = 0; i < 3; ++i) {
        // Torque 2 on inertia 4 for 0.1 s adds 0.05 to the spin.
        if (*inertia[i] > MIN_RESPONSE)
            *spin[i] += dt * (*moment[i] / *inertia[i]);
        // The clamp comes before the locks.
        if (*spin[i] > MAX_ANGULAR_VELOCITY)
            *spin[i] = MAX_ANGULAR_VELOCITY;
        if (*spin[i] < -MAX_ANGULAR_VELOCITY)
            *spin[i] = -MAX_ANGULAR_VELOCITY;
    }
    // Clearing the stored spin before the rotation is built keeps a locked axis from turning now
    // or accumulating spin.
    if (state.lockPitch)
        state.angularVelocity.x = 0.0;
    if (state.lockRoll)
        state.angularVelocity.z = 0.0;

    // The step's rotation acts in body axes: applied before the transform.
    Matrix_3D_Class rotation(dt * state.angularVelocity.y, dt * state.angularVelocity.x, dt * state.angularVelocity.z,
                             Vector_3D_Class(0.0, 0.0, 0.0));
    Vector_3D_Class position = state.transform.Position();
    state.transform = rotation * state.transform;
    state.transform.p[0] = position.x;
    state.transform.p[1] = position.y;
    state.transform.p[2] = position.z;
    state.inverseTransform = state.transform.Inverse();

    // The transform has already been turned by this step, so the displacement comes out in the new
    // body axes.
    Vector_3D_Class bodyDisplacement = state.transform.Unrotate_Vector(displacement);
    state.deltaTransform = rotation;
    state.deltaTransform.p[0] = bodyDisplacement.x;
    state.deltaTransform.p[1] = bodyDisplacement.y;
    state.deltaTransform.p[2] = bodyDisplacement.z;
}

bool IsSlopeClimbable(double acceleration, double mass, double friction, double slope, double grip)
{
    const double g = PHYSICS_GRAVITATIONAL_CONSTANT;
    double available = std::min(acceleration * mass, mass * g * friction * grip);
    double root = std::sqrt(1.0 + slope * slope);
    double cosine = 1.0;
    double sine = slope;
    if (root != 0.0) {
        cosine = NORMALIZE_LENGTH / root;
        sine = slope * cosine;
    }
    // The cosines cancel, leaving 2.4 * mass * g * slope * |slope|: a slope of 0.5 needs 0.6 of
    // the weight, so friction * grip must exceed 0.6. fabs preserves the sign, making the need
    // negative downhill.
    double needed = 1.2 * (2.0 / (cosine * cosine)) * mass * g * sine * std::fabs(sine);
    return needed < available;
}

vehicle_new_physics_struct DynamicsTest()
{
    vehicle_new_physics_struct state;
    state.mass = 1.0;
    state.inertia = Vector_3D_Class(1.0, 1.0, 1.0);
    const Vector_3D_Class force(0.0, -PHYSICS_GRAVITATIONAL_CONSTANT, 1.0);
    const Vector_3D_Class torque(0.1, 0.2, 0.3);
    for (int i = 0; i < 10000; ++i)
        CalculateDynamics(force, torque, state, 1.0 / 30.0);
    return state;
}
