#include "tools/lib/font_atlas.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/temp_dir.h"

namespace {

const char DEJAVU[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Covered pixels of the cell of `code`.
int Ink(const Font_Atlas &atlas, int code)
{
    const int x0 = (code % FONT_ATLAS_GRID) * atlas.cell, y0 = (code / FONT_ATLAS_GRID) * atlas.cell;
    int ink = 0;
    for (int y = y0; y < y0 + atlas.cell; ++y)
        for (int x = x0; x < x0 + atlas.cell; ++x)
            ink += atlas.rgba[4 * (y * atlas.size + x) + 3] > 0;
    return ink;
}

TEST(FontAtlas, GlyphsSitInTheirCellsWithTheirAdvances)
{
    Font_Atlas atlas;
    std::string error;
    ASSERT_TRUE(Render_Font_Atlas(DEJAVU, 16, 12, atlas, error)) << error;
    EXPECT_EQ(atlas.size, 256);
    ASSERT_EQ(atlas.metrics.size(), 256u * FONT_ATLAS_METRICS);
    EXPECT_GT(Ink(atlas, 'A'), 10);
    EXPECT_GT(Ink(atlas, 0xE9), 10);   // Latin-1 e acute
    EXPECT_EQ(Ink(atlas, ' '), 0);
    EXPECT_EQ(Ink(atlas, 7), 0);   // controls stay empty
    const float *w = &atlas.metrics['W' * FONT_ATLAS_METRICS], *i = &atlas.metrics['i' * FONT_ATLAS_METRICS];
    EXPECT_GT(w[2], i[2]);   // W advances further than i
    EXPECT_GT(atlas.metrics[' ' * FONT_ATLAS_METRICS + 2], 0);
    EXPECT_EQ(atlas.metrics[7 * FONT_ATLAS_METRICS + 2], 0);
    // The cell's texture rectangle, and its bottom on the pen line.
    EXPECT_FLOAT_EQ(w[3], ('W' % 16) / 16.0f);
    EXPECT_FLOAT_EQ(w[4], ('W' / 16) / 16.0f);
    EXPECT_FLOAT_EQ(w[6], ('W' / 16 + 1) / 16.0f);
    EXPECT_FLOAT_EQ(w[1], 16);
}

// Alpha at (x, y) of a cell.
int Alpha(const Font_Atlas &atlas, int cell, int x, int y)
{
    const int x0 = (cell % FONT_ATLAS_GRID) * atlas.cell, y0 = (cell / FONT_ATLAS_GRID) * atlas.cell;
    return atlas.rgba[4 * ((y0 + y) * atlas.size + x0 + x) + 3];
}

TEST(FontAtlas, ThePointersCellHoldsAnArrowAndItsCharacterMovesToTheCellOfDel)
{
    Font_Atlas atlas;
    std::string error;
    ASSERT_TRUE(Render_Font_Atlas(DEJAVU, 16, 12, atlas, error)) << error;
    // The arrow: its tip at the top-left, its shaft down the left edge,
    // nothing at the cell's right or bottom-right.
    EXPECT_GT(Alpha(atlas, FONT_ATLAS_POINTER_CELL, 0, 1), 100);
    EXPECT_GT(Alpha(atlas, FONT_ATLAS_POINTER_CELL, 1, 8), 200);
    EXPECT_GT(Alpha(atlas, FONT_ATLAS_POINTER_CELL, 6, 13), 100);   // the tail
    EXPECT_EQ(Alpha(atlas, FONT_ATLAS_POINTER_CELL, 14, 2), 0);
    EXPECT_EQ(Alpha(atlas, FONT_ATLAS_POINTER_CELL, 15, 15), 0);
    // Its character is drawn from the cell of DEL and says so in its metrics.
    const int code = FONT_ATLAS_POINTER_CELL;
    EXPECT_GT(Ink(atlas, FONT_ATLAS_DISPLACED_CELL), 10);
    const float *m = &atlas.metrics[code * FONT_ATLAS_METRICS];
    EXPECT_FLOAT_EQ(m[3], (FONT_ATLAS_DISPLACED_CELL % 16) / 16.0f);
    EXPECT_FLOAT_EQ(m[4], (FONT_ATLAS_DISPLACED_CELL / 16) / 16.0f);
    EXPECT_GT(m[2], 0);
}

TEST(FontAtlas, MetricsBytesAreCountThenLittleEndianFloats)
{
    std::vector<float> metrics(2 * FONT_ATLAS_METRICS, 0.0f);
    metrics[2] = 1.0f;   // 0x3F800000
    const std::vector<uint8_t> bytes = Build_Font_Metrics(metrics);
    ASSERT_EQ(bytes.size(), 4u + 2 * 28);
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[1] | bytes[2] | bytes[3], 0);
    const uint8_t one[4] = {0x00, 0x00, 0x80, 0x3F};
    EXPECT_EQ(std::memcmp(&bytes[4 + 8], one, 4), 0);
}

TEST(FontAtlas, AFileThatIsNoFontIsRefused)
{
    Temp_Dir dir;
    dir.write("plain.ttf", "plain text, not a font\n");
    Font_Atlas atlas;
    std::string error;
    EXPECT_FALSE(Render_Font_Atlas(dir.file("plain.ttf").c_str(), 16, 12, atlas, error));
    EXPECT_NE(error.find("not a font"), std::string::npos);
}

}   // namespace
