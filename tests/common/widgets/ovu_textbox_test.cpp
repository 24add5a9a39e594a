#include "common/widgets/ovu_textbox.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/widgets/ovu_bitmapfont.h"
#include "common/widgets/ovu_button.h"
#include "tests/common/text_widgets_fixture.h"

namespace ovu_textbox_test {

namespace {

// A box at (10, 10) of the window, 150 by 60, in DejaVu Sans 12.
const char kLayout[] =
    "notes {\n"
    " int xpix 10\n int ypix 10\n int widthpix 150\n int heightpix 60\n"
    " string fontname \"dejavusans.ttf\"\n"
    " int fontcolorgreen 255\n"
    " int maxlength 20000\n"
    " string text \"kept until a rebuild\"\n"
    "}\n"
    "small {\n"
    " int xpix 10\n int ypix 10\n int widthpix 150\n int heightpix 60\n"
    " string fontname \"dejavusans.ttf\"\n"
    " int maxlength 40\n"
    "}\n"
    "inset {\n"
    " int xpix 10\n int ypix 10\n int widthpix 150\n int heightpix 60\n"
    " string fontname \"dejavusans.ttf\"\n"
    " int deflatetextrectx 6\n"
    "}\n"
    "wide {\n"
    " int xpix 20\n int ypix 10\n int widthpix 150\n int heightpix 60\n"
    " int itemwidth 60\n"
    " string fontname \"dejavusans.ttf\"\n"
    "}\n";

class TextBoxTest : public TextWidgetsFixture {
protected:
    void SetUp() override { StartWidgets(kLayout); }
    ovu_TextBox *Make(const char *name)
    {
        OVU_ERRCODE err = -99;
        box = Show(new ovu_TextBox(&err, 30, const_cast<char *>(name), Record_Notice, nullptr));
        EXPECT_EQ(err, OVU_ERRCODE_SUCCESS);
        return box;
    }
    void Append(const std::string &text, unsigned int color = ovu_TextBox::kNoColor, long bold = 0)
    {
        ASSERT_EQ(box->AppendText(const_cast<char *>(text.c_str()), color, bold, 0), OVU_ERRCODE_SUCCESS);
    }
    // The text of the shown row (0 the oldest kept line).
    std::string Row(long row) const
    {
        ovu_Item *item = box->GetItemByIndex(row);
        return item ? item->GetText() : "<none>";
    }
    long LineHeight() const { return box->GetTextFont()->GetMaxHeight(); }

    ovu_TextBox *box = nullptr;
};

TEST_F(TextBoxTest, LayoutSetUpMakesThePoolAndBuildsNoLines)
{
    Make("notes");
    EXPECT_EQ(box->GetLineCount(), 0);
    EXPECT_EQ(box->NumItems(), 0);
    EXPECT_STREQ(box->GetText(), "kept until a rebuild");
    ASSERT_NE(box->GetTextFont(), nullptr);
    for (long i : {0L, 199L}) {
        ovu_TextBoxLine *line = box->GetLine(i);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->Width(), 150);
        EXPECT_EQ(line->Height(), LineHeight());
        EXPECT_EQ(*line->TextFlags(), 0x01u);
        EXPECT_EQ(line->GetTextColor(), 0x00FF00u);
        EXPECT_STREQ(line->GetTextFontName(), "dejavusans.ttf");
        EXPECT_EQ(line->GetMaxLength(), 256u);
    }
    EXPECT_EQ(box->GetLine(200), nullptr);

