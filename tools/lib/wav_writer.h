// WAV writer of our data tools: 16-bit mono PCM samples (each -1 to 1,
// clamped) into a RIFF WAVE file's bytes, and a whole-file writer. The front
// end's art tool and the simulation's sound tool share it. Plain C++.
#pragma once

#include <functional>
#include <string>

// The samples of wave(t) for t = i / rate, i from 0 to seconds * rate.
std::string Wav_Write_Mono16(double seconds, int rate, const std::function<double(double t)> &wave);
// Writes bytes to path; false when it cannot.
bool Wav_Write_File(const std::string &path, const std::string &bytes);
