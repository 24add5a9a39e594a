// The host program as a player starts it: both deliverables load, their
// configuration start-up runs, the preference directory is prepared and the
// shell and the simulation take turns until the player quits. The
// simulation opens its window on the test display and ends its mission
// after a few frames (the development setting in the player's profile).
#include "tests/support/temp_dir.h"

#include <dlfcn.h>

#include <climits>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The programs sit beside the test program.
std::string Bin_Dir()
{
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    self[n > 0 ? n : 0] = '\0';
    std::string path(self);
    return path.substr(0, path.rfind('/'));
}

const char CONFIG[] = "Path { Missions missions/ }\nScreenWidth 640 ScreenHeight 480 ScreenBpp 32\n";
const char WORLD[] = "World_Status { Clipping: 500; }\nSky_File { Geometry: dome.x }\n";

class HostProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = dir.path() + "/home";
        data = dir.path() + "/data";
        mkdir(home.c_str(), 0700);
        mkdir(data.c_str(), 0700);
        dir.write("data/mt7.cfg", CONFIG);
        dir.write("data/missions/world1.wld", WORLD);
        dir.write("data/missions/test.wld", WORLD);
        dir.write("home/.vesk/mt7/userprofile.txt", "simframes = 3\nwindowed = 1\nnosound = 1\n");
        // The virtual display may refuse connections for a moment while
        // other test programs come and go: wait until it takes one.
        // (Xlib is reached by name: this program links only the host.)
        void *x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(x11, nullptr);
        typedef void *(*Open)(const char *);
        typedef int (*Close)(void *);
        Open open_display = reinterpret_cast<Open>(dlsym(x11, "XOpenDisplay"));
        Close close_display = reinterpret_cast<Close>(dlsym(x11, "XCloseDisplay"));
        void *display = nullptr;
        for (int tries = 0; tries < 20 && !display; ++tries) {
            display = open_display(nullptr);
            if (!display)
                usleep(100000);
        }
        ASSERT_NE(display, nullptr);
        close_display(display);
    }

    // Runs mt7 with the arguments; returns its exit status and keeps what it
    // printed. A run the display refused is tried again (see SetUp).
    int run(const std::string &args)
    {
        std::string out = dir.file("out.txt");
        std::string cmd = "env HOME='" + home + "' MT7_DATA='" + data + "' '" + Bin_Dir() + "/mt7' " + args +
                          " >'" + out + "' 2>&1";
        int result = -1;
        for (int tries = 0; tries < 10; ++tries) {
            int status = system(cmd.c_str());
            printed = Read_File(out);
            result = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            if (printed.find("Couldn't open X11 display") == std::string::npos)
                break;
            usleep(200000);
        }
        return result;
    }

    bool is_dir(const std::string &path, mode_t *mode = nullptr)
    {
        struct stat st;
        if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return false;
        if (mode)
            *mode = st.st_mode & 0777;
        return true;
    }

    Temp_Dir dir;
    std::string home, data, printed;
};

TEST_F(HostProgram, RunsShellThenSimThenShellAndQuits)
{
    dir.write("data/bindings.def", "default bindings\n");
    dir.write("data/options.cfg", "OPTIONS {\n}\n");
    ASSERT_EQ(run(""), 0) << printed;

    std::string pref = home + "/.vesk/mt7";
    mode_t mode = 0;
    ASSERT_TRUE(is_dir(pref, &mode));
    EXPECT_EQ(mode, 0700u);
    EXPECT_TRUE(is_dir(pref + "/terrain"));
    EXPECT_TRUE(is_dir(pref + "/save"));
    EXPECT_EQ(Read_File(pref + "/bindings.def"), "default bindings\n");
    EXPECT_EQ(Read_File(pref + "/options.cfg"), "OPTIONS {\n}\n");

    std::string log = Read_File(pref + "/mt7.log");
    size_t shell1 = log.find("shell_main: started");
    size_t sim = log.find("sim_main: started with \"world1.wld\"");
    size_t shell2 = log.find("shell_main: started", shell1 + 1);
    ASSERT_NE(shell1, std::string::npos) << log;
    ASSERT_NE(sim, std::string::npos) << log;
    ASSERT_NE(shell2, std::string::npos) << log;
    EXPECT_LT(shell1, sim);
    EXPECT_LT(sim, shell2);
    // The launch reached the simulation through the transfer block too.
    EXPECT_NE(log.find("sim_main: game type 0, world \"world1.wld\""), std::string::npos) << log;
    EXPECT_NE(log.find("sim_main: the mission ended after 3 frames"), std::string::npos) << log;
}

TEST_F(HostProgram, KeepsThePlayersOwnSettings)
{
    dir.write("data/bindings.def", "default\n");
    dir.write("home/.vesk/mt7/bindings.def", "mine\n");
    dir.write("home/.vesk/mt7/options.cfg", "my options\n");
    // No default options in the data: the first start goes on without them.
    ASSERT_EQ(run(""), 0) << printed;
    EXPECT_EQ(Read_File(home + "/.vesk/mt7/bindings.def"), "mine\n");
    EXPECT_EQ(Read_File(home + "/.vesk/mt7/options.cfg"), "my options\n");
}

TEST_F(HostProgram, SimOnlyRunsTheNamedWorld)
{
    ASSERT_EQ(run("--simonly test.wld"), 0) << printed;
    std::string log = Read_File(home + "/.vesk/mt7/mt7.log");
    EXPECT_NE(log.find("sim_main: started with \"test.wld\""), std::string::npos) << log;
    EXPECT_EQ(log.find("shell_main"), std::string::npos) << log;
    EXPECT_NE(run("--simonly"), 0);
}


} // namespace