    // A rebuild shows the stored text.
    box->SetTextFontSize(12);
    EXPECT_EQ(box->GetLineCount(), 1);
    EXPECT_EQ(Row(0), "kept until a rebuild");
}

// A box keeps the text its layout's "maxlength" gives room for, 256
// characters when the layout names none, and 51200 when built in code.
TEST_F(TextBoxTest, TheStoredTextIsCutAtTheRoomTheLayoutOrTheCodeGives)
{
    struct Case {
        const char *block;   // null: built in code
        unsigned long room, kept;
    } cases[] = {{"inset", 256, 256}, {"small", 40, 40}, {"notes", 20000, 300}, {nullptr, 51200, 300}};
    const std::string text(300, 'x');
    for (const Case &c : cases) {
        SCOPED_TRACE(c.block ? c.block : "code");
        OVU_ERRCODE err = -99;
        std::unique_ptr<ovu_TextBox> made(
            c.block ? new ovu_TextBox(&err, 33, const_cast<char *>(c.block), nullptr, nullptr)
                    : new ovu_TextBox(&err, 33, 10, 10, 150, 60, nullptr, nullptr, nullptr));
        ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
        EXPECT_EQ(made->GetMaxLength(), c.room);
        ASSERT_EQ(made->SetText(text.c_str(), static_cast<unsigned long>(-1)), OVU_ERRCODE_SUCCESS);
        EXPECT_EQ(made->GetTextLength(), c.kept);
    }
}

TEST_F(TextBoxTest, UnknownBlockAndCodeSetUp)
{
    OVU_ERRCODE err = -99;
    char missing[] = "nosuch";
    ovu_TextBox none(&err, 31, missing, nullptr, nullptr);
    EXPECT_EQ(err, OVU_ERRCODE_REFUSED);

    char ignored[] = "not used";
    ovu_TextBox coded(&err, 32, 0, 0, 100, 40, ignored, nullptr, nullptr);
    EXPECT_EQ(err, OVU_ERRCODE_SUCCESS);
    EXPECT_STREQ(coded.GetText(), "");
    EXPECT_EQ(coded.GetMaxLength(), 51200u);
    EXPECT_EQ(coded.AppendText(nullptr), OVU_ERRCODE_BADARGUMENT);
    EXPECT_EQ(coded.GetLineCount(), 0);
    // "arial.ttf" is not there: with no font to measure, lines run to each break.
    char text[] = "ab cd\nef";
    ASSERT_EQ(coded.AppendText(text), OVU_ERRCODE_SUCCESS);
    ASSERT_EQ(coded.NumItems(), 3);
    EXPECT_STREQ(coded.GetItemByIndex(0)->GetText(), "ab ");
    EXPECT_STREQ(coded.GetItemByIndex(1)->GetText(), "cd\n");
    EXPECT_STREQ(coded.GetItemByIndex(2)->GetText(), "ef");
}

TEST_F(TextBoxTest, ANewFontSizeReachesEveryLineAndRebuilds)
{
    Make("notes");
    box->SetText("", 0);
    Append("<P:9>small\nsame");
    box->SetTextFontSize(20);
    ASSERT_NE(box->GetTextFont(), nullptr);
    EXPECT_EQ(box->GetTextFont()->GetPointSize(), 20);
    EXPECT_EQ(box->GetLine(150)->GetTextFontSize(), 20);
    EXPECT_EQ(box->GetLine(150)->Height(), LineHeight());
    ASSERT_EQ(box->NumItems(), 2);
    EXPECT_EQ(box->GetItemByIndex(0)->GetTextFontSize(), 9);  // the tag still wins
    EXPECT_EQ(box->GetItemByIndex(1)->GetTextFontSize(), 9);
    char font[] = "nosuch.ttf";
    box->SetTextFont(font);
    EXPECT_STREQ(box->GetLine(150)->GetTextFontName(), "nosuch.ttf");
    EXPECT_EQ(Row(0), "small\n");
    EXPECT_EQ(Row(1), "same");
    EXPECT_EQ(box->GetItemByIndex(0)->GetTextFont(), nullptr);  // draws nothing
}

TEST_F(TextBoxTest, AppendingAnEmptyTextShowsOneSpace)
{
    Make("notes");
    Append("");
    EXPECT_EQ(box->GetLineCount(), 1);
    EXPECT_EQ(Row(0), " ");
    EXPECT_STREQ(box->GetText(), "kept until a rebuild ");
}

TEST_F(TextBoxTest, LinesBreakAtSpacesNewlinesAndOverflowingCharacters)
{
    Make("notes");
    std::string word(60, 'W');
    Append("one two\nthree " + word);
    ASSERT_GE(box->GetLineCount(), 4);
    EXPECT_EQ(Row(0), "one two\n");
    EXPECT_EQ(Row(1), "three ");
    // The word is cut at the character that overflows the 150 pixels.
    std::string joined;
    for (long r = 2; r < box->NumItems(); ++r) {
        EXPECT_LE(box->GetTextFont()->GetStringWidth(Row(r).c_str()), 150) << r;
        joined += Row(r);
    }
    EXPECT_EQ(joined, word);
    EXPECT_GT(Row(2).size(), 5u);
}

TEST_F(TextBoxTest, LinesWrapWithinTheTextRectangleOfAnInsetBox)
{
    // The text stands 6 pixels in from each side: every line fits the 138
    // pixels between, so no word is cut at the right edge.
    Make("inset");
    const std::string text =
        "The line gear of every army: balanced armour, speed and firepower, with skates for the open road.";
    Append(text);
    ASSERT_GE(box->NumItems(), 3);
    std::string joined;
    for (long r = 0; r < box->NumItems(); ++r) {
        std::string row = Row(r);
        joined += row;
        while (!row.empty() && row.back() == ' ')
            row.pop_back();
        EXPECT_LE(box->GetTextFont()->GetStringWidth(row.c_str()), 150 - 2 * 6) << '"' << row << '"';
    }
    EXPECT_EQ(joined, text);
}

TEST_F(TextBoxTest, TagsAtTheLineStartSetSizeAndStylesUntilClosed)
{
    Make("notes");
    Append("<P:16><B:1>Big\nstill big\n</P></B>small\n<T:nosuch.ttf>gone\n</T><I:1>slanted");
    ASSERT_EQ(box->NumItems(), 5);
    struct Expect {
        const char *text;
        long size, bold, italic;
        const char *font;
    } rows[] = {
        {"Big\n", 16, 1, 0, "dejavusans.ttf"},
        {"still big\n", 16, 1, 0, "dejavusans.ttf"},
        {"small\n", 12, 0, 0, "dejavusans.ttf"},
        {"gone\n", 12, 0, 0, "nosuch.ttf"},
        {"slanted", 12, 0, 1, "dejavusans.ttf"},
    };
    for (long r = 0; r < 5; ++r) {
        ovu_Item *line = box->GetItemByIndex(r);
        EXPECT_EQ(Row(r), rows[r].text);
        EXPECT_EQ(line->GetTextFontSize(), rows[r].size) << r;
        EXPECT_EQ(line->GetTextBold(), rows[r].bold) << r;
        EXPECT_EQ(line->GetTextItalic(), rows[r].italic) << r;
        EXPECT_STREQ(line->GetTextFontName(), rows[r].font) << r;
    }
    ASSERT_NE(box->GetItemByIndex(0)->GetTextFont(), nullptr);
    EXPECT_EQ(box->GetItemByIndex(0)->GetTextFont()->GetPointSize(), 16);
    EXPECT_EQ(box->GetItemByIndex(3)->GetTextFont(), nullptr);  // no such file: drawn with nothing
}

TEST_F(TextBoxTest, MalformedTagsNeverReadPastTheText)
{
    Make("notes");
    struct Case {
        const char *text;
        const char *shown;
        long size;
    } cases[] = {
        {"<P:abc>same size", "same size", 12},  // unreadable number: unchanged
        {"<P:18", "<P:18", 12},                 // no ">": text
        {"<3 hearts", "<3 hearts", 12},         // no letter: text
        {"<Q:5></Z>quiet", "quiet", 12},        // unknown letters: no effect
        {"<", "<", 12},
        {"</", "</", 12},
        {"<P:14>", "", 14},                     // tags alone make an empty line
    };
    for (const Case &c : cases) {
        box->SetText("", 0);
        Append(c.text);
        ASSERT_EQ(box->NumItems(), 1) << c.text;
        EXPECT_EQ(Row(0), c.shown) << c.text;
        EXPECT_EQ(box->GetItemByIndex(0)->GetTextFontSize(), c.size) << c.text;
    }
}

// Text others wrote is appended plain: every tag the box knows, at the
// start, where the line wraps and after a newline, shows as it is, and the
// font, size and styles stay the box's, also when the lines are built again.
TEST_F(TextBoxTest, PlainTextShowsEveryTagLiterally)
{
    Make("notes");
    std::string wrapped;
    for (int i = 0; i < 12; ++i)
        wrapped += "<P:300>x ";
    const char *tags[] = {"<P:300>", "<T:evil.ttf>", "<B:1>", "<I:1>", "</P>", "</T>", "</B>", "</I>", "<Q:5>", "</Z>",
                          "<p:30><b:1>"};
    std::vector<std::string> cases;
    for (const char *tag : tags) {
        cases.push_back(std::string(tag) + "text");
        cases.push_back(std::string("first\n") + tag + "second");
    }
    cases.push_back(wrapped);
    for (const std::string &text : cases) {
        SCOPED_TRACE(text);
        box->SetText("", 0);
        ASSERT_EQ(box->AppendPlainText(text.c_str(), ovu_TextBox::kNoColor, 0, 0), OVU_ERRCODE_SUCCESS);
        for (int pass = 0; pass < 2; ++pass) {
            std::string joined;
            for (long r = 0; r < box->NumItems(); ++r) {
                ovu_Item *line = box->GetItemByIndex(r);
                joined += Row(r);
                EXPECT_EQ(line->GetTextFontSize(), 12) << r;
                EXPECT_STREQ(line->GetTextFontName(), "dejavusans.ttf") << r;
                EXPECT_EQ(line->GetTextBold(), 0) << r;
                EXPECT_EQ(line->GetTextItalic(), 0) << r;
            }
            EXPECT_EQ(joined, text) << "pass " << pass;
            box->SetTextFontSize(12);   // built again from the stored text
        }
    }
    // The wrapped case did put tags at the starts of wrapped lines.
    ASSERT_GT(box->NumItems(), 1);
    EXPECT_EQ(Row(1).substr(0, 7), "<P:300>");
}

// Plain and marked-up appends side by side: each keeps its own reading when
// the lines are built again, also once old lines have left the box.
TEST_F(TextBoxTest, PlainAndMarkedUpTextKeepTheirReadingThroughRebuilds)
{
    Make("notes");
    box->SetText("", 0);
    for (int i = 0; i < 230; ++i) {
        const std::string n = std::to_string(i);
        if (i % 2)
            ASSERT_EQ(box->AppendPlainText(("<P:30>p" + n + "\n").c_str(), ovu_TextBox::kNoColor, 0, 0),
                      OVU_ERRCODE_SUCCESS);
        else
            Append("<P:16>m" + n + "\n");
    }
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(box->NumItems(), 200);
        for (long r = 0; r < 200; ++r) {
            const int i = 30 + static_cast<int>(r);
            const bool plain = i % 2;
            EXPECT_EQ(Row(r), (plain ? "<P:30>p" : "m") + std::to_string(i) + "\n") << r;
            EXPECT_EQ(box->GetItemByIndex(r)->GetTextFontSize(), plain ? 12 : 16) << r;
        }
        box->SetTextFontSize(12);
    }
}

