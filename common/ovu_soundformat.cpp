/*
 * Loads the bytes of a WAV file from the memory map, checks their structure and has SDL_mixer make
 * a chunk of them. The base class holds the file bytes and gives them back on destruction, while
 * its own load does nothing. The WAV class releases the earlier bytes before each load, so one
 * object holds one file at a time. A separate helper cuts a WAV image in memory down to its
 * samples.
 */
#include "common/ovu_soundformat.h"

#include <climits>
#include <cstring>

#include "common/ovu_memmap.h"
#include "common/ovu_uilinks.h"
#include "host/mt7_log.h"
#include "util/byte_cursor.h"

namespace {

const unsigned long kTagSize = 4;
const unsigned long kWordSize = 4;
const unsigned long kRiffHeaderSize = 12;   // "RIFF", length, "WAVE"
const unsigned long kChunkHeaderSize = 8;   // tag, length
const unsigned long kPcmFormatSize = 16;
const uint16_t kFormatPcm = 1;

bool TagIs(const unsigned char *p, const char *tag)
{
    return std::memcmp(p, tag, kTagSize) == 0;
}

// The PCM format record: format tag, channels, rate, byte rate, block
// alignment, bits per sample.
bool IsPlayablePcm(const unsigned char *fmt, uint32_t length)
{
    // Longer records pass, and what follows the first 16 bytes is not looked at. This check also
    // guarantees that the reads below find their bytes.
    if (length < kPcmFormatSize)
        return false;
    Byte_Cursor record(fmt, length);
    uint16_t format = 0, channels = 0, blockAlign = 0, bits = 0;
    uint32_t rate = 0;
    record.Read_U16(format);
    record.Read_U16(channels);
    record.Read_U32(rate);
    record.Skip(kWordSize);   // byte rate
    record.Read_U16(blockAlign);
    record.Read_U16(bits);
    // The block alignment must agree with the other fields: 2 channels of 16 bits need 2 * (16 /
    // 8) = 4.
    return format == kFormatPcm && (channels == 1 || channels == 2) && (bits == 8 || bits == 16) &&
           rate != 0 && blockAlign == channels * (bits / 8);
}

}  // namespace

ovu_SoundFormat::ovu_SoundFormat() : m_bits(nullptr)
{
}

ovu_SoundFormat::~ovu_SoundFormat()
{
    ReleaseSoundData();
}

// The base version loads nothing, leaves the chunk pointer untouched and still reports success.
OVU_ERRCODE ovu_SoundFormat::LoadSoundData(char *, Mix_Chunk **)
{
    return OVU_ERRCODE_SUCCESS;
}

void ovu_SoundFormat::ReleaseSoundData()
{
    if (!m_bits)
        return;
    // Without a registered memory map the bytes go back through the library's own one.
    if (ovu_MemMap *memMap = ovu_TheMemMap())
        memMap->ReleaseFileBits(m_bits);
    else
        tech_MemMap().ReleaseFileBits(m_bits);
}

bool ovu_WavSoundFormat::IsWellFormedWav(const unsigned char *bytes, unsigned long size)
{
    if (!bytes || size < kRiffHeaderSize || !TagIs(bytes, "RIFF") || !TagIs(bytes + 8, "WAVE"))
        return false;
    const Byte_Cursor file(bytes, size);
    bool format = false, data = false;
    unsigned long at = kRiffHeaderSize;
    // at does not pass size, because the step below is checked first, so this unsigned subtraction
    // cannot wrap.
    while (size - at >= kChunkHeaderSize) {
        uint32_t length = 0;
        file.At(at + kTagSize).Read_U32(length);
        const unsigned char *body = bytes + at + kChunkHeaderSize;
        // The length is compared with what is left, not added to at, so a huge value cannot
        // overflow the sum.
        if (length > size - at - kChunkHeaderSize)
            return false;  // the chunk runs past the end of the file
        if (TagIs(bytes + at, "fmt ")) {
            if (!IsPlayablePcm(body, length))
                return false;
            format = true;
        } else if (TagIs(bytes + at, "data")) {
            data = true;
        }
        // Chunks are padded to an even length.
        unsigned long next = kChunkHeaderSize + length + (length & 1);
        // A 5-byte chunk takes 8 + 5 + 1 = 14 bytes. When the file ends without the pad byte, the
        // walk ends too, and the chunks seen so far decide.
        if (next > size - at)
            break;
        at += next;
    }
    return format && data;
}

OVU_ERRCODE ovu_WavSoundFormat::LoadSoundData(char *name, Mix_Chunk **chunk)
{
    ReleaseSoundData();
    if (!chunk)
        return OVU_ERRCODE_BADARGUMENT;
    *chunk = nullptr;
    ovu_MemMap *memMap = ovu_TheMemMap();
    unsigned long size = 0;
    m_bits = memMap ? memMap->GetFileBits(name, &size) : nullptr;
    if (!m_bits || size <= kShortestFile) {
        mt7_log(1, "%s is corrupted", name ? name : "");
        ReleaseSoundData();
        return OVU_ERRCODE_NOSOUND;
    }
    // SDL_RWFromMem takes the size as an int. On this failure the bytes stay held until the next
    // release. The 1 passed to Mix_LoadWAV_RW makes it close the SDL_RWops itself.
    if (size > static_cast<unsigned long>(INT_MAX) || !IsWellFormedWav(m_bits, size))
        return OVU_ERRCODE_NOMEMORY;
    *chunk = Mix_LoadWAV_RW(SDL_RWFromMem(m_bits, static_cast<int>(size)), 1);
    return *chunk ? OVU_ERRCODE_SUCCESS : OVU_ERRCODE_NOMEMORY;
}

// Tries each offset for the tag instead of walking the chunks. With the tag at 36 in 100 bytes,
// the samples start at 44 and a stated length of 1000 is cut to 56. Without a tag the result is
// the end pointer and size 0.
void ovu_WavSoundFormat::TrimWavHeader(unsigned char **bytes, unsigned long *size)
{
    if (!bytes || !*bytes || !size)
        return;
    unsigned char *start = *bytes;
    unsigned long total = *size;
    // A tag counts only where it and its length word lie inside the bytes.
    for (unsigned long i = 0; i + kTagSize + kWordSize <= total; ++i) {
        if (!TagIs(start + i, "data"))
            continue;
        unsigned long after = i + kTagSize + kWordSize;
        uint32_t length = 0;
        Byte_Cursor(start, total).At(i + kTagSize).Read_U32(length);
        *bytes = start + after;
        *size = length < total - after ? length : total - after;
        return;
    }
    *bytes = start + total;
    *size = 0;
}
