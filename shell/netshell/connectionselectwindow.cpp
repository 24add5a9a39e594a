/*
 * Drives the first two lobby windows: picking a network transport, then picking a server and
 * logging in. The buttons and lists only start requests on the library through g_netfunc; the
 * answers come back as messages and a status, which each window's Idle reads on its UI pass to
 * change controls, raise notices and switch screens. Both windows are built the same way:
 * InitCommon makes the control table and the actions, then CreateControls fills the table from a
 * parts list and attaches the actions. The server window keeps its dialogs in static pointers that
 * its actions share, and m_awaitingServer carries an OK press over to a later Idle.
 */
#include "shell/netshell/connectionselectwindow.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "common/core/ovu_control.h"
#include "common/core/ovu_drawflags.h"
#include "common/core/ovu_screen.h"
#include "common/core/ovu_uniqueid.h"
#include "common/widgets/ovu_static.h"
#include "common/widgets/ovu_textbox.h"
#include "host/mt7_log.h"
#include "host/net/netfunc.h"
#include "ldl/ovu_ldl.h"
#include "shell/netshell/lobby_widgets.h"
#include "shell/netshell/netshell.h"
#include "shell/netshell/window_parts.h"
#include "shell/screens/mt7_multicolorbutton.h"
#include "shell/screens/mt7_textfield.h"

namespace {

const char kConnectionBlock[] = "connectionselectwindow";
const char kServerBlock[] = "serverselectwindow";
const char kDialUpBlock[] = "dialupmsgdialogboxwindow";
const char kNeedUpdateBlock[] = "needupdatedialogboxwindow";
const char kServerFullBlock[] = "serverfulldialogboxwindow";
const char kLoginRefusedBlock[] = "loginrefuseddialogboxwindow";
const char kLoginSlowedBlock[] = "loginsloweddialogboxwindow";
const char kLoginRefusedNotice[] = "loginrefuseddialogboxwindow.descriptionstatictext";
const char kTakenOverBlock[] = "takenoverdialogboxwindow";
const char kConnectionEndedBlock[] = "connectionendeddialogboxwindow";
const char kServerSilentBlock[] = "serversilentdialogboxwindow";
// What a slowed login waits for, by the server's NF_SLOWED_* value.
const char *const kSlowedBlocks[] = {nullptr, "lobby.loginslowed.pair", "lobby.loginslowed.address",
                                     "lobby.loginslowed.account"};
const char kDescriptionBlock[] = "connectionselectwindow.connectiondescriptionstrings";
// Set for the updater before it starts, so that it skips its introduction.
const char kUpdaterSkipIntro[] = "szUpdaterSkipIntro";
// Action codes handed to Execute. Each action tests for the code it serves and ignores the others;
// the list's double click and the update dialog's Yes also pass the released code themselves to
// run a button's action as if it had been pressed.
const unsigned long kButtonReleased = 3;
const unsigned long kListSelect = 1;
const unsigned long kListDoubleClick = 2;
// Screens and windows are numbered separately: GotoScreen and ScreenId take the first set,
// ns_LobbyWindow the second, even where the numbers agree.
enum { kConnectionScreen = 0, kServerSelectScreen = 1, kPlayerSelectScreen = 2 };
enum { kConnectionWindow = 0, kServerWindow = 1 };

// These kinds share ns_Part's kind field with the NS_PART_* values, and MakePart tells them apart
// by number alone, so the two sets must not overlap.
enum PartKind { kTransports = 100, kServers };
const int kStatic = NS_PART_STATIC, kButton = NS_PART_BUTTON, kTextBox = NS_PART_TEXTBOX, kField = NS_PART_FIELD;

// Builds one control of a window's table: the two lists here, the plain
// kinds by the lobby's common maker.
OVU_ERRCODE MakePart(const ns_Part &part, ovu_Control **slot)
{
    // Anything but the two lists goes to the common maker, so a new list kind needs a place both
    // in this test and in the choice below; otherwise it would be taken for a server list or never
    // get here.
    if (part.kind != kTransports && part.kind != kServers)
        return ns_MakeControl(part, slot);
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    char *block = const_cast<char *>(part.block);
    ovu_ListBox *list = nullptr;
    if (part.kind == kTransports)
        list = new ns_TransportListBox(&err, ovu_UniqueId(), block, nullptr, nullptr);
    else
        list = new ns_ServerListBox(&err, ovu_UniqueId(), block, nullptr, nullptr);
    *slot = list;
    // The slot is filled before err is looked at, so a list whose constructor reported an error is
    // still in the window's table, and the window owns what the table holds.
    if (!list)
        return OVU_ERRCODE_NOMEMORY;
    // The server list holds its choice only once a server is chosen
    // (ServerSelectWindow::Idle): forced from the start, it would choose
    // its first row as it arrives, however silent.
    if (err == OVU_ERRCODE_SUCCESS && part.kind == kTransports)
        list->SetForceSelect(1);
    return err;
}

}  // namespace

