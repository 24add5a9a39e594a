// The player profiles of the lobby. PlayerSelectWindow (window 2 on screen
// 2) lists the profiles kept in "players.cfg" (its list box reads the file
// when it is built and hands itself to the lobby shell as the saved player
// list, which writes it back when the screens go); OK makes the chosen
// profile the local player's setup, connects and shows the lobby. With no
// profile at all the editor opens at once. PlayerEditWindow (window 3) is
// that editor and the lobby's and launch window's view of a player: its
// mode says which fields may change (name and information for the player's
// own profile, the maximum threat for the master of the player's group).
// A threat above the game's limit is refused with a system line through
// the library's queue; the window stays open. The edit window shows the
// caller's record; only the one it makes for a new profile is its own.
// UI thread only.
#pragma once

#include "shell/netshell/connectionselectwindow.h"
#include "shell/netshell/file_lists.h"
#include "shell/netshell/lobby_window.h"

class ns_String;
class ovu_DropDown;

class PlayerSelectWindow : public ns_Window {
public:
    enum {
        kTitle = 0,
        kPlayerList = 2,
        kNew = 3,
        kEdit = 4,
        kDelete = 5,
        kOk = 6,
        kCancel = 7,
        kControlCount = 8,
    };
    static constexpr const char *kProfileFile = "players.cfg";

    NS_WINDOW_ACTION(PlayerListBoxAction);
    NS_WINDOW_ACTION(NewButtonAction);
    NS_WINDOW_ACTION(EditButtonAction);
    NS_WINDOW_ACTION(DeleteButtonAction);
    NS_WINDOW_ACTION(DelYesButtonAction);
    NS_WINDOW_ACTION(DelNoButtonAction);
    NS_WINDOW_ACTION(OKButtonAction);
    NS_WINDOW_ACTION(CancelButtonAction);

    explicit PlayerSelectWindow(OVU_ERRCODE *err);
    ~PlayerSelectWindow() override;

    OVU_ERRCODE InitCommon();
    OVU_ERRCODE CreateControls();
    // OK, Edit and Delete follow the selection.
    void Update();
    // Shown with no profile at all: the editor opens on a new one.
    OVU_ERRCODE SetParent(ovu_Region *parent) override;
    // Takes every waiting library message; a lost connection goes back to
    // the connection screen.
    OVU_ERRCODE Idle() override;

    ns_PlayerSetupListBox *Profiles() const;
    // The profile of the selected row; null without one.
    nf_PlayerSetup *SelectedProfile() const;
    // The profile for a network player: the saved one of his name (first 23
    // characters), else a new one made from his record and saved. A copy,
    // the caller's.
    static nf_PlayerSetup GetPlayerSetup(const NETFunc::Player *player);
    DialogBoxWindow *DeleteQuestion() const { return m_delPlayerMsgDialog; }

private:
    DialogBoxWindow *m_delPlayerMsgDialog = nullptr;
    // The delete question's buttons 0 and 1, in this order.
    ovu_Action *m_delActions[2] = {};
};

class PlayerEditWindow : public ns_Window {
public:
    enum {
        kTitle = 0,
        kNameTitle = 1,
        kName = 2,
        kThreatTitle = 5,
        kThreat = 6,
        kInfoTitle = 7,
        kInfo = 8,
        kGearTitle = 9,
        kGear = 10,
        kOk = 12,
        kCancel = 13,
        kControlCount = 14,
    };
    // What the window shows and lets change (see the class comment).
    enum Mode {
        kOwnProfile = 0,        // name and information
        kOtherInLobby = 1,      // nothing
        kOwnAsMaster = 2,       // name, information and threat
        kOtherInGame = 3,       // nothing
        kOtherAsMaster = 4,     // threat, sent to that player
        kOwnInGame = 5,         // name and information
    };

    NS_WINDOW_ACTION(OKButtonAction);
    NS_WINDOW_ACTION(CancelButtonAction);

    explicit PlayerEditWindow(OVU_ERRCODE *err);
    ~PlayerEditWindow() override;

    OVU_ERRCODE InitCommon();
    OVU_ERRCODE CreateControls();
    // The record shown (the caller's; null: a new profile when shown);
    // fills every field from it.
    void SetPlayerSetup(nf_PlayerSetup *setup);
    nf_PlayerSetup *GetPlayerSetup() const { return m_playerSetup; }
    void SetMode(int mode);
    int GetMode() const { return m_mode; }
    bool IsNew() const { return m_isNew; }
    OVU_ERRCODE SetParent(ovu_Region *parent) override;
    OVU_ERRCODE Idle() override { return OVU_ERRCODE_SUCCESS; }

    // Opens the window over the lobby's current screen on a record (null: a
    // new profile) in a mode.
    static void Open(nf_PlayerSetup *setup, int mode);
    // The highest threat a player of the current game may bring: the game's
    // limit, or with groups its share of the whole game's (limit times
    // players divided by groups, truncated toward zero).
    static int ThreatLimit();
    // A threat field's text as a number: 0 for an empty one or one that does
    // not begin with a number ("1500x" is 1500).
    static int ReadThreat(const char *text);

private:
    ovu_DropDown *GearDropDown() const;
    void FillGears();
    // The record that SetParent made for a new profile, deleted when the
    // next is shown or the window goes.
    void ForgetOwnRecord();
    // Stores the shown record as the mode says; false when it was refused
    // (no name, threat above the limit) and the window stays.
    bool Accept();

    nf_PlayerSetup *m_playerSetup = nullptr;
    nf_PlayerSetup *m_ownRecord = nullptr;
    ns_String *m_maxThreatString = nullptr;
    int32_t m_mode = kOwnProfile;
    bool m_isNew = false;
};
