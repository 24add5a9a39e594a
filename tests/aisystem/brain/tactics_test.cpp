// The tactic registry and runner: each build's tables against their rows,
// name lookups, the rotation of the best-tactic choice, the fall-backs, the
// evasion points, and the step machines of the built families on a stub
// unit that records its orders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aisystem/brain/ailib.h"
#include "aisystem/brain/brain.h"
#include "aisystem/brain/tactics.h"
#include "gameobjs/world/world.h"
#include "tests/aisystem/brain/stub_unit.h"
#include "util/sim_random.h"

namespace {

// "class/category name maker-class" per row, in registration order.
std::vector<std::string> Rows(int build, int kind)
{
    // The table reports its length through the pointer, and the loop is bounded by that count, so
    // an empty table gives an empty list.
    size_t count = 0;
    const tactic_row_struct *rows = Tactic_Table(build, kind, &count);
    std::vector<std::string> out;
    for (size_t i = 0; i < count; ++i) {
        const tactic_row_struct &r = rows[i];
        // Special rows belong to no one category, so they carry a letter for each mode they allow
        // and a dash for each they do not. A row for combat alone ends in " c--", and one for
        // pursuit and patrol in " -pr".
        std::string legal = kind == ROWS_SPECIAL ? std::string(" ") + (r.combat ? "c" : "-") +
                                                       (r.pursue ? "p" : "-") + (r.patrol ? "r" : "-")
                                                 : "";
        // Unit rows are prefixed with class and category, as in "2/1 ", default rows with the
        // category alone, and special rows with nothing.
        std::string where = kind == ROWS_UNIT      ? std::to_string(r.unit_class) + "/" + std::to_string(r.category) + " "
                            : kind == ROWS_DEFAULT ? std::to_string(r.category) + " "
                                                   : "";
        out.push_back(where + r.name + " " + r.class_name + legal);
    }
    return out;
}

TEST(Tactic_Tables, TheTerrainBuildInItsOrder)
{
    // The second number is the category: 0 patrol, 1 combat, 2 pursuit. Whole lists are compared,
    // so a missing, extra or moved row fails. The order counts because the best-tactic choice goes
    // through the legal rows of a class in the order they were added.
    const std::vector<std::string> units = {
        "2/1 GearCombat1 Combat1_Class3", "2/1 GearCombat3 Combat_Circle",
        "2/1 GearCombatHand2Hand Combat_HandToHand", "2/1 GearFlankRight Combat_Flank",
        "2/1 GearFlankLeft Combat_Flank", "2/2 GearPursue1 PostEngage1_Class3", "2/0 GearPatrol1 Patrol1_Class3",
        "10/1 HoverCombat1 Combat1_Class3", "10/1 HoverFlankRight Combat_Flank", "10/1 HoverFlankLeft Combat_Flank",
        "10/1 HoverCircle Combat_Circle", "10/2 HoverPursue1 PostEngage1_Class3", "10/0 Pa_t1_c3 Patrol1_Class3",
        "10/0 Pa_t2_c3 Patrol2_Class3", "10/0 Pa_t3_c3 Patrol3_Class3", "3/1 InfantryCombat1 Combat1_Class3",
        "3/1 InfantryCover Combat_Cover", "3/2 InfantryPursue1 PostEngage1_Class3",
        "3/0 InfantryPatrol1 Patrol1_Class3", "5/1 MountCombat1 Combat4_Class3",
        "5/2 MountPursue1 PostEngage1_Class3", "5/0 MountPatrol1 Patrol1_Class3", "4/1 FrameCombat1 Combat1_Class3",
        "4/1 FrameCombat3 Combat_Circle", "4/1 FrameFlankRight Combat_Flank", "4/1 FrameFlankLeft Combat_Flank",
        "4/2 FramePursue1 PostEngage1_Class3", "4/0 FramePatrol1 Patrol1_Class3",
        "6/1 ChickenWalkerCombat1 Combat_Strider1", "6/1 ChickenWalkerCombat2 Combat4_Class3",
        "6/2 ChickenWalkerPursue1 PostEngage1_Class3", "6/0 ChickenWalkerPatrol1 Patrol1_Class3",
        "7/1 PlaneCombat1 Terrestrial_Aircraft_Combat1", "7/0 PlanePatrol1 Terrestrial_Aircraft_Patrol1",
        "8/1 TurretCombat1 Combat_ShootOnly", "9/1 TankAttack Combat_Tank", "9/2 JeepPursue PostEngage1_Class3",
        "9/0 VehiclePatrol1 Patrol_Tank"};
    EXPECT_EQ(Rows(TACTIC_BUILD_TERRAIN, ROWS_UNIT), units);
    // The letters at the end are the modes in which a row is legal. The flank rows are for combat
    // alone here; rows with the same names in the space build carry other letters.
    const std::vector<std::string> special = {
        "Frontal Combat_Flank c--", "FlankRight1 Combat_Flank c--", "FlankRight2 Combat_Flank c--",
        "FlankLeft1 Combat_Flank c--", "FlankLeft2 Combat_Flank c--", "GearCombat2 Combat4_Class3 c--",
        "ChaseEnemy PostEngage1_Class3 -pr", "HuntUser Hunt2_Class3 -pr", "HuntTarget Hunt3_Class3 -pr",
        "StandAndShoot Combat3_Class3 c--", "PathFollow1 Patrol_Path1 cpr", "PathFollow2 Patrol_Path2 cpr",
        "FreeRange1 Patrol_FreeRange1 -pr", "SquadMateFollow Patrol_SquadMateFollow -pr",
        "SquadMateDefend Patrol_SquadMateDefend -pr", "SquadMateGuard Patrol_SquadMateGuard -pr"};
    EXPECT_EQ(Rows(TACTIC_BUILD_TERRAIN, ROWS_SPECIAL), special);
    // One default for each category. The best-tactic choice turns to these when a class has no
    // legal row of its own.
    const std::vector<std::string> defaults = {"1 DefaultRunAway Evade1_Class1",
                                               "2 DefaultHoldGround PostEngage_HoldGround",
                                               "0 DefaultPatrol Patrol_LookAround"};
    EXPECT_EQ(Rows(TACTIC_BUILD_TERRAIN, ROWS_DEFAULT), defaults);
}

TEST(Tactic_Tables, TheSpaceAndSpecialMissionBuildsInTheirOrder)
{
    // Row names repeat between builds with other classes behind them: PlaneCombat1 is
    // Combat_ShootOnly here but Terrestrial_Aircraft_Combat1 in the terrain build. Lookups match
    // exactly, so the two spellings, Infantery and Infantry, have to stay as they are.
    const std::vector<std::string> space = {
        "2/1 GearSpaceCombat1 Space_WalkGraph", "2/1 GearSpaceFlank1 Space_Flank", "2/1 GearSpaceFlank2 Space_Flank",
        "2/1 GearSpaceFlank3 Space_Flank", "2/2 GearSpacePost1 Space_WalkGraph", "2/2 GearSpacePost2 Space_Pursue",
        "2/0 GearSpacePatrol1 Space_WalkGraph", "2/0 GearSpacePatrol2 Space_Patrol",
        "4/1 FrameSpaceCombat1 Space_WalkGraph", "4/1 FrameSpaceFlank1 Space_Flank",
        "4/1 FrameSpaceFlank2 Space_Flank", "4/1 FrameSpaceFlank3 Space_Flank",
        "4/2 FrameSpacePost1 Space_WalkGraph", "4/2 FrameSpacePost2 Space_Pursue",
        "4/0 FrameSpacePatrol1 Space_WalkGraph", "4/0 FrameSpacePatrol2 Space_Patrol",
        "3/1 InfanterySpaceCombat1 Space_WalkGraph", "3/2 InfantrySpacePost1 Space_WalkGraph",
        "3/0 InfantrySpacePatrol1 Space_WalkGraph", "7/1 PlaneCombat1 Combat_ShootOnly",
        "8/1 TurretCombat1 Combat_ShootOnly"};
    EXPECT_EQ(Rows(TACTIC_BUILD_SPACE, ROWS_UNIT), space);
    // Frontal and the four flank rows are marked for pursuit and patrol here, where the terrain
    // build marks them for combat.
    const std::vector<std::string> spaceSpecial = {
        "DroneAttack1 Space_DroneAttack cpr", "SquadMateFollow Patrol_SquadMateFollow -pr",
        "SquadMateDefend Patrol_SquadMateDefend -pr", "SquadMateGuard Patrol_SquadMateGuard -pr",
        "Frontal Space_Flank -pr", "FlankRight1 Space_Flank -pr", "FlankRight2 Space_Flank -pr",
        "FlankLeft1 Space_Flank -pr", "FlankLeft2 Space_Flank -pr"};
    EXPECT_EQ(Rows(TACTIC_BUILD_SPACE, ROWS_SPECIAL), spaceSpecial);
    // With no default rows, a unit without a legal class tactic in this build ends up with the
    // stand-by "Nop".
    EXPECT_TRUE(Rows(TACTIC_BUILD_SPACE, ROWS_DEFAULT).empty());
    // Compared with the space build, the flank, pursue and free patrol rows are gone,
    // turn-and-shoot rows come in, and GearSpaceCombat1 is made by Space1_Combat1 instead of
    // Space_WalkGraph.
    const std::vector<std::string> vededera = {
        "2/1 GearSpaceCombat1 Space1_Combat1", "2/1 GearSpaceCombat2 Space_TurnAndShoot",
        "2/2 GearSpacePost1 Space_WalkGraph", "2/0 GearSpacePatrol1 Space_WalkGraph",
        "4/1 FrameSpaceCombat1 Space_WalkGraph", "4/1 FrameSpaceCombat2 Space_TurnAndShoot",
        "4/2 FrameSpacePost1 Space_WalkGraph", "4/0 FrameSpacePatrol1 Space_WalkGraph",
        "3/1 InfanterySpaceCombat1 Space_WalkGraph", "3/1 InfanterySpaceCombat2 Space_TurnAndShoot",
        "3/2 InfantrySpacePost1 Space_WalkGraph", "3/0 InfantrySpacePatrol1 Space_WalkGraph",
        "7/1 PlaneCombat1 Combat_ShootOnly", "8/1 TurretCombat1 Combat_ShootOnly"};
    EXPECT_EQ(Rows(TACTIC_BUILD_VEDEDERA, ROWS_UNIT), vededera);
    const std::vector<std::string> vedederaSpecial = {
        "PathFollow1 Patrol_Path1 cpr", "PathFollow2 Patrol_Path2 cpr", "FreeRange1 Patrol_FreeRange1 -pr",
        "SquadMateFollow Patrol_SquadMateFollow -pr", "SquadMateDefend Patrol_SquadMateDefend -pr",
        "SquadMateGuard Patrol_SquadMateGuard -pr"};
    EXPECT_EQ(Rows(TACTIC_BUILD_VEDEDERA, ROWS_SPECIAL), vedederaSpecial);
    EXPECT_TRUE(Rows(TACTIC_BUILD_VEDEDERA, ROWS_DEFAULT).empty());
}

// Gives each test a new manager with no build loaded, so a test that needs rows must initialize or
// add them itself. The units made through Unit belong to the fixture.
struct Tactics_Fixture : testing::Test {
    void SetUp() override
    {
        // A fixed seed makes the drawn pass counts, waits and offsets the same in each run.
        Global_AI_Seed = 5;
        manager = new CBrain_Manager_Class;
        // The global has to point to the same manager that the test drives, and TearDown clears it
        // once that manager is deleted.
        Global_AI_Manager = manager;
        tactics = manager->tactical_manager;
    }
    void TearDown() override
    {
        // The manager goes before the units. Runs that are still active hold pointers to them, so
        // releasing the units first would leave it with dead pointers while it is destroyed.
        delete manager;
        Global_AI_Manager = nullptr;
        for (Stub_Unit *u : units)
            u->Release();
        Global_AI_Seed = 0;
        // The hunt test points this at one of the units just released, so it must not be left for
        // the next test.
        Global_User_Entity = nullptr;
    }
    // Makes a stub with the given class and mode. The caller gets a borrowed pointer that stays
    // good until TearDown releases it, so tests must not release it themselves.
    Stub_Unit *Unit(int unitClass, int mode)
    {
        Stub_Unit *u = new Stub_Unit(3);
        u->GetBrain()->ai_control_class = static_cast<int16_t>(unitClass);
        u->GetBrain()->engagement_mode = static_cast<int16_t>(mode);
        // Row 1 supplies posture and speed settings; the patrol test reads its stick value of 0.3
        // back from an order.
        u->GetBrain()->defcon = manager->Get_Defcon_Data(1);
        units.push_back(u);
        return u;
    }
    // A missing tactic becomes a readable string, so a failed comparison prints "(none)" instead
    // of reading through a null pointer.
    const char *Name(Base_Tactical_Class *t) { return t ? t->Name : "(none)"; }
    CBrain_Manager_Class *manager = nullptr;
    Tactical_Manager_Class *tactics = nullptr;
    std::vector<Stub_Unit *> units;
};

TEST_F(Tactics_Fixture, NamesAreFoundExactlyAndNopIsNot)
{
    tactics->Initialize_Terrain_Tactics();
    // One name each from the unit, special and default tables, so the lookup is shown to search
    // all three.
    EXPECT_NE(tactics->FindUnitTacticByName("GearPatrol1"), nullptr);
    EXPECT_NE(tactics->FindUnitTacticByName("FreeRange1"), nullptr);
    EXPECT_NE(tactics->FindUnitTacticByName("DefaultPatrol"), nullptr);
    // The match is case-sensitive, so names in scripts or tables must be spelled exactly as
    // registered.
    EXPECT_EQ(tactics->FindUnitTacticByName("gearpatrol1"), nullptr);
    // The stand-by tactic can be the result of a choice, but a search by name does not find it.
    EXPECT_EQ(tactics->FindUnitTacticByName("Nop"), nullptr);
    EXPECT_EQ(tactics->FindUnitTacticByName(nullptr), nullptr);
    // The special tactics carry their own categories.
    Base_Tactical_Class *hunt = tactics->FindUnitTacticByName("HuntUser");
    // An assertion, not an expectation, because the next lines read through the pointer.
    ASSERT_NE(hunt, nullptr);
    EXPECT_FALSE(hunt->legal_combat);
    EXPECT_TRUE(hunt->legal_pursue && hunt->legal_patrol);
    // Each build starts from nothing.
    tactics->Initialize_Space_Tactics();
    EXPECT_EQ(tactics->FindUnitTacticByName("GearPatrol1"), nullptr);
}

// Two legal tactics A then B: A, B, A.
TEST_F(Tactics_Fixture, TheChoiceRotatesAmongLegalTactics)
{
    tactics->AddUnitTactic(2, TACTIC_PATROL, Make_Patrol_LookAround("A"));
    tactics->AddUnitTactic(2, TACTIC_PATROL, Make_Patrol_LookAround("B"));
    tactics->AddUnitTactic(2, 3, Make_Patrol_LookAround("C"));   // no such category: released
    Stub_Unit *u = Unit(2, TACTIC_PATROL);
    // Both are legal, so the result depends on what was picked before: the search goes on after
    // the last choice and wraps round to the start.
    EXPECT_STREQ(Name(tactics->Best_Unit_Tactic(u, 2, 0)), "A");
    EXPECT_STREQ(Name(tactics->Best_Unit_Tactic(u, 2, 0)), "B");
    EXPECT_STREQ(Name(tactics->Best_Unit_Tactic(u, 2, 0)), "A");
    EXPECT_EQ(tactics->FindUnitTacticByName("C"), nullptr);
}

// A gear in combat with no legal class tactic runs away; where no default
// serves (space, or a unit that has no reason to flee) it stands by.
TEST_F(Tactics_Fixture, WithoutALegalTacticAUnitRunsAwayOrStandsBy)
{
    tactics->Initialize_Terrain_Tactics();
    Stub_Unit *gear = Unit(2, TACTIC_COMBAT);
    EXPECT_STREQ(Name(tactics->Best_Unit_Tactic(gear, 2, TACTIC_COMBAT)), "DefaultRunAway");
    // No terrain row has class 11, so this unit goes straight to the defaults.
    Stub_Unit *odd = Unit(11, TACTIC_PATROL);
    EXPECT_STREQ(Name(tactics->Best_Unit_Tactic(odd, 11, TACTIC_PATROL)), "DefaultPatrol");
    // Not legal for a unit outside combat: "Nop".
    EXPECT_STREQ(Name(tactics->Best_Unit_Tactic(odd, 11, TACTIC_COMBAT)), "Nop");
    tactics->Initialize_Space_Tactics();
    for (int category = 0; category < 3; ++category) {
        // The mode is set to match the category, so "Nop" here comes from the missing default rows
        // and not from a mismatch as above.
        odd->GetBrain()->engagement_mode = static_cast<int16_t>(category);
        EXPECT_STREQ(Name(tactics->Best_Unit_Tactic(odd, 11, category)), "Nop") << category;
    }
}

TEST_F(Tactics_Fixture, TheEvasionPointsLineTheSquare)
{
    const std::vector<Vector_3D_Class> &points = tactics->Evasion_Vectors();
    // The expected values fit groups of four points, one for each side of the square, with 256
    // between groups. Point 60 opens group 15, and 50 + 15 * 256 = 3890.
    ASSERT_EQ(points.size(), 64u);
    EXPECT_EQ(points[0].x, 50);
    EXPECT_EQ(points[1].z, 4000);
    EXPECT_EQ(points[3].x, 4000);
    EXPECT_EQ(points[60].x, 3890);
    // A unit at (50, 0, 50) fleeing enemies at (4000, 0, 4000).
    Stub_Unit *u = Unit(2, TACTIC_COMBAT);
    // The enemy's place is read from target_point; no target unit is needed.
    u->GetBrain()->target_point = Vector_3D_Class(4000, 0, 4000);
    u->Place(50, 0, 50);
    Vector_3D_Class chosen = tactics->Choose_Evasion_Vector(u);
    // Starts far below zero so that even a negative score could win.
    double best = -1e30;
    Vector_3D_Class p(50, 0, 50), e(4000, 0, 4000);
    for (Vector_3D_Class v : points) {
        // Works out the best score on its own to check the choice. The product equals d2 squared
        // minus d1 squared, so a point gains by being far from the enemy and near the unit. With
        // d1 = 300 and d2 = 5000 it is 4700 * 5300 = 24910000. Points closer than 256 to either
        // are left out.
        const double d1 = AILIB_quick_distance3D(v, p), d2 = AILIB_quick_distance3D(v, e);
        if (d1 >= 256 && d2 >= 256)
            best = std::max(best, (d2 - d1) * (d2 + d1));
    }
    // Compares scores, not points: unit and enemy both lie on the line x = z, so two mirrored
    // points can tie and either is a right answer. The formula is written in the same form as in
    // the loop, because the comparison is exact.
    EXPECT_EQ((AILIB_quick_distance3D(chosen, e) - AILIB_quick_distance3D(chosen, p)) *
                  (AILIB_quick_distance3D(chosen, e) + AILIB_quick_distance3D(chosen, p)),
              best);
    // Also shows that some point passed the distance test, since otherwise the start value would
    // still be here.
    EXPECT_GT(best, 0);
    // No unit: the origin.
    Vector_3D_Class none = tactics->Choose_Evasion_Vector(nullptr);
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.z, 0);
}

