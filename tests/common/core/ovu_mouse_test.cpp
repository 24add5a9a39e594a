#include "common/core/ovu_mouse.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/core/ovu_blitter.h"
#include "common/core/ovu_dirtylist.h"
#include "common/core/ovu_image.h"
#include "common/core/ovu_uilinks.h"
#include "tests/common/controls_fixture.h"
#include "tests/common/sdl_screen_fixture.h"
#include "tests/common/test_images.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace ovu_mouse_test {

namespace {

using test_images::Rgb;

const unsigned int kCursorColor = 0x00FFFFFF;
const long kCursorSide = 8;

// An 8 by 8 white cursor whose bottom-right pixel is black, the colour key,
// so the screen shows through there.
std::string CursorFile(const Temp_Dir &dir, const char *name = "arrow.bmp", int side = kCursorSide)
{
    std::vector<std::vector<Rgb>> rows(side, std::vector<Rgb>(side, Rgb{255, 255, 255}));
    rows[side - 1][side - 1] = {0, 0, 0};
    return dir.write(name, test_images::Bmp24(side, side, rows));
}

ovu_MouseEvent State(int x, int y, bool left = false)
{
    ovu_MouseEvent e{};
    e.x = x;
    e.y = y;
    e.lbutton = left;
    return e;
}

// ---- without the thread -------------------------------------------------------------

class MouseTest : public ControlsFixture {
protected:
    void SetUp() override
    {
        ControlsFixture::SetUp();
        OVU_ERRCODE err = -99;
        mouse.reset(new ovu_Mouse(1, &err, nullptr));
        ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
        ui->RegisterObject(mouse.get());
    }
    void TearDown() override
    {
        mouse.reset();
        ControlsFixture::TearDown();
    }
    std::vector<ovu_MouseEvent> Take()
    {
        ovu_MouseEvent events[ovu_Mouse::kQueueSize];
        int n = mouse->ManipulateInputs(events, 0);
        return std::vector<ovu_MouseEvent>(events, events + n);
    }
    std::unique_ptr<ovu_Mouse> mouse;
    Temp_Dir dir;
};

TEST_F(MouseTest, RunsOfIdenticalStatesNeverGrowBeyondTwo)
{
    ovu_MouseEvent a = State(1, 1), b = State(2, 2);
    for (ovu_MouseEvent e : {a, a, a})
        EXPECT_EQ(mouse->ManipulateInputs(&e, 1), 1);
    EXPECT_EQ(Take().size(), 2u);
    for (ovu_MouseEvent e : {a, b, b, b})
        mouse->ManipulateInputs(&e, 1);
    std::vector<ovu_MouseEvent> q = Take();
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0].x, 1);
    EXPECT_EQ(q[2].x, 2);
    EXPECT_TRUE(Take().empty());
}

// A turn of the wheel or a press of the middle button where the pointer
// rests is a state of its own: the resting states around it never take its
// place in the queue.
TEST_F(MouseTest, AWheelTurnOrMiddlePressAmongRestingStatesKeepsItsPlace)
{
    uint32_t ovu_MouseEvent::*const flags[] = {&ovu_MouseEvent::wheelUp,
                                               &ovu_MouseEvent::wheelDown,
                                               &ovu_MouseEvent::mbutton};
    for (uint32_t ovu_MouseEvent::*flag : flags) {
        ovu_MouseEvent rest = State(5, 5), turn = State(5, 5);
        turn.*flag = 1;
        for (ovu_MouseEvent e : {rest, rest, turn, rest})
            mouse->ManipulateInputs(&e, 1);
        std::vector<ovu_MouseEvent> q = Take();
        ASSERT_EQ(q.size(), 4u);
        EXPECT_EQ(q[2].*flag, 1u);
        EXPECT_EQ(q[3].*flag, 0u);
    }
}

TEST_F(MouseTest, FullQueueDropsTheNewState)
{
    for (int i = 0; i < ovu_Mouse::kQueueSize; ++i) {
        ovu_MouseEvent e = State(i, 0);
        ASSERT_EQ(mouse->ManipulateInputs(&e, 1), 1);
    }
    ovu_MouseEvent late = State(999, 0);
    EXPECT_EQ(mouse->ManipulateInputs(&late, 1), 0);
    std::vector<ovu_MouseEvent> q = Take();
    ASSERT_EQ(q.size(), size_t(ovu_Mouse::kQueueSize));
    EXPECT_EQ(q.back().x, ovu_Mouse::kQueueSize - 1);
}

