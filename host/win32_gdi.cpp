/*
 * Draws in memory: a context points at a bitmap, and fills, copies and pixel reads work on that
 * bitmap's pixel array. Two sets hold the live bitmaps and contexts, and handles of both kinds are
 * looked up there before use. A memory context starts with a small bitmap of its own and can
 * select others, while a window context has none, so drawing on it fails. A bitmap can be deleted
 * only once no context has it selected, so select another one or delete the context first.
 */
#include "host/win32_gdi.h"

#include <algorithm>
#include <new>
#include <set>
#include <vector>

namespace {

const int kMaxSide = 16384;
const COLORREF kWhite = 0x00FFFFFF;
const COLORREF kColorMask = 0x00FFFFFF;

struct Gdi_Bitmap {
    int width = 0, height = 0;
    std::vector<COLORREF> pixels;
};

// A context owns only the bitmap in own; selected is borrowed and may belong to the caller.
struct Gdi_Context {
    Gdi_Bitmap *selected = nullptr;  // null for a window's context
    Gdi_Bitmap *own = nullptr;       // the 1 x 1 bitmap a memory context starts with
};

struct Gdi_Brush {
    COLORREF color;
};

// Handles this layer handed out, so that a stray pointer is refused.
std::set<void *> &Bitmaps()
{
    // Made on first use, so the set is ready however early the first call comes.
    static std::set<void *> live;
    return live;
}
std::set<void *> &Contexts()
{
    static std::set<void *> live;
    return live;
}

Gdi_Brush g_windowBrush = {kWhite};

Gdi_Bitmap *AsBitmap(void *object)
{
    return Bitmaps().count(object) ? static_cast<Gdi_Bitmap *>(object) : nullptr;
}
Gdi_Context *AsContext(void *dc)
{
    return Contexts().count(dc) ? static_cast<Gdi_Context *>(dc) : nullptr;
}

Gdi_Bitmap *NewBitmap(int width, int height)
{
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        return nullptr;
    Gdi_Bitmap *b = new (std::nothrow) Gdi_Bitmap;
    if (!b)
        return nullptr;
    b->width = width;
    b->height = height;
    // New pixels are 0, which is black.
    b->pixels.assign(size_t(width) * size_t(height), 0);
    Bitmaps().insert(b);
    return b;
}

void FreeBitmap(Gdi_Bitmap *b)
{
    Bitmaps().erase(b);
    delete b;
}

// The rectangle cut to the bitmap; false when nothing is left.
bool Cut(const Gdi_Bitmap *b, tagRECT *r)
{
    // Right and bottom lie just outside the rectangle: on a bitmap 8 wide, -5 to 10 becomes 0 to
    // 8.
    r->left = std::max(r->left, 0);
    r->top = std::max(r->top, 0);
    r->right = std::min(r->right, b->width);
    r->bottom = std::min(r->bottom, b->height);
    return r->left < r->right && r->top < r->bottom;
}

// Pixels lie row by row: in a bitmap 10 wide, x 3 and y 2 is index 23. There is no range check, so
// callers cut or test the coordinates first.
COLORREF &At(Gdi_Bitmap *b, int x, int y) { return b->pixels[size_t(y) * size_t(b->width) + size_t(x)]; }

}  // namespace

HDC GetDC(HWND)
{
    Gdi_Context *c = new (std::nothrow) Gdi_Context;
    if (c)
        Contexts().insert(c);
    return c;
}

int ReleaseDC(HWND, HDC dc)
{
    Gdi_Context *c = AsContext(dc);
    // Having a bitmap of its own is what marks a memory context.
    if (!c || c->own)
        return 0;  // memory contexts go with DeleteDC
    Contexts().erase(c);
    delete c;
    return 1;
}

HDC CreateCompatibleDC(HDC)
{
    Gdi_Context *c = new (std::nothrow) Gdi_Context;
    if (!c)
        return nullptr;
    c->own = NewBitmap(1, 1);
    if (!c->own) {
        delete c;
        return nullptr;
    }
    c->selected = c->own;
    Contexts().insert(c);
    return c;
}

