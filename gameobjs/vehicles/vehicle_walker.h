// The walking vehicles. Biped_Gear_Class is the base of every walker: the
// gears that players and AI pilots drive (CGear, and CFrame on it), the
// infantry, the mount and the chicken walker. A walker's body is a rigid
// body held upright (pitch and roll locked) whose mass and drive follow
// from its model's size and its definition's manoeuvrability; each frame
// it runs the moving entity's physics loop (its space loop on a space
// terrain) and sends its state as a "DL" (the user's) or "BG" packet.
// The ground step sums the walker's own force terms in a fixed order with
// one step of at most 0.1 s (never subdivided); the torso hangs on two
// revolute joints ("try" carries "trx" which carries the torso "BDB") that
// strafing and aiming turn. Orders from the AI and scripts arrive through
// ExecuteOrder. Main thread only.
#pragma once

#include "gameobjs/entity/moving_entity.h"
#include "gameobjs/vehicles/vehicle_state.h"
#include "math3d/iir_filter.h"

class ANIMATION_DATA;
class Biped_Velocity_Helper_Class;
class COrder;
class CPath;
struct TSurfaceInfo;
class UserPath;
class Revolute_Joint_Class;
class CTerrain;
struct dt_GearVariant;

class Biped_Gear_Class : public Moving_Entity_Class {
public:
    Biped_Gear_Class(char *name, bool userControlled, char *definition = nullptr, char **weapons = nullptr);
    // The network copy's: the members' defaults only, no definition read;
    // the network entry fills the unit.
    explicit Biped_Gear_Class(bool userControlled);
    ~Biped_Gear_Class() override;

    // The frame step: physics (space or ground), then in a multiplayer flag
    // game the pick-up of a free flag, then the animation manager drains its
    // queue and queues the next frame's tick and held signals.
    void Simulate(double dt) override;
    // Standing on an object that carries a walkable graph makes that graph
    // the one the pilot's brain walks on.
    void Collided(Object_Class *other) override;
    // The frame's step across the ground (x and z of the movement) over the
    // frame's length; its length is the gear's instant speed.
    Vector_3D_Class Get_Instant_Velocity() override;
    // After the collision pass: a multiplayer gear the network does not
    // hold is unlocked; the parts' and brain's pass; a standing gear stands
    // on the ground found (a downed one stops); an AI gear aims; a locked or
    // downed gear stays where it is held; the user's gear, unless pushed
    // back, marks where it stands as the brain's reference (and the point
    // a push-back pulls to).
    void PostSimulate(double dt) override;
    double Get_Obj_Mass() override { return weight * 0.102040816326531; }
    double Get_Obj_InvMass() override { return inverseMass; }
    void CreateDataPacket(packet *p, double time, bool, int *, float) override;
    // Byte 6 := 0 and bytes 8-11 := the last network event, then the
    // network object's entry packet.
    void CreateEntryPacket(packet *p) override;
    // A remote gear's torso to the sender's angles (the joints looked up
    // again by name), then its aim at the target.
    void NetworkAim(float pitch, float yaw, Object_Class *target) override;
    using Moving_Entity_Class::NetworkAim;
    // Queues the event on the animation manager and keeps it as the last
    // network event.
    void NetworkSetEvent(int event, bool flag) override;
    // Aims at the point that hits the target (led for the rounds' flight),
    // or beside it when the brain says to miss.
    void Aim(Entity_Class *target) override;
    // The network-mirrored animation byte stepped by an animation event
    // (weapon raised or lowered, crouch, prone, jump ...); nothing for a
    // remote gear, whose byte comes from its packets.
    void UpdateAnimationFlags(int event) override;
    // Queues the stance event of the pilot's posture (29, 34 or 35).
    bool EnterStaticMode() override;
    bool EnterMovementMode() override { return true; }
    // Respawn: the entity's reset, then the walker stopped, unlocked, its
    // instruments back, its animation at its start with the stance of its
    // first weapon (events 24 to 27), its speed from its definition.
    void ResetEntity() override;
    // The world frame of the pilot's eye ("pov"), worked out once between
    // two frame steps; the gear's own frame for a model without one.
    Matrix_3D_Class GetEyePoint() override;
    Hierarchy_Object_Class *GetPOVNode() { return povNode; }

