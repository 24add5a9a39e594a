// Network_Class: the simulation's side of a network game. The world makes
// the one instance at start-up when the transfer block names a multiplayer
// game (Global_Network, null in single play) and releases it with itself.
// It takes over the connection the lobby opened (or opens its own when the
// configuration asks), pumps received packets into their handlers, sends
// the local player's unit state to each other player at that player's own
// rate, keeps the lists of players, deaths, units to build and computer
// units, and uploads the player's statistics.
//
// Threads: the keep-alive thread (started by the constructor) pumps packets
// while the main thread loads the world and shows the waiting screen; the
// eleventh Update stops it and from then on the main thread runs the pump,
// every handler and every sender. The flags they share are atomic. The
// units both threads touch (the lists here, the world's network objects,
// the console) are guarded by one lock, `mutex`, recursive: the keep-alive
// thread takes it for each packet it handles, the world takes it for each
// whole frame (Network_Units_Lock), so handlers run between frames.
//
// The entity-loading thread (started when a unit is queued in the loading
// list) takes the queued units one after another. It has no drawing
// context and no cache record of its own, so it hands each gear's model
// to the main thread to build (BuildPendingGear, every Update) and then,
// under the lock, greets the unit and puts it into its side's squad.
//
// Packets (at most 244 bytes): bytes 0-1 the sender's network id, stamped
// by the host's library; bytes 2-3 the kind, two characters (GO is 'G' 'O',
// the value 0x4F47); the payload from byte 4. The table of kinds, their
// checks and their handlers is in network_packets.cpp.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "host/data_transfer.h"
#include "host/ref_class.h"
#include "math3d/vector3d.h"

class CFlag_Class;
class COrder;
class CTerrain;
class CWeapon;
class CWorld;
class Entity_Class;
class Network_API;
class Squad_Class;
class Timers_Class;
struct binary_net_Gear;
struct net_Gear;
struct packet;
template <typename T>
class Single_List_Class;

// The game's result, as the mission runtime defines it.
enum GAME_RESULT : int;

// Sides 1 to 3 are played; index 0 is unused.
constexpr int NETWORK_SIDES = 4;
// The longest packet the host's library carries.
constexpr int NETWORK_PACKET_SIZE = 244;
// The statistics' side (their own counter of that index, byte 112).
constexpr int NETWORK_STATS_TEAM = 16;
// Set (1) in every upload a machine makes after its game has ended: the
// tallies of the end are in them.
constexpr int NETWORK_STATS_ENDED = 15;
// The kind of a packet: its two characters in byte order.
constexpr uint16_t Packet_Kind_Value(char first, char second)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(first) | static_cast<uint8_t>(second) << 8);
}

// One numbered text file of the network game ("netmsg.txt", "taunts.txt",
// "netsquad.txt"): line n (from 0) is message n. Each line is read up to
// 255 characters and loses its last character (the line end); a final
// line without a line end is not read.
class Network_Messages_Class : public Ref_Class {
public:
    // Keeps the name and loads the file (Loaded() says whether it was found).
    explicit Network_Messages_Class(const char *fileName);

    // Reads the file through the objects path; false (logged) when it
    // cannot be opened. Messages read before stay.
    bool Load();
    bool Loaded() const { return loaded; }
    // The text of the first message with that number, or null.
    const char *GetMessage(int number) const;
    int GetCount() const { return count; }
    // A message's text with its "%s" places filled in order (a missing
    // argument gives nothing, "%%" a percent sign, any other '%' stays as
    // it is): the files are data, never a format of their own.
    static std::string Format(const char *text, const char *first, const char *second = nullptr);

private:
    struct Message {
        int number;
        char text[256];
    };
    int count = 0;
    char fileName[256] = {};
    bool loaded = false;
    std::vector<Message> messages;
};

// A human player whose unit exists here, the local one included. The
// record holds a counted reference to the unit.
struct net_PlayerRecord {
    uint8_t active = 0;   // 1 while the player is in the game
    Entity_Class *unit = nullptr;
};

// What is kept of a unit that died or whose player left, to build it
// again when its player comes back (unless the player has left).
struct net_DeathRecord {
    int objectId = 0;
    uint8_t left = 0;
    char gearName[13] = {};   // the gear record's name, empty without one
    uint8_t chassis = 0;      // the packed gear's first byte
    uint16_t networkId = 0;
    int side = 0;
};

