// Joining, starting and leaving: each session packet handled from
// hand-made bytes on a session of its own, short and foreign packets
// refused, the hold of the start, and the entry exchange of a client
// session with a host played by the bare library over our server.
#include "simnet/network.h"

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
#include "host/net/netfunc.h"
#include "host/network_api.h"
#include "terrain/terrain.h"
#include "util/syscache.h"
#include "util/timers.h"
#include "tests/simnet/network_game.h"
#include "tests/support/log_capture.h"
#include "tests/support/net_scenarios.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace network_session_test {

// A packet of a kind with the payload's bytes from byte 4.
packet *Make(char a, char b, std::initializer_list<uint8_t> payload, uint16_t sender = 0)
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
std::vector<uint8_t> Entry_Payload(uint16_t objectId, uint8_t side)
{
    std::vector<uint8_t> bytes = {static_cast<uint8_t>(objectId), static_cast<uint8_t>(objectId >> 8), 0, side,
                                  4, 3, 2, 1, 0x2A, 0, 0, 0, 3, 1};
    for (char c : std::string("Raptor"))
        bytes.push_back(static_cast<uint8_t>(c));
    bytes.push_back(0);
    return bytes;
}

packet *Make(char a, char b, const std::vector<uint8_t> &payload, uint16_t sender = 0)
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
        for (int i = 0; i < 23; ++i)
            netmsg += i == 7 ? "%s has left the game.\n" : "text " + std::to_string(i) + "\n";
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

    Temp_Dir dir;
    CConfiguration config;
    CConsole_Class console{320, 380, nullptr};
    CTerrain terrain;
    std::unique_ptr<Network_Class> net;
    std::vector<Entity_Class *> made;
};

TEST_F(NetworkSession, WorldStatusSetsLifePointsUpToTheFirstEmptySlotAndKillsUnitsGivenNone)
{
    Entity_Class *a = Unit(0x0101, 1, 1), *b = Unit(0x0202, 2, 2), *c = Unit(0x0303, 2, 3);
    c->SetLifePoints(77);
    Start();
    std::vector<uint8_t> bytes(120, 0);
    const uint16_t ids[] = {0x0101, 0x0202, 0, 0x0303};
    const uint32_t points[] = {50, 0, 0, 9};
    for (int slot = 0; slot < 4; ++slot) {
        bytes[2 * slot] = static_cast<uint8_t>(ids[slot]);
        bytes[2 * slot + 1] = static_cast<uint8_t>(ids[slot] >> 8);
        for (int k = 0; k < 4; ++k)
            bytes[40 + 4 * slot + k] = static_cast<uint8_t>(points[slot] >> (8 * k));
    }
    EXPECT_TRUE(net->ProcessPacket(Make('W', 'S', bytes)));
    EXPECT_EQ(a->GetLifePoints(), 50);
    EXPECT_TRUE(a->IsAlive());
    EXPECT_FALSE(b->IsAlive());
    EXPECT_TRUE(b->GotDeathPacket());
    EXPECT_EQ(c->GetLifePoints(), 77);   // after the empty slot
    EXPECT_TRUE(c->IsAlive());

    // A world status one byte short is refused unread.
    Log_Capture log;
    packet *shortOne = Make('W', 'S', bytes);
    shortOne->length = 123;
    a->SetLifePoints(1);
    EXPECT_TRUE(net->ProcessPacket(shortOne));
    EXPECT_EQ(a->GetLifePoints(), 1);
    EXPECT_TRUE(log.Contains("WS packet of 123 bytes"));
}

