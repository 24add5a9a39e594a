/*
 * Treats right and bottom as exclusive edges, so rectangles that merely touch do not overlap. The
 * public functions check pointers and empty rectangles, then combine the small helpers for
 * overlap, cover, bounds and area. No state is kept: results go to the caller's memory, and an out
 * array for Rectangle_Subtract needs room for four pieces. Edges are expected in order, since only
 * equal edges count as empty.
 */
#include "common/core/ovu_rect.h"

#include <algorithm>
#include <cstdint>

#include "common/core/ovu_errcode.h"

namespace {

// Coordinates are computed in 64 bits and stored back as 32-bit fields.
tagRECT MakeWideRect(int64_t left, int64_t top, int64_t right, int64_t bottom)
{
    return tagRECT{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
                   static_cast<int32_t>(bottom)};
}

bool RectOverlap(const tagRECT &a, const tagRECT &b)
{
    return a.left < b.right && a.top < b.bottom && b.left < a.right && b.top < a.bottom;
}

bool Covers(const tagRECT &b, const tagRECT &a)
{
    return b.left <= a.left && b.top <= a.top && b.right >= a.right && b.bottom >= a.bottom;
}

// The edges are widened before subtracting, because a span from -2000000000 to 2000000000 does not
// fit in 32 bits.
int64_t Area(const tagRECT &r) { return (int64_t{r.right} - r.left) * (int64_t{r.bottom} - r.top); }

tagRECT Bounds(const tagRECT &a, const tagRECT &b)
{
    return tagRECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                   std::max(a.bottom, b.bottom)};
}

bool ShareEdge(const tagRECT &a, const tagRECT &b)
{
    // The edge must match over its whole length: (0, 0, 10, 10) and (10, 0, 20, 10) share one, but
    // with a bottom of 12 in the second they do not.
    if (a.left == b.left && a.right == b.right && (a.bottom == b.top || b.bottom == a.top))
        return true;
    return a.top == b.top && a.bottom == b.bottom && (a.right == b.left || b.right == a.left);
}

// One axis of Rectangle_Clip: 0 when the span lies wholly outside.
int ClipSpan(int32_t &low, int32_t &high, int32_t clipLow, int32_t clipHigh)
{
    // A span outside collapses onto the nearer clip edge: 0..5 against 10..20 becomes 10..10 and
    // gives 0. A span 0..10 only touches, so it also becomes 10..10 but gives 1.
    if (high < clipLow) {
        low = high = clipLow;
        return 0;
    }
    if (clipHigh < low) {
        low = high = clipHigh;
        return 0;
    }
    low = std::max(low, clipLow);
    high = std::min(high, clipHigh);
    return 1;
}

}  // namespace

bool Rectangle_IsEmpty(const tagRECT &rect) { return rect.left == rect.right || rect.top == rect.bottom; }

int Rectangle_Clip(tagRECT *rect, const tagRECT *clip)
{
    if (!rect || !clip)
        return OVU_ERRCODE_REFUSED;
    // The horizontal answer is kept until the vertical span is clipped too, so rect is adjusted on
    // both axes even when it lies outside.
    const int horizontal = ClipSpan(rect->left, rect->right, clip->left, clip->right);
    if (!ClipSpan(rect->top, rect->bottom, clip->top, clip->bottom))
        return 0;
    return horizontal;
}

