// The later campaign missions' worlds as the data tree holds them, with the
// scripts the build assembled, ended each way they can end: the player down,
// the time run out with the enemy standing, the enemy destroyed and nobody at
// nav point Alpha when it runs out (a partial success where the mission has
// one), and won. Each end is told where the player reads it: the message
// line, which stays up until the mission ends, and the objectives; the
// message line warns a minute and twenty seconds before the time runs out,
// and the briefing names the time the mission gives. (The first mission's
// ends: first_mission_test.cpp.)
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "aisystem/brain/brain.h"
#include "aisystem/script/script.h"
#include "aisystem/script/stdmt7.h"
#include "cockpit/console.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/world/world.h"
#include "host/data_transfer.h"
#include "tests/gameobjs/world/data_world_fixture.h"
#include "tests/gameobjs/world/mission_end_line.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_folders.h"

namespace campaign_ends_test {

namespace {

struct Mission {
    const char *world, *record;   // its world and its mission record (data/missions)
    std::vector<const char *> enemies;
    double alphaX, alphaZ;        // nav point Alpha's centre
    // The message line: each step, each warning (the enemy standing, then
    // destroyed) and each end.
    const char *nav, *destroyed, *minute[2], *seconds[2], *down, *timeUp, *partly, *won;
    // The result when the enemy is destroyed and nobody came to Alpha in time.
    int destroyedResult;
};

const Mission MISSIONS[] = {
    {"c2convoy.wld", "c2convoy.msn", {"Enemy1", "Enemy2"}, 1345, 1300,
     "Nav point Alpha reached. Now destroy the convoy's escort.",
     "The escort is destroyed. Now lead your squad onto the road at nav point Alpha.",
     {"One minute left before the convoy reaches the river crossing.",
      "One minute left to lead your squad onto the road at nav point Alpha."},
     {"Twenty seconds left before the convoy reaches the river crossing.",
      "Twenty seconds left to lead your squad onto the road at nav point Alpha."},
     "Your gear is down. The convoy intercept has failed.",
     "The convoy has reached the river crossing. The convoy intercept has failed.",
     "Nobody held the road at nav point Alpha: some of the haulers slipped away.",
     "The escort is destroyed and the road is held. Mission accomplished.", GAME_RESULT_PARTIAL_SUCCESS},
    {"c3relay.wld", "c3relay.msn", {"Enemy1", "Enemy2"}, 1240, 1230,
     "Nav point Alpha reached. Now knock out the relay station's guards.",
     "The guards are destroyed. Now take the station's ground at nav point Alpha.",
     {"One minute left before the valley answers the station's call.",
      "One minute left to take the station's ground at nav point Alpha."},
     {"Twenty seconds left before the valley answers the station's call.",
      "Twenty seconds left to take the station's ground at nav point Alpha."},
     "Your gear is down. The attack on the relay station has failed.",
     "The valley has answered the station's call. The attack on the relay station has failed.",
     "Nobody took the station's ground at nav point Alpha: its call has gone out.",
     "The guards are destroyed and the station's ground is ours. Mission accomplished.",
     GAME_RESULT_PARTIAL_SUCCESS},
    // The breach is made only by a gear in it: with the defenders destroyed
    // and nobody there, the line's reserves close it all the same.
    {"c4bastn.wld", "c4bastn.msn", {"Enemy1", "Enemy2", "Enemy3", "Enemy4"}, 1400, 905,
     "Nav point Alpha reached. Now destroy the line's four defenders.",
     "The defenders are destroyed. Now lead your squad through the breach at nav point Alpha.",
     {"One minute left before the line's reserves close the breach.",
      "One minute left to lead your squad through the breach at nav point Alpha."},
     {"Twenty seconds left before the line's reserves close the breach.",
      "Twenty seconds left to lead your squad through the breach at nav point Alpha."},
     "Your gear is down. The attack on the line has failed.",
     "The line's reserves have closed the breach. The attack on the line has failed.", nullptr,
     "The defenders are destroyed and the breach is held. Mission accomplished.", GAME_RESULT_FAILED},
};

// A failure names the mission by its world.
void PrintTo(const Mission &mission, std::ostream *out) { *out << mission.world; }

// Frames of 50 ms; the script looks twice a second, and its timers fire
// within a frame of their time.
constexpr double STEP = 0.05;
constexpr int PER_SECOND = 20;
const int END_FRAMES = 40;
// Objective states as the console shows them.
constexpr int OPEN = 1, COMPLETE = 2, FAILED = 3;

class Campaign_End : public Data_World_Test, public ::testing::WithParamInterface<Mission> {
protected:
    void SetUp() override
    {
        Data_World_Test::SetUp();
        ASSERT_TRUE(Open(GetParam().world));
        ASSERT_EQ(world->Load_Scene(), 1);
        Fixed_Frame_Time();
        ASSERT_NE(Global_AI_Manager, nullptr);
        Script_Class *script = Global_AI_Manager->worldScript;
        ASSERT_NE(script, nullptr) << "the world names its script";
        ASSERT_TRUE(script->IsLinked());
        Frames(3);
        ASSERT_FALSE(script->IsBroken());
        ASSERT_NE(Global_Console, nullptr);
        EXPECT_EQ(Global_Console->GetUserObjectiveStatus(0), OPEN);
        EXPECT_EQ(Global_Console->GetUserObjectiveStatus(1), OPEN);
    }
    void TearDown() override
    {
        Data_World_Test::TearDown();
        // The player's death turns the view outside; the next test starts
        // in the cockpit.
        OutsideView = OldOutSideView = false;
    }
    // `n` frames, fewer when the mission ends first.
    void Frames(int n)
    {
        for (int i = 0; i < n && !world->IsEnding(); ++i, ++elapsed)
            ASSERT_EQ(world->Game_Main_Loop(), 1);
    }
    // Frames until the mission has run `seconds` since its start.
    void Until(double seconds) { Frames(static_cast<int>(seconds * PER_SECOND) - elapsed); }
    void Destroy_The_Enemy()
    {
        for (const char *name : GetParam().enemies) {
            Entity_Class *unit = Find_Named_Unit(name);
            ASSERT_NE(unit, nullptr) << name;
            unit->InstantDeath();
        }
    }
    void Come_To_Alpha()
    {
        Entity_Class *player = world->GetUserEntity();
        Matrix_3D_Class at = *player->Get_Transform();
        at.p[0] = GetParam().alphaX;
        at.p[2] = GetParam().alphaZ + 2.0;
        player->Set_Transform(at);
    }
    static void Expect_Said(const char *words)
    {
        const std::string said = Global_Console->GetNotifyText();
        EXPECT_TRUE(Global_Console->NotifyShown()) << "nothing on the message line; last: " << said;
        EXPECT_EQ(said, words);
    }
    // The mission ended with `result`, the objectives as given, and its
    // line, held until the end.
    void Expect_Ended(int result, int enemyObjective, int alphaObjective, const char *said)
    {
        ASSERT_TRUE(world->IsEnding());
        EXPECT_EQ(world->GetResult(), result);
        EXPECT_EQ(Global_Console->GetUserObjectiveStatus(0), enemyObjective) << "the enemy's objective";
        EXPECT_EQ(Global_Console->GetUserObjectiveStatus(1), alphaObjective) << "nav point Alpha's objective";
        Expect_Said(said);
        Expect_The_Last_Line_Held_To_The_End(world, STEP, said);
    }
    // The time runs out at three minutes, and the message line warns at two
    // minutes and at two minutes forty seconds (`warning`: which words).
    void Run_Out_The_Time(int warning)
    {
        Until(119.5);
        EXPECT_EQ(std::string(Global_Console->GetNotifyText()).find(" left "), std::string::npos)
            << "warned early: " << Global_Console->GetNotifyText();
        Until(120.5);
        Expect_Said(GetParam().minute[warning]);
        Until(160.5);
        Expect_Said(GetParam().seconds[warning]);
        Until(179.5);
        ASSERT_FALSE(world->IsEnding()) << "the time ran out early";
        Until(180.5);
    }

