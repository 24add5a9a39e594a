// Weapons changing hands between machines, handled from hand-made bytes
// (offsets written out here, not taken from the senders): a pick-up and a
// drop of another machine's unit, the weapons lying in the world from the
// host's welcome; short packets, packets from a machine that does not own
// the unit, weapons that cannot be made and units still being built.
#include "simnet/network.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gameobjs/entity/entity.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/world.h"
#include "tests/simnet/network_session_fixture.h"
#include "tests/support/log_capture.h"

namespace network_weapons_test {

using network_session_test::Make;
using network_session_test::NetworkSession;

constexpr uint16_t LIGHT_MACHINE_GUN = 181;
constexpr uint16_t BOB = 0x8002;
constexpr uint16_t CAROL = 0x8003;

// A PU or DW payload's first 14 bytes: the unit, the weapon's maker and
// serial, its definition number and its type token.
std::vector<uint8_t> Hand(uint16_t unit, uint16_t maker, uint16_t serial, uint16_t token, uint32_t number = 1)
{
    return {static_cast<uint8_t>(unit), static_cast<uint8_t>(unit >> 8),
            static_cast<uint8_t>(maker), static_cast<uint8_t>(maker >> 8),
            static_cast<uint8_t>(serial), static_cast<uint8_t>(serial >> 8),
            static_cast<uint8_t>(number), static_cast<uint8_t>(number >> 8),
            static_cast<uint8_t>(number >> 16), static_cast<uint8_t>(number >> 24),
            static_cast<uint8_t>(token), static_cast<uint8_t>(token >> 8), 0, 0};
}

void Put_Double(std::vector<uint8_t> &bytes, size_t at, double v)
{
    memcpy(&bytes[at], &v, sizeof v);
}

class NetworkWeapons : public NetworkSession {
protected:
    // The local unit (player 0, the host); bob (player 2) and carol
    // (player 3) play their walkers elsewhere. The world's three weapon
    // lists are the test's.
    void SetUp() override
    {
        NetworkSession::SetUp();
        config.SetMpGameType(MP_DEATHMATCH);
        saved[0] = Global_Full_Weapon_List;
        saved[1] = Global_Weapon_List;
        saved[2] = Global_Display_List;
        Global_Full_Weapon_List = &full;
        Global_Weapon_List = &lying;
        Global_Display_List = &display;
        // The local unit's weapon definitions, as a binary world gives
        // them: one tokenised definition that ends at once (the defaults).
        Weapon_Records_Add(definition, sizeof definition);
        dt_GearVariant variant{};
        Local()->Load(&variant, definitions);
        Start();
        net->SetGo(true);
        for (uint16_t id : {BOB, CAROL}) {
            Entity_Class *unit = Unit(id, 2, id & 0xFF);
            unit->SetHuman(true);
            unit->SetRemote();
            unit->SetInitializing(false);
            net->AddPlayer(unit, true);
        }
    }
    void TearDown() override
    {
        net.reset();
        for (Entity_Class *unit : made)
            unit->Release();
        made.clear();
        for (Object_List *list : {&lying, &display, &full})
            while (Object_Class **o = list->Begin()) {
                Object_Class *object = *o;
                list->Extract(object);
                object->Release();
            }
        Global_Full_Weapon_List = saved[0];
        Global_Weapon_List = saved[1];
        Global_Display_List = saved[2];
        Weapon_Records_Remove(definition, sizeof definition);
        NetworkSession::TearDown();
    }
    Entity_Class *Bob() { return Network_Class::FindUnit(BOB); }
    // A DW of bob's, dropping at x = 7 with 30 rounds of 50.
    packet *Drop(uint16_t maker, uint16_t serial, uint16_t sender = 2, uint32_t number = 1)
    {
        std::vector<uint8_t> bytes = Hand(BOB, maker, serial, LIGHT_MACHINE_GUN, number);
        bytes.resize(74, 0);
        bytes[14] = 30;   // ammunition
        bytes[16] = 50;   // second counter
        Put_Double(bytes, 18 + 24, 1.0);   // the quaternion's w
        Put_Double(bytes, 18 + 32, 7.0);   // the position's x
        return Make('D', 'W', bytes, sender);
    }
    static bool Listed(Object_List &list, CWeapon *w) { return w && list.Find(w) != nullptr; }

