// A lobby server on 127.0.0.1 (any free port) on a thread of its own, and
// in-process clients of the network library that a test drives: each wait
// pumps every client and keeps what each received, until the state the test
// expects holds or the deadline passes. Header only: the server's and the
// relay's tests share it.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/net/connection.h"
#include "host/net/netfunc.h"
#include "host/netd/server.h"

constexpr uint32_t NET_TEST_ITERATIONS = 64;   // quick key derivation for test accounts
// Generous: through the relay a lost datagram costs ENet a growing wait.
constexpr int NET_TEST_DEADLINE_MS = 40000;

// A lobby frame's bytes as they travel, whatever its code and body.
inline std::vector<uint8_t> Net_Frame_Bytes(uint16_t code, uint16_t sender, const std::vector<uint8_t> &body)
{
    const size_t head = NF_FRAME_HEADER + NF_CODE_BYTES;
    std::vector<uint8_t> b(head + body.size());
    b[0] = NF_FRAME_LOBBY;
    b[1] = static_cast<uint8_t>(sender);
    b[2] = static_cast<uint8_t>(sender >> 8);
    b[5] = static_cast<uint8_t>(code);
    b[6] = static_cast<uint8_t>(code >> 8);
    std::copy(body.begin(), body.end(), b.begin() + static_cast<long>(head));
    return b;
}

class Net_Test_Server {
public:
    // Settings other than the accounts (limits, the clock) may be given.
    explicit Net_Test_Server(const std::vector<std::pair<std::string, std::string>> &users,
                             NetServer::Settings s = NetServer::Settings())
    {
        if (s.iterations == NF_DEFAULT_ITERATIONS)
            s.iterations = NET_TEST_ITERATIONS;   // an unknown user's challenge asks as many
        for (const auto &u : users) {
            NetAccount a;
            Account_Make(u.first.c_str(), u.second.c_str(), NET_TEST_ITERATIONS, false, a);
            s.accounts.push_back(a);
        }
        Started = Server.Start(s);
        if (Started)
            Thread = std::thread([this] { Server.Run(); });
    }
    ~Net_Test_Server()
    {
        Server.Stop();
        if (Thread.joinable())
            Thread.join();
    }
    uint16_t Port() const { return Server.Port(); }
    NetServer Server;
    bool Started = false;

private:
    std::thread Thread;
};

// What a client received, in order.
struct Net_Received {
    uint16_t code;
    uint16_t sender;
    std::vector<uint8_t> body;
};

struct Net_Client {
    NETFunc Net;
    std::vector<Net_Received> Got;

    void Pump()
    {
        for (int guard = 0; guard < 4096; ++guard) {
            NETFunc::Message *m = Net.GetMessage();
            if (!m)
                break;
            Got.push_back({m->GetCode(), m->GetSender(),
                           std::vector<uint8_t>(m->GetBody(), m->GetBody() + m->GetBodySize())});
            delete m;
        }
    }
    int Count(uint16_t code) const
    {
        return static_cast<int>(std::count_if(Got.begin(), Got.end(), [&](const Net_Received &r) { return r.code == code; }));
    }
    const Net_Received *Last(uint16_t code) const
    {
        for (auto it = Got.rbegin(); it != Got.rend(); ++it)
            if (it->code == code)
                return &*it;
        return nullptr;
    }
    // The chat lines received (kind and text), in order.
    std::vector<std::string> Chat() const
    {
        std::vector<std::string> lines;
        for (const Net_Received &r : Got)
            if (r.code == NF_MSG_CHAT && r.body.size() > 3)
                lines.push_back(std::string(1, static_cast<char>(r.body[0])) + ":" +
                                std::string(reinterpret_cast<const char *>(r.body.data() + 3)));
        return lines;
    }
};

class Net_Clients {
public:
    explicit Net_Clients(int n)
    {
        for (int i = 0; i < n; ++i)
            All.push_back(std::make_unique<Net_Client>());
    }
    Net_Client &operator[](int i) { return *All[static_cast<size_t>(i)]; }

    // Pumps every client until done() holds; false at the deadline.
    template <typename Condition>
    bool Until(Condition done, int deadlineMs = NET_TEST_DEADLINE_MS)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
        for (;;) {
            for (auto &c : All)
                c->Pump();
            if (done())
                return true;
            if (std::chrono::steady_clock::now() >= end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Runs a call of client i that blocks (a connect, a status request, a
    // join) while a thread keeps servicing the other clients' connections,
    // as their own processes would. A client left silent for a second makes
    // the server's round-trip estimate for it grow, and with it every wait
    // of ENet's before it repeats a lost datagram: on a bad line one unlucky
    // frame then holds its channel up for half a minute.
    template <typename Call>
    auto Others_Pumped(int i, Call call) -> decltype(call())
    {
        std::vector<NetConnection *> others;
        for (size_t j = 0; j < All.size(); ++j)
            if (static_cast<int>(j) != i && All[j]->Net.MyDP())
                others.push_back(All[j]->Net.MyDP());
        std::atomic<bool> done{false};
        std::thread pump([&] {
            while (!done.load()) {
                for (NetConnection *dp : others)
                    dp->Pump();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        const auto result = call();
        done.store(true);
        pump.join();
        return result;
    }

    // Chooses the server, logs in and waits for the answer: the status.
    int Login(int i, uint16_t port, const char *user, const char *password)
    {
        NETFunc &n = All[static_cast<size_t>(i)]->Net;
        NETFunc::Transport internet(NETFunc::Internet);
        Others_Pumped(i, [&] { return n.SetTransport(&internet); });
        NETFunc::Server server("127.0.0.1", port);
        if (Others_Pumped(i, [&] { return n.SetServer(&server); }) != NF_OK ||
            Others_Pumped(i, [&] { return n.Login(user, password); }) != NF_OK)
            return -1;
        Net_Client &c = *All[static_cast<size_t>(i)];
        Until([&] { return c.Count(NF_MSG_LOGGED_IN) + c.Count(NF_MSG_LOGIN_FAILED) > 0; });
        return n.Status();
    }

    // Logs in and enters the lobby.
    bool Enter_Lobby(int i, uint16_t port, const char *user, const char *password)
    {
        if (Login(i, port, user, password) != NF_STATUS_LOGGED_IN)
            return false;
        NETFunc &n = All[static_cast<size_t>(i)]->Net;
        if (Others_Pumped(i, [&] { return n.Connect(); }) != NF_OK)
            return false;
        return Until([&] { return n.Status() == NF_STATUS_READY; });
    }

    std::vector<std::unique_ptr<Net_Client>> All;
};
