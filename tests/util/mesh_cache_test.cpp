/*
 * Checks how the mesh cache turns a file name into a shared, reference-counted item. The fixture
 * writes its models into a temporary directory and makes that the working directory, so the cache
 * finds them by their bare names. An item comes back even when no model could be read, and the
 * tests then look for a null Mesh. The caller releases its own reference while the cache keeps
 * another.
 */
#include "util/mesh_cache.h"

#include <gtest/gtest.h>
#include <string>

#include "../support/log_capture.h"
#include "../support/temp_dir.h"
#include "model_fixture.h"
#include "util/binary_mesh.h"
#include "util/processor.h"

namespace mesh_cache_test {

namespace {

using namespace model_fixture;

// The comma expression fills the table during static initialisation, before a test can run.
const bool rsqrt_ready = (init_rsqrt_table(), true);

class MeshCacheTest : public ::testing::Test {
protected:
    MeshCacheTest()
    {
        dir.write("tank.x", MODEL_X_TEXT);
        dir.write("tank.X", MODEL_X_TEXT);
        dir.write("model.six", MODEL_SIX_TEXT);
        HIERARCHY_MESH_GEOMETRY *model = Make_Model();
        EXPECT_TRUE(Save_Binary_Mesh("wdec2505.m", model));
        // A valid binary model under this name makes sure that its refusal comes from the name and
        // not from a missing file.
        EXPECT_TRUE(Save_Binary_Mesh("tank.M", model));
        Delete_DirectX_Mesh(model);
    }
    Temp_Dir dir;
    // Declared after dir, whose path it enters, so the old directory is restored before dir is
    // destroyed. Both exist before the constructor body saves files by relative name.
    In_Directory here{dir.path()};
    Mesh_Cache_Class cache;
};

TEST_F(MeshCacheTest, NameChoosesTheReader)
{
    const struct {
        const char *name;
        bool loaded;
    } cases[] = {
        {"wdec2505.m", true},   // binary
        {"tank.x", true},       // DirectX text
        {"tank.X", true},       // the extension test ignores case
        {"tank.M", false},      // not binary ('m' is compared exactly), not ".x"
        {"model.six", true},    // SIX
        {"other.six", false},
    };
    for (const auto &c : cases) {
        Log_Capture log;
        SIX_Mesh_Class *item = cache.Use_Item(c.name);
        ASSERT_NE(item, nullptr);
        EXPECT_STREQ(item->Name, c.name);
        EXPECT_EQ(item->Mesh != nullptr, c.loaded) << c.name;
        if (item->Mesh) {
            EXPECT_STREQ(item->Mesh->Name, "body");
        }
        item->Release();
    }
}

TEST_F(MeshCacheTest, SameNameIsReadOnceAndShared)
{
    SIX_Mesh_Class *a = cache.Use_Item("wdec2505.m");
    // With the file gone, a second read could not succeed, so the mesh found below must be the one
    // already loaded.
    ASSERT_TRUE(remove("wdec2505.m") == 0);
    SIX_Mesh_Class *b = cache.Use_Item("wdec2505.m");
    EXPECT_EQ(a, b);
    EXPECT_NE(b->Mesh, nullptr);
    // One reference each for a, b and the cache.
    EXPECT_EQ(a->Get_Ref_Count(), 3);
    a->Release();
    b->Release();
}

TEST_F(MeshCacheTest, DamagedBinaryFileIsOfferedOnAndGivesNoModel)
{
    std::string bytes = Read_File(dir.file("wdec2505.m"));
    // Flipping one bit keeps the file size, so the damage can only be noticed from the contents.
    bytes[bytes.size() / 2] ^= 1;
    dir.write("broken.m", bytes);
    Log_Capture log;
    SIX_Mesh_Class *item = cache.Use_Item("broken.m");
    EXPECT_EQ(item->Mesh, nullptr);
    EXPECT_TRUE(log.Has("no mesh could be read from broken.m"));
    item->Release();
}

// A chain of `levels` nested nodes without geometry.
HIERARCHY_MESH_GEOMETRY *Chain(int levels)
{
    HIERARCHY_MESH_GEOMETRY *root = New_Hierarchy_Node();
    HIERARCHY_MESH_GEOMETRY *last = root;
    // Starts at 1 because the root is the first level.
    for (int i = 1; i < levels; i++)
        last = last->Child = New_Hierarchy_Node();
    return root;
}

// Part trees stop their walks at the 24th level and search at most 4095
// parts: a model they could not walk is refused by the cache instead of
// ending the program later on an assertion.
TEST_F(MeshCacheTest, ModelsBeyondThePartTreesLimitsAreRefused)
{
    // The limit itself must load and one level more must not.
    for (int levels : {int(MESH_TREE_MAX_LEVELS), int(MESH_TREE_MAX_LEVELS) + 1}) {
        HIERARCHY_MESH_GEOMETRY *model = Chain(levels);
        const std::string name = "deep" + std::to_string(levels) + ".m";
        EXPECT_TRUE(Save_Binary_Mesh(name.c_str(), model));
        Delete_DirectX_Mesh(model);
        Log_Capture log;
        SIX_Mesh_Class *item = cache.Use_Item(name.c_str());
        EXPECT_EQ(item->Mesh != nullptr, levels <= MESH_TREE_MAX_LEVELS) << levels;
        item->Release();
    }
    HIERARCHY_MESH_GEOMETRY *wide = New_Hierarchy_Node();
    HIERARCHY_MESH_GEOMETRY *last = wide->Child = New_Hierarchy_Node();
    // The root and its child are the first two parts, so the loop adds 4093 siblings to reach
    // 4095. The tree is only two levels deep, which leaves the part count as the only limit in
    // play.
    for (int parts = 2; parts < MESH_TREE_MAX_PARTS; parts++)
        last = last->Sibling = New_Hierarchy_Node();
    EXPECT_TRUE(Mesh_Tree_Fits(wide));
    last->Sibling = New_Hierarchy_Node();
    EXPECT_FALSE(Mesh_Tree_Fits(wide));
    Delete_DirectX_Mesh(wide);
    EXPECT_TRUE(Mesh_Tree_Fits(nullptr));
}

}  // namespace

}  // namespace mesh_cache_test
