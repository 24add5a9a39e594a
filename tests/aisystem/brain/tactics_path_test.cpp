// Path patrols on a unit with an inherent path: the choices at both ends
// of the path stay on it, a single point ends the walk, the combat choice
// of the point best placed against the target (with its weighted score),
// one point per decision, and the purge when the engagement changes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "aisystem/brain/ailib.h"
#include "tests/aisystem/brain/steered_unit.h"

namespace tactics_path_test {

namespace {

// A unit with a path of its own.
class Path_Unit : public Steered_Unit {
public:
    using Steered_Unit::Steered_Unit;
    // Lends out a pointer into the unit's own vector, so p holds good only until path is resized
    // or cleared. With an empty path it returns false and leaves p and n as they were.
    bool GetInherentPath(Vector_3D_Class *&p, int &n) override
    {
        if (path.empty())
            return false;
        p = path.data();
        n = static_cast<int>(path.size());
        return true;
    }
    std::vector<Vector_3D_Class> path;
};

struct Path_Patrol : Steered_Fixture {
    // Point i lies at x = 20 i, so five points span 0 to 80 and the tests turn a point's index
    // into its place by multiplying by 20.
    Path_Unit *Walker(int mode, int points)
    {
        Path_Unit *u = new Path_Unit(3);
        u->GetBrain()->engagement_mode = static_cast<int16_t>(mode);
        u->GetBrain()->defcon = manager->Get_Defcon_Data(1);
        u->Set_bSphere(0, 0, 0, 1);
        for (int i = 0; i < points; ++i)
            u->path.emplace_back(20.0 * i, 0, 0);
        units.push_back(u);
        return u;
    }
    // The points the unit was sent to (direct moves) since the mark.
    std::vector<Vector_3D_Class> Moves(Stub_Unit *u)
    {
        // Stands, waits and other order types are dropped, so a test that counts moves is not
        // upset by them. The caller sets mark before the step it wants to look at.
        std::vector<Vector_3D_Class> out;
        for (const Given_Order &o : Since_Mark(u))
            if (o.type == ORDER_MOVE_DIRECT)
                out.push_back(o.point);
        return out;
    }
};

TEST_F(Path_Patrol, AChoiceAtEitherEndStaysOnThePath)
{
    struct row {
        int stand, low, high;
    };
    // At the first point the choice may be 0 or 1, at the last of the five 3 or 4. An index of -1
    // or 5 would fall outside the path.
    for (row r : {row{0, 0, 1}, row{4, 3, 4}}) {
        bool seen_low = false, seen_high = false;
        // Each round seeds rand again and builds a new unit, so a seed named in a failure can be
        // replayed by itself.
        for (unsigned seed = 1; seed <= 12; ++seed) {
            srand(seed);
            Path_Unit *u = Walker(TACTIC_PATROL, 5);
            u->Place(20.0 * r.stand, 0, 0);
            Base_Tactical_Class *t = Start(Make_Patrol_Path1, u);
            mark = u->given.size();
            ASSERT_TRUE(Step(t)) << seed;
            EXPECT_EQ(state.step, 2) << "on its point";
            ASSERT_GE(state.count, r.low) << seed;
            ASSERT_LE(state.count, r.high) << seed;
            std::vector<Vector_3D_Class> moves = Moves(u);
            ASSERT_EQ(moves.size(), 1u);
            // The order and the brain's origin must both follow the chosen index: a count of 3
            // means x 60 in each.
            EXPECT_EQ(moves[0].x, 20.0 * state.count);
            EXPECT_EQ(u->GetBrain()->origin.x, 20.0 * state.count);
            EXPECT_EQ(u->given.back().flags, ORDER_FLAG_FIRE_ENGAGED);
            EXPECT_EQ(u->given.back().time, 0);
            // The range checks alone would still pass if one and the same point came up for all
            // seeds, so both ends of the range have to be seen.
            seen_low = seen_low || state.count == r.low;
            seen_high = seen_high || state.count == r.high;
        }
        EXPECT_TRUE(seen_low && seen_high) << "both choices with these seeds";
    }
}

TEST_F(Path_Patrol, TheWalkGoesOnFromPointToPointAndASinglePointEndsIt)
{
    srand(3);
    Path_Unit *u = Walker(TACTIC_PATROL, 5);
    u->Place(41, 0, 0);   // off its point: to the nearest first
    Base_Tactical_Class *t = Start(Make_Patrol_Path1, u);
    ASSERT_TRUE(Step(t));
    EXPECT_EQ(state.step, 1);
    // From x 41, point 2 at 40 is 1 away and point 3 at 60 is 19 away, so the walk joins the path
    // at index 2.
    EXPECT_EQ(state.count, 2);
    for (int i = 0; i < 20; ++i) {
        // Putting the unit on its chosen point and running its orders presents the next step with
        // an arrival, so the walk can choose again. The loop checks the bounds of the index, not
        // the route, which depends on the seed.
        u->Place(20.0 * state.count, 0, 0);
        u->Run_Orders(0.1);
        ASSERT_TRUE(Step(t)) << i;
        ASSERT_GE(state.count, 0);
        ASSERT_LT(state.count, 5);
    }

    Path_Unit *alone = Walker(TACTIC_PATROL, 1);
    t = Start(Make_Patrol_Path1, alone);
    EXPECT_FALSE(Step(t)) << "standing on the only point";
    // GetInherentPath now returns false, and the tactic has to refuse the unit on that answer.
    alone->path.clear();
    EXPECT_FALSE(t->IsLegal(alone)) << "no path";
}

TEST_F(Path_Patrol, TheCombatChoiceWeighsTheNeighboursAndPicksPoint5WithScore76)
{
    // Distances to the threat at the origin: point 2 100, point 5 95,
    // point 7 90, the others farther; the unit stands at point 4.
    const double far[] = {200, 180, 100, 150, 160, 95, 170, 90, 190};
    std::vector<Vector_3D_Class> points;
    // Here z grows by 10 a point but stays below x. The exact score of 76 expected below means
    // that such a smaller z adds nothing to the distance.
    for (int k = 0; k < 9; ++k)
        points.emplace_back(far[k], 0, 10.0 * k);
    double score = 0;
    EXPECT_EQ(Path_Combat_Choice(points.data(), 9, 4, Vector_3D_Class(0, 0, 0), 2.0, &score), 5);
    EXPECT_DOUBLE_EQ(score, 76) << "95 x 0.8; point 7's 90 is not below it";
    // Without a weight, 75.9 just undercuts the 76 of point 5, so the choice moves to point 7. At
    // 90 it lost, although it was nearer than point 5's unweighted 95.
    points[7].x = 75.9;
    EXPECT_EQ(Path_Combat_Choice(points.data(), 9, 4, Vector_3D_Class(0, 0, 0), 2.0, &score), 7);
    // A point within the free-range radius never counts.
    points[3].x = 1.5;
    points[3].z = 0;
    // Point 3 is now 1.5 from the threat, inside the radius of 2, and would win by far if it
    // counted. Its z had to be cleared as well, since the old 30 would have kept it outside the
    // radius.
    EXPECT_EQ(Path_Combat_Choice(points.data(), 9, 4, Vector_3D_Class(0, 0, 0), 2.0, &score), 7);
}

TEST_F(Path_Patrol, InCombatTheUnitMovesOnePointPerDecisionTowardsTheChoice)
{
    Path_Unit *u = Walker(TACTIC_COMBAT, 8);
    Steered_Unit *enemy = Steered(4, TACTIC_COMBAT);
    enemy->Place(150, 0, 0);   // nearest to point 7 (140)
    u->GetBrain()->weapons_target = enemy;
    u->Place(40, 0, 0);
    Base_Tactical_Class *t = Start(Make_Patrol_Path2, u);
    EXPECT_EQ(state.mode, TACTIC_COMBAT);
    ASSERT_TRUE(Step(t));
    EXPECT_EQ(state.step, 2) << "on point 2";
    std::vector<int> path;
    // Point 7 is five steps from point 2, so the sixth round shows what happens after arrival: one
    // order is still given, to point 7 again.
    for (int i = 0; i < 6; ++i) {
        mark = u->given.size();
        ASSERT_TRUE(Step(t));
        std::vector<Given_Order> given = Since_Mark(u);
        ASSERT_EQ(given.size(), 1u);
        EXPECT_EQ(given[0].flags, ORDER_FLAG_FIRE_ENGAGED | ORDER_FLAG_AUTO_REVERSE);
        path.push_back(state.count);
        u->Place(20.0 * state.count, 0, 0);
        u->Run_Orders(0.1);
    }
    EXPECT_EQ(path, (std::vector<int>{3, 4, 5, 6, 7, 7})) << "then it holds point 7";
}

TEST_F(Path_Patrol, AfterCombatTheUnitWatchesFromItsPoint)
{
    // Points 0 .. 3 at x 0, 20, 40, 60; the last known target place is 20,
    // 10, 20 and 40 from them: point 1, where the unit stands, is best.
    Path_Unit *u = Walker(TACTIC_PURSUE, 4);
    u->GetBrain()->target_point = Vector_3D_Class(20, 0, 10);
    // This pursuit time comes back below as the length of the wait order.
    u->GetBrain()->post_combat_time = 7;
    u->Place(20, 0, 0);
    Base_Tactical_Class *t = Start(Make_Patrol_Path2, u);
    ASSERT_TRUE(Step(t));
    EXPECT_EQ(state.step, 2);
    EXPECT_EQ(state.count, 1);
    mark = u->given.size();
    ASSERT_TRUE(Step(t));
    std::vector<Given_Order> watch = Since_Mark(u);
    ASSERT_EQ(watch.size(), 2u) << "standing on the point: no move";
    EXPECT_EQ(watch[0].type, ORDER_STAND);
    EXPECT_EQ(watch[1].type, ORDER_NOP);
    EXPECT_DOUBLE_EQ(watch[1].time, 7.0);

    // Half a unit off it: a step of the free-range radius towards it first.
    u->Run_Orders(1.0);
    u->Place(20.5, 0, 0);
    ASSERT_TRUE(Step(t));
    watch = Since_Mark(u);
    ASSERT_EQ(watch.size(), 3u);
    EXPECT_EQ(watch[0].type, ORDER_MOVE_DIRECT);
    EXPECT_EQ(watch[0].flags, 0u);
    // The step has the full radius of 2, however small the gap: 20.5 - 2 = 18.5, which lies beyond
    // the point at 20.
    EXPECT_NEAR(watch[0].point.x, 18.5, 1e-6);
}

TEST_F(Path_Patrol, AChangeFromPatrolToCombatPurgesThePatrolMovesAtOnce)
{
    srand(5);
    Path_Unit *u = Walker(TACTIC_PATROL, 5);
    u->Place(30, 0, 0);
    u->GetBrain()->target_point = Vector_3D_Class(200, 0, 0);
    Base_Tactical_Class *t = Start(Make_Patrol_Path2, u);
    // Finishes whatever the start may have queued, so that the count of 1 below is the patrol move
    // alone.
    u->Run_Orders(0.1);
    ASSERT_TRUE(Step(t));
    EXPECT_EQ(u->Queued(), 1) << "a patrol move waits in the queue";
    const uint32_t patrol_flags = u->given.back().flags;
    EXPECT_EQ(patrol_flags, 0u);

    u->GetBrain()->engagement_mode = TACTIC_COMBAT;
    mark = u->given.size();
    // The patrol move has not been run yet. This one step has to notice the new engagement mode,
    // drop the old move and give the combat move; if the old one stayed, the queue would hold 2.
    ASSERT_TRUE(Step(t));
    EXPECT_EQ(state.mode, TACTIC_COMBAT);
    EXPECT_EQ(u->Queued(), 1) << "only the combat move is left";
    std::vector<Given_Order> combat = Since_Mark(u);
    ASSERT_EQ(combat.size(), 1u);
    EXPECT_EQ(combat[0].flags, ORDER_FLAG_FIRE_ENGAGED | ORDER_FLAG_AUTO_REVERSE);
}

TEST_F(Path_Patrol, OutOfCombatTheUnitLingersAboutEachPointBeforeMovingOn)
{
    srand(8);
    Path_Unit *u = Walker(TACTIC_PATROL, 5);
    u->Place(40, 0, 0);
    Base_Tactical_Class *t = Start(Make_Patrol_Path2, u);
    ASSERT_TRUE(Step(t));
    EXPECT_EQ(state.step, 2);
    int lingers = 0, moves_on = 0;
    for (int i = 0; i < 60; ++i) {
        mark = u->given.size();
        ASSERT_TRUE(Step(t));
        std::vector<Vector_3D_Class> moves = Moves(u);
        // The number of direct moves tells the two cases apart: one is a stroll about the current
        // point, two mean that the unit goes on along the path.
        if (moves.size() == 1) {
            ++lingers;
            // With a radius of 2 the limit is 1.25 x 2 = 2.5; the 1e-9 allows for rounding.
            EXPECT_LE(AILIB_quick_distance(moves[0], u->path[static_cast<size_t>(state.count)]), 2.5 + 1e-9)
                << "the library's random vector reaches 1.25 radii along z";
        } else if (moves.size() == 2) {
            ++moves_on;
        }
        u->Run_Orders(0.1);
    }
    EXPECT_GT(lingers, moves_on);
    EXPECT_GT(moves_on, 0);
}

TEST_F(Path_Patrol, BothRegistriesMakeThePathPatrols)
{
    for (int build : {0, 2}) {
        if (build == 0)
            tactics->Initialize_Terrain_Tactics();
        else
            tactics->Initialize_Vededera_Tactics();
        for (const char *name : {"PathFollow1", "PathFollow2"}) {
            Base_Tactical_Class *t = tactics->FindUnitTacticByName(name);
            ASSERT_NE(t, nullptr) << name;
            // One tactic object serves patrol, combat and pursuit, as the tests above use
            // Make_Patrol_Path2, so no category may be turned down.
            for (unsigned c = 0; c < MAX_TACTICAL_CATEGORIES; ++c)
                EXPECT_TRUE(t->IsOperationValid(c)) << name << " " << c;
        }
    }
}

} // namespace

} // namespace tactics_path_test
