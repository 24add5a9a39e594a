#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "../support/log_capture.h"
#include "../support/temp_dir.h"
#include "model_fixture.h"
#include "util/binary_mesh.h"
#include "util/processor.h"

namespace x_mesh_test {

namespace {

using namespace model_fixture;

const bool rsqrt_ready = (init_rsqrt_table(), true);

const char HEADER[] = "xof 0302txt 0032\nHeader {\n 1;\n 0;\n 1;\n}\n";
const char TRIANGLE[] = "Mesh {\n 3;\n 0.0;0.0;0.0;,\n 1.0;0.0;0.0;,\n 0.0;1.0;0.0;;\n 1;\n 3;0,1,2;;\n}\n";

class XMeshTest : public ::testing::Test {
protected:
    HIERARCHY_MESH_GEOMETRY *Load(const std::string &text, const char *name = "m.x")
    {
        dir.write(name, text);
        char copy[64];
        strcpy(copy, name);
        return Load_DirectX_Mesh(copy);
    }
    Temp_Dir dir;
    In_Directory here{dir.path()};
};

TEST_F(XMeshTest, ModelReadsLikeTheModelBuiltInMemory)
{
    HIERARCHY_MESH_GEOMETRY *model = Make_Model();
    HIERARCHY_MESH_GEOMETRY *root = Load(MODEL_X_TEXT);
    ASSERT_NE(root, nullptr);
    Expect_Same_Tree(model, root);
    EXPECT_EQ(root->Child->Sibling->Kind, HIERARCHY_COLLISION);
    EXPECT_NE(root->Geometry->BSPTree, nullptr);
    EXPECT_EQ(root->Geometry->Normal_Count, 6);
    EXPECT_EQ(root->Geometry->UV_Count, 4);   // eight pairs, four distinct
    Delete_DirectX_Mesh(root);
    Delete_DirectX_Mesh(model);
}

TEST_F(XMeshTest, BinaryAndTextFilesGiveTheSameTree)
{
    HIERARCHY_MESH_GEOMETRY *text = Load(MODEL_X_TEXT);
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(Save_Binary_Mesh("model.m", text));
    char name[] = "model.m";
    HIERARCHY_MESH_GEOMETRY *binary = Load_Binary_Mesh(name);
    Expect_Same_Tree(text, binary);
    Delete_DirectX_Mesh(binary);
    Delete_DirectX_Mesh(text);
}

TEST_F(XMeshTest, TopLevelMeshIsAnUnnamedRootWithTheDefaultMaterial)
{
    HIERARCHY_MESH_GEOMETRY *root = Load(std::string(HEADER) + TRIANGLE);
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->Name, "");
    ASSERT_NE(root->Geometry, nullptr);
    EXPECT_EQ(root->Geometry->Face_Count, 1);
    EXPECT_EQ(root->Geometry->Face->Material->Power, 50.0f);
    EXPECT_EQ(root->Geometry->Face->Material->Name[0], 0);
    Delete_DirectX_Mesh(root);
}

TEST_F(XMeshTest, CoincidentVerticesAreWelded)
{
    const char mesh[] = "Mesh {\n 4;\n 0.0;0.0;0.0;,\n 1.0;0.0;0.0;,\n 0.00005;0.0;0.0;,\n 0.0;1.0;0.0;;\n"
                        " 1;\n 3;2,1,3;;\n}\n";
    HIERARCHY_MESH_GEOMETRY *root = Load(std::string(HEADER) + mesh);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Geometry->Vertex_Count, 3);
    EXPECT_EQ(root->Geometry->Face->Index[0], 0);
    EXPECT_EQ(root->Geometry->Face->Index[6], 2);
    Delete_DirectX_Mesh(root);
}

TEST_F(XMeshTest, TwoTopLevelFramesGetAnExtraRoot)
{
    const char frames[] = "Frame a {\n FrameTransformMatrix {\n 1.0,0.0,0.0,0.0,\n 0.0,1.0,0.0,0.0,\n"
                          " 0.0,0.0,1.0,0.0,\n 0.0,0.0,0.0,1.0;;\n }\n}\n"
                          "Frame col_b {\n FrameTransformMatrix {\n 1.0,0.0,0.0,0.0,\n 0.0,1.0,0.0,0.0,\n"
                          " 0.0,0.0,1.0,0.0,\n 0.0,0.0,3.0,1.0;;\n }\n}\n";
    HIERARCHY_MESH_GEOMETRY *root = Load(std::string(HEADER) + frames);
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->Name, "");
    ASSERT_NE(root->Child, nullptr);
    EXPECT_STREQ(root->Child->Name, "a");
    ASSERT_NE(root->Child->Sibling, nullptr);
    EXPECT_EQ(root->Child->Sibling->Kind, HIERARCHY_DISPLAY);   // "col" is not "COL"
    EXPECT_NEAR(root->Child->Sibling->Transform.p[2], 3.0, 1e-9);
    Delete_DirectX_Mesh(root);
}

