// The squadmates' own patrols: follow keeps a member on its place in the
// squad's formation (the squad computes the place, this only moves the
// member there), defend keeps a unit near its focus unit and strikes back
// at whoever hit it, guard holds a unit on its origin.
#include <algorithm>
#include <cmath>

#include "aisystem/brain/ailib.h"
#include "aisystem/brain/tactics.h"
#include "aisystem/squad/squad.h"
#include "cockpit/instruments.h"
#include "dynamics/rigid_body.h"
#include "gameobjs/entity/entity.h"
#include "terrain/terrain.h"

namespace {

// Follow tests the line this far ahead, counts a place nearer than 4 as reached, and within 16
// holds instead of planning a path when the line is blocked.
constexpr double MATE_LOOK_AHEAD = 32.0;
constexpr double MATE_ARRIVAL = 4.0;
constexpr double MATE_HOLD = 16.0;
constexpr double MATE_IDLE_STATIC = 1.0;
// Cosine of about 45 degrees: a running path is kept while the goal's new bearing is closer than
// this to the old one.
constexpr double MATE_STILL_POINTING = 0.707;
constexpr float MATE_CLEAR_SLOPE = 0.866f;
constexpr double MATE_ORDER_TIME = 5.0;
constexpr double MATE_STAND_TIME = 3.0;
constexpr double MATE_MIN_RADIUS = 32.0;
constexpr double MATE_STRIKE_MEMORY = 6.0;
constexpr double MATE_MOVING = 0.1;
constexpr double MATE_PI = 3.14159265;
constexpr float MATE_NO_RANGE = 1e30f;
// In space: a squadmate whose free flight ends this soon leaves its
// surface; free flight for good; the push off the surface along the up
// axis; the slowing of a stop.
constexpr double MATE_DETACH_FLIGHT = 5.0;
constexpr double MATE_FREE_FLIGHT = 1e30;
constexpr double MATE_DETACH_PUSH = 2.0;
constexpr double MATE_SPACE_BRAKE = 0.9;

// Update chooses the step again on each frame it gets that far, so a step is this frame's choice
// and not a stage that has to finish.
enum { MATE_DIRECT = 0, MATE_PATH = 1, MATE_HOLDING = 2 };

bool mate_in_space()
{
    return Terrain && Terrain->IsSpaceTerrain();
}

// Follow and guard measure with this, so the limits they compare against count all three
// dimensions in space.
double mate_distance(Vector_3D_Class &a, Vector_3D_Class &b)
{
    return mate_in_space() ? AILIB_quick_distance3D(a, b) : AILIB_quick_distance(a, b);
}

// Leader stance codes to the squadmate's movement mode and posture.
struct Mate_Stance {
    // SetPosition packs both into one byte with the mode in the high four bits, so each must stay
    // below 16.
    unsigned char mode, posture;
};
const Mate_Stance MATE_STANCES[4] = {{3, 2}, {5, 0}, {4, 1}, {6, 0}};

// Update refreshes squad and goal, Choose_Step picks the kind of move, and Direct or Path issues
// it. What must last between frames lives in the TACTICAL_STATE: point1 and point2 are the start
// and goal of the last accepted move, flag1 says the place was reached, flag2 that the squad wants
// movement, and value1 is the time stood still.
class Patrol_SquadMateFollow : public Base_Tactical_Class {
public:
    using Base_Tactical_Class::Base_Tactical_Class;

