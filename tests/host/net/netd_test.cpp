#include <gtest/gtest.h>

#include <enet/enet.h>

#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>

#include "host/net/connection.h"
#include "host/net/launch_file.h"
#include "host/network_api.h"
#include "tests/support/net_raw_client.h"
#include "tests/support/net_scenarios.h"
#include "tests/support/net_throttle.h"
#include "tests/support/silent_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

TEST(NetServerLogin, GoodPasswordWrongPasswordAndUnknownUser)
{
    Net_Test_Server server(net_scenarios::Users());
    ASSERT_TRUE(server.Started);
    Net_Clients c(3);
    EXPECT_EQ(c.Login(0, server.Port(), "alice", "alice-pw"), NF_STATUS_LOGGED_IN);
    EXPECT_NE(c[0].Net.MyId(), 0);
    EXPECT_FALSE(c[0].Net.NeedUpdate());   // the same build on both ends
    EXPECT_EQ(c.Login(1, server.Port(), "bob", "not-bobs"), NF_STATUS_SERVER_CHOSEN);
    EXPECT_EQ(c[1].Count(NF_MSG_LOGIN_FAILED), 1);
    EXPECT_EQ(c.Login(2, server.Port(), "mallory", "any"), NF_STATUS_SERVER_CHOSEN);
    EXPECT_EQ(c[2].Count(NF_MSG_LOGIN_FAILED), 1);
    // A wrong password may be corrected on the same connection.
    ASSERT_EQ(c[1].Net.Login("bob", "bob-pw"), NF_OK);
    EXPECT_TRUE(c.Until([&] { return c[1].Net.Status() == NF_STATUS_LOGGED_IN; }));
}

// A game places each player by his id: ids follow the order of the logins,
// whatever status queries and refused logins came between them.
TEST(NetServerLogin, PlayersIdsFollowTheOrderOfTheirLogins)
{
    Net_Test_Server server(net_scenarios::Users());
    ASSERT_TRUE(server.Started);
    Net_Clients c(3);
    ASSERT_EQ(c.Login(0, server.Port(), "alice", "alice-pw"), NF_STATUS_LOGGED_IN);
    NETFunc::Server at("127.0.0.1", server.Port());
    ASSERT_TRUE(NETFunc::AskServerStatus(at, NET_TEST_DEADLINE_MS));
    ASSERT_EQ(c.Login(1, server.Port(), "mallory", "any"), NF_STATUS_SERVER_CHOSEN);
    ASSERT_EQ(c.Login(2, server.Port(), "bob", "bob-pw"), NF_STATUS_LOGGED_IN);
    EXPECT_EQ(c[2].Net.MyId(), c[0].Net.MyId() + 1);
}

TEST(NetServerLogin, TheServerTellsItsPlayersBeforeAnyLogin)
{
    Net_Test_Server server(net_scenarios::Users());
    ASSERT_TRUE(server.Started);
    NETFunc::Server at("127.0.0.1", server.Port());
    ASSERT_TRUE(NETFunc::AskServerStatus(at, NET_TEST_DEADLINE_MS));
    EXPECT_EQ(at.GetPlayers(), 0);
    EXPECT_GE(at.GetPing(), 1);
    EXPECT_STREQ(at.GetVersion(), game_version);
    Net_Clients c(2);
    ASSERT_EQ(c.Login(0, server.Port(), "alice", "alice-pw"), NF_STATUS_LOGGED_IN);
    // One that has not logged in yet is not counted.
    ASSERT_EQ(c.Login(1, server.Port(), "bob", "not-bobs"), NF_STATUS_SERVER_CHOSEN);
    ASSERT_TRUE(NETFunc::AskServerStatus(at, NET_TEST_DEADLINE_MS));
    EXPECT_EQ(at.GetPlayers(), 1);
    // The list message carries what was told; a server that is not there
    // is listed with neither.
    NetFrame f = Frame_Lobby(NF_MSG_SERVERS_STORE);
    at.Write(f);
    NETFunc::Server back("x", 1);
    ASSERT_TRUE(back.Read(f.body, f.size));
    EXPECT_EQ(back.GetPlayers(), 1);
    EXPECT_EQ(back.GetPing(), at.GetPing());
    EXPECT_STREQ(back.GetVersion(), game_version);
    NETFunc::Server gone("127.0.0.1", 1);
    EXPECT_FALSE(NETFunc::AskServerStatus(gone, 300));
    EXPECT_EQ(gone.GetPlayers(), 0);
    EXPECT_EQ(gone.GetPing(), 0);
}

TEST(NetServerLogin, AOneTimeTicketLogsInOnce)
{
    Net_Clients c(2);
    // The server keeps only the ticket's hash, as for a password.
    NetServer ticketed;
    NetServer::Settings s;
    NetAccount ticket;
    ASSERT_TRUE(Account_Make("dave", "00112233445566778899aabbccddeeff", NET_TEST_ITERATIONS, true, ticket));
    s.accounts.push_back(ticket);
    s.version = "some other build";
    // The used ticket's second login is challenged as an unknown user's,
    // with the server's count of rounds: the default count takes the client
    // tens of seconds under the sanitizers on a loaded machine.
    s.iterations = NET_TEST_ITERATIONS;
    ASSERT_TRUE(ticketed.Start(s));
    std::thread run([&] { ticketed.Run(); });
    for (int i = 0; i < 2; ++i) {
        NETFunc::Transport internet(NETFunc::Internet);
        c[i].Net.SetTransport(&internet);
        NETFunc::Server at("127.0.0.1", ticketed.Port());
        ASSERT_EQ(c[i].Net.SetServer(&at), NF_OK);
        EXPECT_TRUE(c[i].Net.NeedUpdate());   // told before the login
        ASSERT_EQ(c[i].Net.LoginTicket("dave", "00112233445566778899aabbccddeeff"), NF_OK);
        ASSERT_TRUE(c.Until([&] { return c[i].Count(NF_MSG_LOGGED_IN) + c[i].Count(NF_MSG_LOGIN_FAILED) > 0; }));
    }
    EXPECT_EQ(c[0].Net.Status(), NF_STATUS_LOGGED_IN);
    EXPECT_TRUE(c[0].Net.NeedUpdate());   // this server runs another build
    EXPECT_EQ(c[1].Count(NF_MSG_LOGIN_FAILED), 1);   // used up
    ticketed.Stop();
    run.join();
}

TEST(NetServerLogin, AServerChosenWithoutWaitingIsConnectedWhileTheCallerGoesOn)
{
    Net_Clients c(1);
    NETFunc::Transport internet(NETFunc::Internet);
    ASSERT_EQ(c[0].Net.SetTransport(&internet), NF_OK);
    const int limit = NETFunc::ConnectTimeoutMs;
    NETFunc::ConnectTimeoutMs = 1500;

    // A server that never answers: the call comes back at once and the
    // library goes on answering; at the limit it tells so, and the server
    // may be chosen again.
    Silent_Server silent;
    ASSERT_NE(silent.Port, 0);
    NETFunc::Server nobody("127.0.0.1", silent.Port);
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(c[0].Net.SetServer(&nobody, false), NF_OK);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(1000));
    EXPECT_EQ(c[0].Net.Status(), NF_STATUS_CHOOSE_SERVER);
    c[0].Pump();
    EXPECT_EQ(c[0].Count(NF_MSG_SERVER_UNREACHABLE), 0);
    ASSERT_TRUE(c.Until([&] { return c[0].Count(NF_MSG_SERVER_UNREACHABLE) == 1; }, 10000));
    EXPECT_EQ(c[0].Net.Status(), NF_STATUS_CHOOSE_SERVER);
    EXPECT_EQ(c[0].Net.MyDP(), nullptr);

    // Our server, of another build: chosen once the connection stands,
    // with its build known before the login; asked again, the library keeps
    // that connection.
    NetServer::Settings s;
    s.version = "some other build";
    Net_Test_Server server({{"fay", "fay-pw"}}, s);
    ASSERT_TRUE(server.Started);
    NETFunc::Server at("127.0.0.1", server.Port());
    ASSERT_EQ(c[0].Net.SetServer(&at, false), NF_OK);
    ASSERT_TRUE(c.Until([&] { return c[0].Net.Status() == NF_STATUS_SERVER_CHOSEN; }, 10000));
    EXPECT_TRUE(c[0].Net.NeedUpdate());
    NetConnection *dp = c[0].Net.MyDP();
    ASSERT_NE(dp, nullptr);
    EXPECT_EQ(c[0].Net.SetServer(&at, false), NF_OK);
    EXPECT_EQ(c[0].Net.MyDP(), dp);
    EXPECT_EQ(c[0].Net.Status(), NF_STATUS_SERVER_CHOSEN);
    ASSERT_EQ(c[0].Net.Login("fay", "fay-pw"), NF_OK);
    ASSERT_TRUE(c.Until([&] { return c[0].Count(NF_MSG_LOGGED_IN) == 1; }));

    // Quitting while a connection is being made gives it up at once.
    Net_Clients d(1);
    ASSERT_EQ(d[0].Net.SetTransport(&internet), NF_OK);
    ASSERT_EQ(d[0].Net.SetServer(&nobody, false), NF_OK);
    const auto quit = std::chrono::steady_clock::now();
    EXPECT_EQ(d[0].Net.Quit(), NF_OK);
    EXPECT_LT(std::chrono::steady_clock::now() - quit, std::chrono::milliseconds(1000));
    EXPECT_EQ(d[0].Net.Status(), NF_STATUS_DISCONNECTED);
    NETFunc::ConnectTimeoutMs = limit;
}

