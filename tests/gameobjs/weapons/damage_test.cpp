/*
 * Checks the packed damage word, which holds an amount from bit 14 upward and flag bits in the 14
 * below. The first tests build words from raw values or from points and compare them bit for bit.
 * A later one passes words to a part's TakeHit and reads its life points back, and the last has
 * GetOrientation rewrite the side bits from a direction and the target's matrix.
 */
#include <gtest/gtest.h>

#include "gameobjs/weapons/damage.h"
#include "math3d/math3d.h"
#include "models/hierobj.h"

namespace {

struct Amount_Case {
    uint32_t word;
    double amount;
    uint32_t expected;
};

TEST(DamageWord, AmountReplacementKeepsEveryKindBitAndTruncates)
{
    // Fractions are cut, not rounded (7.99 gives 7), a negative amount becomes 0, and one too
    // large for the field stops at DAMAGE_MAX_AMOUNT instead of spilling over.
    const Amount_Case cases[] = {
        {0, 25.9, 25u << 14},
        {DAMAGE_COLLATERAL | DAMAGE_LASER | DAMAGE_BLADE, 3, (3u << 14) | 0x3080},
        {(100u << 14) | DAMAGE_SLUG, 7.99, (7u << 14) | DAMAGE_SLUG},
        {(100u << 14) | 0x3FFF, 0, 0x3FFF},
        {0, -4, 0},
        {0, 1e12, DAMAGE_MAX_AMOUNT << 14},
    };
    for (const Amount_Case &c : cases) {
        const DAMAGE_TYPE d = Damage_Set_Amount(Damage_From_Word(c.word), c.amount);
        EXPECT_EQ(Damage_Word(d), c.expected) << c.word << " " << c.amount;
        EXPECT_EQ(Damage_Kinds(d), c.word & DAMAGE_KIND_MASK);
    }
}

TEST(DamageWord, DamagesValueIsTenPerPointTruncatedAndClearsEarlierKinds)
{
    // 2.55 points make 25.5 tenths, stored as 25; 0.05 makes half a tenth, which truncates to 0
    // and so is no hit.
    EXPECT_EQ(Damage_Amount(Damage_From_Points(2.55)), 25u);
    EXPECT_EQ(Damage_Amount(Damage_From_Points(0.05)), 0u);
    EXPECT_FALSE(Damage_Is_Hit(Damage_From_Points(0.05)));
    // A collateral radius read before "Damages" is lost; after it stays.
    DAMAGE_TYPE before = Damage_With_Kinds(Damage_From_Word(0), DAMAGE_COLLATERAL);
    // The assignment replaces the whole word, so the collateral bit set above goes with it.
    before = Damage_From_Points(1.0);
    EXPECT_EQ(Damage_Word(before), 10u << 14);
    const DAMAGE_TYPE after = Damage_With_Kinds(Damage_From_Points(1.0), DAMAGE_COLLATERAL);
    EXPECT_EQ(Damage_Word(after), (10u << 14) | DAMAGE_COLLATERAL);
}

TEST(DamageWord, WordWithoutAmountIsNoHitAtTheReceiver)
{
    Hierarchy_Object_Class part("part");
    part.SetLifePoints(50);
    EXPECT_FALSE(Damage_Is_Hit(Damage_From_Word(0x3FFF)));
    // All 14 low bits are set but the amount is 0, so life stays at 50; the amount of 20 below
    // takes it to 30.
    part.TakeHit(Damage_From_Word(0x3FFF), 0, false, nullptr);
    EXPECT_EQ(part.GetLifePoints(), 50);
    part.TakeHit(Damage_Set_Amount(Damage_From_Word(DAMAGE_LASER), 20u), 0, false, nullptr);
    EXPECT_EQ(part.GetLifePoints(), 30);
}

struct Side_Case {
    Vector_3D_Class v;
    uint32_t side;
};

TEST(DamageWord, SideTestSetsExactlyOneSideBit)
{
    // The target turned a quarter turn about y: its z axis is world +x and
    // its x axis world -z.
    Matrix_3D_Class target;
    // Rows of m are the target's axes; entries not set here keep the default constructor's values.
    target.m[0][0] = 0, target.m[0][2] = -1;
    target.m[2][0] = 1, target.m[2][2] = 0;
    // The z axis is tested first: (0.5, 0, 0.866) has 0.5 along it and counts as front or back
    // despite the larger x part, while 0.49 falls through to the x axis.
    const Side_Case cases[] = {
        {{1, 0, 0}, DAMAGE_SIDE_ALONG_Z},
        {{-1, 0, 0}, DAMAGE_SIDE_AGAINST_Z},
        {{0, 0, -1}, DAMAGE_SIDE_ALONG_X},
        {{0, 0, 1}, DAMAGE_SIDE_AGAINST_X},
        // Exactly at |v.Z| = 0.5 the hit counts as front or back.
        {{0.5, 0, 0.8660254}, DAMAGE_SIDE_ALONG_Z},
        {{-0.5, 0, -0.8660254}, DAMAGE_SIDE_AGAINST_Z},
        {{0.49, 0, -0.87}, DAMAGE_SIDE_ALONG_X},
    };
    for (const Side_Case &c : cases) {
        // Earlier side bits are replaced; other bits stay.
        DAMAGE_TYPE d = Damage_From_Word((9u << 14) | DAMAGE_COLLATERAL | DAMAGE_SIDE_MASK);
        // The word starts with all side bits set, so one left uncleared would fail the comparison.
        GetOrientation(d, c.v, target);
        EXPECT_EQ(Damage_Word(d), (9u << 14) | DAMAGE_COLLATERAL | c.side) << c.v.x << " " << c.v.z;
    }
}

}   // namespace
