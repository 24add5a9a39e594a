/*
 * Exercises a list of void pointers with fixed room: sorted and unsorted adding, searching,
 * removing and freeing. Except in the last test, the items are ints that the tests own on the
 * stack or in a vector, so a test empties the list before ArrayList_Free or passes it a callback
 * that only counts. With no callback the list releases its items with free, which the last test
 * covers with heap blocks.
 */
#include "util/arraylist.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

int compare_ints(void *a, void *b)
{
    return *static_cast<int *>(a) - *static_cast<int *>(b);
}

double compare_ints_float(void *a, void *b)
{
    return static_cast<double>(*static_cast<int *>(a)) - *static_cast<int *>(b);
}

// Tests that read it set it to 0 first, because other tests also free lists with count_release.
int g_released = 0;
void count_release(void *)
{
    ++g_released;
}

std::vector<int> values(ArrayList *list)
{
    std::vector<int> out;
    for (int i = 0; i < list->count; ++i)
        out.push_back(*static_cast<int *>(list->items[i]));
    return out;
}

// A list holding pointers to the given ints, in that order.
ArrayList *make_list(std::vector<int> &ints, int capacity = ARRAYLIST_DEFAULT_CAPACITY)
{
    // The list keeps the addresses of the vector's elements, so the vector must not grow or go
    // away while the list is in use.
    ArrayList *list = ArrayList_Calloc(capacity);
    for (int &v : ints)
        ArrayList_Add(list, &v, nullptr);
    return list;
}

}  // namespace

TEST(ArrayList, AllocHasDefaultCapacityAndNullSlots)
{
    ArrayList *list = ArrayList_Alloc();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->capacity, 16);
    EXPECT_EQ(list->count, 0);
    for (int i = 0; i < list->capacity; ++i)
        EXPECT_EQ(list->items[i], nullptr);
    ArrayList_Free(list, nullptr);
}

TEST(ArrayList, AddWithCompareGoesAfterEqualItems)
{
    std::vector<int> ints = {1, 3, 3, 5};
    ArrayList *list = make_list(ints);
    int three = 3;
    EXPECT_EQ(ArrayList_Add(list, &three, compare_ints), 1);
    EXPECT_EQ(values(list), (std::vector<int>{1, 3, 3, 3, 5}));
    // The new item stands behind both equal ones: indexes 1 and 2 are the old threes.
    EXPECT_EQ(list->items[3], &three);
    EXPECT_EQ(ArrayList_Add(list, nullptr, nullptr), 0);
    ArrayList_Free(list, count_release);
}

TEST(ArrayList, InsertGoesBeforeAnEqualItem)
{
    std::vector<int> ints = {1, 3, 5, 7};
    for (bool floating : {false, true}) {
        ArrayList *list = make_list(ints);
        int three = 3, zero = 0, nine = 9, four = 4;
        for (int *v : {&three, &zero, &nine, &four})
            EXPECT_EQ(floating ? ArrayList_Insert(list, v, compare_ints_float) : ArrayList_InsertI(list, v, compare_ints), 1);
        EXPECT_EQ(values(list), (std::vector<int>{0, 1, 3, 3, 4, 5, 7, 9}));
        // Here the new item is ahead of the old 3, the reverse of ArrayList_Add with a compare
        // function.
        EXPECT_EQ(list->items[2], &three);
        ArrayList_Release(list);
        ArrayList_Free(list, nullptr);
    }
}

TEST(ArrayList, SearchNInsert)
{
    std::vector<int> ints = {2, 4, 6};
    ArrayList *list = make_list(ints);
    int four = 4, five = 5;
    // When an equal item is found, the answer is that item and not the key passed in, and nothing
    // is added.
    EXPECT_EQ(ArrayList_SearchNInsert(list, &four, compare_ints), &ints[1]);
    EXPECT_EQ(list->count, 3);
    EXPECT_EQ(ArrayList_SearchNInsert(list, &five, compare_ints), &five);
    EXPECT_EQ(values(list), (std::vector<int>{2, 4, 5, 6}));
    ArrayList_QuickRelease(list);
    ArrayList_Free(list, nullptr);
}

