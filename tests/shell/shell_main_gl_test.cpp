#include <gtest/gtest.h>

#include "shell/actions/mt7_uimaction.h"
#include "shell/screens/mt7_shellbase.h"
#include "tests/shell/shell_run_fixture.h"

namespace {

using ShellMainMenu = ShellRunFixture;

const int kMainMenuButtons[] = {EC_EXIT_EXIT, EC_SPLASH_ALL_SINGLES_BTN, EC_SPLASH_MULTI_PLAYER_ENTER,
                                EC_SPLASH_OPTIONS_ESCAPE, EC_SPLASH_CREDIT_BTN};

TEST_F(ShellMainMenu, EntryShowsTheMainMenuButtonsOnScreen)
{
    ASSERT_EQ(Open(), SHELL_ERRCODE_SUCCESS);
    mt7_uimActionEntry entry(shell);
    entry.Execute(nullptr, 0, 0);
    Settle();
    SaveScreen("mainmenu.bmp");
    for (int c : kMainMenuButtons) {
        ASSERT_NE(shell->GetControl(c), nullptr) << c;
        int w = mt7_ControlWindow(c);
        EXPECT_TRUE(shell->IsWindowShown(w)) << g_Window_LDL[w].string();
        // The button's picture and text, over the background.
        EXPECT_GT(Visible(w), 200) << g_Control_LDL[c].string();
    }
    EXPECT_EQ(shell->GetIntAtt(MT7_ATT_MENUS_UP), 1);
}

TEST_F(ShellMainMenu, ExitButtonEndsTheLoop)
{
    ASSERT_EQ(Open(), SHELL_ERRCODE_SUCCESS);
    mt7_uimActionEntry entry(shell);
    entry.Execute(nullptr, 0, 0);
    Settle();
    ClickControl(EC_EXIT_EXIT);
    EXPECT_TRUE(PassUntil([&] { return Ui()->IsShutdown() != 0; }));
    EXPECT_EQ(shell->GoLaunch(), 0);
}

}  // namespace
