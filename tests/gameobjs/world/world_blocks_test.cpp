// The world file's scripting, surface and message blocks, the world's
// console commands, and units of other players.
#include "gameobjs/world/world.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "aisystem/brain/brain.h"
#include "aisystem/brain/tactics.h"
#include "aisystem/script/script.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/curves.h"
#include "gameobjs/world/userpath.h"
#include "gameobjs/weapons/weapon.h"
#include "models/hierobj.h"
#include "models/walkable.h"
#include "render/fog.h"
#include "terrain/srfcqual.h"
#include "tests/support/temp_dir.h"
#include "tools/lib/ann_writer.h"
#include "util/fileio.h"
#include "util/mesh_cache.h"
#include "util/processor.h"
#include "util/timers.h"

namespace world_blocks_test {

namespace {

// Load puts this block in front of the text it is given, so a test's text holds just the blocks it
// is about.
const char SKY[] = "Sky_File { Geometry: dome.x }\n";

// Gives a test a built but still empty world, in a temporary directory that is also the working
// directory. Relative names such as w.wld therefore resolve there, and a file that a test names
// without writing it is absent from that directory.
class World_Blocks : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old directory has to be read before the chdir below, since TearDown goes back to it.
        ASSERT_EQ(getcwd(saved, sizeof saved), saved);
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        init_rsqrt_table();
        // The world is handed this pointer through the drivers, so the configuration must outlive
        // it: TearDown deletes the world first and releases the configuration after.
        config = new CConfiguration;
        MT7DRIVERS drivers = {nullptr, nullptr, config};
        world = new CWorld("world1.wld", &drivers, nullptr);
        // The global and the member name the same world. A test that builds another world to load
        // or run sets both again.
        World = world;
    }
    void TearDown() override
    {
        // A test that deletes the world itself leaves null here, which keeps it from being
        // destroyed twice.
        if (world) {
            world->Destroy_Scene();
            delete world;
        }
        World = nullptr;
        config->Release();
        // Members are destroyed after TearDown, so the process has left the temporary directory by
        // the time dir goes.
        EXPECT_EQ(chdir(saved), 0);
    }
    // Writes the text behind the sky block as w.wld, points the configuration at it and passes on
    // the world's own verdict. World::Load takes no name, so the configuration must be set first.
    bool Load(const std::string &text)
    {
        dir.write("w.wld", std::string(SKY) + text);
        config->SetWorldFileName("w.wld");
        return world->Load();
    }
    Temp_Dir dir;
    char saved[4096];
    CConfiguration *config = nullptr;
    CWorld *world = nullptr;
};

TEST_F(World_Blocks, ScriptingSurfacesAndMessagesAreRead)
{
    // The number before the colon is the key that LookupText takes, and the rest of the line is
    // the message.
    dir.write("msgs.txt", "3:Hold the bridge\n");
    ASSERT_TRUE(Load("Scripting {\n"
                     "  Script_Project { mission.prj }\n"
                     "  Script_Library { lib.scr }\n"
                     "  Script_File { world.scr }\n"
                     "  Script_File { WORLD.scr }\n"
                     "}\n"
                     "Surfaces {\n NumEntries: 2\n"
                     " Name: mud { Index: 0 Color: 90,70,50 Friction: 0.5 Damage: 0 }\n"
                     " Name: rock { Index: 1 Color: 120,120,120 Friction: 0.9 Damage: 3 }\n"
                     "}\n"
                     "UserMessageFile { msgs.txt }\n"));
    CBrain_Manager_Class *brains = Global_AI_Manager;
    ASSERT_NE(brains, nullptr);
    ASSERT_NE(brains->project, nullptr);
    ASSERT_NE(brains->worldScript, nullptr);
    // The second script replaces the first as the world script; the
    // project lists one script of that name, whatever its case.
    EXPECT_STREQ(brains->worldScript->Name, "WORLD.scr");
    EXPECT_EQ(brains->project->scripts.size(), 1u);
    EXPECT_FALSE(brains->project->linking);

    ASSERT_NE(world->GetSurfaceTable(), nullptr);
    // One table is shared: the global points at the world's own, not at a copy.
    EXPECT_EQ(SurfaceQualityTable, world->GetSurfaceTable());
    EXPECT_EQ(world->GetSurfaceTable()->getNumEntries(), 2);
    // Rock has Index 1 and is also the second entry, so this does not tell position from Index.
    // The binary form test below does, with Index 4 at position 0.
    EXPECT_FLOAT_EQ((*world->GetSurfaceTable())[1]->info.friction, 0.9f);

    EXPECT_STREQ(world->LookupText(3), "Hold the bridge");
}

