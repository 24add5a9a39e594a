/*
 * Checks oscillators, and an envelope that modulates them, against hand-worked values. The tests
 * fill a vibration_t, build an oscillator from its address and step it with Simulate, which moves
 * it only after Start. For the periodic shapes the output is the centre plus the amplitude times
 * the shape at the current cycle time, all multiplied by the scale factor. CEnvVibration steps the
 * oscillator it is given, multiplies its output by the envelope level and adds the product to a
 * target double.
 */
#include "math3d/env_vibration.h"
#include "math3d/vibration.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vibration_test {

namespace {

// Finer than the oscillators' own pi, so results compared with std::sin need tolerances of 1e-8 or
// 1e-7.
constexpr double PI = 3.14159265358979323846;

// The initialiser is positional, so the arguments must stay in the field order of vibration_t.
// Phase is in degrees, while period and duration share Simulate's time unit; a duration of 0 means
// no limit.
vibration_t wave(double amplitude, double phase, double period, double centre, double duration)
{
    return vibration_t{amplitude, phase, period, centre, duration};
}

}  // namespace

TEST(SinVibration, StartsStoppedWithItsFirstValue)
{
    // Centre 1 and amplitude 2: 90 degrees gives 1 + 2 = 3, and 270 degrees gives 1 - 2 = -1.
    struct Case {
        double phase, expected;
    } cases[] = {{0, 1}, {90, 3}, {270, -1}, {180, 1}};
    for (const Case &c : cases) {
        vibration_t v = wave(2, c.phase, 4, 1, 0);
        CSinVibration s(&v);
        EXPECT_FALSE(s.Started());
        EXPECT_NEAR(s.Output(), c.expected, 1e-8) << c.phase;   // pi as 3.14159265
        // Elapsed and cycle time both start at the phase offset.
        EXPECT_DOUBLE_EQ(s.Elapsed, c.phase / 360.0 * 4.0);
        EXPECT_DOUBLE_EQ(s.PhaseTime, s.Elapsed);
    }
}

TEST(SinVibration, RunsOnlyWhileStartedAndWrapsItsPhase)
{
    vibration_t v = wave(2, 0, 4, 1, 0);
    CSinVibration s(&v);
    s.Simulate(1.0);   // stopped: nothing moves
    EXPECT_EQ(s.PhaseTime, 0.0);
    s.Start();
    s.Simulate(1.0);
    EXPECT_NEAR(s.Output(), 3.0, 1e-12);
    // The factor scales the centre as well as the swing, and shows without another step: (1 + 2) *
    // 0.5 = 1.5.
    s.SetScaleFactor(0.5);
    EXPECT_NEAR(s.Output(), 1.5, 1e-12);
    s.Simulate(9.0);   // ten seconds in: two and a half periods
    EXPECT_NEAR(s.PhaseTime, 2.0, 1e-12);
    // The oscillators' pi is 3.14159265: sin of half a turn is 3.6e-9.
    EXPECT_NEAR(s.Output(), 0.5 * 1.0, 1e-8);
    EXPECT_TRUE(s.Started());   // endless
}

TEST(SinVibration, StopsOnceItsDurationHasPassed)
{
    vibration_t v = wave(1, 0, 1, 0, 0.5);
    CSinVibration s(&v);
    s.Start();
    // Reaching the duration exactly does not stop the oscillator; only going past it does, here at
    // 0.51.
    s.Simulate(0.5);
    EXPECT_TRUE(s.Started());
    s.Simulate(0.01);
    EXPECT_FALSE(s.Started());
}

TEST(SinVibration, ZeroPeriodHoldsTheCentre)
{
    vibration_t v = wave(5, 45, 0, 2, 0);
    CSinVibration s(&v);
    s.Start();
    s.Simulate(3.0);
    // A zero period gives frequency 0 instead of a division by zero, and the 45 degree phase adds
    // nothing to the centre.
    EXPECT_EQ(s.Frequency, 0.0);
    EXPECT_EQ(s.Output(), 2.0);
}

TEST(EnvVibration, StoppedOscillatorLeavesTargetAndTime)
{
    ADSR_ENVELOP_t p = {2, 0, 0.5, 10, 0.5, 4};
    vibration_t v = wave(1, 90, 1, 0, 0);
    double target = 7.0;
    CEnvVibration shake(&p, new CSinVibration(&v), &target);
    shake.Simulate(0.25);
    EXPECT_EQ(target, 7.0);
    EXPECT_EQ(shake.Time, 0.0);

    // Without an oscillator the envelope's clock stays at 0 too, and the output is 0.
    CEnvVibration empty(&p, nullptr, &target);
    empty.Simulate(0.25);
    EXPECT_EQ(empty.Time, 0.0);
    EXPECT_EQ(empty.Output(), 0.0);
}

