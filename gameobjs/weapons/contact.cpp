// The melee exchange by rolls, and the short-lived contact points of the
// particle accelerator and of scripted collisions. Main thread only.
#include "gameobjs/weapons/contact.h"

#include <cmath>

#include "effects/electric_sphere.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/weapons/damage.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/world.h"
#include "util/sim_random.h"

namespace {

constexpr int MELEE_ROLL_SPAN = 6000;
constexpr float MELEE_ROLL_SCALE = 0.001f;   // single precision: 500 rounds up to 1
// Attack adjustments by the attacker's motion.
constexpr int MELEE_RUNNING = -2, MELEE_STANDING = 3, MELEE_WALKING = 2, MELEE_STRIDING = 1;
// Defence adjustments by the side struck.
constexpr int MELEE_FLANK = -1, MELEE_BACK = -2;
// The target's displacement this frame, in fifteenths of a unit.
constexpr double MELEE_MOTION_SCALE = 15.0;
constexpr int CONTACT_POINT_PASSES = 3;   // ends in the fourth simulate pass
constexpr float HAYWIRE_SPHERE_LIFETIME = 3.0f;
constexpr int HAYWIRE_SPHERE_ALL_BOLTS = -1;
const char HAYWIRE_PART[] = "TST";

int Nearest(double v)
{
    return static_cast<int>(std::lround(v));
}

// Defence change by the target's motion n (displacement x 15, rounded).
int Motion_Adjustment(int n)
{
    // Only 32 itself gives 2, between 16 to 31 and 33 up. A displacement of 1 unit gives 15 and no
    // change, while a target at rest gives 0 and falls through to -3.
    if (n >= 33)
        return 3;
    if (n == 32)
        return 2;
    if (n >= 16)
        return 1;
    if (n >= 11)
        return 0;
    if (n >= 7)
        return -1;
    if (n >= 4)
        return -2;
    return -3;
}

// The weapon in the attacker's hand, or null.
CWeapon *Active_Weapon_Of(Entity_Class *unit)
{
    if (!unit || !unit->GetWeaponRack())
        return nullptr;
    return unit->GetWeapon(unit->GetActiveWeapon() - 1);
}

double Displacement_This_Frame(Object_Class *o)
{
    const Matrix_3D_Class &t = *o->Get_Transform();
    // Movement comes first in the product, so it acts in the object's own frame before the current
    // transform. An identity movement gives a displacement of 0.
    const Matrix_3D_Class moved = *o->Get_Movement() * t;
    return (moved.Position() - t.Position()).Mag();
}

} // namespace

int Melee_Roll(int draw)
{
    // With evenly spread draws, 1 to 5 each get 1000 of the 6000 values but 0 and 6 only 500, so
    // the extremes come up half as often.
    const float r = static_cast<float>(draw % MELEE_ROLL_SPAN) * MELEE_ROLL_SCALE;
    return Nearest(r);
}

int Melee_Best_Of_Two()
{
    const int a = Melee_Roll(Sim_Random());
    const int b = Melee_Roll(Sim_Random());
    return a > b ? a : b;
}

int Melee_Attack_Value(int roll, int g, int m)
{
    // With m = 10, g = 11 gives -2, 0 gives +3, 1 to 4 give +2 and 5 to 10 give +1. When m is 0, a
    // still attacker passes this test and counts as standing.
    if (g > m)
        return roll + MELEE_RUNNING;
    if (g <= 0)
        return roll + MELEE_STANDING;
    if (g < m / 2)
        return roll + MELEE_WALKING;
    return roll + MELEE_STRIDING;
}

int Melee_Defence_Value(int roll, uint32_t side, double displacement)
{
    int d = roll;
    // A frontal hit costs nothing. A roll of 4 struck from behind at rest ends as 4 - 2 - 3 = -1;
    // the value is not held at zero.
    if (side & (DAMAGE_SIDE_ALONG_X | DAMAGE_SIDE_AGAINST_X))
        d += MELEE_FLANK;
    else if (side & DAMAGE_SIDE_ALONG_Z)
        d += MELEE_BACK;
    return d + Motion_Adjustment(Nearest(displacement * MELEE_MOTION_SCALE));
}

// --- The striking hand -----------------------------------------------------------

CHandOnGearsFace::CHandOnGearsFace(char *mesh_name, Entity_Class *attacker_, double reach)
    : CBullet(mesh_name, attacker_), attacker(attacker_)
{
    bSphere.radius = reach;
}

CHandOnGearsFace::~CHandOnGearsFace() = default;

void CHandOnGearsFace::Simulate(double)
{
    // The base flight step is not run, so the hand stays where its owner puts it. Without an
    // attacker it does not end here.
    if (attacker && !attacker->IsAlive())
        InstantDeath();
}

bool CHandOnGearsFace::CollisionAllowed(Object_Class *o, double &, bool)
{
    return o != static_cast<Object_Class *>(attacker);
}

