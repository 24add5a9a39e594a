// Missions decided in their last seconds, with the scripts the build
// assembled: a win a moment before the mission's clock runs out stays a
// win through the end's delay, and the clock that runs out a moment after
// an end cannot overturn it. Each world is run headless on frames of 50 ms;
// the last target is destroyed a second before the clock, and the outcome is read once the clock
// has run out and the end's delay is over. On the way the message line
// tells what is left: the targets standing and the time before the close;
// every mission with a time limit warns of it there, and its briefing names
// it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "aisystem/brain/brain.h"
#include "cockpit/console.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/world/world.h"
#include "render/object.h"
#include "tests/gameobjs/world/data_world_fixture.h"
#include "tests/support/temp_dir.h"

namespace last_seconds_test {

namespace {

constexpr int FRAMES_PER_SECOND = 20;
// What the script's look twice a second, the end's two-second delay and its
// fade take, with room.
constexpr int SETTLE_SECONDS = 6;

// A line the message line shows `at` seconds into the mission.
struct Said_Line {
    double at;
    const char *words;
};

struct Last_Seconds_Case {
    const char *world;
    std::vector<const char *> early;   // destroyed at the start
    const char *last;                  // destroyed a second before the clock
    int clockSeconds;                  // the script's time limit
    GAME_RESULT result;
    std::vector<Said_Line> said;       // on the way, in order
};

const Last_Seconds_Case CASES[] = {
    // The Gunnery Range's last target down at 119 s of its 120; the line
    // says one target is left, then warns a minute and twenty seconds
    // before the range closes.
    {"t2gunnry.wld",
     {"Enemy1", "Enemy2"},
     "Enemy3",
     120,
     GAME_RESULT_SUCCESS,
     {{1, "One target left on the range."},
      {61, "One minute left before the range closes."},
      {101, "Twenty seconds left before the range closes."}}},
    // Karst Ford's tollhouse down a second before the relief column comes.
    {"karst.ann", {"Defender1"}, "Tollhouse", 90, GAME_RESULT_SUCCESS, {}},
};

// A world of the data tree run headless on fixed frames.
class Headless_World : public Data_World_Test {
protected:
    void Start(const char *name)
    {
        ASSERT_TRUE(Open(name));
        ASSERT_EQ(world->Load_Scene(), 1);
        Fixed_Frame_Time();
    }
    void TearDown() override
    {
        Data_World_Test::TearDown();
        OutsideView = OldOutSideView = false;
    }
    // Frames on, the end's countdown too: the script still runs under it.
    void Seconds(double seconds)
    {
        const int frames = static_cast<int>(seconds * FRAMES_PER_SECOND);
        for (int i = 0; i < frames; ++i, ++elapsed)
            ASSERT_EQ(world->Game_Main_Loop(), 1);
    }
    static Entity_Class *Named(const char *name)
    {
        char text[16];
        snprintf(text, sizeof text, "%s", name);
        return Find_Named_Unit(text);
    }
    // The message line's last line starts with `words`.
    static void Expect_Said(const char *words)
    {
        ASSERT_NE(Global_Console, nullptr);
        const std::string said = Global_Console->GetNotifyText();
        EXPECT_EQ(said.compare(0, strlen(words), words), 0) << "the message line reads: " << said;
    }
    int elapsed = 0;   // frames since the script started
};

class Last_Seconds : public Headless_World, public ::testing::WithParamInterface<Last_Seconds_Case> {
protected:
    void SetUp() override
    {
        Headless_World::SetUp();
        Start(GetParam().world);
    }
};

// A mission with a time limit, as the player meets it: the briefing (its
// record under the sources' data folder) names the limit, and the message
// line warns a minute and twenty seconds before the time runs out.
struct Time_Warning_Case {
    const char *world;
    const char *record;
    const char *limitWords;   // how the briefing names the limit
    int clockSeconds;
    const char *minute, *seconds;
};

const Time_Warning_Case WARNED[] = {
    {"t1basics.wld", "data/missions/t1basics.msn", "the course closes a minute and a half after you start", 90,
     "One minute left to walk the course.", "Twenty seconds left to walk the course."},
    {"ashfield.ann", "data/historical/ashfield.msn", "a minute and a half after you arrive", 90,
     "One minute left before the cease-fire is signed.", "Twenty seconds left before the cease-fire is signed."},
    {"karst.ann", "data/historical/karst.msn", "The relief column arrives a minute and a half after you do", 90,
     "One minute left before the relief column arrives.", "Twenty seconds left before the relief column arrives."},
};

class Time_Warning : public Headless_World, public ::testing::WithParamInterface<Time_Warning_Case> {
protected:
    void SetUp() override
    {
        Headless_World::SetUp();
        Start(GetParam().world);
    }
    void Until(double seconds) { Seconds(seconds - static_cast<double>(elapsed) / FRAMES_PER_SECOND); }
    static void Expect_No_Warning()
    {
        const std::string said = Global_Console->GetNotifyText();
        EXPECT_EQ(said.find(" left "), std::string::npos) << "warned early: " << said;
    }
};

class Gunnery_Range : public Headless_World {
protected:
    void SetUp() override
    {
        Headless_World::SetUp();
        Start("t2gunnry.wld");
    }
};

}   // namespace

TEST_P(Last_Seconds, TheDecisionAMomentBeforeTheClockStands)
{
    const Last_Seconds_Case &c = GetParam();
    // The player stands out the clock unharmed: only the deciding act and
    // the clock may end the mission.
    *world->GetUserEntity()->GetGameFlags() |= OBJ_FLAG_NO_DAMAGE;
    for (const char *name : c.early) {
        Entity_Class *unit = Named(name);
        ASSERT_NE(unit, nullptr) << name;
        unit->InstantDeath();
    }
    for (const Said_Line &line : c.said) {
        Seconds(line.at - static_cast<double>(elapsed) / FRAMES_PER_SECOND);
        ASSERT_FALSE(HasFatalFailure());
        Expect_Said(line.words);
    }
    Seconds(c.clockSeconds - 1 - static_cast<double>(elapsed) / FRAMES_PER_SECOND);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(world->IsEnding()) << "decided before its last second";
    Entity_Class *unit = Named(c.last);
    ASSERT_NE(unit, nullptr) << c.last;
    unit->InstantDeath();
    Seconds(1 + SETTLE_SECONDS);
    ASSERT_TRUE(world->IsEnding());
    EXPECT_EQ(world->GetResult(), c.result) << c.world << ": the clock overturned the decision";
}

INSTANTIATE_TEST_SUITE_P(Missions, Last_Seconds, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<Last_Seconds_Case> &info) {
                             std::string name = info.param.world;
                             return name.substr(0, name.find('.'));
                         });

