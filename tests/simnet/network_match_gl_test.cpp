// A network deathmatch between two processes, as two players would play it:
// our server (mt7netd) on 127.0.0.1, and two `mt7 --simonly` runs, each with
// a home of its own and a virtual display of its own, each joining by a
// launch file the server's program wrote. Alice's run makes the game and
// hosts it, Bob's joins. Keys and mouse buttons reach a game as X events on
// its window; what is judged is what each run logs and shows, never where
// a unit stands; every wait has a deadline.
//
// Each player's gear stands at its side's spawn point, the two facing each
// other, so that Alice's cannon has Bob in its sights from the start.
#include "tests/simnet/network_match_harness.h"

namespace network_match_gl_test {

using namespace network_match_harness;

class NetworkMatch : public Match_Harness {};

TEST_F(NetworkMatch, TwoPlayersMeetChatAndPlayToTheTimeLimit)
{
    ASSERT_NO_FATAL_FAILURE(Prepare(2, TIME_LIMIT));
    // Alice's run makes the game and is held still once its world is up:
    // Bob's joins and waits for the host's word on its waiting screen.
    alice->Start(data, "matcha.wld");
    ASSERT_TRUE(Until(START_MS, [&] { return alice->Logged("the world took"); })) << "alice's world did not load";
    alice->Hold(true);
    bob->Start(data, "matchb.wld");
    ASSERT_NO_FATAL_FAILURE(Hold_Host_Until_Entry(*alice, *bob));
    Picture p;
    ASSERT_TRUE(Until(START_MS, [&] { return bob->Logged("the world took"); })) << "bob's world did not load";
    EXPECT_TRUE(bob->Shows(
        START_MS, [](const Picture &q) { return !q.Sky(); }, p))
        << "no waiting screen";
    Keep(p, "bob-waiting");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_FALSE(bob->Logged("the host let this machine in")) << "bob was let in by a host held still";
    alice->Hold(false);
    ASSERT_TRUE(Until(START_MS, [&] { return bob->Logged("the host let this machine in"); }));
    ASSERT_NO_FATAL_FAILURE(Both_In());
    for (Player_Run *run : {alice.get(), bob.get()}) {
        EXPECT_TRUE(run->Shows(
            START_MS, [](const Picture &q) { return q.World(); }, p))
            << run->name << " sees no lit world";
        Keep(p, run->name + "-sees");
    }

    // A line typed on Alice's console reaches Bob's.
    alice->Press(XK_Return);
    alice->Type("hello bob");
    alice->Press(XK_Return);
    EXPECT_TRUE(Until(START_MS, [&] { return bob->Logged("network: a chat line from alice"); }))
        << "alice's chat line did not reach bob";
    if (bob->Grab(p))
        Keep(p, "bob-chat");

    // The time limit ends the game on both, each with that result.
    ASSERT_TRUE(Until(MATCH_MS, [&] {
        return alice->Logged("network: the game ended here") && bob->Logged("network: the game ended here");
    })) << "the time limit did not end the game on both";
    for (Player_Run *run : {alice.get(), bob.get()}) {
        SCOPED_TRACE(run->name);
        EXPECT_TRUE(run->Logged("network: the game ended here with result 3"));
    }
    ASSERT_NO_FATAL_FAILURE(Both_End());
    Expect_Tallies(*alice, 0, 0);
    Expect_Tallies(*bob, 0, 0);
}

// The player closes the game (its process asked to end, as when the
// window is closed): it leaves the game as it stands.
void Quit(const Player_Run &run)
{
    int pid = 0;
    ASSERT_EQ(sscanf(Read_File(run.home + "/display.txt").c_str(), "%d", &pid), 1);
    ASSERT_GT(pid, 0);
    kill(pid, SIGTERM);
}

// The kill between machines that lose a tenth of their datagrams and see
// others doubled and out of order, and the host's machine leaving the
// moment its game ends: its game-over, the statistics and the quit are
// through before its goodbye, so Bob's machine still ends with his loss and
// both tallies instead of staying in a dead game.
TEST_F(NetworkMatch, UnderLossAlicesKillsEndTheDeathmatchOnBothThoughSheLeavesAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(Through_Chaos(0.1, 0.05, 0.05));
    dir.write("data/missions/matcha.wld", Match_World("rhglc", 1));
    ASSERT_NO_FATAL_FAILURE(Prepare(2, 0));
    ASSERT_NO_FATAL_FAILURE(Start_Both());
    ASSERT_NO_FATAL_FAILURE(Both_In());
    alice->Button(true);
    ASSERT_TRUE(Until(MATCH_MS, [&] { return alice->Logged("the game ended here"); }))
        << "alice fired, and her game did not end";
    Quit(*alice);
    ASSERT_TRUE(Until(MATCH_MS, [&] { return bob->Ended(); })) << "bob's game did not end";
    EXPECT_EQ(bob->status, 0);
    EXPECT_TRUE(alice->Logged("network: the game ended here with result 2"));
    EXPECT_TRUE(bob->Logged("network: the game ended here with result 0"));
    EXPECT_EQ(bob->Count("network: bob killed by alice."), 2u);
    Expect_Tallies(*bob, 2, 0);
}

// The host's machine leaves in the middle of the game: nobody is left to
// let players in, grant respawns or end the game, and the other machine
// ends with the lost connection's result instead of playing on alone.
TEST_F(NetworkMatch, TheHostLeavingBeforeTheEndEndsTheOtherMachinesGameAsLost)
{
    ASSERT_NO_FATAL_FAILURE(Prepare(2, 0));
    ASSERT_NO_FATAL_FAILURE(Start_Both());
    ASSERT_NO_FATAL_FAILURE(Both_In());
    Quit(*alice);
    ASSERT_TRUE(Until(MATCH_MS, [&] { return bob->Ended(); })) << "bob's game did not end";
    EXPECT_EQ(bob->status, 0);
    EXPECT_TRUE(bob->Logged("network: the game ended here with result -1"));
    EXPECT_FALSE(alice->Logged("network: the game ended here"));
}

// The joining machine is killed in the middle of the game (no goodbye):
// the host's game is told that he has gone, and his gear leaves the host's
// world, while the game goes on there.
TEST_F(NetworkMatch, AJoinerKilledMidGameLeavesTheHostsWorldBeforeItsEnd)
{
    ASSERT_NO_FATAL_FAILURE(Prepare(2, 0));
    ASSERT_NO_FATAL_FAILURE(Start_Both());
    ASSERT_NO_FATAL_FAILURE(Both_In());
    int pid = 0;
    ASSERT_EQ(sscanf(Read_File(bob->home + "/display.txt").c_str(), "%d", &pid), 1);
    ASSERT_GT(pid, 0);
    kill(pid, SIGKILL);
    EXPECT_TRUE(Until(MATCH_MS, [&] { return alice->Logged("network: bob has left the game."); }))
        << "alice's game was not told that bob has gone";
    EXPECT_FALSE(alice->Logged("network: the game ended here"));
    EXPECT_FALSE(alice->Ended()) << "alice's game ended";
}

// Each player sees the other's gear ahead, and each one's score board (F3)
// lists both. Alice fires on Bob, who stands in her sights: her rounds
// strike him on his machine (her gear's copy there fires them), his machine
// tells him of his death and reports it, both boards show her kill, and her
// second reaches the kill limit. Both end with her win and his loss and
// agree on the tallies.
TEST_F(NetworkMatch, AlicesFireEndsTheDeathmatchAtItsKillLimit)
{
    // A gear whose gun never runs dry: the warden's cannon spends most of
    // its rounds on the first kill.
    dir.write("data/missions/matcha.wld", Match_World("rhglc", 1));
    ASSERT_NO_FATAL_FAILURE(Prepare(2, 0));
    ASSERT_NO_FATAL_FAILURE(Start_Both());
    ASSERT_NO_FATAL_FAILURE(Both_In());
    ASSERT_NO_FATAL_FAILURE(Each_Sees_The_Other());
    // The score board on each machine: its box over the scene and one row
    // for each player, with the same kills.
    Picture p;
    for (Player_Run *run : {alice.get(), bob.get()})
        run->Press(XK_F3);
    for (Player_Run *run : {alice.get(), bob.get()}) {
        EXPECT_TRUE(run->Shows(
            START_MS, [](const Picture &q) { return q.Score_Board() && q.Score_Name(0) && q.Score_Name(1); }, p))
            << run->name << " sees no score board with both players";
        EXPECT_FALSE(p.Score_Name(2)) << run->name << "'s board lists a third player";
        EXPECT_LE(p.Score_Kills_Differ(), 5) << run->name << "'s board shows kills before any";
        Keep(p, run->name + "-scores");
    }
    // After her first kill her row, on top, shows other kills than Bob's
    // below it, on both machines alike (once the blast behind the board
    // has gone).
    ASSERT_NO_FATAL_FAILURE(Alice_Kills_Bob(2, [&] {
        for (Player_Run *run : {alice.get(), bob.get()}) {
            EXPECT_TRUE(run->Shows(
                START_MS,
                [](const Picture &q) {
                    return q.Score_Board() && !q.Score_Board_Burns() && q.Score_Kills_Differ() > 5;
                },
                p))
                << run->name << "'s board does not show alice's kill";
            Keep(p, run->name + "-scores-kill");
        }
    }));
    // Each machine's traffic during play, printed for the record.
    for (Player_Run *run : {alice.get(), bob.get()}) {
        const std::string log = run->Log();
        const size_t at = log.find("network: in ");
        ASSERT_NE(at, std::string::npos) << run->name << " logged no traffic";
        printf("%s: %s\n", run->name.c_str(), log.substr(at, log.find('\n', at) - at).c_str());
    }
}

// The second side's point 8 m aside of the first's line of sight, 30 m
// ahead of it: Alice's gun, along her nose, passes Bob by.
const char *const SIDE_SPAWN_2 = "        Object_position: 1448.0; 12.0; 2000.0;\n"
                                 "        Object_Rotation: 180.0; 0.0; 0.0;\n";
// Her mouse, early in her game, turns her sight 15 degrees onto that point
// (pixels to the left, at 0.3 degrees a pixel) and leaves it there.
const char AIM_ASIDE_EVENTS[] = "40 mouse -50 0\n";

// Alice fights with the mouse alone: she moves it to bring Bob, who stands
// off her nose, under her sight, and holds its button. Her rounds strike
// him on his machine as they do when he stands ahead of her, and her kills
// end the game as before.
TEST_F(NetworkMatch, AlicesMouseBringsBobUnderHerSightAndHerFireEndsTheDeathmatch)
{
    dir.write("data/missions/matcha.wld", Match_World("rhglc", 1, SPAWN_1, SIDE_SPAWN_2));
    dir.write("data/missions/matchb.wld", Match_World("warden", 2, SPAWN_1, SIDE_SPAWN_2));
    dir.write("alice.events", AIM_ASIDE_EVENTS);
    ASSERT_NO_FATAL_FAILURE(Prepare(2, 0, "simevents = " + dir.file("alice.events") + "\n"));
    ASSERT_NO_FATAL_FAILURE(Start_Both());
    ASSERT_NO_FATAL_FAILURE(Both_In());
    ASSERT_TRUE(Until(START_MS, [&] { return alice->Logged("simevents: frame 40: mouse -50 0"); }))
        << "alice's mouse did not move";
    Picture p;
    EXPECT_TRUE(alice->Shows(
        START_MS, [](const Picture &q) { return q.World() && q.Gear_Ahead(); }, p))
        << "alice's sight is not on bob";
    Keep(p, "alice-mouse-sight");
    ASSERT_NO_FATAL_FAILURE(Alice_Kills_Bob(2));
}

}   // namespace network_match_gl_test
