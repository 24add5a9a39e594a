/*
 * Checks the name-keyed cache that builds an item on first request and shares it afterwards
 * through reference counts. Most tests use a small item class whose static counters show when the
 * cache builds or destroys something. The cache holds one reference for its entry and each
 * Use_Item gives the caller another, so callers release theirs and destroying the cache drops the
 * entry's. The last test repeats the basic request with the sound and tree classes.
 */
#include "util/cacheclass.h"

#include <gtest/gtest.h>
#include <string>

#include "gameobjs/entity/tree_object.h"
#include "sound/c3dnoise.h"
#include "util/fileio.h"

namespace cacheclass_test {

namespace {

// An item that counts how often it is built from a file and remembers the
// base directory that was current when it was.
class Loaded : public CMetaClass {
public:
    // Use_Item builds a missing item through this constructor from its name alone. The base path
    // is copied into a string because the thread's path can change later, and a null path is
    // recorded as empty.
    explicit Loaded(char *name) : CMetaClass(name)
    {
        ++Builds;
        char *path = nullptr;
        char *file = nullptr;
        Get_Path_And_Filename(path, file);
        Base_At_Build = path ? path : "";
    }
    ~Loaded() override { ++Destroyed; }

    std::string Base_At_Build;
    // Static, because the cache creates the items itself and a test must still count them after
    // they are gone. SetUp sets both counters back to 0.
    static int Builds;
    static int Destroyed;
};
int Loaded::Builds = 0;
int Loaded::Destroyed = 0;

class CacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Loaded::Builds = 0;
        Loaded::Destroyed = 0;
    }
};

TEST_F(CacheTest, SecondRequestSharesTheFirstItem)
{
    // Made with new so that the cache can be destroyed inside the test and the effect on Destroyed
    // checked.
    Cache_Class<Loaded, 128> *cache = new Cache_Class<Loaded, 128>;
    Loaded *first = cache->Use_Item("GEAR01");
    Loaded *second = cache->Use_Item("GEAR01");
    EXPECT_EQ(first, second);
    EXPECT_EQ(Loaded::Builds, 1);
    EXPECT_EQ(first->Get_Ref_Count(), 3);   // the entry's and two callers'
    first->Release();
    second->Release();
    delete cache;
    EXPECT_EQ(Loaded::Destroyed, 1);
}

TEST_F(CacheTest, NamesDifferingInCaseAreTwoEntries)
{
    Cache_Class<Loaded, 128> cache;
    Loaded *upper = cache.Use_Item("Tree");
    Loaded *lower = cache.Use_Item("tree");
    EXPECT_NE(upper, lower);
    EXPECT_EQ(Loaded::Builds, 2);
    upper->Release();
    lower->Release();
}

TEST_F(CacheTest, NameLengthLimit)
{
    Cache_Class<Loaded, 128> cache;
    // The asserted condition works out to a length below 127, so 126 characters is the longest
    // accepted name.
    std::string longest(126, 'a');
    Loaded *item = cache.Use_Item(longest.c_str());
    EXPECT_STREQ(item->Name, longest.c_str());
    EXPECT_EQ(cache.Find_Item(longest.c_str()), item);
    item->Release();

    std::string too_long(127, 'a');
    // EXPECT_DEATH takes a regular expression, hence the escaped parentheses and asterisks. The
    // failing call runs in a child process, so this cache is unaffected.
    const char *condition = "strlen \\(Name\\) < \\(sizeof \\(CACHE_ENTRY\\) - sizeof \\(T\\*\\) -1\\)";
    EXPECT_DEATH(cache.Use_Item(too_long.c_str()), condition);
    EXPECT_DEATH(cache.Find_Item(too_long.c_str()), condition);
}

