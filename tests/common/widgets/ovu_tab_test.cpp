/*
 * Tests tab groups: where a group puts its tabs and panes, which pane shows, and how both are
 * built from layout blocks. A pane's position is relative to its tab, so adding the tab's own
 * position gives its place in the group. The fixture owns the group and the tabs, while the window
 * and the group are handed plain pointers, so controls must be taken out of them before they are
 * destroyed.
 */
#include "common/widgets/ovu_tab.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/widgets/ovu_static.h"
#include "tests/common/widgets_fixture.h"

namespace {

using V = std::vector<unsigned long>;

class TabTest : public WidgetsFixture {
protected:
    void TearDown() override
    {
        if (group) {
            for (auto &t : tabs)
                group->RemoveTab(t->Id());
            window->RemoveControl(group->Id());
        }
        // Tabs and group are destroyed before the base TearDown runs, so neither outlives the
        // state the base fixture set up.
        tabs.clear();
        group.reset();
        WidgetsFixture::TearDown();
    }
    void MakeGroup(OVU_TABGROUP_ALIGNMENT alignment, bool autoArrange, long x = 0, long y = 0)
    {
        OVU_ERRCODE err = -99;
        group.reset(new ovu_TabGroup(&err, 50, x, y, alignment, autoArrange));
        // When this fails it leaves only MakeGroup; the calling test runs on, with group set but
        // not in the window.
        ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
        window->AddControl(group.get());
    }
    ovu_Tab *AddTab(long x, long y, long w, long h, long paneW, long paneH)
    {
        OVU_ERRCODE err = -99;
        // The id is worked out before the vector grows, so the first tab gets 100 and the next
        // 101. Growth moves the unique_ptrs but not the tabs, so pointers held by the group or a
        // test stay valid.
        tabs.emplace_back(new ovu_Tab(&err, 100 + tabs.size(), x, y, w, h, paneW, paneH,
                                      &Record_Notice, nullptr, 0, 2));
        EXPECT_EQ(err, OVU_ERRCODE_SUCCESS);
        group->AddTab(tabs.back().get());
        return tabs.back().get();
    }
    std::unique_ptr<ovu_TabGroup> group;
    std::vector<std::unique_ptr<ovu_Tab>> tabs;
};

TEST_F(TabTest, TopRowCoversTheMiddleNinetyPercent)
{
    MakeGroup(OVU_TABGROUP_ALIGNMENT_TOP, true);
    AddTab(0, 0, 30, 12, 300, 50);
    AddTab(0, 0, 30, 12, 100, 80);
    AddTab(0, 0, 30, 12, 200, 20);
    // The widest pane, 300, sets the row. Its middle ninety percent is 270, shared by three tabs
    // as 90 each in place of their own 30, after a margin of 15: 15, 15 + 90 = 105, 105 + 90 =
    // 195.
    const long xs[] = {15, 105, 195};
    for (int i = 0; i < 3; ++i) {
        ovu_Tab *t = tabs[i].get();
        EXPECT_EQ(t->X(), xs[i]);
        EXPECT_EQ(t->Y(), 0);
        EXPECT_EQ(t->Width(), 90);
        EXPECT_EQ(t->GetPane()->X() + t->X(), 0);  // at the group's left edge
        EXPECT_EQ(t->GetPane()->Y(), 12);          // below the tabs
        EXPECT_EQ(t->GetPane()->Width(), 300);
        EXPECT_EQ(t->GetPane()->Height(), 80);
    }
}

TEST_F(TabTest, BottomAndLeftAlignments)
{
    MakeGroup(OVU_TABGROUP_ALIGNMENT_BOTTOM, true);
    AddTab(0, 0, 30, 12, 100, 200);
    EXPECT_EQ(tabs[0]->Y(), 200);
    EXPECT_EQ(tabs[0]->GetPane()->Y() + tabs[0]->Y(), 0);

    EXPECT_EQ(group->SetTabGroupAlignment(OVU_TABGROUP_ALIGNMENT_LEFT), OVU_TABGROUP_ALIGNMENT_BOTTOM);
    // The tab leaves the group before clear() destroys it, so the group keeps no pointer to a dead
    // tab.
    group->RemoveTab(tabs[0]->Id());
    tabs.clear();
    for (int i = 0; i < 4; ++i)
        AddTab(0, 0, 40, 12, 100, 150);
    // Ninety percent of 150 is 135, or 33.75 for each of four tabs, rounded to 34. The margin of
    // 7.5 rounds to 8, and whole steps of 34 follow.
    const long ys[] = {8, 42, 76, 110};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tabs[i]->Y(), ys[i]);
        EXPECT_EQ(tabs[i]->Height(), 34);
        EXPECT_EQ(tabs[i]->GetPane()->X(), 40);  // right of the tab column
        EXPECT_EQ(tabs[i]->GetPane()->Y() + tabs[i]->Y(), 0);
    }
}

TEST_F(TabTest, WithoutAutoArrangeOnlyThePanesMove)
{
    MakeGroup(OVU_TABGROUP_ALIGNMENT_TOP, false);
    ovu_Tab *a = AddTab(5, 0, 30, 10, 120, 40);
    ovu_Tab *b = AddTab(60, 0, 25, 14, 80, 60);
    EXPECT_EQ(a->X(), 5);
    EXPECT_EQ(b->X(), 60);
    EXPECT_EQ(b->Width(), 25);
    // The tabs keep their places, so each pane is shifted back by its tab's x to reach the group's
    // left edge. It still stands below its own tab and takes the widest pane's width.
    EXPECT_EQ(a->GetPane()->X(), -5);
    EXPECT_EQ(b->GetPane()->X(), -60);
    EXPECT_EQ(b->GetPane()->Y(), 14);
    EXPECT_EQ(b->GetPane()->Width(), 120);
}

