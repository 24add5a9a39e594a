// The brain manager's stateless queries: a unit's best ranged and
// hand-to-hand weapon, the weakest or strongest enemy or friendly among its
// radar contacts, the threat-weighted centre of its enemies, threat values,
// cover points and the instant-action set-up. Main thread only.
#include <cmath>
#include <cstring>

#include "aisystem/brain/ailib.h"
#include "aisystem/brain/brain.h"
#include "aisystem/brain/order.h"
#include "aisystem/brain/tactics.h"
#include "aisystem/squad/squad.h"
#include "cockpit/instruments.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/weapons/damage.h"
#include "gameobjs/weapons/weapon.h"
#include "host/mt7_assert.h"
#include "render/bounds.h"
#include "terrain/terrain.h"

namespace {

// Marks "nothing found yet". Searches start from this value or its negative and compare strictly,
// so a candidate scoring exactly that is not picked.
constexpr double QUERY_NO_SCORE = 1e30;
// Visible contacts count this much less (weakest) or more (strongest).
constexpr double VISIBLE_WEAK_SHARE = 0.001;
constexpr double VISIBLE_STRONG_SHARE = 100;
// Below this total threat the centroid is the last known target point.
constexpr double CENTROID_MIN_WEIGHT = 0.5;
// The grid of cover queries around a point.
constexpr float COVER_GRID = 32;
// Units stop this many arrival distances short of an object.
constexpr double OBJECT_STOP_SHARE = 1.5;
// Steering out of a collision: the box around the unit, the drive and turn.
constexpr double ESCAPE_BOX_SHARE = 1.2, ESCAPE_QUARTER_TURN = 1.570796325, ESCAPE_DRIVE = 0.3;
constexpr double ESCAPE_SLOW_SHARE = 0.2, ESCAPE_CREEP_SHARE = 0.1, ESCAPE_TURN_RATE = 0.31830988654751274;
// Clearance kept around a squad's units when a weapon has a blast.
constexpr float SQUAD_BLAST_CLEARANCE = 8;

bool Is_Ranged_Kind(int kind)
{
    return kind == WEAPON_KIND_RANGED || kind == WEAPON_KIND_TWO_HANDED;
}

bool Is_Hand_To_Hand_Kind(int kind)
{
    return kind == WEAPON_KIND_MELEE || kind == WEAPON_KIND_BARE_HANDS;
}

// The index of the best-scoring weapon that `accept` takes, or -1; the
// first of equal scores wins.
template <typename Accept, typename Score>
int Best_Rack_Weapon(Entity_Class *unit, Accept accept, Score score)
{
    if (!unit)
        return -1;
    double best = -QUERY_NO_SCORE;
    int result = -1;
    // Slots may be empty, hence the null test below; the result is a rack slot number that counts
    // the empty ones too.
    for (int i = 0; i < unit->GetWeaponAmount() && i < WEAPON_RACK_SLOTS; ++i) {
        CWeapon *w = unit->GetWeapon(i);
        if (!w || !accept(w->GetWeaponType()))
            continue;
        const double s = score(w);
        if (s > best) {
            best = s;
            result = i;
        }
    }
    return result;
}

double Damage_Amount_Of(CWeapon *w)
{
    return static_cast<double>(Damage_Amount(w->GetBulletDamage()));
}

// The list ends at an entry whose unit is null, which the loops here stop on. A missing unit,
// brain or radar gives a null list, so callers test the pointer before the first entry.
RADAR_TARGET *Radar_Contacts_Of(Entity_Class *unit)
{
    CBrainContext *c = unit ? unit->GetBrain() : nullptr;
    CRadar *radar = c ? c->radar : nullptr;
    return radar ? radar->GetTargetList() : nullptr;
}

// Side 0 is nobody's enemy, and a unit without a brain context counts as targetable.
bool Is_Enemy_Contact(Entity_Class *unit, Entity_Class *other)
{
    CBrainContext *oc = other->GetBrain();
    return (!oc || oc->targetable) && other->GetSide() != unit->GetSide() && other->GetSide() != 0;
}

// The contact whose value is best by `better`, starting from `start`.
template <typename Take, typename Value, typename Better>
Entity_Class *Pick_Radar_Contact(Entity_Class *unit, double start, Take take, Value value, Better better)
{
    RADAR_TARGET *t = Radar_Contacts_Of(unit);
    if (!t)
        return nullptr;
    // `start` must be the worst value for `better`: +1e30 when smaller wins, -1e30 when larger
    // wins. A strict `better` lets the first of equal contacts win.
    double best = start;
    Entity_Class *result = nullptr;
    for (; t->unit; ++t) {
        if (!take(t->unit))
            continue;
        const double v = value(t->unit);
        if (better(v, best)) {
            best = v;
            result = t->unit;
        }
    }
    return result;
}

bool Query_Smaller(double a, double b)
{
    return a < b;
}

bool Query_Larger(double a, double b)
{
    return a > b;
}

} // namespace

