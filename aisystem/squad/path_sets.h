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
#include <cstring>
#include <utility>
#include <vector>

struct astar_node_struct;

class AStar_Open_Set {
public:
    bool IsEmpty() const { return !front.node && used == 0; }
    size_t Count() const { return used + (front.node ? 1 : 0); }
    // Files the node under its current total and key (neither may change
    // while it is open).
    void Insert(astar_node_struct *node);
    // The same, with the node's total and key given.
    void Insert(astar_node_struct *node, float f_cost, uint32_t key)
    {
        Entry entry{Order_Of(f_cost, key), node};
        // The set's least entry waits beside the heap: a search mostly
        // takes next a cell it has just filed, which then never enters
        // the heap.
        if (front.node) {
            if (entry.order < front.order)
                std::swap(entry, front);
        } else if (used == 0 || entry.order < heap[0].order) {
            front = entry;
            return;
        }
        if (used == heap.size())
            heap.resize(used ? 2 * used : OPEN_FIRST_ENTRIES);
        Sift_Up(used++, entry);
    }
    // The node of smallest total (then key), taken out; null when empty.
    astar_node_struct *Pop()
    {
        if (astar_node_struct *node = front.node) {
            front.node = nullptr;
            return node;
        }
        if (used == 0)
            return nullptr;
        astar_node_struct *node = heap[0].node;
        if (--used > 0)
            Sift_Down(heap[used]);
        return node;
    }
    // Forgets every entry (the nodes are the visited set's business).
    void Clear()
    {
        front.node = nullptr;
        used = 0;
    }

private:
    // The total and the key make one unsigned number whose order is theirs
    // (the total's bits in the high half, turned so that unsigned order is
    // the floats' order), kept beside the pointer: a comparison is one
    // integer test and reads no node.
    struct Entry {
        uint64_t order;
        astar_node_struct *node;
    };
    // Children of an entry: four 16-byte entries share a cache line, and
    // the heap is half as deep as a binary one. A search files most of its
    // new cells nearer the goal than any waiting, so each climbs the whole
    // way.
    static constexpr size_t ARITY = 4;
    static uint64_t Order_Of(float f_cost, uint32_t key)
    {
        // -0 files as +0, which the floats hold equal. Adding +0 would not
        // do it: the simulation rounds toward minus infinity, where -0 + 0
        // is -0.
        const float total = f_cost == 0.0f ? 0.0f : f_cost;
        uint32_t bits;
        std::memcpy(&bits, &total, sizeof bits);
        bits = (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
        return static_cast<uint64_t>(bits) << 32 | key;
    }
    // Lets `moving` climb from the hole at `at`.
    void Sift_Up(size_t at, const Entry moving)
    {
        Entry *const h = heap.data();
        while (at > 0) {
            const size_t parent = (at - 1) / ARITY;
            if (moving.order >= h[parent].order)
                break;
            h[at] = h[parent];
            at = parent;
        }
        h[at] = moving;
    }
    // Puts `moving` into the hole at the top and lets it sink.
    void Sift_Down(const Entry moving)
    {
        Entry *const h = heap.data();
        const size_t size = used;
        size_t at = 0;
        for (;;) {
            const size_t first = ARITY * at + 1;
            if (first >= size)
                break;
            const size_t last = first + ARITY < size ? first + ARITY : size;
            size_t child = first;
            uint64_t least = h[first].order;
            for (size_t other = first + 1; other < last; ++other)
                if (h[other].order < least) {
                    least = h[other].order;
                    child = other;
                }
            if (least >= moving.order)
                break;
            h[at] = h[child];
            at = child;
        }
        h[at] = moving;
    }

    // Entries a set starts with; the storage doubles when full and is
    // kept (entries past `used` are spare).
    static constexpr size_t OPEN_FIRST_ENTRIES = 256;
    // Less than every entry of the heap when it holds a node.
    Entry front{0, nullptr};
    std::vector<Entry> heap;
    size_t used = 0;
};

class AStar_Visited_Set {
public:
    bool IsEmpty() const { return count == 0; }
    size_t Count() const { return count; }
    // The node filed under the key, or null.
    astar_node_struct *Search(uint32_t key) const
    {
        if (slots.empty())
            return nullptr;
        const size_t mask = slots.size() - 1;
        for (size_t at = Slot_Of(key);; at = (at + 1) & mask) {
            const Slot &slot = slots[at];
            if (!slot.node || slot.key == key)
                return slot.node;
        }
    }
    // Files the node under its key and answers null, or answers the node
    // already filed under that key (the new one is then not filed).
    astar_node_struct *Insert(astar_node_struct *node);
    // One probe for a cell that may be filed next: the slot holding the key,
    // or the free slot a node of that key would take (the table grows
    // first when one more entry would fill it past half). The slot stays
    // good until the set changes.
    size_t Slot_For(uint32_t key)
    {
        if ((count + 1) * 2 > slots.size())
            Grow();
        const Slot *const s = slots.data();
        const size_t mask = slots.size() - 1;
        size_t at = Slot_Of(key);
        while (s[at].node && s[at].key != key)
            at = (at + 1) & mask;
        return at;
    }
    astar_node_struct *At(size_t slot) const { return slots[slot].node; }
    // Files the node, of the key probed, in the free slot Slot_For gave.
    void Fill(size_t slot, uint32_t key, astar_node_struct *node)
    {
        slots[slot] = Slot{key, node};
        filled.push_back(static_cast<uint32_t>(slot));
        ++count;
    }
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
