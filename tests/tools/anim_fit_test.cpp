// Fitting the gears' animation sets to a model: each key of a part lands on
// the part's rest pose (its own turn first, then the rest turn and place),
// and a set that animates a part the model lacks is refused.
#include "tools/lib/anim_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "math3d/quat.h"
#include "util/mesh_cache.h"

namespace {

HIERARCHY_MESH_GEOMETRY *Node(const char *name, const Matrix_3D_Class &rest)
{
    HIERARCHY_MESH_GEOMETRY *node = New_Hierarchy_Node();
    std::strncpy(node->Name, name, sizeof node->Name - 1);
    node->Transform = rest;
    return node;
}

// A root with the torso "BDB" 3 up, carrying the arm "LAD" 2 to the left
// and turned a quarter round the vertical.
HIERARCHY_MESH_GEOMETRY *Model()
{
    Matrix_3D_Class hips;
    hips.p[1] = 3.0;
    Matrix_3D_Class shoulder(M_PI / 2, 0.0, 1.0, 0.0);
    shoulder.p[0] = -2.0;
    HIERARCHY_MESH_GEOMETRY *root = Node("gear", Matrix_3D_Class());
    root->Child = Node("BDB", hips);
    root->Child->Child = Node("LAD", shoulder);
    return root;
}

// One part's data of two keys: a turn about x by `angle` and a shift.
HIERARCHY_ANIMATION_SET *Set(const char *part, double angle, double shift)
{
    const double c = std::cos(angle / 2), s = std::sin(angle / 2);
    ROTATION_KEY_FRAME r[2] = {{0, 1, 0, 0, 0}, {10, static_cast<float>(c), static_cast<float>(s), 0, 0}};
    TRANSLATION_KEY_FRAME t[2] = {{0, 0, 0, 0}, {10, 0, 0, static_cast<float>(shift)}};
    std::string name = part;
    return new HIERARCHY_ANIMATION_SET{new ANIMATION_DATA(&name[0], 2, r, 2, t, false, 1, 1, 1), nullptr};
}

void Expect_Rows(const Matrix_3D_Class &a, const Matrix_3D_Class &b)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-6) << r << "," << c;
}

TEST(AnimFit, KeysLandOnTheRestPose)
{
    HIERARCHY_MESH_GEOMETRY *model = Model();
    HIERARCHY_ANIMATION_SET *sets[2] = {Set("BDB", 0.5, -1.0), Set("LAD", 0.0, 0.5)};
    std::string error;
    ASSERT_TRUE(Fit_Animation_Sets(model, sets, 2, &error)) << error;

    // The torso: no rest turn, so its turns stay and its shifts move up 3.
    ANIMATION_DATA *torso = sets[0]->animation;
    EXPECT_NEAR(torso->Translations_Key_Frames[0].Translation.y, 3.0, 1e-9);
    EXPECT_NEAR(torso->Translations_Key_Frames[1].Translation.z, -1.0, 1e-9);
    EXPECT_NEAR(torso->Translations_Key_Frames[1].Translation.y, 3.0, 1e-9);
    Expect_Rows(torso->Rotations_Key_Frames[1].Q.Get_Matrix(), Quaternion_Class(std::cos(0.25), std::sin(0.25), 0, 0).Get_Matrix());

    // The arm: at rest at its first key; its shift turns with the rest turn.
    ANIMATION_DATA *arm = sets[1]->animation;
    const Matrix_3D_Class rest = Find_Model_Part(model, "LAD")->Transform;
    Expect_Rows(arm->Rotations_Key_Frames[0].Q.Get_Matrix(), rest);
    const Vector_3D_Class moved = rest.Rotate_Vector(Vector_3D_Class(0, 0, 0.5)) + rest.Position();
    EXPECT_NEAR(arm->Translations_Key_Frames[1].Translation.x, moved.x, 1e-9);
    EXPECT_NEAR(arm->Translations_Key_Frames[1].Translation.y, moved.y, 1e-9);
    EXPECT_NEAR(arm->Translations_Key_Frames[1].Translation.z, moved.z, 1e-9);
    EXPECT_NEAR(arm->Translations_Key_Frames[0].Translation.x, -2.0, 1e-9);

    for (HIERARCHY_ANIMATION_SET *set : sets)
        Delete_DirectX_Animation(set);
    Delete_DirectX_Mesh(model);
}

TEST(AnimFit, APartTheModelLacksIsRefused)
{
    HIERARCHY_MESH_GEOMETRY *model = Model();
    HIERARCHY_ANIMATION_SET *sets[1] = {Set("RAD", 0.0, 0.0)};
    std::string error;
    EXPECT_FALSE(Fit_Animation_Sets(model, sets, 1, &error));
    EXPECT_NE(error.find("RAD"), std::string::npos) << error;
    EXPECT_EQ(Find_Model_Part(model, "RAD"), nullptr);
    EXPECT_NE(Find_Model_Part(model, "LAD"), nullptr);
    Delete_DirectX_Animation(sets[0]);
    Delete_DirectX_Mesh(model);
}

}  // namespace
