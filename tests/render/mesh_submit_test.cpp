/*
 * Draws a small two-quad mesh through Object_Class::Submit_Geometry into a camera that records the
 * polygons it receives, then checks the recorded vertices, materials and state. The usual path is:
 * build a mesh with quads, attach it to an object, give up the test's own reference, and let Draw
 * place the eye and submit. Two routes show up in the records: a mesh wholly inside the view
 * arrives already projected, while one crossing the near plane arrives in camera space for the
 * camera to clip. The fixture's camera adds to one list, so a test that draws more than once must
 * clear it in between.
 */
#include "models/texture.h"
#include "render/face_material.h"
#include "render/fog.h"
#include "render/graphbuf.h"
#include "render/mesh.h"
#include "render/object.h"
#include "tests/support/recording_camera.h"
#include "util/processor.h"

#include <gtest/gtest.h>

namespace {

// A mesh of two quads side by side in the plane z = 0, x in -2..2, y in
// -1..1, facing +z, each face with its own material (or one shared), with
// or without texture coordinates and a detail layer.
SINGLE_MESH_GEOMETRY *quads(int flags, bool uv, bool detail, FACE_MATERIAL *a, FACE_MATERIAL *b)
{
    // The caller gets the mesh with one reference and releases it once Attach_Geometry has given
    // the object its own.
    SINGLE_MESH_GEOMETRY *g = new SINGLE_MESH_GEOMETRY;
    g->Flags = flags;
    g->Vertex_Count = 6;
    g->Vertex = new SHORT_VECTOR_3D[6]{{-2, -1, 0}, {0, -1, 0}, {0, 1, 0}, {-2, 1, 0}, {2, -1, 0}, {2, 1, 0}};
    g->Normal_Count = 1;
    g->Normal = new SHORT_VECTOR_3D[1]{{0, 0, 1}};
    if (uv) {
        g->UV_Count = 6;
        g->UV[0] = new UV_PAIR[6]{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {2, 0}, {2, 1}};
        // The detail coordinates are five times the base ones, so vertex 1 has u = 5 here against
        // 1 in the base layer and a test can tell which layer it reads.
        if (detail)
            g->UV[1] = new UV_PAIR[6]{{0, 0}, {5, 0}, {5, 5}, {0, 5}, {10, 0}, {10, 5}};
    }
    // Both quads run counter-clockwise seen from +z, which agrees with the plane set below, and
    // share the edge of vertices 1 and 2.
    const int corners[2][4] = {{0, 1, 2, 3}, {1, 4, 5, 2}};
    FACE_MATERIAL *materials[2] = {a, b};
    FACE *next = nullptr;
    // Faces are put at the head of the list, so building the second one first leaves the left
    // quad, with material a, as the first face. The single-material tests depend on that.
    for (int f = 1; f >= 0; --f) {
        FACE *face = Alloc_Face(4);
        for (int c = 0; c < 4; ++c) {
            // A corner takes three values. The same number serves at offsets 0 and 2 because the
            // coordinate arrays have one entry per vertex, in vertex order.
            face->Index[3 * c] = static_cast<unsigned short>(corners[f][c]);
            face->Index[3 * c + 2] = static_cast<unsigned short>(corners[f][c]);
        }
        face->Material = materials[f];
        // The face needs a reference of its own: destroying the mesh gives it back, and the
        // fixture's reference must still be there for TearDown.
        face->Material->Add_Ref();
        // The plane is written by hand because nothing here computes it. An eye at z = 20 gives
        // about +20, in front; one at z = -20 gives about -20, behind.
        face->Plane = FACE_PLANE{0, 0, 0.9999999f, 0};
        face->Next = next;
        next = face;
    }
    g->Face = next;
    g->Face_Count = 2;
    // The farthest corner, (2, 1, 0), is about 2.24 from the origin, so 2.3 encloses the mesh.
    g->bSphere = SPHERE{0, 0, 0, 2.3};
    return g;
}

class Submit_Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        Set_Rounding(0x700);
        // Material a is opaque and b half transparent; the differing flags let a test see whose
        // state reached a polygon.
        a->Flags = 0x2;
        b->Flags = 0x4 | MATERIAL_TRANSLUCENT;
        b->Opacity = 0.5f;
    }
    void TearDown() override
    {
        // The test's objects are gone by now and their faces' references with them, so these are
        // the fixture's own.
        a->Release();
        b->Release();
        screen->Release();
        InitFPU();
    }
    // Draws the object seen from z = distance (in front of the faces) or
    // from behind.
    void Draw(Object_Class &o, double distance)
    {
        // An unrotated eye looks down -z. For a negative distance it is turned half round, so the
        // quads stay in view but show their backs.
        Matrix_3D_Class eye(distance > 0 ? 0.0 : 3.14159265358979, 0.0, 0.0, Vector_3D_Class(0, 0, distance));
        camera.Set_Transform(eye);
        Matrix_3D_Class at_origin;
        o.Submit_Geometry(at_origin, camera);
    }
    // This must stay declared ahead of the camera: members are initialised in declaration order,
    // and the camera is built from this pointer.
    Graphic_Buffer_Class *screen = new Graphic_Buffer_Class(640, 480, 4);
    Recording_Camera camera{screen};
    FACE_MATERIAL *a = new FACE_MATERIAL, *b = new FACE_MATERIAL;
};

}  // namespace

