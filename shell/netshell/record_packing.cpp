/*
 * Turns integers and text into packet bytes and back in whatever order the caller asks, so writer
 * and reader must name the fields in the same sequence. The writer latches its first failure,
 * which lets a caller put all fields and ask Ok once. The reader moves a cursor of its own; the
 * packet's cursor follows only in Done.
 */
#include "shell/netshell/record_packing.h"

#include <cstring>

void ns_PackWriter::Bytes(const void *bytes, size_t n)
{
    if (!m_ok)
        return;
    // The size is tested before the cast: 256 would otherwise narrow to 0 and pass as an empty
    // field.
    if (n > NF_BODY_MAX || !m_packet.Grow(static_cast<unsigned char>(n))) {
        m_ok = false;
        return;
    }
    if (n)
        memcpy(m_packet.m_body + m_packet.m_size - n, bytes, n);
}

void ns_PackWriter::U32(uint32_t value)
{
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    Bytes(bytes, sizeof bytes);
}

void ns_PackWriter::String(const char *text, size_t field)
{
    const size_t n = text ? strnlen(text, field) : 0;
    if (n)
        Bytes(text, n);
    U8(0);
}

namespace {

// The unread bytes of a packet: none when its cursor lies outside the body.
size_t Unread(const NETFunc::Packet &packet)
{
    const uint8_t *cursor = packet.m_cursor;
    if (cursor < packet.m_body || cursor > packet.m_body + packet.m_size)
        return 0;
    return static_cast<size_t>(packet.m_body + packet.m_size - cursor);
}

}   // namespace

ns_PackReader::ns_PackReader(NETFunc::Packet &packet) : m_packet(packet), m_in(packet.m_cursor, Unread(packet)) {}

bool ns_PackReader::String(char *out, size_t room)
{
    if (!room || m_in.Failed())
        return false;
    const uint8_t *here = m_in.Here();
    const void *end = memchr(here, 0, m_in.Left());
    if (!end) {
        m_in.Skip(m_in.Left() + 1);   // no terminator: the reader fails
        return false;
    }
    const size_t length = static_cast<size_t>(static_cast<const uint8_t *>(end) - here);
    // With room for 64 and 100 characters sent, 63 are kept, but 101 bytes are skipped so that the
    // next field starts in the right place.
    const size_t kept = length < room - 1 ? length : room - 1;
    memcpy(out, here, kept);
    out[kept] = '\0';
    return m_in.Skip(length + 1);
}

bool ns_PackReader::Done()
{
    if (m_in.Failed())
        return false;
    m_packet.m_cursor += m_in.Position();
    return true;
}

void ns_CopyText(char *field, size_t room, const char *text)
{
    if (!room)
        return;
    const size_t n = text ? strnlen(text, room - 1) : 0;
    if (n)
        memmove(field, text, n);
    field[n] = '\0';
}
