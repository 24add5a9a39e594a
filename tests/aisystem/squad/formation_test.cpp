// Formation slots, the formation library and the squad manager's forming.
#include <gtest/gtest.h>

#include "aisystem/brain/brain.h"
#include "aisystem/squad/formation.h"
#include "aisystem/squad/squad.h"
#include "terrain/terrain.h"
#include "tests/aisystem/brain/stub_unit.h"

namespace {

// Takes the frame and the info by value because Get_Unit_Position wants pointers to them, which
// lets the tests pass temporaries.
Vector_3D_Class Slot(Formation_Manager_Class &fm, int slot, Matrix_3D_Class frame, FIRETEAM_INFO info)
{
    return Vector_3D_Class(fm.Get_Unit_Position(slot, &frame, &info));
}

// The separation is the length of one step between slots, so 1 makes a result read directly in
// table units.
FIRETEAM_INFO Info(uint16_t type, uint16_t variant, float separation, Vector_3D_Class offset = {0, 0, 0})
{
    FIRETEAM_INFO f;
    f.type = type;
    f.variant = variant;
    f.separation = separation;
    f.offset = offset;
    return f;
}

}   // namespace

TEST(FormationManager, LineForwardPutsTheFourthSlotFourStepsAhead)
{
    Formation_Manager_Class &fm = *new Formation_Manager_Class;
    Matrix_3D_Class frame;
    frame.p[0] = 10;
    frame.p[2] = -5;
    // Slots count from 0, so slot 3 is the fourth: 4 * 16 = 64 is added to the frame's z of -5,
    // giving 59, and x stays at 10.
    const Vector_3D_Class at = Slot(fm, 3, frame, Info(0, 2, 16));
    EXPECT_DOUBLE_EQ(at.x, 10);
    EXPECT_DOUBLE_EQ(at.z, -5 + 64);
    fm.Release();
}

TEST(FormationManager, SlotTypeOrVariantOutOfRangeGiveTheFramePosition)
{
    Formation_Manager_Class &fm = *new Formation_Manager_Class;
    Matrix_3D_Class frame;
    frame.p[0] = 3;
    frame.p[1] = 4;
    frame.p[2] = 5;
    // Each case breaks one limit and keeps the others valid: slot 4 where 0 to 3 exist, type 4
    // where 0 to 3 exist, and variant 8 of type 0, which has 8 variants numbered from 0.
    const FIRETEAM_INFO cases[] = {Info(0, 2, 16), Info(4, 0, 16), Info(0, 8, 16)};
    const int slots[] = {4, 0, 0};
    for (int i = 0; i < 3; ++i) {
        const Vector_3D_Class at = Slot(fm, slots[i], frame, cases[i]);
        EXPECT_EQ(at.x, 3) << i;
        EXPECT_EQ(at.y, 4) << i;
        EXPECT_EQ(at.z, 5) << i;
    }
    fm.Release();
}

TEST(FormationManager, AnOffsetShiftsALineAcrossTheFrame)
{
    Formation_Manager_Class &fm = *new Formation_Manager_Class;
    Matrix_3D_Class frame;
    // Neighbouring slots lie one separation apart, falling from 2 to -1, so with this offset slot
    // 2 stands on the frame's own position.
    const double expected_b[] = {2, 1, 0, -1};
    for (int slot = 0; slot < 4; ++slot) {
        const Vector_3D_Class at = Slot(fm, slot, frame, Info(0, 4, 1, Vector_3D_Class(0, 0, -3)));
        EXPECT_DOUBLE_EQ(at.x, expected_b[slot]) << slot;   // row 0 is the side axis
        EXPECT_DOUBLE_EQ(at.z, 0) << slot;
    }
    fm.Release();
}

