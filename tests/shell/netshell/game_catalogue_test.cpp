// The lobby's catalogue built from hand-made world files, briefings and a
// gear master list: type lists by flag, the zero-gravity briefing, missing
// and malformed files, gears taking the list's values in order, lookups.
#include "shell/netshell/game_catalogue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "tests/shell/netshell/catalogue_files.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_folders.h"

namespace {

// Each test fills a folder, enters it and only then builds ns_GameSpecs, which reads its files
// relative to the current directory. The lookups are static but need a living ns_GameSpecs object
// behind them.
struct Catalogue_Test : ::testing::Test {
    void Write_Fixtures(Catalogue_Folder &f)
    {
        f.Dir.write("mission/both.ann", World_File(0x1111, "Both Types", "both.txt", 0x05));
        f.Dir.write("mission/both.txt", "Two kinds of game.\n");
        f.Dir.write("mission/none.ann", World_File(0x2222, "No Lobby", "none.txt", 0x02));
        // The briefing is named in another letter case than the file written below, and it must
        // still be found.
        f.Dir.write("mission/orbit.ann", World_File(0x3333, "Orbit", "Orbit.TXT", 0x20));
        f.Dir.write("mission/orbit.txt", "<SPACE>\nNo air up here.\n");
        // No gone.txt is written, so this world is listed without a briefing.
        f.Dir.write("mission/lost.ann", World_File(0x4444, "Lost", "gone.txt", 0x18));
        f.Dir.write("mission/toolongname1.ann", World_File(0x5555, "Long", "both.txt", 0x04));
        // The explicit length of 12 keeps the embedded zero bytes, at which a plain literal would
        // end. The first bytes give the value 0x6666 that the test looks up later.
        f.Dir.write("mission/cut.ann", std::string("\x66\x66\0\0\0\0\0\0\xff\0\0\0", 12));
        f.Dir.write("mission/escape.ann", World_File(0x7777, "Escape", "../secret.txt", 0x01));
        f.Dir.write("secret.txt", "not a briefing");
        f.Dir.write("mstrgear.bin", Gear_List({0xA1, 0xB2, 0xC3}));
    }
};

TEST_F(Catalogue_Test, MissionsGoToTheListsOfTheirFlagsWithTheirBriefings)
{
    Catalogue_Folder folder;
    Write_Fixtures(folder);
    ASSERT_TRUE(folder.Enter());
    // Has to exist before the catalogue, since the skipped files are logged while it is being
    // built.
    Log_Capture log;
    ns_GameSpecs specs;

    // 0x05: types 1 and 0; 0x02: none; 0x20: type 4; 0x18: types 3 and 2.
    EXPECT_EQ(ns_GameSpecs::GetMissionIndex(0x1111, 0), 0);
    EXPECT_EQ(ns_GameSpecs::GetMissionIndex(0x1111, 1), 0);
    EXPECT_EQ(ns_GameSpecs::GetMissionIndex(0x2222, 0), -1);
    for (int t = 0; t < 5; ++t)
        EXPECT_EQ(ns_GameSpecs::GetMissionIndex(0x2222, t), -1) << t;
    EXPECT_EQ(ns_GameSpecs::GetMissionIndex(0x4444, 2), 0);
    EXPECT_EQ(ns_GameSpecs::GetMissionIndex(0x4444, 3), 0);
    EXPECT_EQ(ns_GameSpecs::GetMissionIndex(0x1111, 5), -1);

    // The arguments are the position in a list and then the type, so this is the first mission of
    // type 1.
    const ns_GameSpecs::Mission *both = ns_GameSpecs::GetMission(0, 1);
    ASSERT_NE(both, nullptr);
    EXPECT_STREQ(both->name.text, "Both Types");
    EXPECT_STREQ(both->fileName, "both.ann");
    EXPECT_FALSE(both->zeroG);
    EXPECT_STREQ(both->briefing, "Two kinds of game.\n");
    EXPECT_NE(ns_GameSpecs::GetMission(0, 0), both);   // each list its own copy

    // "<SPACE>" in capitals: zero gravity, the line left out, the last byte too.
    const ns_GameSpecs::Mission *orbit = ns_GameSpecs::GetMission(0, 4);
    ASSERT_NE(orbit, nullptr);
    EXPECT_TRUE(orbit->zeroG);
    EXPECT_STREQ(orbit->briefing, "No air up here.");

    const ns_GameSpecs::Mission *lost = ns_GameSpecs::GetMission(0, 2);
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ(lost->briefing, nullptr);
    EXPECT_FALSE(lost->zeroG);

    // A name longer than SimData's world field, a file cut before its
    // block: skipped and logged. A briefing outside the folder: not read.
    EXPECT_EQ(ns_GameSpecs::GetMissionIndex(0x5555, 0), -1);
    EXPECT_EQ(ns_GameSpecs::GetMissionIndex(0x6666, 0), -1);
    EXPECT_TRUE(log.Contains("toolongname1.ann"));
    EXPECT_TRUE(log.Contains("cut.ann"));
    // Type 1 also holds both.ann, so the position is looked up rather than assumed. A failed
    // lookup gives -1, for which GetMission returns null, and the next check stops the test.
    const ns_GameSpecs::Mission *escape = ns_GameSpecs::GetMission(ns_GameSpecs::GetMissionIndex(0x7777, 1), 1);
    ASSERT_NE(escape, nullptr);
    EXPECT_EQ(escape->briefing, nullptr);

    EXPECT_EQ(ns_GameSpecs::GetMission(0, 0)->crc, 0x1111u);
    // The world with the overlong file name carries flag 0x04, which would have put it in this
    // list; both.ann stays the only entry.
    EXPECT_EQ(ns_GameSpecs::GetMission(1, 0), nullptr);
    EXPECT_EQ(ns_GameSpecs::GetMission(-1, 0), nullptr);
    EXPECT_EQ(ns_GameSpecs::GetMission(0, 5), nullptr);
}

TEST_F(Catalogue_Test, GearsTakeTheListsValuesInOrderAndOnesOfTheirOwnPastIt)
{
    Catalogue_Folder folder;
    Write_Fixtures(folder);
    ASSERT_TRUE(folder.Enter());
    ns_GameSpecs specs;
    ns_GameSpecs::Gears &gears = *ns_GameSpecs::gears;
    // The values are loaded with the catalogue, before any gear is added.
    EXPECT_EQ(gears.crcs, (std::vector<uint32_t>{0xA1, 0xB2, 0xC3}));

    gears.AddVariant("orphan", true);   // no gear yet: nothing
    EXPECT_EQ(ns_GameSpecs::GearCount(), 0);
    const char *names[] = {"Zeta", "Alpha", "Mid", "Extra", "More"};
    for (const char *name : names)
        gears.AddGear(name);
    ASSERT_EQ(ns_GameSpecs::GearCount(), 5);
    // The k-th gear added has the k-th value, whatever its name.
    EXPECT_EQ(ns_GameSpecs::GetGear(0)->crc, 0xA1u);
    EXPECT_EQ(ns_GameSpecs::GetGear(2)->crc, 0xC3u);
    // Only three values were read, so the fourth and fifth gears get generated ones. These must
    // differ from each other and from the list's values, or a lookup by value would find the wrong
    // gear.
    const uint32_t past1 = ns_GameSpecs::GetGear(3)->crc, past2 = ns_GameSpecs::GetGear(4)->crc;
    EXPECT_NE(past1, past2);
    for (uint32_t v : {0xA1u, 0xB2u, 0xC3u}) {
        EXPECT_NE(past1, v);
        EXPECT_NE(past2, v);
    }
    // Lookup works by value or by name. 0xB2 is the second value and so belongs to Alpha, the
    // second gear added.
    EXPECT_EQ(ns_GameSpecs::GetGearIndex(0xB2), 1);
    EXPECT_EQ(ns_GameSpecs::GetGearIndex("Mid"), 2);
    // Unlike briefing file names, gear names are matched with their letter case.
    EXPECT_EQ(ns_GameSpecs::GetGearIndex("mid"), -1);
    EXPECT_EQ(ns_GameSpecs::GetGearIndex(0x99), -1);
    EXPECT_EQ(ns_GameSpecs::GetGear(-1), nullptr);
    EXPECT_EQ(ns_GameSpecs::GetGear(5), nullptr);

    // Variants go to the last gear; the same name twice keeps one, last flag.
    gears.AddVariant("Stock", true);
    gears.AddVariant("Mine", false);
    gears.AddVariant("Stock", false);
    ns_GameSpecs::Gear *last = ns_GameSpecs::GetGear(4);
    ASSERT_EQ(last->m_items.size(), 2u);
    // The second "Stock" updated the entry at position 0 and added none, so "Mine" stays at
    // position 1.
    EXPECT_FALSE(last->GetVariant(0)->stock);
    EXPECT_EQ(ns_GameSpecs::GetVariantIndex(4, "Mine"), 1);
    EXPECT_EQ(ns_GameSpecs::GetVariantIndex(0, "Mine"), -1);
    // There is no gear 9; a bad gear index gives -1, just as an unknown variant name does.
    EXPECT_EQ(ns_GameSpecs::GetVariantIndex(9, "Mine"), -1);
    EXPECT_EQ(last->GetVariant(2), nullptr);
}

TEST_F(Catalogue_Test, TwoFoldersWithTheSameFilesGiveTheSameCatalogue)
{
    // Holds copies, because the missions belong to a catalogue that is gone by the time the two
    // readings are compared.
    struct Entry {
        int type;
        uint32_t crc;
        std::string name, file;
        bool zeroG;
    };
    auto read = [this](std::vector<Entry> &out, std::vector<uint32_t> &values) {
        Catalogue_Folder folder;
        Write_Fixtures(folder);
        // A failure here leaves only the lambda, not the test. The size check after both readings
        // then stops a comparison of empty results.
        ASSERT_TRUE(folder.Enter());
        ns_GameSpecs specs;
        // The five lists are walked in type order, each until GetMission returns null, so the
        // entries also record the order within a list.
        for (int t = 0; t < 5; ++t)
            for (long i = 0; ns_GameSpecs::GetMission(i, t); ++i) {
                const ns_GameSpecs::Mission *m = ns_GameSpecs::GetMission(i, t);
                out.push_back({t, m->crc, m->name.text, m->fileName, m->zeroG});
            }
        values = ns_GameSpecs::gears->crcs;
    };
    std::vector<Entry> one, two;
    std::vector<uint32_t> v1, v2;
    read(one, v1);
    read(two, v2);
    // both.ann and lost.ann are listed under two types each, orbit.ann and escape.ann under one: 2
    // + 2 + 1 + 1 = 6.
    ASSERT_EQ(one.size(), 6u);
    ASSERT_EQ(one.size(), two.size());
    for (size_t i = 0; i < one.size(); ++i) {
        EXPECT_EQ(one[i].type, two[i].type);
        EXPECT_EQ(one[i].crc, two[i].crc);
        EXPECT_EQ(one[i].name, two[i].name);
        EXPECT_EQ(one[i].file, two[i].file);
        EXPECT_EQ(one[i].zeroG, two[i].zeroG);
    }
    EXPECT_EQ(v1, v2);
}

TEST_F(Catalogue_Test, MissingFilesGiveEmptyListsAndABrokenGearListKeepsWhatItRead)
{
    Catalogue_Folder folder;
    // Nothing has been written, so both the worlds and the gear list are missing.
    ASSERT_TRUE(folder.Enter());
    {
        ns_GameSpecs specs;
        EXPECT_EQ(ns_GameSpecs::GetMission(0, 0), nullptr);
        EXPECT_TRUE(ns_GameSpecs::gears->crcs.empty());
        ns_GameSpecs::gears->AddGear("Only");
        // With no values to hand out, the first gear already gets a generated one.
        EXPECT_EQ(ns_GameSpecs::GetGear(0)->crc, 0xFFFFFFFFu);
    }
    // Destroying the catalogue resets the static pointer, so gears must not be used outside the
    // object's lifetime.
    EXPECT_EQ(ns_GameSpecs::gears, nullptr);
    // A list cut inside its third gear record: two values kept.
    std::string list = Gear_List({1, 2, 3});
    // Dropping the last three bytes leaves the third record incomplete while the first two stay
    // whole.
    folder.Dir.write("mstrgear.bin", list.substr(0, list.size() - 3));
    Log_Capture log;
    ns_GameSpecs specs;
    EXPECT_EQ(ns_GameSpecs::gears->crcs, (std::vector<uint32_t>{1, 2}));
    EXPECT_TRUE(log.Contains("mstrgear.bin"));
}

}   // namespace

