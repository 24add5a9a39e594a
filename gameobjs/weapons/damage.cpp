/*
 * Packs computed amounts into the damage word, held to the range it can carry, and marks the side
 * struck by projecting the hit's direction on the target's axes.
 */
#include "gameobjs/weapons/damage.h"

#include <cmath>

#include "math3d/math3d.h"

namespace {

// A hit whose direction lies within 60 degrees of the target's z axis
// strikes its front or back.
constexpr double SIDE_Z_LIMIT = 0.5;

}   // namespace

DAMAGE_TYPE Damage_Set_Amount(DAMAGE_TYPE d, double amount)
{
    const double whole = std::trunc(amount);
    uint32_t n = 0;
    // The limit is tested before the cast, since converting an out-of-range double is undefined;
    // NaN fails the first test and gives 0.
    if (whole > 0)
        n = whole >= DAMAGE_MAX_AMOUNT ? DAMAGE_MAX_AMOUNT : static_cast<uint32_t>(whole);
    return Damage_Set_Amount(d, n);
}

DAMAGE_TYPE Damage_From_Points(double points)
{
    return Damage_Set_Amount(Damage_From_Word(0), points * 10.0);
}

void GetOrientation(DAMAGE_TYPE &d, const Vector_3D_Class &v, const Matrix_3D_Class &target)
{
    uint32_t w = Damage_Word(d) & ~DAMAGE_SIDE_MASK;
    const double z = v.Dot_Product(target.Row(2));
    if (std::fabs(z) >= SIDE_Z_LIMIT) {
        w |= z < 0 ? DAMAGE_SIDE_AGAINST_Z : DAMAGE_SIDE_ALONG_Z;
    } else {
        // The y axis is not considered: a hit straight down on an upright target has z and x of 0
        // and counts as along x.
        const double x = v.Dot_Product(target.Row(0));
        w |= x < 0 ? DAMAGE_SIDE_AGAINST_X : DAMAGE_SIDE_ALONG_X;
    }
    d = Damage_From_Word(w);
}
