// Reading and writing one 16-bit pixel at any byte address: pixel memory
// handed in by callers (archive records, file buffers) need not be aligned.
// Private to the surface, pixel and blitter code.
#pragma once

#include <cstdint>
#include <cstring>

inline uint16_t ovu_Load16(const unsigned char *p)
{
    uint16_t v;
    memcpy(&v, p, sizeof v);
    return v;
}

inline void ovu_Store16(unsigned char *p, uint16_t v) { memcpy(p, &v, sizeof v); }
