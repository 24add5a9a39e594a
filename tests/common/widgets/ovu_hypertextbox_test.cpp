/*
 * Checks a text box that reads tags in its text, breaks the text into runs, and scrolls what does
 * not fit with a vertical ranger. Most tests build the box from a layout block, set a text and
 * then compare the resulting statics, one for each run or wrapped piece, by position, size and
 * attributes. The drawing tests paint the box on the test surface and count pixels there.
 * Positions of statics are relative to the box, while pixels are counted in surface coordinates,
 * so the box's own offset of 10 is added for those.
 */
#include "common/widgets/ovu_hypertextbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/widgets/ovu_bitmapfont.h"
#include "common/widgets/ovu_button.h"
#include "common/widgets/ovu_ranger.h"
#include "common/widgets/ovu_static.h"
#include "tests/common/text_widgets_fixture.h"

namespace ovu_hypertextbox_test {

namespace {

// Boxes at (10, 10) of the window, 120 by 40, in DejaVu Sans 12.
const char kLayout[] =
    "story {\n"
    " int xpix 10\n int ypix 10\n int widthpix 120\n int heightpix 40\n"
    " string fontname \"dejavusans.ttf\"\n"
    " string hypertext \"plain <c:255,0,0>red\"\n"
    " int hypermaxlength 2000\n"
    "}\n"
    "long {\n"
    " int xpix 10\n int ypix 10\n int widthpix 120\n int heightpix 40\n"
    " string fontname \"dejavusans.ttf\"\n"
    " string hypertext \"1\\n2\\n3\\n4\\n5\\n6\"\n"
    "}\n"
    "always {\n"
    " int xpix 10\n int ypix 10\n int widthpix 120\n int heightpix 40\n"
    " string fontname \"dejavusans.ttf\"\n"
    " bool alwaysranger TRUE\n"
    " rangery {\n  string type \"scroller\"\n  int widthpix 14\n }\n"
    "}\n";

// Colours hold red in the lowest byte and blue in the third, so the tag <c:255,0,0> gives
// 0x0000FF.
const unsigned int kRed = 0x0000FF;
const unsigned int kWhite = 0xFFFFFF;

class HyperTextBoxTest : public TextWidgetsFixture {
protected:
    void SetUp() override { StartWidgets(kLayout); }
    ovu_HyperTextBox *Make(const char *name)
    {
        // A start value that is not a result expected here: a constructor that left err alone
        // would fail the check below.
        OVU_ERRCODE err = -99;
        box = Show(new ovu_HyperTextBox(&err, 40, const_cast<char *>(name), Record_Notice, nullptr));
        EXPECT_EQ(err, OVU_ERRCODE_SUCCESS);
        return box;
    }
    // Collects the statics in list order, as pointers into the box. Take them again after each
    // change of the text, since setting a text replaces them.
    std::vector<ovu_Static *> Statics() const
    {
        std::vector<ovu_Static *> out;
        for (auto *l = box->Statics()->GetHead(); l; l = l->next)
            out.push_back(l->element);
        return out;
    }
    // Skip and Width measure with the font of the first static, so the box has to have been laid
    // out: with no statics, front() has nothing to return.
    long Skip() const { return Statics().front()->GetTextFont()->GetLineSkip(); }
    long Width(const char *text) const { return Statics().front()->GetTextFont()->GetStringWidth(text); }
    // Pixels of the test surface in exactly this colour.
    long Count(unsigned int color, long left, long top, long right, long bottom)
    {
        // The right and bottom edges are not counted, so neighbouring areas can share an edge
        // without counting a pixel twice.
        long n = 0;
        for (long y = top; y < bottom; ++y)
            for (long x = left; x < right; ++x)
                n += IsColorOn(surface.get(), x, y, color);
        return n;
    }