class Network_Class : public Ref_Class {
public:
    // Makes the lists and the message files, takes over `api` (or opens an
    // own connection when the configuration asks), stops the library's
    // keep-alive and starts ours.
    Network_Class(Timers_Class *timer, Network_API *api, CWorld *world);
    ~Network_Class() override;
    Network_Class(const Network_Class &) = delete;
    Network_Class &operator=(const Network_Class &) = delete;

    // ---- the object, its threads and its frame (network.cpp) ----
    // The per-frame step: waiting screen, start countdown, sends, pump.
    void Update(CTerrain &terrain, double frameTime);
    // Replays deferred packets, then takes every new one.
    void ProcessIncomingPackets();
    // The local unit's state to each player whose time has come.
    void BroadcastDataPacket(packet *buffer, bool reliable, double now);
    // Host only: the state of the local computer-driven units.
    void UpdateNetworkAI(bool sendTick, double now);
    // Registers the local unit once the world is built (main thread); the
    // keep-alive thread then announces it and waits for the host's GO.
    void WaitForInitialization(CTerrain &terrain);
    // The entry exchange, run by the keep-alive thread when asked.
    void WaitForInitialization_t();
    // Player units still without a name take the library's once it has
    // one (its list of the game's players may come after the units).
    void NameUnnamedPlayers();
    // Builds the local copy of another player's unit (kind 0, a gear) and
    // queues it for its model; an older unit with the same id is dropped.
    void SpawnNewEntity(int kind, net_Gear *gear, binary_net_Gear *binaryGear, int objectId, unsigned short owner,
                        int side, bool human, int animation, int savedArmour, int lifeNumber, bool captain);
    // Host: the state of the world to a newcomer, then its GO.
    void SendWorldStatus(unsigned short player, unsigned char side);
    // Stops the threads, uploads the final statistics, says LV and hands
    // the connection back to the library's keep-alive (at shutdown).
    void StopNetwork();
    // The calling thread becomes the one that uses the connection.
    void SetActiveThread();
    bool AmIHost();
    unsigned short GetHostId();
    int GetMyNetworkID();
    void ActivateEntity(Entity_Class *unit);

    // The connection type an address names: the last match of "ipx" (0),
    // "inet" (1), "modem" (3), "serial" (2), in that order, either all
    // lower or all upper case; -1 when none is named.
    static int ConnectionType(const char *address);
    // The send interval a latency (seconds) asks for: half of it, kept
    // within 0.2 to 0.5 s; 0.2 for no latency.
    static float IntervalForLatency(float seconds);

    // ---- the local unit's aim in its state packets (network_state.cpp) ----
    // When `aim` is an LA packet: its aim block goes into the state packet
    // (bytes 226-243), with the target-locked and laser bits from the
    // session's flags, which are then cleared.
    void MergeDataWithAim(packet *data, const packet &aim);
    // When `data` is a DL packet holding an aim block: `aim` becomes the LA
    // packet of the same unit with that block. False (aim untouched) for
    // any other packet or one too short.
    static bool ExtractAimFromData(packet *aim, const packet &data);

    // ---- routing and dispatch (network_packets.cpp) ----
    void SendPacketToAll(packet *p, bool reliable);
    void SendPacketToPlayer(packet *p, unsigned short player, bool reliable);
    // To every player record's player on the local unit's side (never the
    // local player himself), or on the other sides.
    void SendPacketToTeam(packet *p, bool reliable);
    void SendPacketToEnemies(packet *p, bool reliable);
    // Dispatches one received packet by its kind and releases it when its
    // handler is done; false when it waits in the deferred queue.
    bool ProcessPacket(packet *p);
    // Puts a packet at the end of the deferred queue (the handlers' "not
    // yet"); it is tried again at the start of every pump.
    void DeferPacket(packet *p);
    size_t DeferredCount() const { return deferredPackets.size(); }

