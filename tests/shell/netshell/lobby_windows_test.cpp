// The lobby window and the lobby change window: a player logs in on our
// server (on 127.0.0.1, its core in-process), makes a profile and enters
// the lobby; another player's game shows with its players and password
// fields; a wrong password gives the chat's error line, the right one the
// launch screen; the other player's profile is asked for and shown read
// only; back leaves for the player selection. Then the window's Idle on
// hand-made messages (entry and end in one pass, setups too long or for
// another player) and the re-keying of the player list.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "common/core/ovu_screen.h"
#include "common/core/ovu_ui.h"
#include "host/net/accounts.h"
#include "host/net/launch_file.h"
#include "host/net/netfunc.h"
#include "shell/netshell/chat_box.h"
#include "shell/netshell/launch_window.h"
#include "shell/netshell/lobby_globals.h"
#include "shell/netshell/lobby_windows.h"
#include "shell/netshell/netshell.h"
#include "shell/netshell/player_windows.h"
#include "shell/screens/mt7_textfield.h"
#include "tests/shell/netshell/lobby_fixture.h"
#include "tests/support/lobby_layout.h"
#include "tests/support/net_session.h"
#include "tests/support/temp_dir.h"

namespace {

const std::vector<std::pair<std::string, std::string>> kLobbyUsers = {{"pilot", "right-pw"}, {"other", "pw2"}};

class LobbyWindows : public LobbyFixture {
protected:
    void SetUp() override
    {
        StartWidgets(kLobbyBlocks);
        server = std::make_unique<Net_Test_Server>(kLobbyUsers);
        ASSERT_TRUE(server->Started);
        // The other players' library objects first: the lobby's is then the
        // library's current one.
        others = std::make_unique<Net_Clients>(1);
        ASSERT_EQ(NetShell::Initialize(), OVU_ERRCODE_SUCCESS);
        ASSERT_EQ(NetShell::Enter(0), OVU_ERRCODE_SUCCESS);
        lobby = dynamic_cast<LobbyWindow *>(g_netshell->FindWindow(6));
        change = dynamic_cast<LobbyChangeWindow *>(g_netshell->FindWindow(7));
        edit = dynamic_cast<PlayerEditWindow *>(g_netshell->FindWindow(3));
        ASSERT_NE(lobby, nullptr);
        ASSERT_NE(change, nullptr);
        ASSERT_NE(edit, nullptr);
    }
    void TearDown() override
    {
        LobbyFixture::TearDown();
        others.reset();
        server.reset();
    }
    // UI passes until `done`, within a deadline; the other players'
    // connections are serviced meanwhile, as their own processes would.
    template <class F>
    bool PassUntil(F done, int seconds = 20)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            ui->Idle(nullptr);
            ui->HandleActions();
            others->Until([] { return true; }, 0);
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // Every line of the lobby's chat box, joined.
    std::string ChatText()
    {
        std::string out;
        ns_ChatBox *chat = lobby->Chat();
        for (long i = 0; chat && i < chat->NumItems(); ++i)
            if (ovu_Item *line = chat->GetItemByIndex(i))
                out += std::string(line->GetText() ? line->GetText() : "") + "\n";
        return out;
    }
    // Through the connection, server and player windows into the lobby,
    // with a new profile of that name.
    void EnterLobbyAs(const char *name)
    {
        LogIn();
        Type(edit, PlayerEditWindow::kName, name);
        Press(edit, PlayerEditWindow::kOk);
        EXPECT_EQ(Screen(), 4u);
        ASSERT_TRUE(PassUntil([&] {
            return !Text(lobby, LobbyWindow::kLobbyName).empty() && !Showing(lobby->JoinLobbyDialog()) &&
                   lobby->Players()->NumItems() >= 1;
        })) << NETFunc::GetStatus() << " '" << Text(lobby, LobbyWindow::kLobbyName) << "' "
            << Showing(lobby->JoinLobbyDialog()) << " " << lobby->Players()->NumItems() << " " << Screen();
    }
    // Through the connection and server windows to the player selection,
    // logged in as "pilot".
    void LogIn()
    {
        g_netfunc->Servers() = {NETFunc::Server("127.0.0.1", server->Port())};
        ns_Window *connection = g_netshell->FindWindow(0);
        ns_Window *servers = g_netshell->FindWindow(1);
        Press(connection, ConnectionSelectWindow::kOk);
        ASSERT_TRUE(PassUntil([&] {
            return Screen() == 1u && dynamic_cast<ServerSelectWindow *>(servers)->SelectedServer();
        }));
        Type(servers, ServerSelectWindow::kUser, "pilot");
        Type(servers, ServerSelectWindow::kPassword, "right-pw");
        Press(servers, ServerSelectWindow::kOk);
        ASSERT_TRUE(PassUntil([&] { return Screen() == 2u && Showing(edit); }));
    }

