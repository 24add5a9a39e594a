/*
 * Moves projectiles and turns their hits into effects and damage. Simulate checks the range and
 * works out a step, contacts come in through Collided, and PostSimulate applies the step, so the
 * hit handlers still see the place before it. A plain shot dies on its first hit. The instant-hit
 * type does not fly: it plays its effect at a stored point and lasts a few passes at most. The
 * blast stays in place, gathers victims under a reference each, and strikes them as its front
 * arrives. InitBullet looks up the effects beforehand.
 */
#include "gameobjs/weapons/bullet.h"

#include <algorithm>
#include <cmath>

#include "dynamics/particles.h"
#include "effects/effects.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/entity/moving_entity.h"
#include "gameobjs/weapons/damage.h"
#include "gameobjs/world/world.h"
#include "host/mt7_assert.h"
#include "render/camera.h"
#include "render/light.h"
#include "sound/c3dnoise.h"
#include "sound/jukebox.h"
#include "terrain/srfcqual.h"
#include "terrain/terrain.h"
#include "terrain/water.h"
#include "util/memreuse.h"
#include "util/mesh_cache.h"

namespace {

// Three quarters of a turn about z: the models' axis onto the flight.
constexpr double BULLET_BASE_ROLL = 4.7123883;
constexpr double SPLASH_VISIBLE_RADIUS = 3.0;
constexpr double IMPACT_VISIBLE_RADIUS = 2.0;
constexpr float SPLASH_SCALE = 0.05f;
constexpr int TELEPORTED_FRAMES = 3;

// Blasts.
constexpr float BLAST_FRONT_SPEED = 60.0f;
// One over the front speed, so that the blast lives as long as its front needs to cross the
// radius; the two must change together. A radius of 30 gives 0.5 s.
constexpr double BLAST_LIFE_PER_UNIT = 0.016666666666666666;
// Above zero from the start, as PostSimulate asserts a positive age.
constexpr float BLAST_FIRST_AGE = 0.0001f;
constexpr double BLAST_LOWERED_BY = 2.0;
constexpr double BLAST_CENTRE_DISTANCE2 = 0.001;
constexpr double BLAST_PUSH_LENGTH = 0.9999999;
constexpr double BLAST_PUSH_FORCE = 6000.0;
constexpr float BLAST_PUSH_TIME = 0.3f;
constexpr double BLAST_SPENT_RADIUS = 0.1;
constexpr float BLAST_LIGHT_RADIUS = 32.0f;
constexpr int BLAST_HIT_MASK = 14;

bool Particles_On()
{
    return psMT7_ParticleSystem.IsReady();
}

bool In_Space()
{
    return Terrain && Terrain->IsSpaceTerrain();
}

tagpsPE_DATA *Find_Effect(const char *name)
{
    char copy[32];
    snprintf(copy, sizeof copy, "%s", name);
    return psMT7_ParticleSystem._FindParticleEffectData(copy);
}

} // namespace

void Light_Up(Object_Class *object, const char *name, float radius)
{
    if (!Global_Camera)
        return;
    CSpherical_Light *light = new CSpherical_Light(name, object, radius, 0);
    // The camera keeps the reference it is handed; a full camera takes
    // none, and the light goes at once.
    if (Global_Camera->GetTotalLights() < Global_Camera->Max_Lights)
        Global_Camera->Add_Light(light);
    else
        light->Release();
}

namespace {

} // namespace

// Indexed by a surface's dustIndex, 0 or 1. The effect pointers are null until InitBulletParticles
// fills them, and Play_Impact skips a null effect.
tagpsPE_DATA *BulletHitGroundEffect[2];
tagpsPE_DATA *BulletHitGroundUnderWater;
tagpsPE_DATA *BulletHitObject;
tagpsPE_DATA *BulletHitWater;
tagpsPE_DATA *LaserHitGroundEffect[2];
tagpsPE_DATA *LaserHitGroundUnderWater;
tagpsPE_DATA *LaserHitObject;
tagpsPE_DATA *LaserHitWater;
tagpsPE_DATA *FootDustEffect[2];
tagpsPE_DATA *FootRainEffect;
tagpsPE_DATA *FootSnowEffect;
Matrix_3D_Class BULLET_BASE_TRANSFORM(0, 0, BULLET_BASE_ROLL, Vector_3D_Class(0, 0, 0));

