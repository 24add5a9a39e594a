// Every world of our data, as its mission flies it headless: it loads, runs
// for a few seconds of game time and keeps its units standing on the ground;
// each mission's world has a spawn point, an elevator and a capture flag for
// the flag games. Every mission names a world of its own.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "gameobjs/configuration.h"
#include "gameobjs/ghost.h"
#include "gameobjs/moving_entity.h"
#include "gameobjs/path_object.h"
#include "gameobjs/tree_object.h"
#include "gameobjs/vehicle_walker.h"
#include "gameobjs/world.h"
#include "math3d/plane.h"
#include "terrain/collision.h"
#include "terrain/terrain.h"
#include "util/fileio.h"
#include "util/mesh_cache.h"
#include "util/processor.h"
#include "util/timers.h"

#ifndef MT7_BUILD_DATA_DIR
#define MT7_BUILD_DATA_DIR ""
#endif
#ifndef MT7_MISSION_SOURCES
#define MT7_MISSION_SOURCES ""
#endif

namespace mission_worlds_test {

namespace {

// About four seconds of game time at 20 frames a second.
const int FRAMES = 80;

// Gives bare names in directory order, unsorted. A name must be longer than the ending, so a file
// called just ".wld" is left out; "demo.wld" (8 characters) is compared from position 4. A folder
// that can't be opened gives an empty list, which the tests catch by asking for a least count.
std::vector<std::string> Files_Ending(const std::string &folder, const std::string &ending)
{
    std::vector<std::string> names;
    if (DIR *dir = opendir(folder.c_str())) {
        while (dirent *e = readdir(dir)) {
            const std::string name = e->d_name;
            if (name.size() > ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
                names.push_back(name);
        }
        closedir(dir);
    }
    return names;
}

// The world a mission source names on its "filename" line.
std::string World_Of(const std::string &mission)
{
    std::ifstream in(std::string(MT7_MISSION_SOURCES) + "/" + mission);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key, value;
        // The first and last characters of the value are cut off as its quotes: a quoted word of
        // 10 characters gives the 8 from position 1. The name must hold no blanks, since >> stops
        // at one.
        if (words >> key >> value && key == "filename" && value.size() > 2)
            return value.substr(1, value.size() - 2);
    }
    return "";
}

// SetUp and TearDown hold what all worlds of a test share: the working directory, the collision
// hooks and the two caches. Open and Close bracket a single world, so one test can run several in
// turn.
class Mission_Worlds : public testing::Test {
protected:
    void SetUp() override
    {
        // Saved before the chdir, for TearDown to return to. From here on relative paths such as
        // "mt7.cfg" and "missions/" are looked up in the data folder.
        ASSERT_EQ(getcwd(saved, sizeof saved), saved);
        ASSERT_EQ(chdir(MT7_BUILD_DATA_DIR), 0) << MT7_BUILD_DATA_DIR;
        init_rsqrt_table();
        Install_Entity_Collision_Hooks();
        Mesh_Cache = new Mesh_Cache_Class;
        PolyMesh_Cache = new Cache_Class<Tree_Object_Class, 128>;
    }
    void TearDown() override
    {
        // Ends a world left open when an ASSERT stopped the test, while the caches still exist.
        // After a test's own Close the pointers are null and nothing is released twice.
        Close();
        delete PolyMesh_Cache;
        PolyMesh_Cache = nullptr;
        delete Mesh_Cache;
        Mesh_Cache = nullptr;
        Reset_Collision_Hooks();
        Set_Path("");
        InitFPU();
        EXPECT_EQ(chdir(saved), 0);
    }
    bool Open(const std::string &name)
    {
        // A step of 0.05 s is the 20 frames a second that FRAMES counts on: 80 * 0.05 = 4 s.
        Timer.Set_Time_Mode(0.05);
        Timer.Reset();
        config = new CConfiguration("mt7.cfg");
        // On failure config stays set, so that Close still releases it.
        if (!config->Load())
            return false;
        Global_Config = config;
        config->SetWorldFileName(name.c_str());
        MT7DRIVERS drivers = {nullptr, nullptr, config};
        world = new CWorld(name.c_str(), &drivers, nullptr);
        // Set before Load_Scene, so that code run by the loading can reach the world through the
        // global.
        World = world;
        return world->Load_Scene() == 1;
    }
    void Close()
    {
        if (world) {
            // The scene and the world go while World and Global_Config still point to live
            // objects; the globals are cleared only afterwards.
            world->Destroy_Scene();
            delete world;
            world = nullptr;
        }
        World = nullptr;
        Global_Config = nullptr;
        if (config)
            config->Release();
        config = nullptr;
        Timer.Set_Time_Mode();
    }
    template <class Kind> int Count_In(Object_List *list)
    {
        int n = 0;
        // The list itself keeps the place of the walk, so the loop body must not start another on
        // the same list. Classes derived from Kind count too.
        for (Object_Class **o = list->Begin(); o; o = list->Next())
            n += dynamic_cast<Kind *>(*o) != nullptr;
        return n;
    }

