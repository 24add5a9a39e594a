// CWeapon: a weapon mounted on a unit: a part hung below a hard point of its
// owner's part tree, built from a weapon definition, with its ammunition,
// round and burst timing, ranges, the damage word of its rounds (the part's
// own damage word) and its target. The families derive from it and decide
// how a round leaves. Units own their weapons (one reference each) and the
// world lists them. Main thread only.
// Bodies filled by the weapons subsystem; until then no definition is read and no round ever leaves.
#pragma once

#include <cstdint>

#include "models/hierobj.h"

class C3DNoise;
class Camera_Class;
class Entity_Class;
class Network_Object_Class;
struct SPINNING;

// Weapon kinds.
enum {
    WEAPON_KIND_RANGED = 0,
    WEAPON_KIND_TWO_HANDED = 1,
    WEAPON_KIND_MELEE = 2,
    WEAPON_KIND_GRENADE = 3,
    WEAPON_KIND_BARE_HANDS = 6,
    WEAPON_KIND_REMOTE_GRENADE = 7,
    WEAPON_KIND_HAYWIRE_GRENADE = 0x84,
};

// One entry of a muzzle flash's texture table.
struct MuzzleUV {
    float uv[8];
};
static_assert(sizeof(MuzzleUV) == 32, "a muzzle entry is 32 bytes");

class CWeapon : public Hierarchy_Object_Class {
public:
    // From a binary definition record, or the named file when `buffer` is
    // null.
    CWeapon(char *name, Entity_Class *owner, char *buffer, bool);
    ~CWeapon() override;

    // Reads a binary definition record; false when it cannot.
    bool Load(char *buffer);
    void Select() { selected = 1; }
    void UnSelect() { selected = 0; }
    // Pull (true) or release the trigger.
    void Trigger(bool on) { triggered = on ? 1 : 0; }
    bool IsTriggered() const { return triggered != 0; }
    void SetBurstAmount(int n) { burstAmount = n; }
    int GetBurstAmount() const { return burstAmount; }
    int GetAmmoLeft() const { return ammo; }
    // The weapon's name as shown to the player.
    const char *GetDisplayName() { return nullptr; }
    // The usage weight the AI's weapon choice reads.
    void AddLRU(float) {}
    float GetLRU() { return 0; }
    // Seconds a dropped weapon lies in the world.
    void SetLifeTime(double seconds) { lifetime = seconds; }
    // Whether the firing sound is marked on.
    bool IsSoundPlaying() const { return firingSoundPlaying != 0; }
    void UpdateTrackingTime(float t) { trackingTime = t; }
    // A counted reference to the target; null clears it.
    void SetActiveTarget(Network_Object_Class *target);
    // A point, or the position row of a frame, to aim at.
    void SetActiveTarget(Vector_3D_Class) {}
    void SetActiveTarget(Matrix_3D_Class &) {}
    Network_Object_Class *GetActiveTarget() { return activeTarget; }
    // False while damaged or held; true once the time since the last round
    // reaches the time between rounds, else counts dt toward it.
    bool IsRoundAvailable(double dt);
    // Whether the weapon's line of fire passes within `radius` of `point`
    // (false beyond the maximum range).
    bool CheckTargetingError(double radius, Vector_3D_Class &point);
    // The muzzle's world transform, its third row along the barrel.
    Matrix_3D_Class GetFiringMatrix();
    void Set_Constraints(float pitchMin, float pitchMax, float yawMin, float yawMax);
    bool IsDamaged() const { return damaged != 0; }
    void Repair() { damaged = 0; }
    // Burst amount to 0, ammunition + n up to the maximum.
    void AddAmmo(int n);
    int GetAutoBurst() const { return autoBurst; }
    float GetMaxRange() const { return maxRange; }
    // The rounds' speed value: negative along the barrel (the AI leads a
    // target by its negation); 0 for a weapon that hits at once.
    float GetSpeed() const { return speed; }
    // How far from a round's point of impact its blast still hits.
    float GetCollateralRadius() const { return collateralRadius; }
    // Draws the beam of a beam weapon queued this frame.
    virtual void DisplayBeam(Camera_Class &) {}

    Entity_Class *owner;
    int32_t ownerObjectId;   // the owning unit's object id
    uint16_t serial;
    int weaponType;   // token 179 to 195 or 330
    int definitionNumber;
    int hardPoint;   // hard-point token
    int32_t ammo, maxAmmo;
    unsigned char damaged;
    int kind;
    Vector_3D_Class targetPoint;
    unsigned char selected;
    unsigned char triggered;
    double lifetime;   // seconds in the world
    Hierarchy_Object_Class *mountPart;
    int32_t burstAmount;
    int autoBurst;   // rounds per automatic burst
    int roundsInBurst;
    float timeBetweenRounds;
    float trackingTime;
    float maxRange, minRange, rangeMargin;
    unsigned char firingSoundPlaying;
    C3DNoise *firingSound;
    C3DNoise *sounds[3];
    MuzzleUV *muzzle;
    uint16_t slugSetting;   // the slug throwers' setting and three values
    float slugValues[3];
    float speed;
    float collateralRadius;

protected:
    bool hold;   // the weapon's own hold
    double sinceLastRound;
    Network_Object_Class *activeTarget;
};

// The weapon families; each is built like the base.
#define MT7_WEAPON_FAMILY(NAME)                                                                                        \
    class NAME : public CWeapon {                                                                                      \
    public:                                                                                                            \
        NAME(char *name, Entity_Class *owner, char *buffer, bool b) : CWeapon(name, owner, buffer, b) {}               \
    };
MT7_WEAPON_FAMILY(CLaserCanon)
MT7_WEAPON_FAMILY(CSniperLaserCanon)
MT7_WEAPON_FAMILY(CHeavyLaserCanon)
MT7_WEAPON_FAMILY(CGuidedMissileLauncher)
MT7_WEAPON_FAMILY(CGatlingLaser)
MT7_WEAPON_FAMILY(CRailGun)
MT7_WEAPON_FAMILY(CHand2Hand)
MT7_WEAPON_FAMILY(CStormBringer)
MT7_WEAPON_FAMILY(CBattleAxe)
MT7_WEAPON_FAMILY(CParticleAccelerator)
MT7_WEAPON_FAMILY(CHeavyMachineGun)
MT7_WEAPON_FAMILY(CSlugThrower)
#undef MT7_WEAPON_FAMILY

class CMissileLauncher : public CWeapon {
public:
    CMissileLauncher(char *name, Entity_Class *owner, char *buffer, bool mortar)
        : CWeapon(name, owner, buffer, false), mortar(mortar)
    {}
    bool mortar;
};

class CMortarLauncher : public CWeapon {
public:
    CMortarLauncher(char *name, Entity_Class *owner, char *buffer, bool b, double range)
        : CWeapon(name, owner, buffer, b), range(range)
    {}
    double range;
};

class CGuidedMortarLauncher : public CMortarLauncher {
public:
    CGuidedMortarLauncher(char *name, Entity_Class *owner, char *buffer, bool b, double range)
        : CMortarLauncher(name, owner, buffer, b, range)
    {}
};

// The heavy machine gun's barrel.
class CSpinningBarrel : public Hierarchy_Object_Class {
public:
    CSpinningBarrel(char *name, SPINNING *) : Hierarchy_Object_Class(name) {}
};
