// Every mission of our data fought to its ends by scripted players, through
// the real program from a new pilot to the debriefing: each run's event file
// (a fixed seed and frame step) plays until the mission's own script ends it,
// and the run checks the script's outcome, the transfer block's result, the
// screen at one moment of the fight and the debriefing's text, kills and
// accuracy. The first campaign mission's runs are in tests/play.
#include "tests/play/play_driver.h"

namespace {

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
        const std::string log = Log();
        size_t start = 0;
        for (size_t end; (end = log.find('\n', start)) != std::string::npos; start = end + 1) {
            const std::string line = log.substr(start, end - start);
            EXPECT_NE(line.compare(0, 7, "error: "), 0) << script << ": " << line;
        }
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

// The first historical mission lost (its victory is above).
TEST_F(MissionRun, AshfieldLineLostWhenTheCeaseFireIsSigned)
{
    Fight("ashfield_defeat.play");
}

}  // namespace
