// The first two lobby windows: the transport list and its description, the
// dial-up message box, the server list fed by the library's list messages,
// and the login against our server on 127.0.0.1 (its core in-process).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "common/core/ovu_screen.h"
#include "common/core/ovu_ui.h"
#include "common/widgets/ovu_textbox.h"
#include "host/net/netfunc.h"
#include "shell/netshell/connectionselectwindow.h"
#include "shell/netshell/file_lists.h"
#include "shell/netshell/lobby_globals.h"
#include "shell/netshell/netshell.h"
#include "shell/netshell/player_windows.h"
#include "shell/screens/mt7_multicolorbutton.h"
#include "shell/screens/mt7_textfield.h"
#include "tests/shell/netshell/lobby_fixture.h"
#include "tests/shell/pref_session.h"
#include "tests/shell/widget_fixture.h"
#include "tests/support/lobby_layout.h"
#include "tests/support/log_capture.h"
#include "tests/support/net_raw_client.h"
#include "tests/support/net_session.h"
#include "tests/support/silent_server.h"

namespace {

const std::vector<std::pair<std::string, std::string>> kPilot = {{"pilot", "right-pw"}};

TEST(ConnectionDescriptionKey, FileNamesGiveTheirBaseOrTheMappedKey)
{
    struct Case {
        const char *file;
        const char *key;
    };
    const Case kCases[] = {
        {"udpwan.dll", "winets2"},       {"drivers/wudplan.dll", "wudplan"}, {"a/b/udplanwan.x.y", "wudplan"},
        {"winets2.dll", "winets2"},      {"ipx.dll", "ipx"},                  {"serial", "serial"},
        {"dir.d/modem", "modem"},         {"", ""},                            {nullptr, ""},
    };
    for (const Case &c : kCases)
        EXPECT_EQ(ConnectionSelectWindow::DescriptionKey(c.file), c.key) << (c.file ? c.file : "null");
}

TEST(ServerSetting, EntriesOfAddressAndPortOthersLeftOut)
{
    std::vector<NETFunc::Server> servers =
        NETFunc::ParseServers("127.0.0.1:4000,,bad,host:0,x:70000,:5,localhost:65535,y:12z");
    ASSERT_EQ(servers.size(), 2u);
    EXPECT_STREQ(servers[0].GetName(), "127.0.0.1");
    EXPECT_EQ(servers[0].GetPort(), 4000);
    EXPECT_STREQ(servers[1].GetName(), "localhost");
    EXPECT_EQ(servers[1].GetPort(), 65535);
    EXPECT_TRUE(NETFunc::ParseServers(nullptr).empty());
    // Servers are told apart by address and port: a list keeps one row
    // each, also for two machines that serve on one port.
    const NETFunc::Server here("10.0.0.1", 4000), there("10.0.0.2", 4000), other("10.0.0.1", 4001),
        again("10.0.0.1", 4000);
    EXPECT_FALSE(here.Equals(&there));
    EXPECT_FALSE(here.Equals(&other));
    EXPECT_TRUE(here.Equals(&again));

    // The record of the list messages, and one cut short.
    NetFrame f = Frame_Lobby(NF_MSG_SERVERS_STORE);
    servers[0].Write(f);
    NETFunc::Server back("x", 1);
    ASSERT_TRUE(back.Read(f.body, f.size));
    EXPECT_STREQ(back.GetName(), "127.0.0.1");
    EXPECT_EQ(back.GetPort(), 4000);
    EXPECT_TRUE(back.Equals(&servers[0]));
    NETFunc::Server kept("kept", 9);
    for (int size = 0; size < f.size; ++size)
        EXPECT_FALSE(kept.Read(f.body, size)) << size;
    EXPECT_STREQ(kept.GetName(), "kept");
}

class ConnectionWindows : public ShellWidgetFixture {
protected:
    // The lobby reads and writes its saved lists here.
    Pref_Session fixturePrefs;
    void SetUp() override
    {
        StartWidgets(kLobbyBlocks);
        ASSERT_NO_FATAL_FAILURE(PrepareLibrary());
        ASSERT_EQ(NetShell::Initialize(), OVU_ERRCODE_SUCCESS);
        ASSERT_EQ(NetShell::Enter(0), OVU_ERRCODE_SUCCESS);
        first = dynamic_cast<ConnectionSelectWindow *>(g_netshell->FindWindow(0));
        second = dynamic_cast<ServerSelectWindow *>(g_netshell->FindWindow(1));
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
    }
    // The library the lobby is built on; ours by default.
    virtual void PrepareLibrary() {}
    void TearDown() override
    {
        delete g_netshell;
        g_netshell = nullptr;
        NetShell::DestroyNETFunc();
        g_create_netshell = false;
        ShellWidgetFixture::TearDown();
    }
    unsigned long Screen() const
    {
        ovu_Screen *s = g_netshell->GetCurrentScreen();
        return s ? s->ScreenId() : 1000;
    }
    bool Showing(ns_Window *w) { return w && ui->GetChild(w->Id()) == w; }
    void Press(ns_Window *w, unsigned long index)
    {
        ovu_Control *c = w->FindControl(index);
        ASSERT_NE(c, nullptr);
        ASSERT_NE(c->GetAction(), nullptr);
        c->GetAction()->Execute(c, 3, 0);
    }
    // UI passes until `done`, within a deadline (the server answers from
    // its own thread).
    template <class F>
    bool PassUntil(F done, int seconds = 10)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            ui->Idle(nullptr);
            ui->HandleActions();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    std::string Description()
    {
        auto *box = dynamic_cast<ovu_TextBox *>(first->FindControl(ConnectionSelectWindow::kDescription));
        ovu_Item *line = box ? box->GetItemByIndex(0) : nullptr;
        return line && line->GetText() ? line->GetText() : "";
    }
    void SelectTransport(NETFunc::TransportKind kind)
    {
        ns_TransportListBox *list = first->Transports();
        for (long row = 0; row < list->NumItems(); ++row)
            if (ns_TransportListBox::ObjectOf(list->GetItemByIndex(row))->GetKind() == kind)
                list->SelectItem(row);
    }
    // Offers our server alone and has it chosen from the server window.
    bool Choose(const Net_Test_Server &server)
    {
        g_netfunc->Servers() = {NETFunc::Server("127.0.0.1", server.Port())};
        Press(first, ConnectionSelectWindow::kOk);
        return PassUntil([&] { return NETFunc::GetStatus() == NF_STATUS_SERVER_CHOSEN; });
    }
    void Type(unsigned long index, const char *text)
    {
        auto *field = dynamic_cast<mt7_TextField *>(second->FindControl(index));
        ASSERT_NE(field, nullptr);
        field->SetText(text, static_cast<unsigned long>(-1));
    }

