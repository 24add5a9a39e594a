// Projected shadow textures without a display: construction and levels of
// detail, the light frame and its matrices, a whole frame of the demo
// walker's shadow into a recording camera, the draping over hand-made
// terrain clusters, and the module's switches and blob circle.
#include "gameobjs/engine_links.h"
#include "gameobjs/world/world.h"
#include "models/texture.h"
#include "render/face_material.h"
#include "render/shadows.h"
#include "render/render_links.h"
#include "tests/support/recording_camera.h"
#include "tests/support/renderdemo_scene.h"
#include "util/processor.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

uint32_t Texel(Texture_Class *texture, int x, int y)
{
    GRAPHIC_BUFFER *b = texture->ShadowLock();
    uint32_t v;
    memcpy(&v, b->Buffer + 4 * (x + b->Width * y), 4);
    return v;
}

Vector_3D_Class Mapped(const Matrix_3D_Class &m, const Vector_3D_Class &p)
{
    Vector_3D_Class out;
    m.Vector_Transform(&out, &p, 1);
    return out;
}

// A camera at `eye` (no rotation) that records what it is handed.
struct Camera_Fixture {
    explicit Camera_Fixture(const Vector_3D_Class &eye = Vector_3D_Class(0, 0, 0))
    {
        init_rsqrt_table();   // as the video device's start-up leaves it
        Matrix_3D_Class at(0.0, 0.0, 0.0, eye);
        camera.Set_Transform(at);
    }
    ~Camera_Fixture() { screen->Release(); }
    Graphic_Buffer_Class *screen = new Graphic_Buffer_Class(640, 480, 4);
    Recording_Camera camera{screen};
};

}  // namespace

TEST(Shadow_Texture, LevelsGetTheirOwnTexturesOrTheSuppliedOne)
{
    Shadow_Geometry_Class_32 both(2.0f, 64, false, SHADOW_DIST_GEAR, nullptr);
    ASSERT_TRUE(both.m_Materials[SHADOW_HIGH] && both.m_Materials[SHADOW_LOW]);
    GRAPHIC_BUFFER *high = both.m_Materials[SHADOW_HIGH]->Texture->ShadowLock();
    GRAPHIC_BUFFER *low = both.m_Materials[SHADOW_LOW]->Texture->ShadowLock();
    EXPECT_EQ(high->Width, 64);
    EXPECT_EQ(high->Height, 64);
    EXPECT_EQ(low->Width, 16);
    EXPECT_EQ(both.m_Flags, 1u);
    EXPECT_EQ(both.m_LOD_Index, SHADOW_NONE);

    Shadow_Geometry_Class_32 once(2.0f, 32, true, SHADOW_DIST_GEAR, nullptr);
    EXPECT_EQ(once.m_Materials[SHADOW_LOW], nullptr);
    EXPECT_EQ(once.m_Flags, 3u);

    char name[] = "picture";
    Texture_Class *picture = new Texture_Class(4, name, 8, 8, false, 0, false);
    FACE_MATERIAL *given = new FACE_MATERIAL;
    given->Set_Texture(picture);
    {
        Shadow_Geometry_Class_32 supplied(2.0f, 64, true, SHADOW_DIST_GEAR, given);
        EXPECT_EQ(supplied.m_Dimension, 32);
        EXPECT_EQ(supplied.m_Flags, 0u);
        EXPECT_EQ(supplied.m_Materials[SHADOW_HIGH]->Texture, picture);
        EXPECT_EQ(supplied.m_Materials[SHADOW_LOW]->Texture, picture);
        EXPECT_EQ(picture->Get_Ref_Count(), 4);
    }
    EXPECT_EQ(picture->Get_Ref_Count(), 2);   // both levels gave theirs back
    given->Release();
    picture->Release();
}

