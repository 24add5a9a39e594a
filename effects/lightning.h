// LightningBolt: one lightning strike of the rain, a scene object on the
// world's dynamic and display lists. A main bolt runs from 80 units above
// the strike point down to the ground, with three branches off it, a
// fading flash at the top and a white flash of the scene fog (FogBlast).
// The bolts flicker and regenerate until the strike's short duration has
// passed; then it kills itself and the lists drop it. Main thread only.
#pragma once

#include "effects/bolt.h"
#include "models/hierobj.h"

class FACE_MATERIAL;

constexpr int LIGHTNING_BOLTS = 4;   // the main bolt, then three branches

// How the branches leave the main bolt: pushed out sideways, shortened
// vertically.
extern float PUSH_OUT;
extern float SHORTEN;

class LightningBolt : public Hierarchy_Object_Class {
public:
    // Strikes the floor under `position`; `direction` points to the top of
    // the bolt. A duration below 0.1 s lasts 1 s.
    LightningBolt(Vector_3D_Class position, Vector_3D_Class direction, double duration);
    ~LightningBolt() override;

    void Simulate(double dt) override;
    void PostSimulate(double) override {}
    void Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera) override;
    using Hierarchy_Object_Class::Submit_Geometry;
    // Turns the scene fog white for an instant: out to 300 units, or to the
    // strike's depth when `useDepth`.
    void CreateFlashEffect(bool useDepth);

    double Duration() const { return duration; }
    const BOLT &Bolt(int i) const { return bolts[i]; }

private:
    void Generate_Main_Bolt();
    void Generate_Branch(int i);

    Vector_3D_Class start;
    Vector_3D_Class end;
    Vector_3D_Class axis;
    double duration;
    double age;
    float offsets[BOLT_OFFSET_TABLE_SIZE];
    FACE_MATERIAL *material;
    BOLT bolts[LIGHTNING_BOLTS];
};
