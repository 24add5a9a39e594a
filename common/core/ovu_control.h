// ovu_Control: the base of every widget of the front end. A region that
// also carries state pictures, text and state sounds, belongs to the top-level window it
// draws into, notifies through a callback or an action object, and takes
// part in the class-wide keyboard focus and mouse ownership. It shows a
// tool-tip window when the mouse rests on it and hands keyboard and joystick
// events to the widget's callbacks. Widgets override its slots. A control
// does not own its children; it owns a tip window made from its layout.
// Main thread only; the focus and ownership statics are plain globals.
#pragma once

#include <cstdint>

#include "common/core/ovu_imagebase.h"
#include "common/core/ovu_joystick.h"
#include "common/core/ovu_keyboardevent.h"
#include "common/core/ovu_region.h"
#include "common/core/ovu_soundbase.h"
#include "common/widgets/ovu_textbase.h"

class ovu_Action;
class ovu_Window;

class ovu_Control;
typedef void (*ovu_ControlCallback)(ovu_Control *control, unsigned long action,
                                    unsigned long data, void *cookie);

class ovu_Control : public ovu_Region,
                    public virtual ovu_ImageBase,
                    public virtual ovu_TextBase,
                    public ovu_SoundBase {
public:
    // Bits of the region's flag word used by controls.
    enum : uint32_t {
        OVU_CONTROL_DOWN = 0x8,
        OVU_CONTROL_ON = 0x10,
        OVU_CONTROL_ACTIVE = 0x20,
    };
    // Draw-flag bits a control raises.
    enum : uint32_t {
        OVU_DRAW_UPDATE = 0x1,
        OVU_DRAW_MOVEOVER = 0x2,
        OVU_DRAW_MOVEAWAY = 0x4,
        OVU_DRAW_FOCUS = 0x8000000,
    };
    static const uint32_t kDefaultTimeOut = 500;    // ms before tip and auto-repeat
    static const uint32_t kDefaultRepeatTime = 50;  // ms between auto-repeats

    // The image and text bases come from the block too (a widget that
    // builds them itself passes 0 as the first argument).
    ovu_Control(int mostDerived, OVU_ERRCODE *err, unsigned long id, char *ldlBlock,
                ovu_ControlCallback callback, void *cookie);
    ovu_Control(int mostDerived, OVU_ERRCODE *err, unsigned long id, long x, long y, long width,
                long height, ovu_ControlCallback callback, void *cookie);
    ~ovu_Control() override;

    OVU_ERRCODE InitCommon(ovu_ControlCallback callback, void *cookie);
    OVU_ERRCODE InitCommonLdl(char *ldlBlock, ovu_ControlCallback callback, void *cookie);

    // ---- region slots ----
    OVU_ERRCODE HideThis() override;
    OVU_ERRCODE ResetThis() override;
    OVU_ERRCODE Draw(ovu_Surface *surface, long x, long y) override;
    OVU_ERRCODE DrawThis(ovu_Surface *surface, long x, long y, tagRECT *rect) override;
    OVU_ERRCODE DrawThisNotText(ovu_Surface *surface, long x, long y, tagRECT *rect) override;
    OVU_ERRCODE DrawThisOnlyText(ovu_Surface *surface, long x, long y) override;
    OVU_ERRCODE AddChild(ovu_Region *child) override;
    OVU_ERRCODE InsertChild(ovu_Region *child, long index) override;
    OVU_ERRCODE RemoveChild(unsigned long id) override;
    OVU_ERRCODE MouseMoveOver(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseMoveAway(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseMoveInside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLDragInside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseRDragOver(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseRDragAway(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseRDragInside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseNoChange(ovu_MouseEvent *event) override;

    // ---- control slots ----
    virtual ovu_Control *SetMouseOwnership();
    virtual OVU_ERRCODE ReleaseMouseOwnership();
    virtual ovu_Control *SetKeyboardFocus();
    virtual OVU_ERRCODE ReleaseKeyboardFocus();
    virtual OVU_ERRCODE GrabKeyboard();
    virtual OVU_ERRCODE UngrabKeyboard();
    virtual OVU_ERRCODE ReceiveWindowsMessage(unsigned int message, unsigned short wParam,
                                              int lParam);
    virtual OVU_ERRCODE HandleKeyboardEvent(ovu_KeyboardEvent *event);
    virtual OVU_ERRCODE HandleJoystickEvent(ovu_JoystickEvent *event);
    virtual OVU_ERRCODE KeyboardCallback(ovu_KeyboardEvent *event);
    virtual OVU_ERRCODE JoystickCallback(ovu_JoystickEvent *event);

    // ---- text: raise the update flag, then the text base ----
    OVU_ERRCODE SetText(const char *text, unsigned long count) override;
    OVU_ERRCODE AppendText(char *text) override;

    // ---- action ----
    void SetActionFuncAndCookie(ovu_ControlCallback callback, void *cookie);
    void SetAction(ovu_Action *action);
    ovu_ControlCallback GetActionFunc() const { return m_actionFunc; }
    void *GetCookie() const { return m_cookie; }
    ovu_Action *GetAction() const { return static_cast<ovu_Action *>(m_cookie); }
    // The callback, else the action object, else nothing.
    void Notify(unsigned long action, unsigned long data);

    // ---- accessors ----
    ovu_Window *GetParentWindow() const { return m_parentWindow; }
    void SetParentWindow(ovu_Window *window);
    ovu_Window *GetTipWindow() const { return m_tipWindow; }
    void SetTipWindow(ovu_Window *tip) { m_tipWindow = tip; }
    int IsShowingTip() const { return m_showingTip; }
    unsigned long GetTimeOut() const { return m_timeOut; }
    OVU_ERRCODE SetTimeOut(unsigned long ms);
    unsigned long GetRepeatTime() const { return m_repeatTime; }
    OVU_ERRCODE SetRepeatTime(unsigned long ms);
    void GetTextRectDeflation(long *x, long *y) const;
    void SetTextRectDeflation(long x, long y);
    int IsDown() const { return (m_attributes & OVU_CONTROL_DOWN) != 0; }
    int IsOn() const { return (m_attributes & OVU_CONTROL_ON) != 0; }
    int IsActive() const { return (m_attributes & OVU_CONTROL_ACTIVE) != 0; }
    int GrabsKeyboard() const { return m_grabsKeyboard; }
    const ovu_KeyboardEvent &LastKeyboardEvent() const { return m_keyboardEvent; }
    const ovu_JoystickEvent &LastJoystickEvent() const { return m_joystickEvent; }
    static ovu_Control *GetKeyboardFocus() { return m_whichHasFocus; }
    static ovu_Control *GetMouseOwnership() { return m_whichOwnsMouse; }

    // ---- children ----
    OVU_ERRCODE AddSubControl(ovu_Control *control) { return AddChild(control); }
    OVU_ERRCODE InsertSubControl(ovu_Control *control, long index) { return InsertChild(control, index); }
    OVU_ERRCODE RemoveSubControl(unsigned long id) { return RemoveChild(id); }
    ovu_Control *GetSubControl(unsigned long id) const;

    // ---- coordinates: from the parent's space to the window's or screen's ----
    OVU_ERRCODE ToWindow(tagRECT *rect) const;
    OVU_ERRCODE ToWindow(tagPOINT *point) const;
    OVU_ERRCODE ToScreen(tagRECT *rect) const;
    OVU_ERRCODE ToScreen(tagPOINT *point) const;

    // ---- state pictures and tip ----
    OVU_ERRCODE DrawThisStateImage(long state, ovu_Surface *surface, tagRECT *rect, tagRECT *srcRect);
    OVU_ERRCODE DrawThisStateImageAlpha(long state, ovu_Surface *alpha, tagRECT *rect,
                                        tagRECT *srcRect);
    int ShowTipWindow(ovu_MouseEvent *event);
    int HideTipWindow();

protected:
    // The control rectangle in window coordinates for a draw at (x, y).
    tagRECT ControlRect(long x, long y) const;
    ovu_Surface *TargetSurface(ovu_Surface *surface) const;
    OVU_IMAGEBASE_SUBSTATE ChooseSubstate(long state, long *group) const;
    void MarkHandled();
    void AddToWindowDirtyList(ovu_Surface *surface, tagRECT *rect);

    void *m_cookie;
    ovu_ControlCallback m_actionFunc;
    ovu_Window *m_parentWindow;
    ovu_Window *m_tipWindow;
    int32_t m_ownsTipWindow;
    int32_t m_showingTip;
    int32_t m_grabsKeyboard;
    uint32_t m_startWaitTime;
    uint32_t m_timeOut;
    uint32_t m_repeatTime;
    uint32_t m_lastRepeatTime;
    ovu_KeyboardEvent m_keyboardEvent;
    ovu_JoystickEvent m_joystickEvent;
    int32_t m_textDeflateX;
    int32_t m_textDeflateY;

    static ovu_Control *m_whichHasFocus;
    static ovu_Control *m_whichOwnsMouse;

    // Drawing hooks of the widgets: the state picture group drawn now, and
    // what is drawn over the picture beneath the text (a progress bar's bar).
    virtual long StateImageGroup() const { return 0; }
    virtual OVU_ERRCODE DrawOverImage(ovu_Surface *, tagRECT *) { return OVU_ERRCODE_SUCCESS; }
    // The steps of DrawThis over `area` (window coordinates), or over the
    // control's rectangle when it is null.
    OVU_ERRCODE DrawParts(ovu_Surface *surface, long x, long y, tagRECT *rect, bool image, bool text,
                          const tagRECT *area = nullptr);

private:
    OVU_ERRCODE DrawStateImageWith(long state, ovu_Surface *surface, tagRECT *rect, tagRECT *srcRect,
                                   bool alpha);
    void AdoptParentWindow(ovu_Region *child);
    int RemoveShowingTip();
};

// The entry type of list boxes and drop-downs: a control with nothing of its own.
class ovu_Item : public ovu_Control {
public:
    ovu_Item(int mostDerived, OVU_ERRCODE *err, unsigned long id, char *ldlBlock,
             ovu_ControlCallback callback, void *cookie);
    ovu_Item(int mostDerived, OVU_ERRCODE *err, unsigned long id, long x, long y, long width,
             long height, ovu_ControlCallback callback, void *cookie);
};
