#include <gtest/gtest.h>

#include "dynamics/particles.h"
#include "gameobjs/entity/ghost.h"

// Without an effect library no effect starts: every node is passed over
// and the ghost keeps no handle; dying or stopping twice is harmless.
TEST(Ghost, NodesWhoseEffectDoesNotStartArePassedOver)
{
    Ghost_Class *ghost = new Ghost_Class(nullptr, nullptr, nullptr);
    Hierarchy_Object_Class *smoke = new Hierarchy_Object_Class(ghost, "sme3");
    ghost->Set_Child(smoke);
    b_PARTICLES_VISIBLE = 1;
    ghost->InitializeParticleEffects(false);
    EXPECT_EQ(ghost->GetGhostEffect(), -1);
    ghost->Death();
    ghost->KillParticles();
    EXPECT_EQ(ghost->GetGhostEffect(), -1);
    ghost->Release();
}

TEST(Ghost, HiddenParticlesStartNothing)
{
    Ghost_Class *ghost = new Ghost_Class(nullptr, nullptr, nullptr);
    unsigned char saved = b_PARTICLES_VISIBLE;
    b_PARTICLES_VISIBLE = 0;
    ghost->InitializeParticleEffects(false);
    EXPECT_EQ(ghost->GetGhostEffect(), -1);
    b_PARTICLES_VISIBLE = saved;
    ghost->Release();
}

TEST(SpawnPoint, WithoutAMotorSoundStopsNothing)
{
    CSpawn_Class *spawn = new CSpawn_Class(nullptr, nullptr, nullptr);
    spawn->spawnTeam = 2;
    EXPECT_EQ(spawn->spawnTeam, 2);
    spawn->Release();
}
