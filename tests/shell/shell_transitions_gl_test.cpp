/*
 * Follows the menus through forward and back steps, the escape menu, dialogs, the multiplayer
 * lobby and the title movie. Most tests call Start, which opens the shell and runs the entry
 * action, and then either send clicks and keys or execute action objects directly. Clicks and keys
 * take effect in later passes, so PassUntil or Settle comes before the checks. The history lives
 * in static stacks and lists of mt7_uimAction, which the helpers copy into vectors. A forward step
 * adds an entry to these stacks and the way back must remove it, which ExpectFirstStart verifies.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "common/core/ovu_screen.h"
#include "common/core/ovu_sound.h"
#include "host/net/netfunc.h"
#include "shell/actions/mt7_briefing.h"
#include "shell/actions/mt7_gearcons.h"
#include "shell/actions/mt7_uimaction.h"
#include "shell/data/mt7_bindingsconfig.h"
#include "shell/netshell/connectionselectwindow.h"
#include "shell/netshell/netshell.h"
#include "shell/screens/mt7_moviewindow.h"
#include "shell/screens/mt7_shellbase.h"
#include "tests/shell/shell_run_fixture.h"

namespace {

// The main menu's window numbers in the order the entry action shows them. Comparisons with
// Current and Entries depend on this order; AllShown and AllHidden do not.
const std::vector<int> kMain = {0, 11, 9, 10, 14};
const std::vector<int> kSingles = {6, 7, 8, 12, 13};

std::vector<int> Current()
{
    // A copy in a vector lets a whole list be compared, and printed on failure, in one EXPECT_EQ.
    std::vector<int> out;
    for (auto *l = mt7_uimAction::m_currentTransition.GetHead(); l; l = l->next)
        out.push_back(l->element);
    return out;
}

// A stack's entries from the top: the windows of each list, {} for null.
std::vector<std::vector<int>> Entries(const mt7_transitionStack &stack)
{
    std::vector<std::vector<int>> out;
    for (auto *l = stack.GetHead(); l; l = l->next) {
        std::vector<int> list;
        // A null list and a list without windows both come out as {}, so a comparison cannot tell
        // them apart.
        if (l->element)
            for (auto *w = l->element->GetHead(); w; w = w->next)
                list.push_back(w->element);
        out.push_back(list);
    }
    return out;
}

std::vector<int> Backgrounds()
{
    std::vector<int> out;
    for (auto *l = mt7_uimAction::m_bgStack.GetHead(); l; l = l->next)
        out.push_back(l->element);
    return out;
}

class ShellTransitions : public ShellRunFixture {
protected:
    void Start()
    {
        ASSERT_EQ(Open(), SHELL_ERRCODE_SUCCESS);
        mt7_uimActionEntry entry(shell);
        // The last argument is 0 for a first start; the test of a return from a game passes 1.
        entry.Execute(nullptr, 0, 0);
        // Lets the shell go through further passes, so the menu is up and drawn before a test
        // clicks on it or captures pixels.
        Settle();
    }
    bool AllShown(const std::vector<int> &windows)
    {
        for (int w : windows)
            if (!shell->IsWindowShown(w))
                return false;
        return true;
    }
    // Not the opposite of AllShown: with one of two windows up and the other hidden, both give
    // false.
    bool AllHidden(const std::vector<int> &windows)
    {
        for (int w : windows)
            if (!shell->IsWindowHidden(w))
                return false;
        return true;
    }
    // The state right after Start: one entry on each stack, of which only m_newtransitStack names
    // windows, as no earlier screen was left. Tests that come back to the main menu compare with
    // the same state, so an entry left behind on a stack fails here.
    void ExpectFirstStart()
    {
        EXPECT_EQ(Entries(mt7_uimAction::m_newtransitStack), (std::vector<std::vector<int>>{kMain}));
        EXPECT_EQ(Entries(mt7_uimAction::m_transitStack), (std::vector<std::vector<int>>{{}}));
        EXPECT_EQ(Entries(mt7_uimAction::m_nontransitStack), (std::vector<std::vector<int>>{{}}));
        EXPECT_EQ(Backgrounds(), (std::vector<int>{0}));
        EXPECT_EQ(Current(), kMain);
        EXPECT_TRUE(AllShown(kMain));
    }
};

TEST_F(ShellTransitions, ForwardToTheSinglePlayerMenuAndBackByClicks)
{
    Start();
    ExpectFirstStart();
    ClickControl(EC_SPLASH_ALL_SINGLES_BTN);
    ASSERT_TRUE(PassUntil([&] { return AllShown(kSingles); }));
    EXPECT_TRUE(AllHidden(kMain));
    EXPECT_EQ(Backgrounds(), (std::vector<int>{0, 0}));
    // The step adds one entry to each of the three stacks: the menu left goes on
    // m_nontransitStack, the menu shown on m_newtransitStack, and m_transitStack gets an empty
    // one. They grow together from one entry to two, and the back step below must bring all three
    // down again.
    EXPECT_EQ(Entries(mt7_uimAction::m_nontransitStack), (std::vector<std::vector<int>>{kMain, {}}));
    EXPECT_EQ(Entries(mt7_uimAction::m_transitStack), (std::vector<std::vector<int>>{{}, {}}));
    EXPECT_EQ(Entries(mt7_uimAction::m_newtransitStack),
              (std::vector<std::vector<int>>{kSingles, kMain}));
    EXPECT_EQ(Current(), kSingles);
    EXPECT_GT(Visible(EW_SPLASH_BACK), 200);

    // Set to 1 so that the last check means something: this back step lands on the main menu and
    // must not clear it.
    shell->SetIntAtt(MT7_ATT_INSTANT_ACTION, 1);
    ClickControl(EC_SPLASH_BACK_BTN);
    ASSERT_TRUE(PassUntil([&] { return AllShown(kMain); }));
    EXPECT_TRUE(AllHidden(kSingles));
    ExpectFirstStart();
    // The main menu holds no "splash_back": the mode chosen is left as it was.
    EXPECT_EQ(shell->GetIntAtt(MT7_ATT_INSTANT_ACTION), 1);
}

TEST_F(ShellTransitions, BackLandingOnTheSinglePlayerMenuClearsTheModeChosen)
{
    Start();
    mt7_uimActionSplashAllSinglesButton singles(shell);
    // The 3 stands for a release inside the button, which the action answers. The call with 2 at
    // the end of this test changes nothing.
    singles.Execute(nullptr, 3, 0);
    // A further screen over the single-player menu (here a dialog step).
    shell->SetIntAtt(MT7_ATT_INSTANT_ACTION, 1);
    mt7_ShowDialogBox(shell, EW_DLG_MINSQUAD, 3);
    mt7_uimActionBack back(shell);
    back.Execute(nullptr, 3, 0);
    EXPECT_EQ(Current(), kSingles);
    EXPECT_EQ(shell->GetIntAtt(MT7_ATT_INSTANT_ACTION), 0);
    back.Execute(nullptr, 2, 0);   // not a release inside: nothing
    EXPECT_EQ(Current(), kSingles);
}

TEST_F(ShellTransitions, EscapeKeyOpensAndClosesTheEscapeMenu)
{
    Start();
    PushKey(SDLK_ESCAPE, true);
    PushKey(SDLK_ESCAPE, false);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowShown(EW_ESCAPE); }));
    // The escape menu has a static flag of its own besides the window's state, and the two must
    // agree.
    EXPECT_TRUE(mt7_uimActionEscape::IsEscapeUp());
    Settle();
    EXPECT_GT(Visible(EW_ESCAPE), 200);
    // The escape menu is added to the current list and does not replace it, so the expected list
    // is 0, 11, 9, 10, 14 and then EW_ESCAPE.
    std::vector<int> withEscape = kMain;
    withEscape.push_back(EW_ESCAPE);
    EXPECT_EQ(Current(), withEscape);
    PushKey(SDLK_ESCAPE, true);
    PushKey(SDLK_ESCAPE, false);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowHidden(EW_ESCAPE); }));
    EXPECT_FALSE(mt7_uimActionEscape::IsEscapeUp());
    ExpectFirstStart();
}

// The escape menu opened over the main menu leaves every button of the
// main menu as it was on the screen: none is covered.
TEST_F(ShellTransitions, TheEscapeMenuLeavesTheMainMenusButtonsInSight)
{
    Start();
    const int buttons[] = {EW_SPLASH_ALL_SINGLES, EW_SPLASH_MULTI_PLAYER, EW_SPLASH_OPTIONS, EW_SPLASH_CREDIT, EW_EXIT};
    // One capture for each button, taken before the key is sent. The comparison further down goes
    // by index, so it must run over the buttons in the same order.
    std::vector<std::vector<Uint32>> before;
    for (int w : buttons)
        before.push_back(Capture(WindowRect(w)));
    PushKey(SDLK_ESCAPE, true);
    PushKey(SDLK_ESCAPE, false);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowShown(EW_ESCAPE); }));
    Settle();
    // The menu must really be on the screen by now; otherwise the buttons would match simply
    // because nothing had been drawn.
    ASSERT_GT(Visible(EW_ESCAPE), 200);
    for (size_t i = 0; i < std::size(buttons); ++i)
        EXPECT_EQ(Differ(before[i], Capture(WindowRect(buttons[i]))), 0) << buttons[i];
}

TEST_F(ShellTransitions, EscapeBeforeTheMenusAreUpDoesNothing)
{
    ASSERT_EQ(Open(), SHELL_ERRCODE_SUCCESS);
    PushKey(SDLK_ESCAPE, true);
    // Nothing is expected to happen, so there is no condition to wait for; the shell gets a fixed
    // chance to react before the check.
    Wait(5);
    EXPECT_FALSE(shell->DoesWindowExist(EW_ESCAPE));
}

TEST_F(ShellTransitions, EscapeClosesAScreenOpenedFromItInOneStep)
{
    Start();
    mt7_uimActionOptionsButton options(shell);
    options.Execute(nullptr, 3, 0);
    ASSERT_TRUE(shell->IsWindowShown(EW_ESCAPE));
    mt7_ShowDialogBox(shell, EW_DLG_REQUIRED_BINDINGS, 0);   // a screen opened from the menu
    ASSERT_TRUE(shell->IsWindowShown(EW_DLG_REQUIRED_BINDINGS));
    // A binding edit not accepted goes with the screens.
    mt7_BindingsConfig *bindings = shell->GetBindingsConfig();
    ASSERT_NE(bindings, nullptr);
    // Puts an edit on the undo list first, so that finding the list empty after EscapeWindow
    // proves something.
    bindings->AddUndo(bindings->Slot(0));
    ASSERT_FALSE(mt7_BindingsUndo().IsEmpty());
    // One call must close the dialog and the escape menu beneath it. ExpectFirstStart then shows
    // that the history entries of both went as well.
    shell->EscapeWindow();
    EXPECT_TRUE(shell->IsWindowHidden(EW_DLG_REQUIRED_BINDINGS));
    EXPECT_TRUE(shell->IsWindowHidden(EW_ESCAPE));
    EXPECT_FALSE(mt7_uimActionEscape::IsEscapeUp());
    EXPECT_TRUE(mt7_BindingsUndo().IsEmpty());
    ExpectFirstStart();
}

// Only the first special case that holds on a back step is taken: leaving
// a screen that is both the gear screen and the instant-action screen ends
// the gear mode; a perks-and-flaws page left unaccepted under the
// single-player menu closes the page and leaves the mode chosen as it is.
TEST_F(ShellTransitions, ABackStepTakesOnlyTheFirstSpecialCaseThatHolds)
{
    Start();
    mt7_uimActionBack back(shell);
    // Fills the current list by hand with the windows of both screens, so that two special cases
    // hold at the same time.
    for (int w : {EW_GEAR_NOTES_STATS, EW_GEAR_HARDPOINTS, EW_GEAR_PERKFLAWS, EW_LOW_LAUNCH_IA})
        mt7_uimAction::m_currentTransition.AddTail(static_cast<EWINDOW>(w));
    shell->SetIntAtt(MT7_ATT_GEAR_LAB, 1);
    shell->SetIntAtt(MT7_ATT_INSTANT_ACTION, 1);
    // Called directly, so only the choice of the special case runs and no back step is made on the
    // list filled by hand.
    back.HandleSpecialPreTransitionCases();
    EXPECT_EQ(shell->GetIntAtt(MT7_ATT_GEAR_LAB), 0);
    // The windows added by hand have no history behind them and must be gone before real steps use
    // the list again.
    mt7_uimAction::m_currentTransition.Flush();

    mt7_uimActionSplashAllSinglesButton singles(shell);
    singles.Execute(nullptr, 3, 0);
    mt7_ShowDialogBox(shell, EW_DLG_MINSQUAD, 3);
    // While this static flag is true, its case comes first: the step clears the flag and leaves
    // the mode at 1. With the flag false, the second back step reaches the mode's case and sets it
    // to 0.
    mt7_gcPerksFlawsModification::m_b_pfselect = true;
    back.Execute(nullptr, 3, 0);
    EXPECT_EQ(Current(), kSingles);
    EXPECT_FALSE(mt7_gcPerksFlawsModification::m_b_pfselect);
    EXPECT_EQ(shell->GetIntAtt(MT7_ATT_INSTANT_ACTION), 1);
    // The next back step onto the menu takes the mode's case again.
    mt7_ShowDialogBox(shell, EW_DLG_MINSQUAD, 3);
    back.Execute(nullptr, 3, 0);
    EXPECT_EQ(shell->GetIntAtt(MT7_ATT_INSTANT_ACTION), 0);
}

// The return from a game whose type no debriefing knows (a damaged block)
// leaves the debriefing's background alone: no menu and no history.
TEST_F(ShellTransitions, AReturnOfAnUnknownGameTypeLeavesOnlyTheDebriefingBackground)
{
    // Start is not used here, as it would run the entry action as a first start; this test needs
    // the return from a game.
    ASSERT_EQ(Open(), SHELL_ERRCODE_SUCCESS);
    transfer->shellData.inGame = 1;
    transfer->shellData.gameType = static_cast<GAME_TYPE>(9);
    mt7_uimActionEntry entry(shell);
    entry.Execute(nullptr, 0, 1);
    EXPECT_EQ(Backgrounds(), (std::vector<int>{EB_GAME}));
    EXPECT_TRUE(Current().empty());
    // Wholly empty, unlike after a first start, when the stack holds the main menu's entry.
    EXPECT_TRUE(mt7_uimAction::m_newtransitStack.IsEmpty());
    EXPECT_FALSE(shell->IsWindowShown(EW_SPLASH_ALL_SINGLES));
    // The attribute becomes 1 although no menu is shown.
    EXPECT_EQ(shell->GetIntAtt(MT7_ATT_MENUS_UP), 1);
}

TEST_F(ShellTransitions, ExitFromTheEscapeMenuEndsTheLoop)
{
    Start();
    ClickControl(EC_SPLASH_OPTIONS_ESCAPE);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowShown(EW_ESCAPE); }));
    Settle();
    ClickControl(EC_ESCAPE_BKGND_EXIT);
    EXPECT_TRUE(PassUntil([&] { return Ui()->IsShutdown() != 0; }));
}

TEST_F(ShellTransitions, DialogOpensOverTheScreenAndItsOkButtonClosesIt)
{
    Start();
    mt7_ShowDialogBox(shell, EW_DLG_INVALID_WPN, 0);
    ASSERT_TRUE(shell->IsWindowShown(EW_DLG_INVALID_WPN));
    Settle();
    EXPECT_GT(Visible(EW_DLG_INVALID_WPN), 200);
    // The dialog adds a background entry of its own, equal to the one beneath it. Closing must
    // take it off again, since ExpectFirstStart wants {0}.
    EXPECT_EQ(Backgrounds(), (std::vector<int>{0, 0}));
    ClickControl(EC_DLG_INVALID_WPN_PANE_OK);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowHidden(EW_DLG_INVALID_WPN); }));
    ExpectFirstStart();
}

TEST_F(ShellTransitions, YesNoDialogNoButtonGoesBack)
{
    Start();
    mt7_ShowDialogBox(shell, EW_DLG_DELETE_PILOT, 0);
    ASSERT_TRUE(shell->IsWindowShown(EW_DLG_DELETE_PILOT));
    Settle();
    // The Yes button's action is only checked to exist; the click below goes to No.
    EXPECT_NE(shell->GetAction(EA_DLG_DELETE_PILOT_PANE_YES), nullptr);
    ClickControl(EC_DLG_DELETE_PILOT_PANE_NO);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowHidden(EW_DLG_DELETE_PILOT); }));
    ExpectFirstStart();
}

TEST_F(ShellTransitions, MultiplayerEntersTheLobbyWhichReturnsToTheMainMenu)
{
    Start();
    // The counter is static and may already stand above zero from an earlier test, so visits are
    // counted from the value found here.
    int entered = NetShell::EnterCount();
    ClickControl(EC_SPLASH_MULTI_PLAYER_ENTER);
    ASSERT_TRUE(PassUntil([&] { return NetShell::EnterCount() == entered + 1; }));
    Settle();
    ASSERT_NE(g_netshell, nullptr);
    ASSERT_NE(g_netfunc, nullptr);
    EXPECT_EQ(shell->GetIntAtt(MT7_ATT_LOBBY), 1);
    ASSERT_NE(g_netshell->GetCurrentScreen(), nullptr);
    EXPECT_EQ(g_netshell->GetCurrentScreen()->ScreenId(), 0u);
    EXPECT_EQ(g_netshell->FindWindow(4), nullptr);
    EXPECT_EQ(g_netshell->FindScreen(8), nullptr);

    // The connection window on the screen: its tiled plate, whose rim
    // repeats every 32 pixels.
    ns_Window *first = g_netshell->FindWindow(0);
    ASSERT_NE(first, nullptr);
    // The window hangs in the interface under its own id only while the lobby shows. After
    // leaving, the same lookup gives null, though the window itself lives on in the lobby.
    EXPECT_EQ(Ui()->GetUI()->GetChild(first->Id()), first);
    SDL_Surface *screen = SDL_GetVideoSurface();
    ASSERT_NE(screen, nullptr);
    // Mapped through the screen's own format, so it can be compared with captured pixels at
    // whatever depth the display has.
    const Uint32 rim = SDL_MapRGB(screen->format, 70, 78, 92);
    const int left = static_cast<int>(first->X()), top = static_cast<int>(first->Y());
    std::vector<Uint32> edge = Capture({left, top, left + 100, top + 1});
    ASSERT_EQ(edge.size(), 100u);
    EXPECT_EQ(edge[0], rim);
    EXPECT_EQ(edge[32], rim);
    EXPECT_EQ(edge[64], rim);
    std::vector<Uint32> column = Capture({left, top + 10, left + 1, top + 11});
    EXPECT_EQ(column.at(0), rim);
    // Ten pixels in from both edges lies inside the plate. Without this check an area filled with
    // the rim's colour would pass as well.
    EXPECT_NE(Capture({left + 10, top + 10, left + 11, top + 11}).at(0), rim);

    // The lobby's hum plays while it shows (when the machine has sound).
    auto playing = [] {
        unsigned long status = 0;
        auto *hum = dynamic_cast<ovu_SdlSound *>(NetShell::m_ambient_sound);
        // The lowest bit of the status is taken to mean playing. A null sound or one of another
        // class makes the cast give null, so the answer is false and GetStatus is not called.
        return hum && hum->GetStatus(&status) == OVU_ERRCODE_SUCCESS && (status & 1);
    };
    if (Ui()->GetUI()->TheAudioManager()) {
        ASSERT_NE(NetShell::m_ambient_sound, nullptr);
        EXPECT_TRUE(playing());
    }

    // The network library is pumped on every pass while the lobby shows.
    const long pumped = ConnectionSelectWindow::PumpCount();
    Settle();
    // Only a lower bound, so the test does not depend on the exact number of passes Settle makes.
    EXPECT_GE(ConnectionSelectWindow::PumpCount(), pumped + 5);

    // Back: the library quits and the main menu comes again; the lobby stays
    // for the next visit.
    auto *back = dynamic_cast<ovu_Control *>(first->FindControl(ConnectionSelectWindow::kBack));
    ASSERT_NE(back, nullptr);
    ClickOn(back);
    ASSERT_TRUE(PassUntil([&] { return shell->GetIntAtt(MT7_ATT_LOBBY) == 0; }));
    Settle();
    EXPECT_EQ(NETFunc::GetStatus(), NetShell::kStatusDisconnected);
    // Holds without sound too, as playing() is then false from the start.
    EXPECT_FALSE(playing());
    EXPECT_EQ(g_netshell->GetCurrentScreen(), nullptr);
    EXPECT_EQ(Ui()->GetUI()->GetChild(first->Id()), nullptr);
    // The same five windows as kMain, but with 0 last instead of first: the lobby's return shows
    // them in another order than the entry action, and Current keeps the order.
    std::vector<int> menu = {11, 9, 10, 14, 0};
    EXPECT_EQ(Current(), menu);
    EXPECT_TRUE(AllShown(kMain));
    EXPECT_EQ(Backgrounds(), (std::vector<int>{0}));
    EXPECT_EQ(Entries(mt7_uimAction::m_newtransitStack), (std::vector<std::vector<int>>{menu}));
    const long afterLeaving = ConnectionSelectWindow::PumpCount();
    Settle();
    // Equal and not merely close: once the lobby is left, not a single pass may pump the library.
    EXPECT_EQ(ConnectionSelectWindow::PumpCount(), afterLeaving);

    // A second visit finds the same lobby.
    NetShell *lobby = g_netshell;
    ClickControl(EC_SPLASH_MULTI_PLAYER_ENTER);
    ASSERT_TRUE(PassUntil([&] { return NetShell::EnterCount() == entered + 2; }));
    EXPECT_EQ(g_netshell, lobby);
    EXPECT_EQ(shell->GetIntAtt(MT7_ATT_LOBBY), 1);
    EXPECT_EQ(Ui()->GetUI()->GetChild(first->Id()), first);
}

// The lobby's return to the main menu takes down the bottom bar's five
// blanks a screen left up, with the history it starts afresh.
TEST_F(ShellTransitions, TheLobbysReturnHidesTheFiveBlanks)
{
    Start();
    mt7_ShowLow5Blanks(shell);
    const std::vector<int> blanks = {EW_LOW_BLANK_5_1, EW_LOW_BLANK_5_2, EW_LOW_BLANK_5_3, EW_LOW_BLANK_5_4,
                                     EW_LOW_BLANK_5_5};
    ASSERT_TRUE(AllShown(blanks));
    // The return action is executed without a visit to the lobby, so the blanks can have been
    // hidden only by the action itself.
    mt7_uimActionNetShellReturn back(shell);
    back.Execute(nullptr, 3, 0);
    Settle();
    EXPECT_TRUE(AllHidden(blanks));
    EXPECT_TRUE(AllShown(kMain));
    EXPECT_EQ(Backgrounds(), (std::vector<int>{0}));
}

TEST_F(ShellTransitions, EscapeMenusMainMenuButtonLeavesTheLobby)
{
    Start();
    ClickControl(EC_SPLASH_MULTI_PLAYER_ENTER);
    ASSERT_TRUE(PassUntil([&] { return shell->GetIntAtt(MT7_ATT_LOBBY) == 1; }));
    ASSERT_NE(g_netshell, nullptr);
    ns_Window *first = g_netshell->FindWindow(0);
    // The lobby attribute alone does not show that the window is attached yet, so that is waited
    // for before the escape key is sent.
    ASSERT_TRUE(PassUntil([&] { return Ui()->GetUI()->GetChild(first->Id()) == first; }));
    PushKey(SDLK_ESCAPE, true);
    PushKey(SDLK_ESCAPE, false);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowShown(EW_ESCAPE); }));
    Settle();
    ClickControl(EC_ESCAPE_BKGND_SPLASH);
    ASSERT_TRUE(PassUntil([&] { return shell->GetIntAtt(MT7_ATT_LOBBY) == 0; }));
    Settle();
    EXPECT_EQ(g_netshell->GetCurrentScreen(), nullptr);
    EXPECT_EQ(Ui()->GetUI()->GetChild(first->Id()), nullptr);
    EXPECT_EQ(NETFunc::GetStatus(), NetShell::kStatusDisconnected);
    EXPECT_TRUE(AllShown(kMain));
    EXPECT_FALSE(shell->IsWindowShown(EW_ESCAPE));
    EXPECT_FALSE(mt7_uimActionEscape::IsEscapeUp());
    // Leaving the lobby put the main menu up (in the order its return shows
    // it) on a fresh history; the restart adds no second menu of its own.
    const std::vector<int> lobbyReturn = {EW_SPLASH_ALL_SINGLES, EW_SPLASH_MULTI_PLAYER, EW_SPLASH_OPTIONS,
                                          EW_SPLASH_CREDIT, EW_EXIT};
    EXPECT_EQ(Entries(mt7_uimAction::m_newtransitStack), (std::vector<std::vector<int>>{lobbyReturn}));
    EXPECT_EQ(Entries(mt7_uimAction::m_transitStack), (std::vector<std::vector<int>>{{}}));
    EXPECT_EQ(Entries(mt7_uimAction::m_nontransitStack), (std::vector<std::vector<int>>{{}}));
    EXPECT_EQ(Backgrounds(), (std::vector<int>{0}));
    EXPECT_EQ(Current(), lobbyReturn);
}

TEST_F(ShellTransitions, FirstStartPlaysTheTitleMovieOnce)
{
    // Must be set before Start, because the entry action reads the request and clears it. The
    // cleared flag is what keeps the movie from playing a second time.
    transfer->shellData.playTitleMovie = 1;
    Start();
    auto *movie = dynamic_cast<mt7_MovieWindow *>(shell->GetWindow(EW_MOVIE));
    ASSERT_NE(movie, nullptr);
    EXPECT_STREQ(movie->MovieName(), "title.mpg");
    tagRECT r = movie->MovieRect();
    // From 60 to 420 the movie is 360 lines high, which leaves 60 lines free both above and below
    // on a screen of 480.
    EXPECT_EQ(r.top, 60);
    EXPECT_EQ(r.bottom, 420);
    EXPECT_EQ(transfer->shellData.playTitleMovie, 0);
    EXPECT_TRUE(AllShown(kMain));
    Settle();   // the movie's step ran: there is no such file, the menu stays
    EXPECT_FALSE(movie->IsPlayRequested());
    EXPECT_TRUE(movie->IsHidden());
    ClickControl(EC_SPLASH_ALL_SINGLES_BTN);   // the menu takes clicks again
    EXPECT_TRUE(PassUntil([&] { return shell->IsWindowShown(EW_SPLASH_BACK); }));
}

TEST_F(ShellTransitions, TitleMovieSwitchedOffInTheConfiguration)
{
    transfer->shellData.playTitleMovie = 1;
    // The configuration line is handed to Open, so this test opens the shell itself instead of
    // calling Start.
    ASSERT_EQ(Open("playtitlemovie false\n"), SHELL_ERRCODE_SUCCESS);
    mt7_uimActionEntry entry(shell);
    entry.Execute(nullptr, 0, 0);
    EXPECT_FALSE(shell->DoesWindowExist(EW_MOVIE));
    // The request is used up even though no movie plays, so it cannot take effect at a later
    // start.
    EXPECT_EQ(transfer->shellData.playTitleMovie, 0);
    if (Ui()->TheAudioManager()) {
        EXPECT_EQ(shell->GetAmbientSoundKey(), MT7_ASSET_MENU_SOUND);
    }
}

TEST_F(ShellTransitions, ButtonsAnswerTheKeyboardToo)
{
    Start();
    ovu_Control *exit = shell->GetControl(EC_EXIT_EXIT);
    exit->SetKeyboardFocus();
    // Key 13 is Return, first pressed (1) and then released (0). Both events go straight to the
    // control, so the shutdown can be checked at once without waiting for a pass.
    ovu_KeyboardEvent press{13, 1, 1000, 0, {}}, release{13, 0, 1050, 0, {}};
    exit->HandleKeyboardEvent(&press);
    exit->HandleKeyboardEvent(&release);
    EXPECT_TRUE(Ui()->IsShutdown());
}

}  // namespace
