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

// The particles' and scene effects' draws (dust, sparks, raindrops, bolts),
// a stream of their own with the same range. Which of them are made depends
// on what the camera sees (an effect out of view is not emitted), so they
// must not draw from the stream the units draw from: a look from another
// view would change what the units do.
void Effect_Random_Seed(uint32_t seed);
int32_t Effect_Random();
