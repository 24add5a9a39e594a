// CEnvVibration: an envelope that scales an oscillator and adds the
// oscillator's output to a variable of its owner each step; the camera's
// shakes are six of them. It owns the oscillator. It runs only while the
// oscillator is started; the owner starts and stops it. Main thread.
#pragma once

#include "math3d/vibration.h"
#include "math3d/envelope.h"

class CEnvVibration : public CEnvelope {
public:
    // Takes ownership of `vibration`; `target` may be null.
    CEnvVibration(const ADSR_ENVELOP_t *params, CVibration *vibration, double *target);
    ~CEnvVibration() override;
    CEnvVibration(const CEnvVibration &) = delete;
    CEnvVibration &operator=(const CEnvVibration &) = delete;

    void Simulate(double dt) override;
    // The oscillator's output, not the envelope's level.
    double Output() override;
    // Stores v into the target, which must be set.
    void SetValue(double v) { *Target = v; }

    double *Target;
    CVibration *Vibration;
};
