#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gameobjs/entity/entity.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/world.h"
#include "host/net_packet.h"
#include "models/image_write.h"
#include "models/texture.h"
#include "render/face_material.h"
#include "tests/support/box_mesh.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_folders.h"
#include "tests/support/weapon_models.h"
#include "tools/lib/entity_record.h"
#include "tools/lib/weapon_definition.h"
#include "util/byte_writer.h"
#include "util/fileio.h"
#include "util/mesh_cache.h"

namespace {

// A unit's definition with a figure in every block the readers take.
Entity_Definition Sample()
{
    Entity_Definition d;
    d.targeting_id = 7;
    d.weapons = {{"HP1", "LightMachineGun", "wlmgm", 2}, {"GRE", "Grenade", "whgre", 0}};
    d.active_weapon = 1;
    d.has_detection = true;
    d.detection[0] = 0.12345f;
    d.detection[1] = 2.0f;
    d.detection[5] = 0.5f;
    d.has_stats = true;
    d.sensors = 4;
    d.fire_control = 3;
    d.armor = 12;
    d.size = 9;
    d.maneuver = 2;
    d.movement1 = 6;
    d.movement2 = 10;
    d.max_walk_speed = 4.5f;
    d.max_run_speed = 11.0f;
    d.perks = 0x21;
    d.flaws = 0x400;
    d.damages = 50;
    return d;
}

// The weapon buffers a record's weapons select, ended by a null entry:
// three weapon definition records, announced to the weapon reader while
// they live.
struct Buffers {
    Buffers()
    {
        for (int i = 0; i < 3; ++i) {
            Weapon_Definition d;
            d.max_range = 100.0f * static_cast<float>(i + 1);
            Bytes bytes;
            std::string error;
            EXPECT_TRUE(Write_Weapon_Record(d, &bytes, &error)) << error;
            records[i].assign(bytes.begin(), bytes.end());
            list[i] = records[i].data();
            Weapon_Records_Add(list[i], records[i].size());
        }
    }
    ~Buffers()
    {
        for (std::vector<char> &r : records)
            Weapon_Records_Remove(r.data(), r.size());
    }
    std::vector<char> records[3];
    char *list[4] = {nullptr, nullptr, nullptr, nullptr};
};

class Entity_Definition_Test : public ::testing::Test {
protected:
    void SetUp() override { Global_Full_Weapon_List = &weapons; }
    void TearDown() override
    {
        for (Entity_Class *e : made)
            e->Release();
        EXPECT_EQ(weapons.Begin(), nullptr) << "every weapon left the list with its unit";
        Global_Full_Weapon_List = nullptr;
        folder.reset();
    }
    // The text files the sample's weapon lines name ("wlmgm", a gun with its
    // firing node, and "whgre", a grenade), in the folder the text readers
    // find them in.
    void Weapon_Files()
    {
        folder.reset(new Weapon_Model_Folder);
        Weapon_Definition gun, grenade;
        gun.geometry = "gun.m";
        gun.ammunition = 40;
        grenade.type_keyword = "Grenade_Weapon";
        folder->Dir.write("wlmgm", Write_Weapon_Text(gun));
        folder->Dir.write("whgre", Write_Weapon_Text(grenade));
    }
    Entity_Class *From_Text(const std::string &text)
    {
        std::string path = dir.write("unit", text);
        Entity_Class *e = new Entity_Class(const_cast<char *>(path.c_str()), false);
        made.push_back(e);
        return e;
    }
    Entity_Class *From_Record(std::vector<uint8_t> &record)
    {
        Entity_Class *e = new Entity_Class(false);
        e->Initialize(const_cast<char *>("unit"), nullptr, nullptr);
        loaded = e->Load(reinterpret_cast<char *>(record.data()), static_cast<int>(record.size()), buffers.list);
        made.push_back(e);
        return e;
    }
    void Expect_Common_Figures(Entity_Class *e)
    {
        EXPECT_EQ(e->GetTargetingIdIndex(), 7);
        EXPECT_EQ(e->GetSignature(0), 1234) << "times 10000, truncated";
        EXPECT_EQ(e->GetSignature(1), 20000);
        EXPECT_EQ(e->GetSignature(2), 0);
        EXPECT_EQ(e->GetSignature(5), 5000);
        EXPECT_EQ(e->GetSensors(), 4);
        EXPECT_EQ(e->GetFireControl(), 3);
        EXPECT_EQ(e->GetArmor(), 120);
        EXPECT_EQ(e->GetManoeuvrability(), 2);
        EXPECT_EQ(e->GetMovement1(), 6);
        EXPECT_EQ(e->GetMovement2(), 10);
        EXPECT_FLOAT_EQ(e->GetMaxWalkSpeed(), 4.5f);
        EXPECT_FLOAT_EQ(e->GetMaxRunSpeed(), 11.0f);
        EXPECT_EQ(e->GetPerks()[0], 0x21u);
        EXPECT_EQ(e->GetFlaws(), 0x400u);
        EXPECT_EQ(e->GetLifePoints(), 500);
        EXPECT_EQ(e->GetMaxLifePoints(), 500);
        EXPECT_FLOAT_EQ(e->GetAISteering(), static_cast<float>(7 * 0.125 * M_PI));
        EXPECT_FLOAT_EQ(e->GetAimingAccuracy(), 1.0f);
        EXPECT_EQ(e->GetWeaponAmount(), 2);
        EXPECT_EQ(e->GetGrenadeAmount(), 1);
        EXPECT_EQ(e->GetActiveGrenade(), 1);
        ASSERT_NE(e->GetWeapon(0), nullptr);
        EXPECT_EQ(e->GetWeapon(0)->weaponType, 181);
        EXPECT_EQ(e->GetWeapon(0)->hardPoint, 164);
        EXPECT_EQ(e->GetWeapon(1)->weaponType, 192);
        EXPECT_TRUE(e->GetWeapon(0)->selected);
    }

