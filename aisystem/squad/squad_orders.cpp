// The squad orders: each rewrites the addressed followers' order records,
// their tactics and fire rules, and queues the moves that go with them.
#include "aisystem/squad/squad.h"

#include <algorithm>

#include "aisystem/brain/ailib.h"
#include "aisystem/brain/brain.h"
#include "aisystem/brain/order.h"
#include "aisystem/brain/tactics.h"
#include "gameobjs/entity/entity.h"
#include "terrain/debug_draw.h"
#include "terrain/terrain.h"

namespace {

// Turns a squad command into work on single slots. A selector names one alpha slot (0), one bravo
// slot (1), all of alpha (2), all of bravo (3) or both teams (4), and orders_each or the team
// forms spread the call over unit forms. A unit form checks Writable, copies the slot's standing
// order, edits the copy, stores it through Rewrite and then queues a move or an engagement. Each
// slot has an active and a standing order; some commands change both, others only one. Records are
// written before brain fields and moves, and that order should be kept.
constexpr unsigned int ORDERS_SQUAD_MOVE = ORDER_FLAG_POINT | ORDER_FLAG_FIRE_ENGAGED | ORDER_FLAG_COMMANDED |
                                           ORDER_FLAG_MAY_CHEAT;
// The squad-move flags less ORDER_FLAG_MAY_CHEAT; UnitFollowPath gives every point of a path
// these.
constexpr unsigned int ORDERS_WAYPOINT = ORDER_FLAG_POINT | ORDER_FLAG_FIRE_ENGAGED | ORDER_FLAG_COMMANDED;
// Has neither ORDER_FLAG_POINT nor ORDER_FLAG_COMMANDED. MoveUnit ORs it into the caller's flags,
// so those two are present only when the caller passes them.
constexpr unsigned int ORDERS_FOLLOWER_MOVE = ORDER_FLAG_FIRE_ENGAGED | ORDER_FLAG_MAY_CHEAT;
// A defender takes a place this far round its charge.
constexpr double ORDERS_DEFEND_SPREAD = 16.0;
constexpr double ORDERS_PI = 3.14159265;
// Separations of levels 0, 1 and 2.
constexpr float ORDERS_SEPARATIONS[3] = {8.0f, 16.0f, 32.0f};
// The formation preview's slot boxes: half their width, their height over
// the ground, and their colours.
constexpr double PREVIEW_HALF_WIDTH = 2.0;
constexpr double PREVIEW_LIFT = 1.0;
constexpr unsigned long PREVIEW_ALPHA = 0xFF0000FF, PREVIEW_ALPHA_EMPTY = 0xFF000080;
constexpr unsigned long PREVIEW_BRAVO = 0xFFFF0000, PREVIEW_BRAVO_EMPTY = 0xFF800000;
// A follower move with a smaller ratio is refused.
constexpr float ORDERS_LEAST_RATIO = 0.00001f;
// The movement-mode nibble of a walker on a followed path.
constexpr unsigned char ORDERS_PATH_MODE = 5;
// Squad tactic slots (see the constructor's table).
enum { ORDERS_FOLLOW = 1, ORDERS_HUNT = 2, ORDERS_DEFEND = 3, ORDERS_GUARD = 5 };

bool orders_space()
{
    // With no terrain loaded this is false, so Squad_Move takes its ground branch.
    return Terrain && Terrain->IsSpaceTerrain();
}

order_param_union orders_point(const Vector_3D_Class &point)
{
    // The point travels in the first row of the union's frame matrix, x, y, z in columns 0 to 2;
    // whatever reads the order has to look for it there.
    order_param_union p{};
    p.frame.m[0][0] = point.x;
    p.frame.m[0][1] = point.y;
    p.frame.m[0][2] = point.z;
    return p;
}

}   // namespace

// ---- Selections ----------------------------------------------------------------

squad_type_struct *Squad_Class::Team_Of(unsigned int selector)
{
    // Selector 4 means both teams and so has no single answer; it gives null like any unknown
    // value. Writable accepts a null team and refuses it, which lets callers pass the result
    // straight on.
    switch (selector) {
    case 0:
    case 2:
        return &alpha;
    case 1:
    case 3:
        return &bravo;
    default:
        return nullptr;
    }
}

