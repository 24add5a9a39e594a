// The terrain file: a terrain written by our writer loads from the plain,
// the gzip and the LZB form with the same result; a bowl of water answers
// depths that follow the tide; level-0 clusters, the material limit, the
// high-resolution texture names and every cut-short or inconsistent file.
#include "terrain/material_bank.h"
#include "terrain/terrain.h"
#include "terrain/water.h"
#include "terrain/zone.h"

#include "models/hierobj.h"
#include "render/face_material.h"
#include "tests/support/lzb_encoder.h"
#include "tests/support/temp_dir.h"
#include "tools/lib/terrain_writer.h"
#include "util/byte_cursor.h"
#include "util/byte_writer.h"
#include "util/vesk_paths.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<uint8_t>;
namespace tf = terrain_file;

// The bowl: flat at 12 m, a round basin centred on (1040, 1040) whose
// floor is 5 m at the centre; the water stands at 9 m.
double Bowl(double x, double z)
{
    const double r2 = ((x - 1040) * (x - 1040) + (z - 1040) * (z - 1040)) / (40.0 * 40.0);
    return r2 < 1 ? 12.0 - 7.0 * (1 - r2) : 12.0;
}

// A terrain of level-0 clusters at 12 m with the bowl's clusters at level
// 3 and their ring at level 2, two textures, shapes stitched.
tf::Terrain Make_Bowl_Terrain()
{
    tf::Terrain t;
    t.textures = {"grass1.bmp", "rock1.bmp"};
    std::vector<int> levels(tf::CLUSTER_COUNT, 0);
    for (int r = 31; r <= 33; ++r)
        for (int c = 31; c <= 33; ++c)
            levels[r * 128 + c] = 3;
    tf::Balance_Levels(levels);
    for (int i = 0; i < tf::CLUSTER_COUNT; ++i) {
        tf::Sample_Cluster(t, i, levels[i], Bowl);
        t.clusters[i].materials[0] = t.clusters[i].materials[3] = 1;
    }
    tf::Set_Normals(t, Bowl);
    tf::Stitch_Levels(t);
    return t;
}

// Made once: the tests take copies.
const tf::Terrain &Bowl_Terrain()
{
    static const tf::Terrain bowl = Make_Bowl_Terrain();
    return bowl;
}

class Terrain_File_Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        Water_Initialize();
        setenv("HOME", home.path().c_str(), 1);
        vesk_setgamename("mt7test");
        vesk_initpaths("mt7test");
        mkdir((std::string(vesk_getprefpath()) + "/terrain").c_str(), 0700);
        // The decompressor lower-cases the whole name: names are relative.
        ASSERT_TRUE(getcwd(saved_dir, sizeof saved_dir));
        ASSERT_EQ(chdir(data.path().c_str()), 0);
        saved = Terrain;
        Terrain = &terrain;
    }
    void TearDown() override
    {
        Terrain = saved;
        EXPECT_EQ(chdir(saved_dir), 0);
    }

    void Write(const std::string &name, const Bytes &bytes) { data.write(name, std::string(bytes.begin(), bytes.end())); }
    bool Load(const char *name)
    {
        terrain.Set_Name(name);
        return terrain.Load();
    }

    Temp_Dir home, data;
    char saved_dir[4096];
    CTerrain terrain;
    CTerrain *saved = nullptr;
};

// What a loaded bowl terrain must answer.
void Expect_Bowl(CTerrain &terrain, bool compressed)
{
    ASSERT_NE(terrain.zone, nullptr);
    EXPECT_EQ(terrain.materialBank->GetMaterialCount(), 2);
    EXPECT_STREQ(terrain.materialBank->GetMaterialAtIndex(1)->Texture_Name, compressed ? "rock0.bmp" : "rock1.bmp");
    EXPECT_EQ(terrain.normalCount, 256);
    // Every cluster is at least level 1; the bowl's at level 3.
    CCluster *centre = terrain.Get_Cluster(1040, 1040);
    EXPECT_EQ(centre->GetSubdivision(), 3);
    EXPECT_EQ(terrain.Get_Cluster(10, 10)->GetSubdivision(), 1);
    EXPECT_EQ(terrain.Get_Cluster(10, 10)->materials[3], terrain.materialBank->GetMaterialAtIndex(1));
    EXPECT_EQ(terrain.Get_Cluster(10, 10)->materials[1], terrain.materialBank->GetMaterialAtIndex(0));
    EXPECT_TRUE(centre->hasWater);
    EXPECT_FALSE(terrain.Get_Cluster(10, 10)->hasWater);
    // Heights at samples and between them.
    EXPECT_NEAR(terrain.FindFloor(1040, 0, 1040), 5.0, 0.011);
    EXPECT_NEAR(terrain.FindFloor(500.5, 0, 77.25), 12.0, 1e-5);
    EXPECT_NEAR(terrain.FindFloor(1050, 0, 1040), Bowl(1050, 1040), 0.2);
    // The 8-metre map was built from the floor.
    EXPECT_NEAR(terrain.Get8meterValue(1040.0f, 1040.0f), 5.0f, 0.011f);
}

}  // namespace

