// The fog effect's bursts as the scene camera sees them: from the baseline
// to the target over the attack, back over the decay, then the baseline
// again; on the frame timer's fixed clock.
#include "effects/fog_fx.h"

#include <gtest/gtest.h>

#include "gameobjs/world/world.h"
#include "render/camera.h"
#include "util/timers.h"

namespace fog_fx_test {

// Keeps the fog it was last given, and counts the calls.
class Fog_Camera : public Camera_Class {
public:
    void SetFog(FOG *fog) override
    {
        Last = *fog;
        ++Calls;
    }
    FOG Last{};
    int Calls = 0;
};

const FOG BASELINE = {10, 100, 0.5f, 0, 0, 0, 100, 255};
const FOG WHITE = {1, 300, 1, 0, 255, 255, 255, 255};

class FogFxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Timer.Set_Time_Mode(0.1);
        Timer.Reset();
        camera = new Fog_Camera;
        Global_Camera = camera;
        FOG baseline = BASELINE;
        fx = new CFog_Fx(&baseline);
    }
    void TearDown() override
    {
        fx->Release();
        Global_Camera = nullptr;
        camera->Release();
        Timer.Set_Time_Mode();
    }
    void Burst(double attack, double decay)
    {
        FOG target = WHITE;
        fx->FogBurst(&target, attack, decay, 1);
    }

    Fog_Camera *camera = nullptr;
    CFog_Fx *fx = nullptr;
};

TEST_F(FogFxTest, BurstRisesToTheTargetAndFallsBackToTheBaseline)
{
    EXPECT_FALSE(fx->Active());
    fx->Simulate(0.1);   // idle: the camera is left alone
    EXPECT_EQ(camera->Calls, 0);

    Burst(1.0, 2.0);
    EXPECT_EQ(fx->GetState(), CFog_Fx::FOG_ATTACK);
    EXPECT_EQ(fx->GetCurrentFog()->Fog_Max, 100);
    // The first step is a hundredth of the frame.
    fx->Simulate(0.1);
    EXPECT_NEAR(camera->Last.Fog_Max, 100.2, 1e-3);
    // Half way up the attack.
    fx->Simulate(0.499);
    EXPECT_EQ(fx->GetState(), CFog_Fx::FOG_ATTACK);
    EXPECT_NEAR(camera->Last.Fog_Min, 5.5, 1e-3);
    EXPECT_NEAR(camera->Last.Fog_Max, 200, 1e-3);
    EXPECT_NEAR(camera->Last.Fog_Intensity, 0.75, 1e-4);
    EXPECT_EQ(camera->Last.Fog_Red, 127);    // trunc(255 x 0.5)
    EXPECT_EQ(camera->Last.Fog_Blue, 177);   // trunc(100 + 155 x 0.5)
    EXPECT_EQ(camera->Last.Fog_Alpha, 255);
    // Half way down the decay.
    fx->Simulate(1.5);
    EXPECT_EQ(fx->GetState(), CFog_Fx::FOG_DECAY);
    EXPECT_NEAR(camera->Last.Fog_Max, 200, 1e-3);
    EXPECT_EQ(camera->Last.Fog_Red, 127);
    EXPECT_EQ(camera->Last.Fog_Blue, 177);
    // Past the end: the baseline itself, not a last interpolated value.
    fx->Simulate(1.2);
    EXPECT_EQ(fx->GetState(), CFog_Fx::FOG_IDLE);
    EXPECT_FALSE(fx->Active());
    EXPECT_EQ(camera->Last.Fog_Max, 100);
    EXPECT_EQ(camera->Last.Fog_Red, 0);
    EXPECT_EQ(camera->Last.Fog_Blue, 100);
    const int calls = camera->Calls;
    fx->Simulate(0.1);
    EXPECT_EQ(camera->Calls, calls);
}

TEST_F(FogFxTest, LightningFlashStartsWhiteAndDecaysWithoutAnAttack)
{
    Burst(0, 0.15);
    EXPECT_EQ(fx->GetState(), CFog_Fx::FOG_DECAY);
    EXPECT_EQ(fx->GetCurrentFog()->Fog_Red, 255);
    EXPECT_EQ(fx->GetCurrentFog()->Fog_Max, 300);
    fx->Simulate(5.0);   // the first step: 0.05 s
    EXPECT_EQ(fx->GetState(), CFog_Fx::FOG_DECAY);
    EXPECT_NEAR(camera->Last.Fog_Max, 300 - 200.0 / 3, 1e-3);
    EXPECT_NEAR(camera->Last.Fog_Red, 170, 1);
    fx->Simulate(0.2);
    EXPECT_FALSE(fx->Active());
    EXPECT_EQ(camera->Last.Fog_Red, 0);
}

TEST_F(FogFxTest, ABurstOfNoLengthEndsOnTheBaselineWithoutNaNs)
{
    Burst(0, 0);
    fx->Simulate(0.1);
    EXPECT_FALSE(fx->Active());
    EXPECT_EQ(camera->Last.Fog_Max, 100);
    EXPECT_EQ(fx->GetCurrentFog()->Fog_Max, 300);
}

TEST_F(FogFxTest, ANewBurstStartsOverFromItsOwnRules)
{
    Burst(1.0, 1.0);
    fx->Simulate(0.1);
    fx->Simulate(1.049);   // just over the top
    EXPECT_GT(camera->Last.Fog_Red, 240);
    Burst(1.0, 1.0);       // from the baseline again, not from white
    EXPECT_EQ(fx->GetCurrentFog()->Fog_Red, 0);
    fx->Simulate(0.1);
    EXPECT_LT(camera->Last.Fog_Red, 2);
}

TEST_F(FogFxTest, TheBaselineIsClassWideUntilAnEffectIsDestroyed)
{
    FOG other = WHITE;
    CFog_Fx *second = new CFog_Fx(&other);
    EXPECT_EQ(CFog_Fx::BaseLineFog.Fog_Max, 100);   // the first effect's
    EXPECT_EQ(second->GetCurrentFog()->Fog_Max, 100);
    second->Release();
    EXPECT_EQ(CFog_Fx::BaseLineFogSet, 0);
    CFog_Fx *third = new CFog_Fx(&other);
    EXPECT_EQ(CFog_Fx::BaseLineFog.Fog_Max, 300);
    third->Release();
    EXPECT_STREQ(fx->Name, "fgblst");
}

}   // namespace fog_fx_test
