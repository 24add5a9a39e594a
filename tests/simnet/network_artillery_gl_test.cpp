// An artillery strike between two machines, as two players meet it: our
// server and two `mt7 --simonly` runs. Alice hosts a deathmatch whose world
// script, once Bob has looked over his quiet field and Alice has switched
// her radar, calls a strike four times a second of her game on the other
// side's spawn point, where Bob stands, 120 m from her. Each strike goes out
// to Bob's machine, where its shell falls too: Bob sees the blasts and his
// armour gauge fall. He dies, at his own machine's hits or at the kill
// request of Alice's machine, whose copy of him the same shells strike;
// nobody is credited. Both machines end the game at its time limit with
// the same tallies. What is judged is what each run logs and shows, never
// where a unit stands.
#include "tests/simnet/network_match_harness.h"
#include "tests/support/test_folders.h"

namespace network_artillery_gl_test {

using namespace network_match_harness;

// The first side's point, 120 m from the second's (SPAWN_2): the shells
// that fall on one do not reach the other.
const char *const FAR_SPAWN_1 = "        Object_position: 1440.0; 12.0; 2120.0;\n"
                                "        Object_Rotation: 0.0; 0.0; 0.0;\n";
const int ARTILLERY_TIME_LIMIT = 40;
// Alice's script calls this many strikes a second of her game's time.
const int STRIKES_A_SECOND = 4;

// Alice's world script: once her active radar is on (her sign that Bob has
// looked over his quiet field; it starts passive), every quarter of a
// second a strike of one shell, at once, on her own point mirrored through
// the middle of the two points (their sum less hers), which is the other
// player's. Until then it looks at her radar every quarter of a second.
const char STRIKE_SCRIPT[] = R"(function "ArtilleryStrike" 0 import    ; 0: target, delay, shells
function "SetTimer" 0 import           ; 1: seconds, state
function "GetUnitPosition" 0 import    ; 2: unit name
function "GetUnitStatus" 1 import      ; 3: unit name
global 40                              ; g0 the target, g16 her status
type "UNIT_INFO" 6 24                  ; its third word: her active radar
state 0 Start
state 10 Wait
state 20 Strike
code
Start:
    jmp Wait
Wait:
    qarg string:"Player"
    egosub 3
    stackop -4
    asgn g16+0:6 a0+0:6
    jnz Strike g16+8:int
    qarg float:0.25
    qarg int:10
    egosub 1
    stackop -8
    fret 0
Strike:
    qarg string:"Player"
    egosub 2
    stackop -4
    asgn g0+0:vector a0+0:vector
    sub a0c g0+0:vector vector:2880,24,4120
    qarg a0+0:vector
    qarg float:0
    qarg int:1
    egosub 0
    stackop -20
    qarg float:0.25
    qarg int:20
    egosub 1
    stackop -8
    fret 0
)";

