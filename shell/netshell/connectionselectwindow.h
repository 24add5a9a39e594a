// ConnectionSelectWindow: the lobby's first window (window 0 on screen 0),
// where the player picks a network transport from the library's list and
// reads its description. OK hands the transport to the library and nothing
// more: the window's Idle pumps the library every UI pass and moves on by
// its status (12: player selection, 10: server selection). A transport the
// library cannot carry brings up the dial-up message box, whose button
// leaves the lobby; the back button leaves it too. The window owns its
// controls, their actions, the message box and its button's action.
// ServerSelectWindow (window 1 on screen 1) lists the library's servers and
// logs in with a user name and a password; the password is passed to the
// library only, which answers the server's challenge with it and keeps it
// no longer. UI thread only.
#pragma once

#include <chrono>

#include <string>

#include "shell/netshell/lobby_window.h"
#include "shell/netshell/list_boxes.h"

// An action of a lobby window: a member-less ovu_Action whose Execute finds
// its window through g_netshell.
#define NS_WINDOW_ACTION(Name)                                                             \
    class Name : public ovu_Action {                                                       \
    public:                                                                                \
        void Execute(ovu_Control *control, unsigned long action, unsigned long data) override; \
    }

// The library's transports, as copies the list box owns.
class ns_TransportListBox : public ns_ListBox<NETFunc::Transport, ns_Transport> {
public:
    ns_TransportListBox(OVU_ERRCODE *err, unsigned long id, char *ldlBlock, ovu_ControlCallback callback,
                        void *cookie);
    ~ns_TransportListBox() override = default;
    // The transport of the selected row; null when none is selected.
    NETFunc::Transport *Selected() const;
};

class ConnectionSelectWindow : public ns_Window {
public:
    enum {
        kTitle = 1,
        kTypeTitle = 2,
        kTransportList = 3,
        kDescriptionTitle = 4,
        kDescription = 5,
        kDescriptionFrame = 7,
        kOk = 9,
        kBack = 10,
        kControlCount = 11,
    };
    // Library status: a server must be chosen, or the player picks a profile.
    static constexpr int kStatusChooseServer = 10;
    static constexpr int kStatusReady = 12;
    // SetTransport's answer for a transport that cannot be used here.
    static constexpr int kTransportUnusable = 7;

    NS_WINDOW_ACTION(ConnectionListBoxAction);
    NS_WINDOW_ACTION(OKButtonAction);
    // Leaves the lobby for the main menu.
    NS_WINDOW_ACTION(CancelButtonAction);
    // The dial-up message box's button: down with the box, out of the lobby.
    NS_WINDOW_ACTION(OKMsgButtonAction);

    explicit ConnectionSelectWindow(OVU_ERRCODE *err);
    ~ConnectionSelectWindow() override;

    OVU_ERRCODE InitCommon();
    OVU_ERRCODE CreateControls();
    // The OK button and the description follow the selected transport.
    void Update();
    OVU_ERRCODE SetParent(ovu_Region *parent) override;
    // Takes every waiting library message, then follows the status.
    OVU_ERRCODE Idle() override;

    ns_TransportListBox *Transports() const;
    DialogBoxWindow *DialUpMessage() const { return m_dialUpMsgDialog; }

    // The description key of a transport's driver file: the base between
    // the last '/' and the first '.', with the two network drivers mapped.
    static std::string DescriptionKey(const char *fileName);
    // How many UI passes pumped the library (for the tests).
    static long PumpCount() { return s_pumps; }

private:
    DialogBoxWindow *m_dialUpMsgDialog = nullptr;
    ovu_Action *m_okMsgAction = nullptr;

    static long s_pumps;
};

class ServerSelectWindow : public ns_Window {
public:
    enum {
        kTitle = 1,
        kServerList = 3,
        // The line under the fields that says a login is on its way.
        kConnecting = 4,
        kOk = 5,
        kCancel = 6,
        kUserTitle = 7,
        kUser = 8,
        kPasswordTitle = 9,
        kPassword = 10,
        kControlCount = 11,
    };

    NS_WINDOW_ACTION(ServerListBoxAction);
    NS_WINDOW_ACTION(OKButtonAction);
    NS_WINDOW_ACTION(CancelButtonAction);
    // The update dialog: Yes updates and closes the shell, No logs in.
    NS_WINDOW_ACTION(DialogBoxYesAction);
    NS_WINDOW_ACTION(DialogBoxNoAction);
    // The OK of a message (the server is full or does not answer, the login
    // was refused, the connection ended).
    NS_WINDOW_ACTION(MessageOKAction);

    explicit ServerSelectWindow(OVU_ERRCODE *err);
    ~ServerSelectWindow() override;

    OVU_ERRCODE InitCommon();
    OVU_ERRCODE CreateControls();
    // OK is enabled while a server is selected.
    void Update();
    OVU_ERRCODE Idle() override;
    // Leaving its screen, the window lets the list's kept choice go: the
    // servers of the next visit arrive unchosen until one answers.
    OVU_ERRCODE SetParent(ovu_Region *parent) override;

    ns_ServerListBox *Servers() const;
    NETFunc::Server *SelectedServer() const;
    // Logs in with the user name and the password of the two fields.
    int Login();
    // The update dialog while it is up.
    static DialogBoxWindow *NeedUpdateDialog() { return s_needUpdateDialog; }
    // The message shown to the player while it is up.
    static DialogBoxWindow *MessageDialog() { return s_messageDialog; }

    // OK was pressed and the library still connects to the server: the
    // rest of OK waits for the server to be chosen.
    bool AwaitingServer() const { return m_awaitingServer; }
    // Shows the message box of a layout block (one at a time).
    void Tell(const char *block);
    void TellWait(uint32_t seconds, uint8_t slowed, bool wrong);
    void CloseMessage();
    // How often the servers' counts are asked again while the list is up.
    static int RefreshMs;

private:
    // The connecting line: up from Log in until the server answers or is
    // given up. A line rather than a box, so that the fields keep the keys.
    void ShowConnecting(bool on);
    // What OK does once its server is chosen: the update question or the
    // login.
    void LogInOnceChosen();
    // Chooses the first server that answered while none is chosen; a list
    // of silent servers stays without a choice.
    void ChooseAnAnsweringServer();
    // Asks the servers again once RefreshMs have passed.
    void RefreshServers();

    bool m_awaitingServer = false;
    std::chrono::steady_clock::time_point m_lastRefresh = std::chrono::steady_clock::now();
    ovu_Action *m_dialogActions[2] = {};
    ovu_Action *m_messageAction = nullptr;
    static DialogBoxWindow *s_needUpdateDialog;
    static DialogBoxWindow *s_messageDialog;
};