    // Ground physics: the terms of the walker's step, each clearing and
    // writing its outputs (the push-back adds to its force).
    void MainPhysicsLoop(double dt) override;
    void Compute_Movement(float steer, float throttle) override;
    // Steer := -(left + right), throttle := forward + backward: the
    // bindings report "Steer Right" and "Backward" negative, so the signed
    // sum is the stick (a difference would walk forward on "Backward");
    // the steer is negated as a positive turn rate turns to the right.
    void UpdateControls(Camera_Class &camera, CTerrain &terrain, double dt) override;
    void CalculateControlForces(Vector_3D_Class &force, Vector_3D_Class &torque, double steer, double throttle,
                                double dt) override;
    void CalculateMechanicalDragForce(Vector_3D_Class &force, double dt) override;
    void CalculateMaxHorizontalForce(Vector_3D_Class &force, Vector_3D_Class &torque) override;
    // Also lands the gear: a fall faster than the safe landing speed hurts.
    void CalculateGroundContactForces(Vector_3D_Class &force) override;
    void CalculateSideslipForces(Vector_3D_Class &force, Vector_3D_Class &torque, double dt);
    void CalculateJetForces(Vector_3D_Class &force, double dt);
    void CalculatePushBackForce(Vector_3D_Class &force, double dt);
    // Where a push-back pulls the gear: the point its brain keeps of where
    // it last stood in bounds (where it joined the world, then wherever the
    // user's gear stood with push-back off); a gear without a brain keeps
    // its own.
    Vector_3D_Class Push_Back_Point() const;
    // The walker's own strafe step (code 1 grows the angle, 2 shrinks it,
    // others return it to 0 at 300 degrees a second), then its filter.
    void Compute_Strafing(double limit, int code, double dt);
    // Zero inputs, no strafing and a horizontal speed under
    // MINIMUM_VELOCITY stop the gear.
    void Settle_At_Rest();
    // A fall through the water's surface (from `before` to `after`) over
    // deeper water splashes.
    void Splash_Into_Water(double before, double after);
    // The animation's displacement for this step (subclasses walk by it).
    virtual Vector_3D_Class ComputeAnimationTranslationDelta(double) { return Vector_3D_Class(0.0, 0.0, 0.0); }
    virtual bool IsOnWheel() { return false; }
    bool Steps_Brain_Last() const override { return true; }
    // The landing's thud, its dust in the surface's colour for a gear
    // larger than 2 m in clear weather, and for the user's gear (while
    // camera shake is on) a short vertical shake of the camera.
    virtual void CreateLandingEffect();
    // Space: the surface under a gear in contact holds it with its weight,
    // unless the magnets are released (the release time positive).
    void CalculateMagneticForces(Vector_3D_Class &force);
    void SetMagneticReleaseTime(double t) { magneticReleaseTime = t; }
    // Death at once: the bubbles and the jet's sound stop.
    void InstantDeath() override;
    void SetMaxSpeed(int n) { maxSpeed = static_cast<float>(n * MOVEMENT_TO_SPEED); }
    void SetSteer(float v) { steerValue = v; }
    float GetSteer() const { return steerValue; }
    void SetThrottle(float v) { throttleValue = v; }
    float GetThrottle() const { return throttleValue; }
    void SetStrafeCode(int16_t code) { strafeCode = code; }
    void SetStrafeAngle(float a) { strafeAngle = a; }
    float GetStrafeAngle() const { return strafeAngle; }
    // The torso's twist against the legs while they strafe (radians).
    double GetStrafeTwist() const { return strafeFiltered; }
    double GetLandingSeverity() const { return landingSeverity; }
    void SetJetBurnTime(double t) { jetBurnTime = t; }
    float GetWalkSpeed() const { return walkSpeed; }
    float GetRunSpeed() const { return runSpeed; }
    Revolute_Joint_Class *GetTorsoYawJoint() { return torsoYawJoint; }

    // Collisions: four test segments around the gear (centre, right, left
    // rays down, one ray ahead), and the frame's contact records turned into
    // the ground under the gear, push-out points (at most 19), and the
    // water and vacuum states with their damage.
    void SetCollisionTestPoints() override;
    void ProcessCollisionList(COLLISION_INFO *first) override;
    bool IsHeadUnderWater() const { return headUnderWater; }
    float GetUnderwaterTime() const { return underwaterTime; }
    float GetVacuumTime() const { return vacuumTime; }
    bool HasHitObstacle() const { return obstacleHit; }
    const Vector_3D_Class &GetStandVelocity() const { return standVelocity; }
    Revolute_Joint_Class *GetTorsoPitchJoint() { return torsoPitchJoint; }
    void Teleport(Vector_3D_Class &position) override;
    void Teleport(Matrix_3D_Class &transform) override;
    // A full reset of a live walker: the entity's own reset, the definition
    // read again (from the buffers when given, else the file of `name`) and
    // the body rebuilt at rest where the walker stands.
    void Initialize(char *name, char *definition, char **weapons) override;

