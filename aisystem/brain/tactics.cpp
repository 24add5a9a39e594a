/*
 * Chooses and runs the behaviour of units that have a brain. Rows from static tables become tactic
 * objects, filed by unit class slot and category or kept as specials found by name.
 * Best_Unit_Tactic picks the legal tactic with the highest success rate, Submit_Tactical_Unit ties
 * a tactic to a unit through a pooled record, and Simulate updates the active records until the
 * tactic, the brain's running flag or the unit's death ends the run. Ended records go through the
 * dead list back to the pool. A tactic object is shared by the units running it, so what belongs
 * to one unit lives in its record.
 */
#include "aisystem/brain/tactics.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "aisystem/brain/ailib.h"
#include "gameobjs/entity/entity.h"
#include "host/mt7_assert.h"
#include "host/mt7_log.h"
#include "terrain/collision.h"
#include "terrain/terrain.h"

namespace {


// Unit class -> slot of the unit lists; other classes use the default slot.
constexpr int CLASS_SLOTS[][2] = {{2, 0}, {3, 1}, {5, 2}, {4, 3}, {7, 4}, {8, 5}, {9, 6}, {10, 7}, {6, 8}};

// The evasion points run along the four sides of this square.
constexpr double EVASION_LOW = 50, EVASION_HIGH = 4000, EVASION_STEP = 256;
// Points this close to the unit or to its enemies are not fled to.
constexpr double EVASION_MIN_DISTANCE = 256;


} // namespace

// ---------------------------------------------------------------------------
// Tactic base

Base_Tactical_Class::Base_Tactical_Class(const char *name) : CMetaClass(name) {}

// Legality builds up: a call adds one category and clears none, so repeated calls make a tactic
// valid for several. A category other than the three is ignored.
void Base_Tactical_Class::ValidateOperation(unsigned category)
{
    if (category == TACTIC_PATROL)
        legal_patrol = true;
    else if (category == TACTIC_COMBAT)
        legal_combat = true;
    else if (category == TACTIC_PURSUE)
        legal_pursue = true;
}

bool Base_Tactical_Class::IsOperationValid(unsigned category) const
{
    switch (category) {
    case TACTIC_PATROL:
        return legal_patrol;
    case TACTIC_COMBAT:
        return legal_combat;
    case TACTIC_PURSUE:
        return legal_pursue;
    // Unknown numbers are refused, so a mode outside the three categories makes Update end the
    // run.
    default:
        return false;
    }
}

// Tests the mode the unit's brain is in now, not the category of the list the tactic came from.
// Without a unit or a brain nothing is legal.
bool Base_Tactical_Class::IsLegal(Entity_Class *u)
{
    if (!u || !u->GetBrain())
        return false;
    const int mode = u->GetBrain()->engagement_mode;
    return mode >= 0 && IsOperationValid(static_cast<unsigned>(mode));
}

// Prepares a record before its first Update. The ready phase is set even without a unit. With one,
// the running flag goes up and earlier orders are purged, so they cannot mix with those of the new
// tactic.
void Base_Tactical_Class::Initialize(TACTICAL_STATE *state)
{
    Set_Phase(state, TACTIC_PHASE_READY);
    if (!state->unit)
        return;
    if (CBrainContext *c = state->unit->GetBrain())
        c->flags |= BRAIN_FLAG_TACTIC_RUNNING;
    unit = state->unit;
    unit->PurgeOrders();
    context = unit->GetBrain();
}

// Runs one step and tells whether the run goes on; on false, Simulate clears the running flag and
// retires the record. Start is called from here while the phase is ready, so its orders come after
// the purge in Initialize.
bool Base_Tactical_Class::Update(TACTICAL_STATE *state, double)
{
    // The object serves several units in turn, so the member still names whichever unit ran last.
    // It must be reloaded before Start or Give_Order uses it.
    unit = state->unit;
    if (IsReady(state)) {
        if (!unit)
            return false;
        Start(state);
    }
    if (!unit || !unit->IsAlive() || AI_Out_Of_Action(unit))
        return false;
    context = unit->GetBrain();
    // Without a brain there is no mode or flag to test, so the run is reported as going on.
    // Simulate retires units without a brain by itself.
    if (!context)
        return true;
    // The mode may have changed since the last step: when a brain goes from patrol to combat, a
    // tactic legal for patrol alone ends here. The sign is tested before the cast, which would
    // turn -1 into a huge unsigned number.
    if (context->engagement_mode < 0 || !IsOperationValid(static_cast<unsigned>(context->engagement_mode)))
        return false;
    // Catches a flag cleared during this step, for instance by Start. A flag cleared between steps
    // is noticed by Simulate, which then skips Update.
    return (context->flags & BRAIN_FLAG_TACTIC_RUNNING) != 0;
}

// The order goes to the member unit, not to the unit in the record, so this may be called only
// while that member is current, as it is during Update. The record supplies just the frame stamp.
// Without a unit nothing is created.
void Base_Tactical_Class::Give_Order(TACTICAL_STATE *state, int type, unsigned flags, double time,
                                     order_param_union *p1, order_param_union *p2, order_param_union *p3)
{
    if (!unit)
        return;
    COrder *order = new COrder(type, flags, p1, p2, p3);
    order->time = time;
    order->status = ORDER_STATUS_NEW;
    order->frame = state->frame;
    unit->AddOrder(order);
    // Gives up the reference held by this method. The order now belongs to the unit and must not
    // be touched here afterwards.
    order->Release();
}

