/*
 * Checks a window alone and inside the UI: when its main, mixing and alpha surfaces exist, how its
 * mode flags affect each other, how dirty rectangles are clipped, and how it answers dragging and
 * clicks. Setting or clearing a see-through flag can also make or drop surfaces. Tests of routed
 * input add the window to the UI and use Send, while two call the drop handler directly. A window
 * obtained from CreateDragDropWindow goes back through DestroyDragDropWindow on the same launch
 * pad.
 */
#include "common/core/ovu_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/core/ovu_dirtylist.h"
#include "common/core/ovu_dragdropwindow.h"
#include "tests/common/controls_fixture.h"

namespace {

class WindowTest : public ControlsFixture {
protected:
    // The fixture keeps the window until the UI has let go of it.
    ovu_Window *Make(unsigned long id, long x, long y, long w, long h, OVU_WINDOW_TYPE type = 0)
    {
        // The starting value is not the success code, so the check passes only if the constructor
        // stores its result.
        OVU_ERRCODE err = -99;
        windows.emplace_back(new ovu_Window(&err, id, x, y, w, h, 0, type));
        EXPECT_EQ(err, OVU_ERRCODE_SUCCESS);
        return windows.back().get();
    }
    void TearDown() override
    {
        while (ui->NumChildren() > 0)
            ui->RemoveChild(ui->GetChildByIndex(0)->Id());
        windows.clear();
        ControlsFixture::TearDown();
    }
    std::vector<std::unique_ptr<ovu_Window>> windows;
};

TEST_F(WindowTest, SurfacesAreMadeOnDemandAtThePrimaryDepth)
{
    auto w = Make(1, 0, 0, 30, 20);
    EXPECT_EQ(w->Bpp(), 16);
    EXPECT_EQ(w->TheSurface(), nullptr);
    // The window has no main surface yet and no see-through flag, and both requests for a
    // companion surface are refused.
    EXPECT_EQ(w->CreateAlphaSurface(), OVU_ERRCODE_BADARGUMENT);
    EXPECT_EQ(w->CreateMixingSurface(), OVU_ERRCODE_BADARGUMENT);
    w->Draw(nullptr, 0, 0);
    ASSERT_NE(w->TheSurface(), nullptr);
    EXPECT_EQ(w->MixingSurface(), nullptr);  // opaque
    EXPECT_EQ(w->GrabRegion()->Width(), 30);
}

TEST_F(WindowTest, ResizingBeyondTheSurfaceRemakesAllThreeSmallerKeepsThem)
{
    auto w = Make(1, 0, 0, 30, 20);
    // Turning alpha on makes the three surfaces at once, without waiting for a Draw.
    w->SetAlpha(1, 0);
    ovu_Surface *surface = w->TheSurface();
    ASSERT_NE(surface, nullptr);
    ASSERT_NE(w->MixingSurface(), nullptr);
    ASSERT_NE(w->AlphaSurface(), nullptr);
    w->Resize(10, 10);
    EXPECT_EQ(w->TheSurface(), surface);
    EXPECT_EQ(w->TheSurface()->Width(), 30);
    // The surface is 30 by 20 and was kept for 10 by 10, which fits inside it. Height 25 exceeds
    // 20, and one dimension is enough to have the set remade although the width of 10 would still
    // fit.
    w->Resize(10, 25);
    ASSERT_NE(w->TheSurface(), nullptr);
    EXPECT_EQ(w->TheSurface()->Height(), 25);
    EXPECT_EQ(w->MixingSurface()->Height(), 25);
    EXPECT_EQ(w->AlphaSurface()->Height(), 25);
}

TEST_F(WindowTest, DynamicWindowFreesItsSurfacesWhenHiddenAndRemakesThemWhenShown)
{
    auto w = Make(1, 0, 0, 30, 20);
    w->SetTranslucent(1, 0);
    w->SetAlpha(1, 0);
    w->SetDynamic(1);
    ui->AddChild(w);
    ASSERT_NE(w->TheSurface(), nullptr);
    // Hiding frees the pixels but not the flags, which is how Show knows to bring back the mixing
    // and alpha surfaces as well.
    w->Hide();
    EXPECT_EQ(w->TheSurface(), nullptr);
    EXPECT_EQ(w->MixingSurface(), nullptr);
    EXPECT_EQ(w->AlphaSurface(), nullptr);
    w->Show();
    EXPECT_NE(w->TheSurface(), nullptr);
    EXPECT_NE(w->MixingSurface(), nullptr);
    EXPECT_NE(w->AlphaSurface(), nullptr);
    EXPECT_TRUE(w->IsTranslucent());
    EXPECT_FALSE(w->IsOpaque());
}

TEST_F(WindowTest, SeeThroughOffMakesItOpaqueAndDropsTheMixingSurface)
{
    auto w = Make(1, 0, 0, 30, 20);
    uint32_t before = w->SetTransparent(1, 1);
    EXPECT_EQ(before & ovu_Window::OVU_WINDOW_TRANSPARENT, 0u);
    EXPECT_TRUE(w->AreControlsOpaque());
    ASSERT_NE(w->MixingSurface(), nullptr);
    w->SetTranslucent(1, 0);
    // The mixing surface serves both flags. Clearing transparency keeps it because the window is
    // still translucent, and clearing the second flag drops it.
    w->SetTransparent(0, 0);
    EXPECT_NE(w->MixingSurface(), nullptr);  // still translucent
    w->SetTranslucent(0, 0);
    EXPECT_EQ(w->MixingSurface(), nullptr);
    EXPECT_TRUE(w->IsOpaque());
}

TEST_F(WindowTest, StrongAndWeakModalityExcludeEachOther)
{
    auto w = Make(1, 0, 0, 30, 20);
    w->SetStronglyModal(1);
    EXPECT_TRUE(w->IsStronglyModal());
    w->SetWeaklyModal(1);
    EXPECT_FALSE(w->IsStronglyModal());
    EXPECT_TRUE(w->IsWeaklyModal());
    // The setter returns the flags as they were before the call, so the weak bit is still set in
    // the result although the window has just lost it.
    uint32_t before = w->SetStronglyModal(1);
    EXPECT_NE(before & ovu_Window::OVU_WINDOW_WEAKLYMODAL, 0u);
    EXPECT_FALSE(w->IsWeaklyModal());
    EXPECT_TRUE(w->IsModal());
    w->SetStronglyModal(0);
    EXPECT_FALSE(w->IsModal());
}

TEST_F(WindowTest, DirtyRectanglesAreClippedToTheWindow)
{
    auto w = Make(1, 0, 0, 30, 20);
    // Clipped to the 30 by 20 window this becomes 0, 0, 10, 10. The next rectangle starts at 40,
    // past the right edge, so nothing of it is stored and the count stays 1.
    w->AddDirtyRect(-5, -5, 10, 10);
    w->AddDirtyRect(40, 0, 50, 10);  // outside: nothing left
    ASSERT_EQ(w->GetDirtyList()->GetCount(), 1u);
    tagRECT r = *w->GetDirtyList()->GetHead()->element;
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 10);
    // A null rectangle means the whole window, and it takes the place of the smaller one instead
    // of joining it in the list.
    w->Invalidate(nullptr);
    ASSERT_EQ(w->GetDirtyList()->GetCount(), 1u);
    EXPECT_EQ(w->GetDirtyList()->GetHead()->element->right, 30);
}

