/*
 * Moves the shell between screens and keeps the history that lets it step back. Opening a screen
 * or dialog pushes one entry on four static stacks: the background, the windows hidden, the
 * windows left up and the windows newly shown. The back action pops one entry from each to undo
 * the step, so the stacks must stay level. A separate static list names the windows now up; it is
 * emptied and refilled as screens change. The remaining actions (entry, escape, main menu buttons,
 * lobby return) are built on these helpers or push the same entries by hand.
 */
#include "shell/actions/mt7_uimaction.h"

#include "common/core/ovu_mouse.h"
#include "common/core/ovu_shellui.h"
#include "common/core/ovu_ui.h"
#include "common/widgets/ovu_stringtable.h"
#include "common/widgets/ovu_switch.h"
#include "host/mt7_log.h"
#include "shell/actions/mt7_briefing.h"
#include "shell/actions/mt7_gearcons.h"
#include "shell/actions/mt7_uimactionlaunch.h"
#include "shell/data/mt7_bindingsconfig.h"
#include "shell/data/mt7_characterconstruction.h"
#include "shell/data/mt7_pilotscreen.h"
#include "shell/netshell/netshell.h"
#include "shell/screens/mt7_moviewindow.h"
#include "shell/screens/mt7_shellbase.h"

// ---- the static screen history --------------------------------------------------------------

mt7_transitionStack mt7_uimAction::m_nontransitStack;
// Windows that stayed up under a new screen or dialog. A null entry means there were none, but it
// still takes a place so that the depth matches the other stacks.
mt7_transitionStack mt7_uimAction::m_transitStack;
mt7_transitionStack mt7_uimAction::m_newtransitStack;
// Windows of the present screen, held by value apart from the stacks' lists. Freeing a stack entry
// therefore leaves it intact, and each screen change has to update it as well.
mt7_eWindowList mt7_uimAction::m_currentTransition;
mt7_eBackgroundStack mt7_uimAction::m_bgStack;
// Window id of an open popup, or -1 for none. Back hides it and resets it.
int mt7_uimAction::m_current_popup = -1;
bool mt7_uimActionEscape::b_showing = false;

namespace {

// The load screen's text while a single-player mode's data is read.
const int kSinglePlayerLoadString = 35;

// Window lists end in -1, and the loops that walk them stop only there, so a list without it would
// be read past its end.
const int kMainMenu[] = {EW_EXIT, EW_SPLASH_ALL_SINGLES, EW_SPLASH_MULTI_PLAYER, EW_SPLASH_OPTIONS,
                         EW_SPLASH_CREDIT, -1};
// Same windows as the main menu, but the exit button is shown last instead of first.
const int kLobbyReturnMenu[] = {EW_SPLASH_ALL_SINGLES, EW_SPLASH_MULTI_PLAYER, EW_SPLASH_OPTIONS,
                                EW_SPLASH_CREDIT, EW_EXIT, -1};
const int kSinglePlayerMenu[] = {EW_SPLASH_SINGLE_PLAYER, EW_SPLASH_SINGLE_HISTORICAL,
                                 EW_SPLASH_INSTANT_ACTION, EW_SPLASH_TRAINING, EW_SPLASH_BACK, -1};

// Copies the entries of one list onto the end of another. Null is accepted because the list
// helpers return null when they have nothing to record.
void AppendList(mt7_eWindowList &to, const mt7_eWindowList *from)
{
    if (from)
        to.AddTail(*from);
}

}  // namespace

// The stack owns its lists, so they are deleted before the links that point to them. Null entries
// are harmless to delete.
void mt7_transitionStack::Flush()
{
    for (Link *l = GetHead(); l; l = l->next)
        delete l->element;
    DeleteAll();
}

