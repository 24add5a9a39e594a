// AvlTree: a height-balanced binary search tree of Comparable items, each
// pairing a key with the function that orders it. The path search keeps its
// open and visited sets in one; the tactic registry keeps a bare AvlNode
// root and uses the node's static Search, Insert and Delete on it.
//
// The tree does not own its items. Node allocation can be redirected, for
// every tree of one key type, to the user's own pool. One thread at a time.
#pragma once

#include <cstdint>

// The two balance tests of the rebalancing step.
int check_value(int balance);    // 1 when the 16-bit value is below -1
int check_value2(int balance);   // 1 when the 16-bit value is above +1

// Result of a comparison, and the mode of a search: -1, 0, +1.
typedef int cmp_t;
enum : cmp_t { MIN_CMP = -1, EQ_CMP = 0, MAX_CMP = 1 };

// A direction: 0 left, 1 right.
typedef int dir_t;
enum : dir_t { LEFT = 0, RIGHT = 1 };
inline dir_t opposite(dir_t d) { return 1 - d; }

template <class K>
class Comparable {
public:
    typedef cmp_t (*Compare_Function)(K own, K other);

    Comparable(K item, Compare_Function compare) : Item(item), Compare_Fn(compare) {}
    void SetParams(K item, Compare_Function compare)
    {
        Item = item;
        Compare_Fn = compare;
    }

    K Key() const { return Item; }
    // -1 when `other` sorts before this item, 0 when equal, +1 after.
    cmp_t Compare(K other) const { return Compare_Fn(Item, other); }

    K Item;
    Compare_Function Compare_Fn;
};

template <class K>
class AvlTree;

template <class K>
class AvlNode {
public:
    explicit AvlNode(Comparable<K> *item) { Initialize(item); }
    virtual ~AvlNode();
    AvlNode(const AvlNode &) = delete;
    AvlNode &operator=(const AvlNode &) = delete;

    void Initialize(Comparable<K> *item)
    {
        Item = item;
        Reset();
    }
    void Reset()
    {
        Subtrees[LEFT] = Subtrees[RIGHT] = nullptr;
        Balance = 0;
    }

    AvlNode *Subtree(dir_t d) const { return Subtrees[d]; }
    K Key() const { return Item->Key(); }
    // Mode 0 compares the key; mode -1 answers -1 while a left subtree
    // exists, mode +1 answers +1 while a right one exists (else 0).
    cmp_t Compare(K key, cmp_t mode) const
    {
        if (mode == EQ_CMP)
            return Item->Compare(key);
        if (mode == MIN_CMP)
            return Subtrees[LEFT] ? MIN_CMP : EQ_CMP;
        return Subtrees[RIGHT] ? MAX_CMP : EQ_CMP;
    }

    // Operations on a root pointer of the caller's own.
    static Comparable<K> *Search(K key, AvlNode *root, cmp_t mode = EQ_CMP);
    // Null when inserted, else the equal item already present.
    static Comparable<K> *Insert(Comparable<K> *item, AvlNode *&root);
    // The removed item, or null when nothing matched.
    static Comparable<K> *Delete(K key, AvlNode *&root, cmp_t mode = EQ_CMP);

    Comparable<K> *Item;
    AvlNode *Subtrees[2];
    int16_t Balance;   // height right minus height left: -1, 0, +1 at rest

private:
    static Comparable<K> *Insert(Comparable<K> *item, AvlNode *&p, int &change);
    static Comparable<K> *Delete(K key, AvlNode *&p, int &change, cmp_t mode);
    static int ReBalance(AvlNode *&p);
    static int RotateOnce(AvlNode *&p, dir_t d);
    static int RotateTwice(AvlNode *&p, dir_t d);
    static void Unlink_Node(AvlNode *&p);
};

template <class K>
class AvlTree {
public:
    typedef AvlNode<K> *(*Allocate_Function)(Comparable<K> *item);
    typedef void (*Release_Function)(AvlNode<K> *node);

    // The two functions serve every tree of K from now on (null: plain
    // new and delete).
    AvlTree(Allocate_Function allocate = nullptr, Release_Function release = nullptr) : Root(nullptr)
    {
        CustomAllocate = allocate;
        CustomRelease = release;
    }
    ~AvlTree()
    {
        if (Root)
            ReleaseNode(Root);
    }
    AvlTree(const AvlTree &) = delete;
    AvlTree &operator=(const AvlTree &) = delete;

    Comparable<K> *Insert(Comparable<K> *item) { return AvlNode<K>::Insert(item, Root); }
    // Mode 0: the item equal to `key`; -1 the smallest; +1 the largest.
    Comparable<K> *Search(K key, cmp_t mode = EQ_CMP) const { return AvlNode<K>::Search(key, Root, mode); }
    Comparable<K> *Delete(K key, cmp_t mode = EQ_CMP) { return AvlNode<K>::Delete(key, Root, mode); }
    Comparable<K> *DeleteNext();

    bool IsEmpty() const { return Root == nullptr; }
    AvlNode<K> *GetRoot() const { return Root; }

    static AvlNode<K> *GetFreeNode(Comparable<K> *item)
    {
        return CustomAllocate ? CustomAllocate(item) : new AvlNode<K>(item);
    }
    static void ReleaseNode(AvlNode<K> *node)
    {
        if (CustomRelease)
            CustomRelease(node);
        else
            delete node;
    }

    static inline Allocate_Function CustomAllocate = nullptr;
    static inline Release_Function CustomRelease = nullptr;

private:
    AvlNode<K> *Root;
};

// ---- AvlNode ---------------------------------------------------------------

template <class K>
AvlNode<K>::~AvlNode()
{
    if (Subtrees[LEFT])
        AvlTree<K>::ReleaseNode(Subtrees[LEFT]);
    if (Subtrees[RIGHT])
        AvlTree<K>::ReleaseNode(Subtrees[RIGHT]);
}

