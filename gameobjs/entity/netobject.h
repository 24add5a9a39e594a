// Network_Object_Class: a world unit's identity in a network game and what
// the session keeps about it: object id, the players it stands for and who
// controls it, side and captaincy, mortality, killer, life count, respawn
// wait, the pacing of data packets towards a remote player, the gear record
// it was built from and an order received over the network. In single play
// the same fields exist; only the list of network objects and the
// announcements are skipped. It writes the entry packet and the common
// header of the data packets, and reads the two forms of gear record an
// entry packet carries. Main thread; the session's loading thread builds
// units while it holds the main thread off.
#pragma once

#include <cstdint>

#include "host/data_transfer.h"
#include "host/net_packet.h"
#include "models/hierobj.h"
#include "util/single_list.h"

class Camera_Class;
class CFlag_Class;
class COrder;
class CTerrain;
class Object_Class;

// No player is meant.
constexpr uint16_t NO_NETWORK_ID = 64001;

// Packet types (bytes 2-3).
enum : uint16_t {
    PACKET_ENTRY = 0x4745,       // "EG"
    PACKET_ENTRY_ACK = 0x4541,   // the entry packet retyped by its answer
    PACKET_DEATH = 0x5444,       // "DT"
};

// The flag word of every unit's state packet (bytes 17-18, at DATA_FLAGS):
// every bit that a unit writes and the session reads is named here, once,
// so that a writer and a reader cannot pick different bits.
enum : uint16_t {
    DATA_FLAG_MOBILE = 1 << 0,
    DATA_FLAG_SMOKE = 3 << 1,   // the damage smoke's level, 0 to 2
    DATA_FLAG_FIRING = 1 << 3,
    DATA_FLAG_STRAFE = 3 << 4,   // a walker's strafe code
    // The unit lives: a copy that died here comes back with it.
    DATA_FLAG_ALIVE = 1 << 6,
    // The unit's active radar (object flag UNIT_FLAG_ACTIVE_RADAR) and its
    // jammer (DETECTION_ECM_ON) are on.
    DATA_FLAG_ACTIVE_RADAR = 1 << 7,
    // A fountain killed the unit: its death is instant (bit 0 of byte 18).
    DATA_FLAG_KILLED_BY_FOUNTAIN = 1 << 8,
    DATA_FLAG_ECM = 1 << 9,
    // The player's sight holds a lock, and his laser is on.
    DATA_FLAG_TARGET_LOCKED = 1 << 10,
    DATA_FLAG_LASER = 1 << 11,
    DATA_FLAG_WEAPON = 7 << 12,   // rounds of the burst under way
};
constexpr int DATA_SMOKE_SHIFT = 1;
constexpr int DATA_STRAFE_SHIFT = 4;
constexpr int DATA_WEAPON_SHIFT = 12;

// Byte offsets of the entry packet and of the data packet header.
enum {
    ENTRY_OBJECT_ID = 4,
    ENTRY_KIND = 6,
    ENTRY_SIDE = 7,
    ENTRY_SUBCLASS_WORD = 8,
    ENTRY_ARMOR = 12,
    ENTRY_LIFE = 16,
    ENTRY_CAPTAIN = 17,
    ENTRY_GEAR = 18,
    DATA_OBJECT_ID = 4,
    DATA_KILLER_ID = 6,
    DATA_TIME = 8,
    DATA_LIFE = 16,
    DATA_FLAGS = 17,
    DATA_ENTITY_WORD = 19,
    DATA_VEHICLE_STATE = 21,
};

// The text form of an entry packet's gear: the gear's name, at most 12
// characters and its terminating zero.
struct net_Gear {
    char name[13];
};

// The packed form of an entry packet's gear: 186 bytes, read from and
// written to the packet field by field (see the .cpp for the layout).
constexpr int BINARY_NET_GEAR_SIZE = 186;
constexpr int BINARY_NET_GEAR_HARD_POINTS = 7;
constexpr int BINARY_NET_HARD_POINT_SIZE = 18;
struct binary_net_Gear {
    uint8_t bytes[BINARY_NET_GEAR_SIZE];
};

