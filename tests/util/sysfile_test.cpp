/*
 * Writes small projects to a temporary folder, opens them and checks what comes back, first for
 * whole files and then for damaged ones. A project is a pair: the .prj archive holds the items,
 * each behind a header, and the .map directory says where they lie. Single items come back through
 * LoadPrjItem, while packs are delivered item by item to a callback that records them in a global
 * list. The damage tests patch bytes of either file in memory, save them and open the project
 * again. They expect a bad directory to stop the opening, and a bad item to fail only when it is
 * loaded.
 */
#include "tests/util/prj_test_support.h"

#include "util/syscache.h"
#include "util/sysfile.h"

#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <tuple>

namespace {

// A copy of one delivery from a pack. had_data tells an item that came without a block from one
// that is merely empty, since data is empty in both cases.
struct Delivered {
    std::string name;
    std::string type;
    unsigned int size;
    std::vector<uint8_t> data;
    bool had_data;
};
// Global because the callback has no parameter for passing state. TearDown clears it so that
// deliveries don't leak into the next test.
std::vector<Delivered> g_delivered;

// Receives ownership of data, so it copies the bytes and frees the block. data may be null when an
// item couldn't be unpacked; size is recorded even then.
void collect(void *data, char *name, char *type, unsigned int size)
{
    Delivered d{name, type, size, {}, data != nullptr};
    if (data)
        d.data.assign(static_cast<uint8_t *>(data), static_cast<uint8_t *>(data) + size);
    g_delivered.push_back(d);
    free(data);
}

// A project written into a temporary folder and opened; closed at the end.
class Project_Test : public ::testing::Test {
public:
    void TearDown() override
    {
        LastPrjFile();
        FreeCacheGlobals();
        g_delivered.clear();
    }

    // Returns the path of the archive; the directory lands beside it with the extension .map. It
    // uses EXPECT because ASSERT can't be used in a function that returns a value.
    std::string write(const Prj_Contents &contents, const std::string &base = "game")
    {
        std::string path = dir_.file(base + ".prj");
        std::string error;
        EXPECT_TRUE(Write_Packed_Project(path, contents, &error)) << error;
        return path;
    }

    // The path goes into a member because FirstPrjFile edits it in place, and a test inspects the
    // result afterwards. Gives 1 on success and 0 on failure.
    int open(const std::string &path, char language = 'E')
    {
        path_buffer_ = path;
        return FirstPrjFile(&path_buffer_[0], collect, language);
    }

    // The item's bytes as LoadPrjItem gives them (empty and false when null).
    bool load(const char *name, const char *type, std::vector<uint8_t> *out)
    {
        unsigned int size = 12345;
        std::string n = name, t = type;
        uint8_t *data = static_cast<uint8_t *>(LoadPrjItem(&n[0], &t[0], &size));
        // Cleared before the null check, so a failed load can't leave bytes of an earlier item
        // behind.
        out->clear();
        if (!data)
            return false;
        out->assign(data, data + size);
        EXPECT_EQ(data[size], 0) << "a zero byte follows every item";
        // The caller owns the loaded block. No cache is involved here, so each load gives a block
        // that has to be freed.
        free(data);
        return true;
    }

    Temp_Dir dir_;
    std::string path_buffer_;
};

// Differs from plain_bytes in both length and pattern, so picking the wrong item can't go
// unnoticed.
std::vector<uint8_t> variant_bytes()
{
    return Pattern_Bytes(3000, 7);
}

std::vector<uint8_t> plain_bytes()
{
    return Pattern_Bytes(4100, 99);
}

}  // namespace

// The tuple holds the storage method and whether a language variant of foo exists, which makes
// four runs.
class Project_Round_Trip : public Project_Test, public ::testing::WithParamInterface<std::tuple<int, bool>> {};

