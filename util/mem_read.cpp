#include "util/mem_read.h"

#include <cstring>

namespace {

uint32_t le32(const unsigned char *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint64_t le64(const unsigned char *p)
{
    return uint64_t(le32(p)) | uint64_t(le32(p + 4)) << 32;
}

const unsigned char *take(char **cursor, int size)
{
    const unsigned char *at = reinterpret_cast<const unsigned char *>(*cursor);
    *cursor += size;
    return at;
}

} // namespace

int32_t ReadInt(char **cursor)
{
    return static_cast<int32_t>(le32(take(cursor, 4)));
}

float ReadFloat(char **cursor)
{
    uint32_t bits = le32(take(cursor, 4));
    float value;
    memcpy(&value, &bits, sizeof value);
    return value;
}

double ReadDouble(char **cursor)
{
    uint64_t bits = le64(take(cursor, 8));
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