// A submitted unit's run: the tactic's Initialize, one Update a frame,
// the context back in the pool when it ends.
TEST_F(Tactics_Fixture, TheStandByTacticEndsAfterItsTime)
{
    Stub_Unit *u = Unit(11, TACTIC_PATROL);
    // The last argument is the time the run may take. Submitting is enough to set the running
    // flag, before any frame is simulated.
    ASSERT_TRUE(tactics->Submit_Tactical_Unit(u, tactics->Get_Default_Tactic(), 5.0));
    EXPECT_NE(u->GetBrain()->flags & BRAIN_FLAG_TACTIC_RUNNING, 0);
    int frames = 0;
    // The bound of 100 frames keeps a run that never ends from hanging the test. At one second a
    // frame, the fifth frame reaches 5 s without passing it, so the sixth is the one that ends the
    // run.
    while (tactics->Active_Count() && frames < 100) {
        tactics->Simulate(1.0);
        ++frames;
    }
    EXPECT_EQ(frames, 6) << "ends on the first frame after 5 s";
    // Guards the two indexed reads that follow.
    ASSERT_GE(u->given.size(), 2u);
    EXPECT_EQ(u->given[0].type, ORDER_STAND);
    EXPECT_EQ(u->given[1].type, ORDER_NOP);
    // The end of a run must clear both the flag and the tactic pointer, or the unit would still
    // look busy.
    EXPECT_EQ(u->GetBrain()->flags & BRAIN_FLAG_TACTIC_RUNNING, 0);
    EXPECT_EQ(u->GetBrain()->tactic, nullptr);
    // A null tactic is refused with false.
    EXPECT_FALSE(tactics->Submit_Tactical_Unit(u, nullptr, 5.0));
}

