// Every mission of our data fought to its ends by scripted players, through
// the real program from a new pilot to the debriefing: each run's event file
// (a fixed seed and frame step) plays until the mission's own script ends it,
// and the run checks the script's outcome, the transfer block's result, the
// screen at one moment of the fight and the debriefing's text, kills and
// accuracy. The first campaign mission's runs are in tests/play. The network
// arenas are fought by two players on our server (NetworkArena, below).
#include <gtest/gtest-spi.h>

#include "tests/play/play_driver.h"

namespace {

// No line of a run's log is an error.
void Expect_No_Errors(const std::string &log, const std::string &run)
{
    size_t start = 0;
    for (size_t end; (end = log.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = log.substr(start, end - start);
        EXPECT_NE(line.compare(0, 7, "error: "), 0) << run << ": " << line;
    }
}

class MissionRun : public PlayThrough {
protected:
    // The campaign's missions all listed on the pilot's load screen, so
    // that a run launches the mission it fights without flying those
    // before it.
    void SetUp() override
    {
        PlayThrough::SetUp();
        dir.write("data/mt7shell.cfg", "hush true\nplaytitlemovie false\nmission_cheat true\n");
    }
    // Plays the script; then no line of the run's log is an error.
    void Fight(const std::string &script)
    {
        Play(script);
        if (HasFatalFailure())
            return;
        Expect_No_Errors(Log(), script);
    }
};

TEST_F(MissionRun, ConvoyInterceptFoughtToAVictory)
{
    Fight("c2convoy_victory.play");
}

TEST_F(MissionRun, ConvoyInterceptFoughtToADefeat)
{
    Fight("c2convoy_defeat.play");
}

TEST_F(MissionRun, RelayStationFoughtToAVictory)
{
    Fight("c3relay_victory.play");
}

TEST_F(MissionRun, RelayStationFoughtToADefeat)
{
    Fight("c3relay_defeat.play");
}

TEST_F(MissionRun, BastionLineFoughtToAVictory)
{
    Fight("c4bastn_victory.play");
}

TEST_F(MissionRun, BastionLineFoughtToADefeat)
{
    Fight("c4bastn_defeat.play");
}

// The campaign is the player's to win, by fighting: each campaign mission is
// flown by three scripted players on a few seeds each, a new pilot a run
// launching it from the past missions' list. A player who stands idle and
// one who walks to every nav point without a shot lose it (the squad alone
// cannot win it); a plain fighter, who targets the nearest enemy, turns and
// aims at it with the mouse, fires and walks with his squad (no squad
// orders), wins it. `MT7_PLAYER_SEEDS` (comma-separated) names other seeds,
// to try more by hand; each run's result is printed.
class ScriptedPlayerRun : public MissionRun {
protected:
    // The campaign's last mission on the past missions' list.
    static constexpr int LAST_MISSION = 3;

    // What one run ended with: the transfer block's result (2 won, 0 lost),
    // the player's kills and shots, and the frames the mission lasted.
    struct Outcome {
        int seed = 0, result = -1, kills = -1, shots = -1, hits = -1;
        long frames = -1;
        // The mission's last word on its message line, and the debriefing;
        // every line of its message line, each on a line of its own.
        std::string said, debriefing, lines;
    };

    // Flies mission `index` (its world `world`) with the event file `events`
    // on each seed; the outcomes, or a fatal failure.
    std::vector<Outcome> Fly(int index, const char *world, const std::string &events, std::vector<int> seeds)
    {
        static const char *const PILOTS[] = {"Ada", "Bo",  "Cy",  "Di", "Ed",  "Flo",
                                             "Gus", "Hal", "Ivo", "Jo", "Kay", "Lu"};
        if (const char *chosen = getenv("MT7_PLAYER_SEEDS")) {
            seeds.clear();
            std::istringstream list(chosen);
            for (std::string seed; std::getline(list, seed, ',');)
                seeds.push_back(std::atoi(seed.c_str()));
        }
        std::vector<Outcome> outcomes;
        EXPECT_LE(seeds.size(), sizeof PILOTS / sizeof *PILOTS);
        for (size_t i = 0; i < seeds.size() && i < sizeof PILOTS / sizeof *PILOTS; ++i) {
            const Outcome o = Fly_Once(PILOTS[i], index, world, events, seeds[i]);
            if (HasFatalFailure())
                break;
            printf("%s on %s, seed %d: result %d, %d kills, %d shots, %d hits, %ld frames\n", events.c_str(), world,
                   o.seed, o.result, o.kills, o.shots, o.hits, o.frames);
            outcomes.push_back(o);
        }
        return outcomes;
    }

    // How a run ends, as its player is told: the result, and the start of
    // the mission's last message line and of the debriefing (none: not
    // looked at); and a line the message line showed before (none: not
    // looked at), the warning before the mission's time runs out.
    struct Told {
        int result;
        const char *said, *debriefing;
        const char *warned = nullptr;
    };

    // Every run ends as `told` says; the runs.
    std::vector<Outcome> Expect_Told(int index, const char *world, const std::string &events,
                                     const std::vector<int> &seeds, const Told &told)
    {
        const std::vector<Outcome> runs = Fly(index, world, events, seeds);
        for (const Outcome &o : runs) {
            EXPECT_EQ(o.result, told.result) << world << " on seed " << o.seed << " by " << events;
            if (told.said) {
                EXPECT_EQ(o.said.compare(0, std::strlen(told.said), told.said), 0)
                    << world << " on seed " << o.seed << " said last: " << o.said;
            }
            if (told.debriefing) {
                EXPECT_EQ(o.debriefing.compare(0, std::strlen(told.debriefing), told.debriefing), 0)
                    << world << " on seed " << o.seed << " debriefed: " << o.debriefing;
            }
            if (told.warned) {
                EXPECT_NE(o.lines.find(std::string("\n") + told.warned + "\n"), std::string::npos)
                    << world << " on seed " << o.seed << " never warned \"" << told.warned << "\"; it said:"
                    << o.lines;
            }
        }
        return runs;
    }

    // A player who must lose: every run lost.
    void Expect_Lost(int index, const char *world, const std::string &events, const std::vector<int> &seeds)
    {
        int lost = 0;
        const std::vector<Outcome> runs = Fly(index, world, events, seeds);
        for (const Outcome &o : runs) {
            EXPECT_EQ(o.result, 0) << world << " won on seed " << o.seed << " by " << events;
            lost += o.result == 0;
        }
        printf("%s on %s: lost %d of %zu\n", events.c_str(), world, lost, runs.size());
    }

    // The plain fighter: every run won; where `life` frames are given, a
    // lost run lasted at least that long with him alive.
    void Expect_Won(int index, const char *world, const std::string &events, const std::vector<int> &seeds,
                    long life = 0)
    {
        int won = 0;
        const std::vector<Outcome> runs = Fly(index, world, events, seeds);
        for (const Outcome &o : runs) {
            EXPECT_EQ(o.result, 2) << world << " lost on seed " << o.seed << " by " << events;
            if (o.result != 2)
                EXPECT_GE(o.frames, life) << world << ": the fighter fell early on seed " << o.seed;
            won += o.result == 2;
        }
        printf("%s on %s: won %d of %zu\n", events.c_str(), world, won, runs.size());
    }

private:
    Outcome Fly_Once(const char *pilot, int index, const char *world, const std::string &events, int seed)
    {
        Outcome o;
        o.seed = seed;
        // Each run in a home of its own, a first run's: what one run
        // saved (a campaign won, say) is no part of the next.
        home = dir.path() + "/home_" + pilot;
        mkdir(home.c_str(), 0700);
        mkdir((home + "/.vesk").c_str(), 0700);
        std::string text = Read_File(Play_Dir() + "/campaign_player.play");
        const std::pair<std::string, std::string> fields[] = {{"@PILOT@", pilot},
                                                              {"@INDEX@", std::to_string(index)},
                                                              {"@WORLD@", world},
                                                              {"@EVENTS@", events},
                                                              {"@SEED@", std::to_string(seed)}};
        for (const auto &field : fields)
            for (size_t at; (at = text.find(field.first)) != std::string::npos;)
                text.replace(at, field.first.size(), field.second);
        const std::string path = dir.path() + "/campaign_player.play";
        Write_Text(path, text);
        Fight(path);
        if (HasFatalFailure())
            return o;
        const std::string &log = Log();
        const std::string tally = "sim_main: the transfer block holds result ";
        const size_t at = log.find(tally);
        EXPECT_NE(at, std::string::npos);
        if (at != std::string::npos)
            EXPECT_EQ(sscanf(log.c_str() + at + tally.size(), "%d, %d kills, %d shots, %d hits", &o.result, &o.kills,
                             &o.shots, &o.hits),
                      4);
        const std::string ended = "sim_main: the mission ended after ";
        const size_t end = log.find(ended);
        if (end != std::string::npos)
            o.frames = std::atol(log.c_str() + end + ended.size());
        // The last mission won ends the campaign: its outro, not a
        // debriefing, follows.
        Fight(o.result == 2 && index == LAST_MISSION ? "campaign_player_outro.play"
                                                     : "campaign_player_debriefing.play");
        o.said = Last_Quoted(Log(), "script: the message line reads \"");
        o.debriefing = Last_Quoted(Log(), "shell: the debriefing reads \"");
        o.lines = "\n";
        const std::string mark = "script: the message line reads \"";
        for (size_t at = Log().find(mark); at != std::string::npos; at = Log().find(mark, at + 1)) {
            const size_t from = at + mark.size(), end = Log().find("\"\n", from);
            o.lines += Log().substr(from, end == std::string::npos ? std::string::npos : end - from) + "\n";
        }
        return o;
    }

    // The text between `mark` and the closing quote of its last line in
    // the log; empty when no line has it.
    static std::string Last_Quoted(const std::string &log, const std::string &mark)
    {
        const size_t at = log.rfind(mark);
        if (at == std::string::npos)
            return "";
        const size_t from = at + mark.size(), end = log.find("\"\n", from);
        return log.substr(from, end == std::string::npos ? std::string::npos : end - from);
    }
};

// Seeds of the runs: three for the idle player, two for each other. The
// plain fighter takes no cover and gives no orders, and loses a run now and
// then; his two seeds are ones on which he wins all four missions, so that
// a change that costs him a fight he won shows here.
const std::vector<int> IDLE_SEEDS = {3, 17, 29}, PLAYER_SEEDS = {2, 4};
// Ridge Patrol's fighter lives two minutes at least (frames of 50 ms).
constexpr long RIDGE_LIFE = 2400;

// Each campaign mission tells its player how he lost: an idle player is
// warned a minute before the time runs out, and sees what its end means on
// the message line and a failure in the debriefing that names no cause but
// the mission's. (A player destroyed: c1ridge_defeat.play and the missions'
// defeat runs.)
TEST_F(ScriptedPlayerRun, RidgePatrolIsLostByAPlayerWhoStandsIdle)
{
    Expect_Told(0, "c1ridge.wld", "idle.events", IDLE_SEEDS,
                {0, "The scout screen has slipped back over the ridge.", "The ridge patrol has failed.",
                 "One minute left before the scout screen slips back over the ridge."});
}

// A fighter who breaks the screen from where he starts and never comes down
// to nav point Alpha is told so: the mission waits its 45 seconds for him,
// ends in a partial success and says why.
TEST_F(ScriptedPlayerRun, RidgePatrolIsPartlyWonByAFighterWhoNeverComesToAlpha)
{
    Expect_Told(0, "c1ridge.wld", "c1ridge_stays.events", {PLAYER_SEEDS[0]},
                {1, "No report from nav point Alpha", "You broke the scout screen, but never came down"});
}

// A fighter who destroys the enemy from where he starts and never comes
// to the nav point is warned what is left, and told when the time runs
// out: a partial success, said on the message line and in the debriefing.
TEST_F(ScriptedPlayerRun, ConvoyInterceptIsPartlyWonByAFighterWhoNeverComesOntoTheRoad)
{
    Expect_Told(1, "c2convoy.wld", "c2convoy_stays.events", {PLAYER_SEEDS[0]},
                {1, "Nobody held the road at nav point Alpha", "The escort is down, but some haulers slipped away.",
                 "One minute left to lead your squad onto the road at nav point Alpha."});
}

TEST_F(ScriptedPlayerRun, RelayStationIsPartlyWonByAFighterWhoNeverTakesItsGround)
{
    Expect_Told(2, "c3relay.wld", "c3relay_stays.events", {PLAYER_SEEDS[0]},
                {1, "Nobody took the station's ground at nav point Alpha",
                 "The guards are down, but the station's call went out",
                 "One minute left to take the station's ground at nav point Alpha."});
}

// A fighter shot down early is told so, not that the time ran out, and the
// debriefing names no cause: the plain fighter on a seed where the
// convoy's escort brings him down (a seed of no measurement). (Relay
// Station and Bastion Line: their defeat runs.)
TEST_F(ScriptedPlayerRun, ConvoyInterceptIsLostByAFighterWhoIsShotDown)
{
    Expect_Told(1, "c2convoy.wld", "c2convoy_fight.events", {53},
                {0, "Your gear is down. The convoy intercept has failed.", "The convoy intercept has failed."});
}

TEST_F(ScriptedPlayerRun, ConvoyInterceptIsLostByAPlayerWhoStandsIdle)
{
    Expect_Told(1, "c2convoy.wld", "idle.events", IDLE_SEEDS,
                {0, "The convoy has reached the river crossing.", "The convoy intercept has failed.",
                 "One minute left before the convoy reaches the river crossing."});
}

TEST_F(ScriptedPlayerRun, RelayStationIsLostByAPlayerWhoStandsIdle)
{
    Expect_Told(2, "c3relay.wld", "idle.events", IDLE_SEEDS,
                {0, "The valley has answered the station's call.", "The relay station still stands.",
                 "One minute left before the valley answers the station's call."});
}

TEST_F(ScriptedPlayerRun, BastionLineIsLostByAPlayerWhoStandsIdle)
{
    Expect_Told(3, "c4bastn.wld", "idle.events", IDLE_SEEDS,
                {0, "The line's reserves have closed the breach.", "The line held.",
                 "One minute left before the line's reserves close the breach."});
}

TEST_F(ScriptedPlayerRun, RidgePatrolIsLostByAPlayerWhoOnlyWalks)
{
    Expect_Lost(0, "c1ridge.wld", "c1ridge_walk.events", PLAYER_SEEDS);
}

TEST_F(ScriptedPlayerRun, ConvoyInterceptIsLostByAPlayerWhoOnlyWalks)
{
    Expect_Lost(1, "c2convoy.wld", "c2convoy_walk.events", PLAYER_SEEDS);
}

TEST_F(ScriptedPlayerRun, RelayStationIsLostByAPlayerWhoOnlyWalks)
{
    Expect_Lost(2, "c3relay.wld", "c3relay_walk.events", PLAYER_SEEDS);
}

TEST_F(ScriptedPlayerRun, BastionLineIsLostByAPlayerWhoOnlyWalks)
{
    Expect_Lost(3, "c4bastn.wld", "c4bastn_walk.events", PLAYER_SEEDS);
}

TEST_F(ScriptedPlayerRun, RidgePatrolIsWonByAPlainFighter)
{
    Expect_Won(0, "c1ridge.wld", "c1ridge_fight.events", PLAYER_SEEDS, RIDGE_LIFE);
}

// The first mission is within a new player's aim: a fighter whose hand
// strays, so that about one of his rounds in three hits, wins it too, with
// the gear he is given.
TEST_F(ScriptedPlayerRun, RidgePatrolIsWonByAFighterWhoHitsOneInThree)
{
    const std::vector<Outcome> runs = Expect_Told(0, "c1ridge.wld", "c1ridge_unsteady.events", PLAYER_SEEDS,
                                                  {2, "The ridge is clear", "The ridge is clear."});
    int shots = 0, hits = 0;
    for (const Outcome &o : runs) {
        shots += o.shots;
        hits += o.hits;
    }
    printf("c1ridge_unsteady.events: %d hits of %d shots\n", hits, shots);
    EXPECT_GT(hits * 4, shots) << "the unsteady hand hits far less than one in three";
    EXPECT_LT(hits * 5, shots * 2) << "the unsteady hand hits far more than one in three";
}

TEST_F(ScriptedPlayerRun, ConvoyInterceptIsWonByAPlainFighter)
{
    Expect_Won(1, "c2convoy.wld", "c2convoy_fight.events", PLAYER_SEEDS);
}

TEST_F(ScriptedPlayerRun, RelayStationIsWonByAPlainFighter)
{
    Expect_Won(2, "c3relay.wld", "c3relay_fight.events", PLAYER_SEEDS);
}

TEST_F(ScriptedPlayerRun, BastionLineIsWonByAPlainFighter)
{
    Expect_Won(3, "c4bastn.wld", "c4bastn_fight.events", PLAYER_SEEDS);
}

// The first training mission, launched from the training screen (no pilot, no
// statistics in the debriefing).
TEST_F(MissionRun, BasicMovementWalkedToItsEnd)
{
    Fight("t1basics_victory.play");
}

TEST_F(MissionRun, BasicMovementFailedWhenTheTimeIsUp)
{
    Fight("t1basics_defeat.play");
}

// The second training mission: its targets stand and never fire back.
TEST_F(MissionRun, GunneryRangeShotToItsEnd)
{
    Fight("t2gunnry_victory.play");
}

TEST_F(MissionRun, GunneryRangeFailedWhenTheRangeCloses)
{
    Fight("t2gunnry_defeat.play");
}

// The mouse alone puts the sight on each target, off to either side or
// ahead, and holds it there while the trainee fires.
TEST_F(MissionRun, GunneryRangeWonWithTheMouseAlone)
{
    Fight("t2gunnry_mouse.play");
}

// The historical missions, launched from the single-player menu's
// historical list (no pilot, no statistics in the debriefing).
TEST_F(MissionRun, AshfieldLineFoughtToAVictory)
{
    Fight("ashfield_victory.play");
}

TEST_F(MissionRun, KarstFordFoughtToAVictory)
{
    Fight("karst_victory.play");
}

TEST_F(MissionRun, KarstFordFailedWhenTheReliefArrives)
{
    Fight("karst_defeat.play");
}

// A skirmish of instant action, on the first terrain with the first game's
// pilots on both sides, ended by the game's own rule: no enemy left with a
// life, or the player down.
TEST_F(MissionRun, InstantActionFoughtToAVictory)
{
    Fight("instant_victory.play");
}

TEST_F(MissionRun, InstantActionFoughtToADefeat)
{
    Fight("instant_defeat.play");
}

// A skirmish has an end of its own: with the player standing idle the other
// side attacks, and the game's rule ends the skirmish within the run's
// frames.
TEST_F(MissionRun, InstantActionEndsWhileThePlayerStandsIdle)
{
    Fight("instant_idle.play");
    if (HasFatalFailure())
        return;
    const std::string ended = "sim_main: the mission ended after ";
    const size_t at = Log().find(ended);
    ASSERT_NE(at, std::string::npos);
    const long frames = std::atol(Log().c_str() + at + ended.size());
    printf("the idle skirmish ended after %ld frames\n", frames);
    EXPECT_LT(frames, MISSION_FRAMES) << "the skirmish only stopped at the run's frame limit";
}

// The first historical mission lost (its victory is above).
TEST_F(MissionRun, AshfieldLineLostWhenTheCeaseFireIsSigned)
{
    Fight("ashfield_defeat.play");
}

// A picture of the mission that cannot come any more fails as soon as the
// mission has ended, not at the mission's guard: the report names the step
// and the mission and holds the log's last lines, and the picture kept is
// the last one the step looked at, of the mission's world.
TEST_F(MissionRun, AMissionsPictureThatNeverShowsFailsOnceTheMissionHasEnded)
{
    shotDir = dir.path();
    const uint32_t begun = GetTickCount();
    const std::string failed = Try_Play("shot_never.play");
    const uint32_t took = GetTickCount() - begun;
    EXPECT_NE(failed.find("shot_never.play:15: shot effects"), std::string::npos) << failed;
    EXPECT_NE(failed.find("the mission ended before the screen showed it"), std::string::npos) << failed;
    EXPECT_NE(failed.find("the last mission: world \"t1basics.wld\""), std::string::npos) << failed;
    EXPECT_NE(failed.find("--- the log's last lines ---"), std::string::npos) << failed;
    EXPECT_NE(failed.find("host: sim_main returned"), std::string::npos) << failed;
    // The mission's 40 frames and the front end's start, on a loaded
    // machine; the guard is ten minutes.
    EXPECT_LT(took, MISSION_MS / 5) << failed;
    const std::string kept = Read_File(dir.path() + "/shot_never.play-failed.ppm");
    const std::string header = "P6\n640 480\n255\n";
    ASSERT_EQ(kept.size(), header.size() + 640u * 480u * 3u);
    ASSERT_EQ(kept.compare(0, header.size(), header), 0);
    Picture p;
    p.width = SCREEN_W;
    p.height = SCREEN_H;
    for (size_t at = header.size(); at + 2 < kept.size(); at += 3)
        p.Add({static_cast<unsigned char>(kept[at]), static_cast<unsigned char>(kept[at + 1]),
               static_cast<unsigned char>(kept[at + 2])});
    std::string why;
    EXPECT_TRUE(World(p, why)) << "the kept picture is not of the mission: " << why;
}

// One of our network arenas, fought by two players on our server, each in a
// game of his own on a display of his own: Ada hosts a game of one of the
// arena's types and wins it by that game's rule, Bo joins it and loses.
// Their scripts are network_host.play and network_guest.play with the game
// filled in.
struct Arena_Game {
    const char *type;     // its row of the lobby's game types
    const char *rules;    // the game editor's steps that set its limits
    const char *mode;     // the simulation's game mode
    const char *world;
    const char *players;  // the launch window's list of players
    // The statistics' table, and its columns that both machines show
    // alike: kills and deaths. (The loser's copy of the winner's rounds and
    // hits can be one of her earlier reports, so her accuracy is read from
    // her own game.)
    const char *table;
    const char *columns;
    const char *adaEvents, *boEvents;
    // The launch window's steps that choose the gear both fly (none: the
    // light gear the profiles hold), and its chassis, as the hand-over to
    // the simulation names it on both machines.
    const char *gear = "";
    const char *chassis = "Hornet";
    // Lines both logs hold, one a line: the console's words of the rule
    // that ended the game.
    const char *said = nullptr;
};

class NetworkArena : public PlayThrough {
protected:
    // The script with the game filled in, written beside the players' homes.
    std::string Filled(const char *name, const Arena_Game &game)
    {
        std::string text = Read_File(Play_Dir() + "/" + name);
        const std::pair<const char *, const char *> fields[] = {
            {"@TYPE@", game.type},         {"@RULES@", game.rules},     {"@MODE@", game.mode},
            {"@WORLD@", game.world},       {"@PLAYERS@", game.players}, {"@TABLE@", game.table},
            {"@COLUMNS@", game.columns},   {"@EVENTS@", game.adaEvents}, {"@GUEST_EVENTS@", game.boEvents},
            {"@GEAR@", game.gear}};
        for (const auto &field : fields)
            for (size_t at; (at = text.find(field.first)) != std::string::npos;)
                text.replace(at, std::strlen(field.first), field.second);
        const std::string path = dir.path() + "/" + name;
        Write_Text(path, text);
        return path;
    }
    // Plays the game; then each player's figures, as his game handed them
    // to the lobby's statistics, are her kill and her hits among her rounds
    // and none of his, and no line of either log is an error.
    void Fight(const Arena_Game &game)
    {
        const std::string host = Filled("network_host.play", game), guest = Filled("network_guest.play", game);
        Play_Pair(dir, host.c_str(), guest.c_str(), [](const std::string &ada, const std::string &bo) {
            Save_Profile(ada, "Ada");
            Save_Profile(bo, "Bo");
        });
        if (HasFailure())
            return;
        // Both lobby boards show the same game: each player's rounds, hits
        // and time as the other's board has them too.
        std::string rounds[2];
        for (int i = 0; i < 2; ++i) {
            const std::string log = Read_File(dir.path() + "/" + (i == 0 ? "ada" : "bo") + "/.vesk/mt7/mt7.log");
            const std::string mark = "lobby: rounds: ";
            const size_t at = log.rfind(mark);
            ASSERT_NE(at, std::string::npos) << i;
            rounds[i] = log.substr(at + mark.size(), log.find('\n', at) - at - mark.size());
        }
        EXPECT_EQ(rounds[0], rounds[1]) << "ada's board, then bo's";
        for (const char *who : {"ada", "bo"}) {
            const std::string log = Read_File(dir.path() + "/" + who + "/.vesk/mt7/mt7.log");
            const std::string tally = "sim_main: the transfer block holds result ";
            const size_t at = log.find(tally);
            ASSERT_NE(at, std::string::npos) << who;
            int result = -1, kills = -1, shots = -1, hits = -1;
            ASSERT_EQ(sscanf(log.c_str() + at + tally.size(), "%d, %d kills, %d shots, %d hits", &result, &kills,
                             &shots, &hits),
                      4)
                << who;
            printf("%s on %s: result %d, %d kills, %d shots, %d hits\n", who, game.world, result, kills, shots, hits);
            if (std::strcmp(who, "ada") == 0) {
                EXPECT_EQ(kills, 1);
                EXPECT_GT(hits, 0);
                EXPECT_GE(shots, hits);
            } else {
                EXPECT_EQ(kills, 0);
            }
            EXPECT_NE(log.find(std::string("lobby: hand-over: game mode ") + game.mode + ", world \"" + game.world +
                               "\""),
                      std::string::npos)
                << who;
            EXPECT_NE(log.find(std::string("gear \"") + game.chassis + "\" "), std::string::npos) << who;
            Expect_No_Errors(log, who);
            std::istringstream lines(game.said ? game.said : "");
            for (std::string line; std::getline(lines, line);)
                EXPECT_NE(log.find(line + "\n"), std::string::npos) << who << " never logged \"" << line << "\"";
        }
    }
};

// When one player's script fails, the other's run is ended at once rather
// than left to wait out its step's deadline for a peer that no longer
// plays; the failure is the first player's, and the other's output is kept
// beside it.
TEST_F(NetworkArena, APairRunEndsTheOtherPlayerOnceOneHasFailed)
{
    const std::string ada = dir.file("ada_fails.play"), bo = dir.file("bo_waits.play");
    Write_Text(ada, "no such step here\n");
    Write_Text(bo, "wait log a line no game writes\n");
    const uint32_t begun = GetTickCount();
    testing::internal::CaptureStdout();
    EXPECT_NONFATAL_FAILURE(Play_Pair(dir, ada.c_str(), bo.c_str(), [](const std::string &, const std::string &) {}),
                            "ada_fails.play ended with 1");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_LT(GetTickCount() - begun, 60000u);
    EXPECT_NE(out.find("bo_waits.play was ended when another player's script had failed"), std::string::npos)
        << out;
}

// The arena's duel, won at its first kill: the two start across the yard
// facing each other, and Ada fires at Bo until he dies. (The condition
// before it in the editor's list, the first hit, ends the duel at Bo's first
// heavy hit with no kill, before or after the kill as the machines' load
// has it.)
TEST_F(NetworkArena, TheArenasDuelIsWonAtTheFirstKill)
{
    Fight({"0",
           "click gameeditwindow.conditionsdropdown\npick gameeditwindow.conditionsdropdown.window.listbox 2",
           "6", "arena.ann", "playerslistbox", "playerstatsteamlistbox", "2 3", "lobby_match_ada.events",
           "bo_stands.events"});
}

// The Orbital Yard's deathmatch to one kill, in zero-G: only gear with
// zero-G movement may launch there, so both take the Osprey, the sixth
// chassis of the launch window's list, which shows five rows: its scroll
// bar brings the sixth into view. Ada moves clear of the yard's hub and
// fires at Bo until he dies.
TEST_F(NetworkArena, TheOrbitalYardsDeathmatchIsWonAtTheFirstKillInZeroG)
{
    Fight({"1",
           "click gameeditwindow.mapdropdown\npick gameeditwindow.mapdropdown.window.listbox 1\n"
           "click gameeditwindow.killrangerbutton\nclick gameeditwindow.timerangerbutton",
           "1", "orbit.ann", "playerslistbox", "playerstatslistbox", "1 2", "orbit_ada.events",
           "bo_stands.events",
           "click launchcreatewindow.chassisdropdown\nscroll launchcreatewindow.chassisdropdown.window.listbox 1\n"
           "pick launchcreatewindow.chassisdropdown.window.listbox 4",
           "Osprey"});
}

// The Crater Works' team battle with one life a player. The two sides
// start at the crater's rims facing each other, each below its building;
// Ada takes the nearest enemy and fires until none is left: Bo, who may not
// come back, and the building behind him (her rounds past him may bring it
// down first). His side has neither a building nor a living player, and
// that rule ends the game on both machines.
TEST_F(NetworkArena, TheCraterWorksIsWonWhenTheOtherSideHasNoBuildingAndNoPlayerLeft)
{
    Fight({"3", "click gameeditwindow.livesrangerbutton", "5", "crater.ann", "teamplayerslistbox",
           "playerstatsteamlistbox", "2 3", "lobby_match_ada.events", "bo_stands.events", "", "Hornet",
           "network: Side 2 has lost its last building.\nnetwork: Side 1 has won the game.\n"});
}

}  // namespace
