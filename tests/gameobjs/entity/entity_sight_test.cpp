// Line of sight and the weapon's line of fire over hand-built ground: a flat
// 8-metre height map at 10 metres with a ridge raised across it, and box
// obstacles registered with the terrain.
#include "gameobjs/entity/entity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "aisystem/brain/brain.h"
#include "gameobjs/weapons/weapon.h"
#include "terrain/collision.h"
#include "terrain/terrain.h"
#include "tests/support/box_mesh.h"

namespace entity_sight_test {

namespace {

constexpr double EYE_HEIGHT = 12.0;

void Give_Box(Hierarchy_Object_Class *part, float half)
{
    FACE_MATERIAL *material = model_fixture::Make_Material("grey", 0.5f, 0.5f, 0.5f);
    SINGLE_MESH_GEOMETRY *mesh = model_fixture::Make_Box("box", half, material);
    part->Attach_Geometry(mesh, 1);
    mesh->Release();
    material->Release();
}

struct Unit : Entity_Class {
    Unit() : Entity_Class(static_cast<char *>(nullptr), false) {}
    void Place(double x, double y, double z)
    {
        Transform = Matrix_3D_Class(0, 0, 0, Vector_3D_Class(x, y, z));
        ResetWorldSphere();
    }
    // A hand weapon with its muzzle at the unit, firing along -z.
    CWeapon *Give_Hand_Weapon(double range)
    {
        weaponRack = new CWeapon *[WEAPON_RACK_SLOTS]();
        char name[] = "gun";
        CWeapon *w = new CWeapon(name, this, nullptr, false);
        w->maxRange = static_cast<float>(range);
        w->Transform = Transform;
        weaponRack[0] = w;
        weaponAmount = hardPointAmount = 1;
        activeWeapon = 1;
        return w;
    }
    // A second weapon in the back pack, behind the hand weapon.
    void Rack_Spare(CWeapon *w)
    {
        weaponRack[1] = w;
        weaponAmount = 2;
        backPackAmount = 1;
    }
};

class Entity_Sight : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = Terrain;
        terrain.DefaultMap(false);
        Terrain = &terrain;
        Flatten(10.0);
        eye = Make(100, EYE_HEIGHT, 100);
    }
    void TearDown() override
    {
        for (Unit *u : units) {
            u->ClearReferences();
            u->Release();
        }
        Terrain = saved;
    }
    void Flatten(double height)
    {
        for (int16_t &cell : terrain.map8)
            cell = static_cast<int16_t>(height * 100);
    }
    // Raises the cells of the 8-metre map from z0 to z1 to `height`.
    void Ridge(double z0, double z1, double height)
    {
        unsigned int i, j0, j1;
        CTerrain::Get8meterIndices(0, static_cast<float>(z0), &i, &j0);
        CTerrain::Get8meterIndices(0, static_cast<float>(z1), &i, &j1);
        for (int x = 0; x < MAP8_SIDE; ++x)
            for (unsigned int j = j0; j <= j1; ++j)
                terrain.map8[x * MAP8_SIDE + j] = static_cast<int16_t>(height * 100);
    }
    Unit *Make(double x, double y, double z, bool registered = false, float half = 1.0f, float radius = 1.5f)
    {
        Unit *u = new Unit;
        Give_Box(u, half);
        u->Set_bSphere(0, 0, 0, radius);
        u->Place(x, y, z);
        units.push_back(u);
        if (registered) {
            u->Add_Ref();
            terrain.AddToCollisionList(u, false, true, false);
        }
        return u;
    }

    CTerrain terrain;
    CTerrain *saved = nullptr;
    std::vector<Unit *> units;
    Unit *eye = nullptr;
};

}   // namespace

