// A crowd that logs in and enters the lobby at once: every player's list
// ends up holding everybody, and what it costs the wire grows with the
// records the lists need, not with a datagram for each of them.
#include <gtest/gtest.h>
#include <enet/enet.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "host/net/accounts.h"
#include "host/net/connection.h"
#include "host/net/wire.h"
#include "tests/support/net_session.h"

namespace {

constexpr int CROWD = 300;
// One player in this many speaks as an older client, which reads no batches.
constexpr int OLDER_CLIENT_EVERY = 10;

std::string Crowd_Name(int i)
{
    return "crowd" + std::to_string(i);
}

struct Crowd_Member {
    ENetPeer *peer = nullptr;
    int index = 0;
    bool readsBatches = true;
    bool in = false;
    std::set<uint16_t> listed;   // the lobby's player list as the server told it
    int datagrams = 0;           // what the server sent him once he was in
    int records = 0;             // the player records among it
};

void Send_To(ENetPeer *peer, const NetFrame &f)
{
    uint8_t bytes[NF_FRAME_MAX];
    const int n = Frame_Build(f, bytes);
    enet_peer_send(peer, NF_CHANNEL_RELIABLE,
                   enet_packet_create(bytes, static_cast<size_t>(n), ENET_PACKET_FLAG_RELIABLE));
}

// Every member of the crowd on one host of 127.0.0.1, serviced by the test.
class Crowd {
public:
    explicit Crowd(uint16_t port) : Members(CROWD)
    {
        Net_Initialize();
        Host = enet_host_create(nullptr, CROWD, NF_CHANNELS, 0, 0);
        ENetAddress server;
        enet_address_set_host_ip(&server, "127.0.0.1");
        server.port = port;
        for (int i = 0; i < CROWD; ++i) {
            Crowd_Member &m = Members[static_cast<size_t>(i)];
            m.index = i;
            m.readsBatches = i % OLDER_CLIENT_EVERY != 0;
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
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(NET_TEST_DEADLINE_MS);
        ENetEvent e;
        while (std::chrono::steady_clock::now() < end && !Complete())
            if (enet_host_service(Host, &e, 5) > 0)
                Handle(e);
        return Complete();
    }

    std::vector<Crowd_Member> Members;

private:
    bool Complete() const
    {
        for (const Crowd_Member &m : Members)
            if (!m.in || m.listed.size() != static_cast<size_t>(CROWD))
                return false;
        return true;
    }

    void Handle(const ENetEvent &e)
    {
        Crowd_Member &m = *static_cast<Crowd_Member *>(e.peer->data);
        if (e.type == ENET_EVENT_TYPE_CONNECT) {
            NetFrame hello = Frame_Lobby(NF_MSG_LOGIN_HELLO);
            BodyWriter w(hello);
            w.String(Crowd_Name(m.index).c_str());
            w.U8(0);
            if (m.readsBatches)
                w.U8(NF_HELLO_READS_BATCHES);
            Send_To(m.peer, hello);
        } else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
            std::vector<NetFrame> frames;
            EXPECT_TRUE(Frames_Parse(e.packet->data, e.packet->dataLength, frames, nullptr));
            EXPECT_TRUE(m.readsBatches || e.packet->data[0] != NF_FRAME_BATCH) << "a batch to an older client";
            m.datagrams += m.in;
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
        }
    }

    ENetHost *Host = nullptr;
};

}   // namespace

TEST(NetServerCrowd, EveryNewcomersListIsCompleteAndEveryoneIsToldOfHimInBatches)
{
    std::vector<std::pair<std::string, std::string>> users;
    for (int i = 0; i < CROWD; ++i)
        users.emplace_back(Crowd_Name(i), "pw");
    NetServer::Settings s;
    s.maxClients = CROWD + 10;
    s.maxClientsPerAddress = CROWD + 10;
    Net_Test_Server server(users, s);
    ASSERT_TRUE(server.Started);
    Crowd crowd(server.Port());
    ASSERT_TRUE(crowd.Until_Lists_Complete());

    // Each record came once at least; a player who reads batches had some
    // twenty of them in a datagram (far fewer when the round had few newcomers), an older client one in each.
    for (const Crowd_Member &m : crowd.Members) {
        SCOPED_TRACE(Crowd_Name(m.index));
        EXPECT_GE(m.records, CROWD);
        if (m.readsBatches)
            EXPECT_LT(m.datagrams * 4, m.records);
        else
            EXPECT_GE(m.datagrams, m.records);
    }
}
