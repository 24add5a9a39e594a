// Gear construction over the data our catalogue tool packs into the front
// end's project: every item loads; variants are selected, created, saved,
// listed and deleted with their files in a temporary preference directory;
// threat values and perk/flaw costs match values worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <sys/stat.h>

#include "common/core/output.h"
#include "shell/data/mt7_datafile.h"
#include "shell/data/mt7_gearconstruction.h"
#include "tests/shell/filling_disk.h"
#include "tests/shell/gamedata_support.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_folders.h"
#include "tests/util/prj_test_support.h"
#include "util/dp_crc32.h"
#include "util/syscache.h"
#include "util/vesk_paths.h"

namespace {

// True for folders as well as files. A stat that fails for another reason, such as a folder on the
// way that cannot be entered, also counts as not there.
bool Exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

class Gear_Construction_Test : public ::testing::Test {
protected:
    // Opening and closing are separate methods so that a test can call them in its body and act
    // out a restart of the shell over the same preference directory.
    void SetUp() override { Open(); }
    void TearDown() override { Close(); }

    // The assertions only leave this method. GoogleTest skips the test body when that happens in
    // SetUp, but a test that calls Open itself goes on, with gc_ still null.
    void Open()
    {
        project_ = std::string(MT7_BUILD_DATA_DIR) + "/mt7shell.prj";
        ASSERT_TRUE(Exists(project_)) << project_;
        // FirstCache takes a writable path, hence the address of the string's own characters. It
        // must succeed before any item is asked for, since source_ serves items from this cache.
        ASSERT_EQ(FirstCache(&project_[0], nullptr), 0);
        gc_ = new mt7_GearConstruction;
        gc_->SetItemSource(&source_);
    }
    // The construction object goes first, because it gets its items through the cache that is shut
    // down next. Setting the pointer to null keeps a second Close, from TearDown, from deleting it
    // again.
    void Close()
    {
        delete gc_;
        gc_ = nullptr;
        LastCache();
        FreeCacheGlobals();
    }
    // The double slash is the same one VariantListPath puts in its names, and the system treats it
    // as one.
    std::string Pref(const std::string &name) const { return std::string(vesk_getprefpath()) + "//" + name; }

