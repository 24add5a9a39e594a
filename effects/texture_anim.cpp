/*
 * Steps an animation through its definition's frames and reports the current one. Animate uses up
 * the frame time set by the constructor, but does nothing until CurrentFrame has cleared fresh.
 * The reference held on the definition keeps the material alive for the frames handed out.
 */
#include "effects/texture_anim.h"

#include "effects/effect_material.h"
#include "render/face_material.h"

CTextureAnimationDef::CTextureAnimationDef(ANIM_PARAM *source) : param(*source), material(nullptr)
{
    param.textureName[ANIM_TEXTURE_NAME_SIZE - 1] = 0;   // an unterminated name ends at its field
    material = Make_Effect_Material(param.textureName);
}

CTextureAnimationDef::~CTextureAnimationDef()
{
    if (material)
        material->Release();
}

CTextureAnimation::CTextureAnimation(CTextureAnimationDef *definition, float seconds)
    : def(definition), duration(seconds), frame(0), frameTime(0), timeLeft(0), fresh(1), done(0), output{}
{
    def->Add_Ref();
    const int count = def->param.frameCount;
    // Four frames over 1 second get 0.2 seconds each, so done is set after about 0.8.
    frameTime = count > 1 ? duration / (count + 1) : duration;
    timeLeft = frameTime;
}

CTextureAnimation::~CTextureAnimation()
{
    def->Release();
}

void CTextureAnimation::Animate(double dt)
{
    if (fresh)
        return;
    timeLeft -= static_cast<float>(dt);
    const int last = def->param.frameCount - 1;
    // A frame time of 0 would never catch up: the last frame at once.
    if (frameTime <= 0) {
        frame = last;
        timeLeft = 0;
    }
    // A long step can pass several frames; going beyond the last one marks the end.
    while (timeLeft <= 0 && frame <= last) {
        timeLeft += frameTime;
        ++frame;
    }
    if (frame > last) {
        frame = last < 0 ? 0 : last;
        done = 1;
    }
}

ANIM_FRAME *CTextureAnimation::CurrentFrame()
{
    const ANIM_PARAM &p = def->param;
    const ANIM_UV corner = p.frames && frame < p.frameCount ? p.frames[frame] : ANIM_UV{0, 0};
    output = ANIM_FRAME{corner.u, corner.v, corner.u + p.frameWidth, corner.v + p.frameHeight, p.userWord,
                        def->material};
    fresh = 0;
    // Points into this object, so the next call overwrites it.
    return &output;
}
