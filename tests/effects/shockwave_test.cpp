// Shockwave rings: their growth once drawn, their level of detail, the
// quads of a ring with its fading colour and alpha ramps, following the
// floor, and the end of the shockwave.
#include "effects/shockwave.h"

#include <gtest/gtest.h>

#include "effects/effects.h"
#include "render/face_material.h"
#include "render/graphbuf.h"
#include "tests/support/recording_camera.h"

namespace shockwave_test {

class ShockwaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitShockwave();
        // In front of the camera, which looks down -z from the origin.
        at.p[2] = -100;
    }
    void TearDown() override
    {
        ReleaseShockwave();
        buffer->Release();
    }
    CShockwave *Make() { return new CShockwave(name, at); }
    void Draw(CShockwave *wave)
    {
        Recording_Camera camera(buffer);
        Matrix_3D_Class m = *wave->Get_Transform();
        wave->Submit_Geometry(m, camera);
        polygons = camera.Polygons;
    }

    char name[8] = "shock";
    Matrix_3D_Class at;
    Graphic_Buffer_Class *buffer = new Graphic_Buffer_Class(640, 480, 4);
    std::vector<Recording_Camera::Polygon> polygons;
};

TEST_F(ShockwaveTest, DefaultRing)
{
    const tag_ring_specs &r = DefaultShockWave;
    EXPECT_EQ(r.radius, 1.0);
    EXPECT_EQ(r.maxRadius, 60.0);
    EXPECT_EQ(r.startSpeed, 50.0);
    EXPECT_EQ(r.endSpeed, 12.0);
    EXPECT_EQ(r.renderFlags, 1045u);
    EXPECT_EQ(r.alpha, 80);
    EXPECT_NE(r.material, nullptr);
    CShockwave *wave = Make();
    EXPECT_EQ(r.material->Get_Ref_Count(), 2) << "the copy holds its own reference";
    wave->Release();
    EXPECT_EQ(r.material->Get_Ref_Count(), 1);
}

// In fixed steps of 0.1 s after the first draw: radius += speed x dt, then
// width and speed move with radius / 60.
TEST_F(ShockwaveTest, GrowthInFixedSteps)
{
    const struct {
        double radius, width, speed;
    } steps[] = {
        {6.0000000000, 2.6000000000, 46.2000000000},  {10.6200000000, 3.0620000000, 43.2740000000},
        {14.9474000000, 3.4947400000, 40.5333133333}, {19.0007313333, 3.9000731333, 37.9662034889},
        {22.7973516822, 4.2797351682, 35.5616772679}, {26.3535194090, 4.6353519409, 33.3094377076},
    };
    const int lods[] = {0, 1, 1, 2, 2, 2};
    CShockwave *wave = Make();
    Draw(wave);
    for (int i = 0; i < 6; ++i) {
        wave->PostSimulate(0.1);
        const tag_ring_specs &r = wave->Ring(0);
        EXPECT_NEAR(r.radius, steps[i].radius, 1e-9) << i;
        EXPECT_NEAR(r.width, steps[i].width, 1e-9) << i;
        EXPECT_NEAR(r.speed, steps[i].speed, 1e-9) << i;
        EXPECT_EQ(r.lod, lods[i]) << i;
    }
    wave->Release();
}

TEST_F(ShockwaveTest, NeverDrawnNeverGrowsAndDiesAfterAMinute)
{
    CShockwave *wave = Make();
    int steps = 0;
    while (wave->IsAlive() && steps < 1000) {
        wave->PostSimulate(0.1);
        ++steps;
    }
    EXPECT_EQ(wave->Ring(0).radius, 1.0);
    EXPECT_GE(steps, 600);
    EXPECT_LE(steps, 601);
    wave->Release();
}