    // A member of the fixture, not part of Open, so files written before a Close are still there
    // after the next Open.
    Game_Sandbox sandbox_{"mt7gearcons"};
    std::string project_;
    // The construction object is given this source's address. It is deleted in TearDown, before
    // the members go, so the pointer never outlives the source.
    mt7_CacheItemSource source_;
    mt7_GearConstruction *gc_ = nullptr;
};

TEST_F(Gear_Construction_Test, EveryItemLoadsFromTheProject)
{
    typedef mt7_GearConstruction G;
    EXPECT_EQ(gc_->LoadGearInventory("GRINVTRY"), G::OK);
    EXPECT_EQ(gc_->LoadGearInventoryEx(nullptr), G::NO_RESULT);  // no player lists yet
    EXPECT_EQ(gc_->LoadWeaponInventory("WPINVTRY"), G::OK);
    // NO_RESULT does not mean that nothing was loaded: entry 8 is found in this inventory further
    // down. The codes of this loader and the next cannot be used to tell success.
    EXPECT_EQ(gc_->LoadPFInventory("PFINVTRY"), G::NO_RESULT);
    EXPECT_EQ(gc_->LoadWeaponTable("WPNTABLE"), G::READ_FAILED);  // whatever the reading gave
    const char *tables[] = {"MAXMPTBL", "MNVRTABL", "ARMORTBL", "AMMLDTBL", "PERKSTBL", "TGTMLTBL", "MNVMLTBL",
                            "SNSRRTBL", "FCRATTBL", "HPDSCTBL", "HPTXTDSC", "FCDSCTBL", "SNDSCTBL"};
    for (const char *name : tables) {
        // GetFileBits takes writable names, so the constants are copied first. Every item that is
        // fetched is released again with the same name and type.
        std::string n(name), t("TXT");
        long length = 0;
        EXPECT_NE(source_.GetFileBits(&n[0], &t[0], &length), nullptr) << name;
        source_.ReleaseFileBits(&n[0], &t[0]);
    }
    // The return codes are left aside here. That each table was read is shown by the values picked
    // from it below.
    gc_->LoadMaximumSpeedTable("MAXMPTBL");
    gc_->LoadManeuverScoreTable("MNVRTABL");
    gc_->LoadArmorRatingTable("ARMORTBL");
    gc_->LoadAmmunitionLoadTable("AMMLDTBL");
    gc_->LoadPerksFlawsTable("PERKSTBL");
    gc_->LoadTargetingSystemMultiplierTable("TGTMLTBL");
    gc_->LoadManeuverMultiplierTable("MNVMLTBL");
    gc_->LoadSensorsRatingTable("SNSRRTBL");
    gc_->LoadFireControlRatingTable("FCRATTBL");
    gc_->LoadHPDescTable("HPDSCTBL");
    gc_->LoadHpTextDescTable("HPTXTDSC");
    gc_->LoadFireControlDescTable("FCDSCTBL");
    gc_->LoadSensorDescTable("SNDSCTBL");
    EXPECT_EQ(gc_->LoadArmorRatingTable(nullptr), G::NO_ITEM_NAME);
    // A failed load must leave the inventory that was loaded before, because the checks that
    // follow still count on its 21 chassis.
    EXPECT_EQ(gc_->LoadGearInventory("NOSUCHIT"), G::GEAR_INVENTORY_MISSING);

    // Each as the catalogue has it.
    EXPECT_EQ(gc_->gearInventory.m_chassis.GetCount(), 21u);  // 20 and the Hornet again (below)
    mt7_GearInventory::ChassisNode *warden = gc_->gearInventory.FindChassis("Warden");
    ASSERT_NE(warden, nullptr);
    EXPECT_EQ(warden->index, 1);
    EXPECT_EQ(warden->variants.GetCount(), 4u);
    EXPECT_TRUE(warden->variants.FindVariant("Warden Drill")->invisible);
    EXPECT_TRUE(warden->variants.FindVariant("Warden Gunnery")->invisible);
    EXPECT_EQ(gc_->gearInventory.FindChassis("Osprey")->vehicleClass, mt7_VehicleClassDistinction::VC_VTOL);
    EXPECT_NE(warden->notes.find("line gear"), std::string::npos);
    EXPECT_EQ(gc_->weaponInventory.m_weaponClasses.GetCount(), 4u);
    ASSERT_NE(gc_->weaponInventory.FindWeapon(mt7_WeaponTable::CodeOf("MAC")), nullptr);
    // Loads: one at first, two at most, of 40 rounds each.
    const mt7_WeaponInventory::WeaponNode *mac = gc_->weaponInventory.FindWeapon(mt7_WeaponTable::CodeOf("MAC"));
    EXPECT_EQ(mac->m_value1, 1);
    EXPECT_EQ(mac->m_value2, 2);
    EXPECT_EQ(mac->m_value3, 40);
    // The threat of a full load (0.1 a round).
    EXPECT_FLOAT_EQ(gc_->weaponTable[mt7_WeaponTable::CodeOf("MAC")].ammo_threat, 4.0f);
    ASSERT_NE(gc_->pfInventory.GetPF(8), nullptr);
    EXPECT_EQ(gc_->pfInventory.GetPF(8)->bits, 3);
    EXPECT_EQ(gc_->weaponTable[mt7_WeaponTable::CodeOf("HAC")].threat, 20);
    EXPECT_EQ(gc_->maximumSpeedTable.GetMaxMP(mt7_VehicleMovementSystem::MS_WALKER, 6), 10);
    EXPECT_EQ(gc_->maneuverScoreTable.m_range[0].lower, -3);
    EXPECT_EQ(gc_->armorRatingTable.m_maximum[mt7_VehicleClassDistinction::VC_STRIDER], 25);
    // One or two loads are meant, not rounds. The weapon inventory gives the rounds in a load, 40
    // for the MAC, so the two tables must be changed together.
    EXPECT_EQ(gc_->ammunitionLoadTable.GetMaxAmmunitionLoad(6, 3), 2);   // in full loads
    EXPECT_EQ(gc_->perksFlawsTable[10].cost, "R 2 *");
    EXPECT_FLOAT_EQ(gc_->targetingMultiplierTable[1], 1.15f);
    EXPECT_FLOAT_EQ(gc_->maneuverMultiplierTable[0], 1.0f);
    EXPECT_EQ(gc_->sensorsRatingTable.m_maximum, 3);
    EXPECT_EQ(gc_->fireControlRatingTable.m_minimum, -2);
    EXPECT_EQ(gc_->hardPointsDescTable.m_arcs[0].size(), 9u);
    EXPECT_STREQ(gc_->hpTextDesc.GetHpDesc(0, 172), "Grenade Belt");
    ASSERT_NE(gc_->fireControlDescTable.GetDesc(3), nullptr);
    EXPECT_EQ(gc_->fireControlDescTable.GetDesc(3)->texts[0], "Superior");
    // Descriptions are found by the rating itself, not by position, so a negative key such as -3
    // is valid.
    ASSERT_NE(gc_->sensorDescTable.GetDesc(-3), nullptr);
}

// A new pilot's default chassis is the inventory's third, the Hornet, a
// network chassis the registration offers too: it comes again at the end as
// a single-player one, so the registration and the campaign squad list it
// while the lobby's gear list, and its first gear, stay the network ones in
// catalogue order. The second entry moves no index and holds no variants;
// looked up by name or file, the Hornet is the first.
TEST_F(Gear_Construction_Test, TheDefaultChassisIsOfferedToANewPilotAndTheLobbyKeepsItsGear)
{
    ASSERT_EQ(gc_->LoadGearInventory("GRINVTRY"), mt7_GearConstruction::OK);
    // The names are gathered in list order, since the vectors are compared as they stand. Moving a
    // chassis in the catalogue breaks these checks even if nothing is lost.
    std::vector<std::string> single, multi, light;
    int at = 0;
    const mt7_GearInventory::ChassisNode *third = nullptr, *last = nullptr;
    for (auto *l = gc_->gearInventory.m_chassis.GetHead(); l; l = l->next, ++at) {
        const mt7_GearInventory::ChassisNode *c = l->element;
        if (c->r == 1)
            single.push_back(c->name);
        if (c->r == 2)
            multi.push_back(c->name);
        if (c->grp == 1)
            light.push_back(c->name);
        // Position 2 counts from zero, so this keeps the third node. The last node is kept at each
        // step and ends as the repeated Hornet.
        third = at == 2 ? c : third;
        last = c;
        // Every index, the last one included, equals the position counted from one. The indexes
        // name the files of the player's variant lists, so an entry put in the middle would make
        // old lists belong to other chassis.
        EXPECT_EQ(c->index, at + 1) << c->name;
    }
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->name, "Hornet");
    EXPECT_EQ(single, (std::vector<std::string>{"Warden", "Ranger", "Heron", "Drover", "Rhino", "Wavecrest", "Picket",
                                                "Veteran", "Hornet"}));
    EXPECT_EQ(multi, (std::vector<std::string>{"Hornet", "Bastion", "Goliath", "Longstride", "Kestrel", "Osprey"}));
    // The repeated Hornet must not share the first one's group, or the lobby's list would show it
    // twice.
    EXPECT_EQ(std::count(light.begin(), light.end(), "Hornet"), 1);
    EXPECT_EQ(gc_->gearInventory.FindChassis("Hornet"), third);
    EXPECT_EQ(gc_->gearInventory.FindChassisByFileName("hornet"), third);
    // The pair shares the file name and the notes but not the variants. As lookups return the
    // first Hornet, changes to its variants go to that one.
    EXPECT_EQ(last->fileName, third->fileName);
    EXPECT_EQ(last->variants.GetCount(), 0u);
    EXPECT_EQ(last->notes, third->notes);
}