    Object_List weapons;
    Temp_Dir dir;
    Buffers buffers;
    std::unique_ptr<Weapon_Model_Folder> folder;
    std::vector<Entity_Class *> made;
    bool loaded = false;
};

} // namespace

TEST_F(Entity_Definition_Test, AUnitWithoutANameKeepsTheClassDefaults)
{
    Entity_Class *e = new Entity_Class(static_cast<char *>(nullptr), false);
    made.push_back(e);
    EXPECT_EQ(e->GetLifePoints(), 10);
    EXPECT_EQ(e->GetSensors(), 3);
    EXPECT_EQ(e->GetFireControl(), 2);
    EXPECT_EQ(e->GetArmor(), 16);
    EXPECT_EQ(e->GetSize(), 7);
    EXPECT_EQ(e->GetManoeuvrability(), 1);
    EXPECT_EQ(e->GetMovement1(), 8);
    EXPECT_EQ(e->GetMovement2(), 15);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(e->GetSignature(i), 10000);
    EXPECT_EQ(e->GetWeaponAmount(), 0);
    EXPECT_STREQ(e->GetTargetingLabel(), "Unit");
}

TEST_F(Entity_Definition_Test, TextFileGivesEveryFigureAndTheSize)
{
    Entity_Class *e = From_Text(Write_Entity_Text(Sample()));
    Expect_Common_Figures(e);
    EXPECT_EQ(e->GetSize(), 9);
    EXPECT_EQ(e->GetWeapon(0)->definitionNumber, 0) << "text weapons read their own files";
}

TEST_F(Entity_Definition_Test, TokenisedRecordGivesTheSameFiguresButKeepsTheSize)
{
    std::vector<uint8_t> record;
    std::string error;
    ASSERT_TRUE(Write_Entity_Record(Sample(), &record, &error)) << error;
    Entity_Class *e = From_Record(record);
    EXPECT_TRUE(loaded);
    Expect_Common_Figures(e);
    EXPECT_EQ(e->GetSize(), 7) << "a tokenised Stats block does not store the size";
    EXPECT_EQ(e->GetWeapon(0)->definitionNumber, 3) << "buffer index 2";
}

TEST_F(Entity_Definition_Test, GearVariantGivesItsWeaponsAndFigures)
{
    dt_GearVariant v;
    memset(&v, 0, sizeof v);
    v.nWeapons = 3;
    v.activeWeapon = 1;
    v.weapons[0] = {181, {}, 1, 90, 120, 164, 0};
    v.weapons[1] = {183, {}, 3, 0, 0, 166, 1};
    v.weapons[2] = {192, {}, 1, 4, 4, 172, 0};
    v.armor = 11;
    v.size = 5;
    v.maneuver = -6;   // clamped for the steering
    v.movement1 = 4;
    v.movement2 = 7;
    v.perks = 3;
    v.flaws = 8;
    Entity_Class *e = new Entity_Class(static_cast<char *>(nullptr), false);
    made.push_back(e);
    ASSERT_TRUE(e->Load(&v, buffers.list));
    EXPECT_EQ(e->GetWeaponAmount(), 3);
    EXPECT_EQ(e->GetHardPointAmount(), 2) << "gear records count every weapon that is no grenade";
    EXPECT_EQ(e->GetGrenadeAmount(), 1);
    EXPECT_EQ(e->GetActiveGrenade(), 1);
    EXPECT_EQ(e->GetWeapon(0)->ammo, 90);
    EXPECT_EQ(e->GetWeapon(0)->maxAmmo, 120);
    EXPECT_EQ(e->GetWeapon(0)->definitionNumber, 0) << "file index 1 selects buffer 0";
    EXPECT_EQ(e->GetWeapon(1)->definitionNumber, 3);
    EXPECT_TRUE(e->GetWeapon(1)->IsDamaged());
    EXPECT_EQ(e->GetArmor(), 110);
    EXPECT_EQ(e->GetSize(), 5);
    EXPECT_EQ(e->GetSensors(), 3) << "sensors keep their value";
    EXPECT_FLOAT_EQ(e->GetAISteering(), static_cast<float>(1 * 0.125 * M_PI));
    ASSERT_NE(e->GetStatsBackup(), nullptr);
    EXPECT_EQ(e->GetStatsBackup()[2], 110);

    // Written back, the variant carries the same rack and figures.
    dt_GearVariant back;
    memset(&back, 0, sizeof back);
    e->Save(&back);
    EXPECT_EQ(back.nWeapons, 3);
    EXPECT_EQ(back.weapons[1].token, 183);
    EXPECT_EQ(back.weapons[1].hardPointType, 166);
    EXPECT_EQ(back.armor, 11);
    EXPECT_EQ(back.stateSaved, 1);
    EXPECT_EQ(back.alive, 1);
}

