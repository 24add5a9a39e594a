// Close combat and the aircraft's attack runs on a unit that records its
// drive inputs, turns, strikes and stops: the strike at exactly the reach,
// the turn limit of the steering rate, the wait while escaping a
// collision, the 15-second melee's end and the aircraft's signed bearing.
#include <gtest/gtest.h>

#include <cmath>

#include "gameobjs/weapons/weapon.h"
#include "tests/aisystem/brain/steered_unit.h"

namespace tactics_melee_test {

namespace {

// Each test starts with the unit at the origin facing -z and its target straight ahead. The
// brain's contact fields are written by hand: Place moves only the transform, so a test that needs
// another distance, bearing or sighting must set that field itself.
struct Melee : Steered_Fixture {
    void SetUp() override
    {
        Steered_Fixture::SetUp();
        unit = Steered(2, TACTIC_COMBAT);
        unit->Arm(WEAPON_KIND_MELEE, 30, 1, 0);
        // Radius 3 here and 2 on the target add up to 5, exactly the gap between the two centres.
        unit->Set_bSphere(0, 0, 0, 3);
        target = Steered(4, TACTIC_COMBAT);
        target->Set_bSphere(0, 0, 0, 2);
        target->Place(0, 0, -5);
        CBrainContext *c = unit->GetBrain();
        c->weapons_target = target;
        c->target_distance = 5;
        // Kept apart from the target's real place at z -5, so a walk to the remembered point can't
        // be mistaken for a walk to the target.
        c->target_point = Vector_3D_Class(0, 0, -30);
        c->target_bits = CONTACT_VISIBLE;
        c->target_in_weapon_range = 1;
    }
    Steered_Unit *unit = nullptr, *target = nullptr;
};

// The first update only moves the tactic from step 0 to step 1; the strike needs a second one. At
// 5.01 the same step stops the weapon instead, so the fired count stays at 1 while the stopped
// count rises to 1.
TEST_F(Melee, TheStrikeLandsAtExactlyTheReachAndNot001Beyond)
{
    Base_Tactical_Class *t = Start(Make_Combat_HandToHand, unit);
    EXPECT_FLOAT_EQ(state.value3, 3.0f);
    ASSERT_TRUE(Step(t));
    EXPECT_EQ(state.step, 1) << "in sight and range: melee steering";
    ASSERT_TRUE(Step(t));
    EXPECT_EQ(unit->fired, 1) << "radii 2 + 3, 5 away";
    EXPECT_EQ(unit->stopped, 0);
    target->Place(0, 0, -5.01);
    ASSERT_TRUE(Step(t));
    EXPECT_EQ(unit->fired, 1);
    EXPECT_EQ(unit->stopped, 1);
    ASSERT_FALSE(unit->steers.empty());
    EXPECT_FLOAT_EQ(unit->steers.back().turn, 0);
}

// With a rate of 10 and a step of 0.05 s one update may turn 10 x 0.05 = 0.5 radians. A target 1
// radian off therefore gets half its angle, with the sign of its side, and one 0.3 off gets all of
// it.
TEST_F(Melee, TheTurnIsLimitedBySteeringTimesTheStep)
{
    unit->SetAISteering(10);
    Base_Tactical_Class *t = Start(Make_Combat_HandToHand, unit);
    // Goes straight to melee steering, so the first update already turns the unit.
    state.step = 1;
    for (double side : {1.0, -1.0}) {
        target->Place(side * 20 * std::sin(1.0), 0, -20 * std::cos(1.0));
        ASSERT_TRUE(Step(t, 0.05));
        ASSERT_FALSE(unit->turns_given.empty());
        EXPECT_NEAR(unit->turns_given.back(), side * 0.5, 1e-6);
    }
    // Within the limit the whole angle is turned.
    target->Place(20 * std::sin(0.3), 0, -20 * std::cos(0.3));
    ASSERT_TRUE(Step(t, 0.05));
    EXPECT_NEAR(unit->turns_given.back(), 0.3, 1e-5);
}

// The rate lives in the tactic object, not in TACTICAL_STATE. Start would make a new tactic for
// each unit and hide this, so one tactic is built by hand and given two states.
TEST_F(Melee, TheSteeringMemberIsSharedByEveryUnitOfTheTactic)
{
    Base_Tactical_Class *t = Make_Combat_HandToHand("GearCombatHand2Hand");
    t->ValidateOperation(TACTIC_COMBAT);
    made.push_back(t);
    Steered_Unit *other = Steered(2, TACTIC_COMBAT);
    other->SetAISteering(2);
    unit->SetAISteering(10);
    TACTICAL_STATE a{}, b{};
    a.unit = unit;
    b.unit = other;
    t->Initialize(&a);
    t->Initialize(&b);   // the last one initialised sets the rate for both
    a.step = 1;
    target->Place(20 * std::sin(1.0), 0, -20 * std::cos(1.0));
    ASSERT_TRUE(t->Update(&a, 0.05));
    // The other unit's rate gives 2 x 0.05 = 0.1; the unit's own rate of 10 would have given 0.5.
    EXPECT_NEAR(unit->turns_given.back(), 0.1, 1e-6);
}

TEST_F(Melee, NothingIsIssuedWhileTheUnitEscapesACollision)
{
    Base_Tactical_Class *t = Start(Make_Combat_HandToHand, unit);
    unit->GetBrain()->escape_time = 0.5f;
    // Counted after Start, so anything given during initialisation is left out.
    const size_t orders = unit->given.size(), steers = unit->steers.size();
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(Step(t));
    // The target is in sight and range, which would otherwise have moved the tactic to step 1 on
    // the first update.
    EXPECT_EQ(state.step, 0);
    EXPECT_EQ(unit->given.size(), orders);
    EXPECT_EQ(unit->steers.size(), steers);
}

// Losing sight takes one update to reach step 2, and the next one picks the order by distance to
// the remembered point: 30 away gives a walk, 7 away a wait.
TEST_F(Melee, OutOfSightTheMeleeWalksToTheLastKnownPlace)
{
    Base_Tactical_Class *t = Start(Make_Combat_HandToHand, unit);
    unit->GetBrain()->target_bits = 0;
    ASSERT_TRUE(Step(t));
    EXPECT_EQ(state.step, 2);
    Since_Mark(unit);
    ASSERT_TRUE(Step(t));
    std::vector<Given_Order> walk = Since_Mark(unit);
    ASSERT_EQ(walk.size(), 1u);
    EXPECT_EQ(walk[0].type, ORDER_MOVETO);
    EXPECT_EQ(walk[0].flags, ORDER_FLAG_POINT);
    EXPECT_DOUBLE_EQ(walk[0].point.z, -30);
    // Within 8 of it: a 3-s wait instead.
    unit->GetBrain()->target_point = Vector_3D_Class(0, 0, -7);
    // Puts the tactic back at the step that chooses between walking and waiting.
    state.step = 2;
    ASSERT_TRUE(Step(t));
    walk = Since_Mark(unit);
    ASSERT_EQ(walk.size(), 1u);
    EXPECT_EQ(walk[0].type, ORDER_NOP);
    EXPECT_DOUBLE_EQ(walk[0].time, 3.0);
}

// A killed target leaves the brain's target empty: the gear stands and
// lowers its weapon there, where the drive and trigger of its last closing
// frame would carry it on through the wait that follows, over the body.
TEST_F(Melee, WithItsTargetGoneTheGearStandsAndStopsStriking)
{
    Base_Tactical_Class *t = Start(Make_Combat_HandToHand, unit);
    state.step = 1;
    ASSERT_TRUE(Step(t));
    EXPECT_EQ(unit->fired, 1);
    // Leaves a non-zero throttle as the last recorded input, so the zero checked below must come
    // from the tactic's own update.
    unit->Compute_Movement(0, 0.8f);   // the drive of the last closing frame
    const int stopped = unit->stopped;
    unit->GetBrain()->weapons_target = nullptr;
    unit->GetBrain()->target_point = Vector_3D_Class(0, 0, -5);
    ASSERT_TRUE(Step(t));
    EXPECT_EQ(state.step, 2);
    ASSERT_FALSE(unit->steers.empty());
    EXPECT_FLOAT_EQ(unit->steers.back().throttle, 0) << "it stands";
    EXPECT_FLOAT_EQ(unit->steers.back().turn, 0);
    EXPECT_EQ(unit->stopped, stopped + 1) << "its trigger released";
    EXPECT_EQ(unit->fired, 1);
    // The target's last place is within 8: it waits there.
    Since_Mark(unit);
    ASSERT_TRUE(Step(t));
    const std::vector<Given_Order> wait = Since_Mark(unit);
    ASSERT_EQ(wait.size(), 1u);
    EXPECT_EQ(wait[0].type, ORDER_NOP);
}

// The loop counts only updates that return true, so the one that ends the tactic is not among the
// 31. The limit of 40 keeps a tactic that never ends from hanging the test.
TEST_F(Melee, TheShortMeleeEndsAfter15SecondsOnlyWithALiveTarget)
{
    Base_Tactical_Class *t = Start(Make_Combat5_Class3, unit);
    EXPECT_FLOAT_EQ(state.value2, 6.0f) << "twice the unit's radius";
    // A small bearing, so the unit strikes rather than being ordered to turn first.
    unit->GetBrain()->target_bearing = 0.2f;
    int frames = 0;
    while (Step(t, 0.5)) {
        unit->Run_Orders(0.5);
        ASSERT_LT(++frames, 40);
    }
    EXPECT_EQ(frames, 31) << "15 s in half-second steps, then the first update below 0";
    EXPECT_GT(unit->fired, 0) << "5 away, within the reach of 6";

    t = Start(Make_Combat5_Class3, unit);
    // Set after Start, which clears the state; a negative value stands for time already run out.
    state.value1 = -1;
    target->Ref_Class::InstantDeath();
    EXPECT_TRUE(Step(t)) << "no live target: it keeps running";
}

// The bearing is compared with its sign: 0.8 leads to a turn order and step 2, while -2.5 goes on
// to step 1, where the strike comes together with a point turn of the whole -2.5.
TEST_F(Melee, TheShortMeleeTurnsToATargetAtAPositiveBearingOnly)
{
    Base_Tactical_Class *t = Start(Make_Combat5_Class3, unit);
    unit->GetBrain()->target_bearing = 0.8f;
    Since_Mark(unit);
    ASSERT_TRUE(Step(t));
    std::vector<Given_Order> turn = Since_Mark(unit);
    ASSERT_EQ(turn.size(), 1u);
    EXPECT_EQ(turn[0].type, ORDER_TURNTO);
    EXPECT_EQ(state.step, 2);

    t = Start(Make_Combat5_Class3, unit);
    unit->GetBrain()->target_bearing = -2.5f;
    ASSERT_TRUE(Step(t));
    EXPECT_EQ(state.step, 1) << "a large negative bearing counts as ahead";
    ASSERT_TRUE(Step(t));
    EXPECT_EQ(unit->fired, 1);
    EXPECT_DOUBLE_EQ(unit->turns_given.back(), -2.5f);
}

TEST_F(Melee, TheAircraftFiresAtASignedBearingOfMinus2)
{
    unit->GetBrain()->ai_control_class = 7;
    Base_Tactical_Class *t = Start(Make_Terrestrial_Aircraft_Combat1, unit);
    EXPECT_EQ(unit->altitude, 32.0);
    EXPECT_EQ(unit->GetBrain()->fire_wait, 1);
    EXPECT_EQ(unit->GetBrain()->fire_wait_timer, 0);

    struct row {
        float bearing;
        int fired, stopped;
        float turn, drive;
    };
    // The counts add up over the rows, so their order matters: -2 fires, 2 stops the weapon, 0
    // fires again. A bearing of exactly 0 still steers fully to +1.
    const row rows[] = {{-2.0f, 1, 0, -1, 1.0f}, {2.0f, 1, 1, 1, 0.4f}, {0.0f, 2, 1, 1, 1.0f}};
    for (const row &r : rows) {
        unit->GetBrain()->target_bearing = r.bearing;
        ASSERT_TRUE(Step(t));
        EXPECT_EQ(unit->fired, r.fired) << r.bearing;
        EXPECT_EQ(unit->stopped, r.stopped) << r.bearing;
        EXPECT_EQ(unit->steers.back().turn, r.turn) << r.bearing;
        EXPECT_FLOAT_EQ(unit->steers.back().throttle, r.drive) << r.bearing;
    }
}

TEST_F(Melee, TheAircraftSearchesTheLastKnownPlaceOutOfSightAndStopsOnADeadTarget)
{
    Base_Tactical_Class *t = Start(Make_Terrestrial_Aircraft_Combat1, unit);
    const size_t before = unit->steers.size();
    unit->GetBrain()->target_bits = 0;
    unit->GetBrain()->target_point = Vector_3D_Class(-50, 0, 0);
    ASSERT_TRUE(Step(t));
    EXPECT_FLOAT_EQ(unit->GetBrain()->combat_time, 25.0f);
    EXPECT_EQ(state.step, 1);
    ASSERT_TRUE(Step(t));
    // The first update gives only the neutral input as it changes step; the second gives neutral
    // and then the search drive, three in all.
    ASSERT_EQ(unit->steers.size() - before, 3u) << "a neutral input first every frame";
    EXPECT_FLOAT_EQ(unit->steers.back().throttle, 0.8f);
    // Either direction of full turn is accepted.
    EXPECT_EQ(std::fabs(unit->steers.back().turn), 1.0f);
    unit->GetBrain()->target_bits = CONTACT_VISIBLE;
    ASSERT_TRUE(Step(t));
    EXPECT_EQ(state.step, 0);
    target->Ref_Class::InstantDeath();
    // Unlike the short melee, which keeps running without a live target, this tactic ends.
    EXPECT_FALSE(Step(t));
}

// The other tests make their tactics directly, so here the names and the legality come from the
// registry itself.
TEST_F(Melee, TheTerrainRegistryMakesTheMeleeAndAttackRunRows)
{
    tactics->Initialize_Terrain_Tactics();
    EXPECT_NE(tactics->FindUnitTacticByName("GearCombatHand2Hand"), nullptr);
    EXPECT_NE(tactics->FindUnitTacticByName("PlaneCombat1"), nullptr);
    EXPECT_TRUE(tactics->FindUnitTacticByName("GearCombatHand2Hand")->IsLegal(unit));
}

} // namespace

} // namespace tactics_melee_test
