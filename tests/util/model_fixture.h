// A small articulated model built in memory (a body with an arm and a
// collision node), and a comparison of two loaded trees: the mesh readers'
// tests and the part-tree tests share them.
#pragma once

#include <climits>
#include <cstring>
#include <string>
#include <unistd.h>
#include <gtest/gtest.h>

#include "render/collision_bsp.h"
#include "render/face_material.h"
#include "render/mesh.h"
#include "tests/support/box_mesh.h"
#include "tests/support/six_model_text.h"
#include "util/fileio.h"
#include "util/mesh_cache.h"

namespace model_fixture {

// Runs a test inside a directory (the mesh readers open names relative to
// the thread's base path, which Make_File_Name lower-cases whole).
class In_Directory {
public:
    explicit In_Directory(const std::string &dir)
    {
        if (!getcwd(Old, sizeof Old))
            Old[0] = 0;
        EXPECT_EQ(chdir(dir.c_str()), 0);
        Set_Path("./");
    }
    ~In_Directory()
    {
        if (Old[0]) {
            EXPECT_EQ(chdir(Old), 0);
        }
    }

private:
    char Old[PATH_MAX];
};

inline HIERARCHY_MESH_GEOMETRY *Make_Node(const char *name, int kind, SINGLE_MESH_GEOMETRY *mesh,
                                          const Vector_3D_Class &position)
{
    HIERARCHY_MESH_GEOMETRY *node = New_Hierarchy_Node();
    strcpy(node->Name, name);
    node->Kind = kind;
    node->Geometry = mesh;
    node->Transform.p[0] = position.x;
    node->Transform.p[1] = position.y;
    node->Transform.p[2] = position.z;
    return node;
}

// The text with the first `from` replaced by `to` (which must be there).
inline std::string Replaced(std::string text, const std::string &from, const std::string &to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// Whether a captured log line holds the text.
template <class Log>
bool Logged(const Log &log, const std::string &text)
{
    for (const std::string &line : log.Lines)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

// body (red box) -> arm (blue box, 2 units along +x, alpha-flagged
// material) and the body's collision node "hull_COL" as the arm's sibling.
inline HIERARCHY_MESH_GEOMETRY *Make_Model()
{
    FACE_MATERIAL *red = Make_Material("Red", 1, 0, 0);
    FACE_MATERIAL *blue = Make_Material("Blue", 0, 0, 1, MATERIAL_ALPHA_TEST);
    HIERARCHY_MESH_GEOMETRY *body = Make_Node("body", HIERARCHY_DISPLAY, Make_Box("body", 1.0f, red), {0, 0, 0});
    HIERARCHY_MESH_GEOMETRY *arm = Make_Node("arm", HIERARCHY_DISPLAY, Make_Box("arm", 0.5f, blue), {2, 0, 0});
    HIERARCHY_MESH_GEOMETRY *hull = Make_Node("hull_COL", HIERARCHY_COLLISION, nullptr, {0, 1, 0});
    body->Child = arm;
    arm->Sibling = hull;
    red->Release();
    blue->Release();
    return body;
}

// The same model written by hand as a DirectX text file: the arm's mesh is
// a top-level-style unnamed Mesh block with a one-index material list.
const char MODEL_X_TEXT[] = R"(xof 0302txt 0032

template Vector {
 <3d82ab5e-62da-11cf-ab39-0020af71e433>
 FLOAT x;
 FLOAT y;
 FLOAT z;
}

Header {
 1;
 0;
 1;
}

Material Red {
 1.000000;0.000000;0.000000;1.000000;;
 50.000000;
 1.000000;1.000000;1.000000;;
 0.000000;0.000000;0.000000;;
}

Material Blue {
 0.000000;0.000000;1.000000;1.000000;;
 50.000000;
 1.000000;1.000000;1.000000;;
 0.000000;0.000000;0.000000;;
}

Frame body {
 FrameTransformMatrix {
  1.0,0.0,0.0,0.0,
  0.0,1.0,0.0,0.0,
  0.0,0.0,1.0,0.0,
  0.0,0.0,0.0,1.0;;
 }
 Mesh body_shape {
  8;
  -1.0;-1.0;-1.0;,
  1.0;-1.0;-1.0;,
  -1.0;1.0;-1.0;,
  1.0;1.0;-1.0;,
  -1.0;-1.0;1.0;,
  1.0;-1.0;1.0;,
  -1.0;1.0;1.0;,
  1.0;1.0;1.0;;
  6;
  4;0,4,6,2;,
  4;1,3,7,5;,
  4;0,1,5,4;,
  4;2,6,7,3;,
  4;0,2,3,1;,
  4;4,5,7,6;;
  MeshMaterialList {
   1;
   6;
   0,0,0,0,0,0;;
   { Red }
  }
  MeshNormals {
   6;
   -1.0;0.0;0.0;,
   1.0;0.0;0.0;,
   0.0;-1.0;0.0;,
   0.0;1.0;0.0;,
   0.0;0.0;-1.0;,
   0.0;0.0;1.0;;
   6;
   4;0,0,0,0;,
   4;1,1,1,1;,
   4;2,2,2,2;,
   4;3,3,3,3;,
   4;4,4,4,4;,
   4;5,5,5,5;;
  }
  MeshTextureCoords {
   8;
   0.0;0.0;,
   1.0;0.0;,
   0.0;1.0;,
   1.0;1.0;,
   0.0;0.0;,
   1.0;0.0;,
   0.0;1.0;,
   1.0;1.0;;
  }
 }
 Frame arm {
  FrameTransformMatrix {
   1.0,0.0,0.0,0.0,
   0.0,1.0,0.0,0.0,
   0.0,0.0,1.0,0.0,
   2.0,0.0,0.0,1.0;;
  }
  Mesh {
   8;
   -0.5;-0.5;-0.5;,
   0.5;-0.5;-0.5;,
   -0.5;0.5;-0.5;,
   0.5;0.5;-0.5;,
   -0.5;-0.5;0.5;,
   0.5;-0.5;0.5;,
   -0.5;0.5;0.5;,
   0.5;0.5;0.5;;
   6;
   4;0,4,6,2;,
   4;1,3,7,5;,
   4;0,1,5,4;,
   4;2,6,7,3;,
   4;0,2,3,1;,
   4;4,5,7,6;;
   MeshMaterialList {
    1;
    1;
    0;;
    { Blue }
   }
  }
 }
 Frame hull_COL {
  FrameTransformMatrix {
   1.0,0.0,0.0,0.0,
   0.0,1.0,0.0,0.0,
   0.0,0.0,1.0,0.0,
   0.0,1.0,0.0,1.0;;
  }
 }
}
)";

// The same model as a SIX file. Its meshes hold two triangles each, and
// SIX knows no collision kind, so it is compared by Expect_Same_Shape.

inline void Expect_Same_Mesh(SINGLE_MESH_GEOMETRY *a, SINGLE_MESH_GEOMETRY *b)
{
    ASSERT_EQ(a == nullptr, b == nullptr);
    if (!a)
        return;
    EXPECT_STREQ(a->Name, b->Name);
    ASSERT_EQ(a->Vertex_Count, b->Vertex_Count);
    for (int i = 0; i < a->Vertex_Count; i++) {
        EXPECT_NEAR(a->Vertex[i].x, b->Vertex[i].x, 1e-5);
        EXPECT_NEAR(a->Vertex[i].y, b->Vertex[i].y, 1e-5);
        EXPECT_NEAR(a->Vertex[i].z, b->Vertex[i].z, 1e-5);
    }
    ASSERT_EQ(a->Face_Count, b->Face_Count);
    FACE *fa = a->Face, *fb = b->Face;
    for (; fa && fb; fa = fa->Next, fb = fb->Next) {
        ASSERT_EQ(fa->Vertex_Count, fb->Vertex_Count);
        for (int c = 0; c < fa->Vertex_Count; c++)
            EXPECT_EQ(fa->Index[c * 3], fb->Index[c * 3]);
        EXPECT_NEAR(fa->Plane.a, fb->Plane.a, 1e-5);
        EXPECT_NEAR(fa->Plane.d, fb->Plane.d, 1e-5);
        ASSERT_NE(fb->Material, nullptr);
        EXPECT_STREQ(fa->Material->Name, fb->Material->Name);
        EXPECT_EQ(fa->Material->Diffuse[2], fb->Material->Diffuse[2]);
    }
    EXPECT_EQ(fa, nullptr);
    EXPECT_EQ(fb, nullptr);
}

inline void Expect_Same_Tree(HIERARCHY_MESH_GEOMETRY *a, HIERARCHY_MESH_GEOMETRY *b)
{
    ASSERT_EQ(a == nullptr, b == nullptr);
    if (!a)
        return;
    EXPECT_STREQ(a->Name, b->Name);
    EXPECT_EQ(a->Kind, b->Kind);
    for (int r = 0; r < 3; r++)
        for (int k = 0; k < 3; k++)
            EXPECT_NEAR(a->Transform.m[r][k], b->Transform.m[r][k], 1e-4);
    for (int k = 0; k < 3; k++)
        EXPECT_NEAR(a->Transform.p[k], b->Transform.p[k], 1e-6);
    Expect_Same_Mesh(a->Geometry, b->Geometry);
    Expect_Same_Tree(a->Child, b->Child);
    Expect_Same_Tree(a->Sibling, b->Sibling);
}

// Node names, links, transforms and vertex positions alike.
inline void Expect_Same_Shape(HIERARCHY_MESH_GEOMETRY *a, HIERARCHY_MESH_GEOMETRY *b)
{
    ASSERT_EQ(a == nullptr, b == nullptr);
    if (!a)
        return;
    EXPECT_STREQ(a->Name, b->Name);
    for (int k = 0; k < 3; k++)
        EXPECT_NEAR(a->Transform.p[k], b->Transform.p[k], 1e-6);
    ASSERT_EQ(a->Geometry == nullptr, b->Geometry == nullptr);
    if (a->Geometry) {
        ASSERT_EQ(a->Geometry->Vertex_Count, b->Geometry->Vertex_Count);
        for (int i = 0; i < a->Geometry->Vertex_Count; i++)
            EXPECT_EQ(a->Geometry->Vertex[i].x, b->Geometry->Vertex[i].x);
    }
    Expect_Same_Shape(a->Child, b->Child);
    Expect_Same_Shape(a->Sibling, b->Sibling);
}

}  // namespace model_fixture
