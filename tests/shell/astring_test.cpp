/*
 * Tests a string class that owns a character buffer and tracks its capacity apart from its text.
 * They cover how the buffer is made, reused, grown and left alone, and then the stored form, a
 * four-byte length with the low byte first followed by the characters without a terminator. That
 * form goes through a memory cursor with a count of bytes left, or straight to a file.
 */
#include "shell/astring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

TEST(Astring, Constructors)
{
    astring none;
    EXPECT_EQ(none.string(), nullptr);
    EXPECT_EQ(none.size(), 0u);
    EXPECT_EQ(none.length(), 0u);

    astring room(10);
    // The size counts the terminator, so room for 10 characters is 11.
    EXPECT_EQ(room.size(), 11u);
    EXPECT_STREQ(room.string(), "");

    astring text("hello");
    EXPECT_EQ(text.size(), 6u);
    astring fromNull(static_cast<const char *>(nullptr));
    EXPECT_EQ(fromNull.string(), nullptr);

    room = "ab";
    astring copy(room);  // spare capacity is not copied
    EXPECT_EQ(copy.size(), 3u);
    EXPECT_STREQ(copy.string(), "ab");
    astring copyOfNone(none);
    EXPECT_EQ(copyOfNone.string(), nullptr);
}

TEST(Astring, AssignmentReusesLargeEnoughBuffer)
{
    astring s(9);  // capacity 10
    s = "abc";
    EXPECT_EQ(s.size(), 10u);
    EXPECT_STREQ(s.string(), "abc");
    s = "abcdefghijkl";
    EXPECT_EQ(s.size(), 13u);
    EXPECT_STREQ(s.string(), "abcdefghijkl");
    s = s;  // self-assignment keeps the text
    EXPECT_STREQ(s.string(), "abcdefghijkl");
}

TEST(Astring, BufferlessOrNullSourceLeavesTarget)
{
    astring s("abc");
    s = astring();
    EXPECT_STREQ(s.string(), "abc");
    s = static_cast<const char *>(nullptr);
    EXPECT_STREQ(s.string(), "abc");
}

TEST(Astring, ReserveLength)
{
    astring s(8);
    s = "abcdefgh";
    // With an argument, length empties the text and grows the buffer only if needed: 5 + 1 fits
    // into 9, while 20 needs 21.
    EXPECT_EQ(s.length(5u), 5u);
    EXPECT_EQ(s.size(), 9u);
    EXPECT_STREQ(s.string(), "");
    EXPECT_EQ(s.length(0u), 0u);
    EXPECT_EQ(s.length(20u), 20u);
    EXPECT_EQ(s.size(), 21u);
    astring none;
    EXPECT_EQ(none.length(0u), 0u);
    EXPECT_EQ(none.string(), nullptr);
}

TEST(Astring, LowerCaseOverWholeCapacity)
{
    astring s(6);
    s = "AbC";
    // The text ends at index 3, so a conversion that stopped at the terminator would leave this
    // letter alone.
    s.string()[4] = 'Q';  // beyond the terminator, still in the buffer
    s.strlwr();
    EXPECT_STREQ(s.string(), "abc");
    EXPECT_EQ(s.string()[4], 'q');
}

TEST(Astring, StoredFormRoundTrip)
{
    char buffer[16] = {};
    char *cursor = buffer;
    unsigned int left = sizeof buffer;
    astring abc("abc");
    // The result counts items and not bytes: one for the length and one for each character. The
    // bytes used are 4 + 3, which leaves 9 of 16.
    EXPECT_EQ(astring_dbwrite(abc, &cursor, &left), 4u);
    EXPECT_EQ(std::memcmp(buffer, "\x03\x00\x00\x00" "abc", 7), 0);
    EXPECT_EQ(left, 9u);

    cursor = buffer;
    left = 7;
    astring back("old");
    EXPECT_EQ(astring_dbread(back, &cursor, &left), 4u);
    EXPECT_STREQ(back.string(), "abc");
    EXPECT_EQ(left, 0u);
}

TEST(Astring, EmptyStoredForms)
{
    char buffer[8] = {'x', 'x', 'x', 'x'};
    char *cursor = buffer;
    unsigned int left = sizeof buffer;
    astring empty("");
    EXPECT_EQ(astring_dbwrite(empty, &cursor, &left), 1u);
    EXPECT_EQ(std::memcmp(buffer, "\0\0\0\0", 4), 0);

    cursor = buffer;
    left = 4;
    astring kept("kept");
    // A stored length of 0 counts as one item read and leaves the old text in place.
    EXPECT_EQ(astring_dbread(kept, &cursor, &left), 1u);
    EXPECT_STREQ(kept.string(), "kept");
}

TEST(Astring, ShortOrDamagedStoredFormReportsShortCount)
{
    // Length 5 with 2 characters left; then a length near 4 GB.
    struct Case { std::string bytes; unsigned int expected; };
    // The length counts as 1 and each character present as 1 more, so two characters give 3.
    // Adding a terminator to the largest length would wrap to 0, so it must not be used unchecked
    // as a buffer size. Two bytes cannot hold a length and give 0.
    const Case cases[] = {
        {std::string("\x05\x00\x00\x00" "ab", 6), 3u},
        {std::string("\xFF\xFF\xFF\xFF" "abc", 7), 4u},
        {std::string("\x01\x00", 2), 0u},
    };
    for (const Case &c : cases) {
        std::string bytes = c.bytes;
        char *cursor = &bytes[0];
        unsigned int left = static_cast<unsigned int>(bytes.size());
        astring s;
        EXPECT_EQ(astring_dbread(s, &cursor, &left), c.expected);
        EXPECT_LE(cursor, &bytes[0] + bytes.size());
    }
}

TEST(Astring, WritesToStream)
{
    Temp_Dir dir;
    const std::string name = dir.file("s.bin");
    FILE *file = std::fopen(name.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    astring abc("abc");
    EXPECT_EQ(astring_fwrite(abc, file), 4u);
    std::fclose(file);
    EXPECT_EQ(Read_File(name), std::string("\x03\x00\x00\x00" "abc", 7));
}

}  // namespace
