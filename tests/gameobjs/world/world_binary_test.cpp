// The binary world file: every world of our data, written by annmake's
// writer, loads into the same world as its text form; damaged files are
// refused through the loader's own path; the header's state block, the
// team records, keys without values and the rendering-speed check behave
// as the format says.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "aisystem/brain/brain.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/entity/tree_object.h"
#include "gameobjs/vehicles/vehicle_chicken.h"
#include "gameobjs/vehicles/vehicle_infantry.h"
#include "gameobjs/vehicles/vehicle_mount.h"
#include "gameobjs/vehicles/vehicle_state.h"
#include "gameobjs/vehicles/vehicle_walker.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/spawner.h"
#include "gameobjs/world/userpath.h"
#include "gameobjs/world/world.h"
#include "host/data_transfer.h"
#include "models/anim_manager.h"
#include "models/animation_script.h"
#include "render/light.h"
#include "render/shadows.h"
#include "terrain/terrain.h"
#include "tests/gameobjs/world/data_world_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_folders.h"
#include "tools/lib/ann_writer.h"
#include "tools/lib/catalogue.h"
#include "tools/lib/entity_record.h"
#include "tools/lib/master_lists.h"
#include "util/dp_crc32.h"

namespace world_binary_test {

namespace {

std::string Read_All(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Write_All(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

uint32_t Word_At(const std::string &b, size_t at)
{
    uint32_t v = 0;
    memcpy(&v, b.data() + at, 4);
    return v;
}

void Put_Word(std::string &b, size_t at, uint32_t v)
{
    memcpy(&b[at], &v, 4);
}

// The checksum of the main block made right again after a change inside it.
void Reseal(std::string &file)
{
    const uint32_t size = Word_At(file, 4);
    Put_Word(file, 0, dp_crc32(reinterpret_cast<const uint8_t *>(file.data() + 4), static_cast<int>(size)));
}

// What a loaded world holds, in a form two loads can be compared by.
struct Snapshot {
    std::vector<std::string> entities, display, spawns, lights, paths;
    int trees = 0;
    std::string scene;

    static std::string Row(Object_Class *o)
    {
        std::ostringstream row;
        row << typeid(*o).name();
        const Matrix_3D_Class &m = *o->Get_Transform();
        row.precision(4);
        const Vector_3D_Class p = m.Position();
        row << std::fixed << " at " << p.x << "," << p.y << "," << p.z;
        row << " axis " << m.m[2][0] << "," << m.m[2][1] << "," << m.m[2][2];
        row << " flags " << o->Render_Flags;
        if (Entity_Class *unit = dynamic_cast<Entity_Class *>(o)) {
            row << " side " << unit->GetSide() << " life " << unit->GetLifePoints() << "/" << unit->GetMaxLifePoints()
                << " levels " << unit->GetLODLevel() << " mobile " << unit->IsMobil() << " index " << unit->GetIndex()
                << " name " << std::string(reinterpret_cast<const char *>(unit->Get_Access_Name()), 8).c_str();
            if (Tree_Object_Class *tree = dynamic_cast<Tree_Object_Class *>(o)) {
                int n = 0;
                for (Single_Tree_Class *t = tree->GetInstances(); t; t = t->nextTree)
                    ++n;
                row << " trees " << n;
            }
        }
        return row.str();
    }

    static std::vector<std::string> Rows(Object_List *list)
    {
        std::vector<std::string> rows;
        if (list)
            for (Object_Class **o = list->Begin(); o; o = list->Next())
                rows.push_back(Row(*o));
        return rows;
    }

    explicit Snapshot(CWorld &world)
    {
        entities = Rows(Global_Entity_List);
        display = Rows(Global_Display_List);
        spawns = Rows(Global_Spawn_List);
        lights = Rows(Global_Light_List);
        for (UserPath **p = Global_Paths_List->Begin(); p; p = Global_Paths_List->Next()) {
            std::ostringstream row;
            row << (*p)->Name << " points " << (*p)->GetNumControlPoints() << " curves " << (*p)->GetNumCurves();
            paths.push_back(row.str());
        }
        if (PolyMesh_Cache)
            for (Tree_Object_Class *tree = PolyMesh_Cache->Begin(); tree; tree = PolyMesh_Cache->Next())
                for (Single_Tree_Class *t = tree->GetInstances(); t; t = t->nextTree)
                    ++trees;
        std::ostringstream s;
        const FOG &fog = world.GetFog();
        s << "fog " << fog.Fog_Min << " " << fog.Fog_Max << " " << fog.Fog_Intensity << " " << int(fog.Fog_Red) << " "
          << int(fog.Fog_Green) << " " << int(fog.Fog_Blue) << " clipping " << world.GetClippingDistance() << " water "
          << world.GetWaterLevel() << " terrain " << (Terrain ? Terrain->Name : "none") << " user "
          << (world.GetUserEntity() ? Row(world.GetUserEntity()) : "none");
        if (CFountain_Manager_Class *spawners = world.GetFountainManager()) {
            s << " kinds " << spawners->Get_Num_Loadables();
            for (unsigned short k = 0; k < spawners->Get_Num_Loadables(); ++k)
                s << " type " << spawners->Get_Fountain_Loadable(k)->objectType;
            for (CFountain_Class **f = spawners->Get_Fountains().Begin(); f; f = spawners->Get_Fountains().Next()) {
                const Vector_3D_Class p = (*f)->Get_Transform()->Position();
                s << " spawner " << (*f)->Get_Access_Name() << " team " << (*f)->Get_Team_ID() << " at " << p.x << ","
                  << p.y << "," << p.z << " flags " << (*f)->Get_Flags().Word() << " alive " << (*f)->Get_Max_Alive()
                  << " most " << (*f)->Get_Max_Spawn();
            }
            s << " pool " << spawners->Get_Max_Alive_at_Instant() << " limit " << spawners->Get_Max_To_Spawn();
        }
        for (int t = 0; t < TEAM_CONFIG_COUNT; ++t) {
            const ai_team_config_struct &c = world.GetTeamConfiguration(t);
            s << " team" << t << " " << c.team << "/" << c.mode << "/" << c.autoSquad;
        }
        scene = s.str();
    }
};

// The file with `records` added before the main block's end tag.
std::string Inserted(const Ann_Bytes &bytes, const Ann_Bytes &records)
{
    std::string file(bytes.begin(), bytes.end());
    file.insert(file.size() - 4, std::string(records.begin(), records.end()));
    Put_Word(file, 4, Word_At(file, 4) + static_cast<uint32_t>(records.size()));
    Reseal(file);
    return file;
}

// A world of the data tree, loaded as a mission is, from its text or its
// binary form.
class Binary_World : public Data_World_Test {
protected:
    // A binary file given by its bytes, loaded by its full path.
    bool Load_Bytes(const std::string &bytes)
    {
        const std::string path = dir.path() + "/w.ann";
        Write_All(path, bytes);
        std::string name = path;
        return Open("w.ann") && world->LoadANNFile(&name[0], true);
    }

    Temp_Dir dir;
};

std::vector<std::string> Data_Worlds()
{
    std::vector<std::string> worlds;
    if (DIR *d = opendir((std::string(MT7_BUILD_DATA_DIR) + "/missions").c_str())) {
        while (dirent *e = readdir(d)) {
            std::string name = e->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".wld") == 0)
                worlds.push_back(name.substr(0, name.size() - 4));
        }
        closedir(d);
    }
    return worlds;
}

// The writer's input for a small world of the test's own: the catalogue's
// weapons and, for any definition name, a box of the data tree's house.
Ann_Input Small_Input()
{
    Ann_Input input;
    input.definition = [](const std::string &, Ann_Bytes *record, std::string *error) {
        Entity_Definition d;
        d.geometry = "house.m";
        d.damages = 10;
        return Write_Entity_Record(d, record, error);
    };
    return input;
}

const char SMALL_WORLD[] = "World_Status\n{\n    Fog_Min: 100.0;\n    Fog_Max: 500.0;\n    Clipping: 700;\n}\n"
                           "Sky_File\n{\n    Geometry: skydome.x\n    Texture: sky1.bmp\n}\n";

}   // namespace

TEST_F(Binary_World, EveryWorldOfOurDataLoadsAsItsTextForm)
{
    const std::vector<std::string> worlds = Data_Worlds();
    ASSERT_FALSE(worlds.empty());
    for (const std::string &name : worlds) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(Open(name + ".wld"));
        ASSERT_EQ(world->Load_Scene(), 1);
        const Snapshot text(*world);
        const int textUnits = Entity_Amount;
        ASSERT_TRUE(Open(name + ".ann"));
        ASSERT_TRUE(config->IsBinaryFile());
        ASSERT_EQ(world->Load_Scene(), 1);
        const Snapshot binary(*world);
        EXPECT_EQ(Entity_Amount, textUnits);
        EXPECT_EQ(binary.entities, text.entities);
        EXPECT_EQ(binary.display, text.display);
        EXPECT_EQ(binary.spawns, text.spawns);
        EXPECT_EQ(binary.lights, text.lights);
        EXPECT_EQ(binary.paths, text.paths);
        EXPECT_EQ(binary.trees, text.trees);
        EXPECT_EQ(binary.scene, text.scene);
        EXPECT_GT(world->GetEntityDefinitionCount(), 0);
        EXPECT_FALSE(BinaryWorldLoaded) << "no state block";
    }
}