TEST_F(Entity_Sight, ARidgeHidesAPointAndAUnitBehindIt)
{
    Unit *other = Make(100, EYE_HEIGHT, 200);
    Vector_3D_Class point(100, EYE_HEIGHT, 200);
    EXPECT_TRUE(eye->Line_Of_Sight(&point, &terrain));
    EXPECT_TRUE(eye->Line_Of_Sight(other, &terrain));

    // The sight passes a ridge lower than a metre above the line.
    Ridge(148, 156, EYE_HEIGHT + 0.9);
    EXPECT_TRUE(eye->Line_Of_Sight(&point, &terrain));
    EXPECT_TRUE(eye->Line_Of_Sight(other, &terrain));
    Ridge(148, 156, EYE_HEIGHT + 1.5);
    EXPECT_FALSE(eye->Line_Of_Sight(&point, &terrain));
    EXPECT_FALSE(eye->Line_Of_Sight(other, &terrain));
    EXPECT_FALSE(other->Line_Of_Sight(eye, &terrain));
}

TEST_F(Entity_Sight, DistanceLimitsAndTheEdgeOfTheMap)
{
    struct Case {
        const char *what;
        Vector_3D_Class point;
        bool visible;
    } cases[] = {
        {"300 metres", Vector_3D_Class(100, EYE_HEIGHT, 400), true},
        {"300.1 metres", Vector_3D_Class(100, EYE_HEIGHT, 400.1), false},
        {"off the map", Vector_3D_Class(-100, EYE_HEIGHT, 100), false},
    };
    for (const Case &c : cases) {
        Vector_3D_Class p = c.point;
        EXPECT_EQ(eye->Line_Of_Sight(&p, &terrain), c.visible) << c.what;
    }
    // Within 2 metres (another unit within 4) nothing is tested.
    Flatten(50.0);
    Vector_3D_Class close(100, EYE_HEIGHT, 102);
    EXPECT_TRUE(eye->Line_Of_Sight(&close, &terrain));
    Unit *near = Make(100, EYE_HEIGHT, 104);
    EXPECT_TRUE(eye->Line_Of_Sight(near, &terrain));
    Vector_3D_Class beyond(100, EYE_HEIGHT, 102.5);
    EXPECT_FALSE(eye->Line_Of_Sight(&beyond, &terrain));
}

TEST_F(Entity_Sight, OnASpaceTerrainEverythingIsInSight)
{
    CTerrain space;
    space.DefaultMap(true);
    Vector_3D_Class p(100, EYE_HEIGHT, 350);
    EXPECT_TRUE(eye->Line_Of_Sight(&p, &space));
}

TEST_F(Entity_Sight, AnObstacleInTheWayBlocksAndOneFartherThanTheSightDoesNot)
{
    eye->Add_Ref();
    terrain.AddToCollisionList(eye, false, true, false);   // its own element never blocks
    Unit *other = Make(100, EYE_HEIGHT, 135);
    EXPECT_TRUE(eye->Line_Of_Sight(other, &terrain));

    // A wide object beside the line whose centre stands farther from every
    // sample than the whole sight (35 metres) does not block a unit...
    Make(140, EYE_HEIGHT, 130, true, 20.0f, 60.0f);
    EXPECT_TRUE(eye->Line_Of_Sight(other, &terrain));
    // ...but any object blocks the sight of a point.
    Vector_3D_Class point(100, EYE_HEIGHT, 135);
    EXPECT_FALSE(eye->Line_Of_Sight(&point, &terrain));

    // One between the two blocks.
    Make(100, EYE_HEIGHT, 130, true);
    EXPECT_FALSE(eye->Line_Of_Sight(other, &terrain));
}

TEST_F(Entity_Sight, TheOtherUnitsOwnElementAnswersAtOnce)
{
    Unit *other = Make(100, EYE_HEIGHT, 160, true);
    EXPECT_TRUE(eye->Line_Of_Sight(other, &terrain));
}

