// Sound file readers. ovu_SoundFormat is the reader interface a memory map
// hands out for a sound file's extension; ovu_WavSoundFormat reads WAV files
// by giving the whole file to SDL_mixer, after checking that its RIFF
// structure stays inside the file. A format keeps the bytes of the last file
// it read until ReleaseSoundData. Main thread only.
#pragma once

#include <SDL/SDL_mixer.h>

#include "common/core/ovu_fileformat.h"

class ovu_SoundFormat : public ovu_FileFormat {
public:
    ovu_SoundFormat();
    ~ovu_SoundFormat() override;

    // Decodes the named file into *chunk: 0 on success, else an error code.
    virtual OVU_ERRCODE LoadSoundData(char *name, Mix_Chunk **chunk);
    // Gives the kept file bytes back to the memory map.
    virtual void ReleaseSoundData();

protected:
    unsigned char *m_bits;
};

class ovu_WavSoundFormat : public ovu_SoundFormat {
public:
    // A file this short cannot hold a WAV header.
    static const unsigned long kShortestFile = 16;

    // 0; 60 for a missing file or one of 16 bytes or less ("%s is
    // corrupted"); 3 when the file is no well-formed PCM WAV file or the
    // mixer decodes no chunk from it.
    OVU_ERRCODE LoadSoundData(char *name, Mix_Chunk **chunk) override;

    // Moves *bytes to the sample data after the first "data" tag and sets
    // *size to its length (limited to the bytes that follow); when there is
    // no tag, *bytes ends past the searched bytes and *size is 0.
    static void TrimWavHeader(unsigned char **bytes, unsigned long *size);

    // Whether the bytes are a RIFF WAVE file whose chunks lie inside it, with
    // a PCM format chunk (1 or 2 channels, 8 or 16 bits) and a data chunk.
    static bool IsWellFormedWav(const unsigned char *bytes, unsigned long size);
};
