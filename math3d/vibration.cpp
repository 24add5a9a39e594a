#include "math3d/vibration.h"

#include <cmath>

namespace {

constexpr double DEGREES_PER_TURN = 360.0;
constexpr double VIBRATION_TWO_PI = 6.283185307179586;

}  // namespace

CVibration::CVibration(const vibration_t *params)
    : Params(*params), IsStarted(false), ScaleFactor(1.0), Elapsed(0.0), PhaseTime(0.0), Frequency(0.0),
      Value(0.0)
{
}

void CVibration::Reset()
{
    Elapsed = 0.0;
    ScaleFactor = 1.0;
    PhaseTime = Params.Phase / DEGREES_PER_TURN * Params.Period;
    Frequency = Params.Period != 0.0 ? 1.0 / Params.Period : 0.0;
}

void CVibration::Simulate(double dt)
{
    if (!IsStarted)
        return;
    Elapsed += dt;
    PhaseTime += dt;
    // A zero period has no cycle to wrap into (its frequency is 0 anyway).
    if (Params.Period > 0.0 && PhaseTime > Params.Period)
        PhaseTime -= Params.Period * std::floor(PhaseTime / Params.Period);
    Value = CalcOutput();
    if (Params.Duration > 0.0 && Elapsed > Params.Duration)
        IsStarted = false;
}

CSinVibration::CSinVibration(const vibration_t *params) : CVibration(params)
{
    Reset();
    Start();
    Simulate(0.0);
    Stop();
}

double CSinVibration::CalcOutput()
{
    return Params.Center + Params.Amplitude * std::sin(VIBRATION_TWO_PI * PhaseTime * Frequency);
}
