/*
 * Gathers records from archives and directories into one sorted table of names and reads their
 * bytes on request. Adding a source takes a slot, collects its new names in a scratch array and
 * merges them into the table; a lookup is a binary search there, and the entry's slot number leads
 * back to the source that holds the bytes. Merging therefore has to leave the table sorted and
 * free of repeated names. Archives stay open or mapped until the set is destroyed, while directory
 * files are opened for each read.
 */
#include "common/core/projectfile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/crt_helpers.h"
#include "host/mt7_log.h"
#include "host/win32_find.h"

namespace {

// Directory entries with this attribute bit are left out of a set.
constexpr DWORD kSkippedAttribute = 0x40;

// Looks at the last dot of the whole path, not of its last part: "maps.v2/data" gives "v2/data",
// which is no match, so it is taken as a directory.
bool IsArchivePath(const char *path)
{
    const char *dot = std::strrchr(path, '.');
    return dot && stricmp(dot + 1, "zfs") == 0;
}

// The test for a leading dot drops "." and ".." along with other names that start with one.
bool IsListed(const WIN32_FIND_DATA &data)
{
    return data.cFileName[0] != '.' && !(data.dwFileAttributes & kSkippedAttribute);
}

// Answers 0 when the length cannot be had, which makes readBlock refuse every read of one byte or
// more.
std::size_t FileLength(int fd)
{
    struct stat st;
    return fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
}

// Keeps the first of entries with equal keys (scratch in source order).
uint32_t DropRepeats(PFEntry *scratch, uint32_t count)
{
    // The sort has to be stable: equal names keep the order in which the source gave them, so
    // std::unique, which keeps the first of each run, keeps the earliest.
    std::stable_sort(scratch, scratch + count,
                     [](const PFEntry &a, const PFEntry &b) { return PFEntry_compare(&a, &b) < 0; });
    PFEntry *end = std::unique(scratch, scratch + count,
                               [](const PFEntry &a, const PFEntry &b) { return PFEntry_compare(&a, &b) == 0; });
    return static_cast<uint32_t>(end - scratch);
}

}  // namespace

// Sorting, dropping repeats and searching all use this one order; a change here must suit all of
// them, or bsearch would miss entries that are present.
int PFEntry_compare(const void *a, const void *b)
{
    return stricmp(static_cast<const PFEntry *>(a)->name, static_cast<const PFEntry *>(b)->name);
}

// Names that differ only after the fifteenth character become the same key: "Longfilename_01.bmp"
// and "longfilename_01.wav" both give "longfilename_01". The destination needs room for 16 bytes.
char *strcasecpy(char *dst, const char *src)
{
    std::size_t i = 0;
    for (; i < ProjectFile::kKeyLength && src[i]; ++i)
        dst[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(src[i])));
    dst[i] = 0;
    return dst;
}

ProjectFile::ProjectFile() = default;

// Pointers that getData gave into a mapping die here with the mapping. Heap blocks it gave are not
// tracked and stay with the caller.
ProjectFile::~ProjectFile()
{
    std::free(m_entries);
    for (Source &s : m_sources) {
        if (s.kind == kStream && s.stream)
            std::fclose(s.stream);
        if (s.kind == kMapped && s.mapStart)
            unmapFile(const_cast<uint8_t *>(s.mapStart), static_cast<unsigned int>(s.fileLength), s.fd);
    }
}

// Text too long for the message buffer is cut and still terminated. The fixed result of 0 lets
// callers report and return in one statement.
int ProjectFile::fail(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(m_message, sizeof m_message, format, args);
    va_end(args);
    return 0;
}

int ProjectFile::addPath(const char *path, int map)
{
    if (m_sourceCount >= kMaxSources)
        return fail("Couldn't add \"%s\", too many paths", path ? path : "");
    // A cut path would name another file: too long a path opens nothing.
    if (!path || std::strlen(path) >= kPathLength)
        return fail("Could not open file \"%s\"", path ? path : "");
    if (!IsArchivePath(path))
        return addPath_DOS(path);
    return map ? addPath_ZMS(path) : addPath_ZFS(path);
}

// Does no bounds check of its own: addPath has already made sure that a slot is free and that the
// path fits. The new slot's index is m_sourceCount - 1 afterwards.
ProjectFile::Source *ProjectFile::takeSlot(const char *path, int kind)
{
    Source &s = m_sources[m_sourceCount++];
    s = Source{};
    s.kind = kind;
    std::snprintf(s.path, sizeof s.path, "%s", path);
    return &s;
}

