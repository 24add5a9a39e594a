// The round trip of one 244-byte game packet on loopback: from one player to
// another through mt7netd and back (two relayed hops each way), against a
// bare ENet echo of the same packet in the same run. The goal is a median no
// more than twice the bare echo's.
#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "host/net/connection.h"
#include "host/network_api.h"
#include "tests/support/net_session.h"
#include "tests/support/net_stand_in.h"

namespace {

constexpr int ROUND_TRIP_DEADLINE_MS = 2000;

// An ENet host on 127.0.0.1 that sends every packet back to its sender.
class Bare_Echo {
public:
    Bare_Echo()
    {
        Host = Net_Loopback_Host(4, Port);
        Thread = std::thread([this] {
            ENetEvent e;
            while (!Stop.load())
                if (enet_host_service(Host, &e, 1) > 0 && e.type == ENET_EVENT_TYPE_RECEIVE)
                    enet_peer_send(e.peer, e.channelID, e.packet);   // the packet goes back as it came
        });
    }
    ~Bare_Echo()
    {
        Stop.store(true);
        Thread.join();
        enet_host_destroy(Host);
    }
    uint16_t Port = 0;

private:
    ENetHost *Host = nullptr;
    std::atomic<bool> Stop{false};
    std::thread Thread;
};

void BM_BareEnetEcho(benchmark::State &state)
{
    Bare_Echo echo;
    ENetHost *client = enet_host_create(nullptr, 1, NF_CHANNELS, 0, 0);
    ENetAddress a;
    enet_address_set_host_ip(&a, "127.0.0.1");
    a.port = echo.Port;
    ENetPeer *peer = enet_host_connect(client, &a, NF_CHANNELS, 0);
    ENetEvent e;
    bool connected = false;
    for (int i = 0; i < ROUND_TRIP_DEADLINE_MS && !connected; ++i)
        connected = enet_host_service(client, &e, 1) > 0 && e.type == ENET_EVENT_TYPE_CONNECT;
    uint8_t bytes[NF_GAME_PACKET_MAX] = {};
    for (auto _ : state) {
        enet_peer_send(peer, 0, enet_packet_create(bytes, sizeof bytes, ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(client);
        bool back = false;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ROUND_TRIP_DEADLINE_MS);
        while (!back && std::chrono::steady_clock::now() < end)
            if (enet_host_service(client, &e, 0) > 0 && e.type == ENET_EVENT_TYPE_RECEIVE) {
                enet_packet_destroy(e.packet);
                back = true;
            }
        if (!back)
            state.SkipWithError("no echo");
    }
    enet_host_destroy(client);
}

// Two players in one game on our server; the second sends each packet back.
void BM_RelayRoundTrip(benchmark::State &state)
{
    Net_Test_Server server({{"one", "one-pw"}, {"two", "two-pw"}});
    Net_Clients c(2);
    if (!c.Enter_Lobby(0, server.Port(), "one", "one-pw") || !c.Enter_Lobby(1, server.Port(), "two", "two-pw") ||
        c[0].Net.Create("Bench", "", 2, 0, false) != NF_OK || !c.Until([&] { return c[1].Net.FindGame("Bench"); })) {
        state.SkipWithError("no game");
        return;
    }
    NETFunc::Game game = *c[1].Net.FindGame("Bench");
    if (c[1].Net.Join(&game, "") != NF_OK) {
        state.SkipWithError("no join");
        return;
    }
    std::unique_ptr<Network_API> one(CreateNetworkAPI()), two(CreateNetworkAPI());
    one->ConnectExisting(NETFunc::Internet, c[0].Net.MyDP(), c[0].Net.MyId(), "one");
    two->ConnectExisting(NETFunc::Internet, c[1].Net.MyDP(), c[1].Net.MyId(), "two");
    std::atomic<bool> stop{false};
    std::thread echo([&] {
        while (!stop.load()) {
            packet *p = two->GetMsgFromNetwork();
            if (!p)
                continue;
            two->SendPacketTo(p, c[0].Net.MyId(), true);
            two->FlushNetwork();
            two->ReleasePacket(p);
        }
    });
    packet out;
    out.length = NF_GAME_PACKET_MAX;
    for (auto _ : state) {
        one->SendPacketTo(&out, c[1].Net.MyId(), true);
        one->FlushNetwork();
        packet *back = nullptr;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ROUND_TRIP_DEADLINE_MS);
        while (!back && std::chrono::steady_clock::now() < end)
            back = one->GetMsgFromNetwork();
        if (!back) {
            state.SkipWithError("no echo");
            break;
        }
        one->ReleasePacket(back);
    }
    stop.store(true);
    echo.join();
}

}   // namespace

BENCHMARK(BM_BareEnetEcho)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RelayRoundTrip)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
