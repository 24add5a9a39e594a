// The squad: who joins which slot, the slot assignment, the follow frames
// and the leader's trail, the status when members or the leader fall, and
// the followers' orders reverting.
#include <gtest/gtest.h>

#include <vector>

#include "aisystem/brain/brain.h"
#include "aisystem/script/script.h"
#include "aisystem/squad/squad.h"
#include "gameobjs/entity/ghost.h"
#include "gameobjs/world/configuration.h"
#include "terrain/terrain.h"
#include "tests/aisystem/brain/stub_unit.h"
#include "tests/aisystem/squad/hand_ground.h"

namespace {

// These tests drive a squad directly: they place units by writing their transforms, step the squad
// or its manager by hand, and read back slots, homes, trail, status and the orders each stub
// collected. The fixture starts with a leader and no followers; each test adds its own, and they
// join Alpha and Bravo in turn. SetUp puts a path planner on a hand-made ground into PathFinder
// before the squad is formed, because the squad asks it about places. The planner and the
// formation library are global, so TearDown clears both for the next test.
struct Squad_Fixture : testing::Test {
    void SetUp() override
    {
        // The library is shared by the whole program; clearing it here as well as in TearDown
        // keeps out formations that an earlier test loaded.
        Clear_Formation_Library();
        manager = new Squad_Manager_Class;
        planner = new AStar_Pathfinder;
        PathFinder = planner;
        planner->SetGround(&ground);
        leader = Unit();
        squad = manager->Form_Squad(leader);
        manager->Add_Squad(squad);
    }
    void TearDown() override
    {
        // The manager goes before the units, and the planner after both, so nothing torn down
        // earlier finds it gone; the global pointer is then cleared so that it does not dangle.
        manager->Release();
        for (Stub_Unit *u : units)
            u->Release();
        planner->Release();
        PathFinder = nullptr;
        Clear_Formation_Library();
    }
    Stub_Unit *Unit()
    {
        units.push_back(new Stub_Unit(1));
        return units.back();
    }
    // Writes x and z only; height and heading stay as they were.
    static void Place(Entity_Class *u, double x, double z)
    {
        u->Get_Transform()->p[0] = x;
        u->Get_Transform()->p[2] = z;
    }
    Hand_Ground ground;
    Squad_Manager_Class *manager = nullptr;
    AStar_Pathfinder *planner = nullptr;
    Stub_Unit *leader = nullptr;
    Squad_Class *squad = nullptr;
    std::vector<Stub_Unit *> units;
};

}   // namespace

TEST_F(Squad_Fixture, FollowersJoinAlphaAndBravoInTurn)
{
    std::vector<Stub_Unit *> followers;
    // Eight followers fill both teams, four slots each, which is what makes the ninth one below a
    // refusal.
    for (int i = 0; i < 8; ++i) {
        followers.push_back(Unit());
        squad->Add_To_Squad(followers.back(), i == 0 ? const_cast<char *>("Kestrel1234") : nullptr);
    }
    EXPECT_EQ(squad->GetAlphaSquadMate(0), followers[0]);
    EXPECT_EQ(squad->GetBravoSquadMate(0), followers[1]);
    EXPECT_EQ(squad->GetAlphaSquadMate(1), followers[2]);
    EXPECT_EQ(followers[2]->GetBrain()->squad_slot, 1);
    // squad_slot counts Alpha's four slots first and then Bravo's, so Bravo 0 is 4.
    // GetSquadMateByID instead counts in joining order across the teams, so the same follower has
    // ID 1.
    EXPECT_EQ(followers[1]->GetBrain()->squad_slot, 4);
    EXPECT_EQ(squad->GetSquadMateByID(2), followers[2]);
    EXPECT_EQ(squad->GetSquadMateByID(3), followers[3]);
    EXPECT_EQ(squad->GetSquadMateByID(-1), nullptr);
    EXPECT_EQ(squad->GetSquadMateByID(8), nullptr);
    // The total includes the leader: eight followers and one.
    EXPECT_EQ(squad->GetNumTotal(), 9);
    EXPECT_EQ(squad->Alpha().count, 4);
    EXPECT_STREQ(squad->GetAlphaSquadMateName(0), "Kestrel1234");
    EXPECT_EQ(squad->GetSquadMateByName(const_cast<char *>("Kestrel1234")), followers[0]);
    // Names are matched with their case.
    EXPECT_EQ(squad->GetSquadMateByName(const_cast<char *>("kestrel1234")), nullptr);
    // Eight characters are compared by length, so the access name needs no terminator:
    // "Kestrel1234" is cut to "Kestrel1".
    EXPECT_EQ(std::string(reinterpret_cast<char *>(followers[0]->Get_Access_Name()), 8), "Kestrel1");
    CBrainContext *c = followers[0]->GetBrain();
    EXPECT_TRUE(c->flags & BRAIN_FLAG_SQUADMATE);
    EXPECT_EQ(c->speed_factor, 1.2f);
    EXPECT_EQ(c->squad, squad);

    Stub_Unit *ninth = Unit();
    squad->Add_To_Squad(ninth, nullptr);
    // A refused unit is left untouched: no squad in its context, no squadmate flag, and the total
    // does not move.
    EXPECT_EQ(ninth->GetBrain()->squad, nullptr);
    EXPECT_FALSE(ninth->GetBrain()->flags & BRAIN_FLAG_SQUADMATE);
    EXPECT_EQ(squad->GetNumTotal(), 9);
}

