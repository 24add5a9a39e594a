#include "common/core/ovu_blitter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "common/core/ovu_pixelio.h"
#include "common/core/ovu_surface.h"
#include "common/core/ovu_uilinks.h"

namespace {

// Which kernel behaviour a flag word selects; the first test that matches
// decides.
enum class Mode { None, Copy, KeyBlend, Key, Blend, Alpha };

Mode ModeOf(unsigned long flags)
{
    if (flags & OVU_BLTFLAG_COPY)
        return Mode::Copy;
    if ((flags & (OVU_BLTFLAG_CHROMAKEY | OVU_BLTFLAG_BLEND)) ==
        (OVU_BLTFLAG_CHROMAKEY | OVU_BLTFLAG_BLEND))
        return Mode::KeyBlend;
    if (flags & OVU_BLTFLAG_CHROMAKEY)
        return Mode::Key;
    if (flags & OVU_BLTFLAG_BLEND)
        return Mode::Blend;
    if (flags & OVU_BLTFLAG_ALPHA)
        return Mode::Alpha;
    return Mode::None;
}

// The red-blue pair and the green field of a 16-bit pixel.
struct Fields {
    uint32_t rb;
    uint32_t g;
};

Fields FieldsOf(const ovu_Surface *s)
{
    if (s->PixelFormat() == OVU_PIXELFORMAT_555)
        return {0x7C1F, 0x03E0};
    return {0xF81F, 0x07E0};
}

inline uint16_t Average(Fields f, uint32_t s, uint32_t d)
{
    return static_cast<uint16_t>(((((s & f.rb) + (d & f.rb)) >> 1) & f.rb) |
                                 ((((s & f.g) + (d & f.g)) >> 1) & f.g));
}

// Mixes by the source's alpha byte: at 248 and above the source wins, at 7
// and below the destination stays.
inline uint16_t AlphaMix(Fields f, uint32_t s, uint32_t d, uint8_t a)
{
    const uint32_t k = (255u - a) >> 3;
    if (k == 0)
        return static_cast<uint16_t>(s);
    if (k == 31)
        return static_cast<uint16_t>(d);
    const uint32_t rb = (((s & f.rb) * (32 - k) + (d & f.rb) * k) >> 5) & f.rb;
    const uint32_t g = (((s & f.g) * (32 - k) + (d & f.g) * k) >> 5) & f.g;
    return static_cast<uint16_t>(rb | g);
}

bool Malformed(const tagRECT *r) { return r->right < r->left || r->bottom < r->top; }
bool Empty(const tagRECT &r) { return r.right <= r.left || r.bottom <= r.top; }
long WidthOf(const tagRECT &r) { return r.right - r.left; }
long HeightOf(const tagRECT &r) { return r.bottom - r.top; }

tagRECT BlitterSurfaceRect(const ovu_Surface *s)
{
    return {0, 0, static_cast<int32_t>(s->Width()), static_cast<int32_t>(s->Height())};
}

// Cuts r to lie within bounds; the result may be empty.
tagRECT BlitterIntersect(const tagRECT &r, const tagRECT &bounds)
{
    tagRECT out = {std::max(r.left, bounds.left), std::max(r.top, bounds.top),
                   std::min(r.right, bounds.right), std::min(r.bottom, bounds.bottom)};
    if (out.right < out.left)
        out.right = out.left;
    if (out.bottom < out.top)
        out.bottom = out.top;
    return out;
}

bool Overlap(const tagRECT &a, const tagRECT &b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

void ReportScreenChange(ovu_Surface *dest, tagRECT *rect)
{
    if (dest == ovu_PrimarySurface())
        ovu_ScreenChanged(rect);
}

// One rectangle's pixels: its top-left byte and the distance between rows.
struct BlitWindow {
    unsigned char *origin = nullptr;
    long pitch = 0;
    unsigned char *Row(long y) const { return origin + y * pitch; }
};

// The pixels of up to three rectangles for one kernel. Rectangles on the
// same surface are taken as one (their bounding rectangle), so that a copy
// within one surface does not wait on its own lock.
class KernelPixels {
public:
    // Every rectangle must be added before Acquire.
    void Add(ovu_Surface *s, const tagRECT &r)
    {
        for (int i = 0; i < m_count; ++i) {
            if (m_surfaces[i] == s) {
                m_rects[i] = {std::min(r.left, m_rects[i].left), std::min(r.top, m_rects[i].top),
                              std::max(r.right, m_rects[i].right),
                              std::max(r.bottom, m_rects[i].bottom)};
                return;
            }
        }
        m_surfaces[m_count] = s;
        m_rects[m_count++] = r;
    }
    OVU_ERRCODE Acquire()
    {
        for (int i = 0; i < m_count; ++i) {
            m_held[i].emplace(m_surfaces[i], m_rects[i]);
            if (m_held[i]->Error() != OVU_ERRCODE_SUCCESS) {
                Close();
                return OVU_ERRCODE_LOCKFAILED;
            }
        }
        return OVU_ERRCODE_SUCCESS;
    }
    BlitWindow Open(ovu_Surface *s, const tagRECT &r) const
    {
        BlitWindow w;
        for (int i = 0; i < m_count; ++i) {
            if (m_surfaces[i] == s) {
                w.origin = m_held[i]->Row(r.top - m_rects[i].top) +
                           (r.left - m_rects[i].left) * s->BytesPerPixel();
                w.pitch = s->Pitch();
            }
        }
        return w;
    }
    OVU_ERRCODE Close()
    {
        OVU_ERRCODE result = OVU_ERRCODE_SUCCESS;
        for (int i = 0; i < m_count; ++i)
            if (m_held[i] && m_held[i]->Release() != OVU_ERRCODE_SUCCESS)
                result = OVU_ERRCODE_UNLOCKFAILED;
        return result;
    }

private:
    ovu_Surface *m_surfaces[3] = {};
    tagRECT m_rects[3] = {};
    std::optional<ovu_SurfacePixels> m_held[3];
    int m_count = 0;
};

// The common set-up of a copying kernel: the pixels of both rectangles, and
// of the source's alpha plane when asked.
struct CopyPixels {
    KernelPixels pixels;
    BlitWindow dest, src, alpha;

    OVU_ERRCODE Open(ovu_Surface *d, const tagRECT &dr, ovu_Surface *s, const tagRECT &sr,
                     ovu_Surface *alphaSurface)
    {
        pixels.Add(d, dr);
        pixels.Add(s, sr);
        if (alphaSurface)
            pixels.Add(alphaSurface, sr);
        if (OVU_ERRCODE r = pixels.Acquire())
            return r;
        dest = pixels.Open(d, dr);
        src = pixels.Open(s, sr);
        if (alphaSurface)
            alpha = pixels.Open(alphaSurface, sr);
        return OVU_ERRCODE_SUCCESS;
    }
};

// The alpha plane that goes with src for an alpha copy of sr, or null when
// there is none that covers the rectangle.
ovu_Surface *AlphaPlaneFor(ovu_Surface *src, const tagRECT &sr)
{
    ovu_Surface *a = src->GetAlphaSurface();
    if (!a || a->BytesPerPixel() != 1 || a->Width() < sr.right || a->Height() < sr.bottom)
        return nullptr;
    return a;
}

// One row of a 16-bit copy in the given mode; n pixels from s to d, with the
// source's alpha bytes in a.
void Row16(Mode mode, Fields f, uint16_t key, unsigned char *d, const unsigned char *s,
           const unsigned char *a, long n)
{
    switch (mode) {
    case Mode::Copy:
        memmove(d, s, static_cast<size_t>(n) * 2);
        break;
    case Mode::Key:
        for (long i = 0; i < n; ++i) {
            const uint16_t p = ovu_Load16(s + 2 * i);
            if (p != key)
                ovu_Store16(d + 2 * i, p);
        }
        break;
    case Mode::KeyBlend:
    case Mode::Blend:
        for (long i = 0; i < n; ++i) {
            const uint16_t p = ovu_Load16(s + 2 * i);
            if (mode == Mode::KeyBlend && p == key)
                continue;
            ovu_Store16(d + 2 * i, Average(f, p, ovu_Load16(d + 2 * i)));
        }
        break;
    case Mode::Alpha:
        for (long i = 0; i < n; ++i)
            ovu_Store16(d + 2 * i, AlphaMix(f, ovu_Load16(s + 2 * i), ovu_Load16(d + 2 * i), a[i]));
        break;
    case Mode::None:
        break;
    }
}

void Row8(Mode mode, uint8_t key, unsigned char *d, const unsigned char *s, long n)
{
    if (mode == Mode::Copy) {
        memmove(d, s, static_cast<size_t>(n));
        return;
    }
    for (long i = 0; i < n; ++i)
        if (s[i] != key)
            d[i] = s[i];
}

// A tile row: source column c % width for every destination column c, as
// whole repeats followed by what is left.
template <typename CopyRun>
void TileRow(long destWidth, long srcWidth, CopyRun copyRun)
{
    for (long x = 0; x < destWidth; x += srcWidth)
        copyRun(x, std::min(srcWidth, destWidth - x));
}

// Clipping arithmetic of Blt, in 64 bits so that far-off points cannot wrap.
struct Span {
    int64_t lo, hi;
};

// The 8- and 16-bit copy loops shared by Blt and TileBlt: destination pixel
// (x, y) takes source pixel (x mod source width, y mod source height); for a
// plain copy the two rectangles have the same size.
OVU_ERRCODE CopyTiled8(ovu_Surface *dest, const tagRECT &d, ovu_Surface *src, const tagRECT &s,
                       Mode mode)
{
    CopyPixels px;
    if (OVU_ERRCODE r = px.Open(dest, d, src, s, nullptr))
        return r;
    const uint8_t key = static_cast<uint8_t>(src->GetChromaKey());
    for (long y = 0; y < HeightOf(d); ++y) {
        unsigned char *dRow = px.dest.Row(y);
        const unsigned char *sRow = px.src.Row(y % HeightOf(s));
        TileRow(WidthOf(d), WidthOf(s), [&](long x, long n) { Row8(mode, key, dRow + x, sRow, n); });
    }
    return px.pixels.Close();
}

OVU_ERRCODE CopyTiled16(ovu_Surface *dest, const tagRECT &d, ovu_Surface *src, const tagRECT &s,
                        Mode mode)
{
    ovu_Surface *alpha = nullptr;
    if (mode == Mode::Alpha && !(alpha = AlphaPlaneFor(src, s)))
        return OVU_ERRCODE_BADARGUMENT;
    CopyPixels px;
    if (OVU_ERRCODE r = px.Open(dest, d, src, s, alpha))
        return r;
    const Fields f = FieldsOf(dest);
    const uint16_t key = static_cast<uint16_t>(src->GetChromaKey());
    for (long y = 0; y < HeightOf(d); ++y) {
        unsigned char *dRow = px.dest.Row(y);
        const unsigned char *sRow = px.src.Row(y % HeightOf(s));
        const unsigned char *aRow = alpha ? px.alpha.Row(y % HeightOf(s)) : nullptr;
        TileRow(WidthOf(d), WidthOf(s),
                [&](long x, long n) { Row16(mode, f, key, dRow + 2 * x, sRow, aRow, n); });
    }
    return px.pixels.Close();
}

// The checks of TileBlt and StretchBlt: both rectangles given and well
// formed, the same depth on both sides, each rectangle cut to its surface.
// False, with the operation's result, when there is nothing to draw.
bool CutPair(ovu_Surface *dest, tagRECT *destRect, ovu_Surface *src, tagRECT *srcRect,
             tagRECT *d, tagRECT *s, OVU_ERRCODE *result)
{
    *result = OVU_ERRCODE_SUCCESS;
    if (!dest || !src || !destRect || !srcRect || Malformed(destRect) || Malformed(srcRect) ||
        dest->BytesPerPixel() != src->BytesPerPixel()) {
        *result = OVU_ERRCODE_BADARGUMENT;
        return false;
    }
    *d = BlitterIntersect(*destRect, BlitterSurfaceRect(dest));
    *s = BlitterIntersect(*srcRect, BlitterSurfaceRect(src));
    return !Empty(*d) && !Empty(*s);
}

} // namespace

// The kernel for the destination's depth: 1, 2 or 3 bytes a pixel.
template <typename... Args>
static OVU_ERRCODE ByDepth(ovu_Blitter *self, ovu_Surface *dest,
                           OVU_ERRCODE (ovu_Blitter::*k8)(ovu_Surface *, Args...),
                           OVU_ERRCODE (ovu_Blitter::*k16)(ovu_Surface *, Args...),
                           OVU_ERRCODE (ovu_Blitter::*k24)(ovu_Surface *, Args...), Args... args)
{
    switch (dest->BytesPerPixel()) {
    case 1: return (self->*k8)(dest, args...);
    case 2: return (self->*k16)(dest, args...);
    case 3: return (self->*k24)(dest, args...);
    default: return OVU_ERRCODE_BADARGUMENT;
    }
}

ovu_Blitter::ovu_Blitter(OVU_ERRCODE *err)
{
    if (err)
        *err = OVU_ERRCODE_SUCCESS;
}

ovu_Blitter::~ovu_Blitter() = default;

// ---- Blt -------------------------------------------------------------------

OVU_ERRCODE ovu_Blitter::Blt(ovu_Surface *dest, long x, long y, ovu_Surface *src,
                             tagRECT *srcRect, unsigned long flags)
{
    if (!dest || !src || !srcRect || Malformed(srcRect) ||
        dest->BytesPerPixel() != src->BytesPerPixel())
        return OVU_ERRCODE_BADARGUMENT;

    // The source rectangle within the source, moving the landing point along.
    Span sx = {srcRect->left, srcRect->right}, sy = {srcRect->top, srcRect->bottom};
    int64_t dx = x, dy = y;
    if (sx.lo < 0) { dx -= sx.lo; sx.lo = 0; }
    if (sy.lo < 0) { dy -= sy.lo; sy.lo = 0; }
    sx.hi = std::min<int64_t>(sx.hi, src->Width());
    sy.hi = std::min<int64_t>(sy.hi, src->Height());
    if (sx.hi <= sx.lo || sy.hi <= sy.lo)
        return OVU_ERRCODE_SUCCESS;

    // Its landing place within the destination, cutting the source alike.
    Span ex = {dx, dx + (sx.hi - sx.lo)}, ey = {dy, dy + (sy.hi - sy.lo)};
    if (ex.lo < 0) { sx.lo -= ex.lo; ex.lo = 0; }
    if (ey.lo < 0) { sy.lo -= ey.lo; ey.lo = 0; }
    if (ex.hi > dest->Width()) { sx.hi -= ex.hi - dest->Width(); ex.hi = dest->Width(); }
    if (ey.hi > dest->Height()) { sy.hi -= ey.hi - dest->Height(); ey.hi = dest->Height(); }
    if (ex.hi <= ex.lo || ey.hi <= ey.lo)
        return OVU_ERRCODE_SUCCESS;

    tagRECT d = {static_cast<int32_t>(ex.lo), static_cast<int32_t>(ey.lo),
                 static_cast<int32_t>(ex.hi), static_cast<int32_t>(ey.hi)};
    tagRECT s = {static_cast<int32_t>(sx.lo), static_cast<int32_t>(sy.lo),
                 static_cast<int32_t>(sx.hi), static_cast<int32_t>(sy.hi)};
    ReportScreenChange(dest, &d);
    return ByDepth(this, dest, &ovu_Blitter::Blt8To8, &ovu_Blitter::Blt16To16,
                   &ovu_Blitter::Blt24To24, &d, src, &s, flags);
}

OVU_ERRCODE ovu_Blitter::Blt8To8(ovu_Surface *dest, tagRECT *d, ovu_Surface *src, tagRECT *s,
                                 unsigned long flags)
{
    const Mode mode = ModeOf(flags);
    if (mode != Mode::Copy && mode != Mode::Key)
        return OVU_ERRCODE_BADARGUMENT;
    return CopyTiled8(dest, *d, src, *s, mode);
}

OVU_ERRCODE ovu_Blitter::Blt16To16(ovu_Surface *dest, tagRECT *d, ovu_Surface *src, tagRECT *s,
                                   unsigned long flags)
{
    const Mode mode = ModeOf(flags);
    if (mode == Mode::None)
        return OVU_ERRCODE_BADARGUMENT;
    return CopyTiled16(dest, *d, src, *s, mode);
}

OVU_ERRCODE ovu_Blitter::Blt24To24(ovu_Surface *, tagRECT *, ovu_Surface *, tagRECT *,
                                   unsigned long)
{
    return OVU_ERRCODE_BADARGUMENT;
}

// ---- TileBlt ---------------------------------------------------------------

OVU_ERRCODE ovu_Blitter::TileBlt(ovu_Surface *dest, tagRECT *destRect, ovu_Surface *src,
                                 tagRECT *srcRect, long, long, unsigned long flags)
{
    tagRECT d, s;
    OVU_ERRCODE result;
    if (!CutPair(dest, destRect, src, srcRect, &d, &s, &result))
        return result;
    s.right = s.left + std::min(WidthOf(s), WidthOf(d));
    s.bottom = s.top + std::min(HeightOf(s), HeightOf(d));
    ReportScreenChange(dest, &d);
    return ByDepth(this, dest, &ovu_Blitter::TileBlt8To8, &ovu_Blitter::TileBlt16To16,
                   &ovu_Blitter::TileBlt24To24, &d, src, &s, flags);
}

OVU_ERRCODE ovu_Blitter::TileBlt8To8(ovu_Surface *dest, tagRECT *d, ovu_Surface *src, tagRECT *s,
                                     unsigned long flags)
{
    const Mode mode = ModeOf(flags);
    if (mode != Mode::Copy && mode != Mode::Key)
        return OVU_ERRCODE_BADARGUMENT;
    return CopyTiled8(dest, *d, src, *s, mode);
}

OVU_ERRCODE ovu_Blitter::TileBlt16To16(ovu_Surface *dest, tagRECT *d, ovu_Surface *src,
                                       tagRECT *s, unsigned long flags)
{
    const Mode mode = ModeOf(flags);
    if (mode != Mode::Copy && mode != Mode::Key && mode != Mode::Alpha)
        return OVU_ERRCODE_BADARGUMENT;
    return CopyTiled16(dest, *d, src, *s, mode);
}

OVU_ERRCODE ovu_Blitter::TileBlt24To24(ovu_Surface *, tagRECT *, ovu_Surface *, tagRECT *,
                                       unsigned long)
{
    return OVU_ERRCODE_BADARGUMENT;
}

// ---- StretchBlt ------------------------------------------------------------

OVU_ERRCODE ovu_Blitter::StretchBlt(ovu_Surface *dest, tagRECT *destRect, ovu_Surface *src,
                                    tagRECT *srcRect, unsigned long flags)
{
    tagRECT d, s;
    OVU_ERRCODE result;
    if (!CutPair(dest, destRect, src, srcRect, &d, &s, &result))
        return result;
    ReportScreenChange(dest, &d);
    return ByDepth(this, dest, &ovu_Blitter::StretchBlt8To8, &ovu_Blitter::StretchBlt16To16,
                   &ovu_Blitter::StretchBlt24To24, &d, src, &s, flags);
}

namespace {

// Nearest-neighbour scaling: destination column c takes source column
// c x source width / destination width, rows alike. A copy at the
// picture's own width (a background drawn to the whole screen, rows
// repeated or dropped at most) moves whole rows of `bytes`-byte pixels;
// otherwise each column's source column is worked out once for every row,
// and `row(dRow, sRow, columns, n)` puts a row of n pixels. Pictures are
// stretched on every frame that draws them.
template <typename Row>
OVU_ERRCODE Stretch(ovu_Surface *dest, const tagRECT &d, ovu_Surface *src, const tagRECT &s, long bytes, bool copy,
                    Row row)
{
    CopyPixels px;
    if (OVU_ERRCODE r = px.Open(dest, d, src, s, nullptr))
        return r;
    const int64_t dw = WidthOf(d), dh = HeightOf(d), sw = WidthOf(s), sh = HeightOf(s);
    const bool whole = copy && sw == dw;
    std::vector<long> column(whole ? 0 : static_cast<size_t>(dw));
    for (int64_t x = 0; x < static_cast<int64_t>(column.size()); ++x)
        column[static_cast<size_t>(x)] = static_cast<long>(x * sw / dw);
    for (int64_t y = 0; y < dh; ++y) {
        unsigned char *dRow = px.dest.Row(static_cast<long>(y));
        const unsigned char *sRow = px.src.Row(static_cast<long>(y * sh / dh));
        if (whole)
            memmove(dRow, sRow, static_cast<size_t>(dw * bytes));
        else
            row(dRow, sRow, column.data(), static_cast<long>(dw));
    }
    return px.pixels.Close();
}

} // namespace

OVU_ERRCODE ovu_Blitter::StretchBlt8To8(ovu_Surface *dest, tagRECT *d, ovu_Surface *src,
                                        tagRECT *s, unsigned long flags)
{
    const Mode mode = ModeOf(flags);
    if (mode != Mode::Copy && mode != Mode::Key)
        return OVU_ERRCODE_BADARGUMENT;
    const uint8_t key = static_cast<uint8_t>(src->GetChromaKey());
    return Stretch(dest, *d, src, *s, 1, mode == Mode::Copy,
                   [&](unsigned char *dr, const unsigned char *sr, const long *column, long n) {
                       for (long x = 0; x < n; ++x)
                           if (mode == Mode::Copy || sr[column[x]] != key)
                               dr[x] = sr[column[x]];
                   });
}

OVU_ERRCODE ovu_Blitter::StretchBlt16To16(ovu_Surface *dest, tagRECT *d, ovu_Surface *src,
                                          tagRECT *s, unsigned long flags)
{
    const Mode mode = ModeOf(flags);
    if (mode != Mode::Copy && mode != Mode::Key)
        return OVU_ERRCODE_BADARGUMENT;
    const uint16_t key = static_cast<uint16_t>(src->GetChromaKey());
    return Stretch(dest, *d, src, *s, 2, mode == Mode::Copy,
                   [&](unsigned char *dr, const unsigned char *sr, const long *column, long n) {
                       for (long x = 0; x < n; ++x) {
                           const uint16_t p = ovu_Load16(sr + 2 * column[x]);
                           if (mode == Mode::Copy || p != key)
                               ovu_Store16(dr + 2 * x, p);
                       }
                   });
}

OVU_ERRCODE ovu_Blitter::StretchBlt24To24(ovu_Surface *, tagRECT *, ovu_Surface *, tagRECT *,
                                          unsigned long)
{
    return OVU_ERRCODE_BADARGUMENT;
}

// ---- ColorBlt --------------------------------------------------------------

OVU_ERRCODE ovu_Blitter::ColorBlt(ovu_Surface *dest, tagRECT *rect, unsigned int color,
                                  unsigned long flags)
{
    if (!dest || !rect || Malformed(rect))
        return OVU_ERRCODE_BADARGUMENT;
    tagRECT d = BlitterIntersect(*rect, BlitterSurfaceRect(dest));
    unsigned long pixel;
    if (!dest->PackColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF, &pixel))
        return OVU_ERRCODE_BADARGUMENT;
    if (Empty(d))
        return OVU_ERRCODE_SUCCESS;
    ReportScreenChange(dest, &d);
    return ByDepth(this, dest, &ovu_Blitter::ColorBlt8, &ovu_Blitter::ColorBlt16,
                   &ovu_Blitter::ColorBlt24, &d, pixel, flags);
}

