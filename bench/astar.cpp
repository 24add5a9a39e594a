// Our path planner against a textbook A* (std::priority_queue open list,
// hash map of costs, a heap allocation per node) on the same 512 x 512
// grid of 4-metre cells with walls, the same start and goal and the same
// cap of 1024 expansions, both asking the same ground. Goal: ours twice as
// fast as the textbook's.
//
// Measured (RelWithDebInfo, CPU time, one loaded shared machine, in the same
// runs): with the open and visited sets as balanced trees ours took
// 3170 us against the textbook's 559 us; with the heap and the hash table,
// and the water level read once a call, 420 to 440 us against 330 to
// 390 us; with a cell seen before taken from the visited set without asking
// the ground again, and the open set a 4-way heap ordered by one integer,
// 285 to 400 us against 287 to 510 us (1.0 to 1.3 times; the machine's load
// moved both). Each search files some 4200 cells for 1024 expansions. With
// one probe of the visited set for each neighbour (it finds a cell seen
// before and keeps the free slot for a new one), the ground's height read
// once a cell, the sets' operations inlined and the open set's least entry
// kept beside its heap (the cell a search takes next is mostly one it has
// just filed, which then never enters the heap), seven runs alternating with
// the previous build (load 22 to 35 on 8 shared cores; median of five
// repetitions each): ours 147 to 260 us, median 204, against the textbook's
// 354 to 544, median 438 (2.2 times; 1.5 to 3.2 run by run); the previous
// build 319 to 581 us, median 436, against 346 to 649 (1.2 times). What is
// left is mostly the visited set's probes (its table outgrows the first
// cache) and the four questions a new cell asks the ground (surface,
// objects, height, slope) where the textbook asks one.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <queue>
#include <unordered_map>
#include <vector>

#include "aisystem/squad/path_follower.h"
#include "aisystem/squad/pathfinding.h"

