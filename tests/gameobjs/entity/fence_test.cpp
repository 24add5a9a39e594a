#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gameobjs/entity/fence.h"
#include "render/graphbuf.h"
#include "tests/support/recording_camera.h"

namespace fence_test {

namespace {

// An electric fence that notes when each row fires.
class Watched_Fence : public ElectricFence {
public:
    Watched_Fence() : ElectricFence(static_cast<char *>(nullptr), false, nullptr, nullptr) {}
    void InitializeRow(int row) override
    {
        fired.push_back({clock, row});
        ElectricFence::InitializeRow(row);
    }
    // Runs `seconds` in frames of `dt`.
    void Run(double seconds, double dt)
    {
        for (int i = 0; i < static_cast<int>(std::lround(seconds / dt)); ++i) {
            clock += dt;
            PostSimulate(dt);
            Simulate(dt);
        }
    }
    std::vector<double> Times(int row) const
    {
        std::vector<double> t;
        for (const auto &f : fired)
            if (f.row == row)
                t.push_back(f.time);
        return t;
    }
    struct Firing {
        double time;
        int row;
    };
    std::vector<Firing> fired;
    double clock = 0;
};

// Posts at x = -5 and x = 5, 4 m high.
void Add_Posts(Watched_Fence &fence)
{
    const char *names[] = {"hp1", "hp2", "hp3"};
    const Vector_3D_Class at[] = {{-5, 0, 0}, {5, 0, 0}, {5, 4, 0}};
    Hierarchy_Object_Class *last = nullptr;
    for (int i = 0; i < 3; ++i) {
        Hierarchy_Object_Class *part = new Hierarchy_Object_Class(&fence, names[i]);
        *part->Get_Transform() = Matrix_3D_Class(0, 0, 0, at[i]);
        if (last)
            last->Set_Sibling(part);
        else
            fence.Set_Child(part);
        last = part;
    }
    fence.ElectricInitialize();
}

}   // namespace

// With the default rhythm every row fires as the cycle passes slots 0, 2,
// 4, 6 and 8 to 14: at 0.5, 1.5, 2.5, 3.5 and 4.5 to 7.5 seconds of each
// 8-second cycle.
TEST(ElectricFence, RowsFireInTheirTimeSlots)
{
    Watched_Fence *fence = new Watched_Fence();
    Add_Posts(*fence);
    EXPECT_FLOAT_EQ(fence->GetFenceHeight(), 4.0f);
    fence->Run(16.0, 0.1);
    const std::vector<double> expected = {0.5, 1.5, 2.5, 3.5, 4.5, 5.0, 5.5, 6.0, 6.5, 7.0, 7.5};
    for (int row = 0; row < ELECFENCE_ROWS; ++row) {
        const std::vector<double> t = fence->Times(row);
        ASSERT_EQ(t.size(), 2 * expected.size()) << "row " << row;
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_NEAR(t[i], expected[i] + 0.05, 0.06) << "row " << row;
            EXPECT_NEAR(t[i + expected.size()], expected[i] + 8.05, 0.06) << "row " << row;
        }
    }
    // A fired row has a live bolt across the fence at its height (row 0 on
    // top); bolts die after their lifetime.
    const BOLT &top = fence->GetBolt(0);
    ASSERT_TRUE(top.alive);
    EXPECT_NEAR(top.curve.m_Points[0].x, -5, 1e-9);
    EXPECT_NEAR(top.curve.m_Points[0].y, 4, 1e-9);
    EXPECT_NEAR(top.curve.m_Points[3].x, 5, 1e-9);
    EXPECT_NEAR(fence->GetBolt(3).curve.m_Points[0].y, 1, 1e-9);
    fence->Release();
}

// A frame of more than half a cycle freezes the rhythm; one of exactly half
// a cycle still advances it, across the end of the cycle.
TEST(ElectricFence, LongFramesAndTheCycleEnd)
{
    Watched_Fence *fence = new Watched_Fence();
    Add_Posts(*fence);
    fence->PostSimulate(4.1);
    EXPECT_FLOAT_EQ(fence->GetCurrentCycle(), 0.0f);
    EXPECT_TRUE(fence->fired.empty());
    fence->PostSimulate(4.0);
    EXPECT_FLOAT_EQ(fence->GetCurrentCycle(), 4.0f);
    EXPECT_EQ(fence->fired.size(), 4u);   // slots 0 to 7 together: each row once
    fence->fired.clear();
    fence->PostSimulate(4.0);   // to 8.0: slots 8 to 15, then back to 0
    EXPECT_NEAR(fence->GetCurrentCycle(), 0.0f, 1e-6);
    // The rows were already set in the last frame's mask: they fire only
    // when a frame without them has passed.
    EXPECT_TRUE(fence->fired.empty());
    fence->Release();
}

