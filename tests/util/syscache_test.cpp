/*
 * Exercises the item cache by laying out loose files, a packed project and ini files in a sandbox,
 * opening the cache over them and fetching items by name and type. The fixture's helpers copy
 * names into writable buffers and wrap the calls that fetch, add, lock, unlock and remove. Every
 * fetch or add leaves a lock behind, so a test must unlock an item before it can expect a purge,
 * flush or nuke to take it. Tests often delete a source file after the first fetch, so that a
 * later success can only come from memory. The last test runs several threads, each with its own
 * cache record.
 */
#include "tests/util/prj_test_support.h"

#include "util/syscache.h"
#include "util/arraylist.h"
#include "util/syscache_local.h"
#include "util/vesk_paths.h"

#include "tests/support/temp_dir.h"

#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <set>
#include <thread>
#include <unistd.h>

namespace {

// Shared by the whole program and not reset between tests, so tests may rely on the order of the
// times but not on their values.
uint64_t g_clock = 0;
// Adds one on each call, so no two uses of an item get the same time and the oldest item is always
// well defined. A real clock could give ties and make the purge tests depend on speed.
uint64_t fake_clock()
{
    return ++g_clock;
}

// A home with a preference directory, and a working directory to run in.
class Cache_Test : public ::testing::Test {
protected:
    // Closes the cache before its record is freed. This also runs after tests that have already
    // called LastCache, and after LanguageLetter, which opens no cache, so both calls must cope
    // with that.
    void TearDown() override
    {
        LastCache();
        FreeCacheGlobals();
    }

    // Writes a file under the working directory, or the preference
    // directory when the name starts with "pref/".
    std::string put(const std::string &name, const std::string &text)
    {
        if (name.compare(0, 5, "pref/") == 0)
            return write_file(pref_ + "/" + name.substr(5), text);
        return work_.write(name, text);
    }

    // Creates each parent directory in turn, then writes the file: for "/t/dirA/foo.tga" it makes
    // "/t" and then "/t/dirA". The scan starts at 1 so that a leading slash doesn't ask for an
    // empty path. The result of mkdir is ignored because most parents exist already.
    std::string write_file(const std::string &path, const std::string &text)
    {
        for (size_t i = 1; i < path.size(); ++i)
            if (path[i] == '/')
                mkdir(path.substr(0, i).c_str(), 0700);
        EXPECT_TRUE(Write_Bytes(path, Bytes_Of(text)));
        return path;
    }

    // Maps the name the same way as put. Removing a file that isn't there is no error, which
    // LanguageLetter relies on in its first round.
    void unput(const std::string &name)
    {
        std::string path = name.compare(0, 5, "pref/") == 0 ? pref_ + "/" + name.substr(5) : work_.file(name);
        ::remove(path.c_str());
    }

    // Opens the cache over a freshly written project, or over loose files alone when contents is
    // null. The path lives in project_ because FirstCache takes a writable pointer and the thread
    // test copies it later. A failed ASSERT here leaves only this helper, not the test that called
    // it.
    void open_cache(const Prj_Contents *contents, const char *typeFile = nullptr)
    {
        project_.clear();
        if (contents) {
            std::string error;
            project_ = work_.file("simpack.prj");
            ASSERT_TRUE(Write_Packed_Project(project_, *contents, &error)) << error;
        }
        EXPECT_EQ(FirstCache(contents ? &project_[0] : nullptr, typeFile), 0);
        // The clock goes in after FirstCache has set up the record, and before the test touches an
        // item.
        GetCacheGlobals()->timer_fn = fake_clock;
    }

    // The item's text through UseItemEx ("<none>" when it is nowhere).
    std::string use(const char *name, const char *type, int *size = nullptr)
    {
        // UseItemEx takes writable strings, so literals are copied first. The lock it takes is not
        // released here: a test that calls use twice must call unlock twice.
        std::string n = name, t = type;
        int got = -1;
        char *data = static_cast<char *>(UseItemEx(&n[0], &t[0], &got));
        if (size)
            *size = got;
        return data ? std::string(data, static_cast<size_t>(got)) : "<none>";
    }

