#include "common/core/memreader.h"

#include <cstdio>
#include <cstring>

namespace {

// A line holds at most this many characters; more are passed over.
constexpr int kLineMax = 255;

int Signed(char c) { return static_cast<signed char>(c); }

// Skips bytes whose signed value is at most (or below) 32, never the
// terminating zero.
void SkipLeading(char **cursor, bool spacesToo)
{
    const int limit = spacesToo ? 32 : 31;
    while (**cursor && Signed(**cursor) <= limit)
        ++*cursor;
}

// Copies up to the newline (or the terminating zero) into line; the cursor is
// left on the newline.
void CopyLine(char **cursor, char (&line)[kLineMax + 1])
{
    int n = 0;
    for (; **cursor && **cursor != '\n'; ++*cursor) {
        if (n < kLineMax)
            line[n++] = **cursor;
    }
    line[n] = 0;
}

// Skips the leading bytes, copies the line and scans it with the outputs.
template <class... Out>
int ScanLine(char **cursor, bool spacesToo, const char *format, Out... out)
{
    char line[kLineMax + 1];
    SkipLeading(cursor, spacesToo);
    CopyLine(cursor, line);
    return sscanf(line, format, out...);
}

}  // namespace

int cfscanf(char **cursor, const char *format, void *out) { return ScanLine(cursor, true, format, out); }

int cfscanf(char **cursor, const char *format, void *out1, void *out2)
{
    return ScanLine(cursor, false, format, out1, out2);
}

int cfscanf(char **cursor, const char *format, void *out1, void *out2, void *out3)
{
    return ScanLine(cursor, false, format, out1, out2, out3);
}

int cfscanf(char **cursor, const char *format, void *out1, void *out2, void *out3, void *out4)
{
    return ScanLine(cursor, false, format, out1, out2, out3, out4);
}

int cfscanf(char **cursor, const char *format, void *out1, void *out2, void *out3, void *out4, void *out5)
{
    return ScanLine(cursor, false, format, out1, out2, out3, out4, out5);
}

int cfscanf(char **cursor, const char *format, void *out, char delimiter)
{
    char text[kLineMax + 1];
    int n = 0;
    SkipLeading(cursor, false);
    for (; **cursor; ++*cursor) {
        const char c = **cursor;
        if (delimiter == kDigitDelimiter ? (c < '0' || c > '9') : c == delimiter)
            break;
        if (n < kLineMax)
            text[n++] = c;
    }
    text[n] = 0;
    if (**cursor)  // step over the delimiter, never over the end
        ++*cursor;
    return sscanf(text, format, out);
}

char *cfgets(char *buffer, int n, char **cursor)
{
    int stored = 0;
    while (stored < n && **cursor && **cursor != '\n') {
        const char c = *(*cursor)++;
        if (c != '\r')
            buffer[stored++] = c;
    }
    if (stored < n && **cursor == '\n') {
        buffer[stored++] = '\n';
        ++*cursor;
    }
    buffer[stored] = 0;
    return buffer;
}

int cfgetc(char **cursor) { return Signed(*(*cursor)++); }

unsigned int cfread(void *dst, unsigned int size, unsigned int count, char **cursor)
{
    if (!cursor || !*cursor || count == 0)
        return 0;
    const std::size_t total = static_cast<std::size_t>(size) * count;
    std::memcpy(dst, *cursor, total);
    *cursor += total;
    return count;
}

unsigned int cfread(void *dst, unsigned int size, unsigned int count, unsigned char **cursor)
{
    return cfread(dst, size, count, reinterpret_cast<char **>(cursor));
}

namespace {

// Whole items that fit in *left; the bytes move between item and buffer.
template <class Move>
unsigned int MoveItems(unsigned int size, unsigned int count, char **cursor, unsigned int *left, Move move)
{
    if (!cursor || !*cursor || !left || size == 0 || count == 0)
        return 0;
    unsigned int moved = 0;
    while (moved < count && *left >= size) {
        move(static_cast<std::size_t>(moved) * size, *cursor);
        *cursor += size;
        *left -= size;
        ++moved;
    }
    return moved;
}

}  // namespace

unsigned int dbread(void *dst, unsigned int size, unsigned int count, char **cursor, unsigned int *left)
{
    if (!dst)
        return 0;
    char *out = static_cast<char *>(dst);
    return MoveItems(size, count, cursor, left,
                     [&](std::size_t at, const char *from) { std::memcpy(out + at, from, size); });
}

unsigned int dbwrite(const void *src, unsigned int size, unsigned int count, char **cursor,
                     unsigned int *left)
{
    if (!src)
        return 0;
    const char *in = static_cast<const char *>(src);
    return MoveItems(size, count, cursor, left,
                     [&](std::size_t at, char *to) { std::memcpy(to, in + at, size); });
}