    // The handlers, one per kind: true when finished with the packet
    // (applied or dropped), false when deferred.
    bool ProcessAckEntryPacket(packet *p);
    bool ProcessAirbornePacket(packet *p);
    bool ProcessArtilleryStrikePacket(packet *p);
    bool ProcessBuildingDeathPacket(packet *p);
    bool ProcessChatPacket(packet *p);
    bool ProcessCheckPointPacket(packet *p);
    bool ProcessDataPacket(packet *p);
    bool ProcessDeathPacket(packet *p);
    bool ProcessDropFlagPacket(packet *p);
    bool ProcessDropWeaponPacket(packet *p);
    bool ProcessEntryPacket(packet *p);
    bool ProcessFlagStatusPacket(packet *p);
    bool ProcessGameOverPacket(packet *p);
    bool ProcessGoPacket(packet *p);
    bool ProcessGrenadeDetonatePacket(packet *p);
    bool ProcessGrenadePacket(packet *p);
    bool ProcessHoverTankPacket(packet *p);
    bool ProcessInstrumentPacket(packet *p);
    bool ProcessJeepPacket(packet *p);
    bool ProcessKillEntityPacket(packet *p);
    bool ProcessLeavePacket(packet *p);
    bool ProcessNetworkEventPacket(packet *p);
    bool ProcessOrderFinishedPacket(packet *p);
    bool ProcessOrderPacket(packet *p);
    bool ProcessPickUpFlagPacket(packet *p);
    bool ProcessPickUpWeaponPacket(packet *p);
    bool ProcessRespawnDeniedPacket(packet *p);
    bool ProcessRespawnPacket(packet *p);
    bool ProcessRespawnRequestPacket(packet *p);
    bool ProcessRespawnResponsePacket(packet *p);
    bool ProcessSquadCommandPacket(packet *p);
    bool ProcessStartedPacket(packet *p);
    bool ProcessTurretPacket(packet *p);
    bool ProcessWaitPacket(packet *p);
    bool ProcessWeaponListPacket(packet *p);
    bool ProcessWeaponStatusPacket(packet *p);
    bool ProcessWhoPacket(packet *p);
    bool ProcessWorldStatusPacket(packet *p);

    // ---- chat, taunts and message files (network_messages.cpp) ----
    // The console's "chat" and "friendchat": a line to everybody, or to the
    // local side, shown on the sender's console too. Lines of 200
    // characters or more are cut to 199.
    void SendChatMessage(int length, char *text);
    void SendChatMessageToFriends(int length, char *text);
    // Message n of "taunts.txt" to the players of the other sides.
    void SendTaunt(int number);
    // Text n of "netmsg.txt", or null.
    const char *GetNetworkMessage(int number) const;
    const Network_Messages_Class *GetSquadMessages() const { return squadMessages; }
    // False when a message file was missing: the start-up then ends as a
    // lost connection.
    bool MessagesLoaded() const;

