// ProjectFile: a read-only set of up to 16 record sources searched by name:
// ZFS3 packed archives, read through a stream or through a read-only mapping
// of the whole file, and plain directories. Names are looked up in lower
// case, cut to 15 characters; a name found in an earlier source hides it in
// later ones. Failures answer 0 or null and leave their text in the set's
// message. Archive tables and record extents are checked against the file,
// so a damaged archive fails to add or to read, never reads out of bounds.
// One owner, one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "common/core/zfs_format.h"

struct PFEntry {
    char name[16];    // lower case, at most 15 characters, terminated
    uint32_t offset;  // of the record in its archive; 0 for directory files
    uint32_t size;    // in bytes; 0 for directory files
    int32_t source;   // index of the source slot that holds it
};
static_assert(sizeof(PFEntry) == 28, "PFEntry is 28 bytes");

// Orders entries by name, without regard to case.
int PFEntry_compare(const void *a, const void *b);
// Copies at most 15 characters of src, in lower case, and a terminator.
char *strcasecpy(char *dst, const char *src);

class ProjectFile {
public:
    static constexpr int kMaxSources = 16;
    static constexpr std::size_t kPathLength = 256;
    static constexpr std::size_t kMessageLength = 256;
    static constexpr std::size_t kKeyLength = 15;
    enum Kind { kFree = 0, kDirectory = 1, kStream = 2, kMapped = 3 };

    ProjectFile();
    ~ProjectFile();
    ProjectFile(const ProjectFile &) = delete;
    ProjectFile &operator=(const ProjectFile &) = delete;

    // An archive when the text after the last '.' is "zfs" in any case
    // (mapped when map is not 0), else a directory. 1 on success, 0 on failure.
    int addPath(const char *path, int map);
    // The record's bytes and their count; null with a length of 0 on failure.
    // Mapped archives answer bytes inside the mapping, others a heap block.
    void *getData(const char *name, long *length);
    // Releases what getData gave: bytes inside a mapping are left alone.
    void freeData(void *data);
    PFEntry *findRecord(const char *name);
    bool exists(const char *name) { return findRecord(name) != nullptr; }

    const char *getMessage() const { return m_message; }
    int getSourceCount() const { return m_sourceCount; }
    int getEntryCount() const { return static_cast<int>(m_entryCount); }
    int getSourceKind(int slot) const { return slot >= 0 && slot < kMaxSources ? m_sources[slot].kind : kFree; }

    // Unmaps one mapping and closes its descriptor; a failed unmapping is
    // logged. 1 when both succeeded.
    static int unmapFile(void *start, unsigned int length, int fd);

private:
    struct Source {
        int kind = kFree;
        FILE *stream = nullptr;
        const uint8_t *mapStart = nullptr;
        const uint8_t *mapEnd = nullptr;
        int fd = -1;
        std::size_t fileLength = 0;
        char path[kPathLength] = {};
    };

    int addPath_ZFS(const char *path);
    int addPath_ZMS(const char *path);
    int addPath_DOS(const char *path);
    Source *takeSlot(const char *path, int kind);
    int addArchive(int slot);
    bool readBlock(const Source &source, uint64_t offset, std::size_t size, uint8_t *out) const;
    bool walkTables(int slot, uint32_t firstTable, PFEntry *scratch, uint32_t capacity, uint32_t *count);
    bool takeTable(int slot, const uint8_t *table, PFEntry *scratch, uint32_t capacity, uint32_t *count);
    uint32_t listDirectory(int slot, const char *pattern, PFEntry *scratch, uint32_t capacity);
    void merge(PFEntry *scratch, uint32_t count);
    bool isKnown(const char *key) const;
    void *readRecord(const PFEntry &entry, long *length);
    void *readDirectoryFile(const Source &source, const PFEntry &entry, long *length);
    int fail(const char *format, ...) __attribute__((format(printf, 2, 3)));

    Source m_sources[kMaxSources];
    int m_sourceCount = 0;
    PFEntry *m_entries = nullptr;
    uint32_t m_entryCount = 0;
    char m_message[kMessageLength] = {};
};