TEST_F(TabTest, FirstTabIsTurnedOnAndClicksSwitchThePanes)
{
    MakeGroup(OVU_TABGROUP_ALIGNMENT_TOP, false);
    ovu_Tab *a = AddTab(0, 0, 40, 10, 200, 50);
    EXPECT_EQ(a->GetState(), 1);
    EXPECT_FALSE(a->GetPane()->IsHidden());
    ovu_Tab *b = AddTab(50, 0, 40, 10, 200, 50);
    EXPECT_EQ(b->GetState(), 0);
    EXPECT_TRUE(b->GetPane()->IsHidden());
    EXPECT_EQ(group->WhichIsSelected(), a->Id());

    // The first mouse state after the tree changed ends its walk early.
    Hover(150, 90, 900);
    Hover(60, 5, 1000);
    At(60, 5, true, 1001);  // on at the press, not the release
    EXPECT_EQ(b->GetState(), 1);
    EXPECT_EQ(a->GetState(), 0);
    EXPECT_TRUE(a->GetPane()->IsHidden());
    EXPECT_FALSE(b->GetPane()->IsHidden());
    EXPECT_EQ(group->WhichIsSelected(), b->Id());
    At(60, 5, false, 1002);

    // Clicking the selected tab keeps it on and announces it again.
    Widget_Notices().clear();
    At(60, 5, true, 2000);
    At(60, 5, false, 2001);
    EXPECT_EQ(b->GetState(), 1);
    EXPECT_EQ(Actions(), (V{OVU_SWITCH_ACTION_ON}));
}

TEST_F(TabTest, ShowingATabThatIsOffLeavesItsPaneHidden)
{
    MakeGroup(OVU_TABGROUP_ALIGNMENT_TOP, true);
    AddTab(0, 0, 40, 10, 200, 50);
    ovu_Tab *b = AddTab(0, 0, 40, 10, 200, 50);
    // As the second tab, b is off. Show must bring back the tab alone, or two panes would be
    // visible at once.
    b->Hide();
    b->Show();
    EXPECT_FALSE(b->IsHidden());
    EXPECT_TRUE(b->GetPane()->IsHidden());
}

TEST_F(TabTest, PaneControlsAndLayoutBlocks)
{
    ldl_datablock *t = Block("page1");
    t->AddAttribute("widthpix", 40);
    t->AddAttribute("heightpix", 12);
    ldl_datablock *p = Block("page1.pane");
    p->AddAttribute("widthpix", 150);
    p->AddAttribute("heightpix", 70);
    ldl_datablock *g = Block("pages");
    g->AddAttribute("alignment", "Right");
    g->AddAttribute("autoarrange", false);
    OVU_ERRCODE err = -99;
    group.reset(new ovu_TabGroup(&err, 50, const_cast<char *>("pages")));
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(group->GetTabGroupAlignment(), OVU_TABGROUP_ALIGNMENT_RIGHT);
    EXPECT_EQ(group->GetAutoArrange(), 0);
    window->AddControl(group.get());
    tabs.emplace_back(new ovu_Tab(&err, 7, const_cast<char *>("page1"), &Record_Notice, nullptr));
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    ovu_Tab *tab = tabs.back().get();
    ASSERT_NE(tab->GetPane(), nullptr);
    // Before it joins a group, the tab has already placed its pane by its own height of 12.
    EXPECT_EQ(tab->GetPane()->Y(), 12);  // just below the tab
    EXPECT_EQ(tab->GetPane()->Width(), 150);
    EXPECT_TRUE(tab->GetPane()->IsHidden());  // off
    group->AddTab(tab);
    // In a right-aligned group the pane stands left of its tab, so its width of 150 gives an x of
    // -150.
    EXPECT_EQ(tab->GetPane()->X(), -150);

    ovu_Static label(1, &err, 9, 0, 0, 10, 10, "x", 0);
    EXPECT_EQ(tab->AddPaneControl(&label), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(tab->GetPaneControl(9), &label);
    // The label is a local while the tab lives until TearDown, so the label has to leave the pane
    // before the test ends.
    EXPECT_EQ(tab->RemovePaneControl(9), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(tab->GetPaneControl(9), nullptr);

    // A tab whose block has no pane sub-block still builds.
    Block("bare")->AddAttribute("widthpix", 20);
    ovu_Tab bare(&err, 8, const_cast<char *>("bare"), nullptr, nullptr);
    EXPECT_EQ(err, OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(bare.GetPane(), nullptr);
    EXPECT_EQ(bare.AddPaneControl(&label), OVU_ERRCODE_NOTAPPLICABLE);
}

TEST_F(TabTest, DefaultsOfAGroupBlockAndUnknownBlocks)
{
    // An unknown alignment word falls back to the top and a missing autoarrange key to on, whereas
    // a block that does not exist is refused.
    Block("plain.tabs")->AddAttribute("alignment", "sideways");
    OVU_ERRCODE err = -99;
    ovu_TabGroup plain(&err, 1, const_cast<char *>("plain.tabs"));
    EXPECT_EQ(err, OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(plain.GetTabGroupAlignment(), OVU_TABGROUP_ALIGNMENT_TOP);
    EXPECT_EQ(plain.GetAutoArrange(), 1);
    ovu_TabGroup missing(&err, 2, const_cast<char *>("no.tabs"));
    EXPECT_EQ(err, OVU_ERRCODE_REFUSED);
    ovu_Tab tab(&err, 3, const_cast<char *>("no.tab"), nullptr, nullptr);
    EXPECT_EQ(err, OVU_ERRCODE_REFUSED);
}

}  // namespace
