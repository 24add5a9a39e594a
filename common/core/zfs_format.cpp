/*
 * Moves the archive header and directory entries between structs and little-endian bytes. Reading
 * goes through a Byte_Cursor and writing through PutU32, one word at a time, so the file layout
 * depends on neither the host's byte order nor its struct padding. The field lists in each reader
 * and writer pair are the layout itself and must stay in the same order.
 */
#include "common/core/zfs_format.h"

#include "util/byte_cursor.h"

#include <cstring>
#include <initializer_list>

namespace zfs {

uint32_t GetU32(const uint8_t *bytes)
{
    uint32_t value = 0;
    Byte_Cursor(bytes, sizeof value).Read_U32(value);
    return value;
}

void PutU32(uint8_t *bytes, uint32_t value)
{
    // Lowest byte first: 0x3353465A goes out as 5A 46 53 33, the letters ZFS3.
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

namespace {

// Consecutive 32-bit fields, in the order given; the caller holds them all.
void ReadWords(const uint8_t *bytes, std::initializer_list<uint32_t *> fields)
{
    Byte_Cursor words(bytes, fields.size() * sizeof(uint32_t));
    for (uint32_t *field : fields)
        words.Read_U32(*field);
}

void WriteWords(uint8_t *bytes, std::initializer_list<uint32_t> fields)
{
    for (uint32_t field : fields) {
        PutU32(bytes, field);
        bytes += 4;
    }
}

}  // namespace

ZFS_FHEADER ReadHeader(const uint8_t *bytes)
{
    ZFS_FHEADER h;
    ReadWords(bytes, {&h.magic, &h.version, &h.nameLength, &h.tableEntries, &h.recordCount, &h.unused20,
                      &h.firstTable});
    return h;
}

void WriteHeader(const ZFS_FHEADER &h, uint8_t *bytes)
{
    WriteWords(bytes, {h.magic, h.version, h.nameLength, h.tableEntries, h.recordCount, h.unused20, h.firstTable});
}

ZFS_DENTRY ReadEntry(const uint8_t *bytes)
{
    ZFS_DENTRY e;
    // All 16 name bytes are copied as they stand; the five words start right after, giving 16 + 20
    // = 36 bytes.
    std::memcpy(e.name, bytes, kNameLength);
    ReadWords(bytes + kNameLength, {&e.offset, &e.unused20, &e.size, &e.unused28, &e.flags});
    return e;
}

void WriteEntry(const ZFS_DENTRY &e, uint8_t *bytes)
{
    std::memcpy(bytes, e.name, kNameLength);
    WriteWords(bytes + kNameLength, {e.offset, e.unused20, e.size, e.unused28, e.flags});
}

}  // namespace zfs

// A null header yields false. The record count and first table offset are not examined, so true
// says nothing about them.
bool verify_ZFS_header(const ZFS_FHEADER *header)
{
    return header && header->magic == zfs::kMagic && header->version == zfs::kVersion &&
           header->nameLength == zfs::kNameLength && header->tableEntries == zfs::kEntriesPerTable;
}
