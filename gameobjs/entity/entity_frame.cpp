// What a unit does every frame and what moves it outside its own motion:
// the simulate and post-simulate passes, falling asleep far from the player
// and out of view, spinning parts, the weapon triggers, the order queue, a
// plain unit's commanded speed and turn, position locks, teleports and the
// repair steps.
#include <cmath>

#include "aisystem/brain/ailib.h"
#include "aisystem/brain/brain.h"
#include "aisystem/brain/order.h"
#include "aisystem/squad/squad.h"
#include "cockpit/displays.h"
#include "cockpit/input_binding.h"
#include "cockpit/instruments.h"
#include "gameobjs/weapons/damage.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/entity/lock_warning.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/world.h"
#include "host/net_packet.h"
#include "render/camera.h"
#include "render/views.h"
#include "simnet/network.h"
#include "terrain/terrain.h"

namespace {

// A unit out of view sleeps this far from the player (largest-axis distance).
constexpr double SLEEP_DISTANCE = 300.0;
// How far a squad is searched for the unit nearest to a sleeper.
constexpr float SQUAD_SEARCH = 500.0f;
// Seconds between two sleep checks of a unit.
constexpr float SLEEP_CHECK_PERIOD = 2.0f;
constexpr double DEAD_THREAT = -1e30;
// Spinning parts are made turning at this many radians per second.
constexpr float MOVING_PART_SPIN = 0.75f;
constexpr float TWO_PI = 6.2831855f;
constexpr double ENTITY_FRAME_HALF_PI = 1.570796325;
// Below this a move toward a point has no direction.
constexpr double NO_DISTANCE = 1e-5;
// The steering and throttle of a player's plain unit never go below this.
constexpr float CONTROL_FLOOR = -0.5f;

// Statistics backup entries.
enum { BACKUP_SENSORS = 0, BACKUP_FIRE_CONTROL = 1, BACKUP_ARMOR = 2, BACKUP_MANOEUVRABILITY = 4,
       BACKUP_MOVEMENT1 = 5, BACKUP_MOVEMENT2 = 6 };

// The brain's order flag of orders under way.
constexpr unsigned char BRAIN_ORDERS_UNDER_WAY = 0x20;
constexpr int ORDER_DONE = 3;
// The brain's flag of a tactic under way: while one runs, the AI fires only
// once its aim passes near the target (without free fire).
constexpr unsigned char AIM_BEFORE_FIRING = BRAIN_FLAG_TACTIC_RUNNING;

float Control_Value(CInputBinding *binding) { return binding ? binding->getValue() : 0.0f; }

void Step_Up_To(int32_t &value, const int32_t *backup, int entry)
{
    if (backup && value < backup[entry])
        ++value;
}

}

// --- Sleep ---------------------------------------------------------------

void Entity_Class::Sleep(bool on)
{
    sleeping = on ? 1 : 0;
    if (on != (sleepRequested != 0)) {
        if (on) {
            Render_Flags |= RENDER_FLAG_ASLEEP;
            Vector_3D_Class here = Transform.Position();
            LockPosition(here);
        } else {
            Render_Flags &= ~RENDER_FLAG_ASLEEP;
        }
    }
    sleepRequested = on ? 1 : 0;
}

void Entity_Class::AutoSleep(bool on)
{
    neverSleeps = on ? 0 : 1;
    if (on) {
        sleepCheckTimer = 0;
        sleeping = 0;
    }
}

bool Entity_Class::CheckForSleepState()
{
    if (neverSleeps)
        return false;
    if (sleeping && injured)
        return true;
    if ((Terrain && Terrain->IsSpaceTerrain()) || userControlled) {
        neverSleeps = 1;
        return false;
    }
    sleepCheckTimer -= static_cast<float>(GlobalTimeStep);
    if (sleepCheckTimer < 0 || (World && World->IsCinematicControl())) {
        sleepCheckTimer = SLEEP_CHECK_PERIOD;
        if (!Offscreen()) {
            sleeping = 0;
        } else if (Global_User_Entity) {
            Vector_3D_Class here = Transform.Position();
            Vector_3D_Class player = Global_User_Entity->Transform.Position();
            CBrainContext *playerBrain = Global_User_Entity->GetBrain();
            double d = playerBrain && playerBrain->squad
                           ? playerBrain->squad->Closest_Unit_Distance(here, SQUAD_SEARCH)
                           : AILIB_quick_distance3D(here, player);
            sleeping = d > SLEEP_DISTANCE ? 1 : 0;
        }
    }
    return sleeping != 0;
}

// --- Frame cycle ---------------------------------------------------------

