// Cutting one recording of many lines at the long breaks after each line:
// the pauses inside a line stay, a line keeps a little silence either side.
#include "tools/lib/voice_split.h"

#include <gtest/gtest.h>

namespace voice_split_test {

const int RATE = 1000;   // one sample a millisecond keeps the cases readable

// A recording from (milliseconds of sound, milliseconds of silence) pairs.
std::vector<int16_t> Recording(std::initializer_list<std::pair<int, int>> parts, int lead = 0)
{
    std::vector<int16_t> s(size_t(lead), 0);
    for (const auto &p : parts) {
        for (int i = 0; i < p.first; ++i)
            s.push_back(int16_t(i % 2 ? 8000 : -8000));
        s.insert(s.end(), size_t(p.second), 0);
    }
    return s;
}

TEST(VoiceSplit, LinesAreCutAtTheBreaksOnly)
{
    const int M = VOICE_SPLIT_MARGIN_MS, B = VOICE_SPLIT_BREAK_MS;
    struct Case {
        std::vector<int16_t> samples;
        size_t expected;
        bool ok;
        std::vector<std::pair<size_t, size_t>> pieces;
    } cases[] = {
        // Two lines, the first with a sentence's pause inside.
        {Recording({{300, 400}, {200, B}, {500, B}}, 100), 2, true,
         {{100 - M, 100 + 900 + M}, {100 + 900 + B - M, 100 + 900 + B + 500 + M}}},
        // A line at the very start and one that ends the recording.
        {Recording({{50, B}, {70, 0}}), 2, true, {{0, 50 + M}, {50 + B - M, 50 + B + 70}}},
        // A pause just short of a break does not cut.
        {Recording({{100, VOICE_SPLIT_PAUSE_MS - 1}, {100, B}}), 1, true, {{0, 100 + VOICE_SPLIT_PAUSE_MS - 1 + 100 + M}}},
        // Fewer pieces than lines: refused, the pieces still told.
        {Recording({{100, B}}), 2, false, {{0, 100 + M}}},
        {{}, 0, true, {}},
        {std::vector<int16_t>(5000, 40), 1, false, {}},   // faint hiss is silence
    };
    for (size_t k = 0; k < sizeof cases / sizeof cases[0]; ++k) {
        const Case &c = cases[k];
        std::vector<Voice_Segment> pieces;
        EXPECT_EQ(Voice_Split(c.samples, RATE, c.expected, &pieces), c.ok) << "case " << k;
        std::vector<std::pair<size_t, size_t>> got;
        for (const Voice_Segment &p : pieces)
            got.emplace_back(p.first, p.end);
        EXPECT_EQ(got, c.pieces) << "case " << k;
    }
}

}  // namespace voice_split_test
