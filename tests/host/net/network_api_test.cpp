// The session's player list and statistics as frames from the server
// build them, in the orders a lossy line with a relay in between may bring
// them, and the goodbye of a closing connection: a stand-in server speaks
// ENet directly and sends hand-made frames on the reliable channel, which
// keeps their order.
#include <gtest/gtest.h>
#include <enet/enet.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "host/net/accounts.h"
#include "host/net/connection.h"
#include "host/net/netfunc.h"
#include "host/net/wire.h"
#include "host/network_api.h"
#include "tests/support/net_session.h"
#include "tests/support/net_stand_in.h"
#include "tests/support/net_throttle.h"
#include "tests/support/wait_until.h"

namespace {

constexpr uint16_t ME = 1, BOB = 2, CAROL = 3;

class Hand_Server {
public:
    Hand_Server() { Host = Net_Loopback_Host(1, Port); }
    ~Hand_Server()
    {
        if (Host)
            enet_host_destroy(Host);
    }

    // Opens the client's connection while this side answers it.
    NetConnection *Connect()
    {
        // This side hears of the connection last, when the client's answer
        // comes: it serves on until then, while the client pumps.
        std::atomic<bool> stop{false};
        std::atomic<ENetPeer *> peer{nullptr};
        std::thread answer([&] {
            ENetEvent e;
            while (!stop.load() && !peer.load())
                if (enet_host_service(Host, &e, 5) > 0 && e.type == ENET_EVENT_TYPE_CONNECT)
                    peer = e.peer;
        });
        NetConnection *dp = NetConnection::Open("127.0.0.1", Port, NET_TEST_DEADLINE_MS);
        if (dp)
            Wait_Until([&] { return dp->Pump() && peer.load(); }, NET_TEST_DEADLINE_MS);
        stop = true;
        answer.join();
        Peer = peer.load();
        if (!Peer && dp)
            dp->Release();
        return Peer ? dp : nullptr;
    }

    // The session on a connection to this server, as the lobby hands it over.
    bool Serve(Network_API &api)
    {
        NetConnection *dp = Port ? Connect() : nullptr;
        if (!dp)
            return false;
        const bool taken = api.ConnectExisting(NETFunc::Internet, dp, ME, "me") == NF_OK;
        dp->Release();   // the session holds its own reference
        return taken;
    }

