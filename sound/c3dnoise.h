// C3DNoise: one sound as the simulation handles it: a template of the sound
// list held by the sound cache, a copy reserved by game code, or a playing
// copy the juke box started on an OpenAL source. It carries the OpenAL
// state of its source (ALObject), its channel and placement, and optionally
// a scene object whose position it follows. Sample buffers are shared by
// all sounds of one sample through the buffer list (blt). Main thread only.
#pragma once

#include <cstdint>

#include "util/cacheclass.h"
#include "util/metaclass.h"
#include "math3d/vector3d.h"

class Hierarchy_Object_Class;
class Matrix_3D_Class;

// Whether sound runs at all in this process (set by the juke box; clear
// while no OpenAL context exists): while clear, sound calls return at once.
extern bool gSoundEnabled;

// Placement modes: follow a position, or a preset by the direction value.
constexpr int32_t AL_MODE_FOLLOW = -1;
constexpr int32_t AL_MODE_PRESET = 1;
// Preset directions of mode 1: at the listener, and 5 units ahead.
constexpr int32_t AL_DIRECTION_AT_LISTENER = 0;
constexpr int32_t AL_DIRECTION_AHEAD = 4;
constexpr int32_t AL_NONE_ID = -1;

// The OpenAL state of one sound, copied as a whole between sound objects.
// Only our code shares it, so its fields keep their natural alignment.
// Ids are 32-bit, -1 for none.
struct ALObject {
    float savedMaxGain;      // the maximum gain while muted
    int32_t track;           // CD track of an audio-track sound
    uint8_t gainChanged;
    uint8_t positionChanged;
    uint8_t flagsChanged;    // loop and ambience
    uint8_t bufferChanged;
    uint8_t muted;
    uint8_t loop;
    uint8_t ambience;
    float position[3];       // relative to the listener
    int32_t source;
    int32_t buffer;
    float priority;          // kept; nothing decides by it
    uint8_t unused[4];
    int32_t channel;         // 1 to 9
    uint8_t audioTrack;
    int32_t mode;
    int32_t direction;
    float minGain;
    float maxGain;
    float pitch;             // the playback rate factor, 1 as recorded
    uint8_t pitchChanged;

    // The defaults of a new sound (gain 0..1, priority 0.5, channel 1,
    // follow mode, no source or buffer, every change marked).
    void Reset();
    void MaxVolume(float gain);
    // Writes the preset position of the mode and direction.
    void MatrixCrapToFv();
};

class C3DNoise : public CMetaClass {
public:
    // A sound with default state; a given object is attached with a
    // reference taken and owned.
    C3DNoise(const char *name, Hierarchy_Object_Class *object);
    // A copy of a template (see the copy rules in c3dnoise.cpp).
    C3DNoise(C3DNoise *from, Hierarchy_Object_Class *object);
    // A sound with the given state copied in.
    C3DNoise(const char *name, const ALObject &state, Hierarchy_Object_Class *object);
    ~C3DNoise() override;

    // Clears everything but the state and the name.
    void Initialize();
    // Lets go of the present object (releasing it when owned) and follows
    // the new one (null: none); no reference is taken, so with owns set the
    // sound takes over one of the caller's.
    void AttachObject(Hierarchy_Object_Class *object, bool owns);
    // Stays where the followed object is now, as a world position, and
    // follows it no longer (releasing it when owned).
    void Leave_Object();
    // A world position (with an attached object: an offset from it).
    void SetPosition(const Vector_3D_Class &p);
    void Set_Position(const Vector_3D_Class &p) { SetPosition(p); }
    const Vector_3D_Class &GetPosition() const { return Position; }
    const Vector_3D_Class &Get_Position() const { return Position; }

    ALObject &GetALObject() { return State; }
    ALObject &GetEarObject() { return State; }
    Hierarchy_Object_Class *GetRefObj() const { return Object; }
    bool GetReleaseMode() const { return Owns; }
    void IsPlaying(bool flag) { PlayingFlag = flag; }
    // Sound on, started by the juke box and its source playing.
    bool IsItPlaying() const;
    void SetMixStatus(bool mixed);
    bool HasBeenMixed() const;
    void SetModulate(bool on) { Modulate = on; }
    bool GetModulate() const { return Modulate; }

    void Set_Channel(int channel) { State.channel = channel; }
    int Get_Channel() const { return State.channel; }
    void Set_Looping(bool on);
    bool Is_Looping() const { return State.loop != 0; }
    float Get_Volume_Factor() const { return 1.0f; }
    float Get_Pitch_Factor() const { return State.pitch; }
    // The playback rate factor (1 as recorded), sent at once to the source
    // this sound plays on (a reserved sound learns its playing copy's), and
    // kept for the copies it plays later.
    void Set_Pitch_Factor(float factor);

    // Per-frame placement and sending of the changed state to the source.
    void Simulate(Matrix_3D_Class &listener);
    // Sends the marked state groups to the source and clears the marks;
    // nothing without a source.
    void Send_Changes();

    C3DNoise *Owner = nullptr;
    C3DNoise *Template = nullptr;   // held with a reference
    char SampleName[256] = {};
    bool Preloaded = false;

private:
    void Defaults();

    ALObject State;
    Hierarchy_Object_Class *Object = nullptr;
    bool Owns = false;
    Vector_3D_Class Position;
    bool PlayingFlag = false;
    bool Mixed = false;
    bool Modulate = false;
};

// True only for a live OpenAL source that plays; false for -1.
bool isSourcePlaying(int32_t source);

// The shared sample buffers: key (8 characters, zero-padded), buffer id and
// use count.
struct _kludgey_bid_list {
    char key[8];
    int32_t id;
    int32_t uses;
    _kludgey_bid_list *next;
};
extern _kludgey_bid_list *blt;
// The id of the key's buffer (one more use), or -1.
int32_t kbl_get(_kludgey_bid_list *list, const char *key);
// A node with no uses in front; the new head.
_kludgey_bid_list *kbl_add(_kludgey_bid_list *list, const char *key, int32_t id);
void kbl_incref(_kludgey_bid_list *list, int32_t id);
// One release; below no uses the node goes and its buffer is deleted.
_kludgey_bid_list *kbl_remove(_kludgey_bid_list *list, int32_t id);
// Frees every node and buffer (at the end of the process, and in tests).
void kbl_clear();

// The sound cache builds default templates on a miss.
template <>
struct Cache_Item_Factory<C3DNoise> {
    static C3DNoise *Make(char *name) { return new C3DNoise(name, nullptr); }
};
