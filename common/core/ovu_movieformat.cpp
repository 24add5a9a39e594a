/*
 * Examines the start of an MPEG stream by scanning for start codes, the four bytes 00 00 01 and a
 * code. The overloads taking a path read up to kHeaderSearchBytes into a stack buffer and pass on
 * the count really read, so an unreadable file arrives as length 0. LooksPlayable finds the
 * sequence header, checks its fields and hands the same header to DeclaredPictureRate for the
 * rate.
 */
#include "common/core/ovu_movieformat.h"

#include <cstdio>

namespace {

const unsigned char kSequenceHeaderCode = 0xB3;
const unsigned char kPictureStartCode = 0x00;
const unsigned char kPackStartCode = 0xBA;
const std::size_t kStartCodeBytes = 4;
const unsigned char kMarkerBit = 0x20;  // in the byte after the bit rate's top 16 bits
const std::size_t kMarkerByte = 10;
// Bytes from the start code to the end of the picture-rate field.
const std::size_t kRateFieldEnd = 8;
const std::size_t kRateByte = 7;

// The pictures per second of the sequence header's rate codes 1 to 8.
const double kRates[] = {0, 24000.0 / 1001, 24, 25, 30000.0 / 1001, 30, 50, 60000.0 / 1001, 60};
const unsigned kRateCodes = sizeof kRates / sizeof kRates[0];

bool IsStartCode(const unsigned char *b, unsigned char code)
{
    return b[0] == 0 && b[1] == 0 && b[2] == 1 && b[3] == code;
}

// Index of the first start code of that kind at or after from, or length.
std::size_t FindStartCode(const unsigned char *bytes, std::size_t length, std::size_t from, unsigned char code)
{
    // The sum is on the left because length is unsigned: for a buffer shorter than four bytes,
    // length - kStartCodeBytes would wrap to a huge value.
    for (std::size_t i = from; i + kStartCodeBytes <= length; ++i)
        if (IsStartCode(bytes + i, code))
            return i;
    return length;
}

std::size_t ReadStart(const char *path, unsigned char *bytes, std::size_t size)
{
    FILE *file = path ? std::fopen(path, "rb") : nullptr;
    if (!file)
        return 0;
    const std::size_t length = std::fread(bytes, 1, size, file);
    std::fclose(file);
    return length;
}

}  // namespace

bool ovu_MpegMovieFormat::LooksPlayable(const unsigned char *bytes, std::size_t length)
{
    if (!bytes || length < kStartCodeBytes ||
        !(IsStartCode(bytes, kSequenceHeaderCode) || IsStartCode(bytes, kPackStartCode)))
        return false;
    const std::size_t header = FindStartCode(bytes, length, 0, kSequenceHeaderCode);
    // The marker byte is the last header byte read, so 11 bytes are needed: a header found at 12
    // requires a length of at least 23.
    const std::size_t headerEnd = header + kMarkerByte + 1;
    if (header >= length || headerEnd > length)
        return false;
    const unsigned char *h = bytes + header;
    // Width and height are 12 bits each, packed into three bytes. Bytes 16 00 F0 (hex) give 0x160
    // = 352 and 0x0F0 = 240.
    const unsigned width = (unsigned(h[4]) << 4) | (h[5] >> 4);
    const unsigned height = ((h[5] & 0x0Fu) << 8) | h[6];
    if (width == 0 || height == 0 || width > kMaxPictureSide || height > kMaxPictureSide)
        return false;
    if (DeclaredPictureRate(bytes + header, length - header) <= 0 || !(h[kMarkerByte] & kMarkerBit))
        return false;
    // The search starts behind the checked bytes. For a file, the picture must also begin within
    // the part that was read.
    return FindStartCode(bytes, length, headerEnd, kPictureStartCode) < length;
}

bool ovu_MpegMovieFormat::LooksPlayable(const char *path)
{
    unsigned char bytes[kHeaderSearchBytes];
    return LooksPlayable(bytes, ReadStart(path, bytes, sizeof bytes));
}

OVU_ERRCODE ovu_MpegMovieFormat::Load(char *, ovu_Movie *) { return OVU_ERRCODE_SUCCESS; }

double ovu_MpegMovieFormat::DeclaredPictureRate(const unsigned char *bytes, std::size_t length)
{
    if (!bytes)
        return 0;
    for (std::size_t i = 0; i + kRateFieldEnd <= length; ++i) {
        if (bytes[i] != 0 || bytes[i + 1] != 0 || bytes[i + 2] != 1 || bytes[i + 3] != kSequenceHeaderCode)
            continue;
        // The low four bits are the rate code: 0x13 gives code 3, which is 25. Code 0 reads the
        // table's 0, and codes 9 to 15 lie past its end, so they give 0 as well.
        const unsigned code = bytes[i + kRateByte] & 0x0Fu;
        return code < kRateCodes ? kRates[code] : 0;
    }
    return 0;
}

double ovu_MpegMovieFormat::DeclaredPictureRate(const char *path)
{
    unsigned char bytes[kHeaderSearchBytes];
    return DeclaredPictureRate(bytes, ReadStart(path, bytes, sizeof bytes));
}
