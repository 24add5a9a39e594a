// EarJukeBox: the simulation's sound manager: it reads the sound list, hands
// out playable sound objects by name, plays them on channels (4 holds the
// player's own sounds) and moves the listener once per frame. The one
// instance is JukeBox, made and released by the world. Main thread only.
// Bodies filled by the sound subsystem; until then no sound is known and none plays.
#pragma once

#include "util/cacheclass.h"

class C3DNoise;
class Matrix_3D_Class;

// The channel of the player's own sounds, and of dropped weapons' sounds.
constexpr int JUKEBOX_OWN_CHANNEL = 4;
constexpr int JUKEBOX_DROPPED_CHANNEL = 6;
// The highest sound detail level.
constexpr int JUKEBOX_TOP_LEVEL = 3;

class EarJukeBox {
public:
    // ("JukeBox", "sounds.lst", the sound cache, 16, 24, 80, the master,
    // second and CD volumes, the configured sound detail level, sound on).
    EarJukeBox(const char *name, const char *soundList, Cache_Class<C3DNoise, 128> *cache, int, int, int,
               int masterVolume, int secondVolume, int cdVolume, int soundLevel, bool enabled);
    virtual ~EarJukeBox();

    void Simulate(Matrix_3D_Class &listener);
    // A new playable copy of the named sound (the caller owns one
    // reference); null when the name is unknown.
    C3DNoise *ReserveSound(const char *name, bool own);
    void PlaySound(C3DNoise *sound);
    void Stop(C3DNoise *sound);
    void ClearChannel(int channel);
    // Stops every channel.
    void ClearChannels();
    int GetSoundLevel() const { return SoundLevel; }
    void Mute();
    void UnMute();
    void Mute3D();
    void UnMute3D();
    void MuteUser();
    void UnMuteUser();
    void TurnOff();

    // Set by the constructor, cleared when the scene has loaded.
    unsigned char startupHold;

private:
    int SoundLevel;
};

extern EarJukeBox *JukeBox;
