// The packets of a network game: one table of every kind (its value, the
// least size its handler reads, the handler, the checks made before the
// payload is looked at, and whether only the game's host may send it),
// the dispatch by that table, the pump and the routing.
#include "simnet/network.h"

#include <algorithm>

#include "gameobjs/entity/entity.h"
#include "gameobjs/entity/netobject.h"
#include "gameobjs/vehicles/vehicle_state.h"
#include "host/mt7_log.h"
#include "host/net_packet.h"
#include "host/network_api.h"

namespace {

// What a failed check does with the packet: nothing (the check does not
// apply to the kind), drop it (finished, released unread) or defer it.
enum Gate : uint8_t { PASS, DROP, DEFER };

// The header: sender (stamped by the library) and kind.
constexpr int HEADER_SIZE = 4;
// An entry's fixed fields and at least the gear name's terminating zero.
constexpr int ENTRY_LEAST = ENTRY_GEAR + 1;
// State packets: through their last field read. The player's walker's
// aim block at its end is read only when present.
constexpr int USER_GEAR_LEAST = GEAR_ACTIVE_WEAPON + 4;
constexpr int AIRBORNE_LEAST = 137;
// A death report: the header through the flags' high byte.
constexpr int DEATH_LEAST = DATA_FLAGS + 2;
// An instrument packet: the unit and its aim block.
constexpr int INSTRUMENT_LEAST = 24;

struct Packet_Kind {
    char name[3];
    int leastSize;
    bool (Network_Class::*handler)(packet *);
    // The checks, in the order they are made: the session has started, the
    // list of network objects exists, the session is not stopping, the
    // first frames are over, the host has released this machine (or it is
    // the host).
    Gate started, objects, notStopping, notDeferring, goOrHost;
    bool fromHostOnly;
};

// Every kind of the game, by name; sizes count the header.
const Packet_Kind KINDS[] = {
    // name  least  handler                                      strt  objs  stop  defr  go    host
    {"AD", AIRBORNE_LEAST, &Network_Class::ProcessAirbornePacket, DROP, DROP, DROP, DROP, PASS, false},
    {"AE", ENTRY_LEAST, &Network_Class::ProcessAckEntryPacket, PASS, PASS, PASS, PASS, PASS, false},
    {"AS", HEADER_SIZE + 28, &Network_Class::ProcessArtilleryStrikePacket, DROP, DROP, DROP, DROP, DROP, false},
    {"BD", HEADER_SIZE + 2, &Network_Class::ProcessBuildingDeathPacket, DEFER, DEFER, DEFER, DEFER, DEFER, false},
    {"BG", GEAR_STATE_END, &Network_Class::ProcessDataPacket, DROP, DROP, DROP, DROP, DROP, false},
    {"CH", HEADER_SIZE + 1, &Network_Class::ProcessChatPacket, PASS, PASS, PASS, PASS, PASS, false},
    {"DF", HEADER_SIZE + 57, &Network_Class::ProcessDropFlagPacket, DEFER, DEFER, DEFER, DEFER, DEFER, false},
    {"DG", HEADER_SIZE + 2, &Network_Class::ProcessGrenadeDetonatePacket, DROP, DROP, DROP, DROP, DROP, false},
    {"DL", USER_GEAR_LEAST, &Network_Class::ProcessDataPacket, DROP, DROP, DROP, DROP, DROP, false},
    {"DT", DEATH_LEAST, &Network_Class::ProcessDeathPacket, DROP, DROP, DROP, DEFER, DROP, false},
    {"DW", HEADER_SIZE + 74, &Network_Class::ProcessDropWeaponPacket, DEFER, DEFER, DEFER, DEFER, DEFER, false},
    // An entry not yet to be handled is deferred by its handler, which on
    // the host also tells the newcomer to keep waiting.
    {"EG", ENTRY_LEAST, &Network_Class::ProcessEntryPacket, PASS, PASS, PASS, PASS, PASS, false},
    {"EV", HEADER_SIZE + 3, &Network_Class::ProcessNetworkEventPacket, PASS, DEFER, PASS, DEFER, PASS, false},
    {"FP", HEADER_SIZE + 3, &Network_Class::ProcessPickUpFlagPacket, DEFER, DEFER, DEFER, DEFER, DEFER, false},
    {"FS", HEADER_SIZE + 177, &Network_Class::ProcessFlagStatusPacket, PASS, PASS, PASS, DEFER, PASS, true},
    {"GE", HEADER_SIZE + 7, &Network_Class::ProcessGameOverPacket, PASS, PASS, PASS, DEFER, PASS, false},
    {"GO", HEADER_SIZE + 3, &Network_Class::ProcessGoPacket, PASS, PASS, PASS, PASS, PASS, true},
    {"GR", HEADER_SIZE + 3, &Network_Class::ProcessGrenadePacket, DROP, DROP, DROP, DROP, DROP, false},
    {"HD", VEHICLE_STATE_END, &Network_Class::ProcessHoverTankPacket, DROP, DROP, DROP, DROP, PASS, false},
    {"JD", VEHICLE_ACTIVE_WEAPON, &Network_Class::ProcessJeepPacket, DROP, DROP, DROP, DROP, PASS, false},
    {"KE", HEADER_SIZE + 5, &Network_Class::ProcessKillEntityPacket, DEFER, DEFER, DEFER, DEFER, DEFER, false},
    {"LA", INSTRUMENT_LEAST, &Network_Class::ProcessInstrumentPacket, DROP, DROP, DROP, DROP, PASS, false},
    {"LV", HEADER_SIZE + 2, &Network_Class::ProcessLeavePacket, DROP, DROP, DROP, DEFER, PASS, false},
    {"OF", HEADER_SIZE + 3, &Network_Class::ProcessOrderFinishedPacket, DROP, DROP, DROP, DEFER, PASS, false},
    {"OR", HEADER_SIZE + 5, &Network_Class::ProcessOrderPacket, DROP, DROP, DROP, DEFER, PASS, false},
    {"PU", HEADER_SIZE + 14, &Network_Class::ProcessPickUpWeaponPacket, DEFER, DEFER, DEFER, DEFER, DEFER, false},
    {"RD", HEADER_SIZE, &Network_Class::ProcessRespawnDeniedPacket, PASS, PASS, PASS, DEFER, PASS, true},
    {"RP", HEADER_SIZE + 2, &Network_Class::ProcessRespawnResponsePacket, DROP, PASS, DROP, DROP, PASS, true},
    {"RR", HEADER_SIZE + 2, &Network_Class::ProcessRespawnRequestPacket, DEFER, PASS, PASS, DEFER, PASS, false},
    {"RS", HEADER_SIZE + 2, &Network_Class::ProcessRespawnPacket, DROP, PASS, PASS, DEFER, PASS, true},
    {"SC", HEADER_SIZE + 3, &Network_Class::ProcessSquadCommandPacket, DROP, DROP, DROP, DROP, DROP, false},
    {"SP", HEADER_SIZE + 2, &Network_Class::ProcessStartedPacket, PASS, DROP, PASS, PASS, PASS, false},
    {"TD", TURRET_STATE_END, &Network_Class::ProcessTurretPacket, DROP, DROP, DROP, DROP, PASS, false},
    {"WA", HEADER_SIZE, &Network_Class::ProcessWaitPacket, PASS, PASS, PASS, PASS, PASS, true},
    {"WL", HEADER_SIZE + 6, &Network_Class::ProcessWeaponListPacket, DEFER, DEFER, DEFER, DEFER, DEFER, false},
    {"WO", HEADER_SIZE, &Network_Class::ProcessWhoPacket, PASS, PASS, PASS, PASS, PASS, false},
    {"WP", HEADER_SIZE + 213, &Network_Class::ProcessWeaponStatusPacket, PASS, PASS, PASS, DEFER, PASS, true},
    {"WS", HEADER_SIZE + 20 * (2 + 4), &Network_Class::ProcessWorldStatusPacket, PASS, PASS, PASS, PASS, PASS, true},
    {"WY", HEADER_SIZE + 26, &Network_Class::ProcessCheckPointPacket, PASS, PASS, PASS, DEFER, PASS, false},
};

const Packet_Kind *Find_Kind(uint16_t value)
{
    for (const Packet_Kind &k : KINDS)
        if (Packet_Kind_Value(k.name[0], k.name[1]) == value)
            return &k;
    return nullptr;
}

// The first check that fails decides; PASS when all hold.
Gate Check(const Packet_Kind &k, bool started, bool objects, bool stopping, bool deferring, bool goOrHost)
{
    const std::pair<bool, Gate> checks[] = {
        {started, k.started}, {objects, k.objects}, {!stopping, k.notStopping},
        {!deferring, k.notDeferring}, {goOrHost, k.goOrHost}};
    for (const auto &c : checks)
        if (!c.first && c.second != PASS)
            return c.second;
    return PASS;
}

}   // namespace

