// mt7_bindingsListBox: the list of the key-binding screen. Besides being a
// list, it captures the input for the binding being edited: a double click
// on a row primes it, and the next key press, joystick control or mouse
// button or movement is passed once to its action (codes below, the event
// as the data word) instead of being handled as list input. The same key or
// joystick control, and any mouse input, repeated within the control's
// time-out is not passed again. UI thread only.
#pragma once

#include <cstdint>

#include "shell/screens/mt7_trilistbox.h"

enum : unsigned long {
    MT7_BINDINGS_KEY = 103,
    MT7_BINDINGS_JOYSTICK = 104,
    MT7_BINDINGS_MOUSE = 105,
    MT7_BINDINGS_PRIMED = 106,   // a double click on a row primed the box
};

class mt7_bindingsListBox : public mt7_triListBox {
public:
    mt7_bindingsListBox(OVU_ERRCODE *err, unsigned long id, char *ldlBlock,
                        ovu_ControlCallback callback, void *cookie);
    mt7_bindingsListBox(OVU_ERRCODE *err, unsigned long id, long x, long y, long width,
                        long height, ovu_ControlCallback callback, void *cookie);

    OVU_ERRCODE MouseMoveInside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseMoveOutside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLGrabInside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLGrabOutside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseRGrabInside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseRGrabOutside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLDoubleClickInside(ovu_MouseEvent *event) override;
    // The middle button and the wheel move nothing: they come as a state
    // without change of place or of the two main buttons.
    OVU_ERRCODE MouseNoChange(ovu_MouseEvent *event) override;
    // While waiting for an input to bind, a wheel turn is that input; else
    // it scrolls the commands.
    bool TakesWheel() const override { return !m_primed; }
    OVU_ERRCODE KeyboardCallback(ovu_KeyboardEvent *event) override;
    OVU_ERRCODE JoystickCallback(ovu_JoystickEvent *event) override;

    // The next input is captured without a double click.
    void PrimeBind() { m_primed = 1; }
    long IsPrimed() const { return m_primed; }
    // Whether mouse input read at `time` (ms) would be passed: not within
    // the time-out of the last mouse input passed.
    bool TakesMouseAt(uint32_t time) const { return time - m_lastTime > GetTimeOut(); }

private:
    void Init(OVU_ERRCODE *err);
    void Report(unsigned long code, const void *event);
    // A captured key or joystick control: false when it repeats the last
    // one within the time-out.
    bool TakeControl(uint32_t control, uint32_t time);
    // Mouse input while primed: reported unless within the time-out.
    OVU_ERRCODE CaptureMouse(ovu_MouseEvent *event);

    // The whole code: key codes run past one byte, and two keys sharing a
    // low byte are different keys.
    uint32_t m_lastKey = 0;
    uint32_t m_lastTime = 0;
    long m_primed = 0;
};