    // Orders: ExecuteOrder runs the executor of the order's type (types it
    // has none for complete at once); each executor reads and writes its
    // order's status (1 new, 2 running, 3 done). A move leaves the gear
    // position-locked and in static mode when it completes.
    void ExecuteOrder(COrder *order, CTerrain &terrain, double dt) override;
    using Moving_Entity_Class::ChangeWeapon;
    using Moving_Entity_Class::FireWeapon;
    // The weapon orders' executors belong with the weapon handling
    // (vehicle_walker_weapons.cpp).
    virtual void ChangeWeapon(COrder *order);
    virtual void FireWeapon(COrder *order, double dt);
    virtual void FireWeaponTrack(COrder *order, double dt);
    virtual void FullStop(COrder *order);
    virtual void TurnTo(COrder *order, CTerrain &terrain, double dt);
    virtual void MoveTo(COrder *order, CTerrain &terrain, double dt);
    virtual void MoveToDirect(COrder *order, double dt);
    virtual void MoveToNode(COrder *order, double dt);
    virtual void FollowPath(COrder *order, CTerrain &terrain, double dt);
    virtual void Track(COrder *order, double dt);
    virtual void Position(COrder *order, double dt);
    virtual void LookAtTarget(COrder *order, double dt);
    virtual void Special(COrder *order, double dt);
    // --- Space (vehicle_walker_space.cpp) ------------------------------------
    // In a space mission the gear floats free on its thrusters, clings to
    // the surfaces its boots touch and walks them. Its space orders move it
    // mostly by hand (turning its pose by slerp) and leave contact and
    // thrust to the space step.
    virtual void SpaceLand(COrder *order, double dt);
    virtual void SpaceTakeOff(COrder *order, double) { Complete_Order(order); }
    virtual void SpaceMoveTo(COrder *order, double dt);
    virtual void SpacePath(COrder *order, double dt);
    virtual void SpaceTurnTo(COrder *order, double dt);
    virtual void SpaceTrack(COrder *order, double dt);
    // One physics step in space (at most 0.1 s; the free-floating clock
    // counts the whole frame).
    void SpacePhysicsLoop(double dt) override;
    void CalculateSpaceControlForces(Vector_3D_Class &force, Vector_3D_Class &torque, double steer, double throttle,
                                     double dt) override;
    // The body-frame thrust of the thruster demand, floating free only;
    // forward thrust also damps the drift across it.
    void CalculateThrusterForces(Vector_3D_Class &force);
    // The jets that the translation and rotation demands call for, and
    // the thruster sound started once and stopped when no jet fires.
    void ActuateThrusters(Vector_3D_Class translation, Vector_3D_Class rotation, double dt);
    // The AI's quick move in space: the gear's velocity toward the point at
    // speed x its top speed, its jets showing the thrust; the physics step
    // carries it there (it never jumps).
    bool QuickMove2(Vector_3D_Class &target, float speed, bool) override;
    double GetFreeFloatTime() const { return freeFloatTime; }
    bool IsThrusterSoundOn() const { return thrusterSoundOn; }
    int GetThrusterJetCount() const { return thrusterJets; }
    // --- End of space ----------------------------------------------------------
    // The idle look-around of an AI gear without a target: the torso
    // sweeps to random sides with pauses between.
    virtual void Scan(double dt);
    // Turns the gear in place by `angle` (positive toward its right).
    virtual void ExecutePointTurn(double angle);
    void Aim() override;
    using Moving_Entity_Class::Aim;
    // The torso toward `point`, one joint by at most one aim step a frame,
    // then every weapon given its target.
    void Aim(Vector_3D_Class point);
    // The weapon the torso aims by: the first that is not a hand grenade.
    CWeapon *Aiming_Weapon();

    uint8_t GetAnimationFlags() const { return animationFlags; }
    void SetAnimationFlags(uint8_t flags) { animationFlags = flags; }

    // The animation data a subclass sets frame callbacks on, held in one of
    // ANIMATION_SLOTS slots with a reference of the gear's own (given back
    // when replaced, when the gear is built again and when it goes). Out of
    // range: nothing kept, null read.
    static constexpr int ANIMATION_SLOTS = 49;
    void Keep_Animation(int slot, ANIMATION_DATA *data);
    ANIMATION_DATA *Kept_Animation(int slot) const;

    // --- Footsteps (vehicle_walker_footsteps.cpp) ----------------------------
    // The velocity node between the gear and its model root (made when the
    // gear is built; the gear holds a reference of its own).
    Biped_Velocity_Helper_Class *GetVelocityNode() { return velocityNode; }
    // The definition's step sound (null without one).
    C3DNoise *GetStepsSound() { return stepsSound; }
    // Plays a step sound `offset` from the gear, following it. A ground's
    // step sound is shared by every gear on it: the gear keeps a reference
    // to the last one it played, and when it dies or goes, that sound and
    // any copy of it still playing stay where the gear was instead of
    // following it (Release_Step_Sound).
    void Play_Step_Sound(C3DNoise *sound, const Vector_3D_Class &offset);
    void Release_Step_Sound();
    // The surface record under the gear, refreshed every frame (null off
    // the terrain or without a surface table).
    TSurfaceInfo *GetSurfaceInfo() { return surfaceInfo; }
    // A step's dust in the surface's colour (index 0 or 1; rain and snow
    // by the weather), for a gear on the ground, stepping, not sliding,
    // larger than 2 m, in view.
    void Emit_Foot_Puff_Effect(unsigned int colour, unsigned char dustIndex);
    // A step's splash in the water; feet alternate, so the same foot
    // (`foot` > 0 or not) twice splashes once.
    void Emit_Foot_Splash_Effect(int foot);
    // The splash of a fall through the water's surface, when in view.
    void Emit_Water_Entry_Effect();
    // Bubbles rise from a head under water (one effect, kept until the head
    // comes out, the gear dies or goes).
    void Update_Bubbles(bool underWater);
    void Stop_Bubbles();
    int GetBubbleEffect() const { return bubbleEffect; }
    // --- End of footsteps ---------------------------------------------------

