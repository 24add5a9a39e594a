/*
 * Exercises the text reader and writer of DirectX .x meshes on small files made in a temporary
 * directory. A test body passes text to Load, which writes it out and hands the file to
 * Load_DirectX_Mesh; the resulting tree is then compared with a model built in memory, a copy that
 * went through another format, or values worked out by hand. A null tree stands for a refused
 * file. A returned tree belongs to the test, which frees it with Delete_DirectX_Mesh. Files are
 * opened by relative name, so the fixture must be in its directory before the first load.
 */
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

// The comma expression calls the table set-up for its side effect while the globals are
// initialised, so the test bodies find it already done.
const bool rsqrt_ready = (init_rsqrt_table(), true);

const char HEADER[] = "xof 0302txt 0032\nHeader {\n 1;\n 0;\n 1;\n}\n";
// One face over three vertices, with no frame, normals or material list, so whatever else the
// loaded mesh holds comes from the reader's defaults.
const char TRIANGLE[] = "Mesh {\n 3;\n 0.0;0.0;0.0;,\n 1.0;0.0;0.0;,\n 0.0;1.0;0.0;;\n 1;\n 3;0,1,2;;\n}\n";

class XMeshTest : public ::testing::Test {
protected:
    HIERARCHY_MESH_GEOMETRY *Load(const std::string &text, const char *name = "m.x")
    {
        dir.write(name, text);
        // The loader takes a writable char pointer, so it gets a copy of the name. The copy is
        // unchecked: a name may have at most 63 characters plus its terminator.
        char copy[64];
        strcpy(copy, name);
        return Load_DirectX_Mesh(copy);
    }
    Temp_Dir dir;
    // Must stay declared after dir: members are built in order and destroyed in reverse, so
    // dir.path() is ready here and this object goes before the directory does.
    In_Directory here{dir.path()};
};

TEST_F(XMeshTest, ModelReadsLikeTheModelBuiltInMemory)
{
    HIERARCHY_MESH_GEOMETRY *model = Make_Model();
    HIERARCHY_MESH_GEOMETRY *root = Load(MODEL_X_TEXT);
    // ASSERT leaves the test at once on null, which keeps the dereferences below from running; the
    // EXPECT checks carry on after a failure.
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
    // The file names no material, so the face must still point at one, with an empty name and a
    // power of 50.
    EXPECT_EQ(root->Geometry->Face->Material->Power, 50.0f);
    EXPECT_EQ(root->Geometry->Face->Material->Name[0], 0);
    Delete_DirectX_Mesh(root);
}

TEST_F(XMeshTest, CoincidentVerticesAreWelded)
{
    // Vertex 2 lies 0.00005 from vertex 0 and merges into it, leaving three vertices. The old
    // vertex 3 then becomes number 2, so the face 2,1,3 is expected as 0,1,2.
    const char mesh[] = "Mesh {\n 4;\n 0.0;0.0;0.0;,\n 1.0;0.0;0.0;,\n 0.00005;0.0;0.0;,\n 0.0;1.0;0.0;;\n"
                        " 1;\n 3;2,1,3;;\n}\n";
    HIERARCHY_MESH_GEOMETRY *root = Load(std::string(HEADER) + mesh);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Geometry->Vertex_Count, 3);
    EXPECT_EQ(root->Geometry->Face->Index[0], 0);
    // Index holds three entries a corner, the vertex number first, so entry 6 is the vertex of the
    // third corner.
    EXPECT_EQ(root->Geometry->Face->Index[6], 2);
    Delete_DirectX_Mesh(root);
}