TEST(FormationManager, TablesHoldTheHandValues)
{
    Formation_Manager_Class &fm = *new Formation_Manager_Class;
    EXPECT_EQ(fm.types[0].variants, 8u);
    EXPECT_EQ(fm.types[1].variants, 2u);
    EXPECT_EQ(fm.types[2].variants, 3u);
    EXPECT_EQ(fm.types[3].variants, 2u);
    // Both exact values come from 1/√2 rounded to single precision, 0.7071067690849304: three
    // times it here, and minus the sum of 1 and it on the next line. The root in full double
    // precision would differ from the eighth decimal on and fail.
    EXPECT_DOUBLE_EQ(fm.types[0].slots[1][2].a, 2.1213203072547913);
    EXPECT_DOUBLE_EQ(fm.types[1].slots[0][3].b, -1.7071067690849304);
    EXPECT_NEAR(fm.types[2].slots[0][0].a, -1.3066, 1e-4);
    // Variants 1 and 2 of this type mirror each other in b, hence the same size with opposite
    // signs.
    EXPECT_NEAR(fm.types[2].slots[1][3].b, -2.3678, 1e-4);
    EXPECT_NEAR(fm.types[2].slots[2][3].b, 2.3678, 1e-4);
    EXPECT_NEAR(fm.types[3].slots[1][2].a, -1, 1e-12);
    fm.Release();
}

TEST(FormationManager, OnSpaceTerrainTheSlotsRunAlongTheUpRow)
{
    Formation_Manager_Class &fm = *new Formation_Manager_Class;
    CTerrain space;
    space.spaceTerrain = 1;
    CTerrain *before = Terrain;
    // The global points at a local object, so it is put back right after the call, before any
    // check is made.
    Terrain = &space;
    Matrix_3D_Class frame;
    const Vector_3D_Class at = Slot(fm, 3, frame, Info(0, 2, 16));
    Terrain = before;
    // The same slot and separation give 64 along z on ordinary terrain; here the whole distance
    // moves to y.
    EXPECT_DOUBLE_EQ(at.y, 64);
    EXPECT_DOUBLE_EQ(at.z, 0);
    fm.Release();
}

TEST(FormationManager, BaseFrameKeepsPositionAndHeadingStoodUpright)
{
    Formation_Manager_Class &fm = *new Formation_Manager_Class;
    Matrix_3D_Class tilted(0.5, 0.3, 0.2, Vector_3D_Class(1, 2, 3));
    FIRETEAM_INFO info;
    const Matrix_3D_Class base = fm.Compute_Base_Position(&tilted, &info);
    // The position is carried over unchanged and compared exactly, while the levelled axis is
    // computed and gets a tolerance.
    EXPECT_EQ(base.Position().x, 1);
    EXPECT_EQ(base.Position().z, 3);
    EXPECT_NEAR(base.Row(0).y, 0, 1e-9);   // the side axis stays level
    fm.Release();
}

// Gives each test a manager over a freshly filled library. The library and the formation manager
// are globals shared by all squad managers, so the library is emptied before the manager is made
// and again at the end, and the manager is released before the units its squads refer to.
struct Squad_Library : testing::Test {
    void SetUp() override
    {
        Clear_Formation_Library();
        manager = new Squad_Manager_Class;
    }
    void TearDown() override
    {
        manager->Release();
        EXPECT_EQ(Global_Formation_Manager, nullptr);   // released with the last manager
        for (Stub_Unit *u : units)
            u->Release();
        Clear_Formation_Library();
    }
    // The fixture keeps the unit and releases it in TearDown, so a test must not release it
    // itself.
    Stub_Unit *Unit()
    {
        units.push_back(new Stub_Unit(1));
        return units.back();
    }
    Squad_Manager_Class *manager = nullptr;
    std::vector<Stub_Unit *> units;
};

TEST_F(Squad_Library, HoldsTheNamedSquadFormationsAndTheTeamOnes)
{
    ASSERT_NE(Squad_Formation_Library[4], nullptr);
    EXPECT_STREQ(Squad_Formation_Library[4]->name, "Vee");
    EXPECT_STREQ(Squad_Formation_Library[14]->name, "Space 1");
    EXPECT_EQ(Squad_Formation_Library[10], nullptr);
    ASSERT_NE(Team_Formation_Library[0], nullptr);
    // This is the line checked in AnOffsetShiftsALineAcrossTheFrame: variant 4 with an offset of
    // -3.
    EXPECT_EQ(Team_Formation_Library[0]->variant, 4u);
    EXPECT_EQ(Team_Formation_Library[0]->offset.z, -3);
    EXPECT_EQ(Team_Formation_Library[1], nullptr);
    // The second argument fills the high half and only the low 16 bits of the first are kept:
    // 65536 + 5 is cut to 5, and the result is 458757.
    EXPECT_EQ(Squad_Manager_Class::BuildRomElement(65536 + 5, 7), 7u * 65536 + 5);
}

