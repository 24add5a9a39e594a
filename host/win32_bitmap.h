// The Win32-style palette entry record, as BMP files store their palettes.
// Plain data, any thread.
#pragma once

#include <cstdint>

struct tagRGBQUAD {
    uint8_t rgbBlue;
    uint8_t rgbGreen;
    uint8_t rgbRed;
    uint8_t rgbReserved;
};
typedef tagRGBQUAD RGBQUAD;
static_assert(sizeof(tagRGBQUAD) == 4, "a palette entry is 4 bytes in a BMP file");
