// The sky dome without a display: it is placed by the view's rotation only,
// keeps a second material by name, and restores a space mission's zoom.
#include <gtest/gtest.h>

#include "effects/sky.h"
#include "render/face_material.h"
#include "render/mesh.h"
#include "terrain/terrain.h"
#include "tests/effects/sky_fixture.h"
#include "tests/support/recording_camera.h"
#include "tests/support/temp_dir.h"
#include "tests/util/model_fixture.h"
#include "util/processor.h"

namespace {

// Runs the sky against a Recording_Camera, whose list of submitted polygons the tests inspect in
// place of a screen. SetUp writes the sky's files into a temporary current folder and fills the
// global caches. Each test then makes its own sky and releases it before TearDown deletes those
// caches.
class SkyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        init_rsqrt_table();
        sky_fixture::Make_Sky_Files();
    }
    void TearDown() override
    {
        Buffer->Release();
        sky_fixture::Release_Caches();
        // The zoom test points this global at a CTerrain on its own stack, which is gone by now,
        // so it must not reach the next test.
        Terrain = nullptr;
    }
    Sky_Class *Make_Sky(const char *second, double scale)
    {
        // Both names go in as writable local arrays, which last only until this function returns.
        char mesh[] = "sky.x";
        std::string name = second;
        return new Sky_Class(mesh, &name[0], scale);
    }
    Temp_Dir Files;
    // Members are built in declaration order: Here needs the path from Files, and Camera needs
    // Buffer, so keep each pair in this order.
    model_fixture::In_Directory Here{Files.path()};
    Graphic_Buffer_Class *Buffer = new Graphic_Buffer_Class(640, 480, 4);
    Recording_Camera Camera{Buffer};
};

TEST_F(SkyTest, BuiltScaledAndMarked)
{
    Sky_Class *sky = Make_Sky("none", 50);
    EXPECT_EQ(sky->Get_Scale(), 50);
    EXPECT_NE(*sky->GetGameFlags() & SKY_OBJECT_FLAG, 0u);
    ASSERT_NE(sky->Get_Geometry(), nullptr);
    // Corner 7 of the fixture's box is (1, 1, 1), so a scale of 50 puts its x at 50, and Unscale
    // brings it back to 1.
    EXPECT_FLOAT_EQ(sky->Get_Geometry()->Vertex[7].x, 50);
    sky->Unscale();
    EXPECT_FLOAT_EQ(sky->Get_Geometry()->Vertex[7].x, 1);
    sky->Release();
}

TEST_F(SkyTest, SecondMaterialUnlessTheNameStartsWithNone)
{
    struct Case {
        const char *name;
        bool material;
    };
    // Four leading letters decide: "nonesuch.tga" counts as none, while "non" is one letter short
    // and gets a material.
    const Case cases[] = {{"none", false}, {"nonesuch.tga", false}, {"clouds.tga", true}, {"non", true}};
    for (const Case &c : cases) {
        Sky_Class *sky = Make_Sky(c.name, 1);
        EXPECT_EQ(sky->Get_Second_Material() != nullptr, c.material) << c.name;
        if (c.material) {
            EXPECT_STREQ(sky->Get_Second_Material()->Texture_Name, c.name);
        }
        sky->Release();
    }
}

TEST_F(SkyTest, OnlyTheViewRotationPlacesTheSky)
{
    Sky_Class *sky = Make_Sky("none", 50);
    Matrix_3D_Class here(0.3, 0.0, 0.0, Vector_3D_Class(0, 0, 0));
    Matrix_3D_Class far_away(0.3, 0.0, 0.0, Vector_3D_Class(900, -40, 3000));
    Camera.Set_Transform(here);
    sky->Submit_Geometry(sky->Transform, Camera);
    // A copy, because the camera's list is cleared before the second submission.
    const auto first = Camera.Polygons;
    Camera.Polygons.clear();
    Camera.Set_Transform(far_away);
    sky->Submit_Geometry(sky->Transform, Camera);
    ASSERT_EQ(first.size(), 12u);   // six quads as two triangles each
    // Fatal on a mismatch, since the loop below indexes both lists with one counter.
    ASSERT_EQ(Camera.Polygons.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(Camera.Polygons[i].flags, SKY_RENDER_FLAGS);
        EXPECT_EQ(Camera.Polygons[i].clip_mode, 0);
        for (int v = 0; v < 3; ++v) {
            EXPECT_FLOAT_EQ(Camera.Polygons[i].vertices[v].sx, first[i].vertices[v].sx);
            EXPECT_FLOAT_EQ(Camera.Polygons[i].vertices[v].sz, first[i].vertices[v].sz);
            EXPECT_EQ(Camera.Polygons[i].vertices[v].color, 0xFFFFFFFFu);
        }
    }
    sky->Release();
}

TEST_F(SkyTest, TheDomeIsReservedAsTheBackgroundAndLeftForTheNextFlush)
{
    // Drawn at once it would be shaded under everything that covers it
    // later; as the camera's far layer it waits and fills only what is left.
    Sky_Class *sky = Make_Sky("none", 50);
    Camera.Flushes = 0;
    sky->Submit_Geometry(sky->Transform, Camera);
    // With an empty list the loop below would pass without checking anything.
    ASSERT_FALSE(Camera.Polygons.empty());
    for (const auto &p : Camera.Polygons)
        EXPECT_TRUE(p.far_layer);
    EXPECT_FALSE(Camera.Far_Layer);   // later reservations are the scene's own
    EXPECT_EQ(Camera.Flushes, 0);
    sky->Release();
}

TEST_F(SkyTest, SpaceMissionZoomComesBackClamped)
{
    CTerrain space;
    space.DefaultMap(true);
    Terrain = &space;
    Sky_Class *sky = Make_Sky("none", 50);
    struct Case {
        float zoom, after;
    };
    // The expected range is 0.5 to 16: 20 drops to 16, 0.25 rises to 0.5, and 3 lies inside and
    // stays. Zoom is set afresh for each case, so no case depends on the one before.
    for (Case c : {Case{20, 16}, Case{0.25f, 0.5f}, Case{3, 3}}) {
        Camera.Zoom = c.zoom;
        sky->Submit_Geometry(sky->Transform, Camera);
        EXPECT_FLOAT_EQ(Camera.Get_Zoom(), c.after);
    }
    sky->Release();
}

}   // namespace
