/*
 * Keeps a scrollable, single-selection list whose rows are the children of an inner pane, so the
 * pane's child order is the row order and no second item list exists. Adding or removing a row
 * ends in Recalculate, which first works out sizes and then places arrows and rows from them.
 * Scrolling changes only m_firstVisible and places the rows again. A mouse press changes
 * m_selection at once, but the highlight and the owner's notification wait for the release, when
 * SendSelectCallback compares m_previousSelection with m_selection.
 */
#include "shell/screens/mt7_popuplist.h"

#include "common/core/ovu_drawflags.h"
#include "common/core/ovu_ui.h"
#include "common/core/ovu_uniqueid.h"
#include "common/core/ovu_window.h"
#include "common/widgets/ovu_button.h"
#include "common/widgets/ovu_static.h"
#include "shell/screens/mt7_item.h"
#include "shell/screens/mt7_ldlattr.h"

mt7_PopUpList::mt7_PopUpList(OVU_ERRCODE *err, unsigned long id, char *ldlBlock,
                             ovu_ControlCallback callback, void *cookie)
    : ovu_ImageBase(ldlBlock), ovu_TextBase(ldlBlock, nullptr),
      ovu_Control(1, err, id, ldlBlock, callback, cookie)
{
    // The base constructor reports through the same err, so the parts are built only on a sound
    // base. The object exists even when this fails, so the caller has to check *err after
    // construction.
    if (*err == OVU_ERRCODE_SUCCESS)
        *err = CreateParts(ldlBlock);
}

mt7_PopUpList::mt7_PopUpList(OVU_ERRCODE *err, unsigned long id, long x, long y, long width,
                             long height, ovu_ControlCallback callback, void *cookie)
    : ovu_ImageBase(0, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY,
                    OVU_IMAGEBASE_BLTFLAG_COPY),
      ovu_TextBase("", 0), ovu_Control(1, err, id, x, y, width, height, callback, cookie)
{
    if (*err == OVU_ERRCODE_SUCCESS)
        *err = CreateParts(nullptr);
}

// Items go first, while the pane that lists them still exists. RemoveItems also runs Recalculate,
// which touches the arrows, so it has to come before the loop that deletes them. Parts that were
// not built are null and are skipped.
mt7_PopUpList::~mt7_PopUpList()
{
    // The items are the pane's children and go with it.
    RemoveItems(1);
    ovu_Region *parts[] = {m_pane, m_up, m_down};
    for (ovu_Region *part : parts) {
        if (part) {
            RemoveChild(part->Id());
            delete part;
        }
    }
}

// Builds the pane before anything else because the layout steps and NumItems work through it. The
// closing Recalculate runs with no items, so the list shrinks to twice its inflate margins,
// whatever size it was given, and grows again as Adopt takes in rows.
OVU_ERRCODE mt7_PopUpList::CreateParts(char *ldlBlock)
{
    m_totalHeight = Height();
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    m_pane = new ovu_Static(1, &err, ovu_UniqueId(), 0, 0, Width(), Height(), "", 0);
    if (!m_pane || err != OVU_ERRCODE_SUCCESS)
        return OVU_ERRCODE_NOMEMORY;
    AddChild(m_pane);
    if (ldlBlock) {
        ReadLayout(ldlBlock);
        OVU_ERRCODE arrows = MakeArrow(ldlBlock, "uparrow", &m_up);
        if (arrows == OVU_ERRCODE_SUCCESS)
            arrows = MakeArrow(ldlBlock, "downarrow", &m_down);
        if (arrows != OVU_ERRCODE_SUCCESS)
            return arrows;
    }
    Recalculate();
    return OVU_ERRCODE_SUCCESS;
}

// A list whose layout asks for an arrow it cannot have is not built: without
// it the rows past the pane could not be reached but by the wheel.
OVU_ERRCODE mt7_PopUpList::MakeArrow(char *ldlBlock, const char *word, ovu_Button **arrow)
{
    *arrow = nullptr;
    if (!mt7_HasSubBlock(ldlBlock, word))
        return OVU_ERRCODE_SUCCESS;
    char name[256];
    mt7_SubBlockName(name, sizeof name, ldlBlock, word);
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    // The list passes itself as the cookie, which is how the static ArrowCallback finds its way
    // back to it.
    ovu_Button *made = new ovu_Button(&err, ovu_UniqueId(), name, &ArrowCallback, this);
    if (!made || err != OVU_ERRCODE_SUCCESS) {
        delete made;
        return OVU_ERRCODE_NOMEMORY;
    }
    // Only a fully built button becomes a child and reaches *arrow. On failure *arrow stays null,
    // which the rest of the class reads as having no arrow.
    AddChild(made);
    *arrow = made;
    return OVU_ERRCODE_SUCCESS;
}

