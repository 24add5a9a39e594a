/*
 * Holds a keyed animation as two independent tracks, unit quaternion rotations and translations.
 * The setters shift each track so its first key is at frame 0 and store one closing key just past
 * the count, which Derive_Values then reads for the length, so it must run after both.
 * Keys_Acceptable tests raw keys against the rules the setters rely on, and the constructor does
 * not call it. The optimizing methods thin the tracks in place, and Load takes over the arrays of
 * an animation read from a file.
 */
#include "math3d/animatn.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "host/mt7_assert.h"
#include "util/anim_set.h"

namespace {

// Frames beyond this cannot come from a real animation and would overflow
// the span arithmetic.
const int32_t MAX_KEY_FRAME = 1 << 24;
// The squared distance above which a key is kept by the reduction.
const double OPTIMUM_TOLERANCE = 1.0000000000000002e-06;
// Frames are whole numbers, so only a difference of 0 falls below this; it guards the division in
// Derive_Values.
const double FRAME_EPSILON = 1e-5;

// The test is on the squared length, which may differ from 1 by less than 0.0001.
void Assert_Unit(const Quaternion_Class &q)
{
    MT7_ASSERT_MSG(std::fabs(q.Dot_Product(q) - 1.0) < 1e-5 * 10, "animatn",
                   "fabs (Rotations_Key_Frames[i].Q.Dot_Product(Rotations_Key_Frames[i].Q) - 1.0)<1e-5*10");
}

// A quaternion and its negative stand for the same rotation, so this changes only the path an
// interpolation takes.
Quaternion_Class Negated(const Quaternion_Class &q) { return Quaternion_Class(-q.w, -q.x, -q.y, -q.z); }

// Frames must rise strictly: 0, 5, 5 fails. Later code divides by frame differences and relies on
// this. An empty track passes.
template <class Key>
bool Frames_Increase(int count, const Key *keys)
{
    for (int i = 0; i < count; ++i) {
        if (keys[i].Frame < -MAX_KEY_FRAME || keys[i].Frame > MAX_KEY_FRAME)
            return false;
        if (i > 0 && keys[i].Frame <= keys[i - 1].Frame)
            return false;
    }
    return true;
}

// Compares components, not rotations: a unit quaternion and its negative are 4 apart, so the signs
// must be aligned beforehand.
double Quaternion_Distance2(const Quaternion_Class &a, const Quaternion_Class &b)
{
    const double dw = a.w - b.w, dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dw * dw + dx * dx + dy * dy + dz * dz;
}

} // namespace

// Both key pointers start as null, which lets the setters delete the old array without a test.
ANIMATION_DATA::ANIMATION_DATA(char *name)
    : CMetaClass(name), Scaled(false), Frame_Count(0), Rotations_Count(0), Translations_Count(0),
      Callback_Start(0), Callback_End(0), Scale_X(1), Scale_Y(1), Scale_Z(1), Inv_Frame_Count(1.0f),
      Callback(nullptr), Meters_Per_Frame(0, 0, 0), Rotations_Key_Frames(nullptr),
      Translations_Key_Frames(nullptr)
{
}

ANIMATION_DATA::ANIMATION_DATA(char *name, int rotations, ROTATION_KEY_FRAME *rotation_keys, int translations,
                               TRANSLATION_KEY_FRAME *translation_keys, bool scaled, float x, float y,
                               float z)
    : ANIMATION_DATA(name)
{
    Scaled = scaled;
    Scale_X = x;
    Scale_Y = y;
    Scale_Z = z;
    // One position is held for the whole animation: a second key at the
    // last rotation's frame.
    TRANSLATION_KEY_FRAME held[2];
    // With rotations up to frame 30, a single position at frame 0 becomes two equal keys at 0 and
    // 30. The array is declared outside this block because translation_keys points to it until
    // Set_Translations has copied the keys.
    if (translations == 1 && rotations > 0) {
        held[0] = translation_keys[0];
        held[1] = translation_keys[0];
        held[1].Frame = rotation_keys[rotations - 1].Frame;
        translation_keys = held;
        translations = 2;
    }
    Set_Rotations(rotations, rotation_keys);
    Set_Translations(translations, translation_keys);
    Derive_Values();
}

