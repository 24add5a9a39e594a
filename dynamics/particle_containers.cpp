/*
 * Keeps untyped data pointers in a doubly linked list and in a binary tree, and draws the
 * particles held in such a tree. Both containers work through a cursor that inserting and moving
 * change, so a call's effect depends on where the last one left it. List nodes come from the heap
 * or from a fixed pool with a stack of free indices. Tree nodes are taken from their pool in
 * order, and Reset takes them all back at once.
 */
#include "dynamics/particle_containers.h"

#include <cstring>

#include "dynamics/particles.h"
#include "host/mt7_assert.h"

dbDBASE::dbDBASE() : heapNodes(1), poolSize(0), nodePool(nullptr) {}

dbDBASE::dbDBASE(int count) : heapNodes(0), poolSize(count > 0 ? count : 0), nodePool(nullptr)
{
    if (poolSize > 0) {
        nodePool = new tagdbNODE[poolSize];
        memset(nodePool, 0, sizeof(tagdbNODE) * poolSize);
        // Indices are stacked in reverse so that node 0 is on top: a count of 3 gives 2, 1, 0.
        freeStack = new int32_t[poolSize];
        // The first node is taken first.
        for (int32_t i = 0; i < poolSize; ++i)
            freeStack[i] = poolSize - 1 - i;
        freeCount = poolSize;
    }
}

dbDBASE::~dbDBASE()
{
    dbGotoFirst();
    // dbDelete moves the cursor to a neighbour, so this ends once the list is empty. The pool
    // arrays must outlast the loop.
    while (_CurrentNode)
        dbDelete();
    delete[] nodePool;
    delete[] freeStack;
}

tagdbNODE *dbDBASE::dbGotoNext()
{
    // A null cursor may not be moved. Stepping past the last node is allowed and leaves the cursor
    // null, which is how loops end.
    MT7_ASSERT_MSG(_CurrentNode != nullptr, "particle_containers", "_CurrentNode");
    return _CurrentNode = _CurrentNode->next;
}

tagdbNODE *dbDBASE::dbGotoPrevious()
{
    MT7_ASSERT_MSG(_CurrentNode != nullptr, "particle_containers", "_CurrentNode");
    return _CurrentNode = _CurrentNode->previous;
}

tagdbNODE *dbDBASE::NewHeapNode()
{
    tagdbNODE *node = new tagdbNODE;
    memset(node, 0, sizeof *node);
    return node;
}

// Links a new node before or after the cursor (a null cursor on a
// non-empty list counts as the first node before, the last one after).
tagdbNODE *dbDBASE::Link(void *data, bool before)
{
    // When no node can be had, the list and cursor stay as they were.
    tagdbNODE *node = TakeNode();
    if (!node)
        return nullptr;
    node->data = data;
    node->next = node->previous = nullptr;
    if (!firstNode) {
        firstNode = lastNode = node;
    } else if (before) {
        tagdbNODE *at = _CurrentNode ? _CurrentNode : firstNode;
        node->next = at;
        node->previous = at->previous;
        (at->previous ? at->previous->next : firstNode) = node;
        // Must come last, because the lines above still read the old link. Inserting X before B in
        // A, B gives A, X, B.
        at->previous = node;
    } else {
        tagdbNODE *at = _CurrentNode ? _CurrentNode : lastNode;
        node->previous = at;
        node->next = at->next;
        (at->next ? at->next->previous : lastNode) = node;
        at->next = node;
    }
    return _CurrentNode = node;
}

tagdbNODE *dbDBASE::dbInsert(void *data)
{
    return Link(data, true);
}

tagdbNODE *dbDBASE::dbAppend(void *data)
{
    return Link(data, false);
}

void dbDBASE::dbDelete()
{
    tagdbNODE *node = _CurrentNode;
    if (!node)
        return;
    if (node->previous)
        node->previous->next = node->next;
    else
        firstNode = node->next;
    if (node->next)
        node->next->previous = node->previous;
    else
        lastNode = node->previous;
    // The cursor goes to the next node, or to the previous one at the tail, and is null once the
    // list is empty. The links are read before the node is given back.
    _CurrentNode = node->next ? node->next : node->previous;
    GiveBackNode(node);
}

// Removes only the first match and leaves the cursor beside it. With no match the cursor ends
// null.
void dbDBASE::dbRemoveObject(void *data)
{
    for (dbGotoFirst(); _CurrentNode; dbGotoNext()) {
        if (_CurrentNode->data == data) {
            dbDelete();
            return;
        }
    }
}

tagdbNODE *dbDBASE::dbForEveryNode(int (*fn)(tagdbNODE *, void *), void *user)
{
    dbGotoFirst();
    while (_CurrentNode) {
        if (fn(_CurrentNode, user) < 0)
            break;
        // The callback may have emptied the list, and dbGotoNext asserts on a null cursor.
        if (!_CurrentNode)
            break;
        dbGotoNext();
    }
    return dbGotoFirst();
}

