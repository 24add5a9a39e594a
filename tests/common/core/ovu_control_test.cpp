/*
 * Exercises controls inside a window: drawing, mouse entry and leaving, keyboard focus, mouse
 * ownership, tool tips, layout blocks and state pictures. ControlTest hangs a window with two
 * controls under the fixture's ui, so that Send can pass timed pointer events down to them, and
 * TipTest gives the first control a tip. Record and Counting_Action catch what a control reports,
 * the former through the global g_notices, which ControlTest empties before its tests. The layout
 * and picture tests build their own objects from ldl blocks or bitmap files. Focus, mouse
 * ownership and the region that sees the mouse are read through static calls, so controls compete
 * for them.
 */
#include "common/core/ovu_control.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/core/ovu_action.h"
#include "common/core/ovu_tipwindow.h"
#include "common/core/ovu_window.h"
#include "common/widgets/ovu_static.h"
#include "tests/common/controls_fixture.h"
#include "tests/common/test_images.h"
#include "tests/support/temp_dir.h"

namespace {

struct Notice {
    ovu_Control *control;
    unsigned long action;
    unsigned long data;
    void *cookie;
};
// Global because Record is handed over as a plain function pointer and has no object of its own to
// store into.
std::vector<Notice> g_notices;

void Record(ovu_Control *control, unsigned long action, unsigned long data, void *cookie)
{
    g_notices.push_back({control, action, data, cookie});
}

// Counts its runs in an int that the test owns, so that int must outlive the action.
class Counting_Action : public ovu_Action {
public:
    explicit Counting_Action(int *runs) : runs_(runs) {}
    void Execute(ovu_Control *, unsigned long action, unsigned long) override
    {
        ++*runs_;
        lastAction = action;
    }
    // Starts at a value the test never passes, so reading 7 later proves that Execute stored it.
    unsigned long lastAction = 99;

private:
    int *runs_;
};

// The window's origin is (100, 50), so a covers screen x 110 to 159 and y 60 to 79, and b covers x
// 180 to 229 in the same rows. The pointer positions in the tests follow from this: (115, 65) is
// over a and (190, 65) is over b.
class ControlTest : public ControlsFixture {
protected:
    void SetUp() override
    {
        ControlsFixture::SetUp();
        g_notices.clear();
        // Preset to a value that is not success, so the check below also fails if the constructor
        // never writes its result.
        OVU_ERRCODE err = -99;
        window = new ovu_Window(&err, 1, 100, 50, 200, 100, 16, OVU_WINDOW_TYPE_NORMAL);
        ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
        a = new Paint_Control(10, 10, 10, 50, 20);
        b = new Paint_Control(11, 80, 10, 50, 20);
        ASSERT_EQ(a->err, OVU_ERRCODE_SUCCESS);
        window->AddControl(a);
        window->AddControl(b);
        ui->AddChild(window);
    }
    void TearDown() override
    {
        // The window leaves ui before it is deleted, so ui keeps no pointer to it. The test owns
        // the window and both controls, and the base TearDown comes last because ui is still
        // needed here.
        ui->RemoveChild(window->Id());
        delete a;
        delete b;
        delete window;
        ControlsFixture::TearDown();
    }

