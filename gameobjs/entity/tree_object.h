// Trees: a world holds many copies of a few tree models. Each model is one
// Tree_Object_Class, kept once in the tree cache (PolyMesh_Cache) under its
// definition name; every tree the world file places is a light
// Single_Tree_Class instance hung on its model, with its own position,
// heading and life points and its own element in the terrain's collision
// lists. Headings are rounded to one of seven variants, each with its table
// of part matrices, so the instances of a variant share one orientation.
// The world draws every model of the cache once a frame, and the model
// draws its live, visible instances. Main thread.
#pragma once

#include <cstdint>

#include "gameobjs/entity/entity.h"
#include "util/cacheclass.h"

struct LIGHT_INTENSITY;

constexpr int TREE_VARIANTS = 7;

class Single_Tree_Class : public Hierarchy_Object_Class {
public:
    Single_Tree_Class() : Hierarchy_Object_Class(nullptr) {}
    ~Single_Tree_Class() override = default;

    int32_t treeVariant = 0;
    Single_Tree_Class *nextTree = nullptr;
    Single_Tree_Class *nextVisible = nullptr;   // the frame's draw list, only while drawing
};

class Tree_Object_Class : public Entity_Class {
public:
    // The cache's miss builds it from the definition of its name (the two
    // buffers are the binary world's, null for the text form). The creator
    // holds the one reference it starts with.
    Tree_Object_Class(char *name, char *buffer, char **buffers);
    ~Tree_Object_Class() override;

    // Places one instance at `position` (world) with `heading` radians,
    // 0 <= heading < 2 pi (headings outside are folded into that range);
    // the new head of the instance list.
    Single_Tree_Class *Load_Tree(char *name, Vector_3D_Class &position, double heading);
    // Draws every live, visible instance; the matrix is not used.
    void Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera) override;
    using Entity_Class::Submit_Geometry;

    Single_Tree_Class *GetInstances() { return treeInstances; }
    int GetPartCount() const { return treePartCount; }
    const Vector_3D_Class &GetVariantDirection(int k) const { return variantDirections[k]; }
    const PREMATRIX *GetVariantTable(int k) const { return variantTables[k]; }
    // The variant of a heading in radians.
    static int Variant_Of(double heading);
    // How many instances the last Submit_Geometry drew.
    int GetDrawnCount() const { return drawnCount; }
    // The seven part tables, from the model as it now is (the constructor
    // makes them from the definition's model).
    void Build_Variant_Tables();

private:
    SINGLE_MESH_GEOMETRY *Instance_Mesh();
    // One part of one variant, its vertices in `pool` (transformed by `m`,
    // the variant's part matrix turned by the view) and lit by `light`, for
    // the instances wholly inside the view and those crossing its edges.
    void Display_Obj_Geometry(Camera_Class &camera, SHORT_VECTOR_3D *pool, Matrix_3D_Class &m,
                              Single_Tree_Class *inside, Single_Tree_Class *crossing, SINGLE_MESH_GEOMETRY *mesh,
                              LIGHT_INTENSITY *light, bool laterPart);

    Single_Tree_Class *treeInstances;
    Vector_3D_Class variantDirections[TREE_VARIANTS];
    PREMATRIX *variantTables[TREE_VARIANTS];
    int32_t treePartCount;
    int drawnCount = 0;
};

template <>
struct Cache_Item_Factory<Tree_Object_Class> {
    static Tree_Object_Class *Make(char *name) { return new Tree_Object_Class(name, nullptr, nullptr); }
};

// The tree models of the mission, made empty at start-up and emptied at
// shut-down; null outside a mission.
extern Cache_Class<Tree_Object_Class, 128> *PolyMesh_Cache;
