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
                           "shot rows a.list 2 only\nscroll a.list 1\nwait popped a.list 9 at a.btn\n",
                           steps, error))
        << error;
    ASSERT_EQ(steps.size(), 7u);
    EXPECT_EQ(steps[6].words, (std::vector<std::string>{"a.list", "9", "at", "a.btn"}));
    EXPECT_EQ(steps[5].words, (std::vector<std::string>{"a.list", "1"}));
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
                            "wait logged started\n", "scroll a.list\n", "scroll a.list -1\n",
                            "wait popped a.list 9 by a.btn\n", "wait popped a.list 9 at\n"}) {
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
// The design picked on the instant-action screen is the one flown: the
// player's row takes the Warden and its second design, and the mission's
// gear carries that design's weapons, not the chassis's first.
TEST_F(PlayThrough, InstantActionFliesTheDesignPickedOnItsScreen)
{
    Play("instant_design.play");
}

TEST_F(PlayThrough, EachMissionStartsWithTheWholeHud)
{
    Play("hud_twice.play");
}

TEST_F(PlayThrough, TheSkyIsEvenAllRound)
{
    Play("sky.play");
}

// The slots of the bottom bar where a screen has no button (training,
// instant action, the gear screen, the pilot screens) show the backdrop,
// not a plate that looks like a button without a label.
TEST_F(PlayThrough, TheBottomBarDrawsNothingWhereAScreenHasNoButton)
{
    Play("bar_slots.play");
}

// The instant-action switches that take a row into the fight or out of it
// say so on their plates: the screen has no heading above them.
TEST_F(PlayThrough, TheInstantActionSwitchesSayWhatTheyDo)
{
    Play("instant_switches.play");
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
    HideWorld("iaridge.wld");
    Play("missing_world.play");
}

// Twenty switches from the front end to a mission that cannot start and
// back, counted after each: the display's clients and the game's libraries
// stay as they were at the first, and the game keeps a connection to the
// display all the while (the simulation starts SDL and OpenGL before it
// finds the world missing, so each is a whole switch).
TEST_F(PlayThrough, TwentySwitchesLeaveNothingOpenAndKeepTheDisplay)
{
    HideWorld("iaridge.wld");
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
// The player walks down to nav point Alpha with his squad, watching his
// gear and squad from outside on the way (the look changes nothing of the
// fight), and fights from there as a plain player does: he targets the
// nearest enemy, turns toward it, keeps his sight on it and fires; the
// screen's leader, whom his mates never target, falls to his guns and the
// mission ends. A player who stands idle where he starts, or walks to
// nav point Alpha without a shot, is lost: the leader outlasts the
// mission's clock (the scripted players' runs of tests/play/missions).
TEST_F(PlayThrough, FirstCampaignMissionFoughtToAVictory)
{
    Play("c1ridge_victory.play");
}

// The player holds his squad back and takes the scout screen on alone from
// where he starts, fighting as the plain player of the victory does; he is
// destroyed, the message line says so, and the mission ends four seconds
// later, after 513 frames (about 26 s of the mission's time).
TEST_F(PlayThrough, FirstCampaignMissionFoughtToADefeat)
{
    Play("c1ridge_defeat.play");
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
// where both see the same statistics; then a second deathmatch between the
// two from the same lobby, with both gears again in both worlds and Ada's
// kill again (the first game's units once stayed behind in the host's
// world and stood for Bo's in the second, which never showed his gear).
// (Through lossy relays Bo's entry into the game once came two minutes
// late, after Ada's event file had fired its rounds: the soak below plays
// the lossy road.)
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
    // their own (at one point they ram each other at the start): the host
    // where he put himself, the joiner where the host's go-ahead put him.
    std::vector<std::string> points;
    for (const char *who : {"ada", "bo"}) {
        const std::string log = Read_File(dir.path() + "/" + who + "/.vesk/mt7/mt7.log");
        EXPECT_NE(log.find("sim_main: game type 5"), std::string::npos) << who;
        std::string starts = "network: the host puts the player at spawn point ";
        size_t at = log.find(starts);
        if (at == std::string::npos) {
            starts = "network: the player starts at spawn point ";
            at = log.find(starts);
        }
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
    // The arena's points take its two ends in turn, facing each other,
    // and Ada's fire kills Bo.
    EXPECT_NE(points[0], points[1]);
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
    // The statistics window shows, on both machines, Ada's own tally of the
    // first game as her game ended with it: her kill, no death, her rounds
    // and their hits (some: her fire killed him), and the times in hours,
    // minutes and seconds.
    int result = 0, kills = 0, shots = 0, hits = 0;
    ASSERT_EQ(sscanf(ada.c_str() + at + tally.size(), "result %d, %d kills, %d shots, %d hits", &result, &kills,
                     &shots, &hits),
              4);
    EXPECT_GT(hits, 0);
    const std::string row = "ada|" + std::to_string(kills) + "|0|" + std::to_string(shots) + "|" +
                            std::to_string(hits) + "|";
    for (const std::string *log : {&ada, &bo}) {
        const std::string shows = "lobby: the statistics window's players table shows: ";
        const size_t table = log->find(shows);
        ASSERT_NE(table, std::string::npos) << "no table shown";
        const std::string line = log->substr(table + shows.size(), log->find('\n', table) - table - shows.size());
        printf("the window shows: %s\n", line.c_str());
        const size_t cells = line.find(row);
        ASSERT_NE(cells, std::string::npos) << line << " has no " << row;
        const std::string time = line.substr(cells + row.size(), 8);
        auto digit = [&](size_t i) { return std::isdigit(static_cast<unsigned char>(time[i])) != 0; };
        EXPECT_TRUE(time.size() == 8 && digit(1) && time[2] == '.' && digit(4) && time[5] == '.' && digit(7))
            << "time \"" << time << "\"";
    }
}

// The statistics each player's lobby showed last (its log's last line of
// them), one for each player named; every player's must be the same.
void Expect_Same_Statistics(const Temp_Dir &dir, const std::vector<std::string> &players, std::string &tallies)
{
    tallies.clear();
    for (const std::string &who : players) {
        const std::string log = Read_File(dir.path() + "/" + who + "/.vesk/mt7/mt7.log");
        const std::string line = "lobby: statistics: ";
        const size_t at = log.rfind(line);
        ASSERT_NE(at, std::string::npos) << who;
        const std::string own = log.substr(at, log.find('\n', at) - at);
        printf("%s: %s\n", who.c_str(), own.c_str());
        if (tallies.empty())
            tallies = own;
        EXPECT_EQ(own, tallies) << who;
    }
}

// A player who leaves a deathmatch under way (from his pause menu) finds
// it in the lobby's list launched and not shut, joins it again and plays
// on: his gear is back in the host's world, his kill ends the game on both
// machines, and both show the same statistics (before, the server refused
// every launched game: "That game is closed").
TEST_F(PlayThrough, APlayerWhoLeftADeathmatchJoinsItAgainFromTheLobby)
{
    Play_Pair(dir, "lobby_rejoin_ada.play", "lobby_rejoin_bo.play", [](const std::string &ada, const std::string &bo) {
        Save_Profile(ada, "Ada");
        Save_Profile(bo, "Bo");
    });
    std::string tallies;
    ASSERT_NO_FATAL_FAILURE(Expect_Same_Statistics(dir, {"ada", "bo"}, tallies));
    EXPECT_NE(tallies.find("bo 1 kills"), std::string::npos) << tallies;
}

// Three players: a third joins a capture-the-flag match under way from the
// lobby's screens while the second carries the host's flag (before, the
// server refused him: "That game is closed"), comes into the match with
// both others' gears in his world and his in theirs, sees the carrier with
// the flag, and plays on to the time limit; all three end with the same
// statistics.
TEST_F(PlayThrough, AThirdPlayerJoinsACaptureTheFlagMatchUnderWayFromTheLobby)
{
    Play_Group(dir, {{"ada", "lobby_flag_ada.play"}, {"bo", "lobby_flag_bo.play"}, {"cy", "lobby_flag_cy.play"}},
               [](const std::vector<std::string> &prefs) {
                   const char *names[] = {"Ada", "Bo", "Cy"};
                   for (size_t i = 0; i < prefs.size(); ++i)
                       Save_Profile(prefs[i], names[i]);
               });
    // Bo took Ada's flag before Cy came in, and every machine, Cy's too,
    // has him carry it from then on to the end of the game.
    for (const char *who : {"ada", "bo", "cy"}) {
        const std::string log = Read_File(dir.path() + "/" + who + "/.vesk/mt7/mt7.log");
        const size_t carried = log.find("world: bo carries the Team 1 Flag\n");
        const size_t ended = log.find("network: the game ended here with result 3\n");
        ASSERT_NE(carried, std::string::npos) << who << " never saw bo carry the flag";
        ASSERT_NE(ended, std::string::npos) << who;
        EXPECT_LT(carried, ended) << who;
        EXPECT_GT(log.find("world: the Team 1 Flag is put down"), ended) << who << " saw the flag put down in play";
        if (std::string(who) == "ada")
            EXPECT_LT(carried, log.find("network: the gear of cy is in the world")) << "cy came before the flag was taken";
    }
    std::string tallies;
    ASSERT_NO_FATAL_FAILURE(Expect_Same_Statistics(dir, {"ada", "bo", "cy"}, tallies));
    EXPECT_NE(tallies.find("cy "), std::string::npos) << tallies;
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

}  // namespace
