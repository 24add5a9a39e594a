// The game catalogue reader: the catalogue in data/ reads whole, and a
// malformed one is refused with the file and line that are wrong.
#include "tools/lib/catalogue.h"
#include "tools/lib/entity_record.h"
#include "tools/lib/entity_text.h"
#include "tools/lib/master_lists.h"
#include "tools/lib/weapon_definition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "tests/support/temp_dir.h"
#include "tests/support/test_folders.h"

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
    // A network chassis a new pilot may take too.
    EXPECT_FALSE(cat_.chassis[0].also_single);
    ASSERT_TRUE(load("chassis \"A\" {\n file a\n class gear\n reach multi single\n}\n")) << error_;
    EXPECT_EQ(cat_.chassis[0].reach, "multi");
    EXPECT_TRUE(cat_.chassis[0].also_single);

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
        {"chassis \"A\" {\n file a\n class gear\n reach single multi\n}\n", "chassis.cat:4: a second reach"},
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

// What a chassis's picture hangs on its hard points: its first listed
// variant's weapons in their geometry for the chassis's class, up to a
// later weapon on HP1, which rides in the back pack.
TEST_F(Catalogue_Files, AChassisShowsItsFirstListedVariantsWeapons)
{
    ASSERT_TRUE(load("chassis \"A\" {\n file a\n class gear\n"
                     " variant \"A0\" V0 hidden {\n  weapon HP2 MAC 1\n }\n"
                     " variant \"A1\" V1 {\n  weapon HP1 LAC 1\n  weapon HP2 MAC 1\n  weapon HP1 MAC 1\n"
                     "  weapon HP2 MAC 1\n }\n}\n"
                     "chassis \"S\" {\n file s\n class strider\n variant \"S1\" V2 {\n  weapon HP1 LAC 1\n }\n}\n"
                     "chassis \"B\" {\n file b\n class gear\n variant \"B1\" V3 {\n  weapon HP2 LAC 1\n }\n}\n"
                     "chassis \"E\" {\n file e\n class gear\n}\n"))
        << error_;
    struct Case {
        const char *chassis;
        std::vector<std::string> shown;   // hard point and file, in turn
        const char *error;
    };
    const Case cases[] = {
        {"A", {"HP1", "wlac", "HP2", "wmac"}, ""},
        {"S", {"HP1", "wmac"}, ""},
        {"B", {}, "B1: no geometry of LAC for a gear at HP2"},
        {"E", {}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.chassis);
        const Cat_Chassis *chassis = nullptr;
        for (const Cat_Chassis &k : cat_.chassis)
            chassis = k.name == c.chassis ? &k : chassis;
        ASSERT_NE(chassis, nullptr);
        std::vector<Cat_Shown_Weapon> shown;
        std::string error;
        EXPECT_EQ(Cat_Shown_Weapons(cat_, *chassis, &shown, &error), !*c.error);
        EXPECT_EQ(error, c.error);
        std::vector<std::string> flat;
        for (const Cat_Shown_Weapon &w : shown) {
            flat.push_back(w.hard_point);
            flat.push_back(w.file);
        }
        EXPECT_EQ(flat, c.shown);
    }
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

// The mounts, soldiers and chicken walkers play their kind's animations
// fitted to their own model; turrets, space craft and non-walking chassis
// play none.
TEST_F(Catalogue_Files, LeggedUnitsNameTheirOwnAnimationScript)
{
    const std::string chassis = "chassis \"A\" {\n file a\n class gear\n movement walker\n}\n"
                                "chassis \"B\" {\n file b\n class hover\n}\n";
    dir_.write("units.cat", "unit \"M\" {\n kind mount\n file m\n}\nunit \"S\" {\n kind infantry\n file s\n}\n"
                            "unit \"C\" {\n kind chicken\n file c\n}\nunit \"T\" {\n kind turret\n file t\n}\n");
    ASSERT_TRUE(load(chassis)) << error_;
    const char *sources[] = {"mount", "soldier", "chicken", ""};
    for (size_t i = 0; i < cat_.units.size(); ++i) {
        const Cat_Chassis &unit = cat_.units[i];
        EXPECT_EQ(Cat_Animation_Source(unit, true), sources[i]) << unit.file;
        Entity_Definition d;
        ASSERT_TRUE(Unit_Definition(cat_, unit, &d, &error_)) << error_;
        EXPECT_EQ(d.animations, *sources[i] ? unit.file + ".ecy" : "") << unit.file;
    }
    EXPECT_EQ(Cat_Animation_Source(cat_.chassis[0], false), "gear");
    EXPECT_EQ(Cat_Animation_Source(cat_.chassis[1], false), "");
    // A chassis of class "mount" is no legged unit.
    Cat_Chassis car = cat_.chassis[1];
    car.vehicle_class = "mount";
    EXPECT_EQ(Cat_Animation_Source(car, false), "");
}

// A unit's definition carries the perks its sensors read, the ECM and
// counter-ECM ratings of its chassis's first variant, in the bits the game
// reads them from; other perks stay with the front end.
TEST_F(Catalogue_Files, DefinitionsCarryTheFirstVariantsEcmRatings)
{
    struct Case {
        const char *perks;   // the first variant's perk lines
        uint32_t word;
        const char *error;
    } cases[] = {
        {"", 0, nullptr},
        {"  perk ECM 2\n", 2u << 10, nullptr},
        {"  perk ECCM 3\n", 3u << 13, nullptr},
        {"  perk ECM 7\n  perk ECCM 1\n  perk BackupComm 1\n", 7u << 10 | 1u << 13, nullptr},
        {"  perk ECM 8\n", 0, "perk ECM rates from 0 to 7"},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(load(std::string("chassis \"A\" {\n file a\n class gear\n variant \"A1\" V1 {\n") + c.perks +
                         " }\n variant \"A2\" V2 {\n  perk ECM 5\n }\n}\n"))
            << error_;
        Entity_Definition d;
        error_.clear();
        EXPECT_EQ(Chassis_Definition(cat_, cat_.chassis[0], &d, &error_), c.error == nullptr) << c.perks;
        if (c.error) {
            EXPECT_NE(error_.find(c.error), std::string::npos) << error_;
            continue;
        }
        EXPECT_EQ(d.perks, c.word) << c.perks;
        char line[64];
        snprintf(line, sizeof line, "PerksFlaws = %x 0\n", c.word);
        EXPECT_NE(Write_Entity_Text(d).find(line), std::string::npos) << c.perks;
    }
    // The game's scout gear jams at rating 2.
    Catalogue game;
    ASSERT_TRUE(Load_Catalogue(std::string(MT7_SOURCE_DIR) + "/data/catalogue", &game, &error_)) << error_;
    const auto ranger = std::find_if(game.chassis.begin(), game.chassis.end(),
                                     [](const Cat_Chassis &chassis) { return chassis.file == "ranger"; });
    ASSERT_NE(ranger, game.chassis.end());
    Entity_Definition d;
    ASSERT_TRUE(Chassis_Definition(game, *ranger, &d, &error_)) << error_;
    EXPECT_EQ(d.perks, 2u << 10);
}

// The target panel names a unit by its definition's "Targeting_ID:": every
// chassis and unit takes a number of its own, and mkmaster's targetid.txt
// gives each number its catalogue name after the lines it was given.
TEST_F(Catalogue_Files, EachChassisAndUnitIsNamedForTheTargetPanel)
{
    dir_.write("units.cat", "unit \"Mount One\" {\n kind mount\n file m\n stats size 3 armor 6\n}\n");
    ASSERT_TRUE(load("chassis \"Alpha\" {\n file a\n class gear\n}\nchassis \"Beta\" {\n file b\n class gear\n}\n"))
        << error_;
    const struct {
        const Cat_Chassis *unit;
        int id;
    } cases[] = {{&cat_.chassis[0], 1000}, {&cat_.chassis[1], 1001}, {&cat_.units[0], 1002}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.unit->name);
        Entity_Definition d;
        ASSERT_TRUE(Chassis_Definition(cat_, *c.unit, &d, &error_)) << error_;
        EXPECT_EQ(d.targeting_id, c.id);
        EXPECT_NE(Write_Entity_Text(d).find("Targeting_ID: " + std::to_string(c.id) + "\n"), std::string::npos);
    }
    EXPECT_EQ(Catalogue_Target_Id(cat_, "nothing"), -1);

    std::string text;
    ASSERT_TRUE(Catalogue_Target_Id_Text(cat_, "Words.\n\n1700:Bridge\n1800:DETECTED", &text, &error_)) << error_;
    EXPECT_EQ(text, "Words.\n\n1700:Bridge\n1800:DETECTED\n\nThe catalogue's chassis and units, as mkmaster numbers "
                    "them.\n1000:Alpha\n1001:Beta\n1002:Mount One\n");
    // A number of the catalogue's given again would hide a name.
    EXPECT_FALSE(Catalogue_Target_Id_Text(cat_, "1700:Bridge\n 1002:Twice\n", &text, &error_));
    EXPECT_EQ(error_, "target ids: line 2 takes 1002, a number of the catalogue's (1000 to 1002)");
    EXPECT_TRUE(Catalogue_Target_Id_Text(cat_, "1003:After\n999:Before\n", &text, &error_)) << error_;
}

