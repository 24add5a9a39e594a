// Unit spawners: the "FountainSystem" block of a world file (text and
// binary), the text writer read back, and the spawn cycle of a running
// mission: units come out at a fountain out of the player's way, up to the
// system's limits, return to their pools when they die or stray, and come
// out again.
#include "gameobjs/world/spawner.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "aisystem/brain/brain.h"
#include "aisystem/script/script.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/vehicles/vehicle_walker.h"
#include "gameobjs/vehicles/vehicle_chicken.h"
#include "gameobjs/vehicles/vehicle_infantry.h"
#include "gameobjs/vehicles/vehicle_mount.h"
#include "gameobjs/vehicles/vehicle_turret.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/world.h"
#include "render/graphbuf.h"
#include "terrain/collision.h"
#include "terrain/terrain.h"
#include "tests/support/recording_camera.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_folders.h"
#include "tools/lib/entity_record.h"
#include "tools/lib/spawner_record.h"
#include "util/fileio.h"
#include "util/mesh_cache.h"
#include "util/processor.h"
#include "util/timers.h"

namespace spawner_test {

namespace {

// A manager loaded from the text of a "FountainSystem" block (the text
// after the keyword, as the world reader hands it over).
class Text_Block : public ::testing::Test {
protected:
    void Load(const std::string &body)
    {
        dir.write("block.txt", body);
        FILE *file = fopen((dir.path() + "/block.txt").c_str(), "rt");
        ASSERT_NE(file, nullptr);
        manager->Load(file);
        fclose(file);
    }
    CFountain_Class *Fountain(int n)
    {
        auto &list = manager->Get_Fountains();
        CFountain_Class **f = list.Begin();
        for (int i = 0; i < n && f; ++i)
            f = list.Next();
        return f ? *f : nullptr;
    }
    std::vector<unsigned short> Indices(CFountain_Class *f)
    {
        unsigned short *indices = nullptr, count = 0;
        f->Get_Loadable_Info(&indices, &count);
        return std::vector<unsigned short>(indices, indices + count);
    }
    void TearDown() override { manager->Release(); }

