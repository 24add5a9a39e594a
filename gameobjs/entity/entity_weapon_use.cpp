// Entity_Class: what connects a unit's weapon rack and its brain to the rest
// of the game: firing and selection, range tests, handing targets to the
// weapons, looking at and engaging other units, the attention bookkeeping of
// the AI, the radar colour of other units, and the order queue.
#include "gameobjs/entity/entity.h"

#include <cmath>

#include "aisystem/brain/ailib.h"
#include "aisystem/brain/brain.h"
#include "aisystem/brain/order.h"
#include "cockpit/instruments.h"
#include "gameobjs/weapons/bullet.h"
#include "gameobjs/weapons/damage.h"
#include "gameobjs/weapons/weapon.h"
#include "simnet/network.h"
#include "terrain/terrain.h"

namespace {

const float ENGAGEMENT_TIME = 0.5f;
const float POST_ENGAGEMENT_TIME = 6.0f;
const float CHECK_POINT_RADIUS = 16.0f;

}   // namespace

// --- Firing ----------------------------------------------------------------

bool Entity_Class::FireWeapon()
{
    // Assigned afresh on each call, so a call made while lockWeapons is set also ends firing
    // already under way.
    firing = lockWeapons ? 0 : 1;
    return firing != 0;
}

// The owner's count of rounds in its present burst reaches another machine's
// copy with every state packet. The copy takes it when it starts firing;
// while it fires on, its weapon runs its own cycle: the owner's count,
// taken again at each packet, already holds the rounds the copy fired for
// it, and ended the copy's bursts early (it fired about half its owner's
// rounds).
bool Entity_Class::FireWeapon(int burst)
{
    // activeWeapon counts from 1 and rack slots from 0, hence the subtraction here and in the
    // other lookups; Dismantle_Rack leaves it at 0, so the result is tested for null.
    if (CWeapon *w = GetWeapon(activeWeapon - 1); w && !firing)
        w->SetBurstAmount(burst);
    // Must follow the burst hand-over: this call sets firing, and the test above would then take
    // the start of fire for its continuation.
    return FireWeapon();
}

// Goes through the whole rack, not just the active slot, so a weapon that was triggered and then
// swapped away is stopped too. The brain's own target stays as it was.
void Entity_Class::StopAllWeapons()
{
    firing = 0;
    for (int slot = 0; weaponRack && slot < WEAPON_RACK_SLOTS; ++slot)
        if (CWeapon *w = weaponRack[slot]) {
            w->Trigger(false);
            w->SetActiveTarget(nullptr);
        }
}

bool Entity_Class::NetIsFiringWeapon()
{
    // Asks the active weapon for its trigger state and not the unit's firing flag, which
    // FireWeapon sets without touching the trigger.
    CWeapon *w = GetWeapon(activeWeapon - 1);
    return w && w->IsTriggered();
}

bool Entity_Class::OutOfAmmo()
{
    // One weapon with a non-zero count is enough, and a negative count passes as ammunition here,
    // while GetWeaponThreat adds only weapons whose count is above zero. A unit without a rack is
    // out of ammunition.
    for (int slot = 0; weaponRack && slot < WEAPON_RACK_SLOTS; ++slot)
        if (weaponRack[slot] && weaponRack[slot]->ammo != 0)
            return false;
    return true;
}

uint32_t Entity_Class::GetWeaponThreat()
{
    // Adds the damage amount of each loaded weapon once; the number of rounds left does not weigh
    // in.
    uint32_t threat = 0;
    for (int slot = 0; weaponRack && slot < WEAPON_RACK_SLOTS; ++slot)
        if (CWeapon *w = weaponRack[slot])
            if (w->ammo > 0)
                threat += Damage_Amount(w->GetHitPoints());
    return threat;
}

// --- Selection -------------------------------------------------------------

bool Entity_Class::Select_Weapon(int slot)
{
    // Looked up before anything changes, so a request for an empty slot leaves the old weapon
    // selected.
    CWeapon *chosen = GetWeapon(slot);
    if (!chosen)
        return false;
    if (CWeapon *old = GetWeapon(activeWeapon - 1))
        old->UnSelect();
    activeWeapon = slot + 1;
    chosen->Select();
    return true;
}

