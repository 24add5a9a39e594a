// The squadmates' follow, defend and guard tactics, run a frame at a time
// on units that record what they are told.
#include <gtest/gtest.h>

#include <memory>

#include "aisystem/squad/squad.h"
#include "dynamics/rigid_body.h"
#include "terrain/terrain.h"
#include "tests/aisystem/brain/tactic_fixture.h"
#include "tests/aisystem/squad/hand_ground.h"

namespace {

// Driven_Unit keeps the steers, quick moves and orders the tests read back. This class adds a
// count of static mode calls, the last target engaged, and a physics record that stays null on the
// plain ground tests.
class Mate_Unit : public Driven_Unit {
public:
    using Driven_Unit::Driven_Unit;
    bool EnterStaticMode() override
    {
        // Counted, not latched, so a test can tell a single stop from one repeated every frame.
        // The true return tells the tactic that the stop was accepted.
        ++static_modes;
        return true;
    }
    // Keeps only the latest target, so a test must set engaged_with back to null before it can
    // show that a later frame engaged no one.
    void ForceEngagement(Entity_Class *other) override { engaged_with = other; }
    vehicle_new_physics_struct *GetVehiclePhysicsModel() override { return physics.get(); }
    int static_modes = 0;
    Entity_Class *engaged_with = nullptr;
    std::unique_ptr<vehicle_new_physics_struct> physics;   // none unless a test gives one
};

// Gives each test a leader and one mate in the same squad on open ground. Mate and Start record
// what they allocate, and TearDown frees it from those lists.
struct Mate_Fixture : Tactic_Fixture {
    void SetUp() override
    {
        // The base set-up has to run first: Mate reads its defcon data from manager, and
        // PathFinder is used on the next line.
        Tactic_Fixture::SetUp();
        PathFinder->SetGround(&ground);
        squads = new Squad_Manager_Class;
        leader = Mate(0);
        squad = squads->Form_Squad(leader);
        squads->Add_Squad(squad);
        mate = Mate(0);
        squad->Add_To_Squad(mate, nullptr);
    }
    void TearDown() override
    {
        // The states hold pointers to the units, so they go first, then the squads, then the
        // units, and the base fixture last.
        for (TACTICAL_STATE *s : states)
            delete s;
        squads->Release();
        for (Mate_Unit *u : mates)
            u->Release();
        Tactic_Fixture::TearDown();
    }
    Mate_Unit *Mate(int mode)
    {
        Mate_Unit *u = new Mate_Unit(3);
        u->GetBrain()->ai_control_class = 2;
        u->GetBrain()->engagement_mode = static_cast<int16_t>(mode);
        u->GetBrain()->defcon = manager->Get_Defcon_Data(1);
        mates.push_back(u);
        return u;
    }
    // Runs a tactic's Initialize on a fresh state. The tactic is handed only the state, so the
    // unit must be set in it beforehand.
    TACTICAL_STATE *Start(Base_Tactical_Class *t, Entity_Class *u)
    {
        TACTICAL_STATE *s = new TACTICAL_STATE{};
        s->unit = u;
        states.push_back(s);
        t->Initialize(s);
        return s;
    }
    // Sets x and z only; the height in p[1] stays as it was.
    static void Place(Entity_Class *u, double x, double z)
    {
        u->Get_Transform()->p[0] = x;
        u->Get_Transform()->p[2] = z;
    }
    Hand_Ground ground;
    Squad_Manager_Class *squads = nullptr;
    Squad_Class *squad = nullptr;
    Mate_Unit *leader = nullptr, *mate = nullptr;
    std::vector<Mate_Unit *> mates;
    std::vector<TACTICAL_STATE *> states;
};

}   // namespace

TEST_F(Mate_Fixture, AFollowerOnItsPlaceStopsAndAfterASecondStandsStill)
{
    Base_Tactical_Class *follow = Own(Make_Patrol_SquadMateFollow("SquadMateFollow"), TACTIC_PATROL);
    mate->GetBrain()->home = Vector_3D_Class(3, 0, 0);
    ASSERT_TRUE(follow->IsLegal(mate));
    TACTICAL_STATE *s = Start(follow, mate);
    // Drops any steers made by Initialize, so the zero throttle checked below must come from
    // Update.
    mate->steers.clear();
    EXPECT_TRUE(follow->Update(s, 0.1));
    EXPECT_EQ(s->step, 0);
    EXPECT_TRUE(s->flag1);
    ASSERT_FALSE(mate->steers.empty());
    EXPECT_EQ(mate->steers.back().throttle, 0);
    for (int i = 0; i < 8; ++i)
        follow->Update(s, 0.1);
    // Nine frames of 0.1 add up to 0.9 seconds, still short of the second.
    EXPECT_EQ(mate->static_modes, 0);
    // Brings the total to 1.05, past one second by more than the rounding error of summing 0.1.
    follow->Update(s, 0.15);
    EXPECT_EQ(mate->static_modes, 1);
    EXPECT_TRUE(mate->quick_moves.empty());
}

