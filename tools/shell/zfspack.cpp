// zfspack: packs files into a ZFS3 archive that the front end's archive
// reader opens. Each file is stored under its base name (at most 15
// characters are kept; the reader looks names up in lower case).
//
//   zfspack out.zfs file...
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/core/zfs_writer.h"

namespace {

bool ReadWhole(const char *path, std::string *out)
{
    FILE *file = std::fopen(path, "rb");
    if (!file)
        return false;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        out->append(buffer, n);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s out.zfs file...\n", argv[0]);
        return 2;
    }
    std::vector<ZfsRecord> records;
    for (int i = 2; i < argc; ++i) {
        ZfsRecord record;
        const char *slash = std::strrchr(argv[i], '/');
        record.name = slash ? slash + 1 : argv[i];
        if (record.name.empty() || !ReadWhole(argv[i], &record.bytes)) {
            std::fprintf(stderr, "%s: cannot read \"%s\"\n", argv[0], argv[i]);
            return 1;
        }
        records.push_back(record);
    }
    if (!ZFS_WriteFile(argv[1], records)) {
        std::fprintf(stderr, "%s: cannot write \"%s\"\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