// Hides windows and records them so that Back can show them again. With a list it hides those
// named; with null it hides everything in m_currentTransition, which it reads but does not change.
// A null shell returns before any push. The returned list still belongs to the stack.
mt7_eWindowList *mt7_uimAction::nontransit_Windows(mt7_ShellBase *shell, const int *list)
{
    if (!shell)
        return nullptr;
    // Nothing is up to hide, yet a null entry is pushed so that one later Back still pops one
    // entry per stack.
    if (!list && m_currentTransition.IsEmpty()) {
        m_nontransitStack.Push(nullptr);
        return nullptr;
    }
    auto *hidden = new mt7_eWindowList();
    if (list) {
        for (const int *w = list; *w != -1; ++w) {
            shell->HideWindow(*w);
            hidden->AddTail(static_cast<EWINDOW>(*w));
        }
    } else {
        for (auto *l = m_currentTransition.GetHead(); l; l = l->next) {
            shell->HideWindow(l->element);
            hidden->AddTail(l->element);
        }
    }
    m_nontransitStack.Push(hidden);
    return hidden;
}

// Only records windows that stay up; none is shown or hidden here. A null list pushes a null
// entry.
mt7_eWindowList *mt7_uimAction::transit_Windows(mt7_ShellBase *shell, const int *list)
{
    if (!shell)
        return nullptr;
    mt7_eWindowList *kept = nullptr;
    if (list) {
        kept = new mt7_eWindowList();
        for (const int *w = list; *w != -1; ++w)
            kept->AddTail(static_cast<EWINDOW>(*w));
    }
    m_transitStack.Push(kept);
    return kept;
}

// Shows the listed windows and records them as the ones Back must hide. The caller may read the
// returned list but must not delete it, as the stack owns it.
mt7_eWindowList *mt7_uimAction::newtransit_Windows(mt7_ShellBase *shell, const int *list)
{
    if (!shell)
        return nullptr;
    mt7_eWindowList *shown = nullptr;
    if (list) {
        shown = new mt7_eWindowList();
        for (const int *w = list; *w != -1; ++w) {
            shell->ShowWindow(*w);
            shown->AddTail(static_cast<EWINDOW>(*w));
        }
    }
    m_newtransitStack.Push(shown);
    return shown;
}

// Replaces the whole screen. The old windows must be hidden and recorded while m_currentTransition
// still names them, so the flush comes after that and the new list is copied in last.
void mt7_uimAction::ChangeScreen(mt7_ShellBase *shell, int background, const int *list)
{
    shell->show_Background(background);
    m_bgStack.Push(background);
    shell->refresh_Background();
    nontransit_Windows(shell, nullptr);
    transit_Windows(shell, nullptr);
    mt7_eWindowList *shown = newtransit_Windows(shell, list);
    m_currentTransition.Flush();
    AppendList(m_currentTransition, shown);
}

// Drops the history without hiding a window. Anything that should leave the screen has to be
// hidden first, since its record is lost here.
void mt7_uimAction::FreshHistory()
{
    m_bgStack.Flush();
    m_currentTransition.Flush();
    m_nontransitStack.Flush();
    m_transitStack.Flush();
    m_newtransitStack.Flush();
}

// These values are static and outlive a shell, so they are reset by hand. If b_showing stayed
// true, the next escape would try to close a menu that is not up.
void mt7_uimAction::ForgetLastRun()
{
    FreshHistory();
    m_current_popup = -1;
    mt7_uimActionEscape::b_showing = false;
    // The gear screen's record and variant list named the last run's
    // catalogue, which went with its shell.
    mt7_gcInfoScratch::m_gear_info = nullptr;
    mt7_uimAction_triGearVariant::m_current_chassis = "";
    mt7_gcClosePages();
}

mt7_switchAction *mt7_switchAction::Spawn(int control)
{
    return new mt7_switchAction(m_shell, control);
}