TEST_F(Entity_Definition_Test, SaveRecordRestoresRackFiguresAndPlacement)
{
    dt_GearVariant v;
    memset(&v, 0, sizeof v);
    v.nWeapons = 1;
    v.activeWeapon = 1;
    v.weapons[0] = {183, {}, 2, 5, 9, 165, 0};
    v.armor = 4;
    v.movement1 = 3;
    Entity_Class *e = new Entity_Class(static_cast<char *>(nullptr), false);
    made.push_back(e);
    e->Load(&v, buffers.list);
    Matrix_3D_Class at(0.5, 0.0, 0.0, Vector_3D_Class(10, 20, 30));
    e->Set_Transform(at);
    char block[2048];
    dt_GearVariant saved;
    memset(&saved, 0, sizeof saved);
    int written = e->SaveGame(&saved, block);

    Entity_Class *copy = new Entity_Class(static_cast<char *>(nullptr), false);
    made.push_back(copy);
    dt_GearVariant read;
    memset(&read, 0, sizeof read);
    EXPECT_EQ(copy->LoadGame(block, static_cast<int>(sizeof block), buffers.list, &read), written);
    EXPECT_EQ(copy->GetWeaponAmount(), 1);
    EXPECT_EQ(copy->GetWeapon(0)->ammo, 5);
    EXPECT_EQ(copy->GetArmor(), 40);
    EXPECT_EQ(copy->GetMovement1(), 3);
    Matrix_3D_Class m = *copy->Get_Transform();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(m.m[r][c], at.m[r][c], 1e-9);
    EXPECT_DOUBLE_EQ(m.p[1], 20.0);

    Entity_Class *cut = new Entity_Class(static_cast<char *>(nullptr), false);
    made.push_back(cut);
    memset(&read, 0, sizeof read);
    EXPECT_EQ(cut->LoadGame(block, written, buffers.list, &read), written);
    for (int length : {0, 7, written / 2, written - 1})
        EXPECT_EQ(cut->LoadGame(block, length, buffers.list, &read), -1) << length;
}

TEST_F(Entity_Definition_Test, MissingFileAndUnknownWordsKeepTheDefaults)
{
    Entity_Class *missing = new Entity_Class(const_cast<char *>(dir.file("absent").c_str()), false);
    made.push_back(missing);
    EXPECT_EQ(missing->GetArmor(), 16);
    EXPECT_EQ(missing->GetLifePoints(), 10);

    Entity_Class *e = From_Text("Nonsense words here\nsTaTs {\n  Sensors = 9\n  Bogus = 4\n}\n}\nDamages { Points = 3 }\n");
    EXPECT_EQ(e->GetSensors(), 9) << "keywords in any case";
    EXPECT_EQ(e->GetLifePoints(), 30);
}

TEST_F(Entity_Definition_Test, HardPointCountZeroBuildsNoRack)
{
    Entity_Class *e = From_Text("Hard_Point {\n Amount = 0\n}\n");
    EXPECT_EQ(e->GetWeaponAmount(), 0);
    EXPECT_EQ(e->GetActiveWeapon(), 0);
    EXPECT_EQ(e->GetWeapon(0), nullptr);
}

// Damaged tokenised records: a block whose check fails is not applied and
// the rest still is; a truncated record is refused without reading past it.
TEST_F(Entity_Definition_Test, DamagedRecordsTakeTheFailurePaths)
{
    Entity_Definition d = Sample();
    d.weapons.clear();
    std::vector<uint8_t> good;
    ASSERT_TRUE(Write_Entity_Record(d, &good, nullptr));

    std::vector<uint8_t> badCrc = good;
    // The Detection block follows the targeting id (token 346 and its word).
    ASSERT_EQ(badCrc[8], 136);
    badCrc[8 + 4 + 4 + 8] ^= 0xFF;   // past its CRC and size words, inside the block
    Entity_Class *e = From_Record(badCrc);
    EXPECT_EQ(e->GetSignature(1), 10000) << "the damaged block is not applied";
    EXPECT_EQ(e->GetSensors(), 4) << "the blocks after it are";
    EXPECT_EQ(e->GetLifePoints(), 500);

    for (size_t cut : {size_t(2), size_t(10), size_t(30), good.size() - 1}) {
        std::vector<uint8_t> truncated(good.begin(), good.begin() + static_cast<long>(cut));
        truncated.shrink_to_fit();
        From_Record(truncated);
        EXPECT_FALSE(loaded) << "cut at " << cut;
    }

    std::string error;
    d.weapons = {{"HP9", "LightMachineGun", "", 0}};
    std::vector<uint8_t> out;
    EXPECT_FALSE(Write_Entity_Record(d, &out, &error));
    EXPECT_NE(error.find("HP9"), std::string::npos);
}

TEST_F(Entity_Definition_Test, WeaponFactoryNumbersDefinitionsAndSerials)
{
    Entity_Class *e = new Entity_Class(static_cast<char *>(nullptr), false);
    made.push_back(e);
    CWeapon *first = e->CreateWeapon(181, buffers.list, 0);
    CWeapon *second = e->CreateWeapon(183, buffers.list, 2);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->definitionNumber, 0);
    EXPECT_EQ(second->definitionNumber, 3);
    EXPECT_EQ(second->serial, first->serial + 1);
    EXPECT_EQ(first->ownerObjectId, e->GetObjectId());
    EXPECT_EQ(e->CreateWeapon(331, buffers.list, 0), nullptr) << "the artillery strike builds nothing";
    EXPECT_EQ(e->CreateWeapon(181, buffers.list, 5), nullptr) << "an index past the buffer list";
    for (CWeapon *w : {first, second}) {
        weapons.Extract(w);
        w->Release();
        w->Release();
    }
}

