// A mission as the player gets it, through the simulation's entry point on
// the data tree (data/ beside bin/, or $MT7_DATA) at 640 x 480: the demo
// world, or the command line in $MT7_BENCH_MISSION ("c1ridge.wld" for the
// first campaign mission, "-U=FILE" after it to bring a squad):
// the mission's load (entry to its first frame), 1 000 frames each split at
// the frame's first clear of the screen into the simulation before it and
// the drawing after it (minimum, median and maximum, in milliseconds), and
// the process's peak memory, and the processor time a frame took (all the
// process's threads, the driver's among them: on a busy machine it varies
// less than the real time). Needs a display (Xvfb will do).
//
// The simulation runs on a clock of its own that moves 10 ms a reading, so
// every run steps the same mission; the figures are real time.
#include "bench/bench_data.h"
#include "bench/frame_figures.h"
#include "gameobjs/world/sim_main.h"
#include "util/timers.h"
#include "util/vesk_config.h"
#include "util/vesk_paths.h"

#include <GL/gl.h>
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

const long FRAMES = 1000;

using Clock = std::chrono::steady_clock;

Clock::time_point Entered;           // sim_main called
std::vector<Clock::time_point> Starts;   // each frame's start
std::vector<Clock::time_point> Clears;   // each frame's first clear
std::vector<double> Cpu_Starts;          // the process's processor time at each frame's start, ms
DWORD Fake_Now = 0;

DWORD Fake_Clock()
{
    return Fake_Now += 10;
}

double Cpu_Now_Ms()
{
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1.0e6;
}

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

void Report(benchmark::State &state, const char *name, const std::vector<double> &v)
{
    if (v.empty())
        return;
    const Spread s = Spread_Of(v);
    state.counters[std::string(name) + "_min_ms"] = s.min;
    state.counters[std::string(name) + "_med_ms"] = s.median;
    state.counters[std::string(name) + "_max_ms"] = s.max;
}

}  // namespace

// The frame loop asks for a waiting quit at the start of every frame with
// exactly these arguments: that marks the frame's start.
extern "C" int SDL_PeepEvents(SDL_Event *events, int count, SDL_eventaction action, Uint32 mask)
{
    using Peep = int (*)(SDL_Event *, int, SDL_eventaction, Uint32);
    static Peep real = reinterpret_cast<Peep>(dlsym(RTLD_NEXT, "SDL_PeepEvents"));
    if (!events && count == 0 && action == SDL_PEEKEVENT && mask == SDL_QUITMASK) {
        Starts.push_back(Clock::now());
        Cpu_Starts.push_back(Cpu_Now_Ms());
    }
    return real(events, count, action, mask);
}

// The first clear after a frame's start is where its drawing begins. The
// simulation fetches its GL entry points through SDL: it is handed this
// clear, which calls the driver's.
void (*Real_Clear)(GLbitfield) = nullptr;

void Timed_Clear(GLbitfield bits)
{
    if (Clears.size() < Starts.size())
        Clears.push_back(Clock::now());
    Real_Clear(bits);
}

extern "C" void *SDL_GL_GetProcAddress(const char *name)
{
    using Get = void *(*)(const char *);
    static Get real = reinterpret_cast<Get>(dlsym(RTLD_NEXT, "SDL_GL_GetProcAddress"));
    void *entry = real(name);
    if (entry && std::string(name) == "glClear") {
        Real_Clear = reinterpret_cast<void (*)(GLbitfield)>(entry);
        return reinterpret_cast<void *>(&Timed_Clear);
    }
    return entry;
}

static void BM_DemoMission(benchmark::State &state)
{
    setenv("SDL_VIDEODRIVER", "x11", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    const std::string home = "/tmp/mt7figures." + std::to_string(getpid());
    mkdir(home.c_str(), 0700);
    setenv("HOME", home.c_str(), 1);
    vesk_setgamename("mt7");
    vesk_initpaths("/bin/sh");
    vesk_insertconfig("windowed", "1");
    vesk_insertconfig("nosound", "1");
    vesk_insertconfig(SIM_FRAMES_SETTING, std::to_string(FRAMES + 1).c_str());
    if (chdir(Bench_Data_Folder().c_str()) != 0) {
        state.SkipWithError("no data tree");
        return;
    }
    // The player's bindings, as the host gives a new preference directory
    // them: the mission reads them at its start.
    {
        std::ifstream from("bindings.def", std::ios::binary);
        std::ofstream to(std::string(vesk_getprefpath()) + "/bindings.def", std::ios::binary);
        to << from.rdbuf();
    }
    for (auto _ : state) {
        Starts.clear();
        Clears.clear();
        Cpu_Starts.clear();
        Timers_Set_Clock(Fake_Clock);
        const char *mission = getenv("MT7_BENCH_MISSION");
        std::string cmdline = mission && *mission ? mission : "demo.wld";
        Entered = Clock::now();
        sim_main(&cmdline[0], nullptr);
        Timers_Set_Clock(nullptr);
    }
    if (Starts.size() < static_cast<size_t>(FRAMES) + 1 || Clears.size() < Starts.size() - 1) {
        state.SkipWithError(("the mission ran " + std::to_string(Starts.size()) + " frames, " +
                             std::to_string(Clears.size()) + " drawn; asked for " + std::to_string(FRAMES + 1))
                                .c_str());
        return;
    }
    std::vector<double> sim, draw, at;
    for (long i = 0; i < FRAMES; ++i) {
        sim.push_back(Ms(Clears[i] - Starts[i]));
        draw.push_back(Ms(Starts[i + 1] - Clears[i]));
    }
    for (long i = 0; i <= FRAMES; ++i)
        at.push_back(Ms(Starts[i] - Starts[0]));
    const Frame_Times frames = Frames_Between(at, Cpu_Starts);
    state.counters["load_ms"] = Ms(Starts[0] - Entered);
    Report(state, "sim", sim);
    Report(state, "draw", draw);
    Report(state, "frame", frames.real);
    Report(state, "cpu", frames.cpu);
    state.counters["cpu_mean_ms"] = (Cpu_Starts[FRAMES] - Cpu_Starts[0]) / FRAMES;
    // The hitches the player sees: counted, and each named on the error
    // stream.
    for (const long i : frames.hitches)
        std::fprintf(stderr, "slow frame %ld at %.0f ms: %.1f ms (sim %.1f, draw %.1f, cpu %.1f)\n", i, at[i],
                     frames.real[i], sim[i], draw[i], frames.cpu[i]);
    state.counters["slow_after_1s"] = static_cast<double>(frames.hitches.size());
    double total = Ms(Starts[FRAMES] - Starts[0]);
    state.counters["fps"] = FRAMES * 1000.0 / total;
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MiB"] = usage.ru_maxrss / 1024.0;
}
BENCHMARK(BM_DemoMission)->Iterations(1)->Unit(benchmark::kMillisecond);
