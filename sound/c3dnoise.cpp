/*
 * Keeps a sound's OpenAL state and sends it to its source in marked groups. Setters such as
 * MaxVolume and Set_Looping mark what they change; Simulate works out the position relative to the
 * listener, and Send_Changes sends the marked groups and clears the marks. A copy holds a
 * reference to the sound it came from, and a followed object is released only when the sound owns
 * it. The kbl functions let sounds of one sample share an OpenAL buffer through the list headed by
 * blt.
 */
#include "sound/c3dnoise.h"

#include <cstdlib>
#include <cstring>

#include "models/hierobj.h"
#include "sound/al_vesk.h"

bool gSoundEnabled = false;
_kludgey_bid_list *blt = nullptr;

namespace {

const float NOISE_DEFAULT_PRIORITY = 0.5f;
const float NOISE_PRESET_DISTANCE = 5.0f;

void Noise_Set_Position(ALObject &s, float x, float y, float z)
{
    s.position[0] = x;
    s.position[1] = y;
    s.position[2] = z;
}

}  // namespace

void ALObject::Reset()
{
    // The struct holds only plain numbers, so it can be zeroed whole; fields not set below stay 0,
    // such as loop, muted and minGain.
    std::memset(this, 0, sizeof *this);
    savedMaxGain = 1.0f;
    track = -1;
    gainChanged = positionChanged = flagsChanged = bufferChanged = 1;
    source = AL_NONE_ID;
    buffer = AL_NONE_ID;
    priority = NOISE_DEFAULT_PRIORITY;
    channel = 1;
    mode = AL_MODE_FOLLOW;
    maxGain = 1.0f;
    pitch = 1.0f;
    pitchChanged = 1;
}

void ALObject::MaxVolume(float gain)
{
    maxGain = gain;
    gainChanged = 1;
}

// The bits of the mode choose the preset table. AL_MODE_FOLLOW is -1, with every bit set, and
// would pass the first test, so callers must keep it out, as Simulate and Send_Changes do. A
// direction without an entry leaves the position as it was. Mode 1 with direction 4 takes ring[4],
// {0, -1}, times 5 and gives (0, 0, -5).
void ALObject::MatrixCrapToFv()
{
    const float d5 = NOISE_PRESET_DISTANCE;
    if (mode & 1) {
        // Eight points round the listener, then the listener itself.
        static const float ring[9][2] = {{0, 0}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}};
        if (direction >= 0 && direction <= 8)
            Noise_Set_Position(*this, ring[direction][0] * d5, 0, ring[direction][1] * d5);
    } else if (mode & 16) {
        switch (direction) {
        case 0: Noise_Set_Position(*this, 0, 0, d5); break;
        case 16:
        case 32: Noise_Set_Position(*this, -d5, 0, d5); break;
        case 48: Noise_Set_Position(*this, -d5, 0, -d5); break;
        case 64: Noise_Set_Position(*this, 0, 0, -d5); break;
        case 80: Noise_Set_Position(*this, d5, 0, -d5); break;
        case 96: Noise_Set_Position(*this, d5, 0, 0); break;
        case 112: Noise_Set_Position(*this, d5, 0, d5); break;
        default: break;
        }
    } else if (direction == 0 && (mode == 0 || (mode & 32))) {
        Noise_Set_Position(*this, 0, 0, 0);
    }
}

void C3DNoise::Defaults()
{
    State.Reset();
    Position = Vector_3D_Class(0, 0, 0);
}

C3DNoise::C3DNoise(const char *name, Hierarchy_Object_Class *object) : CMetaClass(name)
{
    Defaults();
    if (object) {
        object->Add_Ref();
        Object = object;
        Owns = true;
    }
}

C3DNoise::C3DNoise(C3DNoise *from, Hierarchy_Object_Class *object) : CMetaClass(from->Name)
{
    State = from->State;
    Position = from->Position;
    Modulate = from->Modulate;
    Preloaded = from->Preloaded;
    std::memcpy(SampleName, from->SampleName, sizeof SampleName);
    // A copy of a copy takes over the first one's owner. Owner is a bare pointer; only Template
    // holds a reference.
    Owner = from->Owner ? from->Owner : from;
    Template = from;
    from->Add_Ref();
    // The object is followed either way, but a reference is taken only if the original owned its
    // object. Otherwise the pointer is borrowed and must be dropped before the object goes.
    Owns = from->Owns && object;
    Object = object;
    if (Owns)
        object->Add_Ref();
}

