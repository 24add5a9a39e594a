// Two sessions of one deathmatch in one process over our server on
// loopback: alice's (the host) and bob's, each with the globals its own
// machine would have (the player's unit, the network objects, console,
// configuration and statistics), put in place before each of its steps.
// Both run their frames on this thread; each starts alone, so no
// keep-alive thread runs while the other machine steps.
#include "simnet/network.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "aisystem/brain/brain.h"
#include "aisystem/brain/order.h"
#include "aisystem/squad/squad.h"
#include "cockpit/console.h"
#include "cockpit/displays.h"
#include "cockpit/input_binding.h"
#include "cockpit/input_system.h"
#include "cockpit/instruments.h"
#include "cockpit/reticles.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/entity/netobject.h"
#include "gameobjs/vehicles/gear_animations.h"
#include "gameobjs/vehicles/vehicle_state.h"
#include "gameobjs/vehicles/vehicle_walker.h"
#include "gameobjs/weapons/missile.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/capture_flag.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/userpath.h"
#include "gameobjs/world/world.h"
#include "host/net_packet.h"
#include "host/network_api.h"
#include "terrain/terrain.h"
#include "tests/simnet/cannoneer.h"
#include "tests/simnet/network_game.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"
#include "tests/support/test_folders.h"
#include "util/fileio.h"
#include "util/syscache.h"
#include "util/timers.h"

namespace network_two_machines_test {

// A player's unit with one gun, which has fired its round and waits for
// the next, and the state packet of the player's walking gear.
class Gunner : public Entity_Class {
public:
    Gunner() : Entity_Class(false)
    {
        weaponRack = new CWeapon *[WEAPON_RACK_SLOTS]();
        char gun[] = "gun";
        weaponRack[0] = new CWeapon(gun);
        weaponRack[0]->SetAmmo(20);
        weaponRack[0]->timeBetweenRounds = 1000.0f;
        weaponAmount = hardPointAmount = activeWeapon = 1;
        orderList = new Entity_Order_Queue{nullptr, nullptr, nullptr, nullptr};   // as an initialised unit's
    }
    void CreateDataPacket(packet *p, double time, bool force, int *counter, float interval) override
    {
        Entity_Class::CreateDataPacket(p, time, force, counter, interval);
        As_Walker_State(*this, *p);
    }
    // A living player's state goes out as his walking gear's.
    static void As_Walker_State(Entity_Class &unit, packet &p)
    {
        if (!unit.IsAlive())
            return;
        Packet_Put_U16(p, 2, PACKET_USER_GEAR_STATE);
        p.length = GEAR_STATE_SIZE;
    }
    // Walks straight to a move's goal, two metres a turn, reading it where
    // the vehicles' executors do (the order's first slot); other orders are
    // kept, for the test to read, and done at once.
    void ExecuteOrder(COrder *order, CTerrain &, double) override
    {
        if (order->type != ORDER_MOVETO || !(order->flags & ORDER_FLAG_POINT)) {
            order->Add_Ref();
            kept.push_back(order);
            order->status = ORDER_STATUS_DONE;
            return;
        }
        const double *goal = order->params[0].frame.m[0];
        double *at = Transform.p;
        double d[3], length = 0;
        for (int k = 0; k < 3; ++k) {
            d[k] = goal[k] - at[k];
            length += d[k] * d[k];
        }
        length = sqrt(length);
        const double step = length > 2.0 ? 2.0 / length : 1.0;
        for (int k = 0; k < 3; ++k)
            at[k] += d[k] * step;
        if (step == 1.0) {
            order->status = ORDER_STATUS_DONE;
            ++movesDone;
        }
    }
    ~Gunner() override
    {
        for (COrder *order : kept)
            order->Release();
    }
    std::vector<COrder *> kept;
    int movesDone = 0;
    static constexpr int GEAR_STATE_SIZE = 244;
    // A brain context, for the instruments that speak through it.
    CBrainContext *Think()
    {
        if (!brain)
            brain = new CBrainContext;
        return brain;
    }
};

// What one machine of the game holds.
struct Machine {
    CConfiguration config;
    CConsole_Class console{320, 380, nullptr};
    dt_Stats stats{};
    Timers_Class timer;
    Network_Object_List *objects = nullptr;
    Entity_Class *local = nullptr;
    Entity_Class *other = nullptr;   // the other player's unit here
    Object_List flags;
    std::unique_ptr<Network_Class> net;
};

class NetworkTwoMachines : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string netmsg;
        for (int i = 0; i < 26; ++i)
            netmsg += i == 6    ? "%s was destroyed by %s.\n"
                      : i == 25 ? "%s won.\n"
                                : "text " + std::to_string(i) + "\n";
        dir.write("objects/netmsg.txt", netmsg);
        dir.write("objects/taunts.txt", "take that\n");
        dir.write("objects/netsquad.txt", "Hold\nMove to\nAttack\nRegroup\nA\nB\nC\nD\nDefend\nE\nthe unknown\n");
        CreateCacheGlobals();
        ASSERT_NO_FATAL_FAILURE(network_game::Join_Two_Players(server, clients, api));
        id[0] = clients[0].Net.MyId();
        id[1] = clients[1].Net.MyId();
        ASSERT_NO_FATAL_FAILURE(Begin(0, "alice", "bob"));
        ASSERT_NO_FATAL_FAILURE(Begin(1, "bob", "alice"));
    }
    void TearDown() override
    {
        for (int i = 0; i < 2; ++i) {
            Enter(i);
            m[i].net.reset();
            for (Entity_Class *unit : {m[i].local, m[i].other})
                if (unit && unit->HasFlag())
                    unit->DropFlag(false);
            for (Entity_Class *unit : {m[i].local, m[i].other})
                if (unit)
                    unit->Release();
            for (Object_Class **o = m[i].flags.Begin(); o; o = m[i].flags.Next())
                (*o)->Release();
            Leave(i);
            if (m[i].objects)
                m[i].objects->Release();
        }
        for (auto &a : api)
            a.reset();
    }
    // The machine's globals, in place for its step.
    void Enter(int i)
    {
        networkObjects = m[i].objects;
        Global_User_Entity = m[i].local;
        Global_Console = &m[i].console;
        Global_Config = &m[i].config;
        Global_Stats = &m[i].stats;
        Global_Network = m[i].net.get();
        Global_Flag_List = &m[i].flags;
    }
    void Leave(int i)
    {
        m[i].objects = networkObjects;
        networkObjects = nullptr;
        Global_User_Entity = nullptr;
        Global_Console = nullptr;
        Global_Config = nullptr;
        Global_Stats = nullptr;
        Global_Network = nullptr;
        Global_Flag_List = nullptr;
    }
    // The unit of player i, on his own machine (local) or a copy.
    virtual Entity_Class *New_Unit(int, bool) { return new Gunner; }
    Entity_Class *Player(int i, const char *name, int side, bool local)
    {
        Entity_Class *unit = New_Unit(i, local);
        unit->ForceObjectId(id[i] | 0x8000);
        unit->SetNetworkId(id[i]);
        unit->SetSide(side);
        unit->SetHuman(true);
        unit->SetPlayerName(name);
        if (!local) {
            unit->SetRemote();
            unit->SetInitializing(false);
        }
        return unit;
    }
    // Machine i alone through its first frames, with the other player's
    // unit among its players.
    void Begin(int i, const char *me, const char *them)
    {
        Machine &machine = m[i];
        machine.config.SetObjectsPath((dir.path() + "/objects/").c_str());
        machine.config.SetMultiPlayer(true);
        machine.config.SetMpGameType(MP_DEATHMATCH);
        machine.config.SetMaxKills(1);
        machine.timer.Set_Time_Mode(0.5);
        Enter(i);
        machine.local = Player(i, me, i + 1, true);
        Global_User_Entity = machine.local;
        machine.net.reset(new Network_Class(&machine.timer, api[i].get(), nullptr));
        Global_Network = machine.net.get();
        machine.net->SetGo(true);
        for (int frame = 0; frame < 11; ++frame)
            Step(i);
        machine.other = Player(1 - i, them, 2 - i, false);
        machine.net->AddPlayer(machine.other, true);
        Leave(i);
        ASSERT_TRUE(machine.net->IsStarted());
    }
    void Step(int i)
    {
        m[i].timer.Update_Timer_Uncapped();
        m[i].net->Update(terrain, 0.5);
    }
    // One frame of each machine, alice's first.
    void Frame()
    {
        for (int i = 0; i < 2; ++i) {
            Enter(i);
            Step(i);
            Leave(i);
        }
    }
    bool Frames_Until(const std::function<bool()> &done)
    {
        return Wait_Until([&] {
            Frame();
            return done();
        });
    }
    // A unit made on machine i, let go there.
    void Release_On(int i, Entity_Class *unit)
    {
        Enter(i);
        unit->Release();
        Leave(i);
    }
    std::string Notice(int i) const { return m[i].console.GetNotifyText() ? m[i].console.GetNotifyText() : ""; }
    std::string Message(int i) const { return m[i].console.GetMessageText() ? m[i].console.GetMessageText() : ""; }

    Temp_Dir dir;
    CTerrain terrain;
    Net_Test_Server server{net_scenarios::Users()};
    Net_Clients clients{2};
    std::unique_ptr<Network_API> api[2];
    uint16_t id[2] = {};
    Machine m[2];
};

