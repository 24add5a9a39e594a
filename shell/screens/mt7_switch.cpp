/*
 * Gives a switch a text colour that depends on its state. The layout constructor reads the colours
 * once, and both draw methods pick one from the current state just before handing over to
 * ovu_Switch. Nothing is drawn here directly.
 */
#include "shell/screens/mt7_switch.h"

#include "shell/screens/mt7_ldlattr.h"

mt7_Switch::mt7_Switch(OVU_ERRCODE *err, unsigned long id, char *ldlBlock,
                       ovu_ControlCallback callback, void *cookie)
    : ovu_ImageBase(ldlBlock), ovu_TextBase(ldlBlock, nullptr),
      ovu_Switch(err, id, ldlBlock, callback, cookie)
{
    if (*err != OVU_ERRCODE_SUCCESS)
        return;
    *err = mt7_ReadTextColor(ldlBlock, ".color0", &m_color0);
    // Colour 0 is the basis for the others, so a failure to read it fails the whole construction.
    if (*err != OVU_ERRCODE_SUCCESS)
        return;
    // Sets the fallback before the two reads below, which may then overwrite it.
    m_color1 = m_disabledColor = m_color0;
    OVU_ERRCODE e1 = mt7_ReadTextColor(ldlBlock, ".color1", &m_color1);
    OVU_ERRCODE e2 = mt7_ReadTextColor(ldlBlock, ".disabledcolor0", &m_disabledColor);
    // Of the errors from these two reads only OVU_ERRCODE_NOBLOCK is passed on; with another code
    // the construction still counts as successful.
    if (e1 == OVU_ERRCODE_NOBLOCK || e2 == OVU_ERRCODE_NOBLOCK)
        *err = OVU_ERRCODE_NOBLOCK;
}

// Reads no layout, so all three colours keep their initial 0, and that is what the text is drawn
// with in states 0 to 2.
mt7_Switch::mt7_Switch(OVU_ERRCODE *err, unsigned long id, long x, long y, long width, long height,
                       ovu_ControlCallback callback, void *cookie)
    : ovu_ImageBase(2, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY,
                    OVU_IMAGEBASE_BLTFLAG_COPY),
      ovu_TextBase("", 0), ovu_Switch(err, id, x, y, width, height, callback, cookie, 0, 2)
{
}

// A state outside 0 to 2 leaves the text colour as it was last set.
void mt7_Switch::ChooseTextColor()
{
    // The disabled colour is read with the others but no state shows it.
    if (GetState() == 0 || GetState() == 1)
        SetTextColor(m_color0);
    else if (GetState() == 2)
        SetTextColor(m_color1);
}

OVU_ERRCODE mt7_Switch::DrawThis(ovu_Surface *surface, long x, long y, tagRECT *rect)
{
    // Chosen at each draw because the state may have changed since the last one; the colour has to
    // be set before the base class draws the text.
    ChooseTextColor();
    return ovu_Switch::DrawThis(surface, x, y, rect);
}

// Makes the same choice as DrawThis, so drawing the text alone gives the same colour.
OVU_ERRCODE mt7_Switch::DrawThisOnlyText(ovu_Surface *surface, long x, long y)
{
    ChooseTextColor();
    return ovu_Switch::DrawThisOnlyText(surface, x, y);
}
