/*
 * Checks the display mode table and the parts of the abstract display device that work without a
 * real display. The table is read both ways, from size and depth to a row index and from an index
 * to the row's fields. The device tests make a small concrete subclass with new, give it back
 * through Release, and watch what its lifetime does to the processor's rounding mode.
 */
#include "render/video_device.h"

#include <gtest/gtest.h>

#include "util/processor.h"

namespace {

struct Mode_Case {
    unsigned int width, height, bpp;
    int index;
};

TEST(ResolutionTable, IndexIsTheFirstRowWithThatSizeAndDepth)
{
    const Mode_Case cases[] = {
        {320, 200, 8, 0},   {640, 480, 16, 3},   {1024, 768, 32, 9}, {1600, 1200, 32, 10},
        {640, 480, 24, -1}, {1280, 1024, 32, -1}, {0, 0, 0, -1},
    };
    for (const Mode_Case &c : cases)
        EXPECT_EQ(GetResolutionIndex(c.width, c.height, c.bpp), c.index) << c.width << "x" << c.height << "x" << c.bpp;
}

TEST(ResolutionTable, RowsAnswerTheirFieldsAndUnknownModesAnswerNothing)
{
    for (int mode = 0; mode < RESOLUTION_COUNT; ++mode) {
        const VIDEO_RESOLUTION_ROW *row = GetResolutionMode(mode);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->Mode, mode);
        EXPECT_EQ(row->Reserved, 0);
        EXPECT_EQ(GetResolutionIndex(row->Width, row->Height, row->Bpp), mode);
    }
    EXPECT_EQ(GetResolutionWidth(4), 800);
    EXPECT_EQ(GetResolutionHeight(4), 600);
    EXPECT_EQ(GetResolutionBpp(4), 16);
    // Index 10 is the last row, so 11 is just past the end. -1 is what GetResolutionIndex answers
    // for an unknown mode, so that answer must be harmless here too.
    for (int mode : {11, -1}) {
        EXPECT_EQ(GetResolutionMode(mode), nullptr);
        EXPECT_EQ(GetResolutionWidth(mode), 0);
        EXPECT_EQ(GetResolutionHeight(mode), 0);
        EXPECT_EQ(GetResolutionBpp(mode), 0);
    }
}

// The abstract device with the three drawing operations doing nothing.
class Plain_Device : public Video_Device_Class {
public:
    Plain_Device() : Video_Device_Class(800, 600, 16) {}
    bool Blit() override { return true; }
    bool BlitFill(unsigned char, unsigned char, unsigned char) override { return true; }
    void swapBuffers() override {}
};

TEST(VideoDevice, RoundsTowardMinusInfinityWhileItLivesAndRestoresAfter)
{
    Set_Rounding(FPU_ROUND_NEAREST);
    Plain_Device *device = new Plain_Device;
    EXPECT_EQ(Get_FPU_Control_Word() & FPU_ROUNDING_MASK, FPU_ROUND_DOWN);
    // volatile makes the conversion happen at run time, under the rounding mode then in force,
    // instead of being folded by the compiler.
    volatile double half = -0.5;
    EXPECT_EQ(__builtin_lrint(half), -1);   // floor, not to nearest even
    EXPECT_EQ(device->getWidth(), 800u);
    EXPECT_EQ(device->getHeight(), 600u);
    EXPECT_EQ(device->getBpp(), 16u);
    EXPECT_EQ(device->Buffer_Width(), 800u);
    EXPECT_EQ(device->Buffer_Height(), 600u);
    EXPECT_EQ(device->Lock_Buffer(), nullptr);
    device->Release();
    EXPECT_EQ(Get_FPU_Control_Word() & FPU_ROUNDING_MASK, FPU_ROUND_NEAREST);
    // -0.5 lies halfway between -1 and 0, and rounding to nearest picks the even one.
    EXPECT_EQ(__builtin_lrint(half), 0);
}

TEST(VideoDevice, BuildsTheReciprocalSquareRootTable)
{
    Plain_Device *device = new Plain_Device;
    EXPECT_NEAR(rsqrt(4.0), 0.5, 0.00001);
    device->Release();
}

}  // namespace
