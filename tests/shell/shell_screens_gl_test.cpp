/*
 * Checks the load screen, the host's thread and event calls, the building of windows, list rows
 * and backgrounds, and shell_main as a whole. The fixtures based on ShellRunFixture open a shell
 * in SetUp; their tests then call it directly and read the outcome from pixels, from the load
 * screen's frame counter or from the shell's windows, controls and actions. The ShellMain tests
 * open no shell of their own: the outcome depends on the working directory and the transfer block,
 * so both are prepared before Run, and TearDown restores the directory.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "common/core/ovu_surface.h"
#include "common/core/ovu_window.h"
#include "common/widgets/ovu_listbox.h"
#include "common/widgets/ovu_static.h"
#include "host/win32_thread.h"
#include "host/win32_time.h"
#include "shell/actions/mt7_uimaction.h"
#include "shell/screens/mt7_loadscrn.h"
#include "shell/screens/mt7_shellbase.h"
#include "shell/screens/mt7_statictext.h"
#include "tests/shell/shell_run_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_folders.h"

namespace {

// ---- load screen --------------------------------------------------------------------------

class ShellLoadScreen : public ShellRunFixture {
protected:
    void SetUp() override
    {
        // The base class has to be set up before Open is called. A fatal failure in SetUp keeps
        // the test body from running, so the tests use screen without checking it again.
        ShellRunFixture::SetUp();
        ASSERT_EQ(Open(), SHELL_ERRCODE_SUCCESS);
        screen = shell->GetLoadScreen();
        ASSERT_NE(screen, nullptr);
    }
    // Lit pixels of the screen inside r.
    long Lit(const tagRECT &r)
    {
        SDL_Surface *s = SDL_GetVideoSurface();
        SDL_LockSurface(s);
        long n = 0;
        // right and bottom are exclusive: {0, 0, 640, 380} covers rows 0 to 379. The rectangle is
        // not clipped here, so it has to lie on the surface.
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += Pixel(s, x, y) != 0;
        SDL_UnlockSurface(s);
        return n;
    }
    // Waits, with a deadline, until the animation thread has drawn `count`
    // more frames.
    bool FramesAfter(unsigned long start, unsigned long count)
    {
        // The target is start + count, so frames drawn between the caller's reading and this call
        // count too: with start 7 and count 3 the loop ends at 10. The deadline turns a stuck
        // thread into a false return instead of a hung test.
        uint32_t deadline = GetTickCount() + 3000;
        while (screen->FramesDrawn() < start + count) {
            if (GetTickCount() > deadline)
                return false;
            SDL_Delay(1);
        }
        return true;
    }
    // Borrowed from the shell through GetLoadScreen; the fixture does not delete it.
    mt7_LoadScrn *screen = nullptr;
};

TEST_F(ShellLoadScreen, ThreadedLoadScreenAnimatesWhileDataLoadsAndStopsCleanly)
{
    // The maximum is 10, so the last round of the loop below, with i = 10, fills the bar.
    ASSERT_EQ(screen->BeginLoadScreen(10, true), 1);
    ASSERT_NE(screen->Thread(), nullptr);
    EXPECT_TRUE(FramesAfter(screen->FramesDrawn(), 3));
    // The main thread goes on loading and reports progress meanwhile.
    for (int i = 0; i <= 10; ++i) {
        screen->UpdateLoadProgress(i);
        // Read after the update, so the frame waited for is counted after UpdateLoadProgress has
        // returned.
        unsigned long now = screen->FramesDrawn();
        EXPECT_TRUE(FramesAfter(now, 1)) << i;
    }
    tagRECT bar = screen->BarRect();
    // Has to be measured before EndLoadScreen, which clears the screen. More than half of the
    // bar's area must be lit: over 500 pixels for a bar of 100 by 10.
    EXPECT_GT(Lit(bar), (bar.right - bar.left) * (bar.bottom - bar.top) / 2);   // full bar
    EXPECT_GT(Lit({0, 0, 640, 380}), 1000);   // the load picture
    HANDLE thread = screen->Thread();
    EXPECT_EQ(screen->EndLoadScreen(), 1);
    EXPECT_FALSE(screen->IsActive());
    EXPECT_EQ(screen->Thread(), nullptr);
    (void)thread;
    // The counter is read once the screen has ended and again 30 ms later; a thread still running
    // would have had time to raise it.
    unsigned long after = screen->FramesDrawn();
    SDL_Delay(30);
    EXPECT_EQ(screen->FramesDrawn(), after);   // no thread draws any more
    EXPECT_EQ(Lit({0, 0, 640, 480}), 0);       // the screen is cleared
}

TEST_F(ShellLoadScreen, UnthreadedLoadScreenDrawsOnProgressOnly)
{
    ASSERT_EQ(screen->BeginLoadScreen(4, false), 1);
    EXPECT_EQ(screen->Thread(), nullptr);
    // Without a thread the counter moves only through the test's own calls, so exact values can be
    // compared where the threaded test has to wait.
    unsigned long start = screen->FramesDrawn();
    EXPECT_EQ(screen->UpdateLoadProgress(2), 0);
    EXPECT_EQ(screen->FramesDrawn(), start + 1);
    EXPECT_EQ(screen->UpdateLoadProgress(9), 2);   // above the maximum: no frame
    EXPECT_EQ(screen->FramesDrawn(), start + 1);
    // The value is stored although it is refused for drawing: Progress gives 9 and is not cut down
    // to the maximum of 4.
    EXPECT_EQ(screen->Progress(), 9);
    screen->EndLoadScreen();
}

TEST_F(ShellLoadScreen, NegativeMaximumShowsNothing)
{
    unsigned long start = screen->FramesDrawn();
    // Returns 0 although a thread is asked for. The screen stays inactive, so the progress of 3
    // reported below is not stored either and Progress remains 0.
    EXPECT_EQ(screen->BeginLoadScreen(-1, true), 0);
    EXPECT_FALSE(screen->IsActive());
    EXPECT_EQ(screen->Thread(), nullptr);
    EXPECT_EQ(screen->UpdateLoadProgress(3), 0);
    EXPECT_EQ(screen->Progress(), 0);
    EXPECT_EQ(screen->FramesDrawn(), start);
    EXPECT_EQ(screen->EndLoadScreen(), 1);   // only clears the screen
}

TEST_F(ShellLoadScreen, PrecreatedWindowsAreBuiltHiddenBehindTheLoadScreenOnce)
{
    unsigned long start = screen->FramesDrawn();
    shell->precreate_Windows();
    // The frames drawn meanwhile serve as the measure of how much precreate_Windows had to build
    // and report.
    unsigned long first = screen->FramesDrawn() - start;
    EXPECT_TRUE(shell->DoesWindowExist(EW_BACK));
    EXPECT_TRUE(shell->DoesWindowExist(EW_LOW_LAUNCH));
    EXPECT_TRUE(shell->IsWindowHidden(EW_BACK));
    EXPECT_FALSE(screen->IsActive());
    // The second time the windows built are skipped without a report; only
    // those of screens still to come are asked for again.
    start = screen->FramesDrawn();
    shell->precreate_Windows();
    // The second pass must draw at least 13 frames fewer: if the first drew 40, then 27 passes and
    // 28 does not. Adding 12 on this side avoids first - 12, which would wrap around for an
    // unsigned value below 12.
    EXPECT_LT(screen->FramesDrawn() - start + 12, first);
}

// ---- threads of the host -------------------------------------------------------------------

DWORD Sleeper(LPVOID)
{
    // The loop has no exit, so the thread ends only when it is killed. The sleep keeps it from
    // using up a processor meanwhile.
    for (;;)
        usleep(1000);
    return 0;
}

TEST(HostThreads, ThreadThatDoesNotStopIsKilledAndItsHandleClosed)
{
    HANDLE t = CreateThread(nullptr, 0, &Sleeper, nullptr, 0, nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(WaitForSingleObject(t, 20), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_TRUE(TerminateThread(t, 1));
    // With a wait of zero the handle must be signalled already when TerminateThread returns;
    // merely asking the thread to stop would not be enough.
    EXPECT_EQ(WaitForSingleObject(t, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_TRUE(CloseHandle(t));
    // Manual reset (1) and not signalled at first (0). A successful wait therefore does not use up
    // the signal, which is why two waits in a row succeed until ResetEvent.
    HANDLE e = CreateEvent(nullptr, 1, 0, nullptr);
    EXPECT_EQ(WaitForSingleObject(e, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    SetEvent(e);
    EXPECT_EQ(WaitForSingleObject(e, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(WaitForSingleObject(e, 0), static_cast<DWORD>(WAIT_OBJECT_0));   // manual reset
    ResetEvent(e);
    EXPECT_EQ(WaitForSingleObject(e, 5), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_TRUE(CloseHandle(e));
}

// ---- builders and backgrounds ---------------------------------------------------------------

class ShellBuilders : public ShellRunFixture {
protected:
    void SetUp() override
    {
        ShellRunFixture::SetUp();
        ASSERT_EQ(Open(), SHELL_ERRCODE_SUCCESS);
    }
};

TEST_F(ShellBuilders, StaticTextsGoOnTheirParentOrOnTheWindow)
{
    shell->ShowWindow(EW_DBRF_STATS);   // texts 336 to 344 on parent 335
    ovu_Window *stats = shell->GetWindow(EW_DBRF_STATS);
    ASSERT_NE(stats, nullptr);
    // The nine texts hang on control 335 and not on the window, so they do not count among its
    // direct children.
    EXPECT_EQ(stats->NumChildren(), 1);
    for (int c = 336; c <= 344; ++c) {
        ASSERT_NE(shell->GetControl(c), nullptr) << c;
        EXPECT_EQ(shell->GetControl(c)->GetParent(), shell->GetControl(335)) << c;
        EXPECT_NE(dynamic_cast<mt7_StaticText *>(shell->GetControl(c)), nullptr);
    }
    shell->ShowWindow(EW_DBRF_TITLE);   // one text, no parent
    EXPECT_EQ(shell->GetControl(333)->GetParent(), shell->GetWindow(EW_DBRF_TITLE));
    shell->destroy_Window(EW_DBRF_STATS);
    EXPECT_FALSE(shell->DoesWindowExist(EW_DBRF_STATS));
    // Starts at 335, one below the loop above: the parent control must go along with its texts.
    for (int c = 335; c <= 344; ++c)
        EXPECT_EQ(shell->GetControl(c), nullptr) << c;
}

TEST_F(ShellBuilders, SwitchGroupGivesEveryRadioItsOwnAction)
{
    shell->ShowWindow(EW_GEAR_WPN_SWITCH);   // radios 165 to 168, slots 75 to 78
    for (int slot = 75; slot <= 78; ++slot) {
        ovu_Action *a = shell->GetAction(slot);
        ASSERT_NE(a, nullptr) << slot;
        // Compares with each earlier slot, so the four actions are all different: slot 77 is held
        // against 75 and 76, slot 75 against none.
        for (int other = 75; other < slot; ++other)
            EXPECT_NE(shell->GetAction(other), a);
    }
    shell->destroy_Window(EW_GEAR_WPN_SWITCH);
    for (int slot = 75; slot <= 78; ++slot)
        EXPECT_EQ(shell->GetAction(slot), nullptr) << slot;
}

TEST_F(ShellBuilders, GroupsAreBuiltTogetherAndEmptySlotsStayEmpty)
{
    shell->ShowWindow(EW_LOW_BLANK_6_3);
    // Asking for one window of the group must create all six. The loop relies on their numbers
    // being consecutive.
    for (int w = EW_LOW_BLANK_6_1; w <= EW_LOW_BLANK_6_6; ++w)
        EXPECT_TRUE(shell->DoesWindowExist(w)) << w;
    EXPECT_FALSE(shell->DoesWindowExist(EW_LOW_BLANK_5_1));
    ovu_Window *first = shell->GetWindow(EW_LOW_BLANK_6_1);
    shell->HideWindow(EW_LOW_BLANK_6_1);
    shell->ShowWindow(EW_LOW_BLANK_6_1);
    EXPECT_EQ(shell->GetWindow(EW_LOW_BLANK_6_1), first);   // shown again, not rebuilt
    for (int slot : {0, 20, 21, 287, 288, 300})
        EXPECT_EQ(shell->GetAction(slot), nullptr) << slot;
    shell->destroy_AllWindows();
    for (int w = 0; w < EWINDOW_COUNT; ++w)
        EXPECT_FALSE(shell->DoesWindowExist(w)) << w;
}

// The pilot list's title, the pilot statistics, the briefing's two titles and
// the squad's title lie over the background: see-through where magenta and
// blind to the mouse.
TEST_F(ShellBuilders, TitleStripsAreSeeThroughAndBlindToTheMouse)
{
    for (int w : {EW_CHARACTER_LISTBOX_TITLE, EW_CHARACTER_STATS, EW_LN_BRF_VIDEO_TITLE, EW_LN_BRF_SUMMARY_TITLE,
                  EW_AWAY_SQUAD_TITLE}) {
        shell->ShowWindow(w);
        ovu_Window *window = shell->GetWindow(w);
        ASSERT_NE(window, nullptr) << w;
        EXPECT_TRUE(window->IsTransparent()) << w;
        EXPECT_TRUE(window->IsBlind()) << w;
        ASSERT_NE(window->TheSurface(), nullptr) << w;
        // The key is read before it is set to 255, 0, 255. If the window was built with magenta,
        // setting it again changes nothing, so the test need not know how the surface packs a
        // colour.
        const unsigned long magenta = window->TheSurface()->GetChromaKey();
        window->TheSurface()->SetChromaKey(255, 0, 255);
        EXPECT_EQ(magenta, window->TheSurface()->GetChromaKey()) << w;
        // An alpha surface is optional, but where there is one it must carry the same key as the
        // picture.
        if (window->AlphaSurface()) {
            EXPECT_EQ(window->AlphaSurface()->GetChromaKey(), magenta) << w;
        }
    }
    shell->destroy_AllWindows();
}

TEST_F(ShellBuilders, ListHelpersAddFindAndClearItems)
{
    shell->ShowWindow(EW_MISSIONS_TRAINING);
    int list = EC_MISSIONS_TRAINING_LB;
    unsigned long id = 0;
    ASSERT_EQ(shell->add_ListBoxItem(&id, list, EM_MSN_LB_ITEM, "Ab", nullptr, 0), 0);
    EXPECT_NE(id, 0u);
    shell->add_ListBoxItem(nullptr, list, EM_MSN_LB_ITEM, "Ab", nullptr, 0);
    shell->add_ListBoxItem(nullptr, list, EM_MSN_LB_ITEM, "Zed", nullptr, 0);
    auto *box = dynamic_cast<ovu_ListBox *>(shell->GetControl(list));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->NumItems(), 3);
    // The rows are "Ab", "Ab", "Zed" and none equals "Abc". Of the two that begin it, row 1 is
    // removed and "Zed" moves up from index 2 to 1.
    shell->remove_ListBoxItem(list, "Abc");   // "Ab" is a prefix: the later one goes
    EXPECT_EQ(box->NumItems(), 2);
    EXPECT_STREQ(box->GetItemByIndex(1)->GetText(), "Zed");
    EXPECT_EQ(box->GetSelectedItemIndex(), 1);
    // A row without text has empty text, a prefix of any text.
    shell->add_ListBoxItem(nullptr, list, EM_MSN_LB_ITEM, nullptr, nullptr, 0);
    EXPECT_EQ(box->NumItems(), 3);
    // Neither "Ab" nor "Zed" begins "Q", but the empty text does, so the third row goes.
    shell->remove_ListBoxItem(list, "Q");
    EXPECT_EQ(box->NumItems(), 2);
    EXPECT_STREQ(box->GetItemByIndex(1)->GetText(), "Zed");
    shell->clear_ListBoxItems(list);
    EXPECT_EQ(box->NumItems(), 0);
    // A row of exactly the text goes before a later one that only begins it.
    shell->add_ListBoxItem(nullptr, list, EM_MSN_LB_ITEM, "Adam", nullptr, 0);
    shell->add_ListBoxItem(nullptr, list, EM_MSN_LB_ITEM, "Ada", nullptr, 0);
    // Taking the last row that begins the text would remove "Ada" at index 1; the equal row at
    // index 0 has to win.
    shell->remove_ListBoxItem(list, "Adam");
    ASSERT_EQ(box->NumItems(), 1);
    EXPECT_STREQ(box->GetItemByIndex(0)->GetText(), "Ada");
    shell->clear_ListBoxItems(list);
    EXPECT_EQ(shell->add_ListBoxItem(&id, EC_GEAR_THREAT_TOTAL, EM_MSN_LB_ITEM, "x", nullptr, 0), -1);
}

TEST_F(ShellBuilders, BackgroundsLoadOnceAndOutOfRangeIsIgnored)
{
    shell->show_Background(5);
    shell->show_Background(-1);
    // Neither of the numbers refused above may load background 0 in its place.
    EXPECT_EQ(shell->BackgroundImage(0), nullptr);
    shell->show_Background(EB_MAIN_MENU);
    ovu_Image *image = shell->BackgroundImage(EB_MAIN_MENU);
    ASSERT_NE(image, nullptr);
    shell->show_Background(EB_GAME);
    shell->show_Background(EB_MAIN_MENU);
    // The same pointer after a change to EB_GAME and back shows that the image was kept.
    EXPECT_EQ(shell->BackgroundImage(EB_MAIN_MENU), image);
    shell->destroy_Background();
    EXPECT_EQ(shell->BackgroundImage(EB_MAIN_MENU), nullptr);
}

// ---- shell_main ----------------------------------------------------------------------------

class ShellMain : public ::testing::Test {
protected:
    void SetUp() override
    {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        home = cwd;
        // Starts from an all-zero block, so a test sets only the fields it needs.
        std::memset(&transfer, 0, sizeof transfer);
    }
    void TearDown() override
    {
        // The transition history is static and outlives a run, so it is started afresh for the
        // next test.
        mt7_uimAction::FreshHistory();
        // Runs before the members are destroyed, so the process has left the temporary directory
        // by the time dir goes.
        EXPECT_EQ(chdir(home.c_str()), 0);
    }
    int Run(const char *cmdline)
    {
        // shell_main gets a writable buffer of the host's size, since it may change the text. A
        // longer command line is cut to fit, with its closing zero.
        char buffer[HOST_COMMAND_LINE_SIZE] = {};
        std::snprintf(buffer, sizeof buffer, "%s", cmdline);
        int result = shell_main(buffer, &transfer);
        returned = buffer;
        return result;
    }
    std::string home, returned;
    DataTransfer transfer;
    Temp_Dir dir;
};

TEST_F(ShellMain, ExclusiveFalseRefusesADisplayOtherThan16Bits)
{
    // The tests' display has 24 bits per pixel.
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    // The configuration is looked for in the working directory, so both the chdir and this write
    // have to come before Run.
    dir.write("mt7shell.cfg", "exclusive false\n");
    EXPECT_EQ(Run("keep"), ENTRY_FAILED);   // a failed start, not a player leaving
    EXPECT_EQ(returned, "keep");   // the host's buffer is left as it was
}

TEST_F(ShellMain, WebLaunchedGameEndsTheFrontEndOnItsReturn)
{
    ASSERT_EQ(chdir(MT7_BUILD_DATA_DIR), 0);
    // With inGame and webLaunch both set the run ends by itself, so Run returns without any input
    // from the test.
    transfer.shellData.inGame = 1;
    transfer.shellData.webLaunch = 1;
    EXPECT_EQ(Run(""), 0);
}

TEST_F(ShellMain, MissingLayoutsStillBringTheShellUp)
{
    // No packed project and no layouts: the windows build without geometry.
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    transfer.shellData.inGame = 1;
    transfer.shellData.webLaunch = 1;
    // The test puts no such project into the directory. A result of 0 therefore shows that the
    // start goes on without it.
    EXPECT_EQ(Run("game.zelk517"), 0);
}

}  // namespace