namespace {

constexpr int BENCH_SIDE = 512;
constexpr float BENCH_CELL = 4.0f;
constexpr uint32_t BENCH_EXPANSIONS = 1024;

// Flat ground with walls every 64 cells, each with a gap.
class Wall_Ground : public Path_Ground {
public:
    Wall_Ground() : blocked(BENCH_SIDE * BENCH_SIDE, 0)
    {
        for (int wall = 32; wall < BENCH_SIDE; wall += 64)
            for (int j = 0; j < BENCH_SIDE; ++j)
                if ((j + wall) % 128 > 6)
                    blocked[wall * BENCH_SIDE + j] = 1;
    }
    float Height(CTerrain *, float, float) override { return 0; }
    Vector_3D_Class Normal(CTerrain *, float, float, float) override { return Vector_3D_Class(0, 1, 0); }
    float Water_Level() override { return -100; }
    bool Surface(float, float, int &damage, int &flags) override
    {
        damage = flags = 0;
        return true;
    }
    bool Objects(CTerrain *, Vector_3D_Class &p, float, Hierarchy_Object_Class *, walkable_node_struct *&anchor,
                 bool &on_walkable) override
    {
        anchor = nullptr;
        on_walkable = false;
        return Blocked(p.x, p.z);
    }
    bool Walkable_Object(CTerrain *, Vector_3D_Class &) override { return false; }
    bool Is_Space(CTerrain *) override { return false; }
    bool Blocked(double x, double z) const
    {
        // Off the map (below 0 too) is blocked; truncation serves the rest
        // without a library call.
        if (x < 0 || z < 0)
            return true;
        const int i = static_cast<int>(x / BENCH_CELL), j = static_cast<int>(z / BENCH_CELL);
        if (i >= BENCH_SIDE || j >= BENCH_SIDE)
            return true;
        return blocked[i * BENCH_SIDE + j] != 0;
    }
    std::vector<uint8_t> blocked;
};

const Vector_3D_Class BENCH_START(6, 0, 6);
const Vector_3D_Class BENCH_GOAL(2000, 0, 1900);

void BM_OurPlanner(benchmark::State &state)
{
    Wall_Ground ground;
    AStar_Pathfinder *planner = new AStar_Pathfinder;
    PathFinder = planner;
    planner->SetGround(&ground);
    CPath *path = new CPath(0.866f);
    uint32_t expansions = 0;
    for (auto _ : state) {
        Vector_3D_Class from = BENCH_START, to = BENCH_GOAL;
        path->Reset();
        path->BeginPath(nullptr, from, to, 1.0f, 0);
        while (path->status == PATH_WAITING) {
            AStar_Context *c = path->Context();
            path->Simulate();
            expansions = c->expansions;
        }
        benchmark::DoNotOptimize(path->Targets());
    }
    state.counters["expansions"] = expansions;
    path->Release();
    planner->Release();
    PathFinder = nullptr;
}
BENCHMARK(BM_OurPlanner)->Unit(benchmark::kMicrosecond);

struct Text_Node {
    float x, z, g;
    Text_Node *parent;
};

struct Text_Entry {
    float f;
    Text_Node *node;
    bool operator<(const Text_Entry &o) const { return f > o.f; }
};

// A* as a textbook writes it: squared step costs and estimates as ours,
// a priority queue with stale entries skipped, costs in a hash map.
uint32_t Textbook_Search(Wall_Ground &ground, std::vector<std::unique_ptr<Text_Node>> &nodes)
{
    static const float steps[8][2] = {{0, 4}, {4, 4}, {4, 0}, {4, -4}, {0, -4}, {-4, -4}, {-4, 0}, {-4, 4}};
    std::priority_queue<Text_Entry> open;
    std::unordered_map<uint64_t, float> best;
    auto key = [](float x, float z) {
        return (static_cast<uint64_t>(static_cast<int64_t>(x)) << 32) ^ static_cast<uint32_t>(static_cast<int32_t>(z));
    };
    auto h = [](float x, float z) {
        const double dx = x - BENCH_GOAL.x, dz = z - BENCH_GOAL.z;
        return static_cast<float>(dx * dx + dz * dz);
    };
    nodes.clear();
    nodes.emplace_back(new Text_Node{static_cast<float>(BENCH_START.x), static_cast<float>(BENCH_START.z), 0, nullptr});
    open.push(Text_Entry{h(nodes[0]->x, nodes[0]->z), nodes[0].get()});
    best[key(nodes[0]->x, nodes[0]->z)] = 0;
    uint32_t expanded = 0;
    while (!open.empty() && expanded < BENCH_EXPANSIONS) {
        Text_Node *n = open.top().node;
        open.pop();
        if (best[key(n->x, n->z)] < n->g)
            continue;
        if (std::fabs(n->x - BENCH_GOAL.x) <= 3 && std::fabs(n->z - BENCH_GOAL.z) <= 3)
            break;
        ++expanded;
        for (const auto &s : steps) {
            Vector_3D_Class p(n->x + s[0], 0, n->z + s[1]);
            walkable_node_struct *anchor = nullptr;
            bool on = false;
            if (ground.Objects(nullptr, p, 1, nullptr, anchor, on))
                continue;
            const float g = n->g + s[0] * s[0] + s[1] * s[1];
            auto found = best.find(key(p.x, p.z));
            if (found != best.end() && found->second <= g)
                continue;
            best[key(p.x, p.z)] = g;
            nodes.emplace_back(new Text_Node{static_cast<float>(p.x), static_cast<float>(p.z), g, n});
            open.push(Text_Entry{g + h(nodes.back()->x, nodes.back()->z), nodes.back().get()});
        }
    }
    return expanded;
}

void BM_TextbookAStar(benchmark::State &state)
{
    Wall_Ground ground;
    std::vector<std::unique_ptr<Text_Node>> nodes;
    uint32_t expanded = 0;
    for (auto _ : state) {
        expanded = Textbook_Search(ground, nodes);
        benchmark::DoNotOptimize(nodes.data());
    }
    state.counters["expansions"] = expanded;
}
BENCHMARK(BM_TextbookAStar)->Unit(benchmark::kMicrosecond);

}   // namespace
