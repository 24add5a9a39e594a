// The weather: kinds and levels as the scripts set them, limited by the
// particle detail; the grid of drops simulated in fixed steps; the charge
// that builds towards lightning; and the drops and splashes drawn over a
// cluster.
#include "effects/weather.h"

#include "effects/effects.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "gameobjs/world/configuration.h"
#include "host/data_transfer.h"
#include "render/face_material.h"
#include "render/graphbuf.h"
#include "tests/support/recording_camera.h"
#include "util/sim_random.h"

namespace weather_test {

class WeatherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Effect_Random_Seed(39);
        Set_Detail(1);
        Global_Config = &config;
    }
    void TearDown() override
    {
        KillWeather();
        Global_Config = nullptr;
        buffer->Release();
    }
    void Set_Detail(int detail)
    {
        auto block = std::make_unique<DataTransfer>();
        memset(block.get(), 0, sizeof(DataTransfer));
        block->simData.gameType = GAME_SINGLE_PLAYER;
        block->simData.particles = detail;
        config.ProcessShellTransfer(&block->simData);
    }

    CConfiguration config;
    Graphic_Buffer_Class *buffer = new Graphic_Buffer_Class(640, 480, 4);
};

// Detail 0 keeps only each group's lightning; detail 2 turns intensities 3
// and 4 into 2; other levels pass.
TEST_F(WeatherTest, LevelsByDetail)
{
    struct Case {
        int detail, level, allowed;
    } cases[] = {
        {0, 0, 0},   {0, 4, 0},   {0, 5, 5},   {0, 9, 5},   {0, 13, 10}, {0, 19, 15}, {0, -1, -1}, {0, 20, 20},
        {2, 2, 2},   {2, 3, 2},   {2, 4, 2},   {2, 8, 7},   {2, 9, 7},   {2, 13, 12}, {2, 14, 12}, {2, 18, 17},
        {2, 19, 17}, {2, 6, 6},   {2, 20, 20}, {1, 4, 4},   {1, 19, 19}, {3, 9, 9},
    };
    for (const Case &c : cases) {
        Set_Detail(c.detail);
        EXPECT_EQ(ParticleDetailState(c.level), c.allowed) << "detail " << c.detail << " level " << c.level;
    }
}

// What each level sets: on, fall speed, grid, drops per frame and the
// charge rate.
TEST_F(WeatherTest, LevelTable)
{
    struct Case {
        int level;
        bool on;
        float rain, snow;
        unsigned dimension, perFrame, increment;
    } cases[] = {
        {0, false, 0, 0, 0, 0, 0},        {1, true, 60, 4, 5, 500, 0},     {2, true, 80, 7, 7, 750, 0},
        {3, true, 90, 9, 11, 1000, 0},    {4, true, 100, 12, 15, 1500, 0}, {5, false, 0, 0, 0, 0, 100},
        {7, true, 80, 7, 7, 750, 100},    {10, false, 0, 0, 0, 0, 600},    {14, true, 100, 12, 15, 1500, 600},
        {15, false, 0, 0, 0, 0, 0},       {16, true, 60, 4, 5, 500, 0},    {-1, true, 30, 3, 7, 500, 0},
        {20, true, 30, 3, 7, 500, 0},
    };
    for (int kind : {1, 2}) {
        SetWeatherType(kind);
        ASSERT_NE(MotherOfAllStorms, nullptr);
        EXPECT_EQ(MotherOfAllStorms->IsSnow(), kind == 2);
        EXPECT_FALSE(MotherOfAllStorms->IsWeatherOn()) << "new weather waits for a level";
        EXPECT_EQ(MotherOfAllStorms->CurrentDimension(), 0u);
        for (const Case &c : cases) {
            SetWeather(c.level);
            EXPECT_EQ(MotherOfAllStorms->IsWeatherOn(), c.on) << c.level;
            EXPECT_EQ(*CWeatherParticle::Speed(), kind == 1 ? c.rain : c.snow) << c.level;
            EXPECT_EQ(MotherOfAllStorms->CurrentDimension(), c.dimension) << c.level;
            EXPECT_EQ(MotherOfAllStorms->m_numParticlesUsed, c.dimension * c.dimension) << c.level;
            EXPECT_EQ(MotherOfAllStorms->MaxParticlesPerFrame(), c.perFrame) << c.level;
            EXPECT_EQ(MotherOfAllStorms->ElectricRandomIncrement(), c.increment) << c.level;
        }
    }
    EXPECT_EQ(config.GetWeatherState(), WEATHER_SNOW);
    SetWeatherType(0);
    EXPECT_EQ(MotherOfAllStorms, nullptr);
    EXPECT_EQ(config.GetWeatherState(), WEATHER_NONE);
    SetWeather(3);   // no weather: nothing
}

