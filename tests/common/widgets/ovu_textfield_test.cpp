/*
 * Drives a text field control with key events, mouse events and direct calls, then reads back its
 * text, caret, selection, notices and pixels. TextFieldTest puts one field into a fixture window,
 * and typed keys reach it only once it holds the keyboard focus. TextFieldInkTest builds fields on
 * the stack, calls their mouse handlers and drawing directly and measures ink on a surface. Focus
 * and the count of live host windows are shared by all controls, so a test that left either behind
 * would disturb the next one.
 */
#include "common/widgets/ovu_textfield.h"

#include <gtest/gtest.h>

#include <string>

#include "common/core/ovu_drawflags.h"
#include "common/widgets/ovu_bitmapfont.h"
#include "host/win32_cursor.h"
#include "host/win32_gdi.h"
#include "host/win32_window.h"
#include "tests/common/text_fixture.h"
#include "tests/common/widgets_fixture.h"

namespace {

class TextFieldTest : public WidgetsFixture {
protected:
    void SetUp() override
    {
        WidgetsFixture::SetUp();
        // Starts at a value other than success, so the check below also proves that the
        // constructor stored a result.
        OVU_ERRCODE err = -99;
        field = new ovu_TextField(&err, 7, 10, 20, 120, 24, "", Record_Notice, nullptr);
        ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
        window->AddChild(field);
    }
    void TearDown() override
    {
        // The window was given a bare pointer to the field, so the field leaves the child list
        // before it is deleted, and both happen before the fixture tears down.
        window->RemoveChild(field->Id());
        delete field;
        WidgetsFixture::TearDown();
    }
    // Sends a press and a release per character, each one tick later than the event before. The
    // clock carries on between calls: a first Type("ab") uses times 1001 to 1004.
    void Type(const std::string &keys)
    {
        for (char c : keys) {
            // Going through unsigned char keeps a byte above 127 from being sign-extended into a
            // huge key code.
            Key(field, uint32_t(static_cast<unsigned char>(c)), true, ++clock);
            Key(field, uint32_t(static_cast<unsigned char>(c)), false, ++clock);
        }
    }
    // Reads the stored text. GetText() gives the displayed form instead, which differs in a
    // password field.
    std::string Text() const
    {
        char buffer[256];
        field->GetFieldText(buffer, sizeof buffer);
        return buffer;
    }
    ovu_TextField *field = nullptr;
    uint32_t clock = 1000;
};

TEST_F(TextFieldTest, TypingNeedsTheKeyboardFocus)
{
    // Keys sent without focus are lost, not queued: after the focus arrives the text is "ab c",
    // not "abab c".
    Type("ab");
    EXPECT_EQ(Text(), "");
    field->SetKeyboardFocus();
    EXPECT_EQ(GetFocus(), field->TheHWND());
    Type("ab c");
    EXPECT_EQ(Text(), "ab c");
    EXPECT_EQ(field->GetCaret(), 4);
    EXPECT_STREQ(field->GetText(), "ab c");
}

TEST_F(TextFieldTest, BackspaceAtTheStartAndOnEmptyTextDoesNothing)
{
    field->SetKeyboardFocus();
    Type("\b");
    EXPECT_EQ(Text(), "");
    Type("xy");
    // An empty selection at 0 leaves no character before the caret for the backspace to remove.
    field->SetSelection(0, 0);
    Type("\b");
    EXPECT_EQ(Text(), "xy");
    // The pair (-1, -1) puts the caret behind the last character, so this backspace takes the 'y'.
    field->SetSelection(-1, -1);
    Type("\b");
    EXPECT_EQ(Text(), "x");
    EXPECT_EQ(field->GetCaret(), 1);
}

TEST_F(TextFieldTest, LengthLimitKeepsTheTextAndTheCaret)
{
    field->SetLimit(3);
    field->SetKeyboardFocus();
    // The fourth key is refused as a whole: neither the text nor the caret moves on from 3.
    Type("abcd");
    EXPECT_EQ(Text(), "abc");
    EXPECT_EQ(field->GetCaret(), 3);
    field->SetSelection(1, 2);  // replacing one character fits
    Type("Z");
    EXPECT_EQ(Text(), "aZc");
    // The limit also cuts text set by the program, not just typed keys.
    field->SetFieldText("longer");
    EXPECT_EQ(Text(), "lon");
}

TEST_F(TextFieldTest, SelectionAtTheEndsIsReplacedOrDeleted)
{
    // An end of -1 means the end of the text. For the backwards pair (5, 3) the bounds are
    // swapped, so the backspace deletes "lo" and the caret lands on the lower bound, 3.
    struct Case {
        long start, end;
        const char *typed;
        const char *result;
        long caret;
    } cases[] = {
        {0, -1, "q", "q", 1},       // whole text
        {0, 2, "\b", "llo", 0},     // at the start
        {3, 5, "!", "hel!", 4},     // at the end
        {-1, -1, "s", "hellos", 6}, // caret at the end
        {5, 3, "\b", "hel", 3},     // backwards selection
    };
    field->SetKeyboardFocus();
    for (const Case &c : cases) {
        // Restores the text, as the previous case has changed it.
        field->SetFieldText("hello");
        field->SetSelection(c.start, c.end);
        Type(c.typed);
        EXPECT_EQ(Text(), c.result) << c.start << "," << c.end;
        EXPECT_EQ(field->GetCaret(), c.caret) << c.start << "," << c.end;
    }
    long s = -1, e = -1;
    field->SetSelection(1, 3);
    field->GetSelection(&s, &e);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(e, 3);
}

TEST_F(TextFieldTest, EnterFiresOnceAndTabDoesNothing)
{
    field->SetKeyboardFocus();
    // Type() also sends the release of Enter, so exactly one notice shows that only one of the two
    // events fires the action.
    Type("a\t\r");
    EXPECT_EQ(Text(), "a");
    // Asserted rather than expected, because the next line indexes the first notice and would read
    // past an empty list.
    ASSERT_EQ(Actions(), std::vector<unsigned long>{OVU_TEXTFIELD_ACTION_ENTER});
    EXPECT_EQ(Widget_Notices()[0].control, field);
    EXPECT_EQ(Data(), std::vector<unsigned long>{0});
}

// The field's window procedure swallows the focus messages and a typed Tab,
// notes every other message on the error output, fires Enter and hands the
// rest to the edit window.
TEST_F(TextFieldTest, TheWindowProcedureSwallowsFocusAndTabAndNotesTheRest)
{
    struct Case {
        unsigned int message;
        unsigned short wParam;
        bool noted;
        size_t actions;
    } cases[] = {
        {WM_SETFOCUS_H, 0, false, 0}, {WM_KILLFOCUS_H, 0, false, 0}, {WM_CHAR_H, '\t', false, 0},
        {WM_CHAR_H, 'a', true, 0},    {WM_CHAR_H, '\r', true, 1},
    };
    // Searched for as a substring, so whatever follows the last colon is not compared.
    const std::string line =
        "vesk-win32: TextFieldWindowProc stubbed at common/widgets/ovu_textfield:";
    for (const Case &c : cases) {
        Widget_Notices().clear();
        testing::internal::CaptureStderr();
        // Calling the procedure directly bypasses the focus check, so 'a' is stored although the
        // field never took the focus. The text check after the loop shows that no other case adds
        // a character.
        EXPECT_EQ(ovu_TextField::TextFieldWindowProc(field->TheHWND(), c.message, c.wParam, 0), 0);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.find(line) != std::string::npos, c.noted) << c.message << " " << c.wParam;
        EXPECT_EQ(Widget_Notices().size(), c.actions) << c.message << " " << c.wParam;
    }
    EXPECT_EQ(Text(), "a");
}

