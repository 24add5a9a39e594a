// The ground vehicles that do not walk: the wheeled vehicle (the jeep is
// its one kind) and the hover tank. The wheeled vehicle rolls on up to six
// sprung wheels whose geometry, travel and spring rates come from its
// model (the wheel nodes' boxes, the bounding sphere) and its definition's
// manoeuvrability; its body pitches and rolls on them. Its frame step
// drives the wheels' spin and steering on the model, the physics step sums
// the moving entity's forces with the suspension's, and the collision pass
// in between finds the ground (terrain, bridge decks, roofs) under each
// wheel. Up to eight pairs of aiming joints ("xa"/"ya", "xa2"/"ya2", ...)
// turn its guns; with nothing to do they scan idly. The hover tank floats
// on a lift that fades out 3 units above its floor. Main thread only.
#pragma once

#include "dynamics/wheel_suspension.h"
#include "gameobjs/entity/moving_entity.h"
#include "gameobjs/vehicles/vehicle_state.h"

class COrder;
class CPath;
class CSinVibration;
class Revolute_Joint_Class;
class Universal_Joint_Class;

// Wheel order: front right, front left, middle right, middle left, back
// right, back left (the model nodes "fr", "fl", "mr", "ml", "br", "bl").
enum : int { WHEEL_FR, WHEEL_FL, WHEEL_MR, WHEEL_ML, WHEEL_BR, WHEEL_BL, VEHICLE_WHEELS };
constexpr int VEHICLE_AIMING_PAIRS = 8;

// Two joints that aim one gun: "xa" pitches, "ya" pitches and yaws.
struct Vehicle_Aiming_Pair {
    Universal_Joint_Class *x = nullptr;
    Universal_Joint_Class *y = nullptr;
};

class Wheel_Vehicle_Class : public Moving_Entity_Class {
public:
    Wheel_Vehicle_Class(char *name, bool userControlled, char *definition = nullptr, char **weapons = nullptr);
    ~Wheel_Vehicle_Class() override;

    // Frame step: physics, brain, wheels on the model, idle scan, weapons.
    void Simulate(double dt) override;
    // The brain's pass, the AI's aim, the parts' joints; a locked position
    // holds x and z.
    void PostSimulate(double dt) override;
    void Death() override;
    // Every wheel put on level ground at the new position.
    void Teleport(Vector_3D_Class &position) override;
    void Teleport(Matrix_3D_Class &transform) override;
    void Aim() override;
    void Aim(Entity_Class *target) override;
    // The stick; the front wheels steer by it.
    void Compute_Movement(float steer, float throttle) override;
    void ExecutePointTurn(double angle) override;
    // Forward speed (along -z), recorded.
    double GetGroundSpeed() override;
    // The ground under each wheel and the body's contacts for the next step.
    void ProcessCollisionList(COLLISION_INFO *list) override;
    Matrix_3D_Class GetEyePoint() override;
    void EscapeCollision(double dt) override;
    void MainPhysicsLoop(double dt) override;
    void CalculateGroundContactForces(Vector_3D_Class &force) override;
    // One vertical segment per wheel for the collision solver.
    void SetCollisionTestPoints() override;
    void CalculateControlForces(Vector_3D_Class &force, Vector_3D_Class &torque, double steer, double throttle,
                                double dt) override;

    // The aiming joints of every pair turned toward `point`; the selected
    // weapon given the point, or the brain's target for a guided reticle.
    void Aim(Vector_3D_Class point);
    // The idle head-scan of the first aiming pair.
    void Scan(double dt);
    void CalculateSuspensionForces(Vector_3D_Class &force, Vector_3D_Class &torque, double h);
    void CalculateSuspensionForce(Vector_3D_Class &force, Vector_3D_Class &torque, tagWheelSuspensionClass &wheel,
                                  double h);
    void CalculateSuspensionCompression(tagWheelSuspensionClass &wheel);
    // The node drawn at the wheel's current pose on its rest pose.
    void CalculateWheelMovement(tagWheelSuspensionClass *wheel, Hierarchy_Object_Class *node);
    void CalculateTranslationalDampingForces(Vector_3D_Class &force);
    // The wheel on level ground at `p`.
    void Teleport(tagWheelSuspensionClass &wheel, Vector_3D_Class &p);

    const tagWheelSuspensionClass &GetWheel(int i) const { return wheels[i]; }
    tagWheelSuspensionClass &GetWheel(int i) { return wheels[i]; }
    // The model part that shows wheel i; null when the model has none.
    Hierarchy_Object_Class *GetWheelNode(int i) { return wheelNodes[i]; }
    const Vehicle_Aiming_Pair *GetAimingPair(int k) const { return aimingPairs[k]; }
    double GetGroundPenetration() const { return groundPenetration; }
    double GetLandingSeverity() const { return landingSeverity; }
    float GetScanTimer() const { return scanTimer; }
    float GetScanAngle() const { return scanAngleA; }
    float GetScanTarget() const { return scanTargetA; }
    using Moving_Entity_Class::Teleport;

private:
    void Build_Body();
    void Find_Wheels(double r, double M);
    void Build_Aiming_Joints();
    void Release_Aiming_Joints();

    tagWheelSuspensionClass wheels[VEHICLE_WHEELS];
    Hierarchy_Object_Class *wheelNodes[VEHICLE_WHEELS];
    Hierarchy_Object_Class *eyeNode;
    Vehicle_Aiming_Pair *aimingPairs[VEHICLE_AIMING_PAIRS];
    float scanRate;
    float scanTargetA, scanTargetB;
    float scanAngleA, scanAngleB;
    float scanTimer;
    double groundPenetration;
    double landingSeverity;
};

