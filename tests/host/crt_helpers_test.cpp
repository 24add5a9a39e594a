/*
 * Checks the path, string, number and file-length helpers with Windows names against fixed
 * results. Splitting and number conversion walk tables whose failures print the input; the other
 * tests call the helpers directly, including with overlong, null and invalid arguments.
 */
#include "host/crt_helpers.h"
#include "tests/support/temp_dir.h"

#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

struct Split_Case {
    const char *path, *dir, *fname, *ext;
};

TEST(CrtHelpers, SplitPathParts)
{
    // Only the last dot after the last separator starts the extension: "gear.tar.gz" gives ".gz",
    // "dir.d/file" gives none. A backslash separates too.
    const Split_Case cases[] = {
        {"data/meshes/gear.x", "data/meshes/", "gear", ".x"},
        {"gear.tar.gz", "", "gear.tar", ".gz"},
        {"/abs/noext", "/abs/", "noext", ""},
        {"maps\\world1.wld", "maps\\", "world1", ".wld"},
        {"dir.d/file", "dir.d/", "file", ""},
        {"", "", "", ""},
    };
    for (const Split_Case &c : cases) {
        // The drive starts as "x" so that the empty result below proves it was written.
        char drive[_MAX_DRIVE] = "x", dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
        _splitpath(c.path, drive, dir, fname, ext);
        EXPECT_STREQ(drive, "") << c.path;
        EXPECT_STREQ(dir, c.dir) << c.path;
        EXPECT_STREQ(fname, c.fname) << c.path;
        EXPECT_STREQ(ext, c.ext) << c.path;
    }
}

TEST(CrtHelpers, SplitPathCutsLongPartsAndTakesNullOutputs)
{
    std::string longName(1000, 'a');
    char fname[_MAX_FNAME];
    _splitpath(longName.c_str(), nullptr, nullptr, fname, nullptr);
    // An overlong name is cut, keeping the last byte for the terminator.
    EXPECT_EQ(strlen(fname), size_t(_MAX_FNAME - 1));
}

TEST(CrtHelpers, MakePathJoinsWithSeparators)
{
    char path[_MAX_PATH];
    // The slash and the dot are added only where missing, so this call and the next differ in
    // both.
    _makepath(path, nullptr, "save/pilot", "game1", "sgm");
    EXPECT_STREQ(path, "save/pilot/game1.sgm");
    _makepath(path, "", "save/", "game1", ".sgm");
    EXPECT_STREQ(path, "save/game1.sgm");
    _makepath(path, nullptr, nullptr, "plain", nullptr);
    EXPECT_STREQ(path, "plain");
    std::string longDir(400, 'd');
    _makepath(path, nullptr, longDir.c_str(), "f", "x");
    EXPECT_EQ(strlen(path), size_t(_MAX_PATH - 1));
}

TEST(CrtHelpers, CaseAndComparison)
{
    char s[] = "Gear_01.X";
    EXPECT_STREQ(strupr(s), "GEAR_01.X");
    EXPECT_STREQ(strlwr(s), "gear_01.x");
    EXPECT_EQ(stricmp("Mesh", "mESH"), 0);
    EXPECT_LT(stricmp("abc", "ABD"), 0);
    EXPECT_EQ(strnicmp("TEXTURE1", "texture2", 7), 0);
    // The first seven characters match without case; the eighth, '1' against '2', does not.
    EXPECT_NE(strnicmp("TEXTURE1", "texture2", 8), 0);
    EXPECT_EQ(lstrcmp("a", "a"), 0);
    // The exact values -1 and 1 are required, not just the sign.
    EXPECT_EQ(lstrcmp("a", "b"), -1);
    EXPECT_EQ(lstrcmp("b", "a"), 1);
}

struct Itoa_Case {
    int value, radix;
    const char *text;
};

TEST(CrtHelpers, ItoaRadixes)
{
    // A minus sign belongs to radix 10; in radix 16, -1 shows its 32-bit pattern, "ffffffff".
    const Itoa_Case cases[] = {
        {0, 10, "0"},         {-42, 10, "-42"},     {2147483647, 10, "2147483647"},
        {-2147483647 - 1, 10, "-2147483648"},       {255, 16, "ff"},
        {-1, 16, "ffffffff"}, {5, 2, "101"},        {35, 36, "z"},
    };
    for (const Itoa_Case &c : cases) {
        char out[40];
        EXPECT_STREQ(itoa(c.value, out, c.radix), c.text) << c.value << " radix " << c.radix;
    }
}

TEST(CrtHelpers, FileLength)
{
    Temp_Dir dir;
    std::string name = dir.write("f.bin", std::string(1234, 'x'));
    FILE *f = fopen(name.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(_filelength(_fileno(f)), 1234);
    fclose(f);
    // An invalid descriptor gives -1 rather than a length.
    EXPECT_EQ(_filelength(-1), -1);
}

}  // namespace
