/*
 * Runs a squad of two fireteams, alpha and bravo, behind one leader: it seats units in slots,
 * passes them tactics and orders through their brains, and works out where each should stand. A
 * squad frame and a formation give each team its frame, and a slot's place in that frame becomes a
 * unit's home or teleport target. Units are recorded both in a team slot and in the members list,
 * and slot loops must expect empty slots. Simulate only refreshes the squad's status;
 * Simulate_Team, which drives the units, and FollowLeader, which re-anchors the follow frames, are
 * separate calls.
 */
#include "aisystem/squad/squad.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "aisystem/brain/ailib.h"
#include "aisystem/brain/brain.h"
#include "aisystem/brain/tactics.h"
#include "aisystem/squad/squadmate.h"
#include "aisystem/script/script.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/entity/ghost.h"
#include "gameobjs/weapons/bullet.h"
#include "gameobjs/world/configuration.h"
#include "host/mt7_assert.h"
#include "terrain/debug_draw.h"
#include "terrain/terrain.h"

namespace {

// Start value for searches for a minimum. It also comes back as the result when there was nobody
// to measure.
constexpr float SQUAD_NO_DISTANCE = 1e30f;
// Start value for the search for a maximum, so the farthest distance comes out above zero even
// when nobody was measured.
constexpr float SQUAD_NO_FARTHEST = 0.00001f;
constexpr double SQUAD_RESHUFFLE_TIME = 1.0;
// Followers of computer squads keep wider formations than the player's.
constexpr float SQUAD_SEPARATION = 64.0f;
constexpr float SQUAD_USER_SEPARATION = 16.0f;
constexpr float SQUAD_SPEED_FACTOR = 1.2f;
// Re-anchoring of the follow frames.
constexpr float SQUAD_ANCHOR_DISTANCE = 4.0f;
// Takes the place of the larger anchor distance while the leader moves faster than
// SQUAD_MOVING_SHARE of his top speed.
constexpr float SQUAD_ANCHOR_MOVING = 2.0f;
// A cosine, about that of 45 degrees: a smaller dot product of two unit directions means a wider
// turn.
constexpr double SQUAD_ANCHOR_TURN = 0.707;
constexpr double SQUAD_MOVING_SHARE = 0.1;
// The slot assignment stops trying below this cost.
constexpr float SQUAD_GOOD_ENOUGH = 16.0f;
// Trail entries lie at least this far apart; a leader position is taken
// from the trail only this far from the leader.
constexpr double SQUAD_TRAIL_SPACING = 16.0;
constexpr double SQUAD_TRAIL_FROM_LEADER = 64.0;
constexpr float SQUAD_AFTER_ENGAGEMENT = 10.0f;
constexpr int SQUAD_ACCESS_NAME = 8;
// A defensive member fires only this long after it was struck.
constexpr float SQUAD_DEFENSIVE_FIRE = 6.0f;
constexpr double SQUAD_CHANGE_WEAPON_TIME = 2.0;
// A member following in space moves when farther than this from its
// point, or when the point moved farther than the shift.
constexpr double SQUAD_SPACE_FOLLOW_REACH = 64.0;
constexpr double SQUAD_SPACE_FOLLOW_SHIFT = 32.0;
constexpr unsigned int SQUAD_SPACE_FOLLOW_FLAGS =
    ORDER_FLAG_POINT | ORDER_FLAG_FIRE_ENGAGED | ORDER_FLAG_URGENT_PATH | ORDER_FLAG_MAY_CHEAT;
constexpr float SQUAD_MARKER_WIDTH = 0.5f;

// The order matters, because the tactics are later picked by index: Add_To_Squad takes entry 1 as
// a new member's non-combat tactic.
const char *const SQUAD_TACTIC_NAMES[SQUAD_TACTICS] = {"GearCombat1", "SquadMateFollow", "HuntTarget",
                                                       "SquadMateDefend", "GearPursue1", "SquadMateGuard",
                                                       "HuntTarget"};
// First index is the kind of attack, second the slot in the team. A null name gives a null tactic,
// so those slots have no special one.
const char *const SQUAD_SLOT_TACTIC_NAMES[3][SQUAD_TEAM_SLOTS] = {
    {"Frontal", nullptr, nullptr, nullptr},
    {"FlankLeft1", "FlankLeft2", nullptr, nullptr},
    {"FlankRight1", "FlankRight2", nullptr, nullptr}};

// Yields null for a null name or when no tactical manager exists, so the tables built from it may
// hold null entries.
Base_Tactical_Class *squad_find_tactic(const char *name)
{
    return name && Global_Tactical_Manager ? Global_Tactical_Manager->FindUnitTacticByName(name) : nullptr;
}

// A tactic is stopped in two places, the global manager and the unit's own brain; callers need not
// check for a null unit or a missing brain.
void squad_abort_tactic(Entity_Class *unit)
{
    if (!unit)
        return;
    if (Global_Tactical_Manager)
        Global_Tactical_Manager->Abort(unit);
    if (CBrainContext *c = unit->GetBrain())
        c->AbortTactic();
}

Vector_3D_Class squad_position(Entity_Class *unit)
{
    return unit->Get_Transform()->Position();
}

// The terrain's floor under the point (0 without a terrain).
double squad_floor(const Vector_3D_Class &p)
{
    // FindFloor_Ex wants a plane to fill in; only the height it returns is used here.
    Plane_Class plane;
    return Terrain ? Terrain->FindFloor_Ex(p.x, 0, p.z, plane) : 0;
}

bool squad_out_of_action(Entity_Class *unit)
{
    return AI_Out_Of_Action(unit);
}

// Slots in join order: Alpha 0, Bravo 0, Alpha 1, Bravo 1, ...
template <class F>
void squad_each_slot(squad_type_struct &alpha, squad_type_struct &bravo, F f)
{
    // The callback runs for empty slots too, and it cannot end the walk early, so callers test the
    // unit and remember for themselves that they have found something.
    for (int s = 0; s < SQUAD_TEAM_SLOTS; ++s) {
        f(alpha, s);
        f(bravo, s);
    }
}

// Whether a member has forgotten (or never had) the unit it remembers: its
// memory lasts as long as its alert level's row says.
bool squad_memory_lapsed(const CBrainContext *c, const Entity_Class *remembered, float since)
{
    // Without an alert row a remembered unit never lapses. With a memory time of 10, a unit noted
    // 10 ago is still remembered and one noted 11 ago is not.
    return !remembered || (c->defcon && since > c->defcon->memory_time);
}

}   // namespace

