// The bitmap font's atlas: a TrueType font rendered through FreeType into a
// 16 by 16 grid of character cells (white, coverage in alpha), with the
// seven metrics floats of every character code 0 to 255 (Latin-1). The
// font tool writes it as a Targa and a ".met" file; tests make their own.
// Plain functions, any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int FONT_ATLAS_GRID = 16;
constexpr int FONT_ATLAS_METRICS = 7;   // xOffset, yOffset, advance, uMin, vMin, uMax, vMax
// The cell the menus draw the mouse pointer from (a block of the texture,
// not a character): it holds an arrow, and the character whose cell it
// would be is placed in the cell of DEL, which no text shows.
constexpr int FONT_ATLAS_POINTER_CELL = 112;
constexpr int FONT_ATLAS_DISPLACED_CELL = 0x7F;

struct Font_Atlas {
    int cell = 0;                 // cell side, pixels
    int size = 0;                 // texture side: 16 cells
    std::vector<uint8_t> rgba;    // size x size pixels, top row first
    std::vector<float> metrics;   // 256 records of seven floats
};

// Renders `ttf` at `pixel_size` into cells of `cell` pixels. False (with a
// reason in `error`) when the font cannot be read.
bool Render_Font_Atlas(const char *ttf, int cell, int pixel_size, Font_Atlas &atlas, std::string &error);

// The ".met" bytes: a little-endian 32-bit record count, then the floats.
std::vector<uint8_t> Build_Font_Metrics(const std::vector<float> &metrics);
