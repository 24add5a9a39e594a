// What the path planner asks of the ground: heights of the 8-metre map,
// the plane's normal, the water level, the surface record, the objects that
// stand at a point and walkable structures. Terrain_Path_Ground answers
// from the mission terrain and its collision lists; a test or a benchmark
// may hand the planner a ground of its own. Main thread only.
#pragma once

#include "math3d/vector3d.h"

class CTerrain;
class Hierarchy_Object_Class;
struct walkable_node_struct;

class Path_Ground {
public:
    virtual ~Path_Ground() = default;
    // The height of the 8-metre map at (x, z).
    virtual float Height(CTerrain *terrain, float x, float z) = 0;
    // The ground plane's normal at the point.
    virtual Vector_3D_Class Normal(CTerrain *terrain, float x, float y, float z) = 0;
    virtual float Water_Level() = 0;
    // The surface's damage value and flags word; false without a record.
    virtual bool Surface(float x, float z, int &damage, int &flags) = 0;
    // Whether an object stands at the point in the way of a unit of half
    // width `size` (the searching unit excepted); a walkable one sets
    // `on_walkable` and fills `anchor`.
    virtual bool Objects(CTerrain *terrain, Vector_3D_Class &point, float size, Hierarchy_Object_Class *self,
                         walkable_node_struct *&anchor, bool &on_walkable) = 0;
    // The walkable node of a structure at the point (the point moved onto
    // it), or false.
    virtual bool Walkable_Object(CTerrain *terrain, Vector_3D_Class &point) = 0;
    virtual bool Is_Space(CTerrain *terrain) = 0;
    // Whether an object other than `self` stands in the box from
    // (x - size, y, z - size) to (x + size, y + 2 size, z + size): the only
    // obstacle of a search in space. A ground without objects answers false.
    virtual bool Object_Box(CTerrain *, const Vector_3D_Class &, float, Hierarchy_Object_Class *) { return false; }
};

// The mission terrain's answers.
class Terrain_Path_Ground : public Path_Ground {
public:
    float Height(CTerrain *terrain, float x, float z) override;
    Vector_3D_Class Normal(CTerrain *terrain, float x, float y, float z) override;
    float Water_Level() override;
    bool Surface(float x, float z, int &damage, int &flags) override;
    bool Objects(CTerrain *terrain, Vector_3D_Class &point, float size, Hierarchy_Object_Class *self,
                 walkable_node_struct *&anchor, bool &on_walkable) override;
    bool Walkable_Object(CTerrain *terrain, Vector_3D_Class &point) override;
    bool Is_Space(CTerrain *terrain) override;
    bool Object_Box(CTerrain *terrain, const Vector_3D_Class &point, float size,
                    Hierarchy_Object_Class *self) override;
};
