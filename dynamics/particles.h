// The particle engine: psPARTICLE_SYSTEM owns the particle, emitter and
// velocity-field pools and the records of the particle data files; effects
// are started by name at a position (optionally following a part of a unit)
// and known afterwards by an integer identifier, 0 meaning that nothing
// started. The one engine is psMT7_ParticleSystem: the mission runtime
// initialises it when a scene loads, updates and draws it every frame, and
// kills it when the scene closes; without its data it stays unavailable and
// every request answers 0. Single particles can also be made outside any
// effect. Objects of the pools are plain memory of the engine; a holder of a
// pooled object keeps the handle it saw with it. Main thread only.
#pragma once

#include <cstdint>

#include "dynamics/particle_containers.h"
#include "dynamics/particle_data.h"
#include "host/ref_class.h"
#include "math3d/math3d.h"

class Camera_Class;
class FACE_MATERIAL;
class Hierarchy_Object_Class;
class psEMITTER;
class psPARTICLE;
class psVELOCITY_FIELD;
template <class T, class K>
class Heap_Class;

// Fixed step of the engine's simulation, and the most steps of one update.
constexpr float PS_STEP = 0.03333f;
constexpr int PS_MAX_STEPS = 5;

class psPARTICLE_SYSTEM {
public:
    psPARTICLE_SYSTEM() = default;
    psPARTICLE_SYSTEM(const psPARTICLE_SYSTEM &) = delete;
    psPARTICLE_SYSTEM &operator=(const psPARTICLE_SYSTEM &) = delete;

    // Loads the data of the particle detail's folder and makes the pools;
    // 0, or -1 (the engine stays unavailable). The name is not used.
    int psInit(char *name, int maxEmitters, int maxParticles, int maxFields);
    // Returns every object, frees data and pools; unavailable afterwards.
    void psKill();
    // 0 or -1; psReLoad releases the loaded records first.
    int psLoad(char *name);
    int psReLoad(char *name);
    // Advances everything by the frame time in fixed steps; -1 when not ready.
    int psUpdate(float dt);
    // Starts or stops emitters by distance, draws the particles back to front.
    int psRender(Camera_Class &camera, float frameTime);

    // Starts a loaded effect; its identifier (also when no part of it could
    // be made).
    int psPlayParticleEffect(tagpsPE_DATA *effect, const Vector_3D_Class &position, float scale,
                             Hierarchy_Object_Class *parent, const Matrix_3D_Class &matrix, int fieldSign,
                             unsigned int colour);
    // The named effect, or 0 when not ready or no record has that name.
    int psCreateParticleEffect(char *name, const Vector_3D_Class &position, float scale,
                               Hierarchy_Object_Class *parent, const Matrix_3D_Class &matrix, int fieldSign,
                               unsigned int colour);
    // Runs the identifier's emitters ahead by `time`; their count.
    int psSimulateEmitters(int identifier, float time);
    void psStopAllParticleEffects();
    psPARTICLE *psCreateParticle(tagpsPARTICLE_DATA *data);
    void psAddParticle(psPARTICLE *particle, tagpsPARTICLE_DATA *data);
    // Detaches up to n idle particles as a chain of free-list nodes (never
    // more than the free list holds).
    tagdbNODE *psReserveParticles(int n);
    void psDestroyParticle(psPARTICLE *particle);
    void psDestroyParticle(int identifier);
    psEMITTER *psCreateEmitter(tagpsEMITTER_DATA *emitterData, tagpsPARTICLE_DATA *particleData,
                               Hierarchy_Object_Class *parent, float scale, int identifier);
    psEMITTER *psCreateEmitter(char *emitterName, char *particleName, Hierarchy_Object_Class *parent, float scale,
                               int identifier);
    void psDestroyEmitter(psEMITTER *emitter);
    void psDestroyEmitter(int identifier);
    psVELOCITY_FIELD *psCreateVelocityField(tagpsVELOCITY_FIELD_DATA *data, Hierarchy_Object_Class *parent,
                                            float scale, int identifier);
    psVELOCITY_FIELD *psCreateVelocityField(char *name, Hierarchy_Object_Class *parent, float scale,
                                            int identifier);
    void psDestroyVelocityField(psVELOCITY_FIELD *field);
    void psDestroyVelocityField(int identifier);
    void psSwitchEffect(int identifier, bool on);
    bool psRandomizeEmitterStarts(int identifier);
    // Gives every particle of identifier `from` the identifier `to`; how
    // many changed.
    int psChangeParticleIdentifier(int from, int to);
    int32_t psGetNextHandle();
    bool IsReady() const { return ready != 0; }

