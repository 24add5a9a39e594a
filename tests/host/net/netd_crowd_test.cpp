// A crowd that logs in and enters the lobby at once: every player's list
// ends up holding everybody, and what it costs the wire grows with the
// records the lists need, not with a datagram for each of them; a crowd
// whose clients read one frame a datagram costs the server one packet for
// each player's record, not one for each list it goes in.
#include <gtest/gtest.h>
#include <enet/enet.h>

#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/net/accounts.h"
#include "host/net/connection.h"
#include "host/net/wire.h"
#include "tests/support/net_session.h"

namespace {

constexpr int CROWD = 300;
// The crowd mixes the clients of our releases: one player in this many
// reads no batches, one in this many reads plain batches, the others read
// compact ones.
constexpr int OLDER_CLIENT_EVERY = 10;
constexpr int PLAIN_BATCHES_EVERY = 3;

std::string Crowd_Name(int i)
{
    return "crowd" + std::to_string(i);
}

struct Crowd_Member {
    ENetPeer *peer = nullptr;
    int index = 0;
    bool readsBatches = true;
    bool readsCompact = true;
    bool in = false;
    std::set<uint16_t> listed;   // the lobby's player list as the server told it
    int datagrams = 0;           // what the server sent him once he was in
    int records = 0;             // the player records among it
    size_t bytes = 0;            // the size of those datagrams
    int lines = 0;               // chat lines heard
    int unnamed = 0;             // of them, lines whose sender was not in his list yet
    int removals = 0;            // players gone from his list
};

void Send_To(ENetPeer *peer, const NetFrame &f)
{
    uint8_t bytes[NF_FRAME_MAX];
    const int n = Frame_Build(f, bytes);
    enet_peer_send(peer, NF_CHANNEL_RELIABLE,
                   enet_packet_create(bytes, static_cast<size_t>(n), ENET_PACKET_FLAG_RELIABLE));
}

// Every member of the crowd on one host of 127.0.0.1, serviced by the test;
// one member in olderEvery reads no batches.
class Crowd {
public:
    // Its members are players first .. first + size - 1 of a lobby that
    // holds total players (0: this crowd alone).
    explicit Crowd(uint16_t port, int size = CROWD, int olderEvery = OLDER_CLIENT_EVERY, int first = 0, int total = 0)
        : Members(size), Total(total > 0 ? total : size)
    {
        Net_Initialize();
        Host = enet_host_create(nullptr, static_cast<size_t>(size), NF_CHANNELS, 0, 0);
        ENetAddress server;
        enet_address_set_host_ip(&server, "127.0.0.1");
        server.port = port;
        for (int i = 0; i < size; ++i) {
            Crowd_Member &m = Members[static_cast<size_t>(i)];
            m.index = first + i;
            m.readsBatches = i % olderEvery != 0;
            m.readsCompact = m.readsBatches && i % PLAIN_BATCHES_EVERY != 0;
            m.peer = enet_host_connect(Host, &server, NF_CHANNELS, 0);
            m.peer->data = &m;
        }
    }
    ~Crowd()
    {
        for (Crowd_Member &m : Members)
            enet_peer_disconnect_now(m.peer, 0);
        enet_host_destroy(Host);
    }

    // Services the crowd until every member is in with a complete list, or
    // the deadline.
    bool Until_Lists_Complete()
    {
        return Until([&] { return Complete(); });
    }

    // Services the crowd (and the host given) until done, or the deadline.
    template <typename Done> bool Until(Done done, ENetHost *also = nullptr)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(NET_TEST_DEADLINE_MS);
        ENetEvent e;
        std::uniform_int_distribution<int> pause(0, JitterMs * 1000);
        while (std::chrono::steady_clock::now() < end && !done()) {
            if (JitterMs > 0) {
                // What comes meanwhile waits in the socket, and is
                // acknowledged late.
                std::this_thread::sleep_for(std::chrono::microseconds(pause(Random)));
                while (enet_host_service(Host, &e, 0) > 0)
                    Handle(e);
            } else if (enet_host_service(Host, &e, 5) > 0) {
                Handle(e);
            }
            while (also && enet_host_service(also, &e, 0) > 0)
                Handle(e);
            if (Between)
                Between();
        }
        return done();
    }

    // A member who comes after the crowd, on a host of his own.
    void Add_Member(ENetHost *host, uint16_t port, int index, bool readsBatches)
    {
        Late = std::make_unique<Crowd_Member>();
        Late->index = index;
        Late->readsBatches = Late->readsCompact = readsBatches;
        ENetAddress server;
        enet_address_set_host_ip(&server, "127.0.0.1");
        server.port = port;
        Late->peer = enet_host_connect(host, &server, NF_CHANNELS, 0);
        Late->peer->data = Late.get();
    }

