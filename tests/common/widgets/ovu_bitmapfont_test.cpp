/*
 * Checks bitmap fonts from descriptor to pixels: loading, measuring, drawing, blending and sharing
 * through a cache. The text-drawing tests call Open and then Load, draw on the fixture's black
 * surface, and judge the result by counting non-zero pixels or by reading the caret. Ink stays on
 * the surface until Fill clears it, so the order of draws within a test matters. Expected
 * positions are mostly computed from the font's own metrics rather than written as fixed numbers.
 */
#include "common/widgets/ovu_bitmapfont.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>

#include "common/core/ovu_pixel.h"
#include "common/core/ovu_resource.h"
#include "common/core/ovu_surface.h"
#include "common/core/ovu_uilinks.h"
#include "host/win32_file.h"
#include "tests/support/temp_dir.h"

namespace {

const char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A data directory whose "fonts" folder holds DejaVu Sans (in lower case, as
// files on disk are named), the font cache
// that the fonts' search path belongs to, and a black 16-bit surface.
class BitmapFontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A missing font package fails the test here instead of skipping it.
        ASSERT_EQ(access(kDejaVu, R_OK), 0) << "fonts-dejavu-core is needed";
        // The placeholder file makes the "fonts" folder exist, which symlink needs before it can
        // put a link there.
        dir.write("fonts/.keep", "");
        ASSERT_EQ(symlink(kDejaVu, dir.file("fonts/dejavusans.ttf").c_str()), 0);
        mt7_SetWindowsDirectory(dir.path().c_str());
        cache = new ovu_Resource<ovu_BitmapFont>;
        // Starting from -99 makes a constructor that never writes its error code fail the check
        // below.
        OVU_ERRCODE err = -99;
        surface = new ovu_Surface(&err, 160, 60, 16, 0, nullptr, 0);
        ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
        Fill(0);
    }
    void TearDown() override
    {
        // Teardown also runs when SetUp stops at a failed ASSERT; the members start as null, so
        // deleting what was never made does nothing. The font goes before the cache that was made
        // ahead of it.
        delete font;
        delete surface;
        delete cache;
        mt7_SetWindowsDirectory(nullptr);
    }

    // Only constructs the font; the caller must still call Load. The pointer is overwritten
    // without freeing the old font, so a test that opens a second one must delete the first.
    // TearDown frees the last.
    ovu_BitmapFont *Open(const char *descriptor)
    {
        OVU_ERRCODE err = -99;
        font = new ovu_BitmapFont(&err, const_cast<char *>(descriptor));
        EXPECT_EQ(err, OVU_ERRCODE_SUCCESS);
        return font;
    }
    void Fill(unsigned short value)
    {
        tagRECT all = {0, 0, 160, 60};
        ovu_SurfacePixels px(surface, all);
        // A failed ASSERT returns from Fill alone; the calling test carries on, though it is
        // marked as failed.
        ASSERT_EQ(px.Error(), 0);
        for (long y = 0; y < 60; ++y)
            for (long x = 0; x < 160; ++x)
                std::memcpy(px.Row(y) + 2 * x, &value, 2);
    }
    unsigned short Pixel(long x, long y)
    {
        // The locked rectangle is a single pixel, so Row(0) already points at (x, y) and no offset
        // is added.
        tagRECT one = {int32_t(x), int32_t(y), int32_t(x + 1), int32_t(y + 1)};
        ovu_SurfacePixels px(surface, one);
        unsigned short v = 0;
        std::memcpy(&v, px.Row(0), 2);
        return v;
    }
    // Counts non-zero pixels with right and bottom excluded. It means ink only over a black
    // background and for a colour that isn't black.
    long InkIn(long left, long top, long right, long bottom)
    {
        long n = 0;
        for (long y = top; y < bottom; ++y)
            for (long x = left; x < right; ++x)
                n += Pixel(x, y) != 0;
        return n;
    }

    Temp_Dir dir;
    ovu_Resource<ovu_BitmapFont> *cache = nullptr;
    ovu_Surface *surface = nullptr;
    ovu_BitmapFont *font = nullptr;
};

