// The network game's packets as another machine could send them: each case
// is one damaged packet handed to a session past its first frames and let
// in by its host, which holds the local player's unit and another player's
// copy. The seeds are
// one packet of every kind the game knows, laid out as its sender writes
// it about those two units (the session's own writers need a connection).
// Whatever a handler makes of the packet is right; a read past its bytes,
// a crash or a sanitizer report is not.
#include <cstring>
#include <string>
#include <vector>

#include "cockpit/console.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/entity/netobject.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/world.h"
#include "host/net_packet.h"
#include "simnet/network.h"
#include "terrain/terrain.h"
#include "tests/fuzz/sim/sim_workspace.h"
#include "util/syscache.h"

namespace {

// Every kind of the game, by its two characters.
const char *const PACKET_FUZZ_KINDS[] = {"AD", "AE", "AS", "BD", "BG", "CH", "DF", "DG", "DL", "DT", "DW", "EG", "EV",
                                         "FP", "FS", "GE", "GO", "GR", "HD", "JD", "KE", "LA", "LV", "OF", "OR", "PU",
                                         "RD", "RP", "RR", "RS", "SC", "SP", "TD", "WA", "WL", "WO", "WP", "WS", "WY"};
// The players: the local one (1) and the other (2), each unit's object id
// its player's id with the top bit.
constexpr uint16_t PACKET_FUZZ_LOCAL = 1;
constexpr uint16_t PACKET_FUZZ_OTHER = 2;
constexpr uint16_t Unit_Of(uint16_t player)
{
    return static_cast<uint16_t>(player | 0x8000);
}

std::vector<Fuzz_Bytes> Packet_Seeds()
{
    std::vector<Fuzz_Bytes> seeds;
    for (const char *kind : PACKET_FUZZ_KINDS) {
        // From the other player, about his unit; and from the host (the
        // session without a connection takes player 0 for its host).
        for (uint16_t sender : {PACKET_FUZZ_OTHER, uint16_t(0)}) {
            packet p;
            Packet_Put_U16(p, 0, sender);
            Packet_Put_U16(p, 2, Packet_Kind_Value(kind[0], kind[1]));
            Packet_Put_U16(p, 4, Unit_Of(PACKET_FUZZ_OTHER));
            // A side, a second unit (the local one) and a short name after.
            Packet_Put_U8(p, 7, 2);
            Packet_Put_U16(p, 8, Unit_Of(PACKET_FUZZ_LOCAL));
            const char name[] = "Raptor";
            Packet_Put(p, 20, reinterpret_cast<const uint8_t *>(name), sizeof name);
            p.length = NETWORK_PACKET_SIZE;
            seeds.emplace_back(p.data, p.data + p.length);
        }
    }
    return seeds;
}

Entity_Class *Packet_Fuzz_Unit(uint16_t player, int side, bool local)
{
    Entity_Class *unit = new Entity_Class(false);
    unit->ForceObjectId(Unit_Of(player));
    unit->SetNetworkId(player);
    unit->SetSide(side);
    unit->SetHuman(true);
    unit->SetPlayerName(local ? "alice" : "bob");
    if (!local) {
        unit->SetRemote();
        unit->SetInitializing(false);
    }
    return unit;
}

void Run_Packet(const Fuzz_Bytes &input)
{
    static bool prepared = false;
    static CConfiguration config;
    static CConsole_Class console{320, 380, nullptr};
    static CTerrain terrain;
    if (!prepared) {
        config.SetObjectsPath((Sim_Workspace() + "/objects/").c_str());
        config.SetMultiPlayer(true);
        config.SetMpGameType(MP_DEATHMATCH);
        config.SetMaxKills(2);
        CreateCacheGlobals();
        prepared = true;
    }
    Global_Config = &config;
    Global_Console = &console;
    Entity_Class *local = Packet_Fuzz_Unit(PACKET_FUZZ_LOCAL, 1, true);
    Entity_Class *other = Packet_Fuzz_Unit(PACKET_FUZZ_OTHER, 2, false);
    Global_User_Entity = local;
    Network_Class *net = new Network_Class(nullptr, nullptr, nullptr);
    Global_Network = net;
    for (int frame = 0; frame < 11; ++frame)
        net->Update(terrain, 1.0 / 60);
    // The host has let this machine in: the handlers that wait for "go"
    // (the weapons', the units' own) take the packet instead of holding it.
    net->SetGo(true);
    net->AddPlayer(other, true);

    packet *p = new packet;
    const size_t n = input.size() < sizeof p->data ? input.size() : sizeof p->data;
    memcpy(p->data, input.data(), n);
    p->length = static_cast<int>(n);
    {
        Network_Units_Lock units(net);
        net->ProcessPacket(p);
    }
    // A few frames: deferred packets are tried again, units loaded.
    for (int frame = 0; frame < 3; ++frame)
        net->Update(terrain, 1.0 / 60);

    net->Release();
    Global_Network = nullptr;
    Global_User_Entity = nullptr;
    local->Release();
    other->Release();
    if (networkObjects)
        networkObjects->Release();
    networkObjects = nullptr;
    Global_Console = nullptr;
    Global_Config = nullptr;
}

MT7_FUZZ_TARGET(game_packet, Packet_Seeds, Run_Packet);

}   // namespace
