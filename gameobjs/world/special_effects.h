// The player's detail options turned into the switches of the particle
// system and the shadow module. The scene set-up
// calls it first, before the world file is read (which may hide shadows
// again). Main thread only.
#pragma once

// Particle detail: 0 low (hidden, long trails), 2 medium, others high.
// Shadow detail: 0 off, 2 low, 3 high; any other value leaves the module
// as the start-up set it.
void ConfigureSpecialEffects();

// The same switches as a fresh start of the program has them: particles
// shown at the particle system's own trail scale, shadows shown in full
// detail. The host keeps the simulation loaded from one mission to the
// next, so the start of each mission puts them back before the options and
// the world file set them; otherwise a detail that leaves a switch alone
// (the high particle detail, shadow detail 1) would keep what the last
// mission left, its trails or a space world's hidden shadows.
void Reset_Special_Effects();
