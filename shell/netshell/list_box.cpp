/*
 * Gives the lobby's lists the behaviour that does not depend on what a row shows: a header with
 * column switches, sorting, the bar under chosen rows and right-button selection. Construction
 * swaps in the lobby's header and takes the column widths from it; sorting later checks its column
 * against that header and the rows. A right press puts the row under the pointer into the working
 * list, which drawing reads for its bars, and the release reports the selection if this list still
 * owns the mouse. The typed lists supply the row comparison.
 */
#include "shell/netshell/list_box.h"

#include <algorithm>

#include "common/core/ovu_blitter.h"
#include "common/core/ovu_uilinks.h"

#include "common/core/ovu_dragdropwindow.h"
#include "common/core/ovu_drawflags.h"
#include "common/widgets/ovu_ranger.h"
#include "common/widgets/ovu_static.h"

namespace {

const int kListBlockNameSize = 1024;
// The bar under a chosen row (0x00BBGGRR): the amber of the menus' chosen
// items, plain against the lists' near-black ground and under their pale
// text.
const unsigned int kChosenRowColor = 0x00193A4C;

}  // namespace

// The image and text bases are virtual, so the most derived class constructs them. These two
// initialisers take effect only when this class itself is the complete object; ns_ListBox repeats
// them for that reason.
ns_ListBoxBase::ns_ListBoxBase(OVU_ERRCODE *err, unsigned long id, char *ldlBlock, ovu_ControlCallback callback,
                               void *cookie)
    : ovu_ImageBase(ldlBlock), ovu_TextBase(ldlBlock, nullptr), ovu_ListBox(err, id, ldlBlock, callback, cookie)
{
    if (err && *err != OVU_ERRCODE_SUCCESS)
        return;
    // Without a layout block there is no header to read, so construction stops here and the caller
    // learns of it only through err.
    if (!ldlBlock || !ns_LayoutBlock(ldlBlock)) {
        if (err)
            *err = OVU_ERRCODE_NOBLOCK;
        return;
    }
    const OVU_ERRCODE result = ReplaceHeader(ldlBlock);
    if (err)
        *err = result;
}

OVU_ERRCODE ns_ListBoxBase::ReplaceHeader(char *ldlBlock)
{
    char name[kListBlockNameSize];
    // The old header leaves the child list before it is deleted, so the list never holds a
    // dangling child.
    if (m_header) {
        ovu_Control::RemoveChild(m_header->Id());
        delete m_header;
        m_header = nullptr;
    }
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    std::snprintf(name, sizeof name, "%s.header", ldlBlock);
    if (ns_LayoutBlock(name))
        m_header = new ns_Header(&err, ovu_UniqueId(), name);
    // A block without a ".header" part still gets a header, of zero size and place, so the code
    // below can rely on one.
    if (!m_header)
        m_header = new ns_Header(&err, ovu_UniqueId(), 0, 0, 0, 0);
    if (!m_header || err != OVU_ERRCODE_SUCCESS)
        return OVU_ERRCODE_NOMEMORY;
    ovu_Control::AddChild(m_header);
    // The widths are rebuilt in the order of the header's switches; left uncleared, the old
    // header's widths would stand in front of them. The three layout calls come after, once the
    // new widths are in place.
    m_columnWidths->DeleteAll();
    for (auto *l = m_header->ChildList()->GetHead(); l; l = l->next)
        m_columnWidths->AddTail(l->element->Width());
    RepositionRangers();
    CalculateDimensions();
    RepositionHeaderSwitches();
    return OVU_ERRCODE_SUCCESS;
}

// A name longer than the buffer is cut off, not overrun. On false the buffer is left unwritten, so
// callers must not use it.
bool ns_ListBoxBase::ItemBlock(char *name, size_t size)
{
    const char *block = ovu_Ldl::GetBlock(static_cast<ovu_Region *>(this));
    if (!block)
        return false;
    std::snprintf(name, size, "%s.item", block);
    return true;
}

void ns_ListBoxBase::MarkUpdated()
{
    if (!IsHidden())
        m_draw |= OVU_DRAWFLAG_UPDATE;
}