TEST_F(NetworkTwoMachines, AKillEndsTheDeathmatchWithTheSameResultSeenFromBothSides)
{
    // Alice's fire kills bob on his own machine.
    Enter(1);
    m[1].local->SetKiller(m[1].other);
    m[1].local->InstantDeath();
    Leave(1);
    // Bob's death report repeats it on alice's machine, with its notice.
    ASSERT_TRUE(Frames_Until([&] { return !m[0].other->IsAlive(); }));
    EXPECT_EQ(Notice(0), "bob was destroyed by alice.");
    EXPECT_EQ(m[0].other->GetLifeNumber(), m[1].local->GetLifeNumber());
    Enter(0);
    EXPECT_NE(m[0].net->GetDeathRecord(id[1] | 0x8000), nullptr);
    // Alice's kill (tallied by her world, which this test has not) reaches
    // the kill limit of 1: she has won, and her world announces it.
    ++m[0].stats.kills;
    Step(0);
    EXPECT_TRUE(m[0].net->HasGameEnded());
    EXPECT_EQ(m[0].net->GetGameResult(), 2);
    EXPECT_EQ(Message(0), "alice won.");
    m[0].net->SendGameOverPacket(3.0f, static_cast<GAME_RESULT>(m[0].net->GetGameResult()));
    Leave(0);
    // Bob's machine takes it as his loss, with the same winner named.
    ASSERT_TRUE(Frames_Until([&] { return m[1].net->HasGameEnded(); }));
    EXPECT_EQ(m[1].net->GetGameResult(), 0);
    EXPECT_EQ(Message(1), "alice won.");
}

// Alice's machine hosts the game and her script orders bob's unit (which
// bob's machine controls) to walk to a point, to follow a path and to fire
// at her: each order reaches bob's machine with its goal where the unit
// reads it, and his unit walks to the point.
TEST_F(NetworkTwoMachines, AHostsOrdersToAClientsUnitArriveWithTheirGoals)
{
    Enter(1);
    m[1].local->SetControllerId(id[1]);
    Leave(1);
    ASSERT_EQ(m[1].local->GetControllerId(), id[1]);
    // Each machine's world has the path.
    Single_List_Class<UserPath *> paths[2];
    for (auto &list : paths)
        list.Append(new UserPath("ridge_route"));
    Enter(0);
    Global_Paths_List = &paths[0];
    order_param_union goal{};
    goal.frame.m[0][0] = 12.0;
    goal.frame.m[0][1] = 0.5;
    goal.frame.m[0][2] = -7.0;
    Issue_Order(m[0].other, ORDER_MOVETO, ORDER_FLAG_POINT | ORDER_FLAG_REPORT_PATH, 0.0, &goal, nullptr, nullptr);
    order_param_union path{}, target{};
    path.p = *paths[0].Begin();
    Issue_Order(m[0].other, ORDER_FOLLOW_PATH, ORDER_FLAG_REPORT_PATH, 0.0, &path, nullptr, nullptr);
    target.p = m[0].local;
    Issue_Order(m[0].other, ORDER_FIREWPN_V, ORDER_FLAG_UNIT, 5.0, &target, nullptr, nullptr);
    Leave(0);
    Global_Paths_List = &paths[1];

    Gunner *bob = static_cast<Gunner *>(m[1].local);
    const Vector_3D_Class start = bob->Get_Transform()->Position();
    EXPECT_TRUE(Frames_Until([&] {
        Enter(1);
        bob->ExecuteOrders(terrain, 0.5);
        Leave(1);
        return bob->kept.size() == 2;
    })) << "bob's unit received "
        << bob->kept.size() << " of the path and fire orders";
    Global_Paths_List = nullptr;
    const Vector_3D_Class end = bob->Get_Transform()->Position();
    EXPECT_DOUBLE_EQ(end.x, 12.0);
    EXPECT_DOUBLE_EQ(end.y, 0.5);
    EXPECT_DOUBLE_EQ(end.z, -7.0);
    EXPECT_GT(fabs(end.x - start.x) + fabs(end.z - start.z), 10.0) << "bob's unit walked there";
    ASSERT_EQ(bob->kept.size(), 2u);
    EXPECT_EQ(bob->kept[0]->type, ORDER_FOLLOW_PATH);
    const UserPath *arrived = static_cast<const UserPath *>(bob->kept[0]->params[0].p);
    EXPECT_EQ(arrived, *paths[1].Begin()) << "the path of bob's world";
    EXPECT_EQ(bob->kept[0]->flags, ORDER_FLAG_REPORT_PATH);
    EXPECT_EQ(bob->kept[1]->type, ORDER_FIREWPN_V);
    EXPECT_EQ(bob->kept[1]->params[0].p, m[1].other) << "the target is bob's copy of alice";
    for (auto &list : paths)
        for (UserPath **p = list.Begin(); p; p = list.Next())
            (*p)->Release();
}

