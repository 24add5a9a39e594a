/*
 * Checks the low-level file helpers: checksums over memory and files, the joining of base path and
 * file name, string copying, reading of packed values, and palette loading. The file-name
 * functions share state that belongs to the calling thread: Set_Path stores a base path, and
 * Make_File_Name writes its result into a buffer that the next call reuses. Tests that touch this
 * state therefore free it afterwards. Palette and file checksum tests write their input into a
 * temporary directory first.
 */
#include "util/act_palette.h"
#include "util/dp_crc32.h"
#include "util/fileio.h"
#include "util/mem_read.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// The array also holds a terminating zero, so the tests pass the length 9 and not its size.
const unsigned char CHECK_INPUT[] = "123456789";

TEST(Crc32, MatchesTheBzip2CheckValue)
{
    // This CRC-32 variant takes the high bit of each byte first. The reflected variant used by zip
    // gives 0xCBF43926 for the same nine digits, so the two cannot be exchanged.
    EXPECT_EQ(dp_crc32(CHECK_INPUT, 9), 0xFC891918u);
}

TEST(Crc32, EmptyOrNegativeLengthGivesZero)
{
    EXPECT_EQ(dp_crc32(CHECK_INPUT, 0), 0u);
    // The length is a signed int, so a negative one can arrive; it counts as empty input.
    EXPECT_EQ(dp_crc32(CHECK_INPUT, -5), 0u);
}

TEST(Crc32, FileChecksumCoversTheRestFromTheCurrentPosition)
{
    Temp_Dir dir;
    // Larger than one read block, so the blocks are chained.
    std::string text(20000, 'x');
    text.replace(0, 9, "123456789");
    for (size_t i = 9; i < text.size(); ++i)
        text[i] = static_cast<char>(i * 7);
    std::string name = dir.write("data.bin", text);
    FILE *file = fopen(name.c_str(), "rb");
    ASSERT_TRUE(file);
    EXPECT_EQ(dp_fil_crc32(file),
              dp_crc32(reinterpret_cast<const unsigned char *>(text.data()), int(text.size())));
    // The first call read to the end of the file, so the position has to be set again. Skipping 9
    // bytes leaves 19991, compared with the same tail in memory.
    fseek(file, 9, SEEK_SET);
    EXPECT_EQ(dp_fil_crc32(file),
              dp_crc32(reinterpret_cast<const unsigned char *>(text.data()) + 9, int(text.size()) - 9));
    fclose(file);
}

TEST(Crc32, FileChecksumAtTheEndIsThatOfNothing)
{
    Temp_Dir dir;
    FILE *file = fopen(dir.write("empty", "").c_str(), "rb");
    ASSERT_TRUE(file);
    // No byte read: the initial value with the final exclusive-or.
    EXPECT_EQ(dp_fil_crc32(file), 0u);
    fclose(file);
}

// Each test leaves the thread without buffers.
class FileNames : public ::testing::Test {
protected:
    // These tests run on one thread, so a base path left behind would be put in front of the next
    // test's names.
    void TearDown() override { Free_Path_And_Filename(); }
};

// Files on disk are lower case, whatever case the data names them in; the
// base folder is the machine's own (a build or home folder may have
// capitals) and is kept as it is.
TEST_F(FileNames, JoinsTheBasePathAndLowersOnlyTheName)
{
    Set_Path("/home/Ada/Build/Data/");
    // A folder inside the name is lowered along with it: "Meshes/" becomes "meshes/", while the
    // base before it keeps its capitals.
    EXPECT_STREQ(Make_File_Name("Meshes/GEAR01.MSH"), "/home/Ada/Build/Data/meshes/gear01.msh");
}

TEST_F(FileNames, ABaseFolderWithCapitalsOpensItsFiles)
{
    Temp_Dir dir;
    // On a file system that tells case apart, lowering the base as well would look for "build
    // data" and find nothing.
    const std::string base = dir.path() + "/Build Data/";
    dir.write("Build Data/gear01.msh", "mesh");
    Set_Path(base.c_str());
    FILE *file = fopen(Make_File_Name("GEAR01.MSH"), "rb");
    EXPECT_NE(file, nullptr) << Make_File_Name("GEAR01.MSH");
    if (file)
        fclose(file);
}

TEST_F(FileNames, WithoutABasePathTheNameStandsAlone)
{
    EXPECT_STREQ(Make_File_Name("ABC.TXT"), "abc.txt");
}