TEST_F(XMeshTest, InlineMaterialsFollowTheFaceIndices)
{
    const char mesh[] = "Mesh {\n 3;\n 0.0;0.0;0.0;,\n 1.0;0.0;0.0;,\n 0.0;1.0;0.0;;\n 3;\n 3;0,1,2;,\n"
                        " 3;0,2,1;,\n 3;1,0,2;;\n MeshMaterialList {\n 2;\n 3;\n 1,\n 0,\n 1;;\n"
                        " Material A {\n 1.0;0.0;0.0;1.0;;\n 5.0;\n 0.0;0.0;0.0;;\n 0.0;0.0;0.0;;\n }\n"
                        " Material B {\n 0.0;1.0;0.0;1.0;;\n 5.0;\n 0.0;0.0;0.0;;\n 0.0;0.0;0.0;;\n"
                        "  TextureFilename {\n   \"_tex.tga\";\n  }\n }\n }\n}\n";
    HIERARCHY_MESH_GEOMETRY *root = Load(std::string(HEADER) + mesh);
    ASSERT_NE(root, nullptr);
    FACE *f = root->Geometry->Face;
    // Non-planar cutting may reorder; every face here is a triangle.
    EXPECT_STREQ(f->Material->Name, "B");
    EXPECT_STREQ(f->Next->Material->Name, "A");
    EXPECT_STREQ(f->Next->Next->Material->Name, "B");
    EXPECT_STREQ(f->Material->Texture_Name, "");   // starts with neither letter, digit nor '-'
    Delete_DirectX_Mesh(root);
}

TEST_F(XMeshTest, ExtensionDecidesAndMissingFileIsReported)
{
    char other[] = "tank.M";
    EXPECT_EQ(Load_DirectX_Mesh(other), nullptr);
    Log_Capture log;
    char missing[] = "tank.X";
    EXPECT_EQ(Load_DirectX_Mesh(missing), nullptr);
    EXPECT_TRUE(Logged(log, "tank.X not found."));
}

TEST_F(XMeshTest, MalformedFilesAreRefused)
{
    const std::string model = MODEL_X_TEXT;
    auto replace = [&](const std::string &from, const std::string &to) { return Replaced(model, from, to); };
    const struct {
        const char *what;
        std::string text;
    } cases[] = {
        {"binary format word", replace("0302txt", "0302bin")},
        {"face names a missing vertex", replace("4;4,5,7,6;;", "4;4,5,7,60;;")},
        {"negative vertex index", replace("4;0,4,6,2;,", "4;0,-4,6,2;,")},
        {"vertex count beyond the data", replace("  8;\n  -1.0", "  9;\n  -1.0")},
        {"vertex count over the limit", replace("  8;\n  -1.0", "  5000;\n  -1.0")},
        {"normal corner count differs", replace("4;1,1,1,1;,", "3;1,1,1;,")},
        {"normal index past the normals", replace("4;2,2,2,2;,", "4;2,2,9,2;,")},
        {"material index past the list", replace("0,0,0,0,0,0;;", "0,0,3,0,0,0;;")},
        {"too few texture pairs", replace("   8;\n   0.0;0.0;,", "   2;\n   0.0;0.0;,")},
        {"file cut inside a mesh", model.substr(0, model.find("MeshNormals"))},
        {"file cut inside the header", model.substr(0, 10)},
        {"overlong frame name with a mesh", replace("Frame arm {", "Frame arm_with_a_name_of_more_than_thirty_chars {")},
    };
    for (const auto &c : cases) {
        Log_Capture log;
        HIERARCHY_MESH_GEOMETRY *root = Load(c.text);
        EXPECT_EQ(root, nullptr) << c.what;
        Delete_DirectX_Mesh(root);
    }
}

}  // namespace

}  // namespace x_mesh_test
