#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../util/model_fixture.h"
#include "models/animation.h"
#include "models/hierobj.h"
#include "render/light.h"
#include "render/opengl_camera.h"

namespace hierobj_test {

using model_fixture::Make_Box;
using model_fixture::Make_Material;
using model_fixture::Make_Model;
using model_fixture::Make_Node;

namespace {

// The fixture model: body -> arm (2 along x), arm's sibling the unnamed
// collision part "hull_COL" (no mesh, 1 along y).
struct Built {
    Built() : Model(Make_Model()), Root(new Hierarchy_Object_Class("body"))
    {
        Root->Add_Object(Model);
        Arm = Root->Get_Child();
        Hull = Arm->Get_Sibling();
    }
    ~Built()
    {
        if (Root)
            Root->Release();
        Delete_DirectX_Mesh(Model);
    }
    HIERARCHY_MESH_GEOMETRY *Model;
    Hierarchy_Object_Class *Root;
    Hierarchy_Object_Class *Arm = nullptr;
    Hierarchy_Object_Class *Hull = nullptr;
};

Vector_3D_Class Apply(const Matrix_3D_Class &m, const Vector_3D_Class &v)
{
    Vector_3D_Class out;
    m.Vector_Transform(&out, &v, 1);
    return out;
}

void Expect_Near(const Vector_3D_Class &a, const Vector_3D_Class &b)
{
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
    EXPECT_NEAR(a.z, b.z, 1e-9);
}

ANIMATION_DATA *Lift()
{
    std::vector<ROTATION_KEY_FRAME> r = {{0, 1, 0, 0, 0}, {30, 1, 0, 0, 0}};
    std::vector<TRANSLATION_KEY_FRAME> t = {{0, 0, 0, 0}, {30, 0, 30, 0}};
    std::string name = "lift";
    return new ANIMATION_DATA(&name[0], 2, r.data(), 2, t.data(), false, 1, 1, 1);
}

class Counting_Part : public Hierarchy_Object_Class {
public:
    explicit Counting_Part(const char *name) : Hierarchy_Object_Class(name) {}
    void Death() override
    {
        ++Deaths;
        Hierarchy_Object_Class::Death();
    }
    int Deaths = 0;
};

} // namespace

TEST(Hierarchy, AddObjectBuildsOnePartPerNodeSharingMeshes)
{
    Built b;
    ASSERT_NE(b.Arm, nullptr);
    ASSERT_NE(b.Hull, nullptr);
    EXPECT_STREQ(b.Arm->Name, "arm");
    EXPECT_EQ(b.Arm->Get_Parent(), b.Root);
    EXPECT_EQ(b.Hull->Get_Parent(), b.Root);
    EXPECT_EQ(b.Hull->Name, nullptr);
    EXPECT_NE(dynamic_cast<Collision_Object_Class *>(b.Hull), nullptr);
    EXPECT_EQ(b.Root->Get_Parent(), nullptr);
    EXPECT_EQ(b.Root->Get_Sibling(), nullptr);
    // The part shares the node's mesh: node, level table and current level.
    EXPECT_EQ(b.Arm->Get_BaseGeometry(), b.Model->Child->Geometry);
    EXPECT_EQ(b.Model->Child->Geometry->Get_Ref_Count(), 3);
    EXPECT_DOUBLE_EQ(b.Arm->Transform.p[0], 2.0);
    EXPECT_DOUBLE_EQ(b.Hull->Transform.p[1], 1.0);
    EXPECT_EQ(b.Root->Get_Part_Amount(), 2);   // the collision node has no mesh

    Hierarchy_Object_Class *list[8] = {};
    ASSERT_EQ(b.Root->Get_Linear_Array(list), 3);
    EXPECT_EQ(list[0], b.Root);
    EXPECT_EQ(list[1], b.Arm);
    EXPECT_EQ(list[2], b.Hull);
    ASSERT_EQ(b.Root->Get_Linear_Array(list, b.Arm), 1);
    EXPECT_EQ(list[0], b.Arm);
}

TEST(Hierarchy, NullNodeAddsNothing)
{
    Hierarchy_Object_Class *root = new Hierarchy_Object_Class("empty");
    root->Add_Object(nullptr);
    EXPECT_EQ(root->Get_Child(), nullptr);
    EXPECT_EQ(root->Get_Geometry(), nullptr);
    EXPECT_EQ(root->Get_Part_Amount(), 0);
    EXPECT_EQ(root->GetLifePoints(), 1);
    EXPECT_EQ(root->Release(), 0);
}

TEST(Hierarchy, RootSiblingsAreWalkedButNotListed)
{
    FACE_MATERIAL *grey = Make_Material("Grey", 0.5f, 0.5f, 0.5f);
    HIERARCHY_MESH_GEOMETRY *a = Make_Node("a", HIERARCHY_DISPLAY, Make_Box("a", 1, grey, false), {0, 0, 0});
    a->Sibling = Make_Node("b", HIERARCHY_DISPLAY, Make_Box("b", 1, grey, false), {5, 0, 0});
    grey->Release();
    Hierarchy_Object_Class *root = new Hierarchy_Object_Class("a");
    root->Add_Object(a);
    Hierarchy_Object_Class *b = root->Get_Sibling();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Get_Parent(), nullptr);
    Hierarchy_Object_Class *list[4] = {};
    EXPECT_EQ(root->Get_Linear_Array(list), 1);
    EXPECT_EQ(root->Get_Part_Amount(), 2);

