// The host program's options and failures, and the deliverables' exports.
// The runs that reach the simulation (which opens a window) are in
// host_program_gl_test.cpp.
#include "tests/support/temp_dir.h"
#include "tests/support/test_folders.h"

#include <cstdlib>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

const std::string BIN = MT7_BIN_DIR;

class HostProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = dir.path() + "/home";
        data = dir.path() + "/data";
        mkdir(home.c_str(), 0700);
        mkdir(data.c_str(), 0700);
    }

    // Runs mt7 with the arguments; returns its exit status and keeps what it
    // printed.
    int run(const std::string &args)
    {
        std::string out = dir.file("out.txt");
        std::string cmd = "env HOME='" + home + "' MT7_DATA='" + data + "' '" + BIN + "/mt7' " + args +
                          " >'" + out + "' 2>&1";
        int status = system(cmd.c_str());
        printed = Read_File(out);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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

// The front end starts first; on the tests' dummy display (which reports no
// 16-bit depth) it cannot open its screen, says so and the game fails.
TEST_F(HostProgram, RunsTheShellFirstAndFailsWhenItCannotOpenItsScreen)
{
    dir.write("data/bindings.def", "default bindings\n");
    dir.write("data/options.cfg", "OPTIONS {\n}\n");
    ASSERT_EQ(run(""), 1) << printed;
    EXPECT_NE(printed.find("Please set your X display to 16 bits per pixel."), std::string::npos) << printed;
    EXPECT_NE(printed.find("the front end could not start"), std::string::npos) << printed;

    std::string pref = home + "/.vesk/mt7";
    mode_t mode = 0;
    ASSERT_TRUE(is_dir(pref, &mode));
    EXPECT_EQ(mode, 0700u);
    EXPECT_TRUE(is_dir(pref + "/terrain"));
    EXPECT_TRUE(is_dir(pref + "/save"));
    EXPECT_EQ(Read_File(pref + "/bindings.def"), "default bindings\n");
    EXPECT_EQ(Read_File(pref + "/options.cfg"), "OPTIONS {\n}\n");

    std::string log = Read_File(pref + "/mt7.log");
    EXPECT_NE(log.find("shell_main: started"), std::string::npos) << log;
    EXPECT_NE(log.find("Please set your X display to 16 bits per pixel."), std::string::npos) << log;
    EXPECT_EQ(log.find("sim_main"), std::string::npos) << log;
}

TEST_F(HostProgram, KeepsThePlayersOwnSettings)
{
    dir.write("data/bindings.def", "default\n");
    dir.write("home/.vesk/mt7/bindings.def", "mine\n");
    dir.write("home/.vesk/mt7/options.cfg", "my options\n");
    // No default options in the data: the first start goes on without them
    // (and fails only for the dummy display's depth).
    ASSERT_EQ(run(""), 1) << printed;
    EXPECT_EQ(Read_File(home + "/.vesk/mt7/bindings.def"), "mine\n");
    EXPECT_EQ(Read_File(home + "/.vesk/mt7/options.cfg"), "my options\n");
}

// An X display that cannot be opened is named as such, not as a depth to
// change, and the game fails.
TEST_F(HostProgram, ADisplayThatCannotOpenFailsTheStart)
{
    const std::string saved = "env SDL_VIDEODRIVER=x11 DISPLAY=:9999 ";
    std::string out = dir.file("out.txt");
    int status = system((saved + "HOME='" + home + "' MT7_DATA='" + data + "' '" + BIN + "/mt7' >'" + out +
                         "' 2>&1").c_str());
    printed = Read_File(out);
    ASSERT_TRUE(WIFEXITED(status)) << printed;
    EXPECT_EQ(WEXITSTATUS(status), 1) << printed;
    EXPECT_NE(printed.find("could not open the display"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("16 bits per pixel"), std::string::npos) << printed;
}

TEST_F(HostProgram, HelpVersionAndUnknownOptions)
{
    EXPECT_EQ(run("-h"), 0);
    EXPECT_NE(printed.find("Usage:"), std::string::npos) << printed;
    EXPECT_NE(printed.find("--simonly"), std::string::npos) << printed;
    EXPECT_EQ(run("--version"), 0);
    EXPECT_NE(printed.find("Built with glibc-2.1"), std::string::npos) << printed;
    EXPECT_EQ(run("--no-such-option"), 0);
    EXPECT_NE(printed.find("Usage:"), std::string::npos) << printed;
}

TEST_F(HostProgram, MissingDataDirectoryFails)
{
    data = dir.path() + "/nowhere";
    EXPECT_NE(run(""), 0);
}

// Every configuration and path function is reachable by its plain name in
// both deliverables, each with its own copy of the state.
TEST(Deliverables, ExportTheConfigurationAndPathFunctions)
{
    const char *const names[] = {
        "vesk_setgamename", "vesk_getgamename", "vesk_initpaths", "vesk_gethomedir",
        "vesk_getprefpath", "vesk_getdatapath", "vesk_getcdrompath", "vesk_hascdrompath",
        "vesk_setcdrompath", "vesk_cdpromptfunction", "vesk_getdatafile", "vesk_promptdatafile",
        "vesk_getpreffile", "vesk_getcdromfile", "vesk_getavailablespace", "vesk_getmountpoint",
        "vesk_splitpath", "vesk_registeroption", "vesk_parseargs", "vesk_printusage",
        "vesk_initconfig", "vesk_configdefault", "vesk_insertconfig", "vesk_getconfig_str",
        "vesk_getconfig_bool", "vesk_getconfig_int", "vesk_getconfig_float",
    };
    typedef void (*Insert)(const char *, const char *);
    typedef const char *(*Get)(const char *);
    Insert insert[2];
    Get get[2];
    const char *const libs[] = {"libsim.so", "libshell.so"};
    for (int i = 0; i < 2; ++i) {
        void *h = dlopen((BIN + "/" + libs[i]).c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(h, nullptr) << dlerror();
        for (const char *n : names)
            EXPECT_NE(dlsym(h, n), nullptr) << libs[i] << " " << n;
        insert[i] = reinterpret_cast<Insert>(dlsym(h, "vesk_insertconfig"));
        get[i] = reinterpret_cast<Get>(dlsym(h, "vesk_getconfig_str"));
    }
    EXPECT_NE(dlsym(dlopen((BIN + "/libsim.so").c_str(), RTLD_NOW | RTLD_LOCAL), "sim_main"), nullptr);
    void *shell = dlopen((BIN + "/libshell.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    // The front end's entry and its exported helpers, by their plain names.
    for (const char *n : {"shell_main", "DumpDataTransfer", "DebugOptions", "ShellWindowProc", "DllMain"})
        EXPECT_NE(dlsym(shell, n), nullptr) << n;
    insert[0]("only_in_sim", "yes");
    EXPECT_STREQ(get[0]("only_in_sim"), "yes");
    EXPECT_EQ(get[1]("only_in_sim"), nullptr);
}

}  // namespace
