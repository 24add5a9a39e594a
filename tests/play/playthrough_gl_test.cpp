// The game as a player gets it (the driver and its script's steps are in
// tests/play/play_driver.h): new pilots, the campaign's first mission, training,
// instant action, the credits, the key editor, the switches between the front
// end and a mission, and two players meeting on our server.
#include "tests/play/play_driver.h"

namespace {

TEST(PlayScript, StepsAreReadAndUnknownOnesNamed)
{
    std::vector<Step> steps;
    std::string error;
    EXPECT_TRUE(ReadScript("# a comment\nstart\n\nclick exit.exit   # leave\nwait log a b c\n", steps, error));
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[1].rest, "exit.exit");
    EXPECT_EQ(steps[2].line, 5);
    EXPECT_EQ(steps[2].rest, "a b c");
    steps.clear();
    EXPECT_TRUE(ReadScript("pick a.list 2\nwait rows a.list 3\nnote in the lobby\nwait peer in the lobby\n"
                           "shot rows a.list 2 only\n",
                           steps, error))
        << error;
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_EQ(steps[1].words, (std::vector<std::string>{"a.list", "3"}));
    EXPECT_EQ(steps[3].rest, "in the lobby");
    steps.clear();
    EXPECT_TRUE(ReadScript("setting simframes = 0\nshot same a.list 1 2\nwait logged 2 shell_main: started\n", steps,
                           error))
        << error;
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].rest, "simframes = 0");
    EXPECT_EQ(steps[1].words, (std::vector<std::string>{"a.list", "1", "2"}));
    EXPECT_EQ(steps[2].rest, "2 shell_main: started");
    for (const char *bad : {"jump\n", "wait forever\n", "click\n", "wait drawn\n", "pick a.list\n",
                            "rpick a.list 1 2\n", "wait rows a.list -1\n", "wait peer\n",
                            "wait rows a.list 1 all\n", "pick a.list 1 only\n", "setting simframes 0\n",
                            "shot same a.list 2 1\n", "shot same a.list 1\n", "wait logged 0 started\n",
                            "wait logged started\n"}) {
        steps.clear();
        EXPECT_FALSE(ReadScript(std::string("start\n") + bad, steps, error)) << bad;
        EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    }
}

TEST_F(PlayThrough, FirstCampaignMissionFromANewPilotToTheLoadedSave)
{
    Play("campaign.play");
}

TEST_F(PlayThrough, TrainingMissionDebriefsWithoutStatisticsAndSavesNothing)
{
    Play("training.play");
}

TEST_F(PlayThrough, InstantActionFliesItsTerrainsWorldAndComesBackToItsScreen)
{
    Play("instant.play");
}

// The host keeps the simulation library loaded between missions: a mission
// ended with the HUD hidden leaves the next one's HUD to step from the start.
TEST_F(PlayThrough, EachMissionStartsWithTheWholeHud)
{
    Play("hud_twice.play");
}

TEST_F(PlayThrough, TheSkyIsEvenAllRound)
{
    Play("sky.play");
}

TEST_F(PlayThrough, TheRegistrationScreenOffersNoGameOfThePilotBefore)
{
    Play("registration.play");
}

// Abort Mission from the mission's pause menu: the front end comes back
// clean on the instant-action screen and its Back buttons lead home (the
// screens of the run before the mission once came back over the main menu).
TEST_F(PlayThrough, InstantActionAbortedFromThePauseMenuComesBackClean)
{
    Play("instant_abort.play");
}

// The same from the first campaign mission: the debriefing shows the
// failure's text.
TEST_F(PlayThrough, CampaignMissionAbortedFromThePauseMenuDebriefsTheFailure)
{
    Play("c1ridge_abort.play");
}

