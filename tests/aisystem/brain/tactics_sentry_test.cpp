// The sideways stroll, the sentry and the aircraft patrol: their step
// machines on a unit that records its orders and its steering.
#include <gtest/gtest.h>

#include "tests/aisystem/brain/tactic_fixture.h"

namespace {

using Sentry_Tactics = Tactic_Fixture;

// Goal x of each pass, with the unit placed at `at` first; the sign flips
// on every pass, the pass back to the origin too.
TEST_F(Sentry_Tactics, TheStrollAlternatesSidesAndComesBackFromAfar)
{
    Driven_Unit *u = Unit(2, TACTIC_PATROL);
    Base_Tactical_Class *stroll = Own(Make_Patrol1_Class1("Stroll"), TACTIC_PATROL);
    ASSERT_TRUE(tactics->Submit_Tactical_Unit(u, stroll, 5.0));
    struct pass {
        double at, goal;
    };
    const pass passes[] = {{0, 45}, {0, -45}, {100, 0}, {10, -35}, {10, 55}};
    for (const pass &p : passes) {
        u->Place(p.at, 0, 0);
        const size_t before = u->given.size();
        tactics->Simulate(0.1);   // idle: on to the stroll
        tactics->Simulate(0.1);   // the stroll's orders
        ASSERT_EQ(Types(u, before), (std::vector<int>{ORDER_MOVETO, ORDER_NOP})) << p.at;
        const Given_Order &move = u->given[before], &wait = u->given[before + 1];
        EXPECT_DOUBLE_EQ(move.point.x, p.goal) << p.at;
        EXPECT_EQ(move.flags, ORDER_FLAG_POINT | ORDER_FLAG_QUICK_PATH);
        EXPECT_EQ(move.time, 5.0);
        EXPECT_EQ(wait.flags, ORDER_FLAG_POINT | ORDER_FLAG_QUICK_PATH);
        EXPECT_EQ(wait.time, 1.0);
        tactics->Simulate(0.1);   // busy: nothing new
        EXPECT_EQ(u->given.size(), before + 2);
        u->Run_Orders(1.0);
    }
    EXPECT_TRUE(Running(u)) << "never ends by itself";
}

TEST_F(Sentry_Tactics, TheSentryLooksToOneSideThenTheOther)
{
    Driven_Unit *u = Unit(2, TACTIC_PATROL);
    u->Place(5, 0, 5);
    Base_Tactical_Class *sentry = Own(Make_Patrol1_Class2("Sentry"), TACTIC_PATROL);
    tactics->Submit_Tactical_Unit(u, sentry, 5.0);
    const double looks[] = {55, -45, 55};
    for (double x : looks) {
        const size_t before = u->given.size();
        tactics->Simulate(0.1);
        ASSERT_EQ(Types(u, before), (std::vector<int>{ORDER_TURNTO, ORDER_NOP}));
        EXPECT_DOUBLE_EQ(u->given[before].point.x, x);
        EXPECT_DOUBLE_EQ(u->given[before].point.z, 5);
        EXPECT_EQ(u->given[before].flags, 0u);
        EXPECT_EQ(u->given[before].time, 5.0);
        EXPECT_EQ(u->given[before + 1].time, 3.0);
        tactics->Simulate(0.1);   // still busy
        EXPECT_EQ(u->given.size(), before + 2);
        u->Run_Orders(1.0);
        tactics->Simulate(0.1);   // idle: the next side
    }
    EXPECT_TRUE(Running(u));
    // Out of its category it stops like any tactic.
    u->GetBrain()->engagement_mode = TACTIC_COMBAT;
    tactics->Simulate(0.1);
    EXPECT_FALSE(Running(u));
}

// An aircraft beyond 300 units turns with full input at 0.8 towards home;
// within 64 it cruises 8-second legs with a gentle turn.
TEST_F(Sentry_Tactics, TheAircraftTurnsHardForHomeAndCruisesInLegs)
{
    tactics->Initialize_Terrain_Tactics();
    Base_Tactical_Class *plane = tactics->Best_Unit_Tactic(Unit(7, TACTIC_PATROL), 7, TACTIC_PATROL);
    ASSERT_STREQ(plane->Name, "PlanePatrol1");
    struct away {
        double x;
        float turn;
    };
    for (const away &a : {away{301, 1.0f}, away{-301, -1.0f}}) {
        Driven_Unit *u = Unit(7, TACTIC_PATROL);
        u->Place(a.x, 0, 0);
        tactics->Submit_Tactical_Unit(u, plane, 5.0);
        EXPECT_EQ(u->altitude, 48.0);
        u->steers.clear();   // the purge's stop
        tactics->Simulate(0.1);   // decide: too far
        tactics->Simulate(0.1);
        ASSERT_EQ(u->steers.size(), 3u);
        EXPECT_EQ(u->steers[0].turn, 0.0f);
        EXPECT_EQ(u->steers[1].throttle, 0.0f) << "each frame starts with no input";
        EXPECT_EQ(u->steers[2].turn, a.turn) << a.x;
        EXPECT_EQ(u->steers[2].throttle, 0.8f);
        EXPECT_TRUE(u->given.empty()) << "flown, not ordered";
    }
    // At 300 exactly it cruises: one leg of 8 s at 1 s a frame steers 8 times.
    Driven_Unit *u = Unit(7, TACTIC_PATROL);
    u->Place(300, 0, 0);
    tactics->Submit_Tactical_Unit(u, plane, 5.0);
    tactics->Simulate(1.0);
    const TACTICAL_CONTEXT *run = tactics->Find_Context(u);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->step, 2);
    EXPECT_EQ(run->value1, 8.0f);
    const float turn = run->value2;
    EXPECT_GE(turn, -0.5f);
    EXPECT_LE(turn, 0.5f);
    u->steers.clear();
    for (int frame = 0; frame < 9; ++frame)
        tactics->Simulate(1.0);
    int legs = 0;
    for (const Driven_Unit::Steer &s : u->steers)
        if (s.throttle == 0.8f) {
            EXPECT_EQ(s.turn, turn);
            ++legs;
        }
    EXPECT_EQ(legs, 8);
    EXPECT_EQ(run->step, 0) << "the leg is over: decide again";
    // From 301 back home: full turn until within 64, then cruising again.
    u->Place(301, 0, 0);
    tactics->Simulate(1.0);
    EXPECT_EQ(run->step, 1);
    u->Place(63, 0, 0);
    tactics->Simulate(1.0);
    EXPECT_EQ(run->step, 0);
    tactics->Simulate(1.0);
    EXPECT_EQ(run->step, 2);
}

} // namespace
