/*
 * Turns mouse and keyboard input into presses, repeats and clicks of a push button. A press sets
 * the down and active flags, starts the repeat state and notifies DOWN with 0; a release inside,
 * or a key-up, clears them and notifies CLICK. Mouse handlers act for the control recorded in
 * m_whichOwnsMouse, and the keyboard path stands aside while that is set. PostChildrenCallback
 * reads the shared repeat fields to send further DOWN notices.
 */
#include "common/widgets/ovu_button.h"

#include "common/core/ovu_drawflags.h"

ovu_Button::ovu_Button(OVU_ERRCODE *err, unsigned long id, char *ldlBlock,
                       ovu_ControlCallback callback, void *cookie)
    : ovu_ImageBase(ldlBlock), ovu_TextBase(ldlBlock, nullptr),
      ovu_StateControl(1, err, id, ldlBlock, callback, cookie)
{
    InitButton();
}

// Starts with empty text and plain copy blits, since no block supplies images or a caption.
ovu_Button::ovu_Button(OVU_ERRCODE *err, unsigned long id, long x, long y, long width, long height,
                       ovu_ControlCallback callback, void *cookie)
    : ovu_ImageBase(0, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY,
                    OVU_IMAGEBASE_BLTFLAG_COPY),
      ovu_TextBase("", 0), ovu_StateControl(1, err, id, x, y, width, height, callback, cookie)
{
    InitButton();
}

void ovu_Button::InitButton()
{
    m_repeating = 0;
    m_repeatCount = 0;
    m_attributes &= ~OVU_CONTROL_DOWN;
}

OVU_ERRCODE ovu_Button::ResetThis()
{
    m_repeating = 0;
    m_repeatCount = 0;
    return ovu_StateControl::ResetThis();
}

// ---- mouse ----------------------------------------------------------------------------

