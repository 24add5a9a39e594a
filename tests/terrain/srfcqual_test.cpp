// The surface quality table: the text block of a world file and the
// binary block with its checksum, the clamped lookups, and the surface
// under a point of a terrain.
#include "terrain/srfcqual.h"
#include "terrain/terrain.h"

#include "util/dp_crc32.h"
#include "util/fileio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

// A FILE over the text, positioned after the word "Surfaces" as the world
// reader leaves it.
FILE *Text(const std::string &text)
{
    FILE *f = tmpfile();
    fputs(text.c_str(), f);
    rewind(f);
    return f;
}

const char *const BLOCK =
    "{\n\tNumEntries:\t3\n\n"
    "\tName:\tmud\n\t{\n\t\tIndex:\t0\n\t\tColor:\t90,70,50\n\t\tFriction:\t0.500000\n\t\tDamage:\t0\n"
    "\t\tMovementCost:\t2.500000\n\t\tFlags:\t4\n\t\tDustColor:\t10,20,30\n\t\tDustIndex:\t2\n\t}\n\n"
    "\tName:\trock\n\t{\n\t\tIndex:\t1\n\t\tColor:\t120,120,120\n\t\tFriction:\t0.900000\n\t\tDamage:\t3\n\t}\n\n"
    "}";

struct Binary {
    std::vector<uint8_t> bytes;
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(v >> (8 * i)));
    }
    void F32(float f)
    {
        uint32_t v;
        memcpy(&v, &f, 4);
        U32(v);
    }
    // The checksum and length in front of the tokens written so far.
    std::vector<uint8_t> Block() const
    {
        std::vector<uint8_t> body;
        const uint32_t length = uint32_t(bytes.size() + 4);
        for (int i = 0; i < 4; ++i)
            body.push_back(uint8_t(length >> (8 * i)));
        body.insert(body.end(), bytes.begin(), bytes.end());
        const uint32_t crc = dp_crc32(body.data(), int(body.size()));
        std::vector<uint8_t> out;
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(crc >> (8 * i)));
        out.insert(out.end(), body.begin(), body.end());
        return out;
    }
};

}  // namespace

TEST(Surface_Table, TextBlockFillsEntriesInOrder)
{
    TSurfaceQualityTable table("SurfQua");
    FILE *f = Text(BLOCK);
    ASSERT_TRUE(table.Load(f));
    fclose(f);
    // NumEntries rules, even with two Name blocks: the third keeps its defaults.
    EXPECT_EQ(table.getNumEntries(), 3);
    TSurface *mud = table[0];
    EXPECT_STREQ(mud->name, "mud");
    EXPECT_EQ(mud->color[0], 90);
    EXPECT_FLOAT_EQ(mud->info.friction, 0.5f);
    EXPECT_FLOAT_EQ(mud->info.movementCost, 2.5f);
    EXPECT_EQ(mud->info.flags, 4);
    EXPECT_EQ(mud->info.dustColorWord, 0x1E140Au);
    EXPECT_EQ(mud->info.dustIndex, 2);
    EXPECT_EQ(table[1]->info.damage, 3);
    EXPECT_EQ(table[1]->info.dustColorWord, SURFACE_NO_DUST_COLOUR);
    EXPECT_FLOAT_EQ(table[2]->info.friction, 1.0f);
    // Clamped lookups: 9 gives the last entry in use, -3 the first.
    EXPECT_EQ(table[9], table[2]);
    EXPECT_EQ(table[-3], table[0]);
    EXPECT_EQ(table["rock"], table[1]);
    EXPECT_EQ(table["Rock"], nullptr);
    EXPECT_FALSE(table.Load(static_cast<FILE *>(nullptr)));

    // What Save writes reads back the same.
    FILE *out = tmpfile();
    ASSERT_TRUE(table.Save(out));
    rewind(out);
    char word[16];
    ASSERT_EQ(fscanf(out, "%15s", word), 1);
    EXPECT_STREQ(word, "Surfaces");
    TSurfaceQualityTable again("SurfQua");
    ASSERT_TRUE(again.Load(out));
    fclose(out);
    EXPECT_EQ(again.getNumEntries(), 3);
    EXPECT_FLOAT_EQ(again[1]->info.friction, 0.9f);
    EXPECT_EQ(again[0]->info.dustColorWord, 0x1E140Au);
}

