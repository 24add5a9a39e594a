// LaunchWindow (window 11, the only window of screen 9): where the players
// of one game meet before it starts. Each picks chassis, variant and
// camouflage, joins a team in a team game, chats and declares himself
// ready; the library decides when the game starts and reports it, and the
// window then hands the game to the simulation (NetShell::Leave for a game).
// The window is built once with the lobby's screens and serves one game
// after another: Update resets it for a newly entered game and brings it in
// line with each game setup. It works on the lobby's shared records
// (g_gamesetup, g_playersetup, g_rplayersetup) and the catalogue; it owns
// its controls (with their actions), its drop-down entries, its dialogs
// with their seven button actions, its texts and the camouflage file
// table. Idle drains the library's queue and acts on what ends the screen
// (disconnected, kicked, left, entered, launch) only after the pump.
// Messages that change team, camouflage or threat limits are taken only
// from those allowed to send them: a team's camouflage from that team's
// captain, a threat limit from the captain of the receiver's team, a team
// from the library itself. UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/netshell/connectionselectwindow.h"
#include "shell/netshell/list_boxes.h"
#include "shell/netshell/lobby_window.h"

class mt7_GearConstruction;
class ns_ChatBox;
class ns_String;
class ovu_DropDown;
class ovu_StringTable;

// Set while the launch window selects a team or camouflage entry by
// program: the team and camouflage actions then do nothing.
extern bool g_setprogram;

// The lobby's own message codes.
extern const uint16_t SETTEAMCAMMO1;
extern const uint16_t SETTEAMCAMMO2;
extern const uint16_t SETMAXTHREAT;

class LaunchWindow : public ns_Window {
public:
    enum {
        kTitle = 0,
        kChat = 1,
        kChatTypeTitle = 2,
        kChatType = 3,
        kSetup = 4,
        kGameNameTitle = 5,
        kGameName = 6,
        kPlayersTitle = 7,
        kTeamPlayers = 8,
        kPlayers = 9,
        kChassisTitle = 10,
        kChassis = 11,
        kVariantTitle = 12,
        kVariant = 13,
        kGearLab = 14,
        kTeamTitle = 15,
        kTeam = 16,
        kCammoTitle = 17,
        kCammo = 18,
        kMyThreatTitle = 19,
        kMyThreat = 20,
        kThreatTitle = 21,
        kThreat = 22,
        kOk = 23,
        kCancel = 24,
        kStats = 25,
        kControlCount = 26,
    };
    // Groups with a threat budget: none, team 1, team 2.
    static constexpr int kBudgetGroups = 3;

    // What the ready declaration found, in the order it checks.
    enum ReadyResult {
        kReadyToLaunch,
        kNoMission,
        kOverThreat,
        kInvalidTeams,
        kNoTeam,
        kNoGearRecord,
        kNoZeroG,
        kBannedWeapon,
    };
    // What the shell's gear data tells of the player's gear.
    struct GearFacts {
        bool found = false;
        bool zeroG = false;
        bool weaponsAllowed = true;
        // The lobby's chassis of which some variant moves without gravity,
        // as the refusal of a zero-G map names them ("A, B").
        std::string zeroGChassis;
    };

    NS_WINDOW_ACTION(ChatTypeDropDownAction);
    NS_WINDOW_ACTION(ChassisDropDownAction);
    NS_WINDOW_ACTION(VariantDropDownAction);
    NS_WINDOW_ACTION(CammoDropDownAction);
    NS_WINDOW_ACTION(TeamDropDownAction);
    NS_WINDOW_ACTION(GearLabButtonAction);
    NS_WINDOW_ACTION(OKButtonAction);
    NS_WINDOW_ACTION(CancelButtonAction);
    NS_WINDOW_ACTION(SetupButtonAction);
    NS_WINDOW_ACTION(StatsButtonAction);
    NS_WINDOW_ACTION(PlayersListBoxAction);
    NS_WINDOW_ACTION(DialogBoxPopDownAction);
    NS_WINDOW_ACTION(InfoButtonAction);
    NS_WINDOW_ACTION(WhisperButtonAction);
    NS_WINDOW_ACTION(KickButtonAction);
    NS_WINDOW_ACTION(CaptainButtonAction);
    NS_WINDOW_ACTION(StartLaunchButtonAction);
    NS_WINDOW_ACTION(CancelLaunchButtonAction);

    explicit LaunchWindow(OVU_ERRCODE *err);
    ~LaunchWindow() override;

    OVU_ERRCODE InitCommon();
    OVU_ERRCODE CreateControls();
    OVU_ERRCODE SetParent(ovu_Region *parent) override;
    // popUp with newGame: only the game's rules open; newGame: the window
    // is reset for a game just entered; popUp alone: the statistics open.
    void Update(bool popUp, bool newGame, nf_GameSetup *setup);
    void UpdateGears();
    OVU_ERRCODE Idle() override;
    // The lobby was entered by a web launch still on its way into its game:
    // the library's word that it ended (NF_MSG_JOIN_DONE) comes here.
    void AwaitWebLaunch() { m_webLaunchPending = true; }
    bool IsWebLaunchPending() const { return m_webLaunchPending; }