    Temp_Dir dir;
    CFountain_Manager_Class *manager = new CFountain_Manager_Class;
};

TEST_F(Text_Block, SettingsKindsAndFountainsAreRead)
{
    Load("{\n"
         "  Active: true\n  MaxLiving: 3\n  PopLimit: 9\n"
         "  Loadable { DefinitionFile: mite ObjectType: Infantery_Object ScriptFile: grunt.scr }\n"
         "  Loadable { ObjectType: Jeep_Object }\n"   // no definition: refused, takes no number
         "  Loadable { DefinitionFile: drover ObjectType: Jeep_Object }\n"
         "  Fountain {\n"
         "    Name: north TeamID: Team_3 MaxLiving: 40 BatchSize: 9 SpawnMode: 2 MaxOutput: 5\n"
         "    Position: 10.5,2,-30 Rotation: 0,1.5,0\n"
         "    Homogeneous: false MinMagic 100 MaxMagic 200 KillDistance 300\n"
         "    LoadIndex: 1 LoadIndex: 0 LoadIndex: 1\n"
         "  }\n"
         "  Fountain { Flags: 1 LoadIndex: 0 }\n"
         "}\n"
         "Sky_File { }\n");
    EXPECT_TRUE(manager->Get_Active());
    EXPECT_EQ(manager->Get_Max_Alive_at_Instant(), 3u);
    EXPECT_EQ(manager->Get_Max_To_Spawn(), 9u);
    ASSERT_EQ(manager->Get_Num_Loadables(), 2u);
    fountain_loadable_struct *mite = manager->Get_Fountain_Loadable(0);
    fountain_loadable_struct *drover = manager->Get_Fountain_Loadable(1);
    EXPECT_STREQ(mite->definition.name, "mite");
    EXPECT_EQ(mite->objectType, 80u);
    EXPECT_STREQ(mite->scriptFile, "grunt.scr");
    EXPECT_STREQ(drover->definition.name, "drover");
    EXPECT_EQ(drover->objectType, 78u);
    EXPECT_EQ(drover->scriptFile, nullptr);
    EXPECT_EQ(manager->Get_Fountain_Loadable(2), nullptr);

    CFountain_Class *north = Fountain(0), *plain = Fountain(1);
    ASSERT_NE(plain, nullptr);
    EXPECT_STREQ(north->Get_Access_Name(), "north");
    EXPECT_EQ(north->Get_Team_ID(), 3);
    EXPECT_EQ(north->Get_Max_Alive(), 16) << "clamped";
    EXPECT_EQ(north->Get_Batch_Size(), 1) << "9 is refused";
    EXPECT_EQ(north->Get_Spawn_Mode(), 2);
    EXPECT_EQ(north->Get_Max_Spawn(), 5);
    EXPECT_EQ(north->Get_Flags().Word(), 256u) << "Homogeneous: only byte 0";
    EXPECT_FLOAT_EQ(north->Get_Min_Magic(), 100);
    EXPECT_FLOAT_EQ(north->Get_Max_Magic(), 200);
    EXPECT_FLOAT_EQ(north->Get_Kill_Distance(), 300);
    EXPECT_EQ(Indices(north), (std::vector<unsigned short>{1, 0})) << "a repeated index counts once";
    const Matrix_3D_Class *t = north->Get_Transform();
    EXPECT_NEAR(t->p[0], 10.5, 1e-6);
    EXPECT_NEAR(t->p[1], 2, 1e-6);
    EXPECT_NEAR(t->p[2], -30, 1e-6);
    const Matrix_3D_Class turned(0, 1.5, 0, Vector_3D_Class(0, 0, 0));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(t->m[r][c], turned.m[r][c], 1e-6);
    EXPECT_EQ(north->Get_View_Sphere().z, -30);
    EXPECT_EQ(north->Get_View_Sphere().radius, 4.0);

    EXPECT_EQ(plain->Get_Team_ID(), FOUNTAIN_NO_TEAM_ID) << "no TeamID: keeps 99";
    EXPECT_EQ(plain->Get_Flags().useMinDistance, 0) << "Flags: 1 switches the minimum distance off";
    EXPECT_EQ(plain->Get_Flags().homogeneous, 1);
    EXPECT_TRUE(plain->Get_Active());
}

TEST_F(Text_Block, EdgesOfTheGrammar)
{
    std::string sixteen;
    for (int i = 0; i < 17; ++i)
        sixteen += " LoadIndex: " + std::to_string(i);
    const std::string longName(200, 'n');
    Load("{\n"
         "  MaxLiving: 0\n"
         "  Fountain { Position: 1.0 ,2.0,3.0" + sixteen + " Name: " + longName + " }\n"
         "  Fountain { Active: MaxLiving: 3 }\n"
         "}\n");
    EXPECT_FALSE(manager->Get_Active()) << "a block without Active: loads but never runs";
    EXPECT_EQ(manager->Get_Max_Alive_at_Instant(), 0u);
    CFountain_Class *f = Fountain(0);
    ASSERT_NE(f, nullptr);
    // Blanks before the comma stop the position after its first number.
    EXPECT_EQ(f->Get_Transform()->p[0], 1.0);
    EXPECT_EQ(f->Get_Transform()->p[1], 0.0);
    EXPECT_EQ(Indices(f).size(), 16u) << "a 17th index is ignored";
    EXPECT_EQ(Indices(f).back(), 15);
    EXPECT_EQ(std::string(f->Get_Access_Name()), longName.substr(0, 127)) << "a long name is cut";
    // A keyword as the value of "Active:" reads as false and is lost.
    CFountain_Class *g = Fountain(1);
    ASSERT_NE(g, nullptr);
    EXPECT_FALSE(g->Get_Active());
    EXPECT_EQ(g->Get_Max_Alive(), 0);
}

TEST_F(Text_Block, AWrittenBlockReadsBackRounded)
{
    Load("{ Active: true MaxLiving: 2 PopLimit: 7\n"
         "  Loadable { DefinitionFile: mite ObjectType: Infantery_Object ScriptFile: grunt.scr }\n"
         "  Loadable { DefinitionFile: rhino ObjectType: Turret_Object }\n"
         "  Fountain { Name: east TeamID: No_Team ScriptFile: wave.scr Flags: 1 Active: false BatchSize: 2\n"
         "    Position: 1.234,-5.678,9.999 Rotation: 0.123,0,0 MinMagic 10.005 LoadIndex: 1 LoadIndex: 0 }\n"
         "  Fountain { Position: 4,4,4 LoadIndex: 0 }\n"
         "  Fountain { Name: idle }\n"   // no load index: not written
         "}\n");
    const std::string path = dir.path() + "/out.wld";
    FILE *out = fopen(path.c_str(), "wt");
    ASSERT_NE(out, nullptr);
    manager->Save(out);
    fclose(out);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const std::string written = text.str();
    EXPECT_EQ(written.rfind("FountainSystem\n{     \n\tActive:\ttrue     \n\tMaxLiving:\t2     \n", 0), 0u) << written;
    EXPECT_NE(written.find("\t\tPosition:\t 1.23,-5.68,10.00\n"), std::string::npos) << written;
    EXPECT_NE(written.find("\t\tTeamID:\tNo_Team \n"), std::string::npos);

    // Read back after the keyword, as the world reader would.
    CFountain_Manager_Class *back = new CFountain_Manager_Class;
    std::swap(back, manager);
    Load(written.substr(strlen("FountainSystem")));
    std::swap(back, manager);
    EXPECT_TRUE(back->Get_Active());
    EXPECT_EQ(back->Get_Max_Alive_at_Instant(), 2u);
    EXPECT_EQ(back->Get_Max_To_Spawn(), 7u);
    ASSERT_EQ(back->Get_Num_Loadables(), 2u);
    EXPECT_STREQ(back->Get_Fountain_Loadable(0)->scriptFile, "grunt.scr");
    EXPECT_EQ(back->Get_Fountain_Loadable(1)->objectType, 75u);
    int count = 0;
    for (CFountain_Class **f = back->Get_Fountains().Begin(); f; f = back->Get_Fountains().Next())
        ++count;
    EXPECT_EQ(count, 2) << "the fountain without indices is lost";
    CFountain_Class *east = *back->Get_Fountains().Begin();
    EXPECT_STREQ(east->Get_Access_Name(), "east");
    EXPECT_EQ(east->Get_Team_ID(), 0);
    EXPECT_FALSE(east->Get_Active());
    EXPECT_EQ(east->Get_Batch_Size(), 2);
    EXPECT_EQ(east->Get_Flags().Word(), 1u);
    ASSERT_NE(east->Get_User_Script(), nullptr);
    EXPECT_STREQ(east->Get_User_Script()->scriptName, "wave.scr");
    EXPECT_NEAR(east->Get_Transform()->p[0], 1.23, 1e-5);
    EXPECT_NEAR(east->Get_Transform()->p[2], 10.0, 1e-5);
    double a, b, c;
    east->Get_Rotation(a, b, c);
    EXPECT_NEAR(a, 0.12, 1e-6);
    EXPECT_NEAR(east->Get_Min_Magic(), 10.01, 1e-5);
    unsigned short *indices, n;
    east->Get_Loadable_Info(&indices, &n);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(indices[0], 1);
    CFountain_Class *second = *back->Get_Fountains().Next();
    EXPECT_EQ(second->Get_Team_ID(), FOUNTAIN_NO_TEAM_ID) << "a fountain without a team stays without one";
    back->Release();
}

// A binary body: 32-bit little-endian words, floats and strings.
struct Body {
    std::vector<char> bytes;
    Body &Int(int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xff));
        return *this;
    }
    Body &Float(float f)
    {
        int32_t v;
        memcpy(&v, &f, 4);
        return Int(v);
    }
    Body &String(const std::string &s)
    {
        bytes.insert(bytes.end(), s.begin(), s.end());
        bytes.push_back('\0');
        return *this;
    }
};

