// Part trees flattened into matrix tables, drawn through a recording camera,
// bounded, and copied into one-part debris.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "../util/model_fixture.h"
#include "models/hierobj.h"
#include "render/camera.h"
#include "render/shadows.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_camera.h"
#include "util/processor.h"

using model_fixture::Make_Box;
using model_fixture::Make_Material;
using model_fixture::Make_Node;

namespace {

Vector_3D_Class Apply(const Matrix_3D_Class &m, const Vector_3D_Class &v)
{
    Vector_3D_Class out;
    m.Vector_Transform(&out, &v, 1);
    return out;
}

void Expect_Near(const Vector_3D_Class &a, const Vector_3D_Class &b, double eps = 1e-6)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// body (box 1) -> arm (box 0.5, +2 x) -> hand (no mesh, +1 x) -> finger
// (box 0.25, +1 y); the arm's sibling is a collision part with a box 0.5 at
// +1 y. Each box has a material of its own, so that the recorded polygons
// tell the parts apart. Every part is drawn unlit.
struct Robot {
    Robot()
    {
        for (int i = 0; i < 4; ++i)
            Colour[i] = Make_Material(NAMES[i], 1, 1, 1);
        Model = Make_Node("body", HIERARCHY_DISPLAY, Make_Box("body", 1.0f, Colour[0], false), {0, 0, 0});
        HIERARCHY_MESH_GEOMETRY *arm = Make_Node("arm", HIERARCHY_DISPLAY, Make_Box("arm", 0.5f, Colour[1], false), {2, 0, 0});
        HIERARCHY_MESH_GEOMETRY *hand = Make_Node("hand", HIERARCHY_DISPLAY, nullptr, {1, 0, 0});
        hand->Child = Make_Node("finger", HIERARCHY_DISPLAY, Make_Box("finger", 0.25f, Colour[2], false), {0, 1, 0});
        arm->Child = hand;
        arm->Sibling = Make_Node("hull", HIERARCHY_COLLISION, Make_Box("hull", 0.5f, Colour[3], false), {0, 1, 0});
        Model->Child = arm;
        Root = new Hierarchy_Object_Class("body");
        Root->Add_Object(Model);
        Arm = Root->Get_Child();
        Hand = Arm->Get_Child();
        Finger = Hand->Get_Child();
        Hull = Arm->Get_Sibling();
        Hierarchy_Object_Class *all[8];
        for (int i = 0, n = Root->Get_Linear_Array(all); i < n; ++i)
            all[i]->ApplyLight(false);
    }
    ~Robot()
    {
        if (Root)
            Root->Release();
        Delete_DirectX_Mesh(Model);
        for (FACE_MATERIAL *m : Colour)
            m->Release();
    }
    // Placed at `at`, turned a quarter about y.
    void Place(const Vector_3D_Class &at) { Root->Transform = Matrix_3D_Class(M_PI / 2, 0, 0, at); }

    static constexpr const char *NAMES[4] = {"Body", "Arm", "Finger", "Hull"};
    FACE_MATERIAL *Colour[4] = {};
    HIERARCHY_MESH_GEOMETRY *Model = nullptr;
    Hierarchy_Object_Class *Root = nullptr, *Arm = nullptr, *Hand = nullptr, *Finger = nullptr, *Hull = nullptr;
};

// A chain of `levels` parts without meshes, each one unit along x.
Hierarchy_Object_Class *Chain(int levels)
{
    Hierarchy_Object_Class *root = new Hierarchy_Object_Class("p");
    Hierarchy_Object_Class *p = root;
    root->Transform.p[0] = 1;
    for (int i = 1; i < levels; ++i) {
        Hierarchy_Object_Class *c = new Hierarchy_Object_Class(p, "p");
        c->Transform.p[0] = 1;
        p->Set_Child(c);
        p = c;
    }
    return root;
}

class Draw_Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        Set_Rounding(0x700);
        // The camera at z = 20 looks down -z at the origin.
        Matrix_3D_Class eye(0.0, 0.0, 0.0, Vector_3D_Class(0, 0, 20));
        Camera.Set_Transform(eye);
        Saved_Specular = Specular_Light_Enable;
        Saved_Authorised = Camera_Class::AutorizeSpecular;
    }
    void TearDown() override
    {
        Specular_Light_Enable = Saved_Specular;
        Camera_Class::AutorizeSpecular = Saved_Authorised;
        Screen->Release();
        InitFPU();
    }
    // The materials of the recorded polygons.
    std::set<void *> Drawn() const
    {
        std::set<void *> out;
        for (const auto &p : Camera.Polygons)
            out.insert(p.material);
        return out;
    }

    Graphic_Buffer_Class *Screen = new Graphic_Buffer_Class(640, 480, 4);
    Recording_Camera Camera{Screen};
    Robot R;
    int Saved_Specular = 0;
    bool Saved_Authorised = false;
};

} // namespace

