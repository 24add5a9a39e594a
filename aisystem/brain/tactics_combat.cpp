// Ranged combat: tactics that turn a unit to its weapons target, close in
// until it is in range, fire bursts, reposition between them and go back
// to the target's last known position when the line of fire is lost. Each
// run's step and decision budget live in the tactical state.
#include "aisystem/brain/ailib.h"
#include "aisystem/brain/tactics.h"
#include "gameobjs/entity/entity.h"

namespace {

constexpr double COMBAT_MOVE_TIME = 3.0, COMBAT_TURN_TIME = 3.0;
constexpr double COMBAT_BURST_TIME = 2.0, COMBAT_LONG_BURST_TIME = 4.0, COMBAT_TANK_BURST_TIME = 5.0;
constexpr double COMBAT_REPOSITION_TIME = 4.0;
constexpr float COMBAT_APPROACH_COMBAT_TIME = 2.0f;
// Below this distance Combat1_Class3 prefers backing off to flanking, unless the target is turned
// away.
constexpr double COMBAT_CLOSE_RANGE = 32;
constexpr double COMBAT_BACK_OFF_REACH = 64, COMBAT_FLANK_SIDE = 64, COMBAT_FLANK_BEHIND = 32;
// Radians: 90 and 30 degrees, used as the spread of random directions.
constexpr double COMBAT_QUARTER_TURN = 1.570796325, COMBAT_TWELFTH_TURN = 0.5235987;
// Negative because Row(2) of a transform points to the unit's rear, so a negative length along it
// leads forward.
constexpr double COMBAT_AHEAD_REACH = -64;
constexpr double COMBAT_SHUTTLE_REACH = 64, COMBAT_LUNGE_REACH = 32;
constexpr double COMBAT_TRACK_TIME = 0.5;
constexpr float COMBAT_STRIKE_FRESH = 6.0f;   // seconds a strike counts as fresh
constexpr unsigned COMBAT_FIRE_WHILE_MOVING = ORDER_FLAG_POINT | ORDER_FLAG_FIRE_ENGAGED;                      // 0x0009
constexpr unsigned COMBAT_BACK_OFF_FLAGS = COMBAT_FIRE_WHILE_MOVING | ORDER_FLAG_TIMED | ORDER_FLAG_BACKWARDS |
                                    ORDER_FLAG_QUICK_PATH;                                              // 0x00B9
// Differs from the back-off flags in one bit: 0x20 (backwards) is dropped and 0x100 (auto reverse)
// is added, which turns 0x00B9 into 0x0199.
constexpr unsigned COMBAT_FLANK_FLAGS = COMBAT_FIRE_WHILE_MOVING | ORDER_FLAG_TIMED | ORDER_FLAG_QUICK_PATH |
                                 ORDER_FLAG_AUTO_REVERSE;                                               // 0x0199
constexpr unsigned COMBAT_FIRE_ENGAGED_AT_UNIT = ORDER_FLAG_UNIT | ORDER_FLAG_FIRE_ENGAGED;                    // 0x000A

// What the combat tactics read of their unit's context each step.
class Combat_Base : public Base_Tactical_Class {
public:
    using Base_Tactical_Class::Base_Tactical_Class;
    // The base test and a usable weapon.
    bool IsLegal(Entity_Class *u) override
    {
        // A negative pick means that no weapon will do. This is tested only when the tactic is
        // being chosen; the steps that shoot ask BestShootingWeapon again, as the answer can
        // change during a run.
        return Base_Tactical_Class::IsLegal(u) && Global_AI_Manager && Global_AI_Manager->PickWeapon(u) >= 0;
    }

protected:
    // The base initialisation, then free fire, the decision budget and step 0.
    void Open(TACTICAL_STATE *s, bool free_fire, int budget)
    {
        // The base call has to come first. It purges the unit's orders, so anything a tactic
        // queues for its opening must follow Open, and Free_Fire needs the context of this unit.
        Base_Tactical_Class::Initialize(s);
        Free_Fire(free_fire);
        s->count = budget;
        s->step = 0;
    }
    // The base checks, and a brain context to read.
    bool Running(TACTICAL_STATE *s, double dt) { return Base_Tactical_Class::Update(s, dt) && context; }
    // Null when there is no context or no target. The tests below build on it and give false in
    // both cases, so they can be called at any step.
    Entity_Class *Target() const { return context ? context->weapons_target : nullptr; }
    bool Target_Alive() const { return Target() && Target()->IsAlive(); }
    // This and the next two read bits that the context holds about its target; nothing is traced
    // or measured here.
    bool Line_Of_Fire() const { return context && (context->target_bits & CONTACT_VISIBLE); }
    bool In_Front() const { return context && (context->target_bits & CONTACT_FACES_TARGET); }
    bool Behind_Target_Front() const { return context && (context->target_bits & CONTACT_TARGET_AVERTED); }
    bool In_Range() const { return context && context->target_in_weapon_range; }
    // Asks for a target, a line of fire and range, but not whether the target is alive or in front
    // of the unit.
    bool Ready_To_Fire() const { return Target() && Line_Of_Fire() && In_Range(); }
    // Dereferences the target without a test, so a target must be known to exist before the call.
    Vector_3D_Class Target_Position() const { return Target()->Transform.Position(); }
    Vector_3D_Class Position() const { return unit->Transform.Position(); }
    void Free_Fire(bool on)
    {
        // The setting goes into the unit's context, not into the run's state. Tactics that skip
        // Open leave it as they found it.
        if (context)
            context->line_clear = on ? 1 : 0;
    }
    void Order_Target(TACTICAL_STATE *s, int type, unsigned flags, double time)
    {
        order_param_union p;
        // The target of this moment goes into the order as a plain pointer, even when it is null,
        // so test Target() first.
        p.p = Target();
        Give_Order(s, type, flags, time, &p, nullptr, nullptr);
    }
    // Movement mode 5 at the stick, posture 0.
    void Stand_Ready(TACTICAL_STATE *s)
    {
        Order_Position(s, 0);
        Order_Position(s, 5, context ? context->GetStick() : 0);
    }
    // Back to step 0 once the unit's orders are done.
    bool Wait_Orders(TACTICAL_STATE *s)
    {
        // Returns true even in the update that finds the queue empty, so step 0 runs on the next
        // one.
        if (!Busy(unit))
            s->step = 0;
        return true;
    }
};

// Combat by decisions. Step 0 looks at the situation and either queues orders itself or picks step
// 4 (burst), 5 (back off) or 6 (flank), which queues its order on the next update. Step 1 waits
// for those orders, step 2 watches an approach, and step 3 watches the walk to the last known
// position. All but step 3 come back to step 0 once their orders run out, and each visit there
// uses up one decision.
class Combat1_Class3 : public Combat_Base {
public:
    using Combat_Base::Combat_Base;
    void Initialize(TACTICAL_STATE *s) override
    {
        Open(s, false, 4);
        Stand_Ready(s);
    }
    bool Update(TACTICAL_STATE *s, double dt) override
    {
        if (!Running(s, dt))
            return false;
        switch (s->step) {
        case 0:
            return Decide(s);
        case 1:
            return Wait_Orders(s);
        case 2:
            // Written on every update of the approach, so the value stays at 2 seconds until this
            // step is left.
            context->combat_time = COMBAT_APPROACH_COMBAT_TIME;
            // Two ways out: the move ran its time without reaching range, or range was reached and
            // the rest of the move is purged. Both lead to a new decision.
            if (!Busy(unit)) {
                s->step = 0;
            } else if (In_Range()) {
                unit->PurgeOrders();
                s->step = 0;
            }
            return true;
        case 3:
            // An empty queue does not end this step. The unit stands at the last known position
            // until a living target is in its line of fire again, or until the base checks stop
            // the run.
            if (Target_Alive() && Line_Of_Fire()) {
                unit->PurgeOrders();
                s->step = 0;
            }
            return true;
        case 4:
            // The step was chosen one update earlier, so the target may be gone by now. Then the
            // burst is skipped and a new decision is made.
            if (Target()) {
                Order_Target(s, ORDER_FIREWPN_V, ORDER_FLAG_UNIT, COMBAT_BURST_TIME);
                s->step = 1;
            } else {
                s->step = 0;
            }
            return true;
        case 5:
            return Back_Off(s);
        case 6:
            return Flank(s);
        default:
            return false;
        }
    }

private:
    bool Decide(TACTICAL_STATE *s)
    {
        // The budget is tested before it is spent, so 4 allows four decisions and the fifth call
        // ends the run. Turning, approaching and searching each cost as much as an attack.
        if (s->count <= 0)
            return false;
        --s->count;
        Entity_Class *t = Target();
        // The null test must stay first, since the later ones use t. The destination comes from
        // the context, not from the target, so this branch also works when there is no target at
        // all.
        if (!t || !t->IsAlive() || AI_Out_Of_Action(t) || !Line_Of_Fire()) {
            Order_Position(s, 0);
            Order_Point(s, ORDER_MOVETO, COMBAT_FIRE_WHILE_MOVING, COMBAT_MOVE_TIME, context->target_point);
            Order(s, ORDER_STAND, 0, 0);
            s->step = 3;
            return true;
        }
        // Facing is settled before range. A turn returns to step 0 through step 1, so the
        // approach, if needed, takes a further decision.
        if (!In_Front()) {
            Order_Point(s, ORDER_TURNTO, 0, COMBAT_TURN_TIME, Target_Position());
            s->step = 1;
            return true;
        }
        if (!In_Range()) {
            Order_Point(s, ORDER_MOVETO, ORDER_FLAG_POINT, COMBAT_MOVE_TIME, Target_Position());
            s->step = 2;
            return true;
        }
        if (!unit->BestShootingWeapon())
            return false;
        // One draw serves both branches. Under 32, a target turned away is flanked; otherwise 10%
        // of draws give a burst and the rest back off. Farther out, 20% give a burst and the rest
        // flank. With r = 0.15 a target facing the unit at distance 20 leads to step 5, and one at
        // distance 50 to step 4.
        const double r = AI_Random();
        if (context->target_distance < COMBAT_CLOSE_RANGE)
            s->step = Behind_Target_Front() ? 6 : r < 0.1 ? 4 : 5;
        else
            s->step = r < 0.2 ? 4 : 6;
        return true;
    }
    bool Back_Off(TACTICAL_STATE *s)
    {
        if (!Target()) {
            s->step = 0;
            return true;
        }
        Vector_3D_Class away = Position() - Target_Position();
        Vector_3D_Class v = AILIB_random_vector(away, COMBAT_BACK_OFF_REACH, COMBAT_QUARTER_TURN);
        // The offset is added to the target's position, not to the unit's. The unit therefore ends
        // up about 64 from the target however close it started, somewhere on the side it already
        // stands on.
        Order_Point(s, ORDER_MOVETO, COMBAT_BACK_OFF_FLAGS, COMBAT_REPOSITION_TIME, Target_Position() + v);
        s->step = 1;
        return true;
    }
    bool Flank(TACTICAL_STATE *s)
    {
        if (!Target()) {
            s->step = 0;
            return true;
        }
        const double side = AI_Random() < 0.5 ? COMBAT_FLANK_SIDE : -COMBAT_FLANK_SIDE;
        // Row(2) is the target's rear axis, so the goal lies 32 behind it and 64 to a randomly
        // chosen side, about 72 away in a straight line.
        Vector_3D_Class g = COMBAT_FLANK_BEHIND * Target()->Transform.Row(2) + side * Target()->Transform.Row(0);
        // Only the offset is flattened; the goal keeps the target's own height even when the
        // target is tilted.
        g.y = 0;
        Order_Point(s, ORDER_MOVETO, COMBAT_FLANK_FLAGS, COMBAT_REPOSITION_TIME, Target_Position() + g);
        s->step = 1;
        return true;
    }
};

// Turn and fire, or walk to the last known position, for at most five rounds. Without a living
// target the run pauses: no step is taken, no round is spent, and the run goes on when a target is
// back.
class Combat4_Class3 : public Combat_Base {
public:
    using Combat_Base::Combat_Base;
    void Initialize(TACTICAL_STATE *s) override
    {
        Open(s, false, 5);
    }
    bool Update(TACTICAL_STATE *s, double dt) override
    {
        if (!Running(s, dt))
            return false;
        if (!Target_Alive())
            return true;
        switch (s->step) {
        case 0:
            if (s->count <= 0)
                return false;
            // Spent before the situation is examined, so a round that only starts a walk counts
            // too.
            --s->count;
            if (Line_Of_Fire() && In_Range()) {
                s->step = 1;
                if (!unit->BestShootingWeapon())
                    return false;
                Order_Point(s, ORDER_TURNTO, 0, COMBAT_TURN_TIME, Target_Position());
                Order_Target(s, ORDER_FIREWPN_V, 0, COMBAT_MOVE_TIME);
            } else {
                Order_Point(s, ORDER_MOVETO, ORDER_FLAG_POINT, COMBAT_MOVE_TIME, context->target_point);
                s->step = 2;
            }
            return true;
        case 1:
            return Wait_Orders(s);
        case 2:
            // If the walk ends without range and a line of fire the run is over, where
            // Combat1_Class3 would decide again.
            if (!Busy(unit))
                return false;
            if (In_Range() && Line_Of_Fire()) {
                unit->PurgeOrders();
                s->step = 0;
            }
            return true;
        default:
            return false;
        }
    }
};

// Fires long bursts from where it stands and never orders a move. Each round queues the stance, a
// turn if the target is not in front, and the burst, then waits for all of it. A missing or dead
// target pauses the run.
class Combat3_Class3 : public Combat_Base {
public:
    using Combat_Base::Combat_Base;
    void Initialize(TACTICAL_STATE *s) override
    {
        Open(s, false, 3);
    }
    bool Update(TACTICAL_STATE *s, double dt) override
    {
        if (!Running(s, dt))
            return false;
        if (!Target_Alive())
            return true;
        switch (s->step) {
        case 0:
            Stand_Ready(s);
            if (!In_Front())
                Order_Point(s, ORDER_TURNTO, 0, COMBAT_TURN_TIME, Target_Position());
            if (!unit->BestShootingWeapon())
                return false;
            Order_Target(s, ORDER_FIREWPN_V, 0, COMBAT_LONG_BURST_TIME);
            s->step = 1;
            return true;
        case 1:
            if (Busy(unit))
                return true;
            // Tested after the burst, so a budget of 3 gives four bursts: the count goes 3, 2, 1,
            // 0 and the fourth wait ends the run.
            if (s->count == 0)
                return false;
            --s->count;
            s->step = 0;
            return true;
        default:
            return false;
        }
    }
};

// The tank and the strider share their approach: to the last known
// position until the target is in range with a line of fire.
class Approach_Combat : public Combat_Base {
public:
    using Combat_Base::Combat_Base;

protected:
    // Step 0's opening: false when the unit went off to the last known
    // position (step 2).
    bool Can_Shoot(TACTICAL_STATE *s)
    {
        // No round is counted here. As long as the target cannot be shot at, each return to step 0
        // sends the unit off again.
        if (Ready_To_Fire())
            return true;
        Order_Point(s, ORDER_MOVETO, COMBAT_FIRE_WHILE_MOVING, COMBAT_MOVE_TIME, context->target_point);
        s->step = 2;
        return false;
    }
    bool Approach_Step(TACTICAL_STATE *s)
    {
        // The purge must precede the queue test: it empties the queue, so the same update already
        // returns to step 0. A walk that simply runs out takes the same way.
        if (Ready_To_Fire())
            unit->PurgeOrders();
        if (!Busy(unit))
            s->step = 0;
        return true;
    }
    // A point roughly 64 ahead of the unit, turned by up to `spread`.
    Vector_3D_Class Ahead(double spread)
    {
        // Each call draws a new random direction. Keep the result if two orders are to share the
        // point.
        return Position() + AILIB_random_vector(unit->Transform.Row(2), COMBAT_AHEAD_REACH, spread);
    }
};

// Shoots or moves at random for as long as it has a weapon. There is no decision budget: the run
// ends only by the base checks, a lost context or the lack of a shooting weapon.
class Combat_Tank : public Approach_Combat {
public:
    using Approach_Combat::Approach_Combat;
    void Initialize(TACTICAL_STATE *s) override
    {
        Base_Tactical_Class::Initialize(s);
        s->step = 0;
    }
    bool Update(TACTICAL_STATE *s, double dt) override
    {
        if (!Running(s, dt))
            return false;
        switch (s->step) {
        case 0:
            if (!Can_Shoot(s))
                return true;
            if (!unit->BestShootingWeapon())
                return false;
            // Four draws in five fire at the target for 5 seconds. The others move to a point
            // ahead, up to 90 degrees off the heading, with the fire flag set on the move.
            if (AI_Random() <= 0.8)
                Order_Target(s, ORDER_FIREWPN_V, COMBAT_FIRE_ENGAGED_AT_UNIT, COMBAT_TANK_BURST_TIME);
            else
                Order_Point(s, ORDER_MOVETO, COMBAT_FIRE_WHILE_MOVING, COMBAT_MOVE_TIME, Ahead(COMBAT_QUARTER_TURN));
            s->step = 1;
            return true;
        case 1:
            return Wait_Orders(s);
        case 2:
            return Approach_Step(s);
        default:
            return true;
        }
    }
};

// Like the tank without a budget, but it splits its time evenly between moving and shooting and
// strays at most about 30 degrees from its heading.
class Combat_Strider1 : public Approach_Combat {
public:
    using Approach_Combat::Approach_Combat;
    bool IsLegal(Entity_Class *u) override
    {
        // Replaces the test of Combat_Base and leaves out the base class's own, which is why the
        // null unit is checked here.
        return u && Global_AI_Manager && Global_AI_Manager->PickWeapon(u) >= 0;
    }
    void Initialize(TACTICAL_STATE *s) override
    {
        Base_Tactical_Class::Initialize(s);
        Order_Position(s, 0);
        s->step = 0;
    }
    bool Update(TACTICAL_STATE *s, double dt) override
    {
        if (!Running(s, dt))
            return false;
        switch (s->step) {
        case 0:
            if (!Can_Shoot(s))
                return true;
            if (!unit->BestShootingWeapon())
                return false;
            if (AI_Random() > 0.5) {
                // Held in a variable so that the move and the turn after it use the same random
                // point.
                Vector_3D_Class g = Ahead(COMBAT_TWELFTH_TURN);
                Order_Point(s, ORDER_MOVETO, COMBAT_FIRE_WHILE_MOVING, COMBAT_MOVE_TIME, g);
                Order_Point(s, ORDER_TURNTO, COMBAT_FIRE_WHILE_MOVING, COMBAT_TURN_TIME, g);
            } else {
                // The turn is queued ahead of the burst, so the unit faces the target before it
                // fires.
                Order_Point(s, ORDER_TURNTO, COMBAT_FIRE_WHILE_MOVING, COMBAT_TURN_TIME, Target_Position());
                Order_Target(s, ORDER_FIREWPN_V, COMBAT_FIRE_ENGAGED_AT_UNIT, COMBAT_TANK_BURST_TIME);
            }
            s->step = 1;
            return true;
        case 1:
            return Wait_Orders(s);
        case 2:
            return Approach_Step(s);
        default:
            return true;
        }
    }
};

// Fires burst after burst without ordering any move or turn. Range and line of fire are not
// tested; it needs just a target and a weapon, and idles while there is no target.
class Combat_ShootOnly : public Combat_Base {
public:
    using Combat_Base::Combat_Base;
    void Initialize(TACTICAL_STATE *s) override
    {
        // The only tactic in this file that switches free fire on. The budget of 0 has no effect,
        // since its steps never read it.
        Open(s, true, 0);
    }
    bool Update(TACTICAL_STATE *s, double dt) override
    {
        if (!Running(s, dt))
            return false;
        switch (s->step) {
        case 0:
            if (!Target())
                return true;
            if (!unit->BestShootingWeapon())
                return false;
            Order_Target(s, ORDER_FIREWPN_V, COMBAT_FIRE_ENGAGED_AT_UNIT, COMBAT_TANK_BURST_TIME);
            s->step = 1;
            return true;
        case 1:
            return Wait_Orders(s);
        default:
            return true;
        }
    }
};

// Members of the family that no registry build names.

class Combat2_Class3 : public Combat_Base {
public:
    using Combat_Base::Combat_Base;
    void Initialize(TACTICAL_STATE *s) override
    {
        Open(s, false, 3);
        Stand_Ready(s);
    }
    bool Update(TACTICAL_STATE *s, double dt) override
    {
        if (!Running(s, dt))
            return false;
        // Only a dead target pauses the run. With none at all the steps go on, so the unit can
        // still walk to the last known position.
        if (Target() && !Target()->IsAlive())
            return true;
        switch (s->step) {
        case 0:
            if (!unit->BestShootingWeapon())
                return false;
            if (Line_Of_Fire()) {
                if (!In_Front())
                    Order_Point(s, ORDER_TURNTO, 0, COMBAT_TURN_TIME, Target_Position());
                Order_Target(s, ORDER_FIREWPN_V, 0, COMBAT_LONG_BURST_TIME);
                s->step = 1;
            } else {
                Order_Point(s, ORDER_MOVETO, COMBAT_FIRE_WHILE_MOVING, COMBAT_MOVE_TIME, context->target_point);
                // The wait queued behind the move gives the line of fire up to 3 more seconds to
                // open after the unit has arrived.
                Order(s, ORDER_NOP, COMBAT_FIRE_WHILE_MOVING, COMBAT_MOVE_TIME);
                s->step = 2;
            }
            return true;
        case 1:
            if (Busy(unit))
                return true;
            // As in Combat3_Class3, the count is tested after the burst, so 3 allows four bursts.
            if (s->count == 0)
                return false;
            --s->count;
            s->step = 0;
            return true;
        case 2:
            context->combat_time = COMBAT_APPROACH_COMBAT_TIME;
            if (Line_Of_Fire()) {
                s->step = 0;
                return true;
            }
            if (Busy(unit))
                return true;
            // Takes back the 2 seconds that this step kept writing, so that giving up the search
            // leaves no combat time behind.
            context->combat_time = 0;
            return false;
        default:
            return false;
        }
    }
};

// The base test alone, and step 0.
class Plain_Combat : public Combat_Base {
public:
    using Combat_Base::Combat_Base;
    // Drops the weapon test that Combat_Base adds, so tactics derived from here can be chosen for
    // a unit with nothing to shoot.
    bool IsLegal(Entity_Class *u) override { return Base_Tactical_Class::IsLegal(u); }
    void Initialize(TACTICAL_STATE *s) override
    {
        Base_Tactical_Class::Initialize(s);
        s->step = 0;
    }
};

// Shuttles back and forth while its target lives. value1 holds the direction of the next leg and
// changes sign after each one; steps are not used, and a new leg starts only when the queue is
// empty.
class Combat0_Class : public Plain_Combat {
public:
    using Plain_Combat::Plain_Combat;
    void Initialize(TACTICAL_STATE *s) override
    {
        Base_Tactical_Class::Initialize(s);
        s->value1 = -1.0f;
        Order_Position(s, 5, context ? context->GetStick() : 0);
    }
    bool Update(TACTICAL_STATE *s, double dt) override
    {
        if (!Running(s, dt))
            return false;
        if (!Target_Alive() || Busy(unit))
            return true;
        // With value1 at -1 the factor is -64 along the rear axis, which is 64 ahead; the next leg
        // goes 64 back. Each leg is measured from where the unit stands and faces at that time, so
        // the path can drift.
        Vector_3D_Class goal = Position() + (COMBAT_SHUTTLE_REACH * s->value1) * unit->Transform.Row(2);
        Order_Point(s, ORDER_MOVETO, ORDER_FLAG_POINT | ORDER_FLAG_QUICK_PATH, COMBAT_MOVE_TIME, goal);
        s->value1 = -s->value1;
        return true;
    }
};

// Keeps the unit pointed at its target in half-second orders and never fires. Range and line of
// fire are checked between orders, and losing either one ends the run.
class Combat1_Class1 : public Plain_Combat {
public:
    using Plain_Combat::Plain_Combat;
    bool Update(TACTICAL_STATE *s, double dt) override
    {
        if (!Running(s, dt))
            return false;
        switch (s->step) {
        case 0:
            if (!In_Range() || !Line_Of_Fire())
                return false;
            if (In_Front())
                Order_Target(s, ORDER_TRACK, 0, COMBAT_TRACK_TIME);
            else
                Order_Point(s, ORDER_TURNTO, 0, COMBAT_TRACK_TIME, Target_Position());
            s->step = 1;
            return true;
        case 1:
            return Wait_Orders(s);
        default:
            return false;
        }
    }
};

// Fires when it can and tracks when it cannot, with no budget and no movement. A burst lasts 5
// seconds but tracking only 1, so a chance to shoot is noticed soon. Without a target it idles.
class Combat1_Class2 : public Plain_Combat {
public:
    using Plain_Combat::Plain_Combat;
    bool Update(TACTICAL_STATE *s, double dt) override
    {
        if (!Running(s, dt))
            return false;
        if (!Target())
            return true;
        switch (s->step) {
        case 0:
            if (In_Range() && Line_Of_Fire())
                Order_Target(s, ORDER_FIREWPN_V, 0, COMBAT_TANK_BURST_TIME);
            else
                Order_Target(s, ORDER_TRACK, 0, 1.0);
            s->step = 1;
            return true;
        case 1:
            return Wait_Orders(s);
        default:
            return false;
        }
    }
};

class Combat_Return_Fire : public Combat_Base {
public:
    using Combat_Base::Combat_Base;
    bool IsLegal(Entity_Class *u) override
    {
        if (!u || !Global_AI_Manager || Global_AI_Manager->PickWeapon(u) < 0)
            return false;
        CBrainContext *c = u->GetBrain();
        // A unit that was struck a moment ago is refused, and Update ends the run on the same
        // condition. A unit without a brain context counts as not struck.
        return !c || !Freshly_Struck(c);
    }
    void Initialize(TACTICAL_STATE *s) override
    {
        Base_Tactical_Class::Initialize(s);
        s->step = 0;
        // Queued after the base call, which would purge them.
        Order_Position(s, 0);
        Order(s, ORDER_STAND, 0, 0);
    }
    bool Update(TACTICAL_STATE *s, double dt) override
    {
        // Running must come first: it guarantees the context that Freshly_Struck dereferences.
        if (!Running(s, dt) || Freshly_Struck(context))
            return false;
        switch (s->step) {
        case 0:
            if (Target()) {
                Order_Target(s, ORDER_TRACK, 0, COMBAT_LONG_BURST_TIME);
                s->step = 1;
            }
            return true;
        case 1:
            return Wait_Orders(s);
        default:
            return true;
        }
    }

private:
    // Needs both a known striker and a recent strike: 5.9 seconds still counts, 6.0 does not.
    static bool Freshly_Struck(CBrainContext *c) { return c->last_striker && c->time_since_struck < COMBAT_STRIKE_FRESH; }
};

// Steps 32 forward and back to the starting point, over and over, without looking at the target.
// flag1 is set while the unit is out, and point1 keeps the place to return to.
class Combat_Frame_Attack : public Plain_Combat {
public:
    using Plain_Combat::Plain_Combat;
    void Initialize(TACTICAL_STATE *s) override
    {
        Open(s, false, 0);
        s->flag1 = false;
        Order_Position(s, 6, 1.0);
    }
    bool Update(TACTICAL_STATE *s, double dt) override
    {
        if (!Running(s, dt))
            return false;
        switch (s->step) {
        case 0: {
            Vector_3D_Class goal;
            if (s->flag1) {
                // Going back to the stored point, not a fixed distance backwards, keeps the unit
                // from drifting even if it turned or was stopped short.
                goal = s->point1;
                s->flag1 = false;
            } else {
                s->point1 = Position();
                goal = Position() - COMBAT_LUNGE_REACH * unit->Transform.Row(2);
                s->flag1 = true;
            }
            Order_Point(s, ORDER_MOVETO, ORDER_FLAG_POINT, COMBAT_MOVE_TIME, goal);
            s->step = 1;
            return true;
        }
        case 1:
            return Wait_Orders(s);
        default:
            return false;
        }
    }
};

} // namespace