// Damaged files: each is refused (no sky, or nothing past the damage) and
// none is read out of bounds (the sanitizer build watches).
TEST_F(Binary_World, DamagedFilesAreRefusedWithoutReadingPastThem)
{
    const std::string good = Read_All("missions/demo.ann");
    ASSERT_GT(good.size(), 64u);
    const uint32_t size = Word_At(good, 4);
    ASSERT_EQ(size + 4, good.size());
    struct Damage {
        const char *what;
        std::string bytes;
        bool loads;   // a world is made of what comes before the damage
    };
    std::vector<Damage> damages;
    for (size_t cut : {size_t(0), size_t(4), size_t(7), size_t(8), size_t(30), good.size() / 2, good.size() - 1})
        damages.push_back({"cut short", good.substr(0, cut), false});
    std::string flipped = good;
    flipped[good.size() / 2] ^= 0x5A;
    damages.push_back({"a byte changed", flipped, false});
    std::string huge = good;
    Put_Word(huge, 4, 0x7FFFFFF0u);
    damages.push_back({"a size past the file", huge, false});
    // Damages behind a good checksum: the counts and sizes inside.
    const size_t tables = 32 + 1;   // the header words and the empty player script
    std::string weapons = good;
    Put_Word(weapons, tables, 0x10000000u);
    Reseal(weapons);
    damages.push_back({"a weapon count past the block", weapons, false});
    std::string weaponSize = good;
    Put_Word(weaponSize, tables + 4, 0xFFFFFFF0u);
    Reseal(weaponSize);
    damages.push_back({"a weapon size past the block", weaponSize, false});
    std::string noEnd = good.substr(0, good.size() - 4);
    Put_Word(noEnd, 4, size - 4);
    Reseal(noEnd);
    damages.push_back({"no end tag", noEnd, true});
    std::string lastCut = good.substr(0, good.size() - 40);
    Put_Word(lastCut, 4, size - 40);
    Reseal(lastCut);
    damages.push_back({"the last record cut by the block's end", lastCut, true});
    for (const Damage &d : damages) {
        SCOPED_TRACE(d.what);
        EXPECT_EQ(Load_Bytes(d.bytes), d.loads);
        Close();
    }
}