    ANIMATION_DATA *lift = Lift();
    b->Set_Animation(lift);
    b->Get_Animation()->Set_Frame_Rate(30);
    root->Simulate(0.5);   // 15 frames at 30 per second
    EXPECT_NEAR(b->Transform.p[1], 15.0, 1e-3);
    root->Remove_Animation();
    EXPECT_EQ(b->Get_Animation(), nullptr);
    root->Release();
    lift->Release();
    Delete_DirectX_Mesh(a);
}

TEST(Hierarchy, WorldMatrixIsOwnTransformTimesParentsUpToTheRoot)
{
    Built b;
    // The root turned a quarter about y and placed at (10, 0, 0).
    b.Root->Transform = Matrix_3D_Class(M_PI / 2, 0, 0, Vector_3D_Class(10, 0, 0));
    const Matrix_3D_Class world = b.Root->Find_Parent_Transform(b.Arm, nullptr);
    const Vector_3D_Class expected = Apply(b.Root->Transform, Apply(b.Arm->Transform, Vector_3D_Class(1, 0, 0)));
    Expect_Near(Apply(world, Vector_3D_Class(1, 0, 0)), expected);
    // The arm's origin: 2 along the root's x, which the quarter turn maps to +z.
    Expect_Near(world.Position(), Vector_3D_Class(10, 0, 2));

    const Matrix_3D_Class own = b.Root->Find_Parent_Transform(b.Arm, b.Root);
    Expect_Near(own.Position(), b.Arm->Transform.Position());
    const Matrix_3D_Class root = b.Arm->Find_Parent_Transform(b.Root, nullptr);
    Expect_Near(root.Position(), Vector_3D_Class(10, 0, 0));
    Matrix_3D_Class particles;
    b.Arm->GetParticlesParentMatrix(particles);
    Expect_Near(particles.Position(), world.Position());
}

TEST(Hierarchy, DeepTreeComposesEveryLevel)
{
    // A chain of five parts, each one unit further along x.
    HIERARCHY_MESH_GEOMETRY *top = Make_Node("p0", HIERARCHY_DISPLAY, nullptr, {1, 0, 0});
    HIERARCHY_MESH_GEOMETRY *node = top;
    for (int i = 1; i < 5; ++i) {
        node->Child = Make_Node(("p" + std::to_string(i)).c_str(), HIERARCHY_DISPLAY, nullptr, {1, 0, 0});
        node = node->Child;
    }
    Hierarchy_Object_Class *root = new Hierarchy_Object_Class("p0");
    root->Add_Object(top);
    Hierarchy_Object_Class *leaf = root->FindBodyPart("p4");
    ASSERT_NE(leaf, nullptr);
    Expect_Near(root->Find_Parent_Transform(leaf, nullptr).Position(), Vector_3D_Class(5, 0, 0));
    Expect_Near(root->Find_Parent_Transform(leaf, root).Position(), Vector_3D_Class(4, 0, 0));
    Hierarchy_Object_Class *list[8] = {};
    EXPECT_EQ(root->Get_Linear_Array(list), 5);
    EXPECT_EQ(list[4], leaf);
    // No part carries a mesh: the spheres are empty at the origin.
    EXPECT_EQ(root->Get_bSphere().radius, 0.0);
    root->Release();
    Delete_DirectX_Mesh(top);
}