    ConnectionSelectWindow *first = nullptr;
    ServerSelectWindow *second = nullptr;
};

// A library that lists, besides the Internet, kinds this system does not
// carry: the window lists whatever kinds it is given.
class ConnectionWindowsOfAnotherLibrary : public ConnectionWindows {
protected:
    void PrepareLibrary() override
    {
        ASSERT_EQ(NetShell::CreateNETFunc(), OVU_ERRCODE_SUCCESS);
        g_netfunc->Transports() = {NETFunc::Transport(NETFunc::Internet), NETFunc::Transport(NETFunc::IPX),
                                   NETFunc::Transport(NETFunc::Modem), NETFunc::Transport(NETFunc::NullModem)};
    }
};

TEST_F(ConnectionWindows, OnlyTheInternetIsOfferedTheOneConnectionThatWorks)
{
    ns_TransportListBox *list = first->Transports();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->NumItems(), 1);
    EXPECT_EQ(list->GetSelectedItemIndex(), 0);
    EXPECT_EQ(list->Selected()->GetKind(), NETFunc::Internet);
    EXPECT_EQ(Description(), "Our servers");
    EXPECT_FALSE(first->FindControl(ConnectionSelectWindow::kOk)->IsDisabled());
    // What it offers works: OK leads on, no dial-up box.
    Press(first, ConnectionSelectWindow::kOk);
    EXPECT_EQ(NETFunc::GetStatus(), NF_STATUS_CHOOSE_SERVER);
    EXPECT_FALSE(Showing(first->DialUpMessage()));
}

