// Melee: the exchange by rolls and its worked case, the roll edges, a
// parried strike that leaves the hand armed, the fists' amount by size and
// perk, the attack events, the sweep that arms the contact, and the
// short-lived collision and haywire points.
#include <gtest/gtest.h>

#include <cmath>

#include "gameobjs/weapons/contact.h"
#include "gameobjs/weapons/melee.h"
#include "tests/gameobjs/weapons/armed_unit.h"
#include "util/sim_random.h"

namespace melee_test {

namespace {

class Melee : public Weapon_World {
protected:
    void SetUp() override
    {
        Weapon_World::SetUp();
        attacker = new Armed_Unit(false);
        target = new Target_Unit;
    }
    void TearDown() override
    {
        target->Release();
        attacker->Release();
        Weapon_World::TearDown();
    }
    // Fists for the attacker with an amount of `amount` tenths.
    CHand2Hand *Fists(uint32_t amount)
    {
        CHand2Hand *w = attacker->Arm(new CHand2Hand(const_cast<char *>("HandHand"), attacker, nullptr));
        w->SetHitPoints(Damage_Set_Amount(w->GetHitPoints(), amount));
        return w;
    }
    // The margin the next four draws give the attacker (bonus 2, top
    // speed 0) against the target as they stand: a target facing the same
    // way is struck from behind, one turned round from the front.
    int Expected_Margin(uint32_t seed)
    {
        Sim_Random_Seed(seed);
        const int g = static_cast<int>(std::lround(attacker->groundSpeed));
        const int attack = Melee_Attack_Value(Melee_Best_Of_Two(), g, 0) + 2;
        const bool facing = target->Transform.m[2][2] < 0;
        const double moved = std::fabs(target->Movement.p[2]);
        const int defence =
            Melee_Defence_Value(Melee_Best_Of_Two(), facing ? DAMAGE_SIDE_AGAINST_Z : DAMAGE_SIDE_ALONG_Z, moved);
        Sim_Random_Seed(seed);
        return attack - defence;
    }
    // The target turned to face the attacker, stepping back 3 units a frame.
    void Turn_And_Move_Target()
    {
        target->Transform = Matrix_3D_Class(M_PI, 0, 0, Vector_3D_Class(0, 0, 0));
        target->Movement.p[2] = 3;
    }
    // A seed whose draws give a margin `wanted(m)` accepts.
    template <class F>
    uint32_t Seed_Where(F wanted)
    {
        for (uint32_t seed = 1; seed < 10000; ++seed)
            if (wanted(Expected_Margin(seed)))
                return seed;
        ADD_FAILURE() << "no seed gives such a margin";
        return 1;
    }