// ---- Construction and membership ---------------------------------------------

Squad_Class::Squad_Class(Entity_Class *the_leader)
{
    MT7_ASSERT_MSG(the_leader != nullptr, "squad.cpp", "TheLeader!=__null");
    // Lists the ways to deal four followers onto four places, in lexicographic order: 0123, then
    // 0132, then 0213. ShufflePositions tries them in this order, so the plain one comes first.
    int order[4] = {0, 1, 2, 3};
    for (int i = 0; i < SQUAD_ORDERINGS; ++i) {
        std::copy(order, order + 4, orderings[i]);
        std::next_permutation(order, order + 4);
    }
    for (int i = 0; i < SQUAD_TACTICS; ++i)
        squad_tactics[i] = squad_find_tactic(SQUAD_TACTIC_NAMES[i]);
    for (int k = 0; k < 3; ++k)
        for (int s = 0; s < SQUAD_TEAM_SLOTS; ++s)
            slot_combat_tactics[k][s] = squad_find_tactic(SQUAD_SLOT_TACTIC_NAMES[k][s]);
    leader = the_leader;
    // With a dead leader the set-up ends here: the tactics and the leader pointer are set, but no
    // brain is linked and no trail or formation is laid.
    if (!leader->IsAlive())
        return;
    // A user-controlled leader is not counted, so such a squad starts from 0 members.
    member_count = leader->IsUserControlled() ? 0 : 1;
    GetMovementSettings();
    if (CBrainContext *c = leader->GetBrain()) {
        c->Hold_Squad(this);
        c->flags |= BRAIN_FLAG_SQUAD_LEADER;
    }
    squad_abort_tactic(leader);
    // The frame must be set before the default formation is applied, since both team frames are
    // computed from it. The first trail entry comes from it as well.
    squad_frame = *leader->Get_Transform();
    trail[0] = squad_frame.Position();
    trail_count = 1;
    Apply_Default_Formation();
}

Squad_Class::~Squad_Class()
{
    Destroy();
}

// Frees what the slots own, their name copies and their voice references; the units are not
// deleted. Each pointer is cleared as it is freed, so an explicit call followed by the destructor
// frees nothing twice.
void Squad_Class::Destroy()
{
    members.Purge();
    squad_each_slot(alpha, bravo, [](squad_type_struct &team, int s) {
        delete[] team.units[s].name;
        team.units[s].name = nullptr;
        Hold_Voice(team.units[s], nullptr);
    });
}

// The new reference is taken before the old one is released. Giving a slot the voice it already
// holds then goes from 1 to 2 and back to 1, where the other order could destroy the provider on
// the way. Null just lets go of the old voice.
void Squad_Class::Hold_Voice(squad_unit_slot &slot, SquadMate_Dialog_Provider *voice)
{
    if (voice)
        voice->Add_Ref();
    if (slot.voice)
        slot.voice->Release();
    slot.voice = voice;
}

// Picks the space or the ground default by terrain type, copies it into both teams and derives
// their frames from squad_frame, which must be current. Without a formation manager both teams
// share the squad's frame.
void Squad_Class::Apply_Default_Formation()
{
    const bool space = Terrain && Terrain->IsSpaceTerrain();
    SQUAD_LIBRARY_ELEMENT *sle =
        Squad_Formation_Library[space ? SQUAD_DEFAULT_SPACE_FORMATION : SQUAD_DEFAULT_FORMATION];
    MT7_ASSERT_MSG(sle != nullptr, "squad.cpp", "sle!=__null");
    Apply_Library_Element(&alpha.formation, &sle->alpha);
    Apply_Library_Element(&bravo.formation, &sle->bravo);
    if (Global_Formation_Manager) {
        alpha.frame = Global_Formation_Manager->Compute_Base_Position(&squad_frame, &alpha.formation);
        bravo.frame = Global_Formation_Manager->Compute_Base_Position(&squad_frame, &bravo.formation);
    } else {
        alpha.frame = bravo.frame = squad_frame;
    }
}

