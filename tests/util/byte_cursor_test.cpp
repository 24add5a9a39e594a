#include "util/byte_cursor.h"

#include <gtest/gtest.h>

namespace {

const uint8_t BLOCK[] = {'B', 'M', 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0xC0, 0x3F, 'h', 'i', 0};

TEST(Byte_Cursor, FieldsAreLittleEndian)
{
    Byte_Cursor c(BLOCK, sizeof BLOCK);
    EXPECT_TRUE(c.Looking_At("BM"));
    EXPECT_FALSE(c.Looking_At("BMP"));
    ASSERT_TRUE(c.Skip(2));
    uint16_t u16 = 0;
    int32_t i32 = 0;
    float f = 0;
    char text[3];
    EXPECT_TRUE(c.Read_U16(u16) && c.Read_I32(i32) && c.Read_F32(f) && c.Read_String(text, 2));
    EXPECT_EQ(u16, 0x1234);
    EXPECT_EQ(i32, -2);
    EXPECT_EQ(f, 1.5f);
    EXPECT_STREQ(text, "hi");
    EXPECT_EQ(c.Left(), 0u);
}

TEST(Byte_Cursor, FieldsAtFixedOffsets)
{
    const Byte_Cursor file(BLOCK, sizeof BLOCK);
    uint16_t u16 = 0;
    EXPECT_TRUE(file.At(2).Read_U16(u16));
    EXPECT_EQ(u16, 0x1234);
    EXPECT_TRUE(file.At(sizeof BLOCK).Has(0));
    EXPECT_FALSE(file.At(sizeof BLOCK + 1).Has(0));   // past the end: failed
    EXPECT_FALSE(file.At(14).Read_U16(u16));          // one byte left
    EXPECT_EQ(u16, 0x1234);                           // untouched
    EXPECT_EQ(file.Position(), 0u);
}

// Once a read passes the end every later one fails, even one that would fit,
// so a reader may take a run of fields and test once.
TEST(Byte_Cursor, AFailureStaysAndCountsAreChecked)
{
    Byte_Cursor c(BLOCK, sizeof BLOCK);
    EXPECT_TRUE(c.Has(3, 5));
    EXPECT_FALSE(c.Has(4, 4));
    uint8_t out[4] = {};
    EXPECT_FALSE(c.Skip(sizeof BLOCK + 1));
    EXPECT_TRUE(c.Failed());
    EXPECT_FALSE(c.Read_Bytes(out, 1));
    EXPECT_FALSE(c.Has(0));
    EXPECT_FALSE(c.Seek(0));
}

}   // namespace
