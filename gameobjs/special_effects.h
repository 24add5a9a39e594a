// The player's detail options turned into the switches of the shadow
// module (and of the particle system once it exists). The scene set-up
// calls it first, before the world file is read (which may hide shadows
// again). Main thread only.
#pragma once

// Shadow detail: 0 off, 2 low, 3 high; any other value leaves the module
// as the start-up set it.
void ConfigureSpecialEffects();