TEST_F(ConnectionWindowsOfAnotherLibrary, TransportsListedOneSelectedWithItsDescription)
{
    ns_TransportListBox *list = first->Transports();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->NumItems(), 4);
    EXPECT_EQ(list->GetSelectedItemIndex(), 0);
    EXPECT_EQ(list->Selected()->GetKind(), NETFunc::Internet);
    EXPECT_EQ(list->m_items.size(), 4u);
    EXPECT_FALSE(first->FindControl(ConnectionSelectWindow::kOk)->IsDisabled());
    EXPECT_TRUE(first->FindControl(ConnectionSelectWindow::kDescription)->IsDisabled());
    EXPECT_EQ(Description(), "Our servers");

    SelectTransport(NETFunc::IPX);
    EXPECT_EQ(Description(), "Old network");
    // No block for the modem's key: an empty description.
    SelectTransport(NETFunc::Modem);
    EXPECT_EQ(Description(), "");
    EXPECT_FALSE(first->FindControl(ConnectionSelectWindow::kOk)->IsDisabled());
}

TEST_F(ConnectionWindows, ALibraryWithoutTransportsLeavesOKDisabledAndTheGeneralText)
{
    g_netfunc->Transports().clear();
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    ConnectionSelectWindow bare(&err);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(bare.Transports()->NumItems(), 0);
    EXPECT_TRUE(bare.FindControl(ConnectionSelectWindow::kOk)->IsDisabled());
    auto *box = dynamic_cast<ovu_TextBox *>(bare.FindControl(ConnectionSelectWindow::kDescription));
    ASSERT_NE(box->GetItemByIndex(0), nullptr);
    EXPECT_STREQ(box->GetItemByIndex(0)->GetText(), "Pick one");
}

TEST_F(ConnectionWindowsOfAnotherLibrary, ATransportThatCannotBeUsedShowsTheDialUpBoxWhichLeaves)
{
    SelectTransport(NETFunc::IPX);
    Press(first, ConnectionSelectWindow::kOk);
    ASSERT_NE(first->DialUpMessage(), nullptr);
    EXPECT_TRUE(Showing(first->DialUpMessage()));
    EXPECT_EQ(NETFunc::GetStatus(), NetShell::kStatusDisconnected);
    ui->Idle(nullptr);
    EXPECT_EQ(Screen(), 0u);   // status 8: the window stays

    ovu_Control *button = first->DialUpMessage()->Button(0);
    ASSERT_NE(button, nullptr);
    button->GetAction()->Execute(button, 3, 0);
    EXPECT_FALSE(Showing(first->DialUpMessage()));
    EXPECT_FALSE(Showing(first));
    EXPECT_EQ(g_netshell->GetCurrentScreen(), nullptr);
}

TEST_F(ConnectionWindowsOfAnotherLibrary, ADoubleClickOnATransportActsAsOK)
{
    ns_TransportListBox *list = first->Transports();
    ovu_Action *action = list->GetAction();
    ASSERT_NE(action, nullptr);
    action->Execute(list, 2, 1);   // row 1: IPX
    EXPECT_EQ(list->GetSelectedItemIndex(), 1);
    EXPECT_TRUE(Showing(first->DialUpMessage()));
}

TEST_F(ConnectionWindows, OKSetsTheTransportAndTheStatusLeadsToTheServers)
{
    g_netfunc->Servers() = {NETFunc::Server("127.0.0.1", 4000), NETFunc::Server("127.0.0.1", 4001)};
    Press(first, ConnectionSelectWindow::kOk);
    EXPECT_EQ(NETFunc::GetStatus(), NF_STATUS_CHOOSE_SERVER);
    EXPECT_EQ(Screen(), 0u);   // the button only asks
    ui->Idle(nullptr);
    EXPECT_EQ(Screen(), 1u);
    EXPECT_TRUE(Showing(second));
    // The servers are asked for their status on a thread of the library's:
    // the menus go on meanwhile (neither server answers, each takes a
    // second), and the list comes when the asking is done.
    ns_ServerListBox *servers = second->Servers();
    EXPECT_EQ(servers->NumItems(), 0);
    ASSERT_TRUE(PassUntil([&] { return servers->NumItems() == 2; }));
    // Neither answered: each is marked so and told apart from the other by
    // its port, and none is chosen for the player; OK waits for his choice.
    EXPECT_EQ(Row_Cells(servers, 0), (std::vector<std::string>{"127.0.0.1:4000", "silent", "n/a"}));
    EXPECT_EQ(Row_Cells(servers, 1), (std::vector<std::string>{"127.0.0.1:4001", "silent", "n/a"}));
    EXPECT_EQ(second->SelectedServer(), nullptr);
    EXPECT_TRUE(second->FindControl(ServerSelectWindow::kOk)->IsDisabled());
}