TEST_F(Squad_Fixture, ALoneFollowerTakesTheNearestFrontPoint)
{
    Stub_Unit *f = Unit();
    squad->Add_To_Squad(f, nullptr);
    // Lays the team frames round the leader; the formation points below are computed from those
    // frames, so this must come first.
    squad->ForceFormation();
    // Bravo slot 0 of the Vee lies behind and to one side.
    const Vector_3D_Class bravo0(Global_Formation_Manager->Get_Unit_Position(0, &squad->Bravo().frame,
                                                                             &squad->Bravo().formation));
    // The follower joined as Alpha 0 but stands one unit from Bravo 0's point. The shuffle makes
    // that point its home, so the home goes by distance and not by the slot it holds.
    Place(f, bravo0.x + 1, bravo0.z);
    squad->ShufflePositions();
    EXPECT_DOUBLE_EQ(f->GetBrain()->home.x, bravo0.x);
    EXPECT_DOUBLE_EQ(f->GetBrain()->home.z, bravo0.z);
}

TEST_F(Squad_Fixture, FourFollowersNearTheirPointsKeepTheFirstCheapOrdering)
{
    std::vector<Stub_Unit *> f;
    // Four followers compete for the front points; the fifth shows what happens to a slot outside
    // that contest.
    for (int i = 0; i < 5; ++i) {
        f.push_back(Unit());
        squad->Add_To_Squad(f.back(), nullptr);
    }
    squad->ForceFormation();
    // Works from the team's frame as it is at the call, so it is only good after ForceFormation.
    auto point = [&](squad_type_struct &team, int slot) {
        return Vector_3D_Class(Global_Formation_Manager->Get_Unit_Position(slot, &team.frame, &team.formation));
    };
    // Candidates are Alpha 0, Bravo 0, Alpha 1, Bravo 1; put each on the
    // point that ordering (0, 2, 1, 3) would give it.
    const Vector_3D_Class a0 = point(squad->Alpha(), 0), a1 = point(squad->Alpha(), 1);
    const Vector_3D_Class b0 = point(squad->Bravo(), 0), b1 = point(squad->Bravo(), 1);
    // Two followers stand one unit off their points and two exactly on them, so this ordering
    // costs almost nothing and there is no reason to swap.
    Place(f[0], a0.x + 1, a0.z);
    Place(f[1], b0.x, b0.z + 1);
    Place(f[2], a1.x, a1.z);
    Place(f[3], b1.x, b1.z);
    squad->ShufflePositions();
    EXPECT_DOUBLE_EQ(f[0]->GetBrain()->home.x, a0.x);
    EXPECT_DOUBLE_EQ(f[1]->GetBrain()->home.z, b0.z);
    EXPECT_DOUBLE_EQ(f[2]->GetBrain()->home.x, a1.x);
    EXPECT_DOUBLE_EQ(f[3]->GetBrain()->home.x, b1.x);
    // The fifth follower (Alpha 2) takes its own slot's point.
    const Vector_3D_Class a2 = point(squad->Alpha(), 2);
    EXPECT_DOUBLE_EQ(f[4]->GetBrain()->home.x, a2.x);
    // A shuffle restarts the countdown to the next one at a full second.
    EXPECT_FLOAT_EQ(squad->Reshuffle_Timer(), 1.0f);
}

