// The item cache: data items fetched by name (8 significant characters) and
// type (three letters), found in the preference and current directories,
// the packed project or the "where.ini" directories, and kept in memory per
// type under a memory limit with a lock count per item. Each thread that
// opens the cache has its own record (the shell's build has one for the
// process); blocks handed out by one thread's cache stay that thread's. The
// cache owns every block; callers end their use with UnlockItemEx.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

typedef void *(*Cache_Process)(void *data, size_t *size);
typedef void (*Cache_Free)(void *data);

// Per-thread records. CreateCacheGlobals runs once before other threads
// exist; until then one process-wide record serves every caller.
void CreateCacheGlobals(void);
void FreeCacheGlobals(void);
void FreeCacheTLS(void);

// project may be null (no packed project); else a writable buffer. Returns 0.
int FirstCache(char *project, const char *typeFile);
void LastCache(void);

// Every successful fetch leaves one lock for the caller. Blocks end with a
// zero byte that the size does not count.
void *UseItemEx(char *name, char *type, int *size);
void *UseItemExFromProjectFileOnly(char *name, char *type, int *size);
void *UseAndProcess(char *name, char *type, Cache_Process process, Cache_Free freeFunc);

// The store (the cache record's type table and items).
int InitTypeCache(const char *typeFile);
void AddItemToCache(void *data, char *name, char *type, unsigned int size);
int LockItemEx(char *name, char *type);
int UnlockItemEx(char *name, char *type);
int NukeItemEx(char *name, char *type);
int FlushCacheType(char *type);
int OutputCacheState(const char *path);

// The letter of "lang.ini" in the current directory, "X" without one.
char GetLanguageCode(void);
// Splits "name.type" at the first dot. With type given, name receives the
// text before the dot, type the text after, and the result is name's
// address; with type null the result is the length of the name part.
intptr_t SplitFileType(const char *file, char *name, char *type);

#ifdef MT7_SHELL_BUILD
int IsIntel(void);
#else
int IsIntel(unsigned int *, unsigned int *, unsigned int *);
#endif
uint64_t GetRDTSC(void);
uint64_t GetTimeWrap(void);
}
