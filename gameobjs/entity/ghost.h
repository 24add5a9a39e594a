// Two small scenery units the world-object factory places. A ghost carries
// one particle effect, started at the first model part whose name tells
// the effect ("fre0" .. "wae9": fire, smoke, electricity, water). A spawn
// point marks where units of its team enter the world. Main thread.
#pragma once

#include <cstdint>

#include "gameobjs/entity/entity.h"

class Ghost_Class : public Entity_Class {
public:
    Ghost_Class(char *name, char *buffer, char **buffers);
    ~Ghost_Class() override;

    void InitializeParticleEffects(bool) override;
    void Death() override;
    // The motor sound, when it has one, runs from placement on, at the
    // juke box's top sound level only.
    void StartMotorSound();
    // Stops the effect, when there is one.
    void KillParticles();
    int GetGhostEffect() const { return ghostEffect; }

private:
    int32_t ghostEffect;
};

class CSpawn_Class : public Entity_Class {
public:
    CSpawn_Class(char *name, char *buffer, char **buffers) : Entity_Class(name, false, buffer, buffers) {}
    ~CSpawn_Class() override;

    // The motor sound, when it has one, runs from placement on.
    void StartMotorSound();

    int16_t spawnTeam = 0;   // 1 to 4, set by the factory
};