TEST(Spawner_Binary, TheBodyIsReadAndTheCursorLeftAfterIt)
{
    Body body;
    body.Int(306).Int(3).Int(299).Int(5).Int(300).Int(12);
    body.Int(301).Int(60).Int(2).Int(63).Int(80).Int(161).String(std::string(300, 's')).Int(1);
    // 335 has no action and takes no value: the next word is a keyword.
    body.Int(302).Int(62).String("gate").Int(108).Int(102).Int(335).Int(64).Float(7).Float(8).Float(9);
    body.Int(307).Int(4).Int(309).Int(0).Int(309).Int(0).Int(351).Float(250).Int(1);
    body.Int(1);
    body.Int(0x7777);   // the next record
    CFountain_Manager_Class *manager = new CFountain_Manager_Class;
    char *cursor = body.bytes.data();
    manager->Load(&cursor, body.bytes.data() + body.bytes.size());
    EXPECT_EQ(cursor, body.bytes.data() + body.bytes.size() - 4);
    EXPECT_TRUE(manager->Get_Active());
    EXPECT_EQ(manager->Get_Max_Alive_at_Instant(), 5u);
    EXPECT_EQ(manager->Get_Max_To_Spawn(), 12u);
    ASSERT_EQ(manager->Get_Num_Loadables(), 1u);
    fountain_loadable_struct *kind = manager->Get_Fountain_Loadable(0);
    EXPECT_EQ(kind->binary, 1);
    EXPECT_EQ(kind->definition.index, 2u);
    EXPECT_EQ(kind->objectType, 80u);
    EXPECT_EQ(strlen(kind->scriptFile), 127u);
    CFountain_Class *gate = *manager->Get_Fountains().Begin();
    EXPECT_STREQ(gate->Get_Access_Name(), "gate");
    EXPECT_EQ(gate->Get_Team_ID(), 3);
    EXPECT_EQ(gate->Get_Transform()->p[1], 8);
    EXPECT_EQ(gate->Get_Flags().homogeneous, 0);
    EXPECT_FLOAT_EQ(gate->Get_Max_Magic(), 250);
    unsigned short *indices, n;
    gate->Get_Loadable_Info(&indices, &n);
    EXPECT_EQ(n, 1);
    manager->Release();
}

TEST(Spawner_Binary, TheToolsRecordReadsBack)
{
    Spawner_System_Record system;
    system.active = true;
    system.max_living = 3;
    system.pop_limit = 10;
    system.kinds.push_back({4, 79, "hover.scr"});
    system.kinds.push_back({7, 80, ""});
    Spawner_Fountain_Record gate;
    gate.name = "gate";
    gate.team = 0;
    gate.position[0] = 12.5f;
    gate.rotation[1] = 1.0f;
    gate.script = "wave.scr";
    gate.max_living = 3;
    gate.batch_size = 2;
    gate.active = false;
    gate.flags = 1;
    gate.kill_distance = 700;
    gate.load_indices = {1, 0};
    system.fountains.push_back(gate);
    system.fountains.push_back(Spawner_Fountain_Record());
    std::vector<uint8_t> body = Write_Spawner_Record(system);
    char *start = reinterpret_cast<char *>(body.data()), *cursor = start;
    CFountain_Manager_Class *manager = new CFountain_Manager_Class;
    manager->Load(&cursor, start + body.size());
    EXPECT_EQ(cursor, start + body.size());
    EXPECT_TRUE(manager->Get_Active());
    EXPECT_EQ(manager->Get_Max_Alive_at_Instant(), 3u);
    EXPECT_EQ(manager->Get_Max_To_Spawn(), 10u);
    ASSERT_EQ(manager->Get_Num_Loadables(), 2u);
    EXPECT_EQ(manager->Get_Fountain_Loadable(0)->definition.index, 4u);
    EXPECT_EQ(manager->Get_Fountain_Loadable(0)->objectType, 79u);
    EXPECT_STREQ(manager->Get_Fountain_Loadable(0)->scriptFile, "hover.scr");
    EXPECT_EQ(manager->Get_Fountain_Loadable(1)->scriptFile, nullptr);
    CFountain_Class *f = *manager->Get_Fountains().Begin();
    EXPECT_STREQ(f->Get_Access_Name(), "gate");
    EXPECT_EQ(f->Get_Team_ID(), 0);
    EXPECT_EQ(f->Get_Transform()->p[0], 12.5);
    double a, b, c;
    f->Get_Rotation(a, b, c);
    EXPECT_EQ(b, 1.0);
    ASSERT_NE(f->Get_User_Script(), nullptr);
    EXPECT_EQ(f->Get_Max_Alive(), 3);
    EXPECT_EQ(f->Get_Batch_Size(), 2);
    EXPECT_FALSE(f->Get_Active());
    EXPECT_EQ(f->Get_Flags().Word(), 1u);
    EXPECT_FLOAT_EQ(f->Get_Kill_Distance(), 700);
    unsigned short *indices, n;
    f->Get_Loadable_Info(&indices, &n);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(indices[0], 1);
    CFountain_Class *plain = *manager->Get_Fountains().Next();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->Get_Team_ID(), FOUNTAIN_NO_TEAM_ID);
    EXPECT_EQ(plain->Get_Flags().Word(), FOUNTAIN_DEFAULT_FLAGS);
    manager->Release();
}

