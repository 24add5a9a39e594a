// The state of one path search: AStar_Context holds which unit searches,
// from where to where, with which options, the grid steps and their costs,
// the open and visited sets, the work counters, the best node so far and
// the search status. Every path follower owns one for its requests; the
// planner owns one more as its working copy, into which a request's context
// is copied at the start of each call and out of which it is copied back at
// the end (the two sets travel as pointers). Main thread only.
#pragma once

#include <cstdint>

#include "host/ref_class.h"
#include "math3d/vector3d.h"
#include "aisystem/squad/path_sets.h"

class Camera_Class;
class CTerrain;
class Hierarchy_Object_Class;
struct walkable_node_struct;

// One search node (also a record of the planner's pools).
struct astar_node_struct {
    uint32_t key;        // the cell's key; orders the visited set
    float f_cost;        // g_cost + h_cost; orders the open set
    float h_cost;        // estimate to the goal
    float g_cost;        // cost so far
    float x, y, z;
    uint16_t flags;      // ASTAR_* below
    walkable_node_struct *anchor;   // the walkable node it stands on, or null
    astar_node_struct *parent;      // null for the start node
};

// Bits of astar_node_struct::flags.
constexpr uint16_t ASTAR_STEP_MASK = 0x3F;   // the step that made the node
constexpr uint16_t ASTAR_WAYPOINT = 0x20;    // marked as a target of a 2D solution
constexpr uint16_t ASTAR_CLOSED = 0x40;
constexpr uint16_t ASTAR_OPEN = 0x80;
constexpr uint16_t ASTAR_VISITED = 0x100;

// One grid step.
struct COST_TABLE {
    double cost;
    float dx, dz;
};
struct COST_TABLE_3D {
    double cost;
    float dx, dy, dz;
};

constexpr unsigned int DR_MAX = 8;
constexpr unsigned int DR_MAX3D = 26;

// Search status.
enum : uint8_t {
    ASTAR_RUNNING = 0,
    ASTAR_AT_GOAL = 1,     // the start is already at the goal
    ASTAR_REACHED = 2,
    ASTAR_SETTLED = 3,     // the best node stands in for the goal
    ASTAR_FAILED = 4
};

// Request flags (kept by the path follower).
constexpr unsigned int PATH_FLAG_QUICK = 0x01;
constexpr unsigned int PATH_FLAG_3D = 0x04;
constexpr unsigned int PATH_FLAG_ANY_DEPTH = 0x08;
constexpr unsigned int PATH_FLAG_NO_HAZARDS = 0x10;
constexpr unsigned int PATH_FLAG_FLOAT = 0x20;
constexpr unsigned int PATH_FLAG_ANY_SLOPE = 0x40;

class AStar_Context : public Ref_Class {
public:
    explicit AStar_Context(float slope_cos);
    ~AStar_Context() override;

    // Hands every node and item of the two sets back to the planner and
    // clears the request; slope cosine, options and cost tables stay.
    void Reset();
    void Initialize(Hierarchy_Object_Class *unit, Vector_3D_Class start, Vector_3D_Class goal, CTerrain *terrain,
                    float unit_size, unsigned int flags);
    // The goal radius, or 0 with status ASTAR_AT_GOAL.
    double BuildCostTable(double distance);
    double BuildCostTable3D(double distance);
    void SetCostParameter(unsigned int direction, float dx, float dz, double cost);
    void SetCostParameter3D(unsigned int direction, float dx, float dy, float dz, double cost);
    // Empties the open set, then the visited set, into the planner's pools.
    void Empty_Sets();
    // The search state of another context (the sets as pointers).
    void Copy_Search(const AStar_Context &from);
    // Debug drawing of the visited set (nothing calls it).
    void Draw_Visited(Camera_Class &camera);
    void Draw_Node(Camera_Class &camera, astar_node_struct *node);

    Hierarchy_Object_Class *unit = nullptr;
    uint8_t status = ASTAR_RUNNING;   // low four bits used
    uint8_t start_at_goal = 0;
    uint8_t limit_depth = 1;
    uint8_t avoid_hazards = 1;
    uint8_t float_on_water = 0;
    uint8_t ignore_slope = 0;
    Vector_3D_Class start{0, 0, 0};
    Vector_3D_Class goal{0, 0, 0};
    AStar_Open_Set *open_set = nullptr;
    AStar_Visited_Set *visited_set = nullptr;
    uint32_t expansions = 0;
    uint32_t call_expansions = 0;
    uint32_t calls_used = 0;
    uint32_t max_calls = 0;
    astar_node_struct *best_node = nullptr;
    double goal_radius = 0;
    float unit_size = 0;
    CTerrain *terrain = nullptr;
    float slope_cos;
    COST_TABLE cost_table[DR_MAX] = {};
    COST_TABLE_3D cost_table_3d[DR_MAX3D] = {};
};