void InitBulletParticles()
{
    if (!Particles_On())
        return;
    BulletHitGroundEffect[0] = Find_Effect("SPARK0");
    BulletHitGroundEffect[1] = Find_Effect("SPARK1");
    BulletHitGroundUnderWater = Find_Effect("SPARKU");
    BulletHitObject = Find_Effect("SPARKO");
    BulletHitWater = Find_Effect("WS_BUL");
    LaserHitGroundEffect[0] = Find_Effect("HOT0");
    LaserHitGroundEffect[1] = Find_Effect("HOT1");
    LaserHitGroundUnderWater = Find_Effect("HOTU");
    LaserHitObject = Find_Effect("HOTO");
    LaserHitWater = Find_Effect("WS_LAS");
    FootDustEffect[0] = Find_Effect("FOOT_DUST0");
    FootDustEffect[1] = Find_Effect("FOOT_DUST1");
    FootRainEffect = Find_Effect("FOOT_RAIN");
    FootSnowEffect = Find_Effect("FOOT_SNOW");
    DamageSmokeEffect[0] = Find_Effect("DAMAGEL");
    DamageSmokeEffect[1] = Find_Effect("DAMAGEH");
}

void InitBullet()
{
    InitBulletParticles();
}

void ReleaseBullet() {}

// --- Projectile ----------------------------------------------------------------

CBullet::CBullet(char *mesh_name, Entity_Class *owner_)
    : Hierarchy_Object_Class(mesh_name), velocity(0, 0, 0), origin(0, 0, 0), owner(owner_), skipFirstDraw(true),
      sound(nullptr), soundPlaying(false), hitWater(false), maxDistance2(BULLET_DEFAULT_MAX_DISTANCE2), trailId(0),
      scriptLink(nullptr)
{
    if (mesh_name && Mesh_Cache && Mesh_Cache_Class::Name_Fits(mesh_name)) {
        if (SIX_Mesh_Class *mesh = Mesh_Cache->Use_Item(mesh_name)) {
            if (mesh->Mesh)
                Add_Object(mesh->Mesh);
            mesh->Release();
        }
        Transform = BULLET_BASE_TRANSFORM;
    }
    ApplyLight(false);
}

CBullet::~CBullet()
{
    if (sound)
        sound->Release();
}

// Uses up the caller's reference to the noise and keeps a copy of its own, so shots given the same
// noise do not share one sound object. A null noise changes nothing, and the old sound stays.
void CBullet::SetSound(C3DNoise *noise)
{
    if (!noise)
        return;
    if (sound)
        sound->Release();
    sound = UsedSoundManager ? new (UsedSoundManager) C3DNoise(noise, nullptr) : new C3DNoise(noise, nullptr);
    if (sound->GetRefObj())
        sound->AttachObject(nullptr, false);
    sound->AttachObject(this, false);
    sound->IsPlaying(false);
    noise->Release();
}

void CBullet::InstantDeath()
{
    Ref_Class::InstantDeath();
    if (sound && JukeBox)
        JukeBox->Stop(sound);
}

void CBullet::Simulate(double dt)
{
    const Vector_3D_Class d = Transform.Position() - origin;
    const float s = static_cast<float>(d.Dot_Product(d));
    // The squared distance is rounded to a whole number. With maxDistance2 = 10000 a shot at
    // 100.001 (10000.2) is still in range, and one at 100.003 (10000.6, rounded to 10001) is not.
    const unsigned int rounded = static_cast<unsigned int>(std::lround(s));
    if (rounded > maxDistance2)
        IsOutOfRange(dt);
    if (IsAlive()) {
        Movement.p[0] = velocity.x * dt;
        Movement.p[1] = velocity.y * dt;
        Movement.p[2] = velocity.z * dt;
    }
}

bool CBullet::Off_Map(const Vector_3D_Class &p)
{
    CZone *zone = Terrain ? Terrain->Get_Zone() : nullptr;
    return zone && zone->GetClusterOffset(static_cast<float>(p.x), static_cast<float>(p.z)) >= zone->outsideIndex;
}

void CBullet::PostSimulate(double)
{
    if (!IsAlive())
        return;
    const Vector_3D_Class before = Transform.Position();
    // With Movement on the left the step is taken in the shot's own axes, so a velocity along
    // minus z follows its heading.
    Transform = Movement * Transform;
    const Vector_3D_Class after = Transform.Position();
    const double water = psPARTICLE::WATER_LEVEL;
    // Only a crossing from above to below counts. The strict tests keep the height difference that
    // CollidedWithWater divides by away from zero.
    if (before.y > water && after.y < water && !Global_Lava_Mission && !In_Space())
        CollidedWithWater(before, after, BulletHitWater);
    if (Off_Map(after))
        InstantDeath();
}

