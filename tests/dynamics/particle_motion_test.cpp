/*
 * Takes single particles through motion and drawing without emitters. Motion tests set a velocity,
 * ask psUpdateIndex which update applies, call psRunUpdate with a chosen time and compare the
 * result with hand arithmetic. Drawing tests set cameraPosition themselves and read the polygons
 * that a recording camera collected; the last one lets the engine do both. The wind variables and
 * the water level are shared by the whole program, so tests that change them set them again at the
 * end.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "dynamics/particles.h"
#include "render/graphbuf.h"
#include "tests/dynamics/particle_fixture.h"
#include "tests/support/recording_camera.h"

namespace ptl_test {

namespace {

class ParticleMotion : public Engine_Test {
protected:
    // Runs before psInit, so these records are loaded with the usual set. Most have a life of 100
    // so that they cannot expire during a test.
    void MoreData() override
    {
        tagpsPARTICLE_DATA drag = Particle("DRAG", 100, PS_PARTICLE_DRAG);
        drag.drag = 0.5f;
        folder.Put("drag.ptl", drag);
        tagpsPARTICLE_DATA fall = Particle("FALL", 100, PS_PARTICLE_GRAVITY);
        fall.gravity = -1.0f;
        folder.Put("fall.ptl", fall);
        tagpsPARTICLE_DATA still = Particle("STILLWIND", 100);
        still.fieldMask = PS_MASK_WIND;
        // The wind mask is set here without the drag flag; WINDY below has both, and that
        // difference selects another update.
        folder.Put("stillwind.ptl", still);
        tagpsPARTICLE_DATA windy = Particle("WINDY", 100, PS_PARTICLE_DRAG);
        windy.drag = 1.0f;
        windy.fieldMask = PS_MASK_WIND;
        folder.Put("windy.ptl", windy);
        tagpsPARTICLE_DATA anim = Particle("ANIM", 1);
        anim.frameCount = 4;
        anim.animationSpeed = 2;
        anim.du = anim.dv = 0.25f;
        for (int i = 0; i < 4; ++i)
            anim.frames[i] = tagpsUV{0.25f * i, 0};
        folder.Put("anim.ptl", anim);
        tagpsPARTICLE_DATA trail = Particle("TRAIL", 100);
        trail.renderKind = PS_RENDER_TRAIL;
        folder.Put("trail.ptl", trail);
        tagpsPARTICLE_DATA bubble = Particle("BUBBLE", 100);
        bubble.renderKind = PS_RENDER_BUBBLE;
        folder.Put("bubble.ptl", bubble);
    }

    psPARTICLE *Make(const char *record, const Vector_3D_Class &v)
    {
        psPARTICLE *p = engine.psCreateParticle(Record(record));
        p->psSetVelocity(v);
        return p;
    }

    // Must stay declared before camera: members are initialised in order of declaration, and the
    // camera's initialiser reads this pointer.
    Graphic_Buffer_Class *buffer = new Graphic_Buffer_Class(64, 64, 4);
    Recording_Camera camera{buffer};
    void TearDown() override
    {
        Engine_Test::TearDown();
        buffer->Release();
    }
};

TEST_F(ParticleMotion, DragPullsTowardTheWindVelocity)
{
    psPARTICLE *p = Make("DRAG", Vector_3D_Class(10, 0, 0));
    p->psRunUpdate(0.1f);
    // Drag takes 10 * 0.5 * 0.1 = 0.5 off the speed. The position then moves by the new velocity,
    // 9.5 * 0.1 = 0.95, not by the old one, which would give 1.
    EXPECT_NEAR(p->velocity.x, 9.5, 1e-6);
    EXPECT_NEAR(p->position.x, 0.95, 1e-6);
}

TEST_F(ParticleMotion, GravityFactorMinusOneFallsAtNinePointEight)
{
    psPARTICLE *p = Make("FALL", Vector_3D_Class(0, 0, 0));
    // The index adds up the forces at work: 1 for drag, 2 for gravity and 4 for wind, so gravity
    // alone gives 2 and wind with drag gives 5.
    EXPECT_EQ(p->psUpdateIndex(), 2);
    for (int i = 0; i < 10; ++i)
        p->psRunUpdate(0.1f);
    EXPECT_NEAR(p->velocity.y, -9.8, 1e-4);
}

TEST_F(ParticleMotion, WindWithoutDragLeavesTheParticleWhereItWasReleased)
{
    psPARTICLE *p = Make("STILLWIND", Vector_3D_Class(5, 5, 5));
    EXPECT_EQ(p->psUpdateIndex(), 4);
    p->psRunUpdate(0.1f);
    EXPECT_EQ(p->position.x, 0);
}

TEST_F(ParticleMotion, SlowParticlesRestAndFasterOnesMove)
{
    // Below some small speed a particle gets the resting index instead of 0; 0.005 lies under that
    // limit and 0.02 over it.
    EXPECT_EQ(Make("DOT", Vector_3D_Class(0.005, 0, 0))->psUpdateIndex(), psPARTICLE::UPDATE_RESTING);
    psPARTICLE *moving = Make("DOT", Vector_3D_Class(0.02, 0, 0));
    EXPECT_EQ(moving->psUpdateIndex(), 0);
    moving->psRunUpdate(1.0f);
    EXPECT_NEAR(moving->position.x, 0.02, 1e-9);
}

TEST_F(ParticleMotion, GustsScaleTheWindByPhase)
{
    psPARTICLE *p = Make("WINDY", Vector_3D_Class(0, 0, 0));
    EXPECT_EQ(p->psUpdateIndex(), 5);
    psSetGlobalWindVariables(Vector_3D_Class(6, 0, 0), 1.5f);
    struct Case {
        int gusting, counter;
        // While gusting, the factor is 1 + 1.5 * (128 - counter) / 128: counter 0 gives 2.5, 128
        // gives 1, and 255 gives about -0.49, which turns a wind of 6 into about -2.93. Without
        // gusting the factor stays 1.
        double factor;
    } cases[] = {{0, 0, 1.0}, {1, 0, 2.5}, {1, 255, 1.0 - 1.5 * 127.0 / 128.0}, {1, 128, 1.0}};
    for (const Case &c : cases) {
        WIND_gustingCurrently = c.gusting;
        WIND_counter = static_cast<unsigned char>(c.counter);
        p->position = Vector_3D_Class(0, 100, 0);   // x = 0: the phase is the counter
        p->windVelocity = Vector_3D_Class(0, 0, 0);
        p->psRunUpdate(0.01f);
        EXPECT_NEAR(p->windVelocity.x, 6 * c.factor, 1e-9) << c.counter;
    }
    WIND_gustingCurrently = 1;
    WIND_counter = 0;
}

TEST_F(ParticleMotion, FourFramesAtSpeedTwoShowEachForAnEighthOfTheLife)
{
    psPARTICLE *p = engine.psCreateParticle(Record("ANIM"));
    p->cameraPosition = Vector_3D_Class(0, 0, -10);
    // Age covers a whole life in 32 bits, so an eighth is 536870912. Sampling the middle of each
    // eighth keeps rounding at a boundary from picking the neighbouring frame; k = 5 must show
    // frame 1, tu 0.25.
    const double eighth = 4294967296.0 / 8;
    for (int k = 0; k < 8; ++k) {
        p->age = static_cast<uint32_t>(eighth * k + eighth / 2);
        camera.Polygons.clear();
        p->psRender(camera);
        ASSERT_EQ(camera.Polygons.size(), 1u);
        EXPECT_FLOAT_EQ(camera.Polygons[0].vertices[1].tu, 0.25f * (k % 4)) << k;
    }
}

TEST_F(ParticleMotion, ACameraFacingSquareHasItsCornersAndColour)
{
    psPARTICLE *p = engine.psCreateParticle(Record("DOT"));
    p->cameraPosition = Vector_3D_Class(1, 2, -10);
    p->visibility = 1;
    p->psRender(camera);
    ASSERT_EQ(camera.Polygons.size(), 1u);
    const auto &poly = camera.Polygons[0];
    ASSERT_EQ(poly.vertices.size(), 4u);
    EXPECT_EQ(poly.clip_mode, 0);
    // A half-width of 1 around (1, 2) puts vertex 0 at (0, 3) and the opposite vertex 2 at (2, 1).
    EXPECT_FLOAT_EQ(poly.vertices[0].sx, 0.0f);
    EXPECT_FLOAT_EQ(poly.vertices[0].sy, 3.0f);
    EXPECT_FLOAT_EQ(poly.vertices[2].sx, 2.0f);
    EXPECT_FLOAT_EQ(poly.vertices[2].sy, 1.0f);
    EXPECT_FLOAT_EQ(poly.vertices[0].sz, -10.0f);
    EXPECT_EQ(poly.vertices[0].color, 0xFFFFFFFFu);
    EXPECT_EQ(poly.vertices[0].specular, 0xFF000000u);
    EXPECT_FLOAT_EQ(poly.vertices[0].tv, 1.0f);
    EXPECT_FLOAT_EQ(poly.vertices[1].tv, 0.0f);
}

TEST_F(ParticleMotion, RecordsOutsideTheFormatDrawNothing)
{
    psPARTICLE *p = engine.psCreateParticle(Record("DOT"));
    p->cameraPosition = Vector_3D_Class(0, 0, -10);
    // The loaded record is edited in place, after the particle was made from it, so the values
    // reach psRender without passing through the file loader.
    tagpsPARTICLE_DATA *r = Record("DOT");
    for (int kind : {7, 12, -1}) {
        r->renderKind = kind;
        p->psRender(camera);
    }
    // Back to a valid kind, so that in the next loop the frame count alone can stop the drawing.
    r->renderKind = PS_RENDER_SQUARE;
    for (int frames : {0, 17, -3}) {
        r->frameCount = frames;
        p->psRender(camera);
    }
    r->frameCount = 1;
    EXPECT_TRUE(camera.Polygons.empty());
}

TEST_F(ParticleMotion, ATrailWhosePredecessorWasRecycledDrawsNothing)
{
    psPARTICLE *a = engine.psCreateParticle(Record("TRAIL"));
    psPARTICLE *b = engine.psCreateParticle(Record("TRAIL"));
    b->psSetPreviousParticle(a);
    a->cameraPosition = Vector_3D_Class(0, 0, -10);
    b->cameraPosition = Vector_3D_Class(4, 0, -10);
    b->psRender(camera);
    EXPECT_GE(camera.Polygons.size(), 1u);   // segments from b to a
    camera.Polygons.clear();
    engine.psDestroyParticle(a);
    // b still points at a, and that slot is alive again, so checking that the predecessor is live
    // is not enough: drawing has to notice that it is a different life.
    engine.psCreateParticle(Record("TRAIL"));   // a's slot, a new life
    b->psRender(camera);
    EXPECT_TRUE(camera.Polygons.empty());
}

// Rising through the water, a bubble faces the camera while it is wholly
// under the surface (more than its size below it) and lies flat on the
// surface once it reaches it.
TEST_F(ParticleMotion, ABubbleFacesTheCameraUnderWaterAndLiesFlatAtTheSurface)
{
    const float savedLevel = psPARTICLE::WATER_LEVEL;
    psPARTICLE::WATER_LEVEL = 10.0f;
    psPARTICLE *p = engine.psCreateParticle(Record("BUBBLE"));
    ASSERT_NE(p, nullptr);
    p->visibility = 1;
    struct Case {
        double height;
        bool facing;
    } cases[] = {{5.0, true}, {7.9, true}, {8.0, false}, {9.5, false}, {12.0, false}};
    for (const Case &c : cases) {
        p->position = Vector_3D_Class(3, c.height, -20);
        // Equal to the world position, as for an unturned camera at the origin, so recorded
        // heights can be compared directly with the water level.
        p->cameraPosition = Vector_3D_Class(3, c.height, -20);
        camera.Polygons.clear();
        p->psRender(camera);
        ASSERT_EQ(camera.Polygons.size(), 1u) << c.height;
        const auto &v = camera.Polygons[0].vertices;
        ASSERT_EQ(v.size(), 4u);
        if (c.facing) {
            // Upright in the view: one depth, two heights a size apart.
            for (int i = 0; i < 4; ++i)
                EXPECT_FLOAT_EQ(v[i].sz, -20.0f) << c.height;
            EXPECT_FLOAT_EQ(v[0].sy - v[1].sy, 2.0f) << c.height;
        } else {
            // Flat on the water whatever the bubble's own height.
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(v[i].sy, 10.1f, 1e-4) << c.height;
            EXPECT_FLOAT_EQ(v[0].sz - v[1].sz, 2.0f) << c.height;
        }
    }
    psPARTICLE::WATER_LEVEL = savedLevel;
}

TEST_F(ParticleMotion, TheEngineDrawsBackToFront)
{
    psPARTICLE *near = engine.psCreateParticle(Record("DOT"));
    psPARTICLE *far = engine.psCreateParticle(Record("DOT"));
    // The nearer particle is made first, so drawing in order of creation would fail. Only world
    // positions are set: the engine's psRender works out the camera positions.
    near->position = Vector_3D_Class(0, 0, -10);
    far->position = Vector_3D_Class(0, 0, -50);
    ASSERT_EQ(engine.psRender(camera, 0.03f), 0);
    ASSERT_EQ(camera.Polygons.size(), 2u);
    EXPECT_FLOAT_EQ(camera.Polygons[0].vertices[0].sz, -50.0f);
    EXPECT_FLOAT_EQ(camera.Polygons[1].vertices[0].sz, -10.0f);
}

}   // namespace

}   // namespace ptl_test