    // ---- events announced to the other players (their families' code) ----
    // ---- flags, grenades, artillery (network_items.cpp) ----
    // An artillery strike called in here (not one received).
    void SendArtilleryStrikePacket(Vector_3D_Class point, float radius);
    void SendGrenadePacket(Entity_Class *thrower);
    void SendGrenadeDetonatePacket(Entity_Class *thrower);
    void SendPickUpFlagPacket(Entity_Class *unit, CFlag_Class *flag);
    // 0xFA01 as the player: to the local side.
    void SendCheckPointPacket(Vector_3D_Class position, unsigned char index, char *name, unsigned short player);
    // When the local player is his side's captain and a newcomer joins that
    // side: the tactical map's check points to the newcomer.
    void SendSideCheckPoints(unsigned short player, int side);
    // A duel round without a kill limit is over: every other player's unit
    // wins it and stops firing.
    void DuelistEndRound(Entity_Class *loser);
    // The dead step of a duel: once the first side's interval has passed
    // after a round, every player's unit comes back at its side's spawn
    // point.
    void DuelistRespawn();
    // Every frame while the local unit is dead or has won a duel round: its
    // respawn by the game type's rules, or the end of its lives.
    void UpdateDeadPlayer();
    // Ends the mission once with a result (the unit, when given, is the
    // one the result is about): the game is closed, the result shown and
    // the world ends in three seconds.
    void VictoryConditionReached(GAME_RESULT result, Entity_Class *unit);
    // GE to every player, then the game is closed to newcomers.
    void SendGameOverPacket(float delay, GAME_RESULT result);
    // The game type's conditions, checked every frame until the end.
    void CheckVictoryConditions();
    // Capture the flag: the local side's score (stored in the local
    // statistics) and its kills, from the library's player statistics.
    void TotalTeamScore();
    bool CheckForLivingPlayers(int side);
    // The result the mission ended with here; GAME_RESULT_NONE before.
    bool HasGameEnded() const { return gameEnded; }
    // Once the game has ended: whether every other player's upload made
    // after his own end has come (his last death or kill is in it), or
    // the wait for them has passed its deadline (a few seconds of the wall
    // clock from the first question). True before the end and without a library. The
    // world ends the mission only then, so that every machine's board
    // shows the same tallies.
    bool FinalTalliesIn();
    int GetGameResult() const { return gameResult; }
    void SendPickUpWeaponPacket(Entity_Class *unit, CWeapon *weapon);
    void SendDropWeaponPacket(Entity_Class *unit, CWeapon *weapon);
    void SendDropFlagPacket(CFlag_Class *flag);
    // ---- orders and squad commands (network_orders.cpp) ----
    // An order for a unit to every machine; only the unit's controller
    // carries it out.
    void SendOrderPacket(int objectId, COrder *order);
    // A unit this machine controls has finished an order.
    void SendOrderFinishedPacket(int objectId, COrder *order);
    // A squad command to the listed players (network ids), or to every
    // player of the local side when `players` is null.
    void SendSquadCommandPacket(int command, unsigned short parameter, Single_List_Class<unsigned short> *players);
    // The text a squad command shows after its sender's name.
    std::string SquadCommandText(int command, uint16_t parameter) const;
    void SendKillEntityPacket(Entity_Class *unit);
    void SendBuildingDeathPacket(Entity_Class *unit);
    // Repeats another machine's unit's death here (remote copies die only
    // through this), with its record and notice.
    void KillUser(Entity_Class *victim, Entity_Class *killer, bool instant);
    // Records and announces a death the unit's own code carries out.
    void KillUserLocally(Entity_Class *victim, Entity_Class *killer);
    // The living player on the side with the lowest network id, other than
    // the excluded unit, becomes its captain.
    void SelectNewCaptain(int side, int objectId);
    // Host, every frame: grants the queued respawn requests that are due.
    void UpdateRespawns();
    size_t RespawnQueueLength() const { return respawnQueue.size(); }
    // A dead copy whose owner reports a respawn comes back (rebuilt from its
    // death record when there is no unit any more); false when its player
    // has left or it was rebuilt.
    bool CheckForRespawn(int objectId, Entity_Class *unit);
    // The record of a unit's death, or null.
    const net_DeathRecord *GetDeathRecord(int objectId) const;