// Without waiting (the lobby's menus), a web launch comes back at once and
// goes its whole way meanwhile: the connection, the ticket's login, the
// lobby and the join of the file's game, ended as a join ends. A game not
// on the server, or a server that never answers, ends it refused.
TEST(NetServerLogin, AWebLaunchWithoutWaitingGoesIntoItsGameWhileTheCallerGoesOn)
{
    Temp_Dir dir;
    const char *const ticket = "ffeeddccbbaa99887766554433221100";
    NetServer::Settings s;
    for (const char *user : {"erin", "finn", "gus"}) {
        NetAccount a;
        ASSERT_TRUE(Account_Make(user, ticket, NET_TEST_ITERATIONS, true, a));
        s.accounts.push_back(a);
    }
    Net_Test_Server server(net_scenarios::Users(), s);
    ASSERT_TRUE(server.Started);
    Net_Clients host(1);
    ASSERT_TRUE(host.Enter_Lobby(0, server.Port(), "alice", "alice-pw"));
    ASSERT_EQ(host.Others_Pumped(0, [&] { return host[0].Net.Create("Arena", "", 4, 0, false); }), NF_OK);
    Silent_Server silent;
    ASSERT_NE(silent.Port, 0);
    const int limit = NETFunc::ConnectTimeoutMs;
    NETFunc::ConnectTimeoutMs = 1000;
    const struct {
        const char *user, *game;
        uint16_t port;
        int result;
    } cases[] = {{"erin", "Arena", server.Port(), NF_OK},
                 {"finn", "Nowhere", server.Port(), NF_REFUSED},
                 {"gus", "Arena", silent.Port, NF_REFUSED}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.user);
        NetLaunch launch;
        launch.server = "127.0.0.1";
        launch.port = k.port;
        launch.user = k.user;
        launch.game = k.game;
        launch.ticket = ticket;
        const std::string file = dir.file(k.user);
        ASSERT_TRUE(Launch_Write(file.c_str(), launch));
        Net_Client c;
        c.Net.Servers().clear();
        EXPECT_EQ(c.Net.ConnectLaunchFile(file.c_str(), nullptr, false), NF_PENDING);
        EXPECT_EQ(c.Net.Status(), NF_STATUS_CHOOSE_SERVER);   // connecting meanwhile
        EXPECT_TRUE(c.Net.JoinPending());
        ASSERT_TRUE(Wait_Until([&] {
            c.Pump();
            host.Until([] { return true; }, 0);
            return c.Count(NF_MSG_JOIN_DONE) == 1;
        }, NET_TEST_DEADLINE_MS));
        const auto &got = c.Got;
        const auto done = std::find_if(got.begin(), got.end(), [](const Net_Received &r) { return r.code == NF_MSG_JOIN_DONE; });
        EXPECT_EQ(done->body, std::vector<uint8_t>{static_cast<uint8_t>(k.result)});
        const bool in = k.result == NF_OK;
        EXPECT_EQ(done + 1 != got.end() && (done + 1)->code == NF_MSG_GAME_ENTERED, in);
        EXPECT_EQ(c.Net.InGame(), in);
        EXPECT_FALSE(c.Net.JoinPending());
        if (in) {
            ASSERT_NE(c.Net.GetSession(), nullptr);
            EXPECT_STREQ(c.Net.GetSession()->GetName(), "Arena");
        }
    }
    NETFunc::ConnectTimeoutMs = limit;
    NETFunc::in3rdParty = false;
}

TEST(NetServerLogin, AWebLaunchReadsTheLaunchFileAndItsTicket)
{
    // What mt7netd --launch-file does: a ticket entry in the accounts file
    // (its hash only) and the launch file beside it.
    Temp_Dir dir;
    NetLaunch launch;
    launch.server = "127.0.0.1";
    launch.user = "erin";
    launch.game = "Arena";
    launch.ticket = "ffeeddccbbaa99887766554433221100";
    NetAccount ticket;
    ASSERT_TRUE(Account_Make("erin", launch.ticket.c_str(), NET_TEST_ITERATIONS, true, ticket));
    ASSERT_TRUE(Accounts_Save(dir.file("accounts").c_str(), {ticket}));
    EXPECT_EQ(Read_File(dir.file("accounts")).find(launch.ticket), std::string::npos);
    NetServer server;
    NetServer::Settings s;
    s.accountsPath = dir.file("accounts");
    ASSERT_TRUE(server.Start(s));
    launch.port = server.Port();
    ASSERT_TRUE(Launch_Write(dir.file("launch").c_str(), launch));
    std::thread run([&] { server.Run(); });

    Net_Clients c(1);
    NetLaunch read;
    ASSERT_EQ(c[0].Net.ConnectLaunchFile(dir.file("launch").c_str(), &read), NF_OK);
    EXPECT_EQ(read.game, "Arena");
    EXPECT_TRUE(c.Until([&] { return c[0].Net.Status() == NF_STATUS_LOGGED_IN; }));
    EXPECT_TRUE(NETFunc::in3rdParty);
    NETFunc::in3rdParty = false;
    std::vector<NetAccount> left;
    ASSERT_TRUE(Accounts_Load(dir.file("accounts").c_str(), left));
    EXPECT_TRUE(left.empty());   // the ticket is used up
    server.Stop();
    run.join();
}

TEST(NetServerSession, ThreePlayersMeetChatLaunchAndPlay)
{
    Net_Test_Server server(net_scenarios::Users());
    ASSERT_TRUE(server.Started);
    Net_Clients c(3);
    ASSERT_NO_FATAL_FAILURE(net_scenarios::Lobby_And_Chat(c, server.Port()));
    ASSERT_NO_FATAL_FAILURE(net_scenarios::Game_And_Launch(c));
    ASSERT_NO_FATAL_FAILURE(net_scenarios::Game_Session(c));
    EXPECT_TRUE(Wait_Until([&] { return server.Server.ClientCount() == 1; }));   // bob is still there
}

// A lobby player who looks at a game's players still knows who speaks in the
// lobby, a newcomer too: his chat names the sender (before, "someone").
TEST(NetServerSession, ChatFromANewcomerIsNamedWhileAGamesPlayersAreFollowed)
{
    struct Named_Chat : NETFunc::Chat {
        void Receive(NETFunc::Player *sender, char, char *text) override
        {
            Lines.push_back(std::string(sender ? sender->GetName() : "?") + ": " + text);
        }
        std::vector<std::string> Lines;
    };
    Net_Test_Server server(net_scenarios::Users());
    ASSERT_TRUE(server.Started);
    Net_Clients c(3);   // the last made, carol, is the library's current object: the chat's
    const auto users = net_scenarios::Users();
    for (int i : {2, 0})
        ASSERT_TRUE(c.Enter_Lobby(i, server.Port(), users[i].first.c_str(), users[i].second.c_str()));
    ASSERT_EQ(c.Others_Pumped(0, [&] { return c[0].Net.Create("Open", "", 4, 0, false); }), NF_OK);
    const NETFunc::Game *game = net_scenarios::Wait_Game(c, 2, "Open");
    ASSERT_NE(game, nullptr);
    NETFunc::KeyStruct gameKey = *const_cast<NETFunc::Game *>(game)->GetKey();
    ASSERT_TRUE(NETFunc::EnumPlayers(true, &gameKey));
    ASSERT_TRUE(c.Until([&] { return c[2].Net.Players().size() == 1; }));   // alice, in her game

    ASSERT_TRUE(c.Enter_Lobby(1, server.Port(), users[1].first.c_str(), users[1].second.c_str()));
    ASSERT_TRUE(c[1].Net.SendChat(NF_CHAT_ALL, 0, "hello"));
    ASSERT_TRUE(c.Until([&] { return net_scenarios::Has_Line(c[2], "a:hello"); }));
    EXPECT_EQ(c[2].Net.Players().size(), 1u);   // still the game's list
    const Net_Received *line = c[2].Last(NF_MSG_CHAT);
    ASSERT_NE(line, nullptr);
    NETFunc::Message message(NF_MSG_CHAT, line->body.data(), static_cast<int>(line->body.size()), 0);
    message.SetSender(line->sender);
    Named_Chat chat;
    EXPECT_TRUE(chat.Handle(&message));
    EXPECT_EQ(chat.Lines, std::vector<std::string>{"bob: hello"});
}

// Once his quit is in, a player is counted no more, whatever his connection
// does after it: here it falls silent (as when its goodbye is lost) unless
// the server's goodbye came back within the pump that sent the quit.
TEST(NetServerSession, APlayerWhoQuitsIsForgottenAtOnce)
{
    Net_Test_Server server(net_scenarios::Users());
    ASSERT_TRUE(server.Started);
    Net_Clients c(2);
    ASSERT_TRUE(c.Enter_Lobby(0, server.Port(), "alice", "alice-pw"));
    ASSERT_TRUE(c.Enter_Lobby(1, server.Port(), "bob", "bob-pw"));
    ASSERT_EQ(server.Server.ClientCount(), 2);
    const uint16_t aliceId = c[0].Net.MyId();
    ASSERT_TRUE(c.Until([&] { return c[1].Net.FindPlayer(aliceId) != nullptr; }));
    NetConnection *alice = c[0].Net.MyDP();
    ASSERT_TRUE(alice->Send(Frame_Lobby(NF_MSG_QUIT), true));
    alice->Pump();   // the quit goes out; her side is not serviced after it
    EXPECT_TRUE(Wait_Until([&] { return server.Server.ClientCount() == 1; }, NF_PEER_TIMEOUT_MIN_MS / 3));
    // The others hear that she has gone.
    EXPECT_TRUE(c.Until([&] { return c[1].Net.FindPlayer(aliceId) == nullptr; }));
}

TEST(NetServerSession, TheHostKicksAndTheKickedPlayerIsBackInTheLobby)
{
    Net_Test_Server server(net_scenarios::Users());
    ASSERT_TRUE(server.Started);
    Net_Clients c(2);
    ASSERT_TRUE(c.Enter_Lobby(0, server.Port(), "alice", "alice-pw"));
    ASSERT_TRUE(c.Enter_Lobby(1, server.Port(), "bob", "bob-pw"));
    ASSERT_EQ(c[0].Net.Create("Arena", "", 2, 0, true), NF_OK);
    NETFunc::Game arena = *net_scenarios::Wait_Game(c, 1, "Arena");
    ASSERT_EQ(c[1].Net.Join(&arena, ""), NF_OK);
    ASSERT_TRUE(c.Until([&] { return c[0].Net.FindPlayer(c[1].Net.MyId()) != nullptr; }));
    NETFunc::Player bob = *c[0].Net.FindPlayer(c[1].Net.MyId());
    ASSERT_EQ(c[0].Net.Kick(&bob), NF_OK);
    ASSERT_TRUE(c.Until([&] { return c[1].Count(NF_MSG_KICKED) == 1 && !c[1].Net.InGame() &&
                                     c[1].Net.Status() == NF_STATUS_READY && c[0].Net.Players().size() == 1; }));
    // A full game is closed to newcomers.
    Net_Clients more(1);
    ASSERT_TRUE(more.Enter_Lobby(0, server.Port(), "carol", "carol-pw"));
    ASSERT_EQ(c[1].Net.Join(&arena, ""), NF_OK);
    NETFunc::Game full = *net_scenarios::Wait_Game(more, 0, "Arena");
    EXPECT_EQ(more[0].Net.Join(&full, ""), NF_JOIN_CLOSED);
}

