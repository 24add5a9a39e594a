/*
 * Checks how a memory map picks a file format from a name, extracts extensions and loads whole
 * files. Formats and file contents are handed out by the map and given back to it through the
 * matching release call.
 */
#include "common/core/ovu_memmap.h"

#include <gtest/gtest.h>

#include <string>

#include "common/core/ovu_imageformat.h"
#include "common/core/ovu_movieformat.h"
#include "tests/support/temp_dir.h"

TEST(OvuMemMap, FormatByTheFirstThreeCharactersOfTheLastExtension)
{
    ovu_MemMap map;
    const struct {
        const char *name;
        bool tga, bmp, movie;
    } cases[] = {
        {"a.tga", true, false, false},  {"B.TGA", true, false, false},     {"c.Bmp", false, true, false},
        {"d.tgax", true, false, false}, {"e.bmp.tga", true, false, false}, {"f.tg", false, false, false},
        {"noext", false, false, false}, {"g.png", false, false, false},    {"dir.d/h", false, false, false},
        {"i.mpg", false, false, true},  {"j.MPGx", false, false, true},    {"k.AVI", false, false, true},
    };
    for (const auto &c : cases) {
        ovu_FileFormat *f = map.GetFileFormat(c.name);
        // A dynamic_cast of null gives null, so names without a known format pass through the same
        // three checks.
        EXPECT_EQ(dynamic_cast<ovu_TgaImageFormat *>(f) != nullptr, c.tga) << c.name;
        EXPECT_EQ(dynamic_cast<ovu_BmpImageFormat *>(f) != nullptr, c.bmp) << c.name;
        EXPECT_EQ(dynamic_cast<ovu_MpegMovieFormat *>(f) != nullptr, c.movie) << c.name;
        map.ReleaseFileFormat(f);
    }
    map.ReleaseFileFormat(nullptr);
    EXPECT_EQ(map.GetFileFormat(nullptr), nullptr);
}

TEST(OvuMemMap, FileExtension)
{
    char out[8];
    EXPECT_EQ(tech_MemMap::GetFileExtension("a.b.wav", out, sizeof out), 1);
    EXPECT_STREQ(out, "wav");
    EXPECT_EQ(tech_MemMap::GetFileExtension("nodot", out, sizeof out), 0);
    EXPECT_EQ(tech_MemMap::GetFileExtension(nullptr, out, sizeof out), 0);
    // The buffer of 8 holds 7 characters and the terminator. A longer extension is cut to
    // "abcdefg" and still reported as found.
    EXPECT_EQ(tech_MemMap::GetFileExtension("x.abcdefghij", out, sizeof out), 1);
    EXPECT_STREQ(out, "abcdefg");
}

TEST(OvuMemMap, WholeFilesEmptyFilesAndMissingOnes)
{
    Temp_Dir dir;
    ovu_MemMap map;
    unsigned long size = 99;
    // The explicit length keeps the zero byte inside the data, which shows that the size comes
    // from the file and not from a terminator.
    std::string path = dir.write("data.bin", std::string("ab\0cd", 5));
    unsigned char *bits = map.GetFileBits(const_cast<char *>(path.c_str()), &size);
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(bits), 5), std::string("ab\0cd", 5));
    // The release also sets the caller's pointer to null.
    map.ReleaseFileBits(bits);
    EXPECT_EQ(bits, nullptr);

    path = dir.write("empty.bin", "");
    bits = map.GetFileBits(const_cast<char *>(path.c_str()), &size);
    // An empty file still gives a non-null pointer with size 0, so null is left to mean failure.
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(size, 0u);
    map.ReleaseFileBits(bits);

    // Set to a wrong value again to show that a failed load resets the size to 0.
    size = 99;
    EXPECT_EQ(map.GetFileBits(const_cast<char *>(dir.file("none").c_str()), &size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(map.GetFileBits(const_cast<char *>(dir.path().c_str()), &size), nullptr);   // a folder
}
