// Byte_Cursor: a bounded little-endian reader over a block of bytes that a
// file reader holds in memory; every reader of a file format in both
// deliverables takes its fields through one. Every read checks the bytes
// left; a read past the end fails, leaves the value untouched and marks the
// cursor failed, so a reader may take several fields and test Failed() once.
// A reader of fields at fixed offsets moves with Seek. Plain value, one
// thread at a time; the block belongs to the caller.
#pragma once

#include <cstddef>
#include <cstdint>

class Byte_Cursor {
public:
    Byte_Cursor(const uint8_t *data, size_t size) : Data(data), Length(size), Pos(0), Bad(false) {}

    bool Read_U8(uint8_t &out);
    bool Read_U16(uint16_t &out);
    bool Read_I16(int16_t &out);
    bool Read_U32(uint32_t &out);
    bool Read_I32(int32_t &out);
    // Numbers from files are finite: an infinity or a NaN fails like a read
    // past the end, so no reader hands one on to the maths.
    bool Read_F32(float &out);
    bool Read_F64(double &out);
    // The next count bytes copied into out.
    bool Read_Bytes(void *out, size_t count);
    // A zero-terminated string of at most max_length characters, copied into
    // out (max_length + 1 bytes); fails when no terminator comes in time.
    bool Read_String(char *out, size_t max_length);
    // The next count bytes in place (no copy); null when fewer are left.
    const uint8_t *Take(size_t count);
    bool Skip(size_t count) { return Take(count) != nullptr || count == 0; }
    // To `position` bytes from the start; past the end it fails.
    bool Seek(size_t position);
    // A new cursor over the same block at `position` (failed when that is
    // past the end), for a field at a fixed offset: file.At(12).Read_U16(w).
    Byte_Cursor At(size_t position) const;
    // Whether the next bytes are `text` (without its terminator); the
    // cursor does not move.
    bool Looking_At(const char *text) const;
    // Whether count records of record_size bytes are left; false once the
    // cursor has failed.
    bool Has(uint64_t count, uint64_t record_size = 1) const
    {
        return !Bad && record_size != 0 && count <= Left() / record_size;
    }

    size_t Size() const { return Length; }
    size_t Position() const { return Pos; }
    size_t Left() const { return Length - Pos; }
    const uint8_t *Here() const { return Data + Pos; }
    bool Failed() const { return Bad; }

private:
    template <class T>
    bool Take_Finite(T value, T &out);

    const uint8_t *Data;
    size_t Length;
    size_t Pos;
    bool Bad;
};
