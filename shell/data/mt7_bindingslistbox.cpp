/*
 * Turns a list box into one that captures the next control the player uses. A double click reports
 * MT7_BINDINGS_PRIMED and primes the box; the next accepted key, joystick or mouse event is then
 * reported through Notify and ends the capture. While the box is not primed, keys and joystick
 * events are ignored and mouse events go to the base class or are dropped. The handlers share
 * m_primed and m_lastTime, and a refused event leaves the box primed.
 */
#include "shell/data/mt7_bindingslistbox.h"

#include "common/core/ovu_mouseevent.h"

mt7_bindingsListBox::mt7_bindingsListBox(OVU_ERRCODE *err, unsigned long id, char *ldlBlock,
                                         ovu_ControlCallback callback, void *cookie)
    : ovu_ImageBase(ldlBlock), ovu_TextBase(ldlBlock, nullptr),
      mt7_triListBox(err, id, ldlBlock, callback, cookie)
{
    Init(err);
}

mt7_bindingsListBox::mt7_bindingsListBox(OVU_ERRCODE *err, unsigned long id, long x, long y,
                                         long width, long height, ovu_ControlCallback callback,
                                         void *cookie)
    : ovu_ImageBase(0, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY,
                    OVU_IMAGEBASE_BLTFLAG_COPY),
      ovu_TextBase("", 0),
      mt7_triListBox(err, id, x, y, width, height, callback, cookie)
{
    Init(err);
}

void mt7_bindingsListBox::Init(OVU_ERRCODE *err)
{
    // After an error in a base constructor the keyboard is not grabbed.
    if (*err != OVU_ERRCODE_SUCCESS)
        return;
    m_lastKey = 0;
    m_lastTime = 0;
    m_primed = 0;
    // Keys must reach the box wherever the keyboard focus is.
    GrabKeyboard();
}

// Clears the primed state before notifying, so an event that arrives while the notification is
// handled is not captured as a second control.
void mt7_bindingsListBox::Report(unsigned long code, const void *event)
{
    m_primed = 0;
    Notify(code, static_cast<unsigned long>(reinterpret_cast<uintptr_t>(event)));
}

// Refuses the control taken last if it comes again within the timeout, as a held key does; a
// different control is accepted at once. The unsigned subtraction stays right when the clock
// wraps.
bool mt7_bindingsListBox::TakeControl(uint32_t control, uint32_t time)
{
    if (control == m_lastKey && time - m_lastTime <= GetTimeOut())
        return false;
    m_lastKey = control;
    m_lastTime = time;
    return true;
}

OVU_ERRCODE mt7_bindingsListBox::KeyboardCallback(ovu_KeyboardEvent *event)
{
    if (!event || m_whichOwnsMouse || !m_primed)
        return OVU_ERRCODE_SUCCESS;
    HideTipWindow();
    if (event->keydown && TakeControl(event->key, event->time))
        Report(MT7_BINDINGS_KEY, event);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE mt7_bindingsListBox::JoystickCallback(ovu_JoystickEvent *event)
{
    if (!event || m_whichOwnsMouse || !m_primed)
        return OVU_ERRCODE_SUCCESS;
    HideTipWindow();
    if (event->changed && TakeControl(event->control, event->time))
        Report(MT7_BINDINGS_JOYSTICK, event);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE mt7_bindingsListBox::CaptureMouse(ovu_MouseEvent *event)
{
    HideTipWindow();
    if (!event || !TakesMouseAt(event->time))
        return OVU_ERRCODE_SUCCESS;
    // Only the time is recorded; m_lastKey still names the last key or joystick control.
    m_lastTime = event->time;
    Report(MT7_BINDINGS_MOUSE, event);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE mt7_bindingsListBox::MouseNoChange(ovu_MouseEvent *event)
{
    // The middle button and the wheel are picked out here; anything else goes to the list box even
    // while primed.
    if (m_primed && event && (event->mbutton || event->wheelUp || event->wheelDown))
        return CaptureMouse(event);
    return mt7_triListBox::MouseNoChange(event);
}

OVU_ERRCODE mt7_bindingsListBox::MouseMoveInside(ovu_MouseEvent *event)
{
    return m_primed ? CaptureMouse(event) : OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE mt7_bindingsListBox::MouseMoveOutside(ovu_MouseEvent *event)
{
    return m_primed ? CaptureMouse(event) : OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE mt7_bindingsListBox::MouseLGrabInside(ovu_MouseEvent *event)
{
    return m_primed ? CaptureMouse(event) : mt7_triListBox::MouseLGrabInside(event);
}

OVU_ERRCODE mt7_bindingsListBox::MouseLGrabOutside(ovu_MouseEvent *event)
{
    return m_primed ? CaptureMouse(event) : OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE mt7_bindingsListBox::MouseRGrabInside(ovu_MouseEvent *event)
{
    return m_primed ? CaptureMouse(event) : ovu_Region::MouseRGrabInside(event);
}

OVU_ERRCODE mt7_bindingsListBox::MouseRGrabOutside(ovu_MouseEvent *event)
{
    return m_primed ? CaptureMouse(event) : OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE mt7_bindingsListBox::MouseLDoubleClickInside(ovu_MouseEvent *event)
{
    // The list box handles the click first, so its own work is done before the report. Report
    // clears m_primed, which is a second reason to set it only afterwards.
    mt7_triListBox::MouseLDoubleClickInside(event);
    Report(MT7_BINDINGS_PRIMED, event);
    // Primed after the report, so that the action's work on the double
    // click captures nothing.
    m_primed = 1;
    return OVU_ERRCODE_SUCCESS;
}
