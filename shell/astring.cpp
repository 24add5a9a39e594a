/*
 * Implements a heap-backed C string and its stored form in game data. Each request for a bigger
 * buffer goes through Reallocate, which drops the old text, so callers write new content straight
 * afterwards. The length is not stored but counted up to the terminator, while the capacity
 * changes only with the buffer. The save functions put a 4-byte length in front of the characters,
 * and the load sizes the string before reading into it.
 */
#include "shell/astring.h"

#include <cctype>
#include <cstring>
#include <new>

#include "common/core/memreader.h"
#include "host/mt7_assert.h"

namespace {
const char kUnit[] = "shell/astring";
}

void astring::Reallocate(unsigned int capacity, const char *operation)
{
    delete[] m_string;
    // A capacity of 0 here means the character count wrapped.
    m_string = capacity ? new (std::nothrow) char[capacity] : nullptr;
    MT7_ASSERT_MSG(m_string, kUnit, operation);
    m_capacity = capacity;
}

void astring::Assign(const char *text, unsigned int n)
{
    // Capacity counts the terminator, so 5 characters fit a capacity of 6, while 6 characters (6
    // >= 6) get a new buffer of 7.
    if (n >= m_capacity)
        Reallocate(n + 1, "m_string: assignment");
    // The text may lie inside this same buffer, as when a string is assigned its own tail; it then
    // fits without reallocation, and memmove copes with the overlap.
    std::memmove(m_string, text, n);
    m_string[n] = 0;
}

astring::astring(unsigned int n)
{
    Reallocate(n + 1, "m_string: astring(unsigned int)");
    m_string[0] = 0;
    m_string[n] = 0;
}

astring::astring(const char *text)
{
    if (text)
        Assign(text, static_cast<unsigned int>(std::strlen(text)));
}

astring::astring(const astring &other)
{
    if (other.m_string)
        Assign(other.m_string, other.length());
}

astring::~astring() { delete[] m_string; }

astring &astring::operator=(const astring &other)
{
    if (other.m_string)
        Assign(other.m_string, other.length());
    return *this;
}

astring &astring::operator=(const char *text)
{
    if (text)
        Assign(text, static_cast<unsigned int>(std::strlen(text)));
    return *this;
}

unsigned int astring::length() const
{
    return m_string ? static_cast<unsigned int>(std::strlen(m_string)) : 0;
}

unsigned int astring::length(unsigned int n)
{
    if (n == 0)
        return 0;
    if (!m_string || n >= m_capacity)
        Reallocate(n + 1, "m_string: length(unsigned int)");
    m_string[0] = 0;
    m_string[n] = 0;
    return n;
}

void astring::strlwr()
{
    // The cast keeps characters above 127 from reaching tolower as negative values, which it does
    // not accept.
    for (unsigned int i = 0; i < m_capacity; ++i)
        m_string[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(m_string[i])));
}

namespace {

// The stored length is 4 bytes, little-endian, whatever the machine.
constexpr unsigned int kLengthBytes = 4;

// For 300 (0x12C) the bytes are 2C 01 00 00.
void PutLength(uint32_t n, unsigned char (&out)[kLengthBytes])
{
    for (unsigned int i = 0; i < kLengthBytes; ++i)
        out[i] = static_cast<unsigned char>(n >> (8 * i));
}

uint32_t GetLength(const unsigned char (&in)[kLengthBytes])
{
    uint32_t n = 0;
    for (unsigned int i = 0; i < kLengthBytes; ++i)
        n |= static_cast<uint32_t>(in[i]) << (8 * i);
    return n;
}

}  // namespace

unsigned int astring_dbwrite(astring &s, char **cursor, unsigned int *left)
{
    const uint32_t n = s.length();
    unsigned char bytes[kLengthBytes];
    PutLength(n, bytes);
    unsigned int items = dbwrite(bytes, kLengthBytes, 1, cursor, left);
    if (n)
        items += dbwrite(s.string(), 1, n, cursor, left);
    return items;
}

unsigned int astring_dbread(astring &s, char **cursor, unsigned int *left)
{
    unsigned char bytes[kLengthBytes];
    const unsigned int items = dbread(bytes, kLengthBytes, 1, cursor, left);
    if (items == 0)
        return 0;
    uint32_t n = GetLength(bytes);
    if (n == 0)
        return items;
    // A length beyond the bytes at hand comes from a damaged item: reserve
    // only what can be read, so the short count reports it.
    if (n > *left)
        n = *left;
    if (n == 0)
        return items;
    // Sizing also writes the terminator at index n, so the characters read next end up terminated.
    s.length(n);
    return items + dbread(s.string(), 1, n, cursor, left);
}

unsigned int astring_fwrite(astring &s, FILE *file)
{
    const uint32_t n = s.length();
    unsigned char bytes[kLengthBytes];
    PutLength(n, bytes);
    // A bufferless string has n = 0; the literal keeps a null pointer out of fwrite.
    const std::size_t items = std::fwrite(bytes, kLengthBytes, 1, file) + std::fwrite(s.string() ? s.string() : "", 1, n, file);
    return static_cast<unsigned int>(items);
}