TEST_F(Draw_Test, CulledTableHoldsThePartsWithMeshesInWalkOrder)
{
    R.Place(Vector_3D_Class(10, 0, 0));
    const Matrix_3D_Class base(0, 0, 0, Vector_3D_Class(0, 5, 0));
    PREMATRIX table[8];
    ASSERT_EQ(R.Root->SetPreMatrixTable(table, base, true), 4);
    EXPECT_EQ(R.Root->Get_Part_Amount(), 4);
    Hierarchy_Object_Class *order[4] = {R.Root, R.Arm, R.Finger, R.Hull};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(table[i].Object, order[i]) << i;
        // Each matrix is the part's world matrix, then the base.
        const Matrix_3D_Class world = R.Root->Find_Parent_Transform(order[i], nullptr);
        Expect_Near(Apply(table[i].Matrix, Vector_3D_Class(0.1, 0.2, 0.3)),
                    Apply(base, Apply(world, Vector_3D_Class(0.1, 0.2, 0.3))));
    }
    // The quarter turn maps the finger's +3 x, +1 y to +3 z.
    Expect_Near(table[2].Matrix.Position(), Vector_3D_Class(10, 6, 3));
    // The hand has no mesh: its world-sphere centre is placed without the
    // base, its radius kept.
    R.Hand->World_Sphere.radius = 7;
    R.Root->SetPreMatrixTable(table, base, true);
    const Vector_3D_Class centre(R.Hand->bSphere.x, R.Hand->bSphere.y, R.Hand->bSphere.z);
    Expect_Near(Vector_3D_Class(R.Hand->World_Sphere.x, R.Hand->World_Sphere.y, R.Hand->World_Sphere.z),
                Apply(R.Root->Find_Parent_Transform(R.Hand, nullptr), centre));
    EXPECT_EQ(R.Hand->World_Sphere.radius, 7);
}

TEST_F(Draw_Test, UnculledTableHoldsEveryPart)
{
    PREMATRIX table[8];
    R.Hand->World_Sphere = SPHERE{-1, -2, -3, 4};
    ASSERT_EQ(R.Root->SetPreMatrixTable(table, Identity_Matrix, false), 5);
    Hierarchy_Object_Class *order[5] = {R.Root, R.Arm, R.Hand, R.Finger, R.Hull};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(table[i].Object, order[i]) << i;
    Expect_Near(table[2].Matrix.Position(), Vector_3D_Class(3, 0, 0));
    EXPECT_EQ(R.Hand->World_Sphere.x, -1);   // left alone
    // From an inner part: its subtree and its following siblings.
    ASSERT_EQ(R.Arm->SetPreMatrixTable(table, Identity_Matrix, false), 4);
    EXPECT_EQ(table[3].Object, R.Hull);
    Expect_Near(table[3].Matrix.Position(), Vector_3D_Class(0, 1, 0));
}

TEST_F(Draw_Test, TreeWithoutMeshesGivesAnEmptyTableAndPlacesEverySphere)
{
    Hierarchy_Object_Class *root = Chain(3);
    PREMATRIX table[4];
    EXPECT_EQ(root->SetPreMatrixTable(table, Identity_Matrix, true), 0);
    int x = 1;
    for (Hierarchy_Object_Class *p = root; p; p = p->Get_Child(), ++x)
        EXPECT_EQ(p->World_Sphere.x, x);
    Camera.Polygons.clear();
    Matrix_3D_Class m = root->Transform;
    root->Submit_Geometry(m, Camera);
    EXPECT_TRUE(Camera.Polygons.empty());
    root->Release();
}