    // The budget left to each group (none, 1, 2): the game's per-player
    // limit times its players over its groups, less each player's cost
    // (his threat, or the limit when he has none); without groups only the
    // local player's (id `me`) cost counts. 32-bit signed, quotient toward
    // zero; players of other groups count in no budget.
    static void GroupBudgets(int32_t budget[kBudgetGroups], int32_t perPlayerLimit, int16_t maxPlayers,
                             int8_t groups, const std::vector<NETFunc::Player> &players, uint16_t me);
    // The budgets of the current game with these players.
    void UpdateTeamThreat(const std::vector<NETFunc::Player> &players, uint16_t me);
    const int32_t *TeamThreat() const { return m_teamThreat; }
    // The ready declaration's checks on the shared records up to the
    // launch, with the game's players and the facts of the player's gear;
    // the failing check's line is posted. A mission missing from the
    // catalogue posts its line and goes on.
    ReadyResult CheckReady(const GearFacts &gear, const std::vector<NETFunc::Player> &players, uint16_t me);
    // The facts of the player's gear from the shell's gear data.
    static GearFacts GearFactsOf(const nf_PlayerSetup &player, const nf_GameSetup &game);
    // The chassis of the lobby's gear list that can go on a zero-G map:
    // those with a variant whose gear record moves without gravity.
    static std::string ZeroGChassis(mt7_GearConstruction *gears);
    // The zero-G refusal: the text with its "%s" replaced by the chassis
    // that can go; without any, the text up to the placeholder.
    static std::string NoZeroGLine(const char *text, const std::string &chassis);

    // The first camouflage entry of a file name (0 when none has it).
    int CammoIndex(const char *file) const;
    const char *CammoFile(int index) const;
    bool IsTeamGame() const { return m_teamGame; }
    bool IsLocked() const { return m_locked; }
    ns_ChatBox *Chat() const;
    ns_GPlayerListBox *Players() const;
    ns_TGPlayerListBox *TeamPlayers() const;
    ovu_DropDown *DropDown(unsigned long index) const;
    long Selected(unsigned long index) const;
    DialogBoxWindow *EnterGameDialog() const { return m_enterGameDialog; }
    DialogBoxWindow *PlayerCommands() const { return m_playerCmdDialog; }
    DialogBoxWindow *CaptainCommands() const { return m_captainCmdDialog; }
    DialogBoxWindow *HostCommands() const { return m_hostCmdDialog; }
    DialogBoxWindow *InvalidWeaponsDialog() const { return m_invalidWeaponsDialog; }

private:
    struct PumpEvents;

    OVU_ERRCODE MakeEntries(unsigned long index, const char *itemBlock, const std::vector<const char *> &texts);
    OVU_ERRCODE AddEntry(unsigned long index, const char *itemBlock, const char *text);
    void Select(unsigned long index, long row);
    void SelectByProgram(unsigned long index, long row);
    void SelectVariantOf(const nf_PlayerSetup &setup);
    void SelectTeamCammo(const nf_GameSetup &setup, int group);
    void Lock();
    void Unlock();
    void Post(const ns_String *text, bool error);
    void PopDownPlayerCommands();
    void CloseCommandsOf(ovu_Control *button);
    // A dialog button's command on the chat's chosen player (none: nothing
    // but the dialog closing).
    static void CommandOnChosen(ovu_Control *control, unsigned long action, void (*command)(NETFunc::Player *));
    static void LeaveGame(DialogBoxWindow *dialog);
    void ReturnToLobby(bool kicked);
    void OpenGameRules();
    void TakeMessage(NETFunc::Message *message, PumpEvents &events);
    void GameSetupChanged(uint16_t code, bool hadSetup, int32_t oldLimit);
    void ShowPlayerSetup(NETFunc::Message *message);
    void ShowThreat(NETFunc::Message *message);
    void CompleteEntry(NETFunc::KeyStruct *key);
    void TellEntryComplete();
    void StartLaunch();
    bool FromCaptainOf(uint16_t sender, int group) const;

    bool m_teamGame = false;
    bool m_locked = false;
    // A setup of the current game has reached the window.
    bool m_haveGameSetup = false;
    // The current game's players are listed; the log has been told that
    // the entry is complete (once a game).
    bool m_entryComplete = false;
    bool m_entryTold = false;
    bool m_webLaunchPending = false;
    int32_t m_teamThreat[kBudgetGroups] = {};
    // The player whose setup was asked for; only his answer is shown.
    NETFunc::Player m_askedFor;
    DialogBoxWindow *m_enterGameDialog = nullptr;
    DialogBoxWindow *m_playerCmdDialog = nullptr;
    DialogBoxWindow *m_captainCmdDialog = nullptr;
    DialogBoxWindow *m_hostCmdDialog = nullptr;
    DialogBoxWindow *m_invalidWeaponsDialog = nullptr;
    ns_String *m_launchedText = nullptr;
    ns_String *m_kickedText = nullptr;
    ns_String *m_gameSetupText = nullptr;
    ns_String *m_gameEnterText = nullptr;
    ns_String *m_gameHostText = nullptr;
    ns_String *m_noMissionText = nullptr;
    ns_String *m_maxThreatText = nullptr;
    ns_String *m_chgThreatText = nullptr;
    ns_String *m_invalidTeamsText = nullptr;
    ns_String *m_noTeamText = nullptr;
    ns_String *m_noZeroGText = nullptr;
    ovu_StringTable *m_cammoFiles = nullptr;
    // The dialogs' buttons: pop-down, information, whisper, kick, captain,
    // launch anyway, cancel the launch.
    ovu_Action *m_actions[7] = {};
};