// Asked without waiting (the lobby's menus), a create and a join come back
// at once and each ends as one message in its place: a yes just before the
// game's entry, a refusal with the server's reason and no entry.
TEST(NetServerSession, AJoinOrACreateAskedWithoutWaitingEndsJustBeforeItsEntry)
{
    Net_Test_Server server(net_scenarios::Users());
    ASSERT_TRUE(server.Started);
    const auto users = net_scenarios::Users();   // alice, bob, carol
    Net_Clients c(3);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(c.Enter_Lobby(i, server.Port(), users[i].first.c_str(), users[i].second.c_str()));
    // How client i's request ended, and whether the game's entry came next.
    const auto ended = [&](int i, int &result, bool &enteredNext) {
        const auto &got = c[i].Got;
        for (size_t k = 0; k < got.size(); ++k)
            if (got[k].code == NF_MSG_JOIN_DONE && got[k].body.size() == 1) {
                result = got[k].body[0];
                enteredNext = k + 1 < got.size() && got[k + 1].code == NF_MSG_GAME_ENTERED;
                return true;
            }
        return false;
    };
    const struct {
        const char *what;
        int who;
        const char *password;
        int result;
    } cases[] = {{"alice creates", 0, "pw", NF_OK},
                 {"bob with a wrong password", 1, "nope", NF_JOIN_BAD_PASSWORD},
                 {"bob", 1, "pw", NF_OK},
                 {"carol, the game full", 2, "pw", NF_JOIN_CLOSED}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        NETFunc &net = c[k.who].Net;
        c[k.who].Got.clear();
        int asked = NF_REFUSED;
        if (k.who == 0) {
            asked = net.Create("Arena", k.password, 2, 0, false, false);
        } else {
            const NETFunc::Game *arena = net_scenarios::Wait_Game(c, k.who, "Arena");
            ASSERT_NE(arena, nullptr);
            NETFunc::Game copy = *arena;
            asked = net.Join(&copy, k.password, false);
        }
        EXPECT_EQ(asked, NF_PENDING);
        EXPECT_TRUE(net.JoinPending());
        int result = -1;
        bool enteredNext = false;
        ASSERT_TRUE(c.Until([&] { return ended(k.who, result, enteredNext); }));
        EXPECT_EQ(result, k.result);
        EXPECT_EQ(enteredNext, k.result == NF_OK);
        EXPECT_EQ(net.InGame(), k.result == NF_OK);
        EXPECT_FALSE(net.JoinPending());
        EXPECT_EQ(c[k.who].Count(NF_MSG_JOIN_RESULT), 0);
    }
    // Both players are in the game, each seen by the other.
    EXPECT_TRUE(c.Until([&] { return c[0].Net.Players().size() == 2 && c[1].Net.Players().size() == 2; }));
}

TEST(NetServerSession, APlayerPicksHisOwnTeamAndOnlyHisOwn)
{
    Net_Test_Server server(net_scenarios::Users());
    ASSERT_TRUE(server.Started);
    Net_Clients c(2);
    ASSERT_TRUE(c.Enter_Lobby(0, server.Port(), "alice", "alice-pw"));
    ASSERT_TRUE(c.Enter_Lobby(1, server.Port(), "bob", "bob-pw"));
    ASSERT_EQ(c[0].Net.Create("Teams", "", 4, 2, true), NF_OK);
    NETFunc::Game teams = *net_scenarios::Wait_Game(c, 1, "Teams");
    ASSERT_EQ(c[1].Net.Join(&teams, ""), NF_OK);
    const uint16_t alice = c[0].Net.MyId(), bob = c[1].Net.MyId();
    ASSERT_TRUE(c.Until([&] { return c[0].Net.FindPlayer(bob) && c[1].Net.FindPlayer(alice); }));
    auto group_of = [&](int viewer, uint16_t id) {
        const NETFunc::Player *p = c[viewer].Net.FindPlayer(id);
        return p ? p->GetGroup() : -1;
    };

    // Each asks for his own team: the host takes team 1 and the captaincy,
    // the joiner team 2; both see both.
    ASSERT_EQ(c[0].Net.SetOwnTeam(1, true), NF_OK);
    ASSERT_EQ(c[1].Net.SetOwnTeam(2, false), NF_OK);
    ASSERT_TRUE(c.Until([&] {
        return group_of(1, alice) == 1 && group_of(0, bob) == 2 && group_of(1, bob) == 2 &&
               c[1].Net.FindPlayer(alice)->IsGroupMaster();
    }));
    EXPECT_FALSE(c[0].Net.FindPlayer(bob)->IsGroupMaster());

    // A joiner may not move another player, leave the game's teams, or make
    // himself captain.
    NETFunc::Player hostRecord = *c[1].Net.FindPlayer(alice);
    NETFunc::Player joinerRecord = *c[1].Net.FindPlayer(bob);
    ASSERT_EQ(c[1].Net.SetGroup(&hostRecord, 2), NF_OK);
    ASSERT_EQ(c[1].Net.SetGroup(&joinerRecord, 3), NF_OK);
    ASSERT_EQ(c[1].Net.SetGroupMaster(&joinerRecord, true), NF_OK);
    ASSERT_TRUE(c.Until([&] { return c[1].Count(NF_MSG_REFUSED) == 3; }));
    EXPECT_EQ(group_of(0, alice), 1);
    EXPECT_EQ(group_of(0, bob), 2);
    EXPECT_FALSE(c[0].Net.FindPlayer(bob)->IsGroupMaster());

    // The captaincy is not his to ask for; back to no team is his choice.
    ASSERT_EQ(c[1].Net.SetOwnTeam(0, true), NF_OK);
    EXPECT_TRUE(c.Until([&] { return group_of(0, bob) == 0; }));
    EXPECT_FALSE(c[0].Net.FindPlayer(bob)->IsGroupMaster());
}

TEST(NetServerSession, QuitReachesDisconnectedWithoutAServer)
{
    NETFunc alone;
    NETFunc::Transport ipx(NETFunc::IPX);
    EXPECT_EQ(alone.SetTransport(&ipx), NF_TRANSPORT_UNUSABLE);
    NETFunc::Transport internet(NETFunc::Internet);
    EXPECT_EQ(alone.SetTransport(&internet), NF_OK);
    EXPECT_EQ(alone.Status(), NF_STATUS_CHOOSE_SERVER);
    EXPECT_EQ(alone.Quit(), NF_OK);
    EXPECT_EQ(alone.Status(), NF_STATUS_DISCONNECTED);
    EXPECT_EQ(NETFunc::GetStatus(), NF_STATUS_DISCONNECTED);   // the statics answer for the last object made
}

namespace lists {

NETFunc::AIPlayer Bot(uint8_t number, const char *name, char group)
{
    NETFunc::AIPlayer ai;
    NETFunc::KeyStruct key;
    key.len = 3;
    key.buf[0] = NF_KEY_AI_PLAYER;
    key.buf[1] = number;
    ai.SetKey(&key);
    ai.SetName(name);
    ai.SetGroup(group);
    return ai;
}

// A statistics record as the lobby makes one: its own counter packed
// behind the library part.
class Counted_Stat : public NETFunc::PlayerStat {
public:
    Counted_Stat(const NETFunc::KeyStruct &key, const char *name, uint8_t kills) : Kills(kills)
    {
        SetKey(&key);
        SetName(name);
    }
    void Pack() override
    {
        NETFunc::PlayerStat::Pack();
        uint8_t at = m_size;
        if (Grow(4))
            m_body[at] = Kills;
    }
    uint8_t Kills;
};

// alice hosts "Arena"; the others of c have joined it.
void Host_Arena(Net_Clients &c, uint16_t port, int players)
{
    const auto users = net_scenarios::Users();
    for (int i = 0; i < players; ++i)
        ASSERT_TRUE(c.Enter_Lobby(i, port, users[i].first.c_str(), users[i].second.c_str()));
    ASSERT_EQ(c[0].Net.Create("Arena", "", 4, 2, false), NF_OK);
    for (int i = 1; i < players; ++i) {
        NETFunc::Game arena = *net_scenarios::Wait_Game(c, i, "Arena");
        ASSERT_EQ(c[i].Net.Join(&arena, ""), NF_OK);
    }
    ASSERT_TRUE(c.Until([&] { return c[0].Net.Players().size() == static_cast<size_t>(players); }));
}

}   // namespace lists

// After a game the front end's library takes the session's connection back
// and enters the lobby again: the server takes the player out of the game.
TEST(NetServerLists, BackFromAGameTheConnectionTakenBackEntersTheLobby)
{
    Net_Test_Server server(net_scenarios::Users());
    ASSERT_TRUE(server.Started);
    Net_Clients c(2);
    ASSERT_NO_FATAL_FAILURE(lists::Host_Arena(c, server.Port(), 2));
    std::unique_ptr<Network_API> api(CreateNetworkAPI());
    ASSERT_EQ(api->ConnectExisting(NETFunc::Internet, c[1].Net.MyDP(), c[1].Net.MyId(), "p"), NF_OK);
    ASSERT_EQ(c[1].Net.Connect(api->GetDP(), api->GetNSPlayerStats(), false), NF_OK);
    api->Disconnect(false);
    const int entered = c[1].Count(NF_MSG_LOBBY_ENTERED);
    ASSERT_EQ(c[1].Net.ReConnect(), NF_OK);
    EXPECT_TRUE(c.Until([&] {
        return c[1].Count(NF_MSG_LOBBY_ENTERED) > entered && c[1].Net.Status() == NF_STATUS_READY &&
               c[1].Net.GetSession() && c[1].Net.GetSession()->IsLobby();
    }));
    EXPECT_TRUE(c.Until([&] { return c[0].Net.Players().size() == 1; }));
    // A library object made anew for the return (as the front end's is)
    // knows the server the connection leads to: the lobby names it.
    NETFunc back(false);
    ASSERT_EQ(back.Connect(c[1].Net.MyDP(), nullptr, false), NF_OK);
    EXPECT_STREQ(back.GetServer().GetName(), "127.0.0.1");
    EXPECT_EQ(back.GetServer().GetPort(), server.Port());
    ASSERT_EQ(c[1].Net.Connect(back.MyDP(), nullptr, false), NF_OK);
}

