/*
 * Checks the light that point, spot and directional lights add to a mesh or to screen vertices,
 * and when a light is alive or within reach. Most tests build a Lit_Mesh, place a light, call
 * Apply_Light and compare the accumulated intensities with a hand-worked formula. Results are
 * floating point and not clamped at this stage; only the screen-vertex form packs them into bytes.
 * LightNightVision, Specular_Light_Enable and the rounding mode are global inputs to the formulas,
 * so the fixture sets them before each test.
 */
#include "render/camera.h"
#include "render/light.h"
#include "render/face_material.h"
#include "render/mesh.h"
#include "util/processor.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

// A one-triangle mesh whose three normals all point along `normal`, with
// one material (diffuse and specular white unless changed).
struct Lit_Mesh {
    explicit Lit_Mesh(SHORT_VECTOR_3D normal, float radius = 1.0f)
    {
        vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        normals = {normal, normal, normal};
        // Three numbers per corner, the first being the vertex and the second the normal.
        corners = {0, 0, 0, 1, 1, 0, 2, 2, 0};
        // The face points at this object's own material and corner list, so a Lit_Mesh must not be
        // copied or moved.
        face = FACE{3, 0, &material, FACE_PLANE{0, 0, 1, 0}, corners.data(), nullptr};
        mesh.Vertex = vertices.data();
        mesh.Vertex_Count = 3;
        mesh.Normal = normals.data();
        mesh.Normal_Count = 3;
        mesh.Face = &face;
        mesh.Face_Count = 1;
        mesh.bSphere = SPHERE{0, 0, 0, radius};
        // Lights add to these records, so they have to start from zero.
        for (auto &r : out)
            r = LIGHT_INTENSITY{0, 0, 0, 0};
    }
    // The vectors and the face member own this storage; the mesh lets go of it before its own
    // destructor runs.
    ~Lit_Mesh() { mesh.Vertex = nullptr, mesh.Normal = nullptr, mesh.Face = nullptr; }

    std::vector<SHORT_VECTOR_3D> vertices, normals;
    std::vector<uint16_t> corners;
    FACE_MATERIAL material;
    FACE face;
    SINGLE_MESH_GEOMETRY mesh;
    LIGHT_INTENSITY out[3];
};

class Light_Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        Set_Rounding(0x700);
        // Night vision changes the sun's colours, so it is off unless a test turns it on; TearDown
        // sets it to true again.
        LightNightVision = false;
        Specular_Light_Enable = 1;
    }
    void TearDown() override
    {
        InitFPU();
        LightNightVision = true;
    }
};

}  // namespace

TEST_F(Light_Test, PointLightWholeMesh)
{
    // Radius 10 at distance 5 along +y: 0.75 x intensity x colour x diffuse.
    Lit_Mesh m({0, 1, 0});
    m.material.Diffuse[1] = 0.5f;
    CSpherical_Light light("bulb", nullptr, 10.0f, 0.0f);
    light.Block.Intensity = 2.0f;
    light.Set_Color(100, 40, 200);
    light.Position = Vector_3D_Class(0, 5, 0);
    Matrix_3D_Class at_origin;
    SHORT_VECTOR_3D eye{0, 0, 10};
    light.Apply_Light(&m.mesh, at_origin, eye, m.out, nullptr, false, true);
    // Falloff is 1 - 25 / 100 = 0.75, so red is 0.75 * 2 * 100 = 150. Blue reaches 300, above a
    // byte's range, and is not cut here.
    EXPECT_NEAR(m.out[0].Red, 0.75 * 2 * 100, 1e-3);
    EXPECT_NEAR(m.out[0].Green, 0.75 * 2 * 40 * 0.5, 1e-3);
    EXPECT_NEAR(m.out[0].Blue, 0.75 * 2 * 200, 1e-3);

    // Out of reach (beyond the radius plus the mesh's sphere): nothing.
    Lit_Mesh far({0, 1, 0});
    // The reach is 10 plus the mesh's radius of 1, and 12 lies beyond it.
    light.Position = Vector_3D_Class(0, 12, 0);
    light.Apply_Light(&far.mesh, at_origin, eye, far.out, nullptr, false, true);
    EXPECT_EQ(far.out[0].Red, 0.0f);
}

