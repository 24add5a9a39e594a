/*
 * Runs the lobby screen and the lobby change screen of the network shell, from pressing a control
 * to acting on the server's answer. The button and list actions look their window up when they
 * run, check the state and hand requests to g_netfunc. Answers come back as messages, which
 * LobbyWindow::Idle drains and turns into a screen change, a dialog or an error line. The pending
 * flags for an entry and a join link the two halves: an action or Update raises them, and Idle or
 * its helpers clear them once the answer, a time-out or a disconnect arrives. The change window
 * only picks a lobby and leaves the waiting to the lobby window.
 */
#include "shell/netshell/lobby_windows.h"

#include <cstring>

#include "common/core/ovu_screen.h"
#include "common/core/ovu_ui.h"
#include "common/core/ovu_uniqueid.h"
#include "host/mt7_log.h"
#include "host/net/netfunc.h"
#include "ldl/ovu_ldl.h"
#include "shell/actions/mt7_gearcons.h"
#include "shell/actions/mt7_uimaction.h"
#include "shell/netshell/chat_box.h"
#include "shell/netshell/launch_window.h"
#include "shell/netshell/lobby_globals.h"
#include "shell/netshell/lobby_widgets.h"
#include "shell/netshell/netshell.h"
#include "shell/netshell/player_windows.h"
#include "shell/netshell/playerstatswindow.h"
#include "shell/netshell/window_parts.h"
#include "shell/screens/mt7_multicolorbutton.h"
#include "shell/screens/mt7_shellbase.h"
#include "shell/screens/mt7_textfield.h"

namespace {

const char kLobbyBlock[] = "lobbywindow";
const char kLobbyChangeBlock[] = "lobbychangewindow";
// Equal to DialogBoxWindow::kButtonReleased, so the dialogs' buttons and the window's own buttons
// pass the same test in the actions below.
const unsigned long kLobbyButtonPress = 3;
const unsigned long kLobbyListSelect = 1;
const unsigned long kLobbyListDoubleClick = 2;
const unsigned long kLobbyListRightClick = 4;
const unsigned long kLobbyListClickAway = 5;
enum { kLobbyConnectScreen = 0, kLobbyPlayerScreen = 2, kLobbyMainScreen = 4, kLobbyChangeScreen = 5,
       kLobbyGameSelectScreen = 6, kLobbyLaunchScreen = 9 };
enum { kLobbyEditWindowId = 3, kLobbyWindowId = 6, kLobbyChangeWindowId = 7, kLobbyLaunchWindowId = 11,
       kLobbyStatsWindowId = 12 };
// The library's join answers.
enum { kJoined = 0, kJoinClosed = 1, kJoinBadPassword = 2 };
// Rows asked of the list about a change of its selection.
const int kChangedRowsMax = 20;

// The callers test the result for null, so an action that runs without a lobby window does
// nothing.
LobbyWindow *TheLobbyWindow()
{
    return ns_LobbyWindow<LobbyWindow>(kLobbyWindowId);
}

void SetFieldText(ovu_Control *control, const char *text)
{
    if (control)
        control->SetText(text ? text : "", static_cast<unsigned long>(-1));
}

// No button is named, so there is no button action to run, and deleteIt is 0, so the dialog stays
// allocated for its next PopUp. Passing 1 here would leave the lobby window's member pointing at a
// deleted dialog.
void PopDownQuietly(DialogBoxWindow *dialog)
{
    if (dialog)
        dialog->PopDown(nullptr, 0);
}

// Gives an empty string for a missing ns_String or missing text, so the result can go straight
// into calls that expect a C string.
const char *TextOf(const ns_String *text)
{
    return text && text->GetString() ? text->GetString() : "";
}

// The player editor over the current screen, on a record in a mode.
void ShowPlayer(nf_PlayerSetup *setup, int mode)
{
    PlayerEditWindow::Open(setup, mode);
}

// The pop-up that holds a button, off the current screen.
void CloseCommandsOf(ovu_Control *button)
{
    // Looks through both command pop-ups because the same actions serve both, and an action knows
    // only the button that ran it. A null button matches any pop-up that has buttons. The dialog
    // is taken off the screen but not deleted, as this runs inside one of its own buttons'
    // actions.
    LobbyWindow *lobby = TheLobbyWindow();
    ovu_Screen *screen = g_netshell ? g_netshell->GetCurrentScreen() : nullptr;
    if (!lobby || !screen)
        return;
    for (DialogBoxWindow *dialog : {lobby->PlayerCommands(), lobby->MutedPlayerCommands()}) {
        if (!dialog)
            continue;
        for (int i = 0; i < dialog->NumButtons(); ++i)
            if (dialog->Button(i) == button || !button)
                screen->RemoveWindow(dialog->Id());
    }
}

}  // namespace

// ---- re-keying and the other player's setup ------------------------------------------

bool LobbyWindow::ReKeyPlayers(ns_ListBox<NETFunc::Player, ns_Player> *list, const NETFunc::KeyStruct *session)
{
    return ns_ReKeyPlayers(list, session);
}