TEST_F(Entity_Definition_Test, WeaponListPacketRoundTripsAndRefusesShortPackets)
{
    // Ten weapons: one in the hand, eight on the back, a grenade.
    Entity_Definition d;
    d.weapons.push_back({"HP1", "LightMachineGun", "w", 0});
    for (int k = 1; k < 9; ++k)
        d.weapons.push_back({"HP1", "LaserCanon", "w", 0});
    d.weapons.push_back({"GRE", "Grenade", "w", 0});
    std::vector<uint8_t> record;
    ASSERT_TRUE(Write_Entity_Record(d, &record, nullptr));
    Entity_Class *e = From_Record(record);
    ASSERT_EQ(e->GetWeaponAmount(), 10);
    for (int k = 0; k < 10; ++k)
        e->GetWeapon(k)->ammo = 10 + k;
    e->SetInitializing(false);
    packet p;
    e->CreateWeaponListPacket(&p);
    ASSERT_EQ(p.length, WEAPON_LIST_PACKET_SIZE);
    EXPECT_EQ(p.data[2], 0x57);
    EXPECT_EQ(p.data[3], 0x4C);
    EXPECT_EQ(p.data[6], 10);
    EXPECT_EQ(p.data[10 + 15 * 9 + 14], 172);
    EXPECT_EQ(e->GetBackPackAmount(), 8);
    for (int i = 160; i < WEAPON_LIST_PACKET_SIZE; ++i)
        ASSERT_EQ(p.data[i], 0) << i;

    // The copy on another machine: the same weapon buffers, no rack yet.
    std::vector<uint8_t> bare;
    ASSERT_TRUE(Write_Entity_Record(Entity_Definition(), &bare, nullptr));
    Entity_Class *copy = From_Record(bare);
    p.data[10 + 14] = 200;   // an unknown hard point arrives as HP1
    ASSERT_TRUE(copy->NetworkUpdateWeaponList(&p));
    EXPECT_EQ(copy->GetWeaponAmount(), 10);
    for (int k = 0; k < 10; ++k) {
        ASSERT_NE(copy->GetWeapon(k), nullptr);
        EXPECT_EQ(copy->GetWeapon(k)->serial, e->GetWeapon(k)->serial);
        EXPECT_EQ(copy->GetWeapon(k)->ammo, 10 + k);
    }
    EXPECT_EQ(copy->GetWeapon(0)->hardPoint, 164);

    packet shortPacket = p;
    shortPacket.length = 10 + 15 * 9;
    EXPECT_FALSE(copy->NetworkUpdateWeaponList(&shortPacket));
    packet tooMany = p;
    tooMany.data[6] = 11;
    EXPECT_FALSE(copy->NetworkUpdateWeaponList(&tooMany));
    EXPECT_EQ(copy->GetWeaponAmount(), 10) << "a refused packet leaves the rack";
}

// A world read from text has no weapon buffers: the copy of a unit on
// another machine rebuilds its rack from the weapon list out of the files
// its own definition names, as the unit's rack was built. A weapon of a
// class no file is known for, or whose file is gone, is not built and not
// counted, with a log line.
TEST_F(Entity_Definition_Test, WithoutBuffersAWeaponListIsBuiltFromTheFilesTheDefinitionNames)
{
    Weapon_Files();
    const std::string text = Write_Entity_Text(Sample());
    Entity_Class *owner = From_Text(text);
    ASSERT_NE(owner->GetWeapon(0), nullptr);
    ASSERT_NE(owner->GetWeapon(1), nullptr);
    owner->SetInitializing(false);
    packet p;
    owner->CreateWeaponListPacket(&p);
    // Weapons the copy has not seen (the owner machine's serials), then a
    // laser canon on the back that the definition does not name.
    Packet_Put_U16(p, 10, 100);
    Packet_Put_U16(p, 10 + WEAPON_LIST_RECORD_SIZE, 101);
    Packet_Put_U32(p, 6, 3);
    const int laser = 10 + 2 * WEAPON_LIST_RECORD_SIZE;
    Packet_Put_U16(p, laser, 102);
    Packet_Put_U16(p, laser + 8, 183);
    Packet_Put_U8(p, laser + 14, 164);

    Entity_Class *copy = From_Text(text);
    Log_Capture log;
    ASSERT_TRUE(copy->NetworkUpdateWeaponList(&p));
    EXPECT_EQ(copy->GetWeaponAmount(), 3);
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        CWeapon *w = copy->GetWeapon(k);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->serial, 100 + k);
        EXPECT_TRUE(w->IsDefinitionValid());
        ASSERT_NE(w->GetDefinitionFile(), nullptr);
        EXPECT_STREQ(w->GetDefinitionFile(), owner->GetWeapon(k)->GetDefinitionFile());
    }
    EXPECT_NE(copy->GetWeapon(0)->GetPOF(), nullptr) << "mounted on its firing node: it can fire";
    EXPECT_EQ(copy->GetWeapon(2), nullptr);
    EXPECT_EQ(copy->GetHardPointAmount(), 1);
    EXPECT_EQ(copy->GetGrenadeAmount(), 1);
    EXPECT_EQ(copy->GetBackPackAmount(), 0) << "the laser canon is not counted";
    EXPECT_TRUE(log.Contains("weapon LC of unit"));
    EXPECT_TRUE(log.Contains("no definition file known for its class"));
    EXPECT_FALSE(log.Contains("LMG Not found"));

    // The gun's file gone, a new gun of the owner's is not built.
    ASSERT_EQ(remove((folder->Dir.path() + "/wlmgm").c_str()), 0);
    Packet_Put_U16(p, 10, 103);
    ASSERT_TRUE(copy->NetworkUpdateWeaponList(&p));
    EXPECT_EQ(copy->GetWeapon(0), nullptr);
    EXPECT_EQ(copy->GetHardPointAmount(), 0);
    EXPECT_TRUE(log.Contains("wlmgm Not found"));
}

