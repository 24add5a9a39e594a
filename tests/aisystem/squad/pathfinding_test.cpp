// The A* planner on a hand-made ground: routes, the open set's order, the
// re-opening of closed cells, the budget of a call, the pools, FindValid's
// rings, straight-line clearance and the march.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "aisystem/squad/path_follower.h"
#include "aisystem/squad/pathfinding.h"
#include "gameobjs/world/userpath.h"
#include "tests/aisystem/squad/hand_ground.h"
#include "tests/gameobjs/entity/small_bridge.h"
#include "util/processor.h"

namespace {

struct Planner : testing::Test {
    void SetUp() override
    {
        planner = new AStar_Pathfinder;
        PathFinder = planner;
        planner->SetGround(&ground);
        num_astar_node = num_avl = num_comparable = num_path_target = 0;
    }
    void TearDown() override
    {
        for (CPath *p : paths)
            p->Release();
        planner->Release();
        PathFinder = nullptr;
    }
    CPath *Path(Vector_3D_Class from, Vector_3D_Class to, float size = 1.0f, unsigned int flags = 0)
    {
        CPath *p = new CPath(0.866f);
        paths.push_back(p);
        p->BeginPath(nullptr, from, to, size, flags);
        return p;
    }
    // Runs the search to its end; the number of calls it took.
    int Search(CPath *p, int most = 20)
    {
        int calls = 0;
        while (p->status == PATH_WAITING && calls < most) {
            p->Simulate();
            ++calls;
        }
        return calls;
    }
    std::vector<Vector_3D_Class> Targets(CPath *p)
    {
        std::vector<Vector_3D_Class> out;
        for (path_target_node_struct **t = p->targets ? p->targets->Begin() : nullptr; t; t = p->targets->Next())
            out.push_back((*t)->position);
        return out;
    }
    // The cells of the route from the best node back to the start.
    std::vector<astar_node_struct *> Route(AStar_Context *c)
    {
        std::vector<astar_node_struct *> out;
        for (astar_node_struct *n = c->best_node; n; n = n->parent)
            out.push_back(n);
        return out;
    }
    Hand_Ground ground;
    AStar_Pathfinder *planner = nullptr;
    std::vector<CPath *> paths;
};

astar_node_struct Node(float f, uint32_t key)
{
    astar_node_struct n{};
    n.f_cost = f;
    n.key = key;
    return n;
}

}   // namespace

TEST(AStarContext, CostTableGoalRadiusAndCalls)
{
    AStar_Context *c = new AStar_Context(0.866f);
    c->Initialize(nullptr, Vector_3D_Class(0, 0, 0), Vector_3D_Class(4, 0, -4), nullptr, 1, 0);
    EXPECT_EQ(c->status, ASTAR_AT_GOAL);
    EXPECT_EQ(c->cost_table[1].cost, 0);   // untouched
    c->Initialize(nullptr, Vector_3D_Class(0, 0, 0), Vector_3D_Class(4.1, 0, 0), nullptr, 1, 0);
    EXPECT_EQ(c->status, ASTAR_RUNNING);
    EXPECT_EQ(c->goal_radius, 3);
    EXPECT_EQ(c->cost_table[0].cost, 16);
    EXPECT_EQ(c->cost_table[0].dz, 4);
    EXPECT_GT(c->cost_table[1].cost, 32);
    EXPECT_EQ(static_cast<float>(c->cost_table[1].cost), 32.0f);
    EXPECT_EQ(c->cost_table[5].dx, -4);
    const double distances[] = {100, 400, 5000};
    const uint32_t calls[] = {3, 6, 8};
    for (int i = 0; i < 3; ++i) {
        c->Initialize(nullptr, Vector_3D_Class(0, 0, 0), Vector_3D_Class(distances[i], 0, 0), nullptr, 1, 0);
        EXPECT_EQ(c->max_calls, calls[i]) << distances[i];
    }
    c->Initialize(nullptr, Vector_3D_Class(0, 0, 0), Vector_3D_Class(100, 0, 0), nullptr, 1, 0x48);
    EXPECT_EQ(c->ignore_slope, 1);
    EXPECT_EQ(c->limit_depth, 0);
    EXPECT_EQ(c->avoid_hazards, 1);
    c->Reset();
    EXPECT_EQ(c->ignore_slope, 1);
    EXPECT_EQ(c->slope_cos, 0.866f);
    c->Release();
}