ANIMATION_DATA::~ANIMATION_DATA()
{
    delete[] Rotations_Key_Frames;
    delete[] Translations_Key_Frames;
}

// The first test also protects a later one: a single translation gets past it only when there are
// rotations, so reading the last rotation key stays in bounds.
bool ANIMATION_DATA::Keys_Acceptable(int rotations, const ROTATION_KEY_FRAME *rotation_keys, int translations,
                                     const TRANSLATION_KEY_FRAME *translation_keys)
{
    // Rotation keys alone make a playable animation; one translation key
    // needs the rotations to say how long it is held.
    if (rotations < 0 || translations < 0 || (rotations == 0 && translations < 2))
        return false;
    if (!Frames_Increase(rotations, rotation_keys) || !Frames_Increase(translations, translation_keys))
        return false;
    // The held position's second key must come after the first.
    if (translations == 1 && rotation_keys[rotations - 1].Frame <= translation_keys[0].Frame)
        return false;
    // A position at infinity or NaN would spread through every matrix the
    // animation touches (a NaN rotation already fails the unit test below).
    for (int i = 0; i < translations; ++i) {
        const TRANSLATION_KEY_FRAME &k = translation_keys[i];
        if (!std::isfinite(k.x) || !std::isfinite(k.y) || !std::isfinite(k.z))
            return false;
    }
    for (int i = 0; i < rotations; ++i) {
        const ROTATION_KEY_FRAME &k = rotation_keys[i];
        const double d = double(k.w) * k.w + double(k.x) * k.x + double(k.y) * k.y + double(k.z) * k.z;
        // Written as a negated "less than" because a comparison with NaN is false, which makes a
        // NaN length fail as well.
        if (!(std::fabs(d - 1.0) < ANIMATION_UNIT_TOLERANCE))
            return false;
    }
    return true;
}

void ANIMATION_DATA::Set_Rotations(int count, ROTATION_KEY_FRAME *keys)
{
    delete[] Rotations_Key_Frames;
    Rotations_Key_Frames = nullptr;
    Rotations_Count = count;
    if (count <= 0)
        return;
    const int32_t first = keys[0].Frame;
    // The number of frames covered, both ends included: keys from 10 to 40 are stored at 0 to 30
    // and the span is 31.
    const int32_t span = keys[count - 1].Frame - first + 1;
    // The spare keys lie past the count; the closing key takes the first of them.
    Rotations_Key_Frames = new ROTATION_KEY_FRAME_CLASS[count + ANIMATION_SPARE_KEYS];
    ROTATION_KEY_FRAME_CLASS *r = Rotations_Key_Frames;
    for (int i = 0; i < count; ++i) {
        r[i].Frame = keys[i].Frame - first;
        r[i].Q = Quaternion_Class(keys[i].w, keys[i].x, keys[i].y, keys[i].z);
        Assert_Unit(r[i].Q);
    }
    // The closing key repeats the first rotation one frame after the last key, so a looping
    // animation turns back into its start.
    r[count].Frame = span;
    r[count].Q = r[0].Q;
    Assert_Unit(r[count].Q);
    // Flips each key that points away from the one before it, so interpolation takes the shorter
    // arc. It must run upwards, since each test uses the neighbour already settled. The closing
    // key is included and may end up as the negative of the first.
    for (int i = 0; i < count; ++i) {
        if (r[i].Q.Dot_Product(r[i + 1].Q) < 0)
            r[i + 1].Q = Negated(r[i + 1].Q);
    }
}

