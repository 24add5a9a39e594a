// The inverse colour map: a caller-supplied table of 32768 palette indices,
// one per cell of 5-bit colour, giving for any 24-bit colour the nearest of
// palette entries 0 to 254. Color_Map is null until Set_ColorMap. Main
// thread only.
#pragma once

#include "util/act_palette.h"

enum {
    COLOR_MAP_CELLS = 32768,
    COLOR_MAP_ENTRIES = 255,   // entry 255 is never chosen
};

extern unsigned char *Color_Map;

// Fills table for palette entries 0 to 254 and makes it the current map.
void Set_ColorMap(unsigned char *table, RGB *palette);
// Index for 8-bit channels; the map must be set.
unsigned char Get_Palette_Index(unsigned int red, unsigned int green, unsigned int blue);
