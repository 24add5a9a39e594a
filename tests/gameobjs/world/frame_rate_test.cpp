#include "gameobjs/world/frame_rate.h"

#include <gtest/gtest.h>

#include "render/graphbuf.h"
#include "tests/support/recording_camera.h"
#include "util/timers.h"

namespace {

// A camera whose video memory in use the test sets.
class Memory_Camera : public Recording_Camera {
public:
    explicit Memory_Camera(Graphic_Buffer_Class *buffer) : Recording_Camera(buffer) {}
    int Video_Memory_Used() override { return Memory; }
    int Memory = 0;
};

struct Frame_Rate_Test : ::testing::Test {
    Frame_Rate_Test() : buffer(new Graphic_Buffer_Class(640, 480, 4)), camera(buffer)
    {
        Timer.Set_Time_Mode(0.1);
    }
    ~Frame_Rate_Test() override
    {
        Timer.Set_Time_Mode();
        buffer->Release();
    }
    Graphic_Buffer_Class *buffer;
    Memory_Camera camera;
};

TEST_F(Frame_Rate_Test, FirstShowReportsAtOnceThenEveryInterval)
{
    Frame_Rate_Class *display = new Frame_Rate_Class(nullptr, nullptr, 2.0f);
    display->Show(&camera, 500);
    // One frame over the starting 100 s and its step.
    EXPECT_NEAR(display->Get_Frames_Per_Second(), 1 / 100.1, 1e-6);
    EXPECT_FLOAT_EQ(display->Get_Triangles_Per_Frame(), 500.0f);
    for (int i = 0; i < 19; ++i)
        display->Show(&camera, 100);
    EXPECT_NEAR(display->Get_Frames_Per_Second(), 1 / 100.1, 1e-6);   // not yet 2 s
    display->Show(&camera, 300);
    EXPECT_NEAR(display->Get_Frames_Per_Second(), 10.0f, 1e-3);
    EXPECT_NEAR(display->Get_Milliseconds(), 100.0f, 1e-2);
    EXPECT_FLOAT_EQ(display->Get_Triangles_Per_Frame(), 110.0f);
    display->Release();
}

TEST_F(Frame_Rate_Test, VideoMemoryChangeForcesAReport)
{
    Frame_Rate_Class *display = new Frame_Rate_Class(nullptr, nullptr, 2.0f);
    display->Show(&camera, 0);
    display->Show(&camera, 0);
    camera.Memory = 8000000;
    display->Show(&camera, 0);
    EXPECT_FLOAT_EQ(display->Get_Video_Megabytes(), 8.0f);
    EXPECT_NEAR(display->Get_Frames_Per_Second(), 10.0f, 1e-3);
    display->Release();
}

} // namespace