TEST_F(Light_Test, PointLightPerVertexAddsOncePerCorner)
{
    Lit_Mesh m({0, 1, 0});
    CSpherical_Light light("bulb", nullptr, 10.0f, 0.0f);
    light.Position = Vector_3D_Class(0, 5, 0);
    Matrix_3D_Class at_origin;
    SHORT_VECTOR_3D eye{0, 0, 10};
    // The first flag selects the per-vertex path, where each vertex has its own distance and
    // direction instead of one for the whole mesh.
    light.Apply_Light(&m.mesh, at_origin, eye, m.out, nullptr, true, true);
    // Vertex 0 lies straight under the light: 255 / 100 x (100 - 25) x 1.
    EXPECT_NEAR(m.out[0].Red, 2.55 * 75, 1e-3);
    // Vertex 1 at (1, 0, 0): distance^2 26, direction cosine 5 / sqrt(26).
    EXPECT_NEAR(m.out[1].Red, 2.55 * 74 * 5 / std::sqrt(26.0), 1e-3);
}

TEST_F(Light_Test, PointLightPerVertexLeavesAMeshWithoutNormalsUnlit)
{
    // A text mesh without a normals block: every corner names normal 0.
    Lit_Mesh m({0, 1, 0});
    // With no array behind it, normal 0 must not be read; the mesh simply gets no light.
    m.mesh.Normal = nullptr;
    m.mesh.Normal_Count = 0;
    for (size_t c = 1; c < m.corners.size(); c += 3)
        m.corners[c] = 0;
    CSpherical_Light light("bulb", nullptr, 10.0f, 0.0f);
    light.Position = Vector_3D_Class(0, 5, 0);
    Matrix_3D_Class at_origin;
    SHORT_VECTOR_3D eye{0, 0, 10};
    light.Apply_Light(&m.mesh, at_origin, eye, m.out, nullptr, true, true);
    EXPECT_EQ(m.out[0].Red, 0.0f);
}

TEST_F(Light_Test, SpotConeFactor)
{
    struct Case {
        double cosine, share;
    } cases[] = {{0.85, 0.5}, {0.95, 1.0}, {0.75, 0.0}};
    for (const Case &c : cases) {
        Lit_Mesh m({0, 1, 0});
        CSpot_Light spot("spot", nullptr, 10.0f, 0.0f, 0.9f, 0.8f);
        // Apply_Light works from the block, and the constructor's two cosines alone are not
        // enough, as the next test shows.
        spot.Block.Umbra_Cos = 0.9f;
        spot.Block.Penumbra_Cos = 0.8f;
        // The axis (the light's local y) is tilted so that its cosine with
        // the direction to the light (+y from the mesh) is the case's.
        const double s = std::sqrt(1 - c.cosine * c.cosine);
        // The sine keeps the tilted axis at unit length, so its y part is exactly the cosine
        // wanted.
        spot.Transform.m[1][0] = s;
        spot.Transform.m[1][1] = c.cosine;
        spot.Transform.m[1][2] = 0;
        spot.Position = Vector_3D_Class(0, 5, 0);
        Matrix_3D_Class at_origin;
        SHORT_VECTOR_3D eye{0, 0, 10};
        spot.Apply_Light(&m.mesh, at_origin, eye, m.out, nullptr, false, true);
        EXPECT_NEAR(m.out[0].Red, c.share * 0.75 * 255, 1e-2) << c.cosine;
    }
}

TEST_F(Light_Test, SpotWithDefaultBlockLightsNothing)
{
    Lit_Mesh m({0, 1, 0});
    CSpot_Light spot("spot", nullptr, 10.0f, 0.0f, 0.9f, 0.8f);
    spot.Position = Vector_3D_Class(0, 5, 0);
    Matrix_3D_Class at_origin;
    SHORT_VECTOR_3D eye{0, 0, 10};
    spot.Apply_Light(&m.mesh, at_origin, eye, m.out, nullptr, false, true);
    EXPECT_EQ(m.out[0].Red, 0.0f);
}

