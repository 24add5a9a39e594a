/*
 * Steps a button through its image groups from the idle call. Idle advances m_frame once the
 * period has passed and sets m_framePending; either draw override clears it, and until then Idle
 * does nothing, so no frame is passed over undrawn.
 */
#include "shell/screens/mt7_animatedbutton.h"

#include "common/core/ovu_drawflags.h"
#include "host/win32_time.h"
#include "shell/screens/mt7_ldlattr.h"

mt7_AnimatedButton::mt7_AnimatedButton(OVU_ERRCODE *err, unsigned long id, char *ldlBlock,
                                       ovu_ControlCallback callback, void *cookie)
    : ovu_ImageBase(ldlBlock), ovu_TextBase(ldlBlock, nullptr),
      ovu_Button(err, id, ldlBlock, callback, cookie)
{
    if (*err == OVU_ERRCODE_SUCCESS)
        m_period = static_cast<int32_t>(mt7_LdlInt(mt7_LdlBlock(ldlBlock), "period", 0));
}

mt7_AnimatedButton::mt7_AnimatedButton(OVU_ERRCODE *err, unsigned long id, long x, long y,
                                       long width, long height, ovu_ControlCallback callback,
                                       void *cookie)
    : ovu_ImageBase(0, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY,
                    OVU_IMAGEBASE_BLTFLAG_COPY),
      ovu_TextBase("", 0), ovu_Button(err, id, x, y, width, height, callback, cookie)
{
}

void mt7_AnimatedButton::SetAnimate(long animate)
{
    m_animate = static_cast<int32_t>(animate);
    // With the last change at 0 the next Idle normally steps at once. m_frame is kept, so the
    // animation goes on from where it stopped.
    m_lastChange = 0;
    m_framePending = 0;
}

long mt7_AnimatedButton::StateImageGroup() const
{
    if (m_animate)
        return m_frame;
    return IsDown() ? 1 : 0;
}

OVU_ERRCODE mt7_AnimatedButton::Idle()
{
    if (!m_animate || m_framePending)
        return OVU_ERRCODE_UNHANDLED;
    uint32_t now = GetTickCount();
    // The unsigned subtraction stays right when the tick count wraps. A period of 100 steps at 101
    // ms, not at 100.
    if (static_cast<long>(now - m_lastChange) <= m_period)
        return OVU_ERRCODE_UNHANDLED;
    // With three groups the frames run 1, 2, 0, 1.
    if (++m_frame >= NumStateImageGroups())
        m_frame = 0;
    m_lastChange = now;
    m_framePending = 1;
    ShouldDraw(OVU_DRAWFLAG_UPDATE);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE mt7_AnimatedButton::DrawThis(ovu_Surface *surface, long x, long y, tagRECT *rect)
{
    if (m_animate)
        m_framePending = 0;
    return ovu_Button::DrawThis(surface, x, y, rect);
}

OVU_ERRCODE mt7_AnimatedButton::DrawThisNotText(ovu_Surface *surface, long x, long y,
                                                tagRECT *rect)
{
    if (m_animate)
        m_framePending = 0;
    return ovu_Button::DrawThisNotText(surface, x, y, rect);
}
