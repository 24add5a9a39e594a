// The ZFS3 packed-archive format shared by the archive reader (ProjectFile)
// and the archive writer: a 28-byte header, a chain of directory tables of
// 100 entries, and the records' bytes. Every number is an unsigned 32-bit
// little-endian field, read and written one field at a time. Plain data and
// pure functions, any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zfs {

constexpr uint32_t kMagic = 0x3353465A;  // "ZFS3"
constexpr uint32_t kVersion = 1;
constexpr uint32_t kNameLength = 16;     // name field, terminator included
constexpr uint32_t kEntriesPerTable = 100;
constexpr std::size_t kHeaderSize = 28;
constexpr std::size_t kEntrySize = 36;
constexpr std::size_t kTableSize = 4 + kEntriesPerTable * kEntrySize;  // 3604
constexpr uint32_t kFlagSkip = 0x1;      // entry hidden from readers

}  // namespace zfs

// The archive header. unused20 is reserved (written 0, never read).
struct ZFS_FHEADER {
    uint32_t magic;
    uint32_t version;
    uint32_t nameLength;
    uint32_t tableEntries;
    uint32_t recordCount;
    uint32_t unused20;
    uint32_t firstTable;
};
static_assert(sizeof(ZFS_FHEADER) == zfs::kHeaderSize, "ZFS header is 28 bytes");

// One directory entry. unused20 and unused28 are reserved (written 0).
struct ZFS_DENTRY {
    char name[zfs::kNameLength];
    uint32_t offset;
    uint32_t unused20;
    uint32_t size;
    uint32_t unused28;
    uint32_t flags;
};
static_assert(sizeof(ZFS_DENTRY) == zfs::kEntrySize, "ZFS directory entry is 36 bytes");

namespace zfs {

uint32_t GetU32(const uint8_t *bytes);
void PutU32(uint8_t *bytes, uint32_t value);

// From and to exactly kHeaderSize / kEntrySize bytes.
ZFS_FHEADER ReadHeader(const uint8_t *bytes);
void WriteHeader(const ZFS_FHEADER &header, uint8_t *bytes);
ZFS_DENTRY ReadEntry(const uint8_t *bytes);
void WriteEntry(const ZFS_DENTRY &entry, uint8_t *bytes);

}  // namespace zfs

// True when magic, version, name length and table size are the format's.
bool verify_ZFS_header(const ZFS_FHEADER *header);