TEST_F(Binary_World, ARecordFailingItsOwnCheckIsSkippedByItsLength)
{
    ASSERT_TRUE(Load_Bytes(Read_All("missions/demo.ann")));
    const int all = Entity_Amount;
    Close();
    // The first object record's checksum word (tag 58 then its two state
    // offsets) is spoilt; the record after it still loads.
    std::string file = Read_All("missions/demo.ann");
    const uint32_t tag = 58;
    const size_t at = file.find(std::string(reinterpret_cast<const char *>(&tag), 4) + std::string(4, '\xff'));
    ASSERT_NE(at, std::string::npos);
    file[at + 12] ^= 1;
    Reseal(file);
    ASSERT_TRUE(Load_Bytes(file));
    EXPECT_EQ(Entity_Amount, all - 1);
    EXPECT_EQ(world->GetUserEntity(), nullptr);
}

// A mission the front end launched (a transfer block and a gear file): the
// file's player record is passed over by its length, and every record
// after it still loads.
TEST_F(Binary_World, AShellLaunchedMissionPassesOverThePlayersRecord)
{
    ASSERT_TRUE(Load_Bytes(Read_All("missions/demo.ann")));
    const int all = Entity_Amount;
    Close();
    std::vector<char> transfer(sizeof(DataTransfer), 0);
    Write_All(dir.path() + "/w.ann", Read_All("missions/demo.ann"));
    ASSERT_TRUE(Open("w.ann", reinterpret_cast<DataTransfer *>(transfer.data()), "-g=warden"));
    ASSERT_STREQ(config->GetGearFileName(), "warden");
    std::string path = dir.path() + "/w.ann";
    ASSERT_TRUE(world->LoadANNFile(&path[0], true));
    EXPECT_EQ(Entity_Amount, all - 1);
    Close();
}