TEST_P(Project_Round_Trip, ItemsComeBackByteForByte)
{
    int method = std::get<0>(GetParam());
    bool variant = std::get<1>(GetParam());
    Prj_Contents contents;
    contents.items.push_back(Make_Item("foo", "tga", plain_bytes(), method));
    if (variant)
        contents.items.push_back(Make_Item("foo", "tgae", variant_bytes(), method));
    contents.items.push_back(Make_Item("bar", "tga", Bytes_Of("only plain"), method));
    // An empty item must come back as a block of size 0, not as null, under both methods.
    contents.items.push_back(Make_Item("empty", "txt", {}, method));
    // The 70000 bytes don't fit in 16 bits, and the name uses all eight characters of the name
    // field.
    contents.items.push_back(Make_Item("longname", "wav", Pattern_Bytes(70000, 3), method));
    ASSERT_EQ(open(write(contents)), 1);

    std::vector<uint8_t> got;
    ASSERT_TRUE(load("FOO", "TGA", &got));
    // The project is open with letter E, so asking for TGA finds "tgae" first when it exists.
    EXPECT_EQ(got, variant ? variant_bytes() : plain_bytes());
    ASSERT_TRUE(load("BAR", "TGA", &got));
    EXPECT_EQ(got, Bytes_Of("only plain"));
    ASSERT_TRUE(load("EMPTY", "TXT", &got));
    EXPECT_TRUE(got.empty());
    ASSERT_TRUE(load("LONGNAME", "WAV", &got));
    EXPECT_EQ(got, Pattern_Bytes(70000, 3));
    EXPECT_FALSE(load("MISSING", "TGA", &got));
    EXPECT_FALSE(load("FOO", "BMP", &got));
    // Only the project's own letter selects a variant.
    LastPrjFile();
    // With letter F there is no "tgaf", so the plain item comes back even when the E variant is
    // present.
    ASSERT_EQ(open(dir_.file("game.prj"), 'F'), 1);
    ASSERT_TRUE(load("FOO", "TGA", &got));
    EXPECT_EQ(got, plain_bytes());
}

INSTANTIATE_TEST_SUITE_P(StoredAndZlib, Project_Round_Trip,
                         ::testing::Combine(::testing::Values(PRJ_METHOD_STORED, PRJ_METHOD_ZLIB),
                                            ::testing::Bool()));

TEST_F(Project_Test, ZlibItemsAreStoredCompressedAndReportTheirSizes)
{
    Prj_Contents contents;
    contents.items.push_back(Make_Item("big", "dat", std::vector<uint8_t>(50000, 'q'), PRJ_METHOD_ZLIB));
    std::string path = write(contents);
    std::vector<uint8_t> prj = Bytes_Of(Read_File(path));
    ASSERT_LT(prj.size(), 1000u);
    // With a single item, its header starts at byte 0 of the archive: the method is at 12, the
    // unpacked size at 14 and the stored size at 18. All the bytes after the header are its data.
    EXPECT_EQ(prj[12], PRJ_METHOD_ZLIB);
    EXPECT_EQ(Get_U32(prj, 14), 50000u);
    EXPECT_EQ(Get_U32(prj, 18), prj.size() - PRJ_ITEM_HEADER_SIZE);

    ASSERT_EQ(open(path), 1);
    size_t unpacked = 0, stored = 0;
    // An eight-letter name would fill name and leave no room for a zero, so only its first three
    // characters are compared. type has room for three letters and the zero.
    char name[8], type[4];
    void *data = ReadItem(0, &unpacked, &stored, name, type);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(unpacked, 50000u);
    EXPECT_EQ(stored, prj.size() - PRJ_ITEM_HEADER_SIZE);
    EXPECT_EQ(std::string(name, 3), "BIG");
    EXPECT_STREQ(type, "DAT");
    free(data);
}

TEST_F(Project_Test, PathEndsInPrjAgainAndMissingFilesFail)
{
    Prj_Contents contents;
    contents.items.push_back(Make_Item("a", "txt", Bytes_Of("a"), PRJ_METHOD_STORED));
    std::string path = write(contents);
    ASSERT_EQ(open(path), 1);
    EXPECT_EQ(path_buffer_, path);
    LastPrjFile();

    EXPECT_EQ(open(dir_.file("absent.prj")), 0);
    remove(path.c_str());
    // The failed opening must still leave the buffer ending in .prj, although the name passed in
    // ended in .map.
    EXPECT_EQ(open(dir_.file("game.map")), 0);   // the directory reads, the archive is gone
    EXPECT_EQ(path_buffer_, dir_.file("game.prj"));
}

