#include <gtest/gtest.h>

#include <cmath>

#include "dynamics/principal_axes.h"
#include "math3d/quat.h"
#include "util/processor.h"

namespace {

// A body with forces and moment of our choosing (body axes).
class Driven_Body : public Principal_Axes_Inertial_Body_Class {
public:
    Driven_Body(double mass, const Vector_3D_Class &gyration)
        : Principal_Axes_Inertial_Body_Class(mass, Vector_3D_Class(0, 0, 0), gyration)
    {}
    void Apply_Forces_And_Moments(Vector_3D_Class &f, Vector_3D_Class &m, Matrix_3D_Class &, double *) override
    {
        f = Force;
        m = Moment;
    }
    // The body's angular momentum in world axes: R (I w).
    Vector_3D_Class World_Momentum()
    {
        Matrix_3D_Class r = Quaternion_Class(State[9], State[10], State[11], State[12]).Get_Matrix();
        Vector_3D_Class l(inertia.x * State[6], inertia.y * State[7], inertia.z * State[8]);
        return Vector_3D_Class(r.m[0][0] * l.x + r.m[0][1] * l.y + r.m[0][2] * l.z,
                               r.m[1][0] * l.x + r.m[1][1] * l.y + r.m[1][2] * l.z,
                               r.m[2][0] * l.x + r.m[2][1] * l.y + r.m[2][2] * l.z);
    }
    double Energy()
    {
        return 0.5 * (inertia.x * State[6] * State[6] + inertia.y * State[7] * State[7] +
                      inertia.z * State[8] * State[8]);
    }
    Vector_3D_Class Force{0, 0, 0}, Moment{0, 0, 0};
};

class Principal_Axes_Test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { init_rsqrt_table(); }
    void Run(Principal_Axes_Inertial_Body_Class &body, double seconds, double dt)
    {
        Matrix_3D_Class transform, movement;
        for (int i = 0; i < static_cast<int>(std::lround(seconds / dt)); ++i)
            body.Simulate(transform, movement, dt);
    }
};

} // namespace

TEST_F(Principal_Axes_Test, ConstructionGivesInertiaAndCoefficients)
{
    Principal_Axes_Inertial_Body_Class body(2.0, Vector_3D_Class(0, 0, 0), Vector_3D_Class(1, 2, 3));
    EXPECT_DOUBLE_EQ(body.Get_Inertia().x, 2.0);
    EXPECT_DOUBLE_EQ(body.Get_Inertia().y, 8.0);
    EXPECT_DOUBLE_EQ(body.Get_Inertia().z, 18.0);
    EXPECT_DOUBLE_EQ(body.Get_Inertial_Inv()->z, 1.0 / 18.0);
    EXPECT_DOUBLE_EQ(body.Get_Euler_Coefficients()[0], -5.0);
    EXPECT_DOUBLE_EQ(body.Get_Euler_Coefficients()[1], 2.0);
    EXPECT_DOUBLE_EQ(body.Get_Euler_Coefficients()[2], -1.0 / 3.0);
    EXPECT_DOUBLE_EQ(body.Get_State()[9], 1.0);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(body.Get_State()[i], 0.0);
}

TEST_F(Principal_Axes_Test, StateFromATransformBeforeAnyStep)
{
    Principal_Axes_Inertial_Body_Class body(1.0, Vector_3D_Class(0, 0, 0), Vector_3D_Class(1, 1, 1));
    Matrix_3D_Class m(0.3, 0.2, 0.1, Vector_3D_Class(5, 6, 7));
    Vector_3D_Class v(1, 2, 3), w(0, 0, 0);
    body.Set_State_Vector(m, v, w);
    Vector_3D_Class out;
    body.Get_State_Velocity(out);
    EXPECT_EQ(out.y, 2.0);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(body.Get_Body_Transform().m[r][c], m.m[r][c]);

    // One step without motion: the transform handed out is the one from
    // before, and it is the same after (a body at rest with no force).
    Driven_Body still(1.0, Vector_3D_Class(1, 1, 1));
    still.Set_State_Vector(m, w, w);
    Matrix_3D_Class transform, movement;
    still.Simulate(transform, movement, 0.01);
    EXPECT_EQ(transform.p[0], 5.0);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(still.Get_Body_Transform().m[r][c], m.m[r][c], 1e-6);
}

