// ConnectionSelectWindow: the lobby's first window (window 0 on screen 0),
// where the player picks a network transport. Its Idle pumps the network
// library every UI pass and moves on by the library's status (12: player
// selection, 10: server selection); its back button leaves the lobby for the
// main menu. The transport list and its description come with the lobby's
// list boxes: until then the OK button stays disabled. UI thread only.
#pragma once

#include "shell/netshell/lobby_window.h"

class ConnectionSelectWindow : public ns_Window {
public:
    enum {
        kTitle = 1,
        kDescriptionTitle = 4,
        kOk = 9,
        kBack = 10,
        kControlCount = 11,
    };
    // Library status: a server must be chosen, or the player picks a profile.
    static constexpr int kStatusChooseServer = 10;
    static constexpr int kStatusReady = 12;

    // Leaves the lobby for the main menu.
    class CancelButtonAction : public ovu_Action {
    public:
        void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
    };

    explicit ConnectionSelectWindow(OVU_ERRCODE *err);

    OVU_ERRCODE InitCommon();
    OVU_ERRCODE CreateControls();
    // Takes every waiting library message, then follows the status.
    OVU_ERRCODE Idle() override;
    // How many UI passes pumped the library (for the tests).
    static long PumpCount() { return s_pumps; }

private:
    static long s_pumps;
};
