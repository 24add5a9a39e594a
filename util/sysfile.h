// Packed projects: a ".prj" archive of named items (stored as they are or
// compressed with zlib) and its ".map" directory beside it. The project
// state lives in the calling thread's item-cache record, so each thread that
// opens the cache reads its own project; the shell's build has one for the
// process. Every read of either file is checked against the file's length:
// a malformed file gives a null item (or a refused project) and a log line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct ArrayList;

extern "C" {
typedef void (*Pack_Callback)(void *data, char *name, char *type, unsigned int size);
typedef int (*Decompress_Function)(unsigned char *dest, unsigned long *destLen,
                                   const unsigned char *source, unsigned long sourceLen);
}

// Directory-file and archive layout.
enum {
    PRJ_NAME_SIZE = 8,
    PRJ_TAG_SIZE = 4,
    PRJ_TYPE_RECORD_SIZE = 8,     // tag, item count
    PRJ_PACK_RECORD_SIZE = 12,    // tag, first offset, item count
    PRJ_RESERVED_RECORD_SIZE = 16,
    PRJ_ENTRY_SIZE = 20,          // name, tag, offset, unused word
    PRJ_ITEM_HEADER_SIZE = 22,    // name, type, method (16 bits), unpacked, stored
    PRJ_METHOD_STORED = 0,
    PRJ_METHOD_ZLIB = 1,
    PRJ_DECOMPRESSORS = 16,
    PRJ_LIBRARY_NAME_SIZE = 24,
};

struct PRJ_DECOMPRESSOR {
    char library[PRJ_LIBRARY_NAME_SIZE];
    void *handle;
    Decompress_Function decompress;
};

struct PRJ_PACK {
    char tag[PRJ_TAG_SIZE];   // not terminated
    uint32_t offset;          // of the pack's first item header
    uint32_t count;
};

// A type tag record of the directory, holding its entries sorted by name.
struct PRJ_TYPE_TAG {
    char tag[PRJ_TAG_SIZE];   // three letters and 0, or with the language letter
    ArrayList *mapArray;      // of PRJ_MAP_ENTRY
};

struct PRJ_MAP_ENTRY {
    char name[PRJ_NAME_SIZE];   // not terminated
    uint32_t offset;
};

// The project part of a cache record.
struct PRJ_STATE {
    char language;
    PRJ_DECOMPRESSOR decompressors[PRJ_DECOMPRESSORS];
    int decompressorCount;   // counted from entry 1
    FILE *archive;
    uint64_t archiveSize;
    int packCount;
    PRJ_PACK *pmaArray;
    Pack_Callback callback;
    ArrayList *mapTypeList;   // of PRJ_TYPE_TAG, in file order
};

extern "C" {
// Opens the project whose archive path names (a writable buffer with an
// extension, rewritten to ".map" and back during the call); 1 on success.
int FirstPrjFile(char *path, Pack_Callback callback, char language);
// A malloc'ed copy of the item (language variant first) followed by one zero
// byte that *size does not count; null when absent or unreadable.
void *LoadPrjItem(char *name, char *type, unsigned int *size);
// Hands every item of every pack with this tag to the callback; upper-cases
// tag in place; 0.
int LoadPackItem(char *tag);
void LastPrjFile(void);
}

// The two steps under FirstPrjFile and LoadPrjItem, for the tests.
int ReadMapFile(char *path);
void *ReadItem(unsigned int offset, size_t *unpacked, size_t *stored, char *name, char *type);
