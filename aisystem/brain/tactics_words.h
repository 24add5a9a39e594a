// The words the manoeuvring, melee, path and space tactics read of their
// unit and its brain context (target, line of fire, range, last known
// position ...) and the order shorthands they issue, in one base so that
// each family states only its own steps. Like every tactic the object is
// shared by all units running it: the helpers read the unit and context of
// the call under way (set by the base's Initialize and Update). Main
// thread only.
#pragma once

#include "aisystem/brain/brain.h"
#include "aisystem/brain/tactics.h"
#include "gameobjs/entity/entity.h"

class Tactic_Words : public Base_Tactical_Class {
public:
    using Base_Tactical_Class::Base_Tactical_Class;

protected:
    // The base checks, and a brain context to read.
    bool Running(TACTICAL_STATE *s, double dt) { return Base_Tactical_Class::Update(s, dt) && context; }
    // Whether the unit has a ranged weapon it could use.
    static bool Usable_Weapon(Entity_Class *u)
    {
        return u && Global_AI_Manager && Global_AI_Manager->PickWeapon(u) >= 0;
    }
    Entity_Class *Target() const { return context ? context->weapons_target : nullptr; }
    bool Target_Alive() const { return Target() && Target()->IsAlive(); }
    bool Line_Of_Fire() const { return context && (context->target_bits & CONTACT_VISIBLE); }
    bool In_Range() const { return context && context->target_in_weapon_range; }
    bool Ready_To_Fire() const { return Target() && Line_Of_Fire() && In_Range(); }
    double Distance() const { return context ? context->target_distance : 1e30; }
    Vector_3D_Class Last_Known() const { return context ? context->target_point : Position(); }
    Vector_3D_Class Target_Position() const { return Target()->Transform.Position(); }
    Vector_3D_Class Position() const { return unit->Transform.Position(); }
    float Stick() const { return context ? context->GetStick() : 0.0f; }
    void Free_Fire(bool on)
    {
        if (context)
            context->line_clear = on ? 1 : 0;
    }
    // Posture 0 and movement mode 5 at the stick.
    void Stand_Ready(TACTICAL_STATE *s)
    {
        Order_Position(s, 0);
        Order_Position(s, 5, Stick());
    }
    // An order whose first parameter is a pointer (a unit, a node).
    void Order_Pointer(TACTICAL_STATE *s, int type, unsigned flags, double time, void *p)
    {
        order_param_union param;
        param.p = p;
        Give_Order(s, type, flags, time, &param, nullptr, nullptr);
    }
    void Order_Target(TACTICAL_STATE *s, int type, unsigned flags, double time)
    {
        Order_Pointer(s, type, flags, time, Target());
    }
    // An order whose first parameter is a whole goal frame, the second no
    // reference unit.
    void Order_Frame(TACTICAL_STATE *s, int type, unsigned flags, double time, const Matrix_3D_Class &goal)
    {
        order_param_union frame, none;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                frame.frame.m[r][c] = goal.m[r][c];
        for (int c = 0; c < 3; ++c)
            frame.frame.p[c] = goal.p[c];
        none.p = nullptr;
        Give_Order(s, type, flags, time, &frame, &none, nullptr);
    }
    // Back to step 0 once the unit's orders are done.
    void Step_When_Idle(TACTICAL_STATE *s, int step)
    {
        if (!Busy(unit))
            s->step = static_cast<int16_t>(step);
    }
};