// A unit downed, or waiting out its death delay, is out of the fight: its
// tactic ends on the next frame.
TEST_F(Tactics_Fixture, ATacticEndsWhenItsUnitIsDownedOrDying)
{
    for (bool downed : {true, false}) {
        // A new unit for each pass, since the one before is down or dying. Each pass leaves the
        // active count at zero for the next.
        Stub_Unit *u = Unit(11, TACTIC_PATROL);
        ASSERT_TRUE(tactics->Submit_Tactical_Unit(u, tactics->Get_Default_Tactic(), 5.0));
        tactics->Simulate(1.0);
        // The run is still alive after 1 s of its 5, so its end on the next frame is due to the
        // unit's state and not to time.
        ASSERT_EQ(tactics->Active_Count(), 1) << downed;
        if (downed)
            u->Down();
        else
            u->Start_Dying();
        tactics->Simulate(1.0);
        EXPECT_EQ(tactics->Active_Count(), 0) << downed;
    }
}

TEST_F(Tactics_Fixture, ANewSubmissionEndsTheOldRun)
{
    tactics->Initialize_Terrain_Tactics();
    Stub_Unit *u = Unit(2, TACTIC_PATROL);
    tactics->Submit_Tactical_Unit(u, tactics->FindUnitTacticByName("GearPatrol1"), 5.0);
    // Submitting does not fill in the brain's tactic, as the null check below shows. It is set by
    // hand here so that the second submission has something to clear.
    u->GetBrain()->tactic = tactics->FindUnitTacticByName("GearPatrol1");
    tactics->Submit_Tactical_Unit(u, tactics->FindUnitTacticByName("DefaultPatrol"), 5.0);
    // A unit has one run at a time: the second submission ends the first instead of adding to it.
    EXPECT_EQ(tactics->Active_Count(), 1u);
    EXPECT_EQ(u->GetBrain()->tactic, nullptr) << "the old run's tactic is gone";
    // The new tactic is held by the run's context, so that is where to look for it after a
    // submission.
    EXPECT_EQ(tactics->Find_Context(u)->tactic, tactics->FindUnitTacticByName("DefaultPatrol"));
    // A unit leaving the tactic's category ends its run.
    u->GetBrain()->engagement_mode = TACTIC_COMBAT;
    tactics->Simulate(0.1);
    EXPECT_EQ(tactics->Active_Count(), 0u);
}