bool LobbyWindow::TakePlayerSetup(NETFunc::Player *player, NETFunc::Message *message)
{
    // Takes another player's record out of a message into g_rplayersetup. Returns false, with
    // g_rplayersetup unchanged, for a null argument, an oversized body or a record that does not
    // unpack.
    if (!player || !message)
        return false;
    if (message->GetBodySize() > NF_BODY_MAX) {
        mt7_log(MT7_LOG_ERROR, "lobby: a player setup of %u bytes is refused",
                static_cast<unsigned>(message->GetBodySize()));
        return false;
    }
    // The work is done on a copy, so a record that fails to unpack halfway does not spoil the one
    // the editor shows.
    nf_PlayerSetup got(g_rplayersetup);
    // Assigns only the NETFunc::PlayerSetup part from the player; what nf_PlayerSetup adds keeps
    // the copied values until UnpackRecord runs.
    static_cast<NETFunc::PlayerSetup &>(got) = NETFunc::PlayerSetup(player);
    got.SetPacked(message->GetBody(), static_cast<int>(message->GetBodySize() & 0xFF));
    if (!got.UnpackRecord())
        return false;
    g_rplayersetup = got;
    return true;
}

// ---- lobby window actions -------------------------------------------------------------

void LobbyWindow::GamesListBoxAction::Execute(ovu_Control *control, unsigned long action, unsigned long data)
{
    LobbyWindow *window = TheLobbyWindow();
    if (!window)
        return;
    // A selection event can also mean that no game is selected any more. The player list then goes
    // back to the session the library is in, provided the library is ready; otherwise it follows
    // the chosen game.
    if (action == kLobbyListSelect) {
        if (NETFunc::Game *game = window->SelectedGame())
            window->FollowSession(game->GetKey());
        else if (NETFunc::GetStatus() == NF_STATUS_READY && g_netfunc && g_netfunc->GetSession())
            window->FollowSession(g_netfunc->GetSession()->GetKey());
        window->Update(false, 0);
    } else if (action == kLobbyListDoubleClick) {
        // The double-clicked row, whose index comes in data, is selected first, because the Join
        // action asks SelectedGame for its target. Joining goes through the button, so both ways
        // in share the same checks.
        auto *list = dynamic_cast<ovu_ListBox *>(control);
        if (list && static_cast<long>(data) < list->NumItems())
            list->SelectItem(static_cast<long>(data));
        ns_PressButton(window->FindControl(kJoin));
    }
}

void LobbyWindow::JoinButtonAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    LobbyWindow *window = TheLobbyWindow();
    if (action != kLobbyButtonPress || !window || !g_netfunc)
        return;
    auto *passwordField = dynamic_cast<mt7_TextField *>(window->FindControl(kPassword));
    // Copied into a string because the field is emptied at the end of this function.
    const std::string password = passwordField && passwordField->GetRealText() ? passwordField->GetRealText() : "";
    NETFunc::Game *game = window->SelectedGame();
    // Only one join may be on its way: m_joining and m_joinPending hold a single request, and a
    // second would overwrite the record the first answer needs.
    if (NETFunc::GetStatus() != NF_STATUS_READY || !game || window->m_joinPending)
        return;
    // The list's rule: a game it shows shut is refused here, any other asked for.
    if (game->IsShut()) {
        g_netfunc->PushErrorMessage(TextOf(window->m_sessionClosedString));
    } else {
        // The threat values are zeroed and the setup handed to the library before Join, so the
        // request does not go out with values left from an earlier game.
        g_playersetup.SetMaxThreat(0);
        g_playersetup.SetThreat(0);
        g_netfunc->SetPlayerSetup(&g_playersetup);
        // The game's record as it is asked for: the list may change under
        // the row while the answer is on its way.
        window->m_joining = nf_GameSetup(game);
        // NF_PENDING means the answer will come later as NF_MSG_JOIN_DONE, which Idle picks up.
        // Any other result is final and takes the same route through JoinEnded at once.
        const int result = g_netfunc->Join(game, password.c_str(), false);
        if (result == NF_PENDING) {
            window->m_joinPending = true;
            mt7_log(MT7_LOG_INFO, "lobby: joining game %s", game->GetName());
        } else {
            window->JoinEnded(result);
        }
    }
    // The typed password is wiped after an attempt whether it was refused here, sent or already
    // answered; the early returns above leave it in place.
    SetFieldText(window->FindControl(kPassword), "");
}

// How a join ended: in, the launch window for the game; a wrong password or
// a closed game, the reason as an error line in the chat; otherwise (the
// request refused, or unanswered in time) nothing is shown.
void LobbyWindow::JoinEnded(int result)
{
    // Cleared for every result, so that the Join, Change, Create and Gear Lab buttons work again
    // after a failed join too.
    m_joinPending = false;
    switch (result) {
    case kJoined:
        // The setup is stored globally before the screen changes, and the launch window is then
        // updated from that same global record.
        g_gamesetup = m_joining;
        g_netshell->GotoScreen(kLobbyLaunchScreen);
        if (auto *launch = ns_LobbyWindow<LaunchWindow>(kLobbyLaunchWindowId))
            launch->Update(false, true, &g_gamesetup);
        break;
    case kJoinBadPassword: g_netfunc->PushErrorMessage(TextOf(m_badPasswordString)); break;
    case kJoinClosed: g_netfunc->PushErrorMessage(TextOf(m_sessionClosedString)); break;
    default: mt7_log(MT7_LOG_INFO, "lobby: the join ended with %d", result); break;
    }
}