    // Loaded records by exact name; null when there is none.
    tagpsPARTICLE_DATA *_FindParticleData(char *name);
    tagpsEMITTER_DATA *_FindEmitterData(char *name);
    tagpsVELOCITY_FIELD_DATA *_FindVelocityFieldData(char *name);
    tagpsPE_DATA *_FindParticleEffectData(char *name);
    psPARTICLE *_GetOldestParticle();

    // The loading steps (0, or -1 when no file of the kind is found).
    int _LoadParticleData();
    int _LoadEmitterData();
    int _LoadVelocityFieldData();
    int _LoadParticleEffectData();
    void _InitializeParticleEffectData();
    void _PreLoadTextures();
    void _KillParticleData();
    void _KillEmitterData();
    void _KillVelocityFieldData();
    void _KillParticleEffectData();
    void _KillData();

    // What the records' handles stand for.
    FACE_MATERIAL *psMaterial(uint32_t handle) const;
    psVELOCITY_GRID *psGrid(uint32_t handle) const;
    tagpsEMITTER_DATA *psEmitterRecord(uint32_t handle) const;
    tagpsPARTICLE_DATA *psParticleRecord(uint32_t handle) const;
    tagpsVELOCITY_FIELD_DATA *psFieldRecord(uint32_t handle) const;

    // The live lists, for the engine's own objects and tests.
    dbDBASE *psLiveParticles() const { return liveParticleList; }
    dbDBASE *psLiveEmitters() const { return liveEmitterList; }
    dbDBASE *psLiveFields() const { return liveFieldList; }
    int psFreeParticles() const;
    float psCarriedRemainder() const { return carriedRemainder; }
    float psLastStep() const { return lastStep; }
    int psLastStepCount() const { return lastStepCount; }
    // Puts the handle counter where a test wants it (near its wrap).
    void psSetHandleCounter(int32_t value) { nextHandle = value; }

    // Shown by the frame-rate display.
    int liveEmitters = 0;
    int liveParticles = 0;
    int liveFields = 0;
    int maxEmitters = 0;
    int maxParticles = 0;
    int maxFields = 0;

private:
    bool psMakePools();
    void psUpdateStep(float step);
    void psUpdateGusts(float elapsed);
    // Back to the pool; node: the object's node of its live list, when the
    // caller walks that list (else it is searched).
    void psReturnParticle(psPARTICLE *particle, tagdbNODE *node = nullptr);
    void psReturnEmitter(psEMITTER *emitter, tagdbNODE *node = nullptr);
    void psReturnField(psVELOCITY_FIELD *field, tagdbNODE *node = nullptr);
    void psInsertParticle(psPARTICLE *particle, tagpsPARTICLE_DATA *data);
    psEMITTER *psTakeEmitter();
    void psPlayFields(tagpsPE_DATA *effect, int identifier, const Vector_3D_Class &position, float scale,
                      Hierarchy_Object_Class *parent, const Matrix_3D_Class &matrix, int fieldSign);
    void psPlayEmitter(tagpsPE_DATA *effect, int entry, int identifier, const Vector_3D_Class &position,
                       float scale, Hierarchy_Object_Class *parent, const Matrix_3D_Class &matrix,
                       unsigned int colour);
    void psDrawSorted(Camera_Class &camera);