TEST_F(TextFieldTest, EnterInAMultiLineFieldBreaksTheLine)
{
    EXPECT_EQ(field->SetMultiLine(1), 0);
    EXPECT_EQ(GetWindowLong(field->TheHWND(), GWL_STYLE_H) & ES_MULTILINE_H, ES_MULTILINE_H);
    field->SetKeyboardFocus();
    // In a multi-line field the single '\r' is stored as "\r\n", so three keys give four
    // characters, and no Enter notice is sent.
    Type("a\rb");
    EXPECT_EQ(Text(), "a\r\nb");
    EXPECT_TRUE(Actions().empty());
    ovu_TextField::HitEnter(nullptr);  // a window of no field
    EXPECT_TRUE(Actions().empty());
}

TEST_F(TextFieldTest, PasswordFieldDrawsStars)
{
    field->SetPasswordReady(1);
    field->SetFieldText("key");
    // The stars affect the displayed form only, one per character; the stored text stays readable
    // to the program.
    EXPECT_EQ(Text(), "key");
    EXPECT_STREQ(field->GetText(), "***");
}

TEST_F(TextFieldTest, PressInsideTakesTheFocusAndMovesTheHostCursor)
{
    Hover(15, 27, 1000);
    At(15, 27, true, 1010);  // (5, 7) inside the field at (10, 20)
    EXPECT_EQ(ovu_Control::GetKeyboardFocus(), field);
    EXPECT_EQ(GetFocus(), field->TheHWND());
    EXPECT_TRUE(field->IsCaretShown());
    tagPOINT p{};
    ASSERT_TRUE(GetCursorPos(&p));
    // The host window sits just right of the UI, at x = width + 1 and y = 0. The cursor goes to
    // the same inner point there, so (5, 7) becomes (width + 6, 7).
    EXPECT_EQ(p.x, field->OffScreenPosition().x + 5);
    EXPECT_EQ(p.y, 7);
    EXPECT_EQ(field->OffScreenPosition().x, ui->Width() + 1);
    EXPECT_EQ(ovu_Win::PackPoint(5, 7), 7 * 65536 + 5);
    At(15, 27, false, 1020);
    field->ReleaseKeyboardFocus();
    EXPECT_FALSE(field->IsCaretShown());
}

