// The particle engine's own containers: dbDBASE, a doubly linked list with a
// cursor whose nodes come from the heap or from a pool made once, and
// dbBINARY_TREE_DBASE, a pooled unbalanced binary tree ordered by a caller's
// comparison (psBINARY_TREE_DBASE draws particles in key order). Pools make
// the engine's per-frame work free of allocation. Neither container owns the
// data it points to; both are released, not deleted, by their owners. Nodes
// live in memory only. Main thread only.
#pragma once

#include <cstdint>

#include "host/ref_class.h"

class Camera_Class;

struct tagdbNODE {
    tagdbNODE *next;
    tagdbNODE *previous;
    void *data;
    int32_t inUse;   // pool nodes: 1 while the node belongs to the list
};
typedef tagdbNODE dbNODE;

class dbDBASE : public Ref_Class {
public:
    dbDBASE();                  // heap nodes
    explicit dbDBASE(int count);   // a zero-filled pool of count nodes
    ~dbDBASE() override;
    dbDBASE(const dbDBASE &) = delete;
    dbDBASE &operator=(const dbDBASE &) = delete;

    tagdbNODE *dbGetCurrent() const { return _CurrentNode; }
    // Puts the cursor on a node of this list (to delete it without a search).
    void dbSetCurrent(tagdbNODE *node) { _CurrentNode = node; }
    tagdbNODE *dbGotoFirst() { return _CurrentNode = firstNode; }
    tagdbNODE *dbGotoLast() { return _CurrentNode = lastNode; }
    // Moving from a null cursor is an internal error.
    tagdbNODE *dbGotoNext();
    tagdbNODE *dbGotoPrevious();
    // A new node before / after the cursor, which becomes the cursor; null
    // when no node is free.
    tagdbNODE *dbInsert(void *data);
    tagdbNODE *dbAppend(void *data);
    // Removes the cursor's node; the cursor moves to its next (else previous).
    void dbDelete();
    // Removes the first node holding data; with none the cursor ends null.
    void dbRemoveObject(void *data);
    // Calls fn on every node from the first until it answers negative; the
    // cursor ends on the first node, which is returned.
    tagdbNODE *dbForEveryNode(int (*fn)(tagdbNODE *, void *), void *user);
    tagdbNODE *dbPush(void *data);
    void *dbPop();
    // Detaches the first n nodes as one chain (their pool slots free at once:
    // read the chain before inserting again); its first node, or null.
    tagdbNODE *dbPop(int n);

    int dbPoolSize() const { return poolSize; }

private:
    // A pooled list keeps the indices of its free nodes on a stack, so
    // taking and giving back a node costs the same however full the pool is.
    tagdbNODE *TakeNode()
    {
        if (heapNodes)
            return NewHeapNode();
        if (freeCount == 0)
            return nullptr;
        tagdbNODE *node = &nodePool[freeStack[--freeCount]];
        node->inUse = 1;
        return node;
    }
    void GiveBackNode(tagdbNODE *node)
    {
        if (heapNodes) {
            delete node;
            return;
        }
        node->inUse = 0;
        node->data = nullptr;
        freeStack[freeCount++] = static_cast<int32_t>(node - nodePool);
    }
    static tagdbNODE *NewHeapNode();
    tagdbNODE *Link(void *data, bool before);

    int32_t heapNodes;
    int32_t poolSize;
    tagdbNODE *nodePool;
    int32_t *freeStack = nullptr;   // indices of the pool's free nodes
    int32_t freeCount = 0;
    tagdbNODE *_CurrentNode = nullptr;
    tagdbNODE *firstNode = nullptr;
    tagdbNODE *lastNode = nullptr;
};

struct tagdbBINARY_TREE_NODE {
    tagdbBINARY_TREE_NODE *left;
    tagdbBINARY_TREE_NODE *right;
    tagdbBINARY_TREE_NODE *parent;
    void *data;
    int32_t spare;
};

class dbBINARY_TREE_DBASE : public Ref_Class {
public:
    dbBINARY_TREE_DBASE();
    explicit dbBINARY_TREE_DBASE(int count);
    ~dbBINARY_TREE_DBASE() override;
    dbBINARY_TREE_DBASE(const dbBINARY_TREE_DBASE &) = delete;
    dbBINARY_TREE_DBASE &operator=(const dbBINARY_TREE_DBASE &) = delete;

    // Empties the tree; the pool is refilled from its start.
    void Reset();
    tagdbBINARY_TREE_NODE *dbGetCurrent() const { return cursor; }
    tagdbBINARY_TREE_NODE *dbGotoLeft();
    tagdbBINARY_TREE_NODE *dbGotoRight();
    tagdbBINARY_TREE_NODE *dbGotoPrevious();
    tagdbBINARY_TREE_NODE *dbGotoRoot() { return cursor = root; }
    // Descends right where compare(new, node) > 0, else left; null when the
    // pool is used up.
    tagdbBINARY_TREE_NODE *dbInsert(void *data, int (*compare)(void *, void *));
    // A tree only empties through Reset.
    void dbRemoveObject(void *) {}
    void dbDelete() {}

protected:
    int32_t heapNodes;
    int32_t capacity;
    int32_t nodesUsed = 0;
    tagdbBINARY_TREE_NODE *nodePool;
    tagdbBINARY_TREE_NODE *cursor = nullptr;
    tagdbBINARY_TREE_NODE *root = nullptr;
};

// A tree of psPARTICLE data, drawn from the largest key to the smallest.
class psBINARY_TREE_DBASE : public dbBINARY_TREE_DBASE {
public:
    psBINARY_TREE_DBASE() = default;
    explicit psBINARY_TREE_DBASE(int count) : dbBINARY_TREE_DBASE(count) {}
    void psRenderDatabaseContents(Camera_Class *camera);
};