TEST_F(BitmapFontTest, LoadsFromTheDataDirectoryFontsFolder)
{
    // The descriptor's fields are file, point size, bold and italic, parted by bars.
    Open("DejaVuSans.ttf|24|1|0");
    EXPECT_EQ(font->GetPointSize(), 24);
    EXPECT_EQ(font->GetBold(), 1);
    ASSERT_EQ(font->Load(), 0);
    EXPECT_TRUE(font->IsLoaded());
    // The descriptor's mixed-case name must be found as the lower-case file on disk.
    EXPECT_EQ(std::string(font->GetTTFFile()), dir.path() + "/fonts/dejavusans.ttf");
    // 24 points at 96 dpi are 32 pixels: an ascent near 30, a descent near 8.
    EXPECT_GT(font->GetBaseLine(), 20);
    EXPECT_LT(font->GetBaseLine(), 40);
    EXPECT_GT(font->GetMaxHeight(), font->GetBaseLine());
    EXPECT_EQ(font->GetLineSkip(), font->GetMaxHeight());
}

TEST_F(BitmapFontTest, GlyphHasInkInItsStemAndNoneBesideIt)
{
    Open("DejaVuSans.ttf|24|0|0");
    ASSERT_EQ(font->Load(), 0);
    ovu_BitmapFont::GlyphInfo *i = font->GetGlyphInfo('I');
    ASSERT_NE(i, nullptr);
    EXPECT_TRUE(font->IsCached('I'));
    long w = i->rect.right - i->rect.left;
    long h = i->rect.bottom - i->rect.top;
    EXPECT_GE(w, 2);
    EXPECT_GT(h, 15);

    tagRECT box = {10, 5, 150, 55};
    ASSERT_EQ(font->DrawString(surface, &box, nullptr, "I", 0, 0xFFFFFF, 0), 0);
    // The glyph's offsets count from the pen position on the baseline, so the box's top and the
    // baseline are added to yOffset.
    long left = 10 + i->xOffset, top = 5 + font->GetBaseLine() + i->yOffset;
    // The stem's middle is fully covered: the colour itself.
    EXPECT_EQ(Pixel(left + w / 2, top + h / 2), ovu_Pixel::Get16BitRGB(255, 255, 255));
    EXPECT_GT(InkIn(left, top, left + w, top + h), w * h / 2);
    EXPECT_EQ(InkIn(0, 0, 160, 5), 0);                 // above the box
    EXPECT_EQ(InkIn(left + w + 2, 0, 160, 60), 0);     // right of the letter
    tagPOINT caret;
    font->GetCaretPos(&caret);
    EXPECT_EQ(caret.x, 10 + i->advance);
    // The caret's y is one line skip below the baseline of the last line, here the first and only
    // one.
    EXPECT_EQ(caret.y, 5 + font->GetBaseLine() + font->GetLineSkip());
}

TEST_F(BitmapFontTest, ColourAndClipAreHonoured)
{
    Open("DejaVuSans.ttf|24|0|0");
    ASSERT_EQ(font->Load(), 0);
    tagRECT box = {0, 0, 160, 60};
    // Four capital Ms at 32 pixels to the em are far wider than 20 pixels, so ink from column 20
    // on would mean the clip was ignored.
    tagRECT clip = {0, 0, 20, 60};
    ASSERT_EQ(font->DrawString(surface, &box, &clip, "MMMM", 0x01, 0x0000FF, 2), 0);
    EXPECT_GT(InkIn(0, 0, 20, 60), 0);
    EXPECT_EQ(InkIn(20, 0, 160, 60), 0);
    // Full coverage stores the colour itself.
    bool sawRed = false;
    for (long y = 0; y < 60; ++y)
        for (long x = 0; x < 20; ++x) {
            unsigned short v = Pixel(x, y);
            // The colour argument holds red in its low byte, so 0x0000FF is pure red.
            if (v == ovu_Pixel::Get16BitRGB(255, 0, 0))
                sawRed = true;
        }
    EXPECT_TRUE(sawRed);
}

TEST_F(BitmapFontTest, TabsNewlinesAndWidths)
{
    Open("DejaVuSans.ttf|12|0|0");
    ASSERT_EQ(font->Load(), 0);
    long space = font->GetGlyphInfo(' ')->advance;
    long a = font->GetGlyphInfo('a')->advance;
    long b = font->GetGlyphInfo('b')->advance;
    // The skip reads -1 until a tab is first measured, so this check must come before the width of
    // "\t" is asked for.
    EXPECT_EQ(font->GetTabSkip(), -1);
    EXPECT_EQ(font->GetStringWidth("\t"), 4 * space);
    EXPECT_EQ(font->GetTabSkip(), 4 * space);
    long tab = font->GetTabSkip();
    // A tab runs to the next multiple of the skip. With a skip of 20 and an 'a' 10 wide, it adds
    // 20 - 10 = 10 and 'b' starts at 20.
    EXPECT_EQ(font->GetStringWidth("a\tb"), a + (tab - a % tab) + b);
    // A newline adds nothing and does not restart the count: the widths of both lines are summed.
    EXPECT_EQ(font->GetStringWidth("a\nb"), a + b);
    EXPECT_EQ(font->GetStringWidth("ab"), a + b);
    EXPECT_EQ(font->GetStringWidth(nullptr), 0);
}

