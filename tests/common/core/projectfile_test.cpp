/*
 * Checks that ProjectFile serves records by name from archives and directories, with the source
 * added first winning. Archive tests build bytes with the ZFS writer, sometimes damage them, and
 * run once with the archive read as a stream and once mapped; both forms must behave alike. Names
 * are compared in lower case and cut to 15 characters. Bytes from getData go back through
 * freeData, which leaves mapped ones in place. getMessage holds the text of the latest failure, so
 * tests read it before the next one.
 */
#include "common/core/projectfile.h"
#include "common/core/zfs_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

std::string Fetch(ProjectFile &pf, const char *name)
{
    long length = -1;
    void *data = pf.getData(name, &length);
    if (!data) {
        EXPECT_EQ(length, 0);
        return "<none>";
    }
    std::string bytes(static_cast<const char *>(data), static_cast<std::size_t>(length));
    pf.freeData(data);
    return bytes;
}

class ProjectFileTest : public ::testing::TestWithParam<int> {  // 0 stream, 1 mapped
protected:
    std::string Archive(const char *file, const std::vector<ZfsRecord> &records)
    {
        const std::string path = dir.file(file);
        EXPECT_TRUE(ZFS_WriteFile(path.c_str(), records));
        return path;
    }
    std::string WriteBytes(const char *file, const std::string &bytes) { return dir.write(file, bytes); }
    int map() const { return GetParam(); }

    // Declared before pf, so pf is destroyed first and lets go of its sources while the directory
    // object still exists.
    Temp_Dir dir;
    ProjectFile pf;
};

TEST_P(ProjectFileTest, RecordsAreFoundWithoutRegardToCase)
{
    const std::string path = Archive("a.zfs", {{"MixedCase.rim", "one"},
                                               {"averyveryverylongname", "long"},
                                               {"empty", ""}});
    ASSERT_EQ(pf.addPath(path.c_str(), map()), 1) << pf.getMessage();
    EXPECT_EQ(pf.getSourceKind(0), map() ? ProjectFile::kMapped : ProjectFile::kStream);
    EXPECT_EQ(Fetch(pf, "mixedcase.rim"), "one");
    EXPECT_EQ(Fetch(pf, "MIXEDCASE.RIM"), "one");
    // 20 characters: found by the first 15.
    EXPECT_EQ(Fetch(pf, "averyveryverylo_ignored"), "long");
    EXPECT_TRUE(pf.exists("AveryVeryVeryLo"));
    // An empty record is found: getData returns a non-null pointer with length 0.
    EXPECT_EQ(Fetch(pf, "empty"), "");
    EXPECT_EQ(Fetch(pf, "missing"), "<none>");
    EXPECT_STREQ(pf.getMessage(), "Couldn't find record \"missing\"");
}

TEST_P(ProjectFileTest, EarlierSourceWinsAndSkippedEntriesAreInvisible)
{
    const std::string first = Archive("first.zfs", {{"shared", "first"}, {"hidden", "x", zfs::kFlagSkip},
                                                    {"after", "after"}});
    const std::string second = Archive("second.zfs", {{"SHARED", "second"}, {"hidden", "second hidden"}});
    ASSERT_EQ(pf.addPath(first.c_str(), map()), 1);
    ASSERT_EQ(pf.addPath(second.c_str(), map()), 1);
    EXPECT_EQ(Fetch(pf, "shared"), "first");
    EXPECT_EQ(Fetch(pf, "after"), "after");  // read on past the skipped entry
    EXPECT_EQ(Fetch(pf, "hidden"), "second hidden");
    // Counts distinct visible names: "shared" and "after" from the first archive, "hidden" from
    // the second. "SHARED" adds nothing because it is the same name in another case, and the
    // skipped entry is left out.
    EXPECT_EQ(pf.getEntryCount(), 3);
}

TEST_P(ProjectFileTest, EmptyNameEndsTheTable)
{
    const std::string path = Archive("t.zfs", {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"", "4"}, {"e", "5"}});
    ASSERT_EQ(pf.addPath(path.c_str(), map()), 1);
    // Reading stops at the empty name, so a, b and c count and "e" behind it is not reached.
    EXPECT_EQ(pf.getEntryCount(), 3);
    EXPECT_FALSE(pf.exists("e"));
}