TEST_F(Squad_Fixture, TheFollowFramesReAnchorByDistanceSpeedAndTurn)
{
    squad->ResetPosition(4);
    // The timer runs down by the frame time, from 1.0 to 0.5, and nothing is reassigned yet.
    squad->FollowLeader(0.5);
    EXPECT_FALSE(squad->MovementRequired());
    EXPECT_FLOAT_EQ(squad->Reshuffle_Timer(), 0.5f);
    squad->FollowLeader(0.6);   // below zero: reassigned and restarted
    EXPECT_FLOAT_EQ(squad->Reshuffle_Timer(), 1.0f);
    // 3.9 and 4.1 sit on either side of the 4 units the leader may drift from the anchored frame
    // before the squad must move.
    Place(leader, 3.9, 0);
    squad->FollowLeader(0.1);
    EXPECT_FALSE(squad->MovementRequired());
    Place(leader, 4.1, 0);
    squad->FollowLeader(0.1);
    EXPECT_TRUE(squad->MovementRequired());
    // A turn of more than about 45 degrees re-anchors without moving.
    *leader->Get_Transform() = Matrix_3D_Class(0.9, 0, 0, leader->Get_Transform()->Position());
    // The leader's place is copied unchanged and only its heading turns, by 0.9 radians or about
    // 52 degrees, so the turn alone calls for movement.
    squad->FollowLeader(0.1);
    EXPECT_TRUE(squad->MovementRequired());
    *leader->Get_Transform() = Matrix_3D_Class(0.9 + 0.5, 0, 0, leader->Get_Transform()->Position());
    squad->FollowLeader(0.1);
    // The heading is now 1.4 radians, but the last call anchored the frames at 0.9. The turn since
    // then is 0.5, about 29 degrees, which is too little; measured from the first heading it would
    // have been enough.
    EXPECT_FALSE(squad->MovementRequired());
}

TEST_F(Squad_Fixture, TheTrailKeepsPlacesSixteenApartAndReplacesTheFarthest)
{
    // The leader's starting place is recorded when the squad is formed.
    EXPECT_EQ(squad->Trail_Count(), 1);
    Place(leader, 15, 0);
    squad->AttemptNewLeaderPosition();
    // 15 is closer than 16 to the place already kept, so nothing is added.
    EXPECT_EQ(squad->Trail_Count(), 1);
    // Steps of exactly 16 are far enough apart: seven more places, from 16 to 112, bring the trail
    // to eight.
    for (int i = 1; i < 8; ++i) {
        Place(leader, 16.0 * i, 0);
        squad->AttemptNewLeaderPosition();
    }
    EXPECT_EQ(squad->Trail_Count(), 8);
    EXPECT_EQ(squad->Trail(7).x, 112);
    Place(leader, 200, 0);   // the ninth: replaces the one at 0, farthest from it
    squad->AttemptNewLeaderPosition();
    EXPECT_EQ(squad->Trail_Count(), 8);
    // The new place is written over the old one where it stood, so the order of the entries does
    // not tell their age.
    EXPECT_EQ(squad->Trail(0).x, 200);
    // A place the planner refuses is not recorded.
    ground.boxes.push_back(Hand_Box{390, -10, 410, 10});
    Place(leader, 400, 0);
    squad->AttemptNewLeaderPosition();
    for (int i = 0; i < 8; ++i)
        EXPECT_NE(squad->Trail(i).x, 400);
}

// A member downed, or waiting out its death delay, leaves the squad at once.
TEST_F(Squad_Fixture, AMemberDownedOrDyingLeaves)
{
    Stub_Unit *f = Unit();
    Stub_Unit *g = Unit();
    squad->Add_To_Squad(f, nullptr);
    squad->Add_To_Squad(g, nullptr);
    // One frame with both members up, so that their leaving comes from what happens next and not
    // from joining.
    squad->Simulate(0.1);
    f->Down();
    g->Start_Dying();
    squad->Simulate(0.1);
    EXPECT_EQ(squad->GetNumTotal(), 1) << "the leader alone";
    EXPECT_EQ(squad->GetAlphaSquadMate(0), nullptr);
    EXPECT_EQ(squad->GetBravoSquadMate(0), nullptr);
}

TEST_F(Squad_Fixture, WhenTheLeaderDiesTheMembersAreReleased)
{
    Stub_Unit *f = Unit();
    Stub_Unit *g = Unit();
    squad->Add_To_Squad(f, nullptr);
    squad->Add_To_Squad(g, nullptr);
    squad->Simulate(0.1);
    EXPECT_EQ(squad->Status(), SQUAD_ACTIVE);
    g->InstantDeath();   // a fallen member leaves; its team count stays
    squad->Simulate(0.1);
    EXPECT_EQ(squad->GetNumTotal(), 2);
    EXPECT_EQ(squad->GetBravoSquadMate(0), nullptr);
    // The team's count is therefore no measure of who is still there; an empty slot has to be seen
    // from the slot itself.
    EXPECT_EQ(squad->Bravo().count, 1);
    leader->InstantDeath();
    manager->Simulate(0.1);   // the manager's frame lets the followers go
    EXPECT_EQ(squad->Status(), SQUAD_LEADERLESS);
    EXPECT_FALSE(f->GetBrain()->flags & BRAIN_FLAG_SQUADMATE);
    // Set again by hand as a marker: if the manager still ran this squad and released its members,
    // the flag would be cleared a second time.
    f->GetBrain()->flags |= BRAIN_FLAG_SQUADMATE;
    manager->Simulate(0.1);   // not simulated any more
    EXPECT_TRUE(f->GetBrain()->flags & BRAIN_FLAG_SQUADMATE);
}

