// The rectangle algebra of the UI library's redraw by dirty rectangles:
// clipping, subtraction into up to four pieces, merging, and the strips a
// moved rectangle leaves behind. A rectangle is empty when left = right or
// top = bottom. A required pointer that is null gives -1
// (OVU_ERRCODE_REFUSED). Plain functions, any thread.
#pragma once

#include "host/win32_rect.h"

bool Rectangle_IsEmpty(const tagRECT &rect);

// Clips rect to clip in place; 1 when they overlap or touch on both axes.
int Rectangle_Clip(tagRECT *rect, const tagRECT *clip);
// Up to four rectangles covering a minus b into out; their number.
int Rectangle_Subtract(const tagRECT *a, const tagRECT *b, tagRECT *out);
// The bounding rectangle of a and b: 1, or 0 (out = the other) when one is empty.
int Rectangle_Consolidate(tagRECT *out, const tagRECT *a, const tagRECT *b);
// 1 when merging a and b into their bounding rectangle (left in out) is
// worthwhile: it is no larger than both areas together, or they share a
// whole edge. Rectangles that neither overlap nor share an edge leave out.
int Rectangle_SmartConsolidate(tagRECT *out, const tagRECT *a, const tagRECT *b);
// The parts of the old place of a rectangle moved by (dx, dy) to
// (x, y, x + width, y + height) that the new place does not cover; 1.
int Rectangle_GetErasers(tagRECT *first, tagRECT *second, long x, long y, long dx, long dy, long width,
                         long height);
