// Joining, starting and leaving: the local unit's registration, the entry
// exchange that makes every machine build every player's unit, the host's
// welcome of a newcomer (world status, then GO), the hold of the start and
// the departures. Every handler reads its fields through the checked
// packet readers; the dispatch has already refused packets shorter than
// their kind.
#include "simnet/network.h"
#include "simnet/network_local.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>

#include "cockpit/console.h"
#include "aisystem/brain/brain.h"
#include "aisystem/squad/squad.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/vehicles/vehicle_walker.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/world.h"
#include "host/data_transfer.h"
#include "host/mt7_log.h"
#include "host/net_packet.h"
#include "host/network_api.h"
#include "util/fileio.h"
#include "util/timers.h"

namespace {

// A client repeats its entry this often, this many times, without GO.
constexpr double ENTRY_WAIT = 15.0;
constexpr int ENTRY_TRIES = 3;
// The brain's unit kind of the computer units that play in a network game:
// the turrets of a multiplayer arena.
constexpr int16_t NETWORK_AI_UNIT_KIND = 8;
// Remote units' state is expected this often until their player says.
constexpr float REMOTE_PACKET_INTERVAL = 0.5f;
// Units per world-status packet.
constexpr int STATUS_SLOTS = 20;
constexpr int STATUS_IDS = 4;
constexpr int STATUS_POINTS = STATUS_IDS + 2 * STATUS_SLOTS;
constexpr int WORLD_STATUS_SIZE = STATUS_POINTS + 4 * STATUS_SLOTS;
static_assert(WORLD_STATUS_SIZE == 124, "a world-status packet is 124 bytes");
static_assert(offsetof(dt_Stats, further) + NETWORK_STATS_TEAM * sizeof(int32_t) == 112,
              "the statistics' team field is at byte 112");
// netmsg texts.
constexpr int MSG_CONNECTION_LOST = 3;
constexpr int MSG_PLAYER_LEFT = 7;
constexpr int MSG_WAITING_FOR_PLAYERS = 22;
// Connection events.
constexpr uint8_t EVENT_PLAYER_GONE = 1;
constexpr uint8_t EVENT_GAME_LOST = 2;
constexpr uint8_t EVENT_RETRY_RESPAWN = 3;

}   // namespace

using network_local::Put_Kind;

double Network_Class::Clock() const
{
    return timer ? timer->Total_Time() : 0.0;
}

