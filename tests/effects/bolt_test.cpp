// Electric bolts: how a curve is split and sampled into the polyline the
// strip is drawn from, the offset window that moves at every draw, the
// strip's diagonal, and the generators' control points.
#include "effects/bolt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "effects/electric_sphere.h"
#include "render/graphbuf.h"
#include "tests/support/recording_camera.h"
#include "util/sim_random.h"

namespace bolt_test {

// A straight bolt 8 units along x (no jitter of its control points, no
// kinks), bending along y.
void Straight_Bolt(BOLT &bolt, float spacing, int depth)
{
    bolt.GenerateLinearBolt(Vector_3D_Class(0, 0, 0), Vector_3D_Class(8, 0, 0), Vector_3D_Class(0, 1, 0), 0.0f,
                            spacing, 0.5f, 0.0f, depth, 1.0f, 0.0f);
}

class BoltTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Effect_Random_Seed(39);
        for (int i = 0; i < BOLT_OFFSET_TABLE_SIZE; ++i)
            table[i] = static_cast<float>(i + 1);
    }
    void TearDown() override { BOLT::SetRenderProperties(nullptr, nullptr, 0, 0, 0, 0); }

    float table[BOLT_OFFSET_TABLE_SIZE];
    float zeros[BOLT_OFFSET_TABLE_SIZE] = {};
    Matrix_3D_Class identity;
    Vector_3D_Class points[BOLT_MAX_RENDER_POINTS];
};

// Each leaf writes trunc(hull / spacing) + 1 points but its last: an 8-unit
// hull at spacing 0.75 gives 10 points unsplit; halves of 4 give 5 each;
// quarters of 2 give 2 each; eighths of 1 give 1 each.
TEST_F(BoltTest, SplitsSampleEachLeafCurve)
{
    struct Case {
        int depth;
        float spacing;
        int points;
    } cases[] = {{0, 0.75f, 10}, {1, 0.75f, 10}, {2, 0.75f, 8}, {3, 0.75f, 8}, {3, 0.4f, 16}, {0, 0.3f, 26}};
    BOLT::SetRenderProperties(zeros, nullptr, 0, 0, 1, 1);
    for (const Case &c : cases) {
        BOLT bolt;
        Straight_Bolt(bolt, c.spacing, c.depth);
        const int n = bolt.GenerateRenderVertices(identity, points, BOLT_MAX_RENDER_POINTS);
        EXPECT_EQ(n, c.points) << "depth " << c.depth << " spacing " << c.spacing;
        // The polyline starts at the bolt's start and runs along it in order.
        EXPECT_NEAR(points[0].x, 0, 1e-9);
        for (int k = 1; k < n; ++k)
            EXPECT_GT(points[k].x, points[k - 1].x) << c.depth << " point " << k;
        EXPECT_LT(points[n - 1].x, 8.0) << "the end point is not part of the polyline";
    }
}

// A control hull shorter than the spacing yields one point: nothing drawn.
TEST_F(BoltTest, AShortHullDrawsNothing)
{
    Graphic_Buffer_Class *buffer = new Graphic_Buffer_Class(64, 64, 4);
    {
        Recording_Camera camera(buffer);
        BOLT bolt;
        bolt.GenerateLinearBolt(Vector_3D_Class(0, 0, -10), Vector_3D_Class(0.5, 0, -10), Vector_3D_Class(0, 1, 0),
                                0, 1.0f, 0.2f, 0, 0, 1, 0);
        BOLT::SetRenderProperties(table, nullptr, 0, 0, 1, 1);
        EXPECT_EQ(bolt.GenerateRenderVertices(identity, points, BOLT_MAX_RENDER_POINTS), 1);
        bolt.Submit_Geometry(identity, camera);
        EXPECT_TRUE(camera.Polygons.empty());
    }
    buffer->Release();
}

// Splits deeper than a 256-point polyline holds are cut to 8 levels: the
// same bolt at depth 12 gives the polyline of depth 8.
TEST_F(BoltTest, DepthAboveEightIsClamped)
{
    BOLT::SetRenderProperties(zeros, nullptr, 0, 0, 1, 1);
    BOLT deep, eight;
    Straight_Bolt(deep, 0.001f, 12);
    Straight_Bolt(eight, 0.001f, 8);
    Effect_Random_Seed(7);
    const int n = deep.GenerateRenderVertices(identity, points, BOLT_MAX_RENDER_POINTS);
    Vector_3D_Class first[BOLT_MAX_RENDER_POINTS];
    Effect_Random_Seed(7);
    const int m = eight.GenerateRenderVertices(identity, first, BOLT_MAX_RENDER_POINTS);
    EXPECT_EQ(n, m);
    EXPECT_GT(n, 0);
    EXPECT_LE(n, BOLT_MAX_RENDER_POINTS);
    // A small room is kept too.
    EXPECT_LE(deep.GenerateRenderVertices(identity, points, 16), 16);
}

