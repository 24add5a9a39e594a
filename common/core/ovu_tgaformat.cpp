// The TGA reader: true-colour pictures of 16, 24 or 32 bits, uncompressed
// (type 2) or run-length encoded (type 10); a 32-bit picture's fourth bytes
// become its alpha plane. Rows are bottom-up unless the descriptor says the
// origin is top-left.
#include <cstdint>
#include <cstring>

#include "common/core/ovu_image.h"
#include "common/core/ovu_imageformat.h"
#include "common/core/ovu_imagereader.h"
#include "common/core/ovu_pixel.h"
#include "common/core/ovu_surface.h"
#include "util/byte_cursor.h"
#include "util/tga_rle.h"

namespace {

const unsigned long kHeaderSize = 18;
// The constants ending in At are byte offsets into the 18-byte header.
const unsigned long kIdLengthAt = 0;
const unsigned long kImageTypeAt = 2;
const unsigned long kTgaformatWidthAt = 12;
const unsigned long kTgaformatHeightAt = 14;
const unsigned long kDepthAt = 16;
const unsigned long kDescriptorAt = 17;
const uint8_t kTrueColour = 2;
const uint8_t kTrueColourRle = 10;
const uint8_t kTopLeftOrigin = 0x20;
// One run packet (a header byte and one pixel) gives at most 128 pixels.
const unsigned long kMaxRunPixels = 128;
// Convert writes 16-bit pixels only, so ReadTga refuses any other screen depth.
const long kTgaformatScreenDepth = 16;

// The first five fields come straight from the header; the last three are worked out by ReadHeader
// once the header has passed its checks. A 64 x 32 picture of 24 bits has bytesPerPixel 3 and
// pixelBytes 6144.
struct TgaInfo {
    uint8_t imageType = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t depth = 0;
    uint8_t descriptor = 0;
    unsigned long dataAt = 0;
    unsigned long bytesPerPixel = 0;
    unsigned long pixelBytes = 0;
};

// The header's fields; a result other than 0 ends the load.
OVU_ERRCODE ReadHeader(const Byte_Cursor &file, TgaInfo *info)
{
    uint8_t idLength;
    if (!file.Has(kHeaderSize) || !file.At(kIdLengthAt).Read_U8(idLength) ||
        !file.At(kImageTypeAt).Read_U8(info->imageType) || !file.At(kTgaformatWidthAt).Read_U16(info->width) ||
        !file.At(kTgaformatHeightAt).Read_U16(info->height) || !file.At(kDepthAt).Read_U8(info->depth) ||
        !file.At(kDescriptorAt).Read_U8(info->descriptor))
        return OVU_ERRCODE_FAILED;
    if (info->imageType != kTrueColour && info->imageType != kTrueColourRle)
        return OVU_ERRCODE_FAILED;
    // Eight bits get a result of their own, apart from the one for other unsupported depths.
    if (info->depth == 8)
        return OVU_ERRCODE_BADARGUMENT;
    if (info->depth != 16 && info->depth != 24 && info->depth != 32)
        return OVU_ERRCODE_FAILED;
    if (info->width == 0 || info->height == 0)
        return OVU_ERRCODE_FAILED;
    // The id field, whose length is the header's first byte, stands between header and pixels:
    // with 10 id bytes the pixels begin at 28.
    info->dataAt = kHeaderSize + idLength;
    info->bytesPerPixel = info->depth / 8;
    // Widened before multiplying, because two 16-bit values would otherwise be multiplied as int,
    // and 65535 * 65535 does not fit one.
    info->pixelBytes = static_cast<unsigned long>(info->width) * info->height * info->bytesPerPixel;
    return OVU_ERRCODE_SUCCESS;
}

// The pixels as the file holds them, width x height x bytes per pixel.
OVU_ERRCODE ReadPixels(const Byte_Cursor &file, const TgaInfo &info, unsigned char *out)
{
    if (info.imageType == kTrueColour) {
        // Take gives null when fewer than pixelBytes are left, so the copy cannot run past the
        // file.
        const unsigned char *data = file.At(info.dataAt).Take(info.pixelBytes);
        if (!data)
            return OVU_ERRCODE_FAILED;
        memcpy(out, data, info.pixelBytes);
        return OVU_ERRCODE_SUCCESS;
    }
    const Byte_Cursor data = file.At(info.dataAt);
    if (!data.Has(1))
        return OVU_ERRCODE_NOMEMORY;   // nothing to decode
    // Passed by address, so that decoding each row starts where the row before it ended.
    unsigned char *cursor = const_cast<unsigned char *>(data.Here());
    const unsigned char *end = cursor + data.Left();
    const int32_t lineBytes = static_cast<int32_t>(info.width * info.bytesPerPixel);
    // Each row must decode to exactly its own length; a short or damaged one ends the load.
    for (unsigned long y = 0; y < info.height; ++y, out += lineBytes)
        if (TgaDecodeScanLine(out, info.width, static_cast<unsigned short>(info.bytesPerPixel),
                              &cursor, end) != lineBytes)
            return OVU_ERRCODE_FAILED;
    return OVU_ERRCODE_SUCCESS;
}

// A 32-bit picture: blue, green and red to a 24-bit buffer, the fourth bytes
// to a new alpha plane.
OVU_ERRCODE SplitAlpha(ovu_Image *image, const TgaInfo &info, const unsigned char *pixels,
                       unsigned char *rgb)
{
    // Creates the alpha plane that TheAlphaSurface() returns just below, so it has to come first.
    if (image->LoadEmptyAlpha(info.width, info.height, nullptr) != OVU_ERRCODE_SUCCESS)
        return OVU_ERRCODE_FAILED;
    tagRECT whole = {0, 0, info.width, info.height};
    ovu_SurfacePixels alpha(image->TheAlphaSurface(), whole);
    if (alpha.Error() != OVU_ERRCODE_SUCCESS)
        return OVU_ERRCODE_LOCKFAILED;
    for (unsigned long y = 0; y < info.height; ++y) {
        unsigned char *a = alpha.Row(static_cast<long>(y));
        // The colour bytes are packed without row padding, matching the 3 * width stride given to
        // Convert24To16. File bytes 10 20 30 80 put 10 20 30 into rgb and 80 into the alpha row.
        for (unsigned long x = 0; x < info.width; ++x, pixels += 4, rgb += 3) {
            memcpy(rgb, pixels, 3);
            a[x] = pixels[3];
        }
    }
    // Released by hand so that a failed unlock reaches the caller; the destructor would swallow
    // it.
    return alpha.Release();
}

OVU_ERRCODE CopySixteenBit(ovu_Surface *surface, const TgaInfo &info, const unsigned char *pixels)
{
    tagRECT whole = {0, 0, info.width, info.height};
    ovu_SurfacePixels out(surface, whole);
    if (out.Error() != OVU_ERRCODE_SUCCESS)
        return out.Error();
    const unsigned long rowBytes = static_cast<unsigned long>(info.width) * 2;
    // Copied row by row because the surface's pitch can exceed the row: 5 pixels are 10 bytes in
    // the file but can take 12 in the surface. The values go in as the file has them, with no
    // colour conversion.
    for (unsigned long y = 0; y < info.height; ++y)
        memcpy(out.Row(static_cast<long>(y)), pixels + y * rowBytes, rowBytes);
    return out.Release();
}

// The picture's pixels into the image's surface (and alpha plane).
OVU_ERRCODE Convert(ovu_Image *image, const TgaInfo &info, const unsigned char *pixels)
{
    if (info.depth == 16)
        return CopySixteenBit(image->TheSurface(), info, pixels);
    const unsigned char *rgbPixels = pixels;
    // Only a 32-bit picture needs this second buffer; 24-bit pixels are converted straight from
    // the buffer they were read into.
    ovu_HeapBuffer rgb(info.depth == 32 ? static_cast<unsigned long>(info.width) * info.height * 3 : 0);
    if (info.depth == 32) {
        if (!rgb.Data())
            return OVU_ERRCODE_NOMEMORY;
        if (OVU_ERRCODE r = SplitAlpha(image, info, pixels, rgb.Data()))
            return r;
        rgbPixels = rgb.Data();
    }
    if (ovu_Pixel::Convert24To16(image->TheSurface(), const_cast<unsigned char *>(rgbPixels),
                                 info.width, info.height, 3ul * info.width) != OVU_ERRCODE_SUCCESS)
        return OVU_ERRCODE_FAILED;
    return OVU_ERRCODE_SUCCESS;
}

} // namespace

