/*
 * Exercises the list box through its public calls and through simulated mouse states, covering
 * layout, rows, selection, scrolling and drawing. A test makes a list with Make or from a layout
 * block, fills it with items the fixture owns, then checks the list itself or the notices it sent.
 * Two selections matter: the working list follows the mouse while the button is down, and the
 * selected list takes it over on release. Settle separates preparation from the part under test by
 * moving the pointer away and dropping earlier notices.
 */
#include "common/widgets/ovu_listbox.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/core/ovu_blitter.h"
#include "common/core/ovu_surface.h"
#include "tests/common/widgets_fixture.h"

namespace {

// Copies the linked list into a vector in list order. Selections are compared in that order too,
// so {3, 6, 1} and {1, 3, 6} count as different.
std::vector<long> Rows(const ovu_RowList *list)
{
    std::vector<long> out;
    for (auto *l = list->GetHead(); l; l = l->next)
        out.push_back(l->element);
    return out;
}

class ListBoxTest : public WidgetsFixture {
protected:
    static constexpr int kListX = 10, kListY = 20, kRowHeight = 20;

    void TearDown() override
    {
        // A list that was never added to the window has no parent and needs no removal. The list
        // goes before the items and headings because it was handed only raw pointers to them.
        if (list && list->GetParent())
            window->RemoveControl(list->Id());
        list.reset();
        items.clear();
        headings.clear();
        WidgetsFixture::TearDown();
    }
    // A list at (10, 20) of the window, shown in it.
    ovu_ListBox *Make(long w, long h)
    {
        OVU_ERRCODE err = -99;
        // Replacing the pointer deletes the former list without taking it out of the window, so a
        // test that calls Make repeatedly removes the old list first.
        list.reset(new ovu_ListBox(&err, 40, kListX, kListY, w, h, &Record_Notice, nullptr));
        EXPECT_EQ(err, OVU_ERRCODE_SUCCESS);
        window->AddControl(list.get());
        return list.get();
    }
    // A list box block at (10, 20) of the window.
    ldl_datablock *ListBlock(const char *name, int32_t w, int32_t h)
    {
        ldl_datablock *b = Block(name);
        b->AddAttribute("xpix", kListX);
        b->AddAttribute("ypix", kListY);
        b->AddAttribute("widthpix", w);
        b->AddAttribute("heightpix", h);
        return b;
    }
    // Makes an item with the given number of cells as its children. The item's own face is column
    // 0 and its cells are the columns after it, so two cells give three columns.
    ovu_Item *NewItem(long w = 80, long h = kRowHeight, int cells = 0, long cellWidth = 30)
    {
        OVU_ERRCODE err = -99;
        items.emplace_back(new ovu_Item(1, &err, 1000 + items.size(), 0, 0, w, h, nullptr, nullptr));
        EXPECT_EQ(err, OVU_ERRCODE_SUCCESS);
        ovu_Item *item = items.back().get();
        for (int c = 0; c < cells; ++c) {
            // Cells are kept in the same vector as the items, so they use up numbers as well: an
            // item with two cells gets 1000, its cells 5001 and 5002, and the next item 1003.
            items.emplace_back(new ovu_Item(1, &err, 5000 + items.size(), 0, 0, cellWidth, h,
                                            nullptr, nullptr));
            item->AddChild(items.back().get());
        }
        return item;
    }
    void Fill(int n)
    {
        // Adding rows may send notices, as it does under forced selection, so Settle runs last. A
        // test that wants those notices has to add its items directly.
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(list->AddItem(NewItem()), OVU_ERRCODE_SUCCESS);
        Settle();
    }
    ovu_Switch *Heading(long width)
    {
        OVU_ERRCODE err = -99;
        // Headings are 15 high, which is the height the header's position above the list is
        // checked against.
        headings.emplace_back(new ovu_Switch(&err, 900 + headings.size(), 0, 0, width, 15, nullptr,
                                             nullptr, 0, 2));
        EXPECT_EQ(err, OVU_ERRCODE_SUCCESS);
        return headings.back().get();
    }
    // Moves the pointer off the list and forgets what was reported so far.
    void Settle()
    {
        // The point (190, 95) lies to the right of every list made here. The 1000 ticks also put
        // distance between the next press and an earlier click.
        At(190, 95, false, time += 1000);
        Widget_Notices().clear();
    }
    // Window coordinates of the middle of a row.
    static int RowY(long row) { return kListY + int(row) * kRowHeight + kRowHeight / 2; }
    // The 600 ticks before a press keep two clicks in a row from pairing up. The double-click test
    // feeds its states 10 ticks apart instead.
    void Press(long row) { At(kListX + 5, RowY(row), true, time += 600); }
    void DragTo(long row) { At(kListX + 5, RowY(row), true, time += 10); }
    void Release(long row) { At(kListX + 5, RowY(row), false, time += 10); }
    void Click(long row)
    {
        Press(row);
        Release(row);
    }
    // The selected lists reported by the select notices, in order.
    std::vector<std::vector<long>> Reported() const
    {
        std::vector<std::vector<long>> out;
        for (auto &n : Widget_Notices())
            if (n.action == OVU_LISTBOX_ACTION_SELECT)
                out.push_back(Rows(ovu_ListBox::ExtractSelectedList(n.data)));
        return out;
    }
    std::vector<long> Selected() const { return Rows(list->GetSelectedList()); }
    std::vector<long> Working() const { return Rows(list->GetWorkingList()); }