// A squad unit holds a blast weapon's fire only while a unit of its squad
// stands within the blast (and a margin of 8 m) of the point it aims at:
// the shooter itself, and the mates beside it, are far from where the
// round lands.
TEST_F(Squad_Fixture, ABlastIsHeldOnlyWhereItWouldFallOnTheSquad)
{
    Stub_Unit *f = Unit();
    Stub_Unit *g = Unit();
    squad->Add_To_Squad(f, nullptr);
    squad->Add_To_Squad(g, nullptr);
    Place(leader, 0, 0);
    Place(f, 10, 0);
    Place(g, -10, 0);
    CWeapon *grenades = f->Arm(0, 10, 1, 20);
    // With the margin of 8 the grenades are held when a squad unit is within 16 of the point aimed
    // at.
    grenades->collateralRadius = 8;
    CWeapon *gun = f->Arm(0, 10, 1, 20);
    gun->collateralRadius = 0;
    CBrain_Class brain(nullptr);
    // The check finds the squad through the shooter's context, so the cases mean nothing without
    // it.
    ASSERT_EQ(f->GetBrain()->squad, squad);
    // The point (10, -120) is 120 from the shooter and (40, 0) is 30, both beyond 16, so both are
    // clear. The point (-10, -6) is 6 from g. The point (12, 4) is about 4.5 from the shooter
    // itself and 12.6 from the leader, so those two are held.
    struct Case {
        double x, z;
        bool clear;
    } cases[] = {{10, -120, true}, {40, 0, true}, {-10, -6, false}, {12, 4, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "aimed at " << c.x << ", " << c.z);
        *f->GetLeadingVector() = Vector_3D_Class(c.x, 0, c.z);
        EXPECT_EQ(brain.Friendlies_Clear_In_Target_Line(f, grenades, 200), c.clear);
        EXPECT_TRUE(brain.Friendlies_Clear_In_Target_Line(f, gun, 200)) << "a gun has no blast";
    }
}

// Brings a fallen unit back, as a network game's respawn does.
struct Revive : Stub_Unit {
    // Naming the member through Revive satisfies the access rule for a protected member, and the
    // resulting pointer to member works on any Stub_Unit. Only the flag is set; nothing else about
    // the unit is restored.
    static void Back(Stub_Unit *u) { u->*(&Revive::Alive) = true; }
};

TEST_F(Squad_Fixture, ALeaderlessSquadResumesInANetworkGameWhenItsLeaderLivesAgain)
{
    Stub_Unit *f = Unit();
    squad->Add_To_Squad(f, nullptr);
    leader->InstantDeath();
    manager->Simulate(0.1);
    ASSERT_EQ(squad->Status(), SQUAD_LEADERLESS);
    Revive::Back(leader);
    manager->Simulate(0.1);
    EXPECT_EQ(squad->Status(), SQUAD_LEADERLESS) << "not in a game on one machine";
    // The configuration lives on this test's stack, so Global_Config has to be cleared before the
    // test ends.
    CConfiguration config;
    config.SetMultiPlayer(true);
    Global_Config = &config;
    // Set so that the resumption can be seen to stop the leader's running tactic.
    leader->GetBrain()->flags |= BRAIN_FLAG_TACTIC_RUNNING;
    manager->Simulate(0.1);
    EXPECT_EQ(squad->Status(), SQUAD_ACTIVE);
    EXPECT_FALSE(leader->GetBrain()->flags & BRAIN_FLAG_TACTIC_RUNNING);
    Global_Config = nullptr;
}

// The brain context holds the squad: a squad the manager let go lives on
// while a member's context still names it.
TEST_F(Squad_Fixture, MembersHoldTheirSquad)
{
    Stub_Unit *f = Unit();
    squad->Add_To_Squad(f, nullptr);
    // Taken with one member already in, so the check is on the difference one more member makes
    // and not on who else holds the squad.
    const int held = squad->Get_Ref_Count();
    Stub_Unit *g = Unit();
    squad->Add_To_Squad(g, nullptr);
    EXPECT_EQ(squad->Get_Ref_Count(), held + 1);
}