    ovu_Window *window = nullptr;
    Paint_Control *a = nullptr;
    Paint_Control *b = nullptr;
};

TEST_F(ControlTest, AddedControlsDrawIntoTheirWindowsSurface)
{
    EXPECT_EQ(a->GetParentWindow(), window);
    window->Draw(nullptr, 0, 0);
    EXPECT_TRUE(IsColor(window->TheSurface(), 10, 10, kNormalColor));
    // The control starts at 10 and is 50 by 20, so (59, 29) is its last pixel and x = 60 is the
    // first column outside, still 0.
    EXPECT_TRUE(IsColor(window->TheSurface(), 59, 29, kNormalColor));
    EXPECT_TRUE(IsColor(window->TheSurface(), 60, 29, 0));
    EXPECT_TRUE(window->IsDirty());
}

TEST_F(ControlTest, EnterAndLeaveSetTheActiveBitAndNotifyTheCallback)
{
    a->SetActionFuncAndCookie(&Record, &g_notices);
    // This point is inside the window but left of and above both controls, so the next move is a
    // real entry into a.
    Send(105, 55, false, 0);
    EXPECT_EQ(Send(115, 65, false, 10), OVU_ERRCODE_TAKEN - 1);
    EXPECT_TRUE(a->IsActive());
    EXPECT_EQ(ovu_Region::GetWhichSeesMouse(), a);
    ASSERT_EQ(g_notices.size(), 1u);
    EXPECT_EQ(g_notices[0].control, a);
    EXPECT_EQ(g_notices[0].action, 0u);
    EXPECT_EQ(g_notices[0].cookie, &g_notices);

    Send(190, 65, false, 20);  // over b: a leaves, b enters
    EXPECT_FALSE(a->IsActive());
    EXPECT_TRUE(b->IsActive());
    // The second notice is a's leaving. Entering b adds none, because b has no callback.
    EXPECT_EQ(g_notices.size(), 2u);
}

TEST_F(ControlTest, CallbackWinsOverTheCookieAndSetActionRemovesIt)
{
    int runs = 0;
    Counting_Action *action = new Counting_Action(&runs);
    // While a function is set, the cookie is only a pointer passed through to it. Even a cookie
    // that is an action is not executed.
    a->SetActionFuncAndCookie(&Record, action);
    a->Notify(7, 8);
    EXPECT_EQ(runs, 0);
    ASSERT_EQ(g_notices.size(), 1u);
    EXPECT_EQ(g_notices[0].cookie, action);

    // SetAction clears the function, so the same Notify now reaches Execute instead of Record.
    a->SetAction(action);
    EXPECT_EQ(a->GetActionFunc(), nullptr);
    EXPECT_EQ(a->GetAction(), action);
    a->Notify(7, 8);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(action->lastAction, 7u);
    // Clears both function and cookie, so a no longer refers to the action when the test deletes
    // it below.
    a->SetActionFuncAndCookie(nullptr, nullptr);
    a->Notify(7, 8);  // nothing set: nothing happens
    EXPECT_EQ(runs, 1);
    delete action;
}

TEST_F(ControlTest, FocusHasOneHolderAndADisabledControlTakesNone)
{
    // SetKeyboardFocus returns the previous holder: null for the first call, then a when b takes
    // over.
    EXPECT_EQ(a->SetKeyboardFocus(), nullptr);
    EXPECT_EQ(ovu_Control::GetKeyboardFocus(), a);
    EXPECT_EQ(b->SetKeyboardFocus(), a);
    EXPECT_EQ(ovu_Control::GetKeyboardFocus(), b);
    // Only the current holder can release the focus, and b has it by now.
    EXPECT_EQ(a->ReleaseKeyboardFocus(), OVU_ERRCODE_NOTAPPLICABLE);

    a->Enable(0, 1);
    // The attempt by a disabled control still takes the focus away from b: b comes back as the
    // previous holder and nobody holds it afterwards.
    EXPECT_EQ(a->SetKeyboardFocus(), b);
    EXPECT_EQ(ovu_Control::GetKeyboardFocus(), nullptr);

    // A focused control that is disabled loses the focus when reset.
    a->Enable(1, 1);
    a->SetKeyboardFocus();
    a->Enable(0, 1);
    EXPECT_EQ(ovu_Control::GetKeyboardFocus(), nullptr);
}

TEST_F(ControlTest, KeyboardGrabFollowsTheFocus)
{
    // Without the focus the request does not reach ui yet. It is remembered and takes effect once
    // a gets the focus, then ends when a releases it.
    a->GrabKeyboard();
    EXPECT_EQ(ui->IsKeyboardGrabbed(), nullptr);
    a->SetKeyboardFocus();
    EXPECT_EQ(ui->IsKeyboardGrabbed(), a);
    a->ReleaseKeyboardFocus();
    EXPECT_EQ(ui->IsKeyboardGrabbed(), nullptr);
}

TEST_F(ControlTest, MouseOwnershipHasOneOwner)
{
    EXPECT_EQ(a->SetMouseOwnership(), nullptr);
    // As with the focus, the call returns the previous owner, and a release by anyone but the
    // owner is answered with NOTAPPLICABLE.
    EXPECT_EQ(b->SetMouseOwnership(), a);
    EXPECT_EQ(a->ReleaseMouseOwnership(), OVU_ERRCODE_NOTAPPLICABLE);
    EXPECT_EQ(b->ReleaseMouseOwnership(), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(ovu_Control::GetMouseOwnership(), nullptr);
}

TEST_F(ControlTest, DestroyedControlLeavesNoStaticPointingAtIt)
{
    Paint_Control *c = new Paint_Control(12, 0, 0, 5, 5);
    window->AddControl(c);
    // Puts c into all three static slots, so that each would dangle after the delete if removal
    // and destruction did not clear it.
    c->SetMouseOwnership();
    c->SetKeyboardFocus();
    ovu_Region::SetWhichSeesMouse(c, 1);
    window->RemoveControl(c->Id());
    delete c;
    EXPECT_EQ(ovu_Control::GetMouseOwnership(), nullptr);
    EXPECT_EQ(ovu_Control::GetKeyboardFocus(), nullptr);
    EXPECT_EQ(ovu_Region::GetWhichSeesMouse(), nullptr);
}

TEST_F(ControlTest, KeyboardEventsReachOnlyAVisibleEnabledListeningControl)
{
    ovu_KeyboardEvent key = {13, 1, 5, 0, {}};
    struct Case {
        const char *what;
        void (*set)(Paint_Control *);
        void (*undo)(Paint_Control *);
    } cases[] = {
        {"hidden", [](Paint_Control *c) { c->Hide(); }, [](Paint_Control *c) { c->Show(); }},
        {"disabled", [](Paint_Control *c) { c->Enable(0, 1); }, [](Paint_Control *c) { c->Enable(1, 1); }},
        {"ignoring", [](Paint_Control *c) { c->IgnoreEvents(1); }, [](Paint_Control *c) { c->IgnoreEvents(0); }},
    };
    // Each condition is undone before the next is set, so every case shows that its one condition
    // alone blocks the event.
    for (const Case &c : cases) {
        c.set(a);
        EXPECT_EQ(a->HandleKeyboardEvent(&key), OVU_ERRCODE_UNHANDLED) << c.what;
        EXPECT_TRUE(a->keys.empty()) << c.what;
        c.undo(a);
    }
    EXPECT_EQ(a->HandleKeyboardEvent(&key), OVU_ERRCODE_HANDLED);
    EXPECT_EQ(a->keys, std::vector<uint32_t>{13});
    EXPECT_EQ(a->LastKeyboardEvent().key, 0u);  // not focused: no copy kept
    a->SetKeyboardFocus();
    a->HandleKeyboardEvent(&key);
    EXPECT_EQ(a->LastKeyboardEvent().key, 13u);
}

// Unlike the keyboard event, the copy is kept although a never gets the focus.
TEST_F(ControlTest, JoystickEventIsAlwaysCopied)
{
    ovu_JoystickEvent event{};
    event.control = 14;
    EXPECT_EQ(a->HandleJoystickEvent(&event), OVU_ERRCODE_HANDLED);
    EXPECT_EQ(a->LastJoystickEvent().control, 14u);
    EXPECT_EQ(a->joystickControls, std::vector<uint32_t>{14});
}

TEST_F(ControlTest, CoordinatesWalkUpToTheWindowAndScreen)
{
    Paint_Control *inner = new Paint_Control(20, 3, 4, 5, 5);
    a->AddSubControl(inner);
    EXPECT_EQ(inner->GetParentWindow(), window);
    tagPOINT p = {1, 2};
    // The point is taken in the coordinates of inner's parent, so only a's origin is added, not
    // inner's own (3, 4): 1 + 10 = 11 and 2 + 10 = 12.
    inner->ToWindow(&p);
    EXPECT_EQ(p.x, 11);
    EXPECT_EQ(p.y, 12);
    tagRECT r = {0, 0, 2, 2};
    // Adds the window's origin as well: left is 0 + 10 + 100 = 110, top is 0 + 10 + 50 = 60, and
    // right is 2 + 110 = 112.
    inner->ToScreen(&r);
    EXPECT_EQ(r.left, 110);
    EXPECT_EQ(r.top, 60);
    EXPECT_EQ(r.right, 112);
    a->RemoveSubControl(inner->Id());
    delete inner;
}

TEST_F(ControlTest, WithoutAnyPictureStateDrawingReturns40)
{
    window->Draw(nullptr, 0, 0);
    tagRECT r = {0, 0, 5, 5};
    EXPECT_EQ(a->DrawThisStateImage(0, window->TheSurface(), &r, nullptr), OVU_ERRCODE_NOIMAGE);
    long x = -1, y = -1;
    a->SetTextRectDeflation(3, 4);
    a->GetTextRectDeflation(&x, &y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);
    // Null is accepted for both outputs. The test passes if this simply returns.
    a->GetTextRectDeflation(nullptr, nullptr);
}

TEST_F(ControlTest, TextChangesRaiseTheUpdateFlag)
{
    window->Draw(nullptr, 0, 0);
    // Drawing has cleared the flags, so the update bit seen below must come from SetText.
    EXPECT_EQ(a->DrawFlags(), 0u);
    // The second argument limits the copy to 3 characters, giving "hel", to which AppendText adds
    // "p!".
    a->SetText("hello", 3);
    EXPECT_STREQ(a->GetText(), "hel");
    EXPECT_NE(a->DrawFlags() & ovu_Control::OVU_DRAW_UPDATE, 0u);
    char more[] = "p!";
    a->AppendText(more);
    EXPECT_STREQ(a->GetText(), "help!");
}

// ---- tool tips -----------------------------------------------------------------------

class TipTest : public ControlTest {
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        OVU_ERRCODE err = -99;
        tip = new ovu_TipWindow(&err, 50, 0, 0, 60, 20);
        ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
        a->SetTipWindow(tip);
    }
    void TearDown() override
    {
        // Takes a tip that is still showing out of ui before it is deleted. The test owns the tip,
        // not the control.
        a->HideTipWindow();
        delete tip;
        ControlTest::TearDown();
    }
    ovu_TipWindow *tip = nullptr;
};

TEST_F(TipTest, TipShowsOnlyAfterRestingStrictlyLongerThanTheTimeOut)
{
    Send(115, 65, false, 1000);  // enters a
    Send(115, 65, false, 1000);  // rest starts
    Send(115, 65, false, 1500);  // exactly 500 ms
    EXPECT_FALSE(a->IsShowingTip());
    Send(115, 65, true, 1600);  // button down
    Send(115, 65, true, 1700);
    EXPECT_FALSE(a->IsShowingTip());
    // With the button up again, a new rest starts at 1800, so 2301 is 501 ms later, just past the
    // limit of 500.
    Send(115, 65, false, 1800);
    Send(115, 65, false, 1800);
    Send(115, 65, false, 2301);
    EXPECT_TRUE(a->IsShowingTip());
    EXPECT_EQ(tip->GetParent(), ui);
    EXPECT_TRUE(tip->IsDynamic());
    // The tip stands centred above the pointer, on the control's top edge.
    EXPECT_EQ(tip->X(), 115 - 30);
    EXPECT_EQ(tip->Y(), 60 - 20);
    Send(300, 200, false, 2400);  // leaving removes it
    EXPECT_FALSE(a->IsShowingTip());
    EXPECT_EQ(tip->GetParent(), nullptr);
}

TEST_F(TipTest, TipNearTheScreenEdgesIsPulledBackInside)
{
    struct Case {
        long windowX, windowY, mouseX;
        long tipX, tipY;
    } cases[] = {
        {600, 300, 5, 580, 290},  // right edge: 605 - 30 + 60 > 640
        {0, 0, 2, 0, 0},          // left and top edges clamp to 0
        {100, 475, 10, 90, 460},  // bottom edge: 475 + 10 - 20 + 20 > 480
    };
    for (const Case &c : cases) {
        window->Move(c.windowX, c.windowY);
        // mouseX counts from a's left edge, and adding a's offset of 10 gives window coordinates.
        // In the first row the pointer is at 600 + 15 = 615 on screen, so the 60 wide tip would
        // span 585 to 645 and is moved back to 580. In the last row its top would be 485 - 20 =
        // 465, its bottom 485, so it moves up to 460.
        ovu_MouseEvent e = Mouse(static_cast<int>(c.mouseX + 10), 12, false, 0);
        ASSERT_TRUE(a->ShowTipWindow(&e));
        EXPECT_EQ(tip->X(), c.tipX) << c.windowX;
        EXPECT_EQ(tip->Y(), c.tipY) << c.windowX;
        EXPECT_EQ(a->HideTipWindow(), 1);
        // HideTipWindow returns 1 only when it removed a showing tip, so repeating it is harmless.
        EXPECT_EQ(a->HideTipWindow(), 0);
    }
}

TEST_F(TipTest, HidingTheControlRemovesItsTip)
{
    ovu_MouseEvent e = Mouse(20, 12, false, 0);
    ASSERT_TRUE(a->ShowTipWindow(&e));
    EXPECT_FALSE(a->ShowTipWindow(&e));  // already showing
    a->Hide();
    EXPECT_FALSE(a->IsShowingTip());
    // Hiding must also take the tip out of ui, not just reset the control's own state.
    EXPECT_EQ(ui->GetWindow(tip->Id()), nullptr);
}

// ---- layout ----------------------------------------------------------------------------

class LayoutControlTest : public ControlsFixture {};

// The nesting of block names decides what is built: "btn" is the control, "btn.tipwindow" its tip,
// and "btn.tipwindow.tip" the line of text inside the tip.
TEST_F(LayoutControlTest, BlockGivesTextInsetTipWindowAndItsLine)
{
    ldl_datablock *button = Block("btn");
    button->AddAttribute("xpix", 5);
    button->AddAttribute("widthpix", 40);
    button->AddAttribute("heightpix", 10);
    button->AddAttribute("deflatetextrectx", 2);
    button->AddAttribute("text", "Go");
    ldl_datablock *tipBlock = Block("btn.tipwindow");
    tipBlock->AddAttribute("widthpix", 70);
    tipBlock->AddAttribute("heightpix", 16);
    Block("btn.tipwindow.tip")->AddAttribute("text", "Press to go");

    OVU_ERRCODE err = -99;
    char name[] = "btn";
    std::unique_ptr<ovu_Control> control(new ovu_Control(1, &err, 3, name, &Record, nullptr));
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(control->X(), 5);
    EXPECT_STREQ(control->GetText(), "Go");
    // The presets differ from the expected results, so both must be written. No vertical deflation
    // is given in the block, so dy becomes 0.
    long dx = 0, dy = -1;
    control->GetTextRectDeflation(&dx, &dy);
    EXPECT_EQ(dx, 2);
    EXPECT_EQ(dy, 0);
    ovu_TipWindow *tip = dynamic_cast<ovu_TipWindow *>(control->GetTipWindow());
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->Type(), OVU_WINDOW_TYPE_TIP);
    EXPECT_EQ(tip->Width(), 70);
    EXPECT_EQ(ovu_Ldl::GetBlock(tip), nullptr);  // taken out of the registry
    ASSERT_NE(tip->GetStatic(), nullptr);
    EXPECT_STREQ(tip->GetStatic()->GetText(), "Press to go");
    // The line's block has no width, so it takes the tip's 70.
    EXPECT_EQ(tip->GetStatic()->Width(), 70);
    EXPECT_TRUE(tip->GetStatic()->IsBlind());
}