    std::unique_ptr<Net_Test_Server> server;
    std::unique_ptr<Net_Clients> others;
    LobbyWindow *lobby = nullptr;
    LobbyChangeWindow *change = nullptr;
    PlayerEditWindow *edit = nullptr;
};

TEST_F(LobbyWindows, AProfileEntersTheLobbyJoinsAGameWithItsPasswordAndBackLeaves)
{
    EnterLobbyAs("Ada");
    EXPECT_EQ(NETFunc::GetStatus(), NF_STATUS_READY);
    EXPECT_NE(ChatText().find("In the lobby"), std::string::npos) << ChatText();
    EXPECT_TRUE(lobby->FindControl(LobbyWindow::kPassword)->IsHidden());
    EXPECT_FALSE(lobby->FindControl(LobbyWindow::kPlayersTitle)->IsHidden());

    // The other player opens a game with a password.
    Net_Clients &o = *others;
    ASSERT_TRUE(o.Enter_Lobby(0, server->Port(), "other", "pw2"));
    ASSERT_EQ(o.Others_Pumped(0, [&] { return o[0].Net.Create("Duel of us", "secret", 2, 0, false); }), NF_OK);
    ASSERT_TRUE(PassUntil([&] { return lobby->Games()->NumItems() == 1; }));
    lobby->Games()->SelectItem(0L);
    ASSERT_TRUE(PassUntil([&] { return lobby->Players()->NumItems() == 1; }));
    EXPECT_STREQ(ns_PlayerListBox::ObjectOf(lobby->Players()->GetItemByIndex(0))->GetName(), "other");
    EXPECT_FALSE(lobby->FindControl(LobbyWindow::kPassword)->IsHidden());
    EXPECT_FALSE(lobby->FindControl(LobbyWindow::kGamePlayersTitle)->IsHidden());
    EXPECT_TRUE(lobby->FindControl(LobbyWindow::kPlayersTitle)->IsHidden());
    EXPECT_EQ(Text(lobby, LobbyWindow::kGameName), "Duel of us");

    Type(lobby, LobbyWindow::kPassword, "nope");
    o.Others_Pumped(-1, [&] {
        Press(lobby, LobbyWindow::kJoin);
        return 0;
    });
    EXPECT_EQ(Text(lobby, LobbyWindow::kPassword), "");
    ASSERT_TRUE(PassUntil([&] { return ChatText().find("Wrong password") != std::string::npos; })) << ChatText();
    EXPECT_EQ(Screen(), 4u);
    EXPECT_FALSE(lobby->IsJoinPending());

    // The press comes back with the join on its way (before, it waited for
    // the server's answer in the menus' pass): the lobby stays, passes go
    // on, and its buttons that would leave it rest until the answer.
    Type(lobby, LobbyWindow::kPassword, "secret");
    Press(lobby, LobbyWindow::kJoin);
    EXPECT_TRUE(lobby->IsJoinPending());
    EXPECT_EQ(Screen(), 4u);
    EXPECT_EQ(Text(lobby, LobbyWindow::kPassword), "");
    Press(lobby, LobbyWindow::kCreate);
    EXPECT_EQ(Screen(), 4u);
    ASSERT_TRUE(PassUntil([&] { return Screen() == 9u; }));
    EXPECT_FALSE(lobby->IsJoinPending());
    EXPECT_TRUE(NETFunc::game);
    EXPECT_STREQ(g_gamesetup.GetName(), "Duel of us");
}

// Another player's game under way, as the list shows it and the join
// button takes it: launched together (a synchronised launch), the list
// shows it shut and the button refuses it with the chat's line, asking
// nobody; launched on its own, the list shows it launched but not shut and
// the button takes the player into it.
TEST_F(LobbyWindows, ALaunchedGameIsJoinedFromTheListUnlessTheListShowsItShut)
{
    EnterLobbyAs("Ada");
    Net_Clients &o = *others;
    ASSERT_TRUE(o.Enter_Lobby(0, server->Port(), "other", "pw2"));
    for (bool together : {true, false}) {
        SCOPED_TRACE(together ? "launched together" : "launched on its own");
        ASSERT_EQ(o.Others_Pumped(0, [&] { return o[0].Net.Create("Under way", "", 4, 0, together); }), NF_OK);
        ASSERT_EQ(o[0].Net.Launch(true), NF_OK);
        ASSERT_TRUE(PassUntil([&] {
            return lobby->Games()->NumItems() == 1 && lobby->Games()->RowAt(0) &&
                   lobby->Games()->RowAt(0)->m_nsObject->m_launched;
        }));
        EXPECT_EQ(lobby->Games()->RowAt(0)->m_nsObject->m_closed != nullptr, together);
        lobby->Games()->SelectItem(0L);
        Press(lobby, LobbyWindow::kJoin);
        if (!together) {
            ASSERT_TRUE(PassUntil([&] { return Screen() == 9u; })) << ChatText();
            EXPECT_STREQ(g_gamesetup.GetName(), "Under way");
            break;
        }
        EXPECT_FALSE(lobby->IsJoinPending());
        ASSERT_TRUE(PassUntil([&] { return ChatText().find("Game closed") != std::string::npos; })) << ChatText();
        EXPECT_EQ(Screen(), 4u);
        ASSERT_EQ(o[0].Net.Leave(), NF_OK);
        ASSERT_TRUE(PassUntil([&] { return lobby->Games()->NumItems() == 0; }));
    }
}

TEST_F(LobbyWindows, AnotherPlayersProfileIsShownReadOnlyAndBackLeavesForThePlayerSelection)
{
    Net_Clients &o = *others;
    ASSERT_TRUE(o.Enter_Lobby(0, server->Port(), "other", "pw2"));
    nf_PlayerSetup theirs;
    theirs.SetVariantName("Runner");
    theirs.SetMaxThreat(700);
    ASSERT_TRUE(theirs.PackRecord());
    o.Others_Pumped(0, [&] { return o[0].Net.SetPlayerSetup(&theirs); });
    EnterLobbyAs("Ada");
    ASSERT_TRUE(PassUntil([&] { return lobby->Players()->NumItems() == 2; }));
    long row = 0;
    for (long i = 0; i < lobby->Players()->NumItems(); ++i)
        if (!ns_PlayerListBox::ObjectOf(lobby->Players()->GetItemByIndex(i))->IsMe())
            row = i;
    lobby->Players()->SelectItem(row);
    ovu_Control *players = lobby->FindControl(LobbyWindow::kPlayers);
    players->GetAction()->Execute(players, 4, 0);   // a right click: the commands
    ASSERT_TRUE(Showing(lobby->PlayerCommands()));
    ASSERT_NE(lobby->Chat()->GetPlayer(), nullptr);
    EXPECT_STREQ(lobby->Chat()->GetPlayer()->GetName(), "other");

    // Whisper is switched on for him; a selection change switches it off.
    lobby->PlayerCommands()->Button(1)->GetAction()->Execute(lobby->PlayerCommands()->Button(1), 3, 0);
    EXPECT_TRUE(lobby->Chat()->IsWhisper());
    EXPECT_FALSE(Showing(lobby->PlayerCommands()));
    players->GetAction()->Execute(players, 1, 0);
    EXPECT_FALSE(lobby->Chat()->IsWhisper());

    // Mute, then the commands of a muted player.
    players->GetAction()->Execute(players, 4, 0);
    lobby->PlayerCommands()->Button(2)->GetAction()->Execute(lobby->PlayerCommands()->Button(2), 3, 0);
    EXPECT_TRUE(NETFunc::IsMuted(lobby->Chat()->GetPlayer()));
    players->GetAction()->Execute(players, 4, 0);
    EXPECT_TRUE(Showing(lobby->MutedPlayerCommands()));
    players->GetAction()->Execute(players, 5, 0);   // a click away
    EXPECT_FALSE(Showing(lobby->MutedPlayerCommands()));

    // His profile, asked for and shown read only.
    players->GetAction()->Execute(players, 4, 0);
    lobby->MutedPlayerCommands()->Button(0)->GetAction()->Execute(lobby->MutedPlayerCommands()->Button(0), 3, 0);
    ASSERT_TRUE(PassUntil([&] { return Showing(edit); }));
    EXPECT_EQ(edit->GetMode(), PlayerEditWindow::kOtherInLobby);
    EXPECT_EQ(edit->GetPlayerSetup(), &g_rplayersetup);
    EXPECT_STREQ(g_rplayersetup.GetName(), "other");
    EXPECT_STREQ(g_rplayersetup.GetVariantName(), "Runner");
    EXPECT_EQ(Text(edit, PlayerEditWindow::kName), "other");
    EXPECT_TRUE(edit->FindControl(PlayerEditWindow::kName)->IsDisabled());
    Press(edit, PlayerEditWindow::kCancel);

    Press(lobby, LobbyWindow::kBack);
    EXPECT_TRUE(Showing(lobby->LeaveLobbyDialog()));
    ASSERT_TRUE(PassUntil([&] { return Screen() == 2u; }));
    EXPECT_FALSE(Showing(lobby->LeaveLobbyDialog()));
    EXPECT_EQ(NETFunc::GetStatus(), NF_STATUS_LOGGED_IN);
}

// A web launch enters the lobby with its way into the game still under way
// (before, the connection was made in the menus' pass): the launch window
// shows at once, the passes go on, and the game's entry completes there.
TEST_F(LobbyWindows, AWebLaunchShowsTheLaunchWindowAtOnceAndEntersItsGameThere)
{
    const char *const ticket = "00112233445566778899aabbccddeeff";
    NetServer::Settings s;
    NetAccount erin;
    ASSERT_TRUE(Account_Make("erin", ticket, NET_TEST_ITERATIONS, true, erin));
    s.accounts.push_back(erin);
    Net_Test_Server launcher({{"host", "host-pw"}}, s);
    ASSERT_TRUE(launcher.Started);
    Net_Clients &o = *others;
    ASSERT_TRUE(o.Enter_Lobby(0, launcher.Port(), "host", "host-pw"));
    ASSERT_EQ(o.Others_Pumped(0, [&] { return o[0].Net.Create("Ridge", "", 4, 0, false); }), NF_OK);
    Temp_Dir dir;
    NetLaunch launch;
    launch.server = "127.0.0.1";
    launch.port = launcher.Port();
    launch.user = "erin";
    launch.game = "Ridge";
    launch.ticket = ticket;
    std::string file = dir.file("launch");
    ASSERT_TRUE(Launch_Write(file.c_str(), launch));
    g_netfunc->Servers().clear();

    ASSERT_EQ(NetShell::Enter(NetShell::kWebLaunch, &file[0]), OVU_ERRCODE_SUCCESS);
    auto *window = dynamic_cast<LaunchWindow *>(g_netshell->FindWindow(11));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Screen(), 9u);
    EXPECT_TRUE(window->IsWebLaunchPending());
    EXPECT_FALSE(NETFunc::game);
    EXPECT_TRUE(PassUntil([&] {
        return !window->IsWebLaunchPending() && NETFunc::game && window->Players()->NumItems() == 2;
    })) << window->IsWebLaunchPending() << " " << NETFunc::game << " " << window->Players()->NumItems();
    EXPECT_EQ(Screen(), 9u);
    EXPECT_STREQ(g_netfunc->GetSession()->GetName(), "Ridge");
    NETFunc::in3rdParty = false;
}