    // --- Weapon handling (vehicle_walker_weapons.cpp) ------------------------
    // Selects rack entry `index` (from 0); an index past the mounted weapons
    // and grenade entries goes to the entity layer's selectable items.
    void ChangeWeapon(int index);
    // The next weapon; the first weapon's aiming joint stops tracking.
    void CycleWeapon() override;
    // The AI's choice of weapon: true when one was selected. A walker has
    // nothing to lob.
    bool BestShootingWeapon() override;
    bool BestHandWeapon() override;
    bool BestLobbedWeapon() override { return false; }
    // Fire the selected weapon (or with a burst of `burst` rounds): true
    // when a shot was triggered; false without a weapon rack.
    bool FireWeapon() override;
    bool FireWeapon(int burst) override;
    // The order completes and nothing else happens.
    virtual void AddWeapon(COrder *order);
    // A walker keeps its weapons when it dies.
    virtual void DropWeaponOnDeath() {}
    // --- End of weapon handling ---------------------------------------------

protected:
    // The mount's and the chicken walker's walker: no torso joints and no
    // aiming joint over the first weapon (their weapons aim on their own
    // joints, and the idle scan has nothing to turn).
    struct Without_Torso {};
    Biped_Gear_Class(Without_Torso, char *name, bool userControlled, char *definition, char **weapons);
    Biped_Gear_Class(Without_Torso, bool userControlled);
    bool torsoJoints = true;
    void Start_Own_Motor();
    // The walker's set-up after its definition: mass, inertia, locks and
    // force coefficients from the model's size and the definition, its
    // steering state and unit kind; the body starts at rest where it is.
    void Set_Walker_Physics();
    // The body follows a transform set from outside (placement, teleport).
    void Reset_Body();
    // The gear and its body at height `y`.
    void Set_Body_Height(double y);
    // The flag word bits of the walker's packet: smoke level (bits 1-2) and
    // strafe code (bits 4-5).
    virtual uint16_t Packet_Flags();

    // The torso joints on the torso part "BDB", when the model has one.
    void Build_Torso_Joints();
    // Lifts a gear at or under the ground to it and lands a falling one.
    void Land(double &height);

    uint8_t animationFlags;
    double weight;        // mass x 9.8
    double inverseMass;
    float strafeAngle;
    int16_t strafeCode;

    // Ground physics state.
    float walkSpeed, runSpeed;
    // Smooths the strafe angle: y = 0.2 x + 0.8 y1 (single-precision
    // coefficients widened).
    IIR_2_Filter_Class strafeFilter{0.20000000298023224, -0.7999999970197678, 0.0};
    double strafeFiltered, strafePrevious;   // latest and previous filter outputs
    // The gear's two spare filters, y = 2 x - y1, at rest until a gear
    // control feeds them (none does yet).
    IIR_2_Filter_Class gearFilters[2]{{2.0, 1.0, 0.0}, {2.0, 1.0, 0.0}};
    double strafeLimit;
    float steerValue, throttleValue;
    // The steer the last Compute_Movement was given, before its turn gain:
    // the state packet carries it, as the copy's Compute_Movement applies
    // the gain itself.
    float stickSteer = 0.0f;
    bool pushBackActive;
    float pushBackTime;
    Vector_3D_Class pushBackPoint;   // where the push-back pulls a gear without a brain
    bool gaitFirst, sliding, stepping;
    double jetThrust;
    double jetBurnTime;
    double landingSeverity;
    double safeLandingSpeed, fatalLandingSpeed;
    Revolute_Joint_Class *torsoYawJoint, *torsoPitchJoint;
    Hierarchy_Object_Class *headPart, *povNode;
    // The eye's world frame, valid until the next Simulate or PostSimulate.
    Matrix_3D_Class eyeMatrix;
    bool eyeMatrixValid = false;

    // Collision state, rebuilt every frame but the two clocks.
    bool headUnderWater;
    float underwaterTime;
    float vacuumTime;   // grows in space; cleared only when the gear is built
    bool contactMark;
    bool obstacleHit;
    Vector_3D_Class standVelocity;   // of the object stood on

