/*
 * Builds a text control that has no callback. The two constructors differ in whether place, text
 * and picture come from a layout block or from arguments, then finish alike.
 */
#include "common/widgets/ovu_static.h"

namespace {
const char kStaticTextKey[] = "text";
}

ovu_Static::ovu_Static(int mostDerived, OVU_ERRCODE *err, unsigned long id, char *ldlBlock)
    : ovu_ImageBase(ldlBlock), ovu_TextBase(ldlBlock, kStaticTextKey),
      ovu_Control(mostDerived, err, id, ldlBlock, nullptr, nullptr)
{
    // After a failed base set-up nothing more is done; with a null err a failure goes unseen here
    // and set-up goes on.
    if (err && *err != OVU_ERRCODE_SUCCESS)
        return;
    SetBlindness(1);
    SetDrawMask(OVU_DRAW_UPDATE);
}

ovu_Static::ovu_Static(int mostDerived, OVU_ERRCODE *err, unsigned long id, long x, long y,
                       long width, long height, const char *text, unsigned long maxLength)
    : ovu_ImageBase(0, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY,
                    OVU_IMAGEBASE_BLTFLAG_COPY),
      ovu_TextBase(text, maxLength),
      ovu_Control(mostDerived, err, id, x, y, width, height, nullptr, nullptr)
{
    if (err && *err != OVU_ERRCODE_SUCCESS)
        return;
    SetBlindness(1);
    SetDrawMask(OVU_DRAW_UPDATE);
}
