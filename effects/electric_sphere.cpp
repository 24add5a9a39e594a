/*
 * Keeps a set of short-lived bolts crackling around a target's centre piece. Simulate ages the
 * sphere, advances live bolts and has Regenerate rebuild dead ones while the lifetime lasts.
 * Submit_Geometry moves the sphere onto the target and hands the live bolts to the camera. Both
 * end the sphere through InstantDeath when the target is gone. The tunables are globals shared by
 * all spheres: the constructor reads the bolt limit and the jaggedness, Regenerate the values that
 * shape a new bolt.
 */
#include "effects/electric_sphere.h"

#include <algorithm>
#include <cstdio>

#include "effects/effect_material.h"
#include "effects/effect_util.h"
#include "gameobjs/entity/entity.h"
#include "render/camera.h"
#include "render/face_material.h"

float ELECSPHERE_MAX_AXIS_DEVIATION = 1.5f;
float ELECSPHERE_POINT_SPACING = 0.1f;
float ELECSPHERE_MAX_RENDER_RADIUS = 0.14f;
float ELECSPHERE_SUB_VARIATION = 0.7f;
int32_t ELECSPHERE_SUBDIVISIONS = 3;
float ELECSPHERE_LIFETIME = 0.2f;
float ELECSPHERE_LIFEVARIATION = 1.0f;
float ELECSPHERE_JAGGIES = 0.1f;
float ELECSPHERE_ROTATION_SCALE = 0.5f;
int32_t ELECSPHERE_MAX_BOLTS = 8;

namespace {

// Keeps a typed 0 from becoming an exact zero. The integer tunables lose it again in the cast: 3
// reads as 3.000001 and is stored as 3.
constexpr float ESPHERE_TUNING_NUDGE = 0.000001f;
// Where the bolts start and end, and how far their middles bow out, as
// shares of the sphere's radius.
constexpr double ESPHERE_END_SHARE = 0.3;
constexpr double ESPHERE_NEAR_SHARE = 0.003;
constexpr double ESPHERE_AXIS_SHARE = 0.15;
constexpr float ESPHERE_NARROWEST_SHARE = 0.2f;
constexpr float ESPHERE_SPHERE_UV[4] = {0.75f, 0.0f, 0.25f, 0.06f};   // u, v, du, dv

float ESPHERE_Read_Tuning(const char *text)
{
    // Null or unreadable text counts as 0, so a bad entry replaces the tunable with 0.000001 (0
    // for an integer one) and does not keep the old value.
    float value = 0;
    if (!text || sscanf(text, " %f", &value) != 1)
        value = 0;
    return value + ESPHERE_TUNING_NUDGE;
}

}   // namespace

void ElecSphere_MAX_AXIS_DEVIATION(int, char *text)
{
    ELECSPHERE_MAX_AXIS_DEVIATION = ESPHERE_Read_Tuning(text);
}
void ElecSphere_POINT_SPACING(int, char *text)
{
    ELECSPHERE_POINT_SPACING = ESPHERE_Read_Tuning(text);
}
void ElecSphere_MAX_RENDER_RADIUS(int, char *text)
{
    ELECSPHERE_MAX_RENDER_RADIUS = ESPHERE_Read_Tuning(text);
}
void ElecSphere_SUB_VARIATION(int, char *text)
{
    ELECSPHERE_SUB_VARIATION = ESPHERE_Read_Tuning(text);
}
void ElecSphere_SUBDIVISIONS(int, char *text)
{
    ELECSPHERE_SUBDIVISIONS = static_cast<int32_t>(ESPHERE_Read_Tuning(text));
}
void ElecSphere_LIFETIME(int, char *text)
{
    ELECSPHERE_LIFETIME = ESPHERE_Read_Tuning(text);
}
void ElecSphere_LIFEVARIATION(int, char *text)
{
    ELECSPHERE_LIFEVARIATION = ESPHERE_Read_Tuning(text);
}
void ElecSphere_JAGGIES(int, char *text)
{
    ELECSPHERE_JAGGIES = ESPHERE_Read_Tuning(text);
}
void ElecSphere_ROTATION_SCALE(int, char *text)
{
    ELECSPHERE_ROTATION_SCALE = ESPHERE_Read_Tuning(text);
}
void ElecSphere_MAX_BOLTS(int, char *text)
{
    ELECSPHERE_MAX_BOLTS = static_cast<int32_t>(ESPHERE_Read_Tuning(text));
}