    dbDBASE *liveEmitterList = nullptr;
    dbDBASE *liveParticleList = nullptr;
    dbDBASE *liveFieldList = nullptr;
    dbDBASE *particleDataList = nullptr;
    dbDBASE *emitterDataList = nullptr;
    dbDBASE *fieldDataList = nullptr;
    dbDBASE *effectDataList = nullptr;
    dbDBASE *freeParticleList = nullptr;
    dbDBASE *freeEmitterList = nullptr;
    dbDBASE *freeFieldList = nullptr;
    psPARTICLE *particleArray = nullptr;
    psEMITTER *emitterArray = nullptr;
    psVELOCITY_FIELD *fieldArray = nullptr;
    psHANDLE_TABLE references;   // materials, grids and resolved records
    int32_t nextHandle = 1;
    float carriedRemainder = 0;
    float lastStep = 0;
    int lastStepCount = 0;
    unsigned char ready = 0;   // 1 after a successful psInit
};

extern psPARTICLE_SYSTEM psMT7_ParticleSystem;

// Starts the named effect; its identifier, 0 when nothing started.
int psCreateParticleEffect(char *name, const Vector_3D_Class &position, float scale, Hierarchy_Object_Class *parent,
                           const Matrix_3D_Class &matrix, int fieldSign, unsigned int colour);
// The same for a loaded effect record.
int psPlayParticleEffect(tagpsPE_DATA *effect, const Vector_3D_Class &position, float scale,
                         Hierarchy_Object_Class *parent, const Matrix_3D_Class &matrix, int fieldSign,
                         unsigned int colour);
// Destroys the emitters and velocity fields of an identifier; its released
// particles live on.
void psStopParticleEffect(int identifier);
// Destroys the particles of an identifier.
void psStopParticles(int identifier);
void psStopAllParticleEffects();
void psRandomizeEmitterStarts(int identifier);
void psTurnEffectOn(int identifier);
void psTurnEffectOff(int identifier);
// The wind felt by particles and its gusting strength.
void psSetGlobalWindVariables(Vector_3D_Class wind, float turbulence);

// The engine's global state beside the instance.
extern Vector_3D_Class psGlobalWindVector;
extern double psGlobalWindMagnitude;
extern double psGlobalTurbulenceMagnitude;
extern unsigned char WIND_counter;
extern int32_t WIND_gustingCurrently;
extern int psParticleEffectIdentifier;
enum { PS_RANDOM_VECTORS = 4096, PS_RANDOM_VECTOR_MASK = 0xfff };
// Random unit directions; users pick one with Effect_Random() & PS_RANDOM_VECTOR_MASK.
extern LONG_VECTOR_3D psRandomVectorTable[PS_RANDOM_VECTORS];
extern const double PARTICLE_PHYSICS_GRAVITATIONAL_CONSTANT;
// Fills psRandomVectorTable from Effect_Random() (psInit does it).
void psFillRandomVectorTable();

// What particles, emitters and velocity fields share. The pools reuse
// objects: a holder keeps the handle it saw and compares it before touching
// the object again (the handle changes with every new life).
class psBASE_CLASS : public Ref_Class {
public:
    // Starts a life: age 0, a life of base + u * random seconds, a new handle.
    void psInit(psPARTICLE_SYSTEM *owner, float lifeBase, float lifeRandom);
    void psSetShape(char *) {}
    // age += step * rate rounded toward zero; true when it wraps (the life
    // is over), also for a step longer than the whole life.
    bool psAdvanceAge(float step);
    // The time index (0..255) with which the over-life tables are read.
    unsigned char psTimeIndex() const { return static_cast<unsigned char>(age >> 24); }

    psPARTICLE_SYSTEM *owner = nullptr;
    uint32_t age = 0;   // fraction of the life in units of 2^-32
    float rate = 0;     // age units per second
    Vector_3D_Class position{0, 0, 0};
    Vector_3D_Class velocity{0, 0, 0};
    int32_t effectIdentifier = 0;
    int32_t spare = 0;
    int32_t handle = 0;   // 0 while resting in a pool
};

class psBASE_CLASS_ORIENTED : public psBASE_CLASS {
public:
    void psSetAttitude(const Matrix_3D_Class &m) { attitude = m; }
    Matrix_3D_Class attitude;
};

class psPARTICLE : public psBASE_CLASS {
public:
    typedef void (psPARTICLE::*UpdateFunc)(float step);
    enum { UPDATE_ROUTINES = 9, UPDATE_RESTING = 8 };