class CJeep_Class : public Wheel_Vehicle_Class {
public:
    CJeep_Class(char *name, bool userControlled, char *definition = nullptr, char **weapons = nullptr);
    ~CJeep_Class() override;

    void Collided(Object_Class *) override {}
    void Death() override;
    // The "JD" state packet.
    void CreateDataPacket(packet *p, double time, bool, int *, float) override;
    void ExecuteOrder(COrder *order, CTerrain &terrain, double dt) override;
    // The driving figures from the definition, a sensor control, the shadow.
    void Initialize(char *name, char *definition, char **weapons) override;
    // Steer := -(left + right), throttle := -(forward + backward): the
    // bindings' signed pairs, turned round for a body that drives forward
    // on negative throttle and yaws right on positive steer.
    void UpdateControls(Camera_Class &camera, CTerrain &terrain, double dt) override;
    virtual void FollowPath(COrder *order, CTerrain &terrain, double dt);

    void MoveTo(COrder *order, CTerrain &terrain, double dt);
    void FireWeaponTrack(COrder *order, double dt);
    void TurnTo(COrder *order, double dt);
    void Track(COrder *order, double dt);
    void FullStop(COrder *order);

private:
    CPath *Order_Path();
    // Held where it stands, stopped, its weapon quiet, the order done.
    void End_Move(COrder *order);

    CPath *orderPath = nullptr;
};

class CHoverTank_Class : public Moving_Entity_Class {
public:
    CHoverTank_Class(char *name, bool userControlled, char *definition = nullptr, char **weapons = nullptr);
    ~CHoverTank_Class() override;

    // The spray or dust of the weather and the ground under it.
    void InitializeParticleEffects(bool) override;
    // Physics, spray, the turret's idle scan, then the entity's frame step.
    void Simulate(double dt) override;
    void PostSimulate(double dt) override;
    void Collided(Object_Class *) override {}
    void Death() override;
    // The "HD" state packet; its aim point is the unit's led aim point.
    void CreateDataPacket(packet *p, double time, bool, int *, float) override;
    void NetworkAim(double x, double y, double z) override;
    void ExecuteOrder(COrder *order, CTerrain &terrain, double dt) override;
    void Aim() override;
    void Aim(Entity_Class *target) override;
    // The definition read again and the tank set up from it.
    void Initialize(char *name, char *definition, char **weapons) override;
    void ExecutePointTurn(double angle) override;
    double GetGroundSpeed() override;
    // The floor (terrain, water or a deck) and the contacts for the next step.
    void ProcessCollisionList(COLLISION_INFO *list) override;
    // Steer := -(left + right), throttle := forward + backward: the
    // bindings' signed pairs, the steer turned round for a body that yaws
    // right on positive steer.
    void UpdateControls(Camera_Class &camera, CTerrain &terrain, double dt) override;
    Matrix_3D_Class GetEyePoint() override;
    // Held still where it is put.
    void LockPosition(Vector_3D_Class &p) override;
    void MainPhysicsLoop(double dt) override;
    void CalculateMechanicalDragForce(Vector_3D_Class &force, double h) override;
    // The hover lift: it fades out 3 units above the floor.
    void CalculateGroundContactForces(Vector_3D_Class &force) override;
    void CalculateStabilizingForces(Vector_3D_Class &torque, Vector_3D_Class up) override;
    // A ground probe down and a probe ahead at turret height.
    void SetCollisionTestPoints() override;
    void CalculateControlForces(Vector_3D_Class &force, Vector_3D_Class &torque, double steer, double throttle,
                                double dt) override;
    using Moving_Entity_Class::Aim;
    using Moving_Entity_Class::NetworkAim;

    void CalculateTranslationalDampingForces(Vector_3D_Class &force);
    void CreateHoverParticles();
    void DustHover();
    // The turret turned toward `point` by at most an aim step; every
    // weapon given the point.
    void Aim(Vector_3D_Class point);
    void Scan(double dt);
    void Track(COrder *order, double dt);
    void TurnTo(COrder *order, double dt);
    void FireWeaponTrack(COrder *order, double dt);
    void MoveTo(COrder *order, CTerrain &terrain, double dt);
    void MoveToDirect(COrder *order, double dt);
    void FollowPath(COrder *order, CTerrain &terrain, double dt);
    void FullStop(COrder *order);

    // Height above the floor under the tank after the last step.
    double GetHoverHeight() const { return hoverHeight; }
    bool IsOverWater() const { return overWater; }
    Revolute_Joint_Class *GetTurretJoint() { return yawJoint; }
    Revolute_Joint_Class *GetGunJoint() { return pitchJoint; }

private:
    void Build_Hover();
    CPath *Order_Path();
    // Stopped and held, its weapon quiet, the order done.
    void End_Move(COrder *order);
    // Fire while moving: the order asks and the brain does not hold fire.
    void Fire_On_The_Move(COrder *order);

    Revolute_Joint_Class *yawJoint;
    Revolute_Joint_Class *pitchJoint;
    Hierarchy_Object_Class *liftNode;
    Hierarchy_Object_Class *eyeNode;
    CSinVibration *liftVibration;
    bool overWater;
    bool sprayOn;
    float scanRate;
    float scanTargetA, scanTargetB;
    float scanAngleA, scanAngleB;
    float scanTimer;
    double hoverHeight;
    CPath *orderPath;
};
