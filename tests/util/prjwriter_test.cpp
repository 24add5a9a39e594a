/*
 * Exercises the packed-project writer from both ends: Build_Packed_Project turning contents into
 * an archive and a directory in memory, and Collect_Project_Folder turning a folder into contents.
 * The success tests parse the directory with entries_of and follow its offsets into the archive to
 * check that the two agree. The refusal tests look for a fragment of the error text, so rewording
 * a message can break them.
 */
#include "tests/util/prj_test_support.h"

#include "util/prjwriter.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

// The directory's entries as (tag, name, offset), in file order.
struct Entry {
    std::string tag;
    std::string name;
    uint32_t offset;
};

// Skips three tables to reach the entries: 8-byte tag records after the two leading counts, then
// tables of 12-byte and 16-byte records that each begin with their own count. With 3 tags the
// first skip ends at 8 + 24 = 32. The map must come from a successful build, since its counts are
// taken as they stand.
std::vector<Entry> entries_of(const std::vector<uint8_t> &map)
{
    uint32_t items = Get_U32(map, 0);
    uint32_t tags = Get_U32(map, 4);
    size_t at = 8 + 8 * tags;
    at += 4 + 12 * Get_U32(map, at);
    at += 4 + 16 * Get_U32(map, at);
    std::vector<Entry> out;
    for (uint32_t i = 0; i < items; ++i, at += PRJ_ENTRY_SIZE)
        out.push_back({std::string(reinterpret_cast<const char *>(&map[at + 8]), 4),
                       std::string(reinterpret_cast<const char *>(&map[at]), 8), Get_U32(map, at + 12)});
    return out;
}

// Pads with zero bytes to the field's full width, since fields are compared as whole fixed-length
// strings: "TGA" becomes four bytes, and a plain literal of length 3 would not compare equal.
std::string key(const char *text, size_t size)
{
    std::string k(text);
    k.resize(size, '\0');
    return k;
}

}  // namespace

TEST(Prj_Writer, DirectoryHoldsCapitalsSortedPerTypeWithCounts)
{
    Prj_Contents contents;
    for (const char *name : {"zeta", "Alpha", "mid", "b"})
        contents.items.push_back(Make_Item(name, "tga", Bytes_Of(name), PRJ_METHOD_STORED));
    // Shares its name with Alpha once case is ignored, yet the type differs, so it counts as a
    // separate item.
    contents.items.push_back(Make_Item("alpha", "tgaf", Bytes_Of("f"), PRJ_METHOD_STORED));
    contents.items.push_back(Make_Item("snd", "wav", Bytes_Of("w"), PRJ_METHOD_STORED));
    std::vector<uint8_t> prj, map;
    std::string error;
    ASSERT_TRUE(Build_Packed_Project(contents, &prj, &map, &error)) << error;

    EXPECT_EQ(Get_U32(map, 0), 6u);
    // ASSERT rather than EXPECT, because the fixed positions below hold only with three tags:
    // 8-byte records at 8, 16 and 24, each with its count 4 bytes in.
    ASSERT_EQ(Get_U32(map, 4), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(&map[8]), 4), key("TGA", 4));
    EXPECT_EQ(Get_U32(map, 12), 4u);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(&map[16]), 4), "TGAF");
    EXPECT_EQ(Get_U32(map, 20), 1u);
    EXPECT_EQ(Get_U32(map, 28), 1u);

    std::vector<Entry> entries = entries_of(map);
    ASSERT_EQ(entries.size(), 6u);
    const char *order[] = {"ALPHA", "B", "MID", "ZETA"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(entries[i].tag, key("TGA", 4));
        EXPECT_EQ(entries[i].name, key(order[i], 8));
        // The archive's header carries the same name and the plain type.
        EXPECT_EQ(std::string(reinterpret_cast<char *>(&prj[entries[i].offset]), 8), key(order[i], 8));
        EXPECT_EQ(std::string(reinterpret_cast<char *>(&prj[entries[i].offset + 8]), 4), key("TGA", 4));
    }
    // Entry 4 is the TGAF item; its archive header drops the fourth letter, which the directory's
    // tag keeps.
    EXPECT_EQ(std::string(reinterpret_cast<char *>(&prj[entries[4].offset + 8]), 4), key("TGA", 4));
}

TEST(Prj_Writer, SmallerChoosesTheSmallerForm)
{
    Prj_Contents contents;
    // A run of 1000 equal bytes deflates to far fewer, while two bytes can only grow under zlib's
    // own header and checksum. TEXT sorts before TINY, hence the indexes.
    contents.items.push_back(Make_Item("text", "txt", std::vector<uint8_t>(1000, 'a'), PRJ_METHOD_SMALLER));
    contents.items.push_back(Make_Item("tiny", "txt", Bytes_Of("xy"), PRJ_METHOD_SMALLER));
    std::vector<uint8_t> prj, map;
    std::string error;
    ASSERT_TRUE(Build_Packed_Project(contents, &prj, &map, &error));
    std::vector<Entry> entries = entries_of(map);
    EXPECT_EQ(prj[entries[0].offset + 12], PRJ_METHOD_ZLIB);    // TEXT
    EXPECT_EQ(prj[entries[1].offset + 12], PRJ_METHOD_STORED);  // TINY
}

