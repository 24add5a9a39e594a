/*
 * Checks a map of one bit per pixel in three ways: polygons scanned into it, polygons tested
 * against it, and the bitmap it prints. Polygons come from make_poly, while pixel and count_set
 * read Bits directly, so a scan is judged without relying on Test_Poly. A test starts from a newly
 * constructed map, which has to be clear for the expected counts to hold.
 */
#include "render/occlusion_map.h"
#include "tests/support/temp_dir.h"
#include "util/processor.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <utility>

namespace {

// The map is used under the simulation's rounding toward minus infinity.
class Occlusion_Test : public ::testing::Test {
protected:
    void SetUp() override { Set_Rounding(0x700); }
    void TearDown() override { InitFPU(); }
};

// The polygon is zeroed first, so Corner_Count starts at 0 and doubles as the index of the next
// free corner. The caller must not list more corners than Corner holds.
OCC_POLY make_poly(std::initializer_list<std::pair<float, float>> corners)
{
    OCC_POLY p{};
    for (auto &c : corners) {
        p.Corner[p.Corner_Count].x = c.first;
        p.Corner[p.Corner_Count].y = c.second;
        ++p.Corner_Count;
    }
    return p;
}

bool pixel(const COcclusionMap &m, int x, int y)
{
    // The leftmost pixel of a word is its top bit: x = 33 reads word 1 shifted right by 30. There
    // is no range check, so x and y must lie on the map.
    return (m.Bits[y][x / 32] >> (31 - x % 32)) & 1;
}

int count_set(const COcclusionMap &m)
{
    int n = 0;
    for (int y = 0; y < OCCLUSION_HEIGHT; ++y)
        for (int x = 0; x < OCCLUSION_WIDTH; ++x)
            n += pixel(m, x, y);
    return n;
}

}  // namespace

TEST_F(Occlusion_Test, SquareSetsRowsFromTopToBeforeBottomInclusiveOfBothEnds)
{
    COcclusionMap map;
    OCC_POLY square = make_poly({{10, 10}, {20, 10}, {20, 20}, {10, 20}});
    map.Scan_Poly(&square);
    // The whole map is compared, so a stray bit anywhere fails. Row 20 is left out but column 20
    // is kept: 10 rows of 11 pixels.
    for (int y = 0; y < OCCLUSION_HEIGHT; ++y)
        for (int x = 0; x < OCCLUSION_WIDTH; ++x)
            EXPECT_EQ(pixel(map, x, y), y >= 10 && y <= 19 && x >= 10 && x <= 20) << x << "," << y;
}

TEST_F(Occlusion_Test, SpanAcrossWordsAndWithinOneWord)
{
    struct Case {
        // In order: inside word 0, across words 0 to 2, the full row, the two bits either side of
        // a word boundary, and exactly word 2.
        float x0, x1;
    } cases[] = {{3, 9}, {30, 70}, {0, 319}, {31, 32}, {64, 95}};
    for (const Case &c : cases) {
        COcclusionMap map;
        OCC_POLY p = make_poly({{c.x0, 5}, {c.x1, 5}, {c.x1, 6}, {c.x0, 6}});
        map.Scan_Poly(&p);
        for (int x = 0; x < OCCLUSION_WIDTH; ++x)
            EXPECT_EQ(pixel(map, x, 5), x >= c.x0 && x <= c.x1) << c.x0 << ".." << c.x1 << " at " << x;
        EXPECT_EQ(count_set(map), static_cast<int>(c.x1 - c.x0 + 1));
    }
}

TEST_F(Occlusion_Test, SliverNarrowerThanAPixelSetsNothing)
{
    COcclusionMap map;
    // No whole x lies between 50.2 and 50.7, so the span is empty in every row.
    OCC_POLY sliver = make_poly({{50.2f, 10}, {50.7f, 10}, {50.7f, 30}, {50.2f, 30}});
    map.Scan_Poly(&sliver);
    EXPECT_EQ(count_set(map), 0);
}

TEST_F(Occlusion_Test, TestAnswersTrueAfterScanAndFalseAfterReset)
{
    OCC_POLY polys[] = {
        make_poly({{10, 10}, {20, 10}, {20, 20}, {10, 20}}),
        make_poly({{100.5f, 3.2f}, {180.25f, 60.7f}, {40.1f, 200.9f}}),
        make_poly({{0, 0}, {319, 0}, {319, 239}, {0, 239}}),
        make_poly({{160, 10}, {200, 40}, {190, 90}, {150, 120}, {120, 80}, {130, 30}}),
    };
    for (OCC_POLY &p : polys) {
        COcclusionMap map;
        // A new map must already answer false, and Reset must bring it back to that state.
        EXPECT_FALSE(map.Test_Poly(&p));
        map.Scan_Poly(&p);
        EXPECT_TRUE(map.Test_Poly(&p));
        map.Reset();
        EXPECT_FALSE(map.Test_Poly(&p));
    }
}

