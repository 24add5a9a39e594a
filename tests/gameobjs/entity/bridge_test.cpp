#include <gtest/gtest.h>

#include <cmath>

#include "gameobjs/entity/bridge.h"
#include "tests/gameobjs/entity/small_bridge.h"
#include "util/processor.h"

namespace bridge_test {

namespace {

// The small bridge (see small_bridge.h), and one never given its ends.
class Bridge_Test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { init_rsqrt_table(); }
    void SetUp() override { rebuilt = new Bridge_Class(nullptr, nullptr, nullptr); }
    void TearDown() override { rebuilt->Release(); }
    bool Walkable(double x, double y, double z)
    {
        Vector_3D_Class p(x, y, z);
        return bridge->IsWalkable(p);
    }
    Small_Bridge small;
    Bridge_Class *bridge = small.bridge;
    FACE_MATERIAL *material = small.material;
    Bridge_Class *rebuilt = nullptr;
};

}   // namespace

TEST_F(Bridge_Test, FirstFrameBuildsTheLinkedEnds)
{
    Vector_3D_Class p(0, 0, -10);
    EXPECT_FALSE(bridge->IsWalkable(p));   // nothing before the first frame
    bridge->Simulate(0.05);
    ASSERT_TRUE(bridge->IsGraphBuilt());
    EXPECT_FLOAT_EQ(bridge->GetBridgeWidth(), 6.0f);
    walkable_node_struct &a = bridge->GetEndA(), &b = bridge->GetEndB();
    ASSERT_TRUE(a.Flag && b.Flag);
    EXPECT_EQ(a.Value, 4);
    EXPECT_FLOAT_EQ(a.Extent, 8.0f);
    // Both ends at the lower of the two heights.
    EXPECT_DOUBLE_EQ(a.Placement.p[1], 0.0);
    EXPECT_DOUBLE_EQ(b.Placement.p[1], 0.0);
    // Each end leads to the other; its approach points lie 20 m out in
    // front of it, straight and 20 m to either side.
    walkable_node_struct *children = Bridge_Class::Children(a);
    EXPECT_DOUBLE_EQ(children[0].Placement.p[2], 10.0);
    EXPECT_EQ(children[0].Link, nullptr);
    EXPECT_NEAR(children[2].Placement.p[2], -30.0, 1e-3);
    EXPECT_NEAR(std::fabs(children[1].Placement.p[0]), 20.0, 1e-3);
    EXPECT_FLOAT_EQ(children[1].Extent, 2.0f);
}

// A unit walks from in front of one end, over the deck, to the other end:
// every step is on the bridge, and the two ends anchor the start and the
// finish.
TEST_F(Bridge_Test, AUnitCrossesOnTheWalkableGraph)
{
    bridge->Simulate(0.05);
    walkable_node_struct *start = nullptr, *finish = nullptr;
    Vector_3D_Class from(0, 0.5, -17), to(0, 0.5, 17);
    ASSERT_TRUE(bridge->GetAnchorNode(start, from));
    ASSERT_TRUE(bridge->GetAnchorNode(finish, to));
    EXPECT_EQ(start, &bridge->GetEndA());
    EXPECT_EQ(finish, &bridge->GetEndB());
    EXPECT_EQ(Bridge_Class::Children(*start)[0].Placement.p[2], finish->Placement.p[2]);
    for (double z = -17; z <= 17; z += 0.5)
        EXPECT_TRUE(Walkable(0, 0.5, z)) << "z " << z;
    walkable_node_struct copy;
    EXPECT_TRUE(bridge->GetAnchorNode(copy, from));
    EXPECT_EQ(copy.Value, 4);
}

TEST_F(Bridge_Test, WhereAPointCountsAsOnTheBridge)
{
    bridge->Simulate(0.05);
    struct Case {
        double x, y, z;
        bool walkable;
        const char *why;
    } cases[] = {
        {8, 0, -10, true, "on the edge of the end square"},
        {8.01, 0, -10, false, "just outside the end square, beside the bridge"},
        {0, -1.5, -10, false, "more than 1 below the end"},
        {0, -0.9, -10, true, "less than 1 below the end"},
        {0.5, 0, 0, true, "between the ends, near the centre line"},
        {1.0, 0, 0, false, "between the ends, off the centre line"},
        {0, 0, -19, false, "in front of an end, beyond its square and half the width"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Walkable(c.x, c.y, c.z), c.walkable) << c.why;

    // A point inside an end square is moved onto the end.
    Vector_3D_Class p(3, 2, -12);
    ASSERT_TRUE(bridge->IsWalkable(p));
    EXPECT_DOUBLE_EQ(p.x, 0.0);
    EXPECT_DOUBLE_EQ(p.z, -10.0);
}

TEST_F(Bridge_Test, WithoutItsEndsNothingIsWalkable)
{
    rebuilt->Simulate(0.05);
    EXPECT_TRUE(rebuilt->IsGraphBuilt());
    Vector_3D_Class p(0, 0, 0);
    EXPECT_FALSE(rebuilt->IsWalkable(p));
    walkable_node_struct *end = nullptr;
    EXPECT_FALSE(rebuilt->GetAnchorNode(end, p));
}

TEST_F(Bridge_Test, ADestroyedBridgeWithADamagedLevelStaysAsAWreck)
{
    SINGLE_MESH_GEOMETRY *broken = model_fixture::Make_Box("broken", 2, material);
    bridge->Attach_Geometry(broken, 2);
    bridge->SetLODPointer(1);
    bridge->Death();
    EXPECT_TRUE(bridge->IsAlive());
    EXPECT_EQ(bridge->Get_Geometry(), broken);
    rebuilt->Death();
    EXPECT_FALSE(rebuilt->IsAlive());
    broken->Release();
}

}   // namespace bridge_test