void ANIMATION_DATA::Set_Translations(int count, TRANSLATION_KEY_FRAME *keys)
{
    delete[] Translations_Key_Frames;
    Translations_Key_Frames = nullptr;
    Translations_Count = count;
    if (count <= 0)
        return;
    // The closing key is worked out from the last two positions, so a single key isn't enough.
    MT7_ASSERT(count >= 2, "animatn");
    const int32_t first = keys[0].Frame;
    const int32_t span = keys[count - 1].Frame - first + 1;
    Translations_Key_Frames = new TRANSLATION_KEY_FRAME_CLASS[count + ANIMATION_SPARE_KEYS];
    TRANSLATION_KEY_FRAME_CLASS *t = Translations_Key_Frames;
    for (int i = 0; i < count; ++i) {
        t[i].Frame = keys[i].Frame - first;
        t[i].Translation = Vector_3D_Class(keys[i].x, keys[i].y, keys[i].z);
    }
    t[count].Frame = span;
    // Repeats the last step once more: positions 4 and 6 close with 8, so the movement carries on
    // instead of jumping back to the start.
    t[count].Translation = 2.0 * t[count - 1].Translation - t[count - 2].Translation;
}

void ANIMATION_DATA::Derive_Values()
{
    // The closing key's frame is the track's length in frames. Rotations decide it when there are
    // any; with neither track the earlier value stays.
    if (Rotations_Count > 0)
        Frame_Count = Rotations_Key_Frames[Rotations_Count].Frame;
    else if (Translations_Count > 0)
        Frame_Count = Translations_Key_Frames[Translations_Count].Frame;
    // 31 frames give 1/30, the share of the whole that one frame step takes. A length of 0 or 1
    // gives 1 and avoids dividing by zero.
    Inv_Frame_Count = Frame_Count > 1 ? 1.0f / static_cast<float>(Frame_Count - 1) : 1.0f;
    Meters_Per_Frame = Vector_3D_Class(0, 0, 0);
    if (Translations_Count >= 2) {
        const TRANSLATION_KEY_FRAME_CLASS *t = Translations_Key_Frames;
        // Taken from the first two keys only: a move of 5 between frames 0 and 10 gives 0.5 per
        // frame.
        Meters_Per_Frame = t[1].Translation - t[0].Translation;
        const double frames = t[1].Frame - t[0].Frame;
        if (std::fabs(frames) > FRAME_EPSILON)
            Meters_Per_Frame.Scale(1.0 / frames);
    }
}

void ANIMATION_DATA::Set_Callback(Frame_Callback callback, float start, float end)
{
    Callback = callback;
    Callback_Start = start;
    Callback_End = end;
}

// The three outputs are filled in either case; the result tells whether a scale was marked as set.
bool ANIMATION_DATA::Get_Scale(float &x, float &y, float &z) const
{
    x = Scale_X;
    y = Scale_Y;
    z = Scale_Z;
    return Scaled;
}

// Only records the scale; the stored keys aren't multiplied by it.
void ANIMATION_DATA::Set_Scale(float x, float y, float z)
{
    Scale_X = x;
    Scale_Y = y;
    Scale_Z = z;
    Scaled = true;
}

void ANIMATION_DATA::Scale_Translations(Matrix_3D_Class &m)
{
    for (int i = 0; i < Translations_Count; ++i) {
        Vector_3D_Class &v = Translations_Key_Frames[i].Translation;
        // Rotates first and then adds the matrix position, so each key is moved as a point and not
        // as a direction.
        v = m.Rotate_Vector(v) + m.Position();
    }
}

// The tracks are thinned separately, so their counts can differ afterwards.
void ANIMATION_DATA::Compute_Optimum_Animation()
{
    Optimize_Translations();
    Optimize_Rotations();
}

