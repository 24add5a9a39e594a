// The item cache's record and the store's nodes, shared by the cache, the
// store and the packed-project reader (and the tests). Other subsystems
// include util/syscache.h only.
#pragma once

#include "util/syscache.h"
#include "util/sysfile.h"

struct ArrayList;

enum {
    CACHE_DEFAULT_HASH_SIZE = 1021,
    CACHE_DEFAULT_MEM_LIMIT = 1048576,
    CACHE_MAX_TYPES = 32,
    CACHE_MAX_WHERE_TYPES = 64,
    CACHE_MAX_WHERE_DIRS = 16,
    CACHE_MAX_PURGE = 1024,
    CACHE_KEY_NAME_SIZE = 16,   // at most 15 characters kept
    CACHE_KEY_TYPE_SIZE = 8,    // at most 7
    CACHE_TYPE_MATCH = 4,       // types compare on their first 4 bytes
};

struct CACHE_NODE {
    char name[PRJ_NAME_SIZE];
    int32_t lockCount;   // above 0: locked
    uint32_t size;
    uint64_t timeStamp;
    void *data;
    CACHE_NODE *next;
    CACHE_NODE *prev;
};

struct TYPE_NODE {
    int32_t hashSize;
    int32_t memLimit;
    int32_t itemCount;
    int32_t memUsed;
    CACHE_NODE **hash;
    ArrayList *purgeList;
    char type[CACHE_KEY_TYPE_SIZE];
    Cache_Free freeFunc;
};

struct WHERE_NODE {
    char type[CACHE_KEY_TYPE_SIZE];
    ArrayList *list;   // of malloc'ed directory names
};

// One copy of the caller's name and type per entry point, so the caller's
// strings are never changed.
struct CACHE_SCRATCH {
    char name[CACHE_KEY_NAME_SIZE];
    char type[CACHE_KEY_TYPE_SIZE];
};

enum Cache_Entry_Point {
    SCRATCH_USE,
    SCRATCH_USE_PROJECT,
    SCRATCH_USE_AND_PROCESS,
    SCRATCH_LOCK,
    SCRATCH_UNLOCK,
    SCRATCH_NUKE,
    SCRATCH_COUNT,
};

struct CACHE_GLOBALS {
    PRJ_STATE project;
    char language;
    int projectOpen;
    ArrayList *whereList;   // of WHERE_NODE
    ArrayList *typeCache;   // of TYPE_NODE, sorted by the first 4 type bytes
    char cpuID[16];
    int useRDTSC;
    uint64_t (*timer_fn)(void);
    CACHE_SCRATCH scratch[SCRATCH_COUNT];
};

// The calling thread's record, made on first use.
CACHE_GLOBALS *GetCacheGlobals(void);

// The store's lookup: on a hit one lock more, a fresh stamp, the size.
void *Find_Cached_Item(CACHE_GLOBALS *g, const char *name, const char *type, unsigned int *size);
// The type's node, made with the defaults when missing; null when the table
// is full.
TYPE_NODE *Find_Or_Add_Type(CACHE_GLOBALS *g, const char *type);
// Adds a block; false (the block then released) when the type cannot hold
// it.
bool Store_Item(CACHE_GLOBALS *g, void *data, const char *name, const char *type, unsigned int size);
void Free_Type_Cache(CACHE_GLOBALS *g);
// Reads a text line of at most size - 1 characters, passing over the rest of
// a longer one; false at the end of the file.
bool Read_Text_Line(FILE *f, char *line, int size);