TEST_F(Mate_Fixture, AFollowerAwayFromItsPlaceWalksStraightThere)
{
    Base_Tactical_Class *follow = Own(Make_Patrol_SquadMateFollow("SquadMateFollow"), TACTIC_PATROL);
    mate->GetBrain()->home = Vector_3D_Class(20, 0, 0);
    TACTICAL_STATE *s = Start(follow, mate);
    follow->Update(s, 0.1);
    EXPECT_EQ(s->step, 0);
    ASSERT_EQ(mate->quick_moves.size(), 1u);
    EXPECT_EQ(mate->quick_moves[0].x, 20);
    EXPECT_EQ(s->point2.x, 20);
}

TEST_F(Mate_Fixture, BehindAWallFarPlansAPathAndNearWaits)
{
    Base_Tactical_Class *follow = Own(Make_Patrol_SquadMateFollow("SquadMateFollow"), TACTIC_PATROL);
    // The box lies across the straight line from the mate to both homes used here, so the direct
    // walk of the test before is closed.
    ground.boxes.push_back(Hand_Box{4, -30, 6, 30});
    mate->GetBrain()->home = Vector_3D_Class(20, 0, 0);
    TACTICAL_STATE *s = Start(follow, mate);
    mate->Run_Orders(0.1);   // idle: no path under way
    const size_t before = mate->given.size();
    follow->Update(s, 0.1);
    // The step tells which way was chosen: 0 for the direct walk or standing in place, 1 for a
    // planned path, 2 for waiting.
    EXPECT_EQ(s->step, 1);
    ASSERT_EQ(mate->given.size(), before + 1);
    EXPECT_EQ(mate->given.back().type, ORDER_MOVETO);
    EXPECT_EQ(mate->given.back().flags, ORDER_FLAG_POINT | ORDER_FLAG_URGENT_PATH | 0x4008u);

    mate->GetBrain()->home = Vector_3D_Class(10, 0, 0);
    // Clears the move order given above, so the shorter distance of 10 is judged without a path
    // still under way.
    mate->PurgeOrders();
    follow->Update(s, 0.1);
    EXPECT_EQ(s->step, 2);
    EXPECT_GE(mate->static_modes, 1);
}

TEST_F(Mate_Fixture, WhenTheLeaderMovesAStandingFollowerSetsOffAtOnce)
{
    Base_Tactical_Class *follow = Own(Make_Patrol_SquadMateFollow("SquadMateFollow"), TACTIC_PATROL);
    mate->GetBrain()->home = Vector_3D_Class(2, 0, 0);
    TACTICAL_STATE *s = Start(follow, mate);
    // Half a second of standing: value1 is counting, but the one-second stop has not come yet.
    for (int i = 0; i < 5; ++i)
        follow->Update(s, 0.1);
    EXPECT_GT(s->value1, 0);
    EXPECT_TRUE(mate->quick_moves.empty());
    squad->ResetPosition(4);
    // The leader must be moved before FollowLeader runs, as that call is what makes the squad
    // report that movement is required.
    Place(leader, 10, 0);
    squad->FollowLeader(0.1);
    ASSERT_TRUE(squad->MovementRequired());
    follow->Update(s, 0.1);
    EXPECT_EQ(s->value1, 0);
    EXPECT_EQ(mate->quick_moves.size(), 1u);
}

TEST_F(Mate_Fixture, AFollowerWithACommandedOrderLetsGo)
{
    Base_Tactical_Class *follow = Own(Make_Patrol_SquadMateFollow("SquadMateFollow"), TACTIC_PATROL);
    TACTICAL_STATE *s = Start(follow, mate);
    // Set after Start, so it is Update that notices the order and gives up the tactic by returning
    // false.
    mate->GetBrain()->flags |= BRAIN_FLAG_COMMANDED;
    EXPECT_FALSE(follow->Update(s, 0.1));
    // Never added to a squad, so the tactic is not legal for it.
    Mate_Unit *loner = Mate(0);
    EXPECT_FALSE(follow->IsLegal(loner));
}

TEST_F(Mate_Fixture, ADefenderStrikesBackWithinSixSeconds)
{
    Base_Tactical_Class *defend = Own(Make_Patrol_SquadMateDefend("SquadMateDefend"), TACTIC_PATROL);
    Mate_Unit *charge = Mate(0), *enemy = Mate(0);
    // The unit to defend has to be known before IsLegal and Initialize run.
    mate->GetBrain()->focus_unit = charge;
    ASSERT_TRUE(defend->IsLegal(mate));
    TACTICAL_STATE *s = Start(defend, mate);
    EXPECT_EQ(s->value1, 32.0f);   // small units keep a radius of 32
    charge->GetBrain()->last_striker = enemy;
    charge->GetBrain()->time_since_struck = 5.0f;
    defend->Update(s, 0.1);
    EXPECT_EQ(mate->engaged_with, enemy);
    mate->engaged_with = nullptr;
    // The limit is exclusive: 5.0 seconds brought an answer, exactly 6.0 does not.
    charge->GetBrain()->time_since_struck = 6.0f;
    defend->Update(s, 0.1);
    EXPECT_EQ(mate->engaged_with, nullptr);
    charge->InstantDeath();
    EXPECT_FALSE(defend->Update(s, 0.1));
}