TEST_F(BitmapFontTest, WrappingPlacementAndCaret)
{
    Open("DejaVuSans.ttf|12|0|0");
    ASSERT_EQ(font->Load(), 0);
    long word = font->GetStringWidth("abc");
    // Four spare pixels cannot hold a space and another "abc", so each word takes its own line and
    // the caret ends three skips below the first baseline.
    tagRECT narrow = {0, 0, int32_t(word + 4), 60};
    ASSERT_EQ(font->DrawString(surface, &narrow, nullptr, "abc abc abc", 0x41, 0xFFFFFF, 0), 0);
    tagPOINT caret;
    font->GetCaretPos(&caret);
    EXPECT_EQ(caret.y, font->GetBaseLine() + 3 * font->GetLineSkip());
    // A 1-pixel rectangle never wraps.
    tagRECT thin = {5, 0, 6, 60};
    ASSERT_EQ(font->DrawString(surface, &thin, nullptr, "abc abc", 0x41, 0xFFFFFF, 0), 0);
    font->GetCaretPos(&caret);
    EXPECT_EQ(caret.y, font->GetBaseLine() + font->GetLineSkip());
    // No placement bit: nothing drawn, the caret still set.
    Fill(0);
    tagRECT box = {0, 0, 160, 60};
    ASSERT_EQ(font->DrawString(surface, &box, nullptr, "abc", 0x08, 0xFFFFFF, 0), 0);
    EXPECT_EQ(InkIn(0, 0, 160, 60), 0);
    font->GetCaretPos(&caret);
    EXPECT_EQ(caret.y, font->GetBaseLine() + font->GetLineSkip());
    // Right placement ends the ink at the right edge.
    ASSERT_EQ(font->DrawString(surface, &box, nullptr, "l", 0x02, 0xFFFFFF, 0), 0);
    // No Fill is needed before this draw, since the one before it left the surface black.
    EXPECT_GT(InkIn(150, 0, 160, 60), 0);
    EXPECT_EQ(InkIn(0, 0, 140, 60), 0);
    // An empty text centred vertically is one line.
    ASSERT_EQ(font->DrawString(surface, &box, nullptr, "", 0x21, 0xFFFFFF, 0), 0);
    font->GetCaretPos(&caret);
    // The line's top is half the space left over: a skip of 20 would put it at (60 - 20) / 2 = 20,
    // with the baseline and one skip added for the caret.
    EXPECT_EQ(caret.y, (60 - font->GetLineSkip()) / 2 + font->GetBaseLine() + font->GetLineSkip());
}

// Without a surface the text goes to the screen's primary surface; with no
// screen there is nothing to draw on.
TEST_F(BitmapFontTest, WithoutASurfaceItDrawsOnThePrimarySurface)
{
    Open("DejaVuSans.ttf|24|0|0");
    ASSERT_EQ(font->Load(), 0);
    tagRECT box = {10, 5, 150, 55};
    // The fixture's surface is not the primary one by itself, so the first draw has no target.
    ASSERT_EQ(ovu_PrimarySurface(), nullptr);
    EXPECT_EQ(font->DrawString(nullptr, &box, nullptr, "I", 0, 0xFFFFFF, 0), OVU_ERRCODE_BADARGUMENT);
    ovu_SetPrimarySurface(surface);
    EXPECT_EQ(font->DrawString(nullptr, &box, nullptr, "I", 0, 0xFFFFFF, 0), 0);
    // The primary pointer is global and must be cleared before TearDown deletes the surface it
    // names.
    ovu_SetPrimarySurface(nullptr);
    EXPECT_GT(InkIn(10, 5, 150, 55), 0);
}