// ---- the transport list ---------------------------------------------------------------

ns_TransportListBox::ns_TransportListBox(OVU_ERRCODE *err, unsigned long id, char *ldlBlock,
                                         ovu_ControlCallback callback, void *cookie)
    : ovu_ImageBase(ldlBlock), ovu_TextBase(ldlBlock, nullptr),
      ns_ListBox<NETFunc::Transport, ns_Transport>(err, id, ldlBlock, callback, cookie)
{
    if (*err != OVU_ERRCODE_SUCCESS)
        return;
    // Without a library the list simply stays empty; the window then has no selected transport and
    // keeps OK disabled.
    if (g_netfunc) {
        for (const NETFunc::Transport &transport : g_netfunc->Transports()) {
            const int kind = transport.GetKind();
            // Only kinds from IPX to NullModem, both included, get a row. The test relies on the
            // order of the enumeration, so a kind added outside that span would not be listed.
            if (kind < NETFunc::IPX || kind > NETFunc::NullModem)
                continue;
            // The list works on its own copy, never on the library's element, so its rows do not
            // depend on the lifetime of what Transports() returned.
            auto *copy = new NETFunc::Transport(transport);
            NETFunc::Transport *entry = Find(copy);
            // A transport the list already holds is updated in place and the new copy dropped. The
            // entry keeps its address, which its row may refer to, and m_items does not gain a
            // duplicate.
            if (entry) {
                *entry = *copy;
                delete copy;
            } else {
                m_items.push_back(copy);
                entry = copy;
            }
            Insert(entry);
        }
    }
    // The first row is chosen at once, so that OK and the description have a transport to work
    // with when the window opens. An empty list is left without a choice.
    if (NumItems() > 0)
        SelectItem(0L);
}

// The pointer is to the list's own copy, so it must not be deleted by the caller or kept beyond
// the list's life.
NETFunc::Transport *ns_TransportListBox::Selected() const
{
    return ObjectOf(GetSelectedItem());
}

// ---- the connection window ------------------------------------------------------------

long ConnectionSelectWindow::s_pumps = 0;

std::string ConnectionSelectWindow::DescriptionKey(const char *fileName)
{
    // A null file name is treated as an empty one, since a std::string cannot be built from null.
    std::string base = fileName ? fileName : "";
    // The directory goes before the first dot is looked for; the other way round, a dot in a
    // directory name would cut the name too early. For example "net.d/udpwan.so" becomes
    // "udpwan.so", then "udpwan", and the key is "winets2", while "net.d/modem.so" gives "modem".
    const size_t slash = base.rfind('/');
    if (slash != std::string::npos)
        base.erase(0, slash + 1);
    const size_t dot = base.find('.');
    if (dot != std::string::npos)
        base.erase(dot);
    // The two drivers are matched anywhere in the base, so a name with something before or after,
    // such as "udplan2", still maps to its key.
    if (base.find("udplan") != std::string::npos)
        return "wudplan";
    if (base.find("udpwan") != std::string::npos)
        return "winets2";
    return base;
}

void ConnectionSelectWindow::ConnectionListBoxAction::Execute(ovu_Control *control, unsigned long action,
                                                              unsigned long data)
{
    auto *window = ns_LobbyWindow<ConnectionSelectWindow>(kConnectionWindow);
    if (!window)
        return;
    // A plain selection only refreshes the window. A double click first selects the row given in
    // data, then runs the OK button's own action, so both ways of confirming share one set of
    // checks.
    if (action == kListSelect) {
        window->Update();
    } else if (action == kListDoubleClick) {
        if (auto *list = dynamic_cast<ovu_ListBox *>(control))
            list->SelectItem(static_cast<long>(data));
        ovu_Control *ok = window->FindControl(kOk);
        if (ok && ok->GetAction())
            ok->GetAction()->Execute(ok, kButtonReleased, 0);
    }
}