TEST_P(ProjectFileTest, ManyRecordsSpanChainedTables)
{
    // A table holds 100 entries, the 0x64 in the header bytes checked further down, so 250 records
    // fill two tables and half of a third. "rec249" is reached only by following the chain to its
    // end.
    std::vector<ZfsRecord> records;
    for (int i = 0; i < 250; ++i)
        records.push_back({"rec" + std::to_string(i), "bytes" + std::to_string(i)});
    const std::string path = Archive("many.zfs", records);
    ASSERT_EQ(pf.addPath(path.c_str(), map()), 1);
    EXPECT_EQ(pf.getEntryCount(), 250);
    EXPECT_EQ(Fetch(pf, "rec0"), "bytes0");
    EXPECT_EQ(Fetch(pf, "REC249"), "bytes249");
}

// Malformed archives: each fails its addition with the given message.
struct Damage {
    const char *what;
    std::size_t at;         // byte to overwrite in a two-record archive
    uint32_t value;
    const char *message;    // printf format with the path
};

TEST_P(ProjectFileTest, MalformedArchivesFailCleanly)
{
    const std::size_t table = zfs::kHeaderSize;
    // Header fields sit at fixed offsets: magic 0, version 4, name length 8, entries per table 12,
    // entry count 16, first table 24. A table begins with the offset of the next one, so writing
    // its own offset there makes a chain without end unless the reader notices. The last case
    // counts 1 entry where the archive holds 2.
    const Damage cases[] = {
        {"magic", 0, 0x12345678, "Invalid header in file \"%s\""},
        {"version", 4, 2, "Invalid header in file \"%s\""},
        {"name length", 8, 15, "Invalid header in file \"%s\""},
        {"table entries", 12, 99, "Invalid header in file \"%s\""},
        {"first table past end", 24, 0x7FFFFFF0, "File \"%s\" is corrupt"},
        {"table chain loops", table, static_cast<uint32_t>(table), "File \"%s\" is corrupt"},
        {"more entries than counted", 16, 1, "File \"%s\" is corrupt"},
    };
    for (const Damage &d : cases) {
        // Built afresh for each case, so one damaged field is tested at a time.
        std::string bytes = ZFS_Build({{"one", "1"}, {"two", "2"}});
        zfs::PutU32(reinterpret_cast<uint8_t *>(&bytes[d.at]), d.value);
        const std::string path = WriteBytes("bad.zfs", bytes);
        ProjectFile set;
        EXPECT_EQ(set.addPath(path.c_str(), map()), 0) << d.what;
        char expected[600];
        std::snprintf(expected, sizeof expected, d.message, path.c_str());
        EXPECT_STREQ(set.getMessage(), expected) << d.what;
        // A rejected archive must not leave behind the records read before the damage was found.
        EXPECT_FALSE(set.exists("one")) << d.what;
    }
}

TEST_P(ProjectFileTest, TruncatedArchivesFail)
{
    const std::string whole = ZFS_Build({{"one", "1"}});
    const std::string header = WriteBytes("short.zfs", whole.substr(0, 20));
    EXPECT_EQ(pf.addPath(header.c_str(), map()), 0);
    // 100 bytes are enough for the header but end inside the first table, so this fails later in
    // the load than the 20-byte piece, which cuts the header itself.
    const std::string tables = WriteBytes("cut.zfs", whole.substr(0, 100));
    EXPECT_EQ(pf.addPath(tables.c_str(), map()), 0);
    EXPECT_EQ(pf.getEntryCount(), 0);
    // A failed addition keeps its slot.
    EXPECT_EQ(pf.getSourceCount(), 2);
}