// Runs `unit_form(team, slot)` on the selection: one slot for 0 and 1,
// every slot of a team for 2 and 3, both teams for 4.
template <class F>
static void orders_each(Squad_Class &squad, unsigned int selector, unsigned int slot, F unit_form)
{
    // The slot is passed on without a range check, so the unit form has to make one. For selectors
    // 2 to 4 the slot argument is ignored.
    if (selector <= 1) {
        unit_form(selector == 0 ? &squad.Alpha() : &squad.Bravo(), slot);
        return;
    }
    if (selector > 4)
        return;
    // "Not 3" leaves 2 and 4 here, and "not 2" leaves 3 and 4 below. Alpha is visited before
    // bravo, which decides the winner when FindEnemyTarget keeps the first hit.
    if (selector != 3)
        for (unsigned int s = 0; s < SQUAD_TEAM_SLOTS; ++s)
            unit_form(&squad.Alpha(), s);
    if (selector != 2)
        for (unsigned int s = 0; s < SQUAD_TEAM_SLOTS; ++s)
            unit_form(&squad.Bravo(), s);
}

// The gate before any order record is changed: it refuses a null team, a slot out of range, an
// empty slot and a unit that reports isHuman. The tests run in that order because each one makes
// the next dereference valid.
bool Squad_Class::Writable(squad_type_struct *team, unsigned int slot)
{
    return team && slot < SQUAD_TEAM_SLOTS && team->units[slot].unit && !team->units[slot].unit->isHuman();
}

bool Squad_Class::Rewrite(squad_type_struct *team, unsigned int slot, standing_orders_struct &order,
                          bool standing_too)
{
    // A refused slot is left wholly unchanged, and false tells the caller so.
    if (!Writable(team, slot))
        return false;
    squad_unit_slot &u = team->units[slot];
    u.active = order;
    // Runs once the new active order is in place, as in SetTacticUnit. Callers that set brain
    // fields or queue moves do it after Rewrite returns.
    Revert_Context(u);
    if (standing_too)
        u.standing = order;
    return true;
}

void Squad_Class::GiveOrder(Entity_Class *unit, int type, unsigned int flags, double time, order_param_union *p1,
                            order_param_union *p2, order_param_union *p3)
{
    Issue_Order(unit, type, flags, time, p1, p2, p3);
}

// Needs a non-null unit, since the ground branch calls it at once. It adds to the unit's orders
// without purging; callers that want a fresh start purge first.
void Squad_Class::Squad_Move(Entity_Class *unit, const Vector_3D_Class &point, unsigned int flags)
{
    order_param_union where = orders_point(point);
    if (orders_space()) {
        // The space order carries the squad leader as a second parameter beside the point, and the
        // brain's origin is left as it was.
        order_param_union reference{};
        reference.p = leader;
        GiveOrder(unit, ORDER_SPACE_MOVETO, flags, 0, &where, &reference, nullptr);
        return;
    }
    // On the ground the destination also becomes the brain's origin. A unit without a brain still
    // gets the order.
    if (CBrainContext *c = unit->GetBrain())
        c->origin = point;
    GiveOrder(unit, ORDER_MOVETO, flags, 0, &where, nullptr, nullptr);
}

void Squad_Class::MoveUnit(Entity_Class *unit, unsigned int flags, float, LONG_VECTOR_3D *point)
{
    if (!unit || !point)
        return;
    Squad_Move(unit, Vector_3D_Class(*point), flags | ORDERS_FOLLOWER_MOVE);
}

void Squad_Class::MoveUnit(Entity_Class *unit, unsigned int flags, float ratio, unit_movement_pack_struct *pack)
{
    // A ratio of 0 falls under the limit, so when Move_Together finds no member with both a speed
    // and a distance to cover, no move is queued.
    if (!pack || ratio < ORDERS_LEAST_RATIO)
        return;
    MoveUnit(unit, flags, ratio, &pack->point);
}

template <class F>
void Squad_Class::Each_Place(std::initializer_list<squad_type_struct *> teams, F f)
{
    // A null team and empty slots are skipped. Occupied slots are visited whether or not Writable
    // would accept them, so f must not assume a follower it may rewrite.
    for (squad_type_struct *team : teams)
        for (int s = 0; team && s < SQUAD_TEAM_SLOTS; ++s)
            if (Entity_Class *unit = team->units[s].unit)
                f(unit, Slot_Position(*team, s));
}