    // Hands a zeroed block to the cache, which owns it from then on, even when it refuses the
    // item. The new item starts out locked.
    void add(const char *name, const char *type, size_t size)
    {
        std::string n = name, t = type;
        AddItemToCache(calloc(size, 1), &n[0], &t[0], static_cast<unsigned int>(size));
    }

    bool present(const char *name, const char *type)
    {
        std::string n = name, t = type;
        // Looks only at what the cache already holds and searches no files or project. The lock is
        // given back at once, so the item's lock count ends where it began.
        if (!LockItemEx(&n[0], &t[0]))
            return false;
        UnlockItemEx(&n[0], &t[0]);
        return true;
    }

    // Gives 1 when the item is in the cache and 0 when the item or its type is not.
    int unlock(const char *name, const char *type)
    {
        std::string n = name, t = type;
        return UnlockItemEx(&n[0], &t[0]);
    }

    // Gives 1 only when the item was removed; a locked item and a missing one both give 0.
    int nuke(const char *name, const char *type)
    {
        std::string n = name, t = type;
        return NukeItemEx(&n[0], &t[0]);
    }

    TYPE_NODE *type_node(const char *type) { return Find_Or_Add_Type(GetCacheGlobals(), type); }

    // Members are initialised in the order they are declared, so sandbox_ has to stay first: work_
    // refers to a member of it, and pref_ asks for the preference path once the sandbox is in
    // place.
    Game_Sandbox sandbox_{"mt7test"};
    Temp_Dir &work_ = sandbox_.work;
    std::string pref_ = vesk_getprefpath();
    std::string project_;
};

}  // namespace

// ---- Search order ----------------------------------------------------------

TEST_F(Cache_Test, MissSearchesFilesProjectAndWhereDirectoriesInOrder)
{
    // Sets the language letter to E, so a fetch of TGA also tries the type with an E added.
    put("lang.ini", "language = e\n");
    put("where.ini", "# search directories\nTGA = dirA;  dirB\t \n");
    // Listed from the first place searched to the last. An entry with a null file is an item of
    // the project. Among loose files the language variant wins in both directories before the
    // plain type is tried, while each where directory is tried for the variant and then the plain
    // type before moving on. The where entries spell the added letter in upper case, which matters
    // on a case-sensitive file system.
    const Search_Source sources[] = {
        {"pref/foo.tgae", nullptr}, {"foo.tgae", nullptr},      {"pref/foo.tga", nullptr},
        {"foo.tga", nullptr},       {nullptr, "tgae"},          {nullptr, "tga"},
        {"pref/dirA/foo.tgaE", nullptr}, {"pref/dirA/foo.tga", nullptr}, {"dirA/foo.tgaE", nullptr},
        {"dirA/foo.tga", nullptr},  {"pref/dirB/foo.tga", nullptr}, {"dirB/foo.tga", nullptr},
    };
    const int count = sizeof sources / sizeof sources[0];
    // Round n expects the text "source n", so each source is shown to win once all those before it
    // are gone.
    for (int first = 0; first < count; ++first) {
        Prj_Contents contents = Place_Sources(sources, count, first, "tga",
                                              [this](const char *f, const std::string &t) { put(f, t); });
        open_cache(&contents);
        EXPECT_EQ(use("FOO", "TGA"), "source " + std::to_string(first));
        // Without closing the cache, the next round would get this round's block from memory and
        // search nothing.
        LastCache();
        // Takes away the winner so that the next source can win. Project items need no removal,
        // since open_cache writes the project anew in each round.
        if (sources[first].file)
            unput(sources[first].file);
    }
    open_cache(nullptr);
    EXPECT_EQ(use("FOO", "TGA"), "<none>");
}

