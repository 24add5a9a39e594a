// BSPNode: one node of a mesh's collision tree, which sorts the mesh's
// faces by their planes so that a segment test visits only the faces its
// planes reach. The mesh owns its root; a node owns its face list (not the
// faces) and its two subtrees. Main thread only.
#pragma once

#include "util/single_list.h"

struct FACE;

struct BSPNode {
    Single_List_Class<FACE *> *Faces;   // the first face is the split face
    BSPNode *Front;                      // faces with a corner in front
    BSPNode *Back;                       // faces with a corner behind

    BSPNode() : Faces(nullptr), Front(nullptr), Back(nullptr) {}
    ~BSPNode()
    {
        delete Faces;
        delete Front;
        delete Back;
    }
    BSPNode(const BSPNode &) = delete;
    BSPNode &operator=(const BSPNode &) = delete;
};