TEST_F(Submit_Test, WithoutGeometryOnlyTheWorldSphereMoves)
{
    Object_Class o("empty", 0);
    o.Set_bSphere(1, 2, 3, 4);
    Matrix_3D_Class m(0, 0, 0, Vector_3D_Class(10, 0, 0));
    o.Submit_Geometry(m, camera);
    // The centre moves from 1 to 1 + 10 = 11, and a pure translation leaves the radius at 4.
    EXPECT_EQ(o.GetWorldSphere()->x, 11);
    EXPECT_EQ(o.GetWorldSphere()->radius, 4);
    EXPECT_TRUE(camera.Polygons.empty());
}

// A level that draws nothing (a unit's cockpit level) keeps the world
// sphere of the part's mesh, which homing rounds and the collision pass
// read; a part with no mesh at all is placed by its own sphere.
TEST_F(Submit_Test, ALevelThatDrawsNothingKeepsTheWorldSphereOfTheMesh)
{
    Object_Class o("quads", 0);
    SINGLE_MESH_GEOMETRY *g = quads(MESH_SINGLE_MATERIAL, true, false, a, b);
    g->bSphere = SPHERE{1, 0, 0, 2.3};
    o.Attach_Geometry(g, 1);
    g->Release();
    // Level 2 now exists but has no mesh, so it can be selected below instead of being lowered to
    // level 1.
    o.Attach_Geometry(nullptr, 2);
    o.ApplyLight(false);
    // The two spheres differ on purpose: the expected centre x = 1 comes from the mesh, while the
    // radius 4 comes from the object.
    o.Set_bSphere(5, 0, 0, 4);
    for (unsigned char level : {1, 2}) {
        camera.Polygons.clear();
        o.SetLODPointer(level);
        Draw(o, 20);
        EXPECT_EQ(o.GetWorldSphere()->x, 1) << int(level);
        EXPECT_EQ(o.GetWorldSphere()->radius, 4) << int(level);
        EXPECT_EQ(camera.Polygons.empty(), level == 2) << int(level);
    }
}

