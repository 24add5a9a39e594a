// CInfantery: foot soldiers (the unit kind "Infan"). A soldier is a walker
// with a small body that stays upright, hit points instead of the gears'
// damage tables, blood when hit, and a short random death: a hit that
// brings the hit points to 0 starts 2 to 3 seconds of dying with one of
// two death animations (events 11, 12) and a cry; a haywire hit, a kind
// 0x400 hit or one that leaves less than -100 kills at once. An
// explosion's push blows the soldier away: from then on its own drive,
// drag and grip are off for the rest of its life. The soldier holds one
// reference on each death cry and (through the walker's slots) on each
// death animation. Random draws come from Infantery_Draw. Main thread only.
#pragma once

#include "gameobjs/vehicles/vehicle_walker.h"

class CInfantery : public Biped_Gear_Class {
public:
    CInfantery(char *name, bool userControlled, char *definition = nullptr, char **weapons = nullptr);
    ~CInfantery() override;

    void Initialize(char *name, char *definition, char **weapons) override;
    bool IsOrganic() override { return true; }
    void TakeHit(DAMAGE_TYPE word, int mask, bool sound, CBullet *bullet) override;
    // The push replaces any pending one; the soldier is blown from now on.
    void ApplyImpactForce(Vector_3D_Class force) override;
    void Death() override;
    // A debris chunk thrown off the body (kind not used).
    void GeneralExplosion(int kind) override;
    bool EnterMovementMode() override;
    // The event of a movement style (3 to 6) in animation state `state` at
    // ground speed `speed`, and the posture it asks for; -1 for another style.
    int Movement_Event(int style, int state, double speed, int &posture) const;
    bool EnterStaticMode() override;
    // The dying clock, then the walker's ground step.
    void MainPhysicsLoop(double dt) override;
    Vector_3D_Class ComputeAnimationTranslationDelta(double dt) override;

    // While blown, the soldier's own terms give nothing.
    void CalculateControlForces(Vector_3D_Class &force, Vector_3D_Class &torque, double steer, double throttle,
                                double dt) override;
    void CalculateAngularDampingForces(Vector_3D_Class &torque) override;
    void CalculateMechanicalDragForce(Vector_3D_Class &force, double dt) override;
    void CalculateMaxHorizontalForce(Vector_3D_Class &force, Vector_3D_Class &torque) override;
    void CalculateAerodynamicForces(Vector_3D_Class &force, Vector_3D_Class &torque, double dt) override;

    bool IsBlown() const { return blown; }
    bool IsDying() const override { return dying; }
    float GetDyingTime() const { return dyingTime; }
    bool IsStepping() const { return stepping; }
    Hierarchy_Object_Class *GetParticlesNode() { return particlesNode; }
    // The cries: 1 instant death, 2 and 3 dying (null without a juke box).
    C3DNoise *GetDeathCry(int i) const { return i >= 1 && i <= 3 ? deathCries[i - 1] : nullptr; }
    // The cry last played (1 .. 3), 0 before any.
    int GetLastCry() const { return lastCry; }
    // The last animation event the soldier queued (-1: none yet).
    int GetLastEvent() const { return lastEvent; }

private:
    void Infantry_Setup();
    void Reserve_Death_Cries();
    void Release_Death_Cries();
    void Cry(int i);
    void Queue(int event);

    float dyingTime = 0.0f;
    bool blown = false;
    bool dying = false;
    int lastCry = 0;
    int lastEvent = -1;
    C3DNoise *deathCries[3] = {};
    Hierarchy_Object_Class *particlesNode = nullptr;
};

// The frame callback of both death animations: the end of dying is the
// dying clock's, so it does nothing.
void Infantery_Death_CallBack(void *part);

// The soldiers' random draws, 0 to SIM_RANDOM_MAX (the simulation's
// stream; tests feed their own).
extern int32_t (*Infantery_Draw)();
