// A read-only byte span with little-endian fields read at fixed offsets,
// every read checked against the span's length. Used by the picture readers
// on whole files and archive records; any thread.
#pragma once

#include <cstdint>
#include <cstring>

class ovu_Bytes {
public:
    ovu_Bytes(const unsigned char *data, unsigned long size) : m_data(data), m_size(data ? size : 0) {}

    unsigned long Size() const { return m_size; }
    // True when [offset, offset + count) lies within the span.
    bool Has(unsigned long offset, unsigned long count) const
    {
        return offset <= m_size && count <= m_size - offset;
    }
    // The bytes at offset, or null unless count of them are there.
    const unsigned char *At(unsigned long offset, unsigned long count) const
    {
        return Has(offset, count) ? m_data + offset : nullptr;
    }
    bool Matches(unsigned long offset, const char *text) const
    {
        const unsigned long n = static_cast<unsigned long>(strlen(text));
        return Has(offset, n) && memcmp(m_data + offset, text, n) == 0;
    }
    bool U8(unsigned long offset, uint8_t *out) const { return Read(offset, 1, out); }
    bool U16(unsigned long offset, uint16_t *out) const { return Read(offset, 2, out); }
    bool U32(unsigned long offset, uint32_t *out) const { return Read(offset, 4, out); }
    bool S16(unsigned long offset, int16_t *out) const
    {
        uint16_t v;
        if (!U16(offset, &v))
            return false;
        *out = static_cast<int16_t>(v);
        return true;
    }
    bool S32(unsigned long offset, int32_t *out) const
    {
        uint32_t v;
        if (!U32(offset, &v))
            return false;
        *out = static_cast<int32_t>(v);
        return true;
    }

private:
    template <typename T>
    bool Read(unsigned long offset, unsigned long count, T *out) const
    {
        if (!Has(offset, count))
            return false;
        uint64_t v = 0;
        for (unsigned long i = 0; i < count; ++i)
            v |= static_cast<uint64_t>(m_data[offset + i]) << (8 * i);
        *out = static_cast<T>(v);
        return true;
    }

    const unsigned char *m_data;
    unsigned long m_size;
};
