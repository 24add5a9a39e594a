// The simulation's view of the transfer block: the SimData it is told by the
// front end, and what it writes back for the debriefing (the result, the
// statistics, the pilots' and squadmates' status, the multiplayer hand-over
// word). Every function accepts a null block (no front end: --simonly) and
// then reads nothing and writes nothing. Main thread only.
#pragma once

#include "host/data_transfer.h"

#include <cstdint>

inline SimData *Transfer_SimData(DataTransfer *transfer)
{
    return transfer ? &transfer->simData : nullptr;
}

// The mission statistics; null without a block.
inline dt_Stats *Transfer_Stats(DataTransfer *transfer)
{
    return transfer ? &transfer->shellData.stats : nullptr;
}

inline void Transfer_SetGameResult(DataTransfer *transfer, GAME_RESULT result)
{
    if (transfer)
        transfer->shellData.gameResult = result;
}

// The final status of the pilot in squad slot 0 to 4; other slots are ignored.
inline void Transfer_SetPilotStatus(DataTransfer *transfer, int slot, PILOT_STATUS status)
{
    if (transfer && slot >= 0 && slot < DT_SQUAD_SLOTS)
        transfer->shellData.pilotStatus[slot] = status;
}

// The status of squadmate `index` of the single-player record; an index
// outside the record's mate count is ignored.
inline void Transfer_SetMateStatus(DataTransfer *transfer, int index, PILOT_STATUS status)
{
    if (!transfer)
        return;
    dt_SinglePlayer &single = transfer->simData.mission.singlePlayer;
    int count = single.nMates < DT_MAX_MATES ? single.nMates : DT_MAX_MATES;
    if (index >= 0 && index < count)
        single.mates[index].status = status;
}

// The player's gear (SimData byte 512): the first gear of every game type.
inline const dt_Gear *Transfer_PlayerGear(const SimData *sim)
{
    if (!sim)
        return nullptr;
    return sim->gameType == GAME_MULTI_PLAYER ? &sim->mission.multiPlayer.gears[0]
                                              : &sim->mission.singlePlayer.pilots[0].gear;
}

// The instant-action lives: the word that the front end fills with its
// number of fire teams (SimData byte 6192).
inline int32_t Transfer_InstantActionLives(const SimData *sim)
{
    return sim ? sim->mission.instantAction.nFireTeams : 0;
}

// The multiplayer team and player number: the low 16 bits of their words.
inline uint16_t Transfer_Team(const SimData *sim)
{
    return sim ? static_cast<uint16_t>(sim->mission.multiPlayer.team) : 0;
}
inline uint16_t Transfer_PlayerNumber(const SimData *sim)
{
    return sim ? static_cast<uint16_t>(sim->mission.multiPlayer.playerNumber) : 0;
}

// The simulation has taken the multiplayer game over: one gear is in play.
inline void Transfer_TakeMultiplayerHandOver(SimData *sim)
{
    if (sim)
        sim->mission.multiPlayer.nGears = 1;
}
