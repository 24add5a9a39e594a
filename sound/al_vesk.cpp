/*
 * Wraps the OpenAL calls the sound code needs: it turns WAV data into buffers, tells whether a
 * source plays, and opens and closes the context. The channel gains live in a table here and reach
 * no OpenAL call. The buffer and source functions need the context that Al_Open_Context makes
 * current.
 */
#include "sound/al_vesk.h"

#include <xmmintrin.h>

#include "util/riff_wav.h"

namespace {

float Vesk_Channel_Gains[AL_VESK_CHANNELS] = {1.0f, 1.0f, 1.0f, 1.0f};
// The MXCSR of a program that has not changed it: all exceptions masked,
// round to nearest.
const unsigned int VESK_DEFAULT_MXCSR = 0x1F80;

ALenum Vesk_Format(const Riff_Wav_Info &wav)
{
    // Anything but one channel counts as stereo, and anything but 8 bits as 16.
    if (wav.Channels == 1)
        return wav.Bits == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    return wav.Bits == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

}  // namespace

ALboolean alutBufferAndConvertData(ALuint buffer, const void *data, size_t size)
{
    Riff_Wav_Info wav;
    if (!Riff_Wav_Read(static_cast<const uint8_t *>(data), size, &wav))
        return AL_FALSE;
    // OpenAL wants whole frames.
    const uint32_t frame = uint32_t(wav.Channels) * (wav.Bits / 8);
    // Cuts an incomplete last frame: 16-bit stereo has 4-byte frames, so 1003 bytes become 1000.
    const uint32_t bytes = wav.Data_Length - wav.Data_Length % frame;
    // Clears an error left by an earlier call, which would otherwise be taken for a failure of
    // alBufferData.
    alGetError();
    alBufferData(buffer, Vesk_Format(wav), wav.Data, ALsizei(bytes), ALsizei(wav.Rate));
    return alGetError() == AL_NO_ERROR ? AL_TRUE : AL_FALSE;
}

ALint alSourceIsPlaying_VESK(ALuint source)
{
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING ? 1 : 0;
}

void alcSetAudioChannel_VESK(int channel, float gain)
{
    if (channel >= 0 && channel < AL_VESK_CHANNELS)
        Vesk_Channel_Gains[channel] = gain;
}

float alcGetAudioChannel_VESK(int channel)
{
    return channel >= 0 && channel < AL_VESK_CHANNELS ? Vesk_Channel_Gains[channel] : 0.0f;
}

void alAttenuationScale(float) {}

ALCcontext *Al_Open_Context()
{
    const unsigned int callerMode = _mm_getcsr();
    _mm_setcsr(VESK_DEFAULT_MXCSR);
    ALCcontext *context = nullptr;
    if (ALCdevice *device = alcOpenDevice(nullptr)) {
        const ALCint attributes[] = {ALC_FREQUENCY, AL_VESK_FREQUENCY, 0};
        context = alcCreateContext(device, attributes);
        if (context)
            alcMakeContextCurrent(context);
        else
            alcCloseDevice(device);
    }
    _mm_setcsr(callerMode);
    return context;
}

void Al_Close_Context(ALCcontext *context)
{
    if (!context)
        return;
    // The device is read while the context still exists, and the context is made non-current
    // before it is destroyed.
    ALCdevice *device = alcGetContextsDevice(context);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    if (device)
        alcCloseDevice(device);
}
