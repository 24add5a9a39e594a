/*
 * Turns a file name into a decoded mixer chunk and plays it on one mixing channel. SetFilename
 * gets a reader from the memory map, Load has that reader fill the chunk, and the first Play asks
 * the audio manager for a channel. Unload runs the other way: the channel is given up before the
 * chunk is freed. The volume is kept in hundredths of a decibel and reaches the mixer only while
 * the sound owns a channel.
 */
#include "common/core/ovu_sound.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "common/core/ovu_audiomanager.h"
#include "common/core/ovu_memmap.h"
#include "common/core/ovu_soundformat.h"
#include "common/core/ovu_ui.h"
#include "common/core/ovu_uilinks.h"
#include "host/mt7_log.h"

namespace {

ovu_AudioManager *RegisteredManager()
{
    return g_ui ? g_ui->TheAudioManager() : nullptr;
}

// Null both when no manager is registered and when the registered one is not the SDL kind, so
// callers need a single test.
ovu_SdlAudioManager *RegisteredSdlManager()
{
    return dynamic_cast<ovu_SdlAudioManager *>(RegisteredManager());
}

// The mixer's channel calls index its channel table unchecked, and that table
// is gone while the mixer is closed: a channel is only touched when it
// exists.
bool MixerHasChannel(int channel)
{
    // Mix_QuerySpec gives 0 while the mixer is closed, which ends the test early;
    // Mix_AllocateChannels(-1) only reports the number of channels and changes nothing.
    return Mix_QuerySpec(nullptr, nullptr, nullptr) != 0 && channel >= 0 && channel < Mix_AllocateChannels(-1);
}

// Volume steps: level n from 1 to 5 is 500 n - 4000 hundredths of a dB.
const int32_t kVolumeStep = 500;
const int32_t kSoundVolumeBase = -4000;

}  // namespace

// ---- ovu_Sound ------------------------------------------------------------------

ovu_Sound::ovu_Sound(OVU_ERRCODE *err, char *name)
    : m_filename(), m_format(nullptr), m_data(nullptr), m_volume(0)
{
    // SetFilename starts by unloading, so the format and data pointers must already be null here.
    OVU_ERRCODE result = SetFilename(name);
    if (err)
        *err = result;
}

ovu_Sound::~ovu_Sound()
{
    // The derived part is gone by now, so this names the base version. It gives back the format,
    // which ovu_SdlSound::Unload leaves in place.
    ovu_Sound::Unload();
}

OVU_ERRCODE ovu_Sound::SetFilename(char *name)
{
    Unload();
    m_filename[0] = '\0';
    if (!name)
        return OVU_ERRCODE_BADARGUMENT;
    // A name longer than 260 characters is cut; the result is always terminated.
    std::snprintf(m_filename, sizeof m_filename, "%s", name);
    ovu_MemMap *memMap = ovu_TheMemMap();
    ovu_FileFormat *format = memMap ? memMap->GetFileFormat(m_filename) : nullptr;
    m_format = dynamic_cast<ovu_SoundFormat *>(format);
    if (!m_format) {
        // A reader for another kind of file (a picture) is no sound format.
        if (format)
            memMap->ReleaseFileFormat(format);
        return OVU_ERRCODE_NOMEMORY;
    }
    return OVU_ERRCODE_SUCCESS;
}