void Entity_Class::CycleWeapon()
{
    // weaponAmount counts the back pack as well. A unit with one hard-point weapon and a spare
    // passes this test, goes from 1 to 2 and back to 1, and so reselects the same weapon with its
    // trigger released and its target cleared.
    if (weaponAmount <= 1)
        return;
    CWeapon *old = GetWeapon(activeWeapon - 1);
    if (old) {
        old->UnSelect();
        old->Trigger(false);
    }
    // Cycling stays among the hard-point weapons.
    if (++activeWeapon > hardPointAmount)
        activeWeapon = 1;
    if (CWeapon *w = GetWeapon(activeWeapon - 1))
        w->Select();
    if (old && old->GetActiveTarget())
        old->SetActiveTarget(nullptr);
}

void Entity_Class::ChangeGrenade()
{
    if (grenadeAmount < 2)
        return;
    // activeGrenade counts from 1: with two grenades it runs 1, 2, 1.
    if (++activeGrenade > grenadeAmount)
        activeGrenade = 1;
}

bool Entity_Class::BestShootingWeapon()
{
    // The index is a place in the back pack, counted from its first weapon, as ChangeWeapon
    // expects. ChangeWeapon may still refuse, for instance on a remote unit because force is
    // false, so true means that a weapon was picked, not that it is in hand.
    const int index = Global_AI_Manager ? Global_AI_Manager->PickWeapon(this) : -1;
    if (index < 0)
        return false;
    ChangeWeapon(false, index);
    return true;
}

bool Entity_Class::BestHandWeapon()
{
    const int index = Global_AI_Manager ? Global_AI_Manager->PickHand2Hand(this) : -1;
    if (index < 0)
        return false;
    ChangeWeapon(false, index);
    return true;
}

bool Entity_Class::ConfirmSelectedWeapon(unsigned short serial, unsigned short ownerId)
{
    // Serial and owner together identify a weapon. The owner id is cut to 16 bits because the
    // argument has no more.
    auto matches = [&]() {
        CWeapon *hand = GetWeapon(0);
        return hand && hand->serial == serial && static_cast<unsigned short>(hand->ownerObjectId) == ownerId;
    };
    if (matches())
        return false;
    // For a user-controlled or remote unit each swap rotates the back pack: hand A with B, C
    // behind it becomes B with C, A, then C with A, B. The count ends the search when no weapon
    // matches, and true is returned even then. Force is needed, since ChangeWeapon otherwise
    // refuses remote units.
    for (int swaps = 0; swaps < weaponAmount && !matches(); ++swaps)
        ChangeWeapon(true, 0);
    return true;
}

// --- Targets and range -----------------------------------------------------

void Entity_Class::SetWeaponTarget(Network_Object_Class *target)
{
    CWeapon *w = GetWeapon(activeWeapon - 1);
    // A null target is ignored, so this cannot clear one; StopAllWeapons and ClearReferences do
    // that.
    if (target && w)
        w->SetActiveTarget(target);
}

bool Entity_Class::TargetInRange(Vector_3D_Class &point)
{
    CWeapon *w = GetWeapon(activeWeapon - 1);
    if (weaponAmount == 0 || !w)
        return false;
    Vector_3D_Class here = Transform.Position();
    // The quick distance turns points away first, and only those that pass are measured again. A
    // point must lie between minRange and maxRange, ends included, by both measures.
    const double quick = AILIB_quick_distance(here, point);
    if (quick < w->minRange || quick > w->maxRange)
        return false;
    const double exact = AILIB_true_distance(here, point);
    return exact >= w->minRange && exact <= w->maxRange;
}

bool Entity_Class::TargetInRange(Object_Class *object)
{
    if (weaponAmount == 0 || !object || !object->IsAlive())
        return false;
    Vector_3D_Class p = object->Get_Transform()->Position();
    return TargetInRange(p);
}

