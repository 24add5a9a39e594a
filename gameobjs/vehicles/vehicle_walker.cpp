#include "gameobjs/vehicles/vehicle_walker.h"

#include <algorithm>
#include <cmath>

#include "aisystem/brain/brain.h"
#include "aisystem/squad/squad.h"
#include "cockpit/instruments.h"
#include "gameobjs/vehicles/biped_velocity_helper.h"
#include "gameobjs/vehicles/gear_animations.h"
#include "gameobjs/vehicles/revolute_joint.h"
#include "gameobjs/vehicles/vehicle_state.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/capture_flag.h"
#include "gameobjs/world/configuration.h"
#include "math3d/animatn.h"
#include "host/mt7_log.h"
#include "models/anim_manager.h"
#include "sound/c3dnoise.h"
#include "sound/jukebox.h"
#include "terrain/srfcqual.h"
#include "terrain/terrain.h"
#include "util/timers.h"

namespace {

constexpr int WALKER_UNIT_KIND = 2;
// Single-precision constants of the walker, widened.
constexpr float WALK_SHARE = 0.3499999940395355f;
constexpr float RUN_SHARE = 0.6499999761581421f;
constexpr double STRAFE_LIMIT = 1.570796325;
constexpr float TORSO_RATE = 0.01745329052209854f;
constexpr float TORSO_PITCH_MIN = -1.3089967966079712f;   // 75 degrees down
constexpr float TORSO_PITCH_MAX = 0.5235986709594727f;    // 30 degrees up
constexpr float TORSO_YAW_USER = 2.5307271480560303f;     // 145 degrees
constexpr float TORSO_YAW_OTHER = 1.4835296869277954f;    // 85 degrees
constexpr double SIDESLIP_YAW_GAIN = 40.0;
constexpr double FRICTION_FACTOR = 2.0;
constexpr double JET_THRUST = 3.5;
constexpr float SCAN_RATE = 1.5707963705062866f;
constexpr float SCAN_FIRST_PAUSE = 5.0f;
char TORSO_PART[] = "BDB";
// The animation events the walker reads or queues come from
// gear_animations.h (shared with the gear and the data tools).
char TORSO_PITCH_JOINT[] = "trx";
char TORSO_YAW_JOINT[] = "try";

}

Biped_Gear_Class::Biped_Gear_Class(char *name, bool userControlled, char *definition, char **weapons)
    : Moving_Entity_Class(name, userControlled, definition, weapons)
{
    Set_Walker_Physics();
    Start_Own_Motor();
}

Biped_Gear_Class::Biped_Gear_Class(bool userControlled) : Moving_Entity_Class(userControlled)
{
    Set_Walker_Physics();
}

Biped_Gear_Class::Biped_Gear_Class(Without_Torso, char *name, bool userControlled, char *definition, char **weapons)
    : Moving_Entity_Class(name, userControlled, definition, weapons), torsoJoints(false)
{
    Set_Walker_Physics();
    Start_Own_Motor();
}

Biped_Gear_Class::Biped_Gear_Class(Without_Torso, bool userControlled)
    : Moving_Entity_Class(userControlled), torsoJoints(false)
{
    Set_Walker_Physics();
}

// Only the pilot's own walker drones its motor.
void Biped_Gear_Class::Start_Own_Motor()
{
    if (userControlled && motorSound && JukeBox)
        JukeBox->PlaySound(motorSound);
}

Biped_Gear_Class::~Biped_Gear_Class()
{
    Release_Walker_Sounds();
    Release_Step_Sound();
    Release_Animation_Slots();
    Stop_Bubbles();
    Drop_Lost_Velocity_Node();
    if (velocityNode)
        velocityNode->Release();
    if (!orderPath)
        return;
    if (brain && brain->path == orderPath)
        brain->Hold_Path(nullptr);
    orderPath->Release();
}

