// A stand-in for our lobby server, to test the client's side of the wire:
// it speaks ENet directly on 127.0.0.1 on a thread of its own, answers a
// status question, a login (it checks no password: its challenge asks one
// iteration) and the entry into the lobby, and sends, in order on the
// reliable channel, whatever bytes a test hands it: frames the server
// would never send. Header only.
#pragma once

#include <enet/enet.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "host/net/accounts.h"
#include "host/net/connection.h"
#include "host/net/netfunc.h"
#include "host/net/wire.h"
#include "tests/support/net_session.h"

// An ENet host on 127.0.0.1 at a free port for up to `peers` peers; null
// (and port 0) when none could be made.
inline ENetHost *Net_Loopback_Host(size_t peers, uint16_t &port)
{
    Net_Initialize();
    ENetAddress a;
    enet_address_set_host_ip(&a, "127.0.0.1");
    a.port = 0;
    ENetHost *host = enet_host_create(&a, peers, NF_CHANNELS, 0, 0);
    ENetAddress bound;
    port = host && enet_socket_get_address(host->socket, &bound) == 0 ? bound.port : 0;
    return host;
}

class Lobby_Stand_In {
public:
    static constexpr uint16_t PLAYER_ID = 1;

    Lobby_Stand_In()
    {
        Host = Net_Loopback_Host(4, Port);
        if (Port)
            Thread = std::thread([this] { Serve(); });
    }
    ~Lobby_Stand_In()
    {
        Done.store(true);
        if (Thread.joinable())
            Thread.join();
        if (Host)
            enet_host_destroy(Host);
    }
    Lobby_Stand_In(const Lobby_Stand_In &) = delete;
    Lobby_Stand_In &operator=(const Lobby_Stand_In &) = delete;

    // Bytes to the client that logged in last, as one ENet packet.
    void Send(const std::vector<uint8_t> &bytes)
    {
        std::lock_guard<std::mutex> hold(Lock);
        Outbox.push_back(bytes);
    }
    void Send(const NetFrame &f)
    {
        uint8_t b[NF_FRAME_MAX];
        const int n = Frame_Build(f, b);
        Send(std::vector<uint8_t>(b, b + (n > 0 ? n : 0)));
    }

    // The login's two answers (the challenge, the login's answer) as these
    // bytes instead of the stand-in's own; empty bytes give its own again.
    enum class Login_Step { Challenge, Answer };
    void Answer_Login_With(Login_Step step, const std::vector<uint8_t> &bytes)
    {
        std::lock_guard<std::mutex> hold(Lock);
        (step == Login_Step::Challenge ? Challenge : Login_Answer) = bytes;
    }

    // The key the client is given at its login, and the lobby's.
    static NetKey Player_Key()
    {
        NetKey k;
        k.length = NF_PLAYER_KEY_BYTES;
        k.bytes[0] = NF_KEY_PLAYER;
        k.bytes[1] = static_cast<uint8_t>(PLAYER_ID);
        return k;
    }
    static NetKey Lobby_Key()
    {
        NetKey k;
        k.length = 2;
        k.bytes[0] = NF_KEY_LOBBY;
        k.bytes[1] = 1;
        return k;
    }

    // Chooses the stand-in and sends the login's first step: false when
    // the client refuses or cannot connect.
    bool Start_Login(Net_Client &c)
    {
        NETFunc::Transport internet(NETFunc::Internet);
        c.Net.Servers().clear();   // no status questions to other servers
        NETFunc::Server at("127.0.0.1", Port);
        return c.Net.SetTransport(&internet) == NF_OK && c.Net.SetServer(&at) == NF_OK &&
               c.Net.Login("pilot", "pilot-pw") == NF_OK;
    }