TEST_F(LayoutControlTest, MissingBlockGivesMinusOne)
{
    OVU_ERRCODE err = -99;
    char name[] = "nowhere";
    // A constructor reports failure only through err. The object still exists and has to be
    // deleted.
    std::unique_ptr<ovu_Control> control(new ovu_Control(1, &err, 3, name, nullptr, nullptr));
    EXPECT_EQ(err, OVU_ERRCODE_REFUSED);
    std::unique_ptr<ovu_TipWindow> tip(new ovu_TipWindow(&err, 4, name));
    EXPECT_EQ(err, OVU_ERRCODE_REFUSED);
}

TEST_F(LayoutControlTest, TipWindowWithoutLineBuildsAndForeignLineSurvives)
{
    Block("lonely")->AddAttribute("widthpix", 30);
    OVU_ERRCODE err = -99;
    char name[] = "lonely";
    ovu_TipWindow *tip = new ovu_TipWindow(&err, 4, name);
    EXPECT_EQ(err, OVU_ERRCODE_SUCCESS);
    // There is no "lonely.tip" block, so the tip is built without a line and that is not an error.
    EXPECT_EQ(tip->GetStatic(), nullptr);
    ovu_Static *line = new ovu_Static(1, &err, 5, 0, 0, 30, 10, "mine", 0);
    // A line set from outside stays the caller's, so deleting the tip must leave it usable.
    tip->SetStatic(line);
    delete tip;
    EXPECT_STREQ(line->GetText(), "mine");  // still alive, not owned
    delete line;
}