// A move to a unit goes as a move to where that unit stands: no unit's
// address means anything on another machine. A move to no unit moves
// nobody.
TEST_F(NetworkTwoMachines, AMoveToAUnitArrivesAsAMoveToWhereItStood)
{
    Enter(1);
    m[1].local->SetControllerId(id[1]);
    Leave(1);
    Enter(0);
    m[0].local->Get_Transform()->p[0] = 30.0;
    m[0].local->Get_Transform()->p[2] = 4.0;
    order_param_union alice{}, nobody{};
    Issue_Order(m[0].other, ORDER_MOVETO, ORDER_FLAG_UNIT, 0.0, &nobody, nullptr, nullptr);
    alice.p = m[0].local;
    Issue_Order(m[0].other, ORDER_MOVETO, ORDER_FLAG_UNIT, 0.0, &alice, nullptr, nullptr);
    Leave(0);
    Gunner *bob = static_cast<Gunner *>(m[1].local);
    EXPECT_TRUE(Frames_Until([&] {
        Enter(1);
        bob->ExecuteOrders(terrain, 0.5);
        Leave(1);
        return bob->Get_Transform()->Position().x == 30.0;
    })) << "bob's unit never reached alice";
    EXPECT_TRUE(bob->kept.empty()) << "the move arrived as a move to a point";
    EXPECT_EQ(bob->movesDone, 1) << "the move to nobody never came";
    EXPECT_DOUBLE_EQ(bob->Get_Transform()->Position().z, 4.0);
}

namespace {

// What machine `i`'s library holds of the player `id`'s statistics.
dt_Stats Board(Network_API &api, uint16_t id)
{
    for (const NS_PlayerStat &player : api.CopyPlayers())
        if (player.id == id && player.statsReceived)
            return player.stats;
    return dt_Stats{};
}

bool On_Board(Network_API &api, uint16_t id)
{
    for (const NS_PlayerStat &player : api.CopyPlayers())
        if (player.id == id && player.statsReceived)
            return true;
    return false;
}

}   // namespace

// Alice's kill ends the game on her machine at once; bob's death is
// counted on his own machine only when her kill request reaches it, and
// reaches her only with his next upload. Her mission does not end before
// that upload has come: both boards show her kill and his death.
TEST_F(NetworkTwoMachines, TheEndWaitsForTheLastDeathOnEveryBoard)
{
    ASSERT_TRUE(Frames_Until([&] { return On_Board(*api[0], id[1]) && On_Board(*api[1], id[0]); }));
    Enter(0);
    ++m[0].stats.kills;
    Step(0);
    ASSERT_TRUE(m[0].net->HasGameEnded());
    EXPECT_FALSE(m[0].net->FinalTalliesIn()) << "bob's tallies of the end are not in yet";
    m[0].net->SendGameOverPacket(3.0f, static_cast<GAME_RESULT>(m[0].net->GetGameResult()));
    Leave(0);
    // Her kill request arrives with the end: his machine counts his death.
    Enter(1);
    ++m[1].stats.deaths;
    Leave(1);
    auto tallies_in = [&](int i) {
        Enter(i);
        const bool in = m[i].net->FinalTalliesIn();
        Leave(i);
        return in;
    };
    ASSERT_TRUE(Frames_Until([&] { return m[1].net->HasGameEnded() && tallies_in(0) && tallies_in(1); }));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const dt_Stats alice = Board(*api[i], id[0]), bob = Board(*api[i], id[1]);
        EXPECT_EQ(alice.kills, 1);
        EXPECT_EQ(alice.deaths, 0);
        EXPECT_EQ(bob.kills, 0);
        EXPECT_EQ(bob.deaths, 1);
    }
}

// A player whose machine says nothing more after the end holds the others
// only so long: the wait ends at its deadline (of the wall clock, here a
// clock of the test's), with a log line naming him.
double Test_Wall_Clock_Now = 0;
double Test_Wall_Clock()
{
    return Test_Wall_Clock_Now;
}

TEST_F(NetworkTwoMachines, AMachineSilentAfterTheEndHoldsTheOthersOnlyUntilADeadline)
{
    // Alice's library knows bob (and his tallies) before the end.
    ASSERT_TRUE(Frames_Until([&] { return On_Board(*api[0], id[1]); }));
    Enter(0);
    m[0].net->SetWallClock(Test_Wall_Clock);
    ++m[0].stats.kills;
    Step(0);
    ASSERT_TRUE(m[0].net->HasGameEnded());
    Log_Capture log;
    for (double t : {100.0, 102.0, 104.9}) {
        Test_Wall_Clock_Now = t;
        Step(0);   // bob's machine stands still
        EXPECT_FALSE(m[0].net->FinalTalliesIn()) << t;
    }
    Test_Wall_Clock_Now = 105.0;
    EXPECT_TRUE(m[0].net->FinalTalliesIn());
    Leave(0);
    EXPECT_TRUE(log.Contains("no tallies of the end came from bob"));
}