// The game's own: the catalogue's names go in beside the HUD's words, a
// copy of a chassis (the weapons range's, the space worlds') keeps its
// chassis's number, and each scenery definition names a text the file
// gives.
TEST(Catalogue, TheGamesUnitsAndSceneryHaveNames)
{
    Catalogue cat;
    std::string error;
    ASSERT_TRUE(Load_Catalogue(std::string(MT7_SOURCE_DIR) + "/data/catalogue", &cat, &error)) << error;
    const std::string objects = std::string(MT7_SOURCE_DIR) + "/data/world/objects/";
    auto read = [](const std::string &path) {
        std::string all;
        if (FILE *f = fopen(path.c_str(), "rb")) {
            char buffer[4096];
            for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;)
                all.append(buffer, n);
            fclose(f);
        }
        return all;
    };
    std::string text;
    ASSERT_TRUE(Catalogue_Target_Id_Text(cat, read(objects + "targetid.txt"), &text, &error)) << error;
    for (const Cat_Chassis &c : cat.chassis)
        EXPECT_NE(text.find("\n" + std::to_string(Catalogue_Target_Id(cat, c.file)) + ":" + c.name + "\n"),
                  std::string::npos)
            << c.name;
    EXPECT_NE(text.find("\n1807:SPEED\n"), std::string::npos);
    // A new pilot's gear (the third chassis, the registration's default)
    // names its targets: the panel shows the name from fire control 1.
    ASSERT_GE(cat.chassis.size(), 3u);
    EXPECT_GE(cat.chassis[2].stats.fire_control, 1) << cat.chassis[2].name;
    // A range gear and a sealed gear are their chassis under another file.
    Entity_Definition copy;
    ASSERT_TRUE(Range_Gear_Definition(cat, *cat.Find_Weapon("MAC"), &copy, &error)) << error;
    EXPECT_EQ(copy.targeting_id, Catalogue_Target_Id(cat, cat.chassis[0].file));
    ASSERT_TRUE(Sealed_Gear_Definition(cat, cat.chassis[0], &copy, &error)) << error;
    EXPECT_EQ(copy.targeting_id, CATALOGUE_TARGET_ID_BASE);
    for (const char *scenery : {"bridge", "fence", "flag", "house", "hull", "lift", "pine"}) {
        Entity_Definition d;
        ASSERT_TRUE(Read_Entity_Text(read(objects + scenery), &d, &error)) << scenery << ": " << error;
        ASSERT_GE(d.targeting_id, 0) << scenery;
        std::string name = scenery;
        name[0] = static_cast<char>(toupper(name[0]));
        EXPECT_NE(text.find("\n" + std::to_string(d.targeting_id) + ":" + name + "\n"), std::string::npos) << scenery;
    }
}