TEST_F(WindowTest, LayoutColourKeyNeedsAllThreeIntegers)
{
    struct Case {
        const char *name;
        bool blueIsInt;
        unsigned long key;
    } cases[] = {{"keyed", true, 0}, {"black", false, 0}};
    for (const Case &c : cases) {
        ldl_datablock *b = Block(c.name);
        b->AddAttribute("widthpix", 20);
        b->AddAttribute("heightpix", 10);
        b->AddAttribute("chromared", 255);
        b->AddAttribute("chromagreen", 0);
        // The argument type picks the attribute type. The string "255" has the same digits but is
        // no integer, so the window ignores the colour key and its surfaces keep key 0.
        if (c.blueIsInt)
            b->AddAttribute("chromablue", 255);
        else
            b->AddAttribute("chromablue", "255");
        // Transparency gives the window a mixing surface, which the last check of the loop reads.
        b->AddAttribute("transparent", true);
        b->AddAttribute("draggable", true);
        OVU_ERRCODE err = -99;
        std::unique_ptr<ovu_Window> w(new ovu_Window(&err, 7, const_cast<char *>(c.name), 0, 0));
        ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
        EXPECT_TRUE(w->IsTransparent());
        EXPECT_TRUE(w->IsDraggable());
        unsigned long magenta = 0;
        // The key is stored as a packed pixel, so the expected magenta has to go through the same
        // surface's format before the two can be compared.
        w->TheSurface()->PackColor(255, 0, 255, &magenta);
        if (c.blueIsInt)
            EXPECT_EQ(w->TheSurface()->GetChromaKey(), magenta) << c.name;
        else
            EXPECT_EQ(w->TheSurface()->GetChromaKey(), 0u) << c.name;
        EXPECT_EQ(w->MixingSurface()->GetChromaKey(), w->TheSurface()->GetChromaKey());
    }
    OVU_ERRCODE err = -99;
    char missing[] = "missing";
    // An unknown layout block is reported through err. The object exists all the same and is
    // destroyed here, so the destructor must cope with a window that was not set up.
    std::unique_ptr<ovu_Window> w(new ovu_Window(&err, 8, missing, 0, 0));
    EXPECT_EQ(err, OVU_ERRCODE_REFUSED);
}

