// Layout edit mode: picking regions with the right button, moving them and
// pulling their edges with the left, the information window, the frame on
// the screen, undo, and the geometry written back into the layout data.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/core/ovu_undo.h"
#include "common/widgets/ovu_static.h"
#include "tests/common/controls_fixture.h"
#include "tests/common/widgets_fixture.h"

namespace {

// Drives the root's layout edit mode with made-up mouse states and reads the outcome from the
// root, from the static edit state of ovu_Region and from the regions themselves. The fixture puts
// one button into a window at (300, 200), so the screen coordinates in the tests are the button's
// own plus that corner. A right press selects a region; left drags then move or resize it and can
// be undone. The layout fixture swaps in a window and a box built from data blocks, to check that
// edits reach the layout data as well.
const char kEmptyRect[] = "000, 000, 000, 000";

class EditModeTest : public ControlsFixture {
protected:
    // The button sits at (10, 10) in this window and measures 40 by 20, so it covers (310, 210,
    // 350, 230) on the screen. The tests spell these sums out, so moving the window means changing
    // their numbers too.
    static const long kWindowX = 300, kWindowY = 200;

    void SetUp() override
    {
        ControlsFixture::SetUp();
        // Starts at a value that is not success, so the check below passes only if the constructor
        // really stored its result.
        OVU_ERRCODE err = -99;
        window.reset(new ovu_Window(&err, 1, kWindowX, kWindowY, 200, 100, 16, OVU_WINDOW_TYPE_NORMAL));
        ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
        button.reset(new Paint_Control(2, 10, 10, 40, 20));
        window->AddControl(button.get());
        ui->AddChild(window.get());
        // The notice list is reached through a function and outlives a test; leftovers from an
        // earlier one would spoil the check that it is empty.
        Widget_Notices().clear();
        button->SetActionFuncAndCookie(Record_Notice, nullptr);
    }
    void TearDown() override
    {
        // The root is null here after the test that deletes it. That test has also reset the
        // window, so window->Id() must not be reached then.
        if (ui) {
            // The mode goes off while the window is still a child of the root and both regions
            // still exist.
            ui->SetEditMode(0);
            ui->RemoveChild(window->Id());
        }
        button.reset();
        window.reset();
        ControlsFixture::TearDown();
    }

    // Moves there, then a button goes down and up again; presses are a
    // second apart, so none is a double click.
    void Click(int x, int y, bool right)
    {
        // Puts the pointer on the spot with no button down, so the next state differs from this
        // one in the button alone.
        Send(x, y, false, Tick());
        // The third argument of Send is the left button and the last one the right, so exactly one
        // of them is down here.
        Send(x, y, !right, Tick(), right);
        Send(x, y, false, Tick());
    }
    void RightClick(int x, int y) { Click(x, y, true); }
    // A left drag from one screen point to another, released at the end.
    void Drag(int fromX, int fromY, int toX, int toY)
    {
        Send(fromX, fromY, false, Tick());
        Send(fromX, fromY, true, Tick());
        // The change comes from this state, with the button still held at the new point. The
        // release that follows is at the same point and so adds no further distance.
        Send(toX, toY, true, Tick());
        Send(toX, toY, false, Tick());
    }
    // Advances the clock before returning it, so the first state of a test is stamped 11000 and no
    // two states share a time.
    uint32_t Tick() { return time += 1000; }

    // A missing line gives a text that no test expects, so the comparison fails with a readable
    // message instead of a null pointer being followed.
    static std::string Line(ovu_Static *line) { return line ? line->GetText() : "<none>"; }
    static tagRECT Rect(long l, long t, long r, long b)
    {
        return {int32_t(l), int32_t(t), int32_t(r), int32_t(b)};
    }
    static bool Same(const tagRECT &a, const tagRECT &b)
    {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }

    // The fixture owns both objects; the window and the root are handed plain pointers. A test may
    // reset them early, since resetting an empty pointer again in TearDown does nothing.
    std::unique_ptr<ovu_Window> window;
    std::unique_ptr<Paint_Control> button;
    uint32_t time = 10000;
};

TEST_F(EditModeTest, TheInformationWindowComesAndGoesWithTheMode)
{
    // Counted beforehand, so the checks hold however many children the root already has.
    const long windows = ui->NumChildren();
    ASSERT_EQ(ui->SetEditMode(1), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(ui->GetEditMode(), 1);
    ovu_Window *dialog = ui->EditDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(ui->GetWindow(dialog->Id()), dialog);
    EXPECT_EQ(ui->NumChildren(), windows + 1);
    EXPECT_EQ(dialog->X(), 0);
    EXPECT_EQ(dialog->Y(), 0);
    EXPECT_EQ(dialog->Width(), 200);
    EXPECT_EQ(dialog->Height(), 82);
    EXPECT_EQ(dialog->Type(), 3u);
    EXPECT_TRUE(dialog->IsDraggable());
    EXPECT_EQ(dialog->NumChildren(), 3);
    EXPECT_EQ(Line(ui->EditStaticRect()), kEmptyRect);
    EXPECT_EQ(Line(ui->EditStaticScreenRect()), kEmptyRect);
    // With nothing selected the name line holds 52 blanks. A selected region without a layout name
    // shows a single blank instead, as the cycle test below expects.
    EXPECT_EQ(Line(ui->EditStaticName()), std::string(52, ' '));
    EXPECT_EQ(ui->EditStaticName()->Y(), 39);
    // A second switch on builds nothing more.
    EXPECT_EQ(ui->SetEditMode(1), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(ui->EditDialog(), dialog);
    EXPECT_EQ(ui->SetEditMode(0), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(ui->EditDialog(), nullptr);
    EXPECT_EQ(ui->EditStaticName(), nullptr);
    EXPECT_EQ(ui->NumChildren(), windows);
}

TEST_F(EditModeTest, RightClicksOnOneSpotCycleFromTheControlToItsWindow)
{
    ui->SetEditMode(1);
    // The first text is the rectangle relative to the parent, the second the one on the screen.
    // For the button they differ by the window's corner: 10 + 300 = 310 and 10 + 200 = 210. For
    // the window they are equal.
    struct Expect {
        ovu_Region *region;
        const char *rect;
        const char *screen;
    };
    const Expect cycle[] = {
        {button.get(), "10, 10, 50, 30", "310, 210, 350, 230"},
        {window.get(), "300, 200, 500, 300", "300, 200, 500, 300"},
        {button.get(), "10, 10, 50, 30", "310, 210, 350, 230"},
        {window.get(), "300, 200, 500, 300", "300, 200, 500, 300"},
    };
    for (const Expect &e : cycle) {
        RightClick(320, 215);
        EXPECT_EQ(ui->TheEditRegion(), e.region);
        EXPECT_EQ(Line(ui->EditStaticRect()), e.rect);
        EXPECT_EQ(Line(ui->EditStaticScreenRect()), e.screen);
        EXPECT_EQ(Line(ui->EditStaticName()), " ");
        // Stays on the button even in the rounds where the window is selected: it marks the child
        // under the pointer where the cycle starts, not the current selection.
        EXPECT_EQ(ovu_Region::EditChild(), button.get());
    }
    // A right press away from every window drops the selection.
    RightClick(600, 450);
    EXPECT_EQ(ui->TheEditRegion(), nullptr);
    EXPECT_EQ(ovu_Region::EditChild(), nullptr);
    EXPECT_EQ(Line(ui->EditStaticRect()), kEmptyRect);
    EXPECT_TRUE(Same(ui->TheEditRect(), Rect(0, 0, 0, 0)));
}

// A right press on another control starts the selection afresh there.
TEST_F(EditModeTest, AClickOnAnotherControlSelectsIt)
{
    // Covers (400, 250, 440, 270) on the screen, clear of the first button, so the click at (410,
    // 255) can hit nothing else inside the window.
    Paint_Control other(3, 100, 50, 40, 20);
    window->AddControl(&other);
    ui->SetEditMode(1);
    RightClick(320, 215);
    ASSERT_EQ(ui->TheEditRegion(), button.get());
    RightClick(410, 255);
    EXPECT_EQ(ui->TheEditRegion(), &other);
    EXPECT_EQ(ovu_Region::EditChild(), &other);
    // The count is that of a first click, so the next press on the same spot goes on to the
    // window.
    EXPECT_EQ(ovu_Region::EditSelectionCount(), 1);
    RightClick(410, 255);
    EXPECT_EQ(ui->TheEditRegion(), window.get());
    // The control is a local and dies before the fixture's window, so it has to be taken out of
    // the window first.
    window->RemoveControl(other.Id());
}

TEST_F(EditModeTest, TheScreenRectangleCoversEveryDescendant)
{
    // Its position counts from the button: 310 + 30 = 340 and 210 + 15 = 225, so it spans (340,
    // 225, 380, 245). Joined with the button's (310, 210, 350, 230) that gives (310, 210, 380,
    // 245).
    Paint_Control inner(3, 30, 15, 40, 20);  // reaches out of the button
    button->AddSubControl(&inner);
    ui->SetEditMode(1);
    RightClick(315, 215);  // on the button, beside the inner control
    ASSERT_EQ(ui->TheEditRegion(), button.get());
    EXPECT_TRUE(Same(ui->TheEditRect(), Rect(310, 210, 380, 245)));
    button->RemoveSubControl(inner.Id());
}

// A left press at a screen point and the drag flags it should set; two flags together stand for a
// corner, zero for a press that grabs nothing.
struct GrabCase {
    int x, y;
    uint32_t mode;
};

class EditGrabTest : public EditModeTest, public ::testing::WithParamInterface<GrabCase> {};

// The button's frame is (310, 210, 350, 230).
TEST_P(EditGrabTest, WhereTheGrabLandsDecidesWhatTheDragChanges)
{
    ui->SetEditMode(1);
    RightClick(320, 215);
    ASSERT_EQ(ui->TheEditRegion(), button.get());
    const GrabCase &c = GetParam();
    Send(c.x, c.y, false, Tick());
    Send(c.x, c.y, true, Tick());
    // The mode and the grab point are set by the press itself, before any movement, and the
    // release clears the mode again.
    EXPECT_EQ(button->EditDragMode(), c.mode);
    EXPECT_EQ(button->EditGrabPoint().x, c.x);
    EXPECT_EQ(button->EditGrabPoint().y, c.y);
    Send(c.x, c.y, false, Tick());
    EXPECT_EQ(button->EditDragMode(), 0u);
}

// On the left the edge zone is columns 311 to 313, and 314 already moves the region. The frame's
// outermost column 310 and row 210 grab nothing, whereas the last row inside the bottom, 229,
// still counts as the bottom edge.
INSTANTIATE_TEST_SUITE_P(
    Zones, EditGrabTest,
    ::testing::Values(GrabCase{311, 211, ovu_Region::OVU_EDITDRAG_LEFT | ovu_Region::OVU_EDITDRAG_TOP},
                      GrabCase{313, 220, ovu_Region::OVU_EDITDRAG_LEFT},
                      GrabCase{348, 228, ovu_Region::OVU_EDITDRAG_RIGHT | ovu_Region::OVU_EDITDRAG_BOTTOM},
                      GrabCase{330, 229, ovu_Region::OVU_EDITDRAG_BOTTOM},
                      GrabCase{314, 220, ovu_Region::OVU_EDITDRAG_MOVE},
                      GrabCase{330, 220, ovu_Region::OVU_EDITDRAG_MOVE},
                      GrabCase{310, 220, 0u},    // the frame's outermost column
                      GrabCase{330, 210, 0u}));  // and its outermost row

TEST_F(EditModeTest, MovesAreUndoneNewestFirst)
{
    ui->SetEditMode(1);
    RightClick(320, 215);
    // Moves by (10, 5), taking the button from (10, 10) to (20, 15) and its screen rectangle to
    // (320, 215, 360, 235). The next drag starts at (345, 225), well inside the moved frame, so it
    // moves again rather than pulling an edge.
    Drag(330, 220, 340, 225);
    EXPECT_EQ(button->X(), 20);
    EXPECT_EQ(button->Y(), 15);
    EXPECT_EQ(Line(ui->EditStaticScreenRect()), "320, 215, 360, 235");
    Drag(345, 225, 345, 235);
    EXPECT_EQ(button->X(), 20);
    EXPECT_EQ(button->Y(), 25);
    ASSERT_NE(ovu_Region::UndoList(), nullptr);
    // One entry for each finished drag. Undo takes the newest first, so the position goes back
    // from (20, 25) through (20, 15) to (10, 10).
    EXPECT_EQ(ovu_Region::UndoList()->GetCount(), 2u);

    EXPECT_EQ(ovu_Region::UndoEdit(), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(button->X(), 20);
    EXPECT_EQ(button->Y(), 15);
    EXPECT_EQ(ui->TheEditRegion(), button.get());
    EXPECT_EQ(ovu_Region::UndoEdit(), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(button->X(), 10);
    EXPECT_EQ(button->Y(), 10);
    // Taking back the last entry removes the list itself, so an empty history shows as null and
    // not as a list with a count of zero.
    EXPECT_EQ(ovu_Region::UndoList(), nullptr);
    EXPECT_EQ(ovu_Region::UndoEdit(), OVU_ERRCODE_SUCCESS);  // nothing left
}

TEST_F(EditModeTest, AnEdgeIsNotPulledCloserThanEightPixels)
{
    ui->SetEditMode(1);
    RightClick(320, 215);
    Send(311, 220, false, Tick());
    Send(311, 220, true, Tick());
    ASSERT_EQ(button->EditDragMode(), uint32_t(ovu_Region::OVU_EDITDRAG_LEFT));
    // The pull is 344 - 311 = 33 pixels, and 40 - 33 = 7 is below the limit. The step is refused
    // as a whole, and the grab point stays at 311 so that the next distance is still measured from
    // there.
    Send(344, 220, true, Tick());  // would leave 7 pixels
    EXPECT_EQ(button->X(), 10);
    EXPECT_EQ(button->Width(), 40);
    EXPECT_EQ(button->EditGrabPoint().x, 311);
    // Now 343 - 311 = 32, so the left edge goes from 10 to 42 and the width from 40 to 8. The
    // accepted step also carries the grab point along to 343.
    Send(343, 220, true, Tick());  // leaves 8
    EXPECT_EQ(button->X(), 42);
    EXPECT_EQ(button->Width(), 8);
    EXPECT_EQ(button->EditGrabPoint().x, 343);
    Send(343, 220, false, Tick());
    // Undo takes back both the move and the resize of the pulled edge.
    ovu_Region::UndoEdit();
    EXPECT_EQ(button->X(), 10);
    EXPECT_EQ(button->Width(), 40);
}

TEST_F(EditModeTest, ControlsDoNotReactWhileTheModeIsOn)
{
    ui->SetEditMode(1);
    // A plain left click on the button, which must neither press it nor send a notice. The same
    // click after the mode is off is counted, which shows that the spot does hit the button.
    Click(320, 215, false);
    EXPECT_EQ(button->clicks, 0);
    EXPECT_FALSE(button->IsDown());
    EXPECT_TRUE(Widget_Notices().empty());
    ui->SetEditMode(0);
    Click(320, 215, false);
    EXPECT_EQ(button->clicks, 1);
}

TEST_F(EditModeTest, TheSelectionFrameIsDrawnOntoTheScreen)
{
    ui->SetEditMode(1);
    RightClick(320, 215);
    ui->Draw();
    ovu_Surface *screen = ui->Primary();
    struct Pixel {
        long x, y;
        unsigned int color;
    };
    // The frame is three pixels deep, black, white and black from the outside in, and lies within
    // the region's rectangle. The fourth pixel on each side has the button's own colour again.
    // Right and bottom are exclusive, so their outermost pixels are at 349 and 229.
    const Pixel expected[] = {
        {310, 220, 0x000000}, {311, 220, 0xFFFFFF}, {312, 220, 0x000000}, {313, 220, kNormalColor},
        {330, 210, 0x000000}, {330, 211, 0xFFFFFF}, {330, 212, 0x000000}, {330, 213, kNormalColor},
        {349, 220, 0x000000}, {348, 220, 0xFFFFFF}, {347, 220, 0x000000}, {346, 220, kNormalColor},
        {330, 229, 0x000000}, {330, 228, 0xFFFFFF}, {330, 227, 0x000000}, {330, 226, kNormalColor},
        {310, 210, 0x000000}, {311, 211, 0xFFFFFF}, {309, 220, 0x000000},
    };
    for (const Pixel &p : expected)
        EXPECT_TRUE(IsColorOn(screen, p.x, p.y, p.color)) << p.x << "," << p.y;
    // Leaving the mode has the selection redrawn with the next mouse state.
    ui->SetEditMode(0);
    Send(321, 215, false, Tick());
    ui->Draw();
    EXPECT_TRUE(IsColorOn(screen, 310, 220, button->StateColor()));
    EXPECT_TRUE(IsColorOn(screen, 311, 220, button->StateColor()));
}

TEST_F(EditModeTest, ARegionThatGoesAwayIsForgotten)
{
    ui->SetEditMode(1);
    RightClick(320, 215);
    // Leaves an undo entry that refers to the button, so its removal has something to clean up
    // besides the selection.
    Drag(330, 220, 335, 220);
    ASSERT_NE(ovu_Region::UndoList(), nullptr);
    window->RemoveControl(button->Id());
    button.reset();
    EXPECT_EQ(ui->TheEditRegion(), nullptr);
    EXPECT_EQ(ovu_Region::EditChild(), nullptr);
    EXPECT_EQ(ovu_Region::UndoList(), nullptr);
    EXPECT_EQ(ovu_Region::UndoEdit(), OVU_ERRCODE_SUCCESS);
    ui->Draw();
    // The spot that used to hit the button now has only the window beneath it, so the first press
    // selects the window straight away.
    RightClick(320, 215);
    EXPECT_EQ(ui->TheEditRegion(), window.get());
}

TEST_F(EditModeTest, TheRootLeavesTheModeWhenItGoes)
{
    ui->SetEditMode(1);
    RightClick(320, 215);
    Drag(330, 220, 335, 220);
    // Window and button are taken apart and destroyed before the root, so the root is deleted with
    // the mode on but without the test's own regions in it.
    ui->RemoveChild(window->Id());
    window->RemoveControl(button->Id());
    button.reset();
    window.reset();
    // Still in the mode: the sanitizer's leak check sees what it left behind.
    delete ui;
    // Tells TearDown to skip its steps on the root.
    ui = nullptr;
    EXPECT_EQ(g_ui, nullptr);
    EXPECT_EQ(ovu_Region::UndoList(), nullptr);
    EXPECT_EQ(ovu_Region::EditChild(), nullptr);
}

// A window and a box inside it, both made from layout blocks.
class EditLayoutTest : public EditModeTest {
protected:
    // Builds the base fixture first and then swaps its window for one read from layout blocks with
    // the same numbers. The screen positions therefore stay those of the button tests.
    void SetUp() override
    {
        EditModeTest::SetUp();
        ldl_datablock *w = Block("edwin");
        w->AddAttribute("xpix", int32_t(300));
        w->AddAttribute("ypix", int32_t(200));
        w->AddAttribute("widthpix", int32_t(200));
        w->AddAttribute("heightpix", int32_t(100));
        ldl_datablock *b = Block("edwin.box");
        b->AddAttribute("xpix", int32_t(10));
        b->AddAttribute("ypix", int32_t(10));
        b->AddAttribute("widthpix", int32_t(40));
        b->AddAttribute("heightpix", int32_t(20));
        box = b;
        // Both windows would cover the same place on the screen, so the plain one has to go for
        // the clicks to reach the box.
        ui->RemoveChild(window->Id());
        OVU_ERRCODE err = -99;
        laidOut.reset(new ovu_Window(&err, 5, const_cast<char *>("edwin"), 16, OVU_WINDOW_TYPE_NORMAL));
        ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
        region.reset(new ovu_Region(&err, 6, const_cast<char *>("edwin.box")));
        ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
        laidOut->AddChild(region.get());
        ui->AddChild(laidOut.get());
        ui->SetEditMode(1);
        RightClick(315, 215);
        ASSERT_EQ(ui->TheEditRegion(), region.get());
    }
    // Undoes SetUp in reverse. The plain window is put back under the root at the end because the
    // base TearDown removes it from there.
    void TearDown() override
    {
        ui->SetEditMode(0);
        ui->RemoveChild(laidOut->Id());
        laidOut->RemoveChild(region->Id());
        region.reset();
        laidOut.reset();
        ui->AddChild(window.get());
        EditModeTest::TearDown();
    }

    // Points at the box's data block, which the tests read to see what an edit wrote back; the
    // fixture does not free it.
    ldl_datablock *box = nullptr;
    std::unique_ptr<ovu_Window> laidOut;
    std::unique_ptr<ovu_Region> region;
};

TEST_F(EditLayoutTest, TheNameLineShowsTheLayoutName)
{
    EXPECT_EQ(Line(ui->EditStaticName()), "edwin. box");
}

TEST_F(EditLayoutTest, AMoveIsWrittenBackAndUndoneInTheLayoutData)
{
    // Moves by (5, 8), so the block must change from (10, 10) to (15, 18) and keep its width. Undo
    // has to restore the block along with the region.
    Drag(330, 220, 335, 228);
    EXPECT_EQ(region->X(), 15);
    EXPECT_EQ(box->GetInt("xpix"), 15);
    EXPECT_EQ(box->GetInt("ypix"), 18);
    EXPECT_EQ(box->GetInt("widthpix"), 40);
    ovu_Region::UndoEdit();
    EXPECT_EQ(region->X(), 10);
    EXPECT_EQ(box->GetInt("xpix"), 10);
    EXPECT_EQ(box->GetInt("ypix"), 10);
}

TEST_F(EditLayoutTest, APulledLeftEdgeWritesPositionAndSize)
{
    // Pulls the left edge 10 pixels inward: the position rises to 20 and the width falls to 30, so
    // the right edge stays at 50.
    Drag(311, 220, 321, 220);
    EXPECT_EQ(region->X(), 20);
    EXPECT_EQ(region->Width(), 30);
    EXPECT_EQ(box->GetInt("xpix"), 20);
    EXPECT_EQ(box->GetInt("widthpix"), 30);
    EXPECT_EQ(box->GetInt("heightpix"), 20);
}

TEST_F(EditLayoutTest, KeyboardStyleChangesMoveAndResizeTheSelection)
{
    // The four numbers are added to the edges, not to position and size. Left 10 - 2 = 8 and right
    // 50 + 5 = 55 give a width of 47; top and bottom both shift by 3, so the height stays 20.
    ovu_Region::EditModeModifyRegion(Rect(-2, 3, 5, 3));
    EXPECT_EQ(region->X(), 8);
    EXPECT_EQ(region->Y(), 13);
    EXPECT_EQ(region->Width(), 47);
    EXPECT_EQ(region->Height(), 20);
    EXPECT_EQ(box->GetInt("xpix"), 8);
    EXPECT_EQ(box->GetInt("widthpix"), 47);
    EXPECT_EQ(Line(ui->EditStaticRect()), "8, 13, 55, 33");
}

}  // namespace