void LobbyWindow::PlayersListBoxAction::Execute(ovu_Control *control, unsigned long action, unsigned long)
{
    LobbyWindow *window = TheLobbyWindow();
    ns_ChatBox *chat = window ? window->Chat() : nullptr;
    ns_PlayerListBox *players = window ? window->Players() : nullptr;
    // Goes on only when the event comes from the player list itself, since the row indexes below
    // are looked up in that list.
    if (!window || !players || control != players)
        return;
    if (action == kLobbyListClickAway) {
        window->PopDownPlayerCommands();
        return;
    }
    if (action != kLobbyListSelect && action != kLobbyListRightClick)
        return;
    // The chat's partner follows the changes in the selection. When it moves from A to B, A is in
    // removed and B in added: A is cleared as partner, then B is set. Removed rows go first, so a
    // player found in both lists ends up set, not cleared.
    ovu_RowList added, removed;
    players->WhatsChanged(added, removed);
    int seen = 0;
    for (auto *row = removed.GetHead(); row && seen < kChangedRowsMax; row = row->next, ++seen) {
        NETFunc::Player *player = ns_PlayerListBox::ObjectOf(players->GetItemByIndex(row->element));
        if (chat && chat->GetPlayer() && player && chat->GetPlayer()->Equals(player))
            chat->SetPlayer(nullptr);
    }
    seen = 0;
    // With several added rows the last one looked at becomes the chat's partner; rows beyond
    // kChangedRowsMax are not looked at.
    for (auto *row = added.GetHead(); row && seen < kChangedRowsMax; row = row->next, ++seen) {
        NETFunc::Player *player = ns_PlayerListBox::ObjectOf(players->GetItemByIndex(row->element));
        if (chat && player)
            chat->SetPlayer(player);
    }
    // Whispering is switched off on each selection or right click, so a whisper meant for the
    // previous partner does not carry over to the new one.
    if (chat)
        chat->SetWhisper(false);
    // Closes whichever pop-up is still open before another may be shown, so the two command
    // dialogs are not up together.
    window->PopDownPlayerCommands();
    NETFunc::Player *target = chat ? chat->GetPlayer() : nullptr;
    if (action != kLobbyListRightClick || !target || !target->IsInCurrentSession())
        return;
    // The mute state at the moment of the click decides which pop-up appears; both carry the same
    // three actions.
    DialogBoxWindow *commands = NETFunc::IsMuted(target) ? window->m_mutePlayerCmdDialog : window->m_playerCmdDialog;
    if (commands) {
        commands->PopUp();
        if (g_shellbase)
            mt7_AdjustPopUpListWindow(g_shellbase, commands, nullptr);
    }
}

void LobbyWindow::InfoButtonAction::Execute(ovu_Control *control, unsigned long action, unsigned long)
{
    LobbyWindow *window = TheLobbyWindow();
    if (action != kLobbyButtonPress || !window)
        return;
    NETFunc::Player *player = window->SelectedPlayer();
    if (player && !player->IsMe() && g_netfunc) {
        // Another player's details have to be fetched first. A copy of the player is kept, not the
        // list's pointer, because the row may be gone when the answer arrives; Idle compares the
        // answer with this copy before it opens the editor.
        window->m_askedFor = *player;
        g_netfunc->GetPlayerSetupPacket(player);
    } else {
        // With nobody selected, or the player himself, his own profile is already at hand and
        // opens without a request.
        ShowPlayer(&g_playersetup, PlayerEditWindow::kOwnProfile);
    }
    CloseCommandsOf(control);
}

void LobbyWindow::WhisperSwitchAction::Execute(ovu_Control *control, unsigned long action, unsigned long)
{
    LobbyWindow *window = TheLobbyWindow();
    ns_ChatBox *chat = window ? window->Chat() : nullptr;
    if (action != kLobbyButtonPress || !chat)
        return;
    // The partner must be set and must not be the player himself; otherwise the mode stays as it
    // is, but the pop-up still closes.
    if (chat->GetPlayer() && !chat->GetPlayer()->IsMe())
        chat->SetWhisper(!chat->IsWhisper());
    CloseCommandsOf(control);
}

void LobbyWindow::MuteSwitchAction::Execute(ovu_Control *control, unsigned long action, unsigned long)
{
    LobbyWindow *window = TheLobbyWindow();
    ns_ChatBox *chat = window ? window->Chat() : nullptr;
    if (action != kLobbyButtonPress || !chat)
        return;
    NETFunc::Player *target = chat->GetPlayer();
    if (target && !target->IsMe() && g_netfunc) {
        // Toggles by asking for the opposite of the present state. The log line reads the state
        // again afterwards, so it tells what really holds now.
        g_netfunc->Mute(target, !NETFunc::IsMuted(target));
        mt7_log(MT7_LOG_INFO, "lobby: %s %s", target->GetName(), NETFunc::IsMuted(target) ? "muted" : "heard again");
    }
    CloseCommandsOf(control);
}

namespace {

// While a join is on its way the lobby window stays where it is: only its
// own pass hears how the join ended (the other screens' windows drain the
// library's messages too), and the launch window follows from here.
bool JoinUnderWay()
{
    LobbyWindow *window = TheLobbyWindow();
    if (window && window->IsJoinPending()) {
        mt7_log(MT7_LOG_INFO, "lobby: a join is on its way; the lobby stays");
        return true;
    }
    return false;
}

}  // namespace

