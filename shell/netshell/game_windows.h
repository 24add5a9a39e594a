// The rules of a multiplayer game. GameSelectWindow (window 8 on screen 6)
// lists the player's saved game setups of "games.cfg" (its list box reads
// the file when it is built and hands itself to the lobby shell as the
// saved game list, written back when the screens go); OK creates a game on
// the server from the chosen one and shows the launch screen. With no
// saved setup the editor opens at once. GameEditWindow (window 9) edits one
// setup: name, password, type, map, limits, friendly fire, stock gear,
// banned weapons and victory condition; its OK checks the input (a missing
// name, mission or threat, or a duel that is not of two players under an
// outside launcher, gives a system line and keeps the window), then stores
// a new setup and creates the game, or stores an edited one and, for the
// host, sends it to the game. The edit window shows the caller's setup;
// only one it made for a new game is its own. UI thread only.
#pragma once

#include "shell/netshell/connectionselectwindow.h"
#include "shell/netshell/file_lists.h"
#include "shell/netshell/lobby_window.h"

class ns_String;
class ovu_DropDown;
class ovu_StringTable;
class mt7_RangerButton;

class GameSelectWindow : public ns_Window {
public:
    enum {
        kTitle = 1,
        kGameNameTitle = 2,
        kGameList = 3,
        kNew = 4,
        kEdit = 5,
        kDelete = 6,
        kOk = 8,
        kCancel = 9,
        kControlCount = 10,
    };
    static constexpr const char *kGamesFile = "games.cfg";

    NS_WINDOW_ACTION(GameListBoxAction);
    NS_WINDOW_ACTION(NewButtonAction);
    NS_WINDOW_ACTION(EditButtonAction);
    NS_WINDOW_ACTION(DeleteButtonAction);
    NS_WINDOW_ACTION(DelYesButtonAction);
    NS_WINDOW_ACTION(DelNoButtonAction);
    NS_WINDOW_ACTION(OKButtonAction);
    NS_WINDOW_ACTION(CancelButtonAction);

    explicit GameSelectWindow(OVU_ERRCODE *err);
    ~GameSelectWindow() override;

    OVU_ERRCODE InitCommon();
    OVU_ERRCODE CreateControls();
    // OK, Edit and Delete follow the selection.
    void Update();
    OVU_ERRCODE SetParent(ovu_Region *parent) override;
    OVU_ERRCODE Idle() override;

    ns_GameSetupListBox *Games() const;
    nf_GameSetup *SelectedGame() const;
    DialogBoxWindow *DeleteQuestion() const { return m_delGameMsgDialog; }
    // A game's creation on its way to the server: the menus go on
    // meanwhile; the library's word that it ended (NF_MSG_JOIN_DONE) moves
    // the window on to the launch window, or leaves it as it is.
    bool IsCreatePending() const { return m_createPending; }
    // The saved setup of a session: the first of its name, else a new one
    // made from the session and saved. A copy, the caller's.
    nf_GameSetup GetGameSetup(NETFunc::Session *session);

private:
    void CreateEnded(int result);

    DialogBoxWindow *m_delGameMsgDialog = nullptr;
    bool m_createPending = false;
    ovu_Action *m_delActions[2] = {};
};

class GameEditWindow : public ns_Window {
public:
    enum {
        kTitle = 0,
        kChat = 1,
        kNameTitle = 2,
        kName = 3,
        kThreatTitle = 4,
        kThreat = 5,
        kScoreTitle = 6,
        kScore = 7,
        kPlayersTitle = 8,
        kPlayers = 9,
        kTimeTitle = 10,
        kTime = 11,
        kCaptureTitle = 12,
        kKillTitle = 13,
        kKill = 14,
        kLivesTitle = 15,
        kLives = 16,
        kStockTitle = 17,
        kStock = 18,
        kFriendlyFireTitle = 19,
        kFriendlyFire = 20,
        kDifficulty = 21,
        kPasswordTitle = 22,
        kPassword = 23,
        kMapTitle = 24,
        kMap = 25,
        kTypeTitle = 26,
        kType = 27,
        kLaunchTitle = 28,
        kLaunch = 29,
        kWeaponsTitle = 30,
        kWeapons = 31,
        kConditionsTitle = 32,
        kConditions = 33,
        kBriefingTitle = 34,
        kBriefing = 35,
        kOk = 37,
        kCancel = 38,
        kControlCount = 39,
    };
    // Even modes edit, odd ones show; the pairs stand for the game types.
    enum Mode { kMelee = 0, kTeamBattle = 4, kCaptureFlag = 6, kDuel = 10 };
    static constexpr int kWeaponCount = 6;
    static constexpr int kPlayersMaximum = 10;

    NS_WINDOW_ACTION(OKButtonAction);
    NS_WINDOW_ACTION(CancelButtonAction);
    NS_WINDOW_ACTION(TypeDropDownAction);
    NS_WINDOW_ACTION(MapDropDownAction);
    NS_WINDOW_ACTION(ConditionsDropDownAction);

    explicit GameEditWindow(OVU_ERRCODE *err);
    ~GameEditWindow() override;

    OVU_ERRCODE InitCommon();
    OVU_ERRCODE CreateControls();
    // The setup shown (the caller's; null: a new game when shown).
    void SetGameSetup(nf_GameSetup *setup);
    nf_GameSetup *GetGameSetup() const { return m_gameSetup; }
    // The map list holds the missions of the type.
    void SetType(ns_GameSpecs::Type type);
    void SetMode(int mode);
    int GetMode() const { return m_mode; }
    bool IsCreatedHere() const { return m_createdHere; }
    OVU_ERRCODE SetParent(ovu_Region *parent) override;
    OVU_ERRCODE Idle() override { return OVU_ERRCODE_SUCCESS; }

    // Opens the window over the lobby's current screen on a setup (null:
    // a new game) in a mode.
    static void Open(nf_GameSetup *setup, int mode);
    // The mode that edits a game type (0 for a type out of range).
    static int ModeOf(ns_GameSpecs::Type type);

private:
    long SelectedRow(unsigned long index) const;
    void SelectRow(unsigned long index, long row);
    mt7_RangerButton *Ranger(unsigned long index) const;
    long RangerValue(unsigned long index) const;
    void SetRanger(unsigned long index, long value);
    void ShowPair(unsigned long title, unsigned long control, bool on);
    // The weapon flags of the setup from the rows: a selected row bans.
    void TakeWeapons();
    void ForgetOwnSetup();
    // The checks and the storing of OK; false when the window stays.
    bool Accept();
    void Refuse(ns_String *text);
    OVU_ERRCODE AddRows(unsigned long index, const char *itemBlock, const char *table, int count);

    nf_GameSetup *m_gameSetup = nullptr;
    nf_GameSetup *m_ownSetup = nullptr;
    ns_String *m_noGameNameString = nullptr;
    ns_String *m_noMissionString = nullptr;
    ns_String *m_noThreatString = nullptr;
    ns_String *m_noDuelString = nullptr;
    int32_t m_mode = kMelee;
    bool m_createdHere = false;
};
