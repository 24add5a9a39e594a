// The terrain model, material bank, water and queries: a default and a
// space map, subdivision, neighbours, and floor heights, planes, elevations,
// water depths and surface qualities on analytic surfaces built in memory
// (a plane, a slope, a step), at chosen points, tile edges and cluster
// corners; the 8-metre map.
#include "terrain/material_bank.h"
#include "terrain/terrain.h"
#include "terrain/water.h"

#include "render/camera.h"
#include "render/face_material.h"
#include "util/virtual_mem_buffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace {

using Surface = std::function<double(double x, double z)>;

// Makes the cluster at (row, column) of a default map a level-`level`
// cluster sampled from the surface, every attribute word `attribute`.
CHeightMapCluster &Shape(CTerrain &terrain, int row, int column, int level, const Surface &f, uint16_t attribute = 0)
{
    auto &c = static_cast<CHeightMapCluster &>(*terrain.zone->clusters[row * ZONE_CLUSTER_SIDE + column]);
    while (c.GetSubdivision() < level)
        c.Subdivide(0);
    for (int r = 0; r < c.rowCount; ++r)
        for (int k = 0; k < c.columnCount; ++k) {
            const double h = f(c.xMin + k * c.increment, c.zMin + r * c.increment);
            c.heights[r * c.columnCount + k] = static_cast<uint16_t>(std::lround(h * 100));
            c.attributes[r * c.columnCount + k] = attribute;
        }
    return c;
}

class Terrain_Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        Water_Initialize();
        saved = Terrain;
        Terrain = &terrain;
        terrain.DefaultMap(false);
    }
    void TearDown() override { Terrain = saved; }

    CTerrain terrain;
    CTerrain *saved = nullptr;
};

}  // namespace

TEST_F(Terrain_Test, DefaultMapIsFlatAtTenAndSpaceAnswersTheGivenHeight)
{
    Plane_Class plane;
    for (double x : {0.0, 100.5, 2048.0, 4095.9}) {
        EXPECT_DOUBLE_EQ(terrain.FindFloor_Ex(x, 50, x / 2, plane), 10.0);
        EXPECT_NEAR(plane.Normal.y, 1.0, 1e-6);
        EXPECT_FLOAT_EQ(terrain.GetElevation(float(x), 50, float(x / 2)), 10.0f);
    }
    EXPECT_EQ(terrain.GetHighestPoint(100, 100), 0);   // not read from a file
    terrain.DefaultMap(true);
    EXPECT_TRUE(terrain.IsSpaceTerrain());
    EXPECT_DOUBLE_EQ(terrain.FindFloor(100, 77, 100), 77.0);
    EXPECT_FLOAT_EQ(terrain.GetElevation(100, 77, 100), 77.0f);
    EXPECT_EQ(terrain.GetSurfaceQuality(100, 100), 0);
    EXPECT_EQ(terrain.Lookup_Normal(100, 100).y, 1.0);
    terrain.EraseZone();
    EXPECT_EQ(terrain.zone, nullptr);
    EXPECT_FALSE(terrain.IsSpaceTerrain());
    // Without a zone: floor 0 with an upward plane.
    EXPECT_DOUBLE_EQ(terrain.FindFloor_Ex(5, 5, 5, plane), 0.0);
    EXPECT_DOUBLE_EQ(plane.Normal.y, 1.0);
    EXPECT_FLOAT_EQ(terrain.Get_Water_Depth(5, 0, 5), 0.0f);
}

