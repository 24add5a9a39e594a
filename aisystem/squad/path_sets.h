// The two sets of a path search. AStar_Open_Set holds the nodes waiting to
// be expanded, smallest total estimate first and, among equal totals, the
// smaller key (unsigned) first; a cell has one node and a node is open at
// most once, so no two entries tie and the order in which nodes leave is
// fully fixed. AStar_Visited_Set files every node of a search by its cell
// key. Each search context owns one of each; the sets refer to nodes, they
// do not own them. Their storage grows to the largest search they served
// and is kept, so a context allocates nothing for searches of that size
// again. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct astar_node_struct;

class AStar_Open_Set {
public:
    bool IsEmpty() const { return heap.empty(); }
    size_t Count() const { return heap.size(); }
    // Files the node under its current total and key (neither may change
    // while it is open).
    void Insert(astar_node_struct *node);
    // The node of smallest total (then key), taken out; null when empty.
    astar_node_struct *Pop();
    // Forgets every entry (the nodes are the visited set's business).
    void Clear() { heap.clear(); }

private:
    // The total and the key make one unsigned number whose order is theirs
    // (the total's bits in the high half, turned so that unsigned order is
    // the floats' order), kept beside the pointer: a comparison is one
    // integer test and reads no node.
    struct Entry {
        uint64_t order;
        astar_node_struct *node;
    };
    static uint64_t Order_Of(float f_cost, uint32_t key);
    static bool Before(const Entry &a, const Entry &b) { return a.order < b.order; }
    void Sift_Up(size_t at);
    void Sift_Down(size_t at);

    std::vector<Entry> heap;
};

class AStar_Visited_Set {
public:
    bool IsEmpty() const { return count == 0; }
    size_t Count() const { return count; }
    // The node filed under the key, or null.
    astar_node_struct *Search(uint32_t key) const;
    // Files the node under its key and answers null, or answers the node
    // already filed under that key (the new one is then not filed).
    astar_node_struct *Insert(astar_node_struct *node);
    // Hands every node to `release` (null: just forgets them) and empties
    // the set.
    template <class Release>
    void Empty(Release release)
    {
        for (uint32_t at : filled) {
            astar_node_struct *node = slots[at].node;
            slots[at].node = nullptr;
            release(node);
        }
        filled.clear();
        count = 0;
    }
    void Clear();
    // Calls `visit` on every node, in no particular order.
    template <class Visit>
    void For_Each(Visit visit) const
    {
        for (uint32_t at : filled)
            visit(slots[at].node);
    }

private:
    // Fibonacci hashing spreads the grid's regular keys over the table.
    size_t Slot_Of(uint32_t key) const { return static_cast<size_t>((key * 2654435769u) >> shift); }
    void Grow();

    // Open addressing with linear probing; the size is a power of two and
    // at most half the slots are used. The key sits beside the pointer: a
    // probe reads no node.
    struct Slot {
        uint32_t key;
        astar_node_struct *node;
    };
    std::vector<Slot> slots;
    // The slots in use: emptying visits these, not the whole table.
    std::vector<uint32_t> filled;
    size_t count = 0;
    unsigned int shift = 32;
};