    // The gear's own sounds (one reference each, null without a juke box):
    // jump-jet burn, hard landing, fall into water.
    C3DNoise *thrusterSound = nullptr, *fallSound = nullptr, *splashSound = nullptr;
    void Reserve_Walker_Sounds();
    void Release_Walker_Sounds();
    // The path the gear's move orders made (one reference); the brain
    // follows it but does not own it.
    CPath *orderPath = nullptr;
    // Footsteps: the velocity node (one reference), the surface under the
    // gear and the side of the last foot splash (true: a positive foot).
    Biped_Velocity_Helper_Class *velocityNode = nullptr;
    TSurfaceInfo *surfaceInfo = nullptr;
    bool lastSplashSide = true;
    int bubbleEffect = 0;   // the particle effect's handle; 0: none
    C3DNoise *lastStepSound = nullptr;   // one reference
    double magneticReleaseTime = 0.0;
    // Space (vehicle_walker_space.cpp): time since the gear last touched
    // anything, whether the thruster sound runs, the jets of the last step.
    double freeFloatTime = 0.0;
    bool thrusterSoundOn = false;
    int thrusterJets = 0;
    bool Space_Contact() const;
    ANIMATION_DATA *animationSlots[ANIMATION_SLOTS] = {};
    void Release_Animation_Slots();
    void Build_Velocity_Node();
    void Raise_Landing_Dust();
    // Lets go of a node that a model loaded over the gear's parts replaced.
    void Drop_Lost_Velocity_Node();
    // Scan state (radians, seconds).
    float scanRate, scanYawTarget, scanPitchTarget, scanYaw, scanPitch, scanPause;
    // Records in the brain the posture the unit's movement or static mode
    // asks for (without a brain nothing).
    void Request_Posture(int posture);

private:
    static void Complete_Order(COrder *order);
    // The move's common steering step toward `goal`: a turn beyond `limit`
    // turns in place by one aim step, else the gear walks at the brain's
    // stick (backward with the order's backward flag) while it turns.
    void Steer_Toward(COrder *order, Vector_3D_Class goal, double limit);
    // With the automatic-reversal flag, toggles walking backward once when
    // the goal lies more than 135 degrees behind.
    void Check_Reversal(COrder *order, Vector_3D_Class goal);
    // The end of a move: locked where it stands, in static mode, stopped.
    void End_Move(COrder *order);
    // Every frame of a move: fires when its order asks and the brain fights
    // (Vehicle_Fires_On_The_Way).
    void Fire_While_Engaged(COrder *order);
    CPath *Order_Path();
    // The start of a path move: to `goal`, or along `route` when goal is null.
    void Start_Path_Order(COrder *order, const Vector_3D_Class *goal, UserPath *route);
    // One path step of MoveTo and FollowPath; false when the path ended.
    bool Follow_Path_Step(COrder *order, double dt, bool userPath);
    // One record of the frame's list; false once the point table is full.
    bool Take_Collision_Record(const COLLISION_INFO &c, Vector_3D_Class &best, Plane_Class &bestPlane);
    void Add_Collision_Point(const Vector_3D_Class &p, const Vector_3D_Class &n, double depth, double spring,
                             double damping);
    void Hurt_On_Damaging_Ground(const Vector_3D_Class &body);
    void Update_Drowning(bool space);
    void Update_Vacuum(bool space);
    // The frame's end: flag pick-up in flag games, the animation manager's
    // step, then the brain's.
    void Check_Flag_Pick_Up();
    void Step_Animation_Manager();
    void Step_Brain(double dt);
};

// The gear of a player or an AI pilot: the walker with the damage ladder
// (vehicle_gear_damage.cpp), the jump jets, wheels and the player's throttle
// (vehicle_gear_controls.cpp), its additions to the state packet and the
// replay of the owner's animation flags (vehicle_gear_network.cpp), and its
// set-up, accessors and frame step (vehicle_gear.cpp). Main thread only.
class ANIMATION_DATA;
class CGrenade;
class CRemoteGrenade;
class CGear : public Biped_Gear_Class {
public:
    // With a gear variant of the front end, the unit takes that variant's
    // weapons and figures after its definition (the spawners pass none).
    CGear(char *name, bool userControlled, char *definition, char **weapons, dt_GearVariant *variant);
    ~CGear() override;

    // Rebuilds this gear from a definition (and variant) in place, as the
    // network layer does with a gear it announces.
    void SpawnEntity(char *name, CTerrain &terrain, char *definition, char **weapons, dt_GearVariant *variant);
    // The same without a variant. The network layer rebuilds a copy through
    // the unit's base, so this form must override it: otherwise a copy of
    // another machine's gear kept no definition (no weapons, no model).
    void SpawnEntity(char *name, CTerrain &terrain, char *definition, char **weapons) override
    {
        SpawnEntity(name, terrain, definition, weapons, nullptr);
    }
    // Holds the gear where it stands while the network says so.
    void NetworkLockPlayer();
    void NetworkUnlockPlayer();
    // --- Callbacks, grenades, modes (vehicle_gear_callbacks.cpp) -------------
    // Detonates the remote grenade this gear threw (the owner's message on
    // a remote copy); a grenade no longer alive keeps its reference.
    void DetonateRemoteGrenade();
    // The throw control with a remote grenade out: it goes off (when still
    // alive) and is let go; false when none was out.
    bool Detonate_Outstanding_Grenade();
    // Throws the selected grenade from the hand part; null when none left.
    CGrenade *ThrowGrenade(Hierarchy_Object_Class *hand);
    CRemoteGrenade *GetRemoteGrenade() { return remoteGrenade; }
    // Whether the throw's release may act: once while the gear stays in
    // its throw, which can pass its release more than once before its
    // animation stops.
    bool Take_Grenade_Release();
    enum Servo { SERVO_KNEEL, SERVO_CROUCH, SERVO_STAND_UP, SERVO_JUMP, SERVO_GRENADE };
    void Play_Servo(Servo which);
    void Set_Wheel_Change_Time(long t) { wheelChangeTime = t; }
    using Biped_Gear_Class::AddWeapon;
    using Biped_Gear_Class::ChangeWeapon;
    // The switch and pick-up clicks (the user's gear only has them).
    void ChangeWeapon(bool force, int slot) override;
    void AddWeapon() override;
    void EnableInstrument() override;
    void DisableInstrument() override;
    // Also stops the jets and drowning and drops a carried flag.
    void InstantDeath() override;
    // The AI's posture changes by the brain's movement byte.
    bool EnterMovementMode() override;
    bool EnterStaticMode() override;
    // --- End of callbacks -----------------------------------------------------
    bool IsNetworkLocked() const { return networkLocked; }

