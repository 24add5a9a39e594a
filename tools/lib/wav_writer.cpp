/*
 * Builds a WAV file in memory as a byte string and writes such strings to disk. The samples are
 * made first, because the header in front of them states their size; numbers go in low byte first,
 * whatever the machine's own order.
 */
#include "tools/lib/wav_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

void Wav_Put16(std::string &out, uint16_t v)
{
    out += char(v & 0xFF);
    out += char(v >> 8);
}

void Wav_Put32(std::string &out, uint32_t v)
{
    Wav_Put16(out, uint16_t(v & 0xFFFF));
    Wav_Put16(out, uint16_t(v >> 16));
}

const uint16_t WAV_FORMAT_PCM = 1;
const uint16_t WAV_BYTES_PER_FRAME = 2;   // 16-bit mono

}  // namespace

std::string Wav_Write_Mono16(double seconds, int rate, const std::function<double(double t)> &wave)
{
    // A part frame at the end is dropped.
    int frames = int(seconds * rate);
    std::string data;
    data.reserve(size_t(frames) * WAV_BYTES_PER_FRAME);
    for (int i = 0; i < frames; ++i) {
        double v = std::clamp(wave(double(i) / rate), -1.0, 1.0);
        // Full scale is 32767 both ways, so -1 gives -32767.
        Wav_Put16(data, uint16_t(int16_t(std::lround(v * 32767))));
    }
    std::string out = "RIFF";
    // Everything after this field: "WAVE", the format chunk with its 8-byte head, the data chunk's
    // head and the samples.
    Wav_Put32(out, uint32_t(4 + 8 + 16 + 8 + data.size()));
    out += "WAVEfmt ";
    Wav_Put32(out, 16);
    Wav_Put16(out, WAV_FORMAT_PCM);
    Wav_Put16(out, 1);   // mono
    Wav_Put32(out, uint32_t(rate));
    Wav_Put32(out, uint32_t(rate) * WAV_BYTES_PER_FRAME);
    Wav_Put16(out, WAV_BYTES_PER_FRAME);
    Wav_Put16(out, 16);
    out += "data";
    Wav_Put32(out, uint32_t(data.size()));
    return out + data;
}

bool Wav_Write_File(const std::string &path, const std::string &bytes)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    // The file is closed even after a short write, and a failed close counts as failure, since
    // buffered bytes may be written only then.
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}
