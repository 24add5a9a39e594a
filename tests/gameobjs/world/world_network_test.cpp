// A network game's world: it starts the network on the connection the
// transfer block hands over (a handle of the host's table) and stops it with
// the world; the statistics table reads the host's player list.
#include "gameobjs/world/world.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "dynamics/particles.h"
#include "gameobjs/entity/netobject.h"
#include "gameobjs/world/configuration.h"
#include "host/data_transfer.h"
#include "host/network_api.h"
#include "render/camera.h"
#include "simnet/network.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_folders.h"

namespace world_network_test {

class WorldNetworkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
        config = new CConfiguration;
        config->SetMultiPlayer(true);
        memset(block.get(), 0, sizeof(DataTransfer));
        block->simData.gameType = GAME_MULTI_PLAYER;
        handle = Register_Network_API(&api);
        ASSERT_NE(handle, 0u);
        block->simData.netAPI = handle;
        b_PARTICLES_VISIBLE = true;
    }
    void TearDown() override
    {
        delete world;
        World = nullptr;
        Unregister_Network_API(handle);
        config->Release();
        b_PARTICLES_VISIBLE = true;
        SDL_Quit();
    }
    void Make_World()
    {
        MT7DRIVERS drivers = {nullptr, nullptr, config};
        world = new CWorld("world1.wld", &drivers, block.get());
        World = world;
    }
    static dt_Stats Stats(int kills, int score)
    {
        dt_Stats s{};
        s.kills = kills;
        s.score = score;
        return s;
    }

    Network_API api;
    Network_API_Handle handle = 0;
    std::unique_ptr<DataTransfer> block = std::make_unique<DataTransfer>();
    CConfiguration *config = nullptr;
    CWorld *world = nullptr;
};

TEST_F(WorldNetworkTest, TheWorldStartsTheNetworkOnTheHandedOverConnectionAndStopsItWithItself)
{
    Make_World();
    ASSERT_NE(Global_Network, nullptr);
    EXPECT_EQ(world->GetNetwork(), Global_Network);
    EXPECT_EQ(Global_Network->GetAPI(), &api);
    EXPECT_FALSE(b_PARTICLES_VISIBLE);
    delete world;
    world = nullptr;
    EXPECT_EQ(Global_Network, nullptr);
}

// A unit of a network game that says when it goes.
class Watched_Unit : public Network_Object_Class {
public:
    explicit Watched_Unit(bool &gone_) : gone(gone_) { gone = false; }
    ~Watched_Unit() override { gone = true; }

private:
    bool &gone;
};

// Players keep their ids from one game of a run to the next: a unit left
// in the network objects' list by the first game's world would stand for
// its player's unit in the second, which then took his entry for one it
// had and never showed his gear.
TEST_F(WorldNetworkTest, TheNetworkUnitsOfOneGameGoWithItsWorld)
{
    for (int game = 0; game < 2; ++game) {
        Make_World();
        bool gone = false;
        Watched_Unit *unit = new Watched_Unit(gone);
        unit->ForceObjectId(0x8007);
        ASSERT_NE(networkObjects, nullptr) << "game " << game;
        unit->Release();   // the list's reference is the last
        EXPECT_FALSE(gone);
        delete world;
        world = nullptr;
        World = nullptr;
        EXPECT_TRUE(gone) << "game " << game;
        EXPECT_EQ(networkObjects, nullptr) << "game " << game;
    }
}

TEST_F(WorldNetworkTest, SinglePlayHasNoNetwork)
{
    config->SetMultiPlayer(false);
    Make_World();
    EXPECT_EQ(Global_Network, nullptr);
    EXPECT_TRUE(b_PARTICLES_VISIBLE);
}

TEST_F(WorldNetworkTest, AHandleNoLongerRegisteredIsReported)
{
    Unregister_Network_API(handle);
    Log_Capture log;
    Make_World();
    ASSERT_NE(Global_Network, nullptr);
    EXPECT_EQ(Global_Network->GetAPI(), nullptr);
    EXPECT_TRUE(log.Contains("network game without a connection"));
    // Nothing to list: the table draws nothing and totals nothing.
    Camera_Class camera;
    camera.Add_Ref();
    world->Display_Multiplayer_Stats(camera);
    EXPECT_EQ(world->GetTeamScore(1), 0);
}