TEST_F(Cache_Test, HitReturnsTheSameBlockWithoutTouchingFiles)
{
    put("foo.tga", "pixels");
    open_cache(nullptr);
    char name[] = "foo", type[] = "tga";
    int size = 0;
    void *first = UseItemEx(name, type, &size);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(size, 6);
    EXPECT_STREQ(name, "foo");   // the caller's strings stay as they were
    EXPECT_STREQ(type, "tga");
    // The block holds one zero byte beyond the six that size reports, so text can be read as a C
    // string.
    EXPECT_EQ(static_cast<char *>(first)[6], '\0');
    // With the file gone, the next fetch can only succeed from the cache.
    unput("foo.tga");
    char upper[] = "FOO", upperType[] = "TGA";
    EXPECT_EQ(UseItemEx(upper, upperType, &size), first);
    // Two locks: one unlock leaves the item locked.
    EXPECT_EQ(unlock("foo", "tga"), 1);
    // The two fetches made two locks and one unlock leaves one, so the nuke is refused. After the
    // second unlock the count is zero and the nuke succeeds.
    EXPECT_EQ(nuke("foo", "tga"), 0);
    EXPECT_EQ(unlock("Foo", "Tga"), 1);
    EXPECT_EQ(nuke("foo", "tga"), 1);
    EXPECT_EQ(use("foo", "tga"), "<none>");
}

TEST_F(Cache_Test, NullProjectSearchesOnlyFiles)
{
    put("a.txt", "loose");
    open_cache(nullptr);
    EXPECT_EQ(GetCacheGlobals()->projectOpen, 0);
    EXPECT_EQ(use("a", "txt"), "loose");
    int size = 0;
    std::string n = "a", t = "txt";
    // Closing drops the loose item fetched above, so the project-only fetch can't find it in
    // memory.
    LastCache();
    open_cache(nullptr);
    EXPECT_EQ(UseItemExFromProjectFileOnly(&n[0], &t[0], &size), nullptr);
}

TEST_F(Cache_Test, ProjectOnlyFetchIgnoresFiles)
{
    put("a.txt", "loose");
    Prj_Contents contents;
    contents.items.push_back(Make_Item("b", "txt", Bytes_Of("packed"), PRJ_METHOD_STORED));
    open_cache(&contents);
    std::string a = "a", b = "b", t = "txt";
    int size = 0;
    EXPECT_EQ(UseItemExFromProjectFileOnly(&a[0], &t[0], &size), nullptr);
    char *data = static_cast<char *>(UseItemExFromProjectFileOnly(&b[0], &t[0], &size));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(data, static_cast<size_t>(size)), "packed");
    // Both kinds of fetch share one cache: the ordinary one returns the block that the
    // project-only one loaded.
    EXPECT_EQ(UseItemEx(&b[0], &t[0], &size), data);
}

TEST_F(Cache_Test, DamagedProjectItemFallsBackToTheWhereDirectories)
{
    put("where.ini", "txt=data\n");
    put("data/foo.txt", "from where");
    Prj_Contents contents;
    contents.items.push_back(Make_Item("foo", "txt", Pattern_Bytes(500, 2), PRJ_METHOD_ZLIB));
    std::string error;
    std::string path = work_.file("simpack.prj");
    ASSERT_TRUE(Write_Packed_Project(path, contents, &error));
    std::vector<uint8_t> prj = Bytes_Of(Read_File(path));
    // Changes the fifth byte of the compressed data of the only item. The header stays intact, so
    // the fault shows up only when the item is decompressed.
    prj[PRJ_ITEM_HEADER_SIZE + 4] ^= 0x5A;
    ASSERT_TRUE(Write_Bytes(path, prj));
    project_ = path;
    Log_Capture log;
    // Calls FirstCache directly because open_cache would write the project again and undo the
    // damage.
    ASSERT_EQ(FirstCache(&project_[0], nullptr), 0);
    EXPECT_EQ(use("foo", "txt"), "from where");
    EXPECT_TRUE(log.Contains("does not decompress"));
}

