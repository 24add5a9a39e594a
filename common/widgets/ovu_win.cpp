/*
 * Backs a control with a host window kept beyond the UI's right edge and turns the control's mouse
 * events into window messages for it. Events arrive in UI coordinates, become client points, and
 * are shifted to the off-screen place wherever a screen point is needed. The window itself is made
 * by a derived class after InitCommon, which prepares the window class, a memory context and the
 * enlarged cursor area. The controls share a static list and a count: the first to join creates
 * the list, and the last one destroyed frees it, the cursor and the class.
 */
#include "common/widgets/ovu_win.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "common/core/ovu_drawflags.h"
#include "common/core/ovu_ui.h"
#include "host/win32_cursor.h"
#include "host/win32_paint.h"

// These four are shared by all the controls and change together: a control is counted only once it
// is in the list, and the last one to leave resets them, so a later control starts afresh.
ATOM ovu_Win::m_registered = 0;
const char ovu_Win::m_windowClass[] = "ovu_Win";
long ovu_Win::m_winRefCount = 0;
tech_WLList<ovu_Win *> *ovu_Win::m_winList = nullptr;

namespace {
const int kSetCursorArgs = 0x90001;  // hit code 1, message 9
const unsigned short kLeftButton = 1;
const unsigned short kRightButton = 2;
const unsigned short kLow16 = 0xFFFF;
const UINT kClassRecordSize = 48;
const UINT kClassStyle = 0x18;
const char kStubFormat[] = "vesk-win32: %s stubbed at %s:%d\n";

// Draw flags of the handlers, one bit per mouse slot in slot order.
enum : uint32_t {
    kDrawLDragInside = 0x80,
    kDrawLDragOutside = 0x100,
    kDrawRDragOver = 0x200,
    kDrawRDragAway = 0x400,
    kDrawRDragInside = 0x800,
    kDrawRDragOutside = 0x1000,
    kDrawLDoubleClick = 0x200000,
    kDrawRDoubleClick = 0x800000,
};

// With no region seeing the mouse the answer is false, so a control may then claim it.
bool WinAnotherSeesMouse(const ovu_Region *self)
{
    ovu_Region *holder = ovu_Region::GetWhichSeesMouse();
    return holder && holder != self;
}

// Left-button messages carry 1, plus 2 while the right one is down too.
unsigned short LeftState(const ovu_MouseEvent *event)
{
    return kLeftButton | ((event && event->rbutton) ? kRightButton : 0);
}
// Carries 2, or 3 while the left button is down too; a null event gives 2.
unsigned short RightState(const ovu_MouseEvent *event)
{
    return kRightButton | ((event && event->lbutton) ? kLeftButton : 0);
}
// Unlike the two above, it assumes no button: a move with nothing held, or a null event, gives 0.
unsigned short HeldState(const ovu_MouseEvent *event)
{
    if (!event)
        return 0;
    return (event->lbutton ? kLeftButton : 0) | (event->rbutton ? kRightButton : 0);
}

// The smallest rectangle around both: {0, 0, 800, 600} and {801, 0, 901, 20} give {0, 0, 901,
// 600}.
tagRECT Union(const tagRECT &a, const tagRECT &b)
{
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}
}  // namespace

// ---- construction ------------------------------------------------------------------------------

ovu_Win::ovu_Win(OVU_ERRCODE *err, unsigned long id, char *ldlBlock, ovu_ControlCallback callback,
                 void *cookie)
    : ovu_ImageBase(ldlBlock), ovu_TextBase(ldlBlock, nullptr),
      ovu_Control(1, err, id, ldlBlock, callback, cookie), m_window(nullptr), m_offScreen{0, 0},
      m_memoryDC(nullptr), m_bitmap(nullptr), m_previousBitmap(nullptr)
{
    if (err && *err != OVU_ERRCODE_SUCCESS)
        return;
    OVU_ERRCODE result = InitCommonLdl();
    if (err)
        *err = result;
}

ovu_Win::ovu_Win(OVU_ERRCODE *err, unsigned long id, long x, long y, long width, long height,
                 ovu_ControlCallback callback, void *cookie)
    : ovu_ImageBase(0, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY,
                    OVU_IMAGEBASE_BLTFLAG_COPY),
      ovu_TextBase("", 0), ovu_Control(1, err, id, x, y, width, height, callback, cookie),
      m_window(nullptr), m_offScreen{0, 0}, m_memoryDC(nullptr), m_bitmap(nullptr),
      m_previousBitmap(nullptr)
{
    if (err && *err != OVU_ERRCODE_SUCCESS)
        return;
    OVU_ERRCODE result = InitCommon();
    if (err)
        *err = result;
}

