#include "dynamics/particles.h"

psPARTICLE_SYSTEM psMT7_ParticleSystem;
float psPARTICLE::TRAIL_SCALE = 1.0f;
float psPARTICLE::WATER_LEVEL = -1000.0f;
int PARTICLE_DIST_THRESHOLD = 62500;
unsigned int psPARTICLE_WHITE = 0xFFFFFFFF;
unsigned char b_PARTICLES_VISIBLE = 1;

int psPARTICLE_SYSTEM::psInit(char *, int, int, int)
{
    return 0;
}
void psPARTICLE_SYSTEM::psKill()
{
    ready = 0;
}
void psPARTICLE_SYSTEM::psUpdate(float) {}
void psPARTICLE_SYSTEM::psRender(Camera_Class &, float) {}
int psPARTICLE_SYSTEM::psPlayParticleEffect(tagpsPE_DATA *, const Vector_3D_Class &, float, Hierarchy_Object_Class *,
                                            const Matrix_3D_Class &, int, unsigned int)
{
    return 0;
}
int psPARTICLE_SYSTEM::psSimulateEmitters(int, float)
{
    return 0;
}
int psPARTICLE_SYSTEM::psChangeParticleIdentifier(int, int)
{
    return 0;
}
bool psPARTICLE_SYSTEM::psRandomizeEmitterStarts(int)
{
    return false;
}

tagpsPE_DATA *psPARTICLE_SYSTEM::_FindParticleEffectData(char *)
{
    return nullptr;
}
tagpsPARTICLE_DATA *psPARTICLE_SYSTEM::_FindParticleData(char *)
{
    return nullptr;
}
psPARTICLE *psPARTICLE_SYSTEM::psCreateParticle(tagpsPARTICLE_DATA *)
{
    return nullptr;
}
void psPARTICLE_SYSTEM::psDestroyParticle(psPARTICLE *) {}

void psPARTICLE::psSetScale(float) {}
void psPARTICLE::psSetVelocity(const Vector_3D_Class &) {}
void psPARTICLE::psSetEmitter(psEMITTER *) {}
void psPARTICLE::psSetPreviousParticle(psPARTICLE *) {}

int psCreateParticleEffect(char *, const Vector_3D_Class &, float, Hierarchy_Object_Class *, const Matrix_3D_Class &,
                           int, unsigned int)
{
    return 0;
}

int psPlayParticleEffect(tagpsPE_DATA *effect, const Vector_3D_Class &position, float scale,
                         Hierarchy_Object_Class *parent, const Matrix_3D_Class &matrix, int fieldSign,
                         unsigned int colour)
{
    return psMT7_ParticleSystem.psPlayParticleEffect(effect, position, scale, parent, matrix, fieldSign, colour);
}

void psStopParticleEffect(int) {}
void psStopParticles(int) {}
void psStopAllParticleEffects() {}
void psRandomizeEmitterStarts(int identifier)
{
    psMT7_ParticleSystem.psRandomizeEmitterStarts(identifier);
}
void psSetGlobalWindVariables(Vector_3D_Class, float) {}