// A silent server listed first and a live one on the same address: the
// rows show their ports, the silent one is marked, the live one is chosen,
// and its count follows the players who log in.
TEST_F(ConnectionWindows, TheServerListChoosesOneThatAnswersAndKeepsItsCountFresh)
{
    Silent_Server silent;
    ASSERT_NE(silent.Port, 0);
    auto users = kPilot;
    users.emplace_back("holder", "holder-pw");
    Net_Test_Server server(users);
    ASSERT_TRUE(server.Started);
    g_netfunc->Servers() = {NETFunc::Server("127.0.0.1", silent.Port), NETFunc::Server("127.0.0.1", server.Port())};
    Press(first, ConnectionSelectWindow::kOk);
    ns_ServerListBox *servers = second->Servers();
    ASSERT_TRUE(PassUntil([&] { return Screen() == 1u && servers->NumItems() == 2 && second->SelectedServer(); }));
    const std::string at = "127.0.0.1:";
    EXPECT_EQ(Row_Cells(servers, 0), (std::vector<std::string>{at + std::to_string(silent.Port), "silent", "n/a"}));
    std::vector<std::string> live = Row_Cells(servers, 1);
    ASSERT_EQ(live.size(), 3u);
    EXPECT_EQ(live[0], at + std::to_string(server.Port()));
    EXPECT_EQ(live[1], "0");
    EXPECT_NE(live[2], "n/a");
    EXPECT_EQ(second->SelectedServer()->GetPort(), server.Port());
    EXPECT_FALSE(second->FindControl(ServerSelectWindow::kOk)->IsDisabled());

    // A player logs in there while the list is up: the list asks again and
    // shows him, the choice kept.
    Raw_Client holder(server.Port());
    ASSERT_TRUE(holder.Login("holder", "holder-pw"));
    const int refresh = ServerSelectWindow::RefreshMs;
    ServerSelectWindow::RefreshMs = 0;
    EXPECT_TRUE(PassUntil([&] { return Row_Cells(servers, 1).size() == 3 && Row_Cells(servers, 1)[1] == "1"; }));
    ServerSelectWindow::RefreshMs = refresh;
    ASSERT_NE(second->SelectedServer(), nullptr);
    EXPECT_EQ(second->SelectedServer()->GetPort(), server.Port());
}

TEST_F(ConnectionWindows, OKOnTheServersDoesNothingUnlessAServerMayBeChosen)
{
    // Status 8: no request.
    Press(second, ServerSelectWindow::kOk);
    EXPECT_EQ(NETFunc::GetStatus(), NetShell::kStatusDisconnected);
    EXPECT_EQ(ServerSelectWindow::NeedUpdateDialog(), nullptr);
    // Back on the server window while disconnected: the connection window.
    g_netshell->GotoScreen(1);
    ui->Idle(nullptr);
    EXPECT_EQ(Screen(), 0u);
}

TEST_F(ConnectionWindows, LoginOnOurServerLeadsToPlayerSelection)
{
    Net_Test_Server server(kPilot);
    ASSERT_TRUE(server.Started);
    g_netfunc->Servers() = {NETFunc::Server("127.0.0.1", server.Port())};
    Press(first, ConnectionSelectWindow::kOk);
    ASSERT_TRUE(PassUntil([&] { return Screen() == 1u && second->SelectedServer(); }))
        << Screen() << " " << second->Servers()->NumItems() << " " << NETFunc::GetStatus();
    // The server came selected while its window is up, which sets it: the
    // library connects to it while the window goes on.
    EXPECT_TRUE(PassUntil([&] { return NETFunc::GetStatus() == NF_STATUS_SERVER_CHOSEN; }));

    // A wrong password: refused, the player is told so, and OK may be
    // pressed again.
    Log_Capture log;
    Type(ServerSelectWindow::kUser, "pilot");
    Type(ServerSelectWindow::kPassword, "wrong-pw");
    Press(second, ServerSelectWindow::kOk);
    EXPECT_TRUE(second->FindControl(ServerSelectWindow::kOk)->IsDisabled());
    ASSERT_TRUE(PassUntil([&] { return !second->FindControl(ServerSelectWindow::kOk)->IsDisabled(); }));
    EXPECT_EQ(Screen(), 1u);
    EXPECT_TRUE(Showing(ServerSelectWindow::MessageDialog()));
    EXPECT_TRUE(log.Contains("the player is told his login was refused"));
    ovu_Control *ok = ServerSelectWindow::MessageDialog()->Button(0);
    ASSERT_NE(ok, nullptr);
    ok->GetAction()->Execute(ok, 3, 0);
    EXPECT_EQ(ServerSelectWindow::MessageDialog(), nullptr);

    Type(ServerSelectWindow::kPassword, "right-pw");
    Press(second, ServerSelectWindow::kOk);
    ASSERT_TRUE(PassUntil([&] { return Screen() == 2u; }));
    EXPECT_EQ(NETFunc::GetStatus(), NF_STATUS_LOGGED_IN);
    EXPECT_FALSE(second->FindControl(ServerSelectWindow::kOk)->IsDisabled());
    EXPECT_FALSE(second->FindControl(ServerSelectWindow::kCancel)->IsDisabled());
}

