/*
 * Each member hands its call straight to the matching function of util/syscache.h, so the rules
 * for opening, locking and releasing items, and the meaning of every return value, are set by that
 * layer; no argument is checked on the way through.
 */
#include "common/core/ccache.h"

#include "util/syscache.h"

int CCache::First(char *projectFile, char *typeFile) { return FirstCache(projectFile, typeFile); }
void CCache::Last() { LastCache(); }
void *CCache::Use(char *name, char *type, int *size) { return UseItemEx(name, type, size); }

void *CCache::UseFromProjectFileOnly(char *name, char *type, int *size)
{
    return UseItemExFromProjectFileOnly(name, type, size);
}

int CCache::Lock(char *name, char *type) { return LockItemEx(name, type); }
int CCache::Unlock(char *name, char *type) { return UnlockItemEx(name, type); }
int CCache::Nuke(char *name, char *type) { return NukeItemEx(name, type); }

void CCache::Add(void *data, char *name, char *type, unsigned int size)
{
    AddItemToCache(data, name, type, size);
}

int CCache::OutputState(char *path) { return OutputCacheState(path); }
intptr_t CCache::SplitFile(char *file, char *name, char *type) { return SplitFileType(file, name, type); }
