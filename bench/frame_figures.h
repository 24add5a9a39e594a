// What the drawing benchmarks make of a mission's frames: each frame's real
// and processor time from clock readings taken at the frames' boundaries,
// their least, median and greatest, and the hitches (frames over 50 ms once
// the mission has run a second).
#pragma once

#include <algorithm>
#include <vector>

// A frame this long or longer, in real or processor time, is a hitch the
// player sees.
const double HITCH_MS = 50.0;
// The first second's frames (the driver compiling its shaders) are no
// hitches.
const double SETTLING_MS = 1000.0;

struct Spread {
    double min = 0, median = 0, max = 0;
};

// The least, median and greatest of the values; zeros when there are none.
inline Spread Spread_Of(std::vector<double> values)
{
    Spread s;
    if (values.empty())
        return s;
    std::sort(values.begin(), values.end());
    s.min = values.front();
    s.median = values[values.size() / 2];
    s.max = values.back();
    return s;
}

// Frame i runs from reading i to reading i + 1 of both clocks (real and
// processor time, in milliseconds; the shorter list counts).
struct Frame_Times {
    std::vector<double> real, cpu;
    std::vector<long> hitches;   // the frames over HITCH_MS after SETTLING_MS
};

inline Frame_Times Frames_Between(const std::vector<double> &at, const std::vector<double> &cpuAt)
{
    Frame_Times t;
    const size_t readings = std::min(at.size(), cpuAt.size());
    for (size_t i = 0; i + 1 < readings; ++i) {
        t.real.push_back(at[i + 1] - at[i]);
        t.cpu.push_back(cpuAt[i + 1] - cpuAt[i]);
        if (at[i] - at[0] > SETTLING_MS && (t.real.back() > HITCH_MS || t.cpu.back() > HITCH_MS))
            t.hitches.push_back(static_cast<long>(i));
    }
    return t;
}
