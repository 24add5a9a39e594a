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
class CSpinningBarrel;
class CBullet;
class CTerrain;
class Entity_Class;
class Network_Object_Class;
class Universal_Joint_Class;
struct tagpsPE_DATA;

// Damage factors by the owner's fire-control level, indexed by level + 5
// (level 0 fires at 1.0).
constexpr int FIRE_CONTROL_LOWEST = -5;
constexpr int FIRE_CONTROL_HIGHEST = 4;
extern const float FireControlBonus[FIRE_CONTROL_HIGHEST - FIRE_CONTROL_LOWEST + 1];
// The factor of a level; levels outside the table take its nearest end.
float Fire_Control_Factor(int level);
// Particle effects of the flash effects 0 to 9.
extern const char *const FlashTable[10];
// The muzzle effects' orientations: the barrel's z turned onto y, and the
// four side flares of flash effect 1 around it.
extern Matrix_3D_Class yTOz, yTOz_1, yTOz_2, yTOz_3, yTOz_4;

// A spinning barrel's state, owned by the weapon that carries it.
struct SPINNING {
    double speed;      // degrees per second
    double maxSpeed;   // full speed, degrees per second
    Hierarchy_Object_Class *node;   // the part that spins; not counted
};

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
    // The text file the definition was read from (the weapon's name); null
    // for a tokenised definition and for one that was not read.
    const char *GetDefinitionFile() const { return textDefinition ? Name : nullptr; }

    void Simulate(double dt) override;
    // Keeps the matrix it was drawn with as its display transform; its own
    // transform stays the one below its parent in the unit's part tree.
    bool Submit_Display_Geometry(Matrix_3D_Class &m, Camera_Class &camera) override;
    const Matrix_3D_Class &GetDisplayTransform() const { return displayTransform; }
    void GetParticlesParentMatrix(Matrix_3D_Class &out) override;

    // The per-family virtual operations, in slot order.
    // The flash effect at the muzzle (the matrix is not read); the trail
    // effect that follows a fired round.
    virtual void CreateParticleFlash(Matrix_3D_Class &);
    virtual void CreateParticleTrail(CBullet *round);
    // Locking reticles without a target restart at 0; otherwise it grows.
    virtual void UpdateTrackingTime(float dt);
    virtual void Aim(Vector_3D_Class &) {}
    virtual void Aim(Entity_Class *) {}
    // Seconds needed to fire `rounds` rounds.
    virtual float FiringTime(int rounds);
    virtual void SetBurstAmount(int n) { burstAmount = n; }
    // False while damaged; during a burst pause false with the trigger
    // released. True once the round timer reaches the time between rounds,
    // else it counts dt toward it and the trigger is released.
    virtual bool IsRoundAvailable(double dt);
    // Whether a round could leave now, read without counting time toward
    // the next or touching the trigger: for a reader such as the unit's
    // state packet, which would otherwise run the cycle a second time.
    bool HasRoundReady() const;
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
    // Moves the aim point by `error`.
    virtual void SetTargetingError(Vector_3D_Class &error);
    // Whether the weapon has a firing solution on `point`: locking reticles
    // after 0.25 s of tracking a target; others when the line of fire passes
    // within `radius` of it inside the maximum range.
    virtual bool CheckTargetingError(double radius, Vector_3D_Class &point);
    // Fires one round along `firingMatrix`: `round`, or a new slug when
    // null. Passes the frame on to the sibling and the child first.
    virtual void PostSimulate(double dt, Matrix_3D_Class &firingMatrix, CBullet *round);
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
    // The muzzle's world transform, its third row along the barrel; cached
    // until the next Simulate or fired round. Without a firing node the
    // owner's eye point, without an owner the weapon's own.
    Matrix_3D_Class GetFiringMatrix();
    // The same without the joint's aim and without the cache.
    Matrix_3D_Class GetAlignedFiringMatrix();
    // The trail effect's data and colour; null without a trail.
    tagpsPE_DATA *GetTrailEffect(unsigned int &colour);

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
    // Burst count to 0, ammunition + n: false (and full) once it reaches
    // the maximum.
    bool AddAmmo(int n);
    // One round used, unless the owner is a remote copy.
    void DecAmmo();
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
    // The hit points are the rounds' damage: the weapon itself deals none
    // where it touches another unit. Two gears standing in each other (a
    // spawn point shared, a network copy that packets hold in place) would
    // otherwise take every gun's round at each frame until both died.
    DAMAGE_TYPE GetContactDamage() override { return static_cast<DAMAGE_TYPE>(0); }
    const char *GetBulletGeometry() const { return bulletGeometry; }
    float GetMortarAngle() const { return mortarAngle; }
    bool GetConstructionFlag() const { return constructionFlag; }
    float GetTrackingTime() const { return trackingTime; }
    double GetLifeTime() const { return lifetime; }
    bool IsBurstPause() const { return burstPause; }
    void SetLifeTime(double seconds) { lifetime = seconds; }
    // Whether the lifetime left is still at least 0.
    bool DecLifeTime(double dt)
    {
        lifetime -= dt;
        return lifetime >= 0;
    }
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
    // The sibling's and the child's post pass.
    void Pass_PostSimulate(double dt);
    // The firing step's parts.
    CBullet *New_Round();
    DAMAGE_TYPE Round_Damage();
    void Register_Round(CBullet *round);
    void Show_Muzzle(const Matrix_3D_Class &firingMatrix);
    bool Owner_Is_Remote() const;
    // Model loading for both forms.
    void Add_Geometry(const char *model, int level);
    void Cache_Bullet_Geometry();
    void Drop_Sounds();
    // Builds the spinning barrel of the model's "zrt" part into `spin` and
    // hangs the aiming joint and the muzzle beside it; null without the
    // part (a barrel gun without its barrel never fires).
    CSpinningBarrel *Mount_Spinning_Barrel(SPINNING &spin);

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
    bool textDefinition = false;
    float lru;
    int shots;
    uint16_t targetFlags;
    bool firingMatrixValid;
    Matrix_3D_Class firingMatrix;
    Matrix_3D_Class displayTransform;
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