bool Entity_Class::TargetInRange()
{
    if (weaponAmount == 0)
        return false;
    // Without a brain the target is null, which the overload for objects answers with false.
    return TargetInRange(static_cast<Object_Class *>(brain ? brain->weapons_target : nullptr));
}

bool Entity_Class::InWeaponsRange(Entity_Class *other)
{
    CWeapon *w = GetWeapon(activeWeapon - 1);
    if (hardPointAmount == 0 || !w || !other)
        return false;
    Vector_3D_Class here = Transform.Position();
    Vector_3D_Class there = other->Transform.Position();
    // Wider than TargetInRange: there is no minimum, and the margin is added. With a maxRange of
    // 200 and a margin of 20, a unit at 210 passes here but is out of range there.
    return AILIB_quick_distance3D(here, there) <= w->maxRange + w->rangeMargin;
}

bool Entity_Class::IsWeaponsTarget()
{
    return brain && brain->ai_control_class != 0 && side != 0;
}

void Entity_Class::LookAt(Entity_Class *other, float time)
{
    if (!brain)
        return;
    // Looking is weaker than LockTarget: the lock is released in either case. A null unit hands
    // the choice back to scanning and leaves the retarget timer as it stands.
    brain->target_locked = 0;
    brain->auto_aim = 1;
    if (other) {
        brain->auto_scan = 0;
        brain->retarget_timer = time;
    } else {
        brain->auto_scan = 1;
    }
    brain->weapons_target = other;
}

void Entity_Class::LockTarget(Entity_Class *other)
{
    if (!brain)
        return;
    // Lock and scan are kept opposite: a unit locks and stops the scan, null unlocks and restarts
    // it.
    brain->target_locked = other ? 1 : 0;
    brain->auto_scan = other ? 0 : 1;
    brain->auto_aim = 1;
    brain->weapons_target = other;
}

void Entity_Class::AutoScan(bool on)
{
    if (brain)
        brain->auto_scan = on ? 1 : 0;
}

void Entity_Class::AutoAim(bool on)
{
    if (brain)
        brain->auto_aim = on ? 1 : 0;
}

void Entity_Class::ForceEngagement(Entity_Class *other)
{
    if (!brain || !other || other == this || !other->IsAlive())
        return;
    brain->weapons_target = other;
    // A copy of the position at this moment; it does not follow the other unit afterwards.
    brain->target_point = other->Transform.Position();
    brain->target_locked = 1;
    brain->engagement_mode = ENGAGEMENT_COMBAT;
    // engaged is a set of bits: only this one is raised here, and only this one is cleared in
    // ForcePostEngagement, so the others survive both.
    brain->engaged |= ENGAGED_THIS_FRAME;
    brain->combat_time = ENGAGEMENT_TIME;
    brain->reactions[0] = brain->reactions[1] = 0;
}

void Entity_Class::ForcePostEngagement(Entity_Class *other)
{
    if (!brain || !other || other == this || !other->IsAlive())
        return;
    brain->weapons_target = other;
    brain->target_locked = 0;
    brain->engagement_mode = ENGAGEMENT_POST_COMBAT;
    brain->engaged &= static_cast<unsigned char>(~ENGAGED_THIS_FRAME);
    brain->post_combat_time = POST_ENGAGEMENT_TIME;
}

bool Entity_Class::QuickMove1(Vector_3D_Class &target, float throttle, bool turnFirst)
{
    // Runs from the target to the unit, not the other way. Weapons_Sight has the same convention:
    // a positive product with the third row means behind.
    Vector_3D_Class away = Transform.Position() - target;
    float yaw = 0, pitch = 0;
    AILIB_get_angles(Transform, away, yaw, pitch, false);
    // With turnFirst the unit stands while the angle is larger than one step. For a maxTurnStep of
    // 0.1 and a yaw of -0.5 it turns by -0.1 at zero throttle; once the rest fits in one step, it
    // turns that rest and moves off.
    if (turnFirst && std::fabs(yaw) > maxTurnStep) {
        yaw = yaw < 0 ? -maxTurnStep : maxTurnStep;
        Compute_Movement(0, 0);
    } else {
        UnLockPosition();
        Compute_Movement(0, throttle);
    }
    EnterMovementMode();
    ExecutePointTurn(yaw);
    return true;
}