int ProjectFile::addPath_ZFS(const char *path)
{
    FILE *stream = std::fopen(path, "rb");
    if (!stream)
        return fail("Could not open file \"%s\"", path);
    // Buffering can only be changed before the first read of the stream, so this comes straight
    // after opening.
    std::setvbuf(stream, nullptr, _IONBF, 0);
    Source *s = takeSlot(path, kStream);
    s->stream = stream;
    s->fileLength = FileLength(fileno(stream));
    return addArchive(m_sourceCount - 1);
}

int ProjectFile::addPath_ZMS(const char *path)
{
    const int fd = open(path, O_RDONLY);
    if (fd < 0)
        return fail("Could not open file \"%s\"", path);
    const std::size_t length = FileLength(fd);
    // mmap refuses a length of 0, so an empty file, or one whose length could not be read, ends in
    // the failure branch below.
    void *map = mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) {
        // Logged before the descriptor is closed, since close may overwrite errno.
        mt7_log(MT7_LOG_ERROR, "mapFile(): mmap( 0, %d, PROT_READ, MAP_SHARED, %d, 0 ) failed: %s",
                static_cast<int>(length), fd, std::strerror(errno));
        close(fd);
        return fail("Could not open file \"%s\"", path);
    }
    Source *s = takeSlot(path, kMapped);
    s->mapStart = static_cast<const uint8_t *>(map);
    s->mapEnd = s->mapStart + length;
    s->fd = fd;
    s->fileLength = length;
    return addArchive(m_sourceCount - 1);
}

int ProjectFile::unmapFile(void *start, unsigned int length, int fd)
{
    int ok = 1;
    if (munmap(start, length) != 0) {
        mt7_log(MT7_LOG_ERROR, "unmapFile: munmap( %p, %d ) error: %s", start, static_cast<int>(length),
                std::strerror(errno));
        ok = 0;
    }
    // The descriptor is closed even when unmapping failed; a negative one is skipped.
    if (fd >= 0 && close(fd) != 0)
        ok = 0;
    return ok;
}

bool ProjectFile::readBlock(const Source &source, uint64_t offset, std::size_t size, uint8_t *out) const
{
    // Comparing with what is left after the offset avoids a sum that could wrap. With a length of
    // 100 and an offset of 90, a size of 20 is refused because only 10 bytes remain; the first
    // test keeps the subtraction from going below zero.
    if (offset > source.fileLength || size > source.fileLength - offset)
        return false;
    if (source.kind == kMapped) {
        std::memcpy(out, source.mapStart + offset, size);
        return true;
    }
    return std::fseek(source.stream, static_cast<long>(offset), SEEK_SET) == 0 &&
           std::fread(out, 1, size, source.stream) == size;
}

int ProjectFile::addArchive(int slot)
{
    const Source &source = m_sources[slot];
    uint8_t bytes[zfs::kHeaderSize];
    if (!readBlock(source, 0, sizeof bytes, bytes)) {
        if (source.kind == kStream)
            return fail("Could not read header of file \"%s\"", source.path);
        return fail("Invalid header in file \"%s\"", source.path);
    }
    const ZFS_FHEADER header = zfs::ReadHeader(bytes);
    if (!verify_ZFS_header(&header))
        return fail("Invalid header in file \"%s\"", source.path);
    // No honest archive holds more entries than its tables can fit, so a
    // record count beyond that is not trusted with memory.
    const uint64_t tableRoom = static_cast<uint64_t>(source.fileLength / zfs::kTableSize) * zfs::kEntriesPerTable;
    const uint32_t capacity = static_cast<uint32_t>(std::min<uint64_t>(header.recordCount, tableRoom));
    // At least one element is requested, because malloc may answer null for 0 bytes and an archive
    // without entries would then look like a lack of memory.
    auto *scratch = static_cast<PFEntry *>(std::malloc(std::max<std::size_t>(capacity, 1) * sizeof(PFEntry)));
    if (!scratch)
        return fail("Couldn't add \"%s\", not enough memory", source.path);
    uint32_t count = 0;
    // Names are merged only after the whole chain has been read, so an archive found corrupt
    // halfway adds none of them to the table.
    const bool walked = walkTables(slot, header.firstTable, scratch, capacity, &count);
    if (walked)
        merge(scratch, count);
    std::free(scratch);
    return walked ? 1 : fail("File \"%s\" is corrupt", source.path);
}