OVU_ERRCODE ovu_Blitter::ColorBlt8(ovu_Surface *dest, tagRECT *d, unsigned long pixel,
                                   unsigned long)
{
    ovu_SurfacePixels px(dest, *d);
    if (px.Error())
        return px.Error();
    for (long y = 0; y < HeightOf(*d); ++y)
        memset(px.Row(y), static_cast<int>(pixel & 0xFF), static_cast<size_t>(WidthOf(*d)));
    return px.Release();
}

OVU_ERRCODE ovu_Blitter::ColorBlt16(ovu_Surface *dest, tagRECT *d, unsigned long pixel,
                                    unsigned long)
{
    ovu_SurfacePixels px(dest, *d);
    if (px.Error())
        return px.Error();
    // The first row pixel by pixel, the others copied from it.
    const long w = WidthOf(*d), h = HeightOf(*d);
    for (long y = 0; y < h; ++y) {
        unsigned char *row = px.Row(y);
        if (y > 0) {
            memcpy(row, px.Row(0), static_cast<size_t>(w) * 2);
            continue;
        }
        for (long x = 0; x < w; ++x)
            ovu_Store16(row + 2 * x, static_cast<uint16_t>(pixel));
    }
    return px.Release();
}

OVU_ERRCODE ovu_Blitter::ColorBlt24(ovu_Surface *, tagRECT *, unsigned long, unsigned long)
{
    return OVU_ERRCODE_BADARGUMENT;
}