TEST_F(Submit_Test, SingleMaterialWholeInsideIsProjectedHere)
{
    Object_Class o("quads", 0);
    SINGLE_MESH_GEOMETRY *g = quads(MESH_SINGLE_MATERIAL, true, false, a, b);
    o.Attach_Geometry(g, 1);
    g->Release();
    o.ApplyLight(false);
    Draw(o, 20);
    ASSERT_EQ(camera.Polygons.size(), 2u);
    for (const auto &p : camera.Polygons) {
        // Mode 3 marks vertices already projected to the screen; the near-plane tests below get
        // mode 0 instead.
        EXPECT_EQ(p.clip_mode, 3);
        EXPECT_EQ(p.vertex_set, 1u);
        EXPECT_EQ(p.material, a);   // every face with the first face's material
        EXPECT_EQ(p.flags & 0x40, 0x40u);
        ASSERT_EQ(p.vertices.size(), 4u);
        EXPECT_EQ(p.vertices[0].color, 0xFFFFFFFFu);   // unlit: white
        EXPECT_NEAR(p.vertices[0].sz, 1.0 / -20, 1e-6);
    }
    // The corner (-2, -1, 0) seen from 20 units: x' = cx - (1/z) sx x.
    const _D3DTLVERTEX &v = camera.Polygons[0].vertices[0];
    EXPECT_NEAR(v.sx, 320 - (-1.0f / 20) * camera.Xscale * -2, 1e-3);
    EXPECT_NEAR(v.sy, 240 - (-1.0f / 20) * camera.Yscale * -1, 1e-3);
    EXPECT_EQ(camera.Polygons[0].vertices[1].tu, 1.0f);
}

TEST_F(Submit_Test, TwoSidedSingleMaterialIsDrawnFromBehindMultiMaterialIsNot)
{
    struct Case {
        int flags;
        // Back faces need both flags: two-sided without the single-material flag still draws
        // nothing from behind.
        size_t drawn;
    } cases[] = {{MESH_SINGLE_MATERIAL | MESH_TWO_SIDED, 2}, {MESH_SINGLE_MATERIAL, 0}, {MESH_TWO_SIDED, 0}};
    for (const Case &c : cases) {
        camera.Polygons.clear();
        Object_Class o("quads", 0);
        SINGLE_MESH_GEOMETRY *g = quads(c.flags, true, false, a, b);
        o.Attach_Geometry(g, 1);
        g->Release();
        Draw(o, -20);
        EXPECT_EQ(camera.Polygons.size(), c.drawn) << c.flags;
    }
}

TEST_F(Submit_Test, MultiMaterialFacesKeepTheirMaterialAndTranslucentAlpha)
{
    Object_Class o("quads", 0);
    SINGLE_MESH_GEOMETRY *g = quads(0, true, false, a, b);
    o.Attach_Geometry(g, 1);
    g->Release();
    Draw(o, 20);
    ASSERT_EQ(camera.Polygons.size(), 2u);
    EXPECT_EQ(camera.Polygons[0].material, a);
    EXPECT_EQ(camera.Polygons[0].flags, 0x2u);
    EXPECT_EQ(camera.Polygons[1].material, b);
    EXPECT_EQ(camera.Polygons[1].vertices[0].color, 0x7FFFFFFFu);   // alpha 0.5 x 255 truncated
}

TEST_F(Submit_Test, UnderVertexFogAClippedTranslucentFaceKeepsItsAlpha)
{
    // Fog folded into a colour takes its alpha byte: the translucent face
    // the camera clips keeps its own alpha; the clipped opaque one and the
    // projected translucent one are fogged.
    Object_Class o("quads", 0);
    SINGLE_MESH_GEOMETRY *g = quads(0, true, false, a, b);
    o.Attach_Geometry(g, 1);
    g->Release();
    // At distance 1 a sphere of radius 2.3 reaches past the eye, so the mesh goes to the clipping
    // route; at 20 it lies wholly inside.
    o.Set_bSphere(0, 0, 0, 2.3f);
    o.ApplyLight(false);
    VertexFog = true;
    Draw(o, 1.0);   // clipped
    ASSERT_EQ(camera.Polygons.size(), 2u);
    EXPECT_EQ(camera.Polygons[0].clip_mode, 0);
    // ComputeFog takes the camera-space z, which is minus the distance: -1 here, -20 in the second
    // draw.
    EXPECT_EQ(camera.Polygons[0].vertices[0].color,
              Camera_Class::create_composite(0xFFFFFFFFu, camera.ComputeFog(-1.0f)));
    EXPECT_EQ(camera.Polygons[1].vertices[0].color, 0x7FFFFFFFu);
    EXPECT_EQ(camera.Polygons[1].vertices[0].specular, 0xFFu);   // the record's fog byte
    camera.Polygons.clear();
    Draw(o, 20);   // projected here
    ASSERT_EQ(camera.Polygons.size(), 2u);
    EXPECT_EQ(camera.Polygons[1].vertices[0].color,
              Camera_Class::create_composite(0x7FFFFFFFu, camera.ComputeFog(-20.0f)));
    // The switch outlives the fixture, so leaving it on would fog the colours of later tests.
    VertexFog = false;
}