    // ---- accessors ----
    CWorld *GetWorld() const { return world; }
    Network_API *GetAPI() const { return netAPI; }
    float GetPacketInterval() const { return packetInterval; }
    // Milliseconds.
    float GetAvgLatency() const { return avgLatency * 1000.0f; }
    int GetPacketCount() const { return packetCount; }
    packet *GetAimPacketBuffer() { return aimPacket; }
    bool GetTargetLocked() const { return targetLocked; }
    void SetTargetLocked(bool on) { targetLocked = on; }
    bool GetLaserActive() const { return laserActive; }
    void SetLaserActive(bool on) { laserActive = on; }
    std::list<net_PlayerRecord> &GetPlayerList() { return playerList; }
    std::list<Entity_Class *> &GetLoadingList() { return loadingList; }
    std::list<Entity_Class *> &GetAIList() { return aiList; }
    // Adds a player's unit (a counted reference); the list owns it.
    void AddPlayer(Entity_Class *unit, bool active);
    // Adds a unit to aiList once, holding a reference.
    void AddAIUnit(Entity_Class *unit);
    // Adds the world's computer units that play in a network game to aiList.
    void JoinComputerUnits();
    Squad_Class *GetSquad(int side) const;
    void SetSquad(int side, Squad_Class *squad);
    void SetRespawnInterval(int side, double seconds, bool wave);
    double GetRespawnInterval(int side) const;
    bool IsWaveRespawn(int side) const;
    int GetLives(int side) const;
    int GetBuildingCount(int side) const;
    void IncrementBuildingCount(int side);
    void DecrementBuildingCount(int side);
    void EnableAnimationPackets(bool on) { animationPackets = on; }
    bool AnimationPacketsEnabled() const { return animationPackets; }
    bool AreWeGo() const { return go; }
    void SetGo(bool on) { go = on; }
    bool IsStarted() const { return started; }
    bool IsStopping() const { return stopping; }
    bool IsDeferring() const { return deferring; }
    bool GetStartingThread() const { return startingThread; }
    void SetStartingThread(bool on) { startingThread = on; }
    bool isThreadRunning() const { return threadRunning; }
    void LoadThreadDone() { threadRunning = false; }
    void StartLoadThread();
    // Asks the loading thread to stop between two units and waits for it.
    void StopLoadThread();
    // Main thread: builds the model of the unit the loading thread waits
    // for, if any (called by Update; tests without frames call it).
    void BuildPendingGear();
    // The lock of the units both threads touch (recursive).
    void LockUnits();
    void UnlockUnits();
    void SetWaitingForPlayers(bool on) { waitingForPlayers = on; }
    bool IsWaitingForPlayers() const { return waitingForPlayers; }
    // The moment a client without GO repeats its entry (seconds).
    double GetWaitUntil() const { return waitUntil; }
    // The clock of the start-up wait: real seconds, which run on while the
    // waiting screen holds the frames. Tests put a clock of their own in.
    void SetWallClock(double (*clock)()) { wallClock = clock; }
    // The keep-alive thread gave up waiting for the host's go.
    bool GaveUpWaiting() const { return gaveUpWaiting; }
    // The unit with that object id (its low 16 bits), or null.
    static Entity_Class *FindUnit(int objectId);
    // The weapon of that maker and serial in the world's full list, or null.
    static CWeapon *FindWeapon(uint16_t maker, uint16_t serial);
    bool IsOutOfLives() const { return outOfLives; }
    int GetSyncProgress() const { return syncProgress; }
    // The statistics uploads sent so far (the last one at shutdown).
    int GetStatsUploads() const { return statsUploads; }

    // Frame-rate overlay ("Pkts: %3d") reads it directly.
    int packetCount = 0;

private:
    friend int KeepAliveSimThread(void *network);
    friend int EntityLoadingThread(void *network);

    // VictoryConditionReached's steps; `announce` false for an end another
    // machine announced, which is not announced again.
    void EndTheGame(GAME_RESULT result, Entity_Class *unit, bool announce);

    // The loading thread's parts: the model by the main thread, then the
    // unit made present (under the lock).
    bool WaitForGearBuild(Entity_Class *unit);
    void FinishLoadedUnit(Entity_Class *unit);
    // Starts the loading thread when it is not running (lock held).
    void StartLoadingIfIdle();
    // Releases the lock as often as this thread holds it (to let the other
    // threads on while this one waits for them) and takes it back.
    int ReleaseUnitsHeldHere();
    void RetakeUnits(int depth);

