/*
 * Checks vectors, matrices and planes against values worked out by hand or by a second route
 * through the same classes. Vectors act as rows multiplied from the left, so a matrix's three rows
 * are the images of the x, y and z axes, and its position is added after the rotation. Results
 * that depend on the fast square root need its table filled first and get a looser tolerance. The
 * array transforms are also checked for what they leave alone: fields, neighbouring records and
 * the whole array when the count is not positive.
 */
#include "math3d/math3d.h"
#include "math3d/quat.h"
#include "util/processor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace math3d_test {

namespace {

// The comma expression fills the table while this file's globals are initialised, so it is ready
// before a test body runs. Fast_Normalize and the look-at constructor are compared with FAST_EPS
// for this reason.
const bool rsqrt_ready = (init_rsqrt_table(), true);

constexpr double PI = 3.14159265358979323846;
constexpr double EPS = 1e-12;
// The fast square root's results are good to about 1e-5.
constexpr double FAST_EPS = 1e-4;

void expect_vec(const Vector_3D_Class &v, double x, double y, double z, double eps = EPS)
{
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
}

void expect_mat_near(const Matrix_3D_Class &a, const Matrix_3D_Class &b, double eps = 1e-9)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], eps) << "row " << r << " column " << c;
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(a.p[c], b.p[c], eps) << "position " << c;
}

// Runs the array transform on a single record. Unlike Rotate_Vector, it adds the matrix's
// position.
Vector_3D_Class transform_point(const Matrix_3D_Class &m, const Vector_3D_Class &v)
{
    Vector_3D_Class out;
    m.Vector_Transform(&out, &v, 1);
    return out;
}

}  // namespace

TEST(Vector3D, CrossProductFollowsTheRightHandRule)
{
    struct Case {
        Vector_3D_Class a, b, expected;
    } cases[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {{1, 2, 3}, {4, 5, 6}, {-3, 6, -3}},
    };
    // Between two vectors, * is the cross product. In the last case x = 2 * 6 - 3 * 5 = -3, y = 3
    // * 4 - 1 * 6 = 6 and z = 1 * 5 - 2 * 4 = -3.
    for (const Case &c : cases) {
        Vector_3D_Class r = c.a * c.b;
        expect_vec(r, c.expected.x, c.expected.y, c.expected.z);
    }
}

TEST(Vector3D, ArithmeticAndLength)
{
    Vector_3D_Class a(1, 2, 3), b(4, 5, 6);
    expect_vec(a + b, 5, 7, 9);
    expect_vec(b - a, 3, 3, 3);
    expect_vec(2.0 * a, 2, 4, 6);
    EXPECT_DOUBLE_EQ(a.Dot_Product(b), 32.0);
    // The compound assignment changes a and also yields the new value, so both must read 5, 7, 9.
    Vector_3D_Class copy = (a += b);
    expect_vec(a, 5, 7, 9);
    expect_vec(copy, 5, 7, 9);
    EXPECT_DOUBLE_EQ(Vector_3D_Class(3, 4, 0).Mag(), 5.0);
    // 0.1f widened to double differs from 0.1 by about 1.5e-9, far more than EPS, so the expected
    // value has to go through float too.
    expect_vec(Vector_3D_Class(SHORT_VECTOR_3D{0.1f, 2, 3}), double(0.1f), 2, 3);
    expect_vec(Vector_3D_Class(LONG_VECTOR_3D{0.1, 2, 3}), 0.1, 2, 3);
}

TEST(Vector3D, NormalizeScalesJustShortOfOne)
{
    // The length is 5 and the target length 0.9999999, so x becomes 3 / 5 * 0.9999999 =
    // 0.59999994.
    Vector_3D_Class v(3, 4, 0);
    v.Normalize();
    EXPECT_NEAR(v.x, 0.59999994, 1e-15);
    EXPECT_NEAR(v.y, 0.79999992, 1e-15);
    EXPECT_EQ(v.z, 0.0);
    EXPECT_NEAR(v.Mag(), 0.9999999, 1e-15);

    // A zero vector has no direction and must come back as exact zeros, not as the NaN a division
    // by its length would give.
    Vector_3D_Class zero(0, 0, 0);
    zero.Normalize();
    expect_vec(zero, 0, 0, 0, 0);

    Vector_3D_Class f(0, 30, 40);
    f.Fast_Normalize();
    EXPECT_NEAR(f.Mag(), 1.0, FAST_EPS);
}

