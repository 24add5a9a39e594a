// The network session: its rules on their own (connection types, send
// intervals, the per-side state), the message files, the packet table's
// checks and the deferred queue, and chat between two sessions over our
// server on loopback.
#include "simnet/network.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "cockpit/console.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/world.h"
#include "host/net/netfunc.h"
#include "host/network_api.h"
#include "terrain/terrain.h"
#include "util/syscache.h"
#include "util/timers.h"
#include "tests/simnet/network_game.h"
#include "tests/support/log_capture.h"
#include "tests/support/net_scenarios.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace network_test {

packet *Make_Packet(char a, char b, int length, uint16_t sender = 0)
{
    packet *p = new packet;
    Packet_Put_U16(*p, 0, sender);
    Packet_Put_U16(*p, 2, Packet_Kind_Value(a, b));
    p->length = length;
    return p;
}

TEST(NetworkRules, TheConnectionTypeIsTheLastTransportNamed)
{
    const struct {
        const char *address;
        int type;
    } cases[] = {
        {"ipx", 0}, {"INET", 1}, {"serial", 2}, {"modem", 3},
        {"ipx modem", 3},            // modem is looked for after ipx
        {"inet serial", 2},          // and serial last
        {"Inet", -1},                // either all lower or all upper case
        {"", -1},
        {nullptr, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Network_Class::ConnectionType(c.address), c.type) << (c.address ? c.address : "(null)");
}

TEST(NetworkRules, TheSendIntervalIsHalfTheLatencyBetweenAFifthAndAHalfSecond)
{
    const struct {
        float latency, interval;
    } cases[] = {{0.0f, 0.2f}, {-1.0f, 0.2f}, {0.2f, 0.2f}, {0.6f, 0.3f}, {1.0f, 0.5f}, {1.5f, 0.5f}};
    for (const auto &c : cases)
        EXPECT_FLOAT_EQ(Network_Class::IntervalForLatency(c.latency), c.interval) << c.latency;
}

class NetworkFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir.write("objects/netmsg.txt", "zero\none %s\ntwo %s and %s\n");
        dir.write("objects/taunts.txt", "take that\n");
        dir.write("objects/netsquad.txt", "form up\n");
        config.SetObjectsPath((dir.path() + "/objects/").c_str());
        config.SetMultiPlayer(true);
        Global_Config = &config;
        // Each session thread opens its own item cache, as in the game.
        CreateCacheGlobals();
    }
    void TearDown() override { Global_Config = nullptr; }

    Temp_Dir dir;
    CConfiguration config;
};

TEST_F(NetworkFixture, SidesOutsideOneToThreeAreIgnored)
{
    Network_Class net(nullptr, nullptr, nullptr);
    Squad_Class *squad = reinterpret_cast<Squad_Class *>(&net);   // only compared
    EXPECT_EQ(net.GetSquad(0), nullptr);
    EXPECT_EQ(net.GetSquad(4), nullptr);
    net.SetSquad(4, squad);
    net.SetSquad(2, squad);
    EXPECT_EQ(net.GetSquad(2), squad);
    EXPECT_EQ(net.GetSquad(3), nullptr);

    EXPECT_DOUBLE_EQ(net.GetRespawnInterval(1), 4.0);
    net.SetRespawnInterval(0, 17.0, true);
    net.SetRespawnInterval(3, 17.0, true);
    EXPECT_DOUBLE_EQ(net.GetRespawnInterval(1), 4.0);
    EXPECT_FALSE(net.IsWaveRespawn(1));
    EXPECT_DOUBLE_EQ(net.GetRespawnInterval(3), 17.0);
    EXPECT_TRUE(net.IsWaveRespawn(3));

    net.IncrementBuildingCount(3);
    net.IncrementBuildingCount(2);
    EXPECT_EQ(net.GetBuildingCount(2), 1);
    EXPECT_EQ(net.GetBuildingCount(3), 0);
    // A building that falls twice, or one never counted in, leaves the
    // count at 0, where the strategic end looks for it.
    net.DecrementBuildingCount(2);
    net.DecrementBuildingCount(2);
    net.DecrementBuildingCount(1);
    EXPECT_EQ(net.GetBuildingCount(2), 0);
    EXPECT_EQ(net.GetBuildingCount(1), 0);
    EXPECT_TRUE(net.MessagesLoaded());
    EXPECT_STREQ(net.GetNetworkMessage(0), "zero");
}

