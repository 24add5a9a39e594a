// A walker's weapon handling on behalf of the player, the AI and orders:
// selecting, cycling, the AI's best weapon, firing (also by order), and the
// animation callbacks that switch and pick up weapons. The rack itself and
// what a selection or a shot does belong to the entity layer.
#include "aisystem/brain/brain.h"
#include "aisystem/brain/order.h"
#include "gameobjs/vehicles/universal_joint.h"
#include "gameobjs/vehicles/vehicle_walker.h"
#include "gameobjs/weapons/weapon.h"

void Biped_Gear_Class::ChangeWeapon(int index)
{
    const int selectable = hardPointAmount + grenadeAmount;
    if (index >= selectable) {
        ChangeWeapon(false, index - selectable);
        return;
    }
    if (index < 0 || !weaponRack)
        return;
    if (CWeapon *old = GetWeapon(activeWeapon - 1)) {
        old->SetActiveTarget(static_cast<Network_Object_Class *>(nullptr));
        old->Trigger(false);
        old->UnSelect();
    }
    activeWeapon = index + 1;
    if (CWeapon *w = GetWeapon(index))
        w->Select();
}

void Biped_Gear_Class::ChangeWeapon(COrder *order)
{
    if (!order)
        return;
    order->status = ORDER_STATUS_DONE;
    const int index = order->params[0].i;
    if (index >= 0 && index < weaponAmount)
        ChangeWeapon(index);
    else
        CycleWeapon();
}

void Biped_Gear_Class::CycleWeapon()
{
    if (weaponAmount == 0)
        return;
    // The hand weapon's aiming joint swings back to rest: the next weapon
    // must not inherit its aim.
    CWeapon *first = GetWeapon(0);
    if (activeWeapon == 1 && first)
        if (Universal_Joint_Class *joint = dynamic_cast<Universal_Joint_Class *>(first->mountPart))
            joint->Disable_Tracking();
    Entity_Class::CycleWeapon();
}

bool Biped_Gear_Class::BestShootingWeapon()
{
    const int index = Global_AI_Manager ? Global_AI_Manager->PickWeapon(this) : -1;
    if (index < 0)
        return false;
    ChangeWeapon(index);
    return true;
}

bool Biped_Gear_Class::BestHandWeapon()
{
    const int index = Global_AI_Manager ? Global_AI_Manager->PickHand2Hand(this) : -1;
    if (index < 0)
        return false;
    ChangeWeapon(index);
    return true;
}

bool Biped_Gear_Class::FireWeapon()
{
    return weaponRack && Entity_Class::FireWeapon();
}

bool Biped_Gear_Class::FireWeapon(int burst)
{
    return weaponRack && Entity_Class::FireWeapon(burst);
}

void Biped_Gear_Class::FireWeapon(COrder *order, double dt)
{
    if (!order)
        return;
    // work_time: the firing time left; work_latch: the stop mark.
    if (order->status == ORDER_STATUS_NEW) {
        order->status = ORDER_STATUS_RUNNING;
        order->work_latch = 0;
        const int rounds = order->params[0].i;
        CWeapon *w = GetWeapon(activeWeapon - 1);
        if (weaponAmount > 0 && rounds > 0 && activeWeapon <= weaponAmount && w) {
            order->work_time = w->FiringTime(rounds);
            FireWeapon();
        } else {
            order->status = ORDER_STATUS_DONE;
        }
        return;
    }
    if (order->work_latch) {
        order->status = ORDER_STATUS_DONE;
        StopWeapon();
        return;
    }
    if (order->work_time <= 0)
        order->work_latch = 1;
    FireWeapon();
    order->work_time -= dt;
}

void Biped_Gear_Class::AddWeapon(COrder *order)
{
    if (order)
        order->status = ORDER_STATUS_DONE;
}

void *Get_Root_Object(void *part)
{
    Hierarchy_Object_Class *p = static_cast<Hierarchy_Object_Class *>(part);
    while (p && p->Get_Parent())
        p = p->Get_Parent();
    return p;
}

namespace {

Entity_Class *Root_Unit(void *part)
{
    return dynamic_cast<Entity_Class *>(static_cast<Hierarchy_Object_Class *>(Get_Root_Object(part)));
}

}   // namespace

void SwitchWeapon_CallBack(void *part)
{
    if (Entity_Class *unit = Root_Unit(part))
        unit->ChangeWeapon(false, 0);
}

void PickupWeapon_CallBack(void *part)
{
    Entity_Class *unit = Root_Unit(part);
    if (unit && unit->GetWeaponRack())
        unit->AddWeapon();
}