int Rectangle_Subtract(const tagRECT *a, const tagRECT *b, tagRECT *out)
{
    if (!a)
        return OVU_ERRCODE_REFUSED;
    if (Rectangle_IsEmpty(*a))
        return 0;
    if (!b)
        return OVU_ERRCODE_REFUSED;
    // out is checked only where a piece is to be written, so it may be null when a is empty or
    // wholly covered.
    if (Rectangle_IsEmpty(*b) || !RectOverlap(*a, *b)) {
        if (!out)
            return OVU_ERRCODE_REFUSED;
        out[0] = *a;
        return 1;
    }
    if (Covers(*b, *a))
        return 0;
    if (!out)
        return OVU_ERRCODE_REFUSED;
    const int32_t top = std::max(a->top, b->top), bottom = std::min(a->bottom, b->bottom);
    // The strips above and below b take a's full width and the side pieces only the shared height,
    // so no two overlap. For (0, 0, 10, 10) minus (4, 4, 6, 6) they are (0, 0, 10, 4), (0, 4, 4,
    // 6), (6, 4, 10, 6) and (0, 6, 10, 10).
    const tagRECT pieces[] = {
        {a->left, a->top, a->right, b->top},
        {a->left, top, b->left, bottom},
        {b->right, top, a->right, bottom},
        {a->left, b->bottom, a->right, a->bottom},
    };
    int n = 0;
    for (const tagRECT &piece : pieces) {
        // Pieces on the far side of b's edge have a negative extent: not there.
        if (piece.left < piece.right && piece.top < piece.bottom)
            out[n++] = piece;
    }
    return n;
}

int Rectangle_Consolidate(tagRECT *out, const tagRECT *a, const tagRECT *b)
{
    if (!out || !a || !b)
        return OVU_ERRCODE_REFUSED;
    if (Rectangle_IsEmpty(*a)) {
        *out = *b;
        return 0;
    }
    if (Rectangle_IsEmpty(*b)) {
        *out = *a;
        return 0;
    }
    *out = Bounds(*a, *b);
    return 1;
}

int Rectangle_SmartConsolidate(tagRECT *out, const tagRECT *a, const tagRECT *b)
{
    if (!out || !a || !b)
        return OVU_ERRCODE_REFUSED;
    if (!RectOverlap(*a, *b) && !ShareEdge(*a, *b))
        return 0;
    if (Rectangle_Consolidate(out, a, b) == 0)
        return 0;
    // The areas are read after out is written, so out must be separate from a and b. Two 10 x 10
    // squares offset by (5, 0) have bounds of 150 against 200 and give 1; offset by (9, 9) they
    // have 361 and give 0, with out already changed.
    return Area(*out) <= Area(*a) + Area(*b) ? 1 : 0;
}

int Rectangle_GetErasers(tagRECT *first, tagRECT *second, long x, long y, long dx, long dy, long width,
                         long height)
{
    if (!first || !second)
        return OVU_ERRCODE_REFUSED;
    const int64_t oldLeft = int64_t{x} - dx, oldTop = int64_t{y} - dy;
    const int64_t oldRight = oldLeft + width, oldBottom = oldTop + height;
    // A move by the full width or height leaves no overlap, so the whole old place is the first
    // eraser and the second is empty.
    if (dx >= width || dx <= -width || dy >= height || dy <= -height) {
        *first = MakeWideRect(oldLeft, oldTop, oldRight, oldBottom);
        *second = tagRECT{0, 0, 0, 0};
        return 1;
    }
    const int64_t newRight = int64_t{x} + width, newBottom = int64_t{y} + height;
    // The first strip is the side left behind, at full old height; the second covers the rest of
    // the width above or below. A 10 x 10 square moved by (3, 2) to (3, 2) leaves (0, 0, 3, 10)
    // and (3, 0, 10, 2). A zero dx or dy makes its strip empty.
    if (dx <= 0) {
        *first = MakeWideRect(newRight, oldTop, oldRight, oldBottom);
        *second =
            dy > 0 ? MakeWideRect(oldLeft, oldTop, newRight, y) : MakeWideRect(oldLeft, newBottom, newRight, oldBottom);
    } else {
        *first = MakeWideRect(oldLeft, oldTop, x, oldBottom);
        *second = dy > 0 ? MakeWideRect(x, oldTop, oldRight, y) : MakeWideRect(x, newBottom, oldRight, oldBottom);
    }
    return 1;
}
