// The flying units. Airborne_Vehicle_Class is the aircraft: a rigid body
// driven by the moving entity's physics loop whose ground term holds it at
// a desired altitude over its floor (none at first: it then rests on the
// floor like any vehicle). Plane_No_Collision is an aircraft kept off the
// collision lists. SpaceCraft_Class is the ship of space missions: no
// force acts on it, it moves by the movement its steering and throttle set
// for the frame. All three send the "HD" state packet. Main thread only.
#pragma once

#include "gameobjs/entity/moving_entity.h"
#include "gameobjs/vehicles/vehicle_state.h"

class Airborne_Vehicle_Class : public Moving_Entity_Class {
public:
    Airborne_Vehicle_Class(char *name, bool userControlled, char *definition = nullptr, char **weapons = nullptr);
    ~Airborne_Vehicle_Class() override;

    void Simulate(double dt) override;
    void PostSimulate(double dt) override { Vehicle_PostSimulate(*this, dt); }
    void Teleport(Vector_3D_Class &position) override;
    void Teleport(Matrix_3D_Class &transform) override;
    void Initialize(char *name, char *definition, char **weapons) override;
    void CreateDataPacket(packet *p, double time, bool, int *, float) override;
    // Keeps the point its weapons must aim at to hit the target, led for
    // the rounds' flight (the aiming itself comes with the class's mount).
    void Aim(Entity_Class *target) override;
    // Below 10 the hold is off; otherwise the craft keeps between H - b and
    // H + b over its floor, b = min(0.4 H, 10).
    void SetDesiredAltitude(double altitude) override;
    // The floor clamp and the altitude hold (body axes).
    void CalculateGroundContactForces(Vector_3D_Class &force) override;
    // The floor is the terrain's under the craft, or a higher floor contact.
    void ProcessCollisionList(COLLISION_INFO *list) override;

    double GetDesiredAltitude() const { return desiredAltitude; }
    double GetHeightAboveGround() const { return heightAboveGround; }

private:
    void Set_Flight_Physics();
    // The terrain's floor under the craft becomes its ground point.
    void Take_Terrain_Floor();

    double heightAboveGround;
    double desiredAltitude;
    double bandBottom, bandTop;
    double verticalDamping;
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
    // Keeps the point its weapons must aim at to hit the target, led for
    // the rounds' flight (the aiming itself comes with the class's mount).
    void Aim(Entity_Class *target) override;
    // The turn rate and the move of this frame: -turn x the turn-radius
    // coefficient about y, and throttle x the top speed along -z.
    void Compute_Movement(float turn, float throttle) override;

private:
    // The turn and the speed the last steering asked for.
    Matrix_3D_Class commanded;
};
