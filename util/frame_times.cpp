/*
 * Reads system clocks as fractional milliseconds: 2 seconds and 500000 nanoseconds give 2000.5.
 */
#include "util/frame_times.h"

#include <time.h>

const char FRAME_TIMES_SETTING[] = "frametimes";

namespace {

double clock_ms(clockid_t clock)
{
    timespec now;
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6;
}

}   // namespace

double Monotonic_Ms()
{
    return clock_ms(CLOCK_MONOTONIC);
}

double Process_Cpu_Ms()
{
    return clock_ms(CLOCK_PROCESS_CPUTIME_ID);
}
