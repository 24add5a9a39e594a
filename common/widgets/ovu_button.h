// ovu_Button: the push button. It shows its up (group 0) or down (group 1)
// picture with its text, is pressed by the left mouse button or by Return
// and Space, repeats while held, and tells its callback (or action object)
// of the press, each repeat, the pointer sliding off and the completed
// click. The shell's own buttons derive from it. Main thread only.
#pragma once

#include "common/core/ovu_statecontrol.h"

enum OVU_BUTTON_ACTION : int32_t {
    OVU_BUTTON_ACTION_DOWN = 1,
    OVU_BUTTON_ACTION_AWAY = 2,
    OVU_BUTTON_ACTION_CLICK = 3,
};

class ovu_Button : public ovu_StateControl {
public:
    static const uint32_t kKeyReturn = 13;
    static const uint32_t kKeySpace = 32;

    // From the layout block of that full name; -1 or 55 when it is unknown.
    ovu_Button(OVU_ERRCODE *err, unsigned long id, char *ldlBlock, ovu_ControlCallback callback,
               void *cookie);
    // From geometry, with no pictures and no text.
    ovu_Button(OVU_ERRCODE *err, unsigned long id, long x, long y, long width, long height,
               ovu_ControlCallback callback, void *cookie);

    // The repeat count a DOWN data word carries (0 at the press).
    static unsigned long ExtractRepeatCount(unsigned long data) { return data; }

    OVU_ERRCODE ResetThis() override;
    OVU_ERRCODE PostChildrenCallback(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLDragOver(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLDragAway(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLGrabInside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLDropInside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLDropOutside(ovu_MouseEvent *event) override;
    OVU_ERRCODE KeyboardCallback(ovu_KeyboardEvent *event) override;

    int IsRepeating() const { return m_repeating; }
    long RepeatCount() const { return m_repeatCount; }

protected:
    // The state picture group to draw: 1 while down, else 0.
    long StateImageGroup() const override { return IsDown() ? 1 : 0; }

    int32_t m_repeating;
    int32_t m_repeatCount;

private:
    void InitButton();
};
