// Animation_Class: the player of one ANIMATION_DATA for one part. It keeps
// its own position (frames) and frame rate, interpolates the keys
// (spherical for rotations, linear for translations), writes the pose into
// the part's transform, fires the data's frame callback when the position
// enters its range, blends a new animation in from the pose it replaces and
// keeps the translation of the last step. Players come from a pool whose
// storage is freed when the last player goes. Animation_Set_Class holds one
// animation set read from a file. Main thread (the pool is also safe for
// the loading thread).
#pragma once

#include <cstddef>
#include <cstdint>

#include "math3d/animatn.h"
#include "math3d/math3d.h"
#include "math3d/quat.h"
#include "math3d/vector3d.h"
#include "util/anim_set.h"
#include "util/metaclass.h"

enum {
    ANIMATION_BLEND_STEPS = 4,
    ANIMATION_LOOP_TRIM_FRAMES = 10,   // frames a looping span leaves out
};

class Animation_Class : public Ref_Class {
public:
    static void *operator new(std::size_t size);
    static void operator delete(void *p);

    explicit Animation_Class(ANIMATION_DATA &data, float FPS = 0);
    ~Animation_Class() override;
    Animation_Class(const Animation_Class &) = delete;
    Animation_Class &operator=(const Animation_Class &) = delete;

    void Play_Looping_Mode(bool looping);
    void Set_Frame_Rate(float fps);
    void Set_Overlay_Frame_Rate(float fps, bool overlay);
    float Get_Frame_Rate() const { return fps; }
    bool IsOverlay() const { return Overlay; }
    float Get_Current_Frame() const { return Current_Frame; }
    float Get_Inv_Frame_Count() const { return Inv_Frame_Span; }
    ANIMATION_DATA *Get_Key_Frames_Data() const { return Key_Frames_Data; }

    void Next_Frame(void *owner, Matrix_3D_Class &out, float dt);
    void Interpolate_Frame(Quaternion_Class &q, Vector_3D_Class &t, float frames);
    void Get_Rotation_Translation(Quaternion_Class &q, Vector_3D_Class &t) { Interpolate_Frame(q, t, 0); }
    void Set_Blending_Mode(Quaternion_Class &q, Vector_3D_Class &t);
    void Blend(Quaternion_Class &q, Vector_3D_Class &t);

    void Set_Frame(Matrix_3D_Class &out, float fraction);
    void Set_Frame(Matrix_3D_Class &out, int frame);
    void Set_Frame(float fraction);

    Vector_3D_Class Get_Linear_Step() const { return Current_Translation - Previous_Translation; }
    Vector_3D_Class Meters_per_Frames() const { return Key_Frames_Data->Meters_Per_Frame; }
    char *Get_Name() const { return Key_Frames_Data->Name; }
    void Set_Name(char *name) { Key_Frames_Data->Set_Name(name); }
    bool Get_Scale(float &x, float &y, float &z) const { return Key_Frames_Data->Get_Scale(x, y, z); }
    void Set_Scale(float x, float y, float z) { Key_Frames_Data->Set_Scale(x, y, z); }
    void Scale_Translations(Matrix_3D_Class &m) { Key_Frames_Data->Scale_Translations(m); }

    static int32_t Get_Object_Counter() { return Object_Counter; }

private:
    // The keys a and b around the position and the fraction between them.
    template <class Key>
    void Find_Keys(const Key *keys, int count, int32_t &cursor, int k, const Key *&a, const Key *&b,
                   double &fraction) const;

    // Whether the phase (0 to 1) lies in the data's callback range.
    bool In_Callback_Window(float phase) const;
    // Whether the step of `frames` from phase `from` to the present
    // position passed over the whole callback range.
    bool Passed_Callback_Window(float from, float frames) const;

    bool In_Callback_Range;
    bool Overlay;
    int32_t Frame_Span;
    float Inv_Frame_Span;
    int32_t Rotation_Cursor;
    int32_t Translation_Cursor;
    float fps;
    float Current_Frame;
    Vector_3D_Class Previous_Translation;
    Vector_3D_Class Current_Translation;
    ANIMATION_DATA *Key_Frames_Data;
    Animation_Class *Next_Free;   // null: a free block keeps its link in its own first bytes
    bool Blending;
    int32_t Blend_Step;
    int32_t Blend_Steps;
    float Inv_Blend_Steps;
    Quaternion_Class Blend_Rotation;
    Vector_3D_Class Blend_Translation;

    static int32_t Object_Counter;
    static void *Purge;
};

// One animation set of a state machine; owns its list.
class Animation_Set_Class : public CMetaClass {
public:
    explicit Animation_Set_Class(HIERARCHY_ANIMATION_SET *List);
    ~Animation_Set_Class() override;

    bool Flag;
    HIERARCHY_ANIMATION_SET *List;
};
