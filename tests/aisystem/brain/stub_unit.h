// A unit for the AI's tests: a brain context and an order queue, every
// order it is given and every turn of its queue recorded.
#pragma once

#include <utility>
#include <vector>

#include "aisystem/brain/brain.h"
#include "aisystem/brain/order.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/weapons/damage.h"
#include "gameobjs/weapons/weapon.h"
#include "terrain/terrain.h"

// One order as the unit received it.
struct Given_Order {
    int type;
    uint32_t flags;
    double time;
    Vector_3D_Class point;   // param 1 read as a point
    double speed;            // param 2 read as a speed
    int code;                // param 1 read as an integer
};

// A unit of the tests: a brain context, an order queue, every turn
// recorded; NOPs count down, every other order finishes at once.
class Stub_Unit : public Entity_Class {
public:
    explicit Stub_Unit(int unitSide, bool user = false) : Entity_Class(user)
    {
        brain = new CBrainContext;
        orderList = new Entity_Order_Queue{nullptr, nullptr, nullptr, nullptr};
        side = unitSide;
        brain->ai_control_class = 2;
    }
    void ExecuteOrder(COrder *o, CTerrain &, double dt) override
    {
        turns.push_back(o->type);
        if (o->type == ORDER_NOP) {
            // Counted down from its first turn, as the gears do.
            o->time -= dt;
            o->status = o->time <= 0 ? ORDER_STATUS_DONE : ORDER_STATUS_RUNNING;
        } else
            o->status = ORDER_STATUS_DONE;
    }
    int Queued() const
    {
        int n = 0;
        for (Entity_Order_Node *node = orderList->head; node; node = node->next)
            ++n;
        return n;
    }
    void AddOrder(COrder *o) override
    {
        given.push_back(Given_Order{o->type, o->flags, o->time,
                                    Vector_3D_Class(o->params[0].frame.m[0][0], o->params[0].frame.m[0][1],
                                                    o->params[0].frame.m[0][2]),
                                    o->params[1].d, o->params[0].i});
        Entity_Class::AddOrder(o);
    }
    // Runs the queue until it is empty (at most `turns` turns).
    void Run_Orders(double dt, int most = 100)
    {
        CTerrain none;
        for (int i = 0; i < most && Queued() > 0; ++i)
            ExecuteOrders(none, dt);
        ExecuteOrders(none, dt);   // the empty queue clears the executing mark
    }
    ~Stub_Unit() override
    {
        for (int i = 0; weaponRack && i < WEAPON_RACK_SLOTS; ++i)
            if (weaponRack[i])
                weaponRack[i]->Release();
        delete[] weaponRack;
        weaponRack = nullptr;
    }
    // A weapon of that kind, damage amount, burst and ammunition in the
    // next rack slot.
    CWeapon *Arm(int kind, unsigned amount, int burst, int ammo)
    {
        if (!weaponRack)
            weaponRack = new CWeapon *[WEAPON_RACK_SLOTS]();
        CWeapon *w = new CWeapon(const_cast<char *>("probe"));
        w->SetWeaponType(kind);
        w->SetHitPoints(Damage_Set_Amount(Damage_From_Word(0), amount));
        w->burst = burst;
        w->SetAmmo(ammo);
        weaponRack[weaponAmount++] = w;
        hardPointAmount = weaponAmount;
        return w;
    }
    // Seen by the AI (detection at least the stealth rating) or hidden.
    void Seen(bool on) { SetStealthRating(on ? 0.0f : 1.0f); }
    void Place(double x, double y, double z)
    {
        Transform.p[0] = x;
        Transform.p[1] = y;
        Transform.p[2] = z;
    }
    void Top_Speed(float v) { maxSpeed = v; }
    // Takes the brain context away (null) or gives it back; answers the old.
    CBrainContext *Swap_Brain(CBrainContext *c)
    {
        std::swap(brain, c);
        return c;
    }
    // Downed, as a piloted gear lies when injured rather than killed.
    void Down() { injured = 1; }
    // Waiting out a death delay, as a gear knocked down above its injury
    // chance does: alive until its death.
    void Start_Dying() { dying = true; }
    bool IsDying() const override { return dying; }
    bool dying = false;
    void SetInjuryChance(float c) override { injury_chance = c; }
    float injury_chance = 0;
    bool Stick_Locked() const { return lockForwardStick != 0; }
    std::vector<int> turns;
    std::vector<Given_Order> given;
};