TEST_F(Entity_Definition_Test, HandWeaponOnItsOwnPartKeepsTheRackButTakesTheFigures)
{
    // A model with its hand mount: the text reader hangs the hand weapon from "HP1".
    Entity_Definition d = Sample();
    std::string path = dir.write("withhand", Write_Entity_Text(d));
    Entity_Class *unit = new Entity_Class(false);
    made.push_back(unit);
    unit->Initialize(const_cast<char *>(path.c_str()), nullptr, nullptr);
    Hierarchy_Object_Class *part = new Hierarchy_Object_Class(unit, "HP1");
    unit->Set_Child(part);
    unit->Load();
    ASSERT_NE(unit->GetWeapon(0), nullptr);
    EXPECT_EQ(unit->GetWeapon(0)->mountPart, part);
    EXPECT_EQ(unit->GetHardPointAmount(), 1);
    CWeapon *before = unit->GetWeapon(0);

    dt_GearVariant v;
    memset(&v, 0, sizeof v);
    v.nWeapons = 1;
    v.activeWeapon = 1;
    v.weapons[0] = {183, {}, 1, 1, 1, 164, 0};
    v.armor = 2;
    unit->Load(&v, buffers.list);
    EXPECT_EQ(unit->GetWeapon(0), before) << "the rack stays";
    EXPECT_EQ(unit->GetArmor(), 20) << "the figures are taken";
}

TEST_F(Entity_Definition_Test, InitializeResetsALiveUnitToItsFirstState)
{
    Entity_Class *e = From_Text(Write_Entity_Text(Sample()));
    ASSERT_EQ(e->GetWeaponAmount(), 2);
    e->Set_Targeting_ID("tank");
    e->Injure();
    Vector_3D_Class here(1, 2, 3);
    e->LockPosition(here);
    e->Sleep(true);
    e->SetMobil(true);
    e->Initialize(const_cast<char *>("again"), nullptr, nullptr);
    // As a new unit without a definition: the class's figures, no rack,
    // and its weapons out of the world's list.
    EXPECT_EQ(e->GetWeaponAmount(), 0);
    EXPECT_EQ(e->GetWeapon(0), nullptr);
    EXPECT_EQ(weapons.Begin(), nullptr);
    EXPECT_EQ(e->GetSensors(), 3);
    EXPECT_EQ(e->GetArmor(), 16);
    EXPECT_EQ(e->GetPerks()[0], 0u);
    EXPECT_EQ(e->GetLifePoints(), 10);
    EXPECT_EQ(e->GetMaxLifePoints(), 0);
    EXPECT_EQ(e->GetStatsBackup(), nullptr);
    EXPECT_STREQ(e->GetTargetingLabel(), "Unit");
    EXPECT_FALSE(e->IsSleeping());
    EXPECT_FALSE(e->IsMobil());
    EXPECT_STREQ(e->GetObjectName(), "again");
    ASSERT_NE(e->GetBrain(), nullptr);
    // And it reads a definition again as a new one does.
    std::string path = dir.write("unit", Write_Entity_Text(Sample()));
    ASSERT_EQ(e->Load(), 0) << "its name is no file";
    e->Initialize(const_cast<char *>(path.c_str()), nullptr, nullptr);
    ASSERT_EQ(e->Load(), 1);
    Expect_Common_Figures(e);
}

// Set up again in place, a unit lets go of the meshes of its levels and of
// their table (the table alone once stayed behind, 16 bytes for two levels).
TEST_F(Entity_Definition_Test, AUnitSetUpAgainInPlaceLetsGoOfItsGeometry)
{
    FACE_MATERIAL *material = model_fixture::Make_Material("grey", 0.5f, 0.5f, 0.5f);
    SINGLE_MESH_GEOMETRY *meshes[2] = {model_fixture::Make_Box("near", 1, material),
                                       model_fixture::Make_Box("far", 1, material)};
    Entity_Class *e = From_Text(Write_Entity_Text(Sample()));
    e->Attach_Geometry(meshes[0], 1);
    e->Attach_Geometry(meshes[1], 2);
    ASSERT_GT(meshes[0]->Get_Ref_Count(), 1);
    e->Initialize(const_cast<char *>("again"), nullptr, nullptr);
    EXPECT_EQ(e->Get_Geometry(), nullptr);
    EXPECT_EQ(e->Get_BaseGeometry(), nullptr);
    for (SINGLE_MESH_GEOMETRY *mesh : meshes) {
        EXPECT_EQ(mesh->Get_Ref_Count(), 1) << "only the test's own reference";
        mesh->Release();
    }
    material->Release();
}

namespace {

// A file of the data tree the build made.
std::string Read_Data_File(const std::string &name)
{
    std::string bytes;
    if (FILE *f = fopen((std::string(MT7_BUILD_DATA_DIR) + "/" + name).c_str(), "rb")) {
        char block[4096];
        for (size_t n; (n = fread(block, 1, sizeof block, f)) > 0;)
            bytes.append(block, n);
        fclose(f);
    }
    return bytes;
}

} // namespace

