// The path planner: AStar_Pathfinder plans routes for ground units over the
// terrain on a 4-metre grid and over the walkable graphs of structures such
// as bridges. It keeps no search of its own between calls: each request is
// an AStar_Context owned by a path follower; a call copies the request into
// `work`, advances the search by at most 128 expansions and copies it back.
// It owns the pools of search records (the search never allocates while
// they last), builds the target list of a finished search and answers
// validity and clearance questions for single points and straight lines.
// One planner, PathFinder, made and destroyed by the brain manager.
// Main thread only.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "aisystem/squad/path_context.h"
#include "aisystem/squad/path_ground.h"
#include "host/ref_class.h"
#include "util/avltree.h"
#include "util/single_list.h"

class CCollElement;
class UserPath;
struct walkable_graph_node_struct;
struct walkable_graph_struct;

// One target of a solution.
struct path_target_node_struct {
    path_target_node_struct *next;   // the free-list link
    Vector_3D_Class position;
};
typedef Single_List_Class<path_target_node_struct *> Path_Target_List;

// Records made beyond the pools (shown by the AI debug overlay).
extern int num_astar_node;
extern int num_avl;
extern int num_comparable;
extern int num_path_target;

// The allocation hooks of the search sets: they forward to PathFinder (or
// to the heap without one).
AvlNode<astar_node_struct *> *GetFreeAVLNode(Comparable<astar_node_struct *> *item);
void ReleaseAVLNode(AvlNode<astar_node_struct *> *node);

// Limits of a search.
constexpr uint32_t ASTAR_CALL_EXPANSIONS = 128;
constexpr uint32_t ASTAR_SEARCH_EXPANSIONS = 2048;
constexpr int ASTAR_FIND_VALID_RINGS = 63;
// Water counts as standing above a point by more than this.
constexpr double ASTAR_WATER_EPSILON = 0.00001;

class AStar_Pathfinder : public Ref_Class {
public:
    AStar_Pathfinder();
    ~AStar_Pathfinder() override;

    // Pools. Every Get hands out a record; the Release forms take it back
    // (all but ReleaseNode ignore null).
    astar_node_struct *GetFreeNode();
    void ReleaseNode(astar_node_struct *node);
    path_target_node_struct *GetFreePathTargetNode();
    void ReleasePathTargetNode(path_target_node_struct *target);
    Comparable<astar_node_struct *> *GetFreeComparable(astar_node_struct *node,
                                                      Comparable<astar_node_struct *>::Compare_Function compare);
    void ReleaseComparable(Comparable<astar_node_struct *> *item);
    AvlNode<astar_node_struct *> *GetFreeAVLNode(Comparable<astar_node_struct *> *item);
    void ReleaseAVLNode(AvlNode<astar_node_struct *> *node);

    // The sets of the search in `work`.
    void AddToOpen(astar_node_struct *node);
    astar_node_struct *PopFromOpen();
    void AddToClosed(astar_node_struct *node);
    void RemoveFromClosed(astar_node_struct *node);
    void AddToVisited(astar_node_struct *node);
    astar_node_struct *HasBeenVisited(astar_node_struct *node);
    astar_node_struct *IsOnClosed(astar_node_struct *node);

    // Search.
    double h(astar_node_struct *node)
    {
        const double dx = node->x - work.goal.x, dy = node->y - work.goal.y, dz = node->z - work.goal.z;
        return dx * dx + dy * dy + dz * dz;
    }
    double g(astar_node_struct *node, COST_TABLE *step);
    static uint32_t NodeOffset(astar_node_struct *node) { return NodeOffset(node->x, node->z); }
    static uint32_t NodeOffset(float x, float z)
    {
        const double cell = (static_cast<double>(x) * 4096 + z) * 0.5;
        return static_cast<uint32_t>(static_cast<int64_t>(cell));
    }
    void Initialize(AStar_Context *context, unsigned int &flags);
    void FindPath(AStar_Context *context);
    void FindPathQuick(AStar_Context *context);
    void NextGeneration(astar_node_struct *parent);
    bool IsGoal(astar_node_struct *node);
    // The targets of a finished search (the caller owns the list).
    Path_Target_List *GetSolution(AStar_Context *context, int *quick, Vector_3D_Class *final_target,
                                  UserPath *user_path, unsigned int skip);
    Path_Target_List *GetSolutionQuick(AStar_Context *context, int *quick, Vector_3D_Class *final_target);
    // The grid resolution, 4 metres; bridges lay out their nodes at it.
    static float GetResolution();

    // The search in space: 26 neighbours 8 metres apart, objects the only
    // obstacle; its budget counts neighbours made (five expansions a call).
    void Initialize3D(AStar_Context *context);
    void FindPath3D(AStar_Context *context);
    void FindPathQuick3D(AStar_Context *context);
    void NextGeneration3D(astar_node_struct *parent);
    void FindValid3D(Vector_3D_Class &point, unsigned int flags);
    bool IsValid3D(astar_node_struct *node);
    bool IsValid3D(Hierarchy_Object_Class *unit, Vector_3D_Class &from, Vector_3D_Class &to, float size);
    bool IsGoal3D(astar_node_struct *node);
    double h3D(astar_node_struct *node);
    // A cell of the space lattice keyed by its three indices (x and z from
    // the lattice through 0, y counted from the start's height), each
    // wrapped to its field of the key: distinct for every cell a search can
    // reach.
    uint32_t NodeOffset3D(astar_node_struct *node);

