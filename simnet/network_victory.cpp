// The end of a network game: the game type's conditions checked every
// frame, the end announced to the others (GE) and translated by each
// receiver into its own result; the navigation check points a player
// shares with the side (WY); and the kill and building-death packets that
// repeat a death on the machine owning the unit.
#include "simnet/network.h"
#include "simnet/network_local.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "cockpit/console.h"
#include "cockpit/displays.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/world.h"
#include "host/data_transfer.h"
#include "host/mt7_log.h"
#include "host/net_packet.h"
#include "host/network_api.h"
#include "util/timers.h"

namespace {

// GE: the sender's object id, the delay before the end, its result.
constexpr int GE_OBJECT = 4;
constexpr int GE_DELAY = 6;
constexpr int GE_RESULT = 10;
// WY: the point, its index and its name from byte 29.
constexpr int WY_POSITION = 4;
constexpr int WY_INDEX = 28;
constexpr int WY_NAME = 29;
// KE: unit, killer, life number.
constexpr int KE_UNIT = 4;
constexpr int KE_KILLER = 6;
constexpr int KE_LIFE = 8;
// A check point sent to this player goes to the whole local side.
constexpr unsigned short TO_THE_SIDE = 0xFA01;
constexpr unsigned long CHECK_POINT_COLOUR = 0xff0000ff;
// Check points of the side come after the mission's own on the compass.
constexpr int CHECK_POINT_FIRST = 16;
// The tactical map holds 26 marks.
constexpr int MAP_CHECK_POINTS = 26;
// The library's player list is read at most this far.
constexpr int TEAM_RECORDS = 10;
// The statistics' counter the score board shows as buildings destroyed
// and a side's kills add up from.
static_assert(offsetof(dt_Stats, flagsCaptured) == 40, "the side's kills are counted at byte 40");
// netmsg texts of the results.
constexpr int MSG_TIME_LIMIT = 0;
constexpr int MSG_WON = 8;
constexpr int MSG_LOST = 10;
constexpr int MSG_SIDE_WON = 24;
constexpr int MSG_PLAYER_WON = 25;
// Results.
constexpr int RESULT_LOST = 0;
constexpr int RESULT_PARTIAL = 1;
constexpr int RESULT_WON = 2;
constexpr int RESULT_TIME_LIMIT = 3;
constexpr int RESULT_PARTNER_LEFT = 4;

bool Is_Team_Game(int type)
{
    return type == MP_STRATEGIC || type == MP_CAPTURE_THE_FLAG;
}

bool Is_Player_Game(int type)
{
    return type == MP_DEATHMATCH || type == MP_STEAL_THE_BEACON || type == MP_DUELIST;
}

}   // namespace

// ---- the checks of every frame ----------------------------------------------------------------

bool Network_Class::CheckForLivingPlayers(int side)
{
    for (net_PlayerRecord &record : playerList)
        if (record.unit && record.unit->GetSide() == side && record.unit->IsAlive())
            return true;
    return false;
}

void Network_Class::TotalTeamScore()
{
    teamKills = 0;
    Entity_Class *local = LocalUnit();
    if (!netAPI || !local)
        return;
    // The library's keep-alive thread adds a joining player to its list
    // while the game runs: the totals come from a copy taken under its lock.
    const std::vector<NS_PlayerStat> players = netAPI->CopyPlayers();
    if (players.empty())
        return;
    int teamScore = 0;
    int filled = 0;
    for (const NS_PlayerStat &entry : players) {
        if (filled >= TEAM_RECORDS)
            break;
        if (!entry.statsReceived)
            continue;
        ++filled;
        if (entry.stats.further[NETWORK_STATS_TEAM] == local->GetSide()) {
            teamScore += entry.stats.score;
            teamKills += entry.stats.flagsCaptured;
        }
    }
    if (Global_Stats)
        Global_Stats->teamScore = teamScore;
}

