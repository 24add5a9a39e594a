#include "util/timers.h"

#include <gtest/gtest.h>

namespace timers_test {

namespace {

// A clock that advances by `tick` milliseconds at every reading, from
// `now`, so the busy wait always ends.
DWORD fake_now = 0;
DWORD fake_tick = 1;

DWORD fake_clock()
{
    DWORD reading = fake_now;
    fake_now += fake_tick;
    return reading;
}

class FrameTimer : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake_now = 100000;
        fake_tick = 1;
        Timers_Set_Clock(fake_clock);
    }
    void TearDown() override { Timers_Set_Clock(nullptr); }
};

TEST_F(FrameTimer, ConstructedInRealTimeAt25FramesPerSecond)
{
    Timers_Class timer;
    EXPECT_FALSE(timer.Is_Fixed_Mode());
    EXPECT_DOUBLE_EQ(timer.Get_Min_Frame_Time(), 1.0 / 25.0);
    EXPECT_EQ(timer.Get_Max_Step(), 1.0);
    EXPECT_EQ(timer.Get_Frame_Count(), 256);
    EXPECT_EQ(timer.Time_Step(), 0.009999999776482582);
}

TEST_F(FrameTimer, CapIsClampedInRealTimeAndAbsentInFixedMode)
{
    Timers_Class timer;
    struct Case {
        double fps;
        double minFrameTime;
    };
    for (Case c : {Case{5, 0.1}, Case{1000, 1.0 / 260}, Case{60, 1.0 / 60}, Case{10, 0.1}}) {
        timer.Cap_Frame_Rate(c.fps);
        EXPECT_DOUBLE_EQ(timer.Get_Min_Frame_Time(), c.minFrameTime) << c.fps;
    }
    timer.Set_Time_Mode(0.05);
    timer.Cap_Frame_Rate(60);
    EXPECT_EQ(timer.Get_Min_Frame_Time(), 0.0);
    // Switching back keeps the cap of the mode it was set in.
    timer.Set_Time_Mode();
    EXPECT_EQ(timer.Get_Min_Frame_Time(), 0.0);
}

TEST_F(FrameTimer, UpdateWaitsOutTheCap)
{
    Timers_Class timer;
    timer.Cap_Frame_Rate(50);   // 20 ms
    timer.Reset();
    DWORD before = fake_now;
    timer.Update_Timer();
    // Millisecond resolution: the first reading at or past 20 ms ends it.
    EXPECT_GE(timer.Time_Step(), 0.020 - 1e-9);
    EXPECT_LT(timer.Time_Step(), 0.0215);
    EXPECT_GE(fake_now - before, 20u);
    EXPECT_EQ(timer.Elapsed_Time(), timer.Time_Step());
    EXPECT_NEAR(timer.Total_Time(), 100.0 + timer.Time_Step(), 0.0015);
    EXPECT_EQ(timer.Get_Frame_Count(), 257);
}

// A step of work that is not a frame counts and measures like one, without
// waiting for the cap.
TEST_F(FrameTimer, UncappedUpdateTakesTheStepWithoutWaiting)
{
    Timers_Class timer;
    timer.Cap_Frame_Rate(50);   // 20 ms
    timer.Reset();
    fake_now += 3;
    DWORD before = fake_now;
    timer.Update_Timer_Uncapped();
    EXPECT_EQ(fake_now - before, 1u);   // one reading of the clock
    EXPECT_NEAR(timer.Time_Step(), 0.004, 1e-9);
    EXPECT_EQ(timer.Get_Frame_Count(), 257);
    EXPECT_DOUBLE_EQ(timer.Get_Min_Frame_Time(), 0.020);   // the cap stays for frames
}

TEST_F(FrameTimer, LongPauseIsReportedAsTheMaximumStep)
{
    Timers_Class timer;
    timer.Reset();
    fake_now += 2000;   // two seconds away
    timer.Update_Timer();
    EXPECT_EQ(timer.Time_Step(), 1.0);
    timer.Set_Max_Step(1.0 / 15);
    fake_now += 500;
    timer.Update_Timer();
    EXPECT_DOUBLE_EQ(timer.Time_Step(), 1.0 / 15);
}

TEST_F(FrameTimer, FixedModeCountsFrames)
{
    Timers_Class timer;
    timer.Set_Time_Mode(0.05);
    timer.Reset();
    for (int i = 0; i < 10; ++i)
        timer.Update_Timer();
    EXPECT_DOUBLE_EQ(timer.Total_Time(), (256 + 10) * 0.05);
    EXPECT_DOUBLE_EQ(timer.Elapsed_Time(), (256 + 10) * 0.05);
    EXPECT_EQ(timer.Time_Step(), 0.05);
}

TEST_F(FrameTimer, ClockWrapKeepsTimeGrowing)
{
    // Without counting the wrap the step would be about -4.3 million seconds
    // and the wait for the cap would last 49 days.
    fake_now = 0xFFFFFFF0u;
    Timers_Class timer;
    timer.Cap_Frame_Rate(100);
    timer.Reset();
    double before = timer.Total_Time();
    fake_now = 5;   // the clock wrapped 20 ms after the reset read it
    timer.Update_Timer();
    EXPECT_NEAR(timer.Time_Step(), 0.020, 1e-6);
    EXPECT_GT(timer.Total_Time(), before);
}

TEST_F(FrameTimer, ConsoleEditSwitchesModesAndResets)
{
    Timers_Class saved = Timer;
    char number[] = "0.125";
    char junk[] = "fast";
    char notANumber[] = "nan";
    timers_ConsoleEdit(1, number);
    EXPECT_TRUE(Timer.Is_Fixed_Mode());
    EXPECT_EQ(Timer.Time_Step(), 0.125);
    timers_ConsoleEdit(1, junk);
    EXPECT_TRUE(Timer.Is_Fixed_Mode());
    EXPECT_EQ(Timer.Time_Step(), 0.125);
    timers_ConsoleEdit(1, notANumber);
    EXPECT_EQ(Timer.Time_Step(), 0.125);
    timers_ConsoleEdit(0, nullptr);
    EXPECT_FALSE(Timer.Is_Fixed_Mode());
    EXPECT_EQ(Timer.Time_Step(), 0.009999999776482582);
    Timer = saved;
}

} // namespace

}  // namespace timers_test
