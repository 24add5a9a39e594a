// A lightning strike: the white fog flash it sets off, its main bolt from
// 80 units up down to the floor, the branches it grows, the fading flash at
// its top, and its end once its duration has passed.
#include "effects/lightning.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "effects/fog_fx.h"
#include "render/graphbuf.h"
#include "tests/support/recording_camera.h"
#include "util/sim_random.h"
#include "util/timers.h"

namespace lightning_test {

const FOG GREY = {10, 100, 0.5f, 0, 120, 120, 120, 255};

class LightningTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Effect_Random_Seed(39);
        Timer.Set_Time_Mode(0.1);
        Timer.Reset();
        FOG baseline = GREY;
        FogBlast = new CFog_Fx(&baseline);
    }
    void TearDown() override
    {
        FogBlast->Release();
        FogBlast = nullptr;
        Timer.Set_Time_Mode();
        buffer->Release();
    }
    Graphic_Buffer_Class *buffer = new Graphic_Buffer_Class(64, 64, 4);
};

TEST_F(LightningTest, StrikesTheFloorAndFlashesTheFog)
{
    LightningBolt *bolt = new LightningBolt(Vector_3D_Class(10, 50, -20), Vector_3D_Class(0, 2, 0), 0.4);
    // No terrain: the floor is at 0.
    EXPECT_EQ(bolt->Get_Transform()->p[0], 10);
    EXPECT_EQ(bolt->Get_Transform()->p[1], 0);
    EXPECT_EQ(bolt->Get_Transform()->p[2], -20);
    EXPECT_EQ(bolt->Duration(), 0.4);
    const BOLT &main = bolt->Bolt(0);
    EXPECT_EQ(main.alive, 1);
    EXPECT_NEAR(main.curve.m_Points[0].y, 80, 1e-9);
    EXPECT_EQ(main.curve.m_Points[3].y, 0);
    EXPECT_EQ(main.subdivisions, 3);
    // The scene fog swings to white in 0.05 s.
    EXPECT_TRUE(FogBlast->Active());
    EXPECT_EQ(FogBlast->GetState(), CFog_Fx::FOG_ATTACK);
    bolt->Release();
}

TEST_F(LightningTest, AShortDurationLastsOneSecond)
{
    LightningBolt *bolt = new LightningBolt(Vector_3D_Class(0, 0, 0), Vector_3D_Class(0, 1, 0), 0.05);
    EXPECT_EQ(bolt->Duration(), 1.0);
    for (int i = 0; i < 10; ++i)
        bolt->Simulate(0.1);
    EXPECT_TRUE(bolt->IsAlive()) << "not at the duration itself";
    bolt->Simulate(0.01);
    EXPECT_FALSE(bolt->IsAlive());
    bolt->Release();
}

// Branches grow from the main bolt a quarter, a half and three quarters
// down, with the main bolt's life; the flash fades with the square of the
// time left.
TEST_F(LightningTest, BranchesAndTheFadingFlash)
{
    LightningBolt *bolt = new LightningBolt(Vector_3D_Class(0, 0, 0), Vector_3D_Class(0, 1, 0), 0.5);
    bolt->Simulate(0.01);
    for (int i = 1; i < LIGHTNING_BOLTS; ++i) {
        const BOLT &branch = bolt->Bolt(i);
        EXPECT_EQ(branch.alive, 1) << i;
        EXPECT_EQ(branch.life, bolt->Bolt(0).life) << i;
        EXPECT_NEAR(branch.width, i * 0.25f * 0.9f * 0.6f, 1e-6) << i;
        EXPECT_LT(branch.curve.m_Points[3].y, branch.curve.m_Points[0].y) << "a branch runs down";
    }
    Recording_Camera camera(buffer);
    Matrix_3D_Class at = *bolt->Get_Transform();
    bolt->Submit_Geometry(at, camera);
    ASSERT_FALSE(camera.Polygons.empty());
    const Recording_Camera::Polygon &flash = camera.Polygons[0];
    EXPECT_EQ(flash.flags, 84u);
    const double f = 1 - 0.01 / 0.5;
    EXPECT_EQ(flash.vertices[0].color, (static_cast<uint32_t>(255 * f * f) << 24) + 0xffdcffu);
    EXPECT_NEAR(flash.vertices[0].sx, 5 * f * f, 1e-5);
    EXPECT_NEAR(flash.vertices[0].sy, 80, 1e-5);
    // Then the bolts' strips, each with the bolt rectangle of the sheet.
    EXPECT_GT(camera.Polygons.size(), 4u);
    EXPECT_EQ(camera.Polygons[1].flags, 1045u);
    EXPECT_FLOAT_EQ(camera.Polygons[1].vertices[1].tu, 1.0f);
    bolt->Release();
}

}   // namespace lightning_test