TEST_F(TextBoxTest, AppendColourAndStylesCarryToTheLines)
{
    Make("notes");
    Append("red line", 0x0000FF, 1);
    Append("still red");
    Append("blue", 0xFF0000);
    EXPECT_EQ(box->GetItemByIndex(0)->GetTextColor(), 0x0000FFu);
    EXPECT_EQ(box->GetItemByIndex(0)->GetTextBold(), 1);
    EXPECT_EQ(box->GetItemByIndex(1)->GetTextColor(), 0x0000FFu);
    EXPECT_EQ(box->GetItemByIndex(1)->GetTextBold(), 0);
    EXPECT_EQ(box->GetItemByIndex(2)->GetTextColor(), 0xFF0000u);
    // A closing bold tag goes back to the append bold.
    Append("<B:0>thin\n</B>bold again", 0x00FF00, 1);
    EXPECT_EQ(box->GetItemByIndex(3)->GetTextBold(), 0);
    EXPECT_EQ(box->GetItemByIndex(4)->GetTextBold(), 1);
}

TEST_F(TextBoxTest, TwoHundredFiftyLinesKeepTheLastTwoHundred)
{
    Make("notes");
    box->SetText("", 0);
    for (int i = 0; i < 250; ++i)
        Append("line " + std::to_string(i) + "\n");
    EXPECT_EQ(box->GetLineCount(), 200);
    EXPECT_EQ(box->GetNextLine(), 50);
    EXPECT_EQ(box->NumItems(), 200);
    EXPECT_EQ(Row(0), "line 50\n");
    EXPECT_EQ(Row(199), "line 249\n");
    // The stored text lost exactly the recycled lines: a rebuild shows the same.
    std::string stored = box->GetText();
    EXPECT_EQ(stored.substr(0, 8), "line 50\n");
    box->SetTextFontSize(12);
    EXPECT_EQ(box->GetLineCount(), 200);
    EXPECT_EQ(Row(0), "line 50\n");
    EXPECT_EQ(Row(199), "line 249\n");
    EXPECT_EQ(std::string(box->GetText()), stored);
}

