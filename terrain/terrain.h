// The mission's terrain as the renderer sees it: floor heights under a point,
// whether the map is open space, and its zone of height-map clusters (which
// the projected shadows drape over). The terrain subsystem fills in the
// height map behind FindFloor_Ex; with no zone loaded the floor is flat at 0.
// Owned by the mission runtime, which also owns the zone; main thread only.
#pragma once

#include "math3d/plane.h"

class CZone;

class CTerrain {
public:
    CTerrain() = default;
    virtual ~CTerrain() = default;

    // The height of the floor under (x, y, z), its plane written to `plane`.
    // A space map answers y itself.
    virtual double FindFloor_Ex(double x, double y, double z, Plane_Class &plane);

    void DefaultMap(bool space) { Space = space; }
    bool Is_Space() const { return Space; }

    // The loaded zone, null while none is; not owned.
    CZone *Get_Zone() const { return Zone; }
    void Set_Zone(CZone *zone) { Zone = zone; }

private:
    bool Space = false;
    CZone *Zone = nullptr;
};

// The mission's terrain; null outside a mission.
extern CTerrain *Terrain;