// The packed form out of a gear record, and a gear record (all other bytes
// zero) out of the packed form. Fields wider than the packed ones keep
// their low bits.
void Pack_Gear(const dt_Gear &gear, binary_net_Gear &out);
void Unpack_Gear(const binary_net_Gear &in, dt_Gear &out);

// The gear record an entry packet carries, read according to the world's
// form (binary worlds use the packed one). False for a packet too short to
// hold it or a name without its terminating zero: nothing then is read.
bool Read_Entry_Gear(const packet &p, bool binaryForm, net_Gear &text, binary_net_Gear &packed);

class Network_Object_Class : public Hierarchy_Object_Class {
public:
    Network_Object_Class();
    explicit Network_Object_Class(char *name);
    ~Network_Object_Class() override;

    void InstantDeath() override;

    // Slots added to the part tree's, in this order.
    virtual void SpawnEntity(char *, CTerrain &, char *, char **) {}
    virtual void SetSide(int s) { side = s; }
    virtual void NetworkUpdateControls(Camera_Class &, CTerrain &, double) {}
    virtual void AddOrder(COrder *) {}
    virtual void SetKiller(Network_Object_Class *who) { killer = who; }
    virtual int GetArmor() { return 1; }
    virtual void CreateDataPacket(packet *p, double time, bool, int *, float);
    virtual void CreateEntryPacket(packet *p);
    virtual void NetworkAim(float, float, Object_Class *) {}
    virtual void NetworkAim(double, double, double) {}
    virtual void NetworkLockPlayer() {}
    virtual void NetworkUnlockPlayer() {}

    void Initialize(char *name);

    void SetControllerId(unsigned short id);
    void ForceObjectId(int id);
    void SetRemote() { remote = true; canKill = false; }
    void SetLocal() { remote = false; canKill = true; }
    void SetCaptain(bool on);
    void SetWaitingForRespawn(bool waiting);
    void SetNetworkOrder(COrder *order);
    COrder *GetNetworkOrder() const { return networkOrder; }
    void ReleaseNetworkOrder();

    void PutGearStructure(dt_Gear *gear);
    void PutPacketGearStructure(net_Gear *gear);
    void PutPacketGearStructure(binary_net_Gear *gear);
    void ReleaseGearStructure();