// A script named without a project of the world's joins the brain
// manager's default project, which lists it for linking.
TEST_F(World_Blocks, AScriptWithoutAProjectJoinsTheDefaultOne)
{
    ASSERT_TRUE(Load("Scripting { Script_File { alone.scr } }\n"));
    ASSERT_NE(Global_AI_Manager->worldScript, nullptr);
    ASSERT_NE(Global_AI_Manager->project, nullptr);
    EXPECT_STREQ(Global_AI_Manager->project->Name, "None");
    ASSERT_EQ(Global_AI_Manager->project->scripts.size(), 1u);
    // The same object, not a second script of the same name.
    EXPECT_EQ(Global_AI_Manager->project->scripts[0], Global_AI_Manager->worldScript);
}

// The AI's tactics start at the first terrain or the first unit, knowing
// whether the world is in space.
TEST_F(World_Blocks, TacticsStartInSpaceWhenAUnitComesBeforeAnyTerrain)
{
    ASSERT_NE(Global_Tactical_Manager, nullptr);
    // Starts at the opposite of the expected value, so the check below passes only if the load has
    // set it.
    Global_Tactical_Manager->space = false;
    // An empty unit block is enough to start the tactics. The terrain that follows it comes too
    // late to turn the mission into a ground one.
    ASSERT_TRUE(Load("Object_Header { }\nTerrain_File { later.lzm }\n"));
    EXPECT_EQ(SpaceMission, 1);
    EXPECT_TRUE(Global_Tactical_Manager->space);
}

TEST_F(World_Blocks, TacticsStartOnTheGroundAfterATerrain)
{
    ASSERT_NE(Global_Tactical_Manager, nullptr);
    Global_Tactical_Manager->space = true;
    // No missing.lzm is written, yet the load succeeds and the mission is on the ground: what
    // counts is that terrain blocks came before the unit.
    ASSERT_TRUE(Load("Terrain_File { none }\nTerrain_File { missing.lzm }\nObject_Header { }\n"));
    EXPECT_EQ(SpaceMission, 0);
    EXPECT_FALSE(Global_Tactical_Manager->space);
}

// A marker model of three parts: the root and two children.
const char MARKER_X[] =
    "xof 0302txt 0032\n\nHeader {\n 1;\n 0;\n 1;\n}\n\n"
    "Frame marker {\n FrameTransformMatrix {\n  1.0,0.0,0.0,0.0,\n  0.0,1.0,0.0,0.0,\n  0.0,0.0,1.0,0.0,\n"
    "  0.0,0.0,0.0,1.0;;\n }\n"
    " Frame a {\n  FrameTransformMatrix {\n   1.0,0.0,0.0,0.0,\n   0.0,1.0,0.0,0.0,\n   0.0,0.0,1.0,0.0,\n"
    "   5.0,0.0,0.0,1.0;;\n  }\n }\n"
    " Frame b {\n  FrameTransformMatrix {\n   1.0,0.0,0.0,0.0,\n   0.0,1.0,0.0,0.0,\n   0.0,0.0,1.0,0.0,\n"
    "   0.0,0.0,7.0,1.0;;\n  }\n }\n"
    "}\n";

