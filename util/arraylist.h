// ArrayList: a fixed-capacity array of untyped pointers with optional sorted
// insertion and binary search by caller-supplied comparisons. The list never
// grows; adding to a full list fails and the caller decides what follows.
// The list owns only its slot array; items are released only by
// ArrayList_Free and ArrayList_Del. Not locked: one owner thread per list.
#pragma once

struct ArrayList {
    int capacity;
    int count;
    void **items;   // capacity slots; 0 .. count - 1 hold the contents
};

extern "C" {

// Below 0: item sorts before other; 0: equal; above 0: after.
typedef int (*ArrayList_Compare)(void *item, void *other);
typedef double (*ArrayList_FloatCompare)(void *item, void *other);
typedef void (*ArrayList_FreeItem)(void *item);

enum { ARRAYLIST_DEFAULT_CAPACITY = 16 };

ArrayList *ArrayList_Alloc(void);
ArrayList *ArrayList_Calloc(int capacity);
// Releases every non-null item (freeItem, else free), then the list; null.
ArrayList *ArrayList_Free(ArrayList *list, ArrayList_FreeItem freeItem);

// Appends, or with cmp inserts after every item that is not above it.
int ArrayList_Add(ArrayList *list, void *item, ArrayList_Compare cmp);
// Binary-search insertion; an equal item is pushed back by the new one.
int ArrayList_InsertI(ArrayList *list, void *item, ArrayList_Compare cmp);
int ArrayList_Insert(ArrayList *list, void *item, ArrayList_FloatCompare cmp);
// The equal item when present, else item inserted at its sorted place;
// null when the list is full.
void *ArrayList_SearchNInsert(ArrayList *list, void *item, ArrayList_Compare cmp);
// cmp(items[mid], key) over a sorted list; null when not found.
void *ArrayList_bSearch(ArrayList *list, void *key, ArrayList_Compare cmp);

int ArrayList_Del(ArrayList *list, void *item, ArrayList_FreeItem freeItem);
int ArrayList_Unlink(ArrayList *list, void *item);
int ArrayList_Contains(ArrayList *list, void *item);
// Count 0 and every slot cleared; the items are not released.
void ArrayList_Release(ArrayList *list);
// Count 0 only.
void ArrayList_QuickRelease(ArrayList *list);
}
