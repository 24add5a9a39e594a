// The squad orders, as a table of cases checked on the followers' order
// records, brain contexts and order queues, with the squadmates' tactics
// registered as a world's tactical manager registers them.
#include <gtest/gtest.h>

#include <vector>

#include "aisystem/brain/brain.h"
#include "aisystem/brain/tactics.h"
#include "aisystem/squad/squad.h"
#include "tests/aisystem/brain/stub_unit.h"
#include "tests/aisystem/squad/hand_ground.h"

namespace {

// Each test gives the squad an order through its selector and slot, then reads the result straight
// from the slot's order record, the follower's brain context and the orders its stub collected in
// given. SetUp builds the AI manager and registers the tactics before it forms a squad of one
// leader and four followers, all on side 1. Nothing simulates in between, except where a test
// steps one unit to see an order revert. The fixture records its units in units and releases them
// last, after the squad manager and the AI manager.
struct Orders : testing::Test {
    void SetUp() override
    {
        Global_AI_Seed = 7;
        ai = new CBrain_Manager_Class;
        Global_AI_Manager = ai;
        ai->tactical_manager->Initialize_Terrain_Tactics();
        manager = new Squad_Manager_Class;
        PathFinder->SetGround(&ground);
        leader = Unit(1);
        squad = manager->Form_Squad(leader);
        manager->Add_Squad(squad);
        // Joining fills the two teams in turn, so follower i stands in slot i / 2 of Alpha when i
        // is even and of Bravo when it is odd.
        for (int i = 0; i < 4; ++i) {
            followers.push_back(Unit(1));
            squad->Add_To_Squad(followers.back(), nullptr);
        }
        // Whatever joining issued is dropped here, so a test that counts orders sees only those
        // its own calls gave.
        for (Stub_Unit *f : followers)
            f->given.clear();
    }
    void TearDown() override
    {
        manager->Release();
        delete ai;
        Global_AI_Manager = nullptr;
        for (Stub_Unit *u : units)
            u->Release();
        Global_AI_Seed = 0;
    }
    Stub_Unit *Unit(int side)
    {
        // The creation reference of each unit, enemies and friends included, is kept here and
        // given back once in TearDown.
        units.push_back(new Stub_Unit(side));
        return units.back();
    }
    Base_Tactical_Class *Tactic(const char *name) { return ai->tactical_manager->FindUnitTacticByName(name); }
    Hand_Ground ground;
    CBrain_Manager_Class *ai = nullptr;
    Squad_Manager_Class *manager = nullptr;
    Stub_Unit *leader = nullptr;
    Squad_Class *squad = nullptr;
    std::vector<Stub_Unit *> followers, units;   // followers: Alpha 0, Bravo 0, Alpha 1, Bravo 1
};

}   // namespace

TEST_F(Orders, TheSquadmateTacticsAreRegistered)
{
    EXPECT_NE(Tactic("SquadMateFollow"), nullptr);
    EXPECT_NE(Tactic("SquadMateDefend"), nullptr);
    EXPECT_NE(Tactic("SquadMateGuard"), nullptr);
    // No order has been given yet: following is what a follower does from the moment it joins.
    EXPECT_EQ(followers[0]->GetBrain()->non_combat_tactic, Tactic("SquadMateFollow"));
}