// Seats the unit in the first empty slot in join order, then sets up its brain, orders and name.
// With Alpha 0, Bravo 0 and Alpha 1 taken, it gets Bravo 1. A full squad leaves the unit
// untouched.
void Squad_Class::Add_To_Squad(Entity_Class *unit, char *name)
{
    if (!unit)
        return;
    squad_type_struct *team = nullptr;
    int slot = -1;
    squad_each_slot(alpha, bravo, [&](squad_type_struct &t, int s) {
        if (!team && !t.units[s].unit) {
            team = &t;
            slot = s;
        }
    });
    if (!team)
        return;
    CBrainContext *c = unit->GetBrain();
    squad_unit_slot &u = team->units[slot];
    // Bravo's slots are numbered after Alpha's: with four slots to a team, Bravo 1 is stored as 5.
    // GetSquadMateByID numbers the members differently.
    if (c)
        c->squad_slot = static_cast<uint16_t>(team == &alpha ? slot : slot + SQUAD_TEAM_SLOTS);
    u.unit = unit;
    if (name) {
        // The slot owns its copy of the name, so an earlier copy left in a reused slot is freed
        // first.
        delete[] u.name;
        u.name = new char[std::strlen(name) + 1];
        std::strcpy(u.name, name);
        unit->Set_Targeting_ID(name);
    }
    // The count is the highest seat filled plus one, not the number of units: filling slot 2 gives
    // 3 even if slot 1 is empty.
    team->count = std::max(team->count, slot + 1);
    squad_abort_tactic(unit);
    if (c) {
        c->flags |= BRAIN_FLAG_SQUADMATE;
        c->speed_factor = SQUAD_SPEED_FACTOR;
        c->Hold_Squad(this);
    }
    // The standing order is changed before Revert, which copies it to the active order and on to
    // the brain.
    u.standing.non_combat_tactic = squad_tactics[1];
    u.standing.defensive = false;
    // A human's own choices are never overwritten.
    if (!unit->isHuman())
        Revert(u);
    // The cast matters because isalpha is undefined for negative char values.
    if (name && std::isalpha(static_cast<unsigned char>(name[0]))) {
        // The zeroed buffer has one byte more than strncpy may fill, so the text stays terminated:
        // Sergeant1 is cut to Sergeant.
        char access[SQUAD_ACCESS_NAME + 1] = {};
        std::strncpy(access, name, SQUAD_ACCESS_NAME);
        unit->Set_Access_Name(access);
    }
    unit->PurgeOrders();
    ++member_count;
    members.Append(unit);
}

void Squad_Class::Remove_From_Squad(Entity_Class *unit)
{
    if (!unit)
        return;
    if (CBrainContext *c = unit->GetBrain())
        c->flags = static_cast<unsigned char>(c->flags & ~BRAIN_FLAG_SQUADMATE);
    // The count falls only when the unit was really listed, so removing it a second time does not
    // lower it again.
    if (members.Find(unit)) {
        members.Extract(unit);
        --member_count;
    }
}

// A unit from outside is enlisted first, so it gets a member's brain set-up, and is then taken out
// of its slot again. It stays in the members list.
void Squad_Class::Set_As_Leader(Entity_Class *unit)
{
    if (!unit)
        return;
    if (!members.Find(unit))
        Add_To_Squad(unit, nullptr);
    leader = unit;
    for (squad_type_struct *team : {&alpha, &bravo}) {
        for (int s = 0; s < team->count; ++s) {
            if (team->units[s].unit != unit)
                continue;
            // The units behind the new leader move down one place so that the team stays packed.
            // If B is promoted out of A, B, C, then A and C remain and the count falls from 3 to
            // 2.
            for (int k = s; k + 1 < team->count; ++k)
                team->units[k].unit = team->units[k + 1].unit;
            team->units[team->count - 1].unit = nullptr;
            --team->count;
            return;
        }
    }
}

void Squad_Class::Activate()
{
    status = SQUAD_ACTIVE;
    added = true;
    movement_required = false;
}

// Ends a temporary order by copying the standing one over it. Simulate_Unit does this when the
// unit to be defended or attacked is gone.
void Squad_Class::Revert(squad_unit_slot &slot)
{
    slot.active = slot.standing;
    Revert_Context(slot);
}

// Writes the slot's active order, not the standing one, into the brain. The running tactic and
// queued orders are dropped afterwards, since they were chosen under the old settings.
void Squad_Class::Revert_Context(squad_unit_slot &slot)
{
    Entity_Class *unit = slot.unit;
    CBrainContext *c = unit ? unit->GetBrain() : nullptr;
    if (!c)
        return;
    c->combat_tactic = slot.active.combat_tactic;
    c->post_combat_tactic = slot.active.post_combat_tactic;
    c->non_combat_tactic = slot.active.non_combat_tactic;
    c->defensive = slot.active.defensive ? 1 : 0;
    c->hold_fire = slot.active.hold_fire ? 1 : 0;
    squad_abort_tactic(unit);
    unit->PurgeOrders();
}

// ---- Positions -----------------------------------------------------------------

LONG_VECTOR_3D Squad_Class::Slot_Position(squad_type_struct &team, int slot)
{
    return Slot_Position(team, slot, team.formation);
}

// Without a formation manager every slot of the team falls on the origin of the team's frame.
LONG_VECTOR_3D Squad_Class::Slot_Position(squad_type_struct &team, int slot, FIRETEAM_INFO &formation)
{
    if (!Global_Formation_Manager) {
        LONG_VECTOR_3D at;
        at.x = team.frame.p[0];
        at.y = team.frame.p[1];
        at.z = team.frame.p[2];
        return at;
    }
    return Global_Formation_Manager->Get_Unit_Position(slot, &team.frame, &formation);
}

// Brings every frame back to the leader and returns the teams to the default formation, unlike
// ForceFormation, which keeps the current one. The library entry is checked first because
// Apply_Default_Formation asserts that it exists.
void Squad_Class::ResetPosition(unsigned)
{
    squad_frame = follow_frame = alpha_follow_frame = bravo_follow_frame = *leader->Get_Transform();
    const bool space = Terrain && Terrain->IsSpaceTerrain();
    if (Squad_Formation_Library[space ? SQUAD_DEFAULT_SPACE_FORMATION : SQUAD_DEFAULT_FORMATION])
        Apply_Default_Formation();
    else
        alpha.frame = bravo.frame = squad_frame;
}