TEST_F(Cache_Test, NamesWithPathSeparatorsNameNoItem)
{
    put("secret.txt", "secret");
    // This file exists, so the empty answer for "dir/x" comes from refusing the name and not from
    // a failed search.
    put("dir/x.txt", "x");
    open_cache(nullptr);
    Log_Capture log;
    EXPECT_EQ(use("../outside/secret", "txt"), "<none>");
    EXPECT_EQ(use("dir/x", "txt"), "<none>");
    EXPECT_EQ(use("x", "/txt"), "<none>");
    EXPECT_TRUE(log.Contains("refused item name"));
}

TEST_F(Cache_Test, PackItemsEnterTheCache)
{
    Prj_Contents contents;
    contents.packs.push_back({"sfx", {Make_Item("boom", "wav", Bytes_Of("boom"), PRJ_METHOD_ZLIB),
                                      Make_Item("bang", "wav", Bytes_Of("bang"), PRJ_METHOD_STORED)}});
    open_cache(&contents);
    EXPECT_FALSE(present("boom", "wav"));
    char tag[] = "sfx";
    // Before this call the pack's items exist only in the archive. Loading the pack delivers them
    // all to the cache, without a fetch for each one.
    LoadPackItem(tag);
    EXPECT_TRUE(present("boom", "wav"));
    EXPECT_TRUE(present("bang", "wav"));
    EXPECT_EQ(use("bang", "wav"), "bang");
}

TEST_F(Cache_Test, LanguageLetter)
{
    struct Case {
        const char *file;   // null: no lang.ini
        char letter;
    };
    // The letter is the last non-blank character of the value, in upper case: "language = de"
    // gives E. Only the first line counts, so a blank line before the setting gives X, as do an
    // empty value, another key and a missing file.
    const Case cases[] = {
        {nullptr, 'X'},          {"language = e\n", 'E'}, {"language = f \r\n", 'F'}, {"lang = e\n", 'X'},
        {"language =\n", 'X'},   {"language = de", 'E'},  {"\nlanguage = e\n", 'X'},
    };
    for (const Case &c : cases) {
        unput("lang.ini");
        if (c.file)
            put("lang.ini", c.file);
        EXPECT_EQ(GetLanguageCode(), c.letter) << (c.file ? c.file : "(none)");
    }
}

TEST_F(Cache_Test, WhereFileLines)
{
    // Blanks after "=" and ";" and at the end of the line are dropped, but a blank before ";"
    // stays, which gives "one " with its space. Types match without regard to case, so the "Tga"
    // line adds "four" to the first entry, and that entry keeps its spelling "tga". The comment
    // and the line without "=" add nothing, which leaves two entries.
    put("where.ini", "#TGA = ignored\n"
                     "tga= one ;\t two;three  \r\n"
                     "WAV =sounds\n"
                     "Tga =four\n"
                     "no equals sign\n");
    open_cache(nullptr);
    ArrayList *where = GetCacheGlobals()->whereList;
    ASSERT_EQ(where->count, 2);
    WHERE_NODE *tga = static_cast<WHERE_NODE *>(where->items[0]);
    EXPECT_STREQ(tga->type, "tga");
    ASSERT_EQ(tga->list->count, 4);
    const char *expected[] = {"one ", "two", "three", "four"};
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(static_cast<char *>(tga->list->items[i]), expected[i]);
    EXPECT_STREQ(static_cast<WHERE_NODE *>(where->items[1])->type, "WAV");
}

TEST(Cache_Helpers, SplitFileType)
{
    char name[32], type[32];
    // With a type buffer the result is the address of name as an integer; with a null type it is
    // the length of the name part. The split is at the first dot, so "a.b.c" gives "a" and "b.c".
    EXPECT_EQ(SplitFileType("foo.tga", name, type), reinterpret_cast<intptr_t>(name));
    EXPECT_STREQ(name, "foo");
    EXPECT_STREQ(type, "tga");
    SplitFileType("a.b.c", name, type);
    EXPECT_STREQ(name, "a");
    EXPECT_STREQ(type, "b.c");
    EXPECT_EQ(SplitFileType("hello.wav", name, nullptr), 5);
    EXPECT_EQ(SplitFileType("nodot", name, nullptr), 5);
}