void mt7_PopUpList::ReadLayout(char *ldlBlock)
{
    ldl_datablock *block = mt7_LdlBlock(ldlBlock);
    m_inflateX = mt7_LdlInt(block, "inflatex", 0);
    m_inflateY = mt7_LdlInt(block, "inflatey", 0);
    m_dispMaxHeight = mt7_LdlInt(block, "dispmaxheight", -1);
    m_dispMinY = mt7_LdlInt(block, "dispminy", -1);
    m_dispMaxY = mt7_LdlInt(block, "dispmaxy", -1);
    // A valid pair of display bounds overrides dispmaxheight: 100 and 400 give a limit of 300. If
    // either is negative, or they are not in ascending order, both go back to -1 and the
    // dispmaxheight read above stands.
    if (m_dispMaxY >= 0 && m_dispMinY >= 0 && m_dispMinY < m_dispMaxY) {
        m_dispMaxHeight = m_dispMaxY - m_dispMinY;
    } else {
        m_dispMinY = -1;
        m_dispMaxY = -1;
    }
}

// Lists without arrow buttons (the geometry form makes none) count them as
// 0 pixels high and never scroll by arrows.
long mt7_PopUpList::UpHeight() const
{
    return m_up ? m_up->Height() : 0;
}

long mt7_PopUpList::DownHeight() const
{
    return m_down ? m_down->Height() : 0;
}

// Decides between showing every row and scrolling. With 10 rows of 20 pixels, a limit of 150 and
// arrows of 16 each, the rows need 200, so 150 - 32 = 118 is left for the pane. That holds 5 whole
// rows, giving a pane of 100 and a total of 132. Rows that fit the limit exactly need no arrows.
OVU_ERRCODE mt7_PopUpList::CalculateDimensions()
{
    long n = NumItems();
    // A negative m_dispMaxHeight means no limit was set, so the height of the UI is used, or 480
    // when there is no UI object. Zero counts as a real limit.
    long limit = m_dispMaxHeight >= 0 ? m_dispMaxHeight : (g_ui ? g_ui->Height() : 480);
    if (n * m_itemHeight <= limit) {
        m_paneHeight = m_totalHeight = n * m_itemHeight;
        m_visibleCount = n;
        m_arrowsShown = 0;
    } else {
        long available = limit - UpHeight() - DownHeight();
        m_visibleCount = m_itemHeight > 0 && available > 0 ? available / m_itemHeight : 0;
        m_paneHeight = m_visibleCount * m_itemHeight;
        m_totalHeight = m_paneHeight + UpHeight() + DownHeight();
        // Set on overflow even if the list has no arrow buttons; the wheel can still scroll it
        // then.
        m_arrowsShown = 1;
    }
    // The margins are added after the limit test, so they come on top of the limit.
    long w = m_itemWidth + 2 * m_inflateX;
    long h = m_totalHeight + 2 * m_inflateY;
    // Calls the base version directly, because this class's Resize would also place arrows and
    // rows, which Recalculate does right after this.
    ovu_Control::Resize(w, h);
    if (m_parentWindow)
        m_parentWindow->Resize(w, h);
    return OVU_ERRCODE_SUCCESS;
}

// The order matters: the two placing steps read m_paneHeight and m_arrowsShown, which
// CalculateDimensions sets.
void mt7_PopUpList::Recalculate()
{
    CalculateDimensions();
    RepositionArrows();
    RepositionItems();
}

OVU_ERRCODE mt7_PopUpList::RepositionArrows()
{
    ovu_Button *arrows[2] = {m_up, m_down};
    for (int i = 0; i < 2; ++i) {
        ovu_Button *arrow = arrows[i];
        if (!arrow)
            continue;
        if (m_arrowsShown) {
            // Only the width follows the rows. The height stays as it was, since UpHeight and
            // DownHeight have already gone into the pane's height.
            arrow->Resize(m_itemWidth, arrow->Height());
            arrow->Move(m_inflateX, i == 0 ? m_inflateY : m_inflateY + UpHeight() + m_paneHeight);
            arrow->Show();
        } else {
            arrow->Hide();
        }
    }
    ShouldDraw(OVU_DRAWFLAG_UPDATE);
    return OVU_ERRCODE_SUCCESS;
}