void Biped_Gear_Class::Initialize(char *name, char *definition, char **weapons)
{
    Vehicle_Reinitialize(*this, name, definition, weapons);
    Set_Walker_Physics();
}

void Biped_Gear_Class::Set_Walker_Physics()
{
    animationFlags = 0;
    strafeAngle = 0.0f;
    strafeCode = 0;
    strafeLimit = STRAFE_LIMIT;
    // Every walker, however it was built, starts in its animation script's
    // initial state: a resumed mission's units get no reset on entering
    // the world, and a unit without one would stand outside its script.
    if (animationManager)
        animationManager->Set_Initial_State(this);
    strafeFilter.Set_Memories(0.0, 0.0);
    strafeFiltered = strafePrevious = 0.0;
    for (IIR_2_Filter_Class &f : gearFilters)
        f.Set_Memories(0.0, 0.0);
    steerValue = throttleValue = stickSteer = 0.0f;
    pushBackActive = false;
    pushBackTime = 0.0f;
    pushBackPoint = Transform.Position();
    gaitFirst = sliding = false;
    stepping = true;
    jetThrust = JET_THRUST;
    jetBurnTime = 0.0;
    landingSeverity = 0.0;
    headUnderWater = contactMark = obstacleHit = false;
    underwaterTime = vacuumTime = 0.0f;
    standVelocity = Vector_3D_Class(0.0, 0.0, 0.0);
    scanRate = SCAN_RATE;
    scanYawTarget = scanPitchTarget = scanYaw = scanPitch = 0.0f;
    scanPause = SCAN_FIRST_PAUSE;
    safeLandingSpeed = PHYSICS_GRAVITATIONAL_CONSTANT;
    fatalLandingSpeed = 2.0 * PHYSICS_GRAVITATIONAL_CONSTANT;
    SetMobil(true);
    SetMaxStick(1.0, 1.0);
    SetSlopeTolerance(30.0);
    if (brain)
        brain->ai_control_class = WALKER_UNIT_KIND;
    const double r = Vehicle_Body_Radius(*this);
    const double M = manoeuvrability;
    const double mass = 100.0 * r * r * r;
    weight = mass * 9.8;
    inverseMass = 1.0 / mass;
    maxSpeed = static_cast<float>(movement1 * MOVEMENT_TO_SPEED);
    walkSpeed = maxWalkSpeed != 0.0f ? maxWalkSpeed : WALK_SHARE * maxSpeed;
    runSpeed = maxRunSpeed != 0.0f ? maxRunSpeed : RUN_SHARE * maxSpeed;
    steering = Vehicle_Steering(manoeuvrability);
    lastSplashSide = true;
    surfaceInfo = nullptr;
    // The first weapon aims on a joint of its own, whether the rack came
    // from the definition or from a variant.
    if (CWeapon *first = torsoJoints && weaponAmount > 0 ? GetWeapon(0) : nullptr)
        Hang_On_Join(first);
    Build_Velocity_Node();
    Build_Torso_Joints();
    Reserve_Walker_Sounds();

    Physics_Core = vehicle_new_physics_struct();
    Physics_Core.mass = mass;
    Physics_Core.inertia = Vector_3D_Class(mass, mass, mass);
    Physics_Core.lockPitch = Physics_Core.lockRoll = true;
    turnAcceleration = 2.0 * M + 25.0;
    forwardAcceleration = M + 20.0;
    mechanicalDrag = M + 20.0;
    sideslipDrag = 30.0 * M + 400.0;
    yawDamping = SIDESLIP_YAW_GAIN;
    traction = FRICTION_FACTOR;
    stabilizing = 100.0;
    angularDamping = Vector_3D_Class(5.0, 10.0, 5.0);
    aerodynamicDrag = 20.0;
    stickTurn = stickThrottle = 0.0;
    turnInput = throttleInput = 0.0f;
    // Built again, the gear gives back what its slots held before.
    Release_Animation_Slots();
    Reset_Body();
    // The figures repair and damage restore to.
    BackupEntityStats();
}