// One order, its selection, and what each follower's active order and brain
// context show afterwards.
TEST_F(Orders, OrdersRewriteTheSelectedFollowers)
{
    // For a row that selects nobody, kind, non_combat and moves are not looked at, because the
    // loop leaves an unselected follower early.
    struct Case {
        const char *what;
        void (*give)(Squad_Class *);
        bool selected[4];
        uint16_t kind;
        // Null is a real expectation, not a blank: the selected follower must then have no
        // non-combat tactic, as after Scout.
        const char *non_combat;
        int moves;   // ORDER_MOVETO orders queued for each selected follower
    };
    // Static because the lambdas in the table are plain function pointers and so can capture
    // nothing.
    static Vector_3D_Class point(40, 0, 40);
    // The rows show the selectors: 0 and 1 pick one slot of Alpha or Bravo, 3 the whole of Bravo,
    // 4 both teams. For 3 and 4 the slot argument does not narrow the choice. Selector 5 and slot
    // 4, one past a team's last slot, reach nobody.
    const Case cases[] = {
        {"hold Alpha 1", [](Squad_Class *s) { s->HoldGround(0, 1); }, {false, false, true, false}, 2,
         "SquadMateGuard", 0},
        {"hold Bravo", [](Squad_Class *s) { s->HoldGround(3, 0); }, {false, true, false, true}, 2, "SquadMateGuard",
         0},
        {"regroup squad", [](Squad_Class *s) { s->Regroup(4, 0); }, {true, true, true, true}, 0, "SquadMateFollow",
         1},
        {"scout Alpha 0", [](Squad_Class *s) { s->Scout(0, 0, point); }, {true, false, false, false}, 2, nullptr, 1},
        {"guard Bravo 1", [](Squad_Class *s) { s->Guard(1, 1, point); }, {false, false, false, true}, 2,
         "SquadMateGuard", 1},
        {"selector 5", [](Squad_Class *s) { s->HoldGround(5, 0); }, {false, false, false, false}, 0, nullptr, 0},
        {"slot 4", [](Squad_Class *s) { s->HoldGround(0, 4); }, {false, false, false, false}, 0, nullptr, 0},
    };
    for (const Case &c : cases) {
        // Back to following before each case.
        squad->Regroup(4, 0);
        // Regroup queues a move for each follower, as its own row expects, and that move must not
        // count towards the case.
        for (Stub_Unit *f : followers)
            f->given.clear();
        c.give(squad);
        for (int i = 0; i < 4; ++i) {
            squad_type_struct &team = i % 2 ? squad->Bravo() : squad->Alpha();
            squad_unit_slot &slot = team.units[i / 2];
            int moves = 0;
            for (const Given_Order &o : followers[i]->given)
                moves += o.type == ORDER_MOVETO;
            if (!c.selected[i]) {
                // The Regroup above left this follower following with no orders recorded, so a
                // selector that reached too far would show as another kind or as a move.
                EXPECT_EQ(slot.active.kind, SQUAD_ORDER_FOLLOW) << c.what << " " << i;
                EXPECT_EQ(moves, 0) << c.what << " " << i;
                continue;
            }
            EXPECT_EQ(slot.active.kind, c.kind) << c.what << " " << i;
            EXPECT_EQ(followers[i]->GetBrain()->non_combat_tactic, c.non_combat ? Tactic(c.non_combat) : nullptr)
                << c.what << " " << i;
            EXPECT_EQ(moves, c.moves) << c.what << " " << i;
            if (c.kind == SQUAD_ORDER_HOLD) {
                EXPECT_TRUE(slot.active.has_point) << c.what;
            }
        }
    }
}

TEST_F(Orders, HoldGroundKeepsDefensiveButClearsHoldFire)
{
    // Engagement 2 sets both flags; HoldGround then clears only the second, so the follower may
    // shoot again but stays defensive.
    squad->SetEngagement(0, 0, 2);
    CBrainContext *c = followers[0]->GetBrain();
    EXPECT_EQ(c->defensive, 1);
    EXPECT_EQ(c->hold_fire, 1);
    squad->HoldGround(0, 0);
    EXPECT_EQ(c->defensive, 1);
    EXPECT_EQ(c->hold_fire, 0);
    // HoldGround is given no place, so the order records where the follower stands at that moment.
    EXPECT_EQ(squad->Alpha().units[0].active.point.x, followers[0]->Get_Transform()->p[0]);
}

TEST_F(Orders, AnAttackLeavesTheStandingOrderAndRevertsWhenTheTargetDies)
{
    Stub_Unit *enemy = Unit(2);
    squad->Attack(0, 0, enemy, 0);
    squad_unit_slot &slot = squad->Alpha().units[0];
    EXPECT_EQ(slot.active.kind, SQUAD_ORDER_ATTACK);
    // The standing order is what the slot falls back to; an attack replaces only the active one.
    EXPECT_EQ(slot.standing.kind, SQUAD_ORDER_FOLLOW);
    EXPECT_EQ(followers[0]->GetBrain()->non_combat_tactic, Tactic("HuntTarget"));
    // Set by hand, since no brain runs here to choose a target.
    followers[0]->GetBrain()->weapons_target = enemy;
    enemy->InstantDeath();
    Matrix_3D_Class frame;
    squad->Simulate_Unit(&squad->Alpha(), 0, frame, 0.1);
    EXPECT_EQ(slot.active.kind, SQUAD_ORDER_FOLLOW);
    EXPECT_EQ(followers[0]->GetBrain()->non_combat_tactic, Tactic("SquadMateFollow"));
}

TEST_F(Orders, AFollowerOrderedAtItselfChangesNothing)
{
    // followers[2] is itself Alpha 1, the slot selected, so the unit would be its own target; the
    // order is refused and the slot goes on following.
    squad->Attack(0, 1, followers[2], 0);
    EXPECT_EQ(squad->Alpha().units[1].active.kind, SQUAD_ORDER_FOLLOW);
    squad->Defend(0, 1, followers[2], 0);
    EXPECT_EQ(squad->Alpha().units[1].active.kind, SQUAD_ORDER_FOLLOW);
}

