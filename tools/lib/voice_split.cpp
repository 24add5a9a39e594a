#include "tools/lib/voice_split.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Below this magnitude a sample counts as silence (the filtered tail of a
// line rings faintly).
const int VOICE_SILENCE_LEVEL = 96;
const int VOICE_MS_PER_SECOND = 1000;

}  // namespace

bool Voice_Split(const std::vector<int16_t> &samples, int rate, size_t expected, std::vector<Voice_Segment> *segments)
{
    segments->clear();
    const size_t pause = size_t(rate) * VOICE_SPLIT_PAUSE_MS / VOICE_MS_PER_SECOND;
    const size_t margin = size_t(rate) * VOICE_SPLIT_MARGIN_MS / VOICE_MS_PER_SECOND;
    const size_t n = samples.size();
    size_t i = 0;
    while (i < n) {
        // The next sound, then the next silence at least a pause long.
        while (i < n && std::abs(int(samples[i])) < VOICE_SILENCE_LEVEL)
            ++i;
        if (i == n)
            break;
        const size_t start = i;
        size_t last_sound = i;
        while (i < n && i - last_sound <= pause) {
            if (std::abs(int(samples[i])) >= VOICE_SILENCE_LEVEL)
                last_sound = i;
            ++i;
        }
        Voice_Segment s;
        s.first = start > margin ? start - margin : 0;
        s.end = std::min(n, last_sound + 1 + margin);
        segments->push_back(s);
    }
    return segments->size() == expected;
}