// A player who leaves before the end is an ordinary leave, on every log:
// packets still sent to him until his going is known are not passed on,
// without an error; the end does not wait for his tallies, and the log
// says he left, not that his tallies were lost.
TEST_F(NetworkTwoMachines, APlayerWhoLeftBeforeTheEndIsNotWaitedForAtIt)
{
    ASSERT_TRUE(Frames_Until([&] { return On_Board(*api[0], id[1]); }));
    Log_Capture leaving;
    Enter(1);
    m[1].net->StopNetwork();   // his game ends here: he quits it
    Leave(1);
    api[1]->Disconnect(true);
    // Bob's machine stands still from now on.
    ASSERT_TRUE(Wait_Until([&] {
        Enter(0);
        Step(0);
        Leave(0);
        return !Notice(0).empty();   // his leave, told
    }));
    packet late;
    Packet_Put_U16(late, 2, 0x4242);
    ASSERT_TRUE(api[0]->SendPacketTo(&late, id[1], true));
    const auto logged = [&](const char *text) {
        return Wait_Until([&] {
            Enter(0);
            Step(0);
            Leave(0);
            return leaving.Contains(text);
        });
    };
    ASSERT_TRUE(logged("packets still sent to him"));
    EXPECT_FALSE(leaving.Contains("dropped a frame"));
    // A player who was never in the game is no leaver.
    ASSERT_TRUE(api[0]->SendPacketTo(&late, 999, true));
    EXPECT_TRUE(logged("game packet for a player not in the game"));
    Enter(0);
    m[0].net->SetWallClock(Test_Wall_Clock);
    Test_Wall_Clock_Now = 200.0;   // the wall clock stands still too
    ++m[0].stats.kills;
    Step(0);
    ASSERT_TRUE(m[0].net->HasGameEnded());
    Log_Capture log;
    EXPECT_TRUE(m[0].net->FinalTalliesIn());
    Leave(0);
    EXPECT_TRUE(log.Contains("bob left before the end"));
    for (const std::string &line : log.Lines)
        EXPECT_EQ(line.find("no tallies"), std::string::npos) << line;
}

// A quick machine makes its units before its library has the game's list
// of players: they start without names. Alice's hits kill her copy of bob
// and her kill request kills him on his own machine: each notice names
// both players.
TEST_F(NetworkTwoMachines, PlayersMadeBeforeTheLibraryKnewThemAreNamedInTheirDeathNotices)
{
    for (Machine &machine : m)
        for (Entity_Class *unit : {machine.local, machine.other})
            unit->SetPlayerName(nullptr);
    m[1].local->SetUserControl(true);   // bob steers his own
    // The server's list of the game's players comes when it comes: every
    // unit takes its player's name once its machine's library has it.
    ASSERT_TRUE(Frames_Until([&] {
        for (const Machine &machine : m)
            for (const Entity_Class *unit : {machine.local, machine.other})
                if (!unit->GetPlayerName())
                    return false;
        return true;
    }));
    Enter(0);
    m[0].other->SetKiller(m[0].local);
    m[0].other->InstantDeath();
    EXPECT_EQ(Notice(0), "bob was destroyed by alice.");
    Leave(0);
    ASSERT_TRUE(Frames_Until([&] { return !m[1].local->IsAlive(); }));
    EXPECT_EQ(Notice(1), "bob killed by alice.");
}

TEST_F(NetworkTwoMachines, ATimeLimitEndsTheGameOnBothMachinesWithItsOwnResult)
{
    for (Machine &machine : m)
        machine.config.SetTimeLimit(12.0);
    ASSERT_TRUE(Frames_Until([&] { return m[0].net->HasGameEnded() && m[1].net->HasGameEnded(); }));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m[i].net->GetGameResult(), 3);
        EXPECT_EQ(Message(i), "text 0");
        EXPECT_GE(m[i].timer.Elapsed_Time(), 12.0);
    }
}

// Alice's gear walks into bob's flag: her machine takes it and tells the
// others at once, and bob's copy of her gear carries it. (The gear here is
// not her session's own unit, so no state packet of hers speaks of the
// flag: the pick-up packet alone carries it.)
TEST_F(NetworkTwoMachines, AFlagPickedUpOnOneMachineIsCarriedByItsCopyOnTheOther)
{
    constexpr int UNIT = 0x4322;
    Entity_Class *copy = nullptr;
    for (int i : {1, 0}) {
        Enter(i);
        CFlag_Class *flag = new CFlag_Class(nullptr, nullptr, nullptr);
        flag->SetSide(2);
        m[i].flags.Append(flag);
        if (i == 1) {
            copy = new Gunner;
            copy->ForceObjectId(UNIT);
            copy->SetNetworkId(id[0]);
            copy->SetHuman(true);
            copy->SetRemote();
            copy->SetInitializing(false);
        }
        Leave(i);
    }
    Enter(0);
    Entity_Class *gear = new Gunner;
    gear->ForceObjectId(UNIT);
    gear->SetUserControl(true);
    gear->CheckForFlag();
    ASSERT_TRUE(gear->HasFlag());
    Leave(0);
    EXPECT_TRUE(Frames_Until([&] { return copy->HasFlag(); })) << "bob's copy of alice's gear never took the flag";
    for (int i : {0, 1}) {
        Enter(i);
        Entity_Class *unit = i == 0 ? gear : copy;
        if (unit->HasFlag())
            unit->DropFlag(false);
        unit->Release();
        Leave(i);
    }
}

// Alice and bob play on one side, each machine with both players' records.
class NetworkTeam : public NetworkTwoMachines {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(NetworkTwoMachines::SetUp());
        m[0].other->SetSide(1);
        m[1].local->SetSide(1);
        for (int i = 0; i < 2; ++i) {
            Enter(i);
            m[i].net->AddPlayer(m[i].local, true);   // as the registration does
            Leave(i);
        }
    }
};

