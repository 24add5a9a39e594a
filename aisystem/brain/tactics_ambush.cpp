// Waiting, ambushing and short hunts: tactics that hold a unit still for a
// while, keep it crouched, circle to the side of its target, look left and
// right, or walk at its nearest enemy a few times. No registry build
// names them; scripts and tests make them by their makers.
#include "aisystem/brain/ailib.h"
#include "aisystem/brain/tactics.h"
#include "gameobjs/entity/entity.h"

namespace {

// Order times, in seconds. The wait, look, pause and move values are passed straight to the order
// calls, so the queue does the timing and the tactics only ask whether it has drained.
constexpr double AMBUSH_WAIT_TIME = 5.0, AMBUSH_LOOK_TIME = 5.0, AMBUSH_PAUSE_TIME = 3.0, AMBUSH_MOVE_TIME = 3.0, AMBUSH_HUNT_MOVE_TIME = 15.0;
constexpr double AMBUSH_LOOK_REACH = 50;
constexpr double AMBUSH_EVADE_NEAR = 64, AMBUSH_EVADE_FAR = 128;
// Multiples of the working distance along the target's Row(0), the side axis. All three points of
// Evade1_Class3 lie on that one line, on both sides of the target.
constexpr double AMBUSH_EVADE_BEHIND = -3.5, AMBUSH_EVADE_BESIDE = 0.5, AMBUSH_EVADE_AHEAD = 1.5;
// Counts updates spent waiting, not seconds and not walks; see the countdown in Hunt1_Class3.
constexpr int AMBUSH_HUNT_FRAMES = 5;
constexpr int AMBUSH_CROUCH = 2;

Entity_Class *Ambush_Target_Of(CBrainContext *c)
{
    return c ? c->weapons_target : nullptr;
}

// Waits five seconds, then ends; without a target (when it needs one) it
// ends at once.
class Wait_Tactic : public Base_Tactical_Class {
public:
    // needs_target is fixed when the object is made, so it holds for every unit this shared object
    // serves. What differs from unit to unit belongs in the TACTICAL_STATE.
    Wait_Tactic(const char *name, bool needs_target) : Base_Tactical_Class(name), needs_target(needs_target) {}
    void Initialize(TACTICAL_STATE *s) override
    {
        Base_Tactical_Class::Initialize(s);
        if (context && !context->weapons_target)
            context->AbortTactic();
        s->step = 0;
    }
    bool Update(TACTICAL_STATE *s, double dt) override
    {
        // The base check comes first in each Update here. unit and context describe only the call
        // under way, because one object serves many units, so nothing may be kept in them between
        // calls.
        if (!Base_Tactical_Class::Update(s, dt))
            return false;
        if (needs_target && !Ambush_Target_Of(context))
            return false;
        switch (s->step) {
        case 0:
            Order(s, ORDER_NOP, 0, AMBUSH_WAIT_TIME);
            s->step = 1;
            return true;
        case 1:
            // The wait lasts as long as the NOP order stays queued. Once the queue is empty this
            // returns false and the run is over.
            return Busy(unit);
        default:
            return true;
        }
    }

private:
    bool needs_target;
};

// Holds a crouch for as long as the base checks pass. Step 0 queues the crouch, step 1 waits for
// the queue to empty and goes back to queue it again, so the run has no end of its own.
class Ambush1_Class3 : public Base_Tactical_Class {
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
        switch (s->step) {
        case 0: {
            order_param_union code;
            code.i = AMBUSH_CROUCH;
            // Give_Order is called directly because the Order_Position helper takes no duration,
            // and this posture has to last for the wait time.
            Give_Order(s, ORDER_POSITION, 0, AMBUSH_WAIT_TIME, &code, nullptr, nullptr);
            s->step = 1;
            return true;
        }
        case 1:
            if (!Busy(unit))
                s->step = 0;
            return true;
        default:
            return false;
        }
    }
};