// ---- The store --------------------------------------------------------------

TEST_F(Cache_Test, TypeFileLines)
{
    // A value of -1 selects the default, 1021 chains or 1048576 bytes, and so does a hash size of
    // 0. The second wav line replaces the first. The "bad" line lacks its third field and is
    // skipped.
    put("simcache.ini", "# type hash limit\n"
                        "tga -1 -1\n"
                        "wav 13 2000\n"
                        "wav\t17\t3000\n"
                        "bad 5\n"
                        "zero 0 500\n");
    open_cache(nullptr, "simcache.ini");
    EXPECT_EQ(GetCacheGlobals()->typeCache->count, 3);
    TYPE_NODE *tga = type_node("TGA");
    EXPECT_EQ(tga->hashSize, 1021);
    EXPECT_EQ(tga->memLimit, 1048576);
    TYPE_NODE *wav = type_node("wav");
    EXPECT_EQ(wav->hashSize, 17);
    EXPECT_EQ(wav->memLimit, 3000);
    TYPE_NODE *zero = type_node("ZERO");
    EXPECT_EQ(zero->hashSize, 1021);
    EXPECT_EQ(zero->memLimit, 500);
    EXPECT_EQ(GetCacheGlobals()->typeCache->count, 3);   // BAD was not made
}

TEST_F(Cache_Test, PurgeRemovesTheOldestUnlockedItemsFirst)
{
    // The limit is 100 bytes and each item has 30, so three items make 90 and a fourth forces a
    // purge.
    put("simcache.ini", "dat 7 100\n");
    open_cache(nullptr, "simcache.ini");
    add("a", "dat", 30);
    add("b", "dat", 30);
    add("c", "dat", 30);
    for (const char *n : {"a", "b", "c"})
        unlock(n, "dat");
    // This fetch is a hit that gives a newer time, which makes b the oldest even though a was
    // added first.
    use("a", "dat");   // a is now the most recently used
    unlock("a", "dat");

    add("d", "dat", 30);   // 120 >= 100: b, the oldest, goes
    EXPECT_FALSE(present("b", "dat"));
    EXPECT_TRUE(present("a", "dat"));
    EXPECT_TRUE(present("c", "dat"));
    // Removing b leaves 60, and d brings the total to 90.
    EXPECT_EQ(type_node("dat")->memUsed, 90);

    std::string c = "c", t = "dat";
    // Locks c directly, since present would release the lock again. d still has the lock from
    // being added, so a is the only candidate left.
    LockItemEx(&c[0], &t[0]);
    add("e", "dat", 30);   // c and d are locked: a goes
    EXPECT_FALSE(present("a", "dat"));
    EXPECT_TRUE(present("c", "dat"));
    EXPECT_TRUE(present("d", "dat"));

    add("f", "dat", 30);   // everything is locked: nothing goes
    // With c, d and e locked, adding f goes over the limit: 90 + 30 = 120, in four items.
    EXPECT_EQ(type_node("dat")->memUsed, 120);
    EXPECT_EQ(type_node("dat")->itemCount, 4);
}

TEST_F(Cache_Test, ItemFetchedTwiceAndUnlockedOnceSurvivesNukeAndPurge)
{
    put("simcache.ini", "dat 7 100\n");
    put("x.dat", std::string(40, 'x'));
    open_cache(nullptr, "simcache.ini");
    use("x", "dat");
    use("x", "dat");
    unlock("x", "dat");
    EXPECT_EQ(nuke("x", "dat"), 0);
    std::string t = "dat";
    // A null name addresses the whole type. The result is 1 because the type exists, although its
    // only item is locked and stays.
    EXPECT_EQ(NukeItemEx(nullptr, &t[0]), 1);
    // 40 + 80 passes the limit of 100, so a purge runs, and the remaining lock protects x.
    add("y", "dat", 80);
    EXPECT_TRUE(present("x", "dat"));
}

