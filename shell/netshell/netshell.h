// NetShell: the multiplayer lobby's screen navigator and its one door into
// and out of the shell. It owns the lobby's screens (ids 0-9, 8 never made)
// and windows (ids 0-12; 4, 5 and 10 never made), the string tables and the
// text the lobby's lists share, and the lobby's ambient sound. The shell
// reaches the lobby only through the static Initialize, CreateNETFunc,
// Enter and Leave; lobby windows find each other through FindWindow and
// change screens through GotoScreen on g_netshell. A window class not built
// yet leaves its slot (and its screen) empty. UI thread only; Leave blocks
// that thread until the network library has quit.
#pragma once

#include <cstdint>
#include <string>

#include "common/core/ovu_action.h"
#include "common/core/ovu_shell.h"
#include "shell/actions/mt7_gearcons.h"
#include "shell/netshell/setup_records.h"

class ns_GameSetupListBox;
class ns_PlayerSetupListBox;
class ns_String;
class ns_Window;
class ovu_Screen;
class ovu_Sound;
class ovu_StringTable;

class NetShell : public ovu_Shell {
public:
    static constexpr int kScreenCount = 10;
    static constexpr int kWindowCount = 13;
    // Flags of Enter.
    static constexpr unsigned long kCreate = 0x01;
    static constexpr unsigned long kWebLaunch = 0x10;
    static constexpr unsigned long kAfterGame = 0x20;
    static constexpr unsigned long kFromGear = 0x40;
    // Flags of Leave (0x40 and 0x80 suspend the lobby for the gear lab).
    static constexpr unsigned long kDestroyShell = 0x02;
    static constexpr unsigned long kDestroyLibrary = 0x04;
    static constexpr unsigned long kForGame = 0x08;
    static constexpr unsigned long kGearFromLaunch = 0x40;
    static constexpr unsigned long kGearFromLobby = 0x80;
    // The library's status once it has left the server.
    static constexpr int kStatusDisconnected = 8;

    // The lobby's close request: the shell's window is asked to close (on
    // a button's release); the shell's message pump hands it to the window
    // procedure on its next pass, which ends the shell.
    class CloseButtonAction : public ovu_Action {
    public:
        void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
    };
    // Hides and deletes g_netshell (queued, so that it outlives the handler
    // that asked for it).
    class DestroyAction : public ovu_Action {
    public:
        void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
    };

    // Opens the gear lab on the gear of the local player's setup (action 3
    // only, and only with a shell); without a gear record for it the gear
    // lab stays closed and the lobby's window comes back.
    class SetupGear : public mt7_uimSetupGearConstruction {
    public:
        using mt7_uimSetupGearConstruction::mt7_uimSetupGearConstruction;
        void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
    };

    // Shows the load screen while the screens and windows are built; the
    // first error lands in *err (the object must still be deleted).
    explicit NetShell(OVU_ERRCODE *err);
    ~NetShell() override;

    // Creates the library object and the lobby when missing: 3 when the
    // library object cannot be made, else the lobby's construction code.
    static OVU_ERRCODE Initialize();
    // The library object into g_netfunc; 3 when it cannot be made.
    static OVU_ERRCODE CreateNETFunc();
    static void DestroyNETFunc();
    // Enters (or resumes) the lobby; 0.
    static OVU_ERRCODE Enter(unsigned long flags, char *webLaunchFilename = nullptr);
    // Leaves the lobby, for the main menu or a game, or suspends it for the
    // gear lab. With `deferred` the lobby is destroyed on the UI's next pass.
    static void Leave(unsigned long flags, int deferred);
    // How many times the lobby was entered (for the log and the tests).
    static int EnterCount() { return s_entered; }
    // A web launch that could not reach its game: the shell is asked to
    // close and, should it go on, the main menu comes back.
    static void WebLaunchFailed();
    // A web launch whose game has been entered: the launch window for it,
    // as its host with the game's saved rules of that name.
    static void WebLaunchEntered();

