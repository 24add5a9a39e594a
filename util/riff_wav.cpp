/*
 * Riff_Wav_Read checks the RIFF and WAVE tags, then steps from chunk to chunk, collecting the
 * format and the first data chunk in a local record that is copied out only when both were found.
 * The two may come in either order, and chunks with other tags are skipped. Bounds come from the
 * length argument; the length stored in the RIFF header is not read.
 */
#include "util/riff_wav.h"

#include <cstring>

#include "util/byte_cursor.h"

namespace {

const size_t RIFF_TAG_SIZE = 4;
const size_t RIFF_HEADER_SIZE = 12;   // "RIFF", length, "WAVE"
const size_t RIFF_CHUNK_HEADER_SIZE = 8;   // tag, length
const uint32_t RIFF_PCM_FORMAT_SIZE = 16;
const uint16_t RIFF_FORMAT_PCM = 1;

bool Riff_Tag_Is(const uint8_t *p, const char *tag)
{
    return std::memcmp(p, tag, RIFF_TAG_SIZE) == 0;
}

// The PCM format record: format tag, channels, rate, byte rate, block
// alignment, bits per sample.
bool Riff_Read_Pcm_Format(const uint8_t *fmt, uint32_t length, Riff_Wav_Info &out)
{
    if (length < RIFF_PCM_FORMAT_SIZE)
        return false;
    Byte_Cursor record(fmt, length);
    uint16_t format = 0, channels = 0, blockAlign = 0, bits = 0;
    uint32_t rate = 0;
    record.Read_U16(format);
    record.Read_U16(channels);
    record.Read_U32(rate);
    record.Skip(4);   // byte rate
    record.Read_U16(blockAlign);
    record.Read_U16(bits);
    // Block alignment is the bytes of one frame: 16-bit stereo needs 2 * (16 / 8) = 4.
    if (format != RIFF_FORMAT_PCM || (channels != 1 && channels != 2) || (bits != 8 && bits != 16) || rate == 0 ||
        blockAlign != channels * (bits / 8))
        return false;
    out.Channels = channels;
    out.Bits = bits;
    out.Rate = rate;
    return true;
}

}  // namespace

bool Riff_Wav_Read(const uint8_t *bytes, size_t length, Riff_Wav_Info *info)
{
    if (!bytes || length < RIFF_HEADER_SIZE || !Riff_Tag_Is(bytes, "RIFF") || !Riff_Tag_Is(bytes + 8, "WAVE"))
        return false;
    const Byte_Cursor file(bytes, length);
    Riff_Wav_Info found;
    bool format = false, data = false;
    size_t at = RIFF_HEADER_SIZE;
    while (length - at >= RIFF_CHUNK_HEADER_SIZE) {
        uint32_t chunk = 0;
        file.At(at + RIFF_TAG_SIZE).Read_U32(chunk);
        const uint8_t *body = bytes + at + RIFF_CHUNK_HEADER_SIZE;
        // The loop condition leaves at least eight bytes after at, so this subtraction cannot
        // wrap; adding chunk to at could, where size_t has 32 bits.
        if (chunk > length - at - RIFF_CHUNK_HEADER_SIZE)
            return false;   // the chunk runs past the end of the block
        if (Riff_Tag_Is(bytes + at, "fmt ")) {
            if (!Riff_Read_Pcm_Format(body, chunk, found))
                return false;
            format = true;
        } else if (Riff_Tag_Is(bytes + at, "data") && !data) {
            found.Data = body;
            found.Data_Length = chunk;
            data = true;
        }
        // Chunks are padded to an even length.
        size_t next = RIFF_CHUNK_HEADER_SIZE + size_t(chunk) + (chunk & 1);
        // A last odd chunk may lack its pad byte: length 5 gives next = 14, and with 13 bytes left
        // the walk ends normally.
        if (next > length - at)
            break;
        at += next;
    }
    if (!format || !data)
        return false;
    if (info)
        *info = found;
    return true;
}
