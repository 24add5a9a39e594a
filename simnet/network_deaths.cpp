// Deaths between machines: the records kept of dead units (to build them
// again when their players come back), the death notices, the choice of a
// side's captain, and the host's answers about respawns that a client
// applies to its own unit.
#include "simnet/network.h"
#include "simnet/network_local.h"

#include <cstring>

#include "cockpit/console.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/world/world.h"
#include "host/mt7_log.h"
#include "host/net_packet.h"

namespace {

// netmsg texts of the death notices.
constexpr int MSG_DIED = 5;
constexpr int MSG_KILLED_BY = 6;

}   // namespace

// Any older record with the same object id is removed first, so a unit that dies twice keeps one
// record, the newest. The returned reference points into deathList and lasts until that record is
// removed, for instance by the next call for the same unit.
net_DeathRecord &Network_Class::MakeDeathRecord(Entity_Class *unit)
{
    const int id = unit->GetObjectId();
    deathList.remove_if([id](const net_DeathRecord &r) { return r.objectId == id; });
    net_DeathRecord record;
    record.objectId = id;
    if (const dt_Gear *gear = unit->GetGearStructure()) {
        // The start of the gear structure is read as text. At most one byte less than the field is
        // copied, so the last byte keeps what a new record holds there, and a long name relies on
        // that byte being zero.
        strncpy(record.gearName, reinterpret_cast<const char *>(gear), sizeof record.gearName - 1);
        record.chassis = static_cast<uint8_t>(gear->chassisIndex);
    }
    record.networkId = unit->GetNetworkId();
    record.side = unit->GetSide();
    deathList.push_back(record);
    return deathList.back();
}

// An existing record is flagged in place, which keeps the gear and side stored at the death. The
// flag lives in the record, so a later MakeDeathRecord for the same unit discards it with the old
// entry.
void Network_Class::MarkLeft(Entity_Class *unit)
{
    for (net_DeathRecord &r : deathList)
        if (r.objectId == unit->GetObjectId()) {
            r.left = 1;
            return;
        }
    MakeDeathRecord(unit).left = 1;
}

// Searches by network id, while the other lookups in deathList go by object id.
bool Network_Class::HasLeft(uint16_t player) const
{
    for (const net_DeathRecord &r : deathList)
        if (r.left && r.networkId == player)
            return true;
    return false;
}

// The pointer leads into deathList itself; don't hold it across a call that may replace the unit's
// record.
const net_DeathRecord *Network_Class::GetDeathRecord(int objectId) const
{
    for (const net_DeathRecord &r : deathList)
        if (r.objectId == objectId)
            return &r;
    return nullptr;
}

void Network_Class::ShowDeathNotice(Entity_Class *victim, Entity_Class *killer)
{
    if (!Global_Console)
        return;
    const char *text = nullptr;
    std::string line;
    // The text is fetched inside the condition: with no other killer, no killer's name or no
    // message text, the choice falls through to the plain notice. If that fails too, text stays
    // null and nothing is shown.
    if (killer && killer != victim && killer->GetPlayerName() && (text = GetNetworkMessage(MSG_KILLED_BY)))
        line = Network_Messages_Class::Format(text, victim->GetPlayerName(), killer->GetPlayerName());
    else if (victim->GetPlayerName() && (text = GetNetworkMessage(MSG_DIED)))
        line = Network_Messages_Class::Format(text, victim->GetPlayerName());
    if (text) {
        // The line goes in as an argument, not as the format, so a percent sign in a player's name
        // is harmless.
        Global_Console->SetNotifyText("%s", line.c_str());
        mt7_log(MT7_LOG_INFO, "network: %s", line.c_str());
    }
}

// Applies a death to another machine's unit; the local unit is refused here. Killer and record are
// set before the death call, and mortality is switched on just around it.
void Network_Class::KillUser(Entity_Class *victim, Entity_Class *killer, bool instant)
{
    if (!victim || victim == LocalUnit())
        return;
    victim->SetKiller(killer == victim ? nullptr : killer);
    MakeDeathRecord(victim);
    victim->SetMortality(true);
    victim->SetDeathPacket(true);
    if (instant)
        victim->InstantDeath();
    else
        victim->Death();
    victim->SetMortality(false);
    ShowDeathNotice(victim, killer);
}

// Does the bookkeeping alone: unlike KillUser it calls neither Death nor InstantDeath on the
// victim.
void Network_Class::KillUserLocally(Entity_Class *victim, Entity_Class *killer)
{
    if (!victim)
        return;
    MakeDeathRecord(victim);
    ShowDeathNotice(victim, killer);
    targetLocked = false;
}