// The general patrol: set posture and mode, then a move, a stand and a
// wait per pass, 1 to 3 passes; far from its origin it walks straight back.
TEST_F(Tactics_Fixture, ThePatrolWalksPassesAroundItsOrigin)
{
    tactics->Initialize_Terrain_Tactics();
    Stub_Unit *u = Unit(2, TACTIC_PATROL);
    u->GetBrain()->origin = Vector_3D_Class(500, 0, 0);   // beyond the friendly range of 64
    tactics->Submit_Tactical_Unit(u, tactics->FindUnitTacticByName("GearPatrol1"), 5.0);
    // The number of passes is fixed on submission. It must be read now, because the context goes
    // back to the pool when the run ends and can no longer be found through the unit.
    const int limit = tactics->Find_Context(u)->limit;
    EXPECT_GE(limit, 1);
    EXPECT_LE(limit, 3);
    // Ends when the run does, with 50 frames as a bound. Run_Orders lets the given orders finish
    // between frames, so the tactic can move on to its next step.
    for (int frame = 0; frame < 50 && tactics->Active_Count(); ++frame) {
        tactics->Simulate(0.5);
        u->Run_Orders(10.0);
    }
    EXPECT_EQ(tactics->Active_Count(), 0u);
    std::vector<int> types;
    for (const Given_Order &g : u->given)
        types.push_back(g.type);
    // Two setting orders come once, then three orders for each pass: a limit of 2 gives 2 + 2 * 3
    // = 8. Comparing the whole list also catches settings that are sent again on later passes.
    std::vector<int> expected = {ORDER_POSITION, ORDER_POSITION};
    for (int pass = 0; pass < limit; ++pass)
        expected.insert(expected.end(), {ORDER_MOVETO, ORDER_STAND, ORDER_NOP});
    EXPECT_EQ(types, expected);
    // The indexes follow the list above: 0 and 1 are the settings, and 2, 3 and 4 are the move,
    // stand and wait of the first pass.
    EXPECT_EQ(u->given[1].code, 5);
    EXPECT_EQ(u->given[1].speed, 0.3f) << "the stick of row 1 in patrol";
    // The goal is exactly the origin, with no drawn offset, because the unit is farther from it
    // than its friendly range.
    EXPECT_EQ(u->given[2].point.x, 500) << "straight back to the origin";
    EXPECT_EQ(u->given[2].flags, ORDER_FLAG_POINT);
    EXPECT_EQ(u->given[4].time, 3.0);
}

