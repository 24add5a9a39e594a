/*
 * Checks the LZB decompressor at two levels. The decode tests pass it single hand-made blocks,
 * sound and damaged, and compare the bytes it writes. The LzbFiles tests run LZBDecompress on real
 * files in temporary folders: it changes the given name to that of the compressed file, falls back
 * to a gzip file when there is none, fills the caller's buffer and leaves a decompressed copy in
 * terrain/test.lzb. The packed input comes from Test_Encoder or zlib, so results are compared with
 * the data that went in.
 */
#include "util/lzb_decompress.h"

#include "host/mt7_log.h"
#include "tests/support/lzb_encoder.h"
#include "tests/support/temp_dir.h"
#include "util/vesk_paths.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Puts the three-byte header before a body: the kind, then the length with its low byte first. The
// length counts the header too, so a body of 10 bytes gives 13, stored as 0x0D 0x00. It has 16
// bits, which limits a body to 65532 bytes.
Bytes block(int kind, const Bytes &body)
{
    int length = int(body.size()) + 3;
    Bytes out = {uint8_t(kind), uint8_t(length & 0xFF), uint8_t(length >> 8)};
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Decodes one block into a buffer of `room` bytes; the result's size is
// decode's answer.
Bytes decode_block(const Bytes &data, int room = 70000)
{
    // One byte more than decode is told about; it must keep its 0xCD.
    Bytes out(room + 1, 0xCD);
    int count = decode(reinterpret_cast<const char *>(data.data()), int(data.size()),
                       reinterpret_cast<char *>(out.data()), room);
    EXPECT_EQ(out[room], 0xCD) << "wrote past the buffer";
    out.resize(count);
    return out;
}

TEST(LzbDecode, StoredBlockYieldsItsBody)
{
    Bytes body = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(decode_block(block(LZB_STORED, body)), body);
    EXPECT_EQ(decode_block(block(LZB_STORED, {})), Bytes{});
}

struct Code_Case {
    const char *what;
    Bytes body;
    Bytes expected;
};

TEST(LzbDecode, EveryCodeClass)
{
    Bytes longLiteral(65, 0);
    for (int i = 0; i < 65; ++i)
        longLiteral[i] = uint8_t(i);
    Bytes longLiteralBody = {0x50, 0x00};
    longLiteralBody.insert(longLiteralBody.end(), longLiteral.begin(), longLiteral.end());
    // Lengths are stored less their minimum. The fill 0x40 stands for 3 and 0x4F for 15 + 3 = 18;
    // the long fill 0x58 0x00 stands for 19 and 0x5F 0xFF for 2047 + 19 = 2066. A match may
    // overlap its own output: after one 'x', three bytes copied from one back give four in all,
    // and after "ab", four bytes from two back give "ababab".
    const Code_Case cases[] = {
        {"literal", {0x02, 'a', 'b', 'c'}, {'a', 'b', 'c'}},
        {"short match repeats the last byte", {0x00, 'x', 0x80, 0x00}, {'x', 'x', 'x', 'x'}},
        {"short fill 3", {0x40, 'v'}, Bytes(3, 'v')},
        {"short fill 18", {0x4F, 'v'}, Bytes(18, 'v')},
        {"long fill 19", {0x58, 0x00, 'f'}, Bytes(19, 'f')},
        {"long fill 2066", {0x5F, 0xFF, 'f'}, Bytes(2066, 'f')},
        {"long literal 65", longLiteralBody, longLiteral},
        {"long match", {0x01, 'a', 'b', 0x60, 0x01, 0x00}, {'a', 'b', 'a', 'b', 'a', 'b'}},
        {"short match length 18", {0x00, 'q', 0xF8, 0x00}, Bytes(19, 'q')},
    };
    for (const Code_Case &c : cases)
        EXPECT_EQ(decode_block(block(LZB_COMPRESSED, c.body)), c.expected) << c.what;
}

TEST(LzbDecode, UnknownKindWritesNothing)
{
    EXPECT_EQ(decode_block(block(2, {1, 2, 3})), Bytes{});
}

TEST(LzbDecode, MalformedBlocksGiveZeroAndStayInBounds)
{
    // Bodies that break off inside a code, or point before the first output byte. In the last case
    // 'x' has already been written, yet the answer must be 0 and not 1.
    const Code_Case cases[] = {
        {"literal cut short", {0x05, 'a'}, {}},
        {"fill without value", {0x40}, {}},
        {"long literal without length", {0x50}, {}},
        {"long literal cut short", {0x50, 0x10, 'a'}, {}},
        {"long fill without value", {0x58, 0x00}, {}},
        {"long match cut short", {0x60, 0x00}, {}},
        {"short match without distance", {0x80}, {}},
        {"match before any output", {0x80, 0x00}, {}},
        {"match reaching too far back", {0x00, 'x', 0x80, 0x01}, {}},
    };
    for (const Code_Case &c : cases)
        EXPECT_EQ(decode_block(block(LZB_COMPRESSED, c.body)).size(), 0u) << c.what;

    Bytes stored = block(LZB_STORED, {1, 2, 3});
    // Header claims more than is there; header alone cut; length below 3.
    EXPECT_EQ(decode(reinterpret_cast<const char *>(stored.data()), 5, nullptr, 0), 0);
    Bytes cut(stored.begin(), stored.end() - 1);
    EXPECT_EQ(decode_block(cut).size(), 0u);
    EXPECT_EQ(decode_block(Bytes{0, 2, 0}).size(), 0u);
    // This header claims 65535 bytes while only its own three are there.
    EXPECT_EQ(decode_block(Bytes{0, 0xFF, 0xFF}).size(), 0u);
    EXPECT_EQ(decode_block(Bytes{0, 3}).size(), 0u);
}

TEST(LzbDecode, OutputThatDoesNotFitIsRefused)
{
    // The fill makes 2066 bytes: with room for 2065 it is refused whole instead of being cut, and
    // with exactly 2066 it succeeds.
    EXPECT_EQ(decode_block(block(LZB_COMPRESSED, {0x5F, 0xFF, 'f'}), 2065).size(), 0u);
    EXPECT_EQ(decode_block(block(LZB_STORED, Bytes(10, 1)), 9).size(), 0u);
    // One literal and a match of three need four bytes, one more than there is room for.
    EXPECT_EQ(decode_block(block(LZB_COMPRESSED, {0x00, 'x', 0x80, 0x00}), 3).size(), 0u);
    EXPECT_EQ(decode_block(block(LZB_COMPRESSED, {0x5F, 0xFF, 'f'}), 2066).size(), 2066u);
}

// Terrain-like data: smooth heights with flat stretches and repeats.
Bytes terrain_data(size_t size)
{
    // A fixed seed gives the same data on every run.
    std::mt19937 random(11);
    Bytes data(size);
    int height = 100;
    for (size_t i = 0; i < size; ++i) {
        // Runs of 40 zeros suit the fill codes, and stretches repeated from about 8192 bytes back
        // suit far matches. The test i > 9000 keeps that index from going below zero. The rest is
        // a walk in steps of -2 to 2.
        if (i % 997 < 40)
            data[i] = 0;
        else if (i > 9000 && i % 3001 < 300)
            data[i] = data[i - 8192 + (i % 7)];
        else
            data[i] = uint8_t(height += int(random() % 5) - 2);
    }
    return data;
}

class LzbFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the paths are initialised, so that the preference folder is looked up under
        // the temporary home.
        setenv("HOME", home_.path().c_str(), 1);
        vesk_setgamename("mt7test");
        vesk_initpaths("mt7test");
        // The decompressed copy goes into this folder, and the tests that remove it show that
        // decompression does not succeed without it.
        mkdir((std::string(vesk_getprefpath()) + "/terrain").c_str(), 0700);
        // Names are given relative to the data folder, as the game does.
        ASSERT_TRUE(getcwd(saved_dir_, sizeof saved_dir_));
        ASSERT_EQ(chdir(data_.path().c_str()), 0);
    }
    // The working directory belongs to the whole process, and the data folder goes away with the
    // fixture.
    void TearDown() override { EXPECT_EQ(chdir(saved_dir_), 0); }

    std::string copy_file() const { return Read_File(std::string(vesk_getprefpath()) + "/terrain/test.lzb"); }

    void write(const std::string &name, const Bytes &bytes)
    {
        data_.write(name, std::string(bytes.begin(), bytes.end()));
    }

    // Passes the name in a writable, terminated buffer, because LZBDecompress changes it in place;
    // last_name_ keeps the result for the tests to check.
    int lzb(const std::string &name, Bytes &out)
    {
        std::string file = name;
        std::vector<char> buffer(file.begin(), file.end());
        buffer.push_back('\0');
        int count = LZBDecompress(buffer.data(), reinterpret_cast<char *>(out.data()), int(out.size()));
        last_name_ = buffer.data();
        return count;
    }

    Temp_Dir home_;
    Temp_Dir data_;
    std::string last_name_;
    char saved_dir_[4096];
};

