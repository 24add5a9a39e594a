/*
 * Prepares, copies and empties the state that one path search runs on. Initialize clears the
 * counters, builds the ground or the space cost table, and derives from the distance how many
 * calls the search may spend; a start close enough to its goal gets the status ASTAR_AT_GOAL at
 * once. Search nodes are released through the visited set, to the planner's pool or, without a
 * planner, by deletion. After Copy_Search two contexts refer to the same sets, so a change made
 * through one is seen through the other.
 */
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
// The space lattice: 8-metre steps; a start nearer its goal than this is there.
constexpr float CONTEXT_SPACE_STEP = 8.0f;
constexpr double CONTEXT_SPACE_NEAR = 2.0;

// Debug colours of the visited set (alpha, blue, green, red from the top).
constexpr unsigned long CONTEXT_CLOSED_COLOUR = 0x80FF0000ul;
constexpr unsigned long CONTEXT_OPEN_COLOUR = 0x8000FF00ul;
constexpr unsigned long CONTEXT_BOTH_COLOUR = 0xFF0000FFul;
constexpr unsigned long CONTEXT_OTHER_COLOUR = 0x80808080ul;

void context_release_node(astar_node_struct *node)
{
    if (PathFinder)
        PathFinder->ReleaseNode(node);
    else
        delete node;
}

}   // namespace

AStar_Context::AStar_Context(float slope) : slope_cos(slope)
{
    open_set = new AStar_Open_Set;
    visited_set = new AStar_Visited_Set;
}

AStar_Context::~AStar_Context()
{
    // Must come before the deletes: the nodes are handed back by walking the visited set.
    Reset();
    delete open_set;
    delete visited_set;
}

void AStar_Context::Empty_Sets()
{
    // Every open node is also visited: the visited set hands the nodes back.
    if (open_set)
        open_set->Clear();
    // The open set has to be cleared first, as it points to the nodes released here.
    if (visited_set)
        visited_set->Empty(context_release_node);
}

void AStar_Context::Reset()
{
    Empty_Sets();
    unit = nullptr;
    // It may point to a node that has just been released, so it cannot be kept.
    best_node = nullptr;
    unit_size = 0;
    terrain = nullptr;
    status = ASTAR_RUNNING;
    expansions = call_expansions = calls_used = 0;
    start_at_goal = 0;
}

// Copies field by field instead of by assignment, so whatever Ref_Class keeps for this object
// stays its own. A field added to the search state has to be added here too, or it is lost between
// calls.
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
    // Only the pointers change hands. The nodes stay where they are, so best_node is good in both
    // contexts.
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
    // Set before the cost table is built, because the builders may change it to ASTAR_AT_GOAL.
    status = ASTAR_RUNNING;
    expansions = call_expansions = calls_used = 0;
    start_at_goal = 0;
    const bool three_d = (flags & PATH_FLAG_3D) != 0;
    const float distance = static_cast<float>(three_d ? AILIB_quick_distance3D(from, to) : AILIB_quick_distance(from, to));
    goal_radius = three_d ? BuildCostTable3D(distance) : BuildCostTable(distance);
    const double resolution = AStar_Pathfinder::GetResolution();
    // This comes to one call for each 16 grid steps. A distance of 80 steps gives 80 * 8 / 128 = 5
    // calls; 32 steps give 2, raised to 3; 200 steps give 12, cut to 8.
    uint32_t calls = static_cast<uint32_t>(std::floor(std::floor(distance / resolution * 8) / 128));
    if (calls < CONTEXT_FEWEST_CALLS)
        calls = CONTEXT_FEWEST_CALLS;
    if (calls > CONTEXT_MOST_CALLS)
        calls = CONTEXT_MOST_CALLS;
    max_calls = calls;
    limit_depth = (flags & PATH_FLAG_ANY_DEPTH) ? 0 : 1;
    // The flag switches avoidance off: a request with PATH_FLAG_NO_HAZARDS gets avoid_hazards 0.
    // The depth flag above works the same way round, while the two below switch their option on.
    avoid_hazards = (flags & PATH_FLAG_NO_HAZARDS) ? 0 : 1;
    float_on_water = (flags & PATH_FLAG_FLOAT) ? 1 : 0;
    ignore_slope = (flags & PATH_FLAG_ANY_SLOPE) ? 1 : 0;
}

