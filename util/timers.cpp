/*
 * Turns a wrapping millisecond clock into seconds and measures frames by it. clock_seconds widens
 * the reading, Reset takes the starting point, and Advance takes each later step as the difference
 * from Last_Time. The readers choose by Fixed_Mode between these measured values and ones built
 * from Fixed_Step.
 */
#include "util/timers.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>

namespace {

const int32_t INITIAL_FRAME_COUNT = 256;
const double DEFAULT_FRAME_RATE = 25.0;
const double DEFAULT_MAX_STEP = 1.0;
const double MIN_FRAME_RATE = 10.0;
const double MAX_FRAME_RATE = 260.0;
const float RESET_STEP = 0.01f;   // stored from a float on purpose
const double SECONDS_PER_TICK = 0.001;

DWORD (*clock_source)() = timeGetTime;

// The 32-bit clock wraps after 49.7 days; counting the wraps keeps the
// readings growing, so a frame never waits for the clock to catch up.
uint64_t clock_wraps = 0;
DWORD last_reading = 0;

double clock_seconds()
{
    DWORD reading = clock_source();
    // A reading below the previous one counts as one wrap: 4294967295 followed by 4 gives
    // 4294967300 ms.
    if (reading < last_reading)
        clock_wraps += uint64_t(1) << 32;
    last_reading = reading;
    return static_cast<double>(clock_wraps + reading) * SECONDS_PER_TICK;
}

} // namespace

Timers_Class Timer;

void Timers_Set_Clock(DWORD (*clock)())
{
    clock_source = clock ? clock : timeGetTime;
    // The wrap state belongs to the old clock; if kept, a new clock starting lower would be taken
    // for a wrap.
    clock_wraps = 0;
    last_reading = 0;
}

Timers_Class::Timers_Class()
    : Start_Time(0), Step(0), Last_Time(0), Fixed_Step(1.0), Min_Frame_Time(0),
      Max_Step(DEFAULT_MAX_STEP), Frame_Count(INITIAL_FRAME_COUNT), Fixed_Mode(false)
{
    SDL_Init(SDL_INIT_NOPARACHUTE);
    Restart();
}

void Timers_Class::Restart()
{
    Frame_Count = INITIAL_FRAME_COUNT;
    Max_Step = DEFAULT_MAX_STEP;
    Reset();
    // Has to come before Cap_Frame_Rate, which in fixed mode would set no minimum instead of 1/25
    // s.
    Set_Time_Mode();
    Cap_Frame_Rate(DEFAULT_FRAME_RATE);
}

Timers_Class::Timers_Class(const Timers_Class &other)
{
    *this = other;
}

Timers_Class &Timers_Class::operator=(const Timers_Class &other)
{
    Start_Time = other.Start_Time.load();
    Step = other.Step.load();
    Last_Time = other.Last_Time.load();
    Fixed_Step = other.Fixed_Step.load();
    Min_Frame_Time = other.Min_Frame_Time;
    Max_Step = other.Max_Step;
    Frame_Count = other.Frame_Count.load();
    Fixed_Mode = other.Fixed_Mode.load();
    return *this;
}

void Timers_Class::Reset()
{
    Step = RESET_STEP;
    Start_Time = Last_Time = clock_seconds();
}

void Timers_Class::Update_Timer()
{
    Advance(Min_Frame_Time);
}

void Timers_Class::Update_Timer_Uncapped()
{
    Advance(0);
}

void Timers_Class::Advance(double minStep)
{
    ++Frame_Count;
    double now;
    // Last_Time stays put while this spins, so each pass measures the whole frame again. At a cap
    // of 25 the minimum is 0.04 s, and a frame that took 15 ms waits about 25 more.
    do {
        now = clock_seconds();
        Step = now - Last_Time;
    } while (Step < minStep);
    if (Max_Step < Step)
        Step = Max_Step;
    // Takes the true reading, not the shortened step: after a 3 s stall the frame reports 1 s and
    // the other 2 are dropped, not carried into the next frame.
    Last_Time = now;
}

void Timers_Class::Set_Time_Mode(double step)
{
    Fixed_Mode = true;
    Fixed_Step = step;
}

void Timers_Class::Set_Time_Mode()
{
    Fixed_Mode = false;
    Fixed_Step = 1.0;
}

void Timers_Class::Cap_Frame_Rate(double framesPerSecond)
{
    if (Fixed_Mode) {
        Min_Frame_Time = 0;
        return;
    }
    double rate = framesPerSecond < MIN_FRAME_RATE ? MIN_FRAME_RATE
                  : framesPerSecond > MAX_FRAME_RATE ? MAX_FRAME_RATE : framesPerSecond;
    Min_Frame_Time = 1.0 / rate;
}

double Timers_Class::Elapsed_Time() const
{
    // Reset leaves Frame_Count alone, so just after Restart a fixed step of 0.5 gives 128 s here,
    // not 0.
    return Fixed_Mode ? Frame_Count * Fixed_Step : Last_Time - Start_Time;
}

double Timers_Class::Total_Time() const
{
    return Fixed_Mode ? Frame_Count * Fixed_Step : Last_Time.load();
}

double Timers_Class::Time_Step() const
{
    return Fixed_Mode ? Fixed_Step.load() : Step.load();
}

void timers_ConsoleEdit(int argumentCount, char *text)
{
    if (argumentCount <= 0) {
        Timer.Set_Time_Mode();
    } else {
        float step = NAN;
        // "%f" also accepts the text "nan", hence the extra test. Unusable text leaves the mode as
        // it was.
        if (text && sscanf(text, "%f", &step) == 1 && !std::isnan(step))
            Timer.Set_Time_Mode(step);
    }
    Timer.Reset();
}