// A resumed mission: the enemy's saved state in the state block puts it
// where it was and as damaged as it was, and the world is marked resumed.
TEST_F(Binary_World, AUnitsSavedStateReplacesItsPlacement)
{
    ASSERT_TRUE(Open("demo.wld"));
    ASSERT_EQ(world->Load_Scene(), 1);
    CGear *enemy = nullptr;
    for (Object_Class **o = Global_Entity_List->Begin(); o; o = Global_Entity_List->Next())
        if (CGear *gear = dynamic_cast<CGear *>(*o))
            if (gear->GetSide() == 2)
                enemy = gear;
    ASSERT_NE(enemy, nullptr);
    enemy->Get_Transform()->p[0] += 25;
    enemy->SetLifePoints(enemy->GetMaxLifePoints() / 2);
    const Vector_3D_Class saved = enemy->Get_Transform()->Position();
    const int life = enemy->GetLifePoints();
    std::vector<char> state(4096, 0);
    dt_GearVariant variant;
    memset(static_cast<void *>(&variant), 0, sizeof variant);
    // The state at offset 8: an offset of 0 means none for the header's.
    const int used = enemy->SaveGame(&variant, state.data() + 8);
    ASSERT_GT(used, 0);
    state.resize(8 + static_cast<size_t>(used));
    Close();

    Catalogue catalogue;
    std::string error;
    ASSERT_TRUE(Load_Catalogue(std::string(MT7_SOURCE_DIR) + "/data/catalogue", &catalogue, &error)) << error;
    Ann_Input input;
    input.definition = [&catalogue](const std::string &name, Ann_Bytes *record, std::string *why) {
        Entity_Definition d;
        for (const Cat_Chassis &chassis : catalogue.chassis)
            if (chassis.file == name)
                return Chassis_Definition(catalogue, chassis, &d, why) && Write_Entity_Record(d, record, why);
        d.geometry = name + ".m";
        return Write_Entity_Record(d, record, why);
    };
    input.state.assign(state.begin(), state.end());
    input.object_states["Enemy1"] = {8, -1};
    Ann_Bytes bytes;
    ASSERT_TRUE(Write_Ann_World(std::string(MT7_SOURCE_DIR) + "/data/world/demo.wld", input, &bytes, &error)) << error;
    ASSERT_TRUE(Load_Bytes(std::string(bytes.begin(), bytes.end())));
    EXPECT_TRUE(BinaryWorldLoaded);
    CGear *restored = nullptr;
    for (Object_Class **o = Global_Entity_List->Begin(); o; o = Global_Entity_List->Next())
        if (CGear *gear = dynamic_cast<CGear *>(*o))
            if (gear->GetSide() == 2)
                restored = gear;
    ASSERT_NE(restored, nullptr);
    const Vector_3D_Class at = restored->Get_Transform()->Position();
    EXPECT_NEAR(at.x, saved.x, 1e-6);
    EXPECT_NEAR(at.z, saved.z, 1e-6);
    EXPECT_EQ(restored->GetLifePoints(), life);
    Close();

    // A saved state cut short by the block's end is not restored.
    input.state.resize(8 + 12);
    ASSERT_TRUE(Write_Ann_World(std::string(MT7_SOURCE_DIR) + "/data/world/demo.wld", input, &bytes, &error)) << error;
    ASSERT_TRUE(Load_Bytes(std::string(bytes.begin(), bytes.end())));
    restored = nullptr;
    for (Object_Class **o = Global_Entity_List->Begin(); o; o = Global_Entity_List->Next())
        if (CGear *gear = dynamic_cast<CGear *>(*o))
            if (gear->GetSide() == 2)
                restored = gear;
    ASSERT_NE(restored, nullptr);
    EXPECT_NEAR(restored->Get_Transform()->Position().x, saved.x - 25, 1e-6);
}