// ---- routing ---------------------------------------------------------------------------------

void Network_Class::SendPacketToAll(packet *p, bool reliable)
{
    if (netAPI && p)
        netAPI->BroadcastPacket(p, reliable);
}

void Network_Class::SendPacketToPlayer(packet *p, unsigned short player, bool reliable)
{
    if (netAPI && p)
        netAPI->SendPacketTo(p, player, reliable);
}

void Network_Class::SendPacketToSide(packet *p, bool reliable, bool ownSide)
{
    Entity_Class *local = LocalUnit();
    if (!local)
        return;
    const int side = local->GetSide();
    // Never to this machine's own player: whoever sends to his side has
    // shown or placed what he sends himself (his chat line, his check
    // point), and a copy that the server hands back would do it twice.
    for (net_PlayerRecord &record : playerList)
        if (record.unit && record.unit != local && record.unit->GetNetworkId() != myNetworkId &&
            (record.unit->GetSide() == side) == ownSide)
            SendPacketToPlayer(p, record.unit->GetNetworkId(), reliable);
}

void Network_Class::SendPacketToTeam(packet *p, bool reliable)
{
    SendPacketToSide(p, reliable, true);
}

void Network_Class::SendPacketToEnemies(packet *p, bool reliable)
{
    SendPacketToSide(p, reliable, false);
}

