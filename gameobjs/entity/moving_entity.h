// Moving_Entity_Class: the base of every vehicle. It adds to the entity a
// rigid body (Physics_Core), the stick inputs, the ground and surface
// contact state, per-vehicle force coefficients and a physics loop made of
// small virtual force operations. The default loops add up a body force and
// torque in a fixed order and advance the body with CalculateDynamics; the
// vehicle classes override the loop or single forces and call the others.
//
// Each force operation first zeroes the outputs it receives and then writes
// its result into them; the caller sums. Axes: world y up, a body moves
// forward along its -z axis, body x is to the side. Main thread only.
#pragma once

#include "dynamics/rigid_body.h"
#include "gameobjs/entity/entity.h"
#include "math3d/plane.h"

struct TSurfaceInfo;

// Below this speed a physics loop stops the vehicle.
extern double MINIMUM_VELOCITY;
// A physics step never lasts longer than its inverse.
constexpr double MIN_PHYSICS_UPDATE_RATE = 10.0;

class Moving_Entity_Class : public Entity_Class {
public:
    Moving_Entity_Class(char *name, bool userControlled, char *buffer = nullptr, char **buffers = nullptr);
    Moving_Entity_Class(Hierarchy_Object_Class *source, bool userControlled);
    explicit Moving_Entity_Class(bool userControlled);
    ~Moving_Entity_Class() override;

    // Slots of the entity that the moving entity overrides.
    Vector_3D_Class &Get_VelocityVector() override { return Physics_Core.velocity; }
    void Set_Movement(Matrix_3D_Class m) override { Movement = m; }
    void Set_AngularVelocity(Vector_3D_Class v) override { Physics_Core.angularVelocity = v; }
    void Set_VelocityVector(Vector_3D_Class v) override { Physics_Core.velocity = v; }
    void Set_RollThruster(Vector_3D_Class v) override { rollThruster = v; }
    void Set_Thruster(Vector_3D_Class v) override { thruster = v; }
    void Compute_Movement(float turn, float throttle) override;
    double GetGroundSpeed() override;
    void ProcessCollisionList(COLLISION_INFO *list) override;
    void TakeHit(DAMAGE_TYPE w, int, bool playSound, CBullet *bullet) override;
    // Teleports and locks move the rigid body and the ground with the unit.
    void Teleport(Vector_3D_Class &p) override;
    void Teleport(Matrix_3D_Class &M) override;
    void NetworkTeleport(Matrix_3D_Class &M) override;
    void LockPosition(Vector_3D_Class &p) override;
    void UnLockPosition() override;
    void SetInherentPath(UserPath *u) override;
    bool GetInherentPath(Vector_3D_Class *&points, int &count) override;
    void EscapeCollision(double dt) override;
    vehicle_new_physics_struct *GetVehiclePhysicsModel() override { return &Physics_Core; }
    // A remote copy takes the sender's animation rate when it changes; a
    // rate that is not a number (a damaged packet) is ignored.
    void Network_Process_Animation(unsigned char, float fps) override;

    // The slots this class adds, in their fixed order.
    virtual void MainPhysicsLoop(double dt);
    virtual void SpacePhysicsLoop(double dt);
    // The pull back onto a followed path, carried by the body without
    // changing its velocity.
    virtual void CalculatePathForce();
    virtual void CalculateControlForces(Vector_3D_Class &force, Vector_3D_Class &torque, double turn, double throttle,
                                        double dt);
    virtual void CalculateSpaceControlForces(Vector_3D_Class &force, Vector_3D_Class &torque, double turn,
                                             double throttle, double dt);
    virtual void CalculateMechanicalDragForce(Vector_3D_Class &force, double dt);
    virtual void CalculateSideslipForces(Vector_3D_Class &force, Vector_3D_Class &torque);
    virtual void CalculateGroundContactForces(Vector_3D_Class &force);
    virtual void CalculateSurfaceContactForces(Vector_3D_Class &force);
    virtual void CalculateMaxHorizontalForce(Vector_3D_Class &force, Vector_3D_Class &torque);
    virtual void CalculateGravitationalForces(Vector_3D_Class &force);
    virtual void CalculateAerodynamicForces(Vector_3D_Class &force, Vector_3D_Class &torque, double dt);
    virtual void CalculateStabilizingForces(Vector_3D_Class &torque, Vector_3D_Class up);
    virtual void CalculateAngularDampingForces(Vector_3D_Class &torque);
    virtual void CalculateCollisionForces(Vector_3D_Class &force, Vector_3D_Class &torque, double dt);
    // A step the body's own gait makes over h (a stride carried by its
    // walk, world frame), less the part that drives into the contacts found
    // over the last quarter second, as the collision forces take that part
    // out of the velocity. Called once a step, before the collision forces,
    // which use the contacts up.
    Vector_3D_Class Step_Clear_Of_Contacts(const Vector_3D_Class &step, double h);
    virtual void CalculateImpactForces(Vector_3D_Class &force, Vector_3D_Class &torque);
    virtual void SetCollisionTestPoints();

