#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "common/core/ovu_action.h"
#include "common/core/ovu_window.h"
#include "shell/actions/mt7_uimaction.h"
#include "shell/screens/mt7_shelltables.h"
#include "shell/screens/mt7_tables.h"
#include "tests/common/ui_fixture.h"

namespace {

TEST(ShellNameTables, NumbersMatchTheirLayoutNames)
{
    struct Case {
        const astring *table;
        int index;
        const char *name;
    } cases[] = {
        {g_Window_LDL, EW_EXIT, "exit"},
        {g_Window_LDL, EW_ESCAPE, "escape"},
        {g_Window_LDL, EW_LOW_BLANK_5_5, "low_blank_5_5"},
        {g_Window_LDL, EW_DLG_PFCONFLICT, "dlg_pfconflict"},
        {g_Window_LDL, EW_ESCAPE_GRAPHICS_WINDOW, "escape_graphics_window"},
        {g_Control_LDL, EC_EXIT_EXIT, "exit.exit"},
        {g_Control_LDL, EC_ESCAPE_BKGND_EXIT, "escape.bkgnd.exit"},
        {g_Control_LDL, EC_DLG_OVERWRITE_BINDINGS_PANE_NO, "dlg_overwrite_bindings.pane.no"},
        {g_Control_LDL, EC_DLG_PFCONFLICT_PANE, "dlg_pfconflict.pane"},
        {g_Control_LDL, 627, "escape_graphics_window.bkgnd.screen_resolution_dropdown.item"},
        {g_Misc_LDL, EM_CHARACTER_LISTBOX_TEXT, "character_listbox_text"},
        {g_Misc_LDL, EM_BINDINGS_KEYS, "bindings_keys"},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(c.table[c.index].string(), c.name) << c.index;
    EXPECT_EQ(EW_DLG_PFCONFLICT, 205);
    EXPECT_EQ(EC_DLG_PFCONFLICT_PANE, 500);
    EXPECT_EQ(EWINDOW_COUNT, 216);
    EXPECT_EQ(ECONTROL_COUNT, 628);
    EXPECT_EQ(EACTION_COUNT, 319);
}

TEST(ShellNameTables, UnusedNumbersHaveNoNameAndEveryOtherNameIsUnique)
{
    std::set<std::string> seen;
    for (int w = 0; w < EWINDOW_COUNT; ++w) {
        if (w == 204) {
            EXPECT_EQ(g_Window_LDL[w].string(), nullptr);
            continue;
        }
        ASSERT_NE(g_Window_LDL[w].string(), nullptr) << w;
        EXPECT_TRUE(seen.insert(g_Window_LDL[w].string()).second) << w;
    }
    for (int c = 0; c < ECONTROL_COUNT; ++c) {
        if (c >= 496 && c <= 499) {
            EXPECT_EQ(g_Control_LDL[c].string(), nullptr);
            EXPECT_EQ(mt7_ControlWindow(c), -1);
            continue;
        }
        ASSERT_NE(g_Control_LDL[c].string(), nullptr) << c;
        EXPECT_TRUE(seen.insert(g_Control_LDL[c].string()).second) << c;
        // Every control lies below a window of the table.
        int w = mt7_ControlWindow(c);
        ASSERT_GE(w, 0) << g_Control_LDL[c].string();
        std::string prefix = std::string(g_Window_LDL[w].string()) + ".";
        EXPECT_EQ(std::string(g_Control_LDL[c].string()).compare(0, prefix.size(), prefix), 0);
    }
    EXPECT_EQ(mt7_ControlWindow(-1), -1);
    EXPECT_EQ(mt7_ControlWindow(ECONTROL_COUNT), -1);
}

TEST(ShellNameTables, ActionSlotsNameTheirClassAndControl)
{
    for (int empty : {0, 20, 21, 266, 267, 287, 288, 300})
        EXPECT_EQ(g_Action_Slots[empty].actionClass, nullptr) << empty;
    EXPECT_STREQ(g_Action_Slots[EA_EXIT_EXIT].actionClass, "mt7_uimActionExit");
    EXPECT_EQ(g_Action_Slots[1].control, EC_EXIT_EXIT);
    // A range of slots follows its controls in order.
    EXPECT_EQ(g_Action_Slots[45].control, EC_GEAR_HARDPOINTS_NAME6);
    EXPECT_STREQ(g_Action_Slots[45].actionClass, "mt7_uimAction_triHP");
    EXPECT_EQ(g_Action_Slots[247].control, EC_R_PILOT_S_10_SW);
    EXPECT_EQ(g_Action_Slots[318].control, EC_ESCAPE_GRAPHICS_WINDOW_BKGND_SCREEN_RESOLUTION_DROPDOWN);
}

// A shell whose builder makes a plain window and one action, counting calls.
class Counting_Shell : public mt7_ShellTables {
public:
    void create_Window(int window) override
    {
        ++creates;
        OVU_ERRCODE err = 0;
        m_windows[window] = new ovu_Window(&err, 1000 + window, 0, 0, 10, 10, 16, OVU_WINDOW_TYPE(0));
        if (!m_actions[1])
            m_actions[1] = new ovu_Action;
    }
    void destroy_Window(int window) override
    {
        ++destroys;
        delete m_windows[window];
        m_windows[window] = nullptr;
    }
    int creates = 0;
    int destroys = 0;
};

using ShellTables = UiFixture;

TEST_F(ShellTables, ShowBuildsOnceHideKeepsTheWindow)
{
    Counting_Shell shell;
    EXPECT_TRUE(shell.IsWindowHidden(EW_BACK));
    EXPECT_FALSE(shell.IsWindowShown(EW_BACK));
    EXPECT_FALSE(shell.DoesWindowExist(EW_BACK));
    for (int empty : {0, 20, 21, 287, 288, 300})
        EXPECT_EQ(shell.GetAction(empty), nullptr);

    shell.ShowWindow(EW_BACK);
    ovu_Window *built = shell.GetWindow(EW_BACK);
    ASSERT_NE(built, nullptr);
    built->Show();
    EXPECT_TRUE(shell.IsWindowShown(EW_BACK));
    shell.ShowWindow(EW_BACK);  // shown already: nothing
    EXPECT_EQ(shell.creates, 1);

    shell.HideWindow(EW_BACK);
    EXPECT_TRUE(shell.IsWindowHidden(EW_BACK));
    EXPECT_EQ(shell.GetWindow(EW_BACK), built);
    shell.ShowWindow(EW_BACK);
    EXPECT_TRUE(shell.IsWindowShown(EW_BACK));
    EXPECT_EQ(shell.GetWindow(EW_BACK), built);
    EXPECT_EQ(shell.creates, 1);

    shell.ShowWindow(EW_ESCAPE);
    shell.destroy_AllWindows();
    EXPECT_EQ(shell.destroys, 2);
    for (int w = 0; w < EWINDOW_COUNT; ++w)
        EXPECT_EQ(shell.GetWindow(w), nullptr);
    EXPECT_STREQ(g_Window_LDL[EW_BACK].string(), "back");
    // The action left in its slot goes with the shell object.
}

// Table lookups answer -1 for "none": every accessor takes it, and a number
// past a table, as nothing.
TEST_F(ShellTables, NumbersOutsideTheTablesAreNothing)
{
    Counting_Shell shell;
    for (int outside : {-1, -1000}) {
        EXPECT_EQ(shell.GetWindow(outside), nullptr);
        EXPECT_EQ(shell.GetControl(outside), nullptr);
        EXPECT_EQ(shell.GetAction(outside), nullptr);
        shell.ShowWindow(outside);
        shell.HideWindow(outside);
    }
    EXPECT_EQ(shell.GetWindow(EWINDOW_COUNT), nullptr);
    EXPECT_EQ(shell.GetControl(ECONTROL_COUNT), nullptr);
    EXPECT_EQ(shell.GetAction(EACTION_COUNT), nullptr);
    shell.ShowWindow(EWINDOW_COUNT);
    EXPECT_EQ(shell.creates, 0);
}

}  // namespace

namespace {

// Every action slot the tables give a class gets a real action of its own
// from the slot factory, never the placeholder of a part still to come: the
// plates that take clicks and do nothing, the sound and graphics accept
// plates, the instant-action mission list among them. The gear screen's
// windows (slots 24 to 88) make their actions in their own builders.
TEST(ShellNameTables, EverySlotMakesItsOwnAction)
{
    for (int slot = 0; slot < EACTION_COUNT; ++slot) {
        if (slot >= EA_GEAR_TITLE_VARIANT_INPUT && slot <= EA_GEAR_PF_RATING_RANGER)
            continue;
        ovu_Action *action = mt7_NewSlotAction(nullptr, slot);
        if (!g_Action_Slots[slot].actionClass) {
            EXPECT_EQ(action, nullptr) << slot;
            continue;
        }
        EXPECT_EQ(dynamic_cast<mt7_uimActionNotYet *>(action), nullptr)
            << slot << " " << g_Action_Slots[slot].actionClass;
        delete action;
    }
}

} // namespace