void Entity_Class::ExecutePointTurn(double yaw)
{
    // The matrix is rebuilt from the yaw alone, so the translation is copied out first; any other
    // rotation in Movement is lost. QuickMove1 therefore calls this last.
    const Vector_3D_Class keep = Movement.Position();
    Movement = Matrix_3D_Class(yaw, 0, 0, keep);
}

// --- Attention bookkeeping -------------------------------------------------

void Entity_Class::SetEnemyTargetingCost(float cost)
{
    // Both entries are set so that the cost outlives the next UpdateEnemyTargetingCost: a cost of
    // 5 still reads 5 in the first entry after one update and 0 after the second, if nothing is
    // added between.
    enemyTargetingCost[0] = enemyTargetingCost[1] = cost;
    enemyTargetingSaturated = 0;
}

void Entity_Class::UpdateEnemyTargetingCost()
{
    // The first entry holds the finished total and the second the one being gathered, so the copy
    // must come before the reset.
    enemyTargetingCost[0] = enemyTargetingCost[1];
    enemyTargetingCost[1] = 0;
}

void Entity_Class::NotifyEnemyKilled()
{
    if (brain)
        brain->enemy_killed = 1;
}

void Entity_Class::NotifyNearMiss(CBullet *bullet)
{
    if (!brain || !brain->near_miss_alert || !bullet)
        return;
    Entity_Class *shooter = bullet->owner;
    // Rounds without an owner, the unit's own and those of its own side raise no alarm.
    if (!shooter || shooter == this || shooter->side == side)
        return;
    brain->SetLastShooting(bullet, nullptr);
    brain->Submit_Defcon_Event(DEFCON_EVENT_NEAR_MISS, this);
}

void Entity_Near_Miss(Hierarchy_Object_Class *object, Hierarchy_Object_Class *projectile)
{
    // The cast filters out projectiles that are not bullets, and a null one too.
    if (CBullet *bullet = dynamic_cast<CBullet *>(projectile))
        object->NotifyNearMiss(bullet);
}

void Entity_Class::SetKiller(Network_Object_Class *who)
{
    killer = who;
    // An unchecked downcast: whoever is passed must be an Entity_Class or null.
    if (brain)
        brain->killer = static_cast<Entity_Class *>(who);
}

void Entity_Class::SetAIControlClass(unsigned int c)
{
    // The argument is unsigned, so a negative number passed in becomes a huge one and is turned
    // down by the same test.
    if (brain && c <= 13)
        brain->ai_control_class = static_cast<int16_t>(c);
}

void Entity_Class::SetAISteering()
{
    // Maps manoeuvrability to 1 to 8 eighths of pi: -4 and below give 1 (about 0.39 radians), 0
    // gives 5 (about 1.96), 3 and above give 8 (pi).
    int m = manoeuvrability < -4 ? -4 : manoeuvrability;
    const int r = m < 4 ? m + 5 : 8;
    aiSteering = r * 0.125f * 3.1415927f;
    maxTurnStep = 0;
}

void Entity_Class::TacticalColoring(Entity_Class *other, unsigned char *red, unsigned char *green, unsigned char *blue)
{
    auto set = [&](unsigned char r, unsigned char g, unsigned char b) {
        *red = r;
        *green = g;
        *blue = b;
    };
    // The first match wins, so the order is the rule: an injured friend is grey and not green, and
    // an enemy both targeted and marked is white and not red.
    if (!other || other->side == 0 || (other->brain && other->brain->ai_control_class == 1) || other->injured)
        set(128, 128, 128);
    else if (other->side == side)
        set(0, 255, 0);
    else if (other->Game_Flags & UNIT_FLAG_TARGETED)
        set(255, 255, 255);
    else if (other->Render_Flags & RENDER_FLAGS_MARKED)
        set(255, 0, 0);
    else
        set(0, 0, 255);
}

// --- Orders ----------------------------------------------------------------