TEST_F(TextBoxTest, OneLongAppendAndARebuildOfMoreThanTwoHundredLines)
{
    Make("notes");
    std::string text;
    for (int i = 0; i < 230; ++i)
        text += "<B:1>n" + std::to_string(i) + "\n";
    box->SetText("", 0);
    Append(text);
    EXPECT_EQ(box->GetLineCount(), 200);
    EXPECT_EQ(Row(0), "n30\n");
    EXPECT_EQ(std::string(box->GetText()).substr(0, 10), "<B:1>n30\n<");
    box->SetText(text.c_str(), text.size());
    EXPECT_EQ(box->GetLineCount(), 200);
    EXPECT_EQ(Row(0), "n30\n");
    EXPECT_EQ(Row(199), "n229\n");
    EXPECT_EQ(std::string(box->GetText()).substr(0, 10), "<B:1>n30\n<");
}

TEST_F(TextBoxTest, StoredTextStaysWithinItsMaximumAndKeepsTheLastLines)
{
    Make("small");  // maximum length 40
    for (int i = 0; i < 12; ++i)
        Append("msg " + std::to_string(i) + "\n");
    std::string stored = box->GetText();
    EXPECT_LE(stored.size(), 40u);
    EXPECT_EQ(stored.substr(stored.size() - 7), "msg 11\n");
    EXPECT_EQ(stored.substr(0, 4), "msg ");  // cut at a line's start
    EXPECT_EQ(box->GetLineCount(), 12);
    box->SetTextFontSize(12);  // the rebuild walks the kept text only
    EXPECT_EQ(Row(box->NumItems() - 1), "msg 11\n");
    EXPECT_EQ(Row(0), stored.substr(0, stored.find('\n') + 1));

    // One text longer than the maximum keeps its last whole lines, or the
    // last characters of a line longer than the maximum (narrow letters).
    for (std::string longer : {std::string(30, 'a') + std::string(30, 'z'), std::string(44, 'i')}) {
        Append(longer);
        stored = box->GetText();
        EXPECT_LE(stored.size(), 40u);
        EXPECT_GT(stored.size(), 0u);
        EXPECT_EQ(longer.substr(longer.size() - stored.size()), stored);
        box->SetTextFontSize(12);
        std::string joined;
        for (long r = 0; r < box->NumItems(); ++r)
            joined += Row(r);
        EXPECT_EQ(joined, stored);
    }
}

