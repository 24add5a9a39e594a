// CEnvelope: a level that rises from a start level to a sustain level,
// holds, and falls to an end level over a fixed time, stepped by the frame
// time. It is never rewound; a new one replays it. Owned by whoever made it
// (the camera's shakes, colour envelopes); stepped on the main thread.
#pragma once

// The envelope's parameters, in the order the keyword files give them.
struct ADSR_ENVELOP_t {
    double EnvDuration;        // total length T, seconds
    double AttackStartLevel;   // level at time 0
    double AttackDuration;     // length A of the rise
    double SustainLevel;       // level held after the rise
    double DecayDuration;      // length D of the fall, which ends at T
    double DecayEndLevel;      // level reached at T
};
static_assert(sizeof(ADSR_ENVELOP_t) == 48, "six doubles");

class CEnvelope {
public:
    explicit CEnvelope(const ADSR_ENVELOP_t *params);
    virtual ~CEnvelope() = default;

    // Advances the time and sets the level for it; once past T the level
    // keeps the value of the last step inside the envelope.
    virtual void Simulate(double dt);
    virtual double Output() { return Level; }

    bool Is_Attacking() const { return 0.0 <= Time && Time < AttackDuration; }
    bool Is_Sustaining() const { return AttackDuration <= Time && Time <= EnvDuration - DecayDuration; }
    bool Is_Decaying() const { return EnvDuration - DecayDuration < Time && Time <= EnvDuration; }
    bool Is_Active() const { return Time <= EnvDuration; }

    double EnvDuration;
    double AttackStartLevel;
    double AttackDuration;
    double SustainLevel;
    double DecayDuration;
    double DecayEndLevel;
    double Time;
    double Level;
};