TEST_F(Terrain_Test, OffTheGridTheOutsideClusterAnswers)
{
    Plane_Class plane;
    EXPECT_TRUE(terrain.OutsideWorld(-1, 10));
    EXPECT_TRUE(terrain.OutsideWorld(4096, 10));
    EXPECT_FALSE(terrain.OutsideWorld(0, 10));
    EXPECT_FALSE(terrain.OutsideWorld(4095.5, 4095.5));
    EXPECT_TRUE(terrain.OutsideWorld(NAN, 10));
    EXPECT_DOUBLE_EQ(terrain.FindFloor_Ex(-5, 0, 10, plane), 10.0);
    EXPECT_DOUBLE_EQ(plane.D, -10.0);
    EXPECT_FLOAT_EQ(terrain.GetElevation(-5, 0, 10), 0.0f);
    EXPECT_EQ(terrain.GetHighestPoint(-5, 10), 10);
    EXPECT_TRUE(terrain.IsBelowGround(-5, 1000, 10));
    EXPECT_EQ(terrain.GetIncrement(-5, 10), 0);
    EXPECT_EQ(terrain.GetClusterOffset(-5, 10), ZONE_OUTSIDE_INDEX);
    EXPECT_EQ(terrain.GetClusterByOffset(ZONE_OUTSIDE_INDEX), nullptr);
    EXPECT_EQ(terrain.GetClusterOffset(33, 65), 1 + 2 * ZONE_CLUSTER_SIDE);
}

TEST_F(Terrain_Test, SubdivisionRaisesOneLevelAndStopsAtFour)
{
    auto &c = static_cast<CHeightMapCluster &>(*terrain.zone->clusters[0]);
    c.heights[0] = 1234;
    c.heights[3] = 9;
    c.attributes[0] = 0x1FF;
    c.Subdivide(0);
    ASSERT_EQ(c.sampleCount, 9);
    EXPECT_EQ(c.increment, 16);
    EXPECT_FLOAT_EQ(c.uvStep, 1.0f);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(c.heights[i], 1234);
        EXPECT_EQ(c.attributes[i], 0);
    }
    // From level 1: old samples go to even places; an odd column takes the
    // mean of the cell's corners and the odd row below repeats it.
    for (int i = 0; i < 9; ++i)
        c.heights[i] = static_cast<uint16_t>(100 * i);
    c.Subdivide(0);
    ASSERT_EQ(c.rowCount, 5);
    EXPECT_EQ(c.heights[0], 0);
    EXPECT_EQ(c.heights[2], 100);
    EXPECT_EQ(c.heights[1], (0 + 100 + 300 + 400) / 4);
    EXPECT_EQ(c.heights[5 + 0], c.heights[1]);
    EXPECT_EQ(c.heights[4 * 5 + 1], (600 + 700) / 2);   // last row: its two neighbours
    while (c.GetSubdivision() < 4)
        c.Subdivide(0);
    const std::vector<uint16_t> before(c.heights, c.heights + c.sampleCount);
    c.Subdivide(0);
    EXPECT_EQ(c.sampleCount, 289);
    EXPECT_EQ(std::vector<uint16_t>(c.heights, c.heights + c.sampleCount), before);
}

TEST_F(Terrain_Test, ClustersKnowTheirNeighboursUpToTheEdge)
{
    CCluster **clusters = terrain.zone->clusters;
    EXPECT_EQ(clusters[0]->nextColumn, clusters[1]);
    EXPECT_EQ(clusters[0]->nextRow, clusters[ZONE_CLUSTER_SIDE]);
    EXPECT_EQ(clusters[127 * ZONE_CLUSTER_SIDE + 5]->nextRow, nullptr);
    EXPECT_EQ(clusters[5 * ZONE_CLUSTER_SIDE + 127]->nextColumn, nullptr);
    EXPECT_EQ(clusters[5 * ZONE_CLUSTER_SIDE + 127]->xMin, 127 * 32);
}