void Squad_Class::Move()
{
    // Both team frames are derived afresh from squad_frame before any slot position is taken, so
    // the places match where the squad is now. Without a formation manager the frames keep their
    // last values.
    if (Global_Formation_Manager) {
        alpha.frame = Global_Formation_Manager->Compute_Base_Position(&squad_frame, &alpha.formation);
        bravo.frame = Global_Formation_Manager->Compute_Base_Position(&squad_frame, &bravo.formation);
    }
    Each_Place({&alpha, &bravo},
               [&](Entity_Class *unit, const LONG_VECTOR_3D &at) { Squad_Move(unit, at, ORDERS_SQUAD_MOVE); });
}

// The member slowest to arrive sets the ratio of all, so that they set off
// together.
void Squad_Class::Move_Together(std::initializer_list<squad_type_struct *> teams, unsigned int flags)
{
    // The ratio is distance over top speed, and the largest one wins: 30 units at speed 10 gives
    // 3, 40 units at speed 8 gives 5, so all are passed 5. A member with no speed is left out,
    // which also avoids dividing by zero.
    float ratio = 0;
    Each_Place(teams, [&](Entity_Class *unit, const LONG_VECTOR_3D &at) {
        const double speed = unit->GetMaxSpeed();
        Vector_3D_Class here = unit->Get_Transform()->Position(), there(at);
        if (speed > 0)
            ratio = std::max(ratio, static_cast<float>(AILIB_true_distance(here, there) / speed));
    });
    // A second pass is needed because the ratio is final only when every member has been measured.
    // Each unit's old orders are purged first, so the new move does not wait behind them.
    Each_Place(teams, [&](Entity_Class *unit, const LONG_VECTOR_3D &at) {
        unit->PurgeOrders();
        unit_movement_pack_struct pack{at};
        MoveUnit(unit, flags, ratio, &pack);
    });
}

void Squad_Class::MoveTeam(squad_type_struct *team, unsigned int flags)
{
    if (team)
        Move_Together({team}, flags);
}

void Squad_Class::MoveSquad(unsigned int flags)
{
    // One ratio is worked out over both teams, so a slow member of bravo also counts for alpha;
    // two MoveTeam calls would give each team its own.
    Move_Together({&alpha, &bravo}, flags);
}

void Squad_Class::UnitFollowPath(Entity_Class *unit, Vector_3D_Class *points, unsigned int count)
{
    if (!unit || !points || count == 0)
        return;
    // Purged once, before the loop, so that the points queue up one after another; purging inside
    // the loop would leave only the last.
    unit->PurgeOrders();
    CBrainContext *c = unit->GetBrain();
    for (unsigned int i = 0; i < count; ++i) {
        // Replaces the high nibble with the path mode and keeps the low one: 0x23 becomes 0x53.
        if (c)
            c->posture = static_cast<unsigned char>((c->posture & 0x0F) | (ORDERS_PATH_MODE << 4));
        order_param_union where = orders_point(points[i]);
        GiveOrder(unit, ORDER_MOVETO, ORDERS_WAYPOINT, 0, &where, nullptr, nullptr);
    }
    // The points go through GiveOrder and not Squad_Move, so the origin has to be set here; it is
    // the end of the path, not a point on the way.
    if (c)
        c->origin = points[count - 1];
}

// ---- Unit forms ----------------------------------------------------------------

void Squad_Class::RegroupUnit(squad_type_struct *team, unsigned int slot)
{
    if (!Writable(team, slot))
        return;
    // Starting from the standing order keeps the fields not set below, such as the combat tactic
    // chosen by SetTacticUnit.
    standing_orders_struct order = team->units[slot].standing;
    order.kind = SQUAD_ORDER_FOLLOW;
    order.post_combat_tactic = order.non_combat_tactic = squad_tactics[ORDERS_FOLLOW];
    order.defensive = true;
    order.hold_fire = false;
    Rewrite(team, slot, order, true);
    Entity_Class *unit = team->units[slot].unit;
    // The goal is the home kept in the unit's brain; a unit without a brain goes to the squad
    // frame's position instead.
    Squad_Move(unit, unit->GetBrain() ? unit->GetBrain()->home : squad_frame.Position(), ORDERS_SQUAD_MOVE);
}

