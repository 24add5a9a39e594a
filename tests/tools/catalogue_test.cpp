// The game catalogue reader: the catalogue in data/ reads whole, and a
// malformed one is refused with the file and line that are wrong.
#include "tools/lib/catalogue.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

#ifndef MT7_SOURCE_DIR
#error "the source folder is needed"
#endif

namespace {

TEST(Catalogue, StatementsAndBlocks)
{
    std::vector<Cat_Statement> out;
    std::string error;
    ASSERT_TRUE(Cat_Parse_Text("a \"b c\" # note\nblock x {\n  inner \"q\\\"\\n\"\n}\n", "t.cat", &out, &error))
        << error;
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].words, (std::vector<std::string>{"a", "b c"}));
    ASSERT_EQ(out[1].block.size(), 1u);
    EXPECT_EQ(out[1].block[0].words[1], "q\"\n");
    EXPECT_EQ(out[1].block[0].line, 3);

    EXPECT_FALSE(Cat_Parse_Text("x {\n", "t.cat", &out, &error));
    EXPECT_NE(error.find("not closed"), std::string::npos);
    EXPECT_FALSE(Cat_Parse_Text("}\n", "t.cat", &out, &error));
    EXPECT_FALSE(Cat_Parse_Text("a \"open\n", "t.cat", &out, &error));
    EXPECT_EQ(error, "t.cat:1: unterminated quoted text");
}

class Catalogue_Files : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_.write("rules.cat", "");
        dir_.write("perks.cat", "perk ECM 3 \"ECM\" \"Countermeasures\" \"Jams.\"\n");
        dir_.write("weapons.cat", "class projectile \"Guns\" {\n weapon MAC \"Gun\" {\n  threat 3\n  loads 1 2\n"
                                  "  geometry gear strider \"wmac\" HP1 HP2\n }\n weapon LAC \"Small\" {\n"
                                  "  geometry gear \"wlac\" HP1\n  geometry strider \"wmac\" HP1\n }\n}\n");
    }
    bool load(const std::string &chassis)
    {
        dir_.write("chassis.cat", chassis);
        cat_ = Catalogue();
        return Load_Catalogue(dir_.path(), &cat_, &error_);
    }
    Temp_Dir dir_;
    Catalogue cat_;
    std::string error_;
};

TEST_F(Catalogue_Files, IndicesAndErrors)
{
    ASSERT_TRUE(load("chassis \"A\" {\n file a\n class gear\n stats size 4 armor 3\n variant \"A1\" V1 {\n"
                     "  weapon HP1 MAC 4\n  stats armor 2\n  perk ECM 1\n }\n}\n"
                     "chassis \"B\" {\n file b\n class vtol\n}\n"))
        << error_;
    ASSERT_EQ(cat_.chassis.size(), 2u);
    EXPECT_EQ(cat_.chassis[1].index, 2);
    EXPECT_EQ(cat_.chassis[0].variants[0].stats.size, 4);
    EXPECT_EQ(cat_.chassis[0].variants[0].stats.armor, 2);
    // Geometry files are numbered in order of first appearance.
    EXPECT_EQ(cat_.geometry_files, (std::vector<std::string>{"wmac", "wlac"}));
    EXPECT_EQ(cat_.Find_Weapon("LAC")->geometries[1].file_index, 1);
    EXPECT_EQ(cat_.Find_Weapon("MAC")->threat, 3);
    EXPECT_EQ(cat_.Find_Weapon("MAC")->default_loads, 1);
    EXPECT_EQ(cat_.Find_Weapon("MAC")->max_loads, 2);

    struct Case {
        const char *chassis;
        const char *error;
    };
    const Case cases[] = {
        {"chassis \"A\" {\n file a\n class boat\n}\n", "unknown vehicle class"},
        {"chassis \"A\" {\n class gear\n}\n", "file name"},
        {"chassis \"A\" {\n file a\n class gear\n stats speed 3\n}\n", "chassis.cat:4: unknown statistic"},
        {"chassis \"Alphabeta1\" {\n file a\n class gear\n}\nchassis \"Alphabeta2\" {\n file b\n class gear\n}\n",
         "first 8 characters"},
        {"chassis \"A\" {\n file a\n class gear\n variant \"X\" V1 {\n  weapon HP9 MAC 1\n }\n}\n", "hard point"},
        {"chassis \"A\" {\n file a\n class gear\n variant \"X\" V1 {\n }\n variant \"Y\" v1 {\n }\n}\n", "not unique"},
    };
    for (const Case &c : cases) {
        EXPECT_FALSE(load(c.chassis)) << c.chassis;
        EXPECT_NE(error_.find(c.error), std::string::npos) << error_;
    }
    // More loads at first than at most.
    dir_.write("weapons.cat", "class projectile \"Guns\" {\n weapon MAC \"Gun\" {\n  loads 3 2\n }\n}\n");
    EXPECT_FALSE(load("chassis \"A\" {\n file a\n class gear\n}\n"));
    EXPECT_NE(error_.find("weapons.cat:3: loads DEFAULT MAXIMUM"), std::string::npos) << error_;
}

TEST_F(Catalogue_Files, UnitsOfTheirOwnFileTakeAKindAndKeepTheirFilesApart)
{
    const std::string chassis = "chassis \"A\" {\n file a\n class gear\n}\n";
    dir_.write("units.cat", "unit \"M\" {\n kind mount\n file m\n hardpoints HP1\n stats size 3 armor 6\n}\n"
                            "unit \"T\" {\n kind turret\n file t\n}\n");
    ASSERT_TRUE(load(chassis)) << error_;
    ASSERT_EQ(cat_.units.size(), 2u);
    EXPECT_EQ(cat_.chassis.size(), 1u) << "units are not numbered with the chassis";
    EXPECT_EQ(cat_.units[0].vehicle_class, "mount");
    EXPECT_EQ(cat_.units[0].stats.armor, 6);
    EXPECT_EQ(cat_.units[1].vehicle_class, "turret");
    EXPECT_EQ(cat_.units[1].index, 2);
    struct Case {
        const char *units;
        const char *error;
    } cases[] = {
        {"unit \"X\" {\n kind boat\n file x\n}\n", "unknown unit kind"},
        {"unit \"X\" {\n kind mount\n file a\n}\n", "repeats a file"},
        {"chassis \"X\" {\n file x\n class gear\n}\n", "expected \"unit\""},
    };
    for (const Case &c : cases) {
        dir_.write("units.cat", c.units);
        EXPECT_FALSE(load(chassis)) << c.units;
        EXPECT_NE(error_.find(c.error), std::string::npos) << error_;
    }
}

TEST(Catalogue, TheGamesCatalogueReads)
{
    Catalogue cat;
    std::string error;
    ASSERT_TRUE(Load_Catalogue(std::string(MT7_SOURCE_DIR) + "/data/catalogue", &cat, &error)) << error;
    EXPECT_GE(cat.chassis.size(), 18u);
    EXPECT_EQ(cat.weapon_classes.size(), 4u);
    EXPECT_FALSE(cat.perks.empty());
    // A mount, a soldier, a chicken walker, a turret and a space craft.
    ASSERT_EQ(cat.units.size(), 5u);
    EXPECT_EQ(cat.units[0].vehicle_class, "mount");
    EXPECT_EQ(cat.units[1].vehicle_class, "infantry");
    EXPECT_EQ(cat.units[2].vehicle_class, "chicken");
    EXPECT_EQ(cat.units[3].vehicle_class, "turret");
    EXPECT_EQ(cat.units[4].vehicle_class, "spacecraft");
}

} // namespace