TEST_F(NetworkFixture, MessageFilesCountLinesFromZeroAndCutEachLinesLastCharacter)
{
    // A last line without its line end is not read; a line longer than the
    // read's room becomes two messages, each losing its last character.
    const std::string long_line = std::string(300, 'x');
    dir.write("objects/cut.txt", "first\nsecond\n" + long_line + "\nno end");
    Network_Messages_Class m("cut.txt");
    ASSERT_TRUE(m.Loaded());
    EXPECT_EQ(m.GetCount(), 4);
    EXPECT_STREQ(m.GetMessage(0), "first");
    EXPECT_STREQ(m.GetMessage(1), "second");
    EXPECT_EQ(std::string(m.GetMessage(2)), std::string(254, 'x'));
    EXPECT_EQ(std::string(m.GetMessage(3)), std::string(45, 'x'));
    EXPECT_EQ(m.GetMessage(4), nullptr);
    EXPECT_EQ(m.GetMessage(-1), nullptr);

    Log_Capture log;
    Network_Messages_Class missing("nothere.txt");
    EXPECT_FALSE(missing.Loaded());
    EXPECT_TRUE(log.Contains("nothere.txt"));
}

TEST(NetworkMessages, AMessagesPlacesAreFilledAsTextNeverAsAFormat)
{
    EXPECT_EQ(Network_Messages_Class::Format("%s was destroyed by %s.", "Ann", "Bo"), "Ann was destroyed by Bo.");
    EXPECT_EQ(Network_Messages_Class::Format("%s and %s and %s", "a", "b"), "a and b and ");
    EXPECT_EQ(Network_Messages_Class::Format("100%% %d %n", "a"), "100% %d %n");
    EXPECT_EQ(Network_Messages_Class::Format("%s", "%s%n"), "%s%n");
    EXPECT_EQ(Network_Messages_Class::Format(nullptr, "a"), "");
}

TEST_F(NetworkFixture, MessageFilesMissingAreReportedForTheStartUp)
{
    remove((dir.path() + "/objects/taunts.txt").c_str());
    Log_Capture log;
    Network_Class net(nullptr, nullptr, nullptr);
    EXPECT_FALSE(net.MessagesLoaded());
    EXPECT_TRUE(log.Contains("taunts.txt"));
}

// The checks before a packet's payload is read, on a session without a
// connection: packets are made here and the session releases them.
class NetworkDispatch : public NetworkFixture {
protected:
    void Frame() { net->Update(terrain, 1.0 / 60); }
    std::unique_ptr<Network_Class> net;
    CTerrain terrain;
};

TEST_F(NetworkDispatch, UnknownShortAndForeignPacketsAreReleasedUnread)
{
    net.reset(new Network_Class(nullptr, nullptr, nullptr));
    EXPECT_TRUE(net->ProcessPacket(nullptr));
    EXPECT_TRUE(net->ProcessPacket(Make_Packet(0, 0, 4)));   // kind 0x0000
    EXPECT_TRUE(net->ProcessPacket(Make_Packet('Z', 'Z', 40)));
    Log_Capture log;
    EXPECT_TRUE(net->ProcessPacket(Make_Packet('L', 'V', 5)));   // its object id cut short
    EXPECT_TRUE(log.Contains("LV packet of 5 bytes"));
    // GO only from the host (without a connection the host's id is 0).
    EXPECT_TRUE(net->ProcessPacket(Make_Packet('G', 'O', 7, 7)));
    EXPECT_TRUE(log.Contains("from player 7, who is not the host"));
    EXPECT_EQ(net->DeferredCount(), 0u);
}