C3DNoise::C3DNoise(const char *name, const ALObject &state, Hierarchy_Object_Class *object) : CMetaClass(name)
{
    Position = Vector_3D_Class(0, 0, 0);
    State = state;
    if (object) {
        object->Add_Ref();
        Object = object;
        Owns = true;
    }
}

C3DNoise::~C3DNoise()
{
    if (Object && Owns)
        Object->Release();
    if (Template)
        Template->Release();
}

void C3DNoise::Initialize()
{
    if (Object && Owns)
        Object->Release();
    if (Template)
        Template->Release();
    Object = nullptr;
    Owns = false;
    Owner = nullptr;
    Template = nullptr;
    Position = Vector_3D_Class(0, 0, 0);
    SampleName[0] = '\0';
    PlayingFlag = Mixed = Modulate = Preloaded = false;
}

void C3DNoise::AttachObject(Hierarchy_Object_Class *object, bool owns)
{
    // With sound off nothing is attached or released, so a reference meant for this sound stays
    // with the caller.
    if (!gSoundEnabled)
        return;
    if (Object && Owns && Object != object)
        Object->Release();
    Object = object;
    Owns = owns;
}

void C3DNoise::Leave_Object()
{
    Hierarchy_Object_Class *object = Object;
    if (!object)
        return;
    const Vector_3D_Class at = object->Get_Transform()->Position();
    // The offset becomes a world position: an object at (100, 0, 50) and an offset of (0, 2, 0)
    // give (100, 2, 50).
    Position = Vector_3D_Class(at.x + Position.x, at.y + Position.y, at.z + Position.z);
    const bool owned = Owns;
    // Cleared before the release, so that nothing here points at the object if the release
    // destroys it.
    Object = nullptr;
    Owns = false;
    if (owned)
        object->Release();
}

void C3DNoise::SetPosition(const Vector_3D_Class &p)
{
    Position = p;
    // This sets Owns without an object, which is harmless because each release tests Object first.
    AttachObject(nullptr, true);
}

void C3DNoise::Set_Looping(bool on)
{
    State.loop = on ? 1 : 0;
    State.flagsChanged = 1;
}

bool C3DNoise::IsItPlaying() const
{
    return gSoundEnabled && Mixed && isSourcePlaying(State.source);
}

void C3DNoise::SetMixStatus(bool mixed)
{
    if (gSoundEnabled)
        Mixed = mixed;
}

bool C3DNoise::HasBeenMixed() const
{
    return gSoundEnabled && Mixed;
}

void C3DNoise::Simulate(Matrix_3D_Class &listener)
{
    if (!gSoundEnabled)
        return;
    Vector_3D_Class where = Position;
    if (Object) {
        // A dead object's sound is cut here; the juke box then finds its source stopped and
        // retires the sound in the same step.
        if (!Object->IsAlive() && isSourcePlaying(State.source))
            alSourceStop(ALuint(State.source));
        const Vector_3D_Class at = Object->Get_Transform()->Position();
        where = Vector_3D_Class(at.x + Position.x, at.y + Position.y, at.z + Position.z);
    }
    // Positions are sent in the listener's own frame, so even a sound at rest needs a new one
    // whenever the listener moves or turns.
    const Vector_3D_Class v = listener.Unrotate_Vector(
        Vector_3D_Class(listener.p[0] - where.x, listener.p[1] - where.y, listener.p[2] - where.z));
    if (State.mode == AL_MODE_FOLLOW) {
        Noise_Set_Position(State, float(v.x), float(v.y), float(v.z));
        State.positionChanged = 1;
    } else if (State.mode >= 1) {
        // The preset is not marked as changed here: it goes out only when something else has set
        // positionChanged, as the start of a source does.
        State.MatrixCrapToFv();
    }
    Send_Changes();
}

