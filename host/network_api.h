// Network_API: the host's network library as the simulation reaches it. The
// lobby opens a connection object, registers it in the handle table below
// and puts the handle into SimData (a pointer slot of the transfer block
// holds a 32-bit handle); the simulation resolves it when it starts the
// network game. So far the object holds only the game's player statistics
// table, which the session fills and the statistics displays read: a
// circular list of the players, each with the last statistics the session
// received for it. No transport yet. The table is guarded by a mutex, so
// the session's threads may fill it while the main thread reads it.
#pragma once

#include <cstdint>
#include <mutex>

#include "host/data_transfer.h"

// One player of the game in the library's player list.
struct NS_PlayerStat {
    NS_PlayerStat *next;         // circular: the last entry leads back to the first
    uint16_t id;                 // network id
    int32_t side;                // team, 1 to 3 (0: none)
    bool statsReceived;          // false until the session has the player's statistics
    dt_Stats stats;
    char name[16];
};

class Network_API {
public:
    Network_API() = default;
    ~Network_API();
    Network_API(const Network_API &) = delete;
    Network_API &operator=(const Network_API &) = delete;

    // The session's side: a player joins the list (at its end), its
    // statistics arrive, everybody leaves. A name is cut to 15 characters.
    NS_PlayerStat *AddPlayer(uint16_t id, const char *name, int side);
    // False for an id that is not in the list.
    bool SetPlayerStats(uint16_t id, const dt_Stats &stats);
    void RemovePlayers();

    // The player list (its first entry), or null when there is none. The
    // entries stay where they are until RemovePlayers, which the session
    // calls only while nobody walks the list.
    NS_PlayerStat *GetNSPlayerStats();
    // Copies an entry's statistics into `out`: false when the entry has
    // none yet (or either pointer is null). `teamTotals` says the caller
    // adds up team scores; both callers get the same record.
    bool GetPlayerStat(NS_PlayerStat *entry, dt_Stats *out, bool teamTotals);
    // The player's name as a library string (hand it back with
    // ReleaseString), or null for an unknown id.
    char *GetPlayerName(unsigned short id);
    void ReleaseString(char *text);

    // The library's own packet pump (run by the lobby), stopped while the
    // simulation pumps the connection; leaving the game; the library's
    // session handle. There is no library connection yet: the pump is never
    // running, nothing is left and there is no handle.
    void StopKeepAliveThread() {}
    void Disconnect(bool) {}
    void *GetDP() { return nullptr; }

private:
    NS_PlayerStat *Find(uint16_t id);

    std::mutex Lock;
    NS_PlayerStat *First = nullptr;
    NS_PlayerStat *Last = nullptr;
};

// The table of connection objects that travel in the transfer block as
// handles. Register gives a non-zero handle (0 when the table is full);
// Resolve gives the object, or null for 0 or a handle no longer registered.
Network_API_Handle Register_Network_API(Network_API *api);
Network_API *Resolve_Network_API(Network_API_Handle handle);
void Unregister_Network_API(Network_API_Handle handle);