// ---- state pictures --------------------------------------------------------------------

class ControlPictureTest : public ControlsFixture {
protected:
    // Writes a bitmap of one colour into the temporary directory and returns what write gives
    // back, which the test passes to SetImage as the file name.
    std::string Picture(const char *name, test_images::Rgb color, int w = 4, int h = 2)
    {
        std::vector<std::vector<test_images::Rgb>> rows(h, std::vector<test_images::Rgb>(w, color));
        return dir.write(name, test_images::Bmp24(w, h, rows));
    }
    Temp_Dir dir;
};

TEST_F(ControlPictureTest, StateChoiceFallsBackToStateZeroAndDrawsThePicture)
{
    std::string red = Picture("r.bmp", {255, 0, 0});
    std::string green = Picture("g.bmp", {0, 255, 0});
    OVU_ERRCODE err = -99;
    ovu_Window window(&err, 1, 0, 0, 20, 20, 16, 0);
    Paint_Control c(2, 1, 1, 4, 2);
    window.AddControl(&c);
    window.Draw(nullptr, 0, 0);
    c.SetImage(const_cast<char *>(red.c_str()), 0, OVU_IMAGEBASE_SUBSTATE_NORMAL);
    // The control's own rectangle in window coordinates: it starts at (1, 1) and is 4 by 2, so
    // right and bottom are exclusive.
    tagRECT r = {1, 1, 5, 3};
    // State 3 has no pictures: state 0's normal picture is used.
    EXPECT_EQ(c.DrawThisStateImage(3, window.TheSurface(), &r, nullptr), OVU_ERRCODE_SUCCESS);
    // Surface colours hold red in the low byte, so the red picture reads as 0x0000FF.
    EXPECT_TRUE(IsColor(window.TheSurface(), 1, 1, 0x0000FF));
    // Active with an active picture: that one.
    c.SetImage(const_cast<char *>(green.c_str()), 0, OVU_IMAGEBASE_SUBSTATE_ACTIVE);
    // With nobody seeing the mouse, the move below counts as an entry and makes c active.
    ovu_Region::SetWhichSeesMouse(nullptr, 1);
    ovu_MouseEvent e = Mouse(2, 2, false, 0);
    c.MouseMoveOver(&e);
    EXPECT_EQ(c.DrawThisStateImage(0, window.TheSurface(), &r, nullptr), OVU_ERRCODE_SUCCESS);
    EXPECT_TRUE(IsColor(window.TheSurface(), 1, 1, 0x00FF00));
    // Both objects are locals and c is destroyed first, so it is removed while the window can
    // still reach it.
    window.RemoveControl(c.Id());
}

}  // namespace