// Floor, plane and elevation on analytic surfaces at points inside cells,
// on tile edges and at cluster corners.
TEST_F(Terrain_Test, FloorFollowsAPlaneASlopeAndTheirNormals)
{
    const Surface slope = [](double x, double z) { return 2.0 + 0.25 * (x - 32) + 0.125 * (z - 32); };
    for (int row = 1; row <= 2; ++row)
        for (int column = 1; column <= 2; ++column)
            Shape(terrain, row, column, 1 + row + column - 2, slope, (row + column) % 2 ? CLUSTER_DIAGONAL_FLAG : 0);
    const double n_len = std::sqrt(0.25 * 0.25 + 1 + 0.125 * 0.125);
    const struct {
        double x, z;
    } points[] = {
        {40.3, 41.9},   // inside a cell
        {48.0, 37.1},   // on a tile edge of the level-2 cluster
        {64.0, 64.0},   // the corner of four clusters
        {32.0, 32.0},   // the first corner of the slope
        {95.99, 95.99}, // the far corner
        {70.0, 40.0},   // a level-3 cluster beside a level-2 one
    };
    for (const auto &p : points) {
        Plane_Class plane;
        EXPECT_NEAR(terrain.FindFloor_Ex(p.x, 0, p.z, plane), slope(p.x, p.z), 1e-4) << p.x << "," << p.z;
        EXPECT_NEAR(plane.Normal.x, -0.25 / n_len, 1e-5);
        EXPECT_NEAR(plane.Normal.y, 1 / n_len, 1e-5);
        EXPECT_NEAR(plane.Normal.z, -0.125 / n_len, 1e-5);
        Vector_3D_Class n(0, 0, 0);
        terrain.FindPlane(p.x, 0, p.z, n);
        EXPECT_NEAR(n.x, plane.Normal.x, 1e-9);
    }
    // Elevation is the low corner's sample, not the floor under the point.
    // (the level-1 cluster's cell from (32, 32) to (48, 48))
    EXPECT_NEAR(terrain.GetElevation(40.3f, 0, 41.9f), slope(32, 32), 1e-4);
    EXPECT_TRUE(terrain.IsBelowGround(40, 1.0, 40));
    EXPECT_FALSE(terrain.IsBelowGround(40, 50.0, 40));
}

TEST_F(Terrain_Test, StepCellPicksItsTriangleByDiagonalAndNearestCorner)
{
    // One level-0 cluster (a single 32 m cell): A, B, D at 0, C at 3.2 m.
    auto &c = static_cast<CHeightMapCluster &>(*terrain.zone->clusters[0]);
    c.heights[0] = c.heights[1] = c.heights[2] = 0;
    c.heights[3] = 320;
    const double k = 32;
    const struct {
        uint16_t attribute;
        double x, z, expected;
    } cases[] = {
        {0, 4, 4, 0.0},                                      // nearer A: (B, D, A), flat
        {0, 24, 20, 3.2 * (24 + 20 - k) / k},                // nearer C: (D, B, C)
        {0, 16, 16, 0.0},                                    // the centre: the second triangle, on the diagonal
        {CLUSTER_DIAGONAL_FLAG, 24, 4, 3.2 * 4 / k},         // nearer D: (D, A, C), height rises with z
        {CLUSTER_DIAGONAL_FLAG, 4, 24, 3.2 * 4 / k},         // else (A, B, C), rises with x
        {CLUSTER_DIAGONAL_FLAG, 16, 16, 1.6},                // on the diagonal
    };
    for (const auto &t : cases) {
        c.attributes[0] = t.attribute;
        EXPECT_NEAR(terrain.FindFloor(t.x, 0, t.z), t.expected, 1e-5) << t.attribute << " " << t.x << "," << t.z;
    }
    // Positions on the cluster's far edge stay within its samples.
    EXPECT_NEAR(terrain.FindFloor(31.99999, 0, 31.99999), 3.2, 1e-3);
    auto &edge = static_cast<CHeightMapCluster &>(*terrain.zone->clusters[0]);
    Plane_Class plane;
    EXPECT_NEAR(edge.FindFloor_Ex(32.0, 0, 32.0, plane), 3.2, 1e-5);
    EXPECT_NEAR(edge.FindFloor_Ex(-3.0, 0, -3.0, plane), 0.0, 0.5);
}