// Puts the members on their slots at once instead of letting them walk. The trail restarts from
// the leader's present place, and the team frames are recomputed before slot positions are read
// from them.
void Squad_Class::ForceFormation()
{
    squad_frame = *leader->Get_Transform();
    trail[0] = squad_frame.Position();
    trail_count = 1;
    if (Global_Formation_Manager) {
        alpha.frame = Global_Formation_Manager->Compute_Base_Position(&squad_frame, &alpha.formation);
        bravo.frame = Global_Formation_Manager->Compute_Base_Position(&squad_frame, &bravo.formation);
    }
    for (squad_type_struct *team : {&alpha, &bravo})
        for (int s = 0; s < SQUAD_TEAM_SLOTS; ++s) {
            Entity_Class *unit = team->units[s].unit;
            if (!unit)
                continue;
            Vector_3D_Class at = Slot_Position(*team, s);
            Plane_Class plane;
            // The slot's height comes from the formation, so over terrain it is replaced by the
            // floor's height at that spot.
            if (Terrain)
                at.y = Terrain->FindFloor_Ex(at.x, at.y, at.z, plane);
            // Home moves along with the unit, so it does not keep pointing to the place the unit
            // has just left.
            if (CBrainContext *c = unit->GetBrain())
                c->home = at;
            unit->Teleport(at);
        }
    PurgeUnitOrders(4, 0);
}

// Mission start: the members, Alpha's slots then Bravo's, take the spawn
// points of the list in turn, until either runs out.
void Squad_Class::ForceSpawnPoints(Single_List_Class<CSpawn_Class *> *points)
{
    if (!points)
        return;
    CSpawn_Class **point = points->Begin();
    for (squad_type_struct *team : {&alpha, &bravo})
        for (int s = 0; s < SQUAD_TEAM_SLOTS && point; ++s) {
            Entity_Class *unit = team->units[s].unit;
            if (!unit)
                continue;
            if (*point)
                Place_At_Spawn(unit, **point);
            // Only an occupied slot uses up a point. A null entry in the list uses up a turn as
            // well and leaves its unit where it stands.
            point = points->Next();
        }
}

// The unit stands at the spawn point's frame, makes it its origin and
// home, and runs the point's mission script (registered with the brain
// manager to do so).
void Squad_Class::Place_At_Spawn(Entity_Class *unit, CSpawn_Class &point)
{
    const Matrix_3D_Class frame = *point.Get_Transform();
    Vector_3D_Class at = frame.Position();
    if (CBrainContext *c = unit->GetBrain())
        c->origin = c->home = at;
    *unit->Get_Transform() = frame;
    unit->Teleport(at);
    Script_Class *script = point.GetScript();
    if (script && script != unit->GetScript()) {
        // The new script gains its reference before the old one is released. A point without a
        // script, or with the one the unit already has, changes nothing here.
        script->Add_Ref();
        if (Script_Class *old = unit->GetScript())
            old->Release();
        unit->Lend_Script(script);
    }
    // Also reached when the point brought no script, as long as the unit has one of its own.
    if (unit->GetScript() && Global_AI_Manager)
        Global_AI_Manager->AddEntity(unit);
}

// ---- Per frame -------------------------------------------------------------------

// A fallen leader still takes one status pass: it lets the followers go
// (their tactics aborted, their member bit cleared) and leaves the squad
// leaderless. A leaderless squad rests unless, in a network game, its
// leader lives again.
void Squad_Class::Simulate(double)
{
    if (!leader)
        return;
    if (status == SQUAD_LEADERLESS) {
        if (!(Global_Config && Global_Config->IsMultiPlayer() && leader->IsAlive()))
            return;
        status = SQUAD_ACTIVE;
    }
    // Only a living leader's bit is cleared; a fallen leader's flags are left as they are for the
    // status pass.
    if (CBrainContext *c = leader->IsAlive() ? leader->GetBrain() : nullptr)
        c->flags = static_cast<unsigned char>(c->flags & ~BRAIN_FLAG_TACTIC_RUNNING);
    ComputeStatus();
}

// A team under any other order keeps its frame, so its slot positions stay put while the leader
// moves on.
void Squad_Class::TeamFollow(squad_type_struct *team, Matrix_3D_Class &frame)
{
    MT7_ASSERT_MSG(team != nullptr, "squad.cpp", "Team");
    if (team->team_order.kind == SQUAD_ORDER_FOLLOW)
        team->frame = frame;
}

void Squad_Class::Simulate_Team(squad_type_struct *team, Matrix_3D_Class &frame, double dt)
{
    TeamFollow(team, frame);
    for (unsigned int s = 0; s < SQUAD_TEAM_SLOTS; ++s)
        Simulate_Unit(team, s, frame, dt);
}

// Lifts a unit to the ratings stored by GetMovementSettings and never lowers it: against a stored
// 40, a unit rated 30 becomes 40 and one rated 50 stays at 50. In space the three ratings are left
// alone and only the top speed is set.
void Squad_Class::UpdateMovementSettings(Entity_Class *unit)
{
    if (!(Terrain && Terrain->IsSpaceTerrain())) {
        if (unit->GetManoeuvrability() < movement_ratings[0]) {
            unit->SetManoeuvrability(movement_ratings[0]);
            unit->SetSteering();
        }
        if (unit->GetMovement2Speed() < movement_ratings[1])
            unit->SetMovement2Speed(movement_ratings[1]);
        if (unit->GetMovement1Speed() < movement_ratings[2])
            unit->SetMovement1Speed(movement_ratings[2]);
    }
    // SetMaxSpeed takes the speed rating and scales it by six itself.
    unit->SetMaxSpeed(unit->GetMovement1Speed());
}