namespace {

OVU_ERRCODE ReadTga(const Byte_Cursor &file, ovu_Image *image)
{
    TgaInfo info;
    if (OVU_ERRCODE r = ReadHeader(file, &info))
        return r;
    // A claimed size the data cannot fill is refused before it is allocated.
    const unsigned long available = file.Size() > info.dataAt ? file.Size() - info.dataAt : 0;
    // Uncompressed pixels must all be there. For run-length data the test is a lower bound: 1024 x
    // 1024 pixels of 24 bits are 3145728 bytes, and fewer than 3145728 / 128 = 24576 data bytes
    // cannot produce them. Run-length data of length 0 passes, and ReadPixels gives the result for
    // it.
    if (info.imageType == kTrueColour ? available < info.pixelBytes
                                      : available && info.pixelBytes / kMaxRunPixels > available)
        return OVU_ERRCODE_FAILED;
    ovu_HeapBuffer pixels(info.pixelBytes);
    if (!pixels.Data())
        return OVU_ERRCODE_NOMEMORY;
    if (OVU_ERRCODE r = ReadPixels(file, info, pixels.Data()))
        return r;
    // The surface is made at the screen's depth, so on a screen of another depth the load fails
    // with the empty surface already in the image.
    if (image->LoadEmpty(info.width, info.height, ovu_ScreenDepth()) != OVU_ERRCODE_SUCCESS ||
        ovu_ScreenDepth() != kTgaformatScreenDepth)
        return OVU_ERRCODE_FAILED;
    if (OVU_ERRCODE r = Convert(image, info, pixels.Data()))
        return r;
    if (info.descriptor & kTopLeftOrigin)
        return OVU_ERRCODE_SUCCESS;
    // The rows were stored in file order, bottom one first. Colour and alpha must both be turned,
    // or the alpha values would belong to the wrong rows.
    OVU_ERRCODE r = ovu_FlipSurface(image->TheSurface());
    if (r == OVU_ERRCODE_SUCCESS && info.depth == 32)
        r = ovu_FlipSurface(image->TheAlphaSurface());
    return r;
}

} // namespace

OVU_ERRCODE ovu_TgaImageFormat::Load(char *path, ovu_Image *image)
{
    return ovu_ReadPicture(this, path, image, ReadTga);
}