// Alice speaks to her side: a check point, a chat line and a squad command
// for the whole side. Bob's screen shows her line and her command; hers
// shows her line once, as she sent it, and nothing of it comes back to her
// machine: what reaches it, up to bob's answer (which he sends once her
// command is on his screen, and so comes after anything of hers the
// server would hand back), holds none of the three.
TEST_F(NetworkTeam, WhatAPlayerSendsToHisSideReachesHisTeammatesAndNeverComesBack)
{
    Log_Capture log;
    Enter(0);
    char point[] = "DELTA";
    m[0].net->SendCheckPointPacket(Vector_3D_Class(10, 0, 20), 3, point, 0xFA01);
    char line[] = "hold the bridge";
    m[0].net->SendChatMessageToFriends(static_cast<int>(strlen(line)), line);
    EXPECT_EQ(Notice(0), "alice: hold the bridge");
    m[0].net->SendSquadCommandPacket(3, 0, nullptr);   // the whole side
    api[0]->FlushNetwork();
    Leave(0);
    auto bob_frames_until = [&](const std::function<bool()> &done) {
        return Wait_Until([&] {
            Enter(1);
            Step(1);
            Leave(1);
            return done();
        });
    };
    ASSERT_TRUE(bob_frames_until([&] { return Notice(1) == "alice: Regroup"; })) << Notice(1);
    EXPECT_EQ(log.Count("network: a chat line from alice"), 1) << "bob's machine showed her line";
    Enter(1);
    char answer[] = "on my way";
    m[1].net->SendChatMessage(static_cast<int>(strlen(answer)), answer);
    Leave(1);
    std::vector<std::string> came;
    bool answered = false;
    EXPECT_TRUE(bob_frames_until([&] {
        while (packet *p = api[0]->GetMsgFromNetwork()) {
            uint16_t sender = 0;
            Packet_Get_U16(*p, 0, sender);
            const std::string kind{static_cast<char>(p->data[2]), static_cast<char>(p->data[3])};
            answered = answered || (kind == "CH" && sender == id[1]);
            if (sender == id[0] || kind == "WY" || kind == "SC" || (kind == "CH" && sender != id[1]))
                came.push_back(kind);
            api[0]->ReleasePacket(p);
        }
        return answered;
    })) << "bob's answer never came";
    EXPECT_TRUE(came.empty()) << "came back to alice: " << ::testing::PrintToString(came);
    EXPECT_EQ(Notice(0), "alice: hold the bridge");
}

// The host's computer walker, a gear without weapons and without a torso
// to aim, walks 40 m: the other machine's copy of it walks there too.
TEST_F(NetworkTwoMachines, AComputerWalkerWithoutWeaponsIsSeenToMoveOnTheOtherMachine)
{
    constexpr int UNIT = 0x0123;
    Enter(1);
    Entity_Class *copy = new Entity_Class(false);
    copy->ForceObjectId(UNIT);
    copy->SetSide(2);
    copy->SetControllerId(id[0]);
    copy->SetRemote();
    copy->SetInitializing(false);
    Leave(1);
    Enter(0);
    ASSERT_TRUE(m[0].net->AmIHost());
    CGear *walker = new CGear(nullptr, false, nullptr, nullptr, nullptr);
    ASSERT_EQ(walker->GetWeaponAmount(), 0);
    walker->ForceObjectId(UNIT);
    walker->SetSide(2);
    walker->SetControllerId(id[0]);
    walker->Get_Transform()->p[0] = 40.0;
    m[0].net->AddAIUnit(walker);
    Leave(0);
    EXPECT_TRUE(Frames_Until([&] { return copy->Get_Transform()->Position().x == 40.0; }))
        << "bob's copy of the walker never moved";
    EXPECT_TRUE(copy->IsInWorld());
    Enter(0);
    walker->Release();   // the session lets go of it at its end
    Leave(0);
    Enter(1);
    copy->Release();
    Leave(1);
}

namespace {

// A copy of another machine's unit that keeps the animation events the
// network gives it.
class Event_Copy : public Entity_Class {
public:
    Event_Copy() : Entity_Class(false)
    {
        grenadeAmount = 2;
        activeGrenade = 1;
    }
    void NetworkSetEvent(int event, bool) override { events.push_back(event); }
    std::vector<int> events;
};

// The player's gear with a gun in its hand, two belts of four grenades
// (two kinds) and a second gun in its back pack, as the rack lays them out.
class Grenadier : public CGear {
public:
    Grenadier() : CGear(Name(), true, nullptr, nullptr, nullptr)
    {
        if (!weaponRack)
            weaponRack = new CWeapon *[WEAPON_RACK_SLOTS]();
        char gun[] = "gun", belt[] = "belt", spare[] = "spare";
        weaponRack[0] = new CWeapon(gun);
        for (int slot = 1; slot <= 2; ++slot) {
            CWeapon *grenades = new CWeapon(belt);
            grenades->kind = WEAPON_KIND_GRENADE;
            grenades->SetAmmo(4);
            weaponRack[slot] = grenades;
        }
        weaponRack[3] = new CWeapon(spare);
        weaponAmount = 4;
        hardPointAmount = backPackAmount = activeWeapon = activeGrenade = 1;
        grenadeAmount = 2;
    }
    static char *Name()
    {
        static char name[] = "grenadier";
        return name;
    }
};

}   // namespace

// Alice holds the trigger of a gun whose next round is not yet ready at
// any of her state packets: bob's copy of her unit fires all the same, and
// stops when she lets go.
TEST_F(NetworkTwoMachines, APlayerHoldingTheTriggerFiresOnTheOtherMachineBetweenRounds)
{
    Enter(0);
    m[0].local->FireWeapon();
    Leave(0);
    EXPECT_TRUE(Frames_Until([&] { return m[1].other->IsFiringWeapon(); })) << "bob's copy of alice never fired";
    Enter(0);
    m[0].local->StopWeapon();
    Leave(0);
    EXPECT_TRUE(Frames_Until([&] { return !m[1].other->IsFiringWeapon(); })) << "bob's copy of alice fires on";
}

namespace {

// A player's gear with a gun of a round every 0.4 s and no pause between
// bursts within the minute measured; its state goes out as a walker's.
class Cannon_Player : public simnet_test::Cannoneer {
public:
    Cannon_Player() : Cannoneer(true, 0.4f, 10000) { cannon->SetAmmo(1000); }
    void CreateDataPacket(packet *p, double time, bool force, int *counter, float interval) override
    {
        Cannoneer::CreateDataPacket(p, time, force, counter, interval);
        Gunner::As_Walker_State(*this, *p);
    }
};

}   // namespace

