// Fills in the hooks through which the engine below reaches the game: the
// renderer's (the world's cinematic flag, the terrain's floor and clusters,
// the camera controls), the animation managers' (the owning entity, the
// configuration and the network) and the collision solver's questions about
// units (floor test points, steering away, contact lists, ground speed). The mission's start-up calls it before it
// makes any entity or draws; calling it again changes nothing. Main thread.
#pragma once

void Install_Engine_Links();

// Only the animation managers' hooks: an entity that makes its animation
// manager before the start-up ran (a tool, a test's world) sets them
// itself. Main thread.
void Install_Animation_Links();
