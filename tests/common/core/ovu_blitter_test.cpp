/*
 * Checks the blitter pixel by pixel: copying, keying, blending, alpha mixing, tiling, stretching,
 * filling and bevels. Most tests run twice, once per 16-bit screen format; a source gets a
 * distinct value at each position and a destination a flat background, so the expected result can
 * be computed from coordinates and a stray write shows up. Separate tests cover 8-bit and 24-bit
 * surfaces, the screen change hook and copying within one surface. The calls answer 0 when done or
 * when nothing is visible, and 4 when they refuse the arguments.
 */
#include "common/core/ovu_blitter.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/common/surface_fixture.h"

namespace {

// Distinct pixel per position, never the colour key used below.
uint16_t Pattern(long x, long y) { return static_cast<uint16_t>(0x100 + y * 16 + x); }
// Pattern starts at 0x100 and would need y * 16 + x = 0x321 to reach this value, far beyond the
// small sources used here, so background and picture cannot be confused.
const uint16_t kBackground = 0x0421;

// The parameter is true for a 5-5-5 screen and false for 5-6-5, and expected values are chosen by
// it.
class BlitterTest : public ::testing::TestWithParam<bool> {
protected:
    BlitterTest() : screen_(GetParam()), blitter_(&err_) {}
    bool Is555() const { return GetParam(); }
    // In 5-6-5 the lowest green bit is clear, giving green 62 and not 63. The blend and alpha
    // tests expect exactly this value back.
    uint16_t White() const { return Is555() ? 0x7FFF : 0xFFDF; }

    std::unique_ptr<ovu_Surface> Source(long w, long h)
    {
        auto s = Make_Surface(w, h);
        Fill16(s.get(), Pattern);
        return s;
    }
    std::unique_ptr<ovu_Surface> Dest(long w, long h)
    {
        auto s = Make_Surface(w, h);
        Fill16(s.get(), [](long, long) { return kBackground; });
        return s;
    }

