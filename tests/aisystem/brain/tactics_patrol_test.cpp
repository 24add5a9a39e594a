// The free range, the tanks' patrol and the hover patrols: their step
// machines on a unit that records its orders and its direct steering.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/aisystem/brain/tactic_fixture.h"

namespace {

struct Patrol_Tactics : Tactic_Fixture {
    void SetUp() override
    {
        Tactic_Fixture::SetUp();
        tactics->Initialize_Terrain_Tactics();
    }
    // Runs one frame of tactics, then lets the unit finish its orders.
    void Frame(Driven_Unit *u)
    {
        tactics->Simulate(0.1);
        u->Run_Orders(1.0);
    }
};

// Radius 2: from 3 units out the unit is called back every frame until it
// is within 1.5, then it decides again (drive or stand).
TEST_F(Patrol_Tactics, TheFreeRangeCallsTheUnitBackWithinThreeQuartersOfItsRadius)
{
    Driven_Unit *u = Unit(2, TACTIC_PATROL);
    EXPECT_EQ(u->GetBrain()->free_range_radius, 2.0f);
    tactics->Submit_Tactical_Unit(u, tactics->FindUnitTacticByName("FreeRange1"), 5.0);
    ASSERT_EQ(Types(u), (std::vector<int>{ORDER_POSITION, ORDER_POSITION}));
    EXPECT_EQ(u->given[0].code, 0);
    EXPECT_EQ(u->given[1].code, 5);
    for (double x : {3.0, 1.9, 1.6}) {
        u->Place(x, 0, 0);
        tactics->Simulate(0.1);
    }
    ASSERT_EQ(u->quick_moves.size(), 3u);
    for (const Vector_3D_Class &goal : u->quick_moves)
        EXPECT_EQ(goal.x, 0.0);
    u->Place(1.4, 0, 0);
    tactics->Simulate(0.1);   // within 1.5: back to deciding
    tactics->Simulate(0.1);
    EXPECT_EQ(u->quick_moves.size(), 3u);
    const TACTICAL_CONTEXT *run = tactics->Find_Context(u);
    ASSERT_NE(run, nullptr);
    if (run->step == 1) {   // driving an arc: steered this frame
        EXPECT_GE(run->value2, -0.5f);
        EXPECT_LE(run->value2, 0.5f);
        EXPECT_EQ(u->steers.back().turn, run->value2);
        EXPECT_GT(u->movement_modes, 0);
    } else {   // standing 1 to 3 s
        EXPECT_EQ(run->step, 3);
        ASSERT_EQ(Types(u, 2), (std::vector<int>{ORDER_STAND, ORDER_NOP}));
        EXPECT_GE(u->given[3].time, 1.0);
        EXPECT_LT(u->given[3].time, 3.0);
    }
}

// Within 128 of its origin a tank always heads off behind-row-wise, never
// to the origin; farther out it goes home.
TEST_F(Patrol_Tactics, TheTankPicksAnOffsetNearHomeAndTheOriginFarAway)
{
    Driven_Unit *u = Unit(9, TACTIC_PATROL);
    u->Place(100, 0, 0);
    tactics->Submit_Tactical_Unit(u, tactics->FindUnitTacticByName("VehiclePatrol1"), 5.0);
    for (int pass = 0; pass < 20; ++pass)
        Frame(u);
    int moves = 0;
    for (size_t i = 0; i + 1 < u->given.size(); ++i) {
        const Given_Order &g = u->given[i];
        if (g.type != ORDER_MOVETO)
            continue;
        ++moves;
        EXPECT_EQ(g.flags, ORDER_FLAG_POINT);
        EXPECT_EQ(g.time, 3.0);
        EXPECT_LT(g.point.z, -55) << "against the third row";
        EXPECT_LE(std::fabs(g.point.x - 100), 64 * std::sin(0.26179935) + 1e-9);
        ASSERT_EQ(u->given[i + 1].type, ORDER_NOP);
        EXPECT_GE(u->given[i + 1].time, 3.0);
        EXPECT_LT(u->given[i + 1].time, 7.0);
    }
    EXPECT_EQ(moves, 10) << "one pass every second frame";
    u->Place(200, 0, 0);
    const size_t before = u->given.size();
    Frame(u);
    Frame(u);
    ASSERT_GT(u->given.size(), before);
    EXPECT_EQ(u->given[before].point.x, 0.0);
    EXPECT_EQ(u->given[before].point.z, 0.0);
}

// Sideways hover passes: the sign flips on every pass, those that go back
// to the origin too.
TEST_F(Patrol_Tactics, TheHoverSideStepAlternatesEvenAcrossReturns)
{
    Driven_Unit *u = Unit(10, TACTIC_PATROL);
    tactics->Submit_Tactical_Unit(u, tactics->FindUnitTacticByName("Pa_t2_c3"), 5.0);
    tactics->Find_Context(u)->limit = 10;
    tactics->Simulate(0.1);   // mode at the stick, posture 0
    ASSERT_EQ(Types(u), (std::vector<int>{ORDER_POSITION, ORDER_POSITION}));
    EXPECT_EQ(u->given[0].code, 5);
    u->Run_Orders(1.0);
    struct pass {
        double at, goal;
        uint32_t flags;
    };
    const pass passes[] = {{0, 32, ORDER_FLAG_POINT | ORDER_FLAG_QUICK_PATH},
                           {500, 0, ORDER_FLAG_POINT},
                           {0, 32, ORDER_FLAG_POINT | ORDER_FLAG_QUICK_PATH},
                           {0, -32, ORDER_FLAG_POINT | ORDER_FLAG_QUICK_PATH}};
    for (const pass &p : passes) {
        u->Place(p.at, 0, 0);
        const size_t before = u->given.size();
        tactics->Simulate(0.1);   // idle: on to the pass
        tactics->Simulate(0.1);
        ASSERT_EQ(Types(u, before), (std::vector<int>{ORDER_MOVETO, ORDER_NOP})) << p.at;
        EXPECT_EQ(u->given[before].point.x, p.goal) << p.at;
        EXPECT_EQ(u->given[before].point.z, p.goal) << p.at;
        EXPECT_EQ(u->given[before].flags, p.flags);
        EXPECT_EQ(u->given[before].time, 5.0);
        EXPECT_EQ(u->given[before + 1].time, 1.0);
        u->Run_Orders(1.0);
    }
}

// The hover look-and-move: turn (near home), move, stand, then a wait of
// 3 to 8 s, last.
TEST_F(Patrol_Tactics, TheHoverWaitComesLastAndLastsThreeToEightSeconds)
{
    Driven_Unit *u = Unit(10, TACTIC_PATROL);
    tactics->Submit_Tactical_Unit(u, tactics->FindUnitTacticByName("Pa_t3_c3"), 5.0);
    tactics->Find_Context(u)->limit = 12;
    Frame(u);
    for (int pass = 0; pass < 10; ++pass) {
        u->Place(pass % 2 ? 500 : 0, 0, 0);
        const size_t before = u->given.size();
        Frame(u);
        Frame(u);
        const std::vector<int> near = {ORDER_TURNTO, ORDER_MOVETO, ORDER_STAND, ORDER_NOP};
        const std::vector<int> far = {ORDER_MOVETO, ORDER_STAND, ORDER_NOP};
        ASSERT_EQ(Types(u, before), pass % 2 ? far : near) << pass;
        const Given_Order &wait = u->given.back();
        EXPECT_GE(wait.time, 3.0);
        EXPECT_LT(wait.time, 8.0);
    }
}

} // namespace