TEST_F(NetworkSession, AStartedPacketFromAnotherSidesPlayerReleasesTheHold)
{
    config.SetMpGameType(3);
    Local();
    Entity_Class *friendUnit = Unit(0x8002, 1, 2), *foe = Unit(0x8003, 2, 3);
    friendUnit->SetRemote();
    foe->SetRemote();
    Start();
    // Capture the flag holds the start with text 22 until the other side
    // is in.
    EXPECT_STREQ(console.GetMessageText(), "text 22");
    EXPECT_TRUE(net->ProcessPacket(Make('S', 'P', {0x02, 0x80})));
    EXPECT_FALSE(net->IsWaitingForPlayers());
    EXPECT_TRUE(net->ProcessPacket(Make('S', 'P', {0x00, 0x80})));   // the local unit itself
    EXPECT_FALSE(net->IsWaitingForPlayers());
    EXPECT_TRUE(net->ProcessPacket(Make('S', 'P', {0x03})));   // cut short
    EXPECT_FALSE(net->IsWaitingForPlayers());
    EXPECT_TRUE(net->ProcessPacket(Make('S', 'P', {0x03, 0x80})));
    EXPECT_TRUE(net->IsWaitingForPlayers());
    net->Update(terrain, 1.0 / 60);
    EXPECT_STREQ(console.GetMessageText(), " ");
}

TEST_F(NetworkSession, OtherGameTypesDoNotHoldTheStart)
{
    config.SetMpGameType(1);
    Local();
    Start();
    EXPECT_STREQ(console.GetMessageText(), " ");
}

TEST_F(NetworkSession, ALeavingPlayersUnitDiesAndLeavesTheListsWithANotice)
{
    Local();
    Entity_Class *other = Unit(0x8002, 2, 2);
    other->SetPlayerName("bob");
    Start();
    net->AddPlayer(other, true);
    ASSERT_EQ(net->GetPlayerList().size(), 1u);
    EXPECT_TRUE(net->ProcessPacket(Make('L', 'V', {0x00, 0x80})));   // the local unit: ignored
    EXPECT_TRUE(net->ProcessPacket(Make('L', 'V', {0x02, 0x80})));
    EXPECT_FALSE(other->IsAlive());
    EXPECT_TRUE(net->GetPlayerList().empty());
    EXPECT_EQ(Network_Class::FindUnit(0x8002), nullptr);
    EXPECT_STREQ(console.GetNotifyText(), "bob has left the game.");
}

TEST_F(NetworkSession, ConnectionEventsComeOnlyFromTheLocalLibrary)
{
    config.SetMpGameType(5);
    Entity_Class *local = Local();
    Entity_Class *other = Unit(0x8002, 2, 2);
    Start();
    net->AddPlayer(other, true);
    Log_Capture log;
    // Another player cannot say that player 2 has gone.
    EXPECT_TRUE(net->ProcessPacket(Make('E', 'V', {0x02, 0x00, 1}, 5)));
    EXPECT_TRUE(log.Contains("connection event from player 5"));
    EXPECT_TRUE(other->IsAlive());
    // An event about a player not known yet waits.
    EXPECT_FALSE(net->ProcessPacket(Make('E', 'V', {0x09, 0x00, 1})));
    EXPECT_EQ(net->DeferredCount(), 1u);
    EXPECT_TRUE(net->ProcessPacket(Make('E', 'V', {0x02, 0x00, 1})));
    EXPECT_FALSE(other->IsAlive());
    EXPECT_TRUE(net->GetPlayerList().empty());
    // Strategic: a respawn wait is cancelled so that a new request goes.
    local->SetWaitingForRespawn(true);
    EXPECT_TRUE(net->ProcessPacket(Make('E', 'V', {0x00, 0x00, 3})));
    EXPECT_FALSE(local->isWaitingForRespawn());
    // Event 2 without a world: the message, nothing to end.
    EXPECT_TRUE(net->ProcessPacket(Make('E', 'V', {0x00, 0x00, 2})));
    EXPECT_STREQ(console.GetMessageText(), "text 3");
}

