// Squads and paths as the mission runtime and the units see them: the squad
// manager forms squads around a leader, a squad takes members and places
// them; the global path finder answers the walkable graph nearest to a
// point; CPath is the path one unit follows (held by its brain context).
// Main thread only.
// Bodies filled by the squads and pathfinding subsystem; until then no squad forms and no path moves a unit.
#pragma once

#include "host/ref_class.h"
#include "math3d/math3d.h"
#include "util/single_list.h"

class CSpawn_Class;
class Entity_Class;
class Hierarchy_Object_Class;
struct UserPath;
struct walkable_graph_node_struct;
struct walkable_graph_struct;

class Squad_Class : public Ref_Class {
public:
    // Adds a member with its pilot's name (or null).
    virtual void Add_To_Squad(Entity_Class *unit, char *playerName);
    // The world passes 4.
    void ResetPosition(unsigned mode);
    void ForceFormation();
    void ForceSpawnPoints(Single_List_Class<CSpawn_Class *> *points);
    // The least largest-axis distance from p to the leader and members,
    // stopping early below `limit`; 1e30 for an empty squad.
    float Closest_Unit_Distance(Vector_3D_Class p, float limit);
};

class Squad_Manager_Class {
public:
    // A new squad around the leader, or null.
    Squad_Class *Form_Squad(Entity_Class *leader);
    void Add_Squad(Squad_Class *squad);
};

class AStar_Pathfinder {
public:
    // The walkable graph and node nearest to the position; both null when
    // there is none.
    void FindBestAnchor(Vector_3D_Class &position, walkable_graph_node_struct **anchor, walkable_graph_struct **graph);
    // The size of one path-grid cell.
    float GetResolution() const;
    void GetSolution(UserPath *path);
};

extern AStar_Pathfinder PathFinder;

// Path states.
enum {
    PATH_FOLLOWING = 1,
    PATH_PURGED = 5
};

class CPath : public Ref_Class {
public:
    void Reset();
    // From the unit to where the path wants it, world axes.
    Vector_3D_Class GetPathError();
    void BeginPath(UserPath *path);
    void BeginPath3D(UserPath *path);
    void UpdatePosition3D(Hierarchy_Object_Class *unit, double dt);
    void AbsolutePath(float speed, UserPath *path);

    int state = 0;
    float speed = 0;
};