TEST_F(Draw_Test, TableStopsAtItsCapacity)
{
    PREMATRIX table[3];
    table[2].Object = R.Root;
    Log_Capture log;
    EXPECT_EQ(R.Root->SetPreMatrixTable(table, Identity_Matrix, true, 2), 2);
    EXPECT_EQ(table[1].Object, R.Arm);
    EXPECT_EQ(table[2].Object, R.Root);   // not written past the capacity
    ASSERT_EQ(log.Lines.size(), 1u);
    EXPECT_NE(log.Lines[0].find("more than 2 parts"), std::string::npos);
}

TEST_F(Draw_Test, TreeDrawsEveryDisplayPartButTheCollisionPart)
{
    Matrix_3D_Class m = R.Root->Transform;
    R.Root->Submit_Geometry(m, Camera);
    const std::set<void *> drawn = Drawn();
    EXPECT_EQ(drawn, (std::set<void *>{R.Colour[0], R.Colour[1], R.Colour[2]}));
    // Each part drew with its world matrix: the finger's faces project
    // around x / z = 3 / 20, the body's around the centre.
    const float unit = std::fabs(Camera.Xscale);
    for (const auto &p : Camera.Polygons) {
        ASSERT_EQ(p.clip_mode, 3);   // projected
        for (const auto &v : p.vertices) {
            if (p.material == R.Colour[2]) {
                EXPECT_NEAR(v.sx, Camera.Xcenter + Camera.Xscale * 3 / 20, 0.02f * unit);
            } else if (p.material == R.Colour[0]) {
                EXPECT_NEAR(v.sx, Camera.Xcenter, 0.06f * unit);
            }
        }
    }
}

TEST_F(Draw_Test, ObjectOutsideTheViewDrawsNothingAndTouchesNothing)
{
    R.Place(Vector_3D_Class(0, 0, 100));   // behind the camera
    Matrix_3D_Class m = R.Root->Transform;
    PreMatrix_Table[0].Object = nullptr;
    Specular_Light_Enable = 5;
    R.Root->Submit_Geometry(m, Camera);
    EXPECT_TRUE(Camera.Polygons.empty());
    EXPECT_EQ(Specular_Light_Enable, 5);
    EXPECT_EQ(PreMatrix_Table[0].Object, nullptr);
    // The tree's cull uses the placement the caller gives; the parts are
    // drawn where the root's own transform puts them, out of view here.
    Matrix_3D_Class in_view;
    R.Root->Submit_Geometry(in_view, Camera);
    EXPECT_EQ(PreMatrix_Table[0].Object, R.Root);
    EXPECT_EQ(Specular_Light_Enable, 0);
    EXPECT_TRUE(Camera.Polygons.empty());
}

TEST_F(Draw_Test, SpecularFollowsTheObjectFlagAndTheCameraPermission)
{
    const struct {
        bool flag, authorised;
        int expected;
    } cases[] = {{false, false, 0}, {true, false, 0}, {false, true, 0}, {true, true, 1}};
    for (const auto &c : cases) {
        R.Root->Game_Flags = c.flag ? (R.Root->Game_Flags | 2u) : (R.Root->Game_Flags & ~2u);
        Camera_Class::AutorizeSpecular = c.authorised;
        Specular_Light_Enable = 7;
        Matrix_3D_Class m = R.Root->Transform;
        R.Root->Submit_Geometry(m, Camera);
        EXPECT_EQ(Specular_Light_Enable, c.expected) << c.flag << c.authorised;
    }
}

TEST_F(Draw_Test, TableFormDrawsTheGivenEntriesWithoutCulling)
{
    R.Place(Vector_3D_Class(0, 0, 100));   // the tree itself is out of view
    PREMATRIX table[3];
    table[0].Object = R.Finger;
    table[1].Object = R.Hull;
    table[2].Object = R.Arm;
    R.Root->Submit_Geometry(table, 2, Camera);
    EXPECT_EQ(Drawn(), (std::set<void *>{R.Colour[2]}));
}

