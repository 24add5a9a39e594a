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
#include <string>

#include "gameobjs/entity/netobject.h"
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
struct ACCESS_NAME;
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

// What Entity_Definition_Bound::Length_Of answers for a record no bound
// covers.
constexpr int ENTITY_RECORD_UNBOUNDED = -1;

// While one lives, a tokenised record at `record` that a constructor reads
// through Load(char *, char **) is read within `length` bytes: every
// definition record travels with its size (binary worlds, master lists,
// spawners), and a unit built from one never reads past it. Main thread;
// one at a time.
class Entity_Definition_Bound {
public:
    Entity_Definition_Bound(const char *record, int length);
    ~Entity_Definition_Bound();
    Entity_Definition_Bound(const Entity_Definition_Bound &) = delete;
    Entity_Definition_Bound &operator=(const Entity_Definition_Bound &) = delete;
    // The bound length of `record`, or ENTITY_RECORD_UNBOUNDED.
    static int Length_Of(const char *record);
};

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
    void NotifyNearMiss(CBullet *bullet) override;
    void Death() override;
    bool StillRespawing() override { return respawnTimer > 0; }
    void NetworkUpdateControls(Camera_Class &, CTerrain &, double) override {}
    void AddOrder(COrder *order) override;
    void SetKiller(Network_Object_Class *who) override;
    int GetArmor() override { return armor; }
    void CreateDataPacket(packet *p, double time, bool, int *, float) override;

    // The slots this class adds, in their fixed order.
    virtual void ExecuteOrder(COrder *order, CTerrain &, double);
    virtual void Set_Targeted(bool) {}
    virtual bool Get_Targeted() { return false; }
    virtual void UpdateAnimationFlags(int) {}
    virtual void Teleport(Vector_3D_Class &position);
    virtual void Teleport(Matrix_3D_Class &transform);
    virtual void NetworkTeleport(Matrix_3D_Class &transform);
    virtual void Aim() {}
    virtual void Aim(Entity_Class *) {}
    virtual void Aim(Vector_3D_Class *) {}
    virtual bool TargetInRange();
    virtual bool TargetInRange(Object_Class *object);
    virtual bool TargetInRange(Vector_3D_Class &point);
    virtual bool Line_Of_Sight(Vector_3D_Class *point, CTerrain *terrain);
    virtual bool Line_Of_Sight(Entity_Class *other, CTerrain *terrain);
    virtual bool Weapons_Sight();
    virtual bool InWeaponsRange(Entity_Class *other);
    virtual void Initialize(char *name, char *, char **);
    virtual Vector_3D_Class Get_Instant_Velocity() { return Vector_3D_Class(0, 0, 0); }
    virtual void Compute_Movement(float turn, float throttle);
    virtual void SetUserControl(bool on) { userControlled = on; }
    virtual void ExecutePointTurn(double yaw);
    virtual double GetGroundSpeed() { return speedFilter.Value(); }
    virtual void SetMaxStick(double, double) {}
    virtual void GetMaxStick(double &x, double &y) { x = y = 1.0; }
    // The share of AI deaths in single-player that end as injuries (0 .. 1);
    // only a piloted gear can be injured, the others ignore it.
    virtual void SetInjuryChance(float) {}
    // A plain unit steps up onto its highest contact.
    virtual void ProcessCollisionList(COLLISION_INFO *list);
    virtual void SetInputDevices(CMouse *, CJoystick *, CKeyboard *) {}
    virtual void UpdateControls(Camera_Class &camera, CTerrain &terrain, double dt);
    virtual void Set_Velocity(float v);
    virtual bool CheckFiringSolution(double dt);
    virtual void CycleWeapon();
    virtual void ChangeWeapon(bool force, int slot);
    virtual bool BestShootingWeapon();
    virtual bool BestHandWeapon();
    virtual bool BestLobbedWeapon() { return true; }
    virtual void AddWeapon();
    virtual void RemoveWeapon();
    virtual void ChangeGrenade();
    virtual void SetWeaponsConstraints(float, float, float, float) {}
    virtual bool FireWeapon();
    virtual bool FireWeapon(int burst);
    virtual void StopWeapon() { firing = 0; }
    virtual void StopAllWeapons();
    virtual bool QuickMove1(Vector_3D_Class &target, float throttle, bool turnFirst);
    virtual bool QuickMove2(Vector_3D_Class &point, float speed, bool);
    virtual bool QuickMove3(Vector_3D_Class &point, float throttle, bool limitTurn);
    virtual void ForceEngagement(Entity_Class *other);
    virtual void ForcePostEngagement(Entity_Class *other);
    virtual bool Nop(COrder *order, double dt);
    virtual bool LookAt(COrder *order, double dt);
    virtual void GeneralExplosion(int kind);
    virtual void Injure() { Death(); }
    virtual void Submit_Tactical_Geometry(Camera_Class &camera);
    virtual void NetworkSetEvent(int, bool) {}
    virtual void Network_Process_Animation(unsigned char, float) {}
    virtual void ResetEntity();
    virtual void SetDesiredAltitude(double) {}
    virtual int GetPositionFromAnimation() { return 1; }
    virtual void StopLimping() { limping = 0; }
    virtual void RepairFireControl();
    virtual void RepairSensorsPackage();
    virtual void DisableInstrument() {}
    virtual void EnableInstrument() {}
    virtual void SetStrafeCode(short) {}
    virtual void SetStrafeAngle(float) {}
    virtual bool EnterMovementMode() { return true; }
    virtual bool EnterStaticMode() { return true; }
    virtual Matrix_3D_Class GetEyePoint() { return Transform; }
    virtual void LockPosition(Vector_3D_Class &position);
    virtual void UnLockPosition() { positionLocked = 0; }
    virtual vehicle_new_physics_struct *GetVehiclePhysicsModel() { return nullptr; }
    virtual void Forward(int) {}
    virtual void Backward(int) {}
    virtual void SetInherentPath(UserPath *) {}
    virtual bool GetInherentPath(Vector_3D_Class *&points, int &count);
    virtual float GetJumpJetRechargeTime() { return 1.0f; }
    virtual float GetJumpJetCharge() { return 1.0f; }
    virtual bool IsJumpJetCharged() { return false; }
    // The part the pilot looks from; null where the model has none.
    virtual Hierarchy_Object_Class *GetPOV() { return nullptr; }
    virtual void EscapeCollision(double dt);
    virtual void ClearReferences();

    // Weapon use and targeting (gameobjs/entity/entity_weapon_use.cpp).
    bool NetIsFiringWeapon();
    bool OutOfAmmo();
    uint32_t GetWeaponThreat();
    bool Select_Weapon(int slot);
    bool ConfirmSelectedWeapon(unsigned short serial, unsigned short ownerId);
    void SetWeaponTarget(Network_Object_Class *target);
    void NewWeaponsTarget(Entity_Class *) {}
    bool IsWeaponsTarget();
    void LookAt(Entity_Class *other, float time);
    void LockTarget(Entity_Class *other);
    void AutoScan(bool on);
    void AutoAim(bool on);
    const char *Get_Targeting_ID() const { return targetingId; }
    void Set_Targeting_ID_index(int n) { targetingIdIndex = n; }
    int Get_Targeting_ID_index() const { return targetingIdIndex; }
    void SetEnemyTargetingCost(float cost);
    void AddEnemyTargetingCost(float cost) { enemyTargetingCost[1] += cost; }
    void UpdateEnemyTargetingCost();
    float GetEnemyTargetingCost() const { return enemyTargetingCost[0]; }
    bool IsSaturated() const { return enemyTargetingSaturated != 0; }
    void NotifyEnemyKilled();
    void SetAIControlClass(unsigned int c);
    // The AI's turn rate from the manoeuvrability.
    void SetAISteering();
    void TacticalColoring(Entity_Class *other, unsigned char *red, unsigned char *green, unsigned char *blue);
    int AddCheckPoint(Vector_3D_Class p, char *name, unsigned long colour, int index);
    bool IsRadarJammed();

    // Hits, explosions, death and repair (gameobjs/entity/entity_hits.cpp).
    void UpdateKillCount();
    // Flag carrying (gameobjs/entity/entity_flags.cpp). Whether a free flag lies
    // within about 7 metres of the unit.
    bool CheckForFlagInRange();
    // The player's unit picks up a free flag within reach.
    void CheckForFlag();
    // The network gives the unit a flag.
    void AttachFlag(CFlag_Class *flag);
    // Puts the carried flag down where the unit stands; `announce` tells the
    // other players.
    void DropFlag(bool announce);
    void CreateDamageParticles(char level);
    void KillDamageParticles();
    void RepairEntity();
    // 0 (none), 1 (heavy) or 2 (light).
    void SetSmoking(int level);

    // Definition readers (any of the three sources) and writers of the
    // gear variant and of the compact save record. A figure no unit can
    // hold (beyond a million either way) is not applied; a variant holding
    // one is refused whole (false, the unit unchanged). A tokenised record
    // is read only while an Entity_Definition_Bound gives its size: without
    // one, false and nothing read.
    bool Load(char *buffer, char **buffers);
    // The same over a record of known length: nothing past it is read, and
    // a truncated record or a malformed block answers false.
    bool Load(char *buffer, int length, char **buffers);
    bool Load(dt_GearVariant *variant, char **buffers);
    void Save(dt_GearVariant *variant);
    int SaveGame(dt_GearVariant *variant, char *out);
    // Reads what SaveGame wrote from a record of `length` bytes (a saved
    // state is outside input: there is no form without its length): the
    // bytes read, or -1, the unit unchanged, when the record ends too soon
    // or holds figures no unit can hold (the variant may be partly filled).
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
    // Both words: the perks, then the flaws.
    uint32_t *GetPerks() { return perksFlaws; }
    uint32_t GetFlaws() const { return perksFlaws[1]; }
    // 0 IR/UV, 1 radar, 2 heat, 3 ultrasonic, 4 motion, 5 magnetic.
    int GetSignature(int n) const;
    const int32_t *GetStatsBackup() const { return statsBackup; }
    int GetSmoking() const { return smoking; }
    bool IsLimping() const { return limping != 0; }
    CBrainContext *GetBrain() { return brain; }
    float GetHeatAccumulator() const { return heatAccumulator; }
    int GetDamageParticles() const { return damageParticles; }
    int GetParticleEffect() const { return particleEffect; }
    void SetParticleEffect(int id) { particleEffect = id; }
    bool IsDead() const { return dead != 0; }
    bool IsInjured() const { return injured != 0; }
    // True while a unit waits out the delay between its fatal blow and its
    // death: still alive, but out of the fight for scripts and brains.
    virtual bool IsDying() const { return false; }
    bool IsTacticalEnabled() const { return tacticalEnabled != 0; }
    float GetMaxSpeed() const { return maxSpeed; }
    // Added to a melee attack's roll; a gear variant may set another value.
    int GetCloseCombatBonus() const { return closeCombatBonus; }
    void SetCloseCombatBonus(int bonus) { closeCombatBonus = bonus; }
    float GetSteering() const { return steering; }
    float GetMaxTurnStep() const { return maxTurnStep; }
    bool IsFiringWeapon() const { return firing != 0; }
    void LockWeapons(bool on) { lockWeapons = on ? 1 : 0; }
    void SetActiveGrenade(int n) { activeGrenade = n; }
    CWeapon **GetWeaponRack() { return weaponRack; }
    Entity_Order_Queue *GetOrders() { return orderList; }
    int IsExecuting_Orders() const { return ordersRunning; }
    CFireControl *GetFireControlPanel() { return fireControlPanel; }
    CSensorControl *GetSensorControlPanel() { return sensorControlPanel; }
    // Fits the unit's sensor control (taking the caller's reference) and
    // hands it to the brain context, which drives it.
    void FitSensorControl(CSensorControl *panel);
    // The same for the fire control (the cockpit's fighting instruments).
    void FitFireControl(CFireControl *panel);
    Script_Class *GetScript() { return script; }
    // Stores a script the unit runs without taking a reference: the unit
    // spawners keep their pooled units' scripts and clear the field before
    // a unit goes.
    void Lend_Script(Script_Class *s) { script = s; }
    // A new script of that name, loaded, in place of the unit's own.
    void Set_Script(const char *name);
    const char *GetTargetingLabel() const { return targetingId; }
    void SetAISteering(float radiansPerSecond) { aiSteering = radiansPerSecond; }
    void SetSlopeTolerance(double degrees);

    // Plain reads and stores of the unit's state, for the brain, the
    // scripts, the displays and the network (gameobjs/entity/entity_accessors.cpp).
    void Auto_Set(bool on) { autoSet = on ? 1 : 0; }
    // The move-avoid mark, bit 0 of the flag byte the mission scripts write.
    void SetMoveAvoid(bool on) { moveFlags = static_cast<uint8_t>(on ? moveFlags | 1 : moveFlags & ~1); }
    bool IsMoveAvoid() const { return (moveFlags & 1) != 0; }
    void UsePathSpeed(bool on) { usePathSpeed = on ? 1 : 0; }
    bool UsesPathSpeed() const { return usePathSpeed != 0; }
    void TriggerState(int state);
    // Clamped to 0.05 .. 1.
    void SetAimingAccuracy(float a);
    Vector_3D_Class *GetLeadingVector() { return &leadingVector; }
    void SetCanTarget(bool on);
    bool CanTarget();
    // An 8-byte unit name; ignored when null or not starting with a letter.
    void Set_Access_Name(char *name);
    void Set_Access_Name(ACCESS_NAME *name);
    int32_t *Get_Access_Name() { return accessName; }
    void SetOffset(int n) { offset = n; }
    void SetIndex(int n) { index = n; }
    int GetIndex() const { return index; }
    char **GetWeaponBuffer() { return weaponBuffers; }
    Vector_3D_Class GetVelocity() const { return controlVector; }
    float GetVelocityMagnitude() const { return velocityMagnitude; }
    bool IsAirBorne() const { return airBorne != 0; }
    float GetSlopeTolerance() const { return slopeTolerance; }
    // m is the definition's speed class.
    void SetMaxSpeed(int m);
    int GetMovement1Speed() const { return movement1; }
    void SetMovement1Speed(int v) { movement1 = v; }
    int GetMovement2Speed() const { return movement2; }
    void SetMovement2Speed(int v) { movement2 = v; }
    void SetManoeuvrability(int v) { manoeuvrability = v; }
    void SetSteering();
    void Set_Rotation(double x, double y, double z) { rotation = Vector_3D_Class(x, y, z); }
    void Get_Rotation(double *x, double *y, double *z) const;
    void LockForwardStick(bool on);
    void SetNextWeaponNumber(unsigned short n) { nextWeaponNumber = n; }
    void DecrementNextWeaponNumber() { --nextWeaponNumber; }
    unsigned short GetNextWeaponNumber() const { return nextWeaponNumber; }
    void SetMaxLifePoints(int n) { maxLifePoints = n; }
    int GetSensorsPackage() const { return sensors; }
    void SetArmor(int a) { armor = a; }
    int GetIrUv() const { return irUv; }
    int GetRadarLevel() const { return radarLevel; }
    int GetHeat() const { return heat; }
    int GetUltraSonic() const { return ultraSonic; }
    int GetMotion() const { return motion; }
    int GetMagnetic() const { return magnetic; }
    void GetMaxPerks(uint32_t out[2]) const
    {
        out[0] = perksBackup[0];
        out[1] = perksBackup[1];
    }
    // Keeps the statistics and the perks as they are now: the repairs and
    // the respawn go back to them.
    void BackupEntityStats();
    int GetMaxSensorsPackage() const { return statsBackup ? statsBackup[0] : sensors; }
    int GetMaxFireControl() const { return statsBackup ? statsBackup[1] : fireControl; }
    int GetMaxArmor() { return statsBackup ? statsBackup[2] : GetArmor(); }
    int GetMaxManoeuvrability() const { return statsBackup ? statsBackup[4] : manoeuvrability; }
    int GetMaxMovement1Speed() const { return statsBackup ? statsBackup[5] : movement1; }
    int GetMaxMovement2Speed() const { return statsBackup ? statsBackup[6] : movement2; }
    // Visibility, smoothed by two filters that the drawing reads.
    float GetStealthPos() const { return static_cast<float>(stealthPosFilter.Value()); }
    float GetStealthNeg() const { return static_cast<float>(stealthNegFilter.Value()); }
    void SetStealthPos(float v) { stealthPosFilter.Update(v); }
    void SetStealthNeg(float v) { stealthNegFilter.Update(v); }
    void AddStealthPos(float v) { stealthPosFilter.Update(GetStealthPos() + v); }
    bool DetectedByEnemy() { return stealthPosFilter.Value() >= GetStealthRating(); }
    void SetStealthRating(float s);
    float GetStealthRating();
    float GetEntityPose() const { return entityPose; }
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
    // 1 when some part of the unit carries an animation, else 0.
    int Animation_Play_Direction();
    void Set_Animation_fps(float fps);
    void Set_Animation_Frame(float phase, bool write);
    void Select_Animation(int number, bool loop);
    int Get_Animation_Last_Active_Control();

    // Frame helpers. The sleep decision (a unit out of view and far from
    // the player sleeps; the player's own never does), switched on or off.
    bool CheckForSleepState();
    void AutoSleep(bool on);
    // How dangerous this unit looks to `from` (null: from nowhere).
    double AI_ThreatValue(Entity_Class *from);
    void SimulateFireWeapon(double dt);
    void SimulateMovingParts(double dt);
    // Whether the unit's own frame steps its brain after its physics (the
    // walkers); otherwise the entity's frame steps it first.
    virtual bool Steps_Brain_Last() const { return false; }
    void PurgeOrders();
    void ExecuteOrders(CTerrain &terrain, double dt);
    // On or off the AI radar list, the brain's activity with it.
    void ActivateUnit(int on);
    // Nothing starts this wait: no rule of the game names the moment, and a
    // wait kept on one machine would give the shooter's machine and the
    // target's different locks (the moment would reach the other machines
    // by packet, a lag late). So StillRespawing() stays false, and a unit
    // just back can be targeted and locked at once, as any other.
    void RespawnNoLock() { respawnTimer = 5.0f; }
    bool IsPositionLocked() const { return positionLocked != 0; }
    // Whether a sphere (the unit's world sphere) is wholly outside the view.
    bool Offscreen(SPHERE &s);
    bool Offscreen();
    bool CanCheatOrder(COrder *o);
    // One step of each repair toward the backed-up statistics.
    void RepairArmor();
    void RepairMovement1();
    void RepairMovement2();
    void RepairManoeuvrability();
    void RepairPerksFlaws();

    void InitializeMovingParts();
    // Spin of part i (0 to 7) in revolutions per second, and whether it spins.
    void ControlMovingPart(int i, float revolutionsPerSecond, bool active);

    // Floor test segments along which the collision solver looks for the
    // floor under the unit; i from 0 to 7. Get answers false past the count.
    void SetFloorCollisionVector(int i, Vector_3D_Class start, Vector_3D_Class end);
    bool GetFloorCollisionVector(int i, Vector_3D_Class &start, Vector_3D_Class &end);
    // Adds to the direction the collision code asks an AI unit to steer along.
    void SetCollisionDirection(Vector_3D_Class v);
    bool GetCollisionFlag() const { return collisionFlag != 0; }
    bool MovementCollision() const { return collisionDirectionSet != 0; }
    // Hit accounting of the firing unit's brain: what a round it fires may
    // deal, and what a round that struck a unit of a side dealt.
    void AttemptDamage(DAMAGE_TYPE &w);
    void SuccessfulDamage(CBullet *bullet, Entity_Class *victim);
    Shadow_Geometry_Class *GetShadow() { return shadow; }
    // Makes the unit's shadow texture (once), seen up to the distance of
    // its class (the vehicle classes choose theirs); drawing refreshes it.
    void CreateShadow(unsigned distanceClass);