TEST_F(Terrain_Test, SurfaceQualityAndNormalIndexComeFromTheSample)
{
    auto &c = Shape(terrain, 3, 3, 2, [](double, double) { return 5.0; });
    // Quality 3 on the sample at (104, 96), normal index 7 on (96, 96).
    c.attributes[1] = 3 << ATTR_QUALITY_SHIFT;
    c.attributes[0] = 7;
    terrain.normalCount = 8;
    terrain.normals[7][0] = 0.6f, terrain.normals[7][1] = 0.8f, terrain.normals[7][2] = 0.0f;
    EXPECT_EQ(terrain.GetSurfaceQuality(104, 96), 3);
    EXPECT_EQ(terrain.GetSurfaceQuality(107.9f, 99), 3);   // the sample at or below
    EXPECT_EQ(terrain.GetSurfaceQuality(96, 96), 0);
    EXPECT_EQ(terrain.GetSurfaceQuality(-4, -4), 0);       // off the grid
    EXPECT_FLOAT_EQ(float(terrain.Lookup_Normal(97, 97).x), 0.6f);
    terrain.normalCount = 7;                                // index not below the count
    EXPECT_EQ(terrain.Lookup_Normal(97, 97).x, 1.0);
    terrain.SetSurfaceQuality(96, 96, 13);                  // stored AND 7
    EXPECT_EQ(terrain.GetSurfaceQuality(96, 96), 5);
    EXPECT_EQ(c.attributes[0] & ATTR_NORMAL_MASK, 7);       // the normal kept
    terrain.SwapSurfaceQuality(5, 2);
    EXPECT_EQ(terrain.GetSurfaceQuality(96, 96), 2);
    terrain.SetGlobalSurfaceQuality(100, 100, 6);
    EXPECT_EQ(terrain.GetSurfaceQuality(127, 127), 6);
    EXPECT_EQ(terrain.GetSurfaceQuality(64, 64), 0);        // another cluster
    // A cluster without attribute words: normal index 256, normal (1, 0, 0).
    terrain.DefaultMap(true);
    EXPECT_EQ(terrain.zone->GetNormalIndex(10, 10), NO_NORMAL_INDEX);
}

TEST_F(Terrain_Test, WaterTideRisesAndFallsAroundTheBaseLevel)
{
    SetWaterLevel(-3);
    EXPECT_FLOAT_EQ(GetWaterBaseLevel(), 0.0f);
    SetWaterAlpha(300);
    EXPECT_EQ(GetWaterAlpha(), 44);
    SetWaterLevel(20);
    EXPECT_FLOAT_EQ(GetWaterLevel(), WATER_DEFAULT_LEVEL);   // until the next frame
    EXPECT_FLOAT_EQ(terrain.GetWaterLevel(), 20.0f);
    float low = 100, high = -100;
    for (int frame = 0; frame < 400; ++frame) {
        terrain.Simulate(1.0 / 60);
        low = std::min(low, GetWaterLevel());
        high = std::max(high, GetWaterLevel());
    }
    EXPECT_NEAR(high, 20.09f, 0.002f);
    EXPECT_NEAR(low, 19.91f, 0.002f);
    EXPECT_GT(GetWaterTextureOffset(), 0.0f);
    SetWaterTidalRate(0);
    const float frozen = GetWaterLevel();
    terrain.Simulate(1.0);
    EXPECT_NEAR(GetWaterLevel(), frozen, 0.01f);   // only the filter's settling remains
}

TEST_F(Terrain_Test, EightMetreMapHoldsFloorsInCentimetres)
{
    Shape(terrain, 0, 0, 4, [](double x, double z) { return x == 8 && z == 16 ? 12.3456 : 0.0; });
    terrain.Build8meterMap();
    EXPECT_NEAR(terrain.Get8meterValue(8.0f, 16.0f), 12.35f, 1e-4);   // the sample holds whole centimetres
    EXPECT_FLOAT_EQ(terrain.Get8meterValue(100.0f, 100.0f), 10.0f);
    EXPECT_FLOAT_EQ(terrain.Get8meterValue(4095.0f, 0.0f), terrain.Get8meterValue(511u, 0u));
    EXPECT_EQ(terrain.Get8meterValue(4095.6f, 0.0f), MAP8_NONE);
    EXPECT_FLOAT_EQ(terrain.Get8meterValue(-1.0f, 0.0f), terrain.Get8meterValue(0u, 0u));
    EXPECT_EQ(terrain.Get8meterValue(-9.0f, 0.0f), MAP8_NONE);
    EXPECT_EQ(terrain.Get8meterValue(1e30f, 0.0f), MAP8_NONE);
}

