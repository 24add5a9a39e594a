// CFog_Fx: a short timed change of the scene fog, such as the white flash of
// a lightning strike. A burst moves the fog linearly from the mission's
// baseline fog to a target fog over an attack time, then back over a decay
// time, and (when asked) puts each step's fog on the scene camera
// (Global_Camera). The baseline is class-wide: the first effect made while
// none is set records it, and destroying an effect forgets it.
// The scene makes one from the world fog (FogBlast); the world's dynamic list
// holds its only reference and simulates it each frame. Main thread only.
#pragma once

#include <cstdint>

#include "render/fog.h"
#include "render/object.h"

class CFog_Fx : public Object_Class {
public:
    enum { FOG_IDLE = 0, FOG_ATTACK = 1, FOG_DECAY = 2 };

    // `baseline` becomes the class-wide baseline when none is set yet.
    explicit CFog_Fx(FOG *baseline);
    ~CFog_Fx() override;

    // Starts a burst now (Timer's total time): attack above 0 begins at the
    // baseline, otherwise straight in decay from the target. A burst during
    // a running one starts over from its own rules.
    void FogBurst(FOG *target, double attack, double decay, int updateCamera);
    void Simulate(double dt) override;

    void CalcSlopes();
    void UpdateEffectState();
    // Restarts the current burst now.
    void ResetTimer();
    FOG *GetCurrentFog() { return &CurrentFog; }
    int Active() const { return IsActive; }
    int GetState() const { return State; }

    static FOG BaseLineFog;
    static int32_t BaseLineFogSet;

private:
    // Start, end, density, red, green, blue, alpha.
    enum { FOG_CHANNELS = 7 };
    static void Channels(const FOG &fog, double out[FOG_CHANNELS]);
    // `from` moved along `slopes` for `seconds`; the fourth word is kept.
    static void Advance(const FOG &from, const double slopes[FOG_CHANNELS], double seconds, FOG &out);

    FOG CurrentFog{};
    FOG TargetFog{};
    double AttackSlopes[FOG_CHANNELS] = {};
    double DecaySlopes[FOG_CHANNELS] = {};
    int32_t State = FOG_IDLE;
    int32_t IsActive = 0;
    int32_t UpdateCamera = 0;
    double AttackTime = 0, DecayTime = 0;
    double StartTime = 0, EndTime = 0, CurrentTime = 0;
};

// The scene's fog effect; null outside a mission. No reference of its own.
extern CFog_Fx *FogBlast;
