// One frame of a network game's session for a player among eight remote
// gears: the session's Update (the local gear's state to each of the eight,
// the pump and the handlers) with the eight gears' state packets of that
// frame waiting, over our server on loopback. The eight gears are played
// by the other connection of the game. Goal: 0.5 ms a frame (0.03 of a
// 16.7 ms frame).
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cockpit/console.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/world.h"
#include "host/net/netfunc.h"
#include "host/net_packet.h"
#include "host/network_api.h"
#include "simnet/network.h"
#include "terrain/terrain.h"
#include "tests/support/net_session.h"
#include "util/syscache.h"
#include "util/timers.h"

namespace {

constexpr int REMOTE_GEARS = 8;
constexpr int GEAR_STATE_SIZE = 240;
constexpr double FRAME = 1.0 / 60.0;
// The eight packets of a frame are on their way for this long before it.
constexpr auto DELIVERY = std::chrono::microseconds(300);
const std::vector<std::pair<std::string, std::string>> USERS = {{"alice", "alice-pw"}, {"bob", "bob-pw"}};

const char *const MESSAGE_FILES[] = {"netmsg.txt", "taunts.txt", "netsquad.txt"};

// The message files the session reads, in a directory of its own (its
// name in lower case: file names are looked up so).
std::string Message_Files()
{
    static int made = 0;
    const std::string objects = "/tmp/mt7_net_frame_" + std::to_string(getpid()) + "_" + std::to_string(made++) + "/";
    if (mkdir(objects.c_str(), 0700) != 0)
        return std::string();
    for (const char *name : MESSAGE_FILES)
        if (FILE *f = fopen((objects + name).c_str(), "w")) {
            for (int i = 0; i < 30; ++i)
                fprintf(f, "text %d\n", i);
            fclose(f);
        }
    return objects;
}

void Remove_Message_Files(const std::string &objects)
{
    for (const char *name : MESSAGE_FILES)
        remove((objects + name).c_str());
    rmdir(objects.c_str());
}

// Bob's gear i: a walker's state, moving one step a frame.
void Gear_State(packet &p, uint16_t objectId, double time, uint16_t sender)
{
    p = packet();
    Packet_Put_U16(p, 0, sender);
    Packet_Put_U16(p, 2, Packet_Kind_Value('B', 'G'));
    Packet_Put_U16(p, 4, objectId);
    Packet_Put_U16(p, 6, objectId);
    Packet_Put_Double(p, 8, time);
    Packet_Put_Double(p, 22 + 24, 1.0);   // the rotation's w
    Packet_Put_Double(p, 54, time);       // x: a step a frame
    Packet_Put_U8(p, GEAR_STATE_SIZE - 1, 0);
    p.length = GEAR_STATE_SIZE;
}

void BM_NetworkFrameWithEightRemoteGears(benchmark::State &state)
{
    Net_Test_Server server(USERS);
    Net_Clients clients(2);
    bool joined = server.Started;
    for (int i = 0; i < 2 && joined; ++i)
        joined = clients.Enter_Lobby(i, server.Port(), USERS[i].first.c_str(), USERS[i].second.c_str());
    joined = joined && clients[0].Net.Create("Arena", "", 4, 2, false) == NF_OK;
    joined = joined && clients.Until([&] { return clients[1].Net.FindGame("Arena") != nullptr; });
    if (joined) {
        NETFunc::Game arena = *clients[1].Net.FindGame("Arena");
        joined = clients[1].Net.Join(&arena, "") == NF_OK &&
                 clients.Until([&] { return clients[0].Net.Players().size() == 2; });
    }
    std::unique_ptr<Network_API> api[2];
    for (int i = 0; i < 2 && joined; ++i) {
        api[i].reset(CreateNetworkAPI());
        joined = api[i]->ConnectExisting(NETFunc::Internet, clients[i].Net.MyDP(), clients[i].Net.MyId(),
                                         USERS[i].first.c_str()) == NF_OK;
    }
    if (!joined) {
        state.SkipWithError("the game could not be joined on loopback");
        return;
    }
    const uint16_t alice = clients[0].Net.MyId(), bob = clients[1].Net.MyId();

    CConfiguration config;
    const std::string objects = Message_Files();
    config.SetObjectsPath(objects.c_str());
    config.SetMultiPlayer(true);
    config.SetMpGameType(MP_DEATHMATCH);
    Global_Config = &config;
    CConsole_Class console(320, 380, nullptr);
    Global_Console = &console;
    CreateCacheGlobals();
    Timers_Class timer;
    timer.Set_Time_Mode(FRAME);
    CTerrain terrain;

    Entity_Class *local = new Entity_Class(false);
    local->ForceObjectId(alice | 0x8000);
    local->SetNetworkId(alice);
    local->SetSide(1);
    Global_User_Entity = local;
    auto net = std::make_unique<Network_Class>(&timer, api[0].get(), nullptr);
    std::vector<Entity_Class *> gears;
    for (int i = 0; i < REMOTE_GEARS; ++i) {
        Entity_Class *gear = new Entity_Class(false);
        gear->ForceObjectId(0x100 + i);
        gear->SetSide(2);
        gear->SetNetworkId(bob);
        gear->SetHuman(true);
        gear->SetRemote();
        gear->SetInitializing(false);
        net->AddPlayer(gear, true);
        gears.push_back(gear);
    }
    net->SetGo(true);
    for (int frame = 0; frame < 11; ++frame) {
        timer.Update_Timer_Uncapped();
        net->Update(terrain, FRAME);
    }

    packet out;
    double time = 1.0;
    int64_t handled = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < REMOTE_GEARS; ++i) {
            Gear_State(out, static_cast<uint16_t>(0x100 + i), time, bob);
            api[1]->SendPacketTo(&out, alice, false);
        }
        api[1]->FlushNetwork();
        std::this_thread::sleep_for(DELIVERY);
        // What the session sends the eight goes back to nowhere.
        while (packet *p = api[1]->GetMsgFromNetwork())
            api[1]->ReleasePacket(p);
        time += FRAME;
        timer.Update_Timer_Uncapped();
        state.ResumeTiming();
        net->Update(terrain, FRAME);
        handled += net->GetPacketCount();
    }
    state.counters["packets/frame"] =
        benchmark::Counter(static_cast<double>(handled) / static_cast<double>(state.iterations()));

    net.reset();
    for (Entity_Class *gear : gears)
        gear->Release();
    local->Release();
    Global_User_Entity = nullptr;
    Global_Console = nullptr;
    Global_Config = nullptr;
    for (auto &a : api)
        a.reset();
    Remove_Message_Files(objects);
}
BENCHMARK(BM_NetworkFrameWithEightRemoteGears)->Unit(benchmark::kMicrosecond);

}   // namespace
