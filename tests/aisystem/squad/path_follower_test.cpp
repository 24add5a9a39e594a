// The path follower: its states from request to arrival, being stuck, the
// pause, the offset from the leg, the ride along a recorded path.
#include <gtest/gtest.h>

#include "aisystem/squad/path_follower.h"
#include "gameobjs/curves.h"
#include "gameobjs/world/userpath.h"
#include "tests/aisystem/squad/hand_ground.h"

namespace {

// Steps a CPath by hand over flat ground and checks its status and the positions it gives. SetUp
// puts a planner in the global PathFinder and hands it the ground before a path is made. Plan
// starts a request and calls Simulate until the search ends; the tests then feed a unit's matrix
// to UpdatePosition, one call a frame. The ride tests skip the search and go through AbsolutePath
// and UpdateAbsolute instead.
struct Follower : testing::Test {
    void SetUp() override
    {
        planner = new AStar_Pathfinder;
        PathFinder = planner;
        planner->SetGround(&ground);
        path = new CPath(0.866f);
    }
    void TearDown() override
    {
        // The path may still hold targets from the planner's pool, so it is released while the
        // planner exists.
        path->Release();
        planner->Release();
        PathFinder = nullptr;
    }
    // Plans from `from` to `to` and runs the search to its end.
    void Plan(Vector_3D_Class from, Vector_3D_Class to)
    {
        path->BeginPath(nullptr, from, to, 2.0f, 0);
        // The cap keeps an endless search from hanging the test; the status then stays
        // PATH_WAITING and the caller's check for PATH_FOLLOWING fails.
        for (int i = 0; i < 20 && path->status == PATH_WAITING; ++i)
            path->Simulate();
    }
    Hand_Ground ground;
    AStar_Pathfinder *planner = nullptr;
    CPath *path = nullptr;
};

// A straight recorded path along x from its anchor (10, 0, 0), 12.34 long.
UserPath *Straight_Path()
{
    // The caller holds the route and must release it.
    UserPath *route = new UserPath("ride");
    route->SetAnchorPoint(Vector_3D_Class(10, 0, 0));
    BezierCurve *curve = new BezierCurve("BCurve");
    curve->m_Points[0] = Vector_3D_Class(0, 0, 0);
    curve->m_Points[1] = Vector_3D_Class(4, 0, 0);
    curve->m_Points[2] = Vector_3D_Class(8, 0, 0);
    // Curve points are offsets from the anchor, so the ride ends at x 10 + 12.34 = 22.34.
    curve->m_Points[3] = Vector_3D_Class(12.34, 0, 0);
    route->AddCurve(curve);
    return route;
}

Matrix_3D_Class At(double x, double y, double z)
{
    Matrix_3D_Class m;
    m.p[0] = x;
    m.p[1] = y;
    m.p[2] = z;
    return m;
}

}   // namespace

TEST_F(Follower, ANewPathIsIdle)
{
    EXPECT_EQ(path->status, PATH_IDLE);
    EXPECT_EQ(path->stuck_time, 2.5f);
}

TEST_F(Follower, AGoalWithinFourMetresFollowsNoTargetsAndThenFails)
{
    // The goal is 3 away on each axis but about 4.24 in a straight line, so the four metres are
    // measured per axis.
    Vector_3D_Class from(0, 0, 0), to(3, 0, 3);
    path->BeginPath(nullptr, from, to, 2.0f, 0);
    EXPECT_EQ(path->status, PATH_FOLLOWING);
    Matrix_3D_Class at;
    path->UpdatePosition(at, nullptr, 0.1);
    EXPECT_EQ(path->status, PATH_FAILED);
}

