// The host program running the simulation alone on the test display: it
// opens its window and ends its mission after a few frames (the development
// setting in the player's profile). The front end's turn, which waits for a
// player at its menu, is tested on the dummy display and with the shell's
// own program test.
#include "tests/support/temp_dir.h"

#include <dlfcn.h>

#include <climits>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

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
        // Empty master lists of gears and weapons (checksum, length, no
        // records), which a mission loads before its world.
        dir.write("data/mstrgear.bin", std::string("\x98\x99\x77\x42\x08\0\0\0\0\0\0\0\0\0\0\0", 16));
        dir.write("data/mstrwpns.bin", std::string("\x81\x6e\x0e\x44\x04\0\0\0\0\0\0\0", 12));
        dir.write("home/.vesk/mt7/userprofile.txt", "simframes = 3\nwindowed = 1\nnosound = 1\nsoftware = 1\n");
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
        for (int tries = 0; tries < 100 && !display; ++tries) {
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
        std::string cmd = "env HOME='" + home + "' MT7_DATA='" + data + "' " + Keep_Mesa_Driver() + "'" +
                          Bin_Dir() + "/mt7' " + args + " >'" + out + "' 2>&1";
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

    // Starts mt7 with the arguments and leaves it running; its process id.
    pid_t start(const std::string &args)
    {
        std::string cmd = "exec env HOME='" + home + "' MT7_DATA='" + data + "' " + Keep_Mesa_Driver() + "'" +
                          Bin_Dir() + "/mt7' " + args + " >'" + dir.file("out.txt") + "' 2>&1";
        pid_t pid = fork();
        if (pid == 0) {
            execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char *>(nullptr));
            _exit(127);
        }
        return pid;
    }

    // Waits until the program's log holds the text; false at the deadline.
    bool wait_for_log(const std::string &text, std::chrono::seconds limit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (Read_File(home + "/.vesk/mt7/mt7.log").find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    // The process's exit status, or -1 when it has not ended by the
    // deadline (it is then killed).
    static int wait_for_exit(pid_t pid, std::chrono::seconds limit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Mesa unloads its software driver when the program's window closes,
    // and the leak checker then reports what the driver kept as leaks of
    // an unknown module, which no suppression can name. Loaded from the
    // start, the driver stays, and its leaks are the suppressed
    // "swrast_dri.so" ones. (The leak checker's link-order check would
    // refuse a library loaded before its own.)
    static std::string Keep_Mesa_Driver()
    {
        static const char DRIVER[] = "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so";
        if (access(DRIVER, R_OK) != 0)
            return "";
        const char *asan = getenv("ASAN_OPTIONS");
        return std::string("LD_PRELOAD='") + DRIVER + "' ASAN_OPTIONS='" + (asan ? asan : "") +
               ":verify_asan_link_order=0' ";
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

TEST_F(HostProgram, SimOnlyRunsTheNamedWorld)
{
    ASSERT_EQ(run("--simonly test.wld"), 0) << printed;
    std::string log = Read_File(home + "/.vesk/mt7/mt7.log");
    EXPECT_NE(log.find("sim_main: started with \"test.wld\""), std::string::npos) << log;
    EXPECT_EQ(log.find("shell_main"), std::string::npos) << log;
    EXPECT_NE(run("--simonly"), 0);
}

// A world that does not load fails the run, saying what failed.
TEST_F(HostProgram, SimOnlyFailsOnAWorldThatDoesNotLoad)
{
    EXPECT_EQ(run("--simonly nowhere.wld"), 1) << printed;
    EXPECT_NE(printed.find("could not load world"), std::string::npos) << printed;
    EXPECT_NE(printed.find("the mission \"nowhere.wld\" could not start"), std::string::npos) << printed;
    std::string log = Read_File(home + "/.vesk/mt7/mt7.log");
    EXPECT_NE(log.find("sim_main returned -1"), std::string::npos) << log;
    EXPECT_EQ(run("--simonly nowhere.ann"), 1) << printed;
    EXPECT_NE(printed.find("could not find world file nowhere.ann"), std::string::npos) << printed;
}

// A TERM while a mission runs ends the program at once, as a quit does: the
// simulation returns "quit", not "mission ended", so no result goes to the
// front end's debriefing.
TEST_F(HostProgram, ATermDuringAMissionQuitsTheProgram)
{
    // A mission far longer than the test.
    dir.write("home/.vesk/mt7/userprofile.txt", "simframes = 1000000\nwindowed = 1\nnosound = 1\nsoftware = 1\n");
    const pid_t pid = start("--simonly test.wld");
    ASSERT_GT(pid, 0);
    const bool running = wait_for_log("the world took", std::chrono::seconds(60));
    kill(pid, SIGTERM);
    const int status = wait_for_exit(pid, std::chrono::seconds(30));
    ASSERT_TRUE(running) << Read_File(dir.file("out.txt"));
    EXPECT_EQ(status, 0) << Read_File(dir.file("out.txt"));
    const std::string log = Read_File(home + "/.vesk/mt7/mt7.log");
    EXPECT_NE(log.find("a TERM signal ends the program"), std::string::npos) << log;
    EXPECT_NE(log.find("sim_main returned 0"), std::string::npos) << log;
}

} // namespace