    // Validity.
    bool IsValid(astar_node_struct *node);
    bool IsValid(Hierarchy_Object_Class *unit, Vector_3D_Class &from, Vector_3D_Class &to, unsigned int flags,
                 float size);
    void FindValid(Vector_3D_Class &point, unsigned int flags);
    bool CheckForObjects(Vector_3D_Class &point, walkable_node_struct *&anchor, bool &on_walkable)
    {
        return ground->Objects(work.terrain, point, work.unit_size, work.unit, anchor, on_walkable);
    }
    bool CheckForObjects(astar_node_struct *node, bool &on_walkable);
    // Fails where water stands over `y`, the depth is limited and the
    // water deeper than the unit's size.
    bool CheckWaterLevel(float y)
    {
        const double depth = static_cast<double>(Water_Level()) - y;
        return !(depth > ASTAR_WATER_EPSILON && work.limit_depth && depth > work.unit_size);
    }
    // Passes where slopes are ignored or the ground's normal is at most the
    // request's slope from the vertical.
    bool CheckSlope(float x, float y, float z)
    {
        if (work.ignore_slope)
            return true;
        const Vector_3D_Class normal = ground->Normal(work.terrain, x, y, z);
        return std::fabs(normal.y) >= work.slope_cos;
    }
    bool IsWalkableObject(Vector_3D_Class &point);
    bool IsWalkableObject(astar_node_struct *node);

    // Straight lines and walkable anchors.
    bool IsClear(Hierarchy_Object_Class *unit, Vector_3D_Class from, Vector_3D_Class &to, unsigned int flags,
                 float unused);
    bool BestClear(Hierarchy_Object_Class *unit, Vector_3D_Class from, Vector_3D_Class &to, unsigned int flags);
    bool FindBestAnchor(Vector_3D_Class &point, walkable_graph_node_struct **node, walkable_graph_struct **graph);
    bool GetObjectAnchor(astar_node_struct *node, walkable_node_struct &walkable);

    // The ground the planner asks (the mission terrain unless replaced;
    // not owned). Null puts the terrain's back.
    void SetGround(Path_Ground *ground);
    Path_Ground *Ground() { return ground; }

    // Records on the free lists (for tests and the debug overlay).
    size_t FreeNodes() const { return free_nodes.size(); }
    size_t FreeTargets() const { return free_targets.size(); }
    size_t FreeComparables() const { return free_comparables.size(); }
    size_t FreeAVLNodes() const { return free_avl_nodes.size(); }

    AStar_Context work;

private:
    // The water level stands still within a call: it is read once per call
    // of the search instead of once per neighbour.
    class Call_Water {
    public:
        explicit Call_Water(AStar_Pathfinder &planner) : planner(planner)
        {
            planner.call_water = planner.ground->Water_Level();
            planner.water_held = true;
        }
        ~Call_Water() { planner.water_held = false; }
        Call_Water(const Call_Water &) = delete;
        Call_Water &operator=(const Call_Water &) = delete;

    private:
        AStar_Pathfinder &planner;
    };
    float Water_Level() { return water_held ? call_water : ground->Water_Level(); }
    bool Valid_Surface(float x, float z, bool &kind_one);
    void Settle(AStar_Context *context);
    void Mark_Waypoints(astar_node_struct *best);
    void Append_User_Path(Path_Target_List *list, Vector_3D_Class *final_target, UserPath *user_path,
                          unsigned int skip);
    // IsValid of a node whose ground height at its cell is known (null: asked).
    bool Valid_Cell(astar_node_struct *node, const float *height);
    void Walkable_Generation(astar_node_struct *parent);
    void File_Child(astar_node_struct *child, COST_TABLE *step);
    void File_Visited(astar_node_struct *child);
    void Open_New(astar_node_struct *child, size_t slot);
    // AddToOpen for the search's own nodes (never null).
    void Open_Node(astar_node_struct *node);
    void Take_Cheaper(astar_node_struct *node, float g_cost);
    double Step_Cost(const astar_node_struct *parent, float y, COST_TABLE *step);
    void March(AStar_Context *context, bool in_space);
    void Open_Start(AStar_Context *context, astar_node_struct *node, uint32_t key);

    std::vector<astar_node_struct *> free_nodes;
    std::vector<path_target_node_struct *> free_targets;
    std::vector<Comparable<astar_node_struct *> *> free_comparables;
    std::vector<AvlNode<astar_node_struct *> *> free_avl_nodes;
    Terrain_Path_Ground terrain_ground;
    Path_Ground *ground;
    float call_water = 0;
    bool water_held = false;
};

// The one planner, made by the brain manager; null outside a mission.
extern AStar_Pathfinder *PathFinder;
