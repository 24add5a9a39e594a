#include "util/sim_random.h"

namespace {

// A 64-bit linear congruential stream (Knuth's MMIX constants), its high
// bits drawn: the same numbers on every machine.
constexpr uint64_t SIM_RANDOM_MULTIPLIER = 6364136223846793005ull;
constexpr uint64_t SIM_RANDOM_INCREMENT = 1442695040888963407ull;
// The effects' stream steps by another increment: seeded alike, the two
// streams still draw different numbers.
constexpr uint64_t EFFECT_RANDOM_INCREMENT = 1013904223ull;
constexpr uint32_t SIM_RANDOM_DEFAULT_SEED = 1;

uint64_t Sim_Random_State = SIM_RANDOM_DEFAULT_SEED;
uint64_t Effect_Random_State = SIM_RANDOM_DEFAULT_SEED;

int32_t Next_Draw(uint64_t &state, uint64_t increment)
{
    state = state * SIM_RANDOM_MULTIPLIER + increment;
    return static_cast<int32_t>(state >> 33);
}

}   // namespace

void Sim_Random_Seed(uint32_t seed) { Sim_Random_State = seed; }

int32_t Sim_Random() { return Next_Draw(Sim_Random_State, SIM_RANDOM_INCREMENT); }

void Effect_Random_Seed(uint32_t seed) { Effect_Random_State = seed; }

int32_t Effect_Random() { return Next_Draw(Effect_Random_State, EFFECT_RANDOM_INCREMENT); }