void Biped_Gear_Class::Keep_Animation(int slot, ANIMATION_DATA *data)
{
    if (slot < 0 || slot >= ANIMATION_SLOTS || animationSlots[slot] == data)
        return;
    if (data)
        data->Add_Ref();
    if (animationSlots[slot])
        animationSlots[slot]->Release();
    animationSlots[slot] = data;
}

ANIMATION_DATA *Biped_Gear_Class::Kept_Animation(int slot) const
{
    return slot >= 0 && slot < ANIMATION_SLOTS ? animationSlots[slot] : nullptr;
}

void Biped_Gear_Class::Release_Animation_Slots()
{
    for (ANIMATION_DATA *&data : animationSlots) {
        if (data)
            data->Release();
        data = nullptr;
    }
}

void Biped_Gear_Class::Release_Walker_Sounds()
{
    for (C3DNoise **sound : {&thrusterSound, &fallSound, &splashSound}) {
        if (*sound)
            (*sound)->Release();
        *sound = nullptr;
    }
}

void Biped_Gear_Class::Reserve_Walker_Sounds()
{
    Release_Walker_Sounds();
    if (!JukeBox)
        return;
    static const char *const names[3] = {"gerthrs1.wav", "gerfall1.wav", "gerspsh1.wav"};
    C3DNoise **sounds[3] = {&thrusterSound, &fallSound, &splashSound};
    for (int i = 0; i < 3; ++i) {
        *sounds[i] = JukeBox->ReserveSound(names[i], false);
        if (*sounds[i])
            (*sounds[i])->AttachObject(this, false);
    }
}

void Biped_Gear_Class::Build_Torso_Joints()
{
    torsoYawJoint = dynamic_cast<Revolute_Joint_Class *>(FindBodyPart(TORSO_YAW_JOINT));
    torsoPitchJoint = dynamic_cast<Revolute_Joint_Class *>(FindBodyPart(TORSO_PITCH_JOINT));
    headPart = FindBodyPart("BDC");
    if (!headPart)
        headPart = FindBodyPart("BDD");
    povNode = FindBodyPart("pov");
    if (!torsoJoints) {
        torsoYawJoint = torsoPitchJoint = nullptr;
        return;
    }
    if (torsoYawJoint && torsoPitchJoint)
        return;   // built before: a reset keeps them
    Hierarchy_Object_Class *torso = FindBodyPart(TORSO_PART);
    // A model without a torso (the wheeled cars among others) gets no joints:
    // the mouse then aims nothing and the gear aims by turning its body, as
    // the README's keys say.
    if (!torso || !torso->Get_Parent()) {
        torsoYawJoint = torsoPitchJoint = nullptr;
        return;
    }
    Vector_3D_Class right = Transform.Row(0), up = Transform.Row(1), back = Transform.Row(2);
    Vector_3D_Class down(-up.x, -up.y, -up.z), ahead(-back.x, -back.y, -back.z);
    torsoPitchJoint = new Revolute_Joint_Class(TORSO_PITCH_JOINT, torso, right, down, TORSO_RATE);
    torsoYawJoint = new Revolute_Joint_Class(TORSO_YAW_JOINT, torsoPitchJoint, up, ahead, TORSO_RATE);
    torsoPitchJoint->Set_Constraints(TORSO_PITCH_MIN, TORSO_PITCH_MAX);
    const float yawLimit = userControlled ? TORSO_YAW_USER : TORSO_YAW_OTHER;
    torsoYawJoint->Set_Constraints(-yawLimit, yawLimit);
    // The model's tree keeps the joints.
    torsoPitchJoint->Release();
    torsoYawJoint->Release();
}

void Biped_Gear_Class::Reset_Body()
{
    Vehicle_Body_Rest(Physics_Core, Transform);
    groundContact = false;
    SetCollisionTestPoints();
}