TEST_F(Project_Test, PacksWithTheSameTagAreDeliveredInFileOrder)
{
    Prj_Contents contents;
    Prj_Pack first{"sfx", {Make_Item("boom", "wav", Bytes_Of("boom!"), PRJ_METHOD_ZLIB),
                           Make_Item("clank", "wav", Pattern_Bytes(900, 1), PRJ_METHOD_STORED)}};
    Prj_Pack other{"gui", {Make_Item("panel", "tga", Bytes_Of("panel"), PRJ_METHOD_STORED)}};
    Prj_Pack second{"sfx", {Make_Item("alarm", "wav", Bytes_Of("beep"), PRJ_METHOD_STORED)}};
    contents.packs = {first, other, second};
    contents.items.push_back(Make_Item("loose", "txt", Bytes_Of("loose"), PRJ_METHOD_STORED));
    ASSERT_EQ(open(write(contents)), 1);

    char tag[] = "sfx";
    // Turns the tag to upper case in place and delivers both sfx packs in file order: BOOM and
    // CLANK, then ALARM. The gui pack between them and the loose item are passed over.
    EXPECT_EQ(LoadPackItem(tag), 0);
    EXPECT_STREQ(tag, "SFX");
    ASSERT_EQ(g_delivered.size(), 3u);
    EXPECT_EQ(g_delivered[0].name, "BOOM");
    EXPECT_EQ(g_delivered[0].type, "WAV");
    EXPECT_EQ(g_delivered[0].data, Bytes_Of("boom!"));
    EXPECT_EQ(g_delivered[1].name, "CLANK");
    EXPECT_EQ(g_delivered[1].size, 900u);
    EXPECT_EQ(g_delivered[1].data, Pattern_Bytes(900, 1));
    EXPECT_EQ(g_delivered[2].name, "ALARM");

    // Pack items are in the directory too.
    std::vector<uint8_t> got;
    ASSERT_TRUE(load("PANEL", "TGA", &got));
    EXPECT_EQ(got, Bytes_Of("panel"));
    char none[] = "x";
    // Emptied first, so the check sees only what the unknown tag delivers.
    g_delivered.clear();
    LoadPackItem(none);
    EXPECT_TRUE(g_delivered.empty());
}

TEST_F(Project_Test, ReservedRecordsArePassedOver)
{
    Prj_Contents contents;
    contents.items.push_back(Make_Item("one", "txt", Bytes_Of("1"), PRJ_METHOD_STORED));
    contents.items.push_back(Make_Item("two", "txt", Bytes_Of("22"), PRJ_METHOD_STORED));
    std::string path = write(contents);
    std::vector<uint8_t> map = Bytes_Of(Read_File(dir_.file("game.map")));
    // One type, no packs: the reserved count sits at 12 + 8 + 4.
    size_t at = 12 + 8;
    ASSERT_EQ(Get_U32(map, at), 0u);
    // The count is at 20, after 8 bytes of leading counts, one type record of 8 and the pack count
    // of 4. Two reserved records of 16 bytes each go in behind it, which moves the entries by 32.
    Put_U32(map, at, 2);
    map.insert(map.begin() + at + 4, 32, 0xEE);
    ASSERT_TRUE(Write_Bytes(dir_.file("game.map"), map));
    ASSERT_EQ(open(path), 1);
    std::vector<uint8_t> got;
    ASSERT_TRUE(load("TWO", "TXT", &got));
    EXPECT_EQ(got, Bytes_Of("22"));
}

// ---- Malformed files ------------------------------------------------------

class Damaged_Project : public Project_Test {
public:
    void SetUp() override
    {
        Prj_Contents contents;
        contents.items.push_back(Make_Item("alpha", "txt", Bytes_Of("alpha data"), PRJ_METHOD_STORED));
        contents.items.push_back(Make_Item("beta", "txt", Pattern_Bytes(5000, 5), PRJ_METHOD_ZLIB));
        contents.items.push_back(Make_Item("gamma", "bin", Bytes_Of("gamma"), PRJ_METHOD_STORED));
        path_ = write(contents);
        prj_ = Bytes_Of(Read_File(path_));
        map_ = Bytes_Of(Read_File(dir_.file("game.map")));
    }

