#include "aisystem/squad/pathfinding.h"

#include <cmath>

#include "aisystem/brain/ailib.h"
#include "gameobjs/world/userpath.h"
#include "host/mt7_assert.h"
#include "models/walkable.h"

AStar_Pathfinder *PathFinder = nullptr;
int num_astar_node = 0;
int num_avl = 0;
int num_comparable = 0;
int num_path_target = 0;

namespace {

constexpr float PATH_RESOLUTION = 4.0f;
// The planner's working copy walks up to 30-degree slopes.
constexpr float PATH_WORK_SLOPE = 0.866f;
// Records the pools start with.
constexpr int POOL_NODES = 2048;
constexpr int POOL_AVL_NODES = 1024;
constexpr int POOL_COMPARABLES = 1024;
constexpr int POOL_TARGETS = 512;
// The step index a solution compares: bit 5 doubles as the waypoint mark.
constexpr uint16_t PATH_TURN_MASK = 0x1F;

float path_resolution = PATH_RESOLUTION;

Vector_3D_Class path_node_position(const astar_node_struct *n)
{
    return Vector_3D_Class(n->x, n->y, n->z);
}

void path_place_node(astar_node_struct *n, const Vector_3D_Class &p)
{
    n->x = static_cast<float>(p.x);
    n->y = static_cast<float>(p.y);
    n->z = static_cast<float>(p.z);
}

}   // namespace

AvlNode<astar_node_struct *> *GetFreeAVLNode(Comparable<astar_node_struct *> *item)
{
    return PathFinder ? PathFinder->GetFreeAVLNode(item) : new AvlNode<astar_node_struct *>(item);
}

void ReleaseAVLNode(AvlNode<astar_node_struct *> *node)
{
    if (PathFinder)
        PathFinder->ReleaseAVLNode(node);
    else if (node) {
        node->Reset();
        delete node;
    }
}

// ---- Pools -------------------------------------------------------------------

AStar_Pathfinder::AStar_Pathfinder() : work(PATH_WORK_SLOPE), ground(&terrain_ground)
{
    // Every call brings the request's sets with the copy.
    delete work.open_set;
    delete work.visited_set;
    work.open_set = nullptr;
    work.visited_set = nullptr;
    path_resolution = PATH_RESOLUTION;
    free_nodes.reserve(POOL_NODES);
    for (int i = 0; i < POOL_NODES; ++i)
        free_nodes.push_back(new astar_node_struct());
    free_avl_nodes.reserve(POOL_AVL_NODES);
    for (int i = 0; i < POOL_AVL_NODES; ++i)
        free_avl_nodes.push_back(new AvlNode<astar_node_struct *>(nullptr));
    free_comparables.reserve(POOL_COMPARABLES);
    for (int i = 0; i < POOL_COMPARABLES; ++i)
        free_comparables.push_back(new Comparable<astar_node_struct *>(nullptr, nullptr));
    free_targets.reserve(POOL_TARGETS);
    for (int i = 0; i < POOL_TARGETS; ++i)
        free_targets.push_back(new path_target_node_struct());
}

AStar_Pathfinder::~AStar_Pathfinder()
{
    // The working copy's sets are the last request's, not its own.
    work.open_set = nullptr;
    work.visited_set = nullptr;
    for (astar_node_struct *n : free_nodes)
        delete n;
    for (AvlNode<astar_node_struct *> *n : free_avl_nodes)
        delete n;
    for (Comparable<astar_node_struct *> *c : free_comparables)
        delete c;
    for (path_target_node_struct *t : free_targets)
        delete t;
    if (PathFinder == this)
        PathFinder = nullptr;
}

astar_node_struct *AStar_Pathfinder::GetFreeNode()
{
    astar_node_struct *n;
    if (free_nodes.empty()) {
        n = new astar_node_struct();
        ++num_astar_node;
    } else {
        n = free_nodes.back();
        free_nodes.pop_back();
    }
    n->flags = static_cast<uint16_t>(n->flags & ~(ASTAR_CLOSED | ASTAR_OPEN | ASTAR_VISITED));
    n->anchor = nullptr;
    return n;
}

void AStar_Pathfinder::ReleaseNode(astar_node_struct *node)
{
    MT7_ASSERT_MSG(node != nullptr, "pathfinding.cpp", "n!=__null");
    free_nodes.push_back(node);
}

