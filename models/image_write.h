// Writers of the 24/32-bit Targa and 24-bit bitmap images the texture
// loader reads, from the same pixel rows the readers give back (first row
// on top, red-green-blue(-alpha)). Used by the data tools and the tests;
// plain functions, any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A Targa of image type 2, or 10 (run-length) with rle; bytes_per_pixel 3
// or 4. Rows are stored bottom first, as the reader takes them.
std::vector<uint8_t> Build_TGA_Image(int width, int height, int bytes_per_pixel, const uint8_t *pixels, bool rle);
// A 24-bit uncompressed bitmap, rows bottom first, padded to four bytes.
std::vector<uint8_t> Build_BMP_Image(int width, int height, const uint8_t *pixels);

// The data tools' text source of an image: a plain pixmap ("P3", then width,
// height, maximum value, then red, green, blue numbers row by row, top row
// first; "#" starts a comment to the end of the line). Channels are scaled
// to 0-255. False for anything else or too few numbers.
bool Parse_Text_Pixmap(const std::string &text, int &width, int &height, std::vector<uint8_t> &pixels);