TEST(Hierarchy, FindBodyPartMatchesNameSuffixesSiblingChainsFirst)
{
    FACE_MATERIAL *grey = Make_Material("Grey", 0.5f, 0.5f, 0.5f);
    // hull -> [leg (-> torso), LEFTTORSO, gun (mesh "barrel")]
    HIERARCHY_MESH_GEOMETRY *hull = Make_Node("hull", HIERARCHY_DISPLAY, nullptr, {0, 0, 0});
    HIERARCHY_MESH_GEOMETRY *leg = Make_Node("leg", HIERARCHY_DISPLAY, nullptr, {0, 0, 0});
    HIERARCHY_MESH_GEOMETRY *left = Make_Node("LEFTTORSO", HIERARCHY_DISPLAY, nullptr, {0, 0, 0});
    HIERARCHY_MESH_GEOMETRY *gun = Make_Node("gun", HIERARCHY_DISPLAY, Make_Box("barrel", 1, grey, false), {0, 0, 0});
    HIERARCHY_MESH_GEOMETRY *col = Make_Node("c", HIERARCHY_COLLISION, Make_Box("shield", 1, grey, false), {0, 0, 0});
    grey->Release();
    hull->Child = leg;
    leg->Child = Make_Node("torso", HIERARCHY_DISPLAY, nullptr, {0, 0, 0});
    leg->Sibling = left;
    left->Sibling = gun;
    gun->Sibling = col;
    Hierarchy_Object_Class *root = new Hierarchy_Object_Class("hull");
    root->Add_Object(hull);
    Hierarchy_Object_Class *p_leg = root->Get_Child();
    Hierarchy_Object_Class *p_left = p_leg->Get_Sibling();
    Hierarchy_Object_Class *p_gun = p_left->Get_Sibling();

    struct Case {
        const char *name;
        Hierarchy_Object_Class *found;
    } cases[] = {
        {"TORSO", p_left},        // the sibling chain comes before leg's child
        {"lefttorso", p_left},
        {"Leg", p_leg},
        {"hull", root},
        {"barrel", p_gun},        // by its mesh's name
        {"shield", nullptr},      // the collision part is passed over
        {"xhull", nullptr},       // longer than every name
        {"none", nullptr},
    };
    for (const Case &c : cases)
        EXPECT_EQ(root->FindBodyPart(c.name), c.found) << c.name;
    EXPECT_EQ(root->Find_Object("gun"), p_gun);
    EXPECT_EQ(root->Find_Geometry("BARREL"), p_gun);
    EXPECT_NE(root->Find_Geometry("shield"), nullptr);   // any part, named or not
    EXPECT_EQ(root->Find_Geometry("gun"), nullptr);
    EXPECT_EQ(p_leg->FindBodyPart("torso"), p_left);      // from a part, its chain first
    EXPECT_EQ(p_leg->Get_Child()->FindBodyPart("torso"), p_leg->Get_Child());
    root->Release();
    Delete_DirectX_Mesh(hull);
}

TEST(Hierarchy, BoundingSphereCoversTheSubtree)
{
    Built b;
    // body box [-1, 1], arm box [1.5, 2.5] along x: centre 0.75; the far
    // corner of the body is sqrt(1.75^2 + 2) = 2.25 away.
    const SPHERE s = b.Root->Get_bSphere();
    EXPECT_NEAR(s.x, 0.75, 1e-6);
    EXPECT_NEAR(s.y, 0.0, 1e-6);
    EXPECT_NEAR(s.radius, 2.25, 1e-6);
    // The arm's own sphere, and its world centre in the body's frame.
    EXPECT_NEAR(b.Arm->Get_bSphere().radius, b.Arm->Get_BaseGeometry()->bSphere.radius, 1e-6);
    EXPECT_NEAR(b.Arm->GetWorldSphere()->x, 2.0, 1e-6);
    EXPECT_EQ(b.Hull->Get_bSphere().radius, 0.0);
}