void Network_Class::CheckVictoryConditions()
{
    if (!Global_Config || gameEnded)
        return;
    const int type = network_local::Game_Type();
    const int killLimit = Global_Config->GetMaxKills();
    const int scoreLimit = Global_Config->GetMaxScore();
    const int kills = Global_Stats ? Global_Stats->kills : 0;
    const GAME_RESULT won = static_cast<GAME_RESULT>(RESULT_WON);
    if (type != MP_CAPTURE_THE_FLAG && killLimit > 0 && kills >= killLimit)
        return VictoryConditionReached(won, nullptr);
    if (type == MP_CAPTURE_THE_FLAG) {
        TotalTeamScore();
        const int teamScore = Global_Stats ? Global_Stats->teamScore : 0;
        if ((scoreLimit > 0 && teamScore >= scoreLimit) || (killLimit > 0 && teamKills >= killLimit))
            return VictoryConditionReached(won, nullptr);
    }
    if (type == MP_STEAL_THE_BEACON && scoreLimit > 0 && Global_Stats && Global_Stats->score >= scoreLimit)
        return VictoryConditionReached(won, nullptr);
    const double timeLimit = Global_Config->GetTimeLimit();
    if (timeLimit > 0 && timer && timer->Elapsed_Time() >= timeLimit && !(world && world->IsEnding()))
        return VictoryConditionReached(static_cast<GAME_RESULT>(RESULT_TIME_LIMIT), nullptr);
    Entity_Class *local = LocalUnit();
    if (type == MP_STRATEGIC && local) {
        const int own = local->GetSide(), other = own ^ 3;
        if (GetBuildingCount(own) == 0 && !CheckForLivingPlayers(own))
            VictoryConditionReached(static_cast<GAME_RESULT>(RESULT_LOST), nullptr);
        else if (GetBuildingCount(other) == 0 && !CheckForLivingPlayers(other))
            VictoryConditionReached(won, nullptr);
    }
}

// ---- the end ----------------------------------------------------------------------------------

void Network_Class::VictoryConditionReached(GAME_RESULT result, Entity_Class *unit)
{
    EndTheGame(result, unit, true);
}

void Network_Class::EndTheGame(GAME_RESULT result, Entity_Class *unit, bool announce)
{
    if (gameEnded || (world && world->IsEnding()))
        return;
    gameEnded = true;
    gameResult = result;
    if (netAPI)
        netAPI->CloseGame();
    Entity_Class *local = LocalUnit();
    const int type = network_local::Game_Type();
    auto show = [&](int number, const char *argument) {
        const char *text = GetNetworkMessage(number);
        if (!Global_Console || !text)
            return;
        const std::string line = Network_Messages_Class::Format(text, argument);
        Global_Console->SetMessageText("%s", line.c_str());
        mt7_log(MT7_LOG_INFO, "network: %s", line.c_str());
    };
    auto sideName = [](int side) { return std::to_string(side); };
    const int localSide = local ? local->GetSide() : 0;
    switch (static_cast<int>(result)) {
    case RESULT_LOST:
        if (Is_Team_Game(type)) {
            show(MSG_SIDE_WON, sideName(localSide ^ 3).c_str());
        } else if (Is_Player_Game(type) && unit) {
            show(MSG_PLAYER_WON, unit->GetPlayerName());
        } else if (type == MP_DUELIST) {
            for (net_PlayerRecord &record : playerList)
                if (record.unit && record.unit != local && record.unit->isRemote())
                    show(MSG_PLAYER_WON, record.unit->GetPlayerName());
        } else {
            show(MSG_LOST, nullptr);
        }
        break;
    case RESULT_WON:
        if (Is_Team_Game(type))
            show(MSG_SIDE_WON, sideName(localSide).c_str());
        else if (Is_Player_Game(type))
            show(MSG_PLAYER_WON, local ? local->GetPlayerName() : nullptr);
        else
            show(MSG_WON, nullptr);
        break;
    case RESULT_TIME_LIMIT:
        show(MSG_TIME_LIMIT, nullptr);
        break;
    case RESULT_PARTNER_LEFT:
        show(network_local::MSG_PARTNER_LEFT, nullptr);
        break;
    default:
        break;
    }
    mt7_log(MT7_LOG_INFO, "network: the game ended here with result %d", static_cast<int>(result));
    // The other machines read this one's last tallies before they end.
    if (Global_Stats) {
        endStats = *Global_Stats;
        endStatsKept = true;
    }
    UploadStats(false);
    if (world)
        world->Terminate(network_local::END_DELAY, result, !announce);
}

