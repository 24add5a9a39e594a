// Network_Class: the simulation's side of a network game: it starts and
// stops the session, announces the units that enter the world, carries
// pick-ups, drops, kills, orders and the end of the game to the other
// machines, and keeps the per-side figures of the victory conditions. The
// one instance is Global_Network, null in single play; the mission runtime
// makes it with the host's network interface and updates it once per
// frame. Main thread, apart from the session's own threads.
// Bodies filled by the multiplayer subsystem; until then no packet goes out and this machine is not the host.
#pragma once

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
struct packet;

// The game's result, as the mission runtime defines it.
enum GAME_RESULT : int;

// Sides 1 to 3 are played; index 0 is unused.
constexpr int NETWORK_SIDES = 4;

class Network_Class : public Ref_Class {
public:
    Network_Class();
    Network_Class(Timers_Class *timers, Network_API *api, CWorld *world);

    // False: no animation packet is sent.
    void EnableAnimationPackets(bool on) { animationPackets = on; }
    bool AnimationPacketsEnabled() const { return animationPackets; }

    void Update(CTerrain &terrain, double dt);
    // Returns when the game can start.
    void WaitForInitialization(CTerrain &terrain);
    // Stops the session's threads and traffic (at shutdown).
    void StopNetwork();
    // The host's connection the game runs on (null without one).
    Network_API *GetAPI() const { return netAPI; }
    int GetMyNetworkID() const { return myNetworkId; }
    bool AmIHost() const { return host; }
    void DecrementBuildingCount(int side);
    void IncrementBuildingCount(int side);

    // Dispatches a received packet by its type; the handlers of the units'
    // state packets and of the order packets. Each answers whether it is
    // finished with the packet (applied or dropped) rather than holding it
    // for later: for now every packet is dropped.
    bool ProcessPacket(packet *) { return true; }
    bool ProcessDataPacket(packet *) { return true; }
    bool ProcessHoverTankPacket(packet *) { return true; }
    bool ProcessJeepPacket(packet *) { return true; }
    bool ProcessAirbornePacket(packet *) { return true; }
    bool ProcessTurretPacket(packet *) { return true; }
    bool ProcessOrderPacket(packet *) { return true; }

    // Events announced to the other players.
    void SendArtilleryStrikePacket(Vector_3D_Class /*target*/, float /*delay*/) {}
    void SendGrenadePacket(Entity_Class *) {}
    void SendGrenadeDetonatePacket(Entity_Class *) {}
    void SendTaunt(int) {}
    // 0xFA01 as the player: to the local side.
    void SendCheckPointPacket(Vector_3D_Class, unsigned char, char *, unsigned short) {}
    void SendPacketToAll(packet *, bool) {}
    // Ends a duel round (the loser given); ends the game with a result.
    void DuelistEndRound(Entity_Class *) {}
    void VictoryConditionReached(GAME_RESULT, Entity_Class *) {}

    // Senders.
    void SendGameOverPacket(float delay, GAME_RESULT result);
    void ActivateEntity(Entity_Class *unit);
    void SendPickUpWeaponPacket(Entity_Class *unit, CWeapon *weapon);
    void SendDropWeaponPacket(Entity_Class *unit, CWeapon *weapon);
    void SendDropFlagPacket(CFlag_Class *flag);
    void SendOrderPacket(int objectId, COrder *order);
    void SendOrderFinishedPacket(int objectId, COrder *order);
    void SendKillEntityPacket(Entity_Class *unit);
    void SendBuildingDeathPacket(Entity_Class *unit);
    // Kills the unit on this machine and announces the death.
    void KillUserLocally(Entity_Class *victim, Entity_Class *killer);
    void SelectNewCaptain(int side, int objectId);
    void SetRespawnInterval(int side, double seconds, bool);

    Squad_Class *squads[NETWORK_SIDES] = {};
    int buildingCount[NETWORK_SIDES] = {};   // sides 1 and 2: the victory conditions
    int packetCount = 0;                     // shown by the frame-rate display
    float latency = 0;

private:
    Network_API *netAPI = nullptr;
    bool animationPackets;
    int myNetworkId;
    bool host;
};

extern Network_Class *Global_Network;

// The game's network message file ("netmsg.txt").
class Network_Messages_Class {
public:
    // The text of entry n; null without one (callers then pass no text).
    static const char *GetMessage(int n);
};
