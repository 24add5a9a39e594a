/*
 * Steps an envelope through its rise, hold and fall, then checks colours whose channels follow
 * such envelopes. A test fills a parameter record, builds the object from a pointer to it, moves
 * time on with Simulate and reads the level and phase flags. Simulate adds its step to the time
 * already reached, so expected values depend on the calls before them.
 */
#include "math3d/env_rgba.h"
#include "math3d/envelope.h"

#include <gtest/gtest.h>

namespace {

// Arguments run: total time, start level, rise time, held level, fall time, end level.
ADSR_ENVELOP_t shape(double t, double v0, double a, double s, double d, double e)
{
    return ADSR_ENVELOP_t{t, v0, a, s, d, e};
}

}  // namespace

TEST(Envelope, RiseHoldFallOverTime)
{
    // Rises from 0 to 10 by t = 0.5, holds until 1.5, then falls to 4 at t = 2, which still counts
    // as decaying and active; 2.25 does not.
    ADSR_ENVELOP_t p = shape(2, 0, 0.5, 10, 0.5, 4);
    CEnvelope env(&p);
    EXPECT_EQ(env.Output(), 0.0);
    struct Step {
        double level;
        bool attacking, sustaining, decaying, active;
    } steps[] = {
        {5, true, false, false, true},   {10, false, true, false, true}, {10, false, true, false, true},
        {10, false, true, false, true},  {10, false, true, false, true}, {10, false, true, false, true},
        {7, false, false, true, true},   {4, false, false, true, true},  {4, false, false, false, false},
        {4, false, false, false, false},
    };
    for (const Step &s : steps) {
        env.Simulate(0.25);
        SCOPED_TRACE(env.Time);
        EXPECT_DOUBLE_EQ(env.Output(), s.level);
        EXPECT_EQ(env.Is_Attacking(), s.attacking);
        EXPECT_EQ(env.Is_Sustaining(), s.sustaining);
        EXPECT_EQ(env.Is_Decaying(), s.decaying);
        EXPECT_EQ(env.Is_Active(), s.active);
    }
}

TEST(Envelope, AStepPastTheEndKeepsTheLastLevel)
{
    ADSR_ENVELOP_t p = shape(2, 0, 0.5, 10, 0.5, 4);
    CEnvelope env(&p);
    // A single step over the end leaves the starting level in place instead of jumping to 4.
    env.Simulate(2.1);
    EXPECT_EQ(env.Output(), 0.0);
    EXPECT_FALSE(env.Is_Active());

    CEnvelope back(&p);
    back.Simulate(-1.0);   // before the start: the end level
    EXPECT_EQ(back.Output(), 4.0);
}

TEST(Envelope, OverlappingSpansPreferAttack)
{
    // The rise covers 0 to 1 and the fall 0.5 to 1.5, so at 0.75 both flags hold and the level is
    // 8 * 0.75 = 6.
    ADSR_ENVELOP_t p = shape(1.5, 0, 1, 8, 1, 0);
    struct Case {
        double t, level;
        bool attacking, decaying;
    } cases[] = {{0.25, 2, true, false}, {0.75, 6, true, true}, {1.25, 2, false, true}};
    for (const Case &c : cases) {
        CEnvelope env(&p);
        env.Simulate(c.t);
        EXPECT_DOUBLE_EQ(env.Output(), c.level) << c.t;
        EXPECT_EQ(env.Is_Attacking(), c.attacking);
        EXPECT_EQ(env.Is_Decaying(), c.decaying);
        EXPECT_FALSE(env.Is_Sustaining());
    }
}

TEST(Rgba, ColourWordHasRedLowest)
{
    CRGBA c;
    c.Set(0x11, 0x22, 0x33, 0x44);
    EXPECT_EQ(c.GetD3DCOLOR(), 0x44332211u);
    RGBA_BYTES b = c.Get();
    EXPECT_EQ(b.red, 0x11);
    EXPECT_EQ(b.alpha, 0x44);
}

TEST(Rgba, ChannelsFollowTheirEnvelopesClamped)
{
    struct Case {
        double level;
        unsigned char byte;
    } cases[] = {{300, 255}, {-3, 0}, {12.9, 12}, {255, 255}, {0, 0}};
    for (const Case &c : cases) {
        ADSR_ENVELOP_t flat = shape(10, c.level, 1, c.level, 1, c.level);
        // Channels are set on construction, before any Simulate; a null envelope gives 0.
        CEnvRGBA colour(&flat, nullptr, nullptr, &flat);
        EXPECT_EQ(colour.Red, c.byte) << c.level;
        EXPECT_EQ(colour.Green, 0);
        EXPECT_EQ(colour.Blue, 0);
        EXPECT_EQ(colour.Alpha, c.byte);
    }
}

TEST(Rgba, SharedDurationRecord)
{
    RGB_ENVELOP_t p = {2, {{0, 1, 100, 1, 0}, {50, 1, 50, 1, 50}, {0, 0, 0, 0, 0}, {255, 1, 255, 1, 0}}};
    CEnvRGBA colour(&p);
    EXPECT_EQ(colour.GetD3DCOLOR(), 0xFF000000u | (50u << 8));
    colour.Simulate(0.5);
    EXPECT_EQ(colour.Red, 50);
    colour.Simulate(1.0);   // t = 1.5: halfway down
    EXPECT_EQ(colour.Red, 50);
    // 255 * 0.5 = 127.5, with the fraction cut off.
    EXPECT_EQ(colour.Alpha, 127);
    for (CEnvelope *e : colour.Envelope)
        EXPECT_EQ(e->EnvDuration, 2.0);
}