void Renew_Lock_Warning(Entity_Class &unit)
{
    unit.Game_Flags &= ~UNIT_FLAG_MISSILE_WARNING;
    if (Enemy_Player_Locks_On(&unit))
        unit.Game_Flags |= UNIT_FLAG_MISSILE_WARNING;
}

bool Enemy_Player_Locks_On(const Hierarchy_Object_Class *unit)
{
    // The aim packets mark an enemy player's copy as locking only when his
    // lock is on the local player's unit.
    Entity_Class *local = Global_User_Entity;
    if (!Global_Network || !local || unit != local || local->StillRespawing())
        return false;
    for (const net_PlayerRecord &record : Global_Network->GetPlayerList())
        if (record.unit && record.unit->IsUserLocked() && record.unit->IsAlive())
            return true;
    return false;
}

void Entity_Class::Simulate(double dt)
{
    Renew_Lock_Warning(*this);
    Sleep(CheckForSleepState());
    if (sleeping)
        return;
    collisionDirectionSet = 0;
    UpdateEnemyTargetingCost();
    if (brain && !Steps_Brain_Last())
        brain->Simulate(Transform, dt);
    maxTurnStep = static_cast<float>(dt * aiSteering);
    SimulateFireWeapon(dt);
    SimulateMovingParts(dt);
    respawnTimer = respawnTimer > 0 ? respawnTimer - static_cast<float>(dt) : 0.0f;
    // Until here a plain unit's movement holds a velocity.
    for (double &c : Movement.p)
        c *= dt;
    Hierarchy_Object_Class::Simulate(dt);
}

void Entity_Class::PostSimulate(double dt)
{
    if (positionLocked) {
        Transform.p[0] = lockedPosition.x;
        Transform.p[1] = lockedPosition.y;
        Transform.p[2] = lockedPosition.z;
    } else {
        Transform = Movement * Transform;
    }
    if (sleeping)
        return;
    if (Child)
        Child->PostSimulate(dt);
    if (Sibling)
        Sibling->PostSimulate(dt);
    if (brain)
        brain->PostSimulate(Transform, dt);
}

// --- Moving parts --------------------------------------------------------

void Entity_Class::InitializeMovingParts()
{
    hasMovingParts = 0;
    for (Entity_Moving_Part *&part : movingParts) {
        delete part;
        part = nullptr;
    }
    int found = 0;
    for (int i = 0; i < ENTITY_MOVING_PARTS; ++i) {
        char name[16];
        if (i == 0)
            snprintf(name, sizeof name, "za");
        else
            snprintf(name, sizeof name, "za%d", i);
        if (Hierarchy_Object_Class *part = FindBodyPart(name))
            movingParts[found++] = new Entity_Moving_Part{part, MOVING_PART_SPIN, 1};
    }
    if (found > 0) {
        hasMovingParts = 1;
        Render_Flags |= RENDER_FLAG_MOVED | RENDER_FLAG_SPINNING;
    }
}

void Entity_Class::ControlMovingPart(int i, float revolutionsPerSecond, bool active)
{
    if (!hasMovingParts || i < 0 || i >= ENTITY_MOVING_PARTS || !movingParts[i])
        return;
    movingParts[i]->active = active ? 1 : 0;
    if (active)
        movingParts[i]->speed = revolutionsPerSecond * TWO_PI;
}

void Entity_Class::SimulateMovingParts(double dt)
{
    if (!hasMovingParts)
        return;
    for (Entity_Moving_Part *part : movingParts) {
        if (!part)
            break;
        if (part->active && part->part)
            part->part->Transform =
                Matrix_3D_Class(0.0, 0.0, dt * part->speed, Vector_3D_Class(0, 0, 0)) * part->part->Transform;
    }
}

// --- View test -----------------------------------------------------------

// The views set the camera they draw through; without one nothing is
// off screen.
bool Entity_Class::Offscreen(SPHERE &s)
{
    Camera_Class *camera = View_Class::Get_Camera();
    return camera && camera->Sphere_Test(s) == -1;
}

bool Entity_Class::Offscreen() { return Offscreen(*GetWorldSphere()); }

bool Entity_Class::CanCheatOrder(COrder *o) { return o && (o->flags & ORDER_FLAG_MAY_CHEAT) && Offscreen(); }

// --- Threat and weapons ----------------------------------------------------