// Under the default forces a body at rest falls with 9.8 / mass, and does
// not spin.
TEST_F(Principal_Axes_Test, FreeFallMatchesTheClosedForm)
{
    Principal_Axes_Inertial_Body_Class body(2.0, Vector_3D_Class(0, 0, 0), Vector_3D_Class(1, 2, 3));
    Run(body, 1.0, 0.01);
    const double a = 9.8 / 2.0;
    EXPECT_NEAR(body.Get_State()[4], -a * 1.0, 1e-9);
    EXPECT_NEAR(body.Get_Body_Transform().p[1], -0.5 * a * 1.0, 1e-6);
    Vector_3D_Class spin;
    body.Get_State_Torque(spin);
    EXPECT_EQ(spin.x, 0.0);
    EXPECT_EQ(spin.z, 0.0);
}

// Without force a spinning body with a velocity flies straight: its body
// velocity turns so that the world velocity stays.
TEST_F(Principal_Axes_Test, SpinningBodyWithoutForceFliesStraight)
{
    Driven_Body body(1.0, Vector_3D_Class(1, 1, 1));
    Matrix_3D_Class start;
    Vector_3D_Class v(2, 0, 0), w(0, 1.5, 0);
    body.Set_State_Vector(start, v, w);
    Run(body, 2.0, 0.001);
    const Matrix_3D_Class &m = body.Get_Body_Transform();
    EXPECT_NEAR(m.p[0], 4.0, 1e-3);
    EXPECT_NEAR(m.p[1], 0.0, 1e-6);
    EXPECT_NEAR(m.p[2], 0.0, 1e-3);
}

// A constant moment about a principal axis: w = M / I t and the angle
// turned is M / (2 I) t squared.
TEST_F(Principal_Axes_Test, ConstantTorqueAboutAPrincipalAxis)
{
    Driven_Body body(2.0, Vector_3D_Class(1, 2, 3));   // Iz = 18
    body.Moment = Vector_3D_Class(0, 0, 9.0);
    Run(body, 1.0, 0.001);
    Vector_3D_Class spin;
    body.Get_State_Torque(spin);
    EXPECT_NEAR(spin.z, 0.5, 1e-9);
    EXPECT_NEAR(spin.x, 0.0, 1e-12);
    const Matrix_3D_Class &m = body.Get_Body_Transform();
    double angle = std::atan2(std::fabs(m.m[0][1]), m.m[0][0]);
    EXPECT_NEAR(angle, 0.25, 1e-3);
    EXPECT_NEAR(m.m[2][2], 1.0, 1e-9) << "the turn stays about z";
}

// Torque-free tumbling of an asymmetric body: angular momentum in world
// axes and the kinetic energy stay.
TEST_F(Principal_Axes_Test, SpinningBodyConservesAngularMomentum)
{
    Driven_Body body(1.0, Vector_3D_Class(1.0, 1.5, 2.0));
    Matrix_3D_Class start;
    Vector_3D_Class v(0, 0, 0), w(0.3, 2.0, 0.4);   // near the unstable middle axis
    body.Set_State_Vector(start, v, w);
    Vector_3D_Class l0 = body.World_Momentum();
    double e0 = body.Energy();
    Run(body, 3.0, 0.0005);
    Vector_3D_Class l = body.World_Momentum();
    double size = std::sqrt(l0.x * l0.x + l0.y * l0.y + l0.z * l0.z);
    EXPECT_NEAR(l.x, l0.x, 2e-3 * size);
    EXPECT_NEAR(l.y, l0.y, 2e-3 * size);
    EXPECT_NEAR(l.z, l0.z, 2e-3 * size);
    EXPECT_NEAR(body.Energy(), e0, 2e-3 * e0);
    Vector_3D_Class spin;
    body.Get_State_Torque(spin);
    EXPECT_GT(std::fabs(spin.x - 0.3) + std::fabs(spin.z - 0.4), 0.01) << "the body did tumble";
}

// Equal moments: no coupling, the spin stays as it was.
TEST_F(Principal_Axes_Test, EqualMomentsKeepTheSpin)
{
    Driven_Body body(1.0, Vector_3D_Class(1, 1, 1));
    Matrix_3D_Class start;
    Vector_3D_Class v(0, 0, 0), w(0.7, -0.2, 1.1);
    body.Set_State_Vector(start, v, w);
    Run(body, 1.0, 0.01);
    Vector_3D_Class spin;
    body.Get_State_Torque(spin);
    EXPECT_DOUBLE_EQ(spin.x, 0.7);
    EXPECT_DOUBLE_EQ(spin.y, -0.2);
    EXPECT_DOUBLE_EQ(spin.z, 1.1);
}
