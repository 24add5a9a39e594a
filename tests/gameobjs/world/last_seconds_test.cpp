// Missions decided in their last seconds, with the scripts the build
// assembled: a win a moment before the mission's clock runs out stays a
// win through the end's delay, and the clock that runs out a moment after
// an end cannot overturn it. Each world is run headless on frames of 50 ms;
// the last target is destroyed a second before the clock, and the outcome is read once the clock
// has run out and the end's delay is over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aisystem/brain/brain.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/world/world.h"
#include "render/object.h"
#include "tests/gameobjs/world/data_world_fixture.h"

namespace last_seconds_test {

namespace {

constexpr int FRAMES_PER_SECOND = 20;
// What the script's look twice a second, the end's two-second delay and its
// fade take, with room.
constexpr int SETTLE_SECONDS = 6;

struct Last_Seconds_Case {
    const char *world;
    std::vector<const char *> early;   // destroyed at the start
    const char *last;                  // destroyed a second before the clock
    int clockSeconds;                  // the script's time limit
    GAME_RESULT result;
};

const Last_Seconds_Case CASES[] = {
    // The Gunnery Range's last target down at 119 s of its 120.
    {"t2gunnry.wld", {"Enemy1", "Enemy2"}, "Enemy3", 120, GAME_RESULT_SUCCESS},
    // Karst Ford's tollhouse down a second before the relief column comes.
    {"karst.ann", {"Defender1"}, "Tollhouse", 90, GAME_RESULT_SUCCESS},
};

class Last_Seconds : public Data_World_Test, public ::testing::WithParamInterface<Last_Seconds_Case> {
protected:
    void SetUp() override
    {
        Data_World_Test::SetUp();
        ASSERT_TRUE(Open(GetParam().world));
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
    int elapsed = 0;   // frames since the script started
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

}   // namespace last_seconds_test