TEST(Surface_Table, BinaryBlockIsCheckedWhole)
{
    Binary b;
    b.U32(SURFACE_NUM_ENTRIES), b.U32(2);
    b.U32(SURFACE_NAME), b.U32(SURFACE_INDEX), b.U32(7), b.U32(SURFACE_FRICTION), b.F32(0.25f);
    b.U32(SURFACE_DUST_COLOR), b.U32(10), b.U32(20), b.U32(30), b.U32(SURFACE_END);
    b.U32(SURFACE_NAME), b.U32(999), b.U32(SURFACE_DAMAGE), b.U32(6), b.U32(SURFACE_END);
    b.U32(SURFACE_END);
    std::vector<uint8_t> block = b.Block();
    block.push_back(0xEE);   // what follows the block
    const char *start = reinterpret_cast<const char *>(block.data()), *end = start + block.size();
    TSurfaceQualityTable table("SurfQua");
    const char *cursor = start;
    ASSERT_TRUE(table.Load(&cursor, end));
    EXPECT_EQ(cursor, end - 1);
    EXPECT_EQ(table.getNumEntries(), 2);
    EXPECT_EQ(table[0]->index, 7);
    EXPECT_FLOAT_EQ(table[0]->info.friction, 0.25f);
    EXPECT_EQ(table[0]->info.dustColorWord, 0x1E140Au);
    EXPECT_EQ(table[1]->info.damage, 6);   // the unknown token 999 carried no value

    // A changed byte, or a length beyond the data: refused, cursor unchanged.
    std::vector<uint8_t> bad = block;
    bad[12] ^= 1;
    cursor = reinterpret_cast<const char *>(bad.data());
    TSurfaceQualityTable other("SurfQua");
    EXPECT_FALSE(other.Load(&cursor, cursor + bad.size()));
    EXPECT_EQ(cursor, reinterpret_cast<const char *>(bad.data()));
    EXPECT_EQ(other.getNumEntries(), 0);
    cursor = start;
    EXPECT_FALSE(other.Load(&cursor, start + 20));
    EXPECT_EQ(cursor, start);
}

TEST(Surface_Table, AddEntryStopsAtThirtyOneAndDefaultsAreNamed)
{
    TSurfaceQualityTable table("SurfQua");
    TSurface s{};
    snprintf(s.name, sizeof s.name, "grass");
    s.info.friction = 0.8f;
    s.index = 40;
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(table.addEntry(&s));
    EXPECT_EQ(table[29]->index, 29);
    table.DefaultTable();
    EXPECT_EQ(table.getNumEntries(), 31);
    EXPECT_STREQ(table[30]->name, "SURFACE30");
    EXPECT_FALSE(table.addEntry(&s));
    EXPECT_FLOAT_EQ(TSurfaceQualityTable::Compute_Movement_Cost(&table[0]->info), -0.8f);
}

TEST(Surface_Table, SurfaceUnderAPointOfTheTerrain)
{
    CTerrain terrain;
    terrain.DefaultMap(false);
    CTerrain *saved_terrain = Terrain;
    TSurfaceQualityTable *saved_table = SurfaceQualityTable;
    Terrain = &terrain;
    TSurfaceQualityTable table("SurfQua");
    FILE *f = Text(BLOCK);
    table.Load(f);
    fclose(f);
    Plane_Class plane;
    // No table yet: the default record, an upward plane.
    EXPECT_FLOAT_EQ(Get_Surface_Info(100, 10, 100, plane).friction, 1.0f);
    EXPECT_EQ(Get_Surface_Info(100, 100), nullptr);
    SurfaceQualityTable = &table;
    terrain.SetSurfaceQuality(100, 100, 1);
    EXPECT_EQ(Get_Surface_Info(100, 100)->damage, 3);
    EXPECT_EQ(Get_Surface_Info(100, 10.09, 100, plane).damage, 3);   // 0.09 above the ground
    EXPECT_EQ(Get_Surface_Info(100, 10.11, 100, plane).damage, 0);   // 0.11 above: the default
    EXPECT_DOUBLE_EQ(plane.Normal.y, 1.0);
    EXPECT_DOUBLE_EQ(plane.D, 0.0);
    unsigned char c0, c1, c2;
    Get_Surface_Color(100, 0, 100, c0, c1, c2);
    EXPECT_EQ(c0, 120);
    Get_Surface_Color(200, 0, 200, c0, c1, c2);   // quality 0: mud
    EXPECT_EQ(c0, 90);
    Terrain = saved_terrain;
    SurfaceQualityTable = saved_table;
}