// A loose layout file in the data directory is read before the packed one:
// the string table's file with a blank after one string's closing quote.
TEST_F(PlayThrough, ALayoutWithABlankAfterAStringStillOpensTheMenus)
{
    const std::string strings = Read_File(std::string(MT7_SHELL_LAYOUTS) + "/mt7strs.ldl");
    const std::string line = "\"---\"\n";
    const size_t at = strings.find(line);
    ASSERT_NE(at, std::string::npos) << "the string table has a \"---\" string";
    dir.write("data/mt7strs.ldl", strings.substr(0, at) + "\"---\" \n" + strings.substr(at + line.size()));
    Play("layout_blank.play");
}

TEST_F(PlayThrough, CreditsPagesStayLongEnoughToBeRead)
{
    Play("credits.play");
}

TEST_F(PlayThrough, TheScreenResolutionListOpensOverItsDialog)
{
    Play("graphics_modes.play");
}

TEST_F(PlayThrough, KeyEditorScrollsToTheRowsBelowItsFirstPage)
{
    Play("key_editor.play");
}

// A world that cannot be loaded ends the mission before it starts, not the
// game: the player is back at the main menu and can go on.
TEST_F(PlayThrough, AMissingWorldBringsThePlayerBackToTheFrontEnd)
{
    HideWorld("c1ridge.wld");
    Play("missing_world.play");
}

// Twenty switches from the front end to a mission that cannot start and
// back, counted after each: the display's clients and the game's libraries
// stay as they were at the first, and the game keeps a connection to the
// display all the while (the simulation starts SDL and OpenGL before it
// finds the world missing, so each is a whole switch).
TEST_F(PlayThrough, TwentySwitchesLeaveNothingOpenAndKeepTheDisplay)
{
    HideWorld("c1ridge.wld");
    Play("switches.play");
}

// A mission's own script ends it: the result it gives reaches the front end,
// whose debriefing shows that result's text.
TEST_F(PlayThrough, TrainingEndedByItsWorldScriptDebriefsItsResult)
{
    ScriptTraining();
    Play("training_script.play");
}

// The first campaign mission fought by event files to each of its ends,
// judged by the script's outcome, the transfer block and the debriefing.
// The player walks to nav point Alpha watching his gear and squad from
// outside all the way (the look changes nothing of the fight), targets the
// nearest enemy, orders the squad onto it and keeps his reticle on it while
// he fires in bursts; the screen falls and the mission ends after 483 frames
// (about 24 s of the mission's time).
TEST_F(PlayThrough, FirstCampaignMissionFoughtToAVictory)
{
    Play("c1ridge_victory.play");
}

// The player walks alone deep into the scout screen's reach and never fires;
// the screen's rounds destroy him and the mission ends after 873 frames
// (about 44 s of the mission's time).
TEST_F(PlayThrough, FirstCampaignMissionFoughtToADefeat)
{
    Play("c1ridge_defeat.play");
}

// One player of a two-player run: his script in a process of its own on a
// display of its own (the test program again, under own_display.sh),
// his home and the other's named for the notes they wait on, and settings
// of the test's over his script's. Its output (the failing step, the log's
// last lines) goes to `output`.
pid_t Start_Player(const std::string &script, const std::string &home, const std::string &peer,
                   const std::string &settings, const std::string &output)
{
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0)
        return -1;
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    setpgid(0, 0);   // the run, its display and its game end together
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out >= 0) {
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
    }
    // The player's run is one test of its own, not a share of the suite.
    unsetenv("GTEST_TOTAL_SHARDS");
    unsetenv("GTEST_SHARD_INDEX");
    setenv("MT7_PLAY_SCRIPT", script.c_str(), 1);
    setenv("MT7_PLAY_HOME", home.c_str(), 1);
    setenv("MT7_PLAY_PEER", peer.c_str(), 1);
    if (!settings.empty())
        setenv("MT7_PLAY_SETTINGS", settings.c_str(), 1);
    const std::string display = std::string(MT7_PLAY_DIR) + "/../support/own_display.sh";
    execl(display.c_str(), display.c_str(), self,
          "--gtest_filter=PlayThrough.ScriptNamedByTheEnvironment", "--gtest_brief=1", static_cast<char *>(nullptr));
    _exit(127);
}

