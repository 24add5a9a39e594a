/*
 * Turns envelope levels into a four-byte colour and packs such a colour into one 32-bit word. Each
 * step of CEnvRGBA advances its envelopes by the same dt, converts their levels and stores them
 * through Set, so the getters merely read what the last step left. Both constructors end with a
 * zero-length step, which gives the colour its levels for time 0.
 */
#include "math3d/env_rgba.h"

namespace {

constexpr double BYTE_MAX = 255.0;

// Above 255 gives 255, below 0 (or not a number) 0, else truncated.
unsigned char channel_byte(double level)
{
    if (level > BYTE_MAX)
        return 255;
    // Negated so that NaN, which fails every comparison, returns here and never reaches the cast,
    // which is undefined for it.
    if (!(level >= 0.0))
        return 0;
    return static_cast<unsigned char>(level);
}

}  // namespace

void CRGBA::Set(unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha)
{
    Red = red;
    Green = green;
    Blue = blue;
    Alpha = alpha;
}

RGBA_BYTES CRGBA::Get()
{
    return RGBA_BYTES{Red, Green, Blue, Alpha};
}

uint32_t CRGBA::GetD3DCOLOR()
{
    // Widened first: an alpha of 128 or more shifted by 24 overflows a signed int.
    return (uint32_t(Alpha) << 24) | (uint32_t(Blue) << 16) | (uint32_t(Green) << 8) | Red;
}

CEnvRGBA::CEnvRGBA(const ADSR_ENVELOP_t *red, const ADSR_ENVELOP_t *green, const ADSR_ENVELOP_t *blue,
                   const ADSR_ENVELOP_t *alpha)
{
    const ADSR_ENVELOP_t *params[CHANNELS] = {red, green, blue, alpha};
    for (int c = 0; c < CHANNELS; ++c)
        Envelope[c] = params[c] ? new CEnvelope(params[c]) : nullptr;
    Simulate(0.0);
}

CEnvRGBA::CEnvRGBA(const RGB_ENVELOP_t *params)
{
    for (int c = 0; c < CHANNELS; ++c) {
        const RGB_CHANNEL_ENVELOP_t &ch = params->Channel[c];
        ADSR_ENVELOP_t adsr = {params->EnvDuration, ch.AttackStartLevel, ch.AttackDuration,
                               ch.SustainLevel,     ch.DecayDuration,    ch.DecayEndLevel};
        Envelope[c] = new CEnvelope(&adsr);
    }
    Simulate(0.0);
}

CEnvRGBA::~CEnvRGBA()
{
    for (CEnvelope *e : Envelope)
        delete e;
}

void CEnvRGBA::Simulate(double dt)
{
    for (CEnvelope *e : Envelope)
        if (e)
            e->Simulate(dt);
    unsigned char bytes[CHANNELS];
    for (int c = 0; c < CHANNELS; ++c)
        bytes[c] = Envelope[c] ? channel_byte(Envelope[c]->Output()) : 0;
    Set(bytes[RED], bytes[GREEN], bytes[BLUE], bytes[ALPHA]);
}