BOOL DeleteDC(HDC dc)
{
    Gdi_Context *c = AsContext(dc);
    if (!c)
        return FALSE;
    // Frees the context's own bitmap only. One the caller selected survives and, with this context
    // gone from the set, no longer counts as selected here.
    if (c->own)
        FreeBitmap(c->own);
    Contexts().erase(c);
    delete c;
    return TRUE;
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height) { return NewBitmap(width, height); }

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    Gdi_Context *c = AsContext(dc);
    Gdi_Bitmap *b = AsBitmap(object);
    if (!c || !b || !c->own)
        return nullptr;
    // The first call hands back the context's own bitmap, which the caller can select again later
    // to release theirs.
    Gdi_Bitmap *previous = c->selected;
    c->selected = b;
    return previous;
}

HBRUSH GetSysColorBrush(int index) { return index == COLOR_WINDOW ? &g_windowBrush : nullptr; }

int FillRect(HDC dc, const tagRECT *rect, HBRUSH brush)
{
    Gdi_Context *c = AsContext(dc);
    if (!c || !rect || !brush || !c->selected)
        return 0;
    tagRECT r = *rect;
    // A rectangle wholly outside the bitmap paints nothing but still counts as success.
    if (!Cut(c->selected, &r))
        return 1;
    COLORREF color = static_cast<Gdi_Brush *>(brush)->color & kColorMask;
    for (int y = r.top; y < r.bottom; ++y)
        std::fill_n(&At(c->selected, r.left, y), r.right - r.left, color);
    return 1;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop)
{
    Gdi_Context *d = AsContext(dest);
    if (!d || !d->selected || width <= 0 || height <= 0)
        return FALSE;
    Gdi_Bitmap *to = d->selected;
    // Both codes flip the 24 colour bits and ignore the source, which may be null: 0x00FF0000
    // becomes 0x0000FFFF, and a second pass restores it.
    if (rop == DSTINVERT || rop == PATINVERT) {
        tagRECT r = {x, y, x + width, y + height};
        if (Cut(to, &r))
            for (int row = r.top; row < r.bottom; ++row)
                for (int col = r.left; col < r.right; ++col)
                    At(to, col, row) ^= kWhite;
        return TRUE;
    }
    Gdi_Context *s = AsContext(source);
    if (rop != SRCCOPY || !s || !s->selected)
        return FALSE;
    Gdi_Bitmap *from = s->selected;
    std::vector<COLORREF> copy = from->pixels;  // source and destination may be one bitmap
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col) {
            int fx = sx + col, fy = sy + row, tx = x + col, ty = y + row;
            // Tested pixel by pixel on both sides, so anything without a source leaves the
            // destination as it was: with sx at -2 the first two columns keep their colours.
            if (fx < 0 || fy < 0 || fx >= from->width || fy >= from->height || tx < 0 || ty < 0 ||
                tx >= to->width || ty >= to->height)
                continue;
            At(to, tx, ty) = copy[size_t(fy) * size_t(from->width) + size_t(fx)];
        }
    return TRUE;
}

COLORREF GetPixel(HDC dc, int x, int y)
{
    Gdi_Context *c = AsContext(dc);
    // A window context has no pixels to read, so it answers the same as a point outside the
    // bitmap.
    if (!c || !c->selected || x < 0 || y < 0 || x >= c->selected->width || y >= c->selected->height)
        return CLR_INVALID;
    return At(c->selected, x, y);
}

BOOL mt7_GetDCSize(HDC dc, int *width, int *height)
{
    Gdi_Context *c = AsContext(dc);
    if (!c || !c->selected)
        return FALSE;
    if (width)
        *width = c->selected->width;
    if (height)
        *height = c->selected->height;
    return TRUE;
}

int mt7_DeleteGdiBitmap(HGDIOBJ object)
{
    Gdi_Bitmap *b = AsBitmap(object);
    if (!b)
        return 0;
    // Looks through the live contexts because a bitmap keeps no record of who selected it. Freeing
    // it while selected would leave that context pointing at released memory.
    for (void *dc : Contexts())
        if (static_cast<Gdi_Context *>(dc)->selected == b)
            return -1;  // still selected into a context: refused, kept
    FreeBitmap(b);
    return 1;
}
