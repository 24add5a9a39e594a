// After combat and in support: the pursuit, the hold-ground wait, the
// squad's regroup and the support wait on a unit that records its orders;
// and the registry rows that hand them out.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <typeinfo>

#include "tests/aisystem/brain/tactic_fixture.h"

namespace {

using Post_Tactics = Tactic_Fixture;

// Every row naming one of these classes makes an object of that class.
TEST_F(Post_Tactics, TheRowsOfTheseFamiliesMakeTheirClasses)
{
    // These strings are compared with the rows' class_name and also looked for in the C++ type
    // name, so renaming a class means changing its entry here and in the tables.
    const char *built[] = {"PostEngage1_Class3", "PostEngage_HoldGround", "Terrestrial_Aircraft_Patrol1"};
    int rows = 0;
    // Three builds times three kinds of row give nine tables, and the total below is taken over
    // all nine.
    for (int build : {TACTIC_BUILD_TERRAIN, TACTIC_BUILD_SPACE, TACTIC_BUILD_VEDEDERA})
        for (int kind : {ROWS_UNIT, ROWS_SPECIAL, ROWS_DEFAULT}) {
            size_t count = 0;
            const tactic_row_struct *table = Tactic_Table(build, kind, &count);
            for (size_t i = 0; i < count; ++i)
                for (const char *name : built) {
                    if (strcmp(table[i].class_name, name) != 0)
                        continue;
                    ++rows;
                    // This has to be an ASSERT, because the next statement calls through the
                    // pointer.
                    ASSERT_NE(table[i].make, nullptr) << table[i].name;
                    Base_Tactical_Class *t = table[i].make(table[i].name);
                    // typeid needs the dereferenced object to report the class that was really
                    // made; the pointer itself would give the base type. The text of the name is
                    // up to the compiler and may carry extra characters, hence a substring search
                    // and not an equality.
                    EXPECT_NE(std::string(typeid(*t).name()).find(name), std::string::npos) << table[i].name;
                    EXPECT_STREQ(t->Name, table[i].name);
                    // The object was made here straight from the row and not through the registry,
                    // so the test lets go of it itself.
                    t->Release();
                }
        }
    // The total also guards the loops: if no row matched, none of the checks inside would run and
    // the test would pass without testing anything. Adding or removing a row of these classes
    // changes the number.
    EXPECT_EQ(rows, 10) << "seven pursuits, the chase, the hold-ground default and the aircraft patrol";
}

// Who gets what once the terrain build is registered.
TEST_F(Post_Tactics, TheTerrainBuildHandsOutThePursuits)
{
    tactics->Initialize_Terrain_Tactics();
    struct want {
        int unit_class, category;
        const char *name;
    };
    // Each entry is unit class, category and expected name. Class 11 gets the hold-ground default
    // where the others in category 2 get a pursuit, and the aircraft is asked for in category 0.
    const want wants[] = {{2, 2, "GearPursue1"},   {10, 2, "HoverPursue1"},        {3, 2, "InfantryPursue1"},
                          {5, 2, "MountPursue1"},  {4, 2, "FramePursue1"},         {6, 2, "ChickenWalkerPursue1"},
                          {9, 2, "JeepPursue"},    {11, 2, "DefaultHoldGround"},   {7, 0, "PlanePatrol1"}};
    for (const want &w : wants) {
        Driven_Unit *u = Unit(w.unit_class, w.category);
        EXPECT_STREQ(tactics->Best_Unit_Tactic(u, w.unit_class, w.category)->Name, w.name) << w.unit_class;
    }
    Base_Tactical_Class *chase = tactics->FindUnitTacticByName("ChaseEnemy");
    ASSERT_NE(chase, nullptr);
    EXPECT_TRUE(chase->legal_patrol && chase->legal_pursue);
    EXPECT_FALSE(chase->legal_combat);
    Base_Tactical_Class *hold = tactics->FindUnitTacticByName("DefaultHoldGround");
    EXPECT_TRUE(hold->IsOperationValid(TACTIC_PURSUE));
    EXPECT_FALSE(hold->IsOperationValid(TACTIC_PATROL));
}

// Mode 5 at the stick and posture 0, then move-stand-wait cycles to the
// latest known position until the pursuit time has run out.
TEST_F(Post_Tactics, ThePursuerChasesTheLatestKnownPositionUntilTimeRunsOut)
{
    tactics->Initialize_Terrain_Tactics();
    Driven_Unit *u = Unit(2, TACTIC_PURSUE);
    CBrainContext *c = u->GetBrain();
    c->target_point = Vector_3D_Class(100, 0, 50);
    c->post_combat_time = 5;
    tactics->Submit_Tactical_Unit(u, tactics->FindUnitTacticByName("GearPursue1"), 5.0);
    // Both posture orders come from the submission itself, before any frame has run.
    ASSERT_EQ(Types(u), (std::vector<int>{ORDER_POSITION, ORDER_POSITION}));
    EXPECT_EQ(u->given[0].code, 5);
    EXPECT_EQ(u->given[0].speed, c->GetStick());
    EXPECT_EQ(u->given[1].code, 0);
    // The target moves from 100 to 140 between the cycles, so the second move shows that the
    // position is read again for each cycle and not kept from the start.
    for (double x : {100.0, 140.0}) {
        const size_t before = u->given.size();
        c->target_point.x = x;
        tactics->Simulate(0.1);
        ASSERT_EQ(Types(u, before), (std::vector<int>{ORDER_MOVETO, ORDER_STAND, ORDER_NOP}));
        EXPECT_EQ(u->given[before].point.x, x);
        EXPECT_EQ(u->given[before].flags, ORDER_FLAG_POINT);
        EXPECT_EQ(u->given[before].time, 0.0);
        EXPECT_EQ(u->given[before + 2].time, 3.0);
        tactics->Simulate(0.1);   // busy
        EXPECT_EQ(u->given.size(), before + 3);
        u->Run_Orders(1.0);
        // This frame only takes the tactic back to the start of its cycle. The new orders come
        // with the next Simulate, which is why the next round takes its count of orders first and
        // then finds exactly three more.
        tactics->Simulate(0.1);   // idle with time left: go again
        EXPECT_TRUE(Running(u));
    }
    // The time is looked at when a cycle ends, not when it begins. One more move, stand and wait
    // is therefore given with -0.1 s left, and the pursuit stops once those orders are done.
    c->post_combat_time = -0.1f;
    tactics->Simulate(0.1);
    u->Run_Orders(1.0);
    tactics->Simulate(0.1);
    EXPECT_FALSE(Running(u));
}

TEST_F(Post_Tactics, APursuerWithoutTimeStopsAfterOneCycle)
{
    tactics->Initialize_Terrain_Tactics();
    Driven_Unit *u = Unit(9, TACTIC_PURSUE);
    u->GetBrain()->post_combat_time = -1;
    tactics->Submit_Tactical_Unit(u, tactics->FindUnitTacticByName("JeepPursue"), 5.0);
    // The limit of 10 frames turns a pursuit that fails to stop into a failed check instead of an
    // endless loop.
    for (int frame = 0; frame < 10 && Running(u); ++frame) {
        tactics->Simulate(0.1);
        u->Run_Orders(1.0);
    }
    EXPECT_FALSE(Running(u));
    // The first two orders are the posture pair from the submission, so the comparison starts at
    // index 2.
    EXPECT_EQ(Types(u, 2), (std::vector<int>{ORDER_MOVETO, ORDER_STAND, ORDER_NOP}));
}

// Holding ground with 0.5 s: the wait is queued with 0.5 s, the pursuit
// time held at 2 while the orders run, and cleared when they are done.
TEST_F(Post_Tactics, HoldingGroundKeepsThePursuitAliveUntilTheWaitIsOver)
{
    tactics->Initialize_Terrain_Tactics();
    Driven_Unit *u = Unit(11, TACTIC_PURSUE);
    CBrainContext *c = u->GetBrain();
    // The high digit is the mode and the low digit the posture. Starting from mode 3 and posture 2
    // makes sure that both are replaced: 0x32 becomes 0x50.
    c->posture = 0x32;
    c->target_point = Vector_3D_Class(-20, 0, 30);
    c->post_combat_time = 0.5f;
    tactics->Submit_Tactical_Unit(u, tactics->FindUnitTacticByName("DefaultHoldGround"), 5.0);
    EXPECT_EQ(c->posture, 0x50) << "mode 5, posture 0, set directly";
    EXPECT_TRUE(u->given.empty());
    tactics->Simulate(0.1);
    ASSERT_EQ(Types(u), (std::vector<int>{ORDER_TURNTO, ORDER_STAND, ORDER_NOP}));
    EXPECT_EQ(u->given[0].flags, ORDER_FLAG_POINT);
    EXPECT_EQ(u->given[0].point.x, -20);
    EXPECT_EQ(u->given[0].point.z, 30);
    // The wait takes the pursuit time as it stands when the orders are queued, before the next
    // frame raises it to 2.
    EXPECT_EQ(u->given[2].time, 0.5f);
    tactics->Simulate(0.1);
    // While the orders run, 2 is a floor: 0.5 is lifted to 2, and the 3 set next is left alone.
    // Without it the pursuit time could run out before the wait does.
    EXPECT_EQ(c->post_combat_time, 2.0f);
    c->post_combat_time = 3.0f;   // higher stays
    tactics->Simulate(0.1);
    EXPECT_EQ(c->post_combat_time, 3.0f);
    u->Run_Orders(1.0);
    tactics->Simulate(0.1);
    EXPECT_FALSE(Running(u));
    EXPECT_EQ(c->post_combat_time, 0.0f);
}

TEST_F(Post_Tactics, HoldingGroundEndsWhenEngagedAgain)
{
    tactics->Initialize_Terrain_Tactics();
    Driven_Unit *u = Unit(11, TACTIC_PURSUE);
    CBrainContext *c = u->GetBrain();
    c->post_combat_time = 4;
    tactics->Submit_Tactical_Unit(u, tactics->FindUnitTacticByName("DefaultHoldGround"), 5.0);
    tactics->Simulate(0.1);
    tactics->Simulate(0.1);
    ASSERT_TRUE(Running(u));
    // The orders have not been run, so the tactic ends here because of the new mode and not
    // because the unit is idle. The remaining 4 s must be cleared on this way out too.
    c->engagement_mode = ENGAGEMENT_COMBAT;
    tactics->Simulate(0.1);
    EXPECT_FALSE(Running(u));
    EXPECT_EQ(c->post_combat_time, 0.0f);
}

TEST_F(Post_Tactics, TheSquadRegroupsOnceAndHolds)
{
    Driven_Unit *u = Unit(2, TACTIC_PURSUE);
    tactics->Submit_Tactical_Unit(u, Own(Make_PostEngage1_Squad("Regroup"), TACTIC_PURSUE), 5.0);
    EXPECT_TRUE(tactics->Find_Context(u)->flag1);
    // The unit is idle after each of the five frames, yet the list stays at two orders: the
    // regroup is given once and the tactic then keeps running without repeating it.
    for (int frame = 0; frame < 5; ++frame) {
        tactics->Simulate(0.1);
        u->Run_Orders(1.0);
    }
    ASSERT_EQ(Types(u), (std::vector<int>{ORDER_POSITION, ORDER_SYNC}));
    EXPECT_EQ(u->given[0].code, 4);
    EXPECT_EQ(u->given[0].speed, 0.0);
    EXPECT_EQ(u->given[1].code, 4);
    EXPECT_TRUE(Running(u));
}

// A member held by its forward-stick lock is let go as the regroup starts,
// unless it is a walking gear (class 2): infantry, frames and mounts alike.
TEST_F(Post_Tactics, TheRegroupLetsGoOfAHeldMemberButAGear)
{
    const struct {
        int unit_class;
        bool stays_locked;
    } cases[] = {{2, true}, {3, false}, {4, false}, {5, false}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.unit_class);
        Driven_Unit *u = Unit(k.unit_class, TACTIC_PURSUE);
        u->LockForwardStick(true);
        ASSERT_TRUE(u->Stick_Locked());
        tactics->Submit_Tactical_Unit(u, Own(Make_PostEngage1_Squad("Regroup"), TACTIC_PURSUE), 5.0);
        // Checked before the first Simulate, so the lock has to be released by the submission and
        // not by a later step.
        EXPECT_EQ(u->Stick_Locked(), k.stays_locked);
        tactics->Simulate(0.1);
        EXPECT_EQ(Types(u), (std::vector<int>{ORDER_POSITION, ORDER_SYNC}));
    }
}