TEST_F(Squad_Library, ASecondManagerKeepsTheEntriesAndTheOneFormationManager)
{
    // The pointers are compared as well as the name, so entries rebuilt with equal contents would
    // still fail.
    Formation_Manager_Class *first = Global_Formation_Manager;
    SQUAD_LIBRARY_ELEMENT *vee = Squad_Formation_Library[4];
    Squad_Manager_Class *second = new Squad_Manager_Class;
    EXPECT_EQ(Global_Formation_Manager, first);
    EXPECT_EQ(Squad_Formation_Library[4], vee);
    EXPECT_STREQ(Squad_Formation_Library[4]->name, "Vee");
    second->Release();
    // The first manager still uses it.
    EXPECT_EQ(Global_Formation_Manager, first);
}

TEST_F(Squad_Library, SetFormationByNameIsCaseSensitive)
{
    Squad_Class *squad = manager->Form_Squad(Unit());
    ASSERT_NE(squad, nullptr);
    // Vee is also the default, so Column is set first; otherwise the Vee values below could be
    // left over from forming the squad.
    manager->Set_Formation(squad, const_cast<char *>("Column"));
    EXPECT_EQ(squad->Bravo().formation.offset.x, -2.0);
    manager->Set_Formation(squad, const_cast<char *>("Vee"));
    EXPECT_EQ(squad->Alpha().formation.type, 0);
    EXPECT_EQ(squad->Alpha().formation.variant, 3);
    EXPECT_EQ(squad->Alpha().formation.offset.z, 0.5);
    EXPECT_EQ(squad->Bravo().formation.variant, 1);
    EXPECT_EQ(squad->Bravo().formation.offset.x, -0.3);
    EXPECT_EQ(squad->Bravo().formation.offset.z, -0.5);
    // A name that matches no entry leaves the squad's formation as it was, so Bravo still has the
    // Vee's variant 1.
    manager->Set_Formation(squad, const_cast<char *>("column"));
    EXPECT_EQ(squad->Bravo().formation.variant, 1);
}

TEST_F(Squad_Library, AUnitLeadsOneSquadAtATime)
{
    Stub_Unit *leader = Unit();
    Squad_Class *squad = manager->Form_Squad(leader);
    ASSERT_NE(squad, nullptr);
    EXPECT_EQ(squad->Status(), SQUAD_FORMED);
    EXPECT_TRUE(leader->GetBrain()->flags & BRAIN_FLAG_SQUAD_LEADER);
    EXPECT_EQ(manager->Form_Squad(leader), nullptr);
    Stub_Unit *follower = Unit();
    squad->Add_To_Squad(follower, nullptr);
    // A plain member is refused just as a leader is: a unit already in a squad can't form another.
    EXPECT_EQ(manager->Form_Squad(follower), nullptr);
    // Forming a squad leaves it at SQUAD_FORMED; it becomes active only when it is added to the
    // manager.
    manager->Add_Squad(squad);
    EXPECT_EQ(squad->Status(), SQUAD_ACTIVE);
}

TEST_F(Squad_Library, TheDefaultFormationIsTheVeeWithSeparation64)
{
    Squad_Class *squad = manager->Form_Squad(Unit());
    EXPECT_EQ(squad->Alpha().formation.variant, 3);
    EXPECT_EQ(squad->Alpha().formation.separation, 64.0f);
    // The second argument makes this unit the player, for whom Form_Squad builds a
    // User_Squad_Class with separation 16 in place of 64. Unit() can't make one, so it is added to
    // the list by hand for release.
    Stub_Unit *player = new Stub_Unit(1, true);
    units.push_back(player);
    Squad_Class *own = manager->Form_Squad(player);
    EXPECT_NE(dynamic_cast<User_Squad_Class *>(own), nullptr);
    EXPECT_EQ(own->Alpha().formation.separation, 16.0f);
    // The player isn't counted in his own squad, whereas an AI leader counts as its first member.
    EXPECT_EQ(own->GetNumTotal(), 0);
    EXPECT_EQ(squad->GetNumTotal(), 1);
}
