/*
 * Uses an envelope's level as the scale of an owned oscillator and accumulates the oscillator's
 * output in the target.
 */
#include "math3d/env_vibration.h"

CEnvVibration::CEnvVibration(const ADSR_ENVELOP_t *params, CVibration *vibration, double *target)
    : CEnvelope(params), Target(target), Vibration(vibration)
{
}

CEnvVibration::~CEnvVibration()
{
    delete Vibration;
}

void CEnvVibration::Simulate(double dt)
{
    // While the oscillator is stopped, the envelope's time stands still too.
    if (!Vibration || !Vibration->Started())
        return;
    CEnvelope::Simulate(dt);
    Vibration->SetScaleFactor(Level);
    Vibration->Simulate(dt);
    if (Target)
        *Target += Vibration->Output();
}

double CEnvVibration::Output()
{
    return Vibration ? Vibration->Output() : 0.0;
}