TEST(NetServerLists, OnlyTheHostChangesTheAIPlayersAndEveryPlayerSeesThem)
{
    Net_Test_Server server(net_scenarios::Users());
    ASSERT_TRUE(server.Started);
    Net_Clients c(3);
    ASSERT_NO_FATAL_FAILURE(lists::Host_Arena(c, server.Port(), 2));
    auto all_see = [&](int players, size_t n, const char *name, char group) {
        return c.Until([&] {
            for (int i = 0; i < players; ++i) {
                const auto &l = c[i].Net.GetAIPlayers();
                if (l.size() != n || (n && (strcmp(l[0].GetName(), name) != 0 || l[0].GetGroup() != group)))
                    return false;
            }
            return true;
        });
    };
    NETFunc::AIPlayer bot = lists::Bot(1, "Bot One", 1);
    ASSERT_EQ(c[0].Net.StoreAIPlayer(&bot), NF_OK);
    EXPECT_TRUE(all_see(2, 1, "Bot One", 1));

    // A newcomer gets the game's AI players on entry.
    ASSERT_TRUE(c.Enter_Lobby(2, server.Port(), "carol", "carol-pw"));
    NETFunc::Game arena = *net_scenarios::Wait_Game(c, 2, "Arena");
    ASSERT_EQ(c[2].Net.Join(&arena, ""), NF_OK);
    EXPECT_TRUE(all_see(3, 1, "Bot One", 1));

    // Not the host: dropped, nobody's list changes.
    int dropped = server.Server.DroppedFrames();
    NETFunc::AIPlayer other = lists::Bot(2, "Intruder", 2);
    ASSERT_EQ(c[1].Net.StoreAIPlayer(&other), NF_OK);
    ASSERT_EQ(c[1].Net.RemoveAIPlayer(&bot), NF_OK);
    ASSERT_TRUE(c.Until([&] { return server.Server.DroppedFrames() == dropped + 2; }));

    // The same key again is a change, in place.
    bot.SetGroup(2);
    ASSERT_EQ(c[0].Net.StoreAIPlayer(&bot), NF_OK);
    EXPECT_TRUE(all_see(3, 1, "Bot One", 2));
    EXPECT_EQ(c[1].Count(NF_MSG_AIPLAYER_CHANGE), 1);
    EXPECT_EQ(c[1].Count(NF_MSG_AIPLAYER_STORE), 1);
    ASSERT_EQ(c[0].Net.RemoveAIPlayer(&bot), NF_OK);
    EXPECT_TRUE(all_see(3, 0, "", 0));
    EXPECT_EQ(c[2].Count(NF_MSG_AIPLAYER_REMOVE), 1);

    // Back in the lobby the list is empty again.
    ASSERT_EQ(c[0].Net.StoreAIPlayer(&bot), NF_OK);
    ASSERT_TRUE(all_see(3, 1, "Bot One", 2));
    ASSERT_EQ(c[2].Net.Leave(), NF_OK);
    EXPECT_TRUE(c.Until([&] { return !c[2].Net.InGame() && c[2].Net.GetAIPlayers().empty(); }));
}

TEST(NetServerLists, StatisticsAPlayerHisOwnTheHostEverybodysAndTheHostClears)
{
    Net_Test_Server server(net_scenarios::Users());
    ASSERT_TRUE(server.Started);
    Net_Clients c(3);
    ASSERT_NO_FATAL_FAILURE(lists::Host_Arena(c, server.Port(), 3));
    auto stats_are = [&](size_t n) {
        return c.Until([&] {
            for (int i = 0; i < 3; ++i)
                if (c[i].Net.GetPlayerStats().size() != n)
                    return false;
            return true;
        });
    };
    lists::Counted_Stat bobs(*c[1].Net.GetPlayer()->GetKey(), "bob", 7);
    ASSERT_EQ(c[1].Net.StorePlayerStat(&bobs), NF_OK);
    ASSERT_TRUE(stats_are(1));
    // The lobby's part arrives byte for byte behind the library's.
    const NETFunc::PlayerStat &seen = c[2].Net.GetPlayerStats()[0];
    EXPECT_STREQ(seen.GetName(), "bob");
    ASSERT_EQ(seen.m_size, bobs.m_size);
    EXPECT_EQ(memcmp(seen.m_body, bobs.m_body, bobs.m_size), 0);
    EXPECT_EQ(*seen.m_cursor, 7);   // the lobby's Unpack reads on from here

    // carol may not write bob's record; alice, the host, may.
    int dropped = server.Server.DroppedFrames();
    lists::Counted_Stat forged(*c[1].Net.GetPlayer()->GetKey(), "bob", 99);
    ASSERT_EQ(c[2].Net.StorePlayerStat(&forged), NF_OK);
    ASSERT_EQ(c[2].Net.ClearPlayerStats(), NF_OK);
    ASSERT_TRUE(c.Until([&] { return server.Server.DroppedFrames() == dropped + 2; }));
    lists::Counted_Stat byHost(*c[1].Net.GetPlayer()->GetKey(), "bob", 9);
    ASSERT_EQ(c[0].Net.StorePlayerStat(&byHost), NF_OK);
    ASSERT_TRUE(c.Until([&] { return c[1].Count(NF_MSG_STAT_CHANGE) == 1 && c[2].Count(NF_MSG_STAT_CHANGE) == 1; }));
    EXPECT_EQ(*c[2].Net.GetPlayerStats()[0].m_cursor, 9);
    lists::Counted_Stat carols(*c[2].Net.GetPlayer()->GetKey(), "carol", 1);
    ASSERT_EQ(c[2].Net.StorePlayerStat(&carols), NF_OK);
    ASSERT_TRUE(stats_are(2));
    ASSERT_EQ(c[2].Net.RemovePlayerStat(&carols), NF_OK);
    ASSERT_TRUE(stats_are(1));
    EXPECT_EQ(c[0].Count(NF_MSG_STAT_REMOVE), 1);
    ASSERT_EQ(c[0].Net.ClearPlayerStats(), NF_OK);
    EXPECT_TRUE(stats_are(0));
}

TEST(NetServerLists, OnlyTheHostClosesHisGameAndAClosedGameRefusesJoins)
{
    Net_Test_Server server(net_scenarios::Users());
    ASSERT_TRUE(server.Started);
    Net_Clients c(3);
    ASSERT_NO_FATAL_FAILURE(lists::Host_Arena(c, server.Port(), 2));
    ASSERT_TRUE(c.Enter_Lobby(2, server.Port(), "carol", "carol-pw"));
    int dropped = server.Server.DroppedFrames();
    ASSERT_EQ(c[1].Net.CloseGame(), NF_OK);
    ASSERT_TRUE(c.Until([&] { return server.Server.DroppedFrames() == dropped + 1; }));
    EXPECT_FALSE(net_scenarios::Wait_Game(c, 2, "Arena")->IsClosed());

    ASSERT_EQ(c[0].Net.CloseGame(), NF_OK);
    ASSERT_TRUE(c.Until([&] { return c[2].Net.FindGame("Arena") && c[2].Net.FindGame("Arena")->IsClosed(); }));
    NETFunc::Game arena = *c[2].Net.FindGame("Arena");
    EXPECT_EQ(c[2].Net.Join(&arena, ""), NF_JOIN_CLOSED);
    EXPECT_FALSE(c[2].Net.InGame());

    ASSERT_EQ(c[0].Net.CloseGame(false), NF_OK);
    ASSERT_TRUE(c.Until([&] { return !c[2].Net.FindGame("Arena")->IsClosed(); }));
    EXPECT_EQ(c[2].Net.Join(&arena, ""), NF_OK);
    EXPECT_EQ(c[2].Net.CloseGame(), NF_OK);   // sent; the server drops it
    ASSERT_TRUE(c.Until([&] { return server.Server.DroppedFrames() == dropped + 2; }));

    // At the end of a game every session closes it; only the host's request goes out.
    ASSERT_EQ(c[2].Net.Leave(), NF_OK);
    ASSERT_TRUE(c.Until([&] { return !c[2].Net.InGame() && c[2].Net.FindGame("Arena") != nullptr; }));
    ASSERT_FALSE(c[2].Net.FindGame("Arena")->IsClosed());
    std::unique_ptr<Network_API> api[2];
    for (int i = 0; i < 2; ++i) {
        api[i].reset(CreateNetworkAPI());
        ASSERT_EQ(api[i]->ConnectExisting(NETFunc::Internet, c[i].Net.MyDP(), c[i].Net.MyId(), "p"), NF_OK);
    }
    ASSERT_TRUE(Wait_Until([&] { return api[1]->GetHostId() == c[0].Net.MyId(); }));
    api[1]->CloseGame();
    ASSERT_TRUE(Wait_Until([&] { return api[0]->GetHostId() == c[0].Net.MyId(); }));
    api[0]->CloseGame();
    EXPECT_TRUE(c.Until([&] { return c[2].Net.FindGame("Arena")->IsClosed(); }));
    EXPECT_EQ(server.Server.DroppedFrames(), dropped + 2);
}