bool CBullet::Visible(Vector_3D_Class p, double radius)
{
    Vector_3D_Class out;
    return Global_Camera && Global_Camera->Sphere_Test2(p, radius, out) >= 0;
}

void CBullet::Play_Impact(tagpsPE_DATA *effect, const Vector_3D_Class &p, float scale, unsigned int colour)
{
    if (!effect || !Particles_On())
        return;
    psPlayParticleEffect(effect, p, scale, nullptr, Matrix_3D_Class(), 1, colour);
}

unsigned int CBullet::Surface_Colour(double x, double z)
{
    TSurfaceInfo *surface = Get_Surface_Info(x, z);
    return surface ? surface->dustColorWord : 0;
}

void CBullet::CollidedWithWater(const Vector_3D_Class &a, const Vector_3D_Class &b, tagpsPE_DATA *effect)
{
    hitWater = true;
    const double water = psPARTICLE::WATER_LEVEL;
    // The share of the way from a to b at which the water is met: from height 4 to -1 with the
    // water at 0, t = -4 / -5 = 0.8. The height is then set outright, which clears rounding.
    const double t = (water - a.y) / (b.y - a.y);
    Vector_3D_Class p = a + t * (b - a);
    p.y = water;
    if (Visible(p, SPLASH_VISIBLE_RADIUS))
        Play_Impact(effect, p, SPLASH_SCALE * static_cast<float>(Get_bSphere().radius), psPARTICLE_WHITE);
}

void CBullet::Dispatch_Collision(Object_Class *o)
{
    if (o)
        CollidedWithObject(o);
    else
        CollidedWithTerrain();
}

// The alive test lets the first contact count and drops later ones. The handler runs before
// InstantDeath, so it still works on a live shot.
void CBullet::Collided(Object_Class *o)
{
    if (!IsAlive())
        return;
    Dispatch_Collision(o);
    if (sound && soundPlaying) {
        if (JukeBox)
            JukeBox->Stop(sound);
        soundPlaying = false;
    }
    InstantDeath();
}

void CBullet::CollidedWithObject(Object_Class *o)
{
    Collided_Flag = 1;
    // Transform has not taken this pass's step yet, so the impact is placed at the step's end.
    const Vector_3D_Class p = (Movement * Transform).Position();
    if (Visible(p, IMPACT_VISIBLE_RADIUS) && (!o || !o->IsOrganic()))
        Play_Impact(BulletHitObject, p, 1, psPARTICLE_WHITE);
}

void CBullet::CollidedWithTerrain()
{
    const Vector_3D_Class p = (Movement * Transform).Position();
    if (!Visible(p, IMPACT_VISIBLE_RADIUS))
        return;
    TSurfaceInfo *surface = Get_Surface_Info(p.x, p.z);
    const unsigned int colour = surface ? surface->dustColorWord : 0;
    // The order matters: ground under water gets its own effect whatever its dust, and the
    // dustIndex test keeps the two-entry array in bounds. Other ground falls back to the object
    // spark.
    if (GetWaterLevel() > p.y)
        Play_Impact(BulletHitGroundUnderWater, p, 1, colour);
    else if (surface && surface->dustIndex <= 1)
        Play_Impact(BulletHitGroundEffect[surface->dustIndex], p, 1, colour);
    else
        Play_Impact(BulletHitObject, p, 1, psPARTICLE_WHITE);
}

bool CBullet::CollisionAllowed(Object_Class *o, double &, bool)
{
    return o != static_cast<Object_Class *>(owner);
}

void CBullet::Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera)
{
    if (skipFirstDraw) {
        skipFirstDraw = false;
        return;
    }
    Hierarchy_Object_Class::Submit_Geometry(m, camera);
}

// --- Instant hit ---------------------------------------------------------------

CTeleportedBullet::CTeleportedBullet(char *mesh_name, Entity_Class *owner)
    : CBullet(mesh_name, owner), framesLeft(TELEPORTED_FRAMES), hitPoint(0, 0, 0)
{
    Movement.p[0] = Movement.p[1] = 0;
    Movement.p[2] = -1;
}

