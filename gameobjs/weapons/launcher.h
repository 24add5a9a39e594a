// Missile launchers: one missile per round. CMissileLauncher holds the
// per-frame logic and asks CreateMissile() for the round, which each kind
// answers with its own missile: plain missiles, swarm rockets on curved
// paths, guided missiles homing on the active target, mortar shells on a
// ballistic arc and guided mortar shells. The missile then leaves through
// the shared firing step like any round. The mortar launchers aim above
// their target so that the arc comes down on it.
// Ownership as for every weapon; each missile goes to the lists that hold
// it. Main thread only.
#pragma once

#include "gameobjs/weapons/weapon.h"

class CMissile;

// The mortars' aim: the elevation (radians) of the low arc that carries a
// round of `speed` over `distance` on flat ground, pi/4 (the farthest
// throw) when out of reach.
double Mortar_Elevation(double distance, double speed);

class CMissileLauncher : public CWeapon {
public:
    // A launcher always trails: no trail in the definition is trail 0.
    CMissileLauncher(char *name, Entity_Class *owner, char *buffer, bool flag);
    explicit CMissileLauncher(char *name);
    void PostSimulate(double dt) override;
    using CWeapon::PostSimulate;
    // This launcher's missile, from the effect-object pool.
    virtual CMissile *CreateMissile();
    bool mortar = false;

protected:
    char *Geometry() { return bulletGeometry[0] ? bulletGeometry : nullptr; }
};

class CSwarmingRocketLauncher : public CMissileLauncher {
public:
    // A speed that would break the rockets' segment timing is refused.
    CSwarmingRocketLauncher(char *name, Entity_Class *owner, char *buffer, bool = false);
    CMissile *CreateMissile() override;
};

class CGuidedMissileLauncher : public CMissileLauncher {
public:
    CGuidedMissileLauncher(char *name, Entity_Class *owner, char *buffer, bool = false);
    // A guided missile with an active target, a plain one without.
    CMissile *CreateMissile() override;
};

class CMortarLauncher : public CMissileLauncher {
public:
    // `countdown` seconds handed to every plain shell.
    CMortarLauncher(char *name, Entity_Class *owner, char *buffer, bool flag, double countdown);
    CMissile *CreateMissile() override;
    void SetActiveTarget(Vector_3D_Class point) override;
    void SetActiveTarget(Matrix_3D_Class &m) override;
    using CWeapon::SetActiveTarget;
    double range;   // the shell countdown
};

class CGuidedMortarLauncher : public CMortarLauncher {
public:
    CGuidedMortarLauncher(char *name, Entity_Class *owner, char *buffer, bool flag, double countdown);
    CMissile *CreateMissile() override;
};