TEST_F(TextBoxTest, AppendingFollowsTheEndOnlyWhenScrolledThere)
{
    Make("notes");
    box->SetText("", 0);
    for (int i = 0; i < 10; ++i)
        Append("row " + std::to_string(i));
    ovu_Ranger *ranger = box->GetVerticalRanger();
    long shown = box->ItemsPerHeight();
    ASSERT_GT(shown, 0);
    EXPECT_EQ(ranger->GetMaximumY(), 10 - shown);
    EXPECT_EQ(ranger->GetValueY(), 10 - shown);
    Append("row 10");
    EXPECT_EQ(ranger->GetValueY(), 11 - shown);
    EXPECT_FALSE(box->GetItemByIndex(10)->IsHidden());
    EXPECT_TRUE(box->GetItemByIndex(0)->IsHidden());

    ASSERT_EQ(ranger->SetValue(0, 2), OVU_ERRCODE_SUCCESS);
    Append("row 11");
    EXPECT_EQ(ranger->GetValueY(), 2);
    EXPECT_FALSE(box->GetItemByIndex(2)->IsHidden());
    EXPECT_TRUE(box->GetItemByIndex(11)->IsHidden());
}

// Only the rows in view show, one line height apart from the top, wherever
// the box is scrolled and whatever came before: appends past the ring,
// scrolling, hiding and showing the box, a rebuild.
TEST_F(TextBoxTest, OnlyTheRowsInViewShowInTheirPlaces)
{
    Make("notes");
    box->SetText("", 0);
    ovu_Ranger *ranger = box->GetVerticalRanger();
    auto expectView = [&](const char *when) {
        const long first = ranger->GetValueY(), shown = box->ItemsPerHeight();
        ASSERT_GT(shown, 0) << when;
        for (long row = 0; row < box->NumItems(); ++row) {
            const bool inView = row >= first && row < first + shown;
            ovu_Item *item = box->GetItemByIndex(row);
            EXPECT_EQ(item->IsHidden() == 0, inView) << when << ": row " << row;
            if (inView) {
                EXPECT_EQ(item->Y(), (row - first) * box->MaxItemHeight()) << when << ": row " << row;
            }
        }
    };
    for (int i = 0; i < 230; ++i)
        Append("line " + std::to_string(i));
    ASSERT_EQ(box->NumItems(), 200);
    expectView("at the end");
    ASSERT_EQ(ranger->SetValue(0, 3), OVU_ERRCODE_SUCCESS);
    expectView("near the top");
    Append("one more");   // recycles the top row: the view stays at its place
    expectView("after an append near the top");
    ASSERT_EQ(ranger->SetValue(0, 120), OVU_ERRCODE_SUCCESS);
    expectView("in the middle");
    box->Hide();
    box->Show();
    expectView("hidden and shown");
    ranger->SetValue(0, ranger->GetMaximumY());
    box->SetTextFontSize(12);
    expectView("rebuilt");
}

