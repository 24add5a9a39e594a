// The local player while his unit is dead: by the game type he comes back
// on his own clock (in waves of his side), asks the host, or waits for the
// duel's next round; he may run out of lives. And the rounds of a duel
// without a kill limit: the survivor of a round wins it, and both
// duellists come back together once the first side's interval has passed.
#include "simnet/network.h"
#include "simnet/network_local.h"

#include "cockpit/console.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/world/world.h"
#include "host/net_packet.h"

namespace {

// netmsg texts of the dead player's console line.
constexpr int MSG_WAITING_FOR_RESPAWN = 1;
constexpr int MSG_OUT_OF_LIVES = 2;
constexpr int MSG_ROUND_WON = 21;
// A request unanswered for this many intervals is asked again.
constexpr double REQUEST_PATIENCE = 2.0;
// The duel's spawn points are looked up by number.
constexpr unsigned short DUEL_SPAWN_NUMBER = 1;

bool Kill_Limit_Set()
{
    return Global_Config && Global_Config->GetMaxKills() != 0;
}

}   // namespace

// Team t (1 to 3) and side s count on the counter at t - 1 and s - 1 alike,
// in every game type: the duel already read it so, and the lobby's one
// value in all three counters hid that the other free games read the
// counter at t itself (team 3 then read past the last counter and never
// ran out of lives).
int *Network_Class::PlayerLives(Entity_Class *local)
{
    const int team = Global_Config ? Global_Config->GetTeamNumber() : 0;
    switch (network_local::Game_Type()) {
    case MP_DEATHMATCH:
    case MP_STEAL_THE_BEACON:
    case MP_CAPTURE_THE_FLAG:
    case MP_DUELIST: return CounterOf(team);
    default: return CounterOf(local->GetSide());
    }
}

int *Network_Class::CounterOf(int teamOrSide)
{
    // A team or side outside the three counters has unlimited lives.
    return teamOrSide >= 1 && teamOrSide <= 3 ? &lives[teamOrSide - 1] : nullptr;
}

// The host's queue serves its own unit and the clients' alike; where each
// player counts his lives on his own clock (the free games and Capture the
// Flag), a request takes none.
int *Network_Class::RequestLives(Entity_Class *unit)
{
    switch (network_local::Game_Type()) {
    case MP_DEATHMATCH:
    case MP_STEAL_THE_BEACON:
    case MP_CAPTURE_THE_FLAG: return nullptr;
    default: return CounterOf(unit->GetSide());
    }
}

void Network_Class::ShowConsoleMessage(int number, const char *argument)
{
    if (!Global_Console)
        return;
    if (const char *text = GetNetworkMessage(number))
        Global_Console->SetMessageText("%s", Network_Messages_Class::Format(text, argument).c_str());
}

void Network_Class::StartWaitingForRespawn(Entity_Class *local)
{
    local->SetWaitingForRespawn(true);
    // The wait is timed on the session's clock.
    local->SetRespawnScheduleTime(Clock());
}

void Network_Class::UpdateDeadPlayer()
{
    Entity_Class *local = LocalUnit();
    if (!local || (local->IsAlive() && !local->IsDuelistWinner()))
        return;
    if (outOfLives) {
        ShowConsoleMessage(MSG_OUT_OF_LIVES, nullptr);
        return;
    }
    const int type = network_local::Game_Type();
    const double now = Clock();
    const int side = local->GetSide();
    const bool inSide = side >= 1 && side <= 3;
    if (type != MP_DUELIST && local->isWaitingForRespawn()) {
        const double interval = inSide ? respawnInterval[side - 1] : 0.0;
        if (REQUEST_PATIENCE * interval + local->GetRespawnScheduleTime() < now)
            local->SetWaitingForRespawn(false);
        ShowConsoleMessage(MSG_WAITING_FOR_RESPAWN, nullptr);
    }
    int *counter = PlayerLives(local);
    switch (type) {
    case MP_DEATHMATCH:
    case MP_STEAL_THE_BEACON:
        RespawnOnOwnClock(local, counter, 0);
        break;
    case MP_CAPTURE_THE_FLAG: {
        const int team = Global_Config ? Global_Config->GetTeamNumber() : 0;
        if (team >= 1 && team <= 3)
            RespawnOnOwnClock(local, counter, team - 1);
        break;
    }
    case MP_DUELIST:
        DuelistRespawn();
        break;
    default:
        AskForRespawn(local);
        break;
    }
}