TEST(Spawner_Binary, ABodyCutShortStopsAtItsEnd)
{
    Body body;
    body.Int(299).Int(2).Int(302).Int(62).String("gate").Int(64).Float(1).Float(2);
    const size_t whole = body.bytes.size();
    // Cut inside the float, inside the string, inside a key.
    for (size_t cut : {whole - 2, whole - 12, size_t(10), size_t(2)}) {
        std::vector<char> bytes(body.bytes.begin(), body.bytes.begin() + cut);
        bytes.push_back('\x55');   // what follows the record is never read
        CFountain_Manager_Class *manager = new CFountain_Manager_Class;
        char *cursor = bytes.data();
        manager->Load(&cursor, bytes.data() + cut);
        EXPECT_EQ(cursor, bytes.data() + cut) << cut;
        manager->Release();
    }
}

// A fountain's request on a hand-made kind table: bare units, no world.
class Spawn_Request : public ::testing::Test {
protected:
    void SetUp() override
    {
        kinds[0] = &kind;
        kind.units = pool;
        for (int i = 0; i < 3; ++i)
            pool[i] = new fountain_unit_info_struct{new Entity_Class(static_cast<char *>(nullptr), false), nullptr, nullptr,
                                                    FOUNTAIN_UNIT_IN_RESERVE};
        fountain->Add_Index(0);
        fountain->Add_Index(5);   // names no kind
    }
    void TearDown() override
    {
        for (int i = 0; i < 3; ++i) {
            pool[i]->unit->Release();
            delete pool[i];
        }
        fountain->Release();
    }
    unsigned int Request(unsigned int room) { return fountain->Process_Spawn_Request(kinds, 1, room, &out); }

    fountain_loadable_struct kind;
    fountain_unit_info_struct *pool[4] = {};
    fountain_loadable_struct *kinds[1] = {};
    Single_List_Class<fountain_unit_info_struct *> out;
    CFountain_Class *fountain = new CFountain_Class(Matrix_3D_Class(), 2);
};

TEST_F(Spawn_Request, ABatchComesOutWholeOrNotAtAll)
{
    fountain->Set_Batch_Size(2);
    EXPECT_EQ(Request(1), 0u) << "no room for the batch";
    EXPECT_EQ(fountain->Get_Load_Cursor(), 0) << "the cursor stays";
    EXPECT_EQ(Request(4), 2u);
    EXPECT_EQ(fountain->Get_Num_Alive(), 2);
    EXPECT_EQ(pool[0]->state, FOUNTAIN_UNIT_IN_WORLD);
    EXPECT_EQ(pool[1]->state, FOUNTAIN_UNIT_IN_WORLD);
    EXPECT_EQ(pool[2]->state, FOUNTAIN_UNIT_IN_RESERVE);
    EXPECT_EQ(pool[0]->unit->GetSide(), 2);
    EXPECT_EQ(pool[0]->unit->GetBrain()->spawner, fountain);
    // Index 5 names no kind: nothing, though the cursor moves on.
    EXPECT_EQ(Request(4), 0u);
    EXPECT_EQ(fountain->Get_Load_Cursor(), 2);
    // Back to kind 0, which has one unit in reserve for a batch of two.
    EXPECT_EQ(Request(4), 0u);
    EXPECT_EQ(pool[2]->state, FOUNTAIN_UNIT_IN_RESERVE);
    fountain->Set_Spawn_Mode(3);
    fountain->Set_Batch_Size(1);
    EXPECT_EQ(Request(4), 0u) << "a mode above 2 is never served";
    fountain->Set_Spawn_Mode(2);
    EXPECT_EQ(Request(4), 0u) << "the cursor is on index 5 again";
    EXPECT_EQ(Request(4), 1u);
    int listed = 0;
    for (fountain_unit_info_struct **u = out.Begin(); u; u = out.Next())
        ++listed;
    EXPECT_EQ(listed, 3);
}

TEST(Spawner_Fountain, IndicesLimitsAndTheKillCount)
{
    CFountain_Class *f = new CFountain_Class(Matrix_3D_Class(), 0);
    for (unsigned short k = 0; k < 16; ++k)
        EXPECT_TRUE(f->Add_Index(k));
    EXPECT_FALSE(f->Add_Index(16));
    EXPECT_TRUE(f->Add_Index(3)) << "held already";
    EXPECT_TRUE(f->Delete_Index(3));
    unsigned short *indices, n;
    f->Get_Loadable_Info(&indices, &n);
    EXPECT_EQ(n, 15);
    EXPECT_EQ(indices[3], 15) << "the last index takes its place";
    EXPECT_FALSE(f->Delete_Index(3));
    // MaxOutput: the fountain switches itself off after that many deaths,
    // and again after the next one once switched back on.
    f->Set_Max_Spawn(2);
    f->Kill_Unit();
    EXPECT_TRUE(f->Get_Active());
    f->Kill_Unit();
    EXPECT_FALSE(f->Get_Active());
    f->Set_Active(true);
    f->Kill_Unit();
    EXPECT_FALSE(f->Get_Active());
    EXPECT_EQ(f->Get_Num_Alive(), 0) << "never below 0";
    f->Release();
}

