// Whether a cell or a point may be stood on, and the terrain's answers to
// the planner.
#include "aisystem/squad/pathfinding.h"

#include <cmath>

#include "models/hierobj.h"
#include "models/walkable.h"
#include "render/object.h"
#include "terrain/collision.h"
#include "terrain/srfcqual.h"
#include "terrain/terrain.h"
#include "terrain/water.h"

namespace {

// Surface kinds (bits 2-5 of the surface flags): 2 is never walked, 1 is
// walked even where objects stand.
constexpr int VALID_KIND_SHIFT = 2;
constexpr int VALID_KIND_MASK = 0xF;
constexpr int VALID_KIND_OPEN = 1;
constexpr int VALID_KIND_BLOCKED = 2;
// Game flag of an object that blocks paths (bit 0 of the third byte).
constexpr uint32_t VALID_BLOCKS_PATHS = 1u << 16;

// A null argument falls back to the global Terrain, which can itself be null, so callers here test
// the result before using it.
CTerrain *valid_terrain(CTerrain *terrain)
{
    return terrain ? terrain : Terrain;
}

// Whether the element's object stands in the way of a unit at the point.
bool valid_single_object(CCollElement *element, Hierarchy_Object_Class *self, Vector_3D_Class &p, float s)
{
    Hierarchy_Object_Class *object = element->GetObject();
    // The searching unit never blocks itself, and an object without the path-blocking flag is
    // passed over before any box is built.
    if (!object || object == self || !(*object->GetGameFlags() & VALID_BLOCKS_PATHS))
        return false;
    // The box stands on the point rather than around it: with s = 3 at (10, 5, 20) it spans x 7 to
    // 13, y 5 to 11 and z 17 to 23.
    const BBOX unit = {p.x - s, p.y, p.z - s, p.x + s, p.y + 2.0 * s, p.z + s};
    return CCollElement::Collide(*element->GetVelocityBox(), unit);
}

}   // namespace

// ---- The mission terrain -----------------------------------------------------

float Terrain_Path_Ground::Height(CTerrain *terrain, float x, float z)
{
    CTerrain *t = valid_terrain(terrain);
    return t ? t->Get8meterValue(x, z) : 0.0f;
}

Vector_3D_Class Terrain_Path_Ground::Normal(CTerrain *terrain, float x, float y, float z)
{
    // Straight up is the answer when there is no terrain, which reads as level ground.
    Vector_3D_Class normal(0, 1, 0);
    if (CTerrain *t = valid_terrain(terrain))
        t->FindPlane(x, y, z, normal);
    return normal;
}

float Terrain_Path_Ground::Water_Level()
{
    return GetWaterBaseLevel();
}

bool Terrain_Path_Ground::Surface(float x, float z, int &damage, int &flags)
{
    TSurfaceInfo *info = Get_Surface_Info(x, z);
    // Without a record, damage and flags keep the caller's values, so only the return value tells
    // whether they were filled.
    if (!info)
        return false;
    damage = info->damage;
    flags = info->flags;
    return true;
}

// True means something was found at the point, not that it is blocked: on_walkable separates a
// structure to stand on from an obstacle. The first match ends the search, so list order decides
// when several objects share the spot.
bool Terrain_Path_Ground::Objects(CTerrain *terrain, Vector_3D_Class &point, float size,
                                  Hierarchy_Object_Class *self, walkable_node_struct *&anchor, bool &on_walkable)
{
    anchor = nullptr;
    on_walkable = false;
    CTerrain *t = valid_terrain(terrain);
    CZone *zone = t ? t->Get_Zone() : nullptr;
    if (!zone)
        return false;
    COLLISION_LIST *list = nullptr;
    COLLISION_HEAP *heap = nullptr;
    zone->GetCollisionElements(static_cast<float>(point.x), static_cast<float>(point.z), list, heap);
    for (CCollElement **e = list ? list->Begin() : nullptr; e; e = list->Next()) {
        Hierarchy_Object_Class *object = *e ? (*e)->GetObject() : nullptr;
        if (!object)
            continue;
        // Walkability is tested before the blocking flag, so a structure that carries both counts
        // as ground to stand on.
        if (object->IsWalkable(point)) {
            on_walkable = true;
            object->GetAnchorNode(anchor, point);
            return true;
        }
        if (valid_single_object(*e, self, point, size))
            return true;
    }
    // Heap elements are tested only as obstacles; walkable structures are looked for in the list
    // alone.
    for (int i = 0; heap && i < heap->Get_Count(); ++i) {
        CCollElement *e = heap->Data(i);
        if (e && e->GetObject() && valid_single_object(e, self, point, size))
            return true;
    }
    return false;
}