TEST_F(LzbFiles, DecompressesEveryBlockAndLeavesACopy)
{
    Bytes data = terrain_data(200000);
    Bytes packed = Test_Encoder().encode(data);
    // Makes sure the encoder really packed the data, so that the test does not run on stored
    // blocks alone.
    ASSERT_LT(packed.size(), data.size());
    write("zone.lz~", packed);
    Bytes out(data.size());
    // Asked for ZONE.LZB, it must open zone.lz~: the name is lower-cased and its last letter
    // becomes a tilde.
    ASSERT_EQ(lzb("ZONE.LZB", out), int(data.size()));
    EXPECT_EQ(out, data);
    EXPECT_EQ(copy_file(), std::string(data.begin(), data.end()));
    EXPECT_EQ(last_name_, "zone.lz~");
}

// Only the file's name is lower-cased: a folder with capitals on the way
// (a terrain folder given in full) is the machine's and keeps them.
TEST_F(LzbFiles, AFolderWithCapitalsKeepsThem)
{
    Bytes data = terrain_data(1000);
    write("Terrains/zone.lz~", Test_Encoder().encode(data));
    Bytes out(data.size());
    ASSERT_EQ(lzb(data_.path() + "/Terrains/ZONE.LZB", out), int(data.size()));
    EXPECT_EQ(out, data);
    EXPECT_EQ(last_name_, data_.path() + "/Terrains/zone.lz~");
}