// The names of the profiles saved in a player's preference directory.
std::vector<std::string> Saved_Profiles(const std::string &pref)
{
    std::vector<std::string> names;
    FILE *file = std::fopen((pref + "/players.cfg").c_str(), "rb");
    if (!file)
        return names;
    nf_PlayerSetup profile;
    while (ns_ReadFileRecord(file, profile))
        names.push_back(profile.GetName());
    std::fclose(file);
    return names;
}

// A saved profile of that name, on the first gear the lobby offers (the
// light gear), in a player's preference directory as the lobby's profile
// list writes it.
void Save_Profile(const std::string &pref, const char *name)
{
    nf_PlayerSetup profile;
    profile.SetName(name);
    profile.SetChassisName("Hornet");
    profile.SetVariantName("Hornet Raider");
    ns_KeySequence keys;
    keys.Reset();
    profile.SetKey(keys.Current());
    FILE *file = std::fopen((pref + "/players.cfg").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(ns_WriteFileRecord(file, profile));
    std::fclose(file);
}

// Two players' scripts at the same time on our server (accounts ada and
// bo), each in a game of his own with his own home; `prepare` readies their
// preference directories. Each step of theirs has its deadline; a failing
// one is reported with that player's output. Through relays, each player
// reaches the server through a relay of his own that delays datagrams by
// its seed; through lossy ones, that also loses (10 %), doubles (5 %) and
// reorders (5 %) them. `settings` go to both games over their scripts'.
enum class Link { Direct, Relayed, Lossy };
void Play_Pair(const Temp_Dir &dir, const char *adaScript, const char *boScript,
               const std::function<void(const std::string &ada, const std::string &bo)> &prepare,
               Link link = Link::Direct, const std::string &settings = "")
{
    const std::string accounts = dir.file("accounts");
    ASSERT_TRUE(Program_Add_User(accounts, "ada", "adapw"));
    ASSERT_TRUE(Program_Add_User(accounts, "bo", "bopw"));
    Netd_Process netd(accounts);
    ASSERT_GT(netd.Pid, 0);
    ASSERT_NE(netd.Port, 0);
    const std::string ada = dir.path() + "/ada", bo = dir.path() + "/bo";
    for (const std::string &home : {ada, bo}) {
        ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
        ASSERT_EQ(mkdir((home + "/.vesk").c_str(), 0700), 0);
        ASSERT_EQ(mkdir((home + "/.vesk/mt7").c_str(), 0700), 0);
    }
    ASSERT_NO_FATAL_FAILURE(prepare(ada + "/.vesk/mt7", bo + "/.vesk/mt7"));
    std::unique_ptr<Chaos_Relay> relays[2];
    if (link != Link::Direct)
        for (int i = 0; i < 2; ++i) {
            const int loss = link == Link::Lossy ? 10 : 0, doubled = link == Link::Lossy ? 5 : 0;
            relays[i].reset(new Chaos_Relay(netd.Port, 54 + i, loss, doubled, doubled));
            ASSERT_NE(relays[i]->Port, 0) << "relay " << i;
        }
    struct Run {
        const char *script;
        std::string home, peer, output;
        pid_t pid;
        int status;
    } runs[] = {{adaScript, ada, bo, dir.path() + "/ada.out", 0, -1},
                {boScript, bo, ada, dir.path() + "/bo.out", 0, -1}};
    for (int i = 0; i < 2; ++i) {
        const uint16_t port = relays[i] ? relays[i]->Port : netd.Port;
        setenv("MT7_LOBBY_SERVERS", ("127.0.0.1:" + std::to_string(port)).c_str(), 1);
        runs[i].pid = Start_Player(runs[i].script, runs[i].home, runs[i].peer, settings, runs[i].output);
        ASSERT_GT(runs[i].pid, 0);
    }
    unsetenv("MT7_LOBBY_SERVERS");
    // This deadline only guards the test.
    const uint32_t deadline = GetTickCount() + 600000;
    for (int left = 2; left > 0 && GetTickCount() < deadline;) {
        for (Run &run : runs) {
            int s = 0;
            if (run.pid > 0 && waitpid(run.pid, &s, WNOHANG) == run.pid) {
                run.pid = 0;
                run.status = WIFEXITED(s) ? WEXITSTATUS(s) : -2;
                --left;
            }
        }
        usleep(100000);
    }
    for (Run &run : runs) {
        if (run.pid > 0) {
            kill(-run.pid, SIGKILL);
            waitpid(run.pid, nullptr, 0);
        }
        EXPECT_EQ(run.status, 0) << run.script
                                 << (run.status == -1 ? " was still running at the deadline"
                                                      : " ended with " + std::to_string(run.status))
                                 << ":\n"
                                 << Read_File(run.output);
        if (run.status == 0 && getenv("MT7_PLAY_TIMES"))
            printf("%s", Read_File(run.output).c_str());
    }
    EXPECT_EQ(netd.Stop(), 0);
}

// Two players on our server, each in a game of his own: Ada (a first
// profile made in the editor) and Bo (a saved profile picked) meet in the
// lobby and chat; Ada opens a team game with a password, Bo joins it after
// a wrong password; Ada kicks him, and again while he is in the gear lab;
// he joins once more, both declare themselves ready and both front ends
// hand the game over to the simulation.
TEST_F(PlayThrough, TwoPlayersMeetInTheLobbyAndLaunchATeamGame)
{
    Play_Pair(dir, "lobby_ada.play", "lobby_bo.play",
              [](const std::string &, const std::string &bo) { Save_Profile(bo, "Bo"); });
}

// The whole road of a network game, each player behind a relay that
// delays datagrams: from the lobby through a deathmatch in each player's
// simulation (Ada fires at Bo until her kill ends it) back to the lobby,
// where both see the same statistics. (Through lossy relays Bo's entry into
// the game once came two minutes late, after Ada's event file had fired
// its rounds: the soak below plays the lossy road.)
TEST_F(PlayThrough, TwoPlayersFightADeathmatchAndComeBackToTheLobby)
{
    Play_Pair(dir, "lobby_match_ada.play", "lobby_match_bo.play", [](const std::string &ada, const std::string &bo) {
        Save_Profile(ada, "Ada");
        Save_Profile(bo, "Bo");
    }, Link::Relayed);
    // The server knows them as "ada" and "bo": the profile lists the shells
    // wrote as they left for the game hold only the profiles they picked.
    EXPECT_EQ(Saved_Profiles(dir.path() + "/ada/.vesk/mt7"), std::vector<std::string>{"Ada"});
    EXPECT_EQ(Saved_Profiles(dir.path() + "/bo/.vesk/mt7"), std::vector<std::string>{"Bo"});
    // Every texture the arena and the gears (in their team's camouflage)
    // asked for is one of our data's; the two players started at points of
    // their own (at one point they ram each other at the start).
    std::vector<std::string> points;
    for (const char *who : {"ada", "bo"}) {
        const std::string log = Read_File(dir.path() + "/" + who + "/.vesk/mt7/mt7.log");
        EXPECT_NE(log.find("sim_main: game type 5"), std::string::npos) << who;
        const std::string starts = "network: the player starts at spawn point ";
        const size_t at = log.find(starts);
        EXPECT_NE(at, std::string::npos) << who;
        if (at != std::string::npos) {
            points.push_back(log.substr(at + starts.size(), log.find('\n', at) - at - starts.size()));
            printf("%s starts at spawn point %s\n", who, points.back().c_str());
        }
        size_t start = 0;
        for (size_t end; (end = log.find('\n', start)) != std::string::npos; start = end + 1) {
            const std::string line = log.substr(start, end - start);
            EXPECT_FALSE(line.find("textures/") != std::string::npos && line.find("not found") != std::string::npos)
                << who << ": " << line;
        }
    }
    ASSERT_EQ(points.size(), 2u);
    EXPECT_NE(points[0], points[1]);
    // The arena's points take the two sides in turn, facing each other, and
    // players' ids (which name their points) follow the order of their
    // logins: the two stand on opposite sides, and Ada's fire kills Bo.
    EXPECT_NE(std::atoi(points[0].c_str()) % 2, std::atoi(points[1].c_str()) % 2) << "abreast on one side";
    const std::string ada = Read_File(dir.path() + "/ada/.vesk/mt7/mt7.log");
    const std::string bo = Read_File(dir.path() + "/bo/.vesk/mt7/mt7.log");
    EXPECT_NE(ada.find("network: the game ended here with result 2"), std::string::npos);
    EXPECT_NE(bo.find("network: the game ended here with result 0"), std::string::npos);
    const std::string tallies = "lobby: statistics: ada 1 kills 0 deaths, bo 0 kills 1 deaths\n";
    EXPECT_NE(ada.find(tallies), std::string::npos) << "ada";
    EXPECT_NE(bo.find(tallies), std::string::npos) << "bo";
    // Ada's rounds and hits, printed for the record.
    const std::string tally = "sim_main: the transfer block holds ";
    const size_t at = ada.find(tally);
    ASSERT_NE(at, std::string::npos);
    printf("ada: %s\n", ada.substr(at + tally.size(), ada.find('\n', at) - at - tally.size()).c_str());
}

// The soak: the deathmatch of the lobby road again, each player behind a
// relay that loses, doubles and reorders datagrams, and nobody fires. The
// one-minute time limit ends it on both with the same result and no kill,
// and both see the same statistics back in the lobby.
// Under the sanitizers each game draws some 7 frames a second on a whole
// core, and the minute is a minute of two cores: there the limit is half a
// minute. The games send some 5.5 datagrams a second each way whatever
// their frame rate, so that still puts some 160 each way through the
// relays' losses, doubles and reorders, with Bo's entry (some 8 s after the
// host's start) well inside it. The optimised pass plays the whole minute.
#if defined(__SANITIZE_ADDRESS__)
const char SOAK_SETTINGS[] = "simtimelimit = 30\n";
#else
const char SOAK_SETTINGS[] = "";
#endif
TEST_F(PlayThrough, TwoPlayersThroughLossyLinksPlayADeathmatchToItsTimeLimit)
{
    Play_Pair(dir, "lobby_soak_ada.play", "lobby_soak_bo.play", [](const std::string &ada, const std::string &bo) {
        Save_Profile(ada, "Ada");
        Save_Profile(bo, "Bo");
    }, Link::Lossy, SOAK_SETTINGS);
    for (const char *who : {"ada", "bo"}) {
        const std::string log = Read_File(dir.path() + "/" + who + "/.vesk/mt7/mt7.log");
        EXPECT_NE(log.find("network: the game ended here with result 3"), std::string::npos) << who;
        EXPECT_NE(log.find("lobby: statistics: ada 0 kills 0 deaths, bo 0 kills 0 deaths\n"), std::string::npos)
            << who;
        EXPECT_EQ(log.find("login challenge is malformed"), std::string::npos) << who;
    }
}

// The benchmarks' scripts (bench/shell/*.play) through the same driver.
TEST_F(PlayThrough, ScriptNamedByTheEnvironment)
{
    const char *script = getenv("MT7_PLAY_SCRIPT");
    if (!script || !*script)
        GTEST_SKIP() << "MT7_PLAY_SCRIPT names no script";
    Play(script);
}

}  // namespace