void Biped_Gear_Class::Simulate(double dt)
{
    eyeMatrixValid = false;
    Moving_Entity_Class::Simulate(dt);
    if (IsSleeping())
        return;
    if (dead) {
        // A dead gear's last animations still play out: without its physics
        // step nothing else plays its model. It gets no physics step: a gear
        // is dead only from its Death, which ends in InstantDeath, so the one
        // step it still takes is the rest of the frame it died in (a gear's
        // death delay runs out in its own step) and the world's pass lets it
        // go before the next. Moved then, it would leave its debris, blast
        // and death sound behind; its wreck is the debris.
        if (velocityNode)
            velocityNode->Advance_Model(dt);
        Step_Animation_Manager();
        Step_Brain(dt);
        return;
    }
    surfaceInfo = Get_Surface_Info(Transform.p[0], Transform.p[2]);
    // Skating raises dust or spray behind the gear; walking none.
    if (IsOnWheel())
        CreateMovementParticles();
    else
        KillMovementParticles();
    Scan(dt);
    Compute_Strafing(strafeLimit, strafeCode, dt);
    // A strafing gear always walks at full throttle.
    if (strafeCode != 0 || std::fabs(strafeAngle) > 0.00001)
        stickThrottle = stickThrottle < 0.0 ? -1.0 : 1.0;
    Vehicle_Body_Follow(Physics_Core, Transform);
    if (Terrain && Terrain->Is_Space())
        SpacePhysicsLoop(dt);
    else
        MainPhysicsLoop(dt);
    // A lock holds the gear on its point as the end of its frame does: its
    // height too only for the player's or a downed gear, so an AI gear
    // locked in the air (standing to fire on landing) still falls. A downed
    // gear lies where it fell even when an order let its lock go.
    if (positionLocked || injured) {
        if (userControlled || injured) {
            Vehicle_Body_Pin(Physics_Core, Transform, lockedPosition);
        } else {
            const double fall = Physics_Core.velocity.y;
            Vehicle_Body_Pin(Physics_Core, Transform,
                             Vector_3D_Class(lockedPosition.x, Transform.p[1], lockedPosition.z));
            Physics_Core.velocity.y = fall;
        }
    }
    Check_Flag_Pick_Up();
    Step_Animation_Manager();
    Step_Brain(dt);
}

// The brain thinks on what this frame's physics made of the last frame's
// decisions: its orders, aim and triggers act from the next frame.
void Biped_Gear_Class::Step_Brain(double dt)
{
    if (brain)
        brain->Simulate(Transform, dt);
}

void Biped_Gear_Class::Check_Flag_Pick_Up()
{
    if (!Global_Config || !Global_Config->IsMultiPlayer())
        return;
    const int32_t type = Global_Config->GetMpGameType();
    if (type != MP_STEAL_THE_BEACON && type != MP_CAPTURE_THE_FLAG)
        return;
    if (!dead && !injured && isHuman())
        CheckForFlag();
}

void Biped_Gear_Class::Step_Animation_Manager()
{
    if (!animationManager)
        return;
    animationManager->Control();
    animationManager->Apply_Last_Internal_Control(this);
}

void Biped_Gear_Class::Collided(Object_Class *other)
{
    Moving_Entity_Class::Collided(other);
    Hierarchy_Object_Class *object = dynamic_cast<Hierarchy_Object_Class *>(other);
    if (!object || !brain)
        return;
    if (walkable_graph_struct *graph = object->GetWalkableGraph())
        brain->walk_graph = graph;
}

Vector_3D_Class Biped_Gear_Class::Get_Instant_Velocity()
{
    const double step = Timer.Time_Step();
    if (!(step > 0.0))
        return Vector_3D_Class(0.0, 0.0, 0.0);
    return Vector_3D_Class(Movement.p[0] / step, 0.0, Movement.p[2] / step);
}