TEST_F(Draw_Test, BoxCoversEveryCurrentGeometryInTheFrameAbove)
{
    R.Place(Vector_3D_Class(10, 0, 0));
    Vector_3D_Class min, max;
    R.Root->Get_bBox(min, max);
    // Body [-1, 1], arm x in [1.5, 2.5], finger at (3, 1) +-0.25, hull at
    // (0, 1) +-0.5; then the quarter turn maps x to z and z to -x.
    Expect_Near(min, Vector_3D_Class(9, -1, -1));
    Expect_Near(max, Vector_3D_Class(11, 1.5, 3.25));
    // A larger level-2 body widens the box once it is current.
    HIERARCHY_MESH_GEOMETRY *big = Make_Node("body", HIERARCHY_DISPLAY, Make_Box("big", 4.0f, R.Colour[0], false), {0, 0, 0});
    R.Root->Add_Alternate_Geometry(big, 2);
    R.Place(Vector_3D_Class(10, 0, 0));
    R.Root->SetLODPointer(2);
    R.Root->Get_bBox(min, max);
    Expect_Near(min, Vector_3D_Class(6, -4, -4));
    Expect_Near(max, Vector_3D_Class(14, 4, 4));
    R.Root->SetLODPointer(1);
    Delete_DirectX_Mesh(big);
}

TEST_F(Draw_Test, BoundsOfATreeWithoutGeometry)
{
    Hierarchy_Object_Class *root = Chain(2);
    Vector_3D_Class min, max;
    root->Get_bBox(min, max);
    Expect_Near(min, Vector_3D_Class(1e10, 1e10, 1e10));
    Expect_Near(max, Vector_3D_Class(-1e10, -1e10, -1e10));
    Expect_Near(root->Get_Geometric_Center(), Vector_3D_Class(0, 0, 0));
    root->Release();
}

TEST(HierarchyBounds, RadiusIsAtLeastTheOwnMeshesRadius)
{
    FACE_MATERIAL *grey = Make_Material("Grey", 0.5f, 0.5f, 0.5f);
    SINGLE_MESH_GEOMETRY *box = Make_Box("box", 1.0f, grey, false);
    box->bSphere.radius = 10;   // wider than any corner
    Hierarchy_Object_Class *part = new Hierarchy_Object_Class("box");
    part->Attach_Geometry(box, 1);
    EXPECT_FLOAT_EQ(part->Get_Radius(Vector_3D_Class(0, 0, 0)), 10.0f);
    box->bSphere.radius = 0.5;
    EXPECT_FLOAT_EQ(part->Get_Radius(Vector_3D_Class(0, 0, 0)), std::sqrt(3.0f));
    part->Release();
    box->Release();
    grey->Release();
}

TEST_F(Draw_Test, ResetWorldSpherePlacesEveryPartInTheWorld)
{
    R.Place(Vector_3D_Class(0, 0, -30));
    R.Root->ResetWorldSphere();
    for (Hierarchy_Object_Class *p : {R.Root, R.Arm, R.Hand, R.Finger, R.Hull}) {
        const Vector_3D_Class centre(p->bSphere.x, p->bSphere.y, p->bSphere.z);
        Expect_Near(Vector_3D_Class(p->World_Sphere.x, p->World_Sphere.y, p->World_Sphere.z),
                    Apply(R.Root->Find_Parent_Transform(p, nullptr), centre));
        EXPECT_EQ(p->World_Sphere.radius, p->bSphere.radius);
    }
}

