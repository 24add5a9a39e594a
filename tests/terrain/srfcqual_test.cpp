// The surface quality table: the text block of a world file and the
// binary block with its checksum, the clamped lookups, and the surface
// under a point of a terrain.
#include "terrain/srfcqual.h"
#include "terrain/terrain.h"

#include "util/dp_crc32.h"

#include <gtest/gtest.h>

#include <cstring>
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
