#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "models/texture.h"

namespace mipmap_test {

namespace {

// 5-6-5 pixels with three bits of extra precision per channel.
MIPMAP_CONTEXT Context_565(std::vector<uint16_t> &source, int width, int height, std::vector<uint16_t> &out)
{
    out.assign(width * height / 4, 0xdead);
    return MIPMAP_CONTEXT{width, height, width * 2, 0, 0, {0xf800, 0x07e0, 0x001f}, {11, 5, 0}, {3, 3, 3},
                          source.data(), out.data()};
}

// 8-8-8 pixels in the low three bytes, alpha in the top one.
MIPMAP_CONTEXT Context_888(std::vector<uint32_t> &source, int width, int height, std::vector<uint32_t> &out)
{
    out.assign(width * height / 4, 0xdeadbeef);
    return MIPMAP_CONTEXT{width, height, width * 4, 0, 0, {0xff, 0xff00, 0xff0000}, {0, 8, 16}, {2, 2, 2},
                          source.data(), out.data()};
}

}  // namespace

TEST(MipMap, AFlatImageStaysFlatAndLosesItsAlpha)
{
    std::vector<uint32_t> source(8 * 4, 0xff305070u), out;
    MIPMAP_CONTEXT context = Context_888(source, 8, 4, out);
    Build_MipMap_Level_32(context);
    EXPECT_EQ(context.Width_1, 7);
    EXPECT_EQ(context.Height_1, 3);
    for (uint32_t pixel : out)
        EXPECT_EQ(pixel, 0x00305070u);

    std::vector<uint16_t> source16(4 * 8, 0x8410), out16;   // 16, 32, 16 in 5-6-5
    MIPMAP_CONTEXT context16 = Context_565(source16, 4, 8, out16);
    Build_MipMap_Level(context16);
    for (uint16_t pixel : out16)
        EXPECT_EQ(pixel, 0x8410);
}

// One lit source pixel, seen by each filter with its weight over its divisor.
TEST(MipMap, EachFilterWeighsItsWindow)
{
    struct Case {
        const char *what;
        uint32_t (*filter)(const MIPMAP_CONTEXT &, int, int);
        int x, y;                 // output pixel
        int lit_column, lit_row;  // the one source pixel at 144 red
        uint32_t expected;
    } cases[] = {
        {"interior centre", Filter_Pixel_32, 0, 0, 1, 1, 144 * 4 / 16},
        {"interior corner", Filter_Pixel_32, 0, 0, 2, 2, 144 * 1 / 16},
        {"interior side", Filter_Pixel_32, 0, 0, 0, 1, 144 * 2 / 16},
        {"right edge centre", Filter_Right_Edge_32, 1, 0, 3, 1, 144 * 4 / 12},
        {"right edge drops the column past the image", Filter_Right_Edge_32, 0, 0, 2, 1, 0},
        {"lower edge corner", Filter_Lower_Edge_32, 0, 1, 0, 2, 144 * 1 / 12},
        {"lower edge drops the row past the image", Filter_Lower_Edge_32, 0, 0, 1, 2, 0},
        {"lower right centre", Filter_Lower_Right_Pixel_32, 1, 1, 3, 3, 144 * 4 / 9},
        {"lower right corner", Filter_Lower_Right_Pixel_32, 1, 1, 2, 2, 144 * 1 / 9},
    };
    for (const Case &c : cases) {
        std::vector<uint32_t> source(4 * 4, 0), out;
        source[c.lit_row * 4 + c.lit_column] = 144;
        MIPMAP_CONTEXT context = Context_888(source, 4, 4, out);
        EXPECT_EQ(c.filter(context, c.x, c.y), c.expected) << c.what;
    }
}

TEST(MipMap, TheDriverPicksTheEdgeFiltersAndHalvesThePitch)
{
    // 4 x 4 source of 5-6-5 pixels, blue channel 0..15; the level is 2 x 2,
    // its rows 4 bytes apart.
    std::vector<uint16_t> source(16), out;
    for (int i = 0; i < 16; i++)
        source[i] = static_cast<uint16_t>(i);
    MIPMAP_CONTEXT context = Context_565(source, 4, 4, out);
    Build_MipMap_Level(context);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0], Filter_Pixel(context, 0, 0));
    EXPECT_EQ(out[1], Filter_Right_Edge(context, 1, 0));
    EXPECT_EQ(out[2], Filter_Lower_Edge(context, 0, 1));
    EXPECT_EQ(out[3], Filter_Lower_Right_Pixel(context, 1, 1));
    // The interior pixel: (0 + 2*1 + 2 + 2*4 + 4*5 + 2*6 + 8 + 2*9 + 10) / 16.
    EXPECT_EQ(out[0], 80 / 16);
    // The last one: (10 + 2*11 + 2*14 + 4*15) / 9.
    EXPECT_EQ(out[3], 120 / 9);

    // A 2 x 2 source makes one pixel with the lower-right filter; a single
    // column makes nothing.
    std::vector<uint16_t> tiny = {0, 0, 0, 9}, tiny_out;
    MIPMAP_CONTEXT two = Context_565(tiny, 2, 2, tiny_out);
    Build_MipMap_Level(two);
    EXPECT_EQ(tiny_out, std::vector<uint16_t>({4}));
    std::vector<uint16_t> column = {1, 2}, column_out;
    MIPMAP_CONTEXT one = Context_565(column, 1, 2, column_out);
    Build_MipMap_Level(one);
    EXPECT_TRUE(column_out.empty());
}

}  // namespace mipmap_test