// Weapons added later in a block repeating an earlier class join that class
// but keep their place in the file as their master-list number; a grenade's
// kind picks the type its definition carries.
TEST_F(Catalogue_Files, RepeatedClassesJoinAndGrenadeKindsNameTheirType)
{
    const std::string chassis = "chassis \"A\" {\n file a\n class gear\n}\n";
    const std::string guns = "class projectile \"Guns\" {\n weapon MAC \"Gun\" {\n  family LightAutoCanon\n"
                             "  bullet -700 round.m\n  geometry gear \"wmac\" HP1\n }\n}\n";
    const std::string throwers = "class indirect \"Thrown\" {\n weapon HG \"Hand\" {\n  family Grenade\n"
                                 "  geometry gear \"whg\" GRE\n }\n weapon CS \"Charge\" {\n  family Grenade\n"
                                 "  grenade remote\n  geometry gear \"wcs\" GRE\n }\n}\n";
    dir_.write("weapons.cat", guns + throwers +
                                  "class projectile \"Guns\" {\n weapon HWG \"Haywire\" {\n  family Grenade\n"
                                  "  grenade haywire\n  geometry gear \"whwg\" GRE\n }\n}\n");
    ASSERT_TRUE(load(chassis)) << error_;
    ASSERT_EQ(cat_.weapon_classes.size(), 2u);
    ASSERT_EQ(cat_.weapon_classes[0].weapons.size(), 2u) << "the repeated class joins the first";
    EXPECT_EQ(cat_.weapon_classes[0].weapons[1].code, "HWG");
    EXPECT_EQ(Catalogue_Weapon_Number(cat_, "MAC"), 0);
    EXPECT_EQ(Catalogue_Weapon_Number(cat_, "HG"), 1);
    EXPECT_EQ(Catalogue_Weapon_Number(cat_, "CS"), 2);
    EXPECT_EQ(Catalogue_Weapon_Number(cat_, "HWG"), 3);
    EXPECT_EQ(cat_.geometry_files, (std::vector<std::string>{"wmac", "whg", "wcs", "whwg"}));
    // A bullet line gives the rounds' speed and, after it, their model.
    EXPECT_EQ(cat_.Find_Weapon("MAC")->bullet_velocity, -700);
    EXPECT_EQ(cat_.Find_Weapon("MAC")->bullet_geometry, "round.m");
    std::vector<Bytes> records;
    ASSERT_TRUE(Catalogue_Weapon_Records(cat_, &records, &error_)) << error_;
    ASSERT_EQ(records.size(), 4u);
    struct Kind {
        const char *code;
        const char *type;
    } kinds[] = {{"MAC", ""},
                 {"HG", "Grenade_Weapon"},
                 {"CS", "Remote_Grenade_Weapon"},
                 {"HWG", "HayWire_Grenade_Weapon"}};
    for (size_t i = 0; i < 4; ++i) {
        const Cat_Weapon *w = cat_.Find_Weapon(kinds[i].code);
        ASSERT_NE(w, nullptr);
        const Weapon_Definition d = Catalogue_Weapon_Definition(*w, w->geometries[0].file);
        EXPECT_EQ(d.type_keyword, kinds[i].type) << kinds[i].code;
        // Record i of the master list is the weapon numbered i.
        Bytes record;
        ASSERT_TRUE(Write_Weapon_Record(d, &record, &error_));
        EXPECT_EQ(record, records[i]) << kinds[i].code;
    }

    struct Case {
        const char *weapons;
        const char *error;
    } cases[] = {
        {"class indirect \"T\" {\n weapon HG \"H\" {\n  family Grenade\n  grenade sticky\n }\n}\n",
         "weapons.cat:4: grenade kinds are"},
        {"class indirect \"T\" {\n weapon HG \"H\" {\n  family Grenade\n  grenade\n }\n}\n", "weapons.cat:4"},
        {"class projectile \"G\" {\n weapon MAC \"H\" {\n  family LightAutoCanon\n  bullet -700 a b\n }\n}\n",
         "weapons.cat:4: \"bullet\" takes"},
        {"class indirect \"T\" {\n weapon MAC \"H\" {\n  family LightAutoCanon\n  grenade remote\n }\n}\n",
         "only a grenade takes a grenade kind"},
    };
    for (const Case &c : cases) {
        dir_.write("weapons.cat", c.weapons);
        EXPECT_FALSE(load(chassis)) << c.weapons;
        EXPECT_NE(error_.find(c.error), std::string::npos) << error_;
    }
}

