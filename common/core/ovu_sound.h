// Sounds of the front end, named by their file. ovu_Sound holds the file
// name and the format object that reads it; ovu_SdlSound holds the decoded
// SDL_mixer chunk, the mixing channel it owns (handed out by the audio
// manager), its volume and whether it loops. Sounds are shared through the
// audio manager's caches. Main thread only.
#pragma once

#include <SDL/SDL_mixer.h>
#include <cstdint>

#include "common/core/ovu_base.h"

class ovu_FileFormat;
class ovu_SoundFormat;
class ovu_SdlAudioManager;

class ovu_Sound : public ovu_Base {
public:
    static const int kMaxFilename = 260;
    // Volumes are hundredths of a decibel; this one is silence.
    static const int32_t kSilent = -10000;

    // Sets the file name through SetFilename; its result goes to *err.
    ovu_Sound(OVU_ERRCODE *err, char *name);
    ~ovu_Sound() override;
    ovu_Sound(const ovu_Sound &) = delete;
    ovu_Sound &operator=(const ovu_Sound &) = delete;

    virtual OVU_ERRCODE Load(char *name, float a, float b, float c);
    // 4 without a format; 0 when loaded already; else the format's result.
    virtual OVU_ERRCODE Load();
    // Gives the format object back to the memory map; 0.
    virtual OVU_ERRCODE Unload();
    virtual void Play();
    virtual void Stop();
    // Unloads, then takes the name and the memory map's format for it:
    // 4 for a null name, 3 when the extension has no sound format.
    virtual OVU_ERRCODE SetFilename(char *name);

    const char *GetFilename() const { return m_filename; }
    char *GetFilename() { return m_filename; }
    ovu_SoundFormat *GetFormat() const { return m_format; }
    int32_t GetVolumeDb() const { return m_volume; }

protected:
    char m_filename[kMaxFilename + 1];
    ovu_SoundFormat *m_format;
    void *m_data;
    int32_t m_volume;
};

class ovu_SdlSound : public ovu_Sound {
public:
    // Bits of the play flags.
    enum : int32_t { OVU_SOUND_LOOP = 0x1 };
    // Bits of the status word.
    enum : unsigned long {
        OVU_SOUND_PLAYING = 0x01,
        OVU_SOUND_PAUSED = 0x02,
        OVU_SOUND_HASCHANNEL = 0x04,
        OVU_SOUND_LOADED = 0x08,
        OVU_SOUND_ODD = 0x10,  // paused without playing, or a channel without a chunk
    };
    static const int kMaxLevel = 5;

    // Takes the volume level of the UI root's audio manager (master volume 1).
    ovu_SdlSound(OVU_ERRCODE *err, char *name);
    ~ovu_SdlSound() override;

    OVU_ERRCODE Load() override;
    // Stops and frees the chunk: 0; 3 when a channel is owned without a chunk.
    OVU_ERRCODE Unload() override;
    // Plays from the start on the owned channel, asking the audio manager for
    // one when it owns none.
    void Play() override;
    void Stop() override;

    OVU_ERRCODE GetStatus(unsigned long *status) const;
    void SetPlayFlag(int flags);
    int GetPlayFlag() const { return m_playFlags; }
    int GetLoops() const { return m_loops; }
    // Level 0 (silent) to 5, clamped; applied at once to an owned channel.
    void SetVolume(int level);
    static int32_t ConvertVolume(long level);

    void AttachSound(int channel);
    void DetachSound();
    void DetachSound(ovu_SdlAudioManager *manager);
    // The owned channel, or -1.
    int Channel() const { return m_channel ? *m_channel : -1; }
    Mix_Chunk *Chunk() const { return m_chunk; }

private:
    void ApplyVolume();
    void FreeChannelNumber();

    int32_t m_playFlags;
    Mix_Chunk *m_chunk;
    int32_t *m_channel;
    int32_t m_loops;
};
