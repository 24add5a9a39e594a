/*
 * Checks how Texture_Class turns a file name, or a request for blank pixels, into a GRAPHIC_BUFFER
 * with its size, Bpp, properties and mip count. The tests write small images into a temporary
 * folder, build textures from their bare names and read the result back through Get_Texture or
 * ShadowLock. File names go to the constructor in writable arrays, since a load may change the
 * extension in place. A file that cannot be used must still give a texture, the black fallback.
 */
#include "models/texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "models/image_write.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "tests/util/model_fixture.h"
#include "util/byte_writer.h"

namespace {

using model_fixture::In_Directory;

// Sets each byte of each pixel to the same fill, so that a test can tell from Buffer[0] alone
// which file was loaded. A failed ASSERT_TRUE leaves just this helper; the calling test goes on.
void Put_Tga(const char *name, int width, int height, int bpp, uint8_t fill)
{
    std::vector<uint8_t> pixels(size_t(width) * height * bpp, fill);
    ASSERT_TRUE(Write_Bytes(name, Build_TGA_Image(width, height, bpp, pixels.data(), false)));
}

class TextureTest : public ::testing::Test {
protected:
    Temp_Dir dir;
    // Must stay declared after dir, whose path it takes: members are built in this order and
    // destroyed in reverse.
    In_Directory here{dir.path()};
};

TEST_F(TextureTest, TargaFileGivesItsSizeAndAlphaProperty)
{
    Put_Tga("rgb.tga", 8, 4, 3, 0x40);
    Put_Tga("rgba.tga", 4, 8, 4, 0x80);
    char rgb[] = "rgb.tga", rgba[] = "rgba.tga";
    Texture_Class a(rgb), b(rgba);
    EXPECT_EQ(a.Get_Texture()->Width, 8);
    EXPECT_EQ(a.Get_Texture()->Height, 4);
    EXPECT_EQ(a.Get_Texture()->Bpp, 3);
    EXPECT_EQ(a.GetProperties(), 0);
    EXPECT_EQ(b.Get_Texture()->Bpp, 4);
    EXPECT_EQ(b.GetProperties(), TEXTURE_ALPHA);
    // File textures give their pixels up once uploaded.
    EXPECT_EQ(a.Get_Texture()->Buffer, nullptr);
    EXPECT_EQ(a.GetMipMapLevel(), 1);
}

TEST_F(TextureTest, ExtensionsMatchTheLoaderTable)
{
    const struct {
        const char *name;
        // What Find_Extension must return, -1 when no extension matches; `after` is the name as
        // the call leaves it.
        int row;
        const char *after;
    } cases[] = {
        {"a.ppm", 2, "a.tga"},   // lower-case ".ppm" is read from the Targa
        {"a.PPM", 0, "a.PPM"},   // in capitals it is not rewritten
        {"a.bmp", 1, "a.bmp"},
        {"a.TGA", 2, "a.TGA"},
        {"a.ppmx", -1, "a.ppmx"},
        {"noextension", -1, "noextension"},
        {"a.png", -1, "a.png"},
    };
    for (const auto &c : cases) {
        char name[32];
        strcpy(name, c.name);
        EXPECT_EQ(Texture_Class::Find_Extension(name), c.row) << c.name;
        EXPECT_STREQ(name, c.after);
    }
}

TEST_F(TextureTest, PpmNameReadsTheTargaAndRewritesTheCallersName)
{
    Put_Tga("skin.tga", 16, 16, 4, 1);
    char name[] = "skin.ppm";
    Texture_Class t(name);
    EXPECT_STREQ(name, "skin.tga");
    EXPECT_EQ(t.Get_Texture()->Width, 16);
    EXPECT_EQ(t.GetProperties(), TEXTURE_ALPHA);
}

TEST_F(TextureTest, UnreadableFilesGiveTheBlackFallback)
{
    Put_Tga("odd.tga", 6, 4, 3, 0xFF);   // not a power of two
    // Damaged sizes: a 512 x 512 Targa header without pixels, and a bitmap
    // whose header claims 65536 rows of which it holds two.
    std::vector<uint8_t> tga = Build_TGA_Image(1, 1, 4, std::vector<uint8_t>(4).data(), false);
    // A Targa header keeps the width in bytes 12-13 and the height in 14-15, low byte first: 0x00,
    // 0x02 reads as 2 * 256 = 512.
    tga[12] = tga[14] = 0;
    tga[13] = tga[15] = 0x02;
    ASSERT_TRUE(Write_Bytes("big.tga", tga));
    std::vector<uint8_t> bmp = Build_BMP_Image(4, 2, std::vector<uint8_t>(4 * 2 * 3).data());
    // A bitmap's height is the little-endian number at offset 22: 0, 0, 1, 0 reads as 1 * 65536.
    const uint8_t rows[4] = {0, 0, 1, 0};
    std::copy(rows, rows + 4, bmp.begin() + 22);
    ASSERT_TRUE(Write_Bytes("tall.bmp", bmp));
    const char *names[] = {"noextension", "missing.tga", "odd.tga", "x.png", "big.tga", "tall.bmp"};
    for (const char *n : names) {
        char name[32];
        strcpy(name, n);
        Log_Capture log;
        // False as the last argument keeps the pixels in memory, so that the first byte can be
        // checked for black.
        Texture_Class t(name, false, 0, 0, false);
        EXPECT_EQ(t.Get_Texture()->Width, TEXTURE_FALLBACK_SIZE) << n;
        EXPECT_EQ(t.Get_Texture()->Height, TEXTURE_FALLBACK_SIZE) << n;
        EXPECT_EQ(t.Get_Texture()->Bpp, 3) << n;
        ASSERT_NE(t.Get_Texture()->Buffer, nullptr);
        EXPECT_EQ(t.Get_Texture()->Buffer[0], 0);
        EXPECT_EQ(t.GetProperties(), 0) << n;
    }
    Log_Capture log;
    char bare[] = "noextension";
    Texture_Class t(bare);
    EXPECT_TRUE(log.Has("file not found noextension"));
}

TEST_F(TextureTest, MipLevelsAreLimited)
{
    Put_Tga("wide.tga", 256, 4, 3, 0);
    Put_Tga("thin.tga", 2, 64, 3, 0);
    const struct {
        const char *name;
        // The count kept is the smaller of the count asked for and the halvings the shorter side
        // allows: 256 x 4 allows two (4, 2, 1), so 9 is cut to 2, and 2 x 64 allows one.
        // GetMipMapLevel counts the full-size image too, hence the + 1 below.
        int asked, kept;
    } cases[] = {{"wide.tga", 3, 2}, {"wide.tga", 0, 0}, {"wide.tga", 9, 2}, {"thin.tga", 3, 1}};
    for (const auto &c : cases) {
        char name[32];
        strcpy(name, c.name);
        Texture_Class t(name, false, 0, c.asked, true);
        EXPECT_EQ(t.GetMipMapLevel(), c.kept + 1) << c.name << " " << c.asked;
    }
}

TEST_F(TextureTest, InMemoryTextureKeepsZeroedPixelsForTheShadows)
{
    char name[] = "shadow";
    Texture_Class t(32, name, 8, 8, true, 0, false);
    GRAPHIC_BUFFER *b = t.ShadowLock();
    ASSERT_NE(b->Buffer, nullptr);
    EXPECT_EQ(b->Width, 8);
    EXPECT_EQ(b->Bpp, 32);
    // Index 2047, the last byte when Bpp is counted in bytes a pixel.
    EXPECT_EQ(b->Buffer[8 * 8 * 32 - 1], 0);
    EXPECT_EQ(t.GetProperties(), TEXTURE_ALPHA);
    t.ShadowUnlock();   // without a GL context it only keeps the pixels
    Texture_Class small(16, name, 4, 4, false, 0, false);
    EXPECT_EQ(small.ShadowLock()->Bpp, 16);
    Texture_Class tiny(1, name, 4, 4, false, 0, false);
    EXPECT_EQ(tiny.ShadowLock()->Bpp, 3);
}

TEST_F(TextureTest, LoadRefusesAnImageOfAnotherSize)
{
    Put_Tga("a.tga", 4, 4, 3, 0x11);
    Put_Tga("b.tga", 4, 4, 3, 0x22);
    Put_Tga("c.tga", 8, 8, 3, 0x33);
    char a[] = "a.tga", b[] = "b.tga", c[] = "c.tga", d[] = "d.png";
    Texture_Class t(a, false, 0, 0, false);
    EXPECT_TRUE(t.Load(b));
    EXPECT_EQ(t.ShadowLock()->Buffer[0], 0x22);
    // The texture is 4 x 4, so an 8 x 8 image is refused, and so is a name without a loader. A
    // refused load leaves the earlier pixels, which the 0x22 below proves.
    EXPECT_FALSE(t.Load(c));
    EXPECT_FALSE(t.Load(d));
    EXPECT_EQ(t.ShadowLock()->Buffer[0], 0x22);
}

TEST_F(TextureTest, CacheMakesOneTexturePerName)
{
    Put_Tga("one.tga", 4, 4, 3, 0);
    Texture_Cache_Class cache;
    Texture_Class *a = cache.Use_Item("one.tga"), *b = cache.Use_Item("one.tga");
    EXPECT_EQ(a, b);
    // One reference for each Use_Item call and one more that stays behind for the cache; the test
    // gives back its own two.
    EXPECT_EQ(a->Get_Ref_Count(), 3);
    a->Release();
    b->Release();
}

}  // namespace