    // Update's parts, in its order.
    // Draws the waiting screen until the host releases this client.
    void ShowWaitingScreen();
    // The first frames only defer (the local unit locked): true for them.
    bool CountDownStart();
    // Stops the keep-alive thread; the calling thread takes the connection.
    void TakeOverConnection();
    // True when a send tick falls due (statistics on every sixth).
    bool Tick(double now);
    void UpdateRemoteUnits();
    // Holds the local unit and shows the waiting message until a player of
    // another side is heard from, in the game types that wait for one.
    void HoldUntilPlayersCome();
    // Raises the local unit's warning while an enemy player holds a lock
    // on it.
    void UpdateLockWarning();
    void SendLeave();
    void UploadStats(bool final);
    void UploadChangedStatsAfterTheEnd();
    // The local unit's state to one player; its packet time noted.
    void SendStateTo(Entity_Class *player, packet *buffer, bool fired, bool reliable, double now);
    // The three lives counters into a walker's state packet.
    void PutLives(packet &p) const;
    // A computer unit's state to all players, firing when `fired`.
    void SendComputerUnitState(Entity_Class *unit, bool fired, bool reliable, double now);
    // Once the game has ended here: the state of each unit this machine
    // owns, reliably, when its life number is not the one last sent.
    void SendDeathsAfterTheEnd(double now);
    // True (and noted) when the unit's life number is not the one its state
    // last went out with since the end.
    bool LifeChangedSinceTheEnd(Entity_Class *unit);
    // Notes the connection's traffic at the start of play; later, logs the
    // rates since then.
    void CountTraffic(double now);
    void ReleasePacket(packet *p);
    // The handlers' shared steps.
    // The machine that speaks for a unit: its player, else its controller,
    // else the host.
    uint16_t OwnerOf(Entity_Class *unit);
    // False (logged) when the packet's sender does not own the unit.
    bool FromOwnerOf(const packet &p, Entity_Class *unit);
    // The unit a state packet is about, when it is to be applied here.
    Entity_Class *StateUnit(const packet &p, bool walker, bool controllerTest);
    // Order, first registration, time stamp and death; false when the
    // rest of the packet is not to be applied.
    bool ApplyStateHeader(const packet &p, Entity_Class *unit, bool walker);
    void ApplyWalkerMotion(const packet &p, Entity_Class *unit);
    void ApplyFiringAndSmoke(const packet &p, Entity_Class *unit, bool smoke);
    void ApplyCarriedFlag(Entity_Class *unit, int side);
    void ApplyWeaponsTarget(Entity_Class *unit, uint32_t targetId);
    // TD, HD, JD and AD.
    bool ProcessVehiclePacket(packet *p);
    // The unit a packet about one of its actions names (at `offset`), when
    // it is another machine's and the sender owns it.
    Entity_Class *RemoteActor(const packet &p, int offset);
    void SendThrowerPacket(char a, char b, Entity_Class *thrower, int length);
    // The world's flag of a side, or null.
    static CFlag_Class *FlagOfSide(int side);
    // The host or a player in the game (logged when not).
    bool KnownPlayer(uint16_t sender);
    // Host: where the flags are, to a newcomer.
    void SendFlagStatus(unsigned short player);
    // Host: the weapons lying in the world, three a packet, to a newcomer.
    void SendWeaponStatus(unsigned short player);
    // A weapon never seen here, made by the local unit's factory for its
    // maker, without a carrier (the creation reference is the caller's);
    // null (logged) when it cannot be made.
    CWeapon *MakeWeapon(uint16_t maker, uint16_t serial, int number, int token);
    // The local unit or one this machine controls: their racks are this
    // machine's to change.
    bool PlayedHere(Entity_Class *unit);
    // The unit a PU or DW is about, when the packet names a weapon, the
    // unit is another machine's and the sender owns it; `wait` when the
    // unit is still being built.
    Entity_Class *WeaponHandler(const packet &p, bool &wait);
    // Orders go out once the session runs (and not in its first frames).
    bool MaySendOrders() const;
    // The host and the players of the unit's side may order it.
    bool MayOrder(uint16_t sender, Entity_Class *unit);
    // A new order from an OR packet's parameters, or null (logged when
    // they are malformed).
    COrder *OrderFromPacket(const packet &p, int type);
    bool EntryNotReady(uint16_t sender);
    // An entry speaks only for its sender's own unit.
    bool EntryFromItsPlayer(const packet &p);
    void SpawnFromEntry(const packet &p, uint16_t sender);
    void AnswerEntry(uint16_t sender);
    // A unit whose player has gone: dies here, leaves every list.
    void RemovePlayerUnit(Entity_Class *unit);
    net_DeathRecord &MakeDeathRecord(Entity_Class *unit);
    // The unit's player has left: it is not to be built again.
    void MarkLeft(Entity_Class *unit);
    // The player of that network id is known to have left the game (his
    // unit went with his goodbye or an earlier notice of his going).
    bool HasLeft(uint16_t player) const;
    // Tells the local player (console and log) that the unit's player has gone.
    void TellLeft(Entity_Class *unit);
    // Brings the local unit back at a new spawn point and tells the others
    // its weapons.
    void LocalRespawn();
    // The team filter of the unit's spawn points (0 in the free games).
    static unsigned short SpawnTeam(Entity_Class *unit);
    // The point a respawn of the unit looks at first: one of its own among
    // its team's players, counted alike on every machine, so that players
    // who come back in the same moment start on different points.
    unsigned short RespawnPreference(Entity_Class *unit, unsigned short team);
    // A newcomer moves to the point the host's go-ahead named.
    void TakeHostsSpawnPoint();
    // The dead player's parts: the counter of lives his game type gives him
    // (null: unlimited), his wait, his own clock's waves, the host's queue.
    int *PlayerLives(Entity_Class *local);
    // The counter of a team or side (1 to 3), or null.
    int *CounterOf(int teamOrSide);
    // The counter a respawn request through the host's queue takes a life
    // from (null: none), for the host's own unit and a client's alike.
    int *RequestLives(Entity_Class *unit);
    void StartWaitingForRespawn(Entity_Class *local);
    void RespawnOnOwnClock(Entity_Class *local, int *counter, int wave);
    void AskForRespawn(Entity_Class *local);
    // Text n of "netmsg.txt" (its "%s" filled) as the console's message.
    void ShowConsoleMessage(int number, const char *argument);
    void ShowDeathNotice(Entity_Class *victim, Entity_Class *killer);
    void EndDuelWithoutPartner();
    void Terminate(GAME_RESULT result);
    void SendStatusOfUnits(unsigned short player);
    // SP with the local unit's object id, to that player (0: to all).
    void SendStarted(unsigned short player);
    void SendGo(unsigned short player, unsigned char side);
    // The points of the team given to other newcomers whose units are not
    // yet seen here.
    std::vector<unsigned short> PointsHeldForNewcomers(unsigned short player, unsigned short team) const;
    double Clock() const;
    double WallClock() const;
    // A quit event waits in SDL's queue (the window was closed).
    static bool QuitRequested();
    // Sends to every player record's player on (or off) the local side.
    void SendPacketToSide(packet *p, bool reliable, bool ownSide);
    // The console line "%s: %s" with the local player's name.
    void ShowOwnLine(const char *text);
    void SendChat(const char *text, int length, bool friendsOnly);
    Entity_Class *LocalUnit() const;
    // The world has ended the mission here.
    bool EndedHere() const;

