/*
 * Drives drags between two list boxes by feeding mouse states to the fixture's window and checking
 * which rows each list holds afterwards. A press on a row brings up a carrier window, which the
 * lists expose through a static getter. Moving off the source list takes the item out of it, and
 * the release, or the state after it, settles where the item ends up. Each test advances one
 * shared clock, so the states reach the window in time order.
 */
#include "common/widgets/ovu_listbox.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/core/ovu_dragdropwindow.h"
#include "tests/common/widgets_fixture.h"

namespace {

// Two lists side by side in the fixture's window: A at (10, 20) and B at
// (110, 20), each 80 by 60 with rows of 20; items carry ids unique to both.
class ListDragTest : public WidgetsFixture {
protected:
    static constexpr int kRow = 20, kAX = 10, kBX = 110, kTop = 20;

    void SetUp() override
    {
        WidgetsFixture::SetUp();
        a = MakeList(41, kAX);
        b = MakeList(42, kBX);
        for (int i = 0; i < 3; ++i)
            a->AddItem(NewItem());
        for (int i = 0; i < 2; ++i)
            b->AddItem(NewItem());
        // A few states so that every region has seen the tree as it now stands.
        for (int i = 0; i < 3; ++i)
            At(195 - i, 95, false, time += 1000);
        Widget_Notices().clear();
    }
    void TearDown() override
    {
        // Each list leaves the window before it is deleted, so the window keeps no pointer to a
        // dead control. The items are freed after the lists that refer to them.
        for (ovu_ListBox *l : {a, b}) {
            window->RemoveControl(l->Id());
            delete l;
        }
        items.clear();
        WidgetsFixture::TearDown();
    }
    ovu_ListBox *MakeList(unsigned long id, int x)
    {
        OVU_ERRCODE err = -99;
        auto *l = new ovu_ListBox(&err, id, x, kTop, 80, 60, &Record_Notice, nullptr);
        EXPECT_EQ(err, OVU_ERRCODE_SUCCESS);
        l->EnableDragDrop(1);
        window->AddControl(l);
        return l;
    }
    ovu_Item *NewItem()
    {
        OVU_ERRCODE err = -99;
        // The id is worked out before the item joins the vector, so numbering starts at 7000: A
        // gets 7000 to 7002, B gets 7003 and 7004.
        items.emplace_back(new ovu_Item(1, &err, 7000 + items.size(), 0, 0, 80, kRow, nullptr, nullptr));
        EXPECT_EQ(err, OVU_ERRCODE_SUCCESS);
        return items.back().get();
    }
    // Middle of a row in window coordinates: row 1 gives 20 + 20 + 10 = 50.
    static int RowY(int row) { return kTop + row * kRow + kRow / 2; }
    std::vector<unsigned long> Ids(ovu_ListBox *l) const
    {
        std::vector<unsigned long> out;
        for (long i = 0; i < l->NumItems(); ++i)
            out.push_back(l->GetItemByIndex(i)->Id());
        return out;
    }
    // The carrier counts as a child of the UI, so comparing with an earlier count shows whether
    // one was left behind.
    long Windows() const { return ui->NumChildren(); }

