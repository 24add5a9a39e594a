#include "common/widgets/ovu_dropdown.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "common/core/ovu_ui.h"
#include "common/widgets/ovu_button.h"
#include "tests/common/widgets_fixture.h"

namespace {

class DropDownTest : public WidgetsFixture {
protected:
    static constexpr int kX = 20, kY = 10;

    void TearDown() override
    {
        if (drop && drop->GetParent())
            window->RemoveControl(drop->Id());
        drop.reset();
        items.clear();
        WidgetsFixture::TearDown();
    }
    // A 120 x 20 drop-down at (20, 10) of the window.
    ovu_DropDown *Make(long windowSize = 0)
    {
        OVU_ERRCODE err = -99;
        drop.reset(new ovu_DropDown(&err, 60, kX, kY, 120, 20, 0, windowSize, &Record_Notice,
                                    nullptr, 1));
        EXPECT_EQ(err, OVU_ERRCODE_SUCCESS);
        window->AddControl(drop.get());
        return drop.get();
    }
    ovu_Item *NewItem()
    {
        OVU_ERRCODE err = -99;
        items.emplace_back(new ovu_Item(1, &err, 2000 + items.size(), 0, 0, 100, 20, nullptr,
                                        nullptr));
        EXPECT_EQ(err, OVU_ERRCODE_SUCCESS);
        return items.back().get();
    }
    void Fill(int n)
    {
        for (int i = 0; i < n; ++i)
            drop->AddItem(NewItem());
        Settle();
    }
    void Settle()
    {
        At(5, 95, false, time += 1000);
        Widget_Notices().clear();
    }
    void ClickWindow(int x, int y)
    {
        At(x, y, true, time += 600);
        At(x, y, false, time += 10);
    }
    void ClickScreen(int x, int y)
    {
        Send(x, y, true, time += 600);
        Send(x, y, false, time += 10);
    }

