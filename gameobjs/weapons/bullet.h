// Projectiles: CBullet, whatever a weapon puts into the world that can hit
// (slugs, missiles, grenades, blasts, beam segments); its damage word is
// the part's own. It flies straight at its velocity (in its own frame),
// ends past its range or off the map, and on a hit shows the impact effect
// of what it struck. CTeleportedBullet is a beam's instant hit; CExplosion
// a blast that damages and pushes what its sphere touches as its front
// reaches it.
// Ownership: the creator builds a projectile in a reuse pool, registers it
// with the terrain's projectile list (and the display list when it is
// drawn), each list holding one reference, and drops its own; it ends when
// both lists have let it go. The owner is a plain pointer, never hit by
// its projectile. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "models/hierobj.h"

class C3DNoise;
class Entity_Class;
struct tagpsPE_DATA;

// The shared impact effects; set up with the scene's particles.
void InitBullet();
void ReleaseBullet();
void InitBulletParticles();
// The missiles' shared resources (missile.h); when the scene loads.
void InitMissile();
void ReleaseMissile();

extern tagpsPE_DATA *BulletHitGroundEffect[2];
extern tagpsPE_DATA *BulletHitGroundUnderWater;
extern tagpsPE_DATA *BulletHitObject;
extern tagpsPE_DATA *BulletHitWater;
extern tagpsPE_DATA *LaserHitGroundEffect[2];
extern tagpsPE_DATA *LaserHitGroundUnderWater;
extern tagpsPE_DATA *LaserHitObject;
extern tagpsPE_DATA *LaserHitWater;
extern tagpsPE_DATA *FootDustEffect[2];
extern tagpsPE_DATA *FootRainEffect;
extern tagpsPE_DATA *FootSnowEffect;
// DamageSmokeEffect (effects.h) is looked up here too.
// A light of `radius` that follows `object` until it ends, handed to the
// scene camera.
void Light_Up(Object_Class *object, const char *name, float radius);
// A projectile's model points along its flight (-z) through this turn.
extern Matrix_3D_Class BULLET_BASE_TRANSFORM;

// The default range, squared: 500 units.
constexpr unsigned int BULLET_DEFAULT_MAX_DISTANCE2 = 250000;

class CBullet : public Hierarchy_Object_Class {
public:
    // `mesh_name` may be null (an invisible projectile).
    CBullet(char *mesh_name, Entity_Class *owner);
    ~CBullet() override;

    void InstantDeath() override;
    void Simulate(double dt) override;
    void PostSimulate(double dt) override;
    // Draws nothing on the first call: a round is never seen at the muzzle.
    void Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera) override;
    using Hierarchy_Object_Class::Submit_Geometry;
    // The impact: null is the ground.
    void Collided(Object_Class *o) override;
    // False for the unit that fired it.
    bool CollisionAllowed(Object_Class *o, double &t, bool) override;

    virtual void SetVelocity(Vector_3D_Class &v) { velocity = v; }
    virtual void SetMaxDistance(unsigned int d2) { maxDistance2 = d2; }
    virtual void SetVelocity(float x, float y, float z) { velocity = Vector_3D_Class(x, y, z); }
    virtual void CollidedWithObject(Object_Class *o);
    virtual void CollidedWithTerrain();
    virtual void AutoDestruction() { InstantDeath(); }
    virtual void IsOutOfRange(double) { InstantDeath(); }

    const Vector_3D_Class &GetVelocity() const { return velocity; }
    void SetOrigin(Vector_3D_Class o) { origin = o; }
    const Vector_3D_Class &GetOrigin() const { return origin; }
    unsigned int GetMaxDistance() const { return maxDistance2; }
    Entity_Class *GetDontHitMe() { return owner; }
    void SetParticleTrailID(int id) { trailId = id; }
    int GetParticleTrailID() const { return trailId; }
    // The projectile keeps no script.
    void AssignScript(char *) {}
    // Takes the caller's added reference to `noise` and travels with a
    // copy of it.
    void SetSound(C3DNoise *noise);
    C3DNoise *GetSound() { return sound; }
    bool HitWater() const { return hitWater; }
    // The splash where a flight from `a` to `b` crosses the water surface.
    void CollidedWithWater(const Vector_3D_Class &a, const Vector_3D_Class &b, tagpsPE_DATA *effect);

    // Back to a fresh round for reuse.
    void Reset() {}

    Vector_3D_Class velocity;
    Vector_3D_Class origin;
    Entity_Class *owner;