double Entity_Class::AI_ThreatValue(Entity_Class *from)
{
    if (!IsAlive() || dead || injured)
        return DEAD_THREAT;
    double a = 0;
    if (from) {
        Vector_3D_Class there = from->Transform.Position(), here = Transform.Position();
        a = -AILIB_quick_distance3D(there, here);
    }
    double f = 0;
    if (weaponRack)
        for (int i = 0; i < WEAPON_RACK_SLOTS; ++i) {
            CWeapon *w = weaponRack[i];
            if (w && w->ammo > 0)
                f += Damage_Amount(w->GetHitPoints());
        }
    return a + 5 * f + GetArmor() - 0.5 * enemyTargetingCost[0];
}

void Entity_Class::SimulateFireWeapon(double dt)
{
    if (!weaponRack)
        return;
    if (dead || injured) {
        StopAllWeapons();
        return;
    }
    if (userControlled || remote) {
        if (GlobalTacticalView)
            firing = 0;
        for (int i = 0; i < hardPointAmount && i < WEAPON_RACK_SLOTS; ++i)
            if (weaponRack[i] && weaponRack[i]->selected)
                weaponRack[i]->Trigger(firing != 0);
        return;
    }
    if (weaponAmount <= 0)
        return;
    for (int i = 0; i < hardPointAmount && i < WEAPON_RACK_SLOTS; ++i)
        if (weaponRack[i])
            weaponRack[i]->UpdateTrackingTime(static_cast<float>(dt));
    CWeapon *active = activeWeapon >= 1 && activeWeapon <= WEAPON_RACK_SLOTS ? weaponRack[activeWeapon - 1] : nullptr;
    if (active)
        active->Trigger(firing ? CheckFiringSolution(dt) : false);
}

bool Entity_Class::CheckFiringSolution(double dt)
{
    CBrainContext *b = brain;
    Entity_Class *t = b ? b->weapons_target : nullptr;
    if (!b || b->hold_fire || weaponAmount == 0 || !weaponRack || (!remote && !t))
        return false;
    CWeapon *w = activeWeapon >= 1 && activeWeapon <= WEAPON_RACK_SLOTS ? weaponRack[activeWeapon - 1] : nullptr;
    if (!w)
        return false;
    w->trackingTime += static_cast<float>(dt * 10);
    if (w->kind == WEAPON_KIND_BARE_HANDS || w->kind == WEAPON_KIND_MELEE)
        return true;
    if (t)
        t->enemyTargetingCost[1] += static_cast<float>(AI_ThreatValue(this));
    if (b->fire_wait) {
        if (b->fire_wait_timer > 1e-5f) {
            b->fire_wait_timer -= static_cast<float>(dt);
            return false;
        }
        if (t && t->enemyTargetingSaturated)
            return false;
        b->fire_wait = 0;
        int burst = w->GetAutoBurst();
        b->burst_count = static_cast<uint16_t>(w->ammo < burst ? w->ammo : burst);
        w->roundsInBurst = 0;
    }
    bool aimed = b->line_clear != 0;
    if (!aimed && (b->flags & AIM_BEFORE_FIRING) && t)
        aimed = w->CheckTargetingError(t->Get_bSphere().radius, leadingVector);
    bool fire = false;
    if (aimed) {
        if (b->line_clear)
            return true;
        fire = b->CheckTargetLine(this, w);
    }
    if (w->roundsInBurst < b->burst_count)
        return fire;
    b->fire_wait = 1;
    b->fire_wait_timer = b->GetFireWaitTime();
    return false;
}

// --- Movement ------------------------------------------------------------

void Entity_Class::Set_Velocity(float v)
{
    velocityMagnitude = v < -maxSpeed ? -maxSpeed : (v > maxSpeed ? maxSpeed : v);
}

void Entity_Class::Compute_Movement(float turn, float throttle)
{
    Set_Velocity(throttle * maxSpeed);
    double s = speedFilter.Value();
    double loss = s * s * movementState1;
    if (loss < 1e-5)
        turn = 0;
    if (loss > movementState2)
        loss = movementState2;
    throttleInput = static_cast<float>(turn * loss);
    turnInput = static_cast<float>(turn * (steering - loss));
    Movement = Matrix_3D_Class(turnInput, 0.0, 0.0, Movement.Position());
}

bool Entity_Class::QuickMove2(Vector_3D_Class &point, float speed, bool)
{
    Vector_3D_Class here = Transform.Position();
    Vector_3D_Class d = point - here;
    double length = d.Mag();
    if (length > NO_DISTANCE) {
        Vector_3D_Class to = here + (speed * maxSpeed * GlobalTimeStep / length) * d;
        Teleport(to);
    }
    return false;
}

