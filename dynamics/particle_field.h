// psVELOCITY_FIELD: a live velocity field of a played effect. It places its
// record's precomputed 16 x 16 x 16 flow grid around its centre, stretched
// by the record's extents for each moment of its life, and adds the flow
// under each matching particle, times the strength, to that particle's wind
// velocity every step (particles follow it through their drag). The grid
// generators fill a record's grid once at load. Fields come from the
// engine's pool; a field holds a reference on the part it follows. Main
// thread only.
#pragma once

#include "dynamics/particles.h"

class psVELOCITY_FIELD : public psBASE_CLASS_ORIENTED {
public:
    void psSetVelocityFieldData(tagpsVELOCITY_FIELD_DATA *record, float scale);
    void psSetParentObject(Hierarchy_Object_Class *parent);
    void psRemoveParentObject();
    void psSetScale(const Vector_3D_Class &extent);
    // d = p - centre: inside when d.x + d.y + d.z < 2 * reach (a signed sum).
    bool psCheckParticleInField(const Vector_3D_Class &p) const;
    // The grid cell under p (repeating beyond the field) times sign * strength.
    Vector_3D_Class psReturnFieldVelocity(const Vector_3D_Class &p) const;
    // One step over the particle list; -1 when the field's life is over.
    int psUpdate(float step, dbDBASE *particles);
    void psRender(Camera_Class &) {}

    float sign = 1.0f;
    Hierarchy_Object_Class *parent = nullptr;
    float scale = 1.0f;
    double inverseExtent[3] = {0, 0, 0};
    float reach = 0;
    Vector_3D_Class centreOffset{0, 0, 0};
    Vector_3D_Class centre{0, 0, 0};
    float strength = 0;
    tagpsVELOCITY_FIELD_DATA *record = nullptr;
};

// The generators: every cell of the grid from its point of [-1, 1)^3 and
// Effect_Random() jitter, in cell order.
void psVelocityField_CalculateSphericalContainmentShell(psVELOCITY_GRID &grid, float a, float b);
void psVelocityField_CalculateVerticalVortex(psVELOCITY_GRID &grid, float a, float b, float h, float d);
void psVelocityField_CalculateToroid(psVELOCITY_GRID &grid, float a, float b, float k, float d, float e, float g);
void psVelocityField_CalculateTurbulence(psVELOCITY_GRID &grid, float m, Vector_3D_Class centre);
// The grid of a record's shape with the loader's values; any other shape
// leaves the grid as it is (still).
void psFillVelocityGrid(psVELOCITY_GRID &grid, int shape);