TEST_P(ProjectFileTest, RecordOutsideTheFileIsNotRead)
{
    std::string bytes = ZFS_Build({{"one", "1"}, {"two", "22"}});
    // Entry 1's size, then entry 0's offset, pointed past the end.
    zfs::PutU32(reinterpret_cast<uint8_t *>(&bytes[zfs::kHeaderSize + 4 + zfs::kEntrySize + 24]), 0xFFFFFFF0u);
    // An entry starts after the header, the 4-byte link and the entries before it, with its offset
    // field at 16 and its size at 24. The huge value also tests the arithmetic: in 32 bits an
    // offset of 0x1000 plus a size of 0xFFFFFFF0 wraps to 0xFF0, which could pass a plain bounds
    // check.
    zfs::PutU32(reinterpret_cast<uint8_t *>(&bytes[zfs::kHeaderSize + 4 + 16]), 0xFFFFFFF0u);
    const std::string path = WriteBytes("r.zfs", bytes);
    // Adding succeeds because record ranges are checked when a record is fetched, not when the
    // tables are read.
    ASSERT_EQ(pf.addPath(path.c_str(), map()), 1);
    EXPECT_EQ(Fetch(pf, "two"), "<none>");
    EXPECT_EQ(std::string(pf.getMessage()), "Could not read record \"two\" from \"" + path + "\"");
    EXPECT_EQ(Fetch(pf, "one"), "<none>");
}

INSTANTIATE_TEST_SUITE_P(Forms, ProjectFileTest, ::testing::Values(0, 1));

TEST(ProjectFile, ArchiveOrDirectoryByExtension)
{
    Temp_Dir dir;
    // The extension is matched without regard to case and must end the name: ".ZFS" and ".zFs" are
    // archives, while "notarch.zfs.d" and "short.zf" are directories. For a directory the map
    // argument makes no difference.
    ZFS_WriteFile(dir.file("upper.ZFS").c_str(), {{"u", "U"}});
    ZFS_WriteFile(dir.file("mixed.zFs").c_str(), {{"m", "M"}});
    dir.write("notarch.zfs.d/inside.txt", "in");
    dir.write("short.zf/zfile", "zf");
    ProjectFile pf;
    EXPECT_EQ(pf.addPath(dir.file("upper.ZFS").c_str(), 0), 1);
    EXPECT_EQ(pf.addPath(dir.file("mixed.zFs").c_str(), 1), 1);
    EXPECT_EQ(pf.addPath(dir.file("notarch.zfs.d").c_str(), 0), 1);
    EXPECT_EQ(pf.addPath(dir.file("short.zf").c_str(), 1), 1);
    const int kinds[] = {ProjectFile::kStream, ProjectFile::kMapped, ProjectFile::kDirectory, ProjectFile::kDirectory};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pf.getSourceKind(i), kinds[i]) << i;
    EXPECT_EQ(Fetch(pf, "u"), "U");
    EXPECT_EQ(Fetch(pf, "inside.txt"), "in");
    EXPECT_EQ(Fetch(pf, "zfile"), "zf");
}

TEST(ProjectFile, DirectoryFilesUnderCutLowerCaseNames)
{
    Temp_Dir dir;
    dir.write("d/.hidden", "no");
    dir.write("d/plain.tga", "plain");
    // Stored under the cut lower-case name, and fetched by opening that name.
    dir.write("d/LongNameOfAFile.tga", "upper file");
    // Both names reduce to the key longnameofafile, 15 letters long, so they share an entry. This
    // file's real name equals the key, so its bytes are the ones returned.
    dir.write("d/longnameofafile", "cut file");
    ProjectFile pf;
    ASSERT_EQ(pf.addPath(dir.file("d").c_str(), 0), 1);
    EXPECT_FALSE(pf.exists(".hidden"));
    EXPECT_TRUE(pf.exists("LONGNAMEOFAFILE.TGA"));
    EXPECT_EQ(Fetch(pf, "LongNameOfAFile.tga"), "cut file");
    EXPECT_EQ(Fetch(pf, "plain.tga"), "plain");
    // Directory bytes are a heap block that freeData releases.
    long length = 0;
    void *data = pf.getData("plain.tga", &length);
    ASSERT_NE(data, nullptr);
    pf.freeData(data);
}

