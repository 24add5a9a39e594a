/*
 * Checks the parts of ovu_Region that do not depend on the mouse: the child list, geometry, hidden
 * and enabled state, redraw flags, drawing order and layout blocks. The plain Region tests build
 * free-standing regions and often call Draw with a null surface just to clear the redraw flags, so
 * that a flag seen later must come from the call being tested. The layout tests run under
 * UiFixture, because named regions take their size and position from a block measured against the
 * root or another registered region. Two subclasses log their drawing and reset hooks to global
 * vectors, which a test clears before use. The last test creates its own ovu_UI objects and so
 * does without the fixture.
 */
#include "common/core/ovu_region.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/core/ovu_dimension.h"
#include "tests/common/ui_fixture.h"

namespace {

std::vector<unsigned long> g_drawOrder;

// A region that records its DrawThis calls and may refuse to draw children.
class DrawingRegion : public ovu_Region {
public:
    DrawingRegion(unsigned long id, long x, long y, long w, long h, OVU_ERRCODE drawResult = 0)
        : ovu_Region(&err, id, x, y, w, h), result(drawResult)
    {
    }
    OVU_ERRCODE DrawThis(ovu_Surface *, long, long, tagRECT *) override
    {
        g_drawOrder.push_back(Id());
        return result;
    }
    OVU_ERRCODE err = -99;
    OVU_ERRCODE result;
};

// Uses EXPECT rather than ASSERT because a fatal gtest assertion needs a function returning void.
// The caller owns the region; adding it to a parent hands over no ownership.
std::unique_ptr<ovu_Region> MakeRegion(unsigned long id, long x = 0, long y = 0, long w = 10, long h = 10)
{
    OVU_ERRCODE err = -99;
    std::unique_ptr<ovu_Region> r(new ovu_Region(&err, id, x, y, w, h));
    EXPECT_EQ(err, 0);
    return r;
}

TEST(Region, ExplicitConstructionSetsConstructionValues)
{
    auto r = MakeRegion(7, 3, 4, 5, 6);
    EXPECT_EQ(r->Id(), 7u);
    EXPECT_EQ(r->X(), 3);
    EXPECT_EQ(r->Height(), 6);
    EXPECT_EQ(r->GetDoubleClickTimeOut(), 200u);
    EXPECT_EQ(r->GetDrawMask(), 0xFFFFFFFFu);
    EXPECT_EQ(r->MouseReaction(), OVU_ERRCODE_UNHANDLED);
    EXPECT_EQ(r->NumChildren(), 0);
    ASSERT_NE(r->GetDim(), nullptr);
    EXPECT_EQ(r->GetDim()->GetParent(), nullptr);
}

TEST(Region, CreatingAndDestroyingLeavesTheObjectCount)
{
    // Compared with the count before, not with zero, so objects alive elsewhere do not matter.
    int32_t before = ovu_Base::m_baseRefCount;
    MakeRegion(1).reset();
    EXPECT_EQ(ovu_Base::m_baseRefCount, before);
}

TEST(Region, AddingADuplicateIdAddsNoSecondEntryButSetsParentAndRedraw)
{
    auto parent = MakeRegion(1), a = MakeRegion(5), twin = MakeRegion(5);
    EXPECT_EQ(parent->AddChild(a.get()), 0);
    parent->Draw(nullptr, 0, 0);  // clears the redraw flag
    // The twin has the id of a region already in the list. The call still succeeds, the list keeps
    // one entry, and the twin nevertheless points to the parent. A set parent pointer is thus no
    // proof that the parent lists the region.
    EXPECT_EQ(parent->AddChild(twin.get()), 0);
    EXPECT_EQ(parent->NumChildren(), 1);
    EXPECT_EQ(twin->GetParent(), parent.get());
    EXPECT_EQ(parent->DrawFlags(), 1u);
    EXPECT_EQ(parent->AddChild(nullptr), OVU_ERRCODE_BADARGUMENT);
}

TEST(Region, InsertChildBounds)
{
    auto parent = MakeRegion(1), a = MakeRegion(2), b = MakeRegion(3), c = MakeRegion(4);
    EXPECT_EQ(parent->InsertChild(a.get(), 0), 0);   // index == count appends
    EXPECT_EQ(parent->InsertChild(b.get(), 1), 0);
    // The list grows from a to a, b and then to c, a, b. With three children, 3 would be the last
    // valid index for an insert, so 4 is refused below.
    EXPECT_EQ(parent->InsertChild(c.get(), 0), 0);   // before a
    EXPECT_EQ(parent->InsertChild(c.get(), 4), OVU_ERRCODE_BADARGUMENT);
    EXPECT_EQ(parent->InsertChild(c.get(), -1), OVU_ERRCODE_BADARGUMENT);
    EXPECT_EQ(parent->InsertChild(nullptr, 0), OVU_ERRCODE_BADARGUMENT);
    ASSERT_EQ(parent->NumChildren(), 3);
    EXPECT_EQ(parent->GetChildByIndex(0), c.get());
    EXPECT_EQ(parent->GetChildByIndex(1), a.get());
    EXPECT_EQ(parent->GetChildByIndex(2), b.get());
    // Reading is stricter than inserting: an index equal to the count is valid for InsertChild but
    // gives null here.
    EXPECT_EQ(parent->GetChildByIndex(3), nullptr);
    EXPECT_EQ(parent->GetChildByIndex(-1), nullptr);
}

TEST(Region, RemoveChildDetachesOnlyTheFirstOfThatId)
{
    auto parent = MakeRegion(1), a = MakeRegion(2), b = MakeRegion(3);
    parent->AddChild(a.get());
    parent->AddChild(b.get());
    EXPECT_EQ(parent->RemoveChild(2), 0);
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(parent->NumChildren(), 1);
    EXPECT_EQ(parent->GetChild(3), b.get());
    EXPECT_EQ(parent->GetChild(2), nullptr);
    // Removing an id that no child has is reported as success and changes nothing.
    EXPECT_EQ(parent->RemoveChild(99), 0);
}

TEST(Region, IsDescendentLooksAtTheWholeSubtree)
{
    auto top = MakeRegion(1), mid = MakeRegion(2), leaf = MakeRegion(3), other = MakeRegion(4);
    top->AddChild(mid.get());
    mid->AddChild(leaf.get());
    // The leaf is two levels down, so the search has to go past the direct children. It never
    // looks upwards, as the last check shows.
    EXPECT_TRUE(top->IsDescendent(leaf.get()));
    EXPECT_FALSE(top->IsDescendent(other.get()));
    EXPECT_FALSE(leaf->IsDescendent(top.get()));
}

TEST(Region, ResizeClampsNegativeSizesAndMarksTheParent)
{
    auto parent = MakeRegion(1), r = MakeRegion(2, 0, 0, 20, 20);
    parent->AddChild(r.get());
    parent->Draw(nullptr, 0, 0);
    // The width becomes 0, not -5, and the height shrinks from 20 to 10. Shrinking uncovers some
    // of the parent, so the parent must redraw.
    EXPECT_EQ(r->Resize(-5, 10), 0);
    EXPECT_EQ(r->Width(), 0);
    EXPECT_EQ(r->Height(), 10);
    EXPECT_EQ(parent->DrawFlags(), 1u);
    parent->Draw(nullptr, 0, 0);
    r->Resize(30, 30);  // growing does not mark the parent
    EXPECT_EQ(parent->DrawFlags(), 0u);
}

TEST(Region, MoveAndOffsetMarkTheParentOnlyOnChange)
{
    auto parent = MakeRegion(1), r = MakeRegion(2, 5, 5);
    parent->AddChild(r.get());
    parent->Draw(nullptr, 0, 0);
    // Both calls leave the region at (5, 5), so the parent has nothing to redraw. The later offset
    // gives 5 + 1 = 6 and 5 - 2 = 3.
    r->Move(5, 5);
    r->Offset(0, 0);
    EXPECT_EQ(parent->DrawFlags(), 0u);
    r->Offset(1, -2);
    EXPECT_EQ(r->X(), 6);
    EXPECT_EQ(r->Y(), 3);
    EXPECT_EQ(parent->DrawFlags(), 1u);
}

TEST(Region, IsInsideExcludesRightAndBottomEdges)
{
    auto r = MakeRegion(1, 10, 20, 30, 40);
    struct Case {
        int x, y, inside;
    } cases[] = {{10, 20, 1}, {39, 59, 1}, {40, 20, 0}, {10, 60, 0}, {9, 20, 0}, {10, 19, 0}};
    for (const Case &c : cases) {
        EXPECT_EQ(r->IsInside(c.x, c.y), c.inside) << c.x << "," << c.y;
        tagPOINT p{c.x, c.y};
        EXPECT_EQ(r->IsInside(&p), c.inside);
        // The packed form carries x in the low 16 bits and y in the high 16 bits, as in a Windows
        // mouse message.
        EXPECT_EQ(r->IsInside(unsigned(c.x) | unsigned(c.y) << 16), c.inside);
    }
    // The cast picks the pointer overload; a bare nullptr or 0 would leave the choice to overload
    // resolution.
    EXPECT_EQ(r->IsInside(static_cast<const tagPOINT *>(nullptr)), 0);
}

TEST(Region, HidingTravelsDownAndAddedChildrenOfHiddenBranchesAreHidden)
{
    auto top = MakeRegion(1), mid = MakeRegion(2), leaf = MakeRegion(3), late = MakeRegion(4);
    top->AddChild(mid.get());
    mid->AddChild(leaf.get());
    top->Hide();
    EXPECT_TRUE(leaf->IsHidden());
    EXPECT_TRUE(top->IsHidden());
    mid->AddChild(late.get());  // hidden through an ancestor
    EXPECT_TRUE(late->IsHidden());
    // Showing the top reaches the late child too, although it was hidden by being added and not by
    // the Hide call.
    top->Show();
    EXPECT_FALSE(leaf->IsHidden());
    EXPECT_FALSE(late->IsHidden());
}

TEST(Region, InsertChildLooksOnlyAtThisRegionsOwnHiddenBit)
{
    auto top = MakeRegion(1), mid = MakeRegion(2), a = MakeRegion(3), b = MakeRegion(4);
    top->AddChild(mid.get());
    mid->AddChild(a.get());
    // HideThis leaves the children alone, so mid is not marked hidden itself and b is inserted as
    // visible. IsHidden answers for b alone, even with a hidden region above it.
    top->HideThis();
    EXPECT_EQ(mid->InsertChild(b.get(), 0), 0);
    EXPECT_FALSE(b->IsHidden());
}

TEST(Region, EnableRecursesOnlyWhenAsked)
{
    auto top = MakeRegion(1), child = MakeRegion(2);
    top->AddChild(child.get());
    top->Enable(0, 0);
    EXPECT_TRUE(top->IsDisabled());
    EXPECT_FALSE(child->IsDisabled());
    top->Enable(0, 1);
    EXPECT_TRUE(child->IsDisabled());
    // Clears the flags left by the calls above, so the 1 checked below comes from enabling again.
    top->Draw(nullptr, 0, 0);
    top->Enable(1, 1);
    EXPECT_FALSE(child->IsDisabled());
    EXPECT_EQ(top->DrawFlags(), 1u);
}

TEST(Region, ShouldDrawIsFilteredByTheMask)
{
    auto r = MakeRegion(1);
    EXPECT_EQ(r->SetDrawMask(0), 0xFFFFFFFFu);
    // The mask is applied when a flag is raised, so with mask 0 nothing is stored. With mask 0x3,
    // the request 0xF leaves 0xF & 0x3 = 0x3.
    EXPECT_EQ(r->ShouldDraw(1), 0u);
    EXPECT_EQ(r->DrawFlags(), 0u);
    r->SetDrawMask(0x3);
    r->ShouldDraw(0xF);
    EXPECT_EQ(r->DrawFlags(), 0x3u);
}

TEST(Region, ChildrenDrawBackToFrontAndInheritRedraw)
{
    g_drawOrder.clear();
    DrawingRegion top(1, 0, 0, 100, 100), front(2, 0, 0, 5, 5), back(3, 0, 0, 5, 5);
    top.AddChild(&front);
    top.AddChild(&back);
    top.ShouldDraw(1);
    top.Draw(nullptr, 0, 0);
    // The first child in the list is the front one and is drawn last, so that it ends up on top.
    // Only the top region was asked to redraw, and the flags are clear again afterwards.
    EXPECT_EQ(g_drawOrder, (std::vector<unsigned long>{1, 3, 2}));
    EXPECT_EQ(top.DrawFlags(), 0u);
    EXPECT_EQ(front.DrawFlags(), 0u);
}

TEST(Region, ARefusingDrawThisSkipsChildrenButAHiddenRegionStillDrawsThem)
{
    g_drawOrder.clear();
    DrawingRegion refusing(1, 0, 0, 10, 10, OVU_ERRCODE_FAILED), child(2, 0, 0, 5, 5);
    refusing.AddChild(&child);
    // No ShouldDraw is needed, since AddChild has already marked the region for redraw. The
    // failing code from DrawThis ends the drawing before the child's turn.
    refusing.Draw(nullptr, 0, 0);
    EXPECT_EQ(g_drawOrder, (std::vector<unsigned long>{1}));

    g_drawOrder.clear();
    DrawingRegion hidden(3, 0, 0, 10, 10), inner(4, 0, 0, 5, 5);
    hidden.AddChild(&inner);
    // Hides this region alone. Its own DrawThis is skipped, but the child is still visible and
    // gets drawn.
    hidden.HideThis();
    hidden.Draw(nullptr, 0, 0);
    EXPECT_EQ(g_drawOrder, (std::vector<unsigned long>{4}));
}

TEST(Region, StateSettersReturnTheOldValue)
{
    auto r = MakeRegion(1);
    EXPECT_EQ(r->IgnoreEvents(1), 0);
    EXPECT_EQ(r->IgnoreEvents(0), 1);
    EXPECT_EQ(r->SetBlindness(1), 0);
    EXPECT_TRUE(r->IsBlind());
    r->EnableDragDrop(1);
    EXPECT_TRUE(r->IsDragDrop());
    EXPECT_EQ(r->CreateDragDropWindow(nullptr), nullptr);
}

// ---- regions built from layout blocks ------------------------------------------

class RegionLayoutTest : public UiFixture {};

TEST_F(RegionLayoutTest, UnknownBlockIsRefused)
{
    OVU_ERRCODE err = -99;
    // The constructor takes the block name as a non-const char pointer, so the names in these
    // tests are writable arrays and not string literals.
    char name[] = "nowhere";
    ovu_Region r(&err, 1, name);
    EXPECT_EQ(err, OVU_ERRCODE_REFUSED);
}

TEST_F(RegionLayoutTest, TopLevelBlockIsLaidOutAgainstTheRoot)
{
    ldl_datablock *b = Block("menu");
    b->AddAttribute("xanchor", "RIGHT");
    b->AddAttribute("xpct", 10);
    b->AddAttribute("xpix", 999);
    b->AddAttribute("widthpix", 100);
    b->AddAttribute("yanchor", "Center");
    b->AddAttribute("heightpct", 50);
    b->AddAttribute("windowblend", true);
    char name[] = "menu";
    OVU_ERRCODE err = -99;
    ovu_Region r(&err, 1, name);
    ASSERT_EQ(err, 0);
    EXPECT_EQ(r.GetDim()->GetParent(), ui);
    EXPECT_EQ(r.X(), 480);
    EXPECT_EQ(r.Width(), 100);
    // The root is 480 high, so 50 percent is 240, and centring leaves (480 - 240) / 2 = 120 above
    // the region.
    EXPECT_EQ(r.Height(), 240);
    EXPECT_EQ(r.Y(), 120);
    EXPECT_TRUE(r.RegionIsText());
    EXPECT_EQ(ovu_Ldl::GetObject(name), &r);
    EXPECT_STREQ(ovu_Ldl::GetBlock(&r), "menu");
}

// A negative size in a layout, in pixels or in percent, gives an empty
// region, placed as an empty one would be.
TEST_F(RegionLayoutTest, NegativeLayoutSizesBecomeZero)
{
    ldl_datablock *b = Block("shrunk");
    b->AddAttribute("xanchor", "right");
    b->AddAttribute("xpix", 10);
    b->AddAttribute("widthpix", -50);
    b->AddAttribute("heightpct", -20);
    char name[] = "shrunk";
    OVU_ERRCODE err = -99;
    ovu_Region r(&err, 1, name);
    ASSERT_EQ(err, 0);
    EXPECT_EQ(r.Width(), 0);
    EXPECT_EQ(r.Height(), 0);
    // The right anchor subtracts the clamped width: 640 - 10 - 0 = 630. Had -50 been kept until
    // then, the region would have landed at 680, past the edge.
    EXPECT_EQ(r.X(), ui->Width() - 10);
    // An empty region does not even contain its own corner.
    EXPECT_FALSE(r.IsInside(int(r.X()), int(r.Y())));
}

TEST_F(RegionLayoutTest, BlockWithoutPositionKeysSitsAtZero)
{
    Block("bare")->AddAttribute("enabled", false);
    char name[] = "bare";
    OVU_ERRCODE err = -99;
    ovu_Region r(&err, 1, name);
    ASSERT_EQ(err, 0);
    EXPECT_EQ(r.X(), 0);
    EXPECT_EQ(r.Y(), 0);
    EXPECT_TRUE(r.IsDisabled());
}

TEST_F(RegionLayoutTest, ThreePartNameRefersToTheObjectOfTheFirstTwo)
{
    Block("w")->AddAttribute("widthpix", 400);
    ldl_datablock *panel = Block("w.panel");
    panel->AddAttribute("widthpix", 200);
    panel->AddAttribute("heightpix", 100);
    ldl_datablock *button = Block("w.panel.ok");
    button->AddAttribute("xpct", 50);
    button->AddAttribute("ypct", 50);
    char wName[] = "w", panelName[] = "w.panel", okName[] = "w.panel.ok";
    OVU_ERRCODE err = -99;
    // The order matters: "w.panel" has to be registered before "w.panel.ok" is built, because the
    // constructor looks it up as the reference. Half of the panel's 200 by 100 gives the position
    // (100, 50).
    ovu_Region w(&err, 1, wName), p(&err, 2, panelName), ok(&err, 3, okName);
    ASSERT_EQ(err, 0);
    EXPECT_EQ(ok.GetDim()->GetParent(), &p);
    EXPECT_EQ(ok.X(), 100);
    EXPECT_EQ(ok.Y(), 50);
    // The layout rule only: the tree is made by AddChild.
    EXPECT_EQ(ok.GetParent(), nullptr);
}

TEST_F(RegionLayoutTest, ParentKeyNamesTheReferenceRegion)
{
    Block("big")->AddAttribute("widthpix", 300);
    ldl_datablock *b = Block("elsewhere.thing");
    // The explicit key names the reference, although the block's own name begins with "elsewhere".
    // The width is 10 percent of 300, which is 30.
    b->AddAttribute("parent", "big");
    b->AddAttribute("widthpct", 10);
    char big[] = "big", thing[] = "elsewhere.thing";
    OVU_ERRCODE err = -99;
    ovu_Region r1(&err, 1, big), r2(&err, 2, thing);
    ASSERT_EQ(err, 0);
    EXPECT_EQ(r2.Width(), 30);
}

TEST_F(RegionLayoutTest, UnregisteredEnclosingNameGivesPlainPixels)
{
    ldl_datablock *b = Block("lost.child");
    // Nothing is registered under "lost", so there is no size to take a percentage of, and 50
    // percent ends up as x = 50.
    b->AddAttribute("xpct", 50);
    char name[] = "lost.child";
    OVU_ERRCODE err = -99;
    ovu_Region r(&err, 1, name);
    ASSERT_EQ(err, 0);
    EXPECT_EQ(r.GetDim()->GetParent(), nullptr);
    EXPECT_EQ(r.X(), 50);
}

TEST_F(RegionLayoutTest, AdjustFollowsTheReferenceAndChildren)
{
    Block("adj")->AddAttribute("widthpct", 50);
    Block("adj.in")->AddAttribute("widthpct", 50);
    char outerName[] = "adj", innerName[] = "adj.in";
    OVU_ERRCODE err = -99;
    ovu_Region outer(&err, 1, outerName), inner(&err, 2, innerName);
    // The names already make outer the reference for inner's size, but it is this tree link that
    // lets outer.Adjust() reach inner.
    outer.AddChild(&inner);
    EXPECT_EQ(inner.Width(), 160);
    // Before this the widths are half of 640, which is 320, and half of that, 160. Adjust works
    // them out again from 1000, and the outer region must come first, since inner takes half of
    // its new 500.
    ui->Resize(1000, 480);
    outer.Adjust();
    EXPECT_EQ(outer.Width(), 500);
    EXPECT_EQ(inner.Width(), 250);
}

TEST_F(RegionLayoutTest, DestroyedRegionIsUnregistered)
{
    Block("gone");
    char name[] = "gone";
    OVU_ERRCODE err = -99;
    // Created on the heap so that it can be destroyed before the name is looked up again.
    auto *r = new ovu_Region(&err, 1, name);
    ASSERT_EQ(ovu_Ldl::GetObject(name), r);
    delete r;
    EXPECT_EQ(ovu_Ldl::GetObject(name), nullptr);
}

TEST_F(RegionLayoutTest, DetachedRegionSeesAChangedHierarchy)
{
    auto top = MakeRegion(10), child = MakeRegion(11);
    top->AddChild(child.get());
    ui->AddChild(top.get());
    top->ResetHeirarchyChanged();
    child->ResetHeirarchyChanged();
    EXPECT_FALSE(child->HasHeirarchyChanged());
    // The removal happens one level above the child, and the child itself stays attached to top.
    // It must still notice the change, for it is no longer under the root.
    ui->RemoveChild(10);
    EXPECT_TRUE(child->HasHeirarchyChanged());
}

}  // namespace

