// 256-colour palette files of 768 bytes (three bytes per colour), as the
// texture and image readers load them. Any thread may call.
#pragma once

#include <cstdint>

struct RGB {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};
static_assert(sizeof(RGB) == 3, "an RGB is the file's three-byte entry");

enum { ACT_PALETTE_COLOURS = 256, ACT_PALETTE_FILE_SIZE = 768 };

// Reads the file into palette (256 entries), storing the entries in reverse
// order. True when the file opened and is exactly 768 bytes long; otherwise
// false with the palette untouched.
bool Read_ACT_Palette(const char *file, RGB *palette);
