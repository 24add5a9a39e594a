// The planner's search in space: a lattice of 8-metre cells with 26
// neighbours each, object boxes as the only obstacle (no terrain, water or
// slope), the same records, pools and sets as the ground search. The
// budget of a call counts neighbours made, so a call expands five nodes.
#include <cmath>

#include "aisystem/brain/ailib.h"
#include "aisystem/squad/pathfinding.h"
#include "host/mt7_assert.h"

namespace {

constexpr double LATTICE_CELL = 8.0;
constexpr double LATTICE_HALF_CELL = 4.0;
constexpr int LATTICE_FIND_VALID_RINGS = 31;
// Bits of a space key for the x, y and z indices (y in the middle).
constexpr unsigned int LATTICE_KEY_XZ_BITS = 11;
constexpr unsigned int LATTICE_KEY_Y_BITS = 10;

// The lattice through 0: floor((v + 4) / 8) x 8, for either sign.
float lattice_snap(double v)
{
    return static_cast<float>(std::floor((v + LATTICE_HALF_CELL) / LATTICE_CELL) * LATTICE_CELL);
}

// The nearest lattice index (the cell's coordinates are near multiples of
// 8 metres), rounded without a library call: this runs for every neighbour.
long lattice_index(double v)
{
    const double cells = v / LATTICE_CELL;
    return static_cast<long>(cells + (cells < 0 ? -0.5 : 0.5));
}

uint32_t lattice_field(long index, unsigned int bits)
{
    return static_cast<uint32_t>(index) & ((1u << bits) - 1u);
}

Vector_3D_Class lattice_position(const astar_node_struct *n)
{
    return Vector_3D_Class(n->x, n->y, n->z);
}

}   // namespace

uint32_t AStar_Pathfinder::NodeOffset3D(astar_node_struct *node)
{
    const long ix = lattice_index(node->x);
    const long iy = lattice_index(static_cast<double>(node->y) - static_cast<float>(work.start.y));
    const long iz = lattice_index(node->z);
    return (lattice_field(ix, LATTICE_KEY_XZ_BITS) << (LATTICE_KEY_XZ_BITS + LATTICE_KEY_Y_BITS)) |
           (lattice_field(iy, LATTICE_KEY_Y_BITS) << LATTICE_KEY_XZ_BITS) | lattice_field(iz, LATTICE_KEY_XZ_BITS);
}

double AStar_Pathfinder::h3D(astar_node_struct *node)
{
    return h(node);
}

bool AStar_Pathfinder::IsGoal3D(astar_node_struct *node)
{
    Vector_3D_Class at = lattice_position(node);
    return AILIB_true_distance(at, work.goal) <= work.goal_radius;
}

bool AStar_Pathfinder::IsValid3D(Hierarchy_Object_Class *unit, Vector_3D_Class &, Vector_3D_Class &to, float size)
{
    return !ground->Object_Box(work.terrain, to, size, unit);
}

bool AStar_Pathfinder::IsValid3D(astar_node_struct *node)
{
    Vector_3D_Class at = lattice_position(node);
    return IsValid3D(work.unit, at, at, work.unit_size);
}

// The request's own sets serve the search (the follower emptied them after
// its last one); a context without sets gets a pair of its own.
void AStar_Pathfinder::Initialize3D(AStar_Context *context)
{
    MT7_ASSERT_MSG(context != nullptr, "pathfinding3d.cpp", "c!=__null");
    if (!context->open_set)
        context->open_set = new AStar_Open_Set;
    if (!context->visited_set)
        context->visited_set = new AStar_Visited_Set;
    context->Empty_Sets();
    work.Copy_Search(*context);
    astar_node_struct *node = GetFreeNode();
    node->x = lattice_snap(context->start.x);
    node->y = static_cast<float>(context->start.y);
    node->z = lattice_snap(context->start.z);
    node->flags = static_cast<uint16_t>(node->flags & ~ASTAR_STEP_MASK);
    Open_Start(context, node, NodeOffset3D(node));
    work.start_at_goal = 0;
    work.best_node = node;
}

void AStar_Pathfinder::NextGeneration3D(astar_node_struct *parent)
{
    for (unsigned int d = 0; d < DR_MAX3D; ++d) {
        const COST_TABLE_3D &step = work.cost_table_3d[d];
        astar_node_struct *child = GetFreeNode();
        ++work.expansions;
        ++work.call_expansions;
        child->parent = parent;
        child->x = parent->x + step.dx;
        child->y = parent->y + step.dy;
        child->z = parent->z + step.dz;
        child->flags = static_cast<uint16_t>((child->flags & ~ASTAR_STEP_MASK) | (d & ASTAR_STEP_MASK));
        if (!IsValid3D(child)) {
            ReleaseNode(child);
            continue;
        }
        child->g_cost = static_cast<float>(parent->g_cost + step.cost);
        child->key = NodeOffset3D(child);
        File_Visited(child);
    }
}

void AStar_Pathfinder::FindPath3D(AStar_Context *context)
{
    MT7_ASSERT_MSG(context != nullptr, "pathfinding3d.cpp", "c!=__null");
    work.Copy_Search(*context);
    work.call_expansions = 0;
    if (work.calls_used >= work.max_calls) {
        Settle(context);
        return;
    }
    for (;;) {
        astar_node_struct *node = PopFromOpen();
        if (!node || work.expansions > ASTAR_SEARCH_EXPANSIONS)
            break;
        // The nearest node by estimate stands in for an unreachable goal.
        if (!work.best_node || node->h_cost < work.best_node->h_cost)
            work.best_node = node;
        if (IsGoal3D(node)) {
            work.best_node = node;
            AddToClosed(node);
            work.status = ASTAR_REACHED;
            context->Copy_Search(work);
            return;
        }
        NextGeneration3D(node);
        AddToClosed(node);
        if (work.call_expansions > ASTAR_CALL_EXPANSIONS) {
            ++work.calls_used;
            context->Copy_Search(work);
            return;
        }
    }
    Settle(context);
}

void AStar_Pathfinder::FindPathQuick3D(AStar_Context *context)
{
    MT7_ASSERT_MSG(context != nullptr, "pathfinding3d.cpp", "c!=__null");
    March(context, true);
}

void AStar_Pathfinder::FindValid3D(Vector_3D_Class &point, unsigned int)
{
    if (IsValid3D(work.unit, point, point, work.unit_size))
        return;
    for (int ring = 1; ring <= LATTICE_FIND_VALID_RINGS; ++ring)
        for (unsigned int d = 0; d < DR_MAX3D; ++d) {
            const COST_TABLE_3D &step = work.cost_table_3d[d];
            Vector_3D_Class candidate(point.x + ring * step.dx, point.y + ring * step.dy, point.z + ring * step.dz);
            if (IsValid3D(work.unit, candidate, candidate, work.unit_size)) {
                point = candidate;
                return;
            }
        }
}
