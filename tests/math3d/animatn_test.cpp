/*
 * Builds animations from small sets of rotation and translation keys and checks what the
 * constructor makes of them: frames counted from zero, signs of neighbouring rotations aligned,
 * and one closing key stored just past the counted ones. Later tests reduce the keys, scale them,
 * and save and reload them as text. Raw keys can be tested with Keys_Acceptable beforehand, since
 * the constructor stops the program on a rotation key of the wrong length. Animations are given up
 * with Release, not deleted.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "math3d/animatn.h"
#include "tests/support/temp_dir.h"
#include "util/x_lexer.h"

namespace {

const double PI = 3.14159265358979;

// A turn about the y axis as a unit quaternion in the order w, x, y, z. It uses half the angle, so
// an angle of 0 gives w = 1 and y = 0. The length is 1 for any angle, as the constructor requires.
ROTATION_KEY_FRAME Yaw_Key(int frame, double angle)
{
    return ROTATION_KEY_FRAME{frame, static_cast<float>(std::cos(angle / 2)), 0.0f,
                              static_cast<float>(std::sin(angle / 2)), 0.0f};
}

// The name and both vectors end with this call, so the animation must keep its own copies; tests
// read them after it returns. The caller must Release the result.
ANIMATION_DATA *Make(const char *name, std::vector<ROTATION_KEY_FRAME> r, std::vector<TRANSLATION_KEY_FRAME> t)
{
    std::string n = name;
    return new ANIMATION_DATA(&n[0], static_cast<int>(r.size()), r.data(), static_cast<int>(t.size()), t.data(),
                              false, 1, 1, 1);
}

} // namespace

TEST(AnimationData, KeysAreRebasedAndClosed)
{
    ANIMATION_DATA *d = Make("arm", {Yaw_Key(10, 0), Yaw_Key(20, 0.5), Yaw_Key(40, 1.0)},
                             {{10, 0, 0, 0}, {12, 1, 2, 3}, {40, 2, 2, 2}});
    // The first frame, 10, is taken off each key: 10, 20, 40 become 0, 10, 30. The closing key
    // comes one frame after the last, at 31, and repeats the first rotation.
    EXPECT_EQ(d->Rotations_Key_Frames[0].Frame, 0);
    EXPECT_EQ(d->Rotations_Key_Frames[1].Frame, 10);
    EXPECT_EQ(d->Rotations_Key_Frames[2].Frame, 30);
    EXPECT_EQ(d->Rotations_Key_Frames[3].Frame, 31);
    EXPECT_DOUBLE_EQ(d->Rotations_Key_Frames[3].Q.w, d->Rotations_Key_Frames[0].Q.w);
    EXPECT_EQ(d->Frame_Count, 31);
    // Frames 0 to 30 make 31, but the inverse is taken over the 30 steps between them.
    EXPECT_FLOAT_EQ(d->Inv_Frame_Count, 1.0f / 30);
    // Closing translation continues the last step: 2 x (2,2,2) - (1,2,3).
    const TRANSLATION_KEY_FRAME_CLASS &c = d->Translations_Key_Frames[3];
    EXPECT_EQ(c.Frame, 31);
    EXPECT_DOUBLE_EQ(c.Translation.x, 3);
    EXPECT_DOUBLE_EQ(c.Translation.z, 1);
    // These match the first step, (1, 2, 3) over 2 frames, not the movement over the whole
    // animation.
    EXPECT_DOUBLE_EQ(d->Meters_Per_Frame.x, 0.5);
    EXPECT_DOUBLE_EQ(d->Meters_Per_Frame.y, 1.0);
    d->Release();
}

TEST(AnimationData, SingleTranslationIsHeldForTheWholeAnimation)
{
    ANIMATION_DATA *d = Make("leg", {Yaw_Key(10, 0), Yaw_Key(40, 1.0)}, {{5, 4, 5, 6}});
    // The earliest frame of either list, 5, becomes 0, so the last rotation at 40 ends at 35. The
    // lone translation is repeated there and again in the closing key at 36.
    ASSERT_EQ(d->Translations_Count, 2);
    EXPECT_EQ(d->Translations_Key_Frames[0].Frame, 0);
    EXPECT_EQ(d->Translations_Key_Frames[1].Frame, 35);
    EXPECT_EQ(d->Translations_Key_Frames[2].Frame, 36);
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(d->Translations_Key_Frames[i].Translation.y, 5);
    // A vector's product with itself is zero only when all its parts are, so this checks the three
    // axes at once.
    EXPECT_DOUBLE_EQ(d->Meters_Per_Frame.Dot_Product(d->Meters_Per_Frame), 0);
    d->Release();
}

TEST(AnimationData, SignFlipsAreRemovedUpToTheClosingKey)
{
    ROTATION_KEY_FRAME a = Yaw_Key(0, 0.3);
    // A quaternion and its negative are the same rotation, so b must come out equal to a once its
    // sign is turned.
    ROTATION_KEY_FRAME b{1, -a.w, -a.x, -a.y, -a.z};
    ROTATION_KEY_FRAME c = Yaw_Key(2, 2 * PI - 0.2);   // w < 0: opposite hemisphere
    ANIMATION_DATA *d = Make("x", {a, b, c}, {{0, 0, 0, 0}, {2, 0, 0, 0}});
    const ROTATION_KEY_FRAME_CLASS *k = d->Rotations_Key_Frames;
    EXPECT_DOUBLE_EQ(k[1].Q.w, k[0].Q.w);
    EXPECT_DOUBLE_EQ(k[1].Q.y, k[0].Q.y);
    // Index i + 1 reaches 3, the closing key, so the step from the last key into it is covered
    // too.
    for (int i = 0; i < 3; ++i)
        EXPECT_GE(k[i].Q.Dot_Product(k[i + 1].Q), 0) << i;
    d->Release();
}

TEST(AnimationData, OneFrameAndEmptyData)
{
    ANIMATION_DATA *d = Make("one", {Yaw_Key(3, 0)}, {{3, 1, 1, 1}});
    EXPECT_EQ(d->Frame_Count, 1);
    // One frame has no steps between frames, so 1 / (count - 1) would divide by zero; the value is
    // 1 instead.
    EXPECT_FLOAT_EQ(d->Inv_Frame_Count, 1.0f);
    d->Release();
    std::string name = "empty";
    ANIMATION_DATA *e = new ANIMATION_DATA(&name[0]);
    float x, y, z;
    // Without a scale the call returns false but still fills in 1, so callers may use the numbers
    // either way.
    EXPECT_FALSE(e->Get_Scale(x, y, z));
    EXPECT_FLOAT_EQ(x, 1);
    EXPECT_EQ(e->Frame_Count, 0);
    e->Set_Scale(2, 3, 4);
    EXPECT_TRUE(e->Get_Scale(x, y, z));
    EXPECT_FLOAT_EQ(z, 4);
    e->Release();
}

TEST(AnimationData, KeysFromOutsideAreCheckedBeforeConstruction)
{
    std::vector<ROTATION_KEY_FRAME> r = {Yaw_Key(0, 0), Yaw_Key(5, 1)};
    std::vector<TRANSLATION_KEY_FRAME> t = {{0, 0, 0, 0}, {5, 1, 0, 0}};
    EXPECT_TRUE(ANIMATION_DATA::Keys_Acceptable(2, r.data(), 2, t.data()));
    // Rotations alone are enough; a single translation without rotations is refused below.
    EXPECT_TRUE(ANIMATION_DATA::Keys_Acceptable(2, r.data(), 0, t.data()));
    EXPECT_FALSE(ANIMATION_DATA::Keys_Acceptable(0, r.data(), 0, t.data()));
    EXPECT_FALSE(ANIMATION_DATA::Keys_Acceptable(0, r.data(), 1, t.data()));
    std::vector<ROTATION_KEY_FRAME> long_key = {Yaw_Key(0, 0), {5, 1.1f, 0, 0, 0}};
    EXPECT_FALSE(ANIMATION_DATA::Keys_Acceptable(2, long_key.data(), 2, t.data()));
    // Frames must rise from key to key, so a repeated frame 5 is refused as well.
    std::vector<TRANSLATION_KEY_FRAME> backwards = {{5, 0, 0, 0}, {5, 1, 0, 0}};
    EXPECT_FALSE(ANIMATION_DATA::Keys_Acceptable(2, r.data(), 2, backwards.data()));
    // This frame still fits in a 32-bit int, so the accepted range is narrower than the type's.
    std::vector<TRANSLATION_KEY_FRAME> far = {{0, 0, 0, 0}, {2000000000, 1, 0, 0}};
    EXPECT_FALSE(ANIMATION_DATA::Keys_Acceptable(0, r.data(), 2, far.data()));
}

TEST(AnimationData, ConstantMotionReducesToItsEnds)
{
    std::vector<ROTATION_KEY_FRAME> r;
    std::vector<TRANSLATION_KEY_FRAME> t;
    for (int i = 0; i < 20; ++i) {
        // Turn and movement advance by the same amount each frame, so each inner key lies on the
        // path between the ends and can go; of 20 keys, those at 0 and 19 remain.
        r.push_back(Yaw_Key(i, 0.1 * i));
        t.push_back({i, 0.5f * i, 1.0f, -0.25f * i});
    }
    ANIMATION_DATA *d = Make("run_left", r, t);
    d->Compute_Optimum_Animation();
    EXPECT_EQ(d->Translations_Count, 2);
    EXPECT_EQ(d->Translations_Key_Frames[1].Frame, 19);
    EXPECT_EQ(d->Rotations_Count, 2);
    EXPECT_EQ(d->Rotations_Key_Frames[1].Frame, 19);
    d->Release();
    // A change of speed keeps the key where it happens.
    t.clear();
    // x rises by 1 per frame up to 5 at frame 5, then by 3. Frame 5 is the corner, so the keys
    // left are 0, 5 and 9.
    for (int i = 0; i < 10; ++i)
        t.push_back({i, i < 5 ? 1.0f * i : 5.0f + 3.0f * (i - 5), 0, 0});
    d = Make("b", {}, t);
    d->Compute_Optimum_Animation();
    ASSERT_EQ(d->Translations_Count, 3);
    EXPECT_EQ(d->Translations_Key_Frames[1].Frame, 5);
    d->Release();
}

TEST(AnimationData, ScaleTranslationsLeavesTheClosingKey)
{
    ANIMATION_DATA *d = Make("s", {}, {{0, 1, 0, 0}, {4, 2, 0, 0}});
    Matrix_3D_Class m;
    m.p[1] = 10;
    d->Scale_Translations(m);
    // Both counted keys get y = 10 though their x values differ, so p[1] is an amount added, not a
    // factor on x.
    EXPECT_DOUBLE_EQ(d->Translations_Key_Frames[0].Translation.y, 10);
    EXPECT_DOUBLE_EQ(d->Translations_Key_Frames[1].Translation.y, 10);
    EXPECT_DOUBLE_EQ(d->Translations_Key_Frames[2].Translation.y, 0);
    d->Release();
}

TEST(AnimationData, SaveNamesTheBlockAndLoadReadsItBack)
{
    Temp_Dir dir;
    // The block's name uses the part after the underscore, or the whole name if there is none:
    // run_left gives anim-left and walk gives anim-walk.
    for (auto names : {std::pair<const char *, const char *>{"run_left", "anim-left"}, {"walk", "anim-walk"}}) {
        ANIMATION_DATA *d = Make(names.first, {Yaw_Key(0, 0), Yaw_Key(8, 0.8)}, {{0, 0, 0, 0}, {8, 4, 0, 0}});
        const std::string path = dir.file("one.x");
        FILE *f = fopen(path.c_str(), "w+");
        ASSERT_TRUE(d->Save(f));
        // Read_File opens the path separately, so buffered text must reach the file first. The
        // rewind below then lets the same handle change from writing to reading.
        fflush(f);
        const std::string text = Read_File(path);
        EXPECT_NE(text.find(std::string(" Animation ") + names.second + " {"), std::string::npos) << text;
        EXPECT_NE(text.find(std::string("  {") + names.first + "}"), std::string::npos);
        rewind(f);
        // Load expects the opening keyword to have been read already, so the test takes it from
        // the lexer first.
        ASSERT_EQ(X_Lexer.Get_Token(f), _ANIMATIONSET);
        std::string n = "loaded";
        ANIMATION_DATA *back = new ANIMATION_DATA(&n[0]);
        ASSERT_TRUE(back->Load(f));
        fclose(f);
        // The saved form carries a repeat of the last key ten frames on.
        EXPECT_EQ(back->Translations_Count, 3);
        // The keys are at 0, 8 and 18, and frames 0 to 18 make 19.
        EXPECT_EQ(back->Frame_Count, 19);
        EXPECT_NEAR(back->Translations_Key_Frames[1].Translation.x, 4, 1e-6);
        // Load keeps the name given at construction, not the one in the file.
        EXPECT_STREQ(back->Name, "loaded");
        back->Release();
        d->Release();
    }
}

TEST(AnimationDataDeath, RotationKeyOfWrongLengthStops)
{
    // The statement runs in a child process that must end with "Dot_Product" in its error output.
    // A w of 2 gives a squared length of 4 instead of 1.
    EXPECT_DEATH(Make("bad", {{0, 2.0f, 0, 0, 0}, Yaw_Key(4, 0)}, {{0, 0, 0, 0}, {4, 0, 0, 0}}),
                 "Dot_Product");
}
