/*
 * Checks the block pool, the linked list that takes its links from such a pool, and the array with
 * a chosen index range. The pool tests read the chain of blocks and their use maps directly, so
 * they fix the layout as well as the results. The list tests go mostly through Items, which
 * compares the forward walk, the backward walk and the count. The array tests centre on the spare
 * element that answers for indexes out of range.
 */
#include "common/core/tech_array.h"
#include "common/core/tech_memory.h"
#include "common/core/tech_wllist.h"

#include <gtest/gtest.h>

#include <string>

namespace {

template <class T>
int BlockCount(const tech_Memory<T> &pool)
{
    int n = 0;
    for (auto *b = pool.FirstBlock(); b; b = b->next)
        ++n;
    return n;
}

TEST(TechMemory, BlockSizeZeroMeansTwenty)
{
    tech_Memory<int> pool(0);
    EXPECT_EQ(pool.BlockSize(), 20u);
    for (int i = 0; i < 20; ++i)
        ASSERT_NE(pool.New(), nullptr);
    // Twenty slots fill the first block exactly; the next New has to chain a second.
    EXPECT_EQ(BlockCount(pool), 1);
    pool.New();
    EXPECT_EQ(BlockCount(pool), 2);
}

// Forty slots need two 32-bit words. The second word has only 8 real slots (40 - 32), so its bits
// 8 to 31 start out set and a search for a clear bit cannot hand out a slot past the block.
TEST(TechMemory, UseMapPresetsBitsBeyondTheBlock)
{
    tech_Memory<int> pool(40);
    pool.New();
    auto *block = pool.FirstBlock();
    ASSERT_EQ(block->wordCount, 2u);
    EXPECT_EQ(block->useMap[0], 1u);
    EXPECT_EQ(block->useMap[1], 0xFFFFFF00u);
}

TEST(TechMemory, FreedSlotIsReusedFirstFit)
{
    tech_Memory<int> pool(8);
    int *slots[5];
    for (int *&s : slots)
        s = pool.New();
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(slots[i], slots[0] + i);
    *slots[2] = 77;
    pool.Delete(slots[2]);
    int *again = pool.New();
    EXPECT_EQ(again, slots[2]);
    // New returns the slot with its old contents, so a caller must assign the element before
    // relying on it.
    EXPECT_EQ(*again, 77);  // not constructed again
}

TEST(TechMemory, ForeignAndNullAddressesAreIgnored)
{
    tech_Memory<int> pool(4);
    int *a = pool.New();
    int outside = 0;
    pool.Delete(nullptr);
    pool.Delete(&outside);
    pool.Delete(a + 4);  // one past the block
    // With 4 slots, bits 4 to 31 are preset and bit 0 is the one slot in use. Had a + 4 been
    // accepted, bit 4 would have been cleared, giving 0xFFFFFFE1.
    EXPECT_EQ(pool.FirstBlock()->useMap[0], 0xFFFFFFF1u);
}

TEST(TechMemory, FullBlocksGrowTheChain)
{
    tech_Memory<int> pool(3);
    for (int i = 0; i < 7; ++i)
        pool.New();
    EXPECT_EQ(BlockCount(pool), 3);
    // Freeing in the first block is found before the newer ones.
    int *first = pool.FirstBlock()->elements;
    // Seven elements fill 3 + 3 + 1 slots, so the last block still has two free when this one is
    // released.
    pool.Delete(first + 1);
    EXPECT_EQ(pool.New(), first + 1);
}

// Inserting at the front turns the backward walk into list order, so a wrong prev link shows even
// where the next links are right.
template <class T>
std::vector<T> Items(const tech_WLList<T> &list)
{
    std::vector<T> out;
    for (auto *l = list.GetHead(); l; l = l->next)
        out.push_back(l->element);
    // The backward walk must agree.
    std::vector<T> back;
    for (auto *l = list.GetTail(); l; l = l->prev)
        back.insert(back.begin(), l->element);
    EXPECT_EQ(out, back);
    EXPECT_EQ(out.size(), list.GetCount());
    return out;
}

TEST(TechWLList, AddAndInsertKeepOrder)
{
    tech_WLList<long> list;
    list.AddTail(2);
    list.AddHead(1);
    auto *three = list.AddTail(3);
    list.InsertBefore(three, 25);
    list.InsertAfter(three, 4);
    // A null link means the end of the list for InsertAfter and the start for InsertBefore, so 5
    // becomes the tail and 0 the head.
    list.InsertAfter(nullptr, 5);
    list.InsertBefore(nullptr, 0);
    EXPECT_EQ(Items(list), (std::vector<long>{0, 1, 2, 25, 3, 4, 5}));
}

TEST(TechWLList, InsertBeforeNullOnEmptyMakesHeadAndTail)
{
    tech_WLList<long> list;
    auto *link = list.InsertBefore(nullptr, 9);
    EXPECT_EQ(list.GetHead(), link);
    EXPECT_EQ(list.GetTail(), link);
    EXPECT_EQ(list.GetCount(), 1u);
}

TEST(TechWLList, RemoveAndDeleteFixEnds)
{
    tech_WLList<long> list;
    for (long v = 1; v <= 5; ++v)
        list.AddTail(v);
    EXPECT_EQ(list.RemoveHead(), 1);
    EXPECT_EQ(list.RemoveTail(), 5);
    list.DeleteAt(list.GetHead());  // 2
    list.DeleteAt(list.GetTail());  // 4
    EXPECT_EQ(Items(list), (std::vector<long>{3}));
    // Deleting the only link must clear both ends, or one would still point at a freed slot.
    list.DeleteAt(list.GetHead());
    EXPECT_EQ(list.GetHead(), nullptr);
    EXPECT_EQ(list.GetTail(), nullptr);
    EXPECT_TRUE(list.IsEmpty());
}

TEST(TechWLList, FindAndIndex)
{
    tech_WLList<long> list;
    for (long v : {7, 8, 7, 9})
        list.AddTail(v);
    auto *first = list.Find(7);
    EXPECT_EQ(first, list.GetHead());
    EXPECT_EQ(list.Find(7, first), first);  // the start link itself counts
    // Because the start link counts, a search for the next match has to begin at first->next; here
    // it finds the second 7, at index 2.
    EXPECT_EQ(list.Find(7, first->next), list.FindIndex(2));
    EXPECT_EQ(list.Find(42), nullptr);
    EXPECT_EQ(list.FindIndex(0), list.GetHead());
    EXPECT_EQ(list.FindIndex(4), nullptr);
    EXPECT_EQ(list.GetAtIndex(3), 9);
    // GetAtIndex gives a reference, so this writes into the list.
    list.GetAtIndex(1) = 80;
    EXPECT_EQ(Items(list), (std::vector<long>{7, 80, 7, 9}));
}

TEST(TechWLList, DeleteAllKeepsBlocksForReuse)
{
    tech_WLList<long> list;
    for (long v = 0; v < 25; ++v)
        list.AddTail(v);
    EXPECT_EQ(BlockCount(list.Pool()), 2);
    auto *firstBlock = list.Pool().FirstBlock();
    list.DeleteAll();
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_EQ(list.GetHead(), nullptr);
    for (long v = 0; v < 25; ++v)
        list.AddTail(v);
    // The refill reuses the slots freed by DeleteAll; a third block would mean they had been lost.
    EXPECT_EQ(BlockCount(list.Pool()), 2);
    EXPECT_EQ(list.Pool().FirstBlock(), firstBlock);
}

TEST(TechWLList, FreedStringSlotKeepsOldValue)
{
    tech_WLList<std::string> list;
    auto *link = list.AddTail("kept");
    list.DeleteAt(link);
    EXPECT_EQ(link->element, "kept");  // slot memory stays in the pool
    EXPECT_EQ(list.AddTail("new"), link);
    EXPECT_EQ(link->element, "new");
}

TEST(TechWLList, AppendListAndCopy)
{
    tech_WLList<long> a, b;
    a.AddTail(1);
    b.AddTail(2);
    b.AddTail(3);
    a.AddTail(b);
    // The copying has to stop at the old tail: a walk until next is null would keep meeting the
    // links it had just added.
    a.AddTail(a);  // appending to itself copies it once
    EXPECT_EQ(Items(a), (std::vector<long>{1, 2, 3, 1, 2, 3}));
    tech_WLList<long> c(a);
    c = b;
    EXPECT_EQ(Items(c), (std::vector<long>{2, 3}));
}

// Both bounds are included, so 5 to 9 gives 9 - 5 + 1 = 5 elements. Indexes on either side share
// one spare element, which is why writing a[10] changes what a[4] reads.
TEST(TechArray, ChosenIndexRange)
{
    tech_Array<int> a;
    a.Init(5, 9);
    EXPECT_EQ(a.GetCount(), 5u);
    for (int i = 5; i <= 9; ++i)
        a[i] = i * 10;
    EXPECT_EQ(a[5], 50);
    EXPECT_EQ(a[9], 90);
    EXPECT_EQ(a[4], 0);
    EXPECT_EQ(a[10], 0);
    a[10] = 3;  // only the spare changes
    EXPECT_EQ(a[4], 3);
    EXPECT_EQ(a[9], 90);
}

TEST(TechArray, EmptyAndSingleInits)
{
    // Equal bounds give an empty array, not one element; Init(1u) is the way to get a single
    // element, at index 0.
    tech_Array<int> a(3, 3);
    EXPECT_EQ(a.GetCount(), 0u);
    EXPECT_EQ(a[3], 0);
    a.Init(1u);
    EXPECT_EQ(a.GetCount(), 1u);
    a[0] = 6;
    EXPECT_EQ(a[0], 6);
    EXPECT_EQ(a[1], 0);
    a.Init(0u);
    EXPECT_EQ(a.GetCount(), 0u);
    // The full range holds 2^32 values, a count that wraps to 0 in 32 bits. The array stays empty
    // and index 0 reads the spare.
    tech_Array<int> wide(INT32_MIN, INT32_MAX);  // more than 32 bits can count
    EXPECT_EQ(wide.GetCount(), 0u);
    EXPECT_EQ(wide[0], 0);
}

TEST(TechArray, ArraysOfArraysCopyDeeply)
{
    tech_Array<tech_Array<std::string>> table(2u);
    table[0].Init(-1, 1);
    table[0][-1] = "low";
    // The copy must duplicate the inner arrays with their bounds; shared storage would let the
    // write below change table too.
    tech_Array<tech_Array<std::string>> copy = table;
    copy[0][-1] = "changed";
    EXPECT_EQ(table[0][-1], "low");
    EXPECT_EQ(copy[0].GetLow(), -1);
}

}  // namespace
