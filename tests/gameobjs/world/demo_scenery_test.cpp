// The scenery of the demo world the build made: its house, fence and pines
// are built from their definitions and models, and the house, fired at,
// falls into its ruin and stays.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "gameobjs/entity/building.h"
#include "cockpit/instruments.h"
#include "gameobjs/weapons/damage.h"
#include "gameobjs/entity/fence.h"
#include "gameobjs/entity/tree_object.h"
#include "gameobjs/world/world.h"
#include "render/mesh.h"
#include "terrain/terrain.h"
#include "tests/gameobjs/world/data_world_fixture.h"
#include "tests/support/test_folders.h"

namespace demo_scenery_test {

namespace {

class Demo_Scenery : public Data_World_Test {
protected:
    void SetUp() override
    {
        Data_World_Test::SetUp();
        ASSERT_TRUE(Open("demo.wld"));
        ASSERT_TRUE(world->Load());
    }
    template <class Kind> Kind *Find()
    {
        for (Object_Class **o = Global_Entity_List->Begin(); o; o = Global_Entity_List->Next())
            if (Kind *k = dynamic_cast<Kind *>(*o))
                return k;
        return nullptr;
    }
};

}   // namespace

TEST_F(Demo_Scenery, TheHouseFiredAtBecomesARuin)
{
    Building_Class *house = Find<Building_Class>();
    ASSERT_NE(house, nullptr);
    EXPECT_EQ(house->GetSide(), 2);
    ASSERT_EQ(house->GetLODLevel(), 2) << "the house and its ruin";
    Hierarchy_Object_Class *walls = house->FindBodyPart("walls");
    ASSERT_NE(walls, nullptr);
    SINGLE_MESH_GEOMETRY *standing = walls->Get_Geometry();
    ASSERT_NE(standing, nullptr);

    // Rounds of 40 points each, as a cannon's hits would bring.
    const DAMAGE_TYPE round = Damage_From_Word((40u << DAMAGE_AMOUNT_SHIFT) | DAMAGE_SIDE_AGAINST_Z);
    int shots = 0;
    while (house->GetLifePoints() > 0 && shots < 100) {
        house->TakeHit(round, 0, false, nullptr);
        ++shots;
    }
    EXPECT_GT(shots, 1);
    EXPECT_LT(shots, 100);
    EXPECT_TRUE(house->IsAlive()) << "a ruin stays in the world";
    EXPECT_NE(walls->Get_Geometry(), standing);
    EXPECT_EQ(house->FindBodyPart("walls"), walls);
}

TEST_F(Demo_Scenery, TheFenceAndThePinesStand)
{
    ElectricFence *fence = Find<ElectricFence>();
    ASSERT_NE(fence, nullptr);
    EXPECT_FLOAT_EQ(fence->GetFenceHeight(), 4.0f);
    Vector_3D_Class along;
    EXPECT_FLOAT_EQ(fence->FenceVector(along), 12.0f);

    Tree_Object_Class *pine = PolyMesh_Cache->Find_Item("pine");
    ASSERT_NE(pine, nullptr);
    int trees = 0;
    for (Single_Tree_Class *t = pine->GetInstances(); t; t = t->nextTree, ++trees)
        EXPECT_NE(Terrain->FindInCollisionList(t), nullptr);
    EXPECT_EQ(trees, 4);
    EXPECT_EQ(pine->GetPartCount(), 2);
    EXPECT_NE(Global_Display_List->Find(pine), nullptr);
}

// The head-up display's words come from the data tree's target id texts:
// without them every label would read "T" and its number.
TEST_F(Demo_Scenery, TheHudSpeaksWordsNotNumbers)
{
    char ids[] = "targetid.txt";   // as the scene's loading reads it
    world->LoadIDText(ids);
    const struct {
        int index;
        const char *text;
    } words[] = {{0, "DETECTED"}, {15, "ARMOR"},   {18, "UNKNOWN"},
                 {22, "LOCKED"},  {49, "N"},       {52, "E"},
                 {53, "PENDING"}, {54, "COMPLETE"}, {55, "FAILED"},
                 {56, "MISSION ACCOMPLISHED"}, {57, "MISSION FAILED"}};
    for (const auto &word : words) {
        ASSERT_NE(UserHudStrings[word.index], nullptr) << word.index;
        EXPECT_STREQ(UserHudStrings[word.index], word.text) << word.index;
    }
    for (int i = 0; i <= 57; ++i) {
        if (i == 19)
            continue;   // no instrument asks for it
        const std::string placeholder = "T" + std::to_string(i);
        EXPECT_NE(UserHudStrings[i], placeholder) << "HUD text " << i << " is missing";
    }
}

}   // namespace demo_scenery_test

namespace demo_scenery_test {

namespace {

// The world as a mission opens it: the target id texts read first.
class Named_Demo : public Data_World_Test {
protected:
    void SetUp() override
    {
        Data_World_Test::SetUp();
        ASSERT_TRUE(Open("demo.wld"));
        char ids[] = "targetid.txt";
        world->LoadIDText(ids);
        ASSERT_TRUE(world->Load());
    }
};

}   // namespace

// The target panel names what it shows by the unit's target id: each gear
// by its chassis's catalogue name, each building by its own.
TEST_F(Named_Demo, EveryUnitCarriesItsName)
{
    std::map<std::string, int> names;
    for (Object_Class **o = Global_Entity_List->Begin(); o; o = Global_Entity_List->Next())
        if (Entity_Class *unit = dynamic_cast<Entity_Class *>(*o))
            ++names[unit->Get_Targeting_ID() ? unit->Get_Targeting_ID() : "(none)"];
    const std::map<std::string, int> expected = {{"WARDEN", 3}, {"HOUSE", 1}, {"FENCE", 1}};
    for (const auto &name : expected)
        EXPECT_EQ(names[name.first], name.second) << name.first;
    EXPECT_EQ(names.count("(none)"), 0u);
}

}   // namespace demo_scenery_test
