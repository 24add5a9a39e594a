// The tile triangulators on one cell, into a recording camera: far flat
// cells as one quadrilateral, the facing limit, split edges with their
// midpoints, and the shapes beyond 8 drawn as the plain cell.
#include "terrain/terrain.h"
#include "terrain/tile_triangulators.h"
#include "tests/support/recording_camera.h"

#include "render/light.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

class Tile_Test : public ::testing::Test {
protected:
    Tile_Test() : screen(new Graphic_Buffer_Class(640, 480, 4)), camera(screen), cluster(0, 0, false)
    {
        Init_Tile_Triangulators();
        cluster.Subdivide(0);   // level 1: 3 x 3 samples, 16 m apart
        // The cell from (0, 0) to (16, 16): A = 0, D = 1, B = 3, C = 4.
        param.cornerA = 0, param.cornerD = 1, param.cornerB = 3, param.cornerC = 4;
        param.camera = &camera;
        param.pool = pool;
        param.count = cluster.sampleCount;
        param.cluster = &cluster;
        param.view = Vector_3D_Class(8, 50, -8);
        for (int i = 0; i < 9; ++i) {
            pool[i] = _D3DTLVERTEX{};
            pool[i].sx = float(16 * (i % 3));
            pool[i].sz = -150.0f;
            pool[i].color = 0xFF204080u;
        }
        Heights(0, 0, 0, 0);
    }
    ~Tile_Test() override { screen->Release(); }

    void Heights(int a, int b, int c, int d)
    {
        cluster.heights[0] = uint16_t(a), cluster.heights[3] = uint16_t(b);
        cluster.heights[4] = uint16_t(c), cluster.heights[1] = uint16_t(d);
        for (int i : {0, 1, 3, 4})
            pool[i].sy = cluster.heights[i] / 100.0f;
    }
    std::vector<size_t> Sizes()
    {
        std::vector<size_t> out;
        for (const auto &p : camera.Polygons)
            out.push_back(p.vertices.size());
        return out;
    }

    Graphic_Buffer_Class *screen;
    Recording_Camera camera;
    CHeightMapCluster cluster;
    _D3DTLVERTEX pool[32];
    DRAW_PARAM param;
};

}  // namespace

TEST_F(Tile_Test, FarFlatCellIsOneQuadrilateralNearOneIsTwoTriangles)
{
    for (int d = 0; d < 2; ++d) {
        camera.Polygons.clear();
        DrawFunction[d][TILE_PLAIN](param);
        EXPECT_EQ(Sizes(), std::vector<size_t>{4}) << d;
    }
    pool[3].sz = -50.0f;   // B 50 m ahead
    camera.Polygons.clear();
    DrawFunction[0][TILE_PLAIN](param);
    EXPECT_EQ(Sizes(), (std::vector<size_t>{3, 3}));
    // Far but not flat: triangles.
    pool[3].sz = -150.0f;
    Heights(0, 0, 320, 0);
    camera.Polygons.clear();
    DrawFunction[0][TILE_PLAIN](param);
    EXPECT_EQ(Sizes(), (std::vector<size_t>{3, 3}));
}

TEST_F(Tile_Test, TrianglesAtTheFacingLimitAreDrawnBeyondItNot)
{
    pool[3].sz = -50.0f;
    // Flat ground: F = increment in cm x eye height = 1600 x Vy.
    const struct {
        double eye_y;
        size_t drawn;
    } cases[] = {{0.0, 2}, {-250.0 / 1600, 2}, {-251.0 / 1600, 0}};
    for (const auto &c : cases) {
        param.view.y = c.eye_y;
        float upper, lower;
        Tile_Facing(param, 0, upper, lower);
        camera.Polygons.clear();
        DrawFunction[0][TILE_PLAIN](param);
        EXPECT_EQ(camera.Polygons.size(), c.drawn) << upper;
    }
}

TEST_F(Tile_Test, SplitEdgesGetTheirMidpoints)
{
    pool[3].sz = -50.0f;
    Heights(100, 300, 0, 0);
    // Shape 5 (left split), diagonal 0: U whole, L as (B, D, Ml), (Ml, D, A);
    // Ml lies halfway up the left edge at the mean height 2 m.
    DrawFunction[0][TILE_LEFT](param);
    ASSERT_EQ(Sizes(), (std::vector<size_t>{3, 3, 3}));
    const _D3DTLVERTEX &ml = camera.Polygons[1].vertices[2];
    EXPECT_FLOAT_EQ(ml.sy, 2.0f);
    EXPECT_FLOAT_EQ(ml.sx, 0.0f);
    EXPECT_EQ(ml.color, 0xFF204080u);
    // Right and bottom split on diagonal 0: two four-vertex pieces.
    camera.Polygons.clear();
    DrawFunction[0][TILE_RIGHT_BOTTOM](param);
    EXPECT_EQ(Sizes(), (std::vector<size_t>{4, 4}));
    // Two split edges meeting at a corner: three triangles for that half.
    camera.Polygons.clear();
    DrawFunction[1][TILE_TOP_LEFT](param);
    EXPECT_EQ(Sizes(), (std::vector<size_t>{3, 3, 3, 3}));
}

