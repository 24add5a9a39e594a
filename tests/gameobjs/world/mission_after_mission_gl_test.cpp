// A player flies missions one after another in one process, and so do the
// shards of the drawing tests: a mission flown after another must play as
// if it were the first. The range of our data is flown with its units
// asleep on a fixed step and seed, and every unit's parts are written down
// at a few clock readings; a second flight of the same mission, after a
// mission of another world, must write the same, bit for bit.
#include <cstdio>
#include <string>
#include <vector>

#include "gameobjs/entity/netobject.h"
#include "gameobjs/world/world.h"
#include "tests/gameobjs/world/sim_flight.h"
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

void Put(std::string &out, const Matrix_3D_Class &m)
{
    char line[512];
    std::snprintf(line, sizeof line, " %a %a %a %a %a %a %a %a %a | %a %a %a\n", m.m[0][0], m.m[0][1], m.m[0][2],
                  m.m[1][0], m.m[1][1], m.m[1][2], m.m[2][0], m.m[2][1], m.m[2][2], m.p[0], m.p[1], m.p[2]);
    out += line;
}

// The frame timer, the game's own generator, and every unit's name and
// every part's transform, in the list's order.
std::string Dump_Units()
{
    char line[128];
    std::snprintf(line, sizeof line, "frame %d time %a draws %08x\n", static_cast<int>(Timer.Get_Frame_Count()),
                  Timer.Elapsed_Time(), static_cast<unsigned>(RND));
    std::string out = line;
    int index = 0;
    for (Object_Class **o = Global_Entity_List->Begin(); o; o = Global_Entity_List->Next(), ++index) {
        auto *unit = dynamic_cast<Network_Object_Class *>(*o);
        if (!unit)
            continue;
        out += "unit " + std::to_string(index) + " " + (unit->GetObjectName() ? unit->GetObjectName() : "?") + "\n";
        Hierarchy_Object_Class *parts[HIERARCHY_LINEAR_ARRAY_SLOTS];
        const int n = unit->Get_Linear_Array(parts);
        for (int i = 0; i < n; ++i) {
            out += "  part " + std::to_string(i);
            Put(out, *parts[i]->Get_Transform());
        }
    }
    return out;
}

DWORD Dumping_Clock()
{
    const DWORD now = Fake_Clock();
    if (World && Global_Entity_List)
        for (int at : DUMP_AT)
            if (Readings == at)
                Dumps.push_back("reading " + std::to_string(at) + "\n" + Dump_Units());
    return now;
}

// The first line at which two dumps part, with a few lines of each.
std::string First_Difference(const std::string &a, const std::string &b)
{
    size_t line = 0, at = 0;
    while (at < a.size() && at < b.size()) {
        const size_t ea = a.find('\n', at), eb = b.find('\n', at);
        if (a.compare(at, ea - at, b, at, eb - at) != 0)
            return "line " + std::to_string(line) + ":\n  first: " + a.substr(at, ea - at) +
                   "\n  then:  " + b.substr(at, eb - at);
        if (ea == std::string::npos)
            break;
        at = ea + 1, ++line;
    }
    return a.size() == b.size() ? "" : "lengths " + std::to_string(a.size()) + " and " + std::to_string(b.size());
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
    Fly_World("demo.wld", 20, Fake_Clock);
    Fly_World("range.wld", FRAMES, Dumping_Clock);
    ASSERT_EQ(Dumps.size(), DUMP_AT.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(First_Difference(first[i], Dumps[i]), "") << "at reading " << DUMP_AT[i];
}

}   // namespace mission_after_mission_gl_test
