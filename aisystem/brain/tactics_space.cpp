// Space tactics. Walking units cling to the surfaces of large objects and
// walk their walkable graphs node to node; they leave the surface (detach)
// by chance after an interval of walking, or when they have drifted off it
// for over 2 s, and are pulled back while they are loose for less. Free
// units fly: flank attacks around a target, one pursuit, free patrols
// about their origin, a drone's out-and-back runs, turn-and-shoot duels.
// Contact, contact time, free-flight time and velocity are the vehicle's
// physics record, reached through GetVehiclePhysicsModel only.
#include <cmath>
#include <cstring>

#include "aisystem/brain/ailib.h"
#include "aisystem/brain/tactics_words.h"
#include "aisystem/squad/pathfinding.h"
#include "dynamics/rigid_body.h"
#include "gameobjs/world/world.h"
#include "models/walkable.h"

namespace tactics_space {

namespace {

// Runs units in space as small state machines: IsLegal says whether a tactic fits the unit now,
// Initialize resets its steps, and Update queues orders or sets velocity on each tick until it
// returns false. Progress is kept in TACTICAL_STATE, while the fields declared in these classes
// hold just tuning values. The context's graph_flag decides between the two families: the walk
// needs it set, while the common flight opening and a detach clear it. The Make_ functions at the
// end look up tuning by registered name and build the tactic objects.
constexpr double NEVER = 1e30;                 // an interval or float time that never runs out
constexpr double LOST_CONTACT = 2.0;           // seconds adrift before the unit lets go
constexpr double NODE_NEAR = 2.0;              // a node this close counts as reached
constexpr double PULL_BACK = -0.5;             // loose: drift back towards the surface
constexpr double NODE_MOVE_TIME = 4.0, NODE_WAIT_TIME = 5.0;
constexpr unsigned WALK_FLAGS = ORDER_FLAG_FIRE_ENGAGED | ORDER_FLAG_AUTO_REVERSE;
constexpr double HOME_LEASH = 256.0;           // a flanker this far from its origin goes home
constexpr double FLANK_NEAR = 32.0, FLANK_SPREAD = 64.0;
constexpr double MOVE_TIME = 4.0, TRACK_LEAST = 3.0, TRACK_SPREAD = 3.0;
constexpr double PATROL_LEASH = 64.0;
constexpr float PATROL_LOW = 32.0f, PATROL_SPAN = 128.0f;
constexpr double PATROL_WAIT_LEAST = 2.0, PATROL_WAIT_SPREAD = 3.0;
constexpr double PUSH_OFF = 3.0;
constexpr double DRONE_REACH = 16.0, DRONE_NEAR = 4.0;
constexpr double DRONE_LEAST = 1.0, DRONE_SPREAD = 3.0;
constexpr float DRONE_SPEED = 0.7f;
constexpr double DUEL_FACING = 0.5, DUEL_TIME = 5.0;
// Serves twice in the shuttle: as the seconds of a leg and as the size of its velocity.
constexpr float SHUTTLE_TIME = 2.0f;
constexpr double SHUTTLE_TURN = 1.570796325;
constexpr double LANDING_OFFSET = 8.0;

vehicle_new_physics_struct *Record(Entity_Class *u) { return u ? u->GetVehiclePhysicsModel() : nullptr; }

bool In_Contact(const vehicle_new_physics_struct *r) { return r && (r->contact[0] || r->contact[1]); }

// The frame m moved to p.
Matrix_3D_Class Moved(Matrix_3D_Class m, const Vector_3D_Class &p)
{
    // m is a copy, so the caller's frame stays as it was; the axes are kept and just the position
    // changes.
    m.p[0] = p.x;
    m.p[1] = p.y;
    m.p[2] = p.z;
    return m;
}

// Leaving the surface: the mark cleared, free flight for good and a push
// of one unit a second along the unit's up axis.
void ExecuteDetach(Entity_Class *u, CBrainContext *c, vehicle_new_physics_struct *r)
{
    // With the mark gone Space_WalkGraph::IsLegal refuses the unit, and Space_Flight::IsLegal
    // accepts it even while it still touches the surface, so flight can take over at once. The
    // callers must have tested u, c and r, which are used here without a test.
    c->graph_flag = 0;
    r->freeFlightTime = NEVER;
    r->velocity = u->Transform.Row(1);
}

// Steps: 0 finds a graph and node, 1 orders a move, 2 waits for the orders to finish and goes back
// to 1, 3 recovers lost contact and goes back to 0. The three ways off the surface (chance, too
// long adrift, no anchor found) all go through ExecuteDetach.
class Space_WalkGraph : public Tactic_Words {
public:
    Space_WalkGraph(const char *name, float interval_, float stay_)
        : Tactic_Words(name), interval(interval_), stay(stay_)
    {
    }
    bool IsLegal(Entity_Class *u) override
    {
        if (!Base_Tactical_Class::IsLegal(u) || !u->GetBrain()->graph_flag)
            return false;
        const vehicle_new_physics_struct *r = Record(u);
        // A unit that has just come loose still qualifies, for the same 2 s that Update allows
        // before it gives up the surface.
        return r && (r->contact[1] || r->contactTime <= LOST_CONTACT);
    }
    void Initialize(TACTICAL_STATE *s) override
    {
        Base_Tactical_Class::Initialize(s);
        s->step = 0;
        s->count = context ? context->engagement_mode : 0;
    }
    bool Update(TACTICAL_STATE *s, double dt) override
    {
        if (!Base_Tactical_Class::Update(s, dt))
            return false;
        vehicle_new_physics_struct *r = Record(unit);
        // Must come before the contact test: CheckDetach also answers true for a null unit,
        // context or record, so the code below can use all three freely. That is also why the
        // pointers are tested again before the detach.
        if (CheckDetach(s, unit, context, r, dt)) {
            if (unit && context && r)
                ExecuteDetach(unit, context, r);
            return false;
        }
        if (!In_Contact(r)) {
            if (r->contactTime > LOST_CONTACT) {
                ExecuteDetach(unit, context, r);
                return false;
            }
            // Overrides whatever step was running, on each loose tick. The interrupted move is not
            // resumed; once contact is back, step 3 restarts at step 0.
            s->step = 3;
        }
        switch (s->step) {
        case 0:
            return Anchor(s, r);
        case 1:
            return Next_Node(s);
        case 2:
            Step_When_Idle(s, 1);
            return true;
        case 3:
            if (!In_Contact(r)) {
                r->velocity = PULL_BACK * unit->Transform.Row(1);
            } else {
                // Cancels the pull-back velocity, which would otherwise keep pressing the unit
                // into the surface after it has landed.
                r->velocity = Vector_3D_Class(0, 0, 0);
                s->step = 0;
            }
            return true;
        default:
            return true;
        }
    }
    // Whether the unit should leave the surface now: always without its
    // unit, context or record; otherwise by chance once its interval of
    // walking has run.
    bool CheckDetach(TACTICAL_STATE *s, Entity_Class *u, CBrainContext *c, vehicle_new_physics_struct *r, double dt)
    {
        if (!s || !u || !c || !r)
            return true;
        // The clock runs on every Update that gets this far, loose ticks included, not just while
        // a move is under way.
        s->value1 += static_cast<float>(dt);
        if (s->value1 <= interval)
            return false;
        // With interval 4 and stay 0.3, a draw of 0.5 after 4 s detaches; a draw of 0.2 restarts
        // the clock, so the next chance comes after 4 more seconds.
        if (AI_Random() > stay)
            return true;
        s->value1 = 0;
        return false;
    }
    // Presets the clock that CheckDetach compares with the interval: a value above the interval
    // brings the draw on at the next check, a negative one puts it off.
    static void SetDetach(TACTICAL_STATE *s, double t) { s->value1 = static_cast<float>(t); }
    // A random neighbour of the current node; the current node again when
    // that one is missing or blocked; null without a graph, node or links.
    static walkable_graph_node_struct *SelectNewNode(CBrainContext *c)
    {
        walkable_graph_struct *graph = c->walk_graph;
        walkable_graph_node_struct *node = c->last_node;
        if (!graph || !node || !node->Links || node->Link_Count == 0)
            return nullptr;
        // With 4 links a draw of 0.6 gives 2.4, cut to link 2. A draw of exactly 1 would give 4,
        // one past the end, so the test below turns it into 0.
        unsigned pick = static_cast<unsigned>(AI_Random() * node->Link_Count);
        if (pick >= node->Link_Count)
            pick = 0;
        const unsigned link = node->Links[pick];
        // Links hold indices into the graph's Nodes, so each is checked against Node_Count before
        // use; a nonzero Flag marks the node as blocked. Falling back to the current node keeps
        // the tactic alive for another draw later.
        if (!graph->Nodes || link >= static_cast<unsigned>(graph->Node_Count) || graph->Nodes[link].Flag)
            return node;
        return &graph->Nodes[link];
    }

private:
    bool Anchor(TACTICAL_STATE *s, vehicle_new_physics_struct *r)
    {
        if (!r->contact[0] && r->contact[1])
            return true;   // touching, not yet standing: wait
        // A graph and node kept from an earlier walk are reused, so the search below runs just
        // when one of them is missing.
        if (context->walk_graph && context->last_node) {
            s->step = 1;
            return true;
        }
        Vector_3D_Class here = Position();
        // FindBestAnchor writes the node and graph straight into the context, where they outlast
        // this tactic's run.
        if (PathFinder && PathFinder->FindBestAnchor(here, &context->last_node, &context->walk_graph))
            return false;   // the next tactic starts on the known node
        // With no walkable node to hold to, the unit cannot walk here and is sent into free
        // flight.
        ExecuteDetach(unit, context, r);
        return false;
    }
    bool Next_Node(TACTICAL_STATE *s)
    {
        walkable_graph_node_struct *node = context->last_node;
        // Set before the target is known; it does no harm when none is found, because returning
        // false ends the tactic.
        s->step = 2;
        walkable_graph_node_struct *target = nullptr;
        // Links lead from the current node, so a unit more than 2 units away from it goes there
        // first instead of cutting across from wherever it stands. A null node falls through to
        // SelectNewNode, which returns null for it, and the tactic ends.
        if (node && AILIB_oriented_distance(unit->Transform, node->Position) > NODE_NEAR)
            target = node;   // walk to the current node first
        else
            target = SelectNewNode(context);
        if (!target)
            return false;
        // Nothing in this class moves last_node on after the order; it is just read here and
        // filled in by the anchor search.
        Order_Pointer(s, ORDER_MOVETONODE, WALK_FLAGS, NODE_MOVE_TIME, target);
        Order_Pointer(s, ORDER_NOP, WALK_FLAGS, NODE_WAIT_TIME, target);
        return true;
    }

