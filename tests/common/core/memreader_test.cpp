/*
 * Checks the readers that treat a block of memory like a file: scanning, line reading, and item
 * reads and writes. The calls share one pattern: they take the address of a cursor and move it
 * past what they consumed, so the tests check the cursor as closely as the stored value. dbread
 * and dbwrite also take a count of bytes left, which they lower and never exceed.
 */
#include "common/core/memreader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(MemReader, ScanOneSkipsLeadingSpacesAndStopsOnNewline)
{
    char text[] = "   42\n\t 7\n";
    char *cursor = text;
    int value = 0;
    EXPECT_EQ(cfscanf(&cursor, "%d", &value), 1);
    EXPECT_EQ(value, 42);
    // The newline is left for the next call, which skips it along with the tab and space before 7.
    EXPECT_EQ(*cursor, '\n');
    EXPECT_EQ(cfscanf(&cursor, "%d", &value), 1);  // the newline is skipped
    EXPECT_EQ(value, 7);
}

TEST(MemReader, ScanManyKeepsLeadingSpaces)
{
    char text[] = "\t  ab 12\n";
    char *cursor = text;
    char word[8];
    int number = 0;
    char tail[8] = "";
    // With more than one output only control bytes are skipped: the spaces
    // stay part of the line, and %c sees the first of them.
    char first = 0;
    char *c2 = text;
    // The tab is a control byte and is skipped, so %c takes the first space; %s would pass over
    // the second by itself.
    EXPECT_EQ(cfscanf(&c2, "%c%s", &first, word), 2);
    EXPECT_EQ(first, ' ');
    // Only two of the three outputs are filled, because the line ends after 12.
    EXPECT_EQ(cfscanf(&cursor, "%s %d%s", word, &number, tail), 2);
    EXPECT_STREQ(word, "ab");
    EXPECT_EQ(number, 12);
}

TEST(MemReader, ScanWithDelimiter)
{
    char digits[] = "123,456\n";
    char *cursor = digits;
    int value = 0;
    EXPECT_EQ(cfscanf(&cursor, "%d", &value, kDigitDelimiter), 1);
    EXPECT_EQ(value, 123);
    // Any non-digit ends the number here, and the cursor steps over it: the comma is gone and 4 is
    // next.
    EXPECT_EQ(*cursor, '4');

    char fields[] = "red;blue;";
    cursor = fields;
    char word[16];
    EXPECT_EQ(cfscanf(&cursor, "%s", word, ';'), 1);
    EXPECT_STREQ(word, "red");
    EXPECT_EQ(*cursor, 'b');
}

TEST(MemReader, ScanNeverRunsPastTheEnd)
{
    // No newline and a delimiter that never comes: both stop at the zero.
    char text[] = "  99";
    char *cursor = text;
    int value = 0;
    EXPECT_EQ(cfscanf(&cursor, "%d", &value), 1);
    // text + 4 is the terminating zero, and the cursor must not go beyond it.
    EXPECT_EQ(cursor, text + 4);
    cursor = text;
    EXPECT_EQ(cfscanf(&cursor, "%d", &value, ','), 1);
    EXPECT_EQ(cursor, text + 4);
    // A line longer than 255 characters is cut, not overflowed.
    std::string longLine(1000, 'x');
    longLine += "\n";
    cursor = &longLine[0];
    char word[300];
    EXPECT_EQ(cfscanf(&cursor, "%s", word), 1);
    EXPECT_EQ(std::strlen(word), 255u);
    // Only the stored copy is cut; the cursor still travels over all 1000 characters to the
    // newline.
    EXPECT_EQ(*cursor, '\n');
}