// The living unit of the side with the lowest network id wins, leaving out objectId. With ids 7, 3
// and 5 and the unit of 3 left out, 5 is chosen, whatever the order of playerList. If nobody
// qualifies, no captain is set.
void Network_Class::SelectNewCaptain(int side, int objectId)
{
    Entity_Class *chosen = nullptr;
    for (net_PlayerRecord &record : playerList) {
        Entity_Class *unit = record.unit;
        if (!unit || unit->GetSide() != side || !unit->IsAlive() || unit->GetObjectId() == objectId)
            continue;
        if (!chosen || unit->GetNetworkId() < chosen->GetNetworkId())
            chosen = unit;
    }
    if (chosen)
        chosen->SetCaptain(true);
}

bool Network_Class::ProcessRespawnDeniedPacket(packet *)
{
    Entity_Class *local = LocalUnit();
    if (local && !local->IsAlive())
        outOfLives = true;
    return true;
}

bool Network_Class::ProcessRespawnPacket(packet *p)
{
    uint16_t objectId = 0;
    Packet_Get_U16(*p, 4, objectId);
    Entity_Class *unit = FindUnit(objectId);
    // The local unit is passed over because its return goes through LocalRespawn, which also picks
    // its spawn point.
    if (!unit || unit->isInitializing() || unit->isWaitingForRespawn() || unit == LocalUnit())
        return true;
    if (world && terrain)
        world->RespawnEntity(unit, 0, *terrain);
    return true;
}

// ---- respawns granted by the host ----------------------------------------------------------

unsigned short Network_Class::SpawnTeam(Entity_Class *unit)
{
    // Team 0 stands for no team; RespawnPreference then counts the players of all sides.
    return network_local::Free_For_All() ? 0 : static_cast<unsigned short>(unit->GetSide());
}

// Gives a rank from 1 up: with ids 2, 5 and 9 on the team, the unit with id 5 has one before it
// and gets 2.
unsigned short Network_Class::RespawnPreference(Entity_Class *unit, unsigned short team)
{
    // Every machine knows every player of the game and his network id: the
    // unit's place among the team's players by id is the same on each.
    unsigned short before = 0;
    for (const net_PlayerRecord &record : playerList)
        if (record.unit && record.unit != unit && (team == 0 || record.unit->GetSide() == team) &&
            record.unit->GetNetworkId() < unit->GetNetworkId())
            ++before;
    return static_cast<unsigned short>(before + 1);
}

void Network_Class::TakeHostsSpawnPoint()
{
    // Reading and clearing are one step, so a number is used at most once; 0 means none is
    // waiting.
    const uint16_t number = hostsSpawnPoint.exchange(0);
    Entity_Class *local = LocalUnit();
    if (number == 0 || !local || !world || !terrain)
        return;
    const unsigned short team = SpawnTeam(local);
    if (number > world->Count_Spawn_Points(team)) {
        mt7_log(MT7_LOG_ERROR, "network: the host's spawn point %u is none of this world's; the player stays", number);
        return;
    }
    // The host has weighed who stands where: its point holds even where
    // this machine's box test would find it blocked.
    Matrix_3D_Class matrix;
    world->Select_Spawn_Point(matrix, team, number, *terrain);
    local->Teleport(matrix);
    local->SetSpawnPoint(number);
    lastSpawnPoint = number;
    const int side = local->GetSide();
    // Sides 1 to 3 map to indexes 0 to 2; any other side must stay out of the array.
    if (side >= 1 && side <= 3)
        sideSpawnPoint[side - 1] = number;
    mt7_log(MT7_LOG_INFO, "network: the host puts the player at spawn point %u of side %d", number, side);
}

void Network_Class::LocalRespawn()
{
    Entity_Class *local = LocalUnit();
    if (!local || !world || !terrain)
        return;
    world->RespawnEntity(local, 0, *terrain);
    mt7_log(MT7_LOG_INFO, "network: the local unit is back");
    const int side = local->GetSide();
    const unsigned short team = SpawnTeam(local);
    Matrix_3D_Class matrix;
    // A result of 0 means no point was found: the unit is not teleported, and 0 is stored as its
    // spawn point.
    lastSpawnPoint = world->Select_Free_Spawn_Point(matrix, team, *terrain, RespawnPreference(local, team), local);
    if (lastSpawnPoint != 0)
        local->Teleport(matrix);
    local->SetSpawnPoint(lastSpawnPoint);
    if (side >= 1 && side <= 3)
        sideSpawnPoint[side - 1] = lastSpawnPoint;
    packet weapons;
    local->CreateWeaponListPacket(&weapons);
    if (weapons.length > 0)
        SendPacketToAll(&weapons, true);
}