// In fixed steps: every used drop is made at once, falls along (1, -3, 0)
// at the level's speed, and is made again only once its life is below 0.
TEST_F(WeatherTest, DropsFallInFixedSteps)
{
    SetWeatherType(1);
    SetWeather(1);   // 5 x 5 drops at 60 units a second
    SimulateWeather(0.1);
    CWeatherParticle *drops = MotherOfAllStorms->Particles();
    for (unsigned i = 0; i < 25; ++i) {
        EXPECT_FALSE(drops[i].IsDead()) << i;
        EXPECT_EQ(drops[i].index, static_cast<int>(i));
        EXPECT_GE(drops[i].totalLife, 1.0f);
        EXPECT_LT(drops[i].totalLife, 3.0f);
    }
    EXPECT_TRUE(drops[25].IsDead()) << "beyond the grid in use";
    // Column 0 always starts at x = 0; heights between 50 and 60 (the
    // speed times the shortest life), less one step's fall.
    for (unsigned row = 0; row < 5; ++row) {
        EXPECT_NEAR(drops[row * 5].position.x, 0.0 + 60 * 0.1 * 0.3162277, 1e-5) << row;
        EXPECT_GE(drops[row * 5].position.y, 50.0 - 6 * 0.9486833);
        EXPECT_LE(drops[row * 5].position.y, 60.0 - 6 * 0.9486832);
    }
    const Vector_3D_Class before = drops[7].position;
    const float remaining = drops[7].remainingLife;
    SimulateWeather(0.1);
    EXPECT_NEAR(drops[7].position.x - before.x, 6 * 0.3162277, 1e-5);
    EXPECT_NEAR(drops[7].position.y - before.y, -6 * 0.9486832, 1e-5);
    EXPECT_NEAR(drops[7].remainingLife, remaining - 0.1f, 1e-6);
    // A drop at exactly 0 life left lives on; below 0 it is made anew.
    drops[7].remainingLife = 0.1f;
    SimulateWeather(0.1);
    EXPECT_FALSE(drops[7].IsDead());
    const Vector_3D_Class old = drops[7].position;
    drops[7].remainingLife = -0.001f;
    SimulateWeather(0.1);
    EXPECT_NE(drops[7].position.y, old.y);
    EXPECT_GT(drops[7].position.y, 40.0);
}

// Snow flakes wiggle and never charge; rain charges by trunc(increment x
// dt), at least 1, whether it falls or not.
TEST_F(WeatherTest, ChargeBuildsOnlyInRain)
{
    SetWeatherType(2);
    SetWeather(6);
    for (int i = 0; i < 10; ++i)
        SimulateWeather(0.1);
    EXPECT_EQ(MotherOfAllStorms->Charge(), 0);
    EXPECT_NE(MotherOfAllStorms->Particles()[0].wiggle.x, 0.0);
    EXPECT_EQ(CWeatherParticle::RAIN_LENGTH, 1.5);

    SetWeatherType(1);
    SetWeather(5);   // off, but charging at 100 a second
    EXPECT_FALSE(MotherOfAllStorms->IsWeatherOn());
    SimulateWeather(0.1);
    EXPECT_EQ(MotherOfAllStorms->Charge(), 10);
    SimulateWeather(0.001);
    EXPECT_EQ(MotherOfAllStorms->Charge(), 11) << "at least 1 a frame";
    SetWeather(10);
    SimulateWeather(0.5);
    EXPECT_EQ(MotherOfAllStorms->Charge(), 300) << "a new level starts the charge again";
}