// The kind-2 order at a point with the given post-combat and non-combat
// tactics (hold fire off), made the slot's active and standing order.
void Squad_Class::Hold_At(squad_type_struct *team, unsigned int slot, const Vector_3D_Class &point,
                          Base_Tactical_Class *post_combat, Base_Tactical_Class *non_combat)
{
    // Reads the slot before Rewrite checks it, so callers must have passed Writable already. The
    // combat tactic and the defensive flag carry over from the standing order, so a
    // SetEngagementUnit choice of defensive outlasts a hold order while hold fire does not.
    standing_orders_struct order = team->units[slot].standing;
    order.kind = SQUAD_ORDER_HOLD;
    order.post_combat_tactic = post_combat;
    order.non_combat_tactic = non_combat;
    order.hold_fire = false;
    order.point = point;
    order.has_point = true;
    Rewrite(team, slot, order, true);
}

void Squad_Class::HoldGroundUnit(squad_type_struct *team, unsigned int slot)
{
    // The point held is where the unit stands at this moment, so no move is queued.
    if (Writable(team, slot))
        Hold_At(team, slot, team->units[slot].unit->Get_Transform()->Position(), nullptr,
                squad_tactics[ORDERS_GUARD]);
}

void Squad_Class::GuardUnit(squad_type_struct *team, unsigned int slot, Vector_3D_Class &point)
{
    if (!Writable(team, slot))
        return;
    // Guard puts the guard tactic in the non-combat place and leaves post-combat empty; ScoutUnit
    // does the reverse, and FollowPathUnit fills both. That choice is what sets the three orders
    // apart in the record.
    Hold_At(team, slot, point, nullptr, squad_tactics[ORDERS_GUARD]);
    Squad_Move(team->units[slot].unit, point, ORDERS_SQUAD_MOVE);
}

void Squad_Class::ScoutUnit(squad_type_struct *team, unsigned int slot, Vector_3D_Class &point)
{
    if (!Writable(team, slot))
        return;
    // The guard tactic is given only for after combat; on the way there is no non-combat tactic.
    Hold_At(team, slot, point, squad_tactics[ORDERS_GUARD], nullptr);
    Squad_Move(team->units[slot].unit, point, ORDERS_SQUAD_MOVE);
}

void Squad_Class::FollowPathUnit(squad_type_struct *team, unsigned int slot, Vector_3D_Class *points,
                                 unsigned int count)
{
    if (!points || count == 0 || !Writable(team, slot))
        return;
    // The order holds the last point of the path, so the record names the destination while
    // UnitFollowPath queues the points leading to it.
    Hold_At(team, slot, points[count - 1], squad_tactics[ORDERS_GUARD], squad_tactics[ORDERS_GUARD]);
    UnitFollowPath(team->units[slot].unit, points, count);
}

Entity_Class *Squad_Class::Choose_Target(Entity_Class *unit, unsigned int choice, bool friendly)
{
    // A unit without a brain gets no target for any choice, even those that only ask the manager.
    CBrainContext *c = unit ? unit->GetBrain() : nullptr;
    if (!c)
        return nullptr;
    CBrain_Manager_Class *ai = Global_AI_Manager;
    // Choice 1 is the weakest, 2 the strongest and 3 the nearest; any other value means no choice.
    // The nearest comes from the unit's own brain and needs no manager. The result is not tested
    // for life here; Order_Target does that.
    switch (choice) {
    case 1:
        return ai ? (friendly ? ai->FindWeakestFriendly(unit) : ai->FindWeakestEnemy(unit)) : nullptr;
    case 2:
        return ai ? (friendly ? ai->FindStrongestFriendly(unit) : ai->FindStrongestEnemy(unit)) : nullptr;
    case 3:
        return friendly ? c->nearest_friendly : c->nearest_enemy;
    default:
        return nullptr;
    }
}

