/*
 * Tests the text part of a widget: the stored text and its limits, attributes set in code or read
 * from a layout block, the shared fonts and the pixels drawn. Setting a font attribute does not
 * fetch a font; TextReloadFont or the next draw does, so tests look at GetTextFont after a reload.
 * Fonts come from a cache held by the root, where texts with equal attributes share one element.
 * Drawing tests paint on the fixture's surface and count the ink within rectangles.
 */
#include "common/widgets/ovu_textbase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/core/ovu_resource.h"
#include "common/widgets/ovu_bitmapfont.h"
#include "common/widgets/ovu_static.h"
#include "tests/common/text_fixture.h"

namespace ovu_textbase_test {

namespace {

// Many blocks name a single key, so that a test can see what the missing ones fall back to. A
// block without placement keys keeps the default flags, 0x24, while naming one such key drops
// them: "wraponly" ends with 0x40 alone.
const char kLayout[] =
    "plain {\n}\n"
    "styled {\n"
    " string text \"Hello\"\n"
    " int maxlength 3\n"
    " string fontname \"DejaVuSans.ttf\"\n"
    " int fontsize 20\n"
    " int fontcolorred 255\n"
    " int fontshadowcolorblue 300\n"
    " bool shadowfont TRUE\n"
    " int underlinefont 2\n"
    " int boldfont 1\n"
    " string just \"RIGHT\"\n"
    " bool vertcenter TRUE\n"
    "}\n"
    "fill {\n string textblttype \"Fill\"\n}\n"
    "roomy {\n int maxlength 1000\n}\n"
    "vast {\n int maxlength 2147483647\n}\n"
    "wraponly {\n bool wordwrap TRUE\n}\n"
    "oddjust {\n string just \"middle\"\n}\n"
    "oddwrap {\n string text \"Hello\"\n string just \"Middle\"\n bool vertcenter TRUE\n"
    " bool wordwrap TRUE\n}\n"
    "dependent {\n string fontsizedependent \"800x600?9:640x480?266\"\n}\n"
    "caption {\n"
    " string text \"Ink\"\n"
    " string fontname \"dejavusans.ttf\"\n"
    " string just \"left\"\n"
    " int xpix 10\n int ypix 10\n int widthpix 120\n int heightpix 40\n"
    "}\n";

class TextBaseTest : public TextFixture {
protected:
    void SetUp() override { Start(kLayout); }
};

TEST_F(TextBaseTest, ExplicitSetUpTakesTheDefaults)
{
    ovu_TextBase t("abc", 0);
    EXPECT_EQ(t.TextInitError(), OVU_ERRCODE_SUCCESS);
    // A maximum of 0 asks for the default of 256.
    EXPECT_EQ(t.GetMaxLength(), 256u);
    EXPECT_STREQ(t.GetText(), "abc");
    EXPECT_STREQ(t.GetTextFontName(), "arial.ttf");
    EXPECT_EQ(t.GetTextFontSize(), 12);
    EXPECT_EQ(t.GetTextColor(), 0xFFFFFFu);
    EXPECT_EQ(t.GetTextShadowColor(), 0u);
    EXPECT_EQ(*t.TextFlags(), 0x24u);
    EXPECT_EQ(t.TextReloadPending(), 1);
    EXPECT_EQ(t.GetTextFont(), nullptr);
}

TEST_F(TextBaseTest, LayoutKeysAreRead)
{
    char block[] = "styled";
    ovu_TextBase t(block, nullptr);
    EXPECT_EQ(t.TextInitError(), OVU_ERRCODE_SUCCESS);
    EXPECT_STREQ(t.GetText(), "Hel");
    EXPECT_STREQ(t.GetTextFontName(), "DejaVuSans.ttf");
    EXPECT_EQ(t.GetTextFontSize(), 20);
    EXPECT_EQ(t.GetTextColor(), 0x0000FFu);          // green and blue missing read as 0
    // 300 is 0x12C; its low byte, 0x2C, lands in the blue place, bits 16 to 23.
    EXPECT_EQ(t.GetTextShadowColor(), 0x2C0000u);    // 300 cut to its low byte
    EXPECT_EQ(t.GetTextShadow(), 1);
    EXPECT_EQ(t.GetTextUnderline(), 2);
    EXPECT_EQ(t.GetTextBold(), 1);
    EXPECT_EQ(*t.TextFlags(), 0x22u);
}

TEST_F(TextBaseTest, FlagsFromTheLayoutWords)
{
    struct Case {
        const char *block;
        // The bits add up: wordwrap alone gives 0x40 and an unknown word alone 0x01, so "oddwrap",
        // which has both and the 0x20 of vertcenter, gives 0x61.
        unsigned long flags;
        // The block "dependent" lists a size for each screen mode. The 640x480 entry is the one
        // taken, and its 266 is cut to a byte: 266 - 256 = 10.
        long size;
    } cases[] = {
        {"plain", 0x24, 12},
        {"fill", 0x41, 12},
        {"wraponly", 0x40, 12},
        {"oddjust", 0x01, 12},   // a word of no placement places left
        {"oddwrap", 0x61, 12},
        {"dependent", 0x24, 266 & 0xFF},
    };
    for (const Case &c : cases) {
        std::string name = c.block;
        ovu_TextBase t(&name[0], nullptr);
        EXPECT_EQ(*t.TextFlags(), c.flags) << c.block;
        EXPECT_EQ(t.GetTextFontSize(), c.size) << c.block;
    }
}

TEST_F(TextBaseTest, MissingBlockIsRefused)
{
    char block[] = "nosuch";
    ovu_TextBase t(block, nullptr);
    EXPECT_EQ(t.TextInitError(), OVU_ERRCODE_REFUSED);
    // After a refused set-up the object can still be asked for its text, which reads as empty and
    // not as null.
    EXPECT_STREQ(t.GetText(), "");
}

TEST_F(TextBaseTest, TextIsCutNeverRefused)
{
    ovu_TextBase t("", 4);
    // The shortest of the text, the given count and the maximum wins: 100 is held to 4, and a
    // count of 2 cuts "xyz" to "xy". Appending then has room for two more characters, which gives
    // "xy12".
    EXPECT_EQ(t.SetText("abcdef", 100), OVU_ERRCODE_SUCCESS);
    EXPECT_STREQ(t.GetText(), "abcd");
    EXPECT_EQ(t.SetText("xyz", 2), OVU_ERRCODE_SUCCESS);
    EXPECT_STREQ(t.GetText(), "xy");
    char more[] = "123";
    EXPECT_EQ(t.AppendText(more), OVU_ERRCODE_SUCCESS);
    EXPECT_STREQ(t.GetText(), "xy12");
    EXPECT_EQ(t.GetTextLength(), 4u);
    EXPECT_EQ(t.SetText(nullptr, 1), OVU_ERRCODE_BADARGUMENT);
    EXPECT_EQ(t.AppendText(nullptr), OVU_ERRCODE_BADARGUMENT);
    EXPECT_STREQ(t.GetText(), "xy12");
}

// A layout's maximum length is a buffer per control: held to what a
// control could ever show.
TEST_F(TextBaseTest, ALayoutsMaximumLengthIsHeldToWhatAControlCanShow)
{
    struct Case {
        const char *block;
        unsigned long max;
    } cases[] = {{"roomy", 1000}, {"vast", ovu_TextBase::kLayoutMaxLength}};
    // This is ten characters beyond the cap, so both cases fill up to their own maximum: 1000
    // stays as the layout says, while 2147483647 is held to the cap.
    const std::string longer(ovu_TextBase::kLayoutMaxLength + 10, 'x');
    for (const Case &c : cases) {
        ovu_TextBase t(const_cast<char *>(c.block), nullptr);
        EXPECT_EQ(t.TextInitError(), OVU_ERRCODE_SUCCESS) << c.block;
        EXPECT_EQ(t.GetMaxLength(), c.max) << c.block;
        EXPECT_EQ(t.SetText(longer.c_str(), longer.size()), OVU_ERRCODE_SUCCESS);
        EXPECT_EQ(t.GetTextLength(), c.max) << c.block;
    }
}

TEST_F(TextBaseTest, PasswordTextIsAsterisksUpToTheMaximum)
{
    ovu_TextBase t("secret", 3);
    // The argument is a number of asterisks, not a text; 5 is held to the maximum of 3.
    EXPECT_EQ(t.SetPasswordText(5), OVU_ERRCODE_SUCCESS);
    EXPECT_STREQ(t.GetText(), "***");
    EXPECT_EQ(t.SetPasswordText(0), OVU_ERRCODE_SUCCESS);
    EXPECT_STREQ(t.GetText(), "");
}

TEST_F(TextBaseTest, FontChangesFetchOnceFromTheSharedCache)
{
    ovu_TextBase a("a", 0), b("b", 0);
    char name[] = "dejavusans.ttf";
    a.SetTextFont(name);
    b.SetTextFont(name);
    a.SetTextFont(nullptr);
    EXPECT_STREQ(a.GetTextFontName(), "dejavusans.ttf");
    ASSERT_EQ(a.TextReloadFont(), OVU_ERRCODE_SUCCESS);
    ASSERT_EQ(b.TextReloadFont(), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(a.GetTextFont(), b.GetTextFont());
    EXPECT_TRUE(a.GetTextFont()->IsLoaded());
    EXPECT_EQ(a.TextReloadPending(), 0);
    ovu_BitmapFont *first = a.GetTextFont();
    a.SetTextBold(1);
    EXPECT_EQ(a.GetTextFont(), first);  // only at the next draw or reload
    // Bold is one of the attributes that tell cached fonts apart, so a moves to a second element
    // while b keeps the first. That makes the count of 2 below.
    ASSERT_EQ(a.TextReloadFont(), OVU_ERRCODE_SUCCESS);
    EXPECT_NE(a.GetTextFont(), first);
    EXPECT_EQ(a.GetTextFont()->GetBold(), 1);
    EXPECT_EQ(ui->GetBitmapFontResource()->Elements().GetCount(), 2);
}

// The root hands bitmap fonts out of the same cache the texts use, so a font
// loaded through it is shared with a text of the same attributes.
TEST_F(TextBaseTest, RootLoadsBitmapFontsThroughTheTextsCache)
{
    char descriptor[] = "dejavusans.ttf|20|0|0";
    ovu_BitmapFont *font = ui->LoadBitmapFont(descriptor);
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->IsLoaded());
    EXPECT_EQ(ui->LoadBitmapFont(descriptor), font);
    ovu_TextBase text("a", 0);
    char name[] = "dejavusans.ttf";
    text.SetTextFont(name);
    // The name and size must equal the first two fields of the descriptor, or the text would get
    // an element of its own.
    text.SetTextFontSize(20);
    ASSERT_EQ(text.TextReloadFont(), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(text.GetTextFont(), font);
    // Two loads are matched by two unloads, one by pointer and one by descriptor. The font
    // survives both because the text still uses it.
    EXPECT_EQ(ui->UnloadBitmapFont(font), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(ui->UnloadBitmapFont(descriptor), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(ui->GetBitmapFontResource()->Elements().GetCount(), 1);  // the text's

    char missing[] = "other.ttf|20|0|0";
    EXPECT_EQ(ui->LoadBitmapFont(missing), nullptr);
    std::string other = dir.path() + "/more";
    dir.write("more/other.ttf", "");
    // symlink fails when the name is already taken, so the empty file has to go first. Writing it
    // leaves behind the directory that the link needs.
    ASSERT_EQ(unlink(dir.file("more/other.ttf").c_str()), 0);
    ASSERT_EQ(symlink(kDejaVu, dir.file("more/other.ttf").c_str()), 0);
    EXPECT_EQ(ui->AddBitmapFontSearchPath(&other[0]), OVU_ERRCODE_SUCCESS);
    ovu_BitmapFont *found = ui->LoadBitmapFont(missing);
    ASSERT_NE(found, nullptr);
    // The font must be unloaded before the last load below, which could otherwise be answered from
    // the cache and not fail.
    EXPECT_EQ(ui->UnloadBitmapFont(found), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(ui->RemoveBitmapFontSearchPath(&other[0]), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(ui->LoadBitmapFont(missing), nullptr);
    EXPECT_EQ(ui->MinimizeOnAltTabOut(1), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(ui->IsMinimize(), 0);
}

TEST_F(TextBaseTest, LongFontNameIsCut)
{
    ovu_TextBase t("", 0);
    std::string longName(400, 'f');
    t.SetTextFont(&longName[0]);
    EXPECT_EQ(std::strlen(t.GetTextFontName()), 260u);
}

TEST_F(TextBaseTest, DrawsInkInsideTheRectangle)
{
    ovu_TextBase t("Hi", 0);
    char name[] = "dejavusans.ttf";
    t.SetTextFont(name);
    *t.TextFlags() = 0x01;
    tagRECT r = {20, 10, 120, 60};
    ASSERT_EQ(t.DrawThisText(surface.get(), &r), OVU_ERRCODE_SUCCESS);
    EXPECT_GT(Ink(20, 10, 120, 60), 10);
    EXPECT_EQ(Ink(0, 0, 200, 10) + Ink(0, 0, 20, 100), 0);
    // The ink may start up to 3 pixels right of the edge, which leaves room for the blank margin
    // of the first glyph.
    EXPECT_EQ(LeftmostInk() >= 20 && LeftmostInk() < 24, true);
}

TEST_F(TextBaseTest, ShadowIsDrawnOneLeftAndOneDown)
{
    char name[] = "dejavusans.ttf";
    tagRECT r = {20, 10, 120, 60};
    ovu_TextBase plain("I", 0);
    plain.SetTextFont(name);
    *plain.TextFlags() = 0x01;
    ASSERT_EQ(plain.DrawThisText(surface.get(), &r), OVU_ERRCODE_SUCCESS);
    long left = LeftmostInk(), low = LowestInk();
    // The plain glyph is wiped once it is measured, so the second measurement sees only the
    // shadowed one.
    Clear();
    ovu_TextBase shadowed("I", 0);
    shadowed.SetTextFont(name);
    *shadowed.TextFlags() = 0x01;
    shadowed.SetTextShadow(1);
    shadowed.SetTextShadowColor(0x0000FF);
    ASSERT_EQ(shadowed.DrawThisText(surface.get(), &r), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(LeftmostInk(), left - 1);
    EXPECT_EQ(LowestInk(), low + 1);
}

// A justification word the table does not know still draws its text, on
// the left, with vertical centring and wrapping.
TEST_F(TextBaseTest, AnUnknownJustificationWordDrawsOnTheLeft)
{
    char block[] = "oddwrap";
    ovu_TextBase t(block, nullptr);
    char name[] = "dejavusans.ttf";
    t.SetTextFont(name);
    tagRECT r = {20, 10, 180, 90};
    // The flags of "oddwrap" hold the placement bit 0x01 beside the wrap bit; "wraponly" lacks it
    // and draws nothing in the next test.
    ASSERT_EQ(t.DrawThisText(surface.get(), &r), OVU_ERRCODE_SUCCESS);
    EXPECT_GT(InkAll(), 10);
    EXPECT_TRUE(LeftmostInk() >= 20 && LeftmostInk() < 24);
}

TEST_F(TextBaseTest, WrapWithoutJustificationAndMissingFontDrawNothing)
{
    char block[] = "wraponly";
    ovu_TextBase wrapOnly(block, nullptr);
    wrapOnly.SetText("Hello", 100);
    char name[] = "dejavusans.ttf";
    wrapOnly.SetTextFont(name);
    tagRECT r = {0, 0, 200, 100};
    // The flags are 0x40 alone, with no placement bit. The blank surface is what counts here; the
    // return code is not checked.
    wrapOnly.DrawThisText(surface.get(), &r);
    EXPECT_EQ(InkAll(), 0);

    ovu_TextBase missing("Hello", 0);
    missing.SetTextFont(name);
    // A working font is loaded first, so the refusal below also shows that a draw does not fall
    // back on the font the text had before.
    ASSERT_EQ(missing.TextReloadFont(), OVU_ERRCODE_SUCCESS);
    char absent[] = "absent.ttf";
    missing.SetTextFont(absent);
    EXPECT_EQ(missing.DrawThisText(surface.get(), &r), OVU_ERRCODE_REFUSED);
    EXPECT_EQ(InkAll(), 0);
}

TEST_F(TextBaseTest, EmptyTextDrawsNothing)
{
    ovu_TextBase t("", 0);
    char name[] = "dejavusans.ttf";
    t.SetTextFont(name);
    tagRECT r = {0, 0, 200, 100};
    t.DrawThisText(surface.get(), &r);
    EXPECT_EQ(InkAll(), 0);
}

// FindNextToken is static and needs no fixture. The suite has its own name because Google Test
// does not let TEST and TEST_F share one.
TEST(TextBaseToken, FindNextToken)
{
    char text[] = "a b c";
    char space[] = " ";
    struct Case {
        long n;
        long offset;
    } cases[] = {{1, 1}, {2, 3}, {5, 3}, {0, 1}};
    // Separators are counted from 1, and in "a b c" they stand at offsets 1 and 3. A count past
    // the end, such as 5, stops at the last one, and 0 acts as 1.
    for (const Case &c : cases)
        EXPECT_EQ(ovu_TextBase::FindNextToken(text, space, c.n), text + c.offset) << c.n;
    char none[] = "abc";
    EXPECT_EQ(ovu_TextBase::FindNextToken(none, space, 1), nullptr);
    EXPECT_EQ(ovu_TextBase::FindNextToken(nullptr, space, 1), nullptr);
    EXPECT_EQ(ovu_TextBase::FindNextToken(text, nullptr, 1), nullptr);
}

TEST_F(TextBaseTest, StaticFromLayoutIsBlindAndDrawsItsText)
{
    OVU_ERRCODE err = -99;
    char block[] = "caption";
    ovu_Static *s = new ovu_Static(1, &err, 7, block);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    EXPECT_STREQ(s->GetText(), "Ink");
    EXPECT_TRUE(s->IsBlind());
    ASSERT_EQ(s->DrawThis(surface.get(), 0, 0, nullptr), OVU_ERRCODE_SUCCESS);
    // The block's 120 by 40 pixels at (10, 10) span x 10 to 130 and y 10 to 50.
    EXPECT_GT(Ink(10, 10, 130, 50), 10);
    EXPECT_EQ(Ink(130, 0, 200, 100), 0);
    delete s;

    err = -99;
    char missing[] = "nosuch";
    ovu_Static *bad = new ovu_Static(1, &err, 8, missing);
    // EXPECT lets the test go on to the delete: a failed set-up is reported through err, and the
    // object still has to be freed.
    EXPECT_NE(err, OVU_ERRCODE_SUCCESS);
    delete bad;
}

}  // namespace

}  // namespace ovu_textbase_test
