// After combat: the pursuit to where the enemy was last seen, the default
// hold-ground wait that keeps the pursuit time alive while the unit looks
// that way, and the support members no registry build hands out (a squad's
// regroup and a five-second wait beside a target).
#include "aisystem/brain/tactics.h"
#include "gameobjs/entity/entity.h"

namespace {

constexpr double PURSUE_WAIT = 3.0;          // seconds of wait after each chase
constexpr float HOLD_PURSUIT_FLOOR = 2.0f;   // the pursuit time kept while holding
constexpr unsigned char HOLD_POSTURE = 0x50; // movement mode 5 (high nibble), posture 0
constexpr int SQUAD_REGROUP_CODE = 4;        // posture order code and sync word of the regroup
constexpr double SUPPORT_WAIT = 5.0;
constexpr int GEAR_UNIT_CLASS = 2;           // the walking gears' class in the tactic registry

// Chases to the last known target position again and again until the
// pursuit time has run out.
class PostEngage1_Class3 : public Base_Tactical_Class {
public:
    using Base_Tactical_Class::Base_Tactical_Class;
    void Initialize(TACTICAL_STATE *s) override
    {
        Base_Tactical_Class::Initialize(s);
        if (context) {
            Order_Position(s, 5, context->GetStick());
            Order_Position(s, 0);
        }
        s->step = 0;
    }
    bool Update(TACTICAL_STATE *s, double dt) override
    {
        if (!Base_Tactical_Class::Update(s, dt) || !context)
            return false;
        switch (s->step) {
        case 0:
            s->step = 1;
            Order_Point(s, ORDER_MOVETO, ORDER_FLAG_POINT, 0, context->target_point);
            Order(s, ORDER_STAND, 0, 0);
            Order(s, ORDER_NOP, 0, PURSUE_WAIT);
            return true;
        case 1:
            if (Busy(unit))
                return true;
            if (context->post_combat_time < 0)
                return false;
            s->step = 0;
            return true;
        default:
            return true;
        }
    }
};

// Turns towards the last known target position and waits out the pursuit
// time, holding it at two seconds or more meanwhile; clears it at the end
// so that the context leaves the pursuit.
class PostEngage_HoldGround : public Base_Tactical_Class {
public:
    using Base_Tactical_Class::Base_Tactical_Class;
    void Initialize(TACTICAL_STATE *s) override
    {
        Base_Tactical_Class::Initialize(s);
        if (context)
            context->posture = HOLD_POSTURE;
        s->step = 0;
    }
    bool Update(TACTICAL_STATE *s, double dt) override
    {
        if (!Base_Tactical_Class::Update(s, dt)) {
            // Engaged again: the base refuses (no longer a pursuit), and the
            // held pursuit time must not outlive the wait.
            CBrainContext *c = s->unit ? s->unit->GetBrain() : nullptr;
            if (c && c->IsEngaged())
                c->post_combat_time = 0;
            return false;
        }
        if (!context)
            return false;
        switch (s->step) {
        case 0:
            s->step = 1;
            Order_Point(s, ORDER_TURNTO, ORDER_FLAG_POINT, 0, context->target_point);
            Order(s, ORDER_STAND, 0, 0);
            Order(s, ORDER_NOP, 0, context->post_combat_time);
            return true;
        case 1:
            if (Busy(unit) && !context->IsEngaged()) {
                if (context->post_combat_time < HOLD_PURSUIT_FLOOR)
                    context->post_combat_time = HOLD_PURSUIT_FLOOR;
                return true;
            }
            context->post_combat_time = 0;
            return false;
        default:
            return true;
        }
    }
};

// A squad member's regroup: posture code 4 at no speed, then a sync order.
// A member held in place by its forward-stick lock (a script's hold) is
// let go first so that it can rejoin; a walking gear keeps its lock.
class PostEngage1_Squad : public Base_Tactical_Class {
public:
    using Base_Tactical_Class::Base_Tactical_Class;
    void Initialize(TACTICAL_STATE *s) override
    {
        Base_Tactical_Class::Initialize(s);
        if (s->unit && context && context->ai_control_class != GEAR_UNIT_CLASS)
            s->unit->LockForwardStick(false);
        s->flag1 = true;
        s->step = 1;
    }
    bool Update(TACTICAL_STATE *s, double dt) override
    {
        if (!Base_Tactical_Class::Update(s, dt))
            return false;
        switch (s->step) {
        case 1: {
            Order_Position(s, SQUAD_REGROUP_CODE, 0);
            order_param_union sync;
            sync.i = SQUAD_REGROUP_CODE;
            Give_Order(s, ORDER_SYNC, 0, 0, &sync, nullptr, nullptr);
            s->step = 0;
            return true;
        }
        case 0:
            return true;
        default:
            return false;
        }
    }
};

// One five-second wait while the unit has a weapons target.
class Support_Wait : public Base_Tactical_Class {
public:
    using Base_Tactical_Class::Base_Tactical_Class;
    void Initialize(TACTICAL_STATE *s) override
    {
        Base_Tactical_Class::Initialize(s);
        if (context && !context->weapons_target)
            context->AbortTactic();
        s->step = 0;
    }
    bool Update(TACTICAL_STATE *s, double dt) override
    {
        if (!Base_Tactical_Class::Update(s, dt) || !context || !context->weapons_target)
            return false;
        switch (s->step) {
        case 0:
            Order(s, ORDER_NOP, 0, SUPPORT_WAIT);
            s->step = 1;
            return true;
        case 1:
            return Busy(unit);
        default:
            return true;
        }
    }
};

// Three registered classes that behave alike.
class Support1_Class1 : public Support_Wait {
    using Support_Wait::Support_Wait;
};
class Support1_Class2 : public Support_Wait {
    using Support_Wait::Support_Wait;
};
class Support1_Class3 : public Support_Wait {
    using Support_Wait::Support_Wait;
};

} // namespace

Base_Tactical_Class *Make_PostEngage1_Class3(const char *name) { return new PostEngage1_Class3(name); }
Base_Tactical_Class *Make_PostEngage_HoldGround(const char *name) { return new PostEngage_HoldGround(name); }
Base_Tactical_Class *Make_PostEngage1_Squad(const char *name) { return new PostEngage1_Squad(name); }
Base_Tactical_Class *Make_Support1_Class1(const char *name) { return new Support1_Class1(name); }
Base_Tactical_Class *Make_Support1_Class2(const char *name) { return new Support1_Class2(name); }
Base_Tactical_Class *Make_Support1_Class3(const char *name) { return new Support1_Class3(name); }
