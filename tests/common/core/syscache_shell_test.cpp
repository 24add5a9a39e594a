// The front end's build of the item cache: one record for the process and
// its own search order over the preference and data directories.
#include "tests/util/prj_test_support.h"

#include "util/syscache.h"
#include "util/vesk_paths.h"

#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

#ifndef MT7_SHELL_BUILD
#error "these tests are for the front end's build"
#endif

namespace {

// Items are looked up on disk and in the project, so each test lays out its own files first.
// TearDown shuts the cache even when a test has already called LastCache itself, as the search
// test does after each pass.
class Shell_Cache_Test : public ::testing::Test {
protected:
    void TearDown() override
    {
        LastCache();
        FreeCacheGlobals();
    }

    // "pref/...", "data/..." or the working directory.
    std::string path_of(const std::string &name) const
    {
        if (name.compare(0, 5, "pref/") == 0)
            return std::string(vesk_getprefpath()) + "/" + name.substr(5);
        if (name.compare(0, 5, "data/") == 0)
            return data_.file(name.substr(5));
        return work_.file(name);
    }
    void put(const std::string &name, const std::string &text)
    {
        std::string path = path_of(name);
        // Starts at 1 to skip the root slash and makes each parent in turn: "/a/b/c.wav" makes
        // "/a", then "/a/b". The result of mkdir is ignored because most parents exist already; a
        // real failure shows up in Write_Bytes.
        for (size_t i = 1; i < path.size(); ++i)
            if (path[i] == '/')
                mkdir(path.substr(0, i).c_str(), 0700);
        ASSERT_TRUE(Write_Bytes(path, Bytes_Of(text)));
    }

    std::string use(const char *name, const char *type)
    {
        std::string n = name, t = type;
        int size = 0;
        char *data = static_cast<char *>(UseItemEx(&n[0], &t[0], &size));
        return data ? std::string(data, static_cast<size_t>(size)) : "<none>";
    }

    // The order matters: sandbox_ is built from data_.path(), and work_ refers into sandbox_.
    Temp_Dir data_;
    Game_Sandbox sandbox_{"mt7shelltest", "MT7SHELLTEST_DATA", data_.path()};
    Temp_Dir &work_ = sandbox_.work;
};

}  // namespace

TEST_F(Shell_Cache_Test, MissSearchesPreferenceDataProjectAndWhereInOrder)
{
    put("lang.ini", "language = d\n");
    put("where.ini", "wav = snd\n");
    const Search_Source sources[] = {
        {"pref/foo.wav", nullptr},      {"data/foo.wavD", nullptr},     {"data/foo.wav", nullptr},
        {nullptr, "wav"},               {"pref/snd/foo.wavD", nullptr}, {"pref/snd/foo.wav", nullptr},
        {"data/snd/foo.wavD", nullptr}, {"data/snd/foo.wav", nullptr},
    };
    const int count = sizeof sources / sizeof sources[0];
    // Each pass expects the source numbered first to win, then removes its file so that the next
    // one must answer: pass 0 reads pref/foo.wav, pass 1 data/foo.wavD. The entry without a file
    // lives in the project, which is rewritten each pass.
    for (int first = 0; first < count; ++first) {
        Prj_Contents contents = Place_Sources(sources, count, first, "wav",
                                              [this](const char *f, const std::string &t) { put(f, t); });
        std::string error, project = work_.file("mt7shell.prj");
        ASSERT_TRUE(Write_Packed_Project(project, contents, &error)) << error;
        ASSERT_EQ(FirstCache(&project[0], "cache.ini"), 0);
        EXPECT_EQ(use("foo", "wav"), "source " + std::to_string(first));
        LastCache();
        if (sources[first].file)
            ::remove(path_of(sources[first].file).c_str());
    }
}

TEST_F(Shell_Cache_Test, OneRecordServesEveryThread)
{
    put("a.txt", "x");
    ASSERT_EQ(FirstCache(nullptr, nullptr), 0);
    CreateCacheGlobals();
    EXPECT_EQ(IsIntel(), 1);
    std::string n = "x", t = "dat";
    AddItemToCache(malloc(4), &n[0], &t[0], 4);
    int found = 0;
    // The join comes before found is read, so the captured locals outlive the thread and there is
    // no race on them.
    std::thread other([&] { found = LockItemEx(&n[0], &t[0]); });
    other.join();
    EXPECT_EQ(found, 1);
}
