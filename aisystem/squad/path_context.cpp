#include "aisystem/squad/path_context.h"

#include <cmath>

#include "aisystem/brain/ailib.h"
#include "aisystem/squad/pathfinding.h"
#include "host/mt7_assert.h"
#include "terrain/debug_draw.h"
#include "terrain/terrain.h"

namespace {

// Calls a search may spend: one per 64 metres, within these bounds.
constexpr uint32_t CONTEXT_FEWEST_CALLS = 3;
constexpr uint32_t CONTEXT_MOST_CALLS = 8;

// Debug colours of the visited set (alpha, blue, green, red from the top).
constexpr unsigned long CONTEXT_CLOSED_COLOUR = 0x80FF0000ul;
constexpr unsigned long CONTEXT_OPEN_COLOUR = 0x8000FF00ul;
constexpr unsigned long CONTEXT_BOTH_COLOUR = 0xFF0000FFul;
constexpr unsigned long CONTEXT_OTHER_COLOUR = 0x80808080ul;

void context_release_item(Comparable<astar_node_struct *> *item, bool with_node)
{
    if (!item)
        return;
    if (PathFinder) {
        if (with_node)
            PathFinder->ReleaseNode(item->Item);
        PathFinder->ReleaseComparable(item);
        return;
    }
    if (with_node)
        delete item->Item;
    delete item;
}

}   // namespace

AStar_Context::AStar_Context(float slope) : slope_cos(slope)
{
    open_set = new AStar_Set(::GetFreeAVLNode, ::ReleaseAVLNode);
    visited_set = new AStar_Set(::GetFreeAVLNode, ::ReleaseAVLNode);
}

AStar_Context::~AStar_Context()
{
    Reset();
    delete open_set;
    delete visited_set;
}

void AStar_Context::Empty_Sets()
{
    while (open_set && !open_set->IsEmpty())
        context_release_item(open_set->DeleteNext(), false);
    while (visited_set && !visited_set->IsEmpty())
        context_release_item(visited_set->DeleteNext(), true);
}

void AStar_Context::Reset()
{
    Empty_Sets();
    unit = nullptr;
    best_node = nullptr;
    unit_size = 0;
    terrain = nullptr;
    status = ASTAR_RUNNING;
    expansions = call_expansions = calls_used = 0;
    start_at_goal = 0;
}

void AStar_Context::Copy_Search(const AStar_Context &from)
{
    unit = from.unit;
    status = from.status;
    start_at_goal = from.start_at_goal;
    limit_depth = from.limit_depth;
    avoid_hazards = from.avoid_hazards;
    float_on_water = from.float_on_water;
    ignore_slope = from.ignore_slope;
    start = from.start;
    goal = from.goal;
    open_set = from.open_set;
    visited_set = from.visited_set;
    expansions = from.expansions;
    call_expansions = from.call_expansions;
    calls_used = from.calls_used;
    max_calls = from.max_calls;
    best_node = from.best_node;
    goal_radius = from.goal_radius;
    unit_size = from.unit_size;
    terrain = from.terrain;
    slope_cos = from.slope_cos;
    for (unsigned int i = 0; i < DR_MAX; ++i)
        cost_table[i] = from.cost_table[i];
    for (unsigned int i = 0; i < DR_MAX3D; ++i)
        cost_table_3d[i] = from.cost_table_3d[i];
}

void AStar_Context::Initialize(Hierarchy_Object_Class *searcher, Vector_3D_Class from, Vector_3D_Class to,
                               CTerrain *ground, float size, unsigned int flags)
{
    unit = searcher;
    start = from;
    goal = to;
    unit_size = size;
    terrain = ground;
    best_node = nullptr;
    status = ASTAR_RUNNING;
    expansions = call_expansions = calls_used = 0;
    start_at_goal = 0;
    const bool three_d = (flags & PATH_FLAG_3D) != 0;
    const float distance = static_cast<float>(three_d ? AILIB_quick_distance3D(from, to) : AILIB_quick_distance(from, to));
    goal_radius = three_d ? BuildCostTable3D(distance) : BuildCostTable(distance);
    const double resolution = AStar_Pathfinder::GetResolution();
    uint32_t calls = static_cast<uint32_t>(std::floor(std::floor(distance / resolution * 8) / 128));
    if (calls < CONTEXT_FEWEST_CALLS)
        calls = CONTEXT_FEWEST_CALLS;
    if (calls > CONTEXT_MOST_CALLS)
        calls = CONTEXT_MOST_CALLS;
    max_calls = calls;
    limit_depth = (flags & PATH_FLAG_ANY_DEPTH) ? 0 : 1;
    avoid_hazards = (flags & PATH_FLAG_NO_HAZARDS) ? 0 : 1;
    float_on_water = (flags & PATH_FLAG_FLOAT) ? 1 : 0;
    ignore_slope = (flags & PATH_FLAG_ANY_SLOPE) ? 1 : 0;
}