// ---- receiving -------------------------------------------------------------------------------

void Network_Class::ReleasePacket(packet *p)
{
    if (netAPI)
        netAPI->ReleasePacket(p);
    else
        delete p;
}

void Network_Class::DeferPacket(packet *p)
{
    if (p)
        deferredPackets.push_back(p);
}

bool Network_Class::ProcessPacket(packet *p)
{
    if (!p)
        return true;
    const uint16_t type = Packet_Type(*p);
    const Packet_Kind *kind = Find_Kind(type);
    bool finished = true;
    if (!kind) {
        // Unknown kinds are released unread.
    } else if (!Packet_Has(*p, 0, kind->leastSize)) {
        mt7_log(MT7_LOG_ERROR, "network: a %s packet of %d bytes is too short; dropped", kind->name, p->length);
    } else if (uint16_t sender = 0; kind->fromHostOnly && (!Packet_Get_U16(*p, 0, sender) || sender != GetHostId())) {
        if (netAPI && GetHostId() == 0) {
            // The library learns who hosts from the server's list of the
            // game's players, which can come after the host's first
            // answers (its go among them): they wait for it.
            DeferPacket(p);
            finished = false;
        } else {
            mt7_log(MT7_LOG_ERROR, "network: a %s packet from player %u, who is not the host; dropped", kind->name,
                    sender);
        }
    } else {
        // The host's id is asked of the library (which pumps) only for the
        // kinds that check it.
        const bool goOrHost = go || (kind->goOrHost != PASS && AmIHost());
        switch (Check(*kind, started, networkObjects != nullptr, stopping, deferring, goOrHost)) {
        case DROP:
            break;
        case DEFER:
            DeferPacket(p);
            finished = false;
            break;
        case PASS:
            // A handler's "not yet" waits like a failed check's.
            finished = (this->*kind->handler)(p);
            if (!finished)
                DeferPacket(p);
            break;
        }
    }
    if (finished)
        ReleasePacket(p);
    return finished;
}

void Network_Class::ProcessIncomingPackets()
{
    packetCount = 0;
    // Deferred packets first, in their order. A packet deferred again goes
    // to the back, and the pump stops: the queue turns by one per pump
    // while its head is blocked. Only the packets queued when the pump
    // began are tried, each once: a handler that queues a packet of its
    // own for later (the flag status does, for the flags whose carrier is
    // not here yet) would otherwise feed the pump for ever, and a carrier
    // is only made present between two pumps.
    for (size_t queued = deferredPackets.size(); queued > 0 && !deferredPackets.empty(); --queued) {
        Network_Units_Lock units(this);
        packet *p = deferredPackets.front();
        ++packetCount;
        const bool finished = ProcessPacket(p);
        deferredPackets.pop_front();
        if (!finished)
            break;
    }
    if (!netAPI)
        return;
    while (packet *p = netAPI->GetMsgFromNetwork()) {
        ++packetCount;
        Network_Units_Lock units(this);
        ProcessPacket(p);
    }
}
