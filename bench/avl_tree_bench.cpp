// Insert, find and delete rates of the AVL tree over the path search's kind
// of key (a pointer to a record compared by a value in it), with plain node
// allocation and with a free list of nodes as the path search keeps one.
#include "util/avltree.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

struct Record {
    int key;
};

cmp_t Compare_Records(Record *own, Record *other)
{
    return other->key < own->key ? MIN_CMP : (other->key > own->key ? MAX_CMP : EQ_CMP);
}

typedef Comparable<Record *> Item;

struct Fixture {
    explicit Fixture(int n) : records(n)
    {
        std::mt19937 random(42);
        std::vector<int> keys(n);
        for (int i = 0; i < n; ++i)
            keys[i] = i;
        std::shuffle(keys.begin(), keys.end(), random);
        for (int i = 0; i < n; ++i) {
            records[i].key = keys[i];
            items.emplace_back(&records[i], Compare_Records);
        }
    }
    std::vector<Record> records;
    std::vector<Item> items;
};

// A free list of tree nodes, as the path search keeps.
std::vector<AvlNode<Record *> *> free_nodes;

AvlNode<Record *> *Pool_Allocate(Item *item)
{
    if (free_nodes.empty())
        return new AvlNode<Record *>(item);
    AvlNode<Record *> *node = free_nodes.back();
    free_nodes.pop_back();
    node->Initialize(item);
    return node;
}

void Pool_Release(AvlNode<Record *> *node)
{
    free_nodes.push_back(node);
}

// n random inserts, then n deletes by key: 2n operations per iteration.
void Insert_Delete(benchmark::State &state, bool pooled)
{
    const int n = int(state.range(0));
    Fixture f(n);
    AvlTree<Record *> tree(pooled ? Pool_Allocate : nullptr, pooled ? Pool_Release : nullptr);
    for (auto _ : state) {
        for (Item &item : f.items)
            tree.Insert(&item);
        for (Record &r : f.records)
            benchmark::DoNotOptimize(tree.Delete(&r, EQ_CMP));
    }
    state.SetItemsProcessed(state.iterations() * 2 * n);
    for (AvlNode<Record *> *node : free_nodes)
        delete node;
    free_nodes.clear();
}

void BM_InsertDelete(benchmark::State &state) { Insert_Delete(state, false); }
void BM_InsertDeletePooled(benchmark::State &state) { Insert_Delete(state, true); }

// n lookups of present keys in a tree of n items.
void BM_Find(benchmark::State &state)
{
    const int n = int(state.range(0));
    Fixture f(n);
    AvlTree<Record *> tree;
    for (Item &item : f.items)
        tree.Insert(&item);
    for (auto _ : state) {
        for (Record &r : f.records)
            benchmark::DoNotOptimize(tree.Search(&r, EQ_CMP));
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// The open-list pattern: take the smallest, insert a replacement.
void BM_PopMinInsert(benchmark::State &state)
{
    const int n = int(state.range(0));
    Fixture f(n);
    std::vector<Record> more(n);
    std::vector<Item> more_items;
    for (int i = 0; i < n; ++i) {
        more[i].key = n + i;
        more_items.emplace_back(&more[i], Compare_Records);
    }
    for (auto _ : state) {
        state.PauseTiming();
        AvlTree<Record *> tree;
        for (Item &item : f.items)
            tree.Insert(&item);
        state.ResumeTiming();
        for (Item &item : more_items) {
            benchmark::DoNotOptimize(tree.Delete(nullptr, MIN_CMP));
            tree.Insert(&item);
        }
    }
    state.SetItemsProcessed(state.iterations() * 2 * n);
}

}  // namespace

BENCHMARK(BM_InsertDelete)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_InsertDeletePooled)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_Find)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_PopMinInsert)->Arg(1000)->Arg(10000);