void Network_Class::SendGameOverPacket(float delay, GAME_RESULT result)
{
    packet over;
    Packet_Put_U16(over, 2, Packet_Kind_Value('G', 'E'));
    Packet_Put_U16(over, GE_OBJECT, static_cast<uint16_t>(myObjectId));
    Packet_Put_Float(over, GE_DELAY, delay);
    Packet_Put_U8(over, GE_RESULT, static_cast<uint8_t>(result));
    SendPacketToAll(&over, true);
    if (netAPI)
        netAPI->CloseGame();
}

bool Network_Class::ProcessGameOverPacket(packet *p)
{
    uint16_t objectId = 0;
    uint8_t sent = 0;
    if (!Packet_Get_U16(*p, GE_OBJECT, objectId) || !Packet_Get_U8(*p, GE_RESULT, sent))
        return true;
    Entity_Class *unit = FindUnit(objectId);
    Entity_Class *local = LocalUnit();
    // A player speaks for his own unit only: another's end is taken as one
    // that cannot be concluded.
    if (unit && unit != local && network_local::Sender_Of(*p) != OwnerOf(unit)) {
        mt7_log(MT7_LOG_ERROR, "network: a game over for unit %u from player %u, whose unit it is not", objectId,
                network_local::Sender_Of(*p));
        unit = nullptr;
    }
    // The sender's result, as seen from here.
    int result = GAME_RESULT_NONE;
    const int type = network_local::Game_Type();
    const int r = static_cast<int8_t>(sent);
    if (!unit || unit == local) {
        result = GAME_RESULT_NONE;
    } else if (r == RESULT_TIME_LIMIT || r == RESULT_PARTNER_LEFT) {
        result = r;
    } else if (local && unit->GetSide() == local->GetSide() && type != MP_DEATHMATCH &&
               type != MP_STEAL_THE_BEACON) {
        result = r;
    } else {
        result = r == RESULT_PARTIAL || r == RESULT_WON ? RESULT_LOST : RESULT_WON;
    }
    // The sender told every machine; an answer from here would be one more
    // end to the others, and with three players or more a third would take
    // this machine's loss for his own win when it came before the winner's
    // word.
    EndTheGame(static_cast<GAME_RESULT>(result), unit, false);
    return true;
}

// ---- check points -----------------------------------------------------------------------------

void Network_Class::SendCheckPointPacket(Vector_3D_Class position, unsigned char index, char *name,
                                         unsigned short player)
{
    packet point;
    Packet_Put_U16(point, 2, Packet_Kind_Value('W', 'Y'));
    Packet_Put_Double(point, WY_POSITION, position.x);
    Packet_Put_Double(point, WY_POSITION + 8, position.y);
    Packet_Put_Double(point, WY_POSITION + 16, position.z);
    Packet_Put_U8(point, WY_INDEX, index);
    // The name is cut to what the packet holds, always with its zero.
    const int room = NETWORK_PACKET_SIZE - WY_NAME - 1;
    const int n = name ? static_cast<int>(strnlen(name, static_cast<size_t>(room))) : 0;
    if (n > 0)
        Packet_Put(point, WY_NAME, name, n);
    Packet_Put_U8(point, WY_NAME + n, 0);
    if (player == TO_THE_SIDE)
        SendPacketToTeam(&point, true);
    else
        SendPacketToPlayer(&point, player, true);
}

