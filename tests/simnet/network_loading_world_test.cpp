// The loading thread with a world loaded from a world file (without a
// window): the players' gears it makes present join their side's squad,
// the first of a side forming it; a side outside 1 to 3 gets a squad that
// is no side's.
#include "simnet/network.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>

#include "aisystem/squad/squad.h"
#include "cockpit/console.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/world.h"
#include "terrain/terrain.h"
#include "tests/simnet/network_session_fixture.h"
#include "tests/support/master_lists_files.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"
#include "util/processor.h"

namespace network_loading_world_test {

using network_session_test::Entry_Payload;
using network_session_test::Make;

// The player on side 1 and a rock of side 2.
const char LOADING_WORLD[] =
    "Sky_File { Geometry: dome.x }\n"
    "User_Header { Object_definition_file { Regular_Object pilot.def Team_1 }\n"
    "  Object_World_State { Object_position: 10.0; 0.0; 10.0; Object_Rotation: 0.0; 0.0; 0.0; } }\n"
    "Object_Header { Object_definition_file { Regular_Object rock.def Team_2 }\n"
    "  Object_World_State { Object_position: 30.0; 0.0; 10.0; Object_Rotation: 0.0; 0.0; 0.0; } }\n";

// The same with three spawn points of one side far from both, 50 m apart.
const char SPAWN_WORLD[] =
    "Sky_File { Geometry: dome.x }\n"
    "User_Header { Object_definition_file { Regular_Object pilot.def Team_1 }\n"
    "  Object_World_State { Object_position: 10.0; 0.0; 10.0; Object_Rotation: 0.0; 0.0; 0.0; } }\n"
    "Object_Header { Object_definition_file { Regular_Object rock.def Team_2 }\n"
    "  Object_World_State { Object_position: 30.0; 0.0; 10.0; Object_Rotation: 0.0; 0.0; 0.0; } }\n"
    "Object_Header { Object_definition_file { Spawn_Team_2 spawn.def No_Team }\n"
    "  Object_World_State { Object_position: 100.0; 0.0; 100.0; Object_Rotation: 0.0; 0.0; 0.0; } }\n"
    "Object_Header { Object_definition_file { Spawn_Team_2 spawn.def No_Team }\n"
    "  Object_World_State { Object_position: 150.0; 0.0; 100.0; Object_Rotation: 0.0; 0.0; 0.0; } }\n"
    "Object_Header { Object_definition_file { Spawn_Team_2 spawn.def No_Team }\n"
    "  Object_World_State { Object_position: 200.0; 0.0; 100.0; Object_Rotation: 0.0; 0.0; 0.0; } }\n";

class NetworkLoadingWorld : public ::testing::Test {
protected:
    virtual const char *World_Text() const { return LOADING_WORLD; }
    void SetUp() override
    {
        ASSERT_EQ(getcwd(saved, sizeof saved), saved);
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        init_rsqrt_table();
        Write_Empty_Master_Lists(dir);
        dir.write("w.wld", World_Text());
        for (const char *name : {"netmsg.txt", "taunts.txt", "netsquad.txt"})
            dir.write(std::string("objects/") + name, "text\n");
        config = new CConfiguration;
        config->SetWorldFileName("w.wld");
        MT7DRIVERS drivers = {nullptr, nullptr, config};
        world = new CWorld("w.wld", &drivers, nullptr);
        ASSERT_EQ(world->Load_Scene(), 1);
        config->SetObjectsPath((dir.path() + "/objects/").c_str());
        config->SetMultiPlayer(true);
        config->SetMpGameType(MP_STRATEGIC);
        Global_Config = config;
        Global_Console = &console;
        net.reset(new Network_Class(nullptr, nullptr, world));
        for (int frame = 0; frame < 11; ++frame)
            net->Update(terrain, 1.0 / 60);
        ASSERT_TRUE(net->IsStarted());
    }
    void TearDown() override
    {
        net.reset();
        if (world) {
            world->Destroy_Scene();
            delete world;
        }
        Global_Console = nullptr;
        config->Release();
        EXPECT_EQ(chdir(saved), 0);
    }
    // A player's gear of that side, announced and made present (the main
    // thread runs its frames meanwhile).
    Entity_Class *Join(uint16_t objectId, uint8_t side)
    {
        EXPECT_TRUE(net->ProcessPacket(Make('A', 'E', Entry_Payload(objectId, side), objectId & 0xFF)));
        Entity_Class *unit = Network_Class::FindUnit(objectId);
        EXPECT_NE(unit, nullptr);
        if (!unit)
            return nullptr;
        Network_Class &session = *net;
        EXPECT_TRUE(Wait_Until([&] {
            session.Update(terrain, 1.0 / 60);
            Network_Units_Lock units(&session);
            return !unit->isInitializing() && session.GetLoadingList().empty() && !session.isThreadRunning();
        }));
        return unit;
    }

