/*
 * Checks how a host-window control turns mouse events, focus and drawing into messages for a child
 * window parked off screen, to the right of the UI. Probe_Win supplies a child whose window
 * procedure appends to the shared list Sent(); a test clears the list, feeds events in and
 * compares the result as an exact sequence. Later tests watch state common to all controls: the
 * cursor clip, the window class and the live count, which appear with the first control and go
 * with the last.
 */
#include "common/widgets/ovu_win.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/widgets/ovu_textfield.h"
#include "host/win32_cursor.h"
#include "tests/common/widgets_fixture.h"

namespace {

struct Host_Message {
    unsigned int message;
    unsigned short wParam;
    int lParam;
    bool operator==(const Host_Message &o) const
    {
        return message == o.message && wParam == o.wParam && lParam == o.lParam;
    }
};

// A function-local static, because the plain window procedure below has no object to store into.
// It outlives each test, so tests clear it before the events they measure.
std::vector<Host_Message> &Sent()
{
    static std::vector<Host_Message> sent;
    return sent;
}

// Mouse messages only: focus changes and paint requests are left out.
int Record_Message(HWND, unsigned int message, unsigned short wParam, int lParam)
{
    if (message != WM_SETFOCUS_H && message != WM_KILLFOCUS_H && message != WM_PRINTCLIENT_H)
        Sent().push_back({message, wParam, lParam});
    return 0;
}

// A host-window control with a child window of its own class whose messages
// are recorded.
class Probe_Win : public ovu_Win {
public:
    // The image and text bases are virtual, so this most derived class has to construct them
    // itself; ovu_Win's own initializers for them are not used here.
    Probe_Win(OVU_ERRCODE *err, long x, long y, long w, long h)
        : ovu_ImageBase(0, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY,
                        OVU_IMAGEBASE_BLTFLAG_COPY),
          ovu_TextBase("", 0), ovu_Win(err, 77, x, y, w, h, Record_Notice, nullptr)
    {
        // Relies on m_offScreen, which is set only once the ovu_Win constructor has run.
        m_window = CreateWindowEx(0, GetWindowClass(), "", 0, m_offScreen.x, m_offScreen.y, int(w),
                                  int(h), nullptr, nullptr, nullptr, nullptr);
        // Installed after creation, so messages sent while the window is being made are not
        // recorded.
        SetWindowLong(m_window, GWL_WNDPROC_H, long(reinterpret_cast<intptr_t>(&Record_Message)));
    }
};

const unsigned int kMove = 0x06, kDown = 0x09, kUp = 0x0A, kHit = 0x11, kCursor = 0x12,
                   kAfter = 0x13, kDouble = 0x14, kRDouble = 0x15;

// Holds a 60 by 30 probe, so the window point (105, 27) is the client point (5, 7), and any x from
// 160 on lies outside it.
class WinTest : public WidgetsFixture {
protected:
    void SetUp() override
    {
        WidgetsFixture::SetUp();
        OVU_ERRCODE err = -99;
        win = new Probe_Win(&err, 100, 20, 60, 30);  // at (100, 20) of the window
        ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
        window->AddChild(win);
        Sent().clear();
    }
    void TearDown() override
    {
        window->RemoveChild(win->Id());
        delete win;
        WidgetsFixture::TearDown();
    }
    // A message pair the control sends for the client point (x, y).
    int Client(int x, int y) const { return ovu_Win::PackPoint(x, y); }
    // Hit tests carry screen coordinates, while moves and buttons carry client ones. With a UI 640
    // wide the child starts at x 641, so Screen(5, 7) packs (646, 7).
    int Screen(int x, int y) const
    {
        return ovu_Win::PackPoint(win->OffScreenPosition().x + x, win->OffScreenPosition().y + y);
    }
    Probe_Win *win = nullptr;
};

TEST_F(WinTest, PressAtAPointSendsTheHostSequenceAndMovesTheCursor)
{
    // The hover sends its own hit test and move, which are dropped so that only the press is
    // compared.
    Hover(105, 27, 10);
    Sent().clear();
    EXPECT_EQ(At(105, 27, true, 1000), OVU_ERRCODE_TAKEN);  // (5, 7) inside the control
    // A wParam of 1 reports the left button as held. The point of the button message is written
    // out as 7 * 65536 + 5, which checks the packing without using PackPoint().
    std::vector<Host_Message> expected = {
        {kHit, 0, Screen(5, 7)}, {kCursor, 0, 0x90001}, {kDown, 1, 7 * 65536 + 5},
        {kHit, 0, Screen(5, 7)}, {kAfter, 0, 0},        {kMove, 1, Client(5, 7)}};
    EXPECT_EQ(Sent(), expected);
    tagPOINT p{};
    GetCursorPos(&p);
    EXPECT_EQ(p.x, ui->Width() + 1 + 5);
    EXPECT_EQ(p.y, 7);
    EXPECT_EQ(ovu_Control::GetMouseOwnership(), win);
    EXPECT_EQ(ovu_Control::GetKeyboardFocus(), win);

    Sent().clear();
    At(108, 29, true, 1010);  // dragged inside: the owner forwards the held button
    // Ownership, not position, decides: x 170 is client x 70, ten pixels past the right edge, and
    // is still forwarded. Drags send a move without a hit test.
    At(170, 29, true, 1020);  // and outside too
    expected = {{kMove, 1, Client(8, 9)}, {kMove, 1, Client(70, 9)}};
    EXPECT_EQ(Sent(), expected);

    Sent().clear();
    At(110, 30, false, 1030);  // released back inside
    // The button state is already 0 in the first move, which comes before the button-up. Both hit
    // tests belong to the exact sequence.
    expected = {{kMove, 0, Client(10, 10)}, {kUp, 0, Client(10, 10)}, {kHit, 0, Screen(10, 10)},
                {kHit, 0, Screen(10, 10)}, {kMove, 0, Client(10, 10)}};
    EXPECT_EQ(Sent(), expected);
    EXPECT_EQ(ovu_Control::GetMouseOwnership(), nullptr);
    EXPECT_TRUE(Actions().empty());  // a release fires no action
}

TEST_F(WinTest, HoverSendsTheHitTestAndMovePairOnlyInside)
{
    Hover(10, 10, 10);
    Sent().clear();
    At(101, 21, false, 20);  // over
    At(102, 22, false, 30);  // inside
    // Leaving still sends one last pair, with negative client coordinates: (10 - 100, 10 - 20) =
    // (-90, -10). The next move outside sends nothing.
    At(10, 10, false, 40);   // away
    At(11, 10, false, 50);   // outside: nothing
    std::vector<Host_Message> expected = {
        {kHit, 0, Screen(1, 1)},   {kMove, 0, Client(1, 1)}, {kHit, 0, Screen(2, 2)},
        {kMove, 0, Client(2, 2)},  {kHit, 0, Screen(-90, -10)}, {kMove, 0, Client(-90, -10)}};
    EXPECT_EQ(Sent(), expected);
}

TEST_F(WinTest, DragsOfAControlThatDoesNotOwnTheMouseAreNotForwarded)
{
    Hover(10, 10, 10);
    // The press happens elsewhere, so this control never owns the mouse, and neither the drags
    // over it nor the release on it reach the child.
    At(10, 10, true, 20);  // pressed outside the control
    Sent().clear();
    At(105, 25, true, 30);  // dragged over it
    At(106, 25, true, 40);
    EXPECT_TRUE(Sent().empty());
    At(106, 25, false, 50);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(WinTest, DoubleClicksAreForwardedWithTheirButtonState)
{
    Hover(105, 27, 10);
    At(105, 27, true, 1000);
    At(105, 27, false, 1010);
    Sent().clear();
    // The press comes 50 ticks after the first one. The double-click message takes the place of
    // the button-down, and the closing move has wParam 0, where a plain press has 1.
    At(105, 27, true, 1050);  // second press within the double-click time
    std::vector<Host_Message> expected = {{kHit, 0, Screen(5, 7)}, {kCursor, 0, 0x90001},
                                          {kDouble, 1, Client(5, 7)}, {kHit, 0, Screen(5, 7)},
                                          {kMove, 0, Client(5, 7)}};
    EXPECT_EQ(Sent(), expected);
    // A double click takes the mouse just as a press does, so it too needs a release to give it
    // back.
    EXPECT_EQ(ovu_Control::GetMouseOwnership(), win);
    At(105, 27, false, 1060);
    EXPECT_EQ(ovu_Control::GetMouseOwnership(), nullptr);

    // Right: two presses, the second one a double click; the release gives the mouse back.
    Sent().clear();
    // Send() takes UI coordinates, hence the added window position; its last argument is the right
    // button.
    Send(int(kWindowX) + 105, int(kWindowY) + 27, false, 2000, true);
    Send(int(kWindowX) + 105, int(kWindowY) + 27, false, 2010, false);
    EXPECT_TRUE(Sent().empty());  // a right press alone does nothing
    Send(int(kWindowX) + 105, int(kWindowY) + 27, false, 2020, true);
    // Asserted, as the next line reads the third message. Its wParam is 2 for the right button,
    // against 1 for the left.
    ASSERT_EQ(Sent().size(), 5u);
    EXPECT_EQ(Sent()[2], (Host_Message{kRDouble, 2, Client(5, 7)}));
    Send(int(kWindowX) + 105, int(kWindowY) + 27, false, 2030, false);
    EXPECT_EQ(ovu_Control::GetMouseOwnership(), nullptr);
}

TEST_F(WinTest, PressOutsideReleasesTheFocus)
{
    win->SetKeyboardFocus();
    EXPECT_EQ(GetFocus(), win->TheHWND());
    Hover(10, 10, 10);
    At(10, 10, true, 20);
    // Nothing at (10, 10) takes the focus over, so it ends up null instead of moving to another
    // control.
    EXPECT_EQ(ovu_Control::GetKeyboardFocus(), nullptr);
}

TEST_F(WinTest, DrawingPaintsIntoTheMemoryContextOnly)
{
    int w = 0, h = 0;
    // The memory context has exactly the control's size, which makes (59, 29) its last pixel.
    ASSERT_TRUE(mt7_GetDCSize(win->MemoryDC(), &w, &h));
    EXPECT_EQ(w, 60);
    EXPECT_EQ(h, 30);
    EXPECT_EQ(GetPixel(win->MemoryDC(), 59, 29), 0x00FFFFFFu);  // the window colour
    // Static because a lambda used as a plain function pointer cannot capture; it is reset below
    // since its value survives a repeated run.
    static int paints;
    paints = 0;
    SetWindowLong(win->TheHWND(), GWL_WNDPROC_H,
                  long(reinterpret_cast<intptr_t>(+[](HWND, unsigned int m, unsigned short, int) {
                      paints += m == WM_PRINTCLIENT_H;
                      return 0;
                  })));
    // Marks the control as due for drawing. The null surface will do because the painting goes to
    // the memory context.
    win->ShouldDraw(ovu_Region::OVU_DRAW_THIS);
    win->Draw(nullptr, 0, 0);
    EXPECT_EQ(paints, 1);
    win->Hide();
    win->Draw(nullptr, 0, 0);
    EXPECT_EQ(paints, 1);  // hidden: nothing
}

// Creates no control in its set-up, so each test starts with a free cursor and a live count it
// controls.
class WinAreaTest : public WidgetsFixture {};

TEST_F(WinAreaTest, CursorAreaCoversEveryOffScreenRectangleWhileAControlLives)
{
    EXPECT_FALSE(mt7_IsCursorClipped());
    OVU_ERRCODE err = -99;
    // One control is tall and the other wide, so neither alone explains the clip: the right edge,
    // 841, comes from b and the bottom, 600, from a.
    auto *a = new Probe_Win(&err, 0, 0, 50, 600);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    auto *b = new Probe_Win(&err, 0, 0, 200, 10);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(a->OffScreenPosition().x, b->OffScreenPosition().x);
    EXPECT_EQ(a->OffScreenPosition().x, 641);
    tagRECT clip{};
    GetClipCursor(&clip);
    EXPECT_TRUE(mt7_IsCursorClipped());
    EXPECT_EQ(clip.left, 0);
    EXPECT_EQ(clip.top, 0);
    EXPECT_EQ(clip.right, 641 + 200);
    EXPECT_EQ(clip.bottom, 600);
    EXPECT_TRUE(ovu_Win::IsRegistered());
    EXPECT_EQ(ovu_Win::LiveCount(), 2);
    // The clip stays while b lives; deleting the last control lifts it and unregisters the class.
    delete a;
    EXPECT_TRUE(mt7_IsCursorClipped());
    delete b;
    EXPECT_FALSE(mt7_IsCursorClipped());
    EXPECT_FALSE(ovu_Win::IsRegistered());
    EXPECT_EQ(ovu_Win::LiveCount(), 0);
}

TEST_F(WinAreaTest, TextFieldNeedsTheWindowClass)
{
    WNDCLASSEX taken = {};
    taken.lpszClassName = "OVU_WIN";  // a class of that name already exists: registration fails
    ASSERT_NE(RegisterClassEx(&taken), 0);
    OVU_ERRCODE err = -99;
    auto *f = new ovu_TextField(&err, 3, 0, 0, 50, 20, "x", nullptr, nullptr);
    // The failed registration is reported as 4, but the object exists and still has to be deleted.
    EXPECT_EQ(err, 4);
    delete f;
    // Class names ignore case, so this finds "OVU_WIN". Its success also shows that deleting the
    // failed field left a class it had not registered in place.
    EXPECT_TRUE(UnregisterClass("ovu_win", nullptr));
    EXPECT_EQ(ovu_Win::LiveCount(), 0);
}

}  // namespace

namespace {

TEST(WinMainWindow, TheMainWindowIsStretchedOverTheCursorArea)
{
    HWND main = CreateWindowEx(0, "main", "", 0, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
    OVU_ERRCODE err = -99;
    auto *ui = new ovu_UI(&err, nullptr, main, 640, 480, 16, nullptr);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    // At 500 the control is taller than the 480 of the UI, so the main window has to grow
    // downwards as well as to the right.
    auto *w = new ovu_Win(&err, 5, 0, 0, 100, 500, nullptr, nullptr);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    tagRECT r{};
    ASSERT_TRUE(GetWindowRect(main, &r));
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 641 + 100);  // the area's right and bottom passed as width and height
    EXPECT_EQ(r.bottom, 500);
    EXPECT_EQ(w->TheHWND(), nullptr);  // a plain host-window control has no child of its own
    // Taken down in reverse order of creation; the clip ends with the last control, while the UI
    // still exists.
    delete w;
    EXPECT_FALSE(mt7_IsCursorClipped());
    delete ui;
    DestroyWindow(main);
}

}  // namespace