// A dead fence neither cycles nor fires; the world-file commands tune the
// fences made after them, and every new fence starts from the default rhythm.
TEST(ElectricFence, TunablesAndADeadFence)
{
    char slot[] = "3 5";
    ElecFence_TimeSlot(0, slot);
    EXPECT_EQ(globaltimeslot[3], 5u);
    char bad[] = "16 1";
    ElecFence_TimeSlot(0, bad);   // ignored
    char cycle[] = " 4";
    const float saved = ELECFENCE_TIME_CYCLE;
    ElecFenc_TIME_CYCLE(0, cycle);
    EXPECT_NEAR(ELECFENCE_TIME_CYCLE, 4.000001f, 1e-6);
    Watched_Fence *fence = new Watched_Fence();
    EXPECT_FLOAT_EQ(fence->GetTimeCycle(), ELECFENCE_TIME_CYCLE);
    EXPECT_EQ(fence->GetSlotMask(3), 0u);
    EXPECT_EQ(fence->GetSlotMask(0), 0xffu);
    ELECFENCE_TIME_CYCLE = saved;
    fence->InstantDeath();
    fence->Run(2.0, 0.1);
    EXPECT_TRUE(fence->fired.empty());
    Vector_3D_Class dir;
    EXPECT_FLOAT_EQ(fence->FenceVector(dir), 0.0f);   // no posts: a point
    EXPECT_EQ(dir.x, 0.0);
    fence->Release();
}

// A fired row is drawn as the bolts' strips, placed by the fence's own
// transform and the camera's view, with the bolt sheet's rectangle.
TEST(ElectricFence, DrawsTheLiveBoltsWhereTheFenceStands)
{
    Watched_Fence *fence = new Watched_Fence();
    Add_Posts(*fence);
    fence->Get_Transform()->p[2] = -20;   // ahead of a camera looking down -z
    fence->InitializeRow(0);
    Graphic_Buffer_Class *buffer = new Graphic_Buffer_Class(64, 64, 4);
    {
        Recording_Camera camera(buffer);
        fence->Submit_Geometry(*fence->Get_Transform(), camera);
        ASSERT_GT(camera.Polygons.size(), 10u);
        for (const Recording_Camera::Polygon &q : camera.Polygons) {
            EXPECT_EQ(q.flags, 1045u);
            ASSERT_EQ(q.vertices.size(), 4u);
            EXPECT_NEAR(q.vertices[0].sz, -20, 1e-4) << "the fence's depth, once";
            EXPECT_FLOAT_EQ(q.vertices[2].tv, 0.03f);
        }
        EXPECT_NEAR(camera.Polygons[0].vertices[0].sx, -5 - 0.707, 1e-4);
    }
    buffer->Release();
    fence->Release();
}

// The world runs a fence every frame (its rhythm and bolts move on) and
// draws it from its display list; drawn whole or part by part, its live
// bolts go out once with it.
TEST(ElectricFence, RunEveryFrameAndDrawnWithItsBoltsOnce)
{
    Watched_Fence *fence = new Watched_Fence();
    EXPECT_TRUE(fence->IsMovingUnit());
    EXPECT_TRUE(fence->IsMobil());
    Add_Posts(*fence);
    fence->Get_Transform()->p[2] = -20;
    fence->InitializeRow(1);
    Graphic_Buffer_Class *buffer = new Graphic_Buffer_Class(64, 64, 4);
    {
        Recording_Camera camera(buffer);
        fence->Submit_Geometry(*fence->Get_Transform(), camera);
        const size_t whole = camera.Polygons.size();
        ASSERT_GT(whole, 10u);
        camera.Polygons.clear();
        EXPECT_TRUE(fence->Submit_Display_Geometry(*fence->Get_Transform(), camera));
        EXPECT_EQ(camera.Polygons.size(), whole);
    }
    buffer->Release();
    fence->Release();
}

}   // namespace fence_test