    float interval;   // seconds of walking before a chance detach is tried
    float stay;       // a draw above it detaches
};

// The flight tactics' common test and opening.
class Space_Flight : public Tactic_Words {
public:
    using Tactic_Words::Tactic_Words;
    // A unit standing attached to a surface is left to the walk.
    bool IsLegal(Entity_Class *u) override
    {
        if (!Base_Tactical_Class::IsLegal(u))
            return false;
        const vehicle_new_physics_struct *r = Record(u);
        // Both the mark and contact are needed to refuse: a flyer that merely bumps into a
        // surface, without the mark, may still fly.
        return r && !(u->GetBrain()->graph_flag && In_Contact(r));
    }
    void Initialize(TACTICAL_STATE *s) override
    {
        Base_Tactical_Class::Initialize(s);
        if (context)
            context->graph_flag = 0;
        Open(s);
    }

protected:
    // Kept apart from Initialize so that the drone can use the same opening without clearing
    // graph_flag. point1 becomes the origin, the fixed end of the drone's runs.
    void Open(TACTICAL_STATE *s)
    {
        s->step = 0;
        s->flag1 = false;
        if (context)
            s->point1 = context->origin;
    }
    // Callers repeat this on every tick, so a shorter time set elsewhere in the meantime does not
    // last.
    void Float_Free()
    {
        if (vehicle_new_physics_struct *r = Record(unit))
            r->freeFlightTime = NEVER;
    }
    void Set_Velocity(const Vector_3D_Class &v)
    {
        if (vehicle_new_physics_struct *r = Record(unit))
            r->velocity = v;
    }
};

// Alternates between queueing a move with a spell of tracking (step 0) and waiting for both to
// finish (step 1). The goal is worked out once per round, so a target that moves meanwhile is met
// with a new point in the next round.
class Space_Flank : public Space_Flight {
public:
    Space_Flank(const char *name, double a_, double b_, double c_) : Space_Flight(name), a(a_), b(b_), c(c_) {}
    bool Update(TACTICAL_STATE *s, double dt) override
    {
        if (!Running(s, dt))
            return false;
        // Cleared on each tick and not just at the start, so a mark set during the flight cannot
        // hand the unit back to the walk.
        context->graph_flag = 0;
        Float_Free();
        if (s->step == 0) {
            unit->BestShootingWeapon();
            Order_Frame(s, ORDER_SPACE_MOVETO, ORDER_FLAG_FRAME | ORDER_FLAG_FIRE_ENGAGED, MOVE_TIME,
                        NextPoint(unit, context));
            // Queued behind the move, so the unit first reaches its point and then tracks for 3 to
            // 6 s; a draw of 0.5 gives 4.5 s. Without a target the round is the move alone.
            if (Target())
                Order_Target(s, ORDER_SPACE_TRACK, ORDER_FLAG_UNIT | ORDER_FLAG_FIRE_ENGAGED,
                             TRACK_LEAST + TRACK_SPREAD * AI_Random());
            s->step = 1;
        } else if (s->step == 1) {
            Step_When_Idle(s, 0);
        }
        return true;
    }
    Matrix_3D_Class NextPoint(Entity_Class *u, CBrainContext *cx)
    {
        Matrix_3D_Class here = u->Transform;
        if (!Record(u))
            return here;
        Vector_3D_Class p = here.Position();
        // The leash comes before any target, so a lone flanker breaks off even with an enemy in
        // range. Squadmates are exempt and may go farther out.
        if (!(cx->flags & BRAIN_FLAG_SQUADMATE) && AILIB_true_distance(p, cx->origin) > HOME_LEASH)
            return Moved(here, cx->origin);
        Entity_Class *t = cx->weapons_target;
        if (t && (cx->target_bits & CONTACT_VISIBLE) && cx->target_in_weapon_range) {
            // A draw of 0.5 gives r = 32 + 64 * 0.5 = 64. With the FlankRight2 shares (0.8, 0.4,
            // -0.4) the point lies 51.2 along the target's Row(1), 25.6 along Row(0) and -25.6
            // along Row(2). The axes are the target's own, so the flank turns with it.
            const double r = FLANK_NEAR + FLANK_SPREAD * AI_Random();
            const Matrix_3D_Class &m = t->Transform;
            Vector_3D_Class centre = m.Position();
            Vector_3D_Class point = centre + (r * b) * m.Row(0) + (r * a) * m.Row(1) + (r * c) * m.Row(2);
            return AILIB_matrix_to_target(point, centre);
        }
        // A target out of sight or out of weapon range is not flanked; the unit heads for the
        // context's target point and keeps its present facing.
        return Moved(here, cx->target_point);
    }

private:
    double a, b, c;   // shares of the flank distance along the target's up, side and back axes
};

// A single move to the target point followed by a wait as long as the pursuit time left; unlike
// the flank and the patrol it does not loop.
class Space_Pursue : public Space_Flight {
public:
    using Space_Flight::Space_Flight;
    bool Update(TACTICAL_STATE *s, double dt) override
    {
        if (!Running(s, dt))
            return false;
        Float_Free();
        switch (s->step) {
        case 0:
            // No reference unit: the second parameter stays null.
            Order_Point(s, ORDER_SPACE_MOVETO, ORDER_FLAG_POINT | ORDER_FLAG_FIRE_ENGAGED, MOVE_TIME,
                        context->target_point);
            // The time is read once, when the order is queued; later changes to post_combat_time
            // do not alter this wait.
            Order(s, ORDER_NOP, 0, context->post_combat_time);
            s->step = 1;
            return true;
        case 1:
            return Busy(unit);   // one chase, then the brain chooses again
        default:
            return true;
        }
    }
};

// Hops between random points, with a wait of 2 to 5 s after each, and returns to the origin when a
// hop has led too far out.
class Space_Patrol : public Space_Flight {
public:
    using Space_Flight::Space_Flight;
    bool Update(TACTICAL_STATE *s, double dt) override
    {
        if (!Running(s, dt))
            return false;
        context->graph_flag = 0;
        vehicle_new_physics_struct *r = Record(unit);
        if (!r)
            return false;
        r->freeFlightTime = NEVER;
        // Touching something drops the queued orders and pushes the unit off along its up axis at
        // 3 units a second. The step stays as it was, so the patrol goes on from there once
        // contact ends.
        if (r->contact[0]) {
            unit->PurgeOrders();
            r->velocity = PUSH_OFF * unit->Transform.Row(1);
            return true;
        }
        if (s->step == 0) {
            Order_Frame(s, ORDER_SPACE_MOVETO, ORDER_FLAG_FRAME, MOVE_TIME, NextPoint(unit, context));
            Order(s, ORDER_NOP, 0, PATROL_WAIT_LEAST + PATROL_WAIT_SPREAD * AI_Random());
            s->step = 1;
        } else if (s->step == 1) {
            Step_When_Idle(s, 0);
        }
        return true;
    }
    Matrix_3D_Class NextPoint(Entity_Class *u, CBrainContext *cx)
    {
        Vector_3D_Class p = u->Transform.Position();
        if (!Record(u))
            return Moved(Matrix_3D_Class(), p);
        // The leash is tested before a hop, not on its end point. From the origin, three draws of
        // 0.75 give (128, 128, 128), about 222 units out; the next call then sends the unit home.
        if (AILIB_true_distance(p, cx->origin) > PATROL_LEASH)
            return Moved(u->Transform, cx->origin);
        const double x = RandomRangeVal(PATROL_LOW, PATROL_SPAN);
        const double y = RandomRangeVal(PATROL_LOW, PATROL_SPAN);
        const double z = RandomRangeVal(PATROL_LOW, PATROL_SPAN);
        Vector_3D_Class point = p + Vector_3D_Class(x, y, z);
        // The facing is built along the line of the hop and the frame is then moved to its far
        // end, so the unit arrives still facing the way it flew.
        return Moved(AILIB_matrix_to_target(p, point), point);
    }
    // One draw gives both the sign and the size.
    static float RandomRangeVal(float low, float span)
    {
        // The sign follows the size: with low 32 and span 128 a draw of 0.75 gives 32 + 96 = 128,
        // and a draw of 0.25 gives -(32 + 32) = -64. For draws from 0 to 1, positive results lie
        // above 96 and up to 160, negative ones from -32 down to -96; nothing falls between -32
        // and 32.
        const double r = AI_Random();
        return static_cast<float>((r > 0.5 ? 1 : -1) * (low + span * r));
    }
};

// Step 0 picks a random far point, step 1 flies out to it, step 2 flies back to the origin, and
// then a new point is picked. The drone is steered directly on each tick, without queued orders.
class Space_DroneAttack : public Space_Flight {
public:
    using Space_Flight::Space_Flight;
    // Drops the surface test of Space_Flight, so a drone may attack even while it is marked and in
    // contact.
    bool IsLegal(Entity_Class *u) override { return Base_Tactical_Class::IsLegal(u); }
    void Initialize(TACTICAL_STATE *s) override
    {
        Base_Tactical_Class::Initialize(s);
        Open(s);
    }
    bool Update(TACTICAL_STATE *s, double dt) override
    {
        if (!Running(s, dt))
            return false;
        // Independent of the step, so the drone fires on the way out and back alike.
        if (context->IsEngaged())
            unit->FireWeapon();
        switch (s->step) {
        case 0: {
            s->point2 = s->point1 + AILIB_random_vector(DRONE_REACH, -AILIB_PI, AILIB_PI);
            const float t = static_cast<float>(DRONE_LEAST + DRONE_SPREAD * AI_Random());
            // Each leg has its own timer with the same start, since Leg counts down the one it is
            // given. A draw of 0.5 allows 2.5 s for each way.
            s->value1 = s->value2 = t;
            s->step = 1;
            break;
        }
        case 1:
            Leg(s, s->value1, s->point2, 2, dt);
            break;
        case 2:
            Leg(s, s->value2, s->point1, 0, dt);
            break;
        default:
            break;
        }
        return true;
    }

private:
    // One leg of the run: a stop dead when its timer runs out, the next
    // leg once near its end, else on towards it.
    void Leg(TACTICAL_STATE *s, float &timer, Vector_3D_Class &goal, int next, double dt)
    {
        // The timer is checked before the distance, so a leg that runs out of time stops the unit
        // even close to its goal. A leg that arrives in time leaves the velocity alone, and the
        // unit carries its speed into the next leg.
        timer -= static_cast<float>(dt);
        Vector_3D_Class here = Position();
        if (timer < 0) {
            Set_Velocity(Vector_3D_Class(0, 0, 0));
            s->step = static_cast<int16_t>(next);
        } else if (AILIB_true_distance(here, goal) < DRONE_NEAR) {
            s->step = static_cast<int16_t>(next);
        } else {
            unit->QuickMove2(goal, DRONE_SPEED, true);
        }
    }
};

// Turn-and-shoot duels and plain tracking: all legal by the base test.
class Space_Duel : public Tactic_Words {
public:
    using Tactic_Words::Tactic_Words;
    void Initialize(TACTICAL_STATE *s) override
    {
        Base_Tactical_Class::Initialize(s);
        s->step = 0;
    }
};

// Each round gives one order, either a turn towards the target or a spell of tracking, then waits
// for it to finish and judges the facing afresh.
class Space_TurnAndShoot : public Space_Duel {
public:
    using Space_Duel::Space_Duel;
    void Initialize(TACTICAL_STATE *s) override
    {
        Space_Duel::Initialize(s);
        s->count = context ? context->engagement_mode : 0;
    }
    bool Update(TACTICAL_STATE *s, double dt) override
    {
        if (!Running(s, dt))
            return false;
        // Without a target the tactic stays active and idle, with its step unchanged, instead of
        // ending.
        if (!Target())
            return true;
        if (s->step == 0) {
            s->step = 1;
            Vector_3D_Class t = Target_Position();
            Vector_3D_Class v = Position() - t;
            v.Normalize();
            // v points from the target to the unit, so the product with Row(2) is 1 when the unit
            // faces the target squarely and 0.5 at 60 degrees off. Farther off than that it turns
            // first; otherwise it tracks and fires.
            if (v.Dot_Product(unit->Transform.Row(2)) < DUEL_FACING)
                Order_Point(s, ORDER_SPACE_TURNTO, ORDER_FLAG_POINT, DUEL_TIME, t);
            else
                Order_Target(s, ORDER_SPACE_TRACK, ORDER_FLAG_UNIT | ORDER_FLAG_FIRE_ENGAGED, DUEL_TIME);
        } else if (s->step == 1) {
            Step_When_Idle(s, 0);
        }
        return true;
    }
};

// Picks a weapon afresh in each round before tracking the target for 4 s.
class Space1_Combat1 : public Space_Duel {
public:
    using Space_Duel::Space_Duel;
    bool Update(TACTICAL_STATE *s, double dt) override
    {
        if (!Running(s, dt))
            return false;
        if (!Target_Alive())
            return true;
        if (s->step == 0) {
            order_param_union weapon;
            // Without an AI manager the order carries -1 in place of a picked weapon. It is queued
            // ahead of the tracking so that the change comes first.
            weapon.i = Global_AI_Manager ? Global_AI_Manager->PickWeapon(unit) : -1;
            Give_Order(s, ORDER_CHGWPN, 0, 0, &weapon, nullptr, nullptr);
            Order_Target(s, ORDER_SPACE_TRACK, ORDER_FLAG_UNIT | ORDER_FLAG_FIRE_ENGAGED, MOVE_TIME);
            s->step = 1;
        } else if (s->step == 1) {
            Step_When_Idle(s, 0);
        }
        return true;
    }
};

// Plain tracking in spells of 5 s; without a target it stays at step 0 and looks again on the next
// tick.
class Space1_Class3 : public Space_Duel {
public:
    using Space_Duel::Space_Duel;
    bool Update(TACTICAL_STATE *s, double dt) override
    {
        if (!Running(s, dt))
            return false;
        switch (s->step) {
        case 0:
            if (Target()) {
                Order_Target(s, ORDER_SPACE_TRACK, ORDER_FLAG_FIRE_ENGAGED, DUEL_TIME);
                s->step = 1;
            }
            return true;
        case 1:
            Step_When_Idle(s, 0);
            return true;
        default:
            return false;
        }
    }
};

// A test shuttle: a quarter turn and a flight back or forth every 2 s.
class Space_BackForth : public Space_Duel {
public:
    using Space_Duel::Space_Duel;
    void Initialize(TACTICAL_STATE *s) override
    {
        Space_Duel::Initialize(s);
        s->value1 = s->value2 = SHUTTLE_TIME;
    }
    bool Update(TACTICAL_STATE *s, double dt) override
    {
        if (!Running(s, dt))
            return false;
        if (s->step == 0) {
            s->value1 = SHUTTLE_TIME;
            // Flipped before use, so the first leg runs at -2 along the third axis of the velocity
            // vector, the next at +2. The quarter turn does not affect this direction, as the
            // vector is not taken from the unit's frame.
            s->value2 = -s->value2;
            unit->ExecutePointTurn(SHUTTLE_TURN);
            if (vehicle_new_physics_struct *r = Record(unit))
                r->velocity = Vector_3D_Class(0, 0, s->value2);
            s->step = 1;
        } else if (s->step == 1) {
            // Tested before the subtraction, so a leg lasts slightly over 2 s: the timer must
            // first fall below zero, the next tick resets the step, and the one after that turns
            // the unit.
            if (s->value1 < 0)
                s->step = 0;
            else
                s->value1 -= static_cast<float>(dt);
        }
        return true;
    }
};

// A landing test: behind the player's unit, then home and land, in turn.
class Space1_TestLand : public Space_Duel {
public:
    using Space_Duel::Space_Duel;
    void Initialize(TACTICAL_STATE *s) override
    {
        Space_Duel::Initialize(s);
        s->flag1 = false;
    }
    bool Update(TACTICAL_STATE *s, double dt) override
    {
        if (!Running(s, dt))
            return false;
        switch (s->step) {
        case 0:
            // Set whether or not there is a player's unit; without one no order is queued and step
            // 2 can pass straight on to the landing.
            s->step = 2;
            if (Global_User_Entity) {
                const Matrix_3D_Class &m = Global_User_Entity->Transform;
                Order_Point(s, ORDER_SPACE_MOVETO, ORDER_FLAG_POINT, MOVE_TIME,
                            m.Position() - LANDING_OFFSET * m.Row(2));
            }
            break;
        case 1: {
            s->step = 2;
            const Matrix_3D_Class &home = context->home_frame;
            // Goes to a point 8 units along the home frame's Row(1) first, so that the landing
            // order starts from above the home spot.
            Order_Point(s, ORDER_SPACE_MOVETO, ORDER_FLAG_POINT, MOVE_TIME,
                        home.Position() + LANDING_OFFSET * home.Row(1));
            Order(s, ORDER_SPACE_LAND, ORDER_FLAG_LAND_HOME, MOVE_TIME);
            Order(s, ORDER_NOP, 0, MOVE_TIME);
            break;
        }
        case 2:
            if (!Busy(unit)) {
                // flag1 tells which visit comes next: false leads to the landing (step 1), true to
                // the player's unit (step 0). It starts false and flips each time, so the two take
                // turns.
                s->step = s->flag1 ? 0 : 1;
                s->flag1 = !s->flag1;
            }
            break;
        default:
            break;
        }
        return true;
    }
};

// The walk's detach interval and stay probability by registered name, as
// the space build gives them; every other walk never detaches by chance.
struct walk_row {
    const char *name;
    float interval, stay;
};
constexpr walk_row WALK_ROWS[] = {
    {"FrameSpaceCombat1", 4.0f, 0.3f},
    {"FrameSpacePost1", 2.0f, 0.5f},
    {"FrameSpacePatrol1", 10.0f, 0.95f},
};

// The flank shares by registered name (the same in every build that names them).
struct flank_row {
    const char *name;
    double a, b, c;
};
// Left and right variants differ just in the sign of b. The order of the shares is a, b, c, as the
// constructor of Space_Flank takes them, not the order of the matrix rows.
constexpr flank_row FLANK_ROWS[] = {
    {"GearSpaceFlank1", 0.8, 0.2, -0.2},  {"GearSpaceFlank2", 1.0, 0.0, -0.4}, {"GearSpaceFlank3", 0.8, -0.2, -0.2},
    {"FrameSpaceFlank1", 0.8, 0.2, -0.2}, {"FrameSpaceFlank2", 1.0, 0.0, -0.4}, {"FrameSpaceFlank3", 0.8, -0.2, -0.2},
    {"Frontal", 1.0, 0.0, 0.0},           {"FlankRight1", 0.8, 0.2, -0.2},     {"FlankRight2", 0.8, 0.4, -0.4},
    {"FlankLeft1", 0.8, -0.2, -0.2},      {"FlankLeft2", 0.8, -0.4, -0.4},
};

bool Named(const char *a, const char *b) { return a && b && strcmp(a, b) == 0; }

} // namespace

} // namespace tactics_space

