/*
 * Checks how the game's directories are chosen and how file names are built from them. Typically a
 * test points HOME, PATH or the game's _DATA variable at temporary directories, sets the game
 * name, calls vesk_initpaths and reads the results through the getters. The name has to be set
 * first, because it forms both the preference directory and the variable: "mt7var" reads
 * MT7VAR_DATA. CD-ROM path, prompt function and mount table are process-wide settings, so tests
 * that set them clear them at the end.
 */
#include "util/vesk_paths.h"
#include "tests/support/temp_dir.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class PathsDeathTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Saves and restores one environment variable around a test.
class Env_Guard {
public:
    // The value is copied because a later setenv may invalidate the pointer from getenv. had_
    // keeps an unset variable apart from one set to empty text, so the destructor can restore
    // either state.
    explicit Env_Guard(const char *name) : name_(name)
    {
        const char *v = getenv(name);
        had_ = v != nullptr;
        if (had_)
            value_ = v;
    }
    // Runs on an early return from a failed ASSERT too, so later tests get the old environment
    // back.
    ~Env_Guard()
    {
        if (had_)
            setenv(name_.c_str(), value_.c_str(), 1);
        else
            unsetenv(name_.c_str());
    }

private:
    std::string name_, value_;
    bool had_ = false;
};

// Resolves symbolic links, since the data directory found from an executable is compared in
// resolved form; /bin, for one, is a link on many systems. A path that cannot be resolved gives
// empty text.
std::string real(const std::string &path)
{
    char out[PATH_MAX];
    return realpath(path.c_str(), out) ? out : "";
}

// The file has to carry execute permission to count as a program in the PATH search. An ASSERT
// here returns from this helper only, and the calling test goes on.
void make_executable(const std::string &file)
{
    FILE *f = fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr) << file;
    fputs("#!/bin/sh\n", f);
    fclose(f);
    chmod(file.c_str(), 0755);
}

TEST(Paths, GameNameIsCutTo99Characters)
{
    std::string longName(150, 'g');
    vesk_setgamename(longName.c_str());
    EXPECT_EQ(strlen(vesk_getgamename()), 99u);
    // A shorter name must replace the long one completely, with no letters left behind it.
    vesk_setgamename("mt7");
    EXPECT_STREQ(vesk_getgamename(), "mt7");
}