    uint32_t time = 1000;
    std::unique_ptr<ovu_ListBox> list;
    std::vector<std::unique_ptr<ovu_Item>> items;
    std::vector<std::unique_ptr<ovu_Switch>> headings;
};

// ---- layout ----------------------------------------------------------------------------------

TEST_F(ListBoxTest, RowsBeyondTheVisibleHeightScrollWithTheVerticalRanger)
{
    Make(100, 100);
    Fill(12);
    EXPECT_EQ(list->ItemsPerHeight(), 5);
    ovu_Ranger *v = list->GetVerticalRanger();
    // Rows of 20 in a height of 100 make five visible, so the top row can be 0 to 12 - 5 = 7.
    EXPECT_EQ(v->GetMaximumY(), 7);
    EXPECT_EQ(v->GetPageY(), 5);
    EXPECT_FALSE(v->IsHidden());
    EXPECT_EQ(v->X(), 100);  // right of the list
    // With value 5 the rows 5 to 9 are shown, row 5 at y 0 and row 9 at y 80; the others are
    // hidden rather than placed outside.
    ASSERT_EQ(v->SetValue(0, 5), OVU_ERRCODE_SUCCESS);
    for (long i = 0; i < 12; ++i) {
        bool shown = i >= 5 && i < 10;
        EXPECT_EQ(!list->GetItemByIndex(i)->IsHidden(), shown) << i;
        if (shown) {
            EXPECT_EQ(list->GetItemByIndex(i)->Y(), (i - 5) * kRowHeight) << i;
        }
    }
}

TEST_F(ListBoxTest, AnEmptyListHidesItsRangerUnlessAlwaysRanger)
{
    Make(100, 60);
    // Without items there is no row height to divide by, so both figures must come out as 0.
    EXPECT_EQ(list->MaxItemHeight(), 0);
    EXPECT_EQ(list->ItemsPerHeight(), 0);
    EXPECT_EQ(list->GetVerticalRanger()->GetMaximumY(), 0);
    EXPECT_TRUE(list->GetVerticalRanger()->IsHidden());
    EXPECT_TRUE(list->GetHorizontalRanger()->IsHidden());
    list->SetAlwaysRanger(1);
    // The rangers are laid out again here before the new setting is checked.
    list->RepositionRangers();
    EXPECT_FALSE(list->GetVerticalRanger()->IsHidden());
}

TEST_F(ListBoxTest, ColumnsTooWideForTheListScrollSideways)
{
    Make(100, 60);
    // The widths add up to 120, more than the list's 100, which is what brings up the horizontal
    // ranger.
    for (long w : {60, 30, 30})
        ASSERT_EQ(list->AddHeaderSwitch(Heading(w)), OVU_ERRCODE_SUCCESS);
    ovu_Item *item = NewItem(80, kRowHeight, 2);
    ASSERT_EQ(list->AddItem(item), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(list->Columns(), 3);
    // From column 0, 60 + 30 = 90 fits and a third column would make 120. From column 1, 30 + 30
    // fits entirely, so one step is enough to reach the end.
    EXPECT_EQ(list->ItemsPerWidth(0), 2);
    EXPECT_EQ(list->HorizontalRangerPositionCount(), 1);
    ovu_Ranger *h = list->GetHorizontalRanger();
    EXPECT_FALSE(h->IsHidden());
    EXPECT_EQ(h->GetMaximumX(), 1);
    EXPECT_EQ(h->GetPageX(), 2);
    EXPECT_EQ(h->Y(), 60);  // below the list
    // Column 0 shown: the item is as wide as it, its first cell beside it.
    EXPECT_EQ(item->Width(), 60);
    EXPECT_EQ(item->GetChildByIndex(0)->X(), 60);
    EXPECT_TRUE(item->GetChildByIndex(1)->IsHidden());

    ASSERT_EQ(h->SetValue(1, 0), OVU_ERRCODE_SUCCESS);
    // Scrolling moves by whole columns: column 0 is hidden and column 1 starts at x 0. The item's
    // cells must still show although the item itself counts as hidden.
    EXPECT_TRUE(item->IsHidden());  // its own face
    EXPECT_FALSE(item->GetChildByIndex(0)->IsHidden());
    EXPECT_EQ(item->GetChildByIndex(0)->X(), 0);
    EXPECT_EQ(item->GetChildByIndex(1)->X(), 30);
    ovu_Header *header = list->GetHeader();
    EXPECT_TRUE(header->GetChildByIndex(0)->IsHidden());
    EXPECT_FALSE(header->GetChildByIndex(1)->IsHidden());
    EXPECT_EQ(header->GetChildByIndex(1)->X(), 0);
    EXPECT_EQ(header->Y(), -15);  // directly above the list

    // A heading taken away takes its width with it.
    ASSERT_EQ(list->RemoveHeaderSwitch(headings[0]->Id()), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(list->ColumnWidths().GetCount(), 2u);
    // An unknown heading id is accepted and changes nothing, while a null heading is an error.
    EXPECT_EQ(list->RemoveHeaderSwitch(12345), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(list->AddHeaderSwitch(nullptr), OVU_ERRCODE_BADARGUMENT);
}

TEST_F(ListBoxTest, CellsBeyondTheHeadingsMakeColumnsAsWideAsTheWidestPart)
{
    Make(100, 60);
    for (long w : {40, 40})
        list->AddHeaderSwitch(Heading(w));
    list->AddItem(NewItem(50, kRowHeight, 3, 25));
    EXPECT_EQ(list->Columns(), 4);
    // Columns 2 and 3 have no heading, so they take the widest part of the item: its own face of
    // 50, not the cells' 25.
    EXPECT_EQ(list->ColumnWidth(2), 50);
    EXPECT_EQ(list->ColumnWidth(3), 50);
}

TEST_F(ListBoxTest, BuiltFromItsLayoutBlock)
{
    ldl_datablock *b = ListBlock("lb", 150, 60);
    b->AddAttribute("itemwidth", 200);
    b->AddAttribute("alwaysranger", true);
    b->AddAttribute("headeroffsetx", 3);
    // The blocks for the header, its switch and the ranger must exist before the list is
    // constructed, since the constructor reads them.
    ldl_datablock *s = Block("lb.header.switch0");
    s->AddAttribute("widthpix", 70);
    s->AddAttribute("heightpix", 12);
    Block("lb.header")->AddAttribute("xpix", 0);
    Block("lb.rangery")->AddAttribute("widthpix", 14);
    OVU_ERRCODE err = -99;
    list.reset(new ovu_ListBox(&err, 41, const_cast<char *>("lb"), &Record_Notice, nullptr));
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    window->AddControl(list.get());
    EXPECT_EQ(list->Width(), 150);
    EXPECT_EQ(list->GetRangerSize(), 14);
    EXPECT_EQ(list->GetHeader()->NumChildren(), 1);
    EXPECT_EQ(std::vector<long>(1, list->ColumnWidths().GetHead()->element), std::vector<long>{70});
    EXPECT_EQ(list->GetHeader()->X(), 3);
    EXPECT_FALSE(list->GetVerticalRanger()->IsHidden());  // always shown
    ovu_Item *item = NewItem(50, kRowHeight, 1, 25);
    list->AddItem(item);
    // The single heading covers column 0 only. The cell in column 1 takes the 200 from "itemwidth"
    // instead of the widest part, which would be 50.
    EXPECT_EQ(item->GetChildByIndex(0)->Width(), 200);  // heights stay
    EXPECT_EQ(item->Height(), kRowHeight);

    // A name without a block makes the constructor report a refusal through err. The object still
    // exists and has to be deleted, hence the owning pointer.
    std::unique_ptr<ovu_ListBox> missing(
        new ovu_ListBox(&err, 42, const_cast<char *>("no.such.list"), nullptr, nullptr));
    EXPECT_EQ(err, OVU_ERRCODE_REFUSED);
}

// ---- items -----------------------------------------------------------------------------------

TEST_F(ListBoxTest, InsertingAndRemovingRowsKeepsTheSelectionOnTheSameItems)
{
    Make(100, 100);
    Fill(6);
    list->SetMultiSelect(1);
    list->SelectItem(2L);
    list->SelectItem(5L);
    ASSERT_EQ(list->InsertItem(NewItem(), 0), OVU_ERRCODE_SUCCESS);
    // The new row 0 pushes the selected rows 2 and 5 down by one.
    EXPECT_EQ(Selected(), (std::vector<long>{3, 6}));
    EXPECT_EQ(list->NumItems(), 7);

    list->SelectItem(1L);  // {3, 6, 1}
    ovu_Item *third = list->GetItemByIndex(3);
    Widget_Notices().clear();
    ASSERT_EQ(list->RemoveItem(third->Id()), OVU_ERRCODE_SUCCESS);
    // Row 3 drops out of {3, 6, 1}, row 6 moves up to 5 and row 1 lies above the gap. The change
    // is not reported, although a selected row went away.
    EXPECT_EQ(Selected(), (std::vector<long>{5, 1}));
    EXPECT_TRUE(Widget_Notices().empty());
    EXPECT_EQ(list->GetItem(third->Id()), nullptr);
    // Unknown ids and rows change nothing.
    EXPECT_EQ(list->RemoveItem(99999), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(Selected(), (std::vector<long>{5, 1}));
    // Six rows are left, so 6 is one past the last. Removing by a bad row is an error, unlike
    // removing by an unknown id.
    EXPECT_EQ(list->RemoveItemByIndex(6), OVU_ERRCODE_BADARGUMENT);
    EXPECT_EQ(list->GetItemByIndex(-1), nullptr);
}

// A row is a place among the rows there are, or the end: one past the end
// or before the start is refused and adds nothing.
TEST_F(ListBoxTest, InsertingOutsideTheRowsIsRefused)
{
    Make(100, 100);
    Fill(3);
    // The cases build on each other: the two refusals leave three rows, so index 3 is then the end
    // and appends, and index 0 makes five.
    const struct {
        long index;
        OVU_ERRCODE result;
        long rows;
    } cases[] = {{4, OVU_ERRCODE_BADARGUMENT, 3}, {-1, OVU_ERRCODE_BADARGUMENT, 3},
                 {3, OVU_ERRCODE_SUCCESS, 4}, {0, OVU_ERRCODE_SUCCESS, 5}};
    for (const auto &c : cases) {
        ovu_Item *item = NewItem();
        EXPECT_EQ(list->InsertItem(item, c.index), c.result) << c.index;
        EXPECT_EQ(list->NumItems(), c.rows) << c.index;
        if (c.result == OVU_ERRCODE_SUCCESS)
            EXPECT_EQ(list->GetItemByIndex(c.index), item) << c.index;
        else
            EXPECT_EQ(list->GetItem(item->Id()), nullptr) << c.index;
    }
}

TEST_F(ListBoxTest, SwitchingItemsSwapsTheirRowsInTheSelection)
{
    Make(100, 100);
    Fill(3);
    // The suffix matters for row 0: a plain 0 converts equally well to a long and to a null item
    // pointer, which makes the call ambiguous.
    list->SelectItem(0L);
    ovu_Item *first = list->GetItemByIndex(0);
    ASSERT_EQ(list->SwitchItems(0, 2), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(list->GetItemByIndex(2), first);
    // The selection follows the item to its new row instead of staying on row 0.
    EXPECT_EQ(Selected(), std::vector<long>{2});
    // Row 3 is one past the end, so the call is refused before either item moves.
    EXPECT_EQ(list->SwitchItems(0, 3), OVU_ERRCODE_BADARGUMENT);
    EXPECT_EQ(list->GetItemByIndex(2), first);
}

TEST_F(ListBoxTest, ForcedSelectionNeverEmptiesWhileItemsRemain)
{
    Make(100, 100);
    list->SetForceSelect(1);
    list->AddItem(NewItem());  // the first item is selected at once
    // Checked before Fill, which would clear the notice.
    EXPECT_EQ(Reported(), std::vector<std::vector<long>>{{0}});
    Fill(2);
    list->RemoveItem(list->GetItemByIndex(0)->Id());
    // The selected item was removed, so the selection passes to the item that is now row 0.
    EXPECT_EQ(Selected(), std::vector<long>{0});
    list->SelectItem(1L);
    list->DeselectItem(1L);
    EXPECT_EQ(Selected(), std::vector<long>{0});  // the row above
    list->DeselectItem(0L);
    // With no row above to fall back on, row 0 stays selected.
    EXPECT_EQ(Selected(), std::vector<long>{0});
    // Pressing the one selected row keeps it.
    Click(0);
    EXPECT_EQ(Selected(), std::vector<long>{0});
    // Only an empty list may have an empty selection in this mode.
    list->RemoveItems(0);
    EXPECT_EQ(list->NumItems(), 0);
    EXPECT_TRUE(Selected().empty());
}

// ---- selection by code -----------------------------------------------------------------------

TEST_F(ListBoxTest, SelectingRowsOutsideTheListIsRefusedSilently)
{
    Make(100, 100);
    Fill(3);
    for (long row : {-1L, 3L}) {
        EXPECT_EQ(list->SelectItem(row), OVU_ERRCODE_BADARGUMENT) << row;
    }
    EXPECT_EQ(list->SelectItem(static_cast<ovu_Item *>(nullptr)), OVU_ERRCODE_BADARGUMENT);
    // The item exists but was never added to this list, so it has no row to deselect.
    EXPECT_EQ(list->DeselectItem(NewItem()), OVU_ERRCODE_BADARGUMENT);
    EXPECT_TRUE(Widget_Notices().empty());
    EXPECT_EQ(list->GetSelectedItemIndex(), -1);
    EXPECT_EQ(list->GetSelectedItem(), nullptr);
}

TEST_F(ListBoxTest, WhatsChangedComparesWithTheLastReport)
{
    Make(100, 100);
    Fill(6);
    list->SetMultiSelect(1);
    list->SelectItem(1L);
    list->SelectItem(2L);
    ovu_RowList added, removed;
    // The callback is a plain function pointer and cannot capture, so what it needs travels in the
    // cookie.
    struct Probe {
        ovu_ListBox *list;
        ovu_RowList *added, *removed;
        int calls = 0;
    } probe{list.get(), &added, &removed};
    list->SetActionFuncAndCookie(
        [](ovu_Control *, unsigned long, unsigned long, void *cookie) {
            auto *p = static_cast<Probe *>(cookie);
            p->list->WhatsChanged(*p->added, *p->removed);
            ++p->calls;
        },
        &probe);
    list->SelectItem(5L);   // {1, 2, 5}
    list->DeselectItem(1L);  // {2, 5}
    // The first call finds 5 added. The second compares {2, 5} with the reported {1, 2, 5}, so
    // only 1 is removed and the earlier 5 must be gone from the added list.
    EXPECT_EQ(Rows(&added), std::vector<long>{});
    EXPECT_EQ(Rows(&removed), std::vector<long>{1});
    EXPECT_EQ(probe.calls, 2);
}

// ---- mouse -----------------------------------------------------------------------------------

TEST_F(ListBoxTest, SingleSelectFollowsTheMouseAndCommitsOnRelease)
{
    Make(100, 200);
    Fill(10);
    Click(2);
    EXPECT_EQ(Reported(), std::vector<std::vector<long>>{{2}});
    Widget_Notices().clear();
    Press(5);
    EXPECT_EQ(Working(), std::vector<long>{5});  // the highlight moves at once
    // The committed selection still holds the old row while the button is down.
    EXPECT_EQ(Selected(), std::vector<long>{2});
    DragTo(6);
    EXPECT_EQ(Working(), std::vector<long>{6});
    DragTo(7);
    Release(7);
    // The rows passed on the way, 5 and 6, are not reported; the release sends one notice with the
    // final row.
    EXPECT_EQ(Reported(), std::vector<std::vector<long>>{{7}});
    EXPECT_EQ(list->SelectMode(), 0);
}

TEST_F(ListBoxTest, MultiSelectDragExtendsOrClearsRanges)
{
    Make(100, 200);
    Fill(10);
    list->SetMultiSelect(1);
    list->SelectItem(1L);
    Widget_Notices().clear();
    Press(3);
    DragTo(6);
    // The mouse jumps from row 3 to row 6 in one state, so rows 4 and 5 have to be filled in. Row
    // 1, selected before, is kept.
    EXPECT_EQ(Working(), (std::vector<long>{1, 3, 4, 5, 6}));
    Release(6);
    EXPECT_EQ(Reported(), (std::vector<std::vector<long>>{{1, 3, 4, 5, 6}}));

    list->DeselectItem(1L);
    list->DeselectItem(5L);
    list->DeselectItem(6L);  // {3, 4}
    list->SelectItem(2L);    // {3, 4, 2}
    Press(3);
    // The row pressed first decides the direction of the whole drag. Row 3 is already selected, so
    // the drag clears rows 3 and 4 and leaves 2.
    EXPECT_EQ(list->SelectMode(), 2);
    DragTo(4);
    Release(4);
    EXPECT_EQ(Selected(), std::vector<long>{2});
}

TEST_F(ListBoxTest, PressesBelowTheRowsOrOnAnEmptyListAreClamped)
{
    Make(100, 200);
    Fill(3);
    // At 150 below the list's top the pointer is where row 7 would be, and the press is taken to
    // the last row, 2.
    At(kListX + 5, kListY + 150, true, time += 600);
    At(kListX + 5, kListY + 150, false, time += 10);
    EXPECT_EQ(Selected(), std::vector<long>{2});

    list->RemoveItems(0);
    Settle();
    Click(0);
    // On an empty list the commit still sends a notice, with -1 as its row. Code that reads the
    // reported list must be ready for that value, though the index getter also gives -1 and the
    // item getter null.
    EXPECT_EQ(Reported(), std::vector<std::vector<long>>{{-1}});
    EXPECT_EQ(list->GetSelectedItemIndex(), -1);
    EXPECT_EQ(list->GetSelectedItem(), nullptr);
}

TEST_F(ListBoxTest, DoubleClickReportsTheRowAndCommits)
{
    Make(100, 200);
    Fill(5);
    At(kListX + 5, RowY(3), true, time += 600);
    At(kListX + 5, RowY(3), false, time += 10);
    // The second press comes 20 ticks after the first on the same row, which makes the pair a
    // double click.
    At(kListX + 5, RowY(3), true, time += 10);
    At(kListX + 5, RowY(3), false, time += 10);
    ASSERT_FALSE(Widget_Notices().empty());
    auto &last = Widget_Notices().back();
    // The double-click notice is the last one, so no select notice follows it.
    EXPECT_EQ(last.action, OVU_LISTBOX_ACTION_DOUBLECLICK);
    EXPECT_EQ(ovu_ListBox::ExtractDoubleClickedItem(last.data), 3);
    EXPECT_EQ(Selected(), std::vector<long>{3});
}

TEST_F(ListBoxTest, HoldingTheMouseBelowTheListScrollsAndExtendsTheSelection)
{
    Make(100, 60);  // three rows shown
    Fill(8);
    Press(1);
    At(kListX + 5, kListY + 70, true, time += 10);  // leaves at the bottom
    // Leaving through the bottom scrolls one step at once, without waiting.
    EXPECT_EQ(list->GetVerticalRanger()->GetValueY(), 1);
    for (int i = 0; i < 3; ++i)
        At(kListX + 5, kListY + 70, true, time += 600);
    // Three more states 600 ticks apart add a step each. The top row is then 4, and the working
    // selection sits on the lowest visible row, 4 + 2 = 6.
    EXPECT_EQ(list->GetVerticalRanger()->GetValueY(), 4);
    EXPECT_EQ(Working(), std::vector<long>{6});
    At(kListX + 5, kListY + 70, false, time += 10);
    EXPECT_EQ(Reported(), std::vector<std::vector<long>>{{6}});
    // Released: no more scrolling.
    At(kListX + 5, kListY + 70, false, time += 600);
    EXPECT_EQ(list->GetVerticalRanger()->GetValueY(), 4);
}

// The mouse held below the list starts scrolling it only once it has been
// held there longer than the time-out, also when the tick count wraps
// meanwhile.
TEST_F(ListBoxTest, AutoScrollWaitsForItsTimeOutAcrossTheTickCountsWrap)
{
    const uint32_t kStarts[] = {5000u, 0xFFFFFF00u};
    for (uint32_t start : kStarts) {
        Make(100, 60);  // three rows shown
        Fill(8);
        // Press adds 600 ticks and the next state 10, so the pointer leaves the list exactly at
        // start.
        time = start - 610;
        Press(1);
        At(kListX + 5, kListY + 70, true, time += 10);  // leaves at the bottom: one step
        ovu_Ranger *v = list->GetVerticalRanger();
        ASSERT_EQ(v->GetValueY(), 1) << start;
        At(kListX + 5, kListY + 71, true, time += 100);
        EXPECT_EQ(v->GetValueY(), 1) << start << ": within the time-out";
        // Now 600 ticks after leaving. From 0xFFFFFF00 the count has wrapped to 344, so only an
        // unsigned difference still gives 600; comparing the raw values would see time running
        // backwards.
        At(kListX + 5, kListY + 70, true, time += 500);
        EXPECT_EQ(v->GetValueY(), 2) << start << ": past it";
        At(kListX + 5, kListY + 70, false, time += 10);
        window->RemoveControl(list->Id());
        list.reset();
        items.clear();
    }
}

// A hidden or disabled list is no target of the mouse: the wheel over its
// place leaves it where it was.
TEST_F(ListBoxTest, AHiddenOrDisabledListIgnoresTheWheel)
{
    for (bool hide : {true, false}) {
        Make(100, 60);  // three rows shown
        Fill(8);
        if (hide)
            list->Hide();
        else
            list->Enable(0, 1);
        At(kListX + 5, RowY(1), false, time += 10);
        // Mouse takes screen coordinates, so the window's position is added, whereas At works in
        // window coordinates.
        ovu_MouseEvent e = Mouse(int(kWindowX) + kListX + 5, int(kWindowY) + RowY(1), false, time += 10);
        e.wheelDown = 1;
        ui->HandleMouseEvents(1, &e);
        At(kListX + 5, RowY(1), false, time += 10);
        EXPECT_EQ(list->GetVerticalRanger()->GetValueY(), 0) << (hide ? "hidden" : "disabled");
        window->RemoveControl(list->Id());
        list.reset();
        items.clear();
    }
}

// A wheel turn over the rows scrolls them a step each way; over another
// place of the window it leaves the list alone.
TEST_F(ListBoxTest, TheWheelOverTheRowsScrollsThem)
{
    Make(100, 60);  // three rows shown
    Fill(8);
    auto wheel = [&](int x, bool down) {
        ovu_MouseEvent e = Mouse(int(kWindowX) + x, int(kWindowY) + RowY(1), false, time += 10);
        (down ? e.wheelDown : e.wheelUp) = 1;
        ui->HandleMouseEvents(1, &e);
        At(x, RowY(1), false, time += 10);   // the turn's state is over
    };
    ovu_Ranger *v = list->GetVerticalRanger();
    Hover(kListX + 5, RowY(1), time += 10);
    wheel(kListX + 5, false);
    // The ranger stops at 0 instead of going negative.
    EXPECT_EQ(v->GetValueY(), 0) << "already at the top";
    wheel(kListX + 5, true);
    wheel(kListX + 5, true);
    EXPECT_EQ(v->GetValueY(), 2);
    EXPECT_FALSE(list->GetItemByIndex(2)->IsHidden());
    // With the top row at 2, rows 0 and 1 have scrolled out of view.
    EXPECT_TRUE(list->GetItemByIndex(1)->IsHidden());
    wheel(kListX + 5, false);
    EXPECT_EQ(v->GetValueY(), 1);
    Hover(150, RowY(1), time += 10);
    wheel(150, true);
    EXPECT_EQ(v->GetValueY(), 1) << "the wheel away from the list";
    EXPECT_TRUE(Selected().empty()) << "scrolling selects nothing";
}

// An item that counts the presses it is given.
class Counting_Item : public ovu_Item {
public:
    // The image and text bases are virtual, so the most derived class has to initialize them
    // itself; the calls inside ovu_Item's constructor are skipped for them.
    Counting_Item(OVU_ERRCODE *err, unsigned long id)
        : ovu_ImageBase(0, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY,
                        OVU_IMAGEBASE_BLTFLAG_COPY),
          ovu_TextBase("", 0), ovu_Item(1, err, id, 0, 0, 80, 20, nullptr, nullptr)
    {
    }
    OVU_ERRCODE MouseLGrabInside(ovu_MouseEvent *e) override
    {
        ++presses;
        // Passing the press on keeps the item's normal handling, so counting does not alter what
        // is tested.
        return ovu_Item::MouseLGrabInside(e);
    }
    int presses = 0;
};

TEST_F(ListBoxTest, ItemsSeeTheMouseOnlyWhenTheListIsNotAbsorbant)
{
    Make(100, 200);
    OVU_ERRCODE err = -99;
    Counting_Item *item = new Counting_Item(&err, 777);
    items.emplace_back(item);
    list->AddItem(item);
    Settle();
    Click(0);
    EXPECT_EQ(item->presses, 0);
    EXPECT_EQ(Reported(), std::vector<std::vector<long>>{{0}});
    EXPECT_EQ(item->IgnoringEvents(), 0);  // accepted again after the event
    // The call returns the former setting, which shows that a new list absorbs the mouse by
    // default.
    EXPECT_EQ(list->SetAbsorbancy(0), 1);
    Settle();
    Click(0);
    EXPECT_EQ(item->presses, 1);
}

// The pointer over the list turns it active, as over any control: its
// active picture shows, and leaving it reports the leave and shows the
// plain picture again.
TEST_F(ListBoxTest, ThePointerOverTheListMakesItActiveUntilItLeaves)
{
    std::string plain = Picture("plain.bmp", {255, 0, 0}, 100, 60);
    std::string lit = Picture("lit.bmp", {0, 255, 0}, 100, 60);
    ldl_datablock *b = ListBlock("hover", 100, 60);
    b->AddAttribute("image0", plain.c_str());
    b->AddAttribute("activeimage0", lit.c_str());
    OVU_ERRCODE err = -99;
    list.reset(new ovu_ListBox(&err, 45, const_cast<char *>("hover"), &Record_Notice, nullptr));
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    window->AddControl(list.get());
    Settle();
    ovu_Surface *s = window->TheSurface();
    // Draws the list afresh and names the picture found at one sample point. Colors are compared
    // with red in the low byte, so {255, 0, 0} reads as 0x0000FF.
    auto drawnColor = [&] {
        list->Draw(nullptr, 0, 0);
        return IsColor(s, kListX + 50, kListY + 30, 0x0000FF)   ? "plain"
               : IsColor(s, kListX + 50, kListY + 30, 0x00FF00) ? "lit"
                                                                 : "other";
    };
    EXPECT_STREQ(drawnColor(), "plain");
    At(kListX + 50, kListY + 30, false, time += 10);
    At(kListX + 51, kListY + 30, false, time += 10);  // moving on inside reports nothing more
    EXPECT_TRUE(list->IsActive());
    EXPECT_STREQ(drawnColor(), "lit");
    EXPECT_EQ(Actions(), std::vector<unsigned long>{OVU_LISTBOX_ACTION_MOUSEOVER});
    At(190, 95, false, time += 10);
    EXPECT_FALSE(list->IsActive());
    EXPECT_STREQ(drawnColor(), "plain");
    // The enter's notice is still in the record, and the leave adds a second one with the same
    // action value, 0.
    EXPECT_EQ(Actions(), (std::vector<unsigned long>{0, 0})) << "the enter and the leave";
}

// The list's picture and text cover the list area widened left and up by
// the item offsets; nothing beyond it.
TEST_F(ListBoxTest, TheBackgroundReachesOutByTheItemOffsets)
{
    // The picture is exactly as large as the widened area, 105 by 64, so it covers x 5 to 109 and
    // y 16 to 79.
    std::string picture = Picture("back.bmp", {255, 0, 0}, 100 + 5, 60 + 4);
    ldl_datablock *b = ListBlock("backed", 100, 60);
    b->AddAttribute("image0", picture.c_str());
    b->AddAttribute("itemoffsetx", 5);
    b->AddAttribute("itemoffsety", 4);
    OVU_ERRCODE err = -99;
    list.reset(new ovu_ListBox(&err, 44, const_cast<char *>("backed"), &Record_Notice, nullptr));
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    window->AddControl(list.get());
    ovu_Surface *s = window->TheSurface();
    tagRECT all = {0, 0, 200, 100};
    // Gray is laid down first so that a pixel the list does not touch can be told from one it
    // paints.
    blitter->ColorBlt(s, &all, 0x808080, 0);
    list->Draw(nullptr, 0, 0);
    struct Case {
        int x, y;
        // Two opposite corners just inside the area, then one point just outside each of the four
        // sides.
        bool red;
    } cases[] = {
        {kListX - 5, kListY - 4, true},         {kListX + 99, kListY + 59, true},
        {kListX - 6, kListY + 10, false},       {kListX + 10, kListY - 5, false},
        {kListX + 100, kListY + 10, false},     {kListX + 10, kListY + 60, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsColor(s, c.x, c.y, 0x0000FF), c.red) << c.x << "," << c.y;
    // Without this second fill the red left by Draw would make the next check pass by itself.
    blitter->ColorBlt(s, &all, 0x808080, 0);
    list->DrawThisNotText(nullptr, 0, 0, nullptr);  // the same area without the text
    EXPECT_TRUE(IsColor(s, kListX - 5, kListY - 4, 0x0000FF));
}

TEST_F(ListBoxTest, SelectedRowsAreDrawnSunken)
{
    Make(100, 60);
    Fill(3);
    list->SelectItem(1L);
    ovu_Surface *s = window->TheSurface();
    tagRECT all = {0, 0, 200, 100};
    blitter->ColorBlt(s, &all, 0x808080, 0);
    list->Draw(nullptr, 0, 0);
    // The bevel of row 1 darkens its top edge; row 0 stays plain.
    EXPECT_FALSE(IsColor(s, kListX + 20, kListY + kRowHeight, 0x808080));
    EXPECT_TRUE(IsColor(s, kListX + 20, kListY + 5, 0x808080));
    // Only the edge is changed: the middle of the selected row keeps the background.
    EXPECT_TRUE(IsColor(s, kListX + 20, kListY + kRowHeight + 10, 0x808080));
}

TEST_F(ListBoxTest, ASelectImageFromTheLayoutReplacesTheBevel)
{
    std::string picture = Picture("select.bmp", {0, 0, 255}, 30, 20);
    ldl_datablock *b = ListBlock("pick", 100, 60);
    b->AddAttribute("selectimage", picture.c_str());
    OVU_ERRCODE err = -99;
    list.reset(new ovu_ListBox(&err, 43, const_cast<char *>("pick"), &Record_Notice, nullptr));
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    ASSERT_NE(list->GetSelectImage(), nullptr);
    window->AddControl(list.get());
    Fill(3);
    list->SelectItem(2L);
    ovu_Surface *s = window->TheSurface();
    tagRECT all = {0, 0, 200, 100};
    blitter->ColorBlt(s, &all, 0x808080, 0);
    list->Draw(nullptr, 0, 0);
    // Blue {0, 0, 255} reads as 0xFF0000. The picture is 30 wide and drawn at its own size, so x 5
    // of the row is blue while x 35 keeps the background.
    EXPECT_TRUE(IsColor(s, kListX + 5, kListY + 2 * kRowHeight + 5, 0xFF0000));
    EXPECT_TRUE(IsColor(s, kListX + 35, kListY + 2 * kRowHeight + 5, 0x808080));
    EXPECT_TRUE(IsColor(s, kListX + 5, kListY + kRowHeight + 5, 0x808080));
}

}  // namespace
