// The 44-byte screen vertex that every drawn polygon passes through, in its
// one-layer and two-layer forms. Declared here, below the renderer, because
// the transform routines of the math library write its x, y and z.
//
// Plain records; arrays of them have a stride of 44 bytes.
#pragma once

#include <cstdint>

struct _D3DTLVERTEX {
    float sx, sy, sz;    // camera-space point before projection, screen point after
    uint32_t color;      // red in the lowest byte, then green, blue, alpha
    uint32_t specular;   // second colour word, same layout
    float tu, tv;        // texture coordinates of the first layer
    float tw;
    float rhw;           // -1/z of the camera-space point once projected
    float unused[2];     // the second layer's coordinates in _D3DTLVERTEX1
};
static_assert(sizeof(_D3DTLVERTEX) == 44, "screen vertex is 44 bytes");

struct _D3DTLVERTEX1 {
    float sx, sy, sz;
    uint32_t color;
    uint32_t specular;
    float tu, tv;
    float tw;
    float rhw;
    float tu2, tv2;      // texture coordinates of the second (detail) layer
};
static_assert(sizeof(_D3DTLVERTEX1) == 44, "two-layer screen vertex is 44 bytes");
