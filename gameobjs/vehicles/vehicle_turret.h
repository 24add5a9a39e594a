// CTurret: a fixed gun emplacement. It is a plain entity, not a moving
// one: it never leaves its place, but the world steps it each frame (it
// carries the moving-unit mark) so that it aims and fires. Its model's traverse part "-YA" hangs on the yaw joint
// "JYA" (about the turret's up axis, free all round) and its elevation
// part "-XA" on the pitch joint "JXA" (about its right axis, +-30
// degrees); either is missing when the model lacks the part. The AI aims
// by adding a correction of at most one aim step a frame to each joint,
// which otherwise drift back to the centre. The turret sends both angles
// in its "TD" state packet and takes them from the network. The turret
// holds one reference on each joint (the part tree holds another). Main
// thread only.
#pragma once

#include "gameobjs/entity/entity.h"

class Revolute_Joint_Class;

class CTurret : public Entity_Class {
public:
    CTurret(char *name, bool userControlled, char *definition = nullptr, char **weapons = nullptr);
    ~CTurret() override;

    // In a deathmatch or beacon game a turret leaves at its first update.
    void Simulate(double dt) override;
    // The parts' and the brain's pass; an AI turret that looks at its
    // target aims at it.
    void PostSimulate(double dt) override;
    void Death() override;
    void CreateDataPacket(packet *p, double time, bool, int *, float) override;
    // The pitch and the yaw of a remote copy; the third value is not used.
    void NetworkAim(double pitch, double yaw, double) override;
    // A turret does not move.
    void Compute_Movement(float, float) override {}
    // Pitch limits [-a, b], yaw limits [-c, d].
    void SetWeaponsConstraints(float a, float b, float c, float d) override;
    // The first gun's muzzle (or the gun's own frame without one), or the
    // turret's own without weapons.
    Matrix_3D_Class GetEyePoint() override;

    // Aiming: at the brain's target, at a unit (led, or beside it when
    // the brain says to miss), or at a point.
    void Aim() override;
    void Aim(Entity_Class *target) override;
    void Aim(Vector_3D_Class &point);
    using Entity_Class::Aim;

    // Orders: tracking and turning hold the order while the AI aims;
    // firing for an amount keeps its firing time in the order's
    // work_time and its last-burst mark in work_latch.
    void ExecuteOrder(COrder *order, CTerrain &terrain, double dt) override;
    void Track(COrder *order, double dt);
    void FireWeaponTrack(COrder *order, double dt);
    void TurnTo(COrder *order, double dt);
    void FireWeapon(COrder *order, double dt);
    void FullStop(COrder *order);
    using Entity_Class::FireWeapon;

    Revolute_Joint_Class *GetPitchJoint() { return pitchJoint; }
    Revolute_Joint_Class *GetYawJoint() { return yawJoint; }
    double GetPitch() const;
    double GetYaw() const;

protected:
    // The joints over the model's "-XA" and "-YA" parts (each once).
    void Build_Joints();

private:
    // Both joints (yaw first) stop tracking and drop their targets.
    void Stop_Tracking();
    Revolute_Joint_Class *pitchJoint = nullptr;
    Revolute_Joint_Class *yawJoint = nullptr;
};
