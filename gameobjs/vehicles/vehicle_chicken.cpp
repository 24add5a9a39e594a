// The chicken walker: its set-up, the player's controls, its orders, aim
// and the displacement of its walk animation.
#include "gameobjs/vehicles/vehicle_chicken.h"

#include <algorithm>
#include <cmath>

#include "aisystem/brain/ailib.h"
#include "aisystem/brain/brain.h"
#include "aisystem/brain/order.h"
#include "gameobjs/vehicles/biped_velocity_helper.h"
#include "gameobjs/vehicles/vehicle_mount.h"
#include "gameobjs/vehicles/vehicle_state.h"
#include "models/anim_manager.h"
#include "render/shadows.h"

namespace {

const Vector_3D_Class CHICKEN_ZERO(0.0, 0.0, 0.0);
constexpr int CHICKEN_UNIT_KIND = 6;
constexpr double CHICKEN_INPUT_ZERO = 0.00001;
constexpr double CHICKEN_MOVING_SHARE = 0.1;
constexpr int CHICKEN_EVENT_IDLE = 1, CHICKEN_EVENT_WALK = 2, CHICKEN_EVENT_RUN = 3;
constexpr int CHICKEN_EVENT_STAND = 6, CHICKEN_EVENT_MOVE = 7, CHICKEN_EVENT_STAND_POSTURE = 8;
constexpr int CHICKEN_STATE_WALK = 1, CHICKEN_STATE_RUN = 2;
// Beyond this ground distance the walker closes in on its target, within
// it it backs off, at this throttle.
constexpr double CHICKEN_CLOSE_IN = 32.0;
constexpr float CHICKEN_TRACK_THROTTLE = 0.30000001192092896f;
constexpr unsigned int CHICKEN_SHADOW_CLASS = 0;
// A chicken walker's shadow is a 32-texel square, half a gear's.
constexpr int CHICKEN_SHADOW_SIDE = 32;

}   // namespace

ChickenWalkerClass::ChickenWalkerClass(char *name, bool userControlled, char *definition, char **weapons)
    : Biped_Gear_Class(Without_Torso(), name, userControlled, definition, weapons)
{
    Chicken_Setup();
}

ChickenWalkerClass::~ChickenWalkerClass() = default;

void ChickenWalkerClass::Initialize(char *name, char *definition, char **weapons)
{
    Biped_Gear_Class::Initialize(name, definition, weapons);
    Chicken_Setup();
}

// Runs after the base class's set-up, from the constructor and again from each Initialize, so it
// must stand being repeated. It reads manoeuvrability and inverseMass, which must not be zero
// here.
void ChickenWalkerClass::Chicken_Setup()
{
    const double M = manoeuvrability;
    const double G = PHYSICS_GRAVITATIONAL_CONSTANT;
    headPart = nullptr;
    povNode = FindBodyPart("pov");
    particlesNode = FindBodyPart("BDA");
    collisionFlag = 1;
    stepping = false;
    sliding = false;
    idleQueued = false;
    const double mass = 1.0 / inverseMass;
    Physics_Core.mass = mass;
    Physics_Core.inertia = Vector_3D_Class(mass, mass, mass);
    Vehicle_Body_Rest(Physics_Core, Transform);
    Physics_Core.lockPitch = Physics_Core.lockRoll = false;
    stickTurn = stickThrottle = 0.0;
    landingSeverity = 0.0;
    // With a manoeuvrability of 5 the turn acceleration is 15, the forward acceleration and
    // mechanical drag are 30 and the sideslip drag is 60, so a nimbler walker also has more drag.
    turnAcceleration = M + 10.0;
    forwardAcceleration = mechanicalDrag = 3.0 * M + 15.0;
    sideslipDrag = 4.0 * M + 40.0;
    yawDamping = 30.0;
    traction = 4.0;
    aerodynamicDrag = 10.0;
    stabilizing = 10.0;
    angularDamping = Vector_3D_Class(5.0, 10.0, 5.0);
    safeLandingSpeed = 2.0 * G;
    fatalLandingSpeed = 4.0 * G;
    collisionCount = 0;
    floorPointCount = 0;
    Vehicle_Fit_Fire_Control(*this);
    if (brain)
        brain->ai_control_class = CHICKEN_UNIT_KIND;
    // A shadow from an earlier run is kept, since a second Initialize would otherwise replace the
    // pointer to it.
    if (!shadow)
        shadow = new Shadow_Geometry_Class_32(static_cast<float>(Get_bSphere().radius), CHICKEN_SHADOW_SIDE, false,
                                              CHICKEN_SHADOW_CLASS, nullptr);
}