TEST_F(Terrain_File_Test, PlainGzipAndLzbFormsLoadTheSameTerrain)
{
    const Bytes bytes = tf::Terrain_Bytes(Bowl_Terrain());
    // Plain: "bowl.lzm" for a terrain named "bowl.lzb".
    ASSERT_TRUE(tf::Write_Plain(data.file("bowl.lzm"), bytes));
    ASSERT_TRUE(Load("bowl.lzb"));
    Expect_Bowl(terrain, false);
    // The compressed forms are tried first: gzip "bowl.gz" ...
    std::string why;
    ASSERT_TRUE(tf::Write_Gzip(data.file("plate.gz"), bytes, why)) << why;
    ASSERT_TRUE(Load("plate.lzb"));
    Expect_Bowl(terrain, true);
    // ... and LZB "x.lz~", from a block our encoder packs.
    Write("ring.lz~", Test_Encoder().encode(bytes));
    ASSERT_TRUE(Load("RING.LZB"));
    Expect_Bowl(terrain, true);
    // Nothing under the name: false and no zone.
    EXPECT_FALSE(Load("none.lzb"));
    EXPECT_EQ(terrain.zone, nullptr);
}

TEST_F(Terrain_File_Test, WaterDepthInTheBowlFollowsTheTide)
{
    ASSERT_TRUE(tf::Write_Plain(data.file("bowl.lzm"), tf::Terrain_Bytes(Bowl_Terrain())));
    ASSERT_TRUE(Load("bowl.lzb"));
    EXPECT_NEAR(terrain.Get_Water_Depth(1040, 5.0f, 1040), 4.0f, 0.011f);
    EXPECT_NEAR(Get_Water_Depth(1040, 5.0f, 1040), 4.0f, 0.011f);
    EXPECT_FLOAT_EQ(terrain.Get_Water_Depth(1040, 5.2f, 1040), 0.0f);   // more than 0.1 above the floor
    EXPECT_FLOAT_EQ(terrain.Get_Water_Depth(100, 12.0f, 100), 0.0f);    // dry ground
    float low = 10, high = 0;
    for (int frame = 0; frame < 300; ++frame) {
        terrain.Simulate(1.0 / 30);
        const float depth = terrain.Get_Water_Depth(1040, 5.0f, 1040);
        low = std::min(low, depth), high = std::max(high, depth);
    }
    EXPECT_NEAR(high - low, 0.18f, 0.01f);
}

TEST_F(Terrain_File_Test, HighestPointAndWaterFlagsDependOnTheForm)
{
    // One cluster wholly under water (8.98 m): the compressed form counts it
    // as reaching the water level, the plain form keeps its own top.
    tf::Terrain t = Bowl_Terrain();
    const auto flat = [](double, double) { return 8.98; };
    tf::Sample_Cluster(t, 0, 1, flat);
    t.clusters[1].heights.assign(t.clusters[1].heights.size(), 900);   // exactly 9 m: no water
    t.clusters[1].level = 0;
    t.clusters[1].heights.resize(4);
    t.clusters[1].attributes.assign(4, 0);
    const Bytes bytes = tf::Terrain_Bytes(t);
    ASSERT_TRUE(tf::Write_Plain(data.file("deep.lzm"), bytes));
    ASSERT_TRUE(Load("deep.lzb"));
    EXPECT_EQ(terrain.zone->clusters[0]->highestPoint, 8);
    EXPECT_TRUE(terrain.zone->clusters[0]->hasWater);
    EXPECT_FALSE(terrain.zone->clusters[1]->hasWater);
    std::string why;
    ASSERT_TRUE(tf::Write_Gzip(data.file("deeper.gz"), bytes, why));
    ASSERT_TRUE(Load("deeper.lzb"));
    EXPECT_EQ(terrain.zone->clusters[0]->highestPoint, 9);
}

