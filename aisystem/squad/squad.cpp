#include "aisystem/squad/squad.h"

AStar_Pathfinder PathFinder;

namespace {

constexpr float SQUAD_NO_DISTANCE = 1e30f;
// A grid cell of the path planner, in metres.
constexpr float PATH_GRID_RESOLUTION = 4.0f;

}   // namespace

void Squad_Class::Add_To_Squad(Entity_Class *, char *) {}
void Squad_Class::ResetPosition(unsigned) {}
void Squad_Class::ForceFormation() {}
void Squad_Class::ForceSpawnPoints(Single_List_Class<CSpawn_Class *> *) {}
float Squad_Class::Closest_Unit_Distance(Vector_3D_Class, float)
{
    return SQUAD_NO_DISTANCE;
}

Squad_Class *Squad_Manager_Class::Form_Squad(Entity_Class *)
{
    return nullptr;
}
void Squad_Manager_Class::Add_Squad(Squad_Class *) {}

void AStar_Pathfinder::FindBestAnchor(Vector_3D_Class &, walkable_graph_node_struct **anchor,
                                      walkable_graph_struct **graph)
{
    if (anchor)
        *anchor = nullptr;
    if (graph)
        *graph = nullptr;
}

float AStar_Pathfinder::GetResolution() const
{
    return PATH_GRID_RESOLUTION;
}
void AStar_Pathfinder::GetSolution(UserPath *) {}

void CPath::Reset() {}
Vector_3D_Class CPath::GetPathError()
{
    return Vector_3D_Class(0, 0, 0);
}
void CPath::BeginPath(UserPath *) {}
void CPath::BeginPath3D(UserPath *) {}
void CPath::UpdatePosition3D(Hierarchy_Object_Class *, double) {}
void CPath::AbsolutePath(float, UserPath *) {}