// Squaring the damage favours one heavy hit over several light ones: a burst of 3 at damage 4
// scores 48, a single shot at damage 8 scores 64, each less the weapon's LRU.
int CBrain_Manager_Class::PickWeapon(Entity_Class *unit)
{
    return Best_Rack_Weapon(unit, Is_Ranged_Kind, [](CWeapon *w) {
        // An empty weapon scores just the starting value and fails the strict test in
        // Best_Rack_Weapon, so a unit with only empty ranged weapons gets -1.
        if (w->GetAmmoLeft() == 0)
            return -QUERY_NO_SCORE;
        const double a = Damage_Amount_Of(w);
        return w->GetBurst() * a * a - w->GetLRU();
    });
}

// Damage counts once here, not squared, and there is no ammunition test.
int CBrain_Manager_Class::PickHand2Hand(Entity_Class *unit)
{
    return Best_Rack_Weapon(unit, Is_Hand_To_Hand_Kind, [](CWeapon *w) { return Damage_Amount_Of(w) - w->GetLRU(); });
}

Entity_Class *CBrain_Manager_Class::FindWeakestEnemy(Entity_Class *unit)
{
    return Pick_Radar_Contact(
        unit, QUERY_NO_SCORE, [unit](Entity_Class *o) { return Is_Enemy_Contact(unit, o); },
        [unit](Entity_Class *o) {
            // The share puts detected enemies first without ruling out the others: a detected
            // enemy of threat 50 scores 0.05 and beats an undetected one of threat 1.
            const double threat = o->AI_ThreatValue(unit);
            return o->DetectedByEnemy() ? threat * VISIBLE_WEAK_SHARE : threat;
        },
        Query_Smaller);
}

Entity_Class *CBrain_Manager_Class::FindStrongestEnemy(Entity_Class *unit)
{
    return Pick_Radar_Contact(
        unit, -QUERY_NO_SCORE, [unit](Entity_Class *o) { return Is_Enemy_Contact(unit, o); },
        [unit](Entity_Class *o) {
            // The same preference turned round: a detected enemy of threat 5 scores 500 and beats
            // an undetected one of threat 400.
            const double threat = o->AI_ThreatValue(unit);
            return o->DetectedByEnemy() ? threat * VISIBLE_STRONG_SHARE : threat;
        },
        Query_Larger);
}

Entity_Class *CBrain_Manager_Class::FindWeakestFriendly(Entity_Class *unit)
{
    return Pick_Radar_Contact(
        unit, QUERY_NO_SCORE, [unit](Entity_Class *o) { return o->GetSide() == unit->GetSide(); },
        [unit](Entity_Class *o) { return o->AI_ThreatValue(unit); }, Query_Smaller);
}

Entity_Class *CBrain_Manager_Class::FindStrongestFriendly(Entity_Class *unit)
{
    return Pick_Radar_Contact(
        unit, -QUERY_NO_SCORE, [unit](Entity_Class *o) { return o->GetSide() == unit->GetSide(); },
        [unit](Entity_Class *o) { return o->AI_ThreatValue(unit); }, Query_Larger);
}