// Inner points move along the axis by the table entry after the seed; the
// first and last never; the next draw reads the window two entries on.
TEST_F(BoltTest, OffsetWindowMovesByTwo)
{
    BOLT::SetRenderProperties(table, nullptr, 0, 0, 1, 1);
    BOLT bolt;
    Straight_Bolt(bolt, 0.75f, 0);
    const uint8_t seed = bolt.seed;
    int n = bolt.GenerateRenderVertices(identity, points, BOLT_MAX_RENDER_POINTS);
    ASSERT_EQ(n, 10);
    EXPECT_EQ(points[0].y, 0);
    EXPECT_EQ(points[n - 1].y, 0);
    for (int k = 1; k <= n - 2; ++k)
        EXPECT_DOUBLE_EQ(points[k].y, table[(seed + k) & 63]) << k;
    EXPECT_EQ(bolt.seed, static_cast<uint8_t>(seed + 2));
    n = bolt.GenerateRenderVertices(identity, points, BOLT_MAX_RENDER_POINTS);
    for (int k = 1; k <= n - 2; ++k)
        EXPECT_DOUBLE_EQ(points[k].y, table[(seed + 2 + k) & 63]) << k;
}

// One quad per polyline segment, widened along a screen diagonal, with the
// owner's material, texture rectangle and white.
TEST_F(BoltTest, SubmitDrawsOneQuadPerSegment)
{
    Graphic_Buffer_Class *buffer = new Graphic_Buffer_Class(64, 64, 4);
    {
        Recording_Camera camera(buffer);
        BOLT bolt;
        Straight_Bolt(bolt, 0.75f, 2);
        FACE_MATERIAL *material = reinterpret_cast<FACE_MATERIAL *>(&bolt);   // only compared
        BOLT::SetRenderProperties(zeros, material, 0.75f, 0.0f, 0.25f, 0.06f);
        bolt.Submit_Geometry(identity, camera);
        ASSERT_EQ(camera.Polygons.size(), 7u);   // 8 points
        const Recording_Camera::Polygon &q = camera.Polygons[0];
        EXPECT_EQ(q.material, material);
        EXPECT_EQ(q.flags, 1045u);
        ASSERT_EQ(q.vertices.size(), 4u);
        // Horizontal: dir.x * dir.y = 0 takes the (-0.707, 0.707) diagonal.
        EXPECT_NEAR(q.vertices[0].sx, -0.707 * 0.5, 1e-6);
        EXPECT_NEAR(q.vertices[0].sy, 0.707 * 0.5, 1e-6);
        EXPECT_NEAR(q.vertices[1].sx, 0.707 * 0.5, 1e-6);
        const float us[4] = {0.75f, 1.0f, 1.0f, 0.75f}, vs[4] = {0, 0, 0.06f, 0.06f};
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(q.vertices[i].tu, us[i]);
            EXPECT_FLOAT_EQ(q.vertices[i].tv, vs[i]);
            EXPECT_EQ(q.vertices[i].color, 0xffffffffu);
            EXPECT_EQ(q.vertices[i].specular, 0xff000000u);
        }
    }
    buffer->Release();
}

TEST_F(BoltTest, RadiusVectorFollowsTheDirectionsQuadrant)
{
    BOLT bolt;
    struct Case {
        Vector_3D_Class direction;
        double x;
    } cases[] = {{{0, 5, 0}, -0.707}, {{1, 1, 0}, -0.707}, {{-1, -1, 0}, -0.707}, {{1, -1, 0}, 0.707},
                 {{-2, 1, 3}, 0.707}};
    for (const Case &c : cases) {
        const Vector_3D_Class v = bolt.GetRadiusVector(c.direction, 2.0f);
        EXPECT_NEAR(v.x, 2 * c.x, 1e-9);
        EXPECT_NEAR(v.y, 2 * 0.707, 1e-9);
        EXPECT_EQ(v.z, 0);
    }
}