// The walking gear's model, with damage and detail textures named in its
// damage hierarchy, read from the text file and from the record.
TEST_F(Entity_Definition_Test, DamageHierarchyGivesItsPartsTheirTextures)
{
    const std::string model = Read_Data_File("objects/warden.m");
    ASSERT_FALSE(model.empty());
    dir.write("warden.m", model);
    // Models are opened under the thread's base path, lower-cased: the
    // test runs in its folder, with detailed textures on.
    struct Scene_Guard {
        char cwd[4096] = "";
        std::string base;
        bool detailed = DetailledTexturesEnable;
        explicit Scene_Guard(const std::string &folder)
        {
            char *path = nullptr, *unused = nullptr;
            Get_Path_And_Filename(path, unused);
            base = path ? path : "";
            if (!getcwd(cwd, sizeof cwd) || chdir(folder.c_str()) != 0)
                ADD_FAILURE() << "cannot work in " << folder;
            Set_Path("");
            DetailledTexturesEnable = true;
        }
        ~Scene_Guard()
        {
            delete Mesh_Cache;
            Mesh_Cache = nullptr;
            Set_Path(base.c_str());
            DetailledTexturesEnable = detailed;
            EXPECT_EQ(chdir(cwd), 0);
        }
    } guard(dir.path());
    Mesh_Cache = new Mesh_Cache_Class;
    Entity_Definition d = Sample();
    d.geometry = "warden.m";
    d.detail_map = "grain.bmp";
    d.damage_map = "scorch.bmp";
    d.parts = {{"legs", 2, 30}, {"torso", 1, 20}};

    std::vector<uint8_t> record;
    ASSERT_TRUE(Write_Entity_Record(d, &record, nullptr));
    for (Entity_Class *e : {From_Text(Write_Entity_Text(d)), From_Record(record)}) {
        Hierarchy_Object_Class *legs = e->FindBodyPart("legs"), *torso = e->FindBodyPart("torso");
        ASSERT_NE(legs, nullptr);
        ASSERT_NE(torso, nullptr);
        EXPECT_EQ(legs->GetDamageMask(), 30);
        EXPECT_EQ(torso->GetDamageMask(), 20);
        for (Hierarchy_Object_Class *part : {legs, torso}) {
            ASSERT_NE(part->GetDamageMaterial(), nullptr);
            EXPECT_STREQ(part->GetDamageMaterial()->Texture_Name, "scorch.bmp");
        }
        EXPECT_EQ(e->FindBodyPart("cockpit")->GetDamageMaterial(), nullptr) << "not in the hierarchy";
        // The model has no texture coordinates for a detail layer: the
        // parts keep none, and the layer is given back.
        EXPECT_EQ(legs->Render_Flags & RENDER_FLAG_DETAIL, 0u);
    }

    // Without detailed textures no texture is made.
    DetailledTexturesEnable = false;
    Entity_Class *plain = From_Text(Write_Entity_Text(d));
    DetailledTexturesEnable = true;
    EXPECT_EQ(plain->FindBodyPart("legs")->GetDamageMaterial(), nullptr);
    EXPECT_EQ(plain->FindBodyPart("legs")->GetDamageMask(), 30);

    // The units go before the models they use.
    for (Entity_Class *e : made)
        e->Release();
    made.clear();
}

namespace {

// A textured box with texture coordinates: the part "hull" under the
// model's root frame.
const char HULL_X[] = R"(xof 0302txt 0032
Header {
 1;
 0;
 1;
}
Material Hull {
 1.000000;1.000000;1.000000;1.000000;;
 0.000000;
 0.000000;0.000000;0.000000;;
 0.000000;0.000000;0.000000;;
 TextureFilename {
  "hull.tga";
 }
}
Frame body {
 FrameTransformMatrix {
  1.0,0.0,0.0,0.0,
  0.0,1.0,0.0,0.0,
  0.0,0.0,1.0,0.0,
  0.0,0.0,0.0,1.0;;
 }
Frame hull {
 FrameTransformMatrix {
  1.0,0.0,0.0,0.0,
  0.0,1.0,0.0,0.0,
  0.0,0.0,1.0,0.0,
  0.0,0.0,0.0,1.0;;
 }
 Mesh hull_shape {
  8;
  -1.0;-1.0;-1.0;,
  1.0;-1.0;-1.0;,
  -1.0;1.0;-1.0;,
  1.0;1.0;-1.0;,
  -1.0;-1.0;1.0;,
  1.0;-1.0;1.0;,
  -1.0;1.0;1.0;,
  1.0;1.0;1.0;;
  6;
  4;0,4,6,2;,
  4;1,3,7,5;,
  4;0,1,5,4;,
  4;2,6,7,3;,
  4;0,2,3,1;,
  4;4,5,7,6;;
  MeshMaterialList {
   1;
   6;
   0,0,0,0,0,0;;
   { Hull }
  }
  MeshTextureCoords {
   8;
   0.0;0.0;,
   1.0;0.0;,
   0.0;1.0;,
   1.0;1.0;,
   0.0;0.0;,
   1.0;0.0;,
   0.0;1.0;,
   0.2;0.6;;
  }
 }
}
}
)";

}   // namespace