    // Entries start after the two type records, the pack and reserved counts.
    static constexpr size_t ENTRIES = 8 + 2 * 8 + 4 + 4;
    // i follows the sorted order: 0 is gamma, 1 is alpha and 2 is beta.
    size_t entry(int i) const { return ENTRIES + static_cast<size_t>(i) * PRJ_ENTRY_SIZE; }
    // Entries are sorted by tag: BIN (gamma), then TXT (alpha, beta).
    uint32_t offset_of(int i) const { return Get_U32(map_, entry(i) + 12); }

    // Writes both files, so both copies must belong to the same project; a test that writes other
    // contents has to reload them first.
    void save()
    {
        ASSERT_TRUE(Write_Bytes(path_, prj_));
        ASSERT_TRUE(Write_Bytes(dir_.file("game.map"), map_));
    }

    std::string path_;
    std::vector<uint8_t> prj_, map_;
};

TEST_F(Damaged_Project, EveryTruncationOfTheDirectoryIsRefused)
{
    // map_ is overwritten in each round, so the cuts are taken from this copy.
    std::vector<uint8_t> whole = map_;
    for (size_t length = 0; length < whole.size(); ++length) {
        Log_Capture log;
        map_.assign(whole.begin(), whole.begin() + static_cast<long>(length));
        save();
        EXPECT_EQ(open(path_), 0) << "length " << length;
        EXPECT_TRUE(log.Contains("cut short")) << "length " << length;
        LastPrjFile();
    }
}

TEST_F(Damaged_Project, HugeCountsInAShortDirectoryAreRefused)
{
    // These are the offsets 0, 4, 24 and 28. The value is just below the largest 32-bit int, so
    // multiplying it by a record size in 32 bits would overflow and could make the directory look
    // long enough.
    for (size_t field : {size_t(0), size_t(4), size_t(8 + 2 * 8), size_t(8 + 2 * 8 + 4)}) {
        SetUp();
        Put_U32(map_, field, 0x7FFFFFF0);
        Put_U32(map_, 12, 0x7FFFFFF0);   // the first type's count too
        save();
        EXPECT_EQ(open(path_), 0) << "field at " << field;
        LastPrjFile();
    }
}

TEST_F(Damaged_Project, DamagedItemsGiveNullAndALogLine)
{
    struct Case {
        const char *what;
        void (*damage)(Damaged_Project *);
        const char *name;
        const char *log;
    };
    // Item fields are patched at their header offsets: method 12, unpacked size 14, stored size
    // 18, data from 22. "alpha data" has 10 bytes, so a claim of 11 contradicts its stored size.
    // beta unpacks to 5000, and both 4999 and 5001 are refused, so the length has to match
    // exactly.
    const Case cases[] = {
        {"offset past the end", [](Damaged_Project *t) { Put_U32(t->map_, t->entry(1) + 12, 1u << 30); }, "ALPHA",
         "past the archive's end"},
        {"offset inside the last header",
         [](Damaged_Project *t) { Put_U32(t->map_, t->entry(1) + 12, static_cast<uint32_t>(t->prj_.size() - 10)); },
         "ALPHA", "past the archive's end"},
        {"stored size past the end", [](Damaged_Project *t) { Put_U32(t->prj_, t->offset_of(1) + 18, 1u << 20); },
         "ALPHA", "past the archive's end"},
        {"stored with other unpacked size", [](Damaged_Project *t) { Put_U32(t->prj_, t->offset_of(1) + 14, 11); },
         "ALPHA", "claims"},
        {"zlib with larger unpacked size", [](Damaged_Project *t) { Put_U32(t->prj_, t->offset_of(2) + 14, 5001); },
         "BETA", "does not decompress"},
        {"zlib with smaller unpacked size", [](Damaged_Project *t) { Put_U32(t->prj_, t->offset_of(2) + 14, 4999); },
         "BETA", "does not decompress"},
        {"zlib with absurd unpacked size",
         [](Damaged_Project *t) { Put_U32(t->prj_, t->offset_of(2) + 14, 0xFFFFFFFFu); }, "BETA", "claims"},
        {"zlib stream damaged", [](Damaged_Project *t) { t->prj_[t->offset_of(2) + 22 + 5] ^= 0xFF; }, "BETA",
         "does not decompress"},
        {"unknown method", [](Damaged_Project *t) { t->prj_[t->offset_of(2) + 12] = 2; }, "BETA", "method 2"},
    };
    for (const Case &c : cases) {
        SetUp();
        c.damage(this);
        save();
        Log_Capture log;
        // Opening reads the directory without checking the items, so it succeeds even for an
        // offset past the end; the fault appears in load.
        ASSERT_EQ(open(path_), 1) << c.what;
        std::vector<uint8_t> got;
        EXPECT_FALSE(load(c.name, "TXT", &got)) << c.what;
        EXPECT_TRUE(log.Contains(c.log)) << c.what;
        // The other items still load.
        EXPECT_TRUE(load("GAMMA", "BIN", &got)) << c.what;
        LastPrjFile();
    }
}

