// SIX animation players: key records, sequences and sequence lists of the
// SIX mesh files, and the players that step a time through one sequence and
// write the interpolated result into a transform matrix (CAnimSRT), a
// material's texture-coordinate transform (CAnimUV) or a mesh's vertices
// (CAnimVertex). A list owns its sequences; a player holds one reference to
// its list; the target belongs to the caller. Main thread only.
#pragma once

#include <cstdint>

#include "host/ref_class.h"
#include "math3d/math3d.h"
#include "math3d/vector3d.h"
#include "render/face_material.h"

class SINGLE_MESH_GEOMETRY;

struct CAnimKeyQuaternion {
    float Time;
    float x, y, z, w;
};

struct CAnimKeyVector {
    float Time;
    float x, y, z;
};

// A whole vertex set; the key owns its positions.
struct CAnimKeyVertex {
    float Time;
    int32_t Count;
    SHORT_VECTOR_3D *Vertices;
};

// Play flags, of a sequence and of a player.
enum {
    ANIM_STOPPED = 0x1,
    ANIM_LOOP = 0x2,
    ANIM_PING_PONG = 0x4,
    ANIM_BACKWARDS = 0x8,
    ANIM_END_REACHED = 0x10,
    ANIM_INTERPOLATE_VERTICES = 0x100,   // CAnimVertex
    ANIM_SEQUENCE_FLAGS = 0x800,         // to setSequence: take the sequence's flags
    ANIM_HOLD_C1 = 0x1000,               // CAnimUV: hold a value at the current key
    ANIM_HOLD_C2 = 0x2000,
    ANIM_HOLD_C3 = 0x4000,
    ANIM_HOLD_C4 = 0x8000,
    ANIM_HOLD_ALL = 0xF000,
};

// The normals CAnimVertex can drive; gNormalSharingTable counts the faces
// that share each of them while it rebuilds the normals.
enum { ANIM_MAX_SHARED_NORMALS = 1024 };
extern float gNormalSharingTable[ANIM_MAX_SHARED_NORMALS];

class CAnimSequence {
public:
    CAnimSequence(float start, float end, long flags) : Start(start), End(end), Flags(static_cast<int32_t>(flags)) {}
    virtual ~CAnimSequence() = default;
    CAnimSequence(const CAnimSequence &) = delete;
    CAnimSequence &operator=(const CAnimSequence &) = delete;

    float getStartTime() const { return Start; }
    float getEndTime() const { return End; }
    long getFlags() const { return Flags; }

private:
    float Start;
    float End;
    int32_t Flags;
};

// Rotation, scale and translation tracks; takes over the three arrays.
class CAnimSequenceSRT : public CAnimSequence {
public:
    CAnimSequenceSRT(long rotations, CAnimKeyQuaternion *rotate, long scales, CAnimKeyVector *scale, long translations,
                     CAnimKeyVector *translate, float start, float end, long flags);
    ~CAnimSequenceSRT() override;

    long getNumRotateKeys() const { return Rotate_Count; }
    const CAnimKeyQuaternion &getRotateKey(long i) const { return Rotate[i]; }
    long getNumScaleKeys() const { return Scale_Count; }
    const CAnimKeyVector &getScaleKey(long i) const { return Scale[i]; }
    long getNumTranslateKeys() const { return Translate_Count; }
    const CAnimKeyVector &getTranslateKey(long i) const { return Translate[i]; }

private:
    int32_t Rotate_Count;
    CAnimKeyQuaternion *Rotate;
    int32_t Scale_Count;
    CAnimKeyVector *Scale;
    int32_t Translate_Count;
    CAnimKeyVector *Translate;
};

class CAnimSequenceUV : public CAnimSequence {
public:
    CAnimSequenceUV(long count, CAnimKeyUV *keys, float start, float end, long flags);
    ~CAnimSequenceUV() override;

    long getNumKeys() const { return Count; }
    const CAnimKeyUV &getKey(long i) const { return Keys[i]; }

private:
    int32_t Count;
    CAnimKeyUV *Keys;
};

// Takes over the key array and every key's positions.
class CAnimSequenceVertex : public CAnimSequence {
public:
    CAnimSequenceVertex(long count, CAnimKeyVertex *keys, float start, float end, long flags);
    ~CAnimSequenceVertex() override;

