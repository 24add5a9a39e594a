#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "util/byte_writer.h"

// An empty vector may hold no buffer: writing it makes an empty file and
// passes no null pointer to the C library.
TEST(ByteWriter, EmptyAndWholeFiles)
{
    Temp_Dir dir;
    const std::string empty = dir.file("empty.bin");
    ASSERT_TRUE(Write_Bytes(empty.c_str(), {}));
    FILE *f = fopen(empty.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(fgetc(f), EOF);
    fclose(f);
    const std::string three = dir.file("three.bin");
    ASSERT_TRUE(Write_Bytes(three.c_str(), {1, 2, 3}));
    f = fopen(three.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(fgetc(f), 1);
    fclose(f);
    EXPECT_FALSE(Write_Bytes(dir.file("no/such/folder/x.bin").c_str(), {1}));
}
