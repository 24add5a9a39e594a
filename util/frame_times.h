// "frametimes = 1", a benchmark's setting: the front end logs the moment it
// launches a mission, and the simulation the moment each frame of it was
// drawn with the process's processor time then, and its peak memory, for
// the mission-runs benchmark to take its figures from the log. The clocks
// here are what those lines read; any thread may call them.
#pragma once

extern const char FRAME_TIMES_SETTING[];

// The monotonic clock, which every process of the machine shares, in
// milliseconds.
double Monotonic_Ms();
// This process's processor time (all its threads), in milliseconds.
double Process_Cpu_Ms();