    void Say(Crowd_Member &m, const char *text)
    {
        NetFrame chat = Frame_Lobby(NF_MSG_CHAT);
        BodyWriter w(chat);
        w.U8(NF_CHAT_ALL);
        w.U16(0);
        w.String(text);
        Send_To(m.peer, chat);
    }

    bool Complete() const
    {
        for (const Crowd_Member &m : Members)
            if (!m.in || static_cast<int>(m.listed.size()) != Total)
                return false;
        return true;
    }
    ENetHost *Own_Host() const { return Host; }

    std::vector<Crowd_Member> Members;
    std::unique_ptr<Crowd_Member> Late;
    // Done at each turn of Until (a server the test steps itself).
    std::function<void()> Between;
    // Up to this long between the crowd's looks at its socket, at random
    // (0: it looks all the time): the round trips the server measures vary
    // as on a real line.
    int JitterMs = 0;

    void Handle(const ENetEvent &e)
    {
        Crowd_Member &m = *static_cast<Crowd_Member *>(e.peer->data);
        if (e.type == ENET_EVENT_TYPE_CONNECT) {
            NetFrame hello = Frame_Lobby(NF_MSG_LOGIN_HELLO);
            BodyWriter w(hello);
            w.String(Crowd_Name(m.index).c_str());
            w.U8(0);
            if (m.readsBatches)
                w.U8(m.readsCompact ? NF_HELLO_READS_BATCHES | NF_HELLO_READS_COMPACT : NF_HELLO_READS_BATCHES);
            Send_To(m.peer, hello);
        } else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
            std::vector<NetFrame> frames;
            EXPECT_TRUE(Frames_Parse(e.packet->data, e.packet->dataLength, frames, nullptr));
            const uint8_t kind = e.packet->data[0];
            EXPECT_TRUE(m.readsBatches || kind != NF_FRAME_BATCH) << "a batch to an older client";
            EXPECT_TRUE(m.readsCompact || kind != NF_FRAME_COMPACT_BATCH) << "a compact batch to a client without";
            EXPECT_TRUE(!m.readsCompact || kind != NF_FRAME_BATCH) << "a plain batch to a client of compact ones";
            m.datagrams += m.in;
            m.bytes += m.in ? e.packet->dataLength : 0;
            for (const NetFrame &f : frames)
                On_Frame(m, f);
            enet_packet_destroy(e.packet);
        }
    }

    void On_Frame(Crowd_Member &m, const NetFrame &f)
    {
        BodyReader r(f.body, f.size);
        uint16_t id = 0;
        if (f.code == NF_MSG_LOGIN_CHALLENGE) {
            uint8_t salt[NF_SALT_BYTES], nonce[NF_NONCE_BYTES], proof[NF_KEY_HASH_BYTES];
            uint32_t iterations = 0;
            ASSERT_TRUE(r.Raw(salt, sizeof salt) && r.U32(iterations) && r.Raw(nonce, sizeof nonce));
            ASSERT_TRUE(Account_Proof(Crowd_Name(m.index).c_str(), "pw", salt, iterations, nonce, proof));
            NetFrame answer = Frame_Lobby(NF_MSG_LOGIN_PROOF);
            BodyWriter(answer).Raw(proof, sizeof proof);
            Send_To(m.peer, answer);
        } else if (f.code == NF_MSG_LOGGED_IN) {
            m.in = true;
            Send_To(m.peer, Frame_Lobby(NF_MSG_JOIN_LOBBY));
        } else if (f.code == NF_MSG_PLAYERS_CLEAR) {
            m.listed.clear();
        } else if (f.code == NF_MSG_PLAYERS_STORE && r.U16(id)) {
            m.listed.insert(id);
            ++m.records;
        } else if (f.code == NF_MSG_PLAYERS_REMOVE) {
            NetKey list, player;
            ASSERT_TRUE(r.Key(list) && r.Key(player) && player.length == 3);
            m.listed.erase(static_cast<uint16_t>(player.bytes[1] | (player.bytes[2] << 8)));
            ++m.removals;
        } else if (f.code == NF_MSG_CHAT) {
            ++m.lines;
            m.unnamed += m.listed.count(f.sender) == 0;
        }
    }

    int Total;   // the players a complete list holds

private:
    ENetHost *Host = nullptr;
    std::mt19937 Random{7};
};

}   // namespace

