#include "math3d/envelope.h"

CEnvelope::CEnvelope(const ADSR_ENVELOP_t *params)
    : EnvDuration(params->EnvDuration), AttackStartLevel(params->AttackStartLevel),
      AttackDuration(params->AttackDuration), SustainLevel(params->SustainLevel),
      DecayDuration(params->DecayDuration), DecayEndLevel(params->DecayEndLevel), Time(0.0), Level(0.0)
{
}

// The spans are tested in the order sustain, attack, decay: where attack and
// decay overlap, a time inside both counts as attack.
void CEnvelope::Simulate(double dt)
{
    Time += dt;
    double t = Time;
    double decay_start = EnvDuration - DecayDuration;
    if (t > EnvDuration)
        return;
    if (AttackDuration <= t && t <= decay_start)
        Level = SustainLevel;
    else if (0.0 <= t && t < AttackDuration)
        Level = AttackStartLevel + t * (SustainLevel - AttackStartLevel) / AttackDuration;
    else if (decay_start < t && t <= EnvDuration)
        Level = SustainLevel + (t - decay_start) * (DecayEndLevel - SustainLevel) / (EnvDuration - decay_start);
    else
        Level = DecayEndLevel;
}