// Takes the first walkable object in the list that yields an anchor node. The point is overwritten
// only on success, so after false it still holds the caller's position.
bool Terrain_Path_Ground::Walkable_Object(CTerrain *terrain, Vector_3D_Class &point)
{
    CTerrain *t = valid_terrain(terrain);
    COLLISION_LIST *list = t ? t->GetCollisionList(static_cast<float>(point.x), static_cast<float>(point.z)) : nullptr;
    for (CCollElement **e = list ? list->Begin() : nullptr; e; e = list->Next()) {
        Hierarchy_Object_Class *object = *e ? (*e)->GetObject() : nullptr;
        walkable_node_struct node;
        if (object && object->IsWalkable(point) && object->GetAnchorNode(node, point)) {
            point = node.Placement.Position();
            return true;
        }
    }
    return false;
}

bool Terrain_Path_Ground::Is_Space(CTerrain *terrain)
{
    CTerrain *t = valid_terrain(terrain);
    return t && t->IsSpaceTerrain();
}

bool Terrain_Path_Ground::Object_Box(CTerrain *terrain, const Vector_3D_Class &p, float s,
                                     Hierarchy_Object_Class *self)
{
    CTerrain *t = valid_terrain(terrain);
    if (!t)
        return false;
    const BBOX box = {p.x - s, p.y, p.z - s, p.x + s, p.y + 2.0 * s, p.z + s};
    return t->CheckObjectCollision(static_cast<float>(p.x), static_cast<float>(p.z), box, false, false, self);
}

// ---- Validity ----------------------------------------------------------------

// The surface test common to both forms: false for damaging ground (when
// hazards are avoided) and for ground of kind 2.
inline bool AStar_Pathfinder::Valid_Surface(float x, float z, bool &kind_one)
{
    // Cleared first, so a missing record or a hazard refusal reports an ordinary surface.
    kind_one = false;
    int damage = 0, flags = 0;
    if (!ground->Surface(x, z, damage, flags))
        return true;
    if (work.avoid_hazards && damage != 0)
        return false;
    // Flags of 9 (binary 1001) shift down to kind 2 and are refused; flags of 6 (binary 110) give
    // kind 1, which passes and is reported to the caller.
    const int kind = (flags >> VALID_KIND_SHIFT) & VALID_KIND_MASK;
    kind_one = kind == VALID_KIND_OPEN;
    return kind != VALID_KIND_BLOCKED;
}

bool AStar_Pathfinder::IsValid(astar_node_struct *node)
{
    return Valid_Cell(node, nullptr);
}

// A caller that already knows the map height passes it to save the lookup; null makes the ground
// supply it.
bool AStar_Pathfinder::Valid_Cell(astar_node_struct *node, const float *height)
{
    // Reset here because a surface refusal returns before the object test, which would otherwise
    // leave an old anchor in the node.
    node->anchor = nullptr;
    bool kind_one = false;
    if (!Valid_Surface(node->x, node->z, kind_one))
        return false;
    bool on_walkable = false;
    // An object settles the matter without the water and slope tests. It is looked for at the y
    // the node came with, since the map height is written only when nothing is found.
    if (CheckForObjects(node, on_walkable))
        return on_walkable || kind_one;
    node->y = height ? *height : ground->Height(work.terrain, node->x, node->z);
    return CheckWaterLevel(node->y) && CheckSlope(node->x, node->y, node->z);
}

