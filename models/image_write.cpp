/*
 * Builds Targa and bitmap files in memory and parses plain-text P3 pixmaps into pixels. All pixel
 * buffers here are tightly packed, first row on top, red before blue; the two builders turn them
 * into bottom-first, blue-first files. Build_TGA_Image sends each row either through the
 * run-length packer or out pixel by pixel, while Build_BMP_Image pads its rows to match the bitmap
 * reader. Parse_Text_Pixmap draws each header value and sample from Next_Number, which moves one
 * shared position through the text. The functions keep no state between calls.
 */
#include "models/image_write.h"

#include <cctype>
#include <cstdlib>

#include "models/image_files.h"
#include "util/byte_writer.h"

namespace {

// A packet stores its count less one in seven bits, so 128 pixels is the most it can hold.
const int TGA_MAX_PACKET = 128;
const uint8_t TGA_PACKET_REPEAT = 0x80;
const uint32_t IMAGE_WRITE_BMP_INFO_SIZE = 40;
const uint16_t BMP_BITS = 24;

// One stored pixel: blue, green, red (, alpha).
void Stored_Pixel(Byte_Writer &out, const uint8_t *p, int bpp)
{
    out.U8(p[2]);
    out.U8(p[1]);
    out.U8(p[0]);
    if (bpp == 4)
        out.U8(p[3]);
}

// Alpha counts too when bpp is 4, so pixels that differ only in alpha do not form a run.
bool Same_Pixel(const uint8_t *a, const uint8_t *b, int bpp)
{
    for (int i = 0; i < bpp; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// Packets never cross the row's end: repeats for runs of two or more,
// raw packets for the rest.
void Write_Encode_Row(Byte_Writer &out, const uint8_t *row, int width, int bpp)
{
    // For the row A A A B C C this writes 0x82 A, then 0x00 B, then 0x81 C.
    int x = 0;
    while (x < width) {
        int run = 1;
        while (x + run < width && run < TGA_MAX_PACKET && Same_Pixel(row + x * bpp, row + (x + run) * bpp, bpp))
            ++run;
        if (run > 1) {
            out.U8(static_cast<uint8_t>(TGA_PACKET_REPEAT | (run - 1)));
            Stored_Pixel(out, row + x * bpp, bpp);
            x += run;
            continue;
        }
        int raw = 1;
        // A raw packet stops before a pixel that equals its successor, leaving that pair to a
        // repeat packet. The row's last pixel has no successor and may join the raw packet.
        while (x + raw < width && raw < TGA_MAX_PACKET &&
               !(x + raw + 1 < width && Same_Pixel(row + (x + raw) * bpp, row + (x + raw + 1) * bpp, bpp)))
            ++raw;
        out.U8(static_cast<uint8_t>(raw - 1));
        for (int i = 0; i < raw; ++i)
            Stored_Pixel(out, row + (x + i) * bpp, bpp);
        x += raw;
    }
}

} // namespace

// Expects 3 or 4 bytes per pixel, and sizes that fit 16 bits, as the header keeps no more.
std::vector<uint8_t> Build_TGA_Image(int width, int height, int bytes_per_pixel, const uint8_t *pixels, bool rle)
{
    Byte_Writer out;
    out.U8(0);
    out.U8(0);
    out.U8(rle ? TGA_TYPE_RLE_TRUE_COLOUR : TGA_TYPE_TRUE_COLOUR);
    for (int i = 0; i < 9; ++i)
        out.U8(0);
    out.U16(static_cast<uint16_t>(width));
    out.U16(static_cast<uint16_t>(height));
    out.U8(static_cast<uint8_t>(bytes_per_pixel * 8));
    out.U8(0);
    const size_t row_bytes = static_cast<size_t>(width) * bytes_per_pixel;
    for (int k = 0; k < height; ++k) {
        const uint8_t *row = pixels + row_bytes * (height - 1 - k);
        if (rle) {
            Write_Encode_Row(out, row, width, bytes_per_pixel);
        } else {
            for (int x = 0; x < width; ++x)
                Stored_Pixel(out, row + x * bytes_per_pixel, bytes_per_pixel);
        }
    }
    return out.Bytes;
}

std::vector<uint8_t> Build_BMP_Image(int width, int height, const uint8_t *pixels)
{
    // Adding width & 3 to three times the width makes a multiple of four, as bitmap rows need:
    // width 5 gives 15 + 1 = 16, width 2 gives 6 + 2 = 8.
    const int padding = width & 3;   // what the reader skips for a pitch of width
    const uint32_t image_size = static_cast<uint32_t>((width * 3 + padding) * height);
    Byte_Writer out;
    out.U8('B');
    out.U8('M');
    out.U32(BMP_HEADERS_SIZE + image_size);
    out.U32(0);
    out.U32(BMP_HEADERS_SIZE);
    out.U32(IMAGE_WRITE_BMP_INFO_SIZE);
    out.I32(width);
    // A positive height declares the bottom row first, which the loop below follows.
    out.I32(height);
    out.U16(1);
    out.U16(BMP_BITS);
    out.U32(0);   // uncompressed
    out.U32(image_size);
    for (int i = 0; i < 4; ++i)
        out.U32(0);
    for (int r = height - 1; r >= 0; --r) {
        const uint8_t *row = pixels + static_cast<size_t>(r) * width * 3;
        for (int x = 0; x < width; ++x) {
            out.U8(row[3 * x + 2]);
            out.U8(row[3 * x + 1]);
            out.U8(row[3 * x]);
        }
        for (int i = 0; i < padding; ++i)
            out.U8(0);
    }
    return out.Bytes;
}

namespace {

// Bounds the pixel buffer at 4096 * 4096 * 3 bytes, whatever the text claims.
const int TEXT_PIXMAP_MAX_SIDE = 4096;

// The next number of a plain pixmap, past blanks and comments.
bool Next_Number(const std::string &text, size_t &at, long &value)
{
    for (;;) {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
            ++at;
        if (at < text.size() && text[at] == '#') {
            while (at < text.size() && text[at] != '\n')
                ++at;
            // Goes round again because blanks and further comments may follow; the newline itself
            // is skipped as a blank.
            continue;
        }
        break;
    }
    if (at >= text.size() || !std::isdigit(static_cast<unsigned char>(text[at])))
        return false;
    value = 0;
    // Stops once the value reaches a million, so it cannot overflow. The digits left over do no
    // harm: the callers' limits refuse so large a number.
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && value < 1000000)
        value = value * 10 + (text[at++] - '0');
    return true;
}

} // namespace

// Width and height are set only on success, but pixels may already be resized and partly filled
// when a sample fails. Text after the last sample is ignored.
bool Parse_Text_Pixmap(const std::string &text, int &width, int &height, std::vector<uint8_t> &pixels)
{
    if (text.compare(0, 2, "P3") != 0)
        return false;
    size_t at = 2;
    long w, h, maximum;
    if (!Next_Number(text, at, w) || !Next_Number(text, at, h) || !Next_Number(text, at, maximum))
        return false;
    if (w < 1 || h < 1 || w > TEXT_PIXMAP_MAX_SIDE || h > TEXT_PIXMAP_MAX_SIDE || maximum < 1 || maximum > 65535)
        return false;
    pixels.resize(static_cast<size_t>(w) * h * 3);
    for (uint8_t &p : pixels) {
        long v;
        if (!Next_Number(text, at, v) || v > maximum)
            return false;
        // Scales to 0..255, rounding to nearest: 8 of 15 gives (2040 + 7) / 15 = 136. Since v is
        // at most maximum, the result never passes 255.
        p = static_cast<uint8_t>((v * 255 + maximum / 2) / maximum);
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}
