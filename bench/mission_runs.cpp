// Every mission of our data over its fought run: the play-through tests'
// runs (tests/play and tests/play/missions, the scripted players on their
// event files, fixed seed and step), each run again with "frametimes = 1",
// and one row a run of the figures the game logged for the mission it is
// named for (the first game's, in a run of two players):
//   load_ms        the front end's launch to the mission's first frame drawn
//   frame_med_ms, frame_max_ms   real time a frame, the second frame to the
//                  last (the first ends the load)
//   cpu_med_ms     processor time a frame (all the game's threads, the
//                  software renderer's among them)
//   slow_after_1s  frames over 50 ms (real or processor time) once the
//                  mission has run a second, the first few also named on
//                  the error stream
//   peak_MiB       the game process's peak memory by the mission's end
//                  (the front end's before it in the same process)
//   frames         frames drawn
//   load_avg       the machine's load (one minute's average) as the run
//                  ended: the figures of a busy machine are slower
// The test programs are found beside this one (a build with the tests and
// the benchmarks), or in $MT7_TEST_BIN. Needs a display (run it under
// tests/support/own_display.sh); each run's output is kept in
// $TMPDIR/mt7-mission-runs/RUN.out. LP_NUM_THREADS, when set, is passed on
// to Mesa's software renderer and named in the context. The runs go one
// after another, so that they do not share the processors (the network
// arena's two games run side by side, as a match has them).
#include "bench/bench_data.h"
#include "bench/frame_figures.h"
#include "tests/support/mission_log.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const size_t HITCHES_NAMED = 5;

struct Fought_Run {
    const char *name;      // the row
    const char *program;   // the test program
    const char *test;      // its test
};

const Fought_Run RUNS[] = {
    {"c1ridge_victory", "test_play_gl", "PlayThrough.FirstCampaignMissionFoughtToAVictory"},
    {"c1ridge_defeat", "test_play_gl", "PlayThrough.FirstCampaignMissionFoughtToADefeat"},
    {"c2convoy_victory", "test_play_missions_gl", "MissionRun.ConvoyInterceptFoughtToAVictory"},
    {"c2convoy_defeat", "test_play_missions_gl", "MissionRun.ConvoyInterceptFoughtToADefeat"},
    {"c3relay_victory", "test_play_missions_gl", "MissionRun.RelayStationFoughtToAVictory"},
    {"c3relay_defeat", "test_play_missions_gl", "MissionRun.RelayStationFoughtToADefeat"},
    {"c4bastn_victory", "test_play_missions_gl", "MissionRun.BastionLineFoughtToAVictory"},
    {"c4bastn_defeat", "test_play_missions_gl", "MissionRun.BastionLineFoughtToADefeat"},
    {"t1basics_victory", "test_play_missions_gl", "MissionRun.BasicMovementWalkedToItsEnd"},
    {"t1basics_defeat", "test_play_missions_gl", "MissionRun.BasicMovementFailedWhenTheTimeIsUp"},
    {"t2gunnry_victory", "test_play_missions_gl", "MissionRun.GunneryRangeShotToItsEnd"},
    {"t2gunnry_defeat", "test_play_missions_gl", "MissionRun.GunneryRangeFailedWhenTheRangeCloses"},
    {"ashfield_victory", "test_play_missions_gl", "MissionRun.AshfieldLineFoughtToAVictory"},
    {"ashfield_defeat", "test_play_missions_gl", "MissionRun.AshfieldLineLostWhenTheCeaseFireIsSigned"},
    {"karst_victory", "test_play_missions_gl", "MissionRun.KarstFordFoughtToAVictory"},
    {"karst_defeat", "test_play_missions_gl", "MissionRun.KarstFordFailedWhenTheReliefArrives"},
    {"instant_victory", "test_play_missions_gl", "MissionRun.InstantActionFoughtToAVictory"},
    {"instant_defeat", "test_play_missions_gl", "MissionRun.InstantActionFoughtToADefeat"},
    {"arena_duel", "test_play_missions_gl", "NetworkArena.TheArenasDuelIsWonAtTheFirstKill"},
};

