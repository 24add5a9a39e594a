// CRGBA: a four-byte colour (red, green, blue, alpha); CEnvRGBA: a colour
// whose channels each follow an envelope, clamped to bytes. The colour owns
// its envelopes. Stepped on the main thread.
#pragma once

#include "math3d/envelope.h"

#include <cstdint>

// One duration shared by the four channels, then red, green, blue and alpha,
// each as start level, attack duration, sustain level, decay duration and
// end level.
struct RGB_CHANNEL_ENVELOP_t {
    double AttackStartLevel;
    double AttackDuration;
    double SustainLevel;
    double DecayDuration;
    double DecayEndLevel;
};
struct RGB_ENVELOP_t {
    double EnvDuration;
    RGB_CHANNEL_ENVELOP_t Channel[4];
};
static_assert(sizeof(RGB_ENVELOP_t) == 21 * sizeof(double), "21 doubles");

// The four bytes of a colour, as Get hands them out.
struct RGBA_BYTES {
    unsigned char red, green, blue, alpha;
};

class CRGBA {
public:
    CRGBA() : Red(0), Green(0), Blue(0), Alpha(0) {}
    virtual ~CRGBA() = default;

    virtual void Set(unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha);
    virtual RGBA_BYTES Get();
    // Red in the lowest byte, then green, blue and alpha.
    virtual uint32_t GetD3DCOLOR();
    virtual void Simulate(double) {}

    unsigned char Red, Green, Blue, Alpha;
};

class CEnvRGBA : public CRGBA {
public:
    enum { RED, GREEN, BLUE, ALPHA, CHANNELS };

    // An envelope for each non-null record; a channel without one stays 0.
    CEnvRGBA(const ADSR_ENVELOP_t *red, const ADSR_ENVELOP_t *green, const ADSR_ENVELOP_t *blue,
             const ADSR_ENVELOP_t *alpha);
    explicit CEnvRGBA(const RGB_ENVELOP_t *params);
    ~CEnvRGBA() override;
    CEnvRGBA(const CEnvRGBA &) = delete;
    CEnvRGBA &operator=(const CEnvRGBA &) = delete;

    // Steps every envelope and sets the colour from their levels.
    void Simulate(double dt) override;

    CEnvelope *Envelope[CHANNELS];
};