TEST_F(Draw_Test, DuplicateIsAPlacedOnePartCopyIndependentOfItsSource)
{
    R.Place(Vector_3D_Class(10, 0, 0));
    HIERARCHY_MESH_GEOMETRY *wreck = Make_Node("body", HIERARCHY_DISPLAY, nullptr, {0, 0, 0});
    wreck->Child = Make_Node("arm", HIERARCHY_DISPLAY, Make_Box("bent", 0.6f, R.Colour[1], false), {2, 0, 0});
    R.Root->Add_Alternate_Geometry(wreck, 2);
    R.Place(Vector_3D_Class(10, 0, 0));
    R.Root->SetLODPointer(2);
    SINGLE_MESH_GEOMETRY *level1 = R.Arm->LOD_Table[0], *level2 = R.Arm->LOD_Table[1];
    const SPHERE source_sphere = R.Arm->bSphere;

    Hierarchy_Object_Class *chunk = new Hierarchy_Object_Class("chunk");
    chunk->Duplicate(R.Arm);
    Expect_Near(chunk->Transform.Position(), Vector_3D_Class(10, 0, 2));
    EXPECT_EQ(chunk->GetLODLevel(), 2);
    EXPECT_EQ(chunk->Get_Geometry(), level1);   // level 1 selected, meshes shared
    EXPECT_EQ(chunk->LOD_Table[1], level2);
    EXPECT_EQ(chunk->bSphere.radius, static_cast<float>(source_sphere.radius));
    Expect_Near(Vector_3D_Class(chunk->World_Sphere.x, chunk->World_Sphere.y, chunk->World_Sphere.z),
                Apply(chunk->Transform, Vector_3D_Class(chunk->bSphere.x, chunk->bSphere.y, chunk->bSphere.z)));
    EXPECT_EQ(chunk->Get_Child(), nullptr);
    EXPECT_EQ(chunk->Get_Sibling(), nullptr);
    EXPECT_EQ(chunk->Get_Parent(), nullptr);
    EXPECT_EQ(R.Arm->Get_Geometry(), level2);   // the source shows what it showed

    // The copy outlives its source's tree, and moves on its own.
    R.Root->Release();
    R.Root = nullptr;
    EXPECT_EQ(level1->Get_Ref_Count(), 3);   // the model's node, the copy's table and current level
    chunk->Transform = Matrix_3D_Class();
    chunk->ApplyLight(false);
    Matrix_3D_Class m;
    chunk->Submit_Geometry(m, Camera);
    EXPECT_EQ(Drawn(), (std::set<void *>{R.Colour[1]}));
    chunk->Release();
    Delete_DirectX_Mesh(wreck);
}

TEST_F(Draw_Test, DuplicateAlsoMeshCopiesTheMeshesAndSkipsMissingLevels)
{
    HIERARCHY_MESH_GEOMETRY *interior = Make_Node("body", HIERARCHY_DISPLAY, nullptr, {0, 0, 0});
    interior->Child = Make_Node("arm", HIERARCHY_DISPLAY, nullptr, {2, 0, 0});
    HIERARCHY_MESH_GEOMETRY *third = Make_Node("body", HIERARCHY_DISPLAY, nullptr, {0, 0, 0});
    third->Child = Make_Node("arm", HIERARCHY_DISPLAY, Make_Box("tiny", 0.1f, R.Colour[1], false), {2, 0, 0});
    R.Root->Add_Alternate_Geometry(interior, 2);   // the arm's level 2 is empty
    R.Root->Add_Alternate_Geometry(third, 3);

    const struct {
        bool deep;
    } cases[] = {{false}, {true}};
    for (const auto &c : cases) {
        Hierarchy_Object_Class *chunk = new Hierarchy_Object_Class("chunk");
        if (c.deep)
            chunk->DuplicateAlsoMesh(R.Arm);
        else
            chunk->Duplicate(R.Arm);
        EXPECT_EQ(chunk->GetLODLevel(), 3);
        EXPECT_EQ(chunk->LOD_Table[1], nullptr);
        SINGLE_MESH_GEOMETRY *copy = chunk->Get_Geometry(), *source = R.Arm->LOD_Table[0];
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy == source, !c.deep);
        if (c.deep) {
            EXPECT_EQ(copy->Get_Ref_Count(), 2);   // table and current level
            EXPECT_NE(copy->Vertex, source->Vertex);
            copy->Vertex[0].x = 99;
            EXPECT_NE(source->Vertex[0].x, 99);
            EXPECT_NE(chunk->LOD_Table[2], R.Arm->LOD_Table[2]);
            EXPECT_EQ(chunk->LOD_Table[2]->Vertex_Count, R.Arm->LOD_Table[2]->Vertex_Count);
        }
        chunk->Release();
    }
    Hierarchy_Object_Class *empty = new Hierarchy_Object_Class("chunk");
    empty->Duplicate(nullptr);   // nothing to copy
    EXPECT_EQ(empty->Get_Geometry(), nullptr);
    empty->Release();
    Delete_DirectX_Mesh(interior);
    Delete_DirectX_Mesh(third);
}

