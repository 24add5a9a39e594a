/*
 * Checks quaternions by turning them into matrices and back, by comparing products with matrix
 * products, and by interpolating between rotations. A quaternion and its negative stand for the
 * same rotation, so round trips are compared through matrices or the absolute dot product.
 * Interpolation is compared by component, because there the sign chooses the path taken.
 */
#include "math3d/quat.h"
#include "util/processor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quat_test {

namespace {

const bool rsqrt_ready = (init_rsqrt_table(), true);

constexpr double PI = 3.14159265358979323846;

void expect_quat(const Quaternion_Class &q, double x, double y, double z, double w, double eps = 1e-12)
{
    EXPECT_NEAR(q.x, x, eps);
    EXPECT_NEAR(q.y, y, eps);
    EXPECT_NEAR(q.z, z, eps);
    EXPECT_NEAR(q.w, w, eps);
}

// Rotations get a tolerance, but positions must match exactly.
void expect_mat_near(const Matrix_3D_Class &a, const Matrix_3D_Class &b, double eps)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], eps) << "row " << r << " column " << c;
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(a.p[c], b.p[c]);
}

Quaternion_Class about(double x, double y, double z, double angle)
{
    return Quaternion_Class(Vector_3D_Class(x, y, z), angle);
}

}  // namespace

TEST(Quaternion, AxisAngleAndItsMatrix)
{
    // The axis is brought to unit length before use. The parts are then sin and cos of half the
    // angle, both sqrt(0.5) for 45 degrees.
    Quaternion_Class q = about(0, 0, 2, PI / 2);
    expect_quat(q, 0, 0, std::sqrt(0.5), std::sqrt(0.5));
    MAT_3D rows = {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 0, 0}};
    expect_mat_near(q.Get_Matrix(), Matrix_3D_Class(rows), 1e-15);
    // The scalar part is the first argument and the last field.
    Quaternion_Class s(4, 1, 2, 3);
    expect_quat(s, 1, 2, 3, 4, 0);
}

TEST(Quaternion, GetMatrixRescalesOnlyWhenNeeded)
{
    expect_mat_near(Quaternion_Class(2, 0, 0, 0).Get_Matrix(), Matrix_3D_Class(), 0);
    // Within the tolerance no rescaling happens, so the entry keeps w * w = 1 + 2e-11. The
    // quaternion of length 2 above is rescaled to the exact identity.
    Matrix_3D_Class nearly = Quaternion_Class(1 + 1e-11, 0, 0, 0).Get_Matrix();
    EXPECT_NE(nearly.m[0][0], 1.0);
    EXPECT_NEAR(nearly.m[0][0], 1 + 2e-11, 1e-15);
}

TEST(Quaternion, GetQuaternionBranches)
{
    expect_quat(Matrix_3D_Class().Get_Quaternion(), 0, 0, 0, 1, 0);
    // The trace is -1, which makes w zero, so the conversion can't divide by it and has to start
    // from the largest diagonal entry, that of y.
    MAT_3D half_turn_y = {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}, {0, 0, 0}};
    expect_quat(Matrix_3D_Class(half_turn_y).Get_Quaternion(), 0, 1, 0, 0, 0);
}

// Matrix -> quaternion -> matrix, over rotations that reach each branch of
// the conversion (positive trace, and each largest diagonal entry).
TEST(Quaternion, MatrixRoundTrip)
{
    // An angle of 3.0 gives a trace of 1 + 2 * cos(3.0), about -0.98, and the axis picks the
    // largest entry. The half turn about (1, 1, 0) makes the x and y entries nearly tie.
    Quaternion_Class rotations[] = {
        about(1, 2, 3, 0.4),   about(1, 0, 0, 3.0),     about(0, 1, 0, 3.0),
        about(0, 0, 1, 3.0),   about(1, 1, 0, PI),      about(-2, 0.5, 1, 2.5),
        about(0.3, -1, 0.2, -2.9),
    };
    for (const Quaternion_Class &q : rotations) {
        Matrix_3D_Class m = q.Get_Matrix();
        Quaternion_Class back = m.Get_Quaternion();
        expect_mat_near(back.Get_Matrix(), m, 1e-12);
        // The same rotation up to the sign of all four components.
        EXPECT_NEAR(std::fabs(back.Dot_Product(q)), 1.0, 1e-12);
    }
    Matrix_3D_Class angles(0.5, -1.2, 2.2, Vector_3D_Class(0, 0, 0));
    expect_mat_near(angles.Get_Quaternion().Get_Matrix(), angles, 1e-12);
}

// With row vectors the product's matrix applies the left operand first.
TEST(Quaternion, ProductComposesLikeMatrices)
{
    Quaternion_Class a = about(1, 2, 0.5, 0.7), b = about(-1, 0, 2, 1.9);
    expect_mat_near((a * b).Get_Matrix(), a.Get_Matrix() * b.Get_Matrix(), 1e-12);
    // Turns about the same axis add up to 0.8, of which the quaternion holds half.
    expect_quat(about(0, 0, 1, 0.3) * about(0, 0, 1, 0.5), 0, 0, std::sin(0.4), std::cos(0.4));
}

TEST(Quaternion, SlerpEndsAndMiddle)
{
    Quaternion_Class p = about(0, 0, 1, 0.2), q = about(0, 0, 1, 1.0);
    expect_quat(p.Slerp(q, 0), p.x, p.y, p.z, p.w);
    expect_quat(p.Slerp(q, 1), q.x, q.y, q.z, q.w);
    // The middle of the angles 0.2 and 1.0 is 0.6, stored as the half angle 0.3.
    expect_quat(p.Slerp(q, 0.5), 0, 0, std::sin(0.3), std::cos(0.3));

    // Nearly equal rotations interpolate linearly.
    Quaternion_Class near = about(0, 0, 1, 0.201);
    Quaternion_Class mid = p.Slerp(near, 0.5);
    EXPECT_NEAR(mid.z, (p.z + near.z) / 2, 1e-15);

    // A short quaternion comes back scaled to about 0.99999.
    Quaternion_Class shortq(0.5, 0, 0, 0);
    Quaternion_Class r = shortq.Slerp(shortq, 0);
    EXPECT_NEAR(std::sqrt(r.Dot_Product(r)), 0.99999, 1e-4);
    EXPECT_EQ(r.x, 0.0);
}

TEST(Quaternion, SlerpOfOppositesTurnsThroughAPerpendicular)
{
    // Exact opposites have no unique arc between them, so one through a perpendicular quaternion
    // is chosen. The result at 1 is that perpendicular, not q.
    Quaternion_Class p(1, 0, 0, 0), q(-1, 0, 0, 0);
    expect_quat(p.Slerp(q, 1), 0, 0, 1, 0, 1e-8);
    expect_quat(p.Slerp(q, 0), 0, 0, 0, 1, 1e-8);
}

TEST(Quaternion, SlerpKeepsTheSignAndTakesTheLongArc)
{
    Quaternion_Class p(1, 0, 0, 0);
    // q is a half angle of 120 degrees, so the middle is at 60, with w = 0.5. Flipping q's sign to
    // shorten the path would break this.
    Quaternion_Class q(-0.5, 0, 0, std::sqrt(0.75));
    ASSERT_NEAR(p.Dot_Product(q), -0.5, 1e-15);
    Quaternion_Class mid = p.Slerp(q, 0.5);
    // Halfway along the long arc; the short one would give w = 0.866.
    expect_quat(mid, 0, 0, std::sqrt(0.75), 0.5, 1e-12);
}

}  // namespace quat_test