// A launched game lets a newcomer in unless it is closed, full or was
// launched together (a synchronised launch), and the lobby's list shows it
// shut by the same rule. A newcomer let in starts as soon as he declares
// himself ready, alone: the others play already. One who leaves the game
// under way comes back into it the same way.
TEST(NetServerLists, ALaunchedGameLetsANewcomerInUnlessItIsShut)
{
    struct Case {
        const char *what;
        bool sync;
        int maxPlayers;
        bool closed, joins;
    };
    const Case cases[] = {
        {"launched on its own", false, 4, false, true},
        {"launched together", true, 4, false, false},
        {"launched and closed", false, 4, true, false},
        {"launched and full", false, 2, false, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Net_Test_Server server(net_scenarios::Users());
        ASSERT_TRUE(server.Started);
        Net_Clients c(3);
        const auto users = net_scenarios::Users();
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(c.Enter_Lobby(i, server.Port(), users[i].first.c_str(), users[i].second.c_str()));
        ASSERT_EQ(c.Others_Pumped(0, [&] { return c[0].Net.Create("Arena", "", k.maxPlayers, 0, k.sync); }), NF_OK);
        NETFunc::Game arena = *net_scenarios::Wait_Game(c, 1, "Arena");
        ASSERT_EQ(c.Others_Pumped(1, [&] { return c[1].Net.Join(&arena, ""); }), NF_OK);
        if (k.closed)
            ASSERT_EQ(c[0].Net.CloseGame(), NF_OK);
        ASSERT_EQ(c[0].Net.Launch(true), NF_OK);
        ASSERT_EQ(c[1].Net.Launch(true), NF_OK);
        ASSERT_TRUE(c.Until([&] {
            const NETFunc::Game *listed = c[2].Net.FindGame("Arena");
            return c[0].Count(NF_MSG_LAUNCH) == 1 && c[1].Count(NF_MSG_LAUNCH) == 1 && listed &&
                   listed->IsLaunched() && listed->IsClosed() == k.closed;
        }));
        NETFunc::Game listed = *c[2].Net.FindGame("Arena");
        EXPECT_EQ(listed.IsShut(), !k.joins);
        ASSERT_EQ(c.Others_Pumped(2, [&] { return c[2].Net.Join(&listed, ""); }), k.joins ? NF_OK : NF_JOIN_CLOSED);
        if (!k.joins) {
            EXPECT_FALSE(c[2].Net.InGame());
            continue;
        }
        ASSERT_EQ(c[2].Net.Launch(true), NF_OK);
        ASSERT_TRUE(c.Until([&] { return c[2].Count(NF_MSG_LAUNCH) == 1; }));
        EXPECT_EQ(c[0].Count(NF_MSG_LAUNCH), 1);
        EXPECT_EQ(c[1].Count(NF_MSG_LAUNCH), 1);

        // Out of the game under way, and in again.
        ASSERT_EQ(c[2].Net.Leave(), NF_OK);
        ASSERT_TRUE(c.Until([&] {
            return !c[2].Net.InGame() && c[2].Net.Status() == NF_STATUS_READY && c[2].Net.FindGame("Arena");
        }));
        NETFunc::Game again = *c[2].Net.FindGame("Arena");
        EXPECT_TRUE(again.IsLaunched());
        EXPECT_FALSE(again.IsShut());
        ASSERT_EQ(c.Others_Pumped(2, [&] { return c[2].Net.Join(&again, ""); }), NF_OK);
        ASSERT_EQ(c[2].Net.Launch(true), NF_OK);
        ASSERT_TRUE(c.Until([&] { return c[2].Count(NF_MSG_LAUNCH) == 2; }));
        EXPECT_EQ(c[0].Count(NF_MSG_LAUNCH), 1);
    }
}

TEST(NetServerLists, TheHostClearsAllAIPlayersAtOnceAndAnotherPlayersClearIsRefused)
{
    Net_Test_Server server(net_scenarios::Users());
    ASSERT_TRUE(server.Started);
    Net_Clients c(2);
    ASSERT_NO_FATAL_FAILURE(lists::Host_Arena(c, server.Port(), 2));
    const char *names[] = {"Bot One", "Bot Two", "Bot Three"};
    for (uint8_t i = 0; i < 3; ++i) {
        NETFunc::AIPlayer bot = lists::Bot(static_cast<uint8_t>(i + 1), names[i], 1);
        ASSERT_EQ(c[0].Net.StoreAIPlayer(&bot), NF_OK);
    }
    auto both_have = [&](size_t n) {
        return c.Until([&] { return c[0].Net.GetAIPlayers().size() == n && c[1].Net.GetAIPlayers().size() == n; });
    };
    ASSERT_TRUE(both_have(3));

    int dropped = server.Server.DroppedFrames();
    ASSERT_EQ(c[1].Net.ClearAIPlayers(), NF_OK);   // sent; not the host's, so refused
    ASSERT_TRUE(c.Until([&] { return server.Server.DroppedFrames() == dropped + 1; }));
    EXPECT_TRUE(both_have(3));

    ASSERT_EQ(c[0].Net.ClearAIPlayers(), NF_OK);
    EXPECT_TRUE(both_have(0));
    // The lobby's lists hear one removal per AI player.
    EXPECT_EQ(c[1].Count(NF_MSG_AIPLAYER_REMOVE), 3);
    EXPECT_EQ(c[0].Count(NF_MSG_AIPLAYER_REMOVE), 3);
    ASSERT_EQ(c[1].Net.Leave(), NF_OK);
    ASSERT_TRUE(c.Until([&] { return !c[1].Net.InGame(); }));
    EXPECT_EQ(c[1].Net.ClearAIPlayers(), NF_REFUSED);   // outside a game nothing goes out
}

TEST(NetServerLists, TheSessionSetupOfTheHostClosesAndOpensHisGame)
{
    Net_Test_Server server(net_scenarios::Users());
    ASSERT_TRUE(server.Started);
    Net_Clients c(2);   // the second, made last, is the object the statics answer for
    ASSERT_TRUE(c.Enter_Lobby(0, server.Port(), "alice", "alice-pw"));
    ASSERT_TRUE(c.Enter_Lobby(1, server.Port(), "bob", "bob-pw"));
    ASSERT_EQ(c[1].Net.Create("Arena", "", 4, 0, false), NF_OK);
    ASSERT_FALSE(net_scenarios::Wait_Game(c, 0, "Arena")->IsClosed());

    NETFunc::GameSetup setup;
    const uint8_t packed[] = {4, 3, 2};
    setup.SetPacked(packed, sizeof packed);
    setup.SetClosed(true);
    ASSERT_EQ(NETFunc::SetGameSetupSession(&setup), NF_OK);
    ASSERT_TRUE(c.Until([&] { return c[0].Net.FindGame("Arena")->IsClosed(); }));
    EXPECT_EQ(c[1].Count(NF_MSG_GAMESETUP), 1);   // the record itself went too
    NETFunc::Game arena = *c[0].Net.FindGame("Arena");
    EXPECT_EQ(c[0].Net.Join(&arena, ""), NF_JOIN_CLOSED);

    setup.SetClosed(false);
    ASSERT_EQ(NETFunc::SetGameSetupSession(&setup), NF_OK);
    ASSERT_TRUE(c.Until([&] { return !c[0].Net.FindGame("Arena")->IsClosed(); }));
    EXPECT_EQ(c[0].Net.Join(&arena, ""), NF_OK);

    // A player's session setup does not close the game: only the setup
    // record goes out, and the server refuses it.
    int dropped = server.Server.DroppedFrames();
    setup.SetClosed(true);
    ASSERT_EQ(c[0].Net.SetSessionSetup(&setup), NF_OK);
    ASSERT_TRUE(c.Until([&] { return server.Server.DroppedFrames() == dropped + 1; }));
    Net_Clients more(1);
    ASSERT_TRUE(more.Enter_Lobby(0, server.Port(), "carol", "carol-pw"));
    EXPECT_FALSE(net_scenarios::Wait_Game(more, 0, "Arena")->IsClosed());
    EXPECT_EQ(server.Server.DroppedFrames(), dropped + 1);
}

namespace thaw {

// A server whose accounts file holds a one-time ticket for the user, and the
// launch file beside it, as mt7netd --launch-file leaves them.
struct Launched {
    explicit Launched(const char *game)
    {
        launch.server = "127.0.0.1";
        launch.user = "dave";
        launch.game = game;
        launch.ticket = "0123456789abcdef0123456789abcdef";
        NetAccount ticket;
        std::vector<NetAccount> accounts;
        for (const auto &u : net_scenarios::Users()) {
            NetAccount a;
            Account_Make(u.first.c_str(), u.second.c_str(), NET_TEST_ITERATIONS, false, a);
            accounts.push_back(a);
        }
        Account_Make("dave", launch.ticket.c_str(), NET_TEST_ITERATIONS, true, ticket);
        accounts.push_back(ticket);
        Accounts_Save(dir.file("accounts").c_str(), accounts);
        NetServer::Settings s;
        s.accountsPath = dir.file("accounts");
        s.iterations = NET_TEST_ITERATIONS;
        started = server.Start(s);
        launch.port = server.Port();
        started = started && Launch_Write(dir.file("launch").c_str(), launch);
        if (started)
            thread = std::thread([this] { server.Run(); });
    }
    ~Launched()
    {
        server.Stop();
        if (thread.joinable())
            thread.join();
    }
    std::string Path() { return dir.file("launch"); }

    Temp_Dir dir;
    NetLaunch launch;
    NetServer server;
    bool started = false;
    std::thread thread;
};

}   // namespace thaw

TEST(NetworkAPIThaw, AnOwnConnectionJoinsTheGameOfTheLaunchFileAndPlays)
{
    thaw::Launched l("Arena");
    ASSERT_TRUE(l.started);
    Net_Clients c(1);
    ASSERT_TRUE(c.Enter_Lobby(0, l.server.Port(), "alice", "alice-pw"));
    ASSERT_EQ(c[0].Net.Create("Arena", "", 4, 0, false), NF_OK);
    std::unique_ptr<Network_API> host(CreateNetworkAPI());
    ASSERT_EQ(host->ConnectExisting(NETFunc::Internet, c[0].Net.MyDP(), c[0].Net.MyId(), "alice"), NF_OK);

    std::unique_ptr<Network_API> own(CreateNetworkAPI());
    std::string path = l.Path();
    ASSERT_EQ(own->ConnectWithThaw(1, &path[0]), NF_OK);
    EXPECT_TRUE(own->Connected());
    EXPECT_NE(own->GetMyDPID(), 0);
    EXPECT_NE(own->GetMyDPID(), c[0].Net.MyId());
    EXPECT_EQ(NETFunc::Current(), &c[0].Net);   // the lobby's object stays the one the statics answer for

    // Game packets both ways over the own connection.
    packet p;
    Packet_Put_U32(p, 4, 0xC0FFEE);
    ASSERT_TRUE(own->BroadcastPacket(&p, true));
    ASSERT_TRUE(host->SendPacketTo(&p, own->GetMyDPID(), true));
    int toHost = 0, toOwn = 0;
    ASSERT_TRUE(net_scenarios::Net_Wait([&] {
        for (packet *q = host->GetMsgFromNetwork(); q; q = host->GetMsgFromNetwork(), ++toHost)
            host->ReleasePacket(q);
        for (packet *q = own->GetMsgFromNetwork(); q; q = own->GetMsgFromNetwork(), ++toOwn)
            own->ReleasePacket(q);
        return toHost == 1 && toOwn == 1;
    }));
    EXPECT_EQ(own->GetHostId(), c[0].Net.MyId());

    // The ticket is used up: a second connection with the same file fails.
    std::unique_ptr<Network_API> again(CreateNetworkAPI());
    EXPECT_NE(again->ConnectWithThaw(1, &path[0]), NF_OK);
    EXPECT_FALSE(again->Connected());
    own->Disconnect(true);
    host->Disconnect(true);
}

TEST(NetworkAPIThaw, AnOwnConnectionMakesTheGameOfTheLaunchFileAndHostsIt)
{
    thaw::Launched l("Arena");
    ASSERT_TRUE(l.started);
    std::unique_ptr<Network_API> own(CreateNetworkAPI());
    std::string path = l.Path();
    ASSERT_EQ(own->HostWithThaw(1, &path[0], 2), NF_OK);
    EXPECT_EQ(own->GetHostId(), own->GetMyDPID());
    own->StartKeepAliveThread();

    // A player in the lobby finds the game and joins it; the host hears of him.
    Net_Clients c(1);
    ASSERT_TRUE(c.Enter_Lobby(0, l.server.Port(), "alice", "alice-pw"));
    NETFunc::Game arena = *net_scenarios::Wait_Game(c, 0, "Arena");
    EXPECT_EQ(arena.GetMaxPlayers(), 2);
    ASSERT_EQ(c[0].Net.Join(&arena, ""), NF_OK);
    EXPECT_TRUE(net_scenarios::Net_Wait([&] {
        char *name = own->GetPlayerName(c[0].Net.MyId());
        own->ReleaseString(name);
        return name != nullptr;
    }));
    own->StopKeepAliveThread();
    EXPECT_TRUE(own->Connected());
    own->Disconnect(true);
    std::unique_ptr<Network_API> none(CreateNetworkAPI());
    EXPECT_NE(none->HostWithThaw(1, &path[0], 0), NF_OK);
}

TEST(NetworkAPIThaw, OtherTransportsAMissingFileAndARefusedJoinFail)
{
    thaw::Launched l("Nowhere");
    ASSERT_TRUE(l.started);
    std::string path = l.Path();
    const struct {
        const char *name;
        int type;
        const char *argument;
        int expect;
    } cases[] = {
        {"IPX", 0, path.c_str(), NF_TRANSPORT_UNUSABLE},
        {"serial line", 2, path.c_str(), NF_TRANSPORT_UNUSABLE},
        {"modem", 3, path.c_str(), NF_TRANSPORT_UNUSABLE},
        {"no argument", 1, nullptr, NF_REFUSED},
        {"no such file", 1, "/nonexistent/launch", NF_REFUSED},
    };
    for (const auto &k : cases) {
        Network_API api;
        std::string argument = k.argument ? k.argument : "";
        EXPECT_EQ(api.ConnectWithThaw(k.type, k.argument ? &argument[0] : nullptr), k.expect) << k.name;
        EXPECT_FALSE(api.Connected()) << k.name;
    }
    // Logged in, but the game will not have the player: its answer comes back.
    Net_Clients c(1);
    ASSERT_TRUE(c.Enter_Lobby(0, l.server.Port(), "alice", "alice-pw"));
    ASSERT_EQ(c[0].Net.Create("Nowhere", "secret", 4, 0, false), NF_OK);
    Network_API api;
    EXPECT_EQ(api.ConnectWithThaw(1, &path[0]), NF_JOIN_BAD_PASSWORD);
    EXPECT_FALSE(api.Connected());
}

namespace {

// A thread that runs what it is given, one job at a time, and reports back:
// the test's second thread, the one that pumps a connection.
class Pump_Thread {
public:
    Pump_Thread() : Thread([this] { Loop(); }) {}
    ~Pump_Thread()
    {
        Run([this] { Done = true; });
        Thread.join();
    }
    // Runs job on the thread; false when it does not finish by the deadline.
    bool Run(std::function<void()> job)
    {
        std::unique_lock<std::mutex> hold(Lock);
        Job = std::move(job);
        ++Asked;
        Wake.notify_all();
        return Wake.wait_for(hold, std::chrono::milliseconds(NET_TEST_DEADLINE_MS), [&] { return Finished == Asked; });
    }

private:
    void Loop()
    {
        std::unique_lock<std::mutex> hold(Lock);
        while (!Done) {
            Wake.wait(hold, [&] { return Asked != Finished; });
            Job();
            Finished = Asked;
            Wake.notify_all();
        }
    }
    std::mutex Lock;
    std::condition_variable Wake;
    std::function<void()> Job;
    int Asked = 0, Finished = 0;
    bool Done = false;
    std::thread Thread;
};

}   // namespace

// Two players in a game, each through a library object of his own; the
// first one's connection is serviced by a second thread.
class NetworkAPIThreads : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Started);
        ASSERT_NO_FATAL_FAILURE(lists::Host_Arena(c, server.Port(), 2));
        for (int i = 0; i < 2; ++i) {
            api[i].reset(CreateNetworkAPI());
            ASSERT_EQ(api[i]->ConnectExisting(NETFunc::Internet, c[i].Net.MyDP(), c[i].Net.MyId(), "p"), NF_OK);
        }
        dp = api[0]->GetDP();
        ASSERT_TRUE(pumper.Run([&] { api[0]->SetActiveThread(); }));
    }
    Net_Test_Server server{net_scenarios::Users()};
    Net_Clients c{2};
    std::unique_ptr<Network_API> api[2];
    NetConnection *dp = nullptr;
    Pump_Thread pumper;
};

