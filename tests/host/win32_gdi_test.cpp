/*
 * Draws into small memory bitmaps and reads single pixels back, so clipping and raster operations
 * are checked without a screen. Memory_Picture supplies a context with its bitmap selected and
 * undoes that in its destructor. The last test leaves drawing aside and takes a window class, a
 * window and the cursor clip through their life.
 */
#include "host/win32_gdi.h"

#include <gtest/gtest.h>

#include "host/win32_font.h"
#include "host/win32_window.h"

namespace {

struct Memory_Picture {
    Memory_Picture(int w, int h)
    {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc, w, h);
        previous = SelectObject(dc, bitmap);
    }
    ~Memory_Picture()
    {
        // The old object goes back first because DeleteObject refuses a bitmap that is still
        // selected.
        SelectObject(dc, previous);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ previous;
};

TEST(Win32Gdi, FillAndInvertAreCutToTheBitmap)
{
    Memory_Picture p(10, 5);
    // Cut to the 10 by 5 bitmap, this covers columns 0 to 9 of rows 3 and 4.
    tagRECT r = {-4, 3, 30, 40};
    EXPECT_EQ(FillRect(p.dc, &r, GetSysColorBrush(COLOR_WINDOW)), 1);
    EXPECT_EQ(GetPixel(p.dc, 0, 2), 0u);
    EXPECT_EQ(GetPixel(p.dc, 9, 4), 0x00FFFFFFu);
    EXPECT_EQ(GetPixel(p.dc, 10, 4), CLR_INVALID);
    // Starting at column 8, a width of 5 is cut to columns 8 and 9. There black turns white in row
    // 0 and white turns black in row 4, while column 7 stays as it was.
    EXPECT_TRUE(BitBlt(p.dc, 8, 0, 5, 5, p.dc, 0, 0, PATINVERT));
    EXPECT_EQ(GetPixel(p.dc, 9, 0), 0x00FFFFFFu);
    EXPECT_EQ(GetPixel(p.dc, 9, 4), 0u);
    EXPECT_EQ(GetPixel(p.dc, 7, 0), 0u);
    EXPECT_EQ(FillRect(p.dc, nullptr, GetSysColorBrush(COLOR_WINDOW)), 0);
    EXPECT_EQ(GetSysColorBrush(99), nullptr);
}

TEST(Win32Gdi, CopyBetweenContextsAndRefusedObjects)
{
    Memory_Picture from(4, 4), to(4, 4);
    tagRECT all = {0, 0, 4, 4};
    FillRect(from.dc, &all, GetSysColorBrush(COLOR_WINDOW));
    // From (2, 2) just a 2 by 2 corner of the target is left to receive the copy.
    EXPECT_TRUE(BitBlt(to.dc, 2, 2, 4, 4, from.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(to.dc, 1, 1), 0u);
    EXPECT_EQ(GetPixel(to.dc, 3, 3), 0x00FFFFFFu);
    EXPECT_FALSE(BitBlt(to.dc, 0, 0, 1, 1, nullptr, 0, 0, SRCCOPY));
    EXPECT_EQ(CreateCompatibleBitmap(nullptr, 0, 5), nullptr);
    int x = 0;
    EXPECT_EQ(SelectObject(from.dc, &x), nullptr);  // not an object of the layer
    EXPECT_FALSE(DeleteObject(from.bitmap));        // still selected: kept
    HFONT font = CreateFont(12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "x");
    EXPECT_TRUE(DeleteObject(font));  // fonts still go through the same call
}

TEST(Win32Window, ClassesPlacementAndTheCursorClip)
{
    WNDCLASSEX c = {};
    c.lpszClassName = "probe";
    c.lpfnWndProc = [](HWND, unsigned int message, unsigned short, int) { return int(message) + 1; };
    ATOM atom = RegisterClassEx(&c);
    EXPECT_GE(atom, 0xC000);
    c.lpszClassName = "PROBE";
    // Class names ignore case, so this is a second registration of "probe" and is refused.
    EXPECT_EQ(RegisterClassEx(&c), 0);
    HWND w = CreateWindowEx(0, "Probe", "", 0, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(SendMessage(w, 41, 0, 0), 42);  // the class's procedure
    // The result tells whether the window was visible before the call.
    EXPECT_FALSE(ShowWindow(w, SW_SHOWNORMAL));
    EXPECT_TRUE(IsWindowVisible(w));
    tagRECT r{};
    // The position given at creation does not count as a placement; a rectangle is available after
    // MoveWindow.
    EXPECT_FALSE(GetWindowRect(w, &r));
    MoveWindow(w, 3, 4, 10, 20, FALSE);
    ASSERT_TRUE(GetWindowRect(w, &r));
    // Right and bottom are position plus size: 3 + 10 and 4 + 20.
    EXPECT_EQ(r.right, 13);
    EXPECT_EQ(r.bottom, 24);
    DestroyWindow(w);
    EXPECT_TRUE(UnregisterClass("probe", nullptr));
    EXPECT_FALSE(UnregisterClass("probe", nullptr));

    tagRECT clip = {0, 0, 700, 480};
    ClipCursor(&clip);
    EXPECT_TRUE(mt7_IsCursorClipped());
    GetClipCursor(&r);
    EXPECT_EQ(r.right, 700);
    ClipCursor(nullptr);
    EXPECT_FALSE(mt7_IsCursorClipped());
}

}  // namespace
