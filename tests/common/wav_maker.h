// WAV files for the sound tests, made here byte by byte: a RIFF header, a
// "fmt " chunk and a "data" chunk of silence, with knobs to break each part.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct WavSpec {
    uint16_t format = 1;       // PCM
    uint16_t channels = 2;
    uint32_t rate = 22050;
    uint16_t bits = 16;
    uint32_t frames = 22050;   // one second
    int32_t blockAlignDelta = 0;
    uint32_t fmtLength = 16;
    bool withData = true;
    int64_t dataLengthDelta = 0;  // claimed length minus the bytes present
};

inline void PutLe(std::vector<uint8_t> &out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline void PutTag(std::vector<uint8_t> &out, const char *tag)
{
    out.insert(out.end(), tag, tag + 4);
}

inline std::vector<uint8_t> MakeWav(const WavSpec &spec = WavSpec())
{
    std::vector<uint8_t> body;
    PutTag(body, "WAVE");
    PutTag(body, "fmt ");
    PutLe(body, spec.fmtLength, 4);
    uint16_t blockAlign = static_cast<uint16_t>(spec.channels * (spec.bits / 8) + spec.blockAlignDelta);
    std::vector<uint8_t> fmt;
    PutLe(fmt, spec.format, 2);
    PutLe(fmt, spec.channels, 2);
    PutLe(fmt, spec.rate, 4);
    PutLe(fmt, spec.rate * blockAlign, 4);
    PutLe(fmt, blockAlign, 2);
    PutLe(fmt, spec.bits, 2);
    fmt.resize(spec.fmtLength, 0);
    body.insert(body.end(), fmt.begin(), fmt.end());
    if (spec.withData) {
        uint32_t bytes = spec.frames * spec.channels * (spec.bits / 8);
        PutTag(body, "data");
        PutLe(body, static_cast<uint32_t>(bytes + spec.dataLengthDelta), 4);
        body.resize(body.size() + bytes, 0);
    }
    std::vector<uint8_t> file;
    PutTag(file, "RIFF");
    PutLe(file, static_cast<uint32_t>(body.size()), 4);
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

inline std::string AsText(const std::vector<uint8_t> &bytes)
{
    return std::string(bytes.begin(), bytes.end());
}