void ConnectionSelectWindow::OKButtonAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    auto *window = ns_LobbyWindow<ConnectionSelectWindow>(kConnectionWindow);
    // One null covers a missing window, a missing list and no selected row, so the test below
    // needs to look at the transport only.
    NETFunc::Transport *transport = window && window->Transports() ? window->Transports()->Selected() : nullptr;
    if (action != kButtonReleased || !transport || !g_netfunc)
        return;
    // Only the unusable answer is handled here. After any other, Idle finds the new library status
    // on its next pass and changes the screen from there.
    if (g_netfunc->SetTransport(transport) == kTransportUnusable && window->m_dialUpMsgDialog)
        window->m_dialUpMsgDialog->PopUp();
}

void ConnectionSelectWindow::CancelButtonAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    if (action == kButtonReleased)
        NetShell::Leave(NetShell::kDestroyShell | NetShell::kDestroyLibrary, 1);
}

void ConnectionSelectWindow::OKMsgButtonAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    if (action != kButtonReleased)
        return;
    // The box comes down before the lobby is left, because the window that owns it may not outlast
    // the call to Leave.
    if (auto *window = ns_LobbyWindow<ConnectionSelectWindow>(kConnectionWindow))
        if (window->m_dialUpMsgDialog)
            window->m_dialUpMsgDialog->PopDown(nullptr, 0);
    NetShell::Leave(NetShell::kDestroyShell | NetShell::kDestroyLibrary, 1);
}

ConnectionSelectWindow::ConnectionSelectWindow(OVU_ERRCODE *err)
    : ns_Window(err, ovu_UniqueId(), const_cast<char *>(kConnectionBlock), 0, kLobbyWindowType)
{
    // The order is fixed: CreateControls writes into the table and hands out the action that
    // InitCommon makes. The first error stops the construction and reaches the caller through err.
    if (*err == OVU_ERRCODE_SUCCESS)
        *err = InitCommon();
    if (*err == OVU_ERRCODE_SUCCESS)
        *err = CreateControls();
}

ConnectionSelectWindow::~ConnectionSelectWindow()
{
    // Both pointers start as null, so this also holds for a window whose construction stopped
    // early.
    delete m_okMsgAction;
    delete m_dialUpMsgDialog;
}

OVU_ERRCODE ConnectionSelectWindow::InitCommon()
{
    const OVU_ERRCODE err = MakeControlTable(kControlCount);
    if (err != OVU_ERRCODE_SUCCESS)
        return err;
    m_okMsgAction = new OKMsgButtonAction();
    return m_okMsgAction ? OVU_ERRCODE_SUCCESS : OVU_ERRCODE_NOMEMORY;
}

OVU_ERRCODE ConnectionSelectWindow::CreateControls()
{
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    // The dialog is given the address of m_okMsgAction, a single pointer serving as an array of
    // one action, so the action must have been made by then.
    m_dialUpMsgDialog = new DialogBoxWindow(&err, const_cast<char *>(kDialUpBlock), &m_okMsgAction);
    if (err != OVU_ERRCODE_SUCCESS)
        return err;

    static const ns_Part kParts[] = {
        {kTitle, "connectionselectwindow.titlestatictext", kStatic},
        {kTypeTitle, "connectionselectwindow.connectiontypestatictext", kStatic},
        {kTransportList, "connectionselectwindow.connectiontypelistbox", kTransports},
        {kDescriptionTitle, "connectionselectwindow.connectiondescriptionstatictext", kStatic},
        {kDescriptionFrame, "connectionselectwindow.connectionframe2", kStatic},
        {kDescription, "connectionselectwindow.connectionframe2.connectiondescriptiontextfield", kTextBox},
        {kOk, "connectionselectwindow.okbutton", kButton},
        {kBack, "connectionselectwindow.backbutton", kButton},
    };
    // Each part goes to the slot named by its index, not by its place in the table: the control
    // numbers have gaps (6 and 8 are not used here), and those slots get nothing from this loop.
    for (const ns_Part &part : kParts) {
        err = MakePart(part, &m_controls[part.index]);
        if (err != OVU_ERRCODE_SUCCESS)
            return err;
    }
    ovu_Ldl::SetupHeirarchyFromRoot(const_cast<char *>(kConnectionBlock));
    if (!ns_Attach(m_controls[kOk], new OKButtonAction()) ||
        !ns_Attach(m_controls[kBack], new CancelButtonAction()) ||
        !ns_Attach(m_controls[kTransportList], new ConnectionListBoxAction()))
        return OVU_ERRCODE_NOMEMORY;
    ns_EnableControl(m_controls[kDescription], false);
    // Called last because it reads the list and writes to OK, the description and its frame, which
    // must all have been made.
    Update();
    return OVU_ERRCODE_SUCCESS;
}

