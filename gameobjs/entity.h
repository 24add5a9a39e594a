// Entity_Class: the world unit of the simulation. Every unit with a
// definition file, weapons, a brain, hit points, statistics, sounds and a
// network identity derives from it: vehicles through the moving entity,
// buildings, towers, fences, trees, ghosts, flags, weather and spawners
// directly. Its virtual operations keep one fixed slot order, after those of
// its bases; subclasses append theirs after the last one here.
//
// A unit reads its definition from a text file, from a tokenised record of
// a binary world, or from the front end's gear variant, and carries up to
// ten weapons in its rack: hard-point weapons first (slot 0 held in the
// hand), then grenades, then back-pack weapons. Main thread, or the
// session's loading thread while it builds units.
#pragma once

#include <cstdint>
#include <cstdio>

#include "gameobjs/netobject.h"
#include "math3d/iir_filter.h"

class Animation_Class;
class Animation_Manager_Class;
class C3DNoise;
class CBrainContext;
class CBullet;
class CFireControl;
class CSensorControl;
class CJoystick;
class CKeyboard;
class CMouse;
class CWeapon;
class Script_Class;
class UserPath;
class vehicle_new_physics_struct;
struct COLLISION_INFO;
struct COLLISION_PARAM;
struct dt_GearVariant;
struct FACE_MATERIAL;

constexpr int WEAPON_RACK_SLOTS = 10;
constexpr int ENTITY_MOVING_PARTS = 8;
constexpr int ENTITY_FLOOR_POINTS = 8;
constexpr int ENTITY_CONTACTS = 20;
constexpr int ENTITY_STATS = 13;

// Hard-point tokens: HP1 (the hand) to HP8, and the grenade slot.
enum {
    TOKEN_HP1 = 164,
    TOKEN_HP8 = 171,
    TOKEN_GRE = 172,
};

// The tokenised reader's length for a record that comes without one.
constexpr int ENTITY_RECORD_UNBOUNDED = -1;

// A weapon line of a definition's Hard_Point block.
struct Text_Weapon {
    int hardPoint = 0;
    int type = 0;
    int bufferIndex = 0;   // tokenised records
    char file[128] = {};   // text files
};

// Weapon-list packet "WL".
constexpr uint16_t PACKET_WEAPON_LIST = 0x4C57;
constexpr int WEAPON_LIST_PACKET_SIZE = 244;
constexpr int WEAPON_LIST_RECORD_SIZE = 15;

// One body contact of the last collision pass, in the entity's body axes,
// waiting to be turned into a push-out force.
struct Entity_Contact {
    Vector_3D_Class point;
    Vector_3D_Class normal;   // length between 1e-5 and 1.2
    double depth;             // 1 - the contact's fraction along the tested motion
    double stiffness;         // push-out coefficient
    double damping;           // velocity damping while airborne
    bool valid;               // not yet turned into a force
};

// A spinning part: its speed in radians per second and whether it spins.
struct Entity_Moving_Part {
    Hierarchy_Object_Class *part;
    float speed;
    uint8_t active;
};

// Singly linked queue of counted order references.
struct Entity_Order_Node {
    COrder *order;
    Entity_Order_Node *next;
};
struct Entity_Order_Queue {
    Entity_Order_Node *head, *tail, *cursor, *previous;
};

// Every unit shows on the tactical map, detected or not (a debug switch).
extern bool AICMD_All_Tactical_Objects;
// Debug drawing of units: on/off, and what (1 eye arrow, 2 weapon arrows,
// 4 slope grid, 8 the grid in degrees); the camera shows the player's unit
// from outside.
extern bool DebugVectors;
extern uint32_t DebugVectorCode;
extern bool OutsideView;

class Entity_Class : public Network_Object_Class {
public:
    Entity_Class(char *name, bool userControlled, char *buffer = nullptr, char **buffers = nullptr);
    Entity_Class(Hierarchy_Object_Class *source, bool userControlled);
    explicit Entity_Class(bool userControlled);
    ~Entity_Class() override;