TEST_F(Planner, EqualTotalsLeaveTheOpenSetBySmallerUnsignedKey)
{
    AStar_Context *c = new AStar_Context(0.866f);
    planner->work.Copy_Search(*c);
    astar_node_struct a = Node(10, 0xFFFFFFF0u), b = Node(10, 5), d = Node(9, 0xFFFFFFFFu);
    planner->AddToOpen(&a);
    planner->AddToOpen(&b);
    planner->AddToOpen(&d);
    EXPECT_EQ(planner->PopFromOpen(), &d);
    EXPECT_EQ(planner->PopFromOpen(), &b);
    EXPECT_EQ(planner->PopFromOpen(), &a);
    EXPECT_EQ(planner->PopFromOpen(), nullptr);
    EXPECT_EQ(planner->HasBeenVisited(&b), &b);
    // The stack nodes must not go to the pools.
    c->visited_set->Clear();
    c->Release();
}

// A total of -0 is a total of 0: the smaller key leaves first, under the
// simulation's rounding (toward minus infinity) as under any other.
TEST(AStarOpenSet, ZerosOfEitherSignTieAndLeaveByKey)
{
    const int saved = Set_Rounding(0x700);
    AStar_Open_Set open;
    astar_node_struct plus = Node(0.0f, 1), minus = Node(-0.0f, 2), more = Node(0.5f, 0);
    open.Insert(&more);
    open.Insert(&minus);
    open.Insert(&plus);
    EXPECT_EQ(open.Pop(), &plus);
    EXPECT_EQ(open.Pop(), &minus);
    EXPECT_EQ(open.Pop(), &more);
    Set_Rounding(saved);
}

// Filings and removals interleaved as a search makes them (new cells often
// the least of all, a cell filed again after it left, the set emptied and
// used again): every removal is the least entry by total, then key, as a
// sorted reference has it, across the storage's growth.
TEST(AStarOpenSet, EveryRemovalIsTheLeastByTotalThenKey)
{
    AStar_Open_Set open;
    std::vector<astar_node_struct> nodes(3000);
    std::set<std::pair<float, uint32_t>> reference;
    uint32_t seed = 12345;
    auto next = [&seed]() { return seed = seed * 1103515245u + 12345u; };
    for (int round = 0; round < 2; ++round) {
        size_t filed = 0;
        float least = 1e6f;
        for (int step = 0; step < 6000; ++step) {
            const uint32_t r = next() >> 8;
            if (r % 5 < 3 && filed < nodes.size()) {
                astar_node_struct &n = nodes[filed];
                n.key = (r * 2654435761u) ^ static_cast<uint32_t>(filed);
                // Mostly below everything waiting, now and then anywhere;
                // some totals shared.
                n.f_cost = (r % 7 == 0) ? static_cast<float>(r % 64) * 1000.0f : least - static_cast<float>(r % 3);
                least = std::min(least, n.f_cost);
                open.Insert(&n);
                reference.insert({n.f_cost, n.key});
                ++filed;
            } else if (!reference.empty()) {
                astar_node_struct *n = open.Pop();
                ASSERT_NE(n, nullptr) << step;
                ASSERT_EQ(std::make_pair(n->f_cost, n->key), *reference.begin()) << round << " " << step;
                reference.erase(reference.begin());
            }
            ASSERT_EQ(open.Count(), reference.size());
        }
        while (!reference.empty()) {
            astar_node_struct *n = open.Pop();
            ASSERT_NE(n, nullptr);
            ASSERT_EQ(std::make_pair(n->f_cost, n->key), *reference.begin());
            reference.erase(reference.begin());
        }
        EXPECT_EQ(open.Pop(), nullptr);
        EXPECT_TRUE(open.IsEmpty());
        open.Insert(&nodes[0]);
        open.Clear();
        EXPECT_TRUE(open.IsEmpty());
    }
}