TEST(Shadow_Texture, ScaleAndTranslateMatricesSpanEachTexture)
{
    Shadow_Geometry_Class_32 shadow(2.0f, 64, false, SHADOW_DIST_GEAR, nullptr);
    const double s = 3.0;   // 1.5 times the size
    EXPECT_DOUBLE_EQ(shadow.m_HalfSize, s);
    const struct {
        int level;
        double side;
    } levels[] = {{SHADOW_HIGH, 64}, {SHADOW_LOW, 16}};
    for (const auto &l : levels) {
        const Matrix_3D_Class &m = shadow.m_ScaleAndTranslate[l.level];
        Vector_3D_Class lo = Mapped(m, Vector_3D_Class(-s, -s, 0.7)), hi = Mapped(m, Vector_3D_Class(s, s, 0.7));
        EXPECT_NEAR(lo.x, 0, 1e-9);
        EXPECT_NEAR(lo.y, 0, 1e-9);
        EXPECT_NEAR(hi.x, l.side, 1e-9);
        EXPECT_NEAR(hi.y, l.side, 1e-9);
        EXPECT_NEAR(hi.z, 0.7, 1e-12);
    }
    Vector_3D_Class unit = Mapped(shadow.m_UnitMap, Vector_3D_Class(s, -s, s));
    EXPECT_NEAR(unit.x, 1.0, 1e-12);
    EXPECT_NEAR(unit.y, 0.0, 1e-12);
    EXPECT_NEAR(unit.z, 0.5, 1e-12);
}

TEST(Shadow_Texture, LevelOfDetailByDistanceClass)
{
    struct Case {
        unsigned int distance_class;
        bool once;
        bool low_detail, cinematic;
        double distance;
        bool visible;
        int level;
    } cases[] = {
        {SHADOW_DIST_GEAR, false, false, false, 39, true, SHADOW_HIGH},
        {SHADOW_DIST_GEAR, false, false, false, 41, true, SHADOW_LOW},
        {SHADOW_DIST_GEAR, false, false, false, 101, false, SHADOW_NONE},
        {SHADOW_DIST_GEAR, true, false, false, 41, false, SHADOW_NONE},   // no low level
        {SHADOW_DIST_GEAR, true, false, false, 39, true, SHADOW_HIGH},
        {6, false, false, false, 109, true, SHADOW_HIGH},                   // jeep
        {6, false, false, false, 111, false, SHADOW_NONE},
        {2, false, false, false, 150, true, SHADOW_LOW},                    // aircraft
        {2, false, false, false, 201, false, SHADOW_NONE},
        {SHADOW_DIST_GEAR, false, false, true, 315, true, SHADOW_LOW},     // 100 x sqrt(10)
        {SHADOW_DIST_GEAR, false, false, true, 317, false, SHADOW_NONE},
        {SHADOW_DIST_GEAR, false, false, true, 41, true, SHADOW_LOW},      // high distance unchanged
        {SHADOW_DIST_GEAR, false, true, false, 1, true, SHADOW_LOW},
        {SHADOW_DIST_GEAR, true, true, false, 1, false, SHADOW_NONE},
    };
    Install_Engine_Links();
    CWorld world("world1.wld", nullptr, nullptr);
    CWorld *saved = World;
    World = &world;
    Camera_Fixture fixture;
    for (const Case &c : cases) {
        world.SetCinematicControl(c.cinematic);
        shadow_SetShadowLowDetail(c.low_detail);
        Shadow_Geometry_Class_32 shadow(1.0f, 32, c.once, c.distance_class, nullptr);
        Vector_3D_Class at(c.distance, 0, 0);
        EXPECT_EQ(shadow.IsShadowVisible(at, fixture.camera), c.visible) << c.distance;
        EXPECT_EQ(shadow.m_LOD_Index, c.level) << c.distance;
    }
    shadow_SetShadowLowDetail(false);
    World = saved;

    // Shadows switched off: false, and the level is left as it was.
    Shadow_Geometry_Class_32 shadow(1.0f, 32, false, SHADOW_DIST_GEAR, nullptr);
    shadow.m_LOD_Index = SHADOW_LOW;
    shadow_SetShadowVisible(false);
    Vector_3D_Class near_eye(1, 0, 0);
    EXPECT_FALSE(shadow.IsShadowVisible(near_eye, fixture.camera));
    EXPECT_EQ(shadow.m_LOD_Index, SHADOW_LOW);
    shadow_SetShadowVisible(0, nullptr);   // the toggling form
    EXPECT_TRUE(b_SHADOWS_VISIBLE);
}