TEST_F(WorldNetworkTest, TeamTotalsCountTheReadablePlayersUpToTen)
{
    // Twelve players on sides 1 and 2, the third without statistics yet.
    for (int i = 0; i < 12; ++i) {
        char name[16];
        snprintf(name, sizeof name, "P%d", i);
        api.AddPlayer(static_cast<uint16_t>(100 + i), name, 1 + i % 2);
        if (i != 2) {
            ASSERT_TRUE(api.SetPlayerStats(static_cast<uint16_t>(100 + i), Stats(i, 10 * (i + 1))));
        }
    }
    Make_World();
    Camera_Class camera;
    camera.Add_Ref();
    world->Display_Multiplayer_Stats(camera);
    // Read: players 0, 1 and 3 to 10 (ten); 2 is skipped and 11 is beyond.
    EXPECT_EQ(world->GetTeamScore(1), 10 + 50 + 70 + 90 + 110);
    EXPECT_EQ(world->GetTeamScore(2), 20 + 40 + 60 + 80 + 100);
    EXPECT_EQ(world->GetTeamScore(3), 0);
    EXPECT_EQ(world->GetTeamScore(7), 0);
}

// Our message files, as the data tree has them: a session on them has
// every text its game types show.
TEST_F(WorldNetworkTest, TheShippedMessageFilesHoldEveryNumberedText)
{
    const std::string objects = std::string(MT7_BUILD_DATA_DIR) + "/objects/";
    config->SetObjectsPath(objects.c_str());
    Make_World();
    ASSERT_NE(Global_Network, nullptr);
    EXPECT_TRUE(Global_Network->MessagesLoaded());
    for (int n = 0; n <= 25; ++n)
        EXPECT_NE(Global_Network->GetNetworkMessage(n), nullptr) << n;
    EXPECT_EQ(Network_Messages_Class::Format(Global_Network->GetNetworkMessage(6), "Ann", "Bo"),
              "Ann was destroyed by Bo.");
    const Network_Messages_Class *squad = Global_Network->GetSquadMessages();
    ASSERT_NE(squad, nullptr);
    EXPECT_EQ(squad->GetCount(), 11);
}

TEST(NetworkApiTable, HandlesResolveUntilUnregistered)
{
    Network_API a, b;
    EXPECT_EQ(Resolve_Network_API(0), nullptr);
    EXPECT_EQ(Register_Network_API(nullptr), 0u);
    const Network_API_Handle ha = Register_Network_API(&a), hb = Register_Network_API(&b);
    ASSERT_NE(ha, 0u);
    ASSERT_NE(hb, 0u);
    EXPECT_NE(ha, hb);
    EXPECT_EQ(Resolve_Network_API(ha), &a);
    EXPECT_EQ(Resolve_Network_API(hb), &b);
    Unregister_Network_API(ha);
    EXPECT_EQ(Resolve_Network_API(ha), nullptr);
    EXPECT_EQ(Resolve_Network_API(0xFFFFFFFFu), nullptr);
    Unregister_Network_API(hb);
}

TEST(NetworkApiTable, ThePlayerListIsARingOfNamedPlayers)
{
    Network_API api;
    EXPECT_EQ(api.GetNSPlayerStats(), nullptr);
    api.AddPlayer(7, "a name longer than fifteen", 1);
    api.AddPlayer(9, "BRAVO", 2);
    NS_PlayerStat *first = api.GetNSPlayerStats();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->next->next, first);
    dt_Stats out{};
    EXPECT_FALSE(api.GetPlayerStat(first, &out, false));   // nothing received yet
    EXPECT_FALSE(api.SetPlayerStats(8, out));
    dt_Stats in{};
    in.kills = 4;
    ASSERT_TRUE(api.SetPlayerStats(7, in));
    ASSERT_TRUE(api.GetPlayerStat(first, &out, true));
    EXPECT_EQ(out.kills, 4);
    char *name = api.GetPlayerName(7);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "a name longer t");
    api.ReleaseString(name);
    EXPECT_EQ(api.GetPlayerName(8), nullptr);
    api.RemovePlayers();
    EXPECT_EQ(api.GetNSPlayerStats(), nullptr);
}

}   // namespace world_network_test
