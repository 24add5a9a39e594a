/*
 * Builds an archive in one string: a zero-filled front part sized for the header and all tables,
 * then the records' bytes appended in order. Each directory entry is written into the front part
 * just before its record is appended, when the record's offset is known. Writing to a file builds
 * the whole archive first.
 */
#include "common/core/zfs_writer.h"

#include <cstdio>
#include <cstring>

namespace {

// Rounds up to whole tables: 100 records need 1, 101 need 2.
uint32_t TableCount(std::size_t records)
{
    // Even an empty archive has one (empty) table for the chain to start at.
    const std::size_t n = (records + zfs::kEntriesPerTable - 1) / zfs::kEntriesPerTable;
    return static_cast<uint32_t>(n ? n : 1);
}

ZFS_DENTRY EntryFor(const ZfsRecord &record, uint32_t offset)
{
    // Zeroed first, and at most 15 characters are copied, so the name's last byte stays a
    // terminator.
    ZFS_DENTRY e{};
    std::strncpy(e.name, record.name.c_str(), zfs::kNameLength - 1);
    e.offset = offset;
    e.size = static_cast<uint32_t>(record.bytes.size());
    e.flags = record.flags;
    return e;
}

}  // namespace

std::string ZFS_Build(const std::vector<ZfsRecord> &records)
{
    const uint32_t tables = TableCount(records.size());
    // For 101 records this is 28 + 2 * 3604 = 7236, the offset of the first record's bytes.
    const std::size_t dataStart = zfs::kHeaderSize + tables * zfs::kTableSize;
    std::string out(dataStart, '\0');
    // Fetches the address anew at each use, because appending to the string may move its storage.
    auto bytes = [&out]() { return reinterpret_cast<uint8_t *>(&out[0]); };

    ZFS_FHEADER header{zfs::kMagic, zfs::kVersion, zfs::kNameLength, zfs::kEntriesPerTable,
                       static_cast<uint32_t>(records.size()), 0, static_cast<uint32_t>(zfs::kHeaderSize)};
    zfs::WriteHeader(header, bytes());
    // Each table opens with the offset of the next, so the first one, at 28, holds 3632. The last
    // table is left out and keeps the zero from the fill.
    for (uint32_t t = 0; t + 1 < tables; ++t) {
        const std::size_t at = zfs::kHeaderSize + t * zfs::kTableSize;
        zfs::PutU32(bytes() + at, static_cast<uint32_t>(at + zfs::kTableSize));
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::size_t table = zfs::kHeaderSize + (i / zfs::kEntriesPerTable) * zfs::kTableSize;
        // Entries follow the 4-byte link: record 100 is slot 0 of the second table, at 28 + 3604 +
        // 4 = 3636.
        const std::size_t at = table + 4 + (i % zfs::kEntriesPerTable) * zfs::kEntrySize;
        // Must come before the append, since the string's current size is this record's offset.
        zfs::WriteEntry(EntryFor(records[i], static_cast<uint32_t>(out.size())), bytes() + at);
        out += records[i].bytes;
    }
    return out;
}

bool ZFS_WriteFile(const char *path, const std::vector<ZfsRecord> &records)
{
    const std::string archive = ZFS_Build(records);
    FILE *file = std::fopen(path, "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(archive.data(), 1, archive.size(), file) == archive.size();
    // The close comes first in the test so that it happens even after a short write; it also
    // flushes buffered data, so its failure counts as a failed write.
    return std::fclose(file) == 0 && written;
}
