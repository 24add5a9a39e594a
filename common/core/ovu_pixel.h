// ovu_Pixel: class-wide conversions of palette images, 24-bit images and
// single colours into 16-bit pixels in the layout of the UI's primary
// surface (5-5-5 when the primary is 5-5-5, otherwise 5-6-5). Used by the
// image readers and the bitmap fonts on the main thread.
#pragma once

#include "common/core/ovu_base.h"
#include "host/win32_bitmap.h"
#include "host/win32_rect.h"

class ovu_Surface;

class ovu_Pixel {
public:
    static unsigned short Get16BitRGB(unsigned char r, unsigned char g, unsigned char b);
    // Writes width x height pixels into the top-left of dest; source rows are
    // stride bytes apart (blue, green, red per pixel), and must hold
    // 3 x width bytes each. The size must fit in dest.
    static OVU_ERRCODE Convert24To16(ovu_Surface *dest, unsigned char *data, unsigned long width,
                                     unsigned long height, unsigned long stride);
    // The same for one palette index a pixel; the palette has 256 entries.
    static OVU_ERRCODE Convert8To16(ovu_Surface *dest, unsigned char *data, unsigned long width,
                                    unsigned long height, unsigned long stride,
                                    tagRGBQUAD *palette);
};