// The look-around turns, stands and waits 3 to 5 times, never moving.
TEST_F(Tactics_Fixture, TheLookAroundOnlyTurnsAndWaits)
{
    tactics->Initialize_Terrain_Tactics();
    Stub_Unit *u = Unit(11, TACTIC_PATROL);
    tactics->Submit_Tactical_Unit(u, tactics->FindUnitTacticByName("DefaultPatrol"), 5.0);
    for (int frame = 0; frame < 50 && tactics->Active_Count(); ++frame) {
        tactics->Simulate(0.5);
        u->Run_Orders(10.0);
    }
    int turns = 0;
    // Reading the place once after the run is enough, since the look-around gives no moves.
    Vector_3D_Class here = u->Transform.Position();
    for (Given_Order g : u->given) {
        EXPECT_NE(g.type, ORDER_MOVETO);
        if (g.type == ORDER_TURNTO) {
            ++turns;
            // The points to turn to are drawn around the unit, at most 64 away; the tiny margin is
            // for rounding.
            EXPECT_LE(AILIB_quick_distance3D(g.point, here), 64.0 + 1e-9);
        }
        if (g.type == ORDER_NOP) {
            // Waits are drawn from 0.5 s up to, but not including, 2.5 s.
            EXPECT_GE(g.time, 0.5);
            EXPECT_LT(g.time, 2.5);
        }
    }
    EXPECT_GE(turns, 3);
    EXPECT_LE(turns, 5);
}