// DefendTeam: a living target is every slot's; otherwise the first slot
// whose choice gives a candidate, living or not, sets it for all.
TEST_F(Squad_Fixture, DefendTeamTakesTheFirstCandidateOfItsSlots)
{
    // b0 is there to take Bravo 0; without it a1 would land in Bravo and not in Alpha 1.
    Stub_Unit *a0 = Unit(), *b0 = Unit(), *a1 = Unit();
    for (Stub_Unit *u : {a0, b0, a1})
        squad->Add_To_Squad(u, nullptr);
    Stub_Unit *friend0 = Unit(), *friend1 = Unit(), *given = Unit();
    // In the last row slot 0 offers friend0, which is dead. The search still ends there and does
    // not go on to friend1, and Alpha 0, choosing anew, ends with no one to defend.
    struct Case {
        const char *what;
        Entity_Class *target;
        Entity_Class *near0, *near1;   // nearest friendly of Alpha 0 and 1
        bool first_dead;
        Entity_Class *defended0;       // Alpha 0's focus afterwards
    } cases[] = {
        {"a living target", given, friend0, friend1, false, given},
        {"no target: slot 0's", nullptr, friend0, friend1, false, friend0},
        {"slot 0 has none: slot 1's", nullptr, nullptr, friend1, false, friend1},
        {"slot 0's is dead: kept, each chooses anew", nullptr, friend0, friend1, true, nullptr},
    };
    for (const Case &c : cases) {
        // Each row starts with friend0 alive, whatever an earlier row did to it.
        Revive::Back(friend0);
        for (Stub_Unit *u : {a0, a1}) {
            // A focus left by the row before could otherwise pass for this row's result.
            u->GetBrain()->focus_unit = nullptr;
            u->GetBrain()->nearest_friendly = nullptr;
        }
        a0->GetBrain()->nearest_friendly = c.near0;
        a1->GetBrain()->nearest_friendly = c.near1;
        if (c.first_dead)
            friend0->InstantDeath();
        squad->DefendTeam(&squad->Alpha(), c.target, 3);
        EXPECT_EQ(a0->GetBrain()->focus_unit, c.defended0) << c.what;
        // With a dead candidate each slot chooses for itself, so Alpha 1 need not share Alpha 0's
        // focus and is not compared.
        if (!c.first_dead) {
            EXPECT_EQ(a1->GetBrain()->focus_unit, c.defended0) << c.what;
        }
    }
}

// The operations no part of the game calls still do their work.
TEST_F(Squad_Fixture, DirectControlOfTheMembers)
{
    Stub_Unit *f = Unit(), *g = Unit();
    squad->Add_To_Squad(f, nullptr);
    squad->Add_To_Squad(g, nullptr);
    EXPECT_FALSE(squad->IsExecutingUnitOrders());
    squad->CheckWeapon(f);
    ASSERT_FALSE(f->given.empty());
    EXPECT_EQ(f->given.back().type, ORDER_CHGWPN);
    EXPECT_EQ(f->given.back().time, 2.0);

    // Unless someone is engaged, Engage aborts every member's tactic.
    f->GetBrain()->engagement_mode = ENGAGEMENT_COMBAT;
    f->GetBrain()->flags |= BRAIN_FLAG_TACTIC_RUNNING;
    g->GetBrain()->flags |= BRAIN_FLAG_TACTIC_RUNNING;
    squad->Engage();
    EXPECT_TRUE(g->GetBrain()->flags & BRAIN_FLAG_TACTIC_RUNNING);
    f->GetBrain()->engagement_mode = 0;
    squad->Engage();
    EXPECT_FALSE(g->GetBrain()->flags & BRAIN_FLAG_TACTIC_RUNNING);
}

// A member whose weapon use is counted.
struct Gunner : Stub_Unit {
    Gunner() : Stub_Unit(1) {}
    bool FireWeapon() override
    {
        ++fired;
        return true;
    }
    void StopWeapon() override { ++stopped; }
    void Aim(Entity_Class *at) override { aimed = at; }
    int fired = 0, stopped = 0;
    Entity_Class *aimed = nullptr;
};

