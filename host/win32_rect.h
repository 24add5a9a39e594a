// Rectangle and point records of the Win32-style layer and the three calls
// the front end makes on them. Coordinates are signed 32-bit; right and
// bottom are exclusive. Plain data, any thread.
#pragma once

#include <cstdint>

#include "host/win32.h"

struct tagRECT {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};
typedef tagRECT RECT;

struct tagPOINT {
    int32_t x;
    int32_t y;
};
typedef tagPOINT POINT;

// Each answers FALSE, changing nothing, for a null rectangle.
BOOL SetRect(tagRECT *rect, int left, int top, int right, int bottom);
BOOL CopyRect(tagRECT *to, const tagRECT *from);
BOOL OffsetRect(tagRECT *rect, int dx, int dy);
