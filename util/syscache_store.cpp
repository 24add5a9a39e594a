// The memory side of the item cache: the type table, the items' hash
// chains, locks, purging by age and the status log.
#include "util/syscache_local.h"

#include "util/arraylist.h"
#include "util/debug_msg.h"

#include "host/crt_helpers.h"
#include "host/mt7_assert.h"
#include "host/mt7_log.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

const char SYSCACHE_STORE_UNIT[] = "syscache";
constexpr int TYPE_LINE_SIZE = 256;   // 255 characters and the terminator
constexpr int DEFAULT_MARK = -1;
constexpr int CROWDED_CHAIN = 4;

// Zeroed copies in capitals, cut to the key sizes.
void make_key(const char *text, char *key, size_t size)
{
    // The zero fill matters because names are later compared over a fixed number of bytes, so
    // stale bytes after a short name would make equal names differ. A null text gives an empty
    // key, and the last byte is always zero, so a key also reads as a string.
    memset(key, 0, size);
    if (text)
        memcpy(key, text, strnlen(text, size - 1));
    strupr(key);
}

// Only the first CACHE_TYPE_MATCH bytes count: "WAVEA" and "WAVEB" are the same type here, and
// whichever came first keeps its node.
int compare_type_key(void *item, void *key)
{
    return strncmp(static_cast<TYPE_NODE *>(item)->type, static_cast<char *>(key), CACHE_TYPE_MATCH);
}

// Insertion goes through the same comparison as the search, so the table's order is the one
// find_type's binary search expects.
int compare_type_nodes(void *item, void *other)
{
    return compare_type_key(item, static_cast<TYPE_NODE *>(other)->type);
}

// Compared rather than subtracted, since the difference of two 64-bit stamps need not fit the int
// result.
int compare_stamps(void *item, void *other)
{
    uint64_t a = static_cast<CACHE_NODE *>(item)->timeStamp;
    uint64_t b = static_cast<CACHE_NODE *>(other)->timeStamp;
    return a < b ? -1 : a > b ? 1 : 0;
}

TYPE_NODE *find_type(CACHE_GLOBALS *g, const char *typeKey)
{
    if (!g->typeCache)
        return nullptr;
    return static_cast<TYPE_NODE *>(ArrayList_bSearch(g->typeCache, const_cast<char *>(typeKey), compare_type_key));
}

// Assembled byte by byte, so the value depends neither on the machine's byte order nor on the
// alignment of p.
int32_t little_endian_word(const char *p)
{
    const unsigned char *b = reinterpret_cast<const unsigned char *>(p);
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
}

// Reads 8 bytes of name, so it needs a padded key, and hashSize must be above 0. The name "AB"
// gives 0x4241 ^ 0 = 16961, and 16961 % 1021 is bucket 625. The signed remainder can be negative,
// so its sign is dropped to keep the index within 0 to hashSize - 1.
int bucket_of(const char *name, int32_t hashSize)
{
    int32_t r = (little_endian_word(name) ^ little_endian_word(name + 4)) % hashSize;
    return r < 0 ? -r : r;
}

void release_data(TYPE_NODE *t, void *data)
{
    if (t && t->freeFunc)
        t->freeFunc(data);
    else
        free(data);
}

// Frees the bucket array but not nodes hanging from it, so the type must hold no items at this
// point. That is so while the type file is read, because InitTypeCache has just emptied the table.
void allocate_buckets(TYPE_NODE *t, int32_t hashSize, int32_t memLimit)
{
    free(t->hash);
    // A hash size of 0 or below would make a type that can hold nothing.
    t->hashSize = hashSize > 0 ? hashSize : CACHE_DEFAULT_HASH_SIZE;
    // Only -1 asks for the default limit. A limit of 0 is kept, and then every store into the type
    // starts a purge.
    t->memLimit = memLimit == DEFAULT_MARK ? CACHE_DEFAULT_MEM_LIMIT : memLimit;
    t->hash = static_cast<CACHE_NODE **>(calloc(static_cast<size_t>(t->hashSize), sizeof(CACHE_NODE *)));
    MT7_ASSERT_MSG(t->hash, SYSCACHE_STORE_UNIT, "node->hash");
    t->itemCount = 0;
    t->memUsed = 0;
}

