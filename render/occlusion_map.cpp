#include "render/occlusion_map.h"

#include <algorithm>

#include "render/float2int.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t BMP_FILE_SIZE = 9664;
constexpr uint32_t BMP_INFO_SIZE = 40;
constexpr uint32_t BMP_PIXELS_PER_METRE = 2834;
constexpr double TOP_CORNER_START = 100000.0;

void put16(uint8_t *at, uint16_t v)
{
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}

void put32(uint8_t *at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(v >> (8 * i));
}

void write_header(uint8_t *h)
{
    memset(h, 0, OCCLUSION_HEADER_SIZE);
    h[0] = 'B';
    h[1] = 'M';
    put32(h + 2, BMP_FILE_SIZE);
    put32(h + 10, OCCLUSION_HEADER_SIZE);
    put32(h + 14, BMP_INFO_SIZE);
    put32(h + 18, OCCLUSION_WIDTH);
    put32(h + 22, OCCLUSION_HEIGHT);
    put16(h + 26, 1);   // planes
    put16(h + 28, 1);   // bits per pixel
    put32(h + 38, BMP_PIXELS_PER_METRE);
    put32(h + 42, BMP_PIXELS_PER_METRE);
    // Palette: entry 0 white (a clear bit), entry 1 black (a set bit).
    h[54] = h[55] = h[56] = 255;
}

// One chain of polygon edges walked downwards from the top corner.
struct Edge_Chain {
    int start, end;
    float x, dx;
};

void start_edge(Edge_Chain &c, const OCC_POLY *p)
{
    float x0 = p->Corner[c.start].x, y0 = p->Corner[c.start].y;
    float x1 = p->Corner[c.end].x, y1 = p->Corner[c.end].y;
    c.x = x0;
    c.dx = (x1 - x0) * (1.0f / (y1 - y0));
}

int top_corner(const OCC_POLY *p)
{
    float least = static_cast<float>(TOP_CORNER_START);
    int top = 0;
    for (int i = 0; i < p->Corner_Count; ++i) {
        // Among corners of equal least y the last one wins.
        if (p->Corner[i].y <= least) {
            least = p->Corner[i].y;
            top = i;
        }
    }
    return top;
}

// Walks the polygon's spans and calls span(row, a, b) for each non-empty
// one; span answers false to stop. Returns false when a span stopped it.
template <class Convert, class Span>
bool walk_spans(const OCC_POLY *p, Convert convert, Span span)
{
    const int n = p->Corner_Count;
    auto next = [n](int i) { return i + 1 == n ? 0 : i + 1; };
    auto prev = [n](int i) { return i == 0 ? n - 1 : i - 1; };
    auto row_of = [p](int i) { return Float_To_Int(p->Corner[i].y); };

    const int top = top_corner(p);
    Edge_Chain left{top, top, 0.0f, 0.0f};
    Edge_Chain right{top, top, 0.0f, 0.0f};
    for (int j = row_of(top);; ++j) {
        // Rows only grow: the rest of the polygon lies below the map.
        if (j >= OCCLUSION_HEIGHT)
            return true;
        if (j >= row_of(left.end)) {
            do {
                left.start = left.end;
                left.end = next(left.end);
                if (left.end == right.start)
                    return true;
            } while (j >= row_of(left.end));
            start_edge(left, p);
        }
        if (j >= row_of(right.end)) {
            do {
                right.start = right.end;
                right.end = prev(right.end);
            } while (j >= row_of(right.end));
            start_edge(right, p);
        }
        int xl = convert(left.x), xr = convert(right.x);
        if (xl != xr && j >= 0) {
            // A polygon the camera projected without clipping (clip mode 3)
            // may reach past the screen: only its part on the map is marked
            // or tested, as nothing off the screen hides or is hidden.
            int a = std::max(xl < xr ? xl : xr, 0), b = std::min(xl < xr ? xr : xl, OCCLUSION_WIDTH - 1);
            if (a <= b && !span(j, a, b))
                return false;
        }
        left.x += left.dx;
        right.x += right.dx;
    }
}

}  // namespace

uint32_t Occlusion_Span_Mask(int w, int a, int b)
{
    uint32_t mask = 0xFFFFFFFFu;
    if (w == a / 32)
        mask &= 0xFFFFFFFFu >> (a % 32);
    if (w == b / 32)
        mask &= 0xFFFFFFFFu << (31 - b % 32);
    return mask;
}

COcclusionMap::COcclusionMap()
{
    write_header(Header);
    memset(Trailer, 0, sizeof Trailer);
    Reset();
}

void COcclusionMap::Reset()
{
    memset(Bits, 0, sizeof Bits);
}

void COcclusionMap::Scan_Poly(const OCC_POLY *poly)
{
    auto truncate = [](float x) { return static_cast<int>(x); };
    walk_spans(poly, truncate, [this](int row, int a, int b) {
        for (int w = a / 32; w <= b / 32; ++w)
            Bits[row][w] |= Occlusion_Span_Mask(w, a, b);
        return true;
    });
}

bool COcclusionMap::Test_Poly(const OCC_POLY *poly) const
{
    auto by_mode = [](float x) { return Float_To_Int(x); };
    return walk_spans(poly, by_mode, [this](int row, int a, int b) {
        for (int w = a / 32; w <= b / 32; ++w) {
            uint32_t mask = Occlusion_Span_Mask(w, a, b);
            if ((Bits[row][w] & mask) != mask)
                return false;
        }
        return true;
    });
}

void COcclusionMap::Print(const char *path) const
{
    FILE *f = fopen(path, "wb");
    if (!f)
        return;
    static char io_buffer[BMP_FILE_SIZE + 4];
    setvbuf(f, io_buffer, _IOFBF, sizeof io_buffer);
    fwrite(Header, 1, sizeof Header, f);
    // Bottom row first; each word from its most significant byte, so that
    // the leftmost pixel is the high bit of the row's first byte.
    for (int row = OCCLUSION_HEIGHT - 1; row >= 0; --row) {
        uint8_t bytes[OCCLUSION_ROW_WORDS * 4];
        for (int w = 0; w < OCCLUSION_ROW_WORDS; ++w)
            for (int k = 0; k < 4; ++k)
                bytes[w * 4 + k] = static_cast<uint8_t>(Bits[row][w] >> (24 - 8 * k));
        fwrite(bytes, 1, sizeof bytes, f);
    }
    fwrite(Trailer, 1, sizeof Trailer, f);
    fclose(f);
}
