// The session tests' fixture: a session of its own with our message
// files, hand-made packets and units, shared by the test files of the
// session's parts.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "cockpit/console.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/world.h"
#include "host/net_packet.h"
#include "simnet/network.h"
#include "terrain/terrain.h"
#include "util/syscache.h"
#include "tests/support/temp_dir.h"

namespace network_session_test {

// A packet of a kind with the payload's bytes from byte 4.
inline packet *Make(char a, char b, std::initializer_list<uint8_t> payload, uint16_t sender = 0)
{
    packet *p = new packet;
    Packet_Put_U16(*p, 0, sender);
    Packet_Put_U16(*p, 2, Packet_Kind_Value(a, b));
    p->length = 4;
    int at = 4;
    for (uint8_t byte : payload)
        Packet_Put_U8(*p, at++, byte);
    return p;
}

// An entry (or its answer) for a gear named "Raptor": object id, kind 0,
// side, animation 0x01020304, armour 0x2A, life number 3, captain flag.
inline std::vector<uint8_t> Entry_Payload(uint16_t objectId, uint8_t side)
{
    std::vector<uint8_t> bytes = {static_cast<uint8_t>(objectId), static_cast<uint8_t>(objectId >> 8), 0, side,
                                  4, 3, 2, 1, 0x2A, 0, 0, 0, 3, 1};
    for (char c : std::string("Raptor"))
        bytes.push_back(static_cast<uint8_t>(c));
    bytes.push_back(0);
    return bytes;
}

inline packet *Make(char a, char b, const std::vector<uint8_t> &payload, uint16_t sender = 0)
{
    packet *p = Make(a, b, {}, sender);
    Packet_Put(*p, 4, payload.data(), static_cast<int>(payload.size()));
    return p;
}

class NetworkSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string netmsg;
        for (int i = 0; i < 26; ++i)
            netmsg += i == 5   ? "%s died.\n"
                      : i == 6 ? "%s was destroyed by %s.\n"
                      : i == 7 ? "%s has left the game.\n"
                      : i == 24 ? "Side %s won.\n"
                      : i == 25 ? "%s won.\n"
                                : "text " + std::to_string(i) + "\n";
        dir.write("objects/netmsg.txt", netmsg);
        dir.write("objects/taunts.txt", "take that\n");
        dir.write("objects/netsquad.txt", "form up\n");
        config.SetObjectsPath((dir.path() + "/objects/").c_str());
        config.SetMultiPlayer(true);
        Global_Config = &config;
        Global_Console = &console;
        CreateCacheGlobals();
    }
    void TearDown() override
    {
        net.reset();
        for (Entity_Class *unit : made)
            unit->Release();
        made.clear();
        if (networkObjects)
            networkObjects->Release();
        networkObjects = nullptr;
        Global_User_Entity = nullptr;
        Global_Console = nullptr;
        Global_Config = nullptr;
    }
    Entity_Class *Unit(int objectId, int side, uint16_t networkId)
    {
        Entity_Class *unit = new Entity_Class(false);
        unit->ForceObjectId(objectId);
        unit->SetSide(side);
        unit->SetNetworkId(networkId);
        made.push_back(unit);
        return unit;
    }
    // The local player's unit, on side 1.
    Entity_Class *Local()
    {
        Global_User_Entity = Unit(0x8000, 1, 0);
        return Global_User_Entity;
    }
    // A session without a connection, through its first ten frames.
    void Start()
    {
        net.reset(new Network_Class(nullptr, nullptr, nullptr));
        for (int frame = 0; frame < 11; ++frame)
            net->Update(terrain, 1.0 / 60);
        ASSERT_TRUE(net->IsStarted());
    }

    // The loading thread has made the unit present and let it go.
    bool Loaded(Entity_Class *unit)
    {
        Network_Units_Lock units(net.get());
        return !unit->isInitializing() && net->GetLoadingList().empty();
    }

    Temp_Dir dir;
    CConfiguration config;
    CConsole_Class console{320, 380, nullptr};
    CTerrain terrain;
    std::unique_ptr<Network_Class> net;
    std::vector<Entity_Class *> made;
};

}   // namespace network_session_test