// Alice plays with the cannon player's gear.
class NetworkRounds : public NetworkTwoMachines {
protected:
    Entity_Class *New_Unit(int i, bool local) override
    {
        return i == 0 && local ? new Cannon_Player : NetworkTwoMachines::New_Unit(i, local);
    }
    // The rounds a held trigger fires in a minute of frames of 1/64 s: the
    // gear alone, as in single play, or alice's with her session's frame
    // (which sends her state to bob's machine at his rate) before each of
    // its own, as the world runs them. Bob's machine only takes what comes:
    // in one process his states would be made in alice's count of packets.
    int Rounds_A_Minute(simnet_test::Cannoneer &gear, bool network)
    {
        constexpr double STEP = 1.0 / 64;
        m[0].timer.Set_Time_Mode(STEP);
        gear.cannon->ResetBulletCount();
        gear.FireWeapon();
        for (int frame = 0; frame < 60 * 64; ++frame) {
            if (network) {
                Enter(0);
                Step(0);
                Leave(0);
                Enter(1);
                m[1].net->ProcessIncomingPackets();
                Leave(1);
            }
            gear.Frame(STEP);
        }
        gear.StopWeapon();
        return gear.cannon->GetBulletCount();
    }
};

// Alice holds her trigger down for a minute alone, and then for a minute
// in the game with bob: her gun fires as many rounds in both.
TEST_F(NetworkRounds, AHeldTriggerFiresAsManyRoundsAMinuteInANetworkGameAsAlone)
{
    Cannon_Player *alone = new Cannon_Player;
    const int single = Rounds_A_Minute(*alone, false);
    alone->Release();
    const int network = Rounds_A_Minute(*static_cast<Cannon_Player *>(m[0].local), true);
    EXPECT_GT(single, 100);
    EXPECT_NEAR(network, single, 1) << "alone " << single << " rounds a minute, in the game " << network;
}

namespace {

// A computer unit's gear with the heavy cannon, whose brain pulls the
// trigger whenever it may fire; its state goes out as a computer walker's.
class Cannon_Walker : public simnet_test::Cannoneer {
public:
    Cannon_Walker() : Cannoneer(false) { cannon->SetAmmo(1000); }
    bool CheckFiringSolution(double) override { return true; }
    void CreateDataPacket(packet *p, double time, bool force, int *counter, float interval) override
    {
        Cannoneer::CreateDataPacket(p, time, force, counter, interval);
        Packet_Put_U16(*p, 2, Packet_Kind_Value('B', 'G'));
        p->length = Gunner::GEAR_STATE_SIZE;
    }
};

}   // namespace

// The host's computer gear fires its cannon for ten seconds: bob's copy of
// it fires too, as many rounds give or take a burst, and stops when the
// gear on the host does.
TEST_F(NetworkTwoMachines, AComputerUnitFiringOnTheHostFiresOnTheOtherMachine)
{
    constexpr int UNIT = 0x0124;
    constexpr double STEP = 1.0 / 64;
    auto computer = [&](Cannon_Walker *gear) {
        gear->ForceObjectId(UNIT);
        gear->SetSide(2);
        gear->SetControllerId(id[0]);
        return gear;
    };
    Enter(1);
    Cannon_Walker *copy = computer(new Cannon_Walker);
    copy->SetRemote();
    copy->SetInitializing(false);
    Leave(1);
    Enter(0);
    ASSERT_TRUE(m[0].net->AmIHost());
    Cannon_Walker *gear = computer(new Cannon_Walker);
    m[0].net->AddAIUnit(gear);
    gear->FireWeapon();
    Leave(0);
    for (Machine &machine : m)
        machine.timer.Set_Time_Mode(STEP);
    // Each machine's frame: its session, then its units, as the world runs
    // them. Bob's frame waits for the host's last state (each goes out
    // within half a second of the last), as a machine whose frames take
    // their time would have it: in one process the frames run far faster
    // than the packets travel.
    const double start = m[0].timer.Total_Time();
    bool kept = true;
    auto frame = [&] {
        Enter(0);
        Step(0);
        gear->Frame(STEP);
        const double sent = m[0].timer.Total_Time();
        Leave(0);
        Enter(1);
        kept = kept && Wait_Until([&] {
            m[1].net->ProcessIncomingPackets();
            return sent < start + 0.5 || copy->GetLastPktNumber() + 0.5 >= sent;
        });
        copy->Frame(STEP);
        Leave(1);
    };
    for (int n = 0; n < 10 * 64; ++n)
        frame();
    EXPECT_TRUE(kept) << "the host's states stopped reaching bob";
    const int fired = gear->cannon->GetBulletCount(), seen = copy->cannon->GetBulletCount();
    EXPECT_GT(fired, 5);
    EXPECT_GT(seen, 0) << "bob's copy never fired";
    EXPECT_NEAR(seen, fired, 2) << "the host's gear fired " << fired << " rounds, bob's copy " << seen;
    Enter(0);
    gear->StopWeapon();
    Leave(0);
    EXPECT_TRUE(Wait_Until([&] {
        frame();
        return !copy->IsFiringWeapon();
    })) << "bob's copy fires on";
    Release_On(0, gear);
    Release_On(1, copy);
}

// Alice's gear throws a grenade of her second kind: her machine tells the
// others, and bob's copy of her gear selects that kind and throws it too
// (its throw animation's event).
TEST_F(NetworkTwoMachines, AGrenadeThrownOnOneMachineIsThrownByItsCopyOnTheOther)
{
    constexpr int UNIT = 0x4321;
    Enter(1);
    Event_Copy *copy = new Event_Copy;
    copy->ForceObjectId(UNIT);
    copy->SetNetworkId(id[0]);
    copy->SetHuman(true);
    copy->SetRemote();
    copy->SetInitializing(false);
    Leave(1);
    Enter(0);
    Grenadier *gear = new Grenadier;
    gear->ForceObjectId(UNIT);
    gear->SetActiveGrenade(2);
    EXPECT_NE(gear->ThrowGrenade(nullptr), nullptr);
    EXPECT_EQ(gear->GetWeapon(2)->GetAmmoLeft(), 3) << "from the second belt";
    EXPECT_EQ(gear->GetWeapon(1)->GetAmmoLeft(), 4);
    Leave(0);
    ASSERT_TRUE(Frames_Until([&] { return !copy->events.empty(); }));
    EXPECT_EQ(copy->events, std::vector<int>{GEAR_CONTROL_THROW_GRENADE});
    EXPECT_EQ(copy->GetActiveGrenade(), 2) << "the copy throws the kind alice selected";
    Enter(0);
    gear->Release();
    Leave(0);
    Enter(1);
    copy->Release();
    Leave(1);
}

