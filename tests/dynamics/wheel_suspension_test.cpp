/*
 * Checks how a wheel turns steering input, speed and suspension travel into its local transform.
 * Each test sets the wheel's public fields, calls the setters where needed, advances it with
 * Simulate and then reads an angle or GetTransform. Flags, steering limit and radius have to be in
 * place before the setters run, because the setters work out their result from them at once. The
 * matrix passed to Simulate is the vehicle's orientation, which matters for a wheel that is not
 * driven.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "dynamics/wheel_suspension.h"

namespace wheel_suspension_test {

namespace {

const Vector_3D_Class ZERO(0.0, 0.0, 0.0);

// Entries are compared one by one, so angles a full turn apart count as equal. In the expected
// matrices the three leading arguments are the turns about the up axis, the side axis and the roll
// axis.
void ExpectMatrixNear(const Matrix_3D_Class &a, const Matrix_3D_Class &b, double tolerance)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << r << "," << c;
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(a.p[c], b.p[c], tolerance) << "p" << c;
}

TEST(WheelSuspension, OnlySteerableWheelsSteerAndOnlyDrivenWheelsSpin)
{
    tagWheelSuspensionClass fixed;
    fixed.maxSteerAngle = 0.5;
    fixed.SetSteerAngle(1.0);
    fixed.SetRotationSpeed(3.0);
    EXPECT_EQ(fixed.steerAngle, 0.0);
    EXPECT_EQ(fixed.spinRate, 0.0);

    tagWheelSuspensionClass front;
    front.wheelFlags = WHEEL_STEERABLE | WHEEL_DRIVEN;
    front.maxSteerAngle = 0.5;
    front.wheelRadius = 0.5;
    // The input is a fraction of maxSteerAngle: -0.6 x 0.5 = -0.3. The spin rate is speed over
    // radius: 3 / 0.5 = 6.
    front.SetSteerAngle(-0.6);
    front.SetRotationSpeed(3.0);
    EXPECT_DOUBLE_EQ(front.steerAngle, -0.3);
    EXPECT_DOUBLE_EQ(front.spinRate, 6.0);
}

TEST(WheelSuspension, DrivenWheelSpinsWithoutLimit)
{
    tagWheelSuspensionClass w;
    w.wheelFlags = WHEEL_DRIVEN;
    w.wheelRadius = 0.5;
    w.SetRotationSpeed(3.0);
    // Ten frames of 0.5 s at rate 6 give 30, so neither the frame cap nor the 0.8 stop of a free
    // wheel applies here.
    for (int i = 0; i < 10; ++i)
        w.Simulate(0.5, Matrix_3D_Class());
    EXPECT_DOUBLE_EQ(w.spinAngle, 30.0);
    // The wheel turns about its axle (its x axis).
    ExpectMatrixNear(w.GetTransform(), Matrix_3D_Class(0.0, 30.0, 0.0, ZERO), 1e-12);
}

TEST(WheelSuspension, FreeWheelRocksWithinItsLimit)
{
    tagWheelSuspensionClass w;
    w.wheelVelocity = Vector_3D_Class(0.0, 0.0, 2.0);
    w.Simulate(0.05, Matrix_3D_Class());
    EXPECT_NEAR(w.spinAngle, -0.5, 1e-12);
    // A long frame counts as a tenth of a second, and the spin stops at -0.8.
    w.Simulate(0.5, Matrix_3D_Class());
    EXPECT_NEAR(w.spinAngle, -0.8, 1e-12);

    // The velocity is taken into the vehicle's axes: a vehicle turned half
    // round sees the same world velocity backwards.
    tagWheelSuspensionClass turned;
    turned.wheelVelocity = Vector_3D_Class(0.0, 0.0, 2.0);
    // The short step keeps the angle clear of the stop: 2 x 0.01 = 0.02 units of travel turn the
    // wheel by 0.1, with the sign reversed.
    turned.Simulate(0.01, Matrix_3D_Class(M_PI, 0.0, 0.0, ZERO));
    EXPECT_NEAR(turned.spinAngle, 0.1, 1e-9);
}

TEST(WheelSuspension, SteeringTurnsTheWheelAboutItsUpAxis)
{
    tagWheelSuspensionClass w;
    w.wheelFlags = WHEEL_STEERABLE;
    w.maxSteerAngle = 0.4;
    w.SetSteerAngle(1.0);
    w.Simulate(0.1, Matrix_3D_Class());
    ExpectMatrixNear(w.GetTransform(), Matrix_3D_Class(0.4, 0.0, 0.0, ZERO), 1e-12);
}

TEST(WheelSuspension, TravelMovesRollsOrPitchesTheWheel)
{
    struct Case {
        int flags;
        double travel;
        Matrix_3D_Class expected;
    } cases[] = {
        {WHEEL_SUSPENSION_VERTICAL, 0.5, Matrix_3D_Class()},
        {WHEEL_SUSPENSION_VERTICAL, 0.0, Matrix_3D_Class(0, 0, 0, Vector_3D_Class(0, -0.4, 0))},
        {WHEEL_SUSPENSION_VERTICAL, 1.0, Matrix_3D_Class(0, 0, 0, Vector_3D_Class(0, 0.4, 0))},
        {WHEEL_SUSPENSION_ROLL, 1.0, Matrix_3D_Class(0, 0, 0.3, ZERO)},
        {WHEEL_SUSPENSION_ROLL, 0.0, Matrix_3D_Class(0, 0, -0.1, ZERO)},
        {WHEEL_SUSPENSION_PITCH, 0.5, Matrix_3D_Class(0, 0.1, 0, ZERO)},
        // Vertical travel wins over roll and pitch.
        {WHEEL_SUSPENSION_VERTICAL | WHEEL_SUSPENSION_ROLL, 0.0, Matrix_3D_Class(0, 0, 0, Vector_3D_Class(0, -0.4, 0))},
        {WHEEL_SUSPENSION_ROLL | WHEEL_SUSPENSION_PITCH, 1.0, Matrix_3D_Class(0, 0, 0.3, ZERO)},
        {0, 0.0, Matrix_3D_Class()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " travel " << c.travel);
        tagWheelSuspensionClass w;
        w.wheelFlags = c.flags;
        // Vertical offset is (travel - 0.5) x 0.8, so travel 0 gives -0.4. Roll and pitch
        // interpolate from -0.1 to 0.3, so travel 0.5 gives 0.1.
        w.travelLength = 0.8;
        w.angleAtTravel0 = -0.1;
        w.angleAtTravel1 = 0.3;
        w.travel = c.travel;
        // A zero step adds no spin, which leaves the suspension pose alone in the transform.
        w.Simulate(0.0, Matrix_3D_Class());
        ExpectMatrixNear(w.GetTransform(), c.expected, 1e-12);
    }
}

TEST(WheelSuspension, SpinThenSteerThenSuspension)
{
    tagWheelSuspensionClass w;
    w.wheelFlags = WHEEL_DRIVEN | WHEEL_STEERABLE | WHEEL_SUSPENSION_VERTICAL;
    w.maxSteerAngle = 0.5;
    w.travelLength = 1.0;
    w.travel = 1.0;
    w.SetSteerAngle(1.0);
    w.SetRotationSpeed(2.0);
    w.Simulate(0.25, Matrix_3D_Class());
    // Rotations do not commute, so a swapped spin and steer would fail. The offset comes last and
    // therefore stays straight up, at (1 - 0.5) x 1 = 0.5.
    Matrix_3D_Class expected = Matrix_3D_Class(0, 0.5, 0, ZERO) * Matrix_3D_Class(0.5, 0, 0, ZERO) *
                               Matrix_3D_Class(0, 0, 0, Vector_3D_Class(0, 0.5, 0));
    ExpectMatrixNear(w.GetTransform(), expected, 1e-12);
}

}

}  // namespace wheel_suspension_test
