// CWeapon: a weapon mounted on a unit: a part hung below a hard point of its
// owner's part tree, built from a weapon definition (a text file or a
// tokenised record), with its ammunition, round and burst timing, ranges,
// the damage word of its rounds (the part's own damage word), its firing
// node wrapped in an aiming joint, its sounds, its muzzle flash record and
// its target. The families derive from it and decide how a round leaves.
// Ownership: units own their weapons (one reference each) and the world
// lists them; the weapon holds one reference on each sound, on its muzzle
// material, on its joint and on its target; the owner is a plain pointer.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "gameobjs/weapons/muzzle_flash.h"
#include "models/hierobj.h"

class C3DNoise;
class Camera_Class;
class CBullet;
class CTerrain;
class Entity_Class;
class Network_Object_Class;
class Universal_Joint_Class;
struct SPINNING;

// Weapon kinds (the weapon type field).
enum {
    WEAPON_KIND_RANGED = 0,
    WEAPON_KIND_TWO_HANDED = 1,
    WEAPON_KIND_MELEE = 2,
    WEAPON_KIND_GRENADE = 3,
    WEAPON_KIND_BARE_HANDS = 6,
    WEAPON_KIND_REMOTE_GRENADE = 7,
    WEAPON_KIND_HAYWIRE_GRENADE = 0x84,
};

// Limits of a weapon definition, shared by both forms.
enum {
    WEAPON_NODE_NAME_SIZE = 32,    // firing node and bullet geometry: 31 characters
    WEAPON_FILE_NAME_SIZE = 128,   // sounds and models: 127 characters
    WEAPON_DISPLAY_NAME_SIZE = 8,  // the short name: 7 characters
    WEAPON_MAX_ALG = 4,
    WEAPON_RETICLE_KINDS = 7,
    WEAPON_FLASH_EFFECTS = 10,
};

// Tokenised weapon records lie inside buffers whose ends only their readers
// know (the weapon master list, a binary world's weapon table). The owner
// of such a buffer announces it here while it lives, so that a record
// handed over as a bare pointer is read only up to its buffer's end.
void Weapon_Records_Add(const char *begin, size_t size);
// Forgets every announced buffer that lies within [begin, begin + size).
void Weapon_Records_Remove(const char *begin, size_t size);
// Bytes from `record` to the end of the announced buffer that holds it; 0
// when no announced buffer holds it.
size_t Weapon_Record_Room(const char *record);

class CWeapon : public Hierarchy_Object_Class {
public:
    // From a tokenised definition record, or the text file `name` when
    // `buffer` is null. `flag` is kept (mortar launchers pass true).
    CWeapon(char *name, Entity_Class *owner, char *buffer, bool flag);
    // The bare part of the fists: no definition read.
    explicit CWeapon(char *name);
    ~CWeapon() override;

    // Every default of a fresh weapon and its muzzle material.
    void Initialize();

    // The text definition named by the weapon's name: true after mounting,
    // false when the file cannot be opened or the definition is in error.
    int Load() override;
    // A tokenised definition at `buffer` inside an announced buffer.
    virtual bool Load(char *buffer);
    // The same over an explicit span: every read stays within it.
    bool Load_Record(const char *buffer, size_t size);
    // False after a Load that met a definition error (a file that does not
    // open is none: the weapon keeps its defaults).
    bool IsDefinitionValid() const { return definitionValid; }

    void Simulate(double dt) override;
    bool Submit_Display_Geometry(Matrix_3D_Class &m, Camera_Class &camera) override;
    void GetParticlesParentMatrix(Matrix_3D_Class &out) override;