class NetworkArtillery : public Match_Harness {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Match_Harness::SetUp());
        ASSERT_NO_FATAL_FAILURE(Own_Scripts());
        const std::string more = "Scripting\n{\n    Script_Project { strike.prj }\n    Script_File { strike.o }\n}\n";
        // Bob in the light Mite: a blast takes a tenth of its armour, a
        // fiftieth of a Warden's.
        dir.write("data/missions/matcha.wld", Match_World("warden", 1, FAR_SPAWN_1, SPAWN_2, more));
        dir.write("data/missions/matchb.wld", Match_World("mite", 2, FAR_SPAWN_1, SPAWN_2));
    }

    // A scripts folder of this run's own: the built scripts and Alice's
    // world script, made by our assembler as the game's data is.
    void Own_Scripts()
    {
        const std::string scripts = data + "/scripts", built = std::string(MT7_BUILD_DATA_DIR) + "/scripts";
        ASSERT_EQ(unlink(scripts.c_str()), 0);
        ASSERT_EQ(mkdir(scripts.c_str(), 0700), 0);
        if (DIR *tree = opendir(built.c_str())) {
            while (dirent *e = readdir(tree)) {
                if (e->d_name[0] != '.') {
                    EXPECT_EQ(symlink((built + "/" + e->d_name).c_str(), (scripts + "/" + e->d_name).c_str()), 0);
                }
            }
            closedir(tree);
        }
        dir.write("strike.s", STRIKE_SCRIPT);
        const std::string source = dir.path() + "/strike.s", compiled = scripts + "/strike.o";
        const pid_t assembler = fork();
        ASSERT_GE(assembler, 0);
        if (assembler == 0) {
            execl((BIN + "/scriptasm").c_str(), "scriptasm", source.c_str(), compiled.c_str(),
                  static_cast<char *>(nullptr));
            _exit(127);
        }
        int status = 0;
        ASSERT_EQ(waitpid(assembler, &status, 0), assembler);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "scriptasm failed";
        dir.write("data/scripts/strike.prj", "Settings { Target_Path \"scripts\" }\n");
    }

    // Waits until `done`, on Alice's game's own clock rather than the wall's:
    // her script calls a strike every quarter of a second of her game once
    // they have begun, so her log's count of them is how far her game has
    // gone since (less than since her start, which the limit counts). A loaded
    // machine plays its frames slower than their fixed step, and a whole
    // match then outruns any wall-clock figure. False once her game has
    // gone `seconds` without `done`, or has stood still for START_MS.
    bool Until_In_Alices_Game(int seconds, const std::function<bool()> &done)
    {
        const size_t most = static_cast<size_t>(seconds * STRIKES_A_SECOND);
        size_t called = 0;
        auto moved = std::chrono::steady_clock::now();
        while (!done()) {
            const size_t now = alice->Count("network: an artillery strike called");
            if (now != called) {
                called = now;
                moved = std::chrono::steady_clock::now();
            }
            if (now > most || std::chrono::steady_clock::now() - moved > std::chrono::milliseconds(START_MS))
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }

    // How often the run's tallies at the end give Bob as dead (-1 without
    // a line for him).
    static int Bobs_Deaths(const Player_Run &run)
    {
        const std::string log = run.Log();
        const std::string line = "network: bob has 0 kills and ";
        const size_t at = log.find(line);
        return at == std::string::npos ? -1 : atoi(log.c_str() + at + line.size());
    }
};

// The share of the view, between the compass and the gauges, that burns:
// the yellow and orange of a blast. None in a quiet field.
double Fire(const Picture &p)
{
    return p.Burning(100, 60, SCREEN_W - 200, SCREEN_H - 140);
}

// How much of the armour gauge at the lower right is lit (white while
// whole, yellow when low): 90 pixels while the gear is unhurt.
int Armour_Lit(const Picture &p)
{
    const int y = 422;
    int lit = 0;
    for (int x = 540; x < 632; ++x) {
        const Rgb c = p.At(x, y);
        lit += c.r > 200 && c.g > 200;
    }
    return lit;
}
const int ARMOUR_WHOLE = 90;

// The gauge's bar turns yellow below three quarters of the armour and red
// below four tenths. The box beyond the bar's end shows the scene behind
// it, where a blast's light reads as lit, and with blasts falling all
// round the gear the length of the bar can be hidden in every picture;
// its colour cannot, as the bar is drawn over the scene. Its left end is
// read: all of it one of the two colours, and the same colour not just
// above and below the box (a blast is not cut off at the box's edges).
bool Yellow(const Rgb &c)
{
    return c.r > 180 && c.g > 180 && c.b < 60 && std::abs(c.r - c.g) < 30;
}
bool Red(const Rgb &c)
{
    return c.r > 180 && c.g < 60 && c.b < 60;
}
bool Armour_Bar_Is(const Picture &p, bool (*colour)(const Rgb &))
{
    bool bar = true, outside = false;
    for (int x = 542; x < 547; ++x) {
        for (int y = 420; y < 427; ++y)
            bar = bar && colour(p.At(x, y));
        outside = outside || colour(p.At(x, 415)) || colour(p.At(x, 431));
    }
    return bar && !outside;
}
bool Armour_Low(const Picture &p)
{
    return Armour_Bar_Is(p, Yellow) || Armour_Bar_Is(p, Red);
}