TEST_F(ShockwaveTest, LongFramesAreCutAndTheRingEndsAtItsMaximum)
{
    CShockwave *wave = Make();
    Draw(wave);
    wave->PostSimulate(1.0);
    EXPECT_NEAR(wave->Ring(0).radius, 1.0 + 50 * 0.11, 1e-9);
    int steps = 0;
    while (wave->IsAlive() && steps < 1000) {
        wave->PostSimulate(0.1);
        ++steps;
    }
    EXPECT_GT(wave->Ring(0).radius, 60.0);
    EXPECT_LT(steps, 100);
    wave->Release();
}

// Eight quads at the first level of detail, outer edge on the floor (0
// without a terrain), inner edge raised; colour and alpha fade with the
// radius.
TEST_F(ShockwaveTest, RingQuadsFadeWithTheRadius)
{
    CShockwave *wave = Make();
    Draw(wave);
    ASSERT_EQ(polygons.size(), 8u);
    const Recording_Camera::Polygon &q = polygons[0];
    EXPECT_EQ(q.flags, 1045u);
    const double fade = 1 - 1.0 / 60;
    const uint32_t grey = static_cast<uint32_t>(20 * fade);
    const uint32_t colour = (static_cast<uint32_t>(80 * fade) << 24) | grey << 16 | grey << 8 | grey;
    for (const _D3DTLVERTEX &v : q.vertices)
        EXPECT_EQ(v.color, colour);
    // Outer corner 0 at radius 1 on +x, inner corner at radius 1 - 2 = -1
    // (through the centre), 1.2 - (1.2 - 0.2) / 60 above the floor.
    EXPECT_NEAR(q.vertices[0].sx, 1.0, 1e-5);
    EXPECT_NEAR(q.vertices[0].sy, 0.0, 1e-5);
    EXPECT_NEAR(q.vertices[0].sz, -100.0, 1e-4);
    EXPECT_NEAR(q.vertices[3].sx, -1.0, 1e-5);
    EXPECT_NEAR(q.vertices[3].sy, 0.2 + 1.0 * fade, 1e-5);
    EXPECT_FLOAT_EQ(q.vertices[1].tu, 0.5f);
    EXPECT_FLOAT_EQ(q.vertices[2].tv, 1.0f);
    wave->Release();
}

// With two alpha steps the eight quads ramp down twice; none is uniform.
TEST_F(ShockwaveTest, AlphaStepsMakeSawTeeth)
{
    tag_ring_specs ring = DefaultShockWave;
    ring.textureName = nullptr;
    ring.alphaSteps = 2;
    ring.fade = 0;
    ring.clearInnerEdge = 1;
    CShockwave *wave = new CShockwave(name, at, 1, &ring);
    Draw(wave);
    ASSERT_EQ(polygons.size(), 8u);
    const int expected[] = {80, 60, 40, 20, 0, 80, 60, 40};   // 0 - 20 wraps to 236, cut back to 80
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(polygons[k].vertices[0].color >> 24, static_cast<uint32_t>(expected[k])) << k;
        EXPECT_EQ(polygons[k].vertices[3].color, 0u) << "a clear inner edge";
        EXPECT_EQ(polygons[k].flags, 20u) << "untextured";
    }
    wave->Release();
}

TEST_F(ShockwaveTest, CollidesWithObjectsOnItsBand)
{
    tag_ring_specs ring = DefaultShockWave;
    ring.textureName = nullptr;
    ring.width = 0.5;   // the band from 0.5 to 1
    CShockwave *wave = new CShockwave(name, at, 1, &ring);
    Hierarchy_Object_Class *object = new Hierarchy_Object_Class("box");
    double unused = 0;
    struct Case {
        double x, radius;
        bool hit;
    } cases[] = {{0.0, 0, false}, {0.5, 0, true}, {0.75, 0, true}, {1.0, 0, true}, {1.5, 0, false}, {1.2, 1, true}};
    for (const Case &c : cases) {
        object->bSphere.radius = c.radius;
        object->Get_Transform()->p[0] = c.x;
        object->Get_Transform()->p[2] = -100;
        EXPECT_EQ(wave->IsColliding(object, unused, false), c.hit) << c.x;
    }
    object->Release();
    wave->Release();
}

}   // namespace shockwave_test
