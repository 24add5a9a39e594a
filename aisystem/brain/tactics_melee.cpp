// Close combat and aircraft attack runs: tactics that steer their unit
// frame by frame through its own drive inputs rather than (or besides)
// queuing orders. A melee gear turns towards its target no faster than its
// AI steering allows, walks on while the straight line ahead is clear,
// closes at a walk once the two bounding spheres touch and stands and
// strikes within its weapon's range; an aircraft turns at full rate to the
// side of its target and fires while it lies ahead.
#include <algorithm>
#include <cmath>

#include "aisystem/brain/ailib.h"
#include "aisystem/brain/tactics_words.h"
#include "aisystem/squad/pathfinding.h"
#include "util/processor.h"

namespace tactics_melee {

namespace {

constexpr double MOVE_TIME = 3.0, TURN_TIME = 3.0;
constexpr double MELEE_NEAR = 16.0;         // within this a gear closes to melee
constexpr double STATIC_AFTER = 1.5;         // seconds without drive before the static mode
constexpr double CLEAR_SLOPE = 0.866;
constexpr double WALK_BACK = 8.0;            // farther than this from the last known position: walk there
constexpr float DUEL_TIME = 15.0f;
constexpr double DUEL_TURN_BEARING = 0.706, DUEL_STRIKE_BEARING = 0.707;
constexpr float DUEL_CREEP = 0.6f;
constexpr double STILL = 1e-5;
constexpr double MELEE_CLOSING = 0.3;        // drive within reach: under a walk's share of the top speed
constexpr double AIR_ALTITUDE = 32.0;
constexpr float AIR_COMBAT_TIME = 25.0f;
constexpr double AIR_AHEAD = 1.5707963705062866;   // a quarter turn in single precision
constexpr float AIR_FULL = 1.0f, AIR_SLOW = 0.4f, AIR_SEARCH = 0.8f;

// The hand-to-hand test both melee tactics share: a hand weapon, and no
// target, a close one or nothing to shoot it with.
bool Melee_Legal(Entity_Class *u)
{
    if (!u || !Global_AI_Manager || Global_AI_Manager->PickHand2Hand(u) < 0)
        return false;
    CBrainContext *c = u->GetBrain();
    return !c || !c->weapons_target || c->target_distance < MELEE_NEAR || Global_AI_Manager->PickWeapon(u) < 0;
}

class Combat_HandToHand : public Tactic_Words {
public:
    using Tactic_Words::Tactic_Words;
    bool IsLegal(Entity_Class *u) override { return Base_Tactical_Class::IsLegal(u) && Melee_Legal(u); }
    void Initialize(TACTICAL_STATE *s) override
    {
        Base_Tactical_Class::Initialize(s);
        Order_Position(s, 0);
        // One member for every unit running the tactic: the last one set wins.
        if (unit)
            steering = unit->GetAISteering();
        s->value2 = 0;
        s->step = 0;
        s->value3 = unit ? unit->Get_bSphere().radius : 0.0f;
        s->flag1 = false;
    }
    bool Update(TACTICAL_STATE *s, double dt) override
    {
        if (!Running(s, dt))
            return false;
        if (context->escape_time > 0)
            return true;   // the side brain steers the unit out of a collision
        // Whether this unit has just killed, its target as a rule (a kill
        // is told for a frame only); a new target clears it.
        if (Target())
            s->flag1 = false;
        else if (context->enemy_killed || context->enemy_killed_previous)
            s->flag1 = true;
        switch (s->step) {
        case 0:
            ChangeWeapon(s);
            s->step = Ready_To_Fire() ? 1 : 2;
            break;
        case 1:
            if (!QuickMove(s, dt))
                s->step = 2;
            break;
        case 2: {
            // The walk back looks for a target lost from sight. One this
            // unit has killed is not looked for: what lies at its last known
            // place is its wreck, which stops no one, and the gear walked
            // into it.
            Vector_3D_Class here = Position(), known = Last_Known();
            if (!s->flag1 && AILIB_quick_distance(here, known) > WALK_BACK)
                Order_Point(s, ORDER_MOVETO, ORDER_FLAG_POINT, MOVE_TIME, known);
            else
                Order(s, ORDER_NOP, 0, MOVE_TIME);
            s->step = 3;
            break;
        }
        case 3:
            if (Ready_To_Fire())
                unit->PurgeOrders();
            Step_When_Idle(s, 0);
            break;
        default:
            break;
        }
        return true;
    }
    // One frame of melee steering; false without a target.
    bool QuickMove(TACTICAL_STATE *s, double dt)
    {
        Matrix_3D_Class u = unit->Transform;
        Entity_Class *t = Target();
        if (!t) {
            // Nothing left to close on (the target was killed or lost). The
            // drive and trigger given last frame would otherwise hold
            // through the wait that follows: the gear walked on over the
            // place where its target fell, swinging at the air.
            unit->StopWeapon();
            unit->Compute_Movement(0, 0);
            return false;
        }
        const float reach = t->Get_bSphere().radius + s->value3;
        Vector_3D_Class target = t->Transform.Position(), here = u.Position();
        Vector_3D_Class dir = target - here;
        double drive = Stick();
        const double limit = dt * steering;
        Vector_3D_Class local = dir;
        float heading = 0, pitch = 0;
        AILIB_get_angles(u, local, heading, pitch, false);
        double yaw = AILIB_opposite_angle(heading);
        if (std::fabs(yaw) > limit)
            yaw = fsign(yaw) * limit;
        const double d = AILIB_quick_distance(here, target);
        Vector_3D_Class ahead = dir;
        ahead.Normalize();
        Vector_3D_Class probe = here + unit->GetGroundSpeed() * ahead;
        if (!PathFinder || !PathFinder->IsClear(unit, here, probe, 0, static_cast<float>(CLEAR_SLOPE)))
            drive = 0;
        // Within reach, and within its weapon's range (which the catalogue
        // sets about where two bodies touch), the gear stands and strikes.
        // Driven on, a striding gear pushed its target before it: a target
        // on the move parries and a running striker strikes worst, so its
        // blows went wide. Within reach but short of its weapon's range it
        // closes at a walk: a gear that breaks into a run finishes the
        // stride it runs in, and one whose target fell to a swing meanwhile
        // ran on some 3.5 m into the wreck.
        if (d <= reach && In_Range())
            drive = 0;
        else if (d <= reach)
            drive = std::clamp(drive, -MELEE_CLOSING, MELEE_CLOSING);
        if (std::fabs(drive) < STILL) {
            s->value2 += static_cast<float>(dt);
            if (s->value2 > STATIC_AFTER)
                unit->EnterStaticMode();
        } else {
            s->value2 = 0;
            unit->EnterMovementMode();
            unit->UnLockPosition();
        }
        if (d <= reach)
            unit->FireWeapon();
        else
            unit->StopWeapon();
        unit->Compute_Movement(0, static_cast<float>(drive));
        unit->ExecutePointTurn(yaw);
        return true;
    }
    void ChangeWeapon(TACTICAL_STATE *) { unit->BestHandWeapon(); }

private:
    float steering = 0;
};

// A 15-second melee of turning, closing and striking.
class Combat5_Class3 : public Tactic_Words {
public:
    using Tactic_Words::Tactic_Words;
    bool IsLegal(Entity_Class *u) override { return Base_Tactical_Class::IsLegal(u) && Melee_Legal(u); }
    void Initialize(TACTICAL_STATE *s) override
    {
        Base_Tactical_Class::Initialize(s);
        s->step = 0;
        Free_Fire(true);
        s->value1 = DUEL_TIME;
        if (!unit)
            return;
        s->value2 = 2 * unit->Get_bSphere().radius;
        unit->BestHandWeapon();
    }
    bool Update(TACTICAL_STATE *s, double dt) override
    {
        if (!Running(s, dt))
            return false;
        if (!Target_Alive())
            return true;
        if (s->value1 < 0)
            return false;
        s->value1 -= static_cast<float>(dt);
        // Both bearing tests are signed: a large negative bearing counts as ahead.
        const double bearing = context->target_bearing;
        switch (s->step) {
        case 0:
            unit->Compute_Movement(0, 0);
            if (bearing > DUEL_TURN_BEARING) {
                Order_Point(s, ORDER_TURNTO, 0, TURN_TIME, Target_Position());
                s->step = 2;
            } else if (Distance() > MELEE_NEAR) {
                Order_Point(s, ORDER_MOVETO, ORDER_FLAG_POINT, MOVE_TIME, Last_Known());
                s->step = 2;
            } else {
                s->step = 1;
            }
            return true;
        case 1:
            if (Distance() > MELEE_NEAR) {
                s->step = 0;
                return true;
            }
            if (Distance() <= s->value2 && bearing < DUEL_STRIKE_BEARING) {
                unit->EnterStaticMode();
                unit->FireWeapon();
            } else {
                unit->UnLockPosition();
                unit->EnterMovementMode();
                unit->Compute_Movement(0, DUEL_CREEP);
                unit->StopWeapon();
            }
            unit->ExecutePointTurn(bearing);
            return true;
        case 2:
            if (s->value2 > Distance()) {
                unit->PurgeOrders();
                s->step = 0;
            } else {
                Step_When_Idle(s, 0);
            }
            return true;
        default:
            return false;
        }
    }
};

// Attack runs of an aircraft over terrain, flown by direct input.
class Terrestrial_Aircraft_Combat1 : public Tactic_Words {
public:
    using Tactic_Words::Tactic_Words;
    void Initialize(TACTICAL_STATE *s) override
    {
        Base_Tactical_Class::Initialize(s);
        s->step = 0;
        if (context) {
            // A new burst at the firing solution's next check.
            context->fire_wait = 1;
            context->fire_wait_timer = 0;
        }
        if (unit)
            unit->SetDesiredAltitude(AIR_ALTITUDE);
    }
    bool Update(TACTICAL_STATE *s, double dt) override
    {
        // No input unless a step gives one this frame.
        if (s->unit)
            s->unit->Compute_Movement(0, 0);
        if (!Running(s, dt))
            return false;
        if (!Target())
            return true;
        if (!Target()->IsAlive())
            return false;
        switch (s->step) {
        case 0:
            if (!Line_Of_Fire()) {
                context->combat_time = AIR_COMBAT_TIME;
                s->step = 1;
                return true;
            }
            Attack_Run();
            break;
        case 1:
            if (Line_Of_Fire())
                s->step = 0;
            else
                Head_For_Last_Known();
            break;
        default:
            break;
        }
        return true;
    }

private:
    // Full turn to the target's side; full drive and fire while it lies
    // ahead (signed bearing), slow otherwise.
    void Attack_Run()
    {
        const double bearing = context->target_bearing;
        float drive = AIR_SLOW;
        if (bearing < AIR_AHEAD) {
            drive = AIR_FULL;
            unit->FireWeapon();
        } else {
            unit->StopWeapon();
        }
        unit->Compute_Movement(static_cast<float>(fsign(bearing)), drive);
    }
    void Head_For_Last_Known()
    {
        Vector_3D_Class dir = Last_Known() - Position();
        if (dir.Dot_Product(dir) > 0)
            dir.Normalize();
        Vector_3D_Class back = unit->Transform.Row(2);
        unit->Compute_Movement(static_cast<float>(fsign(AILIB_facing_angle(dir, back))), AIR_SEARCH);
    }
};

} // namespace

} // namespace tactics_melee

Base_Tactical_Class *Make_Combat_HandToHand(const char *name)
{
    return new tactics_melee::Combat_HandToHand(name);
}

Base_Tactical_Class *Make_Combat5_Class3(const char *name)
{
    return new tactics_melee::Combat5_Class3(name);
}

Base_Tactical_Class *Make_Terrestrial_Aircraft_Combat1(const char *name)
{
    return new tactics_melee::Terrestrial_Aircraft_Combat1(name);
}