TEST(HierarchyBounds, LevelIsClampedPerPart)
{
    FACE_MATERIAL *grey = Make_Material("Grey", 0.5f, 0.5f, 0.5f);
    HIERARCHY_MESH_GEOMETRY *a = Make_Node("a", HIERARCHY_DISPLAY, Make_Box("a1", 1, grey, false), {0, 0, 0});
    a->Child = Make_Node("b", HIERARCHY_DISPLAY, Make_Box("b1", 1, grey, false), {0, 0, 0});
    HIERARCHY_MESH_GEOMETRY *a2 = Make_Node("a", HIERARCHY_DISPLAY, Make_Box("a2", 1, grey, false), {0, 0, 0});
    a2->Child = Make_Node("b", HIERARCHY_DISPLAY, Make_Box("b2", 1, grey, false), {0, 0, 0});
    grey->Release();
    Hierarchy_Object_Class *root = new Hierarchy_Object_Class("a");
    root->Add_Object(a);
    root->Add_Alternate_Geometry(a2, 2);
    root->SetLODPointer(3);
    EXPECT_EQ(root->Get_Geometry(), a2->Geometry);
    EXPECT_EQ(root->Get_Child()->Get_Geometry(), a2->Child->Geometry);
    root->Release();
    Delete_DirectX_Mesh(a);
    Delete_DirectX_Mesh(a2);
}

TEST(HierarchyDeath, WalksOfATreeTooDeepStop)
{
    // 23 levels are walked; the 24th stops every walk rather than
    // overrunning its stack.
    PREMATRIX table[24];
    Vector_3D_Class min, max;
    Hierarchy_Object_Class *fine = Chain(23);
    EXPECT_EQ(fine->SetPreMatrixTable(table, Identity_Matrix, false), 23);
    fine->ResetWorldSphere();
    fine->Get_bBox(min, max);
    fine->Release();
    Hierarchy_Object_Class *deep = Chain(24);
    EXPECT_DEATH(deep->Get_bBox(min, max), "Count < 24");
    EXPECT_DEATH(deep->SetPreMatrixTable(table, Identity_Matrix, false), "Count < 24");
    EXPECT_DEATH(deep->ResetWorldSphere(), "Count < 24");
    deep->Release();
}

TEST_F(Draw_Test, TreeBeyondTheDrawingTableDrawsItsFirstParts)
{
    // A root with 200 children, all sharing the finger's mesh: 201 parts to draw.
    Hierarchy_Object_Class *root = new Hierarchy_Object_Class("crowd");
    Hierarchy_Object_Class *last = nullptr;
    for (int i = 0; i < PREMATRIX_TABLE_SIZE; ++i) {
        Hierarchy_Object_Class *p = new Hierarchy_Object_Class(root, "one");
        p->Attach_Geometry(R.Finger->Get_BaseGeometry(), 1);
        p->ApplyLight(false);
        if (last)
            last->Set_Sibling(p);
        else
            root->Set_Child(p);
        last = p;
    }
    root->Attach_Geometry(R.Root->Get_BaseGeometry(), 1);
    root->Set_bSphere(0, 0, 0, 2);
    Log_Capture log;
    Matrix_3D_Class m;
    root->Submit_Geometry(m, Camera);
    EXPECT_EQ(PreMatrix_Table[PREMATRIX_TABLE_SIZE - 1].Object->Get_Sibling(), last);
    EXPECT_TRUE(log.Has("part tree crowd has more than 200 parts to draw; the rest is left out"));
    EXPECT_FALSE(Camera.Polygons.empty());
    root->Release();
}