// Opens a window over the present screen without hiding anything, hence the null entry for hidden
// windows. The windows underneath are copied to the kept stack; Back empties m_currentTransition
// and rebuilds it from that copy.
void mt7_ShowDialogBox(mt7_ShellBase *shell, int window, int background)
{
    if (!shell)
        return;
    mt7_uimAction::m_bgStack.Push(background);
    mt7_uimAction::m_nontransitStack.Push(nullptr);
    auto *under = new mt7_eWindowList();
    AppendList(*under, &mt7_uimAction::m_currentTransition);
    mt7_uimAction::m_transitStack.Push(under);
    shell->ShowWindow(window);
    shell->BringWindowToTop(window);
    auto *dialog = new mt7_eWindowList();
    dialog->AddTail(static_cast<EWINDOW>(window));
    mt7_uimAction::m_newtransitStack.Push(dialog);
    AppendList(mt7_uimAction::m_currentTransition, dialog);
}

// ---- back -----------------------------------------------------------------------------

void mt7_uimActionBack::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    if (!Runs(action))
        return;
    if (!m_bgStack.IsEmpty()) {
        int popped = m_bgStack.Pop();
        int top = m_bgStack.Top();
        // The background is redrawn only if it really changes. A dialog opened with the background
        // already on top pushes a duplicate, so popping it leaves the same value and nothing is
        // redrawn.
        if (!m_bgStack.IsEmpty() && top != popped && top >= 0 && top < EBACKGROUND_COUNT)
            m_shell->show_Background(top);
    }
    m_shell->refresh_Background();
    // Has to run before the flush below, because it tells which screen is being left from
    // m_currentTransition.
    HandleSpecialPreTransitionCases();
    m_currentTransition.Flush();
    if (m_current_popup != -1)
        m_shell->HideWindow(m_current_popup);
    m_current_popup = -1;
    // A popped list is no longer owned by the stack, so it is deleted here once its windows are
    // hidden.
    if (mt7_eWindowList *shown = m_newtransitStack.Pop()) {
        for (auto *l = shown->GetHead(); l; l = l->next)
            m_shell->HideWindow(l->element);
        delete shown;
    }
    // One loop undoes both kinds of step: after a dialog the kept list holds the windows, after a
    // full screen change the hidden list does. Showing them also rebuilds m_currentTransition,
    // which the post-transition cases then test.
    mt7_transitionStack *restore[2] = {&m_transitStack, &m_nontransitStack};
    for (mt7_transitionStack *stack : restore) {
        if (mt7_eWindowList *list = stack->Pop()) {
            for (auto *l = list->GetHead(); l; l = l->next) {
                m_shell->ShowWindow(l->element);
                m_currentTransition.AddTail(l->element);
            }
            delete list;
        }
    }
    HandleSpecialPostTransitionCases();
}

// The screen being left: the first case that holds is the only one taken.
// Leaving the pilot screen hides its pilot buttons, leaving the gear
// construction screen ends its mode, and leaving the instant-action screen
// keeps its set-up for next time.
void mt7_uimActionBack::HandleSpecialPreTransitionCases()
{
    if (m_currentTransition.Contains(EW_CHARACTER_LISTBOX)) {
        mt7_CharacterConstruction *pilots = m_shell->GetCharacterConstruction();
        mt7_HideCharacterOptions(m_shell, pilots ? &pilots->Inventory() : nullptr);
        mt7_HideGameOptions(m_shell, pilots ? pilots->Current() : nullptr);
        mt7_HideLow6Blanks(m_shell);
    } else if (m_currentTransition.Contains(EW_GEAR_NOTES_STATS) && m_currentTransition.Contains(EW_GEAR_HARDPOINTS) &&
               m_currentTransition.Contains(EW_GEAR_PERKFLAWS)) {
        m_shell->SetIntAtt(MT7_ATT_GEAR_LAB, 0);
    } else if (m_shell->GetIntAtt(MT7_ATT_INSTANT_ACTION) == 1 && m_currentTransition.Contains(EW_LOW_LAUNCH_IA)) {
        m_shell->SaveInstant();
    }
}