TEST_F(Terrain_Test, TheDrawingsScratchIsACountedBlockTheTerrainHolds)
{
    // Held once by the terrain, its memory the block handed to the builds
    // (the sanitizer build checks the whole 8000 bytes are there); the
    // terrain's release gives it back (a leak otherwise).
    ASSERT_NE(terrain.scratchBuffer, nullptr);
    EXPECT_EQ(terrain.scratchBuffer->Get_Ref_Count(), 1);
    EXPECT_EQ(terrain.scratchMemory, terrain.scratchBuffer->Get_Buffer());
    std::memset(terrain.scratchMemory, 0xA5, TERRAIN_SCRATCH_SIZE);
    EXPECT_EQ(TERRAIN_SCRATCH_SIZE, 8000);
}

TEST(Terrain_Editing, TheZonesOperationsArePassedOnExceptOnASpaceTerrain)
{
    struct Counting_Zone : CZone {
        Counting_Zone() : CZone(0, 0) {}
        void DrawModeDisplay(Camera_Class &, float, float) override { ++shown; }
        int shown = 0;
    };
    CTerrain terrain;
    Counting_Zone *zone = new Counting_Zone;
    terrain.zone = zone;
    Camera_Class *camera = new Camera_Class;
    terrain.DrawModeDisplay(*camera, 1, 2);
    EXPECT_EQ(zone->shown, 1);
    terrain.spaceTerrain = true;
    terrain.DrawModeDisplay(*camera, 1, 2);
    terrain.SetElevation();
    terrain.Fix_Cracks(0, 0, 1, 1);
    EXPECT_EQ(zone->shown, 1);
    camera->Release();
}

TEST(Material_Bank, NumbersMaterialsInOrderAndHoldsAReferenceEach)
{
    CMaterialBank *bank = new CMaterialBank;
    EXPECT_EQ(bank->GetMaterialAtIndex(0), nullptr);
    FACE_MATERIAL *a = new FACE_MATERIAL, *b = new FACE_MATERIAL;
    bank->AddMaterial(a);
    bank->AddMaterial(b);
    bank->AddMaterial(a);
    EXPECT_EQ(bank->GetMaterialAtIndex(0), a);
    EXPECT_EQ(bank->GetMaterialAtIndex(1), b);
    EXPECT_EQ(bank->GetMaterialAtIndex(2), a);
    EXPECT_EQ(bank->GetMaterialAtIndex(3), nullptr);
    EXPECT_EQ(bank->GetMaterialAtIndex(-1), nullptr);
    EXPECT_EQ(a->Get_Ref_Count(), 3);
    bank->Release();
    EXPECT_EQ(a->Get_Ref_Count(), 1);
    a->Release();
    b->Release();
}

TEST_F(Terrain_Test, QuadrantMaterialsAndTextureOrientation)
{
    FACE_MATERIAL *m = new FACE_MATERIAL;
    terrain.SetMaterial(40, 20, m);   // cluster 1, quadrant 2 (low x, high z)
    EXPECT_EQ(terrain.zone->clusters[1]->materials[2], m);
    EXPECT_EQ(terrain.GetMaterial(47, 31), m);
    EXPECT_EQ(terrain.GetMaterial(48, 31), nullptr);
    EXPECT_EQ(m->Get_Ref_Count(), 2);
    CCluster *c = terrain.zone->clusters[1];
    for (int step = 0; step < 5; ++step)
        terrain.TextureRotate(40, 20);
    EXPECT_EQ(c->textureRotation[2], 1);
    const int cycle[][2] = {{1, 0}, {1, 1}, {0, 1}, {0, 0}};
    for (const auto &bits : cycle) {
        terrain.TextureFlip(40, 20);
        EXPECT_EQ((c->flipMaskA >> 2) & 1, uint32_t(bits[0]));
        EXPECT_EQ((c->flipMaskB >> 2) & 1, uint32_t(bits[1]));
    }
    m->Release();
}