TEST_F(Terrain_File_Test, LevelZeroClusterIsRaisedToLevelOne)
{
    tf::Terrain t = Bowl_Terrain();
    tf::Cluster &c = t.clusters[5];
    c.level = 0;
    c.heights = {777, 100, 200, 300};
    c.attributes = {0x1234, 1, 2, 3};
    ASSERT_TRUE(tf::Write_Plain(data.file("zero.lzm"), tf::Terrain_Bytes(t)));
    ASSERT_TRUE(Load("zero.lzb"));
    CCluster *cluster = terrain.zone->clusters[5];
    ASSERT_EQ(cluster->sampleCount, 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(cluster->heights[i], 777);
        EXPECT_EQ(cluster->attributes[i], 0);
    }
}

TEST_F(Terrain_File_Test, CompressedFormUsesHighResolutionTextureNames)
{
    tf::Terrain t = Bowl_Terrain();
    t.textures = {"grass1.bmp"};
    const Bytes bytes = tf::Terrain_Bytes(t);
    std::string why;
    ASSERT_TRUE(tf::Write_Gzip(data.file("hires.gz"), bytes, why));
    ASSERT_TRUE(Load("hires.lzb"));
    EXPECT_STREQ(terrain.materialBank->GetMaterialAtIndex(0)->Texture_Name, "grass0.bmp");
    DetailledTexturesEnable = false;
    ASSERT_TRUE(Load("hires.lzb"));
    DetailledTexturesEnable = true;
    EXPECT_STREQ(terrain.materialBank->GetMaterialAtIndex(0)->Texture_Name, "grass1.bmp");
    ASSERT_TRUE(tf::Write_Plain(data.file("lores.lzm"), bytes));
    ASSERT_TRUE(Load("lores.lzb"));
    EXPECT_STREQ(terrain.materialBank->GetMaterialAtIndex(0)->Texture_Name, "grass1.bmp");
}

TEST_F(Terrain_File_Test, OnlyFiftySixMaterialsAreRead)
{
    tf::Terrain t = Bowl_Terrain();
    t.textures.clear();
    for (int i = 0; i < 60; ++i)
        t.textures.push_back("t" + std::to_string(i) + ".bmp");
    t.clusters[0].materials[0] = 57;   // beyond the bank: untextured
    t.clusters[0].materials[1] = 55;
    Bytes bytes = tf::Terrain_Bytes(t);
    // The reader goes on right after the 56th name: drop the other four.
    bytes.erase(bytes.begin() + 4 + 56 * 128, bytes.begin() + 4 + 60 * 128);
    ASSERT_TRUE(tf::Write_Plain(data.file("many.lzm"), bytes));
    ASSERT_TRUE(Load("many.lzb"));
    EXPECT_EQ(terrain.materialBank->GetMaterialCount(), 56);
    EXPECT_EQ(terrain.zone->clusters[0]->materials[0], nullptr);
    EXPECT_STREQ(terrain.zone->clusters[0]->materials[1]->Texture_Name, "t55.bmp");
}