namespace {

// A shadow that keeps the corners of the triangles it is given, in world
// coordinates (its texture map is the identity), instead of rasterising.
class Recording_Shadow : public Shadow_Geometry_Class {
public:
    Recording_Shadow() : Shadow_Geometry_Class(1.0f, 32, false, SHADOW_DIST_GEAR)
    {
        m_LOD_Index = SHADOW_HIGH;
        currentbuffer = &Pixels;
        m_TextureMap = Identity_Matrix;
        m_Flags = SHADOW_FLAG_UPDATE;
    }
    void DrawShadowTriangle(SHORT_VECTOR_3D &a, SHORT_VECTOR_3D &b, SHORT_VECTOR_3D &c) override
    {
        for (const SHORT_VECTOR_3D *v : {&a, &b, &c})
            Largest = std::fmax(Largest, std::fmax(std::fabs(v->x), std::fmax(std::fabs(v->y), std::fabs(v->z))));
        ++Triangles;
    }
    GRAPHIC_BUFFER Pixels{};
    int Triangles = 0;
    double Largest = 0;   // the largest coordinate of any corner
};

int Level_Of(Hierarchy_Object_Class *p)
{
    return static_cast<int>((p->Game_Flags & OBJ_LEVEL_MASK) >> OBJ_LEVEL_SHIFT);
}

} // namespace

class Shadow_Pass_Test : public Draw_Test {
protected:
    void SetUp() override
    {
        Draw_Test::SetUp();
        // A large level 2 for the body and the arm; the finger keeps one level.
        Big = Make_Node("body", HIERARCHY_DISPLAY, Make_Box("big", 4.0f, R.Colour[0], false), {0, 0, 0});
        Big->Child = Make_Node("arm", HIERARCHY_DISPLAY, Make_Box("long", 4.0f, R.Colour[1], false), {2, 0, 0});
        R.Root->Add_Alternate_Geometry(Big, 2);
        Shadow = new Recording_Shadow;
    }
    void TearDown() override
    {
        Shadow->Release();
        Delete_DirectX_Mesh(Big);
        Draw_Test::TearDown();
    }
    // Root on level 2, the arm on level 1: the tree's levels differ.
    void Mixed_Levels()
    {
        R.Root->SetLODPointer(2);
        R.Arm->Object_Class::SetLODPointer(1);
    }
    HIERARCHY_MESH_GEOMETRY *Big = nullptr;
    Recording_Shadow *Shadow = nullptr;
};

TEST_F(Shadow_Pass_Test, ShadowIsCastByLevelOneThenTheTreeTakesTheRootsLevel)
{
    Mixed_Levels();
    Matrix_3D_Class m = R.Root->Transform;
    R.Root->Submit_Geometry(m, Camera, Shadow);
    EXPECT_GT(Shadow->Triangles, 0);
    EXPECT_LE(Shadow->Largest, 3.25 + 1e-6);   // the level-1 boxes only
    EXPECT_EQ(Level_Of(R.Root), 2);
    EXPECT_EQ(Level_Of(R.Arm), 2);
    EXPECT_EQ(Level_Of(R.Finger), 1);   // clamped to its one level
    EXPECT_EQ(R.Arm->Get_Geometry(), Big->Child->Geometry);
    EXPECT_FALSE(Camera.Polygons.empty());   // and the tree itself was drawn
}

TEST_F(Shadow_Pass_Test, NoShadowPassWhenCulledOrNotDue)
{
    const struct {
        bool in_view, due, with_shadow;
    } cases[] = {{false, true, true}, {true, false, true}, {true, true, false}};
    for (const auto &c : cases) {
        Mixed_Levels();
        Shadow->Triangles = 0;
        Shadow->m_Flags = c.due ? SHADOW_FLAG_UPDATE : SHADOW_FLAG_UPDATE_ONCE;
        R.Root->Transform.p[2] = c.in_view ? 0 : 100;
        Matrix_3D_Class m = R.Root->Transform;
        R.Root->Submit_Geometry(m, Camera, c.with_shadow ? Shadow : nullptr);
        EXPECT_EQ(Shadow->Triangles, 0) << c.in_view << c.due << c.with_shadow;
        EXPECT_EQ(Level_Of(R.Arm), 1);   // levels untouched
    }
}
