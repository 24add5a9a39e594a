#include "math3d/plane.h"
#include "models/anim_links.h"
#include "render/render_links.h"
#include "terrain/terrain.h"

#include <gtest/gtest.h>

namespace {

bool Always_Cinematic()
{
    return true;
}

// Before the game sets them, and for every hook it leaves null, the links
// answer as a scene with no game. Both tables are checked from one test so
// that they are restored together.
TEST(Engine_Links, HooksLeftNullAnswerAsASceneWithNoGame)
{
    const Render_Links saved_render = Render_GetLinks();
    const Anim_Links saved_anim = Anim_GetLinks();

    Render_SetLinks(Render_Links{});
    Anim_SetLinks(Anim_Links{});
    const Render_Links &r = Render_GetLinks();
    EXPECT_FALSE(r.Cinematic_Control());
    CTerrain terrain;
    Plane_Class plane;
    EXPECT_EQ(r.Find_Floor(terrain, 1, 7, 3, plane), 0.0);
    EXPECT_EQ(plane.Normal.y, 1.0);
    EXPECT_EQ(r.Cluster_At(16, 16), nullptr);
    EXPECT_EQ(r.Cluster_Grid(nullptr).Point_Count, 0);
    EXPECT_FALSE(r.Control_Pressed(CAMERA_CONTROL_ZOOM_IN));
    const Anim_Links &a = Anim_GetLinks();
    EXPECT_FALSE(a.Is_MultiPlayer());
    EXPECT_EQ(a.Objects_Path(), nullptr);
    a.Enable_Animation_Packets(false);   // no network: nothing happens

    // One hook set, the others keep their answers.
    Render_Links one{};
    one.Cinematic_Control = Always_Cinematic;
    Render_SetLinks(one);
    EXPECT_TRUE(Render_GetLinks().Cinematic_Control());
    EXPECT_FALSE(Render_GetLinks().Control_Pressed(CAMERA_CONTROL_LEFT));

    Render_SetLinks(saved_render);
    Anim_SetLinks(saved_anim);
}

// No entity exists without the game: an entity hook it never set is a
// broken invariant.
TEST(Engine_LinksDeathTest, EntityHookNeverSetStops)
{
    const Anim_Links saved = Anim_GetLinks();
    Anim_SetLinks(Anim_Links{});
    EXPECT_DEATH(Anim_GetLinks().Animation_Head(nullptr), "entity links set");
    Anim_SetLinks(saved);
}

}   // namespace