bool Network_Class::ProcessRespawnRequestPacket(packet *p)
{
    // The host alone keeps the respawn queue and the side's lives.
    if (!AmIHost()) {
        mt7_log(MT7_LOG_ERROR, "network: a respawn request reached a machine that is not the host; dropped");
        return true;
    }
    uint16_t objectId = 0;
    Packet_Get_U16(*p, 4, objectId);
    const uint16_t sender = network_local::Sender_Of(*p);
    // A player asks for his own unit only.
    if (objectId != (sender | network_local::PLAYER_OBJECT_ID_BIT)) {
        mt7_log(MT7_LOG_ERROR, "network: a respawn request for unit %u from player %u; dropped", objectId, sender);
        return true;
    }
    Entity_Class *unit = FindUnit(objectId);
    if (!unit || unit->isInitializing() || unit->isWaitingForRespawn())
        return false;
    if (unit == LocalUnit())
        return true;
    // No counter, or a counter of 0, means no limit, and 1 means the lives are used up. Starting
    // at 3, two requests are granted (3 to 2, 2 to 1) and the third is denied.
    int *counter = RequestLives(unit);
    if (counter && *counter == 1) {
        packet denied;
        Packet_Put_U16(denied, 2, Packet_Kind_Value('R', 'D'));
        SendPacketToPlayer(&denied, unit->GetNetworkId(), true);
        return true;
    }
    // Once marked as waiting, a repeated request stops at the check above and neither queues twice
    // nor costs another life.
    unit->SetWaitingForRespawn(true);
    respawnQueue.push_back({unit->GetNetworkId(), Clock() + GetRespawnInterval(unit->GetSide())});
    if (counter && *counter != 0)
        --*counter;
    return true;
}

void Network_Class::UpdateRespawns()
{
    const double now = Clock();
    Entity_Class *local = LocalUnit();
    // A side that comes back in waves lets every request that is due through
    // in the frame its wave comes: the wave's time is read once, before any
    // request moves it on.
    bool waveDue[3];
    for (int s = 0; s < 3; ++s)
        waveDue[s] = !waveRespawn[s] || now >= nextWaveTime[s];
    for (auto request = respawnQueue.begin(); request != respawnQueue.end();) {
        Entity_Class *unit = nullptr;
        for (net_PlayerRecord &record : playerList)
            if (record.unit && record.unit->GetNetworkId() == request->networkId)
                unit = record.unit;
        if (local && local->GetNetworkId() == request->networkId)
            unit = local;
        const int side = unit ? unit->GetSide() : 0;
        const bool inSide = side >= 1 && side <= 3;
        // A request stays queued until its unit is found, its own time has come and its side's
        // wave is due. A side outside 1 to 3 has no wave to wait for.
        if (!unit || (inSide && !waveDue[side - 1]) || now < request->time) {
            ++request;
            continue;
        }
        // The host's own unit comes back directly; other players are sent a grant and respawn on
        // their own machines.
        if (unit == local) {
            LocalRespawn();
        } else {
            packet granted;
            Packet_Put_U16(granted, 2, Packet_Kind_Value('R', 'P'));
            Packet_Put_U16(granted, 4, static_cast<uint16_t>(unit->GetObjectId()));
            SendPacketToPlayer(&granted, unit->GetNetworkId(), true);
        }
        // With an interval of 30 and a wave at 100, each request let through sets the next wave to
        // 130, so one due at 110 waits until then.
        if (inSide)
            nextWaveTime[side - 1] = waveRespawn[side - 1] ? now + respawnInterval[side - 1] : 0;
        // Erasing yields the next request, which is why the loop header has no increment.
        request = respawnQueue.erase(request);
    }
}

bool Network_Class::ProcessRespawnResponsePacket(packet *p)
{
    uint16_t objectId = 0;
    Packet_Get_U16(*p, 4, objectId);
    Entity_Class *local = LocalUnit();
    // The packet carries 16 bits of the id, so the own id is cut to match. A grant that arrives
    // while the unit lives is ignored, so it is not moved in mid-game.
    if (objectId == static_cast<uint16_t>(myObjectId) && local && !local->IsAlive())
        LocalRespawn();
    return true;
}
