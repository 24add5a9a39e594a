/*
 * Turns mouse input on a list into selections and callbacks, and builds a drop-down around such a
 * list. A selection change goes through SendSelectCallback, which copies the working rows to the
 * selected ones, moves the marks on the row items, tells the callback and redraws. A right press
 * takes the mouse, and the matching release gives it back and reports the row that RowAt finds.
 * The drop-down supplies its window and list box through two factory methods that answer null on
 * failure.
 */
#include "shell/screens/mt7_trilistbox.h"

#include <algorithm>

#include "common/core/ovu_drawflags.h"
#include "common/core/ovu_ui.h"
#include "common/core/ovu_uniqueid.h"
#include "common/widgets/ovu_ranger.h"
#include "common/widgets/ovu_static.h"
#include "ldl/ovu_ldl.h"
#include "shell/screens/mt7_item.h"
#include "shell/screens/mt7_window.h"

namespace {
const OVU_WINDOW_TYPE kListWindowType = 5;

void CopyRows(ovu_RowList &to, const ovu_RowList &from)
{
    // The target is emptied first, so the two lists must be different objects: copying a list onto
    // itself would lose its rows.
    to.DeleteAll();
    for (auto *l = from.GetHead(); l; l = l->next)
        to.AddTail(l->element);
}
}  // namespace

// ovu_ImageBase and ovu_TextBase are virtual bases, so the most derived class has to construct
// them, ahead of ovu_ListBox.
mt7_triListBox::mt7_triListBox(OVU_ERRCODE *err, unsigned long id, char *ldlBlock,
                               ovu_ControlCallback callback, void *cookie)
    : ovu_ImageBase(ldlBlock), ovu_TextBase(ldlBlock, nullptr),
      ovu_ListBox(err, id, ldlBlock, callback, cookie)
{
}

mt7_triListBox::mt7_triListBox(OVU_ERRCODE *err, unsigned long id, long x, long y, long width,
                               long height, ovu_ControlCallback callback, void *cookie)
    : ovu_ImageBase(0, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY,
                    OVU_IMAGEBASE_BLTFLAG_COPY),
      ovu_TextBase("", 0), ovu_ListBox(err, id, x, y, width, height, callback, cookie)
{
}

void mt7_triListBox::MarkRows(ovu_RowList *rows, int selected)
{
    if (!rows || !m_pane)
        return;
    for (auto *l = rows->GetHead(); l; l = l->next) {
        if (l->element < 0)
            continue;
        // Rows that are not shell items have no selection of their own.
        if (auto *item = dynamic_cast<mt7_Item *>(m_pane->GetChildByIndex(l->element)))
            item->SetSelected(selected);
    }
}

OVU_ERRCODE mt7_triListBox::SendSelectCallback(OVU_LISTBOX_ACTION action, unsigned long data)
{
    if (action == OVU_LISTBOX_ACTION_SELECT && data == 0)
        data = reinterpret_cast<unsigned long>(m_selected);
    // Filled before Notify because data may be the address of this list: the callback then reads
    // the new selection.
    CopyRows(*m_selected, *m_working);
    // Old marks go before new ones are set, so a row in both lists stays marked: with rows 2 and 3
    // before and 3 and 4 now, 3 is cleared and set again.
    MarkRows(m_lastTime, 0);
    MarkRows(m_selected, 1);
    Notify(action, data);
    // Copied only after the callback, so the previous rows are still in m_lastTime during Notify;
    // the next call clears its marks from this copy.
    CopyRows(*m_lastTime, *m_selected);
    Draw(nullptr, 0, 0);
    return OVU_ERRCODE_SUCCESS;
}

long mt7_triListBox::RowAt(ovu_MouseEvent *event) const
{
    if (!event || m_maxItemHeight <= 0)
        return -1;
    long d = event->y - Y();
    // Only rows that exist and fit count, so blank space under a short list gives -1. With rows 20
    // high, 10 items and room for 5, the limit is 100: d = 45 is visible row 2, and a scroll value
    // of 4 makes it row 6.
    if (d < 0 || d >= std::min(NumItems(), ItemsPerHeight()) * m_maxItemHeight)
        return -1;
    long scroll = m_rangerY ? m_rangerY->GetValueY() : 0;
    return d / m_maxItemHeight + scroll;
}

