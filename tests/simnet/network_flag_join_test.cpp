// A third player joins a capture-the-flag game while a flag is carried:
// three real sessions over our server on loopback, alice's (the host),
// bob's and carol's, each with its own player's unit, list of network
// objects and flags. Each joiner's keep-alive thread runs its entry
// exchange as in the game; the test thread steps the machines' frames and
// puts a machine's globals in place only for its own step, while it holds
// the units lock of the machine that joins (whose handlers take it).
#include "simnet/network.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "cockpit/console.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/entity/netobject.h"
#include "gameobjs/world/capture_flag.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/world.h"
#include "host/data_transfer.h"
#include "host/network_api.h"
#include "terrain/terrain.h"
#include "tests/simnet/network_game.h"
#include "tests/support/master_lists_files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"
#include "util/syscache.h"
#include "util/timers.h"

namespace network_flag_join_test {

constexpr int PLAYERS = 3;
enum { ALICE, BOB, CAROL };

// Ends the program with a failure should the test not be over by its
// deadline: a frame that never returns would otherwise hold it until the
// test runner's own limit, and nothing could be reported.
class Watchdog {
public:
    Watchdog(int seconds, const char *what)
        : thread([this, seconds, what] {
              std::unique_lock<std::mutex> hold(lock);
              if (!wake.wait_for(hold, std::chrono::seconds(seconds), [this] { return over; })) {
                  fprintf(stderr, "%s\n", what);
                  fflush(stderr);
                  _exit(1);
              }
          })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            over = true;
        }
        wake.notify_all();
        thread.join();
    }

private:
    std::mutex lock;
    std::condition_variable wake;
    bool over = false;
    std::thread thread;
};

struct Machine {
    CWorld *world = nullptr;
    Object_List *worldFlags = nullptr;   // the world's own list, which the test's stands in for
    Timers_Class timer;
    dt_Stats stats{};
    Network_Object_List *objects = nullptr;
    Entity_Class *local = nullptr;
    Object_List flags;
    std::unique_ptr<Network_Class> net;
};