// A zero-G arena launches only gear with zero-G movement, so the lobby's
// stock gear must hold some: the Osprey Gunship, whose thrusters cost it no
// threat. No other stock gear carries the perk.
TEST_F(Gear_Construction_Test, TheLobbysStockGearCanFightInZeroG)
{
    gc_->LoadAll();
    std::vector<std::string> zeroG;
    for (auto *l = gc_->gearInventory.m_chassis.GetHead(); l; l = l->next) {
        const mt7_GearInventory::ChassisNode *c = l->element;
        for (auto *v = c->variants.GetHead(); v; v = v->next) {
            const mt7_GearInventory::VariantNode &variant = v->element;
            // The null first argument says that no result code is wanted. Each stock variant is
            // really loaded, so this also fails when any one of them has no readable record.
            mt7_GearInfo *gear = gc_->SelectGearInfo(nullptr, c->name.c_str(), variant.name.c_str());
            ASSERT_NE(gear, nullptr) << variant.name;
            if (mt7_GearInfo::GetPFValue(&gear->perksFlaws, mt7_PerksFlawsInventory::ZERO_G_KEY) > 0)
                zeroG.push_back(c->r == 2 && !variant.invisible ? variant.name : "not offered: " + variant.name);
        }
    }
    EXPECT_EQ(zeroG, std::vector<std::string>{"Osprey Gunship"});
}

