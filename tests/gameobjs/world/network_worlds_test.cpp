// The network games' worlds of our data (data/multiplayer), as the build
// writes them into missions/: each loads headless in its binary form, has
// its player's unit and a spawn point for each team, and runs a second of
// game time.
#include <gtest/gtest.h>

#include <string>

#include "gameobjs/entity/ghost.h"
#include "gameobjs/world/world.h"
#include "tests/gameobjs/world/data_world_fixture.h"
#include "tests/support/test_folders.h"

namespace network_worlds_test {

namespace {

const int FRAMES = 20;

class Network_Worlds : public Data_World_Test {
protected:
    void SetUp() override
    {
        Data_World_Test::SetUp();
        Fixed_Frame_Time();
    }
};

}   // namespace

TEST_F(Network_Worlds, EachLoadsAndRunsInItsBinaryForm)
{
    for (const char *name : {"arena.ann", "crater.ann", "orbit.ann"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(Open(name));
        ASSERT_EQ(world->Load_Scene(), 1);
        EXPECT_TRUE(config->IsBinaryFile());
        ASSERT_NE(world->GetUserEntity(), nullptr);
        int spawns = 0;
        for (Object_Class **o = Global_Spawn_List->Begin(); o; o = Global_Spawn_List->Next())
            spawns += dynamic_cast<CSpawn_Class *>(*o) != nullptr;
        EXPECT_GE(spawns, 2);
        for (int i = 0; i < FRAMES; ++i)
            ASSERT_EQ(world->Game_Main_Loop(), 1);
    }
}

}  // namespace network_worlds_test
