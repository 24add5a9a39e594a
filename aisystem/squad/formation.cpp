/*
 * Turns a fire team's frame and formation into the world points its members are to hold. The
 * constructor fills the type tables and the space table once, in formation steps. The position
 * queries then only read them: they pick an offset, scale it by the formation's separation and lay
 * it out from the frame's position along two of the frame's rows. The tables are never changed
 * after construction, so the queries may be called in any order.
 */
#include "aisystem/squad/formation.h"

#include <cmath>

#include "host/mt7_assert.h"
#include "terrain/terrain.h"

Formation_Manager_Class *Global_Formation_Manager = nullptr;

namespace {

// The square root of one half, as a single-precision value.
constexpr float FORMATION_HALF_ROOT = 0.70710677f;
constexpr double FORMATION_PI = 3.14159265358979323846;

LONG_VECTOR_3D formation_long(const Vector_3D_Class &v)
{
    LONG_VECTOR_3D out;
    out.x = v.x;
    out.y = v.y;
    out.z = v.z;
    return out;
}

bool formation_in_space()
{
    // A missing terrain counts as ground, so callers need no null test of their own.
    return Terrain && Terrain->IsSpaceTerrain();
}

}   // namespace

Formation_Manager_Class::Formation_Manager_Class() : types{}, space{}
{
    Fill_Lines();
    Fill_Groups();
    Fill_Arcs();
    Fill_Quarter_Circles();
    // The space table: two rows of four behind and beside the frame.
    for (int member = 0; member < FORMATION_SPACE_MEMBERS; ++member)
        space[member] = Slot_Offset{-1.0 - member / 2, (member & 1) ? 1.0 : -1.0};
}

// Type 0: lines of four in eight directions, slot k at distance k + 1.
void Formation_Manager_Class::Fill_Lines()
{
    const double s = FORMATION_HALF_ROOT;
    // Each pair is (a, b) with length 1, so slot k stays k + 1 steps out on the diagonals too.
    // Variant 1, slot 2 is 3 * (s, s), about (2.12, 2.12), which is 3 steps from the frame.
    const double dir[8][2] = {{0, 1}, {s, s}, {1, 0}, {s, -s}, {0, -1}, {-s, -s}, {-1, 0}, {-s, s}};
    Formation_Type &t = types[0];
    t.variants = 8;
    for (int v = 0; v < 8; ++v)
        for (int k = 0; k < FORMATION_SLOTS; ++k)
            t.slots[v][k] = Slot_Offset{(k + 1) * dir[v][0], (k + 1) * dir[v][1]};
    // A ninth variant beyond the count, never used.
    for (int k = 0; k < FORMATION_SLOTS; ++k)
        t.slots[8][k] = Slot_Offset{2.0 * k + 1, 0};
}

// Type 1: two irregular groups.
void Formation_Manager_Class::Fill_Groups()
{
    const double s = FORMATION_HALF_ROOT;
    Formation_Type &t = types[1];
    t.variants = 2;
    const Slot_Offset v0[4] = {{-s, 0}, {0, -1}, {0, s}, {s, -(1 + s)}};
    const Slot_Offset v1[4] = {{-s, 0}, {0, s}, {0, -s}, {s, 2 * s}};
    for (int k = 0; k < FORMATION_SLOTS; ++k) {
        t.slots[0][k] = v0[k];
        t.slots[1][k] = v1[k];
    }
}