// A friction that is no number keeps the entry's default.
TEST(Surface_Table, NonFiniteFrictionKeepsTheDefault)
{
    for (const char *word : {"inf", "nan", "-inf"}) {
        TSurfaceQualityTable table("SurfQua");
        FILE *f = Text(std::string("{\n\tNumEntries:\t1\n\n\tName:\tice\n\t{\n\t\tFriction:\t") + word +
                       "\n\t\tMovementCost:\t" + word + "\n\t}\n\n}");
        ASSERT_TRUE(table.Load(f));
        fclose(f);
        EXPECT_FLOAT_EQ(table[0]->info.friction, 1.0f) << word;
        EXPECT_TRUE(std::isfinite(table[0]->info.movementCost)) << word;
    }
}

// The stand-alone file named after the table: written, read back, and
// refused when its header lines are not the table's.
TEST(Surface_Table, StandAloneFileRoundTripsAndChecksItsHeader)
{
    // File names are lower-cased and joined to the base path: work in a
    // folder of our own with the base path "./".
    char dir_template[] = "/tmp/srfcqualXXXXXX";
    ASSERT_NE(mkdtemp(dir_template), nullptr);
    const std::string dir = dir_template;
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    Set_Path("./");
    const std::string name = "surfaces.txt";
    TSurfaceQualityTable table(name.c_str());
    FILE *f = Text(BLOCK);
    ASSERT_TRUE(table.Load(f));
    fclose(f);
    ASSERT_EQ(table.Save(), 1);

    TSurfaceQualityTable back(name.c_str());
    ASSERT_EQ(back.Load(), 1);
    ASSERT_EQ(back.getNumEntries(), 3);
    EXPECT_STREQ(back[1]->name, "rock");
    EXPECT_EQ(back[1]->color[2], 120);
    EXPECT_FLOAT_EQ(back[1]->info.friction, 0.9f);
    EXPECT_EQ(back[1]->info.damage, 3);
    EXPECT_EQ(back[2]->index, table[2]->index);
    EXPECT_STREQ(back[2]->name, "");   // an entry without a name reads back without one

    const struct {
        const char *what, *text;
        int entries;
    } bad[] = {
        {"another first line", "#Surfaces\nNumEntries=1\n\n0\nRGB=1,2,3\nmud\n{\nFriction=0.5\nDamage=0\n}\n", 0},
        {"no count line", "#SurfaceQuality\nCount=1\n", 0},
        {"entry cut short", "#SurfaceQuality\nNumEntries=2\n\n0\nRGB=1,2,3\nmud\n{\nFriction=0.5\nDamage=0\n}\n\n1\nRGB=", 1},
        {"friction that is no number", "#SurfaceQuality\nNumEntries=1\n\n0\nRGB=1,2,3\nmud\n{\nFriction=nan\nDamage=0\n}\n", 0},
    };
    for (const auto &c : bad) {
        FILE *w = fopen(name.c_str(), "w");
        ASSERT_NE(w, nullptr);
        fputs(c.text, w);
        fclose(w);
        TSurfaceQualityTable t(name.c_str());
        EXPECT_EQ(t.Load(), 0) << c.what;
        if (c.entries) {
            EXPECT_EQ(t.getNumEntries(), c.entries) << c.what;
        }
    }
    remove(name.c_str());
    TSurfaceQualityTable missing("none.txt");
    EXPECT_EQ(missing.Load(), 0);
    ASSERT_EQ(chdir(here), 0);
    rmdir(dir.c_str());
}