void CTeleportedBullet::Simulate(double)
{
    // Compared before the decrement: starting from 3, the calls see 3, 2 and 1, and the third ends
    // it. The base's range test and step are not run, so the Movement set in the constructor
    // stays.
    if (framesLeft-- == 1)
        InstantDeath();
}

// Works from hitPoint, which must be set before the hit is reported. A hit on an organic unit
// plays no object spark but goes on to the water and ground cases.
void CTeleportedBullet::Collided(Object_Class *o)
{
    if (!IsAlive())
        return;
    const Vector_3D_Class h = hitPoint;
    if (!Visible(h, IMPACT_VISIBLE_RADIUS)) {
        InstantDeath();
        return;
    }
    if (o && !o->IsOrganic()) {
        Play_Impact(LaserHitObject, h, 1, psPARTICLE_WHITE);
        Play_Impact(BulletHitObject, h, 1, psPARTICLE_WHITE);
        InstantDeath();
        return;
    }
    if (GetWaterLevel() > h.y && !Global_Lava_Mission) {
        Play_Impact(LaserHitGroundUnderWater, h, 1, psPARTICLE_WHITE);
        CollidedWithWater(origin, h, LaserHitWater);
        InstantDeath();
        return;
    }
    TSurfaceInfo *surface = Get_Surface_Info(h.x, h.z);
    if (surface && surface->dustIndex <= 1) {
        // The beam segment glows on and ends by its frame count.
        Play_Impact(LaserHitGroundEffect[surface->dustIndex], h, 1, surface->dustColorWord);
        return;
    }
    Play_Impact(LaserHitGroundEffect[0], h, 1, psPARTICLE_WHITE);
    InstantDeath();
}

// --- Blast -----------------------------------------------------------------------

CExplosion::CExplosion(char *mesh_name, Entity_Class *owner, char *effect_name, const Vector_3D_Class &centre,
                       float effect_scale, float radius)
    : CBullet(mesh_name, owner)
{
    Set_Up(centre, radius);
    if (effect_name)
        psCreateParticleEffect(effect_name, centre, effect_scale, nullptr, Matrix_3D_Class(), 1,
                               Surface_Colour(centre.x, centre.z));
}

CExplosion::CExplosion(char *mesh_name, Entity_Class *owner, tagpsPE_DATA *effect, const Vector_3D_Class &centre,
                       float effect_scale, float radius)
    : CBullet(mesh_name, owner)
{
    Set_Up(centre, radius);
    if (effect && Particles_On())
        psPlayParticleEffect(effect, centre, effect_scale, nullptr, Matrix_3D_Class(), 1,
                             Surface_Colour(centre.x, centre.z));
}

// A literal nullptr would fit both the name and the effect overload and be ambiguous; this one
// picks the name form without a name, so no effect plays.
CExplosion::CExplosion(char *mesh_name, Entity_Class *owner, std::nullptr_t, const Vector_3D_Class &centre,
                       float effect_scale, float radius)
    : CExplosion(mesh_name, owner, static_cast<char *>(nullptr), centre, effect_scale, radius)
{}

void CExplosion::Set_Up(const Vector_3D_Class &centre, float radius)
{
    victimCount = 0;
    firstFrame = true;
    hasVictims = false;
    age = BLAST_FIRST_AGE;
    source = nullptr;
    for (Victim &v : victims)
        v = Victim{nullptr, Vector_3D_Class(0, 0, 0), 0, 0, false};
    Transform.p[0] = centre.x;
    // Outside space the blast sits two units below the centre, which tilts the pushes upward; the
    // effect still plays at the centre itself.
    Transform.p[1] = In_Space() ? centre.y : centre.y - BLAST_LOWERED_BY;
    Transform.p[2] = centre.z;
    bSphere.radius = radius;
    life = static_cast<float>(radius * BLAST_LIFE_PER_UNIT);
    Light_Up(this, "ExpLgt", BLAST_LIGHT_RADIUS);
}

CExplosion::~CExplosion()
{
    Release_Victims();
    if (source)
        source->Release();
}

// Zeroing the count makes a second call do nothing, which matters when the destructor follows
// InstantDeath.
void CExplosion::Release_Victims()
{
    for (int i = 0; i < victimCount; ++i) {
        if (victims[i].object)
            victims[i].object->Release();
        victims[i] = Victim{nullptr, Vector_3D_Class(0, 0, 0), 0, 0, false};
    }
    victimCount = 0;
}