// Moves again and again to a point beside the target. Step 0 waits for an empty queue, step 2
// queues the posture and the move and returns to step 0; there is no step 1. Without a target the
// run idles instead of ending.
class Evade1_Class3 : public Base_Tactical_Class {
public:
    using Base_Tactical_Class::Base_Tactical_Class;
    void Initialize(TACTICAL_STATE *s) override
    {
        Base_Tactical_Class::Initialize(s);
        // Initialize has no result to report failure with, so a start without a target is called
        // off through the context. It follows the base call, which marks the tactic running.
        if (context && !context->weapons_target)
            context->AbortTactic();
        s->flag1 = false;
        s->step = 0;
    }
    bool Update(TACTICAL_STATE *s, double dt) override
    {
        if (!Base_Tactical_Class::Update(s, dt))
            return false;
        Entity_Class *target = Ambush_Target_Of(context);
        if (!target)
            return true;
        switch (s->step) {
        case 0:
            if (!Busy(unit))
                s->step = 2;
            return true;
        case 2:
            Order_Position(s, 5, 1.0);
            Order_Point(s, ORDER_MOVETO, ORDER_FLAG_POINT | ORDER_FLAG_QUICK_PATH, AMBUSH_MOVE_TIME, Goal(target));
            s->step = 0;
            return true;
        default:
            return false;
        }
    }

private:
    // The nearest of three points along the target's side axis.
    Vector_3D_Class Goal(Entity_Class *target)
    {
        Vector_3D_Class t = target->Transform.Position(), p = unit->Transform.Position();
        double r = AILIB_true_distance(p, t);
        // Close in, the real distance would put the points almost on top of the target, so 128
        // replaces anything below 64. At distance 40 the points lie at -448, +64 and +192 along
        // the axis; at distance 100 they lie at -350, +50 and +150.
        if (r < AMBUSH_EVADE_NEAR)
            r = AMBUSH_EVADE_FAR;
        Vector_3D_Class a = target->Transform.Row(0);
        const Vector_3D_Class points[3] = {t + AMBUSH_EVADE_BEHIND * r * a, t + AMBUSH_EVADE_BESIDE * r * a,
                                           t + AMBUSH_EVADE_AHEAD * r * a};
        Vector_3D_Class best = points[0];
        double nearest = 1e30;
        for (Vector_3D_Class q : points) {
            const double d = AILIB_quick_distance(q, p);
            // The strict comparison keeps the earlier point on a tie.
            if (d < nearest) {
                nearest = d;
                best = q;
            }
        }
        return best;
    }
};

// Looks to one side, waits, looks to the other, waits, and starts over; only the base checks end
// it. Even steps queue a turn and a pause, odd steps wait for the queue to empty.
class Hunt1_Class2 : public Base_Tactical_Class {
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
        switch (s->step) {
        case 0:
        case 2: {
            const double side = s->step == 0 ? AMBUSH_LOOK_REACH : -AMBUSH_LOOK_REACH;
            // The side axis is read when the order is given, so each look is measured from the
            // heading the unit has at that moment.
            Order_Point(s, ORDER_TURNTO, 0, AMBUSH_LOOK_TIME, unit->Transform.Position() + side * unit->Transform.Row(0));
            Order(s, ORDER_NOP, 0, AMBUSH_PAUSE_TIME);
            s->step = static_cast<int16_t>(s->step + 1);
            return true;
        }
        case 1:
        case 3:
            // The modulo closes the cycle: step 1 goes on to 2, and step 3 goes back to 0.
            if (!Busy(unit))
                s->step = static_cast<int16_t>((s->step + 1) % 4);
            return true;
        default:
            return false;
        }
    }
};

class Hunt1_Class3 : public Base_Tactical_Class {
public:
    using Base_Tactical_Class::Base_Tactical_Class;
    void Initialize(TACTICAL_STATE *s) override
    {
        Base_Tactical_Class::Initialize(s);
        s->count = AMBUSH_HUNT_FRAMES;
        s->step = 0;
    }
    bool Update(TACTICAL_STATE *s, double dt) override
    {
        if (!Base_Tactical_Class::Update(s, dt))
            return false;
        switch (s->step) {
        case 0: {
            Entity_Class *quarry = context ? context->nearest_enemy : nullptr;
            // The manager is asked only when the context knows no nearest enemy. If neither has
            // one, the run ends.
            if (!quarry && Global_AI_Manager)
                quarry = Global_AI_Manager->GetBestEnemy(unit);
            if (!quarry)
                return false;
            order_param_union p;
            p.p = quarry;
            Give_Order(s, ORDER_MOVETO, ORDER_FLAG_UNIT | ORDER_FLAG_TIMED, AMBUSH_HUNT_MOVE_TIME, &p, nullptr, nullptr);
            Order(s, ORDER_NOP, 0, AMBUSH_PAUSE_TIME);
            s->step = 1;
            return true;
        }
        case 1:
            if (!Busy(unit))
                s->step = 0;
            // Every update in step 1 costs one, whether or not the walk is finished. From 5 the
            // count goes 4, 3, 2, 1, and the fifth waiting update reaches 0 and ends the run. Step
            // 0 costs nothing.
            return --s->count > 0;
        default:
            return false;
        }
    }
};

} // namespace

// Each maker returns a new object as a raw pointer, so the caller decides who deletes it. Four of
// the names share Wait_Tactic, and a change to that class alters all four.
Base_Tactical_Class *Make_Ambush1_Class1(const char *name) { return new Wait_Tactic(name, true); }
// With false, Update does not end the wait when the target is lost on the way.
Base_Tactical_Class *Make_Ambush1_Class2(const char *name) { return new Wait_Tactic(name, false); }
Base_Tactical_Class *Make_Ambush1_Class3(const char *name) { return new Ambush1_Class3(name); }
Base_Tactical_Class *Make_Evade1_Class2(const char *name) { return new Wait_Tactic(name, true); }
Base_Tactical_Class *Make_Evade1_Class3(const char *name) { return new Evade1_Class3(name); }
Base_Tactical_Class *Make_Hunt1_Class1(const char *name) { return new Wait_Tactic(name, true); }
Base_Tactical_Class *Make_Hunt1_Class2(const char *name) { return new Hunt1_Class2(name); }
Base_Tactical_Class *Make_Hunt1_Class3(const char *name) { return new Hunt1_Class3(name); }