    // The catalogue's gears from the shell's gear inventory: the chassis
    // playable in multiplayer with their visible variants.
    static void UpdateGearInventory();
    // Makes the setup the local player's (or the game's) current one, hands
    // it to the library and stores it in the saved list, where a setup of
    // the list's key replaces its record and a new one takes the list's
    // next key (the caller's record with it).
    void UpdatePlayerSetup(nf_PlayerSetup *setup);
    void UpdateGameSetup(nf_GameSetup *setup);
    // The saved lists of the player and game selection windows, which hand
    // them over when they are built (null: none); saved when the screens go.
    void SetSavedLists(ns_PlayerSetupListBox *players, ns_GameSetupListBox *games);
    ns_PlayerSetupListBox *SavedPlayers() const { return m_savedPlayers; }
    ns_GameSetupListBox *SavedGames() const { return m_savedGames; }
    // The saved profile of a network player: the first whose name matches
    // his in the first 23 characters; else a new one made from his record,
    // stored in the saved list under a fresh key. A copy, the caller's.
    // For the local player the profile he plays under comes first: the
    // library names him by his login, which need not be a profile's name.
    nf_PlayerSetup PlayerSetupOf(const NETFunc::Player *player);
    // The saved profile the local player plays under, by its name (chosen
    // in the player selection, or carried through a game in the transfer
    // block); empty: none yet.
    void PlayAs(const char *profileName);
    const char *ProfileName() const { return m_profileName.c_str(); }

    ovu_Screen *FindScreen(unsigned long id) override;
    ovu_Screen *LeaveCurrentScreen() override;
    ns_Window *FindWindow(unsigned long id) const;
    int32_t &WasMinimizing() { return m_wasMinimizing; }

    ovu_StringTable *ShortTypes() const { return m_shortTypes; }
    ovu_StringTable *PlayerTypes() const { return m_playerTypes; }
    ns_String *PingNotAvailable() const { return m_pingNotAvailable; }
    // Shown in the players column of a server that did not answer.
    ns_String *ServerSilent() const { return m_serverSilent; }

    // The lobby's ambient sound; null without an audio manager.
    static ovu_Sound *m_ambient_sound;
    // Opens the gear lab for the local player's gear (a SetupGear made by
    // InitCommon); while null the lobby is not suspended.
    static ovu_Action *setupGear;

private:
    OVU_ERRCODE InitCommon();
    OVU_ERRCODE CreateScreens();
    void DestroyScreens();
    static void ResumeFromGear();
    static void SuspendForGear(unsigned long flags);
    static bool EnterFromOutside(unsigned long flags, char *webLaunchFilename);
    static void QuitLibrary();
    nf_PlayerSetup *OwnProfile() const;

    ovu_StringTable *m_shortTypes = nullptr;
    ovu_StringTable *m_playerTypes = nullptr;
    ns_String *m_pingNotAvailable = nullptr;
    ns_String *m_serverSilent = nullptr;
    ns_PlayerSetupListBox *m_savedPlayers = nullptr;
    ns_GameSetupListBox *m_savedGames = nullptr;
    std::string m_profileName;
    ovu_Screen *m_screens[kScreenCount] = {};
    ns_Window *m_windows[kWindowCount] = {};
    int32_t m_wasMinimizing = 0;

    static int s_entered;
};

// The host network library object and the lobby shell; the shell deletes
// g_netshell when it destroys the lobby's assets, and its destructor deletes
// g_netfunc.
extern NETFunc *g_netfunc;
extern NetShell *g_netshell;
// True when the lobby was entered with the create flag: only then does
// Leave destroy the library object and the lobby.
extern bool g_create_netshell;

// LaunchGame, EnterMainMenu and LeaveMainMenu: shell/netshell/handover.h.
#include "shell/netshell/handover.h"