TEST_F(LzbFiles, MatchesReachIntoEarlierBlocks)
{
    Bytes data = terrain_data(20000);
    // Small blocks: many matches point before their own block's output.
    write("small.lz~", Test_Encoder(64).encode(data));
    Bytes out(data.size());
    ASSERT_EQ(lzb("small.lzb", out), int(data.size()));
    EXPECT_EQ(out, data);
}

TEST_F(LzbFiles, NotLzbCorruptOrTooLargeGiveZero)
{
    Bytes data = terrain_data(5000);
    Bytes packed = Test_Encoder(500).encode(data);
    Bytes out(data.size());

    Bytes notLzb = packed;
    // The first byte of the file is the kind of its first block.
    notLzb[0] = LZB_NOT_LZB;
    write("a.lz~", notLzb);
    EXPECT_EQ(lzb("a.lzb", out), 0);

    write("b.lz~", Bytes(packed.begin(), packed.end() - 1));   // cut in the last block
    EXPECT_EQ(lzb("b.lzb", out), 0);

    Bytes trailing = packed;
    trailing.push_back(0);   // a header cut after one byte
    write("c.lz~", trailing);
    EXPECT_EQ(lzb("c.lzb", out), 0);

    // One byte short of the decompressed size.
    Bytes small(data.size() - 1);
    write("d.lz~", packed);
    EXPECT_EQ(lzb("d.lzb", small), 0);

    std::mt19937 random(5);
    // A changed byte may be plain data and still decode to the full length, so only the upper
    // bound of the count can be checked.
    for (int trial = 0; trial < 200; ++trial) {
        Bytes broken = packed;
        for (int flips = 0; flips < 4; ++flips)
            broken[random() % broken.size()] = uint8_t(random());
        write("e.lz~", broken);
        int count = lzb("e.lzb", out);
        EXPECT_LE(count, int(out.size()));
    }
}

