// The gear and weapon inventories: their text and binary forms, lookups,
// changes and the player's variant-list files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "shell/data/mt7_gearinventory.h"
#include "shell/data/mt7_weaponinventory.h"
#include "tests/shell/gamedata_support.h"
#include "tests/support/temp_dir.h"
#include "tests/util/prj_test_support.h"

namespace {

// Four characters and the tag 'a' open the text form. Before a variant's file name, '~' marks it
// read-only and '^' marks it read-only and invisible. The third entry repeats the first chassis in
// other letter case and offers one new variant, "Second", and one already held, "standard", so a
// single text drives the update path and the duplicate path.
const char kGearText[] =
    "cccca\n\"counter.cnt\"\n"
    "* \"Warden\" \"warden\" gear sms_skate r_single grp_medium \"warden.tga\" 0X0113 ignored\n"
    "\"Notes of the Warden\"\n"
    "{\n\t+ \"Standard\"\t\"~v01a\"\n\t+ \"Drill\"\t\"^v01c\"\n\t+ \"Mine\"\t\"00000003\"\n}\n"
    "* \"Heron\" \"heron\" strider sms_none r_multi grp_heavy \"heron.tga\" 13\n{\n}\n"
    "* \"WARDEN\" \"warden\" gear sms_skate r_single grp_medium \"w.tga\" 0x0113\n"
    "{\n\t+ \"Second\"\t\"00000004\"\n\t+ \"standard\"\t\"dup\"\n}\n"
    "}\n";

class Gear_Inventory_Test : public ::testing::Test {
protected:
    // Declared before inv_, so it is built first and destroyed last. Tests that write the counter
    // or the variant lists need it to be alive while the inventory is.
    Game_Sandbox sandbox_{"mt7gearinv"};
    mt7_GearInventory inv_;
};

TEST_F(Gear_Inventory_Test, MasterText)
{
    // The repeated name in the third entry reports bad data but the rest
    // stands: it updates the first chassis.
    EXPECT_EQ(Read_From(inv_, kGearText), mt7_GearInventory::NO_DATA);
    // The counter file is only named by the text. Its value is a separate file in the preference
    // directory, which is why the count stays 0 here and comes back as 26 in
    // StoredFormsAndCounter.
    EXPECT_EQ(inv_.m_counterFileName, "counter.cnt");
    EXPECT_EQ(inv_.m_variantFilesCount, 0u);  // no counter file yet
    ASSERT_EQ(inv_.m_chassis.GetCount(), 2u);
    mt7_GearInventory::ChassisNode *warden = inv_.FindChassis("warden");
    ASSERT_NE(warden, nullptr);
    // The index is the place of the chassis in the list, counted from one. The repeated entry must
    // not move it, since VariantListPath builds the file name of the player's list from it.
    EXPECT_EQ(warden->index, 1);
    EXPECT_EQ(warden->hardPointMask, 0x0113);
    // The repeated entry rewrote the description: no notes stood there.
    EXPECT_EQ(warden->picture, "w.tga");
    EXPECT_EQ(warden->notes, "");
    // Standard, Drill and Mine come from the first entry and Second from the third. The third
    // entry's "standard" equals "Standard" when case is ignored, so it is refused and the count is
    // 4, not 5.
    EXPECT_EQ(warden->variants.GetCount(), 4u);
    mt7_GearInventory::VariantNode *drill = warden->variants.FindVariant("drill");
    ASSERT_NE(drill, nullptr);
    // The single mark '^' sets both flags, while '~' on Standard sets readOnly alone. The mark is
    // taken off the stored name, so "^v01c" is held as "v01c".
    EXPECT_TRUE(drill->invisible && drill->readOnly);
    EXPECT_EQ(drill->fileName, "v01c");
    EXPECT_TRUE(warden->variants.FindVariant("Standard")->readOnly);
    EXPECT_FALSE(warden->variants.FindVariant("Standard")->invisible);
    EXPECT_EQ(warden->variants.FindVariant("Standard")->fileName, "v01a");
    mt7_GearInventory::ChassisNode *heron = inv_.FindChassisByFileName("HERON");
    ASSERT_NE(heron, nullptr);
    EXPECT_EQ(heron->index, 2);
    // The mask is read as hexadecimal even without a prefix: "13" is 1 * 16 + 3 = 19.
    EXPECT_EQ(heron->hardPointMask, 19);
    EXPECT_EQ(heron->vehicleClass, mt7_VehicleClassDistinction::VC_STRIDER);
    // The Heron's entry states none of these four limits, so a change to what the reader or the
    // node supplies shows up here although the text stays the same.
    EXPECT_EQ(heron->maxWalkerMP, 10);
    EXPECT_EQ(heron->maxGroundMP, 20);
    EXPECT_EQ(heron->maxArmor, 21);
    EXPECT_EQ(heron->maxFireControl, 3);
    // The cast fixes the argument as a name. A null name finds nothing instead of being compared
    // with the entries.
    EXPECT_EQ(inv_.FindChassis(static_cast<const char *>(nullptr)), nullptr);
    // A known chassis is not enough: without a variant name the answer is false. The next check
    // matches both names in another letter case.
    EXPECT_TRUE(inv_.IsGearInInventory("Heron", nullptr) == false);
    EXPECT_TRUE(inv_.IsGearInInventory("WARDEN", "second"));
}

TEST_F(Gear_Inventory_Test, ChangesAndTheirResults)
{
    // The result is ignored on purpose: this text reports NO_DATA for its repeated variant name,
    // yet the entries stay loaded.
    Read_From(inv_, kGearText);
    // Variant names are compared without regard to case, so "MINE" collides with "Mine". Each
    // refusal has its own code, and a null chassis name gives NO_FILE, not the NO_CHASSIS of an
    // unknown one.
    EXPECT_EQ(inv_.AddGear("Warden", "MINE", "x", false, false), mt7_GearInventory::EXISTS);
    EXPECT_EQ(inv_.AddGear("Nobody", "A", "x", false, false), mt7_GearInventory::NO_CHASSIS);
    EXPECT_EQ(inv_.AddGear(nullptr, "A", "x", false, false), mt7_GearInventory::NO_FILE);
    // Standard carries the '~' mark, so removal is refused. Mine carries none and goes, again
    // matched in another letter case.
    EXPECT_EQ(inv_.RemoveGear("Warden", "Standard"), mt7_GearInventory::READ_ONLY);
    EXPECT_EQ(inv_.RemoveGear("Warden", "Nothing"), mt7_GearInventory::NOT_FOUND);
    EXPECT_EQ(inv_.RemoveGear("Warden", "mine"), mt7_GearInventory::OK);
    EXPECT_FALSE(inv_.IsGearInInventory("Warden", "Mine"));
    // The flag is looked at only once, after all the calls, so this shows that a change was
    // recorded but not which call recorded it.
    EXPECT_TRUE(inv_.m_changed);
}

TEST_F(Gear_Inventory_Test, StoredFormsAndCounter)
{
    Read_From(inv_, kGearText);
    // The repeated entry cleared the notes, so they are set again by hand. Without them the check
    // that the binary form keeps notes and the text form drops them would prove nothing.
    inv_.FindChassis("Warden")->notes = "Notes of the Warden";
    // Write stores this number in the counter file beside the inventory, and the fresh inventory
    // below gets its 26 from there, not from the text.
    inv_.m_variantFilesCount = 26;
    const std::string text = Stored_Form([&](FILE *f) { EXPECT_EQ(inv_.Write(f, true), 0); });
    EXPECT_EQ(text.substr(0, 6), "cccca\n");
    // The name is spelled as the repeated entry gave it, and the mask read as 0x0113 is written
    // with a capital X and four digits.
    EXPECT_NE(text.find("* \"WARDEN\" \"warden\" gear sms_skate r_single grp_medium \"w.tga\" 0X0113\n"),
              std::string::npos);
    // The writer rebuilds the '^' from the flags, since the loaded file name no longer holds it.
    // Losing it would make the variant removable after the next load.
    EXPECT_NE(text.find("\t+ \"Drill\"\t\"^v01c\"\n"), std::string::npos);
    EXPECT_EQ(Read_File(inv_.CounterPath()).size(), 4u);  // the counter went with it

    mt7_GearInventory fromText;
    // The result is 0 this time, unlike for the first text: the entries were merged on loading, so
    // the written text repeats no name.
    EXPECT_EQ(Read_From(fromText, text), 0);
    EXPECT_EQ(fromText.m_variantFilesCount, 26u);
    EXPECT_EQ(fromText.FindChassis("Warden")->notes, "");  // the text form holds no notes
    EXPECT_EQ(Stored_Form([&](FILE *f) { fromText.Write(f, true); }), text);

    const std::string binary = Stored_Form([&](FILE *f) { EXPECT_EQ(inv_.Write(f, false), 0); });
    // The tag follows the four leading bytes: 'b' for binary where the text form has 'a'.
    EXPECT_EQ(binary[4], 'b');
    mt7_GearInventory fromBinary;
    EXPECT_EQ(Read_From(fromBinary, binary), 0);
    EXPECT_EQ(fromBinary.FindChassis("Warden")->notes, "Notes of the Warden");
    EXPECT_TRUE(fromBinary.FindChassis("Warden")->variants.FindVariant("Drill")->invisible);
    EXPECT_EQ(Stored_Form([&](FILE *f) { fromBinary.Write(f, false); }), binary);
    // The body must end exactly where the data does. One byte too many and three bytes too few
    // both give NO_DATA.
    mt7_GearInventory leftOver;
    EXPECT_EQ(Read_From(leftOver, binary + "?"), mt7_GearInventory::NO_DATA);
    mt7_GearInventory shortBody;
    EXPECT_EQ(Read_From(shortBody, binary.substr(0, binary.size() - 3)), mt7_GearInventory::NO_DATA);
}

TEST_F(Gear_Inventory_Test, VariantListsHoldOnlyThePlayersOwn)
{
    Read_From(inv_, kGearText);
    mt7_GearInventory::ChassisNode *warden = inv_.FindChassis("Warden");
    // Both forms go to the same path, so the second pass replaces the first one's file. The reader
    // is not told which form it gets and must find out from the data.
    for (bool text : {true, false}) {
        ASSERT_EQ(inv_.WriteVariantList(warden, text), 0);
        const std::string stored = Read_File(inv_.VariantListPath(warden));
        // These are the file names of Standard and Drill, the read-only variants. If they were
        // stored in the player's list, the next load would offer them a second time.
        EXPECT_EQ(stored.find("v01a"), std::string::npos);
        EXPECT_EQ(stored.find("v01c"), std::string::npos);
        // A node outside the inventory starts with no variants, so whatever it holds afterwards
        // came from the file.
        mt7_GearInventory::ChassisNode fresh;
        std::vector<char> buffer = Buffer_Of(stored);
        EXPECT_EQ(inv_.ReadVariantList(&fresh, buffer.data(), static_cast<unsigned int>(buffer.size()), false), 0);
        // Of the chassis's four variants two are read-only, which leaves Mine and Second in their
        // old order.
        ASSERT_EQ(fresh.variants.GetCount(), 2u) << text;
        EXPECT_EQ(fresh.variants.GetHead()->element.name, "Mine");
        EXPECT_EQ(fresh.variants.GetHead()->element.fileName, "00000003");
        EXPECT_FALSE(fresh.variants.GetHead()->element.readOnly);
    }
    // The index 1 padded to eight digits makes the name. The extension is ".txt" for the binary
    // form too, which the last pass wrote.
    EXPECT_EQ(inv_.VariantListPath(warden), std::string(vesk_getprefpath()) + "//00000001.txt");
    EXPECT_EQ(inv_.WriteVariantList(nullptr, false), mt7_GearInventory::NO_FILE);
    EXPECT_EQ(inv_.ReadVariantList(warden, nullptr, 0, false), mt7_GearInventory::NO_DATA);
}

// ---------------------------------------------------------------------------

const char kWeaponText[] =
    "cccca0X0000000A\n3 \"wmac\" \"wlrp\" \"whg\"\n"
    "* projectile \"Guns\"\n{\n"
    "+ LightAutoCanon sub_projectile MAC \"Medium Gun\" \"MG\" \"desc\" 2 \"900\" \"12\" \"40\"{\n"
    "\tgear \"~wmac\" 0X0006\n\tstrider \"wother\" 0X0003\n\t}\n\t\"fourth\"\n"
    "+ Grenade missile HG \"Grenades\" \"HG\" \"\" 1 \"1\" \"2\" \"4\"ammoless {\n\tgear \"whg\" 0X0100\n\t}\n\t\"\"\n"
    "+ LightAutoCanon sub_projectile MAC \"Again\" \"\" \"\" 0 \"0\" \"0\" \"0\"{\n\t}\n\t\"x\"\n"
    "}\n"
    "* missile \"Rockets\"\n{\n"
    "+ MissileLauncher sub_rockets LRP16 \"Rockets\" \"LRP\" \"\" 1 \"7\" \"8\" \"16\"{\n"
    "\tgear \"wlrp\" 0X0010\n\t}\n\t\"\"\n}\n";

TEST(WeaponInventory, TextFormAndLookups)
{
    mt7_WeaponInventory inv;
    ASSERT_EQ(Read_From(inv, kWeaponText), 0);
    // The count is the hexadecimal number right after the tag, 0X0000000A = 10. It is separate
    // from the three file names listed after it and need not match their number.
    EXPECT_EQ(inv.GetWeaponFilesCount(), 10u);
    ASSERT_EQ(inv.m_weaponFiles.size(), 3u);
    mt7_WeaponInventory::WeaponClassNode *guns = inv.FindWeaponClass("Guns");
    ASSERT_NE(guns, nullptr);
    // The class is reachable by its label and by its kind, and both must give the same node.
    EXPECT_EQ(guns, inv.FindWeaponClass(mt7_WeaponInventory::WC_PROJECTILE));
    EXPECT_EQ(guns->m_weapons.GetCount(), 2u);  // the repeated code is dropped
    mt7_WeaponInventory::WeaponNode *mac = guns->m_weapons.FindWeapon("MG");
    ASSERT_NE(mac, nullptr);
    EXPECT_EQ(mac->m_name, "Medium Gun");
    // The last quoted field before the brace, "40", is stored as a number.
    EXPECT_EQ(mac->m_value3, 40);
    EXPECT_EQ(mac->m_fourthString, "fourth");
    // The '~' before wmac becomes readOnly and is not part of the name searched for.
    EXPECT_EQ(mac->m_geometries.FindByFileName("wmac")->readOnly, 1);
    // File indexes count from one in the list at the top: wmac stands first and gets 1. wother is
    // not listed, so it gets -1 but keeps its name in memory.
    EXPECT_EQ(mac->m_geometries.FindByFileName("wmac")->fileIndex, 1);
    EXPECT_EQ(mac->m_geometries.FindByFileName("wother")->fileIndex, -1);
    // A geometry fits when its mask shares a bit with the one asked for: 0x0006 & 0x0004 is not
    // zero, while wother's 0x0003 & 0x0004 is. So the strider search after it, class 3, finds
    // nothing.
    EXPECT_EQ(mac->m_geometries.FindByHardPointMasking(0x0004)->fileName, "wmac");
    EXPECT_EQ(mac->m_geometries.FindByVehicleClassAndHardPointMasking(3, 0x0004), nullptr);
    mt7_WeaponInventory::WeaponNode *hg = inv.FindWeapon(mt7_WeaponTable::CodeOf("HG"));
    ASSERT_NE(hg, nullptr);
    // The entry's second word, "missile", is no subclass the reader knows. The subclass becomes -1
    // and the weapon is kept.
    EXPECT_EQ(hg->m_subClass, -1);
    EXPECT_EQ(hg->m_ammoless, 1);
    // The lookup by code searches across the classes: this weapon stands under "Rockets", not
    // under "Guns".
    EXPECT_EQ(inv.FindWeapon(mt7_WeaponTable::CodeOf("LRP16"))->m_kind, 180);
    EXPECT_EQ(inv.FindWeapon(mt7_WeaponTable::CodeOf("ATM")), nullptr);

    // The text form it writes reads back to the same text.
    const std::string text = Stored_Form([&](FILE *f) { EXPECT_EQ(inv.Write(f, true), 0); });
    mt7_WeaponInventory back;
    ASSERT_EQ(Read_From(back, text), 0);
    EXPECT_EQ(Stored_Form([&](FILE *f) { back.Write(f, true); }), text);

    const std::string binary = Stored_Form([&](FILE *f) { EXPECT_EQ(inv.Write(f, false), 0); });
    mt7_WeaponInventory fromBinary;
    ASSERT_EQ(Read_From(fromBinary, binary), 0);
    EXPECT_EQ(fromBinary.FindWeapon(mt7_WeaponTable::CodeOf("MAC"))->m_geometries.FindByVehicleClass(3)->fileName,
              "");  // its index named no file
    // The binary form refers to files by index, so wother's name is lost on the way. Its -1 is
    // written again unchanged, and the bytes still agree.
    EXPECT_EQ(Stored_Form([&](FILE *f) { fromBinary.Write(f, false); }), binary);
    mt7_WeaponInventory cut;
    // Two bytes cut from the end, or a tag that is neither 'a' nor 'b', make the whole read fail
    // with BAD_DATA.
    EXPECT_EQ(Read_From(cut, binary.substr(0, binary.size() - 2)), mt7_WeaponInventory::BAD_DATA);
    mt7_WeaponInventory tag;
    EXPECT_EQ(Read_From(tag, "cccc?"), mt7_WeaponInventory::BAD_DATA);
}

TEST(WeaponInventory, MergeCounterAndSecondRead)
{
    mt7_WeaponInventory inv;
    Read_From(inv, kWeaponText);
    EXPECT_EQ(inv.m_changed, 0);
    // Source and target are the same object, so the merge must cope with walking the lists it may
    // add to. It adds nothing, as the count of 2 shows, yet the inventory counts as changed.
    EXPECT_EQ(inv.Merge(inv), 0);
    EXPECT_EQ(inv.m_changed, 1);
    EXPECT_EQ(inv.FindWeaponClass("Guns")->m_weapons.GetCount(), 2u);

    // A second text read keeps the first counter and marks the change.
    mt7_WeaponInventory twice;
    Read_From(twice, kWeaponText);
    std::string second = kWeaponText;
    // Offset 5 skips the four characters and the tag, and ten characters are exactly the old
    // counter. The second text thus differs only in its count, 255 instead of 10.
    second.replace(5, 10, "0X000000FF");
    EXPECT_EQ(Read_From(twice, second), 0);
    EXPECT_EQ(twice.GetWeaponFilesCount(), 10u);
    // The same three file names came twice and are held once.
    EXPECT_EQ(twice.m_weaponFiles.size(), 3u);
    EXPECT_EQ(twice.m_changed, 1);

    mt7_WeaponInventory fresh;
    // The call returns the count before raising it, so the first number handed out is 0 and the
    // counter stands at 2 after two calls.
    EXPECT_EQ(fresh.NextWeaponFilesCount(), 0u);
    EXPECT_EQ(fresh.NextWeaponFilesCount(), 1u);
    EXPECT_EQ(fresh.GetWeaponFilesCount(), 2u);
    fresh.Merge(inv);
    EXPECT_NE(fresh.FindWeapon(mt7_WeaponTable::CodeOf("LRP16")), nullptr);
    // Merging brings in the weapons but not the other inventory's counter, which stands at 10.
    EXPECT_EQ(fresh.GetWeaponFilesCount(), 2u);
}

TEST(WeaponInfo, RecordRoundTrip)
{
    mt7_WeaponInfo w;
    // A writable array, since Read is not given a constant buffer. The length passed leaves out
    // the closing zero byte.
    char text[] = "Header\n{\n\tWeapon_Name\t\"MediumGun\"\n\tBullet_Velocity 900.5\n\tBurst 3\n"
                  "\tScript_File mg.scr\n}\nGeometry_File { gear wmac }\nAlg 3\n";
    ASSERT_EQ(w.Read(text, sizeof text - 1), 0);
    EXPECT_EQ(w.m_weaponName, "MediumGun");
    EXPECT_FLOAT_EQ(w.m_bulletVelocity, 900.5f);
    EXPECT_EQ(w.m_burst, 3);
    EXPECT_EQ(w.m_scriptFile, "mg.scr");
    // The geometry block is kept as text instead of being taken apart, under the heading
    // "Geometry_Files" although the input says "Geometry_File".
    EXPECT_EQ(w.m_geometryBlock, "Geometry_Files { gear wmac }");
    const std::string stored = Stored_Form([&](FILE *f) { EXPECT_EQ(w.Write(f, true), 0); });
    mt7_WeaponInfo back;
    ASSERT_EQ(Read_From(back, stored), 0);
    EXPECT_EQ(Stored_Form([&](FILE *f) { back.Write(f, true); }), stored);
    // This record writes only its text form. Asking for the binary one gives NO_WRITER.
    EXPECT_EQ(w.Write(tmpfile(), false), mt7_WeaponInfo::NO_WRITER);
}

} // namespace