TEST(Spawner_Drawing, EveryFountainShowsItsAxesWhileTheSystemRuns)
{
    init_rsqrt_table();
    Graphic_Buffer_Class *buffer = new Graphic_Buffer_Class(640, 480, 4);
    {
        Recording_Camera camera(buffer);   // identity view: camera space is world space
        CFountain_Manager_Class *manager = new CFountain_Manager_Class;
        Matrix_3D_Class at;
        at.p[0] = 5;
        CFountain_Class *f = new CFountain_Class(at, 1);
        manager->Add_Fountain(f);
        manager->Add_Fountain(f);   // listed once
        f->Release();
        manager->Submit_Geometry(camera);
        EXPECT_TRUE(camera.Polygons.empty()) << "nothing while the system is off";
        manager->Set_Active(true);
        manager->Submit_Geometry(camera);
        // Three arrows of four triangles: forward, side, then up in the
        // fountain's own colour.
        ASSERT_EQ(camera.Polygons.size(), 12u);
        EXPECT_EQ(camera.Polygons[0].vertices[0].color, 0xFF0000FFu);
        EXPECT_EQ(camera.Polygons[4].vertices[0].color, 0xFF00FF00u);
        EXPECT_EQ(camera.Polygons[8].vertices[0].color, 0xDCFF4040u);
        float top = 0;
        for (int i = 8; i < 12; ++i)
            for (const _D3DTLVERTEX &v : camera.Polygons[i].vertices)
                top = std::max(top, v.sy);
        EXPECT_NEAR(top, 10.0f, 1e-3) << "the up arrow is 10 long";
        manager->Delete_Fountain(f);
        camera.Polygons.clear();
        manager->Submit_Geometry(camera);
        EXPECT_TRUE(camera.Polygons.empty());
        manager->Release();
    }
    buffer->Release();
}

// ---------------------------------------------------------------------------
// The cycle in a running mission.