    Temp_Dir dir;
    char saved[4096];
    CConfiguration *config = nullptr;
    CWorld *world = nullptr;
    CConsole_Class console{320, 380, nullptr};
    CTerrain terrain;
    std::unique_ptr<Network_Class> net;
};

TEST_F(NetworkLoadingWorld, PlayersGearsJoinTheirSidesSquadTheFirstFormingIt)
{
    EXPECT_EQ(net->GetSquad(2), nullptr);
    Entity_Class *first = Join(0x8005, 2);
    ASSERT_NE(first, nullptr);
    Squad_Class *squad = net->GetSquad(2);
    ASSERT_NE(squad, nullptr) << "the first of side 2 formed its squad";
    EXPECT_EQ(squad->GetLeader(), first);
    const int members = squad->GetNumTotal();
    Entity_Class *second = Join(0x8006, 2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(net->GetSquad(2), squad) << "the second joined it";
    EXPECT_EQ(squad->GetNumTotal(), members + 1);
    // A side outside the three gets a squad that is no side's.
    Squad_Class *before[3] = {net->GetSquad(1), net->GetSquad(2), net->GetSquad(3)};
    ASSERT_NE(Join(0x8007, 5), nullptr);
    for (int side = 1; side <= 3; ++side)
        EXPECT_EQ(net->GetSquad(side), before[side - 1]) << side;
}

// The host of a game of all against all, on a world with three spawn
// points.
class NetworkSpawnWorld : public NetworkLoadingWorld {
protected:
    const char *World_Text() const override { return SPAWN_WORLD; }
    // The host's go-ahead to the player: the point it names, as its log
    // tells it (0 when none).
    unsigned Given(Log_Capture &log, unsigned short player, unsigned char side)
    {
        const size_t before = log.Lines.size();
        net->SendWorldStatus(player, side);
        const std::string said = "network: player " + std::to_string(player) + " is given spawn point ";
        for (size_t i = before; i < log.Lines.size(); ++i)
            if (size_t at = log.Lines[i].find(said); at != std::string::npos)
                return static_cast<unsigned>(std::stoul(log.Lines[i].substr(at + said.size())));
        return 0;
    }
};

// Two newcomers whose network ids agree modulo the three points (2 and 5)
// enter one after the other, the first unit not yet seen in the world (its
// first state has not come): each starts on a point of his own. A newcomer
// who asks again keeps his point; once the first one's unit is in the
// world, where it stands decides, and off the points it holds none.
TEST_F(NetworkSpawnWorld, NewcomersOfAGameOfAllAgainstAllStartOnPointsOfTheirOwn)
{
    config->SetMpGameType(MP_DEATHMATCH);
    ASSERT_EQ(world->Count_Spawn_Points(0), 3);
    Log_Capture log;
    // The host's welcome, then the newcomer's unit made, as his entry does.
    EXPECT_EQ(Given(log, 2, 2), 3u) << "his own machine's point, network id + 1";
    Entity_Class *first = Join(0x8002, 2);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Given(log, 5, 2), 1u) << "the point after the one given to player 2";
    ASSERT_NE(Join(0x8005, 2), nullptr);
    EXPECT_EQ(Given(log, 2, 2), 3u) << "player 2 asks again";
    // Player 2's unit is seen, 80 m off the points: his is free again.
    Matrix_3D_Class away;
    away.p[0] = 150.0;
    away.p[2] = 180.0;
    first->Set_Transform(away);
    first->SetInWorld(true);
    EXPECT_EQ(Given(log, 8, 2), 3u);
}

}   // namespace network_loading_world_test
