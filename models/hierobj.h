// Hierarchy_Object_Class: a scene object made of a tree of parts, each part
// itself a Hierarchy_Object_Class with a transform relative to its parent.
// A part holds one reference to its first child and one to its next sibling
// (not to its parent), and one to its key-frame player. Trees are built from
// a cached mesh hierarchy by Add_Object and share its meshes; a tree is
// drawn by flattening it into a table of parts with their world matrices.
// Main thread (drawing only there), or the multiplayer loading thread under
// the rendering lock.
#pragma once

#include "render/object.h"

class Animation_Class;
class Shadow_Geometry_Class;
class ANIMATION_DATA;
struct HIERARCHY_MESH_GEOMETRY;
struct walkable_graph_struct;
struct walkable_node_struct;

class Hierarchy_Object_Class;

// One part of a flattened tree with the matrix from its frame into the
// table's frame. The part is not owned.
struct PREMATRIX {
    PREMATRIX() : Object(nullptr), Matrix(Identity_Matrix) {}
    Hierarchy_Object_Class *Object;
    Matrix_3D_Class Matrix;
};

// Depth limit of the tree walks (the root is level 1) and the limit of
// pending parts of the name searches.
constexpr int HIERARCHY_MAX_DEPTH = 24;
constexpr int HIERARCHY_MAX_PENDING = 4096;

// The drawing table: every Submit_Geometry of every tree fills it anew and
// reads it only during that call (main thread). A tree has at most this
// many parts that carry geometry.
constexpr int PREMATRIX_TABLE_SIZE = 200;
extern PREMATRIX PreMatrix_Table[PREMATRIX_TABLE_SIZE];
// The capacity of a table whose caller sized it for the whole tree.
constexpr int PREMATRIX_UNBOUNDED = 0x7FFFFFFF;

// Whether window parts get the extra detail material layer as they are
// made; true at load. The mission's start-up sets it from the player's
// detail options in the shell's transfer block.
extern bool DetailledTexturesEnable;

// The room a part list is given by default: a unit's model has at most
// 255 parts (the network lists them in bytes).
constexpr int HIERARCHY_LINEAR_ARRAY_SLOTS = 256;

class Hierarchy_Object_Class : public Object_Class {
public:
    explicit Hierarchy_Object_Class(const char *name);
    Hierarchy_Object_Class(Hierarchy_Object_Class *parent, const char *name);
    ~Hierarchy_Object_Class() override;