TEST_F(NetworkArtillery, AlicesStrikeFallsOnBobsMachineAndItsDeathsReachBoth)
{
    ASSERT_NO_FATAL_FAILURE(Prepare(2, ARTILLERY_TIME_LIMIT));
    // Alice's game is held still from its first frame until Bob's entry is
    // on its way: her time limit counts her game's frames, and the strikes
    // need most of it with Bob in the world, however long his start takes.
    ASSERT_NO_FATAL_FAILURE(alice->Open_Display(data, "matcha.wld"));
    ASSERT_NO_FATAL_FAILURE(bob->Open_Display(data, "matchb.wld"));
    ASSERT_NO_FATAL_FAILURE(alice->Go());
    ASSERT_TRUE(Until(START_MS, [&] { return alice->Logged("the world took"); })) << "alice's world did not load";
    alice->Hold(true);
    ASSERT_NO_FATAL_FAILURE(bob->Go());
    ASSERT_NO_FATAL_FAILURE(Hold_Host_Until_Entry(*alice, *bob));
    alice->Hold(false);
    ASSERT_NO_FATAL_FAILURE(Both_In());
    // Bob looks over a quiet field, his armour whole.
    Picture p;
    ASSERT_TRUE(bob->Shows(
        START_MS, [](const Picture &q) { return q.World() && Fire(q) < 0.001 && Armour_Lit(q) == ARMOUR_WHOLE; }, p))
        << "bob does not see a quiet field with his armour whole";
    Keep(p, "bob-before");
    // Alice switches her active radar on: her script begins the strikes.
    // A key pressed in a busy frame may go unseen: she presses it again
    // when no strike has come for a while (the script looks at her radar
    // far more often).
    ASSERT_TRUE(Until(START_MS, [&] {
        if (alice->Logged("network: an artillery strike called"))
            return true;
        alice->Press(XK_bracketright);
        return Until(5000, [&] { return alice->Logged("network: an artillery strike called"); });
    })) << "alice's strikes never began";

    // The strikes reach his machine, where their shells burst around him
    // and wear his armour down, until the time limit ends the game.
    bool hurt = false;
    double fire = 0;
    // The game's limit and the end's countdown, with a few seconds to spare.
    const bool over = Until_In_Alices_Game(ARTILLERY_TIME_LIMIT + 10, [&] {
        if (bob->Grab(p)) {
            const double burning = Fire(p);
            if (burning > fire) {
                fire = burning;
                Keep(p, "bob-blast");
            }
            const int lit = Armour_Lit(p);
            if (!hurt && ((lit > 0 && lit < ARMOUR_WHOLE - 5) || Armour_Low(p))) {
                hurt = true;
                Keep(p, "bob-hurt");
            }
        }
        return alice->Logged("network: the game ended here") && bob->Logged("network: the game ended here");
    });
    ASSERT_TRUE(over) << "the time limit did not end the game on both";
    EXPECT_TRUE(bob->Logged("network: an artillery strike from alice")) << "no strike reached bob";
    EXPECT_GT(fire, 0.02) << "bob saw no blast";
    EXPECT_TRUE(hurt) << "bob's armour never fell";
    ASSERT_NO_FATAL_FAILURE(Both_End());
    // A strike is announced by its caller only: none comes back to Alice,
    // and Bob's copies are not sent on.
    EXPECT_EQ(alice->Count("network: an artillery strike from"), 0u);
    EXPECT_EQ(bob->Count("network: an artillery strike called"), 0u);
    // Bob died, by nobody's hand: each death once on his machine, and both
    // machines end with the same tallies.
    const int deaths = Bobs_Deaths(*bob);
    EXPECT_GE(deaths, 1) << "the strikes never killed bob";
    EXPECT_EQ(Bobs_Deaths(*alice), deaths);
    EXPECT_EQ(bob->Count("network: bob has died."), static_cast<size_t>(deaths));
    EXPECT_EQ(alice->Count("network: bob was destroyed."), static_cast<size_t>(deaths));
    for (Player_Run *run : {alice.get(), bob.get()})
        EXPECT_TRUE(run->Logged("network: alice has 0 kills and 0 deaths")) << run->name;
}

}   // namespace network_artillery_gl_test