TEST_F(World_Blocks, WalkableGraphFilesGiveNodesAndLinks)
{
    // The cache is a global that the fixture does not set up, so this test makes it for the marker
    // model and deletes it at the end.
    Mesh_Cache = new Mesh_Cache_Class;
    Mesh_Cache->SetCachePath("./");
    Set_Path("");
    dir.write("marker.x", MARKER_X);
    // The second case has the same kind of vertex line as the first but puts it before the
    // geometry, and is refused. The third names a model that does not exist.
    struct Case {
        const char *text;
        bool read;
    } cases[] = {
        {"Geometry_File: marker.x\nVertex 1 { 0 2 }\nVertex -1 { 0 }\nVertex 7 { 1 }\nVertex 2 { }\n", true},
        {"Vertex 0 { 1 }\nGeometry_File: marker.x\n", false},
        {"Geometry_File: nothing.x\n", false},
    };
    for (const Case &c : cases) {
        dir.write("bridge.wlk", c.text);
        walkable_graph_struct graph;
        char name[] = "bridge.wlk";
        EXPECT_EQ(world->LoadWalkableGraph(name, graph), c.read) << c.text;
        if (c.read) {
            // The root and two children make three nodes. This check must be fatal, because the
            // lines below index up to node 2.
            ASSERT_GE(graph.Node_Count, 3) << c.text;
            ASSERT_EQ(graph.Nodes[1].Link_Count, 2);
            EXPECT_EQ(graph.Nodes[1].Links[1], 2);
            // Node -1 (unsigned, past the nodes), node 7 and an empty list
            // are ignored.
            EXPECT_EQ(graph.Nodes[0].Link_Count, 0);
            EXPECT_EQ(graph.Nodes[2].Link_Count, 0);
        }
        // The caller has to give back the model's reference. A refused read is handled the same
        // way, in case it had already stored a model.
        if (graph.Object)
            graph.Object->Release();
        // Cleared so that graph no longer holds the released pointer when it goes out of scope.
        graph.Object = nullptr;
    }
    char missing[] = "missing.wlk";
    walkable_graph_struct graph;
    EXPECT_FALSE(world->LoadWalkableGraph(missing, graph));
    EXPECT_FALSE(world->LoadWalkableGraph(nullptr, graph));
    // The cache goes last, after the graphs in the loop have released their models.
    delete Mesh_Cache;
    Mesh_Cache = nullptr;
}

// A binary path record, tag by tag.
struct Record {
    // Appending may move the storage, so take a cursor into it only once the record is complete.
    std::vector<char> bytes;
    // Appends the low byte first, whatever the machine's own order: 209 becomes D1 00 00 00. It
    // returns the record so that calls can be chained.
    Record &U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<char>(v >> (8 * i)));
        return *this;
    }
    Record &Point(uint32_t tag, float x, float y, float z)
    {
        U32(tag);
        for (float f : {x, y, z}) {
            // Copies the float's bits instead of converting its value: 1.0 goes out as 0x3F800000,
            // not as 1. A point takes 16 bytes with its tag.
            uint32_t v;
            memcpy(&v, &f, 4);
            U32(v);
        }
        return *this;
    }
    Record &Text(uint32_t tag, const char *text)
    {
        U32(tag);
        // The + 1 takes the terminating zero along, which is what marks the end of the text: tag
        // and "patrol" make 4 + 7 = 11 bytes.
        bytes.insert(bytes.end(), text, text + strlen(text) + 1);
        return *this;
    }
    // A curve's own record: four points and its end tag.
    Record &Curve()
    {
        // The whole curve is 4 + 4 * 16 + 4 = 72 bytes. Its end tag is the same 1 that closes a
        // path, so a reader has to know which of the two it is in.
        U32(209);
        for (int i = 0; i < 4; ++i)
            Point(206, float(i), 0, 0);
        return U32(1);
    }
};

