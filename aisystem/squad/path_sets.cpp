#include "aisystem/squad/path_sets.h"

#include "aisystem/squad/path_context.h"

#include <cstring>


namespace {

// Slots a visited set starts with: room for a search of a few hundred cells.
constexpr unsigned int VISITED_FIRST_BITS = 10;
// Children of an open-set entry: four 16-byte entries share a cache line,
// and the heap is half as deep as a binary one. A search files most of its
// new cells nearer the goal than any waiting, so each climbs the whole way.
constexpr size_t OPEN_ARITY = 4;

}   // namespace

// ---- Open set ----------------------------------------------------------------

void AStar_Open_Set::Insert(astar_node_struct *node)
{
    heap.push_back(Entry{Order_Of(node->f_cost, node->key), node});
    Sift_Up(heap.size() - 1);
}

astar_node_struct *AStar_Open_Set::Pop()
{
    if (heap.empty())
        return nullptr;
    astar_node_struct *node = heap.front().node;
    heap.front() = heap.back();
    heap.pop_back();
    if (!heap.empty())
        Sift_Down(0);
    return node;
}

uint64_t AStar_Open_Set::Order_Of(float f_cost, uint32_t key)
{
    // Adding +0 turns -0 into +0, which the floats hold equal.
    const float total = f_cost + 0.0f;
    uint32_t bits;
    std::memcpy(&bits, &total, sizeof bits);
    bits = (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
    return static_cast<uint64_t>(bits) << 32 | key;
}

void AStar_Open_Set::Sift_Up(size_t at)
{
    const Entry moving = heap[at];
    while (at > 0) {
        const size_t parent = (at - 1) / OPEN_ARITY;
        if (!Before(moving, heap[parent]))
            break;
        heap[at] = heap[parent];
        at = parent;
    }
    heap[at] = moving;
}

void AStar_Open_Set::Sift_Down(size_t at)
{
    const Entry moving = heap[at];
    const size_t size = heap.size();
    for (;;) {
        const size_t first = OPEN_ARITY * at + 1;
        if (first >= size)
            break;
        const size_t last = first + OPEN_ARITY < size ? first + OPEN_ARITY : size;
        size_t child = first;
        for (size_t other = first + 1; other < last; ++other)
            if (Before(heap[other], heap[child]))
                child = other;
        if (!Before(heap[child], moving))
            break;
        heap[at] = heap[child];
        at = child;
    }
    heap[at] = moving;
}

// ---- Visited set -------------------------------------------------------------

astar_node_struct *AStar_Visited_Set::Search(uint32_t key) const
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

astar_node_struct *AStar_Visited_Set::Insert(astar_node_struct *node)
{
    if ((count + 1) * 2 > slots.size())
        Grow();
    const size_t mask = slots.size() - 1;
    const uint32_t key = node->key;
    for (size_t at = Slot_Of(key);; at = (at + 1) & mask) {
        Slot &slot = slots[at];
        if (!slot.node) {
            slot = Slot{key, node};
            filled.push_back(static_cast<uint32_t>(at));
            ++count;
            return nullptr;
        }
        if (slot.key == key)
            return slot.node;
    }
}

void AStar_Visited_Set::Clear()
{
    Empty([](astar_node_struct *) {});
}

void AStar_Visited_Set::Grow()
{
    std::vector<Slot> old;
    old.swap(slots);
    const unsigned int bits = old.empty() ? VISITED_FIRST_BITS : 33 - shift;
    shift = 32 - bits;
    slots.assign(static_cast<size_t>(1) << bits, Slot{0, nullptr});
    const size_t mask = slots.size() - 1;
    // Refiled in the order they came, so emptying still visits each once.
    for (uint32_t &from : filled) {
        const Slot moving = old[from];
        size_t at = Slot_Of(moving.key);
        while (slots[at].node)
            at = (at + 1) & mask;
        slots[at] = moving;
        from = static_cast<uint32_t>(at);
    }
}
