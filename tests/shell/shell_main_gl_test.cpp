#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "shell/actions/mt7_uimaction.h"
#include "shell/screens/mt7_shellbase.h"
#include "tests/shell/shell_run_fixture.h"
#include "tests/support/wait_until.h"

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

// The player quits and moves the pointer out of the window while the shell
// shuts down: the mouse thread, which hid the cursor by waiting on the mouse
// that the quit keeps suspended, goes on, and the shell ends within a
// deadline.
TEST_F(ShellMainMenu, AQuitWithThePointerLeavingTheWindowEndsInTime)
{
    ASSERT_EQ(Open(), SHELL_ERRCODE_SUCCESS);
    ovu_Mouse *mouse = Ui()->TheMouse();
    ASSERT_NE(mouse, nullptr);
    ASSERT_TRUE(mouse->IsRunning());
    // The pointer is over the window, the cursor shown.
    SDL_Event focus{};
    focus.type = SDL_ACTIVEEVENT;
    focus.active.gain = 1;
    focus.active.state = SDL_APPMOUSEFOCUS;
    ASSERT_EQ(SDL_PushEvent(&focus), 0);
    PushMouse(SDL_MOUSEMOTION, 320, 240);
    MouseTaken();
    ASSERT_TRUE(PassUntil([&] { return !mouse->IsHidden(); }));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 0);
    EXPECT_EQ(shell->Start(), SHELL_ERRCODE_SUCCESS);   // the menus, until the quit
    EXPECT_TRUE(mouse->IsSuspended());
    SDL_Event away = focus;
    away.active.gain = 0;
    ASSERT_EQ(SDL_PushEvent(&away), 0);
    SDL_Event peek;
    ASSERT_TRUE(
        Wait_Until([&] { return SDL_PeepEvents(&peek, 1, SDL_PEEKEVENT, SDL_EVENTMASK(SDL_ACTIVEEVENT)) == 0; }));
    // The mouse thread takes the leaving at once and goes on, though the
    // quit keeps the mouse suspended.
    const uint32_t passes = mouse->ThreadPasses();
    EXPECT_TRUE(Wait_Until([&] { return mouse->IsHidden() && mouse->ThreadPasses() >= passes + 2; }, 3000))
        << "the mouse thread stopped when the pointer left";
    // A frozen shell cannot be unfrozen from here: the watch ends the
    // program with the reason.
    std::atomic<bool> ended{false};
    std::thread watch([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!ended.load()) {
            if (std::chrono::steady_clock::now() > deadline) {
                std::fprintf(stderr, "the shell froze while quitting\n");
                std::abort();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    CloseShell();
    ended = true;
    watch.join();
}

}  // namespace