// A right password tried while his own failed logins slow his account from
// his address is told so, with the wait, not taken for a wrong one.
TEST_F(ConnectionWindows, ARightPasswordWhileSlowedIsToldTheWait)
{
    NetServer::Settings settings;
    settings.guessFreeTries = 0;
    settings.guessDelayMs = 60000;
    Net_Test_Server server(kPilot, settings);
    ASSERT_TRUE(server.Started);
    ASSERT_TRUE(Choose(server));
    Log_Capture log;
    Type(ServerSelectWindow::kUser, "pilot");
    // The first failure starts the wait; then the right password is told it.
    for (const char *password : {"wrong-pw", "right-pw"}) {
        SCOPED_TRACE(password);
        Type(ServerSelectWindow::kPassword, password);
        Press(second, ServerSelectWindow::kOk);
        const char *told = password[0] == 'r' ? "his login must wait" : "his login was refused";
        ASSERT_TRUE(PassUntil([&] { return log.Contains(told); }));
        ASSERT_NE(ServerSelectWindow::MessageDialog(), nullptr);
        ovu_Control *notice = ServerSelectWindow::MessageDialog()->FindControl(DialogBoxWindow::kDescription);
        if (password[0] == 'r') {
            ASSERT_NE(notice, nullptr);
            EXPECT_STREQ(notice->GetText(), "Yours from here. 60 s.");
        }
        ovu_Control *ok = ServerSelectWindow::MessageDialog()->Button(0);
        ASSERT_NE(ok, nullptr);
        ok->GetAction()->Execute(ok, 3, 0);
        ui->HandleActions();
    }
    EXPECT_TRUE(log.Contains("his login must wait 60 s"));
    EXPECT_EQ(Screen(), 1u);
}

// A player who takes his time between tries still hears of the wait his
// wrong passwords start: the refusal that makes the next try wait says how
// long, after the three free ones; a try within the wait is told it was not
// checked; once the wait is over the right password gets in.
TEST_F(ConnectionWindows, AWrongPasswordThatSlowsTheNextTryIsToldItsWait)
{
    std::atomic<int64_t> clockMs{1000000};
    NetServer::Settings settings;
    settings.clock = [&] { return clockMs.load(); };
    settings.loginAttempts = 100;   // one connection throughout
    Net_Test_Server server(kPilot, settings);
    ASSERT_TRUE(server.Started);
    ASSERT_TRUE(Choose(server));
    Type(ServerSelectWindow::kUser, "pilot");
    struct Try {
        const char *password;
        int64_t afterMs;   // the player's pause before it, on the server's clock
        const char *told;
    };
    const Try kTries[] = {
        {"wrong-pw", 0, "Wrong."},
        {"wrong-pw", 0, "Wrong."},
        {"wrong-pw", 0, "Wrong."},
        {"wrong-pw", 0, "Wrong. Yours from here. 1 s."},
        {"wrong-pw", 1500, "Wrong. Yours from here. 2 s."},
        {"right-pw", 0, "Yours from here. 2 s."},
        {"wrong-pw", 2500, "Wrong. Yours from here. 4 s."},
    };
    for (const Try &t : kTries) {
        SCOPED_TRACE(t.told);
        clockMs += t.afterMs;
        Log_Capture log;
        Type(ServerSelectWindow::kPassword, t.password);
        Press(second, ServerSelectWindow::kOk);
        ASSERT_TRUE(PassUntil([&] { return log.Contains("the player is told"); }));
        ASSERT_NE(ServerSelectWindow::MessageDialog(), nullptr);
        ovu_Control *notice = ServerSelectWindow::MessageDialog()->FindControl(DialogBoxWindow::kDescription);
        ASSERT_NE(notice, nullptr);
        EXPECT_STREQ(notice->GetText(), t.told);
        ovu_Control *ok = ServerSelectWindow::MessageDialog()->Button(0);
        ASSERT_NE(ok, nullptr);
        ok->GetAction()->Execute(ok, 3, 0);
        ui->HandleActions();
        ASSERT_EQ(Screen(), 1u);
    }
    clockMs += 4000;
    Type(ServerSelectWindow::kPassword, "right-pw");
    Press(second, ServerSelectWindow::kOk);
    EXPECT_TRUE(PassUntil([&] { return Screen() == 2u; }));
}

