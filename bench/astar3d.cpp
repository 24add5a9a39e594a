// Our search in space against a textbook 26-neighbour A* (std::priority_queue
// open list, hash map of costs, a heap allocation per node) on the same field
// of blocks, from the same start to the same goal with the same cap of 40
// expansions (our budget for a goal this far: eight calls of five), both
// asking the same ground. Goal: ours at least twice as fast.
//
// Measured (RelWithDebInfo, CPU time, one heavily loaded shared machine,
// each pair in the same run, three runs): ours 31, 38 and 42 us against the
// textbook's 55, 97 and 65 us (1.6 to 2.6 times).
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

constexpr double FIELD_CELL = 8.0;
constexpr uint32_t FIELD_EXPANSIONS = 40;

// Empty space scattered with 8-metre blocks between the lattice points:
// about one cell in seven is solid.
class Block_Field : public Path_Ground {
public:
    float Height(CTerrain *, float, float) override { return 0; }
    Vector_3D_Class Normal(CTerrain *, float, float, float) override { return Vector_3D_Class(0, 1, 0); }
    float Water_Level() override { return -1e6f; }
    bool Surface(float, float, int &damage, int &flags) override
    {
        damage = flags = 0;
        return true;
    }
    bool Objects(CTerrain *, Vector_3D_Class &, float, Hierarchy_Object_Class *, walkable_node_struct *&anchor,
                 bool &on_walkable) override
    {
        anchor = nullptr;
        on_walkable = false;
        return false;
    }
    bool Walkable_Object(CTerrain *, Vector_3D_Class &) override { return false; }
    bool Is_Space(CTerrain *) override { return true; }
    bool Object_Box(CTerrain *, const Vector_3D_Class &p, float size, Hierarchy_Object_Class *) override
    {
        return Solid(p.x, p.y + size, p.z);
    }
    // The nearest cell index, rounded without a library call.
    static long Index(double v)
    {
        const double cells = v / FIELD_CELL;
        return static_cast<long>(cells + (cells < 0 ? -0.5 : 0.5));
    }
    static bool Solid(double x, double y, double z)
    {
        const long i = Index(x), j = Index(y), k = Index(z);
        if (i == 0 && j == 0 && k == 0)
            return false;
        return ((i * 7 + j * 13 + k * 5) % 7 + 7) % 7 == 3;
    }
};

const Vector_3D_Class FIELD_START(0, 0, 0);
const Vector_3D_Class FIELD_GOAL(600, 240, 480);

void BM_OurSpaceSearch(benchmark::State &state)
{
    Block_Field field;
    AStar_Pathfinder *planner = new AStar_Pathfinder;
    PathFinder = planner;
    planner->SetGround(&field);
    CPath *path = new CPath(0.866f);
    uint32_t closed = 0;
    for (auto _ : state) {
        Vector_3D_Class from = FIELD_START, to = FIELD_GOAL;
        path->Reset();
        path->BeginPath3D(nullptr, from, to, 1.0f, 0.0f, PATH_FLAG_3D);
        while (path->status == PATH_WAITING) {
            AStar_Context *c = path->Context();
            path->Simulate();
            closed = c->expansions / DR_MAX3D;
        }
        benchmark::DoNotOptimize(path->Targets());
    }
    state.counters["expansions"] = closed;
    path->Release();
    planner->Release();
    PathFinder = nullptr;
}
BENCHMARK(BM_OurSpaceSearch)->Unit(benchmark::kMicrosecond);

struct Text_Node {
    float x, y, z, g;
    Text_Node *parent;
};

struct Text_Entry {
    float f;
    Text_Node *node;
    bool operator<(const Text_Entry &o) const { return f > o.f; }
};

// A* as a textbook writes it: the same step costs and squared estimates,
// a priority queue with stale entries skipped, costs in a hash map.
uint32_t Textbook_Search(Block_Field &field, std::vector<std::unique_ptr<Text_Node>> &nodes)
{
    std::priority_queue<Text_Entry> open;
    std::unordered_map<uint64_t, float> best;
    auto key = [](float x, float y, float z) {
        const uint64_t i = static_cast<uint16_t>(Block_Field::Index(x));
        const uint64_t j = static_cast<uint16_t>(Block_Field::Index(y));
        const uint64_t k = static_cast<uint16_t>(Block_Field::Index(z));
        return (i << 32) | (j << 16) | k;
    };
    auto h = [](float x, float y, float z) {
        const double dx = x - FIELD_GOAL.x, dy = y - FIELD_GOAL.y, dz = z - FIELD_GOAL.z;
        return static_cast<float>(dx * dx + dy * dy + dz * dz);
    };
    nodes.clear();
    nodes.emplace_back(new Text_Node{0, 0, 0, 0, nullptr});
    open.push(Text_Entry{h(0, 0, 0), nodes[0].get()});
    best[key(0, 0, 0)] = 0;
    uint32_t expanded = 0;
    while (!open.empty() && expanded < FIELD_EXPANSIONS) {
        Text_Node *n = open.top().node;
        open.pop();
        if (best[key(n->x, n->y, n->z)] < n->g)
            continue;
        const double dx = n->x - FIELD_GOAL.x, dy = n->y - FIELD_GOAL.y, dz = n->z - FIELD_GOAL.z;
        if (dx * dx + dy * dy + dz * dz <= 25)
            break;
        ++expanded;
        for (int i = -1; i <= 1; ++i)
            for (int j = -1; j <= 1; ++j)
                for (int k = -1; k <= 1; ++k) {
                    if (!i && !j && !k)
                        continue;
                    const Vector_3D_Class p(n->x + 8 * i, n->y + 8 * j, n->z + 8 * k);
                    if (field.Object_Box(nullptr, p, 1.0f, nullptr))
                        continue;
                    const float g = n->g + ((j == 0 && (i == 0 || k == 0)) ? 64.0f : 128.0f);
                    const uint64_t cell = key(p.x, p.y, p.z);
                    auto found = best.find(cell);
                    if (found != best.end() && found->second <= g)
                        continue;
                    best[cell] = g;
                    nodes.emplace_back(new Text_Node{static_cast<float>(p.x), static_cast<float>(p.y),
                                                     static_cast<float>(p.z), g, n});
                    const Text_Node &m = *nodes.back();
                    open.push(Text_Entry{g + h(m.x, m.y, m.z), nodes.back().get()});
                }
    }
    return expanded;
}

void BM_TextbookSpaceAStar(benchmark::State &state)
{
    Block_Field field;
    std::vector<std::unique_ptr<Text_Node>> nodes;
    uint32_t expanded = 0;
    for (auto _ : state) {
        expanded = Textbook_Search(field, nodes);
        benchmark::DoNotOptimize(nodes.data());
    }
    state.counters["expansions"] = expanded;
}
BENCHMARK(BM_TextbookSpaceAStar)->Unit(benchmark::kMicrosecond);

}   // namespace