    uint32_t time = 1000;
    std::unique_ptr<ovu_DropDown> drop;
    std::vector<std::unique_ptr<ovu_Item>> items;
};

TEST_F(DropDownTest, PartsArePlacedAroundTheControl)
{
    Make();
    EXPECT_EQ(drop->GetWindowSize(), 120);  // the width, not the height
    EXPECT_EQ(drop->GetButtonSize(), 10);
    ovu_Button *button = drop->GetButton();
    EXPECT_EQ(button->X(), 120);
    EXPECT_EQ(button->Width(), 10);
    EXPECT_EQ(button->Height(), 20);
    EXPECT_EQ(drop->GetListBoxWindow()->Width(), 130);
    EXPECT_EQ(drop->GetListBoxWindow()->Height(), 120);
    EXPECT_TRUE(drop->GetListBox()->IsForceSelect());
    drop->SetButtonSize(16);
    EXPECT_EQ(button->Width(), 16);
}

TEST_F(DropDownTest, OpensOnlyWithAChoiceUnlessAlwaysPopup)
{
    Make();
    Fill(1);
    drop->ToggleListBoxWindow();
    EXPECT_FALSE(drop->IsListShown());
    drop->RemoveItem(items[0]->Id());
    drop->SetAlwaysPopup(1);
    drop->ToggleListBoxWindow();
    EXPECT_TRUE(drop->IsListShown());
    drop->ToggleListBoxWindow();
    EXPECT_FALSE(drop->IsListShown());
}

TEST_F(DropDownTest, TheFirstEntryIsChosenAndReportedOnce)
{
    Make();
    drop->AddItem(NewItem());
    EXPECT_EQ(drop->GetSelectedItem(), 0);
    EXPECT_EQ(Actions(), std::vector<unsigned long>{1});
    drop->AddItem(NewItem());
    drop->AddItem(NewItem());
    Widget_Notices().clear();
    // The list chooses row 2; taking it away chooses the row above, silently.
    drop->GetListBox()->SelectItem(2L);
    EXPECT_EQ(drop->GetSelectedItem(), 2);
    Widget_Notices().clear();
    drop->RemoveItem(items[2]->Id());
    EXPECT_EQ(drop->GetSelectedItem(), 1);
    EXPECT_TRUE(Widget_Notices().empty());
}

// Removing the chosen entry of three: the list chooses again (the entry
// above it, or the new first one) and the drop-down takes that choice
// without a report.
TEST_F(DropDownTest, RemovingTheChosenEntryChoosesAgainSilently)
{
    const struct {
        long chosen, after;
    } cases[] = {{1, 0}, {2, 1}, {0, 0}};
    for (const auto &c : cases) {
        Make();
        Fill(3);
        drop->GetListBox()->SelectItem(c.chosen);
        ASSERT_EQ(drop->GetSelectedItem(), c.chosen);
        Widget_Notices().clear();
        ovu_Item *removed = items[size_t(c.chosen)].get();
        drop->RemoveItem(removed->Id());
        EXPECT_EQ(drop->GetItem(removed->Id()), nullptr) << c.chosen;
        EXPECT_EQ(drop->GetSelectedItem(), c.after) << c.chosen;
        EXPECT_EQ(drop->GetListBox()->GetSelectedItemIndex(), c.after) << c.chosen;
        EXPECT_TRUE(Widget_Notices().empty()) << c.chosen;
        window->RemoveControl(drop->Id());
        drop.reset();
        items.clear();
    }
}

TEST_F(DropDownTest, PressesOnTheFaceOrButtonToggleAndAChoiceCloses)
{
    Make();
    Fill(3);
    ClickWindow(kX + 5, kY + 5);  // the face
    ASSERT_TRUE(drop->IsListShown());
    // The list opens just below the control, in screen coordinates.
    EXPECT_EQ(drop->GetListBoxWindow()->X(), kWindowX + kX);
    EXPECT_EQ(drop->GetListBoxWindow()->Y(), kWindowY + kY + 20);
    ClickWindow(kX + 5, kY + 5);
    EXPECT_FALSE(drop->IsListShown());
    ClickWindow(kX + 125, kY + 5);  // the button
    ASSERT_TRUE(drop->IsListShown());
    ClickWindow(kX + 125, kY + 5);
    EXPECT_FALSE(drop->IsListShown());

    ClickWindow(kX + 5, kY + 5);
    ASSERT_TRUE(drop->IsListShown());
    Widget_Notices().clear();
    ClickScreen(kWindowX + kX + 5, kWindowY + kY + 20 + 2 * 20 + 10);  // row 2
    EXPECT_FALSE(drop->IsListShown());
    EXPECT_EQ(drop->GetSelectedItem(), 2);
    ASSERT_FALSE(Widget_Notices().empty());
    EXPECT_EQ(Widget_Notices().back().control, drop.get());
    EXPECT_EQ(Widget_Notices().back().action, 1u);
}

TEST_F(DropDownTest, ALongListLeavesRoomForItsRangerInsideTheWindow)
{
    Make(60);  // three rows fit
    Fill(6);
    drop->ShowListBoxWindow(1);
    ovu_ListBox *list = drop->GetListBox();
    EXPECT_EQ(list->Width(), 130 - list->GetRangerSize());
    ovu_Ranger *ranger = list->GetVerticalRanger();
    EXPECT_FALSE(ranger->IsHidden());
    EXPECT_LE(ranger->X() + ranger->Width(), drop->GetListBoxWindow()->Width());
    drop->Hide();
    EXPECT_FALSE(drop->IsListShown());
}

// An entry that paints its rectangle in one colour, so that the rows of an
// open list can be read back from the screen.
class Painted_Item : public ovu_Item {
public:
    static const unsigned int kColor = 0x0000FF00;