// Reports the frame's events to the unit's voice, then checks whether its active order has run
// out. The voice part comes before the early returns, so commanded and cinematic units still
// speak.
void Squad_Class::Simulate_Unit(squad_type_struct *team, unsigned int unit_id, Matrix_3D_Class &, double dt)
{
    MT7_ASSERT_MSG(team != nullptr, "squad.cpp", "Team");
    MT7_ASSERT_MSG(unit_id < SQUAD_TEAM_SLOTS, "squad.cpp", "unit_id<4");
    squad_unit_slot &slot = team->units[unit_id];
    Entity_Class *unit = slot.unit;
    CBrainContext *c = unit ? unit->GetBrain() : nullptr;
    if (!c)
        return;
    UpdateMovementSettings(unit);
    // A blow struck by the squad's own leader does not raise this line.
    if (c->hit_signal && c->last_striker != leader)
        UnitSquawk(SQUAD_DIALOG_ATTACKED, slot.voice);
    if (!unit->IsAlive() || squad_out_of_action(unit))
        UnitSquawk(SQUAD_DIALOG_DEATH, slot.voice);
    if (CheckKillUser(unit, c))
        UnitSquawk(SQUAD_DIALOG_SHOT_BY_USER1, slot.voice);
    if (c->enemy_killed_previous)
        UnitSquawk(SQUAD_DIALOG_TAUNT, slot.voice);
    if (slot.voice)
        slot.voice->PlayDialog(dt);
    // Such a unit is being directed by something else, so its order is neither checked nor
    // reverted.
    if ((c->flags & BRAIN_FLAG_COMMANDED) || c->cinematic)
        return;
    Entity_Class *watched = nullptr;
    switch (slot.active.kind) {
    case SQUAD_ORDER_POINT:
    case SQUAD_ORDER_HOLD:
        c->origin = slot.standing.point;
        return;
    case SQUAD_ORDER_DEFEND:
        watched = c->focus_unit;
        break;
    case SQUAD_ORDER_ATTACK:
        watched = c->weapons_target;
        break;
    default:
        return;
    }
    // A defend or attack order lasts as long as the unit it watches. Once that unit is null or
    // dead, the member goes back to its standing order.
    if (watched && watched->IsAlive())
        return;
    Revert(slot);
}

// Re-anchors the follow frames when the leader has gone far enough or turned enough, and otherwise
// only runs the reshuffle timer. A step of 3 is ignored from a slow leader (limit 4) but counts
// for a moving one (limit 2). movement_required tells whether this call re-anchored.
void Squad_Class::FollowLeader(double dt)
{
    Matrix_3D_Class frame = *leader->Get_Transform();
    movement_required = false;
    float threshold = SQUAD_ANCHOR_DISTANCE;
    // A distance is never below zero, so a limit of -1 forces the re-anchoring even if the leader
    // turned on the spot. A turn of 60 degrees gives 0.5 and passes this test.
    if (frame.Row(2).Dot_Product(follow_frame.Row(2)) < SQUAD_ANCHOR_TURN)
        threshold = -1;
    else if (leader->GetGroundSpeed() > SQUAD_MOVING_SHARE * leader->GetMaxSpeed())
        threshold = SQUAD_ANCHOR_MOVING;
    Vector_3D_Class here = frame.Position(), anchored = follow_frame.Position();
    if (AILIB_quick_distance3D(here, anchored) > threshold) {
        movement_required = true;
        follow_frame = alpha_follow_frame = bravo_follow_frame = frame;
        AttemptNewLeaderPosition();
        ShufflePositions();
        return;
    }
    ShufflePositions(dt);
}

// Repeats the shuffle at intervals while the anchor stands still. The full shuffle restarts the
// same timer, so one caused by the leader's movement also puts off the next timed one.
void Squad_Class::ShufflePositions(double dt)
{
    reshuffle_timer -= static_cast<float>(dt);
    if (reshuffle_timer < 0) {
        ShufflePositions();
        reshuffle_timer = SQUAD_RESHUFFLE_TIME;
    }
}

// Puts the first four followers on the four front slots in the cheapest way.
void Squad_Class::ShufflePositions()
{
    reshuffle_timer = SQUAD_RESHUFFLE_TIME;
    CBrainContext *candidates[4] = {};
    Vector_3D_Class from[4];
    int count = 0;
    squad_each_slot(alpha, bravo, [&](squad_type_struct &team, int s) {
        Entity_Class *unit = team.units[s].unit;
        CBrainContext *c = unit ? unit->GetBrain() : nullptr;
        if (!c)
            return;
        // The first four followers with a brain, in join order, compete for the front places;
        // later ones go to their own slot.
        if (count < 4) {
            candidates[count] = c;
            from[count++] = squad_position(unit);
        } else {
            c->home = Slot_Position(team, s);
        }
    });
    Vector_3D_Class targets[4] = {Slot_Position(alpha, 0), Slot_Position(alpha, 1), Slot_Position(bravo, 0),
                                  Slot_Position(bravo, 1)};
    float best_cost = SQUAD_NO_DISTANCE;
    int best = 0;
    // Followers are tried against the orderings until one costs less than 16, for example four
    // followers each less than 2 from their places. With no followers the cost is 0, and the loop
    // ends after one round.
    for (int o = 0; o < SQUAD_ORDERINGS && best_cost >= SQUAD_GOOD_ENOUGH; ++o) {
        float cost = 0;
        for (int k = 0; k < count; ++k) {
            const float d = static_cast<float>(AILIB_true_distance(from[k], targets[orderings[o][k]]));
            // Squaring favours several middling walks over one long one: 7 and 7 cost 98, while 1
            // and 10 cost 101 although their sum is smaller.
            cost += d * d;
        }
        // The strict comparison keeps the earlier of two equal orderings. With fewer than four
        // followers many are equal, as they differ only in places nobody takes.
        if (cost < best_cost) {
            best_cost = cost;
            best = o;
        }
    }
    for (int k = 0; k < count; ++k)
        candidates[k]->home = targets[orderings[best][k]];
}

