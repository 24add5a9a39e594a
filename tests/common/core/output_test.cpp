/*
 * Checks the table that maps three-character asset types to output directories. A test hands over
 * a text buffer with its length, the parser turns matching lines into rows, and lookups go through
 * PathOf. The buffers are changeable strings passed as a pointer and a size, because the length
 * and not a closing zero marks the end.
 */
#include "common/core/output.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string PathOf(const Output &table, const char *type)
{
    // The local keeps the returned string alive while it is copied, and a null string is shown
    // apart from an empty one, which is the answer for an unknown type.
    astring path = table.GetOutputPath(astring(type));
    return path.string() ? path.string() : "<null>";
}

TEST(Output, ReadsRowsAndIgnoresOtherLines)
{
    std::string text =
        "; comment line\n"
        " SPC = ignored\n"
        "TGA = Art\\Textures\\\n"
        "WAV = sound\r\n"
        "TGA = second\n"
        "\n"
        "9XY = nums";  // last line without a newline
    Output table;
    EXPECT_EQ(table.Read(&text[0], text.size()), 0);
    // The second TGA row is stored too, making four, but lookup answers with the first. Paths come
    // back in lower case with forward slashes.
    EXPECT_EQ(table.Table().GetCount(), 4u);
    EXPECT_EQ(PathOf(table, "TGA"), "art/textures/");
    EXPECT_EQ(PathOf(table, "WAV"), "sound");
    EXPECT_EQ(PathOf(table, "9XY"), "nums");
    EXPECT_EQ(PathOf(table, "tga"), "");  // case-sensitive
    EXPECT_EQ(PathOf(table, "SPC"), "");
    EXPECT_EQ(PathOf(table, "BMP"), "");
}

TEST(Output, NullBuffers)
{
    Output table;
    EXPECT_EQ(table.Read(nullptr, 10), 1);
    EXPECT_EQ(table.ParseOutputTable(nullptr, 10), 2);
    EXPECT_STREQ(Output::ASSET_TYPE.string(), "TXT");
}

TEST(Output, LongFieldsAreCutAndTheLengthIsHonoured)
{
    std::string path(300, 'p');
    std::string text = "ABCDEF = " + path + "\nZZZ = z\n";
    // The table is given only the first row; the second lies beyond the length.
    Output table;
    EXPECT_EQ(table.ParseOutputTable(&text[0], text.find("ZZZ")), 0);
    EXPECT_EQ(PathOf(table, "ZZZ"), "");
    ASSERT_EQ(table.Table().GetCount(), 1u);
    EXPECT_STREQ(table.Table().GetHead()->element.type.string(), "ABC");
    // The type is cut to three characters and the path from 300 to 127.
    EXPECT_EQ(std::strlen(table.Table().GetHead()->element.path.string()), 127u);
}

TEST(Output, ZeroBytesInsideTheItemDoNotStall)
{
    // The explicit length is needed because a string built from the literal alone would end at the
    // first zero: 8 + 2 + 8 = 18 bytes.
    std::string text("TXT = a\n\0\0BMP = b\n", 18);
    Output table;
    EXPECT_EQ(table.Read(&text[0], text.size()), 0);
    EXPECT_EQ(PathOf(table, "TXT"), "a");
    EXPECT_EQ(PathOf(table, "BMP"), "b");
}

}  // namespace