// ---- BevelBlt --------------------------------------------------------------

namespace {

enum Edge { EDGE_LEFT, EDGE_TOP, EDGE_RIGHT, EDGE_BOTTOM, EDGE_NONE };

const int kRaisedFactors[4] = {192, 176, 64, 80};
const int kSunkenFactors[4] = {64, 80, 192, 176};
const int kFactorShift = 7;

// How row i of a bevel of width w, height h and thickness t splits: columns
// [0, leftEnd) belong to the left edge, [rightStart, w) to the right edge and
// the rest to `middle`. The corners are split on the diagonal.
struct BevelRow {
    long leftEnd, rightStart;
    Edge middle;
};

BevelRow SplitBevelRow(long i, long w, long h, long t)
{
    if (i < t)
        return {i, w - i, EDGE_TOP};
    if (i >= h - t) {
        const long n = t - 1 - (i - (h - t));
        return {n, w - n, EDGE_BOTTOM};
    }
    return {t, w - t, EDGE_NONE};
}

Edge EdgeAt(const BevelRow &row, long j)
{
    if (j < row.leftEnd)
        return EDGE_LEFT;
    if (j >= row.rightStart)
        return EDGE_RIGHT;
    return row.middle;
}

// Visits every bevel pixel within clip: visit(pixel address, edge).
template <typename Visit>
OVU_ERRCODE ForEachBevelPixel(ovu_Surface *dest, const tagRECT &clip, const tagRECT &bevel, long t,
                              Visit visit)
{
    ovu_SurfacePixels px(dest, clip);
    if (px.Error())
        return px.Error();
    const long w = WidthOf(bevel), h = HeightOf(bevel), bpp = dest->BytesPerPixel();
    for (long y = clip.top; y < clip.bottom; ++y) {
        const BevelRow row = SplitBevelRow(y - bevel.top, w, h, t);
        unsigned char *out = px.Row(y - clip.top);
        for (long x = clip.left; x < clip.right; ++x) {
            const Edge e = EdgeAt(row, x - bevel.left);
            if (e != EDGE_NONE)
                visit(out + (x - clip.left) * bpp, e);
        }
    }
    return px.Release();
}

inline uint32_t Shade(uint32_t field, int factor, uint32_t max)
{
    const uint32_t v = (field * static_cast<uint32_t>(factor)) >> kFactorShift;
    return v > max ? max : v;
}

} // namespace

