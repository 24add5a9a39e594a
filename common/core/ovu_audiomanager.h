// The front end's audio manager: ovu_AudioManager is the abstract manager
// (every sound operation does nothing); ovu_SdlAudioManager opens SDL_mixer,
// owns a cache of sounds loaded to be played on demand and one of sounds
// attached for looping or long play, and shares the mixing channels among
// the sounds that play. With "nosound" set, or when the mixer cannot be
// opened, the manager has no audio and every operation does nothing.
// The shell's UI makes one and registers it with the UI root. Main thread
// only; the channel map is class-wide and unguarded.
#pragma once

#include <cstdint>

#include "common/core/ovu_base.h"
#include "common/core/ovu_resource.h"
#include "common/core/ovu_sound.h"

class ovu_AudioManager : public ovu_Base {
public:
    ovu_AudioManager();
    ~ovu_AudioManager() override;

    virtual ovu_Sound *Load(char *name);
    virtual OVU_ERRCODE Unload(ovu_Sound *sound);
    virtual OVU_ERRCODE Unload(char *name);
    virtual OVU_ERRCODE AddSearchPath(char *path);
    virtual OVU_ERRCODE RemoveSearchPath(char *path);
    virtual OVU_ERRCODE PlaySound(char *name);
    virtual OVU_ERRCODE SetVolumeForAll(long level);
    virtual long GetMasterVolume1();
    virtual long GetMasterVolume2();
    virtual unsigned long GetMasterAuxVolume(int *saved);
    virtual unsigned long GetMasterAuxLVolume(int *saved);
    virtual unsigned long GetMasterAuxRVolume(int *saved);
    virtual unsigned long CompositeAuxVolume(unsigned short left, unsigned short right);
    virtual unsigned short NormalizeToAuxVolume(long max, long value);
    virtual OVU_ERRCODE SetMasterAuxVolume(unsigned long volume);

    int UsingAudio() const { return m_usingAudio; }

protected:
    int32_t m_usingAudio;
    int32_t m_auxSaved;
    uint32_t m_savedAuxVolume;
    uint32_t m_auxVolume;   // left in the low 16 bits, right in the high 16
    uint32_t m_spare;
};

class ovu_SdlAudioManager : public ovu_AudioManager {
public:
    // The mixer's format: 22050 Hz, signed 16-bit little-endian, stereo,
    // 512-sample buffer; 16 channels when 0 are asked.
    static const int kRate = 22050;
    static const int kOutputChannels = 2;
    static const int kBufferSamples = 512;
    static const int kDefaultChannels = 16;

    // Opens the mixer unless "nosound" is set; the outcome shows only in
    // UsingAudio() (and LastResult(): 0, 60 mixer not opened, 3 no memory).
    explicit ovu_SdlAudioManager(long channels);
    ovu_SdlAudioManager(const ovu_SdlAudioManager &other);
    ~ovu_SdlAudioManager() override;

    ovu_Sound *Load(char *name) override;
    // The sound from the attached-sound cache with the given play flags.
    ovu_SdlSound *AttachSound(char *name, long flags);
    OVU_ERRCODE Unload(ovu_Sound *sound) override;
    OVU_ERRCODE Unload(char *name) override;
    // Releases a sound of the attached-sound cache.
    OVU_ERRCODE DetachSound(char *name);
    OVU_ERRCODE AddSearchPath(char *path) override;
    OVU_ERRCODE RemoveSearchPath(char *path) override;
    OVU_ERRCODE PlaySound(char *name) override;
    OVU_ERRCODE SetVolumeForAll(long level) override;
    long GetMasterVolume1() override { return m_masterVolume1; }
    long GetMasterVolume2() override { return m_masterVolume2; }
    void StartMusic() {}
    void StartMusic(long) {}

    // Reopens the mixer with another rate, sample size (8 or 16) and number
    // of output channels; the mixer's result.
    int SetSdlSoundRate(unsigned int rate, unsigned short bits, unsigned short channels);

    // The channel given to the sound: -1 without a channel map, 0 for none.
    int AssignChannel(ovu_SdlSound *sound);
    void FreeChannel(int channel);
    // Mixer volume 0..128 for hundredths of a decibel.
    static int ConvertVolumeFromDb(int volume);

    OVU_ERRCODE LastResult() const { return m_result; }
    static int ActiveSounds() { return s_activeSounds; }
    static ovu_SdlSound *ChannelSound(int channel);
    // Clears every channel-map entry that holds the sound.
    static void ForgetSound(ovu_SdlSound *sound);

private:
    void GoSilent();
    bool MakeCaches();
    void DestroyCaches();
    static void DetachAllSounds();
    static void ReleaseChannelMap();

    ovu_Resource<ovu_SdlSound> *m_loadedSounds;
    ovu_Resource<ovu_SdlSound> *m_attachedSounds;
    void *m_unused;
    int32_t m_masterVolume1;
    int32_t m_masterVolume2;
    OVU_ERRCODE m_result;

    static int32_t s_mixerOpen;
    static int32_t s_activeSounds;
    static ovu_SdlSound **s_channelMap;
    // The manager that opened the mixer and made the channel map.
    static ovu_SdlAudioManager *s_owner;
};