TEST_F(Submit_Test, ClippedUntexturedSingleMaterialHasNoMaterial)
{
    Object_Class o("quads", 0);
    SINGLE_MESH_GEOMETRY *g = quads(MESH_SINGLE_MATERIAL, false, false, a, b);
    o.Attach_Geometry(g, 1);
    g->Release();
    o.Set_bSphere(0, 0, 0, 2.3f);   // the cull takes the object's radius
    Draw(o, 1.0);                   // the sphere crosses the near plane: clipped
    ASSERT_FALSE(camera.Polygons.empty());
    EXPECT_EQ(camera.Polygons[0].clip_mode, 0);
    // Material a has flags 0x2, yet neither it nor its flags reach the clipped polygon when there
    // are no texture coordinates.
    EXPECT_EQ(camera.Polygons[0].material, nullptr);
    EXPECT_EQ(camera.Polygons[0].flags, 0u);
    EXPECT_NEAR(camera.Polygons[0].vertices[0].sz, -1.0, 1e-6);   // camera space
    camera.Polygons.clear();
    Draw(o, 20);   // wholly inside: the first face's material
    ASSERT_FALSE(camera.Polygons.empty());
    EXPECT_EQ(camera.Polygons[0].material, a);
}

TEST_F(Submit_Test, DetailLayerOnlyWithinTenUnits)
{
    struct Case {
        double distance;
        unsigned vertex_set;
        bool detail_flag;
    } cases[] = {{9, 2, true}, {11, 1, false}};
    for (const Case &c : cases) {
        // The checks read polygon 0, which would otherwise still be the one from the previous
        // case.
        camera.Polygons.clear();
        Object_Class o("quads", 0);
        SINGLE_MESH_GEOMETRY *g = quads(MESH_SINGLE_MATERIAL, true, true, a, b);
        o.Attach_Geometry(g, 1);
        g->Release();
        Draw(o, c.distance);
        ASSERT_FALSE(camera.Polygons.empty()) << c.distance;
        EXPECT_EQ(camera.Polygons[0].vertex_set, c.vertex_set) << c.distance;
        EXPECT_EQ((camera.Flags & 0x200000) != 0, c.detail_flag) << c.distance;
        if (c.detail_flag) {
            // The second coordinate pair starts in unused[0]; vertex 1 has detail u = 5.
            EXPECT_EQ(camera.Polygons[0].vertices[1].unused[0], 5.0f);
        }
    }
}

TEST_F(Submit_Test, WindowPartsDrawWithWrapAndFirstPass)
{
    Object_Class o("window", 0);
    SINGLE_MESH_GEOMETRY *g = quads(MESH_SINGLE_MATERIAL, true, false, a, b);
    o.Attach_Geometry(g, 1);
    g->Release();
    o.Render_Flags |= RENDER_FLAG_WINDOW;
    Draw(o, 20);
    // Comparing under the mask demands both bits and ignores the rest of the camera's state.
    EXPECT_EQ(camera.Flags & 0x20002u, 0x20002u);
}