    // The damage table: a hit against the armour gives an effect word, and
    // applying the word wears the statistics, a weapon or the unit itself.
    enum : uint32_t {
        EFFECT_FIRE_CONTROL = 0x800,
        EFFECT_FIRE_CONTROL_BADLY = 0x1000,
        EFFECT_WEAPON = 0x2000,
        EFFECT_MANOEUVRABILITY = 0x10000,
        EFFECT_MANOEUVRABILITY_BADLY = 0x20000,
        EFFECT_DEATH = 0x80000,
        EFFECT_DESTROYED = 0x100000,
        EFFECT_LIGHT = 0x10000000,
        EFFECT_HEAVY = 0x20000000,
        EFFECT_CRITICAL = 0x40000000,
    };
    uint32_t CheckTable(DAMAGE_TYPE &w);
    void AnalyseDamages(long effects);

    double GetMinStoppingDistance();
    double GetMinTurnRadius();
    bool Get_GroundContact() const { return groundContact; }
    bool Get_SurfaceContact() const { return surfaceContact; }
    const Vector_3D_Class &Get_GroundPoint() const { return groundPoint; }
    const Plane_Class &Get_GroundPlane() const { return groundPlane; }
    int GetCollisionCount() const { return collisionCount; }

    // The wheel and track effect: dust of the surface driven on, rain or
    // snow spray by the weather, a wake in water; started, kept or stopped
    // by the speed (gameobjs/entity/moving_entity_particles.cpp). Every frame for
    // the vehicles that roll.
    void CreateMovementParticles();
    void KillMovementParticles();
    int GetMovementParticles() const { return movementParticles; }
    bool AreMovementParticlesInWater() const { return movementParticlesInWater; }
    TSurfaceInfo *GetMovementSurface() { return movementSurface; }
    // The steering and throttle inputs of the last Compute_Movement.
    double GetStickTurn() const { return stickTurn; }
    double GetStickThrottle() const { return stickThrottle; }

protected:
    vehicle_new_physics_struct Physics_Core;
    double stickTurn;
    double stickThrottle;
    double turnAcceleration;      // yaw torque per unit of turn input and of yaw inertia
    double forwardAcceleration;   // drive force per unit of throttle and of mass
    double mechanicalDrag;        // along the body's z axis
    double sideslipDrag;          // across the body
    double yawDamping;            // yaw coefficient of the sideslip torque
    bool groundContact;
    double groundSpeed;           // last answer of GetGroundSpeed
    double groundHeight;
    Vector_3D_Class groundPoint;  // world
    Plane_Class groundPlane;
    bool surfaceContact;          // the last collision pass found a walkable surface
    uint8_t vehicleWord;
    double vehicleValue;
    double traction;              // share of the weight that can become horizontal force
    double aerodynamicDrag;
    double stabilizing;
    Vector_3D_Class angularDamping;
    double vehicleCoefficients[2];
    Vector_3D_Class thruster, rollThruster;
    double vehicleBlock[8];
    int32_t movementParticles;
    bool movementParticlesInWater;
    TSurfaceInfo *movementSurface;
    float networkAnimationFps = 0.0f;   // the rate a remote copy was last given
    // The recent contacts, world frame, that a stride is kept clear of
    // (Step_Clear_Of_Contacts): the push-out parts two bodies, so while one
    // strides into the other their contact is found only every few steps.
    struct Stride_Contact {
        Vector_3D_Class toward;   // from the body's centre to the contact
        Vector_3D_Class normal;
        double age;               // seconds since it was found
    };
    static constexpr int STRIDE_CONTACTS = 4;
    Stride_Contact strideContacts[STRIDE_CONTACTS] = {};
    int strideContactCount = 0;

    // The end of a vehicle's own physics step: the body takes the unit's
    // pose, the pull back onto a followed path, one step of force F and
    // torque T over h, a drift under the least speed stopped when `settle`
    // allows, then the pose and movement back on the unit.
    void Advance_Body(const Vector_3D_Class &F, const Vector_3D_Class &T, double h, bool settle);

private:
    void Set_Moving_Defaults();
    // The body at rest at `transform`, its ground under it.
    void Reset_Body(const Matrix_3D_Class &transform);
    void Teleport_To(const Matrix_3D_Class &M, bool whole);
    // The physics step shared by both loops.
    void Physics_Loop(double dt, bool space);
};

// Fills the collision solver's questions about units (floor test points,
// steering away, contact lists, ground speed, near misses) from the entity
// side.
void Install_Entity_Collision_Hooks();

// The mission's liquid is lava: vehicles leave no wake in it.
extern bool Global_Lava_Mission;
