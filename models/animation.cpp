/*
 * Plays keyed animations: a position in frames is moved by the frame rate times the elapsed time,
 * and the keys around it are mixed into a rotation and translation. Next_Frame is the regular
 * path: it tests the callback range at the old position, steps through Interpolate_Frame, tests
 * for a range jumped over, blends and writes the matrix. The Set_Frame calls jump to a position
 * through the same sampling, with no callback and no blend. Every sample shifts the current and
 * previous translations, whose difference is the motion of the last step.
 */
#include "models/animation.h"

#include <cmath>
#include <cstdlib>
#include <mutex>

#include "host/mt7_assert.h"
#include "util/processor.h"
#include "util/timers.h"

int32_t Animation_Class::Object_Counter = 0;
void *Animation_Class::Purge = nullptr;

namespace {

// Players may be made by the loading thread while the main thread releases
// others: the pool's statics are taken under this lock.
std::mutex &Pool_Lock()
{
    // Being local to the function, the lock is built on first use, so a player made during static
    // initialisation finds it ready.
    static std::mutex lock;
    return lock;
}

// A free block keeps the link to the next one in its first bytes (the
// destroyed object's storage).
void *&Free_Link(void *block) { return *static_cast<void **>(block); }

Matrix_3D_Class Pose(const Quaternion_Class &q, const Vector_3D_Class &t)
{
    Matrix_3D_Class m = q.Get_Matrix();
    m.p[0] = t.x;
    m.p[1] = t.y;
    m.p[2] = t.z;
    return m;
}

} // namespace

// A block taken from the free list is handed out without looking at size, so every object made
// here must have the same size; a larger derived class would need operators of its own.
void *Animation_Class::operator new(std::size_t size)
{
    std::lock_guard<std::mutex> guard(Pool_Lock());
    ++Object_Counter;
    if (Purge) {
        void *block = Purge;
        Purge = Free_Link(block);
        return block;
    }
    return ::operator new(size);
}

void Animation_Class::operator delete(void *p)
{
    if (!p)
        return;
    std::lock_guard<std::mutex> guard(Pool_Lock());
    // The destructor has already run, so the object's first bytes may be overwritten by the link.
    Free_Link(p) = Purge;
    Purge = p;
    // With no player left, every block is on the free list, so emptying the list returns the whole
    // pool to the heap.
    if (--Object_Counter == 0) {
        while (Purge) {
            void *block = Purge;
            Purge = Free_Link(block);
            ::operator delete(block);
        }
    }
}

// Holds a reference on the data until the destructor releases it. The span values above are
// placeholders: Play_Looping_Mode sets the real ones, and needs Key_Frames_Data set first.
Animation_Class::Animation_Class(ANIMATION_DATA &data, float FPS)
    : In_Callback_Range(false), Overlay(false), Frame_Span(0), Inv_Frame_Span(1.0f), Rotation_Cursor(0),
      Translation_Cursor(0), fps(FPS), Current_Frame(0), Previous_Translation(0, 0, 0),
      Current_Translation(0, 0, 0), Key_Frames_Data(&data), Next_Free(nullptr), Blending(false), Blend_Step(0),
      Blend_Steps(0), Inv_Blend_Steps(0), Blend_Rotation(1.0, 0.0, 0.0, 0.0), Blend_Translation(0, 0, 0)
{
    MT7_ASSERT_MSG(!std::isnan(FPS), "animatn", "!isnan( FPS )");
    data.Add_Ref();
    Play_Looping_Mode(false);
}

Animation_Class::~Animation_Class()
{
    if (Key_Frames_Data)
        Key_Frames_Data->Release();
}

// Sets the span that positions wrap at, leaving the position alone until the next step. With 40
// frames a loop spans 30; with 10 frames, 10 - 10 is not above zero and all 10 stay.
void Animation_Class::Play_Looping_Mode(bool looping)
{
    const int32_t count = Key_Frames_Data->Frame_Count;
    Frame_Span = count;
    // A looping span leaves out the data's last frames; data too short for
    // that loops over all its frames.
    if (looping && count - ANIMATION_LOOP_TRIM_FRAMES > 0)
        Frame_Span = count - ANIMATION_LOOP_TRIM_FRAMES;
    // The loop's inverse divides by the last frame's index, so a span of 30 gives phase 1 at frame
    // 29. A span of one frame takes 1.0 instead of dividing by zero.
    if (!looping)
        Inv_Frame_Span = Key_Frames_Data->Inv_Frame_Count;
    else
        Inv_Frame_Span = Frame_Span > 1 ? 1.0f / static_cast<float>(Frame_Span - 1) : 1.0f;
}