TEST_F(World_Blocks, BinaryPathRecordsReadAsTheTextForm)
{
    // A curve before two points is passed over (the point after it still
    // belongs to it); the points after a curve and after a line belong to
    // them; the end tag closes the record and
    // the next record's bytes stay.
    Record r;
    r.Text(204, "patrol").Curve().Point(205, 10, 0, 5).Point(206, 7, 7, 7).Point(206, 1, 2, 3);
    r.Point(206, 2, 0, 0).Curve();
    r.Point(206, 9, 9, 9).U32(208).Point(206, 8, 8, 8).Point(206, 3, 0, 0).Text(207, "rep").U32(1).U32(77);
    char *cursor = r.bytes.data();
    const char *end = cursor + r.bytes.size();
    UserPath *path = world->LoadPath(&cursor, end);
    ASSERT_NE(path, nullptr);
    EXPECT_STREQ(path->Name, "patrol");
    // The three are (1,2,3), (2,0,0) and (3,0,0). The points 7,7,7 and 9,9,9 went to the curves
    // before them and 8,8,8 to the line.
    EXPECT_EQ(path->GetNumControlPoints(), 3);
    EXPECT_EQ(path->GetAnchorPoint().x, 10);
    // The four bytes left are the 77, standing for the start of the next record.
    EXPECT_EQ(cursor, end - 4) << "the cursor stops behind the end tag";
    path->Release();

    // A record that runs out, or a curve that does not read, is refused
    // and the cursor goes to the end.
    for (size_t cut : {size_t(6), r.bytes.size() - 8}) {
        cursor = r.bytes.data();
        EXPECT_EQ(world->LoadPath(&cursor, r.bytes.data() + cut), nullptr) << cut;
        EXPECT_EQ(cursor, r.bytes.data() + cut);
    }
    Record broken;
    broken.U32(209).Point(206, 1, 1, 1);   // no end tag for the curve
    cursor = broken.bytes.data();
    EXPECT_EQ(world->LoadPath(&cursor, cursor + broken.bytes.size()), nullptr);
    // A null cursor and a null pointer to the cursor are both refused without being read through.
    cursor = nullptr;
    EXPECT_EQ(world->LoadPath(&cursor, nullptr), nullptr);
    EXPECT_EQ(world->LoadPath(nullptr, nullptr), nullptr);
}

// What a load left of the surface table and the paths, as text.
std::string Surfaces_And_Paths(CWorld &world)
{
    std::ostringstream out;
    // Needs a world whose surfaces have been read, since the table is used without a null check.
    TSurfaceQualityTable &table = *world.GetSurfaceTable();
    out << "surfaces " << table.getNumEntries() << "\n";
    for (int i = 0; i < table.getNumEntries(); ++i) {
        const TSurface &e = *table[i];
        const TSurfaceInfo &f = e.info;
        // The index is printed as stored, next to the order of the entries, so a difference in
        // either shows. The casts to int make the colour parts print as numbers even where they
        // are stored as characters.
        out << e.index << " colour " << int(e.color[0]) << "," << int(e.color[1]) << "," << int(e.color[2])
            << " friction " << f.friction << " damage " << f.damage << " cost " << f.movementCost << " flags "
            << f.flags << " dust " << int(f.dustColor[0]) << "," << int(f.dustColor[1]) << ","
            << int(f.dustColor[2]) << " word " << f.dustColorWord << " index " << int(f.dustIndex) << " sound "
            << (f.waveSound ? f.waveSound->Name : "none") << "\n";
    }
    // The list keeps the place of the walk itself, so nothing inside the loop may start another
    // walk over the paths. The curves below are walked in the path's own list.
    for (UserPath **p = Global_Paths_List->Begin(); p; p = Global_Paths_List->Next()) {
        UserPath &path = **p;
        out << "path " << path.Name << " points " << path.GetNumControlPoints() << " curves "
            << path.GetNumCurves();
        for (CubicPolynomialCurve **c = path.GetCurves().Begin(); c; c = path.GetCurves().Next())
            for (int i = 0; i < (*c)->Size(); ++i)
                out << " (" << (*c)->Px(i).x << "," << (*c)->Px(i).y << "," << (*c)->Px(i).z << ")";
        out << "\n";
    }
    return out.str();
}