TEST_F(Gear_Construction_Test, SelectCreateSaveAndDeleteVariants)
{
    typedef mt7_GearConstruction G;
    gc_->LoadAll();
    G::ERRCODE code = G::NO_RESULT;
    mt7_GearInfo *stock = gc_->SelectGearInfo(&code, "Warden", "Warden Standard");
    ASSERT_NE(stock, nullptr);
    EXPECT_EQ(code, G::OK);
    // The file name is kept without its extension and without the '~' or '^' of the inventory
    // text.
    EXPECT_EQ(gc_->currentGearFile, "v01a");
    EXPECT_EQ(stock->weapons.amount, 3);
    EXPECT_FLOAT_EQ(stock->weapons.slots[0].ammo, 1.0f);   // one full load of the autocannon
    EXPECT_EQ(stock->stats.movement2, 8);
    // The same pointer shows that the record was not read again. Callers share it, so a change
    // made through one pointer is seen by all of them.
    EXPECT_EQ(gc_->SelectGearInfo(&code, "Warden", "Warden Standard"), stock);  // from the cache
    mt7_GearInfo *heron = gc_->SelectGearInfo(&code, "Heron", "Heron Hunter");
    ASSERT_NE(heron, nullptr);
    EXPECT_EQ(heron->stats.movement2, 0);
    EXPECT_EQ(gc_->SelectGearInfo(&code, "Warden", "Nothing"), nullptr);
    // An unknown variant and a null chassis name both return null and differ only in the code.
    EXPECT_EQ(code, G::VARIANT_NOT_FOUND);
    EXPECT_EQ(gc_->SelectGearInfo(&code, nullptr, "x"), nullptr);
    EXPECT_EQ(code, G::NO_CHASSIS_NAME);

    // The selection in between was the Heron, so the Warden is made current again. With null names
    // the save uses the current record, and permission to overwrite does not help against a
    // read-only variant.
    gc_->SelectGearInfo(&code, "Warden", "Warden Standard");
    EXPECT_EQ(gc_->SaveCurrentGearInfo(nullptr, nullptr, true), G::VARIANT_READ_ONLY);

    // A new variant of the player's, copied from the stock one.
    mt7_GearInfo *mine = gc_->NewGearInfo("Warden");
    *mine = *stock;
    // The changed armour tells this record from the stock one it was copied from, and is looked
    // for again after the restart.
    mine->stats.armor = 14;
    // The counter names the next file in eight hexadecimal digits: 26 is 0x1a, so the save must
    // make 0000001a.var and move the counter to 27.
    gc_->gearInventory.m_variantFilesCount = 26;
    EXPECT_EQ(gc_->SaveCurrentGearInfo("Warden", "My Warden", false), G::OK);
    EXPECT_TRUE(Exists(Pref("0000001a.var")));
    const std::string saved = Read_File(Pref("0000001a.var"));
    ASSERT_GT(saved.size(), 5u);
    EXPECT_EQ(saved[4], 'b');
    // A saved record starts with four checksum bytes in the machine's own order. The sum covers
    // everything after them, the tag 'b' included, so it has to be worked out once the rest is
    // known.
    uint32_t crc = 0;
    memcpy(&crc, saved.data(), 4);
    EXPECT_EQ(crc, dp_crc32(reinterpret_cast<const unsigned char *>(saved.data()) + 4,
                            static_cast<int>(saved.size() - 4)));
    EXPECT_EQ(gc_->gearInventory.m_variantFilesCount, 27u);
    EXPECT_TRUE(gc_->gearInventory.IsGearInInventory("Warden", "My Warden"));
    // The saved record itself went into the cache, so selecting it by its new name gives the same
    // pointer back, not a copy read from the file.
    EXPECT_EQ(gc_->SelectGearInfo(&code, "Warden", "My Warden"), mine);
    // Saving again under the same name needs the overwrite flag. With it the variant keeps its
    // file: a second one would have been 0000001b.var, from 27.
    EXPECT_EQ(gc_->SaveCurrentGearInfo(nullptr, nullptr, false), G::VARIANT_EXISTS);
    EXPECT_EQ(gc_->SaveCurrentGearInfo(nullptr, nullptr, true), G::OK);
    EXPECT_FALSE(Exists(Pref("0000001b.var")));

    // A disk that fills up part-way keeps the saved variant and the
    // chassis's list as they were, and the save says it failed.
    {
        const std::string before = Read_File(Pref("0000001a.var"));
        // Whether the list exists at this point is only noted, not demanded. The check afterwards
        // asks that the failed saves neither made nor removed it.
        const bool listed = Exists(Pref("00000001.txt"));
        Filling_Disk disk(7);
        mine->stats.armor = 3;
        EXPECT_NE(gc_->SaveCurrentGearInfo(nullptr, nullptr, true), G::OK);
        // The first failed save has used up the room, so it is set again for the list. Both
        // writers must meet a disk that fills up part-way.
        disk.Set_Room(7);
        EXPECT_EQ(gc_->SaveGearInventoryEx("Warden"), G::WRITE_FAILED);
        EXPECT_EQ(Read_File(Pref("0000001a.var")), before);
        EXPECT_EQ(Exists(Pref("00000001.txt")), listed);
        // The failed save left the record in memory with armour 3. Setting it back makes it agree
        // with the file again, as the same record stays in the cache.
        mine->stats.armor = 14;
    }

    // Named but never saved: found in the cache alone.
    mt7_GearInfo *draft = gc_->NewGearInfo("Ranger");
    // The draft has a name but no inventory entry and no file. The selection therefore has to
    // search the cached records too, and leaves the current file name empty.
    draft->variant = "Draft";
    EXPECT_EQ(gc_->SelectGearInfo(&code, "Ranger", "Draft"), draft);
    EXPECT_EQ(code, G::OK);
    EXPECT_EQ(gc_->currentGearFile, "");

    // Shut down as the shell does, start again: the variant is still there.
    EXPECT_EQ(gc_->SaveGearInventoryEx(nullptr), G::OK);
    // The counter is written apart from the lists. Without it the new start would not find 27 and
    // could hand out the name of an existing file again.
    gc_->gearInventory.WriteVariantFilesCount();
    // A null name saves the lists of all chassis, while a name that is not in the inventory is an
    // error.
    EXPECT_EQ(gc_->SaveGearInventoryEx("Nobody"), G::WRITE_FAILED);
    EXPECT_TRUE(Exists(Pref("00000001.txt")));
    // Deletes the construction object and the records it holds, so stock, mine, heron and draft
    // must not be used from here on. Only what is on disk reaches the new object.
    Close();
    Open();
    gc_->LoadAll();
    EXPECT_EQ(gc_->gearInventory.m_variantFilesCount, 27u);
    // LoadAll has to read the player's lists as well as the master inventory, or this variant
    // would be unknown although its file exists.
    mt7_GearInfo *again = gc_->SelectGearInfo(&code, "Warden", "My Warden");
    ASSERT_NE(again, nullptr) << code;
    EXPECT_EQ(gc_->currentGearFile, "0000001a");
    EXPECT_EQ(again->stats.armor, 14);
    EXPECT_EQ(again->weapons.amount, 3);
    EXPECT_EQ(mt7_GearInfo::GetPFValue(&again->perksFlaws, 1), 1);  // BackupComm

    // Delete it: the file, the list entry and the cached record go.
    EXPECT_EQ(gc_->DeleteCurrentGearInfo(), G::OK);
    // The deleted record was the current one, so the pointer must be cleared. The second delete
    // below then finds nothing current instead of working on freed memory.
    EXPECT_EQ(gc_->currentGear, nullptr);
    EXPECT_FALSE(Exists(Pref("0000001a.var")));
    EXPECT_FALSE(gc_->gearInventory.IsGearInInventory("Warden", "My Warden"));
    // The list file on disk is written anew as part of the delete. Otherwise the entry would
    // return at the next start without its file.
    EXPECT_EQ(Read_File(Pref("00000001.txt")).find("My Warden"), std::string::npos);
    EXPECT_EQ(gc_->DeleteCurrentGearInfo(), G::NO_CURRENT_VARIANT);
    gc_->SelectGearInfo(&code, "Warden", "Warden Standard");
    // The code is not OK, but it is no error from the file system either: the stock variant simply
    // stays, as the next check shows.
    EXPECT_EQ(gc_->DeleteCurrentGearInfo(), G::NO_RESULT);  // read-only: nothing changes
    EXPECT_TRUE(gc_->gearInventory.IsGearInInventory("Warden", "Warden Standard"));
}