bool Network_Class::ProcessCheckPointPacket(packet *p)
{
    Vector_3D_Class position;
    uint8_t index = 0;
    if (!Packet_Get_Double(*p, WY_POSITION, position.x) || !Packet_Get_Double(*p, WY_POSITION + 8, position.y) ||
        !Packet_Get_Double(*p, WY_POSITION + 16, position.z) || !Packet_Get_U8(*p, WY_INDEX, index))
        return true;
    // The name must end inside the packet.
    const char *start = reinterpret_cast<const char *>(p->data + WY_NAME);
    const size_t room = static_cast<size_t>(p->length - WY_NAME);
    const size_t n = strnlen(start, room);
    if (n == room) {
        mt7_log(MT7_LOG_ERROR, "network: a check point from player %u without the end of its name; dropped",
                network_local::Sender_Of(*p));
        return true;
    }
    if (index >= MAP_CHECK_POINTS) {
        mt7_log(MT7_LOG_ERROR, "network: a check point numbered %u from player %u; dropped", index,
                network_local::Sender_Of(*p));
        return true;
    }
    std::string name(start, n);
    if (Entity_Class *local = LocalUnit())
        local->AddCheckPoint(position, &name[0], CHECK_POINT_COLOUR, index + CHECK_POINT_FIRST);
    if (Global_TacticalMap)
        Global_TacticalMap->AddCheckPoint(position, index, name.c_str());
    return true;
}

void Network_Class::SendSideCheckPoints(unsigned short player, int side)
{
    Entity_Class *local = LocalUnit();
    if (!Global_Config || !Global_Config->IsCaptain() || !local || side != local->GetSide() || !Global_TacticalMap)
        return;
    Global_TacticalMap->NetworkSendCheckPoints(player);
}

// ---- deaths announced to the unit's machine ---------------------------------------------------

void Network_Class::SendKillEntityPacket(Entity_Class *unit)
{
    if (!unit)
        return;
    packet kill;
    Packet_Put_U16(kill, 2, Packet_Kind_Value('K', 'E'));
    Packet_Put_U16(kill, KE_UNIT, static_cast<uint16_t>(unit->GetObjectId()));
    Network_Object_Class *killer = unit->WhoKilledMe();
    Packet_Put_U16(kill, KE_KILLER, static_cast<uint16_t>(killer ? killer->GetObjectId() : unit->GetObjectId()));
    Packet_Put_U8(kill, KE_LIFE, unit->GetLifeNumber());
    SendPacketToPlayer(&kill, unit->isHuman() ? unit->GetNetworkId() : GetHostId(), true);
}

bool Network_Class::ProcessKillEntityPacket(packet *p)
{
    uint16_t objectId = 0, killerId = 0;
    uint8_t life = 0;
    if (!Packet_Get_U16(*p, KE_UNIT, objectId) || !Packet_Get_U16(*p, KE_KILLER, killerId) ||
        !Packet_Get_U8(*p, KE_LIFE, life))
        return true;
    Entity_Class *unit = FindUnit(objectId);
    if (!unit)
        return true;
    if (!unit->IsAlive())
        // A kill that overtook the respawn it refers to waits for it.
        return unit->GetLifeNumber() >= life;
    if (unit->isRemote() || unit->GetLifeNumber() >= life)
        return true;
    Entity_Class *killer = killerId == objectId ? nullptr : FindUnit(killerId);
    unit->SetKiller(killer);
    unit->SetDeathPacket(true);
    unit->Death();
    return true;
}

void Network_Class::SendBuildingDeathPacket(Entity_Class *building)
{
    if (!building)
        return;
    packet death;
    Packet_Put_U16(death, 2, Packet_Kind_Value('B', 'D'));
    Packet_Put_U16(death, 4, static_cast<uint16_t>(building->GetObjectId()));
    SendPacketToAll(&death, true);
}

bool Network_Class::ProcessBuildingDeathPacket(packet *p)
{
    uint16_t objectId = 0;
    Packet_Get_U16(*p, 4, objectId);
    Entity_Class *building = FindUnit(objectId);
    if (!building || !building->IsAlive())
        return true;
    building->SetDeathPacket(true);
    building->Death();
    return true;
}