// A surface's sound, as the juke box would reserve it: here a named object.
CMetaClass *Named_Sound(const char *name)
{
    // A new object for every call, which is why the dump compares sounds by name and not by
    // pointer.
    return new CMetaClass(name);
}

// A world's surface table and its paths' curves cross into the binary
// form: the game's binary reader makes of annmake's records what the text
// reader makes of the blocks, a curve met before two points included.
TEST_F(World_Blocks, SurfacesAndCurvesReadTheSameFromTheBinaryForm)
{
    // Rock and ice leave fields out so that the defaults are compared as well, and the bend has a
    // fifth point that neither reader may keep.
    const std::string blocks =
        "Surfaces {\n NumEntries: 3\n"
        " Name: mud { Index: 4 Color: 90,70,50 Friction: 0.5 Damage: 2 MovementCost: 1.5 Flags: 6\n"
        "   DustColor: 10,20,30 DustIndex: 1 WaveFile: \"mud.wav\" }\n"
        " Name: rock { Index: 1 Color: 120,120,120 Friction: 0.9 Damage: 3 }\n"
        " Name: ice { Friction: 0.1 }\n"
        "}\n"
        "Path {\n Name: river\n Anchor: 100,0,100\n Control_Point: 0,0,0\n Control_Point: 10,0,0\n"
        " Bezier { Name: bend Control_Point: 0,0,0 Control_Point: 5,0,5 Control_Point: 10,0,5\n"
        "   Control_Point: 15,0,0 Control_Point: 99,9,9 }\n"
        " Control_Point: 15,0,0\n Control_Point: 30,0,0\n}\n"
        // A curve before two points is read as the path's own words: its
        // name names the path and its "}" ends it.
        "Path {\n Name: early\n Control_Point: 1,1,1\n"
        " Bezier { Name: stray Control_Point: 2,2,2 Control_Point: 3,3,3 }\n Control_Point: 4,4,4\n}\n";
    // Has to be set before the load, which reserves the sounds as it reads the surfaces.
    Surface_Reserve_Sound = Named_Sound;
    ASSERT_TRUE(Load(blocks));
    const std::string text = Surfaces_And_Paths(*world);
    // The dust word packs the colour with its first part lowest: 10 + 20 * 256 + 30 * 65536 =
    // 1971210.
    EXPECT_NE(text.find("surfaces 3\n4 colour 90,70,50 friction 0.5 damage 2 cost 1.5 flags 6 dust 10,20,30 word "
                        "1971210 index 1 sound mud.wav\n"),
              std::string::npos)
        << text;
    // Four points are written but three count, as 15,0,0 follows the curve and belongs to it. Of
    // the curve's five, 99,9,9 is dropped.
    EXPECT_NE(text.find("path river points 3 curves 1 (0,0,0) (5,0,5) (10,0,5) (15,0,0)\n"),
              std::string::npos)
        << text;
    // The two points are 1,1,1 and 3,3,3: 2,2,2 is the one straight after the curve's start and
    // goes with it, and 4,4,4 comes after the brace that ended the path.
    EXPECT_NE(text.find("path stray points 2 curves 0\n"), std::string::npos) << text;

    Ann_Input input;
    Ann_Bytes bytes;
    std::string error;
    // Converts the same w.wld that Load wrote, so both readers start from one source.
    ASSERT_TRUE(Write_Ann_World(dir.path() + "/w.wld", input, &bytes, &error)) << error;
    dir.write("w.ann", std::string(bytes.begin(), bytes.end()));
    // The first world is gone before the second is built, so the next dump shows what came from
    // w.ann.
    world->Destroy_Scene();
    delete world;
    MT7DRIVERS drivers = {nullptr, nullptr, config};
    world = new CWorld("world1.wld", &drivers, nullptr);
    World = world;
    // A world reserves surface sounds through its juke box from its
    // construction on; the test's named objects stand in for it again.
    Surface_Reserve_Sound = Named_Sound;
    // LoadANNFile is given the string's own writable characters, so path must live through the
    // call.
    std::string path = dir.path() + "/w.ann";
    ASSERT_TRUE(world->LoadANNFile(&path[0], true));
    EXPECT_EQ(Surfaces_And_Paths(*world), text);
    Surface_Reserve_Sound = nullptr;

    // A curve point that is no place refuses the world, as a path point does.
    dir.write("bad.wld", "Path { Control_Point: 0,0,0 Control_Point: 1,0,0 Bezier { Control_Point: 1,x } }\n");
    // Emptied so that the message checked below can only come from this call.
    error.clear();
    EXPECT_FALSE(Write_Ann_World(dir.path() + "/bad.wld", input, &bytes, &error));
    EXPECT_EQ(error, "a curve point is not x,y,z: 1,x");
}

