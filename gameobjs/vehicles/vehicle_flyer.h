// The flying units. Airborne_Vehicle_Class is the aircraft: a rigid body
// that turns and banks freely, driven by its own physics loop whose ground
// term holds it at a desired altitude over its floor (none at first: it
// then sinks to the floor and rests there), righting itself toward the
// world's up axis and carrying one aimed weapon mount. Plane_No_Collision is an aircraft kept off the
// collision lists. SpaceCraft_Class is the ship of space missions: no
// force acts on it, it moves by the movement its steering and throttle set
// for the frame. All three send the "HD" state packet. Main thread only.
#pragma once

#include "gameobjs/entity/moving_entity.h"
#include "gameobjs/vehicles/vehicle_state.h"

class CSinVibration;
class Universal_Joint_Class;

class Airborne_Vehicle_Class : public Moving_Entity_Class {
public:
    Airborne_Vehicle_Class(char *name, bool userControlled, char *definition = nullptr, char **weapons = nullptr);
    ~Airborne_Vehicle_Class() override;

    // Physics, then the entity's frame step (brain, weapons, parts).
    void Simulate(double dt) override;
    // Parts, brain, the AI's aim; a locked craft holds its place and height.
    void PostSimulate(double dt) override;
    void Collided(Object_Class *) override {}
    void Death() override;
    void Teleport(Vector_3D_Class &position) override;
    void Teleport(Matrix_3D_Class &transform) override;
    void Initialize(char *name, char *definition, char **weapons) override;
    void CreateDataPacket(packet *p, double time, bool, int *, float) override;
    // The brain's target, then the point that hits it (led for the rounds'
    // flight, or beside it when the brain says to miss) for the weapon
    // mount and the weapons.
    void Aim() override;
    void Aim(Entity_Class *target) override;
    void Aim(Vector_3D_Class *point) override;
    // A remote copy's mount and weapons aim at the sender's point.
    void NetworkAim(double x, double y, double z) override;
    using Moving_Entity_Class::NetworkAim;
    double GetGroundSpeed() override;
    // Steer := -(left + right), throttle := forward + backward: the craft
    // yaws right on a positive steer, so the steering pair is turned round.
    void UpdateControls(Camera_Class &camera, CTerrain &terrain, double dt) override;
    // Turns toward the point and flies at `speed`; a point behind brakes.
    bool QuickMove1(Vector_3D_Class &target, float speed, bool turnFirst) override;
    // A respawned craft holds the height it has.
    void ResetEntity() override;
    // Below 10 the hold is off; otherwise the craft keeps between H - b and
    // H + b over its floor, b = min(0.4 H, 10).
    void SetDesiredAltitude(double altitude) override;
    // Its first weapon's firing frame, else its own.
    Matrix_3D_Class GetEyePoint() override;
    void EscapeCollision(double dt) override;
    void MainPhysicsLoop(double dt) override;
    void CalculateControlForces(Vector_3D_Class &force, Vector_3D_Class &torque, double steer, double throttle,
                                double dt) override;
    void CalculateMechanicalDragForce(Vector_3D_Class &force, double dt) override;
    // The floor clamp and the altitude hold (world axes).
    void CalculateGroundContactForces(Vector_3D_Class &force) override;
    void CalculateStabilizingForces(Vector_3D_Class &torque, Vector_3D_Class up) override;
    // The floor is the terrain's under the craft, or a higher floor contact.
    void ProcessCollisionList(COLLISION_INFO *list) override;
    // One segment down through the craft.
    void SetCollisionTestPoints() override;
    // A random shake now and then, smaller the longer the frame.
    virtual void CalculateBobbleForces(Vector_3D_Class &force, Vector_3D_Class &torque, double dt);
    void CalculateTranslationalDampingForces(Vector_3D_Class &force);

    double GetDesiredAltitude() const { return desiredAltitude; }
    double GetBandBottom() const { return bandBottom; }
    double GetBandTop() const { return bandTop; }
    double GetHeightAboveGround() const { return heightAboveGround; }
    Universal_Joint_Class *GetWeaponMount() { return weaponMount; }

private:
    void Build_Aircraft();
    // The terrain's floor under the craft becomes its ground point.
    void Take_Terrain_Floor();

    Universal_Joint_Class *weaponMount;
    Hierarchy_Object_Class *hoverPart;
    CSinVibration *hoverBob;
    double heightAboveGround;
    double desiredAltitude;
    double bandBottom, bandTop;
    double verticalDamping;
    float scanRate;
    float scanTargetYaw, scanTargetPitch, scanYaw, scanPitch;
    float scanTimer;
};

// The factory builds it through the aircraft's constructor and then gives
// the object this class; it adds nothing.
class Plane_No_Collision : public Airborne_Vehicle_Class {
public:
    using Airborne_Vehicle_Class::Airborne_Vehicle_Class;
    ~Plane_No_Collision() override;
};

class SpaceCraft_Class : public Moving_Entity_Class {
public:
    SpaceCraft_Class(char *name, bool userControlled, char *definition = nullptr, char **weapons = nullptr);

    void Simulate(double dt) override;
    // The frame's movement (a turn and a move along the craft's facing)
    // applied to the pose.
    void PostSimulate(double dt) override;
    void CreateDataPacket(packet *p, double time, bool, int *, float) override;
    void Collided(Object_Class *) override {}
    // Once: an explosion, the entity's death (the view stays).
    void Death() override;
    // The point that hits the target, led for the rounds' flight (the
    // brain's miss is not heeded), for the weapons.
    void Aim() override;
    void Aim(Entity_Class *target) override;
    using Moving_Entity_Class::Aim;
    void Aim(Vector_3D_Class &point);
    void NetworkAim(double x, double y, double z) override;
    using Moving_Entity_Class::NetworkAim;
    // The turn rate and the move of this frame: -turn x the turn-radius
    // coefficient about y, and throttle x the top speed along -z.
    void Compute_Movement(float turn, float throttle) override;

private:
    // The turn and the speed the last steering asked for.
    Matrix_3D_Class commanded;
};