TEST(Shadow_Texture, LightFrameMapsEachRayToOneTexel)
{
    const Vector_3D_Class lights[] = {
        Vector_3D_Class(-0.6, 0.75, 0.4), Vector_3D_Class(0.3, 0.9, -0.2), Vector_3D_Class(0, 1, 0),
        Vector_3D_Class(0, -1, 0)};
    for (Vector_3D_Class light : lights) {
        light.Normalize();
        Shadow_Geometry_Class_32 shadow(2.0f, 64, false, SHADOW_DIST_GEAR, nullptr);
        Hierarchy_Object_Class unit("unit");
        unit.Set_bSphere(0, 1, 0, 2);
        unit.Transform = Matrix_3D_Class(0.5, 0.0, 0.0, Vector_3D_Class(10, 2, 20));
        shadow.m_LOD_Index = SHADOW_HIGH;
        shadow.PreRenderIntoTextureMap(&unit, light, false);
        ASSERT_NE(shadow.currentbuffer, nullptr);

        const Vector_3D_Class centre(10, 3, 20);
        // Along the ray through the centre: the texture's middle, whatever
        // the distance along the light.
        for (double t : {0.0, 2.5, -7.0}) {
            const Vector_3D_Class p = centre + t * light;
            const Vector_3D_Class texel = Mapped(*shadow.TransformToTextureMap(), p);
            EXPECT_NEAR(texel.x, 32, 1e-6);
            EXPECT_NEAR(texel.y, 32, 1e-6);
            const Vector_3D_Class unit_square = Mapped(shadow.m_LightMatrix * shadow.m_UnitMap, p);
            EXPECT_NEAR(unit_square.x, 0.5, 1e-9);
            EXPECT_NEAR(unit_square.y, 0.5, 1e-9);
        }
        // The two far corners lie on the ground (the rest need not), and the
        // bounds hold every corner.
        if (light.y > 0) {
            EXPECT_NEAR(shadow.m_Corners[2].y, 0, 1e-9);
            EXPECT_NEAR(shadow.m_Corners[3].y, 0, 1e-9);
        }
        for (const Vector_3D_Class &c : shadow.m_Corners) {
            EXPECT_TRUE(std::isfinite(c.x) && std::isfinite(c.z));
            EXPECT_GE(c.x, shadow.m_MinX);
            EXPECT_LE(c.x, shadow.m_MaxX);
            EXPECT_GE(c.z, shadow.m_MinZ);
            EXPECT_LE(c.z, shadow.m_MaxZ);
        }
        shadow.PostRenderIntoTextureMap();
        EXPECT_EQ(shadow.currentbuffer, nullptr);
    }
}