// A new node in the table, or null (and a log line) when the table is full.
TYPE_NODE *add_type(CACHE_GLOBALS *g, const char *typeKey, int32_t hashSize, int32_t memLimit)
{
    // The table may be missing when a type is wanted before InitTypeCache has run.
    if (!g->typeCache) {
        g->typeCache = ArrayList_Calloc(CACHE_MAX_TYPES);
        MT7_ASSERT_MSG(g->typeCache, SYSCACHE_STORE_UNIT, "c_gbls->typeCache");
    }
    if (g->typeCache->count >= g->typeCache->capacity) {
        mt7_log(MT7_LOG_ERROR, "item cache: no room for a type %s beyond %d types", typeKey, CACHE_MAX_TYPES);
        return nullptr;
    }
    TYPE_NODE *t = static_cast<TYPE_NODE *>(calloc(1, sizeof(TYPE_NODE)));
    MT7_ASSERT_MSG(t, SYSCACHE_STORE_UNIT, "node");
    memcpy(t->type, typeKey, CACHE_KEY_TYPE_SIZE);
    allocate_buckets(t, hashSize, memLimit);
    t->purgeList = ArrayList_Alloc();
    MT7_ASSERT_MSG(t->purgeList, SYSCACHE_STORE_UNIT, "node->purgeList");
    // The insert must keep the table sorted, or find_type would miss types that are present.
    ArrayList_InsertI(g->typeCache, t, compare_type_nodes);
    return t;
}

// Both sides are zero-padded capitals, so a plain byte comparison is enough. Characters past
// PRJ_NAME_SIZE are ignored, and names alike up to there find the same item.
CACHE_NODE *find_node(TYPE_NODE *t, const char *nameKey)
{
    for (CACHE_NODE *n = t->hash[bucket_of(nameKey, t->hashSize)]; n; n = n->next)
        if (memcmp(n->name, nameKey, PRJ_NAME_SIZE) == 0)
            return n;
    return nullptr;
}

// Callers must have checked the lock count, as this releases the block whatever the count is. The
// node is unlinked before anything is freed.
void remove_node(TYPE_NODE *t, CACHE_NODE *n)
{
    t->memUsed = static_cast<int32_t>(static_cast<uint32_t>(t->memUsed) - n->size);
    t->itemCount -= 1;
    // No predecessor means the node heads its chain, so the bucket is worked out again from the
    // stored name and pointed at the next node.
    if (n->prev)
        n->prev->next = n->next;
    else
        t->hash[bucket_of(n->name, t->hashSize)] = n->next;
    if (n->next)
        n->next->prev = n->prev;
    release_data(t, n->data);
    free(n);
}

// Removes unlocked items: oldest first until the type is under its limit
// (purge), or every one collected in visiting order (flush).
void remove_unlocked(TYPE_NODE *t, bool purge)
{
    // Candidates are collected first and removed afterwards, because removal frees the node whose
    // next pointer the walk still needs. A refused add ends only the current chain's walk, and
    // items that were not collected stay cached.
    ArrayList *candidates = ArrayList_Calloc(CACHE_MAX_PURGE);
    MT7_ASSERT_MSG(candidates, SYSCACHE_STORE_UNIT, "sortList");
    for (int b = 0; b < t->hashSize; ++b)
        for (CACHE_NODE *n = t->hash[b]; n; n = n->next)
            if (n->lockCount <= 0 && !ArrayList_Add(candidates, n, purge ? compare_stamps : nullptr))
                break;
    for (int i = 0; i < candidates->count; ++i) {
        remove_node(t, static_cast<CACHE_NODE *>(candidates->items[i]));
        // Tested after each removal, so a purge drops at least one unlocked item if it collected
        // any, even when the type is already below its limit. With a limit of 1000 and 1200 in
        // use, removing a 300-byte item leaves 900 and stops the loop.
        if (purge && t->memUsed < t->memLimit)
            break;
    }
    ArrayList_QuickRelease(candidates);
    ArrayList_Free(candidates, nullptr);
}

// Lock counts are not looked at: the type goes with all its items, so blocks handed out earlier
// are no longer valid. Each next pointer is read before its node is freed.
void free_type_node(void *item)
{
    TYPE_NODE *t = static_cast<TYPE_NODE *>(item);
    for (int b = 0; b < t->hashSize; ++b) {
        CACHE_NODE *n = t->hash[b];
        while (n) {
            CACHE_NODE *next = n->next;
            release_data(t, n->data);
            free(n);
            n = next;
        }
    }
    free(t->hash);
    ArrayList_Free(t->purgeList, nullptr);
    free(t);
}

