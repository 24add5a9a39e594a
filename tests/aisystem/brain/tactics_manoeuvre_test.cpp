// The manoeuvring combat tactics on a stub unit that records its orders:
// the flank points by registered angle (distance limits, terrain height,
// the frame held while the target drifts under 32), the weaponless
// circle's end at its first re-arm, the cover run that stays put within 4,
// and the ducker that never shoots at a close target.
#include <gtest/gtest.h>

#include <cmath>

#include "aisystem/squad/squad.h"
#include "gameobjs/weapons/weapon.h"
#include "render/frame_counter.h"
#include "terrain/collision.h"
#include "terrain/terrain.h"
#include "terrain/water.h"
#include "tests/aisystem/brain/steered_unit.h"
#include "tests/support/box_mesh.h"

namespace tactics_manoeuvre_test {

namespace {

constexpr double PI = 3.14159265358979;

struct Manoeuvre : Steered_Fixture {
    void SetUp() override
    {
        Steered_Fixture::SetUp();
        saved = Terrain;
        Terrain = &ground;
        ground.DefaultMap(false);
        unit = Steered(2, TACTIC_COMBAT);
        unit->Arm(WEAPON_KIND_RANGED, 10, 2, 50);
        target = Steered(4, TACTIC_COMBAT);
        target->Place(0, 0, -200);
        CBrainContext *c = unit->GetBrain();
        c->weapons_target = target;
        c->target_distance = 200;
        c->target_point = Vector_3D_Class(3, 0, -190);
    }
    void TearDown() override
    {
        Terrain = saved;
        Steered_Fixture::TearDown();
    }
    // The flank point a fresh flanker of that name walks to first.
    Vector_3D_Class Flank_Point(const char *name)
    {
        Base_Tactical_Class *t = Start(Make_Combat_Flank, unit, name);
        Since_Mark(unit);
        EXPECT_TRUE(Step(t));
        std::vector<Given_Order> move = Since_Mark(unit);
        EXPECT_EQ(move.size(), 1u);
        if (move.empty())
            return Vector_3D_Class(0, 0, 0);
        EXPECT_EQ(move[0].type, ORDER_MOVETO);
        EXPECT_EQ(move[0].flags, 0x0109u);
        EXPECT_DOUBLE_EQ(move[0].time, 3.0);
        return move[0].point;
    }
    // One step with the target in sight and range: the orders it gave.
    std::vector<Given_Order> Step_In_Sight(Base_Tactical_Class *t)
    {
        unit->GetBrain()->target_bits = CONTACT_VISIBLE;
        unit->GetBrain()->target_in_weapon_range = 1;
        Since_Mark(unit);
        EXPECT_TRUE(Step(t));
        return Since_Mark(unit);
    }
    double Ground(const Vector_3D_Class &p) const
    {
        return ground.Get8meterValue(static_cast<float>(p.x), static_cast<float>(p.z));
    }
    CTerrain ground;
    CTerrain *saved = nullptr;
    Steered_Unit *unit = nullptr, *target = nullptr;
};

TEST_F(Manoeuvre, FrontalLiesBeyondTheTargetAtMostAndAtLeastTheDistanceLimits)
{
    // The unit faces its target (along -z) 200 away: the point is 128 beyond.
    Vector_3D_Class far = Flank_Point("Frontal");
    EXPECT_NEAR(far.x, 0, 1e-5);
    EXPECT_NEAR(far.z, -328, 1e-6);
    EXPECT_DOUBLE_EQ(far.y, Ground(far)) << "at terrain height";
    EXPECT_EQ(state.step, 2);

    target->Place(0, 0, -10);
    unit->GetBrain()->target_distance = 10;
    Vector_3D_Class near = Flank_Point("Frontal");
    EXPECT_NEAR(near.z, -42, 1e-6) << "at least 32 from the target";
}

TEST_F(Manoeuvre, TheGearFlanksAreMirroredAboutTheTargetsBackAxis)
{
    // Turned by -71.858 and 71.858 radians: 22.82 degrees either side of
    // the "Frontal" direction, 157.18 from the frame's back axis.
    Vector_3D_Class right = Flank_Point("GearFlankRight");
    Vector_3D_Class left = Flank_Point("GearFlankLeft");
    EXPECT_NEAR(right.x, -left.x, 1e-9);
    EXPECT_NEAR(right.z, left.z, 1e-9);
    const double degrees = std::atan2(right.x, -(right.z + 200)) * 180 / PI;
    EXPECT_NEAR(degrees, 22.82, 0.01);
    EXPECT_NEAR(std::hypot(right.x, right.z + 200), 128, 1e-6);

    struct row {
        const char *name;
        double degrees;
    };
    for (row r : {row{"FlankRight1", -58.31}, row{"FlankLeft1", 58.31}, row{"FlankRight2", -116.62},
                  row{"FlankLeft2", 116.62}}) {
        Vector_3D_Class p = Flank_Point(r.name);
        EXPECT_NEAR(std::atan2(p.x, -(p.z + 200)) * 180 / PI, r.degrees, 0.01) << r.name;
    }
}

TEST_F(Manoeuvre, TheFlankFrameStaysWhileTheTargetDriftsLessThan32)
{
    Base_Tactical_Class *t = Start(Make_Combat_Flank, unit, "Frontal");
    EXPECT_FALSE(state.flag1) << "a frame was taken at the start";
    target->Place(20, 0, -220);
    Since_Mark(unit);
    ASSERT_TRUE(Step(t));
    Vector_3D_Class kept = Since_Mark(unit).at(0).point;
    EXPECT_NEAR(kept.x, 0, 1e-5);
    EXPECT_NEAR(kept.z, -328, 1e-6);
    EXPECT_FALSE(state.flag2);

    target->Place(32, 0, -200);
    state.step = 0;
    ASSERT_TRUE(Step(t));
    Vector_3D_Class moved = Since_Mark(unit).at(0).point;
    EXPECT_NEAR(moved.x, 32, 1e-5);
    EXPECT_NEAR(moved.z, -328, 1e-6);
    EXPECT_TRUE(state.flag2) << "the frame re-centred";
    EXPECT_DOUBLE_EQ(state.frame.p[0], 32);
}

TEST_F(Manoeuvre, TheFlankWalksItsStepsAndEndsOnACommandedOrder)
{
    Base_Tactical_Class *t = Start(Make_Combat_Flank, unit, "FlankLeft1");
    ASSERT_TRUE(Step(t));
    unit->Run_Orders(1.0);
    ASSERT_TRUE(Step(t));
    EXPECT_EQ(state.step, 1);
    // In sight and range: a random hop of about 32 on the quick path.
    std::vector<Given_Order> hop = Step_In_Sight(t);
    ASSERT_EQ(hop.size(), 1u);
    EXPECT_EQ(hop[0].flags, 0x0189u);
    EXPECT_EQ(state.step, 4);
    unit->Run_Orders(1.0);
    ASSERT_TRUE(Step(t));
    EXPECT_EQ(state.step, 0);

    unit->GetBrain()->flags |= BRAIN_FLAG_COMMANDED;
    EXPECT_FALSE(Step(t));
}

TEST_F(Manoeuvre, ALostTargetSendsTheFlankerToTheLastKnownPlaceAndASightingToFire)
{
    Base_Tactical_Class *t = Start(Make_Combat_Flank, unit, "Frontal");
    state.step = 1;
    Since_Mark(unit);
    ASSERT_TRUE(Step(t));
    std::vector<Given_Order> back = Since_Mark(unit);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].point.x, 3);
    EXPECT_EQ(back[0].point.z, -190);
    EXPECT_EQ(state.step, 3);
    unit->GetBrain()->target_bits = CONTACT_VISIBLE;
    unit->GetBrain()->target_in_weapon_range = 1;
    ASSERT_TRUE(Step(t));
    std::vector<Given_Order> fire = Since_Mark(unit);
    ASSERT_EQ(fire.size(), 2u);
    EXPECT_EQ(fire[0].type, ORDER_TURNTO);
    EXPECT_EQ(fire[0].flags, 0x0009u);
    EXPECT_EQ(fire[1].type, ORDER_FIREWPN_V);
    EXPECT_EQ(fire[1].flags, 0x000Au);
    EXPECT_DOUBLE_EQ(fire[1].time, 5.0);
}

