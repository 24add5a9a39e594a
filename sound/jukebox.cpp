/*
 * Takes the game's sounds from request to release. ReserveSound copies a cached template for the
 * caller; PlaySound copies that sound again, puts the copy on a list by its channel and queues it.
 * Simulate gives queued copies their sources, moves those that play to Playing and retires those
 * that have ended, deleting their sources in one batch. The lists own a reference to each copy,
 * while the queue only borrows it. Stopping a playing copy halts its source but leaves the copy
 * listed for the next Simulate to retire.
 */
#include "sound/jukebox.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>

#include "host/crt_helpers.h"
#include "host/mt7_log.h"
#include "math3d/math3d.h"
#include "sound/c3dnoise.h"
#include "sound/cdaudio.h"
#include "util/fileio.h"
#include "util/lexical.h"
#include "util/syscache.h"
#include "util/vesk_config.h"

EarJukeBox *JukeBox = nullptr;
Cache_Class<C3DNoise, 128> *Noise_Cache = nullptr;

namespace {

// Sounds played since the last step, waiting for their sources.
std::deque<C3DNoise *> Jukebox_Start_Queue;
// Set by TurnOff: Stop does nothing from then on.
bool Jukebox_Turned_Off = false;
const int JUKEBOX_KEY_SIZE = 8;
// An audio-track sound's name holds its track at these characters
// ("sounds/cdtrkNN").
const size_t JUKEBOX_TRACK_DIGITS_AT = 12;
const int JUKEBOX_CONSOLE_SCALE = 100;
char JUKEBOX_WAV[] = "wav";

float Jukebox_Gain(int volume)
{
    // Full volume gives a gain of 1 and half of it 0.5; the result is not clamped.
    return float(volume) / JUKEBOX_FULL_VOLUME;
}

bool Jukebox_Is_Effect(int channel)
{
    return channel == 3 || channel == 4 || (channel >= 6 && channel <= 9);
}

// The base name of a sound's item name: its sample's item name.
void Jukebox_Sample_Of(const char *name, char *out)
{
    // Path and extension go: "sounds/boom" gives "boom", and a null name gives an empty one. out
    // needs room for _MAX_FNAME characters.
    _splitpath(name ? name : "", nullptr, nullptr, out, nullptr);
}

void Jukebox_Unlock(C3DNoise *sound)
{
    // Only a sound that names its sample and is not preloaded gives the WAV item back; for others
    // this does nothing.
    if (sound->SampleName[0] && !sound->Preloaded)
        UnlockItemEx(sound->SampleName, JUKEBOX_WAV);
}

}  // namespace

EarJukeBox::EarJukeBox(const char *, const char *, Cache_Class<C3DNoise, 128> *cache, int, int,
                       int positionalLimit, int masterVolume, int secondVolume, int cdVolume, int soundLevel,
                       bool enabled)
    : startupHold(1), Cache(cache), MasterVolume(masterVolume), CDVolume(cdVolume), SecondVolume(secondVolume),
      SoundLevel(soundLevel), PositionalLimit(positionalLimit)
{
    // A new mission's juke box stops sounds again.
    Jukebox_Turned_Off = false;
    CDOff = vesk_getconfig_bool("nocdrom") != 0;
    // Set before the context opens, because SetMasterVolume below sends the gain only while it is
    // set. A failed open clears it again, and the game goes on without sound.
    gSoundEnabled = enabled;
    if (!gSoundEnabled)
        return;
    Context = Al_Open_Context();
    if (!Context) {
        mt7_log(MT7_LOG_ERROR, "sound: no OpenAL context, the game runs silent");
        gSoundEnabled = false;
        return;
    }
    CDInit();
    alAttenuationScale(1.0f);
    LoadSoundLstFile();
    SetMasterVolume(MasterVolume);
}

EarJukeBox::~EarJukeBox()
{
    for (std::vector<C3DNoise *> *list : {&Effects, &Voices, &Positional, &Tracks, &Playing})
        Release_List(*list, false);
    // Their entries have just been released.
    Jukebox_Start_Queue.clear();
    if (!gSoundEnabled)
        return;
    UnMute();
    // The buffers belong to the device that goes with the context: the
    // templates a later juke box finds in the cache must load them again.
    if (Cache) {
        for (C3DNoise *t = Cache->Begin(); t; t = Cache->Next()) {
            ALObject &s = t->GetALObject();
            s.buffer = s.source = AL_NONE_ID;
            s.bufferChanged = 1;
            t->SetMixStatus(false);
            t->Preloaded = false;
        }
    }
    // The order counts: the buffers are deleted while their context still exists, then the context
    // goes, and clearing gSoundEnabled makes later sound calls return at once.
    kbl_clear();
    Al_Close_Context(Context);
    Context = nullptr;
    gSoundEnabled = false;
    CDExit();
}