TEST(Shadow_Texture, WalkerFrameDrawsTheTextureAndDrapesItUnderTheWalker)
{
    Camera_Fixture fixture;   // outlives the scene, whose view holds it
    renderdemo::Scene scene;
    scene.Draw(fixture.camera);
    Shadow_Geometry_Class_32 &shadow = *scene.Shadow;
    EXPECT_EQ(shadow.m_LOD_Index, SHADOW_NONE);   // the drape resets it
    EXPECT_EQ(shadow.currentbuffer, nullptr);

    // The texture: the walker in the middle, soft, never on the border.
    Texture_Class *texture = shadow.m_Materials[SHADOW_HIGH]->Texture;
    const int side = renderdemo::SHADOW_SIDE;
    int covered = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const uint32_t t = Texel(texture, x, y);
            const bool border = x == 0 || y == 0 || x == side - 1 || y == side - 1;
            if (border)
                EXPECT_EQ(t, 0u) << x << ", " << y;
            else
                EXPECT_EQ(t & 0xFFFFFF, 0x101010u);
            EXPECT_LE(t >> 24, 126u);
            covered += (t >> 24) != 0;
        }
    EXPECT_EQ(Texel(texture, side / 2, side / 2) >> 24, 126u);
    EXPECT_GT(covered, side * side / 16);
    EXPECT_LT(covered, side * side / 2);

    // The drape: the walker's parts come first, then the shadow's polygons:
    // the ground's triangles cut to the texture's square (where the light
    // turns the square, a cell of the corners' bounding box is cut down to
    // its corner of it, or drops out), each still on the ground and mapped
    // as the ground point it stands on.
    const Matrix_3D_Class unit = shadow.m_LightMatrix * shadow.m_UnitMap;
    const Matrix_3D_Class to_world = fixture.camera.Get_Transform().Inverse();
    const double edge = 1e-4;
    int drape = 0, cut = 0;
    for (const auto &p : fixture.camera.Polygons) {
        if (p.material != shadow.m_Materials[SHADOW_HIGH])
            continue;
        ++drape;
        EXPECT_EQ(p.flags, SHADOW_RENDER_FLAGS);
        EXPECT_EQ(p.clip_mode, 0);
        EXPECT_EQ(p.vertex_set, 1u);
        ASSERT_GE(p.vertices.size(), 3u);
        ASSERT_LE(p.vertices.size(), 7u);
        cut += p.vertices.size() > 3;
        for (const _D3DTLVERTEX &v : p.vertices) {
            EXPECT_EQ(v.color, 0xFFFFFFFFu);
            EXPECT_EQ(v.specular, 0xFF000000u);
            const Vector_3D_Class world = Mapped(to_world, Vector_3D_Class(v.sx, v.sy, v.sz));
            EXPECT_NEAR(world.y, 0.0, 1e-3);
            const Vector_3D_Class uv = Mapped(unit, world);
            EXPECT_NEAR(uv.x, v.tu, 1e-3);
            EXPECT_NEAR(uv.y, v.tv, 1e-3);
            EXPECT_TRUE(v.tu >= -edge && v.tu <= 1 + edge && v.tv >= -edge && v.tv <= 1 + edge) << v.tu << ", " << v.tv;
        }
    }
    // Only the cells under the shadow: a few dozen of the 4608 triangles,
    // those across the square's sides cut.
    EXPECT_GT(drape, 4);
    EXPECT_LT(drape, 200);
    EXPECT_GT(cut, 0);
}

TEST(Shadow_Texture, ShadowDrawnOnceKeepsItsPicture)
{
    Camera_Fixture fixture;   // outlives the scene, whose view holds it
    renderdemo::Scene scene;
    scene.Shadow->Release();
    scene.Shadow = new Shadow_Geometry_Class_32(scene.Walker->Get_bSphere().radius, 32, true, SHADOW_DIST_GEAR,
                                                nullptr);
    scene.Draw(fixture.camera);
    EXPECT_EQ(scene.Shadow->m_Flags, SHADOW_FLAG_UPDATE_ONCE);
    EXPECT_FALSE(scene.Shadow->IsUpdate());
    Texture_Class *texture = scene.Shadow->m_Materials[SHADOW_HIGH]->Texture;
    const uint32_t middle = Texel(texture, 16, 16);
    EXPECT_NE(middle >> 24, 0u);
    // Moved far aside: the frozen picture is still draped where the walker is.
    scene.Walker->Transform.p[0] += 2.0;
    fixture.camera.Polygons.clear();
    scene.Draw(fixture.camera);
    EXPECT_EQ(Texel(texture, 16, 16), middle);
    EXPECT_GT(scene.Shadow->m_MinX, renderdemo::STAND_X - 5 + 2.0);
}

