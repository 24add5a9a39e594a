/*
 * Drives the lobby through NetShell's static calls and checks the two globals behind it,
 * g_netshell for the lobby and g_netfunc for its library object. A test either creates both with
 * Initialize or lets Enter create them with flag 0x01, and that choice decides what a later Leave
 * destroys. Destruction may be deferred, so several tests run ui->HandleActions() and compare the
 * globals before and after it. The remaining tests cover id lookup, suspension for the gear lab,
 * saved player profiles and the close request posted to the shell's window.
 */
#include <gtest/gtest.h>

#include "common/core/ovu_screen.h"
#include "common/core/ovu_ui.h"
#include "common/widgets/ovu_stringtable.h"
#include "host/net/netfunc.h"
#include "host/win32_winproc.h"
#include "shell/netshell/connectionselectwindow.h"
#include "shell/netshell/file_lists.h"
#include "shell/netshell/lobby_widgets.h"
#include "shell/netshell/lobby_window.h"
#include "shell/netshell/netshell.h"
#include "tests/shell/pref_session.h"
#include "tests/shell/widget_fixture.h"
#include "tests/support/lobby_layout.h"

namespace {

// Counts its runs: the gear lab's opening in these tests.
struct GearLabOpened : public ovu_Action {
    void Execute(ovu_Control *, unsigned long action, unsigned long) override
    {
        // Buttons in these tests run their actions with 1 for a press and 3 for a release, so one
        // click counts once.
        if (action == 3)
            ++runs;
    }
    // Static, so a test can read the count after handing the object over to NetShell::setupGear;
    // SetUp puts it back to zero.
    static int runs;
};
int GearLabOpened::runs = 0;

class NetShellTest : public ShellWidgetFixture {
protected:
    // The lobby reads and writes its saved lists here.
    Pref_Session fixturePrefs;
    // Starts the widgets but creates no lobby, because the tests of flag 0x01 need Enter to find
    // none.
    void SetUp() override
    {
        StartWidgets(kLobbyBlocks);
        GearLabOpened::runs = 0;
    }
    void TearDown() override
    {
        // The lobby goes before the widgets it was built on. Where a Leave has already destroyed
        // it the pointer is null and the delete does nothing.
        delete g_netshell;   // its library object goes with it
        g_netshell = nullptr;
        NetShell::DestroyNETFunc();
        // A global that Enter(0x01) sets; left true, it would make the next test's lobby count as
        // one created by Enter.
        g_create_netshell = false;
        ShellWidgetFixture::TearDown();
    }
    // The ASSERT macros return from this helper only, not from the test that calls it, and need it
    // to return void.
    void Initialize()
    {
        ASSERT_EQ(NetShell::Initialize(), OVU_ERRCODE_SUCCESS);
        ASSERT_NE(g_netshell, nullptr);
        ASSERT_NE(g_netfunc, nullptr);
    }
    // True only if the control the UI holds under the window's id is the lobby's own object. With
    // no lobby it is false, so it may be called after a Leave that destroyed it.
    bool Showing(unsigned long window)
    {
        ns_Window *w = g_netshell ? g_netshell->FindWindow(window) : nullptr;
        return w && ui->GetChild(w->Id()) == w;
    }
};

TEST_F(NetShellTest, ScreensAndWindowsByTheirIds)
{
    Initialize();
    EXPECT_EQ(NETFunc::GameType, 517);
    EXPECT_STREQ(NETFunc::DllPath, "zelk");
    for (unsigned long id : {4ul, 5ul, 10ul, 13ul, 1000ul})
        EXPECT_EQ(g_netshell->FindWindow(id), nullptr) << id;
    EXPECT_NE(g_netshell->FindWindow(0), nullptr);
    EXPECT_NE(g_netshell->FindWindow(12), nullptr);   // on no screen
    // Screens and windows are numbered separately: 4 and 5 find a screen here though they found no
    // window above.
    for (unsigned long id : {0ul, 1ul, 2ul, 3ul, 4ul, 5ul, 6ul, 7ul, 9ul})
        EXPECT_NE(g_netshell->FindScreen(id), nullptr) << id;
    EXPECT_EQ(g_netshell->FindScreen(8), nullptr);
    EXPECT_EQ(g_netshell->FindScreen(10), nullptr);
    EXPECT_EQ(g_netshell->GotoScreen(8), OVU_ERRCODE_REFUSED);
    EXPECT_STREQ(g_netshell->ShortTypes()->GetString(0), "Duel");
    EXPECT_STREQ(g_netshell->PlayerTypes()->GetString(1), "C ");
    EXPECT_STREQ(g_netshell->PingNotAvailable()->GetString(), "n/a");
    // No audio manager: no ambient sound.
    EXPECT_EQ(NetShell::m_ambient_sound, nullptr);
}

TEST_F(NetShellTest, LeavingForTheMainMenuKeepsALobbyMadeByTheShell)
{
    Initialize();
    NetShell *lobby = g_netshell;
    NETFunc *library = g_netfunc;
    // The fixture does not reset this count, so the test compares it with its earlier value.
    int entered = NetShell::EnterCount();
    EXPECT_EQ(NetShell::Enter(0), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(NetShell::EnterCount(), entered + 1);
    ASSERT_NE(g_netshell->GetCurrentScreen(), nullptr);
    EXPECT_EQ(g_netshell->GetCurrentScreen()->ScreenId(), 0u);
    EXPECT_TRUE(Showing(0));
    long pumped = ConnectionSelectWindow::PumpCount();
    ui->Idle(nullptr);
    EXPECT_EQ(ConnectionSelectWindow::PumpCount(), pumped + 1);

    NetShell::Leave(0x06, 1);
    EXPECT_EQ(NETFunc::GetStatus(), NetShell::kStatusDisconnected);
    EXPECT_EQ(g_netshell->GetCurrentScreen(), nullptr);
    EXPECT_FALSE(Showing(0));
    // A deferred deletion would happen in this pass; the same pointers afterwards show that none
    // was queued.
    ui->HandleActions();
    EXPECT_EQ(g_netshell, lobby);
    EXPECT_EQ(g_netfunc, library);
}

TEST_F(NetShellTest, ALobbyEnteredWithTheCreateFlagGoesWithItsLeave)
{
    NetShell::Enter(0x01);
    ASSERT_NE(g_netshell, nullptr);
    ASSERT_NE(g_netfunc, nullptr);
    EXPECT_TRUE(g_create_netshell);
    EXPECT_TRUE(Showing(0));
    // The same arguments as for a lobby made by Initialize, which survives them; only the way of
    // creation differs.
    NetShell::Leave(0x06, 1);
    EXPECT_EQ(g_netfunc, nullptr);     // at once
    EXPECT_NE(g_netshell, nullptr);    // on the UI's next pass
    ui->HandleActions();
    EXPECT_EQ(g_netshell, nullptr);
}

TEST_F(NetShellTest, LeavingForAGameKeepsTheLibraryUntilTheLobbyGoes)
{
    // Deferred: the session stays for the hand-over to the game, and the
    // lobby (with its library object) goes on the UI's next pass.
    NetShell::Enter(0x01);
    ASSERT_NE(g_netshell, nullptr);
    // 0x0a shares bit 0x02 with the 0x06 used above but has 0x08 in place of 0x04, and here the
    // library outlives the call. The second argument, 1, puts the deletion off to HandleActions.
    NetShell::Leave(0x0a, 1);
    EXPECT_NE(g_netshell, nullptr);
    EXPECT_NE(g_netfunc, nullptr);
    EXPECT_FALSE(Showing(0));
    ui->HandleActions();
    EXPECT_EQ(g_netshell, nullptr);
    EXPECT_EQ(g_netfunc, nullptr);

    NetShell::Enter(0x01);
    ASSERT_NE(g_netshell, nullptr);
    // With 0 as second argument nothing is deferred: both objects are gone before any UI pass.
    NetShell::Leave(0x0a, 0);
    EXPECT_EQ(g_netshell, nullptr);
    EXPECT_EQ(g_netfunc, nullptr);
}

TEST_F(NetShellTest, GearLabSuspendsTheLobbyAndResumesItsScreen)
{
    Initialize();
    NetShell::Enter(0);
    // Without a shell the gear lab cannot open: the lobby comes back at once.
    ASSERT_NE(NetShell::setupGear, nullptr);
    NetShell::Leave(0x80, 0);
    EXPECT_TRUE(Showing(0));

    delete NetShell::setupGear;
    NetShell::setupGear = new GearLabOpened();
    // 0xc0 is 0x80 | 0x40. The counting action opens nothing and reports success by its count, so
    // this time the lobby stays suspended.
    NetShell::Leave(0xc0, 0);   // as 0x40
    EXPECT_EQ(GearLabOpened::runs, 1);
    EXPECT_FALSE(Showing(0));
    // Suspension hides the window but keeps the current screen, which is how Enter(0x40) knows
    // what to show again; an ordinary Leave clears it.
    ASSERT_NE(g_netshell->GetCurrentScreen(), nullptr);
    EXPECT_EQ(g_netshell->GetCurrentScreen()->ScreenId(), 0u);

    // Had 0x01 been honoured, g_create_netshell would now be true.
    NetShell::Enter(0x40 | 0x01);   // the gear flag overrides the others
    EXPECT_FALSE(g_create_netshell);
    EXPECT_TRUE(Showing(0));
    EXPECT_EQ(g_netshell->GetCurrentScreen()->ScreenId(), 0u);
}

TEST_F(NetShellTest, ConnectionWindowBackButtonLeavesTheLobby)
{
    Initialize();
    NetShell::Enter(0);
    ns_Window *first = g_netshell->FindWindow(0);
    ASSERT_NE(first, nullptr);
    ovu_Control *back = first->FindControl(ConnectionSelectWindow::kBack);
    ovu_Control *ok = first->FindControl(ConnectionSelectWindow::kOk);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(ok, nullptr);
    EXPECT_FALSE(ok->IsDisabled());   // the first transport is chosen
    EXPECT_EQ(first->FindControl(ConnectionSelectWindow::kControlCount), nullptr);
    back->GetAction()->Execute(back, 1, 0);   // a press alone does nothing
    EXPECT_TRUE(Showing(0));
    back->GetAction()->Execute(back, 3, 0);
    EXPECT_FALSE(Showing(0));
    // No current screen means the lobby was left, not just suspended.
    EXPECT_EQ(g_netshell->GetCurrentScreen(), nullptr);
}

}  // namespace

namespace {

TEST_F(NetShellTest, APlayerBackFromAGameTakesHisSavedProfileOrANewOne)
{
    Pref_Session prefs;
    Initialize();
    OVU_ERRCODE err = -99;
    ns_PlayerSetupListBox saved(&err, 77, Name("serverselectwindow.selectserverlistbox"), nullptr, nullptr,
                                "players.cfg");
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    // The lobby is lent a pointer to a local list, so it is taken back at the end of the test,
    // before the list goes out of scope.
    g_netshell->SetSavedLists(&saved, nullptr);
    nf_PlayerSetup ada;
    ada.SetName("Ada");
    ada.SetVariantName("Stalker");
    saved.Store(&ada);
    nf_PlayerSetup longer;
    // Shares the letters a to w, 23 characters, with the played name below; the 24th is x here and
    // a hyphen there.
    longer.SetName("Abcdefghijklmnopqrstuvwx-saved");
    longer.SetVariantName("Long");
    saved.Store(&longer);
    ASSERT_EQ(saved.m_items.size(), 2u);

    struct Case {
        const char *player, *variant;
        size_t records;
    } cases[] = {
        {"Ada", "Stalker", 2},
        // Names that agree in their first 23 characters are the same player's.
        {"Abcdefghijklmnopqrstuvw-played", "Long", 2},
        {"Bo", "", 3},   // no profile: a new one, kept in the list
        {"Bo", "", 3},   // and found the next time
    };
    // The cases share one list and depend on their order: the first Bo raises it from 2 records to
    // 3, the second must find that record and leave it at 3.
    for (const Case &c : cases) {
        nf_PlayerSetup player;
        player.SetName(c.player);
        nf_PlayerSetup got = g_netshell->PlayerSetupOf(&player);
        EXPECT_STREQ(got.GetVariantName(), c.variant) << c.player;
        EXPECT_EQ(saved.m_items.size(), c.records) << c.player;
    }
    EXPECT_STREQ(saved.m_items.back()->GetName(), "Bo");
    EXPECT_STREQ(g_netshell->PlayerSetupOf(nullptr).GetName(), "");
    g_netshell->SetSavedLists(nullptr, nullptr);
}

TEST_F(NetShellTest, TheCloseRequestIsPostedToTheShellsWindowOnARelease)
{
    // Empties the queue, so that a message left from the setup is not taken for the action's.
    while (TakePostedMessage(nullptr)) {
    }
    struct Case {
        unsigned long action;
        bool posted;
    } cases[] = {{1, false}, {2, false}, {4, false}, {3, true}};
    for (const Case &c : cases) {
        NetShell::CloseButtonAction().Execute(nullptr, c.action, 0);
        PostedMessage posted;
        ASSERT_EQ(TakePostedMessage(&posted) != FALSE, c.posted) << c.action;
        if (!c.posted)
            continue;
        EXPECT_EQ(posted.window, ui->TheHWND());
        EXPECT_EQ(posted.message, static_cast<UINT>(WM_CLOSE_H));
        EXPECT_EQ(posted.wParam, 0u);
        EXPECT_EQ(posted.lParam, 0);
        EXPECT_FALSE(TakePostedMessage(nullptr));   // once
    }
}

TEST_F(NetShellTest, AWebLaunchThatCannotConnectShowsNoScreen)
{
    Initialize();
    while (TakePostedMessage(nullptr)) {
    }
    // The cast gives both elements one type, without which the list's type could not be deduced.
    for (const char *file : {static_cast<const char *>(nullptr), "no-such-launch-file.txt"}) {
        // Enter reports success even so; the failed launch shows only in the absent screen and the
        // posted close.
        EXPECT_EQ(NetShell::Enter(0x10, const_cast<char *>(file)), OVU_ERRCODE_SUCCESS);
        EXPECT_EQ(g_netshell->GetCurrentScreen(), nullptr) << (file ? file : "null");
        EXPECT_FALSE(Showing(0));
        // The shell is asked to close.
        PostedMessage posted;
        // Taking the message also removes it, so the second round cannot pass on the first one's.
        ASSERT_TRUE(TakePostedMessage(&posted)) << (file ? file : "null");
        EXPECT_EQ(posted.message, static_cast<UINT>(WM_CLOSE_H));
    }
}

}  // namespace