// A login slowed by the failed logins of others is told what they slowed,
// as the server named it (not his account for his address's guesses):
// every login from his address (another account guessed at from it), or his
// account (guessed at from another address). His own wrong passwords slow
// his account from his address (ARightPasswordWhileSlowedIsToldTheWait).
struct Slowed_Case {
    const char *what;
    const char *guessFrom;
    const char *guessAt;
    int pairFree, addressFree, accountFree;
    const char *told;
};

class SlowedLogins : public ConnectionWindows, public testing::WithParamInterface<Slowed_Case> {};

TEST_P(SlowedLogins, AreToldWhatTheFailedLoginsSlowed)
{
    const Slowed_Case &c = GetParam();
    NetServer::Settings settings;
    settings.guessFreeTries = c.pairFree;
    settings.guessAddressFreeTries = c.addressFree;
    settings.guessAccountFreeTries = c.accountFree;
    settings.guessDelayMs = 60000;
    Net_Test_Server server(kPilot, settings);
    ASSERT_TRUE(server.Started);
    ASSERT_TRUE(Choose(server));
    {
        Raw_Client guesser(server.Port(), c.guessFrom);
        ASSERT_TRUE(guesser.Connected);
        NetFrame challenge;
        ASSERT_EQ(guesser.Hello(c.guessAt, challenge), NF_MSG_LOGIN_CHALLENGE);
        ASSERT_EQ(guesser.Proof(c.guessAt, "guess", challenge), NF_MSG_LOGIN_FAILED);
    }
    Log_Capture log;
    Type(ServerSelectWindow::kUser, "pilot");
    Type(ServerSelectWindow::kPassword, "right-pw");
    Press(second, ServerSelectWindow::kOk);
    ASSERT_TRUE(PassUntil([&] { return log.Contains("his login must wait"); }));
    ASSERT_NE(ServerSelectWindow::MessageDialog(), nullptr);
    ovu_Control *notice = ServerSelectWindow::MessageDialog()->FindControl(DialogBoxWindow::kDescription);
    ASSERT_NE(notice, nullptr);
    EXPECT_STREQ(notice->GetText(), c.told);
    ovu_Control *ok = ServerSelectWindow::MessageDialog()->Button(0);
    ok->GetAction()->Execute(ok, 3, 0);
    ui->HandleActions();
}

INSTANTIATE_TEST_SUITE_P(
    ConnectionWindows, SlowedLogins,
    testing::Values(Slowed_Case{"address", "127.0.0.1", "bob", 3, 0, 10, "This address. 60 s."},
                    Slowed_Case{"account", "127.0.0.2", "pilot", 3, 10, 0, "Your account. 60 s."}),
    [](const testing::TestParamInfo<Slowed_Case> &info) { return std::string(info.param.what); });