ovu_Win::~ovu_Win()
{
    if (m_memoryDC) {
        // A bitmap cannot be deleted while a context holds it, so the first one goes back in
        // before the context and then the bitmap are freed.
        if (m_previousBitmap)
            SelectObject(m_memoryDC, m_previousBitmap);
        DeleteDC(m_memoryDC);
    }
    if (m_bitmap)
        DeleteObject(m_bitmap);
    if (m_window) {
        // The UI forgets the handle before it becomes invalid.
        if (g_ui)
            g_ui->RemoveWin(m_window);
        DestroyWindow(m_window);
    }
    // A control that failed before joining the list must not lower the count, or the shared state
    // would be freed under the others.
    if (!m_winList || !m_winList->Find(this))
        return;  // never counted: set-up stopped before
    m_winList->DeleteAt(m_winList->Find(this));
    if (--m_winRefCount > 0)
        return;
    // Frees the cursor for the whole screen again. While other controls live, the enlarged area
    // stays as it is.
    ClipCursor(nullptr);
    if (m_registered)
        UnregisterClass(m_windowClass, g_ui ? g_ui->TheHINSTANCE() : nullptr);
    // Cleared so that the next control made registers the class again.
    m_registered = 0;
    delete m_winList;
    m_winList = nullptr;
}

OVU_ERRCODE ovu_Win::InitCommon()
{
    // The handles are cleared without being freed, so this must run once per object and before a
    // derived class makes its window.
    m_window = nullptr;
    m_memoryDC = nullptr;
    m_bitmap = nullptr;
    m_previousBitmap = nullptr;
    RegisterWindowClass();
    OVU_ERRCODE result = MakeMemoryContext();
    // Stops before joining the list; what was made so far stays in the members for the destructor.
    if (result != OVU_ERRCODE_SUCCESS)
        return result;
    // With a UI 800 wide the child stands at x 801, just outside the drawn area.
    m_offScreen.x = int32_t((g_ui ? g_ui->Width() : 0) + 1);
    m_offScreen.y = 0;
    return JoinCursorArea();
}

