/*
 * Checks how networked game objects keep their identity and state, and what of it survives a trip
 * through the entry and data packets. A fixture installs a multiplayer configuration as the global
 * one, builds objects through Make and releases them after each test. The packet tests fill an
 * object, let it write a packet, then either compare raw bytes and fields or read the gear back
 * into a second object. Since configuration, object list, weapon list and user entity are globals,
 * tests that replace them put them back before they end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "gameobjs/entity/entity.h"
#include "gameobjs/entity/netobject.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/world.h"
#include "host/data_transfer.h"

namespace {

// A multiplayer configuration made current for each test; every object
// built joins networkObjects, which the fixture releases.
class Network_Object_Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        config = new CConfiguration;
        config->SetMultiPlayer(true);
        Global_Config = config;
    }
    void TearDown() override
    {
        // The objects are released before the list they joined. Clearing the list pointer
        // afterwards gives the next test an empty start, which the count of exactly two objects in
        // the first test relies on.
        for (Network_Object_Class *o : made)
            o->Release();
        if (networkObjects)
            networkObjects->Release();
        networkObjects = nullptr;
        // Cleared before the release, so the global does not point at a configuration this fixture
        // has given up.
        Global_Config = nullptr;
        config->Release();
    }
    // The fixture keeps the pointer in made and releases it in TearDown, so a test must not
    // release the object itself. The default id leaves the object without a network id, for tests
    // that need no lookup by player.
    Network_Object_Class *Make(uint16_t networkId = NO_NETWORK_ID, int side = 0)
    {
        Network_Object_Class *o = new Network_Object_Class;
        o->SetNetworkId(networkId);
        o->SetSide(side);
        made.push_back(o);
        return o;
    }

    CConfiguration *config = nullptr;
    std::vector<Network_Object_Class *> made;
};

// Builds a gear record in which carried and uncarried fields alike hold recognisable values.
// Starting from zeros and then marking the uncarried places matters: a zero found there after the
// trip shows that the field was dropped, not that it was empty from the start.
dt_Gear Sample_Gear()
{
    dt_Gear g;
    memset(&g, 0, sizeof g);
    strcpy(reinterpret_cast<char *>(&g), "Raptor");
    uint8_t *bytes = reinterpret_cast<uint8_t *>(&g);
    bytes[13] = 'C';   // camouflage, first byte carried
    bytes[14] = 'X';   // not carried
    g.chassisIndex = 0x1203;   // only the low byte travels
    g.variant.nWeapons = 7;
    g.variant.activeWeapon = 2;
    strcpy(reinterpret_cast<char *>(&g.variant), "Variant");
    // Values step with the index, so a mixed-up slot or field shows. Slot 3, for example, gets
    // token 182, file index 4, ammo 103 of 203, type 167 and damaged 1.
    for (int k = 0; k < 7; ++k) {
        dt_GearHardPoint &h = g.variant.weapons[k];
        h.token = 179 + k;
        // The geometry name begins at byte 4 of the hard point, behind the token, and is reached
        // by offset here and in the check after unpacking.
        strcpy(reinterpret_cast<char *>(&h) + 4, "geom");
        h.fileIndex = k + 1;
        h.ammo = 100 + k;
        h.maxAmmo = 200 + k;
        h.hardPointType = 164 + k;
        h.damaged = k & 1;
    }
    // These fractions are exact in binary floating point, so the value after the trip can be
    // compared with plain equality.
    g.variant.iruv = 1.5f;
    g.variant.radar = 2.5f;
    g.variant.heat = 3.5f;
    g.variant.motion = 4.5f;
    g.variant.mag = 5.5f;
    g.variant.sensors = 3;
    g.variant.fireControl = 4;
    g.variant.armor = 5;
    g.variant.size = 6;
    g.variant.maneuver = 7;
    g.variant.movement1 = 8;
    g.variant.movement2 = 9;
    g.variant.perks = 0xA5A5;
    g.variant.flaws = 0x5A5A;
    g.variant.stateSaved = 1;   // byte 392, not carried
    return g;
}

} // namespace

TEST_F(Network_Object_Test, IdsIncreaseAndObjectsJoinTheList)
{
    Network_Object_Class *a = Make();
    Network_Object_Class *b = Make();
    EXPECT_EQ(b->GetObjectId(), a->GetObjectId() + 1);
    EXPECT_EQ(a->GetNetworkId(), NO_NETWORK_ID);
    EXPECT_EQ(a->GetControllerId(), NO_NETWORK_ID);
    EXPECT_TRUE(a->CanKill());
    EXPECT_TRUE(a->isInitializing());
    EXPECT_EQ(a->GetRespawnScheduleTime(), 0.0);
    ASSERT_NE(networkObjects, nullptr);
    int count = 0;
    for (Network_Object_Class **o = networkObjects->list.Begin(); o; o = networkObjects->list.Next())
        ++count;
    EXPECT_EQ(count, 2);
}

// The count belongs to the object whose network id equals the controller id. Changing controller
// takes one from the old player and gives one to the new: 10 to 20 turns A from 1 to 0 and B from
// 0 to 1. Choosing the unit's own id 30 still takes B back to 0 but adds nothing to the unit.
TEST_F(Network_Object_Test, ControllerCountsMoveBetweenPlayersButNeverOntoTheObjectItself)
{
    Network_Object_Class *playerA = Make(10);
    Network_Object_Class *playerB = Make(20);
    Network_Object_Class *unit = Make(30);
    unit->SetControllerId(10);
    EXPECT_EQ(playerA->GetNumberControlled(), 1);
    unit->SetControllerId(10);   // the same id: no change
    EXPECT_EQ(playerA->GetNumberControlled(), 1);
    unit->SetControllerId(20);
    EXPECT_EQ(playerA->GetNumberControlled(), 0);
    EXPECT_EQ(playerB->GetNumberControlled(), 1);
    unit->SetControllerId(30);   // its own player
    EXPECT_EQ(unit->GetNumberControlled(), 0);
    EXPECT_EQ(playerB->GetNumberControlled(), 0);
    // No object has network id 99, so the controller ends as NO_NETWORK_ID instead of keeping an
    // id that leads nowhere.
    unit->SetControllerId(99);   // nobody
    EXPECT_EQ(unit->GetControllerId(), NO_NETWORK_ID);
}

TEST_F(Network_Object_Test, ANewCaptainDemotesOnlyTheCaptainOfItsSide)
{
    Network_Object_Class *first = Make(1, 1);
    Network_Object_Class *other = Make(2, 2);
    Network_Object_Class *second = Make(3, 1);
    first->SetCaptain(true);
    other->SetCaptain(true);
    second->SetCaptain(true);
    EXPECT_FALSE(first->IsCaptain());
    EXPECT_TRUE(other->IsCaptain());
    EXPECT_TRUE(second->IsCaptain());
}

// The player becomes his side's captain: only the team games (capture the
// flag, strategic) make him captain in the configuration, whether the game
// came from the front end's hand-over (whose game type says only "network
// game") or from the settings.
TEST_F(Network_Object_Test, OnlyTeamGamesMakeThePlayerCaptain)
{
    struct Case {
        int mode;
        bool handedOver;
        bool captain;
    } cases[] = {
        {MP_DEATHMATCH, true, false},       {MP_DUELIST, true, false},  {MP_STEAL_THE_BEACON, true, false},
        {MP_CAPTURE_THE_FLAG, true, true},  {MP_STRATEGIC, true, true}, {MP_DEATHMATCH, false, false},
        {MP_CAPTURE_THE_FLAG, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "game " << c.mode << (c.handedOver ? " handed over" : " from settings"));
        CConfiguration *game = new CConfiguration;
        Global_Config = game;
        if (c.handedOver) {
            auto block = std::make_unique<DataTransfer>();
            // With the block zeroed, the game type and the mode are the only non-zero inputs the
            // hand-over gets.
            memset(block.get(), 0, sizeof(DataTransfer));
            block->simData.gameType = GAME_MULTI_PLAYER;
            block->simData.mission.multiPlayer.gameMode = c.mode;
            ASSERT_TRUE(game->ProcessShellTransfer(&block->simData));
        } else {
            game->SetMultiPlayer(true);
            game->SetMpGameType(c.mode);
        }
        Entity_Class *player = new Entity_Class(true);
        player->SetSide(1);
        player->SetUserControl(true);
        // The player must be the user entity before SetCaptain, because the case under test is the
        // local player's promotion. His own flag is set in every mode; the configuration's flag
        // follows the mode.
        Global_User_Entity = player;
        player->SetCaptain(true);
        EXPECT_TRUE(player->IsCaptain());
        EXPECT_EQ(game->IsCaptain(), c.captain);
        // The global is cleared before the player is released, and the fixture's configuration is
        // put back before this case's own one goes, so neither global is left dangling between
        // cases.
        Global_User_Entity = nullptr;
        player->Release();
        Global_Config = config;
        game->Release();
    }
}

TEST_F(Network_Object_Test, DeathAdvancesTheLifeCountExceptForADuelWinner)
{
    Network_Object_Class *o = Make();
    o->InstantDeath();
    EXPECT_FALSE(o->IsAlive());
    EXPECT_EQ(o->GetLifeNumber(), 1);
    Network_Object_Class *winner = Make();
    winner->SetDuelistWinner(true);
    winner->InstantDeath();
    EXPECT_EQ(winner->GetLifeNumber(), 0);
}

TEST_F(Network_Object_Test, ForcedIdRenumbersExactlyTheWeaponsOfTheOldId)
{
    Network_Object_Class *o = Make();
    Object_List list;
    Global_Full_Weapon_List = &list;
    CWeapon mine(const_cast<char *>("mine"), nullptr, nullptr, false);
    CWeapon theirs(const_cast<char *>("theirs"), nullptr, nullptr, false);
    mine.ownerObjectId = o->GetObjectId();
    // An owner id 1000 away matches no change made here, so this weapon must keep it throughout.
    theirs.ownerObjectId = o->GetObjectId() + 1000;
    list.Append(&mine);
    list.Append(&theirs);
    int old = o->GetObjectId();
    o->ForceObjectId(old);
    EXPECT_EQ(mine.ownerObjectId, old);
    // 0x8005 is 32773, above the largest signed 16-bit number, so the check also shows that the id
    // is not turned negative on its way to the object or its weapon.
    o->ForceObjectId(0x8005);
    EXPECT_EQ(o->GetObjectId(), 0x8005);
    EXPECT_EQ(mine.ownerObjectId, 0x8005);
    EXPECT_EQ(theirs.ownerObjectId, old + 1000);
    // The list and both weapons live on the stack, so the list is emptied and the global cleared
    // before they go out of scope.
    list.Purge();
    Global_Full_Weapon_List = nullptr;
}

TEST_F(Network_Object_Test, RespawnWaitStampsTheWallClock)
{
    Network_Object_Class *o = Make();
    o->SetWaitingForRespawn(true);
    EXPECT_GT(o->GetRespawnScheduleTime(), 0.0);
    o->SetWaitingForRespawn(false);
    EXPECT_EQ(o->GetRespawnScheduleTime(), 0.0);
}

TEST_F(Network_Object_Test, PackedEntryPacketIs204BytesAndRestoresTheCarriedFields)
{
    config->SetBinaryFile(true);
    config->SetCaptain(true);
    Network_Object_Class *o = Make(7, 2);
    // The low half is 0x2345, stored low byte first: 0x45 at byte 4 and 0x23 at byte 5.
    o->ForceObjectId(0x12345);   // travels as its low 16 bits
    o->SetLifeNumber(3);
    dt_Gear gear = Sample_Gear();
    o->PutGearStructure(&gear);
    packet p;
    o->CreateEntryPacket(&p);
    // 18 header bytes are followed by 186 bytes of packed gear.
    ASSERT_EQ(p.length, 204);
    EXPECT_EQ(p.data[2], 0x45);
    EXPECT_EQ(p.data[3], 0x47);
    EXPECT_EQ(p.data[4], 0x45);
    EXPECT_EQ(p.data[5], 0x23);
    EXPECT_EQ(p.data[7], 2);
    EXPECT_EQ(p.data[12], 1);   // GetArmor of the base
    EXPECT_EQ(p.data[16], 3);
    EXPECT_EQ(p.data[17], 1);
    EXPECT_EQ(p.data[18], 0x03);   // chassis index, low byte

    net_Gear text;
    binary_net_Gear packed;
    ASSERT_TRUE(Read_Entry_Gear(p, true, text, packed));
    Network_Object_Class *copy = Make();
    copy->PutPacketGearStructure(&packed);
    const dt_Gear &back = *copy->GetGearStructure();
    EXPECT_EQ(back.chassisIndex, 0x03);
    EXPECT_EQ(back.variant.nWeapons, 7);
    EXPECT_EQ(back.variant.activeWeapon, 2);
    for (int k = 0; k < 7; ++k) {
        const dt_GearHardPoint &h = back.variant.weapons[k];
        EXPECT_EQ(h.token, 179 + k);
        EXPECT_EQ(h.fileIndex, k + 1);
        EXPECT_EQ(h.ammo, 100 + k);
        EXPECT_EQ(h.maxAmmo, 200 + k);
        EXPECT_EQ(h.hardPointType, 164 + k);
        EXPECT_EQ(h.damaged, k & 1);
        EXPECT_EQ(reinterpret_cast<const char *>(&h)[4], 0) << "geometry names are not carried";
    }
    EXPECT_EQ(back.variant.mag, 5.5f);
    EXPECT_EQ(back.variant.movement2, 9);
    EXPECT_EQ(back.variant.perks, 0xA5A5u);
    EXPECT_EQ(back.variant.flaws, 0x5A5Au);
    // Sample_Gear put something non-zero at each offset expected to be zero here, so those zeros
    // prove the bytes stayed behind.
    const uint8_t *bytes = reinterpret_cast<const uint8_t *>(&back);
    EXPECT_EQ(bytes[0], 0) << "the gear name is not carried";
    EXPECT_EQ(bytes[32], 0) << "the variant name is not carried";
    EXPECT_EQ(bytes[13], 'C');
    EXPECT_EQ(bytes[14], 0);
    EXPECT_EQ(bytes[392], 0);
}

TEST_F(Network_Object_Test, TextEntryPacketCarriesTheGearName)
{
    Network_Object_Class *o = Make();
    packet bare;
    o->CreateEntryPacket(&bare);
    EXPECT_EQ(bare.length, 18) << "no gear record: bytes 0-17 only";
    dt_Gear gear = Sample_Gear();
    o->PutGearStructure(&gear);
    packet p;
    o->CreateEntryPacket(&p);
    // Without the binary setting the gear is sent as its name: six letters and the closing zero
    // make 7 bytes after the header.
    ASSERT_EQ(p.length, 18 + 7);
    net_Gear text;
    binary_net_Gear packed;
    ASSERT_TRUE(Read_Entry_Gear(p, false, text, packed));
    EXPECT_STREQ(text.name, "Raptor");
    Network_Object_Class *copy = Make();
    copy->PutPacketGearStructure(&text);
    EXPECT_STREQ(reinterpret_cast<const char *>(copy->GetGearStructure()), "Raptor");
}

TEST_F(Network_Object_Test, ShortOrUnterminatedEntryGearIsRefused)
{
    net_Gear text;
    binary_net_Gear packed;
    packet p;
    // One byte less than the 186 the packed gear needs.
    p.length = 18 + 185;
    EXPECT_FALSE(Read_Entry_Gear(p, true, text, packed));
    p.length = 18 + 3;
    memset(p.data + 18, 'A', 3);
    EXPECT_FALSE(Read_Entry_Gear(p, false, text, packed)) << "no terminating zero inside the packet";
    p.length = 18 + 20;
    memset(p.data + 18, 'A', 20);
    EXPECT_FALSE(Read_Entry_Gear(p, false, text, packed)) << "a name longer than 12 characters";
    // A negative length must be refused too, not taken as a huge unsigned size that passes the
    // check.
    p.length = -5;
    EXPECT_FALSE(Read_Entry_Gear(p, true, text, packed));
}

TEST_F(Network_Object_Test, DataPacketHeaderAndDeathPacket)
{
    Network_Object_Class *o = Make();
    Network_Object_Class *killer = Make();
    o->SetLifeNumber(4);
    packet p;
    // Type and flags are written first because CreateDataPacket builds on them: for a living
    // object it keeps the type and adds its alive bit to the flags already there.
    Packet_Put_U16(p, 2, 0x4C44);
    Packet_Put_U16(p, DATA_FLAGS, 0x7081);   // the entity layer's bits
    o->CreateDataPacket(&p, 12.5, false, nullptr, 0);
    uint16_t type, id, killerId, flags;
    double time;
    Packet_Get_U16(p, 2, type);
    Packet_Get_U16(p, DATA_OBJECT_ID, id);
    Packet_Get_U16(p, DATA_KILLER_ID, killerId);
    Packet_Get_Double(p, DATA_TIME, time);
    Packet_Get_U16(p, DATA_FLAGS, flags);
    EXPECT_EQ(type, 0x4C44);
    EXPECT_EQ(id, static_cast<uint16_t>(o->GetObjectId()));
    EXPECT_EQ(killerId, id) << "no killer: its own id";
    EXPECT_EQ(time, 12.5);
    EXPECT_EQ(p.data[DATA_LIFE], 4);
    EXPECT_EQ(flags, 0x7081 | DATA_FLAG_ALIVE);

    o->SetKiller(killer);
    o->SetKilledByFountain(true);
    o->InstantDeath();
    // The same packet is used again with the old type and flags still in it, which shows that a
    // death replaces both instead of adding to them.
    o->CreateDataPacket(&p, 13.0, false, nullptr, 0);
    Packet_Get_U16(p, 2, type);
    Packet_Get_U16(p, DATA_KILLER_ID, killerId);
    Packet_Get_U16(p, DATA_FLAGS, flags);
    EXPECT_EQ(type, PACKET_DEATH);
    EXPECT_EQ(killerId, static_cast<uint16_t>(killer->GetObjectId()));
    EXPECT_EQ(flags, DATA_FLAG_KILLED_BY_FOUNTAIN) << "nothing else of the entity's flags survives";

    // A duel winner goes through InstantDeath yet is still sent as alive: the packet type stays as
    // written and no death packet appears.
    Network_Object_Class *winner = Make();
    winner->SetDuelistWinner(true);
    winner->InstantDeath();
    packet w;
    Packet_Put_U16(w, 2, 0x4C44);
    winner->CreateDataPacket(&w, 1.0, false, nullptr, 0);
    Packet_Get_U16(w, 2, type);
    Packet_Get_U16(w, DATA_FLAGS, flags);
    EXPECT_EQ(type, 0x4C44);
    EXPECT_EQ(flags, DATA_FLAG_ALIVE);
}

TEST(Packet, ReadersRefuseFieldsPastTheEnd)
{
    packet p;
    p.length = 3;
    uint16_t v16;
    uint32_t v32;
    // With a length of 3, two bytes at offset 1 end exactly at the limit and pass, while offset 2
    // would need a fourth byte.
    EXPECT_TRUE(Packet_Get_U16(p, 1, v16));
    EXPECT_FALSE(Packet_Get_U16(p, 2, v16));
    EXPECT_FALSE(Packet_Get_U32(p, 0, v32));
    EXPECT_FALSE(Packet_Get_U16(p, -1, v16));
    // Writing is bounded by the capacity: two bytes remain at this offset and a 32-bit value needs
    // four.
    EXPECT_FALSE(Packet_Put_U32(p, PACKET_CAPACITY - 2, 1));
}