TEST_F(Manoeuvre, ADeadFlankerAbortsAtOnce)
{
    unit->GetBrain()->flags |= BRAIN_FLAG_TACTIC_RUNNING;
    unit->Ref_Class::InstantDeath();
    Start(Make_Combat_Flank, unit, "Frontal");
    EXPECT_FALSE(unit->GetBrain()->flags & BRAIN_FLAG_TACTIC_RUNNING);
}

TEST_F(Manoeuvre, AWeaponlessCircleEndsAtItsFirstReArmJustOver3Seconds)
{
    Steered_Unit *bare = Steered(2, TACTIC_COMBAT);
    Base_Tactical_Class *t = Start(Make_Combat_Circle, bare);
    EXPECT_FLOAT_EQ(state.value1, 3.0f);
    double elapsed = 0;
    while (Step(t, 0.1)) {
        elapsed += 0.1;
        ASSERT_LT(elapsed, 5.0);
    }
    elapsed += 0.1;
    EXPECT_GT(elapsed, 3.0);
    EXPECT_LE(elapsed, 3.25);

    // Armed, it re-arms every 2 s and goes on.
    t = Start(Make_Combat_Circle, unit);
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(Step(t, 0.1)) << i;
}

TEST_F(Manoeuvre, TheCircleHopsAwayFromACloseTarget)
{
    Base_Tactical_Class *t = Start(Make_Combat_Circle, unit);
    target->Place(0, 0, -20);
    unit->GetBrain()->target_distance = 20;
    std::vector<Given_Order> hop = Step_In_Sight(t);
    ASSERT_EQ(hop.size(), 1u);
    EXPECT_EQ(hop[0].flags, 0x0109u);
    // The library's turned vector leans back at the widest angles: a
    // quarter of the hop at most, never the hop towards the target.
    EXPECT_GT(hop[0].point.z, -8.0 - 1e-9) << "away from the target";
    EXPECT_LT(std::fabs(hop[0].point.x), 32 * std::sin(1.0471974) + 1e-6) << "within a sixth of a turn";
    EXPECT_DOUBLE_EQ(state.point1.z, hop[0].point.z) << "the hop's end is the new centre";
    EXPECT_EQ(state.step, 2);
}