// Every cut and every inconsistent size fails through Load's false, with
// no zone left behind and no read past the data.
TEST_F(Terrain_File_Test, CutShortOrInconsistentFilesAreRefused)
{
    const Bytes good = tf::Terrain_Bytes(Bowl_Terrain());
    const size_t names = 4 + 2 * 128, first = names + 16;
    auto with = [&](size_t offset, int32_t value) {
        Bytes b = good;
        memcpy(&b[offset], &value, 4);
        return b;
    };
    const struct {
        const char *what;
        Bytes bytes;
    } cases[] = {
        {"empty", Bytes()},
        {"cut in the names", Bytes(good.begin(), good.begin() + 100)},
        {"cut in a cluster", Bytes(good.begin(), good.begin() + first + 200)},
        {"cut in the material grid", Bytes(good.begin(), good.end() - 3076 - 1000)},
        {"cut in the normals", Bytes(good.begin(), good.end() - 10)},
        {"zone off the origin", with(names, 32)},
        {"level 5", with(first + 40, 5)},
        {"negative level", with(first + 40, -1)},
        {"sample count not the level's", with(first + 44, 1000000)},
        {"row count not the level's", with(first + 48, 3)},
        {"increment not the level's", with(first + 60, 1)},
        {"cluster out of its place", with(first + 4, 64)},
        {"more than 256 normals", with(good.size() - 3076, 257)},
    };
    int n = 0;
    for (const auto &c : cases) {
        const std::string name = "bad" + std::to_string(n++);
        ASSERT_TRUE(tf::Write_Plain(data.file(name + ".lzm"), c.bytes));
        EXPECT_FALSE(Load((name + ".lzb").c_str())) << c.what;
        EXPECT_EQ(terrain.zone, nullptr) << c.what;
    }
    // The compressed route fails the same way.
    Write("badz.lz~", Test_Encoder().encode(cases[2].bytes));
    EXPECT_FALSE(Load("badz.lzb"));
    EXPECT_EQ(terrain.zone, nullptr);
}

TEST(Terrain_Writer, RefusesATerrainThatWouldNotFitTheCompressedBuffer)
{
    tf::Terrain t;
    for (int i = 0; i < tf::CLUSTER_COUNT; ++i)
        tf::Sample_Cluster(t, i, 2, [](double, double) { return 1.0; });
    const Bytes bytes = tf::Terrain_Bytes(t);
    EXPECT_GT(bytes.size(), tf::DECOMPRESSED_CAP);
    Temp_Dir dir;
    std::string why;
    EXPECT_FALSE(tf::Write_Gzip(dir.file("big.gz"), bytes, why));
    EXPECT_NE(why.find("3000000"), std::string::npos);
}

TEST(Terrain_Writer, BalancedLevelsDifferByOneAndLevelZeroOnlyBesideLevelOne)
{
    std::vector<int> levels(tf::CLUSTER_COUNT, 0);
    levels[60 * 128 + 60] = 4;
    tf::Balance_Levels(levels);
    EXPECT_EQ(levels[60 * 128 + 61], 3);
    EXPECT_EQ(levels[60 * 128 + 62], 2);
    EXPECT_EQ(levels[60 * 128 + 63], 1);
    EXPECT_EQ(levels[60 * 128 + 64], 0);
}

TEST_F(Terrain_File_Test, OlderFormGivesEachClusterOneMaterial)
{
    tf::Terrain t = Bowl_Terrain();
    for (int i = 0; i < 70; ++i)   // every name is read in this form
        t.textures.push_back("extra" + std::to_string(i) + ".bmp");
    const Bytes plain = tf::Terrain_Bytes(t);
    const size_t grid = size_t(tf::CLUSTER_COUNT) * 16, tail = 4 + 3072;
    Bytes old(plain.begin(), plain.end() - grid - tail);
    for (int i = 0; i < tf::CLUSTER_COUNT; ++i) {
        const uint32_t index = i == 7 ? 60 : 1;
        for (int k = 0; k < 4; ++k)
            old.push_back(uint8_t(index >> (8 * k)));
    }
    old.insert(old.end(), plain.end() - tail, plain.end());
    Write("old.ter", old);
    terrain.Set_Name("old.ter");
    ASSERT_TRUE(terrain.Import());
    EXPECT_EQ(terrain.materialBank->GetMaterialCount(), 72);
    FACE_MATERIAL *rock = terrain.materialBank->GetMaterialAtIndex(1);
    for (int q = 0; q < 4; ++q)
        EXPECT_EQ(terrain.zone->clusters[0]->materials[q], rock);
    EXPECT_STREQ(terrain.zone->clusters[7]->materials[2]->Texture_Name, "extra58.bmp");
    EXPECT_EQ(terrain.zone->clusters[0]->GetSubdivision(), 1);
    EXPECT_NEAR(terrain.FindFloor(1040, 0, 1040), 5.0, 0.011);
    EXPECT_EQ(terrain.Get8meterValue(1040.0f, 1040.0f), 0.0f);   // no 8-metre map
    // Cut short: refused, no zone.
    Write("short.ter", Bytes(old.begin(), old.end() - 100));
    terrain.Set_Name("short.ter");
    EXPECT_FALSE(terrain.Import());
    EXPECT_EQ(terrain.zone, nullptr);
    terrain.Set_Name("missing.ter");
    EXPECT_FALSE(terrain.Import());
}