TEST_F(Follower, AUnitWalkingTheDirectionsArrives)
{
    Plan(Vector_3D_Class(0, 0, 0), Vector_3D_Class(60, 0, 20));
    ASSERT_EQ(path->status, PATH_FOLLOWING);
    Matrix_3D_Class unit;
    for (int frame = 0; frame < 1000 && path->status == PATH_FOLLOWING; ++frame) {
        const Vector_3D_Class d = path->UpdatePosition(unit, nullptr, 0.1);
        // The vector returned by the call that ends the path is not applied to the unit.
        if (path->status != PATH_FOLLOWING)
            break;
        EXPECT_NEAR(d.y, 0, 1e-9);
        // The returned vector is added unscaled, as the whole move of one frame.
        unit.p[0] += d.x;
        unit.p[2] += d.z;
    }
    EXPECT_EQ(path->status, PATH_ARRIVED);
    EXPECT_NEAR(unit.p[0], 60, 4);
    EXPECT_NEAR(unit.p[2], 20, 4);
}

TEST_F(Follower, NoProgressForFiveSecondsIsStuckEvenWhileMoving)
{
    Plan(Vector_3D_Class(0, 0, 0), Vector_3D_Class(60, 0, 0));
    ASSERT_EQ(path->status, PATH_FOLLOWING);
    Matrix_3D_Class unit;
    path->UpdatePosition(unit, nullptr, 0.5);
    // Circling sideways: never nearer the target than at first.
    for (int frame = 0; frame < 9; ++frame) {
        unit.p[2] = frame % 2 ? 1 : -1;
        path->UpdatePosition(unit, nullptr, 0.5);
        EXPECT_EQ(path->status, PATH_FOLLOWING) << frame;
    }
    // Back at the starting point the unit is as near as at first, and equalling the best distance
    // is not progress.
    unit.p[2] = 0;
    path->UpdatePosition(unit, nullptr, 0.5);
    EXPECT_EQ(path->status, PATH_STUCK);
}

TEST_F(Follower, ATerminationFunctionEndsThePath)
{
    Plan(Vector_3D_Class(0, 0, 0), Vector_3D_Class(60, 0, 0));
    // A non-zero answer ends the path at the next update, though the goal is still far off.
    path->SetTerminationFunction([]() { return 1; });
    Matrix_3D_Class unit;
    path->UpdatePosition(unit, nullptr, 0.1);
    EXPECT_EQ(path->status, PATH_PURGED);
}

TEST_F(Follower, APauseCountsDown)
{
    path->Pause(1.0f);
    EXPECT_TRUE(path->CheckPause(0.5));
    // 0.5 s of the pause is left here, and a step of 0.6 s uses it up.
    EXPECT_FALSE(path->CheckPause(0.6));
    EXPECT_FALSE(path->IsPaused());
}

TEST_F(Follower, TheErrorIsTheOffsetFromTheNearestPointOfTheLeg)
{
    Vector_3D_Class a(0, 0, 0), leg(10, 0, 0);
    Vector_3D_Class beside(5, 0, 3), before(-2, 0, 1), after(12, 0, -1);
    path->ComputeError(beside, a, leg);
    EXPECT_DOUBLE_EQ(path->path_error.x, 0);
    EXPECT_DOUBLE_EQ(path->path_error.z, 3);
    // Beyond either end the error is taken from that end: x -2 against the start at 0, then 12
    // against the end at 10, which gives 2.
    path->ComputeError(before, a, leg);
    EXPECT_DOUBLE_EQ(path->path_error.x, -2);
    path->ComputeError(after, a, leg);
    EXPECT_DOUBLE_EQ(path->path_error.x, 2);
    EXPECT_DOUBLE_EQ(path->path_error.z, -1);
}

TEST_F(Follower, ATargetIsReachedWhenBothGroundDifferencesAreBelowTheSize)
{
    // The height difference of 50 is ignored. The comparison is strict, so exactly 2.0 is not
    // close enough, and the sign of the size does not matter.
    Vector_3D_Class a(0, 0, 0), near(1.9, 50, -1.9), far(2.0, 0, 0);
    EXPECT_TRUE(CPath::CloseEnough(a, near, 2.0));
    EXPECT_FALSE(CPath::CloseEnough(a, far, 2.0));
    EXPECT_TRUE(CPath::CloseEnough(a, near, -2.0));
}

