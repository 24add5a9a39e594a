/*
 * Makes a bridge crossable for path finding and handles its destruction. The first simulation step
 * turns the parts HP1 and HP2 into two end nodes, each with a link to the other end and three
 * approach points in front of it. Walkability and anchor queries then test a point against those
 * ends and the bridge's box, using tolerances measured in the constructor. The ends own their
 * child arrays, which are freed on rebuilding and on destruction. Drawing adds the nodes as boxes
 * when path display is on.
 */
#include "gameobjs/entity/bridge.h"

#include <algorithm>
#include <cmath>

#include "aisystem/brain/ailib.h"
#include "aisystem/brain/brain.h"
#include "aisystem/squad/squad.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/world.h"
#include "math3d/plane.h"
#include "simnet/network.h"
#include "terrain/debug_draw.h"
#include "terrain/terrain.h"

namespace {

const int END_CHILDREN = 4;
// Extent given to the approach points; the ends take theirs from the path finder's resolution.
const float APPROACH_RADIUS = 2.0f;
const double BELOW_TOLERANCE = 1.0;   // how far under an end a point may lie and still reach it

// Debug colours: alpha, red, green, blue bytes, alpha highest.
const unsigned long END_COLOUR = 0xFFFF0000;
const unsigned long APPROACH_COLOUR = 0x8000FF00;
const unsigned long BOX_WALKABLE_COLOUR = 0x40FFFFFF;
const unsigned long BOX_COLOUR = 0x40202020;

double Height(walkable_node_struct &node)
{
    return node.Placement.p[1];
}

Vector_3D_Class Node_Position(walkable_node_struct &node)
{
    return node.Placement.Position();
}

void Move(Matrix_3D_Class &m, const Vector_3D_Class &offset)
{
    m.p[0] += offset.x;
    m.p[1] += offset.y;
    m.p[2] += offset.z;
}

// A copy of `node` without its children.
walkable_node_struct Bare_Copy(walkable_node_struct &node)
{
    // Dropping the link matters: two nodes pointing at one child array would both seem to own it,
    // and the ends, linked to each other, would form a cycle.
    walkable_node_struct copy = node;
    copy.Value = 0;
    copy.Link = nullptr;
    return copy;
}

}   // namespace

Bridge_Class::Bridge_Class(char *name, char *buffer, char **buffers)
    : Entity_Class(name, false, buffer, buffers), walkableBuilt(false), bridgeWidth(0), centreTolerance(0),
      halfWidth(0), boxMin(0, 0, 0), boxMax(0, 0, 0)
{
    // Moving units are simulated every frame, and the walkable graph is built from Simulate.
    SetMovingUnit(true);
    Measure_Width();
}

void Bridge_Class::Measure_Width()
{
    Vector_3D_Class low, high;
    Get_bBox(low, high);
    bridgeWidth = 0;
    // A box with low above high is empty, as for a model without geometry; the width then stays 0.
    if (low.x <= high.x) {
        const double along_z = std::fabs(high.z - low.z);
        const double along_x = std::fabs(high.x - low.x);
        // The shorter horizontal side counts as the width. A box 40 by 8 gives a width of 8, a
        // centre tolerance of 1 and a half width of 4.
        bridgeWidth = static_cast<float>(std::min(along_z, along_x));
    }
    centreTolerance = bridgeWidth / 8;
    halfWidth = bridgeWidth / 2;
}

Bridge_Class::~Bridge_Class()
{
    Free_Children(endA);
    Free_Children(endB);
}

void Bridge_Class::Free_Children(walkable_node_struct &node)
{
    // Deleting null is harmless, and the link is cleared afterwards, so this may run again on the
    // same node.
    delete[] Children(node);
    node.Link = nullptr;
    node.Value = 0;
}

void Bridge_Class::Simulate(double dt)
{
    Entity_Class::Simulate(dt);
    if (!walkableBuilt)
        BuildWalkableGraph();
}

void Bridge_Class::BuildWalkableGraph()
{
    Hierarchy_Object_Class *hp1 = FindBodyPart("HP1");
    Hierarchy_Object_Class *hp2 = FindBodyPart("HP2");
    // In the world's frame, as the ends are.
    Get_bBox(boxMin, boxMax);
    // Both parts are needed. With one missing no end is built, yet walkableBuilt is still set
    // below, so the search is not repeated every step.
    if (hp1 && hp2) {
        BuildWalkableList(hp1, endA);
        BuildWalkableList(hp2, endB);
        const double low = std::min(Height(endA), Height(endB));
        // Both ends take the lower height: 3 and 5 become 3 and 3. The approach points were placed
        // earlier and keep the height of their own end.
        endA.Placement.p[1] = endB.Placement.p[1] = low;
        // Slot 0 is the way across. The copies are taken after the levelling so that they carry
        // the shared height.
        Children(endA)[0] = Bare_Copy(endB);
        Children(endB)[0] = Bare_Copy(endA);
    }
    walkableBuilt = true;
}