path_target_node_struct *AStar_Pathfinder::GetFreePathTargetNode()
{
    if (free_targets.empty()) {
        ++num_path_target;
        return new path_target_node_struct();
    }
    path_target_node_struct *t = free_targets.back();
    free_targets.pop_back();
    return t;
}

void AStar_Pathfinder::ReleasePathTargetNode(path_target_node_struct *target)
{
    if (target)
        free_targets.push_back(target);
}

Comparable<astar_node_struct *> *AStar_Pathfinder::GetFreeComparable(
    astar_node_struct *node, Comparable<astar_node_struct *>::Compare_Function compare)
{
    if (free_comparables.empty()) {
        ++num_comparable;
        return new Comparable<astar_node_struct *>(node, compare);
    }
    Comparable<astar_node_struct *> *c = free_comparables.back();
    free_comparables.pop_back();
    c->SetParams(node, compare);
    return c;
}

void AStar_Pathfinder::ReleaseComparable(Comparable<astar_node_struct *> *item)
{
    if (item)
        free_comparables.push_back(item);
}

AvlNode<astar_node_struct *> *AStar_Pathfinder::GetFreeAVLNode(Comparable<astar_node_struct *> *item)
{
    if (free_avl_nodes.empty()) {
        ++num_avl;
        return new AvlNode<astar_node_struct *>(item);
    }
    AvlNode<astar_node_struct *> *n = free_avl_nodes.back();
    free_avl_nodes.pop_back();
    n->Initialize(item);
    return n;
}

void AStar_Pathfinder::ReleaseAVLNode(AvlNode<astar_node_struct *> *node)
{
    if (!node)
        return;
    // Its subtrees are the tree's business: the node goes back bare.
    node->Reset();
    free_avl_nodes.push_back(node);
}

float AStar_Pathfinder::GetResolution()
{
    return path_resolution;
}

void AStar_Pathfinder::SetGround(Path_Ground *own)
{
    ground = own ? own : &terrain_ground;
}

// ---- Sets --------------------------------------------------------------------

void AStar_Pathfinder::AddToOpen(astar_node_struct *node)
{
    MT7_ASSERT_MSG(node != nullptr, "pathfinding.cpp", "n!=__null");
    Open_Node(node);
}

inline void AStar_Pathfinder::Open_Node(astar_node_struct *node)
{
    MT7_ASSERT_MSG(work.open_set != nullptr, "pathfinding.cpp", "tnode!=__null");
    MT7_ASSERT_MSG(!(node->flags & ASTAR_OPEN), "pathfinding.cpp", "found==__null");
    work.open_set->Insert(node, node->f_cost, node->key);
    node->flags |= ASTAR_OPEN;
    if (!(node->flags & ASTAR_VISITED))
        AddToVisited(node);
}

astar_node_struct *AStar_Pathfinder::PopFromOpen()
{
    astar_node_struct *node = work.open_set ? work.open_set->Pop() : nullptr;
    if (!node)
        return nullptr;
    node->flags = static_cast<uint16_t>(node->flags & ~ASTAR_OPEN);
    return node;
}

void AStar_Pathfinder::AddToClosed(astar_node_struct *node)
{
    MT7_ASSERT_MSG(node != nullptr, "pathfinding.cpp", "n!=__null");
    node->flags |= ASTAR_CLOSED;
    AddToVisited(node);
}

void AStar_Pathfinder::RemoveFromClosed(astar_node_struct *node)
{
    MT7_ASSERT_MSG(node != nullptr, "pathfinding.cpp", "n!=__null");
    node->flags = static_cast<uint16_t>(node->flags & ~ASTAR_CLOSED);
}

void AStar_Pathfinder::AddToVisited(astar_node_struct *node)
{
    MT7_ASSERT_MSG(node != nullptr, "pathfinding.cpp", "n!=__null");
    if (node->flags & ASTAR_VISITED)
        return;
    node->flags |= ASTAR_VISITED;
    work.visited_set->Insert(node);
}

astar_node_struct *AStar_Pathfinder::HasBeenVisited(astar_node_struct *node)
{
    return work.visited_set ? work.visited_set->Search(node->key) : nullptr;
}

astar_node_struct *AStar_Pathfinder::IsOnClosed(astar_node_struct *node)
{
    astar_node_struct *found = HasBeenVisited(node);
    return found && (found->flags & ASTAR_CLOSED) ? found : nullptr;
}

// ---- Search ------------------------------------------------------------------