OVU_ERRCODE ns_ListBoxBase::SortRows(long column, int ascending, int (*compare)(ovu_Item *, ovu_Item *, long, int))
{
    // Column -1 means that no column is chosen: the rows keep their order, and a changed row can
    // ask for a re-sort without checking first.
    if (column == -1)
        return OVU_ERRCODE_SUCCESS;
    if (column < 0 || column >= ListboxColumnCount())
        return OVU_ERRCODE_BADARGUMENT;
    // Remembered even for a list of fewer than two rows, so that rows added later can be sorted by
    // the same choice.
    m_sortColumn = column;
    m_sortAscending = ascending;
    const long rows = NumItems();
    if (rows < 2)
        return OVU_ERRCODE_SUCCESS;
    // Passes repeat until one makes no exchange: 3, 1, 2 becomes 1, 2, 3 in the first pass and the
    // second ends the loop. Exchanging on equal as well would never end with two equal rows.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (long i = 0; i + 1 < rows; ++i) {
            if (compare(GetItemByIndex(i), GetItemByIndex(i + 1), column, ascending) > 0) {
                SwitchItems(i, i + 1);
                swapped = true;
            }
        }
    }
    RepositionItems();
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ns_ListBoxBase::Draw(ovu_Surface *surface, long x, long y)
{
    if (IsHidden() || m_selectImage)
        return ovu_ListBox::Draw(surface, x, y);
    surface = TargetSurface(surface);
    ovu_Blitter *blitter = ovu_TheBlitter();
    if (!surface || !blitter)
        return ovu_ListBox::Draw(surface, x, y);
    // The order matters: ground first, then the bars, then the children with their text, or the
    // bars would cover the text.
    DrawThis(surface, x, y, nullptr);
    const tagRECT list = ControlRect(x, y);
    const long first = FirstRow(), end = EndRow();
    for (auto *l = m_working->GetHead(); l; l = l->next) {
        const long row = l->element;
        // The working list holds row indexes of the whole list, so chosen rows scrolled out of
        // view are skipped.
        if (row < first || row >= end)
            continue;
        tagRECT bar = list;
        // With first row 5, height 20 and list top 100, row 7 gets a bar from 140 to 160; a list
        // ending at 150 cuts it there.
        bar.top = static_cast<int32_t>(list.top + (row - first) * m_maxItemHeight);
        bar.bottom = static_cast<int32_t>(std::min<long>(bar.top + m_maxItemHeight, list.bottom));
        if (bar.bottom > bar.top)
            blitter->ColorBlt(surface, &bar, kChosenRowColor, 0);
    }
    DrawChildren(surface, x, y);
    m_draw = 0;
    tagRECT dirty = list;
    AddToWindowDirtyList(surface, &dirty);
    return OVU_ERRCODE_SUCCESS;
}

long ns_ListBoxBase::ListboxColumnCount() const
{
    long most = m_header ? static_cast<long>(m_header->ChildList()->GetCount()) : 0;
    for (auto *l = m_pane->ChildList()->GetHead(); l; l = l->next) {
        // The row cell itself shows column 0 and its children the rest, hence one more than the
        // children: four child cells make five columns.
        const long cells = static_cast<long>(l->element->ChildList()->GetCount()) + 1;
        if (cells > most)
            most = cells;
    }
    return most;
}

// ---- the right button and releases away from the list ------------------------------------------

void ns_ListBoxBase::AddDrawFlags(uint32_t bits) { ShouldDraw(bits); }

