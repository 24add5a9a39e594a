// CRailGun: a beam weapon that fires discrete instant shots, one hit per
// round, shown as a particle spiral along the line of fire. It keeps the
// laser cannon's round timer, bursts, flare and beam queueing, but fires
// nothing between rounds and never switches its laser beam on. A player's
// shot is a teleported round at the aim point; an AI-driven owner's a fast
// laser segment that flies from the muzzle.
// Ownership: the gun holds its AI shot (one reference). Main thread only.
#pragma once

#include "gameobjs/weapons/laser_canon.h"

// The spiral: at most this long, turns per unit, twist, radius, speed.
extern float max_range;
extern float dn_dz;
extern float dphi_dz;
extern float rad;
extern float Vr;

// The spiral's length for an aim point `d` in the muzzle's frame: the
// distance ahead (-z), between 1 and max_range.
float Rail_Spiral_Length(const Vector_3D_Class &d);

class CRailGun : public CLaserCanon {
public:
    CRailGun(char *name, Entity_Class *owner, char *buffer, bool = false);
    ~CRailGun() override;
    void Simulate(double dt) override;
    void DisplayBeam(Camera_Class &camera) override;
    void SetActiveTarget(Vector_3D_Class point) override;
    using CWeapon::SetActiveTarget;
    CLaser *GetAIShot() { return aiShot; }
    const Vector_3D_Class &GetBeamEnd() const { return beamEnd; }
    // The spiral length of the last drawn shot.
    float GetSpiralLength() const { return spiralLength; }

private:
    void Shoot();
    void Hold();
    CLaser *aiShot;
    Vector_3D_Class beamEnd;
    float spiralLength;
};