TEST_F(World_Blocks, AUnitsScriptJoinsTheProjectAndMakesItRunEveryFrame)
{
    // The world script and the first unit's script differ in case alone, while the second unit
    // brings a new name. No rock.def is written, and the units load without it.
    ASSERT_TRUE(Load("Scripting { Script_Project { m.prj } Script_File { guard.scr } }\n"
                     "Object_Header { Object_definition_file { Regular_Object rock.def Team_2 }\n"
                     "  Script_File { GUARD.SCR }\n"
                     "  Object_World_State { Object_position: 1.0; 0.0; 1.0; Object_Rotation: 0.0; 0.0; 0.0; } }\n"
                     "Object_Header { Object_definition_file { Regular_Object rock.def Team_2 }\n"
                     "  Script_File { patrol.scr }\n"
                     "  Object_World_State { Object_position: 9.0; 0.0; 1.0; Object_Rotation: 0.0; 0.0; 0.0; } }\n"));
    Object_Class **first = Global_Entity_List->Begin();
    ASSERT_NE(first, nullptr);
    // The list holds base class pointers. The cast relies on the first entry being a unit, which
    // the two blocks above provide.
    Entity_Class *unit = static_cast<Entity_Class *>(*first);
    ASSERT_NE(unit->GetScript(), nullptr);
    // The unit's script keeps the spelling of its own block, although the project already lists
    // that name as guard.scr.
    EXPECT_STREQ(unit->GetScript()->Name, "GUARD.SCR");
    EXPECT_NE(Global_Dynamic_List->Find(unit), nullptr);
    // The world script and patrol.scr; GUARD.SCR has its name listed.
    EXPECT_EQ(Global_AI_Manager->project->scripts.size(), 2u);
}

TEST_F(World_Blocks, AUnitTakesTheUsersScript)
{
    Entity_Class *unit = new Entity_Class(false);
    EXPECT_EQ(world->AttachUserScript(unit), nullptr) << "no user unit yet";
    ASSERT_TRUE(Load("Scripting { Script_Project { m.prj } }\n"
                     "User_Header { Object_definition_file { Regular_Object pilot.def Team_1 }\n"
                     "  Script_File { player.scr }\n"
                     "  Object_World_State { Object_position: 1.0; 0.0; 1.0; Object_Rotation: 0.0; 0.0; 0.0; } }\n"));
    Script_Class *script = world->AttachUserScript(unit);
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(unit->GetScript(), script);
    EXPECT_NE(script, world->GetUserEntity()->GetScript()) << "a script of its own";
    EXPECT_STREQ(script->Name, "player.scr");
    // The user's unit and this one both have a player.scr, but the project lists the name once.
    EXPECT_EQ(Global_AI_Manager->project->scripts.size(), 1u);
    unit->Release();
}

