// Running away and hunting: the combat default of units that cannot fight
// (run to the evasion point farthest from the enemies) and the two hunts,
// of the player's unit and of the weapons target.
#include "aisystem/brain/ailib.h"
#include "aisystem/brain/tactics.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/world/world.h"

namespace {

// Moves a unit by one order at a time and plans again once that order is finished or its goal has
// gone stale. Each tactic is a small state machine: Initialize sets the step in TACTICAL_STATE to
// 0, then Update issues an order or watches the one under way. Update returns false when the
// tactic cannot go on, and true to keep it running, even while there is nothing to chase.
constexpr double EVADE_MOVE_TIME = 30.0;
constexpr float EVADE_SPEED = 2.0f;
constexpr float STRIKE_FRESH = 6.0f;         // seconds a strike counts as fresh
constexpr double USER_MOVED_ON = 128;        // the player left the chase's goal this far
constexpr double TARGET_MOVED_ON = 64;
constexpr double TARGET_OFFSET = 16;         // hunters close in beside the target
constexpr float HUNT_FOCUS_RANGE = 64;
constexpr unsigned EVADE_MOVE_FLAGS = ORDER_FLAG_POINT | ORDER_FLAG_TIMED | ORDER_FLAG_COMMANDED;

class Evade1_Class1 : public Base_Tactical_Class {
public:
    using Base_Tactical_Class::Base_Tactical_Class;
    bool IsLegal(Entity_Class *u) override
    {
        if (!Base_Tactical_Class::IsLegal(u))
            return false;
        CBrainContext *c = u->GetBrain();
        // One reason is enough: a known striker whose strike is under 6 s old, a nonzero
        // engagement mode, or a nearest enemy. A strike 7 s ago no longer counts by itself.
        return (c->last_striker && c->time_since_struck < STRIKE_FRESH) || c->engagement_mode != 0 ||
               c->nearest_enemy;
    }
    void Initialize(TACTICAL_STATE *s) override
    {
        Base_Tactical_Class::Initialize(s);
        Order_Position(s, 1);
        Order_Position(s, 5, EVADE_SPEED);
        s->step = 0;
    }
    bool Update(TACTICAL_STATE *s, double dt) override
    {
        if (!Base_Tactical_Class::Update(s, dt))
            return false;
        if (context)
            context->origin = unit->Transform.Position();
        if (s->step == 0 || s->step == 1) {
            unit->LookAt(nullptr, 2.0f);
            // The result is used as the destination itself, not as a direction to add to the
            // unit's position.
            Vector_3D_Class away = Global_Tactical_Manager ? Global_Tactical_Manager->Choose_Evasion_Vector(unit)
                                                           : Vector_3D_Class(0, 0, 0);
            Order_Point(s, ORDER_MOVETO, EVADE_MOVE_FLAGS, EVADE_MOVE_TIME, away);
            s->step = 2;
        } else if (s->step == 2 && !Busy(unit)) {
            // Arrived, or the 30 s ran out: choose the next point.
            s->step = 0;
        }
        return true;
    }
};

class Hunt2_Class3 : public Base_Tactical_Class {
public:
    using Base_Tactical_Class::Base_Tactical_Class;
    void Initialize(TACTICAL_STATE *s) override
    {
        Base_Tactical_Class::Initialize(s);
        s->step = 0;
    }
    bool Update(TACTICAL_STATE *s, double dt) override
    {
        if (!Base_Tactical_Class::Update(s, dt))
            return false;
        if (context && (context->flags & BRAIN_FLAG_COMMANDED))
            return false;
        if (!Global_User_Entity)
            return true;
        Vector_3D_Class u = Global_User_Entity->Transform.Position();
        switch (s->step) {
        case 0:
            s->point1 = u;
            if (context)
                context->origin = u;
            Order_Point(s, ORDER_MOVETO, ORDER_FLAG_POINT, 0, u);
            s->step = 1;
            return true;
        case 1:
            // The distance is taken from the goal stored in step 0, not from the unit: at 130 the
            // orders are purged, at 120 the old run goes on. The purge precedes the Busy test, so
            // a unit left idle by it returns to step 0 in this same update.
            if (AILIB_quick_distance(u, s->point1) > USER_MOVED_ON)
                unit->PurgeOrders();
            if (!Busy(unit))
                s->step = 0;
            return true;
        default:
            return false;
        }
    }
};

class Hunt3_Class3 : public Base_Tactical_Class {
public:
    using Base_Tactical_Class::Base_Tactical_Class;
    void Initialize(TACTICAL_STATE *s) override
    {
        Base_Tactical_Class::Initialize(s);
        if (context && context->focus_notify_range < HUNT_FOCUS_RANGE)
            context->focus_notify_range = HUNT_FOCUS_RANGE;
        s->step = 0;
    }
    bool Update(TACTICAL_STATE *s, double dt) override
    {
        if (!Base_Tactical_Class::Update(s, dt))
            return false;
        // Read afresh on each update, so a change of target is followed too. A non-null target
        // also proves that the context exists, which step 0 relies on.
        Entity_Class *target = context ? context->weapons_target : nullptr;
        if (!target)
            return true;
        Vector_3D_Class t = target->Transform.Position();
        switch (s->step) {
        case 0: {
            const double dx = TARGET_OFFSET * AI_Random();
            const double dz = TARGET_OFFSET * AI_Random();
            // Keeps the target's own place without the random offset, so the drift test in step 1
            // measures the target's movement alone.
            s->point1 = t;
            context->origin = t;
            Order_Point(s, ORDER_MOVETO, ORDER_FLAG_POINT, 0, t + Vector_3D_Class(dx, 0, dz));
            s->step = 1;
            return true;
        }
        case 1:
            if (!Busy(unit))
                s->step = 0;
            // Sets step 0 itself, so the chase is planned again whether or not the purge leaves
            // the unit idle. A new target more than 64 from the stored place triggers it as well.
            if (AILIB_quick_distance3D(t, s->point1) > TARGET_MOVED_ON) {
                unit->PurgeOrders();
                s->step = 0;
            }
            return true;
        default:
            return false;
        }
    }
};

} // namespace

Base_Tactical_Class *Make_Evade1_Class1(const char *name) { return new Evade1_Class1(name); }
Base_Tactical_Class *Make_Hunt2_Class3(const char *name) { return new Hunt2_Class3(name); }
Base_Tactical_Class *Make_Hunt3_Class3(const char *name) { return new Hunt3_Class3(name); }