TEST_F(Gear_Construction_Test, DeletingARecordSavedUnderAnotherChassisLeavesNoEntryBehind)
{
    typedef mt7_GearConstruction G;
    gc_->LoadAll();
    // Opened for one chassis, saved under another: the record stays in the
    // first chassis's cache entry.
    mt7_GearInfo *draft = gc_->NewGearInfo("Ranger");
    *draft = *gc_->SelectGearInfo(nullptr, "Warden", "Warden Standard");
    // Selecting the stock record to copy from made that one current, so the draft has to be put
    // back before the save.
    gc_->currentGear = draft;
    ASSERT_EQ(gc_->SaveCurrentGearInfo("Warden", "Moved", false), G::OK);
    // The record now says Warden but is cached under Ranger. A delete that looked only under the
    // record's own chassis would free it and leave the Ranger entry pointing at it.
    EXPECT_EQ(gc_->DeleteCurrentGearInfo(), G::OK);
    EXPECT_FALSE(gc_->gearInventory.IsGearInInventory("Warden", "Moved"));

    // Both entries are walked again; neither still holds the freed record.
    G::ERRCODE code = G::OK;
    // A search compares the name of every cached record, so a freed one left in the list would be
    // read here.
    EXPECT_EQ(gc_->SelectGearInfo(&code, "Ranger", "Moved"), nullptr);
    EXPECT_EQ(code, G::VARIANT_NOT_FOUND);
    EXPECT_EQ(gc_->SelectGearInfo(&code, "Warden", "Moved"), nullptr);
    // A direct look through all cache entries, since a lookup by name could miss a stale pointer.
    // The old address is only something to search for, as the record itself is gone.
    for (auto *c = gc_->chassisCache.GetHead(); c; c = c->next)
        EXPECT_EQ(c->element->list.Find(draft), nullptr) << c->element->name;
}

