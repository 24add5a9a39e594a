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

class COrder;
class CSinVibration;
class Universal_Joint_Class;

// The idle sweep of a flying unit's weapon mount: now and then it swings
// to a random heading on the other side and rests there 0.5 to 3.5 s. The
// pitch target stays 0. Angles in radians, the rate in radians a second.
struct Flyer_Scan {
    float rate, targetYaw, targetPitch, yaw, pitch, timer;

    // At rest straight ahead; the first sweep after `firstWait` seconds.
    void Reset(float scanRate, float firstWait);
    // One frame of the sweep; false while it still waits.
    bool Step(double dt);
};

// The orders the aircraft and the space craft carry out alike. Each sets
// the order running on its first call and done when it ends.
// Turns on the spot toward the order's point (or unit), at most one full
// turn a second, flying on at the brain's speed share (backwards with
// ORDER_FLAG_BACKWARDS); done within the unit's radius, horizontally.
void Flyer_Move_To(Entity_Class &unit, COrder *order, double dt);
// Fires on the order's unit unless the brain holds its fire, until the
// time runs out or the unit dies; the weapons stop when it ends.
void Flyer_Fire_Track(Entity_Class &unit, COrder *order, double dt);
// Looks at the order's unit until the time runs out or it dies; `drop`
// lets go of it when the time runs out.
void Flyer_Track(Entity_Class &unit, COrder *order, double dt, bool drop);
// Steers toward the order's point at full stick, then by the last error
// below the turn-radius coefficient, and ends one call later. The aircraft
// turns its tail to the point (`tailFirst`), the space craft its nose.
void Flyer_Turn_To(Entity_Class &unit, COrder *order, bool tailFirst);
// One frame along a running recorded path: the path moved on, the order
// ended when it is done; true when the path carried the unit to `to`
// (further than a hair, horizontally with `horizontal`), after the unit
// has turned toward it and steered by its error divided by pi.
bool Flyer_Path_Step(Entity_Class &unit, COrder *order, double dt, bool horizontal, Vector_3D_Class &to);
// Stands still; done.
void Flyer_Full_Stop(Entity_Class &unit, COrder *order);
// Turns the unit about its own y axis by `a` at once, in place; its body
// follows, its velocities stay.
void Flyer_Point_Turn(Entity_Class &unit, vehicle_new_physics_struct &body, double a);
// The brain's path reset, or the unit's own made, then the recorded path
// of the order begun at the brain's speed share, the path's speed in use,
// the unit held where it stands. False (the order done) without a brain.
bool Flyer_Begin_Recorded_Path(Entity_Class &unit, COrder *order, CPath *&owned);
// A recorded path that has ended: the unit held, the path's speed off,
// weapons stopped, the order done, the path reset, the brain told with
// ORDER_FLAG_REPORT_PATH.
void Flyer_End_Recorded_Path(Entity_Class &unit, COrder *order, CPath *path);
// The unit's own path let go, and its brain's hold on it.
void Flyer_Release_Path(Entity_Class &unit, CPath *&owned);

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
    // Its first gun's muzzle (or the gun's own frame without one), else its own.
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

    // Orders: moves, a recorded path, turns, tracking and firing; every
    // other type ends at once.
    void ExecuteOrder(COrder *order, CTerrain &terrain, double dt) override;
    void ExecutePointTurn(double a) override;
    void MoveTo(COrder *order, CTerrain &terrain, double dt);
    // Glides to the order's point, holding the point's height over the
    // ground under the craft.
    void MoveToDirect(COrder *order, double dt);
    // Flies a recorded path, pinned to it, turning toward where it leads.
    void FollowPath(COrder *order, CTerrain &terrain, double dt);
    // Steers until the point lies straight behind the craft.
    void TurnTo(COrder *order, double dt);
    void Track(COrder *order, double dt);
    void FireWeaponTrack(COrder *order, double dt);
    void FullStop(COrder *order);
    // The weapon mount's idle sweep while the brain has nothing to aim at;
    // called by whoever wants it (neither the frame nor the orders do).
    void Scan(double dt);
    const Flyer_Scan &GetScan() const { return scan; }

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
    Flyer_Scan scan;
    CPath *orderPath;
};

// The factory builds it through the aircraft's constructor and then gives
// the object this class; it adds nothing.
class Plane_No_Collision : public Airborne_Vehicle_Class {
public:
    using Airborne_Vehicle_Class::Airborne_Vehicle_Class;
    ~Plane_No_Collision() override;
};

// One of the space craft's turrets: the elevation joint over its "xa"
// part and the azimuth joint over its "ya" part, held by the craft.
struct Space_Turret_Pair {
    Universal_Joint_Class *elevation;
    Universal_Joint_Class *azimuth;
};
constexpr int SPACE_TURRET_SLOTS = 8;

class SpaceCraft_Class : public Moving_Entity_Class {
public:
    SpaceCraft_Class(char *name, bool userControlled, char *definition = nullptr, char **weapons = nullptr);
    ~SpaceCraft_Class() override;

    void Simulate(double dt) override;
    // The frame's movement (a turn and a move along the craft's facing)
    // applied to the pose.
    void PostSimulate(double dt) override;
    void CreateDataPacket(packet *p, double time, bool, int *, float) override;
    void Collided(Object_Class *) override {}
    // Once: an explosion, the entity's death (the view stays).
    void Death() override;
    // The model read again, its turret pairs found anew.
    void Initialize(char *name, char *definition, char **weapons) override;
    // The point that hits the target, led for the rounds' flight (the
    // brain's miss is not heeded), for the turrets and the weapons.
    void Aim() override;
    void Aim(Entity_Class *target) override;
    using Moving_Entity_Class::Aim;
    void Aim(Vector_3D_Class &point);
    void NetworkAim(double x, double y, double z) override;
    using Moving_Entity_Class::NetworkAim;
    // The turn rate and the move of this frame: -turn x the turn-radius
    // coefficient about y, and throttle x the top speed along -z.
    void Compute_Movement(float turn, float throttle) override;
    void ExecutePointTurn(double a) override;
    double GetGroundSpeed() override;
    Matrix_3D_Class GetEyePoint() override;

    // Orders: moves on the spot, a recorded path, turns that end facing
    // the point, tracking and firing; every other type ends at once.
    void ExecuteOrder(COrder *order, CTerrain &terrain, double dt) override;
    void FollowPath(COrder *order, double dt);
    void TurnTo(COrder *order, double dt);
    // The first turret pair's idle sweep while the brain has nothing to aim
    // at and lets it scan; called by whoever wants it.
    void Scan(double dt);

    // The pairs found on the model: slot k over "xa"/"ya" (k 0) or
    // "xa<k+1>"/"ya<k+1>", both parts needed. Done by Initialize; the old
    // pairs are let go first.
    void Find_Turret_Pairs();
    const Space_Turret_Pair *GetTurretPair(int slot) const
    {
        return slot >= 0 && slot < SPACE_TURRET_SLOTS ? turrets[slot] : nullptr;
    }
    const Flyer_Scan &GetScan() const { return scan; }

private:
    void Build_Space_Craft();
    void Release_Turret_Pairs();

    // The turn and the speed the last steering asked for.
    Matrix_3D_Class commanded;
    Space_Turret_Pair *turrets[SPACE_TURRET_SLOTS] = {};
    Flyer_Scan scan;
    CPath *orderPath = nullptr;
};