bool EarJukeBox::Load_Sample(C3DNoise *sound)
{
    char sample[_MAX_FNAME];
    Jukebox_Sample_Of(sound->Name, sample);
    ALObject &s = sound->GetALObject();
    // A hit adds a use to the shared buffer. On a miss the WAV is read and kbl_add lists the new
    // buffer with no uses, so the sound that loads it is not counted.
    int32_t id = kbl_get(blt, sample);
    if (id < 0) {
        int size = 0;
        void *data = UseItemEx(sample, JUKEBOX_WAV, &size);
        if (!data)
            return false;
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        // The size is tested first, since a negative one would turn into a huge size_t. On failure
        // the buffer and the WAV item are both given back and the sound's state is left as it was.
        if (size <= 0 || !alutBufferAndConvertData(buffer, data, size_t(size))) {
            alDeleteBuffers(1, &buffer);
            UnlockItemEx(sample, JUKEBOX_WAV);
            mt7_log(MT7_LOG_ERROR, "sound: %s.wav is no playable WAV file", sample);
            return false;
        }
        blt = kbl_add(blt, sample, int32_t(buffer));
        id = int32_t(buffer);
        std::snprintf(sound->SampleName, sizeof sound->SampleName, "%s", sample);
    }
    s.buffer = id;
    s.bufferChanged = 1;
    sound->Preloaded = true;
    return true;
}

// The returned copy belongs to the caller. Null comes back when sound is off, so callers must
// expect it; PlaySound and Stop accept null.
C3DNoise *EarJukeBox::ReserveSound(const char *name, bool own)
{
    if (!gSoundEnabled || !name || !Cache)
        return nullptr;
    char key[JUKEBOX_KEY_SIZE + 1] = {};
    // Names are lowered and cut to 8 characters, so "Explosion1" and "EXPLOSION2" both reach the
    // template "explosio". The ninth element stays zero and ends the key.
    for (int i = 0; i < JUKEBOX_KEY_SIZE && name[i]; ++i)
        key[i] = char(lexical_detail::lower(name[i]));
    const char *path = Cache->GetCachePath() ? Cache->GetCachePath() : "";
    // A path of 117 characters passes (117 + 8 = 125); one of 118 is refused.
    if (std::strlen(path) + JUKEBOX_KEY_SIZE >= 126) {
        mt7_log(MT7_LOG_ERROR, "sound: audio path too long: %s", path);
        return nullptr;
    }
    C3DNoise *tmpl = Cache->Use_Item(Make_File_Name(path, key));
    ALObject &t = tmpl->GetALObject();
    // Loading into the template lets each copy made from it inherit the buffer id. Audio tracks
    // play from the CD and have no sample to load.
    if (Preload && !t.audioTrack && !tmpl->Preloaded)
        Load_Sample(tmpl);
    C3DNoise *copy = new C3DNoise(tmpl, tmpl->GetRefObj());
    ALObject &c = copy->GetALObject();
    if (own) {
        // These channels move to the own channel, which PlaySound places at the listener. With the
        // copy as its own owner, the owner steps in startUnplayedSources and Retire pass it over.
        if (c.channel == 3 || c.channel == 4 || c.channel == 6 || c.channel == 9) {
            c.channel = JUKEBOX_OWN_CHANNEL;
            copy->Owner = copy;
        } else if (c.channel == JUKEBOX_VOICE_CHANNEL) {
            c.priority += 0.5f;
        }
    }
    // "sounds/cdtrk07" has its digits at 12 and 13, which gives 0 * 10 + 7 = 7. The length test
    // keeps both reads inside the name; a name without two digits there leaves the track as the
    // template had it.
    if (c.audioTrack && c.buffer < 0 && copy->Name && std::strlen(copy->Name) >= JUKEBOX_TRACK_DIGITS_AT + 2) {
        const char *digits = copy->Name + JUKEBOX_TRACK_DIGITS_AT;
        if (digits[0] >= '0' && digits[0] <= '9' && digits[1] >= '0' && digits[1] <= '9')
            c.track = (digits[0] - '0') * 10 + (digits[1] - '0');
    }
    // The copy holds its own reference to the template, so this one can go.
    tmpl->Release();
    return copy;
}