TEST_F(Gear_Construction_Test, SavedFilesFollowTheOutputTable)
{
    Output output;
    // Each row sends one file type to a folder below the preference directory. The folders are
    // written with a capital here and are found in lower case below.
    std::string rows = "VAR = Gears\nTXT = Lists\n";
    std::vector<char> buffer = Buffer_Of(rows);
    output.ParseOutputTable(buffer.data(), buffer.size());
    gc_->SetOutputTable(&output);
    gc_->LoadAll();
    // Saving does not create the folders, so they must exist first.
    mkdir((std::string(vesk_getprefpath()) + "/gears").c_str(), 0700);
    mkdir((std::string(vesk_getprefpath()) + "/lists").c_str(), 0700);
    mt7_GearConstruction::ERRCODE code;
    mt7_GearInfo *mine = gc_->NewGearInfo("Mite");
    *mine = *gc_->SelectGearInfo(&code, "Mite", "Mite Trooper");
    // A second new record is needed because the selection above changed the current one.
    // NewGearInfo makes its record current, and the copied values are then filled in through that
    // pointer.
    gc_->NewGearInfo("Mite");
    *gc_->currentGear = *mine;
    EXPECT_EQ(gc_->SaveCurrentGearInfo("Mite", "Light", false), mt7_GearConstruction::OK);
    // No counter was set in this sandbox, so the first variant takes number 0. The list below is
    // named after the chassis index, 4 for the Mite.
    EXPECT_TRUE(Exists(std::string(vesk_getprefpath()) + "/gears/00000000.var"));
    EXPECT_EQ(gc_->SaveGearInventoryEx("Mite"), mt7_GearConstruction::OK);
    EXPECT_TRUE(Exists(std::string(vesk_getprefpath()) + "/lists/00000004.txt"));
    // Without the folder the file cannot be made.
    Output missing;
    std::string other = "VAR = nowhere\n";
    buffer = Buffer_Of(other);
    missing.ParseOutputTable(buffer.data(), buffer.size());
    gc_->SetOutputTable(&missing);
    // The code for a file that cannot be created is the same as for an unknown variant, so the
    // caller cannot tell the two apart by it.
    EXPECT_EQ(gc_->SaveCurrentGearInfo("Mite", "Other", false), mt7_GearConstruction::VARIANT_NOT_FOUND);
}

// ---------------------------------------------------------------------------
// Threat values by hand, over tables given here.

class Map_Source : public mt7_ItemSource {
public:
    std::map<std::string, std::string> items;
    // Returns a pointer into the stored string, not a copy, so a reader that writes to the buffer
    // changes the item. The type is ignored, and for an unknown name the length is left as it was.
    char *GetFileBits(char *name, char *, long *length) override
    {
        auto it = items.find(name);
        if (it == items.end())
            return nullptr;
        *length = static_cast<long>(it->second.size());
        return &it->second[0];
    }
    // Nothing to give back: the map owns the bytes until the fixture goes.
    void ReleaseFileBits(char *, char *) override {}
};