TEST_F(Damaged_Project, EntriesOutsideTheirTypeAreNotLoadable)
{
    // gamma's entry names a tag that has no record.
    memcpy(&map_[entry(0) + 8], "ZZZ\0", 4);
    // The TXT record admits one entry: beta is dropped.
    Put_U32(map_, 8 + 8 + 4, 1);
    // gamma is now reachable under neither tag: BIN no longer matches its entry, and ZZZ has no
    // type record. alpha stays because it sorts before beta within TXT.
    save();
    ASSERT_EQ(open(path_), 1);
    std::vector<uint8_t> got;
    EXPECT_FALSE(load("GAMMA", "BIN", &got));
    EXPECT_FALSE(load("GAMMA", "ZZZ", &got));
    EXPECT_TRUE(load("ALPHA", "TXT", &got));
    EXPECT_FALSE(load("BETA", "TXT", &got));
}

TEST_F(Damaged_Project, PackRunningPastTheArchiveStopsAtItsEnd)
{
    Prj_Contents contents;
    contents.packs.push_back({"all", {Make_Item("a", "txt", Bytes_Of("A"), PRJ_METHOD_STORED),
                                      Make_Item("b", "txt", Bytes_Of("BB"), PRJ_METHOD_STORED)}});
    path_ = write(contents);
    prj_ = Bytes_Of(Read_File(path_));
    map_ = Bytes_Of(Read_File(dir_.file("game.map")));
    // The pack record's count (after N, T, one type record and P).
    Put_U32(map_, 8 + 8 + 4 + 8, 1000);
    // The directory now claims 1000 items where the archive holds two. Both real items are
    // delivered before reading stops at the end of the archive.
    save();
    ASSERT_EQ(open(path_), 1);
    Log_Capture log;
    char tag[] = "all";
    LoadPackItem(tag);
    ASSERT_EQ(g_delivered.size(), 2u);
    EXPECT_TRUE(log.Contains("past the archive's end"));
}

TEST_F(Damaged_Project, PackItemThatDoesNotDecompressArrivesWithoutData)
{
    Prj_Contents contents;
    contents.packs.push_back({"all", {Make_Item("a", "txt", Pattern_Bytes(400, 1), PRJ_METHOD_ZLIB),
                                      Make_Item("b", "txt", Bytes_Of("BB"), PRJ_METHOD_STORED)}});
    path_ = write(contents);
    prj_ = Bytes_Of(Read_File(path_));
    // The first header takes 22 bytes, so this changes the fourth byte of a's compressed data and
    // leaves its sizes readable. That is why the size 400 still arrives and b can still be found
    // behind it.
    prj_[22 + 3] ^= 0x55;
    // Writes only the archive. save would also write map_, which still holds the three-item
    // directory from SetUp.
    ASSERT_TRUE(Write_Bytes(path_, prj_));
    ASSERT_EQ(open(path_), 1);
    char tag[] = "ALL";
    LoadPackItem(tag);
    ASSERT_EQ(g_delivered.size(), 2u);
    EXPECT_FALSE(g_delivered[0].had_data);
    EXPECT_EQ(g_delivered[0].size, 400u);
    EXPECT_EQ(g_delivered[1].data, Bytes_Of("BB"));
}