void LobbyWindow::ChangeButtonAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    if (action == kLobbyButtonPress && g_netshell && !JoinUnderWay())
        g_netshell->GotoScreen(kLobbyChangeScreen);
}

void LobbyWindow::CreateButtonAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    // Needs a ready library as well as no join under way, unlike the Change button, which checks
    // only for the join.
    if (action == kLobbyButtonPress && g_netshell && NETFunc::GetStatus() == NF_STATUS_READY && !JoinUnderWay())
        g_netshell->GotoScreen(kLobbyGameSelectScreen);
}

void LobbyWindow::GearLabButtonAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    if (action == kLobbyButtonPress && !JoinUnderWay())
        NetShell::Leave(NetShell::kGearFromLobby, 0);
}

void LobbyWindow::BackButtonAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    LobbyWindow *window = TheLobbyWindow();
    if (action != kLobbyButtonPress || !window || !g_netfunc)
        return;
    // Cleared before the disconnect, so that Idle neither times out an entry the player has
    // abandoned nor holds back its move to the player selection.
    window->m_entryPending = false;
    g_netfunc->Disconnect();
    // This dialog only covers the wait. Idle watches the library's status, pops the dialog down
    // and changes the screen once the player is out of the lobby.
    if (window->m_leaveLobbyDialog)
        window->m_leaveLobbyDialog->PopUp();
    if (window->Chat() && window->Chat()->GetInputField())
        window->Chat()->GetInputField()->SetKeyboardFocus();
}

void LobbyWindow::DialogBoxPopDownAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    LobbyWindow *window = TheLobbyWindow();
    if (action != kLobbyButtonPress || !window || !g_netfunc)
        return;
    // The join dialog's button: it drops the entry as the Back button does, but closes both
    // dialogs at once. The change of screen is again left to Idle's status checks.
    window->m_entryPending = false;
    g_netfunc->Disconnect();
    PopDownQuietly(window->m_leaveLobbyDialog);
    PopDownQuietly(window->m_joinLobbyDialog);
}

// How long an entry may go unanswered, in milliseconds. Idle reads it when an entry starts, so a
// new value counts from the next entry on: with 35000, an entry begun at second 10 is given up on
// the first pass at or after second 45.
int LobbyWindow::EntryPatienceMs = 35000;

// A refused entry, or one the server never answers, ends as the join
// dialog's cancel button ends it: the player is taken out to a window he
// can use (the player selection, or the connection window when the
// library was not in a lobby) instead of waiting under the dialog for ever.
void LobbyWindow::GiveUpEntry(const char *why)
{
    mt7_log(MT7_LOG_ERROR, "lobby: the lobby's entry is given up: %s", why);
    // Must be false before Idle reaches its status checks, later in the same pass, or the move to
    // the player selection would be held back. Idle has already made sure that g_netfunc is set.
    m_entryPending = false;
    g_netfunc->Disconnect();
    PopDownQuietly(m_joinLobbyDialog);
}

// ---- the lobby window -----------------------------------------------------------------

LobbyWindow::LobbyWindow(OVU_ERRCODE *err)
    : ns_Window(err, ovu_UniqueId(), const_cast<char *>(kLobbyBlock), 0, kLobbyWindowType)
{
    m_lobbyEnterString = new ns_String("strings.system.lobbyenter");
    m_badPasswordString = new ns_String("strings.system.badpassword");
    m_sessionClosedString = new ns_String("strings.system.sessionclosed");
    m_enteringLobby = false;
    // Each stage runs only if the one before succeeded: the base window, then the control table,
    // then the controls that fill it.
    if (*err == OVU_ERRCODE_SUCCESS)
        *err = InitCommon();
    if (*err == OVU_ERRCODE_SUCCESS)
        *err = CreateControls();
}

LobbyWindow::~LobbyWindow()
{
    // The dialogs do not own their actions, and two of them share entries 1 to 3, so these are
    // deleted here, once each. The actions attached to the window's controls go with the control
    // table in the base destructor.
    for (ovu_Action *&action : m_actions) {
        delete action;
        action = nullptr;
    }
    delete m_joinLobbyDialog;
    delete m_leaveLobbyDialog;
    delete m_playerCmdDialog;
    delete m_mutePlayerCmdDialog;
    delete m_lobbyEnterString;
    delete m_badPasswordString;
    delete m_sessionClosedString;
}