namespace {

// Hand-made terrain for the drape: light straight down the world's y axis,
// so that light-space x and y are world x and z, scaled so that the unit
// texture square is world x and z from -16 to 16; w is (lift - y) / 32.
// The clusters are the test's own grids, reached through the renderer's
// terrain hooks: the pointer the hooks hand round is a Test_Cluster.
struct Test_Cluster {
    Height_Map_Grid grid;
    Test_Cluster *next_x = nullptr;
    Test_Cluster *next_z = nullptr;
    std::vector<uint16_t> heights, attributes;
};

// The cluster the hooks find under any point; null: no terrain.
Test_Cluster *Drape_Origin = nullptr;

Test_Cluster *Of(const CHeightMapCluster *c)
{
    return reinterpret_cast<Test_Cluster *>(const_cast<CHeightMapCluster *>(c));
}
CHeightMapCluster *As_Cluster(Test_Cluster *c)
{
    return reinterpret_cast<CHeightMapCluster *>(c);
}

class Drape_Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        Saved = Render_GetLinks();
        Render_Links links = {};
        links.Cluster_At = [](float x, float z) -> CHeightMapCluster * {
            // The origin cluster answers for the 32-unit square it starts.
            if (!Drape_Origin || x < Drape_Origin->grid.First_X || z < Drape_Origin->grid.First_Z ||
                x >= Drape_Origin->grid.First_X + 32 || z >= Drape_Origin->grid.First_Z + 32)
                return nullptr;
            return As_Cluster(Drape_Origin);
        };
        links.Next_Cluster_X = [](CHeightMapCluster *c) { return As_Cluster(Of(c)->next_x); };
        links.Next_Cluster_Z = [](CHeightMapCluster *c) { return As_Cluster(Of(c)->next_z); };
        links.Cluster_Grid = [](const CHeightMapCluster *c) { return Of(c)->grid; };
        Render_SetLinks(links);
        Drape_Origin = nullptr;
        // Rows of the light matrix: x -> x, y -> -w, z -> y.
        Matrix_3D_Class m;
        m.m[0][0] = 1;
        m.m[1][1] = 0, m.m[1][2] = -1;
        m.m[2][1] = 1, m.m[2][2] = 0;
        m.p[2] = 0;
        shadow.m_LightMatrix = m;
    }
    void TearDown() override
    {
        Drape_Origin = nullptr;
        Render_SetLinks(Saved);
    }

    // A cluster of rows x columns points from (x0, z0), flat at `height` cm.
    Test_Cluster &Cluster(int x0, int z0, int columns, int rows, int spacing, uint16_t height,
                          uint16_t attribute = 0)
    {
        clusters.emplace_back(new Test_Cluster);
        Test_Cluster &c = *clusters.back();
        c.grid.First_X = x0;
        c.grid.First_Z = z0;
        c.grid.Spacing = spacing;
        c.grid.Row_Points = columns;
        c.grid.Row_Count = rows;
        c.grid.Point_Count = columns * rows;
        c.heights.assign(c.grid.Point_Count, height);
        c.attributes.assign(c.grid.Point_Count, attribute);
        c.grid.Heights = c.heights.data();
        c.grid.Attributes = c.attributes.data();
        return c;
    }
    void Drape(double min_x, double min_z, double max_x, double max_z)
    {
        shadow.m_MinX = min_x;
        shadow.m_MinZ = min_z;
        shadow.m_MaxX = max_x;
        shadow.m_MaxZ = max_z;
        shadow.m_LOD_Index = SHADOW_HIGH;
        shadow.Submit_Geometry(fixture.camera);
    }
    std::vector<std::vector<double>> Corners(size_t polygon)
    {
        std::vector<std::vector<double>> out;
        for (const _D3DTLVERTEX &v : fixture.camera.Polygons.at(polygon).vertices)
            out.push_back({v.sx, v.sz});
        return out;
    }

    Shadow_Geometry_Class_32 shadow{16.0f / 1.5f, 32, false, SHADOW_DIST_GEAR, nullptr};
    Camera_Fixture fixture;
    Render_Links Saved;
    std::vector<std::unique_ptr<Test_Cluster>> clusters;
};

}  // namespace