class Threat_Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The entries named in the loop get formulas whose results are easy to follow by hand, and
        // all others cost 1. Names must match EntryName exactly, or the entry falls back to "1"
        // unnoticed.
        std::string costs;
        for (int i = 0; i < mt7_PerksFlawsTable::ENTRY_COUNT; ++i) {
            const std::string name = mt7_PerksFlawsTable::EntryName(i);
            const char *formula = name == "ECM" ? "R 2 *"
                                : name == "Weak_Facing" ? "R 0.1 * RndUp"
                                : name == "Manipulator_Arm" ? "R Size 0.25 * *"
                                : name == "Sniper_Systems" ? "WpnCount 1.5 * RndUp"
                                : name == "Battle_Arm" ? "R 1 +"
                                : name == "Reinforced_Armor" ? "R"
                                : "1";
            costs += name + " \"" + formula + "\"\n";
        }
        // LRP16 is in the weapon table but not in the weapon inventory, so its threat counts and
        // its rounds do not. Each multiplier row holds one value for every rating between its
        // bounds: six for -2 to 3, eight for -4 to 3.
        source_.items = {
            {"WPNTABLE", "cccca\nMAC \"Gun\" 14 0.1 3\nHG \"Grenades\" 3 0.5 1\nLRP16 \"Rockets\" 12 0.25 2\n\n"},
            {"WPINVTRY", "cccca0X0\n0\n* projectile \"Guns\"\n{\n"
                         "+ LightAutoCanon sub_projectile MAC \"Gun\" \"\" \"\" 0 \"0\" \"0\" \"40\"{\n\t}\n\t\"\"\n"
                         "+ Grenade sub_indirect HG \"Grenades\" \"\" \"\" 0 \"0\" \"0\" \"4\"{\n\t}\n\t\"\"\n}\n"},
            {"TGTMLTBL", "cccca\nlower -2\nupper 3\n{ 0.7, 0.85, 1.0, 1.15, 1.3, 1.45 }\n\n"},
            {"MNVMLTBL", "cccca\nlower -4\nupper 3\n{ 0.7, 0.8, 0.9, 0.95, 1.0, 1.1, 1.2, 1.3 }\n\n"},
            {"PERKSTBL", "cccca\n" + costs + "\n"},
        };
        gc_.SetItemSource(&source_);
        EXPECT_EQ(gc_.LoadWeaponTable("WPNTABLE"), mt7_GearConstruction::READ_FAILED);
        EXPECT_EQ(gc_.LoadWeaponInventory("WPINVTRY"), mt7_GearConstruction::OK);
        gc_.LoadTargetingSystemMultiplierTable("TGTMLTBL");
        gc_.LoadManeuverMultiplierTable("MNVMLTBL");
        gc_.LoadPerksFlawsTable("PERKSTBL");
    }

    // The count goes up with each call, so a slot must be filled only once. Slots may be left
    // empty in between: with 0, 2 and 4 filled the amount is 3, and the code must go by the used
    // marks.
    static void Mount(mt7_GearInfo &g, int slot, const char *code, float ammo)
    {
        g.weapons.slots[slot].used = 1;
        g.weapons.slots[slot].weaponCode = mt7_WeaponTable::CodeOf(code);
        g.weapons.slots[slot].ammo = ammo;
        ++g.weapons.amount;
    }
    // A perk or flaw is held in two places, its value under its key and the key in the list of
    // fitted ones. Both are set here, and each one fitted needs a place of its own.
    static void Fit(mt7_GearInfo &g, int place, int key, int value)
    {
        mt7_GearInfo::SetPFValue(&g.perksFlaws, key, value);
        g.perksFlaws.keys[place] = key;
    }

    // Declared before gc_, so it is destroyed after the object that holds its address.
    Map_Source source_;
    mt7_GearConstruction gc_;
};

TEST_F(Threat_Test, LineGearByHand)
{
    mt7_GearInfo g;
    g.stats = {1, 1, 15, 6, 0, 5, 8};  // sensors, fire control, armour, size, maneuver, movement
    Mount(g, 0, "MAC", 40);
    Mount(g, 2, "LRP16", 16);  // not in the weapon inventory: its rounds do not count
    Mount(g, 4, "HG", 4);
    Fit(g, 0, 8, 2);   // ECM 2: R 2 * = 4
    Fit(g, 1, 42, 1);  // WeakRear: armour 15, 1.5 RndUp = 2

    // The threats come from the weapon table alone, so LRP16 counts with its 12 here, unlike in
    // the ammunition sum.
    EXPECT_DOUBLE_EQ(gc_.CalculateWeaponThreat(&g, mt7_VehicleClassDistinction::VC_GEAR), 14 + 12 + 3);
    EXPECT_DOUBLE_EQ(gc_.CalculateTotalPunchRating(&g), 8.0);  // x = 6 - 2 = 4, 16 / 2
    // 40 rounds at 0.1 and 4 at 0.5 make 6. The rockets would add 16 * 0.25 = 4 if they were
    // counted.
    EXPECT_NEAR(gc_.CalculateTotalAmmo(&g), 40 * 0.1 + 4 * 0.5, 1e-6);
    // Perks add and flaws subtract: 4 for the ECM less 2 for the weak rear armour.
    EXPECT_NEAR(gc_.CalculateTotalPFCost(&g), 2.0, 1e-6);
    // The last of the stats, 8, enters as its cube, 512, which gives about 7.08. The one before
    // it, 5, enters as its square, 25.
    EXPECT_NEAR(gc_.CalculateTopSpeed(&g), 512 * 0.013824, 1e-9);
    EXPECT_DOUBLE_EQ(gc_.CalculateOtherSpeeds(&g), 25);

    long off = 0, def = 0, misc = 0;
    const long threat = gc_.CalculateTotalThreat(&g, mt7_VehicleClassDistinction::VC_GEAR, &off, &def, &misc);
    // Offence 1.15 x (29 + 8 + 6) = 49.45; defence 1.0 x (225 + 7.08 + 25)
    // = 257.08; other 103 + (1 + 1 + 2)^2 = 119; (49.45 + 257.08 + 119) / 3
    // = 141.84.
    EXPECT_EQ(off, 50);
    EXPECT_EQ(def, 258);
    EXPECT_EQ(misc, 119);
    // The total is worked out from the exact scores and rounded up once. From the rounded ones it
    // would be (50 + 258 + 119) / 3 = 142.33 and so 143.
    EXPECT_EQ(threat, 142);
    // Without a gear the answer is 0 and the outputs are not written, so off still holds 50.
    // Outputs that are not wanted may be null.
    EXPECT_EQ(gc_.CalculateTotalThreat(nullptr, mt7_VehicleClassDistinction::VC_GEAR, &off, nullptr, nullptr), 0);
    EXPECT_EQ(off, 50);
}