bool Entity_Class::QuickMove3(Vector_3D_Class &point, float throttle, bool limitTurn)
{
    UnLockPosition();
    Vector_3D_Class away = Transform.Position() - point;
    float yaw = 0, pitch = 0;
    AILIB_get_angles(Transform, away, yaw, pitch, false);
    EnterMovementMode();
    if (std::fabs(yaw) > ENTITY_FRAME_HALF_PI) {
        yaw = static_cast<float>(AILIB_opposite_angle(yaw));
        throttle = -throttle;
    }
    if (limitTurn && std::fabs(yaw) > maxTurnStep) {
        yaw = yaw < 0 ? -maxTurnStep : maxTurnStep;
        Compute_Movement(0, 0);
    } else {
        Compute_Movement(0, throttle);
    }
    ExecutePointTurn(yaw);
    return false;
}

void Entity_Class::UpdateControls(Camera_Class &, CTerrain &, double dt)
{
    float s = -(Control_Value(gamectrlSteerLeft) + Control_Value(gamectrlSteerRight));
    float t = -(Control_Value(gamectrlForward) + Control_Value(gamectrlBackward));
    if (s < CONTROL_FLOOR)
        s = CONTROL_FLOOR;
    if (t < CONTROL_FLOOR)
        t = CONTROL_FLOOR;
    controlVector = Vector_3D_Class(s, 0, 5 * t);
    Set_Movement(Matrix_3D_Class(0.0, 0.0, 0.0, controlVector));
    controlVector = dt * controlVector;
}

// --- Orders --------------------------------------------------------------

void Entity_Class::PurgeOrders()
{
    StopAllWeapons();
    usePathSpeed = 0;
    if (orderList) {
        for (Entity_Order_Node *n = orderList->head; n; n = n->next)
            if (n->order)
                n->order->Release();
        for (Entity_Order_Node *n = orderList->head; n;) {
            Entity_Order_Node *next = n->next;
            delete n;
            n = next;
        }
        *orderList = Entity_Order_Queue{nullptr, nullptr, nullptr, nullptr};
    }
    if (brain && brain->path) {
        brain->path->Reset();
        brain->path->status = PATH_PURGED;
    }
    ordersRunning = 0;
    Compute_Movement(0, 0);
}

void Entity_Class::ExecuteOrders(CTerrain &terrain, double dt)
{
    ordersRunning = 1;
    if (!orderList || !orderList->head) {
        if (brain)
            brain->flags &= static_cast<unsigned char>(~BRAIN_ORDERS_UNDER_WAY);
        ordersRunning = 0;
        return;
    }
    COrder *o = orderList->head->order;
    // The queue's reference may go while the order runs (an update hook may
    // purge the queue); this one keeps the order until the end of the call.
    o->Add_Ref();
    if (o->update_hook)
        o->update_hook(o);
    if (o->abort)
        o->status = ORDER_DONE;
    else
        ExecuteOrder(o, terrain, dt);
    if (o->status == ORDER_DONE) {
        // The other machines hear that a unit played from afar has done
        // its order.
        if (isRemote() && Global_Network)
            Global_Network->SendOrderFinishedPacket(GetObjectId(), o);
        Entity_Order_Node *previous = nullptr;
        for (Entity_Order_Node *n = orderList->head; n; previous = n, n = n->next) {
            if (n->order != o)
                continue;
            if (previous)
                previous->next = n->next;
            else
                orderList->head = n->next;
            if (orderList->tail == n)
                orderList->tail = previous;
            if (orderList->cursor == n)
                orderList->cursor = nullptr;
            delete n;
            o->Release();
            break;
        }
    }
    o->Release();
}

void Entity_Class::ActivateUnit(int on)
{
    if (!IsAlive())
        return;
    if (on) {
        if (brain && brain->ai_control_class != 0 && side != 0 && !Global_AI_Radar_List.Find(this))
            Global_AI_Radar_List.Append(this);
    } else {
        StopAllWeapons();
        Global_AI_Radar_List.Extract(this);   // frees its own link
    }
    if (brain)
        brain->active = brain->auto_aim = brain->auto_scan = on != 0;
}

// --- Position lock and teleports ------------------------------------------

void Entity_Class::LockPosition(Vector_3D_Class &position)
{
    lockedPosition = position;
    positionLocked = 1;
}

void Entity_Class::Teleport(Vector_3D_Class &position)
{
    Transform.p[0] = position.x;
    Transform.p[1] = position.y;
    Transform.p[2] = position.z;
    sleepCheckTimer = 0;
    sleeping = 0;
    Render_Flags |= RENDER_FLAG_MOVED;
    lockedPosition = position;
    if (brain)
        brain->ResetOrigin(position);
    ResetWorldSphere();
}

void Entity_Class::Teleport(Matrix_3D_Class &transform)
{
    Transform = transform;
    Vector_3D_Class position = transform.Position();
    Entity_Class::Teleport(position);
}