// A server that takes nobody more: the player is told, and stays at the
// server window to choose again.
TEST_F(ConnectionWindows, AFullServerIsToldToThePlayer)
{
    NetServer::Settings settings;
    settings.maxClients = 1;
    auto users = kPilot;
    users.emplace_back("holder", "holder-pw");
    Net_Test_Server server(users, settings);
    ASSERT_TRUE(server.Started);
    // A player in: a connection that had not logged in would give way.
    Raw_Client holder(server.Port());
    ASSERT_TRUE(holder.Login("holder", "holder-pw"));
    ASSERT_TRUE(PassUntil([&] { return server.Server.ClientCount() == 1; }));
    Log_Capture log;
    g_netfunc->Servers() = {NETFunc::Server("127.0.0.1", server.Port())};
    Press(first, ConnectionSelectWindow::kOk);
    ASSERT_TRUE(PassUntil([&] { return Screen() == 1u && second->SelectedServer(); }));
    Type(ServerSelectWindow::kUser, "pilot");
    Type(ServerSelectWindow::kPassword, "right-pw");
    Press(second, ServerSelectWindow::kOk);
    ASSERT_TRUE(PassUntil([&] { return log.Contains("the player is told the server is full"); }));
    EXPECT_TRUE(Showing(ServerSelectWindow::MessageDialog()));
    EXPECT_FALSE(log.Contains("his login was refused"));
    EXPECT_EQ(Screen(), 1u);
    EXPECT_EQ(NETFunc::GetStatus(), NF_STATUS_CHOOSE_SERVER);
    ovu_Control *ok = ServerSelectWindow::MessageDialog()->Button(0);
    ASSERT_NE(ok, nullptr);
    ok->GetAction()->Execute(ok, 3, 0);
    EXPECT_EQ(ServerSelectWindow::MessageDialog(), nullptr);
    ui->HandleActions();   // deletes the closed message
}

TEST_F(ConnectionWindows, CancelOnTheServersDisconnectsAndTheConnectionWindowReturns)
{
    Net_Test_Server server(kPilot);
    ASSERT_TRUE(server.Started);
    g_netfunc->Servers() = {NETFunc::Server("127.0.0.1", server.Port())};
    Press(first, ConnectionSelectWindow::kOk);
    ASSERT_TRUE(PassUntil([&] { return Screen() == 1u && second->SelectedServer(); }));
    Press(second, ServerSelectWindow::kCancel);
    ASSERT_TRUE(PassUntil([&] { return Screen() == 0u; }));
    EXPECT_EQ(NETFunc::GetStatus(), NetShell::kStatusDisconnected);
    EXPECT_FALSE(second->FindControl(ServerSelectWindow::kCancel)->IsDisabled());
    EXPECT_TRUE(Showing(first));
}

// Our server running another build: the version is told when the server
// is chosen, so the first OK asks for the update.
TEST_F(ConnectionWindows, AnUpdateNeededAsksOnceNoLogsInYesSetsTheUpdaterFlag)
{
    NetServer server;
    NetServer::Settings settings;
    NetAccount account;
    ASSERT_TRUE(Account_Make("pilot", "right-pw", NET_TEST_ITERATIONS, false, account));
    settings.accounts.push_back(account);
    settings.iterations = NET_TEST_ITERATIONS;
    settings.version = "another build";
    ASSERT_TRUE(server.Start(settings));
    std::thread serving([&] { server.Run(); });
    g_netfunc->Servers() = {NETFunc::Server("127.0.0.1", server.Port())};
    Type(ServerSelectWindow::kUser, "pilot");
    Type(ServerSelectWindow::kPassword, "right-pw");
    auto logIn = [&] {
        Press(first, ConnectionSelectWindow::kOk);
        ASSERT_TRUE(PassUntil([&] { return Screen() == 1u && second->SelectedServer(); }));
        Press(second, ServerSelectWindow::kOk);
    };
    // OK twice: one dialog. No: it goes and the login goes ahead. The
    // question comes once the server is chosen (its build told).
    ASSERT_NO_FATAL_FAILURE(logIn());
    ASSERT_TRUE(PassUntil([&] { return ServerSelectWindow::NeedUpdateDialog() != nullptr; }));
    EXPECT_TRUE(g_netfunc->NeedUpdate());
    EXPECT_NE(NETFunc::GetStatus(), NF_STATUS_LOGGED_IN);
    DialogBoxWindow *dialog = ServerSelectWindow::NeedUpdateDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(Showing(dialog));
    Press(second, ServerSelectWindow::kOk);
    EXPECT_EQ(ServerSelectWindow::NeedUpdateDialog(), dialog);
    ASSERT_EQ(dialog->NumButtons(), 2);
    dialog->Button(1)->GetAction()->Execute(dialog->Button(1), 3, 0);
    EXPECT_EQ(ServerSelectWindow::NeedUpdateDialog(), nullptr);
    ASSERT_TRUE(PassUntil([&] { return Screen() == 2u; }));
    g_netfunc->Quit();
    g_netshell->GotoScreen(0);

    // Yes: the updater is told to skip its introduction.
    unsetenv("szUpdaterSkipIntro");
    ASSERT_NO_FATAL_FAILURE(logIn());
    ASSERT_TRUE(PassUntil([&] { return ServerSelectWindow::NeedUpdateDialog() != nullptr; }));
    dialog = ServerSelectWindow::NeedUpdateDialog();
    dialog->Button(0)->GetAction()->Execute(dialog->Button(0), 3, 0);
    ASSERT_NE(getenv("szUpdaterSkipIntro"), nullptr);
    EXPECT_STREQ(getenv("szUpdaterSkipIntro"), "true");
    unsetenv("szUpdaterSkipIntro");
    dialog->Button(1)->GetAction()->Execute(dialog->Button(1), 3, 0);
    ui->HandleActions();

    server.Stop();
    serving.join();
}

