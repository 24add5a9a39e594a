/*
 * Geometry for the AI: distances, angles, turning towards a point, random offsets, aiming and hit
 * prediction. The code takes row 2 of a matrix to point backwards, so a unit or muzzle faces along
 * minus row 2, and many signs below follow from that. The weapon functions build on the plain
 * vector helpers, and the weapon version of AILIB_will_intersect filters by range before handing
 * over to the sphere test. AILIB_Initialize_Signal_Library must run before AILIB_sine is useful,
 * and GetUVTable hands out records from a shared ring.
 */
#include "aisystem/brain/ailib.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gameobjs/entity/entity.h"
#include "gameobjs/weapons/melee.h"
#include "gameobjs/weapons/weapon.h"
#include "host/mt7_assert.h"
#include "math3d/quat.h"
#include "terrain/terrain.h"
#include "util/processor.h"

namespace {

// Lengths and speeds at or near this size count as zero, mainly to keep them out of divisions.
constexpr double DEGENERATE = 0.00001;
constexpr double QUARTER_TURN = 1.5707961;
constexpr double DEGREES_PER_RADIAN = 57.295789;
// Stands for "no line to measure from"; it is huge so that a nearness test fails.
constexpr double NO_LINE_DISTANCE = 1e30;
constexpr int SINE_TABLE_SIZE = 256;
constexpr float SINE_SCALE = 0.00390625f;   // 1 / 256
constexpr int UV_RING_SIZE = 33;

// Zero until the tables are filled; until then AILIB_sine reads entry 0 of a zeroed table and
// returns 0.
float Sine_Scale = 0;
AILIB_UV_RECORD UV_Ring[UV_RING_SIZE];
int UV_Counter = 0;

double AiClamp(double v, double lo, double hi)
{
    // Used before acos, where rounding can push the dot product of two unit vectors just past 1
    // and make the result NaN.
    return v < lo ? lo : (v > hi ? hi : v);
}

double AiLength(const Vector_3D_Class &v)
{
    return std::sqrt(v.Dot_Product(v));
}

// Divides by the length and keeps just short of 1; a zero vector stays.
Vector_3D_Class Normalised(Vector_3D_Class v)
{
    v.Normalize();
    return v;
}

// Uniform in [0, 1): the library's random source.
double Ai_Random_Unit()
{
    // rand() cannot exceed 2^31 - 1, so this divisor keeps 1 itself out of the range.
    return static_cast<double>(rand()) / 2147483648.0;
}

// The signed angle between m's facing and the direction to p about the
// axis `about` (a row of m); `side` is the row whose sign sets the result's.
double Facing_About(Matrix_3D_Class &m, Vector_3D_Class &p, int about, int side)
{
    // Points from p back to m, the same sense as row 2, so a point straight ahead gives an angle
    // of 0. With an unrotated m at the origin, about row 1 with side row 0, p = (5,0,0) gives w =
    // 0 and s = -1, hence +1.57.
    Vector_3D_Class d = m.Position() - p;
    const Vector_3D_Class axis = m.Row(about);
    // Removes the part along the axis, leaving the angle within the plane of rotation.
    d = d - d.Dot_Product(axis) * axis;
    const double len = AiLength(d);
    // p lies on the axis or at m's own position, so it has no direction in the plane.
    if (len < DEGENERATE)
        return 0;
    const Vector_3D_Class n = (1.0 / len) * d;
    const double w = AiClamp(m.Row(2).Dot_Product(n), -1.0, 1.0);
    const double s = m.Row(side).Dot_Product(n) < 0 ? -1.0 : 1.0;
    return -s * std::acos(w);
}

}   // namespace

float AILIB_Sine_Table[256];
float AILIB_Cosine_Table[256];

double AILIB_true_distance(Vector_3D_Class &a, Vector_3D_Class &b)
{
    return AiLength(a - b);
}

double AILIB_quick_distance(Vector_3D_Class &a, Vector_3D_Class &b)
{
    // The larger offset on the ground plane, ignoring height. It never exceeds the true distance:
    // offsets of 3 and 4 give 4, not 5.
    return std::max(std::fabs(a.x - b.x), std::fabs(a.z - b.z));
}

double AILIB_quick_distance3D(Vector_3D_Class &a, Vector_3D_Class &b)
{
    return std::max({std::fabs(a.x - b.x), std::fabs(a.y - b.y), std::fabs(a.z - b.z)});
}