    // Fills the update table; the _LOW wind routines at particle detail 0, 2.
    static void InitUpdateFuncs();

    void psSetParticleData(tagpsPARTICLE_DATA *data);
    tagpsPARTICLE_DATA *GetData() const { return _ParticleData; }
    // -1 when the life is over, else runs the update routine; 0.
    int psUpdate(float step);
    void psRunUpdate(float step) { (this->*pUpdateFunc)(step); }
    void psSetVelocity(const Vector_3D_Class &velocity);
    void psSetScale(float s) { scale = s; }
    void psSetBaseColor(unsigned int colour) { baseColor = colour; }
    void psAddToWindVelocity(const Vector_3D_Class &v) { windVelocity += v; }
    float psGetSize() const { return psGetSize(psTimeIndex()); }
    float psGetSize(unsigned char index) const;
    unsigned int psGetColor(unsigned char index) const;
    // Whether the record's texture and blend equal key; else key takes them.
    bool IsSameTexture(uintptr_t &key) const;
    uintptr_t psBatchKey() const;
    // Kept with the target's handle (trails, emitter notices).
    void psSetPreviousParticle(psPARTICLE *previous);
    void psSetEmitter(psEMITTER *emitter);
    psEMITTER *psGetEmitter() const { return emitter; }
    void psNotifyDeath();
    void psRender(Camera_Class &camera);
    // Which update routine runs (an index of the table), for tests.
    int psUpdateIndex() const { return updateIndex; }

    unsigned int baseColor = 0;   // the effect's colour
    Vector_3D_Class cameraPosition{0, 0, 0};
    int32_t visibility = 0;   // negative: not drawn this frame
    tagpsPARTICLE_DATA *_ParticleData = nullptr;
    psPARTICLE *previousParticle = nullptr;
    int32_t previousHandle = 0;
    psEMITTER *emitter = nullptr;
    int32_t emitterHandle = 0;
    Vector_3D_Class windVelocity{0, 0, 0};   // what drag pulls toward
    float scale = 1.0f;
    UpdateFunc pUpdateFunc = nullptr;
    int updateIndex = -1;   // the table entry of pUpdateFunc

    static UpdateFunc pUpdate[UPDATE_ROUTINES];
    // Segment length scale of drawn trails (set from the particle detail).
    static float TRAIL_SCALE;
    // The water height particles meet.
    static float WATER_LEVEL;

private:
    void _psUpdateNoDragNoGravity(float dt);
    void _psUpdateHasDragNoGravityNoWind(float dt);
    void _psUpdateNoDragHasGravity(float dt);
    void _psUpdateHasDragHasGravityNoWind(float dt);
    void _psUpdateDoNothing(float dt);
    void _psUpdateHasDragNoGravityHasWind(float dt);
    void _psUpdateHasDragNoGravityHasWind_LOW(float dt);
    void _psUpdateHasDragHasGravityHasWind(float dt);
    void _psUpdateHasDragHasGravityHasWind_LOW(float dt);
    Vector_3D_Class psGustWind(bool nearGround, float dt) const;
    void psApplyWindDrag(float dt, bool full, bool gravity);
    void psRenderTrail(Camera_Class &camera);
    void psRenderFlat(Camera_Class &camera, double height, int frame);
    void psRenderFacing(Camera_Class &camera, const Vector_3D_Class &at, float halfSize, unsigned int colour,
                        int clip, int frame);
    int psAnimationFrame() const;
};

// a * b / the camera's horizontal projection scale.
float CalcScreenSpace(Camera_Class &camera, float a, float b);
// One camera-space square; vertex j takes corner (turn + j) mod 4.
void psRenderSingleBitmap(Camera_Class &camera, Vector_3D_Class position, float halfSize, unsigned int colour,
                          int clip, tagpsUV *corners, unsigned int turn);

// The usual particle colour.
extern unsigned int psPARTICLE_WHITE;
// Particles wanted; read before effects are made.
extern unsigned char b_PARTICLES_VISIBLE;
// The squared distance within which other subsystems make effects.
extern int PARTICLE_DIST_THRESHOLD;
