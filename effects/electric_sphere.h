// ElectricSphere: a ball of crackling bolts around a unit hit by an
// electric weapon, a scene object on the world's dynamic and display
// lists. Up to 32 spinning bolts wrap the unit's centre piece; dead bolts
// are replaced while the sphere is young, and once none is left (or the
// unit dies) the sphere kills itself. The caller adds a reference to the
// unit before making the sphere; the sphere releases it when it goes.
// The tunables below shape every bolt made after they change. Main thread.
#pragma once

#include <cstdint>

#include "effects/bolt.h"
#include "models/hierobj.h"

class Entity_Class;
class FACE_MATERIAL;

constexpr int ELECSPHERE_BOLT_ROOM = 32;

extern float ELECSPHERE_MAX_AXIS_DEVIATION;   // control-point sphere, times the radius
extern float ELECSPHERE_POINT_SPACING;
extern float ELECSPHERE_MAX_RENDER_RADIUS;    // widest strip; the narrowest is a fifth
extern float ELECSPHERE_SUB_VARIATION;
extern int32_t ELECSPHERE_SUBDIVISIONS;
extern float ELECSPHERE_LIFETIME;
extern float ELECSPHERE_LIFEVARIATION;
extern float ELECSPHERE_JAGGIES;
extern float ELECSPHERE_ROTATION_SCALE;
extern int32_t ELECSPHERE_MAX_BOLTS;          // for a negative or excessive count

// Tuning handlers: one number read from `text` (" %f"), plus 0.000001; the
// integer tunables keep its whole part.
void ElecSphere_MAX_AXIS_DEVIATION(int, char *text);
void ElecSphere_POINT_SPACING(int, char *text);
void ElecSphere_MAX_RENDER_RADIUS(int, char *text);
void ElecSphere_SUB_VARIATION(int, char *text);
void ElecSphere_SUBDIVISIONS(int, char *text);
void ElecSphere_LIFETIME(int, char *text);
void ElecSphere_LIFEVARIATION(int, char *text);
void ElecSphere_JAGGIES(int, char *text);
void ElecSphere_ROTATION_SCALE(int, char *text);
void ElecSphere_MAX_BOLTS(int, char *text);

class ElectricSphere : public Hierarchy_Object_Class {
public:
    // `count` bolts: 0 gives one, a negative or excessive count the maximum.
    ElectricSphere(Entity_Class *target, float radius, float lifetime, int count);
    ~ElectricSphere() override;

    void InstantDeath() override;
    void Simulate(double dt) override;
    void Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera) override;
    using Hierarchy_Object_Class::Submit_Geometry;

    int BoltCount() const { return boltCount; }
    const ROTATE_BOLT &Bolt(int i) const { return bolts[i]; }

private:
    void Regenerate(ROTATE_BOLT &bolt);
    void Follow_Target();

    double lifetime;
    double age;
    float offsets[BOLT_OFFSET_TABLE_SIZE];
    int32_t boltCount;
    ROTATE_BOLT bolts[ELECSPHERE_BOLT_ROOM];
    FACE_MATERIAL *material;
    Entity_Class *target;   // one reference, taken over from the caller
};