void Biped_Gear_Class::PostSimulate(double dt)
{
    eyeMatrixValid = false;
    if (Global_Config && Global_Config->IsMultiPlayer() && !networkLocked && positionLocked)
        UnLockPosition();
    if (!IsSleeping()) {
        const bool space = Terrain && Terrain->Is_Space();
        // The step's gravity leaves a standing gear a little under the
        // ground the collision pass found: it stands on it again, so that
        // it (and the view from it) does not shake with the frame rate.
        if (!space && Transform.p[1] <= groundHeight)
            Set_Body_Height(groundHeight);
        Vehicle_PostSimulate(*this, dt);
        // A landed gear carries its anchor pose along the surface it
        // walks; one that moved on has let it go.
        if (space && groundContact && brain && brain->landing[WALKER_ANCHOR_FOLLOW])
            brain->home_frame = Transform;
        if (!space && injured)
            Physics_Core.velocity = Vector_3D_Class(0.0, 0.0, 0.0);
        if (!userControlled && !remote && brain && brain->auto_aim)
            Aim();
    }
    // A downed gear lies still on the point it went down on (going down
    // locks it there): a move order still queued, which lets the lock go,
    // or the throttle of the last order does not carry it on.
    if (positionLocked || injured) {
        Transform.p[0] = lockedPosition.x;
        Transform.p[2] = lockedPosition.z;
        if (userControlled || injured)
            Transform.p[1] = lockedPosition.y;
        Vehicle_Body_Follow(Physics_Core, Transform);
    }
    if (userControlled && !pushBackActive) {
        pushBackPoint = Transform.Position();
        if (brain)
            brain->home_frame = Transform;
    }
}

void Biped_Gear_Class::Set_Body_Height(double y)
{
    Transform.p[1] = y;
    Physics_Core.transform.p[1] = y;
    Physics_Core.inverseTransform = Physics_Core.transform.Inverse();
}

void Biped_Gear_Class::InstantDeath()
{
    Moving_Entity_Class::InstantDeath();
    Stop_Bubbles();
    Release_Step_Sound();
    if (!initializing && thrusterSound && JukeBox)
        JukeBox->Stop(thrusterSound);
}

Matrix_3D_Class Biped_Gear_Class::GetEyePoint()
{
    if (!povNode)
        return Transform;
    if (!eyeMatrixValid) {
        eyeMatrix = Find_Parent_Transform(povNode, nullptr);
        eyeMatrixValid = true;
    }
    return eyeMatrix;
}

void Biped_Gear_Class::ResetEntity()
{
    Moving_Entity_Class::ResetEntity();
    Compute_Movement(0.0f, 0.0f);
    if (fireControlPanel)
        fireControlPanel->RespawnInstrument();
    if (sensorControlPanel)
        sensorControlPanel->RespawnInstrument();
    UnLockPosition();
    if (animationManager)
        animationManager->Set_Initial_State(this);
    animationFlags = 0;
    if (CWeapon *first = weaponAmount > 0 ? GetWeapon(0) : nullptr) {
        const int kind = first->GetWeaponType();
        const int event = kind >= 0 && kind < ANIMATION_EVENT_HOLD_LAST - ANIMATION_EVENT_HOLD_FIRST
                              ? ANIMATION_EVENT_HOLD_FIRST + kind
                              : ANIMATION_EVENT_HOLD_LAST;
        if (animationManager)
            animationManager->Queue_Event(event, this, false);
    }
    maxSpeed = static_cast<float>(movement1 * MOVEMENT_TO_SPEED);
}

void Biped_Gear_Class::Teleport(Vector_3D_Class &position)
{
    Moving_Entity_Class::Teleport(position);
    Reset_Body();
}

void Biped_Gear_Class::Teleport(Matrix_3D_Class &transform)
{
    Moving_Entity_Class::Teleport(transform);
    Reset_Body();
}