TEST(ProjectFile, MappedBytesPointIntoTheMapping)
{
    Temp_Dir dir;
    ZFS_WriteFile(dir.file("m.zfs").c_str(), {{"a", "abc"}});
    ProjectFile pf;
    ASSERT_EQ(pf.addPath(dir.file("m.zfs").c_str(), 1), 1);
    long length = 0;
    void *first = pf.getData("a", &length);
    void *again = pf.getData("a", &length);
    EXPECT_EQ(first, again);  // no copy
    pf.freeData(first);       // left alone: still readable
    // The length is given because mapped record bytes carry no terminator of their own.
    EXPECT_EQ(std::string(static_cast<char *>(again), 3), "abc");
}

TEST(ProjectFile, EmptyOrMissingDirectoryGivesTheSlotBack)
{
    Temp_Dir dir;
    dir.write("empty/.only_hidden", "x");
    ProjectFile pf;
    // A directory with nothing to offer still counts as a successful addition, but it takes up no
    // slot, unlike a truncated archive.
    EXPECT_EQ(pf.addPath(dir.file("empty").c_str(), 0), 1);
    EXPECT_EQ(pf.getSourceCount(), 0);
    EXPECT_EQ(pf.addPath(dir.file("nowhere").c_str(), 0), 1);
    EXPECT_EQ(pf.getSourceCount(), 0);
    EXPECT_EQ(std::string(pf.getMessage()), "Couldn't find \"" + dir.file("nowhere") + "/*\"");
}

TEST(ProjectFile, OpenFailuresAndTooManyPaths)
{
    Temp_Dir dir;
    ProjectFile pf;
    const std::string missing = dir.file("missing.zfs");
    for (int map : {0, 1}) {
        EXPECT_EQ(pf.addPath(missing.c_str(), map), 0);
        EXPECT_EQ(std::string(pf.getMessage()), "Could not open file \"" + missing + "\"");
    }
    // Without the archive extension this is taken as a directory, and a path of 300 characters is
    // refused.
    EXPECT_EQ(pf.addPath(std::string(300, 'd').c_str(), 0), 0);
    ZFS_WriteFile(dir.file("x.zfs").c_str(), {{"x", "x"}});
    // The failed additions above must not have used slots, or this loop would run out before
    // kMaxSources. Alternating the map argument shows that streams and mappings count towards the
    // same limit.
    for (int i = 0; i < ProjectFile::kMaxSources; ++i)
        ASSERT_EQ(pf.addPath(dir.file("x.zfs").c_str(), i % 2), 1) << i;
    EXPECT_EQ(pf.addPath(dir.file("x.zfs").c_str(), 0), 0);
    EXPECT_EQ(std::string(pf.getMessage()), "Couldn't add \"" + dir.file("x.zfs") + "\", too many paths");
}

TEST(ProjectFile, HelpersAndHeaderCheck)
{
    char out[16];
    // The 20 letters are cut to 15, which with the terminator fill the 16 bytes of out exactly.
    EXPECT_STREQ(strcasecpy(out, "ABCDEFGHIJKLMNOPQRST"), "abcdefghijklmno");
    PFEntry a{}, b{};
    strcasecpy(a.name, "Alpha");
    std::snprintf(b.name, sizeof b.name, "ALPHA");
    EXPECT_EQ(PFEntry_compare(&a, &b), 0);
    std::snprintf(b.name, sizeof b.name, "beta");
    EXPECT_LT(PFEntry_compare(&a, &b), 0);
    ZFS_FHEADER h{zfs::kMagic, 1, 16, 100, 0, 0, 28};
    EXPECT_TRUE(verify_ZFS_header(&h));
    EXPECT_FALSE(verify_ZFS_header(nullptr));
    // The header's bytes as the format gives them.
    const std::string archive = ZFS_Build({});
    // The length of 16 is needed because the literal contains zero bytes. After the magic come
    // version 1, name length 16 and 100 entries per table, each as four bytes with the lowest
    // first.
    EXPECT_EQ(archive.substr(0, 16), std::string("ZFS3\1\0\0\0\x10\0\0\0\x64\0\0\0", 16));
    // Even an archive without records carries one complete table.
    EXPECT_EQ(archive.size(), zfs::kHeaderSize + zfs::kTableSize);
}

}  // namespace