ns_TransportListBox *ConnectionSelectWindow::Transports() const
{
    return dynamic_cast<ns_TransportListBox *>(FindControl(kTransportList));
}

void ConnectionSelectWindow::Update()
{
    NETFunc::Transport *transport = Transports() ? Transports()->Selected() : nullptr;
    ns_EnableControl(m_controls[kOk], transport != nullptr);
    std::string block = kDescriptionBlock;
    // With a transport the text comes from a block such as
    // "connectionselectwindow.connectiondescriptionstrings.winets2"; without one the bare parent
    // block is looked up. A block that yields no string shows as empty text.
    if (transport)
        block += "." + DescriptionKey(transport->GetFileName());
    ns_String text(block.c_str());
    if (ovu_Control *description = m_controls[kDescription])
        description->SetText(text.GetString() ? text.GetString() : "", static_cast<unsigned long>(-1));
    if (ovu_Control *frame = m_controls[kDescriptionFrame])
        frame->ShouldDraw(OVU_DRAWFLAG_UPDATE);
}

OVU_ERRCODE ConnectionSelectWindow::SetParent(ovu_Region *parent)
{
    const OVU_ERRCODE result = ovu_Region::SetParent(parent);
    MakeSureSurfaceIsValid();
    // Runs whether the window is put on a screen or taken off it, so the description and OK match
    // the selection again at each change of parent.
    Update();
    return result;
}

OVU_ERRCODE ConnectionSelectWindow::Idle()
{
    if (!g_netfunc || !g_netshell)
        return OVU_ERRCODE_SUCCESS;
    ++s_pumps;
    // The messages are taken and dropped: this window goes by the library's status, read further
    // down once the queue has been emptied.
    ns_DrainMessages([](NETFunc::Message *) {});
    // The lobby's connection ended under the player (his account logged in
    // elsewhere, the server stopped or the line went): he is told so where
    // the lobby left him.
    const bool takenOver = g_netfunc->TakeTakenOver();
    // Both events are asked for before either is judged, so when they come together the player
    // gets one notice, and the takeover, which explains the lost connection, wins.
    const bool ended = g_netfunc->TakeConnectionEnded();
    if (takenOver || ended) {
        mt7_log(MT7_LOG_INFO, "lobby: the player is told that %s",
                takenOver ? "his account logged in elsewhere" : "the connection to the server ended");
        if (auto *servers = ns_LobbyWindow<ServerSelectWindow>(kServerWindow))
            servers->Tell(takenOver ? kTakenOverBlock : kConnectionEndedBlock);
    }
    // A status other than these two leaves the player on this screen, and the next pass looks
    // again.
    const int status = NETFunc::GetStatus();
    if (status == kStatusReady)
        g_netshell->GotoScreen(kPlayerSelectScreen);
    else if (status == kStatusChooseServer)
        g_netshell->GotoScreen(kServerSelectScreen);
    return OVU_ERRCODE_SUCCESS;
}

// ---- the server window ----------------------------------------------------------------

DialogBoxWindow *ServerSelectWindow::s_needUpdateDialog = nullptr;
// Static because the actions have no members and must reach the dialog without a window. Null
// means that no message is up, so each place that takes the dialog down must also clear the
// pointer.
DialogBoxWindow *ServerSelectWindow::s_messageDialog = nullptr;