class NetworkFlagJoin : public ::testing::Test {
protected:
    void SetUp() override
    {
        network_game::Plain_Messages(dir, config);
        config.SetMpGameType(MP_CAPTURE_THE_FLAG);
        Global_Config = &config;
        Global_Console = &console;
        CreateCacheGlobals();
        // The newcomer's world, whose gears the main thread builds.
        Write_Empty_Master_Lists(dir);
        dir.write("w.wld", "Sky_File { Geometry: dome.x }\n"
                           "User_Header { Object_definition_file { Regular_Object pilot.def Team_1 }\n"
                           "  Object_World_State { Object_position: 0.0; 0.0; 0.0; Object_Rotation: 0.0; 0.0; 0.0; } }\n");
        ASSERT_EQ(getcwd(saved, sizeof saved), saved);
        // Carol waits in the lobby: the game is under way when she joins it.
        ASSERT_NO_FATAL_FAILURE(network_game::Join_Players(server, clients, api, PLAYERS, 0, CAROL));
        for (int i = 0; i < PLAYERS; ++i) {
            id[i] = clients[i].Net.MyId();
            // The lobby's hand-over leaves the library pumping until the
            // game's session takes the connection.
            if (api[i])
                api[i]->StartKeepAliveThread();
            // Each world has both sides' flags at their bases.
            Enter(i);
            for (int side : {1, 2}) {
                CFlag_Class *flag = new CFlag_Class(nullptr, nullptr, nullptr);
                flag->SetSide(side);
                m[i].flags.Append(flag);
            }
            Leave(i);
        }
    }
    void TearDown() override
    {
        for (int i = PLAYERS - 1; i >= 0; --i) {
            Enter(i);
            m[i].net.reset();
            for (Object_Class **o = m[i].flags.Begin(); o; o = m[i].flags.Next())
                if (CFlag_Class *flag = dynamic_cast<CFlag_Class *>(*o); flag && flag->GetOwner())
                    flag->GetOwner()->DropFlag(false);
            if (m[i].local)
                m[i].local->Release();
            for (Object_Class **o = m[i].flags.Begin(); o; o = m[i].flags.Next())
                (*o)->Release();
            Leave(i);
            if (m[i].world) {
                Global_Flag_List = m[i].worldFlags;
                m[i].world->Destroy_Scene();
                delete m[i].world;
                Global_Config = &config;
            }
            if (m[i].objects)
                m[i].objects->Release();
        }
        if (saved[0])
            EXPECT_EQ(chdir(saved), 0);
        for (auto &a : api)
            a.reset();
        Global_Console = nullptr;
        Global_Config = nullptr;
    }
    void Enter(int i)
    {
        networkObjects = m[i].objects;
        Global_User_Entity = m[i].local;
        Global_Network = m[i].net.get();
        Global_Flag_List = &m[i].flags;
        Global_Stats = &m[i].stats;
    }
    void Leave(int i)
    {
        m[i].objects = networkObjects;
        networkObjects = nullptr;
        Global_User_Entity = nullptr;
        Global_Network = nullptr;
        Global_Flag_List = nullptr;
        Global_Stats = nullptr;
    }
    // One frame of machine i, while `joiner`'s handlers wait for its lock;
    // the joiner's globals are in place again afterwards.
    void Step(int i, int joiner)
    {
        Network_Units_Lock joinerUnits(m[joiner].net.get());
        Leave(joiner);
        Enter(i);
        m[i].timer.Update_Timer_Uncapped();
        m[i].net->Update(terrain, 1.0 / 60);
        Leave(i);
        Enter(joiner);
    }
    // The player's unit of that side: the world's, or one of the test's.
    Entity_Class *Player(int side, CWorld *world)
    {
        Entity_Class *unit = world ? world->GetUserEntity() : new Entity_Class(false);
        if (world && unit)
            unit->Add_Ref();
        if (!unit)
            return nullptr;
        dt_Gear gear{};
        strcpy(reinterpret_cast<char *>(&gear), "Hawk");
        unit->PutGearStructure(&gear);
        unit->SetSide(side);
        return unit;
    }
    // The unit of that player on the machine whose globals are in place,
    // built and present.
    static Entity_Class *Present(uint16_t player)
    {
        Entity_Class *unit = Network_Class::FindUnit(player | 0x8000);
        return unit && !unit->isInitializing() ? unit : nullptr;
    }
    // Player i's world is up: it registers, and its keep-alive thread
    // announces it and waits for the host's go.
    void Arrive(int i, int side, bool world = false)
    {
        Enter(i);
        if (world) {
            // Loaded as a scene alone: the session below is the game's.
            ASSERT_EQ(chdir(dir.path().c_str()), 0);
            config.SetWorldFileName("w.wld");
            config.SetMultiPlayer(false);
            MT7DRIVERS drivers = {nullptr, nullptr, &config};
            m[i].world = new CWorld("w.wld", &drivers, nullptr);
            m[i].worldFlags = Global_Flag_List;
            ASSERT_EQ(m[i].world->Load_Scene(), 1);
            config.SetMultiPlayer(true);
            Enter(i);
        }
        m[i].timer.Set_Time_Mode(0.5);
        m[i].local = Player(side, m[i].world);
        ASSERT_NE(m[i].local, nullptr);
        Global_User_Entity = m[i].local;
        m[i].net.reset(new Network_Class(&m[i].timer, api[i].get(), m[i].world));
        Global_Network = m[i].net.get();
        m[i].net->WaitForInitialization(terrain);
    }
    // The host alone, through its first frames.
    void Host_Starts()
    {
        ASSERT_NO_FATAL_FAILURE(Arrive(ALICE, 1));
        ASSERT_TRUE(Wait_Until([&] { return m[ALICE].net->AreWeGo(); }));
        for (int frame = 0; frame < 11; ++frame) {
            m[ALICE].timer.Update_Timer_Uncapped();
            m[ALICE].net->Update(terrain, 1.0 / 60);
        }
        Leave(ALICE);
        ASSERT_TRUE(m[ALICE].net->IsStarted());
    }
    // The joiner comes in: frames of the machines named in `running` (and
    // of the joiner once the host has let it in) until the joiner has
    // started and `done` holds with the joiner's globals in place.
    template <typename Done>
    bool Joins(int joiner, std::initializer_list<int> running, Done done)
    {
        const bool in = Wait_Until(
            [&] {
                for (int i : running)
                    Step(i, joiner);
                if (m[joiner].net->AreWeGo() || m[joiner].net->IsStarted()) {
                    m[joiner].timer.Update_Timer_Uncapped();
                    m[joiner].net->Update(terrain, 1.0 / 60);
                }
                Network_Units_Lock units(m[joiner].net.get());
                return m[joiner].net->IsStarted() && done();
            },
            30000);
        Leave(joiner);
        return in;
    }
    // Carol, in the lobby so far, joins the game while the others play on,
    // and her lobby hands the connection over.
    void Carol_Joins_The_Game()
    {
        NETFunc &lobby = clients[CAROL].Net;
        const NETFunc::Game *listed = nullptr;
        ASSERT_TRUE(Frames_Until([&] {
            clients[CAROL].Pump();
            return (listed = lobby.FindGame("Arena")) != nullptr;
        }));
        NETFunc::Game arena = *listed;
        ASSERT_EQ(lobby.Join(&arena, "", false), NF_PENDING);
        ASSERT_TRUE(Frames_Until([&] {
            clients[CAROL].Pump();
            return lobby.InGame();
        }));
        ASSERT_NO_FATAL_FAILURE(network_game::Connect_Player(clients, api, CAROL));
        api[CAROL]->StartKeepAliveThread();
    }
    // Frames of every machine in the game until `done` holds (asked with
    // no globals in place: it enters what it looks at).
    template <typename Done>
    bool Frames_Until(Done done)
    {
        return Wait_Until(
            [&] {
                for (int i = 0; i < PLAYERS; ++i) {
                    if (!m[i].net)
                        continue;
                    Enter(i);
                    m[i].timer.Update_Timer_Uncapped();
                    m[i].net->Update(terrain, 1.0 / 60);
                    Leave(i);
                }
                return done();
            },
            30000);
    }
    // What machine i holds, looked at with its globals in place.
    template <typename Look>
    auto On(int i, Look look)
    {
        Network_Units_Lock units(m[i].net.get());
        Enter(i);
        const auto seen = look();
        Leave(i);
        return seen;
    }
    CFlag_Class *Flag(int i, int side)
    {
        for (Object_Class **o = m[i].flags.Begin(); o; o = m[i].flags.Next())
            if (CFlag_Class *flag = dynamic_cast<CFlag_Class *>(*o); flag && flag->GetSide() == side)
                return flag;
        return nullptr;
    }
    // The flag of that side on machine i is carried by player's unit there.
    bool Carried(int i, int side, int player)
    {
        return On(i, [&] {
            Entity_Class *carrier = Present(id[player]);
            return carrier && Flag(i, side)->GetOwner() == carrier;
        });
    }

