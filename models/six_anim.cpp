// SIX animation players: sequences, the common time stepping and the three
// ways of writing a target.
#include "models/six_anim.h"

#include <algorithm>
#include <cmath>

#include "host/mt7_assert.h"
#include "math3d/quat.h"
#include "render/mesh.h"
#include "util/timers.h"

// Scratch counts of Rebuild_Faces_And_Normals, cleared there on every run for the normals in use
// and then used directly as divisors.
float gNormalSharingTable[ANIM_MAX_SHARED_NORMALS];

namespace {

const char *const SIX_ANIM_UNIT = "six_anim";

// The players' own rates: a step is divided by 1.5 for transforms and
// halved for vertex sets before it moves the time.
const float SRT_STEP_DIVISOR = 1.5f;
const float VERTEX_STEP_FACTOR = 0.5f;
// Face normals are stored just short of unit length.
const float FACE_NORMAL_LENGTH = 0.9999999f;
// Indexed like the value array in CAnimUV::update, so the order must stay c1 to c4.
const int HOLD_BITS[4] = {ANIM_HOLD_C1, ANIM_HOLD_C2, ANIM_HOLD_C3, ANIM_HOLD_C4};

float Six_Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

// With n = 0 the answer is still 0, which is no valid key, so the update methods turn away empty
// tracks before a key is read.
long Clamp_Key(long i, long n)
{
    return std::max(0L, std::min(i, n - 1));
}

// The key a track of a newly selected sequence starts from: its last when
// the player runs backwards, else its first.
template <class Sequence>
int32_t Start_Key(const CAnimSequence *s, long flags, long (Sequence::*count)() const)
{
    // The cast gives null for an empty slot or a sequence of another kind, and the key is then 0;
    // an empty track also gives 0, not -1.
    const auto *typed = dynamic_cast<const Sequence *>(s);
    return typed && (flags & ANIM_BACKWARDS) ? static_cast<int32_t>(std::max(0L, (typed->*count)() - 1)) : 0;
}

}  // namespace

// A null array forces its count to 0 and a negative count becomes 0. The destructor uses delete[],
// so the arrays must come from new[].
CAnimSequenceSRT::CAnimSequenceSRT(long rotations, CAnimKeyQuaternion *rotate, long scales, CAnimKeyVector *scale,
                                   long translations, CAnimKeyVector *translate, float start, float end, long flags)
    : CAnimSequence(start, end, flags), Rotate_Count(rotate ? static_cast<int32_t>(std::max(0L, rotations)) : 0),
      Rotate(rotate), Scale_Count(scale ? static_cast<int32_t>(std::max(0L, scales)) : 0), Scale(scale),
      Translate_Count(translate ? static_cast<int32_t>(std::max(0L, translations)) : 0), Translate(translate)
{
}

CAnimSequenceSRT::~CAnimSequenceSRT()
{
    delete[] Rotate;
    delete[] Scale;
    delete[] Translate;
}

CAnimSequenceUV::CAnimSequenceUV(long count, CAnimKeyUV *keys, float start, float end, long flags)
    : CAnimSequence(start, end, flags), Count(keys ? static_cast<int32_t>(std::max(0L, count)) : 0), Keys(keys)
{
}

CAnimSequenceUV::~CAnimSequenceUV()
{
    delete[] Keys;
}

CAnimSequenceVertex::CAnimSequenceVertex(long count, CAnimKeyVertex *keys, float start, float end, long flags)
    : CAnimSequence(start, end, flags), Count(keys ? static_cast<int32_t>(std::max(0L, count)) : 0), Keys(keys)
{
}

CAnimSequenceVertex::~CAnimSequenceVertex()
{
    // The positions go first, while the keys that point to them still exist.
    for (int32_t i = 0; i < Count; i++)
        delete[] Keys[i].Vertices;
    delete[] Keys;
}

CAnimSequenceList::CAnimSequenceList(long count, CAnimSequence **sequences)
    : Count(sequences ? static_cast<int32_t>(std::max(0L, count)) : 0), Sequences(sequences)
{
}

CAnimSequenceList::~CAnimSequenceList()
{
    // Deleting an empty (null) slot does nothing.
    for (int32_t i = 0; i < Count; i++)
        delete Sequences[i];
    delete[] Sequences;
}

CAnimSequence *CAnimSequenceList::getSequence(long i) const
{
    return i >= 0 && i < Count ? Sequences[i] : nullptr;
}