    ovu_HyperTextBox *box = nullptr;
};

TEST_F(HyperTextBoxTest, LayoutSetUpStoresTheTextAndLaysItOutOnResize)
{
    Make("story");
    EXPECT_STREQ(box->GetHyperText(), "plain <c:255,0,0>red");
    // The constructor only stores the layout's text. The statics appear with the first Resize,
    // even one to the size the box already has.
    EXPECT_TRUE(box->Statics()->IsEmpty());
    ASSERT_NE(box->GetRanger(), nullptr);
    EXPECT_EQ(box->GetRangerSize(), 10);
    EXPECT_EQ(box->GetAlwaysRanger(), 0);

    ASSERT_EQ(box->Resize(120, 40), OVU_ERRCODE_SUCCESS);
    auto s = Statics();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_STREQ(s[0]->GetText(), "plain ");
    EXPECT_STREQ(s[1]->GetText(), "red");
    EXPECT_STREQ(s[0]->GetTextFontName(), "dejavusans.ttf");
    EXPECT_EQ(s[0]->GetTextColor(), kWhite);
    EXPECT_EQ(s[1]->GetTextColor(), kRed);
    EXPECT_EQ(s[0]->X(), 0);
    EXPECT_EQ(s[1]->X(), s[0]->Width());
    EXPECT_EQ(s[1]->Y(), 0);
    // Both runs stand on one line, so the content is one line high, not two.
    EXPECT_EQ(box->GetContentHeight(), Skip());
    EXPECT_TRUE(box->GetRanger()->IsHidden());  // everything fits

    OVU_ERRCODE err = -99;
    char missing[] = "nosuch";
    ovu_HyperTextBox none(&err, 41, missing, nullptr, nullptr);
    EXPECT_EQ(err, OVU_ERRCODE_REFUSED);
}

TEST_F(HyperTextBoxTest, ALongLayoutTextShowsItsRangerWhenFirstLaidOut)
{
    Make("long");
    EXPECT_TRUE(box->GetRanger()->IsHidden());
    ASSERT_EQ(box->Resize(120, 40), OVU_ERRCODE_SUCCESS);
    // The layout text writes its breaks as a backslash and an "n"; six statics show that they are
    // read as line breaks.
    EXPECT_EQ(box->Statics()->GetCount(), 6u);
    // The furthest scroll is the content's height less the box's 40 pixels, which brings the last
    // line to the bottom edge.
    EXPECT_EQ(box->GetRanger()->GetMaximumY(), 6 * Skip() - 40);
    EXPECT_FALSE(box->GetRanger()->IsHidden());
}

TEST_F(HyperTextBoxTest, CodeSetUpAndTheRangerFromItsBlock)
{
    OVU_ERRCODE err = -99;
    ovu_HyperTextBox coded(&err, 42, 0, 0, 100, 50, nullptr, nullptr);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    ASSERT_NE(coded.GetRanger(), nullptr);
    EXPECT_EQ(coded.GetRanger()->GetOrientation(), OVU_RANGER_ORIENTATION_VERTICAL);
    // The ranger stands outside the box, starting at its right edge. Its track begins one button
    // below the top and ends one above the bottom, leaving 50 - 2 * button size for its height.
    EXPECT_EQ(coded.GetRanger()->X(), 100);
    EXPECT_EQ(coded.GetRanger()->Y(), coded.GetRanger()->GetButtonSize());
    EXPECT_EQ(coded.GetRanger()->Height(), 50 - 2 * coded.GetRanger()->GetButtonSize());
    EXPECT_TRUE(coded.GetRanger()->IsHidden());
    EXPECT_EQ(coded.SetHyperText(nullptr), OVU_ERRCODE_BADARGUMENT);

    Make("always");
    EXPECT_EQ(box->GetAlwaysRanger(), 1);
    EXPECT_EQ(box->GetRanger()->GetMaximumY(), 0);
    EXPECT_FALSE(box->GetRanger()->IsHidden());  // shown though nothing scrolls
    EXPECT_EQ(box->SetRangerSize(14), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(box->GetRanger()->Width(), 14);
    // The ranger begins at the box's right edge, so its size does not take width away from the
    // text.
    EXPECT_EQ(box->GetRanger()->X(), 120);
}

TEST_F(HyperTextBoxTest, AMissingFontGivesEmptyStaticsThatTakeNoRoom)
{
    OVU_ERRCODE err = -99;
    ovu_HyperTextBox coded(&err, 43, 0, 0, 60, 30, nullptr, nullptr);  // "arial.ttf" is not there
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    ASSERT_EQ(coded.SetHyperText("some words that would wrap\nand a second line"), OVU_ERRCODE_SUCCESS);
    // The text is still broken into statics without a font; they merely have no size, so nothing
    // adds to the content's height.
    ASSERT_FALSE(coded.Statics()->IsEmpty());
    for (auto *l = coded.Statics()->GetHead(); l; l = l->next) {
        EXPECT_EQ(l->element->Width(), 0);
        EXPECT_EQ(l->element->Height(), 0);
    }
    EXPECT_EQ(coded.GetContentHeight(), 0);
    coded.DrawThis(surface.get(), 0, 0, nullptr);
    EXPECT_EQ(InkAll(), 0);
}

TEST_F(HyperTextBoxTest, NewlinesWordWrapAndOverlongWords)
{
    Make("story");
    ASSERT_EQ(box->SetHyperText("one\ntwo"), OVU_ERRCODE_SUCCESS);
    auto s = Statics();
    ASSERT_EQ(s.size(), 2u);
    // The line break stays at the end of the run it closes, so the texts of the statics joined
    // together give back the whole text.
    EXPECT_STREQ(s[0]->GetText(), "one\n");
    EXPECT_EQ(s[1]->X(), 0);
    EXPECT_EQ(s[1]->Y(), Skip());

    // A run too wide is cut after the last space that fits and goes on below.
    ASSERT_EQ(box->SetHyperText("aaa bbb ccc ddd eee fff ggg"), OVU_ERRCODE_SUCCESS);
    s = Statics();
    ASSERT_GE(s.size(), 2u);
    std::string joined;
    for (size_t i = 0; i < s.size(); ++i) {
        EXPECT_EQ(s[i]->X(), 0) << i;
        // Each piece fills a line of its own, so piece i stands i line heights down.
        EXPECT_EQ(s[i]->Y(), long(i) * Skip()) << i;
        joined += s[i]->GetText();
    }
    EXPECT_EQ(joined, "aaa bbb ccc ddd eee fff ggg");
    // A run that was cut takes the full width of the box, not the width of its letters.
    EXPECT_EQ(s[0]->Width(), 120);
    EXPECT_EQ(s[0]->GetText()[std::strlen(s[0]->GetText()) - 1], ' ');

    // A word wider than the box gets its own line and pushes the next below.
    std::string wide = "go <b:1>" + std::string(30, 'W') + "<b:0>next";
    ASSERT_EQ(box->SetHyperText(wide.c_str()), OVU_ERRCODE_SUCCESS);
    s = Statics();
    // The two tags split the text into "go ", the 30 letters and "next". The middle run does not
    // fit behind "go " nor on a line alone, so it overhangs on the second line and "next" goes to
    // the third.
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[1]->GetTextBold(), 1);
    EXPECT_EQ(s[1]->X(), 0);
    EXPECT_EQ(s[1]->Y(), Skip());
    EXPECT_GT(s[1]->Width(), 120);
    EXPECT_EQ(s[2]->X(), 0);
    EXPECT_EQ(s[2]->Y(), 2 * Skip());
    EXPECT_EQ(box->GetContentHeight(), 3 * Skip());
}

TEST_F(HyperTextBoxTest, EveryTagSetsItsAttribute)
{
    Make("story");
    ASSERT_EQ(box->SetHyperText("<t:DejaVuSans.ttf><p:16><b:1><i:1><u:2><s:1><c:1,2,3><h:260,5,6>x"),
              OVU_ERRCODE_SUCCESS);
    auto s = Statics();
    // Tags make no statics themselves: eight tags and one letter give one static, which carries
    // all eight settings.
    ASSERT_EQ(s.size(), 1u);
    EXPECT_STREQ(s[0]->GetTextFontName(), "DejaVuSans.ttf");
    EXPECT_EQ(s[0]->GetTextFontSize(), 16);
    EXPECT_EQ(s[0]->GetTextBold(), 1);
    EXPECT_EQ(s[0]->GetTextItalic(), 1);
    EXPECT_EQ(s[0]->GetTextUnderline(), 2);
    EXPECT_EQ(s[0]->GetTextShadow(), 1);
    // 1, 2, 3 are red, green, blue, so red 1 is the lowest byte. For the shadow, 260 - 256 leaves
    // 4 as its red.
    EXPECT_EQ(s[0]->GetTextColor(), 0x030201u);
    EXPECT_EQ(s[0]->GetTextShadowColor(), 0x060504u);  // 260 cut to its low byte
}

TEST_F(HyperTextBoxTest, MalformedTagsTakeTheErrorPathOrLeaveTheAttribute)
{
    Make("story");
    // A tag that cannot be recognised or has no end stops the layout: the text before it keeps its
    // static, and what follows gets none, so "made <x:1>unknown" gives one static, not two. A
    // known tag with an unreadable value is passed over instead, and the text after it is laid out
    // with success.
    struct Case {
        const char *text;
        OVU_ERRCODE result;
        size_t statics;
    } cases[] = {
        {"made <B:1>upper", OVU_ERRCODE_BADARGUMENT, 1},  // upper-case letter
        {"made <x:1>unknown", OVU_ERRCODE_BADARGUMENT, 1},
        {"made <c:1,2", OVU_ERRCODE_BADARGUMENT, 1},       // no ">" before the end
        {"made <", OVU_ERRCODE_BADARGUMENT, 1},
        {"<>", OVU_ERRCODE_BADARGUMENT, 0},
        {"<c:1,2>kept", OVU_ERRCODE_SUCCESS, 1},          // unreadable colour
        {"<p:big>kept", OVU_ERRCODE_SUCCESS, 1},
    };
    for (const Case &c : cases) {
        // Empties the box first, so that the count below belongs to this case alone.
        box->SetHyperText("");
        EXPECT_EQ(box->SetHyperText(c.text), c.result) << c.text;
        EXPECT_EQ(box->Statics()->GetCount(), c.statics) << c.text;
    }
    // These are the statics of the last case, "<p:big>kept": "big" is no number, so the size stays
    // at 12.
    auto s = Statics();
    EXPECT_EQ(s[0]->GetTextFontSize(), 12);
    EXPECT_EQ(s[0]->GetTextColor(), kWhite);  // the layout text was never laid out
}

TEST_F(HyperTextBoxTest, AppendGoesOnAtTheCursorWithTheCurrentAttributes)
{
    Make("story");
    ASSERT_EQ(box->SetHyperText("<c:0,255,0>a"), OVU_ERRCODE_SUCCESS);
    ASSERT_EQ(box->AppendHyperText("b"), OVU_ERRCODE_SUCCESS);
    auto s = Statics();
    ASSERT_EQ(s.size(), 2u);
    // The appended "b" has no tag of its own and is still green: the colour set by the first text
    // goes on.
    EXPECT_EQ(s[1]->GetTextColor(), 0x00FF00u);
    // The cursor stood behind "a" on the same line, so the new run starts one "a" further right.
    EXPECT_EQ(s[1]->X(), Width("a"));
    EXPECT_STREQ(box->GetHyperText(), "<c:0,255,0>ab");
    EXPECT_EQ(box->AppendHyperText(nullptr), OVU_ERRCODE_BADARGUMENT);
    EXPECT_EQ(box->AppendHyperText("<Q>"), OVU_ERRCODE_BADARGUMENT);
}

TEST_F(HyperTextBoxTest, LongContentShowsTheRangerAndScrollsTheDrawing)
{
    Make("story");
    ASSERT_EQ(box->SetHyperText("1\n2\n3\n4\n5\n6"), OVU_ERRCODE_SUCCESS);
    ovu_Ranger *ranger = box->GetRanger();
    EXPECT_EQ(box->GetContentHeight(), 6 * Skip());
    EXPECT_EQ(ranger->GetMaximumY(), 6 * Skip() - 40);
    // A page is the height of the box, and one step is the size of an arrow button.
    EXPECT_EQ(ranger->GetPageY(), 40);
    EXPECT_EQ(ranger->GetIncrementY(), ranger->GetButtonSize());
    EXPECT_FALSE(ranger->IsHidden());

    box->DrawThis(surface.get(), 0, 0, nullptr);
    EXPECT_GT(Ink(10, 10, 130, 10 + Skip()), 0);  // the first line at the top
    EXPECT_EQ(Ink(0, 0, 200, 10) + Ink(0, 50, 200, 100), 0);  // clipped to the box

    // Scrolled by one line, the second line is drawn where the first was.
    long second = Ink(10, 10 + Skip(), 130, 10 + 2 * Skip());
    EXPECT_GT(second, 0);
    // Without this, an update flag left from the earlier calls would satisfy the check after
    // SetValue, whether or not the ranger had asked for anything.
    box->Draw(surface.get(), 0, 0);  // clears the pending flags
    ASSERT_EQ(ranger->SetValue(0, Skip()), OVU_ERRCODE_SUCCESS);
    EXPECT_NE(box->DrawFlags() & ovu_Control::OVU_DRAW_UPDATE, 0u);  // the ranger asked for a redraw
    Clear();
    box->DrawThis(surface.get(), 0, 0, nullptr);
    EXPECT_EQ(Ink(10, 10, 130, 10 + Skip()), second);

    // The up arrow, pressed by the mouse, scrolls back by one increment.
    ASSERT_EQ(ranger->SetValue(0, ranger->GetMaximumY()), OVU_ERRCODE_SUCCESS);
    ovu_Button *up = ranger->GetDecrementYButton();
    ASSERT_NE(up, nullptr);
    // Each part's position is relative to its parent, so the three offsets are added up; 3 more
    // pixels put the point inside the button.
    int x = int(box->X() + ranger->X() + up->X() + 3), y = int(box->Y() + ranger->Y() + up->Y() + 3);
    long before = ranger->GetValueY();
    Click(x, y);
    EXPECT_EQ(ranger->GetValueY(), before - ranger->GetIncrementY());
}

TEST_F(HyperTextBoxTest, RunsAreDrawnInTheirColoursAndShadows)
{
    Make("story");
    ASSERT_EQ(box->Resize(120, 40), OVU_ERRCODE_SUCCESS);
    auto s = Statics();
    box->DrawThis(surface.get(), 0, 0, nullptr);
    // The second run's X is relative to the box, which stands at 10. Left of this column only
    // white may appear, right of it only red.
    long split = 10 + s[1]->X();
    EXPECT_GT(Count(kWhite, 10, 10, split, 50), 5);
    EXPECT_EQ(Count(kRed, 10, 10, split, 50), 0);
    EXPECT_GT(Count(kRed, split, 10, 130, 50), 5);
    EXPECT_EQ(Count(kWhite, split, 10, 130, 50), 0);

    // A shadowed run: its shadow colour one pixel left of the text.
    Clear();
    ASSERT_EQ(box->SetHyperText("<s:1><h:0,0,255>I"), OVU_ERRCODE_SUCCESS);
    box->DrawThis(surface.get(), 0, 0, nullptr);
    // The shadow's 0,0,255 is blue, held in the third byte as 0xFF0000.
    EXPECT_GT(Count(0xFF0000, 10, 10, 130, 50), 0);
    // The box's left edge at 10, the run's own X of 0 and the blank columns before the glyph give
    // the letter's first pixel; the shadow lies one to the left of that.
    EXPECT_EQ(LeftmostInk(), 10 + 0 + (Statics()[0]->GetTextFont()->GetGlyphInfo('I')->xOffset) - 1);

    // A hidden box draws nothing.
    Clear();
    box->Hide();
    box->DrawThis(surface.get(), 0, 0, nullptr);
    EXPECT_EQ(InkAll(), 0);
}

}  // namespace

}  // namespace ovu_hypertextbox_test