OVU_ERRCODE LobbyWindow::InitCommon()
{
    const OVU_ERRCODE err = MakeControlTable(kControlCount);
    if (err != OVU_ERRCODE_SUCCESS)
        return err;
    // The order is fixed by how CreateControls hands the array out: the join dialog starts at
    // entry 0, the two command pop-ups at entry 1, with one action per button. Swapping entries
    // would swap what the buttons do.
    m_actions[0] = new DialogBoxPopDownAction();
    m_actions[1] = new InfoButtonAction();
    m_actions[2] = new WhisperSwitchAction();
    m_actions[3] = new MuteSwitchAction();
    for (ovu_Action *action : m_actions)
        if (!action)
            return OVU_ERRCODE_NOMEMORY;
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE LobbyWindow::CreateControls()
{
    static const ns_Part kParts[] = {
        {kTitle, "lobbywindow.titlestatictext", NS_PART_STATIC},
        {kChat, "lobbywindow.chatbox", NS_PART_CHAT},
        {kChange, "lobbywindow.changebutton", NS_PART_BUTTON},
        {kJoin, "lobbywindow.joinbutton", NS_PART_BUTTON},
        {kGearLab, "lobbywindow.gearlabbutton", NS_PART_BUTTON},
        {kCreate, "lobbywindow.createbutton", NS_PART_BUTTON},
        {kLobbyTitle, "lobbywindow.currentlobbystatictext", NS_PART_STATIC},
        {kLobbyName, "lobbywindow.currentlobbytextfield", NS_PART_FIELD},
        {kPlayers, "lobbywindow.playerslistbox", NS_PART_PLAYERS},
        {kPlayersTitle, "lobbywindow.playersstatictext", NS_PART_STATIC},
        {kGamePlayersTitle, "lobbywindow.rplayersstatictext", NS_PART_STATIC},
        {kBack, "lobbywindow.backbutton", NS_PART_BUTTON},
        {kGamesTitle, "lobbywindow.gamesstatictext", NS_PART_STATIC},
        {kGames, "lobbywindow.gameslistbox", NS_PART_GAMES},
        {kGameNameTitle, "lobbywindow.gamenamestatictext", NS_PART_STATIC},
        {kGameName, "lobbywindow.gamenametextfield", NS_PART_FIELD},
        {kPasswordTitle, "lobbywindow.passwordstatictext", NS_PART_STATIC},
        {kPassword, "lobbywindow.passwordtextfield", NS_PART_FIELD},
    };
    // Fills the table that InitCommon made, so InitCommon has to run first.
    const OVU_ERRCODE partsErr = ns_MakeParts(kParts, m_controls);
    if (partsErr != OVU_ERRCODE_SUCCESS)
        return partsErr;
    // No game is selected yet, so the game's name and password parts start hidden; Update shows
    // them when one is.
    for (unsigned long hidden : {kGamePlayersTitle, kGameNameTitle, kGameName, kPasswordTitle, kPassword})
        ns_ShowControl(m_controls[hidden], false);
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    m_joinLobbyDialog = new DialogBoxWindow(&err, const_cast<char *>("joinlobbydialogboxwindow"), &m_actions[0]);
    m_leaveLobbyDialog = new DialogBoxWindow(&err, const_cast<char *>("leavelobbydialogboxwindow"), nullptr);
    // Both command pop-ups get the same three actions, which is why CloseCommandsOf has to find
    // out which of them a button belongs to.
    m_playerCmdDialog = new DialogBoxWindow(&err, const_cast<char *>("playercmddialogboxwindow"), &m_actions[1]);
    m_mutePlayerCmdDialog =
        new DialogBoxWindow(&err, const_cast<char *>("muteplayercmddialogboxwindow"), &m_actions[1]);
    m_playerCmdDialog->SetStronglyModal(0);
    m_mutePlayerCmdDialog->SetStronglyModal(0);
    ovu_Ldl::SetupHeirarchyFromRoot(const_cast<char *>(kLobbyBlock));
    // From here on the controls' actions belong to the window's control table. The chain stops at
    // the first one that cannot be attached.
    if (!ns_Attach(m_controls[kChange], new ChangeButtonAction()) ||
        !ns_Attach(m_controls[kJoin], new JoinButtonAction()) ||
        !ns_Attach(m_controls[kGearLab], new GearLabButtonAction()) ||
        !ns_Attach(m_controls[kCreate], new CreateButtonAction()) ||
        !ns_Attach(m_controls[kBack], new BackButtonAction()) ||
        !ns_Attach(m_controls[kPlayers], new PlayersListBoxAction()) ||
        !ns_Attach(m_controls[kGames], new GamesListBoxAction()))
        return OVU_ERRCODE_NOMEMORY;
    // The two name fields are disabled because the program fills them in; the player only reads
    // them.
    ns_EnableControl(m_controls[kLobbyName], false);
    ns_EnableControl(m_controls[kGameName], false);
    // Keeps the layout's bare title. CompleteEntry builds the shown title from it each time, so
    // entering a second lobby does not add a second server name to the first.
    if (m_controls[kTitle] && m_controls[kTitle]->GetText())
        m_title = m_controls[kTitle]->GetText();
    return OVU_ERRCODE_SUCCESS;
}

// Null when the control is missing or of another type, so the callers test it. Players and Games
// work in the same way.
ns_ChatBox *LobbyWindow::Chat() const
{
    return dynamic_cast<ns_ChatBox *>(FindControl(kChat));
}

ns_PlayerListBox *LobbyWindow::Players() const
{
    return dynamic_cast<ns_PlayerListBox *>(FindControl(kPlayers));
}

ns_GameListBox *LobbyWindow::Games() const
{
    return dynamic_cast<ns_GameListBox *>(FindControl(kGames));
}

// The pointer comes from the list's selected row and is meant for immediate use; what has to
// outlast the call, such as m_askedFor, is copied.
NETFunc::Player *LobbyWindow::SelectedPlayer() const
{
    return Players() ? ns_PlayerListBox::ObjectOf(Players()->GetSelectedItem()) : nullptr;
}

NETFunc::Game *LobbyWindow::SelectedGame() const
{
    return Games() ? ns_GameListBox::ObjectOf(Games()->GetSelectedItem()) : nullptr;
}

// Either pop-up may be the open one, depending on the mute state when it was opened, so both are
// taken down.
void LobbyWindow::PopDownPlayerCommands()
{
    PopDownQuietly(m_mutePlayerCmdDialog);
    PopDownQuietly(m_playerCmdDialog);
}

void LobbyWindow::FollowSession(NETFunc::KeyStruct *key)
{
    // The order matters: the call with false comes before the list is re-keyed and the one with
    // true after it, so the second finds the list already set to the new session.
    NETFunc::EnumPlayers(false, key);
    ReKeyPlayers(Players(), key);
    NETFunc::EnumPlayers(true, key);
}

void LobbyWindow::Update(bool afterGame, ns_GameSpecs::Type type)
{
    // After a game the window is reset and the lobby entered again. The usual refresh below is
    // skipped, since the list of players has just been emptied and the lobby's name is not known
    // until CompleteEntry.
    if (afterGame) {
        if (Players() && !Players()->m_items.empty()) {
            Players()->Destroy();
            Players()->Free_Items();
        }
        SetFieldText(m_controls[kLobbyName], "");
        // Only asks for the entry; Idle raises the dialog and starts the deadline on its next
        // pass.
        SetEnteringLobby();
        m_afterGame = true;
        auto *stats = ns_LobbyWindow<PlayerStatsWindow>(kLobbyStatsWindowId);
        ovu_Screen *screen = g_netshell ? g_netshell->GetCurrentScreen() : nullptr;
        if (stats && screen) {
            stats->Update(type);
            screen->AddWindow(stats, 1);
        }
        return;
    }
    // The parts shown follow the selected game: with one, its name and the title for its players;
    // without one, the plain players' title.
    NETFunc::Game *game = SelectedGame();
    ns_ShowControl(m_controls[kPlayersTitle], !game);
    ns_ShowControl(m_controls[kGamePlayersTitle], game != nullptr);
    ns_ShowControl(m_controls[kGameName], game != nullptr);
    ns_ShowControl(m_controls[kGameNameTitle], game != nullptr);
    // The password parts appear only for a game whose password is not empty.
    const bool password = game && game->GetPassword()[0] != '\0';
    ns_ShowControl(m_controls[kPassword], password);
    ns_ShowControl(m_controls[kPasswordTitle], password);
    if (game)
        SetFieldText(m_controls[kGameName], game->GetName());
    // Emptied on every refresh, so a password typed for one game is not sent to the next one
    // selected.
    SetFieldText(m_controls[kPassword], "");
}

OVU_ERRCODE LobbyWindow::SetParent(ovu_Region *parent)
{
    // On being given a parent, the window puts the keyboard in the chat line, so the player can
    // type at once; with a null parent the focus is left alone.
    if (parent && Chat() && Chat()->GetInputField())
        Chat()->GetInputField()->SetKeyboardFocus();
    return ovu_Region::SetParent(parent);
}

void LobbyWindow::CompleteEntry(NETFunc::KeyStruct *key)
{
    m_entryPending = false;
    // The player's setup goes to the library once the entry is through, ahead of the greeting and
    // the player list.
    g_netfunc->SetPlayerSetup(&g_playersetup);
    g_netfunc->PushChatMessage(TextOf(m_lobbyEnterString), NF_CHAT_SYSTEM);
    NETFunc::Session *session = g_netfunc->GetSession();
    // Told for the machines' logs: the "Entering the lobby..." dialog goes
    // now, and after a game the statistics are shown while the lobby is
    // entered again.
    if (m_afterGame)
        mt7_log(MT7_LOG_INFO, "lobby: in the lobby again after the game");
    else
        mt7_log(MT7_LOG_INFO, "lobby: entered the lobby");
    m_afterGame = false;
    SetFieldText(m_controls[kLobbyName], session ? session->GetName() : "");
    // The lobby's name is its server's choosing; the title says which
    // server it is (the address and port the player chose it by).
    const NETFunc::Server &server = g_netfunc->GetServer();
    // For example, a title of "Lobby" with a server named Alpha on port 4000 becomes "Lobby -
    // Alpha:4000".
    const std::string title = m_title + " - " + server.GetName() + ":" + std::to_string(server.GetPort());
    SetFieldText(m_controls[kTitle], title.c_str());
    FollowSession(key);
    if (ns_ChatBox *chat = Chat()) {
        static_cast<NETFunc::PlayerList *>(chat)->SetKey(key);
        // The dialog goes before the focus is set: Idle took the keyboard from the chat line when
        // the dialog came up, and here the chat line gets it back.
        PopDownQuietly(m_joinLobbyDialog);
        if (chat->GetInputField())
            chat->GetInputField()->SetKeyboardFocus();
    } else {
        PopDownQuietly(m_joinLobbyDialog);
    }
}

void LobbyWindow::HandleEnd()
{
    // Both waits end with the connection; left set, they would bring a late time-out or keep the
    // lobby's buttons held.
    m_entryPending = false;
    m_joinPending = false;
    // Here there is no connection screen to go back to: the shell's close action is run as if its
    // button had been pressed, and nothing further is done.
    if (NETFunc::in3rdParty) {
        NetShell::CloseButtonAction().Execute(nullptr, kLobbyButtonPress, 0);
        return;
    }
    if (IsHidden()) {
        // The gear lab is open over the suspended lobby: it goes first.
        Show();
        mt7_uimActionBack back(g_shellbase);
        back.Execute(nullptr, kLobbyButtonPress, 0);
    }
    g_netshell->GotoScreen(kLobbyConnectScreen);
}

OVU_ERRCODE LobbyWindow::Idle()
{
    if (!g_netfunc || !g_netshell)
        return OVU_ERRCODE_SUCCESS;
    // The request may be made while another screen is still up, so the entry really begins here:
    // the patience counts from this pass, and the dialog opens over the lobby. The steady clock
    // keeps changes of the system time from shortening or stretching the wait.
    if (m_enteringLobby) {
        m_entryPending = true;
        m_entryDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(EntryPatienceMs);
        if (m_joinLobbyDialog)
            m_joinLobbyDialog->PopUp();
        if (Chat() && Chat()->GetInputField())
            Chat()->GetInputField()->ReleaseKeyboardFocus();
        m_enteringLobby = false;
    }
    // The drain mostly just notes what arrived, and the screen changes follow once it is done.
    // That lets the branches below rank several messages from one pass.
    bool entered = false, ended = false, refused = false, joined = false;
    // Starts as something other than kJoined, because the test after the drain leaves early on
    // kJoined even when no join answer came.
    int joinResult = NF_REFUSED;
    NETFunc::KeyStruct key;
    // A join that ends in the game stops the draining: what follows is the
    // game's, for the launch window.
    ns_DrainMessagesUntil([&](NETFunc::Message *message) {
        switch (message->GetCode()) {
        case NF_MSG_JOIN_DONE:
            // An answer without a pending join, or with an empty body, is ignored. The first body
            // byte is the result, and returning true for kJoined stops the drain.
            if (m_joinPending && message->GetBodySize() >= 1) {
                joined = true;
                joinResult = message->GetBody()[0];
                return joinResult == kJoined;
            }
            break;
        case NF_MSG_LOBBY_ENTERED:
            // The entered session's key leads the body; a shorter body
            // names none.
            if (message->GetBodySize() >= sizeof key) {
                const uint8_t *body = message->GetBody();
                // The length is stored low byte first: bytes 8 and 0 give 8, bytes 44 and 1 give
                // 300. One above NF_KEY_BYTES is cut down to it, so len does not claim more than
                // buf holds.
                const uint16_t length = static_cast<uint16_t>(body[0] | (body[1] << 8));
                key.len = length > NF_KEY_BYTES ? NF_KEY_BYTES : length;
                std::memcpy(key.buf, body + 2, sizeof key.buf);
                entered = true;
            }
            break;
        case NF_MSG_DISCONNECTED: ended = true; break;
        case NF_MSG_REFUSED:
            // The server names the request it refused.
            if (message->GetBodySize() >= 2) {
                const uint8_t *body = message->GetBody();
                // The refused request's code comes low byte first, so 0x34 0x12 reads as 0x1234.
                // Only a refused lobby entry counts here, and an earlier hit in the same pass is
                // kept.
                refused = refused || (body[0] | (body[1] << 8)) == NF_MSG_JOIN_LOBBY;
            }
            break;
        case NF_MSG_PLAYER_SETUP: {
            // Shown only for the player it was asked for, while he is
            // still the selected one.
            NETFunc::Player *selected = SelectedPlayer();
            // TakePlayerSetup comes last in the test, so g_rplayersetup is overwritten only for
            // the player who was asked about.
            if (selected && m_askedFor.GetKey() && selected->Equals(&m_askedFor) &&
                TakePlayerSetup(selected, message)) {
                // Forgets the request, so a second copy of the answer does not open the editor
                // again.
                m_askedFor = NETFunc::Player();
                ShowPlayer(&g_rplayersetup, PlayerEditWindow::kOtherInLobby);
            }
            break;
        }
        default: break;
        }
        return false;
    });
    if (joined)
        JoinEnded(joinResult);
    // The launch screen is up now; the status checks below must not move the player away from it.
    if (joinResult == kJoined)
        return OVU_ERRCODE_SUCCESS;
    // At most one of these is acted on in a pass, in this order: a lost connection beats an entry,
    // and an entry that arrived beats a refusal or a deadline that has just passed.
    if (ended)
        HandleEnd();
    else if (entered && NETFunc::GetStatus() == NF_STATUS_READY)
        CompleteEntry(&key);
    else if (m_entryPending && refused)
        GiveUpEntry("the server refused it");
    else if (m_entryPending && std::chrono::steady_clock::now() >= m_entryDeadline)
        GiveUpEntry("the server did not answer in time");
    // While the gear lab is open over the suspended lobby, only the end of
    // the connection moves it.
    if (IsHidden())
        return OVU_ERRCODE_SUCCESS;
    // Out of the lobby: back to the player selection; not while an entry
    // is on its way (the library stays logged in until it arrives).
    const int status = NETFunc::GetStatus();
    if (status == NF_STATUS_LOGGED_IN && !m_entryPending) {
        PopDownQuietly(m_joinLobbyDialog);
        PopDownQuietly(m_leaveLobbyDialog);
        g_netshell->GotoScreen(kLobbyPlayerScreen);
    }
    // Catches a lost connection from the status alone, even when no disconnect message came in
    // this pass, and ends the pending entry with it.
    if (NETFunc::GetStatus() == NF_STATUS_DISCONNECTED) {
        m_entryPending = false;
        g_netshell->GotoScreen(kLobbyConnectScreen);
    }
    return OVU_ERRCODE_SUCCESS;
}

// ---- the lobby change window ----------------------------------------------------------

void LobbyChangeWindow::LobbyListBoxAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    auto *window = ns_LobbyWindow<LobbyChangeWindow>(kLobbyChangeWindowId);
    if (action == kLobbyListSelect && window)
        window->Update();
}

