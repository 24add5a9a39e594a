// packet: one datagram of the network session, as the host's network layer
// carries it. Bytes 0-1 hold the sender's network id (stamped by the
// layer), bytes 2-3 the packet type; `length` counts the bytes in use.
// Multi-byte fields are little-endian, written and read one by one through
// the helpers below, which refuse any field that would pass the end.
#pragma once

#include <cstdint>
#include <cstring>

constexpr int PACKET_CAPACITY = 512;

struct packet {
    int32_t length = 0;
    uint8_t data[PACKET_CAPACITY] = {};
};

// Field writers: false (and nothing written) when the field would not fit.
// `length` grows to cover every byte written.
inline bool Packet_Put(packet &p, int offset, const void *bytes, int size)
{
    if (offset < 0 || size < 0 || offset > PACKET_CAPACITY - size)
        return false;
    memcpy(p.data + offset, bytes, static_cast<size_t>(size));
    if (p.length < offset + size)
        p.length = offset + size;
    return true;
}

inline bool Packet_Put_U8(packet &p, int offset, uint8_t v) { return Packet_Put(p, offset, &v, 1); }

inline bool Packet_Put_U16(packet &p, int offset, uint16_t v)
{
    uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    return Packet_Put(p, offset, b, 2);
}

inline bool Packet_Put_U32(packet &p, int offset, uint32_t v)
{
    uint8_t b[4];
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<uint8_t>(v >> (8 * i));
    return Packet_Put(p, offset, b, 4);
}

inline bool Packet_Put_U64(packet &p, int offset, uint64_t v)
{
    uint8_t b[8];
    for (int i = 0; i < 8; ++i)
        b[i] = static_cast<uint8_t>(v >> (8 * i));
    return Packet_Put(p, offset, b, 8);
}

inline bool Packet_Put_Float(packet &p, int offset, float v)
{
    uint32_t bits;
    memcpy(&bits, &v, 4);
    return Packet_Put_U32(p, offset, bits);
}

inline bool Packet_Put_Double(packet &p, int offset, double v)
{
    uint64_t bits;
    memcpy(&bits, &v, 8);
    return Packet_Put_U64(p, offset, bits);
}

// Field readers: false (and `out` untouched) when the field lies past the
// packet's length.
inline bool Packet_Has(const packet &p, int offset, int size)
{
    return offset >= 0 && size >= 0 && p.length >= 0 && p.length <= PACKET_CAPACITY && offset <= p.length - size;
}

inline bool Packet_Get_U8(const packet &p, int offset, uint8_t &out)
{
    if (!Packet_Has(p, offset, 1))
        return false;
    out = p.data[offset];
    return true;
}

inline bool Packet_Get_U16(const packet &p, int offset, uint16_t &out)
{
    if (!Packet_Has(p, offset, 2))
        return false;
    out = static_cast<uint16_t>(p.data[offset] | (p.data[offset + 1] << 8));
    return true;
}

inline bool Packet_Get_U32(const packet &p, int offset, uint32_t &out)
{
    if (!Packet_Has(p, offset, 4))
        return false;
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | p.data[offset + i];
    out = v;
    return true;
}

inline bool Packet_Get_U64(const packet &p, int offset, uint64_t &out)
{
    if (!Packet_Has(p, offset, 8))
        return false;
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p.data[offset + i];
    out = v;
    return true;
}

inline bool Packet_Get_Float(const packet &p, int offset, float &out)
{
    uint32_t bits;
    if (!Packet_Get_U32(p, offset, bits))
        return false;
    memcpy(&out, &bits, 4);
    return true;
}

inline bool Packet_Get_Double(const packet &p, int offset, double &out)
{
    uint64_t bits;
    if (!Packet_Get_U64(p, offset, bits))
        return false;
    memcpy(&out, &bits, 8);
    return true;
}

inline uint16_t Packet_Type(const packet &p)
{
    uint16_t type = 0;
    Packet_Get_U16(p, 2, type);
    return type;
}
