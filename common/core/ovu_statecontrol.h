// ovu_StateControl: what the clickable widgets (buttons, switches, tabs,
// rangers) share on top of ovu_Control: drawing one state picture group
// with the text, the mouse-capture check of their press handlers, and
// setting attribute bits. It adds no fields. Main thread only.
#pragma once

#include "common/core/ovu_control.h"

class ovu_StateControl : public ovu_Control {
public:
    // As the control's; the most derived widget builds the picture and text
    // bases itself.
    ovu_StateControl(int mostDerived, OVU_ERRCODE *err, unsigned long id, char *ldlBlock,
                     ovu_ControlCallback callback, void *cookie);
    ovu_StateControl(int mostDerived, OVU_ERRCODE *err, unsigned long id, long x, long y,
                     long width, long height, ovu_ControlCallback callback, void *cookie);

protected:
    // False when another region has the mouse capture (the caller then
    // passes the event to its outside handler); otherwise takes it.
    bool TakeCapture();
    void SetFlags(uint32_t bits, bool on);
    // The common start of a press: engage sound, no tip, mouse ownership and
    // keyboard focus taken, the mouse taken (52).
    void BeginPress();
    // The common end of a press released on the control: ownership given
    // back, execute sound, the mouse taken (52).
    void EndPressInside();
    // A release over the control that was pressed elsewhere: activate
    // sound, handled, active, the drop-inside draw flag.
    void ForeignDropInside();
};