    // The per-family virtual operations, in slot order.
    virtual void CreateParticleFlash(Matrix_3D_Class &) {}
    virtual void CreateParticleTrail(CBullet *) {}
    virtual void UpdateTrackingTime(float t) { trackingTime = t; }
    virtual void Aim(Vector_3D_Class &) {}
    virtual void Aim(Entity_Class *) {}
    // Seconds needed to fire `rounds` rounds.
    virtual float FiringTime(int rounds);
    virtual void SetBurstAmount(int n) { burstAmount = n; }
    // False while damaged or held; true once the time since the last round
    // reaches the time between rounds, else counts dt toward it.
    virtual bool IsRoundAvailable(double dt);
    // Pull (true) or release the trigger.
    virtual void Trigger(bool on);
    virtual bool IsTriggered() { return triggered != 0; }
    virtual void Select();
    virtual void UnSelect();
    // A counted reference to the target (the caller's passes to the
    // weapon); null clears it. Another target resets the tracking time.
    virtual void SetActiveTarget(Network_Object_Class *target);
    // A point, or the position row of a frame, to aim at.
    virtual void SetActiveTarget(Vector_3D_Class point);
    virtual void SetActiveTarget(Matrix_3D_Class &m);
    virtual void SetTargetingError(Vector_3D_Class &) {}
    // Whether the weapon's line of fire passes within `radius` of `point`
    // (false beyond the maximum range).
    virtual bool CheckTargetingError(double radius, Vector_3D_Class &point);
    virtual void PostSimulate(double, Matrix_3D_Class &, CBullet *) {}
    virtual void UpdateWeaponControls(Camera_Class &, CTerrain &, double) {}
    virtual void SetSweep(bool on) { sweep = on; }
    // Draws the beam of a beam weapon queued this frame.
    virtual void DisplayBeam(Camera_Class &) {}
    using Hierarchy_Object_Class::PostSimulate;

    // Aiming.
    Network_Object_Class *GetActiveTarget() { return activeTarget; }
    Vector_3D_Class GetTargetVector() const { return targetPoint; }
    bool IsWeaponSelected() const { return selected != 0; }
    void Set_Constraints(float pitchMin, float pitchMax, float yawMin, float yawMax);
    Universal_Joint_Class *GetJoint() { return joint; }
    // The muzzle's world transform, its third row along the barrel.
    Matrix_3D_Class GetFiringMatrix();

    // Ownership and sounds.
    void SetOwner(Entity_Class *owner);
    void DropWeapon();
    Entity_Class *GetOwner() { return owner; }
    void ShutTheFuckUp();
    bool IsSoundPlaying() const { return firingSoundPlaying != 0; }
    C3DNoise *GetFiringSound() { return firingSound; }
    C3DNoise *GetBulletSound() { return bulletSound; }
    C3DNoise *GetEmptySound() { return emptySound; }
    C3DNoise *GetDamagedSound() { return damagedSound; }
    void SetScriptName(const char *name);
    const char *GetScriptName() const { return scriptName; }