    // Links and timing.
    CWorld *world = nullptr;
    Timers_Class *timer = nullptr;
    Network_API *netAPI = nullptr;
    bool ownConnection = false;
    CTerrain *terrain = nullptr;
    double frameTime = 0;
    double nextTickTime = 0;
    float packetInterval = 0.5f;
    float avgLatency = 0;
    double lastFrameTime = 0;
    double frameRate = 0;
    int statsCountdown = 5;
    int statsUploads = 0;
    // The tallies as last uploaded; after the end, a change to them (a
    // death from a kill request that came with the end) goes up at once.
    dt_Stats uploadedStats{};
    bool statsUploaded = false;
    // Since the end: the life number each owned unit's state last went out
    // with, by object id.
    std::map<int, int> livesSentAfterTheEnd;
    // The rounds, hits and clock the game ended with: the machines that
    // end first hear nothing after the end's upload, so every upload after
    // it carries these, and all boards show the same game.
    dt_Stats endStats{};
    bool endStatsKept = false;
    // When the world first asked for the final tallies, by the wall clock
    // (-1: not yet).
    double talliesAskedAt = -1;
    bool talliesWaitOver = false;
    bool leaversLogged = false;   // those who left before the end were named
    // The connection's traffic when play began here, and that moment:
    // the game's end logs this machine's rate of packets and bytes.
    double playStartTime = -1;
    uint32_t playStartTraffic[4] = {};

    // Identity.
    int myObjectId = 0;
    uint16_t myNetworkId = 0;

    // Packet buffers (NETWORK_PACKET_SIZE bytes of room each).
    packet *outPacket = nullptr;
    packet *aimPacket = nullptr;
    bool targetLocked = false;
    bool laserActive = false;