Base_Tactical_Class *Make_Combat1_Class3(const char *name) { return new Combat1_Class3(name); }
Base_Tactical_Class *Make_Combat3_Class3(const char *name) { return new Combat3_Class3(name); }
Base_Tactical_Class *Make_Combat4_Class3(const char *name) { return new Combat4_Class3(name); }
Base_Tactical_Class *Make_Combat_Tank(const char *name) { return new Combat_Tank(name); }
Base_Tactical_Class *Make_Combat_Strider1(const char *name) { return new Combat_Strider1(name); }
Base_Tactical_Class *Make_Combat_ShootOnly(const char *name) { return new Combat_ShootOnly(name); }
Base_Tactical_Class *Make_Combat2_Class3(const char *name) { return new Combat2_Class3(name); }
Base_Tactical_Class *Make_Combat0_Class(const char *name) { return new Combat0_Class(name); }
Base_Tactical_Class *Make_Combat1_Class1(const char *name) { return new Combat1_Class1(name); }
Base_Tactical_Class *Make_Combat1_Class2(const char *name) { return new Combat1_Class2(name); }
Base_Tactical_Class *Make_Combat_Return_Fire(const char *name) { return new Combat_Return_Fire(name); }
Base_Tactical_Class *Make_Combat_Frame_Attack(const char *name) { return new Combat_Frame_Attack(name); }