    Armed_Unit *attacker = nullptr;
    Target_Unit *target = nullptr;
};

} // namespace

TEST(MeleeRolls, TheRollEdgesFallWhereTheSinglePrecisionFactorPutsThem)
{
    const struct {
        int draw, roll;
    } cases[] = {{0, 0}, {499, 0}, {500, 1}, {1499, 1}, {1500, 2}, {5499, 5}, {5500, 6}, {5999, 6}, {6499, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(Melee_Roll(c.draw), c.roll) << c.draw;
}

TEST(MeleeRolls, TheWorkedExchangeHasMarginFive)
{
    // Standing still with bonus 2 and a roll of 3 against a target moving
    // 2 units a frame (n = 30) struck from its side with a roll of 3.
    const int attack = Melee_Attack_Value(3, 0, 5) + 2;
    const int defence = Melee_Defence_Value(3, DAMAGE_SIDE_ALONG_X, 2.0);
    EXPECT_EQ(attack, 8);
    EXPECT_EQ(defence, 3);
    EXPECT_EQ(attack - defence, 5);
}

TEST(MeleeRolls, AttackAndDefenceAdjustments)
{
    // Attack by ground speed g against m: running, standing, walking, striding.
    EXPECT_EQ(Melee_Attack_Value(3, 9, 8), 1);
    EXPECT_EQ(Melee_Attack_Value(3, 0, 8), 6);
    EXPECT_EQ(Melee_Attack_Value(3, 3, 8), 5);
    EXPECT_EQ(Melee_Attack_Value(3, 4, 8), 4);
    // Defence by side and by motion (displacement x 15, rounded).
    const struct {
        uint32_t side;
        double moved;
        int defence;
    } cases[] = {{DAMAGE_SIDE_AGAINST_Z, 33 / 15.0, 6}, {DAMAGE_SIDE_AGAINST_Z, 32 / 15.0, 5},
                 {DAMAGE_SIDE_AGAINST_Z, 16 / 15.0, 4}, {DAMAGE_SIDE_AGAINST_Z, 11 / 15.0, 3},
                 {DAMAGE_SIDE_AGAINST_Z, 7 / 15.0, 2},  {DAMAGE_SIDE_AGAINST_Z, 4 / 15.0, 1},
                 {DAMAGE_SIDE_AGAINST_Z, 0, 0},         {DAMAGE_SIDE_ALONG_Z, 12 / 15.0, 1},
                 {DAMAGE_SIDE_AGAINST_X, 12 / 15.0, 2}};
    for (const auto &c : cases)
        EXPECT_EQ(Melee_Defence_Value(3, c.side, c.moved), c.defence) << c.side << " " << c.moved;
}

TEST_F(Melee, ASuccessfulExchangeDealsTheMarginTimesTheAmountAndEndsTheHand)
{
    CHand2Hand *w = Fists(10);
    CHandOnGearsFace *hand = w->GetContact();
    ASSERT_NE(hand, nullptr);
    EXPECT_FALSE(hand->IsAlive()) << "inactive until the first sweep";
    hand->BackToLife();
    const uint32_t seed = Seed_Where([](int m) { return m >= 2; });
    const int margin = Expected_Margin(seed);
    hand->Collided(target);
    ASSERT_EQ(target->hits.size(), 1u);
    EXPECT_EQ(target->hits[0].word >> DAMAGE_AMOUNT_SHIFT, 10u * margin);
    EXPECT_EQ(target->hits[0].word & DAMAGE_KIND_MASK, DAMAGE_FISTS) << "kind bits kept, no side bits";
    EXPECT_EQ(target->hits[0].mask, MELEE_HIT_EFFECTS);
    EXPECT_TRUE(target->hits[0].sound);
    // The hit comes through the hand, whose owner the victim names its
    // last striker.
    EXPECT_EQ(target->hits[0].source, hand);
    EXPECT_EQ(target->hits[0].source->owner, attacker);
    EXPECT_FALSE(hand->IsAlive());
}

TEST_F(Melee, AFailedExchangeLeavesTheHandArmed)
{
    CHand2Hand *w = Fists(10);
    CHandOnGearsFace *hand = w->GetContact();
    hand->BackToLife();
    attacker->groundSpeed = 10;   // running
    Turn_And_Move_Target();
    Seed_Where([](int m) { return m <= 0; });
    hand->Collided(target);
    EXPECT_TRUE(target->hits.empty());
    EXPECT_TRUE(hand->IsAlive());
    hand->Collided(nullptr);
    EXPECT_TRUE(hand->IsAlive()) << "the ground is no opponent";
}

TEST_F(Melee, WithoutAnActiveWeaponASuccessEndsTheHandWithoutDamage)
{
    CHandOnGearsFace *hand = new CHandOnGearsFace(nullptr, attacker, 3);
    Seed_Where([](int m) { return m >= 1; });
    hand->Collided(target);
    EXPECT_TRUE(target->hits.empty());
    EXPECT_FALSE(hand->IsAlive());
    double t = 0;
    EXPECT_FALSE(hand->CollisionAllowed(attacker, t, true)) << "never its own attacker";
    EXPECT_TRUE(hand->CollisionAllowed(target, t, true));
    hand->Release();
}

TEST_F(Melee, TheFistsAmountFollowsSizeAndTheCloseCombatPerk)
{
    EXPECT_EQ(Fists_Amount(2, 0), 10u);
    EXPECT_EQ(Fists_Amount(3, 2u << 3), 40u);
    attacker->Set_Size(3);
    attacker->Set_Perks((2u << 3) << 24);
    CHand2Hand *w = attacker->Arm(new CHand2Hand(const_cast<char *>("HandHand"), attacker, nullptr));
    EXPECT_EQ(Damage_Amount(w->GetHitPoints()), 40u);
    EXPECT_EQ(Damage_Kinds(w->GetHitPoints()), DAMAGE_FISTS);
    EXPECT_EQ(w->GetWeaponType(), WEAPON_KIND_BARE_HANDS);
    EXPECT_STREQ(w->GetDisplayName(), "HAND");
    EXPECT_EQ(w->GetMaxRange(), 1000.0f);
}

TEST_F(Melee, TheAttackEventComesFromTheLowBitsOfTheDraw)
{
    EXPECT_EQ(Melee_Attack_Event(1), MELEE_EVENT_LEFT);
    EXPECT_EQ(Melee_Attack_Event(2), MELEE_EVENT_RIGHT);
    EXPECT_EQ(Melee_Attack_Event(4), MELEE_EVENT_HEAVY);
    EXPECT_EQ(Melee_Attack_Event(1002), MELEE_EVENT_RIGHT) << "mod 1000 first";
    EXPECT_EQ(Melee_Attack_Event(-3), MELEE_EVENT_LEFT) << "the dividend's sign kept";
}

TEST_F(Melee, ASweepRevivesAndRegistersTheContactOfTheActiveWeapon)
{
    CHand2Hand *w = Fists(10);
    EXPECT_TRUE(Projectiles<CHandOnGearsFace>().empty());
    Sweep_Callback(attacker);
    EXPECT_TRUE(w->GetContact()->IsAlive());
    EXPECT_EQ(Projectiles<CHandOnGearsFace>().size(), 1u);
}

TEST_F(Melee, FistsWithoutHandPartsNeverAttack)
{
    CHand2Hand *w = Fists(10);
    w->Trigger(true);
    w->PostSimulate(0.01);
    EXPECT_EQ(w->GetBulletCount(), 0);
}

TEST_F(Melee, ACollisionPointLivesAtMostFourPasses)
{
    CCollisionPoint *p = new CCollisionPoint(nullptr, attacker, 0.5);
    for (int pass = 1; pass <= 3; ++pass) {
        p->Simulate(0.01);
        EXPECT_TRUE(p->IsAlive()) << pass;
    }
    p->Simulate(0.01);
    EXPECT_FALSE(p->IsAlive());
    // Even ended, a touch still passes its own word.
    p->SetHitPoints(Damage_Set_Amount(Damage_From_Word(0), 50u));
    p->Collided(target);
    ASSERT_EQ(target->hits.size(), 1u);
    EXPECT_EQ(target->hits[0].word >> DAMAGE_AMOUNT_SHIFT, 50u);
    EXPECT_EQ(target->hits[0].mask, COLLISION_POINT_EFFECTS);
    EXPECT_EQ(target->hits[0].source, nullptr);
    EXPECT_NE(target->hits[0].word & DAMAGE_SIDE_MASK, 0u);
    p->Release();
}

TEST_F(Melee, AHaywirePointSetsTheHaywireBitOnlyOnATargetWithATstPart)
{
    CHaywirePoint *p = new CHaywirePoint(nullptr, attacker, 0.5);
    p->SetHitPoints(Damage_Set_Amount(Damage_From_Word(0), 70u));
    p->Collided(target);
    ASSERT_EQ(target->hits.size(), 1u);
    EXPECT_EQ(target->hits[0].word & DAMAGE_HAYWIRE, 0u);
    EXPECT_EQ(target->hits[0].mask, HAYWIRE_POINT_EFFECTS);
    EXPECT_FALSE(target->hits[0].sound);
    EXPECT_FALSE(p->IsAlive());

    Hierarchy_Object_Class *tst = new Hierarchy_Object_Class(const_cast<char *>("TST"));
    target->Set_Child(tst);
    tst->Set_Parent(target);
    Object_List dynamic;
    Object_List *savedDynamic = Global_Dynamic_List;
    Global_Dynamic_List = &dynamic;
    p->Collided(target);
    Global_Dynamic_List = savedDynamic;
    ASSERT_EQ(target->hits.size(), 2u);
    EXPECT_NE(target->hits[1].word & DAMAGE_HAYWIRE, 0u);
    EXPECT_EQ(target->hits[1].word >> DAMAGE_AMOUNT_SHIFT, 70u);
    EXPECT_EQ(Count(dynamic), 1) << "an electric sphere wraps the target";
    Empty(dynamic);
    p->Release();
}

} // namespace melee_test
