// The simulation's random draws: one stream that a test or a fixed-seed
// run seeds, so that an outcome does not depend on the run. Draws as the C
// library's rand() does, 0 to SIM_RANDOM_MAX. Main thread only.
#pragma once

#include <cstdint>

constexpr int32_t SIM_RANDOM_MAX = 2147483647;

// Restarts the stream at `seed`.
void Sim_Random_Seed(uint32_t seed);
// The next draw, 0 to SIM_RANDOM_MAX.
int32_t Sim_Random();