OVU_ERRCODE ovu_Blitter::BevelBlt(ovu_Surface *dest, tagRECT *clipRect, tagRECT *bevelRect,
                                  long thickness, long, long, unsigned long flags)
{
    if (!dest || !clipRect || !bevelRect || Malformed(clipRect) || Malformed(bevelRect))
        return OVU_ERRCODE_BADARGUMENT;
    const tagRECT clip = BlitterIntersect(*clipRect, BlitterSurfaceRect(dest));
    if (!Overlap(*bevelRect, clip))
        return OVU_ERRCODE_SUCCESS;
    const long t = std::min({thickness, WidthOf(*bevelRect) / 2, HeightOf(*bevelRect) / 2});
    if (t <= 0)
        return OVU_ERRCODE_SUCCESS;
    // The bevel is drawn whole, but never outside the surface.
    tagRECT visible = BlitterIntersect(*bevelRect, BlitterSurfaceRect(dest));
    ReportScreenChange(dest, &visible);
    return ByDepth(this, dest, &ovu_Blitter::BevelBlt8, &ovu_Blitter::BevelBlt16,
                   &ovu_Blitter::BevelBlt24, &visible, bevelRect, t, flags);
}

OVU_ERRCODE ovu_Blitter::BevelBlt8(ovu_Surface *dest, tagRECT *clip, tagRECT *bevel, long t,
                                   unsigned long flags)
{
    const bool sunken = !(flags & OVU_BLTFLAG_RAISED) && (flags & OVU_BLTFLAG_SUNKEN);
    // Raised: light on the left and top; sunken the other way round.
    const uint8_t lit = sunken ? 0 : 255, shaded = sunken ? 255 : 0;
    OVU_ERRCODE r = ForEachBevelPixel(dest, *clip, *bevel, t, [&](unsigned char *p, Edge e) {
        *p = (e == EDGE_LEFT || e == EDGE_TOP) ? lit : shaded;
    });
    if (r == OVU_ERRCODE_SUCCESS && !(flags & (OVU_BLTFLAG_RAISED | OVU_BLTFLAG_SUNKEN)))
        return OVU_ERRCODE_BADARGUMENT;
    return r;
}

