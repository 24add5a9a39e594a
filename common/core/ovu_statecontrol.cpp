/*
 * Holds the steps that controls with changing states share: claiming the mouse, switching
 * attribute bits, and starting or ending a press. BeginPress takes mouse ownership and
 * EndPressInside gives it back, so the two belong together.
 */
#include "common/core/ovu_statecontrol.h"

#include "common/core/ovu_drawflags.h"
#include "common/core/ovu_surface.h"

ovu_StateControl::ovu_StateControl(int mostDerived, OVU_ERRCODE *err, unsigned long id,
                                   char *ldlBlock, ovu_ControlCallback callback, void *cookie)
    : ovu_ImageBase(ldlBlock), ovu_TextBase(ldlBlock, nullptr),
      ovu_Control(mostDerived, err, id, ldlBlock, callback, cookie)
{
}

// With no layout block to read, the image base starts in copy mode and the text is empty.
ovu_StateControl::ovu_StateControl(int mostDerived, OVU_ERRCODE *err, unsigned long id, long x,
                                   long y, long width, long height, ovu_ControlCallback callback,
                                   void *cookie)
    : ovu_ImageBase(0, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY,
                    OVU_IMAGEBASE_BLTFLAG_COPY),
      ovu_TextBase("", 0), ovu_Control(mostDerived, err, id, x, y, width, height, callback, cookie)
{
}

bool ovu_StateControl::TakeCapture()
{
    // Fails only when another control holds the mouse; the present holder may claim it again.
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
    // Only the mouse is let go here; nothing in this step gives up the keyboard focus that
    // BeginPress asked for.
    ReleaseMouseOwnership();
    PlaySound(OVU_SOUNDBASE_EXECUTE);
    m_mouseReaction = OVU_ERRCODE_TAKEN;
}

void ovu_StateControl::ForeignDropInside()
{
    PlaySound(OVU_SOUNDBASE_ACTIVATE);
    MarkHandled();
    // The active bit is set before the draw request, so a draw made in answer finds the control
    // active.
    SetFlags(OVU_CONTROL_ACTIVE, true);
    ShouldDraw(OVU_DRAWFLAG_LDROPINSIDE);
}