TEST_F(NetworkDispatch, TheFirstTenFramesDeferOrdersDropStatesAndTheEleventhAppliesThem)
{
    net.reset(new Network_Class(nullptr, nullptr, nullptr));
    // Before the first frame too: a game-over that arrives while the world
    // loads waits for it instead of ending a game not yet joined.
    EXPECT_TRUE(net->IsDeferring());
    EXPECT_FALSE(net->ProcessPacket(Make_Packet('G', 'E', 11)));
    EXPECT_EQ(net->DeferredCount(), 1u);
    for (int frame = 1; frame <= 10; ++frame) {
        Frame();
        ASSERT_TRUE(net->IsDeferring()) << frame;
    }
    // Before the session has started, state packets are dropped whatever
    // else holds; an order waits for the start.
    EXPECT_TRUE(net->ProcessPacket(Make_Packet('D', 'L', 4)));
    EXPECT_FALSE(net->ProcessPacket(Make_Packet('G', 'E', 11)));
    EXPECT_EQ(net->DeferredCount(), 2u);
    Frame();   // the eleventh: starts, and the pump applies what waited
    EXPECT_FALSE(net->IsDeferring());
    EXPECT_TRUE(net->IsStarted());
    EXPECT_EQ(net->DeferredCount(), 0u);
    EXPECT_EQ(net->GetPacketCount(), 2);
}

TEST_F(NetworkDispatch, ABlockedHeadTurnsTheQueueByOnePerPump)
{
    net.reset(new Network_Class(nullptr, nullptr, nullptr));
    for (int frame = 1; frame <= 10; ++frame)
        Frame();
    // A: a pick-up, which waits until the world's network objects exist
    // (never here); B: a game-over, which waits only for the first frames.
    EXPECT_FALSE(net->ProcessPacket(Make_Packet('P', 'U', 18)));
    EXPECT_FALSE(net->ProcessPacket(Make_Packet('G', 'E', 11)));
    ASSERT_EQ(net->DeferredCount(), 2u);
    Frame();   // tries A, puts it behind B and stops
    EXPECT_EQ(net->GetPacketCount(), 1);
    EXPECT_EQ(net->DeferredCount(), 2u);
    net->ProcessIncomingPackets();   // B first (applied), then A again
    EXPECT_EQ(net->GetPacketCount(), 2);
    EXPECT_EQ(net->DeferredCount(), 1u);
    net->ProcessIncomingPackets();
    EXPECT_EQ(net->GetPacketCount(), 1);
    EXPECT_EQ(net->DeferredCount(), 1u);
}

// Two players of one game on our server, each with a session on the
// connection its lobby handed over.
class NetworkChat : public NetworkFixture {
protected:
    void SetUp() override
    {
        NetworkFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(network_game::Join_Two_Players(server, clients, api));
        Global_Console = &console;
        // Half-second frames: every frame is a send tick (the interval is
        // at most half a second).
        timer.Set_Time_Mode(0.5);
    }
    void TearDown() override
    {
        for (auto &n : net)
            n.reset();
        for (auto &a : api)
            a.reset();
        Global_Console = nullptr;
        Global_Stats = nullptr;
        Timers_Set_Clock(nullptr);
        NetworkFixture::TearDown();
    }
    void Make_Sessions()
    {
        for (int i = 0; i < 2; ++i)
            net[i].reset(new Network_Class(&timer, api[i].get(), nullptr));
    }
    // Both sessions through their first ten frames and the start.
    void Start()
    {
        if (!net[0])
            Make_Sessions();
        net[1]->SetGo(true);   // the host's GO, as its world would send it
        for (int frame = 0; frame < 11; ++frame)
            Frame();
        ASSERT_TRUE(net[0]->IsStarted() && net[1]->IsStarted());
    }

    // A frame of both: each sends what it queued and takes what came,
    // holding its units lock as the world's frame does.
    void Frame()
    {
        timer.Update_Timer_Uncapped();
        for (auto &n : net) {
            Network_Units_Lock frame(n.get());
            n->Update(terrain, 1.0 / 60);
        }
    }

    // Frames until the listener's library holds the player's figures
    // that `seen` looks for.
    bool Hears_Stats(int listener, uint16_t player, const std::function<bool(const dt_Stats &)> &seen)
    {
        return Wait_Until([&] {
            Frame();
            for (const NS_PlayerStat &p : api[listener]->CopyPlayers())
                if (p.id == player && p.statsReceived && seen(p.stats))
                    return true;
            return false;
        });
    }

