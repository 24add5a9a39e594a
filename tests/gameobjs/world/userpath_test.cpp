/*
 * Checks UserPath both built directly in code and read by CWorld from world file text, along with
 * the team, status, sky and water blocks of that text. The direct tests add control points or
 * curves and then look at the derived point lists, the flattened curve or the translation keys of
 * the animation. The world tests share a fixture that writes the text to a temporary folder, makes
 * that the current directory and loads it through a fresh CWorld. The current directory,
 * Global_Config and the water alpha outlive a test, so whatever changes them sets them back at its
 * end.
 */
#include "gameobjs/world/userpath.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <vector>

#include "gameobjs/world/configuration.h"
#include "gameobjs/curves.h"
#include "gameobjs/world/world.h"
#include "terrain/water.h"
#include "math3d/animatn.h"
#include "tests/support/temp_dir.h"

namespace {

// Lets unique_ptr give a path up through Release() instead of delete, also when an ASSERT leaves
// the test early.
struct Path_Deleter {
    void operator()(UserPath *p) const { p->Release(); }
};
using Path_Ptr = std::unique_ptr<UserPath, Path_Deleter>;

// Begin and Next step a cursor kept in the list itself, so the list is taken by non-const
// reference and must not be walked elsewhere meanwhile. The result holds copies, which stay valid
// when the path later changes its lists.
std::vector<Vector_3D_Class> Points(Point_List &list)
{
    std::vector<Vector_3D_Class> out;
    for (Vector_3D_Class **p = list.Begin(); p; p = list.Next())
        out.push_back(**p);
    return out;
}

// EXPECT_DOUBLE_EQ allows only a few units in the last place, so expected values should be written
// with the arithmetic the path uses, as 0.2 - 1 is below.
void Expect_Point(const Vector_3D_Class &v, double x, double y, double z)
{
    EXPECT_DOUBLE_EQ(v.x, x);
    EXPECT_DOUBLE_EQ(v.y, y);
    EXPECT_DOUBLE_EQ(v.z, z);
}

TEST(UserPathTest, PointsWithinFiveCentimetresOfTheLastCollapse)
{
    Path_Ptr path(new UserPath("p"));
    path->SetAnchorPoint(Vector_3D_Class(1, 0, 0));
    // Closeness is measured from the preceding control point, even a dropped one: 0.03 goes for
    // being near 0, and 0.06 for being near 0.03 although it lies 0.06 from the kept 0. Measured
    // from the last kept point, 0.06 would stay and the count would be 3.
    for (double x : {0.0, 0.03, 0.06, 0.2})
        path->AddControlPoint(new Vector_3D_Class(x, 0, 0));
    path->BuildAlternateLists();
    path->BuildAlternateLists();   // a second build does not double the lists
    ASSERT_EQ(path->GetNumDistinctPoints(), 2);
    std::vector<Vector_3D_Class> absolute = Points(path->GetAbsolutePointsList());
    std::vector<Vector_3D_Class> relative = Points(path->GetRelativePointsList());
    ASSERT_EQ(absolute.size(), 2u);
    Expect_Point(absolute[1], 0.2, 0, 0);
    // A relative point is the absolute one less the anchor: 0.2 - 1 = -0.8 in x.
    Expect_Point(relative[1], 0.2 - 1, 0, 0);
}

TEST(UserPathTest, MovingTheAnchorMovesThePath)
{
    Path_Ptr path(new UserPath("p"));
    path->SetAnchorPoint(Vector_3D_Class(1, 0, 0));
    path->AddControlPoint(new Vector_3D_Class(5, 1, 1));
    Vector_3D_Class to(3, 0, 0);
    // The anchor goes from x 1 to x 3, so the control points shift by that difference of 2: 5
    // becomes 7, while y and z stay.
    path->ConformControlPointsToAnchor(to);
    Expect_Point(Points(path->GetControlPointsList())[0], 7, 1, 1);
    Vector_3D_Class *extra = new Vector_3D_Class(0, 0, 0);
    path->AddControlPoint(extra);
    path->RemoveControlPoint(extra);
    EXPECT_EQ(path->GetNumControlPoints(), 1);
}

TEST(UserPathTest, PointFileFromTheTextFolder)
{
    Temp_Dir dir;
    dir.write("route", "2\n1,2,3 4,5,6\n");
    // The first line promises three points but only one follows. Load then reports 0, yet keeps
    // the point it had read.
    dir.write("short", "3\n1,2,3\n");
    CConfiguration config;
    Global_Config = &config;
    char saved[4096];
    ASSERT_EQ(getcwd(saved, sizeof saved), saved);
    // The path's name serves as a file name relative to the current directory, so the test must
    // stand in the folder that holds the files.
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    Path_Ptr path(new UserPath("route"));
    EXPECT_EQ(path->Load(), 1);
    EXPECT_EQ(path->GetNumControlPoints(), 2);
    EXPECT_EQ(path->GetNumDistinctPoints(), 0);   // until the lists are built
    Expect_Point(Points(path->GetControlPointsList())[1], 4, 5, 6);
    Path_Ptr cut(new UserPath("short"));
    EXPECT_EQ(cut->Load(), 0);
    EXPECT_EQ(cut->GetNumControlPoints(), 1);
    Path_Ptr missing(new UserPath("absent"));
    EXPECT_EQ(missing->Load(), 0);
    EXPECT_EQ(chdir(saved), 0);
    // config lives on this function's stack, so the global pointer must not outlast it.
    Global_Config = nullptr;
}

TEST(UserPathTest, StraightCurveAnimatesItsTwoEnds)
{
    Path_Ptr path(new UserPath("p"));
    path->SetAnchorPoint(Vector_3D_Class(10, 0, 0));
    BezierCurve *curve = new BezierCurve("BCurve");
    curve->m_Points[0] = Vector_3D_Class(0, 0, 0);
    curve->m_Points[1] = Vector_3D_Class(4, 0, 0);
    curve->m_Points[2] = Vector_3D_Class(8, 0, 0);
    // Ten frames go to a unit of length: 12.34 long gives 123.4, hence frame 123. The end key lies
    // at the anchor plus the curve's end, 10 + 12.34 = 22.34, and has passed through a float,
    // which is why the check compares with 22.34f.
    curve->m_Points[3] = Vector_3D_Class(12.34, 0, 0);
    path->AddCurve(curve);
    char name[] = "fly";
    ANIMATION_DATA *animation = path->Create_Animation_From_Path(name, Quaternion_Class(1, 0, 0, 0));
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->Translations_Count, 2);
    EXPECT_EQ(animation->Translations_Key_Frames[1].Frame, 123);
    EXPECT_DOUBLE_EQ(animation->Translations_Key_Frames[1].Translation.x, double(22.34f));
    animation->Release();
}

