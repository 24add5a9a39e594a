/*
 * Loads sounds by name and shares out the SDL mixer's channels among them. The base manager
 * supplies do-nothing defaults, and the SDL manager adds two caches, one for loaded and one for
 * attached sounds. The mixer flag, the channel map and its length are class-wide and belong to the
 * newest constructed manager, recorded in s_owner. Sounds must give up their channels before the
 * mixer closes, and each path that closes it with sounds attached keeps that order.
 */
#include "common/core/ovu_audiomanager.h"

#include <cmath>
#include <cstring>
#include <new>

#include "host/mt7_log.h"
#include "util/vesk_config.h"

int32_t ovu_SdlAudioManager::s_mixerOpen = 0;
// The length of s_channelMap, that is the number of mixer channels, not how many sounds are
// playing.
int32_t ovu_SdlAudioManager::s_activeSounds = 0;
ovu_SdlSound **ovu_SdlAudioManager::s_channelMap = nullptr;
ovu_SdlAudioManager *ovu_SdlAudioManager::s_owner = nullptr;

namespace {

const int kMaxMixerVolume = 128;
const double kVolumeBase = 1.0125;     // per 20 hundredths of a decibel
const double kVolumeStepDb = 20.0;
const double kAuxVolumeMax = 65535.0;
const unsigned kAuxRightShift = 16;

}  // namespace

// ---- ovu_AudioManager: the abstract manager ------------------------------------

ovu_AudioManager::ovu_AudioManager()
    : m_usingAudio(1), m_auxSaved(0), m_savedAuxVolume(0), m_auxVolume(0), m_spare(0)
{
}

ovu_AudioManager::~ovu_AudioManager()
{
    if (m_auxSaved == 1)
        SetMasterAuxVolume(m_savedAuxVolume);
}

// The defaults from here on load nothing yet mostly report success, so callers can run without a
// working sound device and without special cases.
ovu_Sound *ovu_AudioManager::Load(char *)
{
    return nullptr;
}