// UnitFire fires at an alive, visible target while the unit is engaged; a
// defensive unit only within six seconds of a blow; else the weapon stops.
TEST_F(Squad_Fixture, UnitFireShootsOnlyAnEngagedUnitsLivingVisibleTarget)
{
    // since_struck matters only when struck is set, since an unstruck unit has no last_striker.
    // With the limit at six seconds, a blow 3 s ago lets a defensive unit fire and one 7 s ago
    // does not.
    struct Case {
        const char *what;
        bool engaged, target, alive, visible, defensive, struck;
        float since_struck;
        bool fires;
    };
    const Case cases[] = {
        {"engaged on a seen target", true, true, true, true, false, false, 0, true},
        {"not engaged", false, true, true, true, false, false, 0, false},
        {"no target", true, false, true, true, false, false, 0, false},
        {"a dead target", true, true, false, true, false, false, 0, false},
        {"a hidden target", true, true, true, false, false, false, 0, false},
        {"defensive, struck 3 s ago", true, true, true, true, true, true, 3, true},
        {"defensive, struck 7 s ago", true, true, true, true, true, true, 7, false},
        {"defensive, never struck", true, true, true, true, true, false, 0, false},
    };
    // Made directly because Unit() gives side 1 only; adding it to units leaves its release to
    // TearDown.
    Stub_Unit *enemy = new Stub_Unit(2);
    units.push_back(enemy);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new gunner for each row starts its counts at zero. It never joins the squad, as
        // UnitFire works on the unit it is handed, and the row releases it itself.
        Gunner *g = new Gunner;
        CBrainContext *b = g->GetBrain();
        b->engagement_mode = c.engaged ? ENGAGEMENT_COMBAT : 0;
        b->weapons_target = c.target ? enemy : nullptr;
        b->target_visible = c.visible;
        b->defensive = c.defensive;
        b->last_striker = c.struck ? enemy : nullptr;
        b->time_since_struck = c.since_struck;
        // The enemy is shared by the rows, so each must set it alive or dead and not rely on the
        // last.
        if (c.alive)
            enemy->BackToLife();
        else
            enemy->InstantDeath();
        squad->UnitFire(g);
        EXPECT_EQ(g->fired, c.fires ? 1 : 0);
        // Firing and stopping exclude each other: every refusal stops the weapon exactly once and
        // aims at nothing.
        EXPECT_EQ(g->stopped, c.fires ? 0 : 1);
        EXPECT_EQ(g->aimed, c.fires ? enemy : nullptr);
        // The context lets go of the enemy before the gunner is released.
        b->weapons_target = nullptr;
        b->last_striker = nullptr;
        g->Release();
    }
}

// The moves no part of the game calls: every member to its formation
// place, the together-moves purging the old orders and refusing to move a
// squad already in place, and one unit's waypoints in order.
TEST_F(Squad_Fixture, TheSquadMovesSendTheMembersToTheirFormationPlaces)
{
    std::vector<Stub_Unit *> f;
    for (int i = 0; i < 3; ++i) {
        f.push_back(Unit());
        f.back()->Top_Speed(10);
        squad->Add_To_Squad(f.back(), nullptr);
    }
    for (Stub_Unit *u : f)
        u->given.clear();
    // Each member gets exactly one move; the places it names are kept as the reference for the
    // moves below, which hold because the leader does not stir.
    squad->Move();
    std::vector<Vector_3D_Class> places;
    for (Stub_Unit *u : f) {
        ASSERT_EQ(u->given.size(), 1u);
        EXPECT_EQ(u->given[0].type, ORDER_MOVETO);
        EXPECT_EQ(u->given[0].flags, 0x4209u);
        places.push_back(u->given[0].point);
    }
    // The formation spreads them: no two share a place.
    EXPECT_GT((places[0] - places[1]).Mag(), 1.0);
    EXPECT_GT((places[1] - places[2]).Mag(), 1.0);

    for (Stub_Unit *u : f)
        u->given.clear();
    squad->MoveSquad(0x0001);
    for (size_t i = 0; i < f.size(); ++i) {
        ASSERT_EQ(f[i]->given.size(), 1u);
        // The value is Move's 0x4209 without the 0x0200 bit.
        EXPECT_EQ(f[i]->given[0].flags, 0x4009u);
        EXPECT_EQ(f[i]->given[0].point.x, places[i].x);
        EXPECT_EQ(f[i]->given[0].point.z, places[i].z);
        EXPECT_EQ(f[i]->Queued(), 1);   // the earlier move was purged
    }

    // MoveTeam moves Alpha's members only.
    for (Stub_Unit *u : f)
        u->given.clear();
    squad->MoveTeam(&squad->Alpha(), 0);
    // The three joined as Alpha 0, Bravo 0 and Alpha 1, so the first and third move and the second
    // does not.
    EXPECT_EQ(f[0]->given.size(), 1u);
    EXPECT_TRUE(f[1]->given.empty());
    EXPECT_EQ(f[2]->given.size(), 1u);

    // Every member on its place: nobody has a way to go, nothing is sent.
    for (size_t i = 0; i < f.size(); ++i) {
        Place(f[i], places[i].x, places[i].z);
        f[i]->given.clear();
    }
    squad->MoveSquad(0);
    for (Stub_Unit *u : f)
        EXPECT_TRUE(u->given.empty());

    Vector_3D_Class path[2] = {Vector_3D_Class(1, 0, 2), Vector_3D_Class(3, 0, 4)};
    squad->UnitFollowPath(f[1], path, 2);
    ASSERT_EQ(f[1]->given.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(f[1]->given[i].type, ORDER_MOVETO);
        EXPECT_EQ(f[1]->given[i].flags, 0x0209u);
        EXPECT_EQ(f[1]->given[i].point.z, path[i].z);
    }
    // The move queued by MoveSquad is gone; had it been kept, there would be three.
    EXPECT_EQ(f[1]->Queued(), 2);
    EXPECT_EQ(f[1]->GetBrain()->origin.x, 3);
}