TEST_F(NetworkSession, AnAnswerToAnEntryBuildsTheRemoteGearOnce)
{
    config.SetMpGameType(1);
    Local();
    Start();
    EXPECT_TRUE(net->ProcessPacket(Make('A', 'E', Entry_Payload(0x8005, 1), 0)));
    Entity_Class *unit = Network_Class::FindUnit(0x8005);
    ASSERT_NE(unit, nullptr);
    EXPECT_TRUE(unit->isRemote());
    EXPECT_FALSE(unit->CanKill());
    EXPECT_EQ(unit->GetSide(), 2);   // every remote unit is an opponent in a deathmatch
    EXPECT_EQ(unit->GetLastAnimation(), 0x01020304);
    EXPECT_EQ(unit->GetSavedArmor(), 0x2A);
    EXPECT_EQ(unit->GetLifeNumber(), 3);
    EXPECT_TRUE(unit->IsCaptain());
    EXPECT_TRUE(unit->isHuman());
    ASSERT_NE(unit->GetGearStructure(), nullptr);
    EXPECT_STREQ(reinterpret_cast<const char *>(unit->GetGearStructure()), "Raptor");
    EXPECT_EQ(net->GetLoadingList().size(), 1u);
    EXPECT_EQ(net->GetPlayerList().size(), 1u);   // the newcomer (the local player was not registered here)

    // A second answer for the same unit changes nothing.
    EXPECT_TRUE(net->ProcessPacket(Make('A', 'E', Entry_Payload(0x8005, 1), 0)));
    EXPECT_EQ(Network_Class::FindUnit(0x8005), unit);
    EXPECT_EQ(net->GetLoadingList().size(), 1u);
}

TEST_F(NetworkSession, EntriesWithoutACompleteGearAreRefused)
{
    Local();
    Start();
    Log_Capture log;
    std::vector<uint8_t> cut = Entry_Payload(0x8006, 1);
    cut.resize(14);   // the fixed fields only
    EXPECT_TRUE(net->ProcessPacket(Make('A', 'E', cut)));
    EXPECT_TRUE(log.Contains("AE packet of 18 bytes is too short"));
    std::vector<uint8_t> unterminated = Entry_Payload(0x8006, 1);
    unterminated.pop_back();
    EXPECT_TRUE(net->ProcessPacket(Make('A', 'E', unterminated)));
    EXPECT_TRUE(log.Contains("holds no complete gear"));
    std::vector<uint8_t> longName = Entry_Payload(0x8006, 1);
    longName.insert(longName.end() - 1, 10, 'x');   // 16 characters: past the name's room
    EXPECT_TRUE(net->ProcessPacket(Make('A', 'E', longName)));
    EXPECT_EQ(Network_Class::FindUnit(0x8006), nullptr);
    EXPECT_TRUE(net->GetLoadingList().empty());
}

TEST_F(NetworkSession, AnEntryOfAnotherKindOnlyRemovesTheOlderUnit)
{
    Local();
    Unit(0x8007, 2, 7);
    Start();
    net->SpawnNewEntity(1, nullptr, nullptr, 0x8007, 7, 2, true, 0, 0, 0, false);
    EXPECT_EQ(Network_Class::FindUnit(0x8007), nullptr);
    EXPECT_TRUE(net->GetLoadingList().empty());
}

// A client session joining a game whose host is played by the bare
// library: the bytes on the wire both ways.
class NetworkJoin : public NetworkSession {
protected:
    void SetUp() override
    {
        NetworkSession::SetUp();
        ASSERT_NO_FATAL_FAILURE(network_game::Join_Two_Players(server, clients, api));
        host = clients[0].Net.MyId();
        client = clients[1].Net.MyId();
        timer.Set_Time_Mode(0.5);
    }
    void TearDown() override
    {
        net.reset();
        for (auto *list : {&received, &waiting})
            for (packet *p : *list)
                api[0]->ReleasePacket(p);
        for (auto &a : api)
            a.reset();
        NetworkSession::TearDown();
    }
    // The next packet of that kind the host receives (the others wait
    // for their own look), while the client session runs its frames once
    // it has started.
    packet *HostReceives(char a, char b)
    {
        auto take = [&]() -> packet * {
            for (auto p = waiting.begin(); p != waiting.end(); ++p)
                if (Packet_Type(**p) == Packet_Kind_Value(a, b)) {
                    packet *found = *p;
                    waiting.erase(p);
                    received.push_back(found);
                    return found;
                }
            return nullptr;
        };
        packet *found = take();
        Wait_Until([&] {
            if (found)
                return true;
            if (net && net->IsStarted())
                Frame();
            while (packet *p = api[0]->GetMsgFromNetwork())
                waiting.push_back(p);
            found = take();
            return found != nullptr;
        });
        return found;
    }
    void HostSends(packet *p)
    {
        api[0]->SendPacketTo(p, client, true);
        api[0]->FlushNetwork();
        delete p;
    }
    void Frame()
    {
        timer.Update_Timer_Uncapped();
        net->Update(terrain, 1.0 / 60);
    }