// Averages enemy positions weighted by threat: threat 1 at x = 10 and threat 3 at x = 40 give (10
// + 120) / 4 = 32.5. Unlike Is_Enemy_Contact it does not ask whether an enemy is targetable. A
// null unit returns false and leaves `out` untouched.
bool CBrain_Manager_Class::GetEnemyCentroid(Entity_Class *unit, Vector_3D_Class &out)
{
    if (!unit)
        return false;
    double weight = 0;
    Vector_3D_Class sum(0, 0, 0);
    for (RADAR_TARGET *t = Radar_Contacts_Of(unit); t && t->unit; ++t) {
        Entity_Class *o = t->unit;
        if (o->GetSide() == unit->GetSide() || o->GetSide() == 0)
            continue;
        const double w = o->AI_ThreatValue(unit);
        sum = sum + w * o->Transform.Position();
        weight += w;
    }
    CBrainContext *c = unit->GetBrain();
    // The minimum also keeps a zero or negative total out of the division. Without enough threat
    // the answer is the context's target point, or the unit's own place if it has no context.
    if (weight > CENTROID_MIN_WEIGHT)
        out = (1.0 / weight) * sum;
    else
        out = c ? c->target_point : unit->Transform.Position();
    return true;
}

// Gives the origin for a null unit, which a caller can't tell from a real centre there.
Vector_3D_Class CBrain_Manager_Class::GetEnemyCentroid(Entity_Class *unit)
{
    Vector_3D_Class out(0, 0, 0);
    GetEnemyCentroid(unit, out);
    return out;
}

float CBrain_Manager_Class::ThreatValue(Entity_Class *source, Entity_Class *enemy)
{
    MT7_ASSERT_MSG(enemy != nullptr, "brain.cpp", "Enemy!=__null");
    MT7_ASSERT_MSG(source != nullptr, "brain.cpp", "Source!=__null");
    if (!enemy || !source || !enemy->IsAlive())
        return static_cast<float>(-QUERY_NO_SCORE);
    Vector_3D_Class a = source->Transform.Position(), b = enemy->Transform.Position();
    const double d = AILIB_quick_distance(a, b);
    CBrainContext *c = source->GetBrain();
    const double n = c ? c->enemy_notify_range : 0;
    // Nearness as a share of the notify range: with range 100 and distance 25 it is 0.75, and
    // beyond the range it turns negative. Without a range the bare distance counts against the
    // enemy. Armour 10, weapon threat 2 and 0.75 add up to 10 + 10 + 1.5 = 21.5.
    const double f = n > 0.00001 ? (n - d) / n : -d;
    return static_cast<float>(enemy->GetArmor() + 5.0 * enemy->GetWeaponThreat() + 2.0 * f);
}

Vector_3D_Class CBrain_Manager_Class::ObjectPosition(Entity_Class *unit, Entity_Class *object)
{
    if (!unit || !object)
        return unit ? unit->Transform.Position() : Vector_3D_Class(0, 0, 0);
    Vector_3D_Class from = unit->Transform.Position(), to = object->Transform.Position();
    Vector_3D_Class d = to - from;
    const double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // The object's arrival distance is the radius of its sphere.
    const double stop = OBJECT_STOP_SHARE * object->Get_bSphere().radius;
    if (length <= stop || length <= 0)
        return to;
    // Shortens the way by the stop distance: 20 away from an object of radius 4, the stop is 6 and
    // the unit goes 14/20 = 0.7 of the way.
    return from + ((length - stop) / length) * d;
}

void CBrain_Manager_Class::GoToObject(Entity_Class *unit, Entity_Class *object)
{
    if (!unit || !object || !unit->IsAlive() || !object->IsAlive())
        return;
    const Vector_3D_Class at = ObjectPosition(unit, object);
    // ORDER_FLAG_POINT has the executor read a point at the start of the slot. The order copies
    // the slot, so a local will do.
    order_param_union point;
    memset(&point, 0, sizeof point);
    point.frame.m[0][0] = at.x;
    point.frame.m[0][1] = at.y;
    point.frame.m[0][2] = at.z;
    Issue_Order(unit, ORDER_MOVETO, ORDER_FLAG_POINT, 0.0, &point, nullptr, nullptr);
}