TEST(Matrix3D, IdentityAtLoadAndByDefault)
{
    expect_mat_near(Identity_Matrix, Matrix_3D_Class(), 0);
    EXPECT_EQ(Identity_Matrix.m[0][0], 1.0);
    EXPECT_EQ(Identity_Matrix.m[0][1], 0.0);
    EXPECT_EQ(Identity_Matrix.p[2], 0.0);
}

// y up, z forward: positive yaw turns forward towards -x, positive pitch
// tilts it up, positive roll turns the local x axis towards +y.
TEST(Matrix3D, AxisRotationsFromAngles)
{
    struct Case {
        const char *what;
        double yaw, pitch, roll;
        Vector_3D_Class in, out;
    } cases[] = {
        {"no rotation", 0, 0, 0, {1, 2, 3}, {1, 2, 3}},
        {"yaw turns forward to -x", PI / 2, 0, 0, {0, 0, 1}, {-1, 0, 0}},
        {"yaw turns x to +z", PI / 2, 0, 0, {1, 0, 0}, {0, 0, 1}},
        {"pitch tilts forward to +y", 0, PI / 2, 0, {0, 0, 1}, {0, 1, 0}},
        {"roll turns x to +y", 0, 0, PI / 2, {1, 0, 0}, {0, 1, 0}},
        {"pitch has no effect on forward at yaw 90", PI / 2, PI / 2, 0, {0, 0, 1}, {-1, 0, 0}},
    };
    // In the last case yaw acts first and puts forward on -x. Pitch turns about the x axis, so it
    // can't move it any further.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Matrix_3D_Class m(c.yaw, c.pitch, c.roll, Vector_3D_Class(0, 0, 0));
        Vector_3D_Class r = m.Rotate_Vector(c.in);
        expect_vec(r, c.out.x, c.out.y, c.out.z);
    }
}

TEST(Matrix3D, AnglesGiveTheWrittenOutRows)
{
    double yaw = 0.3, pitch = -0.7, roll = 1.1;
    double cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
    double cr = std::cos(roll), sr = std::sin(roll);
    Matrix_3D_Class m(yaw, pitch, roll, Vector_3D_Class(4, 5, 6));
    // Row r is where axis r ends up, and the last triple is the position. Three unrelated angles
    // keep the terms distinct, so a swapped sign or factor shows.
    MAT_3D expected = {{{cy * cr - sy * sp * sr, cy * sr + sy * sp * cr, sy * cp},
                        {-cp * sr, cp * cr, -sp},
                        {-sy * cr - cy * sp * sr, -sy * sr + cy * sp * cr, cy * cp}},
                       {4, 5, 6}};
    expect_mat_near(m, Matrix_3D_Class(expected), 1e-14);
}

TEST(Matrix3D, ProductAppliesLeftOperandFirst)
{
    Matrix_3D_Class a(0.4, 0.2, -0.3, Vector_3D_Class(1, 2, 3));
    Matrix_3D_Class b(-1.2, 0.5, 0.8, Vector_3D_Class(-4, 0.5, 7));
    Vector_3D_Class v(0.3, -2, 5);
    // Takes v through a and then b in two steps; the product a * b has to give the same point in
    // one, positions included.
    Vector_3D_Class step = transform_point(b, transform_point(a, v));
    Vector_3D_Class once = transform_point(a * b, v);
    expect_vec(once, step.x, step.y, step.z, 1e-12);

    // Not commutative: the other order differs.
    Vector_3D_Class other = transform_point(b * a, v);
    EXPECT_GT(std::fabs(other.x - once.x) + std::fabs(other.y - once.y) + std::fabs(other.z - once.z), 1e-3);
}