void CExplosion::InstantDeath()
{
    Release_Victims();
    // Goes past CBullet's version, so a sound is not stopped here.
    Ref_Class::InstantDeath();
}

// Records a victim instead of ending the blast. Terrain, a unit already listed and units beyond
// MAX_VICTIMS are ignored, so a unit is damaged once however often it is reported.
void CExplosion::Collided(Object_Class *o)
{
    if (!o || victimCount >= MAX_VICTIMS)
        return;
    for (int i = 0; i < victimCount; ++i)
        if (victims[i].object == o)
            return;
    const Vector_3D_Class d = o->Transform.Position() - Transform.Position();
    const double s = d.Dot_Product(d);
    Victim &v = victims[victimCount];
    v = Victim{o, Vector_3D_Class(0, 0, 0), 0, 0, false};
    // A unit almost at the centre gives no usable direction: it gets no push and no delay.
    if (s > BLAST_CENTRE_DISTANCE2) {
        const double distance = std::sqrt(s);
        Vector_3D_Class n = (1.0 / distance) * d;
        // Adding one to a unit vector lifts the push: a unit level with the blast goes from (1, 0,
        // 0) to (1, 1, 0), 45 degrees upward. For a unit straight below, the sum can be zero,
        // hence the length test.
        if (!In_Space())
            n.y += 1;
        const double length = std::sqrt(n.Dot_Product(n));
        if (length > 0)
            n = (BLAST_PUSH_LENGTH / length) * n;
        v.push = BLAST_PUSH_FORCE * n;
        // The front lives as long as it takes to cross the radius. A unit
        // whose sphere reaches into the blast may stand with its origin
        // beyond that: it is struck as the front reaches the edge, else it
        // would be counted a victim and never hit.
        v.delay = static_cast<float>(std::min(distance, bSphere.radius) / BLAST_FRONT_SPEED);
    }
    // Held until Release_Victims, as the unit may die before the front arrives.
    o->Add_Ref();
    ++victimCount;
    hasVictims = true;
}

// Shrinks the sphere after the pass that found victims. While there are none it keeps its full
// size, and a later pass can still add some.
void CExplosion::Simulate(double)
{
    // Only the first collision pass collects victims.
    if (hasVictims && !firstFrame)
        bSphere.radius = BLAST_SPENT_RADIUS;
}

void CExplosion::GetOrientation(DAMAGE_TYPE &word, const Matrix_3D_Class &target)
{
    ::GetOrientation(word, Transform.Row(2), target);
}

void CExplosion::PostSimulate(double dt)
{
    if (!IsAlive())
        return;
    if (firstFrame) {
        firstFrame = false;
        return;
    }
    MT7_ASSERT_MSG(age > 0.0, "explosion", "m_age > 0.0");
    // A death here empties the victim list, so the loop below has nothing to strike.
    if (Off_Map(Transform.Position()))
        InstantDeath();
    for (int i = 0; i < victimCount; ++i) {
        Victim &v = victims[i];
        v.delay -= static_cast<float>(dt);
        if (v.delay < 0) {
            if (v.object->IsAlive() && !v.damaged) {
                // The blast deals twice the amount held in its hit points word: 40 becomes 80.
                DAMAGE_TYPE word = Damage_Set_Amount(GetHitPoints(), 2 * Damage_Amount(GetHitPoints()));
                GetOrientation(word, v.object->Transform);
                v.object->TakeHit(word, BLAST_HIT_MASK, true, this);
                v.damaged = true;
            }
            // The victim's age counts from when it was gathered, not from the strike. With short
            // passes, a unit 12 units off is struck after about 0.2 s and pushed for the 0.1 s
            // left; one 30 units off, struck at 0.5 s, takes damage but no push.
            if (v.age < BLAST_PUSH_TIME) {
                Vector_3D_Class force = v.push;
                // The last push is scaled to the time left: at age 0.25 with dt = 0.1 it applies
                // half the force, so a long pass does not push for longer than the limit.
                if (v.age + dt > BLAST_PUSH_TIME)
                    force = ((BLAST_PUSH_TIME - v.age) / dt) * force;
                v.object->ApplyImpactForce(force);
            }
        }
        v.age += static_cast<float>(dt);
    }
    // Tested after the loop, so a unit at the blast's edge is still struck in the pass that ends
    // it.
    if (life < age) {
        InstantDeath();
        return;
    }
    age += static_cast<float>(dt);
}