// Unlike the standard fgets, n counts the stored characters without the closing zero, so a buffer
// needs n + 1 bytes: n = 4 stores abcd and a zero.
TEST(MemReader, GetsCases)
{
    struct Case { const char *text; int n; const char *stored; int advance; };
    const Case cases[] = {
        {"abcdef\n", 4, "abcd", 4},   // cut: cursor on the fifth letter
        {"ab\r\nxy", 4, "ab\n", 4},   // carriage return dropped, newline kept
        {"abcd\n", 4, "abcd", 4},     // exactly n: the newline stays for later
        {"\n", 4, "\n", 1},
        {"tail", 10, "tail", 4},      // no newline: stops at the end
    };
    for (const Case &c : cases) {
        std::string text = c.text;
        char *cursor = &text[0];
        char buffer[16];
        EXPECT_EQ(cfgets(buffer, c.n, &cursor), buffer);
        EXPECT_STREQ(buffer, c.stored) << c.text;
        EXPECT_EQ(cursor - &text[0], c.advance) << c.text;
    }
}

TEST(MemReader, GetcAndRead)
{
    char bytes[] = {'\x90', 'A', 'B', 'C', 'D'};
    char *cursor = bytes;
    // The byte comes back as a signed value: 0x90 is 144, and 144 - 256 = -112. It is not turned
    // into a positive number as fgetc would do.
    EXPECT_EQ(cfgetc(&cursor), -112);
    char out[4] = {};
    // The answer counts items, not bytes: two items of two bytes move the cursor by four.
    EXPECT_EQ(cfread(out, 2, 2, &cursor), 2u);
    EXPECT_EQ(std::memcmp(out, "ABCD", 4), 0);
    EXPECT_EQ(cursor, bytes + 5);
    EXPECT_EQ(cfread(out, 1, 0, &cursor), 0u);
    char *none = nullptr;
    EXPECT_EQ(cfread(out, 1, 1, &none), 0u);
    unsigned char ubytes[] = {1, 2};
    unsigned char *ucursor = ubytes;
    EXPECT_EQ(cfread(out, 1, 2, &ucursor), 2u);
    EXPECT_EQ(ucursor, ubytes + 2);
}

TEST(MemReader, DbReadStopsAtWholeItems)
{
    char buffer[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    char *cursor = buffer;
    unsigned int left = 10;
    uint32_t items[3] = {};
    // Ten bytes hold two whole items of four. The last two bytes are neither copied nor counted as
    // used, and the third item stays zero.
    EXPECT_EQ(dbread(items, 4, 3, &cursor, &left), 2u);
    EXPECT_EQ(left, 2u);
    EXPECT_EQ(cursor, buffer + 8);
    EXPECT_EQ(items[2], 0u);
}

TEST(MemReader, DbWriteAndNullArguments)
{
    char buffer[6] = {};
    char *cursor = buffer;
    unsigned int left = 6;
    const uint16_t values[4] = {0x0201, 0x0403, 0x0605, 0x0807};
    // Six bytes take three of the four values. The last byte written is the high half of 0x0605,
    // which is 6 in little-endian order.
    EXPECT_EQ(dbwrite(values, 2, 4, &cursor, &left), 3u);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(buffer[5], 6);

    char *nullTarget = nullptr;
    char dst[4];
    left = 4;
    cursor = buffer;
    // Each row spoils one argument: null data, zero size, zero count, null cursor address, null
    // cursor, or null byte count. All rows share cursor and left, so the two checks after the loop
    // show that no refused call moved either.
    struct Case { void *dst; unsigned size, count; char **cursor; unsigned *left; };
    const Case cases[] = {
        {nullptr, 1, 1, &cursor, &left}, {dst, 0, 1, &cursor, &left}, {dst, 1, 0, &cursor, &left},
        {dst, 1, 1, nullptr, &left},     {dst, 1, 1, &nullTarget, &left}, {dst, 1, 1, &cursor, nullptr},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(dbread(c.dst, c.size, c.count, c.cursor, c.left), 0u);
        EXPECT_EQ(dbwrite(c.dst, c.size, c.count, c.cursor, c.left), 0u);
    }
    EXPECT_EQ(cursor, buffer);
    EXPECT_EQ(left, 4u);
}

}  // namespace