TEST_F(Planner, ACheaperWayReopensAClosedCellKeepingParentAndTotal)
{
    CPath *p = Path(Vector_3D_Class(0, 0, 0), Vector_3D_Class(40, 0, 0));
    AStar_Context *c = p->context;
    planner->work.Copy_Search(*c);
    astar_node_struct *start = c->best_node;
    // A closed cell beside the start, reached before at a high cost.
    astar_node_struct *old = planner->GetFreeNode();
    *old = astar_node_struct{};
    old->x = 4;
    old->z = 0;
    old->g_cost = 500;
    old->f_cost = 700;
    old->key = AStar_Pathfinder::NodeOffset(old);
    old->parent = nullptr;
    planner->AddToClosed(old);
    planner->NextGeneration(start);
    EXPECT_EQ(old->g_cost, 16);
    EXPECT_EQ(old->f_cost, 700);
    EXPECT_EQ(old->parent, nullptr);
    EXPECT_FALSE(old->flags & ASTAR_CLOSED);
    EXPECT_TRUE(old->flags & ASTAR_OPEN);
}

TEST_F(Planner, AStraightRouteHasOnlyItsEndTarget)
{
    CPath *p = Path(Vector_3D_Class(2, 0, 2), Vector_3D_Class(82, 0, 2));
    ASSERT_EQ(p->status, PATH_WAITING);
    Search(p);
    EXPECT_EQ(p->status, PATH_FOLLOWING);
    const std::vector<Vector_3D_Class> targets = Targets(p);
    ASSERT_GE(targets.size(), 1u);
    EXPECT_LE(targets.size(), 2u);
    EXPECT_LE(std::fabs(targets.back().x - 82), 3);
    EXPECT_EQ(p->final_target.x, targets.back().x);
    // The nodes went back to the pools.
    EXPECT_EQ(planner->FreeNodes(), 2048u);
    EXPECT_EQ(planner->FreeComparables(), 1024u);
    EXPECT_EQ(planner->FreeAVLNodes(), 1024u);
}

TEST_F(Planner, ARouteGoesRoundAWallAndTurnsAtItsCorners)
{
    ground.boxes.push_back(Hand_Box{38, -30, 42, 30});
    CPath *p = Path(Vector_3D_Class(2, 0, 2), Vector_3D_Class(82, 0, 2));
    AStar_Context *c = p->context;
    for (int i = 0; i < 20 && c->status == ASTAR_RUNNING; ++i)
        planner->FindPath(c);
    EXPECT_EQ(c->status, ASTAR_REACHED);
    for (astar_node_struct *n : Route(c))
        EXPECT_FALSE(ground.Blocked(n->x, n->z, 1.0)) << n->x << "," << n->z;
    Path_Target_List *list = planner->GetSolution(c, &p->quick_solution, &p->final_target, nullptr, 0);
    int count = 0;
    for (path_target_node_struct **t = list->Begin(); t; t = list->Next()) {
        ++count;
        planner->ReleasePathTargetNode(*t);
    }
    delete list;
    EXPECT_GE(count, 3);   // round the end of the wall and back
    EXPECT_LT(count, 10);
}

TEST_F(Planner, ACallExpandsAtMost128NodesAndTheNextGoesOn)
{
    // A goal walled in on every side: the search spends its budget.
    ground.boxes = {Hand_Box{180, -20, 184, 20}, Hand_Box{216, -20, 220, 20}, Hand_Box{180, -20, 220, -16},
                    Hand_Box{180, 16, 220, 20}};
    CPath *p = Path(Vector_3D_Class(0, 0, 0), Vector_3D_Class(200, 0, 0));
    AStar_Context *c = p->context;
    EXPECT_EQ(c->max_calls, 3u);
    planner->FindPath(c);
    EXPECT_EQ(c->status, ASTAR_RUNNING);
    EXPECT_EQ(c->call_expansions, 128u);
    EXPECT_EQ(c->expansions, 128u);
    EXPECT_EQ(c->calls_used, 1u);
    planner->FindPath(c);
    planner->FindPath(c);
    EXPECT_EQ(c->expansions, 384u);
    EXPECT_EQ(c->status, ASTAR_RUNNING);
    planner->FindPath(c);   // the budget is spent: it settles at once
    EXPECT_EQ(c->expansions, 384u);
    EXPECT_EQ(c->status, ASTAR_SETTLED);
    ASSERT_NE(c->best_node, nullptr);
    EXPECT_LT(c->best_node->x, 180);
}