namespace {

// The unit's fire control holds the instrument; the caller keeps its own
// reference for the test.
void Hold_Instrument(Entity_Class *unit, CInstrument *instrument)
{
    CInstrumentManager *fireControl = new CInstrumentManager(nullptr, nullptr);
    instrument->Add_Ref();
    fireControl->AddInstrument(instrument);
    static_cast<Gunner *>(unit)->Think()->AddFireControl(fireControl);
}

// The manager's targeting reticle, which the locking kinds aim through.
CTargetingReticle *Give_Targeting(CReticleManager *manager, Entity_Class *owner, FIRECONTROL *bits)
{
    CTargetingReticle *targeting = new CTargetingReticle(nullptr, nullptr, owner, nullptr, nullptr, bits, 640, 480);
    manager->SetTargetingReticle(targeting);
    targeting->Release();
    return targeting;
}

}   // namespace

// Alice aims with her mortar reticle, off centre, at bob, with her laser
// on; bob's machine has her gear's copy with a reticle manager of its own.
class NetworkAim : public NetworkTwoMachines {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(NetworkTwoMachines::SetUp());
        Enter(1);
        copy = new CReticleManager(m[1].other, nullptr, 640, 480, nullptr, false, &bits);
        Hold_Instrument(m[1].other, copy);
        Give_Targeting(copy, m[1].other, &bits);
        Leave(1);
        Enter(0);
        m[0].local->SetUserControl(true);
        m[0].local->GetWeapon(0)->reticleType = RETICLE_MORTAR;
        aim = new CReticleManager(m[0].local, nullptr, 640, 480, nullptr, false, &bits);
        Hold_Instrument(m[0].local, aim);
        Give_Targeting(aim, m[0].local, &bits)->SetTargetEntity(m[0].other);
        aim->SwitchWeapon();
        mortar = aim->GetCurrentReticle();
        Set_Active_Radar(m[0].local, true);
        mortar->Simulate(*m[0].local->Get_Transform(), 0);   // takes the target
        Leave(0);
        ASSERT_EQ(mortar->GetTargetEntity(), m[0].other);
    }
    void TearDown() override
    {
        Enter(0);
        m[0].local->GetBrain()->RemoveAllInstrument();
        aim->Release();
        Leave(0);
        Enter(1);
        m[1].other->GetBrain()->RemoveAllInstrument();
        copy->Release();
        Leave(1);
        NetworkTwoMachines::TearDown();
    }
    bool Bob_Warned() const { return (m[1].local->Game_Flags & UNIT_FLAG_MISSILE_WARNING) != 0; }

    FIRECONTROL bits = 0x2F7F;
    CReticleManager *copy = nullptr;
    CReticleManager *aim = nullptr;
    CReticle *mortar = nullptr;
};

// Her state packets carry the aim: bob's copy of her gear shows the same
// reticle, angles and target, and bob sees himself locked.
TEST_F(NetworkAim, ARemoteGearsReticleAnglesAndTargetArrive)
{
    mortar->SetLocked(true);
    mortar->SetOffset(12.5f, -3.0f);

    EXPECT_TRUE(Frames_Until([&] { return copy->GetKind() == RETICLE_MORTAR; })) << "the reticle mode never came";
    float yaw = 0, pitch = 0;
    copy->GetCurrentReticle()->GetOffset(yaw, pitch);
    EXPECT_FLOAT_EQ(yaw, 12.5f);
    EXPECT_FLOAT_EQ(pitch, -3.0f);
    EXPECT_EQ(copy->GetTargetEntity(), m[1].local) << "the target is bob himself";
    EXPECT_TRUE(copy->GetCurrentReticle()->IsLocked());
    EXPECT_TRUE(m[1].other->IsUserLocked()) << "bob sees alice's lock on him";
}

// Bob's warning (the WARNING box and its alarm) is up while alice holds her
// lock on him, and down once she lets go; her aim alone raises nothing.
TEST_F(NetworkAim, AnEnemysLockWarnsThePlayerWhileSheHoldsIt)
{
    ASSERT_TRUE(Frames_Until([&] { return copy->GetKind() == RETICLE_MORTAR; }));
    EXPECT_FALSE(Bob_Warned()) << "aimed at, not locked";
    mortar->SetLocked(true);
    EXPECT_TRUE(Frames_Until([&] { return Bob_Warned(); })) << "locked, and bob is never warned";
    mortar->SetLocked(false);
    EXPECT_TRUE(Frames_Until([&] { return !Bob_Warned(); })) << "the warning outlives the lock";
    EXPECT_FALSE(m[0].local->Game_Flags & UNIT_FLAG_MISSILE_WARNING) << "alice is nobody's target";
}

// Alice holds her lock on bob and her guided missile flies at him: its
// burst leaves his warning up while her lock holds, through his next frame
// too, and it goes once she lets go.
TEST_F(NetworkAim, AMissilesBurstLeavesUpTheWarningOfAnEnemysLock)
{
    ASSERT_TRUE(Frames_Until([&] { return copy->GetKind() == RETICLE_MORTAR; }));
    mortar->SetLocked(true);
    ASSERT_TRUE(Frames_Until([&] { return Bob_Warned(); }));
    Enter(1);
    CGuidedMissile *missile = new CGuidedMissile(nullptr, nullptr, 10, m[1].other, m[1].local, 2.0);
    missile->Get_Transform()->p[2] = 50;
    missile->Simulate(0.05);
    EXPECT_TRUE(Bob_Warned()) << "the missile flies at him";
    missile->CollidedWithObject(m[1].local);
    EXPECT_TRUE(Bob_Warned()) << "her lock still holds, the burst took the warning down";
    m[1].local->Simulate(0.05);
    EXPECT_TRUE(Bob_Warned()) << "his next frame's step";
    missile->Release();
    Leave(1);
    mortar->SetLocked(false);
    EXPECT_TRUE(Frames_Until([&] { return !Bob_Warned(); })) << "the warning outlives the lock";
}

