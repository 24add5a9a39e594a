/*
 * Checks a pixel buffer that either owns zeroed memory or describes memory of the caller, and the
 * pane, an inclusive rectangle kept inside the buffer. Construction and Init_Graphic_Buffer set
 * the size and reset the pane to the full area, Clear fills the pixels, and Set_Pane narrows the
 * pane. Ownership decides what Release and Free_Buffer may free. Bad sizes and unsupported depths
 * are reported through the log, which Log_Capture collects.
 */
#include "render/graphbuf.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "host/mt7_log.h"
#include "tests/support/log_capture.h"

namespace {

void Expect_Pane(const PANE &p, int x0, int y0, int x1, int y1)
{
    EXPECT_EQ(p.left, x0);
    EXPECT_EQ(p.top, y0);
    EXPECT_EQ(p.right, x1);
    EXPECT_EQ(p.bottom, y1);
}

TEST(GraphicBuffer, EmptyBufferHasNothing)
{
    Graphic_Buffer_Class *b = new Graphic_Buffer_Class;
    EXPECT_EQ(b->Get_Width(), 0);
    EXPECT_EQ(b->Lock_Buffer()->Buffer, nullptr);
    Expect_Pane(b->Get_Pane(), 0, 0, 0, 0);
    b->Release();
}

TEST(GraphicBuffer, OwnBufferIsZeroedWithTheFullPane)
{
    Graphic_Buffer_Class *b = new Graphic_Buffer_Class(4, 3, 3);
    GRAPHIC_BUFFER *g = b->Lock_Buffer();
    ASSERT_NE(g->Buffer, nullptr);
    EXPECT_EQ(g->Width, 4);
    EXPECT_EQ(g->Height, 3);
    EXPECT_EQ(g->Bpp, 3);
    // Rows have no padding: 4 * 3 pixels of 3 bytes are 36 bytes.
    EXPECT_EQ(std::vector<unsigned char>(g->Buffer, g->Buffer + 36), std::vector<unsigned char>(36, 0));
    // Pane edges are inclusive, so the right and bottom ones are size minus one.
    Expect_Pane(b->Get_Pane(), 0, 0, 3, 2);
    b->Release();
}

TEST(GraphicBuffer, DescriptorIsDescribedNotOwned)
{
    unsigned char pixels[2 * 2 * 4] = {};
    GRAPHIC_BUFFER screen{2, 2, 4, pixels};
    // When a descriptor is given, its size and depth win over the 99 x 99 x 1 arguments.
    Graphic_Buffer_Class *b = new Graphic_Buffer_Class(99, 99, 1, &screen);
    EXPECT_EQ(b->Lock_Buffer()->Buffer, pixels);
    EXPECT_EQ(b->Get_Width(), 2);
    b->Clear(1, 2, 3);
    b->Release();   // must not free the caller's pixels
    // Byte 15 is the alpha of the last of the four pixels. It was written by Clear and is still
    // there after the release.
    EXPECT_EQ(pixels[15], 255);
}

TEST(GraphicBuffer, InvalidSizesStayEmptyWithTheirLogLines)
{
    Log_Capture log;
    // Two negative sides have a positive product (-2 * -3 = 6), so each side has to be checked by
    // itself. A depth of 0 is refused as well.
    const int sizes[][3] = {{0, 10, 3}, {10, 0, 3}, {-2, -3, 3}, {2, 2, 0}};
    for (const auto &s : sizes) {
        Graphic_Buffer_Class *b = new Graphic_Buffer_Class(s[0], s[1], s[2]);
        EXPECT_EQ(b->Lock_Buffer()->Buffer, nullptr);
        EXPECT_EQ(b->Get_Width(), 0);
        EXPECT_FALSE(b->Init_Graphic_Buffer(s[0], s[1], s[2]));
        EXPECT_EQ(b->Get_Width(), 0);
        b->Release();
    }
    // Four sizes, each tried by the constructor and by Init_Graphic_Buffer, log one line per try;
    // the \"(2)\" marks the second of them.
    ASSERT_EQ(log.Lines.size(), 8u);
    EXPECT_EQ(log.Lines[0], "invalid width or height in graphbuf.cpp");
    EXPECT_EQ(log.Lines[1], "invalid width or height in graphbuf.cpp(2)");
}

TEST(GraphicBuffer, InitReplacesOwnedPixels)
{
    Graphic_Buffer_Class *b = new Graphic_Buffer_Class(8, 8, 4);
    // Drops the old 8 x 8 pixels and sets the pane anew, as the old one would reach outside the
    // smaller buffer.
    ASSERT_TRUE(b->Init_Graphic_Buffer(2, 5, 3, 7));
    EXPECT_EQ(b->Get_Width(), 2);
    EXPECT_EQ(b->Get_Height(), 5);
    Expect_Pane(b->Get_Pane(), 0, 0, 1, 4);
    b->Release();
}

TEST(GraphicBuffer, ClearWritesEachPixel)
{
    Graphic_Buffer_Class *b = new Graphic_Buffer_Class(2, 2, 4);
    // At four bytes per pixel the fourth is set to 255; at three bytes there is none to write.
    b->Clear(10, 20, 30);
    unsigned char *p = b->Lock_Buffer()->Buffer;
    EXPECT_EQ(std::vector<unsigned char>(p, p + 16),
              std::vector<unsigned char>({10, 20, 30, 255, 10, 20, 30, 255, 10, 20, 30, 255, 10, 20, 30, 255}));
    ASSERT_TRUE(b->Init_Graphic_Buffer(3, 1, 3));
    b->Clear(1, 2, 3);
    p = b->Lock_Buffer()->Buffer;
    EXPECT_EQ(std::vector<unsigned char>(p, p + 9), std::vector<unsigned char>({1, 2, 3, 1, 2, 3, 1, 2, 3}));
    b->Release();
}

TEST(GraphicBuffer, ClearOfAnotherDepthChangesNothing)
{
    // Has to exist before Clear is called to catch its line.
    Log_Capture log;
    Graphic_Buffer_Class *b = new Graphic_Buffer_Class(2, 2, 2);
    b->Clear(9, 9, 9);
    unsigned char *p = b->Lock_Buffer()->Buffer;
    EXPECT_EQ(std::vector<unsigned char>(p, p + 8), std::vector<unsigned char>(8, 0));
    ASSERT_EQ(log.Lines.size(), 1u);
    EXPECT_EQ(log.Lines[0], "bpp = 2 in Graphic_Buffer_Class::Clear()");
    b->Release();
}

TEST(GraphicBufferDeathTest, ClearWithoutPixelsIsABrokenInvariant)
{
    Graphic_Buffer_Class b;
    // The process must stop, with \"buffer\" in its message; gtest runs the statement in a child
    // process, so the test itself goes on.
    EXPECT_DEATH(b.Clear(0, 0, 0), "buffer");
}

TEST(GraphicBuffer, SetPaneOrdersAndClips)
{
    Graphic_Buffer_Class *b = new Graphic_Buffer_Class(640, 480, 1);
    // Returns 0 when the pane fits as given, 1 when it was clipped and -1 when it lies wholly
    // outside; in the last case the old pane stays.
    EXPECT_EQ(b->Set_Pane(10, 10, 5, 5), 0);
    Expect_Pane(b->Get_Pane(), 5, 5, 10, 10);
    EXPECT_EQ(b->Set_Pane(700, 0, 800, 10), -1);
    Expect_Pane(b->Get_Pane(), 5, 5, 10, 10);
    // Left -5 moves to 0 and bottom 500 to the last row, 479.
    EXPECT_EQ(b->Set_Pane(-5, 470, 100, 500), 1);
    Expect_Pane(b->Get_Pane(), 0, 470, 100, 479);
    b->Release();
}

TEST(GraphicBuffer, SetBufferDropsOwnedPixelsAndUsesTheGivenOnes)
{
    // 2 * 2 pixels of 3 bytes. The array is on the stack, so neither Free_Buffer nor Release may
    // free it.
    unsigned char mine[12] = {};
    Graphic_Buffer_Class *b = new Graphic_Buffer_Class(2, 2, 3);
    b->Set_Buffer(mine);
    EXPECT_EQ(b->Lock_Buffer()->Buffer, mine);
    b->Free_Buffer();   // not owned: kept
    EXPECT_EQ(b->Lock_Buffer()->Buffer, mine);
    b->Release();
}

}  // namespace
