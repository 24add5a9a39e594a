// The space tactics on a unit with a physics record: the walk from its
// anchor node to the neighbours (never a blocked one), the detach after
// 2.5 s adrift and the pull-back at 1.5 s, the chance detach on a fixed
// seed, the flight tactics' goals (home beyond the leash, the flank point
// along the target's rows), the patrol's draws and push-off, and the
// drone's stop when its timer runs out.
#include <gtest/gtest.h>

#include <cmath>

#include "aisystem/brain/ailib.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/world.h"
#include "models/walkable.h"
#include "tests/aisystem/brain/steered_unit.h"

namespace tactics_space_test {

namespace {

// Gives the walk tests one unit and a three-node graph. SetUp does not attach the graph to the
// brain; a test that needs an anchor calls On_Graph, and one that leaves it out tests a unit with
// no place to walk.
struct Space : Steered_Fixture {
    void SetUp() override
    {
        Steered_Fixture::SetUp();
        unit = Steered(4, TACTIC_PATROL);
        record = unit->Physics();
        // The unit starts in contact, so the walk does not take it for adrift. Tests clear this
        // entry to set it loose.
        record->contact[0] = true;
        // Three nodes in a row 10 apart; 0 and 2 link to 1, 1 to both.
        graph.Node_Count = 3;
        graph.Nodes = new walkable_graph_node_struct[3];
        // The end nodes have a single neighbour, so flagging node 1 leaves them no way out, while
        // the middle node leaves a real choice between two.
        const uint16_t to_middle[] = {1}, to_ends[] = {0, 2};
        for (int i = 0; i < 3; ++i) {
            graph.Nodes[i].Position = Vector_3D_Class(10.0 * i, 0, 0);
            graph.Nodes[i].Index = static_cast<uint16_t>(i);
            if (i == 1)
                graph.Nodes[i].Set_Links(to_ends, 2);
            else
                graph.Nodes[i].Set_Links(to_middle, 1);
        }
    }
    void On_Graph(int node)
    {
        unit->GetBrain()->walk_graph = &graph;
        // Writes the brain's anchor directly instead of letting the tactic find it. The index is
        // not checked, so it must be 0 to 2.
        unit->GetBrain()->last_node = &graph.Nodes[node];
    }
    // The nodes the unit was sent to since the mark (move orders only).
    std::vector<void *> Node_Moves()
    {
        std::vector<void *> out;
        // Reads from the mark and then moves it to the end, so each call returns just the moves
        // given since the last one. The pointers list runs parallel to the given list, so one
        // index serves both.
        for (size_t i = mark; i < unit->given.size(); ++i)
            if (unit->given[i].type == ORDER_MOVETONODE)
                out.push_back(unit->pointers[i]);
        mark = unit->given.size();
        return out;
    }
    void Expect_Detached()
    {
        EXPECT_EQ(unit->GetBrain()->graph_flag, 0);
        EXPECT_EQ(record->freeFlightTime, 1e30);
        EXPECT_EQ(record->velocity.y, 1.0) << "a push along the up axis";
    }
    walkable_graph_struct graph;
    Steered_Unit *unit = nullptr;
    vehicle_new_physics_struct *record = nullptr;
};

TEST_F(Space, TheWalkStartsOnItsAnchorAndGoesOnToANeighbour)
{
    On_Graph(1);
    unit->Place(10, 0, 1);
    Base_Tactical_Class *t = Start(Make_Space_WalkGraph, unit, "GearSpacePatrol1");
    EXPECT_TRUE(t->IsLegal(unit));
    ASSERT_TRUE(Step(t));
    EXPECT_EQ(state.step, 1) << "graph and node known";
    // The first step gives no move to check, so the mark is taken after it and the counts below
    // belong to the second step alone.
    mark = unit->given.size();
    ASSERT_TRUE(Step(t));
    EXPECT_EQ(state.step, 2);
    ASSERT_EQ(unit->given.size() - mark, 2u);
    EXPECT_EQ(unit->given[mark].flags, ORDER_FLAG_FIRE_ENGAGED | ORDER_FLAG_AUTO_REVERSE);
    EXPECT_EQ(unit->given[mark].time, 4.0);
    EXPECT_EQ(unit->given[mark + 1].type, ORDER_NOP);
    EXPECT_EQ(unit->given[mark + 1].time, 5.0);
    std::vector<void *> to = Node_Moves();
    ASSERT_EQ(to.size(), 1u);
    // Both neighbours of node 1 are free and the pick is a draw, so either end is accepted.
    EXPECT_TRUE(to[0] == &graph.Nodes[0] || to[0] == &graph.Nodes[2]);
}

TEST_F(Space, AFarNodeIsWalkedToFirstAndABlockedNeighbourNeverChosen)
{
    On_Graph(0);
    unit->Place(5, 0, 0);   // 5 from its node: walk there first
    Base_Tactical_Class *t = Start(Make_Space_WalkGraph, unit, "GearSpacePatrol1");
    // Skips the opening step, which has to find the graph and node, and goes straight to the
    // choice of a node.
    state.step = 1;
    mark = unit->given.size();
    ASSERT_TRUE(Step(t));
    EXPECT_EQ(Node_Moves(), (std::vector<void *>{&graph.Nodes[0]}));

    // Node 0 links to node 1 alone, so with that one flagged there is no candidate left and the
    // walk falls back on its own node.
    graph.Nodes[1].Flag = true;   // the only neighbour is blocked
    unit->Place(0, 0, 1);
    // The neighbour is drawn at random, so one good result could be luck; twenty passes make a
    // wrong pick show. Resetting the step forces a new choice in each pass.
    for (int i = 0; i < 20; ++i) {
        state.step = 1;
        ASSERT_TRUE(Step(t));
        EXPECT_EQ(Node_Moves(), (std::vector<void *>{&graph.Nodes[0]})) << i;
    }
}

TEST_F(Space, WithoutAnAnchorTheUnitDetaches)
{
    Base_Tactical_Class *t = Start(Make_Space_WalkGraph, unit, "GearSpacePatrol1");
    // On_Graph was not called, so the walk has no anchor. A false return ends the tactic, and
    // because the detach clears graph_flag, IsLegal also refuses to start it again.
    EXPECT_FALSE(Step(t)) << "no walkable object near";
    Expect_Detached();
    EXPECT_FALSE(t->IsLegal(unit)) << "the mark is cleared";
}

TEST_F(Space, AdriftFor2Point5SecondsTheUnitDetachesAndFor1Point5ItIsPulledBack)
{
    On_Graph(1);
    Base_Tactical_Class *t = Start(Make_Space_WalkGraph, unit, "GearSpacePatrol1");
    record->contact[0] = false;
    // At 1.5 s without contact the walk is still legal, but it leaves its normal steps for step 3,
    // the pull-back, which sets a velocity down the up axis.
    record->contactTime = 1.5;
    EXPECT_TRUE(t->IsLegal(unit)) << "adrift for less than 2 s";
    ASSERT_TRUE(Step(t));
    EXPECT_EQ(state.step, 3);
    EXPECT_DOUBLE_EQ(record->velocity.y, -0.5) << "half a unit a second back";
    // Contact returns through the second entry, not the one set in SetUp, so either of the two
    // ends the pull-back. The velocity is zeroed and the walk begins again from step 0.
    record->contact[1] = true;
    ASSERT_TRUE(Step(t));
    EXPECT_EQ(record->velocity.y, 0);
    EXPECT_EQ(state.step, 0);

    record->contact[1] = false;
    // Past 2 s both checks must refuse: IsLegal so that the walk is not chosen again, and Step so
    // that a walk already under way ends and detaches.
    record->contactTime = 2.5;
    EXPECT_FALSE(t->IsLegal(unit)) << "no contact for over 2 s";
    EXPECT_FALSE(Step(t));
    Expect_Detached();
}

TEST_F(Space, AFrameDetachesByChanceOnlyAtTheEndOfAnInterval)
{
    // With the fixed seed: tries every 9 half-second steps (just over 4 s).
    On_Graph(1);
    unit->Place(10, 0, 0);
    // The same maker and unit serve both halves of this test. What differs is the row name, and it
    // decides whether the chance detach applies.
    Base_Tactical_Class *t = Start(Make_Space_WalkGraph, unit, "FrameSpaceCombat1");
    int steps = 0;
    while (Step(t, 0.5)) {
        unit->Run_Orders(0.5);
        // Stops the loop if the seed never draws a detach, so the test fails instead of hanging.
        ASSERT_LT(++steps, 900);
    }
    // The step that detaches returns false and is not counted, hence the added one. With 8 good
    // steps the detach falls on the ninth, and (8 + 1) % 9 is 0.
    EXPECT_EQ((steps + 1) % 9, 0) << steps;
    Expect_Detached();

    // A gear's walk never detaches by chance.
    record->velocity = Vector_3D_Class(0, 0, 0);
    // The detach above cleared the mark, so the unit has to be put back on the graph before it can
    // walk again.
    unit->GetBrain()->graph_flag = 1;
    t = Start(Make_Space_WalkGraph, unit, "GearSpaceCombat1");
    // 400 steps of half a second cover 44 full intervals of 9 steps, which gives a chance detach
    // ample room to show up.
    for (int i = 0; i < 400; ++i) {
        ASSERT_TRUE(Step(t, 0.5)) << i;
        unit->Run_Orders(0.5);
    }
}

TEST_F(Space, TheDetachStepIsSharedAndNeedsARecord)
{
    // Called with no tactic running: the detach needs just the unit and its brain.
    Space_ExecuteDetach(unit, unit->GetBrain());
    Expect_Detached();
    // This unit is given no physics record. The detach must then leave the brain alone too, or the
    // unit would be marked as free with nothing to carry its flight.
    Steered_Unit *bare = Steered(4, TACTIC_PATROL);
    Space_ExecuteDetach(bare, bare->GetBrain());
    EXPECT_EQ(bare->GetBrain()->graph_flag, 1);
}

TEST_F(Space, RandomRangeValNeverFallsBetweenItsBounds)
{
    int positive = 0, negative = 0;
    for (int i = 0; i < 2000; ++i) {
        // The two ranges are not mirror images: positive draws lie between 96 and 160, the others
        // between -96 and -32. Nothing lands within 32 of zero, so an offset made from this value
        // keeps its distance.
        const float v = Space_RandomRangeVal(32, 128);
        if (v > 0) {
            ++positive;
            ASSERT_GT(v, 96.0f);
            ASSERT_LT(v, 160.0f);
        } else {
            ++negative;
            ASSERT_LE(v, -32.0f);
            ASSERT_GE(v, -96.0f);
        }
    }
    // Both signs must turn up, or the bounds of one branch would pass without being tested.
    EXPECT_GT(positive, 0);
    EXPECT_GT(negative, 0);
}

// A free unit with a target in sight and range, 10 above its origin.
struct Flight : Space {
    void SetUp() override
    {
        // Must come first, since it creates the unit and the record that the lines below change.
        Space::SetUp();
        record->contact[0] = false;
        unit->GetBrain()->graph_flag = 0;
        unit->GetBrain()->engagement_mode = TACTIC_COMBAT;
        unit->Place(0, 10, 0);
        // The target stands at (100, 50, 0) while target_point is (90, 40, 5). The two differ so
        // that a goal shows which one it was taken from.
        target = Steered(1, TACTIC_COMBAT);
        target->Place(100, 50, 0);
        CBrainContext *c = unit->GetBrain();
        c->weapons_target = target;
        c->target_bits = CONTACT_VISIBLE;
        c->target_in_weapon_range = 1;
        c->target_point = Vector_3D_Class(90, 40, 5);
    }
    Steered_Unit *target = nullptr;
};

TEST_F(Flight, FrontalFlanksAlongTheTargetsUpAxis)
{
    Base_Tactical_Class *t = Start(Make_Space_Flank, unit, "Frontal");
    EXPECT_TRUE(t->IsLegal(unit));
    mark = unit->given.size();
    ASSERT_TRUE(Step(t));
    // Starting a flight leaves the same free flight time on the record as a detach does.
    EXPECT_EQ(record->freeFlightTime, 1e30);
    ASSERT_EQ(unit->given.size() - mark, 2u);
    EXPECT_EQ(unit->given[mark].type, ORDER_SPACE_MOVETO);
    EXPECT_EQ(unit->given[mark].flags, ORDER_FLAG_FRAME | ORDER_FLAG_FIRE_ENGAGED);
    EXPECT_EQ(unit->given[mark].time, 4.0);
    const Matrix_3D_Class &goal = unit->frames[mark];
    // The target is not rotated, so its up axis is y: x and z stay its own and the draw goes to y
    // alone. A draw of 40 puts the goal at (100, 90, 0).
    EXPECT_NEAR(goal.p[0], 100, 1e-9);
    EXPECT_NEAR(goal.p[2], 0, 1e-9);
    EXPECT_GE(goal.p[1] - 50, 32);
    EXPECT_LT(goal.p[1] - 50, 96);
    // This is the y part of the goal's back axis. Back pointing up means that the front points
    // down, and the target is below.
    EXPECT_NEAR(goal.m[2][1], 1, 0.05) << "facing down at the target (the library's quick unit vectors)";
    EXPECT_EQ(unit->given[mark + 1].type, ORDER_SPACE_TRACK);
    EXPECT_EQ(unit->given[mark + 1].flags, ORDER_FLAG_UNIT | ORDER_FLAG_FIRE_ENGAGED);
    EXPECT_GE(unit->given[mark + 1].time, 3.0);
    EXPECT_LT(unit->given[mark + 1].time, 6.0);
    EXPECT_EQ(unit->pointers[mark + 1], target);
}

TEST_F(Flight, AFlankerBeyondTheLeashFliesHomeUnlessASquadmate)
{
    unit->Place(300, 10, 0);
    Base_Tactical_Class *t = Start(Make_Space_Flank, unit, "GearSpaceFlank1");
    mark = unit->given.size();
    ASSERT_TRUE(Step(t));
    EXPECT_EQ(unit->frames[mark].Position().x, 0) << "to the origin";
    EXPECT_EQ(unit->frames[mark].Position().y, 0);

    // Lifts the leash for the same unit at the same place. The step is set back to 0 so that the
    // tactic chooses a goal again.
    unit->GetBrain()->flags |= BRAIN_FLAG_SQUADMATE;
    state.step = 0;
    mark = unit->given.size();
    ASSERT_TRUE(Step(t));
    // r (32 to 96) times the length of (0.2, 0.8, -0.2) from the target.
    Vector_3D_Class p = unit->frames[mark].Position(), centre(100, 50, 0);
    // The vector's length is the root of 0.04 + 0.64 + 0.04, about 0.8485. Times 32 that is 27.15
    // and times 96 it is 81.46, so the limits leave a little room for rounding.
    EXPECT_GT(AILIB_true_distance(p, centre), 27.1);
    EXPECT_LT(AILIB_true_distance(p, centre), 81.5);

    // Out of sight: to the last known place.
    unit->GetBrain()->target_bits = 0;
    state.step = 0;
    mark = unit->given.size();
    ASSERT_TRUE(Step(t));
    EXPECT_EQ(unit->frames[mark].Position().x, 90);
    EXPECT_EQ(unit->frames[mark].Position().z, 5);
}

TEST_F(Flight, APatrolThatTouchesASurfaceIsPushedOffAndKeepsNoOrders)
{
    Base_Tactical_Class *t = Start(Make_Space_Patrol, unit, "GearSpacePatrol2");
    unit->Run_Orders(0.1);
    ASSERT_TRUE(Step(t));
    EXPECT_EQ(unit->Queued(), 2) << "a goal and a wait";
    // The goal and the wait are the last two orders, so the goal's frame is the second from the
    // end.
    const Vector_3D_Class goal = unit->frames[unit->frames.size() - 2].Position();
    // The unit is at (0, 10, 0), so 10 comes off y to leave the bare offset. Each axis has to fall
    // in one of the two ranges that Space_RandomRangeVal(32, 128) gives.
    for (double offset : {goal.x, goal.y - 10, goal.z})
        EXPECT_TRUE((offset > 96 && offset < 160) || (offset <= -32 && offset >= -96)) << offset;

    // A touch empties the queue, so an old goal cannot drive the unit back into the surface. Step
    // still returns true, so the patrol goes on.
    record->contact[0] = true;
    ASSERT_TRUE(Step(t));
    EXPECT_EQ(unit->Queued(), 0);
    EXPECT_DOUBLE_EQ(record->velocity.y, 3.0);
}

TEST_F(Flight, APursuitIsOneChase)
{
    // The brain's own time after combat becomes the length of the wait that follows the move.
    unit->GetBrain()->post_combat_time = 6;
    Base_Tactical_Class *t = Start(Make_Space_Pursue, unit, "GearSpacePost2");
    mark = unit->given.size();
    ASSERT_TRUE(Step(t));
    ASSERT_EQ(unit->given.size() - mark, 2u);
    EXPECT_EQ(unit->given[mark].flags, ORDER_FLAG_POINT | ORDER_FLAG_FIRE_ENGAGED);
    EXPECT_EQ(unit->given[mark].point.x, 90);
    EXPECT_EQ(unit->given[mark + 1].time, 6.0);
    EXPECT_TRUE(Step(t)) << "busy";
    unit->Run_Orders(1.0);
    EXPECT_FALSE(Step(t));
}

TEST_F(Flight, ADroneWhoseTimerRunsOutStopsDeadAndHeadsBack)
{
    unit->GetBrain()->origin = Vector_3D_Class(0, 10, 0);
    Base_Tactical_Class *t = Start(Make_Space_DroneAttack, unit, "DroneAttack1");
    EXPECT_EQ(unit->GetBrain()->graph_flag, 0);
    ASSERT_TRUE(Step(t));
    EXPECT_EQ(state.step, 1);
    // The timer is drawn from 1 up to 4 s. The 0.5 s step below can therefore never use it up, and
    // the 5 s step always does, whatever the draw.
    EXPECT_GE(state.value1, 1.0f);
    EXPECT_LT(state.value1, 4.0f);
    unit->Place(0, 10, 40);   // far from its goal
    // Gives x and z a speed, so that the zeros checked after the timer runs out prove a stop.
    record->velocity = Vector_3D_Class(5, 0, 5);
    ASSERT_TRUE(Step(t, 0.5));
    ASSERT_EQ(unit->quick_moves2.size(), 1u) << "out towards its goal";
    ASSERT_TRUE(Step(t, 5.0));
    EXPECT_EQ(state.step, 2);
    EXPECT_EQ(record->velocity.x, 0);
    EXPECT_EQ(record->velocity.z, 0);
    ASSERT_TRUE(Step(t, 0.1));
    ASSERT_EQ(unit->quick_moves2.size(), 2u);
    EXPECT_EQ(unit->quick_moves2.back().z, 0) << "back to its anchor";
    // Four calls to Step have been made by now, one shot in each, the stopping step included.
    EXPECT_EQ(unit->fired, 4) << "engaged: firing every frame";
}

TEST_F(Flight, TurnAndShootTurnsFirstThenTracks)
{
    Base_Tactical_Class *t = Start(Make_Space_TurnAndShoot, unit, "GearSpaceCombat2");
    // With no rotation the unit faces along minus z, so a target at z -50 needs no turn and is
    // tracked at once. At z 50 it is behind, and the turn has to come first.
    target->Place(0, 10, -50);   // ahead: the unit's back axis points away from it
    mark = unit->given.size();
    ASSERT_TRUE(Step(t));
    EXPECT_EQ(unit->given.back().type, ORDER_SPACE_TRACK);
    unit->Run_Orders(1.0);
    ASSERT_TRUE(Step(t));
    target->Place(0, 10, 50);   // behind
    ASSERT_TRUE(Step(t));
    EXPECT_EQ(unit->given.back().type, ORDER_SPACE_TURNTO);
    EXPECT_EQ(unit->given.back().point.z, 50);
}

TEST_F(Flight, TheDuelsTrackTheirTargetWithTheirWeaponChosen)
{
    unit->Arm(WEAPON_KIND_RANGED, 10, 2, 50);
    Base_Tactical_Class *t = Start(Make_Space1_Combat1, unit, "GearSpaceCombat1");
    mark = unit->given.size();
    ASSERT_TRUE(Step(t));
    // Since_Mark also moves the mark, which is why a second call after a step without orders comes
    // back empty.
    std::vector<Given_Order> duel = Since_Mark(unit);
    ASSERT_EQ(duel.size(), 2u);
    EXPECT_EQ(duel[0].type, ORDER_CHGWPN);
    EXPECT_EQ(duel[0].code, 0) << "the first rack slot";
    EXPECT_EQ(duel[1].type, ORDER_SPACE_TRACK);
    EXPECT_EQ(duel[1].flags, ORDER_FLAG_UNIT | ORDER_FLAG_FIRE_ENGAGED);
    EXPECT_EQ(duel[1].time, 4.0);
    // The qualified name calls the base version directly and passes by whatever override the stub
    // may have.
    target->Ref_Class::InstantDeath();
    unit->Run_Orders(0.1);
    ASSERT_TRUE(Step(t)) << "no living target: it waits";
    EXPECT_TRUE(Since_Mark(unit).empty());

    t = Start(Make_Space1_Class3, unit);
    Since_Mark(unit);
    ASSERT_TRUE(Step(t));
    std::vector<Given_Order> track = Since_Mark(unit);
    ASSERT_EQ(track.size(), 1u);
    EXPECT_EQ(track[0].flags, ORDER_FLAG_FIRE_ENGAGED);
    EXPECT_EQ(track[0].time, 5.0);
    // A step number this tactic has no case for ends it.
    state.step = 7;
    EXPECT_FALSE(Step(t));
}

TEST_F(Flight, TheShuttleTurnsAQuarterAndReversesEvery2Seconds)
{
    Base_Tactical_Class *t = Start(Make_Space_BackForth, unit);
    std::vector<double> speeds;
    // Three seconds are enough for the first run and one reversal at 2 s, but too short for a
    // second one at 4 s.
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(Step(t, 0.1));
        // Notes a speed when it differs from the last one, so the list holds the changes and not
        // one entry a frame.
        if (state.step == 1 && (speeds.empty() || speeds.back() != record->velocity.z))
            speeds.push_back(record->velocity.z);
    }
    EXPECT_EQ(speeds, (std::vector<double>{-2, 2}));
    ASSERT_EQ(unit->turns_given.size(), 2u);
    // EXPECT_DOUBLE_EQ allows only a few units in the last place, so the literal must match the
    // tactic's own constant, which differs from half of pi in the ninth decimal.
    EXPECT_DOUBLE_EQ(unit->turns_given[0], 1.570796325);
}

TEST_F(Flight, TheLandingTestAlternatesBehindThePlayerAndHome)
{
    Global_User_Entity = target;
    // Three different numbers, so that a mixed-up axis would show. The approach point's height
    // below comes from 6 + 8 = 14.
    unit->GetBrain()->home_frame = Matrix_3D_Class(0, 0, 0, Vector_3D_Class(5, 6, 7));
    Base_Tactical_Class *t = Start(Make_Space1_TestLand, unit);
    Since_Mark(unit);
    ASSERT_TRUE(Step(t));
    std::vector<Given_Order> behind = Since_Mark(unit);
    ASSERT_EQ(behind.size(), 1u);
    EXPECT_EQ(behind[0].flags, ORDER_FLAG_POINT);
    EXPECT_EQ(behind[0].point.z, -8) << "8 ahead of the player's back axis";
    unit->Run_Orders(0.1);
    // The orders are read after both steps: together they give the approach, the landing and the
    // wait.
    ASSERT_TRUE(Step(t));
    ASSERT_TRUE(Step(t));
    std::vector<Given_Order> home = Since_Mark(unit);
    ASSERT_EQ(home.size(), 3u);
    EXPECT_EQ(home[0].point.y, 14) << "8 above the home frame";
    EXPECT_EQ(home[1].type, ORDER_SPACE_LAND);
    EXPECT_EQ(home[1].flags, ORDER_FLAG_LAND_HOME);
    EXPECT_EQ(home[2].type, ORDER_NOP);
    Global_User_Entity = nullptr;
}

TEST_F(Flight, TheSpaceBuildsMakeTheirRows)
{
    tactics->Initialize_Space_Tactics();
    for (const char *name : {"GearSpaceCombat1", "GearSpaceFlank1", "GearSpacePost2", "GearSpacePatrol2",
                             "FrameSpacePatrol1", "InfanterySpaceCombat1", "DroneAttack1", "Frontal", "FlankLeft2"})
        EXPECT_NE(tactics->FindUnitTacticByName(name), nullptr) << name;
    // This build replaces the one before it. GearSpaceCombat1 and FrameSpaceCombat1 are in both,
    // while InfanterySpaceCombat2 can come from this one alone.
    tactics->Initialize_Vededera_Tactics();
    for (const char *name : {"GearSpaceCombat1", "GearSpaceCombat2", "FrameSpaceCombat1", "InfanterySpaceCombat2"})
        EXPECT_NE(tactics->FindUnitTacticByName(name), nullptr) << name;
}

} // namespace

} // namespace tactics_space_test
