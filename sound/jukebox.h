// EarJukeBox: the simulation's sound manager over OpenAL. It reads the
// sound list into templates of the sound cache, hands out playable copies
// by name, starts the sounds played since the last frame together in its
// per-frame step, keeps each playing copy until its source has finished,
// and plays CD music on channel 5. The listener stays at OpenAL's origin:
// every source position is relative to the camera. The one instance is
// JukeBox, made and released by the world. Main thread only.
#pragma once

#include <SDL/SDL.h>

#include <cstdint>
#include <vector>

#include "sound/al_vesk.h"
#include "util/cacheclass.h"

class C3DNoise;
class Hierarchy_Object_Class;
class Matrix_3D_Class;

// The channel of the player's own sounds, and of dropped weapons' sounds.
constexpr int JUKEBOX_OWN_CHANNEL = 4;
constexpr int JUKEBOX_DROPPED_CHANNEL = 6;
// The highest sound detail level.
constexpr int JUKEBOX_TOP_LEVEL = 3;
// Channels: voices, positional sounds, the CD track.
constexpr int JUKEBOX_VOICE_CHANNEL = 1;
constexpr int JUKEBOX_POSITIONAL_CHANNEL = 2;
constexpr int JUKEBOX_EFFECT_CHANNEL = 3;
constexpr int JUKEBOX_TRACK_CHANNEL = 5;
// Volumes run 0..10000.
constexpr int JUKEBOX_FULL_VOLUME = 10000;

// The sound templates, made with the other caches; its path is the
// configuration's Audio path.
extern Cache_Class<C3DNoise, 128> *Noise_Cache;

class EarJukeBox {
public:
    // ("JukeBox", "sounds.lst", the sound cache, 16, 24, the positional
    // limit, the master, second and CD volumes, the sound detail level,
    // sound on). The list name and the two counts have no effect.
    EarJukeBox(const char *name, const char *soundList, Cache_Class<C3DNoise, 128> *cache, int, int,
               int positionalLimit, int masterVolume, int secondVolume, int cdVolume, int soundLevel, bool enabled);
    virtual ~EarJukeBox();

    // The per-frame step with the camera transform.
    void Simulate(Matrix_3D_Class &listener);
    // A new playable copy of the named sound (the caller owns it); null
    // without sound or name. own puts effects on the player's channel.
    C3DNoise *ReserveSound(const char *name, bool own);
    bool PlaySound(C3DNoise *sound);
    void Stop(C3DNoise *sound);
    void ClearChannels();
    void ClearChannel(int channel);
    void Mute();
    void UnMute();
    void Mute3D();
    void UnMute3D();
    void MuteUser();
    void UnMuteUser();
    void TurnOff();

    void SetMasterVolume(int volume);
    void SetVolume(int channel, int volume);
    void SetCDVolume(int volume);
    void SetPreload(bool on) { Preload = on; }
    uint16_t GetNextPreset() { return Preset++; }
    int GetSoundLevel() const { return SoundLevel; }
    int GetCurrentTrack() const { return CurrentTrack; }
    void SetCDOff(bool off) { CDOff = off; }
    bool GetCDOff() const { return CDOff; }

    // Reads "sounds.lst" of the current directory into the sound cache;
    // false without sound or without the file.
    bool LoadSoundLstFile();
    // The same over a list in memory (bytes, length), for tests and fuzzing.
    bool LoadSoundList(const char *bytes, size_t length);

    // CD music.
    bool CDInit();
    bool CDPlay(int track);
    bool CDStop(int track);
    bool CDPause(int track);
    bool CDExit();

    void addSidToPlayList(C3DNoise *sound);
    void startUnplayedSources();

    // What is waiting or playing, for the console and tests.
    size_t PlayingCount() const { return Playing.size(); }
    size_t PositionalCount() const { return Positional.size(); }
    const std::vector<C3DNoise *> &PlayingList() const { return Playing; }
    // Every copy waiting or playing that follows `object` stays where the
    // object is now and follows it no longer (the object is going).
    void Leave_Object(Hierarchy_Object_Class *object);

    // Set by the constructor, cleared when the scene has loaded.
    unsigned char startupHold;

private:
    bool Load_Sample(C3DNoise *sound);
    void Retire(C3DNoise *sound, std::vector<int32_t> &batch, bool unlock);
    void Keep_If_Playing(std::vector<C3DNoise *> &list, std::vector<int32_t> &batch, bool simulate,
                         Matrix_3D_Class &listener);
    void Stop_Copies(std::vector<C3DNoise *> &list, C3DNoise *sound);
    void Mute_List(std::vector<C3DNoise *> &list, int channel, bool mute);
    void Release_List(std::vector<C3DNoise *> &list, bool unlock);

    ALCcontext *Context = nullptr;
    std::vector<C3DNoise *> Effects, Positional, Voices, Tracks, Playing;
    Cache_Class<C3DNoise, 128> *Cache;
    int MasterVolume, CDVolume, SecondVolume, SoundLevel, PositionalLimit;
    bool Preload = true;
    bool CDOff = false;
    int CurrentTrack = -1;
    SDL_CD *Drive = nullptr;
    uint16_t Preset = 100;
};

extern EarJukeBox *JukeBox;

// Console words under "set": the number that follows, times 100, becomes
// the volume of the voices, the effects, the CD track or all sound.
void Voice_Channel(int length, char *text);
void Sfx_Channel(int length, char *text);
void AudioTrack_Channel(int length, char *text);
void All_Channel(int length, char *text);
// "off" (any case) stops the CD music; anything else plays the last track.
void Stop_CD(int length, char *text);

// The binding of an outside 3D-sound library of another platform (its file
// "earpds.dll" with the flag set, else "earias.dll" or "earpds.dll"). No
// such library exists here and nothing calls into one, so registering
// binds nothing and answers false with a log line; clearing has nothing to
// let go of.
bool EP_RegisterEarServiceTable(bool preferPds);
void EP_ClearEarServiceTable();