    // Accessors.
    int GetBulletCount() const { return shots; }
    void ResetBulletCount() { shots = 0; }
    void IncrementShotsStat();
    void ResetFastTransform() { firingMatrixValid = false; }
    uint16_t &GetTargetFlags() { return targetFlags; }
    void AddLRU(float v) { lru += v; }
    float GetLRU() const { return lru; }
    float GetMinRange() const { return minRange; }
    float GetMaxRange() const { return maxRange; }
    float GetCollateralRadius() const { return collateralRadius; }
    float GetBulletVelocity() const { return speed; }
    // The rounds' speed value: negative along the barrel (the AI leads a
    // target by its negation); 0 for a weapon that hits at once.
    float GetSpeed() const { return speed; }
    float &GetNextRoundTime() { return timeBetweenRounds; }
    float &GetNextBurstTime() { return burstInterval; }
    int &GetBurst() { return burst; }
    int GetBurstAmount() const { return burstAmount; }
    int GetAutoBurst() const { return autoBurst; }
    int &GetTrailIndex() { return trailEffect; }
    int &GetFlashIndex() { return flashEffect; }
    bool IsOutOfAmmo() const { return ammo <= 0; }
    int GetAmmoLeft() const { return ammo; }
    int GetMaxAmmo() const { return maxAmmo; }
    void SetMaxAmmo(int n) { maxAmmo = n; }
    void SetAmmo(int n) { ammo = maxAmmo = n; }
    void SetSavedAmmo(int n) { ammo = n; }
    // Burst amount to 0, ammunition + n up to the maximum.
    void AddAmmo(int n);
    void DecAmmo() { --ammo; }
    bool IsNetTriggered() const { return netTriggered != 0; }
    void HoldTrigger(int value) { holdTrigger = value; }
    int HoldingTriggered() const { return holdTrigger; }
    bool IsDamaged() const { return damaged != 0; }
    void Damage() { damaged = 1; }
    bool Repair()
    {
        damaged = 0;
        return false;
    }
    // The weapon's name as shown to the player.
    const char *GetDisplayName() const { return weaponName; }
    void SetWeaponId(uint16_t id) { serial = id; }
    uint16_t GetWeaponId() const { return serial; }
    void SetCreatorId(int id) { ownerObjectId = id; }
    int GetCreatorId() const { return ownerObjectId; }
    const char *GetPofName() const { return pofName; }
    void SetPOFName(const char *name);
    void SetPOFObject(Hierarchy_Object_Class *node) { firingNode = node; }
    Hierarchy_Object_Class *GetPOF() { return firingNode; }
    uint16_t GetReticleType() const { return reticleType; }
    int GetWeaponType() const { return kind; }
    void SetWeaponType(int type) { kind = type; }
    int GetWeaponToken() const { return weaponType; }
    void SetWeaponToken(int token) { weaponType = token; }
    int GetHardPoint() const { return hardPoint; }
    void SetHardPoint(int hp) { hardPoint = hp; }
    int GetWeaponOffset() const { return weaponOffset; }
    void SetWeaponOffset(int offset) { weaponOffset = offset; }
    DAMAGE_TYPE GetBulletDamage() { return GetHitPoints(); }
    const char *GetBulletGeometry() const { return bulletGeometry; }
    float GetMortarAngle() const { return mortarAngle; }
    bool GetConstructionFlag() const { return constructionFlag; }
    float GetTrackingTime() const { return trackingTime; }
    void SetLifeTime(double seconds) { lifetime = seconds; }
    void DecLifeTime(double dt) { lifetime -= dt; }
    MUZZLE &GetMuzzleFlash() { return muzzleFlash; }

    Entity_Class *owner;
    int32_t ownerObjectId;   // creator id: the object id of the creating unit
    uint16_t serial;         // weapon id: the number of the weapon within its owner
    int weaponType;          // weapon token: the keyword token (179 to 195 or 330) that built it
    int definitionNumber;
    int hardPoint;           // hard-point token
    int32_t ammo, maxAmmo;
    unsigned char damaged;
    int kind;                // weapon type: WEAPON_KIND_*
    Vector_3D_Class targetPoint;
    unsigned char selected;
    unsigned char triggered;
    unsigned char netTriggered;
    int holdTrigger;
    double lifetime;   // seconds a dropped weapon lives
    Hierarchy_Object_Class *mountPart;
    int32_t burstAmount;   // rounds fired in the current burst
    int burst;             // rounds per burst
    bool burstPause;
    float burstInterval;   // pause between bursts, seconds
    float burstPauseTimer;
    int autoBurst;   // rounds per automatic burst
    int roundsInBurst;
    float timeBetweenRounds;
    float trackingTime;
    float maxRange, minRange, rangeMargin;
    unsigned char firingSoundPlaying;
    C3DNoise *firingSound;
    C3DNoise *bulletSound;
    C3DNoise *emptySound;
    C3DNoise *damagedSound;
    float speed;   // bullet velocity
    float collateralRadius;
    float mortarAngle;
    int trailEffect;
    int flashEffect;
    uint16_t reticleType;

protected:
    // The definition's end: firing node, sounds, joint with the reader's
    // steps and limits.
    void Mount(float step, float limit);
    void Mount_Firing_Node();
    void Reserve_Sounds();
    void Insert_Joint(float step, float limit);
    bool Needs_Firing_Node() const;
    // Model loading for both forms.
    void Add_Geometry(const char *model, int level);
    void Cache_Bullet_Geometry();
    void Drop_Sounds();