    char saved[4096];
    CConfiguration *config = nullptr;
    CWorld *world = nullptr;
};

}   // namespace

TEST_F(Mission_Worlds, EveryMissionNamesAWorldOfTheDataTree)
{
    const std::vector<std::string> missions = Files_Ending(MT7_MISSION_SOURCES, ".msn");
    // Without a least count, an empty folder would pass with nothing tested.
    ASSERT_GE(missions.size(), 6u);
    std::vector<std::string> worlds;
    for (const std::string &mission : missions) {
        const std::string world = World_Of(mission);
        EXPECT_TRUE(std::ifstream("missions/" + world).good()) << mission << " names " << world;
        EXPECT_NE(world, "demo.wld") << mission << " has a world of its own";
        for (const std::string &other : worlds)
            EXPECT_NE(world, other) << mission;
        worlds.push_back(world);
    }
}

TEST_F(Mission_Worlds, EachWorldRunsWithItsUnitsOnTheGround)
{
    const std::vector<std::string> worlds = Files_Ending("missions", ".wld");
    ASSERT_GE(worlds.size(), 7u);
    for (const std::string &name : worlds) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(Open(name));
        ASSERT_NE(world->GetUserEntity(), nullptr);
        ASSERT_NE(Terrain, nullptr);
        if (name != "demo.wld") {
            EXPECT_GE(Count_In<CSpawn_Class>(Global_Spawn_List), 1);
            EXPECT_GE(Count_In<CElevator>(Global_Entity_List), 1);
            // Flags enter the world in the flag games only; the file holds
            // them for those.
            std::ifstream in("missions/" + name);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_NE(text.find("Flag_Object"), std::string::npos);
        }
        for (int i = 0; i < FRAMES; ++i)
            ASSERT_EQ(world->Game_Main_Loop(), 1);
        EXPECT_TRUE(world->GetUserEntity()->IsAlive());
        int walkers = 0;
        for (Object_Class **o = Global_Entity_List->Begin(); o; o = Global_Entity_List->Next()) {
            CGear *gear = dynamic_cast<CGear *>(*o);
            if (!gear)
                continue;
            ++walkers;
            const Vector_3D_Class at = gear->Get_Transform()->Position();
            Plane_Class plane;
            // The search starts 20 above the unit, so one sunk a little into the ground still
            // starts over it. With the floor at 12, heights from 10.5 to 13.5 pass.
            const double floor = Terrain->FindFloor_Ex(at.x, at.y + 20.0, at.z, plane);
            EXPECT_NEAR(at.y, floor, 1.5) << gear->GetObjectName() << " at " << at.x << ", " << at.z;
        }
        EXPECT_GE(walkers, 2);
        // Needed before the next Open, which overwrites config and world without releasing them.
        Close();
    }
}

}   // namespace mission_worlds_test
