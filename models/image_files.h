// Image files the textures are made from: Targa (24/32-bit, raw or
// run-length), Windows bitmaps (24-bit) and binary pixmaps (P6) are read;
// PCX is read and written, and a 16-bit Targa writer and pixel packers are
// offered. Each size function answers the dimensions so the caller can make
// its buffer; the load function then fills that buffer (first row on top).
// TGA and BMP are looked for in the item cache first. Main thread, or the
// loading thread under the rendering lock.
#pragma once

#include <cstdint>

#include "util/act_palette.h"
#include "util/tga_rle.h"

// The readers' working limits.
enum {
    TGA_WORK_BUFFER_SIZE = 262144,   // pixels of one image, bytes
    BMP_ROW_BUFFER_SIZE = 3072,      // one BMP or PPM row, bytes
    // The widest BMP or PPM row, in pixels of three bytes. Widths are
    // compared in pixels: a damaged width times three is past an int.
    BMP_MAX_ROW_PIXELS = BMP_ROW_BUFFER_SIZE / 3,
    PCX_ROW_BUFFER_SIZE = 4096,      // one PCX row, bytes
    TGA_HEADER_SIZE = 18,
    BMP_HEADERS_SIZE = 54,
    PCX_HEADER_SIZE = 128,
    TGA_TYPE_TRUE_COLOUR = 2,
    TGA_TYPE_RLE_TRUE_COLOUR = 10,
};

bool Get_TGA_Dimension(char *path, int &width, int &height, int &bytes_per_pixel);
bool Load_TGA_File(char *path, unsigned char *pixels, int pitch, int width, int height, void *);
bool Get_BMP_Dimension(char *path, int &width, int &height, int &bytes_per_pixel);
bool Load_BMP_File(char *path, unsigned char *pixels, int pitch, int width, int height, void *);
bool Get_PPM_Dimension(char *path, int &width, int &height, int &bytes_per_pixel);
bool Load_PPM_File(char *path, unsigned char *pixels, int pitch, int width, int height, void *);
bool Pcx_File_Size(char *path, int &width, int &height, int &bytes_per_pixel);
bool Load_Pcx_File(char *path, unsigned char *pixels, int pitch, int width, int height);

bool write_tga(char *path, int width, int height, unsigned char *pixels);
bool Save_Pcx_File(char *path, unsigned char *pixels, int pitch, int width, int height, RGB *palette);

// Run-length scan lines are decoded by the foundation's TgaDecodeScanLine
// (util/tga_rle.h), which the front end's picture reader shares.
unsigned char GetByte(unsigned char **cursor);

unsigned int Pack_RGB(unsigned int red_mask, unsigned int green_mask, unsigned int blue_mask,
                      unsigned char red, unsigned char green, unsigned char blue);
unsigned int Pack_RGB(unsigned int red_mask, unsigned int green_mask, unsigned int blue_mask,
                      unsigned int colour);
