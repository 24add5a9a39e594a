// The player's detail options turned into the switches of the particle
// system and the shadow module. The scene set-up
// calls it first, before the world file is read (which may hide shadows
// again). Main thread only.
#pragma once

// Particle detail: 0 low (hidden, long trails), 2 medium, others high.
// Shadow detail: 0 off, 2 low, 3 high; any other value leaves the module
// as the start-up set it.
void ConfigureSpecialEffects();