// The event is recorded even without an animation manager, so GetLastEvent tells what was asked
// for, not what is playing.
void ChickenWalkerClass::Queue(int event)
{
    lastEvent = event;
    if (animationManager)
        animationManager->Queue_Event(event, this, false);
}

void ChickenWalkerClass::Death()
{
    // The flag is set before the explosion, so a Death call that comes back from it, or a later
    // one, returns here.
    if (dead)
        return;
    dead = 1;
    GeneralExplosion(1);
    Entity_Class::Death();
}

void ChickenWalkerClass::UpdateControls(Camera_Class &, CTerrain &, double)
{
    const float steer = Vehicle_Steer_Keys();
    const float throttle = Vehicle_Throttle_Keys();
    const double s = GetGroundSpeed();
    // Run and walk are queued on every update, idle once per stop; moving again clears idleQueued.
    // On the ground, with a walkSpeed of 8 and a maxSpeed of 20, speed 9 runs, speed 3 walks even
    // with the keys released, and speed 1 without throttle idles. Off the ground the walker falls
    // to idle whatever its speed.
    if (groundContact && s > walkSpeed) {
        Queue(CHICKEN_EVENT_RUN);
        idleQueued = false;
    } else if (groundContact && (std::fabs(throttle) > CHICKEN_INPUT_ZERO || s > CHICKEN_MOVING_SHARE * maxSpeed)) {
        Queue(CHICKEN_EVENT_WALK);
        idleQueued = false;
    } else if (!idleQueued) {
        Queue(CHICKEN_EVENT_IDLE);
        idleQueued = true;
    }
    // The bindings read "Forward" and "Steer Left" positive; the walker
    // walks forward on a positive throttle and turns toward its first
    // axis, which the cockpit view shows on the left, on a positive steer.
    Compute_Movement(steer, throttle);
}

bool ChickenWalkerClass::EnterMovementMode()
{
    Request_Posture(0);
    Queue(CHICKEN_EVENT_MOVE);
    return true;
}

// The low four bits of the brain's posture choose the stance: 1 and 2 queue event 8, the others
// event 6. Without a brain the posture is 0.
bool ChickenWalkerClass::EnterStaticMode()
{
    const int posture = brain ? brain->posture & 0x0F : 0;
    Request_Posture(posture);
    Queue(posture == 1 || posture == 2 ? CHICKEN_EVENT_STAND_POSTURE : CHICKEN_EVENT_STAND);
    return true;
}

void ChickenWalkerClass::ExecuteOrder(COrder *order, CTerrain &terrain, double dt)
{
    if (!order)
        return;
    switch (order->type) {
    case ORDER_NOP: Vehicle_Order_Wait(order, dt); break;
    case ORDER_STAND: FullStop(order); break;
    case ORDER_MOVETO: MoveTo(order, terrain, dt); break;
    case ORDER_FOLLOW_PATH: FollowPath(order, terrain, dt); break;
    case ORDER_TURNTO: TurnTo(order, terrain, dt); break;
    case ORDER_LOOKAT: LookAt(order, dt); break;
    case ORDER_TRACK: Track(order, dt); break;
    case ORDER_CHGWPN: ChangeWeapon(order); break;
    case ORDER_FIREWPN_V: FireWeaponTrack(order, dt); break;
    case ORDER_FIREWPN_A: FireWeapon(order, dt); break;
    case ORDER_POSITION: Position(order, dt); break;
    case ORDER_SPECIAL: Special(order, dt); break;
    default: order->status = ORDER_STATUS_DONE; break;
    }
}

