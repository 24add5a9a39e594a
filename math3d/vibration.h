// Oscillators: small periodic signal generators that drive shakes and
// wobbles (the camera's shake channels, each wrapped in an envelope, the
// beam wobble of lasers, the bobbing of hovering vehicles). The owner
// builds one from a parameter record, starts it, advances it by the frame
// time and reads Output(). A new oscillator is stopped and holds its value
// at the starting phase. Five shapes: sine, triangle, saw-tooth, square and
// flip-flop. Owned by whoever made them; stepped on the main thread.
#pragma once

// Amplitude, phase (degrees), period (seconds), centre value and duration
// (seconds, 0 or less for endless), in this order.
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
    // Copies the parameters, rewinds to the phase and computes the first
    // value; left stopped.
    explicit CVibration(const vibration_t *params);
    virtual ~CVibration() = default;

    // Stopped, scale factor 1, elapsed and cycle time at the phase; the
    // value is not recomputed.
    virtual void Reset();
    // Does nothing unless started. Otherwise advances the elapsed and cycle
    // times, wraps the cycle past the period, recomputes the value, and
    // stops once a positive duration has passed (keeping the last value).
    virtual void Simulate(double dt);
    // The current value times the scale factor.
    virtual double Output() { return Value * ScaleFactor; }

    bool Started() const { return IsStarted; }
    void Start() { IsStarted = true; }
    void Stop() { IsStarted = false; }

    // Stored as given; nothing is recomputed.
    void SetAmplitude(double a) { Params.Amplitude = a; }
    void SetDuration(double d) { Params.Duration = d; }
    void SetScaleFactor(double factor) { ScaleFactor = factor; }
    // Rewinds elapsed and cycle time to the phase and recomputes the value.
    void SetPhase(double degrees);
    void SetCenter(double centre);
    // New period and frequency; the value is recomputed and the oscillator
    // is left stopped, also when it was running.
    void SetPeriod(double period);

    double GetAmplitude() const { return Params.Amplitude; }
    double GetPhase() const { return Params.Phase; }
    double GetPeriod() const { return Params.Period; }
    double GetCenter() const { return Params.Center; }
    double GetDuration() const { return Params.Duration; }

protected:
    // The shape: writes Value for the current cycle time. The base holds
    // the centre.
    virtual void CalcOutput() { Value = Params.Center; }
    // Reset, one computing step, stopped: what each constructor ends with,
    // so that the first value has the constructed class's shape.
    void Prime();

public:
    vibration_t Params;
    bool IsStarted;
    double ScaleFactor;
    double Elapsed;     // seconds since the start, the phase offset included
    double PhaseTime;   // seconds into the current period
    double Frequency;   // 1 / period, 0 for a zero period
    double Value;       // the last value CalcOutput gave
};

// centre + amplitude . sin(2 pi . cycle time . frequency)
class CSinVibration : public CVibration {
public:
    explicit CSinVibration(const vibration_t *params) : CVibration(params) { Prime(); }

protected:
    void CalcOutput() override;
};

// Up from the centre over the first quarter period, down through it to
// the trough at three quarters, back up to the centre.
class CTriVibration : public CVibration {
public:
    explicit CTriVibration(const vibration_t *params) : CVibration(params) { Prime(); }

protected:
    void CalcOutput() override;
};

// A ramp from centre - amplitude to centre + amplitude over each period.
class CSawVibration : public CVibration {
public:
    explicit CSawVibration(const vibration_t *params) : CVibration(params) { Prime(); }

protected:
    void CalcOutput() override;
};

// centre + amplitude in the first half period (its start excluded),
// centre - amplitude in the second.
class CSqrVibration : public CVibration {
public:
    explicit CSqrVibration(const vibration_t *params) : CVibration(params) { Prime(); }

protected:
    void CalcOutput() override;
};

// Toggles between centre + amplitude and centre - amplitude at every update.
class CFlipFlopVibration : public CVibration {
public:
    explicit CFlipFlopVibration(const vibration_t *params) : CVibration(params) { Prime(); }

protected:
    void CalcOutput() override;
};
