// The ground vehicles that do not walk: the wheeled vehicle (the jeep is
// its one kind) and the hover tank. Each is a rigid body held upright
// (pitch and roll locked until their suspension and banking code comes),
// sized by its model and driven by the moving entity's physics loop with
// its own force coefficients. The wheeled vehicle shows its wheels through
// one suspension record per wheel node of its model; the hover tank floats
// on a lift that fades out 3 units above its floor. Main thread only.
#pragma once

#include "dynamics/wheel_suspension.h"
#include "gameobjs/entity/moving_entity.h"
#include "gameobjs/vehicles/vehicle_state.h"

// Wheel order: front right, front left, middle right, middle left, back
// right, back left (the model nodes "fr", "fl", "mr", "ml", "br", "bl").
constexpr int VEHICLE_WHEELS = 6;

class Wheel_Vehicle_Class : public Moving_Entity_Class {
public:
    Wheel_Vehicle_Class(char *name, bool userControlled, char *definition = nullptr, char **weapons = nullptr);
    ~Wheel_Vehicle_Class() override;

    // The physics step, the wheels and the dust or spray they raise.
    void Simulate(double dt) override;
    void PostSimulate(double dt) override { Vehicle_PostSimulate(*this, dt); }
    void Death() override;
    void Teleport(Vector_3D_Class &position) override;
    void Teleport(Matrix_3D_Class &transform) override;
    // The stick, and the front wheels steered by it.
    void Compute_Movement(float turn, float throttle) override;
    // A full reset of a live vehicle: the definition read again and the
    // body and wheels rebuilt at rest.
    void Initialize(char *name, char *definition, char **weapons) override;

    const tagWheelSuspensionClass &GetWheel(int i) const { return wheels[i]; }
    // The model part that shows wheel i; null when the model has none.
    Hierarchy_Object_Class *GetWheelNode(int i) { return wheelNodes[i]; }

protected:
    void Set_Wheel_Physics();

private:
    void Find_Wheels();
    // Each shown wheel turns with the ground speed and is drawn at its
    // suspension's transform on its rest transform.
    void Move_Wheels(double dt);

    tagWheelSuspensionClass wheels[VEHICLE_WHEELS];
    Hierarchy_Object_Class *wheelNodes[VEHICLE_WHEELS];
};

class CJeep_Class : public Wheel_Vehicle_Class {
public:
    CJeep_Class(char *name, bool userControlled, char *definition = nullptr, char **weapons = nullptr);
    // The "JD" state packet.
    void CreateDataPacket(packet *p, double time, bool, int *, float) override;
};

class CHoverTank_Class : public Moving_Entity_Class {
public:
    CHoverTank_Class(char *name, bool userControlled, char *definition = nullptr, char **weapons = nullptr);

    void Simulate(double dt) override;
    void PostSimulate(double dt) override { Vehicle_PostSimulate(*this, dt); }
    void Teleport(Vector_3D_Class &position) override;
    void Teleport(Matrix_3D_Class &transform) override;
    void Initialize(char *name, char *definition, char **weapons) override;
    // The "HD" state packet; its aim point is the unit's led aim point.
    void CreateDataPacket(packet *p, double time, bool, int *, float) override;
    // The hover lift and the damping of its bobbing (body axes).
    void CalculateGroundContactForces(Vector_3D_Class &force) override;

    // Height above the floor under the tank after the last step.
    double GetHoverHeight() const { return hoverHeight; }

private:
    void Set_Hover_Physics();

    double hoverHeight;
};
