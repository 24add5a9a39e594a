// COcclusionMap: a 320 x 240 one-bit map in which a camera marks the screen
// area already covered by opaque polygons, so that boxes behind them can be
// skipped. Each camera owns one; the terrain clears it per zone and fills it
// while its nearest clusters draw. The bitmap header is kept in front of the
// bits so the map can be written out as a BMP file. Drawing thread only.
#pragma once

#include <cstdint>

constexpr int OCCLUSION_WIDTH = 320;
constexpr int OCCLUSION_HEIGHT = 240;
constexpr int OCCLUSION_ROW_WORDS = OCCLUSION_WIDTH / 32;
constexpr int OCCLUSION_HEADER_SIZE = 62;
constexpr int OCCLUSION_TRAILER_SIZE = 2;
constexpr int OCCLUSION_MAX_CORNERS = 11;

// A convex polygon in map coordinates, 1 to 11 corners.
struct OCC_POLY {
    int32_t Corner_Count;
    struct {
        float x, y;
    } Corner[OCCLUSION_MAX_CORNERS];
};

class COcclusionMap {
public:
    COcclusionMap();

    void Reset();
    // Sets the bits of the polygon's spans. A span outside the map is a
    // broken invariant: callers hand over polygons clipped to the screen.
    void Scan_Poly(const OCC_POLY *poly);
    // True when every span of the polygon is already wholly set.
    bool Test_Poly(const OCC_POLY *poly) const;
    // Writes the map as a 1-bit BMP file; nothing when it cannot be opened.
    void Print(const char *path) const;

    uint8_t Header[OCCLUSION_HEADER_SIZE];
    uint32_t Bits[OCCLUSION_HEIGHT][OCCLUSION_ROW_WORDS];   // bit 31 is the leftmost pixel
    uint8_t Trailer[OCCLUSION_TRAILER_SIZE];
};

// The masks of one span's word: the bits of pixels a..b (0..319) that fall
// into word `w` of a row. Shared with the camera's box test.
uint32_t Occlusion_Span_Mask(int w, int a, int b);
