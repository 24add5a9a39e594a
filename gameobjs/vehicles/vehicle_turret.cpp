/*
 * Runs a stationary gun turret: it hangs the gun and its head on two joints, steers them towards
 * the brain's target and works through the orders it is given. Aiming and orders are separate
 * paths that meet in the weapon rack. PostSimulate turns the joints by small corrections, while
 * ExecuteOrder mostly counts an order's time down and pulls or releases the trigger. Both joints
 * may be missing, so code that touches them tests for null first. A remote copy skips the aiming
 * and takes its angles from NetworkAim.
 */
#include "gameobjs/vehicles/vehicle_turret.h"

#include <algorithm>
#include <cmath>

#include "aisystem/brain/ailib.h"
#include "aisystem/brain/brain.h"
#include "aisystem/brain/order.h"
#include "gameobjs/vehicles/revolute_joint.h"
#include "gameobjs/vehicles/vehicle_state.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/configuration.h"
#include "terrain/collision.h"

namespace {

constexpr int TURRET_UNIT_KIND = 8;
constexpr float TURRET_JOINT_RATE = 0.01745329052209854f;   // a degree a second
constexpr float TURRET_PITCH_LIMIT = 0.5235986709594727f;   // 30 degrees
// So large that the yaw constraint never binds in practice: the head can turn round any number of
// times.
constexpr float TURRET_FREE_YAW = 1.0000000150474662e+30f;
// A point this close to the muzzle (largest coordinate difference) gives
// no firing solution: the joints drift back to the centre.
constexpr double TURRET_AIM_REACH = 0.5;
constexpr float TURRET_LOOK_TIME = 2.0f;
constexpr float TURRET_STEERING = 13.899999618530273f;
constexpr int TURRET_SENSORS = -1;
char TURRET_PITCH_JOINT[] = "JXA";
char TURRET_YAW_JOINT[] = "JYA";

void Turret_Done(COrder *order) { order->status = ORDER_STATUS_DONE; }

}

CTurret::CTurret(char *name, bool userControlled, char *definition, char **weapons)
    : Entity_Class(name, userControlled, definition, weapons)
{
    collisionFlag = 0;
    // The world steps (simulates and post-simulates) only the units that
    // carry the moving-unit mark; a turret never moves, but it must be
    // stepped to aim its joints and fire.
    SetMovingUnit(true);
    // It stands in the way of whatever moves (the obstacle bit), and its
    // parts turn on their joints: the collision pass rebuilds their boxes
    // every frame only for an object marked so, and a shot would meet the
    // gun where it first stood.
    Game_Flags |= OBJ_FLAG_OBSTACLE;
    Render_Flags |= RENDER_FLAG_MOVED | RENDER_FLAG_SPINNING;
    Build_Joints();
    // A turret turns on its joints, never on its base: its steering is
    // fixed, and it sees with the plain sensors of rating -1 whatever its
    // definition says.
    steering = TURRET_STEERING;
    velocityMagnitude = 0.0f;
    turnInput = 0.0f;
    sensors = TURRET_SENSORS;
    Vehicle_Fit_Sensors(*this, TURRET_SENSORS);
    SetInitializing(false);
    if (brain)
        brain->ai_control_class = TURRET_UNIT_KIND;
}

void CTurret::Build_Joints()
{
    // Pitch first, then yaw, each slipped in above its part.
    const Vector_3D_Class right = Transform.Row(0), up = Transform.Row(1), ahead = Transform.Row(2);
    // The test for an existing joint lets this run again without a second joint being slipped in
    // above the same part.
    if (Hierarchy_Object_Class *gun = FindBodyPart("-XA"); gun && !pitchJoint) {
        Vector_3D_Class axis = right, reference = -1.0 * up;
        pitchJoint = new Revolute_Joint_Class(TURRET_PITCH_JOINT, gun, axis, reference, TURRET_JOINT_RATE);
        pitchJoint->Set_Constraints(-TURRET_PITCH_LIMIT, TURRET_PITCH_LIMIT);
    }
    if (Hierarchy_Object_Class *head = FindBodyPart("-YA"); head && !yawJoint) {
        // The facing is the -z axis, so row 2 points out of the back and its negative is the
        // direction the turret faces.
        Vector_3D_Class axis = up, reference = -1.0 * ahead;
        yawJoint = new Revolute_Joint_Class(TURRET_YAW_JOINT, head, axis, reference, TURRET_JOINT_RATE);
        yawJoint->Set_Constraints(-TURRET_FREE_YAW, TURRET_FREE_YAW);
    }
}

CTurret::~CTurret()
{
    // Gives back only the turret's own reference; the part tree holds another one on the joint.
    if (pitchJoint)
        pitchJoint->Release();
    if (yawJoint)
        yawJoint->Release();
}