// The result is true on every path, also when sound is off or the copy is dropped, so it does not
// tell whether anything will be heard.
bool EarJukeBox::PlaySound(C3DNoise *sound)
{
    if (!gSoundEnabled || !sound)
        return true;
    C3DNoise *copy = new C3DNoise(sound, sound->GetRefObj());
    // The given sound learns its copy's source, so that it can tell whether
    // it plays and be stopped.
    copy->Owner = sound;
    ALObject &c = copy->GetALObject();
    if (!copy->Preloaded) {
        if (c.buffer < 0 && !c.audioTrack)
            Load_Sample(copy);
        // Except for voices, the given sound takes over the buffer id and counts as preloaded, so
        // playing it again skips the lookup. This also holds after a failed load, which is not
        // tried again for this sound.
        if (c.channel != JUKEBOX_VOICE_CHANNEL) {
            copy->Preloaded = sound->Preloaded = true;
            sound->GetALObject().buffer = c.buffer;
        }
    }
    // Voices come from 5 units ahead and own sounds from the listener, whatever placement the
    // given sound had.
    if (c.channel == JUKEBOX_VOICE_CHANNEL) {
        c.mode = AL_MODE_PRESET;
        c.direction = AL_DIRECTION_AHEAD;
        c.positionChanged = 1;
    } else if (c.channel == JUKEBOX_OWN_CHANNEL) {
        c.mode = AL_MODE_PRESET;
        c.direction = AL_DIRECTION_AT_LISTENER;
        c.positionChanged = 1;
    }
    // Positional holds only sounds played since the last step, as Simulate empties it, so its
    // limit bounds the starts per step and not the number sounding. Voices are taken even at
    // master volume 0.
    std::vector<C3DNoise *> *list = nullptr;
    if (c.channel == JUKEBOX_VOICE_CHANNEL)
        list = &Voices;
    else if (c.channel == JUKEBOX_POSITIONAL_CHANNEL && MasterVolume != 0 &&
             int(Positional.size()) < PositionalLimit)
        list = &Positional;
    else if (Jukebox_Is_Effect(c.channel) && MasterVolume != 0)
        list = &Effects;
    else if (c.channel == JUKEBOX_TRACK_CHANNEL && CDVolume != 0)
        list = &Tracks;
    if (!list) {
        // No list owns the copy, so it is released here, which also gives back its reference to
        // the given sound.
        copy->Release();
        return true;
    }
    list->push_back(copy);
    addSidToPlayList(copy);
    return true;
}

void EarJukeBox::Leave_Object(Hierarchy_Object_Class *object)
{
    if (!object)
        return;
    // The start queue needs no pass of its own, since its sounds are on these lists too. Sounds
    // that game code has reserved are not reached.
    for (std::vector<C3DNoise *> *list : {&Effects, &Positional, &Voices, &Tracks, &Playing})
        for (C3DNoise *s : *list)
            if (s->GetRefObj() == object)
                s->Leave_Object();
}

void EarJukeBox::addSidToPlayList(C3DNoise *sound)
{
    Jukebox_Start_Queue.push_back(sound);
}

void EarJukeBox::startUnplayedSources()
{
    const size_t n = Jukebox_Start_Queue.size();
    if (n == 0)
        return;
    std::vector<ALuint> ids(n, 0);
    std::vector<bool> made(n, true);
    // Drops an older error, so that the test below sees only the result of alGenSources.
    alGetError();
    // This makes all the sources or none. With 10 sounds queued and 6 sources free it fails, and
    // the loop below gives the first 6 a source and leaves the other 4 at -1.
    alGenSources(ALsizei(n), ids.data());
    if (alGetError() != AL_NO_ERROR) {
        // Out of sources: as many as there are, the rest start none.
        for (size_t i = 0; i < n; ++i) {
            alGenSources(1, &ids[i]);
            made[i] = alGetError() == AL_NO_ERROR;
        }
    }
    std::vector<ALuint> started;
    started.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        C3DNoise *s = Jukebox_Start_Queue[i];
        ALObject &a = s->GetALObject();
        a.source = made[i] ? int32_t(ids[i]) : AL_NONE_ID;
        // A new source has OpenAL's own defaults, so every group is marked and the whole state is
        // sent before it starts.
        a.gainChanged = a.positionChanged = a.flagsChanged = a.bufferChanged = a.pitchChanged = 1;
        if (a.source >= 0) {
            s->Send_Changes();
            started.push_back(ids[i]);
        }
        // Set even without a source: Keep_If_Playing then finds nothing playing and retires the
        // copy in the same step.
        s->SetMixStatus(true);
        if (!s->Preloaded && s->Template) {
            s->Template->SetMixStatus(true);
            s->Template->GetALObject().source = a.source;
        }
        if (s->Owner && s->Owner != s)
            s->Owner->GetALObject().source = a.source;
    }
    Jukebox_Start_Queue.clear();
    // One call starts all the sources together, after their state has been sent.
    if (!started.empty())
        alSourcePlayv(ALsizei(started.size()), started.data());
}