// Each walker of the loaded world, in list order: its kind, whether it
// stands in its animation script's initial state and set, whether its parts
// play an animation, and its shadow's side in texels (0 without a shadow).
std::vector<std::string> Walker_Starts()
{
    std::vector<std::string> rows;
    for (Object_Class **o = Global_Entity_List->Begin(); o; o = Global_Entity_List->Next()) {
        Biped_Gear_Class *walker = dynamic_cast<Biped_Gear_Class *>(*o);
        if (!walker)
            continue;
        const char *kind = dynamic_cast<CInfantery *>(walker)           ? "soldier"
                           : dynamic_cast<CMount *>(walker)             ? "mount"
                           : dynamic_cast<ChickenWalkerClass *>(walker) ? "chicken walker"
                           : dynamic_cast<CGear *>(walker)              ? "gear"
                                                                        : "walker";
        std::string row = kind;
        if (Animation_Manager_Class *m = walker->GetAnimationManager()) {
            const Animation_Event_Handler_Class *script = m->Get_Handler();
            row += m->Get_Current_State() == script->Initial_State ? " initial state"
                                                                   : " state " + std::to_string(m->Get_Current_State());
            row += m->Selected_Animation == script->Initial_Animation ? " initial set"
                                                                      : " set " + std::to_string(m->Selected_Animation);
        }
        float frame = 0.0f;
        row += First_Animation_Frame(*walker, frame) ? " animated" : " still";
        const Shadow_Geometry_Class *shadow = walker->GetShadow();
        row += " shadow " + std::to_string(shadow ? shadow->m_Dimension : 0);
        rows.push_back(row);
    }
    return rows;
}