// Drops keys that lie on a run of constant velocity. For positions 0, 1, 2, 4, 6 at frames 0 to 4,
// the average up to frame 3 is 4/3 against a speed of 1, so the key at frame 2 is kept and the
// speed becomes 2; the keys at 0, 2 and 4 remain.
void ANIMATION_DATA::Optimize_Translations()
{
    const int n = Translations_Count;
    if (n <= 2)
        return;
    TRANSLATION_KEY_FRAME_CLASS *k = Translations_Key_Frames;
    auto velocity = [k](int to, int from) {
        return (1.0 / (k[to].Frame - k[from].Frame)) * (k[to].Translation - k[from].Translation);
    };
    // Collected separately because the loop still reads the original keys by index.
    std::vector<TRANSLATION_KEY_FRAME_CLASS> kept;
    kept.push_back(k[0]);
    kept.back().Frame = 0;
    int last = 0;
    Vector_3D_Class v = velocity(1, 0);
    for (int j = 2; j < n; ++j) {
        const Vector_3D_Class d = velocity(j, last) - v;
        if (d.Dot_Product(d) > OPTIMUM_TOLERANCE) {
            kept.push_back(k[j - 1]);
            // The index serves as the frame number, which fits a track with one key per frame from
            // 0.
            kept.back().Frame = j - 1;
            last = j - 1;
            v = velocity(j, j - 1);
        }
    }
    kept.push_back(k[n - 1]);
    kept.back().Frame = n - 1;
    // At most every key is kept, so the result fits the existing array.
    for (size_t i = 0; i < kept.size(); ++i)
        k[i] = kept[i];
    Translations_Count = static_cast<int32_t>(kept.size());
}

// Tests whether interpolating from the last kept key to key j still hits the key halfway between.
// If not, key j - 1 is kept and a new stretch starts there. Both end keys are kept.
void ANIMATION_DATA::Optimize_Rotations()
{
    const int n = Rotations_Count;
    if (n <= 2)
        return;
    ROTATION_KEY_FRAME_CLASS *k = Rotations_Key_Frames;
    std::vector<ROTATION_KEY_FRAME_CLASS> kept;
    kept.push_back(k[0]);
    int last = 0;
    Quaternion_Class reference = k[0].Q;
    for (int j = 2; j < n; ++j) {
        const int d = j - last;
        // With the last kept key at 0 and j at 5, m is 2 and key 2 is compared with the
        // interpolation at 2/5. Only this one key is tested for each j.
        const int m = d / 2;
        const Quaternion_Class s = reference.Slerp(k[j].Q, static_cast<double>(m) / d);
        if (Quaternion_Distance2(k[last + m].Q, s) > OPTIMUM_TOLERANCE) {
            kept.push_back(k[j - 1]);
            kept.back().Frame = j - 1;
            last = j - 1;
            reference = k[j - 1].Q;
        }
    }
    kept.push_back(k[n - 1]);
    kept.back().Frame = n - 1;
    for (size_t i = 0; i < kept.size(); ++i)
        k[i] = kept[i];
    Rotations_Count = static_cast<int32_t>(kept.size());
}

bool ANIMATION_DATA::Save(FILE *file)
{
    Save_Animation_KeyFrames(file, this);
    return true;
}

bool ANIMATION_DATA::Load(FILE *file)
{
    HIERARCHY_ANIMATION_SET *set = Load_Animation_KeyFrames(file);
    ANIMATION_DATA *read = set ? set->animation : nullptr;
    // Without a set holding translation keys there is nothing to take over.
    if (!read || read->Translations_Count < 1) {
        Delete_DirectX_Animation(set);
        return false;
    }
    // The old keys go only after the file has yielded usable ones, so a failed load leaves this
    // animation as it was.
    delete[] Rotations_Key_Frames;
    delete[] Translations_Key_Frames;
    Rotations_Key_Frames = read->Rotations_Key_Frames;
    Translations_Key_Frames = read->Translations_Key_Frames;
    Rotations_Count = read->Rotations_Count;
    Translations_Count = read->Translations_Count;
    // The arrays now belong to this object. Clearing the pointers keeps the destructor of the
    // animation read from freeing them along with its set.
    read->Rotations_Key_Frames = nullptr;
    read->Translations_Key_Frames = nullptr;
    read->Rotations_Count = read->Translations_Count = 0;
    // Read from the translation track because the test above guarantees it has keys; rotations may
    // be absent. The index is the count itself, so the loaded array must hold a closing key there.
    Frame_Count = Translations_Key_Frames[Translations_Count].Frame;
    Inv_Frame_Count = Frame_Count > 1 ? 1.0f / static_cast<float>(Frame_Count - 1) : 1.0f;
    Delete_DirectX_Animation(set);
    return true;
}
