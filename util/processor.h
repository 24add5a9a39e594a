// Processor helpers: control of the floating-point units' precision and
// rounding, the time stamp, a table-driven reciprocal square root and small
// integer and floating helpers (remainder, sign, circular ranges, rectangle
// clipping). The control-word calls act on the calling thread's units only;
// the rsqrt table is built once by the main thread before any reader.
#pragma once

#include <cstdint>

// A rectangle with inclusive edges.
struct PANE {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};
static_assert(sizeof(PANE) == 16, "PANE is four 32-bit edges");

// Fields of the x87 control word (the SSE unit's MXCSR follows the rounding
// field, in its own bit position).
enum {
    FPU_PRECISION_MASK = 0x300,
    FPU_ROUNDING_MASK = 0xC00,
    FPU_ROUND_NEAREST = 0x000,
    FPU_ROUND_DOWN = 0x400,
    FPU_ROUND_UP = 0x800,
    FPU_ROUND_ZERO = 0xC00,
};

extern "C" {

// Resets the x87 unit and the SSE control/status register to their
// power-on states (round to nearest, every exception masked).
void InitFPU(void);
// Replaces the x87 precision field by the same bits of mode; returns 0.
int Set_Precision(int mode);
// Replaces the rounding field (x87 and SSE) by the same bits of mode;
// returns the previous x87 control word, which a later call may pass back.
int Set_Rounding(int mode);
// Replaces the precision field as Set_Precision does; returns the previous
// x87 control word.
int Set_Float_Exceptions_Mask(int mode);
// Reads the x87 control word and the SSE MXCSR (for checks and tests).
uint16_t Get_FPU_Control_Word(void);
uint32_t Get_SSE_Control_Word(void);

// Cache warm-up hook; does nothing.
void Fill_Cache_Lines(void *memory, int length);

// A growing 64-bit count of microseconds from the system clock; only
// differences and order have a meaning.
uint64_t Cpu_Time_Stamp(void);

void init_rsqrt_table(void);
// a * b / c with a 64-bit product, truncated toward zero. c must not be 0
// and the quotient must fit in 32 bits.
int Mul_Div(int a, int b, int c);
// Index of the highest set bit of value (>= 0); -1 for 0.
int exp_2(int value);
// IEEE remainder as one partial-remainder step of the x87 unit.
double Fmod(double x, double y);
// Fmod, moved into [0, y) when negative.
double Fmod1(double x, double y);
// -1.0 below 0, else 1.0 (also 0, -0 and NaN).
double fsign(double x);
// Negative when value lies outside the circular range from..to (going up);
// the ends are inside, under every rounding mode.
int32_t Circular_Range_Compare(float from, float to, float value);
// Clips pane to clip in place: -1 no overlap, 0 inside, 1 cut.
int Clip_Pane(PANE *pane, PANE *clip);

#ifndef MT7_SHELL_BUILD
// 1 / sqrt(x) for positive finite x; init_rsqrt_table must have run.
double rsqrt(double x);
#endif
}