// A resumed mission (a binary world with a state block) puts its units into
// the world without the reset a fresh one gives them: its walkers (the gear,
// the chicken walker, the mount and the three soldiers of the legged field)
// still stand in their animation scripts' initial states and sets, as the
// text world's do, and the soldier and the chicken walker cast 32-texel
// shadows, a gear 64.
TEST_F(Binary_World, AResumedMissionsWalkersStartInTheirAnimationsFirstState)
{
    ASSERT_TRUE(Open("legged.wld"));
    ASSERT_EQ(world->Load_Scene(), 1);
    const std::vector<std::string> text = Walker_Starts();
    Close();
    const std::vector<std::string> expected = {"gear initial state initial set animated shadow 64",
                                               "gear initial state initial set animated shadow 64",
                                               "chicken walker initial state initial set animated shadow 32",
                                               "mount initial state initial set animated shadow 0",
                                               "soldier initial state initial set animated shadow 32",
                                               "soldier initial state initial set animated shadow 32",
                                               "soldier initial state initial set animated shadow 32"};
    EXPECT_EQ(text, expected);

    Catalogue catalogue;
    std::string error;
    ASSERT_TRUE(Load_Catalogue(std::string(MT7_SOURCE_DIR) + "/data/catalogue", &catalogue, &error)) << error;
    Ann_Input input;
    input.definition = [&catalogue](const std::string &name, Ann_Bytes *record, std::string *why) {
        Entity_Definition d;
        for (const Cat_Chassis &chassis : catalogue.chassis)
            if (chassis.file == name)
                return Chassis_Definition(catalogue, chassis, &d, why) && Write_Entity_Record(d, record, why);
        for (const Cat_Chassis &unit : catalogue.units)
            if (unit.file == name)
                return Unit_Definition(catalogue, unit, &d, why) && Write_Entity_Record(d, record, why);
        d.geometry = name + ".m";
        return Write_Entity_Record(d, record, why);
    };
    input.state.assign(16, 0);
    Ann_Bytes bytes;
    ASSERT_TRUE(Write_Ann_World(std::string(MT7_SOURCE_DIR) + "/data/world/legged.wld", input, &bytes, &error))
        << error;
    ASSERT_TRUE(Load_Bytes(std::string(bytes.begin(), bytes.end())));
    ASSERT_TRUE(BinaryWorldLoaded);
    EXPECT_EQ(Walker_Starts(), text);
}

// A repair that mends a limping gear's legs ends the limp in its animation:
// the gear, standing still, stands again once its limp has reached the end
// of its stride, where before it limped on until its next idle.
TEST_F(Binary_World, ARepairedGearStopsLimpingInItsAnimation)
{
    ASSERT_TRUE(Open("legged.wld"));
    ASSERT_EQ(world->Load_Scene(), 1);
    Fixed_Frame_Time();
    CGear *gear = nullptr;
    for (Object_Class **o = Global_Entity_List->Begin(); o && !gear; o = Global_Entity_List->Next())
        if (CGear *g = dynamic_cast<CGear *>(*o); g && !g->IsUserControlled())
            gear = g;
    ASSERT_NE(gear, nullptr);
    Animation_Manager_Class *animation = gear->GetAnimationManager();
    ASSERT_NE(animation, nullptr);
    auto frames = [this, gear, animation](int n) {
        for (int frame = 0; frame < n; ++frame) {
            if (CBrainContext *brain = gear->GetBrain())
                brain->active = 0;
            gear->PurgeOrders();
            EXPECT_EQ(world->Game_Main_Loop(), 1);
        }
        return animation->Get_Current_State();
    };
    const int standing = frames(20);
    gear->AnalyseDamages(CGear::GEAR_EFFECT_CRIPPLED);
    ASSERT_TRUE(gear->IsLimping());
    const int limping = frames(20);
    ASSERT_NE(limping, standing);
    gear->RepairEntity();
    EXPECT_FALSE(gear->IsLimping());
    // The limp plays on at its own rate to the end of its stride before the
    // stand takes over: three seconds.
    EXPECT_EQ(frames(60), standing);
}

TEST_F(Binary_World, AChecksumOverOtherThanTheMainBlockLoadsNothing)
{
    std::string file = Read_All("missions/demo.ann");
    const uint32_t size = Word_At(file, 4);
    for (int change : {-1, 1}) {
        std::string copy = file + std::string(4, '\0');
        Put_Word(copy, 0,
                 dp_crc32(reinterpret_cast<const uint8_t *>(copy.data() + 4), static_cast<int>(size) + change));
        EXPECT_FALSE(Load_Bytes(copy.substr(0, file.size()))) << change;
        EXPECT_EQ(Entity_Amount, 0);
        Close();
    }
}

