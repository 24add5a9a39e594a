// CMount: a four-legged walking unit (the unit kind "Mount"). It is a
// walker whose body rests on four spring-and-damper legs instead of the
// walker's single ground contact: each leg pushes along the ground normal
// under it, and the differences between the legs' compressions pitch and
// roll the body onto the slope. The walk animation decides how far the
// mount steps; the collision pass finds the ground under each leg from
// one vertical test segment per leg. A mount has no torso joints, no jump
// jets and none of the walker's own sounds; its weapons aim freely within
// +-45 degrees. It turns on the spot until it faces its goal, then walks,
// steering by point turns.
//
// Signs: the mount's drive pushes forward (-z) on a negative throttle, as
// its orders ask for it; the player's "Forward" (read positive) and
// "Steer Left" (read positive) are turned round for it.
//
// The legs are tagWheelSuspensionClass records used as data only, in the
// order front-right, front-left, rear-right, rear-left. Main thread only.
#pragma once

#include "dynamics/wheel_suspension.h"
#include "gameobjs/vehicles/vehicle_path_move.h"
#include "gameobjs/vehicles/vehicle_walker.h"

class UserPath;

class CMount : public Biped_Gear_Class {
public:
    static constexpr int LEGS = 4;
    enum { LEG_FRONT_RIGHT, LEG_FRONT_LEFT, LEG_REAR_RIGHT, LEG_REAR_LEFT };
    // The animation states the mount tests and the events it queues.
    enum {
        STATE_IDLE = 0,
        STATE_WALK = 1,
        STATE_TURN_NEGATIVE = 2,
        STATE_TURN_POSITIVE = 3,
        STATE_IDLE_TOO = 0x7FFF,
    };
    enum {
        EVENT_WALK = 2,
        EVENT_TURN_POSITIVE = 5,   // also for an angle of 0
        EVENT_TURN_NEGATIVE = 6,
        EVENT_STOP = 8,
        EVENT_MOVE = 9,
        EVENT_STOP_POSTURE = 10,
    };

    CMount(char *name, bool userControlled, char *definition = nullptr, char **weapons = nullptr);
    // The network copy of another player's mount: the members' defaults
    // and four empty legs, no definition read (the entry packets fill it).
    explicit CMount(bool userControlled);
    ~CMount() override;

    // The definition read again and the mount set up from it.
    void Initialize(char *name, char *definition, char **weapons) override;
    void PostSimulate(double dt) override;
    void Death() override;
    void UpdateControls(Camera_Class &camera, CTerrain &terrain, double dt) override;

    // --- Leg physics (vehicle_mount.cpp) ---------------------------------------
    void MainPhysicsLoop(double dt) override;
    // The four legs' world force and the body's pitch and roll torque.
    void CalculateSuspensionForces(Vector_3D_Class &force, Vector_3D_Class &torque, double dt);
    void CalculateSuspensionForce(Vector_3D_Class &force, Vector_3D_Class &torque, tagWheelSuspensionClass &leg,
                                  double dt);
    void CalculateSuspensionCompression(tagWheelSuspensionClass &leg);
    // The drive: forward along -z on a negative `speed`, yaw by `turn`.
    void CalculateControlForces(Vector_3D_Class &force, Vector_3D_Class &torque, double turn, double speed);
    using Biped_Gear_Class::CalculateControlForces;
    void CalculateTranslationalDampingForces(Vector_3D_Class &force);
    // Lifts a mount whose legs sank and rates its landing (no hit).
    void CalculateGroundContactForces(Vector_3D_Class &force) override;

    // --- Collisions (vehicle_mount.cpp) ----------------------------------------
    // One vertical segment through each leg's attachment point.
    void SetCollisionTestPoints() override;
    // The ground under each leg (the terrain, or a higher hit of its
    // segment) and the body's object contacts (at most 19).
    void ProcessCollisionList(COLLISION_INFO *list) override;
    void EscapeCollision(double dt) override;

    // --- Orders and animation (vehicle_mount_orders.cpp) -------------------------
    Vector_3D_Class ComputeAnimationTranslationDelta(double dt) override;
    void FireWeaponTrack(COrder *order, double dt) override;
    void TurnTo(COrder *order, CTerrain &terrain, double dt) override;
    void MoveTo(COrder *order, CTerrain &terrain, double dt) override;
    void MoveToDirect(COrder *order, double dt) override;
    void FollowPath(COrder *order, CTerrain &terrain, double dt) override;
    // A mount neither tracks nor looks at targets: done at once.
    void FullStop(COrder *order) override;
    void Track(COrder *order, double dt) override;
    bool LookAt(COrder *order, double dt) override;
    void LookAtTarget(COrder *order, double dt) override;
    bool EnterMovementMode() override;
    bool EnterStaticMode() override;
    // Turning on the spot: true while it turns or starts to; false when it
    // must stop first.
    bool EnterTurnMode(float angle);
    void Aim() override;
    void Aim(Entity_Class *target) override;
    void Aim(Vector_3D_Class point);

    const tagWheelSuspensionClass &GetLeg(int i) const { return legs[i]; }
    tagWheelSuspensionClass &GetLeg(int i) { return legs[i]; }
    double GetGroundPenetration() const { return groundPenetration; }
    Hierarchy_Object_Class *GetParticlesNode() { return particlesNode; }
    // The last animation event the mount queued (-1: none yet).
    int GetLastEvent() const { return lastEvent; }

protected:
    // The mount's figures after the walker's set-up.
    void Mount_Setup();
    void Build_Legs(double radius);
    // Queues the turn-on-the-spot event for `angle`; false when the mount
    // must first stop (event 8 queued).
    bool Turn_Request(double angle);
    double Facing_Angle(const Vector_3D_Class &point);
    // The path moves (MoveTo along a planned route, FollowPath along a
    // user path): the start, false when the order ended at once; a frame.
    bool Start_Path_Move(COrder *order, UserPath *route);
    Vehicle_Path_Move Path_Move_Step(COrder *order, double dt, bool userPath);
    void Queue(int event);
    int Animation_State();

    tagWheelSuspensionClass legs[LEGS];
    double groundPenetration = 0.0;
    Hierarchy_Object_Class *particlesNode = nullptr;
    int lastEvent = -1;
};

// The displacement the walk animation gave the body this frame, for the
// legged units (mount, soldier): the model root under the velocity node is
// stepped, its root step kept in the node, the node set against the root's
// own drift; while `moving` the footsteps sound first, the animation runs
// at `fpm` x `rate` and the body's own motion over dt (`bodyVelocity`, body
// axes) is taken off. Zero without an animated model root. Body axes,
// y cleared.
Vector_3D_Class Legged_Animation_Step(Biped_Gear_Class &unit, double dt, bool moving, double rate,
                                      const Vector_3D_Class &bodyVelocity);

// The legged units' weapons (mount, chicken walker): each mounted weapon
// turns on its own joint toward `point` within +-45 degrees on both axes.
void Legged_Aim_Weapons(Entity_Class &unit, const Vector_3D_Class &point);
// Aims them at `target` (led, or beside it when the brain says to miss),
// kept as the unit's aim point; nothing for a null target.
void Legged_Aim_At(Entity_Class &unit, Entity_Class *target);