TEST_F(FileNames, TwoArgumentFormTakesTheGivenDirectory)
{
    Set_Path("base/");
    // The given directory replaces the thread's base path for this call, and keeps its case. A
    // null directory means no directory at all, not a return to the base path.
    EXPECT_STREQ(Make_File_Name("Other/", "X.BMP"), "Other/x.bmp");
    EXPECT_STREQ(Make_File_Name(nullptr, "X.BMP"), "x.bmp");
}

TEST_F(FileNames, ReturnsTheThreadBufferAndAcceptsItBack)
{
    Set_Path("Base/");
    char *first = Make_File_Name("Name");
    char *path;
    char *fileName;
    Get_Path_And_Filename(path, fileName);
    // Equal pointers: Get_Path_And_Filename hands out the thread's own buffer, not a copy, so the
    // text changes with the next Make_File_Name.
    EXPECT_EQ(first, fileName);
    EXPECT_STREQ(path, "Base/");
    // The buffer itself as the name: joined on the side, not overwritten.
    EXPECT_STREQ(first, "Base/name");
    // The whole second argument counts as the name, so the old base inside it is lowered:
    // "Base/name" becomes "base/name" behind "Dir/".
    EXPECT_STREQ(Make_File_Name("Dir/", first), "Dir/base/name");
}

TEST_F(FileNames, NullPathChangesNothing)
{
    Set_Path("keep/");
    Set_Path(nullptr);
    EXPECT_STREQ(Make_File_Name("a"), "keep/a");
}

TEST_F(FileNames, FreeLeavesTheThreadWithoutBuffers)
{
    Set_Path("p/");
    Make_File_Name("n");
    Free_Path_And_Filename();
    // Both pointers start out non-null, so the null results show that the call really wrote them.
    char *path = reinterpret_cast<char *>(1);
    char *fileName = reinterpret_cast<char *>(1);
    Get_Path_And_Filename(path, fileName);
    EXPECT_EQ(path, nullptr);
    EXPECT_EQ(fileName, nullptr);
    // After freeing, the next call sets up a new buffer by itself, and the base path is gone.
    EXPECT_STREQ(Make_File_Name("N"), "n");
}

TEST_F(FileNames, LongestAcceptedNamesAndTheLimit)
{
    std::string dir(100, 'd');
    std::string name(154, 'n');   // 254 characters together: accepted
    EXPECT_EQ(strlen(Make_File_Name(dir.c_str(), name.c_str())), 254u);
    std::string path(254, 'p');
    // The limit applies to path and name together: 254 + 0 characters is accepted just like 100 +
    // 154 above.
    Set_Path(path.c_str());
    EXPECT_STREQ(Make_File_Name(""), path.c_str());
}

using FileNamesDeathTest = FileNames;

TEST_F(FileNamesDeathTest, TooLongPathEndsTheProgram)
{
    std::string path(255, 'p');
    EXPECT_DEATH(Set_Path(path.c_str()), "strlen\\( path_name \\) < 255");
}

// Names come from data files: one that does not fit names no file, so the
// caller's open fails instead of the program ending.
TEST_F(FileNames, TooLongNameNamesNoFile)
{
    std::string dir(100, 'd');
    // 100 + 155 is 255, one over the limit. The result is an empty string and not null, so it can
    // go straight to an open call. The second case reaches 260 through the stored base path.
    std::string name(155, 'n');
    EXPECT_STREQ(Make_File_Name(dir.c_str(), name.c_str()), "");
    Set_Path(std::string(200, 'p').c_str());
    EXPECT_STREQ(Make_File_Name(std::string(60, 'n').c_str()), "");
}

// Each thread has its own base path and file-name buffer once the keys exist.
TEST(FileNamesThreads, EveryThreadKeepsItsOwnBuffers)
{
    // The keys must exist before the workers start, as they are what keeps the threads' buffers
    // apart.
    Initialize_TLS();
    Set_Path("Main/");
    const int threads = 8;
    std::vector<std::thread> workers;
    // Sized before the threads start, with one element per thread, so no two threads write the
    // same one. The results are read only after the joins.
    std::vector<int> failures(threads, 0);
    for (int t = 0; t < threads; ++t) {
        // The thread number is captured by value because the loop goes on changing t while the
        // worker runs.
        workers.emplace_back([t, &failures] {
            char path[32];
            snprintf(path, sizeof path, "Thread%d/", t);
            Set_Path(path);
            char expected[64];
            for (int i = 0; i < 2000; ++i) {
                snprintf(expected, sizeof expected, "Thread%d/file%d", t, i);
                char name[32];
                snprintf(name, sizeof name, "FILE%d", i);
                if (strcmp(Make_File_Name(name), expected) != 0)
                    ++failures[t];
            }
            Free_Path_And_Filename();
        });
    }
    // A thread that ends without freeing leaves nothing behind either (the
    // leak checker would say so).
    std::thread([] { Set_Path("Lazy/"); Make_File_Name("x"); }).join();
    for (std::thread &w : workers)
        w.join();
    for (int t = 0; t < threads; ++t)
        EXPECT_EQ(failures[t], 0) << "thread " << t;
    EXPECT_STREQ(Make_File_Name("Z"), "Main/z");
    // Comes last, when all workers have been joined and the main thread's name has been compared.
    Free_TLS();
}