TEST_F(LobbyWindows, TheLobbyChangeWindowNamesTheLobbyAndGoesBack)
{
    EnterLobbyAs("Ada");
    Press(lobby, LobbyWindow::kChange);
    EXPECT_EQ(Screen(), 5u);
    EXPECT_EQ(Text(change, LobbyChangeWindow::kLobbyName), Text(lobby, LobbyWindow::kLobbyName));
    ASSERT_TRUE(PassUntil([&] { return change->Lobbies()->NumItems() >= 1; }));
    // The current lobby is not entered again.
    for (long i = 0; i < change->Lobbies()->NumItems(); ++i)
        if (ns_LobbyListBox::ObjectOf(change->Lobbies()->GetItemByIndex(i))->IsCurrentSession())
            change->Lobbies()->SelectItem(i);
    change->Update();
    EXPECT_FALSE(change->FindControl(LobbyChangeWindow::kOk)->IsDisabled());
    Press(change, LobbyChangeWindow::kOk);
    EXPECT_EQ(Screen(), 5u);
    // Its close button asks the shell to close.
    while (TakePostedMessage(nullptr)) {
    }
    Press(change, LobbyChangeWindow::kClose);
    PostedMessage posted;
    ASSERT_TRUE(TakePostedMessage(&posted));
    EXPECT_EQ(posted.message, static_cast<UINT>(WM_CLOSE_H));
    Press(change, LobbyChangeWindow::kCancel);
    EXPECT_EQ(Screen(), 4u);
    Press(lobby, LobbyWindow::kCreate);
    EXPECT_EQ(Screen(), 6u);
}

