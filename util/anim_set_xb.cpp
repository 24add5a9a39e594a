/*
 * Serialises animation sets into a tagged stream that the binary loader can walk: a set count,
 * then for each set its animations and a close tag. No animation count is stored, so the tags
 * alone mark where an animation or a set ends. The functions share one Byte_Writer, and the order
 * of their calls is the file layout.
 */
#include "util/anim_set_xb.h"

#include "util/byte_writer.h"

namespace {

void Write_Rotations(Byte_Writer &out, const ANIMATION_DATA &a)
{
    out.I32(ANIMATION_KEY_ROTATION);
    out.I32(a.Rotations_Count);
    for (int i = 0; i < a.Rotations_Count; ++i) {
        const ROTATION_KEY_FRAME_CLASS &k = a.Rotations_Key_Frames[i];
        out.I32(k.Frame);
        out.F32(static_cast<float>(k.Q.w));
        out.F32(static_cast<float>(k.Q.x));
        out.F32(static_cast<float>(k.Q.y));
        out.F32(static_cast<float>(k.Q.z));
    }
}

void Write_Translations(Byte_Writer &out, const ANIMATION_DATA &a)
{
    out.I32(ANIMATION_KEY_TRANSLATION);
    out.I32(a.Translations_Count);
    for (int i = 0; i < a.Translations_Count; ++i) {
        const TRANSLATION_KEY_FRAME_CLASS &k = a.Translations_Key_Frames[i];
        out.I32(k.Frame);
        out.F32(static_cast<float>(k.Translation.x));
        out.F32(static_cast<float>(k.Translation.y));
        out.F32(static_cast<float>(k.Translation.z));
    }
}

// A single key at frame 0 is enough, as the reader keeps the values of the first scale key alone.
void Write_Scale(Byte_Writer &out, const ANIMATION_DATA &a)
{
    out.I32(ANIMATION_KEY_SCALE);
    out.I32(1);
    out.I32(0);
    out.F32(a.Scale_X);
    out.F32(a.Scale_Y);
    out.F32(a.Scale_Z);
}

void Write_Animation(Byte_Writer &out, const ANIMATION_DATA &a)
{
    out.I32(ANIMATION_XB_ANIMATION);
    out.String(a.Name ? a.Name : "");
    out.I32(ANIMATION_XB_KEY);
    Write_Rotations(out, a);
    out.I32(ANIMATION_XB_KEY);
    Write_Translations(out, a);
    if (a.Scaled) {
        out.I32(ANIMATION_XB_KEY);
        Write_Scale(out, a);
    }
    out.I32(ANIMATION_XB_CLOSE);
}

} // namespace

std::vector<uint8_t> Build_Animation_Binary(HIERARCHY_ANIMATION_SET *const *sets, int count)
{
    Byte_Writer body;
    body.I32(count);
    for (int i = 0; i < count; ++i) {
        for (const HIERARCHY_ANIMATION_SET *node = sets[i]; node; node = node->next) {
            // Nodes without data are skipped; a set with nothing else becomes a lone close tag,
            // which reads back as one empty node.
            if (node->animation)
                Write_Animation(body, *node->animation);
        }
        body.I32(ANIMATION_XB_CLOSE);
    }
    // Wrapping comes last because the checksum and size depend on the finished body.
    return Wrap_Checksummed(body.Bytes);
}

bool Save_Animation_Binary(const char *path, HIERARCHY_ANIMATION_SET *const *sets, int count)
{
    return Write_Bytes(path, Build_Animation_Binary(sets, count));
}