// The target of a defend or attack order: the given one while alive, else
// the slot unit's choice; null for none, or for the unit itself.
Entity_Class *Squad_Class::Order_Target(squad_type_struct *team, unsigned int slot, Entity_Class *target,
                                        unsigned int choice, bool friendly)
{
    if (!Writable(team, slot))
        return nullptr;
    Entity_Class *unit = team->units[slot].unit;
    // A unit told to defend or attack itself gets null at once and not a substitute, so in
    // DefendTeam the charge, if it is a member, is passed over.
    if (target == unit)
        return nullptr;
    // A given target that is missing or dead is replaced by the unit's own choice; with choice 0
    // there is none and the order is dropped.
    if (!target || !target->IsAlive())
        target = Choose_Target(unit, choice, friendly);
    // Life is tested again because the candidate from Choose_Target may be dead.
    return target && target->IsAlive() ? target : nullptr;
}

void Squad_Class::DefendUnit(squad_type_struct *team, unsigned int slot, Entity_Class *target, unsigned int choice)
{
    target = Order_Target(team, slot, target, choice, true);
    if (!target)
        return;
    // The target is settled before the record is touched, so an order without a valid target
    // leaves the slot's old orders standing.
    standing_orders_struct order = team->units[slot].standing;
    order.kind = SQUAD_ORDER_DEFEND;
    order.post_combat_tactic = order.non_combat_tactic = squad_tactics[ORDERS_DEFEND];
    order.defensive = true;
    order.hold_fire = false;
    order.has_point = false;
    Rewrite(team, slot, order, true);
    Entity_Class *unit = team->units[slot].unit;
    // Set after Rewrite, which calls Revert_Context on the slot.
    if (CBrainContext *c = unit->GetBrain())
        c->focus_unit = target;
    // The place is worked out once from where the target stands now. Each call draws its own
    // random offset, so the members of a team defending one charge do not all head for the same
    // spot.
    const Vector_3D_Class near =
        target->Get_Transform()->Position() + AILIB_random_vector(ORDERS_DEFEND_SPREAD, -ORDERS_PI, ORDERS_PI);
    Squad_Move(unit, near, ORDERS_SQUAD_MOVE);
}

void Squad_Class::AttackUnit(squad_type_struct *team, unsigned int slot, Entity_Class *target, unsigned int choice)
{
    target = Order_Target(team, slot, target, choice, false);
    if (!target)
        return;
    standing_orders_struct order = team->units[slot].standing;
    order.kind = SQUAD_ORDER_ATTACK;
    order.non_combat_tactic = squad_tactics[ORDERS_HUNT];
    order.defensive = false;
    order.hold_fire = false;
    order.has_point = false;
    // Only the active order is replaced: the standing order from before the attack stays in the
    // slot for later use. The post-combat tactic in the copy is also the standing one.
    Rewrite(team, slot, order, false);
    // The engagement takes the place of a move; no ORDER_MOVETO is queued here.
    team->units[slot].unit->ForceEngagement(target);
}

void Squad_Class::SetEngagementUnit(squad_type_struct *team, unsigned int slot, unsigned int level)
{
    if (level > 2 || !Writable(team, slot))
        return;
    // The levels build up: 0 clears both flags, 1 sets defensive, 2 sets defensive and hold fire.
    const bool defensive = level >= 1, hold_fire = level == 2;
    squad_unit_slot &u = team->units[slot];
    u.standing.defensive = u.active.defensive = defensive;
    u.standing.hold_fire = u.active.hold_fire = hold_fire;
    // The flags go straight into the brain as well, so the change applies without Revert_Context.
    // A unit without a brain still keeps them in its records.
    if (CBrainContext *c = u.unit->GetBrain()) {
        c->defensive = defensive ? 1 : 0;
        c->hold_fire = hold_fire ? 1 : 0;
    }
}

void Squad_Class::SetTacticUnit(squad_type_struct *team, unsigned int slot, unsigned int choice)
{
    if (choice > 3 || !Writable(team, slot))
        return;
    // Choice 0 clears the tactic; 1 to 3 pick a row and the slot picks the column, so choice 2 for
    // slot 1 reads slot_combat_tactics[1][1]. The team plays no part in the lookup.
    Base_Tactical_Class *tactic = choice == 0 ? nullptr : slot_combat_tactics[choice - 1][slot];
    squad_unit_slot &u = team->units[slot];
    u.standing.combat_tactic = u.active.combat_tactic = tactic;
    Revert_Context(u);
}

