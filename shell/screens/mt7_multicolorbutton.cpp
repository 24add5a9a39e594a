/*
 * Gives a button's text the colour of its current state just before the base button draws it. The
 * layout constructor reads the colours once, and both draw methods choose among them anew on each
 * call, so a state change needs no extra bookkeeping here. A button built from coordinates reads
 * no layout and keeps all its colours at zero.
 */
#include "shell/screens/mt7_multicolorbutton.h"

#include "shell/screens/mt7_ldlattr.h"

mt7_MultiColorButton::mt7_MultiColorButton(OVU_ERRCODE *err, unsigned long id, char *ldlBlock,
                                           ovu_ControlCallback callback, void *cookie)
    : ovu_ImageBase(ldlBlock), ovu_TextBase(ldlBlock, nullptr),
      ovu_Button(err, id, ldlBlock, callback, cookie)
{
    // A failed base construction keeps its own error code, and the colours are then not read.
    if (*err == OVU_ERRCODE_SUCCESS)
        *err = ReadColors(ldlBlock);
}

mt7_MultiColorButton::mt7_MultiColorButton(OVU_ERRCODE *err, unsigned long id, long x, long y,
                                           long width, long height, ovu_ControlCallback callback,
                                           void *cookie)
    : ovu_ImageBase(0, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY,
                    OVU_IMAGEBASE_BLTFLAG_COPY),
      ovu_TextBase("", 0), ovu_Button(err, id, x, y, width, height, callback, cookie)
{
}

OVU_ERRCODE mt7_MultiColorButton::ReadColors(char *ldlBlock)
{
    OVU_ERRCODE err = mt7_ReadTextColor(ldlBlock, ".color0", &m_normalColor);
    if (err != OVU_ERRCODE_SUCCESS)
        return err;
    // The fallbacks go in before the optional blocks are read, so the normal colour has to be
    // known first.
    m_activeColor = m_downColor = m_disabledColor = m_normalColor;
    // An unreadable active colour block is let go: the normal colour serves.
    mt7_ReadTextColor(ldlBlock, ".activecolor0", &m_activeColor);
    err = mt7_ReadTextColor(ldlBlock, ".color1", &m_downColor);
    if (err == OVU_ERRCODE_NOBLOCK)
        return err;
    err = mt7_ReadTextColor(ldlBlock, ".disabledcolor0", &m_disabledColor);
    return err == OVU_ERRCODE_NOBLOCK ? err : OVU_ERRCODE_SUCCESS;
}

// The order of the tests is the priority: disabled beats pressed, and pressed beats mouse over, so
// a button held down under the mouse shows the pressed colour.
void mt7_MultiColorButton::ChooseTextColor()
{
    if (IsDisabled())
        SetTextColor(m_disabledColor);
    else if (IsDown())
        SetTextColor(m_downColor);
    else if (IsActive())
        SetTextColor(m_activeColor);
    else
        SetTextColor(m_normalColor);
}

OVU_ERRCODE mt7_MultiColorButton::DrawThis(ovu_Surface *surface, long x, long y, tagRECT *rect)
{
    // A hidden button counts as drawn successfully, so callers see no error for it.
    if (IsHidden())
        return OVU_ERRCODE_SUCCESS;
    ChooseTextColor();
    return ovu_Button::DrawThis(surface, x, y, rect);
}

OVU_ERRCODE mt7_MultiColorButton::DrawThisOnlyText(ovu_Surface *surface, long x, long y)
{
    if (IsHidden())
        return OVU_ERRCODE_SUCCESS;
    ChooseTextColor();
    return ovu_Button::DrawThisOnlyText(surface, x, y);
}