TEST_F(TextFieldTest, CaretBlinksAfterTheTimeOut)
{
    field->SetKeyboardFocus();
    // The first callback, at time 100, starts the blink period with the caret shown; one tick past
    // the time-out then hides it.
    ovu_MouseEvent e{0, 0, 0, 0, 100, 0, 0};
    field->PostChildrenCallback(&e);
    EXPECT_TRUE(field->IsCaretShown());
    e.time = 100 + field->GetTimeOut() + 1;
    field->PostChildrenCallback(&e);
    EXPECT_FALSE(field->IsCaretShown());
    // Each last state of a batch asks for a redraw; one with more to follow
    // changes nothing.
    field->Draw(nullptr, 0, 0);
    // Drawing has cleared the flags, so a flag seen from here on was set by the callback.
    ASSERT_EQ(field->DrawFlags(), 0u);
    e.time += 1;
    e.movecount = 1;
    field->PostChildrenCallback(&e);
    EXPECT_EQ(field->DrawFlags(), 0u);
    e.movecount = 0;
    for (int again = 0; again < 2; ++again) {  // also while a toggle is pending
        field->PostChildrenCallback(&e);
        EXPECT_NE(field->DrawFlags() & OVU_DRAWFLAG_UPDATE, 0u) << again;
        field->Draw(nullptr, 0, 0);
        e.time += 1;
    }
    // The last callbacks came one and two ticks after the toggle, well before the next is due:
    // they ask for a redraw but leave the caret hidden.
    EXPECT_FALSE(field->IsCaretShown());
}

TEST(TextFieldWindow, WindowIsFoundFromItsHandleOnlyWhileLive)
{
    OVU_ERRCODE err = -99;
    auto *f = new ovu_TextField(&err, 1, 0, 0, 50, 20, "x", nullptr, nullptr);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    // Kept past the delete, since looking up a dead handle must give null and not a pointer to the
    // freed field.
    HWND h = f->TheHWND();
    EXPECT_EQ(ovu_Win::GetWinFromHWND(h), f);
    delete f;
    EXPECT_EQ(ovu_Win::GetWinFromHWND(h), nullptr);
    EXPECT_EQ(ovu_Win::LiveCount(), 0);
}

class TextFieldInkTest : public TextFixture {};

TEST_F(TextFieldInkTest, TextIsDrawnAndEmptyTextIsNot)
{
    Start("plain {\n}\n");
    OVU_ERRCODE err = -99;
    ovu_TextField f(&err, 1, 10, 10, 150, 40, "", nullptr, nullptr);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    char font[] = "dejavusans.ttf";
    f.SetTextFont(font);
    // With neither text nor focus the field leaves the surface blank, so the ink counted later
    // comes from the text.
    f.DrawThis(surface.get(), 0, 0, nullptr);
    EXPECT_EQ(InkAll(), 0);
    f.SetFieldText("Wide");
    f.DrawThis(surface.get(), 0, 0, nullptr);
    // The field spans x 10 to 160 and y 10 to 50. The next check covers the strips above and to
    // the left of it, which must stay blank.
    EXPECT_GT(Ink(10, 10, 160, 50), 10);
    EXPECT_EQ(Ink(0, 0, 200, 10) + Ink(0, 0, 10, 100), 0);
}

