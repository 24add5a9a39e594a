// A client that speaks ENet directly, to send what the library never would
// (malformed frames, floods, a login that is never finished) and to see
// exactly what the server answers. One thread at a time services it.
#pragma once

#include <enet/enet.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "host/net/accounts.h"
#include "host/net/connection.h"
#include "host/net/wire.h"
#include "tests/support/net_session.h"

class Raw_Client {
public:
    // From 127.0.0.1, or from another loopback address (127.0.0.2 …), which
    // the server sees as another machine.
    explicit Raw_Client(uint16_t port, const char *from = nullptr)
    {
        Net_Initialize();
        ENetAddress local{};
        if (from)
            enet_address_set_host_ip(&local, from);
        Host = enet_host_create(from ? &local : nullptr, 1, NF_CHANNELS, 0, 0);
        ENetAddress a;
        enet_address_set_host_ip(&a, "127.0.0.1");
        a.port = port;
        Peer = enet_host_connect(Host, &a, NF_CHANNELS, 0);
        Connected = Wait([&](const ENetEvent &e) { return e.type == ENET_EVENT_TYPE_CONNECT; });
        // The server counts the connection once it has our acknowledgement.
        enet_host_flush(Host);
    }
    // Says goodbye as it goes, as the library does. Without it the server
    // holds the connection until its time-out and goes on sending to its
    // port; the next client the test makes can be given that same port by
    // the system, and a goodbye meant for the old connection then drops the
    // new one while it connects.
    ~Raw_Client()
    {
        if (Connected && !Disconnected)
            enet_peer_disconnect_now(Peer, 0);
        enet_host_destroy(Host);
    }

    void Send(const std::vector<uint8_t> &bytes, bool flush = true)
    {
        enet_peer_send(Peer, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
        if (flush)
            enet_host_flush(Host);
    }
    void Send(const NetFrame &f, bool flush = true)
    {
        uint8_t b[NF_FRAME_MAX];
        int n = Frame_Build(f, b);
        Send(std::vector<uint8_t>(b, b + n), flush);
    }
    // Services the host until a frame with one of the codes comes; its
    // code, or 0 at the deadline.
    uint16_t Receive_Either(uint16_t a, uint16_t b, NetFrame &out, int deadlineMs = NET_TEST_DEADLINE_MS)
    {
        uint16_t got = 0;
        Wait(
            [&](const ENetEvent &e) {
                if (e.type == ENET_EVENT_TYPE_RECEIVE &&
                    Frame_Parse(e.packet->data, e.packet->dataLength, out, nullptr) && (out.code == a || out.code == b))
                    got = out.code;
                return got != 0;
            },
            deadlineMs);
        return got;
    }
    // Sends the first half of a login: the challenge's code, or
    // NF_MSG_LOGIN_FAILED when the server refuses before any.
    uint16_t Hello(const char *user, NetFrame &challenge)
    {
        NetFrame hello = Frame_Lobby(NF_MSG_LOGIN_HELLO);
        BodyWriter w(hello);
        w.String(user);
        w.U8(0);
        Send(hello);
        return Receive_Either(NF_MSG_LOGIN_CHALLENGE, NF_MSG_LOGIN_FAILED, challenge);
    }
    // Answers a challenge: NF_MSG_LOGGED_IN or NF_MSG_LOGIN_FAILED.
    uint16_t Proof(const char *user, const char *password, const NetFrame &challenge)
    {
        uint8_t proof[NF_KEY_HASH_BYTES];
        uint32_t iterations = challenge.body[16] | (challenge.body[17] << 8) | (challenge.body[18] << 16);
        Account_Proof(user, password, challenge.body, iterations, challenge.body + 20, proof);
        NetFrame answer = Frame_Lobby(NF_MSG_LOGIN_PROOF);
        BodyWriter(answer).Raw(proof, sizeof proof);
        Send(answer);
        uint16_t got = Receive_Either(NF_MSG_LOGGED_IN, NF_MSG_LOGIN_FAILED, Answer);
        if (got == NF_MSG_LOGGED_IN)
            Id = static_cast<uint16_t>(Answer.body[0] | (Answer.body[1] << 8));
        return got;
    }
    // Services the host until a received frame with this code (or the deadline).
    bool Receive(uint16_t code, NetFrame &out, int deadlineMs = NET_TEST_DEADLINE_MS)
    {
        return Receive_Either(code, code, out, deadlineMs) != 0;
    }
    // Services the host until match holds for an event (or the deadline);
    // the server's goodbye is noted on the way. A received packet is freed
    // here once match has seen it.
    template <typename Match>
    bool Wait(Match match, int deadlineMs = NET_TEST_DEADLINE_MS)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
        ENetEvent e;
        while (std::chrono::steady_clock::now() < end)
            if (enet_host_service(Host, &e, 5) > 0) {
                if (e.type == ENET_EVENT_TYPE_DISCONNECT)
                    Disconnected = true;
                const bool matched = match(e);
                if (e.type == ENET_EVENT_TYPE_RECEIVE)
                    enet_packet_destroy(e.packet);
                if (matched)
                    return true;
            }
        return false;
    }
    // Services the host until the server has hung up.
    bool Wait_Disconnected(int deadlineMs = NET_TEST_DEADLINE_MS)
    {
        return Disconnected || Wait([](const ENetEvent &e) { return e.type == ENET_EVENT_TYPE_DISCONNECT; }, deadlineMs);
    }
    // Logs in and enters the lobby.
    bool Login(const char *user, const char *password)
    {
        NetFrame challenge, in;
        if (Hello(user, challenge) != NF_MSG_LOGIN_CHALLENGE || Proof(user, password, challenge) != NF_MSG_LOGGED_IN)
            return false;
        Send(Frame_Lobby(NF_MSG_JOIN_LOBBY));
        return Receive(NF_MSG_LOBBY_ENTERED, in);
    }

    ENetHost *Host = nullptr;
    ENetPeer *Peer = nullptr;
    bool Connected = false;
    bool Disconnected = false;
    uint16_t Id = 0;
    NetFrame Answer;   // the server's answer to the last proof
};