TEST_F(Entity_Sight, TheWeaponSightsAlongItsBarrelOverTheGround)
{
    EXPECT_TRUE(eye->Weapons_Sight()) << "no weapons";
    CWeapon *w = eye->Give_Hand_Weapon(100);
    struct Case {
        const char *what;
        Vector_3D_Class target;
        bool clear;
    } cases[] = {
        {"ahead", Vector_3D_Class(100, EYE_HEIGHT, 60), true},
        {"beyond the range", Vector_3D_Class(100, EYE_HEIGHT, -1), false},
        {"behind the barrel", Vector_3D_Class(100, EYE_HEIGHT, 130), false},
        {"behind but within a metre", Vector_3D_Class(100, EYE_HEIGHT, 100.9), true},
    };
    for (const Case &c : cases) {
        w->targetPoint = c.target;
        EXPECT_EQ(eye->Weapons_Sight(), c.clear) << c.what;
    }
    // A ridge two cells wide across the line of fire.
    w->targetPoint = Vector_3D_Class(100, EYE_HEIGHT, 30);
    Ridge(60, 68, EYE_HEIGHT + 1.0);
    EXPECT_TRUE(eye->Weapons_Sight()) << "two metres of clearance";
    Ridge(60, 68, EYE_HEIGHT + 3.0);
    EXPECT_FALSE(eye->Weapons_Sight());
}

TEST_F(Entity_Sight, TheWeaponSightMeetsObjectsAsItEntersTheirCluster)
{
    CWeapon *w = eye->Give_Hand_Weapon(100);
    Unit *target = Make(100, EYE_HEIGHT, 70, true);
    w->SetActiveTarget(target);
    // The target's element, met in the first cluster, clears the sight.
    EXPECT_TRUE(eye->Weapons_Sight());
    w->SetActiveTarget(nullptr);
    w->targetPoint = Vector_3D_Class(100, EYE_HEIGHT, 70);
    // Something else around the first sample blocks it, with or without
    // the precise test of the line.
    Unit *wall = Make(100, EYE_HEIGHT, 98.5, true);
    EXPECT_FALSE(eye->Weapons_Sight());
    eye->GetBrain()->precise_fire = 1;
    EXPECT_FALSE(eye->Weapons_Sight());
    // The unit the brain aims at clears it.
    eye->GetBrain()->weapons_target = wall;
    EXPECT_TRUE(eye->Weapons_Sight());
}

// A weapon taken into the hand is drawn in the detail its carrier is drawn
// in, not in the one it had in the rack.
TEST(Entity_Detail, AWeaponTakenIntoTheHandTakesItsCarriersLevelOfDetail)
{
    FACE_MATERIAL *material = model_fixture::Make_Material("grey", 0.5f, 0.5f, 0.5f);
    SINGLE_MESH_GEOMETRY *mesh = model_fixture::Make_Box("box", 1.0f, material);
    auto levels = [mesh](Object_Class *o, int current) {
        for (unsigned char level = 1; level <= 3; ++level)
            o->Attach_Geometry(mesh, level);
        o->SetLODPointer(static_cast<unsigned char>(current));
    };
    auto drawn = [](const Object_Class *o) { return static_cast<int>((o->Game_Flags & OBJ_LEVEL_MASK) >> OBJ_LEVEL_SHIFT); };
    Unit *carrier = new Unit;
    CWeapon *hand = carrier->Give_Hand_Weapon(100.0);
    char name[] = "spare";
    CWeapon *spare = new CWeapon(name, carrier, nullptr, false);
    carrier->Rack_Spare(spare);
    levels(carrier, 2);
    levels(hand, 2);
    levels(spare, 1);
    carrier->ChangeWeapon(false, 0);
    ASSERT_EQ(carrier->GetWeapon(0), spare);
    EXPECT_EQ(drawn(spare), 2) << "drawn as its carrier is";
    carrier->ClearReferences();
    carrier->Release();
    mesh->Release();
    material->Release();
}

}  // namespace entity_sight_test