TEST_F(World_Blocks, OnlyANetworkGameShowsScores)
{
    EXPECT_EQ(Global_Score_Display, nullptr);
    world->Destroy_Scene();
    delete world;
    // Must come before the new world is built, because the constructor is what makes the score
    // display.
    config->SetMultiPlayer(true);
    MT7DRIVERS drivers = {nullptr, nullptr, config};
    world = new CWorld("world2.wld", &drivers, nullptr);
    EXPECT_NE(Global_Score_Display, nullptr);
    world->Destroy_Scene();
    delete world;
    // Tells TearDown that there is no world left to destroy.
    world = nullptr;
    EXPECT_EQ(Global_Score_Display, nullptr);
}

TEST_F(World_Blocks, DroppedWeaponsExpireInANetworkGame)
{
    world->Destroy_Scene();
    delete world;
    config->SetMultiPlayer(true);
    MT7DRIVERS drivers = {nullptr, nullptr, config};
    world = new CWorld("world2.wld", &drivers, nullptr);
    World = world;
    char name[] = "dropped";
    CWeapon *weapon = new CWeapon(name, nullptr, nullptr, false);
    // With steps of 0.1 the weapon is still there after frame 1, at 0.1, and has expired after
    // frame 2, at 0.2.
    weapon->lifetime = 0.15;
    for (Object_List *list : {Global_Weapon_List, Global_Display_List}) {
        // Each list gets a reference of its own, on top of the one the test holds from the
        // constructor.
        weapon->Add_Ref();
        list->Append(weapon);
    }
    Timer.Set_Time_Mode(0.1);
    Timer.Reset();
    for (int frame = 1; frame <= 2; ++frame) {
        Timer.Update_Timer_Uncapped();
        world->Game_Main_Loop();
        const bool lying = frame == 1;
        EXPECT_EQ(Global_Weapon_List->Find(weapon) != nullptr, lying) << frame;
        EXPECT_EQ(Global_Display_List->Find(weapon) != nullptr, lying) << frame;
    }
    // The timer is a global, so the fixed step must not stay behind for later tests.
    Timer.Set_Time_Mode();
    // TearDown calls Destroy_Scene on this world again, so it has to bear a second call.
    world->Destroy_Scene();
    // Release returns the references that remain. Zero means that the test's was the last and both
    // lists' were given back.
    EXPECT_EQ(weapon->Release(), 0) << "the expired list gave its reference back";
    config->SetMultiPlayer(false);
}

TEST_F(World_Blocks, ConsoleCommandsSetTheFogColour)
{
    char colour[] = "10 20 300";
    CWorld::FogEdit(1, colour);
    EXPECT_EQ(world->GetFog().Fog_Red, 10);
    EXPECT_EQ(world->GetFog().Fog_Green, 20);
    // A part above 255 is cut to its low byte, not clamped: 300 becomes 44.
    EXPECT_EQ(world->GetFog().Fog_Blue, 300 & 0xFF);
    // Two numbers where three are needed. Had the command been applied as far as it goes, red
    // would now be 1.
    char partial[] = "1 2";
    CWorld::FogEdit(1, partial);
    CWorld::FogEdit(0, colour);
    EXPECT_EQ(world->GetFog().Fog_Red, 10) << "an incomplete or empty command changes nothing";
}

TEST_F(World_Blocks, AnotherPlayersUnitIsRemoteAndImmortal)
{
    ASSERT_TRUE(Load(""));
    Entity_Class *unit = new Entity_Class(false);
    // This one call does everything checked below: it marks the unit remote, keeps it from being
    // killed and enters it in the world and in both lists.
    world->RegisterRemoteObject(unit);
    EXPECT_TRUE(unit->isRemote());
    EXPECT_FALSE(unit->CanKill());
    EXPECT_TRUE(unit->IsInWorld());
    EXPECT_NE(Global_Entity_List->Find(unit), nullptr);
    EXPECT_NE(Global_Dynamic_List->Find(unit), nullptr);
    // Gives back the test's own reference; the unit's places in the lists are left to the world.
    unit->Release();
}

}   // namespace

}  // namespace world_blocks_test