OVU_ERRCODE ovu_AudioManager::Unload(ovu_Sound *)
{
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_AudioManager::Unload(char *)
{
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_AudioManager::AddSearchPath(char *)
{
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_AudioManager::RemoveSearchPath(char *)
{
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_AudioManager::PlaySound(char *)
{
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_AudioManager::SetVolumeForAll(long)
{
    return OVU_ERRCODE_SUCCESS;
}

long ovu_AudioManager::GetMasterVolume1()
{
    return 0;
}

long ovu_AudioManager::GetMasterVolume2()
{
    return 0;
}

unsigned long ovu_AudioManager::GetMasterAuxVolume(int *saved)
{
    if (saved)
        *saved = m_auxSaved;
    return m_auxVolume;
}

unsigned long ovu_AudioManager::GetMasterAuxLVolume(int *saved)
{
    return GetMasterAuxVolume(saved) & 0xFFFF;
}

unsigned long ovu_AudioManager::GetMasterAuxRVolume(int *saved)
{
    return GetMasterAuxVolume(saved) >> kAuxRightShift;
}

unsigned long ovu_AudioManager::CompositeAuxVolume(unsigned short left, unsigned short right)
{
    // The left side takes the low 16 bits and the right side the high ones: left 0x1111 and right
    // 0x2222 give 0x22221111.
    return static_cast<unsigned long>(right) << kAuxRightShift | left;
}

unsigned short ovu_AudioManager::NormalizeToAuxVolume(long max, long value)
{
    // Rules out a division by zero. Otherwise the value is scaled to 65535 and cut: 50 of 100
    // gives 32767.5, stored as 32767.
    if (max <= 0)
        return 0;
    double scaled = static_cast<double>(value) / static_cast<double>(max) * kAuxVolumeMax;
    // Kept inside what a 64-bit integer holds before the cut to 16 bits.
    if (!(std::fabs(scaled) < 9.0e18))
        return 0;
    return static_cast<unsigned short>(static_cast<int64_t>(scaled));
}

OVU_ERRCODE ovu_AudioManager::SetMasterAuxVolume(unsigned long)
{
    return OVU_ERRCODE_SUCCESS;
}

// ---- ovu_SdlAudioManager ------------------------------------------------------------

ovu_SdlAudioManager::ovu_SdlAudioManager(long channels)
    : m_loadedSounds(nullptr), m_attachedSounds(nullptr), m_unused(nullptr), m_masterVolume1(0),
      m_masterVolume2(0), m_result(OVU_ERRCODE_SUCCESS)
{
    // The newest manager takes the class-wide channel map over; the sounds
    // of an earlier one lose their channels while the mixer can still stop
    // them.
    ReleaseChannelMap();
    // SDL_mixer counts repeated opens, so without this close the one Mix_CloseAudio in the
    // destructor might not shut the device.
    if (s_mixerOpen) {
        Mix_CloseAudio();
        mt7_log(1, "SDL mixer already open");
    }
    // Ownership moves before anything can fail, so even a silent manager becomes the owner and the
    // earlier one's destructor leaves the shared state alone.
    s_owner = this;
    s_mixerOpen = 1;
    // Sound switched off by configuration leaves m_result at success; only a failed open below
    // reports OVU_ERRCODE_NOSOUND.
    if (vesk_getconfig_bool("nosound")) {
        GoSilent();
        s_mixerOpen = 0;
        return;
    }
    if (Mix_OpenAudio(kRate, AUDIO_S16LSB, kOutputChannels, kBufferSamples) != 0) {
        GoSilent();
        s_mixerOpen = 0;
        m_result = OVU_ERRCODE_NOSOUND;
        return;
    }
    // The mixer's answer, not the requested number, sizes the map. The map gets at least one
    // entry, and the trailing parentheses set all entries to null, meaning free.
    s_activeSounds = Mix_AllocateChannels(channels == 0 ? kDefaultChannels : static_cast<int>(channels));
    s_channelMap = new (std::nothrow) ovu_SdlSound *[s_activeSounds > 0 ? s_activeSounds : 1]();
    // Either cache or the map may be missing here; deleting a null pointer does nothing, so one
    // clean-up serves each case.
    if (!s_channelMap || !MakeCaches()) {
        DestroyCaches();
        delete[] s_channelMap;
        s_channelMap = nullptr;
        s_activeSounds = 0;
        Mix_CloseAudio();
        s_mixerOpen = 0;
        m_usingAudio = 0;
        m_result = OVU_ERRCODE_NOMEMORY;
    }
}

// A copy opens nothing and so closes nothing: the mixer and the channel map
// stay with the manager that opened them (s_owner).
ovu_SdlAudioManager::ovu_SdlAudioManager(const ovu_SdlAudioManager &)
    : ovu_AudioManager(), m_loadedSounds(nullptr), m_attachedSounds(nullptr), m_unused(nullptr),
      m_masterVolume1(0), m_masterVolume2(0), m_result(OVU_ERRCODE_SUCCESS)
{
}

ovu_SdlAudioManager::~ovu_SdlAudioManager()
{
    // The caches are this manager's own and go in any case, before the mixer closes. The map and
    // the mixer go only with the owner, so destroying an older manager or a copy does not cut off
    // the current one.
    DestroyCaches();
    if (s_owner != this)
        return;
    s_owner = nullptr;
    ReleaseChannelMap();
    if (s_mixerOpen) {
        Mix_CloseAudio();
        s_mixerOpen = 0;
    }
}

void ovu_SdlAudioManager::GoSilent()
{
    // Only drops the pointer; the constructor has already freed the old map through
    // ReleaseChannelMap. With m_usingAudio at 0 the load, attach and unload calls return early.
    s_channelMap = nullptr;
    s_activeSounds = 0;
    m_usingAudio = 0;
}

bool ovu_SdlAudioManager::MakeCaches()
{
    m_loadedSounds = new (std::nothrow) ovu_Resource<ovu_SdlSound>();
    m_attachedSounds = new (std::nothrow) ovu_Resource<ovu_SdlSound>();
    return m_loadedSounds && m_attachedSounds;
}

void ovu_SdlAudioManager::DestroyCaches()
{
    delete m_loadedSounds;
    delete m_attachedSounds;
    // Nulling the pointers allows a second call: after a failed construction the destructor comes
    // through here again.
    m_loadedSounds = nullptr;
    m_attachedSounds = nullptr;
}

// Every sound gives its channel up; done while the mixer is open, because
// the mixer's channel calls are not safe on a closed mixer.
void ovu_SdlAudioManager::DetachAllSounds()
{
    // The map itself stays allocated, because SetSdlSoundRate goes on using it after reopening the
    // mixer; ReleaseChannelMap is the one that frees it.
    for (int c = 0; s_channelMap && c < s_activeSounds; ++c) {
        if (ovu_SdlSound *sound = s_channelMap[c])
            sound->DetachSound();
        s_channelMap[c] = nullptr;
    }
}

void ovu_SdlAudioManager::ReleaseChannelMap()
{
    if (!s_channelMap)
        return;
    DetachAllSounds();
    delete[] s_channelMap;
    s_channelMap = nullptr;
    s_activeSounds = 0;
}

ovu_SdlSound *ovu_SdlAudioManager::ChannelSound(int channel)
{
    // Turns a stale or negative channel number into null, so AssignChannel and FreeChannel can
    // pass one in unchecked.
    if (!s_channelMap || channel < 0 || channel >= s_activeSounds)
        return nullptr;
    return s_channelMap[channel];
}

void ovu_SdlAudioManager::ForgetSound(ovu_SdlSound *sound)
{
    // Clears the entries without calling the sound, unlike FreeChannel, which detaches it first.
    for (int c = 0; s_channelMap && c < s_activeSounds; ++c)
        if (s_channelMap[c] == sound)
            s_channelMap[c] = nullptr;
}

ovu_Sound *ovu_SdlAudioManager::Load(char *name)
{
    if (!m_usingAudio || !m_loadedSounds)
        return nullptr;
    ovu_SdlSound *sound = m_loadedSounds->Load(name);
    // The flag is reset on every load, so a sound already in the cache loses an earlier setting
    // too.
    if (sound)
        sound->SetPlayFlag(0);
    return sound;
}

ovu_SdlSound *ovu_SdlAudioManager::AttachSound(char *name, long flags)
{
    if (!m_usingAudio || !m_attachedSounds)
        return nullptr;
    // A separate cache means that the same name, loaded and attached, is held in two places with
    // its own play flag and its own release through DetachSound.
    ovu_SdlSound *sound = m_attachedSounds->Load(name);
    if (sound)
        sound->SetPlayFlag(static_cast<int>(flags));
    return sound;
}

OVU_ERRCODE ovu_SdlAudioManager::Unload(ovu_Sound *sound)
{
    if (!m_usingAudio || !m_loadedSounds)
        return OVU_ERRCODE_SUCCESS;
    // The pointer must come from Load, since only the loaded-sound cache is asked.
    return m_loadedSounds->Unload(static_cast<ovu_SdlSound *>(sound));
}

OVU_ERRCODE ovu_SdlAudioManager::Unload(char *name)
{
    if (!m_usingAudio || !m_loadedSounds)
        return OVU_ERRCODE_SUCCESS;
    return m_loadedSounds->Unload(name);
}

// An attached sound is released from the cache it came from: releasing it
// from the loaded-sound cache would take a user away from whoever loaded a
// sound of the same name there.
OVU_ERRCODE ovu_SdlAudioManager::DetachSound(char *name)
{
    if (!m_usingAudio || !m_attachedSounds)
        return OVU_ERRCODE_SUCCESS;
    return m_attachedSounds->Unload(name);
}

OVU_ERRCODE ovu_SdlAudioManager::AddSearchPath(char *path)
{
    if (!m_usingAudio)
        return OVU_ERRCODE_SUCCESS;
    // The search paths belong to the resource class, not to one cache, so a path added here serves
    // both caches.
    return ovu_Resource<ovu_SdlSound>::AddSearchPath(path);
}

OVU_ERRCODE ovu_SdlAudioManager::RemoveSearchPath(char *path)
{
    if (!m_usingAudio)
        return OVU_ERRCODE_SUCCESS;
    return ovu_Resource<ovu_SdlSound>::RemoveSearchPath(path);
}

OVU_ERRCODE ovu_SdlAudioManager::PlaySound(char *name)
{
    // Load takes a use of the sound and Unload below gives it back. A sound that is already
    // playing is not started again, and a name that fails to load still returns success.
    ovu_SdlSound *sound = static_cast<ovu_SdlSound *>(Load(name));
    if (!sound)
        return OVU_ERRCODE_SUCCESS;
    unsigned long status = 0;
    sound->GetStatus(&status);
    if (!(status & ovu_SdlSound::OVU_SOUND_PLAYING))
        sound->Play();
    Unload(sound);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_SdlAudioManager::SetVolumeForAll(long level)
{
    if (!m_usingAudio || !m_loadedSounds)
        return OVU_ERRCODE_SUCCESS;
    // Reaches the loaded sounds only; attached sounds keep their volume.
    for (auto *l = m_loadedSounds->Elements().GetHead(); l; l = l->next)
        l->element->object->SetVolume(static_cast<int>(level));
    m_masterVolume1 = static_cast<int32_t>(level);
    return OVU_ERRCODE_SUCCESS;
}

// Reopens the mixer with another format and returns Mix_OpenAudio's result, 0 for success. Sounds
// lose their channels and are not restarted here. After a failure s_mixerOpen stays 0, so
// AssignChannel answers -1 until an open succeeds.
int ovu_SdlAudioManager::SetSdlSoundRate(unsigned int rate, unsigned short bits, unsigned short channels)
{
    if (s_mixerOpen) {
        DetachAllSounds();
        Mix_CloseAudio();
        s_mixerOpen = 0;
    }
    Uint16 format = bits == 8 ? AUDIO_S8 : bits == 16 ? AUDIO_S16LSB : 0;
    int result = Mix_OpenAudio(static_cast<int>(rate), format, channels, kBufferSamples);
    if (result == 0) {
        s_mixerOpen = 1;
        // A reopened mixer starts with its default channels; the channel map
        // must not outnumber them.
        if (s_activeSounds > 0)
            Mix_AllocateChannels(s_activeSounds);
    }
    return result;
}

// Finds a channel for the sound, in this order: the one it holds, the first free one, one whose
// sound is not playing, a paused one, the oldest playing one. Returns -1 without a mixer or map,
// and 0 for a null sound.
int ovu_SdlAudioManager::AssignChannel(ovu_SdlSound *sound)
{
    if (!s_channelMap || !s_mixerOpen)
        return -1;
    if (!sound)
        return 0;
    // A sound that holds a channel keeps it.
    int owned = sound->Channel();
    // The sound's own number counts only if the map agrees, as the entry may have been cleared or
    // given away.
    if (ChannelSound(owned) == sound)
        return owned;

    int silent = -1, paused = -1, chosen = -1;
    for (int c = 0; c < s_activeSounds && chosen < 0; ++c) {
        ovu_SdlSound *there = s_channelMap[c];
        if (!there || there == sound) {
            chosen = c;
            break;
        }
        unsigned long status = 0;
        there->GetStatus(&status);
        // Later channels overwrite earlier finds, so the highest match wins: with channels 1 and 3
        // silent and none free, 3 is taken.
        if (!(status & ovu_SdlSound::OVU_SOUND_PLAYING))
            silent = c;
        if (status & ovu_SdlSound::OVU_SOUND_PAUSED)
            paused = c;
    }
    if (chosen < 0) {
        // Mix_GroupOldest(-1) looks at all channels and returns -1 if none is playing. The
        // fallback to 0 is a valid index even for a channel count of 0, because the map has at
        // least one entry.
        chosen = silent >= 0 ? silent : paused >= 0 ? paused : Mix_GroupOldest(-1);
        if (chosen < 0 || chosen >= s_activeSounds)
            chosen = 0;
        // The old holder must let go before its entry is overwritten, or two sounds would believe
        // they own the channel.
        if (ovu_SdlSound *there = s_channelMap[chosen])
            there->DetachSound();
    }
    s_channelMap[chosen] = sound;
    sound->AttachSound(chosen);
    return chosen;
}

void ovu_SdlAudioManager::FreeChannel(int channel)
{
    ovu_SdlSound *sound = ChannelSound(channel);
    if (!sound)
        return;
    // Detaches before clearing the entry, so the sound and the map agree afterwards; a free or
    // out-of-range channel is ignored.
    sound->DetachSound();
    s_channelMap[channel] = nullptr;
}

int ovu_SdlAudioManager::ConvertVolumeFromDb(int volume)
{
    // Volume 0 gives the full 128, and -1000 gives 128 * 1.0125^-50, about 68.8, so 68. Positive
    // values are held at 128, and anything below about -7812 falls under 1 and becomes silence.
    double mixer = kMaxMixerVolume * std::pow(kVolumeBase, volume / kVolumeStepDb);
    if (mixer > kMaxMixerVolume)
        mixer = kMaxMixerVolume;
    if (mixer < 1.0)
        return 0;
    return static_cast<int>(std::floor(mixer));
}
