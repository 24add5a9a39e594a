// Field-by-field packing of the lobby's records into the library's packet
// (NETFunc::Packet): integers little-endian, strings with their terminating
// zero and no length prefix. The writer grows the body through Packet::Grow
// and fails, once and for good, when a field would take it past 248 bytes;
// the reader takes fields from the packet's cursor and refuses any read that
// would leave the received body. Both work on a record the caller owns; UI
// thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "shell/netfunc/netfunc.h"
#include "util/byte_cursor.h"

class ns_PackWriter {
public:
    explicit ns_PackWriter(NETFunc::Packet &packet) : m_packet(packet) {}
    void Bytes(const void *bytes, size_t n);
    void U8(uint8_t value) { Bytes(&value, 1); }
    void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
    void U32(uint32_t value);
    // The text up to its terminator (within `field` bytes), then one zero.
    void String(const char *text, size_t field);
    bool Ok() const { return m_ok; }

private:
    NETFunc::Packet &m_packet;
    bool m_ok = true;
};

// Reads through a Byte_Cursor over the bytes from the packet's cursor to
// the end of its body; Done moves the packet's cursor past what was read.
class ns_PackReader {
public:
    explicit ns_PackReader(NETFunc::Packet &packet);
    Byte_Cursor &In() { return m_in; }
    // A string that ends inside the body, cut to fit a field of `room`
    // bytes: a peer's longer text costs its tail, not the whole record.
    bool String(char *out, size_t room);
    // True when every read succeeded; the packet's cursor then stands
    // behind the last field.
    bool Done();

private:
    NETFunc::Packet &m_packet;
    Byte_Cursor m_in;
};

// Copies text into a field of `room` bytes, cut and terminated; a null text
// leaves it empty.
void ns_CopyText(char *field, size_t room, const char *text);
