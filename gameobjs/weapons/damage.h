// The damage word: the one 32-bit value every hit carries from whatever
// deals damage to whatever takes it. Bits 0 to 3 say which side of the
// target was struck, bits 4 to 13 the kinds of damage, bits 14 to 31 the
// amount in tenths of a damage point. A word below DAMAGE_AMOUNT_UNIT
// carries no amount and is no hit. Plain values; any thread.
#pragma once

#include <cstdint>

#include "render/object.h"

class Matrix_3D_Class;
class Vector_3D_Class;

constexpr int DAMAGE_AMOUNT_SHIFT = 14;
constexpr uint32_t DAMAGE_AMOUNT_UNIT = 1u << DAMAGE_AMOUNT_SHIFT;
constexpr uint32_t DAMAGE_KIND_MASK = DAMAGE_AMOUNT_UNIT - 1;   // 0x3FFF
// The largest amount the 18 bits hold.
constexpr uint32_t DAMAGE_MAX_AMOUNT = 0xFFFFFFFFu >> DAMAGE_AMOUNT_SHIFT;

// Side bits: exactly one is set by the side test.
constexpr uint32_t DAMAGE_SIDE_AGAINST_Z = 0x1;
constexpr uint32_t DAMAGE_SIDE_ALONG_Z = 0x2;
constexpr uint32_t DAMAGE_SIDE_ALONG_X = 0x4;
constexpr uint32_t DAMAGE_SIDE_AGAINST_X = 0x8;
constexpr uint32_t DAMAGE_SIDE_MASK = 0xF;

// Kind bits.
constexpr uint32_t DAMAGE_SLUG = 0x20;
constexpr uint32_t DAMAGE_HAYWIRE = 0x40;
constexpr uint32_t DAMAGE_COLLATERAL = 0x80;
constexpr uint32_t DAMAGE_RECEIVER_1 = 0x100;   // set by no weapon; gears react to it
constexpr uint32_t DAMAGE_RECEIVER_2 = 0x200;
constexpr uint32_t DAMAGE_RAMMING = 0x400;   // gears and infantry react to it
constexpr uint32_t DAMAGE_FISTS = 0x800;
constexpr uint32_t DAMAGE_LASER = 0x1000;
constexpr uint32_t DAMAGE_BLADE = 0x2000;

inline uint32_t Damage_Word(DAMAGE_TYPE d)
{
    return static_cast<uint32_t>(d);
}
inline DAMAGE_TYPE Damage_From_Word(uint32_t w)
{
    return static_cast<DAMAGE_TYPE>(w);
}

// The amount (unsigned shift).
inline uint32_t Damage_Amount(DAMAGE_TYPE d)
{
    return Damage_Word(d) >> DAMAGE_AMOUNT_SHIFT;
}
inline uint32_t Damage_Kinds(DAMAGE_TYPE d)
{
    return Damage_Word(d) & DAMAGE_KIND_MASK;
}
// Whether the word carries an amount; receivers ignore one that does not.
inline bool Damage_Is_Hit(DAMAGE_TYPE d)
{
    return Damage_Word(d) >= DAMAGE_AMOUNT_UNIT;
}

// The word with its amount replaced; the kind bits stay. Amounts beyond 18
// bits keep their low 18 bits, as the shift into the word does.
inline DAMAGE_TYPE Damage_Set_Amount(DAMAGE_TYPE d, uint32_t amount)
{
    return Damage_From_Word((Damage_Word(d) & DAMAGE_KIND_MASK) | (amount << DAMAGE_AMOUNT_SHIFT));
}
// A computed amount, truncated toward zero (negative values count as 0).
DAMAGE_TYPE Damage_Set_Amount(DAMAGE_TYPE d, double amount);
// A word of the amount alone, no kind bits (a script's SetHitpoints).
inline DAMAGE_TYPE Damage_Of_Amount(uint32_t amount)
{
    return Damage_Set_Amount(Damage_From_Word(0), amount);
}

inline DAMAGE_TYPE Damage_With_Kinds(DAMAGE_TYPE d, uint32_t kinds)
{
    return Damage_From_Word(Damage_Word(d) | (kinds & DAMAGE_KIND_MASK));
}

// The amount a weapon file's "Damages" value gives: the whole word is
// cleared (earlier kind bits too) and holds trunc(points * 10).
DAMAGE_TYPE Damage_From_Points(double points);

// The side test: the side bits say where a hit travelling along `v` (the
// striking object's z axis) meets a target with transform `target`. Clears
// bits 0 to 3 of `d`, then sets one: along or against the target's z axis
// when |v.Z| >= 0.5, else along or against its x axis.
void GetOrientation(DAMAGE_TYPE &d, const Vector_3D_Class &v, const Matrix_3D_Class &target);