// Climbing and wading are paid on the same squared scale as distance.
double AStar_Pathfinder::g(astar_node_struct *node, COST_TABLE *step)
{
    return Step_Cost(node->parent, node->y, step);
}

inline double AStar_Pathfinder::Step_Cost(const astar_node_struct *parent, float y, COST_TABLE *step)
{
    double cost = step->cost;
    if (parent) {
        const double dy = static_cast<double>(parent->y) - y;
        cost += dy * dy + parent->g_cost;
    }
    const double depth = static_cast<double>(Water_Level()) - y;
    if (work.avoid_hazards && depth > ASTAR_WATER_EPSILON)
        cost += (depth + 1) * step->cost;
    return cost;
}

void AStar_Pathfinder::Initialize(AStar_Context *context, unsigned int &flags)
{
    MT7_ASSERT_MSG(context != nullptr, "pathfinding.cpp", "c!=__null");
    work.Copy_Search(*context);
    if (context->start_at_goal) {
        context->start = context->goal;
    } else {
        FindValid(context->start, flags);
        FindValid(context->goal, flags);
    }
    astar_node_struct *node = GetFreeNode();
    path_place_node(node, context->start);
    node->flags = static_cast<uint16_t>(node->flags & ~ASTAR_STEP_MASK);
    if ((flags & PATH_FLAG_QUICK) && IsWalkableObject(node))
        flags &= ~PATH_FLAG_QUICK;
    // A start in a structure's access square stands on its walkable node
    // (the march's test and FindValid both put it there) and leaves by the
    // node's links. Without the node as its anchor the start would step
    // onto the grid instead, and every cell round it snaps onto that same
    // node, the start's own cell: the search could never cross the
    // structure from there.
    bool on_walkable = false;
    CheckForObjects(node, on_walkable);
    Open_Start(context, node, NodeOffset(node));
}

// The start node of a search, placed: no cost so far, the estimate to the
// goal held by `work`, no parent; it is the best node and the first open.
void AStar_Pathfinder::Open_Start(AStar_Context *context, astar_node_struct *node, uint32_t key)
{
    node->g_cost = 0;
    node->h_cost = static_cast<float>(h(node));
    node->f_cost = node->g_cost + node->h_cost;
    node->key = key;
    node->parent = nullptr;
    context->start_at_goal = 0;
    context->best_node = node;
    AddToOpen(node);
}

void AStar_Pathfinder::Settle(AStar_Context *context)
{
    work.status = work.best_node ? ASTAR_SETTLED : ASTAR_FAILED;
    context->Copy_Search(work);
}

void AStar_Pathfinder::FindPath(AStar_Context *context)
{
    MT7_ASSERT_MSG(context != nullptr, "pathfinding.cpp", "c!=__null");
    work.Copy_Search(*context);
    const Call_Water water(*this);
    work.call_expansions = 0;
    if (work.calls_used >= work.max_calls) {
        Settle(context);
        return;
    }
    for (;;) {
        if (work.call_expansions >= ASTAR_CALL_EXPANSIONS) {
            ++work.calls_used;
            context->Copy_Search(work);
            return;
        }
        astar_node_struct *node = PopFromOpen();
        if (!node)
            break;
        if (IsGoal(node)) {
            work.best_node = node;
            AddToClosed(node);
            work.status = ASTAR_REACHED;
            context->Copy_Search(work);
            return;
        }
        if (!work.best_node || node->f_cost < work.best_node->f_cost)
            work.best_node = node;
        ++work.call_expansions;
        ++work.expansions;
        NextGeneration(node);
        AddToClosed(node);
        if (work.expansions > ASTAR_SEARCH_EXPANSIONS)
            break;
    }
    Settle(context);
}

bool AStar_Pathfinder::IsGoal(astar_node_struct *node)
{
    Vector_3D_Class at = path_node_position(node);
    return AILIB_quick_distance(at, work.goal) <= work.goal_radius;
}