TEST(UserPathTest, FlatteningSplitsCurvedSegments)
{
    // The inner control points stand 1 off the chord from (0,0,0) to (5,0,0), too far for a single
    // straight piece to do.
    Vector_3D_Class ctrl[4] = {{0, 0, 0}, {1, 1, 0}, {4, 1, 0}, {5, 0, 0}};   // f = 50
    std::vector<Vector_3D_Class> out(USER_PATH_MAX_POINTS);
    int count = 0;
    // count is both input and output: new points go in after those already counted, so it starts
    // at 0 here and at the limit of 2 in the call below.
    Splite_Curve(ctrl, count, out.data());
    EXPECT_GT(count, 1);
    Expect_Point(out[0], 0, 0, 0);
    // A full buffer takes no more.
    int full = 2;
    Splite_Curve(ctrl, full, out.data(), 2);
    EXPECT_EQ(full, 2);
}

// A path without curves holds its anchor; points closer than a key step
// share a key, and the path still ends where its last curve ends.
TEST(UserPathTest, ShortAndCurvelessPathsStillAnimate)
{
    // Curve points count from where the path has got to, first the anchor and then the previous
    // curve's end. In the last case the first curve ends at 10 + 3 = 13 and the second at 13 +
    // 0.05 = 13.05. Those 5 cm make only half a frame, so the end key takes the new position and
    // no third key appears.
    struct Case {
        const char *what;
        std::vector<std::vector<Vector_3D_Class>> curves;   // each four control points
        int keys;                                           // translation keys played (a held point has two)
        double endX;                                        // the last key's x
    } cases[] = {
        {"no curves", {}, 2, 10.0},
        {"a curve of no length", {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}}, 2, 10.0},
        {"a second curve 5 cm long", {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {{0, 0, 0}, {0.02, 0, 0}, {0.03, 0, 0}, {0.05, 0, 0}}}, 2, 13.05},
    };
    for (const Case &c : cases) {
        Path_Ptr path(new UserPath("p"));
        path->SetAnchorPoint(Vector_3D_Class(10, 0, 0));
        for (const std::vector<Vector_3D_Class> &points : c.curves) {
            BezierCurve *curve = new BezierCurve("BCurve");
            for (int i = 0; i < 4; ++i)
                curve->m_Points[i] = points[i];
            path->AddCurve(curve);
        }
        char name[] = "fly";
        ANIMATION_DATA *animation = path->Create_Animation_From_Path(name, Quaternion_Class(1, 0, 0, 0));
        ASSERT_NE(animation, nullptr) << c.what;
        ASSERT_EQ(animation->Translations_Count, c.keys) << c.what;
        EXPECT_EQ(animation->Translations_Key_Frames[0].Frame, 0) << c.what;
        EXPECT_NEAR(animation->Translations_Key_Frames[c.keys - 1].Translation.x, c.endX, 1e-5) << c.what;
        // Frames must rise strictly, even between the two keys of a held point, which share a
        // position.
        for (int i = 1; i < c.keys; ++i)
            EXPECT_GT(animation->Translations_Key_Frames[i].Frame, animation->Translations_Key_Frames[i - 1].Frame)
                << c.what;
        animation->Release();
    }
}