void Animation_Class::Set_Frame_Rate(float rate)
{
    MT7_ASSERT_MSG(!std::isnan(rate), "animatn", "!isnan( fps )");
    if (!Overlay)
        fps = rate;
}

void Animation_Class::Set_Overlay_Frame_Rate(float rate, bool overlay)
{
    MT7_ASSERT_MSG(!std::isnan(rate), "animatn", "!isnan( fps )");
    Overlay = overlay;
    // An overlay's rate loses its sign: -24 plays as 24. Set_Frame_Rate is ignored until this
    // method turns the overlay off.
    fps = overlay ? std::fabs(rate) : rate;
}

template <class Key>
void Animation_Class::Find_Keys(const Key *keys, int count, int32_t &cursor, int k, const Key *&a, const Key *&b,
                                double &fraction) const
{
    // Playback mostly moves forward, so the search resumes at the key found last time. It restarts
    // from the first key when the position has gone back before that key, as after a wrap.
    int i = cursor;
    if (i >= count - 1 || i < 0 || keys[i].Frame > k)
        i = 0;
    // The closing key ends the search: a position past it (a shorter key
    // sequence than the animation) holds the closing key.
    while (i < count && keys[i].Frame <= k)
        ++i;
    if (i == 0)
        i = 1;
    cursor = i - 1;
    a = &keys[i - 1];
    b = &keys[i];
    // The pair is chosen by the whole frame k but the fraction uses the exact position, so
    // Current_Frame must be stored before this call. With keys at 0, 10, 20 and 30 and position
    // 13.5, a is 10, b is 20 and the fraction 0.35.
    fraction = (Current_Frame - a->Frame) / static_cast<double>(b->Frame - a->Frame);
    MT7_ASSERT_MSG(fraction >= 0.0, "animatn", "Fra >= 0.0");
    if (fraction > 1.0)
        fraction = 1.0;
}

void Animation_Class::Interpolate_Frame(Quaternion_Class &q, Vector_3D_Class &t, float frames)
{
    float f = Current_Frame + frames;
    const bool wrapped = f >= Frame_Span || f < 0;
    if (Frame_Span > 0) {
        // fmod keeps the sign of its first argument: with a span of 30, 31.5 becomes 1.5, while -2
        // stays -2 and the next step lifts it to 28.
        f = static_cast<float>(std::fmod(static_cast<double>(f), static_cast<double>(Frame_Span)));
        if (f < 0)
            f += Frame_Span;
        if (f >= Frame_Span)   // a tiny negative remainder rounded up
            f = 0;
    } else {
        f = 0;
    }
    Current_Frame = f;
    const int k = static_cast<int>(f);
    const ANIMATION_DATA &d = *Key_Frames_Data;
    double fraction;
    // A track without keys leaves the caller's value untouched, so callers pass in a default pose.
    if (d.Rotations_Count > 0) {
        const ROTATION_KEY_FRAME_CLASS *a, *b;
        Find_Keys(d.Rotations_Key_Frames, d.Rotations_Count, Rotation_Cursor, k, a, b, fraction);
        q = a->Q.Slerp(b->Q, fraction);
    }
    if (d.Translations_Count > 0) {
        const TRANSLATION_KEY_FRAME_CLASS *a, *b;
        Find_Keys(d.Translations_Key_Frames, d.Translations_Count, Translation_Cursor, k, a, b, fraction);
        t = a->Translation + fraction * (b->Translation - a->Translation);
    }
    // On a wrap the translation jumps back, so the previous step is repeated instead. With
    // previous 8, current 9 and new 0.5, previous becomes -0.5 and the step is still 1.
    if (wrapped)
        Previous_Translation = Previous_Translation + t - Current_Translation;
    else
        Previous_Translation = Current_Translation;
    Current_Translation = t;
}

bool Animation_Class::In_Callback_Window(float phase) const
{
    const ANIMATION_DATA &d = *Key_Frames_Data;
    return Circular_Range_Compare(d.Callback_Start, d.Callback_End, phase) >= 0;
}

bool Animation_Class::Passed_Callback_Window(float from, float frames) const
{
    // A position now inside the range is left to the next Next_Frame, which fires on entry;
    // answering true here would fire twice.
    if (frames <= 0 || In_Callback_Window(Inv_Frame_Span * Current_Frame))
        return false;
    // A step of a full span or more crosses everything. Otherwise neither end lies in the range,
    // so finding its start between them is enough: from 0.2 to 0.5 passes a range of 0.3 to 0.4.
    return frames * Inv_Frame_Span >= 1.0f ||
           Circular_Range_Compare(from, Inv_Frame_Span * Current_Frame, Key_Frames_Data->Callback_Start) >= 0;
}

