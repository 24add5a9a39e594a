// The simulation from its entry point, as the host runs it: a data folder of
// our own with its configuration and world file, a window under Xvfb, frames
// until the run ends, and the start-up's failure paths.
#include "gameobjs/world/sim_main.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "gameobjs/world/configuration.h"
#include "gameobjs/world/world.h"
#include "host/win32.h"
#include "tests/gameobjs/world/sim_flight.h"
#include "tests/support/master_lists_files.h"
#include "tests/support/mission_log.h"
#include "tests/support/temp_dir.h"
#include "util/frame_times.h"
#include "util/sim_random.h"
#include "util/timers.h"

namespace sim_main_gl_test {

namespace {

const char GOOD_CONFIG[] =
    "FullScreen-Mode 0\n"
    "Path { Missions missions/ Terrains terrains/ Ascii . }\n"
    "ScreenWidth 640 ScreenHeight 480 ScreenBpp 32\n";

const char GOOD_WORLD[] =
    "World_Status { Fog_Max: 500.0; Clipping: 600; }\n"
    "Terrain_File { missing.lzm }\n"
    "Sky_File { Geometry: skydome.x Texture: sky1.bmp }\n";

// A clock that moves 4 ms per reading, so that frames pass at once; after
// a given reading it asks for a screenshot as the player would.
DWORD Fake_Now = 0;
int Readings = 0;
int Screenshot_At = -1;

DWORD Fake_Clock()
{
    if (++Readings == Screenshot_At)
        sim_flight::Press_Print_Screen();
    return Fake_Now += 4;
}

class SimMainTest : public sim_flight::Sim_Flight {
protected:
    void SetUp() override
    {
        Sim_Flight::SetUp();
        vesk_insertconfig(SIM_FRAMES_SETTING, "12");
        Data.write("mt7.cfg", GOOD_CONFIG);
        Data.write("missions/demo.wld", GOOD_WORLD);
        Write_Empty_Master_Lists(Data);
        ASSERT_EQ(chdir(Data.path().c_str()), 0);
        Fake_Now = 0;
        Readings = 0;
        Screenshot_At = -1;
    }