    bool hold;   // the weapon's own hold
    double sinceLastRound;   // the round timer
    Network_Object_Class *activeTarget;
    char bulletGeometry[WEAPON_NODE_NAME_SIZE];
    char pofName[WEAPON_NODE_NAME_SIZE];
    char weaponName[WEAPON_DISPLAY_NAME_SIZE];
    // Sound names as the definition gave them, until the sounds are reserved.
    char soundNames[4][WEAPON_FILE_NAME_SIZE];
    bool constructionFlag;
    bool definitionValid;
    float lru;
    int shots;
    uint16_t targetFlags;
    bool firingMatrixValid;
    Matrix_3D_Class firingMatrix;
    Hierarchy_Object_Class *firingNode;
    Universal_Joint_Class *joint;
    FACE_MATERIAL *muzzleMaterial;
    MUZZLE muzzleFlash;
    char *scriptName;
    int weaponOffset;
    bool sweep;

    friend struct Weapon_Definition_Reader;
};

// The weapon families; each is built like the base.
#define MT7_WEAPON_FAMILY(NAME, BASE)                                                                                  \
    class NAME : public BASE {                                                                                         \
    public:                                                                                                            \
        NAME(char *name, Entity_Class *owner, char *buffer, bool b) : BASE(name, owner, buffer, b) {}                  \
    };
MT7_WEAPON_FAMILY(CSlugThrower, CWeapon)
MT7_WEAPON_FAMILY(CLightAutoCanon, CSlugThrower)
MT7_WEAPON_FAMILY(CLightMachineGun, CSlugThrower)
MT7_WEAPON_FAMILY(CHeavyMachineGun, CSlugThrower)
MT7_WEAPON_FAMILY(CLaserCanon, CWeapon)
MT7_WEAPON_FAMILY(CSniperLaserCanon, CLaserCanon)
MT7_WEAPON_FAMILY(CHeavyLaserCanon, CLaserCanon)
MT7_WEAPON_FAMILY(CGatlingLaser, CLaserCanon)
MT7_WEAPON_FAMILY(CRailGun, CLaserCanon)
MT7_WEAPON_FAMILY(CParticleAccelerator, CLaserCanon)
MT7_WEAPON_FAMILY(CStormBringer, CWeapon)
MT7_WEAPON_FAMILY(CBattleAxe, CWeapon)
#undef MT7_WEAPON_FAMILY

// The fists: a bare part with no definition.
class CHand2Hand : public CWeapon {
public:
    CHand2Hand(char *name, Entity_Class *owner, char *, bool) : CWeapon(name)
    {
        this->owner = owner;
        kind = WEAPON_KIND_BARE_HANDS;
        definitionValid = true;
    }
};

class CMissileLauncher : public CWeapon {
public:
    CMissileLauncher(char *name, Entity_Class *owner, char *buffer, bool mortar)
        : CWeapon(name, owner, buffer, mortar), mortar(mortar)
    {}
    bool mortar;
};

class CSwarmingRocketLauncher : public CMissileLauncher {
public:
    using CMissileLauncher::CMissileLauncher;
};

class CGuidedMissileLauncher : public CMissileLauncher {
public:
    CGuidedMissileLauncher(char *name, Entity_Class *owner, char *buffer, bool b)
        : CMissileLauncher(name, owner, buffer, b)
    {}
};

class CMortarLauncher : public CMissileLauncher {
public:
    // `range` is the launcher value the mortar's flight reads.
    CMortarLauncher(char *name, Entity_Class *owner, char *buffer, bool b, double range)
        : CMissileLauncher(name, owner, buffer, b), range(range)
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
