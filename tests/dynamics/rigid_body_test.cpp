#include <gtest/gtest.h>

#include <cmath>

#include "dynamics/rigid_body.h"

namespace {

const Vector_3D_Class ZERO(0.0, 0.0, 0.0);

void ExpectNear(const Vector_3D_Class &a, const Vector_3D_Class &b, double tolerance)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

void ExpectMatrixNear(const Matrix_3D_Class &a, const Matrix_3D_Class &b, double tolerance)
{
    for (int r = 0; r < 3; ++r) {
        ExpectNear(a.Row(r), b.Row(r), tolerance);
    }
    ExpectNear(a.Position(), b.Position(), tolerance);
}

// transform x inverseTransform is the identity.
void ExpectInverseKept(const vehicle_new_physics_struct &s)
{
    ExpectMatrixNear(s.transform * s.inverseTransform, Matrix_3D_Class(), 1e-9);
}

vehicle_new_physics_struct Body(double mass, const Vector_3D_Class &inertia)
{
    vehicle_new_physics_struct s;
    s.mass = mass;
    s.inertia = inertia;
    return s;
}

TEST(RigidBody, FreeFallFollowsTheParabola)
{
    vehicle_new_physics_struct s = Body(2.0, Vector_3D_Class(1, 1, 1));
    s.transform.p[1] = 100.0;
    s.velocity = Vector_3D_Class(3.0, 0.0, 0.0);
    const double g = PHYSICS_GRAVITATIONAL_CONSTANT, dt = 1.0 / 60.0;
    const int n = 120;
    for (int i = 0; i < n; ++i)
        CalculateDynamics(Vector_3D_Class(0.0, -g * s.mass, 0.0), ZERO, s, dt);
    const double t = n * dt;
    // The velocity is exact; semi-implicit Euler lands g t dt / 2 below the
    // parabola, the drift along x is exact.
    ExpectNear(s.velocity, Vector_3D_Class(3.0, -g * t, 0.0), 1e-9);
    EXPECT_NEAR(s.transform.p[1], 100.0 - 0.5 * g * t * t - 0.5 * g * t * dt, 1e-9);
    EXPECT_NEAR(s.transform.p[1], 100.0 - 0.5 * g * t * t, g * t * dt);
    EXPECT_NEAR(s.transform.p[0], 3.0 * t, 1e-9);
    // No torque: the body does not turn; the last step's displacement is
    // in body axes, which are the world's.
    ExpectMatrixNear(s.deltaTransform, Matrix_3D_Class(0, 0, 0, dt * s.velocity), 1e-12);
    ExpectInverseKept(s);
}

TEST(RigidBody, BodyAtRestOnAPlaneStaysPut)
{
    vehicle_new_physics_struct s = Body(5.0, Vector_3D_Class(2, 3, 4));
    s.transform = Matrix_3D_Class(0.3, 0.0, 0.0, Vector_3D_Class(1.0, 2.0, 3.0));
    s.inverseTransform = s.transform.Inverse();
    const Matrix_3D_Class start = s.transform;
    const double weight = PHYSICS_GRAVITATIONAL_CONSTANT * s.mass;
    for (int i = 0; i < 300; ++i)
        // Gravity and the plane's normal force cancel.
        CalculateDynamics(Vector_3D_Class(0.0, -weight, 0.0) + Vector_3D_Class(0.0, weight, 0.0), ZERO, s, 1.0 / 30.0);
    ExpectMatrixNear(s.transform, start, 1e-12);
    ExpectNear(s.velocity, ZERO, 1e-12);
    ExpectNear(s.angularVelocity, ZERO, 1e-12);
    ExpectMatrixNear(s.deltaTransform, Matrix_3D_Class(), 0.0);
    ExpectInverseKept(s);
}

TEST(RigidBody, RotationWithoutTorqueKeepsItsRate)
{
    vehicle_new_physics_struct s = Body(1.0, Vector_3D_Class(1, 2, 3));
    s.angularVelocity = Vector_3D_Class(0.0, 1.5, 0.0);
    const double dt = 0.02;
    for (int i = 0; i < 100; ++i)
        CalculateDynamics(ZERO, ZERO, s, dt);
    // A steady yaw turns the body by rate x time about its up axis.
    ExpectNear(s.angularVelocity, Vector_3D_Class(0.0, 1.5, 0.0), 0.0);
    ExpectMatrixNear(s.transform, Matrix_3D_Class(1.5 * 100 * dt, 0.0, 0.0, ZERO), 1e-9);
    ExpectMatrixNear(s.deltaTransform, Matrix_3D_Class(1.5 * dt, 0.0, 0.0, ZERO), 1e-12);
    ExpectInverseKept(s);

    // About a tilted axis the rotation still acts in body axes: a pitch
    // rate on a yawed body keeps the body's side axis where it was.
    vehicle_new_physics_struct p = Body(1.0, Vector_3D_Class(1, 1, 1));
    p.transform = Matrix_3D_Class(0.7, 0.0, 0.0, ZERO);
    const Vector_3D_Class side = p.transform.Row(0);
    p.angularVelocity = Vector_3D_Class(0.8, 0.0, 0.0);
    for (int i = 0; i < 50; ++i)
        CalculateDynamics(ZERO, ZERO, p, dt);
    ExpectNear(p.transform.Row(0), side, 1e-9);
    EXPECT_NEAR(p.transform.Row(1).Dot_Product(Vector_3D_Class(0, 1, 0)), std::cos(0.8 * 50 * dt), 1e-9);
    ExpectInverseKept(p);
}

TEST(RigidBody, ConstantTorqueSpinsUpLinearly)
{
    vehicle_new_physics_struct s = Body(1.0, Vector_3D_Class(2.0, 4.0, 8.0));
    for (int i = 0; i < 10; ++i)
        CalculateDynamics(ZERO, Vector_3D_Class(1.0, 2.0, 4.0), s, 0.1);
    ExpectNear(s.angularVelocity, Vector_3D_Class(0.5, 0.5, 0.5), 1e-12);
}

TEST(RigidBody, MasslessBodyIgnoresForceButCarriesItsPathPull)
{
    for (double mass : {0.0, 1e-6}) {
        vehicle_new_physics_struct s = Body(mass, Vector_3D_Class(1, 1, 1));
        s.carriedVelocity = Vector_3D_Class(2.0, 0.0, -1.0);
        CalculateDynamics(Vector_3D_Class(100.0, 100.0, 100.0), ZERO, s, 0.5);
        ExpectNear(s.velocity, ZERO, 0.0);
        ExpectNear(s.transform.Position(), Vector_3D_Class(1.0, 0.0, -0.5), 1e-12);
        // The carried velocity is never integrated.
        ExpectNear(s.carriedVelocity, Vector_3D_Class(2.0, 0.0, -1.0), 0.0);
    }
}

TEST(RigidBody, ZeroInertiaAxisKeepsItsRate)
{
    vehicle_new_physics_struct s = Body(1.0, Vector_3D_Class(0.0, 1.0, 1.0));
    s.angularVelocity = Vector_3D_Class(0.25, 0.0, 0.0);
    CalculateDynamics(ZERO, Vector_3D_Class(50.0, 0.0, 0.0), s, 0.1);
    EXPECT_DOUBLE_EQ(s.angularVelocity.x, 0.25);
}

TEST(RigidBody, AngularVelocityIsClampedThenLocked)
{
    vehicle_new_physics_struct s = Body(1.0, Vector_3D_Class(1, 1, 1));
    CalculateDynamics(ZERO, Vector_3D_Class(1000.0, -1000.0, 3.0), s, 0.1);
    ExpectNear(s.angularVelocity, Vector_3D_Class(5.0, -5.0, 0.3), 1e-12);

    vehicle_new_physics_struct locked = Body(1.0, Vector_3D_Class(1, 1, 1));
    locked.lockPitch = locked.lockRoll = true;
    locked.angularVelocity = Vector_3D_Class(2.0, 0.0, -2.0);
    CalculateDynamics(ZERO, Vector_3D_Class(30.0, 10.0, 30.0), locked, 0.1);
    ExpectNear(locked.angularVelocity, Vector_3D_Class(0.0, 1.0, 0.0), 1e-12);
    // Only yaw remains: the up axis stays up.
    ExpectNear(locked.transform.Row(1), Vector_3D_Class(0, 1, 0), 1e-12);
}

TEST(RigidBody, DeltaTransformHoldsTheStepInNewBodyAxes)
{
    vehicle_new_physics_struct s = Body(1.0, Vector_3D_Class(1, 1, 1));
    s.velocity = Vector_3D_Class(0.0, 0.0, -4.0);
    s.angularVelocity = Vector_3D_Class(0.0, 2.0, 0.0);
    CalculateDynamics(ZERO, ZERO, s, 0.25);
    const Vector_3D_Class d(0.0, 0.0, -1.0);
    ExpectNear(s.deltaTransform.Position(), s.transform.Unrotate_Vector(d), 1e-12);
    // Back into the world the body-axes displacement is the step's motion.
    ExpectNear(s.transform.Rotate_Vector(s.deltaTransform.Position()), d, 1e-12);
}

TEST(RigidBody, SlopeClimbing)
{
    struct Case {
        double acceleration, mass, friction, slope, grip;
        bool climbable;
    } cases[] = {
        {10.0, 1.0, 1.0, 0.0, 1.0, true},     // flat ground with traction
        {10.0, 0.0, 1.0, 0.0, 1.0, false},    // no mass, nothing available
        {0.0, 1.0, 0.0, 0.0, 0.0, false},     // no traction at all
        {0.0, 1.0, 0.0, -1.0, 0.0, true},     // downhill always
        // needed 2.4 x 20 x 0.25 = 12 (up to rounding)
        {13.0, 1.0, 1.0, 0.5, 1.0, true},
        {11.0, 1.0, 1.0, 0.5, 1.0, false},
        // grip limits: 20 x 0.5 = 10 available
        {100.0, 1.0, 0.5, 0.5, 1.0, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsSlopeClimbable(c.acceleration, c.mass, c.friction, c.slope, c.grip), c.climbable)
            << c.acceleration << " " << c.mass << " " << c.friction << " " << c.slope << " " << c.grip;
}

// The exerciser's 10000 steps of 1/30 s from rest under the force
// (0, -G, 1) and the torque (0.1, 0.2, 0.3), mass and inertia 1: the
// velocity grows by the force each second, the position by the sum of the
// velocities (semi-implicit: n (n + 1) / 2 steps' worth), the spin reaches
// its bound on every axis, and the frame stays a rotation with its inverse.
TEST(RigidBody, ExerciserRuns)
{
    const vehicle_new_physics_struct s = DynamicsTest();
    const double n = 10000, dt = 1.0 / 30.0;
    const Vector_3D_Class force(0.0, -PHYSICS_GRAVITATIONAL_CONSTANT, 1.0);
    ExpectNear(s.velocity, (n * dt) * force, 1e-6);
    ExpectNear(s.transform.Position(), (dt * dt * n * (n + 1) / 2) * force, 1e-3);
    ExpectNear(s.angularVelocity, Vector_3D_Class(5.0, 5.0, 5.0), 0.0);
    EXPECT_EQ(s.mass, 1.0);
    for (int r = 0; r < 3; ++r)
        EXPECT_NEAR(s.transform.Row(r).Mag(), 1.0, 1e-9) << r;
    ExpectInverseKept(s);
    // The last step's displacement, in body axes: as long as one step of
    // the final velocity.
    EXPECT_NEAR(s.deltaTransform.Position().Mag(), s.velocity.Mag() * dt, 1e-6);
}

}