TEST(EnvVibration, EnvelopeScalesTheOscillatorIntoTheTarget)
{
    // The level climbs to 10 over the first 0.5, which is 20 per unit of time: 5 at 0.25 and 7.5
    // at 0.375.
    ADSR_ENVELOP_t p = {2, 0, 0.5, 10, 0.5, 4};
    vibration_t v = wave(1, 0, 1, 0, 0);   // sin(2 pi t)
    double target = 0.0;
    // The pointer is kept because the oscillator must be started before the envelope will advance.
    CSinVibration *osc = new CSinVibration(&v);
    CEnvVibration shake(&p, osc, &target);
    osc->Start();
    shake.Simulate(0.25);   // level 5, sin(pi/2) = 1
    EXPECT_DOUBLE_EQ(shake.Level, 5.0);
    EXPECT_NEAR(shake.Output(), 5.0, 1e-12);
    EXPECT_NEAR(target, 5.0, 1e-12);
    shake.Simulate(0.125);  // level 7.5, sin(3 pi/4)
    // Each step adds to the target, so the 5 from the first step is still in the sum.
    EXPECT_NEAR(target, 5.0 + 7.5 * std::sin(0.75 * PI), 1e-7);
    shake.SetValue(-1.0);
    EXPECT_EQ(target, -1.0);

    // A null target is allowed: the output is still worked out, with nowhere to add it.
    CEnvVibration untargeted(&p, new CSinVibration(&v), nullptr);
    untargeted.Vibration->Start();
    untargeted.Simulate(0.25);
    EXPECT_NEAR(untargeted.Output(), 5.0, 1e-12);
}

// Each shape read at a cycle time set by SetPhase (which recomputes the
// value without running the oscillator).
TEST(Vibration, ShapesAtTheirCycleTimes)
{
    enum Shape { TRI, SQR, SAW };
    struct Case {
        Shape shape;
        double amplitude, period, centre, t, expected;
    } cases[] = {
        {TRI, 1, 4, 0, 0, 0},    {TRI, 1, 4, 0, 1, 1},    {TRI, 1, 4, 0, 2, 0},    {TRI, 1, 4, 0, 3, -1},
        {TRI, 1, 4, 0, 3.5, -0.5}, {SQR, 2, 1, 5, 0, 3},  {SQR, 2, 1, 5, 0.25, 7}, {SQR, 2, 1, 5, 0.5, 7},
        {SQR, 2, 1, 5, 0.75, 3}, {SAW, 1, 2, 0, 0, -1},   {SAW, 1, 2, 0, 1, 0},    {SAW, 1, 2, 0, 2, 1},
    };
    for (const Case &c : cases) {
        vibration_t v = wave(c.amplitude, 0, c.period, c.centre, 0);
        CTriVibration tri(&v);
        CSqrVibration sqr(&v);
        CSawVibration saw(&v);
        // The casts give the branches one common type; pointers to sibling classes have none of
        // their own.
        CVibration *o = c.shape == TRI ? static_cast<CVibration *>(&tri)
                        : c.shape == SQR ? static_cast<CVibration *>(&sqr)
                                         : static_cast<CVibration *>(&saw);
        // Turns a cycle time into degrees: t = 3.5 in a period of 4 is 315. The saw's t = 2 in a
        // period of 2 is 360 degrees, which is not wrapped to 0, so it reads the top, 1.
        o->SetPhase(c.t / c.period * 360.0);
        EXPECT_NEAR(o->PhaseTime, c.t, 1e-12);
        EXPECT_NEAR(o->Output(), c.expected, 1e-12) << c.shape << " at " << c.t;
    }
}

TEST(Vibration, SineAtNinetyDegreesStartsAtItsPeak)
{
    vibration_t v = wave(1, 90, 1, 0, 0);
    CSinVibration s(&v);
    EXPECT_NEAR(s.Output(), 1.0, 1e-12);
    CVibration plain(&v);   // the base shape holds the centre
    EXPECT_EQ(plain.Output(), 0.0);
}

