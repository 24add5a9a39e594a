/*
 * Builds tiny MPEG-1 streams in memory and checks the bytes that come out. A StreamSpec fixes
 * size, rate and minimum length, FlatPicture or PixelPicture makes a picture to suit it, and
 * WriteStream turns both into bytes. Refusal shows as an empty result, with no error text, so the
 * tests for bad input look only for emptiness. The last test needs no stream and checks the colour
 * conversion alone.
 */
#include "tools/lib/mpeg1_writer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(Mpeg1Writer, StreamStartsWithTheSequenceHeaderAndEndsWithItsEndCode)
{
    mpeg1::StreamSpec spec;
    spec.width = 32;
    spec.height = 16;
    spec.rate = mpeg1::kRate30;
    const auto bytes = mpeg1::WriteStream(spec, {mpeg1::FlatPicture(spec, mpeg1::Yuv{128, 128, 128})});
    // Eight header bytes and four end bytes are indexed below, so a shorter stream must stop the
    // test here.
    ASSERT_GE(bytes.size(), 12u);
    // 00 00 01 B3, width 32 and height 16 in 12 bits each, square pixels, rate 5.
    const uint8_t header[] = {0, 0, 1, 0xB3, 0x02, 0x00, 0x10, 0x15};
    for (size_t i = 0; i < sizeof header; ++i)
        EXPECT_EQ(bytes[i], header[i]) << i;
    const uint8_t end[] = {0, 0, 1, 0xB7};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(bytes[bytes.size() - 4 + i], end[i]);
}

TEST(Mpeg1Writer, AGreyMacroblockCodesOnlyZeroDifferences)
{
    mpeg1::StreamSpec spec;
    spec.width = 16;
    spec.height = 16;
    const auto bytes = mpeg1::WriteStream(spec, {mpeg1::FlatPicture(spec, mpeg1::Yuv{128, 128, 128})});
    // After the slice start code 00 00 01 01: quantiser 8 and the extra bit
    // (010000), address increment 1, intra (1), then per block the size-0
    // code and end of block: 100 10 four times, 00 10 twice; zero padding.
    // 010000 11 | 10010100 | 10100101 | 00100010 | 0010 0000
    const uint8_t slice[] = {0, 0, 1, 1, 0x43, 0x94, 0xA5, 0x22, 0x20};
    // Only the start code is searched for, so a wrong payload byte is reported by its index
    // instead of as a missing slice.
    auto at = std::search(bytes.begin(), bytes.end(), slice, slice + 4);
    ASSERT_NE(at, bytes.end());
    for (size_t i = 0; i < sizeof slice; ++i)
        EXPECT_EQ(at[static_cast<long>(i)], slice[i]) << i;
}

TEST(Mpeg1Writer, StuffingBringsTheStreamToItsMinimum)
{
    mpeg1::StreamSpec spec;
    spec.width = 16;
    spec.height = 16;
    // One flat macroblock needs far less than this; the total must hit 1000 exactly, end code
    // included.
    spec.minimumBytes = 1000;
    const auto bytes = mpeg1::WriteStream(spec, {mpeg1::FlatPicture(spec, mpeg1::Yuv{10, 20, 30})});
    EXPECT_EQ(bytes.size(), 1000u);
}

TEST(Mpeg1Writer, SpecsAndPicturesThatDoNotFitGiveNothing)
{
    mpeg1::StreamSpec good;
    good.width = 32;
    good.height = 32;
    const mpeg1::Picture picture = mpeg1::FlatPicture(good, mpeg1::Yuv{1, 2, 3});
    // Each copy breaks one field: 40 is no multiple of 16, and MPEG-1 defines rate codes 1 to 8
    // only.
    mpeg1::StreamSpec odd = good, zero = good, huge = good, rate = good;
    odd.width = 40;
    zero.height = 0;
    huge.width = mpeg1::kMaxSize + 16;
    rate.rate = static_cast<mpeg1::PictureRate>(9);
    for (const auto &spec : {odd, zero, huge, rate})
        EXPECT_TRUE(mpeg1::WriteStream(spec, {picture}).empty());
    EXPECT_TRUE(mpeg1::WriteStream(good, {}).empty());
    mpeg1::Picture shortPicture = picture;
    // 32 by 32 pixels make four macroblocks; this leaves three.
    shortPicture.macroblocks.pop_back();
    EXPECT_TRUE(mpeg1::WriteStream(good, {shortPicture}).empty());
    // Pixels: exactly the stream's width * height * 3 bytes.
    EXPECT_TRUE(mpeg1::PixelPicture(good, std::vector<uint8_t>(32 * 32 * 3 - 1)).rgb.empty());
    // The buffer has the right length for 40 by 32, so the width alone causes the refusal.
    EXPECT_TRUE(mpeg1::PixelPicture(odd, std::vector<uint8_t>(40 * 32 * 3)).rgb.empty());
    mpeg1::Picture pixels = mpeg1::PixelPicture(good, std::vector<uint8_t>(32 * 32 * 3, 77));
    EXPECT_FALSE(mpeg1::WriteStream(good, {pixels}).empty());
    // The same picture was accepted a line earlier; now it holds 3071 bytes instead of 3072.
    pixels.rgb.pop_back();
    EXPECT_TRUE(mpeg1::WriteStream(good, {pixels}).empty());
}

TEST(Mpeg1Writer, ColourConversionRoundTrips)
{
    const uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0x808080, 0x123456};
    for (uint32_t c : colours) {
        const mpeg1::Yuv yuv = mpeg1::RgbToYuv(c >> 16, (c >> 8) & 0xFF, c & 0xFF);
        uint8_t r, g, b;
        mpeg1::YuvToRgb(yuv, &r, &g, &b);
        // Rounding to 8 bits in both directions costs a little, hence the tolerance of 2.
        EXPECT_NEAR(r, int(c >> 16), 2);
        EXPECT_NEAR(g, int((c >> 8) & 0xFF), 2);
        EXPECT_NEAR(b, int(c & 0xFF), 2);
    }
}

}  // namespace
