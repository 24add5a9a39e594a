// Network_API: the host's network library as the simulation reaches it. The
// lobby makes one (CreateNetworkAPI), hands it its connection to our server
// without reconnecting (ConnectExisting), registers it in the handle table
// below and puts the handle into SimData (a pointer slot of the transfer
// block holds a 32-bit handle); the simulation resolves it when it starts
// the network game. The object carries game packets (at most 244 bytes, to
// everybody in the game or to one player, reliable or not), keeps the
// game's players with their latencies and last statistics (a circular list;
// the game's tables read copies of it), and keeps the lobby's records as
// packed bytes for the lobby to read back after the game. All members may
// be called from any thread: the lists are guarded by a mutex and the
// connection by its own lock. The thread that pumps owns the connection
// (SetActiveThread): what other threads send is handed to it and goes out
// with its next pump. A keep-alive thread pumps the connection between the
// caller's calls (StartKeepAliveThread / StopKeepAliveThread); while it
// runs it is the active thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/data_transfer.h"
#include "host/net_packet.h"

class NetConnection;
struct NetFrame;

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

    // Takes over the lobby's connection (GetDP) as player `id`; 0 on
    // success. kind is the transport's kind (only the Internet is carried).
    int ConnectExisting(int kind, NetConnection *dp, uint16_t id, const char *name);
    // Opens a connection of its own (type 1, the Internet; argument: the
    // path of a launch file) and joins the game the file names; 0 on
    // success. The other types (0 IPX, 2 serial line, 3 modem) answer 7.
    int ConnectWithThaw(int type, char *argument);
    // The same, but makes the game the file names for at most `maxPlayers`
    // players and hosts it.
    int HostWithThaw(int type, char *argument, int maxPlayers);
    // Lets go of the connection; with quit, leaves the server too.
    void Disconnect(bool quit);
    // The host closes the game to newcomers.
    void CloseGame();
    NetConnection *GetDP() { return Connection; }
    bool Connected() const;

    void StartKeepAliveThread();
    void StopKeepAliveThread();
    // The calling thread becomes the one that services the connection.
    void SetActiveThread();

    uint16_t GetMyDPID() const { return MyId; }
    uint16_t GetHostId();
    uint32_t GetAverageLatency();
    uint32_t GetPlayerLatency(unsigned short id);

    // False for a packet longer than 244 bytes or shorter than its header,
    // or without a connection. The packet stays the caller's.
    bool BroadcastPacket(packet *p, bool reliable);
    bool SendPacketTo(packet *p, unsigned short id, bool reliable);
    // The next received packet (bytes 0-1: its sender), or null; hand it
    // back with ReleasePacket.
    packet *GetMsgFromNetwork();
    void ReleasePacket(packet *p);
    packet *CreatePacketBuffer();
    void FlushNetwork();
    // Sends the local player's statistics to the others (and keeps them).
    bool UpdateUserStats(dt_Stats *stats, bool final);

    // The lobby's records, kept as packed bytes (at most 248) for the lobby
    // to unpack after the game.
    void StoreNSGameSetup(const uint8_t *bytes, int size);
    void StoreNSAIPlayers(const uint8_t *bytes, int size);
    void StoreNSPlayerStats(const uint8_t *bytes, int size);
    int GetNSGameSetup(uint8_t *out, int room);

    // The session's side: a player joins the list (at its end, with the
    // statistics that came for him before he did), its statistics arrive,
    // everybody leaves. A name is cut to 15 characters.
    NS_PlayerStat *AddPlayer(uint16_t id, const char *name, int side);
    // False for an id that is not in the list.
    bool SetPlayerStats(uint16_t id, const dt_Stats &stats);
    void RemovePlayers();

    // A copy of the player list, taken under the lock (the copies' next
    // pointers are null): safe while another thread pumps.
    std::vector<NS_PlayerStat> CopyPlayers();
    // The player list (its first entry), or null when there is none. The
    // entries stay where they are until RemovePlayers, which the session
    // calls only while nobody walks the list. A joining player changes the
    // last entry's next, under the lock, on whichever thread pumps (the
    // keep-alive thread while it runs): walking the list races that, so
    // whoever reads the players (the score board, the statistics table,
    // the team totals) takes CopyPlayers instead.
    NS_PlayerStat *GetNSPlayerStats();
    // Copies an entry's statistics into `out`: false when the entry has
    // none yet (or either pointer is null). `teamTotals` says the caller
    // adds up team scores; both callers get the same record.
    bool GetPlayerStat(NS_PlayerStat *entry, dt_Stats *out, bool teamTotals);
    // The player's name as a library string (hand it back with
    // ReleaseString), or null for an unknown id.
    char *GetPlayerName(unsigned short id);
    void ReleaseString(char *text);

private:
    NS_PlayerStat *Find(uint16_t id);
    void Pump();
    void Take(const NetFrame &frame);
    void Take_Player(uint16_t id, const char *name, int side, uint16_t latency, bool host);
    void Keep_Until_Known(uint16_t id, const dt_Stats &stats);
    void Take_Gone(uint16_t id);
    void Tell_Event(uint16_t player, uint8_t event);
    void Queue(packet *p);   // a received packet, for GetMsgFromNetwork
    // Both own connections: joins the game, or hosts it for hostFor players.
    int Thaw(int type, char *argument, int hostFor);
    bool Send_Packet(packet *p, uint16_t to, bool reliable);
    void KeepAlive();

    std::mutex Lock;
    NS_PlayerStat *First = nullptr;
    NS_PlayerStat *Last = nullptr;

    NetConnection *Connection = nullptr;
    std::mutex PumpLock;                 // one pump at a time: the keep-alive thread or the caller
    std::deque<packet *> Received;       // guarded by Lock
    std::map<uint16_t, uint16_t> Latencies;   // guarded by Lock
    std::map<uint16_t, dt_Stats> WaitingStats;   // of players not in the list yet; guarded by Lock
    uint16_t MyId = 0;
    uint16_t HostId = 0;
    std::string MyName;
    std::vector<uint8_t> GameSetupBytes, AIPlayerBytes, PlayerStatBytes;
    std::thread KeepAliveThread;
    std::atomic<bool> KeepAliveOn{false};
    bool LostTold = false;               // the lost connection's event is out; guarded by PumpLock
};

// The table of connection objects that travel in the transfer block as
// handles. Register gives a non-zero handle (0 when the table is full);
// Resolve gives the object, or null for 0 or a handle no longer registered.
Network_API_Handle Register_Network_API(Network_API *api);
Network_API *Resolve_Network_API(Network_API_Handle handle);
void Unregister_Network_API(Network_API_Handle handle);
