// A hand-made ground for the planner's tests: flat at height 0 unless a
// rise says otherwise, blocking boxes, a lake below the water level, a
// steep patch, surface patches and a walkable structure standing
// everywhere (asked as the terrain asks its collision list); every object
// query is recorded.
#pragma once

#include <vector>

#include "aisystem/squad/pathfinding.h"
#include "models/hierobj.h"
#include "models/walkable.h"

// Answers the planner's ground queries from lists of boxes that a test fills in directly; the
// terrain and object pointers passed in are ignored. Height, Normal, Surface and Objects match a
// point against flat footprints through Inside, while Object_Box tests cubes in space. Objects
// keeps its points in queried and Object_Box counts its calls in box_queries, so a test can check
// which samples the planner took. The lists are read afresh at each query, so a test may change
// them between calls.
struct Hand_Box {
    double x0, z0, x1, z1;
};
// A block in space.
struct Hand_Cube {
    double x0, y0, z0, x1, y1, z1;
};

class Hand_Ground : public Path_Ground {
public:
    float Height(CTerrain *, float x, float z) override
    {
        // Lakes are tried before rises, so where the two overlap the lake floor wins.
        for (const Hand_Box &b : lakes)
            if (Inside(b, x, z, 0))
                return lake_floor;
        for (const Hand_Box &b : rises)
            if (Inside(b, x, z, 0))
                return rise_height;
        return 0;
    }
    Vector_3D_Class Normal(CTerrain *, float x, float, float z) override
    {
        for (const Hand_Box &b : steep)
            if (Inside(b, x, z, 0))
                return Vector_3D_Class(0.6, 0.8, 0);   // about 37 degrees
        return Vector_3D_Class(0, 1, 0);
    }
    float Water_Level() override { return water; }
    bool Surface(float x, float z, int &damage, int &flags) override
    {
        damage = 0;
        flags = 0;
        for (const Hand_Box &b : hazards)
            if (Inside(b, x, z, 0))
                damage = 5;
        for (const Hand_Box &b : kind_two)
            if (Inside(b, x, z, 0))
                flags = 2 << 2;
        return true;
    }
    bool Objects(CTerrain *, Vector_3D_Class &p, float size, Hierarchy_Object_Class *, walkable_node_struct *&anchor,
                 bool &on_walkable) override
    {
        anchor = nullptr;
        on_walkable = false;
        // Recorded before any test, so free points are listed as well as blocked ones.
        queried.push_back(p);
        // The structure comes before the boxes: a point on it reports on_walkable even where a box
        // covers the same place.
        if (structure && structure->IsWalkable(p)) {
            on_walkable = true;
            structure->GetAnchorNode(anchor, p);
            return true;
        }
        for (const Hand_Box &b : boxes)
            if (Inside(b, p.x, p.z, size))
                return true;
        return false;
    }
    bool Walkable_Object(CTerrain *, Vector_3D_Class &p) override
    {
        walkable_node_struct node;
        if (!structure || !structure->IsWalkable(p) || !structure->GetAnchorNode(node, p))
            return false;
        p = node.Placement.Position();
        return true;
    }
    bool Is_Space(CTerrain *) override { return space; }
    bool Object_Box(CTerrain *, const Vector_3D_Class &p, float s, Hierarchy_Object_Class *) override
    {
        ++box_queries;
        // The point is the middle of the box's underside: with s 4 at height 20 the box spans 20
        // to 28. Touching faces count as a hit.
        for (const Hand_Cube &c : cubes)
            if (p.x - s <= c.x1 && p.x + s >= c.x0 && p.y <= c.y1 && p.y + 2 * s >= c.y0 && p.z - s <= c.z1 &&
                p.z + s >= c.z0)
                return true;
        return false;
    }

    static bool Inside(const Hand_Box &b, double x, double z, double grow)
    {
        // Edges count as inside, and grow widens all four sides: 38 to 42 grown by 1 takes 37 to
        // 43.
        return x >= b.x0 - grow && x <= b.x1 + grow && z >= b.z0 - grow && z <= b.z1 + grow;
    }
    // Same box test as Objects, but it records nothing and leaves the structure out.
    bool Blocked(double x, double z, double size) const
    {
        for (const Hand_Box &b : boxes)
            if (Inside(b, x, z, size))
                return true;
        return false;
    }

    std::vector<Hand_Box> boxes, lakes, rises, steep, hazards, kind_two;
    float water = -100;
    float lake_floor = -5;
    float rise_height = 2;
    std::vector<Vector_3D_Class> queried;
    std::vector<Hand_Cube> cubes;
    bool space = false;   // the ground is a space terrain
    Hierarchy_Object_Class *structure = nullptr;   // not owned
    int box_queries = 0;
};
