/*
 * Steps a particle engine with small emitter records and counts what they release, to check rates,
 * looping, the cap on live particles, the spread along a moving part and the stopping of emitters
 * by distance. MoreData writes the records, Start or Attach makes a running emitter from them, and
 * psUpdate then moves time on by one step. Distance is judged in psRender and not in psUpdate, so
 * the range tests have to render before they look at an emitter's state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "dynamics/particle_emitter.h"
#include "render/camera.h"
#include "models/hierobj.h"
#include "render/graphbuf.h"
#include "tests/dynamics/particle_fixture.h"

namespace ptl_test {

namespace {

class ParticleEmitter : public Engine_Test {
protected:
    void MoreData() override
    {
        // These particles outlive the tests, so none dies of age and a rise in the live count
        // equals the number released.
        folder.Put("long.ptl", Particle("LONG", 100));
        folder.Put("none.emt", Emitter("NONE", 2, 0));
        folder.Put("ten.emt", Emitter("TEN", 2, 10));
        folder.Put("hundred.emt", Emitter("HUNDRED", 2, 100));
        tagpsEMITTER_DATA loop = Emitter("LOOP", 1, 30);
        loop.flags = PS_EMITTER_LOOP;
        folder.Put("loop.emt", loop);
        tagpsEMITTER_DATA up = Emitter("UP", 2, 100);
        up.shape = PS_SHAPE_CONE;
        up.coneAngle = 3;
        up.speedBase = 4;
        folder.Put("up.emt", up);
        folder.Put("capped.emt", Emitter("CAPPED", 2, 1000, 5));
        tagpsPARTICLE_DATA trail = Particle("TRAILDOT", 100);
        trail.renderKind = PS_RENDER_TRAIL;
        folder.Put("traildot.ptl", trail);
        tagpsPARTICLE_DATA muzzle = Particle("MUZZDOT", 100);
        muzzle.renderKind = PS_RENDER_MUZZLE_FLASH;
        folder.Put("muzzdot.ptl", muzzle);
        // 4 particles due in one step of a 1-second life.
        folder.Put("four.emt", Emitter("FOUR", 1, 4 / PS_STEP * 1.0001f));
    }

    psEMITTER *Start(const char *emitter)
    {
        // No part carries this emitter. The 7 is the effect identifier its particles inherit,
        // which psStopParticles(7) later uses to find them.
        psEMITTER *e = engine.psCreateEmitter(EmitterRecord(emitter), Record("LONG"), nullptr, 1, 7);
        EXPECT_NE(e, nullptr);
        EXPECT_FALSE(e->psIsEmitting());   // the render pass or the effect starts it
        e->psStart();
        return e;
    }
    // Particles made in each step until the emitter ends.
    std::vector<int> Releases(int steps)
    {
        std::vector<int> out;
        for (int i = 0; i < steps; ++i) {
            // Counts by difference, so a particle dying in the same step would hide a release. An
            // emitter that has ended just adds zeros.
            const int before = engine.liveParticles;
            engine.psUpdate(PS_STEP);
            out.push_back(engine.liveParticles - before);
        }
        return out;
    }
};

TEST_F(ParticleEmitter, ARateOfZeroReleasesNothing)
{
    Start("NONE");
    // Seventy steps of about 1/30 s are 2.3 s, past the emitter's 2-second life.
    Releases(70);
    EXPECT_EQ(engine.liveParticles, 0);
    EXPECT_EQ(engine.liveEmitters, 0);   // its life is over
}

TEST_F(ParticleEmitter, AHundredPerTwoSecondLifeReleasesOnePerStep)
{
    Start("HUNDRED");
    std::vector<int> r = Releases(70);
    // The rate is 50 a second, about 1.67 per step. The count is cut to 1 and the rest is dropped,
    // not carried over, so a 2-second life gives about 60 particles and not 100.
    for (int i = 0; i < 59; ++i)
        EXPECT_EQ(r[i], 1) << i;
    EXPECT_NEAR(engine.liveParticles, 60, 1);
}

TEST_F(ParticleEmitter, TenPerLifeReleasesAtTheSeventhStep)
{
    Start("TEN");
    std::vector<int> r = Releases(14);
    // Five a second is about 0.1667 per step. Six steps come to 0.9999, just under a whole
    // particle, and the seventh reaches 1.17 and releases one. The wait then starts again, which
    // puts the next release at step 14.
    EXPECT_EQ(r, (std::vector<int>{0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}));
}

TEST_F(ParticleEmitter, ALoopingEmitterCarriesOnAndRestartsItsCount)
{
    psEMITTER *e = Start("LOOP");
    // 0.9999 of a particle per step: one every second step, 15 a life.
    Releases(90);   // three lives of a second
    EXPECT_EQ(engine.liveEmitters, 1);
    EXPECT_EQ(e->psNumParticles(), engine.liveParticles);
    EXPECT_NEAR(engine.liveParticles, 45, 2);
}

TEST_F(ParticleEmitter, ANarrowConeSendsParticlesStraightUp)
{
    Start("UP");
    Releases(3);
    ASSERT_GT(engine.liveParticles, 0);
    for (tagdbNODE *n = engine.psLiveParticles()->dbGotoFirst(); n; n = n->next) {
        psPARTICLE *p = static_cast<psPARTICLE *>(n->data);
        EXPECT_NEAR(p->velocity.x, 0, 1e-9);
        EXPECT_NEAR(p->velocity.z, 0, 1e-9);
        EXPECT_GT(p->velocity.y, 0);
        EXPECT_EQ(p->effectIdentifier, 7);
    }
}

TEST_F(ParticleEmitter, AnEmitterAtItsMaximumWaitsForDeaths)
{
    psEMITTER *e = Start("CAPPED");
    Releases(20);
    // About 16 particles are due in each step, so the maximum of 5 holds the count here, not the
    // rate.
    EXPECT_EQ(e->psNumParticles(), 5);
    EXPECT_EQ(engine.liveParticles, 5);
    psStopParticles(7);
    EXPECT_EQ(e->psNumParticles(), 0);   // each death was told to it
    // The emitter's own count is back at 0, so one step is enough to fill it to 5 again.
    Releases(1);
    EXPECT_EQ(engine.liveParticles, 5);
}

TEST_F(ParticleEmitter, ReleaseCountsFollowTheTable)
{
    psEMITTER *e = Start("HUNDRED");
    // The arguments are fractions of the emitter's life: half of a life that releases 100 gives
    // 50.
    EXPECT_EQ(e->psCalculateNumberParticlesToRelease(0.0f, 0.5f), 50);
    EXPECT_EQ(e->psCalculateNumberParticlesToRelease(0.1f, 0.1f), 0);
    EXPECT_EQ(e->psCalculateNumberParticlesToRelease(0.5f, 0.2f), 0);   // backwards: none
    EXPECT_EQ(e->psCalculateNumberParticlesToRelease(0.5f, 1.5f), 0);   // outside the life
}

TEST_F(ParticleEmitter, AnEmitterBeyondRangeStopsAndRestartsWithoutABurst)
{
    psEMITTER *e = Start("HUNDRED");
    e->position = Vector_3D_Class(0, 0, -5000);
    Graphic_Buffer_Class *buffer = new Graphic_Buffer_Class(64, 64, 4);
    {
        // The inner block ends the camera's life before the buffer it was built on is released.
        Camera_Class camera(buffer, 0.1f, 300.0f, 1.5707961f, 1.0f, 1.0f, 128, false);
        engine.psRender(camera, PS_STEP);
        EXPECT_FALSE(e->psIsEmitting());
        Releases(20);
        EXPECT_EQ(engine.liveParticles, 0);
        e->position = Vector_3D_Class(0, 0, -50);
        engine.psRender(camera, PS_STEP);
        EXPECT_TRUE(e->psIsEmitting());
        Releases(1);
        // Had the stopped time counted, the 20 steps would have made some 33 particles due at
        // once. One normal step gives 1.
        EXPECT_LE(engine.liveParticles, 2);
    }
    buffer->Release();
}

// An emitter carried by a part of a unit.
class ParticleEmitterAttached : public ParticleEmitter {
protected:
    void TearDown() override
    {
        ParticleEmitter::TearDown();   // the engine gives its references back first
        part->Release();
    }
    psEMITTER *Attach(const char *particle)
    {
        // The emitter takes its own reference to the part, on top of the one the test holds until
        // TearDown.
        psEMITTER *e = engine.psCreateEmitter(EmitterRecord("FOUR"), Record(particle), part, 1, 9);
        e->psStart();
        return e;
    }
    Hierarchy_Object_Class *part = new Hierarchy_Object_Class("part");
};

TEST_F(ParticleEmitterAttached, ParticlesOfAStepSpreadAlongThePathMoved)
{
    Attach("TRAILDOT");
    part->Transform.p[0] = 5;   // the part moves 5 units along x in one step
    engine.psUpdate(PS_STEP);
    // The record asks for 4.0004 particles per step; the small excess keeps the cut count from
    // falling to 3.
    ASSERT_EQ(engine.liveParticles, 4);
    std::vector<double> xs;
    for (tagdbNODE *n = engine.psLiveParticles()->dbGotoFirst(); n; n = n->next)
        xs.push_back(static_cast<psPARTICLE *>(n->data)->position.x);
    std::sort(xs.begin(), xs.end());
    // The path from 0 to 5 is split in four, 1.25 apart, beginning at the old position. The end
    // point 5 is left out, since the next step's path starts there. Sorting is needed because the
    // list has the newest particle first.
    EXPECT_EQ(xs, (std::vector<double>{0, 1.25, 2.5, 3.75}));
    // Each particle's predecessor is the one released before it.
    psPARTICLE *newest = static_cast<psPARTICLE *>(engine.psLiveParticles()->dbGotoFirst()->data);
    ASSERT_NE(newest->previousParticle, nullptr);
    EXPECT_EQ(newest->previousParticle->position.x, 2.5);
}

TEST_F(ParticleEmitterAttached, AStandingTrailEmitterReleasesNothing)
{
    Attach("TRAILDOT");
    for (int i = 0; i < 5; ++i)
        engine.psUpdate(PS_STEP);
    EXPECT_EQ(engine.liveParticles, 0);
    Attach("LONG");   // other kinds release standing still
    engine.psUpdate(PS_STEP);
    // The trail emitter is still alive and standing, so all 4 come from the second emitter.
    EXPECT_EQ(engine.liveParticles, 4);
}

TEST_F(ParticleEmitterAttached, ADeadPartEndsItsEmitterAfterTheStep)
{
    Attach("LONG");
    part->InstantDeath();
    engine.psUpdate(PS_STEP);
    EXPECT_EQ(engine.liveEmitters, 0);
    EXPECT_EQ(engine.liveParticles, 4);   // released in that last step, they live on
    EXPECT_EQ(part->Get_Ref_Count(), 1);   // the emitter gave its reference back
}

// A muzzle flash's position is kept in its muzzle's frame (the origin): the
// render pass starts or stops it by the muzzle's distance, not the origin's.
TEST_F(ParticleEmitterAttached, AMuzzleFlashIsStartedOrStoppedByItsMuzzlesDistance)
{
    struct Case {
        const char *what;
        double cameraZ, muzzleZ;
        bool emitting;
    } cases[] = {
        {"muzzle near the camera, far from the origin", -5000, -5050, true},
        {"muzzle far from the camera, which stands at the origin", 0, -5050, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        psEMITTER *e = Attach("MUZZDOT");
        part->Transform.p[2] = c.muzzleZ;
        engine.psUpdate(PS_STEP);   // the flash follows its muzzle
        Graphic_Buffer_Class *buffer = new Graphic_Buffer_Class(64, 64, 4);
        {
            Camera_Class camera(buffer, 0.1f, 300.0f, 1.5707961f, 1.0f, 1.0f, 128, false);
            Matrix_3D_Class place;
            place.p[2] = c.cameraZ;
            camera.Set_Transform(place);
            engine.psRender(camera, PS_STEP);
            // Attach has already started the emitter, so the first case shows that rendering
            // leaves it running at a distance of 50, and the second that it stops it at 5050.
            EXPECT_EQ(e->psIsEmitting(), c.emitting);
        }
        buffer->Release();
        // Without this the first case's emitter would stay attached to the part and run on into
        // the second case.
        engine.psDestroyEmitter(e);
    }
}

}   // namespace

}   // namespace ptl_test
