// Every world of our data, as its mission flies it headless: it loads, runs
// for a few seconds of game time and keeps its units standing on the ground;
// each mission's world has a spawn point, an elevator and a capture flag for
// the flag games. Every mission names a world of its own.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "gameobjs/world/configuration.h"
#include "gameobjs/entity/ghost.h"
#include "gameobjs/world/path_object.h"
#include "gameobjs/world/spawner.h"
#include "gameobjs/entity/tree_object.h"
#include "gameobjs/vehicles/vehicle_turret.h"
#include "gameobjs/vehicles/vehicle_walker.h"
#include "gameobjs/world/world.h"
#include "math3d/plane.h"
#include "terrain/terrain.h"
#include "tests/gameobjs/world/data_world_fixture.h"
#include "tests/support/test_folders.h"

namespace mission_worlds_test {

namespace {

// About four seconds of game time at 20 frames a second.
const int FRAMES = 80;

// Whether the world is a skirmish's, one the instant-action terrains name:
// its gears come from the instant-action setup, and alone it holds the
// player's.
bool Is_Skirmish_World(const std::string &name)
{
    std::ifstream in(std::string(MT7_SOURCE_DIR) + "/data/catalogue/terrains.cat");
    const std::string terrains((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string stem = name.substr(0, name.find('.'));
    return terrains.find("\"" + stem + ".wld\"") != std::string::npos;
}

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
        if (words >> key >> value && key == "filename" && value.size() > 2)
            return value.substr(1, value.size() - 2);
    }
    return "";
}

class Mission_Worlds : public Data_World_Test {
protected:
    void SetUp() override
    {
        Data_World_Test::SetUp();
        Fixed_Frame_Time();
    }
    template <class Kind> int Count_In(Object_List *list)
    {
        int n = 0;
        for (Object_Class **o = list->Begin(); o; o = list->Next())
            n += dynamic_cast<Kind *>(*o) != nullptr;
        return n;
    }
};

}   // namespace

TEST_F(Mission_Worlds, EveryMissionNamesAWorldOfTheDataTree)
{
    const std::vector<std::string> missions = Files_Ending(MT7_MISSION_SOURCES, ".msn");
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

TEST_F(Mission_Worlds, EachWorldRunsInBothFormsWithItsUnitsOnTheGround)
{
    const std::vector<std::string> worlds = Files_Ending("missions", ".wld");
    ASSERT_GE(worlds.size(), 7u);
    // Each world in its text form and in the binary form the build makes of it.
    std::vector<std::string> forms;
    for (const std::string &name : worlds) {
        forms.push_back(name);
        forms.push_back(name.substr(0, name.size() - 4) + ".ann");
    }
    int withSpawners = 0;
    for (const std::string &name : forms) {
        SCOPED_TRACE(name);
        const bool text = name.compare(name.size() - 4, 4, ".wld") == 0;
        ASSERT_TRUE(Open(name));
        ASSERT_EQ(world->Load_Scene(), 1);
        ASSERT_EQ(config->IsBinaryFile(), !text);
        ASSERT_NE(world->GetUserEntity(), nullptr);
        ASSERT_NE(Terrain, nullptr);
        if (name.compare(0, 5, "demo.") != 0) {
            EXPECT_GE(Count_In<CSpawn_Class>(Global_Spawn_List), 1);
            EXPECT_GE(Count_In<CElevator>(Global_Entity_List), 1);
            // Flags enter the world in the flag games only; the file holds
            // them for those.
            if (text) {
                std::ifstream in("missions/" + name);
                const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                EXPECT_NE(source.find("Flag_Object"), std::string::npos);
            }
        }
        if (world->GetFountainManager() && world->GetFountainManager()->Get_Num_Loadables() > 0)
            ++withSpawners;
        for (int i = 0; i < FRAMES; ++i)
            ASSERT_EQ(world->Game_Main_Loop(), 1);
        EXPECT_TRUE(world->GetUserEntity()->IsAlive());
        // The gears, and the fixed units (the gunnery range's targets stand
        // opposite a lone trainee).
        int walkers = 0;
        for (Object_Class **o = Global_Entity_List->Begin(); o; o = Global_Entity_List->Next()) {
            Entity_Class *gear = dynamic_cast<CGear *>(*o);
            if (!gear)
                gear = dynamic_cast<CTurret *>(*o);
            if (!gear)
                continue;
            ++walkers;
            // In space there is no ground: gears float or stand on hulls,
            // whose hold this loop (which draws no frames) never tests.
            if (Terrain->Is_Space())
                continue;
            const Vector_3D_Class at = gear->Get_Transform()->Position();
            Plane_Class plane;
            const double floor = Terrain->FindFloor_Ex(at.x, at.y + 20.0, at.z, plane);
            EXPECT_NEAR(at.y, floor, 1.5) << gear->GetObjectName() << " at " << at.x << ", " << at.z;
        }
        EXPECT_GE(walkers, Is_Skirmish_World(name) ? 1 : 2);
        Close();
    }
    // The demo world and a campaign mission keep spawners, in both forms.
    EXPECT_GE(withSpawners, 4);
}

}   // namespace mission_worlds_test