    Net_Test_Server server{net_scenarios::Users()};
    Net_Clients clients{2};
    std::unique_ptr<Network_API> api[2];
    std::unique_ptr<Network_Class> net[2];
    CConsole_Class console{320, 380, nullptr};
    CTerrain terrain;
    Timers_Class timer;
};

TEST_F(NetworkChat, AChatLineShowsOnTheOtherPlayersConsoleAndOnTheSenders)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_TRUE(net[0]->AmIHost());
    EXPECT_FALSE(net[1]->AmIHost());
    char line[] = "hello from the host";
    net[0]->SendChatMessage(static_cast<int>(strlen(line)), line);
    EXPECT_STREQ(console.GetNotifyText(), "alice: hello from the host");
    console.SetNotifyText("%s", "");
    ASSERT_TRUE(Wait_Until([&] {
        Frame();
        return strcmp(console.GetNotifyText(), "alice: hello from the host") == 0;
    }));

    // A line of 200 characters or more goes out cut to 199.
    std::string longer(250, 'y');
    net[1]->SendChatMessage(static_cast<int>(longer.size()), &longer[0]);
    const std::string expected = "bob: " + std::string(199, 'y');
    EXPECT_EQ(console.GetNotifyText(), expected);
    console.SetNotifyText("%s", "");
    ASSERT_TRUE(Wait_Until([&] {
        Frame();
        return console.GetNotifyText() == expected;
    }));
}

TEST_F(NetworkChat, StatisticsGoUpOnEverySixthSendTickAndOnceMoreAtTheEnd)
{
    // Every frame is a send tick; the eleventh frame was the first.
    dt_Stats stats{};
    stats.kills = 3;
    Global_Stats = &stats;
    ASSERT_NO_FATAL_FAILURE(Start());
    for (int tick = 2; tick <= 5; ++tick)
        Frame();
    EXPECT_EQ(net[0]->GetStatsUploads(), 0);
    Frame();   // the sixth
    EXPECT_EQ(net[0]->GetStatsUploads(), 1);
    for (int tick = 7; tick <= 12; ++tick)
        Frame();
    EXPECT_EQ(net[0]->GetStatsUploads(), 2);
    // The other player's library has the host's figures.
    const uint16_t host = clients[0].Net.MyId();
    EXPECT_TRUE(Hears_Stats(1, host, [](const dt_Stats &s) { return s.kills == 3; }));
    const int uploads = net[0]->GetStatsUploads();
    net[0]->StopNetwork();
    EXPECT_EQ(net[0]->GetStatsUploads(), uploads + 1);
    EXPECT_TRUE(net[0]->IsStopping());
    Global_Stats = nullptr;
}

DWORD A_Day_After_Boot()
{
    return 86400000;
}

// The game makes its session while the world loads, in real time, where the
// clock reads the host's seconds since boot; a fixed-step run then turns the
// timer to fixed steps, whose clock counts its frames from the start.
TEST_F(NetworkChat, ASessionMadeInRealTimeTicksOnceTheTimerTurnsToFixedSteps)
{
    dt_Stats stats{};
    Global_Stats = &stats;
    Timers_Set_Clock(A_Day_After_Boot);
    timer.Set_Time_Mode();
    timer.Update_Timer_Uncapped();
    Make_Sessions();
    timer.Set_Time_Mode(0.5);
    timer.Reset();
    ASSERT_LT(timer.Total_Time(), 1000.0);
    ASSERT_NO_FATAL_FAILURE(Start());
    for (int tick = 2; tick <= 6; ++tick)
        Frame();
    EXPECT_EQ(net[0]->GetStatsUploads(), 1);
    EXPECT_EQ(net[1]->GetStatsUploads(), 1);
}