void Base_Tactical_Class::Order(TACTICAL_STATE *state, int type, unsigned flags, double time)
{
    Give_Order(state, type, flags, time, nullptr, nullptr, nullptr);
}

// The point travels as x, y, z in the first row of the union's matrix. A receiver has to read it
// from there, and the other matrix values are not filled in.
void Base_Tactical_Class::Order_Point(TACTICAL_STATE *state, int type, unsigned flags, double time,
                                      const Vector_3D_Class &point)
{
    order_param_union p;
    p.frame.m[0][0] = point.x;
    p.frame.m[0][1] = point.y;
    p.frame.m[0][2] = point.z;
    Give_Order(state, type, flags, time, &p, nullptr, nullptr);
}

// The code goes first, as an integer, and the speed second, as a double. A reader of the order
// must use the same positions and union members.
void Base_Tactical_Class::Order_Position(TACTICAL_STATE *state, int code, double speed)
{
    order_param_union c, s;
    c.i = code;
    s.d = speed;
    Give_Order(state, ORDER_POSITION, 0, 0, &c, &s, nullptr);
}

// A null unit counts as not busy.
bool Base_Tactical_Class::Busy(Entity_Class *u)
{
    return u && u->IsExecuting_Orders();
}

namespace {

// The cells around a unit that FindCover searches, and how much height counts.
constexpr double COVER_REACH = 64, COVER_CELL = 32, COVER_HEIGHT_WEIGHT = 10;

// The element around p that scores best (above 0), or null.
CCollElement *Tallest_Element(const Vector_3D_Class &p, double r, double d)
{
    // The score is ten times the height above r, plus d. With r = 10 and d = 100, a box 30 high
    // scores 10 * 20 + 100 = 300, and one 5 high scores -50 + 100 = 50 and still counts; with d =
    // 40 it would score -10 and be passed over. As d is the same for each element, it decides what
    // is accepted but not the ranking.
    CCollElement *best = nullptr;
    double best_score = 0;
    // Samples offsets from -64 to +64 in steps of 32, five per axis and 25 cells in all. An
    // element listed in several cells is scored again without effect, since only a higher score
    // replaces the best.
    for (double x = p.x - COVER_REACH; x <= p.x + COVER_REACH; x += COVER_CELL)
        for (double z = p.z - COVER_REACH; z <= p.z + COVER_REACH; z += COVER_CELL) {
            COLLISION_LIST *list = Terrain ? Terrain->GetCollisionList(static_cast<float>(x), static_cast<float>(z))
                                           : nullptr;
            if (!list)
                continue;
            for (CCollElement **e = list->Begin(); e; e = list->Next()) {
                const BBOX &b = (*e)->velocityBox;
                const double score = COVER_HEIGHT_WEIGHT * (b.y1 - b.y0 - r) + d;
                if (score > best_score) {
                    best_score = score;
                    best = *e;
                }
            }
        }
    return best;
}

} // namespace

// Looks for a spot beside the best element near u, at the corner farthest from the threat. On
// false, for want of a unit or an element, cover is left as the caller had it.
bool Base_Tactical_Class::FindCover(Entity_Class *u, Vector_3D_Class &threat, Vector_3D_Class &cover)
{
    if (!u)
        return false;
    Vector_3D_Class p = u->Transform.Position();
    const double r = u->Get_bSphere().radius;
    CCollElement *element = Tallest_Element(p, r, AILIB_quick_distance(p, threat));
    if (!element)
        return false;
    const BBOX &b = element->velocityBox;
    // The corners take the unit's own height, so the result stays on its level whatever the height
    // of the box.
    const Vector_3D_Class corners[4] = {{b.x0, p.y, b.z0}, {b.x1, p.y, b.z0}, {b.x1, p.y, b.z1}, {b.x0, p.y, b.z1}};
    // Starts below zero so that the first corner is taken even at distance 0, and cover is set in
    // any case.
    double farthest = -1;
    for (Vector_3D_Class corner : corners) {
        const double d = AILIB_true_distance(corner, threat);
        if (d > farthest) {
            farthest = d;
            cover = corner;
        }
    }
    Hierarchy_Object_Class *owner = element->GetObject();
    // With no owner the centre falls on the corner itself. The outward vector is then zero, and
    // the length test below skips the push and with it a division by zero.
    Vector_3D_Class centre = owner ? owner->Transform.Position() : cover;
    centre.y = p.y;
    Vector_3D_Class out = cover - centre;
    const double length = std::sqrt(out.x * out.x + out.z * out.z);
    // Moves the spot two radii outward, to leave room for the unit beside the corner. With the
    // corner at (3, 4) from the centre and r = 10, length is 5 and the factor 20 / 5 = 4, so (12,
    // 16) is added and the spot ends at (15, 20).
    if (length > 0)
        cover = cover + (2 * r / length) * out;
    return true;
}