    // Members are built in this order. err_ must come before blitter_, whose constructor receives
    // its address: declared later, its -99 would be written over the constructor's answer. screen_
    // is built before the blitter and destroyed after it.
    OVU_ERRCODE err_ = -99;
    Test_Screen screen_;
    ovu_Blitter blitter_;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Formats, BlitterTest, ::testing::Values(true, false),
                         [](const auto &info) { return info.param ? "Rgb555" : "Rgb565"; });

TEST_P(BlitterTest, CopyClipsAtEveryEdge)
{
    auto src = Source(5, 4);
    tagRECT whole = {0, 0, 5, 4};
    struct Case {
        long x, y;
    } cases[] = {{1, 1}, {-2, -1}, {6, 5}, {-4, 3}, {2, -3}};
    // The offsets cover a copy wholly inside and copies cut at the top left, bottom right, bottom
    // left and top. At (-2, -1) the destination corner must show Pattern(2, 1); at (6, 5) only two
    // pixels of the picture remain visible.
    for (const Case &c : cases) {
        auto dst = Dest(8, 6);
        ASSERT_EQ(blitter_.Blt(dst.get(), c.x, c.y, src.get(), &whole, OVU_BLTFLAG_COPY), 0);
        for (long y = 0; y < 6; ++y) {
            for (long x = 0; x < 8; ++x) {
                const long sx = x - c.x, sy = y - c.y;
                const bool inside = sx >= 0 && sx < 5 && sy >= 0 && sy < 4;
                EXPECT_EQ(Get16(dst.get(), x, y), inside ? Pattern(sx, sy) : kBackground)
                    << "at " << c.x << "," << c.y << " pixel " << x << "," << y;
            }
        }
    }
}

TEST_P(BlitterTest, SourceRectangleOutsideTheSourceMovesTheLandingPoint)
{
    auto src = Source(4, 4);
    auto dst = Dest(6, 6);
    tagRECT r = {-1, -2, 2, 1};   // only (0..2, 0..1) exists; lands at (1+1, 1+2)
    ASSERT_EQ(blitter_.Blt(dst.get(), 1, 1, src.get(), &r, OVU_BLTFLAG_COPY), 0);
    EXPECT_EQ(Get16(dst.get(), 2, 3), Pattern(0, 0));
    EXPECT_EQ(Get16(dst.get(), 3, 3), Pattern(1, 0));
    EXPECT_EQ(Get16(dst.get(), 4, 3), kBackground);
    // If the source were clipped without moving the landing point, Pattern(0, 0) would be here.
    EXPECT_EQ(Get16(dst.get(), 1, 1), kBackground);
}

TEST_P(BlitterTest, EmptyAndMalformedRectangles)
{
    auto src = Source(4, 4);
    auto dst = Dest(4, 4);
    auto d8 = Make_Surface(4, 4, 8);
    // The three rectangles separate two outcomes: an empty one (left equals right) succeeds and
    // draws nothing, while a reversed one (right 1 is less than left 3) is refused with 4.
    tagRECT empty = {2, 2, 2, 3}, bad = {3, 0, 1, 2}, whole = {0, 0, 4, 4};
    EXPECT_EQ(blitter_.Blt(dst.get(), 0, 0, src.get(), &empty, OVU_BLTFLAG_COPY), 0);
    EXPECT_EQ(Get16(dst.get(), 2, 2), kBackground);
    EXPECT_EQ(blitter_.Blt(dst.get(), 0, 0, src.get(), &bad, OVU_BLTFLAG_COPY), 4);
    EXPECT_EQ(blitter_.Blt(dst.get(), 0, 0, src.get(), nullptr, OVU_BLTFLAG_COPY), 4);
    EXPECT_EQ(blitter_.Blt(nullptr, 0, 0, src.get(), &whole, OVU_BLTFLAG_COPY), 4);
    // Source and destination must have the same depth; 16-bit onto 8-bit is refused.
    EXPECT_EQ(blitter_.Blt(d8.get(), 0, 0, src.get(), &whole, OVU_BLTFLAG_COPY), 4);
    EXPECT_EQ(blitter_.Blt(dst.get(), 0, 0, src.get(), &whole, 0), 4);   // no known flag
    // Landing far outside the surface is not an error: everything is clipped away and the answer
    // is 0.
    EXPECT_EQ(blitter_.Blt(dst.get(), 1000000, 0, src.get(), &whole, OVU_BLTFLAG_COPY), 0);
    EXPECT_EQ(blitter_.TileBlt(dst.get(), &bad, src.get(), &whole, 0, 0, 1), 4);
    EXPECT_EQ(blitter_.StretchBlt(dst.get(), &whole, src.get(), &bad, 1), 4);
    EXPECT_EQ(blitter_.ColorBlt(dst.get(), &bad, 0, 0), 4);
    EXPECT_EQ(blitter_.ColorBlt(dst.get(), &empty, 0xFFFFFF, 0), 0);
    EXPECT_EQ(Get16(dst.get(), 2, 2), kBackground);
    EXPECT_EQ(blitter_.BevelBlt(dst.get(), &whole, &bad, 1, 0, 0, OVU_BLTFLAG_RAISED), 4);
    // One sweep at the end shows that none of the calls above, refused or empty, wrote a pixel.
    for (long y = 0; y < 4; ++y)
        for (long x = 0; x < 4; ++x)
            EXPECT_EQ(Get16(dst.get(), x, y), kBackground);
}

TEST_P(BlitterTest, KeyedCopySkipsKeyPixels)
{
    auto src = Source(3, 3);   // odd width
    src->SetChromaKey(255, 0, 255);
    // The key is read back in packed form, since the same colour has a different value in each
    // format.
    const uint16_t key = static_cast<uint16_t>(src->GetChromaKey());
    Set16(src.get(), 1, 0, key);
    Set16(src.get(), 2, 2, key);
    auto dst = Dest(3, 3);
    tagRECT whole = {0, 0, 3, 3};
    ASSERT_EQ(blitter_.Blt(dst.get(), 0, 0, src.get(), &whole, OVU_BLTFLAG_CHROMAKEY), 0);
    for (long y = 0; y < 3; ++y)
        for (long x = 0; x < 3; ++x) {
            const bool keyed = (x == 1 && y == 0) || (x == 2 && y == 2);
            EXPECT_EQ(Get16(dst.get(), x, y), keyed ? kBackground : Pattern(x, y));
        }
    // Copy wins over every other flag.
    ASSERT_EQ(blitter_.Blt(dst.get(), 0, 0, src.get(), &whole, OVU_BLTFLAG_COPY | 0x16), 0);
    EXPECT_EQ(Get16(dst.get(), 1, 0), key);
}

TEST_P(BlitterTest, BlendAveragesEachFieldAndKeyBlendSkipsKeys)
{
    auto src = Make_Surface(2, 1);
    Set16(src.get(), 0, 0, White());
    Set16(src.get(), 1, 0, 0);
    src->SetChromaKey(0, 0, 0);
    auto dst = Make_Surface(2, 1);
    Fill16(dst.get(), [](long, long) { return 0; });
    tagRECT whole = {0, 0, 2, 1};
    ASSERT_EQ(blitter_.Blt(dst.get(), 0, 0, src.get(), &whole, OVU_BLTFLAG_BLEND), 0);
    // Each field is halved by itself: 31 becomes 15, and the green of 5-6-5 goes from 62 to 31. No
    // bit may spill into the neighbouring field.
    EXPECT_EQ(Get16(dst.get(), 0, 0), Is555() ? 0x3DEF : 0x7BEF);

    // The destination is refilled with white, so a black key pixel that was blended and not
    // skipped would show as grey.
    Fill16(dst.get(), [this](long, long) { return White(); });
    ASSERT_EQ(blitter_.Blt(dst.get(), 0, 0, src.get(), &whole,
                           OVU_BLTFLAG_CHROMAKEY | OVU_BLTFLAG_BLEND), 0);
    EXPECT_EQ(Get16(dst.get(), 0, 0), White());   // white with white
    EXPECT_EQ(Get16(dst.get(), 1, 0), White());   // the black key pixel skipped
}

TEST_P(BlitterTest, AlphaMixesBySourcePlane)
{
    auto src = Make_Surface(4, 1);
    Fill16(src.get(), [this](long, long) { return White(); });
    auto alpha = Make_Surface(4, 1, 8);
    const uint8_t a[4] = {255, 0, 127, 7};
    for (int i = 0; i < 4; ++i)
        Set8(alpha.get(), i, 0, a[i]);
    auto dst = Make_Surface(4, 1);
    Fill16(dst.get(), [](long, long) { return 0; });
    tagRECT whole = {0, 0, 4, 1};
    EXPECT_EQ(blitter_.Blt(dst.get(), 0, 0, src.get(), &whole, OVU_BLTFLAG_ALPHA), 4);   // no plane
    src->SetAlphaSurface(alpha.get());
    ASSERT_EQ(blitter_.Blt(dst.get(), 0, 0, src.get(), &whole, OVU_BLTFLAG_ALPHA), 0);
    // An alpha of 255 gives (255 - 255) >> 3 = 0, so nothing of the destination is mixed in and
    // the source arrives unchanged.
    EXPECT_EQ(Get16(dst.get(), 0, 0), White());
    EXPECT_EQ(Get16(dst.get(), 1, 0), 0);
    // 127: (255 - 127) >> 3 = 16, so half of white.
    EXPECT_EQ(Get16(dst.get(), 2, 0), Is555() ? 0x3DEF : 0x7BEF);
    // An alpha of 7 falls in the same step as 0: (255 - 7) >> 3 = 31 for both, so this pixel
    // matches pixel 1.
    EXPECT_EQ(Get16(dst.get(), 3, 0), 0);
}

TEST_P(BlitterTest, TileRepeatsFromTheDestinationCorner)
{
    auto src = Source(5, 4);
    tagRECT srcRect = {1, 1, 4, 3};   // 3 x 2
    // Both passes expect the same picture, so the offsets have no effect. An offset of 7 would
    // show if it were used, as it leaves 1 over both the tile width 3 and its height 2.
    for (long offset : {0L, 7L}) {
        auto dst = Dest(9, 7);
        tagRECT destRect = {-1, 1, 8, 9};   // cut to (0, 1, 8, 7)
        ASSERT_EQ(blitter_.TileBlt(dst.get(), &destRect, src.get(), &srcRect, offset, offset,
                                   OVU_BLTFLAG_COPY), 0);
        for (long y = 0; y < 7; ++y)
            for (long x = 0; x < 9; ++x) {
                const bool inside = y >= 1 && x < 8;
                // The repeat counts from the corner left after clipping, (0, 1), not from the
                // given left edge of -1. Column 0 therefore shows source column 1, the first of
                // the tile, and column 3 starts the next tile.
                const uint16_t want = inside ? Pattern(1 + x % 3, 1 + (y - 1) % 2) : kBackground;
                EXPECT_EQ(Get16(dst.get(), x, y), want) << x << "," << y;
            }
    }
}

TEST_P(BlitterTest, TileSourceLargerThanDestinationIsCut)
{
    auto src = Source(6, 6);
    auto dst = Dest(4, 4);
    // The destination is 2 x 1, smaller than one tile, so just the first two pixels of the tile's
    // top row are drawn.
    tagRECT srcRect = {0, 0, 6, 6}, destRect = {1, 1, 3, 2};
    ASSERT_EQ(blitter_.TileBlt(dst.get(), &destRect, src.get(), &srcRect, 0, 0, 1), 0);
    EXPECT_EQ(Get16(dst.get(), 1, 1), Pattern(0, 0));
    EXPECT_EQ(Get16(dst.get(), 2, 1), Pattern(1, 0));
    EXPECT_EQ(Get16(dst.get(), 3, 1), kBackground);
    EXPECT_EQ(Get16(dst.get(), 1, 2), kBackground);
}

TEST_P(BlitterTest, TileKeyAndAlphaWrapWithTheSourceAndBlendIsRefused)
{
    auto src = Source(2, 1);
    src->SetChromaKey(0, 0, 0);
    Set16(src.get(), 1, 0, 0);
    auto alpha = Make_Surface(2, 1, 8);
    Set8(alpha.get(), 0, 0, 255);
    Set8(alpha.get(), 1, 0, 0);
    src->SetAlphaSurface(alpha.get());
    tagRECT srcRect = {0, 0, 2, 1}, destRect = {0, 0, 5, 1};
    // Source pixel 1 is both the key colour and fully transparent, and pixel 0 is neither, so
    // keying and alpha must give the same picture. With a width of 5 the last tile is cut after
    // its first pixel.
    for (unsigned long flags : {0x2UL, 0x10UL}) {
        auto dst = Dest(5, 1);
        ASSERT_EQ(blitter_.TileBlt(dst.get(), &destRect, src.get(), &srcRect, 0, 0, flags), 0);
        for (long x = 0; x < 5; ++x)
            EXPECT_EQ(Get16(dst.get(), x, 0), x % 2 ? kBackground : Pattern(0, 0)) << x;
    }
    auto dst = Dest(5, 1);
    // Tiling has no blend kernel, so the flag that Blt accepts is refused here.
    EXPECT_EQ(blitter_.TileBlt(dst.get(), &destRect, src.get(), &srcRect, 0, 0, OVU_BLTFLAG_BLEND), 4);
    EXPECT_EQ(blitter_.TileBlt(dst.get(), &destRect, src.get(), nullptr, 0, 0, 1), 4);
}

TEST_P(BlitterTest, StretchPicksNearestSourcePixel)
{
    auto src = Source(3, 2);
    auto dst = Dest(7, 5);
    tagRECT srcRect = {0, 0, 3, 2}, destRect = {0, 0, 6, 5};
    // The source position is the destination position times the source size over the destination
    // size, rounded down. Columns 0 and 1 read source column 0, and rows 0 to 2 read row 0 while
    // rows 3 and 4 read row 1.
    ASSERT_EQ(blitter_.StretchBlt(dst.get(), &destRect, src.get(), &srcRect, 1), 0);
    for (long y = 0; y < 5; ++y)
        for (long x = 0; x < 6; ++x)
            EXPECT_EQ(Get16(dst.get(), x, y), Pattern(x * 3 / 6, y * 2 / 5)) << x << "," << y;
    EXPECT_EQ(Get16(dst.get(), 6, 0), kBackground);

    // Shrinking, with the destination cut to the surface first.
    auto small = Dest(2, 2);
    tagRECT bigDest = {0, 0, 4, 4};
    ASSERT_EQ(blitter_.StretchBlt(small.get(), &bigDest, src.get(), &srcRect, 1), 0);
    // The destination is cut to 2 x 2 before the scale is worked out, so the whole source is
    // squeezed into the visible part: 1 * 3 / 2 = 1 and 1 * 2 / 2 = 1. Scaling to the uncut 4 x 4
    // would give Pattern(0, 0) here.
    EXPECT_EQ(Get16(small.get(), 1, 1), Pattern(1, 1));
    EXPECT_EQ(blitter_.StretchBlt(small.get(), &bigDest, src.get(), &srcRect, OVU_BLTFLAG_BLEND), 4);

    // At the picture's own width, from inside it, rows repeated and dropped:
    // only the rectangle changes.
    auto wide = Source(4, 3);
    tagRECT inner = {1, 0, 4, 3};
    // Both targets are three pixels wide like the inner rectangle, so only rows are scaled. A
    // height of 5 reads source rows 0, 0, 1, 1, 2, and a height of 2 reads rows 0 and 1 and drops
    // the last.
    for (const tagRECT &to : {tagRECT{2, 1, 5, 6}, tagRECT{2, 1, 5, 3}}) {
        auto out = Dest(7, 7);
        tagRECT at = to;
        ASSERT_EQ(blitter_.StretchBlt(out.get(), &at, wide.get(), &inner, 1), 0);
        const long h = to.bottom - to.top;
        for (long y = 0; y < 7; ++y)
            for (long x = 0; x < 7; ++x) {
                const bool inside = x >= to.left && x < to.right && y >= to.top && y < to.bottom;
                EXPECT_EQ(Get16(out.get(), x, y), inside ? Pattern(1 + x - to.left, (y - to.top) * 3 / h) : kBackground)
                    << h << " rows, pixel " << x << "," << y;
            }
    }
}

TEST_P(BlitterTest, StretchWithKeySkipsKeyPixels)
{
    auto src = Source(2, 1);
    src->SetChromaKey(0, 0, 0);
    Set16(src.get(), 0, 0, 0);
    auto dst = Dest(4, 1);
    tagRECT srcRect = {0, 0, 2, 1}, destRect = {0, 0, 4, 1};
    ASSERT_EQ(blitter_.StretchBlt(dst.get(), &destRect, src.get(), &srcRect, OVU_BLTFLAG_CHROMAKEY), 0);
    // The key test applies to the source pixel, so both columns made from the black pixel keep the
    // background.
    const uint16_t want[4] = {kBackground, kBackground, Pattern(1, 0), Pattern(1, 0)};
    for (long x = 0; x < 4; ++x)
        EXPECT_EQ(Get16(dst.get(), x, 0), want[x]);
}

TEST_P(BlitterTest, FillPacksTheColourAndClips)
{
    auto dst = Dest(4, 3);
    tagRECT r = {2, -5, 9, 2};
    // Colours are given as 0x00BBGGRR, so 0xFF is pure red and lands in the top field of the
    // pixel. The rectangle is cut to columns 2 and 3 of rows 0 and 1.
    ASSERT_EQ(blitter_.ColorBlt(dst.get(), &r, 0x000000FF, 0), 0);
    for (long y = 0; y < 3; ++y)
        for (long x = 0; x < 4; ++x)
            EXPECT_EQ(Get16(dst.get(), x, y),
                      (x >= 2 && y < 2) ? (Is555() ? 0x7C00 : 0xF800) : kBackground);
    tagRECT all = {0, 0, 4, 3};
    ASSERT_EQ(blitter_.ColorBlt(dst.get(), &all, 0x00FF0000, 0), 0);
    EXPECT_EQ(Get16(dst.get(), 0, 0), 0x001F);
}

TEST_P(BlitterTest, BevelShadesEdgesSplitOnTheDiagonal)
{
    // A mid-grey field value of 16 in every field.
    const uint16_t grey = Is555() ? (16 << 10 | 16 << 5 | 16) : (16 << 11 | 32 << 5 | 16);
    auto dst = Make_Surface(14, 12);
    Fill16(dst.get(), [&](long, long) { return grey; });
    tagRECT clip = {0, 0, 14, 12}, bevel = {1, 1, 13, 11};   // 12 x 10, thickness 3
    ASSERT_EQ(blitter_.BevelBlt(dst.get(), &clip, &bevel, 3, 0, 0, OVU_BLTFLAG_RAISED), 0);
    // A factor of 128 would leave a field as it is, since the product is shifted right by 7. From
    // 16, the factors 192, 176, 64 and 80 give 24, 22, 8 and 10, and the six-bit green gives 48,
    // 44, 16 and 20. A result above the field's maximum is held there.
    auto shade = [&](int k) {
        const int maxG = Is555() ? 31 : 63;
        const int g = std::min(maxG, ((Is555() ? 16 : 32) * k) >> 7);
        const int rb = std::min(31, (16 * k) >> 7);
        return static_cast<uint16_t>(Is555() ? (rb << 10 | g << 5 | rb) : (rb << 11 | g << 5 | rb));
    };
    const uint16_t L = shade(192), T = shade(176), R = shade(64), B = shade(80);
    // Row by row inside the bevel: left / top / right / bottom or untouched.
    const char *rows[10] = {
        "TTTTTTTTTTTT", "LTTTTTTTTTTR", "LLTTTTTTTTRR", "LLL......RRR", "LLL......RRR",
        "LLL......RRR", "LLL......RRR", "LLBBBBBBBBRR", "LBBBBBBBBBBR", "BBBBBBBBBBBB",
    };
    for (long y = 0; y < 12; ++y)
        for (long x = 0; x < 14; ++x) {
            // The map starts at the bevel's own corner, (1, 1), hence the - 1 in both indexes.
            // Everything outside it must keep the grey.
            uint16_t want = grey;
            if (y >= 1 && y < 11 && x >= 1 && x < 13) {
                switch (rows[y - 1][x - 1]) {
                case 'L': want = L; break;
                case 'T': want = T; break;
                case 'R': want = R; break;
                case 'B': want = B; break;
                default: break;
                }
            }
            EXPECT_EQ(Get16(dst.get(), x, y), want) << x << "," << y;
        }
}

TEST_P(BlitterTest, BevelThicknessLimitedAndClampedAndFlagless)
{
    const uint16_t white = Is555() ? 0x7FFF : 0xFFFF;
    auto dst = Make_Surface(12, 40);
    Fill16(dst.get(), [&](long, long) { return white; });
    tagRECT clip = {0, 0, 12, 40}, bevel = {0, 0, 12, 40};
    // A thickness of 10 does not fit a width of 12, so it is limited to half, 6, and the left and
    // right bands meet in the middle. Sunken exchanges the factors: the left and top edges are
    // darkened, the right and bottom ones lightened.
    ASSERT_EQ(blitter_.BevelBlt(dst.get(), &clip, &bevel, 10, 0, 0, OVU_BLTFLAG_SUNKEN), 0);
    // Thickness 6: row 20 has 6 left pixels (factor 64) and 6 right (192, clamped).
    EXPECT_EQ(Get16(dst.get(), 5, 20), Is555() ? 0x3DEF : 0x7BEF);
    // Column 6 is the first of the right band. White times 192 would exceed the field, giving 31 *
    // 192 >> 7 = 46, and without the clamp it would run into the next field.
    EXPECT_EQ(Get16(dst.get(), 6, 20), white);
    // Top, factor 80: 31 x 80 >> 7 = 19 (green 63 x 80 >> 7 = 39 in 5-6-5).
    EXPECT_EQ(Get16(dst.get(), 5, 0), Is555() ? (19 << 10 | 19 << 5 | 19) : (19 << 11 | 39 << 5 | 19));
    EXPECT_EQ(Get16(dst.get(), 6, 39), white);   // bottom, factor 176: clamped

    auto untouched = Make_Surface(4, 4);
    Fill16(untouched.get(), [](long, long) { return 0x1234; });
    tagRECT b4 = {0, 0, 4, 4};
    // With neither raised nor sunken given, a 16-bit bevel is refused and leaves the surface
    // alone. A thickness of 0 is accepted and draws nothing.
    EXPECT_EQ(blitter_.BevelBlt(untouched.get(), &b4, &b4, 1, 0, 0, 0), 4);
    EXPECT_EQ(Get16(untouched.get(), 0, 0), 0x1234);
    EXPECT_EQ(blitter_.BevelBlt(untouched.get(), &b4, &b4, 0, 0, 0, OVU_BLTFLAG_RAISED), 0);
    EXPECT_EQ(Get16(untouched.get(), 0, 0), 0x1234);
}

TEST_P(BlitterTest, BevelBeyondTheSurfaceStaysInside)
{
    auto dst = Make_Surface(6, 6);
    Fill16(dst.get(), [this](long, long) { return White(); });
    // The bevel begins three pixels outside the surface and is four thick, so its top and left
    // bands cover only row 0 and column 0 of what is visible.
    tagRECT clip = {0, 0, 6, 6}, bevel = {-3, -3, 9, 9};
    EXPECT_EQ(blitter_.BevelBlt(dst.get(), &clip, &bevel, 4, 0, 0, OVU_BLTFLAG_SUNKEN), 0);
    EXPECT_NE(Get16(dst.get(), 0, 0), White());   // in the top band
    EXPECT_EQ(Get16(dst.get(), 1, 1), White());   // past the band
    tagRECT outside = {10, 10, 20, 20};
    // A bevel that misses the surface entirely counts as nothing to draw and not as an error.
    EXPECT_EQ(blitter_.BevelBlt(dst.get(), &clip, &outside, 2, 0, 0, OVU_BLTFLAG_RAISED), 0);
}

TEST(OvuBlitter, EightBitKernels)
{
    OVU_ERRCODE err;
    ovu_Blitter blitter(&err);
    auto src = Make_Surface(3, 1, 8);
    auto dst = Make_Surface(3, 1, 8);
    for (int x = 0; x < 3; ++x) {
        Set8(src.get(), x, 0, static_cast<uint8_t>(10 + x));
        Set8(dst.get(), x, 0, 1);
    }
    // On 8-bit surfaces the red argument is the palette index itself, so index 11 is the key and
    // the middle pixel is skipped.
    src->SetChromaKey(11, 0, 0);
    tagRECT whole = {0, 0, 3, 1};
    ASSERT_EQ(blitter.Blt(dst.get(), 0, 0, src.get(), &whole, OVU_BLTFLAG_CHROMAKEY), 0);
    EXPECT_EQ(Get8(dst.get(), 0, 0), 10);
    EXPECT_EQ(Get8(dst.get(), 1, 0), 1);
    EXPECT_EQ(Get8(dst.get(), 2, 0), 12);
    // Palette indexes have no colour fields to mix, so blending and alpha are refused in 8 bits.
    EXPECT_EQ(blitter.Blt(dst.get(), 0, 0, src.get(), &whole, OVU_BLTFLAG_BLEND), 4);
    EXPECT_EQ(blitter.Blt(dst.get(), 0, 0, src.get(), &whole, OVU_BLTFLAG_ALPHA), 4);
    ASSERT_EQ(blitter.ColorBlt(dst.get(), &whole, 0x000080C8, 0), 0);
    EXPECT_EQ(Get8(dst.get(), 1, 0), 0xC8);   // the red byte as a palette index

    auto mask = Make_Surface(6, 4, 8);
    tagRECT all = {0, 0, 6, 4};
    for (unsigned long flags : {0x10000UL, 0x20000UL, 0x0UL}) {
        // The mask is refilled with 7 on each pass, so edges left by the previous flags cannot
        // satisfy the checks.
        blitter.ColorBlt(mask.get(), &all, 7, 0);
        const OVU_ERRCODE r = blitter.BevelBlt(mask.get(), &all, &all, 1, 0, 0, flags);
        EXPECT_EQ(r, flags ? 0 : 4);
        // An 8-bit bevel writes only 0 and 255: the top and left edges get one value, the right
        // and bottom edges the other, and sunken exchanges them.
        const uint8_t lit = flags == OVU_BLTFLAG_SUNKEN ? 0 : 255;
        EXPECT_EQ(Get8(mask.get(), 2, 0), lit);          // top
        EXPECT_EQ(Get8(mask.get(), 0, 2), lit);          // left
        EXPECT_EQ(Get8(mask.get(), 5, 2), 255 - lit);    // right
        EXPECT_EQ(Get8(mask.get(), 2, 3), 255 - lit);    // bottom
        EXPECT_EQ(Get8(mask.get(), 2, 2), 7);            // inside
    }
}

// Two surfaces of equal depth are used, so the answer 4 comes from the depth itself and not from a
// mismatch.
TEST(OvuBlitter, TwentyFourBitKernelsRefuse)
{
    OVU_ERRCODE err;
    ovu_Blitter blitter(&err);
    auto a = Make_Surface(2, 2, 24);
    auto b = Make_Surface(2, 2, 24);
    tagRECT r = {0, 0, 2, 2};
    EXPECT_EQ(blitter.Blt(a.get(), 0, 0, b.get(), &r, 1), 4);
    EXPECT_EQ(blitter.ColorBlt(a.get(), &r, 0, 0), 4);
    EXPECT_EQ(blitter.StretchBlt(a.get(), &r, b.get(), &r, 1), 4);
}

TEST(OvuBlitter, ScreenChangesReachTheMouse)
{
    // The hook is a lambda without captures, and a static variable is one it can still reach. It
    // outlives the test, so it is cleared in case the test is run again.
    static std::vector<tagRECT> changes;
    changes.clear();
    Test_Screen screen(false, 10, 10);
    ovu_SetScreenChangeHook([](tagRECT *r) { changes.push_back(*r); });
    OVU_ERRCODE err;
    ovu_Blitter blitter(&err);
    auto src = Make_Surface(4, 4);
    tagRECT whole = {0, 0, 4, 4};
    blitter.Blt(screen.get(), 8, -1, src.get(), &whole, 1);
    // Here the screen is the source, so nothing on it changes and no second report may arrive.
    blitter.Blt(src.get(), 0, 0, screen.get(), &whole, 1);   // not to the screen
    // The hook is removed before the assertions, because a failed ASSERT returns at once and would
    // leave it installed for later tests.
    ovu_SetScreenChangeHook(nullptr);
    ASSERT_EQ(changes.size(), 1u);
    // The reported rectangle is the clipped one: a 4 x 4 picture at (8, -1) on a 10 x 10 screen
    // covers columns 8 to 9 and rows 0 to 2, with right and bottom exclusive.
    EXPECT_EQ(changes[0].left, 8);
    EXPECT_EQ(changes[0].top, 0);
    EXPECT_EQ(changes[0].right, 10);
    EXPECT_EQ(changes[0].bottom, 3);
}

TEST(OvuBlitter, CopyWithinOneLockedSurfaceDoesNotWaitOnItself)
{
    OVU_ERRCODE err;
    ovu_Blitter blitter(&err);
    auto s = Make_Surface(6, 2);
    Fill16(s.get(), Pattern);
    void *p = nullptr;
    // One lock and unlock switches the surface to handing out its pixels only under a lock. Source
    // and destination are the same surface below, so a blit that locked it twice could block
    // itself.
    s->Lock(nullptr, &p, 0);
    s->Unlock(p, nullptr);   // from now on kernels lock
    tagRECT left = {0, 0, 3, 2};
    ASSERT_EQ(blitter.Blt(s.get(), 2, 0, s.get(), &left, 1), 0);
    EXPECT_EQ(Get16(s.get(), 2, 0), Pattern(0, 0));
    // The areas overlap in column 2. Copied left to right without care, that column would be
    // overwritten before it was read and Pattern(0, 1) would appear here.
    EXPECT_EQ(Get16(s.get(), 4, 1), Pattern(2, 1));
    // A null buffer after the blit shows that the lock was given back.
    EXPECT_EQ(s->Buffer(), nullptr);
}