TEST_P(Time_Warning, TheBriefingNamesTheLimitAndTheMessageLineWarnsBeforeItRunsOut)
{
    const Time_Warning_Case &c = GetParam();
    const std::string record = Read_File(std::string(MT7_SOURCE_DIR) + "/" + c.record);
    const std::string brief = record.substr(0, record.find("dbrf_success"));
    EXPECT_NE(brief.find(c.limitWords), std::string::npos) << brief;
    // The player stands out the clock unharmed: only the clock ends it.
    *world->GetUserEntity()->GetGameFlags() |= OBJ_FLAG_NO_DAMAGE;
    ASSERT_NE(Global_Console, nullptr);
    Until(c.clockSeconds - 60 - 0.5);
    ASSERT_FALSE(HasFatalFailure());
    Expect_No_Warning();
    Until(c.clockSeconds - 60 + 0.5);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(Global_Console->NotifyShown());
    Expect_Said(c.minute);
    Until(c.clockSeconds - 20 - 0.5);
    ASSERT_FALSE(HasFatalFailure());
    Expect_Said(c.minute);
    Until(c.clockSeconds - 20 + 0.5);
    ASSERT_FALSE(HasFatalFailure());
    Expect_Said(c.seconds);
    Until(c.clockSeconds - 0.5);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(world->IsEnding()) << "the time ran out early";
    Until(c.clockSeconds + 1);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(world->IsEnding()) << "the time ran out and the mission went on";
}

INSTANTIATE_TEST_SUITE_P(Missions, Time_Warning, ::testing::ValuesIn(WARNED),
                         [](const ::testing::TestParamInfo<Time_Warning_Case> &info) {
                             std::string name = info.param.world;
                             return name.substr(0, name.find('.'));
                         });

// Each target that falls on the range is told on the message line with
// the number still standing; nothing is said while all three stand.
TEST_F(Gunnery_Range, TheMessageLineSaysHowManyTargetsAreLeft)
{
    *world->GetUserEntity()->GetGameFlags() |= OBJ_FLAG_NO_DAMAGE;
    Seconds(1);
    ASSERT_NE(Global_Console, nullptr);
    EXPECT_EQ(std::string(Global_Console->GetNotifyText()).find(" left "), std::string::npos)
        << "said before a target fell: " << Global_Console->GetNotifyText();
    const struct {
        const char *target;
        const char *words;
    } FALLS[] = {{"Enemy2", "Two targets left on the range."}, {"Enemy1", "One target left on the range."}};
    for (const auto &fall : FALLS) {
        Entity_Class *unit = Named(fall.target);
        ASSERT_NE(unit, nullptr) << fall.target;
        unit->InstantDeath();
        Seconds(1);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_FALSE(world->IsEnding()) << "with a target still standing";
        Expect_Said(fall.words);
    }
}

}   // namespace last_seconds_test