// One 5 s wait beside a weapons target; none without a target.
TEST_F(Post_Tactics, SupportWaitsOnceBesideItsTarget)
{
    // The three makers must behave alike, so the same checks run on each.
    Base_Tactical_Class *(*makers[])(const char *) = {Make_Support1_Class1, Make_Support1_Class2,
                                                      Make_Support1_Class3};
    for (auto make : makers) {
        Base_Tactical_Class *support = Own(make("Support"), TACTIC_COMBAT);
        Driven_Unit *alone = Unit(2, TACTIC_COMBAT);
        tactics->Submit_Tactical_Unit(alone, support, 5.0);
        tactics->Simulate(0.1);
        // Without a weapons target the tactic ends on its first frame and leaves no order behind.
        EXPECT_FALSE(Running(alone));
        EXPECT_TRUE(alone->given.empty());

        Driven_Unit *u = Unit(2, TACTIC_COMBAT);
        // The first unit now serves as the target; any unit will do, since the test only needs the
        // pointer to be set.
        u->GetBrain()->weapons_target = alone;
        tactics->Submit_Tactical_Unit(u, support, 5.0);
        tactics->Simulate(0.1);
        ASSERT_EQ(Types(u), (std::vector<int>{ORDER_NOP}));
        EXPECT_EQ(u->given[0].time, 5.0);
        tactics->Simulate(0.1);
        EXPECT_TRUE(Running(u)) << "busy";
        u->Run_Orders(1.0);
        tactics->Simulate(0.1);
        EXPECT_FALSE(Running(u));
        // Losing the target ends it at once.
        tactics->Submit_Tactical_Unit(u, support, 5.0);
        // The target goes after the submission but before the next frame, so the step itself has
        // to check for it.
        u->GetBrain()->weapons_target = nullptr;
        tactics->Simulate(0.1);
        EXPECT_FALSE(Running(u));
    }
}

} // namespace