// Hand-made messages of the library through the window's Idle.
class LobbyIdle : public LobbyWindows {
protected:
    static NETFunc::Message *Entered(uint16_t length)
    {
        uint8_t body[16] = {static_cast<uint8_t>(length), 0, 1, 2, 3, 4};
        return new NETFunc::Message(NF_MSG_LOBBY_ENTERED, body, sizeof body, 0);
    }
};

TEST_F(LobbyIdle, AnEndInThePassOfAnEntryWinsAndAShortEntryNamesNothing)
{
    ASSERT_EQ(g_netshell->GotoScreen(4), OVU_ERRCODE_SUCCESS);
    lobby->SetEnteringLobby();
    g_netfunc->PushMessage(Entered(4));
    g_netfunc->PushMessage(new NETFunc::Message(NF_MSG_DISCONNECTED, 0));
    lobby->Idle();
    EXPECT_EQ(Screen(), 0u);
    EXPECT_EQ(Text(lobby, LobbyWindow::kLobbyName), "");
    EXPECT_FALSE(lobby->IsEnteringLobby());

    // An entry body shorter than a key is only handled.
    ASSERT_EQ(g_netshell->GotoScreen(4), OVU_ERRCODE_SUCCESS);
    uint8_t shortBody[3] = {2, 0, 9};
    g_netfunc->PushMessage(new NETFunc::Message(NF_MSG_LOBBY_ENTERED, shortBody, sizeof shortBody, 0));
    lobby->Idle();
    EXPECT_EQ(Text(lobby, LobbyWindow::kLobbyName), "");
}