// The projectile guns: each round a slug fired by the shared firing step.
class CSlugThrower : public CWeapon {
public:
    CSlugThrower(char *name, Entity_Class *owner, char *buffer, bool flag);
    // Fires a round when one is available, the weapon selected and the
    // trigger held; plays the firing and the empty sounds.
    void PostSimulate(double dt) override;
    using CWeapon::PostSimulate;
};
MT7_WEAPON_FAMILY(CLightAutoCanon, CSlugThrower)
MT7_WEAPON_FAMILY(CLightMachineGun, CSlugThrower)

class CSpinningBarrel;

// The heavy machine gun fires only once its barrel (the model's "zrt"
// part) spins at full speed.
class CHeavyMachineGun : public CSlugThrower {
public:
    CHeavyMachineGun(char *name, Entity_Class *owner, char *buffer, bool flag);
    ~CHeavyMachineGun() override;
    void Trigger(bool on) override;
    void Simulate(double dt) override;
    void PostSimulate(double dt) override;
    using CWeapon::PostSimulate;
    float FiringTime(int rounds) override;
    CSpinningBarrel *GetBarrel() { return barrel; }
    const SPINNING &GetSpinning() const { return spinning; }

private:
    CSpinningBarrel *barrel;
    SPINNING spinning;
};

#undef MT7_WEAPON_FAMILY

// A spinning barrel: turns its SPINNING record's node about its own z
// axis; spins up to full speed while the flag is set, down to an idle
// speed otherwise. The weapon calls Simulate and PostSimulate itself.
class CSpinningBarrel : public CMetaClass {
public:
    // Folds the node's first child's offset into the node.
    CSpinningBarrel(char *name, SPINNING *spin);
    void Simulate(double dt);
    void PostSimulate(double dt);
    void SetSpinUp(bool on) { spinUp = on; }
    bool IsSpinningUp() const { return spinUp; }

private:
    SPINNING *spin;
    bool spinUp;
    int32_t spare[2];
};

// The families in files of their own; a user of the weapon base sees every
// kind the factory builds (the beam weapons derived from the laser cannon
// come with it).
#include "gameobjs/weapons/melee.h"
#include "gameobjs/weapons/laser_canon.h"
#include "gameobjs/weapons/launcher.h"