std::string Read_Data_File(const std::string &name)
{
    std::ifstream in(std::string(MT7_BUILD_DATA_DIR) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The player on the flat ground of the demo terrain; a fountain of "mite"
// infantry 450 m ahead of it, two units at a time, seven over the mission.
const char SPAWNER_WORLD[] =
    "Terrain_File { demo.lzm }\nSky_File { Geometry: dome.x }\n"
    "User_Header { Object_definition_file { Regular_Object pilot.def Team_1 }\n"
    "  Object_World_State { Object_position: 300.0; 12.0; 300.0; Object_Rotation: 0.0; 0.0; 0.0; } }\n"
    "FountainSystem\n{\n  Active: true\n  MaxLiving: 2\n  PopLimit: 5\n"
    "  Loadable { DefinitionFile: mite ObjectType: Infantery_Object }\n"
    "  Fountain { Name: north TeamID: Team_2 Position: 300,12,750 LoadIndex: 0 }\n"
    "}\n";

class Spawner_Mission : public ::testing::Test {
protected:
    virtual const char *World_Text() { return SPAWNER_WORLD; }
    void SetUp() override
    {
        ASSERT_EQ(getcwd(saved, sizeof saved), saved);
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        init_rsqrt_table();
        for (const char *name : {"mstrgear.bin", "mstrwpns.bin"})
            dir.write(name, Read_Data_File(name));
        dir.write("demo.lzm", Read_Data_File("terrains/demo.lzm"));
        for (const char *name : {"mite", "mite.m", "redoubt", "redoubt.m", "wlmgm", "wlmgm.m"})
            dir.write(name, Read_Data_File(std::string("objects/") + name));
        dir.write("w.wld", World_Text());
        Timer.Set_Time_Mode(0.05);
        Timer.Reset();
        config = new CConfiguration;
        config->SetWorldFileName("w.wld");
        MT7DRIVERS drivers = {nullptr, nullptr, config};
        world = new CWorld("w.wld", &drivers, nullptr);
        World = world;
        ASSERT_EQ(world->Load_Scene(), 1);
        manager = world->GetFountainManager();
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override
    {
        if (world) {
            world->Destroy_Scene();
            delete world;
        }
        World = nullptr;
        config->Release();
        Timer.Set_Time_Mode();
        EXPECT_EQ(chdir(saved), 0);
    }
    // Frames of 0.05 s until the system has `n` units out, at most `limit`.
    bool Run_Until_Spawned(unsigned int n, int limit = 200)
    {
        for (int i = 0; i < limit; ++i) {
            if (manager->Get_Num_Spawned() == n)
                return true;
            world->Game_Loop();
            ++frames;
        }
        return manager->Get_Num_Spawned() == n;
    }
    void Run(int n)
    {
        for (int i = 0; i < n; ++i)
            world->Game_Loop();
        frames += n;
    }
    std::vector<Entity_Class *> Out()
    {
        std::vector<Entity_Class *> units;
        auto &list = manager->Get_Spawned_Units();
        for (fountain_unit_info_struct **u = list.Begin(); u; u = list.Next())
            units.push_back((*u)->unit);
        return units;
    }
    int Listed(Entity_Class *unit)
    {
        int n = 0;
        for (Object_Class **o = Global_Entity_List->Begin(); o; o = Global_Entity_List->Next())
            n += *o == unit;
        return n;
    }

    Temp_Dir dir;
    char saved[4096];
    CConfiguration *config = nullptr;
    CWorld *world = nullptr;
    CFountain_Manager_Class *manager = nullptr;
    int frames = 0;   // run so far, 0.05 s each
};

TEST_F(Spawner_Mission, TheFountainKeepsItsPopulationUpToItsLimits)
{
    ASSERT_EQ(manager->Get_Num_Loadables(), 1u);
    fountain_unit_info_struct **pool = manager->Get_Fountain_Loadable(0)->units;
    ASSERT_NE(pool, nullptr);
    ASSERT_NE(pool[0], nullptr);
    ASSERT_NE(pool[1], nullptr);
    EXPECT_EQ(pool[2], nullptr) << "a pool of MaxLiving units";
    EXPECT_NE(dynamic_cast<CInfantery *>(pool[0]->unit), nullptr);

    // The first step spawns nothing; the first unit comes about 3 s in.
    Run(1);
    EXPECT_EQ(manager->Get_Num_Spawned(), 0u);
    ASSERT_TRUE(Run_Until_Spawned(1));
    // 1.5 + 1.0 + 0.2 s of waiting, each working step a frame after its
    // wait.
    EXPECT_GE(frames * 0.05, 2.7);
    EXPECT_LE(frames * 0.05, 3.1);
    Entity_Class *unit = Out()[0];
    EXPECT_EQ(unit->GetSide(), 2);
    EXPECT_TRUE(unit->IsInWorld());
    EXPECT_EQ(Listed(unit), 1);
    EXPECT_EQ(unit->GetBrain()->spawner, *manager->Get_Fountains().Begin());
    // At the fountain, within the unit's radius, facing away from it.
    const Matrix_3D_Class *at = unit->Get_Transform();
    EXPECT_NEAR(at->p[2], 750, unit->Get_bSphere().radius + 1.0);
    EXPECT_NEAR(at->m[2][2], -1.0, 1e-6);

    // The fountain cools down 3 s, then the second comes; MaxLiving holds
    // the system at two.
    ASSERT_TRUE(Run_Until_Spawned(2));
    Run(200);
    EXPECT_EQ(manager->Get_Num_Spawned(), 2u);

    // A death frees a place: the dead unit returns to its pool and comes
    // out again, listed once in the world.
    unit->InstantDeath();
    ASSERT_TRUE(Run_Until_Spawned(1));
    EXPECT_EQ(manager->Get_Num_Killed(), 1u);
    ASSERT_TRUE(Run_Until_Spawned(2));
    EXPECT_TRUE(unit->IsAlive());
    EXPECT_EQ(Listed(unit), 1);

    // PopLimit counts living and killed: two more deaths, two more units
    // (two out, three dead make five), then a death brings none.
    for (int death = 0; death < 2; ++death) {
        Out()[0]->InstantDeath();
        ASSERT_TRUE(Run_Until_Spawned(1));
        ASSERT_TRUE(Run_Until_Spawned(2));
    }
    EXPECT_EQ(manager->Get_Num_Killed(), 3u);
    Out()[0]->InstantDeath();
    ASSERT_TRUE(Run_Until_Spawned(1));
    Run(300);
    EXPECT_EQ(manager->Get_Num_Spawned(), 1u) << "five units made: no more";
    EXPECT_EQ(manager->Get_Num_Killed(), 4u);
}

TEST_F(Spawner_Mission, UnitsThatStrayAreTakenBackWithoutCountingAsKilled)
{
    ASSERT_TRUE(Run_Until_Spawned(2));
    // The player walks away: beyond the kill distance (580) of both units.
    Entity_Class *player = world->GetUserEntity();
    Matrix_3D_Class far = *player->Get_Transform();
    far.p[2] = 300 - 400;
    player->Teleport(far);
    std::vector<Entity_Class *> units = Out();
    // A unit in combat stays, whatever the distance.
    units[0]->GetBrain()->engagement_mode = ENGAGEMENT_COMBAT;
    ASSERT_TRUE(Run_Until_Spawned(1));
    Run(100);
    EXPECT_EQ(Out(), std::vector<Entity_Class *>{units[0]});
    EXPECT_TRUE(units[0]->IsAlive());
    units[0]->GetBrain()->engagement_mode = ENGAGEMENT_NONE;
    ASSERT_TRUE(Run_Until_Spawned(0));
    EXPECT_EQ(manager->Get_Num_Killed(), 0u);
    for (Entity_Class *unit : units) {
        EXPECT_FALSE(unit->IsAlive());
        EXPECT_TRUE(unit->WasKilledByFountain());
    }
    EXPECT_EQ((*manager->Get_Fountains().Begin())->Get_Num_Alive(), 0);
    // Back in range, the same units come out again: taking back is no death.
    far.p[2] = 300;
    player->Teleport(far);
    ASSERT_TRUE(Run_Until_Spawned(2, 400));
    EXPECT_TRUE(Out()[0] == units[0] || Out()[0] == units[1]);
}

TEST_F(Spawner_Mission, ActivateFountainSwitchesItByName)
{
    manager->Set_Fountain_Active(const_cast<char *>("North"), false);   // the name is compared exactly
    CFountain_Class *north = *manager->Get_Fountains().Begin();
    EXPECT_TRUE(north->Get_Active());
    manager->Set_Fountain_Active(const_cast<char *>("north"), false);
    EXPECT_FALSE(north->Get_Active());
    Run(200);
    EXPECT_EQ(manager->Get_Num_Spawned(), 0u);
    manager->Set_Fountain_Active(const_cast<char *>("north"), true);
    EXPECT_TRUE(Run_Until_Spawned(1));
}

// A turret post 450 m ahead of the player, on the other side, and a
// soldier of the player's side 35 m before it.
const char TURRET_SPAWNER_WORLD[] =
    "Terrain_File { demo.lzm }\nSky_File { Geometry: dome.x }\n"
    "User_Header { Object_definition_file { Regular_Object pilot.def Team_1 }\n"
    "  Object_World_State { Object_position: 300.0; 12.0; 300.0; Object_Rotation: 0.0; 0.0; 0.0; } }\n"
    "Object_Header { Object_definition_file { Infantery_Object mite Team_1 }\n"
    "  Object_World_State { Object_position: 300.0; 12.0; 715.0; Object_Rotation: 0.0; 0.0; 0.0; } }\n"
    "FountainSystem\n{\n  Active: true\n  MaxLiving: 1\n  PopLimit: 1\n"
    "  Loadable { DefinitionFile: redoubt ObjectType: Turret_Object }\n"
    "  Fountain { Name: post TeamID: Team_2 Position: 300,12,750 LoadIndex: 0 }\n"
    "}\n";

class Spawner_Turret : public Spawner_Mission {
protected:
    const char *World_Text() override { return TURRET_SPAWNER_WORLD; }
    // The turret wears its model and its gun's (its joints and the gun's
    // muzzle come from them), and the sides are awake.
    void SetUp() override
    {
        Mesh_Cache = new Mesh_Cache_Class;
        Global_AI_Awake = true;
        Spawner_Mission::SetUp();
    }
    void TearDown() override
    {
        Spawner_Mission::TearDown();
        Global_AI_Awake = false;
        delete Mesh_Cache;
        Mesh_Cache = nullptr;
        Reset_Collision_Hooks();
    }
};

// A turret a spawner builds sees with instruments of its own: it finds the
// soldier standing before it, takes it for its target and fires on it.
TEST_F(Spawner_Turret, ASpawnedTurretSeesAnIntruderAndFiresOnIt)
{
    ASSERT_TRUE(Run_Until_Spawned(1));
    CTurret *turret = dynamic_cast<CTurret *>(Out()[0]);
    ASSERT_NE(turret, nullptr);
    EXPECT_NE(turret->GetSensorControlPanel(), nullptr);
    CWeapon *gun = turret->GetWeapon(0);
    ASSERT_NE(gun, nullptr);
    const int ammo = gun->GetAmmoLeft();
    CInfantery *intruder = nullptr;
    for (Object_Class **o = Global_Entity_List->Begin(); o && !intruder; o = Global_Entity_List->Next())
        intruder = dynamic_cast<CInfantery *>(*o);
    ASSERT_NE(intruder, nullptr);
    // The player comes near enough for the post to wake.
    Entity_Class *player = world->GetUserEntity();
    Matrix_3D_Class near = *player->Get_Transform();
    near.p[2] = 690;
    player->Teleport(near);
    int frame = 0;
    for (; frame < 400 && gun->GetAmmoLeft() == ammo; ++frame)
        Run(1);
    EXPECT_EQ(turret->GetBrain()->weapons_target, intruder) << "after " << frame << " frames";
    EXPECT_LT(gun->GetAmmoLeft(), ammo) << "rounds left the gun";
}

TEST_F(Spawner_Mission, ABinaryKindBuildsItsUnitsFromTheWorldsTables)
{
    // The master list's definitions as a binary world file hands them over.
    std::vector<char *> definitions;
    std::vector<int> sizes;
    for (int i = 0; i < world->GetGearCount(); ++i) {
        definitions.push_back(world->GetGearDefinition(i));
        sizes.push_back(world->GetGearDefinitionSize(i));
    }
    ASSERT_FALSE(definitions.empty());
    Body body;
    body.Int(306).Int(3).Int(299).Int(1);
    body.Int(301).Int(60).Int(0).Int(63).Int(80).Int(1);                          // kind 0: Infantery_Object
    body.Int(301).Int(60).Int(static_cast<int32_t>(definitions.size())).Int(1);   // kind 1: no such definition
    body.Int(302).Int(309).Int(0).Int(309).Int(1).Int(1).Int(1);
    CFountain_Manager_Class *binary = new CFountain_Manager_Class;
    binary->SetBinaryBuffers(definitions.data(), sizes.data(), static_cast<unsigned int>(definitions.size()),
                             world->GetWeaponMasterTable(), 0, world->GetWeaponMasterTable());
    char *cursor = body.bytes.data();
    binary->Load(&cursor, body.bytes.data() + body.bytes.size());
    binary->Initialize_Assets();
    fountain_unit_info_struct **pool = binary->Get_Fountain_Loadable(0)->units;
    ASSERT_NE(pool, nullptr);
    ASSERT_NE(pool[0], nullptr);
    EXPECT_NE(dynamic_cast<CInfantery *>(pool[0]->unit), nullptr);
    fountain_unit_info_struct **none = binary->Get_Fountain_Loadable(1)->units;
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none[0], nullptr) << "an index past the table builds nothing";
    binary->Release();
}

// A spawner's units are read within their definitions' sizes: a record
// whose first block claims a megabyte, or a table without sizes, reads
// nothing past the record (the address checker watches).
TEST_F(Spawner_Mission, ABinaryKindReadsItsDefinitionWithinItsSize)
{
    Entity_Definition d;
    d.has_stats = true;   // the record's first block
    d.armor = 2;
    std::vector<uint8_t> record;
    ASSERT_TRUE(Write_Entity_Record(d, &record, nullptr));
    const int size = static_cast<int>(record.size());
    std::vector<char> claims(record.begin(), record.end());
    const uint32_t megabyte = 1u << 20;
    memcpy(&claims[8], &megabyte, 4);   // the Stats block's size word, after its token and CRC
    claims.shrink_to_fit();
    char *definitions[1] = {claims.data()};
    Body body;
    body.Int(306).Int(3).Int(299).Int(1);
    body.Int(301).Int(60).Int(0).Int(63).Int(80).Int(1);
    body.Int(302).Int(309).Int(0).Int(309).Int(1).Int(1).Int(1);
    for (const int *sizes : {&size, static_cast<const int *>(nullptr)}) {
        CFountain_Manager_Class *binary = new CFountain_Manager_Class;
        binary->SetBinaryBuffers(definitions, sizes, 1, world->GetWeaponMasterTable(), 0,
                                 world->GetWeaponMasterTable());
        char *cursor = body.bytes.data();
        binary->Load(&cursor, body.bytes.data() + body.bytes.size());
        binary->Initialize_Assets();
        fountain_unit_info_struct **pool = binary->Get_Fountain_Loadable(0)->units;
        ASSERT_NE(pool, nullptr);
        EXPECT_EQ(pool[0] != nullptr, sizes != nullptr) << "without sizes no unit is built";
        binary->Release();
    }
}

// Two fountains: one of a kind with a script of its own, one whose units
// borrow copies of the fountain's script.
const char SCRIPTED_WORLD[] =
    "Terrain_File { demo.lzm }\nSky_File { Geometry: dome.x }\n"
    "User_Header { Object_definition_file { Regular_Object pilot.def Team_1 }\n"
    "  Object_World_State { Object_position: 300.0; 12.0; 300.0; Object_Rotation: 0.0; 0.0; 0.0; } }\n"
    "FountainSystem\n{\n  Active: true\n  MaxLiving: 2\n"
    "  Loadable { DefinitionFile: mite ObjectType: Infantery_Object ScriptFile: grunt.scr }\n"
    "  Loadable { DefinitionFile: mite ObjectType: Infantery_Object }\n"
    "  Fountain { Position: 300,12,750 LoadIndex: 0 }\n"
    "  Fountain { Position: 750,12,300 ScriptFile: wave.scr LoadIndex: 1 }\n"
    "}\n";

class Spawner_Scripts : public Spawner_Mission {
protected:
    const char *World_Text() override { return SCRIPTED_WORLD; }
    fountain_unit_info_struct *Entry(Entity_Class *unit)
    {
        for (unsigned short k = 0; k < manager->Get_Num_Loadables(); ++k)
            for (fountain_unit_info_struct **u = manager->Get_Fountain_Loadable(k)->units; *u; ++u)
                if ((*u)->unit == unit)
                    return *u;
        return nullptr;
    }
};

TEST_F(Spawner_Scripts, UnitsRunTheirOwnScriptOrABorrowedCopy)
{
    fountain_unit_info_struct *own = manager->Get_Fountain_Loadable(0)->units[0];
    ASSERT_NE(own->ownScript, nullptr);
    EXPECT_STREQ(own->ownScript->scriptName, "grunt.scr");
    EXPECT_EQ(own->unit->GetScript(), nullptr) << "in reserve the unit runs nothing";
    EXPECT_EQ(manager->Get_Fountain_Loadable(1)->units[0]->ownScript, nullptr);

    ASSERT_TRUE(Run_Until_Spawned(2));
    Entity_Class *borrower = nullptr;
    for (Entity_Class *unit : Out()) {
        fountain_unit_info_struct *u = Entry(unit);
        ASSERT_NE(u, nullptr);
        if (u->ownScript) {
            EXPECT_EQ(unit->GetScript(), u->ownScript);
            EXPECT_EQ(u->poolScript, nullptr);
        } else {
            borrower = unit;
            ASSERT_NE(u->poolScript, nullptr);
            // The world names no project of its own: the copy runs in the
            // brain manager's default one. A copy that could not be linked
            // has ended, and the side brain lets go of it after the lend.
            if (u->poolScript->IsBroken())
                EXPECT_TRUE(unit->GetScript() == u->poolScript || unit->GetScript() == nullptr);
            else
                EXPECT_EQ(unit->GetScript(), u->poolScript);
            EXPECT_STREQ(u->poolScript->scriptName, "wave.scr");
        }
    }
    ASSERT_NE(borrower, nullptr);
    // The borrowed copy goes back to the fountain with the unit's death and
    // is lent to the next unit it sends out.
    Script_Class *lent = Entry(borrower)->poolScript;
    (*manager->Get_Fountains().Begin())->Set_Active(false);   // only the borrowers' fountain sends units
    borrower->InstantDeath();
    ASSERT_TRUE(Run_Until_Spawned(1));
    EXPECT_EQ(Entry(borrower)->poolScript, nullptr);
    EXPECT_EQ(borrower->GetScript(), nullptr);
    EXPECT_TRUE(lent->IsTerminated());
    ASSERT_TRUE(Run_Until_Spawned(2, 400));
    int borrowers = 0;
    for (Entity_Class *unit : Out())
        if (!Entry(unit)->ownScript) {
            ++borrowers;
            EXPECT_EQ(Entry(unit)->poolScript, lent);
        }
    EXPECT_EQ(borrowers, 1);
}

// The demo world the build made: its fountain puts units into the mission
// behind the player as the frames go by.
TEST(Spawner_Demo_World, TheDemoWorldsFountainProducesUnits)
{
    char saved[4096];
    ASSERT_EQ(getcwd(saved, sizeof saved), saved);
    ASSERT_EQ(chdir(MT7_BUILD_DATA_DIR), 0);
    init_rsqrt_table();
    Timer.Set_Time_Mode(0.05);
    Timer.Reset();
    CConfiguration *config = new CConfiguration("mt7.cfg");
    config->SetWorldFileName("demo.wld");
    MT7DRIVERS drivers = {nullptr, nullptr, config};
    CWorld *world = new CWorld("demo.wld", &drivers, nullptr);
    World = world;
    EXPECT_EQ(world->Load_Scene(), 1);
    CFountain_Manager_Class *manager = world->GetFountainManager();
    EXPECT_TRUE(manager->Get_Active());
    EXPECT_GE(manager->Get_Num_Loadables(), 1u);
    for (int i = 0; i < 200 && manager->Get_Num_Spawned() == 0; ++i)
        world->Game_Loop();
    EXPECT_GT(manager->Get_Num_Spawned(), 0u);
    world->Destroy_Scene();
    delete world;
    World = nullptr;
    config->Release();
    Timer.Set_Time_Mode();
    Set_Path("");
    EXPECT_EQ(chdir(saved), 0);
}

}   // namespace

}   // namespace spawner_test
