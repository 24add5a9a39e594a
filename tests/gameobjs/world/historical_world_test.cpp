// The historical missions of our data: each binary world the front end's
// historical list finds (mission/*.ann) carries the historical flag, loads
// in the simulation from missions/ as a launched mission does, and runs
// frames headless with its units placed on the ground, inside the map.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gameobjs/world/configuration.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/vehicles/vehicle_walker.h"
#include "gameobjs/world/world.h"
#include "host/data_transfer.h"
#include "math3d/plane.h"
#include "terrain/terrain.h"
#include "tests/gameobjs/world/data_world_fixture.h"
#include "tests/support/test_folders.h"

namespace historical_world_test {

namespace {

std::string Read_File_Bytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The mission block's flag word: 66 bytes past the end of its second text.
uint32_t Mission_Flags(const std::string &file)
{
    uint32_t at = 0, flags = 0;
    if (file.size() < 12)
        return 0;
    std::memcpy(&at, file.data() + 8, 4);
    const size_t block = size_t(at) + 8;
    if (block >= file.size())
        return 0;
    const size_t title = strnlen(file.c_str() + block, file.size() - block);
    const size_t text = block + title + 1;
    if (text >= file.size())
        return 0;
    const size_t second = text + strnlen(file.c_str() + text, file.size() - text);
    if (second + 66 + 4 <= file.size())
        std::memcpy(&flags, file.data() + second + 66, 4);
    return flags;
}

// The network games' worlds share the folder; their lobby type flags mark
// them (the lobby lists them, the historical list does not).
const uint32_t LOBBY_TYPE_FLAGS = 0x01 | 0x04 | 0x08 | 0x10 | 0x20;

// The binary worlds of the front end's historical list.
std::vector<std::string> Listed_Worlds()
{
    std::vector<std::string> worlds;
    if (DIR *d = opendir((std::string(MT7_BUILD_DATA_DIR) + "/mission").c_str())) {
        while (dirent *e = readdir(d)) {
            const std::string name = e->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".ann") == 0 &&
                !(Mission_Flags(Read_File_Bytes((std::string(MT7_BUILD_DATA_DIR) + "/mission/") + name)) &
                  LOBBY_TYPE_FLAGS))
                worlds.push_back(name);
        }
        closedir(d);
    }
    return worlds;
}

// Frames run at a fixed step.
class Historical_World : public Data_World_Test {
protected:
    void SetUp() override
    {
        Data_World_Test::SetUp();
        Fixed_Frame_Time();
    }
};

}   // namespace

TEST_F(Historical_World, EveryListedWorldIsFlaggedAndRunsFramesFromItsUnitsOnTheGround)
{
    const std::vector<std::string> worlds = Listed_Worlds();
    ASSERT_GE(worlds.size(), 2u);
    for (const std::string &name : worlds) {
        SCOPED_TRACE(name);
        // The list's copy is the world the simulation is launched on.
        const std::string listed = Read_File_Bytes("mission/" + name);
        ASSERT_GT(listed.size(), 100u);
        EXPECT_EQ(listed, Read_File_Bytes("missions/" + name));
        // The mission block: a title, a text, and 66 bytes past the text's
        // end the historical flag.
        uint32_t at = 0;
        std::memcpy(&at, listed.data() + 8, 4);
        const size_t block = size_t(at) + 8;
        ASSERT_LT(block + 128, listed.size());
        const char *title = listed.c_str() + block;
        EXPECT_GT(std::strlen(title), 0u);
        const size_t second = block + std::strlen(title) + 1 + std::strlen(title + std::strlen(title) + 1);
        EXPECT_EQ(listed[second + 66] & 2, 2) << "the historical flag";

        ASSERT_TRUE(Open(name));
        ASSERT_EQ(world->Load_Scene(), 1);
        ASSERT_TRUE(config->IsBinaryFile());
        ASSERT_NE(world->GetUserEntity(), nullptr);
        ASSERT_NE(Terrain, nullptr);
        EXPECT_GE(Entity_Amount, 3);
        // Every unit is placed standing on the ground, inside the map.
        std::vector<Vector_3D_Class> placed;
        for (Object_Class **o = Global_Entity_List->Begin(); o; o = Global_Entity_List->Next()) {
            const Vector_3D_Class p = (*o)->Get_Transform()->Position();
            EXPECT_FALSE(Terrain->OutsideWorld(p.x, p.z)) << p.x << "," << p.z;
            EXPECT_NEAR(p.y, Terrain->GetElevation(p.x, p.y, p.z), 1.0) << p.x << "," << p.y << "," << p.z;
            placed.push_back(p);
        }
        for (int i = 0; i < 40; ++i) {
            Timer.Update_Timer_Uncapped();
            ASSERT_EQ(world->Game_Main_Loop(), 1) << "frame " << i;
        }
        EXPECT_EQ(world->GetGameFrames(), 40);
        // Nobody was thrown across the map or lost to the numbers: every
        // unit keeps its place on the map, and walkers stand on the ground.
        size_t i = 0;
        for (Object_Class **o = Global_Entity_List->Begin(); o && i < placed.size();
             o = Global_Entity_List->Next(), ++i) {
            const Vector_3D_Class p = (*o)->Get_Transform()->Position();
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
            EXPECT_NEAR(p.x, placed[i].x, 20.0);
            EXPECT_NEAR(p.z, placed[i].z, 20.0);
            if (CGear *gear = dynamic_cast<CGear *>(*o)) {
                Plane_Class plane;
                EXPECT_NEAR(p.y, Terrain->FindFloor_Ex(p.x, p.y + 20.0, p.z, plane), 1.5)
                    << gear->GetObjectName() << " at " << p.x << ", " << p.z;
            }
        }
    }
}

}   // namespace historical_world_test