// Lets code outside this namespace detach a unit; it does nothing when the unit, its context or
// its physics record is missing.
void Space_ExecuteDetach(Entity_Class *unit, CBrainContext *context)
{
    vehicle_new_physics_struct *r = unit ? unit->GetVehiclePhysicsModel() : nullptr;
    if (unit && context && r)
        tactics_space::ExecuteDetach(unit, context, r);
}

Base_Tactical_Class *Make_Space_WalkGraph(const char *name)
{
    // For names not in the table. The clock never reaches 1e30 s, so the stay of -1 is not put to
    // use; with a finite interval it would detach at the first draw, as every draw from 0 up lies
    // above it.
    float interval = static_cast<float>(tactics_space::NEVER), stay = -1.0f;
    for (const tactics_space::walk_row &row : tactics_space::WALK_ROWS)
        if (tactics_space::Named(row.name, name)) {
            interval = row.interval;
            stay = row.stay;
        }
    return new tactics_space::Space_WalkGraph(name, interval, stay);
}

// Skips the table even for a name listed there, so this walk never leaves by chance; lost contact
// or a failed anchor search still detaches it.
Base_Tactical_Class *Make_Space_WalkGraph_Anchored(const char *name)
{
    return new tactics_space::Space_WalkGraph(name, static_cast<float>(tactics_space::NEVER), -1.0f);
}