bool ProjectFile::walkTables(int slot, uint32_t firstTable, PFEntry *scratch, uint32_t capacity, uint32_t *count)
{
    const Source &source = m_sources[slot];
    // Tables of an honest archive do not overlap: more of them than the file
    // could hold means the chain loops.
    const std::size_t maxTables = source.fileLength / zfs::kTableSize;
    std::size_t visited = 0;
    uint8_t table[zfs::kTableSize];
    // The first four bytes of each table give the file offset of the next one, and 0 ends the
    // chain. The buffer is reused, so the next offset is read from it before the following table
    // overwrites it.
    for (uint32_t at = firstTable; at != 0; at = zfs::GetU32(table)) {
        if (visited++ >= maxTables || !readBlock(source, at, sizeof table, table))
            return false;
        if (!takeTable(slot, table, scratch, capacity, count))
            return false;
    }
    return true;
}

bool ProjectFile::takeTable(int slot, const uint8_t *table, PFEntry *scratch, uint32_t capacity, uint32_t *count)
{
    // An empty name ends this table only; the walk still goes on to the next one. Skipped entries
    // and names known from earlier sources do not count towards the capacity, but repeats within
    // this archive do, as they are dropped later.
    for (uint32_t i = 0; i < zfs::kEntriesPerTable; ++i) {
        const ZFS_DENTRY entry = zfs::ReadEntry(table + 4 + i * zfs::kEntrySize);
        if (entry.name[0] == 0)
            break;
        if (entry.flags & zfs::kFlagSkip)
            continue;
        // One byte longer than the stored name and zeroed, so a name that fills its whole field is
        // still terminated.
        char name[zfs::kNameLength + 1] = {};
        std::memcpy(name, entry.name, zfs::kNameLength);
        PFEntry e{};
        strcasecpy(e.name, name);
        if (isKnown(e.name))
            continue;
        if (*count >= capacity)  // more entries than the header counts
            return false;
        e.offset = entry.offset;
        e.size = entry.size;
        e.source = slot;
        scratch[(*count)++] = e;
    }
    return true;
}

int ProjectFile::addPath_DOS(const char *path)
{
    takeSlot(path, kDirectory);
    const int slot = m_sourceCount - 1;
    char pattern[kPathLength + 2];
    std::snprintf(pattern, sizeof pattern, "%s/*", path);
    // The directory is listed twice, first to size the scratch array and then to fill it. Files
    // that appear between the two passes cannot overrun it, as the second pass stops storing at
    // the first count.
    const uint32_t found = listDirectory(slot, pattern, nullptr, 0);
    if (found == 0) {
        m_sources[slot] = Source{};  // nothing to search: the slot is given back
        --m_sourceCount;
        return 1;
    }
    auto *scratch = static_cast<PFEntry *>(std::malloc(found * sizeof(PFEntry)));
    if (!scratch)
        return fail("Couldn't add \"%s\", not enough memory", path);
    merge(scratch, listDirectory(slot, pattern, scratch, found));
    std::free(scratch);
    return 1;
}

// Without scratch, counts the listed files; with it, fills it with those
// not yet in the set (at most capacity) and answers how many.
uint32_t ProjectFile::listDirectory(int slot, const char *pattern, PFEntry *scratch, uint32_t capacity)
{
    WIN32_FIND_DATA data;
    HANDLE find = FindFirstFile(pattern, &data);
    if (find == INVALID_HANDLE_VALUE) {
        fail("Couldn't find \"%s\"", pattern);
        return 0;
    }
    uint32_t n = 0;
    do {
        if (!IsListed(data))
            continue;
        if (!scratch) {
            ++n;
            continue;
        }
        PFEntry e{};
        strcasecpy(e.name, data.cFileName);
        e.source = slot;
        if (n < capacity && !isKnown(e.name))
            scratch[n++] = e;
    } while (FindNextFile(find, &data));
    FindClose(find);
    return n;
}

// Expects entries whose names are not yet in the table, which isKnown has sorted out while they
// were collected. With repeats inside the batch dropped too, all keys are distinct and the
// unstable qsort is good enough.
void ProjectFile::merge(PFEntry *scratch, uint32_t count)
{
    count = DropRepeats(scratch, count);
    if (count == 0)
        return;
    // realloc leaves the old block untouched on failure, so the table is replaced only after the
    // check. On success it may move, which invalidates pointers from findRecord.
    auto *grown = static_cast<PFEntry *>(std::realloc(m_entries, (m_entryCount + count) * sizeof(PFEntry)));
    if (!grown) {
        fail("Not enough memory");
        return;
    }
    m_entries = grown;
    std::memcpy(m_entries + m_entryCount, scratch, count * sizeof(PFEntry));
    m_entryCount += count;
    std::qsort(m_entries, m_entryCount, sizeof(PFEntry), PFEntry_compare);
}

