// The mesh cache: every model is fetched by file name from Mesh_Cache, whose
// items (SIX_Mesh_Class) each own one loaded tree of HIERARCHY_MESH_GEOMETRY
// nodes. The tree comes from the binary, DirectX text or SIX reader, chosen
// by the name. Callers build part trees from an item's Mesh and release the
// item; the cache keeps its reference until it is destroyed at shutdown, so
// a model is read once per run. Main thread, or the multiplayer loading
// thread under the rendering lock.
#pragma once

#include <vector>

#include "math3d/math3d.h"
#include "util/cacheclass.h"
#include "util/metaclass.h"

class SINGLE_MESH_GEOMETRY;

enum { HIERARCHY_NAME_SIZE = 32, HIERARCHY_MAX_NODES = 4096 };
// What a part tree built from a model can walk: its walks stop at the 24th
// level (the root is level 1) and its searches hold at most 4095 pending parts.
enum { MESH_TREE_MAX_LEVELS = 23, MESH_TREE_MAX_PARTS = 4095 };

// Node kinds: a display part, or a part that only takes part in collisions.
enum { HIERARCHY_DISPLAY = 0, HIERARCHY_COLLISION = 1 };

// One node of a loaded model, allocated by the readers.
struct HIERARCHY_MESH_GEOMETRY {
    char Name[HIERARCHY_NAME_SIZE];   // zero-terminated; may be empty
    Matrix_3D_Class Transform;        // relative to the parent
    int Kind;
    SINGLE_MESH_GEOMETRY *Geometry;   // one reference held, or null
    HIERARCHY_MESH_GEOMETRY *Sibling;
    HIERARCHY_MESH_GEOMETRY *Child;
};

// A node with an empty name, identity transform, kind 0 and no links.
HIERARCHY_MESH_GEOMETRY *New_Hierarchy_Node();
// Frees the child subtree, then the sibling chain, then the node itself
// (releasing its geometry). Null does nothing.
void Delete_DirectX_Mesh(HIERARCHY_MESH_GEOMETRY *root);
void Delete_SIX_Mesh(HIERARCHY_MESH_GEOMETRY *root);

// Whether every node of the list is reached exactly once from the first
// through Child and Sibling, so that the tree can be walked and freed
// without loops or double frees. For readers that link nodes by index.
bool Hierarchy_Is_Tree(const std::vector<HIERARCHY_MESH_GEOMETRY *> &nodes);

// Whether a part tree built from this model stays within the part trees'
// limits (levels from the root, parts in all).
bool Mesh_Tree_Fits(const HIERARCHY_MESH_GEOMETRY *root);

// The readers' report of a file they cannot open: the message box
// "%s not found." with the name.
void Report_Mesh_Not_Found(const char *name);

// The three readers: a new tree, or null.
HIERARCHY_MESH_GEOMETRY *Load_Binary_Mesh(char *name);
HIERARCHY_MESH_GEOMETRY *Load_DirectX_Mesh(char *name);
HIERARCHY_MESH_GEOMETRY *Load_SIX_Mesh(char *name);
// Writes a tree as a DirectX text file at the path, one frame per node, that
// Load_DirectX_Mesh reads back; false when the file cannot be written.
bool Save_DirectX_Mesh(char *name, HIERARCHY_MESH_GEOMETRY *root);

class Mesh_Class : public CMetaClass {
public:
    // Reads the model: a name ending in 'm' goes to the binary reader, any
    // other to the DirectX reader (which declines all but ".x"); a model
    // neither reads is offered to the SIX reader. Mesh stays null (with a
    // log line) when no reader produces a tree: callers skip such a model.
    explicit Mesh_Class(char *name);
    ~Mesh_Class() override;

    HIERARCHY_MESH_GEOMETRY *Mesh;   // owned
};

class SIX_Mesh_Class : public Mesh_Class {
public:
    explicit SIX_Mesh_Class(char *name) : Mesh_Class(name) {}
    ~SIX_Mesh_Class() override;
};

typedef Cache_Class<SIX_Mesh_Class, 128> Mesh_Cache_Class;
// Created empty at start-up and destroyed at shutdown; null outside.
extern Mesh_Cache_Class *Mesh_Cache;
