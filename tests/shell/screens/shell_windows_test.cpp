/*
 * Checks the shell's windows by what they leave behind: key-coloured pixels, hidden state,
 * position and size. Animation advances one step per call of Idle, so the tests call it by hand
 * and can name the exact value after each step. The sliding and collapsing windows leave the ui by
 * themselves when they finish, which the tests see by looking up their id, but the tests still
 * delete the windows.
 */
#include <gtest/gtest.h>

#include "shell/screens/mt7_slidewindow.h"
#include "shell/screens/mt7_window.h"
#include "tests/shell/widget_fixture.h"

namespace shell_windows_test {

namespace {

// The slide's ddxpix is what its speed gains per step; the fold starts at speeds dwpix and dhpix
// and slows by ddwpix and ddhpix.
const char kLayout[] =
    "glass {\n int xpix 300\n int ypix 200\n int widthpix 40\n int heightpix 20\n"
    " bool transparent TRUE\n}\n"
    "popup {\n int xpix 300\n int ypix 200\n int widthpix 40\n int heightpix 20\n"
    "}\n"
    "slide {\n int xpix 0\n int ypix 300\n int widthpix 40\n int heightpix 20\n"
    " int finalxpix 90\n int finalypix 300\n int ddxpix 10\n}\n"
    "fold {\n int xpix 400\n int ypix 300\n int widthpix 100\n int heightpix 50\n"
    " int dwpix 20\n int dhpix 10\n int ddwpix 5\n int ddhpix 2\n}\n";

class ShellWindowsTest : public ShellWidgetFixture {
protected:
    void SetUp() override { StartWidgets(kLayout); }
    // Packs magenta in the surface's own pixel format, so the comparison does not depend on how
    // that format orders its bits.
    long Magenta(ovu_Window *w)
    {
        unsigned long key = 0;
        w->TheSurface()->PackColor(255, 0, 255, &key);
        long n = 0;
        for (long y = 0; y < w->Height(); ++y)
            for (long x = 0; x < w->Width(); ++x)
                n += Get16(w->TheSurface(), x, y) == key;
        return n;
    }
};

TEST_F(ShellWindowsTest, TransparentWindowClearsToTheKeyColourOnceUnlessAskedEveryDraw)
{
    OVU_ERRCODE err = -99;
    for (int every : {0, 1}) {
        mt7_Window w(&err, 50, Name("glass"), 16, 2, every);
        ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
        ASSERT_TRUE(w.IsTransparent());
        w.MakeSureSurfaceIsValid();
        w.DrawThis(nullptr, 0, 0, nullptr);
        EXPECT_EQ(Magenta(&w), 40 * 20);
        // Spoils one pixel: the second draw repairs it if the window clears on every draw (800),
        // and otherwise leaves 799.
        Set16(w.TheSurface(), 5, 5, 0);
        w.DrawThis(nullptr, 0, 0, nullptr);
        EXPECT_EQ(Magenta(&w), every ? 40 * 20 : 40 * 20 - 1) << every;
    }
}

TEST_F(ShellWindowsTest, WeaklyModalPopupHidesOnAPressOutsideWithEitherButton)
{
    OVU_ERRCODE err = -99;
    for (bool right : {false, true}) {
        auto *w = new mt7_popupWindow(&err, 60, Name("popup"), 16, 4, 1);
        ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
        // Set before the window is shown; this is what lets a press outside close it.
        w->SetWeaklyModal(1);
        ui->AddChild(w);
        w->Show();
        ASSERT_FALSE(w->IsHidden());
        // A move with both buttons up, so the next event is a fresh press. The point lies outside
        // the popup, which starts at (300, 200).
        Mouse(-90, -40, false, false, clock + 100);   // screen (10, 10)
        Mouse(-90, -40, !right, right, clock + 100);
        EXPECT_TRUE(w->IsHidden()) << right;
        // Lets the button go, so the second round does not begin with it held.
        Mouse(-90, -40, false, false, clock + 100);
        // Taken out before the delete, so the ui keeps no pointer to a freed window.
        ui->RemoveChild(w->Id());
        delete w;
    }
}

TEST_F(ShellWindowsTest, SlideWindowAcceleratesAndSnapsToItsFinalPosition)
{
    OVU_ERRCODE err = -99;
    auto *w = new mt7_SlideWindow(&err, 70, Name("slide"), 16, 2);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    w->SlideIn();
    std::vector<long> xs;
    // The bound keeps an animation that never ends from hanging the test.
    for (int i = 0; i < 6 && w->IsAnimating(); ++i) {
        w->Idle();
        xs.push_back(w->X());
    }
    // The speed grows by 10 a step: 10, 30, 60, and then 100 would pass the goal and is cut to 90.
    // One further step at 90 ends the animation.
    EXPECT_EQ(xs, (std::vector<long>{10, 30, 60, 90, 90}));
    EXPECT_FALSE(w->IsAnimating());
    EXPECT_NE(ui->GetWindow(70), nullptr);   // added on the way in
    // Hide starts the way back; the window stays in the ui until that has run.
    w->Hide();
    for (int i = 0; i < 10 && w->IsAnimating(); ++i)
        w->Idle();
    EXPECT_EQ(w->X(), 0);
    EXPECT_EQ(ui->GetWindow(70), nullptr);   // removed at the end of the way out
    delete w;
}

TEST_F(ShellWindowsTest, CollapseWindowLosesHeightThenWidthAndComesBack)
{
    OVU_ERRCODE err = -99;
    auto *w = new mt7_CollapseWindow(&err, 80, Name("fold"), 16, 2);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    ui->AddChild(w);
    w->Collapse();
    std::vector<long> heights;
    for (int i = 0; i < 8; ++i) {
        w->Idle();
        heights.push_back(w->Height());
    }
    // The speed of 10 loses 2 before each step, giving 8, 6, 4 and 2, and then holds at 1 pixel so
    // that the window keeps shrinking: 50, 42, 36, 32, 30, 29.
    EXPECT_EQ(heights, (std::vector<long>{42, 36, 32, 30, 29, 28, 27, 26}));
    for (int i = 0; i < 200 && w->IsAnimating(); ++i)
        w->Idle();
    EXPECT_FALSE(w->IsAnimating());
    EXPECT_EQ(ui->GetWindow(80), nullptr);
    w->Expand();
    for (int i = 0; i < 200 && w->IsAnimating(); ++i)
        w->Idle();
    // Size and place must return exactly, with no rounding left over from the steps.
    EXPECT_EQ(w->Width(), 100);
    EXPECT_EQ(w->Height(), 50);
    EXPECT_EQ(w->X(), 400);
    EXPECT_EQ(w->Y(), 300);
    ui->RemoveChild(w->Id());
    delete w;
}

}  // namespace

}  // namespace shell_windows_test