TEST_F(Orders, DefendTheNearestFriendlyEachContextKnows)
{
    Stub_Unit *friendA = Unit(1), *friendB = Unit(1);
    followers[0]->GetBrain()->nearest_friendly = friendA;
    followers[1]->GetBrain()->nearest_friendly = friendB;
    // No target is given, so choice 3 makes each team look for the nearest friendly its contexts
    // know.
    squad->Defend(4, 0, nullptr, 3);
    // Alpha takes its first choice for every slot, Bravo its own.
    EXPECT_EQ(followers[0]->GetBrain()->focus_unit, friendA);
    // This follower was given no friendly of its own: it shares the one found through Alpha 0.
    EXPECT_EQ(followers[2]->GetBrain()->focus_unit, friendA);
    EXPECT_EQ(followers[1]->GetBrain()->focus_unit, friendB);
    EXPECT_EQ(squad->Alpha().units[0].active.kind, SQUAD_ORDER_DEFEND);
    // Unlike an attack, defending becomes the standing order too.
    EXPECT_EQ(squad->Alpha().units[0].standing.kind, SQUAD_ORDER_DEFEND);
    squad->Regroup(4, 0);
    for (Stub_Unit *f : followers)
        f->GetBrain()->nearest_friendly = nullptr;
    // With no candidate in any context the order is dropped, and the Regroup before it still
    // holds.
    squad->Defend(4, 0, nullptr, 3);
    EXPECT_EQ(squad->Alpha().units[0].active.kind, SQUAD_ORDER_FOLLOW);
}

TEST_F(Orders, FollowPathQueuesOneWaypointAPointInOrder)
{
    Vector_3D_Class points[3] = {Vector_3D_Class(10, 0, 0), Vector_3D_Class(20, 0, 0), Vector_3D_Class(30, 0, 5)};
    squad->FollowPath(0, 0, points, 3);
    const std::vector<Given_Order> &given = followers[0]->given;
    ASSERT_EQ(given.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(given[i].type, ORDER_MOVETO);
        EXPECT_EQ(given[i].flags, 0x0209u);
        EXPECT_EQ(given[i].point.x, points[i].x);
    }
    // The origin ends on the last waypoint: of the three points only that one has z at 5.
    EXPECT_EQ(followers[0]->GetBrain()->origin.z, 5);
    followers[1]->given.clear();
    // A path of no points is refused outright: nothing is queued and the slot does not leave its
    // follow order.
    squad->FollowPath(1, 0, points, 0);
    EXPECT_TRUE(followers[1]->given.empty());
    EXPECT_EQ(squad->Bravo().units[0].active.kind, SQUAD_ORDER_FOLLOW);
}

TEST_F(Orders, SquadMovesCarryTheCommandedFlags)
{
    squad->Regroup(0, 0);
    const std::vector<Given_Order> &given = followers[0]->given;
    ASSERT_FALSE(given.empty());
    // This is the 0x0209 of a path waypoint with the 0x4000 bit added.
    EXPECT_EQ(given.back().flags, 0x4209u);
    EXPECT_EQ(followers[0]->GetBrain()->origin.x, followers[0]->GetBrain()->home.x);
}

TEST_F(Orders, SetTacticGivesTheSlotsTheirFlankTables)
{
    squad->SetTactic(2, 0, 1);
    EXPECT_EQ(squad->Alpha().units[0].active.combat_tactic, Tactic("Frontal"));
    // A table may leave a slot without a combat tactic: here Alpha 0 gets one and Alpha 1 gets
    // null.
    EXPECT_EQ(squad->Alpha().units[1].active.combat_tactic, nullptr);
    squad->SetTactic(3, 0, 2);
    EXPECT_EQ(squad->Bravo().units[0].active.combat_tactic, Tactic("FlankLeft1"));
    EXPECT_EQ(squad->Bravo().units[1].active.combat_tactic, Tactic("FlankLeft2"));
    EXPECT_EQ(followers[1]->GetBrain()->combat_tactic, squad->Bravo().units[0].active.combat_tactic);
}

TEST_F(Orders, FormationsAndSeparations)
{
    squad->ChangeSeparation(2, 3);
    EXPECT_EQ(squad->Alpha().formation.separation, 64.0f);
    squad->ChangeSeparation(2, 1);
    EXPECT_EQ(squad->Alpha().formation.separation, 16.0f);
    // Selector 2 means Alpha alone, so Bravo keeps the separation it had before either change.
    EXPECT_EQ(squad->Bravo().formation.separation, 64.0f);
    squad->ChangeFormation(4, 2);   // "Column"
    EXPECT_EQ(squad->Bravo().formation.offset.x, -2.0);
    squad->ChangeFormation(3, 7);   // fire-team element 7
    EXPECT_EQ(squad->Bravo().formation.variant, 1);
    squad->ChangeFormation(3, 1);   // empty: nothing
    EXPECT_EQ(squad->Bravo().formation.variant, 1);
    // A formation belongs to a whole team; had this been obeyed, Alpha would show variant 1, as
    // Bravo does.
    squad->ChangeFormation(0, 7);   // a single slot: refused
    EXPECT_EQ(squad->Alpha().formation.variant, 2);
}

TEST_F(Orders, PurgeSelectorSevenPurgesTheLeaderOnly)
{
    squad->Regroup(4, 0);
    // Without something queued, the purges below would prove nothing.
    ASSERT_GT(followers[0]->Queued(), 0);
    squad->PurgeUnitOrders(7, 0);
    EXPECT_GT(followers[0]->Queued(), 0);
    squad->PurgeUnitOrders(4, 0);
    EXPECT_EQ(followers[0]->Queued(), 0);
}