void Network_Class::RespawnOnOwnClock(Entity_Class *local, int *counter, int wave)
{
    if (counter && *counter == 1) {
        outOfLives = true;
        return;
    }
    if (!local->isWaitingForRespawn())
        StartWaitingForRespawn(local);
    const double now = Clock();
    if (nextWaveTime[wave] == 0)
        nextWaveTime[wave] = now + respawnInterval[wave];
    if (now < nextWaveTime[wave])
        return;
    LocalRespawn();
    nextWaveTime[wave] = 0;
    if (counter && *counter != 0)
        --*counter;
}

void Network_Class::AskForRespawn(Entity_Class *local)
{
    if (local->isWaitingForRespawn())
        return;
    StartWaitingForRespawn(local);
    if (!AmIHost()) {
        packet request;
        network_local::Put_Kind(request, 'R', 'R');
        Packet_Put_U16(request, 4, static_cast<uint16_t>(myObjectId));
        SendPacketToPlayer(&request, GetHostId(), true);
        return;
    }
    int *counter = RequestLives(local);
    if (counter && *counter == 1) {
        outOfLives = true;
        return;
    }
    respawnQueue.push_back({myNetworkId, Clock() + GetRespawnInterval(local->GetSide())});
    if (counter && *counter != 0)
        --*counter;
}

// ---- duel rounds --------------------------------------------------------------------------------

void Network_Class::DuelistEndRound(Entity_Class *loser)
{
    if (Kill_Limit_Set())
        return;
    for (net_PlayerRecord &record : playerList) {
        Entity_Class *unit = record.unit;
        if (!unit || unit == loser)
            continue;
        duelWinner = unit;
        unit->SetDuelistWinner(true);
        unit->StopWeapon();
    }
}

void Network_Class::DuelistRespawn()
{
    Entity_Class *local = LocalUnit();
    if (!duelWinner || Kill_Limit_Set() || !local)
        return;
    ShowConsoleMessage(MSG_ROUND_WON, duelWinner->GetPlayerName());
    local->NetworkLockPlayer();
    const double now = Clock();
    if (nextWaveTime[0] == 0)
        nextWaveTime[0] = now + respawnInterval[0];
    const int team = Global_Config ? Global_Config->GetTeamNumber() : 0;
    const int *counter = CounterOf(team);
    if (now < nextWaveTime[0] || (counter && *counter == 1))
        return;
    nextWaveTime[0] = 0;
    duelWinner = nullptr;
    for (net_PlayerRecord &record : playerList) {
        Entity_Class *unit = record.unit;
        if (!unit)
            continue;
        // The round is over for the winner too.
        unit->SetDuelistWinner(false);
        if (!world || !terrain)
            continue;
        world->RespawnEntity(unit, 0, *terrain);
        Matrix_3D_Class matrix;
        const bool found = world->Select_Spawn_Point(matrix, static_cast<unsigned short>(unit->GetSide()),
                                                     DUEL_SPAWN_NUMBER, *terrain);
        lastSpawnPoint = found ? DUEL_SPAWN_NUMBER : 0;
        if (lastSpawnPoint != 0)
            unit->Teleport(matrix);
    }
    packet weapons;
    local->CreateWeaponListPacket(&weapons);
    if (weapons.length > 0)
        SendPacketToAll(&weapons, true);
}