TEST_F(Mate_Fixture, AGuardOnItsOriginMovesOnceThenStandsInSpells)
{
    Base_Tactical_Class *guard = Own(Make_Patrol_SquadMateGuard("SquadMateGuard"), TACTIC_PATROL);
    mate->GetBrain()->origin = Vector_3D_Class(0, 0, 0);
    TACTICAL_STATE *s = Start(guard, mate);
    const size_t before = mate->given.size();
    guard->Update(s, 0.1);   // best range 1e30: a move
    guard->Update(s, 0.1);
    ASSERT_EQ(mate->given.size(), before + 1);
    EXPECT_EQ(mate->given.back().type, ORDER_MOVETO);
    // Finishes the move so that the mate is idle, which lets the guard decide anew. Any range
    // beats 1e30, but a range of 0 does not beat an earlier 0, so this time it stands.
    mate->Run_Orders(0.1);
    guard->Update(s, 0.1);   // idle: decide again
    guard->Update(s, 0.1);   // no nearer than before: stand
    guard->Update(s, 0.1);
    EXPECT_EQ(mate->given.back().type, ORDER_STAND);
    EXPECT_EQ(mate->given.back().time, 5.0);
}

TEST_F(Mate_Fixture, InSpaceAFollowerOnASurfaceLeavesItBeforeFollowing)
{
    CTerrain space;
    space.spaceTerrain = 1;
    CTerrain *before = Terrain;
    // Terrain is global and space is local, so the old pointer must be restored before returning.
    // The checks here are all EXPECT, because a failed ASSERT would leave the test early and skip
    // that.
    Terrain = &space;
    Base_Tactical_Class *follow = Own(Make_Patrol_SquadMateFollow("SquadMateFollow"), TACTIC_PATROL);
    mate->physics.reset(new vehicle_new_physics_struct);
    vehicle_new_physics_struct &record = *mate->physics;
    mate->GetBrain()->home = Vector_3D_Class(20, 0, 0);
    mate->GetBrain()->graph_flag = 1;
    record.contact[0] = true;
    record.freeFlightTime = 100;
    TACTICAL_STATE *s = Start(follow, mate);
    mate->steers.clear();
    // The frame it leaves: the surface mark cleared, free flight for good,
    // pushed off at twice its up axis; no move yet.
    EXPECT_TRUE(follow->Update(s, 0.1));
    EXPECT_EQ(mate->GetBrain()->graph_flag, 0);
    EXPECT_EQ(record.freeFlightTime, 1e30);
    EXPECT_DOUBLE_EQ(record.velocity.y, 2.0);
    EXPECT_TRUE(mate->steers.empty());
    // Adrift, it follows (the ground's straight-line move is not a space
    // one), and on its place a stop slows its drift.
    record.contact[0] = false;
    EXPECT_TRUE(follow->Update(s, 0.1));
    EXPECT_TRUE(mate->quick_moves.empty());
    EXPECT_EQ(record.freeFlightTime, 1e30);
    mate->GetBrain()->home = Vector_3D_Class(0, 1, 0);
    record.velocity = Vector_3D_Class(0, 2, 0);
    follow->Update(s, 0.1);
    // One update stops it twice, each time keeping nine tenths: 2.0 becomes 1.8, then 1.62.
    EXPECT_NEAR(record.velocity.y, 2.0 * 0.9 * 0.9, 1e-9) << "the arrival's stop and the standing one";
    // Free flight about to end brings it down to the surface: it leaves again.
    record.freeFlightTime = 5.0;
    EXPECT_TRUE(follow->Update(s, 0.1));
    // The push replaces the drift: added to the 1.62 left over, it would give 3.62.
    EXPECT_DOUBLE_EQ(record.velocity.y, 2.0);
    Terrain = before;
}

TEST_F(Mate_Fixture, OnTheGroundSurfaceMarksPlayNoPart)
{
    Base_Tactical_Class *follow = Own(Make_Patrol_SquadMateFollow("SquadMateFollow"), TACTIC_PATROL);
    mate->physics.reset(new vehicle_new_physics_struct);
    // The same contact that made the mate push off in space. Here it walks at once, and its free
    // flight time stays 0.
    mate->physics->contact[0] = true;
    mate->GetBrain()->home = Vector_3D_Class(20, 0, 0);
    TACTICAL_STATE *s = Start(follow, mate);
    follow->Update(s, 0.1);
    ASSERT_EQ(mate->quick_moves.size(), 1u);
    EXPECT_EQ(mate->physics->freeFlightTime, 0.0);
}