TEST_F(WindowTest, DragMovesTheWindowAndADropOutsideEndsIt)
{
    auto w = Make(1, 100, 100, 50, 40, 1);
    w->SetDraggable(1);
    w->GrabRegion()->Resize(50, 10);  // a title bar
    ui->AddChild(w);
    // The state with the button up comes first, so that the next one is a change from up to down
    // and counts as a press.
    Send(110, 105, false, 0);
    Send(110, 105, true, 10);  // grab in the title bar
    EXPECT_TRUE(w->IsDragging());
    // The grab at 110, 105 was 10, 5 from the window's corner, and that offset is kept: 130 - 10
    // and 125 - 5 give 120, 120.
    Send(130, 125, true, 20);
    EXPECT_EQ(w->X(), 120);
    EXPECT_EQ(w->Y(), 120);
    // The pointer has jumped well outside the window, now at 120 to 170, yet the window still gets
    // the event because it is being dragged. Its new left edge is 400 - 10 = 390.
    EXPECT_EQ(Send(400, 400, true, 30), OVU_ERRCODE_TAKEN);
    EXPECT_EQ(w->X(), 390);
    EXPECT_EQ(Send(400, 400, false, 40), OVU_ERRCODE_HANDLED);  // released inside the moved window
    EXPECT_FALSE(w->IsDragging());
}

TEST_F(WindowTest, GrabOutsideTheGrabRegionRaisesButDoesNotDrag)
{
    auto back = Make(1, 100, 100, 50, 40, 1);
    auto front = Make(2, 0, 0, 640, 90, 1);
    back->SetDraggable(1);
    back->GrabRegion()->Resize(50, 10);
    ui->AddChild(back);
    ui->AddChild(front);
    ASSERT_EQ(ui->TopWindow(), front);
    Send(110, 130, false, 0);
    // The point is 30 pixels below the window's top and the grab region is 10 high, so no drag
    // begins. The press still brings the window ahead of the other one of its type.
    Send(110, 130, true, 10);
    EXPECT_FALSE(back->IsDragging());
    EXPECT_EQ(ui->TopWindow(), back);
}

TEST_F(WindowTest, DragEndingOutsideTheWindowStopsAndIsHandled)
{
    auto w = Make(1, 100, 100, 50, 40, 1);
    w->SetDraggable(1);
    ui->AddChild(w);
    Send(110, 105, false, 0);
    Send(110, 105, true, 10);
    ASSERT_TRUE(w->IsDragging());
    // Passed to the handler directly, as a release at a point outside the window, so routing plays
    // no part in this check.
    ovu_MouseEvent e = Mouse(0, 0, false, 20);
    w->MouseLDropOutside(&e);
    EXPECT_FALSE(w->IsDragging());
}

TEST_F(WindowTest, WeaklyModalWindowClosesOnAClickOutside)
{
    auto w = Make(1, 100, 100, 50, 40);
    w->SetWeaklyModal(1);
    ui->AddChild(w);
    Send(10, 10, false, 0);
    // The press at 10, 10 misses the window at 100 to 150, and that takes it out of the UI. The
    // window object itself stays alive in the fixture's vector.
    EXPECT_EQ(Send(10, 10, true, 10), OVU_ERRCODE_HANDLED);
    EXPECT_EQ(ui->GetWindow(1), nullptr);
}