TEST_F(Light_Test, SunPlainSpecularAndNightVision)
{
    CDirectional_Light sun("Sun");
    // Adds 0.1 * 255 = 25.5 to every colour; the diffuse strength of 1 gives 255 for a normal that
    // faces the light.
    sun.SetAmbiant(0.1);
    sun.SetDiffuse(1.0);
    sun.Direction = Vector_3D_Class(0, 0, 1);
    Matrix_3D_Class at_origin;

    // The eye within 1 unit: plain formula, no highlight.
    Lit_Mesh near_eye({0, 0, 1});
    SHORT_VECTOR_3D close{0, 0, 0.5f};
    sun.Apply_Light(&near_eye.mesh, at_origin, close, near_eye.out, nullptr, false, true);
    EXPECT_NEAR(near_eye.out[0].Red, 255 + 25.5, 1e-3);
    EXPECT_EQ(near_eye.out[0].Specular, 0u);

    // Eye along the normal, light along the normal: H.n = 1, specular red 1.
    Lit_Mesh lit({0, 0, 1});
    SHORT_VECTOR_3D far{0, 0, 10};
    sun.Apply_Light(&lit.mesh, at_origin, far, lit.out, nullptr, false, true);
    EXPECT_EQ(lit.out[0].Specular, 0xFF101010u);

    // Off the highlight: H.n <= 0.95 keeps the bare specular word.
    Lit_Mesh side({0.6f, 0, 0.8f});
    sun.Apply_Light(&side.mesh, at_origin, far, side.out, nullptr, false, true);
    EXPECT_EQ(side.out[0].Specular, 0xFF000000u);
    EXPECT_NEAR(side.out[0].Red, 0.8 * 255 + 25.5, 1e-3);

    // Facing away: ambient only.
    Lit_Mesh away({0, 0, -1});
    sun.Apply_Light(&away.mesh, at_origin, far, away.out, nullptr, false, true);
    EXPECT_NEAR(away.out[0].Red, 25.5, 1e-4);

    LightNightVision = true;
    Lit_Mesh night({0, 0, 1});
    sun.Apply_Light(&night.mesh, at_origin, far, night.out, nullptr, false, true);
    // Night vision multiplies the green diffuse part by another 255, while the ambient 25.5 stays
    // as it is.
    EXPECT_NEAR(night.out[0].Green, 255.0 * 255 + 25.5, 1e-1);
    EXPECT_EQ(night.out[0].Specular, 0xFF000000u | (128u << 8));
}

TEST_F(Light_Test, ScreenVertexLightingSaturatesPerByte)
{
    CSpherical_Light light("bulb", nullptr, 10.0f, 0.0f);
    light.Position = Vector_3D_Class(0, 5, 0);
    light.Set_Color(255, 0, 0);
    _D3DTLVERTEX v[2] = {};
    v[0].color = 0x801020FAu;   // red 250
    v[1].color = 0x00000000u;
    SHORT_VECTOR_3D normals[1] = {{0, 1, 0}};
    // Both vertices share the single normal through this index.
    unsigned short index[2] = {0, 0};
    SPHERE bounds{0, 0, 0, 1};
    light.Apply_Light(v, normals, index, 0xFFFF, bounds, 2, false);
    // 0.75 x 255 = 191.25 added to red: saturates at 255, the rest stays.
    EXPECT_EQ(v[0].color, 0x801020FFu);
    // 191.25 is truncated to 191, and black green and blue stay 0 because the light is pure red.
    EXPECT_EQ(v[1].color, 191u);
}

TEST_F(Light_Test, LightDiesWithItsPart)
{
    Object_Class *part = new Object_Class("part", 0);
    CSpherical_Light *light = new CSpherical_Light("bulb", part, 3.0f, 0.0f);
    // One reference is the test's, the other the light's, which keeps the part valid even after
    // its death.
    EXPECT_EQ(part->Get_Ref_Count(), 2);
    EXPECT_TRUE(light->IsAlive());
    part->InstantDeath();
    EXPECT_FALSE(light->IsAlive());
    // The light's own base state must be dead too, not just the answer it derives from its part.
    EXPECT_FALSE(light->Ref_Class::IsAlive());
    light->Release();
    // The dying light gives back its reference to the part.
    EXPECT_EQ(part->Get_Ref_Count(), 1);
    part->Release();
}

TEST_F(Light_Test, CollideReachesRadiusPlusSphere)
{
    CSpherical_Light light("bulb", nullptr, 3.0f, 0.0f);
    // Collide measures from the transform's position, whereas the lighting tests above place the
    // light through Position.
    light.Transform.p[0] = 10;
    // The distance 15 - 10 = 5 equals radius 3 plus sphere 2, and touching counts; 5.1 no longer
    // does.
    EXPECT_TRUE(light.Collide(Vector_3D_Class(15, 0, 0), 2.0));
    EXPECT_FALSE(light.Collide(Vector_3D_Class(15.1, 0, 0), 2.0));
    // A light that is switched off reaches nothing, even at its own centre.
    light.On = 0;
    EXPECT_FALSE(light.Collide(Vector_3D_Class(10, 0, 0), 2.0));
    CDirectional_Light sun("s");
    // The sun has no position to measure from, so it reaches everything although its radius is 0.
    EXPECT_TRUE(sun.Collide(Vector_3D_Class(1e9, 0, 0), 0));
    EXPECT_EQ(sun.GetRadius(), 0.0f);
}