TEST_F(Drape_Test, DiagonalFollowsTheCornersAttributeBit)
{
    const struct {
        uint16_t attribute;
        std::vector<std::vector<double>> first, second;
    } cases[] = {
        // Clear: (k+S, k+S+1, k+1) and (k+S, k+1, k).
        {0, {{0, 4}, {4, 4}, {4, 0}}, {{0, 4}, {4, 0}, {0, 0}}},
        // Set: (k, k+S+1, k+1) and (k+S, k+S+1, k).
        {CLUSTER_DIAGONAL_FLAG, {{0, 0}, {4, 4}, {4, 0}}, {{0, 4}, {4, 4}, {0, 0}}},
    };
    for (const auto &c : cases) {
        Drape_Origin = &Cluster(0, 0, 2, 2, 4, 0, c.attribute);
        fixture.camera.Polygons.clear();
        Drape(0, 0, 4, 4);
        ASSERT_EQ(fixture.camera.Polygons.size(), 2u);
        EXPECT_EQ(fixture.camera.Flags, SHADOW_RENDER_FLAGS);
        EXPECT_EQ(Corners(0), c.first);
        EXPECT_EQ(Corners(1), c.second);
        // (u, v) of the grid point (4, 4): 4/32 + 0.5.
        EXPECT_FLOAT_EQ(fixture.camera.Polygons[0].vertices[1].tu, 0.625f);
    }
    EXPECT_EQ(shadow.m_LOD_Index, SHADOW_NONE);
}

TEST_F(Drape_Test, TrianglesWhollyBeyondOneSideAreSkipped)
{
    // Points at x = 0, 16, 32, 48 (u = 0.5, 1, 1.5, 2): the first column of
    // cells lies inside (u exactly 1 is in) and goes as it is; the second
    // only touches the square's side, the third lies wholly beyond it.
    Drape_Origin = &Cluster(0, 0, 4, 2, 16, 0);
    Drape(0, 0, 48, 16);
    ASSERT_EQ(fixture.camera.Polygons.size(), 2u);
    EXPECT_EQ(Corners(0), (std::vector<std::vector<double>>{{0, 16}, {16, 16}, {16, 0}}));
    EXPECT_EQ(Corners(1), (std::vector<std::vector<double>>{{0, 16}, {16, 0}, {0, 0}}));
}

TEST_F(Drape_Test, TrianglesAcrossTheSquaresSidesAreCutToIt)
{
    // One cell from (0, 0) to (32, 32): u and v from 0.5 to 1.5, the
    // square's corner at (16, 16). The triangle beyond the diagonal meets
    // the square in that corner alone and drops out; the other is cut to
    // the square's quarter over the cell, every corner mapped as the ground
    // point it stands on.
    Drape_Origin = &Cluster(0, 0, 2, 2, 32, 0);
    Drape(0, 0, 32, 32);
    ASSERT_EQ(fixture.camera.Polygons.size(), 1u);
    std::vector<std::vector<double>> corners = Corners(0);
    std::sort(corners.begin(), corners.end());
    EXPECT_EQ(corners, (std::vector<std::vector<double>>{{0, 0}, {0, 16}, {16, 0}, {16, 16}}));
    for (const _D3DTLVERTEX &v : fixture.camera.Polygons[0].vertices) {
        EXPECT_FLOAT_EQ(v.tu, v.sx / 32 + 0.5f);
        EXPECT_FLOAT_EQ(v.tv, v.sz / 32 + 0.5f);
        EXPECT_EQ(v.color, 0xFFFFFFFFu);
        EXPECT_EQ(v.sy, 0.0f);
    }
}

TEST_F(Drape_Test, PointsBeyondTheLightSideOfTheUnitAreSkipped)
{
    // Raise the light frame by 5: w = (5 - y) / 32, above 0.05 below y 3.4.
    shadow.m_LightMatrix.p[2] = 5;
    Drape_Origin = &Cluster(0, 0, 2, 2, 4, 0);
    Drape(0, 0, 4, 4);
    EXPECT_TRUE(fixture.camera.Polygons.empty());
    Drape_Origin = &Cluster(0, 0, 2, 2, 4, 500);
    Drape(0, 0, 4, 4);
    EXPECT_EQ(fixture.camera.Polygons.size(), 2u);
}

