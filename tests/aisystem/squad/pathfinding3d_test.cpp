// The planner's search in space on a hand-made field of blocks: the start's
// snap to the lattice, the step table, cell keys, the budget of a call and
// of a search, a start boxed in on every side, and following a 3D path.
#include <gtest/gtest.h>

#include <vector>

#include "aisystem/squad/path_follower.h"
#include "aisystem/squad/pathfinding.h"
#include "tests/aisystem/squad/hand_ground.h"

namespace {

// The square of the single-precision root of 128.
constexpr double STEP_D = 127.99999561874665;

// Runs the planner's 3D search against cubes in space, at three levels. Some tests call single
// helpers on the planner's working context, some call FindPath3D directly so that the nodes can
// still be examined, and some go through CPath::Simulate to the finished targets and follow them.
// Path makes a request and keeps it in paths for TearDown, which releases every path before the
// planner whose pools they draw on. Blocks must be placed before Path is called, since the request
// already tests the ground.
struct Space_Planner : testing::Test {
    void SetUp() override
    {
        planner = new AStar_Pathfinder;
        PathFinder = planner;
        planner->SetGround(&ground);
    }
    void TearDown() override
    {
        for (CPath *p : paths)
            p->Release();
        planner->Release();
        PathFinder = nullptr;
    }
    CPath *Path(Vector_3D_Class from, Vector_3D_Class to, float size = 1.0f, unsigned int flags = PATH_FLAG_3D)
    {
        CPath *p = new CPath(0.866f);
        // Stored at once, so TearDown releases the path even when an assertion ends the test
        // early.
        paths.push_back(p);
        p->BeginPath3D(nullptr, from, to, size, 0.0f, flags);
        return p;
    }
    int Closed(AStar_Context *c)
    {
        int closed = 0;
        // The visited set also holds cells that are still open, so only those flagged closed are
        // counted.
        c->visited_set->For_Each([&](astar_node_struct *n) { closed += (n->flags & ASTAR_CLOSED) ? 1 : 0; });
        return closed;
    }
    std::vector<Vector_3D_Class> Targets(CPath *p)
    {
        std::vector<Vector_3D_Class> out;
        // Begin and Next keep their place inside the list, so two walks over one list must not be
        // nested. A path without targets gives an empty result.
        for (path_target_node_struct **t = p->targets ? p->targets->Begin() : nullptr; t; t = p->targets->Next())
            out.push_back((*t)->position);
        return out;
    }
    // A hollow shell of blocks round the origin: every neighbour of the
    // origin's cell is blocked, the cell itself is free.
    void Cage()
    {
        // Each slab spans 4 to 12 on its side. A unit of size 1 at the origin fills x -1 to 1 and
        // stays free, while one cell over it fills 7 to 9 and hits.
        ground.cubes = {Hand_Cube{4, -12, -12, 12, 12, 12},  Hand_Cube{-12, -12, -12, -4, 12, 12},
                        Hand_Cube{-12, 4, -12, 12, 12, 12},  Hand_Cube{-12, -12, -12, 12, -4, 12},
                        Hand_Cube{-12, -12, 4, 12, 12, 12},  Hand_Cube{-12, -12, -12, 12, 12, -4}};
    }
    Hand_Ground ground;
    AStar_Pathfinder *planner = nullptr;
    std::vector<CPath *> paths;
};

}   // namespace

TEST_F(Space_Planner, TheStartSnapsToTheLatticeForEitherSign)
{
    struct Case {
        Vector_3D_Class from, snapped;
    };
    // x and z go to the nearest multiple of 8, and a tie goes upwards: 4 becomes 8 and -12 becomes
    // -8. The height is kept as given, even off the lattice, as with 50 or -7.
    const Case cases[] = {
        {Vector_3D_Class(13, 50, 21), Vector_3D_Class(16, 50, 24)},
        {Vector_3D_Class(3.9, -7, 4), Vector_3D_Class(0, -7, 8)},
        {Vector_3D_Class(-13, 5, -3), Vector_3D_Class(-16, 5, 0)},
        {Vector_3D_Class(-4.5, 0, -12), Vector_3D_Class(-8, 0, -8)},
    };
    for (const Case &c : cases) {
        CPath *p = Path(c.from, Vector_3D_Class(200, 0, 200));
        ASSERT_EQ(p->status, PATH_WAITING);
        // Until the first search call the best node is the start itself, which is how the snapped
        // position can be read here.
        const astar_node_struct *start = p->context->best_node;
        ASSERT_NE(start, nullptr);
        EXPECT_EQ(start->x, c.snapped.x) << c.from.x;
        EXPECT_EQ(start->y, c.snapped.y) << c.from.y;
        EXPECT_EQ(start->z, c.snapped.z) << c.from.z;
        EXPECT_EQ(start->g_cost, 0);
        EXPECT_EQ(start->parent, nullptr);
    }
}

