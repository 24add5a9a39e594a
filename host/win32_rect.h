// Rectangle and point records of the Win32-style layer, as the UI library and
// the shell's widgets pass them: signed 32-bit, right and bottom exclusive.
// Plain records; no thread restriction.
#pragma once

#include <cstdint>

typedef struct tagRECT {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
} RECT;

typedef struct tagPOINT {
    int32_t x;
    int32_t y;
} POINT;
