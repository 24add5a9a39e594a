/*
 * Gives a screen region its interactive behaviour: state pictures, text, sounds, a tool tip,
 * keyboard focus and a callback or action to notify. Mouse handlers switch the active flag, ask
 * for a redraw and call Notify; DrawParts later picks the picture from the active, disabled and
 * focus state. Two static pointers record the one control with the keyboard focus and the one that
 * owns the mouse, and the destructor clears them. The parent window, handed down to child
 * controls, supplies the default drawing surface and the origin for coordinates.
 */
#include "common/core/ovu_control.h"

#include <cstdio>
#include <cstring>

#include "common/core/ovu_action.h"
#include "common/core/ovu_regionguard.h"
#include "common/core/ovu_surface.h"
#include "common/core/ovu_tipwindow.h"
#include "common/core/ovu_ui.h"
#include "common/core/ovu_uniqueid.h"
#include "common/core/ovu_window.h"
#include "ldl/ldl.h"
#include "ldl/ovu_ldl.h"

// Neither pointer owns its control, and null means that no control holds the role.
ovu_Control *ovu_Control::m_whichHasFocus = nullptr;
ovu_Control *ovu_Control::m_whichOwnsMouse = nullptr;

namespace {
const char kTipWindowBlock[] = "tipwindow";
const int kBlockNameSize = 1024;
const char kDeflateXKey[] = "deflatetextrectx";
const char kDeflateYKey[] = "deflatetextrecty";
const char kTextKey[] = "text";
}  // namespace

// ---- construction -------------------------------------------------------------

ovu_Control::ovu_Control(int, OVU_ERRCODE *err, unsigned long id, char *ldlBlock,
                         ovu_ControlCallback callback, void *cookie)
    : ovu_ImageBase(ldlBlock), ovu_TextBase(ldlBlock, kTextKey), ovu_Region(err, id, ldlBlock),
      ovu_SoundBase(ldlBlock)
{
    // This has to come before the early return: the destructor reads the tip fields even when the
    // base class reported an error.
    InitCommon(callback, cookie);
    if (err && *err != OVU_ERRCODE_SUCCESS)
        return;
    OVU_ERRCODE result = InitCommonLdl(ldlBlock, callback, cookie);
    if (err)
        *err = result;
}

ovu_Control::ovu_Control(int, OVU_ERRCODE *err, unsigned long id, long x, long y, long width,
                         long height, ovu_ControlCallback callback, void *cookie)
    : ovu_ImageBase(0, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY,
                    OVU_IMAGEBASE_BLTFLAG_COPY),
      ovu_TextBase("", 0), ovu_Region(err, id, x, y, width, height),
      ovu_SoundBase(static_cast<char **>(nullptr))
{
    // An error already reported by the region constructor is kept, not overwritten.
    OVU_ERRCODE result = InitCommon(callback, cookie);
    if (err && *err == OVU_ERRCODE_SUCCESS)
        *err = result;
}

// Releasing the focus through ReleaseKeyboardFocus, not just clearing the pointer, also ends a
// keyboard grab held at the UI.
ovu_Control::~ovu_Control()
{
    if (m_whichHasFocus == this)
        ReleaseKeyboardFocus();
    // Nothing may keep pointing at a control that is gone.
    if (m_whichOwnsMouse == this)
        m_whichOwnsMouse = nullptr;
    if (m_whichSeesMouse == this)
        m_whichSeesMouse = nullptr;
    // Only a tip created by this control is deleted. It is taken off the UI first, because the UI
    // must not keep a child that no longer exists.
    if (m_ownsTipWindow && m_tipWindow) {
        RemoveShowingTip();
        delete m_tipWindow;
    }
}