void Bridge_Class::BuildWalkableList(Hierarchy_Object_Class *part, walkable_node_struct &node)
{
    Free_Children(node);
    // With a resolution of 1 the radius is 2 and the approach distance 5, which leaves the
    // approach points outside the end's own square.
    const float radius = 2 * AStar_Pathfinder::GetResolution();
    node.Extent = radius;
    node.Placement = Find_Parent_Transform(part, nullptr);
    const double length = 2.5 * radius;
    // Row 2 of the part's transform is taken as the direction leading off the bridge, row 0 as the
    // direction across it.
    const Vector_3D_Class forward = length * node.Placement.Row(2);
    const Vector_3D_Class across = length * node.Placement.Row(0);
    // The end stands on the ground under it (the part's own height when
    // there is no terrain to ask).
    if (Terrain) {
        Plane_Class plane;
        node.Placement.p[1] = FindFloor_Ex(node.Placement.p[0], node.Placement.p[1], node.Placement.p[2], plane);
    }
    walkable_node_struct *children = new walkable_node_struct[END_CHILDREN];
    // Slot 0 is filled only later by the graph builder, so its extent must not be left undefined.
    for (int i = 0; i < END_CHILDREN; ++i)
        children[i].Extent = 0;
    node.Link = children;
    node.Value = END_CHILDREN;
    // One point straight ahead and one to each side of it, for slots 1 to 3. At a distance of 5
    // the outer two lie 5 ahead and 5 sideways.
    Vector_3D_Class offsets[3] = {forward + across, forward, forward - across};
    for (unsigned int i = 1; i < END_CHILDREN; ++i)
        BuildChildNode(node, i, offsets[i - 1]);
    // Set last: the access tests and the drawing ignore an end until its flag is true.
    node.Flag = true;
}

void Bridge_Class::BuildChildNode(walkable_node_struct &node, unsigned int index, Vector_3D_Class &offset)
{
    walkable_node_struct *children = Children(node);
    // The cast lets one unsigned comparison work against the node's count; a node without children
    // is left alone.
    if (!children || index >= static_cast<unsigned int>(node.Value) || index >= END_CHILDREN)
        return;
    walkable_node_struct &child = children[index];
    child.Placement = node.Placement;
    Move(child.Placement, offset);
    child.Flag = true;
    child.Extent = APPROACH_RADIUS;
    child.Value = 0;
    child.Link = nullptr;
}

bool Bridge_Class::IsAccess(Vector_3D_Class &p, walkable_node_struct &node)
{
    if (!node.Flag)
        return false;
    const Vector_3D_Class at = Node_Position(node);
    const double r = node.Extent;
    // The area is a square, not a circle, and has no upper height limit. With an extent of 2, a
    // point 1.9 off on both axes is inside although it is about 2.7 away.
    return p.y >= at.y - BELOW_TOLERANCE && p.x >= at.x - r && p.x <= at.x + r && p.z >= at.z - r && p.z <= at.z + r;
}

// Tests one end and reports through projection how far the point lies along that end's outward
// direction. Negative means on the bridge's side of the end, which the two-ended test relies on.
bool Bridge_Class::CheckAccess(Vector_3D_Class &p, walkable_node_struct &node, float &projection, bool inBox)
{
    // A missing end gives no access, and no projection that would put a
    // point "between" the ends.
    projection = 0;
    if (!node.Flag)
        return false;
    Vector_3D_Class at = Node_Position(node);
    if (p.y < at.y - BELOW_TOLERANCE)
        return false;
    if (IsAccess(p, node)) {
        projection = 0;
        // The caller's point is moved onto the end itself, so callers that need the original
        // position must pass a copy.
        p = at;
        return true;
    }
    projection = static_cast<float>((p - at).Dot_Product(node.Placement.Row(2)));
    if (projection < 0)
        return false;
    // In front of the end, a point counts when it is inside the bridge's box or no more than half
    // the bridge's width away.
    return inBox || AILIB_quick_distance(p, at) <= halfWidth;
}