    bool IsLegal(Entity_Class *u) override
    {
        unit = u;
        context = u ? u->GetBrain() : nullptr;
        return Base_Tactical_Class::IsLegal(u) && CheckSquad();
    }
    // Squad and leader are looked up anew on each call, because the tactic object is shared and
    // the two fields may still belong to another unit. It reads context, which must be set first.
    bool CheckSquad()
    {
        squad = context && (context->flags & BRAIN_FLAG_SQUADMATE) ? context->squad : nullptr;
        leader = squad ? squad->GetLeader() : nullptr;
        return leader != nullptr;
    }
    void Initialize(TACTICAL_STATE *s) override
    {
        Base_Tactical_Class::Initialize(s);
        unit = s->unit;
        context = unit ? unit->GetBrain() : nullptr;
        if (!unit || !unit->IsAlive() || !CheckSquad()) {
            if (context)
                context->AbortTactic();
            return;
        }
        s->point1 = unit->Transform.Position();
        // This first goal only gives Path a bearing to compare with; Update reads home afresh on
        // each frame.
        s->point2 = context->home;
        s->flag1 = s->flag2 = false;
        Order_Position(s, 0);
        s->value1 = 0;
    }
    bool Update(TACTICAL_STATE *s, double dt) override;

private:
    void SetPosition();
    int Choose_Step(Vector_3D_Class &p, Vector_3D_Class &goal, double distance);
    bool Direct(TACTICAL_STATE *s, Vector_3D_Class &goal, double distance, float stick, double dt);
    bool Path(TACTICAL_STATE *s, Vector_3D_Class &p, Vector_3D_Class &goal, double distance, float stick);
    vehicle_new_physics_struct *Record() { return unit ? unit->GetVehiclePhysicsModel() : nullptr; }
    bool CheckDetach(vehicle_new_physics_struct *record);
    void FullStop(vehicle_new_physics_struct *record);

