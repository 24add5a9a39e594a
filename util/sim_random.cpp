#include "util/sim_random.h"

namespace {

// A 64-bit linear congruential stream (Knuth's MMIX constants), its high
// bits drawn: the same numbers on every machine.
constexpr uint64_t SIM_RANDOM_MULTIPLIER = 6364136223846793005ull;
constexpr uint64_t SIM_RANDOM_INCREMENT = 1442695040888963407ull;
constexpr uint32_t SIM_RANDOM_DEFAULT_SEED = 1;

uint64_t Sim_Random_State = SIM_RANDOM_DEFAULT_SEED;

}   // namespace

void Sim_Random_Seed(uint32_t seed) { Sim_Random_State = seed; }

int32_t Sim_Random()
{
    Sim_Random_State = Sim_Random_State * SIM_RANDOM_MULTIPLIER + SIM_RANDOM_INCREMENT;
    return static_cast<int32_t>(Sim_Random_State >> 33);
}
