/*
 * Checks that the rectangle calls move all four edges, leave the source of a copy alone and answer
 * false for null pointers.
 */
#include "host/win32_rect.h"

#include <gtest/gtest.h>

TEST(Win32Rect, SetCopyOffset)
{
    tagRECT r, c;
    EXPECT_TRUE(SetRect(&r, 1, 2, 3, 4));
    EXPECT_TRUE(CopyRect(&c, &r));
    EXPECT_TRUE(OffsetRect(&c, 10, -2));
    EXPECT_EQ(c.left, 11);
    EXPECT_EQ(c.top, 0);
    EXPECT_EQ(c.right, 13);
    EXPECT_EQ(c.bottom, 2);
    EXPECT_EQ(r.left, 1);
    EXPECT_FALSE(SetRect(nullptr, 0, 0, 0, 0));
    EXPECT_FALSE(CopyRect(&c, nullptr));
    EXPECT_FALSE(OffsetRect(nullptr, 1, 1));
}