void C3DNoise::Send_Changes()
{
    // Without a source the marks stay set, so changes made before the start are sent once there is
    // one.
    if (State.source < 0)
        return;
    const ALuint source = ALuint(State.source);
    if (State.gainChanged) {
        alSourcef(source, AL_MIN_GAIN, State.minGain);
        alSourcef(source, AL_MAX_GAIN, State.maxGain);
        State.gainChanged = 0;
    }
    if (State.positionChanged) {
        // Worked out again just before sending, so that a mode or direction set since the last
        // step counts.
        if (State.mode != AL_MODE_FOLLOW)
            State.MatrixCrapToFv();
        alSource3f(source, AL_POSITION, State.position[0], State.position[1], State.position[2]);
        State.positionChanged = 0;
    }
    if (State.flagsChanged) {
        // The ambience flag has no OpenAL Soft property: it is kept, not sent.
        alSourcei(source, AL_LOOPING, State.loop ? AL_TRUE : AL_FALSE);
        State.flagsChanged = 0;
    }
    if (State.bufferChanged) {
        if (State.buffer >= 0)
            alSourcei(source, AL_BUFFER, State.buffer);
        State.bufferChanged = 0;
    }
    if (State.pitchChanged) {
        alSourcef(source, AL_PITCH, State.pitch);
        State.pitchChanged = 0;
    }
}

void C3DNoise::Set_Pitch_Factor(float factor)
{
    State.pitch = factor;
    State.pitchChanged = 1;
    // alIsSource guards against a kept id whose source has been deleted since.
    if (gSoundEnabled && State.source >= 0 && alIsSource(ALuint(State.source)))
        alSourcef(ALuint(State.source), AL_PITCH, factor);
}

bool isSourcePlaying(int32_t source)
{
    return source >= 0 && alIsSource(ALuint(source)) && alSourceIsPlaying_VESK(ALuint(source)) == 1;
}

namespace {

void Kbl_Key(char out[8], const char *key)
{
    // A key of 8 characters has no terminating zero, so keys are compared with memcmp. Longer
    // names are cut: "explosion1" and "explosion2" both become "explosio" and would share a node.
    std::memset(out, 0, 8);
    for (int i = 0; i < 8 && key[i]; ++i)
        out[i] = key[i];
}

}  // namespace

int32_t kbl_get(_kludgey_bid_list *list, const char *key)
{
    char k[8];
    Kbl_Key(k, key);
    for (_kludgey_bid_list *n = list; n; n = n->next) {
        if (std::memcmp(n->key, k, 8) == 0) {
            ++n->uses;
            return n->id;
        }
    }
    return AL_NONE_ID;
}

_kludgey_bid_list *kbl_add(_kludgey_bid_list *list, const char *key, int32_t id)
{
    _kludgey_bid_list *node = static_cast<_kludgey_bid_list *>(std::malloc(sizeof(_kludgey_bid_list)));
    // Without memory the old head comes back, so the caller can assign the result and still keep
    // its list.
    if (!node)
        return list;
    Kbl_Key(node->key, key);
    node->id = id;
    node->uses = 0;
    node->next = list;
    return node;
}

void kbl_incref(_kludgey_bid_list *list, int32_t id)
{
    for (_kludgey_bid_list *n = list; n; n = n->next)
        if (n->id == id) {
            ++n->uses;
            return;
        }
}

_kludgey_bid_list *kbl_remove(_kludgey_bid_list *list, int32_t id)
{
    // at points at the link leading to the node, so the head is unlinked like any other node. The
    // caller must store the returned head.
    for (_kludgey_bid_list **at = &list; *at; at = &(*at)->next) {
        _kludgey_bid_list *n = *at;
        if (n->id != id)
            continue;
        // The count is tested before it drops: a node at 0 goes to -1 and stays, and the next call
        // removes it.
        if (n->uses-- < 0) {
            *at = n->next;
            if (n->id >= 0) {
                ALuint buffer = ALuint(n->id);
                alDeleteBuffers(1, &buffer);
            }
            std::free(n);
        }
        break;
    }
    return list;
}

void kbl_clear()
{
    while (blt) {
        _kludgey_bid_list *n = blt;
        // The head moves on before its node is freed. Deleting the buffers needs their context, so
        // this must run before Al_Close_Context.
        blt = n->next;
        if (n->id >= 0 && alIsBuffer(ALuint(n->id))) {
            ALuint buffer = ALuint(n->id);
            alDeleteBuffers(1, &buffer);
        }
        std::free(n);
    }
}
