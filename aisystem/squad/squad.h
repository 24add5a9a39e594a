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

class Camera_Class;
class CBrainContext;
class CSpawn_Class;
class Entity_Class;
class SquadMate_Dialog_Provider;
class Hierarchy_Object_Class;
struct squad_type_struct;
struct UserPath;
struct walkable_graph_node_struct;
struct walkable_graph_struct;

// Selectors of the squad orders: 0 and 1 one squadmate of fire team Alpha
// or Bravo (by slot 0 to 3), 2 and 3 the whole fire team, 4 the squad.
class Squad_Class : public Ref_Class {
public:
    // The virtual operations, in their slot order.
    virtual void InitializeControls() {}
    virtual void UpdateControls() {}
    // Adds a member with its pilot's name (or null).
    virtual void Add_To_Squad(Entity_Class *unit, char *playerName);
    virtual void Simulate(double) {}
    virtual void Simulate_Team(squad_type_struct *, Matrix_3D_Class &, double) {}
    virtual void Simulate_Unit(squad_type_struct *, unsigned int, Matrix_3D_Class &, double) {}
    virtual void Defend(unsigned int, unsigned int, Entity_Class *, unsigned int) {}
    virtual void Attack(unsigned int, unsigned int, Entity_Class *, unsigned int) {}
    virtual void Squawk(unsigned int, unsigned int, unsigned int) {}
    virtual bool TeamSquawk(unsigned int, squad_type_struct *) { return true; }
    virtual void UnitSquawk(unsigned int, SquadMate_Dialog_Provider *) {}
    virtual bool CheckKillUser(Entity_Class *, CBrainContext *) { return false; }
    virtual bool CheckKillUser(double) { return false; }

    // Orders to the selection (selector, slot, ...).
    void Regroup(unsigned int, unsigned int) {}
    void HoldGround(unsigned int, unsigned int) {}
    void Guard(unsigned int, unsigned int, Vector_3D_Class &) {}
    void Scout(unsigned int, unsigned int, Vector_3D_Class &) {}
    void FollowPath(unsigned int, unsigned int, Vector_3D_Class *, unsigned int) {}
    void SetEngagement(unsigned int, unsigned int, unsigned int) {}
    void SetTactic(unsigned int, unsigned int, unsigned int) {}
    void ChangeFormation(unsigned int, unsigned int) {}
    void ChangeSeparation(unsigned int, unsigned int) {}
    Entity_Class *FindEnemyTarget(unsigned int, unsigned int, unsigned int) { return nullptr; }
    Entity_Class *FindFriendlyTarget(unsigned int, unsigned int, unsigned int) { return nullptr; }
    // Network ids of the selection's human members (network game only).
    void GetNetworkSquadList(unsigned int, unsigned int, Single_List_Class<unsigned short> &) {}
    // Fires the unit's weapon at its target while it is engaged.
    void UnitFire(Entity_Class *) {}
    // The formation preview the tactical map draws.
    void ViewFormation(unsigned int, unsigned int, bool) {}
    void ViewFormation(unsigned int, bool) {}
    void Submit_Geometry(Camera_Class &) {}
    void Set_As_Leader(Entity_Class *) {}

    // Slots 0 to 3; null above.
    Entity_Class *GetAlphaSquadMate(int) { return nullptr; }
    Entity_Class *GetBravoSquadMate(int) { return nullptr; }
    char *GetAlphaSquadMateName(int) { return nullptr; }
    char *GetBravoSquadMateName(int) { return nullptr; }
    Vector_3D_Class GetAlphaPosition() { return Vector_3D_Class(0, 0, 0); }
    Vector_3D_Class GetBravoPosition() { return Vector_3D_Class(0, 0, 0); }

    // The world passes 4.
    void ResetPosition(unsigned mode);
    void ForceFormation();
    void ForceSpawnPoints(Single_List_Class<CSpawn_Class *> *points);
    // The least largest-axis distance from p to the leader and members,
    // stopping early below `limit`; 1e30 for an empty squad.
    float Closest_Unit_Distance(Vector_3D_Class p, float limit);
};

// The squad of the unit the local player controls: the squad with the
// player's key commands and the followers' voices.
class User_Squad_Class : public Squad_Class {
public:
    explicit User_Squad_Class(Entity_Class *) {}
    void UpdateControls() override {}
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
    PATH_WAITING = 0,   // queued, its search not finished
    PATH_FOLLOWING = 1,
    PATH_PURGED = 5
};

class CPath : public Ref_Class {
public:
    CPath() = default;
    // The steepest walkable slope as its cosine (0.866 for most units).
    explicit CPath(float) {}
    void Reset();
    // One step of the path's search, run by the brain manager's queue.
    virtual void Simulate() {}
    // From the unit to where the path wants it, world axes.
    Vector_3D_Class GetPathError();
    void BeginPath(UserPath *path);
    void BeginPath3D(UserPath *path);
    // A ground path for an object of that radius, to a point or along a
    // named path; planning is queued with the brain manager.
    void BeginPath(Hierarchy_Object_Class *, Vector_3D_Class &, Vector_3D_Class &, float, unsigned int) {}
    void BeginPath(Hierarchy_Object_Class *, Vector_3D_Class &, UserPath *, float, unsigned int) {}
    void BeginPath3D(Hierarchy_Object_Class *, Vector_3D_Class &, Vector_3D_Class &, float, float, unsigned int) {}
    // The point to steer to this frame (the speed pointer is not used).
    Vector_3D_Class UpdatePosition(Matrix_3D_Class &, float *, double) { return Vector_3D_Class(0, 0, 0); }
    Vector_3D_Class UpdatePosition3D(Matrix_3D_Class &, float *, double) { return Vector_3D_Class(0, 0, 0); }
    // True while the path holds a pause, counting it down.
    bool CheckPause(double) { return false; }
    // Moves the pose along a recorded path; true when it is finished.
    bool UpdateAbsolute(double, Matrix_3D_Class &) { return false; }
    void UpdatePosition3D(Hierarchy_Object_Class *unit, double dt);
    void AbsolutePath(float speed, UserPath *path);

    int status = 0;            // path states above
    float max_speed = 0;       // metres per second
    float inv_max_speed = 0;   // its reciprocal
};