void Biped_Gear_Class::UpdateAnimationFlags(int event)
{
    if (remote)
        return;
    uint8_t f = animationFlags;
    auto bit = [](int n) { return static_cast<uint8_t>(1u << n); };
    switch (event) {
    case ANIMATION_EVENT_RAISE:
        if (f & bit(1))
            f = static_cast<uint8_t>((f & ~bit(1)) | bit(2));
        else if (!(f & bit(2)))
            f |= bit(1);
        break;
    case ANIMATION_EVENT_LOWER:
        if (f & bit(1))
            f &= static_cast<uint8_t>(~bit(1));
        else if (f & bit(2))
            f = static_cast<uint8_t>((f & ~bit(2)) | bit(1));
        else
            f &= static_cast<uint8_t>(~(bit(5) | bit(6)));
        break;
    case ANIMATION_EVENT_JUMP:
        f = static_cast<uint8_t>((f | bit(4)) & ~(bit(0) | bit(3)));
        break;
    case ANIMATION_EVENT_CROUCH:
        f = static_cast<uint8_t>((f | bit(5)) & ~(bit(0) | bit(1) | bit(2) | bit(6)));
        break;
    case ANIMATION_EVENT_PRONE:
        f = static_cast<uint8_t>((f | bit(6)) & ~(bit(0) | bit(1) | bit(2) | bit(5)));
        break;
    case ANIMATION_EVENT_OFF_WHEELS:
        f &= static_cast<uint8_t>(~bit(0));
        break;
    case ANIMATION_EVENT_ON_WHEELS:
        f |= bit(0);
        break;
    default:
        break;
    }
    animationFlags = f;
}

void Biped_Gear_Class::Request_Posture(int posture)
{
    // The low four bits of the brain's requested-posture byte.
    if (brain)
        brain->posture_previous = static_cast<unsigned char>((brain->posture_previous & 0xF0) | (posture & 0x0F));
}

bool Biped_Gear_Class::EnterStaticMode()
{
    if (!animationManager || !brain)
        return true;
    animationManager->Get_Current_State();
    // Postures 0, 1 and 2 stand, crouch and lie; any other stands.
    static const int STANCE_EVENTS[3] = {ANIMATION_EVENT_STAND, ANIMATION_EVENT_CROUCH_STILL,
                                         ANIMATION_EVENT_PRONE_STILL};
    const int posture = brain->posture & 0x0F;
    animationManager->Queue_Event(STANCE_EVENTS[posture <= 2 ? posture : 0], this, false);
    return true;
}

uint16_t Biped_Gear_Class::Packet_Flags()
{
    return static_cast<uint16_t>(((smoking * (1 << DATA_SMOKE_SHIFT)) & DATA_FLAG_SMOKE) |
                                 ((strafeCode * (1 << DATA_STRAFE_SHIFT)) & DATA_FLAG_STRAFE));
}

void Biped_Gear_Class::NetworkAim(float pitch, float yaw, Object_Class *target)
{
    torsoYawJoint = dynamic_cast<Revolute_Joint_Class *>(FindBodyPart(TORSO_YAW_JOINT));
    torsoPitchJoint = dynamic_cast<Revolute_Joint_Class *>(FindBodyPart(TORSO_PITCH_JOINT));
    if (torsoPitchJoint)
        torsoPitchJoint->Set_Orientation(pitch);
    if (torsoYawJoint)
        torsoYawJoint->Set_Orientation(yaw);
    Aim(dynamic_cast<Entity_Class *>(target));
}

void Biped_Gear_Class::NetworkSetEvent(int event, bool flag)
{
    if (animationManager)
        animationManager->Network_Queue_Event(event, this, flag);
    lastAnimation = event;
}