    Squad_Class *squad = nullptr;
    Entity_Class *leader = nullptr;
};

// In space a squadmate held by a surface, or about to fall back onto one,
// leaves it before it follows: true for the frame it does.
bool Patrol_SquadMateFollow::CheckDetach(vehicle_new_physics_struct *record)
{
    if (!mate_in_space() || !unit || !context || !record)
        return false;
    // The member is left alone only if both contacts are empty, more than 5 of free flight remains
    // and graph_flag is clear. Without contact, a remaining flight of 3 leads to the detach and
    // one of 8 does not.
    if (!record->contact[0] && !record->contact[1] && record->freeFlightTime > MATE_DETACH_FLIGHT &&
        !context->graph_flag)
        return false;
    Space_ExecuteDetach(unit, context);
    // The old short value would trigger another detach on the next frame. The push below replaces
    // the velocity and is not added to it.
    record->freeFlightTime = MATE_FREE_FLIGHT;
    record->velocity = MATE_DETACH_PUSH * unit->Transform.Row(1);
    return true;
}

void Patrol_SquadMateFollow::FullStop(vehicle_new_physics_struct *record)
{
    unit->Compute_Movement(0, 0);
    // In space zero stick is not enough, so each call also keeps nine tenths of the velocity: 10
    // becomes 9, then 8.1. Coming to rest takes repeated calls.
    if (mate_in_space() && record)
        record->velocity = MATE_SPACE_BRAKE * record->velocity;
}

void Patrol_SquadMateFollow::SetPosition()
{
    // The squadmate's active sensors are on while its leader's are.
    Set_Active_Radar(unit, Active_Radar_On(leader));
    // The code indexes MATE_STANCES directly, and one outside 0 to 3 leaves the posture as it was.
    // Code 1 gives mode 5 and posture 0, packed as 0x50.
    const int code = leader->GetPositionFromAnimation();
    if (code < 0 || code > 3)
        return;
    context->posture = static_cast<unsigned char>(MATE_STANCES[code].mode << 4 | MATE_STANCES[code].posture);
}

int Patrol_SquadMateFollow::Choose_Step(Vector_3D_Class &p, Vector_3D_Class &goal, double distance)
{
    if (!PathFinder)
        return MATE_DIRECT;
    // This near, the whole line to the goal is tested. Blocked at 20 the member takes a path,
    // blocked at 10 it holds.
    if (distance < MATE_LOOK_AHEAD) {
        if (PathFinder->IsClear(unit, p, goal, 0, MATE_CLEAR_SLOPE))
            return MATE_DIRECT;
        return distance > MATE_HOLD ? MATE_PATH : MATE_HOLDING;
    }
    // Farther out only the first 32 units towards the goal are tested. With the goal at 100, an
    // obstacle 60 away does not force a path yet; a later frame meets it.
    Vector_3D_Class way = goal - p;
    way.Fast_Normalize();
    Vector_3D_Class test = p + MATE_LOOK_AHEAD * way;
    return PathFinder->IsClear(unit, p, test, 0, MATE_CLEAR_SLOPE) ? MATE_DIRECT : MATE_PATH;
}

bool Patrol_SquadMateFollow::Update(TACTICAL_STATE *s, double dt)
{
    if (!Base_Tactical_Class::Update(s, dt) || !context || (context->flags & BRAIN_FLAG_COMMANDED))
        return false;
    // The detach takes the whole frame, so that no move order follows and disturbs the push-off.
    if (CheckDetach(Record()))
        return true;
    if (!CheckSquad())
        return false;
    // While the squad requires movement the standing time stays at zero, and Direct moves on even
    // from a reached place.
    s->flag2 = squad->MovementRequired();
    if (s->flag2)
        s->value1 = 0;
    SetPosition();
    Vector_3D_Class goal = context->home;
    Vector_3D_Class p = unit->Transform.Position();
    const double distance = mate_distance(p, goal);
    double stick_x = 1, stick_y = 1;
    unit->GetMaxStick(stick_x, stick_y);
    const float stick = static_cast<float>(stick_y);
    s->step = static_cast<int16_t>(Choose_Step(p, goal, distance));
    switch (s->step) {
    // Direct and Path return false when point1 and point2 must stay as they are; after true they
    // are overwritten below.
    case MATE_DIRECT:
        if (!Direct(s, goal, distance, stick, dt))
            return true;
        break;
    case MATE_PATH:
        if (!Path(s, p, goal, distance, stick))
            return true;
        break;
    default:
        // Orders still running may finish before a blocked member close to its place is stopped.
        if (Busy(unit))
            return true;
        if (vehicle_new_physics_struct *record = mate_in_space() ? Record() : nullptr) {
            // A hold in space stops at once instead of braking by steps, and the long free flight
            // keeps CheckDetach from acting on a stale short value.
            record->velocity = Vector_3D_Class(0, 0, 0);
            record->freeFlightTime = MATE_FREE_FLIGHT;
        }
        FullStop(Record());
        unit->EnterStaticMode();
        return true;
    }
    s->point2 = goal;
    s->point1 = p;
    return true;
}

// False when the squadmate stands on its place (origin and goal stay).
bool Patrol_SquadMateFollow::Direct(TACTICAL_STATE *s, Vector_3D_Class &goal, double distance, float stick,
                                    double dt)
{
    // Orders left over from an earlier path would compete with the direct move.
    if (Busy(unit))
        unit->PurgeOrders();
    if (distance < MATE_ARRIVAL) {
        s->flag1 = true;
        FullStop(Record());
    }
    // flag1 latches: once nearer than 4, the member stands in this step even if the distance grows
    // to 6, until the squad requires movement.
    if (!s->flag1 || s->flag2) {
        if (mate_in_space()) {
            if (vehicle_new_physics_struct *record = Record())
                record->freeFlightTime = MATE_FREE_FLIGHT;
            unit->QuickMove2(goal, stick, !unit->Offscreen());
        } else {
            unit->QuickMove1(goal, stick, !unit->Offscreen());
        }
        s->flag1 = false;
        return true;
    }
    s->value1 += static_cast<float>(dt);
    FullStop(Record());
    // With a dt of 0.05 this is passed after about twenty standing frames.
    if (s->value1 > MATE_IDLE_STATIC)
        unit->EnterStaticMode();
    return false;
}

// False when the path being followed still points the right way.
bool Patrol_SquadMateFollow::Path(TACTICAL_STATE *s, Vector_3D_Class &p, Vector_3D_Class &goal, double distance,
                                  float stick)
{
    if (Busy(unit)) {
        // Both bearings are taken from the start of the last accepted move. From (0,0), an old
        // goal (100,0) and a new one (100,50) give a cosine of 0.89 and the path stays; (0,100)
        // gives 0 and it is purged. Returning false keeps the points, so small shifts of the goal
        // add up against the first bearing.
        Vector_3D_Class before = s->point2 - s->point1, now = goal - s->point1;
        const double lengths = std::sqrt(before.Dot_Product(before) * now.Dot_Product(now));
        // The length is zero when a goal equals the start; the test then avoids the division and
        // the path is planned again.
        if (lengths > 0 && before.Dot_Product(now) / lengths > MATE_STILL_POINTING)
            return false;
        unit->PurgeOrders();
    }
    // In space the planned move flies: no surface holds the squadmate.
    if (vehicle_new_physics_struct *record = mate_in_space() ? Record() : nullptr)
        record->freeFlightTime = MATE_FREE_FLIGHT;
    Vector_3D_Class spot = goal;
    // Only a member out of sight and more than 32 away may jump, so the player does not see it
    // happen.
    if (distance > MATE_LOOK_AHEAD && unit->Offscreen() && squad->FindBestLeaderPosition(unit, spot)) {
        unit->Teleport(spot);
        return true;
    }
    (void)p;
    LONG_VECTOR_3D where;
    where.x = goal.x;
    where.y = goal.y;
    where.z = goal.z;
    squad->MoveUnit(unit, ORDER_FLAG_POINT | ORDER_FLAG_URGENT_PATH, stick, &where);
    return true;
}

// Step 0 decides, 2 orders a stroll around the focus, 3 is a catch-up under way and 4 waits for
// the stroll to end. Steps 3 and 4 lead back to 0. value1 keeps the radius chosen in Initialize.
class Patrol_SquadMateDefend : public Base_Tactical_Class {
public:
    using Base_Tactical_Class::Base_Tactical_Class;
    bool IsLegal(Entity_Class *u) override
    {
        CBrainContext *c = u ? u->GetBrain() : nullptr;
        return Base_Tactical_Class::IsLegal(u) && c && c->focus_unit && c->focus_unit->IsAlive();
    }
    void Initialize(TACTICAL_STATE *s) override
    {
        Base_Tactical_Class::Initialize(s);
        unit = s->unit;
        context = unit ? unit->GetBrain() : nullptr;
        Entity_Class *focus = context ? context->focus_unit : nullptr;
        if (!unit || !unit->IsAlive() || !focus || !focus->IsAlive()) {
            if (context)
                context->AbortTactic();
            return;
        }
        Order_Position(s, 0);
        Order_Position(s, 5, context->GetStick());
        s->step = 0;
        // Radii of 10 and 8 give 28, raised to the minimum of 32; 15 and 10 give 40.
        s->value1 = static_cast<float>(
            std::max(MATE_MIN_RADIUS, 2 * unit->Get_bSphere().radius + focus->Get_bSphere().radius));
    }
    bool Update(TACTICAL_STATE *s, double dt) override
    {
        if (!Base_Tactical_Class::Update(s, dt) || !context || (context->flags & BRAIN_FLAG_COMMANDED))
            return false;
        Entity_Class *focus = context->focus_unit;
        if (!focus || !focus->IsAlive())
            return false;
        // This comes before the step is looked at, so the unit strikes back while moving or
        // waiting too.
        Retaliate(focus);
        Vector_3D_Class q = focus->Transform.Position(), p = unit->Transform.Position();
        const double r = s->value1, e = AILIB_quick_distance(q, p);
        switch (s->step) {
        case 0:
            // With a radius of 32 the unit catches up beyond 42, or when the focus moves. Catch_Up
            // then declines below 19.2, so a unit close to a moving focus gets no new order and
            // step 0 decides again.
            if (e > r + 10 || focus->GetGroundSpeed() > MATE_MOVING)
                Catch_Up(s, q, r, e);
            else
                s->step = 2;
            return true;
        case 2: {
            const Vector_3D_Class spot = q + AILIB_random_vector(r, -MATE_PI, MATE_PI);
            Order_Point(s, ORDER_MOVETO, ORDER_FLAG_POINT, MATE_ORDER_TIME, spot);
            Order(s, ORDER_STAND, 0, MATE_STAND_TIME);
            Order(s, ORDER_NOP, 0, MATE_STAND_TIME);
            s->step = 4;
            return true;
        }
        case 3:
            // A catch-up is cut short inside 0.4 of the radius, 12.8 for 32. Otherwise it ends as
            // step 4 does, once the unit is no longer busy.
            if (r * 0.4 > e) {
                s->step = 0;
                unit->PurgeOrders();
                return true;
            }
            [[fallthrough]];
        case 4:
            if (!Busy(unit))
                s->step = 0;
            return true;
        default:
            return true;
        }
    }

private:
    void Retaliate(Entity_Class *focus)
    {
        // A focus without a brain has no striker to report, and an old strike no longer counts.
        CBrainContext *fc = focus->GetBrain();
        Entity_Class *striker = fc ? fc->last_striker : nullptr;
        if (striker && striker->IsAlive() && fc->time_since_struck < MATE_STRIKE_MEMORY)
            unit->ForceEngagement(striker);
    }
    void Catch_Up(TACTICAL_STATE *s, Vector_3D_Class &q, double r, double e)
    {
        if (r * 0.6 > e) {
            s->step = 0;
            return;
        }
        // The origin moves along with the focus; it is the same context field that guard steers
        // to.
        context->origin = q;
        Order_Point(s, ORDER_MOVETO, ORDER_FLAG_POINT, MATE_ORDER_TIME, q);
        s->step = 3;
    }
};

// Step 0 compares, 1 orders a move to the origin, 2 orders a stand, and 3 waits until the unit is
// idle. value1 holds the nearest distance measured, so another move follows only if the last one
// gained ground: measured at 50, 20 and 20, the unit moves twice and then stands. A blocked unit
// thus stops trying.
class Patrol_SquadMateGuard : public Base_Tactical_Class {
public:
    using Base_Tactical_Class::Base_Tactical_Class;
    void Initialize(TACTICAL_STATE *s) override
    {
        Base_Tactical_Class::Initialize(s);
        unit = s->unit;
        context = unit ? unit->GetBrain() : nullptr;
        if (!unit || !unit->IsAlive()) {
            if (context)
                context->AbortTactic();
            return;
        }
        Order_Position(s, 0);
        Order_Position(s, 5, context ? context->GetStick() : 0);
        s->step = 0;
        // Larger than a real distance, so the first comparison leads to a move.
        s->value1 = MATE_NO_RANGE;
    }
    bool Update(TACTICAL_STATE *s, double dt) override
    {
        if (!Base_Tactical_Class::Update(s, dt) || !context)
            return false;
        switch (s->step) {
        case 0: {
            Vector_3D_Class p = unit->Transform.Position();
            const double d = mate_distance(p, context->origin);
            if (s->value1 > d) {
                s->value1 = static_cast<float>(d);
                s->step = 1;
            } else {
                s->step = 2;
            }
            return true;
        }
        case 1:
            Order_Point(s, ORDER_MOVETO, ORDER_FLAG_POINT, MATE_ORDER_TIME, context->origin);
            s->step = 3;
            return true;
        case 2:
            Order(s, ORDER_STAND, 0, MATE_ORDER_TIME);
            s->step = 3;
            return true;
        case 3:
            if (!Busy(unit))
                s->step = 0;
            return true;
        default:
            return true;
        }
    }
};

}   // namespace

// The classes are local to this source, so these functions are how other code creates them. Each
// call allocates a new object that the caller receives.
Base_Tactical_Class *Make_Patrol_SquadMateFollow(const char *name) { return new Patrol_SquadMateFollow(name); }
Base_Tactical_Class *Make_Patrol_SquadMateDefend(const char *name) { return new Patrol_SquadMateDefend(name); }
Base_Tactical_Class *Make_Patrol_SquadMateGuard(const char *name) { return new Patrol_SquadMateGuard(name); }
