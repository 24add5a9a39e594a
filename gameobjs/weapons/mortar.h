// Mortar shells: missiles that fly a ballistic arc instead of accelerating
// along their axis. They are launched with their full velocity, fall under
// gravity and ignore their range. CMortarMissile is the plain shell of the
// mortar launcher and of the artillery strike; CGuidedMortarMissile, once
// past the top of its arc, locks onto its target (its launcher's radar not
// jammed) and steers onto it for a limited guidance time.
// Ownership as for every missile; the guided shell holds one reference on
// its target until it forgets it. Main thread only.
#pragma once

#include "gameobjs/weapons/missile.h"

class CMortarMissile : public CMissile {
public:
    CMortarMissile(char *mesh_name, FLARE *flare, float blast_radius, Entity_Class *owner, double flight_time);
    ~CMortarMissile() override;
    void Simulate(double dt) override;
    // The full velocity at once, and the missile's light.
    void SetVelocity(Vector_3D_Class &v) override;
    using CMissile::SetVelocity;
    void CollidedWithTerrain() override;
    // Only marks the shell falling: it keeps flying.
    void IsOutOfRange(double dt) override;
    // Seconds until the shell, `height` above the ground, lands: the
    // positive root of height + vy t - G t^2 / 2 = 0. The height must be
    // positive.
    double ComputeTimeToFall(double height);
    double GetFlightTime() const { return flightTime; }

protected:
    double flightTime;
};

class CGuidedMortarMissile : public CMortarMissile {
public:
    CGuidedMortarMissile(char *mesh_name, FLARE *flare, float blast_radius, Entity_Class *owner,
                         Hierarchy_Object_Class *target, double guidance_time, double);
    ~CGuidedMortarMissile() override;
    void Simulate(double dt) override;
    void CollidedWithObject(Object_Class *o) override;
    void CollidedWithTerrain() override;
    void AutoDestruction() override;
    // Falls, and blows up in space, as a missile does; the warning stays
    // up while the shell is guided.
    void IsOutOfRange(double dt) override;
    Hierarchy_Object_Class *GetTarget() { return target; }
    double GetGuidanceTime() const { return guidanceTime; }
    bool IsAhead() const { return ahead; }

private:
    void Forget_Target();
    // The steering of the guided part of the flight.
    void Guide(double dt);
    double guidanceTime;
    Hierarchy_Object_Class *target;
    bool ahead;
    double turnRate;
    bool unused;
};