TEST_F(Drape_Test, ClustersAreWalkedByNeighboursAndRejectedWhole)
{
    // Three clusters along +x from x = -32: the last lies wholly at u > 1;
    // the walk towards +z finds no neighbour and stops.
    Test_Cluster &a = Cluster(-32, 0, 3, 3, 16, 0);
    Test_Cluster &b = Cluster(0, 0, 3, 3, 16, 0);
    Test_Cluster &c = Cluster(32, 0, 3, 3, 16, 0);
    a.next_x = &b;
    b.next_x = &c;
    Drape_Origin = &b;
    Matrix_3D_Class unit = shadow.m_LightMatrix * shadow.m_UnitMap;
    EXPECT_EQ(Shadow_Geometry_Class::shadow_RejectCluster(As_Cluster(&a), unit), 0);
    EXPECT_EQ(Shadow_Geometry_Class::shadow_RejectCluster(As_Cluster(&c), unit), 2);
    Drape(0, 0, 90, 90);   // starts at b: a lies outside the zone's table
    // b: the cell inside the square keeps its two triangles; the three
    // that only touch its sides (u or v of 1) add nothing; c is rejected
    // whole.
    EXPECT_EQ(fixture.camera.Polygons.size(), 2u);

    // No cluster under the corner, or no terrain at all: nothing, no fault.
    fixture.camera.Polygons.clear();
    Drape(-300, -300, 90, 90);
    Drape_Origin = nullptr;
    Drape(0, 0, 90, 90);
    EXPECT_TRUE(fixture.camera.Polygons.empty());
    EXPECT_EQ(shadow.m_LOD_Index, SHADOW_NONE);
}

TEST_F(Drape_Test, MalformedClustersAreLeftAlone)
{
    Test_Cluster &short_counts = Cluster(0, 0, 3, 3, 2, 0);
    short_counts.grid.Point_Count = 20;   // not rows x points
    Drape_Origin = &short_counts;
    Drape(0, 0, 4, 4);
    Test_Cluster &no_heights = Cluster(0, 0, 3, 3, 2, 0);
    no_heights.grid.Heights = nullptr;
    Drape_Origin = &no_heights;
    Drape(0, 0, 4, 4);
    EXPECT_TRUE(fixture.camera.Polygons.empty());
}

TEST_F(Drape_Test, ClusterOfThreeHundredPointsIsAFatalAssertion)
{
    Drape_Origin = &Cluster(0, 0, 20, 15, 1, 0);
    EXPECT_DEATH(Drape(0, 0, 4, 4), "index<300");
}

TEST_F(Drape_Test, NearlyHorizontalLightKeepsTheWalkBounded)
{
    Drape_Origin = &Cluster(0, 0, 3, 3, 16, 0);
    Drape(0, 0, 1e300, 1e300);
    EXPECT_LE(fixture.camera.Polygons.size(), 8u);
}

TEST(Shadow_Module, StartBuildsTheBlobCircleAndStopReleasesIt)
{
    InitShadow();
    InitShadow();   // a second start replaces the circle
    ASSERT_NE(SHADOW_ANTIALIASED_CIRCLE, nullptr);
    Texture_Class *circle = SHADOW_ANTIALIASED_CIRCLE->Texture;
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->ShadowLock()->Width, SHADOW_CIRCLE_SIDE);
    const uint32_t middle = Texel(circle, 16, 16), corner = Texel(circle, 0, 0);
    EXPECT_EQ(middle & 0xFFFFFF, 0x101010u);
    EXPECT_GE(middle >> 24, 105u);   // about 112, with a little noise
    EXPECT_EQ(corner, 0u);
    ReleaseShadow();
    EXPECT_EQ(SHADOW_ANTIALIASED_CIRCLE, nullptr);
    ReleaseShadow();
}