// A detail texture named before the damage hierarchy joins each textured
// part it names as a pass of its own: the part's first material draws it
// next, over a second set of texture coordinates five times as fine,
// wrapped; in both forms of the definition.
TEST_F(Entity_Definition_Test, ADetailTextureBecomesTheTexturedPartsSecondLayer)
{
    char cwd[4096] = "", *path = nullptr, *unused = nullptr;
    ASSERT_EQ(getcwd(cwd, sizeof cwd), cwd);
    Get_Path_And_Filename(path, unused);
    const std::string base = path ? path : "";
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    Set_Path("");
    const bool detailed = DetailledTexturesEnable;
    DetailledTexturesEnable = true;
    const std::vector<uint8_t> grey(4 * 4 * 3, 128);
    for (const char *name : {"hull.tga", "grain.tga"})
        ASSERT_TRUE(Write_Bytes(name, Build_TGA_Image(4, 4, 3, grey.data(), false)));
    dir.write("hull.x", HULL_X);
    Texture_Cache = new Texture_Cache_Class;
    Texture_Cache->SetCachePath("./");
    Mesh_Cache = new Mesh_Cache_Class;
    Mesh_Cache->SetCachePath("./");

    Entity_Definition d = Sample();
    d.geometry = "hull.x";
    d.detail_map = "grain.tga";
    d.parts = {{"hull", 1, 20}};
    std::vector<uint8_t> record;
    ASSERT_TRUE(Write_Entity_Record(d, &record, nullptr));
    for (Entity_Class *e : {From_Text(Write_Entity_Text(d)), From_Record(record)}) {
        Hierarchy_Object_Class *hull = e->FindBodyPart("hull");
        ASSERT_NE(hull, nullptr);
        SINGLE_MESH_GEOMETRY *mesh = hull->Get_BaseGeometry();
        ASSERT_NE(mesh, nullptr);
        ASSERT_NE(mesh->UV[0], nullptr);
        FACE_MATERIAL *grain = mesh->Face->Material->Next_Pass;
        ASSERT_NE(grain, nullptr) << "the detail layer is drawn after the part's own material";
        EXPECT_STREQ(grain->Texture_Name, "grain.tga");
        EXPECT_NE(grain->Pass_Texture, nullptr);
        EXPECT_EQ(grain->Pass_Texture, grain->Get_Texture());
        EXPECT_EQ(grain->UVIndex, 1);
        EXPECT_NE(grain->Pass_State & 0x8u, 0u) << "wrapped";
        EXPECT_NE(hull->Render_Flags & RENDER_FLAG_DETAIL, 0u);
        EXPECT_EQ(hull->Render_Flags & RENDER_PASSES_MASK, 1u << RENDER_PASSES_SHIFT);
        ASSERT_NE(mesh->UV[1], nullptr);
        for (int i = 0; i < mesh->UV_Count; ++i) {
            EXPECT_FLOAT_EQ(mesh->UV[1][i].u, 5.0f * mesh->UV[0][i].u) << i;
            EXPECT_FLOAT_EQ(mesh->UV[1][i].v, 5.0f * mesh->UV[0][i].v) << i;
        }
    }

    for (Entity_Class *e : made)
        e->Release();
    made.clear();
    delete Mesh_Cache;
    Mesh_Cache = nullptr;
    delete Texture_Cache;
    Texture_Cache = nullptr;
    DetailledTexturesEnable = detailed;
    Set_Path(base.c_str());
    EXPECT_EQ(chdir(cwd), 0);
}

// A record comes with its size: read without one, nothing is read.
TEST_F(Entity_Definition_Test, ARecordIsReadOnlyWithinItsSize)
{
    std::vector<uint8_t> record;
    ASSERT_TRUE(Write_Entity_Record(Sample(), &record, nullptr));
    char *bytes = reinterpret_cast<char *>(record.data());
    {
        Log_Capture log;
        Entity_Class *unbound = new Entity_Class(false);
        made.push_back(unbound);
        unbound->Initialize(const_cast<char *>("unit"), nullptr, nullptr);
        EXPECT_FALSE(unbound->Load(bytes, buffers.list));
        EXPECT_EQ(unbound->GetSensors(), Entity_Class(false).GetSensors()) << "nothing applied";
        EXPECT_TRUE(log.Contains("without its size"));
    }
    {
        Entity_Definition_Bound bound(bytes, static_cast<int>(record.size()));
        Entity_Class *unit = new Entity_Class(false);
        made.push_back(unit);
        unit->Initialize(const_cast<char *>("unit"), nullptr, nullptr);
        EXPECT_TRUE(unit->Load(bytes, buffers.list));
        EXPECT_EQ(unit->GetSensors(), 4);
    }
    // A record whose first block claims a megabyte is held to its size.
    std::vector<uint8_t> claims = record;
    const uint32_t megabyte = 1u << 20;
    memcpy(&claims[8 + 4 + 4], &megabyte, 4);   // the Detection block's size word, after its token and CRC
    claims.shrink_to_fit();
    Entity_Definition_Bound bound(reinterpret_cast<char *>(claims.data()), static_cast<int>(claims.size()));
    Entity_Class *unit = new Entity_Class(false);
    made.push_back(unit);
    unit->Initialize(const_cast<char *>("unit"), nullptr, nullptr);
    EXPECT_FALSE(unit->Load(reinterpret_cast<char *>(claims.data()), buffers.list));
}