    void Set_bSphere() override;
    void Set_bSphere(float x, float y, float z, float r) override;
    void Simulate(double dt) override;
    void PostSimulate(double dt) override;
    void Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera) override;
    void TakeHit(DAMAGE_TYPE damage, int, bool, CBullet *) override;
    Matrix_3D_Class Get_World_Transform() override { return Find_Parent_Transform(this, nullptr); }

    // Walkability queries, answered by the structures that can be walked on.
    virtual bool IsWalkable(Vector_3D_Class &) { return false; }
    virtual bool GetAnchorNode(walkable_node_struct &, Vector_3D_Class &) { return false; }
    virtual bool GetAnchorNode(walkable_node_struct *&, Vector_3D_Class &) { return false; }
    virtual bool CollisionAllowed(Object_Class *, double &, bool) { return false; }
    virtual void NotifyNearMiss(CBullet *) {}
    virtual void Death();
    virtual DAMAGE_TYPE GetHitPoints() { return HitPoints; }
    // What this part deals to a unit whose parts it touches: its hit
    // points, unless they stand for something else (a weapon's are the
    // damage its rounds deal).
    virtual DAMAGE_TYPE GetContactDamage() { return GetHitPoints(); }
    virtual void GetParticlesParentMatrix(Matrix_3D_Class &out);
    virtual bool StillRespawing() { return false; }

    // Drawing. The tree form culls the whole tree by its bounding sphere
    // placed with `m`, then draws every part with geometry with its world
    // matrix; the shadow form then redraws `shadow`'s texture from level 1
    // when it is due. The table form draws a table a caller filled.
    virtual void Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera, Shadow_Geometry_Class *shadow);
    virtual void Submit_Geometry(PREMATRIX *table, int count, Camera_Class &camera);
    // Draws this part's own current geometry with `m`.
    virtual bool Submit_Display_Geometry(Matrix_3D_Class &m, Camera_Class &camera);

    void Initialize(const char *name);

    void Add_Object(HIERARCHY_MESH_GEOMETRY *node);
    void Add_Alternate_Geometry(HIERARCHY_MESH_GEOMETRY *node, unsigned char level);

    Hierarchy_Object_Class *Get_Child() { return Child; }
    void Set_Child(Hierarchy_Object_Class *child) { Child = child; }
    Hierarchy_Object_Class *Get_Sibling() { return Sibling; }
    void Set_Sibling(Hierarchy_Object_Class *sibling) { Sibling = sibling; }
    Hierarchy_Object_Class *Get_Parent() { return Parent; }
    void Set_Parent(Hierarchy_Object_Class *parent) { Parent = parent; }
    Animation_Class *Get_Animation() { return Animation; }
    Hierarchy_Object_Class *GetCenterPiece() { return CenterPiece; }
    void SetCenterPiece(Hierarchy_Object_Class *part) { CenterPiece = part; }
    int GetLifePoints() const { return LifePoints; }
    void SetLifePoints(int points) { LifePoints = points; }
    void SetHitPoints(DAMAGE_TYPE damage) { HitPoints = damage; }

    // The first part, sibling chains first, whose name (or, for a named
    // part, whose current geometry's name) ends with `name`, any case.
    Hierarchy_Object_Class *FindBodyPart(const char *name);
    Hierarchy_Object_Class *Find_Object(const char *name) { return FindBodyPart(name); }
    // The first part whose current geometry's name ends with `name`.
    Hierarchy_Object_Class *Find_Geometry(const char *name);
    // The start part (this one by default) and its descendants, child
    // first, at most `capacity` of them (the rest are left out). Returns
    // the count stored.
    int Get_Linear_Array(Hierarchy_Object_Class **array, Hierarchy_Object_Class *start = nullptr,
                         int capacity = HIERARCHY_LINEAR_ARRAY_SLOTS);
    // The parts from here (following siblings included) with a level-1 mesh.
    int Get_Part_Amount();

    // From `child`'s frame into `stop`'s (the world for null); `stop` is
    // null or an ancestor of `child`.
    Matrix_3D_Class Find_Parent_Transform(Hierarchy_Object_Class *child, Hierarchy_Object_Class *stop);

    // The camouflage variant: each part with a mesh gets an override
    // material whose name and texture name have the variant's letter at
    // their seventh character.
    void ChangeMaterial(const char *variant);

    // Walkable graph (models/walkable.cpp). Init fills `graph`'s nodes from
    // its model; Set gives this object its own copy of `source`; Assign lends
    // a graph that its holder keeps alive; Transform places an owned graph's
    // nodes where this object stands; Destroy drops the graph, freeing it
    // when owned.
    static void InitWalkableGraph(walkable_graph_struct &graph);
    void SetWalkableGraph(walkable_graph_struct &source);
    void AssignWalkableGraph(walkable_graph_struct *graph);
    walkable_graph_struct *GetWalkableGraph() { return WalkableGraph; }
    void TransformWalkableGraph();
    void DestroyWalkableGraph();
    void ConnectWalkableNodes(unsigned int, unsigned int) {}

    void Set_Animation(ANIMATION_DATA *data);
    void Set_Animation_And_Blend(ANIMATION_DATA *data);
    void Remove_Animation();

    // Selects `level` (clamped per part) on this part, its children and
    // its following siblings.
    void SetLODPointer(unsigned char level);
    // In the part's own frame, over its current geometry and its
    // descendants' level-1 geometry.
    Vector_3D_Class Get_Geometric_Center();
    float Get_Radius(const Vector_3D_Class &centre);

    // Flattens the tree from this part (its following siblings included)
    // into `table`: each part's matrix into the frame above this part, times
    // `base`. With `cull`, only parts with a level-1 mesh get an entry and
    // the others get their world-sphere centre placed instead. At most
    // `capacity` entries are written. Returns the number of entries.
    int SetPreMatrixTable(PREMATRIX *table, Matrix_3D_Class base, bool cull, int capacity = PREMATRIX_UNBOUNDED);
    // Places every part's world-sphere centre from the transforms.
    void ResetWorldSphere();
    // The box of every part's current geometry in the frame above this
    // part; +-1e10 inverted when no part has geometry.
    void Get_bBox(Vector_3D_Class &min, Vector_3D_Class &max);

    // On a freshly constructed part: a one-part copy of `source` placed
    // where `source` stands in the world, with its geometry levels shared
    // (or, for the second form, deep-copied) and its bounding sphere.
    void Duplicate(Hierarchy_Object_Class *source);
    void DuplicateAlsoMesh(Hierarchy_Object_Class *source);

protected:
    Hierarchy_Object_Class *Sibling;
    Hierarchy_Object_Class *Child;
    Hierarchy_Object_Class *Parent;
    Animation_Class *Animation;
    walkable_graph_struct *WalkableGraph;
    bool OwnsWalkableGraph;
    int LifePoints;
    DAMAGE_TYPE HitPoints;
    Hierarchy_Object_Class *CenterPiece;

private:
    void Clear_Links();
    Hierarchy_Object_Class *New_Part(HIERARCHY_MESH_GEOMETRY *node, Hierarchy_Object_Class *parent);
    void Apply_Name_Rules(const char *name);
    static void Release_Chain(Hierarchy_Object_Class *part);
    bool Draw_Tree(Matrix_3D_Class &m, Camera_Class &camera, int &count);
    void Draw_Shadow(Shadow_Geometry_Class &shadow, int count);
    void Copy_Of(Hierarchy_Object_Class *source, bool deep);
    template <class Match>
    Hierarchy_Object_Class *Search(Match match);
};

// A part that carries a collision mesh and is never drawn; it has no name.
class Collision_Object_Class : public Hierarchy_Object_Class {
public:
    explicit Collision_Object_Class(Hierarchy_Object_Class *parent) : Hierarchy_Object_Class(parent, nullptr) {}
    ~Collision_Object_Class() override = default;
    bool Submit_Display_Geometry(Matrix_3D_Class &, Camera_Class &) override { return true; }
};