private:
    void Take_Flag(CFlag_Class *flag);
    void Draw_Carried_Flag(Camera_Class &camera);
    void Put_Flag_Down(bool announce);

protected:
    // The hand weapon onto an aiming joint "join" of its own (held within
    // half a degree); a weapon already on one stays where it is.
    void Hang_On_Join(CWeapon *weapon);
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
    // The weapon lines of the unit's text definition: where a world read
    // from text finds the definition file of a weapon built later (a rack
    // rebuilt from a weapon list, a dropped copy).
    Text_Weapon textWeapons[WEAPON_RACK_SLOTS];
    int textWeaponCount = 0;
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
    int32_t closeCombatBonus = 2;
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
    uint8_t moveFlags = 0;   // bit 0 move-avoid

private:
    void Set_Class_Defaults();
    // Initialize of a unit that has lived: releases what it holds, then
    // the class defaults.
    void Reset_Live_Unit();
    void Finish_Definition();
    // Definition blocks of the text reader.
    bool Load_Text(FILE *file);
    // Rack building shared by the readers.
    void Dismantle_Rack();
    bool Hand_Hangs_Elsewhere();
    void Take_Out_Of_Slot(int slot);
    void Count_And_Mount(CWeapon *weapon, int slot, bool gearReader, bool mountIt);
    // A new weapon's token and ids, and its place in the world's list.
    void Register_Weapon(CWeapon *weapon, int token);
    void Finish_Rack(bool gearReader);
    void Release_Sounds();
    bool Load_Geometry(const char *model, int level);
    // A Damage_Hierarchy "Part" line: the part's damage class and hit
    // points, and the damage and detail textures current in the reader.
    void Apply_Part_Damage(const char *part, int damageClass, int points, FACE_MATERIAL *damageMap,
                           FACE_MATERIAL *detailMap);
    void Set_Detection(int token, float value);
    void Set_Stat_Int(int token, int value, bool storeSize);
    void Set_Stat_Float(int token, float value);
    void Set_Sound(int token, const char *name);
    void Set_Damages(int points);
    // The rack of a text or tokenised definition (buffers given for the
    // tokenised one).
    void Build_Definition_Rack(const Text_Weapon *entries, int count, int active, char **buffers);
    // The text definition file of a weapon of `token` for a unit without
    // definition buffers, empty when none is known.
    std::string Text_Weapon_File(int token);
    // A weapon of `token` read from the text file at `path`, registered;
    // null, logged, when `mustRead` and the file was not read.
    CWeapon *Build_Text_Weapon(int token, const char *path, bool mustRead);
    void Unhook(CWeapon *weapon);
};

// The collision pass's word that a damaging projectile passed through the
// cluster of `object`: a unit is told of the near miss.
void Entity_Near_Miss(Hierarchy_Object_Class *object, Hierarchy_Object_Class *projectile);

// True once this machine's network game has ended: from then on nothing
// here takes damage or dies of a hit. The others read this machine's
// tallies as they stood at its end, and a death it counted later (its own
// shells still falling, or its copy of another player struck) would reach
// them after they had stopped, or never. A death another machine reports
// for its own unit is still repeated here.
bool Hits_Are_Over();

// A blast of `size` at the unit, carrying the unit's damage kinds with a
// small amount, put into the terrain's projectile list.
void DoExplode(Entity_Class *unit, char *, double size);

// The debris a unit throws when it explodes: the chunk's two figures, its
// lifetime and its two type numbers. Filled by the debris code; without it
// an explosion throws nothing.
struct Entity_Debris {
    float first, second;
    int lifetime;
    int type1, type2;
};
extern void (*Entity_Throw_Debris)(Entity_Class *unit, const Entity_Debris &debris);