TEST_F(NetworkAPIThreads, OnlyTheActiveThreadServicesTheConnectionOthersHandItTheirPackets)
{
    EXPECT_NE(dp->ActiveThread(), std::this_thread::get_id());

    // From this thread the packet waits for the active one, however often
    // this thread pumps.
    packet p;
    Packet_Put_U32(p, 4, 0xAB);
    ASSERT_TRUE(api[0]->BroadcastPacket(&p, true));
    api[0]->FlushNetwork();
    EXPECT_EQ(dp->Waiting(), 1);
    ASSERT_TRUE(pumper.Run([&] { api[0]->FlushNetwork(); }));
    EXPECT_EQ(dp->Waiting(), 0);
    int got = 0;
    ASSERT_TRUE(net_scenarios::Net_Wait([&] {
        for (packet *q = api[1]->GetMsgFromNetwork(); q; q = api[1]->GetMsgFromNetwork(), ++got)
            api[1]->ReleasePacket(q);
        return got == 1;
    }));

    // Received packets come in through the active thread's pump; any thread
    // takes them from the queue.
    ASSERT_TRUE(api[1]->SendPacketTo(&p, c[0].Net.MyId(), true));
    api[1]->FlushNetwork();
    int back = 0;
    ASSERT_TRUE(net_scenarios::Net_Wait([&] {
        EXPECT_TRUE(pumper.Run([&] { api[0]->FlushNetwork(); }));
        for (packet *q = api[0]->GetMsgFromNetwork(); q; q = api[0]->GetMsgFromNetwork(), ++back)
            api[0]->ReleasePacket(q);
        return back == 1;
    }));

    // Both threads at once: every packet goes out once, through the lock
    // and the hand-over.
    constexpr int EACH = 20;
    bool sentThere = true;
    ASSERT_TRUE(pumper.Run([&] {}));
    std::thread other([&] {
        for (int i = 0; i < EACH; ++i)
            sentThere = api[0]->BroadcastPacket(&p, true) && sentThere;
    });
    bool sentHere = true;
    for (int i = 0; i < EACH; ++i)
        sentHere = api[0]->BroadcastPacket(&p, true) && sentHere;
    other.join();
    EXPECT_TRUE(sentHere && sentThere);
    got = 0;
    ASSERT_TRUE(net_scenarios::Net_Wait([&] {
        EXPECT_TRUE(pumper.Run([&] { api[0]->FlushNetwork(); }));
        for (packet *q = api[1]->GetMsgFromNetwork(); q; q = api[1]->GetMsgFromNetwork(), ++got)
            api[1]->ReleasePacket(q);
        return got == 2 * EACH;
    }));

    // The keep-alive thread takes the connection over while it runs and
    // lets go when it stops.
    api[0]->StartKeepAliveThread();
    ASSERT_TRUE(net_scenarios::Net_Wait([&] { return dp->ActiveThread() != std::thread::id() && dp->Waiting() == 0; }));
    api[0]->StopKeepAliveThread();
    EXPECT_EQ(dp->ActiveThread(), std::thread::id());
    ASSERT_TRUE(api[0]->BroadcastPacket(&p, true));
    EXPECT_EQ(dp->Waiting(), 0);   // no active thread: sent from here
}

// A packet handed to the active thread and one sent after that thread let
// go (a leaving player's game-over from the frames, then his quit once the
// keep-alive thread has stopped) leave in the order they were sent.
TEST_F(NetworkAPIThreads, APacketSentAfterTheActiveThreadLetsGoFollowsThoseHandedToIt)
{
    packet first, second;
    Packet_Put_U32(first, 4, 1);
    Packet_Put_U32(second, 4, 2);
    ASSERT_TRUE(api[0]->BroadcastPacket(&first, true));
    EXPECT_EQ(dp->Waiting(), 1);
    ASSERT_TRUE(pumper.Run([&] { dp->ClearActiveThread(); }));
    ASSERT_TRUE(api[0]->BroadcastPacket(&second, true));
    EXPECT_EQ(dp->Waiting(), 0);
    std::vector<uint32_t> got;
    ASSERT_TRUE(net_scenarios::Net_Wait([&] {
        api[0]->FlushNetwork();
        for (packet *q = api[1]->GetMsgFromNetwork(); q; q = api[1]->GetMsgFromNetwork()) {
            uint32_t v = 0;
            Packet_Get_U32(*q, 4, v);
            got.push_back(v);
            api[1]->ReleasePacket(q);
        }
        return got.size() == 2;
    }));
    EXPECT_EQ(got, (std::vector<uint32_t>{1, 2}));
}