OVU_ERRCODE mt7_triListBox::MouseRGrabInside(ovu_MouseEvent *event)
{
    if (!TakeCapture())
        return MouseRGrabOutside(event);
    BeginPress();
    ShouldDraw(OVU_DRAWFLAG_LGRABINSIDE);
    SetFlags(OVU_CONTROL_DOWN | OVU_CONTROL_ACTIVE, true);
    // A press on blank space still counts as a press; it only goes unreported.
    long row = RowAt(event);
    if (row >= 0)
        Notify(MT7_TRILISTBOX_RIGHTDOWN, static_cast<unsigned long>(row));
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE mt7_triListBox::MouseRDropInside(ovu_MouseEvent *event)
{
    ovu_Region *holder = GetWhichSeesMouse();
    if (holder && holder != this) {
        if (IsItem(holder))
            return OVU_ERRCODE_SUCCESS;
        return MouseRDropOutside(event);
    }
    SetWhichSeesMouse(this, 0);
    // Only a press that began here makes a click; otherwise the release just activates the list.
    // Ownership and flags are reset before Notify, so the callback finds the press already over.
    if (m_whichOwnsMouse == this) {
        ReleaseMouseOwnership();
        PlaySound(OVU_SOUNDBASE_EXECUTE);
        ShouldDraw(OVU_DRAWFLAG_LDROPINSIDE);
        m_mouseReaction = OVU_ERRCODE_TAKEN;
        SetFlags(OVU_CONTROL_DOWN | OVU_CONTROL_ACTIVE, false);
        long row = RowAt(event);
        if (row >= 0)
            Notify(MT7_TRILISTBOX_RIGHTCLICK, static_cast<unsigned long>(row));
    } else {
        PlaySound(OVU_SOUNDBASE_ACTIVATE);
        MarkHandled();
        SetFlags(OVU_CONTROL_ACTIVE, true);
        ShouldDraw(OVU_DRAWFLAG_LDROPINSIDE);
    }
    return OVU_ERRCODE_SUCCESS;
}

// Letting the right button go outside ends the press the right press began.
OVU_ERRCODE mt7_triListBox::MouseRDropOutside(ovu_MouseEvent *)
{
    if (m_whichOwnsMouse != this)
        return OVU_ERRCODE_SUCCESS;
    ReleaseMouseOwnership();
    MarkHandled();
    SetFlags(OVU_CONTROL_DOWN | OVU_CONTROL_ACTIVE, false);
    ShouldDraw(OVU_DRAWFLAG_LDROPOUTSIDE);
    return OVU_ERRCODE_SUCCESS;
}

// Reports a button held longer than m_timeOut. The elapsed time is taken modulo 2^32, so it
// survives a wrap of the clock: a rest time of 4294967290 and an event time of 10 give 16.
OVU_ERRCODE mt7_triListBox::MouseNoChange(ovu_MouseEvent *event)
{
    ovu_Region *holder = GetWhichSeesMouse();
    bool held = event && (event->lbutton || event->rbutton);
    // The rest time is the clock reading of the last change; the time-out counts from it.
    if (event && MouseInside() && (!holder || holder == this) && m_whichOwnsMouse == this && held &&
        uint32_t(event->time - RestTime()) > m_timeOut) {
        // Goes straight to Notify instead of SendSelectCallback, so the row lists and marks stay
        // as they are.
        Notify(OVU_LISTBOX_ACTION_SELECT, MT7_TRILISTBOX_HELD);
        MarkHandled();
    }
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE mt7_triListBox::Draw(ovu_Surface *surface, long x, long y)
{
    if (IsHidden())
        return OVU_ERRCODE_SUCCESS;
    surface = TargetSurface(surface);
    if (!surface)
        return OVU_ERRCODE_SUCCESS;
    if (DrawThis(surface, x, y, nullptr) == OVU_ERRCODE_SUCCESS)
        DrawChildren(surface, x, y);
    tagRECT list = ControlRect(x, y);
    AddToWindowDirtyList(surface, &list);
    // Reset only when the draw got this far: a hidden list, or one without a surface, returns
    // earlier and keeps its m_draw value.
    m_draw = 0;
    return OVU_ERRCODE_SUCCESS;
}

// ---- drop-down ----------------------------------------------------------------------------

mt7_DropDown::mt7_DropDown(OVU_ERRCODE *err, unsigned long id, char *ldlBlock,
                           ovu_ControlCallback callback, void *cookie)
    : ovu_ImageBase(ldlBlock), ovu_TextBase(ldlBlock, nullptr),
      ovu_DropDown(err, id, ldlBlock, callback, cookie, 0)
{
    // Done in this body because virtual calls made while the base is being constructed do not
    // reach the overrides of this class.
    if (*err == OVU_ERRCODE_SUCCESS)
        *err = CreateComponents(ldlBlock);
}

mt7_DropDown::mt7_DropDown(OVU_ERRCODE *err, unsigned long id, long x, long y, long width,
                           long height, long buttonSize, long windowSize,
                           ovu_ControlCallback callback, void *cookie)
    : ovu_ImageBase(0, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY,
                    OVU_IMAGEBASE_BLTFLAG_COPY),
      ovu_TextBase("", 0),
      ovu_DropDown(err, id, x, y, width, height, buttonSize, windowSize, callback, cookie, 0)
{
}

ovu_Window *mt7_DropDown::NewListWindow(char *ldlBlock)
{
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    long bpp = g_ui ? g_ui->TheBpp() : 16;
    // The last argument makes a transparent list window clear its surface on every draw, not just
    // once.
    auto *window = new mt7_Window(&err, ovu_UniqueId(), ldlBlock, bpp, kListWindowType, 1);
    if (err != OVU_ERRCODE_SUCCESS) {
        delete window;
        return nullptr;
    }
    return window;
}

ovu_ListBox *mt7_DropDown::NewListBox(char *ldlBlock)
{
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    auto *list = new mt7_triListBox(&err, ovu_UniqueId(), ldlBlock,
                                    &DropDownListBoxActionCallback, this);
    // The caller gets only null on failure, so the failed object has to be deleted here.
    if (err != OVU_ERRCODE_SUCCESS) {
        delete list;
        return nullptr;
    }
    return list;
}