    // Chooses the stand-in, logs in and enters its lobby: true when the
    // client is ready there within the deadline.
    bool Enter_Lobby(Net_Client &c, int deadlineMs = NET_TEST_DEADLINE_MS)
    {
        if (!Start_Login(c))
            return false;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
        bool asked = false;
        while (std::chrono::steady_clock::now() < end) {
            c.Pump();
            if (!asked && c.Net.Status() == NF_STATUS_LOGGED_IN) {
                if (c.Net.Connect() != NF_OK)
                    return false;
                asked = true;
            }
            if (c.Net.Status() == NF_STATUS_READY)
                return true;
            if (c.Net.Status() == NF_STATUS_DISCONNECTED)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    uint16_t Port = 0;
    // The challenges and login answers sent so far.
    std::atomic<int> Login_Answers{0};
    // How many lobby frames of a code the stand-in has received.
    int Received(uint16_t code)
    {
        std::lock_guard<std::mutex> hold(Lock);
        return static_cast<int>(std::count(Codes.begin(), Codes.end(), code));
    }

private:
    void Serve()
    {
        ENetEvent e;
        while (!Done.load()) {
            std::deque<std::vector<uint8_t>> out;
            {
                std::lock_guard<std::mutex> hold(Lock);
                out.swap(Outbox);
            }
            for (const auto &b : out)
                if (Player)
                    enet_peer_send(Player, NF_CHANNEL_RELIABLE,
                                   enet_packet_create(b.data(), b.size(), ENET_PACKET_FLAG_RELIABLE));
            if (!out.empty())
                enet_host_flush(Host);
            if (enet_host_service(Host, &e, 1) <= 0)
                continue;
            if (e.type == ENET_EVENT_TYPE_DISCONNECT && e.peer == Player)
                Player = nullptr;
            if (e.type != ENET_EVENT_TYPE_RECEIVE)
                continue;
            NetFrame f;
            const bool parsed = Frame_Parse(e.packet->data, e.packet->dataLength, f, nullptr);
            enet_packet_destroy(e.packet);
            if (parsed && f.kind == NF_FRAME_LOBBY) {
                {
                    std::lock_guard<std::mutex> hold(Lock);
                    Codes.push_back(f.code);
                }
                Answer(e.peer, f);
            }
        }
    }

    // The frame, or the bytes given instead of it.
    void Reply(ENetPeer *peer, const NetFrame &f, std::vector<uint8_t> bytes)
    {
        if (bytes.empty()) {
            uint8_t b[NF_FRAME_MAX];
            const int n = Frame_Build(f, b);
            bytes.assign(b, b + (n > 0 ? n : 0));
        }
        if (!bytes.empty())
            enet_peer_send(peer, NF_CHANNEL_RELIABLE,
                           enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(Host);
    }

    void Answer(ENetPeer *peer, const NetFrame &f)
    {
        NetFrame out;
        BodyWriter w(out);
        std::vector<uint8_t> instead;
        switch (f.code) {
        case NF_MSG_SERVER_STATUS:
            out = Frame_Lobby(NF_MSG_SERVER_STATUS);
            w.U16(1);
            w.String("");   // the build: not told
            break;
        case NF_MSG_LOGIN_HELLO: {
            Player = peer;
            out = Frame_Lobby(NF_MSG_LOGIN_CHALLENGE);
            const uint8_t zero[NF_SALT_BYTES > NF_NONCE_BYTES ? NF_SALT_BYTES : NF_NONCE_BYTES] = {};
            w.Raw(zero, NF_SALT_BYTES);
            w.U32(1);
            w.Raw(zero, NF_NONCE_BYTES);
            std::lock_guard<std::mutex> hold(Lock);
            instead = Challenge;
            break;
        }
        case NF_MSG_LOGIN_PROOF:
            out = Frame_Lobby(NF_MSG_LOGGED_IN);
            w.U16(PLAYER_ID);
            w.Key(Player_Key());
            w.String("pilot");
            w.String("");
            {
                std::lock_guard<std::mutex> hold(Lock);
                instead = Login_Answer;
            }
            break;
        case NF_MSG_JOIN_LOBBY:
            out = Frame_Lobby(NF_MSG_LOBBY_ENTERED);
            w.Key(Lobby_Key());
            break;
        default: return;   // the stand-in takes every other request silently
        }
        Reply(peer, out, instead);
        if (f.code == NF_MSG_LOGIN_HELLO || f.code == NF_MSG_LOGIN_PROOF)
            Login_Answers.fetch_add(1);
    }

    ENetHost *Host = nullptr;
    ENetPeer *Player = nullptr;   // the serving thread's own
    std::thread Thread;
    std::atomic<bool> Done{false};
    std::mutex Lock;
    std::deque<std::vector<uint8_t>> Outbox;
    std::vector<uint8_t> Challenge, Login_Answer;
    std::vector<uint16_t> Codes;
};