    // --- Set-up, accessors, frame step (vehicle_gear.cpp) --------------------
    void Initialize(char *name, char *definition, char **weapons) override;
    void ResetEntity() override;
    void Simulate(double dt) override;
    // A downed gear keeps asking for its fall, every frame.
    void PostSimulate(double dt) override;
    void SetMaxStick(double a, double b) override;
    void GetMaxStick(double &a, double &b) override
    {
        a = maxStick[0];
        b = maxStick[1];
    }
    void Set_Targeted(bool on) override { gearTargeted = on; }
    bool Get_Targeted() override { return gearTargeted; }
    bool IsOnWheel() override { return wheelMode; }
    void WheelMode(bool on);
    float GetJumpJetRechargeTime() override { return jumpJetRechargeTime; }
    float GetJumpJetCharge() override { return jumpJetCharge; }
    bool IsJumpJetCharged() override { return jumpJetCharged; }
    // The skating lean, -0.5 (left) to 0.5 (right).
    float GetGaitBlend() const { return gaitBlend; }
    // A jet jump spends the charge.
    void Jump();
    // Jump-jet level: bits 0-1 of perks byte 3.
    int JumpJetLevel() const { return Perk_Byte(3) & 3; }
    int GetFallState() const { return fallState; }
    void SetFallState(int s) { fallState = s; }
    float GetDeathDelay() const { return deathDelay; }
    float GetThrottleSetting() const { return throttleSetting; }
    bool GetThrottleToggle() const { return throttleToggle; }
    // 3 on wheels, else 0 kneeling, 2 crouching, 1 standing (from the
    // stance factor).
    int GetPositionFromAnimation() override;
    // The stance factor of a posture (0.15 standing, 0.25 crouching, 0.4
    // kneeling or lying) and the stealth rating that follows from it.
    void Set_Stance(float factor);
    float GetStanceFactor() const { return stanceFactor; }
    // The animation's ground step this frame (vehicle_gear_motion.cpp).
    Vector_3D_Class ComputeAnimationTranslationDelta(double dt) override;
    // The jets' flames (not for a plain jump), spray where the gear stands
    // in water, dust under it in clear weather.
    void Emit_Jump_Jet_Effect(bool plain);
    // The torso's "TST" part (null when the model has none).
    Hierarchy_Object_Class *GetTstPart() { return tstPart; }
    // Byte n (0 to 7) of the perks word.
    uint8_t Perk_Byte(int n) const
    {
        return static_cast<uint8_t>(perksFlaws[n / 4] >> (8 * (n % 4)));
    }
    void Clear_Perk_Bit(int byte, int bit) { perksFlaws[byte / 4] &= ~(1u << (8 * (byte % 4) + bit)); }
    // --- End of set-up -------------------------------------------------------

