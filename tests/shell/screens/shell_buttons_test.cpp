/*
 * Checks the shell's button widgets by feeding them scripted mouse states and reading back three
 * things: the pixels they draw, the notices they send and their value or text. Widgets are built
 * from the named blocks of one layout string. Those that need mouse input go through Show and
 * report to Record_Notice, while the others are built on the stack and called directly. Mouse
 * takes a position, the left and right button states and a clock reading in milliseconds, so the
 * gaps between readings decide what counts as a repeat or a double click. Notices pile up until
 * cleared, so tests clear them after the first hover.
 */
#include <gtest/gtest.h>

#include "common/widgets/ovu_stringtable.h"
#include "host/win32_time.h"
#include "shell/screens/mt7_animatedbutton.h"
#include "shell/screens/mt7_multicolorbutton.h"
#include "shell/screens/mt7_rangerbutton.h"
#include "shell/screens/mt7_tributton.h"
#include "tests/shell/widget_fixture.h"

namespace {

// Builds a nested colour block as text. The name must be a string literal, because it is joined to
// its neighbours by literal concatenation, and the three numbers are turned into text by the #
// operator.
#define COLOR(name, r, g, b)                                                                       \
    " " name " {\n  int fontcolorred " #r "\n  int fontcolorgreen " #g "\n  int fontcolorblue " #b \
    "\n }\n"
// The box spans x 10 to 90 and y 10 to 40, so the tests use (20, 20) as a point on the button and
// (150, 80) as one off it.
#define BOX " int xpix 10\n int ypix 10\n int widthpix 80\n int heightpix 30\n"
#define FONT " string fontname \"dejavusans.ttf\"\n int fontsize 16\n"

// The blocks differ in just what a test needs: "one" has the normal colour alone, "four" has a
// colour per state, and "nocolor" has none. In "counter" the step of 5 does not divide the range 0
// to 12, so wrapping can be told apart from landing on the maximum.
const char kLayout[] =
    "one {\n" BOX FONT " string text \"OK\"\n" COLOR("color0", 255, 0, 0) "}\n"
    "four {\n" BOX FONT " string text \"OK\"\n" COLOR("color0", 255, 0, 0)
        COLOR("activecolor0", 0, 255, 0) COLOR("color1", 0, 0, 255)
        COLOR("disabledcolor0", 255, 255, 0) "}\n"
    "nocolor {\n" BOX FONT " string text \"OK\"\n}\n"
    "anim {\n" BOX " int numimagegroups 2\n int period 0\n}\n"
    "single {\n" BOX " int numimagegroups 1\n int period 0\n}\n"
    "counter {\n" BOX FONT " string text \"Off\"\n int val 10\n int incval 5\n int maxval 12\n"
    " int minval 0\n}\n"
    "labelled {\n" BOX FONT " string text \"None\"\n int val 0\n int maxval 5\n}\n"
    "tabled {\n" BOX FONT " int maxval 2\n"
    " stringtable {\n  int numstrings 3\n  string string0 \"low\"\n  string string1 \"mid\"\n"
    "  string string2 \"high\"\n }\n}\n"
    "badtable {\n" BOX FONT " int minval 1\n int maxval 2\n"
    " stringtable {\n  int numstrings 1\n  string string0 \"x\"\n }\n}\n";

class ShellButtonsTest : public ShellWidgetFixture {
protected:
    void SetUp() override { StartWidgets(kLayout); }
};

TEST_F(ShellButtonsTest, MultiColorButtonWithOnlyItsNormalColourUsesItInEveryState)
{
    // The block gives only color0, so hovering and disabling must both fall back to red instead of
    // drawing in an unset colour.
    OVU_ERRCODE err = -99;
    auto *b = Show(new mt7_MultiColorButton(&err, 10, Name("one"), Record_Notice, nullptr));
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    EXPECT_GT(Drawn(b, kRed), 0);
    Mouse(20, 20, false, false, 2000);   // over it
    ASSERT_TRUE(b->IsActive());
    EXPECT_GT(Drawn(b, kRed), 0);
    b->Enable(0, 0);
    EXPECT_GT(Drawn(b, kRed), 0);
}

TEST_F(ShellButtonsTest, MultiColorButtonColoursFollowTheStateWithDisabledFirst)
{
    // Normal is red, hovered green, pressed blue and disabled yellow. The order of the steps
    // matters, since each state is reached from the one before it.
    OVU_ERRCODE err = -99;
    auto *b = Show(new mt7_MultiColorButton(&err, 10, Name("four"), Record_Notice, nullptr));
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    EXPECT_GT(Drawn(b, kRed), 0);
    EXPECT_EQ(Count(kGreen), 0);
    Mouse(20, 20, false, false, 2000);
    EXPECT_GT(Drawn(b, kGreen), 0);
    Mouse(20, 20, true, false, 2100);
    ASSERT_TRUE(b->IsDown());
    EXPECT_GT(Drawn(b, kBlue), 0);
    Mouse(20, 20, false, false, 2200);
    EXPECT_EQ(Actions().back(), 3u);   // released inside
    // The pointer stays on the button after it is disabled, moving just one pixel. Yellow with no
    // green left shows that the disabled colour wins over the hover colour.
    b->Enable(0, 0);
    Mouse(21, 21, false, false, 2300);
    EXPECT_GT(Drawn(b, kYellow), 0);
    EXPECT_EQ(Count(kGreen), 0);
}

TEST_F(ShellButtonsTest, MultiColorButtonNeedsItsNormalColourBlock)
{
    // The constructor reports failure through err, not by an exception. A block without color0 and
    // a block name absent from the layout are both refused.
    OVU_ERRCODE err = -99;
    mt7_MultiColorButton b(&err, 10, Name("nocolor"), nullptr, nullptr);
    EXPECT_EQ(err, OVU_ERRCODE_REFUSED);
    mt7_MultiColorButton missing(&err, 11, Name("nosuchblock"), nullptr, nullptr);
    EXPECT_EQ(err, OVU_ERRCODE_REFUSED);
}

TEST_F(ShellButtonsTest, TriButtonHeldSendsRepeatsAndFromTheSixthAlsoHeld)
{
    OVU_ERRCODE err = -99;
    Show(new mt7_triButton(&err, 10, Name("one"), Record_Notice, nullptr));
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    Mouse(20, 20, false, false, 2000);
    Widget_Notices().clear();
    Mouse(20, 20, true, false, 3000);
    // Past the 500 ms time-out, then every 100 ms (more than the 50 ms repeat).
    for (uint32_t t = 3600; t <= 4400; t += 100)
        Mouse(20, 20, true, false, t);
    // The first 1 is the press at 3000. The nine states from 3600 to 4400 each add a repeat, also
    // a 1, and repeats six to nine are each followed by a 6. That makes ten 1s and four 6s.
    std::vector<unsigned long> expected = {1, 1, 1, 1, 1, 1, 1, 6, 1, 6, 1, 6, 1, 6};
    std::vector<unsigned long> got = Actions();
    ASSERT_EQ(got, expected);
    // Index 0 is the press, so index 6 is the sixth repeat, and its data carries the repeat count.
    EXPECT_EQ(Data()[6], 6u);   // the sixth repeat, then its held notice
}

TEST_F(ShellButtonsTest, TriButtonRightPressAndReleaseAndDoubleClick)
{
    OVU_ERRCODE err = -99;
    auto *b = Show(new mt7_triButton(&err, 10, Name("one"), Record_Notice, nullptr));
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    Mouse(20, 20, false, false, 2000);
    Widget_Notices().clear();
    Mouse(20, 20, false, true, 2100);
    EXPECT_TRUE(b->IsDown());
    Mouse(20, 20, false, false, 2150);
    EXPECT_FALSE(b->IsDown());
    // The right button has its own codes, 7 for the press and 9 for the release, and sends none of
    // the left button's notices here.
    EXPECT_EQ(Actions(), (std::vector<unsigned long>{7, 9}));
    Widget_Notices().clear();
    Mouse(20, 20, true, false, 5000);
    Mouse(20, 20, false, false, 5030);
    Mouse(20, 20, true, false, 5060);   // second press within the double-click time
    Mouse(20, 20, false, false, 5090);
    std::vector<unsigned long> got = Actions();
    ASSERT_FALSE(got.empty());
    // Only the presence of the double-click notice 5 is checked, since the two presses and
    // releases send other notices around it.
    EXPECT_NE(std::find(got.begin(), got.end(), 5u), got.end());
}

// A right press dragged off the button and released outside ends the
// press: the button is drawn up again and repeats no more.
TEST_F(ShellButtonsTest, TriButtonRightPressReleasedOutsideStopsRepeating)
{
    OVU_ERRCODE err = -99;
    auto *b = Show(new mt7_triButton(&err, 10, Name("one"), Record_Notice, nullptr));
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    Mouse(20, 20, false, false, 2000);
    Mouse(20, 20, false, true, 2100);
    ASSERT_TRUE(b->IsDown());
    Mouse(150, 80, false, true, 2200);    // dragged off
    Mouse(150, 80, false, false, 2300);   // and let go there
    EXPECT_FALSE(b->IsDown());
    EXPECT_FALSE(b->IsActive());
    Widget_Notices().clear();
    // These readings start 900 ms after the press, well past the 500 ms time-out, so a press that
    // had not been ended would show up here as repeats.
    for (uint32_t t = 3000; t <= 4000; t += 100)
        Mouse(150, 80, false, false, t);
    for (auto &n : Widget_Notices())
        EXPECT_NE(n.action, 1u) << "a repeat after the release, data " << n.data;
}

TEST_F(ShellButtonsTest, AnimatedButtonAlternatesTwoGroupsAndStaysOnOne)
{
    // Idle returns success when it moves to a new frame and unhandled when there is nothing to do.
    // The first success gives frame 0, so two groups run 0, 1, 0, 1, while a single group keeps
    // giving 0.
    OVU_ERRCODE err = -99;
    mt7_AnimatedButton two(&err, 10, Name("anim"), nullptr, nullptr);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    mt7_AnimatedButton one(&err, 11, Name("single"), nullptr, nullptr);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(two.Idle(), OVU_ERRCODE_UNHANDLED);   // not animating
    two.SetAnimate(1);
    one.SetAnimate(1);
    std::vector<long> frames, single;
    for (int i = 0; i < 4; ++i) {
        // A frame waits for its drawing, then for the clock to move on.
        uint32_t deadline = GetTickCount() + 2000;
        // With a period of 0 the wait is only for the tick count to change. The two-second
        // deadline turns a button that never advances into a failed check instead of an endless
        // loop.
        while (two.Idle() != OVU_ERRCODE_SUCCESS && GetTickCount() < deadline) {
        }
        while (one.Idle() != OVU_ERRCODE_SUCCESS && GetTickCount() < deadline) {
        }
        EXPECT_EQ(two.Idle(), OVU_ERRCODE_UNHANDLED);   // the frame is not drawn yet
        frames.push_back(two.CurrentFrame());
        single.push_back(one.CurrentFrame());
        // Drawing is what lets the next frame come. Without these two calls the loops of the next
        // round would spin until their deadline.
        two.DrawThis(surface.get(), 0, 0, nullptr);
        one.DrawThis(surface.get(), 0, 0, nullptr);
    }
    EXPECT_EQ(frames, (std::vector<long>{0, 1, 0, 1}));
    EXPECT_EQ(single, (std::vector<long>{0, 0, 0, 0}));
}

TEST_F(ShellButtonsTest, RangerButtonStepsAndWrapsOnPress)
{
    OVU_ERRCODE err = -99;
    auto *b = Show(new mt7_RangerButton(&err, 10, Name("counter"), Record_Notice, nullptr));
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(b->GetValue(), 10);
    EXPECT_STREQ(b->GetText(), "10");
    Mouse(20, 20, false, false, 2000);
    Widget_Notices().clear();
    Mouse(20, 20, true, false, 2100);
    // Passing the maximum goes to the minimum 0 and does not carry the excess over.
    EXPECT_EQ(b->GetValue(), 0);   // 15 passes the maximum 12
    EXPECT_STREQ(b->GetText(), "Off");   // below 1: the layout's own text
    EXPECT_EQ(Actions(), (std::vector<unsigned long>{1}));
    Mouse(20, 20, true, false, 2700);   // first auto-repeat
    EXPECT_EQ(b->GetValue(), 5);
    Mouse(20, 20, false, false, 2750);
    EXPECT_EQ(Actions(), (std::vector<unsigned long>{1, 1, 3}));
    // A refused value leaves the old one in place, so the text still reads 5. Lowering the maximum
    // to 3, in contrast, is accepted and pulls the value down with it.
    EXPECT_EQ(b->SetValue(13), OVU_ERRCODE_OUTOFRANGE);
    EXPECT_STREQ(b->GetText(), "5");
    EXPECT_EQ(b->SetMaximum(-1), OVU_ERRCODE_OUTOFRANGE);
    EXPECT_EQ(b->SetIncrement(-1), OVU_ERRCODE_OUTOFRANGE);
    EXPECT_EQ(b->SetMaximum(3), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(b->GetValue(), 3);
    EXPECT_EQ(b->IncrementDown(), OVU_ERRCODE_SUCCESS);   // 3 - 5 wraps to the maximum
    EXPECT_EQ(b->GetValue(), 3);
}

TEST_F(ShellButtonsTest, RangerButtonTextsFromLayoutTextOrStringTable)
{
    OVU_ERRCODE err = -99;
    mt7_RangerButton labelled(&err, 10, Name("labelled"), nullptr, nullptr);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    EXPECT_STREQ(labelled.GetText(), "None");
    labelled.SetValue(3);
    EXPECT_STREQ(labelled.GetText(), "3");

    mt7_RangerButton tabled(&err, 11, Name("tabled"), nullptr, nullptr);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(tabled.GetStringTable()->GetNumStrings(), 3);
    tabled.SetValue(2);
    EXPECT_STREQ(tabled.GetText(), "high");
    // The value 2 is already the maximum, so a step up wraps to 0 and shows the table's first
    // entry.
    tabled.IncrementUp();
    EXPECT_STREQ(tabled.GetText(), "low");
    // Past the table's last entry the value shows as a number.
    ASSERT_EQ(tabled.SetMaximum(5), OVU_ERRCODE_SUCCESS);
    // The maximum has to be raised first, as a value above it is refused. The table covers 0 to 2,
    // so 4 has no entry.
    ASSERT_EQ(tabled.SetValue(4), OVU_ERRCODE_SUCCESS);
    EXPECT_STREQ(tabled.GetText(), "4");

    mt7_RangerButton bad(&err, 12, Name("badtable"), nullptr, nullptr);
    EXPECT_EQ(err, OVU_ERRCODE_BADARGUMENT);   // table entries start at value 0
}

}  // namespace

#undef COLOR
#undef BOX
#undef FONT
