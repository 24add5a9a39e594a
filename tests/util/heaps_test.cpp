/*
 * Checks Heap_Class, which keeps items ordered by a separate key with the largest on top. The
 * tests push known items, then either read positions through Data or empty the heap through drain
 * to compare the whole order. The constructor takes a capacity and a sentinel key; the sentinel is
 * at least as large as the keys pushed, because an entry's climb towards the root relies on it to
 * stop. Later tests compare the heap with a plain vector and cover caller-owned storage, failed
 * assertions and the repair after a removal.
 */
#include "util/heaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

namespace {

template <class K>
std::vector<int> drain(Heap_Class<int, K> &heap)
{
    std::vector<int> items;
    while (heap.Get_Count() > 0) {
        items.push_back(heap.Data(0));
        heap.Pop();
    }
    return items;
}

TEST(Heap, EqualKeysNewestOnTopAndPopsInKeyOrder)
{
    Heap_Class<int, int> heap(8, INT_MAX);
    const int keys[] = {5, 9, 1, 9};
    for (int i = 0; i < 4; ++i)
        heap.Push(i, keys[i]);
    EXPECT_EQ(heap.Data(0), 3);   // the second 9
    // Keys 5, 9, 1, 9 belong to items 0 to 3, so the order 9, 9, 5, 1 reads as 3, 1, 0, 2.
    EXPECT_EQ(drain(heap), (std::vector<int>{3, 1, 0, 2}));
}

TEST(Heap, DataReadsInArrayOrder)
{
    Heap_Class<int, double> heap(4, 1e300);
    heap.Push(30, 3.0);
    heap.Push(70, 7.0);
    EXPECT_EQ(heap.Data(0), 70);
    EXPECT_EQ(heap[1], 30);
    heap.Flush();
    EXPECT_EQ(heap.Get_Count(), 0);
}

TEST(Heap, KeysCompareAsTheirType)
{
    Heap_Class<int, unsigned int> unsignedHeap(4, 0xFFFFFFFFu);
    unsignedHeap.Push(1, 5u);
    // As a signed int this key would be -16 and lose to 5.
    unsignedHeap.Push(2, 0xFFFFFFF0u);
    EXPECT_EQ(unsignedHeap.Data(0), 2);

    Heap_Class<int, int> signedHeap(4, INT_MAX);
    signedHeap.Push(1, 5);
    signedHeap.Push(2, -1);
    EXPECT_EQ(signedHeap.Data(0), 1);

    Heap_Class<int, long long> wideHeap(4, LLONG_MAX);
    // Cut to 32 bits this key would be 0 and sink below the other.
    wideHeap.Push(1, 0x100000000LL);
    wideHeap.Push(2, 0xFFFFFFFFLL);
    EXPECT_EQ(wideHeap.Data(0), 1);

    Heap_Class<int, float> floatHeap(4, 1e30f);
    floatHeap.Push(1, -0.5f);
    floatHeap.Push(2, 0.25f);
    EXPECT_EQ(floatHeap.Data(0), 2);
}

TEST(Heap, RemoveTheTopLeavesTheNextLargest)
{
    Heap_Class<int, int> heap(4, INT_MAX);
    heap.Push(9, 9);
    heap.Push(5, 5);
    heap.Push(7, 7);
    heap.Remove(0);
    EXPECT_EQ(heap.Data(0), 7);
    heap.Remove(1);   // the last entry
    EXPECT_EQ(heap.Get_Count(), 1);
    EXPECT_EQ(heap.Data(0), 7);
}

TEST(Heap, KeyEqualToTheSentinelStillStopsAtTheRoot)
{
    Heap_Class<int, int> heap(4, 10);
    heap.Push(1, 10);
    heap.Push(2, 10);
    EXPECT_EQ(heap.Get_Count(), 2);
    EXPECT_EQ(heap.Data(0), 2);
}

TEST(Heap, RandomPushesAndRemovalsKeepTheOrder)
{
    srand(7);
    Heap_Class<int, int> heap(500, INT_MAX);
    std::vector<int> keys;
    for (int round = 0; round < 2000; ++round) {
        // An empty heap must push, since rand() % 0 is undefined, and a full one must remove.
        if (heap.Get_Count() < 500 && (rand() % 3 != 0 || heap.Get_Count() == 0)) {
            int key = rand() % 100;
            // Item equals key, so the item removed later names the key to erase from the vector.
            heap.Push(key, key);
            keys.push_back(key);
        } else {
            int index = rand() % heap.Get_Count();
            int item = heap.Data(index);
            heap.Remove(index);
            keys.erase(std::find(keys.begin(), keys.end(), item));
        }
        if (!keys.empty()) {
            ASSERT_EQ(heap.Data(0), *std::max_element(keys.begin(), keys.end()));
        }
    }
    std::vector<int> sorted = keys;
    std::sort(sorted.rbegin(), sorted.rend());
    EXPECT_EQ(drain(heap), sorted);
}

TEST(Heap, CallersArrayIsUsedAndNotFreed)
{
    // The leak and double-free checks of the sanitizer watch this one.
    Heap_Class<int, int>::Node nodes[4];
    {
        // Capacity 3 needs four nodes: node 0 holds the sentinel and entries start at node 1.
        Heap_Class<int, int> heap(3, INT_MAX, nodes);
        heap.Push(42, 4);
        EXPECT_EQ(nodes[1].Item, 42);
        EXPECT_EQ(nodes[0].Key, INT_MAX);
    }
    EXPECT_EQ(nodes[1].Item, 42);
}

TEST(HeapDeathTest, BrokenInvariantsEndTheProgram)
{
    Heap_Class<int, int> heap(2, INT_MAX);
    heap.Push(1, 1);
    heap.Push(2, 2);
    // A death check runs its statement in a child process, so the heap here still holds two
    // entries for the next one.
    EXPECT_DEATH(heap.Push(3, 3), "Count <= Max_Count");
    EXPECT_DEATH(heap.Remove(2), "Index < Count");
    EXPECT_DEATH(heap.Remove(-1), "Index >= 0");
    EXPECT_DEATH(heap.Data(2), "i < Count");
    heap.Flush();
    EXPECT_DEATH(heap.Pop(), "Count > 0");
}

} // namespace

namespace {

// Removing from one branch can bring up the last entry of another, larger
// than its new parent: it must rise.
TEST(Heap, RemoveLiftsAMovedEntryLargerThanItsParent)
{
    Heap_Class<int, int> heap(8, INT_MAX);
    for (int key : {100, 50, 90, 40, 45, 80, 85})
        heap.Push(key, key);
    // Array: 100, 50, 90, 40, 45, 80, 85. Removing 40 (index 3) moves 85
    // under 50.
    ASSERT_EQ(heap.Data(3), 40);
    // 85 then changes places with 50, giving 100, 85, 90, 50, 45, 80.
    heap.Remove(3);
    EXPECT_EQ(drain(heap), (std::vector<int>{100, 90, 85, 80, 50, 45}));
}

} // namespace