tagdbNODE *dbDBASE::dbPush(void *data)
{
    dbGotoFirst();
    return dbInsert(data);
}

void *dbDBASE::dbPop()
{
    if (!dbGotoFirst())
        return nullptr;
    // Read before dbDelete gives the node back.
    void *data = _CurrentNode->data;
    dbDelete();
    return data;
}

// Cuts up to n nodes off the head and returns them as a chain: A, B, C with n = 2 returns A, B and
// leaves C under the cursor. Pool nodes can be reused by later inserts, so read the chain before
// adding to the list; heap nodes are left to the caller.
tagdbNODE *dbDBASE::dbPop(int n)
{
    if (n <= 0 || !firstNode)
        return nullptr;
    tagdbNODE *chain = firstNode;
    tagdbNODE *node = firstNode;
    tagdbNODE *last = nullptr;
    for (int k = 0; k < n && node; ++k) {
        node->previous = nullptr;
        if (!heapNodes) {
            // Free in the pool at once; its next link and data stay for the
            // caller to read.
            node->inUse = 0;
            freeStack[freeCount++] = static_cast<int32_t>(node - nodePool);
        }
        last = node;
        node = node->next;
    }
    // The guard at the top ensures at least one pass, so last is set. The chain is cut only now
    // because the loop walks by these links.
    last->next = nullptr;
    firstNode = node;
    if (node)
        node->previous = nullptr;
    else
        lastNode = nullptr;
    _CurrentNode = node;
    return chain;
}

dbBINARY_TREE_DBASE::dbBINARY_TREE_DBASE() : heapNodes(1), capacity(0), nodePool(nullptr) {}

dbBINARY_TREE_DBASE::dbBINARY_TREE_DBASE(int count)
    : heapNodes(0), capacity(count > 0 ? count : 0), nodePool(nullptr)
{
    if (capacity > 0) {
        nodePool = new tagdbBINARY_TREE_NODE[capacity];
        memset(nodePool, 0, sizeof(tagdbBINARY_TREE_NODE) * capacity);
    }
}

dbBINARY_TREE_DBASE::~dbBINARY_TREE_DBASE()
{
    dbGotoRoot();
    delete[] nodePool;
}

// The pool needs no clearing, as dbInsert rewrites the links and data of a node it takes.
void dbBINARY_TREE_DBASE::Reset()
{
    root = cursor = nullptr;
    nodesUsed = 0;
    heapNodes = 0;
}

tagdbBINARY_TREE_NODE *dbBINARY_TREE_DBASE::dbGotoLeft()
{
    // Without a child on that side the result is null but the cursor stays put.
    if (!cursor || !cursor->left)
        return nullptr;
    return cursor = cursor->left;
}

tagdbBINARY_TREE_NODE *dbBINARY_TREE_DBASE::dbGotoRight()
{
    if (!cursor || !cursor->right)
        return nullptr;
    return cursor = cursor->right;
}

tagdbBINARY_TREE_NODE *dbBINARY_TREE_DBASE::dbGotoPrevious()
{
    if (!cursor || !cursor->parent)
        return nullptr;
    return cursor = cursor->parent;
}

// Walks down from the root, whatever the cursor, and returns null when the pool is used up. Larger
// keys go right, equal ones left, and nothing is rebalanced, so sorted input makes one long chain.
tagdbBINARY_TREE_NODE *dbBINARY_TREE_DBASE::dbInsert(void *data, int (*compare)(void *, void *))
{
    if (nodesUsed >= capacity)
        return nullptr;
    tagdbBINARY_TREE_NODE *node = &nodePool[nodesUsed++];
    node->left = node->right = node->parent = nullptr;
    node->data = data;
    if (!root)
        return cursor = root = node;
    tagdbBINARY_TREE_NODE *at = root;
    for (;;) {
        // A reference to the parent's own link, so assigning to it below hooks the node in.
        tagdbBINARY_TREE_NODE *&child = compare(data, at->data) > 0 ? at->right : at->left;
        if (!child) {
            child = node;
            node->parent = at;
            return cursor = node;
        }
        at = child;
    }
}

namespace {
// Right subtree, node, left subtree: the largest key first.
void psTreeDrawReverse(tagdbBINARY_TREE_NODE *node, Camera_Class *camera)
{
    // Only right links recurse; left ones are followed by the loop. Keys inserted as 5, 3, 5, 8
    // are drawn as 8, the first 5, the second 5, 3.
    while (node) {
        psTreeDrawReverse(node->right, camera);
        // The cast is unchecked, so data in a tree drawn this way must be a psPARTICLE or null.
        if (node->data)
            static_cast<psPARTICLE *>(node->data)->psRender(*camera);
        node = node->left;
    }
}
}   // namespace

// An empty tree draws nothing, and the cursor is not moved.
void psBINARY_TREE_DBASE::psRenderDatabaseContents(Camera_Class *camera)
{
    psTreeDrawReverse(root, camera);
}