void LobbyChangeWindow::OKButtonAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    auto *window = ns_LobbyWindow<LobbyChangeWindow>(kLobbyChangeWindowId);
    NETFunc::Lobby *lobby = window ? window->SelectedLobby() : nullptr;
    // The lobby the player is already in is turned down here, not by greying the button, so
    // pressing OK on it does nothing.
    if (action != kLobbyButtonPress || !lobby || lobby->IsCurrentSession() || !g_netfunc)
        return;
    // For a lobby, kJoined only means that the request went out; the entry itself arrives later as
    // NF_MSG_LOBBY_ENTERED. With any other result the window stays open for another choice.
    if (g_netfunc->Join(lobby) != kJoined)
        return;
    if (LobbyWindow *lobbyWindow = TheLobbyWindow()) {
        lobbyWindow->Update(false, 0);
        // Set before the screen changes, so the lobby window's next pass shows the entry dialog
        // and starts its deadline.
        lobbyWindow->SetEnteringLobby();
    }
    g_netshell->GotoScreen(kLobbyMainScreen);
}

void LobbyChangeWindow::CancelButtonAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    if (action == kLobbyButtonPress && g_netshell)
        g_netshell->GotoScreen(kLobbyMainScreen);
}

LobbyChangeWindow::LobbyChangeWindow(OVU_ERRCODE *err)
    : ns_Window(err, ovu_UniqueId(), const_cast<char *>(kLobbyChangeBlock), 0, kLobbyWindowType)
{
    if (*err == OVU_ERRCODE_SUCCESS)
        *err = InitCommon();
    if (*err == OVU_ERRCODE_SUCCESS)
        *err = CreateControls();
}