TEST(NetServerMalformed, BadFramesAreDroppedAndBothEndsStayAlive)
{
    Net_Test_Server server(net_scenarios::Users());
    ASSERT_TRUE(server.Started);
    Raw_Client raw(server.Port());
    ASSERT_TRUE(raw.Connected);
    ASSERT_TRUE(raw.Login("alice", "alice-pw"));
    Net_Clients c(1);
    ASSERT_TRUE(c.Enter_Lobby(0, server.Port(), "bob", "bob-pw"));

    std::vector<uint8_t> oversizeKey = {0, 20, 0};   // JOIN_GAME: a key of 20 bytes
    oversizeKey.resize(3 + NF_KEY_WIRE_BYTES, 1);
    const struct {
        const char *name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"short frame", {NF_FRAME_LOBBY, 0, 0}},
        {"body over 248", Net_Frame_Bytes(NF_MSG_CHAT, 0, std::vector<uint8_t>(NF_BODY_MAX + 1, 'x'))},
        {"unknown code", Net_Frame_Bytes(0x7F6E, 0, {1, 2, 3})},
        {"unterminated string", Net_Frame_Bytes(NF_MSG_CHAT, 0, {'a', 0, 0, 'h', 'i'})},
        {"oversize key", Net_Frame_Bytes(NF_MSG_JOIN_GAME, 0, std::vector<uint8_t>(oversizeKey.begin() + 1, oversizeKey.end()))},
        {"forged sender", Net_Frame_Bytes(NF_MSG_CHAT, static_cast<uint16_t>(raw.Id + 1), {'a', 0, 0, 'x', 0})},
        {"game packet outside a game", {NF_FRAME_GAME, 0, 0, 0, 0, 0, 0, 1, 0}},
        {"not a request", Net_Frame_Bytes(NF_MSG_LAUNCH, 0, {})},
        {"list record outside a game", Net_Frame_Bytes(NF_MSG_SET_STAT, 0, std::vector<uint8_t>(NF_KEY_WIRE_BYTES + 2, 0))},
        {"player blob over 8 bytes", Net_Frame_Bytes(NF_MSG_SET_PLAYERSETUP, 0, std::vector<uint8_t>(12, 9))},
        {"player blob past the body", Net_Frame_Bytes(NF_MSG_SET_PLAYERSETUP, 0, {8, 1, 2, 3})},
        {"player setup without its blob length", Net_Frame_Bytes(NF_MSG_SET_PLAYERSETUP, 0, {})},
        {"game size outside a game", Net_Frame_Bytes(NF_MSG_SET_GAME_SIZE, 0, {4, 0})},
    };
    for (const auto &k : cases) {
        int before = server.Server.DroppedFrames();
        raw.Send(k.bytes);
        EXPECT_TRUE(Wait_Until([&] { return server.Server.DroppedFrames() == before + 1; })) << k.name;
    }
    // Still there, both of them: the raw client's line reaches bob.
    NetFrame chat = Frame_Lobby(NF_MSG_CHAT);
    BodyWriter w(chat);
    w.U8(NF_CHAT_ALL);
    w.U16(0);
    w.String("still here");
    raw.Send(chat);
    EXPECT_TRUE(c.Until([&] { return net_scenarios::Has_Line(c[0], "a:still here"); }));
    EXPECT_EQ(c[0].Last(NF_MSG_CHAT)->sender, raw.Id);
}

// Chat lines that are not well-formed UTF-8, hold a control or are too long
// go to nobody, and their sender hears that the server refused them.
TEST(NetServerMalformed, ChatLinesNotPassedOnAreRefusedToTheirSender)
{
    Net_Test_Server server(net_scenarios::Users());
    ASSERT_TRUE(server.Started);
    Raw_Client raw(server.Port());
    ASSERT_TRUE(raw.Connected);
    ASSERT_TRUE(raw.Login("alice", "alice-pw"));
    Net_Clients c(1);
    ASSERT_TRUE(c.Enter_Lobby(0, server.Port(), "bob", "bob-pw"));
    const std::string tooLong(200, 'x');
    for (const char *text : {"caf\xe9", "rlo \xe2\x80\xae evil", "c1 \xc2\x9b", tooLong.c_str()}) {
        NetFrame bad = Frame_Lobby(NF_MSG_CHAT);
        BodyWriter b(bad);
        b.U8(NF_CHAT_ALL);
        b.U16(0);
        b.String(text);
        const int before = server.Server.DroppedFrames();
        raw.Send(bad);
        NetFrame answer;
        bool refused = false;
        while (!refused && raw.Receive(NF_MSG_REFUSED, answer))
            refused = answer.size >= 2 && (answer.body[0] | answer.body[1] << 8) == NF_MSG_CHAT;
        EXPECT_TRUE(refused) << Text_Escaped(text);
        EXPECT_EQ(server.Server.DroppedFrames(), before + 1) << Text_Escaped(text);
    }
    // A well-formed line reaches bob, accents and all.
    NetFrame accented = Frame_Lobby(NF_MSG_CHAT);
    BodyWriter a(accented);
    a.U8(NF_CHAT_ALL);
    a.U16(0);
    a.String("caf\xc3\xa9");
    raw.Send(accented);
    EXPECT_TRUE(c.Until([&] { return net_scenarios::Has_Line(c[0], "a:caf\xc3\xa9"); }));
    for (const std::string &line : c[0].Chat())
        EXPECT_EQ(line.find("evil"), std::string::npos) << Text_Escaped(line.c_str());
}

namespace records {

// The bytes of a player's data in a player record, after its name: the
// setup's length and bytes, then the blob's.
std::vector<uint8_t> Data_After_Name(const Net_Received &record, const char *name)
{
    size_t at = NF_PREC_DATA + strlen(name) + 1;
    if (record.body.size() < at)
        return {};
    return std::vector<uint8_t>(record.body.begin() + static_cast<long>(at), record.body.end());
}

// alice (0) hosts "Arena" for 4, carol (2) joins it, bob (1) stays in the
// lobby. Carol is made last: the statics answer for her.
void Arena_With_A_Watcher(Net_Clients &c, uint16_t port)
{
    const auto users = net_scenarios::Users();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(c.Enter_Lobby(i, port, users[i].first.c_str(), users[i].second.c_str()));
    ASSERT_EQ(c[0].Net.Create("Arena", "", 4, 0, false), NF_OK);
    NETFunc::Game arena = *net_scenarios::Wait_Game(c, 2, "Arena");
    ASSERT_EQ(c[2].Net.Join(&arena, ""), NF_OK);
    ASSERT_TRUE(c.Until([&] { return c[0].Net.Players().size() == 2 && c[2].Net.Players().size() == 2; }));
}

// The three users of the arena and dave, who comes to the lobby later.
std::vector<std::pair<std::string, std::string>> Users_And_A_Latecomer()
{
    auto users = net_scenarios::Users();
    users.emplace_back("dave", "dave-pw");
    return users;
}

bool Sizes_Seen(Net_Clients &c, int size)
{
    return c.Until([&] {
        const NETFunc::Game *watched = c[1].Net.FindGame("Arena");
        return watched && watched->GetMaxPlayers() == size && c[2].Net.GetSession() &&
               c[2].Net.GetSession()->GetMaxPlayers() == size && c[0].Net.GetSession() &&
               c[0].Net.GetSession()->GetMaxPlayers() == size;
    });
}

}   // namespace records