// The server knows the player by his login ("pilot"); he plays under the
// profile he picked ("Ace"). Changes from the launch window go to that
// profile, and back from a game (the profile's name came through the
// transfer block) he finds it again: no profile is made under his login.
TEST_F(ConnectionWindows, ThePickedProfileStaysThePlayersThoughTheServerNamesHimByHisLogin)
{
    Net_Test_Server server(kPilot);
    ASSERT_TRUE(server.Started);
    g_netfunc->Servers() = {NETFunc::Server("127.0.0.1", server.Port())};
    auto *select = dynamic_cast<PlayerSelectWindow *>(g_netshell->FindWindow(2));
    ASSERT_NE(select, nullptr);
    ns_PlayerSetupListBox *profiles = select->Profiles();
    ASSERT_NE(profiles, nullptr);
    ASSERT_EQ(g_netshell->SavedPlayers(), profiles);
    nf_PlayerSetup ace;
    ace.SetName("Ace");
    ace.SetVariantName("Stalker");
    profiles->Store(&ace);
    ASSERT_EQ(profiles->m_items.size(), 1u);
    profiles->SelectItem(0L);

    Press(first, ConnectionSelectWindow::kOk);
    ASSERT_TRUE(PassUntil([&] { return Screen() == 1u && second->SelectedServer(); }));
    Type(ServerSelectWindow::kUser, "pilot");
    Type(ServerSelectWindow::kPassword, "right-pw");
    Press(second, ServerSelectWindow::kOk);
    ASSERT_TRUE(PassUntil([&] { return Screen() == 2u; }));
    Press(select, PlayerSelectWindow::kOk);
    ASSERT_TRUE(
        PassUntil([&] { return NETFunc::GetStatus() == NF_STATUS_READY && g_netfunc->GetPlayer()->GetId() != 0; }));
    ASSERT_STREQ(g_netfunc->GetPlayer()->GetName(), "pilot");
    EXPECT_STREQ(g_netshell->ProfileName(), "Ace");

    Log_Capture log;
    // A change in the launch window: the library fills in its record of him.
    g_playersetup.SetVariantName("Sprinter");
    g_netshell->UpdatePlayerSetup(&g_playersetup);
    g_playersetup.SetVariantName("Raider");
    g_netshell->UpdatePlayerSetup(&g_playersetup);
    ASSERT_EQ(profiles->m_items.size(), 1u);
    EXPECT_STREQ(profiles->m_items.front()->GetName(), "Ace");
    EXPECT_STREQ(profiles->m_items.front()->GetVariantName(), "Raider");

    // Back from a game: a new lobby, told the profile's name.
    g_netshell->PlayAs("");
    g_netshell->PlayAs("Ace");
    nf_PlayerSetup back = g_netshell->PlayerSetupOf(g_netfunc->GetPlayer());
    EXPECT_STREQ(back.GetName(), "Ace");
    EXPECT_STREQ(back.GetVariantName(), "Raider");
    EXPECT_EQ(profiles->m_items.size(), 1u);
    EXPECT_FALSE(log.Contains("lobby: a new profile"));

    // A profile deleted meanwhile: the login's own profile, made once.
    g_netshell->PlayAs("Gone");
    EXPECT_STREQ(g_netshell->PlayerSetupOf(g_netfunc->GetPlayer()).GetName(), "pilot");
    EXPECT_TRUE(log.Contains("lobby: a new profile for pilot"));
    EXPECT_STREQ(g_netshell->ProfileName(), "pilot");
    EXPECT_STREQ(g_netshell->PlayerSetupOf(g_netfunc->GetPlayer()).GetName(), "pilot");
    EXPECT_EQ(profiles->m_items.size(), 2u);
    g_netfunc->Quit();
    g_playersetup = nf_PlayerSetup();
}

}  // namespace