    Object_List full, lying, display;
    Object_List *saved[3] = {};
    char definition[4] = {};
    char *definitions[2] = {definition, nullptr};
};

TEST_F(NetworkWeapons, APickUpOfAWeaponNeverSeenHereMakesItForThePlayersUnit)
{
    const int serials = Global_User_Entity->GetNextWeaponNumber();
    EXPECT_TRUE(net->ProcessPacket(Make('P', 'U', Hand(BOB, CAROL, 7, LIGHT_MACHINE_GUN), 2)));
    CWeapon *w = Network_Class::FindWeapon(CAROL, 7);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetOwner(), Bob());
    EXPECT_EQ(Bob()->GetWeaponAmount(), 1);
    EXPECT_EQ(Bob()->GetWeapon(0), w);
    EXPECT_EQ(w->GetWeaponToken(), LIGHT_MACHINE_GUN);
    EXPECT_EQ(Global_User_Entity->GetNextWeaponNumber(), serials) << "not one of the local unit's weapons";
    EXPECT_FALSE(Listed(lying, w));
    // The same pick-up again changes nothing.
    EXPECT_TRUE(net->ProcessPacket(Make('P', 'U', Hand(BOB, CAROL, 7, LIGHT_MACHINE_GUN), 2)));
    EXPECT_EQ(Bob()->GetWeaponAmount(), 1);
}

TEST_F(NetworkWeapons, ADropOfAWeaponNeverSeenHereLaysItAtTheUnitFor40Seconds)
{
    EXPECT_TRUE(net->ProcessPacket(Drop(CAROL, 9)));
    CWeapon *w = Network_Class::FindWeapon(CAROL, 9);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetOwner(), nullptr);
    EXPECT_DOUBLE_EQ(w->GetLifeTime(), 40.0);
    EXPECT_EQ(w->GetAmmoLeft(), 30);
    EXPECT_EQ(w->GetMaxAmmo(), 50);
    EXPECT_DOUBLE_EQ(w->Transform.Position().x, 7.0);
    EXPECT_TRUE(Listed(lying, w));
    EXPECT_TRUE(Listed(display, w));
}

TEST_F(NetworkWeapons, ACarriedWeaponDroppedByItsUnitLeavesTheRackForTheWorld)
{
    ASSERT_TRUE(net->ProcessPacket(Make('P', 'U', Hand(BOB, CAROL, 7, LIGHT_MACHINE_GUN), 2)));
    CWeapon *w = Network_Class::FindWeapon(CAROL, 7);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(net->ProcessPacket(Drop(CAROL, 7)));
    EXPECT_EQ(Bob()->GetWeaponAmount(), 0);
    EXPECT_EQ(w->GetOwner(), nullptr);
    EXPECT_DOUBLE_EQ(w->Transform.Position().x, 7.0);
    EXPECT_TRUE(Listed(lying, w));
    // Picked up again by carol: it leaves the world's lists.
    EXPECT_TRUE(net->ProcessPacket(Make('P', 'U', Hand(CAROL, CAROL, 7, LIGHT_MACHINE_GUN), 3)));
    EXPECT_EQ(w->GetOwner(), Network_Class::FindUnit(CAROL));
    EXPECT_FALSE(Listed(lying, w));
    EXPECT_FALSE(Listed(display, w));
}

// A weapon that lay 35 seconds, was picked up by bob and is dropped again
// lies a whole lifetime again, as it does on bob's machine.
TEST_F(NetworkWeapons, AWeaponDroppedASecondTimeLiesAnother40Seconds)
{
    ASSERT_TRUE(net->ProcessPacket(Drop(CAROL, 9)));
    CWeapon *w = Network_Class::FindWeapon(CAROL, 9);
    ASSERT_NE(w, nullptr);
    w->DecLifeTime(35.0);
    ASSERT_TRUE(net->ProcessPacket(Make('P', 'U', Hand(BOB, CAROL, 9, LIGHT_MACHINE_GUN), 2)));
    ASSERT_EQ(w->GetOwner(), Bob());
    EXPECT_TRUE(net->ProcessPacket(Drop(CAROL, 9)));
    EXPECT_EQ(w->GetOwner(), nullptr);
    EXPECT_TRUE(Listed(lying, w));
    EXPECT_DOUBLE_EQ(w->GetLifeTime(), 40.0);
}