    Painted_Item(OVU_ERRCODE *err, unsigned long id)
        : ovu_ImageBase(0, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY,
                        OVU_IMAGEBASE_BLTFLAG_COPY),
          ovu_TextBase("", 0), ovu_Item(1, err, id, 0, 0, 100, 20, nullptr, nullptr)
    {
    }
    OVU_ERRCODE DrawThis(ovu_Surface *surface, long x, long y, tagRECT *rect) override
    {
        ovu_Surface *target = TargetSurface(surface);
        if (!IsHidden() && target) {
            tagRECT r = ControlRect(x, y);
            g_ui->TheBlitter()->ColorBlt(target, &r, kColor, 0);
        }
        return ovu_Item::DrawThis(surface, x, y, rect);
    }
};

// An open list of fewer rows than its window holds is as tall as its rows:
// it covers nothing below the last one. Filled again after an opening, it
// opens as tall as its new rows, up to the window, and shows as many of them
// as that height holds: the rows are counted on the screen. The lobby
// empties the list box itself and fills the drop-down again (the maps of a
// game type, the variants of a chassis).
TEST_F(DropDownTest, AShortListOpensAsTallAsItsRows)
{
    const struct {
        const char *what;
        int first, more;
        bool emptied;
        long height, shown;
        bool ranger;
    } cases[] = {
        {"3, then one more", 3, 1, false, 4 * 20, 4, false},
        {"3, then four more", 3, 4, false, 100, 5, true},
        {"3, emptied, then 4", 3, 4, true, 4 * 20, 4, false},
        {"6, emptied, then 2", 6, 2, true, 2 * 20, 2, false},
    };
    for (const auto &c : cases) {
        Make(100);  // five rows fit
        auto fill = [&](int n) {
            for (int i = 0; i < n; ++i) {
                OVU_ERRCODE err = -99;
                items.emplace_back(new Painted_Item(&err, 2000 + items.size()));
                drop->AddItem(items.back().get());
            }
            Settle();
        };
        auto pressFace = [&] {
            ClickWindow(kX + 5, kY + 5);
            ui->Process();
        };
        fill(c.first);
        pressFace();
        ASSERT_TRUE(drop->IsListShown()) << c.what;
        EXPECT_EQ(drop->GetListBoxWindow()->Height(), std::min(c.first, 5) * 20) << c.what;
        pressFace();  // a second press closes it
        ASSERT_FALSE(drop->IsListShown()) << c.what;
        if (c.emptied)
            drop->GetListBox()->RemoveItems(0);
        fill(c.more);
        pressFace();
        ASSERT_TRUE(drop->IsListShown()) << c.what;
        ovu_Window *list = drop->GetListBoxWindow();
        EXPECT_EQ(list->Height(), c.height) << c.what;
        long shown = 0;
        for (long row = 0; row < list->Height() / 20; ++row)
            shown += IsColor(ui->Primary(), list->X() + 50, list->Y() + row * 20 + 10,
                             Painted_Item::kColor);
        EXPECT_EQ(shown, c.shown) << c.what;
        ovu_Ranger *ranger = drop->GetListBox()->GetVerticalRanger();
        EXPECT_EQ(!ranger->IsHidden() && ranger->GetMaximumY() != 0, c.ranger) << c.what;
        drop->ShowListBoxWindow(0);
        window->RemoveControl(drop->Id());
        drop.reset();
        items.clear();
    }
}

TEST_F(DropDownTest, BuiltFromALayoutBlockWithAPlaceholder)
{
    ldl_datablock *b = Block("dd");
    b->AddAttribute("widthpix", 120);
    b->AddAttribute("heightpix", 20);
    b->AddAttribute("buttonsize", 14);
    b->AddAttribute("alwayspopup", true);
    ldl_datablock *pane = Block("dd.staticpane");
    pane->AddAttribute("widthpix", 120);
    pane->AddAttribute("heightpix", 20);
    ldl_datablock *w = Block("dd.window");
    w->AddAttribute("widthpix", 50);
    w->AddAttribute("heightpix", 80);
    Block("dd.window.listbox")->AddAttribute("widthpix", 40);
    OVU_ERRCODE err = -99;
    drop.reset(new ovu_DropDown(&err, 61, const_cast<char *>("dd"), &Record_Notice, nullptr, 1));
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    window->AddControl(drop.get());
    EXPECT_EQ(drop->GetButtonSize(), 14);
    EXPECT_EQ(drop->GetWindowSize(), 80);
    EXPECT_EQ(drop->GetListBoxWindow()->Width(), 134);
    ovu_Static *placeholder = drop->GetStaticPane();
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->GetParent(), drop.get());  // nothing chosen yet
    drop->ShowListBoxWindow(1);
    EXPECT_TRUE(drop->IsListShown());  // always popup, even empty
    drop->ShowListBoxWindow(0);
    drop->AddItem(NewItem());
    EXPECT_EQ(drop->GetChild(placeholder->Id()), nullptr);

    std::unique_ptr<ovu_DropDown> missing(
        new ovu_DropDown(&err, 62, const_cast<char *>("no.such"), nullptr, nullptr, 1));
    EXPECT_EQ(err, OVU_ERRCODE_REFUSED);
}

}  // namespace
