// ovu_Win: a control whose content is a child window of the host's window
// layer, kept off the visible screen to the right of it. The control forwards
// the mouse to the child as host messages at the matching client point
// (moving the host cursor there), gives it the host focus with its own
// keyboard focus and asks it to paint into an off-screen memory context.
// While any such control lives, the host cursor is clipped to the screen
// widened by the off-screen rectangles. The control owns its child window,
// context and bitmap. Main thread only; the class, count and list are plain
// statics shared by every such control.
#pragma once

#include "common/core/ovu_control.h"
#include "common/core/tech_wllist.h"
#include "host/win32_edit.h"
#include "host/win32_gdi.h"
#include "host/win32_rect.h"
#include "host/win32_window.h"

class ovu_Win : public ovu_Control {
public:
    static const uint32_t kListBlock = 20;
    // Host messages sent to the child window, in the host layer's numbering.
    enum : unsigned int {
        MSG_HITTEST = 0x11,
        MSG_SETCURSOR = 0x12,
        MSG_AFTERPRESS = 0x13,
        MSG_LDOUBLECLICK = 0x14,
        MSG_RDOUBLECLICK = 0x15,
    };

    ovu_Win(OVU_ERRCODE *err, unsigned long id, char *ldlBlock, ovu_ControlCallback callback,
            void *cookie);
    ovu_Win(OVU_ERRCODE *err, unsigned long id, long x, long y, long width, long height,
            ovu_ControlCallback callback, void *cookie);
    ~ovu_Win() override;

    // 0, or 3 when the device context, the bitmap or the list cannot be made.
    OVU_ERRCODE InitCommon();
    OVU_ERRCODE InitCommonLdl() { return InitCommon(); }
    HWND TheHWND() const { return m_window; }
    HDC MemoryDC() const { return m_memoryDC; }
    POINT OffScreenPosition() const { return m_offScreen; }
    static int IsRegistered() { return m_registered != 0; }
    static const char *GetWindowClass() { return m_windowClass; }
    static ovu_Win *GetWinFromHWND(void *window);
    static long LiveCount() { return m_winRefCount; }

    OVU_ERRCODE DrawThis(ovu_Surface *surface, long x, long y, tagRECT *rect) override;
    OVU_ERRCODE DrawThisNotText(ovu_Surface *surface, long x, long y, tagRECT *rect) override;
    OVU_ERRCODE DrawThisOnlyText(ovu_Surface *surface, long x, long y) override;
    ovu_Control *SetKeyboardFocus() override;

    OVU_ERRCODE MouseMoveOver(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseMoveAway(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseMoveInside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseMoveOutside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLDragOver(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLDragAway(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLDragInside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLDragOutside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseRDragOver(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseRDragAway(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseRDragInside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseRDragOutside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLGrabInside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLGrabOutside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLDropInside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLDropOutside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseRGrabInside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseRGrabOutside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseRDropInside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseRDropOutside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLDoubleClickInside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseRDoubleClickInside(ovu_MouseEvent *event) override;

    // Packs a point as the host messages carry it: y * 65536 + x.
    static int PackPoint(long x, long y) { return int(y * 65536 + x); }

protected:
    // The event's point relative to the control.
    POINT ClientPoint(const ovu_MouseEvent *event) const;
    // The client point moved to where the child window sits on the host screen.
    POINT ScreenPoint(POINT client) const;
    // Moves the host cursor to the client point's place on the host screen
    // and sends the hit test and set-cursor messages that start a press.
    void PointHostCursor(POINT client);
    // The hit test and move pair sent on hover and after releases.
    void SendHover(const ovu_MouseEvent *event);
    // Forwards a drag step of the mouse owner; flag is the drag's draw flag.
    virtual OVU_ERRCODE ForwardDrag(ovu_MouseEvent *event, uint32_t drawFlag);
    OVU_ERRCODE ForwardDoubleClick(ovu_MouseEvent *event, unsigned int message,
                                   unsigned short buttons);

    HWND m_window;
    POINT m_offScreen;
    HDC m_memoryDC;
    HBITMAP m_bitmap;
    HGDIOBJ m_previousBitmap;

private:
    OVU_ERRCODE RegisterWindowClass();
    OVU_ERRCODE MakeMemoryContext();
    // Counts the control in and widens the cursor clip over its off-screen place.
    OVU_ERRCODE JoinCursorArea();

    static ATOM m_registered;
    static const char m_windowClass[];
    static long m_winRefCount;
    static tech_WLList<ovu_Win *> *m_winList;
};