TEST_F(NetworkWeapons, WeaponsLyingInTheWorldAreReadUpToTheFirstRecordWithoutMaker)
{
    // Record 1: carol's weapon 4, 12 rounds of 20, damaged, at y = 3;
    // record 2 has maker 0 and ends the list; record 3 is never read.
    std::vector<uint8_t> bytes(213, 0);
    const uint8_t first[] = {4, 0, 0x03, 0x80, 1, 0, 0, 0, LIGHT_MACHINE_GUN, 0, 12, 0, 20, 0, 1};
    memcpy(&bytes[0], first, sizeof first);
    memcpy(&bytes[30], first, sizeof first);
    bytes[30] = 5;
    for (int i = 0; i < 3; ++i)
        Put_Double(bytes, 45 + 8 * (9 + i), 1.0);   // the quaternions' w
    Put_Double(bytes, 141 + 8, 3.0);
    const double before = net->GetWaitUntil();
    EXPECT_TRUE(net->ProcessPacket(Make('W', 'P', bytes, 0)));
    CWeapon *w = Network_Class::FindWeapon(CAROL, 4);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Network_Class::FindWeapon(CAROL, 5), nullptr);
    EXPECT_EQ(w->GetAmmoLeft(), 12);
    EXPECT_EQ(w->GetMaxAmmo(), 20);
    EXPECT_TRUE(w->IsDamaged());
    EXPECT_DOUBLE_EQ(w->Transform.Position().y, 3.0);
    EXPECT_TRUE(Listed(lying, w));
    EXPECT_GT(net->GetWaitUntil(), before) << "the welcome holds the newcomer's wait";

    // A weapon the list names that a unit carries here is laid down.
    ASSERT_TRUE(net->ProcessPacket(Make('P', 'U', Hand(BOB, CAROL, 4, LIGHT_MACHINE_GUN), 2)));
    ASSERT_EQ(w->GetOwner(), Bob());
    EXPECT_TRUE(net->ProcessPacket(Make('W', 'P', bytes, 0)));
    EXPECT_EQ(w->GetOwner(), nullptr);
    EXPECT_EQ(Bob()->GetWeaponAmount(), 0);
    EXPECT_TRUE(Listed(lying, w));
    int listed = 0;
    for (Object_Class **o = lying.Begin(); o; o = lying.Next())
        listed += *o == w ? 1 : 0;
    EXPECT_EQ(listed, 1) << "listed once";

    // One the local unit carries stays in its rack.
    CWeapon *mine = Global_User_Entity->CreateWeapon(LIGHT_MACHINE_GUN, definitions, 0);
    ASSERT_NE(mine, nullptr);
    Global_User_Entity->NetworkAddWeapon(mine);
    mine->Release();
    std::vector<uint8_t> own = bytes;
    own[0] = static_cast<uint8_t>(mine->GetWeaponId());
    own[1] = static_cast<uint8_t>(mine->GetWeaponId() >> 8);
    own[2] = static_cast<uint8_t>(mine->GetCreatorId());
    own[3] = static_cast<uint8_t>(mine->GetCreatorId() >> 8);
    EXPECT_TRUE(net->ProcessPacket(Make('W', 'P', own, 0)));
    EXPECT_EQ(mine->GetOwner(), Global_User_Entity);
    EXPECT_FALSE(Listed(lying, mine));

    // Only the host tells where the weapons lie.
    Log_Capture log;
    EXPECT_TRUE(net->ProcessPacket(Make('W', 'P', bytes, 3)));
    EXPECT_TRUE(log.Contains("a WP packet from player 3, who is not the host"));
}

TEST_F(NetworkWeapons, ShortWeaponPacketsAreReleasedUnread)
{
    const struct {
        char a, b;
        int least;
    } kinds[] = {{'P', 'U', 18}, {'D', 'W', 78}, {'W', 'P', 217}};
    for (const auto &k : kinds) {
        SCOPED_TRACE(std::string(1, k.a) + k.b);
        std::vector<uint8_t> bytes = Hand(BOB, CAROL, 7, LIGHT_MACHINE_GUN);
        bytes.resize(k.least - 5, 0);
        Log_Capture log;
        EXPECT_TRUE(net->ProcessPacket(Make(k.a, k.b, bytes, 2)));
        EXPECT_TRUE(log.Contains("packet of " + std::to_string(k.least - 1) + " bytes is too short"));
    }
    EXPECT_EQ(full.Begin(), nullptr);
}