TEST(CopyString, CopiesAndPassesNull)
{
    char *copy = CopyString("text");
    EXPECT_STREQ(copy, "text");
    // The copy belongs to the caller and was allocated as an array, hence delete[].
    delete[] copy;
    EXPECT_EQ(CopyString(nullptr), nullptr);
}

TEST(MemRead, ReadsLittleEndianValuesAtAnyAlignment)
{
    unsigned char bytes[1 + 4 + 4 + 8] = {0xEE};
    unsigned char *p = bytes + 1;   // deliberately misaligned
    const unsigned char intBytes[4] = {0xFE, 0xFF, 0xFF, 0xFF};   // -2
    memcpy(p, intBytes, 4);
    const unsigned char floatBytes[4] = {0x00, 0x00, 0xC0, 0x3F};   // 1.5f
    memcpy(p + 4, floatBytes, 4);
    // Read from the last byte down this is 0xC004000000000000: negative, 1.25 times 2, so -2.5.
    const unsigned char doubleBytes[8] = {0, 0, 0, 0, 0, 0, 0x04, 0xC0};   // -2.5
    memcpy(p + 8, doubleBytes, 8);
    char *cursor = reinterpret_cast<char *>(p);
    EXPECT_EQ(ReadInt(&cursor), -2);
    EXPECT_EQ(ReadFloat(&cursor), 1.5f);
    EXPECT_EQ(ReadDouble(&cursor), -2.5);
    // Each read moves the cursor by the size of its value: 4 + 4 + 8 = 16.
    EXPECT_EQ(cursor, reinterpret_cast<char *>(p + 16));
}

TEST(MemRead, ReadStringReturnsTheFirstAndMovesToTheSecond)
{
    char text[] = "first\0second";
    char *cursor = text;
    EXPECT_STREQ(ReadString(&cursor), "first");
    // Five letters and the terminating zero make 6, so the cursor stands on the second string.
    EXPECT_EQ(cursor, text + 6);
    EXPECT_STREQ(ReadString(&cursor), "second");
}

TEST(ActPalette, ReadsEntriesInReverseOrder)
{
    Temp_Dir dir;
    std::string bytes(768, '\0');
    for (int i = 0; i < 768; ++i)
        bytes[i] = static_cast<char>(i % 251);
    RGB palette[256];
    ASSERT_TRUE(Read_ACT_Palette(dir.write("p.act", bytes).c_str(), palette));
    for (int k = 0; k < 256; ++k) {
        // The file holds 256 entries of three bytes, 768 in all. Entry 0 comes from bytes 765 to
        // 767 and entry 255 from bytes 0 to 2.
        int at = 3 * (255 - k);
        EXPECT_EQ(palette[k].red, static_cast<uint8_t>(bytes[at]));
        EXPECT_EQ(palette[k].green, static_cast<uint8_t>(bytes[at + 1]));
        EXPECT_EQ(palette[k].blue, static_cast<uint8_t>(bytes[at + 2]));
    }
}

TEST(ActPalette, RefusesOtherSizesAndMissingFiles)
{
    Temp_Dir dir;
    RGB palette[256];
    // The files are filled with 1, so a palette still holding 0x5A shows that a refused read wrote
    // nothing to the checked channel.
    memset(palette, 0x5A, sizeof palette);
    for (size_t size : {0u, 767u, 769u}) {
        EXPECT_FALSE(Read_ACT_Palette(dir.write("p.act", std::string(size, '\1')).c_str(), palette))
            << size;
    }
    EXPECT_FALSE(Read_ACT_Palette(dir.file("missing.act").c_str(), palette));
    for (const RGB &entry : palette)
        ASSERT_EQ(entry.red, 0x5A);
}

} // namespace