// Sets the starting values without freeing anything, so it is for construction only: called later
// it would lose an owned tip window.
OVU_ERRCODE ovu_Control::InitCommon(ovu_ControlCallback callback, void *cookie)
{
    m_parentWindow = nullptr;
    m_tipWindow = nullptr;
    m_ownsTipWindow = 0;
    m_showingTip = 0;
    m_grabsKeyboard = 0;
    m_startWaitTime = 0;
    m_timeOut = kDefaultTimeOut;
    m_repeatTime = kDefaultRepeatTime;
    m_lastRepeatTime = 0;
    m_actionFunc = callback;
    m_cookie = cookie;
    std::memset(&m_keyboardEvent, 0, sizeof m_keyboardEvent);
    std::memset(&m_joystickEvent, 0, sizeof m_joystickEvent);
    m_textDeflateX = 0;
    m_textDeflateY = 0;
    return OVU_ERRCODE_SUCCESS;
}

// Repeats InitCommon, then reads what the layout block adds: an optional tip window and the text
// margins. An invalid block is refused before any field is changed.
OVU_ERRCODE ovu_Control::InitCommonLdl(char *ldlBlock, ovu_ControlCallback callback, void *cookie)
{
    if (!ovu_Ldl::IsValid(ldlBlock))
        return OVU_ERRCODE_REFUSED;
    InitCommon(callback, cookie);
    char tipName[kBlockNameSize];
    std::snprintf(tipName, sizeof tipName, "%s.%s", ldlBlock, kTipWindowBlock);
    // The tip is optional: it is built only if the control's block has a nested "tipwindow" block,
    // so a control block named "a.b" looks for "a.b.tipwindow".
    if (ovu_Ldl::IsValid(tipName)) {
        OVU_ERRCODE tipErr = OVU_ERRCODE_SUCCESS;
        ovu_TipWindow *tip = new ovu_TipWindow(&tipErr, ovu_UniqueId(), tipName);
        if (!tip)
            return OVU_ERRCODE_NOMEMORY;
        if (tipErr != OVU_ERRCODE_SUCCESS) {
            delete tip;
            return tipErr;
        }
        ovu_Ldl::Remove(tip);
        // From here on the destructor is responsible for deleting the tip.
        m_ownsTipWindow = 1;
        m_tipWindow = tip;
    }
    ldl_datablock *block = ovu_Ldl::GetLdl()->FindDataBlock(ldlBlock, nullptr);
    SetTextRectDeflation(block->GetInt(kDeflateXKey), block->GetInt(kDeflateYKey));
    return OVU_ERRCODE_SUCCESS;
}

// ---- action -------------------------------------------------------------------

void ovu_Control::SetActionFuncAndCookie(ovu_ControlCallback callback, void *cookie)
{
    m_actionFunc = callback;
    m_cookie = cookie;
}

// A null callback marks the cookie as an ovu_Action for Notify. The action is not owned: the
// control's destructor does not delete it.
void ovu_Control::SetAction(ovu_Action *action)
{
    m_actionFunc = nullptr;
    m_cookie = action;
}

// The callback has priority. Without one, a non-null cookie is cast to ovu_Action unchecked, so
// never pair a null callback with a cookie of another type.
void ovu_Control::Notify(unsigned long action, unsigned long data)
{
    if (m_actionFunc)
        m_actionFunc(this, action, data, m_cookie);
    else if (m_cookie)
        static_cast<ovu_Action *>(m_cookie)->Execute(this, action, data);
}

// ---- accessors ------------------------------------------------------------------