void ServerSelectWindow::ServerListBoxAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    auto *window = ns_LobbyWindow<ServerSelectWindow>(kServerWindow);
    if (action != kListSelect || !window)
        return;
    // The first server that arrives is selected while the connection window
    // still drains the library: the server is only set while this window is
    // up, so that the connection window still sees the status that leads
    // here. OK sets the server anyway.
    NETFunc::Server *server = window->SelectedServer();
    ovu_Screen *screen = g_netshell->GetCurrentScreen();
    // The library connects on a thread of its own: the menus go on while a
    // server is slow to answer, or never does.
    if (server && g_netfunc && screen && screen->ScreenId() == kServerSelectScreen)
        g_netfunc->SetServer(server, false);
    // OK follows the selection even when the server was not handed to the library because another
    // screen is up.
    window->Update();
}

void ServerSelectWindow::OKButtonAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    auto *window = ns_LobbyWindow<ServerSelectWindow>(kServerWindow);
    if (action != kButtonReleased || !window || !g_netfunc)
        return;
    const int status = NETFunc::GetStatus();
    NETFunc::Server *server = window->SelectedServer();
    // OK works from either state: a server already set by the click in the list, or none set yet.
    // Any other status means the library is busy elsewhere in the login and the press is ignored.
    if ((status != NF_STATUS_SERVER_CHOSEN && status != NF_STATUS_CHOOSE_SERVER) || !server)
        return;
    // The request is made again even if the list's action already made it. When it is turned down
    // nothing has changed yet, so OK stays usable.
    if (g_netfunc->SetServer(server, false) != NF_OK)
        return;
    // Until the server is chosen (Idle) OK rests, so that it is not pressed
    // twice; the menus go on meanwhile.
    ns_EnableControl(window->FindControl(kOk), false);
    // The flag is raised before the status is read. If the server is already chosen the login goes
    // out within this press and LogInOnceChosen lowers the flag; if not, Idle finds the flag up
    // and does it later.
    window->m_awaitingServer = true;
    window->ShowConnecting(true);
    if (NETFunc::GetStatus() == NF_STATUS_SERVER_CHOSEN)
        window->LogInOnceChosen();
}

void ServerSelectWindow::LogInOnceChosen()
{
    // Lowered first, so that Idle does not run this step a second time for the same press,
    // whichever way it ends below.
    m_awaitingServer = false;
    if (g_netfunc->NeedUpdate()) {
        // An update question ends the wait: the old message and the connecting line go and OK
        // comes back. The dialog is raised only if none is up, and the login then waits for its No
        // button.
        CloseMessage();
        ShowConnecting(false);
        ns_EnableControl(m_controls[kOk], true);
        if (!s_needUpdateDialog)
            s_needUpdateDialog = DialogBoxWindow::PopUp(const_cast<char *>(kNeedUpdateBlock), m_dialogActions);
        return;
    }
    // A login that went out keeps OK disabled and the line up until Idle hears the answer; one
    // that could not be sent gives OK back at once.
    const bool sent = Login() == NF_OK;
    ns_EnableControl(m_controls[kOk], !sent);
    ShowConnecting(sent);
}

void ServerSelectWindow::ShowConnecting(bool on)
{
    ovu_Control *line = m_controls[kConnecting];
    // Does nothing when the line is already as wanted: with on true and the line visible, both
    // sides are true and it returns. Callers may therefore repeat the call freely, and the log
    // records changes only.
    if (!line || on == !line->IsHidden())
        return;
    mt7_log(MT7_LOG_INFO, "lobby: the connecting line is %s", on ? "up" : "down");
    ns_ShowControl(line, on);
}

void ServerSelectWindow::CancelButtonAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    auto *window = ns_LobbyWindow<ServerSelectWindow>(kServerWindow);
    // Cancel rests once the disconnection is accepted. The way back is Idle's: on the disconnected
    // status it enables Cancel again and shows the connection screen.
    if (action == kButtonReleased && window && g_netfunc && g_netfunc->Disconnect() == NF_OK)
        ns_EnableControl(window->FindControl(kCancel), false);
}