// Run away: posture, speed 2, then a timed commanded move to the evasion point.
TEST_F(Tactics_Fixture, RunningAwayHeadsForTheEvasionPoint)
{
    tactics->Initialize_Terrain_Tactics();
    Stub_Unit *u = Unit(2, TACTIC_COMBAT);
    // Away from the enemy point and inside the square of evasion points, so the choice has a clear
    // direction to favour.
    u->Place(1000, 0, 1000);
    u->GetBrain()->target_point = Vector_3D_Class(3000, 0, 3000);
    Base_Tactical_Class *run = tactics->FindUnitTacticByName("DefaultRunAway");
    ASSERT_TRUE(run->IsLegal(u));
    tactics->Submit_Tactical_Unit(u, run, 5.0);
    tactics->Simulate(0.1);
    // One frame gives posture, speed and move together; the indexes below rely on that order.
    ASSERT_EQ(u->given.size(), 3u);
    EXPECT_EQ(u->given[1].speed, 2.0);
    EXPECT_EQ(u->given[2].type, ORDER_MOVETO);
    EXPECT_EQ(u->given[2].flags, 0x0211u);
    EXPECT_EQ(u->given[2].time, 30.0);
    // The choice depends on the unit's place and its target point. Neither has changed since the
    // order was given, so asking again gives the same point to compare with.
    Vector_3D_Class away = tactics->Choose_Evasion_Vector(u);
    EXPECT_EQ(u->given[2].point.x, away.x);
    EXPECT_EQ(u->given[2].point.z, away.z);
    EXPECT_EQ(u->GetBrain()->weapons_target, nullptr);

    // While it runs there, it chooses no other point; once its orders are
    // done it chooses again.
    for (int i = 0; i < 4; ++i)
        tactics->Simulate(0.1);
    EXPECT_EQ(u->given.size(), 3u);
    // 31 s outlasts the move's limit of 30 s, so the order is done. Exactly one order follows in
    // the next two frames, a move, which shows that posture and speed are not sent again.
    u->Run_Orders(31.0);
    tactics->Simulate(0.1);
    tactics->Simulate(0.1);
    ASSERT_EQ(u->given.size(), 4u);
    EXPECT_EQ(u->given[3].type, ORDER_MOVETO);
}