TEST_F(Squad_Fixture, SpaceUnitFollowMovesAFarOrLeftBehindMemberAndStopsANearOne)
{
    Stub_Unit *f = Unit();
    squad->Add_To_Squad(f, nullptr);
    // The point to follow is the same in every row, at 0. An origin of -40 therefore means it has
    // moved on by 40 since the member last followed, while an origin of 0 means it stood still.
    struct Case {
        const char *what;
        double unit_x;       // the member's place
        double origin_x;     // where it followed last
        bool busy;           // still carrying out orders
        bool moves;
    } cases[] = {
        {"near, the point still: stops", 10, 0, false, false},
        {"far from the point: moves", 100, 0, false, true},
        {"the point moved on: moves", 10, -40, false, true},
        {"far but busy, the point still: keeps its orders", 100, 0, true, false},
        {"busy but the point moved on: moves anew", 10, -40, true, true},
    };
    for (const Case &c : cases) {
        f->PurgeOrders();
        f->given.clear();
        Place(f, c.unit_x, 0);
        f->GetBrain()->origin = Vector_3D_Class(c.origin_x, 0, 0);
        if (c.busy) {
            // A timed order under way: the unit is carrying out orders.
            order_param_union none{};
            // The order needs a duration: it has to be still running after one frame of 0.1 for
            // the unit to count as busy.
            Issue_Order(f, ORDER_MOVETO, ORDER_FLAG_TIMED, 10, &none, nullptr, nullptr);
            CTerrain ground;
            f->ExecuteOrders(ground, 0.1);
            ASSERT_TRUE(f->IsExecuting_Orders()) << c.what;
            // The timed order is itself an ORDER_MOVETO and would be taken for a move sent by
            // SpaceUnitFollow.
            f->given.clear();
        }
        Vector_3D_Class point(0, 0, 0);
        squad->SpaceUnitFollow(f, point);
        // The origin is brought up to the point in every row, whether or not a move is sent.
        EXPECT_EQ(f->GetBrain()->origin.x, 0) << c.what;
        // Only the last order counts, so anything else given to stop the unit is not mistaken for
        // a move.
        const bool moved = !f->given.empty() && f->given.back().type == ORDER_MOVETO;
        EXPECT_EQ(moved, c.moves) << c.what;
        if (moved) {
            EXPECT_EQ(f->given.back().flags, 0x4409u) << c.what;
        }
    }
}

TEST_F(Squad_Fixture, EngagementPhaseTurnsToAfterEngagement)
{
    Stub_Unit *f = Unit();
    squad->Add_To_Squad(f, nullptr);
    f->GetBrain()->engagement_mode = ENGAGEMENT_COMBAT;
    squad->ComputeStatus();
    EXPECT_EQ(squad->EngagementStatus(), 1);
    // One follower in combat marks the leader's context too, though the leader has no target of
    // its own here.
    EXPECT_TRUE(leader->GetBrain()->engaged & ENGAGED_THIS_FRAME);
    f->GetBrain()->engagement_mode = 0;
    squad->ComputeStatus();
    // When the fighting stops the squad does not return at once to its quiet state: phase 2
    // follows, with its time set to 10.
    EXPECT_EQ(squad->EngagementStatus(), 2);
    EXPECT_EQ(squad->after_engagement_time, 10.0f);
}

TEST_F(Squad_Fixture, AnAttackWhoseTargetDiesRevertsToTheStandingOrder)
{
    Stub_Unit *f = Unit();
    Stub_Unit *enemy = new Stub_Unit(2);
    units.push_back(enemy);
    squad->Add_To_Squad(f, nullptr);
    squad_unit_slot &slot = squad->Alpha().units[0];
    // The active record is written directly, without Attack, so the standing order is still the
    // one from joining.
    slot.active.kind = SQUAD_ORDER_ATTACK;
    slot.active.hold_fire = true;
    f->GetBrain()->weapons_target = enemy;
    Matrix_3D_Class frame;
    squad->Simulate_Unit(&squad->Alpha(), 0, frame, 0.1);
    // With the target alive a frame changes nothing, so the reversion below is owed to its death.
    EXPECT_EQ(slot.active.kind, SQUAD_ORDER_ATTACK);
    enemy->InstantDeath();
    squad->Simulate_Unit(&squad->Alpha(), 0, frame, 0.1);
    EXPECT_EQ(slot.active.kind, SQUAD_ORDER_FOLLOW);
    // The fallen attack's hold_fire does not linger: the context takes its settings from the
    // standing order.
    EXPECT_EQ(f->GetBrain()->hold_fire, 0);
    EXPECT_EQ(f->GetBrain()->non_combat_tactic, slot.standing.non_combat_tactic);
}