// Records the leader's place on the trail if a body of his size fits there and no entry lies
// within the spacing. Without a path finder the fit is not tested.
void Squad_Class::AttemptNewLeaderPosition()
{
    Vector_3D_Class here = squad_position(leader);
    const float radius = static_cast<float>(leader->Get_bSphere().radius);
    if (PathFinder && !PathFinder->IsValid(leader, here, here, 0, radius))
        return;
    double farthest = -1;
    uint32_t far_index = 0;
    for (uint32_t i = 0; i < trail_count; ++i) {
        const double d = AILIB_quick_distance3D(here, trail[i]);
        if (d < SQUAD_TRAIL_SPACING)
            return;
        if (d > farthest) {
            farthest = d;
            far_index = i;
        }
    }
    // A full trail gives up the entry farthest from the leader, so it stays around him; from then
    // on its entries are no longer in order of time.
    if (trail_count < SQUAD_TRAIL_SIZE)
        trail[trail_count++] = here;
    else
        trail[far_index] = here;
}

// Looks for a trail place where the unit can be put out of sight, and returns it through point,
// which is left alone on failure. Of the entries that pass, the one nearest to point wins.
bool Squad_Class::FindBestLeaderPosition(Entity_Class *unit, Vector_3D_Class &point)
{
    if (!unit || trail_count == 0)
        return false;
    Vector_3D_Class at = squad_position(unit), boss = squad_position(leader);
    const double reach = AILIB_quick_distance3D(at, point);
    // The off-screen sphere is as large as the leader.
    const double radius = leader->Get_bSphere().radius;
    double best = SQUAD_NO_DISTANCE;
    int found = -1;
    for (uint32_t i = 0; i < trail_count; ++i) {
        const double d = AILIB_quick_distance3D(trail[i], point);
        // An entry must be no farther from the point than the unit already is, and not close to
        // the leader. For a unit 200 away, an entry 150 from the point and 90 from the leader
        // passes; one 30 from the point but 50 from the leader does not.
        if (d > reach || AILIB_quick_distance3D(trail[i], boss) < SQUAD_TRAIL_FROM_LEADER)
            continue;
        SPHERE sphere = {trail[i].x, trail[i].y, trail[i].z, radius};
        if (!unit->Offscreen(sphere) || d >= best)
            continue;
        best = d;
        found = static_cast<int>(i);
    }
    if (found < 0)
        return false;
    point = trail[found];
    return true;
}

// Empties the slot, so Add_To_Squad can fill it again. The team's count is not lowered, which is
// why loops up to the count still test for a null unit.
void Squad_Class::Drop_Member(squad_unit_slot &slot)
{
    Entity_Class *unit = slot.unit;
    slot.unit = nullptr;
    if (members.Find(unit)) {
        members.Extract(unit);
        --member_count;
    }
}

// False when the member was dropped (dead, or out of action).
bool Squad_Class::Keep_Member(squad_unit_slot &slot)
{
    Entity_Class *unit = slot.unit;
    if (!unit)
        return false;
    // A dead member under user control keeps its seat, unless it counts as out of action.
    if ((!unit->IsUserControlled() && !unit->IsAlive()) || squad_out_of_action(unit)) {
        Drop_Member(slot);
        return false;
    }
    return true;
}

void Squad_Class::ComputeStatus()
{
    any_engaged = false;
    const bool network = Global_Config && Global_Config->IsMultiPlayer();
    if (network) {
        // In a network game the pass only clears the slots of lost members: any_engaged stays
        // false, and the engagement phase and the leader's flags are not updated.
        squad_each_slot(alpha, bravo, [&](squad_type_struct &team, int s) { Keep_Member(team.units[s]); });
        return;
    }
    CBrainContext *boss = leader->GetBrain();
    if (leader->IsAlive()) {
        for (int i = 0; i < SQUAD_TEAM_SLOTS; ++i) {
            any_engaged |= boss && boss->IsEngaged();
            // Keep_Member must come first. It may empty the slot, and the short circuit then keeps
            // the null unit from being used.
            for (squad_type_struct *team : {&alpha, &bravo})
                if (Keep_Member(team->units[i]) && team->units[i].unit->GetBrain())
                    any_engaged |= team->units[i].unit->GetBrain()->IsEngaged();
        }
    } else {
        // The list keeps the loop's place itself, as Next takes no position, so nothing called
        // from the body may walk members too.
        for (Entity_Class **m = members.Begin(); m; m = members.Next()) {
            squad_abort_tactic(*m);
            if (CBrainContext *c = (*m)->GetBrain())
                c->flags = static_cast<unsigned char>(c->flags & ~BRAIN_FLAG_SQUADMATE);
        }
        status = SQUAD_LEADERLESS;
    }
    if (boss)
        boss->engaged = static_cast<unsigned char>(any_engaged ? boss->engaged | ENGAGED_THIS_FRAME
                                                               : boss->engaged & ~ENGAGED_THIS_FRAME);
    // The phase goes to 1 during a fight and to 2 on the first quiet pass after it. Only that step
    // loads the timer, so later quiet passes do not restart it, and a new fight returns the phase
    // to 1.
    if (any_engaged) {
        engagement_phase = 1;
    } else if (engagement_phase == 1) {
        engagement_phase = 2;
        after_engagement_time = SQUAD_AFTER_ENGAGEMENT;
    }
}

// ---- Direct control of the members -------------------------------------------------

void Squad_Class::UnitFire(Entity_Class *unit)
{
    CBrainContext *c = unit ? unit->GetBrain() : nullptr;
    if (!c)
        return;
    Entity_Class *target = c->weapons_target;
    bool fire = c->IsEngaged() && target && target->IsAlive() && c->target_visible;
    // A defensive unit answers fire only while the blow is fresh.
    if (fire && c->defensive)
        fire = c->last_striker && c->time_since_struck < SQUAD_DEFENSIVE_FIRE;
    if (!fire) {
        // The weapon is stopped on every pass without a reason to fire, so shooting ends when the
        // target dies or goes out of sight. For a defensive unit a blow 5 ago still allows fire;
        // one 7 ago does not.
        unit->StopWeapon();
        return;
    }
    unit->Aim(target);
    unit->FireWeapon();
}

