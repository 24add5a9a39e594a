// The effects' shared pieces: the spark defaults, the screen colour
// overlay drawn for one frame, the visibility test units ask before they
// make an effect, the rail gun's beams with no particle engine, and the
// console toggles.
#include "effects/effects.h"

#include <gtest/gtest.h>

#include "dynamics/particles.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/world/world.h"
#include "render/face_material.h"
#include "render/graphbuf.h"
#include "tests/dynamics/particle_fixture.h"
#include "tests/support/recording_camera.h"
#include "util/sim_random.h"

#include <cmath>
#include <vector>

namespace effects_test {

TEST(SparkDefaults, MadeAndReleasedWithTwoReferences)
{
    InitSmoke();
    ASSERT_NE(SparkMaterial, nullptr);
    EXPECT_EQ(DefaultSparkParam.material, SparkMaterial);
    EXPECT_EQ(SparkMaterial->Get_Ref_Count(), 2);
    EXPECT_STREQ(SparkMaterial->Texture_Name, "effect2c.tga");
    EXPECT_EQ(DefaultSparkParam.first, 1.4);
    EXPECT_EQ(DefaultSparkParam.second, 0.1);
    EXPECT_EQ(DefaultSparkParam.secondColour[3], 255);
    EXPECT_EQ(DefaultSparkParam.renderFlags, 21u);
    ASSERT_EQ(DefaultSparkParam.frameCount, 4);
    EXPECT_EQ(DefaultSparkParam.frames[2].u, 0.5f);
    EXPECT_EQ(DefaultSparkParam.frames[3].v, 0.5f);
    EXPECT_EQ(DefaultSparkParam.frameHeight, -0.25f);
    ReleaseSmoke();
    EXPECT_EQ(SparkMaterial, nullptr);
    EXPECT_EQ(DefaultSparkParam.material, nullptr);
}

class OverlayTest : public ::testing::Test {
protected:
    void SetUp() override { Global_Camera = &camera; }
    void TearDown() override
    {
        Global_Camera = nullptr;
        OutsideView = false;
        buffer->Release();
        psEffects_GlobalScreenColorOverlay = {};
    }
    void Set_Tint()
    {
        ScreenColorOverlayStruct &o = psEffects_GlobalScreenColorOverlay;
        o.active = 1;
        o.enabled = 1;
        o.left = 0;
        o.top = 0;
        o.right = 639;
        o.bottom = 479;
        o.red = 128;
        o.green = 192;
        o.blue = 255;
        o.alpha = 128;
    }
    Graphic_Buffer_Class *buffer = new Graphic_Buffer_Class(640, 480, 4);
    Recording_Camera camera{buffer};
};

// Drawn in the frame it was set for only, as one screen-space quad.
TEST_F(OverlayTest, DrawnForOneFrame)
{
    Set_Tint();
    CheckAndRenderScreenColorOverlay();
    ASSERT_EQ(camera.Polygons.size(), 1u);
    const Recording_Camera::Polygon &q = camera.Polygons[0];
    EXPECT_EQ(q.clip_mode, 1);
    EXPECT_EQ(q.flags, 0x15u);
    EXPECT_EQ(q.vertices[0].color, 0x80ffc080u);
    EXPECT_EQ(q.vertices[0].sy, 479.0f);
    EXPECT_EQ(q.vertices[2].sx, 639.0f);
    EXPECT_FLOAT_EQ(q.vertices[0].sz, 1.0f / camera.Get_Min_Depth());
    EXPECT_EQ(psEffects_GlobalScreenColorOverlay.active, 0);
    EXPECT_EQ(psEffects_GlobalScreenColorOverlay.enabled, 0);
    CheckAndRenderScreenColorOverlay();
    EXPECT_EQ(camera.Polygons.size(), 1u);
}

TEST_F(OverlayTest, OutsideViewClearsWithoutDrawing)
{
    Set_Tint();
    OutsideView = true;
    CheckAndRenderScreenColorOverlay();
    EXPECT_TRUE(camera.Polygons.empty());
    EXPECT_EQ(psEffects_GlobalScreenColorOverlay.active, 0);
}

// Within 250 units and in view; the particle toggle turns every answer off
// and back on.
TEST_F(OverlayTest, EffectsAreVisibleWithin250Units)
{
    SPHERE sphere{0, 0, 0, 1};
    struct Case {
        double z;
        bool visible;
    } cases[] = {{-10, true}, {-249, true}, {-251, false}, {10, false}};
    for (const Case &c : cases) {
        Vector_3D_Class at(0, 0, c.z);
        EXPECT_EQ(IsEffectVisible(b_PARTICLES_VISIBLE, sphere, at, camera, PARTICLE_DIST_THRESHOLD), c.visible)
            << c.z;
    }
    Vector_3D_Class near(0, 0, -10);
    psEffects_SetParticlesVisible(0, nullptr);
    EXPECT_FALSE(IsEffectVisible(b_PARTICLES_VISIBLE, sphere, near, camera, PARTICLE_DIST_THRESHOLD));
    psEffects_SetParticlesVisible(0, nullptr);
    EXPECT_TRUE(IsEffectVisible(b_PARTICLES_VISIBLE, sphere, near, camera, PARTICLE_DIST_THRESHOLD));
}

TEST(EffectToggles, CameraShakeTogglesBothWays)
{
    const bool before = ApplyCameraVibration;
    SetScreenShakeVibration(0, nullptr);
    EXPECT_NE(ApplyCameraVibration, before);
    SetScreenShakeVibration(0, nullptr);
    EXPECT_EQ(ApplyCameraVibration, before);
}

// Without a ready particle engine the rail gun's beams lay nothing.
TEST(RailgunBeams, NothingWithoutTheEngine)
{
    ASSERT_FALSE(psMT7_ParticleSystem.IsReady());
    Matrix_3D_Class beam;
    CreateParticleEffectSpiral(beam, 10, 2, 3.14159f, 0.5f, 1);
    CreateParticleEffectTrail(beam, 10, 2);
    EXPECT_EQ(psMT7_ParticleSystem.liveParticles, 0);
}

// The rail gun's spiral over an engine whose only particle record for it
// is "RAILGUN": a particle a half unit along the beam, turning a quarter
// about it each, spreading out along an entry of the engine's random
// vector table, and starting late in its life.
class RailgunSpiral : public ::testing::Test {
protected:
    void SetUp() override
    {
        ptl_test::PutUsualSet(folder);
        tagpsPARTICLE_DATA rail = ptl_test::Particle("RAILGUN", 1.0f);
        rail.renderKind = PS_RENDER_TRAIL;
        folder.Put("railgun.ptl", rail);
        Effect_Random_Seed(3);
        char name[] = "particles";
        ASSERT_EQ(psMT7_ParticleSystem.psInit(name, 100, 4000, 40), 0);
    }
    void TearDown() override { psMT7_ParticleSystem.psKill(); }
    // The live particles, oldest (first laid) first.
    static std::vector<psPARTICLE *> Laid()
    {
        std::vector<psPARTICLE *> out;
        dbDBASE *live = psMT7_ParticleSystem.psLiveParticles();
        for (tagdbNODE *n = live->dbGotoLast(); n; n = n->previous)
            out.push_back(static_cast<psPARTICLE *>(n->data));
        return out;
    }
    ptl_test::Data_Folder folder;
};

TEST_F(RailgunSpiral, TwentyParticlesTurningAQuarterEachAndStartingLate)
{
    const double pi = 3.14159265358979;
    // The spiral draws from the effects' stream, not from rand().
    Effect_Random_Seed(11);
    Effect_Random();   // the first particle's life
    const int tableDraw = Effect_Random();
    Effect_Random_Seed(11);
    Matrix_3D_Class beam;   // along -z from the origin
    const float radius = 0.5f, speed = 2.0f;
    CreateParticleEffectSpiral(beam, 10, 2, static_cast<float>(pi), radius, speed);
    const std::vector<psPARTICLE *> laid = Laid();
    ASSERT_EQ(laid.size(), 20u);

    // The first particle's spread is the table's entry for the draw after
    // its life's: (radial + table entry) * speed.
    const LONG_VECTOR_3D &entry = psRandomVectorTable[tableDraw & PS_RANDOM_VECTOR_MASK];
    EXPECT_NEAR(laid[0]->velocity.x, (1.0 + entry.x) * speed, 1e-9);
    EXPECT_NEAR(laid[0]->velocity.y, entry.y * speed, 1e-9);
    EXPECT_NEAR(laid[0]->velocity.z, entry.z * speed, 1e-9);

    for (size_t k = 0; k < laid.size(); ++k) {
        const Vector_3D_Class &at = laid[k]->position;
        EXPECT_NEAR(at.z, -0.5 * static_cast<double>(k), 1e-9) << k;
        EXPECT_NEAR(std::hypot(at.x, at.y), radius, 1e-6) << k;
        if (k >= 4) {
            EXPECT_NEAR(at.x, laid[k - 4]->position.x, 1e-6) << k;
            EXPECT_NEAR(at.y, laid[k - 4]->position.y, 1e-6) << k;
        }
        if (k >= 1) {
            EXPECT_EQ(laid[k]->previousParticle, laid[k - 1]) << k;
        }
    }
    EXPECT_NEAR(laid[0]->age / 4294967296.0, 0.3, 1e-6);
    EXPECT_NEAR(laid[19]->age / 4294967296.0, 0.281, 1e-5);
}

}   // namespace effects_test