OVU_ERRCODE ovu_Button::MouseLGrabInside(ovu_MouseEvent *event)
{
    // Without the capture the event is handled as a grab outside, so no press begins.
    if (!TakeCapture())
        return MouseLGrabOutside(event);
    BeginPress();
    SetFlags(OVU_CONTROL_DOWN | OVU_CONTROL_ACTIVE, true);
    ShouldDraw(OVU_DRAWFLAG_LGRABINSIDE);
    m_repeating = 1;
    m_repeatCount = 0;
    m_startWaitTime = event ? event->time : 0;
    Notify(OVU_BUTTON_ACTION_DOWN, 0);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Button::MouseLDragOver(ovu_MouseEvent *event)
{
    if (!TakeCapture())
        return MouseLDragOutside(event);
    // A drag that began on another control must not press this one.
    if (m_whichOwnsMouse != this)
        return OVU_ERRCODE_SUCCESS;
    PlaySound(OVU_SOUNDBASE_ENGAGE);
    MarkHandled();
    SetFlags(OVU_CONTROL_DOWN | OVU_CONTROL_ACTIVE, true);
    ShouldDraw(OVU_DRAWFLAG_LDRAGOVER);
    m_repeating = 1;
    return OVU_ERRCODE_SUCCESS;
}

// Keeps the mouse ownership, so dragging back over resumes the press. m_startWaitTime and
// m_repeatCount also stay, so the repeat delay is not restarted and the numbering continues.
OVU_ERRCODE ovu_Button::MouseLDragAway(ovu_MouseEvent *)
{
    if (m_whichOwnsMouse != this)
        return OVU_ERRCODE_SUCCESS;
    PlaySound(OVU_SOUNDBASE_DISENGAGE);
    MarkHandled();
    SetFlags(OVU_CONTROL_DOWN | OVU_CONTROL_ACTIVE, false);
    ShouldDraw(OVU_DRAWFLAG_LDRAGAWAY);
    m_repeating = 0;
    Notify(OVU_BUTTON_ACTION_AWAY, 0);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Button::MouseLDropInside(ovu_MouseEvent *event)
{
    if (!TakeCapture())
        return MouseLDropOutside(event);
    if (m_whichOwnsMouse == this) {
        EndPressInside();
        SetFlags(OVU_CONTROL_DOWN | OVU_CONTROL_ACTIVE, false);
        ShouldDraw(OVU_DRAWFLAG_LDROPINSIDE);
        m_repeating = 0;
        Notify(OVU_BUTTON_ACTION_CLICK, 0);
        return OVU_ERRCODE_SUCCESS;
    }
    // The press began elsewhere, so this release gives no click.
    ForeignDropInside();
    return OVU_ERRCODE_SUCCESS;
}

// Ends the press without a click. The pressed flags and m_repeating are left alone here;
// MouseLDragAway clears them when the pointer leaves.
OVU_ERRCODE ovu_Button::MouseLDropOutside(ovu_MouseEvent *)
{
    if (m_whichOwnsMouse != this)
        return OVU_ERRCODE_SUCCESS;
    ReleaseMouseOwnership();
    MarkHandled();
    ShouldDraw(OVU_DRAWFLAG_LDROPOUTSIDE);
    return OVU_ERRCODE_SUCCESS;
}

// Auto-repeat rides on the mouse events that pass through the window.
OVU_ERRCODE ovu_Button::PostChildrenCallback(ovu_MouseEvent *event)
{
    if (!m_repeating || !event)
        return OVU_ERRCODE_SUCCESS;
    uint32_t now = event->time;
    // Both the initial delay and the gap since the last repeat must be exceeded, not just reached.
    // With m_timeOut 500, m_repeatTime 100 and a press at 1000, an event at 1500 does nothing, one
    // at 1501 sends repeat 1, and the next can come at 1602.
    if (now - m_startWaitTime <= m_timeOut || now - m_lastRepeatTime <= m_repeatTime)
        return OVU_ERRCODE_SUCCESS;
    m_lastRepeatTime = now;
    ++m_repeatCount;
    Notify(OVU_BUTTON_ACTION_DOWN, static_cast<unsigned long>(m_repeatCount));
    return OVU_ERRCODE_SUCCESS;
}

// ---- keyboard ---------------------------------------------------------------------------

OVU_ERRCODE ovu_Button::KeyboardCallback(ovu_KeyboardEvent *event)
{
    if (!event || m_whichOwnsMouse)
        return OVU_ERRCODE_SUCCESS;
    if (event->key != kKeyReturn && event->key != kKeySpace)
        return OVU_ERRCODE_SUCCESS;
    // Relies on m_keyboardEvent still holding the previous key event, not the one passed in.
    bool wasDown = m_keyboardEvent.keydown != 0;
    if (event->keydown) {
        // The keyboard repeats key-downs while a key is held: one press only.
        if (wasDown)
            return OVU_ERRCODE_SUCCESS;
        PlaySound(OVU_SOUNDBASE_ENGAGE);
        HideTipWindow();
        SetFlags(OVU_CONTROL_DOWN | OVU_CONTROL_ACTIVE, true);
        ShouldDraw(OVU_DRAWFLAG_KEYBOARD);
        m_repeating = 1;
        m_repeatCount = 0;
        m_startWaitTime = event->time;
        Notify(OVU_BUTTON_ACTION_DOWN, 0);
        return OVU_ERRCODE_SUCCESS;
    }
    // A key-up with no recorded key-down before it must not click.
    if (!wasDown)
        return OVU_ERRCODE_SUCCESS;
    PlaySound(OVU_SOUNDBASE_EXECUTE);
    SetFlags(OVU_CONTROL_DOWN | OVU_CONTROL_ACTIVE, false);
    ShouldDraw(OVU_DRAWFLAG_KEYBOARD);
    m_repeating = 0;
    Notify(OVU_BUTTON_ACTION_CLICK, 0);
    return OVU_ERRCODE_SUCCESS;
}