// One line of the type file: type, hash size, memory limit.
void read_type_line(CACHE_GLOBALS *g, char *line)
{
    // Only a '#' in the first column marks a comment; after a leading blank it would be taken as
    // the type field.
    if (line[0] == '#')
        return;
    char *save = nullptr;
    const char *fields[3] = {};
    int count = 0;
    // The fields point into line, which strtok_r cuts up in place. "wav 509 2000000" gives type
    // WAV with 509 buckets and a limit of 2000000; further fields are ignored and a shorter line
    // is skipped.
    for (char *f = strtok_r(line, " \t\r\n", &save); f && count < 3; f = strtok_r(nullptr, " \t\r\n", &save))
        fields[count++] = f;
    if (count < 3)
        return;
    char typeKey[CACHE_KEY_TYPE_SIZE];
    make_key(fields[0], typeKey, sizeof typeKey);
    // Text that is not a number reads as 0, which allocate_buckets turns into the default hash
    // size.
    int32_t hashSize = static_cast<int32_t>(strtol(fields[1], nullptr, 10));
    int32_t memLimit = static_cast<int32_t>(strtol(fields[2], nullptr, 10));
    // A type listed twice keeps its one node, and the later line's sizes win.
    if (TYPE_NODE *t = find_type(g, typeKey))
        allocate_buckets(t, hashSize, memLimit);
    else
        add_type(g, typeKey, hashSize, memLimit);
}

struct Lock_Totals {
    int locked = 0;
    int unlocked = 0;
    long long lockedMemory = 0;
    long long unlockedMemory = 0;
};

void write_type_state(FILE *f, TYPE_NODE *t, Lock_Totals *all)
{
    fprintf(f, "\ntype=%s\nhashSize=%d\nCache items=%d mem=%d\n", t->type, t->hashSize, t->itemCount, t->memUsed);
    Lock_Totals mine;
    for (int b = 0; b < t->hashSize; ++b) {
        int chain = 0;
        for (CACHE_NODE *n = t->hash[b]; n; n = n->next) {
            ++chain;
            if (n->lockCount != 0) {
                ++mine.locked;
                mine.lockedMemory += n->size;
            } else {
                ++mine.unlocked;
                mine.unlockedMemory += n->size;
            }
        }
        // A chain is reported from five items on, a hint that the type's hash size is too small
        // for its load.
        if (chain > CROWDED_CHAIN)
            fprintf(f, "warning hash %d has %d items\n", b, chain);
    }
    fprintf(f, "Total lock item: %d\n", mine.locked);
    fprintf(f, "Total unlock item: %d\n", mine.unlocked);
    all->lockedMemory += mine.lockedMemory;
    all->unlockedMemory += mine.unlockedMemory;
}

TYPE_NODE *type_of(CACHE_GLOBALS *g, const char *type)
{
    char typeKey[CACHE_KEY_TYPE_SIZE];
    make_key(type, typeKey, sizeof typeKey);
    return find_type(g, typeKey);
}

// The item of name and type, whatever its lock count.
CACHE_NODE *node_of(CACHE_GLOBALS *g, const char *name, const char *type, TYPE_NODE **owner)
{
    TYPE_NODE *t = type_of(g, type);
    if (owner)
        *owner = t;
    if (!t || !name)
        return nullptr;
    char nameKey[CACHE_KEY_NAME_SIZE];
    make_key(name, nameKey, sizeof nameKey);
    return find_node(t, nameKey);
}

// Each entry point has its own slot in the record, so the returned pointers hold until the same
// entry point runs again on this thread's record.
char *scratch_copy(CACHE_GLOBALS *g, Cache_Entry_Point entry, const char *name, const char *type, char **typeOut)
{
    CACHE_SCRATCH &s = g->scratch[entry];
    make_key(name, s.name, sizeof s.name);
    make_key(type, s.type, sizeof s.type);
    *typeOut = s.type;
    return s.name;
}