void AStar_Pathfinder::NextGeneration(astar_node_struct *parent)
{
    if (parent->anchor) {
        Walkable_Generation(parent);
        return;
    }
    AStar_Visited_Set &visited = *work.visited_set;
    for (unsigned int i = 0; i < DR_MAX; ++i) {
        COST_TABLE *step = &work.cost_table[i];
        const float x = parent->x + step->dx, z = parent->z + step->dz;
        // One probe of the visited set serves both a cell seen before and
        // the filing of a new one.
        const uint32_t key = NodeOffset(x, z);
        const size_t slot = visited.Slot_For(key);
        astar_node_struct *seen = visited.At(slot);
        // A cell filed before was found valid then, and its validity and
        // height depend on the cell alone: only a cheaper cost can come of
        // it, so the ground is not asked again.
        if (seen && !seen->anchor && seen->x == x && seen->z == z) {
            Take_Cheaper(seen, static_cast<float>(Step_Cost(parent, seen->y, step)));
            continue;
        }
        // The height read here is the one the cell test reads.
        const float height = ground->Height(work.terrain, x, z);
        astar_node_struct *child = GetFreeNode();
        child->parent = parent;
        child->x = x;
        child->z = z;
        child->y = height;
        const float water = Water_Level();
        if (work.float_on_water && water > child->y)
            child->y = water;
        child->flags = static_cast<uint16_t>((child->flags & ~ASTAR_STEP_MASK) | (i & ASTAR_STEP_MASK));
        if (!Valid_Cell(child, &height)) {
            ReleaseNode(child);
            continue;
        }
        child->g_cost = static_cast<float>(Step_Cost(parent, child->y, step));
        child->key = NodeOffset(child);
        // A cell snapped onto a structure's node has a key of its own.
        if (!seen && child->key == key)
            Open_New(child, slot);
        else
            File_Visited(child);
    }
}

// The neighbours of a node on a structure: the nodes its anchor links to,
// each priced as an axis step.
void AStar_Pathfinder::Walkable_Generation(astar_node_struct *parent)
{
    walkable_node_struct *anchor = parent->anchor;
    walkable_node_struct *links = static_cast<walkable_node_struct *>(anchor->Link);
    if (!links)
        return;
    COST_TABLE *step = &work.cost_table[0];
    for (int i = 0; i < anchor->Value; ++i) {
        astar_node_struct *child = GetFreeNode();
        child->parent = parent;
        path_place_node(child, links[i].Placement.Position());
        child->flags = static_cast<uint16_t>((child->flags & ~ASTAR_STEP_MASK) | (i & ASTAR_STEP_MASK));
        if (!IsValid(child)) {
            ReleaseNode(child);
            continue;
        }
        File_Child(child, step);
    }
}

// Files a valid neighbour: a new cell joins the open set; a cell seen before
// keeps its parent and estimate but takes a cheaper cost, and is opened again.
void AStar_Pathfinder::File_Child(astar_node_struct *child, COST_TABLE *step)
{
    child->g_cost = static_cast<float>(g(child, step));
    child->key = NodeOffset(child);
    File_Visited(child);
}

// The child's cost and key are set.
void AStar_Pathfinder::File_Visited(astar_node_struct *child)
{
    // One probe both finds a visited cell and files a new one.
    const size_t slot = work.visited_set->Slot_For(child->key);
    if (astar_node_struct *node = work.visited_set->At(slot)) {
        const float g_cost = child->g_cost;
        ReleaseNode(child);
        Take_Cheaper(node, g_cost);
        return;
    }
    Open_New(child, slot);
}

// A cell met for the first time, its cost and key set, filed in the free
// slot of the visited set its key probed, and opened.
inline void AStar_Pathfinder::Open_New(astar_node_struct *child, size_t slot)
{
    child->flags |= ASTAR_VISITED;
    work.visited_set->Fill(slot, child->key, child);
    child->h_cost = static_cast<float>(h(child));
    child->f_cost = child->g_cost + child->h_cost;
    Open_Node(child);
}

// A cell seen before keeps its parent and estimate but takes a cheaper cost,
// and is opened again.
inline void AStar_Pathfinder::Take_Cheaper(astar_node_struct *node, float g_cost)
{
    if (node->g_cost <= g_cost)
        return;
    node->g_cost = g_cost;
    node->flags = static_cast<uint16_t>(node->flags & ~ASTAR_CLOSED);
    if (!(node->flags & ASTAR_OPEN))
        Open_Node(node);
}

void AStar_Pathfinder::FindPathQuick(AStar_Context *context)
{
    MT7_ASSERT_MSG(context != nullptr, "pathfinding.cpp", "c!=__null");
    March(context, false);
}