    // --- Damage (vehicle_gear_damage.cpp) ------------------------------------
    // The ladder's effect bits.
    enum : uint32_t {
        GEAR_EFFECT_SHAKE = 0x40,
        GEAR_EFFECT_LEGS = 0x80,
        GEAR_EFFECT_LEGS_BADLY = 0x100,
        GEAR_EFFECT_AUX_DESTROYED = 0x200,
        GEAR_EFFECT_AUX_DAMAGED = 0x400,
        GEAR_EFFECT_FIRE_CONTROL = 0x800,
        GEAR_EFFECT_FIRE_CONTROL_BADLY = 0x1000,
        GEAR_EFFECT_WEAPON = 0x2000,
        GEAR_EFFECT_FIRE_CONTROL_TWICE = 0x4000,
        GEAR_EFFECT_FATAL = 0x8000,
        GEAR_EFFECT_MANOEUVRABILITY = 0x10000,
        GEAR_EFFECT_MANOEUVRABILITY_BADLY = 0x20000,
        GEAR_EFFECT_CRIPPLED = 0x40000,
        GEAR_EFFECT_KNOCKED_DOWN = 0x80000,
        GEAR_EFFECT_DESTROYED = 0x100000,
        GEAR_EFFECT_LIGHT = 0x10000000,
        GEAR_EFFECT_HEAVY = 0x20000000,
        GEAR_EFFECT_CRITICAL = 0x40000000,
    };
    void TakeHit(DAMAGE_TYPE word, int mask, bool sound, CBullet *source) override;
    // The player's view shakes with each hit (sideways toward the side hit).
    void Shake_View_On_Hit(uint32_t kinds);
    void Shake_View_On_Heavy_Hit();
    // The ladder: the effect bits of a hit (a destroying hit's amount
    // becomes the unit's hit points).
    uint32_t CheckTable(DAMAGE_TYPE &word, int mask);
    uint32_t CheckSubTable_1(DAMAGE_TYPE &word, int offset);
    uint32_t CheckSubTable_2(DAMAGE_TYPE &word, int offset);
    void AnalyseDamages(long effects);
    void DeathOrInjury(bool injury);
    void Injure() override;
    // The legs mended (a repair): the limp ends in the animation too, not
    // only in the flag, or the gear limps on until its next idle.
    void StopLimping() override;
    void Death() override;
    void DamageAuxiliary();
    void DestroyAuxiliary();
    // The weapon in hand left lying where the gear fell (not in space);
    // otherwise the weapon numbering steps on as if it had been.
    void DropWeaponOnDeath() override;
    // The accuracy of the fire-control level: (level + 5) / 8 in 0.05 .. 1.
    static float Gear_Accuracy(int fireControlLevel);
    bool IsDying() const override { return dying; }
    void SetInjuryChance(float c) override { injuryChance = c; }
    bool IsDowned() const { return injured != 0; }
    // --- End of damage --------------------------------------------------------

    // --- Controls (vehicle_gear_controls.cpp) ---------------------------------
    // The stick of the four movement bindings (inverted-aware values, each
    // pair added: "Steer Left" turns the gear to the left of its cockpit
    // view): turning on the spot walks at 0.05, backward is at most -0.5.
    static void Gear_Stick(float left, float right, float forward, float backward, float &steer, float &throttle);
    // One press of the throttle buttons on the ground.
    void Step_Throttle(bool increase, bool decrease, bool reverse, bool third, bool twoThirds, bool full, bool stop);
    // The stick after the throttle setting (toggle forward: at least the
    // setting; reverse: the setting subtracted at half).
    float Apply_Throttle_Setting(float throttle) const;
    // The wheel request: true while the gear must still slow down.
    bool Wheel_Request_Brakes();
    // The skating sound's pitch value at a speed in m/s: (km/h x 27.5 / 66 +
    // 75) x 100 to the nearest integer (halves to even), its low 16 bits;
    // 7500 standing. The sound plays at value / 10000 of its recorded rate.
    static uint16_t Skating_Pitch(double speed);
    // On wheels the skating sound starts once and follows the speed; off
    // them it stops.
    void Skating_Sound(bool skating);
    // Push-back on where the ground under the gear has surface quality 0
    // (out of bounds), off anywhere else.
    void Update_Push_Back(CTerrain &terrain);
    void UpdateControls(Camera_Class &camera, CTerrain &terrain, double dt) override;
    // A gear driven from the network: its steer and throttle come from the
    // state packets; its gait follows its speed.
    void NetworkUpdateControls(Camera_Class &camera, CTerrain &terrain, double dt) override;
    // "HUD Display ON-OFF": all, without compass and sensors, nothing.
    void Step_Hud_Level();
    // "HUD Color": the next of the seven HUD colours.
    void Step_Hud_Color();
    // The fire and sensor controls take the HUD colour in use.
    void Apply_Hud_Color();
    // --- End of controls ------------------------------------------------------

    // --- Network (vehicle_gear_network.cpp) -----------------------------------
    void CreateDataPacket(packet *p, double time, bool b, int *n, float f) override;
    // The owner's animation flags replayed on a remote copy; `now` is the
    // clock in whole seconds (the wheel change waits a second).
    void Network_Process_Animation(unsigned char flags, float) override;
    void Process_Animation_Flags(uint8_t flags, long now);
    long GetWheelChangeTime() const { return wheelChangeTime; }
    // --- End of network -------------------------------------------------------

protected:
    void Apply_Variant(dt_GearVariant *variant, char **weapons);
    // The gear's own set-up after the walker's (tuning, charge, sounds).
    void Gear_Setup();
    // In the season of the hats the gear wears one on its head ("Xmashat",
    // put on once) and steps with sleigh bells.
    void Wear_Seasonal_Hat();
    void Reserve_Gear_Sounds();
    void Release_Gear_Sounds();
    void Play_Gear_Sound(C3DNoise *sound);
    void Queue_Gear_Event(int event, bool pending);
    void Recompute_Accuracy();
    void Limp();
    // Death's steps: the weapon left lying (or its number counted) and the
    // blast of the bounding sphere.
    void Drop_Or_Count_Weapon();
    void Death_Explosion();
    // The gait events: walking in the air; on the ground walk, run or
    // (once) idle by the speed, the stick (throttled) and side steps.
    void Queue_Airborne_Gait();
    void Queue_Ground_Gait(bool throttled);
    // A change of weapon, a throw or a pick-up: it plays once and ends in
    // a state of its own, which only a gait control leaves; a standing gear
    // asks for its stand again (held until the action has played): it
    // would otherwise stay in the action's state, in its last pose, till it
    // moved.
    void Queue_Gear_Action(int event, bool pending);
    // The callbacks on the animation data of the gear's sets, one reference
    // each.
    void Hang_Animation_Callbacks();
    void Release_Animation_Callbacks();
    static constexpr int GEAR_CALLBACK_SLOTS = 44;
    ANIMATION_DATA *callbackData[GEAR_CALLBACK_SLOTS] = {};

