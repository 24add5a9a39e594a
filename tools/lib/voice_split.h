// Cuts one recording of many spoken lines, each followed by a long pause,
// into the lines: the voice generator speaks a whole voice in one run of
// the synthesiser and cuts it here. A pause is a run of near-silence at
// least VOICE_SPLIT_PAUSE long; shorter pauses (between words and
// sentences) stay inside a line. Plain C++, any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The break the generator puts after each line, and the shortest silence
// taken for one (well above a sentence's pause, well below the break).
constexpr int VOICE_SPLIT_BREAK_MS = 1500;
constexpr int VOICE_SPLIT_PAUSE_MS = 1000;
// Silence kept before and after each line.
constexpr int VOICE_SPLIT_MARGIN_MS = 40;

struct Voice_Segment {
    size_t first = 0, end = 0;   // samples [first, end)
};

// The spoken stretches of 16-bit mono samples at `rate`, margins included;
// true when there are exactly `expected` of them.
bool Voice_Split(const std::vector<int16_t> &samples, int rate, size_t expected, std::vector<Voice_Segment> *segments);
