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

float ReadFloat(char **cursor)
{
    float value = 0;
    take(cursor, sizeof value).Read_F32(value);
    return value;
}

double ReadDouble(char **cursor)
{
    double value = 0;
    take(cursor, sizeof value).Read_F64(value);
    return value;
}

char *ReadString(char **cursor)
{
    char *text = *cursor;
    *cursor += strlen(text) + 1;
    return text;
}
