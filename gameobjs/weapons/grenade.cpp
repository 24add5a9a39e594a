/*
 * Steps a thrown projectile and turns it into a blast. Each step burns the fuse, lets the bullet
 * base fly the grenade and then adds gravity, while the collision callbacks either bounce it or
 * call Explode. Fuse, impact and remote detonation all pass through the virtual Explode into
 * Burst, which creates the explosion, hands it the grenade's damage word and kills the grenade.
 * Velocity is held in the grenade's own frame, so world-space work rotates it out and back.
 */
#include "gameobjs/weapons/grenade.h"

#include <cmath>
#include <cstdio>

#include "dynamics/rigid_body.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/weapons/damage.h"
#include "gameobjs/weapons/missile.h"
#include "render/camera.h"
#include "render/light.h"
#include "render/shadows.h"
#include "terrain/terrain.h"
#include "util/memreuse.h"

namespace {

constexpr double GRENADE_FUSE = 4.0;
constexpr double REMOTE_GRENADE_FUSE = 10.0;
constexpr double GRENADE_BOUNCE_KEEPS = 0.5;
constexpr double GRENADE_STILL = 0.00001;
constexpr float GRENADE_SHADOW_SIZE = 0.9f;
constexpr int GRENADE_SHADOW_SIDE = 32;
const char GRENADE_BLAST_EFFECT[] = "EXP_HG";

bool Grenade_In_Space()
{
    return Terrain && Terrain->IsSpaceTerrain();
}

} // namespace

CGrenade::CGrenade(char *mesh_name, Entity_Class *thrower, float blast_radius)
    : CBullet(mesh_name, thrower), blastRadius(blast_radius), fuse(GRENADE_FUSE), shadow(nullptr)
{
    shadow = new Shadow_Geometry_Class_32(GRENADE_SHADOW_SIZE * static_cast<float>(Get_bSphere().radius),
                                          GRENADE_SHADOW_SIDE, true, 0, nullptr);
}

CGrenade::~CGrenade()
{
    if (shadow)
        shadow->Release();
}

CRemoteGrenade::CRemoteGrenade(char *mesh_name, Entity_Class *thrower, float blast_radius)
    : CGrenade(mesh_name, thrower, blast_radius)
{
    fuse = REMOTE_GRENADE_FUSE;
}

void CGrenade::Simulate(double dt)
{
    fuse -= dt;
    if (fuse <= 0)
        Explode();
    CBullet::Simulate(dt);
    if (Grenade_In_Space())
        return;
    // Gravity pulls along the world's y axis, so it is applied to the rotated velocity; subtracted
    // in the local frame, a tilted grenade would fall sideways.
    Vector_3D_Class world = Transform.Rotate_Vector(velocity);
    world.y -= dt * PHYSICS_GRAVITATIONAL_CONSTANT;
    velocity = Transform.Unrotate_Vector(world);
}

void CGrenade::Collided(Object_Class *o)
{
    if (IsAlive())
        Dispatch_Collision(o);
}

void CGrenade::CollidedWithObject(Object_Class *o)
{
    if (o != static_cast<Object_Class *>(owner))
        Explode();
}

void CGrenade::CollidedWithTerrain()
{
    Plane_Class plane;
    const double floor = ::FindFloor_Ex(Transform.p[0], Transform.p[1], Transform.p[2], plane);
    if (floor > Transform.p[1])
        Transform.p[1] = floor;
    Vector_3D_Class v = Transform.Rotate_Vector(velocity);
    const Vector_3D_Class &n = plane.Normal;
    const double d = v.Dot_Product(n);
    // Reflects only a velocity that heads into the floor. With v = (3, -4, 0) and n = (0, 1, 0), d
    // is -4 and v becomes (3, 4, 0), then (1.5, 2, 0) after the halving below.
    if (d < 0)
        v = v - (2 * d) * n;
    velocity = GRENADE_BOUNCE_KEEPS * Transform.Unrotate_Vector(v);
    if (std::sqrt(velocity.Dot_Product(velocity)) < GRENADE_STILL)
        velocity = Vector_3D_Class(0, 0, 0);
}

void CGrenade::Burst(const Vector_3D_Class &centre, bool lowered)
{
    // A spent grenade the world steps once more (its fuse, a collision, a
    // remote detonation) has blasted already.
    if (!IsAlive())
        return;
    char effect[sizeof GRENADE_BLAST_EFFECT];
    snprintf(effect, sizeof effect, "%s", GRENADE_BLAST_EFFECT);
    CExplosion *blast = UsedMemoryManager
                            ? new (UsedMemoryManager) CExplosion(nullptr, nullptr, effect, centre, 1.0f, blastRadius)
                            : new CExplosion(nullptr, nullptr, effect, centre, 1.0f, blastRadius);
    if (!lowered) {
        blast->Transform.p[0] = centre.x;
        blast->Transform.p[1] = centre.y;
        blast->Transform.p[2] = centre.z;
    }
    // The hit points are read before InstantDeath, and the death makes any later Burst return at
    // its first test.
    Set_Off_Blast(blast, GetHitPoints(), ExplodingMissileSound);
    InstantDeath();
}

void CGrenade::Explode()
{
    Burst(Transform.Position(), true);
}

void CHayWireGrenade::Explode()
{
    // The kind must be in the hit points before Burst, which copies them into the blast.
    SetHitPoints(Damage_With_Kinds(GetHitPoints(), DAMAGE_HAYWIRE));
    Burst(Transform.Position(), false);
}

void CGrenade::Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera)
{
    Vector_3D_Class position = m.Position();
    if (shadow && IsAlive() && shadow->IsShadowVisible(position, camera)) {
        Vector_3D_Class sun = Camera_Class::Sun_Light ? Camera_Class::Sun_Light->Direction : Vector_3D_Class(0, 1, 0);
        // The model has to be submitted between the Pre and Post calls, with the shadow passed
        // along; the shadow itself is submitted after them.
        shadow->PreRenderIntoTextureMap(this, sun, false);
        Hierarchy_Object_Class::Submit_Geometry(m, camera, shadow);
        shadow->PostRenderIntoTextureMap();
        shadow->Submit_Geometry(camera);
        return;
    }
    Hierarchy_Object_Class::Submit_Geometry(m, camera, nullptr);
}