TEST_F(Cache_Test, NukeWithoutUnlockKeepsTheItemForTheNextFetch)
{
    put("img.tga", "image");
    open_cache(nullptr);
    std::string n = "img", t = "tga";
    void *first = UseItemEx(&n[0], &t[0], nullptr);
    // The lock from the fetch is still held, so the nuke gives 0 and leaves the block in place.
    EXPECT_EQ(NukeItemEx(&n[0], &t[0]), 0);
    unput("img.tga");
    EXPECT_EQ(UseItemEx(&n[0], &t[0], nullptr), first);
}

TEST_F(Cache_Test, RemovingAnyItemOfAChainLeavesTheOthersReachable)
{
    // One chain for the whole type puts all three names in the same list, so the rounds remove its
    // first, middle and last item.
    put("simcache.ini", "one 1 -1\n");
    const char *names[] = {"x", "y", "z"};
    for (int removed = 0; removed < 3; ++removed) {
        open_cache(nullptr, "simcache.ini");
        for (const char *n : names) {
            add(n, "one", 4);
            unlock(n, "one");
        }
        EXPECT_EQ(nuke(names[removed], "one"), 1);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(present(names[i], "one"), i != removed) << "removed " << removed << ", item " << i;
        EXPECT_EQ(type_node("one")->itemCount, 2);
        LastCache();
    }
}

TEST_F(Cache_Test, UnlockBelowZeroCountsAsUnlocked)
{
    open_cache(nullptr);
    add("a", "dat", 4);
    EXPECT_EQ(unlock("a", "dat"), 1);
    // A second unlock takes the count past zero. The item must still count as unlocked, which the
    // nuke below shows by succeeding.
    EXPECT_EQ(unlock("a", "dat"), 1);
    EXPECT_EQ(unlock("missing", "dat"), 0);
    EXPECT_EQ(unlock("a", "nope"), 0);
    EXPECT_EQ(nuke("a", "dat"), 1);
    EXPECT_EQ(nuke("a", "dat"), 0);
}

TEST_F(Cache_Test, ItemLargerThanItsLimitIsAddedAnyway)
{
    put("simcache.ini", "big 3 10\n");
    open_cache(nullptr, "simcache.ini");
    // The item alone is five times the limit and there is nothing to purge, yet it is kept. The
    // limit drives removal; it doesn't refuse an item.
    add("huge", "big", 50);
    EXPECT_TRUE(present("huge", "big"));
    EXPECT_EQ(type_node("big")->memUsed, 50);
}

TEST_F(Cache_Test, FlushRemovesEveryUnlockedItem)
{
    open_cache(nullptr);
    for (const char *n : {"a", "b", "c", "d"})
        add(n, "dat", 10);
    unlock("a", "dat");
    unlock("c", "dat");
    char type[] = "dat";
    // Gives 1 when the type exists, and turns the caller's string to upper case in place, so it
    // must be writable. Only a and c were unlocked, so only they go.
    EXPECT_EQ(FlushCacheType(type), 1);
    EXPECT_STREQ(type, "DAT");
    EXPECT_FALSE(present("a", "dat"));
    EXPECT_TRUE(present("b", "dat"));
    EXPECT_FALSE(present("c", "dat"));
    EXPECT_TRUE(present("d", "dat"));
    char other[] = "zzz";
    EXPECT_EQ(FlushCacheType(other), 0);
    EXPECT_EQ(NukeItemEx(nullptr, other), 0);
}

