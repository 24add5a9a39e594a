// The ranged combat tactics and the waits, ambushes and short hunts, run
// step by step on a stub unit that records its orders: their openings,
// their decisions on hand-set target bits, their budgets and their ends;
// and the combat choice of the terrain registry.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "aisystem/brain/brain.h"
#include "aisystem/brain/tactics.h"
#include "gameobjs/weapons/weapon.h"
#include "tests/aisystem/brain/stub_unit.h"

namespace combat_tactics_test {

namespace {

// The target is in view and the unit faces it. Weapon range is not part of these bits; it travels
// in a field of its own, which is why Bits takes it separately.
constexpr unsigned char ALL_CLEAR = CONTACT_VISIBLE | CONTACT_FACES_TARGET;

// No perception pass runs in this fixture. SetUp writes by hand the context fields the tactics
// read, so a field keeps its value until a test or the tactic itself changes it.
struct Combat_Fixture : testing::Test {
    void SetUp() override
    {
        Global_AI_Seed = 9;
        manager = new CBrain_Manager_Class;
        // Set before any unit is created and cleared in TearDown before the manager is deleted, so
        // the global never points at a dead manager.
        Global_AI_Manager = manager;
        unit = Unit(3, 0, 0);
        unit->Arm(WEAPON_KIND_RANGED, 10, 2, 50);
        target = Unit(4, 0, -20);
        CBrainContext *c = unit->GetBrain();
        c->engagement_mode = ENGAGEMENT_COMBAT;
        c->defcon = manager->Get_Defcon_Data(3);
        c->weapons_target = target;
        // Deliberately not where the target stands: an order to the remembered point shows x 5,
        // one aimed at the target itself shows z -20.
        c->target_point = Vector_3D_Class(5, 0, -30);
        // Matches the target's place at z -20, but nothing recomputes it when a test moves the
        // target.
        c->target_distance = 20;
    }
    void TearDown() override
    {
        // The order is fixed: the tactics first, then the manager, and the units last, once
        // nothing made by the fixture still needs them.
        for (Base_Tactical_Class *t : made)
            t->Release();
        Global_AI_Manager = nullptr;
        delete manager;
        for (Stub_Unit *u : units)
            u->Release();
        Global_AI_Seed = 0;
    }
    // The fixture keeps the creating reference in `units` and gives it back in TearDown. These
    // units are not added to the manager, so no brain updates them behind a test's back.
    Stub_Unit *Unit(int side, double x, double z)
    {
        Stub_Unit *u = new Stub_Unit(side);
        u->Place(x, 0, z);
        units.push_back(u);
        return u;
    }
    // A tactic legal in every category, started on the unit.
    Base_Tactical_Class *Start(Base_Tactical_Class *(*make)(const char *))
    {
        // The tactic is kept in `made` until TearDown, so a test may start several in a row. Start
        // moves neither the mark nor the unit's queue: opening orders show up in the next
        // Since_Mark.
        Base_Tactical_Class *t = make("probe");
        for (unsigned category = 0; category < MAX_TACTICAL_CATEGORIES; ++category)
            t->ValidateOperation(category);
        made.push_back(t);
        // Wiped for each start, so that the step and the count of an earlier tactic do not carry
        // over into this one.
        state = TACTICAL_STATE{};
        state.unit = unit;
        t->Initialize(&state);
        return t;
    }
    // One update of 0.1 s; false means that the tactic has ended. The unit's orders do not advance
    // here, that takes a Run_Orders call.
    bool Step(Base_Tactical_Class *t) { return t->Update(&state, 0.1); }
    void Bits(unsigned char bits, bool in_range)
    {
        unit->GetBrain()->target_bits = bits;
        unit->GetBrain()->target_in_weapon_range = in_range;
    }
    // Orders given since the mark, then a new mark.
    std::vector<Given_Order> Since_Mark()
    {
        // `given` is a running record that keeps orders already dropped from the queue, so the
        // mark stays a valid index into it. What is still pending is asked with Queued.
        std::vector<Given_Order> out(unit->given.begin() + static_cast<long>(mark), unit->given.end());
        mark = unit->given.size();
        return out;
    }
    CBrain_Manager_Class *manager = nullptr;
    Stub_Unit *unit = nullptr, *target = nullptr;
    std::vector<Stub_Unit *> units;
    std::vector<Base_Tactical_Class *> made;
    TACTICAL_STATE state{};
    size_t mark = 0;
};

TEST_F(Combat_Fixture, GeneralCombatFlanksFromBehindTheTargetsFront)
{
    Base_Tactical_Class *t = Start(Make_Combat1_Class3);
    std::vector<Given_Order> opening = Since_Mark();
    ASSERT_EQ(opening.size(), 2u);
    EXPECT_EQ(opening[0].code, 0);
    EXPECT_EQ(opening[1].code, 5);
    EXPECT_FLOAT_EQ(opening[1].speed, 0.85f) << "the combat stick of row 3";
    // The count of decisions left: four are allowed, and the next one ends the run.
    EXPECT_EQ(state.count, 4);

    Bits(ALL_CLEAR | CONTACT_TARGET_AVERTED, true);
    // A decision and its order take two updates: this one only picks step 6, the next gives the
    // move.
    ASSERT_TRUE(Step(t));
    EXPECT_EQ(state.step, 6) << "close and behind the target's front: always flank";
    ASSERT_TRUE(Step(t));
    std::vector<Given_Order> flank = Since_Mark();
    ASSERT_EQ(flank.size(), 1u);
    EXPECT_EQ(flank[0].type, ORDER_MOVETO);
    EXPECT_EQ(flank[0].flags, 0x0199u);
    EXPECT_DOUBLE_EQ(flank[0].time, 4.0);
    // The target stands at (0, -20) and faces along minus z, so behind it is plus z: -20 + 32 =
    // 12. The absolute value accepts either side.
    EXPECT_DOUBLE_EQ(std::abs(flank[0].point.x), 64) << "64 to one side";
    EXPECT_DOUBLE_EQ(flank[0].point.z, 12) << "32 behind the target";
    EXPECT_EQ(state.step, 1);
}

TEST_F(Combat_Fixture, GeneralCombatDecisions)
{
    Base_Tactical_Class *t = Start(Make_Combat1_Class3);
    // Only moves the mark past the opening orders, so that the counts below start with the first
    // decision.
    Since_Mark();
    // No line of fire: to the last known position, firing when engaged.
    Bits(0, true);
    // First decision of the four; the count goes from 4 to 3. Updates that merely see an order
    // done or dropped, further down, cost nothing.
    ASSERT_TRUE(Step(t));
    std::vector<Given_Order> lost = Since_Mark();
    ASSERT_EQ(lost.size(), 3u);
    EXPECT_EQ(lost[0].type, ORDER_POSITION);
    EXPECT_EQ(lost[1].type, ORDER_MOVETO);
    EXPECT_EQ(lost[1].flags, 0x0009u);
    // The x of the remembered point, not the target's own 0.
    EXPECT_DOUBLE_EQ(lost[1].point.x, 5);
    EXPECT_EQ(lost[2].type, ORDER_STAND);
    EXPECT_EQ(state.step, 3);
    // Sight regained: the orders are dropped and the unit decides again.
    Bits(ALL_CLEAR, false);
    ASSERT_TRUE(Step(t));
    EXPECT_EQ(unit->Queued(), 0);
    EXPECT_EQ(state.step, 0);
    // Out of range: closes in, and stops as soon as the target is in range.
    ASSERT_TRUE(Step(t));
    std::vector<Given_Order> approach = Since_Mark();
    ASSERT_EQ(approach.size(), 1u);
    EXPECT_EQ(approach[0].flags, ORDER_FLAG_POINT);
    EXPECT_EQ(state.step, 2);
    Bits(ALL_CLEAR, true);
    ASSERT_TRUE(Step(t));
    EXPECT_EQ(unit->Queued(), 0);
    EXPECT_EQ(state.step, 0);
    // Written by the tactic itself as it stops, since no engagement update runs here to set it.
    EXPECT_FLOAT_EQ(unit->GetBrain()->combat_time, 2.0f);
    // Not in front: turns first.
    Bits(CONTACT_VISIBLE, true);
    ASSERT_TRUE(Step(t));
    std::vector<Given_Order> turn = Since_Mark();
    ASSERT_EQ(turn.size(), 1u);
    EXPECT_EQ(turn[0].type, ORDER_TURNTO);
    // The turn is towards the target's real place, z -20, and not the remembered point at z -30.
    EXPECT_DOUBLE_EQ(turn[0].point.z, -20);
    // The fifth decision ends the run even with a perfect shot.
    unit->Run_Orders(0.1);
    ASSERT_TRUE(Step(t));
    EXPECT_EQ(state.step, 0) << "the turn is done";
    Bits(ALL_CLEAR | CONTACT_TARGET_AVERTED, true);
    // Fourth decision, after the lost target, the approach and the turn: it uses up the count.
    ASSERT_TRUE(Step(t));
    EXPECT_EQ(state.count, 0);
    // Puts the tactic back at its deciding step by hand, skipping whatever the fourth decision
    // started. With the count at 0 the next update has to end the run.
    state.step = 0;
    EXPECT_FALSE(Step(t));
}

TEST_F(Combat_Fixture, StandAndShootFiresFourBurstsAndEnds)
{
    Base_Tactical_Class *t = Start(Make_Combat3_Class3);
    Bits(ALL_CLEAR, true);
    int bursts = 0;
    // The frame limit stops the loop should the tactic never end. Step comes before the orders are
    // read, so anything given by the update that returns false is not counted.
    for (int frame = 0; frame < 50 && Step(t); ++frame) {
        for (const Given_Order &o : Since_Mark())
            if (o.type == ORDER_FIREWPN_V) {
                ++bursts;
                EXPECT_DOUBLE_EQ(o.time, 4.0);
            }
        unit->Run_Orders(0.1);
    }
    EXPECT_EQ(bursts, 4);
}

TEST_F(Combat_Fixture, ShootOnlyFiresFreely)
{
    // No target bits are set in this test: the tactic fires without looking at them.
    Base_Tactical_Class *t = Start(Make_Combat_ShootOnly);
    EXPECT_EQ(unit->GetBrain()->line_clear, 1) << "free fire";
    ASSERT_TRUE(Step(t));
    std::vector<Given_Order> fire = Since_Mark();
    // The mark has not moved since Start, so a size of one also shows that there are no opening
    // orders.
    ASSERT_EQ(fire.size(), 1u);
    EXPECT_EQ(fire[0].type, ORDER_FIREWPN_V);
    EXPECT_EQ(fire[0].flags, 0x000Au);
    EXPECT_DOUBLE_EQ(fire[0].time, 5.0);
}

TEST_F(Combat_Fixture, CombatNeedsAUsableWeapon)
{
    // Legality is asked of a tactic that was never started. It is reference counted, hence a
    // deleter that calls Release instead of delete.
    std::unique_ptr<Base_Tactical_Class, void (*)(Base_Tactical_Class *)> t(
        Make_Combat1_Class3("probe"), [](Base_Tactical_Class *p) { p->Release(); });
    t->ValidateOperation(TACTIC_COMBAT);
    EXPECT_TRUE(t->IsLegal(unit));
    unit->GetWeapon(0)->SetSavedAmmo(0);
    EXPECT_FALSE(t->IsLegal(unit)) << "a weapon without ammunition is not usable";
}

TEST_F(Combat_Fixture, TheRegistryGivesAnArmedGearItsCombatTactic)
{
    // The fixture leaves the registry empty; it has to be filled before a tactic can be looked up.
    manager->tactical_manager->Initialize_Terrain_Tactics();
    Base_Tactical_Class *t = manager->tactical_manager->Best_Unit_Tactic(unit, 2, TACTIC_COMBAT);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->Name, "GearCombat1");
    unit->GetWeapon(0)->SetSavedAmmo(0);
    // With the weapon still fitted but empty, the lookup falls back to another tactic and does not
    // return null.
    t = manager->tactical_manager->Best_Unit_Tactic(unit, 2, TACTIC_COMBAT);
    EXPECT_STREQ(t->Name, "DefaultRunAway");
}

TEST_F(Combat_Fixture, TheAmbushWaitsFiveSecondsThenEnds)
{
    Base_Tactical_Class *t = Start(Make_Ambush1_Class1);
    ASSERT_TRUE(Step(t));
    std::vector<Given_Order> wait = Since_Mark();
    ASSERT_EQ(wait.size(), 1u);
    EXPECT_EQ(wait[0].type, ORDER_NOP);
    EXPECT_DOUBLE_EQ(wait[0].time, 5.0);
    EXPECT_TRUE(Step(t)) << "waits while its NOP runs";
    // One second is enough to end a wait of five: the stub finishes an order without sitting out
    // its time.
    unit->Run_Orders(1.0);
    EXPECT_FALSE(Step(t));

    unit->GetBrain()->weapons_target = nullptr;
    t = Start(Make_Ambush1_Class1);
    // The abort happens inside Start, during Initialize, before the first update.
    EXPECT_FALSE(unit->GetBrain()->flags & BRAIN_FLAG_TACTIC_RUNNING) << "no target: aborted at once";
    EXPECT_FALSE(Step(t));
}

TEST_F(Combat_Fixture, TheSideStepGoesToTheNearestOfThreePoints)
{
    // The context still says 20 for the distance, so the 50 expected below can only come from the
    // positions: half of 100.
    target->Place(0, 0, -100);
    Base_Tactical_Class *t = Start(Make_Evade1_Class3);
    // The first update picks the point and moves to step 2; the orders follow on the second.
    ASSERT_TRUE(Step(t));
    EXPECT_EQ(state.step, 2);
    ASSERT_TRUE(Step(t));
    std::vector<Given_Order> go = Since_Mark();
    ASSERT_EQ(go.size(), 2u);
    EXPECT_EQ(go[0].type, ORDER_POSITION);
    EXPECT_EQ(go[1].flags, 0x0081u);
    EXPECT_DOUBLE_EQ(go[1].point.x, 50) << "half the distance along the target's side axis";
    EXPECT_DOUBLE_EQ(go[1].point.z, -100);
}

TEST_F(Combat_Fixture, ShortHuntsAndLookouts)
{
    Base_Tactical_Class *t = Start(Make_Hunt1_Class3);
    EXPECT_FALSE(Step(t)) << "no nearest enemy: ends on its first update";

    unit->GetBrain()->nearest_enemy = target;
    t = Start(Make_Hunt1_Class3);
    ASSERT_TRUE(Step(t));
    std::vector<Given_Order> hunt = Since_Mark();
    // Counts the orders of both starts, as the mark was not moved between them.
    ASSERT_EQ(hunt.size(), 2u);
    EXPECT_EQ(hunt[0].flags, ORDER_FLAG_UNIT | ORDER_FLAG_TIMED);
    EXPECT_DOUBLE_EQ(hunt[0].time, 15.0);
    // Starts at one for the update above. The unit's orders are never run here, so the hunt ends
    // on its own frame count, long before its 15 s order is over.
    int frames = 1;
    while (Step(t) && frames < 20)
        ++frames;
    EXPECT_EQ(frames, 5) << "five frames in all";

    t = Start(Make_Hunt1_Class2);
    ASSERT_TRUE(Step(t));
    std::vector<Given_Order> look = Since_Mark();
    ASSERT_EQ(look.size(), 2u);
    EXPECT_DOUBLE_EQ(look[0].point.x, 50) << "first to the one side";
    unit->Run_Orders(1.0);
    // Two updates are needed: one sees the first look finished, the next orders the second.
    ASSERT_TRUE(Step(t));
    ASSERT_TRUE(Step(t));
    look = Since_Mark();
    ASSERT_EQ(look.size(), 2u);
    EXPECT_DOUBLE_EQ(look[0].point.x, -50) << "then to the other";
}

TEST_F(Combat_Fixture, ShuttlesAndLungesGoForwardFirst)
{
    // Units face along minus z, so a negative z lies ahead of the unit at the origin.
    struct Case {
        Base_Tactical_Class *(*make)(const char *);
        double first_z, second_z;
        bool waits_a_frame;   // a step that only sees the orders done
    } cases[] = {{Make_Combat0_Class, -64, 64, false}, {Make_Combat_Frame_Attack, -32, 0, true}};
    for (const Case &k : cases) {
        Base_Tactical_Class *t = Start(k.make);
        unit->Run_Orders(0.1);   // the opening posture
        // Drops the opening orders and, in the second case, whatever the first left behind, as
        // both cases share one unit.
        Since_Mark();
        ASSERT_TRUE(Step(t));
        std::vector<Given_Order> first = Since_Mark();
        ASSERT_EQ(first.size(), 1u);
        EXPECT_DOUBLE_EQ(first[0].point.z, k.first_z) << "ahead of the unit";
        unit->Run_Orders(0.1);
        ASSERT_TRUE(Step(t));
        if (k.waits_a_frame) {
            ASSERT_TRUE(Step(t));
        }
        std::vector<Given_Order> second = Since_Mark();
        ASSERT_EQ(second.size(), 1u);
        EXPECT_DOUBLE_EQ(second[0].point.z, k.second_z) << "then back";
    }
}

} // namespace

} // namespace combat_tactics_test
