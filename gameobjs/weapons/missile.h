// Missiles: CMissile starts almost at rest, accelerates along its -z axis
// to its launcher's cruise speed, trails smoke and ends in a blast whose
// effect its trail code chooses; past its range it falls under gravity
// with drag (in space it blows up). CGuidedMissile flies at 50 units per
// second and steers toward its target while its launcher's radar is not
// jammed. Also the trail and blast effect tables that launchers, grenades
// and strikes share, and the shared flare material and blast sound.
// Ownership as for every projectile (bullet.h); the missile holds one
// reference to the blast sound, its flare and (guided) its target. Main
// thread only.
#pragma once

#include <cstdint>

#include "gameobjs/weapons/bullet.h"

class C3DNoise;
class CExplosion;
class FACE_MATERIAL;
struct FLARE;

// A trail code is two decimal digits: tens the row of TrailTable (0 to 7),
// units the size (0 small, 1 medium, 2 large).
enum { MISSILE_TRAIL_ROWS = 8, MISSILE_TRAIL_SIZES = 3, MISSILE_TRAIL_STYLES = 6, MISSILE_EXPLODE_STYLES = 5 };

struct TRAIL_TABLE_ENTRY {
    uint32_t colour;   // 0x00RRGGBB
    uint8_t trailStyle;
    uint8_t blastStyle;
    uint8_t spare[2];
};
static_assert(sizeof(TRAIL_TABLE_ENTRY) == 8, "a trail table row is 8 bytes");

struct structTRAIL_STYLE_DATA {
    structTRAIL_STYLE_DATA() = default;
    // Each name looked up among the loaded effects; null for none.
    structTRAIL_STYLE_DATA(const char *small, const char *medium, const char *large);
    tagpsPE_DATA *size[MISSILE_TRAIL_SIZES] = {nullptr, nullptr, nullptr};
};

struct structEXPLODE_STYLE_DATA {
    structEXPLODE_STYLE_DATA() = default;
    structEXPLODE_STYLE_DATA(const char *ground, const char *object);
    tagpsPE_DATA *ground = nullptr;
    tagpsPE_DATA *object = nullptr;
};

extern const TRAIL_TABLE_ENTRY TrailTable[MISSILE_TRAIL_ROWS];
extern structTRAIL_STYLE_DATA TrailStyle[MISSILE_TRAIL_STYLES];
extern structEXPLODE_STYLE_DATA ExplodeStyle[MISSILE_EXPLODE_STYLES];
extern FACE_MATERIAL *FlareMaterial;
extern C3DNoise *ExplodingMissileSound;
extern C3DNoise *FireCrackleSound;
extern bool bExplodingMissileSound;

// Whether the code names a row and a size of the table.
bool Trail_Code_Valid(unsigned int code);
// The trail effect of a valid code and its row's colour; null for an
// invalid code (colour 0).
tagpsPE_DATA *GetTrailEffect(unsigned int code, unsigned int &colour);
// The blast style record of a code (record 0 for an invalid one); `size`
// gets the code's units digit.
structEXPLODE_STYLE_DATA *Explode_Style_Of(unsigned int code, unsigned char &size);

// Gives a new blast its damage word, registers it with the terrain's
// projectiles, plays `sound` (if any) where it stands and drops the
// caller's reference.
void Set_Off_Blast(CExplosion *blast, DAMAGE_TYPE word, C3DNoise *sound);

void InitMissileParticles();
void InitExplodingMissileSound();
// The swarm missiles' curves; built with their family.
void InitBezierMissile();
void ReleaseBezierMissile();

class CMissile;

// The target's lock warning, shared by the guided missile and the guided
// mortar shell. The unit's own frame step lowers its warning each frame;
// a projectile locked on it raises it again in each step it flies so
// (Hold; projectiles step after the units). One that lets go (lock lost,
// burst, fallen, gone off the map) lowers it at once unless another still
// holds it, or an enemy player's lock does: the warning goes with the last
// of them and does not blink while another still flies.
void Missile_Hold_Lock(const CMissile *holder, Hierarchy_Object_Class *target);
void Missile_Let_Go_Lock(const CMissile *holder);
// Steering toward a target: the direction to the target's centre piece in
// the projectile's frame; the movement that turns toward it (small
// components raised to the deadband) while moving by velocity x dt.
Vector_3D_Class Missile_Line_Of_Sight(const Matrix_3D_Class &transform, Hierarchy_Object_Class *target);
Matrix_3D_Class Missile_Turn(Vector_3D_Class l, double turnRate, const Vector_3D_Class &velocity, double dt);

class CMissile : public CBullet {
public:
    // Flies at 0.005 units per second until its cruise velocity is set;
    // the flare is the launcher's business.
    CMissile(char *mesh_name, FLARE *flare, float blast_radius, Entity_Class *owner);
    ~CMissile() override;

    void Simulate(double dt) override;
    void Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera) override;
    using CBullet::Submit_Geometry;
    bool Submit_Display_Geometry(Matrix_3D_Class &m, Camera_Class &camera) override;
    // The cruise velocity (and the missile's light).
    void SetVelocity(Vector_3D_Class &v) override;
    void SetVelocity(float x, float y, float z) override;
    void CollidedWithObject(Object_Class *o) override;
    void CollidedWithTerrain() override;
    void AutoDestruction() override;
    void IsOutOfRange(double dt) override;
    void InstantDeath() override;
    virtual void SetExplosion(unsigned int code) { trailCode = code; }

    structEXPLODE_STYLE_DATA *GetParticleExplosion(unsigned char &size);
    // Gives the blast the missile's word, registers it, plays the blast
    // sound there and drops the local reference.
    void ProcessExplosion(CExplosion *blast);

    // The launcher's flare (a counted reference; null drops it).
    void SetFlare(FLARE *flare);

    const Vector_3D_Class &GetCruiseVelocity() const { return cruise; }
    bool IsFalling() const { return falling; }
    float GetAcceleration() const { return acceleration; }
    unsigned int GetTrailCode() const { return trailCode; }

protected:
    // The blast of a hit: `onObject` picks the effect, `withOwner` whether
    // the blast is the owner's.
    void Blow_Up(bool onObject, bool withOwner);
    // Past the range: the trail stops, and the missile falls under gravity
    // and drag (in space it blows up). Its lock is the caller's business.
    void Fall_Past_Range(double dt);
    // Moves a missile without a model, struck by its box, to where its
    // step passes closest to what it struck.
    void Burst_Beside(Object_Class &o);

    Vector_3D_Class cruise;
    C3DNoise *blastSound;
    float blastRadius;
    bool falling;
    float acceleration;
    uint32_t trailCode;
    FLARE *flare;
};

class CGuidedMissile : public CMissile {
public:
    CGuidedMissile(char *mesh_name, FLARE *flare, float blast_radius, Entity_Class *owner,
                   Hierarchy_Object_Class *target, double turn_rate);
    ~CGuidedMissile() override;
    CGuidedMissile(const CGuidedMissile &) = delete;
    CGuidedMissile &operator=(const CGuidedMissile &) = delete;

    void Simulate(double dt) override;
    void CollidedWithObject(Object_Class *o) override;
    void CollidedWithTerrain() override;
    void AutoDestruction() override;

    bool IsAhead() const { return ahead; }

private:
    Hierarchy_Object_Class *target;
    bool ahead;
    double turnRate;
};
