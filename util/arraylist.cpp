/*
 * Keeps an array of item pointers whose capacity is fixed at allocation; an insertion into a full
 * list is refused, and the array does not grow. The sorted insertions share search_position and
 * ArrayList_bSearch relies on the same order, so one list needs one consistent comparator
 * throughout. Whether items die with their slots depends on the call: ArrayList_Free and
 * ArrayList_Del release them, while ArrayList_Unlink, ArrayList_Release and ArrayList_QuickRelease
 * merely forget them.
 */
#include "util/arraylist.h"

#include <cstdlib>
#include <cstring>

namespace {

bool is_full(const ArrayList *list)
{
    return list->count >= list->capacity;
}

// Opens a slot at index by moving the items from there up by one.
void insert_at(ArrayList *list, int index, void *item)
{
    memmove(&list->items[index + 1], &list->items[index],
            static_cast<size_t>(list->count - index) * sizeof(void *));
    list->items[index] = item;
    ++list->count;
}

void remove_at(ArrayList *list, int index)
{
    memmove(&list->items[index], &list->items[index + 1],
            static_cast<size_t>(list->count - index - 1) * sizeof(void *));
    --list->count;
    list->items[list->count] = nullptr;
}

// The binary search shared by the sorted insertions: stops at an equal item
// (found set), else ends past the last probe when that probe sorted before.
template <typename Compare>
int search_position(ArrayList *list, void *item, Compare cmp, bool *found)
{
    // With 1, 3, 5 in the list and a new 4, the probes are 3 (position 2) and 5 (position 2
    // again), so 4 goes in before 5.
    int low = 0;
    int high = list->count - 1;
    int position = 0;
    *found = false;
    while (low <= high) {
        int mid = (low + high) / 2;
        // auto keeps a fractional result from a float comparator, which an int would cut to 0 and
        // so report as equal.
        auto r = cmp(list->items[mid], item);
        if (r == 0) {
            *found = true;
            return mid;
        }
        if (r < 0) {
            low = mid + 1;
            position = mid + 1;
        } else {
            high = mid - 1;
            position = mid;
        }
    }
    return position;
}

template <typename Compare>
int insert_sorted(ArrayList *list, void *item, Compare cmp)
{
    if (is_full(list))
        return 0;
    bool found;
    // An equal item found by the search ends up just after the new one, so duplicates are let in.
    insert_at(list, search_position(list, item, cmp, &found), item);
    return 1;
}

void release_item(void *item, ArrayList_FreeItem freeItem)
{
    if (freeItem)
        freeItem(item);
    else
        free(item);
}

}  // namespace

extern "C" {

ArrayList *ArrayList_Alloc(void)
{
    return ArrayList_Calloc(ARRAYLIST_DEFAULT_CAPACITY);
}

ArrayList *ArrayList_Calloc(int capacity)
{
    if (capacity < 0)
        return nullptr;
    ArrayList *list = static_cast<ArrayList *>(calloc(1, sizeof(ArrayList)));
    if (!list)
        return nullptr;
    // The extra slot keeps the request above zero bytes when capacity is 0.
    list->items = static_cast<void **>(calloc(static_cast<size_t>(capacity) + 1, sizeof(void *)));
    if (!list->items) {
        free(list);
        return nullptr;
    }
    list->capacity = capacity;
    return list;
}

ArrayList *ArrayList_Free(ArrayList *list, ArrayList_FreeItem freeItem)
{
    if (!list)
        return nullptr;
    for (int i = 0; i < list->count; ++i)
        if (list->items[i])
            release_item(list->items[i], freeItem);
    free(list->items);
    free(list);
    return nullptr;
}

int ArrayList_Add(ArrayList *list, void *item, ArrayList_Compare cmp)
{
    if (!item || is_full(list))
        return 0;
    int index = list->count;
    if (cmp) {
        index = 0;
        // The <= steps past equal items, so here duplicates keep the order in which they were
        // added.
        while (index < list->count && cmp(list->items[index], item) <= 0)
            ++index;
    }
    insert_at(list, index, item);
    return 1;
}

int ArrayList_InsertI(ArrayList *list, void *item, ArrayList_Compare cmp)
{
    return insert_sorted(list, item, cmp);
}

int ArrayList_Insert(ArrayList *list, void *item, ArrayList_FloatCompare cmp)
{
    return insert_sorted(list, item, cmp);
}

// The answer tells what happened: item itself when it was inserted, otherwise the equal one
// already there, and then item was not stored. Null means the list is full, which is tested before
// any search.
void *ArrayList_SearchNInsert(ArrayList *list, void *item, ArrayList_Compare cmp)
{
    if (is_full(list))
        return nullptr;
    bool found;
    int index = search_position(list, item, cmp, &found);
    if (found)
        return list->items[index];
    insert_at(list, index, item);
    return item;
}

void *ArrayList_bSearch(ArrayList *list, void *key, ArrayList_Compare cmp)
{
    if (!list || list->count == 0)
        return nullptr;
    bool found;
    int index = search_position(list, key, cmp, &found);
    return found ? list->items[index] : nullptr;
}

int ArrayList_Contains(ArrayList *list, void *item)
{
    for (int i = 0; i < list->count; ++i)
        if (list->items[i] == item)
            return i;
    return -1;
}

int ArrayList_Del(ArrayList *list, void *item, ArrayList_FreeItem freeItem)
{
    int index = ArrayList_Contains(list, item);
    if (index < 0)
        return 0;
    // remove_at moves pointers without following them, so item may already be freed when it runs.
    release_item(item, freeItem);
    remove_at(list, index);
    return 1;
}

int ArrayList_Unlink(ArrayList *list, void *item)
{
    int index = ArrayList_Contains(list, item);
    if (index < 0)
        return 0;
    remove_at(list, index);
    return 1;
}

void ArrayList_Release(ArrayList *list)
{
    list->count = 0;
    memset(list->items, 0, static_cast<size_t>(list->capacity) * sizeof(void *));
}

void ArrayList_QuickRelease(ArrayList *list)
{
    // Old pointers stay in the slots, but the loops here stop at count and no longer reach them.
    list->count = 0;
}

}  // extern "C"
