/*
 * Builds the shell's text-bearing controls and its progress bar, most of them from named blocks of
 * one layout text, and checks them by their state and by counting pixels of a colour on a 16-bit
 * surface. The fixture loads the layout before each test, and Name picks the block a control is
 * built from. Input goes either straight to a control as a made-up event or through the fixture's
 * clicks. Events carry times chosen by the test, so key repeat and caret blinking follow those
 * numbers and not the real clock. Sizes, colours and lengths in the layout are the source of the
 * expected counts, so the two must change together.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "common/core/ovu_action.h"
#include "common/widgets/ovu_static.h"
#include "shell/screens/mt7_progressbar.h"
#include "shell/screens/mt7_statictext.h"
#include "shell/screens/mt7_stringranger.h"
#include "shell/screens/mt7_switch.h"
#include "shell/screens/mt7_textfield.h"
#include "tests/shell/widget_fixture.h"

namespace shell_text_controls_test {

namespace {

// Stringizes its numbers into a nested colour block, so it has to stand inside a control's braces.
#define COLOR(name, r, g, b)                                                                       \
    " " name " {\n  int fontcolorred " #r "\n  int fontcolorgreen " #g "\n  int fontcolorblue " #b \
    "\n }\n"
// An 80 by 30 box at (10, 10): the area checks use 80 * 30, and the clicks at (20, 20) fall inside
// it.
#define BOX " int xpix 10\n int ypix 10\n int widthpix 80\n int heightpix 30\n"
// The size of 16 is also the caret height that the caret tests expect.
#define FONT " string fontname \"dejavusans.ttf\"\n int fontsize 16\n"
// Pure green, the colour counted as kGreen; usetextbg decides whether it is painted.
#define BG " int textbgred 0\n int textbggreen 255\n int textbgblue 0\n"

// Adjacent literals and macros join into one text, with one outer block per control. The bar is as
// wide as its maximum, 120, so one unit of value is one pixel.
const char kLayout[] =
    "plain {\n" BOX FONT " string text \"Hi\"\n bool usetextbg FALSE\n" BG "}\n"
    "filled {\n" BOX FONT " string text \"Hi\"\n bool usetextbg TRUE\n" BG "}\n"
    "scale {\n int xpix 0\n int ypix 40\n int widthpix 200\n int heightpix 10\n"
    " string orientation \"horizontal\"\n int minxval 0\n int maxxval 4\n"
    " titlestatic {\n  int widthpix 60\n  int heightpix 12\n }\n"
    " valuestatic0 {\n  int widthpix 10\n  int heightpix 10\n }\n"
    " valuestatic1 {\n  int widthpix 10\n  int heightpix 10\n }\n"
    " valuestatic2 {\n  int widthpix 10\n  int heightpix 10\n }\n"
    " valuestatic3 {\n  int widthpix 10\n  int heightpix 10\n }\n"
    " valuestatic4 {\n  int widthpix 10\n  int heightpix 10\n }\n"
    "}\n"
    "tri {\n" BOX FONT " string text \"On\"\n int numstates 3\n" COLOR("color0", 255, 0, 0)
        COLOR("color1", 0, 0, 255) "}\n"
    "nocolor {\n" BOX FONT "}\n"
    "field {\n" BOX FONT " int textfieldlength 8\n int fontcolorred 255\n}\n"
    "entry {\n int xpix 10\n int ypix 10\n int widthpix 120\n int heightpix 22\n" FONT
    " int textfieldlength 40\n bool vertcenter TRUE\n}\n"
    "secret {\n" BOX FONT " bool password TRUE\n}\n"
    "bar {\n int xpix 0\n int ypix 0\n int widthpix 120\n int heightpix 10\n"
    " int barcolorred 255\n int barcolorgreen 0\n int barcolorblue 0\n int maxvalue 120\n}\n";

class ShellTextControlsTest : public ShellWidgetFixture {
protected:
    void SetUp() override { StartWidgets(kLayout); }
    // Hands the event straight to the control. Keys below 0x100 double as their own character;
    // higher ones such as shift (304) or an arrow (273) carry character 0 and so type nothing.
    static void Key(ovu_Control *c, uint32_t key, bool down, uint32_t time)
    {
        ovu_KeyboardEvent e{key, down ? 1u : 0u, time, key < 0x100 ? key : 0u, {}};
        c->HandleKeyboardEvent(&e);
    }
    // Presses and releases each character 10 ms apart and advances the caller's time, so keys sent
    // afterwards stay later. Ten characters take 200 ms.
    static void Type(ovu_Control *c, const char *text, uint32_t *time)
    {
        for (const char *p = text; *p; ++p) {
            // Without the cast, a character above 127 could be negative and turn into a huge key
            // code.
            Key(c, static_cast<unsigned char>(*p), true, *time += 10);
            Key(c, static_cast<unsigned char>(*p), false, *time += 10);
        }
    }
};

TEST_F(ShellTextControlsTest, StaticTextFillsItsBackgroundOnlyWhenAskedTo)
{
    OVU_ERRCODE err = -99;
    mt7_StaticText plain(&err, 10, Name("plain"), nullptr);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    mt7_StaticText filled(&err, 11, Name("filled"), nullptr);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    // This block names the same green as "filled", so a count of 0 shows that usetextbg was
    // obeyed.
    EXPECT_EQ(Drawn(&plain, kGreen), 0);
    EXPECT_GT(InkAll(), 0);   // the text
    long green = Drawn(&filled, kGreen);
    // The box has 2400 pixels: more than 1200 must be green, but not all of them, since the
    // letters cover some.
    EXPECT_GT(green, 80 * 30 / 2);
    EXPECT_LT(green, 80 * 30);   // the text is drawn over it
}

TEST_F(ShellTextControlsTest, StaticTextCopiesItsBackgroundWindow)
{
    OVU_ERRCODE err = -99;
    // At 200 by 100 the window covers the whole text box, which ends at (90, 40), so there is
    // something to copy behind each of its pixels.
    ovu_Window *back = new ovu_Window(&err, 77, 0, 0, 200, 100, 16, OVU_WINDOW_TYPE_NORMAL);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    // The surface has to exist before it can be painted blue.
    back->MakeSureSurfaceIsValid();
    ASSERT_NE(back->TheSurface(), nullptr);
    tagRECT all = {0, 0, 200, 100};
    blitter->ColorBlt(back->TheSurface(), &all, kBlue, 0);
    // "filled" asks for green as well, so the counts below show that a background window takes
    // precedence over the background colour.
    mt7_StaticText text(&err, 10, Name("filled"), &back);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    EXPECT_GT(Drawn(&text, kBlue), 80 * 30 / 2);
    EXPECT_EQ(Count(kGreen), 0);
    delete back;
}

TEST_F(ShellTextControlsTest, StringRangerSpreadsItsValueStaticsBelowIt)
{
    OVU_ERRCODE err = -99;
    mt7_StringRanger r(&err, 10, Name("scale"), nullptr, nullptr);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    // Both ends count: values 0 to 4 make five statics.
    ASSERT_EQ(r.ValueCount(), 5);
    for (long i = 0; i < 5; ++i) {
        ovu_Static *s = r.GetValueStatics()[i];
        // Four gaps share the width of 200, so the centres lie 50 apart. The outer statics hang
        // over the ends: the first starts at -5 and the last at 195.
        EXPECT_EQ(s->X() + s->Width() / 2, i * 50) << i;
        // Positions are relative to the ranger, so 10 is just below its height of 10, wherever the
        // ranger itself stands.
        EXPECT_EQ(s->Y(), 10);
    }
    EXPECT_EQ(r.GetTitleStatic()->X(), (200 - 60) / 2);
    // The title sits above the ranger by its own height of 12, centred at (200 - 60) / 2 = 70.
    EXPECT_EQ(r.GetTitleStatic()->Y(), -12);
}

TEST_F(ShellTextControlsTest, ThreeStateSwitchColours)
{
    OVU_ERRCODE err = -99;
    mt7_Switch sw(&err, 10, Name("tri"), nullptr, nullptr);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    ASSERT_EQ(sw.GetNumStates(), 3);
    // Three states share two colours: 0 and 1 both draw in color0, and just state 2 draws in
    // color1.
    for (long state : {0L, 1L}) {
        sw.SetState(state);
        EXPECT_GT(Drawn(&sw, kRed), 0) << state;
        EXPECT_EQ(Count(kBlue), 0) << state;
    }
    sw.SetState(2);
    EXPECT_GT(Drawn(&sw, kBlue), 0);
    EXPECT_EQ(Count(kRed), 0);
    // A switch whose block has no colour is turned down through err.
    mt7_Switch bad(&err, 11, Name("nocolor"), nullptr, nullptr);
    EXPECT_EQ(err, OVU_ERRCODE_REFUSED);
}

TEST_F(ShellTextControlsTest, SwitchClickedRunsItsActionOnAndOff)
{
    OVU_ERRCODE err = -99;
    auto *sw = Show(new mt7_Switch(&err, 10, Name("tri"), Record_Notice, nullptr));
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    // The layout gives three states; with two, the second click comes back to 0.
    sw->SetNumStates(2);
    // Drops the notices from building and showing, so what is found below came from the clicks.
    Widget_Notices().clear();
    Click(20, 20);
    EXPECT_EQ(sw->GetState(), 1);
    Click(20, 20);
    EXPECT_EQ(sw->GetState(), 0);
    std::vector<unsigned long> got = Actions();
    // Action codes 3 and 4 must both have been sent; their order and number are not checked.
    EXPECT_NE(std::find(got.begin(), got.end(), 3u), got.end());
    EXPECT_NE(std::find(got.begin(), got.end(), 4u), got.end());
}

TEST_F(ShellTextControlsTest, TextFieldTakesOneFewerCharactersThanItsLength)
{
    OVU_ERRCODE err = -99;
    auto *f = Show(new mt7_TextField(&err, 10, Name("field"), nullptr, nullptr));
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    Click(20, 20);   // a press gives the focus
    ASSERT_EQ(ovu_Control::GetKeyboardFocus(), f);
    uint32_t t = 10000;
    // The field's length is 8, but typing stops at 7 characters, while SetText below fills all 8.
    Type(f, "abcdefghij", &t);
    EXPECT_STREQ(f->GetRealText(), "abcdefg");
    // The -1 becomes the largest unsigned long, so the field's own length is what cuts the text.
    f->SetText("0123456789", static_cast<unsigned long>(-1));
    EXPECT_STREQ(f->GetRealText(), "01234567");
    EXPECT_STREQ(f->GetText(), "01234567");
    // Key 8 is backspace and removes the last character.
    Key(f, 8, true, t += 200);
    EXPECT_STREQ(f->GetRealText(), "0123456");
    Key(f, 304, true, t += 200);   // shift alone: no character
    Key(f, 273, true, t += 200);   // an arrow
    EXPECT_STREQ(f->GetRealText(), "0123456");
}

TEST_F(ShellTextControlsTest, TextFieldControlKeysEditWords)
{
    OVU_ERRCODE err = -99;
    mt7_TextField f(&err, 10, Name("secret"), nullptr, nullptr);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    uint32_t t = 10000;
    f.SetText("one two", static_cast<unsigned long>(-1));
    f.SetKeyboardFocus();
    // Key 23 is Ctrl+W: it takes the last word and leaves the space before it.
    Key(&f, 23, true, t += 200);
    EXPECT_STREQ(f.GetRealText(), "one ");
    // Trailing spaces go together with the word before them, so one press empties this text.
    f.SetText("one  ", static_cast<unsigned long>(-1));
    Key(&f, 23, false, t += 10);
    Key(&f, 23, true, t += 200);
    EXPECT_STREQ(f.GetRealText(), "");
    f.SetText("abc", static_cast<unsigned long>(-1));
    // Key 21 is Ctrl+U, which clears the whole line.
    Key(&f, 21, true, t += 200);
    EXPECT_STREQ(f.GetRealText(), "");
    f.SetText("pass", static_cast<unsigned long>(-1));
    // For a password GetText gives a mask of the same length; code that needs the typed text has
    // to use GetRealText.
    EXPECT_EQ(std::strlen(f.GetText()), 4u);
    EXPECT_STRNE(f.GetText(), "pass");   // masked
    EXPECT_STREQ(f.GetRealText(), "pass");
    // The focus is shared by all controls and f is about to leave scope, so it is given back
    // first.
    f.ReleaseKeyboardFocus();
}

TEST_F(ShellTextControlsTest, HeldKeyRepeatsEveryTimeOut)
{
    OVU_ERRCODE err = -99;
    mt7_TextField f(&err, 10, Name("secret"), nullptr, nullptr);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    f.SetKeyboardFocus();
    Key(&f, 'x', true, 1000);
    EXPECT_STREQ(f.GetRealText(), "x");
    // Eight further presses 50 ms apart add two characters, because a press of the held key within
    // the time-out is dropped.
    for (uint32_t t = 1050; t <= 1400; t += 50)
        Key(&f, 'x', true, t);   // the held key as the idle step hands it back
    EXPECT_STREQ(f.GetRealText(), "xxx");   // at 1200 and 1400... after 150 ms each
    f.ReleaseKeyboardFocus();
}

// Records the codes it is run with, so a test can check which actions ran and how often.
struct Return_Action : ovu_Action {
    void Execute(ovu_Control *, unsigned long action, unsigned long) override { codes.push_back(action); }
    std::vector<unsigned long> codes;
};

TEST_F(ShellTextControlsTest, ReturnRunsTheCookieAction)
{
    OVU_ERRCODE err = -99;
    // Declared before the field, so it outlives the field that holds its address.
    Return_Action action;
    mt7_TextField f(&err, 10, Name("field"), nullptr, &action);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    f.SetKeyboardFocus();
    Key(&f, 13, true, 1000);
    // Return (13) runs the action exactly once, with code 1.
    EXPECT_EQ(action.codes, (std::vector<unsigned long>{1}));
    // Message 2 types a printable character; an unprintable one or another message is refused and
    // leaves the text alone.
    EXPECT_EQ(f.ReceiveWindowsMessage(2, 'a', 0), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(f.ReceiveWindowsMessage(2, 1, 0), OVU_ERRCODE_FAILED);   // not printable
    EXPECT_EQ(f.ReceiveWindowsMessage(5, 'a', 0), OVU_ERRCODE_FAILED);
    // Return itself added no character either.
    EXPECT_STREQ(f.GetRealText(), "a");
    f.ReleaseKeyboardFocus();
}

TEST_F(ShellTextControlsTest, FocusedFieldDrawsACaret)
{
    OVU_ERRCODE err = -99;
    mt7_TextField f(&err, 10, Name("field"), nullptr, nullptr);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    f.SetText("ab", static_cast<unsigned long>(-1));
    // The caret is white as SDL maps it on the surface.
    auto white = [&] {
        // Cleared before each count, or the caret from the last draw would still be counted.
        Clear();
        f.DrawThis(surface.get(), 0, 0, nullptr);
        long n = 0;
        for (long y = 0; y < surface->Height(); ++y)
            for (long x = 0; x < surface->Width(); ++x)
                n += Get16(surface.get(), x, y) == 0xFFFF;
        return n;
    };
    // The letters add no white pixel, so the counts that follow belong to the caret alone.
    EXPECT_EQ(white(), 0);
    f.SetKeyboardFocus();
    EXPECT_EQ(white(), 2 * 16);   // 2 pixels wide, as high as the font size
    // A hidden caret stays hidden where it was drawn last, but shows where
    // typing has moved it.
    uint32_t time = 1000;
    // Each call comes 200 ms after the one before and flips the caret once.
    auto blink = [&] {
        ovu_MouseEvent e{};
        e.time = time += 200;
        f.PostChildrenCallback(&e);
    };
    // The steps build on each other and must stay in order. Typing while the caret is off leaves
    // it off but draws it once at its new place; the next draw finds it unmoved and hides it
    // again.
    struct Step {
        const char *what;
        std::function<void()> act;
        int visible;
        long white;
    } steps[] = {
        {"blinked off", blink, 0, 0},
        {"typed while off", [&] { f.ReceiveWindowsMessage(2, 'c', 0); }, 0, 2 * 16},
        {"drawn again", [] {}, 0, 0},
        {"blinked on", blink, 1, 2 * 16},
        {"on, not moved", [] {}, 1, 2 * 16},
    };
    for (const Step &step : steps) {
        step.act();
        // IsCaretVisible is the blink state and not what was drawn: after typing it reads 0
        // although 32 pixels are white.
        EXPECT_EQ(f.IsCaretVisible(), step.visible) << step.what;
        EXPECT_EQ(white(), step.white) << step.what;
    }
    f.ReleaseKeyboardFocus();
}

// The caret stands on the field's line, empty or not: within the strip,
// over the letters' height (before, an empty field, as the chat's entry
// is until the player types, had its caret a line lower, below the strip).
TEST_F(ShellTextControlsTest, TheCaretStandsOnTheFieldsLineEmptyOrNot)
{
    OVU_ERRCODE err = -99;
    mt7_TextField f(&err, 10, Name("entry"), nullptr, nullptr);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    f.SetKeyboardFocus();
    // The rows the caret's white covers.
    auto caretRows = [&] {
        Clear();
        f.DrawThis(surface.get(), 0, 0, nullptr);
        // The top stays -1 when nothing is white, and the bottom is one past the last row, so
        // bottom minus top is the height. With no caret the difference is 0 and the check for 16
        // fails.
        long top = -1, bottom = -1;
        for (long y = 0; y < surface->Height(); ++y)
            for (long x = 0; x < surface->Width(); ++x)
                if (Get16(surface.get(), x, y) == 0xFFFF) {
                    top = top < 0 ? y : top;
                    bottom = y + 1;
                }
        return std::make_pair(top, bottom);
    };
    // Drawn alone, the field stands at its own place on the test's surface.
    const long stripTop = f.Y(), stripBottom = f.Y() + f.Height();
    for (const char *text : {"", "Hello"}) {
        f.SetText(text, static_cast<unsigned long>(-1));
        const auto rows = caretRows();
        EXPECT_EQ(rows.second - rows.first, 16) << "\"" << text << "\"";
        EXPECT_GE(rows.first, stripTop) << "\"" << text << "\"";
        EXPECT_LE(rows.second, stripBottom) << "\"" << text << "\"";
    }
    // Emptied again after holding text, the field must give the same rows as with "Hello".
    f.SetText("", static_cast<unsigned long>(-1));
    const auto empty = caretRows();
    f.SetText("Hello", static_cast<unsigned long>(-1));
    EXPECT_EQ(caretRows(), empty) << "the caret moves down a line for an empty field";
    f.ReleaseKeyboardFocus();
}

// Placed by coordinates rather than from the layout, a static text holds
// its text within the default maximum of 256 (the load screen placed so is
// built by the load screen's thread test).
TEST_F(ShellTextControlsTest, ControlsPlacedByCoordinatesKeepTheirText)
{
    OVU_ERRCODE err = -99;
    char hi[] = "Hi";
    mt7_StaticText text(&err, 12, 10, 10, 80, 30, hi, nullptr, 0, 0, 0, 0);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    EXPECT_STREQ(text.GetText(), "Hi");
    EXPECT_EQ(text.GetMaxLength(), 256u);
    std::string longText(300, 'x');
    // Text that is too long is cut and not refused: 300 characters go in, 256 are kept, and the
    // call still reports success.
    EXPECT_EQ(text.SetText(longText.c_str(), static_cast<unsigned long>(-1)), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(text.GetTextLength(), 256u);
}

TEST_F(ShellTextControlsTest, ProgressBarFillsValueOverMaximum)
{
    OVU_ERRCODE err = -99;
    mt7_ProgressBar bar(&err, 10, Name("bar"));
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    bar.SetMaxValue(120);
    bar.SetCurValue(30);
    // Start values outside 0 to 1, so an interval left unwritten fails the checks.
    double start = -1, end = -1;
    bar.CalculateIntervals(&start, &end);
    EXPECT_DOUBLE_EQ(start, 0.0);
    // The ends are fractions of the bar's length: 30 / 120 = 0.25.
    EXPECT_DOUBLE_EQ(end, 0.25);
    Clear();
    tagRECT r = {0, 0, 120, 10};
    bar.DrawBar(surface.get(), &r);
    // A quarter of 120 columns is 30, each 10 pixels high.
    EXPECT_EQ(Count(kRed), 30 * 10);
    // An idle step must not move the value on by itself.
    bar.Idle();
    EXPECT_EQ(bar.GetCurValue(), 30);
}

}  // namespace

}  // namespace shell_text_controls_test

#undef COLOR
#undef BOX
#undef FONT
#undef BG