    // Slots filled by the bases' operations are overridden here where this
    // class gives its own; the order of first declaration is the bases'.
    void InstantDeath() override;
    int Load() override;
    void Sleep(bool on) override;
    bool IsSleeping() override { return sleeping != 0; }
    void InitializeParticleEffects(bool) override;
    void Simulate(double dt) override;
    void PostSimulate(double dt) override;
    void Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera) override;
    void TakeHit(DAMAGE_TYPE damage, int, bool, CBullet *) override;
    void ApplyImpactForce(Vector_3D_Class force) override;
    using Hierarchy_Object_Class::Submit_Geometry;
    void Submit_Geometry(PREMATRIX *table, int count, Camera_Class &camera) override;
    void NotifyNearMiss(CBullet *) override {}
    void Death() override;
    bool StillRespawing() override { return respawnTimer > 0; }
    void NetworkUpdateControls(Camera_Class &, CTerrain &, double) override {}
    void AddOrder(COrder *order) override;
    void SetKiller(Network_Object_Class *who) override { killer = who; }
    int GetArmor() override { return armor; }
    void CreateDataPacket(packet *p, double time, bool, int *, float) override;

    // The slots this class adds, in their fixed order.
    virtual void ExecuteOrder(COrder *, CTerrain &, double) {}
    virtual void Set_Targeted(bool on) { targeted = on; }
    virtual bool Get_Targeted() { return targeted; }
    virtual void UpdateAnimationFlags(int) {}
    virtual void Teleport(Vector_3D_Class &position);
    virtual void Teleport(Matrix_3D_Class &transform);
    virtual void NetworkTeleport(Matrix_3D_Class &transform) { Teleport(transform); }
    virtual void Aim() {}
    virtual void Aim(Entity_Class *) {}
    virtual void Aim(Vector_3D_Class *) {}
    virtual bool TargetInRange() { return false; }
    virtual bool TargetInRange(Object_Class *) { return false; }
    virtual bool TargetInRange(Vector_3D_Class &) { return false; }
    virtual bool Line_Of_Sight(Vector_3D_Class *, CTerrain *) { return true; }
    virtual bool Line_Of_Sight(Entity_Class *, CTerrain *) { return true; }
    virtual bool Weapons_Sight() { return true; }
    virtual bool InWeaponsRange(Entity_Class *) { return false; }
    virtual void Initialize(char *name, char *, char **);
    virtual Vector_3D_Class Get_Instant_Velocity() { return Vector_3D_Class(0, 0, 0); }
    virtual void Compute_Movement(float, float) {}
    virtual void SetUserControl(bool on) { userControlled = on; }
    virtual void ExecutePointTurn(double) {}
    virtual double GetGroundSpeed() { return 0; }
    virtual void SetMaxStick(double, double) {}
    virtual void GetMaxStick(double &x, double &y) { x = y = 1.0; }
    virtual void ProcessCollisionList(COLLISION_INFO *) {}
    virtual void SetInputDevices(CMouse *, CJoystick *, CKeyboard *) {}
    virtual void UpdateControls(Camera_Class &, CTerrain &, double) {}
    virtual void Set_Velocity(float v) { velocityMagnitude = v; }
    virtual bool CheckFiringSolution(double) { return false; }
    virtual void CycleWeapon() {}
    virtual void ChangeWeapon(bool force, int slot);
    virtual CWeapon *BestShootingWeapon() { return nullptr; }
    virtual CWeapon *BestHandWeapon() { return nullptr; }
    virtual CWeapon *BestLobbedWeapon() { return nullptr; }
    virtual void AddWeapon();
    virtual void RemoveWeapon();
    virtual void ChangeGrenade() {}
    virtual void SetWeaponsConstraints(float, float, float, float) {}
    virtual void FireWeapon() {}
    virtual void FireWeapon(int) {}
    virtual void StopWeapon() {}
    virtual void StopAllWeapons() {}
    virtual bool QuickMove1(Vector_3D_Class &, float, bool) { return false; }
    virtual bool QuickMove2(Vector_3D_Class &, float, bool) { return false; }
    virtual bool QuickMove3(Vector_3D_Class &, float, bool) { return false; }
    virtual void ForceEngagement(Entity_Class *) {}
    virtual void ForcePostEngagement(Entity_Class *) {}
    virtual bool Nop(COrder *, double) { return true; }
    virtual bool LookAt(COrder *, double) { return true; }
    virtual void GeneralExplosion(int) {}
    virtual void Injure() { injured = 1; }
    virtual void Submit_Tactical_Geometry(Camera_Class &camera);
    virtual void NetworkSetEvent(int, bool) {}
    virtual void Network_Process_Animation(unsigned char, float) {}
    virtual void ResetEntity() {}
    virtual void SetDesiredAltitude(double) {}
    virtual bool GetPositionFromAnimation() { return false; }
    virtual void StopLimping() { limping = 0; }
    virtual void RepairFireControl() {}
    virtual void RepairSensorsPackage() {}
    virtual void DisableInstrument() {}
    virtual void EnableInstrument() {}
    virtual void SetStrafeCode(short) {}
    virtual void SetStrafeAngle(float) {}
    virtual void EnterMovementMode() {}
    virtual void EnterStaticMode() {}
    virtual Vector_3D_Class GetEyePoint();
    virtual void LockPosition(Vector_3D_Class &position);
    virtual void UnLockPosition() { positionLocked = 0; }
    virtual vehicle_new_physics_struct *GetVehiclePhysicsModel() { return nullptr; }
    virtual void Forward(int) {}
    virtual void Backward(int) {}
    virtual void SetInherentPath(UserPath *) {}
    virtual void GetInherentPath(Vector_3D_Class *&points, int &count);
    virtual float GetJumpJetRechargeTime() { return 0; }
    virtual float GetJumpJetCharge() { return 0; }
    virtual bool IsJumpJetCharged() { return false; }
    virtual int GetPOV() { return 0; }
    virtual void EscapeCollision(double) {}
    virtual void ClearReferences() {}

    // Definition readers (any of the three sources) and writers of the
    // gear variant and of the compact save record.
    bool Load(char *buffer, char **buffers);
    // The same over a record of known length: nothing past it is read, and
    // a truncated record or a malformed block answers false.
    bool Load(char *buffer, int length, char **buffers);
    bool Load(dt_GearVariant *variant, char **buffers);
    void Save(dt_GearVariant *variant);
    int SaveGame(dt_GearVariant *variant, char *out);
    int LoadGame(char *in, char **buffers, dt_GearVariant *variant);
    // The same over a record of known length: -1, the unit unchanged, when
    // the record ends too soon (the variant may be partly filled).
    int LoadGame(char *in, int length, char **buffers, dt_GearVariant *variant);

    // Weapons.
    CWeapon *CreateWeapon(int token, char **buffers, int index);
    CWeapon *CreateWeapon(int token, char *file);
    void NetworkAddWeapon(CWeapon *weapon);
    void NetworkRemoveWeapon(CWeapon *weapon, Matrix_3D_Class where);
    void ResetWeaponList();
    void CreateWeaponListPacket(packet *p);
    // False (rack unchanged) for a packet that is not a whole weapon list.
    bool NetworkUpdateWeaponList(packet *p);
    CWeapon *GetWeapon(int slot) { return weaponRack && slot >= 0 && slot < WEAPON_RACK_SLOTS ? weaponRack[slot] : nullptr; }
    int GetWeaponAmount() const { return weaponAmount; }
    int GetHardPointAmount() const { return hardPointAmount; }
    int GetGrenadeAmount() const { return grenadeAmount; }
    int GetBackPackAmount() const { return backPackAmount; }
    int GetActiveWeapon() const { return activeWeapon; }
    int GetActiveGrenade() const { return activeGrenade; }

    // The definition's figures.
    int GetSensors() const { return sensors; }
    int GetFireControl() const { return fireControl; }
    int GetSize() const { return size; }
    int GetManoeuvrability() const { return manoeuvrability; }
    int GetMovement1() const { return movement1; }
    int GetMovement2() const { return movement2; }
    float GetMaxWalkSpeed() const { return maxWalkSpeed; }
    float GetMaxRunSpeed() const { return maxRunSpeed; }
    int GetMaxLifePoints() const { return maxLifePoints; }
    int GetTargetingIdIndex() const { return targetingIdIndex; }
    float GetAISteering() const { return aiSteering; }
    float GetAimingAccuracy() const { return aimingAccuracy; }
    uint32_t GetPerks() const { return perksFlaws[0]; }
    uint32_t GetFlaws() const { return perksFlaws[1]; }
    // 0 IR/UV, 1 radar, 2 heat, 3 ultrasonic, 4 motion, 5 magnetic.
    int GetSignature(int n) const;
    const int32_t *GetStatsBackup() const { return statsBackup; }
    int GetSmoking() const { return smoking; }
    bool IsLimping() const { return limping != 0; }
    CBrainContext *GetBrain() { return brain; }
    Script_Class *GetScript() { return script; }
    const char *GetTargetingLabel() const { return targetingId; }
    void SetAISteering(float radiansPerSecond) { aiSteering = radiansPerSecond; }
    void SetSlopeTolerance(double degrees);
    bool GetBrainFlag() const { return brainFlag; }
    void SetBrainFlag(bool on) { brainFlag = on; }
    // A unit that moves by itself (the moving-unit and vehicle classes set
    // it) is simulated every frame; a mobile unit is drawn from the world's
    // display list and kept on its mobile list.
    bool IsMovingUnit() const { return movingUnit; }
    void SetMovingUnit(bool on) { movingUnit = on; }
    bool IsMobil() const { return mobile != 0; }
    void SetMobil(bool on) { mobile = on ? 1 : 0; }
    // The label the targeting display shows, kept in upper case; null
    // leaves the unit without one.
    void Set_Targeting_ID(const char *label);

    // The animation state machine of the definition.
    void Create_Animation_Manager(char *script);
    Animation_Manager_Class *GetAnimationManager() { return animationManager; }
    Animation_Class *Get_Animation_Head();
    void Set_Animation_fps(float fps);
    void Set_Animation_Frame(float phase, bool write);
    void Select_Animation(int number, bool loop);
    int Get_Animation_Last_Active_Control();

    void InitializeMovingParts();

    // Floor test segments along which the collision solver looks for the
    // floor under the unit; i from 0 to 7. Get answers false past the count.
    void SetFloorCollisionVector(int i, Vector_3D_Class start, Vector_3D_Class end);
    bool GetFloorCollisionVector(int i, Vector_3D_Class &start, Vector_3D_Class &end);
    // Adds to the direction the collision code asks an AI unit to steer along.
    void SetCollisionDirection(Vector_3D_Class v);
    Shadow_Geometry_Class *GetShadow() { return shadow; }
    // Makes the unit's shadow texture (once), seen up to the distance of
    // its class (the vehicle classes choose theirs); drawing refreshes it.
    void CreateShadow(unsigned distanceClass);

