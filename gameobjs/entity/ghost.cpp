/*
 * Gives a ghost its particle effect and motor sound, and a spawn point its sound. The effect's
 * handle, ghostEffect, links the steps: InitializeParticleEffects stores it, and KillParticles,
 * run by both Death and the destructor, stops it. The destructors also stop the motor sounds.
 */
#include "gameobjs/entity/ghost.h"

#include <cctype>
#include <cstdio>

#include "dynamics/particles.h"
#include "sound/jukebox.h"

namespace {

// Effect nodes, in search order.
const char *const EFFECT_PREFIXES[] = {"fre", "sme", "ele", "wae"};
const int NODES_PER_PREFIX = 10;
const float EFFECT_SCALE = 2.0f;

} // namespace

Ghost_Class::Ghost_Class(char *name, char *buffer, char **buffers)
    : Entity_Class(name, false, buffer, buffers), ghostEffect(-1)
{
}

Ghost_Class::~Ghost_Class()
{
    KillParticles();
    if (motorSound && JukeBox)
        JukeBox->Stop(motorSound);
}

void Ghost_Class::StartMotorSound()
{
    if (motorSound && JukeBox && JukeBox->GetSoundLevel() >= JUKEBOX_TOP_LEVEL)
        JukeBox->PlaySound(motorSound);
}

void Ghost_Class::InitializeParticleEffects(bool)
{
    if (!b_PARTICLES_VISIBLE)
        return;
    // The prefix is the outer loop, so part fre9 is tried before sme0.
    for (const char *prefix : EFFECT_PREFIXES)
        for (int n = 0; n < NODES_PER_PREFIX; ++n) {
            char node[16];
            snprintf(node, sizeof node, "%s%d", prefix, n);
            Hierarchy_Object_Class *part = FindBodyPart(node);
            if (!part)
                continue;
            Vector_3D_Class position = Find_Parent_Transform(part, nullptr).Position();
            // The effect is named after its node in capitals: part fre0 starts effect FRE0.
            char effect[16];
            for (int i = 0; i < 16; ++i)
                effect[i] = static_cast<char>(toupper(static_cast<unsigned char>(node[i])));
            Matrix_3D_Class identity;
            int handle = psCreateParticleEffect(effect, position, EFFECT_SCALE, nullptr, identity, 1, psPARTICLE_WHITE);
            if (handle == 0)
                continue;   // that effect did not start: the search goes on
            psRandomizeEmitterStarts(handle);
            // A failed start's 0 must not be stored, as KillParticles takes 0 for a running
            // effect.
            ghostEffect = handle;
            return;
        }
}

void Ghost_Class::KillParticles()
{
    if (ghostEffect >= 0)
        psStopParticleEffect(ghostEffect);
    // Back to no effect, so the destructor after Death does not stop the same handle twice.
    ghostEffect = -1;
}

void Ghost_Class::Death()
{
    KillParticles();
    Entity_Class::Death();
}

void CSpawn_Class::StartMotorSound()
{
    if (motorSound && JukeBox)
        JukeBox->PlaySound(motorSound);
}

CSpawn_Class::~CSpawn_Class()
{
    if (motorSound && JukeBox)
        JukeBox->Stop(motorSound);
}
