// The AI geometry library: free functions of plane and space geometry that
// the AI, the vehicles' order executors, the reticles, the compass and the
// path planner share. In a unit's frame row 0 is its right axis, row 1 its
// up axis and row 2 its back axis (it faces along -row 2); "horizontal"
// means the x-z plane and headings are atan2(x, z). Many AI rules measure
// "quick" largest-axis distances rather than Euclidean ones. Angles are
// radians except in AILIB_GetAngleToTarget. The sine tables and the UV ring
// are unlocked globals: main thread only.
#pragma once

#include <cstdint>

#include "math3d/math3d.h"

class CWeapon;
class Entity_Class;

// The library's pi and its step of the 256-entry sine table.
constexpr double AILIB_PI = 3.14159265;
constexpr double AILIB_SINE_STEP = 0.024543693;

// Distances.
double AILIB_true_distance(Vector_3D_Class &a, Vector_3D_Class &b);
// The larger of |dx| and |dz|; the height is ignored.
double AILIB_quick_distance(Vector_3D_Class &a, Vector_3D_Class &b);
// The largest of |dx|, |dy|, |dz|.
double AILIB_quick_distance3D(Vector_3D_Class &a, Vector_3D_Class &b);
// The horizontal distance of `p` from the line through `a` and `b`, with an
// octagonal estimate of the line's length; 1e30 when a and b (nearly)
// coincide on the ground.
double AILIB_quick_distance(Vector_3D_Class &p, Vector_3D_Class &a, Vector_3D_Class &b);
// The ground-plane length of `a` seen from frame `m` (its x and z).
double AILIB_oriented_distance(Matrix_3D_Class &m, Vector_3D_Class &a);

// Angles between vectors.
double AILIB_facing_angle(Vector_3D_Class &a, Vector_3D_Class &b);
double AILIB_facing_angleYZ(Vector_3D_Class &a, Vector_3D_Class &b);
double AILIB_opposite_angle(double a);
double AILIB_angle_delta(Vector_3D_Class &a, Vector_3D_Class &b);
double AILIB_angle_deltaYZ(Vector_3D_Class &a, Vector_3D_Class &b);
// The angle between two unit vectors.
double AILIB_angle_delta3D(Vector_3D_Class &a, Vector_3D_Class &b);
// Signed angle between m's facing and the direction to p, about m's up
// axis (the first) or its right axis (the second); 0 for a point on the axis.
double AILIB_facing_angle(Matrix_3D_Class &m, Vector_3D_Class &p);
double AILIB_facing_angleYZ(Matrix_3D_Class &m, Vector_3D_Class &p);
// Normalises `v` in place, turns it into m's axes (written back to v), and
// gives its heading and pitch there. The flag is not used.
void AILIB_get_angles(Matrix_3D_Class &m, Vector_3D_Class &v, float &heading, float &pitch, bool);
// 0 to 3: which quarter of the circle the heading lies in.
int AILIB_XZ_quadrants(double a);
void AILIB_YZ_quadrants(double, unsigned short);
// Degrees: the compass's and the locking reticles' bearing of p from m.
double AILIB_GetAngleToTarget(Matrix_3D_Class m, Vector_3D_Class p);

// Turning a frame toward a point; both change `m` in place. The first turns
// its facing by at most max_angle (roll dropped, world up kept) and returns
// what is left of the turn; the second limits each of heading and pitch to
// max_step and returns the cosine between the new facing and the target.
double AILIB_turn2target(Matrix_3D_Class &m, Vector_3D_Class &p, double max_angle);
double AILIB_turn2target2(Matrix_3D_Class &m, Vector_3D_Class &p, double max_step);

// Random horizontal vectors (rand()). The first: `length` long, its angle
// between the two bounds (clamped to +-pi, swapped when out of order); the
// second: `v` on the ground turned by up to +-spread.
Vector_3D_Class AILIB_random_vector(double length, double a, double b);
Vector_3D_Class AILIB_random_vector(Vector_3D_Class v, double length, double spread);

// A frame at `from` whose facing (-row 2) points at `to`; the identity
// rotation at `to` when the two (nearly) coincide.
Matrix_3D_Class AILIB_matrix_to_target(Vector_3D_Class &from, Vector_3D_Class &to);

// Whether p lies within r of the ray along m's facing (false behind m).
bool AILIB_will_intersect(Matrix_3D_Class &m, Vector_3D_Class &p, double r);
// Whether a round of the weapon, fired now, would reach the unit: within
// the weapon's range (plus its blast), and the unit's swept sphere meets
// the line of fire. False for a weapon whose rounds have no speed.
bool AILIB_will_intersect(CWeapon *weapon, Entity_Class *unit);
// The swept-sphere test: the unit's bounding sphere grown by r, stretched
// along its facing by how far it moves while a round covers the distance
// (k seconds a metre), against the line along m's facing.
bool AILIB_will_intersect(Matrix_3D_Class &m, Entity_Class *unit, double k, float r);
// Always false.
bool AILIB_will_intersect(Matrix_3D_Class &m, Entity_Class *unit, double k, Vector_3D_Class &point);

// Where the attacker aims its selected weapon at the target: the target's
// place (on its floor for weapons whose damage word has bit 7), led along
// the target's facing by its ground speed over 1.25 x the rounds' flight
// time from the attacker's first weapon.
Vector_3D_Class AILIB_leading_vector(Entity_Class *attacker, Entity_Class *target);
// A point just above the target (two bounding radii up its up axis), for
// shots that are meant to miss.
Vector_3D_Class AILIB_missing_vector(Entity_Class *attacker, Entity_Class *target);

// The 256-entry sine and cosine tables; AILIB_sine reads the first.
void AILIB_Initialize_Signal_Library();
float AILIB_sine(float a, float b);
extern float AILIB_Sine_Table[256];
extern float AILIB_Cosine_Table[256];

// A ring of 33 texture-coordinate records handed out in turn.
struct AILIB_UV_RECORD {
    uint32_t u, v;
};
AILIB_UV_RECORD *GetUVTable();
