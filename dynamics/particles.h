// The particle engine: psPARTICLE_SYSTEM owns the particle, emitter and
// velocity-field pools and the effect records of the particle data files;
// effects are started by name at a position (optionally following a part
// of a unit) and known afterwards by an integer identifier, 0 meaning that
// nothing started. The one engine is psMT7_ParticleSystem: the mission
// runtime initialises it when a scene loads, updates and draws it every
// frame, and kills it when the scene closes. Main thread only.
// Bodies filled by the visual-effects subsystem; until then the engine is never ready and every call answers 0.
#pragma once

#include <cstdint>

#include "math3d/math3d.h"

class Camera_Class;
class Hierarchy_Object_Class;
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

class psPARTICLE {
public:
    // Segment length scale of drawn trails (set from the particle detail).
    static float TRAIL_SCALE;
};

// The usual particle colour.
extern unsigned int psPARTICLE_WHITE;
// Particles wanted; read before effects are made.
extern unsigned char b_PARTICLES_VISIBLE;