double AStar_Context::BuildCostTable(double distance)
{
    const double r = AStar_Pathfinder::GetResolution();
    // A goal within one grid step counts as reached, and the cost table keeps its earlier
    // contents.
    if (distance <= r) {
        status = ASTAR_AT_GOAL;
        return 0;
    }
    // A step costs the square of its length, not the length. For a step of 4 metres that is 16
    // along an axis and about 32 on a diagonal, so a diagonal costs as much as the two axis steps
    // it replaces.
    const double axis = r * r;
    const double diagonal_length = std::sqrt(2 * r * r);
    const double diagonal = diagonal_length * diagonal_length;
    const float s = static_cast<float>(r);
    // The directions go round in a ring, so direction d + 4 is the opposite of d.
    SetCostParameter(0, 0, s, axis);
    SetCostParameter(1, s, s, diagonal);
    SetCostParameter(2, s, 0, axis);
    SetCostParameter(3, s, -s, diagonal);
    SetCostParameter(4, 0, -s, axis);
    SetCostParameter(5, -s, -s, diagonal);
    SetCostParameter(6, -s, 0, axis);
    SetCostParameter(7, -s, s, diagonal);
    // Half a grid step plus one metre: a step of 4 metres gives a goal radius of 3.
    return r / 2 + 1;
}

// The 26 neighbours of a space cell, 8 metres along each axis a step moves
// on: the horizontal ring in the ground grid's order, then straight up and
// the upper ring, then straight down and the lower ring. Only the four
// horizontal axis steps cost 64; every other step costs the square of the
// single-precision root of 128.
double AStar_Context::BuildCostTable3D(double distance)
{
    if (distance < CONTEXT_SPACE_NEAR) {
        status = ASTAR_AT_GOAL;
        return 0;
    }
    static const signed char ring[8][2] = {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};
    const float root = std::sqrt(static_cast<float>(2 * CONTEXT_SPACE_STEP * CONTEXT_SPACE_STEP));
    const double other = static_cast<double>(root) * root;
    const double axis = CONTEXT_SPACE_STEP * CONTEXT_SPACE_STEP;
    for (unsigned int d = 0; d < 8; ++d)
        SetCostParameter3D(d, ring[d][0] * CONTEXT_SPACE_STEP, 0, ring[d][1] * CONTEXT_SPACE_STEP,
                           (ring[d][0] == 0 || ring[d][1] == 0) ? axis : other);
    for (int layer = 0; layer < 2; ++layer) {
        const float dy = layer == 0 ? CONTEXT_SPACE_STEP : -CONTEXT_SPACE_STEP;
        // The upper layer fills entries 8 to 16 and the lower one 17 to 25, which with the ring's
        // 0 to 7 makes exactly DR_MAX3D entries.
        const unsigned int first = 8 + 9 * static_cast<unsigned int>(layer);
        SetCostParameter3D(first, 0, dy, 0, other);
        for (unsigned int d = 0; d < 8; ++d)
            SetCostParameter3D(first + 1 + d, ring[d][0] * CONTEXT_SPACE_STEP, dy, ring[d][1] * CONTEXT_SPACE_STEP,
                               other);
    }
    return CONTEXT_SPACE_STEP / 2 + 1;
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
        visited_set->For_Each([&](astar_node_struct *node) { Draw_Node(camera, node); });
}

void AStar_Context::Draw_Node(Camera_Class &camera, astar_node_struct *n)
{
    if (!n)
        return;
    const bool open = (n->flags & ASTAR_OPEN) != 0, closed = (n->flags & ASTAR_CLOSED) != 0;
    // Nodes that are only open are drawn half a metre higher. For a node at height 10 the box
    // spans 11.5 to 12; otherwise it spans 11 to 11.5.
    const double lift = open && !closed ? 0.5 : 0.0;
    unsigned long colour = CONTEXT_OTHER_COLOUR;
    // Tested before the single flags, or a node carrying both would be drawn as closed.
    if (open && closed)
        colour = CONTEXT_BOTH_COLOUR;
    else if (closed)
        colour = CONTEXT_CLOSED_COLOUR;
    else if (open)
        colour = CONTEXT_OPEN_COLOUR;
    BBOX box = {n->x - 0.8, n->y + 1 + lift, n->z - 0.8, n->x + 0.8, n->y + 1.5 + lift, n->z + 0.8};
    Matrix_3D_Class identity;
    DrawBox2(identity, camera, box, colour);
}