TEST_F(LobbyIdle, AnEntryRefusedOrNeverAnsweredTakesThePlayerOutOfTheJoinDialog)
{
    // Logged in, out of the lobby; an entry under way that the server
    // refuses, or never answers. Before, the join dialog stayed for ever.
    struct Case {
        const char *what;
        bool refused;
    };
    for (const Case c : {Case{"refused", true}, Case{"never answered", false}}) {
        LogIn();
        ASSERT_EQ(NETFunc::GetStatus(), NF_STATUS_LOGGED_IN) << c.what;
        LobbyWindow::EntryPatienceMs = c.refused ? 60000 : 200;
        ASSERT_EQ(g_netshell->GotoScreen(4), OVU_ERRCODE_SUCCESS);
        lobby->SetEnteringLobby();
        lobby->Idle();
        EXPECT_TRUE(Showing(lobby->JoinLobbyDialog())) << c.what;
        EXPECT_TRUE(lobby->IsEntryPending()) << c.what;
        EXPECT_EQ(Screen(), 4u) << c.what;
        if (c.refused) {
            const uint8_t body[2] = {NF_MSG_JOIN_LOBBY & 0xFF, NF_MSG_JOIN_LOBBY >> 8};
            g_netfunc->PushMessage(new NETFunc::Message(NF_MSG_REFUSED, body, sizeof body, 0));
        }
        EXPECT_TRUE(PassUntil([&] { return !lobby->IsEntryPending() && Screen() != 4u; }, 10)) << c.what;
        EXPECT_FALSE(Showing(lobby->JoinLobbyDialog())) << c.what;
        // The connection window: the player can log in again from there.
        EXPECT_TRUE(PassUntil([&] { return Screen() == 0u; }, 10)) << c.what << " " << Screen();
    }
    LobbyWindow::EntryPatienceMs = 35000;
}

