// The first training mission of our data, launched as the front end does
// (a transfer block) from the simulation's entry point in a window, with a
// world script that ends it with MissionOver after a delay: the result
// reaches the transfer block the front end debriefs from, and the player
// sees the training ground and then the end fade to black.
#include "gameobjs/world/sim_main.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "aisystem/script/script_asm.h"
#include "gameobjs/world/world.h"
#include "host/data_transfer.h"
#include "host/win32.h"
#include "tests/gameobjs/world/sim_flight.h"
#include "tests/support/master_lists_files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_folders.h"
#include "util/timers.h"

namespace world_script_gl_test {

namespace {

// The training mission's world script: at the first frame the mission ends
// as a partial success (outcome 2) two seconds later.
const char SCRIPT[] = R"(function "MissionOver" 1 import
state 0 Start
code
Start:
    qarg int:2
    qarg float:2
    egosub 0
    stackop -8
    fret 0
)";

const char SCRIPTING[] = "Scripting { Script_Project { train.prj } Script_File { train.o } }\n";

// The clock moves 10 ms a reading and presses Print Screen at two readings
// (on the fixed step a frame takes about one reading).
DWORD Now = 0;
int Readings = 0;
int Shots[2] = {-1, -1};

DWORD Clock()
{
    ++Readings;
    if (Readings == Shots[0] || Readings == Shots[1])
        sim_flight::Press_Print_Screen();
    return Now += 10;
}

// Mean brightness of a screenshot (0 to 255).
double Brightness(const sim_flight::Screenshot &shot)
{
    double sum = 0;
    int n = 0;
    for (int y = 0; y < sim_flight::Screenshot::HEIGHT; y += 8)
        for (int x = 0; x < sim_flight::Screenshot::WIDTH; x += 8) {
            const sim_flight::Rgb c = shot.At(x, y);
            sum += (c.r + c.g + c.b) / 3.0;
            ++n;
        }
    return sum / n;
}

// The build's data folder seen through links, with the training mission's
// world file given a world script and its compiled script and project in
// the folder the configuration names for scripts.
class World_Script_Flight : public sim_flight::Demo_World_Flight {
protected:
    void SetUp() override
    {
        Demo_World_Flight::SetUp();
        const std::string data = MT7_BUILD_DATA_DIR;
        Link_Entries(data, Mirror.path(), "missions");
        ASSERT_EQ(mkdir((Mirror.path() + "/missions").c_str(), 0755), 0);
        Link_Entries(data + "/missions", Mirror.path() + "/missions", "t1basics.wld");
        const std::string world = Read_File(data + "/missions/t1basics.wld");
        ASSERT_FALSE(world.empty());
        Mirror.write("missions/t1basics.wld", world + SCRIPTING);
        Mirror.write("scripts/train.prj", "Settings { Target_Path \"scripts\" }\n");
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(Script_Assemble(SCRIPT, bytes, error)) << error;
        Mirror.write("scripts/train.o", std::string(bytes.begin(), bytes.end()));
        ASSERT_EQ(chdir(Mirror.path().c_str()), 0);
        // A safety net: the script should end the mission long before.
        vesk_insertconfig(SIM_FRAMES_SETTING, "2000");
        vesk_insertconfig(SIM_STEP_SETTING, "0.05");
        memset(block.get(), 0, sizeof(DataTransfer));
        block->simData.gameType = GAME_SINGLE_PLAYER_TRAINING;
        block->simData.world.Set("t1basics.wld");
        block->simData.screenWidth = sim_flight::Screenshot::WIDTH;
        block->simData.screenHeight = sim_flight::Screenshot::HEIGHT;
        block->simData.colorDepth = 32;
        block->shellData.gameResult = GAME_RESULT_NONE;
        Now = 0;
        Readings = 0;
    }
    // A link in `to` for every entry of `from` but one.
    static void Link_Entries(const std::string &from, const std::string &to, const std::string &except)
    {
        DIR *dir = opendir(from.c_str());
        ASSERT_NE(dir, nullptr) << from;
        while (dirent *e = readdir(dir)) {
            const std::string name = e->d_name;
            // The test's own scripts folder is never one of the build's.
            if (name == "." || name == ".." || name == except || name == "scripts")
                continue;
            EXPECT_EQ(symlink((from + "/" + name).c_str(), (to + "/" + name).c_str()), 0) << name;
        }
        closedir(dir);
    }

    Temp_Dir Mirror;
    std::unique_ptr<DataTransfer> block{new DataTransfer};
};

// 2 s of countdown and the 0.5 s end fade at 0.05 s a frame: the run ends
// after some 50 frames. The player sees the training ground, then black.
TEST_F(World_Script_Flight, TheTrainingMissionsScriptEndsItWithItsResult)
{
    Timers_Set_Clock(Clock);
    Shots[0] = 20;
    Shots[1] = 50;
    std::string line = "t1basics.wld";
    EXPECT_EQ(sim_main(&line[0], block.get()), 1);
    EXPECT_EQ(block->shellData.gameResult, GAME_RESULT_PARTIAL_SUCCESS);
    EXPECT_FALSE(Logged("the mission ended after 2000 frames")) << "the script ended it";
    EXPECT_TRUE(Logged("the mission ended after")) << "the run ended";
    const sim_flight::Screenshot during(Pref_File("mt7-000.tga")), end(Pref_File("mt7-001.tga"));
    ASSERT_TRUE(during.Complete());
    ASSERT_TRUE(end.Complete());
    // The training ground in daylight, then the end fade well under way.
    EXPECT_GT(Brightness(during), 50.0);
    EXPECT_LT(Brightness(end), 0.6 * Brightness(during));
}

}  // namespace

}  // namespace world_script_gl_test
