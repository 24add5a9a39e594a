// The object factory's sounds on OpenAL's null device: team and squadmate
// spawn points start their motor sound as they are placed, a ghost only at
// the juke box's top sound level, and the player's own unit of a text world
// keeps its motor on the player's own channel, as every other kind does.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "gameobjs/entity/ghost.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/world.h"
#include "host/data_transfer.h"
#include "tests/sound/sound_fixture.h"
#include "util/processor.h"

namespace factory_sounds_test {

namespace {

// The motor sound a unit holds, read through the member's pointer.
struct Motor_Of : Entity_Class {
    static constexpr C3DNoise *Entity_Class::*Sound = &Motor_Of::motorSound;
};

C3DNoise *Motor(Object_Class *object)
{
    Entity_Class *unit = dynamic_cast<Entity_Class *>(object);
    return unit ? unit->*Motor_Of::Sound : nullptr;
}

template <class T> T *First_In(Object_List *list)
{
    for (Object_Class **o = list->Begin(); o; o = list->Next())
        if (T *found = dynamic_cast<T *>(*o))
            return found;
    return nullptr;
}

const char WORLD[] = "Sky_File { Geometry: dome.x }\n"
                     "Object_Header { Object_definition_file { Spawn_Team_1 unit.def Team_1 } }\n"
                     "Object_Header { Object_definition_file { Spawn_SquadMate unit.def Team_1 } }\n"
                     "Object_Header { Object_definition_file { Ghosts_Object unit.def Team_1 } }\n"
                     "User_Header { Object_definition_file { Regular_Object unit.def Team_1 } }\n";

class Factory_Sounds : public Sound_Test {
protected:
    void SetUp() override
    {
        char *path = nullptr, *file = nullptr;
        Get_Path_And_Filename(path, file);
        savedPath = path ? path : "";   // the worlds' caches move it
        Sound_Test::SetUp();
        init_rsqrt_table();
        // An effect-channel sound: the player's own copy of it moves to his
        // own channel.
        work.write("sounds.lst", "Sound_Object {\n file: motor1.wav\n channel: 3\n EAR_PERF_LOOP\n}\n");
        work.write("unit.def", "Sound_File { Motor motor1.wav }\n");
        work.write("w.wld", WORLD);
        Noise_Cache = &cache;
    }
    void TearDown() override
    {
        Close_World();
        Noise_Cache = nullptr;
        DetailledTexturesEnable = detailed;   // the hand-over set it
        Sound_Test::TearDown();
        Set_Path(savedPath.c_str());
    }
    // The world as the front end hands it over, at a sound level of its
    // particle detail.
    void Launch(int level)
    {
        Close_World();
        Set_Path(savedPath.c_str());
        memset(static_cast<void *>(block.get()), 0, sizeof(DataTransfer));
        block->simData.gameType = GAME_SINGLE_PLAYER_TRAINING;
        block->simData.world.Set("w.wld");
        block->simData.soundEffectsVolume = 10;
        block->simData.particles = level;
        config = new CConfiguration;
        ASSERT_TRUE(config->ProcessShellTransfer(&block->simData));
        MT7DRIVERS drivers = {nullptr, nullptr, config};
        world = new CWorld("w.wld", &drivers, block.get());
        ASSERT_EQ(JukeBox->GetSoundLevel(), level);
        ASSERT_TRUE(world->Load());
        JukeBox->Simulate(camera);
    }
    void Close_World()
    {
        if (world) {
            world->Destroy_Scene();
            delete world;
        }
        world = nullptr;
        if (config)
            config->Release();
        config = nullptr;
    }

    std::string savedPath;
    const bool detailed = DetailledTexturesEnable;
    std::unique_ptr<DataTransfer> block{new DataTransfer};
    CConfiguration *config = nullptr;
    CWorld *world = nullptr;
};

}   // namespace

TEST_F(Factory_Sounds, SpawnPointsAndGhostsRunTheirMotorsAndThePlayersUnitHearsItsOwn)
{
    struct Case {
        int level;
        bool ghostHeard;
    } cases[] = {{JUKEBOX_TOP_LEVEL, true}, {JUKEBOX_TOP_LEVEL - 1, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.level);
        Launch(c.level);
        C3DNoise *team = Motor(First_In<CSpawn_Class>(Global_Spawn_List));
        C3DNoise *mate = Motor(First_In<CSpawn_Class>(world->GetSquadmateSpawnList()));
        C3DNoise *ghost = Motor(First_In<Ghost_Class>(Global_Entity_List));
        ASSERT_TRUE(team && mate && ghost);
        EXPECT_TRUE(team->IsItPlaying()) << "a team spawn point";
        EXPECT_TRUE(mate->IsItPlaying()) << "a squadmate spawn point";
        EXPECT_EQ(ghost->IsItPlaying(), c.ghostHeard) << "a ghost";
        Entity_Class *player = world->GetUserEntity();
        ASSERT_NE(player, nullptr);
        EXPECT_TRUE(player->IsUserControlled());
        ASSERT_NE(Motor(player), nullptr);
        EXPECT_EQ(Motor(player)->Get_Channel(), JUKEBOX_OWN_CHANNEL) << "the player's own sound";
    }
}

}   // namespace factory_sounds_test