OVU_ERRCODE ns_ListBoxBase::MouseRGrabInside(ovu_MouseEvent *event)
{
    // While another control sees the mouse, a child included, the press counts as outside this
    // list.
    if (m_whichSeesMouse && m_whichSeesMouse != this)
        return MouseRGrabOutside(event);
    if (!event)
        return OVU_ERRCODE_SUCCESS;
    SetWhichSeesMouse(this, 0);
    BeginPress();   // engage sound, no tip, the mouse and the keyboard focus
    const long y = event->y - m_y;
    // Limits the hit area to rows that exist, so a press on the empty ground of a short list
    // selects nothing.
    const long shown = m_itemsPerHeight < m_rows ? m_itemsPerHeight : m_rows;
    if (m_maxItemHeight <= 0 || y < 0 || y >= shown * m_maxItemHeight) {
        m_mouseReaction = OVU_ERRCODE_TAKEN;   // below the rows: nothing selected
        return OVU_ERRCODE_SUCCESS;
    }
    // The row on screen plus the scroll position: at height 20, y 45 gives 2, and with the ranger
    // at 4 the row is 6.
    const long row = y / m_maxItemHeight + (m_rangerY ? m_rangerY->GetValueY() : 0);
    // A press on a row already selected leaves the working list alone, so a multiple selection
    // survives it.
    if (!m_selected->Find(row)) {
        m_selectMode = 1;
        // In a single-select list the earlier row makes way, so the working list does not grow to
        // two.
        if (!m_multiSelect && !m_selected->IsEmpty() && !m_working->IsEmpty())
            m_working->RemoveHead();
        m_working->AddTail(row);
    }
    if (IsDragDrop()) {
        // A drag window left from before goes first, since StartItemDrag begins a new drag.
        DisposeDragDropWindow(true);
        StartItemDrag(row, event);
        SendSelectCallback(OVU_LISTBOX_ACTION_SELECT, 0);
    }
    m_lastIndex = row;
    AddDrawFlags(OVU_DRAWFLAG_LGRABINSIDE);
    m_mouseReaction = OVU_ERRCODE_TAKEN;
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ns_ListBoxBase::MouseRDropInside(ovu_MouseEvent *event)
{
    if (m_whichSeesMouse && m_whichSeesMouse != this) {
        // Over one of the list's own rows nothing is done here; any other control makes this a
        // release outside.
        if (IsItem(m_whichSeesMouse))
            return OVU_ERRCODE_SUCCESS;
        return MouseRDropOutside(event);
    }
    SetWhichSeesMouse(this, 0);
    // An item dragged here joins this list before its drag window is disposed of.
    if (m_dragDropWindow) {
        if (auto *item = dynamic_cast<ovu_Item *>(m_dragDropWindow->GetDragDropItem()))
            AddItem(item);
        DisposeDragDropWindow(false);
    }
    // Only a press that began in this list ends in a right-select report; otherwise the release
    // merely activates the list. Ownership is given up before the callback, while the select mode
    // stays set until it returns.
    if (m_whichOwnsMouse == this) {
        ReleaseMouseOwnership();
        PlaySound(OVU_SOUNDBASE_EXECUTE);
        SendSelectCallback(static_cast<OVU_LISTBOX_ACTION>(NS_LISTBOX_ACTION_RIGHT_SELECT), 0);
        m_selectMode = 0;
        MarkHandled();
        return OVU_ERRCODE_SUCCESS;
    }
    PlaySound(OVU_SOUNDBASE_ACTIVATE);
    MarkHandled();
    m_attributes |= OVU_CONTROL_ACTIVE;
    AddDrawFlags(OVU_DRAWFLAG_LDROPINSIDE);
    return OVU_ERRCODE_SUCCESS;
}

// When another control owns the mouse, neither report is sent and the active state stays, but
// autoscrolling and the select mode still end and the event is marked handled. The event itself is
// not read.
OVU_ERRCODE ns_ListBoxBase::DropOutside(ovu_MouseEvent *, OVU_LISTBOX_ACTION owned)
{
    m_autoscroll = 0;
    if (m_whichOwnsMouse == this) {
        ReleaseMouseOwnership();
        AddDrawFlags(OVU_DRAWFLAG_LDROPOUTSIDE);
        m_attributes &= ~OVU_CONTROL_ACTIVE;
        SendSelectCallback(owned, 0);
    } else if (!m_whichOwnsMouse) {
        AddDrawFlags(OVU_DRAWFLAG_LDROPOUTSIDE);
        m_attributes &= ~OVU_CONTROL_ACTIVE;
        SendSelectCallback(static_cast<OVU_LISTBOX_ACTION>(NS_LISTBOX_ACTION_RELEASED_AWAY), 0);
    }
    m_selectMode = 0;
    MarkHandled();
    return OVU_ERRCODE_SUCCESS;
}

// Both buttons share one path and differ only in the action reported when this list owned the
// mouse.
OVU_ERRCODE ns_ListBoxBase::MouseLDropOutside(ovu_MouseEvent *event)
{
    return DropOutside(event, OVU_LISTBOX_ACTION_SELECT);
}

OVU_ERRCODE ns_ListBoxBase::MouseRDropOutside(ovu_MouseEvent *event)
{
    return DropOutside(event, static_cast<OVU_LISTBOX_ACTION>(NS_LISTBOX_ACTION_RIGHT_SELECT));
}