// The folder of this program, or $MT7_TEST_BIN.
std::string Test_Bin()
{
    const char *bin = getenv("MT7_TEST_BIN");
    return bin && *bin ? bin : Bench_Bin_Folder();
}

// The machine's load average over the last minute; -1 when unknown.
double Load_Average()
{
    double load = -1;
    if (FILE *file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &load) != 1)
            load = -1;
        std::fclose(file);
    }
    return load;
}

std::string Read_All(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the test with the frame times on, its output (the games' logs with
// it) into `output`; its exit status, -1 when it could not run.
int Run_Test(const Fought_Run &run, const std::string &output)
{
    const std::string program = Test_Bin() + "/" + run.program;
    const std::string filter = std::string("--gtest_filter=") + run.test;
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0)
            _exit(127);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        // Every start of the game takes the setting; the times of each
        // step, and a second player's whole output, are printed.
        setenv("MT7_PLAY_SETTINGS", "frametimes = 1\n", 1);
        setenv("MT7_PLAY_TIMES", "1", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("ALSOFT_DRIVERS", "null", 0);
        execl(program.c_str(), program.c_str(), filter.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_FoughtRun(benchmark::State &state, const Fought_Run &run)
{
    const char *tmp = getenv("TMPDIR");
    const std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/mt7-mission-runs";
    mkdir(folder.c_str(), 0700);
    const std::string output = folder + "/" + run.name + ".out";
    int status = -1;
    for (auto _ : state)
        status = Run_Test(run, output);
    const std::vector<Mission_Log> missions = Read_Mission_Logs(Read_All(output));
    if (status != 0) {
        state.SkipWithError(("the run failed (" + std::to_string(status) + "): " + output).c_str());
        return;
    }
    // The mission the run is named for: the first flown on the world of
    // its last (a campaign run may fly the missions before it first; of
    // two players, the first to report is the host).
    const Mission_Log *fought = nullptr;
    for (const Mission_Log &m : missions)
        if (!fought && m.world == missions.back().world)
            fought = &m;
    if (!fought || fought->at.size() < 2 || fought->loadBegan < 0) {
        state.SkipWithError(("no mission's frame times in " + output).c_str());
        return;
    }
    const Frame_Times frames = Frames_Between(fought->at, fought->cpu);
    const Spread real = Spread_Of(frames.real), cpu = Spread_Of(frames.cpu);
    state.SetLabel(fought->world);
    state.counters["load_ms"] = fought->at[0] - fought->loadBegan;
    state.counters["frame_med_ms"] = real.median;
    state.counters["frame_max_ms"] = real.max;
    state.counters["cpu_med_ms"] = cpu.median;
    state.counters["slow_after_1s"] = static_cast<double>(frames.hitches.size());
    state.counters["peak_MiB"] = fought->peakKiB / 1024.0;
    state.counters["frames"] = static_cast<double>(fought->at.size());
    state.counters["load_avg"] = Load_Average();
    // The first hitches by the game's number of the frame (the first drawn
    // is 0); the run's output holds every frame.
    for (size_t n = 0; n < frames.hitches.size() && n < HITCHES_NAMED; ++n) {
        const long i = frames.hitches[n];
        std::fprintf(stderr, "%s: slow frame %ld at %.0f ms: %.1f ms (cpu %.1f)\n", run.name, i + 1,
                     fought->at[i] - fought->at[0], frames.real[i], frames.cpu[i]);
    }
    if (frames.hitches.size() > HITCHES_NAMED)
        std::fprintf(stderr, "%s: %zu slow frames more\n", run.name, frames.hitches.size() - HITCHES_NAMED);
}

}   // namespace

// One table: the counters in columns, whatever the command line says first.
int main(int argc, char **argv)
{
    std::vector<char *> args(argv, argv + argc);
    char tabular[] = "--benchmark_counters_tabular=true";
    args.insert(args.begin() + 1, tabular);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    const char *threads = getenv("LP_NUM_THREADS");
    benchmark::AddCustomContext("LP_NUM_THREADS", threads ? threads : "(unset)");
    for (const Fought_Run &run : RUNS)
        benchmark::RegisterBenchmark(run.name, BM_FoughtRun, run)
            ->Iterations(1)
            ->UseRealTime()
            ->Unit(benchmark::kSecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
