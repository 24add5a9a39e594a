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
    const Vector_3D_Class &GetHitPoint() const { return hitPoint; }
    int GetFramesLeft() const { return framesLeft; }

private:
    int framesLeft;
    Vector_3D_Class hitPoint;
};

// Laser beams: the segment objects a beam weapon keeps alive while it
// fires, letting the terrain's projectile collision find what the beam
// touches. CLaser probes 300 units ahead along its own -z axis each frame;
// CLaserWeapon, the laser cannons' beam, probes along the vector its cannon
// sets, clamped to at most 300 units. Both draw themselves as camera-facing
// quads described by a LASERPARAM record, which the beam weapon owns and
// the segment only points at (laser.cpp).
class CVibration;
class FACE_MATERIAL;

// How a beam looks: half width, material, the eight texture coordinates
// (u, v of four corners) and a colour read as a little-endian vertex
// colour whose fourth byte is the alpha.
struct LASERPARAM {
    float width;
    FACE_MATERIAL *material;
    const float *uv;
    uint8_t colour[4];
};

// The probe's reach: a beam touches nothing beyond it.
constexpr double LASER_PROBE_LENGTH = 300.0;
// The render flags of a beam with its own material, and without.
constexpr unsigned int LASER_RENDER_FLAGS = 1045;
constexpr unsigned int LASER_PLAIN_RENDER_FLAGS = 20;
constexpr uint32_t LASER_PLAIN_COLOUR = 0x400000FF;
constexpr float LASER_PLAIN_WIDTH = 0.1f;

// The colour word of a LASERPARAM with its alpha byte replaced.
uint32_t Laser_Colour(const uint8_t colour[4], uint8_t alpha);
// A beam width that covers at least `minPixels` on the screen at
// `distance` (the camera's projection scale given): the width itself when
// it already does.
float CalcLaserScreenSpace(float projectionScale, float distance, float width, float minPixels);
float CalcLaserScreenSpace(Camera_Class &camera, float distance, float width, float minPixels);

class CLaser : public CBullet {
public:
    CLaser(char *mesh_name, Entity_Class *owner, LASERPARAM *parameters);
    ~CLaser() override;
    void Simulate(double dt) override;
    // A segment does not move by its movement.
    void PostSimulate(double) override {}
    // A hit ends the segment, marks it stopped and remembers the object.
    void Collided(Object_Class *o) override;
    bool Submit_Display_Geometry(Matrix_3D_Class &m, Camera_Class &camera) override;

    // Identity movement, not stopped, nothing struck; the segment stays
    // dead until its weapon revives it.
    virtual void Reset();
    virtual bool IsFackingDeath() { return stopped; }
    virtual void SetFakeDeath() { stopped = true; }
    virtual void ResetDeath() { stopped = false; }

    bool IsOn() const { return on; }
    void On() { on = true; }
    void Off() { on = false; }
    Object_Class *GetLastCollided() { return lastCollided; }
    LASERPARAM *GetParameters() { return parameters; }
    // Quads the probe is drawn with: one per whole unit of its length.
    int Quad_Count() const;

protected:
    bool stopped;
    LASERPARAM *parameters;
    bool on;
    Object_Class *lastCollided;
};

class CLaserWeapon : public CLaser {
public:
    CLaserWeapon(char *mesh_name, Entity_Class *owner, LASERPARAM *parameters, CVibration *vibration);
    ~CLaserWeapon() override;
    // The probe is the velocity, its z clamped into -300 ... 0.
    void Simulate(double dt) override;
    void PostSimulate(double dt) override;
    void Collided(Object_Class *o) override;
    bool Submit_Display_Geometry(Matrix_3D_Class &m, Camera_Class &camera) override;
    void Reset() override;
    double GetSpin() const { return spin; }

private:
    CVibration *vibration;
    double spin;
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
