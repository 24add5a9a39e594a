// The multiplayer lobby's face to the shell. Until the lobby exists, entering
// it logs the request and hands control straight back: the shell's main menu
// comes up again through EnterMainMenu, as when a player leaves the lobby.
// Main thread only.
#pragma once

class NetShell {
public:
    static const unsigned long kFromGear = 0x40;
    static const unsigned long kWebLaunch = 0x10;
    static const unsigned long kAfterGame = 0x20;

    virtual ~NetShell() = default;

    static void Initialize();
    static void CreateNETFunc();
    // Enters the lobby over the shell's screen (flags above; 0 from its first
    // screen). A web launch needs its file.
    static void Enter(unsigned long flags, char *file);
    static void Leave(unsigned long flags, int);
    // How many times the lobby was entered (for the log and the tests).
    static int EnterCount() { return s_entered; }

private:
    static int s_entered;
};

// The lobby object; the shell deletes it when it destroys the lobby's assets.
extern NetShell *g_netshell;

// LaunchGame, EnterMainMenu and LeaveMainMenu: shell/netshell/handover.h.
#include "shell/netshell/handover.h"