// Only the destination is judged. Kind 1 ground is accepted at once, before objects, water and
// slope, whereas Valid_Cell lets kind 1 override nothing but an object in the way.
bool AStar_Pathfinder::IsValid(Hierarchy_Object_Class *, Vector_3D_Class &, Vector_3D_Class &to, unsigned int,
                               float)
{
    bool kind_one = false;
    if (!Valid_Surface(static_cast<float>(to.x), static_cast<float>(to.z), kind_one))
        return false;
    if (kind_one)
        return true;
    walkable_node_struct *anchor = nullptr;
    bool on_walkable = false;
    if (CheckForObjects(to, anchor, on_walkable))
        return on_walkable;
    return CheckWaterLevel(static_cast<float>(to.y)) &&
           CheckSlope(static_cast<float>(to.x), static_cast<float>(to.y), static_cast<float>(to.z));
}

// Moves the point to the first valid place found, trying nearer rings first. When every candidate
// on the ground fails, the point stays as it was, so a caller cannot take its validity for
// granted.
void AStar_Pathfinder::FindValid(Vector_3D_Class &point, unsigned int flags)
{
    // In space every request, a ground one too, moves its points through
    // the lattice's rings. A ground request has no lattice steps of its
    // own, so they are laid first (a distance this far leaves its status).
    if (ground->Is_Space(work.terrain)) {
        const COST_TABLE_3D &first = work.cost_table_3d[0];
        if (first.dx == 0 && first.dy == 0 && first.dz == 0)
            work.BuildCostTable3D(GetResolution());
        FindValid3D(point, flags);
        return;
    }
    if (IsValid(work.unit, point, point, flags, work.unit_size))
        return;
    for (int ring = 1; ring <= ASTAR_FIND_VALID_RINGS; ++ring)
        for (unsigned int d = 0; d < DR_MAX; ++d) {
            // Each ring scales the table's steps: a step of dx 4, dz 0 on ring 3 tries x + 12.
            // Offsets count from the original point, which changes only just before returning, and
            // places between the directions are not sampled.
            const float x = static_cast<float>(point.x + ring * work.cost_table[d].dx);
            const float z = static_cast<float>(point.z + ring * work.cost_table[d].dz);
            Vector_3D_Class candidate(x, ground->Height(work.terrain, x, z), z);
            if (IsValid(work.unit, candidate, candidate, flags, work.unit_size)) {
                point = candidate;
                return;
            }
        }
}

bool AStar_Pathfinder::CheckForObjects(astar_node_struct *node, bool &on_walkable)
{
    Vector_3D_Class at(node->x, node->y, node->z);
    const bool found = CheckForObjects(at, node->anchor, on_walkable);
    // The node is moved onto the anchor, so its coordinates may leave the grid position it was
    // made for; its key is not touched here.
    if (found && node->anchor) {
        const Vector_3D_Class p = node->anchor->Placement.Position();
        node->x = static_cast<float>(p.x);
        node->y = static_cast<float>(p.y);
        node->z = static_cast<float>(p.z);
    }
    return found;
}

bool AStar_Pathfinder::IsWalkableObject(Vector_3D_Class &point)
{
    return ground->Walkable_Object(work.terrain, point);
}

// Works on a copy of the position and writes it back only on success, so a node with no walkable
// structure under it keeps its coordinates.
bool AStar_Pathfinder::IsWalkableObject(astar_node_struct *node)
{
    Vector_3D_Class at(node->x, node->y, node->z);
    if (!IsWalkableObject(at))
        return false;
    node->x = static_cast<float>(at.x);
    node->y = static_cast<float>(at.y);
    node->z = static_cast<float>(at.z);
    return true;
}