// A box on the ground for the cover runs.
struct Cover : Manoeuvre {
    void SetUp() override
    {
        Manoeuvre::SetUp();
        Water_Initialize();
        SetWaterLevel(-100);
        ResetCollisionTable();
        wall = new Hierarchy_Object_Class(nullptr, "wall");
        FACE_MATERIAL *material = model_fixture::Make_Material("grey", 0.5f, 0.5f, 0.5f);
        SINGLE_MESH_GEOMETRY *mesh = model_fixture::Make_Box("wall", 4, material);
        wall->Attach_Geometry(mesh, 1);
        mesh->Release();
        material->Release();
        wall->Set_Transform(Matrix_3D_Class(0, 0, 0, Vector_3D_Class(100, 14, 100)));
        wall->Add_Ref();
        ground.AddToCollisionList(wall, false, true, false);
        unit->Set_bSphere(0, 0, 0, 1);
        unit->Place(90, 10, 100);
        target->Place(60, 10, 100);
    }
    void TearDown() override
    {
        wall->Release();   // the terrain releases its own with its elements
        Manoeuvre::TearDown();
    }
    Hierarchy_Object_Class *wall = nullptr;
};

TEST_F(Cover, TheCoverRunStaysPutWithin4OfItsCover)
{
    Vector_3D_Class threat = target->Transform.Position(), cover;
    ASSERT_TRUE(Base_Tactical_Class::FindCover(unit, threat, cover));
    EXPECT_GT(cover.x, 100) << "behind the wall from the threat";
    Base_Tactical_Class *t = Make_Combat_Cover("InfantryCover");
    made.push_back(t);
    EXPECT_TRUE(t->IsLegal(unit)) << "there is cover near the unit";
    struct row {
        double dx;
        bool moves;
    };
    for (row r : {row{3.9, false}, row{4.5, true}}) {
        unit->Place(cover.x - r.dx, 10, cover.z);
        Start(Make_Combat_Cover, unit);
        Since_Mark(unit);
        ASSERT_TRUE(Step(made.back()));
        std::vector<Given_Order> run = Since_Mark(unit);
        ASSERT_EQ(run.size(), r.moves ? 1u : 0u) << r.dx;
        if (r.moves) {
            EXPECT_EQ(run[0].flags, 0x0109u);
            EXPECT_NEAR(run[0].point.x, cover.x, 1e-9);
        }
        EXPECT_EQ(state.step, 1);
    }
}