void Entity_Class::AddOrder(COrder *order)
{
    if (!order || !orderList)
        return;
    // A unit under the player's control takes only orders flagged as commanded; others are dropped
    // silently.
    if (userControlled && !(order->flags & ORDER_FLAG_COMMANDED))
        return;
    // A remote unit's order goes to the network and is not queued here, so no reference is taken
    // and ordersRunning stays unchanged.
    if (remote && Global_Network) {
        Global_Network->SendOrderPacket(objectId, order);
        return;
    }
    if ((order->flags & ORDER_FLAG_COMMANDED) && brain)
        brain->flags |= 1 << 5;
    // The list holds a reference of its own; the caller keeps the one it came with.
    order->Add_Ref();
    Entity_Order_Node *node = new Entity_Order_Node{order, nullptr};
    if (orderList->tail)
        orderList->tail->next = node;
    else
        orderList->head = node;
    orderList->tail = node;
    // A null cursor goes to the head of the list, which is the new node only if the list was
    // empty.
    if (!orderList->cursor)
        orderList->cursor = orderList->head;
    ordersRunning = 1;
}

void Entity_Class::ExecuteOrder(COrder *order, CTerrain &, double)
{
    // Carries nothing out: the order counts as done after one call.
    if (order)
        order->status = ORDER_STATUS_DONE;
}

bool Entity_Class::Nop(COrder *order, double dt)
{
    // The first call only starts the order and uses up no time. With a time of 1.0 and steps of
    // 0.5, it is running after the first call, has 0.5 left after the second and is done at the
    // third.
    if (order->status == ORDER_STATUS_NEW) {
        order->status = ORDER_STATUS_RUNNING;
    } else {
        order->time -= dt;
        if (order->time <= 0)
            order->status = ORDER_STATUS_DONE;
    }
    return true;
}

bool Entity_Class::LookAt(COrder *order, double dt)
{
    // The order only waits out its time; nothing is turned here.
    return Nop(order, dt);
}

int Entity_Class::AddCheckPoint(Vector_3D_Class p, char *name, unsigned long colour, int index)
{
    CCompass *compass = fireControlPanel ? fireControlPanel->GetCompass() : nullptr;
    if (!compass)
        return index;
    // -1 asks for a new check point and returns the compass's answer; another index rewrites that
    // entry and comes back unchanged. Without a compass the index is returned as given, -1
    // included.
    if (index == -1)
        return compass->SetCheckPoint(p, name, colour);
    compass->SetCheckPoint(static_cast<unsigned int>(index), p, name, colour, CHECK_POINT_RADIUS, nullptr, -1, false);
    return index;
}

// --- Cleanup ---------------------------------------------------------------

void Entity_Class::ClearReferences()
{
    if (fireControlPanel)
        fireControlPanel->ClearReferences();
    if (sensorControlPanel)
        sensorControlPanel->ClearReferences();
    for (int slot = 0; weaponRack && slot < WEAPON_RACK_SLOTS; ++slot)
        if (weaponRack[slot])
            weaponRack[slot]->SetActiveTarget(nullptr);
}

bool Entity_Class::IsRadarJammed()
{
    if (!sensorControlPanel)
        return false;
    CRadar *radar = sensorControlPanel->GetRadar();
    // A panel without a radar counts as jammed, whereas a unit without a panel does not.
    return !radar || radar->IsJammed();
}

void DoExplode(Entity_Class *unit, char *effect, double size)
{
    if (!unit || !Terrain)
        return;
    Vector_3D_Class at = unit->Transform.Position();
    // A blast has no model: the effect is its only sight.
    CExplosion *blast = new CExplosion(nullptr, unit, effect, at, static_cast<float>(size), 18.0f);
    // Keeps the unit's kinds of damage but sets the amount to 10. This has to precede the
    // hand-over below, after which this function holds no reference to the blast.
    blast->SetHitPoints(Damage_From_Word(Damage_Kinds(unit->GetHitPoints()) | (10u << DAMAGE_AMOUNT_SHIFT)));
    // The terrain's list takes over the blast's one reference.
    Terrain->AddToBulletList(blast, true, false);
}