TEST(Hierarchy, AlternateGeometryAndLevelSelection)
{
    Built b;
    FACE_MATERIAL *grey = Make_Material("Grey", 0.5f, 0.5f, 0.5f);
    HIERARCHY_MESH_GEOMETRY *wreck = Make_Node("body", HIERARCHY_DISPLAY, Make_Box("wreck", 1, grey, false), {0, 0, 0});
    // Only the body has a counterpart: the arm keeps one level.
    grey->Release();
    b.Root->Add_Alternate_Geometry(wreck, 2);
    b.Root->SetLODPointer(3);
    EXPECT_EQ(b.Root->Get_Geometry(), wreck->Geometry);
    EXPECT_EQ(b.Arm->Get_Geometry(), b.Model->Child->Geometry);
    b.Root->SetLODPointer(1);
    EXPECT_EQ(b.Root->Get_Geometry(), b.Model->Geometry);
    Delete_DirectX_Mesh(wreck);
}

TEST(Hierarchy, TakeHitKillsWhenLifeReachesZero)
{
    struct Case {
        int life;
        unsigned amount;
        int left;
        int deaths;
    } cases[] = {
        // A word without an amount is no hit, even on an object at -1:
        // it does not die again.
        {5, 0, 5, 0}, {5, 4, 1, 0}, {5, 5, -1, 1}, {5, 9, -1, 1}, {1, 1, -1, 1}, {-1, 0, -1, 0}, {-1, 1, -1, 1},
    };
    for (const Case &c : cases) {
        Counting_Part *part = new Counting_Part("target");
        part->SetLifePoints(c.life);
        part->TakeHit(static_cast<DAMAGE_TYPE>(c.amount << 14 | 0x3FFF), 0, false, nullptr);
        EXPECT_EQ(part->GetLifePoints(), c.left) << c.life << " - " << c.amount;
        EXPECT_EQ(part->Deaths, c.deaths) << c.life << " - " << c.amount;
        EXPECT_EQ(part->IsAlive(), c.deaths == 0);
        part->Release();
    }
}

TEST(Hierarchy, AnimationPlayersAndBlending)
{
    Built b;
    ANIMATION_DATA *lift = Lift();
    b.Arm->Set_Animation_And_Blend(lift);   // no player yet: plain set
    ASSERT_NE(b.Arm->Get_Animation(), nullptr);
    b.Arm->Get_Animation()->Set_Frame_Rate(30);
    b.Root->Simulate(0.5);
    EXPECT_NEAR(b.Arm->Transform.p[1], 15.0, 1e-3);
    b.Arm->Set_Animation_And_Blend(lift);
    EXPECT_NE(b.Arm->Get_Animation(), nullptr);
    b.Arm->Set_Animation_And_Blend(nullptr);
    EXPECT_EQ(b.Arm->Get_Animation(), nullptr);
    b.Arm->Set_Animation(lift);
    b.Hull->Set_Animation(lift);
    b.Root->Remove_Animation();
    EXPECT_EQ(b.Arm->Get_Animation(), nullptr);
    EXPECT_EQ(b.Hull->Get_Animation(), nullptr);
    lift->Release();
}

TEST(Hierarchy, HeldPartSurvivesItsTreeDetached)
{
    Built b;
    SINGLE_MESH_GEOMETRY *body_mesh = b.Model->Geometry;
    b.Arm->Add_Ref();
    b.Hull->Add_Ref();
    EXPECT_EQ(b.Root->Release(), 0);
    b.Root = nullptr;
    EXPECT_EQ(body_mesh->Get_Ref_Count(), 1);   // only the model's node now
    EXPECT_EQ(b.Arm->Get_Parent(), nullptr);
    EXPECT_EQ(b.Arm->Get_Sibling(), nullptr);
    EXPECT_EQ(b.Hull->Get_Parent(), nullptr);
    EXPECT_EQ(b.Arm->Release(), 0);
    EXPECT_EQ(b.Hull->Release(), 0);
    EXPECT_EQ(b.Model->Child->Geometry->Get_Ref_Count(), 1);
}

