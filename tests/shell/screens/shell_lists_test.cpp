/*
 * Drives the shell's list widgets, which are the pop-up list, the tri list box, the key-binding
 * list and the drop-down, through mouse, wheel, key and joystick input. It then checks their
 * selection, scrolling and notices. Items are made by the fixture's Item helper and handed to a
 * list, which stacks them in rows, so with the usual 20-pixel items a y coordinate picks the row.
 * The fixture's window holds the shown list, and a test that builds several in turn must take each
 * one out before the next. Clock readings only grow within a test, because holds, double clicks
 * and captures are judged by the time between them.
 */
#include <gtest/gtest.h>

#include "common/widgets/ovu_button.h"
#include "common/widgets/ovu_static.h"
#include "shell/data/mt7_bindingslistbox.h"
#include "shell/screens/mt7_item.h"
#include "shell/screens/mt7_popuplist.h"
#include "shell/screens/mt7_trilistbox.h"
#include "shell/screens/mt7_window.h"
#include "tests/shell/widget_fixture.h"

namespace shell_lists_test {

namespace {

// The pop-up list may grow to 100 pixels, of which the two arrows take 20 when shown. The tri list
// starts at y 0 and is 200 high, so with 20-pixel items y 25 is row 1, y 45 is row 2 and y 70 lies
// below a list of three.
const char kLayout[] =
    "pop {\n int xpix 10\n int ypix 0\n int widthpix 60\n int heightpix 20\n int dispmaxheight 100\n"
    " uparrow {\n  int widthpix 60\n  int heightpix 10\n }\n"
    " downarrow {\n  int widthpix 60\n  int heightpix 10\n }\n"
    "}\n"
    "tri {\n int xpix 10\n int ypix 0\n int widthpix 80\n int heightpix 200\n}\n"
    "drop {\n int xpix 10\n int ypix 10\n int widthpix 80\n int heightpix 20\n"
    " button {\n  int widthpix 16\n  int heightpix 20\n }\n"
    " window {\n  int widthpix 96\n  int heightpix 60\n"
    "  listbox {\n   int widthpix 96\n   int heightpix 60\n  }\n }\n"
    "}\n";

class ShellListsTest : public ShellWidgetFixture {
protected:
    void SetUp() override { StartWidgets(kLayout); }
    // Item ids count up from 500, so they differ within a test and stay clear of the list's own id
    // 10. The caller gets a plain pointer, to be added to a list.
    mt7_Item *Item(long w = 50, long h = 20)
    {
        OVU_ERRCODE err = -99;
        auto *item = new mt7_Item(&err, 500 + items++, 0, 0, w, h);
        EXPECT_EQ(err, OVU_ERRCODE_SUCCESS);
        return item;
    }
    // The id is 10 on every call, so a test calling this again removes the earlier list from the
    // window first.
    mt7_PopUpList *Pop()
    {
        OVU_ERRCODE err = -99;
        auto *list = Show(new mt7_PopUpList(&err, 10, Name("pop"), Record_Notice, nullptr));
        EXPECT_EQ(err, OVU_ERRCODE_SUCCESS);
        return list;
    }
    int items = 0;
};

TEST_F(ShellListsTest, PopUpListShowsArrowsOnlyWhenTheItemsDoNotFit)
{
    mt7_PopUpList *list = Pop();
    for (int i = 0; i < 4; ++i)
        list->AddItem(Item());
    // Four items of 20 make 80, which fits under the 100 limit, so the list shrinks to its items
    // and needs no arrows.
    EXPECT_FALSE(list->ArrowsShown());
    EXPECT_EQ(list->Height(), 80);
    EXPECT_TRUE(list->GetUpArrow()->IsHidden());
    for (int i = 0; i < 6; ++i)
        list->AddItem(Item());
    // Ten items need 200 pixels. The arrows take 10 each, leaving a pane of 80 that shows four
    // whole rows, and 10 + 80 + 10 gives the full height of 100. The width follows the items, 50,
    // and not the 60 of the layout.
    EXPECT_TRUE(list->ArrowsShown());
    EXPECT_EQ(list->VisibleCount(), 4);
    EXPECT_EQ(list->PaneHeight(), 80);
    EXPECT_EQ(list->Height(), 100);
    EXPECT_EQ(list->Width(), 50);
    EXPECT_EQ(list->GetPane()->Y(), 10);
    EXPECT_EQ(list->GetDownArrow()->Y(), 90);
    EXPECT_FALSE(list->GetItemByIndex(3)->IsHidden());
    EXPECT_TRUE(list->GetItemByIndex(4)->IsHidden());
    // The down arrow scrolls by one row.
    Click(20, 95);
    EXPECT_EQ(list->FirstVisible(), 1);
    EXPECT_TRUE(list->GetItemByIndex(0)->IsHidden());
    EXPECT_FALSE(list->GetItemByIndex(4)->IsHidden());
    // Item y positions are relative to the pane. With row 1 at the top, item 4 is the fourth
    // visible row, at 3 * 20 = 60.
    EXPECT_EQ(list->GetItemByIndex(4)->Y(), 60);
}

// The wheel over a pop-up list moves its rows a step, within its ends.
TEST_F(ShellListsTest, TheWheelScrollsAPopUpList)
{
    mt7_PopUpList *list = Pop();
    for (int i = 0; i < 10; ++i)
        list->AddItem(Item());
    ASSERT_EQ(list->VisibleCount(), 4);
    uint32_t time = 1000;
    Mouse(20, 40, false, false, time);
    Wheel(20, 40, true, time += 100);
    Wheel(20, 40, true, time += 100);
    // Each wheel event moves one row, so two of them put rows 2 to 5 in view.
    EXPECT_EQ(list->FirstVisible(), 2);
    EXPECT_FALSE(list->GetItemByIndex(5)->IsHidden());
    Wheel(20, 40, false, time += 100);
    EXPECT_EQ(list->FirstVisible(), 1);
    for (int i = 0; i < 10; ++i)
        Wheel(20, 40, true, time += 100);
    // Ten rows with four visible leave 6 as the highest first row, although ten more steps from 1
    // would reach 11.
    EXPECT_EQ(list->FirstVisible(), 6) << "the last rows in view, no further";
    Wheel(150, 40, false, time += 100);
    EXPECT_EQ(list->FirstVisible(), 6) << "the wheel away from the list";
}

// The wheel leaves a pop-up list alone when the list is hidden or
// disabled, or when a window in front of it lies under the pointer.
TEST_F(ShellListsTest, TheWheelLeavesAHiddenDisabledOrCoveredPopUpListAlone)
{
    // The branches below compare pointers, not text. That works because kind is copied from this
    // same array.
    const char *const kinds[] = {"hidden", "disabled", "covered"};
    uint32_t time = 1000;
    for (const char *kind : kinds) {
        mt7_PopUpList *list = Pop();
        for (int i = 0; i < 10; ++i)
            list->AddItem(Item());
        ASSERT_EQ(list->VisibleCount(), 4);
        OVU_ERRCODE err = -99;
        // The cover spans y 20 to 80 of the list's window, so it lies over the pointer at (20,
        // 40). It is built in every round but joins the ui only in the covered one.
        ovu_Window cover(&err, 900, kWindowX, kWindowY + 20, 100, 60, 16, OVU_WINDOW_TYPE_NORMAL);
        ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
        if (kind == kinds[0])
            list->Hide();
        else if (kind == kinds[1])
            list->Enable(0, 1);
        else
            ui->AddChild(&cover);
        Mouse(20, 40, false, false, time += 100);
        Wheel(20, 40, true, time += 100);
        EXPECT_EQ(list->FirstVisible(), 0) << kind;
        if (kind == kinds[2]) {
            // The cover is a local object, so it must leave the ui before the round ends and
            // destroys it. The same wheel turn then scrolls, which shows that the cover alone was
            // holding it back.
            ui->RemoveChild(cover.Id());
            Wheel(20, 40, true, time += 100);
            EXPECT_EQ(list->FirstVisible(), 1) << "uncovered";
        }
        // The pointer moves off the list before the list is taken out of the window and deleted.
        // Resetting shown afterwards keeps the fixture from holding on to the deleted list.
        Mouse(150, 90, false, false, time += 100);
        window->RemoveChild(list->Id());
        delete list;
        shown = nullptr;
    }
}

TEST_F(ShellListsTest, ClickSelectsARowAndAClickOnTheSelectedRowClearsIt)
{
    mt7_PopUpList *list = Pop();
    for (int i = 0; i < 3; ++i)
        list->AddItem(Item());
    Widget_Notices().clear();
    // Three rows fit without arrows, so the pane starts at the top of the list and y 25 falls on
    // index 1. The select notice is action 1 with the row index as its data.
    Click(20, 25);   // the second row
    EXPECT_EQ(list->GetSelectedItemIndex(), 1);
    EXPECT_TRUE(list->GetItemByIndex(1)->IsSelected());
    ASSERT_FALSE(Widget_Notices().empty());
    EXPECT_EQ(Actions().back(), 1u);
    EXPECT_EQ(Data().back(), 1u);
    Widget_Notices().clear();
    Click(20, 25);
    EXPECT_EQ(list->GetSelectedItemIndex(), -1);
    for (auto &n : Widget_Notices())
        EXPECT_NE(n.action, 1u);   // the release sends nothing
}

TEST_F(ShellListsTest, ForceSelectSelectsTheFirstItemAndKeepsASelection)
{
    mt7_PopUpList *list = Pop();
    // With force select on, the list may not be left without a selection while it has items. The
    // first item added is therefore selected at once, with a notice for index 0.
    list->SetForceSelect(1);
    Widget_Notices().clear();
    list->AddItem(Item());
    EXPECT_EQ(Actions(), (std::vector<unsigned long>{1}));
    EXPECT_EQ(Data(), (std::vector<unsigned long>{0}));
    list->AddItem(Item());
    list->AddItem(Item());
    list->SelectItem(2L);
    Widget_Notices().clear();
    EXPECT_EQ(list->DeselectItem(1L), OVU_ERRCODE_SUCCESS);   // not the selection
    EXPECT_TRUE(Widget_Notices().empty());
    // Deselecting the selected last row moves the selection to its neighbour, index 1, and
    // announces it. The earlier call for a row that was not selected succeeds without doing
    // anything.
    list->DeselectItem(2L);
    EXPECT_EQ(list->GetSelectedItemIndex(), 1);
    EXPECT_EQ(Data(), (std::vector<unsigned long>{1}));
    list->SelectItem(2L);
    // The pointer is fetched before the removal, since index 2 no longer exists afterwards and the
    // test has to delete the item itself.
    mt7_Item *last = list->GetItemByIndex(2);
    list->RemoveItemByIndex(2);   // the selected last item
    EXPECT_EQ(list->GetSelectedItemIndex(), 1);
    delete last;   // removing does not destroy
    EXPECT_EQ(list->SelectItem(5L), OVU_ERRCODE_BADARGUMENT);
}

TEST_F(ShellListsTest, DeselectWithoutForceClearsTheFlagAndCallsNothing)
{
    mt7_PopUpList *list = Pop();
    list->AddItem(Item());
    list->AddItem(Item());
    list->SelectItem(1L);
    Widget_Notices().clear();
    // Without force select the selection simply goes to -1, the item's own flag is cleared with
    // it, and no notice is sent.
    list->DeselectItem(1L);
    EXPECT_EQ(list->GetSelectedItemIndex(), -1);
    EXPECT_FALSE(list->GetItemByIndex(1)->IsSelected());
    EXPECT_TRUE(Widget_Notices().empty());
}

TEST_F(ShellListsTest, TriListBoxReportsRightPressesByRow)
{
    OVU_ERRCODE err = -99;
    auto *list = Show(new mt7_triListBox(&err, 10, Name("tri"), Record_Notice, nullptr));
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    for (int i = 0; i < 3; ++i)
        list->AddItem(Item(60, 20));
    ASSERT_EQ(list->MaxItemHeight(), 20);
    ASSERT_GE(list->ItemsPerHeight(), 3);
    // A hover comes first and its notices are dropped, so that only those of the right press are
    // examined.
    Mouse(30, 70, false, false, 2000);
    Widget_Notices().clear();
    Mouse(30, 70, false, true, 2100);   // below the three rows
    Mouse(30, 70, false, false, 2200);
    for (auto &n : Widget_Notices())
        EXPECT_TRUE(n.action != 7 && n.action != 9);
    Widget_Notices().clear();
    Mouse(30, 45, false, false, 2300);
    Widget_Notices().clear();
    Mouse(30, 45, false, true, 2400);
    Mouse(30, 45, false, false, 2500);
    std::vector<unsigned long> want = {7, 9}, got;
    std::vector<unsigned long> rows;
    // Only right press 7 and right release 9 are collected, as the list may send other notices in
    // between. Both must carry row 2, the row under y 45.
    for (auto &n : Widget_Notices())
        if (n.action == 7 || n.action == 9) {
            got.push_back(n.action);
            rows.push_back(n.data);
        }
    EXPECT_EQ(got, want);
    EXPECT_EQ(rows, (std::vector<unsigned long>{2, 2}));
    // A right press let go outside the list ends the press.
    Mouse(30, 45, false, true, 2600);
    EXPECT_TRUE(list->IsDown());
    // The list ends at x 90, so x 150 is outside it. The drag and the release both happen there,
    // yet the list must still see the release and drop its down state.
    Mouse(150, 45, false, true, 2700);
    Mouse(150, 45, false, false, 2800);
    EXPECT_FALSE(list->IsDown());
    EXPECT_FALSE(list->IsActive());
    list->RemoveItems(1);
}

TEST_F(ShellListsTest, TriListBoxMirrorsItsSelectionIntoTheItems)
{
    OVU_ERRCODE err = -99;
    auto *list = Show(new mt7_triListBox(&err, 10, Name("tri"), Record_Notice, nullptr));
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    std::vector<mt7_Item *> rows;
    for (int i = 0; i < 3; ++i) {
        rows.push_back(Item(60, 20));
        list->AddItem(rows.back());
    }
    // The list box keeps the selection, and each item has its own flag. Selecting row 2 must also
    // clear the flag of row 1, or two rows would count as selected.
    list->SelectItem(1L);
    EXPECT_TRUE(rows[1]->IsSelected());
    list->SelectItem(2L);
    EXPECT_FALSE(rows[1]->IsSelected());
    EXPECT_TRUE(rows[2]->IsSelected());
    list->RemoveItems(1);
}

// A press held still on a row is reported as held only once the control's
// time-out has passed since the press, at clock readings far above it, for
// the plain list box and the key-binding list built on it.
TEST_F(ShellListsTest, ListBoxReportsAHeldPressOnlyAfterItsTimeOut)
{
    // Counts the select notices whose data is the held marker instead of a row index.
    auto heldNotices = [] {
        int n = 0;
        for (auto &notice : Widget_Notices())
            n += notice.action == OVU_LISTBOX_ACTION_SELECT && notice.data == MT7_TRILISTBOX_HELD;
        return n;
    };
    for (int bindings = 0; bindings < 2; ++bindings) {
        SCOPED_TRACE(bindings ? "key-binding list" : "tri list box");
        OVU_ERRCODE err = -99;
        mt7_triListBox *list = bindings ? new mt7_bindingsListBox(&err, 10, Name("tri"), Record_Notice, nullptr)
                                        : new mt7_triListBox(&err, 10, Name("tri"), Record_Notice, nullptr);
        Show(list);
        ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
        for (int i = 0; i < 3; ++i)
            list->AddItem(Item(60, 20));
        // The readings below are worked out for a time-out of 500 ms, so the test stops here if
        // that differs.
        ASSERT_EQ(list->GetTimeOut(), 500u);
        const uint32_t t0 = 3600000;   // an hour after start
        Mouse(30, 25, false, false, t0 - 100);
        Widget_Notices().clear();
        Mouse(30, 25, true, false, t0);
        // The rest starts with the first state that finds the mouse still.
        for (uint32_t dt : {10u, 250u, 510u})
            Mouse(30, 25, true, false, t0 + dt);
        // The rest is counted from the state at t0 + 10. At t0 + 510 exactly 500 ms have passed,
        // which is not yet enough, and at t0 + 520 it is 510.
        EXPECT_EQ(heldNotices(), 0);
        Mouse(30, 25, true, false, t0 + 520);
        EXPECT_EQ(heldNotices(), 1);
        Mouse(30, 25, true, false, t0 + 540);   // and on every still state after
        EXPECT_EQ(heldNotices(), 2);
        Mouse(30, 25, false, false, t0 + 600);
        list->RemoveItems(1);
        window->RemoveChild(list->Id());
        delete list;
        shown = nullptr;
    }
}

TEST_F(ShellListsTest, DropDownBuildsTheShellsWindowAndListBox)
{
    OVU_ERRCODE err = -99;
    auto *drop = Show(new mt7_DropDown(&err, 10, Name("drop"), Record_Notice, nullptr));
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    // The casts check that the drop-down makes the shell's own window and list box classes and not
    // plain ones. The two sizes come from the button and window blocks of the layout.
    EXPECT_NE(dynamic_cast<mt7_Window *>(drop->GetListBoxWindow()), nullptr);
    EXPECT_NE(dynamic_cast<mt7_triListBox *>(drop->GetListBox()), nullptr);
    EXPECT_EQ(drop->GetButtonSize(), 16);
    EXPECT_EQ(drop->GetWindowSize(), 60);
    drop->AddItem(Item(60, 20));
    drop->AddItem(Item(60, 20));
    EXPECT_EQ(drop->GetListBox()->NumItems(), 2);
    drop->GetListBox()->RemoveItems(1);
}


void PressKey(ovu_Control *c, uint32_t key, bool down, uint32_t time)
{
    // The event goes straight to the control, with no need for it to have the keyboard focus. The
    // fourth field repeats the key for codes below 0x100 and is 0 for higher ones.
    ovu_KeyboardEvent e{key, down ? 1u : 0u, time, key < 0x100 ? key : 0u, {}};
    c->HandleKeyboardEvent(&e);
}

// The captures the binding actions see: code 103 to 106 notices only.
std::vector<unsigned long> Captures()
{
    std::vector<unsigned long> out;
    for (auto &n : Widget_Notices())
        if (n.action >= MT7_BINDINGS_KEY && n.action <= MT7_BINDINGS_PRIMED)
            out.push_back(n.action);
    return out;
}

// Priming arms the list for a single capture. A key, mouse or joystick input that is taken sends
// one notice and disarms it, while an input that is turned down leaves it armed. The time of the
// last capture is kept between primings, so the readings below are chosen against it.
TEST_F(ShellListsTest, BindingsListCapturesTheNextInputOnceAfterADoubleClick)
{
    OVU_ERRCODE err = -99;
    auto *list = Show(new mt7_bindingsListBox(&err, 10, Name("tri"), Record_Notice, nullptr));
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    for (int i = 0; i < 3; ++i)
        list->AddItem(Item(60, 20));

    // Not primed: a click selects a row and keys are not reported.
    Mouse(30, 25, false, false, 1000);
    Mouse(30, 25, true, false, 1100);
    Mouse(30, 25, false, false, 1150);
    EXPECT_EQ(list->GetSelectedItemIndex(), 1);
    Widget_Notices().clear();
    PressKey(list, 'a', true, 1200);
    EXPECT_TRUE(Captures().empty());

    // A double click primes the box; the next key press is reported once.
    Mouse(30, 25, true, false, 2000);
    Mouse(30, 25, false, false, 2050);
    Mouse(30, 25, true, false, 2100);
    Mouse(30, 25, false, false, 2150);
    EXPECT_EQ(Captures(), (std::vector<unsigned long>{MT7_BINDINGS_PRIMED}));
    ASSERT_TRUE(list->IsPrimed());
    Widget_Notices().clear();
    PressKey(list, 'b', false, 2200);   // a release is never reported
    PressKey(list, 'b', true, 2300);
    EXPECT_EQ(Captures(), (std::vector<unsigned long>{MT7_BINDINGS_KEY}));
    EXPECT_FALSE(list->IsPrimed());
    Widget_Notices().clear();
    PressKey(list, 'c', true, 2400);
    EXPECT_TRUE(Captures().empty());

    // Primed again: the same key within the time-out is a repeat, another
    // key is taken at once.
    list->PrimeBind();
    // The key was last captured at 2300, so this press comes 200 ms later, inside the 500 ms
    // time-out.
    PressKey(list, 'b', true, 2500);
    EXPECT_TRUE(Captures().empty());
    EXPECT_TRUE(list->IsPrimed());
    PressKey(list, 'd', true, 2600);
    EXPECT_EQ(Captures(), (std::vector<unsigned long>{MT7_BINDINGS_KEY}));

    // Mouse input is captured only past the time-out since the last capture.
    Widget_Notices().clear();
    list->PrimeBind();
    // The last capture was at 2600. Moving the mouse at 2700 is too soon and is ignored, while at
    // 3200 the gap is 600 ms and mere motion is enough to be captured.
    Mouse(40, 25, false, false, 2700);
    EXPECT_TRUE(Captures().empty());
    EXPECT_TRUE(list->IsPrimed());
    Mouse(50, 25, false, false, 3200);
    EXPECT_EQ(Captures(), (std::vector<unsigned long>{MT7_BINDINGS_MOUSE}));
    EXPECT_FALSE(list->IsPrimed());

    // A joystick control is captured like a key.
    Widget_Notices().clear();
    list->PrimeBind();
    ovu_JoystickEvent stick{};
    stick.control = 12;
    stick.changed = 1;
    stick.time = 4000;
    list->JoystickCallback(&stick);
    EXPECT_EQ(Captures(), (std::vector<unsigned long>{MT7_BINDINGS_JOYSTICK}));

    // Primed, a turn of the wheel is the input to bind, not a scroll.
    for (int i = 0; i < 9; ++i)
        list->AddItem(Item(60, 20));
    Widget_Notices().clear();
    list->PrimeBind();
    // Nine more rows make twelve, 240 pixels in a list 200 high, so there is something to scroll.
    // The position counts as 0 if no vertical ranger exists yet.
    const long top = list->GetVerticalRanger() ? list->GetVerticalRanger()->GetValueY() : 0;
    Wheel(30, 25, true, 5500);
    EXPECT_EQ(Captures(), (std::vector<unsigned long>{MT7_BINDINGS_MOUSE}));
    if (list->GetVerticalRanger())
        EXPECT_EQ(list->GetVerticalRanger()->GetValueY(), top);
    // Not primed, it scrolls the commands.
    Wheel(30, 25, true, 5600);
    ASSERT_NE(list->GetVerticalRanger(), nullptr);
    // The capture at 5500 disarmed the list, so the next wheel turn is ordinary input again and
    // moves the list by one step.
    EXPECT_EQ(list->GetVerticalRanger()->GetValueY(), top + 1);
    list->RemoveItems(1);
}

}  // namespace

}  // namespace shell_lists_test