    long getNumKeys() const { return Count; }
    const CAnimKeyVertex &getKey(long i) const { return Keys[i]; }

private:
    int32_t Count;
    CAnimKeyVertex *Keys;
};

// The sequences of one mesh or material; a slot may be null (a dropped
// sequence). Takes over the array and the sequences.
class CAnimSequenceList : public Ref_Class {
public:
    CAnimSequenceList(long count, CAnimSequence **sequences);
    ~CAnimSequenceList() override;

    long getNumSequences() const { return Count; }
    // Null for an empty slot or an index outside the list.
    CAnimSequence *getSequence(long i) const;

private:
    int32_t Count;
    CAnimSequence **Sequences;
};

// One key track of a player while it steps: k the key at or before the
// time, j the key towards which it moves, n the track's key count.
struct CAnimTrack {
    long k, j, n;
};

class CAnim : public Ref_Class {
public:
    explicit CAnim(CAnimSequenceList *list);
    ~CAnim() override;

    // Selects sequence `index` (0 to count - 1, a fatal error otherwise)
    // with `flags`, or the sequence's own flags when `flags` has
    // ANIM_SEQUENCE_FLAGS; the time goes to the start (to the end when
    // playing backwards) and the cursors to the first (last) keys.
    virtual void setSequence(long index, long flags);
    // Steps the time by dt (before the player's own rate) and writes the
    // target.
    virtual void update(float) {}
    virtual int getType() const { return 0; }

    CAnimSequenceList *getSequenceList() const { return List; }
    long getSequenceIndex() const { return Index; }
    float getTime() const { return Time; }
    long getFlags() const { return Flags; }

protected:
    CAnimSequence *Current() const { return List ? List->getSequence(Index) : nullptr; }
    // Moves the time by `step` through the current sequence and the given
    // tracks (their k in, k and j out, both within 0 .. n - 1); key_time(t, i)
    // answers the time of key i of track t. False when the player is
    // stopped or has no sequence.
    template <class Key_Time>
    bool Step(float step, CAnimTrack *tracks, int count, Key_Time key_time);
    // Step for a player of one key track whose cursor is `key`: the track
    // and where the time lies between its keys k and j come back in
    // `track` and `t`.
    template <class Sequence>
    bool Step_Keys(const Sequence *s, float step, int32_t &key, CAnimTrack &track, float &t);
    // Where the time lies between keys k and j of a track: 0 at k, 1 at j.
    template <class Key_Time>
    float Fraction(const CAnimTrack &track, int t, Key_Time key_time) const;

    CAnimSequenceList *List;
    int32_t Index;
    float Time;
    int32_t Flags;
};

class CAnimSRT : public CAnim {
public:
    CAnimSRT(CAnimSequenceList *list, Matrix_3D_Class *target);

    void setSequence(long index, long flags) override;
    // Without a target the time steps and nothing is written.
    void update(float dt) override;
    int getType() const override { return 1; }

private:
    Matrix_3D_Class *Target;
    int32_t Rotate_Key;
    int32_t Scale_Key;
    int32_t Translate_Key;
};

class CAnimUV : public CAnim {
public:
    CAnimUV(CAnimSequenceList *list, CAnimKeyUV *target);

    void setSequence(long index, long flags) override;
    // Once per frame of the global timer; a sequence without keys is
    // passed over.
    void update(float dt) override;
    int getType() const override { return 2; }

private:
    CAnimKeyUV *Target;
    int32_t Key;
    int32_t Last_Frame;
};

class CAnimVertex : public CAnim {
public:
    // `target` is the SINGLE_MESH_GEOMETRY whose vertices the player drives.
    CAnimVertex(CAnimSequenceList *list, void *target);

    void setSequence(long index, long flags) override;
    // Writes at most as many positions as the mesh holds and rebuilds its
    // face planes and its first ANIM_MAX_SHARED_NORMALS normals. Without a
    // target the time steps and nothing is written.
    void update(float dt) override;
    int getType() const override { return 3; }

private:
    void Write_Vertices(const CAnimKeyVertex &a, const CAnimKeyVertex &b, float t);
    void Rebuild_Faces_And_Normals();

    SINGLE_MESH_GEOMETRY *Target;
    int32_t Key;
};
