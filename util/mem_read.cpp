#include "util/mem_read.h"

#include "util/byte_cursor.h"

#include <cstring>

namespace {

// The field's bytes, decoded by the one little-endian reader; the caller
// has checked that they are there.
Byte_Cursor take(char **cursor, size_t size)
{
    const uint8_t *at = reinterpret_cast<const uint8_t *>(*cursor);
    *cursor += size;
    return Byte_Cursor(at, size);
}

} // namespace

int32_t ReadInt(char **cursor)
{
    int32_t value = 0;
    take(cursor, sizeof value).Read_I32(value);
    return value;
}

// The bits as they are: the caller decides what to make of an infinity or a
// NaN (the cursor's own float reads refuse them).
float ReadFloat(char **cursor)
{
    uint32_t bits = 0;
    take(cursor, sizeof bits).Read_U32(bits);
    float value;
    memcpy(&value, &bits, sizeof value);
    return value;
}

double ReadDouble(char **cursor)
{
    uint32_t low = 0, high = 0;
    Byte_Cursor field = take(cursor, 2 * sizeof low);
    field.Read_U32(low);
    field.Read_U32(high);
    const uint64_t bits = static_cast<uint64_t>(high) << 32 | low;
    double value;
    memcpy(&value, &bits, sizeof value);
    return value;
}

char *ReadString(char **cursor)
{
    char *text = *cursor;
    *cursor += strlen(text) + 1;
    return text;
}
