#include "simnet/network.h"

Network_Class *Global_Network = nullptr;

Network_Class::Network_Class() : animationPackets(true), myNetworkId(0), host(false) {}

Network_Class::Network_Class(Timers_Class *, Network_API *api, CWorld *) : Network_Class()
{
    netAPI = api;
}

void Network_Class::Update(CTerrain &, double) {}
void Network_Class::WaitForInitialization(CTerrain &) {}
void Network_Class::StopNetwork() {}

void Network_Class::DecrementBuildingCount(int side)
{
    if (side > 0 && side < NETWORK_SIDES)
        --buildingCount[side];
}

void Network_Class::IncrementBuildingCount(int side)
{
    if (side > 0 && side < NETWORK_SIDES)
        ++buildingCount[side];
}

void Network_Class::SendGameOverPacket(float, GAME_RESULT) {}
void Network_Class::ActivateEntity(Entity_Class *) {}
void Network_Class::SendPickUpWeaponPacket(Entity_Class *, CWeapon *) {}
void Network_Class::SendDropWeaponPacket(Entity_Class *, CWeapon *) {}
void Network_Class::SendDropFlagPacket(CFlag_Class *) {}
void Network_Class::SendOrderPacket(int, COrder *) {}
void Network_Class::SendOrderFinishedPacket(int, COrder *) {}
void Network_Class::SendKillEntityPacket(Entity_Class *) {}
void Network_Class::SendBuildingDeathPacket(Entity_Class *) {}
void Network_Class::KillUserLocally(Entity_Class *, Entity_Class *) {}
void Network_Class::SelectNewCaptain(int, int) {}
void Network_Class::SetRespawnInterval(int, double, bool) {}

const char *Network_Messages_Class::GetMessage(int)
{
    return nullptr;
}