CAnim::CAnim(CAnimSequenceList *list) : List(list), Index(0), Time(0), Flags(0)
{
    if (List)
        List->Add_Ref();
}

CAnim::~CAnim()
{
    if (List)
        List->Release();
}

void CAnim::setSequence(long index, long flags)
{
    MT7_ASSERT_MSG(List && index >= 0 && index < List->getNumSequences(), SIX_ANIM_UNIT, "0");
    Index = static_cast<int32_t>(index);
    CAnimSequence *s = Current();
    // An empty slot is still selected, but the flags stay those of the previous sequence.
    if (!s) {
        Time = 0;
        return;
    }
    // The flags are replaced as a whole, so a stopped player runs again unless the new ones hold
    // ANIM_STOPPED. With ANIM_SEQUENCE_FLAGS the other bits passed in are ignored.
    Flags = static_cast<int32_t>((flags & ANIM_SEQUENCE_FLAGS) ? s->getFlags() : flags);
    Time = (Flags & ANIM_BACKWARDS) ? s->getEndTime() : s->getStartTime();
}

// Moves the time first, then finds each track's keys for it, by the end handling or by a search
// from the stored cursor. Each track needs at least one key. The step that stops the player still
// returns true, so the final pose gets written.
template <class Key_Time>
bool CAnim::Step(float step, CAnimTrack *tracks, int count, Key_Time key_time)
{
    CAnimSequence *s = Current();
    // A stopped player leaves before ANIM_END_REACHED is cleared, so the flag stays readable after
    // the stop; while playing it lasts until the next step.
    if (!s || (Flags & ANIM_STOPPED))
        return false;
    Flags &= ~ANIM_END_REACHED;
    const float start = s->getStartTime(), end = s->getEndTime();
    for (int t = 0; t < count; t++)
        tracks[t].k = Clamp_Key(tracks[t].k, tracks[t].n);
    auto each = [&](auto set) {
        for (int t = 0; t < count; t++)
            set(tracks[t]);
    };
    if (!(Flags & ANIM_BACKWARDS)) {
        const float previous = Time;
        Time += step;
        if (Time >= end) {
            Flags |= ANIM_END_REACHED;
            if (Flags & ANIM_LOOP) {
                each([](CAnimTrack &k) { k.k = 0, k.j = 1; });
                // Carries the overshoot into the next round: with start 0, end 10 and time 9.5, a
                // step of 1 gives 10.5, then 0.5.
                Time -= end - start;
            } else if (Flags & ANIM_PING_PONG) {
                Flags |= ANIM_BACKWARDS;
                each([](CAnimTrack &k) { k.k = k.n - 1, k.j = k.n - 2; });
                Time = previous + (Time - end);
            } else {
                Flags |= ANIM_STOPPED;
                // With k equal to j, Fraction gives 0, so the last key is written exactly although
                // the time may lie past the end.
                each([](CAnimTrack &k) { k.k = k.j = k.n - 1; });
            }
        } else {
            for (int t = 0; t < count; t++) {
                CAnimTrack &k = tracks[t];
                // Moves k to the last key the time has reached, passing several after a large
                // step. With keys at 0, 4 and 8, k = 0 and time 5, key 1 is passed and key 2 is
                // not: k = 1, j = 2, and Fraction gives 0.25.
                for (k.j = std::min(k.k + 1, k.n - 1); k.j <= k.n - 1 && Time >= key_time(t, k.j); k.j++)
                    k.k = k.j;
            }
        }
    } else {
        Time -= step;
        if (Time <= start) {
            Flags |= ANIM_END_REACHED;
            if (Flags & ANIM_LOOP) {
                each([](CAnimTrack &k) { k.k = k.n - 1, k.j = k.n - 2; });
                Time += end - start;
            } else if (Flags & ANIM_PING_PONG) {
                Flags &= ~ANIM_BACKWARDS;
                each([](CAnimTrack &k) { k.k = 0, k.j = 1; });
                // Mirrors the time at the start: with start 2, a time of 1.5 becomes 2.5.
                Time = 2 * start - Time;
            } else {
                Flags |= ANIM_STOPPED;
                each([](CAnimTrack &k) { k.k = k.j = 0; });
            }
        } else {
            for (int t = 0; t < count; t++) {
                CAnimTrack &k = tracks[t];
                // Backwards, k is the key at or after the time and j the earlier one. With keys at
                // 0, 4 and 8, k = 2 and time 5, they stay k = 2, j = 1, and Fraction gives (5 - 8)
                // / (4 - 8) = 0.75.
                for (k.j = std::max(k.k - 1, 0L); k.j >= 0 && Time <= key_time(t, k.j); k.j--)
                    k.k = k.j;
            }
        }
    }
    // The searches can leave j at n or -1, and the end cases do so for a track of one key;
    // limited, such a track gets k = j = 0.
    each([](CAnimTrack &k) {
        k.k = Clamp_Key(k.k, k.n);
        k.j = Clamp_Key(k.j, k.n);
    });
    return true;
}

