// The multiplayer statistics table of the world: the players' statistics as
// the host's network library lists them, highest kills first, drawn as text
// with the world's font. Nothing in the running game draws it yet; it is
// there for a statistics key or a debugging overlay.
#include "gameobjs/world/world.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "cockpit/font.h"
#include "gameobjs/world/configuration.h"
#include "host/network_api.h"
#include "render/camera.h"
#include "simnet/network.h"

namespace {

constexpr float STATS_TEXT_SCALE = 0.7f;
constexpr unsigned STATS_WHITE = 0xFFFFFFFFu;
constexpr unsigned STATS_NAME_X = 152;
constexpr unsigned STATS_FIRST_COLUMN_X = 227;
constexpr unsigned STATS_COLUMN_STEP = 30;
constexpr unsigned STATS_TOP_Y = 100;
constexpr unsigned STATS_ROW_STEP = 16;
constexpr int STATS_COLUMNS = 5;

// Steal the beacon and capture the flag count flags.
bool Stats_Flag_Game(int mpGameType)
{
    return mpGameType == 2 || mpGameType == 3;
}

}   // namespace

int CWorld::GetTeamScore(int team) const
{
    return team >= 0 && team < STATS_TABLE_TEAMS ? TeamScores[team] : 0;
}

void CWorld::Display_Multiplayer_Stats(Camera_Class &camera)
{
    Network_API *api = Network ? Network->GetAPI() : nullptr;
    if (!api)
        return;
    // A joining player is added to the library's list by its keep-alive
    // thread while the game runs: the table reads a copy taken under its lock.
    const std::vector<NS_PlayerStat> players = api->CopyPlayers();
    if (players.empty())
        return;
    StatsHeap.Flush();
    memset(TeamScores, 0, sizeof TeamScores);
    int used = 0;
    for (const NS_PlayerStat &entry : players) {
        if (used >= STATS_TABLE_PLAYERS)
            break;
        if (!entry.statsReceived)
            continue;
        dt_Stats *record = &PlayerStats[used];
        *record = entry.stats;
        snprintf(PlayerStatNames[used], sizeof PlayerStatNames[used], "%.*s", static_cast<int>(sizeof entry.name),
                 entry.name);
        if (entry.side >= 0 && entry.side < STATS_TABLE_TEAMS)
            TeamScores[entry.side] += record->score;
        StatsHeap.Push(record, record->kills);
        ++used;
    }

    for (int line = 0; StatsHeap.Get_Count() > 0; ++line) {
        dt_Stats *top = StatsHeap[0];
        StatsHeap.Pop();
        Display_Player_Stat(camera, line, top);
    }
}

void CWorld::Display_Player_Stat(Camera_Class &camera, int line, dt_Stats *stats)
{
    if (!GlobalFont || !stats)
        return;
    const bool flags = Config && Stats_Flag_Game(Config->GetMpGameType());
    if (line == 0) {
        static const char *const plain[STATS_COLUMNS] = {"KLS", "DTH", "SHTS", "HITS", "%HTS"};
        static const char *const flag[STATS_COLUMNS] = {"FLG", "RET", "KWH", "KHR", "SCR"};
        for (int c = 0; c < STATS_COLUMNS; ++c)
            GlobalFont->TextDisplay(camera, STATS_FIRST_COLUMN_X + c * STATS_COLUMN_STEP, STATS_TOP_Y, STATS_WHITE,
                                    STATS_TEXT_SCALE, "%s", flags ? flag[c] : plain[c]);
    }
    const unsigned y = STATS_TOP_Y + (line + 1) * STATS_ROW_STEP;
    const long index = stats - PlayerStats;
    const char *name = index >= 0 && index < STATS_TABLE_PLAYERS ? PlayerStatNames[index] : "";
    GlobalFont->TextDisplay(camera, STATS_NAME_X, y, STATS_WHITE, STATS_TEXT_SCALE, "%-17s", name);

    int values[STATS_COLUMNS];
    if (flags) {
        const int v[STATS_COLUMNS] = {stats->flagsCaptured, stats->flagsReturned, stats->flagCarrierKills,
                                      stats->flagCarrierVictims, stats->score};
        memcpy(values, v, sizeof values);
    } else {
        const int accuracy = stats->shots > 0 ? stats->hits * 100 / stats->shots : 0;
        const int v[STATS_COLUMNS] = {stats->kills, stats->deaths, stats->shots, stats->hits, accuracy};
        memcpy(values, v, sizeof values);
    }
    for (int c = 0; c < STATS_COLUMNS; ++c)
        GlobalFont->TextDisplay(camera, STATS_FIRST_COLUMN_X + c * STATS_COLUMN_STEP, y, STATS_WHITE,
                                STATS_TEXT_SCALE, c < 2 ? "%3i" : "%4i", values[c]);
}
