// The frame timer: Timer, the program's one Timers_Class, measures frame time
// in seconds. The main loop advances it once per frame (Update_Timer, which
// busy-waits out the frame-rate cap on the host's millisecond clock);
// everything that moves reads Time_Step. Fixed mode counts every frame as one
// fixed step. Only the main thread updates it; other threads read it (the
// network's keep-alive thread times its resends by it), so what the readers
// read is held in atomics.
#pragma once

#include <atomic>
#include <cstdint>

#include "host/win32.h"

class Timers_Class {
public:
    Timers_Class();
    Timers_Class(const Timers_Class &other);
    Timers_Class &operator=(const Timers_Class &other);

    void Reset();
    // Back to the state the program starts with: the frame count from 256,
    // real time, the default cap and longest step. A mission begins with
    // it, so that one flown after another in the same process counts the
    // same frames and reads the same fixed-step times as the first.
    void Restart();
    void Update_Timer();
    // Advances as Update_Timer does without waiting out the cap: for steps
    // of work that are not frames on the screen (a world's records loading).
    void Update_Timer_Uncapped();
    void Set_Time_Mode(double step);   // fixed mode with that step
    void Set_Time_Mode();              // real time
    // Frames per second, clamped to 10 to 260 in real time; no cap in fixed
    // mode. A later switch of mode keeps the cap set here.
    void Cap_Frame_Rate(double framesPerSecond);

    double Elapsed_Time() const;   // seconds since Reset (fixed: frames x step)
    double Total_Time() const;     // the clock at the last update (fixed: frames x step)
    double Time_Step() const;      // the last frame's length

    // The longest step a real-time frame reports (1 s unless changed; the
    // world shortens it for cinematics).
    void Set_Max_Step(double seconds) { Max_Step = seconds; }
    double Get_Max_Step() const { return Max_Step; }
    double Get_Min_Frame_Time() const { return Min_Frame_Time; }
    int32_t Get_Frame_Count() const { return Frame_Count; }
    bool Is_Fixed_Mode() const { return Fixed_Mode; }

private:
    // Counts a frame and takes its step, waiting until it is minStep long.
    void Advance(double minStep);

    std::atomic<double> Start_Time;   // clock reading at the last Reset
    std::atomic<double> Step;         // length of the last real-time frame
    std::atomic<double> Last_Time;    // clock reading at the last update
    std::atomic<double> Fixed_Step;   // step of fixed mode; 1.0 in real time
    double Min_Frame_Time;            // 1 / cap; 0 for no cap
    double Max_Step;
    std::atomic<int32_t> Frame_Count;   // counts every update from 256
    std::atomic<bool> Fixed_Mode;
};

extern Timers_Class Timer;

// Console handler: with no argument selects real time; else fixed mode with
// the step read from text ("%f"), when it holds a number; then resets.
void timers_ConsoleEdit(int argumentCount, char *text);

// The millisecond clock the timer reads (timeGetTime unless replaced); tests
// replace it to control time. Null restores timeGetTime.
void Timers_Set_Clock(DWORD (*clock)());