TEST_F(Follower, ResetReturnsTheTargetsAndIdles)
{
    Plan(Vector_3D_Class(0, 0, 0), Vector_3D_Class(60, 0, 0));
    ASSERT_NE(path->targets, nullptr);
    path->Reset();
    EXPECT_EQ(path->targets, nullptr);
    EXPECT_EQ(path->status, PATH_IDLE);
    // The full pool of 512 shows that the reset gave back every target the plan had taken.
    EXPECT_EQ(planner->FreeTargets(), 512u);
}

TEST_F(Follower, ARideFromTheAnchorStartsAtOnceAndEndsNearThePathsEnd)
{
    UserPath *route = Straight_Path();
    path->AbsolutePath(5.0f, route);
    EXPECT_EQ(path->final_target.x, 10);
    EXPECT_EQ(path->GetMaxSpeed(), 5.0f);
    Matrix_3D_Class m = At(10, 0, 0);
    // The call that starts the ride leaves the unit on the anchor; movement begins with the next
    // one.
    EXPECT_FALSE(path->UpdateAbsolute(0.1, m));   // no approach to make
    EXPECT_EQ(path->abs_riding, 1);
    EXPECT_EQ(m.p[0], 10);
    int steps = 0;
    double last = 10;
    while (!path->UpdateAbsolute(0.1, m) && steps < 100) {
        EXPECT_GE(m.p[0], last - 1e-9) << steps;   // onwards along the path
        last = m.p[0];
        ++steps;
    }
    // 12.34 metres at 5 metres a second, a step of 0.1 s: about 25 steps.
    EXPECT_GE(steps, 20);
    EXPECT_LE(steps, 26);
    EXPECT_NEAR(m.p[0], 22.34, 1.1);
    // A finished ride goes on answering true when it is updated again.
    EXPECT_TRUE(path->UpdateAbsolute(0.1, m));
    route->Release();
}

TEST_F(Follower, ARideBeginsWithAStraightApproachToTheAnchor)
{
    UserPath *route = Straight_Path();
    path->AbsolutePath(5.0f, route);
    Matrix_3D_Class m = At(0, 0, 0);
    EXPECT_FALSE(path->UpdateAbsolute(0.5, m));
    EXPECT_NEAR(m.p[0], 2.5, 1e-5);
    EXPECT_EQ(path->abs_riding, 0);
    // At 5 metres a second each 0.5 s step covers 2.5 metres, so these three bring the unit from
    // 2.5 to exactly 10.
    for (int i = 0; i < 3; ++i)
        path->UpdateAbsolute(0.5, m);
    EXPECT_EQ(path->abs_riding, 0);   // exactly at the anchor: not beyond it
    path->UpdateAbsolute(0.5, m);
    EXPECT_EQ(path->abs_riding, 1);
    route->Release();
}

// Without a path the ride is over at once; a path without curves is its
// anchor alone, so the ride holds the unit there for its one key and ends.
TEST_F(Follower, ARideWithoutAPathIsOverAtOnceAndOneWithoutLengthHoldsItsAnchor)
{
    path->AbsolutePath(5.0f, nullptr);
    Matrix_3D_Class m = At(0, 0, 0);
    EXPECT_TRUE(path->UpdateAbsolute(0.1, m));
    UserPath *still = new UserPath("still");
    path->AbsolutePath(5.0f, still);
    bool over = false;
    // The cap of five steps makes a ride that never ends fail the check below instead of hanging.
    for (int step = 0; step < 5 && !over; ++step)
        over = path->UpdateAbsolute(0.1, m);
    EXPECT_TRUE(over);
    EXPECT_EQ(m.p[0], 0);
    still->Release();
}