// Ignores its arguments and loads nothing, yet reports success.
OVU_ERRCODE ovu_Sound::Load(char *, float, float, float)
{
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Sound::Load()
{
    if (!m_format)
        return OVU_ERRCODE_BADARGUMENT;
    if (m_data)
        return OVU_ERRCODE_SUCCESS;
    Mix_Chunk *chunk = nullptr;
    OVU_ERRCODE result = m_format->LoadSoundData(m_filename, &chunk);
    // A failed WAV read leaves the chunk null, so a later Load tries again.
    m_data = chunk;
    return result;
}

OVU_ERRCODE ovu_Sound::Unload()
{
    // Data loaded by Load() above is a chunk of ours; free it with the format.
    if (m_data) {
        Mix_FreeChunk(static_cast<Mix_Chunk *>(m_data));
        m_data = nullptr;
    }
    if (m_format) {
        if (ovu_MemMap *memMap = ovu_TheMemMap())
            memMap->ReleaseFileFormat(m_format);
        else
            delete m_format;
        m_format = nullptr;
    }
    return OVU_ERRCODE_SUCCESS;
}

void ovu_Sound::Play()
{
}

void ovu_Sound::Stop()
{
}

// ---- ovu_SdlSound -----------------------------------------------------------------

ovu_SdlSound::ovu_SdlSound(OVU_ERRCODE *err, char *name)
    : ovu_Sound(err, name), m_playFlags(0), m_chunk(nullptr), m_channel(nullptr), m_loops(0)
{
    ovu_AudioManager *manager = RegisteredManager();
    // Without a manager the level is 0, which is silence. No channel is owned yet, so this only
    // stores the volume.
    SetVolume(manager ? static_cast<int>(manager->GetMasterVolume1()) : 0);
}

ovu_SdlSound::~ovu_SdlSound()
{
    Unload();
    // The channel map must never point at a sound that is gone.
    ovu_SdlAudioManager::ForgetSound(this);
}

OVU_ERRCODE ovu_SdlSound::Load()
{
    if (!m_format)
        return OVU_ERRCODE_BADARGUMENT;
    if (m_chunk)
        return OVU_ERRCODE_SUCCESS;
    return m_format->LoadSoundData(m_filename, &m_chunk);
}

OVU_ERRCODE ovu_SdlSound::Unload()
{
    if (m_chunk) {
        // With an SDL manager the channel is also freed in its map; without one the sound only
        // stops and drops its own number.
        if (ovu_SdlAudioManager *manager = RegisteredSdlManager())
            DetachSound(manager);
        else
            DetachSound();
        Mix_FreeChunk(m_chunk);
        m_chunk = nullptr;
        // Only the file bytes go back. The format object stays, so Load can decode the same file
        // again without a new SetFilename.
        if (m_format)
            m_format->ReleaseSoundData();
        return OVU_ERRCODE_SUCCESS;
    }
    if (m_channel) {
        mt7_log(1, "memory leak detected in ovu_SdlSound::Unload()");
        FreeChannelNumber();
        return OVU_ERRCODE_NOMEMORY;
    }
    return OVU_ERRCODE_SUCCESS;
}

void ovu_SdlSound::Play()
{
    if (!m_channel) {
        ovu_SdlAudioManager *manager = RegisteredSdlManager();
        if (manager)
            manager->AssignChannel(this);
        // Only AttachSound sets m_channel, so it is still null when no channel was assigned or its
        // number could not be stored.
        if (!m_channel)
            return;
    }
    if (!MixerHasChannel(*m_channel))
        return;
    if (Mix_Playing(*m_channel))
        Mix_HaltChannel(*m_channel);
    // The -1 at the end sets no time limit; m_loops of 0 plays once and -1 repeats until halted.
    Mix_PlayChannelTimed(*m_channel, m_chunk, m_loops, -1);
    // A mixer channel keeps the volume of its last user, so this sound's own volume is set on each
    // play.
    ApplyVolume();
}

void ovu_SdlSound::Stop()
{
    if (m_channel && MixerHasChannel(*m_channel) && Mix_Playing(*m_channel))
        Mix_HaltChannel(*m_channel);
}

OVU_ERRCODE ovu_SdlSound::GetStatus(unsigned long *status) const
{
    if (!status)
        return OVU_ERRCODE_BADARGUMENT;
    // A loaded sound playing on its channel gives 0x01 + 0x04 + 0x08 = 0x0D. Pausing it gives
    // 0x0F, since the mixer still counts a paused channel as playing.
    unsigned long word = 0;
    if (m_chunk)
        word |= OVU_SOUND_LOADED;
    if (m_channel) {
        word |= OVU_SOUND_HASCHANNEL;
        bool present = MixerHasChannel(*m_channel);
        bool playing = present && Mix_Playing(*m_channel) != 0;
        bool paused = present && Mix_Paused(*m_channel) != 0;
        if (playing)
            word |= OVU_SOUND_PLAYING;
        if (paused)
            word |= OVU_SOUND_PAUSED;
        if ((paused && !playing) || !m_chunk)
            word |= OVU_SOUND_ODD;
    }
    *status = word;
    return OVU_ERRCODE_SUCCESS;
}

void ovu_SdlSound::SetPlayFlag(int flags)
{
    m_playFlags = flags;
    // Read at the next Play; a sound already playing keeps the loop count it started with.
    m_loops = (flags & OVU_SOUND_LOOP) ? -1 : 0;
}

int32_t ovu_SdlSound::ConvertVolume(long level)
{
    if (level < 0)
        level = 0;
    if (level > kMaxLevel)
        level = kMaxLevel;
    // Level 0 is set apart because the formula would give -4000, not silence. Level 3 gives 1500 -
    // 4000 = -2500, and 9 is clamped to 5 and gives -1500.
    if (level == 0)
        return kSilent;
    return static_cast<int32_t>(kVolumeStep * level + kSoundVolumeBase);
}

void ovu_SdlSound::SetVolume(int level)
{
    m_volume = ConvertVolume(level);
    if (m_channel)
        ApplyVolume();
}

// Reads *m_channel unchecked, so a caller must make sure that a channel is owned.
void ovu_SdlSound::ApplyVolume()
{
    if (MixerHasChannel(*m_channel))
        Mix_Volume(*m_channel, ovu_SdlAudioManager::ConvertVolumeFromDb(m_volume));
}

void ovu_SdlSound::FreeChannelNumber()
{
    delete m_channel;
    m_channel = nullptr;
}

void ovu_SdlSound::AttachSound(int channel)
{
    FreeChannelNumber();
    // If the allocation fails, the sound simply owns no channel and Play returns without a sound.
    m_channel = new (std::nothrow) int32_t(channel);
}

void ovu_SdlSound::DetachSound()
{
    if (!m_channel)
        return;
    // Stop needs the channel number, so it must come before the number is freed.
    Stop();
    FreeChannelNumber();
}

void ovu_SdlSound::DetachSound(ovu_SdlAudioManager *manager)
{
    if (!m_channel)
        return;
    Stop();
    int channel = *m_channel;
    // The map may list another sound for this channel by now, and that sound's entry must stay.
    if (manager->ChannelSound(channel) == this)
        manager->FreeChannel(channel);
    // A channel the map did not give to this sound is still let go.
    FreeChannelNumber();
}