// Takes a copy out of use. Its source is only added to batch, and the caller must delete the
// batch. The release comes last, as it may destroy the copy.
void EarJukeBox::Retire(C3DNoise *sound, std::vector<int32_t> &batch, bool unlock)
{
    const int32_t source = sound->GetALObject().source;
    if (source >= 0)
        batch.push_back(source);
    // If the sound was played again, its owner may already hold a newer copy's id, which must
    // stay. Owner has no reference of its own, but for a played copy it is the same sound as
    // Template, which has one, so it is still alive here.
    if (sound->Owner && sound->Owner != sound && sound->Owner->GetALObject().source == source)
        sound->Owner->GetALObject().source = AL_NONE_ID;
    if (sound->Template)
        sound->Template->SetMixStatus(false);
    if (unlock)
        Jukebox_Unlock(sound);
    sound->Release();
}

// Sorts a waiting list: copies that play move to Playing together with their reference, and the
// rest are retired. Voices come with simulate false, since their preset place does not depend on
// the listener.
void EarJukeBox::Keep_If_Playing(std::vector<C3DNoise *> &list, std::vector<int32_t> &batch, bool simulate,
                                 Matrix_3D_Class &listener)
{
    for (C3DNoise *s : list) {
        if (simulate)
            s->Simulate(listener);
        if (s->HasBeenMixed() && isSourcePlaying(s->GetALObject().source)) {
            s->Send_Changes();
            if (s->Template)
                s->Template->SetMixStatus(true);
            Playing.push_back(s);
        } else {
            Retire(s, batch, true);
        }
    }
    list.clear();
}

void EarJukeBox::Simulate(Matrix_3D_Class &listener)
{
    if (!gSoundEnabled)
        return;
    std::vector<int32_t> batch;
    // Must come first: a queued copy has no source yet, so the steps below would take it for ended
    // and retire it unheard.
    startUnplayedSources();
    std::vector<C3DNoise *> was;
    // The swap empties Playing, so that surviving sounds can be pushed back while the old list is
    // walked.
    was.swap(Playing);
    for (C3DNoise *s : was) {
        s->Simulate(listener);
        if (s->HasBeenMixed() && isSourcePlaying(s->GetALObject().source))
            Playing.push_back(s);
        else
            Retire(s, batch, true);
    }
    Keep_If_Playing(Effects, batch, true, listener);
    std::reverse(Voices.begin(), Voices.end());
    Keep_If_Playing(Voices, batch, false, listener);
    // A track goes to the CD drive and is released at once, without joining Playing. The source
    // startUnplayedSources made for it is deleted with the batch.
    for (auto it = Tracks.rbegin(); it != Tracks.rend(); ++it) {
        C3DNoise *s = *it;
        if (s->GetALObject().audioTrack) {
            SetCDVolume(CDVolume);
            CDPlay(s->GetALObject().track);
            if (s->Template)
                s->Template->SetMixStatus(true);
        }
        if (s->GetALObject().source >= 0)
            batch.push_back(s->GetALObject().source);
        s->Release();
    }
    Tracks.clear();
    Keep_If_Playing(Positional, batch, true, listener);
    if (!batch.empty()) {
        std::vector<ALuint> ids(batch.begin(), batch.end());
        alDeleteSources(ALsizei(ids.size()), ids.data());
    }
}

