// The BMP reader: uncompressed 8-bit (with a 256-entry palette) and 24-bit
// pictures, stored bottom-up (positive height) or top-down (negative).
#include <cstdint>

#include "common/core/ovu_image.h"
#include "common/core/ovu_imageformat.h"
#include "common/core/ovu_imagereader.h"
#include "common/core/ovu_pixel.h"
#include "common/core/ovu_surface.h"
#include "util/byte_cursor.h"

namespace {

// File header (14 bytes) and info header (40 bytes from offset 14).
const unsigned long kDataOffsetAt = 10;
const unsigned long kInfoHeaderAt = 14;
const unsigned long kInfoHeaderSize = 40;
const unsigned long kWidthAt = 18;
const unsigned long kHeightAt = 22;
const unsigned long kBitCountAt = 28;
const unsigned long kCompressionAt = 30;
const unsigned long kPaletteAt = 54;
const unsigned long kPaletteEntries = 256;
const unsigned long kPaletteEntrySize = 4;
const unsigned long kPalettedDataAt = kPaletteAt + kPaletteEntries * kPaletteEntrySize;   // 1078
const unsigned long kTrueColourDataAt = 54;
const uint32_t kUncompressed = 0;
const long kScreenDepth = 16;

// Filled in by ReadHeaders. The height keeps the file's sign, which tells the row order, while
// rows is its absolute value; stride is the length of one row in bytes, padding included.
struct BmpInfo {
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bitCount = 0;
    unsigned long dataAt = 0;
    unsigned long stride = 0;
    unsigned long rows = 0;
};

// Reads and checks the headers; false for anything the reader cannot take.
bool ReadHeaders(const Byte_Cursor &file, BmpInfo *info)
{
    uint32_t compression, dataOffset;
    if (!file.Looking_At("BM") || !file.At(kInfoHeaderAt).Has(kInfoHeaderSize) ||
        !file.At(kDataOffsetAt).Read_U32(dataOffset) || !file.At(kWidthAt).Read_I32(info->width) ||
        !file.At(kHeightAt).Read_I32(info->height) || !file.At(kBitCountAt).Read_U16(info->bitCount) ||
        !file.At(kCompressionAt).Read_U32(compression) || compression != kUncompressed)
        return false;
    // A negative height is legal, but INT32_MIN is refused because its absolute value does not fit
    // an int32_t.
    if (info->width <= 0 || info->height == 0 || info->height == INT32_MIN)
        return false;
    // An 8-bit file must state 1078 as its pixel offset, which leaves exactly the room for a full
    // 256-entry palette; a file with a shorter palette is refused.
    if (info->bitCount == 8 && dataOffset == kPalettedDataAt)
        info->dataAt = kPalettedDataAt;
    else if (info->bitCount == 24)
        info->dataAt = kTrueColourDataAt;
    else
        return false;
    // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits take 15 bytes, so the
    // stride is 16. The 64-bit product keeps bitCount times width from overflowing.
    const uint64_t rowBytes = static_cast<uint64_t>(info->bitCount) * info->width / 8;
    info->stride = static_cast<unsigned long>((rowBytes + 3) / 4 * 4);
    info->rows = static_cast<unsigned long>(info->height < 0 ? -static_cast<int64_t>(info->height)
                                                             : info->height);
    // Every row must be in the file.
    return file.At(info->dataAt).Has(info->stride * info->rows);
}

// Call this only after ReadHeaders has accepted an 8-bit file, since the result of Take is not
// tested. An entry is stored as blue, green, red and a reserved byte, the field order of
// tagRGBQUAD.
void ReadPalette(const Byte_Cursor &file, tagRGBQUAD *palette)
{
    const unsigned char *p = file.At(kPaletteAt).Take(kPaletteEntries * kPaletteEntrySize);
    for (unsigned long i = 0; i < kPaletteEntries; ++i, p += kPaletteEntrySize)
        palette[i] = {p[0], p[1], p[2], p[3]};
}

} // namespace

namespace {

OVU_ERRCODE ReadBmp(const Byte_Cursor &file, ovu_Image *image)
{
    BmpInfo info;
    if (!ReadHeaders(file, &info))
        return OVU_ERRCODE_FAILED;
    // Both converters write 16-bit pixels, so any other screen depth has to fail here, before they
    // touch the surface.
    if (image->LoadEmpty(info.width, info.rows, ovu_ScreenDepth()) != OVU_ERRCODE_SUCCESS ||
        ovu_ScreenDepth() != kScreenDepth)
        return OVU_ERRCODE_FAILED;

    // ReadHeaders has already checked that these bytes are in the file, so the pointer is used
    // untested.
    unsigned char *data = const_cast<unsigned char *>(file.At(info.dataAt).Take(info.stride * info.rows));
    OVU_ERRCODE converted;
    if (info.bitCount == 8) {
        tagRGBQUAD palette[kPaletteEntries];
        ReadPalette(file, palette);
        converted = ovu_Pixel::Convert8To16(image->TheSurface(), data, info.width, info.rows,
                                            info.stride, palette);
    } else {
        converted = ovu_Pixel::Convert24To16(image->TheSurface(), data, info.width, info.rows,
                                             info.stride);
    }
    if (converted != OVU_ERRCODE_SUCCESS)
        return OVU_ERRCODE_FAILED;
    // The rows were converted in file order, so a bottom-up picture (positive height) stands on
    // its head until it is flipped; a top-down one is already right.
    return info.height > 0 ? ovu_FlipSurface(image->TheSurface()) : OVU_ERRCODE_SUCCESS;
}

} // namespace

OVU_ERRCODE ovu_BmpImageFormat::Load(char *path, ovu_Image *image)
{
    return ovu_ReadPicture(this, path, image, ReadBmp);
}