void Animation_Class::Next_Frame(void *owner, Matrix_3D_Class &out, float dt)
{
    if (!Key_Frames_Data)
        return;
    const ANIMATION_DATA &d = *Key_Frames_Data;
    const float from = Inv_Frame_Span * Current_Frame;
    if (d.Callback) {
        const bool inside = In_Callback_Window(from);
        // Fires on entry only; the flag stays set while the position remains inside and rearms
        // once it has left.
        if (inside && !In_Callback_Range)
            d.Callback(owner);
        In_Callback_Range = inside;
    }
    Quaternion_Class q(1.0, 0.0, 0.0, 0.0);
    Vector_3D_Class t(0, 0, 0);
    const float frames = fps * dt;
    Interpolate_Frame(q, t, frames);
    // A fast animation (or a long frame) can step over the whole range
    // between two frames, where no position of a step lies in it: its
    // callback (a grenade's release, a blade's strike) still fires, once.
    if (d.Callback && !In_Callback_Range && Passed_Callback_Window(from, frames))
        d.Callback(owner);
    // Blending comes after the sample was recorded, so it alters the drawn pose but not
    // Get_Linear_Step.
    if (Blending)
        Blend(q, t);
    out = Pose(q, t);
}

void Animation_Class::Set_Blending_Mode(Quaternion_Class &q, Vector_3D_Class &t)
{
    Blending = true;
    Blend_Step = 0;
    Blend_Steps = ANIMATION_BLEND_STEPS;
    Inv_Blend_Steps = 1.0f / ANIMATION_BLEND_STEPS;
    Blend_Rotation = q;
    Blend_Translation = t;
}

void Animation_Class::Blend(Quaternion_Class &q, Vector_3D_Class &t)
{
    // Steps are counted in calls, not time: the old pose weighs 0.75, 0.5 and 0.25, and the fourth
    // call leaves the new pose as it is.
    if (++Blend_Step >= Blend_Steps) {
        Blending = false;
        return;
    }
    // A quaternion and its negative are the same rotation; flipping the sign makes Slerp take the
    // shorter way round.
    if (q.Dot_Product(Blend_Rotation) < 0)
        Blend_Rotation = Quaternion_Class(-Blend_Rotation.w, -Blend_Rotation.x, -Blend_Rotation.y, -Blend_Rotation.z);
    const double w = 1.0 - Blend_Step * Inv_Blend_Steps;
    q = q.Slerp(Blend_Rotation, w);
    // Only y is blended; x and z follow the new animation at once.
    t.y = t.y + (Blend_Translation.y - t.y) * w;
}

void Animation_Class::Set_Frame(Matrix_3D_Class &out, float fraction)
{
    if (!Key_Frames_Data)
        return;
    // Interpolate_Frame moves relative to the position, so it starts from zero here. Fraction 0.5
    // of a 31-frame span lands on 15, and 1 lands on 30, short of wrapping.
    Current_Frame = 0;
    Quaternion_Class q(1.0, 0.0, 0.0, 0.0);
    Vector_3D_Class t(0, 0, 0);
    Interpolate_Frame(q, t, fraction * static_cast<float>(Frame_Span - 1));
    // A jump is not motion, so the step is replaced by the data's average advance over one time
    // step, and Get_Linear_Step then returns v.
    Vector_3D_Class v = Key_Frames_Data->Meters_Per_Frame;
    v.Scale(Timer.Time_Step() * fps);
    Previous_Translation = Current_Translation - v;
    out = Pose(q, t);
}

void Animation_Class::Set_Frame(Matrix_3D_Class &out, int frame)
{
    if (!Key_Frames_Data)
        return;
    const int32_t count = Key_Frames_Data->Frame_Count;
    if (count == 0)
        return;
    Current_Frame = 0;
    // The remainder keeps the sign of frame, so -1 of 40 frames is lifted to 39. The zero count
    // was turned away above because it cannot divide.
    int f = frame % count;
    if (f < 0)
        f += count;
    Set_Frame(out, static_cast<float>(f) * Key_Frames_Data->Inv_Frame_Count);
}

void Animation_Class::Set_Frame(float fraction)
{
    if (Overlay)
        return;
    // Only the position and step matter here; the matrix is a throwaway shared by all players.
    static Matrix_3D_Class scratch;
    Set_Frame(scratch, fraction);
}

Animation_Set_Class::Animation_Set_Class(HIERARCHY_ANIMATION_SET *list) : CMetaClass(nullptr), Flag(false), List(list)
{
    MT7_ASSERT_MSG(List, "animatn", "List");
}

Animation_Set_Class::~Animation_Set_Class()
{
    // The set frees the list it was given, so whoever built the set must not delete that list
    // again.
    Delete_DirectX_Animation(List);
}