TEST_F(Planner, ASearchCarriedOverFramesEqualsTheSameSearchWithoutTheCopy)
{
    ground.boxes.push_back(Hand_Box{38, -200, 42, 200});
    ground.lakes.push_back(Hand_Box{50, 10, 70, 40});
    ground.water = -1;
    ground.steep.push_back(Hand_Box{20, -40, 30, -10});
    const Vector_3D_Class from(2, 0, 2), to(82, 0, 6);
    CPath *p = Path(from, to);
    AStar_Context *c = p->context;
    int calls = 0;
    while (c->status == ASTAR_RUNNING && calls < 20) {
        planner->FindPath(c);
        ++calls;
    }
    EXPECT_GT(calls, 1);
    std::vector<Vector_3D_Class> carried;
    for (astar_node_struct *n : Route(c))
        carried.push_back(Vector_3D_Class(n->x, n->y, n->z));
    const uint32_t expansions = c->expansions;
    p->Cleanup();

    // The same request served in the planner's own working context.
    AStar_Context &w = planner->work;
    w.open_set = new AStar_Open_Set;
    w.visited_set = new AStar_Visited_Set;
    w.Initialize(nullptr, from, to, nullptr, 1.0f, 0);
    unsigned int flags = 0;
    planner->Initialize(&w, flags);
    for (int i = 0; i < 20 && w.status == ASTAR_RUNNING; ++i)
        planner->FindPath(&w);
    std::vector<Vector_3D_Class> direct;
    for (astar_node_struct *n : Route(&w))
        direct.push_back(Vector_3D_Class(n->x, n->y, n->z));
    EXPECT_EQ(w.expansions, expansions);
    ASSERT_EQ(direct.size(), carried.size());
    for (size_t i = 0; i < direct.size(); ++i) {
        EXPECT_EQ(direct[i].x, carried[i].x) << i;
        EXPECT_EQ(direct[i].z, carried[i].z) << i;
    }
    w.Empty_Sets();
    delete w.open_set;
    delete w.visited_set;
    w.open_set = nullptr;
    w.visited_set = nullptr;
}

TEST_F(Planner, PoolsGrowFromTheHeapAndCountTheOverflow)
{
    ground.boxes = {Hand_Box{480, -40, 484, 40}, Hand_Box{516, -40, 520, 40}, Hand_Box{480, -40, 520, -36},
                    Hand_Box{480, 36, 520, 40}};
    // Two searches under way at once hold more records than the pools.
    CPath *a = Path(Vector_3D_Class(0, 0, 0), Vector_3D_Class(500, 0, 0));
    CPath *b = Path(Vector_3D_Class(0, 0, 400), Vector_3D_Class(500, 0, 0));
    for (int i = 0; i < 7; ++i) {
        planner->FindPath(a->context);
        planner->FindPath(b->context);
    }
    EXPECT_EQ(a->context->status, ASTAR_RUNNING);
    EXPECT_GT(num_astar_node, 0);
    // The sets keep their own storage: the item pools are not drawn on.
    EXPECT_EQ(num_comparable, 0);
    EXPECT_EQ(num_avl, 0);
    Search(a);
    Search(b);
    EXPECT_EQ(a->status, PATH_FOLLOWING);   // settled for the best node
    EXPECT_EQ(planner->FreeNodes(), static_cast<size_t>(2048 + num_astar_node));
    EXPECT_EQ(planner->FreeComparables(), static_cast<size_t>(1024 + num_comparable));
    EXPECT_EQ(planner->FreeAVLNodes(), static_cast<size_t>(1024 + num_avl));
}

