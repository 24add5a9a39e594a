// A player's entry into a network game through a lossy line: the host's
// session and a joining client's, both real, over our server with the
// seeded relay in front of it. Each machine has its own player's unit and
// list of network objects; the client's keep-alive thread runs its entry
// exchange as it does in the game, and the test thread steps the host's
// frames (and the client's once it is let in), swapping the machines'
// globals only while it holds the client's units lock, which the client's
// handlers take.
#include "simnet/network.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cockpit/console.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/entity/netobject.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/world.h"
#include "host/data_transfer.h"
#include "host/mt7_log.h"
#include "host/net_packet.h"
#include "host/network_api.h"
#include "terrain/terrain.h"
#include "tests/simnet/network_game.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"
#include "tools/netchaos/relay.h"
#include "util/syscache.h"
#include "util/timers.h"

namespace network_entry_test {

constexpr double LOSS = 0.10;
constexpr int SEEDS = 20;
constexpr double ENTRY_SECONDS = 10.0;

struct Machine {
    Timers_Class timer;
    Network_Object_List *objects = nullptr;
    Entity_Class *local = nullptr;
    std::unique_ptr<Network_Class> net;
};

class NetworkEntry : public ::testing::Test {
protected:
    void SetUp() override
    {
        network_game::Plain_Messages(dir, config);
        config.SetMpGameType(MP_DEATHMATCH);
        Global_Config = &config;
        Global_Console = &console;
        CreateCacheGlobals();
        NetChaos::Settings s;
        s.serverPort = server.Port();
        ASSERT_TRUE(relay.Start(s));
        relayThread = std::thread([this] { relay.Run(); });
        ASSERT_NO_FATAL_FAILURE(network_game::Join_Two_Players(server, clients, api, relay.Port()));
        for (int i = 0; i < 2; ++i) {
            id[i] = clients[i].Net.MyId();
            // The lobby's hand-over leaves the library pumping until the
            // game's session takes the connection.
            api[i]->StartKeepAliveThread();
        }
    }
    void TearDown() override
    {
        End_Round();
        relay.Stop();
        if (relayThread.joinable())
            relayThread.join();
        for (auto &a : api)
            a.reset();
        Global_Console = nullptr;
        Global_Config = nullptr;
    }
    void Enter(int i)
    {
        networkObjects = m[i].objects;
        Global_User_Entity = m[i].local;
        Global_Network = m[i].net.get();
    }
    void Leave(int i)
    {
        m[i].objects = networkObjects;
        networkObjects = nullptr;
        Global_User_Entity = nullptr;
        Global_Network = nullptr;
    }
    // The host's frame, while the client's handlers wait for its lock.
    template <typename Then>
    void Host_Step(Then then)
    {
        Network_Units_Lock clientUnits(m[1].net.get());
        Leave(1);
        Enter(0);
        Step(0);
        then();
        Leave(0);
        Enter(1);
    }
    void Step(int i)
    {
        m[i].timer.Update_Timer_Uncapped();
        m[i].net->Update(terrain, 1.0 / 60);
    }
    Entity_Class *Player(int i)
    {
        Entity_Class *unit = new Entity_Class(false);
        dt_Gear gear{};
        strcpy(reinterpret_cast<char *>(&gear), "Hawk");
        unit->PutGearStructure(&gear);
        unit->SetSide(i + 1);
        return unit;
    }
    // The other player's unit here, built and present.
    static bool Present(uint16_t player)
    {
        Entity_Class *unit = Network_Class::FindUnit(player | 0x8000);
        return unit && !unit->isInitializing();
    }
    // Both sessions go (as the world's end would take them); the library
    // pumps again, and each side's marker, sent reliably after anything
    // the round left on its way, has reached the other: the next round
    // hears nothing of this one's reliable packets.
    void End_Round()
    {
        for (int i : {1, 0}) {
            if (!m[i].net && !m[i].local)
                continue;
            Enter(i);
            m[i].net.reset();
            if (m[i].local)
                m[i].local->Release();
            m[i].local = nullptr;
            Leave(i);
            if (m[i].objects)
                m[i].objects->Release();
            m[i].objects = nullptr;
        }
        relay.Retune(1, 0);
        for (auto &a : api)
            if (a)
                a->StartKeepAliveThread();
        if (!api[0] || !api[1])
            return;
        ++round;
        bool seen[2] = {};
        for (int i = 0; i < 2; ++i) {
            packet marker;
            Packet_Put_U16(marker, 2, Packet_Kind_Value('Z', 'Z'));
            Packet_Put_U16(marker, 4, static_cast<uint16_t>(round));
            api[i]->SendPacketTo(&marker, id[1 - i], true);
        }
        EXPECT_TRUE(Wait_Until(
            [&] {
                for (int i = 0; i < 2; ++i)
                    while (packet *p = api[i]->GetMsgFromNetwork()) {
                        uint16_t r = 0;
                        seen[i] = seen[i] || (Packet_Type(*p) == Packet_Kind_Value('Z', 'Z') &&
                                              Packet_Get_U16(*p, 4, r) && r == round);
                        api[i]->ReleasePacket(p);
                    }
                return seen[0] && seen[1];
            },
            30000))
            << "the round's traffic never drained";
    }
    // One entry on a line that loses `loss` of the datagrams from `seed`:
    // the seconds from the client's registration until it is let in and
    // has started, and each machine has the other's player present; a
    // negative figure when that did not happen within `deadline`.
    double Entry(uint32_t seed, double loss, double deadline)
    {
        relay.Retune(seed, loss);
        // The host has loaded its world and runs.
        Enter(0);
        m[0].timer.Set_Time_Mode(0.5);
        m[0].local = Player(0);
        Global_User_Entity = m[0].local;
        m[0].net.reset(new Network_Class(&m[0].timer, api[0].get(), nullptr));
        m[0].net->WaitForInitialization(terrain);
        const bool hostGo = Wait_Until([&] { return m[0].net->AreWeGo(); });
        for (int frame = 0; hostGo && frame < 11; ++frame)
            Step(0);
        Leave(0);
        if (!hostGo || !m[0].net->IsStarted())
            return -1;
        // The client's world is loaded: it registers, and its keep-alive
        // thread announces it and waits for the host's go.
        Enter(1);
        m[1].timer.Set_Time_Mode(0.5);
        m[1].local = Player(1);
        Global_User_Entity = m[1].local;
        const auto start = std::chrono::steady_clock::now();
        m[1].net.reset(new Network_Class(&m[1].timer, api[1].get(), nullptr));
        Global_Network = m[1].net.get();
        m[1].net->WaitForInitialization(terrain);
        bool hostHasClient = false, clientHasHost = false;
        const bool in = Wait_Until(
            [&] {
                Host_Step([&] { hostHasClient = Present(id[1]); });
                if (m[1].net->AreWeGo() || m[1].net->IsStarted())
                    Step(1);
                Network_Units_Lock units(m[1].net.get());
                clientHasHost = Present(id[0]);
                return m[1].net->IsStarted() && hostHasClient && clientHasHost;
            },
            static_cast<int>(deadline * 1000));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        Leave(1);
        if (!in)
            ADD_FAILURE() << "seed " << seed << ": go " << m[1].net->AreWeGo() << ", started "
                          << m[1].net->IsStarted() << ", the host has the client " << hostHasClient
                          << ", the client has the host " << clientHasHost;
        return in ? seconds : -1;
    }

    Temp_Dir dir;
    CConfiguration config;
    CConsole_Class console{320, 380, nullptr};
    CTerrain terrain;
    Net_Test_Server server{net_scenarios::Users()};
    NetChaos relay;
    std::thread relayThread;
    Net_Clients clients{2};
    std::unique_ptr<Network_API> api[2];
    uint16_t id[2] = {};
    Machine m[2];
    int round = 0;
};

// Twenty entries, each on a line that loses a tenth of its datagrams
// from a seed of its own: every newcomer is in within ten seconds.
TEST_F(NetworkEntry, ThroughALineThatLosesATenthEveryEntryArrivesWithinTenSeconds)
{
    for (uint32_t seed = 1; seed <= SEEDS; ++seed) {
        const double seconds = Entry(seed, LOSS, 30.0);
        End_Round();
        EXPECT_GE(seconds, 0) << "seed " << seed;
        EXPECT_LT(seconds, ENTRY_SECONDS) << "seed " << seed;
    }
    EXPECT_GT(relay.Dropped.load(), 0);
}

}   // namespace network_entry_test
