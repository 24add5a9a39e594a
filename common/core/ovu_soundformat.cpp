/*
 * Fetches a sound file's bytes through the memory map, checks them and has SDL_mixer decode them.
 * The bytes stay with the reader in m_bits until a release, the next load or the destructor, while
 * the chunk belongs to the caller, who frees it.
 */
#include "common/core/ovu_soundformat.h"

#include <climits>
#include <cstring>

#include "common/core/ovu_memmap.h"
#include "common/core/ovu_uilinks.h"
#include "host/mt7_log.h"
#include "util/byte_cursor.h"
#include "util/riff_wav.h"

namespace {

const unsigned long kTagSize = 4;
const unsigned long kWordSize = 4;

// Reads four bytes unchecked; the caller must know that they exist.
bool TagIs(const unsigned char *p, const char *tag)
{
    return std::memcmp(p, tag, kTagSize) == 0;
}

}  // namespace

ovu_SoundFormat::ovu_SoundFormat() : m_bits(nullptr)
{
}

ovu_SoundFormat::~ovu_SoundFormat()
{
    ReleaseSoundData();
}

// Leaves *chunk untouched, so a caller should set it to null beforehand.
OVU_ERRCODE ovu_SoundFormat::LoadSoundData(char *, Mix_Chunk **)
{
    return OVU_ERRCODE_SUCCESS;
}

void ovu_SoundFormat::ReleaseSoundData()
{
    if (!m_bits)
        return;
    if (ovu_MemMap *memMap = ovu_TheMemMap())
        memMap->ReleaseFileBits(m_bits);
    else
        tech_MemMap().ReleaseFileBits(m_bits);
}

bool ovu_WavSoundFormat::IsWellFormedWav(const unsigned char *bytes, unsigned long size)
{
    return Riff_Wav_Read(bytes, size, nullptr);
}

OVU_ERRCODE ovu_WavSoundFormat::LoadSoundData(char *name, Mix_Chunk **chunk)
{
    // m_bits is overwritten below, so the bytes of the previous file must go back first.
    ReleaseSoundData();
    if (!chunk)
        return OVU_ERRCODE_BADARGUMENT;
    *chunk = nullptr;
    ovu_MemMap *memMap = ovu_TheMemMap();
    unsigned long size = 0;
    m_bits = memMap ? memMap->GetFileBits(name, &size) : nullptr;
    // A missing memory map ends here too. A file of 17 bytes passes on to the RIFF check.
    if (!m_bits || size <= kShortestFile) {
        mt7_log(1, "%s is corrupted", name ? name : "");
        ReleaseSoundData();
        return OVU_ERRCODE_NOSOUND;
    }
    // SDL_RWFromMem takes its size as an int, so a larger file is refused before the cast could
    // change it.
    if (size > static_cast<unsigned long>(INT_MAX) || !IsWellFormedWav(m_bits, size))
        return OVU_ERRCODE_NOMEMORY;
    *chunk = Mix_LoadWAV_RW(SDL_RWFromMem(m_bits, static_cast<int>(size)), 1);
    return *chunk ? OVU_ERRCODE_SUCCESS : OVU_ERRCODE_NOMEMORY;
}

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
        // With the tag at 36 in 1000 bytes, the samples start at 44; a stated length of 5000 is
        // then cut to the 956 bytes that follow.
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