TEST_F(BoltTest, GeneratorsPlaceTheControlPoints)
{
    BOLT bolt;
    EXPECT_EQ(bolt.alive, 0);
    EXPECT_EQ(bolt.life, -1.0f);
    bolt.GenerateLinearBolt(Vector_3D_Class(0, 0, 0), Vector_3D_Class(9, 0, 0), Vector_3D_Class(0, 1, 0), 2.0f, 1, 1,
                            1, 3, 0.5f, 0.25f);
    EXPECT_EQ(bolt.alive, 1);
    EXPECT_GE(bolt.life, 0.5f);
    EXPECT_LT(bolt.life, 0.75f);
    const Vector_3D_Class *p = bolt.curve.m_Points;
    EXPECT_NEAR(p[1].x, 3, 1e-6);
    EXPECT_NEAR(p[2].x, 6, 1e-6);
    EXPECT_LE(std::fabs(p[1].y), 2.0);
    EXPECT_LE(std::fabs(p[2].y), 2.0);
    // Moving keeps the kinks along the new axis.
    const double k1 = p[1].y, k2 = p[2].y;
    bolt.MoveLinearBolt(Vector_3D_Class(0, 0, 0), Vector_3D_Class(0, 0, 9), Vector_3D_Class(1, 0, 0));
    EXPECT_NEAR(p[1].x, k1, 1e-9);
    EXPECT_NEAR(p[1].z, 3, 1e-9);
    EXPECT_NEAR(p[2].x, k2, 1e-9);
    EXPECT_NEAR(p[3].z, 9, 1e-9);

    // Spherical: both inner points on the sphere of the given radius.
    bolt.GenerateSphericalBolt(Vector_3D_Class(1, 0, 0), Vector_3D_Class(-1, 0, 0), Vector_3D_Class(0, 0.5, 0), 3.0f,
                               0.1f, 0.1f, 0.7f, 3, 0.2f, 1.0f);
    EXPECT_NEAR(p[1].Mag(), 3, 1e-9);
    EXPECT_NEAR(p[2].Mag(), 3, 1e-9);
    EXPECT_EQ(p[0].x, 1);
    EXPECT_EQ(p[3].x, -1);
}

TEST_F(BoltTest, LifeEndsWhenAgeExceedsIt)
{
    BOLT bolt;
    Straight_Bolt(bolt, 1, 0);   // life 1 s exactly
    for (int i = 0; i < 4; ++i)
        bolt.Simulate(0.25);
    EXPECT_EQ(bolt.alive, 1) << "not at the life itself";
    bolt.Simulate(0.01);
    EXPECT_EQ(bolt.alive, 0);
}

TEST_F(BoltTest, RandomTablesAndDirections)
{
    float values[BOLT_OFFSET_TABLE_SIZE];
    BOLT::RandomizeBoltData(values, 0.3f);
    bool negative = false, positive = false;
    for (float v : values) {
        EXPECT_GE(v, -0.3f);
        EXPECT_LT(v, 0.3f);
        negative = negative || v < 0;
        positive = positive || v > 0;
    }
    EXPECT_TRUE(negative && positive);
    for (int i = 0; i < 20; ++i)
        EXPECT_NEAR(CreateRandomVector().Mag(), 0.9999999, 1e-9);
}

// Without a scene camera the line of sight is -z: the axis is across both.
TEST_F(BoltTest, OrthogonalAxisCrossesBoltAndSight)
{
    Vector_3D_Class a(0, 80, 0), b(0, 0, 0);
    Vector_3D_Class n = Electric_calcOrthoVec(a, b, identity);
    EXPECT_NEAR(std::fabs(n.x), 0.9999999, 1e-9);
    EXPECT_NEAR(n.y, 0, 1e-12);
    // Along the line of sight there is no across: (0, 1, 0).
    n = Electric_calcOrthoVec(Vector_3D_Class(0, 0, 0), Vector_3D_Class(0, 0, -5), identity);
    EXPECT_EQ(n.y, 1);
}

// Spin rates stay within the scale (x 2 pi for spherical bolts); spinning
// keeps every control point's distance from the owner's origin.
TEST_F(BoltTest, RotatingBoltsSpinAboutTheOrigin)
{
    ROTATE_BOLT bolt;
    bolt.GenerateLinearBolt(Vector_3D_Class(1, 0, 0), Vector_3D_Class(-1, 0, 0), Vector_3D_Class(0, 1, 0), 0.5f, 0.1f,
                            0.1f, 0.7f, 3, 0.2f, 1.0f);
    for (float r : bolt.rotationRate)
        EXPECT_LE(std::fabs(r), ELECSPHERE_ROTATION_SCALE);
    bolt.GenerateSphericalBolt(Vector_3D_Class(1, 0, 0), Vector_3D_Class(-1, 0, 0), Vector_3D_Class(0, 1, 0), 2.0f,
                               0.1f, 0.1f, 0.7f, 3, 0.2f, 1.0f);
    for (float r : bolt.rotationRate)
        EXPECT_LE(std::fabs(r), 6.2831853 * ELECSPHERE_ROTATION_SCALE);
    EXPECT_EQ(bolt.start.x, 1);
    EXPECT_EQ(bolt.end.x, -1);
    const Vector_3D_Class before = bolt.curve.m_Points[1];
    bolt.Simulate(identity, 0.5);
    EXPECT_NEAR(bolt.curve.m_Points[1].Mag(), before.Mag(), 1e-9);
    EXPECT_NEAR(bolt.age, 0.5f, 1e-6);
}

}   // namespace bolt_test