OVU_ERRCODE LobbyChangeWindow::InitCommon()
{
    return MakeControlTable(kControlCount);
}

OVU_ERRCODE LobbyChangeWindow::CreateControls()
{
    static const ns_Part kParts[] = {
        {kClose, "lobbychangewindow.closebutton", NS_PART_BUTTON},
        {kTitle, "lobbychangewindow.titlestatictext", NS_PART_STATIC},
        {kLobbyTitle, "lobbychangewindow.currentlobbystatictext", NS_PART_STATIC},
        {kLobbyName, "lobbychangewindow.currentlobbytextfield", NS_PART_FIELD},
        {kLobbiesTitle, "lobbychangewindow.lobbiesstatictext", NS_PART_STATIC},
        {kLobbies, "lobbychangewindow.lobbieslistbox", NS_PART_LOBBIES},
        {kOk, "lobbychangewindow.okbutton", NS_PART_BUTTON},
        {kCancel, "lobbychangewindow.cancelbutton", NS_PART_BUTTON},
    };
    const OVU_ERRCODE partsErr = ns_MakeParts(kParts, m_controls);
    if (partsErr != OVU_ERRCODE_SUCCESS)
        return partsErr;
    if (Lobbies())
        Lobbies()->SetForceSelect(1);
    ovu_Ldl::SetupHeirarchyFromRoot(const_cast<char *>(kLobbyChangeBlock));
    if (!ns_Attach(m_controls[kClose], new NetShell::CloseButtonAction()) ||
        !ns_Attach(m_controls[kOk], new OKButtonAction()) ||
        !ns_Attach(m_controls[kCancel], new CancelButtonAction()) ||
        !ns_Attach(m_controls[kLobbies], new LobbyListBoxAction()))
        return OVU_ERRCODE_NOMEMORY;
    // Gives the OK button its first state, which otherwise changes only on a selection event.
    Update();
    ns_EnableControl(m_controls[kLobbyName], false);
    return OVU_ERRCODE_SUCCESS;
}