void ServerSelectWindow::DialogBoxYesAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    if (action != kButtonReleased || !g_netfunc)
        return;
    setenv(kUpdaterSkipIntro, "true", 1);
    g_netfunc->DoUpdate();
    NetShell::CloseButtonAction().Execute(nullptr, kButtonReleased, 0);
}

void ServerSelectWindow::MessageOKAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    if (action != kButtonReleased || !s_messageDialog)
        return;
    DialogBoxWindow::PopDown(s_messageDialog, nullptr);
    s_messageDialog = nullptr;
}

void ServerSelectWindow::CloseMessage()
{
    if (s_messageDialog)
        DialogBoxWindow::PopDown(s_messageDialog, nullptr);
    s_messageDialog = nullptr;
}

void ServerSelectWindow::Tell(const char *block)
{
    // The box that is up is taken down first, since the pointer holds only one and the older box
    // could no longer be reached through it.
    if (s_messageDialog)
        DialogBoxWindow::PopDown(s_messageDialog, nullptr);
    s_messageDialog = DialogBoxWindow::PopUp(const_cast<char *>(block), &m_messageAction);
}

// The slowed login's notice says what the failed logins slowed, as the
// server named it (this account, this address, or the account from this
// address; the notice's own text when it did not say), and ends with the
// wait the server gave. A wrong password that made the next try wait is
// told first as the refusal's notice tells it.
void ServerSelectWindow::TellWait(uint32_t seconds, uint8_t slowed, bool wrong)
{
    // The box must be up before its text can be changed, as the text is written into the dialog's
    // own description control.
    Tell(kLoginSlowedBlock);
    ovu_Control *notice = s_messageDialog ? s_messageDialog->FindControl(DialogBoxWindow::kDescription) : nullptr;
    if (!notice || !notice->GetText())
        return;
    std::string what = notice->GetText();
    // A value past the table's end, or 0 with its null entry, keeps the notice's own text. The
    // bound must be tested before the entry is read, as the value comes from the server.
    if (slowed < sizeof kSlowedBlocks / sizeof kSlowedBlocks[0] && kSlowedBlocks[slowed]) {
        const ns_String said(kSlowedBlocks[slowed]);
        if (said.GetString())
            what = said.GetString();
    }
    if (wrong) {
        const ns_String refused(kLoginRefusedNotice);
        if (refused.GetString())
            what = std::string(refused.GetString()) + " " + what;
    }
    // With 30 seconds and a wrong password the result is the refusal's text, a space, the slowed
    // text and " 30 s."; without a wrong password the first part is left out.
    const std::string text = what + " " + std::to_string(seconds) + " s.";
    notice->SetText(text.c_str(), static_cast<unsigned long>(text.size()));
}

void ServerSelectWindow::DialogBoxNoAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    if (action != kButtonReleased)
        return;
    // Clearing the pointer lets LogInOnceChosen ask the question again after a later OK.
    if (s_needUpdateDialog) {
        DialogBoxWindow::PopDown(s_needUpdateDialog, nullptr);
        s_needUpdateDialog = nullptr;
    }
    if (auto *window = ns_LobbyWindow<ServerSelectWindow>(kServerWindow))
        window->Login();
}

ServerSelectWindow::ServerSelectWindow(OVU_ERRCODE *err)
    : ns_Window(err, ovu_UniqueId(), const_cast<char *>(kServerBlock), 0, kLobbyWindowType)
{
    if (*err == OVU_ERRCODE_SUCCESS)
        *err = InitCommon();
    if (*err == OVU_ERRCODE_SUCCESS)
        *err = CreateControls();
}

ServerSelectWindow::~ServerSelectWindow()
{
    delete m_dialogActions[0];
    delete m_dialogActions[1];
    delete m_messageAction;
    // A message still up goes with the screens that hold it.
    s_messageDialog = nullptr;
}

OVU_ERRCODE ServerSelectWindow::InitCommon()
{
    const OVU_ERRCODE err = MakeControlTable(kControlCount);
    if (err != OVU_ERRCODE_SUCCESS)
        return err;
    // The order matters to whoever receives the array: the Yes action is first and the No action
    // second.
    m_dialogActions[0] = new DialogBoxYesAction();
    m_dialogActions[1] = new DialogBoxNoAction();
    m_messageAction = new MessageOKAction();
    return m_dialogActions[0] && m_dialogActions[1] && m_messageAction ? OVU_ERRCODE_SUCCESS : OVU_ERRCODE_NOMEMORY;
}

