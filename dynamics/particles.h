// The particle engine: psPARTICLE_SYSTEM owns the particle, emitter and
// velocity-field pools and the effect records of the particle data files;
// effects are started by name at a position (optionally following a part
// of a unit) and known afterwards by an integer identifier, 0 meaning that
// nothing started. The one engine is psMT7_ParticleSystem: the mission
// runtime initialises it when a scene loads, updates and draws it every
// frame, and kills it when the scene closes. Single particles can also be
// made outside any effect. Main thread only.
// Bodies filled by the visual-effects subsystem; until then the engine is never ready and every call answers 0.
#pragma once

#include <cstdint>

#include "host/ref_class.h"
#include "math3d/math3d.h"

class Camera_Class;
class Hierarchy_Object_Class;
class psEMITTER;
class psPARTICLE;
struct tagpsPARTICLE_DATA;
struct tagpsPE_DATA;

class psPARTICLE_SYSTEM {
public:
    psPARTICLE_SYSTEM() = default;

    // 0, or -1 on failure; the name is not used.
    int psInit(char *name, int maxEmitters, int maxParticles, int maxFields);
    void psKill();
    void psUpdate(float dt);
    void psRender(Camera_Class &camera, float dt);
    // Starts a loaded effect; its identifier.
    int psPlayParticleEffect(tagpsPE_DATA *effect, const Vector_3D_Class &position, float scale,
                             Hierarchy_Object_Class *parent, const Matrix_3D_Class &matrix, int fieldSign,
                             unsigned int colour);
    // Runs the identifier's emitters ahead by `time`; their count.
    int psSimulateEmitters(int identifier, float time);
    // Gives every particle of identifier `from` the identifier `to`; how
    // many changed.
    int psChangeParticleIdentifier(int from, int to);
    bool psRandomizeEmitterStarts(int identifier);
    bool IsReady() const { return ready != 0; }

    // Loaded records by exact name; null when there is none.
    tagpsPE_DATA *_FindParticleEffectData(char *name);
    tagpsPARTICLE_DATA *_FindParticleData(char *name);
    // A single particle outside any emitter, or null; and its return to
    // the pool.
    psPARTICLE *psCreateParticle(tagpsPARTICLE_DATA *data);
    void psDestroyParticle(psPARTICLE *particle);

    // Shown by the frame-rate display.
    int liveEmitters = 0;
    int liveParticles = 0;
    int liveFields = 0;
    uint16_t maxEmitters = 0;
    uint16_t maxParticles = 0;

private:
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
// Destroys the emitters and velocity fields of an identifier.
void psStopParticleEffect(int identifier);
// Destroys the particles of an identifier.
void psStopParticles(int identifier);
void psStopAllParticleEffects();
void psRandomizeEmitterStarts(int identifier);
// The wind felt by particles and its gusting strength.
void psSetGlobalWindVariables(Vector_3D_Class wind, float turbulence);

// What particles, emitters and velocity fields share. The pools reuse
// objects: a holder keeps the handle it saw and compares it before touching
// the object again (the handle changes with every new life).
class psBASE_CLASS : public Ref_Class {
public:
    psPARTICLE_SYSTEM *owner = nullptr;
    uint32_t age = 0;
    float rate = 0;
    Vector_3D_Class position{0, 0, 0};
    Vector_3D_Class velocity{0, 0, 0};
    int32_t effectIdentifier = 0;
    int32_t handle = 0;   // 0 while resting in a pool
};

class psPARTICLE : public psBASE_CLASS {
public:
    void psSetScale(float scale);
    void psSetVelocity(const Vector_3D_Class &velocity);
    // Kept with the target's handle (trails, emitter notices).
    void psSetEmitter(psEMITTER *emitter);
    void psSetPreviousParticle(psPARTICLE *previous);

    unsigned int baseColor = 0;   // 24-bit RGB of the effect

    // Segment length scale of drawn trails (set from the particle detail).
    static float TRAIL_SCALE;
    // The water height particles meet.
    static float WATER_LEVEL;
};

// The usual particle colour.
extern unsigned int psPARTICLE_WHITE;
// Particles wanted; read before effects are made.
extern unsigned char b_PARTICLES_VISIBLE;
// The squared distance within which other subsystems make effects.
extern int PARTICLE_DIST_THRESHOLD;