// Each model the catalogue names has a cockpit model, its file cut to 7
// characters and "_", named as the second level of the model by the
// definitions of its units and weapons. Models and cockpit models share one
// folder, where the game tells files apart by their first 8 characters: a
// catalogue whose names would clash there is refused, naming both.
TEST_F(Catalogue_Files, EveryModelHasACockpitModelToldApartFromEveryOther)
{
    const std::pair<const char *, const char *> names[] = {
        {"warden", "warden_"}, {"wavecrst", "wavecrs_"}, {"longstr", "longstr_"}, {"a", "a_"}};
    for (const auto &n : names)
        EXPECT_EQ(Cat_Cockpit_Model(n.first), n.second) << n.first;

    dir_.write("weapons.cat", "class projectile \"Guns\" {\n weapon MAC \"Gun\" {\n"
                              "  geometry gear \"wmac\" HP1\n }\n weapon HH \"Fist\" {\n }\n}\n");
    ASSERT_TRUE(load("chassis \"A\" {\n file wavecrst\n class gear\n}\n"
                     "chassis \"B\" {\n file wavecres\n class gear\n}\n"))
        << error_;
    Entity_Definition chassis;
    ASSERT_TRUE(Chassis_Definition(cat_, cat_.chassis[0], &chassis, &error_)) << error_;
    EXPECT_EQ(chassis.lods, (std::vector<std::string>{"wavecrst.m", "wavecrs_.m"}));
    const Weapon_Definition gun = Catalogue_Weapon_Definition(*cat_.Find_Weapon("MAC"), "wmac");
    EXPECT_EQ(gun.geometry, "");
    EXPECT_EQ(gun.alternates, (std::vector<std::string>{"wmac.m", "wmac_.m"}));
    EXPECT_NE(Write_Weapon_Text(gun).find("Alternate_Geometry\n{\n\tAlg wmac.m\n\tAlg wmac_.m\n}\n"),
              std::string::npos);
    // A weapon with no model of its own keeps the one name it had.
    const Weapon_Definition fist = Catalogue_Weapon_Definition(*cat_.Find_Weapon("HH"), "HH");
    EXPECT_EQ(fist.geometry, "HH.m");
    EXPECT_TRUE(fist.alternates.empty());

    struct Case {
        const char *chassis, *units, *error;
    } cases[] = {
        {"chassis \"A\" {\n file wavecrst\n class gear\n}\nchassis \"B\" {\n file wavecrsx\n class gear\n}\n", "",
         "the cockpit model \"wavecrs_\" of \"wavecrsx\" shares its first 8 characters with the cockpit model "
         "\"wavecrs_\" of \"wavecrst\""},
        {"chassis \"A\" {\n file wavecrst\n class gear\n}\nchassis \"B\" {\n file wavecrs\n class gear\n}\n", "",
         "the cockpit model \"wavecrs_\" of \"wavecrs\" shares its first 8 characters with the cockpit model "
         "\"wavecrs_\" of \"wavecrst\""},
        {"chassis \"A\" {\n file wmac_\n class gear\n}\n", "",
         "the cockpit model \"wmac_\" of \"wmac\" shares its first 8 characters with the model \"wmac_\""},
        {"chassis \"A\" {\n file a\n class gear\n}\n", "unit \"M\" {\n kind mount\n file WMAC\n}\n",
         "the model \"wmac\" shares its first 8 characters with the model \"WMAC\""},
    };
    for (const Case &c : cases) {
        dir_.write("units.cat", c.units);
        EXPECT_FALSE(load(c.chassis)) << c.chassis;
        EXPECT_EQ(error_, c.error);
    }
}

