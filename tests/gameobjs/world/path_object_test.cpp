// Path objects and elevators: the track laid out from where the object
// stands, runs over a number of points at a share of the top speed, and an
// elevator carrying what touched it.
#include "gameobjs/world/path_object.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <vector>

#include "aisystem/brain/brain.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/userpath.h"
#include "gameobjs/world/world.h"
#include "tests/support/master_lists_files.h"
#include "tests/support/temp_dir.h"
#include "util/processor.h"
#include "util/timers.h"

namespace path_object_test {

namespace {

// A path of the given points relative to its anchor.
UserPath *Path_Of(const std::vector<Vector_3D_Class> &points)
{
    UserPath *path = new UserPath("lift");
    for (const Vector_3D_Class &p : points)
        path->AddControlPoint(new Vector_3D_Class(p));
    path->SetAnchorPoint(Vector_3D_Class(0.0, 0.0, 0.0));
    path->BuildAlternateLists();
    return path;
}

// A path whose points relative to its anchor are the given heights.
UserPath *Vertical_Path(std::initializer_list<double> heights)
{
    std::vector<Vector_3D_Class> points;
    for (double y : heights)
        points.emplace_back(0.0, y, 0.0);
    return Path_Of(points);
}

void Place(Object_Class *object, double x, double y, double z)
{
    Matrix_3D_Class at;
    at.p[0] = x;
    at.p[1] = y;
    at.p[2] = z;
    *object->Get_Transform() = at;
}

// Frames of the object alone: its step, then its post step.
void Frames(Object_Class *object, int n, double dt)
{
    for (int i = 0; i < n; ++i) {
        object->Simulate(dt);
        object->PostSimulate(dt);
    }
}

TEST(Path_Object, TheTrackIsLaidOutFromWhereTheObjectStands)
{
    CElevator *lift = new CElevator(false);
    Place(lift, 5, 0, 5);
    UserPath *path = Vertical_Path({0, 10, 20});
    ASSERT_EQ(path->GetNumDistinctPoints(), 3);
    lift->SetInherentPath(path);
    ASSERT_EQ(lift->GetTrackSize(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(lift->GetTrackPoint(i).x, 5.0);
        EXPECT_DOUBLE_EQ(lift->GetTrackPoint(i).y, 10.0 * i);
        EXPECT_DOUBLE_EQ(lift->GetTrackPoint(i).z, 5.0);
    }
    // A path without points leaves the object without a track.
    UserPath *empty = new UserPath("none");
    lift->SetInherentPath(empty);
    EXPECT_EQ(lift->GetTrackSize(), 0);
    lift->Forward(1);
    EXPECT_FALSE(lift->IsRunning());
    empty->Release();
    path->Release();
    lift->Release();
}

TEST(Path_Object, RunsStopAtTheirCountOrAtTheEndOfTheTrack)
{
    CElevator *lift = new CElevator(false);
    Place(lift, 0, 0, 0);
    UserPath *path = Vertical_Path({0, 0.5, 1.0});
    lift->SetInherentPath(path);
    // 0.8 of 2 m/s, a 0.1 s frame counted as 0.06 s: 0.096 m a frame.
    lift->Forward(1);
    Frames(lift, 1, 0.1);
    EXPECT_NEAR(lift->Get_Transform()->p[1], 0.096, 1e-9);
    Frames(lift, 10, 0.1);
    EXPECT_FALSE(lift->IsRunning());
    EXPECT_EQ(lift->GetLastPoint(), 1);
    EXPECT_DOUBLE_EQ(lift->Get_Transform()->p[1], 0.5);
    if (CBrainContext *brain = lift->GetBrain()) {
        EXPECT_EQ(brain->status_bits & 0x06, 0x02);
    }
    // Five points asked, one left on the track: it stops at the last.
    lift->Forward(5);
    Frames(lift, 20, 0.1);
    EXPECT_FALSE(lift->IsRunning());
    EXPECT_EQ(lift->GetLastPoint(), 2);
    EXPECT_DOUBLE_EQ(lift->Get_Transform()->p[1], 1.0);
    // On the last point a forward run targets it again and ends at once.
    lift->Forward(1);
    Frames(lift, 1, 0.1);
    EXPECT_FALSE(lift->IsRunning());
    EXPECT_DOUBLE_EQ(lift->Get_Transform()->p[1], 1.0);
    lift->Backward(2);
    Frames(lift, 30, 0.1);
    EXPECT_EQ(lift->GetLastPoint(), 0);
    EXPECT_DOUBLE_EQ(lift->Get_Transform()->p[1], 0.0);
    path->Release();
    lift->Release();
}

// A run ends on its point whichever way the track leads: the last step of
// a diagonal takes the object the whole way, forward and back.
TEST(Path_Object, ARunLandsOnItsPointAlongADiagonal)
{
    const Vector_3D_Class ends[] = {{1, 1, 1}, {1, 0, 1}, {-3, 2, 0.5}, {0, 0, 1}};
    for (const Vector_3D_Class &end : ends) {
        SCOPED_TRACE(testing::Message() << end.x << ", " << end.y << ", " << end.z);
        CElevator *lift = new CElevator(false);
        Place(lift, 10, 0, 10);
        UserPath *path = Path_Of({{0, 0, 0}, end});
        lift->SetInherentPath(path);
        lift->Forward(1);
        Frames(lift, 100, 0.1);
        EXPECT_FALSE(lift->IsRunning());
        EXPECT_DOUBLE_EQ(lift->Get_Transform()->p[0], 10 + end.x);
        EXPECT_DOUBLE_EQ(lift->Get_Transform()->p[1], end.y);
        EXPECT_DOUBLE_EQ(lift->Get_Transform()->p[2], 10 + end.z);
        lift->Backward(1);
        Frames(lift, 100, 0.1);
        EXPECT_DOUBLE_EQ(lift->Get_Transform()->p[0], 10.0);
        EXPECT_DOUBLE_EQ(lift->Get_Transform()->p[1], 0.0);
        EXPECT_DOUBLE_EQ(lift->Get_Transform()->p[2], 10.0);
        path->Release();
        lift->Release();
    }
}

TEST(Path_Object, AnElevatorCarriesItsRidersUntilTheListIsEmptied)
{
    CElevator *lift = new CElevator(false);
    Place(lift, 0, 0, 0);
    UserPath *path = Vertical_Path({0, 10});
    lift->SetInherentPath(path);
    Object_Class *rider = new Object_Class("rider", 0);
    Place(rider, 1, 0.5, 0);
    lift->Collided(rider);
    lift->Collided(rider);   // once only
    EXPECT_EQ(lift->GetRiderCount(), 1);
    lift->Forward(1);
    Frames(lift, 3, 0.1);
    EXPECT_NEAR(rider->Get_Transform()->p[1], 0.5 + 3 * 0.096, 1e-9);
    EXPECT_DOUBLE_EQ(rider->Get_Transform()->p[0], 1.0);
    // The sixth step after the last emptying forgets it.
    Frames(lift, 3, 0.1);
    EXPECT_EQ(lift->GetRiderCount(), 0);
    const double y = rider->Get_Transform()->p[1];
    Frames(lift, 1, 0.1);
    EXPECT_DOUBLE_EQ(rider->Get_Transform()->p[1], y);
    lift->Collided(rider);   // held until the elevator goes
    path->Release();
    lift->Release();
    rider->Release();
}

class Path_Object_World : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(getcwd(saved, sizeof saved), saved);
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        init_rsqrt_table();
        Write_Empty_Master_Lists(dir);
        dir.write("w.wld", "Sky_File { Geometry: dome.x }\n"
                           "Object_Header { Object_definition_file { Pathed_Object door.def No_Team }\n"
                           "  Object_World_State { Object_position: 10.0; 0.0; 10.0; Object_Rotation: 0.0; 0.0; 0.0; } }\n"
                           "Object_Header { Object_definition_file { Elevator_Object cage.def No_Team }\n"
                           "  Object_World_State { Object_position: 20.0; 0.0; 10.0; Object_Rotation: 0.0; 0.0; 0.0; } }\n");
        config = new CConfiguration;
        config->SetWorldFileName("w.wld");
        MT7DRIVERS drivers = {nullptr, nullptr, config};
        world = new CWorld("w.wld", &drivers, nullptr);
        World = world;
    }
    void TearDown() override
    {
        world->Destroy_Scene();
        delete world;
        World = nullptr;
        config->Release();
        EXPECT_EQ(chdir(saved), 0);
    }
    Temp_Dir dir;
    char saved[4096];
    CConfiguration *config = nullptr;
    CWorld *world = nullptr;
};

TEST_F(Path_Object_World, TheWorldFileBuildsPathObjectsAndElevators)
{
    ASSERT_EQ(world->Load_Scene(), 1);
    int paths = 0, lifts = 0;
    for (Object_Class **o = Global_Entity_List->Begin(); o; o = Global_Entity_List->Next()) {
        if (dynamic_cast<CElevator *>(*o))
            ++lifts;
        else if (dynamic_cast<CPathObject *>(*o))
            ++paths;
        else
            continue;
        // Both kinds move themselves: object flag bits 48 and 60. A path
        // object is an obstacle; an elevator is not, so riders step on.
        EXPECT_EQ((*o)->Render_Flags & (RENDER_FLAG_MOVED | RENDER_FLAG_SPINNING), RENDER_FLAG_MOVED | RENDER_FLAG_SPINNING);
        EXPECT_EQ(((*o)->Game_Flags & OBJ_FLAG_OBSTACLE) != 0, dynamic_cast<CElevator *>(*o) == nullptr);
    }
    EXPECT_EQ(paths, 1);
    EXPECT_EQ(lifts, 1);
}

} // namespace

}  // namespace path_object_test
