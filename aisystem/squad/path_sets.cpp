#include "aisystem/squad/path_sets.h"

#include "aisystem/squad/path_context.h"

namespace {

// Slots a visited set starts with: room for a search of a few hundred cells.
constexpr unsigned int VISITED_FIRST_BITS = 10;

}   // namespace

// ---- Open set ----------------------------------------------------------------

void AStar_Open_Set::Insert(astar_node_struct *node)
{
    Insert(node, node->f_cost, node->key);
}

// ---- Visited set -------------------------------------------------------------

astar_node_struct *AStar_Visited_Set::Insert(astar_node_struct *node)
{
    const size_t at = Slot_For(node->key);
    if (astar_node_struct *filed = slots[at].node)
        return filed;
    Fill(at, node->key, node);
    return nullptr;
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
