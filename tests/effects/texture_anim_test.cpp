// Texture animation: frames stepped over a duration once the first frame
// has been taken, the rectangle handed out, and the last frame held.
#include "effects/texture_anim.h"

#include <gtest/gtest.h>

#include <cstring>

#include "render/face_material.h"

namespace texture_anim_test {

class TextureAnimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ANIM_PARAM p{};
        strcpy(p.textureName, "flames.tga");
        p.frameCount = 4;
        p.frames = frames;
        p.frameWidth = 0.25f;
        p.frameHeight = 0.5f;
        p.userWord = 21;
        def = new CTextureAnimationDef(&p);
    }
    void TearDown() override { def->Release(); }

    ANIM_UV frames[4] = {{0, 0}, {0.25f, 0}, {0.5f, 0}, {0.75f, 0}};
    CTextureAnimationDef *def = nullptr;
};

// Four frames over 1 s: a frame every 1 / 5 s; done after 0.8 s.
TEST_F(TextureAnimTest, FramesInFixedSteps)
{
    CTextureAnimation anim(def, 1.0f);
    EXPECT_EQ(def->Get_Ref_Count(), 2);
    ANIM_FRAME *f = anim.CurrentFrame();
    EXPECT_EQ(f->umin, 0);
    EXPECT_EQ(f->umax, 0.25f);
    EXPECT_EQ(f->vmax, 0.5f);
    EXPECT_EQ(f->userWord, 21u);
    EXPECT_EQ(f->material, def->material);
    const struct {
        int frame;
        bool done;
    } steps[] = {{0, false}, {1, false}, {1, false}, {2, false}, {2, false},
                 {3, false}, {3, false}, {3, true},  {3, true}};
    // Steps of 0.1 s, nudged so that no sum lands on a frame's edge.
    anim.Animate(0.05);
    for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
        anim.Animate(0.1);
        EXPECT_EQ(anim.Frame(), steps[i].frame) << "after " << 0.15 + 0.1 * i << " s";
        EXPECT_EQ(anim.Is_Done(), steps[i].done) << "after " << 0.15 + 0.1 * i << " s";
    }
    EXPECT_FLOAT_EQ(anim.CurrentFrame()->umin, 0.75f);
}

TEST_F(TextureAnimTest, TimeRunsOnlyOnceAFrameWasTaken)
{
    CTextureAnimation anim(def, 1.0f);
    anim.Animate(0.5);
    EXPECT_EQ(anim.Frame(), 0);
    anim.CurrentFrame();
    anim.Animate(0.5);   // two frames at once
    EXPECT_EQ(anim.Frame(), 2);
    anim.Animate(100.0);   // never past the last
    EXPECT_EQ(anim.Frame(), 3);
    EXPECT_TRUE(anim.Is_Done());
}

// A single frame lasts the whole duration; an animation of no length ends
// at once instead of looping for ever.
TEST_F(TextureAnimTest, SingleFramesAndNoDuration)
{
    def->param.frameCount = 1;
    CTextureAnimation single(def, 1.0f);
    single.CurrentFrame();
    single.Animate(0.9);
    EXPECT_FALSE(single.Is_Done());
    single.Animate(0.2);
    EXPECT_TRUE(single.Is_Done());
    EXPECT_EQ(single.Frame(), 0);
    def->param.frameCount = 4;
    CTextureAnimation none(def, 0.0f);
    none.CurrentFrame();
    none.Animate(0.01);
    EXPECT_TRUE(none.Is_Done());
    EXPECT_EQ(none.Frame(), 3);
}

}   // namespace texture_anim_test