double Network_Class::WallClock() const
{
    if (wallClock)
        return wallClock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

Entity_Class *Network_Class::FindUnit(int objectId)
{
    if (!networkObjects)
        return nullptr;
    const int id = objectId & 0xFFFF;
    for (Network_Object_Class **o = networkObjects->list.Begin(); o; o = networkObjects->list.Next())
        if (((*o)->GetObjectId() & 0xFFFF) == id)
            return dynamic_cast<Entity_Class *>(*o);
    return nullptr;
}

// ---- registering the local unit ---------------------------------------------------------------

void Network_Class::WaitForInitialization(CTerrain &terrain_)
{
    Network_Units_Lock units(this);
    terrain = &terrain_;
    Entity_Class *local = LocalUnit();
    if (!local || !netAPI) {
        mt7_log(MT7_LOG_ERROR, "network: no local unit or connection to register");
        return;
    }
    myNetworkId = static_cast<uint16_t>(netAPI->GetMyDPID());
    myObjectId = myNetworkId | network_local::PLAYER_OBJECT_ID_BIT;
    local->ForceObjectId(myObjectId);
    local->SetLocal();
    local->SetMortality(true);
    local->SetNetworkId(myNetworkId);
    idList.push_back(myNetworkId);
    local->SetControllerId(myNetworkId);
    local->SetHuman(true);
    *local->GetGameFlags() |= OBJ_FLAG_SPECULAR;
    AddPlayer(local, true);
    const int side = local->GetSide();
    if (side >= 1 && side <= 3)
        sideSpawnPoint[side - 1] = static_cast<uint16_t>(local->GetSpawnPoint());
    if (Global_Stats)
        Global_Stats->further[NETWORK_STATS_TEAM] = side;
    local->SetCaptain(Global_Config && Global_Config->IsCaptain());
    if (!network_local::Free_For_All() && world && side >= 1 && side <= 3 && !GetSquad(side))
        SetSquad(side, world->CreateSquad(local));
    registerPending = true;
}

void Network_Class::WaitForInitialization_t()
{
    if (!netAPI)
        return;
    packet entry;
    Entity_Class *local = nullptr;
    {
        // The player's unit is read under the lock the frames hold, as
        // every handler reads it.
        Network_Units_Lock units(this);
        local = LocalUnit();
        if (!local)
            return;
        char *name = netAPI->GetPlayerName(myNetworkId);
        local->SetPlayerName(name);
        local->Set_Targeting_ID(name);
        if (name)
            netAPI->ReleaseString(name);
        local->CreateEntryPacket(&entry);
    }
    SendPacketToAll(&entry, true);
    JoinComputerUnits();

    waitUntil = WallClock() + ENTRY_WAIT;
    int tries = ENTRY_TRIES;
    while (!stopKeepAlive) {
        ProcessIncomingPackets();
        if (WallClock() > waitUntil && !AmIHost() && !go) {
            if (--tries == 0)
                break;
            entry = packet();
            {
                Network_Units_Lock units(this);
                local->CreateEntryPacket(&entry);
            }
            SendPacketToAll(&entry, true);
            waitUntil = WallClock() + ENTRY_WAIT;
        }
        if (AmIHost()) {
            go = true;
            Network_Units_Lock units(this);
            for (Entity_Class *unit : aiList)
                unit->SetControllerId(myNetworkId);
            return;
        }
        if (go)
            return;
        SDL_Delay(1);
    }
    if (tries == 0) {
        // No host answered: the run ends as the player would end it.
        mt7_log(MT7_LOG_ERROR, "network: no answer from the host after %d tries; leaving", ENTRY_TRIES);
        gaveUpWaiting = true;
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PeepEvents(&quit, 1, SDL_ADDEVENT, 0);
    }
}

void Network_Class::AddAIUnit(Entity_Class *unit)
{
    if (std::find(aiList.begin(), aiList.end(), unit) != aiList.end())
        return;
    unit->Add_Ref();
    aiList.push_back(unit);
}

// The computer units the world was built with play on every machine: they
// are sent by the host, which takes them over once the exchange ends.
void Network_Class::JoinComputerUnits()
{
    if (!Global_Entity_List)
        return;
    Network_Units_Lock units(this);
    for (Object_Class **o = Global_Entity_List->Begin(); o; o = Global_Entity_List->Next()) {
        Entity_Class *unit = dynamic_cast<Entity_Class *>(*o);
        if (unit && !unit->isHuman() && unit->GetBrain() &&
            unit->GetBrain()->ai_control_class == NETWORK_AI_UNIT_KIND)
            AddAIUnit(unit);
    }
}

void Network_Class::ActivateEntity(Entity_Class *unit)
{
    if (!unit || !AmIHost())
        return;
    unit->SetControllerId(myNetworkId);
    AddAIUnit(unit);
}

// ---- entries ----------------------------------------------------------------------------------

bool Network_Class::EntryNotReady(uint16_t sender)
{
    if (!startingThread && started && !stopping && terrain && LocalUnit())
        return false;
    // The host tells a newcomer to keep waiting, at most once per two
    // send intervals of the wall clock: the game's clock stands still
    // while the host's world loads, and a newcomer told only once gave up
    // on a host that loaded for longer than his three tries.
    if (AmIHost() && WallClock() > nextWaitReplyTime) {
        packet wait;
        Put_Kind(wait, 'W', 'A');
        SendPacketToPlayer(&wait, sender, false);
        nextWaitReplyTime = WallClock() + 2.0 * packetInterval;
    }
    return true;
}

void Network_Class::AnswerEntry(uint16_t sender)
{
    Entity_Class *local = LocalUnit();
    if (!local)
        return;
    packet answer;
    local->CreateEntryPacket(&answer);
    Put_Kind(answer, 'A', 'E');
    SendPacketToPlayer(&answer, sender, true);
    // A unit without weapons writes no list.
    answer = packet();
    local->CreateWeaponListPacket(&answer);
    if (answer.length > 0)
        SendPacketToPlayer(&answer, sender, true);
    if (started)
        SendStarted(sender);
}

void Network_Class::SendStarted(unsigned short player)
{
    packet startedPacket;
    Put_Kind(startedPacket, 'S', 'P');
    Packet_Put_U16(startedPacket, 4, static_cast<uint16_t>(myObjectId));
    if (player == 0)
        SendPacketToAll(&startedPacket, true);
    else
        SendPacketToPlayer(&startedPacket, player, true);
}

void Network_Class::SpawnFromEntry(const packet &p, uint16_t sender)
{
    uint16_t objectId = 0;
    uint8_t kind = 0, side = 0, life = 0, captain = 0;
    uint32_t animation = 0, armour = 0;
    net_Gear gear{};
    binary_net_Gear binaryGear{};
    const bool binary = Global_Config && Global_Config->IsBinaryFile();
    if (!Packet_Get_U16(p, ENTRY_OBJECT_ID, objectId) || !Packet_Get_U8(p, ENTRY_KIND, kind) ||
        !Packet_Get_U8(p, ENTRY_SIDE, side) || !Packet_Get_U32(p, ENTRY_SUBCLASS_WORD, animation) ||
        !Packet_Get_U32(p, ENTRY_ARMOR, armour) || !Packet_Get_U8(p, ENTRY_LIFE, life) ||
        !Packet_Get_U8(p, ENTRY_CAPTAIN, captain) || !Read_Entry_Gear(p, binary, gear, binaryGear)) {
        mt7_log(MT7_LOG_ERROR, "network: an entry of %d bytes from player %u holds no complete gear; dropped",
                p.length, sender);
        return;
    }
    SpawnNewEntity(kind, &gear, &binaryGear, objectId, sender, side, true, static_cast<int32_t>(animation),
                   static_cast<int32_t>(armour), life, captain != 0);
}

bool Network_Class::EntryFromItsPlayer(const packet &p)
{
    uint16_t objectId = 0;
    Packet_Get_U16(p, ENTRY_OBJECT_ID, objectId);
    if (objectId == (network_local::Sender_Of(p) | network_local::PLAYER_OBJECT_ID_BIT))
        return true;
    mt7_log(MT7_LOG_ERROR, "network: an entry for unit %u from player %u, whose unit it is not; dropped", objectId,
            network_local::Sender_Of(p));
    return false;
}

bool Network_Class::ProcessEntryPacket(packet *p)
{
    const uint16_t sender = network_local::Sender_Of(*p);
    if (!EntryFromItsPlayer(*p))
        return true;
    if (EntryNotReady(sender))
        return false;
    uint16_t objectId = 0;
    uint8_t side = 0;
    Packet_Get_U16(*p, ENTRY_OBJECT_ID, objectId);
    Packet_Get_U8(*p, ENTRY_SIDE, side);
    if (AmIHost())
        SendWorldStatus(sender, side);
    SendSideCheckPoints(sender, side);
    if (FindUnit(objectId))
        return true;
    AnswerEntry(sender);
    SpawnFromEntry(*p, sender);
    return true;
}

bool Network_Class::ProcessAckEntryPacket(packet *p)
{
    const uint16_t sender = network_local::Sender_Of(*p);
    if (!EntryFromItsPlayer(*p))
        return true;
    uint16_t objectId = 0;
    uint8_t side = 0;
    Packet_Get_U16(*p, ENTRY_OBJECT_ID, objectId);
    Packet_Get_U8(*p, ENTRY_SIDE, side);
    if (FindUnit(objectId))
        return true;
    // The copy is made with its drawing parts (its shadow's texture), which
    // only the thread that draws may make: while the keep-alive thread
    // pumps (it has no drawing context), the answer waits for the main
    // thread's pump, as an entry does.
    if (world && startingThread)
        return false;
    if (AmIHost())
        SendWorldStatus(sender, side);
    SpawnFromEntry(*p, sender);
    return true;
}

bool Network_Class::ProcessWhoPacket(packet *p)
{
    Entity_Class *local = LocalUnit();
    if (!local)
        return true;
    packet answer;
    local->CreateEntryPacket(&answer);
    Put_Kind(answer, 'A', 'E');
    SendPacketToPlayer(&answer, network_local::Sender_Of(*p), true);
    return true;
}

void Network_Class::SpawnNewEntity(int kind, net_Gear *gear, binary_net_Gear *binaryGear, int objectId,
                                   unsigned short owner, int side, bool human, int animation, int savedArmour,
                                   int lifeNumber, bool captain)
{
    if (Entity_Class *old = FindUnit(objectId)) {
        networkObjects->list.Extract(old);
        old->Release();
    }
    // The new unit's files are found from the text data folder, whichever
    // thread pumps the packet.
    if (Global_Config)
        Set_Path(Global_Config->GetAsciiPath());
    if (kind != 0)
        return;
    CGear *unit = new CGear(nullptr, false, nullptr, nullptr, nullptr);
    if (Global_Config && Global_Config->IsBinaryFile()) {
        if (binaryGear)
            unit->PutPacketGearStructure(binaryGear);
    } else if (gear) {
        unit->PutPacketGearStructure(gear);
    }
    char *name = netAPI ? netAPI->GetPlayerName(owner) : nullptr;
    unit->SetPlayerName(name);
    if (name)
        netAPI->ReleaseString(name);
    unit->SetLastAnimation(animation);
    unit->ForceObjectId(objectId);
    unit->SetRemote();
    unit->SetMortality(false);
    unit->SetNetworkId(owner);
    unit->SetSavedArmor(savedArmour);
    unit->SetLifeNumber(static_cast<uint8_t>(lifeNumber));
    unit->SetSide(network_local::Free_For_All() ? 2 : side);
    unit->SetPacketInterval(REMOTE_PACKET_INTERVAL);
    unit->SetHuman(human);
    unit->SetCaptain(captain);
    idList.push_back(owner);
    if (human)
        AddPlayer(unit, true);
    {
        Network_Units_Lock units(this);
        unit->Add_Ref();
        loadingList.push_back(unit);
        StartLoadingIfIdle();
        unit->Release();
    }
}

// The library learns the game's players from the server's list, which can
// come after a quick machine has made its own unit and the others' copies:
// the name asked at their making is then missing, and a unit without one
// dies with no notice on its own machine, and names no killer on the
// others. Such a unit takes its name as soon as the library has it.
void Network_Class::NameUnnamedPlayers()
{
    if (!netAPI)
        return;
    Entity_Class *local = LocalUnit();
    auto name = [&](Entity_Class *unit) {
        if (!unit || unit->GetPlayerName())
            return;
        char *known = netAPI->GetPlayerName(unit->GetNetworkId());
        if (!known)
            return;
        unit->SetPlayerName(known);
        // The label the others' sights show; a copy takes it on entering
        // the world.
        if (unit == local || unit->IsInWorld())
            unit->Set_Targeting_ID(known);
        netAPI->ReleaseString(known);
    };
    name(local);
    for (net_PlayerRecord &record : playerList)
        if (record.unit != local)
            name(record.unit);
}

// ---- the host's welcome ----------------------------------------------------------------------

void Network_Class::SendStatusOfUnits(unsigned short player)
{
    packet status;
    int slot = 0;
    auto flush = [&] {
        if (slot == 0)
            return;
        Put_Kind(status, 'W', 'S');
        status.length = WORLD_STATUS_SIZE;
        SendPacketToPlayer(&status, player, true);
        status = packet();
        slot = 0;
    };
    if (Global_Entity_List)
        for (Object_Class **o = Global_Entity_List->Begin(); o; o = Global_Entity_List->Next()) {
            Entity_Class *unit = dynamic_cast<Entity_Class *>(*o);
            if (!unit)
                continue;
            Packet_Put_U16(status, STATUS_IDS + 2 * slot, static_cast<uint16_t>(unit->GetObjectId()));
            Packet_Put_U32(status, STATUS_POINTS + 4 * slot,
                           static_cast<uint32_t>(unit->IsAlive() ? unit->GetLifePoints() : 0));
            if (++slot == STATUS_SLOTS)
                flush();
        }
    flush();
}

// A point given to a newcomer is his until his unit is seen here: from
// then on it stands where it stands, and the walk weighs that. A player
// who has left has no unit here and holds nothing.
std::vector<unsigned short> Network_Class::PointsHeldForNewcomers(unsigned short player, unsigned short team) const
{
    std::vector<unsigned short> held;
    for (const auto &[newcomer, given] : givenSpawnPoints) {
        if (newcomer == player || given.team != team || given.point == 0)
            continue;
        const Entity_Class *unit = FindUnit(newcomer | network_local::PLAYER_OBJECT_ID_BIT);
        if (unit && !unit->IsInWorld())
            held.push_back(given.point);
    }
    return held;
}

void Network_Class::SendGo(unsigned short player, unsigned char side)
{
    uint16_t spawn = 1;
    Entity_Class *local = LocalUnit();
    if (world && terrain && network_local::Game_Type() != MP_DUELIST) {
        Matrix_3D_Class matrix;
        const int entry = network_local::Free_For_All() ? 1 : side - 1;
        const unsigned short team = network_local::Free_For_All() ? 0 : side;
        // On a side, the point after the last one given out on it; in a
        // game of all against all, the point the newcomer's own machine
        // starts its walk at (network id + 1), so that he stays where he
        // stands unless a living unit is there. Either way the walk passes
        // over the points given to newcomers not yet seen here: those who
        // enter one after another start on points of their own.
        if (entry >= 0 && entry < 3) {
            Entity_Class *known = FindUnit(player | network_local::PLAYER_OBJECT_ID_BIT);
            const int first = network_local::Free_For_All() ? player + 1 : sideSpawnPoint[entry] + 1;
            spawn = world->Select_Free_Spawn_Point(matrix, team, *terrain, static_cast<unsigned short>(first), known,
                                                   PointsHeldForNewcomers(player, team));
            sideSpawnPoint[entry] = spawn;
            givenSpawnPoints[player] = {team, spawn};
            mt7_log(MT7_LOG_INFO, "network: player %u is given spawn point %u of side %u", player, spawn, team);
        }
    }
    packet goPacket;
    Put_Kind(goPacket, 'G', 'O');
    Packet_Put_U16(goPacket, 4, static_cast<uint16_t>(local ? local->GetObjectId() : myObjectId));
    Packet_Put_U8(goPacket, 6, static_cast<uint8_t>(spawn));
    SendPacketToPlayer(&goPacket, player, true);
}

void Network_Class::SendWorldStatus(unsigned short player, unsigned char side)
{
    SendStatusOfUnits(player);
    SendWeaponStatus(player);
    SendFlagStatus(player);
    SendGo(player, side);
}

// ---- start-up answers -------------------------------------------------------------------------

bool Network_Class::ProcessWaitPacket(packet *)
{
    waitUntil = WallClock() + ENTRY_WAIT;
    return true;
}

bool Network_Class::ProcessGoPacket(packet *p)
{
    if (!go && !AmIHost()) {
        // The point the host chose for this player: the main thread moves
        // him there before his first state goes out.
        uint8_t spawn = 0;
        Packet_Get_U8(*p, 6, spawn);
        hostsSpawnPoint = spawn;
        go = true;
        mt7_log(MT7_LOG_INFO, "network: the host let this machine in");
    }
    return true;
}

bool Network_Class::ProcessStartedPacket(packet *p)
{
    uint16_t objectId = 0;
    Packet_Get_U16(*p, 4, objectId);
    Entity_Class *unit = FindUnit(objectId);
    Entity_Class *local = LocalUnit();
    if (unit && local && unit->isRemote() && unit->GetSide() != local->GetSide())
        waitingForPlayers = true;
    return true;
}

bool Network_Class::ProcessWorldStatusPacket(packet *p)
{
    waitUntil = WallClock() + ENTRY_WAIT;
    for (int slot = 0; slot < STATUS_SLOTS; ++slot) {
        uint16_t objectId = 0;
        uint32_t points = 0;
        if (!Packet_Get_U16(*p, STATUS_IDS + 2 * slot, objectId) ||
            !Packet_Get_U32(*p, STATUS_POINTS + 4 * slot, points) || objectId == 0)
            break;
        Entity_Class *unit = FindUnit(objectId);
        // The host speaks for the units it has seen, never for this
        // machine's own newly made one: a player who left and comes back has
        // his old unit's id, and the host may still list that one dead.
        if (!unit || unit == LocalUnit())
            continue;
        unit->SetLifePoints(static_cast<int32_t>(points));
        if (points == 0) {
            unit->SetMortality(true);
            unit->SetDeathPacket(true);
            unit->InstantDeath();
        }
    }
    return true;
}

void Network_Class::HoldUntilPlayersCome()
{
    if (!showWaitMessage)
        return;
    Entity_Class *local = LocalUnit();
    const int type = network_local::Game_Type();
    const bool holds = type == MP_CAPTURE_THE_FLAG || type == MP_STRATEGIC || type == MP_DUELIST;
    if (holds && !waitingForPlayers) {
        if (Global_Console)
            if (const char *text = GetNetworkMessage(MSG_WAITING_FOR_PLAYERS))
                Global_Console->SetMessageText("%s", text);
        if (local)
            local->NetworkLockPlayer();
        return;
    }
    showWaitMessage = false;
    if (Global_Console)
        Global_Console->SetMessageText("%s", " ");
    if (local)
        local->NetworkUnlockPlayer();
}

// ---- departures -------------------------------------------------------------------------------

void Network_Class::Terminate(GAME_RESULT result)
{
    if (world && !world->IsEnding()) {
        mt7_log(MT7_LOG_INFO, "network: the game ended here with result %d", static_cast<int>(result));
        world->Terminate(network_local::END_DELAY, result, false);
    }
}

void Network_Class::RemovePlayerUnit(Entity_Class *unit)
{
    if (duelWinner == unit)
        duelWinner = nullptr;
    unit->SetMortality(true);
    unit->SetDeathPacket(true);
    unit->InstantDeath();
    // What his panels and weapons held goes with him: a lock of his no
    // longer marks its unit "targeted" here.
    unit->ClearReferences();
    // A squad goes on naming the unit it was made round (a remote player's
    // gear leads its side's squad): the unit stays, dead, while the
    // session lasts, or the squad's next frame reads a freed unit.
    CBrainContext *brain = unit->GetBrain();
    bool named = brain && brain->squad;
    for (int side = 1; side <= 3; ++side)
        if (Squad_Class *squad = GetSquad(side))
            named = named || squad->GetLeader() == unit;
    if (named && std::find(leftSquadUnits.begin(), leftSquadUnits.end(), unit) == leftSquadUnits.end()) {
        unit->Add_Ref();
        leftSquadUnits.push_back(unit);
    }
    const uint16_t id = unit->GetNetworkId();
    auto gone = std::find(idList.begin(), idList.end(), id);
    if (gone != idList.end())
        idList.erase(gone);
    for (auto record = playerList.begin(); record != playerList.end(); ++record) {
        if (record->unit != unit)
            continue;
        record->active = 0;
        record->unit->Release();
        playerList.erase(record);
        break;
    }
    if (networkObjects && networkObjects->list.Extract(unit) != nullptr)
        unit->Release();
}

void Network_Class::EndDuelWithoutPartner()
{
    if (network_local::Game_Type() != MP_DUELIST)
        return;
    if (Global_Console)
        if (const char *text = GetNetworkMessage(network_local::MSG_PARTNER_LEFT))
            Global_Console->SetMessageText("%s", text);
    Terminate(static_cast<GAME_RESULT>(4));
}

bool Network_Class::ProcessLeavePacket(packet *p)
{
    uint16_t objectId = 0;
    Packet_Get_U16(*p, 4, objectId);
    Entity_Class *unit = FindUnit(objectId);
    if (!unit || unit == LocalUnit())
        return true;
    // Only a player can say that he leaves.
    if (unit->GetNetworkId() != network_local::Sender_Of(*p)) {
        mt7_log(MT7_LOG_ERROR, "network: a leave for unit %u from player %u, whose unit it is not; dropped",
                objectId, network_local::Sender_Of(*p));
        return true;
    }
    MarkLeft(unit);
    TellLeft(unit);
    RemovePlayerUnit(unit);
    EndDuelWithoutPartner();
    return true;
}

// Whether a player said goodbye or his connection ended (his machine
// stopped or lost its line), the others are told that he has gone.
void Network_Class::TellLeft(Entity_Class *unit)
{
    const char *text = unit->GetPlayerName() ? GetNetworkMessage(MSG_PLAYER_LEFT) : nullptr;
    if (!text)
        return;
    const std::string line = Network_Messages_Class::Format(text, unit->GetPlayerName());
    mt7_log(MT7_LOG_INFO, "network: %s", line.c_str());
    if (Global_Console)
        Global_Console->SetNotifyText("%s", line.c_str());
}

bool Network_Class::ProcessNetworkEventPacket(packet *p)
{
    // Connection events are the local library's own notices: a player
    // cannot speak for another's connection.
    if (network_local::Sender_Of(*p) != myNetworkId) {
        mt7_log(MT7_LOG_ERROR, "network: a connection event from player %u; dropped", network_local::Sender_Of(*p));
        return true;
    }
    uint16_t player = 0;
    uint8_t event = 0;
    Packet_Get_U16(*p, 4, player);
    Packet_Get_U8(*p, 6, event);
    if (event == EVENT_GAME_LOST) {
        if (Global_Console)
            if (const char *text = GetNetworkMessage(MSG_CONNECTION_LOST))
                Global_Console->SetMessageText("%s", text);
        Terminate(GAME_RESULT_NONE);
    } else if (event == EVENT_PLAYER_GONE) {
        Entity_Class *unit = nullptr;
        for (net_PlayerRecord &record : playerList)
            if (record.unit && record.unit->GetNetworkId() == player && record.unit != LocalUnit())
                unit = record.unit;
        // A player whose unit is not here yet waits for it; one whose
        // goodbye came first has taken his unit with him, and the notice
        // would otherwise wait for a unit that never comes again.
        if (!unit)
            return HasLeft(player);
        MarkLeft(unit);
        TellLeft(unit);
        RemovePlayerUnit(unit);
        EndDuelWithoutPartner();
    } else if (event == EVENT_RETRY_RESPAWN && network_local::Game_Type() == MP_STRATEGIC) {
        Entity_Class *local = LocalUnit();
        if (local && local->isWaitingForRespawn())
            local->SetWaitingForRespawn(false);
    }
    return true;
}
