// Frame-by-frame texture animation. A CTextureAnimationDef names a texture
// and lists the corners of its frames inside it (from an ANIM_PARAM its
// creator fills); a CTextureAnimation steps through those frames over a
// duration and hands out the current frame's texture rectangle and
// material. Time runs only once the first frame has been asked for.
// The definition is reference counted; each animation holds one reference.
// Main thread only.
#pragma once

#include <cstdint>

#include "host/ref_class.h"

class FACE_MATERIAL;

constexpr int ANIM_TEXTURE_NAME_SIZE = 128;

// A frame's corner in the texture.
struct ANIM_UV {
    float u, v;
};

struct ANIM_PARAM {
    uint8_t reserved[16];   // copied, not read
    char textureName[ANIM_TEXTURE_NAME_SIZE];
    int32_t frameCount;
    ANIM_UV *frames;        // frameCount corners, owned by the creator
    float frameWidth, frameHeight;
    uint32_t userWord;      // handed out with every frame
};

class CTextureAnimationDef : public Ref_Class {
public:
    explicit CTextureAnimationDef(ANIM_PARAM *param);
    ~CTextureAnimationDef() override;

    ANIM_PARAM param;
    FACE_MATERIAL *material;
};

// What CurrentFrame hands out.
struct ANIM_FRAME {
    float umin, vmin, umax, vmax;
    uint32_t userWord;
    FACE_MATERIAL *material;
};

class CTextureAnimation {
public:
    CTextureAnimation(CTextureAnimationDef *def, float duration);
    ~CTextureAnimation();
    CTextureAnimation(const CTextureAnimation &) = delete;
    CTextureAnimation &operator=(const CTextureAnimation &) = delete;

    void Animate(double dt);
    bool Is_Done() const { return done != 0; }
    // The current frame; from the first call on, time runs.
    ANIM_FRAME *CurrentFrame();
    int Frame() const { return frame; }

private:
    CTextureAnimationDef *def;
    float duration;
    int32_t frame;
    float frameTime;
    float timeLeft;
    uint8_t fresh;
    uint8_t done;
    ANIM_FRAME output;
};