    int GetObjectId() const { return objectId; }
    void SetNetworkId(uint16_t id) { networkId = id; }
    uint16_t GetNetworkId() const { return networkId; }
    uint16_t GetControllerId() const { return controllerId; }
    void SetObjectName(const char *name);
    const char *GetObjectName() const { return objectName; }
    void SetPlayerName(const char *name);
    const char *GetPlayerName() const { return playerName; }
    void SetMortality(bool on) { canKill = on; }
    bool CanKill() const { return canKill; }
    bool isRemote() const { return remote; }
    void SetHuman(bool on) { human = on; }
    bool isHuman() const { return human; }
    void SetInitializing(bool on) { initializing = on; }
    bool isInitializing() const { return initializing; }
    int GetSide() const { return side; }
    void SetLastPktNumber(double t) { lastPktNumber = t; }
    double GetLastPktNumber() const { return lastPktNumber; }
    void SetDeathPacket(bool on) { deathPacket = on; }
    bool GotDeathPacket() const { return deathPacket; }
    void SetNumberControlled(int n) { numberControlled = n; }
    int GetNumberControlled() const { return numberControlled; }
    void IncrementNumberControlled() { ++numberControlled; }
    void DecrementNumberControlled() { --numberControlled; }
    void SetSpawnPoint(uint32_t n) { spawnPoint = n; }
    uint32_t GetSpawnPoint() const { return spawnPoint; }
    dt_Gear *GetGearStructure() { return gearStructure; }
    void SetNeedToFire(bool on) { needToFireFlag = on; }
    bool needToFire() const { return needToFireFlag; }
    void SetLifeNumber(uint8_t n) { lifeNumber = n; }
    uint8_t GetLifeNumber() const { return lifeNumber; }
    bool isWaitingForRespawn() const { return waitingForRespawn; }
    void SetRespawnTime(double t) { respawnTime = t; }
    double GetRespawnTime() const { return respawnTime; }
    double GetRespawnScheduleTime() const { return respawnScheduleTime; }
    void SetRespawnScheduleTime(double t) { respawnScheduleTime = t; }
    void SetSavedArmor(int a) { savedArmor = a; }
    int GetSavedArmor() const { return savedArmor; }
    void SetNextPacketTime(double t) { nextPacketTime = t; }
    double GetNextPacketTime() const { return nextPacketTime; }
    void SetPacketInterval(float s) { packetInterval = s; }
    float GetPacketInterval() const { return packetInterval; }
    void SetLastPacketTime(double t) { lastPacketTime = t; }
    double GetLastPacketTime() const { return lastPacketTime; }
    void SetLagTime(float s) { lagTime = s; }
    float GetLagTime() const { return lagTime; }
    void SetLastStick(float x, float y) { lastStick[0] = x; lastStick[1] = y; }
    void SetLastAnimation(int n) { lastAnimation = n; }
    int GetLastAnimation() const { return lastAnimation; }
    Network_Object_Class *WhoKilledMe() { return killer; }
    int *GetNumberFiring() { return &numberFiring; }
    bool IsUserControlled() const { return userControlled; }
    void SetInWorld(bool on) { inWorld = on; }
    bool IsInWorld() const { return inWorld; }
    void SetKilledByFountain(bool on) { killedByFountain = on; }
    bool WasKilledByFountain() const { return killedByFountain; }
    bool HasFlag() const { return flag != nullptr; }
    CFlag_Class *GetFlag() { return flag; }
    void SetSkateChangeTime(double t) { skateChangeTime = t; }
    void SetDuelistWinner(bool on) { duelistWinner = on; }
    bool IsDuelistWinner() const { return duelistWinner; }
    void SetUserLocked(bool on) { userLocked = on; }
    bool IsUserLocked() const { return userLocked; }
    bool IsCaptain() const { return captain; }

    // Counts every construction; never reset while the library is loaded.
    static int32_t nextObjectId;

protected:
    int32_t objectId;
    uint16_t networkId;
    char *objectName;
    bool canKill;
    bool remote;
    bool human;
    bool initializing;
    int32_t side;
    double lastPktNumber;
    char *playerName;
    bool deathPacket;
    uint16_t controllerId;
    int32_t numberControlled;
    uint32_t spawnPoint;
    COrder *networkOrder;
    dt_Gear *gearStructure;
    bool needToFireFlag;
    uint8_t lifeNumber;
    bool waitingForRespawn;
    double respawnTime;
    double respawnScheduleTime;
    int32_t savedArmor;
    double nextPacketTime;
    float packetInterval;
    double lastPacketTime;
    float lagTime;
    float lastStick[2];
    int32_t lastAnimation;
    Network_Object_Class *killer;
    int32_t numberFiring;
    bool userControlled;
    bool inWorld;
    bool killedByFountain;
    CFlag_Class *flag;
    bool diedWithFlag;
    double skateChangeTime;
    bool duelistWinner;
    bool userLocked;
    bool captain;
    bool networkLocked;
    double deathTime;

private:
    void Clear_Fields();
};

// Every network object of a network game, one reference each.
class Network_Object_List : public Ref_Class {
public:
    ~Network_Object_List() override;
    // Releases every entry's object, leaving the entries in place.
    void ClearList();

    Single_List_Class<Network_Object_Class *> list;
};

// Null in single play and until the first network object is built.
extern Network_Object_List *networkObjects;