ElectricSphere::ElectricSphere(Entity_Class *target_, float radius, float lifetime_, int count)
    : Hierarchy_Object_Class("LTNGBLT"), lifetime(lifetime_), age(0), boltCount(count), material(nullptr),
      target(target_)
{
    // A handler may have stored more than the array holds. Cutting the shared maximum before the
    // count is checked against it keeps the loops over bolts within its 32 entries.
    ELECSPHERE_MAX_BOLTS = std::min(ELECSPHERE_MAX_BOLTS, ELECSPHERE_BOLT_ROOM);
    if (boltCount == 0)
        boltCount = 1;
    // With the maximum at 8, a count of 5 stays 5, while -1 and 20 both become 8.
    if (boltCount < 0 || boltCount > ELECSPHERE_MAX_BOLTS)
        boltCount = ELECSPHERE_MAX_BOLTS;
    BOLT::RandomizeBoltData(offsets, ELECSPHERE_JAGGIES);
    bSphere = SPHERE{0, 0, 0, radius};
    Follow_Target();
    material = Make_Effect_Material(EFFECT_TEXTURE);
}

ElectricSphere::~ElectricSphere()
{
    if (material)
        material->Release();
    if (target)
        target->Release();
}

// Copies the position only. Without a target or a centre piece the sphere stays where it last was.
void ElectricSphere::Follow_Target()
{
    Hierarchy_Object_Class *centre = target ? target->GetCenterPiece() : nullptr;
    if (!centre)
        return;
    const SPHERE *s = centre->GetWorldSphere();
    Transform.p[0] = s->x;
    Transform.p[1] = s->y;
    Transform.p[2] = s->z;
}

void ElectricSphere::InstantDeath()
{
    if (target)
        target->Release();
    // Clearing the pointer keeps the destructor, or a second call, from releasing the same
    // reference again.
    target = nullptr;
    Hierarchy_Object_Class::InstantDeath();
}

void ElectricSphere::Regenerate(ROTATE_BOLT &bolt)
{
    const double r = bSphere.radius;
    const Vector_3D_Class a = (ESPHERE_END_SHARE * r) * CreateRandomVector();
    const Vector_3D_Class b = (ESPHERE_NEAR_SHARE * r) * CreateRandomVector();
    // b is on a hundredth of a's scale, so the line from a towards b normally passes close to the
    // centre, and e ends up 0.3 radii out on nearly the opposite side.
    Vector_3D_Class e = b - a;
    e.Normalize();
    e = (ESPHERE_END_SHARE * r) * e;
    Vector_3D_Class axis = 0.5 * (a + e);
    const double mag = axis.Mag();
    // The midpoint of two nearly opposite ends can be zero; the axis then stays zero, which avoids
    // a division by zero.
    if (mag > 0)
        axis = (ESPHERE_AXIS_SHARE * r / mag) * axis;
    // At the default 0.14 the fixed part is 0.028; a random 0.5 adds 0.056 and gives a width of
    // 0.084.
    const float width = ESPHERE_NARROWEST_SHARE * ELECSPHERE_MAX_RENDER_RADIUS +
                        Effect_Random_Unit() * (1.0f - ESPHERE_NARROWEST_SHARE) * ELECSPHERE_MAX_RENDER_RADIUS;
    bolt.GenerateSphericalBolt(a, e, axis, static_cast<float>(ELECSPHERE_MAX_AXIS_DEVIATION * r),
                               ELECSPHERE_POINT_SPACING, width, ELECSPHERE_SUB_VARIATION, ELECSPHERE_SUBDIVISIONS,
                               ELECSPHERE_LIFETIME, ELECSPHERE_LIFEVARIATION);
}

void ElectricSphere::Simulate(double dt)
{
    if (!IsAlive())
        return;
    if (!target || !target->IsAlive()) {
        InstantDeath();
        return;
    }
    age += dt;
    const bool spawning = age <= lifetime;
    bool any = false;
    for (int i = 0; i < boltCount; ++i) {
        ROTATE_BOLT &bolt = bolts[i];
        // Tested before the step, so a bolt that dies in this call still counts and is replaced on
        // the next call at the earliest.
        if (bolt.alive) {
            bolt.Simulate(Transform, dt);
            any = true;
        } else if (spawning) {
            Regenerate(bolt);
            any = true;
        }
    }
    if (!any)
        InstantDeath();
}

void ElectricSphere::Submit_Geometry(Matrix_3D_Class &, Camera_Class &camera)
{
    if (!IsAlive())
        return;
    if (!target || !target->IsAlive()) {
        InstantDeath();
        return;
    }
    // Repeated at draw time so that the bolts sit where the target is now, even if it moved since
    // the last draw.
    Follow_Target();
    Matrix_3D_Class toCamera = Transform * camera.Get_Transform();
    BOLT::SetRenderProperties(offsets, material, ESPHERE_SPHERE_UV[0], ESPHERE_SPHERE_UV[1], ESPHERE_SPHERE_UV[2], ESPHERE_SPHERE_UV[3]);
    for (int i = 0; i < boltCount; ++i)
        if (bolts[i].alive)
            bolts[i].Submit_Geometry(toCamera, camera);
}