double AILIB_quick_distance(Vector_3D_Class &a, Vector_3D_Class &b, Vector_3D_Class &c)
{
    const double p = std::fabs(c.x - b.x), q = std::fabs(c.z - b.z);
    // Estimates the length from b to c without a square root: 3 and 4 give 7 - 1.5 = 5.5 instead
    // of 5. It is never too short, so the result never overstates the distance.
    const double h = p + q - std::min(p, q) / 2;
    if (h <= DEGENERATE)
        return NO_LINE_DISTANCE;
    // The cross product divided by the base length is a's distance from the endless line through b
    // and c on the ground plane, not from the segment between them.
    return std::fabs((c.x - b.x) * (a.z - b.z) - (c.z - b.z) * (a.x - b.x)) / h;
}

double AILIB_oriented_distance(Matrix_3D_Class &m, Vector_3D_Class &a)
{
    // Brought into m's own frame and stripped of its local y, so the distance lies in m's plane
    // even when m is tilted.
    const Vector_3D_Class l = m.Unrotate_Vector(a - m.Position());
    return std::sqrt(l.x * l.x + l.z * l.z);
}

double AILIB_facing_angle(Vector_3D_Class &a, Vector_3D_Class &b)
{
    const double d = std::atan2(a.x, a.z) - std::atan2(b.x, b.z);
    // The half turn makes 0 mean that the vectors point in opposite directions; two equal headings
    // give -AILIB_PI. Headings of 0.5 and 0.2 give about -2.84.
    return d < 0 ? d + AILIB_PI : d - AILIB_PI;
}

double AILIB_facing_angleYZ(Vector_3D_Class &a, Vector_3D_Class &b)
{
    const double d = std::atan2(a.y, a.z) - std::atan2(b.y, b.z);
    return d < 0 ? d + AILIB_PI : d - AILIB_PI;
}

double AILIB_opposite_angle(double a)
{
    return a < 0 ? a + AILIB_PI : a - AILIB_PI;
}

double AILIB_angle_delta(Vector_3D_Class &a, Vector_3D_Class &b)
{
    // The difference is not wrapped: headings 3 and -3 give -6, not the short way round, so the
    // result can approach a full turn either way.
    return std::atan2(b.x, b.z) - std::atan2(a.x, a.z);
}

double AILIB_angle_deltaYZ(Vector_3D_Class &a, Vector_3D_Class &b)
{
    return std::atan2(b.y, b.z) - std::atan2(a.y, a.z);
}

double AILIB_angle_delta3D(Vector_3D_Class &a, Vector_3D_Class &b)
{
    // Expects unit vectors; with longer ones the clamp would cut the product and distort the
    // angle. The result carries no sign.
    return std::acos(AiClamp(a.Dot_Product(b), -1.0, 1.0));
}

double AILIB_facing_angle(Matrix_3D_Class &m, Vector_3D_Class &p)
{
    return Facing_About(m, p, 1, 0);
}

double AILIB_facing_angleYZ(Matrix_3D_Class &m, Vector_3D_Class &p)
{
    return Facing_About(m, p, 0, 1);
}

void AILIB_get_angles(Matrix_3D_Class &m, Vector_3D_Class &v, float &heading, float &pitch, bool)
{
    v.Normalize();
    // Overwrites the caller's vector, which comes back normalised and in m's frame. Pass a copy if
    // the world direction is still needed.
    v = m.Unrotate_Vector(v);
    heading = static_cast<float>(-std::atan2(v.x, v.z));
    pitch = static_cast<float>(-std::atan2(v.y, AiLength(v)));
}

int AILIB_XZ_quadrants(double a)
{
    // The numbers do not run in angular order: 2.0 gives 0, 0.5 gives 1, -0.5 gives 3 and -2.0
    // gives 2. Zero itself falls in 3.
    if (a > QUARTER_TURN)
        return 0;
    if (a > 0)
        return 1;
    if (a >= -QUARTER_TURN)
        return 3;
    return 2;
}

void AILIB_YZ_quadrants(double, unsigned short) {}

double AILIB_GetAngleToTarget(Matrix_3D_Class m, Vector_3D_Class p)
{
    Vector_3D_Class a = m.Unrotate_Vector(p - m.Position());
    a.y = -a.y;
    a = Normalised(a);
    const Vector_3D_Class r = m.Row(0);
    const Vector_3D_Class v = (a * r) * r;
    const double w = AiClamp(v.y, -1.0, 1.0);
    const double angle = 180.0 - std::acos(w) * DEGREES_PER_RADIAN;
    // In degrees, where the other angle functions here work in radians; the sign comes from the
    // target's local x.
    return fsign(a.x) == -1 ? -angle : angle;
}