protected:
    // The object's or the ground's handling of a hit.
    void Dispatch_Collision(Object_Class *o);
    // Whether the point is off the map (beyond the zone's last cluster).
    static bool Off_Map(const Vector_3D_Class &p);
    // Plays `effect` at `p` with the usual arguments, when particles run.
    static void Play_Impact(tagpsPE_DATA *effect, const Vector_3D_Class &p, float scale, unsigned int colour);
    static bool Visible(Vector_3D_Class p, double radius);
    static unsigned int Surface_Colour(double x, double z);

    bool skipFirstDraw;
    C3DNoise *sound;
    bool soundPlaying;
    bool hitWater;
    unsigned int maxDistance2;
    int trailId;
    void *scriptLink;
};

// A beam's instant hit: crosses the whole beam at once and lives three
// simulate passes.
class CTeleportedBullet : public CBullet {
public:
    CTeleportedBullet(char *mesh_name, Entity_Class *owner);
    void Simulate(double dt) override;
    void Collided(Object_Class *o) override;

    void SetHitPoint(const Vector_3D_Class &p) { hitPoint = p; }
    int GetFramesLeft() const { return framesLeft; }

private:
    int framesLeft;
    Vector_3D_Class hitPoint;
};

// A beam weapon's beam, drawn with its own vibration.
class CLaserWeapon : public CBullet {
public:
    using CBullet::CBullet;
};

// A blast: an invisible projectile whose sphere is its radius. Every object
// the sphere touches in its first collision pass is a victim (at most 16);
// a front expands at 60 units per second, and a victim it reaches takes
// twice the blast's amount and is pushed away during the first 0.3 s of
// its record. The blast ends once the front has crossed its radius.
class CExplosion : public CBullet {
public:
    enum { MAX_VICTIMS = 16 };
    CExplosion(char *mesh_name, Entity_Class *owner, char *effect_name, const Vector_3D_Class &centre,
               float effect_scale, float radius);
    CExplosion(char *mesh_name, Entity_Class *owner, tagpsPE_DATA *effect, const Vector_3D_Class &centre,
               float effect_scale, float radius);
    // No effect at all.
    CExplosion(char *mesh_name, Entity_Class *owner, std::nullptr_t, const Vector_3D_Class &centre,
               float effect_scale, float radius);
    ~CExplosion() override;

    void InstantDeath() override;
    void Simulate(double dt) override;
    void PostSimulate(double dt) override;
    void Collided(Object_Class *o) override;
    // Every object may be reached.
    bool CollisionAllowed(Object_Class *, double &, bool) override { return true; }

    // The side bits of `word` for a victim with transform `target`.
    void GetOrientation(DAMAGE_TYPE &word, const Matrix_3D_Class &target);
    bool CollisionOK(Object_Class *o) { return o != nullptr; }
    void SetSource(CBullet *) {}

    int GetVictimCount() const { return victimCount; }
    float GetAge() const { return age; }
    float GetLife() const { return life; }

    struct Victim {
        Object_Class *object;   // one reference
        Vector_3D_Class push;
        float delay;
        float age;
        bool damaged;
    };
    const Victim &GetVictim(int i) const { return victims[i]; }

private:
    void Set_Up(const Vector_3D_Class &centre, float radius);
    void Release_Victims();

    int victimCount;
    bool firstFrame;
    bool hasVictims;
    float age;
    float life;
    CBullet *source;
    Victim victims[MAX_VICTIMS];
};