TEST(Paths, PreferenceDirectoryIsCreatedPrivateAndReported)
{
    Temp_Dir home;
    Env_Guard guard("HOME");
    setenv("HOME", home.path().c_str(), 1);
    vesk_setgamename("mt7paths");
    testing::internal::CaptureStdout();
    // A program name with a slash is located directly, without PATH, so its directory /bin becomes
    // the data directory.
    EXPECT_EQ(vesk_initpaths("/bin/sh"), 0);
    std::string said = testing::internal::GetCapturedStdout();
    std::string pref = home.path() + "/.vesk/mt7paths";
    EXPECT_STREQ(vesk_getprefpath(), pref.c_str());
    EXPECT_NE(said.find("Creating Vesk preferences directory: " + home.path() + "/.vesk/"), std::string::npos);
    EXPECT_NE(said.find("Creating mt7paths preferences directory: " + pref), std::string::npos);
    struct stat st;
    ASSERT_EQ(stat(pref.c_str(), &st), 0);
    // The mask drops the file type bits. 0700 means that only the owner can enter the directory.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The data directory is the executable's own.
    EXPECT_EQ(std::string(vesk_getdatapath()), real("/bin"));

    // A second start finds the directory and says nothing.
    testing::internal::CaptureStdout();
    EXPECT_EQ(vesk_initpaths("/bin/sh"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    char out[VESK_PATH_SIZE];
    EXPECT_STREQ(vesk_getpreffile("bindings.def", out, sizeof out), (pref + "/bindings.def").c_str());
}

TEST(Paths, DataVariableReplacesTheExecutablesDirectory)
{
    Temp_Dir home;
    Env_Guard h("HOME"), d("MT7VAR_DATA");
    setenv("HOME", home.path().c_str(), 1);
    setenv("MT7VAR_DATA", "/opt/game/data", 1);
    vesk_setgamename("mt7var");
    // The captured text is thrown away here: capturing only keeps the messages about new
    // directories out of the test log. Each capture must be closed before the next one starts.
    testing::internal::CaptureStdout();
    vesk_initpaths("/bin/sh");
    testing::internal::GetCapturedStdout();
    EXPECT_STREQ(vesk_getdatapath(), "/opt/game/data");

    // A value longer than the field keeps 4095 characters.
    std::string longValue(5000, 'x');
    // vesk_initpaths reads the variable again at every call, so a second call replaces the earlier
    // data path.
    setenv("MT7VAR_DATA", longValue.c_str(), 1);
    testing::internal::CaptureStdout();
    vesk_initpaths("/bin/sh");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(strlen(vesk_getdatapath()), 4095u);
}

TEST(Paths, BareProgramNameIsSearchedOnPathInOrder)
{
    Temp_Dir root;
    Env_Guard h("HOME"), p("PATH");
    std::string home = root.path() + "/home";
    std::string absolute = root.path() + "/abs";
    mkdir(home.c_str(), 0700);
    mkdir((home + "/bin").c_str(), 0700);
    mkdir(absolute.c_str(), 0700);
    setenv("HOME", home.c_str(), 1);
    // No shell is involved, so the tilde reaches the search unexpanded and the search itself has
    // to replace it with HOME.
    setenv("PATH", (absolute + ":~/bin:.").c_str(), 1);
    vesk_setgamename("mt7search");

    // Only in the home directory's bin: the absolute directory is tried
    // first, then "~/bin".
    make_executable(home + "/bin/mt7search");
    testing::internal::CaptureStdout();
    vesk_initpaths("mt7search");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::string(vesk_getdatapath()), real(home + "/bin"));

    // Once it is in the absolute directory too, that one wins.
    make_executable(absolute + "/mt7search");
    testing::internal::CaptureStdout();
    vesk_initpaths("mt7search");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::string(vesk_getdatapath()), real(absolute));
}

TEST(Paths, DotOnPathMeansTheCurrentDirectory)
{
    Temp_Dir root;
    Env_Guard h("HOME"), p("PATH");
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    setenv("HOME", root.path().c_str(), 1);
    // The first entry does not exist, and the search has to pass over it to reach the dot.
    setenv("PATH", "/nonexistent:.", 1);
    make_executable(root.file("mt7dot"));
    // The working directory belongs to the whole process and gives the dot its meaning, so it
    // changes before vesk_initpaths runs and is put back at the end for later tests.
    ASSERT_EQ(chdir(root.path().c_str()), 0);
    vesk_setgamename("mt7dot");
    testing::internal::CaptureStdout();
    vesk_initpaths("mt7dot");
    testing::internal::GetCapturedStdout();
    // The stored path is the resolved directory, not ".", so it stays valid after the program
    // changes directory.
    EXPECT_EQ(std::string(vesk_getdatapath()), real(root.path()));
    ASSERT_EQ(chdir(cwd), 0);
}

TEST(Paths, HomeComesFromThePasswordDatabaseWithoutHome)
{
    Env_Guard h("HOME");
    unsetenv("HOME");
    struct passwd *pw = getpwuid(getuid());
    ASSERT_NE(pw, nullptr);
    // getpwuid may reuse its storage at the next call, so the directory is copied before
    // vesk_gethomedir runs.
    std::string expected = pw->pw_dir;
    const char *home = vesk_gethomedir();
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(std::string(home), expected);
}

