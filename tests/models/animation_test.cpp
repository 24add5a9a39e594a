#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "models/animation.h"
#include "util/processor.h"

namespace {

ROTATION_KEY_FRAME Yaw_Key(int frame, double angle)
{
    return ROTATION_KEY_FRAME{frame, static_cast<float>(std::cos(angle / 2)), 0.0f,
                              static_cast<float>(std::sin(angle / 2)), 0.0f};
}

// 31 frames: rotation about y from 0 to 1.5 rad, height 0 to 3, forward
// 0 to 30 (one per frame).
ANIMATION_DATA *Walk()
{
    std::vector<ROTATION_KEY_FRAME> r = {Yaw_Key(0, 0), Yaw_Key(30, 1.5)};
    std::vector<TRANSLATION_KEY_FRAME> t = {{0, 0, 0, 0}, {30, 0, 3, 30}};
    std::string name = "walk";
    return new ANIMATION_DATA(&name[0], 2, r.data(), 2, t.data(), false, 1, 1, 1);
}

int Callback_Count = 0;
void *Callback_Owner = nullptr;
void Count_Callback(void *owner)
{
    ++Callback_Count;
    Callback_Owner = owner;
}

} // namespace

TEST(AnimationPlayer, WrapsAndKeepsTheLinearStep)
{
    ANIMATION_DATA *d = Walk();
    Animation_Class *p = new Animation_Class(*d, 30);
    d->Release();
    Matrix_3D_Class m;
    double previous_step = 0;
    for (int step = 1; step <= 11; ++step) {
        p->Next_Frame(nullptr, m, 0.1f);
        const double z = p->Get_Linear_Step().z;
        if (step == 11) {
            EXPECT_NEAR(p->Get_Current_Frame(), 2.0, 1e-3);
            EXPECT_NEAR(z, previous_step, 1e-3);
        } else {
            EXPECT_NEAR(p->Get_Current_Frame(), 3.0 * step, 1e-3);
        }
        previous_step = z;
    }
    EXPECT_NEAR(m.p[2], 2.0, 1e-3);
    p->Release();
}

TEST(AnimationPlayer, NegativeRatePlaysBackwards)
{
    ANIMATION_DATA *d = Walk();
    Animation_Class *p = new Animation_Class(*d, -10);
    d->Release();
    Matrix_3D_Class m;
    p->Next_Frame(nullptr, m, 0.1f);
    EXPECT_NEAR(p->Get_Current_Frame(), 30.0, 1e-3);
    p->Next_Frame(nullptr, m, 0.1f);
    EXPECT_NEAR(p->Get_Current_Frame(), 29.0, 1e-3);
    p->Release();
}

TEST(AnimationPlayer, CallbackFiresOnEnteringAWrappingRange)
{
    ANIMATION_DATA *d = Walk();
    d->Set_Callback(Count_Callback, 0.9f, 0.1f);
    Animation_Class *p = new Animation_Class(*d, 30);
    Callback_Count = 0;
    Matrix_3D_Class m;
    int owner;
    // Starts inside the range (fraction 0): fires on the first step.
    p->Next_Frame(&owner, m, 0.05f);   // frame 1.5
    EXPECT_EQ(Callback_Count, 1);
    EXPECT_EQ(Callback_Owner, &owner);
    for (int i = 0; i < 16; ++i)
        p->Next_Frame(&owner, m, 0.05f);   // through 0.1 and up to 0.85
    EXPECT_EQ(Callback_Count, 1);
    for (int i = 0; i < 6; ++i)
        p->Next_Frame(&owner, m, 0.05f);   // enters 0.9 once, wraps, stays in
    EXPECT_EQ(Callback_Count, 2);
    p->Release();
    d->Release();
}

// A fast animation steps over its whole callback range between two frames
// (a throw played so fast that no frame's position lies in its release):
// the callback still fires, once per pass; a step that lands in the range
// fires it once, on the next step, as ever.
TEST(AnimationPlayer, CallbackFiresOnceWhenAStepPassesOverItsRange)
{
    ANIMATION_DATA *d = Walk();
    d->Set_Callback(Count_Callback, 0.5f, 0.6f);
    // 30 frames a second over a span of 30 (phases 0 to 1): a step of
    // 0.1 s moves a tenth of the way.
    struct Case {
        const char *what;
        float step;
        int steps;
        int fired;
    } cases[] = {
        {"steps of 0.1 land in the range", 0.1f, 7, 1},     // 0.5 is reached, fired on the step after
        {"steps jump over the range", 0.23f, 3, 1},   // 0.23, 0.46, 0.69: no position inside
        {"two passes", 0.23f, 8, 2},   // .., 0.69, 0.92, wraps, 0.12, 0.35, 0.58 (inside), on
        {"a step of a whole span and more", 1.2f, 1, 1},
    };
    for (const Case &c : cases) {
        Animation_Class *p = new Animation_Class(*d, 30);
        Callback_Count = 0;
        Matrix_3D_Class m;
        int owner;
        for (int i = 0; i < c.steps; ++i)
            p->Next_Frame(&owner, m, c.step);
        EXPECT_EQ(Callback_Count, c.fired) << c.what;
        p->Release();
    }
    d->Release();
}