    ovu_ListBox *a = nullptr, *b = nullptr;
    std::vector<std::unique_ptr<ovu_Item>> items;
    uint32_t time = 1000;
};

TEST_F(ListDragTest, AnItemDraggedOntoAnotherListJoinsItsEnd)
{
    long before = Windows();
    Hover(kAX + 5, RowY(1), time += 600);
    At(kAX + 5, RowY(1), true, time += 600);  // press on A's row 1
    ovu_DragDropWindow *carrier = ovu_ListBox::GetDragDropWindow();
    ASSERT_NE(carrier, nullptr);
    EXPECT_EQ(carrier->GetDragDropItem(), items[1].get());
    EXPECT_EQ(carrier->GetLaunchPad(), a);
    EXPECT_EQ(Windows(), before + 1);
    EXPECT_EQ(carrier->X(), kWindowX + kAX);  // over the item on the screen
    EXPECT_EQ(carrier->Y(), kWindowY + kTop + kRow);
    EXPECT_EQ(Actions(), std::vector<unsigned long>{OVU_LISTBOX_ACTION_SELECT});  // committed at once

    At(kAX + 40, RowY(1), true, time += 10);  // still inside A
    EXPECT_EQ(Ids(a).size(), 3u);
    long x = carrier->X();
    At(kBX + 20, RowY(1), true, time += 10);  // over B: the item has left A
    EXPECT_EQ(Ids(a), (std::vector<unsigned long>{7000, 7002}));
    // The mouse went from x 50 to x 130, so the carrier must have moved by 80.
    EXPECT_EQ(carrier->X() - x, (kBX + 20) - (kAX + 40));  // the carrier follows the mouse
    At(kBX + 20, RowY(1), false, time += 10);  // dropped on B

    EXPECT_EQ(ovu_ListBox::GetDragDropWindow(), nullptr);
    EXPECT_EQ(Windows(), before);
    EXPECT_EQ(Ids(b), (std::vector<unsigned long>{7003, 7004, 7001}));
    EXPECT_EQ(Ids(a), (std::vector<unsigned long>{7000, 7002}));
    EXPECT_EQ(ovu_Control::GetMouseOwnership(), nullptr);
    EXPECT_EQ(a->SelectMode(), 0);
}

TEST_F(ListDragTest, APressAndReleaseInPlaceLeavesTheItemWhereItWas)
{
    At(kAX + 5, RowY(2), true, time += 600);
    // The mouse never leaves A, so the item stays in its list and the press ends as a plain
    // selection of row 2.
    At(kAX + 5, RowY(2), false, time += 10);
    EXPECT_EQ(ovu_ListBox::GetDragDropWindow(), nullptr);
    EXPECT_EQ(Ids(a), (std::vector<unsigned long>{7000, 7001, 7002}));
    EXPECT_EQ(a->GetSelectedItemIndex(), 2);
}

TEST_F(ListDragTest, AnItemDroppedOnNoListGoesBackToItsRow)
{
    At(kAX + 5, RowY(0), true, time += 600);
    // Both lists end at y 80, so 95 lies outside them.
    At(kAX + 5, 95, true, time += 10);  // below A, on no list
    EXPECT_EQ(Ids(a), (std::vector<unsigned long>{7001, 7002}));
    At(kAX + 5, 95, false, time += 10);
    At(kAX + 6, 95, false, time += 10);  // the next state finds the drag unclaimed
    EXPECT_EQ(ovu_ListBox::GetDragDropWindow(), nullptr);
    EXPECT_EQ(Ids(a), (std::vector<unsigned long>{7000, 7001, 7002}));
    EXPECT_EQ(Ids(b), (std::vector<unsigned long>{7003, 7004}));
}

TEST_F(ListDragTest, ListsWithoutDragAndDropOnlySelect)
{
    a->EnableDragDrop(0);
    At(kAX + 5, RowY(1), true, time += 600);
    EXPECT_EQ(ovu_ListBox::GetDragDropWindow(), nullptr);
    // With drag and drop off, asking for a carrier directly yields none either.
    EXPECT_EQ(a->CreateDragDropWindow(items[0].get()), nullptr);
    At(kBX + 20, RowY(1), true, time += 10);
    At(kBX + 20, RowY(1), false, time += 10);
    EXPECT_EQ(Ids(a).size(), 3u);
    EXPECT_EQ(Ids(b).size(), 2u);
}

TEST_F(ListDragTest, DestroyingAListDuringADragRemovesTheCarrier)
{
    long before = Windows();
    At(kAX + 5, RowY(0), true, time += 600);
    ASSERT_NE(ovu_ListBox::GetDragDropWindow(), nullptr);
    window->RemoveControl(b->Id());
    delete b;
    // The drag began on A, yet destroying B ends it. The new B gives TearDown a live list to
    // remove and delete.
    b = MakeList(43, kBX);
    EXPECT_EQ(ovu_ListBox::GetDragDropWindow(), nullptr);
    EXPECT_EQ(Windows(), before);
    At(kAX + 5, RowY(0), false, time += 10);
    // The mouse stayed on A throughout, so the dragged item had not left its row.
    EXPECT_EQ(Ids(a).size(), 3u);
}

}  // namespace
