#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "aisystem/brain/brain.h"
#include "aisystem/script/script.h"
#include "gameobjs/entity/moving_entity.h"
#include "gameobjs/weapons/bullet.h"
#include "gameobjs/weapons/damage.h"
#include "gameobjs/world/configuration.h"
#include "render/collision_records.h"
#include "util/sim_random.h"

namespace {

// A vehicle whose statistics the tests set and read.
class Armoured : public Moving_Entity_Class {
public:
    Armoured() : Moving_Entity_Class(false)
    {
        armor = 160;
        brain = new CBrainContext;
    }
    int32_t &Armor() { return armor; }
    int32_t &FireControl() { return fireControl; }
    int32_t &Manoeuvrability() { return manoeuvrability; }
    float Steering() const { return steering; }
    float Accuracy() const { return aimingAccuracy; }
    float &Heat() { return heatAccumulator; }
    uint32_t *Perks() { return perksFlaws; }
    int Smoking() const { return smoking; }
    bool Dead() const { return dead != 0; }
    void SetRemote(bool on) { remote = on; }
    void Death() override
    {
        if (deaths)
            ++*deaths;
        Moving_Entity_Class::Death();
    }
    int *deaths = nullptr;
};

DAMAGE_TYPE Hit(uint32_t amount, uint32_t kinds = 0)
{
    return Damage_From_Word((amount << DAMAGE_AMOUNT_SHIFT) | kinds);
}

struct Damage_Fixture : testing::Test {
    void SetUp() override
    {
        srand(7);
        Effect_Random_Seed(7);
        A = new Armoured();
    }
    void TearDown() override { A->Release(); }
    Armoured *A;
};

// The armour ladder of a unit with armour 160 and no perks.
TEST_F(Damage_Fixture, TheLadderFollowsTheArmour)
{
    struct Case {
        uint32_t amount;
        uint32_t level;
    } cases[] = {
        {31, 0},
        {32, Moving_Entity_Class::EFFECT_LIGHT},
        {319, Moving_Entity_Class::EFFECT_LIGHT},
        {320, Moving_Entity_Class::EFFECT_HEAVY},
        {480, Moving_Entity_Class::EFFECT_CRITICAL},
        {959, Moving_Entity_Class::EFFECT_CRITICAL},
        {960, Moving_Entity_Class::EFFECT_DESTROYED},
    };
    const uint32_t levels = Moving_Entity_Class::EFFECT_LIGHT | Moving_Entity_Class::EFFECT_HEAVY |
                            Moving_Entity_Class::EFFECT_CRITICAL | Moving_Entity_Class::EFFECT_DESTROYED;
    for (const Case &c : cases) {
        DAMAGE_TYPE w = Hit(c.amount);
        uint32_t effects = A->CheckTable(w);
        EXPECT_EQ(effects & levels, c.level) << "amount " << c.amount;
        if (c.amount == 960) {
            EXPECT_EQ(effects, Moving_Entity_Class::EFFECT_DESTROYED);
        }
    }
}

// The drawn effects: a heavy hit never destroys, a critical one always
// draws something, over many draws.
TEST_F(Damage_Fixture, DrawnEffectsStayInTheirRange)
{
    const uint32_t heavyAllowed = Moving_Entity_Class::EFFECT_HEAVY | Moving_Entity_Class::EFFECT_MANOEUVRABILITY |
                                  Moving_Entity_Class::EFFECT_MANOEUVRABILITY_BADLY |
                                  Moving_Entity_Class::EFFECT_FIRE_CONTROL |
                                  Moving_Entity_Class::EFFECT_FIRE_CONTROL_BADLY | Moving_Entity_Class::EFFECT_WEAPON |
                                  Moving_Entity_Class::EFFECT_DEATH;
    bool sawDestroyed = false;
    for (int i = 0; i < 2000; ++i) {
        DAMAGE_TYPE heavy = Hit(320), critical = Hit(480);
        uint32_t h = A->CheckTable(heavy);
        EXPECT_EQ(h & ~heavyAllowed, 0u);
        EXPECT_NE(h & ~Moving_Entity_Class::EFFECT_HEAVY, 0u);
        uint32_t c = A->CheckTable(critical);
        EXPECT_NE(c & ~Moving_Entity_Class::EFFECT_CRITICAL, 0u);
        sawDestroyed |= (c & Moving_Entity_Class::EFFECT_DESTROYED) != 0;
    }
    EXPECT_TRUE(sawDestroyed);
}

// Resistance raises the base by twice its level for the kind it covers; a
// vulnerability halves it only where no resistance applies.
TEST_F(Damage_Fixture, ResistanceAndVulnerability)
{
    A->Perks()[1] = 3;   // level 3 against kind 0x01
    DAMAGE_TYPE resisted = Hit(33, 0x01);   // base 166: light from trunc(0.2 x 166) = 33
    EXPECT_EQ(A->CheckTable(resisted), Moving_Entity_Class::EFFECT_LIGHT);
    DAMAGE_TYPE below = Hit(32, 0x01);
    EXPECT_EQ(A->CheckTable(below), 0u);

    A->Perks()[1] = 3 | (1u << 29);   // and vulnerable to kind 0x02
    DAMAGE_TYPE both = Hit(32, 0x01 | 0x02);   // the resistance applies, no halving
    EXPECT_EQ(A->CheckTable(both), 0u);
    DAMAGE_TYPE vulnerable = Hit(16, 0x02);   // base 80: light from 16
    EXPECT_EQ(A->CheckTable(vulnerable), Moving_Entity_Class::EFFECT_LIGHT);
}

TEST_F(Damage_Fixture, EffectsWearTheStatistics)
{
    A->FireControl() = -4;
    A->Manoeuvrability() = 1;
    A->AnalyseDamages(Moving_Entity_Class::EFFECT_FIRE_CONTROL_BADLY | Moving_Entity_Class::EFFECT_MANOEUVRABILITY_BADLY |
                      Moving_Entity_Class::EFFECT_HEAVY);
    EXPECT_EQ(A->FireControl(), -5);   // -1 only at -4 or lower
    EXPECT_FLOAT_EQ(A->Accuracy(), 0.05f);
    EXPECT_EQ(A->Manoeuvrability(), 0);
    EXPECT_FLOAT_EQ(A->Steering(), 0.08f);
    EXPECT_EQ(A->Armor(), 150);

    // A weapon hit on a unit without a rack costs manoeuvrability instead.
    A->Manoeuvrability() = 3;
    A->AnalyseDamages(Moving_Entity_Class::EFFECT_WEAPON);
    EXPECT_EQ(A->Manoeuvrability(), 2);

    // Armour never goes below zero.
    A->Armor() = 12;
    A->AnalyseDamages(Moving_Entity_Class::EFFECT_CRITICAL);
    EXPECT_EQ(A->Armor(), 0);
}

TEST_F(Damage_Fixture, DeathStopsTheOtherEffects)
{
    A->AnalyseDamages(Moving_Entity_Class::EFFECT_DEATH | Moving_Entity_Class::EFFECT_HEAVY);
    EXPECT_TRUE(A->Dead());
    EXPECT_EQ(A->Armor(), 160);
}

TEST_F(Damage_Fixture, TakeHitAppliesTheTableAndReacts)
{
    A->TakeHit(Hit(0, 0x40), 0, false, nullptr);
    EXPECT_EQ(A->Heat(), 0.0f);   // no amount, nothing at all

    A->TakeHit(Hit(32), 0, false, nullptr);
    EXPECT_EQ(A->Armor(), 155);
    EXPECT_EQ(A->GetBrain()->hit_signal_pending, 2);

    // Burning without the protecting perk applies its effects twice.
    A->TakeHit(Hit(32, 0x40), 0, false, nullptr);
    EXPECT_EQ(A->Armor(), 145);
    EXPECT_EQ(A->Heat(), 5.0f);
    A->Perks()[0] = 1u << 17;
    A->TakeHit(Hit(32, 0x40), 0, false, nullptr);
    EXPECT_EQ(A->Armor(), 140);

    // A remote unit or one that takes no damage is not hurt here.
    A->SetRemote(true);
    A->TakeHit(Hit(900), 0, false, nullptr);
    A->SetRemote(false);
    A->Game_Flags |= OBJ_FLAG_NO_DAMAGE;
    A->TakeHit(Hit(900), 0, false, nullptr);
    EXPECT_EQ(A->Armor(), 140);
    EXPECT_FALSE(A->Dead());

    // A burning hit that destroys the unit kills it once.
    Armoured *burnt = new Armoured();
    int deaths = 0;
    burnt->deaths = &deaths;
    burnt->TakeHit(Hit(6 * 160, 0x40), 0, false, nullptr);
    EXPECT_EQ(deaths, 1);
    burnt->Release();

    A->Game_Flags &= ~OBJ_FLAG_NO_DAMAGE;
    A->TakeHit(Hit(450), 0, false, nullptr);   // critical: base 140, from 3 x 140 = 420 to 6 x 140
    EXPECT_EQ(A->Smoking(), 2);
    EXPECT_EQ(A->GetBrain()->hit_signal_pending, 4);
}

// The shooter's brain counts what its rounds dealt to units of a side; a
// friendly round in a multiplayer game without friendly fire does nothing.
TEST_F(Damage_Fixture, HitsAreCreditedToTheShooter)
{
    Armoured *shooter = new Armoured();
    CBullet *round = new CBullet(const_cast<char *>("round"), shooter);
    round->SetHitPoints(Hit(40));
    DAMAGE_TYPE fired = Hit(80);
    shooter->AttemptDamage(fired);
    A->SetSide(2);
    A->TakeHit(Hit(40), 0, false, round);
    EXPECT_FLOAT_EQ(shooter->GetBrain()->damage_achieved, 40.0f);
    EXPECT_FLOAT_EQ(shooter->GetBrain()->hit_ratio, 0.5f);
    EXPECT_EQ(A->Armor(), 155);

    CConfiguration *saved = Global_Config;
    CConfiguration config;
    config.SetMultiPlayer(true);
    Global_Config = &config;
    shooter->SetSide(2);
    A->TakeHit(Hit(40), 0, false, round);
    Global_Config = saved;
    EXPECT_EQ(A->Armor(), 155);
    EXPECT_FLOAT_EQ(shooter->GetBrain()->damage_achieved, 40.0f);

    round->Release();
    shooter->Release();
}

// A script that records the states a hit raises in it.
class Hit_Script : public Script_Class {
public:
    Hit_Script() : Script_Class("hits") {}
    void TriggerState(int n) override { raised.push_back(n); }
    std::vector<int> raised;
};

// Rounds from the other side on a vehicle (hover tank, jeep, mount,
// aircraft...): the vehicle remembers its striker, but its side's alert does
// not climb with every round it takes (only what the alert table names
// raises it). A round too weak to damage it raises the script's hit state
// once and leaves the brain's hit reaction alone: no squadmate calls
// "attacked" under harmless fire and the brain raises no second state 2.
TEST_F(Damage_Fixture, RoundsOnAVehicleLeaveItsSidesAlertAndHarmlessOnesRaiseNoReaction)
{
    CBrain_Manager_Class manager;
    CBrain_Class *side = manager.New_Brain(2);
    ASSERT_NE(side, nullptr);
    A->SetSide(2);
    A->GetBrain()->brain = side;
    Hit_Script *script = new Hit_Script;
    A->Lend_Script(script);
    Armoured *shooter = new Armoured();
    shooter->SetSide(1);
    CBullet *round = new CBullet(const_cast<char *>("round"), shooter);

    const unsigned level = side->GetDefcon();
    for (int i = 0; i < 6; ++i) {
        round->SetHitPoints(Hit(40));
        A->TakeHit(Hit(40), 0, false, round);
    }
    EXPECT_EQ(A->Armor(), 130);
    EXPECT_EQ(A->GetBrain()->last_striker, shooter);
    EXPECT_EQ(side->GetDefconPoints(), 0.0f) << "six light hits";
    EXPECT_EQ(side->GetDefcon(), level);

    A->GetBrain()->hit_signal_pending = 0;
    script->raised.clear();
    A->TakeHit(Hit(20), 0, false, round);   // under a fifth of the armour
    EXPECT_EQ(A->Armor(), 130);
    EXPECT_EQ(script->raised, std::vector<int>{2});
    EXPECT_EQ(A->GetBrain()->hit_signal_pending, 0) << "no damage, no reaction";

    script->raised.clear();
    A->TakeHit(Hit(40), 0, false, round);
    EXPECT_EQ(script->raised, std::vector<int>{2});
    EXPECT_EQ(A->GetBrain()->hit_signal_pending, 2) << "light damage reacts";

    A->Lend_Script(nullptr);
    script->Release();
    A->GetBrain()->brain = nullptr;
    round->Release();
    shooter->Release();
}

// A plain unit climbs onto its highest floor contact, and onto a mesh
// contact only a step (under two metres) above it.
TEST(Entity_Collisions, PlainUnitStepsOntoItsHighestContact)
{
    Entity_Class *unit = new Entity_Class(false);
    unit->Transform.p[1] = 10.0;
    COLLISION_INFO contacts[3];
    std::memset(static_cast<void *>(contacts), 0, sizeof contacts);
    contacts[0].type = COLLISION_MESH;
    contacts[0].point = Vector_3D_Class(0, 13.0, 0);   // too high a step
    contacts[1].type = COLLISION_MESH;
    contacts[1].point = Vector_3D_Class(0, 11.5, 0);
    contacts[2].type = COLLISION_FLOOR;
    contacts[2].point = Vector_3D_Class(0, 10.5, 0);
    contacts[0].next = &contacts[1];
    contacts[1].next = &contacts[2];
    unit->ProcessCollisionList(contacts);
    EXPECT_DOUBLE_EQ(unit->Get_Movement()->p[1], 1.5);
    unit->ProcessCollisionList(nullptr);
    EXPECT_DOUBLE_EQ(unit->Get_Movement()->p[1], 0.0);
    unit->Release();
}

} // namespace