// The crowd in the lobby, every list complete; one account more for a
// newcomer.
class NetServerCrowd : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<std::pair<std::string, std::string>> users;
        for (int i = 0; i <= CROWD; ++i)
            users.emplace_back(Crowd_Name(i), "pw");
        NetServer::Settings s;
        s.maxClients = CROWD + 10;
        s.maxClientsPerAddress = CROWD + 10;
        server = std::make_unique<Net_Test_Server>(users, s);
        ASSERT_TRUE(server->Started);
        crowd = std::make_unique<Crowd>(server->Port());
        ASSERT_TRUE(crowd->Until_Lists_Complete());
    }
    std::unique_ptr<Net_Test_Server> server;
    std::unique_ptr<Crowd> crowd;
};

TEST_F(NetServerCrowd, EveryNewcomersListIsCompleteAndEveryoneIsToldOfHimInBatches)
{

    // Each record came once at least; a player who reads batches had some
    // twenty of them in a datagram (far fewer when the round had few
    // newcomers), an older client one in each, and compact batches took
    // half the room of plain ones at most.
    size_t bytes[2] = {}, records[2] = {};
    for (const Crowd_Member &m : crowd->Members) {
        SCOPED_TRACE(Crowd_Name(m.index));
        EXPECT_GE(m.records, CROWD);
        if (m.readsBatches)
            EXPECT_LT(m.datagrams * 4, m.records);
        else
            EXPECT_GE(m.datagrams, m.records);
        if (m.readsBatches) {
            bytes[m.readsCompact] += m.bytes;
            records[m.readsCompact] += static_cast<size_t>(m.records);
        }
    }
    ASSERT_GT(records[0], 0u);
    ASSERT_GT(records[1], 0u);
    EXPECT_LT(bytes[1] * 2 * records[0], bytes[0] * records[1]) << "compact: " << bytes[1] << " bytes for "
                                                                 << records[1] << " records, plain: " << bytes[0]
                                                                 << " for " << records[0];
}

// A newcomer whose list of a crowded lobby is still on its way hears the
// crowd's chat meanwhile: each line's sender reaches him first, so that
// every line is named. He reads no batches, so that his list goes a frame
// a datagram, and he takes in nothing while the crowd talks.
TEST_F(NetServerCrowd, ALineFromAPlayerTheNewcomersListHasNotReachedIsNamed)
{
    constexpr int TALKERS = 100;
    std::unique_ptr<ENetHost, void (*)(ENetHost *)> host(enet_host_create(nullptr, 1, NF_CHANNELS, 0, 0),
                                                          enet_host_destroy);
    ENetHost *own = host.get();
    ASSERT_NE(own, nullptr);
    crowd->Add_Member(own, server->Port(), CROWD, false);
    Crowd_Member &late = *crowd->Late;
    ASSERT_TRUE(crowd->Until([&] { return late.in; }, own));
    // His entry has gone out; while he takes nothing in, his list stops at
    // what his queue holds, and the talkers speak.
    for (int i = 0; i < TALKERS; ++i)
        crowd->Say(crowd->Members[static_cast<size_t>(i)], "hello");
    ASSERT_TRUE(crowd->Until([&] { return crowd->Members.back().lines >= TALKERS; }));
    ASSERT_TRUE(crowd->Until([&] { return late.lines >= TALKERS && late.listed.size() > CROWD; }, own));
    EXPECT_EQ(late.unnamed, 0) << "lines came before their senders' records";
    EXPECT_EQ(crowd->Members.back().unnamed, 0);
    enet_peer_disconnect_now(late.peer, 0);
}

// A crowd of clients that each read one frame a datagram: every list is
// complete, each record came as a datagram of its own, and the server built
// a packet for a player's record only when it changed (its latency, once a
// second), not once for every list it went in. The crowd's round trips
// vary (it looks at its socket every 0 to 20 ms, at random), so that the
// round trip of the moment changes with nearly every acknowledgement, as
// on a real line: a record that carried it would change as often.
TEST(NetServerSingleFrameCrowd, EachPlayersRecordIsOnePacketForEveryList)
{
    constexpr int SIZE = 120;
    std::vector<std::pair<std::string, std::string>> users;
    for (int i = 0; i < SIZE; ++i)
        users.emplace_back(Crowd_Name(i), "pw");
    NetServer::Settings s;
    s.maxClients = SIZE + 10;
    s.maxClientsPerAddress = SIZE + 10;
    Net_Test_Server server(users, s);
    ASSERT_TRUE(server.Started);
    const auto start = std::chrono::steady_clock::now();
    Crowd crowd(server.Port(), SIZE, 1);
    crowd.JitterMs = 20;
    ASSERT_TRUE(crowd.Until_Lists_Complete());
    const int seconds = static_cast<int>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count());
    int records = 0;
    for (const Crowd_Member &m : crowd.Members) {
        EXPECT_GE(m.datagrams, m.records) << Crowd_Name(m.index);
        records += m.records;
    }
    ASSERT_GE(records, SIZE * SIZE);
    // A record changes once a second at most (its latency): each player's
    // first packet, and one for each second begun since.
    const int packets = server.Server.ListRecordPackets();
    EXPECT_LE(packets, SIZE * (seconds + 2)) << packets << " packets in " << seconds << " s";
    EXPECT_LT(packets * 10, records) << packets << " packets for " << records << " records";
}

