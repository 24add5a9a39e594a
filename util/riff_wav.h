// The one reader of RIFF WAVE files in memory, shared by the front end's
// sound formats and the simulation's sample loader: it walks the chunks,
// checks every one against the size of the block, and answers where the
// PCM format and the sample data lie. The block belongs to the caller and
// must outlive the answer (Data points into it). Plain function, any thread.
#pragma once

#include <cstddef>
#include <cstdint>

struct Riff_Wav_Info {
    uint16_t Channels = 0;       // 1 or 2
    uint16_t Bits = 0;           // 8 or 16
    uint32_t Rate = 0;           // frames a second, above 0
    const uint8_t *Data = nullptr;  // the first "data" chunk's bytes
    uint32_t Data_Length = 0;    // its length, inside the block
};

// True when the bytes are a RIFF WAVE file whose chunks all lie inside
// them, with a PCM format chunk (1 or 2 channels, 8 or 16 bits, a block
// alignment that matches) and a data chunk; info (may be null) then
// describes them. False, info untouched, otherwise.
bool Riff_Wav_Read(const uint8_t *bytes, size_t length, Riff_Wav_Info *info);