double CTurret::GetPitch() const { return pitchJoint ? pitchJoint->Get_Orientation() : 0.0; }

double CTurret::GetYaw() const { return yawJoint ? yawJoint->Get_Orientation() : 0.0; }

void CTurret::Simulate(double dt)
{
    if (Global_Config && Global_Config->IsMultiPlayer() &&
        (Global_Config->GetMpGameType() == MP_DEATHMATCH || Global_Config->GetMpGameType() == MP_STEAL_THE_BEACON)) {
        // Leaves by InstantDeath and not Death, so the explosion that Death sets off is skipped,
        // and the entity's own step is not run for this frame.
        InstantDeath();
        return;
    }
    Entity_Class::Simulate(dt);
}

void CTurret::PostSimulate(double dt)
{
    Entity_Class::PostSimulate(dt);
    // Only an awake AI turret simulated on this machine aims itself. A remote copy is left out
    // because its joints are set from the network, and corrections added here would pull them away
    // from the received angles.
    if (!IsSleeping() && !userControlled && !remote && brain && brain->auto_aim)
        Aim();
}

void CTurret::Death()
{
    if (dead)
        return;
    // Set before the explosion, so that a Death call arriving while it goes off returns at once
    // and the turret explodes only once.
    dead = 1;
    GeneralExplosion(3);
    Entity_Class::Death();
}

void CTurret::SetWeaponsConstraints(float a, float b, float c, float d)
{
    // The lower limits are passed as positive sizes and negated here: a = 0.5 and b = 0.3 allow
    // pitch from -0.5 to 0.3.
    if (pitchJoint)
        pitchJoint->Set_Constraints(-a, b);
    if (yawJoint)
        yawJoint->Set_Constraints(-c, d);
}

void CTurret::NetworkAim(double pitch, double yaw, double)
{
    // Received angles are set outright, without the step limit that Aim puts on its corrections.
    if (pitchJoint)
        pitchJoint->Set_Orientation(static_cast<float>(pitch));
    if (yawJoint)
        yawJoint->Set_Orientation(static_cast<float>(yaw));
}

Matrix_3D_Class CTurret::GetEyePoint() { return Vehicle_Gun_Eye(*this); }

void CTurret::CreateDataPacket(packet *p, double time, bool, int *, float)
{
    if (!p)
        return;
    Packet_Put_U16(*p, 2, PACKET_TURRET_STATE);
    Packet_Put_U16(*p, DATA_FLAGS, 0);
    Packet_Put_Double(*p, TURRET_PITCH, GetPitch());
    Packet_Put_Double(*p, TURRET_YAW, GetYaw());
    // Comes last because the entity layer fills the common header over this state and turns the
    // packet into a death packet when the turret is dead.
    Entity_Class::CreateDataPacket(p, time, false, nullptr, 0.0f);
}

// --- Aiming ---------------------------------------------------------------------

void CTurret::Aim()
{
    if (brain && brain->weapons_target)
        Aim(brain->weapons_target);
}

void CTurret::Aim(Entity_Class *target)
{
    if (!target)
        return;
    // The aim point is kept in the entity's leadingVector, then handed to the overload that moves
    // the joints.
    leadingVector = Vehicle_Aim_Point(*this, target);
    Aim(leadingVector);
}

void CTurret::Aim(Vector_3D_Class &point)
{
    if (!pitchJoint || !yawJoint || weaponAmount <= 0 || userControlled)
        return;
    // Without a firing solution both joints are driven back to the centre.
    float yaw = -yawJoint->Get_Orientation(), pitch = -pitchJoint->Get_Orientation();
    if (CWeapon *first = GetWeapon(0)) {
        Matrix_3D_Class F = first->GetAlignedFiringMatrix();
        Vector_3D_Class from = F.Position();
        if (AILIB_quick_distance3D(from, point) > TURRET_AIM_REACH) {
            Vector_3D_Class d = point - from;
            // The angles are measured from the gun's present firing frame, so they are corrections
            // still to be made, not absolute joint angles. That is why they are added to the
            // joints below.
            AILIB_get_angles(F, d, yaw, pitch, false);
            yaw = static_cast<float>(AILIB_opposite_angle(yaw));
        }
    }
    // Limits each joint to one step per call. With a step of 0.05 and no firing solution, a yaw of
    // 0.3 gives a correction of -0.3, cut to -0.05, which leaves the joint at 0.25.
    const float step = maxTurnStep;
    if (std::fabs(yaw) > step)
        yaw = yaw < 0.0f ? -step : step;
    if (std::fabs(pitch) > step)
        pitch = pitch < 0.0f ? -step : step;
    yawJoint->Add_Orientation(yaw);
    pitchJoint->Add_Orientation(pitch);
}

