// The network games' worlds of our data (data/multiplayer), as the build
// writes them into missions/: each loads headless in its binary form, has
// its player's unit and a spawn point for each team, and runs a second of
// game time.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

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

// A player comes into an arena facing the other team's spawn points, across
// the yard where the fight is: each team's point looks within 30 degrees of
// the middle of the other's. (A point's transform looks along its third
// row's reverse, as every unit's does.)
TEST_F(Network_Worlds, TheArenasSpawnPointsFaceTheOtherTeams)
{
    for (const char *name : {"arena.ann", "crater.ann", "orbit.ann"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(Open(name));
        ASSERT_EQ(world->Load_Scene(), 1);
        std::vector<CSpawn_Class *> points;
        double middle[3][2] = {};
        int count[3] = {};
        for (Object_Class **o = Global_Spawn_List->Begin(); o; o = Global_Spawn_List->Next()) {
            auto *point = dynamic_cast<CSpawn_Class *>(*o);
            if (!point || point->spawnTeam < 1 || point->spawnTeam > 2)
                continue;
            points.push_back(point);
            const Matrix_3D_Class *at = point->Get_Transform();
            middle[point->spawnTeam][0] += at->p[0];
            middle[point->spawnTeam][1] += at->p[2];
            ++count[point->spawnTeam];
        }
        ASSERT_GT(count[1], 0);
        ASSERT_GT(count[2], 0);
        for (CSpawn_Class *point : points) {
            const int other = 3 - point->spawnTeam;
            const Matrix_3D_Class *at = point->Get_Transform();
            const double toX = middle[other][0] / count[other] - at->p[0],
                         toZ = middle[other][1] / count[other] - at->p[2];
            const double lookX = -at->m[2][0], lookZ = -at->m[2][2];
            const double cosine =
                (toX * lookX + toZ * lookZ) / (std::hypot(toX, toZ) * std::hypot(lookX, lookZ));
            EXPECT_GT(cosine, std::cos(30.0 * M_PI / 180.0))
                << "team " << point->spawnTeam << "'s point at " << at->p[0] << ", " << at->p[2];
        }
    }
}

}  // namespace network_worlds_test