TEST_F(Planner, FindValidTakesTheFirstFreeCellOfTheRings)
{
    ground.boxes.push_back(Hand_Box{90, 90, 110, 110});
    CPath *p = Path(Vector_3D_Class(0, 0, 0), Vector_3D_Class(100, 0, 100));
    // Ring 3 (12 metres) is the first clear of the box grown by the unit's size.
    EXPECT_EQ(p->final_target.x, 100);
    EXPECT_EQ(p->final_target.z, 112);
}

TEST_F(Planner, AGoalInADeepLakeMovesAshoreUnlessDepthIsFree)
{
    ground.lakes.push_back(Hand_Box{90, 90, 110, 110});
    ground.water = 0;
    ground.lake_floor = -5;
    CPath *p = Path(Vector_3D_Class(0, 0, 0), Vector_3D_Class(100, -5, 100), 3.0f);
    EXPECT_EQ(p->final_target.z, 112);
    CPath *wading = Path(Vector_3D_Class(0, 0, 0), Vector_3D_Class(100, -5, 100), 3.0f, PATH_FLAG_ANY_DEPTH);
    EXPECT_EQ(wading->final_target.z, 100);
}

TEST_F(Planner, DamagingKindTwoAndSteepGroundAreNotStoodOn)
{
    ground.hazards.push_back(Hand_Box{0, 0, 10, 10});
    ground.kind_two.push_back(Hand_Box{20, 0, 30, 10});
    ground.steep.push_back(Hand_Box{40, 0, 50, 10});
    planner->work.Initialize(nullptr, Vector_3D_Class(0, 0, 0), Vector_3D_Class(100, 0, 0), nullptr, 1, 0);
    struct Case {
        double x;
        bool valid;
    };
    const Case cases[] = {{5, false}, {25, false}, {45, false}, {65, true}};
    for (const Case &k : cases) {
        Vector_3D_Class at(k.x, 0, 5);
        EXPECT_EQ(planner->IsValid(nullptr, at, at, 0, 1), k.valid) << k.x;
    }
    planner->work.Initialize(nullptr, Vector_3D_Class(0, 0, 0), Vector_3D_Class(100, 0, 0), nullptr, 1, 0x50);
    for (const Case &k : cases) {
        Vector_3D_Class at(k.x, 0, 5);
        EXPECT_EQ(planner->IsValid(nullptr, at, at, 0, 1), k.x != 25) << k.x;
    }
}

TEST_F(Planner, IsClearSamplesEveryTwoMetres)
{
    Vector_3D_Class to(1.5, 0, 0);
    ground.boxes.push_back(Hand_Box{-1, -1, 1, 1});
    EXPECT_TRUE(planner->IsClear(nullptr, Vector_3D_Class(0, 0, 0), to, 0, 0));
    EXPECT_TRUE(ground.queried.empty());
    ground.boxes.clear();
    Vector_3D_Class five(0, 0, 5);
    EXPECT_TRUE(planner->IsClear(nullptr, Vector_3D_Class(0, 0, 0), five, 0, 0));
    ASSERT_EQ(ground.queried.size(), 3u);
    EXPECT_DOUBLE_EQ(ground.queried[0].z, 2);
    EXPECT_DOUBLE_EQ(ground.queried[1].z, 4);
    EXPECT_DOUBLE_EQ(ground.queried[2].z, 6);
    // The samples take the size of the last search (none here), not 4.
    ground.boxes.push_back(Hand_Box{-1, 3.5, 1, 4.5});
    EXPECT_FALSE(planner->IsClear(nullptr, Vector_3D_Class(0, 0, 0), five, 0, 0));
    Vector_3D_Class best = five;
    EXPECT_FALSE(planner->BestClear(nullptr, Vector_3D_Class(0, 0, 0), best, 0));
    EXPECT_DOUBLE_EQ(best.z, 2);
}