// The count has no floor, and removal treats 0 and below alike as unlocked. Dropping the last lock
// frees nothing: the block stays cached until a purge, nuke or flush takes it.
int change_lock(Cache_Entry_Point entry, const char *name, const char *type, int change)
{
    CACHE_GLOBALS *g = GetCacheGlobals();
    char *typeKey;
    char *nameKey = scratch_copy(g, entry, name, type, &typeKey);
    CACHE_NODE *n = node_of(g, nameKey, typeKey, nullptr);
    if (!n)
        return 0;
    n->lockCount += change;
    return 1;
}

}  // namespace

bool Read_Text_Line(FILE *f, char *line, int size)
{
    if (!fgets(line, size, f))
        return false;
    // Without this the tail of a long line would come back as a line of its own. With size 256, a
    // 300-character line yields 255 characters and the other 45 are thrown away. The feof test
    // covers a last line that has no newline.
    if (!strchr(line, '\n') && !feof(f)) {
        int c;
        while ((c = fgetc(f)) != EOF && c != '\n') {
        }
    }
    return true;
}

TYPE_NODE *Find_Or_Add_Type(CACHE_GLOBALS *g, const char *type)
{
    char typeKey[CACHE_KEY_TYPE_SIZE];
    make_key(type, typeKey, sizeof typeKey);
    TYPE_NODE *t = find_type(g, typeKey);
    return t ? t : add_type(g, typeKey, CACHE_DEFAULT_HASH_SIZE, CACHE_DEFAULT_MEM_LIMIT);
}

void *Find_Cached_Item(CACHE_GLOBALS *g, const char *name, const char *type, unsigned int *size)
{
    CACHE_NODE *n = node_of(g, name, type, nullptr);
    if (!n)
        return nullptr;
    n->lockCount += 1;
    // The fresh stamp moves the item to the young end of the purge order, so items in regular use
    // outlast idle ones.
    n->timeStamp = g->timer_fn ? g->timer_fn() : GetTimeWrap();
    if (size)
        *size = n->size;
    return n->data;
}

bool Store_Item(CACHE_GLOBALS *g, void *data, const char *name, const char *type, unsigned int size)
{
    char nameKey[CACHE_KEY_NAME_SIZE];
    make_key(name, nameKey, sizeof nameKey);
    TYPE_NODE *t = Find_Or_Add_Type(g, type);
    // Without a type node there is no release function to consult, so the block goes back through
    // free and the caller must not touch it again.
    if (!t) {
        free(data);
        return false;
    }
    // The sum is made in 64 bits so that a large size cannot wrap past the test. Reaching the
    // limit exactly counts: 1000000 in use plus 48576 equals the default 1048576 and starts a
    // purge. The limit only triggers purging; if locked items keep the type above it, the new
    // block is stored all the same.
    if (static_cast<uint64_t>(size) + static_cast<uint32_t>(t->memUsed) >= static_cast<uint32_t>(t->memLimit))
        remove_unlocked(t, true);
    t->memUsed = static_cast<int32_t>(static_cast<uint32_t>(t->memUsed) + size);
    t->itemCount += 1;
    CACHE_NODE *n = static_cast<CACHE_NODE *>(calloc(1, sizeof(CACHE_NODE)));
    MT7_ASSERT_MSG(n, SYSCACHE_STORE_UNIT, "caNode");
    memcpy(n->name, nameKey, PRJ_NAME_SIZE);
    // This first lock belongs to whoever stored the item and keeps it from being purged until it
    // is unlocked.
    n->lockCount = 1;
    n->size = size;
    n->data = data;
    n->timeStamp = g->timer_fn ? g->timer_fn() : GetTimeWrap();
    // The new node goes to the head with prev left null by calloc, which is how remove_node
    // recognises a head. An existing item of the same name is not replaced, but lookups now meet
    // the newer one first.
    CACHE_NODE **head = &t->hash[bucket_of(n->name, t->hashSize)];
    n->next = *head;
    if (*head)
        (*head)->prev = n;
    *head = n;
    return true;
}

void Free_Type_Cache(CACHE_GLOBALS *g)
{
    g->typeCache = ArrayList_Free(g->typeCache, free_type_node);
}

