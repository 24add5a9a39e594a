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

// A list of one entry opens, and shows its entry, as a longer one does
// (before, it stayed shut, and the player could not tell whether there was
// a choice); an empty list opens only with always popup.
TEST_F(DropDownTest, OpensWithAnEntryOrMoreAndEmptyOnlyWithAlwaysPopup)
{
    Make();
    Fill(1);
    ClickWindow(kX + 5, kY + 5);
    ui->Process();
    ASSERT_TRUE(drop->IsListShown());
    ovu_Window *list = drop->GetListBoxWindow();
    EXPECT_EQ(list->Height(), 20);
    EXPECT_EQ(drop->GetListBox()->GetItemByIndex(0)->IsHidden(), 0);
    drop->ToggleListBoxWindow();
    EXPECT_FALSE(drop->IsListShown());
    drop->RemoveItem(items[0]->Id());
    drop->ToggleListBoxWindow();
    EXPECT_FALSE(drop->IsListShown());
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

// An entry that paints a bar of its own width from its left edge and
// leaves the rest of its row alone, as a row of letters does: the bars of
// the rows shown are measured on the screen.
class Bar_Item : public ovu_Item {
public:
    static const unsigned int kColor = 0x000000FF;

    Bar_Item(OVU_ERRCODE *err, unsigned long id, long bar)
        : ovu_ImageBase(0, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY,
                        OVU_IMAGEBASE_BLTFLAG_COPY),
          ovu_TextBase("", 0), ovu_Item(1, err, id, 0, 0, 100, 20, nullptr, nullptr), m_bar(bar)
    {
    }
    OVU_ERRCODE DrawThis(ovu_Surface *surface, long x, long y, tagRECT *rect) override
    {
        ovu_Surface *target = TargetSurface(surface);
        if (!IsHidden() && target) {
            tagRECT r = ControlRect(x, y);
            r.right = int32_t(r.left + m_bar);
            g_ui->TheBlitter()->ColorBlt(target, &r, kColor, 0);
        }
        return ovu_Item::DrawThis(surface, x, y, rect);
    }

private:
    long m_bar;
};

// A turn of the wheel over an open list moves its rows one step: the list
// then shows the rows of its new place and nothing of those that stood
// there before, as a fresh drawing of the list does (before, the rows were
// drawn over the old ones, and a long bar of the first row stuck out
// behind the shorter one moved into its place).
TEST_F(DropDownTest, AWheelTurnOverTheOpenListShowsTheRowsOfItsNewPlaceAlone)
{
    Make(60);  // three rows fit
    const long bars[] = {90, 30, 70, 20, 60, 40};
    for (long bar : bars) {
        OVU_ERRCODE err = -99;
        items.emplace_back(new Bar_Item(&err, 2000 + items.size(), bar));
        drop->AddItem(items.back().get());
    }
    Settle();
    ClickWindow(kX + 5, kY + 5);
    ui->Process();
    ASSERT_TRUE(drop->IsListShown());
    ovu_Window *list = drop->GetListBoxWindow();
    // The bar of each row shown, measured along its middle line (from 4
    // pixels in: the chosen row's bevel covers its first two).
    auto shownBars = [&] {
        std::vector<long> out;
        for (long row = 0; row < 3; ++row) {
            long n = 4;
            for (long x = 4; x < 100; ++x)
                n += IsColor(ui->Primary(), list->X() + x, list->Y() + row * 20 + 10, Bar_Item::kColor);
            out.push_back(n);
        }
        return out;
    };
    EXPECT_EQ(shownBars(), (std::vector<long>{90, 30, 70}));
    auto turn = [&](bool down) {
        ovu_MouseEvent e = Mouse(int(list->X() + 50), int(list->Y() + 30), false, time += 100);
        (down ? e.wheelDown : e.wheelUp) = 1;
        ui->HandleMouseEvents(1, &e);
        Send(int(list->X() + 50), int(list->Y() + 30), false, time += 10);
        ui->Process();
    };
    const struct {
        bool down;
        long first;
    } steps[] = {{true, 1}, {true, 2}, {true, 3}, {false, 2}, {false, 1}};
    for (const auto &step : steps) {
        turn(step.down);
        ASSERT_EQ(drop->GetListBox()->GetVerticalRanger()->GetValueY(), step.first);
        const std::vector<long> expected(bars + step.first, bars + step.first + 3);
        const std::vector<long> afterScroll = shownBars();
        EXPECT_EQ(afterScroll, expected) << "first row " << step.first;
        list->Draw(nullptr, 0, 0);
        ui->Process();
        EXPECT_EQ(shownBars(), afterScroll) << "a fresh drawing differs at first row " << step.first;
    }
}

// A drop-down near the screen's bottom opens its list above itself, near
// its right edge moved in from it: every row lies on the screen and shows
// (before, the list opened below the control and its last rows lay past
// the screen's end, as the launch window's "Chat to" did at 640 by 480).
// Where neither side holds the list, its last row is brought onto the screen.
TEST_F(DropDownTest, AListThatWouldPassTheScreensEndOpensInsideIt)
{
    const long screenW = ui->Width(), screenH = ui->Height();
    const struct {
        const char *what;
        long windowX, windowY;   // the drop-down stands at (20, 10) of it
        long windowSize;
        long listX, listY;
    } cases[] = {
        {"room below: below", 100, 50, 60, 100 + kX, 50 + kY + 20},
        {"near the bottom: above", 100, screenH - 40, 60, 100 + kX, screenH - 40 + kY - 60},
        {"near the right edge: moved in", screenW - 60, 50, 60, screenW - 130, 50 + kY + 20},
        {"neither side holds it: ending at the bottom", 100, 190, 400, 100 + kX, screenH - 400},
    };
    for (const auto &c : cases) {
        window->Move(c.windowX, c.windowY);
        Make(c.windowSize);
        const int rows = int(c.windowSize / 20);
        for (int i = 0; i < rows; ++i) {
            OVU_ERRCODE err = -99;
            items.emplace_back(new Painted_Item(&err, 2000 + items.size()));
            drop->AddItem(items.back().get());
        }
        Send(int(c.windowX + 5), int(c.windowY + 95), false, time += 1000);
        Send(int(c.windowX + kX + 5), int(c.windowY + kY + 5), true, time += 600);
        Send(int(c.windowX + kX + 5), int(c.windowY + kY + 5), false, time += 10);
        ui->Process();
        ASSERT_TRUE(drop->IsListShown()) << c.what;
        ovu_Window *list = drop->GetListBoxWindow();
        EXPECT_EQ(list->X(), c.listX) << c.what;
        EXPECT_EQ(list->Y(), c.listY) << c.what;
        EXPECT_GE(list->Y(), 0) << c.what;
        EXPECT_LE(list->Y() + list->Height(), screenH) << c.what;
        EXPECT_LE(list->X() + list->Width(), screenW) << c.what;
        // The rows whose middle shows in their colour on the screen.
        long shown = 0;
        for (int row = 0; row < rows; ++row) {
            const long x = list->X() + 50, y = list->Y() + row * 20 + 10;
            shown += x < screenW && y < screenH && IsColor(ui->Primary(), x, y, Painted_Item::kColor);
        }
        EXPECT_EQ(shown, rows) << c.what;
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