double AILIB_turn2target(Matrix_3D_Class &m, Vector_3D_Class &p, double max_angle)
{
    const Vector_3D_Class f = m.Row(2);
    // Points away from the target because row 2 points backwards; lining the two up makes m face
    // p. The two positions must differ, or there is no direction to scale.
    const Vector_3D_Class from_target = m.Position() - p;
    const Vector_3D_Class d = rsqrt(from_target.Dot_Product(from_target)) * from_target;
    const Vector_3D_Class axis = f * d;
    const double angle = std::acos(AiClamp(f.Dot_Product(d), -1.0, 1.0));
    double turn = angle, rest = 0;
    // Limits one call to max_angle and returns what is left: an angle of 0.5 with a limit of 0.2
    // turns 0.2 and returns 0.3.
    if (angle > max_angle) {
        turn = max_angle * fsign(angle);
        rest = angle - max_angle;
    }
    // f' = q (f, 0) q*, with the axis as it comes (not of unit length).
    const double s = std::sin(turn / 2), c = std::cos(turn / 2);
    const Quaternion_Class q(c, axis.x * s, axis.y * s, axis.z * s);
    const Quaternion_Class conjugate(q.w, -q.x, -q.y, -q.z);
    const Quaternion_Class turned = q * Quaternion_Class(0, f.x, f.y, f.z) * conjugate;
    // Built anew from the position, the turned row and a fixed world up, so the former rows 0 and
    // 1 do not carry over.
    m = Matrix_3D_Class(m.Position(), Vector_3D_Class(turned.x, turned.y, turned.z), Vector_3D_Class(0, 1, 0));
    return rest;
}

double AILIB_turn2target2(Matrix_3D_Class &m, Vector_3D_Class &p, double max_step)
{
    const Vector_3D_Class d = Normalised(p - m.Position());
    Vector_3D_Class l = m.Unrotate_Vector(d);
    // The local x and y of the unit direction serve as the turning amounts, each held to max_step
    // per call. max_step must not be negative, or the clamp's bounds cross.
    l.x = AiClamp(l.x, -max_step, max_step);
    l.y = AiClamp(l.y, -max_step, max_step);
    const Matrix_3D_Class r(l.x, -l.y, 0.0, Vector_3D_Class(0, 0, 0));
    m = r * m;   // r has no position, so m keeps its own
    // The alignment after the turn: -1 means m faces the target, since row 2 points backwards, and
    // 1 means it faces away.
    return AiClamp(d.Dot_Product(m.Row(2)), -1.0, 1.0);
}

Vector_3D_Class AILIB_random_vector(double length, double a, double b)
{
    a = std::max(a, -AILIB_PI);
    b = std::min(b, AILIB_PI);
    // Swapped bounds are accepted. The angle below runs from b, at a random value of 0, down
    // towards a.
    if (a > b)
        std::swap(a, b);
    const double r = Ai_Random_Unit();
    const double angle = (a + b) / 2 + (0.5 - r) * (b - a);
    const double s = std::sin(angle);
    // The z term keeps the library's own formula, not length * cos.
    return Vector_3D_Class(-length * s, 0, length * (std::cos(angle) - s * s));
}

Vector_3D_Class AILIB_random_vector(Vector_3D_Class v, double length, double spread)
{
    spread = AiClamp(spread, -AILIB_PI, AILIB_PI);
    v.y = 0;
    // A direction that is nearly vertical has no heading left once y is dropped, so the result is
    // a zero vector and not one of the given length.
    if (AiLength(v) < DEGENERATE)
        return Vector_3D_Class(0, 0, 0);
    v = Normalised(v);
    const double angle = 2 * spread * (0.5 - Ai_Random_Unit());
    const double c = std::cos(angle), s = std::sin(angle);
    const double x = c * v.x - s * v.z;
    return Vector_3D_Class(length * x, 0, length * (c * v.z + s * x));
}

Matrix_3D_Class AILIB_matrix_to_target(Vector_3D_Class &from, Vector_3D_Class &to)
{
    const Vector_3D_Class d = to - from;
    // Without a direction to face, the result is a default matrix placed at the target point.
    if (AiLength(d) <= DEGENERATE) {
        Matrix_3D_Class m;
        m.p[0] = to.x;
        m.p[1] = to.y;
        m.p[2] = to.z;
        return m;
    }
    const Vector_3D_Class f = -rsqrt(d.Dot_Product(d)) * d;
    // The third vector is perpendicular to f by construction: f.x(f.y + f.z) - f.y f.x - f.z f.x =
    // 0.
    return Matrix_3D_Class(from, f, Vector_3D_Class(f.y + f.z, -f.x, -f.x));
}