// A click that makes a window come or go (a drop-down's list closing on
// its choice) ends the walk over the windows for its batch; the states
// queued behind it (a press made while the pass ran slow) are the next
// pass's. Before, they went with the batch and the press was lost.
TEST_F(MouseTest, StatesBehindAWindowsComingOrGoingWaitForTheNextPass)
{
    OVU_ERRCODE err = -99;
    ovu_Window window(&err, 1, 100, 100, 300, 200, 16, 0);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    ovu_Window list(&err, 2, 450, 100, 100, 100, 16, 0);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    Paint_Control choice(10, 10, 10, 100, 50), next(11, 150, 10, 100, 50);
    struct Closer {
        ovu_UI *ui;
        unsigned long list;
    } closer{ui, list.Id()};
    choice.SetActionFuncAndCookie(
        [](ovu_Control *, unsigned long action, unsigned long, void *cookie) {
            auto *c = static_cast<Closer *>(cookie);
            if (action == 1)
                c->ui->RemoveChild(c->list);
        },
        &closer);
    window.AddControl(&choice);
    window.AddControl(&next);
    ui->AddChild(&window);
    ui->AddChild(&list);
    // One batch: the choice clicked, then a click on the next control.
    const ovu_MouseEvent batch[] = {Mouse(120, 120, false, 100),  Mouse(120, 120, true, 200),
                                    Mouse(120, 120, false, 300),  Mouse(260, 120, false, 1400),
                                    Mouse(260, 120, true, 1500), Mouse(260, 120, false, 1600)};
    for (ovu_MouseEvent e : batch)
        ASSERT_EQ(mouse->ManipulateInputs(&e, 1), 1);
    ui->HandleMouseEvents(0, nullptr);
    EXPECT_EQ(choice.clicks, 1);
    EXPECT_EQ(ui->GetChild(list.Id()), nullptr);
    EXPECT_EQ(next.clicks, 0);
    ui->HandleMouseEvents(0, nullptr);   // nothing new queued
    EXPECT_EQ(next.clicks, 1);
    ui->HandleMouseEvents(0, nullptr);
    EXPECT_EQ(next.clicks, 1);   // once
    EXPECT_TRUE(Take().empty());
    ui->RemoveChild(window.Id());
}

TEST_F(MouseTest, WithoutAThreadSuspendAndPositionReport46)
{
    EXPECT_EQ(mouse->Suspend(0), OVU_ERRCODE_NOTHREAD);
    EXPECT_EQ(mouse->Resume(), OVU_ERRCODE_NOTHREAD);
    EXPECT_EQ(mouse->SetPosition(10000, 10000), OVU_ERRCODE_NOTHREAD);
    EXPECT_EQ(mouse->X(), 639);
    EXPECT_EQ(mouse->Y(), 479);
    mouse->SetClip(100, 100, 200, 150);
    mouse->SetPosition(-5, 1000);
    EXPECT_EQ(mouse->X(), 100);
    EXPECT_EQ(mouse->Y(), 149);
    EXPECT_EQ(mouse->SetPosition(nullptr), OVU_ERRCODE_BADARGUMENT);
    mouse->SetClip(nullptr);
    EXPECT_EQ(mouse->GetClip().right, 640);
}

