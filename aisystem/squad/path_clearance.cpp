// Questions answered without a search: whether a straight line can be
// walked, and which node of a structure's walkable graph is nearest.
#include "aisystem/squad/pathfinding.h"

#include <cmath>

#include "aisystem/brain/ailib.h"
#include "models/hierobj.h"
#include "models/walkable.h"
#include "render/bounds.h"
#include "terrain/collision.h"
#include "terrain/terrain.h"

namespace {

// Samples of a straight line lie this far apart; shorter lines are clear.
constexpr double CLEAR_SAMPLE_STEP = 2.0;
// The half-size of the box a sample stands for.
constexpr float CLEAR_SAMPLE_SIZE = 4.0f;
// A graph node this near the point answers at once.
constexpr double ANCHOR_CLOSE_ENOUGH = 2.0;
// Start value for the smallest distance, so the first node nearer than this is taken.
constexpr double ANCHOR_NONE = 1e30;

}   // namespace

bool AStar_Pathfinder::IsClear(Hierarchy_Object_Class *unit, Vector_3D_Class from, Vector_3D_Class &to,
                               unsigned int flags, float)
{
    Vector_3D_Class line = to - from;
    const double length = std::sqrt(line.Dot_Product(line));
    // This return also keeps a zero length out of the division below.
    if (length <= CLEAR_SAMPLE_STEP)
        return true;
    const Vector_3D_Class step = (CLEAR_SAMPLE_STEP / length) * line;
    // The working context is shared with the searches, so its unit is only borrowed for this
    // check. The loop ends through `clear` rather than a return, which makes sure that the old
    // unit is put back on both outcomes.
    Hierarchy_Object_Class *previous = work.unit;
    work.unit = unit;
    const bool space = ground->Is_Space(work.terrain);
    bool clear = true;
    Vector_3D_Class point = from;
    // The last sample may lie past the end: a line of 5 metres is tested at 2, 4 and 6 metres.
    // Each test gets the start of the line and the current sample, not the sample before it.
    for (double travelled = 0; clear && travelled < length;) {
        travelled += CLEAR_SAMPLE_STEP;
        point += step;
        // In space a sample is the 3D planner's box: only objects stop it.
        clear = space ? IsValid3D(unit, from, point, CLEAR_SAMPLE_SIZE)
                      : IsValid(unit, from, point, flags, CLEAR_SAMPLE_SIZE);
    }
    work.unit = previous;
    return clear;
}

// Walks the same samples as IsClear, but pulls `to` back to the last valid one. If the third
// sample of a 5-metre line fails, `to` ends 4 metres along; if the first fails, it equals `from`.
// On success it is the last sample, which can lie just past the goal asked for. A line of 2 metres
// or less leaves it alone.
bool AStar_Pathfinder::BestClear(Hierarchy_Object_Class *unit, Vector_3D_Class from, Vector_3D_Class &to,
                                 unsigned int flags)
{
    Vector_3D_Class line = to - from;
    const double length = std::sqrt(line.Dot_Product(line));
    if (length <= CLEAR_SAMPLE_STEP)
        return true;
    const Vector_3D_Class step = (CLEAR_SAMPLE_STEP / length) * line;
    to = from;
    Vector_3D_Class point = from;
    for (double travelled = 0; travelled < length;) {
        travelled += CLEAR_SAMPLE_STEP;
        point += step;
        if (!IsValid(unit, from, point, flags, CLEAR_SAMPLE_SIZE))
            return false;
        to = point;
    }
    return true;
}

bool AStar_Pathfinder::FindBestAnchor(Vector_3D_Class &point, walkable_graph_node_struct **node,
                                      walkable_graph_struct **graph)
{
    // Cleared before anything can fail, so a false result leaves the caller with null pointers,
    // not old ones.
    if (node)
        *node = nullptr;
    if (graph)
        *graph = nullptr;
    CTerrain *t = work.terrain ? work.terrain : Terrain;
    COLLISION_LIST *list = t ? t->GetCollisionList(static_cast<float>(point.x), static_cast<float>(point.z)) : nullptr;
    if (!list)
        return false;
    double best = ANCHOR_NONE;
    for (CCollElement **e = list->Begin(); e; e = list->Next()) {
        Hierarchy_Object_Class *object = *e ? (*e)->GetObject() : nullptr;
        walkable_graph_struct *walk = object && !(*e)->IsItMoving() ? object->GetWalkableGraph() : nullptr;
        if (!walk)
            continue;
        const SPHERE sphere = object->Get_bSphere();
        Vector_3D_Class centre = object->Get_Transform()->Position();
        // An object whose bounding radius does not reach the point is passed over before its nodes
        // are measured one by one.
        if (AILIB_quick_distance3D(centre, point) > sphere.radius)
            continue;
        walkable_graph_node_struct *found = nullptr;
        for (int i = 0; i < walk->Node_Count; ++i) {
            const double d = AILIB_quick_distance3D(walk->Nodes[i].Position, point);
            if (d < best) {
                best = d;
                found = &walk->Nodes[i];
            }
            // The scan settles for the first node within 2 metres. With nodes at 5, 1.5 and 0.3
            // metres in that order it gives the second.
            if (found && best <= ANCHOR_CLOSE_ENOUGH)
                break;
        }
        // The first object that yields a node answers; objects later in the list are not compared,
        // even if they have a nearer node.
        if (found) {
            if (node)
                *node = found;
            if (graph)
                *graph = walk;
            return true;
        }
    }
    return false;
}

// Takes the first object in the node's collision list that is walkable at the node's position and
// also gives an anchor there. Unlike FindBestAnchor it does not skip moving elements. `node` must
// not be null.
bool AStar_Pathfinder::GetObjectAnchor(astar_node_struct *node, walkable_node_struct &walkable)
{
    CTerrain *t = work.terrain ? work.terrain : Terrain;
    COLLISION_LIST *list = t ? t->GetCollisionList(node->x, node->z) : nullptr;
    Vector_3D_Class at(node->x, node->y, node->z);
    for (CCollElement **e = list ? list->Begin() : nullptr; e; e = list->Next()) {
        Hierarchy_Object_Class *object = *e ? (*e)->GetObject() : nullptr;
        if (object && object->IsWalkable(at) && object->GetAnchorNode(walkable, at))
            return true;
    }
    return false;
}