// Strikes are tried only above 536,870,910; without a scene camera no
// strike is made and the charge stays.
TEST_F(WeatherTest, StrikesNeedTheChargeAndACamera)
{
    SetWeatherType(1);
    SetWeather(5);
    MotherOfAllStorms->SetCharge(536870910);
    EXPECT_FALSE(MotherOfAllStorms->AttemptLightningDischarge());
    MotherOfAllStorms->SetCharge(INT32_MAX);
    int attempts = 0;
    for (int i = 0; i < 100; ++i)
        attempts += MotherOfAllStorms->AttemptLightningDischarge();
    EXPECT_GT(attempts, 90) << "nearly always at the top of the range";
    SimulateWeather(0.1);
    EXPECT_EQ(MotherOfAllStorms->Charge(), INT32_MAX);
    MotherOfAllStorms->ComputeDischarge();
    EXPECT_LE(MotherOfAllStorms->Charge(), INT32_MAX - 1000);
    EXPECT_GT(MotherOfAllStorms->Charge(), INT32_MAX - 60000);
}

// Drawn over a cluster: one triangle per visible drop; the frame's budget
// stops later clusters; on a water cluster the drops that reached the
// surface splash with the weather material.
TEST_F(WeatherTest, DropsAndSplashesOverACluster)
{
    SetWeatherType(1);
    SetWeather(4);   // 15 x 15 drops, 1500 a frame
    SimulateWeather(0.1);
    Recording_Camera camera(buffer);
    // The camera at the origin looks down -z; the cluster's corner ahead
    // and below.
    Vector_3D_Class origin(-16, -60, -100);
    MotherOfAllStorms->Render(nullptr, origin, camera, false);
    ASSERT_FALSE(camera.Polygons.empty());
    EXPECT_EQ(MotherOfAllStorms->ParticlesThisFrame(), camera.Polygons.size());
    const Recording_Camera::Polygon &drop = camera.Polygons[0];
    EXPECT_EQ(drop.vertices.size(), 3u);
    EXPECT_EQ(drop.flags, 21u);
    EXPECT_EQ(drop.material, nullptr);
    EXPECT_EQ(drop.vertices[0].color, (20u << 24) + 0xffffffu);
    // Past the frame's budget nothing more is drawn.
    MotherOfAllStorms->CountParticles(1500);
    const size_t drawn = camera.Polygons.size();
    MotherOfAllStorms->Render(nullptr, origin, camera, false);
    EXPECT_EQ(camera.Polygons.size(), drawn);

    // Every drop below the water (at 0 without a terrain) splashes.
    SimulateWeather(0.01);
    camera.Polygons.clear();
    for (unsigned i = 0; i < 225; ++i)
        MotherOfAllStorms->Particles()[i].position.y = -1;
    Vector_3D_Class ground(-16, 0, -100);
    MotherOfAllStorms->Render(nullptr, ground, camera, true);
    ASSERT_FALSE(camera.Polygons.empty());
    EXPECT_EQ(camera.Polygons[0].vertices.size(), 4u);
    EXPECT_EQ(camera.Polygons[0].material, WEATHER_MATERIAL);
    EXPECT_EQ(camera.Polygons[0].flags, 21u);
    EXPECT_EQ(camera.Polygons[0].vertices[0].color, 0xd2ffe6dcu);
    EXPECT_FLOAT_EQ(camera.Polygons[0].vertices[1].tu, 0.75f);
}

TEST_F(WeatherTest, SnowColourComesFromTheSun)
{
    SetWeatherType(2);
    EXPECT_EQ(SNOW_COLOR >> 24, 100u);
    SetWeather(2);
    SimulateWeather(0.1);
    Recording_Camera camera(buffer);
    Vector_3D_Class origin(-16, -60, -100);
    MotherOfAllStorms->Render(nullptr, origin, camera, true);
    ASSERT_FALSE(camera.Polygons.empty());
    EXPECT_EQ(camera.Polygons[0].vertices[0].color, SNOW_COLOR);
    EXPECT_EQ(camera.Polygons[0].vertices.size(), 3u) << "snow never splashes";
}

}   // namespace weather_test