TEST_F(Space_Planner, HorizontalAxisStepsCost64AndEveryOtherStepD)
{
    AStar_Context *c = new AStar_Context(0.866f);
    EXPECT_EQ(c->BuildCostTable3D(2.0), 5.0);
    struct Row {
        unsigned int d;
        float dx, dy, dz;
        double cost;
    };
    // Directions 0 to 7 are level, 8 is straight up followed by the level eight raised by 8, and
    // 17 is straight down followed by the same eight lowered. The price does not follow the
    // length: a vertical step of 8 metres and a diagonal over all three axes both cost STEP_D.
    const Row rows[] = {{0, 0, 0, 8, 64},       {1, 8, 0, 8, STEP_D},   {2, 8, 0, 0, 64},
                        {6, -8, 0, 0, 64},      {7, -8, 0, 8, STEP_D},  {8, 0, 8, 0, STEP_D},
                        {10, 8, 8, 8, STEP_D},  {16, -8, 8, 8, STEP_D}, {17, 0, -8, 0, STEP_D},
                        {21, 8, -8, -8, STEP_D}, {25, -8, -8, 8, STEP_D}};
    for (const Row &r : rows) {
        const COST_TABLE_3D &t = c->cost_table_3d[r.d];
        EXPECT_EQ(t.dx, r.dx) << r.d;
        EXPECT_EQ(t.dy, r.dy) << r.d;
        EXPECT_EQ(t.dz, r.dz) << r.d;
        EXPECT_EQ(t.cost, r.cost) << r.d;
    }
    // Nearer than 2 metres the start is at the goal; the table stays.
    c->cost_table_3d[0].cost = 1;
    EXPECT_EQ(c->BuildCostTable3D(1.99), 0.0);
    EXPECT_EQ(c->status, ASTAR_AT_GOAL);
    EXPECT_EQ(c->cost_table_3d[0].cost, 1);
    c->Release();
}

TEST_F(Space_Planner, AStraightClimbPaysDPerStepAndALevelStep64)
{
    CPath *up = Path(Vector_3D_Class(0, 0, 0), Vector_3D_Class(0, 40, 0));
    AStar_Context *c = up->context;
    // FindPath3D is called directly because Simulate would go on to build the targets and hand the
    // nodes back, leaving no parents to walk.
    for (int i = 0; i < 10 && c->status == ASTAR_RUNNING; ++i)
        planner->FindPath3D(c);
    ASSERT_EQ(c->status, ASTAR_REACHED);
    // The walk stops at the start, the one node of the route without a parent.
    for (astar_node_struct *n = c->best_node; n && n->parent; n = n->parent) {
        EXPECT_EQ(n->x, 0);
        EXPECT_EQ(n->z, 0);
        // g_cost is held in single precision, so the expected sum is rounded the same way before
        // comparing.
        EXPECT_EQ(n->g_cost, static_cast<float>(n->parent->g_cost + STEP_D));
    }
    CPath *level = Path(Vector_3D_Class(0, 0, 0), Vector_3D_Class(40, 0, 0));
    c = level->context;
    for (int i = 0; i < 10 && c->status == ASTAR_RUNNING; ++i)
        planner->FindPath3D(c);
    ASSERT_EQ(c->status, ASTAR_REACHED);
    for (astar_node_struct *n = c->best_node; n && n->parent; n = n->parent)
        EXPECT_EQ(n->g_cost, n->parent->g_cost + 64) << n->x;
}

TEST_F(Space_Planner, DistinctCellsAtHeightZeroStayDistinct)
{
    CPath *p = Path(Vector_3D_Class(0, 0, 0), Vector_3D_Class(180, 0, 0));
    AStar_Context *c = p->context;
    // The planner's helpers act on its working context, so the request's search is loaded there
    // first. The sets are shared with the request, which is why the count below can be read
    // through c.
    planner->work.Copy_Search(*c);
    astar_node_struct a{}, b{};
    a.x = 8;
    b.x = 16;
    EXPECT_NE(planner->NodeOffset3D(&a), planner->NodeOffset3D(&b));
    a.z = -8;
    b.x = -8;
    EXPECT_NE(planner->NodeOffset3D(&a), planner->NodeOffset3D(&b));
    // One expansion files the start and its 26 neighbours as 27 cells.
    astar_node_struct *start = planner->PopFromOpen();
    // Expanding and closing are separate steps: NextGeneration3D files the neighbours, and the
    // popped node must then be closed by the caller.
    planner->NextGeneration3D(start);
    planner->AddToClosed(start);
    EXPECT_EQ(c->visited_set->Count(), 27u);
}