TEST_F(Manoeuvre, TheDuckerNeverShootsWhileTheTargetStaysWithin16)
{
    target->Place(0, 0, -12);
    Base_Tactical_Class *t = Start(Make_Combat_ShootAndDuck, unit);
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(Step(t));
        unit->Run_Orders(0.1);
    }
    for (const Given_Order &o : unit->given)
        EXPECT_NE(o.type, ORDER_FIREWPN_V);

    // Far off, a second round shoots after its duck.
    target->Place(0, 0, -40);
    Since_Mark(unit);
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(Step(t));
        unit->Run_Orders(0.1);
    }
    bool shot = false;
    for (const Given_Order &o : Since_Mark(unit))
        shot = shot || o.type == ORDER_FIREWPN_V;
    EXPECT_TRUE(shot);
}

TEST_F(Manoeuvre, ASquadMembersFrameFacesItsSquad)
{
    // The squad stands to the target's right (+x): "Frontal" lies 128 on
    // the far side of the target from it.
    // A bare squad (its leader already gone: no formation set up); only
    // its frame counts here.
    Steered_Unit *leader = Steered(2, TACTIC_COMBAT);
    leader->Ref_Class::InstantDeath();
    Squad_Class *squad = new Squad_Class(leader);
    squad->squad_frame.p[0] = 200;
    squad->squad_frame.p[2] = -200;
    unit->GetBrain()->flags |= BRAIN_FLAG_SQUADMATE;
    unit->GetBrain()->squad = squad;
    Vector_3D_Class p = Flank_Point("Frontal");
    EXPECT_NEAR(p.x, -128, 0.5);
    EXPECT_NEAR(p.z, -200, 0.5);
    EXPECT_NEAR(state.frame.m[2][0], 1, 1e-3) << "the frame's back axis points at the squad";
    unit->GetBrain()->squad = nullptr;
    squad->Release();
}

TEST_F(Manoeuvre, TheTerrainRegistryMakesTheManoeuvringRows)
{
    tactics->Initialize_Terrain_Tactics();
    for (const char *name : {"GearCombat3", "GearFlankRight", "GearFlankLeft", "HoverFlankRight", "HoverFlankLeft",
                             "HoverCircle", "InfantryCover", "FrameCombat3", "FrameFlankRight", "FrameFlankLeft",
                             "Frontal", "FlankRight1", "FlankRight2", "FlankLeft1", "FlankLeft2"})
        EXPECT_NE(tactics->FindUnitTacticByName(name), nullptr) << name;
}

} // namespace

} // namespace tactics_manoeuvre_test