TEST_F(Terrain_File_Test, FieldsComputedOnReadingMayHoldAnyBits)
{
    tf::Terrain t = Bowl_Terrain();
    t.normals.resize(10);
    Bytes bytes = tf::Terrain_Bytes(t);
    const size_t first = 4 + 2 * 128 + 16;
    const uint32_t nan = 0x7FC00000u;
    memcpy(&bytes[first + 64], &nan, 4);                     // the texture step
    memcpy(&bytes[first + 80], &nan, 4);                     // the reciprocal of the increment
    memcpy(&bytes[bytes.size() - 4], &nan, 4);               // an unused normal
    ASSERT_TRUE(tf::Write_Plain(data.file("bits.lzm"), bytes));
    ASSERT_TRUE(Load("bits.lzb"));
    EXPECT_FLOAT_EQ(terrain.zone->clusters[0]->oneOverIncrement, 1.0f / 16);
    EXPECT_FLOAT_EQ(terrain.zone->clusters[0]->uvStep, 1.0f);
    EXPECT_EQ(terrain.normalCount, 10);
    // A used normal must be a number.
    memcpy(&bytes[bytes.size() - 3072], &nan, 4);
    ASSERT_TRUE(tf::Write_Plain(data.file("nan.lzm"), bytes));
    EXPECT_FALSE(Load("nan.lzb"));
}

TEST_F(Terrain_File_Test, CompressedFormBeyondTheBufferIsRefused)
{
    // Level 2 everywhere: 3.8 MB, more than the 3,000,000 bytes the
    // compressed form may expand to. Written past the writer's refusal.
    tf::Terrain t;
    for (int i = 0; i < tf::CLUSTER_COUNT; ++i)
        tf::Sample_Cluster(t, i, 2, [](double, double) { return 1.0; });
    const Bytes bytes = tf::Terrain_Bytes(t);
    gzFile f = gzopen(data.file("huge.gz").c_str(), "wb1");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(gzwrite(f, bytes.data(), unsigned(bytes.size())), int(bytes.size()));
    gzclose(f);
    EXPECT_FALSE(Load("huge.lzb"));
    EXPECT_EQ(terrain.zone, nullptr);
}

namespace {

// A level-0 cluster record with its corner at (x, z), as the reader takes it.
std::vector<uint8_t> Cluster_Record(int32_t x, int32_t z)
{
    Byte_Writer w;
    const int side = Cluster_Side(0);
    for (int32_t v : {z, x, static_cast<int32_t>(z + 32LL), static_cast<int32_t>(x + 32LL), 32, 32, 0, 0, 0, 0, 0,
                      side * side, side, side, 0, Cluster_Increment(0), 0, 0, 0})
        w.I32(v);
    w.I32(0);   // four texture rotations
    w.I32(0);
    for (int i = 0; i < 4; ++i)   // the sphere's x, a skipped word, its z, another
        w.F64(0);
    for (int i = 0; i < 2 * side * side; ++i)
        w.U16(0);
    return w.Bytes;
}

}  // namespace

// A cluster lies inside the zone at the origin: a corner beyond it (or one
// whose far edge no int can hold) is refused before its extent is computed.
TEST(Terrain_Cluster, ACornerOutsideTheZoneIsRefused)
{
    struct Case {
        int32_t x, z;
        bool read;
    } cases[] = {
        {0, 0, true},           {ZONE_SIZE - 32, 64, true}, {INT32_MAX, 0, false}, {0, INT32_MAX, false},
        {INT32_MAX - 31, 0, false}, {-32, 0, false},        {ZONE_SIZE, 0, false}, {0, INT32_MIN, false},
    };
    for (const Case &c : cases) {
        const std::vector<uint8_t> bytes = Cluster_Record(c.x, c.z);
        Byte_Cursor in(bytes.data(), bytes.size());
        CHeightMapCluster *cluster = new CHeightMapCluster(0, 0, false);
        EXPECT_EQ(cluster->Load(in, 0), c.read) << c.x << ", " << c.z;
        cluster->Release();
    }
}