double AStar_Context::BuildCostTable(double distance)
{
    const double r = AStar_Pathfinder::GetResolution();
    if (distance <= r) {
        status = ASTAR_AT_GOAL;
        return 0;
    }
    const double axis = r * r;
    const double diagonal_length = std::sqrt(2 * r * r);
    const double diagonal = diagonal_length * diagonal_length;
    const float s = static_cast<float>(r);
    SetCostParameter(0, 0, s, axis);
    SetCostParameter(1, s, s, diagonal);
    SetCostParameter(2, s, 0, axis);
    SetCostParameter(3, s, -s, diagonal);
    SetCostParameter(4, 0, -s, axis);
    SetCostParameter(5, -s, -s, diagonal);
    SetCostParameter(6, -s, 0, axis);
    SetCostParameter(7, -s, s, diagonal);
    return r / 2 + 1;
}

// The 26 neighbours of a cube cell, the step's squared length as its cost.
double AStar_Context::BuildCostTable3D(double distance)
{
    const double r = AStar_Pathfinder::GetResolution();
    if (distance <= r) {
        status = ASTAR_AT_GOAL;
        return 0;
    }
    const float s = static_cast<float>(r);
    unsigned int direction = 0;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dz = -1; dz <= 1; ++dz) {
                if (!dx && !dy && !dz)
                    continue;
                const double length = std::sqrt((dx * dx + dy * dy + dz * dz) * r * r);
                SetCostParameter3D(direction++, dx * s, dy * s, dz * s, length * length);
            }
    return r / 2 + 1;
}

void AStar_Context::SetCostParameter(unsigned int direction, float dx, float dz, double cost)
{
    MT7_ASSERT_MSG(direction < DR_MAX, "pathfinding.cpp", "pid < DR_MAX");
    cost_table[direction].cost = cost;
    cost_table[direction].dx = dx;
    cost_table[direction].dz = dz;
}

void AStar_Context::SetCostParameter3D(unsigned int direction, float dx, float dy, float dz, double cost)
{
    MT7_ASSERT_MSG(direction < DR_MAX3D, "pathfinding.cpp", "pid < DR_MAX3D");
    cost_table_3d[direction].cost = cost;
    cost_table_3d[direction].dx = dx;
    cost_table_3d[direction].dy = dy;
    cost_table_3d[direction].dz = dz;
}

void AStar_Context::Draw_Visited(Camera_Class &camera)
{
    if (visited_set)
        Draw_Node(camera, visited_set->GetRoot());
}

void AStar_Context::Draw_Node(Camera_Class &camera, AvlNode<astar_node_struct *> *node)
{
    if (!node || !node->Item)
        return;
    const astar_node_struct *n = node->Item->Item;
    const bool open = (n->flags & ASTAR_OPEN) != 0, closed = (n->flags & ASTAR_CLOSED) != 0;
    const double lift = open && !closed ? 0.5 : 0.0;
    unsigned long colour = CONTEXT_OTHER_COLOUR;
    if (open && closed)
        colour = CONTEXT_BOTH_COLOUR;
    else if (closed)
        colour = CONTEXT_CLOSED_COLOUR;
    else if (open)
        colour = CONTEXT_OPEN_COLOUR;
    BBOX box = {n->x - 0.8, n->y + 1 + lift, n->z - 0.8, n->x + 0.8, n->y + 1.5 + lift, n->z + 0.8};
    Matrix_3D_Class identity;
    DrawBox2(identity, camera, box, colour);
    Draw_Node(camera, node->Subtree(LEFT));
    Draw_Node(camera, node->Subtree(RIGHT));
}