TEST_F(Squad_Fixture, AHoldOrderPinsTheOriginToItsPoint)
{
    Stub_Unit *f = Unit();
    squad->Add_To_Squad(f, nullptr);
    squad_unit_slot &slot = squad->Alpha().units[0];
    slot.active.kind = SQUAD_ORDER_HOLD;
    // Only the standing record gets the point; the active one supplies the kind, and the origin is
    // taken from the standing one.
    slot.standing.point = Vector_3D_Class(7, 0, 9);
    Matrix_3D_Class frame;
    squad->Simulate_Unit(&squad->Alpha(), 0, frame, 0.1);
    EXPECT_EQ(f->GetBrain()->origin.x, 7);
    f->GetBrain()->flags |= BRAIN_FLAG_COMMANDED;
    slot.standing.point = Vector_3D_Class(1, 0, 1);
    squad->Simulate_Unit(&squad->Alpha(), 0, frame, 0.1);
    // A commanded unit is not pinned: the new point at 1 is ignored and the origin stays at 7.
    EXPECT_EQ(f->GetBrain()->origin.x, 7);
}

TEST_F(Squad_Fixture, ClosestAndFarthestUnitDistances)
{
    Stub_Unit *f = Unit();
    squad->Add_To_Squad(f, nullptr);
    Place(leader, 0, 0);
    Place(f, 30, 0);
    // The follower at 30 is 5 away from 25 and the leader at 0 is 25 away, so the leader counts in
    // these distances as well.
    EXPECT_EQ(squad->Closest_Unit_Distance(Vector_3D_Class(25, 0, 0), 0), 5);
    EXPECT_EQ(squad->Farthest_Unit_Distance(Vector_3D_Class(25, 0, 0), 0), 25);
    float d = 0;
    // The distance comes back through d, along with the unit it belongs to.
    EXPECT_EQ(squad->Closest_Unit(Vector_3D_Class(25, 0, 0), d), f);
    EXPECT_EQ(d, 5);
}

TEST_F(Squad_Fixture, SpawnPointsPlaceAlphaThenBravoAndHandOverTheirScripts)
{
    std::vector<Stub_Unit *> followers;   // Alpha 0, Bravo 0, Alpha 1
    for (int i = 0; i < 3; ++i) {
        followers.push_back(Unit());
        squad->Add_To_Squad(followers.back(), nullptr);
        // A place no spawn point uses, so a follower still there was plainly not moved.
        Place(followers.back(), -5, -5);
    }
    Single_List_Class<CSpawn_Class *> points;
    std::vector<CSpawn_Class *> spawns;
    for (int i = 0; i < 2; ++i) {
        spawns.push_back(new CSpawn_Class(nullptr, nullptr, nullptr));
        Place(spawns.back(), 100 + 10 * i, 50);
        // Marks the transform, to show that the heading is taken over as well as the place.
        spawns.back()->Get_Transform()->m[0][0] = -1;   // turned round
        points.Append(spawns.back());
    }
    Script_Class *script = new Script_Class("guard");
    spawns[1]->Lend_Script(script);   // the spawn point holds it
    squad->ForceSpawnPoints(&points);
    EXPECT_EQ(followers[0]->Get_Transform()->p[0], 100);
    EXPECT_EQ(followers[0]->Get_Transform()->m[0][0], -1);
    EXPECT_EQ(followers[0]->GetBrain()->home.x, 100);
    EXPECT_EQ(followers[0]->GetBrain()->origin.z, 50);
    // The first spawn point holds no script, so its follower ends up without one.
    EXPECT_EQ(followers[0]->GetScript(), nullptr);
    // Alpha's second slot comes before Bravo's first; the list then ran out.
    EXPECT_EQ(followers[2]->Get_Transform()->p[0], 110);
    EXPECT_EQ(followers[2]->GetScript(), script);
    EXPECT_EQ(followers[1]->Get_Transform()->p[0], -5);
    // Without a list nobody is moved.
    squad->ForceSpawnPoints(nullptr);
    EXPECT_EQ(followers[0]->Get_Transform()->p[0], 100);
    // The spawn points are not in units, so the test releases them itself.
    for (CSpawn_Class *s : spawns)
        s->Release();
}