    void Send(const NetFrame &f)
    {
        uint8_t b[NF_FRAME_MAX];
        const int n = Frame_Build(f, b);
        ASSERT_GT(n, 0);
        enet_peer_send(Peer, NF_CHANNEL_RELIABLE,
                       enet_packet_create(b, static_cast<size_t>(n), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(Host);
    }
    // Services the host until a frame with this code comes or the peer
    // leaves; true for the frame.
    bool Receive(uint16_t code, NetFrame &out)
    {
        return Wait_Until(
            [&] {
                ENetEvent e;
                while (enet_host_service(Host, &e, 5) > 0) {
                    if (e.type == ENET_EVENT_TYPE_DISCONNECT)
                        return true;   // too late: nothing more comes
                    if (e.type != ENET_EVENT_TYPE_RECEIVE)
                        continue;
                    const bool match = Frame_Parse(e.packet->data, e.packet->dataLength, out, nullptr) &&
                                       out.code == code;
                    enet_packet_destroy(e.packet);
                    if (match)
                        return true;
                }
                return false;
            },
            NET_TEST_DEADLINE_MS) &&
               out.code == code;
    }

    // Lets the session go while this side answers its goodbye.
    void Until_Gone(Network_API &api)
    {
        NetFrame none;
        std::thread answer([&] { Receive(NF_MSG_QUIT, none); });
        api.Disconnect(false);
        answer.join();
    }

    ENetHost *Host = nullptr;
    ENetPeer *Peer = nullptr;
    uint16_t Port = 0;
};

// The record the server gives of a player in the game.
NetFrame Roster(uint16_t id, const char *name, uint32_t flags = 0)
{
    NetFrame f = Frame_Lobby(NF_MSG_PLAYERS_STORE);
    BodyWriter w(f);
    w.U16(id);
    w.U8(1);    // group
    w.U8(0);
    w.U32(flags);
    w.U16(30);  // latency
    w.U16(0);   // key length
    w.U16(0);   // list key length
    const uint8_t zero[NF_PREC_PLAYERKEY - NF_PREC_LISTKEY + NF_KEY_BYTES] = {};
    w.Raw(zero, sizeof zero);
    w.String(name);
    w.U8(0);   // setup
    w.U8(0);   // blob
    return f;
}

// The server's word that a player has left the game.
NetFrame Gone(uint16_t id)
{
    NetFrame f = Frame_Lobby(NF_MSG_PLAYERS_REMOVE);
    BodyWriter w(f);
    NetKey list, player;
    list.length = 1;
    list.bytes[0] = NF_KEY_PLAYER_LIST;
    player.length = 3;
    player.bytes[0] = NF_KEY_PLAYER;
    player.bytes[1] = static_cast<uint8_t>(id);
    player.bytes[2] = static_cast<uint8_t>(id >> 8);
    w.Key(list);
    w.Key(player);
    return f;
}

// A player's statistics as the server passes them on (the sender stamped).
NetFrame Stats(uint16_t from, int kills, int deaths)
{
    NetFrame f = Frame_Lobby(NF_MSG_USER_STATS);
    f.sender = from;
    BodyWriter w(f);
    w.U8(0);
    w.U32(static_cast<uint32_t>(kills));
    w.U32(static_cast<uint32_t>(deaths));
    for (int i = 2; i < 4 + 2 + 6 + 17; ++i)
        w.U32(0);
    return f;
}

// A game packet after the others: once it is out, all before it were taken.
NetFrame Marker()
{
    NetFrame f;
    f.kind = NF_FRAME_GAME;
    f.sender = BOB;
    f.size = 4;
    f.body[2] = 'Z';
    f.body[3] = 'Z';
    return f;
}

struct Order_Case {
    const char *name;
    std::vector<NetFrame> frames;
    int bobDeaths;   // -1: bob has no statistics
    size_t players;
};

TEST(NetworkApiStats, StatisticsAreKeptWhateverOrderTheyComeInWithTheRoster)
{
    const Order_Case cases[] = {
        {"roster first", {Roster(BOB, "bob"), Stats(BOB, 0, 1)}, 1, 1},
        {"statistics before the roster", {Stats(BOB, 0, 2), Roster(BOB, "bob")}, 2, 1},
        {"doubled before the roster", {Stats(BOB, 0, 2), Stats(BOB, 0, 2), Roster(BOB, "bob")}, 2, 1},
        {"the newer waiting ones win", {Stats(BOB, 0, 1), Stats(BOB, 0, 2), Roster(BOB, "bob")}, 2, 1},
        {"newer after the roster", {Stats(BOB, 0, 1), Roster(BOB, "bob"), Stats(BOB, 0, 2), Roster(BOB, "bob")}, 2,
         1},
        {"another's roster takes none", {Stats(BOB, 0, 2), Roster(CAROL, "carol")}, -1, 1},
        {"roster doubled", {Roster(BOB, "bob"), Roster(BOB, "bob"), Stats(BOB, 1, 2)}, 2, 1},
    };
    for (const Order_Case &c : cases) {
        SCOPED_TRACE(c.name);
        Hand_Server server;
        Network_API api;
        ASSERT_TRUE(server.Serve(api));
        for (const NetFrame &f : c.frames)
            server.Send(f);
        server.Send(Marker());
        packet *marker = nullptr;
        ASSERT_TRUE(Wait_Until([&] { return (marker = api.GetMsgFromNetwork()) != nullptr; }, NET_TEST_DEADLINE_MS));
        EXPECT_EQ(marker->data[2], 'Z');
        api.ReleasePacket(marker);

        const std::vector<NS_PlayerStat> players = api.CopyPlayers();
        EXPECT_EQ(players.size(), c.players);
        bool bobHas = false;
        for (const NS_PlayerStat &p : players) {
            if (p.id == BOB && p.statsReceived) {
                bobHas = true;
                EXPECT_EQ(p.stats.deaths, c.bobDeaths);
            }
        }
        EXPECT_EQ(bobHas, c.bobDeaths >= 0);
        // Carol, when she joins, never gets Bob's waiting statistics.
        for (const NS_PlayerStat &p : players)
            EXPECT_FALSE(p.id == CAROL && p.statsReceived);
        server.Until_Gone(api);
    }
}

// Statistics sent just before leaving reach the server: the goodbye waits
// for them instead of throwing them away.
TEST(NetworkApiStats, TheLastStatisticsGoOutBeforeTheGoodbye)
{
    Hand_Server server;
    Network_API api;
    ASSERT_TRUE(server.Serve(api));
    dt_Stats last{};
    last.kills = 2;
    ASSERT_TRUE(api.UpdateUserStats(&last, true));
    std::atomic<bool> received{false};
    NetFrame got;
    std::thread serve([&] {
        received = server.Receive(NF_MSG_USER_STATS, got);
        NetFrame quit;
        server.Receive(NF_MSG_QUIT, quit);
        server.Receive(NF_MSG_QUIT, quit);   // serves on until the goodbye behind it
    });
    api.Disconnect(true);
    serve.join();
    ASSERT_TRUE(received.load());
    EXPECT_EQ(got.body[1], 2);   // after the final flag: the kills
}

// A player of the game who leaves, or the game lost to this machine, comes
// to the game as an event packet of this machine's own: player gone (1)
// when another player leaves, game lost (2) when the host leaves (nobody
// welcomes, respawns or ends the game any more) or the server is gone.
TEST(NetworkApiEvents, ALeavingPlayerOrALostGameBecomesAnEventPacket)
{
    struct Case {
        const char *name;
        std::vector<NetFrame> frames;
        bool serverGone;
        int player;   // -1: no event
        int event;
    };
    const Case cases[] = {
        {"a player leaves", {Roster(CAROL, "carol", NF_PLAYER_HOST), Roster(BOB, "bob"), Gone(BOB)}, false, BOB, 1},
        {"the host leaves", {Roster(BOB, "bob", NF_PLAYER_HOST), Roster(CAROL, "carol"), Gone(BOB)}, false, BOB, 2},
        {"one never in the game", {Roster(BOB, "bob", NF_PLAYER_HOST), Gone(CAROL)}, false, -1, 0},
        {"the server is gone", {Roster(BOB, "bob", NF_PLAYER_HOST)}, true, ME, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Hand_Server server;
        Network_API api;
        ASSERT_TRUE(server.Serve(api));
        for (const NetFrame &f : c.frames)
            server.Send(f);
        if (c.serverGone)
            enet_peer_disconnect_now(server.Peer, 0);
        else
            server.Send(Marker());
        std::vector<std::vector<uint8_t>> got;
        auto done = [&] { return !got.empty() && (c.serverGone || got.back()[2] == 'Z'); };
        ASSERT_TRUE(Wait_Until(
            [&] {
                for (packet *p = api.GetMsgFromNetwork(); p; p = api.GetMsgFromNetwork()) {
                    got.emplace_back(p->data, p->data + p->length);
                    api.ReleasePacket(p);
                }
                return done();
            },
            NET_TEST_DEADLINE_MS));
        if (!c.serverGone)
            got.pop_back();   // the marker
        if (c.player < 0) {
            EXPECT_TRUE(got.empty());
            continue;
        }
        ASSERT_EQ(got.size(), 1u);
        const std::vector<uint8_t> expect = {ME, 0, 'E', 'V', static_cast<uint8_t>(c.player),
                                             static_cast<uint8_t>(c.player >> 8), static_cast<uint8_t>(c.event)};
        EXPECT_EQ(got[0], expect);
        if (!c.serverGone)
            server.Until_Gone(api);
    }
}

// The server says goodbye as soon as a quit is in. When its answer to the
// quit and its goodbye reach the closing side together, that side still
// answers the goodbye, and the server hears the connection end at once
// rather than when the peer times out.
TEST(NetConnectionClose, GoodbyesThatCrossEndTheConnectionOnBothSides)
{
    Hand_Server server;
    NetConnection *dp = server.Connect();
    ASSERT_NE(dp, nullptr);
    ASSERT_TRUE(dp->Send(Frame_Lobby(NF_MSG_QUIT), true));
    ASSERT_TRUE(dp->Pump());   // the quit goes; nothing more is taken in until the close
    NetFrame quit;
    ASSERT_TRUE(server.Receive(NF_MSG_QUIT, quit));
    enet_host_flush(server.Host);            // the quit's acknowledgement,
    enet_peer_disconnect(server.Peer, 0);    // then the server's goodbye
    enet_host_flush(server.Host);
    std::atomic<bool> heard{false};
    std::thread serve([&] {
        heard = Wait_Until(
            [&] {
                ENetEvent e;
                while (enet_host_service(server.Host, &e, 5) > 0) {
                    if (e.type == ENET_EVENT_TYPE_DISCONNECT)
                        return true;
                    if (e.type == ENET_EVENT_TYPE_RECEIVE)
                        enet_packet_destroy(e.packet);
                }
                return false;
            },
            NF_PEER_TIMEOUT_MIN_MS / 3);
    });
    dp->Close(NF_PEER_TIMEOUT_MIN_MS / 3);
    serve.join();
    EXPECT_TRUE(heard.load());
    EXPECT_FALSE(dp->Connected());
    dp->Release();
}

// A login as a bad line with a relay may bring the server's side of it:
// a challenge before any login, every challenge twice, the login's answer
// twice and a challenge again after it. The library answers one challenge
// for its one login, which comes through; nothing else fails it or counts
// as another. A login without a password, or a second one while the first
// is under way, is refused here and never reaches the server.
TEST(NetFuncLogin, AStrayOrRepeatedChallengeNeitherFailsTheLoginNorMakesAnother)
{
    NetAccount account;
    ASSERT_TRUE(Account_Make("ada", "ada-pw", NET_TEST_ITERATIONS, false, account));
    Hand_Server server;
    ASSERT_NE(server.Port, 0);
    const uint8_t nonce[NF_NONCE_BYTES] = {7, 1, 8, 2, 8, 1, 8, 2, 8, 4, 5, 9, 0, 4, 5, 2};
    NetFrame challenge = Frame_Lobby(NF_MSG_LOGIN_CHALLENGE);
    BodyWriter w(challenge);
    w.Raw(account.salt, NF_SALT_BYTES);
    w.U32(account.iterations);
    w.Raw(nonce, NF_NONCE_BYTES);
    NetFrame loggedIn = Frame_Lobby(NF_MSG_LOGGED_IN);
    BodyWriter l(loggedIn);
    l.U16(ME);
    NetKey key;
    key.length = 3;
    key.bytes[0] = NF_KEY_PLAYER;
    key.bytes[1] = ME;
    l.Key(key);
    l.String("ada");
    l.String("");
    std::atomic<bool> stop{false};
    std::atomic<int> hellos{0}, proofs{0}, goodProofs{0};
    std::thread serve([&] {
        ENetEvent e;
        while (!stop.load()) {
            if (enet_host_service(server.Host, &e, 5) <= 0)
                continue;
            if (e.type == ENET_EVENT_TYPE_CONNECT)
                server.Peer = e.peer;
            if (e.type != ENET_EVENT_TYPE_RECEIVE)
                continue;
            NetFrame f;
            const bool parsed = Frame_Parse(e.packet->data, e.packet->dataLength, f, nullptr);
            enet_packet_destroy(e.packet);
            if (!parsed)
                continue;
            if (f.code == NF_MSG_SERVER_STATUS) {
                NetFrame status = Frame_Lobby(NF_MSG_SERVER_STATUS);
                BodyWriter answer(status);
                answer.U16(0);   // players on
                answer.String("");   // the build: not told
                server.Send(status);
                server.Send(challenge);
            } else if (f.code == NF_MSG_LOGIN_HELLO) {
                ++hellos;
                server.Send(challenge);
                server.Send(challenge);
            } else if (f.code == NF_MSG_LOGIN_PROOF) {
                ++proofs;
                uint8_t proof[NF_KEY_HASH_BYTES];
                if (BodyReader(f.body, f.size).Raw(proof, sizeof proof) && Account_Check(account, nonce, proof))
                    ++goodProofs;
                server.Send(loggedIn);
                server.Send(loggedIn);
                server.Send(challenge);
                server.Send(Frame_Lobby(NF_MSG_LOBBIES_CLEAR));   // the last: all before it has been taken
            }
        }
    });

    Net_Client c;
    NETFunc::Transport internet(NETFunc::Internet);
    c.Net.Servers().clear();
    ASSERT_EQ(c.Net.SetTransport(&internet), NF_OK);
    NETFunc::Server at("127.0.0.1", server.Port);
    ASSERT_EQ(c.Net.SetServer(&at), NF_OK);
    EXPECT_EQ(c.Net.Login("ada", ""), NF_REFUSED);
    EXPECT_EQ(c.Net.Login("", "ada-pw"), NF_REFUSED);
    ASSERT_EQ(c.Net.Login("ada", "ada-pw"), NF_OK);
    EXPECT_EQ(c.Net.Login("ada", "ada-pw"), NF_REFUSED);
    EXPECT_TRUE(Wait_Until([&] {
        c.Pump();
        return c.Count(NF_MSG_LOBBIES_CLEAR) > 0;
    }, NET_TEST_DEADLINE_MS));
    stop = true;
    serve.join();
    EXPECT_EQ(hellos.load(), 1);
    EXPECT_EQ(proofs.load(), 1);
    EXPECT_EQ(goodProofs.load(), 1);
    EXPECT_EQ(c.Count(NF_MSG_LOGIN_FAILED), 0);
    EXPECT_EQ(c.Count(NF_MSG_LOGGED_IN), 1);
    EXPECT_EQ(c.Net.Status(), NF_STATUS_LOGGED_IN);
    EXPECT_EQ(c.Net.MyId(), ME);
}

// A login answer that does not read whole is no login: the lobby hears a
// refusal (it went on to the next screen on the answer before, though the
// library was not logged in), and the next login, on a new connection,
// comes through.
TEST(NetFuncLogin, AMalformedLoginAnswerIsARefusalAndTheNextLoginConnectsAgain)
{
    Lobby_Stand_In server;
    ASSERT_NE(server.Port, 0);
    NetFrame answer = Frame_Lobby(NF_MSG_LOGGED_IN);
    BodyWriter w(answer);
    w.U16(Lobby_Stand_In::PLAYER_ID);
    w.Key(Lobby_Stand_In::Player_Key());
    w.String("pilot");
    const int whole = answer.size;
    const struct {
        const char *what;
        int size;
    } cuts[] = {{"no body", 0}, {"the id only", 2}, {"the name without its end", whole - 1}, {"no build", whole}};
    for (const auto &cut : cuts) {
        SCOPED_TRACE(cut.what);
        NetFrame bad = answer;
        bad.size = cut.size;
        uint8_t bytes[NF_FRAME_MAX];
        const int n = Frame_Build(bad, bytes);
        ASSERT_GT(n, 0);
        server.Answer_Login_With(Lobby_Stand_In::Login_Step::Answer, std::vector<uint8_t>(bytes, bytes + n));
        Net_Client c;
        ASSERT_TRUE(server.Start_Login(c));
        EXPECT_TRUE(Wait_Until([&] {
            c.Pump();
            return c.Count(NF_MSG_LOGGED_IN) + c.Count(NF_MSG_LOGIN_FAILED) > 0;
        }, NET_TEST_DEADLINE_MS));
        EXPECT_EQ(c.Count(NF_MSG_LOGGED_IN), 0);
        EXPECT_EQ(c.Count(NF_MSG_LOGIN_FAILED), 1);
        EXPECT_EQ(c.Net.Status(), NF_STATUS_SERVER_CHOSEN);
        EXPECT_EQ(c.Net.MyDP(), nullptr);

        server.Answer_Login_With(Lobby_Stand_In::Login_Step::Answer, {});
        ASSERT_EQ(c.Net.Login("pilot", "pilot-pw"), NF_OK);
        EXPECT_TRUE(Wait_Until([&] {
            c.Pump();
            return c.Count(NF_MSG_LOGGED_IN) > 0;
        }, NET_TEST_DEADLINE_MS));
        EXPECT_EQ(c.Net.Status(), NF_STATUS_LOGGED_IN);
        EXPECT_EQ(c.Net.MyId(), Lobby_Stand_In::PLAYER_ID);
    }
}

// A session's key: its kind and number.
NetKey Session_Key_Of(uint8_t kind, uint8_t number)
{
    NetKey key;
    key.length = 2;
    key.bytes[0] = kind;
    key.bytes[1] = number;
    return key;
}

// A frame whose body is a session's key.
NetFrame Keyed_Frame(uint16_t code, uint8_t kind, uint8_t number)
{
    NetFrame f = Frame_Lobby(code);
    BodyWriter(f).Key(Session_Key_Of(kind, number));
    return f;
}

// The entry into game 7, as the server sends it.
NetFrame Game_Entered()
{
    return Keyed_Frame(NF_MSG_GAME_ENTERED, NF_KEY_GAME, 7);
}

// Everything the stand-in sent so far has been taken by the client: a last
// frame (a lobbies' clear) sent behind it has come.
bool Taken_All_Sent(Lobby_Stand_In &server, Net_Client &c)
{
    const int before = c.Count(NF_MSG_LOBBIES_CLEAR);
    server.Send(Frame_Lobby(NF_MSG_LOBBIES_CLEAR));
    return Wait_Until([&] {
        c.Pump();
        return c.Count(NF_MSG_LOBBIES_CLEAR) > before;
    }, NET_TEST_DEADLINE_MS);
}

// An entry into a game or the lobby without a session key that reads is
// not an entry: the lobby, which went into the session it names, does not
// hear of it, and the library stays where it was.
TEST(NetFuncEntries, AnEntryWithoutASessionKeyIsNotPassedOn)
{
    Lobby_Stand_In server;
    Net_Client c;
    ASSERT_TRUE(server.Enter_Lobby(c));
    NetFrame tooLong = Frame_Lobby(NF_MSG_GAME_ENTERED);
    BodyWriter w(tooLong);
    w.U16(NF_KEY_BYTES + 1);
    const uint8_t bytes[NF_KEY_BYTES] = {NF_KEY_GAME, 7};
    w.Raw(bytes, sizeof bytes);
    server.Send(tooLong);
    server.Send(Frame_Lobby(NF_MSG_LOBBY_ENTERED));   // no key at all
    ASSERT_TRUE(Taken_All_Sent(server, c));
    EXPECT_EQ(c.Count(NF_MSG_GAME_ENTERED), 0);
    EXPECT_EQ(c.Count(NF_MSG_LOBBY_ENTERED), 1);   // the login's own
    EXPECT_FALSE(c.Net.InGame());

    server.Send(Game_Entered());
    EXPECT_TRUE(Wait_Until([&] {
        c.Pump();
        return c.Count(NF_MSG_GAME_ENTERED) > 0;
    }, NET_TEST_DEADLINE_MS));
    EXPECT_TRUE(c.Net.InGame());
}

// The host of a game has left it and the server names us its host: from
// that message on we are (the lobby enables the host's controls as it reads
// it), before our own player record says so.
TEST(NetFuncEntries, APlayerNamedTheHostIsTheHostAtOnce)
{
    Lobby_Stand_In server;
    Net_Client c;
    ASSERT_TRUE(server.Enter_Lobby(c));
    server.Send(Game_Entered());
    server.Send(Frame_Lobby(NF_MSG_HOST_CHANGED));
    ASSERT_TRUE(Wait_Until([&] {
        c.Pump();
        return c.Count(NF_MSG_HOST_CHANGED) > 0;
    }, NET_TEST_DEADLINE_MS));
    EXPECT_TRUE(c.Net.AmHost());
}

// A session's record as the server stores it in the lobbies' or the games'
// list: its key (kind, number), name and values.
NetFrame Session_Store(uint16_t code, uint8_t kind, uint8_t number, const char *name)
{
    NetFrame f = Frame_Lobby(code);
    BodyWriter w(f);
    w.Key(Session_Key_Of(kind, number));
    w.String(name);
    w.U16(0);
    w.U16(8);
    w.U8(0);
    w.U8(0);
    w.U16(0);
    const uint8_t field[NF_USER_FIELD_BYTES] = {};
    w.Raw(field, sizeof field);
    return f;
}

// A remove names the list it is for: a lobby's remove takes the lobby off
// the library's lobbies (before, it looked for the lobby's key among the
// games, found none and left the lobby listed), a game's the game.
TEST(NetFuncLists, ARemoveTakesTheSessionOffItsOwnList)
{
    Lobby_Stand_In server;
    Net_Client c;
    ASSERT_TRUE(server.Enter_Lobby(c));
    const auto named = [](const auto &list, const char *name) {
        for (const auto &s : list)
            if (std::string(s.GetName()) == name)
                return true;
        return false;
    };
    int marks = 0;
    const auto sent = [&] {
        server.Send(Frame_Lobby(NF_MSG_SERVER_STATUS));   // the last: all before it has been taken
        ++marks;
        return Wait_Until([&] {
            c.Pump();
            return c.Count(NF_MSG_SERVER_STATUS) >= marks;
        }, NET_TEST_DEADLINE_MS);
    };
    server.Send(Session_Store(NF_MSG_LOBBIES_STORE, NF_KEY_LOBBY, 2, "East"));
    server.Send(Session_Store(NF_MSG_GAMES_STORE, NF_KEY_GAME, 2, "Arena"));
    ASSERT_TRUE(sent());
    ASSERT_TRUE(named(c.Net.Lobbies(), "East"));
    ASSERT_TRUE(named(c.Net.Games(), "Arena"));

    server.Send(Keyed_Frame(NF_MSG_LOBBIES_REMOVE, NF_KEY_LOBBY, 2));
    ASSERT_TRUE(sent());
    EXPECT_FALSE(named(c.Net.Lobbies(), "East"));
    EXPECT_TRUE(named(c.Net.Games(), "Arena"));

    server.Send(Keyed_Frame(NF_MSG_GAMES_REMOVE, NF_KEY_GAME, 2));
    ASSERT_TRUE(sent());
    EXPECT_FALSE(named(c.Net.Games(), "Arena"));
}

// A join asked without waiting (the lobby's menus) that the server never
// answers is given up at the library's deadline and told as the end of the
// join; the game it enters late is left again at once, unseen by the
// lobby. Only the library tells the end of a join: a frame that says so
// does not read (its code is past the wire's).
TEST(NetFuncJoin, AJoinLeftUnansweredIsGivenUpAndTheGameItEntersLateIsLeftAgain)
{
    Lobby_Stand_In server;
    Net_Client c;
    ASSERT_TRUE(server.Enter_Lobby(c));
    server.Send(Net_Frame_Bytes(NF_MSG_JOIN_DONE, 0, {NF_OK}));
    server.Send(Session_Store(NF_MSG_GAMES_STORE, NF_KEY_GAME, 7, "Arena"));
    ASSERT_TRUE(Wait_Until([&] {
        c.Pump();
        return c.Net.FindGame("Arena") != nullptr;
    }, NET_TEST_DEADLINE_MS));
    EXPECT_EQ(c.Count(NF_MSG_JOIN_DONE), 0);

    const int patience = NETFunc::RequestTimeoutMs;
    NETFunc::RequestTimeoutMs = 300;
    NETFunc::Game arena = *c.Net.FindGame("Arena");
    EXPECT_EQ(c.Net.Join(&arena, "", false), NF_PENDING);
    EXPECT_TRUE(c.Net.JoinPending());
    // One request for a game at a time.
    EXPECT_EQ(c.Net.Join(&arena, "", false), NF_REFUSED);
    EXPECT_EQ(c.Net.Create("Mine", "", 2, 0, false, false), NF_REFUSED);
    ASSERT_TRUE(Wait_Until([&] {
        c.Pump();
        return c.Count(NF_MSG_JOIN_DONE) == 1;
    }, NET_TEST_DEADLINE_MS));
    NETFunc::RequestTimeoutMs = patience;
    EXPECT_EQ(c.Last(NF_MSG_JOIN_DONE)->body, std::vector<uint8_t>{NF_REFUSED});
    EXPECT_FALSE(c.Net.JoinPending());
    EXPECT_FALSE(c.Net.InGame());

    // The server's late yes and entry: the game is left again.
    NetFrame yes = Frame_Lobby(NF_MSG_JOIN_RESULT);
    BodyWriter(yes).U8(NF_OK);
    server.Send(yes);
    server.Send(Game_Entered());
    ASSERT_TRUE(Taken_All_Sent(server, c));
    EXPECT_EQ(c.Count(NF_MSG_GAME_ENTERED), 0);
    EXPECT_EQ(c.Count(NF_MSG_JOIN_DONE), 1);
    EXPECT_TRUE(Wait_Until([&] {
        c.Pump();
        return server.Received(NF_MSG_LEAVE_GAME) == 1;
    }, NET_TEST_DEADLINE_MS));
}

// The share of unreliable datagrams a peer sends (ENet's packet throttle)
// stays whole when a round trip comes far above the last, as a busy machine
// makes them: it fell to an eighth there, and a game's state packets, which
// bring a player's gear into the others' worlds, hardly got through for
// seconds. The client's connection sets its own peer so and tells the other
// end, whose peer takes the same setting.
TEST(NetConnectionThrottle, ARoundTripFarAboveTheLastDropsNoUnreliableDatagram)
{
    Hand_Server hand;
    NetConnection *dp = hand.Connect();
    ASSERT_NE(dp, nullptr);
    // The client's connection is pumped meanwhile, as its owner would.
    ASSERT_TRUE(Wait_Until(
        [&] {
            dp->Pump();
            return Net_Throttle_Kept(hand.Host, hand.Peer);
        },
        NET_TEST_DEADLINE_MS))
        << "the client's setting never came";
    EXPECT_EQ(Net_Throttle_After_Slow_Round_Trips(hand.Peer), static_cast<uint32_t>(ENET_PEER_PACKET_THROTTLE_SCALE));
    dp->Release();
}

}   // namespace