OVU_ERRCODE ovu_Control::SetTimeOut(unsigned long ms)
{
    m_timeOut = static_cast<uint32_t>(ms);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Control::SetRepeatTime(unsigned long ms)
{
    m_repeatTime = static_cast<uint32_t>(ms);
    return OVU_ERRCODE_SUCCESS;
}

// Turns the sign back, so the caller gets the values given to SetTextRectDeflation; either pointer
// may be null.
void ovu_Control::GetTextRectDeflation(long *x, long *y) const
{
    if (x)
        *x = -m_textDeflateX;
    if (y)
        *y = -m_textDeflateY;
}

// Stored negated, because DrawParts subtracts the value on the left and top and adds it on the
// right and bottom. A deflation of 4 is stored as -4 and turns a span of 10 to 50 into 14 to 46.
void ovu_Control::SetTextRectDeflation(long x, long y)
{
    m_textDeflateX = static_cast<int32_t>(-x);
    m_textDeflateY = static_cast<int32_t>(-y);
}

// The redraw is requested whatever the text base then returns.
OVU_ERRCODE ovu_Control::SetText(const char *text, unsigned long count)
{
    ShouldDraw(OVU_DRAW_UPDATE);
    return ovu_TextBase::SetText(text, count);
}

OVU_ERRCODE ovu_Control::AppendText(char *text)
{
    ShouldDraw(OVU_DRAW_UPDATE);
    return ovu_TextBase::AppendText(text);
}

// ---- children and the parent window ------------------------------------------------

ovu_Control *ovu_Control::GetSubControl(unsigned long id) const
{
    // Null both when there is no child with this id and when that child is a region but not a
    // control.
    return dynamic_cast<ovu_Control *>(GetChild(id));
}

// Hands the window down the whole tree of child controls. A child that is a plain region is
// skipped, and the walk does not go on below it.
void ovu_Control::SetParentWindow(ovu_Window *window)
{
    for (auto *l = m_childList->GetHead(); l; l = l->next)
        if (ovu_Control *child = dynamic_cast<ovu_Control *>(l->element))
            child->SetParentWindow(window);
    m_parentWindow = window;
}

void ovu_Control::AdoptParentWindow(ovu_Region *child)
{
    if (ovu_Control *control = dynamic_cast<ovu_Control *>(child))
        control->SetParentWindow(m_parentWindow);
}

// A child added after SetParentWindow has run would otherwise have no window, so it gets the
// current one here, but only once the region has accepted it.
OVU_ERRCODE ovu_Control::AddChild(ovu_Region *child)
{
    OVU_ERRCODE result = ovu_Region::AddChild(child);
    if (result == OVU_ERRCODE_SUCCESS)
        AdoptParentWindow(child);
    return result;
}

OVU_ERRCODE ovu_Control::InsertChild(ovu_Region *child, long index)
{
    OVU_ERRCODE result = ovu_Region::InsertChild(child, index);
    if (result == OVU_ERRCODE_SUCCESS)
        AdoptParentWindow(child);
    return result;
}

// Detaches the child without deleting it, so the caller still has to dispose of it. An unknown id
// also returns success and asks for a redraw.
OVU_ERRCODE ovu_Control::RemoveChild(unsigned long id)
{
    for (auto *l = m_childList->GetHead(); l; l = l->next) {
        if (l->element->Id() != id)
            continue;
        ovu_Region *child = l->element;
        // Does nothing unless this child has the focus; a detached control should not go on
        // receiving keys.
        if (ovu_Control *control = dynamic_cast<ovu_Control *>(child))
            control->ReleaseKeyboardFocus();
        child->SetParent(nullptr);
        // The loop must end after this, since the list node it would step from has been deleted.
        m_childList->DeleteAt(l);
        m_childListChanged = 1;
        break;
    }
    ShouldDraw(OVU_DRAW_UPDATE);
    return OVU_ERRCODE_SUCCESS;
}

// ---- coordinates ----------------------------------------------------------------------

OVU_ERRCODE ovu_Control::ToWindow(tagPOINT *point) const
{
    if (!point)
        return OVU_ERRCODE_SUCCESS;
    for (ovu_Region *p = m_parent; p && p != reinterpret_cast<ovu_Region *>(m_parentWindow);
         p = p->GetParent()) {
        point->x += static_cast<int32_t>(p->X());
        point->y += static_cast<int32_t>(p->Y());
    }
    return OVU_ERRCODE_SUCCESS;
}

// Converts the origin once and shifts the rectangle by the result, which keeps its size.
OVU_ERRCODE ovu_Control::ToWindow(tagRECT *rect) const
{
    if (!rect)
        return OVU_ERRCODE_SUCCESS;
    tagPOINT origin = {0, 0};
    ToWindow(&origin);
    OffsetRect(rect, origin.x, origin.y);
    return OVU_ERRCODE_SUCCESS;
}

// Adds the window's position to the ToWindow result; without a parent window the two results are
// the same.
OVU_ERRCODE ovu_Control::ToScreen(tagPOINT *point) const
{
    if (!point)
        return OVU_ERRCODE_SUCCESS;
    ToWindow(point);
    if (m_parentWindow) {
        point->x += static_cast<int32_t>(m_parentWindow->X());
        point->y += static_cast<int32_t>(m_parentWindow->Y());
    }
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Control::ToScreen(tagRECT *rect) const
{
    if (!rect)
        return OVU_ERRCODE_SUCCESS;
    tagPOINT origin = {0, 0};
    ToScreen(&origin);
    OffsetRect(rect, origin.x, origin.y);
    return OVU_ERRCODE_SUCCESS;
}

// ---- drawing --------------------------------------------------------------------------

tagRECT ovu_Control::ControlRect(long x, long y) const
{
    tagRECT rect = {0, 0, m_width, m_height};
    OffsetRect(&rect, static_cast<int>(x + m_x), static_cast<int>(y + m_y));
    ToWindow(&rect);
    return rect;
}

// A null surface stands for the parent window's own; the result is null if there is no window
// either, and callers must check for that.
ovu_Surface *ovu_Control::TargetSurface(ovu_Surface *surface) const
{
    if (surface)
        return surface;
    return m_parentWindow ? m_parentWindow->TheSurface() : nullptr;
}

// Drawing into any other surface leaves the window's contents unchanged, so it adds nothing to the
// dirty list.
void ovu_Control::AddToWindowDirtyList(ovu_Surface *surface, tagRECT *rect)
{
    if (m_parentWindow && surface == m_parentWindow->TheSurface())
        m_parentWindow->AddDirtyRect(rect);
}

// Having nothing to draw on counts as success, so a control without a window can be drawn without
// harm.
OVU_ERRCODE ovu_Control::Draw(ovu_Surface *surface, long x, long y)
{
    surface = TargetSurface(surface);
    if (!surface)
        return OVU_ERRCODE_SUCCESS;
    return ovu_Region::Draw(surface, x, y);
}

// The steps of a control's drawing: the parent beneath an alpha picture, the
// state picture (and its alpha plane), the text, and the window's dirty list.
OVU_ERRCODE ovu_Control::DrawParts(ovu_Surface *surface, long x, long y, tagRECT *rect, bool image,
                                   bool text, const tagRECT *area)
{
    if (IsHidden())
        return OVU_ERRCODE_SUCCESS;
    surface = TargetSurface(surface);
    if (!surface)
        return OVU_ERRCODE_SUCCESS;
    // A caller's area replaces the computed rectangle for the picture, the text and the dirty list
    // alike.
    tagRECT controlRect = area ? *area : ControlRect(x, y);
    if (image) {
        // An alpha picture mixes with the pixels beneath it, so the parent is drawn first;
        // otherwise the picture would blend over its own previous drawing. When this control's
        // text is left out, so is the parent's.
        if (GetImageBltFlag() == OVU_IMAGEBASE_BLTFLAG_ALPHACHANNEL && m_parent) {
            tagRECT *under = rect ? rect : &controlRect;
            if (text)
                m_parent->DrawThis(surface, x + m_x, y + m_y, under);
            else
                m_parent->DrawThisNotText(surface, x + m_x, y + m_y, under);
        }
        long group = StateImageGroup();
        // Picture and alpha plane use the same group and rectangles so that they stay aligned; a
        // surface without an alpha plane skips this step.
        if (ovu_Surface *alpha = surface->GetAlphaSurface())
            DrawThisStateImageAlpha(group, alpha, &controlRect, rect);
        DrawThisStateImage(group, surface, &controlRect, rect);
        DrawOverImage(surface, &controlRect);
    }
    if (text) {
        // The stored deflations are negative for a margin, so these signs move all four edges
        // inwards.
        tagRECT textRect = {controlRect.left - m_textDeflateX, controlRect.top - m_textDeflateY,
                            controlRect.right + m_textDeflateX, controlRect.bottom + m_textDeflateY};
        DrawThisText(surface, &textRect);
    }
    // The full rectangle is marked, even if only the text was drawn.
    AddToWindowDirtyList(surface, &controlRect);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Control::DrawThis(ovu_Surface *surface, long x, long y, tagRECT *rect)
{
    return DrawParts(surface, x, y, rect, true, true);
}

OVU_ERRCODE ovu_Control::DrawThisNotText(ovu_Surface *surface, long x, long y, tagRECT *rect)
{
    return DrawParts(surface, x, y, rect, true, false);
}

// Draws over whatever is there: with the picture step left out, earlier text is not erased.
OVU_ERRCODE ovu_Control::DrawThisOnlyText(ovu_Surface *surface, long x, long y)
{
    return DrawParts(surface, x, y, nullptr, false, true);
}

// Sub-state by mouse, focus and enabling; -1 when the preferred pictures are
// missing and the normal one of the state is to be used.
OVU_IMAGEBASE_SUBSTATE ovu_Control::ChooseSubstate(long state, long *group) const
{
    // Each choice below is made only if its picture exists, so a control with few pictures falls
    // through to the normal one.
    auto has = [&](OVU_IMAGEBASE_SUBSTATE s) { return GetImage(state, s) != nullptr; };
    bool focused = m_whichHasFocus == this;
    *group = state;
    // An active control with the focus tries the combined picture, then the focus one, and then
    // goes straight to normal; the plain active picture is only for a control without the focus.
    if (IsActive()) {
        if (focused && has(OVU_IMAGEBASE_SUBSTATE_ACTIVEFOCUS))
            return OVU_IMAGEBASE_SUBSTATE_ACTIVEFOCUS;
        if (focused && has(OVU_IMAGEBASE_SUBSTATE_FOCUS))
            return OVU_IMAGEBASE_SUBSTATE_FOCUS;
        if (!focused && has(OVU_IMAGEBASE_SUBSTATE_ACTIVE))
            return OVU_IMAGEBASE_SUBSTATE_ACTIVE;
    } else if (IsDisabled()) {
        // Focus is not considered for a disabled control: without a disabled picture it shows the
        // normal one.
        if (has(OVU_IMAGEBASE_SUBSTATE_DISABLED))
            return OVU_IMAGEBASE_SUBSTATE_DISABLED;
    } else if (focused && has(OVU_IMAGEBASE_SUBSTATE_FOCUS)) {
        return OVU_IMAGEBASE_SUBSTATE_FOCUS;
    }
    // A state without a normal picture of its own borrows that of state 0: state 3 with no
    // pictures ends as group 0, normal.
    if (!has(OVU_IMAGEBASE_SUBSTATE_NORMAL))
        *group = 0;
    return OVU_IMAGEBASE_SUBSTATE_NORMAL;
}

OVU_ERRCODE ovu_Control::DrawStateImageWith(long state, ovu_Surface *surface, tagRECT *rect,
                                            tagRECT *srcRect, bool alpha)
{
    long group;
    OVU_IMAGEBASE_SUBSTATE sub = ChooseSubstate(state, &group);
    // The choice may end at state 0's normal picture without proof that it exists, so it is
    // checked here.
    if (!GetImage(group, sub))
        return OVU_ERRCODE_NOIMAGE;
    return alpha ? DrawImageAlpha(surface, rect, group, sub, srcRect)
                 : DrawImage(surface, rect, group, sub, srcRect);
}

OVU_ERRCODE ovu_Control::DrawThisStateImage(long state, ovu_Surface *surface, tagRECT *rect,
                                            tagRECT *srcRect)
{
    return DrawStateImageWith(state, surface, rect, srcRect, false);
}

OVU_ERRCODE ovu_Control::DrawThisStateImageAlpha(long state, ovu_Surface *alpha, tagRECT *rect,
                                                 tagRECT *srcRect)
{
    return DrawStateImageWith(state, alpha, rect, srcRect, true);
}

// ---- mouse ----------------------------------------------------------------------------

void ovu_Control::MarkHandled()
{
    if (m_mouseReaction == OVU_ERRCODE_UNHANDLED)
        m_mouseReaction = OVU_ERRCODE_HANDLED;
}

// False when no region has claimed the mouse, which leaves it free for this one to claim.
static bool AnotherSeesMouse(const ovu_Region *self)
{
    ovu_Region *holder = ovu_Region::GetWhichSeesMouse();
    return holder && holder != self;
}

// Enters the active state unless another region has already claimed the mouse. The claim comes
// first, so that other controls asking AnotherSeesMouse now give way.
OVU_ERRCODE ovu_Control::MouseMoveOver(ovu_MouseEvent *event)
{
    if (AnotherSeesMouse(this))
        return MouseMoveOutside(event);
    SetWhichSeesMouse(this, 0);
    PlaySound(OVU_SOUNDBASE_ACTIVATE);
    MarkHandled();
    m_attributes |= OVU_CONTROL_ACTIVE;
    ShouldDraw(OVU_DRAW_MOVEOVER);
    // Notify stays last, because the callback may destroy the control and no member may be touched
    // after that.
    Notify(0, 0);
    return OVU_ERRCODE_SUCCESS;
}

// The active test makes sound, redraw and notification happen once per entry, however often this
// is called.
OVU_ERRCODE ovu_Control::MouseMoveAway(ovu_MouseEvent *)
{
    if (!IsActive())
        return OVU_ERRCODE_SUCCESS;
    PlaySound(OVU_SOUNDBASE_DEACTIVATE);
    RemoveShowingTip();
    MarkHandled();
    m_attributes &= ~OVU_CONTROL_ACTIVE;
    ShouldDraw(OVU_DRAW_MOVEAWAY);
    Notify(0, 0);
    return OVU_ERRCODE_SUCCESS;
}

// Corrects the state while the pointer stays inside: the control leaves if another region took the
// mouse, and enters if it is not active yet.
OVU_ERRCODE ovu_Control::MouseMoveInside(ovu_MouseEvent *event)
{
    if (AnotherSeesMouse(this))
        return MouseMoveAway(event);
    if (!IsActive())
        return MouseMoveOver(event);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Control::MouseLDragInside(ovu_MouseEvent *event)
{
    if (AnotherSeesMouse(this))
        return MouseLDragAway(event);
    if (!IsActive())
        return MouseLDragOver(event);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Control::MouseRDragInside(ovu_MouseEvent *event)
{
    if (AnotherSeesMouse(this))
        return MouseRDragAway(event);
    if (!IsActive())
        return MouseRDragOver(event);
    return OVU_ERRCODE_SUCCESS;
}

// A right drag acts like plain movement unless some control owns the mouse. The qualified call
// runs this class's version even where a derived class overrides MouseMoveOver.
OVU_ERRCODE ovu_Control::MouseRDragOver(ovu_MouseEvent *event)
{
    return m_whichOwnsMouse ? OVU_ERRCODE_SUCCESS : ovu_Control::MouseMoveOver(event);
}

OVU_ERRCODE ovu_Control::MouseRDragAway(ovu_MouseEvent *event)
{
    return m_whichOwnsMouse ? OVU_ERRCODE_SUCCESS : ovu_Control::MouseMoveAway(event);
}

// ---- tool tip -------------------------------------------------------------------------

OVU_ERRCODE ovu_Control::MouseNoChange(ovu_MouseEvent *event)
{
    if (!m_mouseInside || AnotherSeesMouse(this) || event->lbutton || event->rbutton)
        return OVU_ERRCODE_SUCCESS;
    // The unsigned 32-bit difference stays right when the clock wraps: a rest at 4294967290 and an
    // event at 100 give 106. The tip waits until the limit is exceeded, not just reached.
    if (uint32_t(event->time - m_restTime) <= m_timeOut)
        return OVU_ERRCODE_SUCCESS;
    SetWhichSeesMouse(this, 0);
    if (ShowTipWindow(event))
        MarkHandled();
    return OVU_ERRCODE_SUCCESS;
}

// Adds the tip to the UI and places it centred on the pointer, its bottom edge on the control's
// top. With the pointer at screen x 300 and the control's top at 200, an 80 by 20 tip goes to
// (260, 180).
int ovu_Control::ShowTipWindow(ovu_MouseEvent *event)
{
    if (!m_tipWindow || m_showingTip || !g_ui)
        return 0;
    PlaySound(OVU_SOUNDBASE_TIP);
    // The flag is set only if the UI took the tip, so a failed attempt can be repeated.
    m_showingTip = g_ui->AddChild(m_tipWindow) == OVU_ERRCODE_SUCCESS;
    tagPOINT anchor = {event->x, m_y};
    ToWindow(&anchor);
    long windowX = m_parentWindow ? m_parentWindow->X() : 0;
    long windowY = m_parentWindow ? m_parentWindow->Y() : 0;
    long tipWidth = m_tipWindow->Width();
    long tipHeight = m_tipWindow->Height();
    long left = anchor.x + windowX - tipWidth / 2;
    long top = anchor.y + windowY - tipHeight;
    if (left < 0)
        left = 0;
    if (top < 0)
        top = 0;
    // Pulls the tip back inside the far edges: left 760 with width 80 on an 800-wide UI becomes
    // 720. This runs after the test for 0, so a tip wider than the UI ends with a negative left.
    if (left + tipWidth > g_ui->Width())
        left -= left + tipWidth - g_ui->Width();
    if (top + tipHeight > g_ui->Height())
        top -= top + tipHeight - g_ui->Height();
    m_tipWindow->Move(left, top);
    return m_showingTip;
}

// Takes a showing tip off the UI; 1 when it was removed.
int ovu_Control::RemoveShowingTip()
{
    if (!m_showingTip || !m_tipWindow || !g_ui)
        return 0;
    // If the UI refuses, the flag stays set and a later call can try again.
    if (g_ui->RemoveChild(m_tipWindow->Id()) != OVU_ERRCODE_SUCCESS)
        return 0;
    m_showingTip = 0;
    return 1;
}

int ovu_Control::HideTipWindow()
{
    return RemoveShowingTip();
}

// The tip is a child of the UI, not of this control, so hiding the control would leave it on the
// screen.
OVU_ERRCODE ovu_Control::HideThis()
{
    RemoveShowingTip();
    return ovu_Region::HideThis();
}

// ---- keyboard and joystick ----------------------------------------------------------

OVU_ERRCODE ovu_Control::HandleKeyboardEvent(ovu_KeyboardEvent *event)
{
    if (IsHidden() || IsDisabled() || IgnoringEvents())
        return OVU_ERRCODE_UNHANDLED;
    // The callback may delete this control, so the guard is asked before any member is touched
    // again.
    ovu_RegionGuard guard(this);
    KeyboardCallback(event);
    if (!guard.Alive())
        return OVU_ERRCODE_HANDLED;  // the callback destroyed this control
    // Tested after the callback, which may have moved the focus; the event is kept only by a
    // control that still has it.
    if (m_whichHasFocus == this && event)
        m_keyboardEvent = *event;
    // Draws at once if a redraw is pending; the null surface selects the parent window's.
    if (m_draw)
        Draw(nullptr, 0, 0);
    return OVU_ERRCODE_HANDLED;
}

OVU_ERRCODE ovu_Control::HandleJoystickEvent(ovu_JoystickEvent *event)
{
    if (IsHidden() || IsDisabled() || IgnoringEvents())
        return OVU_ERRCODE_UNHANDLED;
    ovu_RegionGuard guard(this);
    JoystickCallback(event);
    if (!guard.Alive())
        return OVU_ERRCODE_HANDLED;
    // Unlike a key event, this is stored whether or not the control has the focus.
    if (event)
        m_joystickEvent = *event;
    if (m_draw)
        Draw(nullptr, 0, 0);
    return OVU_ERRCODE_HANDLED;
}

// Does nothing by default; the handler still reports the event as handled, whatever an override
// returns.
OVU_ERRCODE ovu_Control::KeyboardCallback(ovu_KeyboardEvent *)
{
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Control::JoystickCallback(ovu_JoystickEvent *)
{
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Control::ReceiveWindowsMessage(unsigned int, unsigned short, int)
{
    return OVU_ERRCODE_FAILED;
}

// ---- focus and mouse ownership --------------------------------------------------------

ovu_Control *ovu_Control::SetKeyboardFocus()
{
    ovu_Control *previous = m_whichHasFocus;
    // Must come before the new focus is set: the release works only while the previous control is
    // still recorded, and its ungrab would otherwise cancel the new grab.
    if (previous)
        previous->ReleaseKeyboardFocus();
    // A disabled control cannot take the focus, but the previous holder has lost it by now, so
    // nobody has it.
    if (IsDisabled())
        return previous;
    m_whichHasFocus = this;
    if (m_grabsKeyboard && g_ui)
        g_ui->GrabKeyboard(this);
    ShouldDraw(OVU_DRAW_FOCUS);
    return previous;
}

OVU_ERRCODE ovu_Control::ReleaseKeyboardFocus()
{
    if (m_whichHasFocus != this)
        return OVU_ERRCODE_NOTAPPLICABLE;
    if (m_grabsKeyboard && g_ui)
        g_ui->GrabKeyboard(nullptr);
    m_whichHasFocus = nullptr;
    ShouldDraw(OVU_DRAW_FOCUS);
    return OVU_ERRCODE_SUCCESS;
}

// Only sets the wish; the UI is asked for the keyboard the next time this control gets the focus.
OVU_ERRCODE ovu_Control::GrabKeyboard()
{
    m_grabsKeyboard = 1;
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Control::UngrabKeyboard()
{
    m_grabsKeyboard = 0;
    return OVU_ERRCODE_SUCCESS;
}

ovu_Control *ovu_Control::SetMouseOwnership()
{
    ovu_Control *previous = m_whichOwnsMouse;
    // The previous owner gives up first, since ReleaseMouseOwnership does nothing once another
    // control is recorded.
    if (previous)
        previous->ReleaseMouseOwnership();
    m_whichOwnsMouse = this;
    return previous;
}

OVU_ERRCODE ovu_Control::ReleaseMouseOwnership()
{
    if (m_whichOwnsMouse != this)
        return OVU_ERRCODE_NOTAPPLICABLE;
    m_whichOwnsMouse = nullptr;
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Control::ResetThis()
{
    if (m_whichOwnsMouse == this)
        SetMouseOwnership();
    // Releases and retakes the focus, which renews a keyboard grab; a control disabled in the
    // meantime loses the focus here.
    if (m_whichHasFocus == this)
        SetKeyboardFocus();
    return ovu_Region::ResetThis();
}

// ---- list entries -----------------------------------------------------------------------

ovu_Item::ovu_Item(int mostDerived, OVU_ERRCODE *err, unsigned long id, char *ldlBlock,
                   ovu_ControlCallback callback, void *cookie)
    : ovu_ImageBase(ldlBlock), ovu_TextBase(ldlBlock, kTextKey),
      ovu_Control(mostDerived, err, id, ldlBlock, callback, cookie)
{
}

// The image and text bases are initialised here because they are virtual bases: C++ ignores the
// initialisers ovu_Control gives for them when it is itself a base. Keep the two lists in step.
ovu_Item::ovu_Item(int mostDerived, OVU_ERRCODE *err, unsigned long id, long x, long y, long width,
                   long height, ovu_ControlCallback callback, void *cookie)
    : ovu_ImageBase(0, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY,
                    OVU_IMAGEBASE_BLTFLAG_COPY),
      ovu_TextBase("", 0), ovu_Control(mostDerived, err, id, x, y, width, height, callback, cookie)
{
}