ns_LobbyListBox *LobbyChangeWindow::Lobbies() const
{
    return dynamic_cast<ns_LobbyListBox *>(FindControl(kLobbies));
}

NETFunc::Lobby *LobbyChangeWindow::SelectedLobby() const
{
    return Lobbies() ? ns_LobbyListBox::ObjectOf(Lobbies()->GetSelectedItem()) : nullptr;
}

void LobbyChangeWindow::Update()
{
    // OK is enabled exactly while a lobby is selected.
    ns_EnableControl(FindControl(kOk), SelectedLobby() != nullptr);
}

OVU_ERRCODE LobbyChangeWindow::SetParent(ovu_Region *parent)
{
    // The window outlives its time on screen, so the current lobby's name is read afresh whenever
    // it is given a parent.
    if (parent && g_netfunc) {
        NETFunc::Session *session = g_netfunc->GetSession();
        SetFieldText(m_controls[kLobbyName], session ? session->GetName() : "");
    }
    return ovu_Region::SetParent(parent);
}

OVU_ERRCODE LobbyChangeWindow::Idle()
{
    // Messages are taken off the queue and dropped while this window runs, so the lobby window
    // does not get them later. This is why the Change button is held while a join is on its way:
    // its answer would be lost here.
    if (g_netfunc)
        ns_DrainMessages([](NETFunc::Message *) {});
    return OVU_ERRCODE_SUCCESS;
}
