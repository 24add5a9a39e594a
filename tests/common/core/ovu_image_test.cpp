/*
 * Writes small BMP and TGA files into a temporary folder, loads them through ovu_Image and
 * compares single pixels of the resulting surfaces with expected 5-5-5 values. Damaged files must
 * fail with the right code and leave no surface behind. Pictures that are not on the disk are
 * looked up in two archives in the current folder, so that test builds the archives and changes
 * folder for a while. The fixture supplies the root, the screen and the memory map that loading
 * relies on, and has to take them down in order.
 */
#include "common/core/ovu_image.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/core/ovu_imageformat.h"
#include "common/core/ovu_imagemap.h"
#include "common/core/ovu_memmap.h"
#include "common/core/ovu_surface.h"
#include "common/core/ovu_uilinks.h"
#include "common/core/zfs_writer.h"
#include "tests/common/surface_fixture.h"
#include "tests/common/test_images.h"
#include "tests/common/ui_fixture.h"
#include "tests/support/temp_dir.h"

namespace ovu_image_test {

using namespace test_images;

namespace {

// A UI root with a memory map and a 5-5-5 screen, as the shell sets them up
// before any picture is loaded.
class ImageTest : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();   // the root is the first UI object
        screen_.reset(new Test_Screen(true));
        memMap_ = new ovu_MemMap;
        ui->RegisterObject(memMap_);
    }
    // The picture goes before the screen and the root, and the memory map last: the root was given
    // a pointer to it in SetUp, but the fixture owns it.
    void TearDown() override
    {
        image_.reset();
        screen_.reset();
        UiFixture::TearDown();
        delete memMap_;
    }

    // Loads the file's bytes under the name; the image is kept for checks.
    OVU_ERRCODE LoadFile(const std::string &name, const std::string &bytes)
    {
        // The path is kept in a member because another test opens the same file again as a cursor.
        path_ = dir_.write(name, bytes);
        OVU_ERRCODE err = -99;
        // Replaces the picture of an earlier call, so a test can load one file after another. The
        // constructor's code is checked here and the result of Load is left to the caller, which
        // lets the same helper serve files that must fail.
        image_.reset(new ovu_Image(&err, const_cast<char *>(path_.c_str())));
        EXPECT_EQ(err, OVU_ERRCODE_SUCCESS);
        return image_->Load();
    }
    // Reads one 16-bit pixel of the current picture, so it may be called only after a load that
    // succeeded.
    uint16_t At(long x, long y) { return Get16(image_->TheSurface(), x, y); }

    std::unique_ptr<Test_Screen> screen_;
    ovu_MemMap *memMap_ = nullptr;
    Temp_Dir dir_;
    std::string path_;
    std::unique_ptr<ovu_Image> image_;
};

// The same five colours twice, first as 8-bit components and then as 5-5-5 pixels: full red is 31
// << 10 = 0x7C00, full green 31 << 5 = 0x03E0 and full blue 31.
const Rgb R = {255, 0, 0}, G = {0, 255, 0}, B = {0, 0, 255}, W = {255, 255, 255}, K = {0, 0, 0};
const uint16_t R5 = 0x7C00, G5 = 0x03E0, B5 = 0x001F, W5 = 0x7FFF, K5 = 0;

} // namespace

TEST_F(ImageTest, Bmp24BottomUpAndTopDownGiveTheSameTopRow)
{
    const std::vector<std::vector<Rgb>> rows = {{R, G, B}, {W, K, R}};   // 3 wide: stride 12
    // A negative height marks a file whose rows are stored from the top down. Both files describe
    // the same picture, so the surface has to be 2 rows high and hold the same pixels either way.
    for (int32_t height : {2, -2}) {
        const std::string file = Bmp24(3, height, rows);
        // A row takes 3 * 3 = 9 bytes and is padded to 12; two rows follow 54 bytes of headers, 78
        // bytes in all.
        EXPECT_EQ(file.size(), 54u + 12 * 2);
        ASSERT_EQ(LoadFile("pic.bmp", file), OVU_ERRCODE_SUCCESS) << height;
        ASSERT_NE(image_->TheSurface(), nullptr);
        EXPECT_EQ(image_->TheSurface()->Width(), 3);
        EXPECT_EQ(image_->TheSurface()->Height(), 2);
        const uint16_t want[2][3] = {{R5, G5, B5}, {W5, K5, R5}};
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(At(x, y), want[y][x]) << "height " << height << " at " << x << "," << y;
    }
}

