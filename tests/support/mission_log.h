// The missions a game's log tells of when it ran with "frametimes = 1": for
// each, its world, where its load began (the front end's launch, else the
// simulation's entry), the clocks at each frame drawn and the process's peak
// memory at its end. The mission-runs benchmark (bench/) reads them from the
// output of the play-through runs, which carries every game's log; the
// simulation's test checks that what it logs reads back.
#pragma once

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

struct Mission_Log {
    std::string world;             // "c2convoy.wld"; "" for a world of the command line
    double loadBegan = -1;         // ms on the monotonic clock; -1 when not logged
    std::vector<double> at, cpu;   // each frame's end: monotonic clock, processor time (ms)
    long peakKiB = -1;
};

// The missions in the order their ends were logged. A mission whose end
// (its peak memory) is missing is left out.
inline std::vector<Mission_Log> Read_Mission_Logs(const std::string &output)
{
    static const char LAUNCHED[] = "shell: launched at ", ENTERED[] = "sim_main: entered at ",
                      WORLD[] = "sim_main: game type ", FRAME[] = "sim_main: frame ", PEAK[] = "sim_main: peak memory ";
    std::vector<Mission_Log> missions;
    Mission_Log now;
    double launched = -1;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        const char *text = line.c_str();
        const char *at = nullptr;
        double clock = 0, cpu = 0;
        size_t frame = 0;
        long kib = 0;
        char world[256] = {};
        if ((at = std::strstr(text, LAUNCHED)) && std::sscanf(at + sizeof LAUNCHED - 1, "%lf ms", &clock) == 1) {
            launched = clock;
        } else if ((at = std::strstr(text, ENTERED)) && std::sscanf(at + sizeof ENTERED - 1, "%lf ms", &clock) == 1) {
            // A new mission: the front end's launch before it began its load.
            now = Mission_Log();
            now.loadBegan = launched >= 0 ? launched : clock;
            launched = -1;
        } else if ((at = std::strstr(text, WORLD)) &&
                   std::sscanf(at + sizeof WORLD - 1, "%*d, world \"%255[^\"]\"", world) == 1) {
            now.world = world;
        } else if ((at = std::strstr(text, FRAME)) &&
                   std::sscanf(at + sizeof FRAME - 1, "%zu drawn at %lf ms, %lf ms", &frame, &clock, &cpu) == 3) {
            // Only the next frame in order is taken: one reading a frame.
            if (frame == now.at.size()) {
                now.at.push_back(clock);
                now.cpu.push_back(cpu);
            }
        } else if ((at = std::strstr(text, PEAK)) && std::sscanf(at + sizeof PEAK - 1, "%ld KiB", &kib) == 1) {
            now.peakKiB = kib;
            missions.push_back(now);
            now = Mission_Log();
        }
    }
    return missions;
}