TEST_F(Binary_World, AStateBlockMarksTheWorldResumed)
{
    const std::string path = dir.path() + "/small.wld";
    Write_All(path, SMALL_WORLD);
    Ann_Input input = Small_Input();
    Ann_Bytes bytes;
    std::string error;
    ASSERT_TRUE(Write_Ann_World(path, input, &bytes, &error)) << error;
    ASSERT_TRUE(Load_Bytes(std::string(bytes.begin(), bytes.end())));
    EXPECT_FALSE(BinaryWorldLoaded);
    EXPECT_EQ(world->GetClippingDistance(), 700);
    Close();

    input.state.assign(16, 0);
    ASSERT_TRUE(Write_Ann_World(path, input, &bytes, &error)) << error;
    ASSERT_TRUE(Load_Bytes(std::string(bytes.begin(), bytes.end())));
    EXPECT_TRUE(BinaryWorldLoaded);
}

// Two team records, the second giving only its team: it keeps the first's
// mode and automatic squads.
TEST_F(Binary_World, TeamRecordsCarryModeAndAutomaticSquadsOver)
{
    const std::string path = dir.path() + "/teams.wld";
    Write_All(path, SMALL_WORLD);
    Ann_Bytes bytes;
    std::string error;
    ASSERT_TRUE(Write_Ann_World(path, Small_Input(), &bytes, &error)) << error;
    Ann_Bytes teams;
    for (uint32_t word : {223u, 0u, 101u, 226u, 227u, 1u, 223u, 0u, 104u, 1u})
        Ann_Put_U32(teams, word);
    ASSERT_TRUE(Load_Bytes(Inserted(bytes, teams)));
    const ai_team_config_struct &second = world->GetTeamConfiguration(5);
    EXPECT_EQ(second.team, 5u);
    EXPECT_EQ(second.mode, 2u);
    EXPECT_TRUE(second.autoSquad);
}

// The text form starts each team record afresh: the writer keeps that.
TEST_F(Binary_World, TheWriterKeepsEachTeamRecordItsOwn)
{
    const std::string path = dir.path() + "/teams.wld";
    Write_All(path, std::string(SMALL_WORLD) + "Team_Config\n{\n    Team_2\n    Reactive\n    Auto_Squad\n}\n"
                                               "Team_Config\n{\n    Team_5\n}\n");
    Ann_Bytes bytes;
    std::string error;
    ASSERT_TRUE(Write_Ann_World(path, Small_Input(), &bytes, &error)) << error;
    ASSERT_TRUE(Load_Bytes(std::string(bytes.begin(), bytes.end())));
    EXPECT_EQ(world->GetTeamConfiguration(2).mode, 2u);
    EXPECT_TRUE(world->GetTeamConfiguration(2).autoSquad);
    EXPECT_EQ(world->GetTeamConfiguration(5).team, 5u);
    EXPECT_EQ(world->GetTeamConfiguration(5).mode, 0u);
    EXPECT_FALSE(world->GetTeamConfiguration(5).autoSquad);
}

// A key the record does not list carries no value: key 57 of the world
// status is followed at once by the next key.
TEST_F(Binary_World, AKeyWithoutValueIsFollowedByTheNextKey)
{
    const std::string path = dir.path() + "/keys.wld";
    Write_All(path, "Sky_File\n{\n    Geometry: skydome.x\n    Texture: sky1.bmp\n}\n");
    Ann_Bytes bytes;
    std::string error;
    ASSERT_TRUE(Write_Ann_World(path, Small_Input(), &bytes, &error)) << error;
    Ann_Bytes status;
    Ann_Put_U32(status, 57);
    Ann_Put_U32(status, 30);
    Ann_Put_F32(status, 432.0f);
    Ann_Put_U32(status, 36);
    Ann_Put_U32(status, 650);
    Ann_Put_U32(status, 1);
    Ann_Bytes record;
    Ann_Put_U32(record, 28);
    Ann_Put_Checked(record, status);
    ASSERT_TRUE(Load_Bytes(Inserted(bytes, record)));
    EXPECT_FLOAT_EQ(world->GetFog().Fog_Max, 432.0f);
    EXPECT_EQ(world->GetClippingDistance(), 650);
}

