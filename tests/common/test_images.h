// Writers of the picture files the tests read: BMP (8 and 24 bits) and TGA
// (types 2 and 10), laid out field by field as the readers expect, and the
// image-map records. Each returns the file's bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test_images {

inline void Put8(std::string &out, uint32_t v) { out.push_back(static_cast<char>(v & 0xFF)); }
inline void Put16(std::string &out, uint32_t v) { Put8(out, v); Put8(out, v >> 8); }
inline void Put32(std::string &out, uint32_t v) { Put16(out, v); Put16(out, v >> 16); }

struct Rgb {
    uint8_t r, g, b;
};

// File and info headers of a BMP whose pixel rows start at dataAt.
inline std::string BmpHeader(int32_t width, int32_t height, uint16_t bitCount, uint32_t dataAt,
                             uint32_t dataSize, uint32_t colours)
{
    std::string out = "BM";
    Put32(out, dataAt + dataSize);
    Put32(out, 0);
    Put32(out, dataAt);
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(width));
    Put32(out, static_cast<uint32_t>(height));
    Put16(out, 1);
    Put16(out, bitCount);
    Put32(out, 0);   // compression
    Put32(out, dataSize);
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, colours);
    Put32(out, 0);
    return out;
}

// A BMP of width x |height|; rows[y] is the picture's row y from the top.
// 24 bits: pixels as Rgb; 8 bits: indexes into a 256-entry palette.
inline std::string Bmp24(int32_t width, int32_t height, const std::vector<std::vector<Rgb>> &rows)
{
    const uint32_t stride = (3u * width + 3) / 4 * 4;
    const uint32_t count = height < 0 ? -height : height;
    std::string out = BmpHeader(width, height, 24, 54, stride * count, 0);
    for (uint32_t i = 0; i < count; ++i) {
        const auto &row = rows[height > 0 ? count - 1 - i : i];   // bottom-up when height > 0
        std::string line;
        for (const Rgb &p : row) {
            Put8(line, p.b);
            Put8(line, p.g);
            Put8(line, p.r);
        }
        line.resize(stride, '\0');
        out += line;
    }
    return out;
}

inline std::string Bmp8(int32_t width, int32_t height, const std::vector<Rgb> &palette,
                        const std::vector<std::vector<uint8_t>> &rows)
{
    const uint32_t stride = (static_cast<uint32_t>(width) + 3) / 4 * 4;
    const uint32_t count = height < 0 ? -height : height;
    std::string out = BmpHeader(width, height, 8, 1078, stride * count, 256);
    for (size_t i = 0; i < 256; ++i) {
        const Rgb p = i < palette.size() ? palette[i] : Rgb{0, 0, 0};
        Put8(out, p.b);
        Put8(out, p.g);
        Put8(out, p.r);
        Put8(out, 0);
    }
    for (uint32_t i = 0; i < count; ++i) {
        const auto &row = rows[height > 0 ? count - 1 - i : i];
        std::string line(row.begin(), row.end());
        line.resize(stride, '\0');
        out += line;
    }
    return out;
}

// A TGA header; the pixel data follows as the caller gives it.
inline std::string TgaHeader(uint8_t type, uint16_t width, uint16_t height, uint8_t depth,
                             uint8_t descriptor, const std::string &id = "")
{
    std::string out;
    Put8(out, static_cast<uint32_t>(id.size()));
    Put8(out, 0);   // no colour map
    Put8(out, type);
    Put16(out, 0);
    Put16(out, 0);
    Put8(out, 0);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, width);
    Put16(out, height);
    Put8(out, depth);
    Put8(out, descriptor);
    return out + id;
}

// Run-length encodes one scan line of pixels (bpp bytes each): runs of equal
// pixels become run packets, the rest literal packets, at most 128 a packet.
inline std::string TgaRleLine(const std::string &line, size_t bpp)
{
    std::string out;
    const size_t n = line.size() / bpp;
    auto pixel = [&](size_t i) { return line.substr(i * bpp, bpp); };
    size_t i = 0;
    while (i < n) {
        size_t run = 1;
        while (i + run < n && run < 128 && pixel(i + run) == pixel(i))
            ++run;
        if (run > 1) {
            Put8(out, 0x80 | (run - 1));
            out += pixel(i);
            i += run;
            continue;
        }
        size_t lit = 1;
        while (i + lit < n && lit < 128 && !(i + lit + 1 < n && pixel(i + lit) == pixel(i + lit + 1)))
            ++lit;
        Put8(out, lit - 1);
        out += line.substr(i * bpp, lit * bpp);
        i += lit;
    }
    return out;
}

// An image-map record: RIMF with 16-bit pixels rows of `pitch` bytes, or ALPH.
inline std::string RimRecord(int16_t width, int16_t height, int16_t pitch, uint32_t version,
                             const std::string &pixels)
{
    std::string out = "RIMF";
    Put32(out, version);
    Put16(out, static_cast<uint16_t>(width));
    Put16(out, static_cast<uint16_t>(height));
    Put16(out, static_cast<uint16_t>(pitch));
    Put16(out, 0);
    return out + pixels;
}

inline std::string AlphaRecord(uint32_t version, const std::string &mask)
{
    std::string out = "ALPH";
    Put32(out, version);
    Put32(out, 0);
    Put32(out, 0);
    return out + mask;
}

} // namespace test_images