OVU_ERRCODE ovu_Blitter::BevelBlt16(ovu_Surface *dest, tagRECT *clip, tagRECT *bevel, long t,
                                    unsigned long flags)
{
    const int *factors = nullptr;
    if (flags & OVU_BLTFLAG_RAISED)
        factors = kRaisedFactors;
    else if (flags & OVU_BLTFLAG_SUNKEN)
        factors = kSunkenFactors;
    if (!factors)
        return OVU_ERRCODE_BADARGUMENT;   // every factor would be 128: no change
    const bool is555 = dest->PixelFormat() == OVU_PIXELFORMAT_555;
    const uint32_t greenMax = is555 ? 31 : 63;
    const int redShift = is555 ? 10 : 11;
    return ForEachBevelPixel(dest, *clip, *bevel, t, [&](unsigned char *p, Edge e) {
        const int k = factors[e];
        const uint32_t v = ovu_Load16(p);
        const uint32_t r = Shade((v >> redShift) & 31, k, 31);
        const uint32_t g = Shade((v >> 5) & greenMax, k, greenMax);
        const uint32_t b = Shade(v & 31, k, 31);
        ovu_Store16(p, static_cast<uint16_t>((r << redShift) | (g << 5) | b));
    });
}

OVU_ERRCODE ovu_Blitter::BevelBlt24(ovu_Surface *, tagRECT *, tagRECT *, long, unsigned long)
{
    return OVU_ERRCODE_BADARGUMENT;
}