TEST_F(NetworkChat, TalliesThatChangeAfterTheEndGoUpAtOnce)
{
    // The frames after the start are the second to fifth send ticks: none
    // uploads on its own.
    dt_Stats stats{};
    Global_Stats = &stats;
    ASSERT_NO_FATAL_FAILURE(Start());
    const int before = net[1]->GetStatsUploads();
    net[1]->VictoryConditionReached(static_cast<GAME_RESULT>(3), nullptr);
    EXPECT_EQ(net[1]->GetStatsUploads(), before + 1);
    // The mission's clock moves every frame; that alone goes up no more.
    stats.elapsedSeconds += 1;
    Frame();
    EXPECT_EQ(net[1]->GetStatsUploads(), before + 1) << "unchanged tallies went up again";
    // A kill request that came with the end kills the player after it.
    stats.deaths = 1;
    Frame();
    EXPECT_EQ(net[1]->GetStatsUploads(), before + 2);
    Frame();
    EXPECT_EQ(net[1]->GetStatsUploads(), before + 2);
    const uint16_t bob = clients[1].Net.MyId();
    EXPECT_TRUE(Hears_Stats(0, bob, [](const dt_Stats &s) { return s.deaths == 1; }));
    Global_Stats = nullptr;
}

// The player who ends first hears nothing after the winner's upload at the
// end: the rounds, hits and seconds of the closing delay must not reach
// the winner's own board alone, or the two boards show different games.
TEST_F(NetworkChat, EveryUploadAfterTheEndCarriesTheRoundsHitsAndClockOfTheEnd)
{
    dt_Stats stats{};
    stats.shots = 30;
    stats.hits = 6;
    stats.elapsedSeconds = 11.4;
    Global_Stats = &stats;
    ASSERT_NO_FATAL_FAILURE(Start());
    net[1]->VictoryConditionReached(static_cast<GAME_RESULT>(3), nullptr);
    const uint16_t bob = clients[1].Net.MyId();
    EXPECT_TRUE(Hears_Stats(0, bob, [](const dt_Stats &s) { return s.shots == 30 && s.hits == 6; }));
    // The closing delay: he fires on, hits, and a kill asked for before the
    // end comes after it.
    stats.shots = 48;
    stats.hits = 9;
    stats.elapsedSeconds = 13.8;
    stats.kills = 1;
    Frame();
    net[1]->StopNetwork();
    EXPECT_TRUE(Hears_Stats(0, bob, [](const dt_Stats &s) { return s.kills == 1; }));
    for (int machine : {0, 1}) {
        int found = 0;
        for (const NS_PlayerStat &p : api[machine]->CopyPlayers())
            if (p.id == bob) {
                ++found;
                EXPECT_TRUE(p.statsReceived) << machine;
                EXPECT_EQ(p.stats.kills, 1) << machine;
                EXPECT_EQ(p.stats.shots, 30) << machine;
                EXPECT_EQ(p.stats.hits, 6) << machine;
                EXPECT_DOUBLE_EQ(p.stats.elapsedSeconds, 11.4) << machine;
            }
        EXPECT_EQ(found, 1) << machine;
    }
    // His own figures are left as he made them.
    EXPECT_EQ(stats.shots, 48);
    Global_Stats = nullptr;
}

TEST_F(NetworkChat, OutsideANetworkGameChatSendsNothing)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    config.SetMultiPlayer(false);
    char line[] = "nobody hears this";
    console.SetNotifyText("%s", "");
    net[0]->SendChatMessage(static_cast<int>(strlen(line)), line);
    EXPECT_STREQ(console.GetNotifyText(), "");
}

// The line's protocol times its acknowledgements and repeats by the
// service it gets. A frame that stands still (the host builds a
// newcomer's model on its main thread) must not stop it: the round trip
// the host's line measures stays the line's, not the frame's. (Before, it
// measured the stall, and on a lossy line every later repeat waited that
// long and longer: an entry came in up to half a minute late.)
TEST_F(NetworkChat, TheLineIsServicedWhileAFrameStandsStill)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    char line[] = "building your model";
    net[0]->SendChatMessage(static_cast<int>(strlen(line)), line);
    Frame();
    // The host's next frame comes two seconds later.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    Frame();
    EXPECT_LT(api[0]->GetAverageLatency(), 120u) << "milliseconds";
}

}   // namespace network_test