    // Lists.
    std::list<net_PlayerRecord> playerList;
    std::list<Entity_Class *> loadingList;   // guarded by mutex
    std::list<Entity_Class *> aiList;
    // Units of players who left that a squad still names (as its leader or
    // in a slot): kept, dead, until the session ends.
    std::list<Entity_Class *> leftSquadUnits;
    std::vector<uint16_t> idList;
    std::deque<packet *> deferredPackets;
    std::list<net_DeathRecord> deathList;
    // Host: players waiting for a respawn, with the time it may happen.
    struct net_RespawnRequest {
        uint16_t networkId;
        double time;
    };
    std::list<net_RespawnRequest> respawnQueue;

    // Game state.
    int lives[3] = {};
    double respawnInterval[3] = {4.0, 4.0, 4.0};
    bool waveRespawn[3] = {};
    double nextWaveTime[3] = {};
    uint16_t lastSpawnPoint = 0;
    uint16_t sideSpawnPoint[3] = {};
    // The host's go-ahead to each newcomer (by network id): the point and
    // its team (0 in a game of all against all).
    struct Given_Spawn_Point {
        unsigned short team;
        unsigned short point;
    };
    std::map<unsigned short, Given_Spawn_Point> givenSpawnPoints;
    // The point of the host's go-ahead, until the main thread takes it (0:
    // none).
    std::atomic<uint16_t> hostsSpawnPoint{0};
    Squad_Class *squads[3] = {};
    int buildingCount[2] = {};
    int teamKills = 0;
    Entity_Class *duelWinner = nullptr;
    bool outOfLives = false;
    std::atomic<bool> waitingForPlayers{false};
    // Start-up deadline (seconds of the wall clock).
    std::atomic<double> waitUntil{0};
    double (*wallClock)() = nullptr;
    std::atomic<bool> gaveUpWaiting{false};
    double nextWaitReplyTime = 0;
    // Chat lines waiting for their senders' names, with the moment each
    // began to wait (the wall clock's).
    std::map<const packet *, double> chatHeldSince;
    bool showWaitMessage = true;
    Network_Messages_Class *netMessages = nullptr;
    Network_Messages_Class *tauntMessages = nullptr;
    Network_Messages_Class *squadMessages = nullptr;
    bool animationPackets = true;
    bool gameEnded = false;
    int gameResult = -1;

    // Start-up and thread control: written by one thread, polled by another.
    std::atomic<bool> started{false};
    std::atomic<bool> stopping{false};
    std::atomic<bool> go{false};
    int startCountdown = 10;
    // Packets that act on the running world wait until its first ten frames
    // have run, and from the start: before the first frame the keep-alive
    // thread would apply them while the world still loads (a game-over that
    // arrived then ended a game this machine had not yet been let into).
    std::atomic<bool> deferring{true};
    std::atomic<bool> startingThread{false};
    std::atomic<bool> threadRunning{false};
    std::atomic<bool> stopKeepAlive{false};
    std::atomic<bool> stopLoadThread{false};
    std::atomic<bool> registerPending{false};
    int syncProgress = 0;
    int syncStep = 1;
    SDL_mutex *mutex = nullptr;
    // Who holds `mutex` and how often (changed only by its holder).
    std::atomic<Uint32> unitsOwner{0};
    int unitsDepth = 0;
    // The unit whose model the loading thread waits for.
    std::atomic<Entity_Class *> gearToBuild{nullptr};
    SDL_Thread *loadThread = nullptr;
    SDL_Thread *keepAliveThread = nullptr;
};

extern Network_Class *Global_Network;
// The mutex that guards the loading list, published for the loading thread.
extern SDL_mutex *_theMutex;

// The keep-alive thread's body: pumps until asked to stop. Returns 0.
int KeepAliveSimThread(void *network);
// The entity-loading thread's body: makes the queued units present, one
// after another, until the list is empty or a stop is asked. Returns 0.
int EntityLoadingThread(void *network);

// Holds the session's units lock for a scope (nothing without a session).
class Network_Units_Lock {
public:
    explicit Network_Units_Lock(Network_Class *network) : net(network)
    {
        if (net)
            net->LockUnits();
    }
    ~Network_Units_Lock()
    {
        if (net)
            net->UnlockUnits();
    }
    Network_Units_Lock(const Network_Units_Lock &) = delete;
    Network_Units_Lock &operator=(const Network_Units_Lock &) = delete;

private:
    Network_Class *net;
};