    Temp_Dir Data;
};

TEST_F(SimMainTest, RunsItsFramesAndShutsDownCleanly)
{
    Timers_Set_Clock(Fake_Clock);
    Screenshot_At = 20;
    EXPECT_EQ(Fly("demo.wld"), 1);
    EXPECT_TRUE(Logged("the mission ended after 12 frames"));
    EXPECT_EQ(World, nullptr);
    EXPECT_EQ(Global_Entity_List, nullptr);
    // Print Screen wrote the picture into the preference directory.
    struct stat st;
    EXPECT_EQ(stat(Pref_File("mt7-000.tga").c_str(), &st), 0);
}

TEST_F(SimMainTest, TheFrameRateIsCappedAtSixty)
{
    const DWORD start = timeGetTime();
    EXPECT_EQ(Fly("demo.wld"), 1);
    // Twelve frames at no more than 60 a second.
    EXPECT_GE(timeGetTime() - start, 180u);
}

// "simstep" runs the frames on a fixed step and "simseed" seeds the draws:
// two runs with the same settings draw the same numbers after them.
TEST_F(SimMainTest, SimStepAndSimSeedMakeTheRunRepeatable)
{
    vesk_insertconfig(SIM_STEP_SETTING, "0.25");
    vesk_insertconfig(SIM_SEED_SETTING, "42");
    EXPECT_EQ(Fly("demo.wld"), 1);
    EXPECT_TRUE(Timer.Is_Fixed_Mode());
    EXPECT_DOUBLE_EQ(Timer.Time_Step(), 0.25);
    EXPECT_TRUE(Logged("draws seeded with 42"));
    const int firstRand = rand();
    const int32_t firstStream = Sim_Random();
    EXPECT_EQ(Fly("demo.wld"), 1);
    EXPECT_EQ(rand(), firstRand);
    EXPECT_EQ(Sim_Random(), firstStream);
}

TEST_F(SimMainTest, UnknownKeywordsAndAMissingTerrainAreNoFailure)
{
    Data.write("mt7.cfg", std::string("Mystery_Keyword 12\n") + GOOD_CONFIG);
    Timers_Set_Clock(Fake_Clock);
    EXPECT_EQ(Fly("demo.wld"), 1);
}

// A missing or damaged mt7.cfg ends the mission before SDL starts, not the
// program: sim_main says why and answers that the mission could not start,
// and the next mission, with a good file, flies.
TEST_F(SimMainTest, AMissingOrDamagedConfigurationEndsTheMissionNotTheProgram)
{
    Timers_Set_Clock(Fake_Clock);
    struct Case {
        const char *config;   // null: no mt7.cfg
        const char *message;
    } cases[] = {
        {nullptr, "configuration file is missing"},
        {"Path { Objects a/ }\nPath { Objects b/ }\n", "second \"Path\" block"},
        {"ScreenWidth 641\n", "unknown resolution mode: -1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        unlink("mt7.cfg");
        if (c.config)
            Data.write("mt7.cfg", c.config);
        EXPECT_EQ(Fly("demo.wld"), ENTRY_FAILED);
        EXPECT_TRUE(Logged(c.message));
        EXPECT_EQ(Global_Config, nullptr);
        EXPECT_EQ(World, nullptr);
    }
    Data.write("mt7.cfg", GOOD_CONFIG);
    EXPECT_EQ(Fly("demo.wld"), 1);
}

// A world that cannot be built ends the mission, not the program: sim_main
// says so, releases what it built and answers that the mission could not
// start, and the next mission starts afresh.
TEST_F(SimMainTest, AWorldThatDoesNotLoadEndsTheMissionNotTheProgram)
{
    Timers_Set_Clock(Fake_Clock);
    struct Case {
        const char *world;   // null: no world file
        const char *message;
    } cases[] = {
        {nullptr, "World File inexistant"},
        {"World_Status { Clipping: 600; }\n", "the world has no sky"},
        {"World_Status { Clipping: 600; }\nSky_File { Geometry: none Texture: a.bmp }\n", "the world has no sky"},
        {"World_Status { Fog_Max: 500.0;\nSky_File { Geometry: sky", "the world has no sky"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        unlink("missions/demo.wld");
        if (c.world)
            Data.write("missions/demo.wld", c.world);
        EXPECT_EQ(Fly("demo.wld"), ENTRY_FAILED);
        EXPECT_TRUE(Logged(c.message));
        EXPECT_TRUE(Logged("could not load world"));
        EXPECT_EQ(World, nullptr);
    }
    Data.write("missions/demo.wld", GOOD_WORLD);
    EXPECT_EQ(Fly("demo.wld"), 1);
}

// "frametimes = 1" logs where the load began, each frame drawn (monotonic
// clock and processor time) and the peak memory, as the mission-runs
// benchmark reads them back; alone, the load begins at sim_main's entry,
// and after the front end's launch at the launch.
TEST_F(SimMainTest, FrameTimesAreLoggedAsTheMissionRunsBenchmarkReadsThem)
{
    Timers_Set_Clock(Fake_Clock);
    vesk_insertconfig(FRAME_TIMES_SETTING, "1");
    EXPECT_EQ(Fly("demo.wld"), 1);
    vesk_insertconfig(FRAME_TIMES_SETTING, "");
    std::string log;
    for (const std::string &line : Lines)
        log += "mt7 info: " + line + "\n";
    const std::vector<Mission_Log> alone = Read_Mission_Logs(log);
    ASSERT_EQ(alone.size(), 1u) << log;
    const Mission_Log &m = alone[0];
    EXPECT_EQ(m.world, "");
    ASSERT_EQ(m.at.size(), 12u);
    ASSERT_EQ(m.cpu.size(), 12u);
    EXPECT_GT(m.loadBegan, 0);
    EXPECT_LE(m.loadBegan, m.at[0]);
    for (size_t i = 1; i < m.at.size(); ++i) {
        EXPECT_GE(m.at[i], m.at[i - 1]) << i;
        EXPECT_GE(m.cpu[i], m.cpu[i - 1]) << i;
    }
    EXPECT_GT(m.peakKiB, 0);
    // The same mission handed over by the front end, then one alone.
    std::string handed = log;
    const std::string alone_line = "sim_main: alone, on the world of the command line";
    const size_t at = handed.find(alone_line);
    ASSERT_NE(at, std::string::npos);
    handed.replace(at, alone_line.size(), "sim_main: game type 0, world \"c2convoy.wld\"");
    const std::vector<Mission_Log> launched =
        Read_Mission_Logs("mt7 info: shell: launched at 12.500 ms\n" + handed + log);
    ASSERT_EQ(launched.size(), 2u);
    EXPECT_EQ(launched[0].world, "c2convoy.wld");
    EXPECT_DOUBLE_EQ(launched[0].loadBegan, 12.5);
    EXPECT_EQ(launched[1].world, "");
    EXPECT_DOUBLE_EQ(launched[1].loadBegan, m.loadBegan);
    EXPECT_EQ(launched[1].at, m.at);
}

} // namespace

}  // namespace sim_main_gl_test