bool CBrain_Manager_Class::FindCover(Vector_3D_Class *out, Vector_3D_Class *from, float radius)
{
    if (!out || !from || !Terrain)
        return false;
    if (Terrain->GetCoverPoint(static_cast<float>(from->x), static_cast<float>(from->z), from, out))
        return true;
    const float x0 = static_cast<float>(from->x), z0 = static_cast<float>(from->z);
    // Takes the first hit, not the nearest, starting at the low x and z corner. The upper edge is
    // left out: radius 64 tries offsets -64, -32, 0 and 32 on each axis, 16 probes at most.
    for (float x = x0 - radius; x < x0 + radius; x += COVER_GRID)
        for (float z = z0 - radius; z < z0 + radius; z += COVER_GRID)
            if (Terrain->GetCoverPoint(x, z, from, out))
                return true;
    return false;
}

void CBrain_Manager_Class::ComputeEscapeMatrix(Entity_Class *unit, double limit)
{
    if (!unit || unit->IsPositionLocked() || !Terrain)
        return;
    Vector_3D_Class p = unit->Transform.Position();
    const double r = ESCAPE_BOX_SHARE * unit->Get_bSphere().radius;
    // The box reaches 1.2 radii to each side and upwards, but starts at the unit's own height and
    // not below it.
    const BBOX box{p.x - r, p.y, p.z - r, p.x + r, p.y + r, p.z + r};
    Vector_3D_Class push = Terrain->GetCollisionRepulsion(static_cast<float>(p.x), static_cast<float>(p.z), &p, box);
    Vector_3D_Class back = unit->Transform.Row(2);
    const double a = AILIB_facing_angle(push, back);
    // The angle picks the sign of the drive, the limit its size and the turn. With limit 1, an
    // angle of 0.5 gives drive -0.06 and the fixed turn rate; an angle of 2 gives drive 0.03 and
    // the angle itself as turn.
    double drive = std::fabs(a) < ESCAPE_QUARTER_TURN ? -ESCAPE_DRIVE : ESCAPE_DRIVE;
    double turn = a;
    if (std::fabs(a) < limit) {
        drive *= ESCAPE_SLOW_SHARE;
        turn = (a < 0 ? -1.0 : 1.0) * ESCAPE_TURN_RATE;
    } else {
        drive *= ESCAPE_CREEP_SHARE;
    }
    unit->Compute_Movement(static_cast<float>(turn), static_cast<float>(drive));
}

void CBrain_Manager_Class::InstantActionSettings(Entity_Class *unit)
{
    CBrainContext *c = unit ? unit->GetBrain() : nullptr;
    if (!c)
        return;
    unit->AutoSleep(false);
    // The commanded flag and the cinematic mark would each make Update_Control_Mode choose direct
    // control and drop the running tactic, so both must go before the new tactic can take effect.
    c->flags &= static_cast<unsigned char>(~BRAIN_FLAG_COMMANDED);
    c->cinematic = 0;
    c->combat_tactic = c->post_combat_tactic = nullptr;
    c->non_combat_tactic = tactical_manager ? tactical_manager->FindUnitTacticByName("HuntUser") : nullptr;
}

// True means no obstacle was found, which is also the answer when the unit, weapon or brain
// context is missing.
bool CBrain_Class::Friendlies_Clear_In_Target_Line(Entity_Class *unit, CWeapon *weapon, float range)
{
    if (!unit || !weapon)
        return true;
    CBrainContext *c = unit->GetBrain();
    if (!c)
        return true;
    if (c->squad && weapon->GetCollateralRadius() > 0.00001f) {
        // From the point the shot lands, where the blast falls: measured
        // from the shooter, the closest unit of its squad is itself.
        Vector_3D_Class look = *unit->GetLeadingVector();
        // A blast radius of 12 needs the closest squad unit at least 20 away.
        if (c->squad->Closest_Unit_Distance(look, 0) < weapon->GetCollateralRadius() + SQUAD_BLAST_CLEARANCE)
            return false;
    }
    Vector_3D_Class here = unit->Transform.Position();
    for (RADAR_TARGET *t = Radar_Contacts_Of(unit); t && t->unit; ++t) {
        Entity_Class *o = t->unit;
        // Neutral units block the shot as friendlies do; enemies, the target itself and the
        // shooter don't.
        if ((o->GetSide() != unit->GetSide() && o->GetSide() != 0) || o == c->weapons_target || o == unit)
            continue;
        Vector_3D_Class there = o->Transform.Position();
        if (AILIB_quick_distance3D(here, there) <= range && AILIB_will_intersect(weapon, o))
            return false;
    }
    return true;
}