protected:
    // The repair bay mends a served unit's statistics directly.
    friend class Repair_Bay_Class;

    Entity_Order_Queue *orderList;
    int32_t ordersRunning;
    uint8_t autoSet;
    char *targetingId;
    int32_t targetingIdIndex;
    Animation_Manager_Class *animationManager;
    float velocityMagnitude;
    float turnInput, throttleInput;
    uint8_t usePathSpeed;
    Vector_3D_Class leadingVector;
    uint8_t sleepRequested;
    uint8_t sleeping;
    uint8_t neverSleeps;
    float sleepCheckTimer;
    Vector_3D_Class *ownedArray;
    int32_t ownedArrayWord;
    float aiSteering;
    float maxTurnStep;
    float maxSpeed;
    float steering;
    float movementState1;
    float slopeTolerance;
    float movementState2;
    float movementLimit;
    Entity_Moving_Part *movingParts[ENTITY_MOVING_PARTS];
    uint8_t hasMovingParts;
    Vector_3D_Class floorStart[ENTITY_FLOOR_POINTS];
    Vector_3D_Class floorEnd[ENTITY_FLOOR_POINTS];
    int32_t floorPointCount;
    Entity_Contact collision_point[ENTITY_CONTACTS];
    int32_t collisionCount;
    IIR_2_Filter_Class speedFilter{0.1, -0.9, 0.0};
    Vector_3D_Class impactForce;
    int32_t impactCount;
    uint8_t collisionFlag;
    int32_t accessName[2];
    int32_t weaponAmount;
    int32_t hardPointAmount;
    int32_t grenadeAmount;
    int32_t backPackAmount;
    int32_t activeWeapon;
    int32_t activeGrenade;
    CWeapon **weaponRack;
    char **weaponBuffers;
    float aimingAccuracy;
    Vector_3D_Class controlVector;
    Vector_3D_Class rotation;
    uint8_t mobile;
    uint8_t firing;
    uint8_t airBorne;
    int32_t maxLifePoints;
    int32_t *statsBackup;
    uint32_t perksBackup[2];
    int32_t smoking;
    int32_t sensors;
    int32_t fireControl;
    int32_t armor;
    int32_t size;
    int32_t manoeuvrability;
    int32_t movement1;
    int32_t movement2;
    float maxWalkSpeed, maxRunSpeed;
    float leftFootSound, rightFootSound;
    uint8_t dead, injured, limping, tacticalEnabled;
    int32_t irUv, radarLevel, heat, ultraSonic, motion, magnetic;
    float stealthRating;
    uint32_t perksFlaws[2];
    IIR_2_Filter_Class stealthPosFilter{0.25, -0.75, 0.0}, stealthNegFilter{0.25, -0.75, 0.0};
    float entityPose;
    float heatAccumulator;
    CFireControl *fireControlPanel;
    CSensorControl *sensorControlPanel;
    Shadow_Geometry_Class *shadow;
    uint8_t collisionDirectionSet;
    Vector_3D_Class collisionDirection;
    Matrix_3D_Class flagDropTransform;
    double flagDropRadius2;
    uint8_t lockForwardStick, lockWeapons, positionLocked;
    Vector_3D_Class lockedPosition;
    int32_t offset, index;
    uint16_t nextWeaponNumber;
    float enemyTargetingCost[2];
    uint8_t enemyTargetingSaturated;
    float respawnTimer;
    C3DNoise *motorSound, *stepsSound, *damageSound, *destructionSound, *wheelsSound;
    C3DNoise *laserHitSound, *handHitSound, *meleeHitSound, *meleeHitSound2;
    int32_t particleEffect;
    int32_t damageParticles;
    float lastSpeedSetting;
    CBrainContext *brain;
    Script_Class *script;
    bool targeted;
    bool brainFlag;
    bool movingUnit;

private:
    void Set_Class_Defaults();
    void Finish_Definition();
    // Definition blocks of the text reader.
    bool Load_Text(FILE *file);
    // Rack building shared by the readers.
    void Dismantle_Rack();
    bool Hand_Hangs_Elsewhere();
    void Take_Out_Of_Slot(int slot);
    void Count_And_Mount(CWeapon *weapon, int slot, bool gearReader, bool mountIt);
    void Finish_Rack(bool gearReader);
    void Release_Sounds();
    bool Load_Geometry(const char *model, int level);
    void Set_Script(const char *name);
    void Apply_Part_Damage(const char *part, int damageClass, int points);
    void Set_Detection(int token, float value);
    void Set_Stat_Int(int token, int value, bool storeSize);
    void Set_Stat_Float(int token, float value);
    void Set_Sound(int token, const char *name);
    void Set_Damages(int points);
    // The rack of a text or tokenised definition (buffers given for the
    // tokenised one).
    void Build_Definition_Rack(const Text_Weapon *entries, int count, int active, char **buffers);
    void Unhook(CWeapon *weapon);
};