TEST(Matrix3D, InverseUndoesTheTransform)
{
    // A pure shift, a turn with a shift, a look-at frame and an axis with an angle. The look-at
    // rows are unit length only to the fast root's precision, which is why the loop allows 1e-4.
    Matrix_3D_Class transforms[] = {
        Matrix_3D_Class(0, 0, 0, Vector_3D_Class(5, -6, 7)),
        Matrix_3D_Class(1.0, -0.5, 2.0, Vector_3D_Class(1, 2, 3)),
        Matrix_3D_Class(Vector_3D_Class(-3, 1, 2), Vector_3D_Class(1, 1, 1), Vector_3D_Class(0, 1, 0)),
        Matrix_3D_Class(0.8, 1.0, 2.0, 3.0),
    };
    for (const Matrix_3D_Class &m : transforms) {
        expect_mat_near(m * m.Inverse(), Matrix_3D_Class(), 1e-4);
        expect_mat_near(m.Inverse() * m, Matrix_3D_Class(), 1e-4);
    }
    // Exact for the angle constructor's orthonormal rows.
    expect_mat_near(transforms[1] * transforms[1].Inverse(), Matrix_3D_Class(), 1e-14);
}

TEST(Matrix3D, RotateAndUnrotateIgnoreThePosition)
{
    // The large position would swamp a vector of length about 2.3 if it leaked into the result, so
    // the equal lengths show that it is left out.
    Matrix_3D_Class m(0.7, 0.1, -0.4, Vector_3D_Class(100, 200, 300));
    Vector_3D_Class v(1, -2, 0.5);
    Vector_3D_Class r = m.Rotate_Vector(v);
    EXPECT_NEAR(r.Mag(), v.Mag(), 1e-12);
    Vector_3D_Class back = m.Unrotate_Vector(r);
    expect_vec(back, v.x, v.y, v.z);
}

TEST(Matrix3D, AxisAngleConstructorGoesThroughTheQuaternion)
{
    // The angle comes first, then the axis, whose length of 2 has no effect. The direction is
    // opposite to roll: here x goes to -y, while a positive roll takes x to +y.
    Matrix_3D_Class m(PI / 2, 0, 0, 2);
    MAT_3D expected = {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 0, 0}};
    expect_mat_near(m, Matrix_3D_Class(expected), 1e-15);
    expect_vec(m.Rotate_Vector(Vector_3D_Class(1, 0, 0)), 0, -1, 0);
}

TEST(Matrix3D, LookAtFrame)
{
    // The arguments are position, forward direction and up hint. The second is a direction and not
    // a target point: (0, 0, 5) gives row 2 as (0, 0, 1) although the position is (1, 2, 3). Row 0
    // is up cross forward, (10, 0, 0) before scaling, and row 1 drops the hint's part along
    // forward.
    Matrix_3D_Class m(Vector_3D_Class(1, 2, 3), Vector_3D_Class(0, 0, 5), Vector_3D_Class(0, 2, 0.5));
    expect_vec(m.Row(2), 0, 0, 1, FAST_EPS);
    expect_vec(m.Row(0), 1, 0, 0, FAST_EPS);
    expect_vec(m.Row(1), 0, 1, 0, FAST_EPS);
    expect_vec(m.Position(), 1, 2, 3, 0);

    // Forward is now -x, so up cross forward is (0, 1, 0) * (-1, 0, 0) = (0, 0, 1).
    Matrix_3D_Class side(Vector_3D_Class(0, 0, 0), Vector_3D_Class(-1, 0, 0), Vector_3D_Class(0, 1, 0));
    expect_vec(side.Row(0), 0, 0, 1, FAST_EPS);
}

TEST(Matrix3D, ArrayTransformsOfEachRecord)
{
    Matrix_3D_Class m(PI / 2, 0, 0, Vector_3D_Class(10, 20, 30));
    // The yaw takes (1, 2, 3) to (-3, 2, 1), and the position then makes it (7, 22, 31).
    Vector_3D_Class expected = transform_point(m, Vector_3D_Class(1, 2, 3));

    SHORT_VECTOR_3D s[2] = {{1, 2, 3}, {9, 9, 9}};
    // Source and destination are the same array, so all three inputs must be read before a result
    // is stored. The count of 1 keeps the second record at 9.
    m.Vector_Transform(s, s, 1);
    EXPECT_FLOAT_EQ(s[0].x, float(expected.x));
    EXPECT_FLOAT_EQ(s[0].y, float(expected.y));
    EXPECT_FLOAT_EQ(s[0].z, float(expected.z));
    EXPECT_EQ(s[1].x, 9.0f);

    // A zero or negative count does nothing; a second transform would move the record away from
    // the expected point.
    m.Vector_Transform(s, s, 0);
    m.Vector_Transform(s, s, -3);
    EXPECT_FLOAT_EQ(s[0].x, float(expected.x));
}

