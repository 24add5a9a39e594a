/*
 * Checks how a world reads its binary gear and weapon lists and its numbered text lines. Lists are
 * built in memory with the tool library, written into the fixture's temporary folder and loaded by
 * the world from there. Units and weapons are then built from the loaded records, and the unit
 * loads take the weapon table too, so both lists must be in before them. Altered lists show which
 * damage makes a load fail. The last test uses the lists the build produced and holds them against
 * the catalogue and the chassis definition files.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "cockpit/instruments.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/world.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_folders.h"
#include "tools/lib/catalogue.h"
#include "tools/lib/entity_record.h"
#include "tools/lib/master_lists.h"
#include "tools/lib/weapon_definition.h"

namespace {

// A world without drivers, run in a temporary folder (the master lists
// are opened from the current folder).
class Master_List_Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        world = new CWorld("masters", nullptr, nullptr);
    }
    void TearDown() override
    {
        // The world goes while the temporary folder is still current. The way back to the saved
        // folder comes before `dir` is destroyed, since members outlive TearDown.
        delete world;
        ASSERT_EQ(chdir(saved), 0);
    }
    // Mode "wb" empties an existing file, so a second call with the same name replaces the list a
    // test wrote before. A failed assertion here returns from this helper only; the calling test
    // runs on.
    void Write(const std::string &name, const Bytes &bytes)
    {
        FILE *f = fopen(name.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
    // A list of two identical gear records, preceded by two three-byte entries of the list's other
    // section. The filler makes the reader step over that section to reach the gears.
    Bytes Gear_List()
    {
        Entity_Definition d;
        d.has_stats = true;
        d.sensors = 5;
        d.armor = 3;
        d.damages = 40;
        d.weapons = {{"HP1", "LaserCanon", "", 1}};
        Bytes record;
        // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void and
        // this one returns the bytes.
        EXPECT_TRUE(Write_Entity_Record(d, &record, nullptr));
        Bytes other = {1, 2, 3};
        return Master_List_Envelope(Gear_Master_List({other, other}, {record, record}));
    }

    char saved[4096];
    Temp_Dir dir;
    // Stays null if SetUp stops at a failed assertion. TearDown still runs then, and deleting null
    // does nothing.
    CWorld *world = nullptr;
};

} // namespace

namespace {

// A weapon definition record with its model and range.
Bytes Weapon_Record(const std::string &model, float range)
{
    Weapon_Definition d;
    d.geometry = model;
    d.max_range = range;
    Bytes record;
    std::string error;
    EXPECT_TRUE(Write_Weapon_Record(d, &record, &error)) << error;
    return record;
}

} // namespace

TEST_F(Master_List_Test, GearListBuildsUnitsWithTheWeaponTable)
{
    Write("mstrgear.bin", Gear_List());
    Write("mstrwpns.bin", Master_List_Envelope(Weapon_Master_List(
                              {Weapon_Record("wlc", 500), Weapon_Record("wlcv", 600)})));
    ASSERT_TRUE(world->LoadGearMasterList());
    ASSERT_TRUE(world->LoadWeaponMasterList());
    ASSERT_EQ(world->GetGearCount(), 2);
    ASSERT_EQ(world->GetWeaponCount(), 2);
    EXPECT_EQ(world->GetWeaponMasterTable()[2], nullptr) << "the weapon table ends with a null entry";

    Entity_Class *unit = new Entity_Class(false);
    unit->Initialize(const_cast<char *>("gear"), nullptr, nullptr);
    // Entry 1 is the second gear, so its offset has to be right as well as the first one's.
    EXPECT_TRUE(unit->Load(world->GetGearDefinition(1), world->GetGearDefinitionSize(1), world->GetWeaponMasterTable()));
    EXPECT_EQ(unit->GetSensors(), 5);
    // The record's armor and damages come back times ten: 3 gives 30, and 40 gives 400 life
    // points. Sensors stay at 5.
    EXPECT_EQ(unit->GetArmor(), 30);
    EXPECT_EQ(unit->GetLifePoints(), 400);
    ASSERT_EQ(unit->GetWeaponAmount(), 1);
    EXPECT_EQ(unit->GetWeapon(0)->definitionNumber, 2);
    // The unit has to be released before the check below, which expects the global weapon list to
    // be empty once its weapons are gone.
    unit->Release();
    EXPECT_EQ(Global_Full_Weapon_List->Begin(), nullptr) << "the unit's weapons left the world's list";
}

TEST_F(Master_List_Test, WeaponOffsetsCountFromTheLengthField)
{
    Bytes list = Master_List_Envelope(Weapon_Master_List({Weapon_Record("w", 2)}));
    // The low two bytes of the first offset, low byte first. The content starts at byte 8 of the
    // file with a four-byte count, so the offset table starts at byte 12. With one weapon the
    // record begins at byte 16, and counted from the length field at byte 4 that is 12.
    uint32_t first = list[12] | list[13] << 8;
    EXPECT_EQ(first, 4u + 4u * 1 + 4u) << "the first byte after the offset table";
    Write("mstrwpns.bin", list);
    ASSERT_TRUE(world->LoadWeaponMasterList());
    uint32_t token;
    memcpy(&token, world->GetWeaponMasterTable()[0], 4);
    EXPECT_EQ(token, 109u) << "a record opens with its header block";
}

TEST_F(Master_List_Test, ChecksumLeavesTheLastFourBytesOut)
{
    Bytes good = Gear_List();
    Bytes tail = good;
    // Flips every bit of the last byte, so the stored value surely differs from the good one.
    tail.back() ^= 0xFF;
    Write("mstrgear.bin", tail);
    EXPECT_TRUE(world->LoadGearMasterList()) << "the last four bytes are not covered";
    Bytes body = good;
    body[20] ^= 0xFF;
    Write("mstrgear.bin", body);
    EXPECT_FALSE(world->LoadGearMasterList());
    // The earlier load had succeeded on this same world, so a refused list must also leave none of
    // the previous gears behind.
    EXPECT_EQ(world->GetGearCount(), 0);
}

TEST_F(Master_List_Test, MissingTruncatedAndOverlongListsAreRefused)
{
    EXPECT_FALSE(world->LoadGearMasterList()) << "no file";
    Bytes good = Gear_List();
    Write("mstrgear.bin", Bytes(good.begin(), good.begin() + 30));
    EXPECT_FALSE(world->LoadGearMasterList()) << "shorter than its length";

    // A gear count larger than the content, with a matching checksum.
    Bytes content = Gear_Master_List({}, {Bytes(8, 0)});
    // The first section is empty, so the gear count sits at byte 4 of the content. It now claims
    // 200 gears where one record of eight bytes follows.
    content[4] = 200;
    Write("mstrgear.bin", Master_List_Envelope(content));
    EXPECT_FALSE(world->LoadGearMasterList());

    Bytes weapons = Weapon_Master_List({Weapon_Record("w", 2)});
    // Changed before the envelope is put on, so the checksum matches and the refusal has to come
    // from the offset check. The low byte of the only offset goes from 12 to 240.
    weapons[4] = 0xF0;   // an offset past the end
    Write("mstrwpns.bin", Master_List_Envelope(weapons));
    EXPECT_FALSE(world->LoadWeaponMasterList());
}

TEST_F(Master_List_Test, TextLinesAndHudStrings)
{
    Temp_Dir texts;
    // Numbers 1800 to 1927 fill slots 0 to 127, so 1805 lands in slot 5, while 1799 and 1928 lie
    // just outside either end. Trailing spaces are dropped. A slot without a line reads "T" and
    // its index, as slot 1 does here.
    std::string ids = texts.write("targetid.txt", "1805:Bridge   \n1799:Before\n1928:After\n1800: Dam\n"
                                                  "x: no number\n-3:negative\n");
    world->LoadIDText(const_cast<char *>(ids.c_str()));
    EXPECT_TRUE(hud_text_initialized);
    EXPECT_STREQ(UserHudStrings[5], "Bridge");
    EXPECT_STREQ(UserHudStrings[0], " Dam") << "leading spaces kept";
    EXPECT_STREQ(UserHudStrings[127], "T127");
    EXPECT_STREQ(UserHudStrings[1], "T1");

    std::string user = texts.write("msgs.txt", "12:\n12: Hello\n13:Bridge   \n13:Again\n200:Too far\n");
    world->LoadUserText(const_cast<char *>(user.c_str()));
    EXPECT_STREQ(world->LookupText(12), " Hello");
    EXPECT_STREQ(world->LookupText(13), "Again") << "the later line replaces the earlier";
    world->LoadUserText(nullptr);
    world->LoadIDText(nullptr);
    EXPECT_STREQ(UserHudStrings[5], "Bridge") << "the texts stay while the world does";
}

namespace {

// Gives an empty string when the file can't be opened, so callers assert that the result isn't
// empty. Each block is appended by its length, which keeps zero bytes inside binary files.
std::string Read_Build_File(const std::string &name)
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

// What the build's master-list tool wrote from the catalogue, read back by
// the game: one gear record per chassis, in catalogue order, giving the
// same unit as that chassis's definition file, and one weapon record per
// weapon geometry file, in the catalogue's order of those files: a pilot's
// gear record names each weapon by that file's 1-based index, and the
// game builds the weapon from that entry (else the player's autocannon
// would be built from a blade's record, its rounds without a body).
TEST_F(Master_List_Test, TheCataloguesListsReadBackAsItsDefinitions)
{
    Catalogue catalogue;
    std::string error;
    ASSERT_TRUE(Load_Catalogue(std::string(MT7_SOURCE_DIR) + "/data/catalogue", &catalogue, &error)) << error;
    for (const char *name : {"mstrgear.bin", "mstrwpns.bin"}) {
        const std::string bytes = Read_Build_File(name);
        ASSERT_FALSE(bytes.empty()) << name;
        Write(name, Bytes(bytes.begin(), bytes.end()));
    }
    ASSERT_TRUE(world->LoadGearMasterList());
    ASSERT_TRUE(world->LoadWeaponMasterList());
    // Both counts are asserted before the loops, which use catalogue positions as indexes into the
    // loaded lists.
    ASSERT_EQ(world->GetWeaponCount(), static_cast<int>(catalogue.geometry_files.size()));
    ASSERT_EQ(world->GetGearCount(), static_cast<int>(catalogue.chassis.size()));
    for (const Cat_Weapon *w : catalogue.Weapons_In_File_Order())
        for (const Cat_Geometry &g : w->geometries) {
            SCOPED_TRACE(w->code + " drawn as " + g.file);
            // File indexes start at 1 and the table at 0, so index 1 reads entry 0. An index of 0
            // would read before the table.
            ASSERT_GE(g.file_index, 1);
            CWeapon *listed = new CWeapon(const_cast<char *>("listed"), nullptr,
                                          world->GetWeaponMasterTable()[g.file_index - 1], false);
            // The weapon's display name holds at most seven characters, so a longer catalogue name
            // is compared by its first seven.
            EXPECT_EQ(std::string(listed->GetDisplayName()), w->short_name.substr(0, 7));
            EXPECT_EQ(std::string(listed->GetBulletGeometry()), w->bullet_geometry);
            EXPECT_EQ(listed->GetMaxRange(), static_cast<float>(w->range));
            listed->Release();
        }

    for (int i = 0; i < world->GetGearCount(); ++i) {
        const Cat_Chassis &chassis = catalogue.chassis[static_cast<size_t>(i)];
        SCOPED_TRACE(chassis.name);
        Entity_Class *packed = new Entity_Class(false);
        packed->Initialize(const_cast<char *>("gear"), nullptr, nullptr);
        ASSERT_TRUE(packed->Load(world->GetGearDefinition(i), world->GetGearDefinitionSize(i),
                                 world->GetWeaponMasterTable()));
        const std::string text = Read_Build_File("objects/" + chassis.file);
        ASSERT_FALSE(text.empty());
        // The definition is copied into the current folder because the constructor below is given
        // the bare file name.
        Write(chassis.file, Bytes(text.begin(), text.end()));
        Entity_Class *written = new Entity_Class(const_cast<char *>(chassis.file.c_str()), false);
        EXPECT_EQ(packed->GetArmor(), written->GetArmor());
        EXPECT_EQ(packed->GetSensors(), written->GetSensors());
        EXPECT_EQ(packed->GetFireControl(), written->GetFireControl());
        EXPECT_EQ(packed->GetManoeuvrability(), written->GetManoeuvrability());
        EXPECT_EQ(packed->GetMovement1(), written->GetMovement1());
        EXPECT_EQ(packed->GetMaxLifePoints(), written->GetMaxLifePoints());
        EXPECT_EQ(packed->GetArmor(), chassis.stats.armor * 10) << "the catalogue's armour";
        // Fatal on a mismatch, since the loop below uses one index for both units' weapons.
        ASSERT_EQ(packed->GetWeaponAmount(), written->GetWeaponAmount());
        for (int k = 0; k < packed->GetWeaponAmount(); ++k) {
            ASSERT_NE(packed->GetWeapon(k), nullptr);
            ASSERT_NE(written->GetWeapon(k), nullptr);
            EXPECT_EQ(packed->GetWeapon(k)->weaponType, written->GetWeapon(k)->weaponType);
            EXPECT_EQ(packed->GetWeapon(k)->hardPoint, written->GetWeapon(k)->hardPoint);
            // The gear list numbers its weapons by the weapon master list.
            bool carried = false;
            // Only the first variant's mounts count as the chassis's weapons. A chassis without
            // variants gives an empty list, so a weapon on its packed unit would fail the check
            // below.
            for (const Cat_Mount &m : chassis.variants.empty() ? std::vector<Cat_Mount>() : chassis.variants[0].weapons)
                if (const Cat_Weapon *w = catalogue.Find_Weapon(m.code))
                    carried = carried || w->short_name.substr(0, 7) == packed->GetWeapon(k)->GetDisplayName();
            EXPECT_TRUE(carried) << packed->GetWeapon(k)->GetDisplayName();
        }
        packed->Release();
        written->Release();
    }
}
