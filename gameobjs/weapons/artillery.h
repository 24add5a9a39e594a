// CArtilleryStrike: an off-map bombardment, an invisible scene object at the
// target that, after a delay, drops mortar shells one by one from 150 units
// above random points of a 30 x 30 square around it. The mission scripts
// and the multiplayer layer make one and put it on the dynamic list, which
// owns it; in a multiplayer game a strike made here announces itself to
// the other players. Main thread only.
#pragma once

#include "render/object.h"

// Where the shells start: this far above the target, within this half
// width of it in x and z.
constexpr double ARTILLERY_SHELL_HEIGHT = 150.0;
constexpr double ARTILLERY_HALF_WIDTH = 15.0;
// The shells' blast radius, damage word and trail code.
constexpr float ARTILLERY_BLAST_RADIUS = 30.0f;
constexpr uint32_t ARTILLERY_SHELL_DAMAGE = 0x190080;
constexpr unsigned int ARTILLERY_TRAIL_CODE = 31;

class CMortarMissile;

class CArtilleryStrike : public Object_Class {
public:
    // `delay` seconds before the first shell; announced to the other
    // players unless it came from them.
    CArtilleryStrike(char *name, Vector_3D_Class target, float delay, int shells, bool fromNetwork);
    ~CArtilleryStrike() override;

    void Simulate(double dt) override;
    // Fires a shell when one is due; ends after the last.
    void PostSimulate(double dt) override;
    // Drops one shell; the shell, which the display and projectile lists
    // hold (null without those lists it is released at once).
    CMortarMissile *FireStrike();

    int GetFired() const { return fired; }
    int GetShells() const { return shells; }
    float GetDelay() const { return delay; }
    float GetElapsed() const { return elapsed; }

private:
    float delay;
    float elapsed;
    int fired;
    int shells;
    float interval;
    float countdown;
};
