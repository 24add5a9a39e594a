// CParticleAccelerator: a charged beam weapon. While the trigger is held it
// charges over a whole burst (electric bolts gather as a crackling sphere
// at the muzzle); when the charge is complete it discharges once: a
// haywire contact point at its aim point carries the burst's single hit,
// and eight straight bolts flash along the beam. Releasing the trigger
// before the end loses the charge. It draws its bolts, a tube of
// camera-facing quads along the beam and sparks at the bolt tips.
// Ownership: the weapon holds its AI beam and bolt material (one reference
// each) and its bolts by value; the jaggies tables are shared by every
// accelerator. Main thread only.
#pragma once

#include "effects/bolt.h"
#include "math3d/d3dtlvertex.h"
#include "gameobjs/weapons/laser_canon.h"

struct UV_PAIR;

// Tuning of the discharge bolts, the tube, the sparks and the sphere.
extern float PARTACCEL_JAGGIES;
extern float PARTACCEL_SPHERE_JAGGIES;
extern float PARTACCEL_MAX_AXIS_DEVIATION;
extern float PARTACCEL_POINT_SPACING;
extern float PARTACCEL_MAX_RENDER_RADIUS;
extern float PARTACCEL_SUB_VARIATION;
extern int PARTACCEL_SUBDIVISIONS;
extern float PARTACCEL_LIFETIME;
extern float PARTACCEL_LIFEVARIATION;
extern float PARTACCEL_BOLT_LENGTH;
extern float PARTACCEL_MAX_FLARE;
extern float PARTACCEL_RENDER_SCALE;
extern float PARTACCEL_SPARK_SCALE;
extern float PARTACCEL_SPHERE_MAX_AXIS_DEVIATION;
extern float PARTACCEL_SPHERE_POINT_SPACING;
extern float PARTACCEL_SPHERE_MAX_RENDER_RADIUS;
extern float PARTACCEL_SPHERE_SUB_VARIATION;
extern int PARTACCEL_SPHERE_SUBDIVISIONS;
extern float PARTACCEL_SPHERE_MAX_FLARE;
extern float PARTACCEL_SPHERE_LIFETIME;
extern float PARTACCEL_SPHERE_LIFEVARIATION;

// A camera-facing square of half size h around p (projected through m)
// with that colour and specular, and its drawing.
void utilityCreateFacer(Matrix_3D_Class &m, _D3DTLVERTEX v[4], Vector_3D_Class p, UV_PAIR uv[2], float h, long colour,
                        long specular);
void utilityRenderFacer(Camera_Class &camera, _D3DTLVERTEX v[4], int flags);

class CParticleAccelerator : public CLaserCanon {
public:
    enum { BOLTS = 16, DISCHARGE_BOLTS = 8 };
    enum { CHARGE_IDLE = 0, CHARGE_CHARGING = 1, CHARGE_DISCHARGED = 2 };

    CParticleAccelerator(char *name, Entity_Class *owner, char *buffer, bool = false);
    ~CParticleAccelerator() override;

    void Simulate(double dt) override;
    void PostSimulate(double dt) override;
    using CWeapon::PostSimulate;
    bool IsRoundAvailable(double dt) override;
    void DisplayBeam(Camera_Class &camera) override;
    // The charge count cannot be set from outside.
    void SetBurstAmount(int) override {}
    void SetActiveTarget(Vector_3D_Class point) override;
    using CWeapon::SetActiveTarget;
    bool Submit_Display_Geometry(Matrix_3D_Class &m, Camera_Class &camera) override
    {
        return CWeapon::Submit_Display_Geometry(m, camera);
    }

    void SimulateBeam(double dt);
    void ChargeAccelerator(bool charging);
    void RenderTube(Matrix_3D_Class &m, Camera_Class &camera);
    Vector_3D_Class Submit_Charging_Bolt(ROTATE_BOLT &bolt, float c, float complement, Matrix_3D_Class &m,
                                         Camera_Class &camera);
    void RenderTipSparks(Vector_3D_Class *points, int n, Matrix_3D_Class &m, Camera_Class &camera);
    // The charge fraction: charge steps over burst - 1.
    float ChargeTime() const;

    int GetChargeState() const { return chargeState; }
    float GetBeamLength() const { return beamLength; }
    CLaser *GetAIBeam() { return aiBeam; }
    const ROTATE_BOLT &GetBolt(int i) const { return bolts[i]; }

    static float m_jaggiesBeam[BOLT_OFFSET_TABLE_SIZE];
    static float m_jaggiesSphere[BOLT_OFFSET_TABLE_SIZE];

private:
    void Discharge_Point();
    CLaser *aiBeam;
    Vector_3D_Class beamEnd;
    ROTATE_BOLT bolts[BOLTS];
    Matrix_3D_Class tubeMatrix;
    bool tubeToggle;
    int chargeState;
    float beamLength;
    FACE_MATERIAL *boltMaterial;
};