// Alice captains a squad of one teammate, bob, in a side game and orders
// him through her HUD's command menu, as she would with the number keys:
// bob's console names what the order is about, found in his own world.
class NetworkSquadCommands : public NetworkTwoMachines {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(NetworkTwoMachines::SetUp());
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_NE(SDL_SetVideoMode(640, 480, 32, 0), nullptr) << SDL_GetError();
        createGameControls();
        // Bob plays on alice's side, and she is its captain.
        m[0].other->SetSide(1);
        m[1].local->SetSide(1);
        m[0].config.SetCaptain(true);
        InitRadar();
        for (int i = 0; i < 2; ++i) {
            Enter(i);
            turret[i] = new Entity_Class(false);
            turret[i]->ForceObjectId(TURRET);
            turret[i]->SetSide(2);
            turret[i]->Set_Targeting_ID("TURRET");
            Leave(i);
        }
        m[1].other->Set_Targeting_ID("ALICE");   // her gear as bob's world labels it
        Enter(0);
        ai = new CBrain_Manager_Class;
        Global_AI_Manager = ai;
        squads = new Squad_Manager_Class;
        static_cast<Gunner *>(m[0].local)->Think();
        squad = squads->Form_Squad(m[0].local);
        squads->Add_Squad(squad);
        Gunner *bob = static_cast<Gunner *>(m[0].other);
        bob->Think()->radar = new CRadar(1.0f, bob, contacts, nullptr, nullptr, nullptr, nullptr, false, 640, 480, 0);
        squad->Add_To_Squad(bob, nullptr);
        Set_Path((std::string(MT7_COCKPIT_DATA_DIR) + "/text/").c_str());
        map = new CTacticalMap(nullptr, nullptr, nullptr, "tactmap.txt", 640, 480, nullptr);
        hud = new CHudTactical(nullptr);
        Leave(0);
    }
    void TearDown() override
    {
        Enter(0);
        delete hud;
        delete map;
        Set_Path("");
        squads->Release();
        delete ai;
        Global_AI_Manager = nullptr;
        Leave(0);
        for (int i = 0; i < 2; ++i) {
            Enter(i);
            turret[i]->Release();
            Leave(i);
        }
        destroyGameControls();
        SDL_Quit();
        NetworkTwoMachines::TearDown();
    }
    // One frame of alice's HUD with a number key pressed (0: none).
    void Hud_Frame(bool command, int key = 0)
    {
        if (key) {
            SDL_Event e{};
            e.type = SDL_KEYDOWN;
            e.key.keysym.sym = static_cast<SDLKey>(key);
            SDL_PushEvent(&e);
        }
        SDL_PumpEvents();
        gInputSystem->update();
        if (command)
            gamectrlCommandingGroup->setValue(1);
        hud->UpdateControl();
        gamectrlCommandingGroup->setValue(0);
    }
    // Opens the menu and presses the keys, a frame without a key between
    // two presses (the menu takes a key once it has seen it released).
    void Command(std::initializer_list<int> keys)
    {
        Enter(0);
        Hud_Frame(true);
        Hud_Frame(false);
        Hud_Frame(false);
        for (int key : keys) {
            Hud_Frame(false, key);
            Hud_Frame(false);
        }
        Leave(0);
    }

    static constexpr int TURRET = 0x0101;
    Entity_Class *turret[2] = {};
    RADAR_TARGET contacts[3] = {};
    CBrain_Manager_Class *ai = nullptr;
    Squad_Manager_Class *squads = nullptr;
    Squad_Class *squad = nullptr;
    CTacticalMap *map = nullptr;
    CHudTactical *hud = nullptr;
};

// The whole squad attacks the weakest enemy bob's radar shows, a computer
// unit that has no network id of its own, and defends the weakest friend
// it shows, alice herself.
TEST_F(NetworkSquadCommands, AttackAndDefendNameTheUnitInTheTeammatesWorld)
{
    ASSERT_FALSE(m[0].local->GetNetworkId() == TURRET) << "ids of the two kinds must differ for the test";
    contacts[0] = RADAR_TARGET{turret[0], 1, 100.0f};
    contacts[1] = RADAR_TARGET{m[0].local, 1, 100.0f};
    Command({SDLK_1, SDLK_2, SDLK_3});   // whole squad, attack, weakest
    EXPECT_FALSE(hud->IsOpen());
    EXPECT_TRUE(Frames_Until([&] { return Notice(1).find("Attack") != std::string::npos; })) << Notice(1);
    EXPECT_EQ(Notice(1), "alice: Attack TURRET!");
    Command({SDLK_1, SDLK_3, SDLK_3});   // whole squad, defend, weakest
    EXPECT_TRUE(Frames_Until([&] { return Notice(1).find("ALICE") != std::string::npos; })) << Notice(1);
    EXPECT_EQ(Notice(1), "alice: Defend ALICE!");
}

// Hold Ground on the map is an order of its own on the teammate's screen
// (the fixture's squad texts give command 7 the line "D"), not Regroup's.
TEST_F(NetworkSquadCommands, HoldGroundOnTheMapReachesTheTeammateAsItsOwnOrder)
{
    Enter(0);
    map->ToggleOn();
    map->HoldGround();
    Leave(0);
    EXPECT_TRUE(Frames_Until([&] { return Notice(1).find("alice") != std::string::npos; })) << Notice(1);
    EXPECT_EQ(Notice(1), "alice: D");
}

// A teammate who joins late gets the captain's marks by their names, and a
// move to one of them reads by its name.
TEST_F(NetworkSquadCommands, ALateTeammateGetsTheCaptainsMarksByName)
{
    Global_TacticalMap = map;
    CTacticalMap::AddCheckPoint(Vector_3D_Class(10, 0, 20), 2, "CHARLIE");
    Enter(0);
    m[0].net->SendSideCheckPoints(id[1], 1);   // as bob's entry is answered
    Leave(0);
    CTacticalMap::RemoveCheckPoint(2);   // bob's map has no marks of its own yet
    EXPECT_TRUE(Frames_Until([] { return CTacticalMap::GetCheckPointName(2) != nullptr; })) << "the mark never came";
    EXPECT_STREQ(CTacticalMap::GetCheckPointName(2), "CHARLIE");
    Command({SDLK_1, SDLK_5, SDLK_3});   // whole squad, check points, the third
    EXPECT_TRUE(Frames_Until([&] { return Notice(1).find("Move") != std::string::npos; })) << Notice(1);
    EXPECT_EQ(Notice(1), "alice: Move to CHARLIE!");
    CTacticalMap::RemoveCheckPoint(2);
    Global_TacticalMap = nullptr;
}

}   // namespace network_two_machines_test