TEST_F(BitmapFontTest, FailuresGiveTheirCodes)
{
    Open("missing.ttf|12|0|0");
    // Constructing with an unknown file succeeded in Open; the absence shows only at Load.
    EXPECT_EQ(font->Load(), OVU_ERRCODE_REFUSED);
    EXPECT_FALSE(font->IsLoaded());
    tagRECT box = {0, 0, 160, 60};
    EXPECT_EQ(font->DrawString(surface, &box, nullptr, "x", 0, 0xFFFFFF, 0), OVU_ERRCODE_REFUSED);
    // Null text counts as nothing to draw and succeeds even though this font never loaded.
    EXPECT_EQ(font->DrawString(surface, &box, nullptr, nullptr, 0, 0xFFFFFF, 0), 0);
    // Starts at 0, so the failure code must have been written by the constructor.
    OVU_ERRCODE err = 0;
    ovu_BitmapFont none(&err, nullptr);
    EXPECT_EQ(err, OVU_ERRCODE_BADARGUMENT);

    // Open would otherwise lose the pointer to the first font.
    delete font;
    Open("DejaVuSans.ttf|12|0|0");
    ASSERT_EQ(font->Load(), 0);
    OVU_ERRCODE serr = -99;
    ovu_Surface eight(&serr, 40, 40, 8, 0, nullptr, 0);
    ASSERT_EQ(serr, 0);
    // Glyphs are drawn on 16-bit surfaces; an 8-bit target is refused even with a loaded font.
    EXPECT_EQ(font->DrawString(&eight, nullptr, nullptr, "x", 0, 0xFFFFFF, 0), OVU_ERRCODE_BADARGUMENT);
    // Metrics are fixed once a strip exists.
    EXPECT_EQ(font->SetBaseLine(3), OVU_ERRCODE_REFUSED);
    EXPECT_EQ(font->SetPointSize(30), OVU_ERRCODE_REFUSED);
}

TEST_F(BitmapFontTest, HalfCoverageBlendsHalfWay)
{
    // No Load here: RenderGlyph16 takes its coverage from the hand-made 8-bit strip.
    Open("DejaVuSans.ttf|12|0|0");
    OVU_ERRCODE err = -99;
    ovu_Surface strip(&err, 4, 1, 8, 0, nullptr, 0);
    tagRECT cell = {0, 0, 4, 1};
    {
        // The inner scope ends this pixel access before RenderGlyph16 reads the strip.
        ovu_SurfacePixels px(&strip, cell);
        const unsigned char values[4] = {0, 128, 255, 64};
        std::memcpy(px.Row(0), values, 4);
    }
    tagRECT dest = {0, 0, 4, 1};
    ASSERT_EQ(font->RenderGlyph16(surface, &dest, &strip, &cell, 0xFFFFFF), 0);
    EXPECT_EQ(Pixel(0, 0), 0);
    EXPECT_EQ(Pixel(2, 0), ovu_Pixel::Get16BitRGB(255, 255, 255));
    unsigned short half = Pixel(1, 0);
    // a = 16 of 32: each field half of its full value.
    EXPECT_EQ(half & 0x001F, 0x000F);
    EXPECT_GT(Pixel(1, 0), Pixel(3, 0));
}

TEST_F(BitmapFontTest, TheCacheSharesFontsByDescriptor)
{
    ovu_BitmapFont *a = cache->Load("DejaVuSans.ttf|14|0|0");
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->IsLoaded());
    EXPECT_EQ(cache->Load("DejaVuSans.ttf|14|0|0"), a);
    ovu_BitmapFont *b = cache->Load("DejaVuSans.ttf|14|1|0");
    EXPECT_NE(b, a);  // bold makes another entry, though the face is the same
    EXPECT_EQ(b->GetGlyphInfo('x')->advance, a->GetGlyphInfo('x')->advance);
    // One Unload for each Load: the first font was loaded twice, the bold one once.
    cache->Unload(a);
    cache->Unload(a);
    cache->Unload(b);
}

TEST(BitmapFontDescriptor, WrittenAndReadBack)
{
    char out[300];
    ovu_BitmapFont::AttributesToDescriptor(out, "arial.ttf", 12, 0, 1);
    EXPECT_STREQ(out, "arial.ttf|12|0|1");
    char file[300];
    long size = 0, bold = 0, italic = 0;
    // The result is the number of fields read, four for a complete descriptor.
    EXPECT_EQ(ovu_BitmapFont::DescriptorToAttributes(out, file, &size, &bold, &italic), 4);
    EXPECT_STREQ(file, "arial.ttf");
    EXPECT_EQ(size, 12);
    EXPECT_EQ(italic, 1);
}

}  // namespace
