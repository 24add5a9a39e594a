// Oscillators of the vehicles: a CVibration runs while started, keeps its
// phase within one period and outputs its current value times a scale
// factor (which an envelope drives for the camera's shakes). CSinVibration
// is the sine form. The vehicles' other forms build on this base in the
// game; the base and the sine form live here because the camera's shakes,
// below the game, are made of them. Owned by whoever made them; stepped on
// the main thread.
#pragma once

// Amplitude, phase (degrees), period (seconds), centre value and duration
// (seconds, 0 for endless), in this order.
struct vibration_t {
    double Amplitude;
    double Phase;
    double Period;
    double Center;
    double Duration;
};
static_assert(sizeof(vibration_t) == 40, "five doubles");

class CVibration {
public:
    explicit CVibration(const vibration_t *params);
    virtual ~CVibration() = default;

    // Does nothing unless started. Otherwise advances the elapsed time and
    // the phase, recomputes the value, and stops once a positive duration
    // has passed.
    virtual void Simulate(double dt);
    // The current value times the scale factor.
    virtual double Output() { return Value * ScaleFactor; }

    bool Started() const { return IsStarted; }
    void Start() { IsStarted = true; }
    void Stop() { IsStarted = false; }
    void SetScaleFactor(double factor) { ScaleFactor = factor; }

protected:
    // The variant's own value for the current phase time.
    virtual double CalcOutput() = 0;
    // Elapsed time 0, scale factor 1, the phase time from the phase in
    // degrees, the frequency from the period (0 for a zero period).
    void Reset();

public:
    vibration_t Params;
    bool IsStarted;
    double ScaleFactor;
    double Elapsed;     // seconds since the start
    double PhaseTime;   // seconds into the current period
    double Frequency;   // 1 / period
    double Value;       // the last value CalcOutput gave
};

// The saw-tooth form.
class CSawVibration : public CVibration {
public:
    explicit CSawVibration(const vibration_t *params) : CVibration(params) {}

protected:
    double CalcOutput() override { return 0; }
};

class CSinVibration : public CVibration {
public:
    // Ready with its first value, and stopped.
    explicit CSinVibration(const vibration_t *params);

protected:
    // centre + amplitude . sin(2 pi . phase time . frequency)
    double CalcOutput() override;
};
