/*
 * Decodes little-endian fields from memory by moving Pos through Data. The integer reads and
 * Read_Bytes get their bytes from Take, the floating-point reads build on Read_U32, and
 * Read_String and Seek check and move Pos themselves. All of them keep Pos at or below Length and
 * fail once Bad is set; no method here clears it.
 */
#include "util/byte_cursor.h"

#include <cmath>
#include <cstring>

const uint8_t *Byte_Cursor::Take(size_t count)
{
    // Compares with the remainder because Pos + count could wrap for a huge count. With Length 10
    // and Pos 8, a count of 3 exceeds the 2 left and fails, and Pos stays 8.
    if (Bad || count > Length - Pos) {
        Bad = true;
        return nullptr;
    }
    const uint8_t *at = Data + Pos;
    Pos += count;
    return at;
}

bool Byte_Cursor::Read_U8(uint8_t &out)
{
    const uint8_t *p = Take(1);
    if (!p)
        return false;
    out = p[0];
    return true;
}

bool Byte_Cursor::Read_U16(uint16_t &out)
{
    const uint8_t *p = Take(2);
    if (!p)
        return false;
    out = static_cast<uint16_t>(p[0] | (p[1] << 8));
    return true;
}

bool Byte_Cursor::Read_I16(int16_t &out)
{
    uint16_t v;
    if (!Read_U16(v))
        return false;
    out = static_cast<int16_t>(v);
    return true;
}

bool Byte_Cursor::Read_U32(uint32_t &out)
{
    const uint8_t *p = Take(4);
    if (!p)
        return false;
    out = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
          (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    return true;
}

bool Byte_Cursor::Read_I32(int32_t &out)
{
    uint32_t v;
    if (!Read_U32(v))
        return false;
    out = static_cast<int32_t>(v);
    return true;
}

bool Byte_Cursor::Read_F32(float &out)
{
    uint32_t v;
    if (!Read_U32(v))
        return false;
    float value;
    // Copies the bit pattern; a cast would convert the integer's value instead.
    std::memcpy(&value, &v, sizeof value);
    return Take_Finite(value, out);
}

bool Byte_Cursor::Read_F64(double &out)
{
    uint32_t lo, hi;
    if (!Read_U32(lo) || !Read_U32(hi))
        return false;
    const uint64_t v = (static_cast<uint64_t>(hi) << 32) | lo;
    double value;
    std::memcpy(&value, &v, sizeof value);
    return Take_Finite(value, out);
}

template <class T>
bool Byte_Cursor::Take_Finite(T value, T &out)
{
    // The bytes are already consumed here, so a refused number leaves Pos behind it.
    if (!std::isfinite(value)) {
        Bad = true;
        return false;
    }
    out = value;
    return true;
}

bool Byte_Cursor::Read_String(char *out, size_t max_length)
{
    if (Bad)
        return false;
    const size_t left = Length - Pos;
    // With max_length 7 and 20 bytes left, 8 bytes are searched; "abc" then copies 4 bytes and
    // moves Pos by 4, not by 8.
    const size_t limit = left < max_length + 1 ? left : max_length + 1;
    const void *end = std::memchr(Data + Pos, 0, limit);
    if (!end) {
        Bad = true;
        return false;
    }
    const size_t length = static_cast<const uint8_t *>(end) - (Data + Pos);
    std::memcpy(out, Data + Pos, length + 1);
    Pos += length + 1;
    return true;
}

bool Byte_Cursor::Read_Bytes(void *out, size_t count)
{
    const uint8_t *p = Take(count);
    // Take(0) answers null when Data itself is null, which is still a successful empty read.
    if (!p)
        return count == 0 && !Bad;
    std::memcpy(out, p, count);
    return true;
}

bool Byte_Cursor::Seek(size_t position)
{
    if (Bad || position > Length) {
        Bad = true;
        return false;
    }
    Pos = position;
    return true;
}

bool Byte_Cursor::Looking_At(const char *text) const
{
    const size_t n = std::strlen(text);
    return !Bad && n <= Left() && std::memcmp(Data + Pos, text, n) == 0;
}

Byte_Cursor Byte_Cursor::At(size_t position) const
{
    // The copy starts unfailed even when this cursor has failed, and a bad position marks only the
    // copy.
    Byte_Cursor at(Data, Length);
    at.Seek(position);
    return at;
}