TEST_F(TextBoxTest, PressingInsideSelectsNothing)
{
    Make("notes");
    Append("first\nsecond\nthird");
    Widget_Notices().clear();
    Click(20, 15);
    Click(20, 15 + int(LineHeight()));
    EXPECT_EQ(box->GetSelectedItemIndex(), -1);
    EXPECT_TRUE(box->GetWorkingList()->IsEmpty());
    for (const Widget_Notice &n : Widget_Notices())
        EXPECT_NE(n.action, OVU_LISTBOX_ACTION_SELECT);
}

TEST_F(TextBoxTest, TheRangerArrowScrollsTheLines)
{
    Make("notes");
    box->SetText("", 0);
    for (int i = 0; i < 10; ++i)
        Append("row " + std::to_string(i));
    ovu_Ranger *ranger = box->GetVerticalRanger();
    ASSERT_NE(ranger->GetDecrementYButton(), nullptr);
    ASSERT_FALSE(ranger->IsHidden());
    long before = ranger->GetValueY();
    // The up arrow stands just above the ranger's track, right of the box.
    tagPOINT up = {int32_t(ranger->X() + ranger->GetDecrementYButton()->X() + 3),
                   int32_t(ranger->Y() + ranger->GetDecrementYButton()->Y() + 3)};
    Click(int(box->X() + up.x), int(box->Y() + up.y));
    EXPECT_EQ(ranger->GetValueY(), before - 1);
    EXPECT_FALSE(box->GetItemByIndex(before - 1)->IsHidden());
}

TEST_F(TextBoxTest, LinesAreDrawnInTheBoxWithTheirInk)
{
    Make("wide");  // rows 60 pixels wide at (20, 10)
    Append("ink");
    box->Draw(surface.get(), 0, 0);
    long h = LineHeight();
    EXPECT_GT(Ink(20, 10, 80, 10 + h), 10);
    EXPECT_EQ(InkAll(), Ink(20, 10, 80, 10 + h));

    // Scrolled-off lines are not drawn; the shown ones stack down the box.
    Clear();
    box->SetText("a\nb\nc\nd\ne\nf\ng\nh", 100);
    box->GetVerticalRanger()->SetValue(0, box->GetVerticalRanger()->GetMaximumY());
    box->Draw(surface.get(), 0, 0);
    long rows = box->ItemsPerHeight();
    EXPECT_GT(Ink(20, 10 + (rows - 1) * h, 80, 10 + rows * h), 0);
    EXPECT_EQ(Ink(0, 10 + rows * h, 200, 100), 0);
    EXPECT_EQ(box->GetItemByIndex(7)->GetText(), std::string("h"));
    EXPECT_FALSE(box->GetItemByIndex(7)->IsHidden());
}

}  // namespace

}  // namespace ovu_textbox_test
