/*
 * Gives controls with several looks their shared press handling and drawing. The press helpers
 * play the sounds, take and release the mouse and set the reaction, for derived classes to call
 * from their mouse handlers. The three draw entry points lead to DrawStateParts, which draws the
 * parent beneath where needed, then the picture for the current state, then the text, and reports
 * the rectangle as dirty.
 */
#include "common/ovu_statecontrol.h"

#include "common/ovu_drawflags.h"
#include "common/ovu_surface.h"

// The image and text parts are virtual bases. These initializers take effect only when this class
// is the most derived one; a further derived class must initialize both itself.
ovu_StateControl::ovu_StateControl(int mostDerived, OVU_ERRCODE *err, unsigned long id,
                                   char *ldlBlock, ovu_ControlCallback callback, void *cookie)
    : ovu_ImageBase(ldlBlock), ovu_TextBase(ldlBlock, nullptr),
      ovu_Control(mostDerived, err, id, ldlBlock, callback, cookie)
{
}

ovu_StateControl::ovu_StateControl(int mostDerived, OVU_ERRCODE *err, unsigned long id, long x,
                                   long y, long width, long height, ovu_ControlCallback callback,
                                   void *cookie)
    : ovu_ImageBase(0, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY,
                    OVU_IMAGEBASE_BLTFLAG_COPY),
      ovu_TextBase("", 0), ovu_Control(mostDerived, err, id, x, y, width, height, callback, cookie)
{
}

// Fails when another region already sees the mouse. A repeated call by the present holder
// succeeds.
bool ovu_StateControl::TakeCapture()
{
    if (m_whichSeesMouse && m_whichSeesMouse != this)
        return false;
    SetWhichSeesMouse(this, 0);
    return true;
}

void ovu_StateControl::SetFlags(uint32_t bits, bool on)
{
    if (on)
        m_attributes |= bits;
    else
        m_attributes &= ~bits;
}

// The mouse ownership taken here is given back by EndPressInside, so a press and its drop must be
// paired.
void ovu_StateControl::BeginPress()
{
    PlaySound(OVU_SOUNDBASE_ENGAGE);
    HideTipWindow();
    SetMouseOwnership();
    SetKeyboardFocus();
    m_mouseReaction = OVU_ERRCODE_TAKEN;
}

void ovu_StateControl::EndPressInside()
{
    ReleaseMouseOwnership();
    PlaySound(OVU_SOUNDBASE_EXECUTE);
    m_mouseReaction = OVU_ERRCODE_TAKEN;
}

// Unlike EndPressInside, this releases no ownership and leaves the reaction to MarkHandled. It
// makes the control active and asks for a redraw.
void ovu_StateControl::ForeignDropInside()
{
    PlaySound(OVU_SOUNDBASE_ACTIVATE);
    MarkHandled();
    SetFlags(OVU_CONTROL_ACTIVE, true);
    ShouldDraw(OVU_DRAWFLAG_LDROPINSIDE);
}

// A hidden control, or one without a surface to draw on, counts as drawn and returns success.
OVU_ERRCODE ovu_StateControl::DrawStateParts(ovu_Surface *surface, long x, long y, tagRECT *rect,
                                             bool image, bool text)
{
    if (IsHidden())
        return OVU_ERRCODE_SUCCESS;
    surface = TargetSurface(surface);
    if (!surface)
        return OVU_ERRCODE_SUCCESS;
    tagRECT controlRect = ControlRect(x, y);
    if (image) {
        // A see-through picture shows what lies beneath it: the parent first.
        if (GetImageBltFlag() == OVU_IMAGEBASE_BLTFLAG_ALPHACHANNEL && m_parent) {
            tagRECT *under = rect ? rect : &controlRect;
            // The parent is drawn with the same choice of text as this control, so a pass without
            // text does not bring in the parent's text. Without a given rectangle just the
            // control's own area is restored.
            if (text)
                m_parent->DrawThis(surface, x + m_x, y + m_y, under);
            else
                m_parent->DrawThisNotText(surface, x + m_x, y + m_y, under);
        }
        long group = StateImageGroup();
        // A surface with an alpha surface gets the same state picture there too, ahead of its
        // colours.
        if (ovu_Surface *alpha = surface->GetAlphaSurface())
            DrawThisStateImageAlpha(group, alpha, &controlRect, rect);
        DrawThisStateImage(group, surface, &controlRect, rect);
        DrawOverImage(surface, &controlRect);
    }
    if (text) {
        tagRECT textRect = {controlRect.left - m_textDeflateX, controlRect.top - m_textDeflateY,
                            controlRect.right + m_textDeflateX, controlRect.bottom + m_textDeflateY};
        DrawThisText(surface, &textRect);
    }
    AddToWindowDirtyList(surface, &controlRect);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_StateControl::DrawThis(ovu_Surface *surface, long x, long y, tagRECT *rect)
{
    return DrawStateParts(surface, x, y, rect, true, true);
}

OVU_ERRCODE ovu_StateControl::DrawThisNotText(ovu_Surface *surface, long x, long y, tagRECT *rect)
{
    return DrawStateParts(surface, x, y, rect, true, false);
}

OVU_ERRCODE ovu_StateControl::DrawThisOnlyText(ovu_Surface *surface, long x, long y)
{
    return DrawStateParts(surface, x, y, nullptr, false, true);
}
