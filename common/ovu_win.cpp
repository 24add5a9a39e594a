/*
 * Ties a control to a host window placed beyond the right edge of the screen. Left presses and
 * drops on the control are turned into host messages at the matching point, and the host cursor is
 * moved there first. Live controls enter a shared list in InitCommon and leave it in the
 * destructor, which lets GetWinFromHWND find the control for a window.
 */
#include "common/ovu_win.h"

#include <algorithm>

#include "common/ovu_drawflags.h"
#include "common/ovu_ui.h"
#include "host/win32_cursor.h"

std::vector<ovu_Win *> ovu_Win::m_winList;

namespace {
const unsigned int kHitTest = 0x11;
const unsigned int kSetCursor = 0x12;
const unsigned int kAfterPress = 0x13;
const int kSetCursorArgs = 0x90001;  // hit code 1, message 9
const unsigned short kLeftButton = 1;
const unsigned short kRightButton = 2;
}  // namespace

ovu_Win::ovu_Win(OVU_ERRCODE *err, unsigned long id, long x, long y, long width, long height,
                 ovu_ControlCallback callback, void *cookie)
    : ovu_ImageBase(0, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY,
                    OVU_IMAGEBASE_BLTFLAG_COPY),
      ovu_TextBase("", 0), ovu_Control(1, err, id, x, y, width, height, callback, cookie),
      m_window(nullptr), m_offScreen{0, 0}
{
    // A control whose base failed does not enter the list.
    if (err && *err != OVU_ERRCODE_SUCCESS)
        return;
    OVU_ERRCODE result = InitCommon();
    if (err)
        *err = result;
}

ovu_Win::~ovu_Win()
{
    // The root must forget the window before it is destroyed, or it would hold a dead handle.
    if (m_window) {
        if (g_ui)
            g_ui->RemoveWin(m_window);
        DestroyWindow(m_window);
    }
    m_winList.erase(std::remove(m_winList.begin(), m_winList.end(), this), m_winList.end());
}

OVU_ERRCODE ovu_Win::InitCommon()
{
    m_window = nullptr;
    // One pixel past the screen: with a root 800 wide the window sits at x 801. Without a root the
    // offset is 1.
    m_offScreen.x = int32_t((g_ui ? g_ui->Width() : 0) + 1);
    m_offScreen.y = 0;
    m_winList.push_back(this);
    return OVU_ERRCODE_SUCCESS;
}

ovu_Win *ovu_Win::GetWinFromHWND(void *window)
{
    // A control without a window holds null, so a null argument would otherwise match it.
    if (!window)
        return nullptr;
    for (ovu_Win *w : m_winList)
        if (w->m_window == window)
            return w;
    return nullptr;
}

ovu_Control *ovu_Win::SetKeyboardFocus()
{
    // A disabled control does not pass the host focus to its window, but the base class still
    // decides about the control's own focus.
    if (!IsDisabled())
        SetFocus(m_window);
    return ovu_Control::SetKeyboardFocus();
}

// With the control at (100, 50), an event at (110, 70) gives (10, 20). A null event gives (0, 0).
POINT ovu_Win::ClientPoint(const ovu_MouseEvent *event) const
{
    POINT p{0, 0};
    if (event) {
        p.x = int32_t(event->x - X());
        p.y = int32_t(event->y - Y());
    }
    return p;
}

OVU_ERRCODE ovu_Win::MouseLGrabInside(ovu_MouseEvent *event)
{
    POINT c = ClientPoint(event);
    // Screen points include the off-screen offset, client points do not. For the client point (10,
    // 20) and the offset (801, 0), the packed screen point is 20 * 65536 + 811 = 1311531.
    int screen = PackPoint(c.x + m_offScreen.x, c.y + m_offScreen.y);
    unsigned short buttons = kLeftButton | ((event && event->rbutton) ? kRightButton : 0);
    PlaySound(OVU_SOUNDBASE_ENGAGE);
    SetMouseOwnership();
    SetKeyboardFocus();
    // Ownership, focus and the cursor position are settled before the first message, so the window
    // finds them in place when it handles the press.
    SetCursorPos(c.x + m_offScreen.x, c.y + m_offScreen.y);
    SendMessage(m_window, kHitTest, 0, screen);
    SendMessage(m_window, kSetCursor, 0, kSetCursorArgs);
    SendMessage(m_window, WM_LBUTTONDOWN_H, buttons, PackPoint(c.x, c.y));
    SendMessage(m_window, kHitTest, 0, screen);
    SendMessage(m_window, kAfterPress, 0, 0);
    SendMessage(m_window, WM_MOUSEMOVE_H, buttons, PackPoint(c.x, c.y));
    MarkHandled();
    ShouldDraw(OVU_DRAWFLAG_LGRABINSIDE);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Win::MouseLDropInside(ovu_MouseEvent *event)
{
    // A drop is forwarded only when this control owns the mouse, which MouseLGrabInside asks for.
    // A press that began elsewhere does not reach the window as a release.
    if (m_whichOwnsMouse != this)
        return OVU_ERRCODE_SUCCESS;
    POINT c = ClientPoint(event);
    ReleaseMouseOwnership();
    PlaySound(OVU_SOUNDBASE_EXECUTE);
    SetCursorPos(c.x + m_offScreen.x, c.y + m_offScreen.y);
    SendMessage(m_window, WM_LBUTTONUP_H, (event && event->rbutton) ? kRightButton : 0,
                PackPoint(c.x, c.y));
    SendMessage(m_window, WM_MOUSEMOVE_H, 0, PackPoint(c.x, c.y));
    MarkHandled();
    ShouldDraw(OVU_DRAWFLAG_LDROPINSIDE);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Win::MouseLGrabOutside(ovu_MouseEvent *event)
{
    // A press elsewhere ends this control's keyboard focus before the base class handles the
    // event.
    if (m_whichHasFocus == this)
        ReleaseKeyboardFocus();
    return ovu_Control::MouseLGrabOutside(event);
}