    Net_Test_Server server{net_scenarios::Users()};
    Net_Clients clients{2};
    std::unique_ptr<Network_API> api[2];
    std::vector<packet *> received, waiting;
    Timers_Class timer;
    uint16_t host = 0, client = 0;
};

TEST_F(NetworkJoin, TheClientAnnouncesItselfWaitsForGoAndAnswersLaterEntries)
{
    Entity_Class *local = Local();
    dt_Gear gear{};
    strcpy(reinterpret_cast<char *>(&gear), "Hawk");
    local->PutGearStructure(&gear);
    net.reset(new Network_Class(&timer, api[1].get(), nullptr));
    net->WaitForInitialization(terrain);
    const uint16_t clientObject = client | 0x8000;
    EXPECT_EQ(local->GetObjectId(), clientObject);
    EXPECT_EQ(local->GetControllerId(), client);
    EXPECT_TRUE(local->isHuman());

    // The entry, byte for byte: id, kind 0, side 1, armour, life 0,
    // captain 0, "Hawk".
    packet *entry = HostReceives('E', 'G');
    ASSERT_NE(entry, nullptr);
    const int armour = local->GetArmor();
    const uint8_t expected[] = {'E', 'G', static_cast<uint8_t>(clientObject), static_cast<uint8_t>(clientObject >> 8),
                                0, 1, 0, 0, 0, 0, static_cast<uint8_t>(armour), static_cast<uint8_t>(armour >> 8),
                                static_cast<uint8_t>(armour >> 16), static_cast<uint8_t>(armour >> 24), 0, 0,
                                'H', 'a', 'w', 'k', 0};
    ASSERT_EQ(entry->length, 23);
    EXPECT_EQ(memcmp(entry->data + 2, expected, sizeof expected), 0);

    // The host's welcome: a world status and GO release the client.
    std::vector<uint8_t> status(120, 0);
    HostSends(Make('W', 'S', status));
    EXPECT_FALSE(net->AreWeGo());
    HostSends(Make('G', 'O', {0x01, 0x80, 1}));
    ASSERT_TRUE(Wait_Until([&] { return net->AreWeGo(); }));
    for (int frame = 0; frame < 11; ++frame)
        Frame();
    ASSERT_TRUE(net->IsStarted());

    // The host's own entry, answered: the client's entry retyped AE, then
    // SP with its object id; the host's gear is built here.
    HostSends(Make('E', 'G', Entry_Payload(host | 0x8000, 2)));
    packet *answer = HostReceives('A', 'E');
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(memcmp(answer->data + 4, expected + 2, sizeof expected - 2), 0);
    packet *started = HostReceives('S', 'P');
    ASSERT_NE(started, nullptr);
    ASSERT_EQ(started->length, 6);
    EXPECT_EQ(started->data[4], static_cast<uint8_t>(clientObject));
    EXPECT_EQ(started->data[5], static_cast<uint8_t>(clientObject >> 8));
    Entity_Class *hostUnit = Network_Class::FindUnit(host | 0x8000);
    ASSERT_NE(hostUnit, nullptr);
    EXPECT_EQ(hostUnit->GetNetworkId(), host);
    EXPECT_STREQ(hostUnit->GetPlayerName(), "alice");

    // A GO from a player who is not the host is refused (the client is
    // the only other one here: its own packet looped back would be).
    packet *forged = Make('G', 'O', {0x01, 0x80, 1}, client);
    Log_Capture log;
    EXPECT_TRUE(net->ProcessPacket(forged));
    EXPECT_TRUE(log.Contains("who is not the host"));

    // The host leaves: its unit goes.
    HostSends(Make('L', 'V', {static_cast<uint8_t>(host), static_cast<uint8_t>((host | 0x8000) >> 8)}));
    ASSERT_TRUE(Wait_Until([&] {
        Frame();
        return Network_Class::FindUnit(host | 0x8000) == nullptr;
    }));
}

}   // namespace network_session_test