TEST(Matrix3D, LongRecordsPassThroughSinglePrecision)
{
    Matrix_3D_Class m(0, 0, 0, Vector_3D_Class(0.1, 0, 0));
    LONG_VECTOR_3D src = {0, 0.25, 0}, dst = {1, 1, 1};
    m.Vector_Transform(&dst, &src, 1);
    // This is 0.1 rounded to float and widened again, so the result was narrowed although both
    // records hold doubles. 0.25 is exact in float and passes unchanged.
    EXPECT_EQ(dst.x, 0.10000000149011612);
    EXPECT_EQ(dst.y, 0.25);
}

TEST(Matrix3D, ScreenVertexTransformTouchesOnlyItsFields)
{
    Matrix_3D_Class m(0, 0, 0, Vector_3D_Class(1, 2, 3));
    _D3DTLVERTEX src = {1, 1, 1, 0x11223344u, 0x55667788u, 0.25f, 0.5f, 7, 8, {9, 10}};
    // The odd starting values show which fields are written: the point, both colours and tu, tv
    // are, while tw, rhw and the unused pair stay.
    _D3DTLVERTEX dst = {0, 0, 0, 0, 0, 0, 0, -1, -2, {-3, -4}};
    m.Vector_Transform(&dst, &src, 1);
    EXPECT_EQ(dst.sx, 2.0f);
    EXPECT_EQ(dst.sy, 3.0f);
    EXPECT_EQ(dst.sz, 4.0f);
    EXPECT_EQ(dst.color, 0x11223344u);
    EXPECT_EQ(dst.specular, 0x55667788u);
    EXPECT_EQ(dst.tu, 0.25f);
    EXPECT_EQ(dst.tv, 0.5f);
    EXPECT_EQ(dst.tw, -1.0f);
    EXPECT_EQ(dst.rhw, -2.0f);
    EXPECT_EQ(dst.unused[0], -3.0f);

    // In place only the point moves.
    m.Vector_Transform(&src, &src, 1);
    EXPECT_EQ(src.sx, 2.0f);
    EXPECT_EQ(src.rhw, 8.0f);

    // A bare vector has no colours or texture coordinates to copy, so those of the destination
    // stay as they were.
    Vector_3D_Class v(0, 0, 0);
    _D3DTLVERTEX out = {5, 5, 5, 1, 2, 3, 4, 5, 6, {7, 8}};
    m.Vector_Transform(&out, &v, 1);
    EXPECT_EQ(out.sx, 1.0f);
    EXPECT_EQ(out.sz, 3.0f);
    EXPECT_EQ(out.color, 1u);
    EXPECT_EQ(out.tu, 3.0f);
}

TEST(Matrix3D, ScaleUsesOnlyTheDiagonal)
{
    // The diagonal of a quarter yaw is 0, 1, 0, which wipes out x and z and keeps y. The position
    // of 100 is not added.
    Matrix_3D_Class m(PI / 2, 0, 0, Vector_3D_Class(100, 100, 100));
    SHORT_VECTOR_3D s = {2, 3, 4};
    m.Scale(&s, &s, 1);
    EXPECT_NEAR(s.x, 0.0f, 1e-6);
    EXPECT_FLOAT_EQ(s.y, 3.0f);
    EXPECT_NEAR(s.z, 0.0f, 1e-6);

    // The fives off the diagonal and the nines in the position would show up in the result if they
    // were used.
    MAT_3D diag = {{{2, 5, 5}, {5, 3, 5}, {5, 5, 4}}, {9, 9, 9}};
    _D3DTLVERTEX v = {1, 1, 1, 0xAA, 0, 0, 0, 0, 0, {0, 0}};
    Matrix_3D_Class(diag).Scale(&v, &v, 1);
    EXPECT_EQ(v.sx, 2.0f);
    EXPECT_EQ(v.sy, 3.0f);
    EXPECT_EQ(v.sz, 4.0f);
    EXPECT_EQ(v.color, 0xAAu);
}

