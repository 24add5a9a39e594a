/*
 * Exercises the debug drawing helpers by handing them a camera that keeps the polygons it is
 * given, then reading those back. The fixture owns the buffer, the camera and an identity
 * transform, and googletest builds a new one for each test, so the polygon list starts empty.
 * Within a test it keeps growing, so indices and counts depend on the order of the draw calls.
 */
#include "terrain/debug_draw.h"

#include <gtest/gtest.h>

#include <cmath>

#include "render/graphbuf.h"
#include "util/processor.h"
#include "tests/support/recording_camera.h"

namespace {

struct Debug_Draw : ::testing::Test {
    // The matrix helpers normalise through the table the video device
    // builds in the game.
    Debug_Draw() : buffer(new Graphic_Buffer_Class(640, 480, 4)), camera(buffer) { init_rsqrt_table(); }
    ~Debug_Draw() override { buffer->Release(); }

    // The camera sits at the origin with the identity view: camera space is
    // world space.
    Graphic_Buffer_Class *buffer;
    // Must stay declared after buffer: members are initialised in declaration order, and the
    // camera is constructed from that pointer.
    Recording_Camera camera;
    Matrix_3D_Class identity;
};

TEST_F(Debug_Draw, BoxHasSixFacesInTheColourOfItsBytes)
{
    BBOX box{1, 2, 3, 4, 5, 6};
    DrawBox(identity, camera, box, 255, 0, 0, 64);
    ASSERT_EQ(camera.Polygons.size(), 6u);
    EXPECT_EQ(camera.Flags, 20u);
    for (const auto &p : camera.Polygons) {
        ASSERT_EQ(p.vertices.size(), 4u);
        // The first colour argument lands in the lowest byte and the fourth in the highest: 255,
        // 0, 0, 64 gives 0x400000FF.
        EXPECT_EQ(p.vertices[0].color, 0x400000FFu);
        EXPECT_EQ(p.clip_mode, 0);
    }
    // The first face is the near one, corners 0, 1, 2, 3.
    const auto &v = camera.Polygons[0].vertices;
    EXPECT_FLOAT_EQ(v[0].sx, 1);
    EXPECT_FLOAT_EQ(v[1].sx, 4);
    EXPECT_FLOAT_EQ(v[2].sy, 5);
    EXPECT_FLOAT_EQ(v[3].sz, 3);
}

TEST_F(Debug_Draw, ScreenBoxIsOneQuadrilateralInScreenSpace)
{
    Draw2DBox(camera, BBOX{10, 20, 0.5, 110, 220, 0}, 0x80000000);
    ASSERT_EQ(camera.Polygons.size(), 1u);
    const auto &p = camera.Polygons[0];
    EXPECT_EQ(p.flags, 53u);
    EXPECT_EQ(p.clip_mode, 3);
    EXPECT_FLOAT_EQ(p.vertices[2].sx, 110);
    EXPECT_FLOAT_EQ(p.vertices[2].sy, 220);
    EXPECT_FLOAT_EQ(p.vertices[0].sz, 0.5f);
    EXPECT_EQ(p.vertices[0].specular, 0xFF000000u);
    EXPECT_EQ(p.vertices[0].color, 0x80000000u);
}

TEST_F(Debug_Draw, ShortArrowsAreOneUnitLong)
{
    Vector_3D_Class origin(0, 0, 0), direction(0, 0, 1), up(0, 1, 0);
    DrawScaledVector(origin, direction, up, 0.2f, camera, 0xFFFFFFFF);
    ASSERT_EQ(camera.Polygons.size(), 4u);
    // The arrow starts at the origin, so the length of this vertex is the length of the arrow.
    const auto &tip = camera.Polygons[0].vertices[1];
    EXPECT_NEAR(std::sqrt(tip.sx * tip.sx + tip.sy * tip.sy + tip.sz * tip.sz), 1.0, 1e-5);

    // Without this, index 0 would still be the short arrow; tip refers into the list and must not
    // be read afterwards.
    camera.Polygons.clear();
    DrawVector(origin, direction, up, camera, 0xFFFFFFFF);
    const auto &far_tip = camera.Polygons[0].vertices[1];
    EXPECT_NEAR(std::sqrt(far_tip.sx * far_tip.sx + far_tip.sy * far_tip.sy + far_tip.sz * far_tip.sz), 10.0, 1e-4);
}

TEST_F(Debug_Draw, TransformDrawsThreeArrowsInTheirColours)
{
    DrawTransform(identity, camera, 0xFFFF0000);
    // Three arrows of four polygons each, so they begin at 0, 4 and 8; the colour passed in shows
    // up on the third.
    ASSERT_EQ(camera.Polygons.size(), 12u);
    EXPECT_EQ(camera.Polygons[0].vertices[0].color, DEBUG_FORWARD_COLOUR);
    EXPECT_EQ(camera.Polygons[4].vertices[0].color, DEBUG_SIDE_COLOUR);
    EXPECT_EQ(camera.Polygons[8].vertices[0].color, 0xFFFF0000u);
}

TEST_F(Debug_Draw, LinesShorterThanOneDrawNothing)
{
    // The span is about 3.08 long because of y, but x and z differ by only 0.5 each, and nothing
    // is drawn.
    DrawLine(camera, Vector_3D_Class(0, 0, 0), Vector_3D_Class(0.5, 3, 0.5), 0xFFFFFFFF, 0.2f);
    EXPECT_TRUE(camera.Polygons.empty());
    DrawLine(camera, Vector_3D_Class(0, 0, 0), Vector_3D_Class(5, 0, 0), 0xFFFFFFFF, 0.2f);
    EXPECT_EQ(camera.Polygons.size(), 4u);   // a closed tube
}

} // namespace
