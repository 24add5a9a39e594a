// A unit's lock warning (UNIT_FLAG_MISSILE_WARNING, the WARNING box and
// alarm of the player's head-up display) stands for what locks on the unit
// now. Each frame the unit's own step lowers it and raises it again for an
// enemy player's lock (network play); each guided missile or shell still
// locked on the unit and flying raises it later in the frame, in its own
// step (projectiles step in the collision pass, after the units), and one
// that lets go lowers it unless something else still holds it
// (gameobjs/weapons/missile.h). The display reads it after both. Main
// thread only.
#pragma once

class Entity_Class;
class Hierarchy_Object_Class;

// The start of the unit's frame step: the warning lowered, and raised
// again while an enemy player holds a lock on it.
void Renew_Lock_Warning(Entity_Class &unit);
// Whether an enemy player holds a lock on `unit`, the local player's unit
// of a network game, which is not waiting to respawn.
bool Enemy_Player_Locks_On(const Hierarchy_Object_Class *unit);