TEST_F(LzbFiles, EmptyFileGivesNothing)
{
    write("empty.lz~", {});
    Bytes out(16);
    EXPECT_EQ(lzb("empty.lzb", out), 0);
}

// Leaves a gzip file under the given name and also returns its bytes, so that a test can damage
// them and write them back.
Bytes gzip_bytes(const std::string &name, const Bytes &data)
{
    gzFile file = gzopen(name.c_str(), "wb");
    gzwrite(file, data.data(), unsigned(data.size()));
    gzclose(file);
    std::string text = Read_File(name);
    return Bytes(text.begin(), text.end());
}

TEST_F(LzbFiles, WithoutTheLzbFormTheGzipFormIsRead)
{
    Bytes data = terrain_data(70000);
    gzip_bytes(data_.file("zone.gz"), data);
    Bytes out(data.size());
    ASSERT_EQ(lzb("zone.lzb", out), int(data.size()));
    EXPECT_EQ(out, data);
    EXPECT_EQ(last_name_, "zone.gz");
    EXPECT_EQ(copy_file(), std::string(data.begin(), data.end()));

    // Calling GZDecompress directly with the .lzb name shows that it finds the .gz file by itself.
    std::string name = "zone.lzb";
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    Bytes again(data.size());
    EXPECT_EQ(GZDecompress(buffer.data(), reinterpret_cast<char *>(again.data()), int(again.size())),
              int(data.size()));
    EXPECT_EQ(again, data);
}

TEST_F(LzbFiles, GzipFailures)
{
    Bytes out(100);
    EXPECT_EQ(lzb("missing.lzb", out), 0);
    Bytes data = terrain_data(1000);
    gzip_bytes(data_.file("big.gz"), data);
    EXPECT_EQ(lzb("big.lzb", out), 0);   // does not fit the caller's buffer
    Bytes packed = gzip_bytes(data_.file("broken.gz"), data);
    // Half a gzip stream may still yield some bytes before it fails, so only the bound is checked.
    packed.resize(packed.size() / 2);
    write("broken.gz", packed);
    Bytes room(data.size());
    EXPECT_LE(lzb("broken.lzb", room), int(data.size()));
    // These names are shorter than the extension that would be replaced, and must give 0.
    char shortName[] = "ab";
    EXPECT_EQ(GZDecompress(shortName, reinterpret_cast<char *>(out.data()), 100), 0);
    char empty[] = "";
    EXPECT_EQ(LZBDecompress(empty, reinterpret_cast<char *>(out.data()), 100), 0);
}

TEST_F(LzbFiles, GzipRouteWithoutTheCopyFolderFails)
{
    Bytes data = terrain_data(100);
    gzip_bytes(data_.file("zone.gz"), data);
    // rmdir removes only an empty folder, so this has to come before any decompression leaves a
    // copy there.
    rmdir((std::string(vesk_getprefpath()) + "/terrain").c_str());
    Bytes out(data.size());
    EXPECT_EQ(lzb("zone.lzb", out), 0);
}

using LzbFilesDeathTest = LzbFiles;

TEST_F(LzbFilesDeathTest, LzbRouteWithoutTheCopyFolderEndsTheProgram)
{
    Bytes data = terrain_data(100);
    write("zone.lz~", Test_Encoder().encode(data));
    rmdir((std::string(vesk_getprefpath()) + "/terrain").c_str());
    Bytes out(data.size());
    // Without the folder the gzip route answers 0, but this route ends the program with a message.
    EXPECT_DEATH(lzb("zone.lzb", out), "could not write terrain/test.lzb");
}

} // namespace