TEST_F(Tactics_Fixture, HuntersCloseInOnTheirQuarry)
{
    tactics->Initialize_Terrain_Tactics();
    Stub_Unit *u = Unit(2, TACTIC_PURSUE);
    Stub_Unit *target = Unit(2, TACTIC_PATROL);
    target->Place(100, 0, 100);
    u->GetBrain()->weapons_target = target;
    // Set below 64 on purpose: the hunt raises the range to 64 as soon as it is submitted, before
    // the first frame.
    u->GetBrain()->focus_notify_range = 50;
    tactics->Submit_Tactical_Unit(u, tactics->FindUnitTacticByName("HuntTarget"), 5.0);
    EXPECT_EQ(u->GetBrain()->focus_notify_range, 64.0f);
    for (int i = 0; i < 20; ++i) {
        tactics->Simulate(0.1);
        u->Run_Orders(1.0);
    }
    int moves = 0;
    for (const Given_Order &g : u->given)
        if (g.type == ORDER_MOVETO) {
            ++moves;
            // Each goal is the target's place plus a drawn offset from 0 up to 16 on x and on z.
            // An offset of 7 would give x = 107.
            EXPECT_GE(g.point.x, 100);
            EXPECT_LT(g.point.x, 116);
            EXPECT_GE(g.point.z, 100);
            EXPECT_LT(g.point.z, 116);
        }
    // More than one move shows that the hunter keeps heading for its quarry and does not stop
    // after the first approach.
    EXPECT_GT(moves, 1);

    // The player's hunt follows the player's unit until a command comes.
    Stub_Unit *player = Unit(1, TACTIC_PATROL);
    player->Place(-50, 0, 0);
    // HuntUser takes its quarry from this global, so unlike HuntTarget it needs no weapons target
    // on the brain.
    Global_User_Entity = player;
    Stub_Unit *h = Unit(2, TACTIC_PATROL);
    tactics->Submit_Tactical_Unit(h, tactics->FindUnitTacticByName("HuntUser"), 5.0);
    tactics->Simulate(0.1);
    ASSERT_FALSE(h->given.empty());
    EXPECT_EQ(h->given.back().point.x, -50);
    // A command takes precedence over the hunt: the next frame ends the run, and the unit has no
    // context any more.
    h->GetBrain()->flags |= BRAIN_FLAG_COMMANDED;
    tactics->Simulate(0.1);
    EXPECT_EQ(tactics->Find_Context(h), nullptr);
}

// The side brain hands its idle automatic units a tactic each frame.
TEST_F(Tactics_Fixture, TheSideBrainAssignsIdleUnitsATactic)
{
    tactics->Initialize_Terrain_Tactics();
    Stub_Unit *u = Unit(2, TACTIC_PATROL);
    // Marks the unit as automatic, which is what lets the side brain choose for it.
    u->GetBrain()->control_mode = CONTROL_AUTO;
    manager->AddEntity(u);
    CTerrain terrain;
    // The test never submits a tactic itself: this one call has to find the idle unit, choose for
    // it and start the run.
    manager->Simulate(terrain, 0.1);
    // GearPatrol1 is the one class 2 patrol row in the terrain build, so the result does not
    // depend on the rotation. Unlike a bare submission, the side brain also records the tactic on
    // the unit's brain.
    EXPECT_EQ(u->GetBrain()->tactic, tactics->FindUnitTacticByName("GearPatrol1"));
    EXPECT_NE(tactics->Find_Context(u), nullptr);
}

} // namespace
