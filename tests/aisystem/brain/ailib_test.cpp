#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "aisystem/brain/ailib.h"
#include "util/processor.h"

namespace {

const double PI = 3.14159265;

// The turning and facing helpers use the fast reciprocal square root.
class AiGeometry : public ::testing::Test {
protected:
    void SetUp() override { init_rsqrt_table(); }
};

struct Distance_Case {
    Vector_3D_Class a, b;
    double quick, quick3d, truth;
};

TEST_F(AiGeometry, DistancesOfEachGrade)
{
    const Distance_Case cases[] = {
        {{0, 0, 0}, {3, 100, -4}, 4, 100, std::sqrt(10025.0)},
        {{1, 1, 1}, {1, 1, 1}, 0, 0, 0},
        {{-2, 5, 7}, {6, 4, 1}, 8, 8, std::sqrt(101.0)},
    };
    for (Distance_Case c : cases) {
        EXPECT_DOUBLE_EQ(AILIB_quick_distance(c.a, c.b), c.quick);
        EXPECT_DOUBLE_EQ(AILIB_quick_distance3D(c.a, c.b), c.quick3d);
        EXPECT_DOUBLE_EQ(AILIB_true_distance(c.a, c.b), c.truth);
    }
}

TEST_F(AiGeometry, DistanceFromALineUsesTheOctagonalLength)
{
    Vector_3D_Class b(0, 0, 0), c(10, 0, 0), p(5, 3, 4);
    // Line along x: h = 10 + 0 - 0 / 2 = 10; cross term |10 * 4| = 40.
    EXPECT_DOUBLE_EQ(AILIB_quick_distance(p, b, c), 4);
    Vector_3D_Class d(4, 0, 4), q(0, 0, 4);
    // p = 4, q = 4: h = 6; |4 * 4 - 4 * 0| / 6.
    EXPECT_DOUBLE_EQ(AILIB_quick_distance(q, b, d), 16.0 / 6);
    Vector_3D_Class same(0, 9, 0);
    EXPECT_DOUBLE_EQ(AILIB_quick_distance(p, b, same), 1e30);
}

struct Angle_Case {
    const char *what;
    double value, expected;
};

// The bearing the compass and the reticles show, in degrees: 180 less the
// angle between the frame's up axis and the direction to the point, signed
// by the side the point lies on.
double Bearing(Matrix_3D_Class m, Vector_3D_Class p)
{
    return AILIB_GetAngleToTarget(m, p);
}

// A frame turned toward a point by at most `step` about each axis: the
// cosine between its z axis and the direction to the point afterwards.
double Turned(Matrix_3D_Class m, Vector_3D_Class p, double step)
{
    return AILIB_turn2target2(m, p, step);
}

TEST_F(AiGeometry, AnglesBetweenVectors)
{
    Vector_3D_Class ahead(0, 0, 1), right(1, 0, 0), up(0, 1, 0), diagonal(1, 0, 1);
    Matrix_3D_Class facing;   // at the origin, facing -z
    Matrix_3D_Class moved;
    moved.p[0] = 5;
    moved.p[2] = -3;
    const double degrees = 180 / PI;
    // Directions are normalised to this length: a point straight above is
    // a little less than 180 degrees.
    const double unit = 0.9999999;
    const Angle_Case cases[] = {
        {"opposite of 0", AILIB_opposite_angle(0), -PI},
        {"opposite of -1", AILIB_opposite_angle(-1), PI - 1},
        {"opposite of 2", AILIB_opposite_angle(2), 2 - PI},
        {"equal headings", AILIB_facing_angle(ahead, ahead), -PI},
        {"right of ahead", AILIB_facing_angle(right, ahead), std::atan2(1.0, 0.0) - PI},
        {"delta ahead to right", AILIB_angle_delta(ahead, right), std::atan2(1.0, 0.0)},
        {"delta ahead to diagonal", AILIB_angle_delta(ahead, diagonal), std::atan2(1.0, 1.0)},
        {"delta yz ahead to up", AILIB_angle_deltaYZ(ahead, up), std::atan2(1.0, 0.0)},
        {"3D right angle", AILIB_angle_delta3D(ahead, up), std::acos(0.0)},
        {"3D same", AILIB_angle_delta3D(ahead, ahead), 0},
    };
    for (const Angle_Case &c : cases)
        EXPECT_NEAR(c.value, c.expected, 1e-9) << c.what;

    // Bearings (degrees) and turns (cosines) go through the fast square
    // root: a looser bound.
    const Angle_Case bearings[] = {
        {"bearing straight above", Bearing(facing, {0, 10, 0}), 180 - std::acos(unit) * degrees},
        {"bearing straight below", Bearing(facing, {0, -10, 0}), 180 - std::acos(-unit) * degrees},
        {"bearing ahead", Bearing(facing, {0, 0, -10}), 90},
        {"bearing right", Bearing(facing, {10, 0, 0}), 90},
        {"bearing left", Bearing(facing, {-10, 0, 0}), -90},
        {"bearing up and right", Bearing(facing, {3, 4, 0}), 180 - std::acos(0.8) * degrees},
        {"bearing up and left", Bearing(facing, {-3, 4, 0}), -(180 - std::acos(0.8) * degrees)},
        {"bearing from a moved frame", Bearing(moved, {5, 7, -3}), 180 - std::acos(unit) * degrees},
        {"turn: target ahead stays ahead", Turned(facing, {0, 0, -10}, 0.1), -1},
        {"turn: target behind, nothing to turn by", Turned(facing, {0, 0, 10}, 0.1), 1},
        {"turn: a step toward a target at the side", Turned(facing, {10, 0, 0}, 0.1), -std::sin(0.1)},
        {"turn: a step toward a target above", Turned(facing, {0, 10, 0}, 0.2), -std::sin(0.2)},
        {"turn: the step bounds the turn", Turned(facing, {10, 0, -10}, 0.05),
         -std::cos(PI / 4 - 0.05)},
    };
    for (const Angle_Case &c : bearings)
        EXPECT_NEAR(c.value, c.expected, 1e-4) << c.what;
}

TEST_F(AiGeometry, QuadrantsOfAHeading)
{
    EXPECT_EQ(AILIB_XZ_quadrants(2.0), 0);
    EXPECT_EQ(AILIB_XZ_quadrants(1.0), 1);
    EXPECT_EQ(AILIB_XZ_quadrants(0.0), 3);
    EXPECT_EQ(AILIB_XZ_quadrants(-1.5707961), 3);
    EXPECT_EQ(AILIB_XZ_quadrants(-2.0), 2);
}

TEST_F(AiGeometry, FacingAngleOfAFrameIsSignedByItsRightAxis)
{
    Matrix_3D_Class m;   // faces -z
    Vector_3D_Class ahead(0, 5, -10), right(10, 0, 0), left(-10, 0, 0), on_axis(0, 7, 0);
    EXPECT_NEAR(AILIB_facing_angle(m, ahead), 0, 1e-9);
    EXPECT_NEAR(AILIB_facing_angle(m, right), PI / 2, 1e-7);
    EXPECT_NEAR(AILIB_facing_angle(m, left), -PI / 2, 1e-7);
    EXPECT_EQ(AILIB_facing_angle(m, on_axis), 0);
    Vector_3D_Class above(0, 10, 0.000001), level(0, 0, -10);
    EXPECT_NEAR(AILIB_facing_angleYZ(m, level), 0, 1e-9);
    EXPECT_NEAR(std::fabs(AILIB_facing_angleYZ(m, above)), PI / 2, 1e-6);
}

TEST_F(AiGeometry, GetAnglesTurnsTheVectorIntoTheFrame)
{
    Matrix_3D_Class m;
    Vector_3D_Class v(3, 0, 4);
    float heading = 0, pitch = 0;
    AILIB_get_angles(m, v, heading, pitch, false);
    EXPECT_NEAR(v.x, 0.6 * 0.9999999, 1e-9);   // normalised in place
    EXPECT_NEAR(heading, -std::atan2(3.0, 4.0), 1e-6);
    EXPECT_NEAR(pitch, 0, 1e-7);
    Vector_3D_Class w(0, 1, 1);
    AILIB_get_angles(m, w, heading, pitch, false);
    EXPECT_NEAR(pitch, -std::atan2(std::sqrt(0.5), 1.0), 1e-6);
}

TEST_F(AiGeometry, RandomVectorsFollowTheirFormulaWithinTheirBounds)
{
    // The z term is length * (cos - sin^2), not length * cos.
    srand(7);
    for (int i = 0; i < 50; ++i) {
        const Vector_3D_Class v = AILIB_random_vector(10, 1, -1);   // bounds swapped
        EXPECT_EQ(v.y, 0);
        const double angle = std::asin(-v.x / 10);
        EXPECT_LE(std::fabs(angle), 1 + 1e-9);
        EXPECT_NEAR(v.z, 10 * (std::cos(angle) - std::sin(angle) * std::sin(angle)), 1e-9);
    }
    // Along z: x' = -sin(angle) vz, and the z term uses the turned x'.
    const double vz = 0.9999999;
    for (int i = 0; i < 50; ++i) {
        const Vector_3D_Class v = AILIB_random_vector(Vector_3D_Class(0, 5, 2), 3, 0.25);
        EXPECT_EQ(v.y, 0);
        const double s = -v.x / (3 * vz);
        EXPECT_LE(std::fabs(s), std::sin(0.25) + 1e-12);
        EXPECT_NEAR(v.z, 3 * vz * (std::sqrt(1 - s * s) - s * s), 1e-9);
    }
    const Vector_3D_Class vertical = AILIB_random_vector(Vector_3D_Class(0, 5, 0), 3, 1);
    EXPECT_EQ(vertical.x, 0);
    EXPECT_EQ(vertical.z, 0);
}

TEST_F(AiGeometry, TurnToTargetAlreadyAheadChangesNothing)
{
    Matrix_3D_Class m;
    m.p[0] = 5;
    Vector_3D_Class ahead(5, 0, -20);
    EXPECT_EQ(AILIB_turn2target(m, ahead, 0.1), 0);
    EXPECT_NEAR(m.m[2][2], 1, 1e-5);   // rebuilt with the fast square root
    EXPECT_NEAR(m.m[0][0], 1, 1e-5);
    EXPECT_EQ(m.p[0], 5);
    // A target at the side: a limited turn returns what is left of it.
    Vector_3D_Class side(25, 0, 0);
    EXPECT_NEAR(AILIB_turn2target(m, side, 0.25), PI / 2 - 0.25, 1e-6);
    EXPECT_LT(m.m[2][0], 0);   // the back axis swings away from +x
    EXPECT_NEAR(m.m[2][1], 0, 1e-9);
}

TEST_F(AiGeometry, MatrixToTargetFacesIt)
{
    Vector_3D_Class from(1, 2, 3), to(1, 2, -7);
    Matrix_3D_Class m = AILIB_matrix_to_target(from, to);
    EXPECT_NEAR(-m.m[2][2], -1, 1e-3);
    EXPECT_EQ(m.p[0], 1);
    Matrix_3D_Class same = AILIB_matrix_to_target(from, from);
    EXPECT_EQ(same.m[0][0], 1);
    EXPECT_EQ(same.p[2], 3);
}

TEST_F(AiGeometry, FiringLineTestIsFalseBehindTheFrame)
{
    Matrix_3D_Class m;   // row 2 is +z: the line test looks along -z from the origin
    Vector_3D_Class near_line(1, 0, -50), off_line(5, 0, -50), behind(0, 0, 50);
    EXPECT_TRUE(AILIB_will_intersect(m, near_line, 2));
    EXPECT_FALSE(AILIB_will_intersect(m, off_line, 2));
    EXPECT_FALSE(AILIB_will_intersect(m, behind, 1e6));
}

TEST_F(AiGeometry, SineTableAndUvRing)
{
    AILIB_Initialize_Signal_Library();
    EXPECT_NEAR(AILIB_sine(64, 256), 1.0, 1e-6);    // entry 64: a quarter turn
    EXPECT_NEAR(AILIB_sine(320, 256), 1.0, 1e-6);   // wraps at 256
    EXPECT_NEAR(AILIB_Cosine_Table[128], -1.0, 1e-6);
    AILIB_UV_RECORD *first = GetUVTable();
    for (int i = 0; i < 32; ++i)
        GetUVTable();
    EXPECT_EQ(GetUVTable(), first);   // 33 records, then round again
}

}   // namespace
