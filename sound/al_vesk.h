// Our OpenAL calls beyond what OpenAL Soft gives: filling a buffer from a
// WAV file in memory, asking whether a source plays, and the audio-channel
// gains of the CD music (stored only: the drive mixes its own sound), plus
// opening the device and context under the default floating-point mode.
// Main thread only.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <cstddef>
#include <cstdint>

// The channel whose gain the CD music takes.
constexpr int AL_VESK_CD_CHANNEL = 2;
constexpr int AL_VESK_CHANNELS = 4;
// The mixing rate the game asks for.
constexpr int AL_VESK_FREQUENCY = 22050;

// Fills buffer with the PCM samples of the WAV file in data (size bytes).
// AL_FALSE, buffer untouched, when the file is malformed (every chunk is
// checked against size) or OpenAL refuses the data.
ALboolean alutBufferAndConvertData(ALuint buffer, const void *data, size_t size);
// 1 while the source plays, else 0.
ALint alSourceIsPlaying_VESK(ALuint source);
// The gain of an audio channel (0..1), stored; channels outside 0..3 are
// passed over.
void alcSetAudioChannel_VESK(int channel, float gain);
float alcGetAudioChannel_VESK(int channel);
// The older distance scale call: OpenAL Soft has none, and a scale of 1
// changes nothing.
void alAttenuationScale(float scale);

// Opens the default device and makes a context at AL_VESK_FREQUENCY
// current. The mixer thread inherits the caller's MXCSR, which the game's
// rounding helpers change: the device opens under the default mode, and
// the caller's mode comes back afterwards. Null when either fails.
ALCcontext *Al_Open_Context();
// Unsets, destroys the context and closes its device.
void Al_Close_Context(ALCcontext *context);