TEST_F(Occlusion_Test, TestFailsWhenOnlyPartIsCovered)
{
    COcclusionMap map;
    OCC_POLY small = make_poly({{10, 10}, {20, 10}, {20, 20}, {10, 20}});
    // Shares its rows with the small square, but columns 21 to 40 are unmarked, and a partly
    // covered polygon must count as visible.
    OCC_POLY big = make_poly({{10, 10}, {40, 10}, {40, 20}, {10, 20}});
    map.Scan_Poly(&small);
    EXPECT_FALSE(map.Test_Poly(&big));
}

// An unclipped polygon reaching past the map marks and tests only its part
// on the map.
TEST_F(Occlusion_Test, SpansOutsideTheMapAreClampedToIt)
{
    struct Case {
        const char *what;
        OCC_POLY poly;
        int set;   // pixels marked
    } cases[] = {
        {"past the right edge", make_poly({{300, 10}, {330, 10}, {330, 20}, {300, 20}}), 20 * 10},
        {"past the left edge", make_poly({{-15, 10}, {5, 10}, {5, 20}, {-15, 20}}), 6 * 10},
        {"above and below", make_poly({{10, -30}, {19, -30}, {19, 300}, {10, 300}}), 10 * 240},
        {"wholly beside the map", make_poly({{400, 10}, {500, 10}, {500, 20}, {400, 20}}), 0},
        {"wholly above the map", make_poly({{10, -50}, {20, -50}, {20, -10}, {10, -10}}), 0},
    };
    for (Case &c : cases) {
        COcclusionMap map;
        map.Scan_Poly(&c.poly);
        EXPECT_EQ(count_set(map), c.set) << c.what;
        // Where nothing lands on the map, the answer of Test_Poly is left open.
        if (c.set) {
            EXPECT_TRUE(map.Test_Poly(&c.poly)) << c.what;
        }
    }
    COcclusionMap map;
    OCC_POLY off = make_poly({{300, 10}, {330, 10}, {330, 20}, {300, 20}});
    map.Scan_Poly(&off);
    EXPECT_TRUE(pixel(map, 319, 15));
    EXPECT_FALSE(pixel(map, 299, 15));
    OCC_POLY inside = make_poly({{305, 12}, {319, 12}, {319, 18}, {305, 18}});
    EXPECT_TRUE(map.Test_Poly(&inside));
}

TEST_F(Occlusion_Test, PrintWritesA9664ByteBmpBottomRowFirst)
{
    Temp_Dir dir;
    COcclusionMap map;
    map.Print(dir.file("clear.bmp").c_str());
    std::string clear = Read_File(dir.file("clear.bmp"));
    // 62 bytes of header, 240 rows of 40 bytes, and 2 more at the end.
    ASSERT_EQ(clear.size(), 9664u);
    const unsigned char header[62] = {
        'B', 'M', 0xC0, 0x25, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0, 40, 0, 0, 0, 0x40, 1, 0, 0,
        240, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x12, 0x0B, 0, 0, 0x12, 0x0B, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 0, 0, 0, 0, 0};
    EXPECT_EQ(clear.substr(0, 62), std::string(reinterpret_cast<const char *>(header), 62));
    EXPECT_EQ(clear.substr(62), std::string(9602, '\0'));

    map.Bits[0][0] = 0x80000000u;   // pixel (0, 0)
    map.Bits[239][9] = 0x00000001u; // pixel (319, 239)
    map.Print(dir.file("set.bmp").c_str());
    std::string set = Read_File(dir.file("set.bmp"));
    ASSERT_EQ(set.size(), 9664u);
    // Row 0 is stored last, at 62 + 239 * 40 = 9622. The word's high byte comes first there, so
    // its top bit shows as 0x80.
    EXPECT_EQ(static_cast<unsigned char>(set[9622]), 0x80);
    EXPECT_EQ(static_cast<unsigned char>(set[62 + 39]), 0x01);
}

TEST_F(Occlusion_Test, PrintToAnUnopenablePathWritesNothing)
{
    Temp_Dir dir;
    COcclusionMap map;
    std::string path = dir.file("missing/dir/map.bmp");
    map.Print(path.c_str());
    EXPECT_EQ(Read_File(path), "");
}