template <class Key_Time>
float CAnim::Fraction(const CAnimTrack &track, int t, Key_Time key_time) const
{
    const float at_k = key_time(t, track.k), at_j = key_time(t, track.j);
    // Equal key times, as when k and j are the same key, would divide by zero; 0 selects the value
    // of key k.
    return at_j == at_k ? 0.0f : (Time - at_k) / (at_j - at_k);
}

template <class Sequence>
bool CAnim::Step_Keys(const Sequence *s, float step, int32_t &key, CAnimTrack &track, float &t)
{
    track = CAnimTrack{key, 0, s->getNumKeys()};
    auto key_time = [s](int, long i) { return s->getKey(i).Time; };
    // The caller's cursor is written back only after a successful step.
    if (!Step(step, &track, 1, key_time))
        return false;
    key = static_cast<int32_t>(track.k);
    t = Fraction(track, 0, key_time);
    return true;
}

// ---- transforms ----

CAnimSRT::CAnimSRT(CAnimSequenceList *list, Matrix_3D_Class *target)
    : CAnim(list), Target(target), Rotate_Key(0), Scale_Key(0), Translate_Key(0)
{
    // Named explicitly because a virtual call in a constructor does not reach further derived
    // classes. Flags of 0 play the sequence once, forwards, whatever its own flags say.
    if (List && List->getNumSequences() > 0)
        CAnimSRT::setSequence(0, 0);
}

void CAnimSRT::setSequence(long index, long flags)
{
    CAnim::setSequence(index, flags);
    // Reads the member Flags, not the argument: only the member has ANIM_SEQUENCE_FLAGS resolved
    // by the base call.
    Rotate_Key = Start_Key(Current(), Flags, &CAnimSequenceSRT::getNumRotateKeys);
    Scale_Key = Start_Key(Current(), Flags, &CAnimSequenceSRT::getNumScaleKeys);
    Translate_Key = Start_Key(Current(), Flags, &CAnimSequenceSRT::getNumTranslateKeys);
}

void CAnimSRT::update(float dt)
{
    const auto *s = dynamic_cast<const CAnimSequenceSRT *>(Current());
    // Step and the writing below index all three tracks, so with one of them empty not even the
    // time moves.
    if (!s || s->getNumRotateKeys() < 1 || s->getNumScaleKeys() < 1 || s->getNumTranslateKeys() < 1)
        return;
    enum { ROTATE, SCALE, TRANSLATE };
    CAnimTrack tracks[3] = {{Rotate_Key, 0, s->getNumRotateKeys()},
                            {Scale_Key, 0, s->getNumScaleKeys()},
                            {Translate_Key, 0, s->getNumTranslateKeys()}};
    auto key_time = [s](int t, long i) {
        return t == ROTATE ? s->getRotateKey(i).Time : t == SCALE ? s->getScaleKey(i).Time : s->getTranslateKey(i).Time;
    };
    if (!Step(dt / SRT_STEP_DIVISOR, tracks, 3, key_time))
        return;
    // Only k is kept between updates; Step finds j anew.
    Rotate_Key = static_cast<int32_t>(tracks[ROTATE].k);
    Scale_Key = static_cast<int32_t>(tracks[SCALE].k);
    Translate_Key = static_cast<int32_t>(tracks[TRANSLATE].k);
    if (!Target)
        return;

    const CAnimKeyQuaternion &qa = s->getRotateKey(tracks[ROTATE].k), &qb = s->getRotateKey(tracks[ROTATE].j);
    const Quaternion_Class from(qa.w, qa.x, qa.y, qa.z);
    Quaternion_Class to(qb.w, qb.x, qb.y, qb.z);
    // q and -q are the same rotation; flipping one when the dot product is negative makes Slerp
    // take the shorter way round.
    if (from.Dot_Product(to) < 0)
        to = Quaternion_Class(-qb.w, -qb.x, -qb.y, -qb.z);
    const Matrix_3D_Class rotation = from.Slerp(to, Fraction(tracks[ROTATE], ROTATE, key_time)).Get_Matrix();

    const CAnimKeyVector &sa = s->getScaleKey(tracks[SCALE].k), &sb = s->getScaleKey(tracks[SCALE].j);
    const float ts = Fraction(tracks[SCALE], SCALE, key_time);
    const float scale[3] = {Six_Lerp(sa.x, sb.x, ts), Six_Lerp(sa.y, sb.y, ts), Six_Lerp(sa.z, sb.z, ts)};
    const CAnimKeyVector &pa = s->getTranslateKey(tracks[TRANSLATE].k), &pb = s->getTranslateKey(tracks[TRANSLATE].j);
    const float tp = Fraction(tracks[TRANSLATE], TRANSLATE, key_time);
    const float position[3] = {Six_Lerp(pa.x, pb.x, tp), Six_Lerp(pa.y, pb.y, tp), Six_Lerp(pa.z, pb.z, tp)};
    for (int row = 0; row < 3; row++) {
        // Row 0 of the rotation takes the x scale, row 1 the y and row 2 the z; the position is
        // not scaled.
        for (int c = 0; c < 3; c++)
            Target->m[row][c] = rotation.m[row][c] * scale[row];
        Target->p[row] = position[row];
    }
}