bool AILIB_will_intersect(Matrix_3D_Class &m, Vector_3D_Class &p, double r)
{
    const Vector_3D_Class d = m.Position() - p;
    const double e = d.Dot_Product(m.Row(2));
    if (e < 0)
        return false;
    // e is the distance along the line of fire, so by Pythagoras the rest is the squared distance
    // off it. A point 10 ahead and 3 aside gives 109 - 100 = 9, a hit for r above 3. The absolute
    // value absorbs rounding below zero.
    return r * r > std::fabs(d.Dot_Product(d) - e * e);
}

namespace {

// A weapon whose damage word has this bit aims at the ground under its
// target (its rounds burst there).
constexpr unsigned AIM_AT_FLOOR_BIT = 0x80;
// Stretches the flight time by a quarter, so the aim point lies further ahead of a moving target.
constexpr double LEAD_FACTOR = 1.25;
constexpr double SWEEP_MARGIN = 1.1;

// Without a terrain object the answer is false, so the floor is then still looked up.
bool No_Floor() { return Terrain && Terrain->noFloor; }

// The point raised to the floor under it when the floor is higher.
Vector_3D_Class On_Floor(Vector_3D_Class p)
{
    Plane_Class plane;
    const double floor = FindFloor_Ex(p.x, p.y, p.z, plane);
    if (floor > p.y)
        p.y = floor;
    return p;
}

CWeapon *Selected_Weapon(Entity_Class &unit)
{
    const int active = unit.GetActiveWeapon();
    // The active weapon counts from 1 and GetWeapon from 0: active 3 fetches index 2. Zero or a
    // number past the amount gives null.
    return active >= 1 && active <= unit.GetWeaponAmount() ? unit.GetWeapon(active - 1) : nullptr;
}

// Where a unit is: its parts' place in their hierarchy when it hangs in
// one, else the centre of its bounding sphere.
Vector_3D_Class Unit_Centre(Entity_Class &unit)
{
    if (unit.Get_Parent())
        return unit.Find_Parent_Transform(&unit, nullptr).Position();
    const SPHERE s = unit.Get_bSphere();
    const Matrix_3D_Class &m = *unit.Get_Transform();
    // The sphere's centre is stored in the unit's own frame, so it is rotated before the position
    // is added.
    return m.Position() + m.Rotate_Vector(Vector_3D_Class(s.x, s.y, s.z));
}

// A weapon that strikes within the unit's own reach (a fist, a blade).
bool Is_Melee(CWeapon *weapon)
{
    return dynamic_cast<CHand2Hand *>(weapon) || dynamic_cast<CBladeWeapon *>(weapon);
}

}

Vector_3D_Class AILIB_leading_vector(Entity_Class *attacker, Entity_Class *target)
{
    MT7_ASSERT_MSG(attacker != nullptr, "ailib", "Attacker !=__null");
    MT7_ASSERT_MSG(target != nullptr, "ailib", "TargetUnit!=__null");
    Vector_3D_Class aim = target->Get_Transform()->Position();
    CWeapon *first = attacker->GetWeapon(0);
    CWeapon *selected = Selected_Weapon(*attacker);
    if (attacker->GetWeaponAmount() <= 0 || !first || !selected)
        return aim;
    // A floor-bursting weapon is aimed at the ground only where there is a floor; otherwise it is
    // aimed at the unit like the rest.
    if (!(static_cast<unsigned>(selected->GetHitPoints()) & AIM_AT_FLOOR_BIT) || No_Floor()) {
        if (target->Get_Parent())
            aim = target->Find_Parent_Transform(target, nullptr).Position();
        else if (!Is_Melee(selected))
            // Our units stand their origin on the ground: a round aimed
            // there flies between the feet into the ground. It is aimed at
            // the height of the unit's middle instead. A blade or a fist
            // still reaches for the unit where it stands (its reach is
            // measured to this point).
            aim.y = Unit_Centre(*target).y;
    } else {
        aim = On_Floor(aim);
    }
    // Weapon speeds are negative for forward flight, in keeping with the backward row 2. A zero or
    // positive speed gives no lead.
    const double speed = -selected->GetSpeed();
    if (speed > DEGENERATE) {
        Vector_3D_Class muzzle = first->GetFiringMatrix().Position();
        // At distance 100 and weapon speed -200 the flight is 1.25 * 100 / 200 = 0.625, so a
        // target moving at 20 is led by 12.5. The distance is taken from the first weapon's
        // muzzle, whichever weapon is selected.
        const double flight = LEAD_FACTOR * AILIB_true_distance(muzzle, aim) / speed;
        const Vector_3D_Class facing = -1.0 * target->Get_Transform()->Row(2);
        aim += (target->GetGroundSpeed() * flight) * facing;
    }
    return aim;
}