// In space a straight line is sampled with the 3D planner's box of half-size
// 4: ground obstacles do not stop it, a block in space within 4 of it does.
TEST_F(Planner, InSpaceIsClearSamplesBoxesOfFour)
{
    ground.space = true;
    ground.boxes.push_back(Hand_Box{-1, 3.5, 1, 4.5});
    Vector_3D_Class to(0, 20, 10);
    EXPECT_TRUE(planner->IsClear(nullptr, Vector_3D_Class(0, 20, 0), to, 0, 0));
    EXPECT_TRUE(ground.queried.empty());
    EXPECT_EQ(ground.box_queries, 5);
    // A block 3.5 beside the line: inside a box of 4, outside the last
    // search's size.
    ground.cubes.push_back(Hand_Cube{3.5, 19, 5, 5, 21, 6});
    EXPECT_FALSE(planner->IsClear(nullptr, Vector_3D_Class(0, 20, 0), to, 0, 0));
    ground.cubes[0].x0 = 4.5;
    EXPECT_TRUE(planner->IsClear(nullptr, Vector_3D_Class(0, 20, 0), to, 0, 0));
}

TEST_F(Planner, AQuickPathMarchesUntilTheFirstBlockedStep)
{
    ground.boxes.push_back(Hand_Box{20, -10, 24, 10});
    CPath *p = Path(Vector_3D_Class(0, 0, 0), Vector_3D_Class(40, 0, 0), 2.0f, PATH_FLAG_QUICK);
    Search(p);
    EXPECT_EQ(p->status, PATH_FOLLOWING);
    EXPECT_EQ(p->quick_solution, 1);
    const std::vector<Vector_3D_Class> targets = Targets(p);
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_DOUBLE_EQ(targets[0].x, 16);   // 18 lies within 2 of the box
}

// A unit in a bridge end's square, with a river too wide to go round
// between it and its goal: its start stands on the end (the march's test
// or FindValid puts it there), and the route crosses by the end's link to
// the far end, whether the request asked for a march or a search.
TEST_F(Planner, AStartOnABridgeEndCrossesTheBridge)
{
    init_rsqrt_table();
    Small_Bridge small;
    small.bridge->Simulate(0.05);
    ground.structure = small.bridge;
    ground.lakes.push_back(Hand_Box{-400, -6, 400, 6});
    ground.water = 0;
    for (unsigned int flags : {0u, PATH_FLAG_QUICK}) {
        SCOPED_TRACE(flags);
        CPath *p = Path(Vector_3D_Class(1, 0, -12), Vector_3D_Class(0, 0, 40), 1.0f, flags);
        EXPECT_DOUBLE_EQ(p->start.z, -10) << "on the near end";
        Search(p);
        EXPECT_EQ(p->status, PATH_FOLLOWING);
        EXPECT_EQ(p->flags & PATH_FLAG_QUICK, 0u) << "searched, not marched";
        const std::vector<Vector_3D_Class> targets = Targets(p);
        ASSERT_GE(targets.size(), 2u);
        EXPECT_DOUBLE_EQ(targets[0].x, 0);
        EXPECT_DOUBLE_EQ(targets[0].z, 10) << "over to the far end first";
        EXPECT_LE(std::fabs(targets.back().z - 40), 3) << "and on to the goal";
    }
}

TEST_F(Planner, AUserPathAppendsItsPointsAfterTheSkippedOnes)
{
    UserPath *route = new UserPath("route");
    Point_List &points = route->GetAbsolutePointsList();
    for (int i = 0; i < 5; ++i)
        points.Append(new Vector_3D_Class(10.0 * i, 0, 50));
    CPath *p = Path(Vector_3D_Class(0, 0, 0), Vector_3D_Class(80, 0, 0));
    for (int i = 0; i < 20 && p->context->status == ASTAR_RUNNING; ++i)
        planner->FindPath(p->context);
    Path_Target_List *list = planner->GetSolution(p->context, &p->quick_solution, &p->final_target, route, 2);
    std::vector<double> xs;
    for (path_target_node_struct **t = list->Begin(); t; t = list->Next()) {
        xs.push_back((*t)->position.x);
        planner->ReleasePathTargetNode(*t);
    }
    delete list;
    ASSERT_GE(xs.size(), 2u);
    EXPECT_EQ(xs[xs.size() - 2], 30);
    EXPECT_EQ(xs.back(), 40);
    EXPECT_EQ(p->final_target.x, 40);
    p->Cleanup();
    route->Release();
}