TEST_F(Cache_Test, TypeTableHoldsAtMost32Types)
{
    open_cache(nullptr);
    Log_Capture log;
    // Types t0 to t31 fill the table and t32 finds no room. All use the same item name, since an
    // item is identified by its name together with its type.
    for (int i = 0; i < 33; ++i) {
        std::string type = "t" + std::to_string(i);
        add("item", type.c_str(), 8);   // the refused block is released (the leak checker watches)
    }
    EXPECT_TRUE(present("item", "t31"));
    EXPECT_FALSE(present("item", "t32"));
    EXPECT_TRUE(log.Contains("no room for a type"));
}

TEST_F(Cache_Test, StatusLog)
{
    // A single chain for type one makes its five items collide and brings out the warning line;
    // the two tga items draw none.
    put("simcache.ini", "tga 2 -1\none 1 -1\n");
    open_cache(nullptr, "simcache.ini");
    add("locked", "tga", 10);
    add("free", "tga", 5);
    unlock("free", "tga");
    for (const char *n : {"a", "b", "c", "d", "e"})
        add(n, "one", 1);
    EXPECT_EQ(OutputCacheState(work_.file("state.txt").c_str()), 1);
    // Locked memory is the 10 bytes of "locked" plus five items of 1 byte, which makes 15; "free"
    // gives the other 5. ONE comes before TGA although the ini file lists them the other way
    // round.
    EXPECT_EQ(Read_File(work_.file("state.txt")), "---- Cache Status Log ----\n"
                                                   "\ntype=ONE\nhashSize=1\nCache items=5 mem=5\n"
                                                   "warning hash 0 has 5 items\n"
                                                   "Total lock item: 5\nTotal unlock item: 0\n"
                                                   "\ntype=TGA\nhashSize=2\nCache items=2 mem=15\n"
                                                   "Total lock item: 1\nTotal unlock item: 1\n"
                                                   "\nLocked cache memory: 15\n"
                                                   "Unlocked cache memory: 5\n"
                                                   "Total cache memory: 20\n"
                                                   "\n---- End of Log ----\n");
    EXPECT_EQ(OutputCacheState(work_.file("no/such/dir/state.txt").c_str()), 0);
}

namespace {
int g_objects_freed = 0;
struct Mesh {
    int bytes;
};
// Turns raw bytes into a Mesh and writes the new size back through size, which the cache then
// charges. It doesn't free data, so the raw block remains the caller's business.
void *make_mesh(void *data, size_t *size)
{
    Mesh *m = static_cast<Mesh *>(malloc(sizeof(Mesh)));
    // The 1000 shows that the contents arrived as well as the size: "MESHDATA" has 8 bytes and
    // starts with M, giving 1008.
    m->bytes = static_cast<int>(*size) + (static_cast<char *>(data)[0] == 'M' ? 1000 : 0);
    *size = sizeof(Mesh);
    return m;
}
void free_mesh(void *m)
{
    ++g_objects_freed;
    free(m);
}
}  // namespace

TEST_F(Cache_Test, UseAndProcessCachesTheProcessedObject)
{
    put("OBJ.MSH", "MESHDATA");
    open_cache(nullptr);
    g_objects_freed = 0;
    std::string n = "obj", t = "msh";
    Mesh *m = static_cast<Mesh *>(UseAndProcess(&n[0], &t[0], make_mesh, free_mesh));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->bytes, 1008);
    EXPECT_EQ(UseAndProcess(&n[0], &t[0], make_mesh, free_mesh), m);
    // The type is charged for the Mesh, not for the 8 raw bytes of the file.
    EXPECT_EQ(type_node("MSH")->memUsed, static_cast<int32_t>(sizeof(Mesh)));
    std::string missing = "none";
    EXPECT_EQ(UseAndProcess(&missing[0], &t[0], make_mesh, free_mesh), nullptr);
    LastCache();
    // The object was fetched twice and never unlocked. Closing the cache frees it all the same,
    // exactly once and through free_mesh.
    EXPECT_EQ(g_objects_freed, 1);
}

