// Reading and writing one 16-bit pixel at any byte address: pixel memory
// handed in by callers (archive records, file buffers) need not be aligned.
// Private to the surface, pixel and blitter code.
#pragma once

#include <cstdint>
#include <cstring>

// Inlined in every build: the blitter's loops call them once a pixel, which
// in a build without inlining made two calls of each pixel drawn and a good
// share of the front end's drawing time.
[[gnu::always_inline]] inline uint16_t ovu_Load16(const unsigned char *p)
{
    uint16_t v;
    memcpy(&v, p, sizeof v);
    return v;
}

[[gnu::always_inline]] inline void ovu_Store16(unsigned char *p, uint16_t v)
{
    memcpy(p, &v, sizeof v);
}