TEST(Vibration, FlipFlopTogglesAtEveryRunningUpdate)
{
    vibration_t v = wave(1, 0, 1, 0, 0);
    CFlipFlopVibration f(&v);
    EXPECT_EQ(f.Output(), 1.0);
    f.Simulate(0.1);   // stopped: no toggle
    EXPECT_EQ(f.Output(), 1.0);
    f.Start();
    const double expected[] = {-1, 1, -1, 1};
    for (double e : expected) {
        f.Simulate(0.1);
        EXPECT_EQ(f.Output(), e);
    }
    // With a negative amplitude the output stays at -1 over running steps instead of alternating.
    vibration_t negative = wave(-1, 0, 1, 0, 0);
    CFlipFlopVibration g(&negative);
    g.Start();
    for (int i = 0; i < 3; ++i) {
        g.Simulate(0.1);
        EXPECT_EQ(g.Output(), -1.0);
    }
}

TEST(Vibration, CycleReachingThePeriodWrapsOnlyAtTheNextStep)
{
    vibration_t v = wave(1, 0, 1, 0, 0);
    CSawVibration s(&v);
    s.Start();
    s.Simulate(0.5);
    s.Simulate(0.5);
    // The wrap happens only beyond the period: 0.5 + 0.5 stays at 1.0, where the saw reads its
    // top, and the next step takes 1.5 back to 0.5. These fractions are exact in binary, so exact
    // comparison works.
    EXPECT_EQ(s.PhaseTime, 1.0);
    EXPECT_EQ(s.Output(), 1.0);
    s.Simulate(0.5);
    EXPECT_EQ(s.PhaseTime, 0.5);
}

TEST(Vibration, DurationStopsAfterTheStepThatPassesItAndKeepsItsValue)
{
    vibration_t v = wave(1, 0, 1, 0, 0.5);
    CSawVibration s(&v);
    s.Start();
    s.Simulate(0.2);
    s.Simulate(0.2);
    EXPECT_TRUE(s.Started());
    s.Simulate(0.2);
    EXPECT_FALSE(s.Started());
    const double kept = s.Output();
    // The step that overruns still counts in full: the value is taken at 0.6, not at the 0.5
    // limit, giving 0.2.
    EXPECT_NEAR(kept, -1.0 + 2.0 * 0.6, 1e-12);
    s.Simulate(0.2);
    EXPECT_EQ(s.Output(), kept);
}

TEST(Vibration, ScaleFactorSilencesUntilReset)
{
    vibration_t v = wave(2, 0, 1, 3, 0);
    CSqrVibration s(&v);
    s.Start();
    s.SetScaleFactor(0);
    s.Simulate(0.25);
    EXPECT_TRUE(s.Started());
    EXPECT_EQ(s.Output(), 0.0);
    s.Reset();
    EXPECT_FALSE(s.Started());
    // Reset restores the scale but not the starting value: 5 is 3 + 2, the square's high half
    // reached at 0.25, whereas cycle time 0 would give 3 - 2 = 1.
    EXPECT_EQ(s.Output(), 5.0);
}

TEST(Vibration, SetPeriodRecomputesAndLeavesItStopped)
{
    vibration_t v = wave(1, 0, 4, 0, 0);
    CSinVibration s(&v);
    s.Start();
    s.Simulate(1.0);
    EXPECT_NEAR(s.Output(), 1.0, 1e-12);
    // The cycle time of 1 is kept in time, not as a fraction of the cycle, so the angle drops from
    // a quarter turn to an eighth, pi/4.
    s.SetPeriod(8.0);   // a quarter turn is now 2 s
    EXPECT_FALSE(s.Started());
    EXPECT_DOUBLE_EQ(s.Frequency, 0.125);
    EXPECT_NEAR(s.Output(), std::sin(0.25 * PI), 1e-8);
    // A new centre also shows in the output at once, with the oscillator stopped.
    s.SetCenter(2.0);
    EXPECT_NEAR(s.Output(), 2.0 + std::sin(0.25 * PI), 1e-8);
}

// Every shape with a zero period holds its centre, running or not.
TEST(Vibration, ZeroPeriodShapesHoldTheCentre)
{
    vibration_t v = wave(3, 30, 0, -2, 0);
    CTriVibration tri(&v);
    CSqrVibration sqr(&v);
    CSawVibration saw(&v);
    // The list needs a single element type, hence the casts to the base pointer.
    for (CVibration *o : {static_cast<CVibration *>(&tri), static_cast<CVibration *>(&sqr),
                          static_cast<CVibration *>(&saw)}) {
        o->Start();
        o->Simulate(0.7);
        EXPECT_EQ(o->Output(), -2.0);
    }
}

}  // namespace vibration_test
