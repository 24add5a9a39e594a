// LobbyWindow (window 6 on screen 4): where connected players meet. It shows
// the current lobby's name, the chat, the players of the lobby (or of the
// selected game) and the open games; from it a player joins a game (with
// its password), creates one, changes lobby, opens the gear lab, reads,
// whispers to or mutes another player, and leaves. Buttons only start
// requests: the window's Idle moves on by the library's messages (entered,
// a player's setup, disconnected) and status (12: back to the player
// selection, 8: to the connection screen), after the queue has drained.
// LobbyChangeWindow (window 7 on screen 5) lists the lobbies and joins
// another one. Both own their controls, actions, dialogs and texts; list
// rows hold the library's records by key. UI thread only.
#pragma once

#include <chrono>
#include <string>

#include "shell/netshell/connectionselectwindow.h"
#include "shell/netshell/game_catalogue.h"
#include "shell/netshell/list_boxes.h"
#include "shell/netshell/lobby_window.h"
#include "shell/netshell/setup_records.h"

class ns_ChatBox;
class ns_String;

class LobbyWindow : public ns_Window {
public:
    enum {
        kTitle = 1,
        kChat = 2,
        kChange = 3,
        kJoin = 4,
        kGearLab = 5,
        kCreate = 6,
        kLobbyTitle = 7,
        kLobbyName = 8,
        kPlayersTitle = 9,
        kGamePlayersTitle = 10,
        kPlayers = 11,
        kBack = 13,
        kGamesTitle = 14,
        kGames = 15,
        kGameNameTitle = 16,
        kGameName = 17,
        kPasswordTitle = 18,
        kPassword = 19,
        kControlCount = 20,
    };

    NS_WINDOW_ACTION(GamesListBoxAction);
    NS_WINDOW_ACTION(JoinButtonAction);
    NS_WINDOW_ACTION(PlayersListBoxAction);
    NS_WINDOW_ACTION(InfoButtonAction);
    NS_WINDOW_ACTION(WhisperSwitchAction);
    NS_WINDOW_ACTION(MuteSwitchAction);
    NS_WINDOW_ACTION(ChangeButtonAction);
    NS_WINDOW_ACTION(CreateButtonAction);
    NS_WINDOW_ACTION(GearLabButtonAction);
    NS_WINDOW_ACTION(BackButtonAction);
    NS_WINDOW_ACTION(DialogBoxPopDownAction);

    explicit LobbyWindow(OVU_ERRCODE *err);
    ~LobbyWindow() override;

    OVU_ERRCODE InitCommon();
    OVU_ERRCODE CreateControls();
    // Back from a game (afterGame): the lobby is entered again and the
    // statistics of the game's type are shown over it. Otherwise the player
    // list's title and the join fields follow the game selection.
    void Update(bool afterGame, ns_GameSpecs::Type type);
    OVU_ERRCODE SetParent(ovu_Region *parent) override;
    OVU_ERRCODE Idle() override;

    // The next Idle shows the join dialog until the lobby is entered.
    void SetEnteringLobby() { m_enteringLobby = true; }
    bool IsEnteringLobby() const { return m_enteringLobby; }
    bool IsEntryPending() const { return m_entryPending; }
    // A join on its way to the server: the menus go on meanwhile, and the
    // library's word that it ended (NF_MSG_JOIN_DONE) moves the window on.
    bool IsJoinPending() const { return m_joinPending; }
    // How long an entry waits for the server before it is given up as the
    // join dialog's cancel button gives it up (as long as a game's join
    // waits); tests shorten it.
    static int EntryPatienceMs;
    ns_ChatBox *Chat() const;
    ns_PlayerListBox *Players() const;
    ns_GameListBox *Games() const;
    NETFunc::Player *SelectedPlayer() const;
    NETFunc::Game *SelectedGame() const;
    DialogBoxWindow *JoinLobbyDialog() const { return m_joinLobbyDialog; }
    DialogBoxWindow *LeaveLobbyDialog() const { return m_leaveLobbyDialog; }
    DialogBoxWindow *PlayerCommands() const { return m_playerCmdDialog; }
    DialogBoxWindow *MutedPlayerCommands() const { return m_mutePlayerCmdDialog; }

    // A player list follows the players of one session from now on (its
    // rows go); a session key too long for a player list's key leaves the
    // list as it was (false).
    static bool ReKeyPlayers(ns_ListBox<NETFunc::Player, ns_Player> *list, const NETFunc::KeyStruct *session);
    // Another player's setup from its message body into g_rplayersetup; a
    // body that does not fit a packet is refused (false, nothing changed).
    static bool TakePlayerSetup(NETFunc::Player *player, NETFunc::Message *message);

private:
    void PopDownPlayerCommands();
    void FollowSession(NETFunc::KeyStruct *key);
    void CompleteEntry(NETFunc::KeyStruct *key);
    void HandleEnd();
    void GiveUpEntry(const char *why);
    void JoinEnded(int result);

    bool m_enteringLobby = false;
    // An entry was started and has not arrived: the library stays logged
    // in (status 12) until it does, which must not send the player back.
    bool m_entryPending = false;
    std::chrono::steady_clock::time_point m_entryDeadline;   // on the wall clock
    bool m_afterGame = false;   // the entry under way follows a game
    // The title as the layout gives it; the lobby entered adds its server.
    std::string m_title;
    bool m_joinPending = false;
    nf_GameSetup m_joining;   // the game's record as it was when it was asked for
    // The player whose setup was asked for; only his answer is shown.
    NETFunc::Player m_askedFor;
    DialogBoxWindow *m_joinLobbyDialog = nullptr;
    DialogBoxWindow *m_leaveLobbyDialog = nullptr;
    DialogBoxWindow *m_playerCmdDialog = nullptr;
    DialogBoxWindow *m_mutePlayerCmdDialog = nullptr;
    ns_String *m_lobbyEnterString = nullptr;
    ns_String *m_badPasswordString = nullptr;
    ns_String *m_sessionClosedString = nullptr;
    // The join dialog's button, then the three player commands.
    ovu_Action *m_actions[4] = {};
};

class LobbyChangeWindow : public ns_Window {
public:
    enum {
        kClose = 0,
        kTitle = 1,
        kLobbyTitle = 2,
        kLobbyName = 3,
        kLobbiesTitle = 4,
        kLobbies = 5,
        kOk = 7,
        kCancel = 8,
        kControlCount = 9,
    };

    NS_WINDOW_ACTION(LobbyListBoxAction);
    NS_WINDOW_ACTION(OKButtonAction);
    NS_WINDOW_ACTION(CancelButtonAction);

    explicit LobbyChangeWindow(OVU_ERRCODE *err);
    ~LobbyChangeWindow() override = default;

    OVU_ERRCODE InitCommon();
    OVU_ERRCODE CreateControls();
    // OK is enabled while a lobby is selected.
    void Update();
    OVU_ERRCODE SetParent(ovu_Region *parent) override;
    // Handles and drops every waiting message; only its buttons leave.
    OVU_ERRCODE Idle() override;

    ns_LobbyListBox *Lobbies() const;
    NETFunc::Lobby *SelectedLobby() const;
};