TEST_F(Threat_Test, PerksOfASniper)
{
    mt7_GearInfo g;
    g.stats = {0, 2, 10, 5, -4, 3, 7};
    // Of the three weapons mounted only this one counts for the sniper formula, which makes
    // WpnCount 1.
    Mount(g, 0, "MAC", 20);
    Mount(g, 1, "SDG", 0);  // neither this nor the grenades count for the sniper systems
    Mount(g, 2, "HG", 2);
    Fit(g, 0, 25, 1);  // SniperSystem: 1 weapon, 1.5 RndUp = 2
    Fit(g, 1, 16, 1);  // ManipulatorArm 1: 1 x 5 x 0.25 = 1.25
    Fit(g, 2, 13, 3);  // HostileProtec: always 2
    Fit(g, 3, 5, 2);   // BattleArm 2: (2 + 1), counted twice
    Fit(g, 4, 17, 1);  // ArmorFront 1: the formula gets R = 2
    // The five costs add up to 13.25, and the same sum enters the miscellaneous score below.
    EXPECT_NEAR(gc_.CalculateTotalPFCost(&g), 2 + 1.25 + 2 + 6 + 2, 1e-6);
    EXPECT_DOUBLE_EQ(gc_.CalculateTotalPunchRating(&g), 12.5);  // x = 5 + 2 - 2
    // The multiplier is stored as a float, so the value expected is 0.7f widened to double. A
    // plain 0.7 differs from it after the seventh digit and would fail.
    EXPECT_DOUBLE_EQ(gc_.CalculateManeuverMultiplier(&g), static_cast<double>(0.7f));
    EXPECT_TRUE(gc_.CalculateGroundOnlyMode(&g, mt7_VehicleClassDistinction::VC_WHEELED));
    long misc = 0;
    // The scores not under test are passed as null, and only the miscellaneous one is filled in.
    gc_.CalculateTotalThreat(&g, mt7_VehicleClassDistinction::VC_GEAR, nullptr, nullptr, &misc);
    EXPECT_EQ(misc, 307);  // 103 + (0 + 1 + 13.25)^2 = 306.06, rounded up
}

TEST(ThreatFormulas, Exported)
{
    // Rounding always goes up to the next whole number, whatever the name suggests: 2.01 becomes
    // 3, -2.5 becomes -2, and a whole number stays.
    EXPECT_EQ(RoundInt(2.0), 2);
    EXPECT_EQ(RoundInt(2.01), 3);
    EXPECT_EQ(RoundInt(-2.5), -2);
    // An offensive score below 1 counts as 1, so 0.2 gives (1 + 5 + 7) / 3. In the next check 0.5
    // as it stands would give 35.9 and round to 36, not 37.
    EXPECT_DOUBLE_EQ(TotalThreatValue(0.2, 5, 7), (1 + 5 + 7) / 3.0);
    EXPECT_EQ(RoundInt(TotalThreatValue(0.5, 3.2, 104)), 37);
    // The first four numbers add up to 103, and the sum of the others is squared, 1 here. With -3
    // that sum is -2 and counts as nothing: its square would have made 107.
    EXPECT_DOUBLE_EQ(MiscellaneousScore(1, 1, 1, 100, 0, 1, 0), 104);
    EXPECT_DOUBLE_EQ(MiscellaneousScore(1, 1, 1, 100, -3, 1, 0), 103);
    // The rating grows with the square: 5 * 5 / 4 = 6.25.
    EXPECT_DOUBLE_EQ(PunchRating(5), 6.25);
    // The long decimals are 0.6 and 1.8 as floats widened to double. If the constants became
    // doubles, these checks would fail.
    EXPECT_DOUBLE_EQ(WeaponsWithFFArcScore(1), 0.6000000238418579);
    EXPECT_DOUBLE_EQ(WeaponWithTArcScore(1), 1.7999999523162842);
    EXPECT_DOUBLE_EQ(DefensiveMultiplier(1, 1, 2, 3), 6);
    EXPECT_DOUBLE_EQ(OffensiveScore(2, OffensiveMultiplier(1, 2, 3)), 12);
}

} // namespace