TEST(NetServerRecords, ThePlayersBlobTravelsInHisPlayerRecordByteForByte)
{
    Net_Test_Server server(net_scenarios::Users());
    ASSERT_TRUE(server.Started);
    Net_Clients c(2);
    ASSERT_TRUE(c.Enter_Lobby(0, server.Port(), "alice", "alice-pw"));
    ASSERT_TRUE(c.Enter_Lobby(1, server.Port(), "bob", "bob-pw"));
    ASSERT_TRUE(net_scenarios::All_See_Players(c, 2));

    NETFunc::PlayerSetup mine;
    const uint8_t packed[] = {0x11, 0x22, 0x33};
    mine.SetPacked(packed, sizeof packed);
    mine.GetBlob()[0] = 5;
    mine.GetBlob()[1] = -3;
    mine.SetBlobLen(NF_BLOB_MAX);
    ASSERT_EQ(c[0].Net.SetPlayerSetup(&mine), NF_OK);
    ASSERT_TRUE(c.Until([&] {
        const NETFunc::Player *a = c[1].Net.FindPlayer(c[0].Net.MyId());
        return a && a->GetBlobLen() == NF_BLOB_MAX;
    }));
    // As the other players have him: the blob's words, and the setup beside them.
    NETFunc::Player alice = *c[1].Net.FindPlayer(c[0].Net.MyId());
    EXPECT_EQ(alice.GetBlob()[0], 5);
    EXPECT_EQ(alice.GetBlob()[1], -3);
    EXPECT_EQ(alice.GetSetup(), std::vector<uint8_t>(packed, packed + sizeof packed));
    NETFunc::PlayerSetup fromList(&alice);
    EXPECT_EQ(fromList.GetBlobLen(), NF_BLOB_MAX);
    EXPECT_EQ(fromList.GetBlob()[1], -3);
    // The record's bytes: setup length, setup, blob length, the words little-endian.
    const std::vector<uint8_t> expect = {3, 0x11, 0x22, 0x33, 8, 5, 0, 0, 0, 0xFD, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(records::Data_After_Name(*c[1].Last(NF_MSG_PLAYERS_STORE), "alice"), expect);
    // Alice's own player, as the lobby copies it into her setup, carries it too.
    ASSERT_TRUE(c.Until([&] { return c[0].Net.GetPlayer()->GetBlobLen() == NF_BLOB_MAX; }));
    EXPECT_EQ(c[0].Net.GetPlayer()->GetBlob()[0], 5);

    // A shorter blob, then none: the others see the length change.
    mine.GetBlob()[0] = 0x01020304;
    mine.SetBlobLen(2);
    ASSERT_EQ(c[0].Net.SetPlayerSetup(&mine), NF_OK);
    ASSERT_TRUE(c.Until([&] { return c[1].Net.FindPlayer(c[0].Net.MyId())->GetBlobLen() == 2; }));
    EXPECT_EQ(c[1].Net.FindPlayer(c[0].Net.MyId())->GetBlob()[0], 0x0304);
    mine.SetBlobLen(0);
    ASSERT_EQ(c[0].Net.SetPlayerSetup(&mine), NF_OK);
    ASSERT_TRUE(c.Until([&] { return c[1].Net.FindPlayer(c[0].Net.MyId())->GetBlobLen() == 0; }));
    EXPECT_EQ(records::Data_After_Name(*c[1].Last(NF_MSG_PLAYERS_STORE), "alice"),
              (std::vector<uint8_t>{3, 0x11, 0x22, 0x33, 0}));

    // The largest setup that still fits a record with the blob goes; one
    // byte more is not sent at all.
    const int room = NF_BODY_MAX - NF_PREC_DATA - static_cast<int>(strlen("alice")) - 2 - 1 - NF_BLOB_MAX;
    std::vector<uint8_t> big(static_cast<size_t>(room), 0x5A);
    mine.SetPacked(big.data(), room);
    mine.SetBlobLen(NF_BLOB_MAX);
    ASSERT_EQ(c[0].Net.SetPlayerSetup(&mine), NF_OK);
    ASSERT_TRUE(c.Until([&] { return c[1].Net.FindPlayer(c[0].Net.MyId())->GetSetup().size() == big.size(); }));
    EXPECT_EQ(c[1].Net.FindPlayer(c[0].Net.MyId())->GetBlobLen(), NF_BLOB_MAX);
    EXPECT_EQ(c[1].Last(NF_MSG_PLAYERS_STORE)->body.size(), static_cast<size_t>(NF_BODY_MAX));
    int dropped = server.Server.DroppedFrames();
    big.push_back(0x5A);
    mine.SetPacked(big.data(), room + 1);
    ASSERT_EQ(c[0].Net.SetPlayerSetup(&mine), NF_OK);   // sent, and refused by the server
    ASSERT_TRUE(Wait_Until([&] { return server.Server.DroppedFrames() == dropped + 1; }));
}

TEST(NetServerRecords, OnlyTheHostSetsTheGameSizeAndEveryoneSeesIt)
{
    Net_Test_Server server(records::Users_And_A_Latecomer());
    ASSERT_TRUE(server.Started);
    Net_Clients c(3);
    ASSERT_NO_FATAL_FAILURE(records::Arena_With_A_Watcher(c, server.Port()));
    ASSERT_TRUE(records::Sizes_Seen(c, 4));

    NETFunc::GameSetup setup;
    const uint8_t packed[] = {7, 7};
    setup.SetPacked(packed, sizeof packed);
    setup.SetSize(6);
    ASSERT_EQ(c[0].Net.SetGameSetup(&setup), NF_OK);
    ASSERT_TRUE(records::Sizes_Seen(c, 6));
    EXPECT_EQ(NETFunc::gameSetup.GetMaxPlayers(), 6);   // carol's current game setup
    EXPECT_EQ(c[0].Count(NF_MSG_REFUSED), 0);

    // Sizes the server refuses to the host: beyond 64, below the two players
    // in the game, negative; and bodies of the wrong length.
    const struct {
        const char *name;
        std::vector<uint8_t> body;
    } bad[] = {
        {"over 64", {65, 0}},
        {"below the players present", {1, 0}},
        {"zero", {0, 0}},
        {"negative", {0xFF, 0xFF}},
        {"short body", {5}},
        {"trailing byte", {5, 0, 0}},
    };
    for (const auto &b : bad) {
        int refused = c[0].Count(NF_MSG_REFUSED);
        NETFunc::Message m(NF_MSG_SET_GAME_SIZE, b.body.data(), static_cast<int>(b.body.size()), NF_LOBBY_MESSAGE_ID);
        ASSERT_TRUE(NETFunc::Send(c[0].Net.MyDP(), &m, 0, NF_LOBBY_MESSAGE_ID, true)) << b.name;
        ASSERT_TRUE(c.Until([&] { return c[0].Count(NF_MSG_REFUSED) == refused + 1; })) << b.name;
        EXPECT_EQ(c[0].Last(NF_MSG_REFUSED)->body, (std::vector<uint8_t>{0x6E, 0x49})) << b.name;
    }

    // Carol is not the host: her size goes out with her setup and is refused.
    NETFunc::GameSetup forged;
    forged.SetSize(2);
    ASSERT_EQ(c[2].Net.SetGameSetup(&forged), NF_OK);
    ASSERT_TRUE(c.Until([&] { return c[2].Count(NF_MSG_REFUSED) == 1; }));
    EXPECT_EQ(c[2].Last(NF_MSG_REFUSED)->body, (std::vector<uint8_t>{0x6E, 0x49}));
    // Nothing changed: a later size of the host's is the next the others see.
    setup.SetSize(3);
    ASSERT_EQ(c[0].Net.SetGameSetup(&setup), NF_OK);
    ASSERT_TRUE(records::Sizes_Seen(c, 3));
    EXPECT_EQ(NETFunc::gameSetup.GetMaxPlayers(), 3);

    // The new limit holds for joins: with 3, bob still gets in; a fourth would not.
    NETFunc::Game arena = *c[1].Net.FindGame("Arena");
    EXPECT_EQ(c[1].Net.Join(&arena, ""), NF_OK);
    ASSERT_TRUE(c.Until([&] { return c[0].Net.Players().size() == 3; }));
    Net_Clients more(1);
    ASSERT_TRUE(more.Enter_Lobby(0, server.Port(), "dave", "dave-pw"));
    NETFunc::Game full = *net_scenarios::Wait_Game(more, 0, "Arena");
    EXPECT_EQ(full.GetMaxPlayers(), 3);
    EXPECT_EQ(more[0].Net.Join(&full, ""), NF_JOIN_CLOSED);
}

TEST(NetServerRecords, TheHostsUserFieldGoesInEveryGameRecordAndOnlyHisIsTaken)
{
    Net_Test_Server server(records::Users_And_A_Latecomer());
    ASSERT_TRUE(server.Started);
    Net_Clients c(3);
    ASSERT_NO_FATAL_FAILURE(records::Arena_With_A_Watcher(c, server.Port()));
    const NETFunc::Game *before = c[1].Net.FindGame("Arena");
    ASSERT_NE(before, nullptr);
    for (int i = 0; i < NF_USER_FIELD_BYTES; ++i)
        EXPECT_EQ(before->GetUserField()[i], 0) << i;

    auto Field_Seen = [&](const uint8_t *want) {
        return c.Until([&] {
            const NETFunc::Game *watched = c[1].Net.FindGame("Arena");
            const NETFunc::Session *hers = c[2].Net.GetSession();
            return watched && hers && memcmp(watched->GetUserField(), want, NF_USER_FIELD_BYTES) == 0 &&
                   memcmp(hers->GetUserField(), want, NF_USER_FIELD_BYTES) == 0;
        });
    };
    NETFunc::GameSetup setup;
    const uint8_t field[NF_USER_FIELD_BYTES] = {3, 0, 0, 0, 1, 0x80, 0, 0xFF};
    ASSERT_TRUE(setup.SetUserField(field, 4));
    setup.Pack();
    ASSERT_TRUE(setup.Grow(1));   // a byte of the lobby's behind the library part
    setup.m_body[NF_USER_FIELD_BYTES] = 0x42;
    ASSERT_EQ(c[0].Net.SetGameSetup(&setup), NF_OK);
    ASSERT_TRUE(Field_Seen(field));
    // Byte for byte at the end of the watcher's game record.
    const Net_Received *record = c[1].Last(NF_MSG_GAMES_STORE);
    ASSERT_NE(record, nullptr);
    ASSERT_GE(record->body.size(), static_cast<size_t>(NF_USER_FIELD_BYTES));
    EXPECT_EQ(std::vector<uint8_t>(record->body.end() - NF_USER_FIELD_BYTES, record->body.end()),
              std::vector<uint8_t>(field, field + NF_USER_FIELD_BYTES));
    // The setup itself reaches the game's players whole.
    ASSERT_TRUE(c.Until([&] {
        const Net_Received *got = c[2].Last(NF_MSG_GAMESETUP);
        return got && got->body == std::vector<uint8_t>(setup.m_body, setup.m_body + setup.m_size);
    }));

    // Carol is not the host: her setup is dropped and the field stays.
    int dropped = server.Server.DroppedFrames();
    NETFunc::GameSetup forged;
    const uint8_t hers[NF_USER_FIELD_BYTES] = {1};
    ASSERT_TRUE(forged.SetUserField(hers, 4));
    forged.Pack();
    ASSERT_EQ(c[2].Net.SetGameSetup(&forged), NF_OK);
    ASSERT_TRUE(Wait_Until([&] { return server.Server.DroppedFrames() == dropped + 1; }));

    // A setup too short to hold a user field leaves the game's as it was;
    // the host's next field is the next one everybody sees.
    NETFunc::GameSetup bare;
    const uint8_t packed[] = {7, 7};
    bare.SetPacked(packed, sizeof packed);
    ASSERT_EQ(c[0].Net.SetGameSetup(&bare), NF_OK);
    ASSERT_TRUE(c.Until([&] {
        const Net_Received *got = c[2].Last(NF_MSG_GAMESETUP_CHANGED);
        return got && got->body == std::vector<uint8_t>(packed, packed + sizeof packed);
    }));
    EXPECT_EQ(memcmp(c[1].Net.FindGame("Arena")->GetUserField(), field, NF_USER_FIELD_BYTES), 0);
    const uint8_t next[NF_USER_FIELD_BYTES] = {2, 0, 0, 0, 0};
    ASSERT_TRUE(setup.SetUserField(next, 4));
    setup.Pack();
    ASSERT_EQ(c[0].Net.SetGameSetup(&setup), NF_OK);
    ASSERT_TRUE(Field_Seen(next));
    for (const Net_Received &r : c[1].Got)
        if (r.code == NF_MSG_GAMES_STORE && r.body.size() >= NF_USER_FIELD_BYTES) {
            EXPECT_NE(r.body[r.body.size() - NF_USER_FIELD_BYTES], 1) << "carol's field was listed";
        }

    // A newcomer to the lobby hears the field with the game list.
    Net_Clients more(1);
    ASSERT_TRUE(more.Enter_Lobby(0, server.Port(), "dave", "dave-pw"));
    const NETFunc::Game *late = net_scenarios::Wait_Game(more, 0, "Arena");
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(memcmp(late->GetUserField(), next, NF_USER_FIELD_BYTES), 0);
}

// Our server's peers send every unreliable datagram too (a game's state
// goes through it to the other players): it tells each client so at the
// connection, and a round trip far above the last leaves the client's
// share whole.
TEST(NetServerThrottle, ARoundTripFarAboveTheLastDropsNoUnreliableDatagram)
{
    Net_Test_Server server(net_scenarios::Users());
    Raw_Client client(server.Port());
    ASSERT_TRUE(client.Connected);
    ASSERT_TRUE(Wait_Until([&] { return Net_Throttle_Kept(client.Host, client.Peer); }, NET_TEST_DEADLINE_MS))
        << "the server's setting never came";
    EXPECT_EQ(Net_Throttle_After_Slow_Round_Trips(client.Peer), static_cast<uint32_t>(ENET_PEER_PACKET_THROTTLE_SCALE));
}
