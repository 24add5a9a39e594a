/*
 * Exercises the readers and writers for Targa, BMP, PPM and PCX images, together with RGB packing,
 * a text pixmap parser and loading through the item cache. Most tests build a file's bytes in
 * memory, write them into a temporary directory, ask a size function for width, height and bytes
 * per pixel, and then have the matching loader fill a buffer that is compared byte for byte.
 * Damaged input is made by patching or cutting otherwise valid bytes, and is judged by a false
 * return and, in many cases, by the logged message. Two pieces of process-wide state need
 * restoring afterwards: the global colour map that PPM loading indexes with, and the working
 * directory and cache set up by the cache test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "models/color_map.h"
#include "models/image_files.h"
#include "models/image_write.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "util/byte_writer.h"
#include "util/syscache.h"

#include <unistd.h>
#include <algorithm>

namespace {

// Several tests write the same name repeatedly in a loop, so each call has to replace the earlier
// file. A failed write is only a non-fatal expectation: the path is still returned and the test
// goes on.
std::string Put(const Temp_Dir &dir, const std::string &name, const std::vector<uint8_t> &bytes)
{
    const std::string path = dir.file(name);
    EXPECT_TRUE(Write_Bytes(path.c_str(), bytes));
    return path;
}

// Only the low bytes of width and height are set, so a size above 255 must be completed by the
// caller through bytes 13 and 15. The id field itself is not appended either: a caller passing
// id_length adds those bytes, or leaves them out on purpose.
std::vector<uint8_t> Tga_Header(uint8_t type, int width, int height, uint8_t depth, uint8_t id_length = 0)
{
    std::vector<uint8_t> h(TGA_HEADER_SIZE, 0);
    h[0] = id_length;
    h[2] = type;
    h[12] = static_cast<uint8_t>(width);
    h[14] = static_cast<uint8_t>(height);
    h[16] = depth;
    return h;
}

// The first argument is taken by value, so it can be grown and returned while the caller's vector
// stays as it was. This lets calls nest as header, then row, then row.
std::vector<uint8_t> Cat(std::vector<uint8_t> a, const std::vector<uint8_t> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Loads a TGA the way the texture does: size first, then the pixels.
bool Load_Tga(const std::string &path, std::vector<uint8_t> &pixels, int &w, int &h, int &bpp)
{
    // The readers take a non-const char pointer, so the path is copied into a writable buffer that
    // ends in a zero byte.
    std::vector<char> p(path.begin(), path.end());
    p.push_back('\0');
    if (!Get_TGA_Dimension(p.data(), w, h, bpp))
        return false;
    // The 0xEE filling makes pixels the loader failed to write show up in the comparison.
    pixels.assign(static_cast<size_t>(w) * h * bpp, 0xEE);
    return Load_TGA_File(p.data(), pixels.data(), w, w, h, nullptr);
}

// Gives the readers the mutable pointer they ask for without a copy. It is valid only while the
// string lives and is not modified, so the string must be a named variable.
char *C(std::string &s) { return &s[0]; }

// The two stored rows of the design's 2 x 2 example: red, green at the
// bottom; blue, white on top.
const std::vector<uint8_t> STORED_ROW_0 = {0, 0, 255, 0, 255, 0};
const std::vector<uint8_t> STORED_ROW_1 = {255, 0, 0, 255, 255, 255};
// Stored pixels are blue, green, red from the bottom row up; the result is red, green, blue from
// the top down. Stored row 1 begins 255, 0, 0 and so becomes 0, 0, 255 at the start of the output.
const std::vector<uint8_t> EXPECTED_2X2 = {0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 0};

} // namespace

TEST(TgaReader, UncompressedRowsAreFlippedAndSwapped)
{
    Temp_Dir dir;
    const std::string path =
        Put(dir, "a.tga", Cat(Cat(Tga_Header(2, 2, 2, 24), STORED_ROW_0), STORED_ROW_1));
    std::vector<uint8_t> px;
    int w, h, bpp;
    ASSERT_TRUE(Load_Tga(path, px, w, h, bpp));
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(bpp, 3);
    EXPECT_EQ(px, EXPECTED_2X2);
}

// Encodes the picture of the previous test as one raw packet per row, so the same expected bytes
// apply. A raw packet's first byte is its pixel count less one: 1 means two pixels, or six bytes.
TEST(TgaReader, RunLengthGivesTheSameImageAndIdFieldIsSkipped)
{
    Temp_Dir dir;
    std::vector<uint8_t> body = {1};   // raw packet of two pixels
    body = Cat(body, STORED_ROW_0);
    body.push_back(1);
    body = Cat(body, STORED_ROW_1);
    // The three id bytes sit between header and packets. If they were not skipped, the first 9
    // would be taken for a raw packet of ten pixels.
    std::vector<uint8_t> file = Cat(Tga_Header(10, 2, 2, 24, 3), {9, 9, 9});
    const std::string path = Put(dir, "r.tga", Cat(file, body));
    std::vector<uint8_t> px;
    int w, h, bpp;
    ASSERT_TRUE(Load_Tga(path, px, w, h, bpp));
    EXPECT_EQ(px, EXPECTED_2X2);
}

// The reader must undo exactly what the writer does, for three and four bytes a pixel, plain and
// run-length coded. With four bytes the comparison covers the alpha channel as well.
TEST(TgaReader, WriterRoundTripsBothKindsAndKeepsAlpha)
{
    Temp_Dir dir;
    const int w = 7, h = 3;
    for (int bpp : {3, 4}) {
        std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * bpp);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint8_t>((i / bpp) % 3 == 0 ? 50 : i * 7);   // runs and raw stretches
        for (bool rle : {false, true}) {
            const std::string path = Put(dir, "w.tga", Build_TGA_Image(w, h, bpp, pixels.data(), rle));
            std::vector<uint8_t> px;
            int rw, rh, rbpp;
            ASSERT_TRUE(Load_Tga(path, px, rw, rh, rbpp)) << bpp << rle;
            EXPECT_EQ(rbpp, bpp);
            EXPECT_EQ(px, pixels) << bpp << rle;
        }
    }
}

// The first packet byte, 2, announces three raw pixels for a row of two. The body holds five
// pixels where the image needs four, so the refusal comes from the packet crossing the row and not
// from missing data.
TEST(TgaReader, PacketPastTheRowEndFails)
{
    Temp_Dir dir;
    std::vector<uint8_t> body = {2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 0, 0, 0, 0, 0, 0};
    std::string path = Put(dir, "bad.tga", Cat(Tga_Header(10, 2, 2, 24), body));
    Log_Capture log;
    std::vector<uint8_t> px(12);
    EXPECT_FALSE(Load_TGA_File(C(path), px.data(), 2, 2, 2, nullptr));
    EXPECT_TRUE(log.Has("error decoding file " + path));
}

TEST(TgaReader, MalformedFilesAreRefusedWithTheirMessages)
{
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
        std::string message;   // after the path
    };
    // A percent sign marks where the path goes. Too little data is reported as a reading error for
    // raw files but as a decoding error for run-length ones: 0x81 announces a run of two pixels
    // and needs three colour bytes but finds two, while 0x80 fills the only pixel of the first row
    // and leaves nothing for the second. The id case claims 200 bytes that are not there.
    const std::vector<Case> cases = {
        {"short header", {0, 0, 2, 0}, "error reading file %"},
        {"depth 16 raw", Cat(Tga_Header(2, 1, 1, 16), {0, 0}), "% is not a 24 or 32 bit Targa"},
        {"depth 16 rle", Cat(Tga_Header(10, 1, 1, 16), {0x80, 0, 0}), "% is not a 24 or 32 bit Targa"},
        {"raw body short", Cat(Tga_Header(2, 2, 2, 24), STORED_ROW_0), "error reading file %"},
        {"id past the end", Tga_Header(2, 1, 1, 24, 200), "error reading file %"},
        {"rle body short", Cat(Tga_Header(10, 2, 2, 24), {0x81, 1, 2}), "error decoding file %"},
        {"rle row missing", Cat(Tga_Header(10, 1, 2, 24), {0x80, 1, 2, 3}), "error decoding file %"},
        {"larger than the working buffer", Cat(Tga_Header(2, 0, 0, 32), {}), ""},
        {"colour-mapped type", Cat(Tga_Header(1, 1, 1, 24), {1, 2, 3}), "error decoding file %"},
    };
    Temp_Dir dir;
    for (const Case &c : cases) {
        std::vector<uint8_t> bytes = c.bytes;
        // Tga_Header cannot express this size, so the row is recognised by its label and patched
        // here. Width becomes 0x0101 = 257 and height 0x0100 = 256, which makes 263168 bytes, 1024
        // more than the 256 x 256 x 4 accepted elsewhere in these tests.
        if (std::string(c.what) == "larger than the working buffer") {
            bytes[12] = 0x01;   // 257 x 256 x 4 bytes
            bytes[13] = 0x01;
            bytes[15] = 0x01;
        }
        std::string path = Put(dir, "m.tga", bytes);
        Log_Capture log;
        std::vector<uint8_t> px(TGA_WORK_BUFFER_SIZE + 4096);
        EXPECT_FALSE(Load_TGA_File(C(path), px.data(), 0, 0, 0, nullptr)) << c.what;
        std::string expected = c.message.empty() ? "error reading file %" : c.message;
        expected.replace(expected.find('%'), 1, path);
        EXPECT_TRUE(log.Has(expected)) << c.what << ": " << (log.Lines.empty() ? "" : log.Lines[0]);
    }
}

TEST(TgaReader, SizeFunctionRefusesWrongDepthAndMissingFiles)
{
    Temp_Dir dir;
    std::string path = Put(dir, "d.tga", Cat(Tga_Header(2, 1, 1, 16), {0, 0}));
    int w = -1, h = -1, bpp = -1;
    EXPECT_FALSE(Get_TGA_Dimension(C(path), w, h, bpp));
    // A refused size leaves the caller's width as it was.
    EXPECT_EQ(w, -1);
    std::string missing = dir.file("none.tga");
    EXPECT_FALSE(Get_TGA_Dimension(C(missing), w, h, bpp));
    std::vector<uint8_t> px(4);
    Log_Capture log;
    EXPECT_FALSE(Load_TGA_File(C(missing), px.data(), 1, 1, 1, nullptr));
    EXPECT_TRUE(log.Lines.empty());   // a missing file loads nothing, quietly
    std::string folder = dir.path();   // a directory opens but is no image
    EXPECT_FALSE(Load_TGA_File(C(folder), px.data(), 1, 1, 1, nullptr));
    // The 80 body bytes are exactly 5 x 4 pixels of four bytes.
    path = Put(dir, "s.tga", Cat(Tga_Header(2, 5, 4, 32), std::vector<uint8_t>(80)));
    ASSERT_TRUE(Get_TGA_Dimension(C(path), w, h, bpp));
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 4);
    EXPECT_EQ(bpp, 4);
}

// The texture sizes its buffer from the size function before the load runs:
// a size the load would refuse is refused there already.
TEST(ImageSizes, SizesTheLoadsCannotFillAreRefused)
{
    Temp_Dir dir;
    std::vector<uint8_t> tall_tga = Tga_Header(2, 0, 0, 32);   // 256 x 257 x 4 bytes, no body
    // Bytes 12 and 13 give width 0x0100 = 256, and bytes 14 and 15 give height 0x0101 = 257: one
    // row over the limit tested at the end.
    tall_tga[13] = 0x01;
    tall_tga[14] = 0x01;
    tall_tga[15] = 0x01;
    std::vector<uint8_t> pixels(4 * 2 * 3, 7);
    std::vector<uint8_t> tall_bmp = Build_BMP_Image(4, 2, pixels.data());
    const uint8_t rows[4] = {0, 0, 0, 0x40};   // 4 x 2^30 pixels over two rows
    // The height is a little-endian field at offset 22, so these bytes read 0x40000000. The width
    // of 4 stays valid, which leaves the row count as the only thing to refuse.
    std::copy(rows, rows + 4, tall_bmp.begin() + 22);
    // Five pixels take 15 bytes and are padded to 16, so dropping one byte removes padding only
    // and every pixel is still present. The file is refused all the same.
    std::vector<uint8_t> short_bmp = Build_BMP_Image(5, 3, std::vector<uint8_t>(5 * 3 * 3, 9).data());
    short_bmp.pop_back();   // the last row's padding cut
    const struct {
        const char *name;
        std::vector<uint8_t> bytes;
        // The size functions share one signature, so both formats can run through the same loop.
        bool (*size)(char *, int &, int &, int &);
    } cases[] = {
        {"tall.tga", tall_tga, Get_TGA_Dimension},
        {"tall.bmp", tall_bmp, Get_BMP_Dimension},
        {"short.bmp", short_bmp, Get_BMP_Dimension},
    };
    for (const auto &c : cases) {
        std::string path = Put(dir, c.name, c.bytes);
        Log_Capture log;
        int w = -1, h = -1, bpp = -1;
        EXPECT_FALSE(c.size(C(path), w, h, bpp)) << c.name << ": " << w << " x " << h;
        EXPECT_TRUE(log.Has("error reading file " + path)) << c.name;
    }
    // At the limits: 256 x 256 x 4 bytes of Targa, and every row present.
    std::vector<uint8_t> full_tga = Tga_Header(2, 0, 0, 32);
    // Only a header is written, yet the size is accepted: for Targa the size function checks the
    // dimensions against the limit and leaves a missing body to the load. The BMP below needs its
    // rows in full.
    full_tga[13] = full_tga[15] = 0x01;
    std::string path = Put(dir, "full.tga", full_tga);
    int w, h, bpp;
    EXPECT_TRUE(Get_TGA_Dimension(C(path), w, h, bpp));
    path = Put(dir, "full.bmp", Build_BMP_Image(5, 3, std::vector<uint8_t>(5 * 3 * 3, 9).data()));
    EXPECT_TRUE(Get_BMP_Dimension(C(path), w, h, bpp));
    EXPECT_EQ(h, 3);
}

// The reader refuses 16-bit Targas, so a round trip is not possible here and the file's bytes are
// checked directly. The 12 bytes are 3 x 2 pixels of two bytes, and they must be stored unchanged
// right after the header.
TEST(TgaWriter, SixteenBitHeaderAndPixels)
{
    Temp_Dir dir;
    std::string path = dir.file("o.tga");
    std::vector<uint8_t> px = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    ASSERT_TRUE(write_tga(C(path), 3, 2, px.data()));
    const std::string bytes = Read_File(path);
    ASSERT_EQ(bytes.size(), TGA_HEADER_SIZE + px.size());
    std::vector<uint8_t> header(bytes.begin(), bytes.begin() + TGA_HEADER_SIZE);
    std::vector<uint8_t> expected(TGA_HEADER_SIZE, 0);
    expected[2] = 2;
    expected[12] = 3;
    expected[14] = 2;
    expected[16] = 16;
    EXPECT_EQ(header, expected);
    EXPECT_EQ(std::memcmp(bytes.data() + TGA_HEADER_SIZE, px.data(), px.size()), 0);
    // The parent directory does not exist, so the file cannot be created and the writer reports
    // false.
    std::string bad = dir.file("no/such/dir/o.tga");
    EXPECT_FALSE(write_tga(C(bad), 3, 2, px.data()));
}

TEST(BmpReader, RowsArePaddedByThePitch)
{
    Temp_Dir dir;
    // A row is padded to a multiple of four bytes: width 4 gives 12 bytes and needs none, width 5
    // gives 15 and needs one. A reader that ignored the padding would pass the first width and
    // shift every later row of the second.
    for (int w : {4, 5}) {
        const int h = 3;
        std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 3);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint8_t>(i * 11 + 1);
        const std::vector<uint8_t> file = Build_BMP_Image(w, h, pixels.data());
        EXPECT_EQ(file.size(), BMP_HEADERS_SIZE + static_cast<size_t>(h) * (w * 3 + (w == 5 ? 1 : 0)));
        std::string path = Put(dir, "b.bmp", file);
        int rw, rh, bpp;
        ASSERT_TRUE(Get_BMP_Dimension(C(path), rw, rh, bpp));
        EXPECT_EQ(rw, w);
        EXPECT_EQ(rh, h);
        EXPECT_EQ(bpp, 3);
        std::vector<uint8_t> out(pixels.size());
        ASSERT_TRUE(Load_BMP_File(C(path), out.data(), w, w, h, nullptr));
        EXPECT_EQ(out, pixels) << w;
    }
}

TEST(BmpReader, FailuresAndTheirMessages)
{
    Temp_Dir dir;
    std::vector<uint8_t> pixels(4 * 2 * 3, 7);
    std::vector<uint8_t> file = Build_BMP_Image(4, 2, pixels.data());
    std::vector<uint8_t> out(pixels.size());

    std::vector<uint8_t> compressed = file;
    // Offset 30 is the start of the compression field, where 0 means plain RGB.
    compressed[30] = 1;
    std::string path = Put(dir, "c.bmp", compressed);
    {
        Log_Capture log;
        EXPECT_FALSE(Load_BMP_File(C(path), out.data(), 4, 4, 2, nullptr));
        EXPECT_TRUE(log.Has("non RGB compression for " + path));
    }
    std::string missing = dir.file("none.bmp");
    {
        Log_Capture log;
        int w, h, bpp;
        EXPECT_FALSE(Get_BMP_Dimension(C(missing), w, h, bpp));
        EXPECT_FALSE(Load_BMP_File(C(missing), out.data(), 4, 4, 2, nullptr));
        // The whole log is compared, so the size function and the loader must each write this line
        // exactly once.
        EXPECT_EQ(log.Lines, std::vector<std::string>(2, missing + " not found"));
    }
    // Five bytes less leaves the last stored row of 12 with only 7.
    std::vector<uint8_t> truncated(file.begin(), file.end() - 5);
    path = Put(dir, "t.bmp", truncated);
    EXPECT_FALSE(Load_BMP_File(C(path), out.data(), 4, 4, 2, nullptr));
    // A caller asking for more rows than the file holds is refused too.
    path = Put(dir, "ok.bmp", file);
    // The buffer has room for all nine rows asked for, so the refusal rests on the file's two
    // rows.
    std::vector<uint8_t> big(4 * 9 * 3);
    EXPECT_FALSE(Load_BMP_File(C(path), big.data(), 4, 4, 9, nullptr));
    // The width field occupies bytes 18 to 21, so a cut after 20 bytes goes right through it.
    std::vector<uint8_t> header_only(file.begin(), file.begin() + 20);
    path = Put(dir, "h.bmp", header_only);
    int w, h, bpp;
    EXPECT_FALSE(Get_BMP_Dimension(C(path), w, h, bpp));
    std::vector<uint8_t> wide = file;
    wide[18] = 0x01;
    wide[19] = 0x04;   // 1025 pixels a row
    path = Put(dir, "w.bmp", wide);
    EXPECT_FALSE(Get_BMP_Dimension(C(path), w, h, bpp));
}

// A damaged width whose rows of three bytes a pixel are past what an int
// counts is refused like any other row too wide for the reader.
TEST(BmpReader, WidthsPastAnIntsReachAreRefused)
{
    Temp_Dir dir;
    std::vector<uint8_t> pixels(4 * 2 * 3, 7);
    const std::vector<uint8_t> file = Build_BMP_Image(4, 2, pixels.data());
    // Three times 0x7FFFFFFF exceeds a 32-bit int. Three times 0x55555556 is 4294967298, which is
    // 2 when cut to 32 bits, so a check made after such a multiplication would see a tiny row and
    // let it pass.
    for (uint32_t width : {0x7FFFFFFFu, 0x55555556u}) {
        std::vector<uint8_t> damaged = file;
        for (int i = 0; i < 4; ++i)
            damaged[18 + i] = static_cast<uint8_t>(width >> (8 * i));
        std::string path = Put(dir, "d.bmp", damaged);
        int w = -1, h = -1, bpp = -1;
        EXPECT_FALSE(Get_BMP_Dimension(C(path), w, h, bpp)) << width;
        std::vector<uint8_t> out(pixels.size());
        // The request repeats the damaged width, so the refusal cannot come from the caller and
        // the file disagreeing about it.
        EXPECT_FALSE(Load_BMP_File(C(path), out.data(), 4, static_cast<int>(width), 2, nullptr)) << width;
    }
}

// Provides what PPM loading needs beyond the file: a palette and the lookup table built from it,
// through which each RGB pixel becomes a one-byte palette index. Tests that load successfully
// depend on SetUp having installed the map.
class PpmReader : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Entry i is grey level 16 i, so a grey pixel maps to its sixteenth.
        for (int i = 0; i < 256; ++i)
            palette[i] = RGB{static_cast<uint8_t>(i * 16), static_cast<uint8_t>(i * 16), static_cast<uint8_t>(i * 16)};
        // The greys wrap at 256, so entries 16 to 31 repeat entries 0 to 15, and so on. The
        // indexed test expects 80 to give 5 and not 21, so among equal colours the lowest index
        // has to win.
        Set_ColorMap(table.data(), palette);
    }
    // Color_Map is global while the table belongs to the fixture, so the pointer is cleared before
    // the table is destroyed and later tests start without a map.
    void TearDown() override { Color_Map = nullptr; }

    RGB palette[256];
    std::vector<unsigned char> table = std::vector<unsigned char>(COLOR_MAP_CELLS);
    Temp_Dir dir;
};

TEST_F(PpmReader, CommentsBeforeTheSizeLineAndIndexedPixels)
{
    std::string text = "P6\n# made here\n# twice\n3 2\n255\n";
    const uint8_t grey[] = {0, 16, 32, 48, 64, 80};
    // Each grey is written three times, as red, green and blue.
    for (uint8_t g : grey)
        text += std::string(3, static_cast<char>(g));
    std::string path = dir.write("p.ppm", text);
    int w, h, bpp;
    ASSERT_TRUE(Get_PPM_Dimension(C(path), w, h, bpp));
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(bpp, 3);
    // The rows are three pixels wide with a pitch of four. The fourth byte of each must keep its
    // 0xEE, which shows the loader writes indices only within the width. The size function still
    // reports three bytes a pixel, as in the file, although the output holds one.
    std::vector<uint8_t> out(2 * 4, 0xEE);
    ASSERT_TRUE(Load_PPM_File(C(path), out.data(), 4, w, h, nullptr));
    EXPECT_EQ(out, (std::vector<uint8_t>{0, 1, 2, 0xEE, 3, 4, 5, 0xEE}));
}

TEST_F(PpmReader, RefusedFiles)
{
    int w, h, bpp;
    std::vector<uint8_t> out(64);
    std::string p3 = dir.write("a.ppm", "P3\n1 1\n255\n0 0 0\n");
    EXPECT_FALSE(Get_PPM_Dimension(C(p3), w, h, bpp));
    EXPECT_FALSE(Load_PPM_File(C(p3), out.data(), 1, 1, 1, nullptr));
    // Two by two pixels need 12 bytes and the file has six.
    std::string shortp = dir.write("s.ppm", "P6\n2 2\n255\nabcdef");
    EXPECT_FALSE(Load_PPM_File(C(shortp), out.data(), 2, 2, 2, nullptr));
    std::string nosize = dir.write("n.ppm", "P6\n# only\n");
    EXPECT_FALSE(Get_PPM_Dimension(C(nosize), w, h, bpp));
    std::string wide = dir.write("w.ppm", "P6\n1025 1\n255\n");
    EXPECT_FALSE(Get_PPM_Dimension(C(wide), w, h, bpp));
    // A width whose three-byte rows an int cannot count.
    std::string huge = dir.write("h.ppm", "P6\n2147483647 1\n255\nabc");
    EXPECT_FALSE(Get_PPM_Dimension(C(huge), w, h, bpp));
    // A damaged height: the texture would make its buffer of that many rows
    // before reading one. The file holds two rows of two pixels, not three.
    std::string tall = dir.write("t.ppm", "P6\n2 2000000000\n255\nabcdefghijkl");
    EXPECT_FALSE(Get_PPM_Dimension(C(tall), w, h, bpp));
    // Twelve bytes are two rows of six; a third row would need 18. The next file has the same body
    // with a height of 2 and passes, so the row count alone decides.
    std::string third = dir.write("3.ppm", "P6\n2 3\n255\nabcdefghijkl");
    EXPECT_FALSE(Get_PPM_Dimension(C(third), w, h, bpp));
    std::string two = dir.write("2.ppm", "P6\n2 2\n255\nabcdefghijkl");
    EXPECT_TRUE(Get_PPM_Dimension(C(two), w, h, bpp));
    EXPECT_EQ(h, 2);
    std::string missing = dir.file("none.ppm");
    EXPECT_FALSE(Get_PPM_Dimension(C(missing), w, h, bpp));
    // The same file and buffer are loaded with and without a map, which leaves the map as the only
    // difference between success and refusal.
    std::string good = dir.write("g.ppm", "P6\n1 1\n255\nabc");
    EXPECT_TRUE(Load_PPM_File(C(good), out.data(), 1, 1, 1, nullptr));
    Color_Map = nullptr;   // no map set: nothing to index with
    EXPECT_FALSE(Load_PPM_File(C(good), out.data(), 1, 1, 1, nullptr));
}

// A count byte is 192 plus the run length, so a run holds at most 63: 100 sevens become 63 and 37,
// written 255, 7, 229, 7. A lone byte of 192 or more would be mistaken for a count and is
// therefore written as a run of one, 193, 200, while a lone 5 stands for itself.
TEST(PcxWriter, RunsAreCutAt63AndHighBytesAlwaysCounted)
{
    Temp_Dir dir;
    RGB palette[256] = {};
    struct Case {
        std::vector<uint8_t> row;
        std::vector<uint8_t> encoded;
    };
    const std::vector<Case> cases = {
        {std::vector<uint8_t>(100, 7), {255, 7, 229, 7}},
        {{200}, {193, 200}},
        {{5}, {5}},
        {{192, 191, 191}, {193, 192, 194, 191}},
    };
    for (const Case &c : cases) {
        std::string path = dir.file("o.pcx");
        std::vector<uint8_t> row = c.row;
        ASSERT_TRUE(Save_Pcx_File(C(path), row.data(), static_cast<int>(row.size()), static_cast<int>(row.size()), 1, palette));
        const std::string bytes = Read_File(path);
        // After the encoded row come one marker byte, 12, and the palette of 256 three-byte
        // entries.
        ASSERT_EQ(bytes.size(), PCX_HEADER_SIZE + c.encoded.size() + 1 + 768);
        std::vector<uint8_t> got(bytes.begin() + PCX_HEADER_SIZE, bytes.begin() + PCX_HEADER_SIZE + c.encoded.size());
        EXPECT_EQ(got, c.encoded);
        EXPECT_EQ(static_cast<uint8_t>(bytes[PCX_HEADER_SIZE + c.encoded.size()]), 12);
        EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 10);
        EXPECT_EQ(static_cast<uint8_t>(bytes[65]), 1);
    }
}

// Each row starts with 40 equal bytes, stored as a run, and goes on with 30 rising values, stored
// singly. The largest is 2 * 50 + 69 = 169, still below the count range.
TEST(PcxReader, RoundTripWithAPitchWiderThanTheImage)
{
    Temp_Dir dir;
    RGB palette[256] = {};
    const int w = 70, h = 3, pitch = 80;
    std::vector<uint8_t> src(static_cast<size_t>(pitch) * h, 0xAA);
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < w; ++x)
            src[r * pitch + x] = static_cast<uint8_t>(x < 40 ? 9 : r * 50 + x);
    std::string path = dir.file("r.pcx");
    ASSERT_TRUE(Save_Pcx_File(C(path), src.data(), pitch, w, h, palette));
    int rw, rh, bpp;
    ASSERT_TRUE(Pcx_File_Size(C(path), rw, rh, bpp));
    EXPECT_EQ(rw, w);
    EXPECT_EQ(rh, h);
    EXPECT_EQ(bpp, 3);
    // Both buffers have 0xAA in the ten bytes between width and pitch, so comparing them whole
    // also proves that the loader leaves this gap alone.
    std::vector<uint8_t> out(static_cast<size_t>(pitch) * h, 0xAA);
    ASSERT_TRUE(Load_Pcx_File(C(path), out.data(), pitch, w, h));
    EXPECT_EQ(out, src);
}

TEST(PcxReader, HeaderRulesAndTruncation)
{
    Temp_Dir dir;
    RGB palette[256] = {};
    std::vector<uint8_t> row(10, 3);
    std::string path = dir.file("a.pcx");
    ASSERT_TRUE(Save_Pcx_File(C(path), row.data(), 10, 10, 1, palette));
    std::string s = Read_File(path);
    std::vector<uint8_t> file(s.begin(), s.end());
    int w, h, bpp;
    std::vector<uint8_t> out(10);
    // Any one of manufacturer 10, version 5 or 8 bits suffices.
    for (int keep = 0; keep < 4; ++keep) {
        // Passes 0 to 2 keep one valid field each and spoil the other two; pass 3 spoils all three
        // and must fail.
        std::vector<uint8_t> f = file;
        f[0] = keep == 0 ? 10 : 0;
        f[1] = keep == 1 ? 5 : 0;
        f[3] = keep == 2 ? 8 : 1;
        std::string p = Put(dir, "k.pcx", f);
        EXPECT_EQ(Pcx_File_Size(C(p), w, h, bpp), keep < 3) << keep;
    }
    // Ten equal bytes are stored as the pair 202, 3. The cut keeps the count and drops its value.
    std::vector<uint8_t> cut(file.begin(), file.begin() + PCX_HEADER_SIZE + 1);
    std::string p = Put(dir, "c.pcx", cut);
    EXPECT_FALSE(Load_Pcx_File(C(p), out.data(), 10, 10, 1));
    std::vector<uint8_t> wide = file;
    wide[66] = 0x01;
    wide[67] = 0x20;   // 8193 bytes a line
    p = Put(dir, "w.pcx", wide);
    EXPECT_FALSE(Load_Pcx_File(C(p), out.data(), 10, 10, 1));
    std::string missing = dir.file("none.pcx");
    EXPECT_FALSE(Pcx_File_Size(C(missing), w, h, bpp));
}

TEST(PackRgb, MasksOfEveryWidth)
{
    EXPECT_EQ(Pack_RGB(0xF800, 0x07E0, 0x001F, 255, 255, 255), 0xFFFFu);
    // These are the smallest values that survive the narrowing to 5, 6 and 5 bits: each becomes 1
    // in its field, giving 0x0800 + 0x0020 + 0x0001.
    EXPECT_EQ(Pack_RGB(0xF800, 0x07E0, 0x001F, 0x08, 0x04, 0x08), 0x0821u);
    // The top byte of a packed colour lies outside the three masks and must not reach the result.
    for (unsigned int colour : {0x123456u, 0xFF00FFu, 0u, 0xABCDEFu})
        EXPECT_EQ(Pack_RGB(0xFF0000, 0xFF00, 0xFF, colour | 0x7F000000u), colour);
}

TEST(ImageCache, TargaAndBitmapComeFromTheItemCacheFirst)
{
    Temp_Dir dir;
    char here[1024];
    ASSERT_TRUE(getcwd(here, sizeof here));
    // The cache finds its items in the working directory, so the test moves there before starting
    // it. The directory is remembered above because the change affects the whole process.
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    ASSERT_EQ(FirstCache(nullptr, nullptr), 0);
    std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 6};
    Put(dir, "sky.tga", Build_TGA_Image(2, 1, 3, pixels.data(), true));
    Put(dir, "sky.bmp", Build_BMP_Image(2, 1, pixels.data()));
    // These directories do not exist, so a load can succeed only if the cache finds the item by
    // its bare file name.
    std::string tga = "no/such/dir/sky.tga", bmp = "no/such/dir/sky.bmp";
    int w, h, bpp;
    ASSERT_TRUE(Get_TGA_Dimension(C(tga), w, h, bpp));
    EXPECT_EQ(w, 2);
    std::vector<uint8_t> out(6);
    ASSERT_TRUE(Load_TGA_File(C(tga), out.data(), 2, 2, 1, nullptr));
    EXPECT_EQ(out, pixels);
    ASSERT_TRUE(Get_BMP_Dimension(C(bmp), w, h, bpp));
    // Cleared because the buffer still holds the same pixels from the Targa load, which would hide
    // a bitmap load that wrote nothing.
    std::fill(out.begin(), out.end(), 0);
    ASSERT_TRUE(Load_BMP_File(C(bmp), out.data(), 2, 2, 1, nullptr));
    EXPECT_EQ(out, pixels);
    // A cached Targa of the wrong depth is refused with the cache's message.
    Put(dir, "old.tga", Cat(Tga_Header(2, 1, 1, 16), {0, 0}));
    std::string old = "x/old.tga";
    EXPECT_FALSE(Get_TGA_Dimension(C(old), w, h, bpp));
    {
        Log_Capture log;
        EXPECT_FALSE(Load_TGA_File(C(old), out.data(), 1, 1, 1, nullptr));
        // The message carries the path as requested, directory included, although the item was
        // found by its bare name.
        EXPECT_TRUE(log.Has("file x/old.tga is not a 24 or 32 bit Targa"));
    }
    // The cache is shut down while its directory is still current, and only then does the test
    // move back.
    LastCache();
    FreeCacheGlobals();
    ASSERT_EQ(chdir(here), 0);
}

TEST(TextPixmap, ParsedScaledAndRefused)
{
    int w, h;
    std::vector<uint8_t> px;
    ASSERT_TRUE(Parse_Text_Pixmap("P3\n# two by one\n2 1\n15\n15 0 0  0 15 7\n", w, h, px));
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 1);
    // Samples are scaled from the file's maximum of 15 to 255: 15 becomes 255 and 7 becomes 7 *
    // 255 / 15 = 119.
    EXPECT_EQ(px, (std::vector<uint8_t>{255, 0, 0, 0, 255, 119}));
    // In turn: the binary magic number, three samples where two pixels need six, a sample above
    // the maximum, a zero width, and a huge size with no samples behind it.
    for (const char *bad : {"P6\n1 1\n255\n0 0 0\n", "P3\n2 1\n255\n0 0 0\n", "P3\n1 1\n255\n0 0 300\n",
                            "P3\n0 1\n255\n", "P3\n99999 99999\n255\n"})
        EXPECT_FALSE(Parse_Text_Pixmap(bad, w, h, px)) << bad;
}