// Places each row relative to the first visible one and hides those outside the pane. With
// m_firstVisible 2, rows of 20 and a pane of 100, row 2 lands at 0 and row 6 at 80, while row 7
// would land at 100 and is hidden. Call it after a change to m_firstVisible, or the rows stay
// where they were.
OVU_ERRCODE mt7_PopUpList::RepositionItems()
{
    if (!m_pane)
        return OVU_ERRCODE_BADARGUMENT;
    m_pane->Resize(m_itemWidth, m_paneHeight);
    m_pane->Move(m_inflateX, m_inflateY + (m_arrowsShown ? UpHeight() : 0));
    for (long i = 0; i < NumItems(); ++i) {
        ovu_Region *item = m_pane->GetChildByIndex(i);
        long y = (i - m_firstVisible) * m_itemHeight;
        if (i < m_firstVisible || y < 0 || y >= m_paneHeight) {
            item->Hide();
        } else {
            item->Show();
            item->Move(0, y);
        }
    }
    ShouldDraw(OVU_DRAWFLAG_UPDATE);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE mt7_PopUpList::PostChildrenCallback(ovu_MouseEvent *event)
{
    // This runs before the dispatch drops a hidden, disabled or deaf list
    // as a target, so it asks that itself; and a region in front of the
    // list (a window over it) that holds the mouse view has the wheel.
    const int notch = event ? WheelNotch(*event) : 0;
    if (!notch || IsHidden() || IsDisabled() || IgnoringEvents() || !IsInside(event->x, event->y))
        return OVU_ERRCODE_SUCCESS;
    // Climbs from the region that sees the mouse. Reaching this list means the holder is the list
    // or something inside it, such as a row or an arrow; running out of parents means it lies
    // elsewhere.
    ovu_Region *holder = GetWhichSeesMouse();
    while (holder && holder != this)
        holder = holder->GetParent();
    if (GetWhichSeesMouse() && !holder)
        return OVU_ERRCODE_SUCCESS;
    if (notch < 0 && m_firstVisible > 0)
        --m_firstVisible;
    else if (notch > 0 && m_firstVisible + m_visibleCount < NumItems())
        ++m_firstVisible;
    RepositionItems();
    // The turn counts as handled even when the list is already at its end and did not move.
    MarkHandled();
    return OVU_ERRCODE_SUCCESS;
}

void mt7_PopUpList::ArrowCallback(ovu_Control *arrow, unsigned long action, unsigned long,
                                  void *cookie)
{
    auto *list = static_cast<mt7_PopUpList *>(cookie);
    if (action != OVU_BUTTON_ACTION_CLICK || !list)
        return;
    if (arrow == list->m_up && list->m_firstVisible > 0)
        --list->m_firstVisible;
    else if (arrow == list->m_down && list->m_firstVisible + list->m_visibleCount < list->NumItems())
        ++list->m_firstVisible;
    list->RepositionItems();
}

// ---- items ------------------------------------------------------------------------------

long mt7_PopUpList::NumItems() const
{
    return m_pane ? m_pane->NumChildren() : 0;
}

mt7_Item *mt7_PopUpList::GetItemByIndex(long index) const
{
    // The range check also turns the "no selection" index of -1 into null, which GetSelectedItem
    // and SendSelectCallback rely on. The cast below holds only while the pane has nothing but
    // mt7_Items as children, so add no other region through GetPane.
    if (index < 0 || index >= NumItems())
        return nullptr;
    return static_cast<mt7_Item *>(m_pane->GetChildByIndex(index));
}

mt7_Item *mt7_PopUpList::GetItem(unsigned long id) const
{
    return m_pane ? static_cast<mt7_Item *>(m_pane->GetChild(id)) : nullptr;
}

long mt7_PopUpList::IndexOf(const ovu_Region *region) const
{
    // A null region ends the loop at once and gives -1, so callers can pass the result of a failed
    // lookup.
    for (long i = 0; region && i < NumItems(); ++i)
        if (m_pane->GetChildByIndex(i) == region)
            return i;
    return -1;
}

int mt7_PopUpList::IsItem(ovu_Region *region) const
{
    return IndexOf(region) >= 0;
}

// Finishes an add or insert after the pane has taken the item, passing on the pane's error if
// there was one. Rows share one size, the largest seen: a 100-wide item among 80-wide rows widens
// them to 100, while a 60-wide one is itself stretched to 80. Removing rows does not reduce these
// maximums.
OVU_ERRCODE mt7_PopUpList::Adopt(mt7_Item *item, OVU_ERRCODE added)
{
    if (added != OVU_ERRCODE_SUCCESS)
        return added;
    if (item->Width() > m_itemWidth) {
        m_itemWidth = item->Width();
        for (long i = 0; i < NumItems(); ++i)
            GetItemByIndex(i)->Resize(m_itemWidth, GetItemByIndex(i)->Height());
    } else if (item->Width() < m_itemWidth) {
        item->Resize(m_itemWidth, item->Height());
    }
    if (item->Height() > m_itemHeight) {
        m_itemHeight = item->Height();
        for (long i = 0; i < NumItems(); ++i)
            GetItemByIndex(i)->Resize(GetItemByIndex(i)->Width(), m_itemHeight);
    } else if (item->Height() < m_itemHeight) {
        item->Resize(item->Width(), m_itemHeight);
    }
    // Under force select the first row to arrive becomes the selection, so adding an item can call
    // the owner back, before the new layout is worked out. The L suffix is needed: a plain 0 would
    // fit the long and the pointer overload equally well.
    if (m_forceSelect && m_selection == -1)
        SelectItem(0L);
    Recalculate();
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE mt7_PopUpList::AddItem(mt7_Item *item)
{
    if (!m_pane || !item)
        return OVU_ERRCODE_BADARGUMENT;
    return Adopt(item, m_pane->AddChild(item));
}

OVU_ERRCODE mt7_PopUpList::InsertItem(mt7_Item *item, long index)
{
    if (!m_pane || !item)
        return OVU_ERRCODE_BADARGUMENT;
    return Adopt(item, m_pane->InsertChild(item, index));
}

// Only detaches the item; deleting it is left to the caller.
OVU_ERRCODE mt7_PopUpList::RemoveItem(unsigned long id)
{
    if (!m_pane)
        return OVU_ERRCODE_BADARGUMENT;
    // The index has to be found before RemoveChild, since afterwards the id no longer leads to a
    // row.
    long index = IndexOf(m_pane->GetChild(id));
    m_pane->RemoveChild(id);
    if (index >= 0 && index == m_selection)
        m_selection = -1;
    // Force select moves to the row above the removed one, so losing row 3 selects row 2. Losing
    // row 0 keeps index 0, which is now the row that followed it.
    if (m_forceSelect && m_selection == -1 && NumItems() > 0 && index >= 0)
        m_selection = index > 0 ? index - 1 : 0;
    m_previousSelection = m_selection;
    Recalculate();
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE mt7_PopUpList::RemoveItems(int destroy)
{
    // Takes index 0 each time because the remaining rows move down to fill the gap. With destroy
    // at 0 the items live on and belong to the caller.
    while (NumItems() > 0) {
        ovu_Region *item = m_pane->GetChildByIndex(0);
        m_pane->RemoveChild(item->Id());
        if (destroy)
            delete item;
    }
    m_selection = m_previousSelection = -1;
    m_firstVisible = 0;
    Recalculate();
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE mt7_PopUpList::RemoveItemByIndex(long index)
{
    mt7_Item *item = GetItemByIndex(index);
    return item ? RemoveItem(item->Id()) : OVU_ERRCODE_BADARGUMENT;
}

// ---- selection --------------------------------------------------------------------------

OVU_ERRCODE mt7_PopUpList::SelectItem(long index)
{
    if (index < 0 || index >= NumItems())
        return OVU_ERRCODE_BADARGUMENT;
    ShouldDraw(OVU_DRAWFLAG_UPDATE);
    m_selection = index;
    SendSelectCallback(MT7_POPUPLIST_ACTION_SELECT, 0);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE mt7_PopUpList::SelectItem(mt7_Item *item)
{
    long index = IndexOf(item);
    return index < 0 ? OVU_ERRCODE_BADARGUMENT : SelectItem(index);
}

OVU_ERRCODE mt7_PopUpList::DeselectItem(long index)
{
    // Asking to deselect a row that is not selected succeeds without doing anything. The test for
    // a negative index matters because -1 would otherwise match an empty selection.
    if (index != m_selection || index < 0)
        return OVU_ERRCODE_SUCCESS;
    m_previousSelection = index;
    // With force select on, row 3 gives way to row 2, and row 0 stays selected.
    if (m_forceSelect && NumItems() > 0)
        m_selection = index > 0 ? index - 1 : 0;
    else
        m_selection = -1;
    ShouldDraw(OVU_DRAWFLAG_UPDATE);
    SendSelectCallback(MT7_POPUPLIST_ACTION_SELECT, 0);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE mt7_PopUpList::DeselectItem(mt7_Item *item)
{
    long index = IndexOf(item);
    return index < 0 ? OVU_ERRCODE_BADARGUMENT : DeselectItem(index);
}

mt7_Item *mt7_PopUpList::GetSelectedItem() const
{
    return GetItemByIndex(m_selection);
}

// Changes only the rule and returns the old value, so a caller can restore it. No row is selected
// here; the setting is next consulted when a row is added, removed, clicked or deselected.
int mt7_PopUpList::SetForceSelect(int force)
{
    int previous = m_forceSelect;
    m_forceSelect = force;
    return previous;
}

long mt7_PopUpList::SendSelectCallback(MT7_POPUPLIST_ACTION action, unsigned long data)
{
    // Zero stands for "the current selection", so callers need not pass the index. An empty
    // selection becomes -1, which the signed test below filters out: highlights are still updated,
    // but the owner is not notified.
    if (action == MT7_POPUPLIST_ACTION_SELECT && data == 0)
        data = static_cast<unsigned long>(m_selection);
    // The old row is cleared before the new one is set. When both are the same row, the reverse
    // order would leave it unhighlighted.
    if (mt7_Item *previous = GetItemByIndex(m_previousSelection))
        previous->SetSelected(0);
    if (mt7_Item *current = GetItemByIndex(m_selection))
        current->SetSelected(1);
    if (static_cast<long>(data) >= 0)
        Notify(action, data);
    m_previousSelection = m_selection;
    return m_selection;
}

// ---- mouse ------------------------------------------------------------------------------

OVU_ERRCODE mt7_PopUpList::MouseMoveOver(ovu_MouseEvent *event)
{
    ovu_Region *holder = GetWhichSeesMouse();
    // A row seeing the mouse still counts as being over the list. Another holder, including an
    // arrow button, makes this a move outside.
    if (holder && holder != this && !IsItem(holder))
        return MouseMoveOutside(event);
    if (!holder)
        SetWhichSeesMouse(this, 0);
    PlaySound(OVU_SOUNDBASE_ACTIVATE);
    MarkHandled();
    m_attributes |= OVU_CONTROL_ACTIVE;
    ShouldDraw(OVU_DRAWFLAG_MOVEOVER);
    Notify(MT7_POPUPLIST_ACTION_OVER, 0);
    return OVU_ERRCODE_SUCCESS;
}

// Runs the entering steps once: MouseMoveOver sets the active flag, and later moves do nothing
// while it stays set.
OVU_ERRCODE mt7_PopUpList::MouseMoveInside(ovu_MouseEvent *event)
{
    if (!IsActive())
        return MouseMoveOver(event);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE mt7_PopUpList::MouseLGrabInside(ovu_MouseEvent *event)
{
    ovu_Region *holder = GetWhichSeesMouse();
    if (holder && holder != this)
        return MouseLGrabOutside(event);
    SetWhichSeesMouse(this, 0);
    PlaySound(OVU_SOUNDBASE_ENGAGE);
    HideTipWindow();
    SetMouseOwnership();
    SetKeyboardFocus();
    // Positions are taken relative to the list. With the list at 50, a press at 115, the pane at
    // 16, rows of 20 and m_firstVisible 2, d is 65 and the row is (65 - 16) / 20 + 2 = 4. A null
    // event gives -1.
    long d = event ? event->y - Y() : -1;
    long p = m_pane ? m_pane->Y() : 0;
    if (p < d && d < p + m_paneHeight && m_itemHeight > 0) {
        long index = (d - p) / m_itemHeight + m_firstVisible;
        // m_previousSelection is left untouched here, so that SendSelectCallback can still find
        // the old row on release. Pressing the selected row clears it, unless force select is on.
        if (index != m_selection) {
            m_selection = index;
            m_selecting = 1;
        } else if (m_forceSelect && m_selection != -1) {
            m_selecting = 1;
        } else {
            m_selecting = 2;
            m_selection = -1;
        }
        ShouldDraw(OVU_DRAWFLAG_LGRABINSIDE);
    }
    m_mouseReaction = OVU_ERRCODE_TAKEN;
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE mt7_PopUpList::MouseLDropInside(ovu_MouseEvent *event)
{
    if (m_selection == -1) {
        // A click that cleared the selection sends nothing, but the press
        // must not leave the list holding the mouse.
        if (m_whichOwnsMouse == this)
            ReleaseMouseOwnership();
        m_selecting = 0;
        return OVU_ERRCODE_SUCCESS;
    }
    ovu_Region *holder = GetWhichSeesMouse();
    if (holder && holder != this) {
        if (IsItem(holder))
            return OVU_ERRCODE_SUCCESS;
        return MouseLDropOutside(event);
    }
    SetWhichSeesMouse(this, 0);
    // Owning the mouse means the press began on this list, so the release completes the click.
    // Otherwise the button went down elsewhere, and the list only becomes active.
    if (m_whichOwnsMouse == this) {
        ReleaseMouseOwnership();
        PlaySound(OVU_SOUNDBASE_EXECUTE);
        SendSelectCallback(MT7_POPUPLIST_ACTION_SELECT, 0);
        m_selecting = 0;
        MarkHandled();
    } else {
        PlaySound(OVU_SOUNDBASE_ACTIVATE);
        MarkHandled();
        m_attributes |= OVU_CONTROL_ACTIVE;
        ShouldDraw(OVU_DRAWFLAG_LDROPINSIDE);
    }
    return OVU_ERRCODE_SUCCESS;
}

// A press that began here keeps its choice even when released outside, so the callback is sent
// from here too. If another region owns the mouse, the active flag is left to stand.
OVU_ERRCODE mt7_PopUpList::MouseLDropOutside(ovu_MouseEvent *)
{
    if (m_whichOwnsMouse == this) {
        ReleaseMouseOwnership();
        ShouldDraw(OVU_DRAWFLAG_LDROPOUTSIDE);
        m_attributes &= ~OVU_CONTROL_ACTIVE;
        SendSelectCallback(MT7_POPUPLIST_ACTION_SELECT, 0);
    } else if (!m_whichOwnsMouse) {
        m_attributes &= ~OVU_CONTROL_ACTIVE;
        ShouldDraw(OVU_DRAWFLAG_LDROPOUTSIDE);
    }
    m_selecting = 0;
    MarkHandled();
    return OVU_ERRCODE_SUCCESS;
}

// ---- drawing and geometry ----------------------------------------------------------------

OVU_ERRCODE mt7_PopUpList::Draw(ovu_Surface *surface, long x, long y)
{
    if (IsHidden())
        return OVU_ERRCODE_SUCCESS;
    surface = TargetSurface(surface);
    if (!surface)
        return OVU_ERRCODE_SUCCESS;
    if (ovu_Control::DrawThis(surface, x, y, nullptr) == OVU_ERRCODE_SUCCESS)
        DrawChildren(surface, x, y);   // the parts place themselves in the window
    // Clears the pending draw request once the drawing is done. The early returns above leave it
    // set.
    m_draw = 0;
    tagRECT r = ControlRect(x, y);
    AddToWindowDirtyList(surface, &r);
    return OVU_ERRCODE_SUCCESS;
}

// Keeps the row size and visible count as they are; only CalculateDimensions changes the count.
OVU_ERRCODE mt7_PopUpList::Resize(long width, long height)
{
    OVU_ERRCODE err = ovu_Control::Resize(width, height);
    RepositionArrows();
    RepositionItems();
    return err;
}

OVU_ERRCODE mt7_PopUpList::Show()
{
    OVU_ERRCODE err = ovu_Control::Show();
    // Brings arrows and rows back to the shown or hidden state the last CalculateDimensions asked
    // for, so rows scrolled out of the pane stay hidden.
    RepositionArrows();
    RepositionItems();
    return err;
}