// A crowd of clients that read one frame a datagram leaves at once (their
// program ends): those who stay hear of it as their queues drain, not a
// removal for every leaver at once in each of their queues, which for a
// thousand players held tens of megabytes until acknowledged. The test
// steps the server itself: the stayers take nothing in until the server has
// handled the departures, then find at most a list's window of removals on
// their line, and in the end every leaver gone from their lists.
TEST(NetServerSingleFrameCrowd, ACrowdThatLeavesAtOnceIsToldAsTheStayersQueuesDrain)
{
    constexpr int STAYERS = 8, LEAVERS = 120, ALL = STAYERS + LEAVERS;
    constexpr int LIST_WINDOW = 64;   // datagrams of a list on their way to one player
    NetServer server;
    NetServer::Settings s;
    s.maxClients = ALL + 10;
    s.maxClientsPerAddress = ALL + 10;
    s.iterations = NET_TEST_ITERATIONS;
    for (int i = 0; i < ALL; ++i) {
        NetAccount a;
        ASSERT_TRUE(Account_Make(Crowd_Name(i).c_str(), "pw", NET_TEST_ITERATIONS, false, a));
        s.accounts.push_back(a);
    }
    ASSERT_TRUE(server.Start(s));
    Crowd stayers(server.Port(), STAYERS, 1, 0, ALL);
    auto leavers = std::make_unique<Crowd>(server.Port(), LEAVERS, 1, STAYERS, ALL);
    stayers.Between = [&] { server.Step(0); };
    ASSERT_TRUE(stayers.Until([&] { return stayers.Complete() && leavers->Complete(); }, leavers->Own_Host()));
    // The last acknowledgements reach the server.
    int turns = 0;
    stayers.Until([&] { return ++turns > 20; }, leavers->Own_Host());
    leavers.reset();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(NET_TEST_DEADLINE_MS);
    while (server.ClientCount() > STAYERS && std::chrono::steady_clock::now() < end)
        server.Step(5);
    ASSERT_EQ(server.ClientCount(), STAYERS);
    server.Step(0);
    // What the server sent meanwhile is in the stayers' socket: taken in,
    // without a look at the socket again.
    ENetEvent e;
    ENetHost *own = stayers.Own_Host();
    for (int r = enet_host_service(own, &e, 0); r > 0; r = enet_host_check_events(own, &e))
        stayers.Handle(e);
    for (const Crowd_Member &m : stayers.Members) {
        EXPECT_GT(m.removals, 0) << Crowd_Name(m.index);
        EXPECT_LE(m.removals, LIST_WINDOW) << Crowd_Name(m.index);
    }
    stayers.Total = STAYERS;
    ASSERT_TRUE(stayers.Until([&] { return stayers.Complete(); }));
}

// A crowd's connections all wait in the server's socket: one round takes
// them all in (ENet stops reading at each), so that no newcomer's login
// waits a round for every one ahead of him. The test drives the rounds.
TEST(NetServerCrowdRounds, OneRoundTakesInEveryConnectionWaiting)
{
    constexpr int WAITING = 20;
    NetServer server;
    NetServer::Settings s;
    s.maxClientsPerAddress = WAITING;
    ASSERT_TRUE(server.Start(s));
    std::unique_ptr<ENetHost, void (*)(ENetHost *)> host(enet_host_create(nullptr, WAITING, NF_CHANNELS, 0, 0),
                                                          enet_host_destroy);
    ASSERT_NE(host.get(), nullptr);
    ENetAddress address;
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = server.Port();
    for (int i = 0; i < WAITING; ++i)
        ASSERT_NE(enet_host_connect(host.get(), &address, NF_CHANNELS, 0), nullptr);
    enet_host_flush(host.get());
    server.Step(0);   // the connections' first words, answered: no connection is complete yet
    // Every client hears the answer; the acknowledgements that complete the
    // connections go out together.
    int connected = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(NET_TEST_DEADLINE_MS);
    ENetEvent e;
    while (connected < WAITING && std::chrono::steady_clock::now() < end)
        if (enet_host_service(host.get(), &e, 5) > 0 && e.type == ENET_EVENT_TYPE_CONNECT)
            ++connected;
    ASSERT_EQ(connected, WAITING);
    enet_host_flush(host.get());
    EXPECT_EQ(server.ClientCount(), 0);
    server.Step(0);
    EXPECT_EQ(server.ClientCount(), WAITING);
}