// Detaches first only if a sound is attached; a key of -1 means there is none.
void mt7_uimActionBack::RestartMenuSound()
{
    if (m_shell->GetAmbientSoundKey() != -1)
        m_shell->DetachAmbientSound();
    m_shell->AttachAmbientSound(MT7_ASSET_MENU_SOUND, 1);
}

// Looks at the screen just restored. Only the first matching branch runs, so the order of the
// tests matters.
void mt7_uimActionBack::HandleSpecialPostTransitionCases()
{
    if (m_currentTransition.Contains(EW_CHARACTER_LISTBOX)) {
        mt7_CharacterConstruction *pilots = m_shell->GetCharacterConstruction();
        mt7_ShowCharacterOptions(m_shell, pilots ? &pilots->Inventory() : nullptr);
        mt7_ShowGameOptions(m_shell, pilots ? pilots->Current() : nullptr);
        mt7_HideLow5Blanks(m_shell);
        mt7_ShowLow6Blanks(m_shell);
        RestartMenuSound();
    } else if (m_currentTransition.Contains(EW_LOW_LAUNCH_PAST)) {
        if (ovu_Control *display = m_shell->GetControl(EC_LN_BRF_VIDEO_DISPLAY))
            display->SetText("", static_cast<unsigned long>(-1));
        // Back from a save's briefing the summary shows the chosen save's
        // description again, not the mission's briefing.
        if (ovu_Control *saves = m_shell->GetControl(EC_MISSIONS_PAST_LB)) {
            mt7_msnSelectMission select(m_shell);
            select.Execute(saves, 1, 0);
        }
    } else if (mt7_PilotModification::m_squad_detail == mt7_PilotModification::SQUAD_DETAIL) {
        // Back from the squad detail page: the briefing's active pilot again.
        mt7_PilotModification::SetSquadDetail(0);
        mt7_ActionPilotModificationSwitch::m_bSayName = 0;
        const int saved = mt7_PilotModification::m_SavedPilotNumber;
        // Pilot switches lie six control ids apart: saved pilot 2 gives EC_PILOT_0_SW + 12. A
        // number outside 0 to 4 selects no switch, but m_bSayName is still set back to 1
        // afterwards.
        if (saved >= 0 && saved <= 4)
            if (auto *sw = dynamic_cast<ovu_Switch *>(m_shell->GetControl(EC_PILOT_0_SW + 6 * saved)))
                sw->SetState(1);
        mt7_ActionPilotModificationSwitch::m_bSayName = 1;
    } else if (mt7_gcBackToScreen(m_shell)) {
        // A gear construction page left without accepting, the gear screen
        // itself, or the lobby that opened it.
    } else if (m_currentTransition.Contains(EW_SPLASH_BACK)) {
        mt7_HideLow5Blanks(m_shell);
        mt7_HideLow6Blanks(m_shell);
        const int modes[] = {MT7_ATT_INSTANT_ACTION, MT7_ATT_HISTORICAL, MT7_ATT_TRAINING};
        // Clears the first mode flag found set and restarts the menu sound. If none is set, the
        // sound plays on untouched.
        for (int att : modes) {
            if (m_shell->GetIntAtt(att) == 1) {
                m_shell->SetIntAtt(att, 0);
                RestartMenuSound();
                break;
            }
        }
    }
}

// ---- escape and exit ------------------------------------------------------------------