TEST_F(PathsDeathTest, InitPathsWithoutHomeUsesThePasswordHome)
{
    struct passwd *pw = getpwuid(getuid());
    ASSERT_NE(pw, nullptr);
    // The directory is created in the user's real home, so the process id keeps runs apart. The
    // child runs this test body again from the top and computes name and expected path from its
    // own id, which keeps the two in step. It then removes the directory with rmdir, which deletes
    // only an empty one.
    std::string name = "mt7nohome" + std::to_string(getpid());
    std::string expected = std::string(pw->pw_dir) + "/.vesk/" + name;
    EXPECT_EXIT(
        {
            unsetenv("HOME");
            vesk_setgamename(name.c_str());
            vesk_initpaths("/bin/sh");
            bool ok = std::string(vesk_getprefpath()) == expected;
            rmdir(expected.c_str());
            exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Paths, LongHomeNeverOverrunsThePathFields)
{
    Env_Guard h("HOME");
    std::string longHome = "/" + std::string(5000, 'h');
    setenv("HOME", longHome.c_str(), 1);
    vesk_setgamename("mt7long");
    testing::internal::CaptureStdout();
    // Creating the directory fails, but the preference path must still be a terminated string that
    // fits its field.
    EXPECT_EQ(vesk_initpaths("/bin/sh"), -1);   // no such directory to create in
    testing::internal::GetCapturedStdout();
    EXPECT_LT(strlen(vesk_getprefpath()), size_t(VESK_PATH_SIZE));

    std::string longCd(5000, 'c');
    vesk_setcdrompath(longCd.c_str());
    // One character fewer than the 4095 that the data path keeps.
    EXPECT_EQ(strlen(vesk_getcdrompath()), 4094u);
    char small[16];
    vesk_getcdromfile("some_long_file_name.dat", small, sizeof small);
    // A result too long for the caller's buffer is cut to fit: 15 characters and the closing null
    // in 16 bytes.
    EXPECT_EQ(strlen(small), sizeof small - 1);
    vesk_setcdrompath("");
}

TEST(Paths, DataFileFallsBackToTheCdRom)
{
    Temp_Dir data, cd;
    Env_Guard h("HOME"), d("MT7CD_DATA");
    setenv("HOME", data.path().c_str(), 1);
    setenv("MT7CD_DATA", data.path().c_str(), 1);
    vesk_setgamename("mt7cd");
    testing::internal::CaptureStdout();
    vesk_initpaths("/bin/sh");
    testing::internal::GetCapturedStdout();
    data.write("here.dat", "x");
    char out[VESK_PATH_SIZE];

    vesk_setcdrompath("");
    EXPECT_EQ(vesk_hascdrompath(), 0);
    // Without a CD-ROM path a missing file still gets its name in the data directory, so the
    // caller has a path to try or report.
    EXPECT_EQ(std::string(vesk_getdatafile("absent.dat", out, sizeof out)), data.file("absent.dat"));

    vesk_setcdrompath(cd.path().c_str());
    EXPECT_EQ(vesk_hascdrompath(), 1);
    EXPECT_EQ(std::string(vesk_getdatafile("here.dat", out, sizeof out)), data.file("here.dat"));
    // This file is not on the CD-ROM side either; the returned name is where to look, not proof
    // that the file exists.
    EXPECT_EQ(std::string(vesk_getdatafile("absent.dat", out, sizeof out)), cd.file("absent.dat"));
    vesk_setcdrompath("");
}

int g_prompts = 0;
// Answers 0 the first time and 1 from the second call on. A zero answer makes vesk_promptdatafile
// ask again, and a nonzero one ends the asking. The counter has to be reset before each use.
int prompt_twice(const char *)
{
    return ++g_prompts >= 2;
}

TEST(Paths, PromptAsksUntilAnsweredOnlyForMissingCdFiles)
{
    Temp_Dir data, cd;
    Env_Guard h("HOME"), d("MT7PROMPT_DATA");
    setenv("HOME", data.path().c_str(), 1);
    setenv("MT7PROMPT_DATA", data.path().c_str(), 1);
    vesk_setgamename("mt7prompt");
    testing::internal::CaptureStdout();
    vesk_initpaths("/bin/sh");
    testing::internal::GetCapturedStdout();
    cd.write("oncd.dat", "x");
    vesk_cdpromptfunction(prompt_twice);
    char out[VESK_PATH_SIZE];

    vesk_setcdrompath("");
    g_prompts = 0;
    vesk_promptdatafile("nowhere.dat", out, sizeof out);
    EXPECT_EQ(g_prompts, 0);   // no CD-ROM path: nothing to ask for

    vesk_setcdrompath(cd.path().c_str());
    g_prompts = 0;
    EXPECT_EQ(std::string(vesk_promptdatafile("oncd.dat", out, sizeof out)), cd.file("oncd.dat"));
    EXPECT_EQ(g_prompts, 0);
    // Asked twice, then the CD-ROM name is returned although the file is still missing, so a
    // nonzero answer ends the loop even without the file.
    EXPECT_EQ(std::string(vesk_promptdatafile("nowhere.dat", out, sizeof out)), cd.file("nowhere.dat"));
    EXPECT_EQ(g_prompts, 2);
    vesk_cdpromptfunction(nullptr);
    vesk_setcdrompath("");
}

struct Split_Case {
    const char *path, *dir, *fname, *ext;
};

TEST(Paths, SplitPath)
{
    // The directory keeps its final slash and the extension its dot. Only the last dot of the file
    // name splits ("archive.tar.gz" gives ".gz"), and a dot in a directory name, as in
    // "dir.v2/readme", does not count.
    const Split_Case cases[] = {
        {"/cdrom/data/movie.mpg", "/cdrom/data/", "movie", ".mpg"},
        {"archive.tar.gz", "", "archive.tar", ".gz"},
        {"dir.v2/readme", "dir.v2/", "readme", ""},
        {"", "", "", ""},
    };
    for (const Split_Case &c : cases) {
        // drive starts as "x" so that the empty result proves that the function wrote to it.
        char drive[8] = "x", dir[VESK_PATH_SIZE], fname[VESK_PATH_SIZE], ext[VESK_PATH_SIZE];
        vesk_splitpath(c.path, drive, dir, fname, ext);
        EXPECT_STREQ(drive, "");
        EXPECT_STREQ(dir, c.dir) << c.path;
        EXPECT_STREQ(fname, c.fname) << c.path;
        EXPECT_STREQ(ext, c.ext) << c.path;
    }
}

TEST(Paths, AvailableSpace)
{
    EXPECT_GT(vesk_getavailablespace("/"), 0);
    // A path that cannot be examined reports zero space, not a negative error value.
    EXPECT_EQ(vesk_getavailablespace("/no/such/place"), 0);
}

TEST(Paths, MountPointOfADevice)
{
    Temp_Dir dir;
    // The device is the first field in an ordinary line, but in a supermount line it is in the
    // dev= option. /dev/zero and /dev/null serve as devices because they exist on Linux without
    // any hardware.
    std::string table = dir.write("mtab",
                                  "proc /proc proc rw 0 0\n"
                                  "/dev/zero /mnt/plain ext2 rw 0 0\n"
                                  "none /mnt/cdrom supermount ro,dev=/dev/null,fs=auto 0 0\n");
    vesk_setmounttable(table.c_str());
    char out[64];
    EXPECT_EQ(vesk_getmountpoint("/dev/zero", out, sizeof out), 1);
    EXPECT_STREQ(out, "/mnt/plain");
    EXPECT_EQ(vesk_getmountpoint("/dev/null", out, sizeof out), 1);
    EXPECT_STREQ(out, "/mnt/cdrom");
    // /dev/full exists but is not in the table, which gives 0; a null name, a missing device or an
    // unreadable table gives -1. The buffer is emptied too, so the previous mount point cannot be
    // mistaken for an answer.
    EXPECT_EQ(vesk_getmountpoint("/dev/full", out, sizeof out), 0);
    EXPECT_STREQ(out, "");
    char tiny[6];
    // The mount point is cut to 5 characters and the null, yet the result is still 1, so the
    // return value does not reveal the cut.
    EXPECT_EQ(vesk_getmountpoint("/dev/zero", tiny, sizeof tiny), 1);
    EXPECT_STREQ(tiny, "/mnt/");
    EXPECT_EQ(vesk_getmountpoint(nullptr, out, sizeof out), -1);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(vesk_getmountpoint("/no/such/device", out, sizeof out), -1);
    vesk_setmounttable(dir.file("absent").c_str());
    EXPECT_EQ(vesk_getmountpoint("/dev/zero", out, sizeof out), -1);
    vesk_setmounttable(nullptr);
}

}  // namespace