Vector_3D_Class AILIB_missing_vector(Entity_Class *attacker, Entity_Class *target)
{
    MT7_ASSERT_MSG(attacker != nullptr, "ailib", "Attacker !=__null");
    MT7_ASSERT_MSG(target != nullptr, "ailib", "TargetUnit!=__null");
    const Matrix_3D_Class &m = *target->Get_Transform();
    Vector_3D_Class point = m.Position();
    if (!No_Floor())
        point = On_Floor(point);
    // Two bounding radii along the target's own up axis: a radius of 4 puts the point 8 from its
    // base.
    return point + (2.0 * target->Get_bSphere().radius) * m.Row(1);
}

bool AILIB_will_intersect(CWeapon *weapon, Entity_Class *unit)
{
    if (!weapon || !unit || unit->IsSleeping())
        return false;
    Matrix_3D_Class frame = weapon->GetFiringMatrix();
    Vector_3D_Class muzzle = frame.Position();
    Vector_3D_Class place = unit->Get_Transform()->Position();
    // This quick distance never exceeds the true one, so the range test below does not reject a
    // unit that is really in reach.
    const float distance = static_cast<float>(AILIB_quick_distance3D(muzzle, place));
    if (distance > weapon->GetMaxRange() + weapon->GetCollateralRadius())
        return false;
    // Keeps the division by the speed below away from zero.
    if (std::fabs(weapon->GetSpeed()) <= DEGENERATE)
        return false;
    return AILIB_will_intersect(frame, unit, -1.0 / weapon->GetSpeed(), weapon->GetCollateralRadius());
}

bool AILIB_will_intersect(Matrix_3D_Class &m, Entity_Class *unit, double k, float r)
{
    if (!unit || !unit->IsAlive())
        return false;
    const Matrix_3D_Class &u = *unit->Get_Transform();
    // A unit level with or behind the muzzle is ruled out before the costlier work.
    if ((m.Position() - u.Position()).Dot_Product(m.Row(2)) <= 0.0)
        return false;
    Vector_3D_Class centre = Unit_Centre(*unit);
    const double radius = (unit->Get_bSphere().radius + r) * SWEEP_MARGIN;
    Vector_3D_Class from = m.Position();
    const double reach = AILIB_quick_distance3D(from, centre);
    const double speed = unit->GetGroundSpeed();
    // Where the unit will be when the round gets there; the sphere is
    // swept from here to there.
    const Vector_3D_Class ahead = centre - (speed * reach * std::fabs(k)) * u.Row(2);
    const Vector_3D_Class middle = 0.5 * (centre + ahead);
    const double swept = radius + 0.5 * speed;
    const Vector_3D_Class d = from - middle;
    const double e = d.Dot_Product(m.Row(2));
    return swept * swept - (d.Dot_Product(d) - e * e) >= 0.0;
}

bool AILIB_will_intersect(Matrix_3D_Class &, Entity_Class *, double, Vector_3D_Class &)
{
    return false;
}

void AILIB_Initialize_Signal_Library()
{
    for (int k = 0; k < SINE_TABLE_SIZE; ++k) {
        AILIB_Sine_Table[k] = static_cast<float>(std::sin(k * AILIB_SINE_STEP));
        AILIB_Cosine_Table[k] = static_cast<float>(std::cos(k * AILIB_SINE_STEP));
    }
    Sine_Scale = SINE_SCALE;
}

float AILIB_sine(float a, float b)
{
    // The scaled product is cut to an integer and masked to 0..255, so it wraps: 25600 gives entry
    // 100, and 76800 gives 300, which becomes 44.
    const int index = static_cast<int>(Sine_Scale * a * b) & (SINE_TABLE_SIZE - 1);
    return AILIB_Sine_Table[index];
}

AILIB_UV_RECORD *GetUVTable()
{
    // The record belongs to the ring and must not be freed. After 33 calls the same one is handed
    // out again with its old contents, so a pointer should not be kept for long.
    AILIB_UV_RECORD *record = &UV_Ring[UV_Counter];
    UV_Counter = UV_Counter >= UV_RING_SIZE - 1 ? 0 : UV_Counter + 1;
    return record;
}