    int elapsed = 0;   // frames run
};

}   // namespace

// Shot down, the player has lost the mission: the line says so, not that the
// time ran out, and every objective not met has failed.
TEST_P(Campaign_End, APlayerDownLosesTheMissionAndIsToldSo)
{
    world->GetUserEntity()->InstantDeath();
    Frames(END_FRAMES);
    Expect_Ended(GAME_RESULT_FAILED, FAILED, FAILED, GetParam().down);
}

// The enemy destroyed is marked and the line says what is next; the player
// down after it has still lost, and only nav point Alpha has failed.
TEST_P(Campaign_End, APlayerDownAfterTheEnemyFellStillLosesTheMission)
{
    Destroy_The_Enemy();
    Frames(END_FRAMES);
    EXPECT_FALSE(world->IsEnding()) << "nobody has come to nav point Alpha";
    EXPECT_EQ(Global_Console->GetUserObjectiveStatus(0), COMPLETE);
    Expect_Said(GetParam().destroyed);
    world->GetUserEntity()->InstantDeath();
    Frames(END_FRAMES);
    Expect_Ended(GAME_RESULT_FAILED, COMPLETE, FAILED, GetParam().down);
}

// The briefing names the three minutes the mission gives; the line warns
// before they run out, and then tells what their end means.
TEST_P(Campaign_End, TheTimeRunsOutWithTheEnemyStanding)
{
    const std::string record = Read_File(std::string(MT7_MISSION_SOURCES) + "/" + GetParam().record);
    const std::string brief = record.substr(0, record.find("dbrf_success"));
    EXPECT_NE(brief.find("three minutes after you arrive"), std::string::npos) << brief;
    Run_Out_The_Time(0);
    Expect_Ended(GAME_RESULT_FAILED, FAILED, FAILED, GetParam().timeUp);
}

// The enemy destroyed early and nobody at nav point Alpha: the warnings name
// what is left, and when the time runs out the mission is won in part, where
// it can be.
TEST_P(Campaign_End, TheEnemyDestroyedAndNobodyAtAlphaWhenTheTimeRunsOut)
{
    Destroy_The_Enemy();
    Frames(END_FRAMES);
    Expect_Said(GetParam().destroyed);
    Run_Out_The_Time(1);
    const bool partly = GetParam().destroyedResult == GAME_RESULT_PARTIAL_SUCCESS;
    Expect_Ended(GetParam().destroyedResult, COMPLETE, FAILED, partly ? GetParam().partly : GetParam().timeUp);
}

// Nav point Alpha reached first is marked and the line names the enemy as
// what is left; the enemy destroyed then wins the mission, told last.
TEST_P(Campaign_End, AlphaReachedAndTheEnemyDestroyedWinTheMission)
{
    Come_To_Alpha();
    Frames(END_FRAMES);
    EXPECT_FALSE(world->IsEnding());
    EXPECT_EQ(Global_Console->GetUserObjectiveStatus(1), COMPLETE);
    Expect_Said(GetParam().nav);
    Destroy_The_Enemy();
    Frames(END_FRAMES);
    Expect_Ended(GAME_RESULT_SUCCESS, COMPLETE, COMPLETE, GetParam().won);
}

INSTANTIATE_TEST_SUITE_P(LaterMissions, Campaign_End, ::testing::ValuesIn(MISSIONS),
                         [](const ::testing::TestParamInfo<Mission> &info) {
                             std::string name = info.param.world;
                             return name.substr(0, name.find('.'));
                         });

}   // namespace campaign_ends_test