TEST_F(CacheTest, AddItemKeepsTheFirstOfAName)
{
    Cache_Class<Loaded, 128> cache;
    char name[] = "ROCK";
    Loaded *kept = new Loaded(name);
    Loaded *duplicate = new Loaded(name);
    cache.Add_Item(kept);
    cache.Add_Item(duplicate);
    // Add_Item takes a reference of its own, 1 + 1 = 2, and the caller still has to release the
    // first one. The rejected duplicate stays at 1 and belongs to the caller alone.
    EXPECT_EQ(kept->Get_Ref_Count(), 2);
    EXPECT_EQ(duplicate->Get_Ref_Count(), 1);
    EXPECT_EQ(cache.Find_Item("ROCK"), kept);
    Loaded *used = cache.Use_Item("ROCK");
    EXPECT_EQ(used, kept);
    EXPECT_EQ(Loaded::Builds, 2);   // the two made here, none by the cache
    used->Release();
    kept->Release();
    duplicate->Release();
}

TEST_F(CacheTest, FindItemLoadsNothing)
{
    Cache_Class<Loaded, 128> cache;
    EXPECT_EQ(cache.Find_Item("NONE"), nullptr);
    EXPECT_EQ(Loaded::Builds, 0);
    EXPECT_EQ(cache.Begin(), nullptr);
}

TEST_F(CacheTest, IteratesInInsertionOrder)
{
    Cache_Class<Loaded, 128> cache;
    // The names are out of alphabetical order, so a sorted walk would give "ABC" and fail.
    const char *names[] = {"C", "A", "B"};
    for (const char *name : names)
        cache.Use_Item(name)->Release();
    std::string order;
    // Next takes no argument: the position is not held by the caller, so walks over one cache must
    // not be nested.
    for (Loaded *item = cache.Begin(); item; item = cache.Next())
        order += item->Name;
    EXPECT_EQ(order, "CAB");
    EXPECT_EQ(cache.Next(), nullptr);
}

TEST_F(CacheTest, DestroyingReleasesEachItemOnceAndHeldItemsSurvive)
{
    Cache_Class<Loaded, 128> *cache = new Cache_Class<Loaded, 128>;
    cache->Use_Item("ONE")->Release();
    Loaded *held = cache->Use_Item("TWO");
    // ONE has only the entry's reference left and is destroyed here. TWO goes from 2 to 1 and
    // lives until its holder releases it.
    delete cache;
    EXPECT_EQ(Loaded::Destroyed, 1);
    EXPECT_EQ(held->Get_Ref_Count(), 1);
    EXPECT_STREQ(held->Name, "TWO");
    held->Release();
    EXPECT_EQ(Loaded::Destroyed, 2);
}

TEST_F(CacheTest, ItemsAreBuiltUnderTheCachePath)
{
    Set_Path("base/");
    Cache_Class<Loaded, 128> plain;
    Loaded *a = plain.Use_Item("A");
    EXPECT_EQ(a->Base_At_Build, "base/");   // no path of its own: left as it was

    Cache_Class<Loaded, 128> objects;
    objects.SetCachePath("objects/");
    EXPECT_STREQ(objects.GetCachePath(), "objects/");
    // The cache's own path must be current before the item is constructed, since the constructor
    // is where files would be looked up.
    Loaded *b = objects.Use_Item("B");
    EXPECT_EQ(b->Base_At_Build, "objects/");
    a->Release();
    b->Release();
    // The path set above belongs to the thread, not to a cache, so it would otherwise carry over
    // into later tests.
    Free_Path_And_Filename();
}

TEST(CacheInstances, SoundAndTreeCachesBuildTheirItems)
{
    // The count of 2 after one request is the entry's reference plus the caller's.
    Cache_Class<C3DNoise, 128> sounds;
    C3DNoise *noise = sounds.Use_Item("EXPLODE1");
    EXPECT_STREQ(noise->Name, "EXPLODE1");
    EXPECT_FLOAT_EQ(noise->Get_Volume_Factor(), 1.0f);
    EXPECT_FLOAT_EQ(noise->Get_Pitch_Factor(), 1.0f);
    EXPECT_FALSE(noise->IsItPlaying());
    EXPECT_EQ(noise->Get_Ref_Count(), 2);
    noise->Release();

    Cache_Class<Tree_Object_Class, 128> trees;
    Tree_Object_Class *tree = trees.Use_Item("PINE");
    EXPECT_STREQ(tree->Name, "PINE");
    EXPECT_EQ(tree->Get_Ref_Count(), 2);
    tree->Release();
}

}  // namespace

}  // namespace cacheclass_test