TEST_F(Space_Planner, ThreeCallsOfFiveExpansionsThenTheSearchSettles)
{
    // Fifteen expansions with steps of 8 metres reach at most 120 metres along x, so a goal 180
    // away cannot be reached within the budget.
    CPath *p = Path(Vector_3D_Class(0, 0, 0), Vector_3D_Class(180, 0, 0));
    AStar_Context *c = p->context;
    EXPECT_EQ(c->max_calls, 3u);
    EXPECT_EQ(c->goal_radius, 5.0);
    planner->FindPath3D(c);
    EXPECT_EQ(c->status, ASTAR_RUNNING);
    EXPECT_EQ(Closed(c), 5);
    // Each expansion counts its 26 neighbours, so five of them make 130; the finished search below
    // shows 15 * 26 = 390.
    EXPECT_EQ(c->call_expansions, 130u);
    planner->FindPath3D(c);
    planner->FindPath3D(c);
    EXPECT_EQ(c->status, ASTAR_RUNNING);
    EXPECT_EQ(c->calls_used, 3u);
    planner->FindPath3D(c);   // the budget is spent: it settles at once
    EXPECT_EQ(c->status, ASTAR_SETTLED);
    EXPECT_EQ(Closed(c), 15);
    EXPECT_EQ(c->expansions, 15u * 26u);
    // The nearest node by estimate leads towards the goal.
    ASSERT_NE(c->best_node, nullptr);
    EXPECT_GT(c->best_node->x, 100);
}

TEST_F(Space_Planner, AStartBlockedOnEverySideSettlesAtTheStart)
{
    Cage();
    CPath *p = Path(Vector_3D_Class(0, 0, 0), Vector_3D_Class(100, 0, 0));
    ASSERT_EQ(p->status, PATH_WAITING);
    // One call is enough: with every neighbour blocked the open set is empty after the start has
    // been expanded.
    p->Simulate();
    EXPECT_EQ(p->status, PATH_FOLLOWING);
    const std::vector<Vector_3D_Class> targets = Targets(p);
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0].x, 0);
    EXPECT_EQ(targets[0].y, 0);
    EXPECT_EQ(targets[0].z, 0);
    // The whole pool is free again, so finishing the request returned its nodes.
    EXPECT_EQ(planner->FreeNodes(), 2048u);
}

TEST_F(Space_Planner, ARequestKeepsItsOwnSetsAndHandsItsNodesBack)
{
    CPath *p = new CPath(0.866f);
    paths.push_back(p);
    // The sets exist from construction, before any request, and the pointers are kept to show that
    // later requests reuse them.
    AStar_Open_Set *open = p->context->open_set;
    AStar_Visited_Set *visited = p->context->visited_set;
    for (int i = 0; i < 3; ++i) {
        p->Reset();
        Vector_3D_Class from(0, 0, 0), to(60, 30, -20);
        p->BeginPath3D(nullptr, from, to, 1.0f, 0.0f, PATH_FLAG_3D);
        EXPECT_EQ(p->context->open_set, open);
        EXPECT_EQ(p->context->visited_set, visited);
        for (int call = 0; call < 10 && p->status == PATH_WAITING; ++call)
            p->Simulate();
        EXPECT_EQ(p->status, PATH_FOLLOWING);
        // Checked before the next Reset, so it is the end of the search that empties the set, not
        // the reset.
        EXPECT_TRUE(visited->IsEmpty());
        EXPECT_EQ(planner->FreeNodes(), 2048u);
    }
}

