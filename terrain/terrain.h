// The mission's terrain as the renderer sees it: floor heights under a point
// and whether the map is open space. The terrain subsystem fills in the
// height map behind FindFloor_Ex; with no zone loaded the floor is flat at 0.
// Owned by the mission runtime; main thread only.
#pragma once

#include "math3d/plane.h"

class CTerrain {
public:
    CTerrain() = default;
    virtual ~CTerrain() = default;

    // The height of the floor under (x, y, z), its plane written to `plane`.
    // A space map answers y itself.
    virtual double FindFloor_Ex(double x, double y, double z, Plane_Class &plane);

    void DefaultMap(bool space) { Space = space; }
    bool Is_Space() const { return Space; }

private:
    bool Space = false;
};

// The mission's terrain; null outside a mission.
extern CTerrain *Terrain;