// ---- texture coordinates ----

CAnimUV::CAnimUV(CAnimSequenceList *list, CAnimKeyUV *target) : CAnim(list), Target(target), Key(0), Last_Frame(-1)
{
    // Unlike CAnimSRT, starts with the sequence's own flags.
    if (List && List->getNumSequences() > 0)
        CAnimUV::setSequence(0, ANIM_SEQUENCE_FLAGS);
}

void CAnimUV::setSequence(long index, long flags)
{
    CAnim::setSequence(index, flags);
    Key = Start_Key(Current(), Flags, &CAnimSequenceUV::getNumKeys);
}

void CAnimUV::update(float dt)
{
    const auto *s = dynamic_cast<const CAnimSequenceUV *>(Current());
    if (!s || (Flags & ANIM_STOPPED) || s->getNumKeys() < 1)
        return;
    // However many callers update the player in a frame, the time moves once. A sequence selected
    // after this frame's update first moves in the next frame.
    if (Timer.Get_Frame_Count() == Last_Frame)
        return;
    Last_Frame = Timer.Get_Frame_Count();
    CAnimTrack track;
    float t = 0;
    if (!Step_Keys(s, dt, Key, track, t) || !Target)
        return;
    const CAnimKeyUV &a = s->getKey(track.k), &b = s->getKey(track.j);
    const float from[4] = {a.c1, a.c2, a.c3, a.c4}, to[4] = {b.c1, b.c2, b.c3, b.c4};
    float value[4];
    // A held value jumps from key to key instead of blending: with from 0, to 1 and t 0.25 it
    // stays 0, where a blended one becomes 0.25.
    for (int i = 0; i < 4; i++)
        value[i] = (Flags & HOLD_BITS[i]) ? from[i] : Six_Lerp(from[i], to[i], t);
    Target->c1 = value[0];
    Target->c2 = value[1];
    Target->c3 = value[2];
    Target->c4 = value[3];
    Target->Time = Time;
}

// ---- vertex sets ----

CAnimVertex::CAnimVertex(CAnimSequenceList *list, void *target)
    : CAnim(list), Target(static_cast<SINGLE_MESH_GEOMETRY *>(target)), Key(0)
{
    if (List && List->getNumSequences() > 0)
        CAnimVertex::setSequence(0, ANIM_SEQUENCE_FLAGS);
}

void CAnimVertex::setSequence(long index, long flags)
{
    CAnim::setSequence(index, flags);
    Key = Start_Key(Current(), Flags, &CAnimSequenceVertex::getNumKeys);
}

void CAnimVertex::update(float dt)
{
    const auto *s = dynamic_cast<const CAnimSequenceVertex *>(Current());
    if (!s || s->getNumKeys() < 1)
        return;
    CAnimTrack track;
    float t = 0;
    if (!Step_Keys(s, dt * VERTEX_STEP_FACTOR, Key, track, t) || !Target)
        return;
    // The positions must be in place first, since planes and normals are computed from them.
    Write_Vertices(s->getKey(track.k), s->getKey(track.j), t);
    Rebuild_Faces_And_Normals();
}