TEST_F(TextFieldInkTest, BuiltFromALayoutBlockWithItsKeys)
{
    Start("login {\n int xpix 10\n int ypix 10\n int widthpix 100\n int heightpix 20\n"
          " string fieldtext \"secret\"\n bool password TRUE\n}\n"
          "notes {\n int xpix 0\n int ypix 0\n int widthpix 50\n int heightpix 40\n"
          " bool multiline TRUE\n}\n");
    OVU_ERRCODE err = -99;
    ovu_TextField login(&err, 1, const_cast<char *>("login"), nullptr, nullptr);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    char text[32];
    login.GetFieldText(text, sizeof text);
    EXPECT_STREQ(text, "secret");
    EXPECT_STREQ(login.GetText(), "******");
    EXPECT_TRUE(login.IsPasswordReady());
    EXPECT_FALSE(login.IsMultiLine());
    EXPECT_EQ(login.Width(), 100);
    ovu_TextField notes(&err, 2, const_cast<char *>("notes"), nullptr, nullptr);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    EXPECT_TRUE(notes.IsMultiLine());
    // Compares the whole style word, so an extra or missing bit fails too.
    EXPECT_EQ(GetWindowLong(notes.TheHWND(), GWL_STYLE_H), 0x26);
    EXPECT_TRUE(IsWindowVisible(notes.TheHWND()));
    // A name without a layout block yields -1, yet the object must still be destructible at the
    // end of the scope.
    ovu_TextField missing(&err, 3, const_cast<char *>("nothere"), nullptr, nullptr);
    EXPECT_EQ(err, -1);
}

TEST_F(TextFieldInkTest, PressDragAndDoubleClickPlaceTheCaretAndSelect)
{
    Start("plain {\n}\n");
    OVU_ERRCODE err = -99;
    ovu_TextField f(&err, 1, 10, 10, 180, 30, "hello world", nullptr, nullptr);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    char font[] = "dejavusans.ttf";
    f.SetTextFont(font);
    f.DrawThis(surface.get(), 0, 0, nullptr);  // the font is fetched for the draw
    ovu_BitmapFont *face = f.GetTextFont();
    ASSERT_NE(face, nullptr);
    // Gives the x one pixel past the end of the string when drawn from the field's left edge at
    // 10, so x("hel") picks position 3.
    auto x = [&](const char *before) { return int32_t(10 + face->GetStringWidth(before) + 1); };
    ovu_MouseEvent e{x("hel"), 15, 1, 0, 1000, 0, 0};
    f.MouseLGrabInside(&e);
    EXPECT_EQ(f.GetCaret(), 3);
    // The press fixed one end at 3; the drag moves the other to 7, the length of "hello w".
    e.x = x("hello w");
    f.MouseLDragInside(&e);
    long start = -1, end = -1;
    f.GetSelection(&start, &end);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 7);
    e.lbutton = 0;
    f.MouseLDropInside(&e);
    // This point lies within "world", and the double click selects that whole word, 6 to 11.
    e.x = x("hello wo");
    e.lbutton = 1;
    f.MouseLDoubleClickInside(&e);
    f.GetSelection(&start, &end);
    EXPECT_EQ(start, 6);
    EXPECT_EQ(end, 11);
    // Points left of the text clamp to 0 and points beyond it to the length, 11.
    EXPECT_EQ(f.CharacterAt(-5), 0);
    EXPECT_EQ(f.CharacterAt(1000), 11);
}

TEST_F(TextFieldInkTest, CaretIsInvertedInTheMemoryContext)
{
    Start("plain {\n}\n");
    OVU_ERRCODE err = -99;
    ovu_TextField f(&err, 1, 0, 0, 60, 20, "", nullptr, nullptr);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    f.DrawThis(surface.get(), 0, 0, nullptr);
    EXPECT_EQ(GetPixel(f.MemoryDC(), 0, 0), 0x00FFFFFFu);  // no focus: no caret
    f.SetKeyboardFocus();
    f.DrawThis(surface.get(), 0, 0, nullptr);
    // The caret is two pixels wide and as high as the field: inverting white gives 0 at (0, 0) and
    // (1, 19), while column 2 stays white.
    EXPECT_EQ(GetPixel(f.MemoryDC(), 0, 0), 0u);
    EXPECT_EQ(GetPixel(f.MemoryDC(), 1, 19), 0u);
    EXPECT_EQ(GetPixel(f.MemoryDC(), 2, 0), 0x00FFFFFFu);
    // Gives back the shared focus before f goes out of scope.
    f.ReleaseKeyboardFocus();
}

}  // namespace