namespace {

std::vector<std::string> g_hooks;

// Records which drawing hook ran, and resets.
class HookRegion : public ovu_Region {
public:
    explicit HookRegion(unsigned long id) : ovu_Region(&err, id, 0, 0, 10, 10) {}
    OVU_ERRCODE DrawThisNotText(ovu_Surface *, long, long, tagRECT *) override
    {
        g_hooks.push_back(std::to_string(Id()) + ":notext");
        return 0;
    }
    OVU_ERRCODE DrawThisOnlyText(ovu_Surface *, long, long) override
    {
        g_hooks.push_back(std::to_string(Id()) + ":text");
        return 0;
    }
    OVU_ERRCODE ResetThis() override
    {
        g_hooks.push_back(std::to_string(Id()) + ":reset");
        return 0;
    }
    OVU_ERRCODE err = -99;
};

TEST(Region, TextAndNonTextPassesUseTheirOwnHooks)
{
    g_hooks.clear();
    HookRegion top(1), child(2);
    top.AddChild(&child);
    top.DrawNotText(nullptr, 0, 0);
    top.DrawOnlyText(nullptr, 0, 0);
    // Each pass walks the whole tree before the next one starts, so no text hook runs until the
    // non-text pass is complete.
    EXPECT_EQ(g_hooks, (std::vector<std::string>{"1:notext", "2:notext", "1:text", "2:text"}));
}

TEST(Region, ResetTravelsDownAndVisibilityChangesReset)
{
    g_hooks.clear();
    HookRegion top(1), child(2);
    top.AddChild(&child);
    top.Reset();
    EXPECT_EQ(g_hooks, (std::vector<std::string>{"1:reset", "2:reset"}));
    g_hooks.clear();
    // Clears the flags raised by adding the child, so that the 1 below comes from hiding it.
    top.Draw(nullptr, 0, 0);
    child.HideThis();
    EXPECT_EQ(top.DrawFlags(), 1u);  // the parent redraws what the child covered
    child.HideThis();                // already hidden: nothing
    child.ShowThis();
    // One reset comes from the first HideThis and one from ShowThis. The repeated hide changes
    // nothing and so adds none.
    EXPECT_EQ(g_hooks, (std::vector<std::string>{"2:reset", "2:reset"}));
    EXPECT_EQ(child.DrawFlags(), 1u);
    EXPECT_EQ(top.Idle(), 0);
}

TEST(UiRoot, OnlyTheFirstUiObjectBecomesTheRoot)
{
    OVU_ERRCODE err = -99;
    auto early = MakeRegion(1);
    // A plain region is already alive when this ui is created. Construction succeeds, but g_ui
    // stays null.
    ovu_UI *late = new ovu_UI(&err, nullptr, nullptr, 640, 480, 16, nullptr);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(g_ui, nullptr);
    delete late;
    early.reset();
    // Both earlier objects are gone by now, so this ui becomes the root. An object left over from
    // another test could upset that, which is why the deletion and reset above come first.
    ovu_UI *first = new ovu_UI(&err, nullptr, nullptr, 320, 200, 16, nullptr);
    EXPECT_EQ(g_ui, first);
    EXPECT_EQ(first->Width(), 320);
    char rootName[] = "";
    EXPECT_EQ(ovu_Ldl::GetObject(rootName), first);
    delete first;
    EXPECT_EQ(g_ui, nullptr);
}

}  // namespace
