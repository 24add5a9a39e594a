/*
 * Checks the packing of colours into 16 bits and the conversion of 24-bit and palette pictures
 * into 16-bit surfaces, comparing raw pixel values. A Test_Screen decides the format for as long
 * as it lives, true for 5-5-5 and false for 5-6-5, so it is created before the conversion that
 * depends on it. Without one, 5-6-5 applies.
 */
#include "common/core/ovu_pixel.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/common/surface_fixture.h"

TEST(OvuPixel, WhiteFollowsThePrimaryFormat)
{
    // Green is cut to five bits even in the six-bit field: 31 << 11, 31 << 6 and 31 add up to
    // 0xFFDF, with bit 0x20 left clear.
    EXPECT_EQ(ovu_Pixel::Get16BitRGB(255, 255, 255), 0xFFDF);   // no screen: 5-6-5
    {
        // The inner scope ends this screen before the next one is made.
        Test_Screen screen(true);
        EXPECT_EQ(ovu_Pixel::Get16BitRGB(255, 255, 255), 0x7FFF);
        EXPECT_EQ(ovu_Pixel::Get16BitRGB(255, 0, 0), 0x7C00);
    }
    Test_Screen screen(false);
    EXPECT_EQ(ovu_Pixel::Get16BitRGB(255, 255, 255), 0xFFDF);
    EXPECT_EQ(ovu_Pixel::Get16BitRGB(0, 0, 255), 0x001F);
}

TEST(OvuPixel, Convert24SkipsRowPaddingAndReadsBlueGreenRed)
{
    Test_Screen screen(true);
    auto dest = Make_Surface(4, 3);
    // A marker value in a surface larger than the 2 by 2 picture reveals writes beyond the
    // picture.
    Fill16(dest.get(), [](long, long) { return 0x1234; });
    // Two pixels a row, 8 bytes a row (2 bytes of padding, filled with junk).
    std::vector<unsigned char> data = {
        0, 0, 255, 0, 255, 0, 0xAA, 0xAA,   // red, green
        255, 0, 0, 255, 255, 255, 0xAA, 0xAA,   // blue, white
    };
    // Six of a row's 8 bytes are pixels, so row 1 starts at byte 8. Starting at byte 6 would take
    // the junk 0xAA, 0xAA, 255 for its first pixel.
    ASSERT_EQ(ovu_Pixel::Convert24To16(dest.get(), data.data(), 2, 2, 8), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(Get16(dest.get(), 0, 0), 0x7C00);
    EXPECT_EQ(Get16(dest.get(), 1, 0), 0x03E0);
    EXPECT_EQ(Get16(dest.get(), 0, 1), 0x001F);
    EXPECT_EQ(Get16(dest.get(), 1, 1), 0x7FFF);
    EXPECT_EQ(Get16(dest.get(), 2, 0), 0x1234);   // outside the picture: untouched
    EXPECT_EQ(Get16(dest.get(), 0, 2), 0x1234);
}

TEST(OvuPixel, Convert8ThreeWideWithStrideFour)
{
    Test_Screen screen(false);
    auto dest = Make_Surface(3, 2);
    tagRGBQUAD palette[256] = {};
    // Entries are in the order blue, green, red, reserved, so the third number is red.
    palette[1] = {0, 0, 255, 0};     // red
    palette[2] = {255, 0, 0, 0};     // blue
    palette[3] = {0, 255, 0, 0};     // green
    unsigned char data[] = {1, 2, 3, 9, 3, 2, 1, 9};   // 9: the padding byte
    ASSERT_EQ(ovu_Pixel::Convert8To16(dest.get(), data, 3, 2, 4, palette), OVU_ERRCODE_SUCCESS);
    const uint16_t expect[2][3] = {{0xF800, 0x001F, 0x07C0}, {0x07C0, 0x001F, 0xF800}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(Get16(dest.get(), x, y), expect[y][x]) << x << "," << y;
}

TEST(OvuPixel, ConvertLocksASurfaceWithoutBuffer)
{
    auto dest = Make_Surface(2, 1);
    void *p = nullptr;
    // Locking and unlocking once leaves the surface without a buffer, which is the state this test
    // needs.
    dest->Lock(nullptr, &p, 0);
    dest->Unlock(p, nullptr);
    ASSERT_EQ(dest->Buffer(), nullptr);
    unsigned char data[] = {255, 255, 255, 0, 0, 0};
    EXPECT_EQ(ovu_Pixel::Convert24To16(dest.get(), data, 2, 1, 6), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(Get16(dest.get(), 0, 0), 0xFFDF);
    // The conversion has to undo its own lock: no buffer remains and the pixel address no longer
    // counts as locked.
    EXPECT_EQ(dest->Buffer(), nullptr);
    EXPECT_FALSE(dest->IsLocked(static_cast<void *>(Pixel_Address(dest.get(), 0, 0))));
}

TEST(OvuPixel, RefusesMissingSmallOrNonSixteenBitDestinations)
{
    unsigned char data[64] = {};
    tagRGBQUAD palette[256] = {};
    // Large enough for the 1 by 1 picture, so its 8-bit depth is the only reason to refuse it.
    auto s8 = Make_Surface(4, 4, 8);
    auto small = Make_Surface(2, 2);
    EXPECT_EQ(ovu_Pixel::Convert24To16(nullptr, data, 1, 1, 3), OVU_ERRCODE_BADARGUMENT);
    EXPECT_EQ(ovu_Pixel::Convert24To16(s8.get(), data, 1, 1, 3), OVU_ERRCODE_BADARGUMENT);
    EXPECT_EQ(ovu_Pixel::Convert24To16(small.get(), data, 3, 1, 9), OVU_ERRCODE_BADARGUMENT);
    EXPECT_EQ(ovu_Pixel::Convert8To16(small.get(), data, 1, 3, 4, palette),
              OVU_ERRCODE_BADARGUMENT);
    EXPECT_EQ(ovu_Pixel::Convert8To16(small.get(), data, 1, 1, 4, nullptr),
              OVU_ERRCODE_BADARGUMENT);
}