void Squad_Class::CheckWeapon(Entity_Class *unit)
{
    if (!unit)
        return;
    order_param_union weapon{};
    // The choice travels as an integer in the order's parameter; without a brain manager it is -1.
    weapon.i = Global_AI_Manager ? Global_AI_Manager->PickWeapon(unit) : -1;
    GiveOrder(unit, ORDER_CHGWPN, 0, SQUAD_CHANGE_WEAPON_TIME, &weapon, nullptr, nullptr);
}

// Clears the members' tactics only if none of them is engaged. The first walk settles this for the
// whole squad before the second one aborts anything.
void Squad_Class::Engage()
{
    for (Entity_Class **m = members.Begin(); m; m = members.Next())
        if (*m && (*m)->GetBrain() && (*m)->GetBrain()->IsEngaged())
            return;
    for (Entity_Class **m = members.Begin(); m; m = members.Next())
        squad_abort_tactic(*m);
}

bool Squad_Class::IsExecutingUnitOrders()
{
    for (Entity_Class **m = members.Begin(); m; m = members.Next())
        if (*m && (*m)->IsExecuting_Orders())
            return true;
    return false;
}

void Squad_Class::Compute_Movement(float turn, float throttle)
{
    squad_each_slot(alpha, bravo, [&](squad_type_struct &team, int s) {
        if (Entity_Class *unit = team.units[s].unit)
            unit->Compute_Movement(turn, throttle);
    });
}

// Keeps a unit near a moving point in space. At 50 from a point that shifted by 10 it stops; after
// a shift of 40 it gets new orders; at 100 with a shift of 10 it carries on with the orders it
// has, or gets new ones if it has none.
void Squad_Class::SpaceUnitFollow(Entity_Class *unit, Vector_3D_Class &point)
{
    CBrainContext *c = unit ? unit->GetBrain() : nullptr;
    if (!c)
        return;
    // The origin holds the point of the previous call and must be read before it is overwritten.
    // The shift is thus measured from call to call, and a slow drift shows only through the
    // distance to the unit.
    Vector_3D_Class previous = c->origin, here = squad_position(unit);
    c->origin = point;
    const bool far = AILIB_quick_distance3D(here, point) > SQUAD_SPACE_FOLLOW_REACH;
    const bool moved = AILIB_quick_distance3D(point, previous) > SQUAD_SPACE_FOLLOW_SHIFT;
    if (!far && !moved) {
        unit->EnterStaticMode();
        unit->Compute_Movement(0, 0);
        return;
    }
    // Orders under way stand while their point has hardly moved.
    if (!moved && unit->IsExecuting_Orders())
        return;
    // The old orders are cleared first, so the new move replaces them instead of waiting behind
    // them.
    unit->PurgeOrders();
    Squad_Move(unit, point, SQUAD_SPACE_FOLLOW_FLAGS);
}

void Squad_Class::Draw_Point(Camera_Class &camera, Vector_3D_Class p, unsigned long colour)
{
    const double floor = squad_floor(p);
    DrawLine(camera, Vector_3D_Class(p.x, floor + 1, p.z), Vector_3D_Class(p.x, floor + 11, p.z), colour,
              SQUAD_MARKER_WIDTH);
}

// Both ends use the floor height under the first point, so the line is level and does not follow
// the ground towards the second.
void Squad_Class::Draw_Vector(Camera_Class &camera, Vector_3D_Class a, Vector_3D_Class b, unsigned long colour)
{
    const double floor = squad_floor(a);
    DrawLine(camera, Vector_3D_Class(a.x, floor + 1.2, a.z), Vector_3D_Class(b.x, floor + 1.2, b.z), colour,
              SQUAD_MARKER_WIDTH);
}

// ---- Queries ---------------------------------------------------------------------

int Squad_Class::GetSide()
{
    return leader ? leader->GetSide() : 0;
}

// Index 1 holds the Movement2 speed and index 2 the Movement1 speed; UpdateMovementSettings relies
// on this order.
void Squad_Class::GetMovementSettings()
{
    movement_ratings[0] = leader->GetManoeuvrability();
    movement_ratings[1] = leader->GetMovement2Speed();
    movement_ratings[2] = leader->GetMovement1Speed();
}

// For an empty slot or an index out of range the team frame's position stands in.
Vector_3D_Class Squad_Class::GetAlphaUnitPosition(int slot)
{
    Entity_Class *unit = GetAlphaSquadMate(slot);
    return unit ? squad_position(unit) : alpha.frame.Position();
}

Vector_3D_Class Squad_Class::GetBravoUnitPosition(int slot)
{
    Entity_Class *unit = GetBravoSquadMate(slot);
    return unit ? squad_position(unit) : bravo.frame.Position();
}

Entity_Class *Squad_Class::GetAlphaSquadMate(int slot)
{
    return slot >= 0 && slot < SQUAD_TEAM_SLOTS ? alpha.units[slot].unit : nullptr;
}

Entity_Class *Squad_Class::GetBravoSquadMate(int slot)
{
    return slot >= 0 && slot < SQUAD_TEAM_SLOTS ? bravo.units[slot].unit : nullptr;
}

char *Squad_Class::GetAlphaSquadMateName(int slot)
{
    return slot >= 0 && slot < SQUAD_TEAM_SLOTS ? alpha.units[slot].name : nullptr;
}