TEST(Catalogue, TheGamesCatalogueReads)
{
    Catalogue cat;
    std::string error;
    ASSERT_TRUE(Load_Catalogue(std::string(MT7_SOURCE_DIR) + "/data/catalogue", &cat, &error)) << error;
    EXPECT_GE(cat.chassis.size(), 18u);
    EXPECT_EQ(cat.weapon_classes.size(), 4u);
    // The families added last keep every earlier weapon's number.
    EXPECT_EQ(cat.Find_Weapon("LMG")->number, 0);
    EXPECT_EQ(cat.Find_Weapon("AAM")->number, 18);
    for (const char *code : {"HGLC", "VA", "CS", "HWG"})
        EXPECT_GT(cat.Find_Weapon(code) ? cat.Find_Weapon(code)->number : -1, 18) << code;
    EXPECT_EQ(cat.Find_Weapon("CS")->grenade_kind, "remote");
    EXPECT_EQ(cat.Find_Weapon("HWG")->grenade_kind, "haywire");
    // A laser cannon's beam probes as far ahead as its speed says (at most
    // 300): at 0 an AI gunner's beam would reach nothing.
    int lasers = 0;
    for (const Cat_Weapon *w : cat.Weapons_In_File_Order())
        if (w->family.find("LaserCanon") != std::string::npos) {
            ++lasers;
            EXPECT_LE(w->bullet_velocity, -300) << w->code;
        }
    EXPECT_EQ(lasers, 4);
    EXPECT_FALSE(cat.perks.empty());
    // A mount, a soldier, a chicken walker, a turret, a space craft and the
    // gunnery range's target: fixed, and with no gun to fire back.
    ASSERT_EQ(cat.units.size(), 6u);
    EXPECT_EQ(cat.units[0].vehicle_class, "mount");
    EXPECT_EQ(cat.units[1].vehicle_class, "infantry");
    EXPECT_EQ(cat.units[2].vehicle_class, "chicken");
    EXPECT_EQ(cat.units[3].vehicle_class, "turret");
    EXPECT_EQ(cat.units[4].vehicle_class, "spacecraft");
    EXPECT_EQ(cat.units[5].vehicle_class, "turret");
    EXPECT_TRUE(cat.units[5].variants.empty()) << "the range target carries no weapon";
    // Every chassis's picture can hang its stock weapons; most carry some.
    size_t armed = 0;
    for (const Cat_Chassis &c : cat.chassis) {
        std::vector<Cat_Shown_Weapon> shown;
        EXPECT_TRUE(Cat_Shown_Weapons(cat, c, &shown, &error)) << error;
        armed += !shown.empty();
    }
    EXPECT_GT(armed, cat.chassis.size() / 2);
}

