// Painting calls of the Win32-style layer. The host has no native windows:
// each window handle keeps the rectangle invalidated on it since its last
// paint (the bounding rectangle of every InvalidateRect; a null rectangle
// invalidates everything), which BeginPaint hands out and EndPaint clears.
// Any thread; the update rectangles are kept under one lock.
#pragma once

#include "host/win32.h"
#include "host/win32_rect.h"

// The message numbers the front end's UI root handles, with the values the
// front end uses: a paint request, and the request to bring the system
// cursor's display count in line with the front end's own cursor.
enum : UINT {
    WM_PAINT = 14,
    WM_SYNCCURSOR = 16,
};

typedef void *HDC;

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    tagRECT rcPaint;
};

BOOL InvalidateRect(HWND window, const tagRECT *rect, BOOL erase);
// The window's update rectangle (empty when nothing is invalid); null when
// the paint record is null.
HDC BeginPaint(HWND window, PAINTSTRUCT *paint);
// Validates the window; FALSE for a null paint record.
BOOL EndPaint(HWND window, const PAINTSTRUCT *paint);