OVU_ERRCODE ServerSelectWindow::CreateControls()
{
    static const ns_Part kParts[] = {
        {kTitle, "serverselectwindow.titlestatictext", kStatic},
        {kServerList, "serverselectwindow.selectserverlistbox", kServers},
        {kConnecting, "serverselectwindow.connectingstatictext", kStatic},
        {kOk, "serverselectwindow.okbutton", kButton},
        {kCancel, "serverselectwindow.cancelbutton", kButton},
        {kUserTitle, "serverselectwindow.usernamestatictext", kStatic},
        {kUser, "serverselectwindow.usernametextfield", kField},
        {kPasswordTitle, "serverselectwindow.passwordstatictext", kStatic},
        {kPassword, "serverselectwindow.passwordtextfield", kField},
    };
    for (const ns_Part &part : kParts) {
        const OVU_ERRCODE err = MakePart(part, &m_controls[part.index]);
        if (err != OVU_ERRCODE_SUCCESS)
            return err;
    }
    ovu_Ldl::SetupHeirarchyFromRoot(const_cast<char *>(kServerBlock));
    if (!ns_Attach(m_controls[kOk], new OKButtonAction()) ||
        !ns_Attach(m_controls[kCancel], new CancelButtonAction()) ||
        !ns_Attach(m_controls[kServerList], new ServerListBoxAction()))
        return OVU_ERRCODE_NOMEMORY;
    // The line starts hidden; from here on ShowConnecting changes it.
    ns_ShowControl(m_controls[kConnecting], false);
    Update();
    return OVU_ERRCODE_SUCCESS;
}

ns_ServerListBox *ServerSelectWindow::Servers() const
{
    return dynamic_cast<ns_ServerListBox *>(FindControl(kServerList));
}

NETFunc::Server *ServerSelectWindow::SelectedServer() const
{
    return Servers() ? ns_ServerListBox::ObjectOf(Servers()->GetSelectedItem()) : nullptr;
}

// In milliseconds, so ten seconds. It is read at each check, and a change takes effect on the next
// pass.
int ServerSelectWindow::RefreshMs = 10000;

// The servers arrive as list messages: the first that answered is chosen
// as a player's choice would be. Once a server is chosen the list keeps a
// choice (a click on it does not drop it); an emptied list lets the next
// servers arrive unchosen.
void ServerSelectWindow::ChooseAnAnsweringServer()
{
    ns_ServerListBox *servers = Servers();
    if (!servers)
        return;
    // The loop ends as soon as a row is selected, so it leaves an existing choice alone. A ping of
    // 0 stands for no answer yet: with pings 0, 0 and 45 the third row is chosen.
    for (long row = 0; !servers->GetSelectedItem() && row < servers->NumItems(); ++row) {
        NETFunc::Server *server = ns_ServerListBox::ObjectOf(servers->GetItemByIndex(row));
        if (server && server->GetPing() != 0)
            servers->SelectItem(row);
    }
    // Set on each pass from what is selected now, so the forced choice comes and goes with the
    // selection itself.
    servers->SetForceSelect(servers->GetSelectedItem() ? 1 : 0);
}

OVU_ERRCODE ServerSelectWindow::SetParent(ovu_Region *parent)
{
    // A null parent means the window is being taken off its screen; the choice is let go before
    // the base class detaches it.
    if (!parent && Servers())
        Servers()->SetForceSelect(0);
    return ns_Window::SetParent(parent);
}

void ServerSelectWindow::RefreshServers()
{
    ovu_Screen *screen = g_netshell->GetCurrentScreen();
    const auto now = std::chrono::steady_clock::now();
    // Measured on the steady clock, so a change of the system time neither hurries nor delays it.
    // With 10000 ms, a pass 9999 ms after the last request does nothing. Time spent on other
    // screens counts too, so a return after a longer absence asks at once.
    if (!screen || screen->ScreenId() != kServerSelectScreen ||
        now - m_lastRefresh < std::chrono::milliseconds(RefreshMs))
        return;
    m_lastRefresh = now;
    g_netfunc->RefreshServers();
}