Entity_Class *Squad_Class::FindEnemyTargetUnit(squad_type_struct *team, unsigned int slot, unsigned int choice)
{
    // Does not ask Writable, since nothing is changed: a human's unit may also search. An empty
    // slot gives null through Choose_Target, and the target found may be dead.
    return team && slot < SQUAD_TEAM_SLOTS ? Choose_Target(team->units[slot].unit, choice, false) : nullptr;
}

Entity_Class *Squad_Class::FindFriendlyTargetUnit(squad_type_struct *team, unsigned int slot, unsigned int choice)
{
    return team && slot < SQUAD_TEAM_SLOTS ? Choose_Target(team->units[slot].unit, choice, true) : nullptr;
}

// ---- Team forms that differ ---------------------------------------------------------

void Squad_Class::GuardTeam(squad_type_struct *team, Vector_3D_Class &point)
{
    if (!team)
        return;
    // The team frame is moved to the guarded point for a while, keeping its orientation, so that
    // Slot_Position spreads the formation round that point. It must be put back before returning;
    // an early return added inside the loop would leave the team's frame at the guard post.
    const Matrix_3D_Class kept = team->frame;
    team->frame.p[0] = point.x;
    team->frame.p[1] = point.y;
    team->frame.p[2] = point.z;
    for (unsigned int s = 0; s < SQUAD_TEAM_SLOTS; ++s) {
        Vector_3D_Class spot = Slot_Position(*team, static_cast<int>(s));
        GuardUnit(team, s, spot);
    }
    team->frame = kept;
}

void Squad_Class::DefendTeam(squad_type_struct *team, Entity_Class *target, unsigned int choice)
{
    if (!team)
        return;
    // The first candidate found, living or not, is the whole team's charge.
    if (!target || !target->IsAlive()) {
        // A dead target has to be cleared first, or the loop's test would end the search before it
        // began.
        target = nullptr;
        for (unsigned int s = 0; s < SQUAD_TEAM_SLOTS && !target; ++s)
            target = FindFriendlyTargetUnit(team, s, choice);
    }
    // The choice is passed along too: if the shared charge is null or dead, Order_Target lets each
    // unit pick its own.
    for (unsigned int s = 0; s < SQUAD_TEAM_SLOTS; ++s)
        DefendUnit(team, s, target, choice);
}

// ---- Squad-level orders ---------------------------------------------------------------

void Squad_Class::Regroup(unsigned int selector, unsigned int slot)
{
    ShufflePositions();
    orders_each(*this, selector, slot, [&](squad_type_struct *t, unsigned int s) { RegroupUnit(t, s); });
}

void Squad_Class::HoldGround(unsigned int selector, unsigned int slot)
{
    orders_each(*this, selector, slot, [&](squad_type_struct *t, unsigned int s) { HoldGroundUnit(t, s); });
}

void Squad_Class::Guard(unsigned int selector, unsigned int slot, Vector_3D_Class &point)
{
    if (selector <= 1) {
        GuardUnit(Team_Of(selector), slot, point);
        return;
    }
    // Whole teams go through GuardTeam and not orders_each, so that each member gets its own
    // formation place and not the bare point.
    if (selector == 2 || selector == 4)
        GuardTeam(&alpha, point);
    if (selector == 3 || selector == 4)
        GuardTeam(&bravo, point);
}

void Squad_Class::Scout(unsigned int selector, unsigned int slot, Vector_3D_Class &point)
{
    // Unlike Guard, a scouting team is not spread out: every member is sent to the same point.
    orders_each(*this, selector, slot, [&](squad_type_struct *t, unsigned int s) { ScoutUnit(t, s, point); });
}

void Squad_Class::FollowPath(unsigned int selector, unsigned int slot, Vector_3D_Class *points, unsigned int count)
{
    orders_each(*this, selector, slot,
                [&](squad_type_struct *t, unsigned int s) { FollowPathUnit(t, s, points, count); });
}