// Under the simulation's rounding (toward minus infinity) a range that
// starts at phase 0 holds the animation's first position: the jets' charge
// is spent in the first fifth of their animation, which a jet paced fast
// stepped over from phase 0 in one frame, and the callback never fired.
TEST(AnimationPlayer, ACallbackFromPhaseZeroFiresUnderTheSimulationsRounding)
{
    ANIMATION_DATA *d = Walk();
    d->Set_Callback(Count_Callback, 0.0f, 0.2f);
    const int saved = Set_Rounding(0x700);
    struct Case {
        const char *what;
        float step;
    } const cases[] = {{"a step that lands past the range", 0.36f}, {"a step inside it", 0.05f}};
    for (const Case &c : cases) {
        Animation_Class *p = new Animation_Class(*d, 30);
        Callback_Count = 0;
        Matrix_3D_Class m;
        int owner;
        p->Next_Frame(&owner, m, c.step);
        p->Next_Frame(&owner, m, c.step);
        EXPECT_EQ(Callback_Count, 1) << c.what;
        p->Release();
    }
    Set_Rounding(saved);
    d->Release();
}

TEST(AnimationPlayer, BlendMixesOldRotationAndHeightOnly)
{
    ANIMATION_DATA *d = Walk();
    Animation_Class *p = new Animation_Class(*d, 0);   // stays at frame 0
    d->Release();
    Quaternion_Class old_q(Vector_3D_Class(0, 1, 0), 1.0);
    Vector_3D_Class old_t(7, 8, 9);
    p->Set_Blending_Mode(old_q, old_t);
    Matrix_3D_Class m;
    const double weights[] = {0.75, 0.5, 0.25, 0.0};
    for (double w : weights) {
        p->Next_Frame(nullptr, m, 0.1f);
        EXPECT_NEAR(m.p[1], 8 * w, 1e-9);
        EXPECT_NEAR(m.p[0], 0, 1e-9);
        EXPECT_NEAR(m.p[2], 0, 1e-9);
        // Rotation about y by w radians: row 2 is (sin, 0, cos) up to sign.
        EXPECT_NEAR(std::fabs(m.m[2][0]), std::sin(w), 1e-4) << w;
    }
    p->Release();
}

TEST(AnimationPlayer, SetFrameByNumberAndFraction)
{
    ANIMATION_DATA *d = Walk();
    Animation_Class *p = new Animation_Class(*d, 30);
    d->Release();
    Matrix_3D_Class m;
    p->Set_Frame(m, -1);
    EXPECT_NEAR(p->Get_Current_Frame(), 30.0, 1e-3);
    EXPECT_NEAR(m.p[2], 30.0, 1e-3);
    p->Set_Frame(m, 0.5f);
    EXPECT_NEAR(p->Get_Current_Frame(), 15.0, 1e-3);
    p->Set_Overlay_Frame_Rate(-12, true);
    EXPECT_FLOAT_EQ(p->Get_Frame_Rate(), 12);
    p->Set_Frame_Rate(5);
    EXPECT_FLOAT_EQ(p->Get_Frame_Rate(), 12);
    p->Set_Frame(0.0f);   // overlays are left alone
    EXPECT_NEAR(p->Get_Current_Frame(), 15.0, 1e-3);
    p->Release();
}

TEST(AnimationPlayer, LoopingSpanLeavesOutTenFrames)
{
    ANIMATION_DATA *d = Walk();
    Animation_Class *p = new Animation_Class(*d, 10);
    d->Release();
    p->Play_Looping_Mode(true);
    EXPECT_FLOAT_EQ(p->Get_Inv_Frame_Count(), 1.0f / 20);
    Matrix_3D_Class m;
    p->Next_Frame(nullptr, m, 2.05f);   // 20.5 frames: wraps at 21
    EXPECT_NEAR(p->Get_Current_Frame(), 20.5, 1e-3);
    p->Next_Frame(nullptr, m, 0.1f);
    EXPECT_NEAR(p->Get_Current_Frame(), 0.5, 1e-3);
    p->Release();
}

TEST(AnimationPlayer, ShorterTranslationKeysHoldTheirClosingKey)
{
    std::vector<ROTATION_KEY_FRAME> r = {Yaw_Key(0, 0), Yaw_Key(40, 1.0)};
    std::vector<TRANSLATION_KEY_FRAME> t = {{0, 0, 0, 0}, {10, 0, 0, 10}};
    std::string name = "short";
    ANIMATION_DATA *d = new ANIMATION_DATA(&name[0], 2, r.data(), 2, t.data(), false, 1, 1, 1);
    Animation_Class *p = new Animation_Class(*d, 1);
    d->Release();
    Matrix_3D_Class m;
    p->Next_Frame(nullptr, m, 30);
    EXPECT_NEAR(m.p[2], 20.0, 1e-6);   // the closing key (2 x last - previous), held
    p->Release();
}

TEST(AnimationPlayer, PoolReusesStorageUntilTheLastPlayerGoes)
{
    ASSERT_EQ(Animation_Class::Get_Object_Counter(), 0);
    ANIMATION_DATA *d = Walk();
    Animation_Class *a = new Animation_Class(*d);
    Animation_Class *b = new Animation_Class(*d);
    EXPECT_EQ(Animation_Class::Get_Object_Counter(), 2);
    void *a_block = a;
    a->Release();
    Animation_Class *c = new Animation_Class(*d);
    EXPECT_EQ(static_cast<void *>(c), a_block);
    b->Release();
    c->Release();
    EXPECT_EQ(Animation_Class::Get_Object_Counter(), 0);
    EXPECT_EQ(d->Get_Ref_Count(), 1);
    d->Release();
}

TEST(AnimationPlayerDeath, NanFrameRatesStop)
{
    ANIMATION_DATA *d = Walk();
    EXPECT_DEATH(Animation_Class(*d, NAN), "isnan");
    Animation_Class *p = new Animation_Class(*d, 1);
    EXPECT_DEATH(p->Set_Frame_Rate(NAN), "isnan");
    EXPECT_DEATH(Animation_Set_Class set(nullptr), "List");
    p->Release();
    d->Release();
}
