// ANIMATION_DATA: the key frames of one animated part (unit-quaternion
// rotation keys and translation keys at whole frames), rebased to frame 0
// with a closing key after the last, plus the values the players derive
// (frame count, translation per frame), a scale and a frame callback. One
// data is shared, by reference, by every player that plays it; it is built
// once and then read. Main thread only.
#pragma once

#include <cstdint>
#include <cstdio>

#include "math3d/math3d.h"
#include "math3d/quat.h"
#include "math3d/vector3d.h"
#include "util/metaclass.h"

// Key records as readers hand them over.
struct ROTATION_KEY_FRAME {
    int32_t Frame;
    float w, x, y, z;
};
struct TRANSLATION_KEY_FRAME {
    int32_t Frame;
    float x, y, z;
};

// Key records as stored.
struct ROTATION_KEY_FRAME_CLASS {
    ROTATION_KEY_FRAME_CLASS() : Frame(0), Q(1.0, 0.0, 0.0, 0.0) {}
    int32_t Frame;
    Quaternion_Class Q;
};
struct TRANSLATION_KEY_FRAME_CLASS {
    TRANSLATION_KEY_FRAME_CLASS() : Frame(0), Translation(0.0, 0.0, 0.0) {}
    int32_t Frame;
    Vector_3D_Class Translation;
};

enum {
    ANIMATION_SPARE_KEYS = 2,          // the closing key and one unused entry
    ANIMATION_OPTIMUM_WORK_KEYS = 512, // keys one reduction phase works on
};

// How far from unit length a rotation key may be.
constexpr double ANIMATION_UNIT_TOLERANCE = 1e-4;

class ANIMATION_DATA : public CMetaClass {
public:
    typedef void (*Frame_Callback)(void *owner);

    ANIMATION_DATA(char *name, int rotations, ROTATION_KEY_FRAME *rotation_keys, int translations,
                   TRANSLATION_KEY_FRAME *translation_keys, bool scaled, float x, float y, float z);
    explicit ANIMATION_DATA(char *name);
    ~ANIMATION_DATA() override;

    // Whether keys from outside (a file) meet the constructor's contract:
    // rotation keys, or at least two translation keys; frames
    // strictly increasing within a sane range, unit rotation keys. Readers
    // refuse keys that do not, rather than let the constructor stop.
    static bool Keys_Acceptable(int rotations, const ROTATION_KEY_FRAME *rotation_keys, int translations,
                                const TRANSLATION_KEY_FRAME *translation_keys);

    void Set_Rotations(int count, ROTATION_KEY_FRAME *keys);
    void Set_Translations(int count, TRANSLATION_KEY_FRAME *keys);
    void Set_Callback(Frame_Callback callback, float start, float end);
    bool Get_Scale(float &x, float &y, float &z) const;
    void Set_Scale(float x, float y, float z);
    void Scale_Translations(Matrix_3D_Class &m);
    void Compute_Optimum_Animation();
    bool Load(FILE *file);
    bool Save(FILE *file);

    bool Scaled;
    int32_t Frame_Count;
    int32_t Rotations_Count;
    int32_t Translations_Count;
    float Callback_Start;
    float Callback_End;
    float Scale_X, Scale_Y, Scale_Z;
    float Inv_Frame_Count;
    Frame_Callback Callback;
    Vector_3D_Class Meters_Per_Frame;
    ROTATION_KEY_FRAME_CLASS *Rotations_Key_Frames;
    TRANSLATION_KEY_FRAME_CLASS *Translations_Key_Frames;

private:
    void Derive_Values();
    void Optimize_Translations();
    void Optimize_Rotations();
};
