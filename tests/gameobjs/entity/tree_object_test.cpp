#include <gtest/gtest.h>

#include "gameobjs/weapons/damage.h"
#include "gameobjs/entity/tree_object.h"
#include "terrain/terrain.h"
#include "tests/support/box_mesh.h"
#include "util/processor.h"

namespace tree_object_test {

namespace {

class Tree_Test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { init_rsqrt_table(); }
    void SetUp() override
    {
        saved = Terrain;
        terrain.DefaultMap(false);
        Terrain = &terrain;
        material = model_fixture::Make_Material("bark", 0.4f, 0.3f, 0.2f);
        trunk = model_fixture::Make_Box("trunk", 0.5f, material);
    }
    void TearDown() override
    {
        trunk->Release();
        material->Release();
        Terrain = saved;
    }
    // A model with one part: the trunk, at 2 m to its side.
    Tree_Object_Class *Make_Model()
    {
        Tree_Object_Class *model = new Tree_Object_Class(nullptr, nullptr, nullptr);
        Hierarchy_Object_Class *part = new Hierarchy_Object_Class(model, "trunk");
        part->Attach_Geometry(trunk, 1);
        part->Set_bSphere();
        *part->Get_Transform() = Matrix_3D_Class(0, 0, 0, Vector_3D_Class(2, 0, 0));
        model->Set_Child(part);
        model->Set_bSphere(0, 0, 0, 3);
        model->SetLifePoints(5);
        model->Build_Variant_Tables();
        return model;
    }
    CTerrain terrain;
    CTerrain *saved = nullptr;
    FACE_MATERIAL *material;
    SINGLE_MESH_GEOMETRY *trunk;
};

}   // namespace

TEST_F(Tree_Test, HeadingsRoundToSevenVariants)
{
    struct {
        double heading;
        int variant;
    } cases[] = {{0, 0},
                 {0.8975978, 0},
                 {0.8975980, 1},
                 {3.0, 3},
                 {6.0, 6},
                 {6.2831852, 6},
                 // Outside 0 .. 2 pi: folded into it.
                 {6.2831853 + 0.1, 0},
                 {-0.1, 6}};
    for (const auto &c : cases)
        EXPECT_EQ(Tree_Object_Class::Variant_Of(c.heading), c.variant) << c.heading;
}

// Each variant's table turns the model's parts to the variant's heading;
// an instance stands where it is placed, in its variant's orientation.
TEST_F(Tree_Test, InstancesTakeTheirVariantsOrientation)
{
    Tree_Object_Class *model = Make_Model();
    ASSERT_EQ(model->GetPartCount(), 1);
    for (int k = 0; k < TREE_VARIANTS; ++k) {
        const PREMATRIX &entry = model->GetVariantTable(k)[0];
        const Vector_3D_Class forward = model->GetVariantDirection(k);
        EXPECT_NEAR(entry.Matrix.Row(2).Dot_Product(forward), 1.0, 1e-4) << k;
        // The trunk's offset of 2 m along the model's x turns with it.
        EXPECT_NEAR(entry.Matrix.Position().Dot_Product(entry.Matrix.Row(0)), 2.0, 1e-4) << k;
    }
    Vector_3D_Class at(100, 10, 200);
    Single_Tree_Class *tree = model->Load_Tree(nullptr, at, 4.0);
    EXPECT_EQ(tree->treeVariant, 4);
    EXPECT_EQ(tree->Get_Transform()->Position().x, 100.0);
    EXPECT_NEAR(tree->Get_Transform()->Row(2).Dot_Product(model->GetVariantDirection(4)), 1.0, 1e-4);
    model->Release();
}

// Instances stand in the terrain's collision lists as fixed obstacles, the
// newest first on the model's list; hits fell them, and a felled tree stays
// listed but is no longer alive.
TEST_F(Tree_Test, TreesCollideAndFall)
{
    Tree_Object_Class *model = Make_Model();
    Vector_3D_Class a(100, 10, 100), b(120, 10, 100);
    Single_Tree_Class *first = model->Load_Tree(nullptr, a, 0.5);
    Single_Tree_Class *second = model->Load_Tree(nullptr, b, 1.0);
    EXPECT_EQ(model->GetInstances(), second);
    EXPECT_EQ(second->nextTree, first);
    EXPECT_NE(terrain.FindInCollisionList(first), nullptr);
    EXPECT_NE(terrain.FindInCollisionList(second), nullptr);
    EXPECT_EQ(first->GetLifePoints(), 5);
    // The model's mesh has no faces of its own: the instance carries its
    // part's mesh for the collision tests.
    EXPECT_EQ(first->Get_Geometry(), trunk);

    first->TakeHit(Damage_From_Word(3u << DAMAGE_AMOUNT_SHIFT), 0, false, nullptr);
    EXPECT_TRUE(first->IsAlive());
    first->TakeHit(Damage_From_Word(3u << DAMAGE_AMOUNT_SHIFT), 0, false, nullptr);
    EXPECT_FALSE(first->IsAlive());
    EXPECT_TRUE(second->IsAlive());
    EXPECT_NE(terrain.FindInCollisionList(first), nullptr);
    model->Release();
}

TEST_F(Tree_Test, TheCacheBuildsEachModelOnce)
{
    Cache_Class<Tree_Object_Class, 128> cache;
    char name[] = "PINE";
    Tree_Object_Class *one = cache.Use_Item(name);
    Tree_Object_Class *two = cache.Use_Item(name);
    EXPECT_EQ(one, two);
    EXPECT_EQ(one->Get_Ref_Count(), 3);
    EXPECT_EQ(cache.Find_Item(name), one);
    EXPECT_STREQ(one->Name, "PINE");
    Tree_Object_Class *other = Make_Model();
    other->Set_Name("PINE");
    cache.Add_Item(other);   // the name is taken: nothing changes
    EXPECT_EQ(cache.Find_Item(name), one);
    EXPECT_EQ(other->Get_Ref_Count(), 1);
    other->Release();
    one->Release();
    two->Release();
}

}   // namespace tree_object_test
