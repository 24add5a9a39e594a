// A tactic's cover against a threat among the terrain's collision elements:
// the tallest element around the unit, the corner of its footprint farthest
// from the threat, pushed out from the element's owner by the unit's
// diameter. The elements are box models standing on the ground, registered
// with the terrain as fixed obstacles.
#include <gtest/gtest.h>

#include <cmath>

#include "aisystem/brain/tactics.h"
#include "models/hierobj.h"
#include "terrain/terrain.h"
#include "tests/aisystem/brain/stub_unit.h"
#include "tests/support/box_mesh.h"

namespace find_cover_test {

namespace {

// The unit's bounding radius; the push is twice that.
constexpr float UNIT_RADIUS = 3;
constexpr double UNIT_Y = 5;

class Find_Cover : public testing::Test {
protected:
    void SetUp() override
    {
        saved = Terrain;
        terrain.DefaultMap(false);
        Terrain = &terrain;
        unit = new Stub_Unit(3);
        unit->Set_bSphere(0, 0, 0, UNIT_RADIUS);
    }
    void TearDown() override
    {
        Terrain = saved;
        unit->Release();
    }
    void Place_Unit(double x, double z) { unit->Transform = Matrix_3D_Class(0, 0, 0, Vector_3D_Class(x, UNIT_Y, z)); }
    // An obstacle 2 x `half` on every side, standing on the ground (y 0),
    // centred at (x, z).
    void Obstacle(double x, double z, float half)
    {
        Hierarchy_Object_Class *o = new Hierarchy_Object_Class("obstacle");
        FACE_MATERIAL *material = model_fixture::Make_Material("grey", 0.5f, 0.5f, 0.5f);
        SINGLE_MESH_GEOMETRY *mesh = model_fixture::Make_Box("box", half, material);
        o->Attach_Geometry(mesh, 1);
        mesh->Release();
        material->Release();
        o->Transform = Matrix_3D_Class(0, 0, 0, Vector_3D_Class(x, half, z));
        terrain.AddToCollisionList(o, false, false, false);   // the list takes our reference
    }
    bool Cover(Vector_3D_Class threat, Vector_3D_Class &cover)
    {
        return Base_Tactical_Class::FindCover(unit, threat, cover);
    }

    CTerrain terrain;
    CTerrain *saved = nullptr;
    Stub_Unit *unit = nullptr;
};

}   // namespace

TEST_F(Find_Cover, TheFarthestCornerOfATallElementPushedOutByTheUnitsDiameter)
{
    Obstacle(300, 300, 10);   // 20 tall, footprint 290..310 on both axes
    Place_Unit(300, 250);
    Vector_3D_Class cover(0, 0, 0);
    ASSERT_TRUE(Cover(Vector_3D_Class(250, UNIT_Y, 250), cover));
    // The corner (310, 310), 6 further out along the diagonal from the
    // owner's centre; at the unit's height.
    const double push = 6 / std::sqrt(2.0);
    EXPECT_NEAR(cover.x, 310 + push, 1e-6);
    EXPECT_NEAR(cover.z, 310 + push, 1e-6);
    EXPECT_DOUBLE_EQ(cover.y, UNIT_Y);
}

TEST_F(Find_Cover, OfTwoEqualElementsTheFirstOfTheScanWins)
{
    // Listed second but met first: the scan runs from the lowest x cell.
    Obstacle(364, 300, 10);
    Obstacle(300, 300, 10);
    Place_Unit(330, 300);
    Vector_3D_Class cover(0, 0, 0);
    ASSERT_TRUE(Cover(Vector_3D_Class(330, UNIT_Y, 200), cover));
    // The western element's corner (290, 310), pushed out to the north-west.
    const double push = 6 / std::sqrt(2.0);
    EXPECT_NEAR(cover.x, 290 - push, 1e-6);
    EXPECT_NEAR(cover.z, 310 + push, 1e-6);
}

TEST_F(Find_Cover, ATallerElementWinsAndTheThreatsDistanceLowersTheBar)
{
    Vector_3D_Class cover(0, 0, 0);
    Place_Unit(300, 250);
    EXPECT_FALSE(Cover(Vector_3D_Class(300, UNIT_Y, 250), cover)) << "no element around";
    Obstacle(300, 300, 1);   // 2 tall: lower than the unit's radius
    EXPECT_FALSE(Cover(Vector_3D_Class(300, UNIT_Y, 250), cover)) << "a threat on the unit leaves it no score";
    ASSERT_TRUE(Cover(Vector_3D_Class(300, UNIT_Y, 230), cover)) << "20 away, the low element scores";
    EXPECT_NEAR(cover.z, 301 + 6 / std::sqrt(2.0), 1e-6);
    Obstacle(260, 260, 8);   // taller, and met before in the scan anyway
    ASSERT_TRUE(Cover(Vector_3D_Class(300, UNIT_Y, 230), cover));
    EXPECT_LT(cover.x, 260);
    Obstacle(330, 330, 12);   // the tallest, met last
    ASSERT_TRUE(Cover(Vector_3D_Class(300, UNIT_Y, 230), cover));
    EXPECT_GT(cover.x, 330);
    EXPECT_GT(cover.z, 330);
}

}   // namespace find_cover_test