    Temp_Dir dir;
    char saved[4096] = {};
    CConfiguration config;
    CConsole_Class console{320, 380, nullptr};
    CTerrain terrain;
    Net_Test_Server server{net_scenarios::Users()};
    Net_Clients clients{PLAYERS};
    std::unique_ptr<Network_API> api[PLAYERS];
    uint16_t id[PLAYERS] = {};
    Machine m[PLAYERS];
};

// Bob, of side 2, has taken alice's flag when carol joins alice's side. The
// host's welcome tells carol's machine who carries it before bob's machine
// has answered carol's entry: carol's game goes on meanwhile, her copy of
// bob takes the flag once he is there, and the game plays on for all three.
TEST_F(NetworkFlagJoin, ANewcomerJoinsWhileAFlagIsCarriedAndPlaysOn)
{
    Watchdog watchdog(60, "NetworkFlagJoin: the game hung (a frame never returned)");
    ASSERT_NO_FATAL_FAILURE(Host_Starts());
    ASSERT_NO_FATAL_FAILURE(Arrive(BOB, 2));
    ASSERT_TRUE(Joins(BOB, {ALICE}, [&] { return Present(id[ALICE]) != nullptr; })) << "bob never came in";
    ASSERT_TRUE(Frames_Until([&] { return On(ALICE, [&] { return Present(id[BOB]) != nullptr; }); }));

    // Bob walks onto alice's flag, lying at her base where he stands.
    On(BOB, [&] {
        m[BOB].local->SetUserControl(true);
        m[BOB].local->CheckForFlag();
        return 0;
    });
    ASSERT_TRUE(m[BOB].local->HasFlag());
    ASSERT_TRUE(Frames_Until([&] { return Carried(ALICE, 1, BOB); })) << "alice never saw bob take her flag";

    // Carol joins. Bob's machine is busy elsewhere until she has started:
    // his answer to her entry comes after the host's welcome.
    ASSERT_NO_FATAL_FAILURE(Carol_Joins_The_Game());
    ASSERT_NO_FATAL_FAILURE(Arrive(CAROL, 1, true));
    ASSERT_TRUE(Joins(CAROL, {ALICE}, [&] { return Present(id[ALICE]) != nullptr; }))
        << "carol never came in";
    EXPECT_EQ(On(CAROL, [&] { return Flag(CAROL, 1)->GetOwner(); }), nullptr) << "bob is not in carol's world yet";
    ASSERT_TRUE(Frames_Until([&] { return Carried(CAROL, 1, BOB); }))
        << "carol's world never showed bob with alice's flag";
    EXPECT_EQ(On(CAROL, [&] { return Flag(CAROL, 2)->GetOwner(); }), nullptr);

    // And the game goes on: every machine has every other player present.
    ASSERT_TRUE(Frames_Until([&] {
        for (int i = 0; i < PLAYERS; ++i)
            for (int j = 0; j < PLAYERS; ++j)
                if (i != j && !On(i, [&] { return Present(id[j]) != nullptr; }))
                    return false;
        return true;
    }));
    for (int i = 0; i < PLAYERS; ++i)
        EXPECT_TRUE(m[i].net->IsStarted() && !m[i].net->HasGameEnded()) << i;
}

}   // namespace network_flag_join_test
