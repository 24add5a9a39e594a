/*
 * Packs 8-bit colour channels into 16-bit pixels and writes whole pictures with them. Both
 * converters check their arguments, ask once for the primary surface's layout and give ConvertRows
 * a function that fills one row. The layout follows the primary surface, not the destination, and
 * 5-6-5 is used while there is no primary.
 */
#include "common/core/ovu_pixel.h"

#include <cstdint>

#include "common/core/ovu_pixelio.h"
#include "common/core/ovu_surface.h"
#include "common/core/ovu_uilinks.h"

namespace {

const int kPixelPaletteEntries = 256;

bool PrimaryIs555()
{
    ovu_Surface *primary = ovu_PrimarySurface();
    return primary && primary->PixelFormat() == OVU_PIXELFORMAT_555;
}

uint16_t Pack(bool is555, unsigned char r, unsigned char g, unsigned char b)
{
    // Each channel loses its low three bits: red 255, green 128 and blue 8 become 31, 16 and 1,
    // packed as 0x7E01.
    if (is555)
        return static_cast<uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 3) << 6) | (b >> 3));
}

// The destination checks shared by both converters: a 16-bit surface large
// enough for the picture.
bool DestinationFits(ovu_Surface *dest, unsigned long width, unsigned long height)
{
    return dest && dest->BitsPerPixel() == 16 && width <= static_cast<unsigned long>(dest->Width()) &&
           height <= static_cast<unsigned long>(dest->Height());
}

template <typename ConvertRow>
OVU_ERRCODE ConvertRows(ovu_Surface *dest, unsigned long width, unsigned long height,
                        ConvertRow convertRow)
{
    // An empty picture succeeds before the surface's pixels are requested. The converters let null
    // data through in just this case, and it is never read.
    if (width == 0 || height == 0)
        return OVU_ERRCODE_SUCCESS;
    tagRECT rect = {0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
    ovu_SurfacePixels pixels(dest, rect);
    if (pixels.Error() != OVU_ERRCODE_SUCCESS)
        return pixels.Error();
    for (unsigned long y = 0; y < height; ++y)
        convertRow(y, pixels.Row(y));
    // The result of Release is returned, so that an error at the end reaches the caller too.
    return pixels.Release();
}

} // namespace

unsigned short ovu_Pixel::Get16BitRGB(unsigned char r, unsigned char g, unsigned char b)
{
    return Pack(PrimaryIs555(), r, g, b);
}

OVU_ERRCODE ovu_Pixel::Convert24To16(ovu_Surface *dest, unsigned char *data, unsigned long width,
                                     unsigned long height, unsigned long stride)
{
    if (!DestinationFits(dest, width, height) || (!data && width && height))
        return OVU_ERRCODE_BADARGUMENT;
    const bool is555 = PrimaryIs555();
    return ConvertRows(dest, width, height, [&](unsigned long y, unsigned char *out) {
        // Rows are found by stride, which may be more than 3 x width when they are padded: with 5
        // pixels padded to 16 bytes, row 2 starts at byte 32.
        const unsigned char *in = data + y * stride;
        for (unsigned long x = 0; x < width; ++x, in += 3)
            ovu_Store16(out + 2 * x, Pack(is555, in[2], in[1], in[0]));
    });
}

OVU_ERRCODE ovu_Pixel::Convert8To16(ovu_Surface *dest, unsigned char *data, unsigned long width,
                                    unsigned long height, unsigned long stride,
                                    tagRGBQUAD *palette)
{
    if (!DestinationFits(dest, width, height) || !palette || (!data && width && height))
        return OVU_ERRCODE_BADARGUMENT;
    const bool is555 = PrimaryIs555();
    uint16_t table[kPixelPaletteEntries];
    // Packing the whole palette first leaves one lookup per pixel, and no index byte can fall
    // outside the table. All 256 entries are read, even if the picture uses only a few.
    for (int i = 0; i < kPixelPaletteEntries; ++i)
        table[i] = Pack(is555, palette[i].rgbRed, palette[i].rgbGreen, palette[i].rgbBlue);
    return ConvertRows(dest, width, height, [&](unsigned long y, unsigned char *out) {
        const unsigned char *in = data + y * stride;
        for (unsigned long x = 0; x < width; ++x)
            ovu_Store16(out + 2 * x, table[in[x]]);
    });
}
