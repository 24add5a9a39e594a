/*
 * Checks how Camera_Class cuts polygons and projects them, and also the conversion of floats to
 * integers and the placement of the clip pool. Clip_3D_Poly takes vertices in view space, where z
 * is negative ahead of the viewer, and writes the cut and projected polygon back into the caller's
 * array, returning the new vertex count. Clip_2D_Poly works in viewport coordinates instead: it
 * returns a pointer to the result and updates the count through its argument. The projection
 * functions without clipping leave the number of vertices as it is.
 */
#include "render/camera.h"

#include <gtest/gtest.h>
#include <vector>

#include "util/processor.h"

namespace {

// The specular value is deliberately not zero, so a check that clipping clears it can fail if it
// does not.
_D3DTLVERTEX V(float x, float y, float z = 0, unsigned int color = 0, float tu = 0, float tv = 0)
{
    _D3DTLVERTEX v{};
    v.sx = x;
    v.sy = y;
    v.sz = z;
    v.color = color;
    v.specular = 0xDEADBEEF;
    v.tu = tu;
    v.tv = tv;
    return v;
}

// A 101 x 101 viewport at (10, 20) in the buffer, centred, looking down -z
// from a near plane at z = -1 to a far plane at z = -100.
class CameraClipTest : public ::testing::Test {
protected:
    // Viewport limits and centre are relative to the viewport; Xadd and Yadd shift the result into
    // the buffer. Yscale is negative because rows grow downwards while y grows upwards. Depth is r
    // * Zscale + Zadd with r = -1/z, which gives 0.01 on the near plane (r = 1) and 1.0 on the far
    // plane (r = 0.01).
    CameraClipTest()
    {
        Cam.Xadd = 10;
        Cam.Yadd = 20;
        Cam.Vp_x0 = 0;
        Cam.Vp_y0 = 0;
        Cam.Vp_x1 = 100.55f;
        Cam.Vp_y1 = 100.55f;
        Cam.Xcenter = 50;
        Cam.Ycenter = 50;
        Cam.Xscale = 50;
        Cam.Yscale = -50;
        Cam.Zadd = 1.01f;
        Cam.Zscale = -1.0f;
        for (int i = 0; i < 4; ++i) {
            Cam.Frustrum_Corners[i] = Vector_3D_Class(0, 0, -1);
            Cam.Frustrum_Corners[i + 4] = Vector_3D_Class(0, 0, -100);
        }
    }
    Camera_Class Cam;
};

// The weight t counts in 256ths and each byte's step is rounded down, so 255 does not quite reach
// a brighter end: 255 * 255 / 256 gives 0xFE. Going down from 0xFF, the step of -254.004 becomes
// -255 and reaches 0. With t = 64, a byte going from 0xFF to 0 loses 64 and ends at 0xBF.
TEST_F(CameraClipTest, InterpolateColorQuadPerByte)
{
    const struct {
        unsigned int t, c0, c1, expected;
    } cases[] = {
        {0, 0x12345678, 0xFFFFFFFF, 0x12345678}, {255, 0x00000000, 0xFFFFFFFF, 0xFEFEFEFE},
        {255, 0xFFFFFFFF, 0x00000000, 0x00000000}, {128, 0, 0xFF, 0x7F},
        {128, 0, 200, 100},                        {64, 0x00FF0080, 0xFF00FF00, 0x3FBF3F60},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Cam.Interpolate_Color_Quad(c.t, c.c0, c.c1), c.expected) << c.t << " " << std::hex << c.c0;
}

TEST_F(CameraClipTest, PolygonBeyondOneEdgeIsDropped)
{
    _D3DTLVERTEX tri[3] = {V(-5, 10), V(-1, 50), V(-3, 90)};
    int count = 3;
    EXPECT_EQ(Cam.Clip_2D_Poly(tri, count), nullptr);
    EXPECT_EQ(count, 0);
    // An empty polygon gives null as well, so callers can test the pointer alone.
    count = 0;
    EXPECT_EQ(Cam.Clip_2D_Poly(tri, count), nullptr);
}

TEST_F(CameraClipTest, PolygonInsideComesBackUnchanged)
{
    _D3DTLVERTEX tri[3] = {V(0, 0), V(100.55f, 50), V(50, 100.55f)};   // on the edges: outcode 0
    int count = 3;
    // With nothing to cut, the caller's own array is returned, not a copy.
    EXPECT_EQ(Cam.Clip_2D_Poly(tri, count), tri);
    EXPECT_EQ(count, 3);
}

TEST_F(CameraClipTest, VertexBeyondTheRightEdgeBecomesTwoOnIt)
{
    _D3DTLVERTEX square[4] = {V(60, 10, 0.5f, 0), V(140.55f, 10, 0.5f, 200), V(100, 50, 0.5f, 0),
                              V(60, 50, 0.5f, 0)};
    int count = 4;
    _D3DTLVERTEX *out = Cam.Clip_2D_Poly(square, count);
    ASSERT_NE(out, nullptr);
    // A cut polygon is returned in other storage, so the caller has to go on with the returned
    // pointer and not with its own array.
    EXPECT_NE(out, square);
    ASSERT_EQ(count, 5);
    // Order: first kept vertex, entry on the edge, exit on the edge, then on.
    EXPECT_FLOAT_EQ(out[0].sx, 60);
    EXPECT_FLOAT_EQ(out[1].sx, 100.55f);
    EXPECT_FLOAT_EQ(out[1].sy, 10);
    // The crossing lies at 40.55 / 80.55 = 0.503 of the edge; 0.503 * 200 is a little over 100 and
    // is cut down to 100.
    EXPECT_EQ(out[1].color, 100u);   // half way from red 0 to red 200
    EXPECT_EQ(out[1].specular, 0u);
    EXPECT_FLOAT_EQ(out[2].sx, 100.55f);
    // On the way out x falls from 140.55 to 100, a span of 40.55, and meets the edge after 40 of
    // it, at y of about 49.46.
    EXPECT_NEAR(out[2].sy, 10 + 40 * (40.0 / 40.55), 1e-4);
    EXPECT_FLOAT_EQ(out[3].sx, 100);
    EXPECT_FLOAT_EQ(out[4].sx, 60);
    EXPECT_FLOAT_EQ(out[4].sy, 50);
}

TEST_F(CameraClipTest, VertexOnTheRightEdgeCountsAsOutsideInAPass)
{
    // The vertex on x = Vp_x1 is cut to the same point when another vertex
    // lies beyond the edge.
    _D3DTLVERTEX tri[3] = {V(50, 10), V(100.55f, 50), V(150, 90)};
    int count = 3;
    _D3DTLVERTEX *out = Cam.Clip_2D_Poly(tri, count);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(count, 3);
    EXPECT_FLOAT_EQ(out[0].sx, 100.55f);   // entry from the vertex beyond
    EXPECT_FLOAT_EQ(out[1].sx, 50);
    EXPECT_FLOAT_EQ(out[2].sx, 100.55f);   // exit: the edge vertex itself
    EXPECT_FLOAT_EQ(out[2].sy, 50);
}

TEST_F(CameraClipTest, CornerCutThroughTwoEdges)
{
    _D3DTLVERTEX tri[3] = {V(-50, 50), V(50, -50), V(50, 50)};
    int count = 3;
    _D3DTLVERTEX *out = Cam.Clip_2D_Poly(tri, count);
    ASSERT_NE(out, nullptr);
    // The left pass leaves a vertex on the top edge, which the top pass
    // then emits twice (once as its own crossing).
    EXPECT_EQ(count, 5);
    for (int i = 0; i < count; ++i) {
        EXPECT_GE(out[i].sx, 0);
        EXPECT_GE(out[i].sy, 0);
    }
}

TEST_F(CameraClipTest, NearPlaneCutGivesAQuadrilateralOnTheNearPlane)
{
    // One vertex closer than the near plane (z = -0.5 > -1).
    _D3DTLVERTEX poly[8] = {V(-0.5f, 0, -2), V(0, 0.2f, -0.5f), V(0.5f, 0, -2)};
    int n = Cam.Clip_3D_Poly(poly, 3);
    ASSERT_EQ(n, 4);
    int on_near = 0;
    for (int i = 0; i < n; ++i)
        on_near += poly[i].rhw == 1.0f;   // r = -1/z = 1 on the near plane
    EXPECT_EQ(on_near, 2);
}

TEST_F(CameraClipTest, ProjectsAndWritesBackInBufferCoordinates)
{
    _D3DTLVERTEX poly[8] = {V(-0.5f, 0.5f, -2, 0xFF, 1, 2), V(0.5f, 0.5f, -2, 0xFF, 1, 2),
                            V(0.5f, -0.5f, -2, 0xFF, 1, 2)};
    poly[0].tw = 7;
    ASSERT_EQ(Cam.Clip_3D_Poly(poly, 3), 3);
    // r = 0.5: x' = 50 + 50 * -0.5 * 0.5 = 37.5, then + Xadd.
    EXPECT_FLOAT_EQ(poly[0].sx, 47.5f);
    EXPECT_FLOAT_EQ(poly[0].sy, 20 + 50 - 12.5f);
    EXPECT_FLOAT_EQ(poly[0].rhw, 0.5f);
    EXPECT_FLOAT_EQ(poly[0].sz, 0.5f * -1.0f + 1.01f);
    // Texture coordinates come back multiplied by r: 1 * 0.5 here, and 2 * 0.5 for tv.
    EXPECT_FLOAT_EQ(poly[0].tu, 0.5f);
    EXPECT_FLOAT_EQ(poly[0].tv, 1.0f);
    EXPECT_EQ(poly[0].specular, 0u);
    EXPECT_EQ(poly[0].color, 0xFFu);
    EXPECT_FLOAT_EQ(poly[0].tw, 7);   // not a clipped field
}

TEST_F(CameraClipTest, PolygonsWhollyBeyondAPlaneAreDropped)
{
    _D3DTLVERTEX far_away[3] = {V(0, 0, -200), V(1, 0, -150), V(0, 1, -101)};
    EXPECT_EQ(Cam.Clip_3D_Poly(far_away, 3), 0);
    // The vertex at z = -0.5 is ahead of the viewer but nearer than the near plane, so it counts
    // as beyond that plane like the two with positive z.
    _D3DTLVERTEX behind[3] = {V(0, 0, 1), V(1, 0, -0.5f), V(0, 1, 3)};
    EXPECT_EQ(Cam.Clip_3D_Poly(behind, 3), 0);
    EXPECT_EQ(Cam.Clip_3D_Poly(behind, 0), 0);
}

TEST_F(CameraClipTest, FarPlaneCutKeepsTheNearPart)
{
    _D3DTLVERTEX poly[8] = {V(-1, 0, -50), V(1, 0, -50), V(0, 10, -150)};
    int n = Cam.Clip_3D_Poly(poly, 3);
    ASSERT_EQ(n, 4);
    // On the far plane r is 1/100, the smallest value a kept vertex can have; the margin allows
    // for float rounding.
    for (int i = 0; i < n; ++i)
        EXPECT_GE(poly[i].rhw, 0.01f - 1e-6f);
}

TEST_F(CameraClipTest, PolygonUnderOneSquarePixelIsDropped)
{
    // At z = -2 (r = 0.5): x' = 50 + 25 x, y' = 50 - 25 y.
    auto at = [](float sx, float sy) { return V((sx - 50) / 25, (50 - sy) / 25, -2); };
    _D3DTLVERTEX small[8] = {at(50, 50), at(51.9f, 50), at(50, 51)};   // doubled area 1.9
    EXPECT_EQ(Cam.Clip_3D_Poly(small, 3), 0);
    // Half of 2.1 is 1.05 square pixels, just above the limit, while the 1.9 before it gives 0.95.
    _D3DTLVERTEX enough[8] = {at(50, 50), at(52.1f, 50), at(50, 51)};   // 2.1
    EXPECT_EQ(Cam.Clip_3D_Poly(enough, 3), 3);
}

TEST_F(CameraClipTest, ProjectionWithoutClipping)
{
    _D3DTLVERTEX poly[2] = {V(0.5f, -0.5f, -2, 0x11, 4, 6), V(0, 0, -4, 0x22, 8, 8)};
    poly[0].specular = 0x33;
    EXPECT_EQ(Cam.Project_3D_Polygon(poly, 2), 2);
    EXPECT_FLOAT_EQ(poly[0].sx, 10 + 50 + 12.5f);
    EXPECT_FLOAT_EQ(poly[0].sy, 20 + 50 + 12.5f);
    EXPECT_FLOAT_EQ(poly[0].rhw, 0.5f);
    EXPECT_FLOAT_EQ(poly[0].sz, 0.51f);
    EXPECT_FLOAT_EQ(poly[0].tu, 2);
    EXPECT_EQ(poly[0].specular, 0x33u);   // kept
    // r is 1/4 at z = -4, so 8 becomes 2.
    EXPECT_FLOAT_EQ(poly[1].tu, 2);
}

TEST_F(CameraClipTest, ProjectedPolygonCopiedIntoBufferCoordinates)
{
    _D3DTLVERTEX src[2] = {V(1, 2, 0.25f, 0x44, 3, 4), V(5, 6, 0.5f, 0x55, 7, 8)};
    _D3DTLVERTEX dst[2] = {};
    dst[0].tw = 9;
    EXPECT_EQ(Cam.Project_2D_Polygon(dst, src, 2), 2);
    EXPECT_FLOAT_EQ(dst[0].sx, 11);
    EXPECT_FLOAT_EQ(dst[0].sy, 22);
    // The depth changes sign but Zadd is not added, unlike in the projection from view space.
    EXPECT_FLOAT_EQ(dst[0].sz, -0.25f);
    EXPECT_FLOAT_EQ(dst[0].rhw, 1);
    EXPECT_EQ(dst[0].specular, 0u);
    // Texture coordinates are copied as they are, in keeping with an rhw of 1.
    EXPECT_FLOAT_EQ(dst[1].tv, 8);
    EXPECT_FLOAT_EQ(dst[0].tw, 9);
    // The count is handed back as given, even when it is negative.
    EXPECT_EQ(Cam.Project_2D_Polygon(dst, src, -1), -1);
}

TEST(Float2Int, ConvertsByTheProcessorsRoundingMode)
{
    // The rounding mode outlives the test, so the former one is put back at the end. The checks in
    // between are EXPECT, which do not leave the function on failure, so the restore is still
    // reached.
    int saved = Set_Rounding(FPU_ROUND_DOWN);
    EXPECT_EQ(Float_To_Int(2.7), 2);
    EXPECT_EQ(Float_To_Int(-2.5), -3);
    Set_Rounding(FPU_ROUND_NEAREST);
    EXPECT_EQ(Float_To_Int(2.7), 3);
    Set_Rounding(saved);
}

TEST(ClipPool, IsAlignedInsideTheScratchBuffer)
{
    // This call sets up the pool, so it has to come before the addresses are read. They are
    // compared as integers because the remainder by 32 cannot be taken of a pointer.
    Camera_Class::Init_Clipping_Tables();
    uintptr_t pool = reinterpret_cast<uintptr_t>(Camera_Class::Clippoly_Pool);
    uintptr_t buffer = reinterpret_cast<uintptr_t>(Camera_Class::Clip_Scrach_Buffer);
    EXPECT_EQ(pool % 32, 0u);
    EXPECT_GT(pool, buffer);
    // The last record must also end within the buffer, since aligning the start uses up some of
    // its bytes.
    EXPECT_LE(pool + CLIP_POOL_RECORDS * sizeof(_D3DTLVERTEX), buffer + CLIP_SCRATCH_SIZE);
}

}  // namespace