TEST_F(ImageTest, Bmp8UsesThePaletteWithFourByteRows)
{
    const std::vector<Rgb> palette = {K, R, G, B};
    const std::string file = Bmp8(3, 2, palette, {{1, 2, 3}, {3, 0, 1}});
    // The pixels start at 54 + 256 * 4 = 1078 although only four colours are given, so the palette
    // is written at full size. Each row of 3 bytes is padded to 4.
    EXPECT_EQ(file.size(), 1078u + 4 * 2);
    // The capital extension must pick the same reader as the small one.
    ASSERT_EQ(LoadFile("pal.BMP", file), OVU_ERRCODE_SUCCESS);
    const uint16_t want[2][3] = {{R5, G5, B5}, {B5, K5, R5}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(At(x, y), want[y][x]) << x << "," << y;
}

TEST_F(ImageTest, MalformedBmpFailsWithoutReadingOutside)
{
    const std::string good = Bmp24(3, 2, {{R, G, B}, {W, K, R}});
    std::string badMagic = good, compressed = good, shortData = good.substr(0, good.size() - 1);
    // The damage is done to single header bytes of a good file, so each case fails for one reason.
    // Fields are little-endian, so setting the lowest byte is enough for small numbers: byte 18
    // starts the width, 28 the depth and 30 the compression.
    badMagic[0] = 'X';
    compressed[30] = 1;
    std::string wideClaim = good;
    wideClaim[18] = 100;   // width 100 with data for 3
    std::string zeroWidth = good;
    zeroWidth[18] = 0;
    std::string paletteOffset = Bmp8(3, 2, {K, R}, {{1, 1, 1}, {0, 0, 0}});
    // 1078 is 0x436, so its low byte is 0x36; writing 0x37 moves the claimed start of the pixels
    // on by one.
    paletteOffset[10] = 0x37;   // data offset no longer 1078
    std::string depth16 = good;
    depth16[28] = 16;
    const struct {
        const char *what;
        std::string bytes;
    } cases[] = {
        {"empty", ""}, {"header only", good.substr(0, 30)}, {"magic", badMagic},
        {"compression", compressed}, {"truncated rows", shortData}, {"width", wideClaim},
        {"zero width", zeroWidth}, {"palette offset", paletteOffset}, {"depth", depth16},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LoadFile("bad.bmp", c.bytes), OVU_ERRCODE_FAILED) << c.what;
}

TEST_F(ImageTest, Tga24TypeTwoFlipsUnlessTopLeft)
{
    // File rows: first row holds R G, second B W.
    const std::string pixels = std::string("\x00\x00\xff\x00\xff\x00\xff\x00\x00\xff\xff\xff", 12);
    // The three bytes of identification text stand between header and pixels, and the colours come
    // out right only if they are skipped. Pixels are stored as blue, green, red.
    ASSERT_EQ(LoadFile("a.tga", TgaHeader(2, 2, 2, 24, 0, "id!") + pixels), 0);
    EXPECT_EQ(At(0, 0), B5);   // bottom-up: the file's first row is the picture's last
    EXPECT_EQ(At(1, 0), W5);
    EXPECT_EQ(At(0, 1), R5);
    // 0x20 in the descriptor says that the first row is the top one, so the same bytes now load
    // without being flipped.
    ASSERT_EQ(LoadFile("b.TGA", TgaHeader(2, 2, 2, 24, 0x20) + pixels), 0);
    EXPECT_EQ(At(0, 0), R5);
    EXPECT_EQ(At(1, 1), W5);
}

TEST_F(ImageTest, Tga32GivesAnAlphaPlaneOfTheFourthBytes)
{
    // Top-left origin, 3 x 1 (odd width): blue, green, red, alpha.
    const std::string pixels("\x00\x00\xff\x10" "\x00\xff\x00\x80" "\xff\x00\x00\xff", 12);
    ASSERT_EQ(LoadFile("alpha.tga", TgaHeader(2, 3, 1, 32, 0x20) + pixels), 0);
    ovu_Surface *alpha = image_->TheAlphaSurface();
    ASSERT_NE(alpha, nullptr);
    // The plane is reachable both from the picture and from its colour surface, and it has to be
    // the same object.
    EXPECT_EQ(image_->TheSurface()->GetAlphaSurface(), alpha);
    EXPECT_EQ(Get8(alpha, 0, 0), 0x10);
    EXPECT_EQ(Get8(alpha, 1, 0), 0x80);
    EXPECT_EQ(Get8(alpha, 2, 0), 0xFF);
    EXPECT_EQ(At(0, 0), R5);
    EXPECT_EQ(At(2, 0), B5);
}

TEST_F(ImageTest, Tga32BottomUpFlipsTheAlphaPlaneToo)
{
    // The file's first row is red with alpha 1 and its second blue with alpha 2. Stored bottom-up,
    // blue and 2 must both end on top; flipping only the colours would pair them with the wrong
    // alpha.
    const std::string pixels("\x00\x00\xff\x01" "\xff\x00\x00\x02", 8);   // 1 x 2
    ASSERT_EQ(LoadFile("flip.tga", TgaHeader(2, 1, 2, 32, 0) + pixels), 0);
    EXPECT_EQ(At(0, 0), B5);
    EXPECT_EQ(Get8(image_->TheAlphaSurface(), 0, 0), 2);
    EXPECT_EQ(Get8(image_->TheAlphaSurface(), 0, 1), 1);
}

TEST_F(ImageTest, Tga16IsCopiedUnchanged)
{
    // Two little-endian pixels: the bytes 34 12 make 0x1234. They are already in the screen's
    // 16-bit form, so no channel is converted.
    const std::string pixels("\x34\x12\x78\x56", 4);
    ASSERT_EQ(LoadFile("w.tga", TgaHeader(2, 2, 1, 16, 0x20) + pixels), 0);
    EXPECT_EQ(At(0, 0), 0x1234);
    EXPECT_EQ(At(1, 0), 0x5678);
}

TEST_F(ImageTest, TgaRunLengthDecodesLikeTheUncompressedFile)
{
    std::string raw;
    // Three equal pixels in front give the encoder a run and the two after them single pixels, so
    // both kinds of packet can occur in a line.
    const Rgb line[5] = {R, R, R, G, B};
    for (int y = 0; y < 3; ++y)
        for (const Rgb &p : line) {
            Put8(raw, p.b);
            Put8(raw, p.g);
            // Takes the red out of the third row, which turns its first three pixels black. Rows
            // that are mixed up while decoding can then be told apart.
            Put8(raw, y == 2 ? 0 : p.r);
        }
    std::string rle;
    // Encoded row by row, 15 bytes at a time, so no packet crosses the end of a line.
    for (int y = 0; y < 3; ++y)
        rle += TgaRleLine(raw.substr(y * 15, 15), 3);
    // Makes sure that the encoder really produced runs; without them the comparison would prove
    // little.
    EXPECT_LT(rle.size(), raw.size());
    ASSERT_EQ(LoadFile("raw.tga", TgaHeader(2, 5, 3, 24, 0x20) + raw), 0);
    // The pixels are copied out because the next LoadFile replaces the picture they came from.
    std::vector<uint16_t> plain;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            plain.push_back(At(x, y));
    ASSERT_EQ(LoadFile("rle.tga", TgaHeader(10, 5, 3, 24, 0x20) + rle), 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(At(x, y), plain[y * 5 + x]) << x << "," << y;
    EXPECT_EQ(At(0, 0), R5);
    EXPECT_EQ(At(0, 2), K5);
}

TEST_F(ImageTest, MalformedTgaFailsThroughItsCodes)
{
    // Type 10 is the run-length form. This header asks for one line of 4 pixels, and the packets
    // added to it below are wrong in one way each.
    const std::string header = TgaHeader(10, 4, 1, 24, 0x20);
    // A packet byte with the top bit set repeats one pixel, otherwise literal pixels follow; the
    // low seven bits plus one are the count. So 0x84 means a run of 5 in a line of 4, 0x04 means 5
    // literals, 0x83 lacks the last byte of its pixel, and 0x81 fills only 2 of the 4. The
    // literals are split after the escape because "abc" would otherwise be read as more hex
    // digits.
    const struct {
        const char *what;
        std::string bytes;
        OVU_ERRCODE want;
    } cases[] = {
        {"short header", header.substr(0, 17), OVU_ERRCODE_FAILED},
        {"colour-mapped type", TgaHeader(1, 1, 1, 24, 0) + "abc", OVU_ERRCODE_FAILED},
        {"8 bits", TgaHeader(2, 1, 1, 8, 0) + "a", OVU_ERRCODE_BADARGUMENT},
        {"15 bits", TgaHeader(2, 1, 1, 15, 0) + "ab", OVU_ERRCODE_FAILED},
        {"zero width", TgaHeader(2, 0, 1, 24, 0), OVU_ERRCODE_FAILED},
        {"truncated pixels", TgaHeader(2, 2, 2, 24, 0) + std::string(11, 'x'), OVU_ERRCODE_FAILED},
        {"id past end", TgaHeader(2, 1, 1, 24, 0).replace(0, 1, "\x40"), OVU_ERRCODE_FAILED},
        {"nothing to decode", header, OVU_ERRCODE_NOMEMORY},
        {"run past line end", header + std::string("\x84" "abc", 4), OVU_ERRCODE_FAILED},
        {"literal past line end", header + std::string("\x04") + std::string(15, 'p'), OVU_ERRCODE_FAILED},
        {"run cut short", header + std::string("\x83" "ab", 3), OVU_ERRCODE_FAILED},
        {"too few packets", header + std::string("\x81" "abc", 4), OVU_ERRCODE_FAILED},
        {"huge claim", TgaHeader(10, 65535, 65535, 32, 0) + std::string("\xff" "abcd", 5),
         OVU_ERRCODE_FAILED},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LoadFile("bad.tga", c.bytes), c.want) << c.what;
}

TEST_F(ImageTest, FileMissingOnDiskIsLookedUpInTheImageMaps)
{
    OVU_ERRCODE err;
    // The constructor succeeds because the extension is known; whether the file exists matters
    // only in Load.
    ovu_Image missing(&err, const_cast<char *>("/nonexistent/dir/button.tga"));
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(missing.Load(), OVU_ERRCODE_FAILED);
    ovu_TgaImageFormat format;
    // A name with no extension and just two characters after the slash, so there is little to cut
    // off when the archive name is built; it has to fail, not read before the start.
    EXPECT_EQ(format.LoadRIM(const_cast<char *>("a/xy"), &missing), OVU_ERRCODE_FAILED);
}

TEST_F(ImageTest, NamesAndFormats)
{
    OVU_ERRCODE err = -99;
    ovu_Image noExtension(&err, const_cast<char *>("picture"));
    // An extension that selects no reader, or none at all, is reported by the constructor. Load on
    // such a picture then answers that it has no format.
    EXPECT_EQ(err, OVU_ERRCODE_NOMEMORY);
    EXPECT_EQ(noExtension.Load(), OVU_ERRCODE_BADARGUMENT);
    ovu_Image unknown(&err, const_cast<char *>("picture.png"));
    EXPECT_EQ(err, OVU_ERRCODE_NOMEMORY);
    ovu_Image none(&err, nullptr);
    EXPECT_EQ(err, OVU_ERRCODE_BADARGUMENT);

    const std::string longName(300, 'a');
    // The temporary string is gone after this statement, so GetFilename has to answer from the
    // picture's own copy, which is cut to 260 characters.
    ovu_Image longOne(&err, const_cast<char *>((longName + ".bmp").c_str()));
    EXPECT_EQ(strlen(longOne.GetFilename()), 260u);
}

TEST_F(ImageTest, LoadedImageIsNotLoadedAgainAndUnloadEmptiesIt)
{
    ASSERT_EQ(LoadFile("once.bmp", Bmp24(1, 1, {{W}})), 0);
    ovu_Surface *first = image_->TheSurface();
    // Overwrites the file on the disk. A second Load that read it again would fail, so success and
    // the same surface pointer show that the loaded picture was kept.
    dir_.write("once.bmp", "garbage");
    EXPECT_EQ(image_->Load(), 0);
    EXPECT_EQ(image_->TheSurface(), first);
    EXPECT_EQ(image_->Unload(), 0);
    EXPECT_EQ(image_->TheSurface(), nullptr);
    EXPECT_EQ(image_->Load(), OVU_ERRCODE_BADARGUMENT);   // no format until a new name
}

TEST_F(ImageTest, ImagesAndCursorsLeaveTheObjectCountAsTheyFoundIt)
{
    // Taken while no picture is held, so the count can only come back to it if picture, cursor and
    // their surfaces are all released.
    const int32_t before = ovu_Base::m_baseRefCount;
    {
        ASSERT_EQ(LoadFile("c.tga", TgaHeader(2, 1, 1, 32, 0x20) + std::string("abcd", 4)), 0);
        OVU_ERRCODE err;
        ovu_Cursor cursor(&err, const_cast<char *>(path_.c_str()));
        // Starting from -1 shows that the hotspot of a fresh cursor is really written as (0, 0).
        long x = -1, y = -1;
        cursor.GetHotspot(&x, &y);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
        cursor.SetHotspot(3, 4);
        // Either pointer may be null when just one coordinate is wanted.
        cursor.GetHotspot(nullptr, &y);
        EXPECT_EQ(y, 4);
        EXPECT_EQ(cursor.Load(), 0);
        // The cursor goes at the end of the block, but the fixture's picture would live until
        // TearDown, so it is released by hand before the count is compared.
        image_.reset();
    }
    EXPECT_EQ(ovu_Base::m_baseRefCount, before);
}

TEST(OvuImageMaps, RecordsAreCheckedBeforeUse)
{
    // These are 24 bytes, more than the 8 * 2 = 16 a good record needs, so the refused records
    // below that use all of them do not fail for lack of pixels.
    const std::string pixels(2 * 4 * 3, 'p');   // pitch 8 (width 3 needs 6), 2 rows
    const std::string good = RimRecord(3, 2, 8, 1, pixels.substr(0, 16));
    ovu_RimHeader h;
    const unsigned char *p = nullptr;
    auto parse = [&](const std::string &r) {
        return ovu_ImageMaps::ParseRim(reinterpret_cast<const unsigned char *>(r.data()), r.size(),
                                       &h, &p);
    };
    ASSERT_TRUE(parse(good));
    EXPECT_EQ(h.width, 3);
    EXPECT_EQ(h.height, 2);
    EXPECT_EQ(h.pitch, 8);
    // Parsing copies nothing: the pointer leads into the record itself, just past its 16-byte
    // header, and is good only as long as the record's bytes are.
    EXPECT_EQ(p, reinterpret_cast<const unsigned char *>(good.data()) + 16);
    EXPECT_FALSE(parse(RimRecord(3, 2, 8, 2, pixels)));        // version 2
    EXPECT_FALSE(parse(good.substr(0, good.size() - 1)));     // pixels cut short
    EXPECT_FALSE(parse(RimRecord(3, 2, 5, 1, pixels)));       // pitch shorter than a row
    EXPECT_FALSE(parse(RimRecord(-3, 2, 8, 1, pixels)));
    EXPECT_FALSE(parse("RIMF"));
    EXPECT_FALSE(parse(std::string("ALPH") + good.substr(4)));

    const std::string mask = AlphaRecord(1, "abcdef");
    const unsigned char *m = nullptr;
    auto bytes = reinterpret_cast<const unsigned char *>(mask.data());
    // A mask has one byte for each pixel and no padding, so 3 * 2 = 6 bytes are enough here, while
    // the width of 4 tried next needs 8.
    EXPECT_TRUE(ovu_ImageMaps::ParseAlpha(bytes, mask.size(), 3, 2, &m));
    EXPECT_EQ(m, bytes + 16);
    EXPECT_FALSE(ovu_ImageMaps::ParseAlpha(bytes, mask.size(), 4, 2, &m));
    const std::string v2 = AlphaRecord(2, "abcdef");
    EXPECT_FALSE(ovu_ImageMaps::ParseAlpha(reinterpret_cast<const unsigned char *>(v2.data()),
                                           v2.size(), 3, 2, &m));
}

TEST_F(ImageTest, FailedLoadKeepsNoHalfMadePicture)
{
    // On a 32-bit screen the reader makes the surface and then refuses.
    screen_.reset();
    SDL_Surface *raw = SDL_CreateRGBSurface(SDL_SWSURFACE, 8, 8, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    OVU_ERRCODE err;
    std::unique_ptr<ovu_Surface> screen32(new ovu_Surface(&err, raw, 1));
    ovu_SetPrimarySurface(screen32.get());
    EXPECT_EQ(LoadFile("deep.bmp", Bmp24(1, 1, {{W}})), OVU_ERRCODE_FAILED);
    EXPECT_EQ(image_->TheSurface(), nullptr);
    EXPECT_EQ(image_->Load(), OVU_ERRCODE_FAILED);   // tried again, not taken as loaded
    // The picture is released while the screen is still there, and the primary pointer is cleared
    // before screen32 is destroyed at the end of the test.
    image_.reset();
    ovu_SetPrimarySurface(nullptr);
}

TEST_F(ImageTest, PictureMissingOnDiskComesFromTheImageMaps)
{
    // A 3 x 2 picture with rows of 8 bytes (one pixel of padding each).
    std::string pixels;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            Put16(pixels, 0x100 * (y + 1) + x);
    const std::string rim = RimRecord(3, 2, 8, 1, pixels);
    // The names differ in what goes with them: btn has a whole mask, nomask has none, shortmask
    // has 5 bytes of the 6 needed, old carries version 2 and cut lacks its last byte.
    ASSERT_TRUE(ZFS_WriteFile(dir_.file("rim555.zfs").c_str(),
                              {{"btn.rim", rim}, {"nomask.rim", rim}, {"shortmask.rim", rim},
                               {"old.rim", RimRecord(3, 2, 8, 2, pixels)},
                               {"cut.rim", rim.substr(0, rim.size() - 1)}}));
    ASSERT_TRUE(ZFS_WriteFile(dir_.file("alp.zfs").c_str(),
                              {{"btn.alp", AlphaRecord(1, "abcdef")},
                               {"shortmask.alp", AlphaRecord(1, "abcde")}}));
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);   // the archives are found in the data folder
    {
        // The inner block ends the life of the pictures, so that the check after it can see the
        // archives closed.
        OVU_ERRCODE err;
        // Folders and extension are dropped from the name, with backslashes as well as slashes as
        // separators, so this looks up btn.rim and btn.alp.
        ovu_Image btn(&err, const_cast<char *>("C:\\art\\btn.tga"));
        ASSERT_TRUE(ovu_ImageMaps::IsOpen());
        ASSERT_EQ(btn.Load(), OVU_ERRCODE_SUCCESS);
        ovu_Surface *s = btn.TheSurface();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->Width(), 3);
        EXPECT_EQ(s->Height(), 2);
        EXPECT_EQ(s->Pitch(), 8);
        // Row 1 holds 0x200 to 0x203, the last of them padding, so pixel 2 is 0x202. Reading the
        // rows without their padding would give another value.
        EXPECT_EQ(Get16(s, 2, 1), 0x202);
        ASSERT_NE(btn.TheAlphaSurface(), nullptr);
        EXPECT_EQ(s->GetAlphaSurface(), btn.TheAlphaSurface());
        // Byte 1 * 3 + 2 = 5 of "abcdef".
        EXPECT_EQ(Get8(btn.TheAlphaSurface(), 2, 1), 'f');

        ovu_Image nomask(&err, const_cast<char *>("art/nomask.bmp"));
        // A missing or too short mask does not fail the load; the picture just comes without an
        // alpha plane. A bad colour record, as in the loop below, does fail it.
        EXPECT_EQ(nomask.Load(), OVU_ERRCODE_SUCCESS);
        EXPECT_EQ(nomask.TheAlphaSurface(), nullptr);
        ovu_Image shortMask(&err, const_cast<char *>("shortmask.tga"));
        EXPECT_EQ(shortMask.Load(), OVU_ERRCODE_SUCCESS);
        EXPECT_EQ(shortMask.TheAlphaSurface(), nullptr);
        for (const char *refused : {"old.tga", "cut.tga", "absent.tga"}) {
            ovu_Image image(&err, const_cast<char *>(refused));
            EXPECT_EQ(image.Load(), OVU_ERRCODE_FAILED) << refused;
        }
    }
    EXPECT_FALSE(ovu_ImageMaps::IsOpen());   // closed with the last image
    // Goes back to the old folder before the temporary one is cleaned up.
    ASSERT_EQ(chdir(cwd), 0);
}

TEST_F(ImageTest, EveryTruncationAndRandomDamageFailsCleanly)
{
    // The first two pixels of each line are equal and the others differ, so the compressed file
    // has a run as well as literals to be damaged.
    std::string rle;
    for (int y = 0; y < 3; ++y)
        rle += TgaRleLine(std::string("\x01\x02\x03\x01\x02\x03\x09\x08\x07\x04\x05\x06", 12), 3);
    const struct {
        const char *name;
        std::string bytes;
    } files[] = {
        {"t.bmp", Bmp24(3, 2, {{R, G, B}, {W, K, R}})},
        {"p.bmp", Bmp8(3, -2, {K, R, G}, {{1, 2, 0}, {2, 1, 0}})},
        {"u.tga", TgaHeader(2, 2, 2, 32, 0, "x") + std::string(16, '\x7f')},
        {"r.tga", TgaHeader(10, 4, 3, 24, 0x20) + rle},
    };
    // A fixed seed gives the same damage on each run, so a failure can be repeated. The users
    // shift the number down because the lowest bits of such a generator repeat after a short
    // cycle.
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (const auto &f : files) {
        // The whole file must load first; otherwise the failures of its shortened copies would say
        // nothing.
        ASSERT_EQ(LoadFile(f.name, f.bytes), OVU_ERRCODE_SUCCESS) << f.name;
        // Goes from the empty file to one byte short of the whole. None of the four files has
        // spare bytes at the end, so even the longest cut has to fail.
        for (size_t n = 0; n < f.bytes.size(); ++n)
            EXPECT_NE(LoadFile(f.name, f.bytes.substr(0, n)), OVU_ERRCODE_SUCCESS)
                << f.name << " cut to " << n;
        for (int round = 0; round < 300; ++round) {
            std::string damaged = f.bytes;
            for (int k = 0; k < 3; ++k)
                damaged[(next() >> 8) % damaged.size()] = static_cast<char>(next() >> 16);
            LoadFile(f.name, damaged);   // any result, but within the bytes
        }
    }
}

}  // namespace ovu_image_test