char *Squad_Class::GetBravoSquadMateName(int slot)
{
    return slot >= 0 && slot < SQUAD_TEAM_SLOTS ? bravo.units[slot].name : nullptr;
}

// Even numbers are Alpha and odd ones Bravo, in join order, so 5 is Bravo 2. Negative numbers are
// refused first because -1 / 2 is 0 and would name Bravo 0. Numbers that are too high come back
// null from the range check.
Entity_Class *Squad_Class::GetSquadMateByID(int id)
{
    if (id < 0)
        return nullptr;
    return id % 2 == 0 ? GetAlphaSquadMate(id / 2) : GetBravoSquadMate(id / 2);
}

Entity_Class *Squad_Class::GetSquadMateByName(char *name)
{
    if (!name)
        return nullptr;
    Entity_Class *found = nullptr;
    squad_each_slot(alpha, bravo, [&](squad_type_struct &team, int s) {
        // A slot that has kept its name but lost its unit yields null, so the search goes on to a
        // later slot of the same name.
        if (!found && team.units[s].name && std::strcmp(team.units[s].name, name) == 0)
            found = team.units[s].unit;
    });
    return found;
}

// The search stops once something closer than the limit is found, so a result below the limit need
// not be the smallest. With a limit of 50 and a first member at 40, it returns 40 even if a later
// one stands at 10.
float Squad_Class::Closest_Unit_Distance(Vector_3D_Class p, float limit)
{
    float distance = SQUAD_NO_DISTANCE;
    if (leader && leader->IsAlive()) {
        Vector_3D_Class at = squad_position(leader);
        distance = static_cast<float>(AILIB_quick_distance3D(p, at));
    }
    for (Entity_Class **m = members.Begin(); m && distance >= limit; m = members.Next()) {
        Vector_3D_Class at = squad_position(*m);
        distance = std::min(distance, static_cast<float>(AILIB_quick_distance3D(p, at)));
    }
    return distance;
}

float Squad_Class::Farthest_Unit_Distance(Vector_3D_Class p, float)
{
    float distance = SQUAD_NO_FARTHEST;
    // A user-controlled leader is left out here, although Closest_Unit_Distance does count him.
    if (leader && !leader->IsUserControlled() && leader->IsAlive()) {
        Vector_3D_Class at = squad_position(leader);
        distance = std::max(distance, static_cast<float>(AILIB_quick_distance3D(p, at)));
    }
    for (Entity_Class **m = members.Begin(); m; m = members.Next()) {
        Vector_3D_Class at = squad_position(*m);
        distance = std::max(distance, static_cast<float>(AILIB_quick_distance3D(p, at)));
    }
    return distance;
}

// The leader is considered first, and a later unit must be strictly closer, so ties go to the
// earlier one. A leader who is also in the members list is measured twice without effect. Null
// comes back if there was nobody to consider.
Entity_Class *Squad_Class::Closest_Unit(Vector_3D_Class p, float &distance)
{
    distance = SQUAD_NO_DISTANCE;
    Entity_Class *closest = nullptr;
    auto consider = [&](Entity_Class *unit) {
        Vector_3D_Class at = squad_position(unit);
        const float d = static_cast<float>(AILIB_quick_distance3D(p, at));
        if (d < distance) {
            distance = d;
            closest = unit;
        }
    };
    if (leader && leader->IsAlive())
        consider(leader);
    for (Entity_Class **m = members.Begin(); m; m = members.Next())
        consider(*m);
    return closest;
}

// Selectors 0 and 1 name one slot of Alpha or Bravo; 2, 3 and 4 stand for all of Alpha, all of
// Bravo, or both. The ids are added to whatever the list already holds, and outside a network game
// nothing is added.
void Squad_Class::GetNetworkSquadList(unsigned int selector, unsigned int slot, Single_List_Class<unsigned short> &ids)
{
    if (!Global_Config || !Global_Config->IsMultiPlayer())
        return;
    auto add = [&ids](Entity_Class *unit) {
        if (unit)
            ids.Append(unit->GetNetworkId());
    };
    switch (selector) {
    case 0:
    case 1:
        if (slot < SQUAD_TEAM_SLOTS)
            add((selector == 0 ? alpha : bravo).units[slot].unit);
        return;
    case 2:
    case 3:
    case 4:
        for (squad_type_struct *team : {&alpha, &bravo}) {
            if ((team == &alpha && selector == 3) || (team == &bravo && selector == 2))
                continue;
            for (int s = 0; s < team->count && s < static_cast<int>(SQUAD_TEAM_SLOTS); ++s)
                add(team->units[s].unit);
        }
        return;
    default:
        return;
    }
}

// The squad's members learn who shot at (struck) one of them, each unless it
// still remembers a shooter (striker) of its own.
void Squad_Class::SetLastShooting(CBullet *bullet)
{
    Remember(bullet, &CBrainContext::last_shooter, &CBrainContext::time_since_shot);
}

void Squad_Class::SetLastStriking(CBullet *bullet)
{
    Remember(bullet, &CBrainContext::last_striker, &CBrainContext::time_since_struck);
}

// The two member pointers must name a matching pair, a unit and the time since it was noted. With
// a memory time of 10, a member whose note is 4 old keeps it, while one whose note is 12 old takes
// the bullet's owner and starts again from 0.
void Squad_Class::Remember(CBullet *bullet, Entity_Class *CBrainContext::*who, float CBrainContext::*since)
{
    if (!bullet)
        return;
    for (Entity_Class **m = members.Begin(); m; m = members.Next()) {
        CBrainContext *c = *m ? (*m)->GetBrain() : nullptr;
        if (c && squad_memory_lapsed(c, c->*who, c->*since)) {
            c->*who = bullet->owner;
            c->*since = 0;
        }
    }
}