Base_Tactical_Class *Make_Space_Flank(const char *name)
{
    // An unlisted name gets the same shares as "Frontal": the whole distance along the target's
    // Row(1), none to the side or back.
    double a = 1, b = 0, c = 0;
    for (const tactics_space::flank_row &row : tactics_space::FLANK_ROWS)
        if (tactics_space::Named(row.name, name)) {
            a = row.a;
            b = row.b;
            c = row.c;
        }
    return new tactics_space::Space_Flank(name, a, b, c);
}

Base_Tactical_Class *Make_Space_Pursue(const char *name)
{
    return new tactics_space::Space_Pursue(name);
}

Base_Tactical_Class *Make_Space_Patrol(const char *name)
{
    return new tactics_space::Space_Patrol(name);
}

Base_Tactical_Class *Make_Space_DroneAttack(const char *name)
{
    return new tactics_space::Space_DroneAttack(name);
}

Base_Tactical_Class *Make_Space_TurnAndShoot(const char *name)
{
    return new tactics_space::Space_TurnAndShoot(name);
}

Base_Tactical_Class *Make_Space1_Combat1(const char *name)
{
    return new tactics_space::Space1_Combat1(name);
}

Base_Tactical_Class *Make_Space1_Class3(const char *name)
{
    return new tactics_space::Space1_Class3(name);
}

Base_Tactical_Class *Make_Space_BackForth(const char *name)
{
    return new tactics_space::Space_BackForth(name);
}

Base_Tactical_Class *Make_Space1_TestLand(const char *name)
{
    return new tactics_space::Space1_TestLand(name);
}

// Gives other code the patrol's draw with its rule for the sign: low 10 and span 20 give 25 for a
// draw of 0.75 and -15 for 0.25.
float Space_RandomRangeVal(float low, float span)
{
    return tactics_space::Space_Patrol::RandomRangeVal(low, span);
}