namespace {

// Where a world of the build's data tree is listed, by type.
std::vector<int> Types_Of(const char *fileName, const ns_GameSpecs::Mission **found)
{
    std::vector<int> types;
    // The outer loop runs over the types, so the result is in ascending order. With no match,
    // found is left untouched, which is why the caller starts its pointers at null.
    for (int t = 0; t < ns_GameSpecs::TYPE_COUNT; ++t)
        for (long i = 0; ns_GameSpecs::GetMission(i, t); ++i)
            if (strcmp(ns_GameSpecs::GetMission(i, t)->fileName, fileName) == 0) {
                // Each later match overwrites found, so the caller ends up with the copy from the
                // highest type. It points into the catalogue and is valid only as long as that
                // lives.
                types.push_back(t);
                *found = ns_GameSpecs::GetMission(i, t);
            }
    return types;
}

TEST(ShippedNetworkWorlds, AreListedByTheirTypeFlagsWithTheirBriefings)
{
    Catalogue_Folder back;   // restores the current directory
    // Must come before the catalogue is built, which reads from the current directory.
    ASSERT_EQ(chdir(MT7_BUILD_DATA_DIR), 0);
    ns_GameSpecs specs;
    const ns_GameSpecs::Mission *arena = nullptr, *crater = nullptr, *orbit = nullptr;
    EXPECT_EQ(Types_Of("arena.ann", &arena), (std::vector<int>{0, 1}));
    EXPECT_EQ(Types_Of("crater.ann", &crater), (std::vector<int>{2, 3}));
    EXPECT_EQ(Types_Of("orbit.ann", &orbit), (std::vector<int>{1, 4}));
    // The checks above do not stop the test on failure, so this guards the pointers before they
    // are used.
    ASSERT_TRUE(arena && crater && orbit);
    EXPECT_STREQ(arena->name.text, "The Arena");
    EXPECT_FALSE(arena->zeroG);
    ASSERT_NE(arena->briefing, nullptr);
    // Only the opening 13 characters are compared, so the rest of the briefing can change freely.
    EXPECT_EQ(strncmp(arena->briefing, "A walled yard", 13), 0);
    EXPECT_TRUE(orbit->zeroG);
    ASSERT_NE(orbit->briefing, nullptr);
    EXPECT_EQ(strncmp(orbit->briefing, "A loading yard", 14), 0);
    EXPECT_NE(arena->crc, crater->crc);
}

}   // namespace
