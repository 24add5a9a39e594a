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
#include "host/net_packet.h"

using namespace network_local;

namespace {

// netmsg texts of the death notices.
constexpr int MSG_DIED = 5;
constexpr int MSG_KILLED_BY = 6;

}   // namespace

net_DeathRecord &Network_Class::MakeDeathRecord(Entity_Class *unit)
{
    const int id = unit->GetObjectId();
    deathList.remove_if([id](const net_DeathRecord &r) { return r.objectId == id; });
    net_DeathRecord record;
    record.objectId = id;
    if (const dt_Gear *gear = unit->GetGearStructure()) {
        strncpy(record.gearName, reinterpret_cast<const char *>(gear), sizeof record.gearName - 1);
        record.chassis = static_cast<uint8_t>(gear->chassisIndex);
    }
    record.networkId = unit->GetNetworkId();
    record.side = unit->GetSide();
    deathList.push_back(record);
    return deathList.back();
}

void Network_Class::MarkLeft(Entity_Class *unit)
{
    for (net_DeathRecord &r : deathList)
        if (r.objectId == unit->GetObjectId()) {
            r.left = 1;
            return;
        }
    MakeDeathRecord(unit).left = 1;
}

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
    if (killer && killer != victim && killer->GetPlayerName() && (text = GetNetworkMessage(MSG_KILLED_BY)))
        line = Network_Messages_Class::Format(text, victim->GetPlayerName(), killer->GetPlayerName());
    else if (victim->GetPlayerName() && (text = GetNetworkMessage(MSG_DIED)))
        line = Network_Messages_Class::Format(text, victim->GetPlayerName());
    if (text)
        Global_Console->SetNotifyText("%s", line.c_str());
}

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

void Network_Class::KillUserLocally(Entity_Class *victim, Entity_Class *killer)
{
    if (!victim)
        return;
    MakeDeathRecord(victim);
    ShowDeathNotice(victim, killer);
    targetLocked = false;
}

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
    if (!unit || unit->isInitializing() || unit->isWaitingForRespawn() || unit == LocalUnit())
        return true;
    if (world && terrain)
        world->RespawnEntity(unit, 0, *terrain);
    return true;
}
