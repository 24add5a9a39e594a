// The muzzle flash's triangles as a recording camera receives them: which
// shapes, in which order, with which colour, texture pairs and mode; a
// flash draws once and is dead after it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gameobjs/weapons/muzzle_flash.h"
#include "math3d/d3dtlvertex.h"
#include "render/camera.h"
#include "render/graphbuf.h"
#include "tests/support/recording_camera.h"

namespace muzzle_flash_test {

namespace {

// The muzzle at the origin, its barrel (-z) along world -x, seen by a
// camera 10 along +z.
struct Scene {
    Scene()
    {
        Matrix_3D_Class eye;
        eye.p[2] = 10;
        Camera.Set_Transform(eye);
        Muzzle.m[0][0] = 0, Muzzle.m[0][2] = -1;
        Muzzle.m[2][0] = 1, Muzzle.m[2][2] = 0;
        Record.blue = 40;
        Record.level = 200;
        Record.blend = true;
        Record.shapes = MUZZLE_ALL_SHAPES;
        Record.uv = Muzzle_UV_Sets[0].uv;
        Record.length = 1.5f;
        Record.height = 0.5f;
        Record.setback = 0.5f;
    }
    ~Scene() { Buffer->Release(); }   // the camera holds its own reference
    Graphic_Buffer_Class *Buffer = new Graphic_Buffer_Class(640, 480, 4);
    Recording_Camera Camera{Buffer};
    Matrix_3D_Class Muzzle;
    MUZZLE Record{};
};

} // namespace

TEST(Muzzle_Flash, AllShapesGiveFiveTrianglesAndTheFlashDies)
{
    Scene s;
    CMuzzleFlash *flash = new CMuzzleFlash(const_cast<char *>("flash"), &s.Record);
    flash->Submit_Geometry(s.Muzzle, s.Camera);
    ASSERT_EQ(s.Camera.Polygons.size(), 5u) << "two diamonds, then the axial triangle";
    EXPECT_FALSE(flash->IsAlive());
    for (const Recording_Camera::Polygon &p : s.Camera.Polygons)
        EXPECT_EQ(p.flags, MUZZLE_MODE_BLEND);
    // Each diamond: triangle one takes pairs 0, 1, 2, triangle two 1, 2, 3;
    // the axial triangle 0, 1, 2.
    const UV_PAIR *uv = s.Record.uv;
    const int pairs[5][3] = {{0, 1, 2}, {1, 2, 3}, {0, 1, 2}, {1, 2, 3}, {0, 1, 2}};
    for (int t = 0; t < 5; ++t)
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(s.Camera.Polygons[t].vertices[i].tu, uv[pairs[t][i]].u) << t << " " << i;
            EXPECT_EQ(s.Camera.Polygons[t].vertices[i].tv, uv[pairs[t][i]].v) << t << " " << i;
        }
    // The axial triangle lies along the barrel: its apex 2.0 out along -x
    // (camera space: the camera only moved back along z).
    const _D3DTLVERTEX &apex = s.Camera.Polygons[4].vertices[0];
    EXPECT_NEAR(apex.sx, -2.0, 1e-5);
    EXPECT_NEAR(apex.sy, 0.0, 1e-5);
    EXPECT_NEAR(apex.sz, -10.0, 1e-5);

    flash->Submit_Geometry(s.Muzzle, s.Camera);
    EXPECT_EQ(s.Camera.Polygons.size(), 5u) << "a dead flash draws nothing";
    flash->Release();
}

TEST(Muzzle_Flash, ShapeBitsChooseTheShapes)
{
    struct Case {
        uint8_t shapes;
        size_t triangles;
    } cases[] = {{0, 0}, {MUZZLE_DIAMOND_LEFT, 2}, {MUZZLE_DIAMOND_RIGHT, 2}, {MUZZLE_AXIAL, 1}};
    for (const Case &c : cases) {
        Scene s;
        s.Record.shapes = c.shapes;
        s.Record.blend = false;
        CMuzzleFlash *flash = new CMuzzleFlash(const_cast<char *>("flash"), &s.Record);
        flash->Submit_Geometry(s.Muzzle, s.Camera);
        EXPECT_EQ(s.Camera.Polygons.size(), c.triangles) << int(c.shapes);
        EXPECT_FALSE(flash->IsAlive()) << "dead even when nothing was drawn";
        for (const Recording_Camera::Polygon &p : s.Camera.Polygons)
            EXPECT_EQ(p.flags, MUZZLE_MODE_PLAIN);
        flash->Release();
    }
}

TEST(Muzzle_Flash, VertexColourAndPreparedVertices)
{
    MUZZLE record{};
    record.level = 200;
    record.blue = 40;
    CMuzzleFlash *flash = new CMuzzleFlash(const_cast<char *>("flash"), &record);
    const uint32_t colour = flash->Vertex_Colour();
    EXPECT_EQ(colour >> 24, 255u) << "alpha";
    EXPECT_EQ(colour & 0xFF, 200u) << "red";
    EXPECT_EQ((colour >> 8) & 0xFF, 200u) << "green";
    EXPECT_EQ((colour >> 16) & 0xFF, 40u) << "blue";
    Vector_3D_Class points[2] = {{1, 2, 3}, {4, 5, 6}};
    UV_PAIR uv[2] = {{0.25f, 0.5f}, {0.75f, 1.0f}};
    _D3DTLVERTEX out[2] = {};
    flash->PreparePoly(points, out, uv, 2);
    EXPECT_EQ(out[1].sx, 4.0f);
    EXPECT_EQ(out[1].sz, 6.0f);
    EXPECT_EQ(out[1].color, colour);
    EXPECT_EQ(out[1].specular, 0u);
    EXPECT_EQ(out[1].tu, 0.75f);
    out[0].sx = 99;
    flash->PreparePoly(points, out, uv, 0);
    EXPECT_EQ(out[0].sx, 99.0f) << "nothing for no vertices";
    flash->Release();
}

TEST(Muzzle_Flash, ACameraAlongTheFramesAxisLeavesTheAxisZero)
{
    Matrix_3D_Class f;   // x along world x
    CMuzzleFlash::Face_About_X(f, Vector_3D_Class(10, 0, 0));
    EXPECT_EQ(f.m[1][0], 0.0);
    EXPECT_EQ(f.m[1][1], 0.0);
    EXPECT_EQ(f.m[1][2], 0.0);
    Matrix_3D_Class g;
    CMuzzleFlash::Face_About_X(g, Vector_3D_Class(0, 0, 10));
    EXPECT_NEAR(g.m[2][2], 0.9999999, 1e-7) << "z turned to the camera";
}

} // namespace muzzle_flash_test