TEST(Hierarchy, HeldSubtreeKeepsItsChildren)
{
    // root -> a -> c, with a's sibling b: holding a keeps c under it.
    HIERARCHY_MESH_GEOMETRY *r = Make_Node("r", HIERARCHY_DISPLAY, nullptr, {0, 0, 0});
    r->Child = Make_Node("a", HIERARCHY_DISPLAY, nullptr, {0, 0, 0});
    r->Child->Child = Make_Node("c", HIERARCHY_DISPLAY, nullptr, {0, 0, 0});
    r->Child->Sibling = Make_Node("b", HIERARCHY_DISPLAY, nullptr, {0, 0, 0});
    Hierarchy_Object_Class *root = new Hierarchy_Object_Class("r");
    root->Add_Object(r);
    Hierarchy_Object_Class *a = root->Get_Child();
    a->Add_Ref();
    root->Release();
    ASSERT_NE(a->Get_Child(), nullptr);
    EXPECT_STREQ(a->Get_Child()->Name, "c");
    EXPECT_EQ(a->Get_Child()->Get_Parent(), a);
    EXPECT_EQ(a->Get_Sibling(), nullptr);
    EXPECT_EQ(a->Release(), 0);
    Delete_DirectX_Mesh(r);
}

TEST(HierarchyDeath, ParentTransformWithoutPart)
{
    Hierarchy_Object_Class *root = new Hierarchy_Object_Class("r");
    EXPECT_DEATH(root->Find_Parent_Transform(nullptr, nullptr), "Child");
    root->Release();
}

TEST(Hierarchy, ChangeMaterialPutsTheVariantAtTheSeventhCharacter)
{
    struct Case {
        const char *name;
        const char *expected;
    } cases[] = {{"gearA_hull", "gearA_Bull"}, {"camo_A", "camo_AB"}, {"short", "short"}};
    for (const Case &c : cases) {
        FACE_MATERIAL *source = Make_Material(c.name, 1, 1, 1);
        strcpy(source->Texture_Name, c.name);
        HIERARCHY_MESH_GEOMETRY *node = Make_Node("hull", HIERARCHY_DISPLAY, Make_Box("hull", 1, source, false), {0, 0, 0});
        source->Release();
        Hierarchy_Object_Class *root = new Hierarchy_Object_Class("hull");
        root->Add_Object(node);
        root->ChangeMaterial("B");
        root->ChangeMaterial("B");   // a second variant replaces the first
        ASSERT_NE(root->Override_Material, nullptr);
        EXPECT_STREQ(root->Override_Material->Name, c.expected);
        EXPECT_STREQ(root->Override_Material->Texture_Name, c.expected);
        EXPECT_EQ(root->Override_Material->Get_Ref_Count(), 1);
        root->Release();
        Delete_DirectX_Mesh(node);
    }
}

// A light on a child part stands where the part stands in the world: the
// camera's light scan composes the part's transform with its parents'.
TEST(Hierarchy, LightOnAChildPartFollowsItsWorldPlace)
{
    Built b;
    b.Root->Transform = Matrix_3D_Class(M_PI / 2, 0, 0, Vector_3D_Class(10, 0, 0));
    Graphic_Buffer_Class *buffer = new Graphic_Buffer_Class(640, 480, 32);
    OpenGLCamera *camera = new OpenGLCamera(buffer, 1.0f, 100.0f, 1.5707964f, 1.0f, 1.0f, 8, false);
    CSpherical_Light *on_arm = new CSpherical_Light("arm", b.Arm, 1000, 0);
    CSpherical_Light *free_light = new CSpherical_Light("free", nullptr, 1000, 0);
    free_light->Transform = Matrix_3D_Class(0, 0, 0, Vector_3D_Class(-3, 4, 5));
    camera->Add_Light(on_arm);
    camera->Add_Light(free_light);
    camera->Begin_Scene();
    ASSERT_EQ(camera->Active_Light_Count, 2);
    Expect_Near(on_arm->Position, Vector_3D_Class(10, 0, 2));   // not the arm's own (2, 0, 0)
    Expect_Near(free_light->Position, Vector_3D_Class(-3, 4, 5));
    camera->Release();
    buffer->Release();
}