    float gaitBlend = 0.0f;
    float deathDelay = 0.0f;
    bool wheelMode = false;
    bool skatingSoundPlaying = false;
    double maxStick[2] = {1.0, 1.0};
    C3DNoise *jumpJetSound = nullptr, *weaponSwitchSound = nullptr, *gearFallSound = nullptr,
             *pickUpSound = nullptr, *drowningSound = nullptr, *drowningSound2 = nullptr;
    C3DNoise *criticalHitSound = nullptr, *lightHitSound = nullptr, *heavyHitSound = nullptr,
             *ricochetSound = nullptr;
    bool drowningPlaying = false, drowning2Playing = false;
    float jumpJetRechargeTime = 10.0f;
    float jumpJetCharge = 0.0f;
    bool jumpJetCharged = false;
    float throttleSetting = 0.0f;
    bool throttleToggle = true;
    bool gearTargeted = false;
    CRemoteGrenade *remoteGrenade = nullptr;
    bool grenadeReleased = false;   // the present throw has let its grenade go
    C3DNoise *kneelServoSound = nullptr, *crouchServoSound = nullptr, *standUpServoSound = nullptr,
             *jumpServoSound = nullptr, *grenadeServoSound = nullptr;
    int fallState = 0;   // 0 standing, 1 on the back, 2 on the front
    bool wheelRequest = false;
    bool idleQueued = false;
    float stanceFactor = 0.15f;
    long wheelChangeTime = 0;
    bool dying = false;
    float injuryChance = 0.0f;
    float haywireTime = 0.0f;
    Hierarchy_Object_Class *tstPart = nullptr;
};

// The brain's landing byte that says a landed gear keeps its anchor pose
// (home_frame) on it while it stands on a surface in space.
constexpr int WALKER_ANCHOR_FOLLOW = 0;

// m turned toward target's orientation by the slerp fraction t, its
// position kept; answers the cosine between their backward (third) axes.
double BIPED_turn2target2(Matrix_3D_Class &m, Matrix_3D_Class &target, double t);

// The gears' random draws, 0 to SIM_RANDOM_MAX (the simulation's stream;
// tests feed their own).
extern int32_t (*Gear_Draw)();
// Where the gears start their particle effects (the particle engine; tests
// record them).
extern int (*Gear_Effect)(char *name, const Vector_3D_Class &position, float scale, Hierarchy_Object_Class *parent,
                          const Matrix_3D_Class &matrix, int fieldSign, unsigned int colour);

// A gear that hovers in its fast movement mode instead of skating
// (vehicle_frame.cpp).
class CFrame : public CGear {
public:
    CFrame(char *name, bool userControlled, char *definition, char **weapons, dt_GearVariant *variant);
    bool EnterMovementMode() override;
    bool EnterStaticMode() override;
    // Hover off: lifted to the ground, no landing hit; hover on: floats up
    // to half a metre above the ground or the water on a lift of up to
    // three times its weight.
    void CalculateGroundContactForces(Vector_3D_Class &force) override;
    bool IsHovering() const { return hover; }

protected:
    bool hover;

private:
    bool Frame_Adrift() const;
};

// The infantry, the mount and the chicken walker live in
// vehicle_infantry.h, vehicle_mount.h and vehicle_chicken.h.

// --- Weapon handling: animation callbacks (vehicle_walker_weapons.cpp) -------
// Registered with the animation manager; the argument is the animated body
// part. The topmost object above a part (the walker itself).
void *Get_Root_Object(void *part);
// The root unit's next backpack weapon into its hand.
void SwitchWeapon_CallBack(void *part);
// The root unit picks up the weapon lying nearest, when it has a rack.
void PickupWeapon_CallBack(void *part);
// --- End of weapon handling callbacks ---------------------------------------

// --- The piloted gear's animation callbacks (vehicle_gear_callbacks.cpp) -----
void Grenade_CallBack(void *part);
void Death_CallBack(void *part);
void GetUp_CallBack(void *part);
void StandUp_CallBack(void *part);
void JumpJet_CallBack(void *part);
void WalkToSkate_CallBack(void *part);
void SkateToWalk_CallBack(void *part);
void Crouch_CallBack(void *part);
void Kneel_CallBack(void *part);
void Jump_CallBack(void *part);
void FallBack_CallBack(void *part);
void FallFront_CallBack(void *part);