void Entity_Class::NetworkTeleport(Matrix_3D_Class &transform)
{
    Transform = transform;
    sleepCheckTimer = 0;
    Render_Flags |= RENDER_FLAG_MOVED;
    sleeping = 0;
}

bool Entity_Class::GetInherentPath(Vector_3D_Class *&, int &) { return false; }

void Entity_Class::EscapeCollision(double)
{
    if (brain)
        brain->escape_time = 0;
}

// --- Repairs -------------------------------------------------------------

void Entity_Class::RepairArmor()
{
    if (!statsBackup)
        return;
    if (armor < statsBackup[BACKUP_ARMOR])
        ++armor;
    else
        SetSmoking(0);
}

void Entity_Class::RepairMovement1() { Step_Up_To(movement1, statsBackup, BACKUP_MOVEMENT1); }

void Entity_Class::RepairMovement2() { Step_Up_To(movement2, statsBackup, BACKUP_MOVEMENT2); }

void Entity_Class::RepairManoeuvrability() { Step_Up_To(manoeuvrability, statsBackup, BACKUP_MANOEUVRABILITY); }

void Entity_Class::RepairPerksFlaws()
{
    perksFlaws[0] = perksBackup[0];
    perksFlaws[1] = perksBackup[1];
}

void Entity_Class::RepairFireControl()
{
    if (!statsBackup)
        return;
    fireControl = statsBackup[BACKUP_FIRE_CONTROL];
    if (fireControlPanel) {
        fireControlPanel->Reset();
        fireControlPanel->Repair(fireControl);
    }
}

void Entity_Class::RepairSensorsPackage()
{
    if (!statsBackup)
        return;
    sensors = statsBackup[BACKUP_SENSORS];
    if (sensorControlPanel)
        sensorControlPanel->Reset();
}

// --- The unit's bits of a data packet ---------------------------------------

void Entity_Class::CreateDataPacket(packet *p, double time, bool force, int *counter, float interval)
{
    if (!p)
        return;
    uint16_t flags = 0;
    Packet_Get_U16(*p, DATA_FLAGS, flags);
    flags = static_cast<uint16_t>(mobile ? flags | DATA_FLAG_MOBILE : flags & ~DATA_FLAG_MOBILE);

    CWeapon *w = weaponRack && activeWeapon >= 1 && activeWeapon <= WEAPON_RACK_SLOTS ? weaponRack[activeWeapon - 1]
                                                                                     : nullptr;
    int n = 1;
    if (w && interval != 0) {
        n = static_cast<int>(std::lround(w->timeBetweenRounds / interval));
        if (n < 1)
            n = 1;
    }
    // The packet reads the weapon's cycle and never runs it: the frame's
    // own step counts the round timer, and a packet made for each player
    // that counted it again would fire the gun faster the more players
    // there are, and drop its held trigger between two frames.
    bool firing_now = w && ((w->ammo > 0 && w->HasRoundReady()) || w->kind == WEAPON_KIND_MELEE ||
                            w->kind == WEAPON_KIND_BARE_HANDS) &&
                      !w->IsDamaged() &&
                      (w->IsTriggered() || force || (counter && *counter > 0 && *counter < n));
    if (firing_now) {
        flags |= DATA_FLAG_FIRING;
        if (counter)
            ++*counter;
    } else {
        flags = static_cast<uint16_t>(flags & ~DATA_FLAG_FIRING);
        if (counter)
            *counter = 0;
    }
    if (w)
        flags |= static_cast<uint16_t>((w->burstAmount * (1 << DATA_WEAPON_SHIFT)) & DATA_FLAG_WEAPON);
    flags = static_cast<uint16_t>((Game_Flags & UNIT_FLAG_ACTIVE_RADAR) ? flags | DATA_FLAG_ACTIVE_RADAR
                                                                       : flags & ~DATA_FLAG_ACTIVE_RADAR);
    flags = static_cast<uint16_t>((Render_Flags & DETECTION_ECM_ON) ? flags | DATA_FLAG_ECM : flags & ~DATA_FLAG_ECM);
    Packet_Put_U16(*p, DATA_FLAGS, flags);
    // Kept in the packet's layout, and read by nobody: every machine counts a
    // unit's weapons alike (those it is built with, a drop or a count at its
    // death; a weapon made from another unit's packet is not counted), and a
    // counter taken from a packet arriving late would set a copy's back.
    Packet_Put_U16(*p, DATA_ENTITY_WORD, nextWeaponNumber);
    Network_Object_Class::CreateDataPacket(p, time, force, counter, interval);
}