TEST_F(Submit_Test, TransparentFirstTextureAddsTheAlphaTestAndDropsOcclusion)
{
    // A camera that notes the occlusion switch at every polygon.
    struct Noting_Camera : Recording_Camera {
        using Recording_Camera::Recording_Camera;
        void Check_In_Polygon(int count, int clip_mode, unsigned int vertex_set) override
        {
            // The switch has to be sampled while polygons arrive, because Submit_Geometry puts it
            // back before returning.
            Occlusion.push_back(IsOcclusionTestOn());
            Recording_Camera::Check_In_Polygon(count, clip_mode, vertex_set);
        }
        std::vector<bool> Occlusion;
    };
    struct Case {
        bool first_alpha, override_alpha, window;
        bool alpha_test;
    } cases[] = {
        {true, false, false, true},
        {false, false, false, false},
        {true, false, true, false},    // window parts keep their state
        {false, true, false, false},   // only the first face's texture counts
    };
    // The authorisation is shared by the whole class, so the previous value is kept and put back
    // at the end.
    const bool authorised = Camera_Class::AutorizeOcclusion;
    Camera_Class::AutorizeOcclusionUsage(true);
    for (const Case &c : cases) {
        char name[] = "see-through";
        Texture_Class *alpha = new Texture_Class(4, name, 4, 4, true, 0, true);
        Texture_Class *solid = new Texture_Class(4, name, 4, 4, false, 0, true);
        a->Set_Texture(c.first_alpha ? alpha : solid);
        FACE_MATERIAL *over = new FACE_MATERIAL;
        over->Set_Texture(c.override_alpha ? alpha : solid);
        // From here the test relies on the materials to keep their textures through the draw.
        alpha->Release();
        solid->Release();

        Object_Class o("quads", 0);
        SINGLE_MESH_GEOMETRY *g = quads(MESH_SINGLE_MATERIAL, true, false, a, b);
        o.Attach_Geometry(g, 1);
        g->Release();
        o.Override_Material = over;   // the object takes the creation reference
        if (c.window)
            o.Render_Flags |= RENDER_FLAG_WINDOW;
        Noting_Camera noting(screen);
        noting.SetOcclusionTest(true);
        Matrix_3D_Class eye(0.0, 0.0, 0.0, Vector_3D_Class(0, 0, 20));
        noting.Set_Transform(eye);
        Matrix_3D_Class at_origin;
        o.Submit_Geometry(at_origin, noting);

        ASSERT_EQ(noting.Polygons.size(), 2u);
        // Drawing uses the override, but the alpha test is decided by the texture of a, the first
        // face's own material; in the fourth case the override is see-through and the test stays
        // off.
        EXPECT_EQ(noting.Polygons[0].material, over);
        EXPECT_EQ((noting.Flags & 0x1) != 0, c.alpha_test);
        for (bool on : noting.Occlusion)
            EXPECT_EQ(on, !c.alpha_test);
        EXPECT_TRUE(noting.IsOcclusionTestOn());   // restored at the end
        // Material a is reused by the next case and lives until TearDown, so this case's texture
        // is taken off it.
        a->Set_Texture(nullptr);
    }
    Camera_Class::AutorizeOcclusionUsage(authorised);
}

TEST_F(Submit_Test, LitMeshTakesItsColoursFromTheSun)
{
    Object_Class o("quads", 0);
    SINGLE_MESH_GEOMETRY *g = quads(MESH_SINGLE_MATERIAL, true, false, a, b);
    o.Attach_Geometry(g, 1);
    g->Release();
    // The direction equals the faces' normal and lights them fully, so the vector points towards
    // the sun, not along its rays.
    camera.Set_Directional_Light(0.2, 1.0, 0, 0, 1, 255, 255, 255);
    Draw(o, 20);
    ASSERT_FALSE(camera.Polygons.empty());
    // Light straight on: 255 x 1 + 0.2 x 255, clamped at 255.
    EXPECT_EQ(camera.Polygons[0].vertices[0].color, 0xFFFFFFFFu);
    camera.Polygons.clear();
    // Now the product with the normal is -1. The sun then adds nothing instead of darkening, which
    // leaves 0.2 x 255 = 51 = 0x33 in each colour channel with alpha still 0xFF.
    camera.Set_Directional_Light(0.2, 1.0, 0, 0, -1, 255, 255, 255);
    Draw(o, 20);
    ASSERT_FALSE(camera.Polygons.empty());
    EXPECT_EQ(camera.Polygons[0].vertices[0].color, 0xFF333333u);   // ambient 51 only
}