TEST_F(Tile_Test, ShapesBeyondEightDrawAsThePlainCell)
{
    for (int d = 0; d < 2; ++d)
        for (int s = TILE_SHAPES; s < 16; ++s) {
            EXPECT_EQ(DrawFunction[d][s], DrawFunction[d][TILE_PLAIN]);
            EXPECT_EQ(DrawIndexedFunction[d][s], DrawIndexedFunction[d][TILE_PLAIN]);
        }
    EXPECT_EQ(DrawFunction[1][TILE_TOP], &Draw_Lego_0_1_8);
    EXPECT_EQ(DrawIndexedFunction[0][TILE_LEFT_BOTTOM], &Draw_Lego_1_0_1);
}

TEST(Texture_Orientation, CodesRotateAndMirrorTheQuadrantTexture)
{
    CTerrain::GenerateUVTable();
    const TERRAIN_UV &plain = CTerrain::UV_Table(0);
    EXPECT_EQ(plain.u[0], 0);
    EXPECT_EQ(plain.v[0], 0);
    EXPECT_EQ(plain.u[2], 1);
    EXPECT_EQ(plain.v[2], 1);
    EXPECT_EQ(plain.duColumn, 1);
    EXPECT_EQ(plain.dvRow, 1);
    EXPECT_EQ(plain.duRow, 0);
    EXPECT_EQ(plain.dvColumn, 0);
    // A quarter turn: the low corner takes what corner 3 had.
    const TERRAIN_UV &turned = CTerrain::UV_Table(1);
    EXPECT_EQ(turned.u[0], 0);
    EXPECT_EQ(turned.v[0], 1);
    EXPECT_EQ(turned.dvColumn, -1);
    EXPECT_EQ(turned.duRow, 1);
    // Mirrored in x: u runs backwards along a row.
    const TERRAIN_UV &mirrored = CTerrain::UV_Table(4);
    EXPECT_EQ(mirrored.u[0], 1);
    EXPECT_EQ(mirrored.duColumn, -1);
    EXPECT_EQ(mirrored.dvRow, 1);
}

TEST(Terrain_Lighting, NormalColoursFollowTheSunAndNightVisionIsGreen)
{
    Graphic_Buffer_Class *screen = new Graphic_Buffer_Class(640, 480, 4);
    {
        Recording_Camera camera(screen);
        camera.Set_Directional_Light(0.25, 0.75, 0, 1, 0, 255, 255, 255);
        CTerrain terrain;
        terrain.normalCount = 3;
        const float normals[3][3] = {{0, 1, 0}, {0.6f, 0.8f, 0}, {0, -1, 0}};
        memcpy(terrain.normals, normals, sizeof normals);
        terrain.Compute_Diffuse_Intensity(camera);
        const CDirectional_Light *sun = camera.Get_Directional_Light();
        auto channel = [&](int k, double i) { return uint32_t(std::floor(sun->Ambient_Color[k] + sun->Diffuse_Color[k] * i)); };
        // The light's direction is normalised just short of 1.
        const float up = float(sun->Direction.y);
        EXPECT_EQ(terrain.normalColours[0], 0xFF000000u | channel(2, up) << 16 | channel(1, up) << 8 | channel(0, up));
        EXPECT_EQ(terrain.normalColours[1] & 0xFF, channel(0, up * 0.8f));
        // Facing away: the base colour alone.
        EXPECT_EQ(terrain.normalColours[2] & 0xFF, channel(0, 0));
        EXPECT_GT(terrain.normalColours[0] & 0xFF, terrain.normalColours[2] & 0xFF);
        if (camera.GetNightVisionLight()) {
            camera.SetNightVision(true);
            terrain.Compute_Diffuse_Intensity(camera);
            const uint32_t c = terrain.normalColours[0];
            EXPECT_GT((c >> 8) & 0xFF, c & 0xFF);   // green over red
        }
    }
    screen->Release();
}
