// BSPNode: the collision tree of a mesh. It sorts the mesh's faces by their
// planes so that a segment test visits only the faces whose planes the
// segment reaches; faces are never cut, a face with corners on both sides of
// a plane lies in both subtrees. A tree belongs to its mesh (built once from
// a text mesh, or read from a binary mesh file) and never changes. A walk
// moves each node's list cursor, so one thread walks a tree at a time.
#pragma once

#include "math3d/math3d.h"
#include "util/single_list.h"

struct COLLISION_PARAM;
struct FACE;
class SINGLE_MESH_GEOMETRY;

struct BSPNode {
    // An empty node, to be filled by LoadBinaryBsp.
    BSPNode() : Faces(nullptr), Front(nullptr), Back(nullptr) {}
    // Builds the subtree of `count` faces of `faces` at `depth`; takes the
    // list and frees it (links and list object) before it returns.
    BSPNode(Single_List_Class<FACE *> *faces, SINGLE_MESH_GEOMETRY *mesh, int count, int depth);
    ~BSPNode();
    BSPNode(const BSPNode &) = delete;
    BSPNode &operator=(const BSPNode &) = delete;

    // The segment start..end (mesh coordinates, parameters lowest..highest)
    // against the subtree's faces; true on a hit, which the request's
    // collision record then holds.
    bool ReportCollision(COLLISION_PARAM *p, SINGLE_MESH_GEOMETRY *mesh, double lowest, Vector_3D_Class &start,
                         double highest, Vector_3D_Class &end);

    // Reads one node and its subtrees from the BSP block at the cursor, which
    // must not pass `limit`; advances the cursor past the last integer read.
    // False on a block that runs past the limit, names a face the mesh does
    // not have, has a node without faces or nests deeper than the mesh has
    // faces; the caller then deletes the node.
    bool LoadBinaryBsp(char **cursor, const char *limit, SINGLE_MESH_GEOMETRY *mesh);
    // Writes the subtree in the block layout at the cursor and advances it.
    void SaveFile(char **cursor, SINGLE_MESH_GEOMETRY *mesh);
    // Bytes SaveFile writes for this subtree.
    int SaveSize();

    // The face's 0-based position in the mesh's list; the face count when
    // the face is not there.
    static int GetFaceIndex(FACE *face, SINGLE_MESH_GEOMETRY *mesh);
    // The face at a 0-based position; null past the end of the list.
    static FACE *GetFaceAtIndex(int index, SINGLE_MESH_GEOMETRY *mesh);

    Single_List_Class<FACE *> *Faces;   // the first face's plane is the node's plane
    BSPNode *Front;                      // faces with a corner in front
    BSPNode *Back;                       // faces with a corner behind

private:
    bool Load_Node(char **cursor, const char *limit, SINGLE_MESH_GEOMETRY *mesh, int depth);
};

// The whole mesh's tree; null for a mesh without faces.
BSPNode *CreateCollisionBsp(SINGLE_MESH_GEOMETRY *mesh);

// Whether the point h, lying in the face's plane, is inside the face: the
// face is cut into a fan and h is tested in the two coordinates the plane's
// normal leaves. Shared by the tree and the objects' plain face test.
bool Face_Holds_Point(const FACE *face, const SHORT_VECTOR_3D *vertices, const Vector_3D_Class &h);
