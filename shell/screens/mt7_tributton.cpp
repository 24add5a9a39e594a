/*
 * Extends a multi-colour button with double-click and right-button notifications and with repeated
 * ones while a press is held. A double click or a right press goes through StartRepeat, which
 * marks the button down and resets the repeat count. PostChildrenCallback then sends the repeats
 * until m_repeating is cleared, which the right-button drop handlers do here.
 */
#include "shell/screens/mt7_tributton.h"

#include "common/core/ovu_drawflags.h"

mt7_triButton::mt7_triButton(OVU_ERRCODE *err, unsigned long id, char *ldlBlock,
                             ovu_ControlCallback callback, void *cookie)
    : ovu_ImageBase(ldlBlock), ovu_TextBase(ldlBlock, nullptr),
      mt7_MultiColorButton(err, id, ldlBlock, callback, cookie)
{
}

mt7_triButton::mt7_triButton(OVU_ERRCODE *err, unsigned long id, long x, long y, long width,
                             long height, ovu_ControlCallback callback, void *cookie)
    : ovu_ImageBase(0, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY,
                    OVU_IMAGEBASE_BLTFLAG_COPY),
      ovu_TextBase("", 0),
      mt7_MultiColorButton(err, id, x, y, width, height, callback, cookie)
{
}

void mt7_triButton::StartRepeat(ovu_MouseEvent *event)
{
    SetFlags(OVU_CONTROL_DOWN | OVU_CONTROL_ACTIVE, true);
    ShouldDraw(OVU_DRAWFLAG_LGRABINSIDE);
    m_repeating = 1;
    m_repeatCount = 0;
    // The initial delay is measured from the time of the press.
    m_startWaitTime = event ? event->time : 0;
}

OVU_ERRCODE mt7_triButton::MouseLDoubleClickInside(ovu_MouseEvent *event)
{
    if (!TakeCapture())
        return MouseLGrabOutside(event);
    // A press without its sound: the first click of the pair played it.
    HideTipWindow();
    SetMouseOwnership();
    SetKeyboardFocus();
    m_mouseReaction = OVU_ERRCODE_TAKEN;
    StartRepeat(event);
    Notify(MT7_TRIBUTTON_DOUBLECLICK, 0);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE mt7_triButton::MouseRGrabInside(ovu_MouseEvent *event)
{
    if (!TakeCapture())
        return MouseRGrabOutside(event);
    BeginPress();
    StartRepeat(event);
    Notify(MT7_TRIBUTTON_RIGHTDOWN, 0);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE mt7_triButton::MouseRDropInside(ovu_MouseEvent *event)
{
    if (!TakeCapture())
        return MouseRDropOutside(event);
    // Only a press that began on this button counts as a click. A right button let go here after a
    // press elsewhere just lights the button up.
    if (m_whichOwnsMouse == this) {
        ReleaseMouseOwnership();
        PlaySound(OVU_SOUNDBASE_EXECUTE);
        SetFlags(OVU_CONTROL_DOWN | OVU_CONTROL_ACTIVE, false);
        ShouldDraw(OVU_DRAWFLAG_LDROPINSIDE);
        m_repeating = 0;
        m_mouseReaction = OVU_ERRCODE_TAKEN;
        // Sent last, so the callback finds the button already up, the mouse released and the
        // repeat stopped.
        Notify(MT7_TRIBUTTON_RIGHTCLICK, 0);
        return OVU_ERRCODE_SUCCESS;
    }
    PlaySound(OVU_SOUNDBASE_ACTIVATE);
    SetFlags(OVU_CONTROL_ACTIVE, true);
    MarkHandled();
    return OVU_ERRCODE_SUCCESS;
}

// The right press has no drag-away of its own (the left one's stops the
// press as the pointer leaves): letting go outside ends it here, or it would
// go on repeating and stay drawn down.
OVU_ERRCODE mt7_triButton::MouseRDropOutside(ovu_MouseEvent *)
{
    if (m_whichOwnsMouse != this)
        return OVU_ERRCODE_SUCCESS;
    ReleaseMouseOwnership();
    MarkHandled();
    SetFlags(OVU_CONTROL_DOWN | OVU_CONTROL_ACTIVE, false);
    m_repeating = 0;
    ShouldDraw(OVU_DRAWFLAG_LDROPOUTSIDE);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE mt7_triButton::PostChildrenCallback(ovu_MouseEvent *event)
{
    if (!m_repeating || !event)
        return OVU_ERRCODE_SUCCESS;
    uint32_t now = event->time;
    // Both waits must be over: the delay since the press and the gap since the last repeat. With a
    // delay of 400 and a gap of 100, a press at 1000 repeats at the first event after 1400; if
    // that comes at 1410, the next is due after 1510.
    if (now - m_startWaitTime <= m_timeOut || now - m_lastRepeatTime <= m_repeatTime)
        return OVU_ERRCODE_SUCCESS;
    m_lastRepeatTime = now;
    ++m_repeatCount;
    Notify(OVU_BUTTON_ACTION_DOWN, static_cast<unsigned long>(m_repeatCount));
    // Once the count reaches kHeldRepeats, each further repeat sends the held notice too, after
    // its numbered one, so a receiver must expect it more than once per press.
    if (m_repeatCount >= kHeldRepeats)
        Notify(MT7_TRIBUTTON_HELD, 0);
    return OVU_ERRCODE_SUCCESS;
}
