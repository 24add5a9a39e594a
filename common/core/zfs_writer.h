// Writing ZFS3 packed archives, for the packing tool and for test fixtures:
// the header, one directory table per 100 records chained in order, then
// the records' bytes. Names longer than 15 characters are cut; the reader
// looks them up by their lower-case form. Any thread, own data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/core/zfs_format.h"

struct ZfsRecord {
    std::string name;
    std::string bytes;
    uint32_t flags = 0;  // zfs::kFlagSkip hides the record
};

// The whole archive as bytes.
std::string ZFS_Build(const std::vector<ZfsRecord> &records);
// Writes it to a file; false when the file cannot be written.
bool ZFS_WriteFile(const char *path, const std::vector<ZfsRecord> &records);
