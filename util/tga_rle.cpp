/*
 * Expands the packets of one scan line at a time into a caller's pixel buffer. The five-argument
 * form does the work; the short one passes it a null end, which turns the input checks off. The
 * caller's cursor moves only after a whole packet is copied, so on -1 it still points at the
 * packet that failed.
 */
#include "util/tga_rle.h"

#include <cstring>

namespace {

const unsigned char kRunBit = 0x80;
const unsigned char kCountMask = 0x7F;

} // namespace

int32_t TgaDecodeScanLine(unsigned char *dst, unsigned short width, unsigned short bytesPerPixel,
                          unsigned char **cursor, const unsigned char *end)
{
    const unsigned char *in = *cursor;
    long left = width;
    unsigned char *out = dst;
    while (left > 0) {
        if (end && in >= end)
            return -1;
        const unsigned char header = *in;
        const long count = (header & kCountMask) + 1;
        if (count > left)
            return -1;
        // Input bytes after the header: with 3 bytes per pixel, 0x82 reads 3 and writes 9, while
        // 0x02 reads and writes 9.
        const long bytes = (header & kRunBit) ? bytesPerPixel : count * bytesPerPixel;
        if (end && end - (in + 1) < bytes)
            return -1;
        ++in;
        if (header & kRunBit) {
            for (long i = 0; i < count; ++i, out += bytesPerPixel)
                memcpy(out, in, bytesPerPixel);
        } else {
            memcpy(out, in, static_cast<size_t>(bytes));
            out += bytes;
        }
        in += bytes;
        left -= count;
        *cursor = const_cast<unsigned char *>(in);
    }
    return static_cast<int32_t>(out - dst);
}

short TgaDecodeScanLine(unsigned char *dst, unsigned short width, unsigned short bytesPerPixel,
                        unsigned char **cursor)
{
    return static_cast<short>(TgaDecodeScanLine(dst, width, bytesPerPixel, cursor, nullptr));
}