void CAnimVertex::Write_Vertices(const CAnimKeyVertex &a, const CAnimKeyVertex &b, float t)
{
    if (!a.Vertices || !Target->Vertex)
        return;
    const int count = std::min(a.Count, Target->Vertex_Count);
    // Positions past the end of b are copied from a: with 10 in a, 6 in b and 8 in the mesh, the
    // first 6 blend and the other 2 are copied.
    const int blended = (Flags & ANIM_INTERPOLATE_VERTICES) && b.Vertices ? std::min(count, b.Count) : 0;
    for (int i = 0; i < count; i++) {
        SHORT_VECTOR_3D &v = Target->Vertex[i];
        if (i < blended) {
            v.x = Six_Lerp(a.Vertices[i].x, b.Vertices[i].x, t);
            v.y = Six_Lerp(a.Vertices[i].y, b.Vertices[i].y, t);
            v.z = Six_Lerp(a.Vertices[i].z, b.Vertices[i].z, t);
        } else {
            v = a.Vertices[i];
        }
    }
}

void CAnimVertex::Rebuild_Faces_And_Normals()
{
    SINGLE_MESH_GEOMETRY *mesh = Target;
    // A mesh without normals gets 0 here, so only its face planes are rebuilt.
    const int normals = mesh->Normal ? std::min<int>(mesh->Normal_Count, ANIM_MAX_SHARED_NORMALS) : 0;
    for (int i = 0; i < normals; i++) {
        mesh->Normal[i] = SHORT_VECTOR_3D{0, 0, 0};
        gNormalSharingTable[i] = 0;
    }
    for (FACE *face = mesh->Face; face; face = face->Next) {
        // Also passes over faces given 0 corners below by an earlier update.
        if (face->Vertex_Count < 3)
            continue;
        const unsigned short *ix = face->Index;
        // Each corner takes FACE_CORNER_VALUES entries, vertex index first, normal index second.
        // Larger faces too are judged by their first three corners.
        const int corner[3] = {ix[0], ix[FACE_CORNER_VALUES], ix[2 * FACE_CORNER_VALUES]};
        if (corner[0] == corner[1] && corner[1] == corner[2]) {
            face->Vertex_Count = 0;
            continue;
        }
        // Such a face keeps its old plane and adds to no normal.
        if (std::max({corner[0], corner[1], corner[2]}) >= mesh->Vertex_Count)
            continue;
        const SHORT_VECTOR_3D &p0 = mesh->Vertex[corner[0]], &p1 = mesh->Vertex[corner[1]],
                              &p2 = mesh->Vertex[corner[2]];
        const float ax = p1.x - p0.x, ay = p1.y - p0.y, az = p1.z - p0.z;
        const float bx = p2.x - p0.x, by = p2.y - p0.y, bz = p2.z - p0.z;
        // Cross product of the two edges from corner 0: corners (0,0,0), (1,0,0) and (0,1,0) give
        // (0,0,1).
        float nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
        const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
        // A face whose corners are in one line keeps an unscaled (zero) plane.
        const float k = length > 0 ? FACE_NORMAL_LENGTH / length : 1.0f;
        nx *= k;
        ny *= k;
        nz *= k;
        face->Plane = FACE_PLANE{nx, ny, nz, -(nx * p0.x + ny * p0.y + nz * p0.z)};
        for (int c = 0; c < 3; c++) {
            const int n = ix[c * FACE_CORNER_VALUES + 1];
            if (n >= normals)
                continue;
            mesh->Normal[n].x += nx;
            mesh->Normal[n].y += ny;
            mesh->Normal[n].z += nz;
            gNormalSharingTable[n] += 1;
        }
    }
    for (int i = 0; i < normals; i++) {
        // A normal used once already holds its face's normal, and an unused one stays zero.
        if (gNormalSharingTable[i] <= 1)
            continue;
        SHORT_VECTOR_3D &n = mesh->Normal[i];
        const float shared = gNormalSharingTable[i];
        n.x /= shared;
        n.y /= shared;
        n.z /= shared;
        const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        // Opposed faces can cancel to zero, which is left alone. Normals near (1,0,0) and (0,1,0)
        // average to (0.5,0.5,0) and end near (0.707,0.707,0).
        if (length > 0) {
            n.x /= length;
            n.y /= length;
            n.z /= length;
        }
    }
}
