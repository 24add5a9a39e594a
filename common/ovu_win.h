// ovu_Win: a control whose content is a child window of the host's window
// layer, kept off the visible screen to the right of it. The control gives
// the child the host focus with its own keyboard focus and forwards left
// presses to it as host messages at the matching client point. The control
// owns its child window. Main thread only; the list of live controls is a
// plain global.
#pragma once

#include <vector>

#include "common/ovu_control.h"
#include "host/win32_edit.h"
#include "host/win32_rect.h"

class ovu_Win : public ovu_Control {
public:
    ovu_Win(OVU_ERRCODE *err, unsigned long id, long x, long y, long width, long height,
            ovu_ControlCallback callback, void *cookie);
    ~ovu_Win() override;

    OVU_ERRCODE InitCommon();
    HWND TheHWND() const { return m_window; }
    POINT OffScreenPosition() const { return m_offScreen; }
    static ovu_Win *GetWinFromHWND(void *window);
    static int LiveCount() { return int(m_winList.size()); }

    ovu_Control *SetKeyboardFocus() override;
    OVU_ERRCODE MouseLGrabInside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLDropInside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLGrabOutside(ovu_MouseEvent *event) override;

    // Packs a point as the host messages carry it: y * 65536 + x.
    static int PackPoint(long x, long y) { return int(y * 65536 + x); }

protected:
    // The event's point relative to the control.
    POINT ClientPoint(const ovu_MouseEvent *event) const;

    HWND m_window;
    POINT m_offScreen;

private:
    static std::vector<ovu_Win *> m_winList;
};