// The world file's "Path" and "Team_Config" blocks.
class World_File_Blocks : public ::testing::Test {
protected:
    // World file names are lower-cased: the file is named from its folder.
    void SetUp() override
    {
        ASSERT_EQ(getcwd(saved, sizeof saved), saved);
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        config = new CConfiguration;
        MT7DRIVERS drivers = {nullptr, nullptr, config};
        // The name given here is not the file that gets read: Load() below sets the
        // configuration's name to w.wld, the only world file these tests write.
        world = new CWorld("world1.wld", &drivers, nullptr);
    }
    void TearDown() override
    {
        // The scene goes before its world, and the configuration is released last because the
        // world was built with it.
        world->Destroy_Scene();
        delete world;
        config->Release();
        EXPECT_EQ(chdir(saved), 0);
    }
    // Overwrites w.wld and loads it into the same world, so a test may call this repeatedly. The
    // result is the world's own verdict, which some tests expect to be false.
    bool Load(const std::string &text)
    {
        dir.write("w.wld", text);
        config->SetWorldFileName("w.wld");
        return world->Load();
    }
    Temp_Dir dir;
    char saved[4096];
    CConfiguration *config = nullptr;
    CWorld *world = nullptr;
};

// Loading fails without an accepted sky, so tests that need success put this block first. No test
// writes a dome.x, so the name alone is enough here.
const char SKY[] = "Sky_File { Geometry: dome.x }\n";

TEST_F(World_File_Blocks, PathsAreRelativeToTheirAnchor)
{
    // The anchor is added to the points after it: 1,2,3 becomes 11,2,8 and 2,0,0 becomes 12,0,5.
    // The point right after Line (4,4,4) and the one after the Bezier block (9,9,9) do not join
    // the control points, and the four inside the block make one curve.
    ASSERT_TRUE(Load(std::string(SKY) +
                     "Path { Name: patrol Control_Point: 1,1,1 Anchor: 10,0,5 Control_Point: 1,2,3\n"
                     "  Line Control_Point: 4,4,4 Control_Point: 2,0,0 Bezier { Control_Point: 0,0,0 "
                     "Control_Point: 1,0,0 Control_Point: 2,0,0 Control_Point: 3,0,0 } Control_Point: 9,9,9 }\n"
                     "Path { Name: other }\n"));
    UserPath *path = world->Lookup_Path("patrol");
    ASSERT_NE(path, nullptr);
    // Lookup is case-sensitive.
    EXPECT_EQ(world->Lookup_Path("Patrol"), nullptr);
    std::vector<Vector_3D_Class> points = Points(path->GetControlPointsList());
    ASSERT_EQ(points.size(), 3u);
    Expect_Point(points[0], 1, 1, 1);   // before any anchor: relative to the origin
    Expect_Point(points[1], 11, 2, 8);
    Expect_Point(points[2], 12, 0, 5);
    EXPECT_EQ(path->GetNumCurves(), 1);
    EXPECT_EQ(path->GetJointContinuity(), 2);
    // Loading a world builds the distinct point lists itself, unlike UserPath::Load, which leaves
    // the count at 0.
    EXPECT_EQ(path->GetNumDistinctPoints(), 3);
    EXPECT_NE(world->Lookup_Path("other"), nullptr);
}

