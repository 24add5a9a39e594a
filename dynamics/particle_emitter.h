// psEMITTER: releases the particles of one emitter entry of a played effect
// at the rate its record sets for each moment of its life, spread along the
// path it moved since the last step, and links consecutive particles for
// trails. It stands free (fixed or flying), or follows a part of a unit
// (holding a reference on it); a muzzle flash keeps its particles in the
// muzzle's own frame. Emitters come from the engine's pool and are stepped
// by the engine. Main thread only.
#pragma once

#include "dynamics/particles.h"

class psEMITTER : public psBASE_CLASS_ORIENTED {
public:
    void psSetEmitterData(tagpsEMITTER_DATA *record, float scale);
    void psSetParticleData(tagpsPARTICLE_DATA *data) { _ParticleData = data; }
    tagpsPARTICLE_DATA *psGetParticleData() const { return _ParticleData; }
    tagpsEMITTER_DATA *psGetEmitterData() const { return _EmitterData; }
    void psSetParentObject(Hierarchy_Object_Class *parent);
    void psRemoveParentObject();
    Hierarchy_Object_Class *psGetParentObject() const { return parent; }
    bool psIsEmitting() const { return emitting != 0; }
    void psStart();
    void psStop() { emitting = 0; }
    void psSetPosition(const Vector_3D_Class &p);
    // One step; -1 when the emitter must go back to the pool.
    int psUpdate(float step);
    // An attached emitter's velocity, estimated from its motion per frame.
    void psRender(Camera_Class &camera, float frameTime);
    void psNotifyParticleDeath() { --_NumParticles; }
    // Particles due between the life fractions t1 <= t2, both in [0, 1).
    int psCalculateNumberParticlesToRelease(float t1, float t2) const;
    void _psReserveThisManyParticles(int n);
    psPARTICLE *_psGetNextParticle();
    void _psEmitParticle(psPARTICLE *particle, const Vector_3D_Class &at, float particleScale);
    int psCOMPUTE_MUZZLE_HACK_STUFF(Camera_Class &camera, float &depth);
    void psRESET_MUZZLE_HACK_STUFF();
    Matrix_3D_Class &psGET_MUZZLE_HACK_MATRIX();
    int psNumParticles() const { return _NumParticles; }

    Matrix_3D_Class baseMatrix;
    unsigned int colour = 0;
    float scale = 0;

private:
    bool psFollowParent();
    void psFly(float step);
    void psRelease();
    Vector_3D_Class psEmissionDirection();

    tagpsPARTICLE_DATA *_ParticleData = nullptr;
    tagpsEMITTER_DATA *_EmitterData = nullptr;
    Hierarchy_Object_Class *parent = nullptr;
    float coneCosine = 0;
    float coneSine = 0;
    int32_t emitting = 0;
    Vector_3D_Class previousPosition{0, 0, 0};
    Vector_3D_Class renderPosition{0, 0, 0};
    uint32_t lastRelease = 0;
    psPARTICLE *lastParticle = nullptr;
    int32_t lastParticleHandle = 0;
    int32_t _NumParticles = 0;
    unsigned char muzzleComputed = 0;
    int32_t muzzleVisibility = 0;
    float muzzleDepth = 0;
    Matrix_3D_Class muzzleMatrix;
    tagdbNODE *reserved = nullptr;
};