TEST_F(Space_Planner, AUnitFollowsTheTargetsRoundABlockToTheGoal)
{
    // The block sits across the straight line. For a unit of size 2 at x 24, the cell at height 8
    // clears the top at 6, but the one at -8 reaches up to -4 and hits.
    ground.cubes = {Hand_Cube{20, -6, -6, 28, 6, 6}};
    const Vector_3D_Class goal(48, 0, 0);
    CPath *p = Path(Vector_3D_Class(0, 0, 0), goal, 2.0f);
    for (int call = 0; call < 10 && p->status == PATH_WAITING; ++call)
        p->Simulate();
    ASSERT_EQ(p->status, PATH_FOLLOWING);
    const std::vector<Vector_3D_Class> targets = Targets(p);
    ASSERT_GE(targets.size(), 2u);
    for (const Vector_3D_Class &t : targets)
        EXPECT_FALSE(ground.Object_Box(nullptr, t, 2.0f, nullptr)) << t.x << "," << t.y << "," << t.z;
    EXPECT_LE((targets.back() - goal).Mag(), 5.0);
    // Stand on each target in turn: the next one is answered, then arrival.
    Matrix_3D_Class at;
    Vector_3D_Class heading = p->UpdatePosition3D(at, nullptr, 0.1);
    // The answer is the target's own position and not a direction: standing on target i, the loop
    // below expects the x of target i + 1.
    EXPECT_EQ(heading.x, targets[0].x);
    for (size_t i = 0; i < targets.size(); ++i) {
        at.p[0] = targets[i].x;
        at.p[1] = targets[i].y;
        at.p[2] = targets[i].z;
        heading = p->UpdatePosition3D(at, nullptr, 0.1);
        if (i + 1 < targets.size()) {
            EXPECT_EQ(p->status, PATH_FOLLOWING);
            EXPECT_EQ(heading.x, targets[i + 1].x);
        }
    }
    EXPECT_EQ(p->status, PATH_ARRIVED);
}

TEST_F(Space_Planner, AStartNearItsGoalFollowsNothingAndThenFails)
{
    // The goal is about 1.73 metres away, under the 2 metres at which BuildCostTable3D reports the
    // start as at the goal. No search runs, so the first update finds no target and fails.
    CPath *p = Path(Vector_3D_Class(0, 0, 0), Vector_3D_Class(1, 1, 1));
    EXPECT_EQ(p->status, PATH_FOLLOWING);
    Matrix_3D_Class at;
    p->UpdatePosition3D(at, nullptr, 0.1);
    EXPECT_EQ(p->status, PATH_FAILED);
}

TEST_F(Space_Planner, AQuickRequestMarchesUntilABlock)
{
    ground.cubes = {Hand_Cube{30, -20, -20, 40, 20, 20}};
    CPath *p = Path(Vector_3D_Class(0, 0, 0), Vector_3D_Class(60, 0, 0), 2.0f, PATH_FLAG_3D | PATH_FLAG_QUICK);
    p->Simulate();
    ASSERT_EQ(p->status, PATH_FOLLOWING);
    const std::vector<Vector_3D_Class> targets = Targets(p);
    ASSERT_EQ(targets.size(), 1u);
    // With size 2 the box at 28 would reach 30 and touch the block, which counts as a hit; at 26
    // it ends at 28.
    EXPECT_EQ(targets[0].x, 26);   // the last step whose box stays clear of x 30
    EXPECT_EQ(p->quick_solution, 1);
}

TEST_F(Space_Planner, FindValidTakesTheFirstFreeCellOfTheRings)
{
    ground.cubes = {Hand_Cube{-10, -10, -10, 10, 10, 10}};
    // No request is made here, so the step table and the unit size that the rings depend on are
    // set by hand. Any distance of 2 or more lays the table.
    planner->work.BuildCostTable3D(100);
    planner->work.unit_size = 1;
    Vector_3D_Class p(0, 0, 0);
    // A cell of ring 1 lies 8 metres out on each axis it moves along, where the unit fills 7 to 9
    // and is still inside the block's 10. At 16 it fills 15 to 17 and is clear.
    planner->FindValid3D(p, 0);
    // Ring 2 (16 metres) along direction 0 is the first clear of the block.
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(p.z, 16);
}

TEST_F(Space_Planner, AGroundRequestInSpaceMovesItsPointsThroughTheLatticeRings)
{
    ground.space = true;
    ground.cubes = {Hand_Cube{-10, -10, -10, 10, 10, 10}};
    // A ground request's work: its eight ground steps, no lattice steps.
    planner->work.BuildCostTable(100);
    planner->work.unit_size = 1;
    Vector_3D_Class p(0, 0, 0);
    // FindValid has to lay the lattice steps itself here. BuildCostTable3D sets ASTAR_AT_GOAL for
    // a distance under 2, so the status check below would catch steps laid with too short a
    // distance.
    planner->FindValid(p, 0);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(p.z, 16) << "ring 2 along the first lattice direction, as a space request";
    EXPECT_EQ(planner->work.status, ASTAR_RUNNING) << "laying the lattice steps leaves the request running";
    // A free point stays.
    Vector_3D_Class free_point(40, 0, 40);
    planner->FindValid(free_point, 0);
    EXPECT_EQ(free_point.x, 40);
    EXPECT_EQ(free_point.z, 40);
}
