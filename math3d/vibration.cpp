/*
 * Generates periodic signals from a cycle time that Simulate advances and wraps, after which the
 * virtual CalcOutput turns it into Value. The shapes differ in CalcOutput alone and share the
 * timing. Setters that recompute call CalcOutput directly or run a step of zero length, so they
 * can change Value while the oscillator is stopped.
 */
#include "math3d/vibration.h"

#include <cmath>

namespace {

constexpr double DEGREES_PER_TURN = 360.0;
// The oscillators' own value of pi (the sine has always used it).
constexpr double VIBRATION_PI = 3.14159265;
constexpr double TRIANGLE_QUARTER = 0.25;
constexpr double SQUARE_HALF = 0.5;

double Inverse_Period(double period) { return period != 0.0 ? 1.0 / period : 0.0; }

}  // namespace

CVibration::CVibration(const vibration_t *params)
    : Params(*params), IsStarted(false), ScaleFactor(1.0), Elapsed(0.0), PhaseTime(0.0), Frequency(0.0),
      Value(0.0)
{
    // While the base constructor runs, the virtual call reaches the base CalcOutput, so Value
    // becomes the centre. A derived constructor primes again to get its own shape.
    Prime();
}

void CVibration::Prime()
{
    Reset();
    // Simulate returns at once when stopped, so the flag is raised just for this zero-length step.
    IsStarted = true;
    Simulate(0.0);
    IsStarted = false;
}

void CVibration::Reset()
{
    IsStarted = false;
    ScaleFactor = 1.0;
    // Elapsed starts at the phase offset too, which counts towards Duration: with phase 180,
    // period 2 and duration 3 it starts at 1, leaving about 2 seconds to run.
    Elapsed = PhaseTime = Params.Phase / DEGREES_PER_TURN * Params.Period;
    Frequency = Inverse_Period(Params.Period);
}

void CVibration::Simulate(double dt)
{
    if (!IsStarted)
        return;
    Elapsed += dt;
    PhaseTime += dt;
    // A zero period has no cycle to wrap into: its shapes hold the centre.
    if (Params.Period > 0.0 && PhaseTime > Params.Period)
        PhaseTime -= std::floor(PhaseTime / Params.Period) * Params.Period;
    CalcOutput();
    if (Params.Duration > 0.0 && Elapsed > Params.Duration)
        IsStarted = false;
}

void CVibration::SetPhase(double degrees)
{
    Params.Phase = degrees;
    Elapsed = PhaseTime = degrees / DEGREES_PER_TURN * Params.Period;
    CalcOutput();
}

void CVibration::SetCenter(double centre)
{
    Params.Center = centre;
    CalcOutput();
}

void CVibration::SetPeriod(double period)
{
    Params.Period = period;
    Frequency = Inverse_Period(period);
    IsStarted = true;
    // The cycle time is kept in seconds, not rescaled to the new period, and the step wraps it:
    // 1.5 seconds into a cycle becomes 0.5 when the period is set to 1.
    Simulate(0.0);
    IsStarted = false;
}

void CSinVibration::CalcOutput()
{
    Value = Params.Center + Params.Amplitude * std::sin(PhaseTime * Frequency * 2.0 * VIBRATION_PI);
}

void CTriVibration::CalcOutput()
{
    const double a = Params.Amplitude, m = Params.Center, t = PhaseTime;
    const double q = Params.Period * TRIANGLE_QUARTER;
    if (q == 0.0) {
        Value = m;
        return;
    }
    // The slope k is the amplitude per quarter period, and the three lines meet at their ends.
    // With amplitude 2, centre 0 and period 4, the value is 2 at time 1, 0 at 2, -2 at 3 and 0
    // again at 4.
    const double k = a / q;
    if (t >= 0.0 && t < q)
        Value = m + k * t;
    else if (t >= q && t <= 3.0 * q)
        Value = m + 2.0 * a - k * t;
    else
        Value = m - 4.0 * a + k * t;
}

void CSawVibration::CalcOutput()
{
    const double a = Params.Amplitude, m = Params.Center, p = Params.Period;
    Value = p != 0.0 ? m - a + (2.0 * a / p) * PhaseTime : m;
}

void CSqrVibration::CalcOutput()
{
    const double a = Params.Amplitude, m = Params.Center, p = Params.Period;
    if (p == 0.0)
        Value = m;
    else
        Value = (PhaseTime > 0.0 && PhaseTime <= p * SQUARE_HALF) ? m + a : m - a;
}

void CFlipFlopVibration::CalcOutput()
{
    // Value is itself the state here, so any call toggles it, including those from SetCenter and
    // SetPhase. The base constructor leaves it at the centre, which is not above the centre, so
    // the first value is centre plus amplitude.
    Value = Value > Params.Center ? Params.Center - Params.Amplitude : Params.Center + Params.Amplitude;
}