TEST_F(XMeshTest, TwoTopLevelFramesGetAnExtraRoot)
{
    // The matrix rows carry the translation last: the 3.0 in the fourth row of the second frame is
    // what Transform.p[2] must return.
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
    // The list gives the faces materials 1, 0 and 1, counted in the order the materials are
    // written, so the face chain must read B, A, B.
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

TEST_F(XMeshTest, MaterialNameOverItsSizeKeepsItsLastCharacters)
{
    // 167 characters in all. The last 127 are all z, so a single a in the result would show that
    // the wrong end was cut.
    const std::string name = std::string(40, 'a') + std::string(127, 'z');
    const char mesh[] = "Mesh {\n 3;\n 0.0;0.0;0.0;,\n 1.0;0.0;0.0;,\n 0.0;1.0;0.0;;\n 1;\n 3;0,1,2;;\n"
                        " MeshMaterialList {\n 1;\n 1;\n 0;;\n Material ";
    const char rest[] = " {\n 1.0;0.0;0.0;1.0;;\n 5.0;\n 0.0;0.0;0.0;;\n 0.0;0.0;0.0;;\n }\n }\n}\n";
    HIERARCHY_MESH_GEOMETRY *root = Load(std::string(HEADER) + mesh + name + rest);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(std::string(root->Geometry->Face->Material->Name), std::string(127, 'z'));
    // A correct red value shows that the reader is still in step with the file after the long
    // name.
    EXPECT_EQ(root->Geometry->Face->Material->Diffuse[0], 1.0f);
    Delete_DirectX_Mesh(root);
}

// What the writer writes, the reader reads back as the same tree: names,
// kinds, transforms, vertices, faces, materials, normals and pairs.
TEST_F(XMeshTest, WrittenTreeReadsBackTheSame)
{
    HIERARCHY_MESH_GEOMETRY *model = Load(MODEL_X_TEXT);
    ASSERT_NE(model, nullptr);
    // A turned and moved frame and a two-material mesh with a texture.
    model->Child->Transform = Matrix_3D_Class(Vector_3D_Class(2, 0.5, -1), Vector_3D_Class(0, 1, 1),
                                              Vector_3D_Class(0, 1, -1));
    char path[] = "written.x";
    ASSERT_TRUE(Save_DirectX_Mesh(path, model));
    HIERARCHY_MESH_GEOMETRY *again = Load_DirectX_Mesh(path);
    ASSERT_NE(again, nullptr);
    Expect_Same_Tree(model, again);
    EXPECT_EQ(again->Child->Sibling->Kind, HIERARCHY_COLLISION);
    SINGLE_MESH_GEOMETRY *a = model->Geometry, *b = again->Geometry;
    ASSERT_EQ(a->Normal_Count, b->Normal_Count);
    ASSERT_EQ(a->UV_Count, b->UV_Count);
    // Corner entries 1 and 2 are the normal and texture pair numbers. Normals must keep their
    // numbers, while pairs are compared by value, so a different numbering of equal pairs would
    // still pass.
    for (FACE *fa = a->Face, *fb = b->Face; fa && fb; fa = fa->Next, fb = fb->Next)
        for (int c = 0; c < fa->Vertex_Count; c++) {
            EXPECT_EQ(fa->Index[c * 3 + 1], fb->Index[c * 3 + 1]);
            const UV_PAIR &pa = a->UV[0][fa->Index[c * 3 + 2]], &pb = b->UV[0][fb->Index[c * 3 + 2]];
            EXPECT_EQ(pa.u, pb.u);
            EXPECT_EQ(pa.v, pb.v);
        }
    Delete_DirectX_Mesh(again);

    // The first face takes material 1, which is B. Its power, specular colour and texture differ
    // from those of A, so the checks on the first face below would notice swapped materials.
    const char mesh[] = "Mesh {\n 3;\n 0.0;0.0;0.0;,\n 1.0;0.0;0.0;,\n 0.0;1.0;0.0;;\n 2;\n 3;0,1,2;,\n"
                        " 3;0,2,1;;\n MeshMaterialList {\n 2;\n 2;\n 1,\n 0;;\n"
                        " Material A {\n 1.0;0.0;0.0;1.0;;\n 5.0;\n 0.0;0.0;0.0;;\n 0.0;0.0;0.0;;\n }\n"
                        " Material B {\n 0.0;1.0;0.0;1.0;;\n 7.0;\n 0.5;0.5;0.5;;\n 0.0;0.0;0.0;;\n"
                        "  TextureFilename {\n   \"skin.tga\";\n  }\n }\n }\n}\n";
    HIERARCHY_MESH_GEOMETRY *two = Load(std::string(HEADER) + mesh, "two.x");
    ASSERT_NE(two, nullptr);
    char second[] = "two_written.x";
    ASSERT_TRUE(Save_DirectX_Mesh(second, two));
    HIERARCHY_MESH_GEOMETRY *read = Load_DirectX_Mesh(second);
    ASSERT_NE(read, nullptr);
    Expect_Same_Mesh(two->Geometry, read->Geometry);
    EXPECT_STREQ(read->Geometry->Face->Material->Texture_Name, "skin.tga");
    EXPECT_EQ(read->Geometry->Face->Material->Power, 7.0f);
    EXPECT_EQ(read->Geometry->Face->Material->Specular[1], 0.5f);
    Delete_DirectX_Mesh(read);
    Delete_DirectX_Mesh(two);
    Delete_DirectX_Mesh(model);

    char nowhere[] = "no/such/dir/m.x";
    Log_Capture log;
    EXPECT_FALSE(Save_DirectX_Mesh(nowhere, nullptr));
}

TEST_F(XMeshTest, ExtensionDecidesAndMissingFileIsReported)
{
    char other[] = "tank.M";
    EXPECT_EQ(Load_DirectX_Mesh(other), nullptr);
    // Capture starts after the first call, so the message looked for can only come from the
    // second. That message also shows that a capital X is accepted as the extension, since the
    // reader got as far as looking for the file.
    Log_Capture log;
    char missing[] = "tank.X";
    EXPECT_EQ(Load_DirectX_Mesh(missing), nullptr);
    EXPECT_TRUE(Logged(log, "tank.X not found."));
}

TEST_F(XMeshTest, MalformedFilesAreRefused)
{
    const std::string model = MODEL_X_TEXT;
    // Starts from the unchanged model each time, so a case carries only its own damage.
    auto replace = [&](const std::string &from, const std::string &to) { return Replaced(model, from, to); };
    // Most cases break one count or index. The model has 8 vertices, numbered 0 to 7, so a corner
    // naming vertex 60 or -4 must be refused.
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
        // EXPECT lets the remaining cases run after a failure, and the label tells which one
        // failed. A tree returned by mistake is still freed below.
        EXPECT_EQ(root, nullptr) << c.what;
        Delete_DirectX_Mesh(root);
    }
}

}  // namespace

}  // namespace x_mesh_test
