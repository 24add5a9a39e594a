/*
 * Checks colour quantization from both ends: histogram cells reduced to a short palette, and a
 * palette turned into a lookup table over 5-bit colour cells. The histogram tests fill Count cells
 * by hand, call Quantize_Vectors and read Palette; the box test reads the bounds and sums taken
 * from the same kind of counts. The colour map test installs a table and compares a sample of it
 * with a brute-force search.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "models/color_map.h"
#include "models/histogram.h"

TEST(Histogram, BitsAreClampedToFiveToSeven)
{
    EXPECT_EQ(Histogram_Class(3).Bits, 5);
    EXPECT_EQ(Histogram_Class(9).Bits, 7);
    Histogram_Class h(6);
    EXPECT_EQ(h.Bits, 6);
    EXPECT_EQ(h.Shift, 2);
    EXPECT_EQ(h.Double_Bits, 12);
}

TEST(Histogram, OneOccupiedCellGivesItsCornerColour)
{
    Histogram_Class h(5);
    h.Count(3, 10, 31) = 17;
    ASSERT_EQ(h.Quantize_Vectors(8), 1);
    // At 5 bits a cell spans 8 levels, so indices 3, 10 and 31 give 24, 80 and 248; the count of
    // 17 does not matter for a lone cell.
    EXPECT_EQ(h.Palette[0].red, 24);
    EXPECT_EQ(h.Palette[0].green, 80);
    EXPECT_EQ(h.Palette[0].blue, 248);
    EXPECT_EQ(h.Palette[1].red, 0);   // the rest stays zero
}

TEST(Histogram, FewerCellsThanColoursAndOneColourOnly)
{
    Histogram_Class h(5);
    h.Count(0, 0, 0) = 5;
    h.Count(31, 0, 0) = 5;
    h.Count(0, 31, 31) = 1;
    // Both calls use one histogram, so the first must leave the counts intact for the second.
    EXPECT_EQ(h.Quantize_Vectors(1), 1);
    ASSERT_EQ(h.Quantize_Vectors(16), 3);
    std::vector<int> reds;
    for (int i = 0; i < 3; ++i)
        reds.push_back(h.Palette[i].red + h.Palette[i].green);
    std::sort(reds.begin(), reds.end());
    EXPECT_EQ(reds, (std::vector<int>{0, 248, 248}));
    for (int i = 3; i < 16; ++i)
        EXPECT_EQ(h.Palette[i].red + h.Palette[i].green + h.Palette[i].blue, 0);
}

TEST(Histogram, SplitsTheWidestClusterFirstAtItsGap)
{
    Histogram_Class h(5);
    // Two tight clusters far apart on the green axis, and a lone cell.
    h.Count(10, 2, 10) = 100;
    h.Count(10, 3, 10) = 100;
    h.Count(10, 28, 10) = 100;
    h.Count(10, 29, 10) = 100;
    ASSERT_EQ(h.Quantize_Vectors(2), 2);
    std::vector<int> greens = {h.Palette[0].green, h.Palette[1].green};
    std::sort(greens.begin(), greens.end());
    EXPECT_EQ(greens, (std::vector<int>{20, 228}));   // mean index 2.5 and 28.5, scaled by 8
}

TEST(Histogram, EmptyHistogramIsRefused)
{
    Histogram_Class h(5);
    EXPECT_EQ(h.Quantize_Vectors(4), 0);
}

TEST(VectorSpace, ShrinksToItsOccupiedCells)
{
    Histogram_Class h(5);
    h.Count(4, 5, 6) = 2;
    h.Count(7, 9, 6) = 1;
    Vector_Space_Class box(h, 0, 0, 0, 31, 31, 31);
    EXPECT_EQ(box.Min0, 4);
    EXPECT_EQ(box.Max0, 7);
    EXPECT_EQ(box.Min1, 5);
    EXPECT_EQ(box.Max1, 9);
    EXPECT_EQ(box.Min2, 6);
    EXPECT_EQ(box.Max2, 6);
    EXPECT_EQ(box.Sum, 3);
    // Meanv0 is the count-weighted sum of indices, not yet divided by Sum.
    EXPECT_EQ(box.Meanv0, 4 * 2 + 7);
    EXPECT_GE(box.Get_Variance(), 0);
}

TEST(ColorMap, EveryCellTakesTheNearestOfTheFirst255Entries)
{
    RGB palette[256];
    for (int i = 0; i < 256; ++i)
        palette[i] = RGB{static_cast<uint8_t>((i * 37) & 0xFF), static_cast<uint8_t>((i * 91) & 0xFF),
                         static_cast<uint8_t>((i * 13) & 0xFF)};
    palette[255] = RGB{0, 0, 0};
    palette[0] = RGB{1, 1, 1};
    std::vector<unsigned char> table(COLOR_MAP_CELLS);
    Set_ColorMap(table.data(), palette);
    EXPECT_EQ(Color_Map, table.data());
    for (int cell = 0; cell < COLOR_MAP_CELLS; cell += 97) {
        // A cell index holds red from bit 10, green from bit 5 and blue from bit 0; + 4 takes the
        // middle of the 8-level cell.
        const int cr = 8 * (cell >> 10) + 4, cg = 8 * ((cell >> 5) & 31) + 4, cb = 8 * (cell & 31) + 4;
        int best = -1, best_d = 1 << 30;
        for (int e = 0; e < 255; ++e) {
            const int dr = palette[e].red - cr, dg = palette[e].green - cg, db = palette[e].blue - cb;
            const int d = dr * dr + dg * dg + db * db;
            // Strictly less, so a tie keeps the lower entry.
            if (d < best_d) {
                best_d = d;
                best = e;
            }
        }
        EXPECT_EQ(table[cell], best) << cell;
    }
    // Entry 255 is exactly black, yet black maps elsewhere; one cell, one index.
    EXPECT_EQ(Get_Palette_Index(0, 0, 0), 0);
    // 200 and 207 both give 25 when divided by 8, 100 and 103 give 12, 50 and 55 give 6.
    EXPECT_EQ(Get_Palette_Index(200, 100, 50), Get_Palette_Index(207, 103, 55));
    // The global points into the local vector and must not outlive it.
    Color_Map = nullptr;
}
