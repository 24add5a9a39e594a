/*
 * Appends fields to a growing byte vector, low byte first, in the layout Byte_Cursor reads back.
 * The wider writes reduce to U8, U32 or Raw, so byte order is decided in U16, U32 and Patch_U32
 * alone. Wrap_Checksummed uses the same writer to put a header before a finished body, and
 * Write_Bytes stores a block on disk.
 */
#include "util/byte_writer.h"

#include <cstdio>
#include <cstring>

#include "util/dp_crc32.h"

void Byte_Writer::U16(uint16_t v)
{
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
}

void Byte_Writer::U32(uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        U8(static_cast<uint8_t>(v >> shift));
}

void Byte_Writer::F32(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    U32(bits);
}

void Byte_Writer::F64(double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    U32(static_cast<uint32_t>(bits));
    U32(static_cast<uint32_t>(bits >> 32));
}

void Byte_Writer::String(const char *text)
{
    Raw(text, std::strlen(text) + 1);
}

void Byte_Writer::Raw(const void *data, size_t size)
{
    const uint8_t *p = static_cast<const uint8_t *>(data);
    Bytes.insert(Bytes.end(), p, p + size);
}

void Byte_Writer::Patch_U32(size_t offset, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        Bytes[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}

std::vector<uint8_t> Wrap_Checksummed(const std::vector<uint8_t> &body)
{
    Byte_Writer out;
    out.U32(0);
    out.U32(static_cast<uint32_t>(body.size() + 4));
    out.Raw(body.data(), body.size());
    // The checksum goes in last because it covers the size word and the body. A 10-byte body gives
    // a size word of 14, a checksum over 14 bytes and a file of 18.
    out.Patch_U32(0, dp_crc32(out.Bytes.data() + 4, static_cast<int>(out.Bytes.size() - 4)));
    return out.Bytes;
}

bool Write_Bytes(const char *path, const std::vector<uint8_t> &bytes)
{
    FILE *file = fopen(path, "wb");
    if (!file)
        return false;
    // An empty vector may hold no buffer at all: nothing to write then.
    const bool ok = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that it runs even after a short write; buffered bytes may fail to
    // reach the file only at the close.
    return (fclose(file) == 0) && ok;
}