template <class K>
Comparable<K> *AvlNode<K>::Search(K key, AvlNode *root, cmp_t mode)
{
    cmp_t r;
    while (root && (r = root->Compare(key, mode)) != EQ_CMP)
        root = root->Subtrees[r < 0 ? LEFT : RIGHT];
    return root ? root->Item : nullptr;
}

template <class K>
Comparable<K> *AvlNode<K>::Insert(Comparable<K> *item, AvlNode *&root)
{
    int change = 0;
    return Insert(item, root, change);
}

template <class K>
Comparable<K> *AvlNode<K>::Delete(K key, AvlNode *&root, cmp_t mode)
{
    int change = 0;
    return Delete(key, root, change, mode);
}

template <class K>
Comparable<K> *AvlNode<K>::Insert(Comparable<K> *item, AvlNode *&p, int &change)
{
    if (!p) {
        p = AvlTree<K>::GetFreeNode(item);
        change = 1;
        return nullptr;
    }
    cmp_t r = p->Compare(item->Key(), EQ_CMP);
    if (r == EQ_CMP) {
        change = 0;
        return p->Item;
    }
    Comparable<K> *found = Insert(item, p->Subtrees[r < 0 ? LEFT : RIGHT], change);
    if (found)
        return found;
    int increase = r * change;
    p->Balance = static_cast<int16_t>(p->Balance + increase);
    change = (increase != 0 && p->Balance != 0) ? 1 - ReBalance(p) : 0;
    return nullptr;
}

template <class K>
int AvlNode<K>::ReBalance(AvlNode *&p)
{
    if (check_value(p->Balance)) {
        if (p->Subtrees[LEFT]->Balance == 1)
            return RotateTwice(p, RIGHT);
        return RotateOnce(p, RIGHT);
    }
    if (check_value2(p->Balance)) {
        if (p->Subtrees[RIGHT]->Balance == -1)
            return RotateTwice(p, LEFT);
        return RotateOnce(p, LEFT);
    }
    return 0;
}

template <class K>
int AvlNode<K>::RotateOnce(AvlNode *&p, dir_t d)
{
    dir_t o = opposite(d);
    AvlNode *old_root = p;
    AvlNode *s = old_root->Subtrees[o];
    int height_change = s->Balance != 0 ? 1 : 0;
    old_root->Subtrees[o] = s->Subtrees[d];
    s->Subtrees[d] = old_root;
    s->Balance = static_cast<int16_t>(s->Balance + (d == LEFT ? -1 : 1));
    old_root->Balance = static_cast<int16_t>(-s->Balance);
    p = s;
    return height_change;
}

template <class K>
int AvlNode<K>::RotateTwice(AvlNode *&p, dir_t d)
{
    dir_t o = opposite(d);
    AvlNode *old_root = p;
    AvlNode *s = old_root->Subtrees[o];
    AvlNode *g = s->Subtrees[d];
    old_root->Subtrees[o] = g->Subtrees[d];
    g->Subtrees[d] = old_root;
    s->Subtrees[d] = g->Subtrees[o];
    g->Subtrees[o] = s;
    int gb = g->Balance;
    g->Subtrees[LEFT]->Balance = static_cast<int16_t>(-(gb > 0 ? gb : 0));
    g->Subtrees[RIGHT]->Balance = static_cast<int16_t>(-(gb < 0 ? gb : 0));
    g->Balance = 0;
    p = g;
    return 1;
}

template <class K>
Comparable<K> *AvlNode<K>::Delete(K key, AvlNode *&p, int &change, cmp_t mode)
{
    if (!p) {
        change = 0;
        return nullptr;
    }
    cmp_t r = p->Compare(key, mode);
    int decrease;
    Comparable<K> *found;
    if (r != EQ_CMP) {
        found = Delete(key, p->Subtrees[r < 0 ? LEFT : RIGHT], change, mode);
        if (!found)
            return nullptr;
        decrease = r * change;
    } else {
        found = p->Item;
        if (!p->Subtrees[LEFT] || !p->Subtrees[RIGHT]) {
            Unlink_Node(p);
            change = 1;
            return found;
        }
        // Two children: the smallest item of the right subtree moves here.
        p->Item = Delete(key, p->Subtrees[RIGHT], decrease, MIN_CMP);
    }
    p->Balance = static_cast<int16_t>(p->Balance - decrease);
    if (decrease != 0)
        change = p->Balance != 0 ? ReBalance(p) : 1;
    else
        change = 0;
    return found;
}

// Replaces a node of at most one child by that child (or null) and releases it.
template <class K>
void AvlNode<K>::Unlink_Node(AvlNode *&p)
{
    AvlNode *gone = p;
    p = gone->Subtrees[RIGHT] ? gone->Subtrees[RIGHT] : gone->Subtrees[LEFT];
    gone->Reset();
    AvlTree<K>::ReleaseNode(gone);
}

template <class K>
Comparable<K> *AvlTree<K>::DeleteNext()
{
    if (!Root)
        return nullptr;
    AvlNode<K> *node = Root;
    for (;;) {
        dir_t d = node->Subtrees[LEFT] ? LEFT : RIGHT;
        AvlNode<K> *child = node->Subtrees[d];
        if (!child) {
            // Only the root can be reached without children.
            Comparable<K> *item = node->Item;
            ReleaseNode(node);
            Root = nullptr;
            return item;
        }
        if (child->Subtrees[LEFT] || child->Subtrees[RIGHT]) {
            node = child;
            continue;
        }
        Comparable<K> *item = child->Item;
        node->Subtrees[d] = nullptr;
        ReleaseNode(child);
        return item;
    }
}