void Biped_Gear_Class::CreateDataPacket(packet *p, double time, bool b, int *n, float f)
{
    if (!p)
        return;
    Packet_Put_U16(*p, 2, userControlled ? PACKET_USER_GEAR_STATE : PACKET_GEAR_STATE);
    Packet_Put_U16(*p, DATA_FLAGS, Packet_Flags());
    Packet_Put_U8(*p, GEAR_ANIMATION_FLAGS, animationFlags);
    Put_Packet_Frame(*p, GEAR_TRANSFORM, Transform);
    Put_Packet_Frame(*p, GEAR_MOVEMENT, Movement);
    Put_Packet_Vector(*p, GEAR_ANGULAR_VELOCITY, Physics_Core.angularVelocity);
    Put_Packet_Vector(*p, GEAR_VELOCITY, Physics_Core.velocity);
    Packet_Put_U32(*p, GEAR_MOVEMENT1, static_cast<uint32_t>(movement1));
    Packet_Put_U32(*p, GEAR_MOVEMENT2, static_cast<uint32_t>(movement2));
    Packet_Put_Float(*p, GEAR_ROLL_THRUSTER_Z, static_cast<float>(rollThruster.z));
    Packet_Put_Float(*p, GEAR_THRUSTER_X, static_cast<float>(thruster.x));
    Packet_Put_Float(*p, GEAR_THRUSTER_Z, static_cast<float>(thruster.z));
    // The gear's own last stick (the local keys would steer every gear the
    // machine sends alike), before the turn gain: the receiver's
    // Compute_Movement applies it, so a scaled steer would turn the copy
    // by the gain twice.
    Packet_Put_Float(*p, GEAR_STEERING, stickSteer);
    Packet_Put_Float(*p, GEAR_THROTTLE, static_cast<float>(stickThrottle));
    float frame = 0.0f;
    First_Animation_Frame(*this, frame);
    Packet_Put_Float(*p, GEAR_ANIMATION_FRAME, frame);
    Packet_Put_U8(*p, GEAR_FLAG_SIDE, flag ? static_cast<uint8_t>(flag->GetSide()) : 0);
    CWeapon *first = GetWeapon(0);
    Packet_Put_U16(*p, GEAR_FIRST_WEAPON_ID, first ? first->serial : 0);
    Packet_Put_U16(*p, GEAR_FIRST_WEAPON_CREATOR, first ? static_cast<uint16_t>(first->ownerObjectId) : 0);
    Packet_Put_U32(*p, GEAR_TARGET, Selected_Weapon_Target(*this));
    Packet_Put_U32(*p, GEAR_ACTIVE_WEAPON, static_cast<uint32_t>(weaponAmount > 0 ? activeWeapon : 0));
    if (!userControlled) {
        // Every field is written, 0 where the walker has no torso joint or
        // no weapon to aim: a packet that ended before its aim would be
        // shorter than every receiver takes, and the walker never seen to
        // move there.
        torsoYawJoint = dynamic_cast<Revolute_Joint_Class *>(FindBodyPart(TORSO_YAW_JOINT));
        torsoPitchJoint = dynamic_cast<Revolute_Joint_Class *>(FindBodyPart(TORSO_PITCH_JOINT));
        Packet_Put_Float(*p, GEAR_TORSO_PITCH, torsoPitchJoint ? torsoPitchJoint->Get_Orientation() : 0.0f);
        Packet_Put_Float(*p, GEAR_TORSO_YAW, torsoYawJoint ? torsoYawJoint->Get_Orientation() : 0.0f);
        Packet_Put_U16(*p, GEAR_AIMER, weaponAmount > 0 ? static_cast<uint16_t>(objectId) : 0);
    }
    Entity_Class::CreateDataPacket(p, time, b, n, f);
}

void Biped_Gear_Class::CreateEntryPacket(packet *p)
{
    if (!p)
        return;
    Packet_Put_U8(*p, ENTRY_KIND, 0);
    Packet_Put_U32(*p, ENTRY_SUBCLASS_WORD, static_cast<uint32_t>(lastAnimation));
    Network_Object_Class::CreateEntryPacket(p);
}

// CGear and CFrame live in vehicle_gear*.cpp and vehicle_frame.cpp.