// --- Orders ---------------------------------------------------------------------

void CTurret::ExecuteOrder(COrder *order, CTerrain &, double dt)
{
    if (!order)
        return;
    switch (order->type) {
    case ORDER_NOP: Nop(order, dt); break;
    case ORDER_STAND:
        Stop_Tracking();
        Turret_Done(order);
        break;
    // Turning and tracking orders share one handler, since the joints are moved by Aim in
    // PostSimulate and the order only has to last its time.
    case ORDER_TURNTO:
    case ORDER_TRACK:
    case ORDER_FIREWPN_V:
    case ORDER_SPACE_TURNTO:
    case ORDER_SPACE_TRACK: Track(order, dt); break;
    case ORDER_CHGWPN:
        CycleWeapon();
        Turret_Done(order);
        break;
    case ORDER_FIREWPN_A: FireWeapon(order, dt); break;
    // An order that a turret has no use for is finished at once, so it is not left pending.
    default: Turret_Done(order); break;
    }
}

void CTurret::Stop_Tracking()
{
    for (Revolute_Joint_Class *joint : {yawJoint, pitchJoint})
        if (joint)
            joint->Disable_Tracking();
}

void CTurret::Track(COrder *order, double dt)
{
    // The first call only starts the order and uses up no time. With time 1.0 and dt 0.25 the
    // order ends on the fifth call.
    if (order->status == ORDER_STATUS_NEW) {
        order->status = ORDER_STATUS_RUNNING;
        return;
    }
    if (!(order->flags & (ORDER_FLAG_POINT | ORDER_FLAG_UNIT))) {
        Turret_Done(order);
        return;
    }
    if (Vehicle_Fires_On_The_Way(*this, order->flags))
        Entity_Class::FireWeapon();
    order->time -= dt;
    if (order->time <= 0.0) {
        Turret_Done(order);
        Stop_Tracking();
        StopWeapon();
    }
}

void CTurret::FireWeapon(COrder *order, double dt)
{
    // work_time: the firing time left; work_latch: the last burst is out.
    if (order->status == ORDER_STATUS_NEW) {
        order->status = ORDER_STATUS_RUNNING;
        order->work_latch = 0;
        const int amount = order->params[0].i;
        // activeWeapon counts from 1 while GetWeapon counts from 0.
        CWeapon *w = GetWeapon(activeWeapon - 1);
        if (weaponAmount > 0 && amount > 0 && activeWeapon <= weaponAmount && w) {
            order->work_time = w->FiringTime(amount);
            Entity_Class::FireWeapon();
        } else {
            Turret_Done(order);
        }
        return;
    }
    if (order->work_latch) {
        Turret_Done(order);
        StopWeapon();
        return;
    }
    // Tested before this call's dt is taken off, so one more firing call follows once the time is
    // used up. With work_time 0.5 and dt 0.25, calls one to four fire, the fourth sets the latch,
    // and the fifth ends the order and stops the weapon.
    if (order->work_time <= 0.0)
        order->work_latch = 1;
    Entity_Class::FireWeapon();
    order->work_time -= dt;
}

void CTurret::FireWeaponTrack(COrder *order, double dt)
{
    Entity_Class *target = static_cast<Entity_Class *>(order->params[0].p);
    // Checked anew on every call, because the target can die while the order is running.
    const bool alive = target && target->IsAlive();
    if (order->status == ORDER_STATUS_NEW) {
        order->status = ORDER_STATUS_RUNNING;
        if (!alive) {
            Turret_Done(order);
            return;
        }
        LookAt(target, TURRET_LOOK_TIME);
        for (Revolute_Joint_Class *joint : {yawJoint, pitchJoint})
            if (joint)
                joint->Enable_Tracking();
        return;
    }
    if (!alive) {
        Turret_Done(order);
        return;
    }
    // Renewed on every call, so the look time does not run out while the order lasts.
    LookAt(target, TURRET_LOOK_TIME);
    if (Vehicle_May_Fire(*this))
        Entity_Class::FireWeapon();
    else
        StopWeapon();
    order->time -= dt;
    if (order->time <= 0.0) {
        Turret_Done(order);
        Stop_Tracking();
        StopWeapon();
    }
}

void CTurret::TurnTo(COrder *order, double dt)
{
    if (order->status == ORDER_STATUS_NEW) {
        // Without both joints there is nothing to turn, so the order is done at once; otherwise it
        // just waits out its time.
        order->status = pitchJoint && yawJoint ? ORDER_STATUS_RUNNING : ORDER_STATUS_DONE;
        return;
    }
    order->time -= dt;
    if (order->time <= 0.0)
        Turret_Done(order);
}

void CTurret::FullStop(COrder *order)
{
    Stop_Tracking();
    Turret_Done(order);
}
