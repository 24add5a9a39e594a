/*
 * Checks how the UI orders its windows, routes mouse and joystick input, runs queued actions and
 * turns changed areas into painted pixels. A change first enters a dirty list, ClipAndConsolidate
 * turns the lists into screen pieces that name a window, and Draw paints and empties them. Where a
 * test builds pieces without drawing them, it flushes them by hand. Pixel tests run Draw or
 * Process and then read the primary surface.
 */
#include "common/core/ovu_ui.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/core/ovu_action.h"
#include "common/core/ovu_dirtylist.h"
#include "common/core/ovu_dragdropwindow.h"
#include "common/core/ovu_joystick.h"
#include "common/core/ovu_keyboardevent.h"
#include "host/win32_cursor.h"
#include "host/win32_paint.h"
#include "tests/common/controls_fixture.h"

namespace {

class UiTest : public ControlsFixture {
protected:
    // The pointer stays valid as more windows are made, because the vector moves its unique_ptrs
    // and not the windows. The caller adds the window to the UI, so flags and controls can be set
    // first.
    ovu_Window *Make(unsigned long id, long x, long y, long w, long h, OVU_WINDOW_TYPE type = 0)
    {
        OVU_ERRCODE err = -99;
        windows.emplace_back(new ovu_Window(&err, id, x, y, w, h, 0, type));
        EXPECT_EQ(err, OVU_ERRCODE_SUCCESS);
        return windows.back().get();
    }
    void TearDown() override
    {
        // Windows leave the UI before they are freed, so its child list is not left with dangling
        // pointers. Index 0 is taken on each turn because the list shrinks: ids 2, 3, 1 go in that
        // order.
        while (ui->NumChildren() > 0)
            ui->RemoveChild(ui->GetChildByIndex(0)->Id());
        windows.clear();
        ControlsFixture::TearDown();
    }
    std::vector<unsigned long> Order()
    {
        std::vector<unsigned long> ids;
        for (long i = 0; i < ui->NumChildren(); ++i)
            ids.push_back(ui->GetChildByIndex(i)->Id());
        return ids;
    }
    std::vector<std::unique_ptr<ovu_Window>> windows;
};

TEST_F(UiTest, WindowsStandInDescendingTypeNewestFirstWithinAType)
{
    ui->AddChild(Make(1, 0, 0, 10, 10, 3));
    ui->AddChild(Make(2, 0, 0, 10, 10, 6));
    ui->AddChild(Make(3, 0, 0, 10, 10, 3));
    // Type 6 goes ahead of type 3 although window 2 was added after 1. Window 3 then lands behind
    // 2 but ahead of 1, being the newer of the two in type 3.
    EXPECT_EQ(Order(), (std::vector<unsigned long>{2, 3, 1}));
    EXPECT_EQ(ui->AddChild(nullptr), OVU_ERRCODE_BADARGUMENT);
}

TEST_F(UiTest, BringToTopMovesInFrontOfItsTypeOnly)
{
    ui->AddChild(Make(1, 0, 0, 10, 10, 3));
    ui->AddChild(Make(2, 0, 0, 10, 10, 6));
    ui->AddChild(Make(3, 0, 0, 10, 10, 3));
    ui->BringWindowToTop(1ul);
    EXPECT_EQ(Order(), (std::vector<unsigned long>{2, 1, 3}));
    // Clearing the flag makes the last check depend on the second call, which reports a change
    // even though the order stays 2, 1, 3.
    ui->ResetHeirarchyChanged();
    ui->BringWindowToTop(1ul);  // already on top of its type
    EXPECT_EQ(Order(), (std::vector<unsigned long>{2, 1, 3}));
    EXPECT_TRUE(ui->HasHeirarchyChanged());
}

TEST_F(UiTest, MouseBatchIsTaggedWithFollowingCounts)
{
    ovu_MouseEvent events[5] = {};
    events[2].lbutton = events[3].lbutton = events[4].lbutton = 1;
    ovu_UI::TagMouseEvents(5, events);
    // framecount is the number of events still to come in the batch, so five events get 4 down to
    // 0. movecount counts the following events up to the next change of button: event 0 has one,
    // event 1 has none because the button goes down next, and events 2 to 4 get 2, 1, 0.
    const uint32_t frames[] = {4, 3, 2, 1, 0}, moves[] = {1, 0, 2, 1, 0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(events[i].framecount, frames[i]) << i;
        EXPECT_EQ(events[i].movecount, moves[i]) << i;
    }
}

TEST_F(UiTest, ToolTipWindowsNeverReceiveMouseEvents)
{
    ovu_Window *tip = Make(1, 0, 0, 100, 100, OVU_WINDOW_TYPE_TIP);
    ui->AddChild(tip);
    // Both states lie inside the tip. The first carries time 0, the same value an untouched last
    // event holds, so the press at time 10 is the one that the time check would catch.
    Send(10, 10, false, 0);
    Send(10, 10, true, 10);
    EXPECT_EQ(ovu_Region::GetWhichSeesMouse(), nullptr);
    EXPECT_EQ(tip->LastMouseEvent().time, 0u);
}

struct Chain_Action : public ovu_Action {
    explicit Chain_Action(std::vector<int> *log, int n) : log(log), n(n) {}
    void Execute(ovu_Control *, unsigned long, unsigned long) override
    {
        log->push_back(n);
        if (n == 1)
            g_ui->AddAction(new Chain_Action(log, 2));
    }
    // Borrowed: the vector must outlive the last pass that runs one of these actions, including
    // the one queued from Execute.
    std::vector<int> *log;
    int n;
};

TEST_F(UiTest, ActionQueuedByAnActionRunsInTheNextPass)
{
    std::vector<int> log;
    ui->AddAction(new Chain_Action(&log, 1));
    ui->AddAction(new ovu_Action());  // the base does nothing and is destroyed
    ui->AddAction(nullptr);
    // A pass runs what was queued before it began. Action 1 adds action 2 while the pass is under
    // way, so the log holds 1 alone until the next call.
    ui->HandleActions();
    EXPECT_EQ(log, std::vector<int>{1});
    ui->HandleActions();
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
}

TEST_F(UiTest, PiecesAreOrderedByScreenPosition)
{
    ovu_Window *w = Make(1, 0, 0, 100, 100);
    tagRECT pieces[] = {{10, 5, 20, 6}, {0, 5, 5, 6}, {3, 0, 4, 1}};
    // Inserted out of order to show that the list sorts by top and then by left: top 0 puts left 3
    // first, and in the row at top 5 left 0 comes before left 10.
    for (tagRECT &r : pieces)
        ui->InsertDirtyRectInfo(&r, w);
    tagRECT empty = {1, 1, 1, 5};
    ui->InsertDirtyRectInfo(&empty, w);
    std::vector<int32_t> lefts;
    for (auto *l = ui->GetDirtyRectInfoList()->GetHead(); l; l = l->next)
        lefts.push_back(l->element->rect.left);
    EXPECT_EQ(lefts, (std::vector<int32_t>{3, 0, 10}));
    // No Draw runs here to use up the pieces, and they refer to w, so they are dropped before the
    // window is freed.
    ui->FlushDirtyRectInfoList();
}

TEST_F(UiTest, OpaqueWindowUnderAnotherGivesNoPieces)
{
    ovu_Window *under = Make(1, 10, 10, 50, 50);
    ovu_Window *over = Make(2, 0, 0, 100, 100);
    ui->AddChild(under);
    ui->AddChild(over);
    ui->Invalidate(nullptr);
    ui->ClipAndConsolidate();
    for (auto *l = ui->GetDirtyRectInfoList()->GetHead(); l; l = l->next)
        EXPECT_NE(l->element->window, under);
    // With an empty list the loop above would pass without checking a single piece.
    EXPECT_GT(ui->GetDirtyRectInfoList()->GetCount(), 0u);
    ui->Draw();
    EXPECT_EQ(ui->GetDirtyRectInfoList()->GetCount(), 0u);
    EXPECT_EQ(ui->GetDirtyList()->GetCount(), 0u);
}

TEST_F(UiTest, ChangeBelowATranslucentWindowRedoesItWhole)
{
    ovu_Window *under = Make(1, 0, 0, 100, 100);
    ovu_Window *glass = Make(2, 20, 20, 40, 40);
    glass->SetTranslucent(1, 0);
    ui->AddChild(under);
    ui->AddChild(glass);
    ui->Draw();
    ui->AddDirtyRect(0, 0, 25, 25);  // touches the glass at one corner
    ui->ClipAndConsolidate();
    ovu_DirtyList *dirty = glass->GetDirtyList();
    // The glass covers 20 to 60 on screen, so the dirty area ending at 25 overlaps it by 5 by 5
    // pixels. Its dirty rectangle still grows to the full 40 by 40, in window coordinates, because
    // a translucent picture is mixed with what lies beneath it.
    ASSERT_EQ(dirty->GetCount(), 1u);
    EXPECT_EQ(dirty->GetHead()->element->right, 40);
    EXPECT_EQ(dirty->GetHead()->element->bottom, 40);
    ui->FlushDirtyRectInfoList();
    ui->FlushDirtyList();
}

TEST_F(UiTest, BackgroundColourShowsWhereNoWindowIs)
{
    ovu_Window *w = Make(1, 100, 100, 50, 50);
    ui->AddChild(w);
    EXPECT_EQ(ui->SetBackgroundColor(0x000000FF), ovu_UI::kNoBackgroundColor);
    ui->Invalidate(nullptr);
    ui->Draw();
    EXPECT_TRUE(IsColor(ui->Primary(), 0, 0, 0x000000FF));
    EXPECT_TRUE(IsColor(ui->Primary(), 639, 479, 0x000000FF));
    EXPECT_TRUE(IsColor(ui->Primary(), 120, 120, 0));
    ui->SetBackgroundColor(ovu_UI::kNoBackgroundColor);
    EXPECT_EQ(ui->ColorAreaList(), nullptr);
}

// A drag window is transparent: where the dragged item is not drawn, the
// window beneath shows through on screen.
TEST_F(UiTest, DragWindowShowsTheItemOverWhatLiesBeneath)
{
    ovu_Window *w = Make(1, 0, 0, 200, 200);
    Paint_Control item(10, 10, 10, 20, 20), under(11, 90, 90, 60, 60);
    w->AddControl(&item);
    w->AddControl(&under);
    w->EnableDragDrop(1);
    ui->AddChild(w);
    ovu_MouseEvent e = Mouse(15, 15, false, 0);
    item.MouseMoveOver(&e);  // the item shows its active colour
    item.Draw(nullptr, 0, 0);
    ui->SetBackgroundColor(0);  // the screen outside windows is painted too
    ovu_DragDropWindow *drag = w->CreateDragDropWindow(&item);
    ASSERT_NE(drag, nullptr);
    // Larger than the 20 by 20 item on purpose. Placed at 100, 100 the item fills 100 to 119 and
    // the strip from 120 to 129 stays keyed, so at 125 the control spanning 90 to 150 shows
    // through.
    drag->Resize(30, 30);
    drag->Move(100, 100);
    ui->Draw();
    ovu_Surface *screen = ui->Primary();
    EXPECT_TRUE(IsColor(screen, 100, 100, kActiveColor));
    EXPECT_TRUE(IsColor(screen, 119, 119, kActiveColor));
    EXPECT_TRUE(IsColor(screen, 125, 125, kNormalColor));  // through the keyed part
    EXPECT_TRUE(IsColor(screen, 95, 95, kNormalColor));    // beside the drag window
    EXPECT_TRUE(IsColor(screen, 15, 15, kActiveColor));    // the item in its own place

    // Moving the drag window uncovers its old place.
    drag->Move(300, 300);
    ui->Draw();
    EXPECT_TRUE(IsColor(screen, 100, 100, kNormalColor));
    EXPECT_TRUE(IsColor(screen, 300, 300, kActiveColor));
    // Point 300, 300 lies outside w, which ends at 200, so once the drag window is gone the next
    // Draw has to fill it with background colour 0.
    w->DestroyDragDropWindow(drag);
    ui->Draw();
    EXPECT_TRUE(IsColor(screen, 300, 300, 0));
    // The controls live on this stack frame while the window lives until TearDown, so the window
    // has to let go of them here.
    w->RemoveControl(item.Id());
    w->RemoveControl(under.Id());
}

TEST_F(UiTest, PaintMessageMakesTheInvalidatedPartDirty)
{
    // Empties the dirty list, so that the count of 1 below comes from the paint message.
    ui->Draw();
    int other = 0;
    EXPECT_EQ(ui->HandleWindowsMessage(&other, WM_PAINT, 0, 0), OVU_ERRCODE_UNHANDLED);
    tagRECT r = {10, 20, 30, 40};
    // The paint message carries no rectangle. InvalidateRect records the area with the window, and
    // the WM_PAINT handler picks it up from there.
    InvalidateRect(ui->TheHWND(), &r, FALSE);
    EXPECT_EQ(ui->HandleWindowsMessage(ui->TheHWND(), WM_PAINT, 0, 0), OVU_ERRCODE_HANDLED);
    ASSERT_EQ(ui->GetDirtyList()->GetCount(), 1u);
    EXPECT_EQ(ui->GetDirtyList()->GetHead()->element->right, 30);
    EXPECT_EQ(ui->HandleWindowsMessage(ui->TheHWND(), 99, 0, 0), OVU_ERRCODE_UNHANDLED);
    // Without a running mouse the system cursor is hidden.
    EXPECT_EQ(ui->HandleWindowsMessage(ui->TheHWND(), WM_SYNCCURSOR, 0, 0), OVU_ERRCODE_HANDLED);
    // ShowCursor returns the display count after its change, and the cursor is visible at 0 or
    // above. A result below 1 after adding one means the count was negative, hence hidden. The
    // second call restores the count.
    EXPECT_LT(ShowCursor(TRUE), 1);
    ShowCursor(FALSE);
}

TEST_F(UiTest, UiPassHandsTheJoystickEventToTheFocusedControl)
{
    OVU_ERRCODE err = -99;
    ovu_Joystick joystick(1, &err);
    ui->RegisterObject(&joystick);
    EXPECT_EQ(ui->HandleJoystickEvents(), OVU_ERRCODE_UNHANDLED);  // nobody focused
    ovu_Window *w = Make(1, 0, 0, 100, 100);
    Paint_Control c(5, 0, 0, 10, 10);
    w->AddControl(&c);
    ui->AddChild(w);
    c.SetKeyboardFocus();
    // Written straight into the joystick's latest event, which the UI pass then delivers. The 14
    // expected below is this sum, so BUTTON0 is 12.
    joystick.GetLatestJoystickEvent()->control = OVU_JOYSTICK_CONTROL_BUTTON0 + 2;
    ui->Process();
    EXPECT_EQ(c.joystickControls, std::vector<uint32_t>{14});
    EXPECT_EQ(ui->HandleJoystickEvents(), OVU_ERRCODE_HANDLED);
    w->RemoveControl(c.Id());
}

TEST_F(UiTest, ForwardsWithoutAnAudioManagerAndTheChildWindowList)
{
    char name[] = "beep.wav";
    EXPECT_EQ(ui->LoadSound(name), nullptr);
    EXPECT_EQ(ui->UnloadSound(name), OVU_ERRCODE_REFUSED);
    EXPECT_EQ(ui->AddSoundSearchPath(name), OVU_ERRCODE_REFUSED);
    int field = 0;
    ui->AddWin(&field);
    // Added twice and removed once, the handle must be gone: a repeated add may not leave a second
    // entry behind.
    ui->AddWin(&field);
    ASSERT_NE(ui->IsChildWin(&field), nullptr);
    ui->RemoveWin(&field);
    EXPECT_EQ(ui->IsChildWin(&field), nullptr);
}

// A window with two buttons and a static, built in code, driven by mouse
// states and key presses through the UI pass; the screen shows each reaction.
TEST_F(UiTest, WindowOfControlsReactsToMouseAndKeysOnScreen)
{
    // Screen positions are the window origin plus the control position: "ok" covers 110 to 160 by
    // 60 to 80, and "cancel" 180 to 230 by 60 to 80. The pixels tested below are picked from these
    // ranges.
    ovu_Window *w = Make(1, 100, 50, 200, 100);
    Paint_Control *ok = new Paint_Control(10, 10, 10, 50, 20);
    Paint_Control *cancel = new Paint_Control(11, 80, 10, 50, 20);
    std::vector<unsigned long> notified;
    struct Sink {
        static void Note(ovu_Control *, unsigned long action, unsigned long, void *cookie)
        {
            static_cast<std::vector<unsigned long> *>(cookie)->push_back(action);
        }
    };
    ok->SetActionFuncAndCookie(&Sink::Note, &notified);
    w->AddControl(ok);
    w->AddControl(cancel);
    ui->AddChild(w);
    ui->Process();
    ovu_Surface *screen = ui->Primary();
    EXPECT_TRUE(IsColor(screen, 110, 60, kNormalColor));
    EXPECT_TRUE(IsColor(screen, 180, 60, kNormalColor));
    EXPECT_TRUE(IsColor(screen, 105, 55, 0));  // window background

    // Hover over "ok": it lights up on screen after the pass.
    ovu_MouseEvent batch[] = {Mouse(50, 50, false, 100), Mouse(120, 65, false, 110)};
    ui->HandleMouseEvents(2, batch);
    ui->Draw();
    EXPECT_TRUE(ok->IsActive());
    EXPECT_TRUE(IsColor(screen, 110, 60, kActiveColor));
    EXPECT_TRUE(IsColor(screen, 180, 60, kNormalColor));

    // Press: shown down; release inside: a click.
    Send(120, 65, true, 120);
    ui->Draw();
    EXPECT_TRUE(IsColor(screen, 159, 79, kDownColor));
    Send(120, 65, false, 130);
    ui->Draw();
    EXPECT_EQ(ok->clicks, 1);
    EXPECT_EQ(notified, (std::vector<unsigned long>{0, 1}));
    EXPECT_TRUE(IsColor(screen, 110, 60, kActiveColor));

    // Press on "ok", release over "cancel": no click.
    Send(120, 65, true, 400);
    // The press belongs to "ok", so a release elsewhere lets the button come up without counting a
    // second click.
    Send(190, 65, false, 410);
    EXPECT_EQ(ok->clicks, 1);
    EXPECT_FALSE(ok->IsDown());
    EXPECT_FALSE(cancel->IsActive());  // entered with the button held: a drag, not a hover

    // Keys go to the focused control, which redraws at once.
    cancel->SetKeyboardFocus();
    ovu_KeyboardEvent key = {32, 1, 500, 0, {}};
    EXPECT_EQ(ovu_Control::GetKeyboardFocus()->HandleKeyboardEvent(&key), OVU_ERRCODE_HANDLED);
    EXPECT_EQ(cancel->keys, std::vector<uint32_t>{32});
    Send(10, 10, false, 510);  // away from both
    ui->Draw();
    EXPECT_TRUE(IsColor(screen, 180, 60, kFocusColor));
    // This is the last pixel of "cancel", 180 + 50 - 1 by 60 + 20 - 1. The next check is one step
    // further out, where the window's own colour must be intact.
    EXPECT_TRUE(IsColor(screen, 229, 79, kFocusColor));
    EXPECT_TRUE(IsColor(screen, 230, 80, 0));

    // A click on the window's background takes the focus away from its control?
    // No: the control is a child of the clicked window, so it keeps it.
    Send(250, 130, true, 900);
    Send(250, 130, false, 910);
    EXPECT_EQ(ovu_Control::GetKeyboardFocus(), cancel);

    // The window leaves the UI, then gives up its controls, and the controls are deleted last.
    // RemoveControl does not free them, so this test does.
    ui->RemoveChild(w->Id());
    w->RemoveControl(ok->Id());
    w->RemoveControl(cancel->Id());
    delete ok;
    delete cancel;
}

}  // namespace