TEST(Plane, ThroughThreePointsAndDistance)
{
    // The normal is (b - a) cross (c - a), here x cross y = +z, so the order of the points decides
    // which side counts as positive.
    Plane_Class p(Vector_3D_Class(0, 0, 0), Vector_3D_Class(1, 0, 0), Vector_3D_Class(0, 1, 0));
    expect_vec(p.Normal, 0, 0, 1, 0);
    EXPECT_EQ(p.D, 0.0);

    struct Case {
        Vector_3D_Class point;
        double distance;
    } cases[] = {{{5, 5, 0}, 0}, {{0, 0, 2}, 2}, {{1, 1, -3}, -3}};
    // The cross product is (0, 0, -16), so Normalize has to scale D along with the normal. For (0,
    // 0, 2) the distance is then 2 * 0.9999999.
    Plane_Class raised(Vector_3D_Class(0, 0, 4), Vector_3D_Class(0, 4, 4), Vector_3D_Class(4, 0, 4));
    raised.Normalize();
    EXPECT_NEAR(raised.Normal.Mag(), 0.9999999, 1e-15);
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(p.Evalue(c.point), c.distance);
        // The other winding faces -z, four units up.
        EXPECT_NEAR(raised.Evalue(c.point), -(c.distance - 4) * 0.9999999, 1e-12);
    }
}

TEST(Plane, TransformKeepsPointsOnThePlane)
{
    Matrix_3D_Class m(0.6, -0.2, 1.3, Vector_3D_Class(3, -4, 5));
    // This is the plane x = 1 facing +x. The first test point lies on it and the second is 2 in
    // front; a rigid move must keep both distances.
    Plane_Class p(Vector_3D_Class(1, 0, 0), Vector_3D_Class(1, 1, 0), Vector_3D_Class(1, 0, 1));
    p.Normalize();
    Plane_Class q = m.Plane_Transform(&p);
    Vector_3D_Class on = transform_point(m, Vector_3D_Class(1, 7, -2));
    Vector_3D_Class off = transform_point(m, Vector_3D_Class(3, 7, -2));
    EXPECT_NEAR(q.Evalue(on), 0.0, 1e-12);
    EXPECT_NEAR(q.Evalue(off), p.Evalue(Vector_3D_Class(3, 7, -2)), 1e-12);

    FACE_PLANE f = {float(p.Normal.x), float(p.Normal.y), float(p.Normal.z), float(p.D)};
    FACE_PLANE g = m.Plane_Transform(&f);
    Vector_3D_Class n = m.Rotate_Vector(Vector_3D_Class(f.a, f.b, f.c));
    EXPECT_EQ(g.a, float(n.x));
    // The rotated normal is rounded to float first, and d is then worked out from the rounded
    // normal as d - n . position. Using the unrounded one could change the last bit, which the
    // exact comparison would catch.
    double expected_d = f.d - Vector_3D_Class(float(n.x), float(n.y), float(n.z)).Dot_Product(m.Position());
    EXPECT_EQ(g.d, float(expected_d));
}

TEST(Matrix3D, YawAndRollDeltas)
{
    Matrix_3D_Class ahead;
    Matrix_3D_Class turned(PI / 4, 0, 0, Vector_3D_Class(0, 0, 0));
    // Pitched straight up, forward has no horizontal part left to measure a yaw from, and the
    // result is 0.
    Matrix_3D_Class up(0, PI / 2, 0, Vector_3D_Class(0, 0, 0));
    Matrix_3D_Class rolled(0, 0, -PI / 3, Vector_3D_Class(0, 0, 0));
    double out = -1;
    ahead.ComputeYawDelta(turned, out);
    EXPECT_NEAR(out, PI / 4, FAST_EPS);
    // Swapping the two matrices gives the same positive angle, so the delta has no direction. The
    // roll of -PI / 3 below likewise reads as PI / 3.
    turned.ComputeYawDelta(ahead, out);
    EXPECT_NEAR(out, PI / 4, FAST_EPS);
    ahead.ComputeYawDelta(up, out);
    EXPECT_EQ(out, 0.0);
    ahead.ComputeRollDelta(rolled, out);
    EXPECT_NEAR(out, PI / 3, FAST_EPS);

    double first = 7, yaw = -1, roll = -1, pitch = 5;
    ahead.ComputePitchDelta(turned, pitch);
    EXPECT_EQ(pitch, 5.0);
    ahead.ComputeAngularDeltas(turned, first, yaw, roll);
    EXPECT_EQ(first, 7.0);
    EXPECT_NEAR(yaw, PI / 4, FAST_EPS);
    EXPECT_NEAR(roll, 0.0, 1e-2);
}

}  // namespace math3d_test
