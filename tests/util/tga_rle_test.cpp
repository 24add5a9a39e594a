/*
 * Feeds hand-built run-length packets to TgaDecodeScanLine and checks the bytes written, the
 * return value and where the cursor stops. A packet's header byte has its top bit set for a run
 * and holds the pixel count minus one in the other bits, so 0x82 repeats one pixel three times.
 */
#include "util/tga_rle.h"

#include <gtest/gtest.h>

#include <string>

TEST(TgaRle, RunsAndLiteralsFillOneLine)
{
    std::string in("\x82" "ab" "\x01" "cdef" "\x81" "zz", 11);   // 3 x ab, then cd ef; the run after it is the next line
    unsigned char out[16] = {};
    unsigned char *cursor = reinterpret_cast<unsigned char *>(&in[0]);
    ASSERT_EQ(TgaDecodeScanLine(out, 5, 2, &cursor), 10);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(out), 10), "abababcdef");
    EXPECT_EQ(cursor, reinterpret_cast<unsigned char *>(&in[0]) + 8);   // the next line's packet
}

TEST(TgaRle, PacketLongerThanTheLineIsRefusedBeforeItsPixels)
{
    std::string in("\x01" "ab" "\x81" "cd", 6);   // 2 pixels, then a run of 2 with 1 left
    unsigned char out[6] = {};
    unsigned char *cursor = reinterpret_cast<unsigned char *>(&in[0]);
    EXPECT_EQ(TgaDecodeScanLine(out, 3, 1, &cursor), -1);
    EXPECT_EQ(cursor, reinterpret_cast<unsigned char *>(&in[0]) + 3);
}

TEST(TgaRle, BoundedFormStopsAtTheEndOfInput)
{
    // Empty input; a run with half its pixel; a literal with 3 of its 8 bytes; and a complete
    // one-pixel run that leaves three pixels of the line unfilled.
    const std::string cases[] = {std::string(""), std::string("\x83" "a", 2),
                                 std::string("\x03" "abc", 4), std::string("\x80" "ab", 3)};
    for (const std::string &c : cases) {
        std::string in = c;
        unsigned char out[8] = {};
        unsigned char *cursor = reinterpret_cast<unsigned char *>(&in[0]);
        EXPECT_EQ(TgaDecodeScanLine(out, 4, 2, &cursor, cursor + in.size()), -1) << in.size();
    }
}