// The straight-line march, in one call: steps of the unit's size from the
// start towards the goal until a step is refused (on the ground: the step
// takes the terrain's height and the cell test; in space: the object box
// only). The point reached becomes the best node.
void AStar_Pathfinder::March(AStar_Context *context, bool in_space)
{
    work.Copy_Search(*context);
    const double distance =
        in_space ? AILIB_true_distance(work.start, work.goal) : AILIB_quick_distance(work.start, work.goal);
    astar_node_struct *start = PopFromOpen();
    if (!start) {
        work.status = ASTAR_SETTLED;
        context->Copy_Search(work);
        return;
    }
    Vector_3D_Class step(0, 0, 0);
    double step_length = 0;
    if (distance > ASTAR_WATER_EPSILON) {
        step = work.goal - work.start;
        const double length = std::sqrt(step.Dot_Product(step));
        step = (work.unit_size / length) * step;
        step_length = work.unit_size;
    }
    astar_node_struct at = *start;
    at.parent = nullptr;
    Vector_3D_Class last = path_node_position(start);
    // A march without a step length would never end: it stays at the start.
    for (double travelled = 0; step_length > 0 && travelled < distance;) {
        travelled += step_length;
        at.x = static_cast<float>(last.x + step.x);
        at.z = static_cast<float>(last.z + step.z);
        if (in_space)
            at.y = static_cast<float>(last.y + step.y);
        else
            at.y = ground->Height(work.terrain, at.x, at.z);
        const float height = at.y;
        if (!(in_space ? IsValid3D(&at) : Valid_Cell(&at, &height)))
            break;
        last = path_node_position(&at);
    }
    astar_node_struct *best = GetFreeNode();
    path_place_node(best, last);
    best->parent = nullptr;
    work.best_node = best;
    work.status = ASTAR_REACHED;
    context->Copy_Search(work);
}

// ---- Solutions ---------------------------------------------------------------

Path_Target_List *AStar_Pathfinder::GetSolutionQuick(AStar_Context *context, int *quick,
                                                     Vector_3D_Class *final_target)
{
    MT7_ASSERT_MSG(context != nullptr, "pathfinding.cpp", "c!=__null");
    if (quick)
        *quick = 1;
    Path_Target_List *list = new Path_Target_List;
    astar_node_struct *best = context->best_node;
    if (!best)
        return list;
    path_target_node_struct *target = GetFreePathTargetNode();
    target->position = path_node_position(best);
    list->Append(target);
    if (final_target)
        *final_target = target->position;
    ReleaseNode(best);
    context->best_node = nullptr;
    return list;
}

// The goal end and every node at which the route turns; the start node,
// where the unit already stands, is left out.
void AStar_Pathfinder::Mark_Waypoints(astar_node_struct *best)
{
    best->flags |= ASTAR_WAYPOINT;
    uint16_t last = best->flags & PATH_TURN_MASK;
    for (astar_node_struct *n = best->parent; n && n->parent; n = n->parent) {
        const uint16_t index = n->flags & PATH_TURN_MASK;
        if (index != last)
            n->flags |= ASTAR_WAYPOINT;
        else
            n->flags = static_cast<uint16_t>(n->flags & ~ASTAR_WAYPOINT);
        last = index;
    }
}

Path_Target_List *AStar_Pathfinder::GetSolution(AStar_Context *context, int *quick, Vector_3D_Class *final_target,
                                                UserPath *user_path, unsigned int skip)
{
    MT7_ASSERT_MSG(context != nullptr, "pathfinding.cpp", "c!=__null");
    if (quick)
        *quick = 0;
    if (final_target)
        *final_target = context->goal;
    Path_Target_List *list = new Path_Target_List;
    if (astar_node_struct *best = context->best_node) {
        Mark_Waypoints(best);
        for (astar_node_struct *n = best; n && (n == best || n->parent); n = n->parent) {
            if (!(n->flags & ASTAR_WAYPOINT))
                continue;
            path_target_node_struct *target = GetFreePathTargetNode();
            target->position = path_node_position(n);
            list->Addtop(target);
            if (n == best && final_target)
                *final_target = target->position;
        }
    }
    Append_User_Path(list, final_target, user_path, skip);
    return list;
}

void AStar_Pathfinder::Append_User_Path(Path_Target_List *list, Vector_3D_Class *final_target, UserPath *user_path,
                                        unsigned int skip)
{
    if (!user_path)
        return;
    Point_List &points = user_path->GetAbsolutePointsList();
    unsigned int passed = 0;
    for (Vector_3D_Class **p = points.Begin(); p; p = points.Next()) {
        if (passed++ < skip + 1 || !*p)
            continue;
        path_target_node_struct *target = GetFreePathTargetNode();
        target->position = **p;
        list->Append(target);
        if (final_target)
            *final_target = target->position;
    }
}