// The key must already be cut to 15 characters, since it is copied whole into the probe's 16-byte
// name.
bool ProjectFile::isKnown(const char *key) const
{
    PFEntry probe{};
    std::memcpy(probe.name, key, std::strlen(key) + 1);
    return m_entryCount && std::bsearch(&probe, m_entries, m_entryCount, sizeof(PFEntry), PFEntry_compare);
}

PFEntry *ProjectFile::findRecord(const char *name)
{
    if (!name || !m_entryCount)
        return nullptr;
    PFEntry probe{};
    strcasecpy(probe.name, name);
    return static_cast<PFEntry *>(std::bsearch(&probe, m_entries, m_entryCount, sizeof(PFEntry), PFEntry_compare));
}

void *ProjectFile::getData(const char *name, long *length)
{
    // Cleared first so that each failure path below leaves a length of 0.
    if (length)
        *length = 0;
    const PFEntry *entry = findRecord(name);
    if (!entry) {
        fail("Couldn't find record \"%s\"", name ? name : "");
        return nullptr;
    }
    long size = 0;
    void *data = readRecord(*entry, &size);
    if (length && data)
        *length = size;
    return data;
}

void *ProjectFile::readRecord(const PFEntry &entry, long *length)
{
    const Source &source = m_sources[entry.source];
    if (source.kind == kDirectory)
        return readDirectoryFile(source, entry, length);
    // Record extents come from the archive's tables and are checked here, when a record is read,
    // not when the archive is added.
    if (entry.offset > source.fileLength || entry.size > source.fileLength - entry.offset) {
        fail("Could not read record \"%s\" from \"%s\"", entry.name, source.path);
        return nullptr;
    }
    *length = static_cast<long>(entry.size);
    if (source.kind == kMapped)
        return const_cast<uint8_t *>(source.mapStart + entry.offset);
    // An empty record still gets a block of one byte, so that null can only mean failure.
    auto *bytes = static_cast<uint8_t *>(std::malloc(std::max<uint32_t>(entry.size, 1)));
    if (!bytes) {
        fail("Could not malloc data for record %s\n", entry.name);
        return nullptr;
    }
    if (!readBlock(source, entry.offset, entry.size, bytes)) {
        std::free(bytes);
        fail("Could not read record \"%s\" from \"%s\"", entry.name, source.path);
        return nullptr;
    }
    return bytes;
}

void *ProjectFile::readDirectoryFile(const Source &source, const PFEntry &entry, long *length)
{
    char name[kPathLength + sizeof entry.name + 1];
    std::snprintf(name, sizeof name, "%s/%s", source.path, entry.name);
    FILE *file = std::fopen(name, "rb");
    if (!file) {
        fail("Couldn't open file \"%s\"", name);
        return nullptr;
    }
    std::setvbuf(file, nullptr, _IONBF, 0);
    // Directory entries carry no size, so the length is taken from the file as it is now; a
    // negative answer leads to the failure branch.
    const long size = _filelength(fileno(file));
    void *bytes = size >= 0 ? std::malloc(static_cast<std::size_t>(std::max(size, 1L))) : nullptr;
    if (!bytes) {
        std::fclose(file);
        fail("Could not malloc data for record %s\n", entry.name);
        return nullptr;
    }
    const bool read = std::fread(bytes, 1, static_cast<std::size_t>(size), file) == static_cast<std::size_t>(size);
    std::fclose(file);
    if (!read) {
        std::free(bytes);
        fail("Could not read file \"%s\"", name);
        return nullptr;
    }
    *length = size;
    return bytes;
}

void ProjectFile::freeData(void *data)
{
    if (!data)
        return;
    const auto *p = static_cast<const uint8_t *>(data);
    // Ownership is decided by address alone: a pointer within a mapping belongs to the set, and
    // one outside them all is taken as a heap block.
    for (const Source &s : m_sources) {
        if (s.kind == kMapped && p >= s.mapStart && p <= s.mapEnd)  // an empty record sits at the end
            return;
    }
    std::free(data);
}
