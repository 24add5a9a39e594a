/*
 * Checks that Riff_Wav_Read accepts a plain 16-bit PCM file and refuses cut or inconsistent ones,
 * using files that MakeWav builds in memory from a WavSpec.
 */
#include "util/riff_wav.h"

#include <gtest/gtest.h>

#include "tests/common/wav_maker.h"

namespace {

TEST(Riff_Wav, AWellFormedFileTellsItsFormatAndData)
{
    WavSpec spec;
    spec.channels = 1;
    spec.frames = 100;
    std::vector<uint8_t> wav = MakeWav(spec);
    Riff_Wav_Info info;
    ASSERT_TRUE(Riff_Wav_Read(wav.data(), wav.size(), &info));
    EXPECT_EQ(info.Channels, 1);
    EXPECT_EQ(info.Bits, 16);
    EXPECT_EQ(info.Rate, 22050u);
    EXPECT_EQ(info.Data_Length, 200u);
    // 100 mono frames of 2 bytes make 200, and Data points into the caller's own block, not to a
    // copy, so the block must outlive info.
    EXPECT_EQ(info.Data, wav.data() + wav.size() - 200);
}

// Every chunk is checked against the size of the block: no cut of a good
// file reads, and no bad field passes.
TEST(Riff_Wav, CutOrBrokenFilesAreRefused)
{
    std::vector<uint8_t> wav = MakeWav();
    for (size_t n = 0; n < wav.size(); n += 7) {
        std::vector<uint8_t> cut(wav.begin(), wav.begin() + long(n));
        // Info may be null when only the verdict matters; n = 0 covers the empty block.
        EXPECT_FALSE(Riff_Wav_Read(cut.data(), cut.size(), nullptr)) << n;
    }
    struct Case {
        const char *what;
        WavSpec spec;
    } cases[4];
    cases[0] = {"data past the end", WavSpec()};
    // The data chunk claims one byte more than the block holds.
    cases[0].spec.dataLengthDelta = 1;
    cases[1] = {"not PCM", WavSpec()};
    cases[1].spec.format = 3;
    cases[2] = {"no data chunk", WavSpec()};
    cases[2].spec.withData = false;
    cases[3] = {"24 bits", WavSpec()};
    cases[3].spec.bits = 24;
    for (const Case &c : cases) {
        std::vector<uint8_t> bad = MakeWav(c.spec);
        Riff_Wav_Info info;
        EXPECT_FALSE(Riff_Wav_Read(bad.data(), bad.size(), &info)) << c.what;
        // After a refusal Data must be null, so that a caller finds no pointer to use.
        EXPECT_EQ(info.Data, nullptr) << c.what;
    }
    EXPECT_FALSE(Riff_Wav_Read(nullptr, 100, nullptr));
}

}  // namespace
