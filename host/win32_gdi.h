// Device contexts, bitmaps and brushes of the Win32-style layer, enough for
// the off-screen pictures of host-window controls: a memory context holds one
// selected bitmap of 0x00BBGGRR pixels that FillRect and BitBlt draw into. A
// window's context (GetDC) has no pixels of its own. The caller owns every
// context and bitmap it makes until DeleteDC or DeleteObject; stock brushes
// belong to the layer. UI thread only.
#pragma once

#include <cstdint>

#include "host/win32.h"
#include "host/win32_font.h"
#include "host/win32_paint.h"
#include "host/win32_rect.h"

typedef void *HBITMAP;
typedef void *HBRUSH;
typedef DWORD COLORREF;

enum : int { COLOR_WINDOW = 5 };
enum : DWORD {
    SRCCOPY = 0x00CC0020,
    DSTINVERT = 0x00550009,
    PATINVERT = 0x005A0049,
};
const COLORREF CLR_INVALID = 0xFFFFFFFF;

// A context for drawing on a window; there is no screen behind it.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
// A memory context holding a 1 x 1 bitmap of its own until another is selected.
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
// A width x height bitmap, all black; null for a size below 1 or too large.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// Selects a bitmap into a memory context and answers the one it held; null
// for anything that is not a bitmap of this layer or a context.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// The stock brush of a system colour (COLOR_WINDOW is white); null for
// indexes without one.
HBRUSH GetSysColorBrush(int index);
// Fills the rectangle, cut to the selected bitmap, with the brush's colour;
// 0 for a null argument.
int FillRect(HDC dc, const tagRECT *rect, HBRUSH brush);
// SRCCOPY copies from the source context; DSTINVERT and PATINVERT (with the
// white brush every context holds) invert the destination. Cut to both bitmaps.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop);
COLORREF GetPixel(HDC dc, int x, int y);
// The width and height of the bitmap selected into a context; FALSE for none.
BOOL mt7_GetDCSize(HDC dc, int *width, int *height);
// For DeleteObject: 1 when a bitmap of this layer was freed, -1 for one still
// selected into a context (kept), 0 for anything that is not a bitmap.
int mt7_DeleteGdiBitmap(HGDIOBJ object);