TEST_F(MouseTest, AnimationRunsThroughItsRangeAndIgnoresABackwardRange)
{
    EXPECT_EQ(mouse->SetAnimIndexes(5, 2), OVU_ERRCODE_BADARGUMENT);
    long first = -1, last = -1;
    mouse->GetAnimIndexes(&first, &last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 0);
    EXPECT_EQ(mouse->HandleAnim(), OVU_ERRCODE_UNHANDLED);  // no range
    mouse->SetAnimIndexes(2, 4);
    mouse->SetAnimDelay(0);
    ASSERT_EQ(mouse->SetCurrentCursor(2), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(mouse->SetCurrentCursor(5), OVU_ERRCODE_OUTOFRANGE);
    std::vector<long> frames;
    for (int i = 0; i < 4; ++i) {
        // With no delay the cursor moves on at each new millisecond.
        ASSERT_TRUE(Wait_Until([&] { return mouse->HandleAnim() == OVU_ERRCODE_HANDLED; }));
        frames.push_back(mouse->GetCurrentCursor());
    }
    EXPECT_EQ(frames, (std::vector<long>{3, 4, 2, 3}));
    mouse->SetAnimDelay(100000);
    EXPECT_EQ(mouse->HandleAnim(), OVU_ERRCODE_UNHANDLED);
}

TEST_F(MouseTest, CursorsFromTheLayoutAtMost64AndNotLargerThan64)
{
    std::string small = CursorFile(dir);
    std::string big = CursorFile(dir, "big.bmp", 65);
    ldl_datablock *block = Block("mouse");
    block->AddAttribute("numcursors", 70);
    char key[32];
    for (int i = 0; i < 70; ++i) {
        snprintf(key, sizeof key, "cursor%d", i);
        block->AddAttribute(key, small.c_str());
    }
    std::string other = CursorFile(dir, "other.bmp");
    block->AddAttribute("cursor3", other.c_str());  // its own picture, so its own hotspot
    block->AddAttribute("hotspotx3", 4);
    block->AddAttribute("hotspoty3", 5);
    char name[] = "mouse";
    OVU_ERRCODE err = -99;
    ovu_Mouse laid(1, &err, name);
    EXPECT_EQ(err, OVU_ERRCODE_SUCCESS);
    EXPECT_NE(laid.GetCursor(63), nullptr);
    EXPECT_EQ(laid.GetCursor(64), nullptr);
    long hx = 0, hy = 0;
    EXPECT_EQ(laid.GetHotspot(&hx, &hy, 3), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(hx, 4);
    EXPECT_EQ(hy, 5);
    EXPECT_EQ(laid.GetAnimDelay(), ovu_Mouse::kDefaultAnimDelay);
    EXPECT_EQ(laid.GetHotspot(&hx, &hy, 64), OVU_ERRCODE_BADARGUMENT);

    struct Case {
        const char *block;
        std::string file;
        OVU_ERRCODE code;
    } cases[] = {{"bigmouse", big, OVU_ERRCODE_OUTOFRANGE},
                 {"lostmouse", dir.path() + "/none.bmp", OVU_ERRCODE_FAILED}};
    for (const Case &c : cases) {
        Block(c.block)->AddAttribute("cursor0", c.file.c_str());
        ovu_Mouse bad(1, &err, const_cast<char *>(c.block));
        EXPECT_EQ(err, c.code) << c.block;
        EXPECT_EQ(bad.GetCursor(0), nullptr);
    }
    char missing[] = "nomouse";
    ovu_Mouse none(1, &err, missing);
    EXPECT_EQ(err, OVU_ERRCODE_REFUSED);
}

TEST_F(MouseTest, SetCursorKeepsTheEntryForAnOversizedPicture)
{
    std::string small = CursorFile(dir);
    std::string big = CursorFile(dir, "big.bmp", 65);
    EXPECT_EQ(mouse->SetCursor(0, const_cast<char *>(small.c_str())), OVU_ERRCODE_SUCCESS);
    ovu_Cursor *kept = mouse->GetCursor(0);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(mouse->SetCursor(0, const_cast<char *>(big.c_str())), OVU_ERRCODE_OUTOFRANGE);
    EXPECT_EQ(mouse->GetCursor(0), kept);
    EXPECT_EQ(mouse->SetCursor(64, nullptr), OVU_ERRCODE_OUTOFRANGE);
    EXPECT_EQ(mouse->SetCursor(0, nullptr), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(mouse->GetCursor(0), nullptr);
}

// The save-under drawing, driven from this thread: the cursor shows where
// the pointer is, the screen under its old place comes back, and an erase
// leaves the screen as it was.
TEST_F(MouseTest, CursorMovesWithoutLeavingATrace)
{
    std::string file = CursorFile(dir);
    ASSERT_EQ(mouse->SetCursor(0, const_cast<char *>(file.c_str())), OVU_ERRCODE_SUCCESS);
    ASSERT_EQ(mouse->Start(), OVU_ERRCODE_SUCCESS);  // makes the private buffers
    mouse->End();
    ovu_Surface *screen = ui->Primary();
    auto pattern = [](long x, long y) { return uint16_t((x * 7 + y * 13) & 0x7BEF) | 0x0020; };
    Fill16(screen, pattern);

    struct Step {
        int x, y;
    } steps[] = {{100, 100}, {103, 100}, {101, 98}, {300, 300}, {636, 476}};
    for (const Step &s : steps) {
        mouse->SetPosition(s.x, s.y);
        mouse->ReactToInput();
        for (long y = 0; y < 480; y += 1)
            for (long x = s.x - 80 < 0 ? 0 : s.x - 80; x < 640 && x < s.x + 80; ++x) {
                bool under = x >= s.x && x < s.x + kCursorSide && y >= s.y && y < s.y + kCursorSide;
                bool keyed = x == s.x + kCursorSide - 1 && y == s.y + kCursorSide - 1;
                if (under && !keyed)
                    ASSERT_TRUE(IsColor(screen, x, y, kCursorColor)) << x << "," << y;
                else
                    ASSERT_EQ(Get16(screen, x, y), pattern(x, y)) << x << "," << y;
            }
    }
    mouse->Erase();
    for (long y = 0; y < 480; ++y)
        for (long x = 0; x < 640; ++x)
            ASSERT_EQ(Get16(screen, x, y), pattern(x, y)) << x << "," << y;
}

// A blitter whose copies onto the screen fail (the cursor's composed piece),
// while fills of the screen succeed.
class ScreenCopyFails : public ovu_Blitter {
public:
    explicit ScreenCopyFails(OVU_ERRCODE *err) : ovu_Blitter(err) {}
    OVU_ERRCODE Blt(ovu_Surface *dest, long x, long y, ovu_Surface *src, tagRECT *srcRect,
                    unsigned long flags) override
    {
        if (dest == ovu_PrimarySurface())
            return OVU_ERRCODE_DEVICEFAILED;
        return ovu_Blitter::Blt(dest, x, y, src, srcRect, flags);
    }
};

// The piece under the cursor cannot reach the screen: the walk ends there
// with 10, and the rectangles after it are left for the next pass.
TEST_F(MouseTest, AFailedCursorPieceEndsTheBackgroundWalk)
{
    std::string file = CursorFile(dir);
    ASSERT_EQ(mouse->SetCursor(0, const_cast<char *>(file.c_str())), OVU_ERRCODE_SUCCESS);
    ASSERT_EQ(mouse->Start(), OVU_ERRCODE_SUCCESS);
    mouse->End();
    ovu_Surface *screen = ui->Primary();
    Fill16(screen, [](long, long) { return uint16_t(0x0821); });
    mouse->SetPosition(100, 100);
    mouse->ReactToInput();

    OVU_ERRCODE err = -99;
    ScreenCopyFails failing(&err);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    ovu_Blitter *own = ui->TheBlitter();
    ui->RegisterObject(&failing);
    ovu_DirtyList beside, under;
    beside.AddRect(300, 300, 320, 320);
    under.AddRect(90, 90, 120, 120);
    under.AddRect(300, 300, 320, 320);
    // Beside the cursor the fill reaches the screen.
    EXPECT_EQ(mouse->BltBackgroundColorToPrimary(0, &beside), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(Get16(screen, 310, 310), 0);
    Fill16(screen, [](long, long) { return uint16_t(0x0821); });
    EXPECT_EQ(mouse->BltBackgroundColorToPrimary(0, &under), OVU_ERRCODE_DEVICEFAILED);
    ui->RegisterObject(own);
    EXPECT_EQ(Get16(screen, 310, 310), 0x0821);  // the walk ended before this rectangle
}

// ---- with the thread, fed by SDL ------------------------------------------------------

class MouseThreadTest : public Sdl_Screen_Fixture {
protected:
    // Runs UI passes until the thread has taken every pushed event, gone
    // round once more (so the state that followed them is queued), and the
    // UI has taken that state.
    void Settle()
    {
        SDL_Event peek;
        ASSERT_TRUE(Wait_Until([&] {
            ui->Process();
            return SDL_PeepEvents(&peek, 1, SDL_PEEKEVENT, ovu_SdlMouse::kEventMask) == 0;
        }));
        const uint32_t passes = mouse->ThreadPasses();
        ASSERT_TRUE(Wait_Until([&] {
            ui->Process();
            return mouse->ThreadPasses() >= passes + 2;
        }));
        ui->Process();
    }

    Temp_Dir dir;
};

bool InRect(int x, int y, int l, int t, int r, int b)
{
    return x >= l && x < r && y >= t && y < b;
}

TEST_F(MouseThreadTest, ThreadDrivesTheUiFromSdlEventsWithoutARace)
{
    OVU_ERRCODE err = -99;
    mouse = new ovu_SdlMouse(1, &err, nullptr, 0);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    ASSERT_GE(mouse->GetKeyList()->GetCount(), 7u);
    ui->RegisterObject(mouse);
    std::string file = CursorFile(dir);
    ASSERT_EQ(mouse->SetCursor(0, const_cast<char *>(file.c_str())), OVU_ERRCODE_SUCCESS);

    ovu_Window window(&err, 1, 100, 100, 300, 200, 16, 0);
    Paint_Control a(10, 10, 10, 100, 50), b(11, 150, 10, 100, 50);
    int enters = 0;
    a.SetActionFuncAndCookie(
        [](ovu_Control *, unsigned long action, unsigned long, void *count) {
            if (action == 0)
                ++*static_cast<int *>(count);
        },
        &enters);
    window.AddControl(&a);
    window.AddControl(&b);
    ui->AddChild(&window);

    ASSERT_EQ(mouse->Start(), OVU_ERRCODE_SUCCESS);
    Focus(true);
    Settle();
    ASSERT_FALSE(mouse->IsHidden());

    // A walk over the window: into a, out to b, off the window, with clicks
    // on a now and then. a's notifications are its entries and leavings.
    const int kSteps = 120;
    int expectedTransitions = 0, expectedClicks = 0;
    bool wasInA = false;
    for (int i = 0; i < kSteps; ++i) {
        int x = 110 + (i * 37) % 320, y = 105 + (i * 11) % 100;
        Move(x, y);
        bool inA = InRect(x, y, 110, 110, 210, 160);
        if (inA != wasInA)
            ++expectedTransitions;
        wasInA = inA;
        if (inA && i % 3 == 0) {
            Button(true, x, y);
            Button(false, x, y);
            ++expectedClicks;
        }
        Settle();
        // The main thread draws while the cursor thread runs: suspending
        // nests, and both threads keep writing the screen in turn.
        if (i % 10 == 0) {
            ASSERT_EQ(mouse->Suspend(0), OVU_ERRCODE_SUCCESS);
            ASSERT_EQ(mouse->Suspend(1), OVU_ERRCODE_SUCCESS);
            EXPECT_TRUE(mouse->IsSuspended());
            ui->Invalidate(nullptr);
            ui->Draw();
            mouse->Resume();
            EXPECT_TRUE(mouse->IsSuspended());
            mouse->Resume();
            EXPECT_FALSE(mouse->IsSuspended());
        }
    }
    EXPECT_EQ(a.clicks, expectedClicks);
    EXPECT_EQ(enters, expectedTransitions);

    // Rest off the windows: the cursor sits there on the screen.
    Move(600, 450);
    Settle();
    ovu_Surface *screen = ui->Primary();
    EXPECT_EQ(mouse->X(), 600);
    EXPECT_TRUE(IsColorOn(screen, 600, 450, kCursorColor));
    EXPECT_TRUE(IsColorOn(screen, 606, 456, kCursorColor));
    EXPECT_TRUE(IsColorOn(screen, 607, 457, 0));  // the keyed pixel
    EXPECT_TRUE(IsColorOn(screen, 120, 120, kNormalColor));
    EXPECT_TRUE(IsColorOn(screen, 260, 120, kNormalColor));

    // Losing the mouse focus hides the cursor; regaining it shows it again.
    Focus(false);
    Settle();
    EXPECT_TRUE(mouse->IsHidden());
    EXPECT_TRUE(mouse->LostFocus());
    EXPECT_TRUE(IsColorOn(screen, 600, 450, 0));
    Focus(true);
    Move(601, 450);  // the cursor is drawn again when the pointer moves
    Settle();
    EXPECT_FALSE(mouse->IsHidden());
    EXPECT_TRUE(IsColorOn(screen, 601, 450, kCursorColor));

    // After the thread ends the cursor is gone and the screen is exactly
    // what a full redraw gives.
    mouse->End();
    EXPECT_TRUE(IsColorOn(screen, 601, 450, 0));
    std::vector<uint16_t> before;
    for (long y = 0; y < 480; ++y)
        for (long x = 0; x < 640; ++x)
            before.push_back(Get16(screen, x, y));
    ui->Invalidate(nullptr);
    ui->Draw();
    size_t i = 0, differ = 0;
    for (long y = 0; y < 480; ++y)
        for (long x = 0; x < 640; ++x)
            differ += before[i++] != Get16(screen, x, y);
    EXPECT_EQ(differ, 0u);

    ui->RemoveChild(window.Id());
    window.RemoveControl(a.Id());
    window.RemoveControl(b.Id());
}

// The pointer leaves the window while the main thread keeps the mouse
// suspended, twice over as a quit does (or for a whole full-screen movie):
// the thread goes on taking input, so clicks are seen and End returns; the
// cursor leaves the screen at the first pass after the suspension.
TEST_F(MouseThreadTest, AFocusLossWhileSuspendedNeverHoldsTheThread)
{
    OVU_ERRCODE err = -99;
    mouse = new ovu_SdlMouse(1, &err, nullptr, 0);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    ui->RegisterObject(mouse);
    std::string file = CursorFile(dir);
    ASSERT_EQ(mouse->SetCursor(0, const_cast<char *>(file.c_str())), OVU_ERRCODE_SUCCESS);
    ASSERT_EQ(mouse->Start(), OVU_ERRCODE_SUCCESS);
    Focus(true);
    Move(300, 200);
    Settle();
    ovu_Surface *screen = ui->Primary();
    ASSERT_TRUE(IsColorOn(screen, 300, 200, kCursorColor));

    // Every pushed event taken and the thread round twice more.
    auto taken = [&] {
        SDL_Event peek;
        if (!Wait_Until([&] { return SDL_PeepEvents(&peek, 1, SDL_PEEKEVENT, ovu_SdlMouse::kEventMask) == 0; }))
            return false;
        const uint32_t passes = mouse->ThreadPasses();
        return Wait_Until([&] { return mouse->ThreadPasses() >= passes + 2; }, 3000);
    };
    // A drawing pass's suspension, which leaves the cursor on the screen.
    ASSERT_EQ(mouse->Suspend(0), OVU_ERRCODE_SUCCESS);
    ASSERT_EQ(mouse->Suspend(0), OVU_ERRCODE_SUCCESS);
    Focus(false);
    Button(true, 300, 200);
    Button(false, 300, 200);
    const bool goesOn = taken();
    EXPECT_TRUE(goesOn) << "the thread stopped at the focus loss";
    EXPECT_TRUE(mouse->IsHidden());
    mouse->Resume();
    mouse->Resume();
    ASSERT_TRUE(goesOn);
    ovu_MouseEvent states[48];
    int n = mouse->ManipulateInputs(states, 0);
    bool pressed = false;
    for (int i = 0; i < n; ++i)
        pressed = pressed || states[i].lbutton;
    EXPECT_TRUE(pressed) << "the click during the suspension was not seen";
    const uint32_t passes = mouse->ThreadPasses();
    ASSERT_TRUE(Wait_Until([&] { return mouse->ThreadPasses() >= passes + 2; }));
    EXPECT_TRUE(IsColorOn(screen, 300, 200, 0)) << "the hidden cursor stayed on the screen";

    // The quit: suspended twice, the pointer leaves, the thread ends.
    Focus(true);
    Move(320, 220);
    Settle();
    ASSERT_TRUE(IsColorOn(screen, 320, 220, kCursorColor));
    ASSERT_EQ(mouse->Suspend(1), OVU_ERRCODE_SUCCESS);
    ASSERT_EQ(mouse->Suspend(1), OVU_ERRCODE_SUCCESS);
    Focus(false);
    if (!taken()) {
        mouse->Resume();
        mouse->Resume();
        FAIL() << "the thread stopped at the focus loss";
    }
    EXPECT_EQ(mouse->End(), OVU_ERRCODE_SUCCESS);
    EXPECT_FALSE(mouse->IsRunning());
    EXPECT_TRUE(IsColorOn(screen, 320, 220, 0));
}

}  // namespace

}  // namespace ovu_mouse_test