// Type 2: points on circles behind the frame, rounded to single precision.
void Formation_Manager_Class::Fill_Arcs()
{
    // The radii are chosen so that neighbouring points are one step apart: points pi/4 apart on a
    // circle of radius 1.307 have a chord of 2 * 1.307 * sin(pi/8) = 1, and the same holds for
    // pi/8 and 2.563. The minus sign turns the points to negative a, behind the frame.
    const double r8 = -0.5 / std::sin(FORMATION_PI / 8);
    const double r16 = -0.5 / std::sin(FORMATION_PI / 16);
    const double p = FORMATION_PI;
    const double radius[3] = {r8, r16, r16};
    const double angle[3][4] = {
        {p / 2, p / 4, 3 * p / 4, 0}, {p / 2, 3 * p / 8, p / 4, p / 8}, {p / 2, 5 * p / 8, 3 * p / 4, 7 * p / 8}};
    Formation_Type &t = types[2];
    t.variants = 3;
    for (int v = 0; v < 3; ++v)
        for (int k = 0; k < FORMATION_SLOTS; ++k)
            t.slots[v][k] = Slot_Offset{static_cast<float>(radius[v] * std::sin(angle[v][k])),
                                        static_cast<float>(radius[v] * std::cos(angle[v][k]))};
}

// Type 3: quarter circles of radius 1.
void Formation_Manager_Class::Fill_Quarter_Circles()
{
    Formation_Type &t = types[3];
    t.variants = 2;
    for (int k = 0; k < FORMATION_SLOTS; ++k) {
        const double a = k * FORMATION_PI / 4;
        // Slots advance by 45 degrees: slot 0 is (1, 0), slot 2 is (0, 1) and slot 3 is about
        // (-0.71, 0.71). Variant 1 swaps the two parts and negates them.
        t.slots[0][k] = Slot_Offset{std::cos(a), std::sin(a)};
        t.slots[1][k] = Slot_Offset{-std::sin(a), -std::cos(a)};
    }
}

Matrix_3D_Class Formation_Manager_Class::Compute_Base_Position(Matrix_3D_Class *frame, FIRETEAM_INFO *)
{
    if (!frame)
        return Matrix_3D_Class();
    return Matrix_3D_Class(frame->Position(), frame->Row(2), Vector_3D_Class(0, 1, 0));
}

LONG_VECTOR_3D Formation_Manager_Class::Get_Unit_Position(int slot, Matrix_3D_Class *frame,
                                                          FIRETEAM_INFO *formation)
{
    MT7_ASSERT(frame != nullptr, "formation.cpp");
    const Vector_3D_Class origin = frame->Position();
    // The type is checked before it indexes the table, and the variant against that type's own
    // count. Type 1 with variant 2 therefore gives the frame's position, although the array has
    // room for nine variants.
    if (!formation || slot < 0 || slot >= FORMATION_SLOTS || formation->type >= FORMATION_TYPES ||
        formation->variant >= types[formation->type].variants)
        return formation_long(origin);
    const Slot_Offset &o = types[formation->type].slots[formation->variant][slot];
    const double sep = formation->separation;
    // The formation's offset is in steps as well, so it is scaled like the slot. With separation
    // 64, o.a = 3 and offset.x = 1, a is 192 - 64 = 128 metres.
    const double a = sep * o.a - sep * formation->offset.x;
    const double b = sep * o.b - sep * formation->offset.z;
    const Vector_3D_Class forward = frame->Row(formation_in_space() ? 1 : 2);
    const Vector_3D_Class side = frame->Row(0);
    return formation_long(origin + a * forward + b * side);
}

LONG_VECTOR_3D Formation_Manager_Class::Get_Space_Unit_Position(int member, Matrix_3D_Class *frame,
                                                                FIRETEAM_INFO *formation)
{
    MT7_ASSERT_MSG(member >= 0 && member < FORMATION_SPACE_MEMBERS, "formation.cpp",
                   "squad_member_id<(2*4)");
    MT7_ASSERT(frame != nullptr, "formation.cpp");
    // Without a formation the separation is 0 and every member lands on the frame's position. With
    // 64, member 5 has the offset (-3, 1): 192 metres back along row 1 and 64 along row 0.
    const double sep = formation ? formation->separation : 0.0;
    const Slot_Offset &o = space[member];
    return formation_long(frame->Position() + (sep * o.a) * frame->Row(1) + (sep * o.b) * frame->Row(0));
}
