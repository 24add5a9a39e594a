// Byte_Writer: builds a little-endian byte block field by field, for the
// writers of binary data files (tools and test fixtures). Plain value.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Byte_Writer {
public:
    void U8(uint8_t v) { Bytes.push_back(v); }
    void U16(uint16_t v);
    void U32(uint32_t v);
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void F32(float v);
    void F64(double v);
    // The characters and a terminating zero.
    void String(const char *text);
    void Raw(const void *data, size_t size);
    // Rewrites four bytes at offset (which must be inside the block).
    void Patch_U32(size_t offset, uint32_t v);

    std::vector<uint8_t> Bytes;
};

// The checksum envelope of the simulation's binary data files: CRC-32 of
// everything from offset 4 on, then a size word counting itself and the
// body. Returns the whole file.
std::vector<uint8_t> Wrap_Checksummed(const std::vector<uint8_t> &body);

// Writes the block to path; false when it cannot be written.
bool Write_Bytes(const char *path, const std::vector<uint8_t> &bytes);