// Orders tactics by name, case-sensitively, for the by_name tree. Two objects with the same name
// compare equal, which is what lets a lookup work with a probe. The sign of strcmp is reduced to
// -1, 0 or 1.
int CompareTactic(Base_Tactical_Class *a, Base_Tactical_Class *b)
{
    if (!b || !b->Name)
        return -1;
    const int c = strcmp(a && a->Name ? a->Name : "", b->Name);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Registry tables. A null maker marks a class that is not built yet; its
// row is skipped with a log line.

namespace {

#define LATER nullptr
// C, P and R are the same value, true. The position in the row decides which category is meant,
// not the letter.
constexpr bool C = true, P = true, R = true, _ = false;

// Row order matters: Best_Tactic keeps the first of equally successful tactics, so within one
// class and category the upper row wins a tie. Class 7 has no row for category 2 and falls back to
// the default rows there. The three flags are not read for unit rows.
const tactic_row_struct TERRAIN_UNIT_ROWS[] = {
    {2, 1, "GearCombat1", "Combat1_Class3", Make_Combat1_Class3, _, _, _},
    {2, 1, "GearCombat3", "Combat_Circle", Make_Combat_Circle, _, _, _},
    {2, 1, "GearCombatHand2Hand", "Combat_HandToHand", Make_Combat_HandToHand, _, _, _},
    {2, 1, "GearFlankRight", "Combat_Flank", Make_Combat_Flank, _, _, _},
    {2, 1, "GearFlankLeft", "Combat_Flank", Make_Combat_Flank, _, _, _},
    {2, 2, "GearPursue1", "PostEngage1_Class3", Make_PostEngage1_Class3, _, _, _},
    {2, 0, "GearPatrol1", "Patrol1_Class3", Make_Patrol1_Class3, _, _, _},
    {10, 1, "HoverCombat1", "Combat1_Class3", Make_Combat1_Class3, _, _, _},
    {10, 1, "HoverFlankRight", "Combat_Flank", Make_Combat_Flank, _, _, _},
    {10, 1, "HoverFlankLeft", "Combat_Flank", Make_Combat_Flank, _, _, _},
    {10, 1, "HoverCircle", "Combat_Circle", Make_Combat_Circle, _, _, _},
    {10, 2, "HoverPursue1", "PostEngage1_Class3", Make_PostEngage1_Class3, _, _, _},
    {10, 0, "Pa_t1_c3", "Patrol1_Class3", Make_Patrol1_Class3, _, _, _},
    {10, 0, "Pa_t2_c3", "Patrol2_Class3", Make_Patrol2_Class3, _, _, _},
    {10, 0, "Pa_t3_c3", "Patrol3_Class3", Make_Patrol3_Class3, _, _, _},
    {3, 1, "InfantryCombat1", "Combat1_Class3", Make_Combat1_Class3, _, _, _},
    {3, 1, "InfantryCover", "Combat_Cover", Make_Combat_Cover, _, _, _},
    {3, 2, "InfantryPursue1", "PostEngage1_Class3", Make_PostEngage1_Class3, _, _, _},
    {3, 0, "InfantryPatrol1", "Patrol1_Class3", Make_Patrol1_Class3, _, _, _},
    {5, 1, "MountCombat1", "Combat4_Class3", Make_Combat4_Class3, _, _, _},
    {5, 2, "MountPursue1", "PostEngage1_Class3", Make_PostEngage1_Class3, _, _, _},
    {5, 0, "MountPatrol1", "Patrol1_Class3", Make_Patrol1_Class3, _, _, _},
    {4, 1, "FrameCombat1", "Combat1_Class3", Make_Combat1_Class3, _, _, _},
    {4, 1, "FrameCombat3", "Combat_Circle", Make_Combat_Circle, _, _, _},
    {4, 1, "FrameFlankRight", "Combat_Flank", Make_Combat_Flank, _, _, _},
    {4, 1, "FrameFlankLeft", "Combat_Flank", Make_Combat_Flank, _, _, _},
    {4, 2, "FramePursue1", "PostEngage1_Class3", Make_PostEngage1_Class3, _, _, _},
    {4, 0, "FramePatrol1", "Patrol1_Class3", Make_Patrol1_Class3, _, _, _},
    {6, 1, "ChickenWalkerCombat1", "Combat_Strider1", Make_Combat_Strider1, _, _, _},
    {6, 1, "ChickenWalkerCombat2", "Combat4_Class3", Make_Combat4_Class3, _, _, _},
    {6, 2, "ChickenWalkerPursue1", "PostEngage1_Class3", Make_PostEngage1_Class3, _, _, _},
    {6, 0, "ChickenWalkerPatrol1", "Patrol1_Class3", Make_Patrol1_Class3, _, _, _},
    {7, 1, "PlaneCombat1", "Terrestrial_Aircraft_Combat1", Make_Terrestrial_Aircraft_Combat1, _, _, _},
    {7, 0, "PlanePatrol1", "Terrestrial_Aircraft_Patrol1", Make_Terrestrial_Aircraft_Patrol1, _, _, _},
    {8, 1, "TurretCombat1", "Combat_ShootOnly", Make_Combat_ShootOnly, _, _, _},
    {9, 1, "TankAttack", "Combat_Tank", Make_Combat_Tank, _, _, _},
    {9, 2, "JeepPursue", "PostEngage1_Class3", Make_PostEngage1_Class3, _, _, _},
    {9, 0, "VehiclePatrol1", "Patrol_Tank", Make_Patrol_Tank, _, _, _},
};

// The two leading numbers are not read for special rows; the flags set the legal categories. These
// tactics enter no unit list, so Best_Unit_Tactic does not offer them and they are reached by
// name.
const tactic_row_struct TERRAIN_SPECIAL_ROWS[] = {
    {0, 0, "Frontal", "Combat_Flank", Make_Combat_Flank, C, _, _},
    {0, 0, "FlankRight1", "Combat_Flank", Make_Combat_Flank, C, _, _},
    {0, 0, "FlankRight2", "Combat_Flank", Make_Combat_Flank, C, _, _},
    {0, 0, "FlankLeft1", "Combat_Flank", Make_Combat_Flank, C, _, _},
    {0, 0, "FlankLeft2", "Combat_Flank", Make_Combat_Flank, C, _, _},
    {0, 0, "GearCombat2", "Combat4_Class3", Make_Combat4_Class3, C, _, _},
    {0, 0, "ChaseEnemy", "PostEngage1_Class3", Make_PostEngage1_Class3, _, P, R},
    {0, 0, "HuntUser", "Hunt2_Class3", Make_Hunt2_Class3, _, P, R},
    {0, 0, "HuntTarget", "Hunt3_Class3", Make_Hunt3_Class3, _, P, R},
    {0, 0, "StandAndShoot", "Combat3_Class3", Make_Combat3_Class3, C, _, _},
    {0, 0, "PathFollow1", "Patrol_Path1", Make_Patrol_Path1, C, P, R},
    {0, 0, "PathFollow2", "Patrol_Path2", Make_Patrol_Path2, C, P, R},
    {0, 0, "FreeRange1", "Patrol_FreeRange1", Make_Patrol_FreeRange1, _, P, R},
    {0, 0, "SquadMateFollow", "Patrol_SquadMateFollow", Make_Patrol_SquadMateFollow, _, P, R},
    {0, 0, "SquadMateDefend", "Patrol_SquadMateDefend", Make_Patrol_SquadMateDefend, _, P, R},
    {0, 0, "SquadMateGuard", "Patrol_SquadMateGuard", Make_Patrol_SquadMateGuard, _, P, R},
};

// Filed in the default slot, one per category, and tried when a unit's own list holds no legal
// tactic. The leading class number is not read.
const tactic_row_struct TERRAIN_DEFAULT_ROWS[] = {
    {0, 1, "DefaultRunAway", "Evade1_Class1", Make_Evade1_Class1, _, _, _},
    {0, 2, "DefaultHoldGround", "PostEngage_HoldGround", Make_PostEngage_HoldGround, _, _, _},
    {0, 0, "DefaultPatrol", "Patrol_LookAround", Make_Patrol_LookAround, _, _, _},
};

// Classes 5, 6, 9 and 10 have no rows, and this build has no default rows either, so such units
// get the stand-by tactic. PlaneCombat1 and TurretCombat1 are also names in the terrain table,
// which works because one build is registered at a time.
const tactic_row_struct SPACE_UNIT_ROWS[] = {
    {2, 1, "GearSpaceCombat1", "Space_WalkGraph", Make_Space_WalkGraph, _, _, _},
    {2, 1, "GearSpaceFlank1", "Space_Flank", Make_Space_Flank, _, _, _},
    {2, 1, "GearSpaceFlank2", "Space_Flank", Make_Space_Flank, _, _, _},
    {2, 1, "GearSpaceFlank3", "Space_Flank", Make_Space_Flank, _, _, _},
    {2, 2, "GearSpacePost1", "Space_WalkGraph", Make_Space_WalkGraph, _, _, _},
    {2, 2, "GearSpacePost2", "Space_Pursue", Make_Space_Pursue, _, _, _},
    {2, 0, "GearSpacePatrol1", "Space_WalkGraph", Make_Space_WalkGraph, _, _, _},
    {2, 0, "GearSpacePatrol2", "Space_Patrol", Make_Space_Patrol, _, _, _},
    {4, 1, "FrameSpaceCombat1", "Space_WalkGraph", Make_Space_WalkGraph, _, _, _},
    {4, 1, "FrameSpaceFlank1", "Space_Flank", Make_Space_Flank, _, _, _},
    {4, 1, "FrameSpaceFlank2", "Space_Flank", Make_Space_Flank, _, _, _},
    {4, 1, "FrameSpaceFlank3", "Space_Flank", Make_Space_Flank, _, _, _},
    {4, 2, "FrameSpacePost1", "Space_WalkGraph", Make_Space_WalkGraph, _, _, _},
    {4, 2, "FrameSpacePost2", "Space_Pursue", Make_Space_Pursue, _, _, _},
    {4, 0, "FrameSpacePatrol1", "Space_WalkGraph", Make_Space_WalkGraph, _, _, _},
    {4, 0, "FrameSpacePatrol2", "Space_Patrol", Make_Space_Patrol, _, _, _},
    {3, 1, "InfanterySpaceCombat1", "Space_WalkGraph", Make_Space_WalkGraph, _, _, _},
    {3, 2, "InfantrySpacePost1", "Space_WalkGraph", Make_Space_WalkGraph, _, _, _},
    {3, 0, "InfantrySpacePatrol1", "Space_WalkGraph", Make_Space_WalkGraph, _, _, _},
    {7, 1, "PlaneCombat1", "Combat_ShootOnly", Make_Combat_ShootOnly, _, _, _},
    {8, 1, "TurretCombat1", "Combat_ShootOnly", Make_Combat_ShootOnly, _, _, _},
};

// The same name can carry other rights in another build: Frontal and the flank names are legal
// here for pursue and patrol, while the terrain rows make them legal for combat.
const tactic_row_struct SPACE_SPECIAL_ROWS[] = {
    {0, 0, "DroneAttack1", "Space_DroneAttack", Make_Space_DroneAttack, C, P, R},
    {0, 0, "SquadMateFollow", "Patrol_SquadMateFollow", Make_Patrol_SquadMateFollow, _, P, R},
    {0, 0, "SquadMateDefend", "Patrol_SquadMateDefend", Make_Patrol_SquadMateDefend, _, P, R},
    {0, 0, "SquadMateGuard", "Patrol_SquadMateGuard", Make_Patrol_SquadMateGuard, _, P, R},
    {0, 0, "Frontal", "Space_Flank", Make_Space_Flank, _, P, R},
    {0, 0, "FlankRight1", "Space_Flank", Make_Space_Flank, _, P, R},
    {0, 0, "FlankRight2", "Space_Flank", Make_Space_Flank, _, P, R},
    {0, 0, "FlankLeft1", "Space_Flank", Make_Space_Flank, _, P, R},
    {0, 0, "FlankLeft2", "Space_Flank", Make_Space_Flank, _, P, R},
};

// The walk graph rows use the anchored maker although their class string equals that of the space
// rows. The maker decides what is built; the string serves the log line.
const tactic_row_struct VEDEDERA_UNIT_ROWS[] = {
    {2, 1, "GearSpaceCombat1", "Space1_Combat1", Make_Space1_Combat1, _, _, _},
    {2, 1, "GearSpaceCombat2", "Space_TurnAndShoot", Make_Space_TurnAndShoot, _, _, _},
    {2, 2, "GearSpacePost1", "Space_WalkGraph", Make_Space_WalkGraph_Anchored, _, _, _},
    {2, 0, "GearSpacePatrol1", "Space_WalkGraph", Make_Space_WalkGraph_Anchored, _, _, _},
    {4, 1, "FrameSpaceCombat1", "Space_WalkGraph", Make_Space_WalkGraph_Anchored, _, _, _},
    {4, 1, "FrameSpaceCombat2", "Space_TurnAndShoot", Make_Space_TurnAndShoot, _, _, _},
    {4, 2, "FrameSpacePost1", "Space_WalkGraph", Make_Space_WalkGraph_Anchored, _, _, _},
    {4, 0, "FrameSpacePatrol1", "Space_WalkGraph", Make_Space_WalkGraph_Anchored, _, _, _},
    {3, 1, "InfanterySpaceCombat1", "Space_WalkGraph", Make_Space_WalkGraph_Anchored, _, _, _},
    {3, 1, "InfanterySpaceCombat2", "Space_TurnAndShoot", Make_Space_TurnAndShoot, _, _, _},
    {3, 2, "InfantrySpacePost1", "Space_WalkGraph", Make_Space_WalkGraph_Anchored, _, _, _},
    {3, 0, "InfantrySpacePatrol1", "Space_WalkGraph", Make_Space_WalkGraph_Anchored, _, _, _},
    {7, 1, "PlaneCombat1", "Combat_ShootOnly", Make_Combat_ShootOnly, _, _, _},
    {8, 1, "TurretCombat1", "Combat_ShootOnly", Make_Combat_ShootOnly, _, _, _},
};

const tactic_row_struct VEDEDERA_SPECIAL_ROWS[] = {
    {0, 0, "PathFollow1", "Patrol_Path1", Make_Patrol_Path1, C, P, R},
    {0, 0, "PathFollow2", "Patrol_Path2", Make_Patrol_Path2, C, P, R},
    {0, 0, "FreeRange1", "Patrol_FreeRange1", Make_Patrol_FreeRange1, _, P, R},
    {0, 0, "SquadMateFollow", "Patrol_SquadMateFollow", Make_Patrol_SquadMateFollow, _, P, R},
    {0, 0, "SquadMateDefend", "Patrol_SquadMateDefend", Make_Patrol_SquadMateDefend, _, P, R},
    {0, 0, "SquadMateGuard", "Patrol_SquadMateGuard", Make_Patrol_SquadMateGuard, _, P, R},
};

#undef LATER

// Takes the length from the array type, so rows can be added without updating a number. A plain
// pointer would not compile.
template <size_t N>
constexpr size_t Count(const tactic_row_struct (&)[N])
{
    return N;
}

} // namespace

// Returns the rows of one kind for one build and stores their number in count, which must not be
// null. Numbers outside 0 to 2 give null and a count of 0, so a loop over the result does nothing.
const tactic_row_struct *Tactic_Table(int build, int kind, size_t *count)
{
    struct table {
        const tactic_row_struct *rows;
        size_t count;
    };
    // The first index is the build and the second the kind. The order of the entries has to agree
    // with the TACTIC_BUILD_ and ROWS_ constants used by Register_Build.
    const table tables[3][3] = {
        {{TERRAIN_UNIT_ROWS, Count(TERRAIN_UNIT_ROWS)},
         {TERRAIN_SPECIAL_ROWS, Count(TERRAIN_SPECIAL_ROWS)},
         {TERRAIN_DEFAULT_ROWS, Count(TERRAIN_DEFAULT_ROWS)}},
        {{SPACE_UNIT_ROWS, Count(SPACE_UNIT_ROWS)}, {SPACE_SPECIAL_ROWS, Count(SPACE_SPECIAL_ROWS)}, {nullptr, 0}},
        {{VEDEDERA_UNIT_ROWS, Count(VEDEDERA_UNIT_ROWS)},
         {VEDEDERA_SPECIAL_ROWS, Count(VEDEDERA_SPECIAL_ROWS)},
         {nullptr, 0}},
    };
    if (build < 0 || build > 2 || kind < 0 || kind > 2) {
        *count = 0;
        return nullptr;
    }
    *count = tables[build][kind].count;
    return tables[build][kind].rows;
}

// ---------------------------------------------------------------------------
// Tactical manager

Tactical_Manager_Class::Tactical_Manager_Class()
{
    // The points depend on neither unit nor map, so building them once serves later calls of
    // Choose_Evasion_Vector.
    Initialize_Evasion_Vectors();
    // The stand-by tactic is the answer of last resort in every category,
    // so it must pass the category test of its own update.
    standby = Make_Patrol_Nop("Nop");
    for (unsigned category = 0; category < MAX_TACTICAL_CATEGORIES; ++category)
        standby->ValidateOperation(category);
}

Tactical_Manager_Class::~Tactical_Manager_Class()
{
    CleanDeadList();
    if (standby)
        standby->Release();
    // Walks a copy, because Remove_Tactical_Unit erases from active. Each record moves to the
    // pool, so deleting the pool afterwards frees these records too.
    for (TACTICAL_CONTEXT *ctx : std::vector<TACTICAL_CONTEXT *>(active))
        Remove_Tactical_Unit(ctx);
    for (TACTICAL_CONTEXT *ctx : pool)
        delete ctx;
    Purge_All_Tactics();
}

// Class 4 gives slot 3 and class 5 gives slot 2, so slots do not follow class order. A class that
// is not listed, such as 1, shares the default slot with the default tactics.
int Tactical_Manager_Class::Slot(int unit_class)
{
    for (const auto &pair : CLASS_SLOTS)
        if (pair[0] == unit_class)
            return pair[1];
    return DEFAULT_SLOT;
}

// The space flag is tested first and wins if both flags are set.
void Tactical_Manager_Class::Initialize_Tactics()
{
    if (space)
        Initialize_Space_Tactics();
    else if (vededera)
        Initialize_Vededera_Tactics();
    else
        Initialize_Terrain_Tactics();
}

// Builds one tactic per row and passes it on by kind. The Add methods take over the reference the
// maker returns, and Purge_All_Tactics releases it later.
void Tactical_Manager_Class::Register_Table(const tactic_row_struct *rows, size_t count, int kind)
{
    for (size_t i = 0; i < count; ++i) {
        const tactic_row_struct &row = rows[i];
        if (!row.make) {
            mt7_log(MT7_LOG_INFO, "tactic \"%s\" waits for its class %s", row.name, row.class_name);
            continue;
        }
        Base_Tactical_Class *t = row.make(row.name);
        if (kind == ROWS_UNIT)
            AddUnitTactic(row.unit_class, static_cast<unsigned>(row.category), t);
        else if (kind == ROWS_DEFAULT)
            AddDefaultTactic(static_cast<unsigned>(row.category), t);
        else
            AddSpecialTactic(t, row.combat, row.pursue, row.patrol);
    }
}

// The purge has to come first: names recur between builds, and a leftover tactic would trip the
// duplicate check in Register_Name and stay open to selection.
void Tactical_Manager_Class::Register_Build(int build)
{
    Purge_All_Tactics();
    for (int kind : {ROWS_UNIT, ROWS_SPECIAL, ROWS_DEFAULT}) {
        size_t count = 0;
        const tactic_row_struct *rows = Tactic_Table(build, kind, &count);
        Register_Table(rows, count, kind);
    }
}

void Tactical_Manager_Class::Initialize_Terrain_Tactics()
{
    Register_Build(TACTIC_BUILD_TERRAIN);
}

void Tactical_Manager_Class::Initialize_Space_Tactics()
{
    Register_Build(TACTIC_BUILD_SPACE);
}

void Tactical_Manager_Class::Initialize_Vededera_Tactics()
{
    Register_Build(TACTIC_BUILD_VEDEDERA);
}

// Empties the unit lists, the specials and the name index. The stand-by tactic is in none of them
// and survives, so Best_Unit_Tactic still has an answer afterwards.
void Tactical_Manager_Class::Purge_All_Tactics()
{
    for (auto &slot : unit_lists)
        for (Tactic_List &list : slot) {
            for (Base_Tactical_Class *t : list)
                t->Release();
            list.clear();
        }
    for (Base_Tactical_Class *t : special)
        t->Release();
    special.clear();
    // The tree was given raw pointers to keys owned by name_keys, so it is emptied before the keys
    // are destroyed.
    while (by_name.DeleteNext())
        ;
    name_keys.clear();
}

// Keys are allocated one by one so that their addresses hold when the vector grows. The assertion
// demands that a name be unique among unit, default and special tactics together.
void Tactical_Manager_Class::Register_Name(Base_Tactical_Class *t)
{
    name_keys.push_back(std::make_unique<Comparable<Base_Tactical_Class *>>(t, CompareTactic));
    const Comparable<Base_Tactical_Class *> *found = by_name.Insert(name_keys.back().get());
    MT7_ASSERT_MSG(found == nullptr, "tactics.cpp", "found==__null");
}

// Takes over the caller's reference even on refusal: a category out of range releases the tactic
// instead of filing it. Null is ignored.
void Tactical_Manager_Class::AddUnitTactic(int unit_class, unsigned category, Base_Tactical_Class *t)
{
    if (!t)
        return;
    if (category >= MAX_TACTICAL_CATEGORIES) {
        t->Release();
        return;
    }
    unit_lists[Slot(unit_class)][category].push_back(t);
    Register_Name(t);
    t->ValidateOperation(category);
}

// Unlike AddUnitTactic, a category above 2 is not refused but filed under 0, so 5 becomes 0.
void Tactical_Manager_Class::AddDefaultTactic(unsigned category, Base_Tactical_Class *t)
{
    if (!t)
        return;
    if (category > 2)
        category = 0;
    unit_lists[DEFAULT_SLOT][category].push_back(t);
    Register_Name(t);
    t->ValidateOperation(category);
}

// Sets the three rights outright, overwriting what the tactic had before, whereas
// ValidateOperation can only add to them.
void Tactical_Manager_Class::AddSpecialTactic(Base_Tactical_Class *t, bool combat, bool pursue, bool patrol)
{
    if (!t)
        return;
    Register_Name(t);
    t->legal_combat = combat;
    t->legal_pursue = pursue;
    t->legal_patrol = patrol;
    special.push_back(t);
}

Tactical_Manager_Class::Tactic_List *Tactical_Manager_Class::LookupUnitTacticalList(int unit_class, unsigned category)
{
    MT7_ASSERT_MSG(category < MAX_TACTICAL_CATEGORIES, "tactics.cpp", "TacticalClassId<MAX_TACTICAL_CATEGORIES");
    if (category >= MAX_TACTICAL_CATEGORIES)
        return nullptr;
    return &unit_lists[Slot(unit_class)][category];
}

// Finds unit, default and special tactics alike, but not the stand-by tactic, which is not
// registered. The result is null for an unknown name and carries no new reference for the caller.
Base_Tactical_Class *Tactical_Manager_Class::FindUnitTacticByName(const char *name)
{
    if (!name)
        return nullptr;
    // The tree compares tactics: a stand-in carries the name asked for.
    Base_Tactical_Class probe(name);
    const Comparable<Base_Tactical_Class *> *found = by_name.Search(&probe);
    return found ? found->Key() : nullptr;
}

// Takes the legal tactic with the highest success rate; the strict comparison leaves ties to the
// earlier entry. With legal rates 0.4, 0.7 and 0.7 the second is chosen. The winner's use count
// goes up even if the caller does not submit it.
Base_Tactical_Class *Tactical_Manager_Class::Best_Tactic(Entity_Class *u, Tactic_List *list)
{
    if (!list)
        return nullptr;
    Base_Tactical_Class *best = nullptr;
    for (Base_Tactical_Class *t : *list)
        if (t->IsLegal(u) && (!best || t->GetSuccessRate() > best->GetSuccessRate()))
            best = t;
    if (best)
        ++best->uses;
    return best;
}

// Tries the list of the unit's class, then the default list, then the stand-by tactic. IsLegal
// goes by the brain's mode, so category should match that mode: a tactic valid for the asked
// category alone is otherwise passed over.
Base_Tactical_Class *Tactical_Manager_Class::Best_Unit_Tactic(Entity_Class *u, int unit_class, int category)
{
    MT7_ASSERT_MSG(category >= 0 && category < MAX_TACTICAL_CATEGORIES, "tactics.cpp",
                   "category_id<MAX_TACTICAL_CATEGORIES");
    if (category < 0 || category >= MAX_TACTICAL_CATEGORIES)
        return standby;
    Base_Tactical_Class *t = Best_Tactic(u, LookupUnitTacticalList(unit_class, static_cast<unsigned>(category)));
    if (!t)
        t = Best_Tactic(u, &unit_lists[DEFAULT_SLOT][category]);
    return t ? t : standby;
}

// Reuses the record that has waited longest in the pool and allocates when the pool is empty.
// Clearing by memset requires that the record hold plain data, with no member that needs a
// constructor.
TACTICAL_CONTEXT *Tactical_Manager_Class::Get_Context()
{
    TACTICAL_CONTEXT *ctx;
    if (pool.empty()) {
        ctx = new TACTICAL_CONTEXT;
    } else {
        ctx = pool.front();
        pool.erase(pool.begin());
    }
    // A fresh record: every field zero (the frame too), as a run expects.
    memset(static_cast<void *>(ctx), 0, sizeof *ctx);
    return ctx;
}

// Submit_Tactical_Unit ends a unit's old run before adding a new one, so the first match is the
// one wanted.
TACTICAL_CONTEXT *Tactical_Manager_Class::Find_Context(Entity_Class *u)
{
    for (TACTICAL_CONTEXT *ctx : active)
        if (ctx->unit == u)
            return ctx;
    return nullptr;
}

// Replaces whatever the unit was running. A null or dead unit, or a null tactic, is refused before
// anything changes.
bool Tactical_Manager_Class::Submit_Tactical_Unit(Entity_Class *u, Base_Tactical_Class *t, double duration)
{
    if (!u || !t || !u->IsAlive())
        return false;
    for (TACTICAL_CONTEXT *ctx : active)
        if (ctx->unit == u)
            QueueDead(ctx);
    // The old run must be gone before the new one is set up: ending it calls AbortTactic on the
    // same brain. Emptying the queue also matters for reuse, since a stale entry could later end a
    // new run in the same record.
    CleanDeadList();
    TACTICAL_CONTEXT *ctx = Get_Context();
    if (CBrainContext *c = u->GetBrain())
        c->flags |= BRAIN_FLAG_TACTIC_RUNNING;
    // The record takes no reference, so the tactic has to outlive the run. The destructor likewise
    // ends the runs before it purges the tactics.
    ctx->tactic = t;
    ctx->duration = static_cast<float>(duration);
    ctx->unit = u;
    t->Initialize(ctx);
    active.push_back(ctx);
    return true;
}

void Tactical_Manager_Class::Simulate(double dt)
{
    // A copy is walked because an update may submit or abort units and so change active. Records
    // are pooled, not deleted, so the copied pointers stay valid. One retired meanwhile has a null
    // unit and is just queued again, which Remove_Tactical_Unit tolerates.
    for (TACTICAL_CONTEXT *ctx : std::vector<TACTICAL_CONTEXT *>(active)) {
        Entity_Class *u = ctx->unit;
        CBrainContext *b = u ? u->GetBrain() : nullptr;
        const bool alive = u && u->IsAlive();
        // A flag already cleared from outside skips the update. Otherwise the result of Update is
        // written back to the flag, so the test below covers both ways of stopping.
        if (alive && b && (b->flags & BRAIN_FLAG_TACTIC_RUNNING)) {
            if (ctx->tactic->Update(ctx, dt))
                b->flags |= BRAIN_FLAG_TACTIC_RUNNING;
            else
                b->flags &= static_cast<unsigned char>(~BRAIN_FLAG_TACTIC_RUNNING);
        }
        if (!alive || !b || !(b->flags & BRAIN_FLAG_TACTIC_RUNNING))
            QueueDead(ctx);
    }
    CleanDeadList();
}

// Queues first and removes afterwards, since removal erases from active and would upset the loop.
// A unit with no run is left alone.
void Tactical_Manager_Class::Abort(Entity_Class *u)
{
    for (TACTICAL_CONTEXT *ctx : active)
        if (ctx->unit == u)
            QueueDead(ctx);
    CleanDeadList();
}

void Tactical_Manager_Class::Abort_All()
{
    for (TACTICAL_CONTEXT *ctx : active)
        QueueDead(ctx);
    CleanDeadList();
}

// Each entry leaves the queue before it is handled, so entries added by the AbortTactic call are
// still picked up by the loop and the current one is not met twice.
void Tactical_Manager_Class::CleanDeadList()
{
    while (!dead.empty()) {
        TACTICAL_CONTEXT *ctx = dead.front();
        dead.erase(dead.begin());
        Remove_Tactical_Unit(ctx);
    }
}

// Detaches the unit and returns the record to the pool. It can be called twice for one record: the
// first call clears the unit, so the second neither aborts again nor adds the record to the pool a
// second time.
void Tactical_Manager_Class::Remove_Tactical_Unit(TACTICAL_CONTEXT *ctx)
{
    if (!ctx)
        return;
    if (ctx->unit) {
        if (CBrainContext *c = ctx->unit->GetBrain())
            c->AbortTactic();
        ctx->unit = nullptr;
    }
    auto found = std::find(active.begin(), active.end(), ctx);
    if (found == active.end())
        return;   // already back in the pool
    active.erase(found);
    pool.push_back(ctx);
}

// Steps from 50 by 256 up to 3890, which is 16 values with four points each, 64 in all. The corner
// (50, 0, 50) occurs twice, which does not affect the choice.
void Tactical_Manager_Class::Initialize_Evasion_Vectors()
{
    evasion.clear();
    for (double a = EVASION_LOW; a < EVASION_HIGH; a += EVASION_STEP) {
        evasion.emplace_back(a, 0, EVASION_LOW);
        evasion.emplace_back(a, 0, EVASION_HIGH);
        evasion.emplace_back(EVASION_LOW, 0, a);
        evasion.emplace_back(EVASION_HIGH, 0, a);
    }
}

// Picks the point that is near the unit and far from its enemies. The zero vector means that there
// is no unit or no point qualifies; none of the listed points is the origin, so a caller can tell
// the two apart.
Vector_3D_Class Tactical_Manager_Class::Choose_Evasion_Vector(Entity_Class *u)
{
    Vector_3D_Class result(0, 0, 0);
    if (!u)
        return result;
    Vector_3D_Class p = u->Transform.Position();
    // Without the manager the unit's own position stands in. Both distances are then equal, each
    // score is 0, and the first point far enough away is chosen.
    Vector_3D_Class e = Global_AI_Manager ? Global_AI_Manager->GetEnemyCentroid(u) : p;
    float best = -1e30f;
    for (Vector_3D_Class v : evasion) {
        const double d1 = AILIB_quick_distance3D(v, p), d2 = AILIB_quick_distance3D(v, e);
        if (d1 < EVASION_MIN_DISTANCE || d2 < EVASION_MIN_DISTANCE)
            continue;
        // This is the difference of the squares, d2 * d2 - d1 * d1. With d1 = 300 and d2 = 500 it
        // gives 200 * 800 = 160000; a point nearer to the enemies than to the unit scores below
        // zero but can still win if nothing better exists.
        const float s = static_cast<float>((d2 - d1) * (d2 + d1));
        if (s > best) {
            best = s;
            result = v;
        }
    }
    return result;
}