// Every weapon of the game's catalogue has a range gear: the first chassis
// carrying that weapon alone where its first geometry hangs.
TEST(Catalogue, EachWeaponHasARangeGearOfItsOwn)
{
    Catalogue cat;
    std::string error;
    ASSERT_TRUE(Load_Catalogue(std::string(MT7_SOURCE_DIR) + "/data/catalogue", &cat, &error)) << error;
    std::set<std::string> files;
    for (const Cat_Weapon *w : cat.Weapons_In_File_Order()) {
        Entity_Definition d;
        ASSERT_TRUE(Range_Gear_Definition(cat, *w, &d, &error)) << w->code << ": " << error;
        EXPECT_EQ(d.lods, (std::vector<std::string>{cat.chassis[0].file + ".m", cat.chassis[0].file + "_.m"}))
            << w->code;
        ASSERT_EQ(d.weapons.size(), 1u) << w->code;
        EXPECT_EQ(d.weapons[0].hard_point, w->geometries[0].hard_points[0]) << w->code;
        EXPECT_EQ(d.weapons[0].type, w->family) << w->code;
        EXPECT_EQ(d.weapons[0].file, w->geometries[0].file) << w->code;
        EXPECT_EQ(d.weapons[0].buffer_index, w->number) << w->code;
        EXPECT_TRUE(files.insert(Range_Gear_File(*w)).second) << w->code;
    }
    EXPECT_EQ(Range_Gear_File(*cat.Find_Weapon("LRP16")), "rlrp16");
    Cat_Weapon bare;
    bare.code = "X";
    EXPECT_FALSE(Range_Gear_Definition(cat, bare, nullptr, &error));
    EXPECT_NE(error.find("no chassis or no hard point"), std::string::npos);
}

// Every walking chassis has a copy sealed for space: its own definition with
// the vacuum bit of the second perk word, under a file name no other unit
// of the catalogue takes; a chassis that does not walk has none.
TEST(Catalogue, EachWalkingChassisHasASealedCopyForSpace)
{
    Catalogue cat;
    std::string error;
    ASSERT_TRUE(Load_Catalogue(std::string(MT7_SOURCE_DIR) + "/data/catalogue", &cat, &error)) << error;
    std::set<std::string> files;
    for (const Cat_Chassis &c : cat.chassis)
        files.insert(c.file);
    for (const Cat_Chassis &c : cat.units)
        files.insert(c.file);
    for (const Cat_Weapon *w : cat.Weapons_In_File_Order())
        files.insert(Range_Gear_File(*w));
    int sealed = 0, refused = 0;
    for (const Cat_Chassis &c : cat.chassis) {
        Entity_Definition plain, d;
        ASSERT_TRUE(Chassis_Definition(cat, c, &plain, &error)) << c.name << ": " << error;
        if (c.movement != "walker") {
            EXPECT_FALSE(Sealed_Gear_Definition(cat, c, &d, &error)) << c.name;
            ++refused;
            continue;
        }
        ASSERT_TRUE(Sealed_Gear_Definition(cat, c, &d, &error)) << c.name << ": " << error;
        ++sealed;
        EXPECT_EQ(d.flaws, plain.flaws | (1u << 14)) << c.name;
        EXPECT_EQ(d.perks, plain.perks) << c.name;
        EXPECT_EQ(d.lods, plain.lods) << c.name;
        EXPECT_EQ(d.weapons.size(), plain.weapons.size()) << c.name;
        EXPECT_TRUE(files.insert(Sealed_Gear_File(c)).second) << Sealed_Gear_File(c);
    }
    EXPECT_GT(sealed, 0);
    EXPECT_GT(refused, 0);
    EXPECT_EQ(Sealed_Gear_File(cat.chassis[0]), "v" + cat.chassis[0].file);
}

} // namespace