OVU_ERRCODE ovu_Win::RegisterWindowClass()
{
    // One registration serves all the controls. A failed one leaves m_registered at 0, so the next
    // control tries again.
    if (m_registered)
        return OVU_ERRCODE_SUCCESS;
    WNDCLASSEX record = {};
    record.cbSize = kClassRecordSize;
    record.style = kClassStyle;
    record.lpfnWndProc = DefWindowProc;
    record.hInstance = g_ui ? g_ui->TheHINSTANCE() : nullptr;
    record.lpszClassName = m_windowClass;
    m_registered = RegisterClassEx(&record);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Win::MakeMemoryContext()
{
    HWND main = g_ui ? HWND(g_ui->TheHWND()) : nullptr;
    HDC screen = GetDC(main);
    if (!screen)
        return OVU_ERRCODE(3);
    m_memoryDC = CreateCompatibleDC(screen);
    // Made to match the screen and not the new memory context, which starts with a one-colour
    // bitmap and would pass that format on.
    m_bitmap = m_memoryDC ? CreateCompatibleBitmap(screen, int(Width()), int(Height())) : nullptr;
    // Released before the results are tested, so the failing path gives the screen context back
    // too.
    ReleaseDC(main, screen);
    if (!m_memoryDC || !m_bitmap)
        return OVU_ERRCODE(3);
    m_previousBitmap = SelectObject(m_memoryDC, m_bitmap);
    tagRECT all = {0, 0, int32_t(Width()), int32_t(Height())};
    FillRect(m_memoryDC, &all, GetSysColorBrush(COLOR_WINDOW));
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Win::JoinCursorArea()
{
    tagRECT area = {0, 0, 0, 0};
    // The first control starts from the UI's own area; later ones extend the area the cursor
    // already has.
    if (!m_winList) {
        m_winList = new (std::nothrow) tech_WLList<ovu_Win *>(kListBlock);
        if (!m_winList)
            return OVU_ERRCODE(3);
        area = {0, 0, int32_t(g_ui ? g_ui->Width() : 0), int32_t(g_ui ? g_ui->Height() : 0)};
    } else {
        GetClipCursor(&area);
    }
    if (!m_winList->AddTail(this)) {
        // A list this call has just made is removed again, since a null m_winList is what marks
        // the next control as the first. A list with other controls in it stays.
        if (m_winList->IsEmpty()) {
            delete m_winList;
            m_winList = nullptr;
        }
        return OVU_ERRCODE(3);
    }
    ++m_winRefCount;
    tagRECT own = {m_offScreen.x, m_offScreen.y, int32_t(m_offScreen.x + Width()),
                   int32_t(m_offScreen.y + Height())};
    // Cursor moves are confined to the clip area, so it must cover the child's place or
    // PointHostCursor could not get there. A UI of 800 by 600 and a child 100 wide at 801 give 0
    // to 901 across.
    area = Union(area, own);
    ClipCursor(&area);
    // MoveWindow expects a width and a height; right and bottom serve as these while the area
    // starts at 0, 0.
    if (g_ui)
        MoveWindow(HWND(g_ui->TheHWND()), area.left, area.top, area.right, area.bottom, FALSE);
    return OVU_ERRCODE_SUCCESS;
}

ovu_Win *ovu_Win::GetWinFromHWND(void *window)
{
    // Null is refused first: a listed control whose window is not made yet holds null as well and
    // would match.
    if (!window || !m_winList)
        return nullptr;
    for (auto *l = m_winList->GetHead(); l; l = l->next)
        if (l->element->m_window == window)
            return l->element;
    return nullptr;
}

// ---- drawing -----------------------------------------------------------------------------------

OVU_ERRCODE ovu_Win::DrawThis(ovu_Surface *surface, long x, long y, tagRECT *)
{
    if (IsHidden())
        return OVU_ERRCODE_SUCCESS;
    tagRECT rect = ControlRect(x, y);
    if (m_window && m_memoryDC) {
        InvalidateRect(m_window, nullptr, FALSE);
        SendMessage(m_window, WM_PRINTCLIENT_H,
                    static_cast<unsigned short>(reinterpret_cast<uintptr_t>(m_memoryDC) & kLow16), 0);
        // The child's picture stays in the memory context: nothing copies it
        // onto the surface.
        std::fprintf(stderr, kStubFormat, "DrawThis", "common/widgets/ovu_win", __LINE__);
    }
    // Marks the control's own rectangle, not the one passed in, and does so even without a child
    // window.
    AddToWindowDirtyList(TargetSurface(surface), &rect);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Win::DrawThisNotText(ovu_Surface *surface, long x, long y, tagRECT *rect)
{
    return DrawThis(surface, x, y, rect);
}

OVU_ERRCODE ovu_Win::DrawThisOnlyText(ovu_Surface *surface, long x, long y)
{
    return DrawThis(surface, x, y, nullptr);
}

ovu_Control *ovu_Win::SetKeyboardFocus()
{
    // A disabled control leaves the host's focus where it is, but the base call runs either way.
    if (!IsDisabled())
        SetFocus(m_window);
    return ovu_Control::SetKeyboardFocus();
}

// ---- mouse forwarding --------------------------------------------------------------------------

POINT ovu_Win::ClientPoint(const ovu_MouseEvent *event) const
{
    // An event at (130, 45) on a control at (100, 40) gives (30, 5). A null event gives (0, 0), so
    // the handlers can pass one on.
    POINT p{0, 0};
    if (event) {
        p.x = int32_t(event->x - X());
        p.y = int32_t(event->y - Y());
    }
    return p;
}

// With the child at x 801 and y 0, client (30, 5) becomes (831, 5).
POINT ovu_Win::ScreenPoint(POINT client) const
{
    return POINT{client.x + m_offScreen.x, client.y + m_offScreen.y};
}

// Moves the real cursor onto the child before a press, so that code asking the host for the
// position finds the same point as in the messages. The hit test takes screen coordinates, while
// the button and move messages take client ones.
void ovu_Win::PointHostCursor(POINT client)
{
    POINT s = ScreenPoint(client);
    SetCursorPos(s.x, s.y);
    SendMessage(m_window, MSG_HITTEST, 0, PackPoint(s.x, s.y));
    uintptr_t main = reinterpret_cast<uintptr_t>(g_ui ? g_ui->TheHWND() : nullptr);
    SendMessage(m_window, MSG_SETCURSOR, static_cast<unsigned short>(main & kLow16), kSetCursorArgs);
}

// Reports a move with no button held and leaves the real cursor alone, unlike PointHostCursor.
void ovu_Win::SendHover(const ovu_MouseEvent *event)
{
    POINT c = ClientPoint(event), s = ScreenPoint(c);
    SendMessage(m_window, MSG_HITTEST, 0, PackPoint(s.x, s.y));
    SendMessage(m_window, WM_MOUSEMOVE_H, 0, PackPoint(c.x, c.y));
    MarkHandled();
}

OVU_ERRCODE ovu_Win::MouseMoveOver(ovu_MouseEvent *event)
{
    ovu_Control::MouseMoveOver(event);
    // Tested after the base call, which may have changed who sees the mouse.
    if (GetWhichSeesMouse() == this)
        SendHover(event);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Win::MouseMoveAway(ovu_MouseEvent *event)
{
    ovu_Control::MouseMoveAway(event);
    SendHover(event);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Win::MouseMoveInside(ovu_MouseEvent *event)
{
    // If another region holds the mouse, this counts as leaving; if the control is not active yet,
    // as entering. Only otherwise is it a plain move.
    if (WinAnotherSeesMouse(this))
        return MouseMoveAway(event);
    if (!IsActive())
        return MouseMoveOver(event);
    SendHover(event);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Win::MouseMoveOutside(ovu_MouseEvent *)
{
    return OVU_ERRCODE_SUCCESS;
}

// The eight drag handlers below end here and differ only in their draw flag. It is virtual, so an
// override such as the text field's sees each kind of drag. Without ownership the drag began
// elsewhere and is ignored.
OVU_ERRCODE ovu_Win::ForwardDrag(ovu_MouseEvent *event, uint32_t drawFlag)
{
    if (m_whichOwnsMouse != this)
        return OVU_ERRCODE_SUCCESS;
    POINT c = ClientPoint(event);
    SendMessage(m_window, WM_MOUSEMOVE_H, HeldState(event), PackPoint(c.x, c.y));
    MarkHandled();
    ShouldDraw(drawFlag);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Win::MouseLDragOver(ovu_MouseEvent *e) { return ForwardDrag(e, OVU_DRAWFLAG_LDRAGOVER); }
OVU_ERRCODE ovu_Win::MouseLDragAway(ovu_MouseEvent *e) { return ForwardDrag(e, OVU_DRAWFLAG_LDRAGAWAY); }
OVU_ERRCODE ovu_Win::MouseLDragInside(ovu_MouseEvent *e) { return ForwardDrag(e, kDrawLDragInside); }
OVU_ERRCODE ovu_Win::MouseLDragOutside(ovu_MouseEvent *e) { return ForwardDrag(e, kDrawLDragOutside); }
OVU_ERRCODE ovu_Win::MouseRDragOver(ovu_MouseEvent *e) { return ForwardDrag(e, kDrawRDragOver); }
OVU_ERRCODE ovu_Win::MouseRDragAway(ovu_MouseEvent *e) { return ForwardDrag(e, kDrawRDragAway); }
OVU_ERRCODE ovu_Win::MouseRDragInside(ovu_MouseEvent *e) { return ForwardDrag(e, kDrawRDragInside); }
OVU_ERRCODE ovu_Win::MouseRDragOutside(ovu_MouseEvent *e) { return ForwardDrag(e, kDrawRDragOutside); }

OVU_ERRCODE ovu_Win::MouseLGrabInside(ovu_MouseEvent *event)
{
    // Another region seeing the mouse means the press is not for this control; the outside handler
    // then also gives up the keyboard focus.
    if (WinAnotherSeesMouse(this))
        return MouseLGrabOutside(event);
    SetWhichSeesMouse(this, 0);
    POINT c = ClientPoint(event), s = ScreenPoint(c);
    unsigned short buttons = LeftState(event);
    PlaySound(OVU_SOUNDBASE_ENGAGE);
    // Ownership is what lets the later drags and the drop through, since both are ignored without
    // it.
    SetMouseOwnership();
    // A virtual call: a text field shows its caret here, before the press reaches the edit window.
    SetKeyboardFocus();
    PointHostCursor(c);
    SendMessage(m_window, WM_LBUTTONDOWN_H, buttons, PackPoint(c.x, c.y));
    SendMessage(m_window, MSG_HITTEST, 0, PackPoint(s.x, s.y));
    SendMessage(m_window, MSG_AFTERPRESS, 0, 0);
    SendMessage(m_window, WM_MOUSEMOVE_H, buttons, PackPoint(c.x, c.y));
    m_mouseReaction = OVU_ERRCODE_TAKEN;
    ShouldDraw(OVU_DRAWFLAG_LGRABINSIDE);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Win::MouseLGrabOutside(ovu_MouseEvent *event)
{
    if (m_whichHasFocus == this)
        ReleaseKeyboardFocus();
    return ovu_Control::MouseLGrabOutside(event);
}

OVU_ERRCODE ovu_Win::MouseLDropInside(ovu_MouseEvent *event)
{
    if (m_whichOwnsMouse != this)
        return OVU_ERRCODE_SUCCESS;
    POINT c = ClientPoint(event), s = ScreenPoint(c);
    // Given back before the messages go out, and only by the owner, so a second drop does nothing.
    ReleaseMouseOwnership();
    PlaySound(OVU_SOUNDBASE_EXECUTE);
    SetCursorPos(s.x, s.y);
    // The left button has just gone up and is not counted; the state is 2 if the right one is
    // still down, else 0.
    SendMessage(m_window, WM_LBUTTONUP_H, (event && event->rbutton) ? kRightButton : 0,
                PackPoint(c.x, c.y));
    SendMessage(m_window, MSG_HITTEST, 0, PackPoint(s.x, s.y));
    SendMessage(m_window, MSG_HITTEST, 0, PackPoint(s.x, s.y));
    SendMessage(m_window, WM_MOUSEMOVE_H, 0, PackPoint(c.x, c.y));
    MarkHandled();
    ShouldDraw(OVU_DRAWFLAG_LDROPINSIDE);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Win::MouseLDropOutside(ovu_MouseEvent *event)
{
    // A press that began inside must end with a button-up wherever the mouse is by then, or the
    // child would go on as if the button were held.
    return MouseLDropInside(event);
}

// A single right press takes no ownership, so the right-button drags and drops act only if a
// double click or a left press took it before.
OVU_ERRCODE ovu_Win::MouseRGrabInside(ovu_MouseEvent *) { return OVU_ERRCODE_SUCCESS; }
OVU_ERRCODE ovu_Win::MouseRGrabOutside(ovu_MouseEvent *) { return OVU_ERRCODE_SUCCESS; }

// A right double click takes the mouse; its release gives it back, so that
// no other control is shut out afterwards.
OVU_ERRCODE ovu_Win::MouseRDropInside(ovu_MouseEvent *event)
{
    // With the left button still down the mouse stays owned, and the left drop releases it later.
    if (m_whichOwnsMouse == this && !(event && event->lbutton))
        ReleaseMouseOwnership();
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Win::MouseRDropOutside(ovu_MouseEvent *event) { return MouseRDropInside(event); }

// Shared by both buttons: the message picks the draw flag, and the caller supplies the button
// state. It takes the mouse as a single press does but does not ask for the keyboard focus.
OVU_ERRCODE ovu_Win::ForwardDoubleClick(ovu_MouseEvent *event, unsigned int message,
                                        unsigned short buttons)
{
    SetWhichSeesMouse(this, 0);
    POINT c = ClientPoint(event), s = ScreenPoint(c);
    PlaySound(OVU_SOUNDBASE_ENGAGE);
    SetMouseOwnership();
    PointHostCursor(c);
    SendMessage(m_window, message, buttons, PackPoint(c.x, c.y));
    SendMessage(m_window, MSG_HITTEST, 0, PackPoint(s.x, s.y));
    SendMessage(m_window, WM_MOUSEMOVE_H, 0, PackPoint(c.x, c.y));
    m_mouseReaction = OVU_ERRCODE_TAKEN;
    ShouldDraw(message == MSG_LDOUBLECLICK ? kDrawLDoubleClick : kDrawRDoubleClick);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Win::MouseLDoubleClickInside(ovu_MouseEvent *event)
{
    if (WinAnotherSeesMouse(this))
        return MouseLDoubleClickOutside(event);
    return ForwardDoubleClick(event, MSG_LDOUBLECLICK, LeftState(event));
}

OVU_ERRCODE ovu_Win::MouseRDoubleClickInside(ovu_MouseEvent *event)
{
    if (WinAnotherSeesMouse(this))
        return MouseRDoubleClickOutside(event);
    // The state is 2, or 3 with the left button down. MouseRDropInside later gives the mouse back.
    return ForwardDoubleClick(event, MSG_RDOUBLECLICK, RightState(event));
}
