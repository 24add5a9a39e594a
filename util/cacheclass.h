// Cache_Class: shares loaded items by file name. The first request for a
// name builds the item with its file constructor; later requests answer the
// same item with one more reference. Entries are never evicted.
//
// The cache holds one reference per entry and gives it back when destroyed;
// an item someone else still holds survives its cache. No lock: every
// request moves the entry list's cursor, so one thread uses a cache at a time.
#pragma once

#include <cstring>

#include "host/mt7_assert.h"
#include "util/fileio.h"
#include "util/single_list.h"

// How a cache builds its item type on a miss: T(name) unless the item's
// own header specialises this for a constructor of its own.
template <class T>
struct Cache_Item_Factory {
    static T *Make(char *name) { return new T(name); }
};

template <class T, int NAME_SIZE>
class Cache_Class {
public:
    struct CACHE_ENTRY {
        char Name[NAME_SIZE];   // as requested, zero-terminated
        T *Item;                // one reference held by the entry
    };

    Cache_Class() : Path(nullptr) {}
    ~Cache_Class();
    Cache_Class(const Cache_Class &) = delete;
    Cache_Class &operator=(const Cache_Class &) = delete;

    // The item for `name` with a reference added for the caller, built on
    // the first request whatever it manages to load (the item type reports
    // its own failures).
    T *Use_Item(const char *name);
    // Enters a built item under its own name with a reference of the
    // cache's own, unless that name is already cached.
    void Add_Item(T *item);
    // The cached item or null; nothing is added or loaded.
    T *Find_Item(const char *name);

    // Items in insertion order, null after the last; no reference added.
    T *Begin() { return Item_Of(Entries.Begin()); }
    T *Next() { return Item_Of(Entries.Next()); }

    // Whether the cache can hold `name`: a longer one fails its assertion,
    // so a name read from a file is checked with this first.
    static bool Name_Fits(const char *name) { return std::strlen(name) < NAME_SIZE - 1; }

    char *GetCachePath() const { return Path; }
    // The base directory made current before an item is built (copied).
    void SetCachePath(const char *path);

private:
    static void Check_Name(const char *name)
    {
        MT7_ASSERT_MSG(Name_Fits(name), "cacheclass",
                       "strlen (Name) < (sizeof (CACHE_ENTRY) - sizeof (T*) -1)");
    }
    static T *Item_Of(CACHE_ENTRY **slot) { return slot ? (*slot)->Item : nullptr; }
    CACHE_ENTRY *Find_Entry(const char *name);
    CACHE_ENTRY *Append_Entry(const char *name, T *item);

    char *Path;
    Single_List_Class<CACHE_ENTRY *> Entries;
};

template <class T, int NAME_SIZE>
Cache_Class<T, NAME_SIZE>::~Cache_Class()
{
    for (CACHE_ENTRY **slot = Entries.Begin(); slot; slot = Entries.Next()) {
        (*slot)->Item->Release();
        delete *slot;
    }
    delete[] Path;
    Entries.Purge();
}

template <class T, int NAME_SIZE>
typename Cache_Class<T, NAME_SIZE>::CACHE_ENTRY *Cache_Class<T, NAME_SIZE>::Find_Entry(const char *name)
{
    for (CACHE_ENTRY **slot = Entries.Begin(); slot; slot = Entries.Next()) {
        if (std::strcmp((*slot)->Name, name) == 0)
            return *slot;
    }
    return nullptr;
}

template <class T, int NAME_SIZE>
typename Cache_Class<T, NAME_SIZE>::CACHE_ENTRY *Cache_Class<T, NAME_SIZE>::Append_Entry(const char *name,
                                                                                         T *item)
{
    CACHE_ENTRY *entry = new CACHE_ENTRY();
    std::strcpy(entry->Name, name);
    entry->Item = item;
    Entries.Append(entry);
    return entry;
}

template <class T, int NAME_SIZE>
T *Cache_Class<T, NAME_SIZE>::Use_Item(const char *name)
{
    Check_Name(name);
    if (CACHE_ENTRY *entry = Find_Entry(name)) {
        entry->Item->Add_Ref();
        return entry->Item;
    }
    Set_Path(Path);
    char copy[NAME_SIZE];
    std::strcpy(copy, name);
    T *item = Cache_Item_Factory<T>::Make(copy);
    Append_Entry(name, item);
    item->Add_Ref();
    return item;
}

template <class T, int NAME_SIZE>
void Cache_Class<T, NAME_SIZE>::Add_Item(T *item)
{
    const char *name = item->Name ? item->Name : "";
    Check_Name(name);
    if (Find_Entry(name))
        return;
    Append_Entry(name, item);
    item->Add_Ref();
}

template <class T, int NAME_SIZE>
T *Cache_Class<T, NAME_SIZE>::Find_Item(const char *name)
{
    Check_Name(name);
    CACHE_ENTRY *entry = Find_Entry(name);
    return entry ? entry->Item : nullptr;
}

template <class T, int NAME_SIZE>
void Cache_Class<T, NAME_SIZE>::SetCachePath(const char *path)
{
    delete[] Path;
    Path = CopyString(path);
}
