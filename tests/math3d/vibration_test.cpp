#include "math3d/env_vibration.h"
#include "math3d/vibration.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vibration_test {

namespace {

constexpr double PI = 3.14159265358979323846;

vibration_t wave(double amplitude, double phase, double period, double centre, double duration)
{
    return vibration_t{amplitude, phase, period, centre, duration};
}

}  // namespace

TEST(SinVibration, StartsStoppedWithItsFirstValue)
{
    struct Case {
        double phase, expected;
    } cases[] = {{0, 1}, {90, 3}, {270, -1}, {180, 1}};
    for (const Case &c : cases) {
        vibration_t v = wave(2, c.phase, 4, 1, 0);
        CSinVibration s(&v);
        EXPECT_FALSE(s.Started());
        EXPECT_NEAR(s.Output(), c.expected, 1e-12) << c.phase;
        EXPECT_EQ(s.Elapsed, 0.0);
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
    s.SetScaleFactor(0.5);
    EXPECT_NEAR(s.Output(), 1.5, 1e-12);
    s.Simulate(9.0);   // ten seconds in: two and a half periods
    EXPECT_NEAR(s.PhaseTime, 2.0, 1e-12);
    EXPECT_NEAR(s.Output(), 0.5 * 1.0, 1e-12);
    EXPECT_TRUE(s.Started());   // endless
}

TEST(SinVibration, StopsOnceItsDurationHasPassed)
{
    vibration_t v = wave(1, 0, 1, 0, 0.5);
    CSinVibration s(&v);
    s.Start();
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

    CEnvVibration empty(&p, nullptr, &target);
    empty.Simulate(0.25);
    EXPECT_EQ(empty.Time, 0.0);
    EXPECT_EQ(empty.Output(), 0.0);
}

TEST(EnvVibration, EnvelopeScalesTheOscillatorIntoTheTarget)
{
    ADSR_ENVELOP_t p = {2, 0, 0.5, 10, 0.5, 4};
    vibration_t v = wave(1, 0, 1, 0, 0);   // sin(2 pi t)
    double target = 0.0;
    CSinVibration *osc = new CSinVibration(&v);
    CEnvVibration shake(&p, osc, &target);
    osc->Start();
    shake.Simulate(0.25);   // level 5, sin(pi/2) = 1
    EXPECT_DOUBLE_EQ(shake.Level, 5.0);
    EXPECT_NEAR(shake.Output(), 5.0, 1e-12);
    EXPECT_NEAR(target, 5.0, 1e-12);
    shake.Simulate(0.125);  // level 7.5, sin(3 pi/4)
    EXPECT_NEAR(target, 5.0 + 7.5 * std::sin(0.75 * PI), 1e-12);
    shake.SetValue(-1.0);
    EXPECT_EQ(target, -1.0);

    CEnvVibration untargeted(&p, new CSinVibration(&v), nullptr);
    untargeted.Vibration->Start();
    untargeted.Simulate(0.25);
    EXPECT_NEAR(untargeted.Output(), 5.0, 1e-12);
}

}  // namespace vibration_test