// The part-name rules of tree building, by the node's name (case-sensitive
// substrings): "win" makes a window (an extra material layer drawn over the
// mesh, with detailed textures on, as at load), "sig" a part drawn unlit;
// "win" wins over "sig". Alternate geometries never apply them.
TEST(Hierarchy, WinAndSigNameRules)
{
    const struct {
        const char *name;
        bool window, lit;
    } cases[] = {
        {"cockpitwin", true, true},
        {"signpost", false, false},
        {"winsig", true, true},
        {"sigwin", true, true},
        {"Window", false, true},
        {"SIGN", false, true},
        {"hull", false, true},
    };
    for (const auto &c : cases) {
        FACE_MATERIAL *glass = Make_Material("Glass", 0.2f, 0.2f, 0.9f);
        HIERARCHY_MESH_GEOMETRY *node = Make_Node(c.name, HIERARCHY_DISPLAY, Make_Box(c.name, 1.0f, glass), {0, 0, 0});
        glass->Release();
        Hierarchy_Object_Class *part = new Hierarchy_Object_Class(c.name);
        const uint32_t lit_before = part->Game_Flags & 1u;
        ASSERT_EQ(lit_before, 1u) << "parts start lit";
        part->Add_Object(node);
        SINGLE_MESH_GEOMETRY *mesh = part->Get_BaseGeometry();
        FACE_MATERIAL *first = mesh->Face->Material;
        EXPECT_EQ((mesh->Flags & 1u) != 0, c.window) << c.name;
        EXPECT_EQ((part->Render_Flags & RENDER_FLAG_WINDOW) != 0, c.window) << c.name;
        // The glass layer copies the first material's names and is a pass
        // of its own (its render state differs from the first material's),
        // so the part keeps it, untextured as this one is.
        if (c.window) {
            FACE_MATERIAL *layer = first->Next_Pass;
            ASSERT_NE(layer, nullptr) << c.name;
            EXPECT_STREQ(layer->Name, "Glass");
            EXPECT_EQ(layer->Pass_State & 0x20Du, 0x0Du) << "bits 0, 2, 3 set and 9 cleared";
            EXPECT_EQ(layer->Flags, 0) << "its material flags untouched";
            EXPECT_EQ(layer->Pass_Texture, layer->Get_Texture());
            EXPECT_EQ(layer->Next_Pass, nullptr);
            EXPECT_EQ(part->Render_Flags & RENDER_PASSES_MASK, 1u << RENDER_PASSES_SHIFT) << "one added pass";
        } else {
            EXPECT_EQ(first->Next_Pass, nullptr) << c.name;
        }
        EXPECT_EQ((part->Game_Flags & 1u) != 0, c.lit) << c.name;

        // The same rules are not applied for a second level of geometry.
        FACE_MATERIAL *other = Make_Material("Other", 1, 1, 1);
        HIERARCHY_MESH_GEOMETRY *alternate =
            Make_Node("sigwin", HIERARCHY_DISPLAY, Make_Box("alt", 1.0f, other), {0, 0, 0});
        other->Release();
        const uint32_t render_before = part->Render_Flags;
        part->Add_Alternate_Geometry(alternate, 2);
        EXPECT_EQ(part->Render_Flags, render_before) << c.name;
        EXPECT_EQ((part->Game_Flags & 1u) != 0, c.lit) << c.name;
        EXPECT_EQ(alternate->Geometry->Flags & 1u, 0u) << c.name;
        part->Release();
        Delete_DirectX_Mesh(alternate);
        Delete_DirectX_Mesh(node);
    }
}

}  // namespace hierobj_test