TEST(Render_Speed_Check, TheBestDrawingDecides)
{
    struct Case {
        std::vector<double> drawings;
        bool adequate;
        const char *why;
    };
    const Case cases[] = {
        {{}, true, "never drawn"},
        {{50000, 150000, 100000}, true, "fast frames"},
        {{144268, 60000, 250000}, true, "one drawing that waited on a busy machine is not the renderer"},
        {{150000, 100000, 120000}, true, "a best frame of exactly the limit"},
        {{150000, 100001, 120000}, false, "no frame within the limit"},
    };
    for (const Case &c : cases) {
        Render_Speed speed;
        for (double d : c.drawings)
            speed.Add(d);
        EXPECT_EQ(speed.Adequate(), c.adequate) << c.why;
    }
}

// A slow renderer is told to the player on the mission's message line and
// in the log, as an error the mission survives, and the mission goes on.
TEST_F(Binary_World, ASlowRendererIsToldAndTheMissionGoesOn)
{
    ASSERT_TRUE(Open("w.ann"));
    ASSERT_NE(Global_Console, nullptr);
    Log_Capture log;
    for (double d : {144268.0, 180000.0, 150000.0})
        world->Get_Load_Speed().Add(d);
    world->Check_Rendering_Speed("w.ann");
    EXPECT_TRUE(log.Contains("144 ms at best")) << "the best of the frames is reported";
    EXPECT_FALSE(log.Contains("3DFX"));
    ASSERT_TRUE(Global_Console->MessageShown());
    EXPECT_NE(strstr(Global_Console->GetMessageText(), "SLOW RENDERER"), nullptr);
    EXPECT_EQ(world->Get_Load_Speed().Drawings(), 0) << "the next load measures afresh";

    Global_Console->SetMessageText("%s", "");
    world->Get_Load_Speed().Add(60000);
    world->Check_Rendering_Speed("w.ann");
    EXPECT_EQ(log.Count("at best"), 1) << "a fast renderer is not reported";
}

TEST(Binary_World_Writer, TheMissionBlockIsWhereTheFrontEndLooks)
{
    Temp_Dir dir;
    const std::string path = dir.path() + "/m.wld";
    Write_All(path, SMALL_WORLD);
    Ann_Input input = Small_Input();
    input.title = "Ridge";
    input.text = "Hold the ridge";
    input.number = 2;
    Ann_Bytes bytes;
    std::string error;
    ASSERT_TRUE(Write_Ann_World(path, input, &bytes, &error)) << error;
    const std::string file(bytes.begin(), bytes.end());
    const size_t block = Word_At(file, 8) + 8;
    ASSERT_LT(block + 100, file.size());
    EXPECT_STREQ(file.c_str() + block, "Ridge");
    const size_t second = block + 6 + strlen("Hold the ridge");
    EXPECT_EQ(file[second + 66] & 2, 2) << "the historical flag";
}

// A walking gear's record that a damage pairs with a soldier's animation
// script (sixteen sets, where the gear plays up to eighty-one): the gear
// is built without animations and says so, instead of ending the program
// at its first set past the script's.
TEST_F(Binary_World, AGearGivenASoldiersAnimationScriptGoesWithoutAnimations)
{
    ASSERT_TRUE(Open("demo.ann"));
    Set_Path(config->GetAsciiPath());
    for (const char *script : {"hornet.ecy", "trooper.ecy"}) {
        SCOPED_TRACE(script);
        Entity_Definition d;
        d.geometry = "hornet.m";
        d.animations = script;
        std::vector<uint8_t> record;
        std::string error;
        ASSERT_TRUE(Write_Entity_Record(d, &record, &error)) << error;
        Log_Capture log;
        Entity_Definition_Bound bound(reinterpret_cast<const char *>(record.data()), static_cast<int>(record.size()));
        char name[] = "Biped";
        CGear *gear = new CGear(name, false, reinterpret_cast<char *>(record.data()), nullptr, nullptr);
        const bool soldiers = std::string(script) == "trooper.ecy";
        EXPECT_EQ(gear->GetAnimationManager() == nullptr, soldiers);
        EXPECT_EQ(log.Contains("is not in its animation script; no animations"), soldiers);
        gear->Release();
    }
}

}   // namespace world_binary_test
