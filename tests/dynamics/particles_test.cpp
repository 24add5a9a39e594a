/*
 * Tests the particle engine as a whole: how it cuts time into steps, hands out handles, reuses its
 * fixed pools, plays and stops effects by identifier, and loads its record files. Tests built on
 * Engine_Test get a data folder and a started engine. The plain tests that load data make their
 * own folder and call psInit and psKill themselves, because they use the same global engine and
 * must leave it stopped for the next test. The handle tests use a separate engine object.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>

#include "dynamics/particle_emitter.h"
#include "dynamics/particle_field.h"
#include "dynamics/particles.h"
#include "tests/dynamics/particle_fixture.h"
#include "tests/support/log_capture.h"

namespace ptl_test {

namespace {

class ParticleEngine : public Engine_Test {};

TEST_F(ParticleEngine, UpdateSteppingCarriesTheRemainder)
{
    struct Case {
        float dt;
        int steps;
        float step;
        float carried;
    } cases[] = {
        {0.1f, 3, 0.03333f, -0.00001f},
        {0.5f, 5, 0.1f, 0.0f},
        {0.02f, 0, 0.03333f, -0.02f},
        {8.6f, 5, 1.72f, 0.0f},
    };
    for (const Case &c : cases) {
        // Each case needs a fresh start, or the time carried from the one before would shift its
        // step count.
        engine.psKill();
        char name[] = "particles";
        ASSERT_EQ(engine.psInit(name, 100, 4000, 40), 0);
        ASSERT_EQ(engine.psUpdate(c.dt), 0);
        EXPECT_EQ(engine.psLastStepCount(), c.steps) << c.dt;
        // With no step run there is no new step length to compare, so the 0.03333 in the 0.02 s
        // row goes unchecked.
        if (c.steps) {
            EXPECT_NEAR(engine.psLastStep(), c.step, 1e-5) << c.dt;
        }
        EXPECT_NEAR(engine.psCarriedRemainder(), c.carried, 1e-5) << c.dt;
    }
    // After 0.02 s the next 0.02 s makes one step.
    ASSERT_EQ(engine.psUpdate(0.02f), 0);
    ASSERT_EQ(engine.psLastStepCount(), 0);
    ASSERT_EQ(engine.psUpdate(0.02f), 0);
    EXPECT_EQ(engine.psLastStepCount(), 1);
}

TEST_F(ParticleEngine, ATimeOfZeroOrLessRunsNoStep)
{
    // Leaves a small remainder and a step count of 3, so the loop can show that a negative time
    // keeps the first exactly and resets the second to 0.
    ASSERT_EQ(engine.psUpdate(0.1f), 0);
    const float carried = engine.psCarriedRemainder();
    for (float dt : {-0.5f, -0.00001f}) {
        EXPECT_EQ(engine.psUpdate(dt), 0);
        EXPECT_EQ(engine.psLastStepCount(), 0);
        EXPECT_EQ(engine.psCarriedRemainder(), carried);
    }
}

TEST_F(ParticleEngine, AOneSecondLifeEndsInStep31)
{
    psPARTICLE *p = engine.psCreateParticle(Record("DOT"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(engine.liveParticles, 1);
    int step = 0;
    // Thirty steps of 0.03333 s reach only 0.9999 s, so the life of 1 s ends in the thirty-first.
    // The bound of 100 ends the loop if the particle never dies.
    while (engine.liveParticles == 1 && step < 100) {
        engine.psUpdate(PS_STEP);
        ++step;
    }
    EXPECT_EQ(step, 31);
    // A dead particle's slot stays readable in the pool, and handle 0 marks it as not in use.
    EXPECT_EQ(p->handle, 0);
}

// Files whose extension is written in capitals, or in mixed case, are
// listed and loaded with the others: a muzzle flash's file gets its render
// kind from its name.
class ParticleFileNames : public Engine_Test {
protected:
    void MoreData() override
    {
        folder.Put("MUZZLE_FLASH.PTL", Particle("FLASH", 1.0f));
        folder.Put("Mixed_Flash.Ptl", Particle("MIXED", 1.0f));
    }
};

TEST_F(ParticleFileNames, UpperCaseExtensionsAreListedAndLoaded)
{
    // Records are looked up by the name stored inside them, not by file name.
    ASSERT_NE(Record("FLASH"), nullptr);
    EXPECT_EQ(Record("FLASH")->renderKind, PS_RENDER_MUZZLE_FLASH);
    ASSERT_NE(Record("MIXED"), nullptr);
    // This file name contains "Flash" but not "MUZZLE_FLASH", so the kind from the record stays.
    EXPECT_EQ(Record("MIXED")->renderKind, PS_RENDER_SQUARE);
    EXPECT_NE(Record("DOT"), nullptr);
}

// A data folder whose every file is named in capitals loads whole and its
// effect plays.
TEST(ParticleFileNamesInCapitals, EveryKindLoadsAndTheEffectPlays)
{
    // Engine_Test would write the lower-case set first, so this test builds its own folder. It is
    // declared before the engine starts and outlives psKill below.
    Data_Folder folder;
    PutUsualSet(folder, true);
    psPARTICLE_SYSTEM &engine = psMT7_ParticleSystem;
    char name[] = "particles", effect[] = "PUFF";
    ASSERT_EQ(engine.psInit(name, 10, 100, 10), 0);
    EXPECT_GT(engine.psCreateParticleEffect(effect, Vector_3D_Class(0, 0, 0), 1.0f, nullptr, Matrix_3D_Class(), 1,
                                            psPARTICLE_WHITE),
              0);
    EXPECT_EQ(engine.liveEmitters, 1);
    EXPECT_EQ(engine.liveFields, 1);
    engine.psKill();
}

TEST(ParticleHandles, TheFirstHandleIsTwoAndSuccessiveHandlesDiffer)
{
    psPARTICLE_SYSTEM engine;
    EXPECT_EQ(engine.psGetNextHandle(), 2);
    EXPECT_EQ(engine.psGetNextHandle(), 3);
}

// Handles 0 and -1 are never given: after -2 the counter starts again at 1.
TEST(ParticleHandles, AfterMinusTwoTheNextHandleIsOne)
{
    psPARTICLE_SYSTEM engine;
    // The counter holds the last handle given, so -4 makes the next one -3.
    engine.psSetHandleCounter(-4);
    EXPECT_EQ(engine.psGetNextHandle(), -3);
    EXPECT_EQ(engine.psGetNextHandle(), -2);
    EXPECT_EQ(engine.psGetNextHandle(), 1);
    EXPECT_EQ(engine.psGetNextHandle(), 2);
}

TEST_F(ParticleEngine, ParticleBeyondThePoolRecyclesTheOldest)
{
    psPARTICLE *first = engine.psCreateParticle(Record("DOT"));
    // Together with the first particle this fills the pool of 4000 given to psInit, so the next
    // request finds no free slot.
    for (int i = 1; i < 4000; ++i)
        ASSERT_NE(engine.psCreateParticle(Record("DOT")), nullptr);
    EXPECT_EQ(engine.liveParticles, 4000);
    EXPECT_EQ(engine._GetOldestParticle(), first);
    psPARTICLE *extra = engine.psCreateParticle(Record("DOT"));
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra, first);   // the oldest went back and came out again
    EXPECT_EQ(engine.liveParticles, 4000);
    // The reused slot now counts as the youngest, so a pointer kept from its earlier life refers
    // to a different particle.
    EXPECT_NE(engine._GetOldestParticle(), first);
}

TEST_F(ParticleEngine, EffectIdentifiersRiseAndUnknownNamesAnswerZero)
{
    const int a = Play("PUFF");
    const int b = Play("PUFF");
    EXPECT_GT(a, 0);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(Play("NO SUCH EFFECT"), 0);
    EXPECT_EQ(Play("puff"), 0);   // names are case-sensitive
    EXPECT_EQ(engine.psCreateParticleEffect(nullptr, Vector_3D_Class(0, 0, 0), 1, nullptr, Matrix_3D_Class(), 1,
                                            psPARTICLE_WHITE),
              0);
    // The three failed calls added nothing: the two emitters and two fields belong to the two
    // successful plays.
    EXPECT_EQ(engine.liveEmitters, 2);
    EXPECT_EQ(engine.liveFields, 2);
}

TEST_F(ParticleEngine, WithEveryEmitterBusyAnEffectMakesItsFieldsAndGetsAnIdentifier)
{
    for (int i = 0; i < 100; ++i)
        ASSERT_NE(engine.psCreateEmitter(EmitterRecord("STEADY"),
                                         Record("DOT"), nullptr, 1, 999),
                  nullptr);
    EXPECT_EQ(engine.liveEmitters, 100);
    const int fieldsBefore = engine.liveFields;
    const int id = Play("PUFF");
    // Running out of emitters is not a failure: the field is still made, and the caller gets an
    // identifier to stop it with.
    EXPECT_GT(id, 0);
    EXPECT_EQ(engine.liveEmitters, 100);
    EXPECT_EQ(engine.liveFields, fieldsBefore + 1);
}

TEST_F(ParticleEngine, StoppingAnEffectLeavesItsParticlesFlying)
{
    const int id = Play("PUFF");
    for (int i = 0; i < 10; ++i)
        engine.psUpdate(PS_STEP);
    // PUFF releases 100 particles in 2 s, so ten steps (0.33 s) give about 16. Each lives for 1 s,
    // so none has died yet and the counts below change only through the stop calls.
    const int released = engine.liveParticles;
    EXPECT_GT(released, 0);
    // Stopping the effect removes its emitters and fields; removing the particles takes the
    // separate call to psStopParticles with the same identifier.
    psStopParticleEffect(id);
    EXPECT_EQ(engine.liveEmitters, 0);
    EXPECT_EQ(engine.liveFields, 0);
    EXPECT_EQ(engine.liveParticles, released);
    psStopParticles(id + 1);   // nobody's: nothing changes
    EXPECT_EQ(engine.liveParticles, released);
    psStopParticles(id);
    EXPECT_EQ(engine.liveParticles, 0);
}

TEST_F(ParticleEngine, ParticlesMadeOutsideEffectsCarryIdentifierZero)
{
    engine.psCreateParticle(Record("DOT"));
    engine.psCreateParticle(Record("DOT"));
    Play("PUFF");
    for (int i = 0; i < 5; ++i)
        engine.psUpdate(PS_STEP);
    // Five steps are about 0.17 s, so the two hand-made particles are still alive and can be
    // subtracted.
    const int fromEffect = engine.liveParticles - 2;
    psStopParticles(0);
    EXPECT_EQ(engine.liveParticles, fromEffect);
}

TEST_F(ParticleEngine, SimulatedEmittersRunAheadAndIdentifiersChange)
{
    const int id = Play("PUFF");
    EXPECT_EQ(engine.psSimulateEmitters(id, 1.0f), 1);
    // One second at 50 particles a second gives about 50; the bound of 40 leaves some room.
    EXPECT_GT(engine.liveParticles, 40);   // 100 per 2-second life
    const int n = engine.liveParticles;
    EXPECT_EQ(engine.psChangeParticleIdentifier(id, 500), n);
    // The call before moved them all to 500, so nothing carries the old identifier any more.
    EXPECT_EQ(engine.psChangeParticleIdentifier(id, 501), 0);
    EXPECT_EQ(engine.psSimulateEmitters(id + 7, 1.0f), 0);
}

TEST_F(ParticleEngine, RandomisedStartsPutEmittersLateInTheirLives)
{
    const int id = Play("PUFF");
    EXPECT_TRUE(engine.psRandomizeEmitterStarts(id));
    EXPECT_FALSE(engine.psRandomizeEmitterStarts(id + 1));
    psEMITTER *e = static_cast<psEMITTER *>(engine.psLiveEmitters()->dbGotoFirst()->data);
    EXPECT_NE(e->age, 0u);
}

TEST_F(ParticleEngine, SwitchingAnEffectStopsAndStartsItsEmitters)
{
    const int id = Play("PUFF");
    psEMITTER *e = static_cast<psEMITTER *>(engine.psLiveEmitters()->dbGotoFirst()->data);
    EXPECT_TRUE(e->psIsEmitting());
    psTurnEffectOff(id);
    EXPECT_FALSE(e->psIsEmitting());
    for (int i = 0; i < 10; ++i)
        engine.psUpdate(PS_STEP);
    // The particles start at none and none is released while the effect is off, so the count after
    // switching on comes from the last step alone.
    EXPECT_EQ(engine.liveParticles, 0);
    psTurnEffectOn(id);
    EXPECT_TRUE(e->psIsEmitting());
    engine.psUpdate(PS_STEP);
    // No catch-up burst for the time spent stopped.
    EXPECT_LE(engine.liveParticles, 2);
}

TEST_F(ParticleEngine, StopAllReturnsEveryObject)
{
    Play("PUFF");
    engine.psSimulateEmitters(1, 0.5f);
    psStopAllParticleEffects();
    EXPECT_EQ(engine.liveEmitters, 0);
    EXPECT_EQ(engine.liveParticles, 0);
    EXPECT_EQ(engine.liveFields, 0);
    // Live counts of 0 would not show a leak, so this checks that the whole pool is back on the
    // free list.
    EXPECT_EQ(engine.psFreeParticles(), 4000);
}

TEST_F(ParticleEngine, ReservationsNeverTakeMoreThanTheFreeListHolds)
{
    for (int i = 0; i < 3998; ++i)
        engine.psCreateParticle(Record("DOT"));
    // Asks for 10 with 2 free. The chain is cut short instead of recycling live particles as
    // psCreateParticle does, so a caller must walk it to its null end and not rely on the number
    // asked for.
    tagdbNODE *chain = engine.psReserveParticles(10);
    int n = 0;
    for (tagdbNODE *node = chain; node; node = node->next) {
        engine.psAddParticle(static_cast<psPARTICLE *>(node->data), Record("DOT"));
        ++n;
    }
    EXPECT_EQ(n, 2);
    EXPECT_EQ(engine.liveParticles, 4000);
    // An empty free list gives a null chain.
    EXPECT_EQ(engine.psReserveParticles(1), nullptr);
}

TEST_F(ParticleEngine, WindSettingsKeepTheirMagnitude)
{
    psSetGlobalWindVariables(Vector_3D_Class(3, 0, 4), 0.5f);
    // The length of (3, 0, 4) is 5.
    EXPECT_DOUBLE_EQ(psGlobalWindMagnitude, 5.0);
    EXPECT_DOUBLE_EQ(psGlobalTurbulenceMagnitude, 0.5);
    psSetGlobalWindVariables(Vector_3D_Class(0.05, 0, 0.05), 0.5f);
    // This wind is about 0.07 long, and a wind that weak is stored as exactly 0.
    EXPECT_EQ(psGlobalWindMagnitude, 0.0);
}

// Two files that carry one effect name: the one found last (by file name)
// is played.
class ParticleEngineSameNames : public Engine_Test {
    void MoreData() override
    {
        folder.Put("fast.emt", Emitter("FAST", 2.0f, 1000.0f));
        tagpsPE_DATA a = Effect("TWIN");
        AddEmitter(a, "STEADY", "DOT");
        folder.Put("a_twin.ped", a);
        tagpsPE_DATA b = Effect("TWIN");
        // The two records name different emitters, so the live emitter shows which of them was
        // played.
        AddEmitter(b, "FAST", "DOT");
        AddEmitter(b, "MISSING", "DOT");   // skipped quietly
        folder.Put("b_twin.ped", b);
    }
};

TEST_F(ParticleEngineSameNames, TheRecordFoundLastWins)
{
    ASSERT_GT(Play("TWIN"), 0);
    // One, not two: the entry for the missing emitter is dropped without failing the effect.
    EXPECT_EQ(engine.liveEmitters, 1);
    psEMITTER *e = static_cast<psEMITTER *>(engine.psLiveEmitters()->dbGotoFirst()->data);
    EXPECT_STREQ(e->psGetEmitterData()->name, "FAST");
}

// Counts beyond the record's room are cut.
class ParticleEngineBadCounts : public Engine_Test {
    void MoreData() override
    {
        tagpsPE_DATA e = Effect("MANY");
        for (int i = 0; i < PS_MAX_EFFECT_EMITTERS; ++i)
            AddEmitter(e, "STEADY", "DOT");
        for (int i = 0; i < PS_MAX_EFFECT_FIELDS; ++i)
            AddField(e, "SHELL");
        // Set after the entries are filled in, because AddEmitter and AddField use these counts as
        // the index of the next entry.
        e.emitterCount = 1000000;
        e.fieldCount = 77;
        folder.Put("many.ped", e);
        tagpsPE_DATA n = Effect("NEGATIVE");
        n.emitterCount = -5;
        n.fieldCount = INT_MIN;
        folder.Put("negative.ped", n);
    }
};

TEST_F(ParticleEngineBadCounts, CountsAreCutToTheRecord)
{
    EXPECT_GT(Play("MANY"), 0);
    EXPECT_EQ(engine.liveEmitters, PS_MAX_EFFECT_EMITTERS);
    EXPECT_EQ(engine.liveFields, PS_MAX_EFFECT_FIELDS);
    EXPECT_GT(Play("NEGATIVE"), 0);
    // Negative counts act as 0: the effect still gets an identifier but adds no emitter to those
    // of MANY.
    EXPECT_EQ(engine.liveEmitters, PS_MAX_EFFECT_EMITTERS);
}

// Without all four kinds the engine is not available and every request
// answers 0.
TEST(ParticleEngineData, MissingOrMalformedDataLeavesTheEngineUnavailable)
{
    struct Case {
        const char *what;
        void (*make)(Data_Folder &);
    } cases[] = {
        {"no folder", [](Data_Folder &) {}},
        {"no effect records",
         [](Data_Folder &f) {
             f.Put("dot.ptl", Particle("DOT", 1));
             f.Put("steady.emt", Emitter("STEADY", 1, 1));
             f.Put("shell.vf", Field("SHELL", 0, 1));
         }},
        {"the medium folder only",
         [](Data_Folder &f) {
             f.Put("dot.ptl", Particle("DOT", 1), "med");
         }},
    };
    // Each round has its own folder and ends with psKill, so no records or engine state pass from
    // one case to the next.
    for (const Case &c : cases) {
        Data_Folder folder;
        c.make(folder);
        Log_Capture log;
        char name[] = "particles";
        EXPECT_EQ(psMT7_ParticleSystem.psInit(name, 100, 4000, 40), -1) << c.what;
        EXPECT_FALSE(psMT7_ParticleSystem.IsReady()) << c.what;
        char effect[] = "PUFF";
        EXPECT_EQ(psCreateParticleEffect(effect, Vector_3D_Class(0, 0, 0), 1, nullptr, Matrix_3D_Class(), 1,
                                         psPARTICLE_WHITE),
                  0)
            << c.what;
        // Without an engine, psUpdate reports -1, while requests for objects answer 0 or null.
        EXPECT_EQ(psMT7_ParticleSystem.psUpdate(0.1f), -1);
        EXPECT_EQ(psMT7_ParticleSystem.psCreateParticle(nullptr), nullptr);
        // These have no result to check; the test needs them to return normally on an engine that
        // never started, and psKill likewise after a failed psInit.
        psStopParticleEffect(1);
        psStopAllParticleEffects();
        psMT7_ParticleSystem.psKill();
    }
}

// A file shorter than its record, or one that cannot be used, costs that
// record alone: the engine starts and the other effects play.
TEST(ParticleEngineData, AShortOrUnusableFileLeavesTheOtherEffects)
{
    struct Case {
        const char *what;
        void (*make)(Data_Folder &);
    } cases[] = {
        {"a truncated particle record", [](Data_Folder &f) { f.Write("cut.ptl", "\x01\x02", 2); }},
        {"an empty emitter record", [](Data_Folder &f) { f.Write("empty.emt", "", 0); }},
        {"a non-finite emitter record",
         [](Data_Folder &f) {
             tagpsEMITTER_DATA e = Emitter("BAD", 1.0f, 10.0f);
             uint8_t bytes[sizeof e];
             psEncodeEmitterData(e, bytes);
             const uint32_t nan = 0x7FC00000u;
             // The bytes are changed after encoding, so the file has its full length and differs
             // from a good one in a single value that is not a number.
             memcpy(bytes + 268, &nan, 4);
             f.Write("bad.emt", bytes, sizeof bytes);
         }},
    };
    for (const Case &c : cases) {
        Data_Folder folder;
        PutUsualSet(folder);
        // The bad file is added beside the usual set, so PUFF still has each record it needs and
        // must play.
        c.make(folder);
        Log_Capture log;
        char name[] = "particles";
        EXPECT_EQ(psMT7_ParticleSystem.psInit(name, 100, 4000, 40), 0) << c.what;
        EXPECT_TRUE(psMT7_ParticleSystem.IsReady()) << c.what;
        char effect[] = "PUFF";
        EXPECT_GT(psCreateParticleEffect(effect, Vector_3D_Class(0, 0, 0), 1, nullptr, Matrix_3D_Class(), 1,
                                         psPARTICLE_WHITE),
                  0)
            << c.what;
        psStopAllParticleEffects();
        psMT7_ParticleSystem.psKill();
    }
}

}   // namespace

}   // namespace ptl_test