TEST(Prj_Writer, RefusesWhatItCannotWrite)
{
    struct Case {
        const char *name;
        const char *type;
        const char *message;
    };
    // The fourth character of a type is optional but must be a letter, so tga1 fails where tgaf
    // passes.
    const Case cases[] = {
        {"ninechars", "tga", "1 to 8 characters"}, {"", "tga", "1 to 8 characters"},
        {"a.b", "tga", "1 to 8 characters"},       {"a/b", "tga", "1 to 8 characters"},
        {"name", "xb", "3 letters"},               {"name", "tgaxy", "3 letters"},
        {"name", "tg!", "3 letters"},              {"name", "tga1", "3 letters"},
    };
    for (const Case &c : cases) {
        Prj_Contents contents;
        contents.items.push_back(Make_Item(c.name, c.type, Bytes_Of("x"), PRJ_METHOD_STORED));
        std::vector<uint8_t> prj, map;
        std::string error;
        EXPECT_FALSE(Build_Packed_Project(contents, &prj, &map, &error)) << c.name << "." << c.type;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(Prj_Writer, RefusesDuplicatesBadTagsAndNames)
{
    std::vector<uint8_t> prj, map;
    std::string error;
    Prj_Contents twice;
    twice.items.push_back(Make_Item("foo", "tga", Bytes_Of("1"), PRJ_METHOD_STORED));
    // The clash is between a loose item and one inside a pack, in different case, so the check
    // must cover both places and ignore capitals.
    twice.packs.push_back({"p", {Make_Item("FOO", "TGA", Bytes_Of("2"), PRJ_METHOD_STORED)}});
    EXPECT_FALSE(Build_Packed_Project(twice, &prj, &map, &error));
    EXPECT_NE(error.find("given twice"), std::string::npos) << error;

    Prj_Contents badTag;
    badTag.packs.push_back({"toolong", {}});
    EXPECT_FALSE(Build_Packed_Project(badTag, &prj, &map, &error));
    EXPECT_NE(error.find("pack tag"), std::string::npos) << error;

    Prj_Contents fine;
    // The path is what is refused here: it does not end in .prj.
    EXPECT_FALSE(Write_Packed_Project("/tmp/project.dat", fine, &error));
    EXPECT_NE(error.find(".prj"), std::string::npos) << error;
}

TEST(Prj_Writer, FolderBecomesItemsAndPacks)
{
    Temp_Dir dir;
    dir.write("in/foo.tga", "plain");
    dir.write("in/foo.tgae", "english");
    dir.write("in/sfx/boom.wav", "boom");
    dir.write("in/sfx.2/bang.wav", "bang");
    Prj_Contents contents;
    std::string error;
    ASSERT_TRUE(Collect_Project_Folder(dir.file("in"), PRJ_METHOD_ZLIB, &contents, &error)) << error;
    ASSERT_EQ(contents.items.size(), 2u);
    EXPECT_EQ(contents.items[1].type, "tgae");
    EXPECT_EQ(contents.items[1].data, Bytes_Of("english"));
    ASSERT_EQ(contents.packs.size(), 2u);
    EXPECT_EQ(contents.packs[0].tag, "sfx");
    // The part after the dot in sfx.2 is left out of the tag, so two folders can give packs with
    // the same tag.
    EXPECT_EQ(contents.packs[1].tag, "sfx");
    EXPECT_EQ(contents.packs[1].items[0].name, "bang");
    EXPECT_EQ(contents.packs[1].items[0].method, PRJ_METHOD_ZLIB);
}

TEST(Prj_Writer, FolderRefusals)
{
    struct Case {
        const char *file;
        const char *message;
    };
    const Case cases[] = {
        {"in/noextension", "not named name.type"},
        {"in/toolongname.tga", "1 to 8 characters"},
        {"in/name.tgax2", "3 letters"},
        {"in/pack/inner/x.tga", "packs do not nest"},
        {"in/packtag1/x.tga", "1 to 4 letters"},
    };
    for (const Case &c : cases) {
        Temp_Dir dir;
        dir.write(c.file, "x");
        Prj_Contents contents;
        std::string error;
        EXPECT_FALSE(Collect_Project_Folder(dir.file("in"), PRJ_METHOD_STORED, &contents, &error)) << c.file;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    Prj_Contents contents;
    std::string error;
    EXPECT_FALSE(Collect_Project_Folder("/nonexistent/folder", PRJ_METHOD_STORED, &contents, &error));
}