void mt7_uimActionEscape::Execute(ovu_Control *, unsigned long, unsigned long)
{
    if (!m_shell)
        return;
    if (!b_showing) {
        // While a movie plays, escape only ends the movie; a further press is needed to open the
        // menu.
        if (mt7_MovieWindow *movie = m_shell->GetActiveMovie()) {
            movie->AbortMovie();
            return;
        }
        mt7_ShowDialogBox(m_shell, EW_ESCAPE, m_bgStack.Top());
        b_showing = true;
        return;
    }
    // Close every screen opened from the escape menu, then the menu itself.
    mt7_uimActionBack back(m_shell);
    // With main menu, escape menu and an options screen stacked, one pass removes the options
    // screen, then the test finds EW_ESCAPE and stops. The call after the loop removes the menu
    // itself. Each pass relies on Back accepting action 3, as that is what shortens the stack.
    for (;;) {
        if (m_newtransitStack.IsEmpty())
            break;
        mt7_eWindowList *top = m_newtransitStack.GetHead()->element;
        if (!top || top->Contains(EW_ESCAPE))
            break;
        back.Execute(nullptr, 3, 0);
    }
    // Binding edits not accepted go with the screens.
    if (mt7_BindingsConfig *bindings = m_shell->GetBindingsConfig())
        bindings->FlushUndo();
    back.Execute(nullptr, 3, 0);
    b_showing = false;
}

void mt7_uimActionExit::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    if (Runs(action) && m_shell->GetUi())
        m_shell->GetUi()->RequestShutdown();
}

// ---- entry and main menu ---------------------------------------------------------------

void mt7_uimActionEntry::Execute(ovu_Control *, unsigned long, unsigned long data)
{
    if (!m_shell)
        return;
    m_shell->SetIntAtt(MT7_ATT_MENUS_UP, 1);
    ShellData *shellData = m_shell->GetShellDataTransfer();
    if (data) {
        // A web-launched game ends the front end.
        if (m_shell->GetIntAtt(MT7_ATT_WEB_LAUNCH) == 1) {
            if (m_shell->GetUi())
                m_shell->GetUi()->RequestShutdown();
            return;
        }
        if (!shellData)
            return;
        SimData *simData = m_shell->GetSimDataTransfer();
        m_shell->show_Background(EB_GAME);
        m_bgStack.Push(EB_GAME);
        m_shell->refresh_Background();
        ovu_StringTable *strings = m_shell->GetStringTable();
        // The Init call for the mode comes before the handler that builds its debriefing. The
        // three single-player types share one Init and the load text, then split by type.
        switch (shellData->gameType) {
        case GAME_SINGLE_PLAYER:
        case GAME_SINGLE_PLAYER_TRAINING:
        case GAME_SINGLE_PLAYER_PAST:
            m_shell->SetLoadScreenText(strings ? strings->GetString(kSinglePlayerLoadString) : nullptr);
            m_shell->InitSinglePlay();
            if (shellData->gameType == GAME_SINGLE_PLAYER)
                handle_SinglePlayer(shellData, simData);
            else if (shellData->gameType == GAME_SINGLE_PLAYER_TRAINING)
                handle_SinglePlayerTraining(shellData);
            else
                handle_SinglePlayerPast(shellData);
            break;
        case GAME_HISTORICAL_SIMULATION:
            m_shell->InitHistoricalSimulationPlay();
            handle_SinglePlayerHistoricalSim(shellData, simData);
            break;
        case GAME_INSTANT_ACTION:
            m_shell->InitInstantAction();
            handle_SinglePlayerInstantAction(shellData, simData);
            break;
        case GAME_MULTI_PLAYER:
            m_shell->InitMultiPlay();
            handle_MultiPlayer(shellData, simData);
            break;
        default:
            // A game type no handler knows leaves the bare debriefing
            // background; the escape menu still leads out.
            mt7_log(MT7_LOG_ERROR, "shell: no debriefing for game type %d", static_cast<int>(shellData->gameType));
            break;
        }
        return;
    }
    if (m_shell->GetIntAtt(MT7_ATT_WEB_LAUNCH) == 1) {
        g_shellbase = m_shell;
        m_shell->InitMultiPlay();
        NetShell::Enter(0x10, const_cast<char *>(m_shell->GetMultiPlayLaunchFilename()));
        return;
    }
    m_shell->show_Background(EB_MAIN_MENU);
    m_bgStack.Push(EB_MAIN_MENU);
    m_shell->refresh_Background();
    ovu_Mouse *mouse = m_shell->GetUi() ? m_shell->GetUi()->TheMouse() : nullptr;
    if (shellData && shellData->playTitleMovie == 1) {
        mt7_ShellBase::Config *config = m_shell->GetConfig();
        m_shell->clear_Background();
        m_shell->DetachAmbientSound();
        // The movie plays unless the configuration gives the setting and turns it off; a missing
        // configuration counts as on.
        if (!config || !config->titleMovieGiven || config->playTitleMovie) {
            m_shell->AttachAmbientSound(MT7_ASSET_MENU_SOUND, 0);
            tagRECT screen = {0, 0, 640, 480};
            m_shell->PlayMovieCentered("title.mpg", 640, 360, &screen, true);
        } else {
            m_shell->AttachAmbientSound(MT7_ASSET_MENU_SOUND, 1);
        }
        if (mouse)
            mouse->Suspend(1);
        m_shell->refresh_Background();
        // Cleared so that a later entry with the same shell data goes straight to the menu.
        shellData->playTitleMovie = 0;
    }
    auto *shown = new mt7_eWindowList();
    for (const int *w = kMainMenu; *w != -1; ++w) {
        m_shell->ShowWindow(*w);
        shown->AddTail(static_cast<EWINDOW>(*w));
    }
    // Added without a flush, so windows already listed in m_currentTransition would stay listed.
    AppendList(m_currentTransition, shown);
    m_newtransitStack.Push(shown);
    m_transitStack.Push(nullptr);
    m_nontransitStack.Push(nullptr);
    if (mouse)
        mouse->Resume();
}