// The first call only checks the target and readies the walker. Later calls fire, turn and drive
// until the time runs out or the target dies.
void ChickenWalkerClass::FireWeaponTrack(COrder *order, double dt)
{
    Entity_Class *target = static_cast<Entity_Class *>(order->params[0].p);
    if (order->status == ORDER_STATUS_NEW) {
        if (!target) {
            order->status = ORDER_STATUS_DONE;
        } else if (!target->IsAlive()) {
            order->status = ORDER_STATUS_DONE;
            StopWeapon();
        } else {
            order->status = ORDER_STATUS_RUNNING;
            Compute_Movement(0.0f, 0.0f);
            EnterMovementMode();
        }
        return;
    }
    // Firing comes before the target test, so the branch that finds no living target has to stop
    // the weapon again.
    FireWeapon();
    if (!target || !target->IsAlive()) {
        StopWeapon();
        order->status = ORDER_STATUS_DONE;
        return;
    }
    Vector_3D_Class here = Transform.Position(), there = target->Get_Transform()->Position();
    Vector_3D_Class d = there - here;
    float yaw = 0.0f, pitch = 0.0f;
    AILIB_get_angles(Transform, d, yaw, pitch, false);
    yaw = static_cast<float>(AILIB_opposite_angle(yaw));
    // The turn is limited per call, not per second: with a maxTurnStep of 0.1, an error of 0.8
    // turns the walker 0.1 and leaves the rest to later updates. The pitch is not used.
    yaw = std::clamp(yaw, -maxTurnStep, maxTurnStep);
    // There is no resting band: at 40 units the throttle is 0.3, at 32 or nearer it is -0.3, so
    // the walker keeps moving to and fro around that distance.
    const bool far = AILIB_quick_distance(here, there) > CHICKEN_CLOSE_IN;
    Compute_Movement(0.0f, far ? CHICKEN_TRACK_THROTTLE : -CHICKEN_TRACK_THROTTLE);
    ExecutePointTurn(yaw);
    order->time -= dt;
    if (order->time <= 0.0) {
        order->status = ORDER_STATUS_DONE;
        StopWeapon();
        Compute_Movement(0.0f, 0.0f);
    }
}

Vector_3D_Class ChickenWalkerClass::ComputeAnimationTranslationDelta(double dt)
{
    const int state = animationManager ? animationManager->Get_Current_State() : 0;
    const bool walking = state == CHICKEN_STATE_WALK || state == CHICKEN_STATE_RUN;
    // The velocity is handed over in the body's own axes, and the step that comes back is turned
    // into world axes below.
    const Vector_3D_Class V = Physics_Core.transform.Unrotate_Vector(Physics_Core.velocity);
    const Vector_3D_Class D = Legged_Animation_Step(*this, dt, walking, GetGroundSpeed(), V);
    stepping = walking;
    if (walking)
        return Transform.Rotate_Vector(D);
    // A standing walker clears the node's displacement, or the last stride would stay in it.
    if (Biped_Velocity_Helper_Class *node = GetVelocityNode())
        node->displacement = CHICKEN_ZERO;
    return CHICKEN_ZERO;
}

void ChickenWalkerClass::Aim()
{
    // Without a target this call leaves the weapons' aim alone.
    if (brain && brain->weapons_target)
        Aim(brain->weapons_target);
}

void ChickenWalkerClass::Aim(Entity_Class *target) { Legged_Aim_At(*this, target); }

void ChickenWalkerClass::Aim(Vector_3D_Class point) { Legged_Aim_Weapons(*this, point); }
