/*
 * Checks that CCache passes fetching, locking, adding and name splitting through to the shared
 * cache behind it. The fixture gives the process a private home and data directory and moves into
 * it, so the loose files a test writes are what the cache finds. Each test opens the cache with
 * First before other calls, and TearDown closes it before freeing the global state.
 */
#include "common/core/ccache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "tests/support/temp_dir.h"
#include "util/syscache.h"
#include "util/vesk_paths.h"

namespace {

// A home of its own and a working directory holding loose data files.
class CCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldCwd = cwd;
        setenv("HOME", home.path().c_str(), 1);
        // The front end's cache looks for loose files in the data directory.
        setenv("MT7TEST_DATA", work.path().c_str(), 1);
        vesk_setgamename("mt7test");
        vesk_initpaths("mt7test");
        ASSERT_EQ(chdir(work.path().c_str()), 0);
    }
    void TearDown() override
    {
        // Last runs while the cache globals still exist. The old directory is restored before the
        // Temp_Dir members are destroyed, so the process is not left standing in a removed
        // directory.
        cache.Last();
        FreeCacheGlobals();
        ASSERT_EQ(chdir(oldCwd.c_str()), 0);
    }

    Temp_Dir home, work;
    std::string oldCwd;
    CCache cache;
};

TEST_F(CCacheTest, ForwardsFetchLockAndRelease)
{
    work.write("button.tga", "pixels");
    ASSERT_EQ(cache.First(nullptr, nullptr), 0);
    char name[] = "BUTTON", type[] = "TGA";
    int size = 0;
    void *data = cache.Use(name, type, &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(static_cast<char *>(data), size), "pixels");
    EXPECT_EQ(cache.UseFromProjectFileOnly(name, type, &size), data);  // cached already
    // The two fetches above hold one lock each and this adds a third, so two Unlocks leave one and
    // Nuke answers 0 until the last is given back.
    EXPECT_EQ(cache.Lock(name, type), 1);
    EXPECT_EQ(cache.Unlock(name, type), 1);
    EXPECT_EQ(cache.Unlock(name, type), 1);
    EXPECT_EQ(cache.Nuke(name, type), 0);  // one lock still held
    EXPECT_EQ(cache.Unlock(name, type), 1);
    EXPECT_EQ(cache.Nuke(name, type), 1);
    char missing[] = "missing";
    EXPECT_EQ(cache.Use(missing, type, &size), nullptr);
    EXPECT_EQ(cache.Lock(missing, type), 0);
}

TEST_F(CCacheTest, AddOutputStateAndSplit)
{
    ASSERT_EQ(cache.First(nullptr, nullptr), 0);
    char name[] = "made", type[] = "txt";
    // The block comes from calloc and is not freed by the test once Add has taken it.
    void *bytes = std::calloc(4, 1);
    cache.Add(bytes, name, type, 4);
    EXPECT_EQ(cache.Lock(name, type), 1);
    EXPECT_EQ(cache.Unlock(name, type), 1);
    std::string report = work.file("state.txt");
    EXPECT_EQ(cache.OutputState(&report[0]), OutputCacheState(report.c_str()));
    EXPECT_FALSE(Read_File(report).empty());

    char file[] = "alpha.tga", outName[16] = {}, outType[16] = {};
    EXPECT_EQ(cache.SplitFile(file, outName, outType), reinterpret_cast<intptr_t>(outName));
    EXPECT_STREQ(outName, "alpha");
    EXPECT_STREQ(outType, "tga");
    // Without a type buffer the answer is the length of the name part: 5 for alpha. With one it is
    // the address of the name buffer as an integer.
    EXPECT_EQ(cache.SplitFile(file, outName, nullptr), 5);
}

}  // namespace
