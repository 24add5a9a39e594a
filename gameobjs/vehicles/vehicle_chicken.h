// ChickenWalkerClass: a two-legged walker driven by the AI or by a player
// with a gear's controls (the unit kind "ChickenWalker"). It is the walker
// with a simpler set-up: no torso or head joints, no jump jets, stiffer
// steering, an animation state chosen from its speed (events 1 idle, once
// per stop, 2 walk, 3 run) and a body carried by the root motion of its
// walk animation. Its weapons aim straight at the target point within
// +-45 degrees. It drives with the walker's signs: a positive throttle
// walks forward, a positive steer turns right. Main thread only.
#pragma once

#include "gameobjs/vehicles/vehicle_walker.h"

class ChickenWalkerClass : public Biped_Gear_Class {
public:
    ChickenWalkerClass(char *name, bool userControlled, char *definition = nullptr, char **weapons = nullptr);
    ~ChickenWalkerClass() override;

    void Initialize(char *name, char *definition, char **weapons) override;
    void Death() override;
    void ExecuteOrder(COrder *order, CTerrain &terrain, double dt) override;
    void UpdateControls(Camera_Class &camera, CTerrain &terrain, double dt) override;
    bool EnterMovementMode() override;
    bool EnterStaticMode() override;
    // Closes in beyond 32 units, backs off within, turning to face the
    // target and firing every update.
    void FireWeaponTrack(COrder *order, double dt) override;
    Vector_3D_Class ComputeAnimationTranslationDelta(double dt) override;
    void Aim() override;
    void Aim(Entity_Class *target) override;
    void Aim(Vector_3D_Class point);

    bool IsIdleQueued() const { return idleQueued; }
    // The last animation event the walker queued (-1: none yet).
    int GetLastEvent() const { return lastEvent; }
    Hierarchy_Object_Class *GetParticlesNode() { return particlesNode; }

private:
    void Chicken_Setup();
    void Queue(int event);
    bool idleQueued = false;
    int lastEvent = -1;
    Hierarchy_Object_Class *particlesNode = nullptr;
};