// Figures scaled by the readers (armour and damages times ten, speeds times
// six, fire control plus five): one no unit can hold is not applied, in
// the text file, the record, the gear variant and the save record.
TEST_F(Entity_Definition_Test, FiguresNoUnitCanHoldAreNotApplied)
{
    struct Case {
        const char *what;
        void (*damage)(Entity_Definition &, int);
        int (*figure)(Entity_Class *);
    };
    const Case cases[] = {
        {"armor", [](Entity_Definition &d, int v) { d.armor = v; }, [](Entity_Class *e) { return e->GetArmor(); }},
        {"damages", [](Entity_Definition &d, int v) { d.damages = v; },
         [](Entity_Class *e) { return e->GetMaxLifePoints(); }},
        {"fire control", [](Entity_Definition &d, int v) { d.fire_control = v; },
         [](Entity_Class *e) { return e->GetFireControl(); }},
        {"movement1", [](Entity_Definition &d, int v) { d.movement1 = v; },
         [](Entity_Class *e) { return e->GetMovement1(); }},
    };
    Entity_Class *fresh = new Entity_Class(false);
    made.push_back(fresh);
    for (const Case &c : cases) {
        for (int extreme : {INT_MAX, INT_MIN, 1000001, 300000000}) {
            if (extreme < 0 && strcmp(c.what, "damages") == 0)
                continue;   // the writers leave out a negative Damages
            Entity_Definition d = Sample();
            d.weapons.clear();
            c.damage(d, extreme);
            std::vector<uint8_t> record;
            ASSERT_TRUE(Write_Entity_Record(d, &record, nullptr));
            Log_Capture log;
            for (Entity_Class *e : {From_Text(Write_Entity_Text(d)), From_Record(record)}) {
                EXPECT_EQ(c.figure(e), c.figure(fresh)) << c.what << " " << extreme << ": the default stays";
                EXPECT_EQ(e->GetSensors(), 4) << "the other figures are taken";
            }
            EXPECT_TRUE(log.Contains("out of range")) << c.what << " " << extreme;
        }
    }

    // A variant holding one is refused whole, from the hand-over and from
    // a save record.
    for (int extreme : {INT_MAX, INT_MIN, 1000001}) {
        dt_GearVariant v;
        memset(&v, 0, sizeof v);
        v.armor = 3;
        v.movement1 = 4;
        Entity_Class *e = new Entity_Class(static_cast<char *>(nullptr), false);
        made.push_back(e);
        ASSERT_TRUE(e->Load(&v, buffers.list));
        char block[2048];
        dt_GearVariant saved;
        memset(&saved, 0, sizeof saved);
        const int written = e->SaveGame(&saved, block);
        for (int32_t dt_GearVariant::*field : {&dt_GearVariant::armor, &dt_GearVariant::movement1, &dt_GearVariant::size,
                                               &dt_GearVariant::maneuver, &dt_GearVariant::movement2}) {
            dt_GearVariant damaged = v;
            damaged.*field = extreme;
            EXPECT_FALSE(e->Load(&damaged, buffers.list)) << extreme;
            EXPECT_EQ(e->GetArmor(), 30) << "the unit is unchanged";
            EXPECT_EQ(e->GetMovement1(), 4);
        }
        // The save record's armour word: after the rack and the detection.
        std::vector<char> record(block, block + written);
        const size_t armourAt = 8 + 5 * 4 + 2 * 4;
        int32_t armour = 0;
        memcpy(&armour, &record[armourAt], 4);
        ASSERT_EQ(armour, 3);
        memcpy(&record[armourAt], &extreme, 4);
        dt_GearVariant read;
        memset(&read, 0, sizeof read);
        EXPECT_EQ(e->LoadGame(record.data(), written, buffers.list, &read), -1) << extreme;
        EXPECT_EQ(e->GetArmor(), 30);
    }
}

// The mesh and animation caches hold names of at most 126 characters; a
// definition naming a longer one loads without it.
TEST_F(Entity_Definition_Test, NamesTheCachesCannotHoldAreRefused)
{
    Mesh_Cache = new Mesh_Cache_Class;
    const std::string longest(126, 'm'), tooLong(127, 'm');
    Entity_Definition d;
    d.geometry = tooLong;
    d.animations = tooLong;
    std::vector<uint8_t> record;
    ASSERT_TRUE(Write_Entity_Record(d, &record, nullptr));
    {
        Log_Capture log;
        for (Entity_Class *e : {From_Text(Write_Entity_Text(d)), From_Record(record)}) {
            EXPECT_EQ(e->Get_Geometry(), nullptr);
            EXPECT_EQ(e->GetAnimationManager(), nullptr);
        }
        EXPECT_TRUE(log.Contains("too long"));
    }
    d.geometry = longest;
    Log_Capture log;
    From_Text(Write_Entity_Text(d));
    EXPECT_NE(Mesh_Cache->Find_Item(longest.c_str()), nullptr) << "the longest name the cache holds is tried";
    for (Entity_Class *e : made)
        e->Release();
    made.clear();
    delete Mesh_Cache;
    Mesh_Cache = nullptr;
}

// A gear whose rack comes from its variant hangs the hand weapon from a
// joint of its own; a second variant takes the rack down and builds it
// again without leaving the first joint behind (the leak checker watches).
TEST_F(Entity_Definition_Test, AVariantAppliedAgainLeavesNoJointBehind)
{
    Entity_Class *unit = new Entity_Class(false);
    made.push_back(unit);
    unit->Initialize(const_cast<char *>("unit"), nullptr, nullptr);
    Hierarchy_Object_Class *part = new Hierarchy_Object_Class(unit, "HP1");
    unit->Set_Child(part);
    dt_GearVariant v;
    memset(&v, 0, sizeof v);
    v.nWeapons = 2;
    v.activeWeapon = 1;
    v.weapons[0] = {183, {}, 1, 1, 1, 164, 0};
    v.weapons[1] = {181, {}, 2, 1, 1, 164, 0};
    ASSERT_TRUE(unit->Load(&v, buffers.list));
    ASSERT_NE(unit->GetWeapon(0), nullptr);
    Hierarchy_Object_Class *joint = unit->GetWeapon(0)->mountPart;
    ASSERT_NE(joint, nullptr);
    EXPECT_STREQ(joint->Name, "join");
    ASSERT_TRUE(unit->Load(&v, buffers.list));
    ASSERT_NE(unit->GetWeapon(0), nullptr);
    EXPECT_STREQ(unit->GetWeapon(0)->mountPart->Name, "join");
}