bool Bridge_Class::CheckAccess(Vector_3D_Class &p, walkable_node_struct &a, walkable_node_struct &b, float projA,
                               float projB)
{
    // Checking the height against one end is enough, because the graph builder levels both.
    if (!a.Flag || !b.Flag || p.y < Height(a) - BELOW_TOLERANCE)
        return false;
    // Behind both ends means between them. A zero projection, as left by an end that rejected the
    // point early, fails here.
    if (!(projA < 0 && projB < 0))
        return false;
    Vector_3D_Class pa = Node_Position(a), pb = Node_Position(b);
    // The limit is an eighth of the bridge's width, so only a narrow strip along the middle
    // counts.
    return AILIB_quick_distance(p, pa, pb) < centreTolerance;
}

bool Bridge_Class::CheckCollisionBox(Vector_3D_Class &p)
{
    return p.x >= boxMin.x && p.x <= boxMax.x && p.y >= boxMin.y && p.y <= boxMax.y && p.z >= boxMin.z &&
           p.z <= boxMax.z;
}

bool Bridge_Class::IsWalkable(Vector_3D_Class &p)
{
    if (!walkableBuilt)
        return false;
    const bool inBox = CheckCollisionBox(p);
    // The order matters: the two single-end tests fill in the projections that the last test
    // reads. A success at either end may also have moved p onto it.
    float projA = 0, projB = 0;
    if (CheckAccess(p, endA, projA, inBox))
        return true;
    if (CheckAccess(p, endB, projB, inBox))
        return true;
    return CheckAccess(p, endA, endB, projA, projB);
}

bool Bridge_Class::GetAnchorNode(walkable_node_struct &out, Vector_3D_Class &p)
{
    walkable_node_struct *end = nullptr;
    // The copy still carries the link to this bridge's child array, so the receiver must not free
    // it or use it after the bridge is gone.
    if (!GetAnchorNode(end, p))
        return false;
    out = *end;
    return true;
}

bool Bridge_Class::GetAnchorNode(walkable_node_struct *&out, Vector_3D_Class &p)
{
    // The first end wins if the point is within reach of both. The result points into this bridge
    // and is null when neither end is reached.
    out = IsAccess(p, endA) ? &endA : (IsAccess(p, endB) ? &endB : nullptr);
    return out != nullptr;
}

void Bridge_Class::Death()
{
    if (deathStarted)
        return;
    // Set before the explosion, so a further call to Death made while it runs returns at once.
    deathStarted = true;
    GeneralExplosion(8);
    // A death that arrived by packet is not sent out again, which would otherwise bounce it
    // between the machines.
    if (Global_Config && Global_Config->IsMultiPlayer() && Global_Network && !GotDeathPacket())
        Global_Network->SendBuildingDeathPacket(this);
    const int levels = GetLODLevel();
    // With two or three detail levels the bridge switches to the level of that number and stays in
    // place, skipping the base class's death.
    if (levels == 2 || levels == 3) {
        SetLODPointer(static_cast<unsigned char>(levels));
        return;
    }
    Entity_Class::Death();
}

void Bridge_Class::Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera)
{
    Entity_Class::Submit_Geometry(m, camera);
    if (!AICMD_Do_Paths)
        return;
    DrawAccess(endA, camera);
    DrawAccess(endB, camera);
}

void Bridge_Class::Submit_Geometry(PREMATRIX *table, int count, Camera_Class &camera)
{
    Entity_Class::Submit_Geometry(table, count, camera);
    if (!AICMD_Do_Paths)
        return;
    DrawAccess(endA, camera);
    DrawAccess(endB, camera);
    bool walkable = false;
    if (Global_User_Entity) {
        // A copy of the player's position, because IsWalkable may move the point it is given.
        Vector_3D_Class where = Global_User_Entity->Get_Transform()->Position();
        walkable = IsWalkable(where);
    }
    BBOX box = {boxMin.x, boxMin.y, boxMin.z, boxMax.x, boxMax.y, boxMax.z};
    DrawBox2(Transform, camera, box, walkable ? BOX_WALKABLE_COLOUR : BOX_COLOUR);
}

void Bridge_Class::DrawNode(walkable_node_struct &node, Camera_Class &camera, float size, unsigned long colour)
{
    const Vector_3D_Class at = Node_Position(node);
    // The box stands on the node's height: a size of 2 gives one 4 wide, 4 deep and 4 high.
    BBOX box = {at.x - size, at.y, at.z - size, at.x + size, at.y + 2 * size, at.z + size};
    DrawBox2(Transform, camera, box, colour);
}

void Bridge_Class::DrawAccess(walkable_node_struct &node, Camera_Class &camera)
{
    if (!node.Flag)
        return;
    // The approach boxes below are drawn with the end's extent too, not with their own.
    DrawNode(node, camera, node.Extent, END_COLOUR);
    if (walkable_node_struct *children = Children(node))
        for (int i = 0; i < node.Value; ++i)
            DrawNode(children[i], camera, node.Extent, APPROACH_COLOUR);
}