TEST_F(World_File_Blocks, TeamConfigurations)
{
    ASSERT_TRUE(Load(std::string(SKY) + "Team_Config { Team_3 Reactive }\n"
                                        "Team_Config { Defensive Auto_Squad }\n"
                                        "Team_Config { Team_1 Offensive Auto_Squad }\n"
                                        "Team_Config { Team_1 Defensive }\n"));
    const ai_team_config_struct &three = world->GetTeamConfiguration(3);
    EXPECT_EQ(three.team, 3u);
    EXPECT_EQ(three.mode, 2u);
    EXPECT_FALSE(three.autoSquad);
    EXPECT_EQ(world->GetTeamConfiguration(0).mode, 1u);   // no team word: team 0
    EXPECT_TRUE(world->GetTeamConfiguration(0).autoSquad);
    EXPECT_EQ(world->GetTeamConfiguration(1).mode, 1u);   // a later block replaces the record
    // The last Team_1 block has no Auto_Squad, and the flag set by the block before it does not
    // carry over.
    EXPECT_FALSE(world->GetTeamConfiguration(1).autoSquad);
}

TEST_F(World_File_Blocks, WorldStatusFogAndSky)
{
    // Load fails for want of a sky, but the status values are applied all the same, with the fog
    // intensity 1.5 cut to 1.
    EXPECT_FALSE(Load("World_Status { Fog_Intensity: 1.5; Fog_Max: 300.0; Clipping: 700; }\n"));
    EXPECT_FLOAT_EQ(world->GetFog().Fog_Intensity, 1.0f);
    EXPECT_EQ(world->GetClippingDistance(), 700);
    // One accepted sky is enough, even after a rejected one. The intensity -2 is raised to 0.
    EXPECT_TRUE(Load("World_Status { Fog_Intensity: -2; }\nSky_File { Geometry: nonesuch }\nSky_File { Geometry: x }\n"));
    EXPECT_FLOAT_EQ(world->GetFog().Fog_Intensity, 0.0f);
    // The sky accepted by the previous load does not count for this one.
    EXPECT_FALSE(Load("Sky_File { Geometry: nonesuch }\n"));
}

// The light's colour bytes and the water's alpha are decimal, leading
// zeros and all; the fog's bytes are read in C's notation (a leading zero
// is octal).
TEST_F(World_File_Blocks, LightColoursAndWaterAlphaAreDecimal)
{
    // The water's alpha is held outside the world, so deleting the world would not bring the old
    // value back.
    const int savedAlpha = GetWaterAlpha();
    // 080 and 009 tell the notations apart: 8 and 9 are not octal digits, so C's notation would
    // stop at the leading zero and give 0. Fog_Red 010 is read as octal and gives 8.
    ASSERT_TRUE(Load(std::string(SKY) +
                     "World_Status { Light_Red: 080; Light_Green: 009; Light_Blue: 255; Fog_Red: 010; }\n"
                     "Water_File { Water_Alpha: 080; }\n"));
    const uint8_t *light = world->GetLightColour();
    EXPECT_EQ(light[0], 80);
    EXPECT_EQ(light[1], 9);
    EXPECT_EQ(light[2], 255);
    EXPECT_EQ(GetWaterAlpha(), 80);
    EXPECT_EQ(world->GetFog().Fog_Red, 8);
    SetWaterAlpha(savedAlpha);
}

} // namespace
