/*
 * Fades the scene fog to a target and back in straight lines. FogBurst stores the target and the
 * phase lengths, then derives the end time and each channel's slope from them. Each Simulate call
 * during a burst advances the clock, lets UpdateEffectState pick the phase and computes the fog
 * from that phase's starting fog.
 */
#include "effects/fog_fx.h"

#include "gameobjs/world/world.h"
#include "render/camera.h"
#include "util/timers.h"

CFog_Fx *FogBlast = nullptr;
FOG CFog_Fx::BaseLineFog{};
int32_t CFog_Fx::BaseLineFogSet = 0;

CFog_Fx::CFog_Fx(FOG *baseline) : Object_Class("fgblst", 0)
{
    if (!BaseLineFogSet && baseline) {
        BaseLineFog = *baseline;
        BaseLineFogSet = 1;
    }
    CurrentFog = BaseLineFog;
}

CFog_Fx::~CFog_Fx()
{
    BaseLineFogSet = 0;
    if (FogBlast == this)
        FogBlast = nullptr;
}

void CFog_Fx::FogBurst(FOG *target, double attack, double decay, int updateCamera)
{
    // Copied, so the caller may pass a local FOG, as LightningBolt does.
    TargetFog = *target;
    if (attack > 0) {
        State = FOG_ATTACK;
        CurrentFog = BaseLineFog;
    } else {
        State = FOG_DECAY;
        CurrentFog = TargetFog;
    }
    IsActive = 1;
    AttackTime = attack;
    DecayTime = decay;
    UpdateCamera = updateCamera;
    // ResetTimer and CalcSlopes both read the phase lengths, so these must be stored first.
    ResetTimer();
    CalcSlopes();
}

void CFog_Fx::ResetTimer()
{
    StartTime = CurrentTime = Timer.Total_Time();
    EndTime = StartTime + AttackTime + DecayTime;
}

void CFog_Fx::Channels(const FOG &fog, double out[FOG_CHANNELS])
{
    out[0] = fog.Fog_Min;
    out[1] = fog.Fog_Max;
    out[2] = fog.Fog_Intensity;
    out[3] = fog.Fog_Red;
    out[4] = fog.Fog_Green;
    out[5] = fog.Fog_Blue;
    out[6] = fog.Fog_Alpha;
}

void CFog_Fx::CalcSlopes()
{
    double base[FOG_CHANNELS], target[FOG_CHANNELS];
    Channels(BaseLineFog, base);
    Channels(TargetFog, target);
    // A phase of no length has no slope (its one instant is its start value).
    for (int i = 0; i < FOG_CHANNELS; ++i) {
        // A red going from 55 to 255 in 0.05 s climbs 4000 a second; a decay of 0.15 s takes it
        // back at about 1333 a second.
        AttackSlopes[i] = AttackTime > 0 ? (target[i] - base[i]) / AttackTime : 0;
        DecaySlopes[i] = DecayTime > 0 ? (base[i] - target[i]) / DecayTime : 0;
    }
}

void CFog_Fx::Advance(const FOG &from, const double slopes[FOG_CHANNELS], double seconds, FOG &out)
{
    double v[FOG_CHANNELS];
    Channels(from, v);
    out.Fog_Min = static_cast<float>(v[0] + slopes[0] * seconds);
    out.Fog_Max = static_cast<float>(v[1] + slopes[1] * seconds);
    out.Fog_Intensity = static_cast<float>(v[2] + slopes[2] * seconds);
    uint8_t *colour[4] = {&out.Fog_Red, &out.Fog_Green, &out.Fog_Blue, &out.Fog_Alpha};
    for (int i = 0; i < 4; ++i)
        *colour[i] = static_cast<uint8_t>(static_cast<int>(v[3 + i] + slopes[3 + i] * seconds));
}

void CFog_Fx::UpdateEffectState()
{
    // For a start at 10 s, attack 0.05 and decay 0.15, attack lasts until 10.05, decay through
    // 10.2, and later times are idle.
    if (CurrentTime < StartTime + AttackTime) {
        State = FOG_ATTACK;
    } else if (CurrentTime > EndTime) {
        State = FOG_IDLE;
        IsActive = 0;
        // A decay step need not land exactly on the baseline, so the camera is given the baseline
        // itself at the end.
        if (UpdateCamera && Global_Camera)
            Global_Camera->SetFog(&BaseLineFog);
    } else {
        State = FOG_DECAY;
    }
}

void CFog_Fx::Simulate(double dt)
{
    if (!IsActive)
        return;
    // The frame that started the burst has mostly passed already.
    if (CurrentTime == StartTime)
        dt /= 100;
    CurrentTime += dt;
    UpdateEffectState();
    // Measured from the start of the burst, so colour rounding does not build up from step to
    // step.
    double elapsed = CurrentTime - StartTime;
    if (State == FOG_ATTACK)
        Advance(BaseLineFog, AttackSlopes, elapsed, CurrentFog);
    else if (State == FOG_DECAY)
        Advance(TargetFog, DecaySlopes, elapsed - AttackTime, CurrentFog);
    else
        return;
    if (UpdateCamera && Global_Camera)
        Global_Camera->SetFog(&CurrentFog);
}