TEST_F(Cache_Test, UseAndProcessReadsTheProjectWhenOneIsOpen)
{
    put("where.ini", "msh = models\n");
    put("models/obj.msh", "from where");
    Prj_Contents contents;
    contents.items.push_back(Make_Item("packed", "msh", Bytes_Of("MESH"), PRJ_METHOD_ZLIB));
    open_cache(&contents);
    std::string obj = "obj", packed = "packed", t = "msh";
    // While a project is open, the where directories are not searched for a processed item. The
    // same name is found below, after reopening without a project.
    EXPECT_EQ(UseAndProcess(&obj[0], &t[0], nullptr, nullptr), nullptr);
    char *data = static_cast<char *>(UseAndProcess(&packed[0], &t[0], nullptr, nullptr));
    ASSERT_NE(data, nullptr);
    EXPECT_STREQ(data, "MESH");
    LastCache();
    open_cache(nullptr);
    data = static_cast<char *>(UseAndProcess(&obj[0], &t[0], nullptr, nullptr));
    ASSERT_NE(data, nullptr);
    EXPECT_STREQ(data, "from where");
}

// ---- Threads ---------------------------------------------------------------

TEST_F(Cache_Test, EachThreadHasItsOwnRecordAndProject)
{
    CreateCacheGlobals();
    Prj_Contents contents;
    for (int i = 0; i < 20; ++i)
        contents.items.push_back(Make_Item("item" + std::to_string(i), "dat", Pattern_Bytes(2000 + i, i),
                                           i % 2 ? PRJ_METHOD_ZLIB : PRJ_METHOD_STORED));
    open_cache(&contents);
    std::string n0 = "item0", t = "dat";
    // Stays locked, so the check after the threads can expect the very same block.
    void *mine = UseItemEx(&n0[0], &t[0], nullptr);
    CACHE_GLOBALS *main_record = GetCacheGlobals();

    constexpr int THREADS = 4;
    // Workers count mismatches here, and the main thread checks the total after the joins.
    std::atomic<int> failures{0};
    CACHE_GLOBALS *records[THREADS] = {};
    void *blocks[THREADS] = {};
    std::vector<std::thread> threads;
    for (int k = 0; k < THREADS; ++k) {
        // k is copied, so each worker writes only its own slots of records and blocks and they
        // need no lock.
        threads.emplace_back([&, k] {
            std::string path = project_;
            FirstCache(&path[0], nullptr);
            records[k] = GetCacheGlobals();
            for (int round = 0; round < 50; ++round) {
                for (int i = 0; i < 20; ++i) {
                    std::string n = "item" + std::to_string(i), type = "dat";
                    int size = 0;
                    uint8_t *data = static_cast<uint8_t *>(UseItemEx(&n[0], &type[0], &size));
                    if (!data || std::vector<uint8_t>(data, data + size) != Pattern_Bytes(2000 + i, i))
                        ++failures;
                    if (i == 0)
                        blocks[k] = data;
                    UnlockItemEx(&n[0], &type[0]);
                }
                std::string type = "DAT";
                // Every item has been unlocked by now, so the flush empties the type and the next
                // round must read the project again.
                FlushCacheType(&type[0]);
            }
            std::string n = "item0", type = "dat";
            blocks[k] = UseItemEx(&n[0], &type[0], nullptr);
            // Both calls act on the record of the calling thread, so each worker has to close and
            // free its own before it ends.
            LastCache();
            FreeCacheGlobals();
        });
    }
    for (std::thread &th : threads)
        th.join();
    EXPECT_EQ(failures.load(), 0);
    std::set<CACHE_GLOBALS *> distinct(records, records + THREADS);
    distinct.insert(main_record);
    EXPECT_EQ(distinct.size(), static_cast<size_t>(THREADS + 1));
    // The main thread's cache was never touched by the others.
    EXPECT_EQ(GetCacheGlobals(), main_record);
    EXPECT_EQ(UseItemEx(&n0[0], &t[0], nullptr), mine);
    // Only item0 is counted: nothing the workers loaded went into this thread's cache.
    EXPECT_EQ(type_node("DAT")->itemCount, 1);
}