TEST(ArrayList, BinarySearch)
{
    std::vector<int> ints = {1, 4, 9, 16, 25};
    ArrayList *list = make_list(ints);
    for (int i = 0; i < 5; ++i) {
        int key = ints[i];
        EXPECT_EQ(ArrayList_bSearch(list, &key, compare_ints), &ints[i]);
    }
    for (int key : {0, 5, 26}) {
        EXPECT_EQ(ArrayList_bSearch(list, &key, compare_ints), nullptr);
    }
    ArrayList_QuickRelease(list);
    int key = 1;
    EXPECT_EQ(ArrayList_bSearch(list, &key, compare_ints), nullptr);
    ArrayList_Free(list, nullptr);
}

TEST(ArrayList, FullListRefusesEveryAddition)
{
    std::vector<int> ints(16, 7);
    ArrayList *list = make_list(ints);
    int extra = 7;
    EXPECT_EQ(ArrayList_Add(list, &extra, nullptr), 0);
    EXPECT_EQ(ArrayList_Add(list, &extra, compare_ints), 0);
    EXPECT_EQ(ArrayList_InsertI(list, &extra, compare_ints), 0);
    EXPECT_EQ(ArrayList_Insert(list, &extra, compare_ints_float), 0);
    // An equal 7 is in the list, yet the answer is null: a full list refuses even a key it could
    // have found.
    EXPECT_EQ(ArrayList_SearchNInsert(list, &extra, compare_ints), nullptr);
    EXPECT_EQ(list->count, 16);
    // Contains goes by address, not value; extra equals every item but is not one of them.
    EXPECT_EQ(ArrayList_Contains(list, &extra), -1);
    ArrayList_QuickRelease(list);
    ArrayList_Free(list, nullptr);
}

TEST(ArrayList, DeleteUnlinkContains)
{
    std::vector<int> ints = {1, 2, 3, 4};
    ArrayList *list = make_list(ints);
    g_released = 0;
    EXPECT_EQ(ArrayList_Contains(list, &ints[2]), 2);
    EXPECT_EQ(ArrayList_Del(list, &ints[1], count_release), 1);
    EXPECT_EQ(g_released, 1);
    EXPECT_EQ(ArrayList_Unlink(list, &ints[0]), 1);
    EXPECT_EQ(g_released, 1);
    EXPECT_EQ(values(list), (std::vector<int>{3, 4}));
    // The items behind a removed one move up, and the slot left free at the end is set to null.
    EXPECT_EQ(list->items[2], nullptr);
    EXPECT_EQ(ArrayList_Del(list, &ints[0], count_release), 0);
    EXPECT_EQ(ArrayList_Unlink(list, &ints[1]), 0);
    EXPECT_EQ(ArrayList_Free(list, count_release), nullptr);
    // One from ArrayList_Del and two from the items 3 and 4 still in the list; the unlinked item
    // was never released.
    EXPECT_EQ(g_released, 3);
}

TEST(ArrayList, FreeAfterQuickReleaseReleasesNothing)
{
    std::vector<int> ints = {1, 2};
    ArrayList *list = make_list(ints);
    g_released = 0;
    ArrayList_QuickRelease(list);
    ArrayList_Free(list, count_release);
    EXPECT_EQ(g_released, 0);
    EXPECT_EQ(ArrayList_Free(nullptr, count_release), nullptr);
}

TEST(ArrayList, FreeReleasesWithFreeByDefault)
{
    ArrayList *list = ArrayList_Calloc(2);
    ArrayList_Add(list, malloc(10), nullptr);
    ArrayList_Add(list, malloc(20), nullptr);
    ArrayList_Free(list, nullptr);   // the leak checker sees any block left
}