TEST_F(WindowTest, StronglyModalWindowKeepsTheMouseFromWindowsBelow)
{
    auto below = Make(1, 0, 0, 640, 480);
    auto modal = Make(2, 100, 100, 50, 40);
    modal->SetStronglyModal(1);
    Paint_Control *c = new Paint_Control(5, 10, 10, 50, 50);
    below->AddControl(c);
    ui->AddChild(below);
    ui->AddChild(modal);
    // The point lies on the control, which covers 10 to 60, and outside the modal window. The
    // modal window in front claims the mouse anyway, so the control does not light up.
    Send(20, 20, false, 0);
    Send(21, 20, false, 10);
    EXPECT_FALSE(c->IsActive());
    EXPECT_EQ(ovu_Region::GetWhichSeesMouse(), modal);
    below->RemoveControl(c->Id());
    delete c;
}

TEST_F(WindowTest, RemovingAControlClearsItsWindowAndFocus)
{
    auto w = Make(1, 0, 0, 30, 20);
    Paint_Control c(5, 0, 0, 5, 5);
    w->AddControl(&c);
    c.SetKeyboardFocus();
    // Focus is static state of ovu_Control, so if it were not cleared here it would go on pointing
    // at a control that dies with this test.
    w->RemoveControl(5);
    EXPECT_EQ(c.GetParentWindow(), nullptr);
    EXPECT_EQ(c.GetParent(), nullptr);
    EXPECT_EQ(ovu_Control::GetKeyboardFocus(), nullptr);
    EXPECT_EQ(w->NumChildren(), 0);
}

// ---- drag and drop ----------------------------------------------------------------

TEST_F(WindowTest, DragDropWindowPicturesAHiddenItemAndLeavesItHidden)
{
    auto w = Make(1, 0, 0, 100, 100);
    Paint_Control item(5, 30, 40, 10, 6);
    w->AddControl(&item);
    item.Hide();
    OVU_ERRCODE err = -99;
    ovu_DragDropWindow drag(&err, &item, w, 200, 200, 10, 6);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(drag.Type(), OVU_WINDOW_TYPE_DRAGDROP);
    EXPECT_TRUE(drag.IsTransparent());
    EXPECT_TRUE(drag.IsDynamic());
    EXPECT_EQ(drag.GrabRegion()->Width(), 10);
    drag.Draw(nullptr, 0, 0);
    ASSERT_NE(drag.TheSurface(), nullptr);
    // The item sits at 30, 40 in its own window but is drawn at the origin of the drag window.
    // Point 9, 5 is the last pixel of the 10 by 6 picture.
    EXPECT_TRUE(IsColor(drag.TheSurface(), 0, 0, kNormalColor));
    EXPECT_TRUE(IsColor(drag.TheSurface(), 9, 5, kNormalColor));
    EXPECT_TRUE(item.IsHidden());
    EXPECT_EQ(drag.GetLaunchPad(), w);
    w->RemoveControl(5);
}

TEST_F(WindowTest, ReleasingOutsideTheDragWindowEndsTheDragAndFreesTheMouse)
{
    auto pad = Make(1, 0, 0, 100, 100);
    pad->EnableDragDrop(1);
    Paint_Control item(5, 0, 0, 10, 6);
    pad->AddControl(&item);
    ovu_DragDropWindow *drag = pad->CreateDragDropWindow(&item);
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(ui->GetWindow(drag->Id()), drag);
    drag->StartDragging(3, 3);
    EXPECT_TRUE(drag->IsDragging());
    EXPECT_EQ(ovu_Region::GetWhichSeesMouse(), drag);
    ovu_MouseEvent e = Mouse(300, 300, false, 0);
    // StartDragging made the drag window the one that sees the mouse. The drop has to undo that
    // too, or later mouse events would still go to it.
    drag->MouseLDropOutside(&e);
    EXPECT_FALSE(drag->IsDragging());
    EXPECT_EQ(ovu_Region::GetWhichSeesMouse(), nullptr);
    // The launch pad was not added to the UI, so removing the drag window leaves no children at
    // all.
    pad->DestroyDragDropWindow(drag);
    EXPECT_EQ(ui->NumChildren(), 0);
    pad->RemoveControl(5);

    auto plain = Make(2, 0, 0, 10, 10);
    EXPECT_EQ(plain->CreateDragDropWindow(&item), nullptr);  // not a launch pad
}

}  // namespace