void mt7_uimActionOptionsButton::Execute(ovu_Control *control, unsigned long action,
                                         unsigned long data)
{
    if (!Runs(action))
        return;
    // A temporary action is enough, since the open state is static. Pressing the button while the
    // menu is up therefore closes it.
    mt7_uimActionEscape escape(m_shell);
    escape.Execute(control, 3, data);
}

void mt7_uimActionSplashAllSinglesButton::Execute(ovu_Control *, unsigned long action,
                                                  unsigned long)
{
    if (Runs(action))
        ChangeScreen(m_shell, EB_MAIN_MENU, kSinglePlayerMenu);
}

void mt7_uimActionSplashMultiPlayer::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    if (!Runs(action))
        return;
    // Called only to hide the present windows; the list it pushes is freed at once by
    // FreshHistory. The order matters, because FreshHistory empties the list of windows to hide.
    nontransit_Windows(m_shell, nullptr);
    FreshHistory();
    g_shellbase = m_shell;
    m_shell->InitMultiPlay();
    NetShell::Enter(0, nullptr);
    if (m_shell->GetAmbientSoundKey() != -1)
        m_shell->DetachAmbientSound();
}

void mt7_uimActionNetShellReturn::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    if (!Runs(action))
        return;
    // Starts a new history with the main menu as its first entry, using null entries for hidden
    // and kept windows because nothing lies beneath it.
    FreshHistory();
    mt7_HideLow5Blanks(m_shell);
    m_shell->show_Background(EB_MAIN_MENU);
    m_bgStack.Push(EB_MAIN_MENU);
    m_shell->refresh_Background();
    m_nontransitStack.Push(nullptr);
    m_transitStack.Push(nullptr);
    mt7_eWindowList *shown = newtransit_Windows(m_shell, kLobbyReturnMenu);
    AppendList(m_currentTransition, shown);
    if (m_shell->GetAmbientSoundKey() != -1)
        m_shell->DetachAmbientSound();
    m_shell->AttachAmbientSound(MT7_ASSET_MENU_SOUND, 1);
}

void mt7_uimActionNotYet::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    if (Runs(action))
        mt7_log(MT7_LOG_INFO, "shell: %s is not built yet", m_name);
}
