// CCache: the front end's object over the item cache. It holds no state:
// every member forwards its arguments unchanged to one item-cache function
// and returns that function's result unchanged. The shell's memory map of
// data items makes one to open and close the cache and fetch and release
// items. Same threads as the item cache itself.
#pragma once

#include <cstdint>

class CCache {
public:
    int First(char *projectFile, char *typeFile);
    void Last();
    void *Use(char *name, char *type, int *size);
    void *UseFromProjectFileOnly(char *name, char *type, int *size);
    int Lock(char *name, char *type);
    int Unlock(char *name, char *type);
    int Nuke(char *name, char *type);
    void Add(void *data, char *name, char *type, unsigned int size);
    int OutputState(char *path);
    intptr_t SplitFile(char *file, char *name, char *type);
};