TEST_F(NetworkWeapons, OnlyTheUnitsOwnerMovesItsWeaponsAndNeverThoseOfUnitsPlayedHere)
{
    Log_Capture log;
    EXPECT_TRUE(net->ProcessPacket(Make('P', 'U', Hand(BOB, CAROL, 7, LIGHT_MACHINE_GUN), 3)));
    EXPECT_TRUE(log.Contains("a PU packet about unit 32770 from player 3, who does not own it"));
    EXPECT_TRUE(net->ProcessPacket(Drop(CAROL, 9, 3)));
    EXPECT_TRUE(log.Contains("a DW packet about unit 32770 from player 3, who does not own it"));
    EXPECT_EQ(full.Begin(), nullptr);

    // The local unit's own weapon cannot be taken by a packet.
    CWeapon *mine = Global_User_Entity->CreateWeapon(LIGHT_MACHINE_GUN, definitions, 0);
    ASSERT_NE(mine, nullptr);
    Global_User_Entity->NetworkAddWeapon(mine);
    mine->Release();
    EXPECT_TRUE(net->ProcessPacket(Make(
        'P', 'U', Hand(BOB, static_cast<uint16_t>(mine->GetCreatorId()), mine->GetWeaponId(), LIGHT_MACHINE_GUN), 2)));
    EXPECT_TRUE(log.Contains("cannot take weapon"));
    EXPECT_EQ(mine->GetOwner(), Global_User_Entity);
    EXPECT_EQ(Bob()->GetWeaponAmount(), 0);
}

TEST_F(NetworkWeapons, MalformedWeaponsAndUnitsBeingBuilt)
{
    // A type no factory builds: nothing is made.
    Log_Capture log;
    EXPECT_TRUE(net->ProcessPacket(Make('P', 'U', Hand(BOB, CAROL, 7, 999), 2)));
    EXPECT_TRUE(log.Contains("cannot be made here"));
    EXPECT_EQ(Bob()->GetWeaponAmount(), 0);
    // No weapon named: nothing happens.
    EXPECT_TRUE(net->ProcessPacket(Make('P', 'U', Hand(BOB, 0, 0, 0), 2)));
    EXPECT_EQ(full.Begin(), nullptr);
    // An unknown unit: dropped.
    EXPECT_TRUE(net->ProcessPacket(Make('P', 'U', Hand(0x8009, CAROL, 7, LIGHT_MACHINE_GUN), 9)));
    // A unit still being built waits, then gets its weapon.
    Bob()->SetInitializing(true);
    EXPECT_FALSE(net->ProcessPacket(Make('P', 'U', Hand(BOB, CAROL, 7, LIGHT_MACHINE_GUN), 2)));
    EXPECT_FALSE(net->ProcessPacket(Drop(CAROL, 7)));
    EXPECT_EQ(net->DeferredCount(), 2u);
    Bob()->SetInitializing(false);
    net->ProcessIncomingPackets();
    EXPECT_EQ(net->DeferredCount(), 0u);
    CWeapon *w = Network_Class::FindWeapon(CAROL, 7);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetOwner(), nullptr) << "picked up, then dropped, in their order";
    EXPECT_TRUE(Listed(lying, w));
}

TEST_F(NetworkWeapons, DefinitionNumbersBelowOneAreRefusedInEveryWeaponPacket)
{
    for (const uint32_t number : {0u, 0x80000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(number);
        Log_Capture log;
        EXPECT_TRUE(net->ProcessPacket(Make('P', 'U', Hand(BOB, CAROL, 7, LIGHT_MACHINE_GUN, number), 2)));
        EXPECT_TRUE(net->ProcessPacket(Drop(CAROL, 8, 2, number)));
        // One weapon lying in the world, the same number in its record.
        std::vector<uint8_t> lyingBytes(213, 0);
        const uint8_t record[] = {9, 0, 0x03, 0x80, static_cast<uint8_t>(number), static_cast<uint8_t>(number >> 8),
                                  static_cast<uint8_t>(number >> 16), static_cast<uint8_t>(number >> 24),
                                  LIGHT_MACHINE_GUN, 0, 12, 0, 20, 0, 0};
        memcpy(&lyingBytes[0], record, sizeof record);
        Put_Double(lyingBytes, 45 + 8 * 9, 1.0);
        EXPECT_TRUE(net->ProcessPacket(Make('W', 'P', lyingBytes, 0)));
        int refused = 0;
        for (const std::string &line : log.Lines)
            refused += line.find("not one from 1; dropped") != std::string::npos ? 1 : 0;
        EXPECT_EQ(refused, 3);
        EXPECT_EQ(full.Begin(), nullptr);
        EXPECT_EQ(Bob()->GetWeaponAmount(), 0);
    }
}

}   // namespace network_weapons_test
