// A player flies missions one after another in one process, and so do the
// shards of the drawing tests: a mission flown after another must play as
// if it were the first. The range of our data is flown with its units
// asleep on a fixed step and seed, and every unit's parts are written down
// at a few clock readings; a second flight of the same mission, after a
// mission of another world, must write the same, bit for bit.
#include <string>
#include <vector>

#include "gameobjs/world/world.h"
#include "tests/gameobjs/world/sim_flight.h"
#include "tests/gameobjs/world/unit_dump.h"
#include "util/random.h"
#include "util/timers.h"

namespace mission_after_mission_gl_test {

using namespace sim_flight;

namespace {

// Readings at which the units are written down: soon after the load, and
// once the gears have landed and stand.
const std::vector<int> DUMP_AT = {4, 40};
constexpr int FRAMES = 50;

std::vector<std::string> Dumps;

DWORD Dumping_Clock()
{
    // No picture is read: no frame is drawn.
    const DWORD now = Unseen_Clock();
    if (World && Global_Entity_List)
        for (int at : DUMP_AT)
            if (Readings == at)
                Dumps.push_back("reading " + std::to_string(at) + "\n" + unit_dump::Dump_Units());
    return now;
}

}   // namespace

class MissionAfterMissionTest : public Demo_World_Flight {
protected:
    void SetUp() override
    {
        Demo_World_Flight::SetUp();
        Dumps.clear();
        Units_Asleep();
        vesk_insertconfig("nosound", "0");
    }
    void TearDown() override
    {
        vesk_insertconfig("nosound", "1");
        Dumps.clear();
        Demo_World_Flight::TearDown();
    }
    // `world` flown for `frames` frames on the fixed step, seed 48.
    static void Fly_World(const char *world, int frames, DWORD (*clock)())
    {
        vesk_insertconfig(SIM_SEED_SETTING, "48");
        vesk_insertconfig(SIM_STEP_SETTING, "0.05");
        vesk_insertconfig(SIM_FRAMES_SETTING, std::to_string(frames).c_str());
        Fake_Now = 0;
        Readings = 0;
        Timers_Set_Clock(clock);
        EXPECT_EQ(Fly(world), 1) << world;
        Timers_Set_Clock(nullptr);
    }
};

// The range flown, then the demo world (its gears' guns draw from the
// game's generator as they are built; it runs more frames), then the range
// again: the second flight of the range counts the same frames and times,
// draws the same numbers and stands its units as the first did.
TEST_F(MissionAfterMissionTest, TheRangeFlownAfterAnotherMissionPlaysAsTheFirstTime)
{
    Fly_World("range.wld", FRAMES, Dumping_Clock);
    const std::vector<std::string> first = Dumps;
    ASSERT_EQ(first.size(), DUMP_AT.size());
    Dumps.clear();
    Fly_World("demo.wld", 20, Unseen_Clock);
    Fly_World("range.wld", FRAMES, Dumping_Clock);
    ASSERT_EQ(Dumps.size(), DUMP_AT.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(unit_dump::First_Difference(first[i], Dumps[i]), "") << "at reading " << DUMP_AT[i];
}

}   // namespace mission_after_mission_gl_test