void ServerSelectWindow::Update()
{
    ns_EnableControl(m_controls[kOk], SelectedServer() != nullptr);
}

int ServerSelectWindow::Login()
{
    auto *user = dynamic_cast<mt7_TextField *>(FindControl(kUser));
    auto *password = dynamic_cast<mt7_TextField *>(FindControl(kPassword));
    // A missing library or field counts as a refusal, so callers need to compare with NF_OK only.
    // NF_OK itself means that the login was sent; whether the player is in comes later as a
    // message to Idle.
    if (!g_netfunc || !user || !password)
        return NF_REFUSED;
    return g_netfunc->Login(user->GetRealText(), password->GetRealText());
}

OVU_ERRCODE ServerSelectWindow::Idle()
{
    if (!g_netfunc || !g_netshell)
        return OVU_ERRCODE_SUCCESS;
    // One pass may drain several messages, so each flag keeps its true value once set, and the
    // decisions are made after the queue is empty.
    bool loggedIn = false, refused = false, full = false, unreachable = false;
    ns_DrainMessages([&](NETFunc::Message *message) {
        loggedIn = loggedIn || message->GetCode() == NF_MSG_LOGGED_IN;
        refused = refused || message->GetCode() == NF_MSG_LOGIN_FAILED;
        full = full || message->GetCode() == NF_MSG_SERVER_FULL;
        unreachable = unreachable || message->GetCode() == NF_MSG_SERVER_UNREACHABLE;
    });
    // The player hears why he is not in: the server is full, or his login
    // was refused (a wrong name or password, or too many of them).
    const uint32_t wait = refused && !full ? g_netfunc->LoginWaitSeconds() : 0;
    if (wait > 0) {
        const bool wrong = g_netfunc->LoginWasWrong();
        mt7_log(MT7_LOG_INFO, "lobby: the player is told %s %u s",
                wrong ? "his login was refused and his next must wait" : "his login must wait",
                static_cast<unsigned>(wait));
        TellWait(wait, g_netfunc->LoginSlowedBy(), wrong);
    } else if (full || refused) {
        mt7_log(MT7_LOG_INFO, "lobby: the player is told %s", full ? "the server is full" : "his login was refused");
        Tell(full ? kServerFullBlock : kLoginRefusedBlock);
    }
    // Comes after the draining, as the messages bring the servers and their answers into the list.
    ChooseAnAnsweringServer();
    RefreshServers();
    // The server OK waits for is chosen: on with the login. One that does
    // not answer, or is full, ends OK as a refusal of the server would: the
    // player may choose again.
    if (m_awaitingServer && NETFunc::GetStatus() == NF_STATUS_SERVER_CHOSEN) {
        LogInOnceChosen();
    } else if (m_awaitingServer && (unreachable || full)) {
        mt7_log(MT7_LOG_INFO, "lobby: the chosen server %s", full ? "is full" : "did not answer");
        // A full server has had its notice above, so only a silent one is told here; a second Tell
        // would replace the first box.
        if (unreachable && !full)
            Tell(kServerSilentBlock);
        m_awaitingServer = false;
        ns_EnableControl(m_controls[kOk], SelectedServer() != nullptr);
    }
    // A refused login ends the request the OK button started, as does a
    // server that the login had to connect to again and that did not
    // answer, or was full: it may be tried again.
    if (refused || unreachable || full) {
        ns_EnableControl(m_controls[kOk], SelectedServer() != nullptr);
        ShowConnecting(false);
    }
    // Either end of the visit puts the window back to rest before the screen changes, so that no
    // message, connecting line or pending OK is left for the next one. If both hold, the login
    // decides and the player goes on to player selection.
    if (loggedIn || NETFunc::GetStatus() == NetShell::kStatusDisconnected) {
        CloseMessage();
        ShowConnecting(false);
        m_awaitingServer = false;
        ns_EnableControl(m_controls[kOk], true);
        ns_EnableControl(m_controls[kCancel], true);
        g_netshell->GotoScreen(loggedIn ? kPlayerSelectScreen : kConnectionScreen);
    }
    return OVU_ERRCODE_SUCCESS;
}
