/*
 * Sets, copies and shifts rectangles through the caller's pointers, storing edges as given without
 * putting them in order.
 */
#include "host/win32_rect.h"

BOOL SetRect(tagRECT *rect, int left, int top, int right, int bottom)
{
    if (!rect)
        return FALSE;
    *rect = tagRECT{left, top, right, bottom};
    return TRUE;
}

BOOL CopyRect(tagRECT *to, const tagRECT *from)
{
    if (!to || !from)
        return FALSE;
    *to = *from;
    return TRUE;
}

BOOL OffsetRect(tagRECT *rect, int dx, int dy)
{
    if (!rect)
        return FALSE;
    // Opposite edges move together, so the size is kept: {0, 0, 4, 3} moved by (2, 1) becomes {2,
    // 1, 6, 4}.
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}