void EarJukeBox::Stop_Copies(std::vector<C3DNoise *> &list, C3DNoise *sound)
{
    for (C3DNoise *s : list) {
        // Template identifies the copies played from this sound. A started copy stays on its list,
        // and the next Simulate retires it because its mix status is cleared.
        if (s->Template != sound)
            continue;
        s->SetMixStatus(false);
        if (isSourcePlaying(s->GetALObject().source))
            alSourceStop(ALuint(s->GetALObject().source));
    }
}

void EarJukeBox::Stop(C3DNoise *sound)
{
    if (!gSoundEnabled || Jukebox_Turned_Off || !sound)
        return;
    sound->SetMixStatus(false);
    // The sound knows the source of its latest copy only; if it was played several times, the list
    // searches below find the older ones.
    if (isSourcePlaying(sound->GetALObject().source))
        alSourceStop(ALuint(sound->GetALObject().source));
    const int channel = sound->GetALObject().channel;
    if (channel == JUKEBOX_VOICE_CHANNEL)
        Stop_Copies(Voices, sound);
    else if (channel == JUKEBOX_POSITIONAL_CHANNEL)
        Stop_Copies(Positional, sound);
    // A copy that has started is on the playing list whatever its channel.
    if (channel != JUKEBOX_TRACK_CHANNEL) {
        Stop_Copies(Playing, sound);
        return;
    }
    Stop_Copies(Tracks, sound);
    for (size_t i = 0; i < Tracks.size(); ++i)
        CDStop(0);
}

void EarJukeBox::ClearChannels()
{
    if (!gSoundEnabled)
        return;
    // The sources are collected and stopped in one call. CD tracks are left out.
    std::vector<ALuint> ids;
    for (std::vector<C3DNoise *> *list : {&Voices, &Playing, &Positional, &Effects}) {
        for (C3DNoise *s : *list) {
            if (isSourcePlaying(s->GetALObject().source))
                ids.push_back(ALuint(s->GetALObject().source));
            s->SetMixStatus(false);
        }
    }
    if (!ids.empty())
        alSourceStopv(ALsizei(ids.size()), ids.data());
}

void EarJukeBox::ClearChannel(int channel)
{
    if (!gSoundEnabled)
        return;
    std::vector<C3DNoise *> *list = nullptr;
    if (channel == JUKEBOX_VOICE_CHANNEL)
        list = &Voices;
    else if (channel == JUKEBOX_POSITIONAL_CHANNEL)
        list = &Positional;
    else if (Jukebox_Is_Effect(channel))
        list = &Playing;
    if (!list)
        return;
    std::vector<ALuint> ids;
    for (C3DNoise *s : *list) {
        if (isSourcePlaying(s->GetALObject().source))
            ids.push_back(ALuint(s->GetALObject().source));
        s->SetMixStatus(false);
    }
    if (!ids.empty())
        alSourceStopv(ALsizei(ids.size()), ids.data());
}

// MasterVolume stays as it is, so UnMute can work out the old gain from it.
void EarJukeBox::Mute()
{
    if (gSoundEnabled)
        alListenerf(AL_GAIN, 0.0f);
}

void EarJukeBox::UnMute()
{
    if (gSoundEnabled)
        alListenerf(AL_GAIN, Jukebox_Gain(MasterVolume));
}

void EarJukeBox::Mute_List(std::vector<C3DNoise *> &list, int channel, bool mute)
{
    for (C3DNoise *s : list) {
        ALObject &a = s->GetALObject();
        // Channel 0 stands for all channels.
        if (channel && a.channel != channel)
            continue;
        // The muted flag keeps a second mute from saving the 0 as the old gain: 0.8 is saved and
        // replaced by 0, a repeated mute changes nothing, and unmuting brings 0.8 back.
        if (mute && !a.muted) {
            a.muted = 1;
            a.savedMaxGain = a.maxGain;
            a.MaxVolume(0.0f);
        } else if (!mute && a.muted) {
            a.MaxVolume(a.savedMaxGain);
            a.muted = 0;
        }
    }
}

void EarJukeBox::Mute3D()
{
    if (!gSoundEnabled)
        return;
    // The new gains are only marked here; the sources get them when the next Simulate reaches
    // Send_Changes.
    Mute_List(Playing, JUKEBOX_EFFECT_CHANNEL, true);
    Mute_List(Positional, 0, true);
}