void CHandOnGearsFace::GetOrientation(DAMAGE_TYPE &word, const Matrix_3D_Class &target)
{
    const Vector_3D_Class along = attacker ? attacker->Transform.Row(2) : Transform.Row(2);
    ::GetOrientation(word, along, target);
}

void CHandOnGearsFace::Collided(Object_Class *o)
{
    if (!o)
        return;
    // Both sides' rolls are drawn before the outcome is known, so an exchange takes four draws
    // from the simulation's stream whether or not it lands. With no attacker the attack is the
    // bare roll.
    int attack = Melee_Best_Of_Two();
    if (attacker) {
        const int m = Nearest(attacker->GetMaxSpeed() * 0.5);
        const int g = Nearest(attacker->GetGroundSpeed());
        attack = Melee_Attack_Value(attack, g, m) + attacker->GetCloseCombatBonus();
    }
    const int defenceRoll = Melee_Best_Of_Two();
    DAMAGE_TYPE side = Damage_From_Word(0);
    GetOrientation(side, *o->Get_Transform());
    const int defence = Melee_Defence_Value(defenceRoll, Damage_Word(side), Displacement_This_Frame(o));
    const int margin = attack - defence;
    if (margin <= 0)
        return;   // parried: the hand stays armed for a later contact
    // The margin multiplies the weapon's amount: 50 tenths won by 3 becomes 150, or 15 points,
    // with the weapon's kind bits kept.
    if (CWeapon *weapon = Active_Weapon_Of(attacker)) {
        const DAMAGE_TYPE word = weapon->GetHitPoints();
        o->TakeHit(Damage_Set_Amount(word, Damage_Amount(word) * static_cast<uint32_t>(margin)), MELEE_HIT_EFFECTS,
                   true, this);
    }
    // A won exchange spends the hand even when no weapon was found to deal damage.
    InstantDeath();
}

// --- Collision point ------------------------------------------------------------

CCollisionPoint::CCollisionPoint(char *mesh_name, Entity_Class *owner, double radius)
    : CHandOnGearsFace(mesh_name, owner, radius), frames(0)
{}

CCollisionPoint::~CCollisionPoint() = default;

void CCollisionPoint::Simulate(double)
{
    // This replaces the base class's attacker check, so the point runs out its passes even if its
    // owner dies first.
    if (++frames > CONTACT_POINT_PASSES)
        InstantDeath();
}

void CCollisionPoint::Collided(Object_Class *o)
{
    CBullet::Collided(o);
    if (!o)
        return;
    DAMAGE_TYPE word = GetHitPoints();
    GetOrientation(word, *o->Get_Transform());
    // The struck side replaces that of an earlier target; amount and kinds stay as they were.
    SetHitPoints(word);
    o->TakeHit(word, COLLISION_POINT_EFFECTS, true, nullptr);
}

// --- Haywire point ---------------------------------------------------------------

CHaywirePoint::CHaywirePoint(char *mesh_name, Entity_Class *owner, double radius)
    : CHandOnGearsFace(mesh_name, owner, radius), frames(0)
{}

CHaywirePoint::~CHaywirePoint() = default;

void CHaywirePoint::Simulate(double)
{
    if (++frames > CONTACT_POINT_PASSES)
        InstantDeath();
}

namespace {

// Wraps `unit` in an electric sphere held by the dynamic and display lists.
void Wrap_In_Sphere(Entity_Class *unit)
{
    unit->Add_Ref();
    const float radius = static_cast<float>(unit->Get_bSphere().radius) * 0.5f;
    ElectricSphere *sphere = new ElectricSphere(unit, radius, HAYWIRE_SPHERE_LIFETIME, HAYWIRE_SPHERE_ALL_BOLTS);
    for (Object_List *list : {Global_Dynamic_List, Global_Display_List}) {
        if (!list)
            continue;
        // Each list takes its own reference while the creating one still keeps the sphere alive;
        // that one is dropped only after both have had their turn.
        sphere->Add_Ref();
        list->Append(sphere);
    }
    sphere->Release();
}

} // namespace

void CHaywirePoint::Collided(Object_Class *o)
{
    CBullet::Collided(o);
    if (!o)
        return;
    DAMAGE_TYPE word = GetHitPoints();
    Hierarchy_Object_Class *part = dynamic_cast<Hierarchy_Object_Class *>(o);
    if (part && part->FindBodyPart(HAYWIRE_PART)) {
        // Any hierarchy object with the part gets the haywire bit below, but only an entity is
        // wrapped.
        if (Entity_Class *unit = dynamic_cast<Entity_Class *>(o))
            Wrap_In_Sphere(unit);
        word = Damage_With_Kinds(word, DAMAGE_HAYWIRE);
    }
    GetOrientation(word, *o->Get_Transform());
    SetHitPoints(word);
    o->TakeHit(word, HAYWIRE_POINT_EFFECTS, false, this);
}