TEST_F(LobbyIdle, APlayerSetupIsShownOnlyForThePlayerItWasAskedFor)
{
    ASSERT_EQ(g_netshell->GotoScreen(4), OVU_ERRCODE_SUCCESS);
    nf_PlayerSetup sent;
    sent.SetVariantName("Runner");
    ASSERT_TRUE(sent.PackRecord());
    // No player selected, none asked for: only handled.
    g_netfunc->PushMessage(new NETFunc::Message(NF_MSG_PLAYER_SETUP, sent.m_body, sent.m_size, 0));
    lobby->Idle();
    EXPECT_FALSE(Showing(edit));
    EXPECT_STREQ(g_rplayersetup.GetVariantName(), "");

    // The record's own checks: a body that does not read keeps the record.
    NETFunc::Player someone;
    NETFunc::Message cut(NF_MSG_PLAYER_SETUP, sent.m_body, 5, 0);
    g_rplayersetup.SetVariantName("Kept");
    EXPECT_FALSE(LobbyWindow::TakePlayerSetup(&someone, &cut));
    EXPECT_STREQ(g_rplayersetup.GetVariantName(), "Kept");
    NETFunc::Message whole(NF_MSG_PLAYER_SETUP, sent.m_body, sent.m_size, 0);
    EXPECT_TRUE(LobbyWindow::TakePlayerSetup(&someone, &whole));
    EXPECT_STREQ(g_rplayersetup.GetVariantName(), "Runner");
    EXPECT_FALSE(LobbyWindow::TakePlayerSetup(nullptr, &whole));
}

TEST_F(LobbyIdle, ThePlayerListIsReKeyedToASessionThatFitsItsKey)
{
    ns_PlayerListBox *players = lobby->Players();
    NETFunc::KeyStruct session;
    session.len = 13;
    for (int i = 0; i < 13; ++i)
        session.buf[i] = static_cast<uint8_t>(i + 1);
    ASSERT_TRUE(LobbyWindow::ReKeyPlayers(players, &session));
    ASSERT_NE(players->GetKey(), nullptr);
    EXPECT_EQ(players->GetKey()->len, 14);
    EXPECT_EQ(players->GetKey()->buf[0], NF_KEY_PLAYER_LIST);
    EXPECT_EQ(players->GetKey()->buf[13], 13);

    NETFunc::KeyStruct tooLong = session;
    tooLong.len = 14;
    EXPECT_FALSE(LobbyWindow::ReKeyPlayers(players, &tooLong));
    EXPECT_EQ(players->GetKey()->len, 14);
    EXPECT_TRUE(LobbyWindow::ReKeyPlayers(players, nullptr));
    EXPECT_EQ(players->GetKey()->len, 1);
    EXPECT_FALSE(LobbyWindow::ReKeyPlayers(nullptr, &session));
}

TEST_F(LobbyIdle, BackFromAGameShowsTheStatisticsAndEntersTheLobbyAgain)
{
    ASSERT_EQ(g_netshell->GotoScreen(4), OVU_ERRCODE_SUCCESS);
    ns_Window *stats = g_netshell->FindWindow(12);
    ASSERT_NE(stats, nullptr);
    lobby->Update(true, 4);
    EXPECT_TRUE(lobby->IsEnteringLobby());
    EXPECT_TRUE(Showing(stats));
    EXPECT_EQ(Text(lobby, LobbyWindow::kLobbyName), "");
}

}  // namespace