void Squad_Class::Defend(unsigned int selector, unsigned int slot, Entity_Class *target, unsigned int choice)
{
    if (selector <= 1) {
        DefendUnit(Team_Of(selector), slot, target, choice);
        return;
    }
    // The team form settles on one charge for all members; calling DefendUnit slot by slot would
    // let each choose a different one.
    if (selector == 2 || selector == 4)
        DefendTeam(&alpha, target, choice);
    if (selector == 3 || selector == 4)
        DefendTeam(&bravo, target, choice);
}

void Squad_Class::Attack(unsigned int selector, unsigned int slot, Entity_Class *target, unsigned int choice)
{
    orders_each(*this, selector, slot,
                [&](squad_type_struct *t, unsigned int s) { AttackUnit(t, s, target, choice); });
}

void Squad_Class::SetEngagement(unsigned int selector, unsigned int slot, unsigned int level)
{
    orders_each(*this, selector, slot, [&](squad_type_struct *t, unsigned int s) { SetEngagementUnit(t, s, level); });
}

void Squad_Class::SetTactic(unsigned int selector, unsigned int slot, unsigned int choice)
{
    orders_each(*this, selector, slot, [&](squad_type_struct *t, unsigned int s) { SetTacticUnit(t, s, choice); });
}

void Squad_Class::PurgeUnitOrders(unsigned int selector, unsigned int slot)
{
    orders_each(*this, selector, slot, [&](squad_type_struct *t, unsigned int s) {
        if (Writable(t, s))
            t->units[s].unit->PurgeOrders();
    });
    // The leader is not reached through Writable, so its orders are purged separately, whichever
    // slots were selected.
    if (leader)
        leader->PurgeOrders();
}

void Squad_Class::ChangeFormation(unsigned int selector, unsigned int index)
{
    // Formations belong to teams, so the single-slot selectors 0 and 1 are refused.
    if (index >= MAX_LIBRARY_ELEMENTS || selector < 2 || selector > 4)
        return;
    if (selector == 4) {
        // The same index means different things by selector: 4 reads the squad library, whose
        // entries hold a part for each team, while 2 and 3 read the team library. An empty entry
        // changes nothing.
        SQUAD_LIBRARY_ELEMENT *e = Squad_Formation_Library[index];
        if (!e)
            return;
        Apply_Library_Element(&alpha.formation, &e->alpha);
        Apply_Library_Element(&bravo.formation, &e->bravo);
        // Regrouping follows the formation change, so the followers get new orders under the new
        // layout.
        orders_each(*this, 4, 0, [&](squad_type_struct *t, unsigned int s) { RegroupUnit(t, s); });
        return;
    }
    FIRETEAM_LIBRARY_ELEMENT *e = Team_Formation_Library[index];
    if (!e)
        return;
    // Team_Of is used without a null check because only selectors 2 and 3 get this far.
    Apply_Library_Element(&Team_Of(selector)->formation, e);
    orders_each(*this, selector, 0, [&](squad_type_struct *t, unsigned int s) { RegroupUnit(t, s); });
}

void Squad_Class::ChangeSeparation(unsigned int selector, unsigned int level)
{
    ShufflePositions();
    if (level > 2 || selector < 2 || selector > 4)
        return;
    // Only the stored spacing changes; unlike ChangeFormation this queues no moves.
    if (selector != 3)
        alpha.formation.separation = ORDERS_SEPARATIONS[level];
    if (selector != 2)
        bravo.formation.separation = ORDERS_SEPARATIONS[level];
}

void Squad_Class::ViewFormation(unsigned int selector, unsigned int index, bool show)
{
    // Only stores what to show; Submit_Geometry reads it when drawing. The overload taking a level
    // shares view_shown but leaves the selector and index alone, so the two can be called
    // separately.
    view_shown = show;
    view_selector = selector;
    view_index = index;
}

void Squad_Class::ViewFormation(unsigned int level, bool show)
{
    view_shown = show;
    view_level = level;
}