extern "C" {

// Everything cached so far is dropped, locked items included, so call it before blocks are handed
// out. A missing file is no error: types not listed are made with the defaults on first use, and
// the result is 0 either way.
int InitTypeCache(const char *typeFile)
{
    CACHE_GLOBALS *g = GetCacheGlobals();
    Free_Type_Cache(g);
    g->typeCache = ArrayList_Calloc(CACHE_MAX_TYPES);
    MT7_ASSERT_MSG(g->typeCache, SYSCACHE_STORE_UNIT, "c_gbls->typeCache");
    FILE *f = typeFile ? fopen(typeFile, "r") : nullptr;
    if (!f)
        return 0;
    char line[TYPE_LINE_SIZE];
    while (Read_Text_Line(f, line, sizeof line))
        read_type_line(g, line);
    fclose(f);
    return 0;
}

void AddItemToCache(void *data, char *name, char *type, unsigned int size)
{
    // A pack item that did not decompress arrives without data: there is
    // nothing to keep, and a cached null would hide the item elsewhere.
    if (!data || !name || !type)
        return;
    // The cache takes over data here. The result is dropped, so a caller cannot tell when a full
    // type table caused the block to be released at once.
    Store_Item(GetCacheGlobals(), data, name, type, size);
}

// Unlike a fetch, this leaves the stamp alone, so the item's age for purging does not change.
int LockItemEx(char *name, char *type)
{
    if (change_lock(SCRATCH_LOCK, name, type, 1))
        return 1;
    Debug("Failed to lock %s.%s", name ? name : "", type ? type : "");
    return 0;
}

int UnlockItemEx(char *name, char *type)
{
    return change_lock(SCRATCH_UNLOCK, name, type, -1);
}

int NukeItemEx(char *name, char *type)
{
    CACHE_GLOBALS *g = GetCacheGlobals();
    if (!type)
        return 0;
    // Without a name this is a purge by age of the whole type. The caller's type string is put
    // into capitals in place, so it must be writable. The result is 1 once the type exists, even
    // if every item was locked.
    if (!name) {
        strupr(type);
        TYPE_NODE *t = type_of(g, type);
        if (!t)
            return 0;
        remove_unlocked(t, true);
        return 1;
    }
    char *typeKey;
    char *nameKey = scratch_copy(g, SCRATCH_NUKE, name, type, &typeKey);
    TYPE_NODE *t = type_of(g, typeKey);
    if (!t)
        return 0;
    // The chain is walked here instead of through find_node because a name can be stored more than
    // once: a locked copy in front must not hide an unlocked one behind it. One call removes one
    // copy.
    for (CACHE_NODE *n = t->hash[bucket_of(nameKey, t->hashSize)]; n; n = n->next) {
        if (memcmp(n->name, nameKey, PRJ_NAME_SIZE) == 0 && n->lockCount <= 0) {
            remove_node(t, n);
            return 1;
        }
    }
    return 0;
}

// Locked items survive a flush. The type string is changed to capitals in place, and 1 means the
// type was found, not that anything was removed.
int FlushCacheType(char *type)
{
    if (!type)
        return 0;
    strupr(type);
    TYPE_NODE *t = type_of(GetCacheGlobals(), type);
    if (!t)
        return 0;
    remove_unlocked(t, false);
    return 1;
}

int OutputCacheState(const char *path)
{
    CACHE_GLOBALS *g = GetCacheGlobals();
    FILE *f = path ? fopen(path, "w") : nullptr;
    if (!f)
        return 0;
    fprintf(f, "---- Cache Status Log ----\n");
    Lock_Totals all;
    long long total = 0;
    for (int i = 0; g->typeCache && i < g->typeCache->count; ++i) {
        TYPE_NODE *t = static_cast<TYPE_NODE *>(g->typeCache->items[i]);
        write_type_state(f, t, &all);
        // This total comes from the running counters, while the locked and unlocked sums are
        // counted from the nodes, so the log lets the two be checked against each other.
        total += t->memUsed;
    }
    fprintf(f, "\nLocked cache memory: %d\n", static_cast<int>(all.lockedMemory));
    fprintf(f, "Unlocked cache memory: %d\n", static_cast<int>(all.unlockedMemory));
    fprintf(f, "Total cache memory: %d\n", static_cast<int>(total));
    fprintf(f, "\n---- End of Log ----\n");
    fclose(f);
    Debug("Cache log written successly");
    return 1;
}

}  // extern "C"
