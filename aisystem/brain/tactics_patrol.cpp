// The patrol family: strolls around the origin, look-arounds, free range,
// the tanks' patrol and the stand-by tactic. Each class keeps its unit's
// run in the tactical state (step, passes, sign, timers).
#include <cmath>

#include "aisystem/brain/ailib.h"
#include "aisystem/brain/tactics.h"
#include "gameobjs/entity/entity.h"
#include "util/sim_random.h"

namespace {

// Keeps a unit occupied by queuing small batches of turn, move, stand and wait orders, or in the
// free range tactic by also driving it directly. Each tactic is a step machine: Initialize sets
// the first step and must run before Update, which calls the base Update first and then acts on
// the current step. Typically one step queues a batch and another waits until the unit is no
// longer busy. Returning true keeps the tactic going, false ends it. Progress lives in the
// tactical state passed in, so new per-run data belongs there and not in members.
constexpr double PATROL_REACH = 64;          // how far a stroll goes from the origin
constexpr double PATROL_WAIT = 3.0;          // seconds of wait after a stroll
constexpr double TURN_TIME = 5.0;            // seconds allowed for a turn
constexpr double HOVER_SIDESTEP = 32;
constexpr double HOVER_MOVE_TIME = 5.0;
constexpr double LOOK_DISTANCE = 64;
constexpr double DEGREE = 0.01745329;
constexpr double TANK_HOME_RANGE = 128;
constexpr double TANK_MOVE_TIME = 3.0;
// Fifteen times DEGREE, so an angle of 15 degrees in radians.
constexpr double TANK_SPREAD = 0.26179935;
constexpr double FREE_RANGE_DRIVE_SHARE = 0.85;
constexpr double FREE_RANGE_RETURN_SHARE = 0.75;

// A whole number from 0 to n - 1 (the draw times n, truncated).
int Random_Whole(int n)
{
    // The result stays below n only while the draw stays below 1. With n = 3 a draw of 0.5 gives
    // 1.5, truncated to 1.
    return static_cast<int>(AI_Random() * n);
}

// A random angle uniform over +-half_span degrees.
double Random_Angle(double span_degrees)
{
    // Subtracting the midpoint of 0 to 2147483647 centres the draw, and the division brings it to
    // about -0.5 to 0.5. The argument is therefore the whole span: 75 gives up to 37.5 degrees to
    // either side, returned in radians.
    return (Sim_Random() - 1073741823.5) / 2147483648.0 * span_degrees * DEGREE;
}

// The unit's third rotation row turned by a about the vertical, flat.
Vector_3D_Class Turned_Back_Row(Entity_Class *unit, double a)
{
    // Only x and z are rotated and the result is not normalised again, so a tilted unit gets a
    // vector shorter than the full row, and a goal scaled from it lies nearer. Callers scale it by
    // a negative distance, which puts the goal on the side opposite to the row.
    Vector_3D_Class r = unit->Transform.Row(2);
    return Vector_3D_Class(r.x * std::cos(a) - r.z * std::sin(a), 0, r.x * std::sin(a) + r.z * std::cos(a));
}

double Distance_To_Origin(Entity_Class *unit, CBrainContext *c)
{
    Vector_3D_Class p = unit->Transform.Position();
    return AILIB_quick_distance(p, c->origin);
}

// The patrols that stroll or look a number of passes and then end.
class Pass_Patrol : public Base_Tactical_Class {
public:
    using Base_Tactical_Class::Base_Tactical_Class;

protected:
    // Steps shared by the passes: wait while busy, end after the limit.
    bool Wait_Or_End(TACTICAL_STATE *s, int next_step)
    {
        // The busy test comes before the count, because a pass is counted when its orders are
        // queued. Testing the limit first would end the tactic while the last pass was still being
        // carried out.
        if (Busy(unit))
            return true;
        if (s->count >= s->limit)
            return false;
        s->step = static_cast<int16_t>(next_step);
        return true;
    }
    // Movement mode 5 at the stick, posture 0.
    void Mode_And_Posture(TACTICAL_STATE *s)
    {
        Order_Position(s, 5, context->GetStick());
        Order_Position(s, 0);
    }
    void Start_Passes(TACTICAL_STATE *s, int first_limit, int spread, int16_t step)
    {
        // A sign for tactics that alternate sides; the first pass uses it as +1.
        s->value1 = 1.0f;
        s->count = 0;
        // A first limit of 1 with a spread of 3 gives 1 to 3 passes, and 3 with 3 gives 3 to 5.
        // The limit is at least 1 in both cases, so the first wait never ends the tactic.
        s->limit = first_limit + Random_Whole(spread);
        s->step = step;
    }
};

// Strolls to random points around the origin, not around the unit, so successive passes do not
// drift away. Steps run 0, then 1 and 2 in turn until the pass limit is reached.
class Patrol1_Class3 : public Pass_Patrol {
public:
    using Pass_Patrol::Pass_Patrol;
    void Initialize(TACTICAL_STATE *s) override
    {
        Base_Tactical_Class::Initialize(s);
        Start_Passes(s, 1, 3, 0);
    }
    bool Update(TACTICAL_STATE *s, double dt) override
    {
        if (!Base_Tactical_Class::Update(s, dt) || !context)
            return false;
        switch (s->step) {
        case 0:
            Order_Position(s, 0);
            Order_Position(s, 5, context->GetStick());
            s->step = 1;
            return true;
        case 1:
            return Wait_Or_End(s, 2);
        case 2: {
            Vector_3D_Class goal = context->origin;
            // Only a unit already near the origin gets a random offset; one farther out is sent to
            // the origin itself.
            if (Distance_To_Origin(unit, context) < context->friendly_notify_range)
                goal = goal + AILIB_random_vector(PATROL_REACH, -AILIB_PI, AILIB_PI);
            Order_Point(s, ORDER_MOVETO, ORDER_FLAG_POINT, 0, goal);
            Order(s, ORDER_STAND, 0, 0);
            Order(s, ORDER_NOP, 0, PATROL_WAIT);
            // Back to the waiting step, which holds until the move, stand and wait just queued are
            // done.
            s->step = 1;
            ++s->count;
            return true;
        }
        default:
            return false;
        }
    }
};

// Sidesteps to alternating sides of wherever the unit is, returning to the origin when it has
// strayed too far. Starts at step 2 for mode and posture, then alternates between waiting in 0 and
// moving in 1.
class Patrol2_Class3 : public Pass_Patrol {
public:
    using Pass_Patrol::Pass_Patrol;
    void Initialize(TACTICAL_STATE *s) override
    {
        Base_Tactical_Class::Initialize(s);
        Start_Passes(s, 1, 3, 2);
    }
    bool Update(TACTICAL_STATE *s, double dt) override
    {
        if (!Base_Tactical_Class::Update(s, dt) || !context)
            return false;
        switch (s->step) {
        case 2:
            Mode_And_Posture(s);
            s->step = 0;
            return true;
        case 0:
            return Wait_Or_End(s, 1);
        case 1: {
            Vector_3D_Class goal = context->origin;
            unsigned flags = ORDER_FLAG_POINT;
            if (Distance_To_Origin(unit, context) < context->target_notify_range) {
                // The sum of two perpendicular unit rows points diagonally and is about 1.414
                // long, so a sidestep of 32 covers about 45.
                const Vector_3D_Class side = unit->Transform.Row(0) + unit->Transform.Row(2);
                goal = unit->Transform.Position() + (s->value1 * HOVER_SIDESTEP) * side;
                // Set only for the short local move; the way back to the origin goes without it.
                flags |= ORDER_FLAG_QUICK_PATH;
            }
            // Flipped on every pass, including one that heads for the origin, so the next sidestep
            // takes the opposite sign.
            s->value1 = -s->value1;
            Order_Point(s, ORDER_MOVETO, flags, HOVER_MOVE_TIME, goal);
            Order(s, ORDER_NOP, 0, 1.0);
            s->step = 0;
            ++s->count;
            return true;
        }
        default:
            return false;
        }
    }
};

// Turns to a random heading within 37.5 degrees of straight ahead or so, walks that way, then
// stands for 3 to 8 seconds. Each heading is taken from the unit's current rotation, so the route
// wanders until the range test sends it back to the origin.
class Patrol3_Class3 : public Pass_Patrol {
public:
    using Pass_Patrol::Pass_Patrol;
    void Initialize(TACTICAL_STATE *s) override
    {
        Base_Tactical_Class::Initialize(s);
        Start_Passes(s, 1, 3, 2);
    }
    bool Update(TACTICAL_STATE *s, double dt) override
    {
        if (!Base_Tactical_Class::Update(s, dt) || !context)
            return false;
        switch (s->step) {
        case 2:
            Mode_And_Posture(s);
            s->step = 1;
            return true;
        case 1:
            return Wait_Or_End(s, 0);
        case 0: {
            Vector_3D_Class goal = context->origin;
            unsigned flags = ORDER_FLAG_POINT;
            if (Distance_To_Origin(unit, context) < context->target_notify_range) {
                const double a = Random_Angle(75);
                goal = unit->Transform.Position() + -PATROL_REACH * Turned_Back_Row(unit, a);
                // Queued ahead of the move so that the unit faces the goal before it sets off. The
                // return to the origin has no separate turn.
                Order_Point(s, ORDER_TURNTO, 0, TURN_TIME, goal);
                flags |= ORDER_FLAG_QUICK_PATH;
            }
            const float wait = static_cast<float>(3 + 5 * AI_Random());
            Order_Point(s, ORDER_MOVETO, flags, HOVER_MOVE_TIME, goal);
            Order(s, ORDER_STAND, 0, 0);
            ++s->count;
            Order(s, ORDER_NOP, 0, wait);
            s->step = 1;
            return true;
        }
        default:
            return false;
        }
    }
};

// Turns on the spot to 3 to 5 random headings with a pause after each. No move is queued and the
// origin plays no part.
class Patrol_LookAround : public Pass_Patrol {
public:
    using Pass_Patrol::Pass_Patrol;
    void Initialize(TACTICAL_STATE *s) override
    {
        Base_Tactical_Class::Initialize(s);
        Start_Passes(s, 3, 3, 2);
    }
    bool Update(TACTICAL_STATE *s, double dt) override
    {
        if (!Base_Tactical_Class::Update(s, dt) || !context)
            return false;
        switch (s->step) {
        case 2:
            Mode_And_Posture(s);
            s->step = 1;
            return true;
        case 1:
            return Wait_Or_End(s, 0);
        case 0: {
            // Up to 60 degrees to either side, measured from the present rotation, so successive
            // looks add up and can bring the unit right round.
            const double a = Random_Angle(120);
            const double wait = 0.5 + 2 * AI_Random();
            const Vector_3D_Class look = unit->Transform.Position() - LOOK_DISTANCE * Turned_Back_Row(unit, a);
            Order_Point(s, ORDER_TURNTO, 0, TURN_TIME, look);
            Order(s, ORDER_STAND, 0, 0);
            Order(s, ORDER_NOP, 0, wait);
            s->step = 1;
            ++s->count;
            return true;
        }
        default:
            return false;
        }
    }
};

// Stands still for the time it was given: the tactic of last resort.
class Patrol_Nop : public Base_Tactical_Class {
public:
    using Base_Tactical_Class::Base_Tactical_Class;
    void Initialize(TACTICAL_STATE *s) override
    {
        Base_Tactical_Class::Initialize(s);
        // Step 1 queues the orders once; step 0 then only watches the clock.
        s->step = 1;
    }
    bool Update(TACTICAL_STATE *s, double dt) override
    {
        if (!Base_Tactical_Class::Update(s, dt))
            return false;
        // The manager's contexts carry the time the unit was handed over for.
        TACTICAL_CONTEXT *ctx = static_cast<TACTICAL_CONTEXT *>(s);
        // The cast requires that the state passed in really is part of a TACTICAL_CONTEXT. The
        // time is reduced before the orders are queued, so a duration of 5 with a frame of 0.1
        // queues a wait of 4.9 seconds.
        ctx->duration -= static_cast<float>(dt);
        switch (s->step) {
        case 1:
            Order(s, ORDER_STAND, 0, 1.0);
            Order(s, ORDER_NOP, 0, ctx->duration);
            s->step = 0;
            return true;
        case 0:
            // The clock decides the end here, not whether the queued orders have finished.
            return ctx->duration >= 0;
        default:
            return false;
        }
    }
};

// Roams within a radius of the origin by alternating driven arcs with short stands, and turns back
// when it reaches the edge. It counts no passes and goes on until the base Update fails or there
// is no context.
class Patrol_FreeRange1 : public Base_Tactical_Class {
public:
    using Base_Tactical_Class::Base_Tactical_Class;
    bool IsLegal(Entity_Class *u) override { return Base_Tactical_Class::IsLegal(u); }
    void Initialize(TACTICAL_STATE *s) override
    {
        Base_Tactical_Class::Initialize(s);
        if (!s->unit || !s->unit->IsAlive() || s->unit->IsDead()) {
            if (s->unit && s->unit->GetBrain())
                s->unit->GetBrain()->AbortTactic();
        } else if (context) {
            Order_Position(s, 0);
            Order_Position(s, 5, context->GetStick());
        }
        s->step = 0;
    }
    bool Update(TACTICAL_STATE *s, double dt) override
    {
        if (!Base_Tactical_Class::Update(s, dt) || !context)
            return false;
        const double radius = context->free_range_radius;
        // Checked every frame before the steps, so reaching the edge interrupts an arc or a stand
        // at once.
        if (Flat_Distance() >= radius)
            s->step = 2;
        // Runs ahead of the switch so that the chosen arc or stand is acted on in the same frame.
        if (s->step == 0)
            Decide(s);
        switch (s->step) {
        case 1:
            if (s->value1 < 0) {
                s->step = 0;
            } else {
                s->value1 -= static_cast<float>(dt);
                unit->EnterMovementMode();
                // The turn input is fixed for the whole arc and the movement is given again each
                // frame, since this step queues no order to carry it.
                unit->Compute_Movement(s->value2, context->GetStick());
            }
            break;
        case 2:
            // Clears a stand or wait left over from step 3 before the unit is steered home
            // directly.
            unit->PurgeOrders();
            // The return ends well inside the edge to keep the unit from flipping between steps
            // there: with a radius of 100 it turns back at 100 and roams again below 75.
            if (radius * FREE_RANGE_RETURN_SHARE > Flat_Distance())
                s->step = 0;
            else
                unit->QuickMove1(context->origin, context->GetStick(), true);
            break;
        case 3:
            if (!Busy(unit))
                s->step = 0;
            break;
        default:
            break;
        }
        return true;
    }

private:
    double Flat_Distance()
    {
        // Height is ignored, so a slope or a flying altitude does not count towards the radius.
        Vector_3D_Class d = unit->Transform.Position() - context->origin;
        return std::sqrt(d.x * d.x + d.z * d.z);
    }
    // Drive an arc for 2 to 4 s, or stand for 1 to 3 s.
    void Decide(TACTICAL_STATE *s)
    {
        if (AI_Random() < FREE_RANGE_DRIVE_SHARE) {
            s->value1 = static_cast<float>(2 + 2 * AI_Random());
            // Gives a turn between -0.5 and 0.5, either side equally likely for an even draw.
            s->value2 = static_cast<float>(0.5 - AI_Random());
            s->step = 1;
            return;
        }
        s->step = 3;
        Order(s, ORDER_STAND, 0, 0);
        Order(s, ORDER_NOP, 0, 1 + 2 * AI_Random());
    }
};

// Repeats a short move and a wait of 3 to 7 seconds without a pass limit.
class Patrol_Tank : public Base_Tactical_Class {
public:
    using Base_Tactical_Class::Base_Tactical_Class;
    void Initialize(TACTICAL_STATE *s) override
    {
        Base_Tactical_Class::Initialize(s);
        s->step = 0;
    }
    bool Update(TACTICAL_STATE *s, double dt) override
    {
        if (!Base_Tactical_Class::Update(s, dt) || !context)
            return false;
        switch (s->step) {
        case 0: {
            const double wait = 3 + 4 * AI_Random();
            Vector_3D_Class goal = context->origin;
            // Near home the goal is set from the tank's own position, so a move may end outside
            // this range; the next one then heads for the origin. The negative length points it
            // away from the third row, as in the other patrols.
            if (Distance_To_Origin(unit, context) < TANK_HOME_RANGE)
                goal = unit->Transform.Position() +
                       AILIB_random_vector(unit->Transform.Row(2), -PATROL_REACH, TANK_SPREAD);
            Order_Point(s, ORDER_MOVETO, ORDER_FLAG_POINT, TANK_MOVE_TIME, goal);
            Order(s, ORDER_NOP, 0, wait);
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

} // namespace

Base_Tactical_Class *Make_Patrol_Nop(const char *name) { return new Patrol_Nop(name); }
Base_Tactical_Class *Make_Patrol1_Class3(const char *name) { return new Patrol1_Class3(name); }
Base_Tactical_Class *Make_Patrol2_Class3(const char *name) { return new Patrol2_Class3(name); }
Base_Tactical_Class *Make_Patrol3_Class3(const char *name) { return new Patrol3_Class3(name); }
Base_Tactical_Class *Make_Patrol_LookAround(const char *name) { return new Patrol_LookAround(name); }
Base_Tactical_Class *Make_Patrol_FreeRange1(const char *name) { return new Patrol_FreeRange1(name); }
Base_Tactical_Class *Make_Patrol_Tank(const char *name) { return new Patrol_Tank(name); }