void Squad_Class::Submit_Geometry(Camera_Class &camera)
{
    // The bound is checked once here for both libraries, before either is indexed.
    if (!view_shown || view_index >= MAX_LIBRARY_ELEMENTS)
        return;
    if (view_selector == 2 || view_selector == 3) {
        const bool is_alpha = view_selector == 2;
        Preview_Team(is_alpha ? alpha : bravo, Team_Formation_Library[view_index],
                     is_alpha ? PREVIEW_ALPHA : PREVIEW_BRAVO, is_alpha ? PREVIEW_ALPHA_EMPTY : PREVIEW_BRAVO_EMPTY,
                     camera);
    } else if (view_selector == 4) {
        if (SQUAD_LIBRARY_ELEMENT *e = Squad_Formation_Library[view_index]) {
            Preview_Team(alpha, &e->alpha, PREVIEW_ALPHA, PREVIEW_ALPHA_EMPTY, camera);
            Preview_Team(bravo, &e->bravo, PREVIEW_BRAVO, PREVIEW_BRAVO_EMPTY, camera);
        }
    }
}

void Squad_Class::Preview_Team(squad_type_struct &team, FIRETEAM_LIBRARY_ELEMENT *element, unsigned long occupied,
                               unsigned long empty, Camera_Class &camera)
{
    if (!element)
        return;
    // Works on a copy, so previewing a formation never alters the one the team is using.
    FIRETEAM_INFO formation = team.formation;
    Apply_Library_Element(&formation, element);
    // A view level of 0 to 2 overrides the spacing; any higher value keeps the one the copy
    // already has.
    if (view_level < 3)
        formation.separation = ORDERS_SEPARATIONS[view_level];
    for (int s = 0; s < SQUAD_TEAM_SLOTS; ++s) {
        const LONG_VECTOR_3D at = Slot_Position(team, s, formation);
        Plane_Class plane;
        // Without terrain the slot's own height stands in for the floor.
        const double floor = Terrain ? Terrain->FindFloor_Ex(at.x, at.y, at.z, plane) : at.y;
        // The box is flat, its lower and upper heights being equal. A slot at x 10, z 20 over a
        // floor at 5 spans x 8 to 12 and z 18 to 22 at height 6.
        const BBOX box{at.x - PREVIEW_HALF_WIDTH, floor + PREVIEW_LIFT, at.z - PREVIEW_HALF_WIDTH,
                       at.x + PREVIEW_HALF_WIDTH, floor + PREVIEW_LIFT, at.z + PREVIEW_HALF_WIDTH};
        DrawBox2(team.frame, camera, box, team.units[s].unit ? occupied : empty);
    }
}

void Squad_Class::SetSeparation(float separation)
{
    alpha.formation.separation = bravo.formation.separation = separation;
}

void Squad_Class::SetActiveOrder(unsigned int selector, unsigned int slot, standing_orders_struct &order)
{
    // Rewrites the active order alone, through Rewrite, so the context is reverted but the
    // standing order is kept.
    orders_each(*this, selector, slot,
                [&](squad_type_struct *t, unsigned int s) { Rewrite(t, s, order, false); });
}

void Squad_Class::SetStandingOrder(unsigned int selector, unsigned int slot, standing_orders_struct &order)
{
    orders_each(*this, selector, slot, [&](squad_type_struct *t, unsigned int s) {
        // The active order and the context are left alone, so a unit carries on with what it is
        // doing.
        if (Writable(t, s))
            t->units[s].standing = order;
    });
}

Entity_Class *Squad_Class::FindEnemyTarget(unsigned int selector, unsigned int slot, unsigned int choice)
{
    if (selector <= 1)
        return FindEnemyTargetUnit(Team_Of(selector), slot, choice);
    Entity_Class *found = nullptr;
    orders_each(*this, selector, 0, [&](squad_type_struct *t, unsigned int s) {
        // orders_each cannot be stopped early, so later slots are visited but skipped once a
        // target is found. Alpha's slots come first, in slot order.
        if (!found)
            found = FindEnemyTargetUnit(t, s, choice);
    });
    return found;
}

Entity_Class *Squad_Class::FindFriendlyTarget(unsigned int selector, unsigned int slot, unsigned int choice)
{
    if (selector <= 1)
        return FindFriendlyTargetUnit(Team_Of(selector), slot, choice);
    Entity_Class *found = nullptr;
    orders_each(*this, selector, 0, [&](squad_type_struct *t, unsigned int s) {
        // The same first-hit rule as in FindEnemyTarget.
        if (!found)
            found = FindFriendlyTargetUnit(t, s, choice);
    });
    return found;
}