void EarJukeBox::UnMute3D()
{
    if (!gSoundEnabled)
        return;
    Mute_List(Playing, JUKEBOX_EFFECT_CHANNEL, false);
    Mute_List(Positional, 0, false);
}

void EarJukeBox::MuteUser()
{
    if (gSoundEnabled)
        Mute_List(Playing, JUKEBOX_OWN_CHANNEL, true);
}

void EarJukeBox::UnMuteUser()
{
    if (gSoundEnabled)
        Mute_List(Playing, JUKEBOX_OWN_CHANNEL, false);
}

void EarJukeBox::Release_List(std::vector<C3DNoise *> &list, bool unlock)
{
    for (C3DNoise *s : list) {
        if (unlock)
            Jukebox_Unlock(s);
        s->Release();
    }
    list.clear();
}

void EarJukeBox::TurnOff()
{
    if (!gSoundEnabled)
        return;
    ClearChannels();
    for (std::vector<C3DNoise *> *list : {&Effects, &Voices, &Positional})
        for (C3DNoise *s : *list)
            Jukebox_Unlock(s);
    // Only Playing is emptied, and its sources are deleted at once. Copies still waiting stay on
    // their lists.
    std::vector<int32_t> batch;
    for (C3DNoise *s : Playing)
        Retire(s, batch, true);
    Playing.clear();
    if (!batch.empty()) {
        std::vector<ALuint> ids(batch.begin(), batch.end());
        alDeleteSources(ALsizei(ids.size()), ids.data());
    }
    Jukebox_Turned_Off = true;
}

void EarJukeBox::SetMasterVolume(int volume)
{
    // Kept even with sound off. At 0 it also makes PlaySound drop effects and positional sounds.
    MasterVolume = volume;
    if (gSoundEnabled)
        alListenerf(AL_GAIN, Jukebox_Gain(volume));
}

void EarJukeBox::SetVolume(int channel, int volume)
{
    if (channel == JUKEBOX_TRACK_CHANNEL) {
        alcSetAudioChannel_VESK(AL_VESK_CD_CHANNEL, Jukebox_Gain(volume));
        return;
    }
    std::printf("SettingVolume to channel %d volume %d stub function\n", channel, volume);
    std::fflush(stdout);
}

void EarJukeBox::SetCDVolume(int volume)
{
    if (!gSoundEnabled)
        return;
    alcSetAudioChannel_VESK(AL_VESK_CD_CHANNEL, Jukebox_Gain(volume));
    // Kept for Simulate, which sends it again before each track, and for PlaySound, which drops
    // tracks at 0.
    CDVolume = volume;
}

namespace {

// The number after a console word, times 100; false without text or sound.
bool Jukebox_Console_Volume(char *text, int *volume)
{
    // A leading number is enough: "5" and "5 x" both give 500. Text without one returns false and
    // leaves the volume alone.
    int n = 0;
    if (!JukeBox || !gSoundEnabled || !text || !*text || std::sscanf(text, "%d", &n) != 1)
        return false;
    *volume = n * JUKEBOX_CONSOLE_SCALE;
    return true;
}

}  // namespace

void Voice_Channel(int, char *text)
{
    int v = 0;
    if (Jukebox_Console_Volume(text, &v))
        JukeBox->SetVolume(JUKEBOX_VOICE_CHANNEL, v);
}

void Sfx_Channel(int, char *text)
{
    int v = 0;
    if (!Jukebox_Console_Volume(text, &v))
        return;
    for (int channel : {3, 2, 4, 6, 7, 8, 9})
        JukeBox->SetVolume(channel, v);
}

void AudioTrack_Channel(int, char *text)
{
    int v = 0;
    if (Jukebox_Console_Volume(text, &v))
        JukeBox->SetVolume(JUKEBOX_TRACK_CHANNEL, v);
}

void All_Channel(int, char *text)
{
    // This sets the listener's gain, which scales all OpenAL sources at once, instead of going
    // channel by channel.
    int v = 0;
    if (Jukebox_Console_Volume(text, &v))
        JukeBox->SetMasterVolume(v);
}

// The result is false in every case: no library is loaded, and preferPds only picks the name
// written to the log.
bool EP_RegisterEarServiceTable(bool preferPds)
{
    mt7_log(MT7_LOG_INFO, "sound: no outside 3D-sound library (%s) on this platform; OpenAL serves",
            preferPds ? "earpds.dll" : "earias.dll");
    return false;
}

void EP_ClearEarServiceTable() {}
